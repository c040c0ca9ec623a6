// Smaller pieces: numbered bitmaps of templates, image lists, drop-down combos, text extents.
#include <filesystem>

#include "ui_fixture.h"

using namespace uitest;
namespace fs = std::filesystem;

TEST_F(UiTest, TemplatePictureShowsTheModulesNumberedBitmap)
{
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "bitmaps";
    fs::create_directories(dir);
    Bitmap b;
    b.width = 4;
    b.height = 3;
    b.pixels.assign(12, 0xFF102030u);
    ASSERT_TRUE(writeBmp24((dir / "finestra.bmp").string(), b));
    static const DlgControl controls[] = {{CtlKind::Picture, 1374, "371", 5, 5, 20, 20},
                                          {CtlKind::Button, IDOK, "OK", 5, 30, 40, 14}};
    static const DlgTemplate templates[] = {makeDlgTemplate(368, "Finestre", 100, 60, controls)};
    static const BitmapResource bitmaps[] = {{371, "finestra.bmp"}};
    HINSTANCE m = registerResourceModule("uitest-bitmaps", templates, 1, nullptr, 0, bitmaps, 1);
    m->bitmapFolder = dir.string();
    CResourceScope scope(m);
    lines({"@show", "@ok"});
    CDialog dlg(368);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(output.find("1374 picture \"finestra.bmp\" 4x3"), std::string::npos) << output;
    CBitmap cb;
    EXPECT_TRUE(cb.LoadBitmap(371));
    EXPECT_FALSE(CBitmap().LoadBitmap(999));
}

TEST_F(UiTest, ImageListCutsAStripAndMasksMagenta)
{
    auto strip = std::make_shared<Bitmap>();
    strip->width = 48;
    strip->height = 16;
    strip->name = "strati";
    strip->pixels.assign(48 * 16, 0xFF00FF00u);
    strip->pixels[0] = 0xFFFF00FFu;  // magenta corner of image 0
    CBitmap cb;
    cb.Attach(strip);
    CImageList il;
    ASSERT_TRUE(il.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1));
    EXPECT_EQ(il.Add(&cb, RGB(255, 0, 255)), 0);
    EXPECT_EQ(il.GetImageCount(), 3);
    EXPECT_EQ(il.image(0)->pixel(0, 0), 0u);
    EXPECT_EQ(il.image(0)->pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(il.image(2)->name, "strati#2");
    CDC dc;
    EXPECT_TRUE(il.Draw(&dc, 1, POINT{2, 3}, ILD_NORMAL));
    EXPECT_FALSE(il.Draw(&dc, 5, POINT{2, 3}, ILD_NORMAL));
    EXPECT_EQ(dc.GetTextExtent("Perché").cx, 6 * kCharWidth);
}

TEST_F(UiTest, DropDownComboTakesTypingAndListChoices)
{
    static const DlgControl controls[] = {{CtlKind::ComboBox, 1258, "", 5, 5, 80, 60, CBS_DROPDOWN | CBS_SORT},
                                          {CtlKind::Button, IDOK, "OK", 5, 30, 40, 14}};
    static const DlgTemplate templates[] = {makeDlgTemplate(267, "Componente infisso", 100, 60, controls)};
    registerResourceModule("uitest", templates, 1, nullptr, 0);
    class CDlgCombo : public CDialog {
    public:
        std::string text;
        std::vector<std::string> log;
        CDlgCombo() : CDialog(267)
        {
            bindControl(CBN_EDITCHANGE, 1258, [this] { log.push_back("edit"); });
            bindControl(CBN_SELCHANGE, 1258, [this] { log.push_back("sel"); });
        }
        BOOL OnInitDialog() override
        {
            auto c = static_cast<CComboBox*>(GetDlgItem(1258));
            c->AddString("TELAIO");
            c->AddString("ANTA");
            return CDialog::OnInitDialog();
        }
        void DoDataExchange(CDataExchange* dx) override { DDX_CBString(dx, 1258, text); }
    } dlg;
    lines({"@select 1258 TELAIO", "@set 1258 VETRO", "@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.text, "VETRO");
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"sel", "edit", "edit", "edit", "edit", "edit"}));
}
