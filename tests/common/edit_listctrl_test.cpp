// In-place cell editing of a report list, driven as a user would: double clicks on cells,
// typed characters, Enter, Escape, Delete, and the value-type chooser.
#include <gtest/gtest.h>

#include <functional>

#include "common/edit_listctrl.h"
#include "resources/projectdata_dialogs.h"
#include "ui/uidriver.h"

namespace {

// Runs a modal dialog with a report list, an edit box and two buttons, driven by a script in place
// of a user. A test passes its script to run, which installs a dialog hook and calls DoModal; the
// hook wraps the opened window in a driver and plays the script. A double click reaches the
// dialog's notify handler, which starts the kind of edit chosen by Entry, and the edited text
// comes back through kEditCellMessage and is written into the cell. Tests look at the cell texts
// and at the focus, because a focused CEditOnReport means that an edit is open.
constexpr int kDlgId = 9102;
constexpr int kListId = 201;
const DlgControl kControls[] = {
    {CtlKind::ListCtrl, kListId, "", 5, 5, 200, 100, LVS_REPORT},
    {CtlKind::Edit, 202, "", 5, 110, 60, 12},
    {CtlKind::Button, IDOK, "OK", 5, 125, 40, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 50, 125, 40, 14},
};
const DlgTemplate kTemplates[] = {makeDlgTemplate(kDlgId, "Proprietà", 220, 145, kControls)};
// The static local registers the templates at the first call and hands the same module to all
// later tests, so the resources are not registered twice.
HINSTANCE testModule()
{
    static HINSTANCE m = registerResourceModule("edit_listctrl_test", kTemplates, 1, nullptr, 0);
    return m;
}

// Chooses which of the list's three double-click functions the dialog calls, so one dialog class
// can test the rules of each.
enum class Entry { Cell, Value, Property };

// A dialog as the property-set dialogs own it: double clicks go to the list, reported texts
// go into the cells.
class ListDlg : public CDialog {
public:
    explicit ListDlg(Entry e) : CDialog(kDlgId), entry(e)
    {
        bindNotify(NM_DBLCLK, kListId, [this](NMHDR*, LRESULT*) {
            CPoint p;
            GetCursorPos(&p);
            // GetCursorPos answers in screen coordinates, while the cell is looked up in the
            // list's client coordinates.
            list.ScreenToClient(&p);
            if (entry == Entry::Cell) list.editCellOnDoubleClick(1, p, kListId);
            if (entry == Entry::Value) list.editValueCellOnDoubleClick(1, p, kListId);
            if (entry == Entry::Property) list.editPropertyCellOnDoubleClick(1, p, kListId);
        });
        // The LPARAM is a pointer to an NMLVDISPINFO that names the row, the column and the text.
        // The handler keeps the details of the latest report for the tests and stores a null text
        // as an empty one.
        bindMessage(kEditCellMessage, [this](WPARAM w, LPARAM l) -> LRESULT {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(l);
            ++reports;
            lastId = static_cast<int>(w);
            lastCode = info->hdr.code;
            lastSize = info->item.cchTextMax;
            list.SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText ? info->item.pszText : "");
            return 0;
        });
    }
    // Ties the list member to the control. This runs inside CDialog::OnInitDialog, so the list
    // cannot be filled before that base call.
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kListId, list);
    }
    // Builds three rows r0 to r2 with v0 to v2 in column 1 and TESTO in column 3. Column 1 is
    // right-aligned to test the style of the edit box, column 2 is just 4 pixels wide to test the
    // refusal of narrow cells, and column 0 lies before the first editable one.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        list.firstEditableColumn = 1;
        const int widths[] = {60, 60, 4, 60};
        const char* heads[] = {"Nome", "Valore", "Stretta", "Tipo"};
        for (int c = 0; c < 4; ++c) list.InsertColumn(c, heads[c], c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT, widths[c]);
        for (int r = 0; r < 3; ++r) {
            list.InsertItem(r, "r" + std::to_string(r));
            list.SetItemText(r, 1, "v" + std::to_string(r));
            list.SetItemText(r, 3, "TESTO");
        }
        return TRUE;
    }

    Entry entry;
    CEditListCtrl list;
    // Counts the reports received; the three fields after it hold the control id, the notification
    // code and the text length of the latest one.
    int reports = 0;
    int lastId = 0;
    UINT lastCode = 0;
    int lastSize = 0;
};

class EditList : public ::testing::Test {
protected:
    void SetUp() override
    {
        uiSetOutputSink([](const std::string&) {});
        uiSetInputProvider(&lines);
    }
    // The hook and the input provider are global to the UI layer and refer to objects of the test,
    // so they are cleared before the fixture goes away.
    void TearDown() override
    {
        uiSetDialogHook(nullptr);
        uiSetInputProvider(nullptr);
        uiSetOutputSink(nullptr);
    }
    // Runs the dialog; `play` drives it (and the chooser, when `chooser` is given).
    INT_PTR run(ListDlg& dlg, std::function<void(UiDialogDriver&)> play,
                std::function<void(UiDialogDriver&)> chooser = nullptr)
    {
        // The hook is called for each dialog that opens, including a chooser opened from within
        // the first one. The window's address tells them apart: dlg gets play, another window gets
        // chooser if there is one.
        uiSetDialogHook([&](CWnd* w) {
            UiDialogDriver drv(w);
            if (w == &dlg)
                play(drv);
            else if (chooser)
                chooser(drv);
        });
        // The scope must be open before DoModal, which looks up the dialog template by its id
        // among the module's resources.
        CResourceScope scope(testModule());
        return dlg.DoModal();
    }
    UiLineQueue lines;
};

TEST_F(EditList, TypedTextIsReportedAtOnceAndEnterEndsTheEdit)
{
    ListDlg dlg(Entry::Cell);
    std::string during;
    run(dlg, [&](UiDialogDriver& drv) {
        ASSERT_TRUE(drv.dblclick(kListId, "r1", 1));
        CEditOnReport* box = dynamic_cast<CEditOnReport*>(CWnd::GetFocus());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetStyle() & ES_RIGHT, ES_RIGHT); // the column is right-aligned
        EXPECT_EQ(box->initialText(), "v1");
        drv.type("42");
        // Read before Enter is pressed, to show that the cell follows the typing and does not wait
        // for the edit to end.
        during = dlg.list.GetItemText(1, 1);
        drv.key("ENTER");
        EXPECT_EQ(CWnd::GetFocus(), &dlg.list);
        EXPECT_EQ(dynamic_cast<CEditOnReport*>(CWnd::GetFocus()), nullptr);
        EXPECT_EQ(dlg.list.GetItemText(1, 1), "42");
        drv.ok(); // Enter in the cell never pressed OK
    });
    EXPECT_EQ(during, "42"); // the whole text was selected and typed over
    // One report for "4" and one for "42"; Enter adds none. The size of 2 checked below is the
    // length of "42".
    EXPECT_EQ(dlg.reports, 2);
    EXPECT_EQ(dlg.lastId, kListId);
    EXPECT_EQ(dlg.lastCode, LVN_ENDLABELEDITW);
    EXPECT_EQ(dlg.lastSize, 2);
}

TEST_F(EditList, EscapeGivesTheCellItsTextBackAndDoesNotCancelTheDialog)
{
    ListDlg dlg(Entry::Cell);
    // The result is kept because Escape, had it reached the dialog, would have closed it with
    // IDCANCEL before the script could press OK.
    INT_PTR r = run(dlg, [&](UiDialogDriver& drv) {
        ASSERT_TRUE(drv.dblclick(kListId, "r0", 3));
        drv.type("XYZ");
        EXPECT_EQ(dlg.list.GetItemText(0, 3), "XYZ");
        drv.key("ESC");
        EXPECT_EQ(dlg.list.GetItemText(0, 3), "TESTO");
        EXPECT_EQ(CWnd::GetFocus(), &dlg.list);
        drv.ok();
    });
    EXPECT_EQ(r, IDOK);
}

TEST_F(EditList, DeleteAndBackspaceAreBothReportedAtOnce)
{
    ListDlg dlg(Entry::Cell);
    run(dlg, [&](UiDialogDriver& drv) {
        ASSERT_TRUE(drv.dblclick(kListId, "r2", 1));
        // The caret moves from the end of "abcd" to between b and c. DELETE takes the c, giving
        // "abd"; BACK takes the b, giving "ad"; the caret is then before the d, which the second
        // DELETE takes, giving "a".
        drv.type("abcd");
        drv.key("LEFT");
        drv.key("LEFT");
        drv.key("DELETE");
        EXPECT_EQ(dlg.list.GetItemText(2, 1), "abd");
        drv.key("BACK");
        EXPECT_EQ(dlg.list.GetItemText(2, 1), "ad");
        drv.key("DELETE"); // the dialog's shortcuts do not see it either
        EXPECT_EQ(dlg.list.GetItemText(2, 1), "a");
        drv.focus(202); // a click elsewhere ends the edit
        EXPECT_EQ(dynamic_cast<CEditOnReport*>(CWnd::GetFocus()), nullptr);
        EXPECT_EQ(dlg.list.GetItemText(2, 1), "a");
        drv.ok();
    });
}

TEST_F(EditList, CellsOutsideTheRulesAreNotEdited)
{
    // Column 0 is refused to a Cell edit but open to a Property edit, so firstEditableColumn does
    // not bind the latter. A Value edit takes column 1 and refuses column 3.
    struct Case {
        Entry entry;
        int column;
        bool edited;
    } cases[] = {
        {Entry::Cell, 0, false},  // before the first editable column
        {Entry::Cell, 2, false},  // 4 pixels wide
        {Entry::Cell, 3, true},   {Entry::Value, 1, true}, {Entry::Value, 3, false},
        {Entry::Property, 0, true},
    };
    for (const Case& c : cases) {
        // Each case gets a new dialog, so an edit or a selection left by one cannot affect the
        // next.
        ListDlg dlg(c.entry);
        run(dlg, [&](UiDialogDriver& drv) {
            ASSERT_TRUE(drv.dblclick(kListId, "r0", c.column));
            EXPECT_EQ(dynamic_cast<CEditOnReport*>(CWnd::GetFocus()) != nullptr, c.edited) << c.column;
            if (c.edited) {
                EXPECT_EQ(dlg.list.getFirstSelectedItem(), 0) << c.column;
            }
            drv.ok();
        });
    }
}

TEST_F(EditList, HitTestFindsCellsAndNothingBelowOrBeyond)
{
    ListDlg dlg(Entry::Cell);
    run(dlg, [&](UiDialogDriver& drv) {
        // The function returns the row and gives the column by reference. With rows 0 to 2, a
        // point three row heights below the bottom of row 1 lies past the last row.
        CRect r;
        dlg.list.GetSubItemRect(1, 3, LVIR_BOUNDS, r);
        int column = -1;
        EXPECT_EQ(dlg.list.hitTestCell(r.CenterPoint(), column), 1);
        EXPECT_EQ(column, 3);
        EXPECT_EQ(dlg.list.hitTestCell(CPoint(r.right + 10, r.CenterPoint().y), column), -1); // right of the last
        EXPECT_EQ(dlg.list.hitTestCell(CPoint(10, r.bottom + 3 * CListCtrl::kRowHeight), column), -1); // below
        drv.ok();
    });
}

TEST_F(EditList, LongTextWidensTheBoxUpToTheListEdge)
{
    ListDlg dlg(Entry::Cell);
    run(dlg, [&](UiDialogDriver& drv) {
        ASSERT_TRUE(drv.dblclick(kListId, "r0", 3));
        CWnd* box = CWnd::GetFocus();
        CRect before, client;
        box->GetWindowRect(&before);
        dlg.list.GetClientRect(&client);
        drv.type(std::string(200, 'W'));
        CRect after;
        box->GetWindowRect(&after);
        // Converted to client coordinates for the comparison with the list's right edge. The
        // rectangle taken earlier stays in screen coordinates, which does not matter, as only its
        // width is used.
        dlg.list.ScreenToClient(&after);
        EXPECT_GT(after.Width(), before.Width());
        EXPECT_EQ(after.right, client.right);
        drv.ok();
    });
}

TEST_F(EditList, ColumnScrolledOutOfViewIsScrolledToTheLeftEdge)
{
    ListDlg dlg(Entry::Cell);
    run(dlg, [&](UiDialogDriver& drv) {
        // A first column of 2000 pixels pushes column 1 out of view. Editing it scrolls the list
        // by those 2000, so the row starts at -2000, the cell at 0 and the box 4 pixels inside it.
        dlg.list.SetColumnWidth(0, 2000);
        CEditOnReport* box = dlg.list.editCell(0, 1, kListId);
        ASSERT_NE(box, nullptr);
        CRect row;
        dlg.list.GetItemRect(0, &row, LVIR_BOUNDS);
        EXPECT_EQ(row.left + 2000, 0);
        CRect e;
        box->GetWindowRect(&e);
        dlg.list.ScreenToClient(&e);
        EXPECT_EQ(e.left, 4);
        EXPECT_EQ(dlg.list.editCell(0, 4, kListId), nullptr); // no such column
        EXPECT_EQ(dlg.list.editCell(7, 1, kListId), nullptr); // no such row
        drv.ok();
    });
}

TEST_F(EditList, TypeChooserPutsTheChosenTypeAndEscapeLeavesTheCell)
{
    ListDlg dlg(Entry::Property);
    // The chooser opens and closes inside the dblclick call: the hook is entered a second time
    // with another window, and the cell already holds the new type when the call returns.
    run(
        dlg,
        [&](UiDialogDriver& drv) {
            ASSERT_TRUE(drv.dblclick(kListId, "r1", 3));
            EXPECT_EQ(dlg.list.GetItemText(1, 3), "REALE");
            drv.ok();
        },
        [](UiDialogDriver& drv) { drv.select(kIdcComboTipo, "REALE"); });

    // The same steps with the chooser cancelled: the type stays TESTO and the clicked row is still
    // selected.
    ListDlg other(Entry::Property);
    run(
        other,
        [&](UiDialogDriver& drv) {
            ASSERT_TRUE(drv.dblclick(kListId, "r1", 3));
            EXPECT_EQ(other.list.GetItemText(1, 3), "TESTO");
            EXPECT_EQ(other.list.getFirstSelectedItem(), 1);
            drv.ok();
        },
        [](UiDialogDriver& drv) { drv.cancel(); });
}

} // namespace
