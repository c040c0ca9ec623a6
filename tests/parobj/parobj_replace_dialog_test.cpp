// The replace dialog driven like a user: automatic pairing at opening, pairing by hand, values
// typed over an inheritance, typologies that take a parameter over, the pictures, and what the
// driver gets back after "OK".
#include <functional>
#include <string>
#include <vector>

#include "parobj/dlg_replace.h"
#include "parobj/varsection.h"
#include "parobj_fixture.h"
#include "ui/uidriver.h"
#include "win/wingdi.h"

namespace {

// Four user parameters, one typology that sets the second and the fourth.
const std::string kDoor = "VAR\n"
                          "$5=\"Larghezza\"0D90\n"
                          "$6=\"Altezza\"1D210\n"
                          "$7=\"Maniglia %\"2S\"ottone\"\n"
                          "$8=\"Vetro\"3B0\n"
                          "END_VAR\n"
                          "TIPO\nBEGIN\nBlindata\n$6 = 220\n$8 = 1\nEND_TIPO\n";

// Tests act on the open dialog through run(), then inspect the lists it copied and the dialog
// object itself, which outlives DoModal. The fixture starts each test with the same new door and
// old object.
class ReplaceDialogTest : public ParObjTest {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        writeFile("porta.txt", kDoor);
        door = load("porta");
        ASSERT_EQ(readVarSection(true, *door), 0) << output();
        ASSERT_EQ(readTipoSection(*door), 1) << output();
        // The old object: one description differing in case only, one equal, one with "%".
        addOld(5, 'D', "LARGHEZZA", 120);
        // The old "Altezza" is number 9 while the door's is $6, so a source of 9 for it proves
        // that pairing goes by description and not by number.
        addOld(9, 'D', "Altezza", 150);
        addOld(10, 'S', "% Colore", 0, "bianco");
        addOld(11, 'R', "Spessore", 7);
        // With side at 1 the "%" of "% Colore" becomes "interno".
        record.side = 1;
    }
    void addOld(int n, char type, const char* description, double value, const char* text = "")
    {
        setVariable(n, kVarUser, 0, type, description, value, text, 0, 0, record.variables);
    }

    // Runs the dialog with `drive` acting on it; the old and new lists as they stood before OK.
    INT_PTR run(const std::function<void(UiDialogDriver&, CWnd*)>& drive)
    {
        // The names and both parameter lists must be in the dialog before DoModal, because the
        // automatic pairing is already visible when `drive` first runs.
        dlg.setNames("porta", "finestra");
        dlg.fillNewParameters(*door);
        dlg.fillOldParameters(record);
        // The hook is called for every dialog that opens, so a preview opened from `drive` arrives
        // here too and must not be driven with the ids of the replace dialog.
        uiSetDialogHook([&](CWnd* d) {
            if (d != &dlg) return; // the preview: accepted as shown
            UiDialogDriver drv(d);
            drive(drv, d);
            newColumn = column(d, kIdcNew);
            oldColumn = column(d, kIdcOld);
            drv.ok();
        });
        const INT_PTR result = dlg.DoModal();
        // The hook refers to `drive`, which ends with this call, so it is removed before
        // returning.
        uiSetDialogHook(nullptr);
        return result;
    }
    // Column 0 holds the description and column 1 the value or the inheritance mark. The id must
    // belong to a list control, since the cast is not checked.
    static std::vector<std::string> column(CWnd* d, int id, int sub = 1)
    {
        auto* list = static_cast<CListCtrl*>(d->GetDlgItem(id));
        std::vector<std::string> out;
        for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, sub));
        return out;
    }
    // The old parameter number each new one inherits from, in display order, with -1 for none. It
    // reads the dialog's own records, so it works both while the dialog is open and after it
    // closes.
    std::vector<int> sources() const
    {
        std::vector<int> out;
        for (const CInfoParametri& r : dlg.newParameters()) out.push_back(r.sourceNumber);
        return out;
    }
    static std::string text(CWnd* d, int id)
    {
        std::string t;
        d->GetDlgItemText(id, t);
        return t;
    }

    static constexpr int kIdcNew = 1071, kIdcOld = 1067;
    std::unique_ptr<ParObjContext> door;
    ReplaceParameterRecord record;
    CDlgSostituisci dlg;
    std::vector<std::string> newColumn, oldColumn;
};

const std::string I = kInheritsMark, O = kInheritedMark;

TEST_F(ReplaceDialogTest, OpeningPairsEqualDescriptionsWithoutRegardToCase)
{
    std::vector<std::string> labels, newNames, oldNames;
    ASSERT_EQ(run([&](UiDialogDriver&, CWnd* d) {
                  labels = {text(d, 1073), text(d, 1074), text(d, 1069)};
                  newNames = column(d, kIdcNew, 0);
                  oldNames = column(d, kIdcOld, 0);
              }),
              IDOK);
    EXPECT_EQ(labels, (std::vector<std::string>{"Nuovo oggetto ( porta )", "Vecchio oggetto ( finestra )", "Parametro:"}));
    // A "%" in a new description reads as the parameter dialog reads it, in an old one by the side.
    EXPECT_EQ(newNames, (std::vector<std::string>{"Larghezza", "Altezza", "Maniglia esterno", "Vetro"}));
    EXPECT_EQ(oldNames, (std::vector<std::string>{"LARGHEZZA", "Altezza", "interno Colore", "Spessore"}));
    EXPECT_EQ(newColumn, (std::vector<std::string>{I, I, "ottone", "No"}));
    EXPECT_EQ(oldColumn, (std::vector<std::string>{O, O, "", ""}));
    EXPECT_EQ(sources(), (std::vector<int>{5, 9, -1, -1}));
    EXPECT_EQ(dlg.selectedTypology(), 0);

    // What the driver gets: the new parameters in display order, no typology.
    record.typologyName = "vecchio";
    // The four old variables in the record are replaced, not added to: numbers 9, 10 and 11 are
    // gone afterwards, and the stale typology name is emptied.
    dlg.returnToRecord(record);
    struct Want {
        int number, source;
        double value;
        std::string text;
    };
    // An inheriting parameter keeps the door's own default: $5 comes back as 90 and $6 as 210, not
    // the old 120 and 150. Only the source number says where the value is to be taken from.
    const Want want[] = {{5, 5, 90, ""}, {6, 9, 210, ""}, {7, -1, 0, "ottone"}, {8, -1, 0, ""}};
    // The loop below indexes `want` by position, so a different count has to stop the test here.
    ASSERT_EQ(record.variables.size(), std::size(want));
    std::size_t k = 0;
    for (const ParObjVariable& v : record.variables) {
        EXPECT_EQ(v.number, want[k].number);
        EXPECT_EQ(v.sourceNumber, want[k].source) << v.number;
        EXPECT_EQ(v.kind, kVarUser);
        EXPECT_DOUBLE_EQ(v.value, want[k].value) << v.number;
        EXPECT_EQ(v.text, want[k].text) << v.number;
        ++k;
    }
    EXPECT_EQ(record.typologyChosen, 0);
    EXPECT_EQ(record.typologyName, "");
}

TEST_F(ReplaceDialogTest, OldSideSwitchChoosesTheWordOfPercent)
{
    // The word changes strictly above one half: 0.5 still gives "esterno", 0.51 gives "interno".
    for (const auto& [side, word] : {std::pair{0.0, "esterno Colore"}, {0.5, "esterno Colore"}, {0.51, "interno Colore"}}) {
        record.side = side;
        // Filling again starts the list afresh. If it appended, index 2 would still hold the
        // "esterno" of the first round when the last one expects "interno".
        dlg.fillOldParameters(record);
        EXPECT_EQ(dlg.oldParameters()[2].description, word) << side;
    }
}

TEST_F(ReplaceDialogTest, TypingOverAnInheritanceEndsItAndClearsTheOldMark)
{
    std::vector<std::string> shown;
    ASSERT_EQ(run([&](UiDialogDriver& drv, CWnd* d) {
                  // Selecting an inheriting item shows an empty value and keeps the inheritance.
                  EXPECT_TRUE(drv.select(kIdcNew, "Larghezza")) << drv.lastError;
                  shown = {text(d, 1069), text(d, 1068), column(d, kIdcNew)[0]};
                  EXPECT_EQ(sources(), (std::vector<int>{5, 9, -1, -1}));
                  // The list keeps the text as typed, but the number stops at the comma, so "95,5"
                  // is shown and 95 is stored.
                  EXPECT_TRUE(drv.set(1068, "95,5")) << drv.lastError;
                  // A value item shows its value; typing text into a number reads as 0.
                  EXPECT_TRUE(drv.select(kIdcNew, "Vetro")) << drv.lastError;
                  shown.push_back(text(d, 1068));
                  // "Vetro" is of type B, for which "si" counts as yes and is stored as 1,
                  // although the list shows the typed "si" and not its usual "Si".
                  EXPECT_TRUE(drv.set(1068, "si")) << drv.lastError;
              }),
              IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"Larghezza", "", I, "No"}));
    EXPECT_EQ(newColumn, (std::vector<std::string>{"95,5", I, "ottone", "si"}));
    EXPECT_EQ(oldColumn, (std::vector<std::string>{"", O, "", ""}));
    EXPECT_EQ(sources(), (std::vector<int>{-1, 9, -1, -1}));
    EXPECT_DOUBLE_EQ(dlg.newParameters()[0].currentValue, 95);
    EXPECT_DOUBLE_EQ(dlg.newParameters()[3].currentValue, 1);
}

TEST_F(ReplaceDialogTest, PairingByHandAndWithoutAnOldSelection)
{
    ASSERT_EQ(run([&](UiDialogDriver& drv, CWnd*) {
                  EXPECT_TRUE(drv.select(kIdcNew, "Maniglia esterno")) << drv.lastError;
                  EXPECT_TRUE(drv.select(kIdcOld, "interno Colore")) << drv.lastError;
                  // Button 3 joins the two selected rows, here $7 with old number 10, and the mark
                  // replaces "ottone".
                  EXPECT_TRUE(drv.click(3)) << drv.lastError;
                  // No old item selected: only the new item's mark changes.
                  EXPECT_TRUE(drv.select(kIdcOld, std::vector<std::string>{})) << drv.lastError;
                  EXPECT_TRUE(drv.select(kIdcNew, "Vetro")) << drv.lastError;
                  EXPECT_TRUE(drv.click(3)) << drv.lastError;
              }),
              IDOK);
    EXPECT_EQ(newColumn, (std::vector<std::string>{I, I, I, I}));
    EXPECT_EQ(oldColumn, (std::vector<std::string>{O, O, O, ""}));
    // "Vetro" shows the inheritance mark and yet has source -1, so the mark alone does not prove
    // that a pair exists.
    EXPECT_EQ(sources(), (std::vector<int>{5, 9, 10, -1}));
}

TEST_F(ReplaceDialogTest, ATypologyTakesOverAPairedParameterAndIsHandedBack)
{
    std::vector<std::string> names;
    ASSERT_EQ(run([&](UiDialogDriver& drv, CWnd* d) {
                  // "Blindata" sets $6 and $8. Both rows get a "~" and the typology's value, and
                  // $6 loses its source 9, which also frees the old "Altezza". The pair of $5 is
                  // untouched.
                  EXPECT_TRUE(drv.select(1065, "Blindata")) << drv.lastError;
                  names = column(d, kIdcNew, 0);
              }),
              IDOK);
    EXPECT_EQ(names, (std::vector<std::string>{"Larghezza", "~Altezza", "Maniglia esterno", "~Vetro"}));
    EXPECT_EQ(newColumn, (std::vector<std::string>{I, "220", "ottone", "Si"}));
    EXPECT_EQ(oldColumn, (std::vector<std::string>{O, "", "", ""}));
    EXPECT_EQ(sources(), (std::vector<int>{5, -1, -1, -1}));
    dlg.returnToRecord(record);
    // Typologies count from 1 here, as 0 means that none is chosen.
    EXPECT_EQ(record.typologyChosen, 1);
    EXPECT_EQ(record.typologyName, "Blindata");
    EXPECT_DOUBLE_EQ(record.variables.find(6)->value, 220);
    EXPECT_DOUBLE_EQ(record.variables.find(8)->value, 1);
}

TEST_F(ReplaceDialogTest, InheritingATypologyRowGoesBackToTheFirstTypology)
{
    ASSERT_EQ(run([&](UiDialogDriver& drv, CWnd*) {
                  EXPECT_TRUE(drv.select(1065, "Blindata")) << drv.lastError;
                  // Button 4 repeats the pairing by description. Once $6 inherits again the
                  // typology no longer holds for all it sets, so the choice falls back to 0.
                  EXPECT_TRUE(drv.click(4)) << drv.lastError; // pairs "~Altezza" with "Altezza" again
              }),
              IDOK);
    EXPECT_EQ(dlg.selectedTypology(), 0);
    EXPECT_EQ(newColumn, (std::vector<std::string>{I, I, "ottone", "Si"}));
    EXPECT_EQ(sources(), (std::vector<int>{5, 9, -1, -1}));
    dlg.returnToRecord(record);
    EXPECT_EQ(record.typologyChosen, 0);
    // The typology's value of a parameter it no longer sets stays as it was shown.
    EXPECT_DOUBLE_EQ(record.variables.find(8)->value, 1);
}

TEST_F(ReplaceDialogTest, SourceNumbersOfTheNewContextArePairedFromTheStart)
{
    // This must precede run(), which hands the door to the dialog. The pair joins a text parameter
    // to a real one with another description, so a given source number needs neither to match.
    door->variables.find(7)->sourceNumber = 11;
    ASSERT_EQ(run([](UiDialogDriver&, CWnd*) {}), IDOK);
    EXPECT_EQ(sources(), (std::vector<int>{5, 9, 11, -1}));
    EXPECT_EQ(oldColumn, (std::vector<std::string>{O, O, "", O}));
}

TEST_F(ReplaceDialogTest, PictureSwitchAndPreview)
{
    Bitmap b;
    b.width = 3;
    b.height = 2;
    // The door's picture is 3x2 and the window's 4x2, so the printed size tells which one is
    // shown.
    b.pixels.assign(6, 0xFF0000FFu);
    ASSERT_TRUE(writeBmp24((dir / "_porta.BMP").string(), b));
    b.width = 4;
    b.pixels.assign(8, 0xFF00FF00u);
    ASSERT_TRUE(writeBmp24((dir / "_finestra.BMP").string(), b));
    // The dialog shows the file with the leading underscore, the preview the one without.
    ASSERT_TRUE(writeBmp24((dir / "finestra.BMP").string(), b));
    std::string out;
    uiSetOutputSink([&out](const std::string& t) { out += t; });
    ASSERT_EQ(run([&](UiDialogDriver& drv, CWnd*) {
                  out += drv.show();
                  EXPECT_TRUE(drv.check(1072, 0)) << drv.lastError;
                  out += drv.show();
                  // The commands are queued before the click, because the click opens the preview
                  // and does not return until it has been answered.
                  session->feed({"@show", "@ok"});
                  EXPECT_TRUE(drv.click(1374)) << drv.lastError;
              }),
              IDOK);
    uiSetOutputSink(nullptr);
    const std::size_t newPicture = out.find("1374 picture \"_porta.BMP\" 3x2");
    const std::size_t oldPicture = out.find("1374 picture \"_finestra.BMP\" 4x2");
    const std::size_t preview = out.find("dialog \"Anteprima\" (148)\n  1374 picture \"finestra.BMP\" 4x2");
    EXPECT_NE(newPicture, std::string::npos) << out;
    EXPECT_NE(oldPicture, std::string::npos) << out;
    EXPECT_NE(preview, std::string::npos) << out;
    // All the output went into one string, so positions give the order of showing. The checks
    // against npos are needed as well, since a missing preview would be the largest position and
    // pass here.
    EXPECT_LT(newPicture, oldPicture);
    EXPECT_LT(oldPicture, preview);
}

TEST_F(ReplaceDialogTest, CancelEndsWithCancel)
{
    dlg.setNames("porta", "finestra");
    dlg.fillNewParameters(*door);
    dlg.fillOldParameters(record);
    // run() always ends with OK, so this test sets no hook and lets the queued command close the
    // dialog.
    session->feed({"@cancel"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

} // namespace
