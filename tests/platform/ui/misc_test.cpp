// Odds and ends: numbered bitmaps of templates, image lists, combos, owner data, placement, edits.
#include <cstdio>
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
    // One value for each of the 4 x 3 = 12 pixels, with alpha in the top byte.
    b.pixels.assign(12, 0xFF102030u);
    // The file has to be on disk before the dialog looks for it, so a failed write stops the test
    // here.
    ASSERT_TRUE(writeBmp24((dir / "finestra.bmp").string(), b));
    // For a picture the text "371" is the number of a bitmap resource, not a caption. The table
    // below turns 371 into a file name, and bitmapFolder says where that file is. The arrays are
    // static, so pointers to them stay valid after registration.
    static const DlgControl controls[] = {{CtlKind::Picture, 1374, "371", 5, 5, 20, 20},
                                          {CtlKind::Button, IDOK, "OK", 5, 30, 40, 14}};
    static const DlgTemplate templates[] = {makeDlgTemplate(368, "Finestre", 100, 60, controls)};
    static const BitmapResource bitmaps[] = {{371, "finestra.bmp"}};
    HINSTANCE m = registerResourceModule("uitest-bitmaps", templates, 1, nullptr, 0, bitmaps, 1);
    m->bitmapFolder = dir.string();
    // Makes the new module current until the end of the test, for the dialog and for the
    // LoadBitmap calls alike.
    CResourceScope scope(m);
    lines({"@show", "@ok"});
    CDialog dlg(368);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // 4x3 is the size read from the file; the control itself is laid out as 20 by 20.
    EXPECT_NE(output.find("1374 picture \"finestra.bmp\" 4x3"), std::string::npos) << output;
    CBitmap cb;
    EXPECT_TRUE(cb.LoadBitmap(371));
    // 999 is not in the module's bitmap table, so loading reports failure.
    EXPECT_FALSE(CBitmap().LoadBitmap(999));
}

TEST_F(UiTest, ImageListCutsAStripAndMasksMagenta)
{
    auto strip = std::make_shared<Bitmap>();
    // 48 pixels wide cuts into three images of 16.
    strip->width = 48;
    strip->height = 16;
    strip->name = "strati";
    strip->pixels.assign(48 * 16, 0xFF00FF00u);
    strip->pixels[0] = 0xFFFF00FFu; // magenta corner of image 0
    CBitmap cb;
    cb.Attach(strip);
    CImageList il;
    ASSERT_TRUE(il.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1));
    // Returns the index of the first image added, not how many there were: the strip goes into an
    // empty list, so the result is 0 while the count becomes 3.
    EXPECT_EQ(il.Add(&cb, RGB(255, 0, 255)), 0);
    EXPECT_EQ(il.GetImageCount(), 3);
    // The pixel that matches the mask colour turns into 0, fully transparent, while its green
    // neighbour keeps its value.
    EXPECT_EQ(il.image(0)->pixel(0, 0), 0u);
    EXPECT_EQ(il.image(0)->pixel(1, 0), 0xFF00FF00u);
    // Each cut image is named after the strip with its index added, so the third is "strati#2".
    EXPECT_EQ(il.image(2)->name, "strati#2");
    CDC dc;
    EXPECT_TRUE(il.Draw(&dc, 1, POINT{2, 3}, ILD_NORMAL));
    // The valid indexes are 0 to 2; an index past the end is refused and draws nothing.
    EXPECT_FALSE(il.Draw(&dc, 5, POINT{2, 3}, ILD_NORMAL));
    // Width goes by characters, not bytes: the accented letter takes two bytes in UTF-8, so
    // counting bytes would give 7.
    EXPECT_EQ(dc.GetTextExtent("Perché").cx, 6 * kCharWidth);
}

TEST_F(UiTest, DropDownComboTakesTypingAndListChoices)
{
    // CBS_DROPDOWN gives the combo an edit field, which is what lets @set type a text that is not
    // in its list.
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
        // Exchanges the text of the edit field and not an index, so VETRO is saved although the
        // list holds just TELAIO and ANTA.
        void DoDataExchange(CDataExchange* dx) override { DDX_CBString(dx, 1258, text); }
    } dlg;
    lines({"@select 1258 TELAIO", "@set 1258 VETRO", "@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.text, "VETRO");
    // Choosing from the list sends one "sel" and no "edit"; typing VETRO then sends one "edit" for
    // each of its five letters.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"sel", "edit", "edit", "edit", "edit", "edit"}));
}

TEST_F(UiTest, OwnerDataListAsksItsParentForTexts)
{
    class CDlgData : public CDialog {
    public:
        CListCtrl list;
        std::vector<std::string> rows = {"300", "0", "-280"};
        CDlgData() : CDialog(501)
        {
            // The list stores no texts and asks for each cell through this notification. The
            // number 1320 must match the one given to Create below.
            bindNotify(LVN_GETDISPINFOW, 1320, [this](NMHDR* h, LRESULT*) {
                auto di = reinterpret_cast<NMLVDISPINFO*>(h);
                // Column 0 comes from rows and the other column is a fixed word. iItem is used as
                // an index without a check, so the count given to SetItemCount must not exceed
                // rows.size().
                std::string t = di->item.iSubItem == 0 ? rows[static_cast<size_t>(di->item.iItem)] : "piano";
                // The buffer belongs to the sender of the request; cchTextMax includes the
                // terminating null, so a longer text is cut to fit.
                std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "%s", t.c_str());
            });
        }
        BOOL OnInitDialog() override
        {
            list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 150, 90), this, 1320);
            list.InsertColumn(0, "Quota", LVCFMT_RIGHT, 60);
            list.InsertColumn(1, "Nome", LVCFMT_LEFT, 60);
            list.SetItemCount(3);
            return CDialog::OnInitDialog();
        }
    } dlg;
    // Selecting by text works only if the driver asks the parent for the texts too, since the list
    // holds none of its own.
    lines({"@select 1320 -280", "@show", "@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(output.find("     300 | piano\n     0 | piano\n    *-280 | piano\n"), std::string::npos) << output;
}

TEST_F(UiTest, WindowPlacementIsRememberedAcrossRuns)
{
    WINDOWPLACEMENT saved;
    CRect second;
    int run = 0;
    // One hook serves both dialogs and tells them apart by run: the first is moved and its
    // placement saved, the second is given that placement and measured.
    uiSetDialogHook([&](CWnd* w) {
        if (run++ == 0) {
            w->MoveWindow(40, 50, 300, 200);
            w->GetWindowPlacement(&saved);
        } else {
            w->SetWindowPlacement(&saved);
            w->GetWindowRect(&second);
        }
    });
    CDialog a(501), b(501);
    a.DoModal();
    b.DoModal();
    // MoveWindow takes a width and height, CRect takes edges: 40 + 300 = 340 and 50 + 200 = 250.
    EXPECT_EQ(second, CRect(40, 50, 340, 250));
}

TEST_F(UiTest, FolderChooserTakesAFolderAnswer)
{
    FileChooserRequest rq;
    rq.title = "Cartella file di supporto di POV-Ray";
    rq.folder = true;
    std::string chosen;
    // The quotes keep the path with a space together as one argument and are not part of the
    // result.
    lines({"@folder \"/tmp/pov ray\""});
    EXPECT_EQ(uiChooseFile(rq, chosen), IDOK);
    EXPECT_EQ(chosen, "/tmp/pov ray");
    EXPECT_EQ(uiChooseFile(rq, chosen), IDCANCEL); // no default: nothing to accept
}

TEST_F(UiTest, MultiLineReadOnlyAndNumberEdits)
{
    // Four edits' worth of behaviour depends on these styles: ES_WANTRETURN keeps Enter in the
    // field instead of pressing the default OK button, ES_READONLY refuses typing, and ES_NUMBER
    // lets digits through.
    static const DlgControl controls[] = {{CtlKind::Edit, 10, "", 5, 5, 80, 40, ES_MULTILINE | ES_WANTRETURN},
                                          {CtlKind::Edit, 11, "", 5, 50, 80, 12, ES_READONLY},
                                          {CtlKind::Edit, 12, "", 5, 65, 80, 12, ES_NUMBER},
                                          {CtlKind::Button, IDOK, "OK", 5, 80, 40, 14, BS_DEFPUSHBUTTON}};
    static const DlgTemplate templates[] = {makeDlgTemplate(810, "Note", 100, 100, controls)};
    registerResourceModule("uitest", templates, 1, nullptr, 0);
    class CDlgNote : public CDialog {
    public:
        std::string note, fixed = "fisso", count;
        CDlgNote() : CDialog(810) {}
        void DoDataExchange(CDataExchange* dx) override
        {
            DDX_Text(dx, 10, note);
            DDX_Text(dx, 11, fixed);
            DDX_Text(dx, 12, count);
        }
    } dlg;
    lines({"@set 10 riga uno\nriga due", "@key ENTER 10", "@set 11 altro", "@set 12 1a2b3", "@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The newline in the typed text is stored as a carriage return and line feed, and Enter adds
    // another pair at the end.
    EXPECT_EQ(dlg.note, "riga uno\r\nriga due\r\n"); // Enter stays in a multi-line edit that wants it
    EXPECT_EQ(dlg.fixed, "fisso");
    // From "1a2b3" the letters are dropped and the digits kept in order; the line as a whole is
    // not refused.
    EXPECT_EQ(dlg.count, "123");
    EXPECT_NE(output.find("@set 11 altro: control 11 is read-only"), std::string::npos) << output;
}

TEST_F(UiTest, TimersFireWhenTheDriverSaysSo)
{
    class CDlgTimer : public CDialog {
    public:
        std::vector<UINT_PTR> fired;
        CDlgTimer() : CDialog(501) {}
        BOOL OnInitDialog() override
        {
            // The timer can be set only once the window exists. Its 100 ms are not waited for: the
            // @timer line makes it fire.
            SetTimer(7, 100);
            return CDialog::OnInitDialog();
        }
        void OnTimer(UINT_PTR id) override
        {
            fired.push_back(id);
            // Stops the timer from its own handler, which must be allowed while that handler is
            // running.
            KillTimer(id);
        }
    } dlg;
    lines({"@timer 7", "@ok"});
    dlg.DoModal();
    EXPECT_EQ(dlg.fired, (std::vector<UINT_PTR>{7}));
}
