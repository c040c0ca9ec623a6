// The custom edit controls driven through the headless dialog driver, as a user would.
#include <gtest/gtest.h>

#include <functional>

#include "common/advctrl.h"
#include "ui/afxdlgs.h"
#include "ui/uidriver.h"

namespace {

constexpr int kDlgId = 9101;
// Ids 101 to 105 are the ones TestDlg binds in DoDataExchange, so the two lists must change
// together. IDOK is the default button, which a plain Enter would press; the Enter tests rely on
// the edits taking that key first. SS_NOTIFY lets the picture report clicks, which the swatch test
// needs.
const DlgControl kControls[] = {
    {CtlKind::Edit, 101, "", 5, 5, 60, 12},
    {CtlKind::Edit, 102, "", 5, 20, 60, 12},
    {CtlKind::Edit, 103, "", 5, 35, 60, 12},
    {CtlKind::ListBox, 104, "", 5, 50, 60, 50, LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT},
    {CtlKind::Picture, 105, "", 70, 5, 20, 20, SS_NOTIFY},
    {CtlKind::Button, IDOK, "OK", 5, 105, 40, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 50, 105, 40, 14},
};
const DlgTemplate kTemplates[] = {makeDlgTemplate(kDlgId, "Controlli", 120, 125, kControls)};
HINSTANCE testModule()
{
    // Registered on the first call and kept for the whole process, so every dialog of these tests
    // shares one handle.
    static HINSTANCE m = registerResourceModule("advctrl_test", kTemplates, 1, nullptr, 0);
    return m;
}

// Hosts one control of each kind under test. The members stand for real windows only once the
// dialog is being initialised, so tests configure them through `setup` and not before DoModal.
class TestDlg : public CDialog {
public:
    TestDlg() : CDialog(kDlgId) {}
    CadvNumEdit num;
    CAdvInvioEdit invio;
    CadvEdit plain;
    CAdvListBox list;
    CadvColorStatic swatch;
    std::function<void(TestDlg&)> setup;

    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, 101, num);
        DDX_Control(dx, 102, invio);
        DDX_Control(dx, 103, plain);
        DDX_Control(dx, 104, list);
        DDX_Control(dx, 105, swatch);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs DoDataExchange, which attaches the members to their windows. `setup`
        // must come after it, since it sets ranges, texts and rows on those windows.
        CDialog::OnInitDialog();
        // An empty `setup` is allowed: a test passes nullptr when the default state will do.
        if (setup) setup(*this);
        return TRUE;
    }
};

class AdvCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message box log outlives a test, so it is emptied here for invalidMessages() to
        // count from zero.
        uiClearMessageBoxLog();
        uiSetOutputSink([](const std::string&) {});
        uiSetInputProvider(&lines);
    }
    void TearDown() override
    {
        // The hook and the input provider point into the fixture or into a finished run, so both
        // are cleared before the fixture goes away.
        uiSetDialogHook(nullptr);
        uiSetInputProvider(nullptr);
        uiSetOutputSink(nullptr);
    }
    // Shows the dialog; `play` acts as the user and normally ends it.
    INT_PTR run(std::function<void(TestDlg&)> setup, std::function<void(TestDlg&, UiDialogDriver&)> play)
    {
        // DoModal returns only when the dialog has ended, so the whole user session in `play`
        // happens inside this call. The dialog dies with it: a test must copy texts and focus ids
        // into its own variables from within `play`.
        TestDlg dlg;
        dlg.setup = std::move(setup);
        uiSetDialogHook([&](CWnd* w) {
            UiDialogDriver drv(w);
            play(dlg, drv);
        });
        CResourceScope scope(testModule());
        return dlg.DoModal();
    }
    int invalidMessages() const
    {
        // Counts by exact text, each match adding 1, so other messages do not show up in the
        // total.
        int n = 0;
        for (const auto& m : uiMessageBoxLog()) n += m.text == "Valore non valido";
        return n;
    }
    UiLineQueue lines;
};

TEST_F(AdvCtrl, KeyFilterFollowsRangeAndDecimals)
{
    // `typed` goes in key by key and `shown` is what the edit lets through. A refused key is
    // dropped alone and the rest still arrives: with no decimals "2.5" loses its point and becomes
    // "25".
    struct Case {
        double min, max;
        int decimals;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {-DBL_MAX, DBL_MAX, 0, "1a2", "12"}, // letters swallowed
        {-DBL_MAX, DBL_MAX, 0, "-5", "-5"},  // minus with a negative minimum
        {0, 100, 0, "-5", "5"},              // no minus when the minimum is 0
        {-DBL_MAX, DBL_MAX, 0, "2.5", "25"}, // no point without decimals
        {-DBL_MAX, DBL_MAX, 2, "2.5", "2.5"},
        {-DBL_MAX, DBL_MAX, 2, "1e5", "15"}, // an exponent cannot be typed
    };
    for (const Case& c : cases) {
        std::string shown;
        run(
            [&](TestDlg& d) {
                d.num.setDecimals(c.decimals);
                d.num.setRange(c.min, c.max);
            },
            [&](TestDlg& d, UiDialogDriver& drv) {
                drv.focus(101);
                drv.type(c.typed);
                shown = d.num.windowText();
                drv.cancel();
            });
        EXPECT_EQ(shown, c.shown) << c.typed;
    }
    EXPECT_EQ(invalidMessages(), 0);
}

TEST_F(AdvCtrl, InvalidValueKeepsFocusAndSelection)
{
    int focusAfter = 0;
    int selStart = -1, selEnd = -1;
    size_t textLen = 0;
    // The range is left alone here, so the minus can be typed and -7 is refused only when the user
    // tries to leave the field.
    INT_PTR r = run([](TestDlg& d) { d.num.setSignRules(0, 0); },
                    [&](TestDlg& d, UiDialogDriver& drv) {
                        drv.focus(101);
                        drv.type("-7");
                        drv.key("TAB");
                        focusAfter = CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0;
                        // The refused text is selected from 0 to its full length, so the next key
                        // typed replaces it.
                        d.num.GetSel(selStart, selEnd);
                        textLen = d.num.windowText().size();
                        drv.key("ENTER"); // refused again: the dialog stays open
                        drv.cancel();
                    });
    // IDCANCEL shows that Enter did not close the dialog with IDOK, and that cancelling gets out
    // even with -7 still in the field.
    EXPECT_EQ(r, IDCANCEL);
    // One message for TAB and one for ENTER; the final cancel adds none.
    EXPECT_EQ(invalidMessages(), 2); // once per key
    EXPECT_EQ(uiMessageBoxLog().front().type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(focusAfter, 101);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(static_cast<size_t>(selEnd), textLen);
}

TEST_F(AdvCtrl, SignZeroAndRangeRules)
{
    struct Case {
        // 0 refuses negative values, 1 refuses positive ones, 2 takes both.
        int16_t sign;
        // 1 refuses zero, and with it an empty field, which reads as 0.
        int zero;
        double min, max;
        const char* text;
        bool ok;
    };
    // Limits are checked on the number read from the front of the text: "7cm" gives 7, inside 1 to
    // 10, and passes. The upper limit itself is accepted, so 10 passes and 10.5 does not.
    const Case cases[] = {
        {2, 0, -DBL_MAX, DBL_MAX, "-3", true},
        {0, 0, -DBL_MAX, DBL_MAX, "-3", false},
        {1, 0, -DBL_MAX, DBL_MAX, "3", false},
        {1, 0, -DBL_MAX, DBL_MAX, "-3", true},
        {2, 1, -DBL_MAX, DBL_MAX, "", false},
        {2, 0, -DBL_MAX, DBL_MAX, "", true},
        {2, 1, -DBL_MAX, DBL_MAX, "abc", false}, // pasted letters read as 0
        {2, 0, 1, 10, "10", true},
        {2, 0, 1, 10, "10.5", false},
        {2, 0, 1, 10, "7cm", true}, // a number followed by letters
        {2, 0, 1, 10, "0.5", false},
    };
    for (const Case& c : cases) {
        bool ok = false;
        run(
            [&](TestDlg& d) {
                d.num.setSignAndZeroRules(c.sign, c.zero);
                d.num.setRange(c.min, c.max);
                // Setting the text whole goes past the key filter, as a paste does; typed letters
                // would never reach validate().
                d.num.SetWindowText(c.text);
            },
            [&](TestDlg& d, UiDialogDriver& drv) {
                ok = d.num.validate(false);
                drv.cancel();
            });
        EXPECT_EQ(ok, c.ok) << c.text << " sign " << c.sign << " zero " << c.zero;
    }
    EXPECT_EQ(invalidMessages(), 0); // validate(false) shows nothing
}

TEST_F(AdvCtrl, EnterOnValidValueMovesOnInsteadOfOk)
{
    int afterNum = 0, afterInvio = 0;
    bool ended = true;
    auto focusId = [] { return CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0; };
    INT_PTR r = run([](TestDlg& d) { d.num.setValue(12L); },
                    [&](TestDlg& d, UiDialogDriver& drv) {
                        // Enter in 101 moves to 102 and Enter in 102 moves to 103, although the
                        // dialog has a default OK button.
                        drv.key("ENTER", 101);
                        afterNum = focusId();
                        drv.key("ENTER", 102);
                        afterInvio = focusId();
                        // Read before drv.ok(), because the IDOK result alone could not tell an
                        // early end from this one.
                        ended = d.hasEnded();
                        drv.ok();
                    });
    EXPECT_EQ(r, IDOK);
    EXPECT_FALSE(ended);
    EXPECT_EQ(afterNum, 102);
    EXPECT_EQ(afterInvio, 103);
    EXPECT_EQ(invalidMessages(), 0);
}

TEST_F(AdvCtrl, FocusLossChecksExceptTowardsCancel)
{
    int focusId = 0;
    // The value 50 is outside 0 to 10. Moving to another edit triggers the check, which shows one
    // message and brings the focus back to 101; the cancel that follows adds no second one.
    run([](TestDlg& d) { d.num.setRange(0, 10); },
        [&](TestDlg&, UiDialogDriver& drv) {
            drv.set(101, "50");
            drv.focus(103);
            focusId = CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0;
            drv.cancel();
        });
    EXPECT_EQ(focusId, 101);
    EXPECT_EQ(invalidMessages(), 1);

    // The first run left one message in the log, which would spoil the count of the second.
    uiClearMessageBoxLog();
    INT_PTR r = run([](TestDlg& d) { d.num.setRange(0, 10); },
                    [&](TestDlg&, UiDialogDriver& drv) {
                        drv.set(101, "50");
                        drv.click(IDCANCEL);
                    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(invalidMessages(), 0);
}

TEST_F(AdvCtrl, RealValuesShowSixSignificantDigits)
{
    std::string big, small;
    double back = 0;
    run(nullptr, [&](TestDlg& d, UiDialogDriver& drv) {
        // getValue() reads back what the field shows, not the number that was set: 1234567 is
        // displayed as 1.23457e+06, so 1234570 comes back and the last digit is lost.
        d.num.setValue(1234567.0);
        big = d.num.windowText();
        back = d.num.getValue();
        d.num.setValue(0.125);
        small = d.num.windowText();
        drv.cancel();
    });
    EXPECT_EQ(big, "1.23457e+06");
    EXPECT_DOUBLE_EQ(back, 1234570.0);
    EXPECT_EQ(small, "0.125");
}

TEST_F(AdvCtrl, ListBoxDeleteRemovesAdjacentSelectedRows)
{
    std::vector<std::string> rows;
    run(
        [](TestDlg& d) {
            for (const char* t : {"a", "b", "c", "d", "e"}) d.list.AddString(t);
        },
        [&](TestDlg& d, UiDialogDriver& drv) {
            // b and c are neighbours on purpose: once b is removed c takes its index, and a
            // deletion loop that simply moved on would skip c. The separate e checks the last row
            // as well.
            drv.select(104, std::vector<std::string>{"b", "c", "e"});
            drv.key("DELETE", 104);
            for (int i = 0; i < d.list.GetCount(); ++i) {
                std::string t;
                d.list.GetText(i, t);
                rows.push_back(t);
            }
            drv.cancel();
        });
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "d"}));
}

TEST_F(AdvCtrl, ColourSwatchTakesChosenColourAndKeepsItOnCancel)
{
    COLORREF chosen = 0, kept = 0, painted = 0;
    // Queued before the dialog opens, since the chooser takes its answers while DoModal is
    // running. The first click uses the colour, the second the cancel.
    lines.push("@color 255,0,0");
    lines.push("@cancel");
    run([](TestDlg& d) { d.swatch.setColor(RGB(0, 0, 255)); },
        [&](TestDlg& d, UiDialogDriver& drv) {
            drv.click(105);
            chosen = d.swatch.color();
            drv.click(105); // cancelled
            kept = d.swatch.color();
            // paintBack is filled by painting, so the dialog is painted before it is read.
            d.paint();
            painted = d.swatch.data()->paintBack;
            d.swatch.setClickable(0);
            drv.click(105); // no chooser: nothing left in the queue is taken
            drv.cancel();
        });
    EXPECT_EQ(chosen, RGB(255, 0, 0));
    EXPECT_EQ(kept, RGB(255, 0, 0));
    EXPECT_EQ(painted, RGB(255, 0, 0));
}

TEST_F(AdvCtrl, BuddiesFollowTheEdit)
{
    // Both flags start opposite to the expected result, so the test fails if the lambda never
    // runs.
    bool buddyEnabled = true, otherEnabled = false;
    // 102 is the `invio` edit; 999 matches no control of the template and must be tolerated. The
    // edit 101 is not named as a buddy and so stays enabled.
    run([](TestDlg& d) { d.plain.setBuddies(102, 999); },
        [&](TestDlg& d, UiDialogDriver& drv) {
            d.plain.EnableWindow(FALSE);
            buddyEnabled = d.invio.IsWindowEnabled();
            otherEnabled = d.num.IsWindowEnabled();
            drv.cancel();
        });
    EXPECT_FALSE(buddyEnabled);
    EXPECT_TRUE(otherEnabled);
}

} // namespace
