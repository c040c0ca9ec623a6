// Property sheets, modeless dialogs across commands, message boxes and choosers.
#include "ui_fixture.h"

using namespace uitest;

namespace {

// A page that records the sheet's calls. Several pages write to one log, so the order between
// pages can be checked as well as the order within each.
class LoggingPage : public CPropertyPage {
public:
    LoggingPage(UINT id, const std::string& name, int editId, std::vector<std::string>& log)
        : CPropertyPage(id), name_(name), edit_(editId), log_(log)
    {
        bindControl(EN_CHANGE, static_cast<UINT>(editId), [this] {
            // Loading the text into the edit also sends EN_CHANGE. Without the guard, merely
            // showing the page would mark it as modified and enable Apply.
            if (ready_) SetModified(TRUE);
        });
    }
    std::string value;
    BOOL OnInitDialog() override
    {
        log_.push_back("init " + name_);
        CPropertyPage::OnInitDialog();
        // Set after the base call, which loads value into the edit; from here on a change comes
        // from the user.
        ready_ = true;
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, edit_, value); }
    BOOL OnSetActive() override
    {
        log_.push_back("setactive " + name_);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        log_.push_back("killactive " + name_);
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        log_.push_back("apply " + name_);
        return CPropertyPage::OnApply();
    }
    // In the expected log "ok" directly follows "apply" for the same page, for the Apply button as
    // well as for OK.
    void OnOK() override { log_.push_back("ok " + name_); }
    void OnCancel() override { log_.push_back("cancel " + name_); }

private:
    std::string name_;
    int edit_;
    // A reference, so the vector must outlive the page; the tests declare it before their pages.
    std::vector<std::string>& log_;
    bool ready_ = false;
};

} // namespace

TEST_F(UiTest, PropertySheetCreatesPagesWhenShownAndAppliesThem)
{
    std::vector<std::string> log;
    LoggingPage uno(600, "uno", 1101, log), due(601, "due", 1201, log);
    CPropertySheet sheet(1016u);
    sheet.AddPage(&uno);
    sheet.AddPage(&due);
    // Starts as true so that the check below fails if the hook does not run at all.
    bool dueCreatedBeforeSwitch = true;
    uiSetDialogHook([&](CWnd*) { dueCreatedBeforeSwitch = due.created(); });
    lines({"@set 1101 x", "@apply", "@apply", "@page Due", "@set 1201 y", "@ok"});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(dueCreatedBeforeSwitch);
    // @apply gives the first killactive, apply and ok. @page Due then makes uno give up the focus
    // before due is created and activated. The final @ok asks just the active page, due, and then
    // applies both pages in the order they were added.
    std::vector<std::string> expected = {
        "init uno",      "setactive uno",  "killactive uno", "apply uno", "ok uno",    "killactive uno", "init due",
        "setactive due", "killactive due", "apply uno",      "ok uno",    "apply due", "ok due"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(uno.value, "x");
    EXPECT_EQ(due.value, "y");
    // The second Apply found the button disabled: nothing had changed since the first.
    EXPECT_NE(output.find("Apply is disabled"), std::string::npos) << output;
}

TEST_F(UiTest, PropertySheetStartsOnItsStartPageAndCancelResetsCreatedPages)
{
    std::vector<std::string> log;
    LoggingPage uno(600, "uno", 1101, log), due(601, "due", 1201, log);
    // The last argument is the zero-based start page, so due opens first.
    CPropertySheet sheet("Opzioni", nullptr, 1);
    sheet.AddPage(&uno);
    sheet.AddPage(&due);
    int activeAtStart = -1;
    std::string caption;
    uiSetDialogHook([&](CWnd* w) {
        activeAtStart = sheet.GetActiveIndex();
        caption = w->windowText();
    });
    lines({"@cancel"});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(activeAtStart, 1);
    EXPECT_EQ(caption, "Opzioni");
    // uno was never shown, so it was not created and gets no "cancel". Cancelling does not ask the
    // active page for its consent either: there is no "killactive".
    EXPECT_EQ(log, (std::vector<std::string>{"init due", "setactive due", "cancel due"}));
}

TEST_F(UiTest, PageThatRefusesToLoseTheFocusKeepsTheSheetOnIt)
{
    class StubbornPage : public CPropertyPage {
    public:
        StubbornPage() : CPropertyPage(600) {}
        // Answers FALSE while edit 1101 is empty, and the sheet must then stay on this page.
        BOOL OnKillActive() override
        {
            std::string t;
            GetDlgItemText(1101, t);
            return t.empty() ? FALSE : TRUE;
        }
    } uno;
    CPropertyPage due(601);
    CPropertySheet sheet("Opzioni");
    sheet.AddPage(&uno);
    sheet.AddPage(&due);
    std::vector<int> pages;
    uiSetDialogHook([&](CWnd* w) {
        UiDialogDriver d(w);
        // The page is given by its zero-based index, so "1" is due. The first try finds the edit
        // empty and the index stays 0; after "ok" is typed the same call succeeds and the index
        // becomes 1.
        d.page("1");
        pages.push_back(sheet.GetActiveIndex());
        d.set(1101, "ok");
        d.page("1");
        pages.push_back(sheet.GetActiveIndex());
        d.ok();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(pages, (std::vector<int>{0, 1}));
}

TEST_F(UiTest, ModelessDialogSurvivesAcrossCommands)
{
    // This dialog owns itself: it is made with new and deletes itself once its window is gone. The
    // test learns of that through a flag kept outside the object, because the object can no longer
    // be asked.
    class CDlgModeless : public CDialog {
    public:
        int clicks = 0;
        bool* destroyed;
        explicit CDlgModeless(bool* flag) : destroyed(flag)
        {
            bindCommand(1010, [this] { ++clicks; });
        }
        // Replaces the base handler, which ends a modal loop; a modeless dialog has none and must
        // destroy its window to close.
        void OnCancel() override { DestroyWindow(); }
        void PostNcDestroy() override
        {
            *destroyed = true;
            // Must stay the last statement, as no member may be touched after it.
            delete this;
        }
    };
    bool destroyed = false;
    auto* dlg = new CDlgModeless(&destroyed);
    ASSERT_TRUE(dlg->Create(502));
    EXPECT_TRUE(dlg->IsWindowVisible());
    ASSERT_EQ(uiModelessDialogs().size(), 1u);

    // Command 1 types into it; command 2 runs a modal dialog of its own, then clicks.
    EXPECT_TRUE(uiHandleLine("@in \"Sempre aperto\" set 1001 primo"));
    CDialog modal(501);
    lines({"@ok"});
    // The modal dialog takes its own @ok from the queue and leaves the modeless one open, with its
    // text intact.
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(uiHandleLine("@in \"Sempre aperto\" click 1010"));
    EXPECT_EQ(dlg->clicks, 1);
    std::string t;
    dlg->GetDlgItemText(1001, t);
    EXPECT_EQ(t, "primo");
    // False tells the caller that no open dialog has this title and the line was not handled.
    EXPECT_FALSE(uiHandleLine("@in \"Altro\" click 1010"));
    // Closing the dialog also deletes it, so dlg must not be used after this line.
    EXPECT_TRUE(uiHandleLine("@cancel")); // the only open one takes untitled lines
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(uiModelessDialogs().empty());
}

TEST_F(UiTest, MessageBoxesAnswerWithDefaultsOrTheNextAnswerLine)
{
    // An empty line means that nothing is queued, and the box must then choose its default button.
    struct Case {
        UINT type;
        std::string line;
        int expected;
    };
    const Case cases[] = {
        {MB_OK, "", IDOK},
        {MB_YESNO | MB_ICONQUESTION, "", IDYES},
        {MB_YESNO | MB_DEFBUTTON2, "", IDNO},
        {MB_YESNO, "@answer NO", IDNO},
        {MB_YESNO, "@answer sì", IDYES},
        {MB_YESNO, "@answer CANCEL", IDYES}, // not one of its buttons: default, reported
        {MB_OK, "@set 1 x", IDOK},           // not an answer: left for whoever reads next
    };
    for (const Case& c : cases) {
        // A new queue for each case, so that a line one box leaves behind cannot answer the next.
        UiLineQueue q;
        if (!c.line.empty()) q.push(c.line);
        uiSetInputProvider(&q);
        EXPECT_EQ(AfxMessageBox("Proseguire ugualmente?", c.type), c.expected) << c.line;
        // An @answer line is used up even when it names no button of the box. "@set 1 x" is not an
        // answer, so it must still be in the queue.
        EXPECT_EQ(q.empty(), c.line.empty() || c.line.rfind("@answer", 0) == 0) << c.line;
    }
    // The provider still points at the last q, which was destroyed with its loop pass, so it has
    // to be replaced before another box asks for a line.
    uiSetInputProvider(&input);
    // An unsigned number instead of a text makes the box load its message from the string table.
    EXPECT_EQ(AfxMessageBox(1015u, MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(uiMessageBoxLog().back().text, "Valore non valido");
    EXPECT_NE(output.find("Proseguire ugualmente? [Sì/No] -> No"), std::string::npos) << output;
    EXPECT_NE(output.find("@answer CANCEL: not a button"), std::string::npos);
}

TEST_F(UiTest, ChoosersTakeTheirAnswersOrAcceptTheInitialValue)
{
    FileChooserRequest rq;
    rq.title = "Nome del file di estrazione";
    rq.defaultName = "/tmp/disegno$.pov";
    rq.defaultExtension = "pov";
    rq.save = true;
    std::string chosen;
    // The line after the last answer is the next command's: it accepts the chooser as it is.
    lines({"@file /tmp/scena", "@cancel", "LINE"});
    EXPECT_EQ(uiChooseFile(rq, chosen), IDOK);
    // The answer has no extension, so the default one is added: /tmp/scena becomes /tmp/scena.pov.
    EXPECT_EQ(chosen, "/tmp/scena.pov");
    EXPECT_EQ(uiChooseFile(rq, chosen), IDCANCEL);
    EXPECT_EQ(uiChooseFile(rq, chosen), IDOK);
    EXPECT_EQ(chosen, "/tmp/disegno$.pov");
    std::string next;
    // Accepting the initial value only looked at this line; it is still there for the next reader.
    ASSERT_TRUE(input.takeLine(next));
    EXPECT_EQ(next, "LINE");

    int aci = 0;
    // 7 is taken as it is. 256 is refused because the second argument, false, leaves the logical
    // colours out of the choice.
    lines({"@color 7", "@color 256"});
    EXPECT_EQ(uiChooseAciColor(1, false, aci), IDOK);
    EXPECT_EQ(aci, 7);
    EXPECT_EQ(uiChooseAciColor(1, false, aci), IDCANCEL); // BYLAYER not offered
    COLORREF rgb = 0;
    lines({"@color #FF8000", "LINE"});
    EXPECT_EQ(uiChooseTrueColor(RGB(1, 2, 3), rgb), IDOK);
    // The hexadecimal digits are read as red, green, blue: FF, 80, 00 are 255, 128, 0.
    EXPECT_EQ(rgb, RGB(255, 128, 0));
    EXPECT_EQ(uiChooseTrueColor(RGB(1, 2, 3), rgb), IDOK);
    // LINE is no answer to the chooser, so the initial colour is accepted and replaces the one
    // from the previous call. The line itself stays queued.
    EXPECT_EQ(rgb, RGB(1, 2, 3));
    EXPECT_EQ(input.size(), 1u);
}

// A chooser the input ends at is cancelled, not accepted; a colour it cannot take is refused
// to the host too (which fails the command in a script).
TEST_F(UiTest, ChoosersAtTheEndOfTheInputOrGivenNoColourOfTheirsAreRefused)
{
    class Counting : public UiLineQueue {
    public:
        int takenAtEnd = 0, refused = 0;
        bool takeLine(std::string& line) override
        {
            if (empty()) ++takenAtEnd;
            return UiLineQueue::takeLine(line);
        }
        // Called for an answer that was given but could not be accepted. Running out of input is
        // not counted here, which is why refused is still 0 after the first three choosers.
        void answerRefused() override { ++refused; }
    } counting;
    uiSetInputProvider(&counting);
    FileChooserRequest rq;
    rq.defaultName = "/tmp/disegno.pov";
    std::string chosen;
    int aci = 3;
    COLORREF rgb = RGB(1, 2, 3);
    EXPECT_EQ(uiChooseFile(rq, chosen), IDCANCEL);
    EXPECT_EQ(uiChooseAciColor(1, false, aci), IDCANCEL);
    EXPECT_EQ(uiChooseTrueColor(RGB(1, 2, 3), rgb), IDCANCEL);
    // Three choosers ran on the empty queue and each asked for a line exactly once.
    EXPECT_EQ(counting.takenAtEnd, 3);
    EXPECT_EQ(counting.refused, 0);
    EXPECT_NE(output.find("[Colore] -> annullato: the input ended"), std::string::npos) << output;
    // One number out of range, one word that is no number, and 0, which is refused when logical
    // colours are not offered.
    for (const char* answer : {"@color 300", "@color rosso", "@color 0"}) {
        counting.push(answer);
        EXPECT_EQ(uiChooseAciColor(1, false, aci), IDCANCEL) << answer;
    }
    counting.push("@color 1,2");
    EXPECT_EQ(uiChooseTrueColor(RGB(1, 2, 3), rgb), IDCANCEL);
    // Three refusals from the loop and one for "1,2", which lacks its third component.
    EXPECT_EQ(counting.refused, 4);
    // A cancelled chooser leaves the caller's variable alone, so the values set at the top are
    // still there.
    EXPECT_EQ(aci, 3);
    EXPECT_EQ(rgb, RGB(1, 2, 3));
}

TEST_F(UiTest, CaseFoldingCoversAccentedLetters)
{
    // The accented letters are more than one byte long in UTF-8, so folding byte by byte as for
    // plain ASCII would not make these pairs equal.
    EXPECT_EQ(uiCompareNoCase("PERCHÉ", "perché"), 0);
    EXPECT_EQ(uiCompareNoCase("Àrea", "àREA"), 0);
    EXPECT_LT(uiCompareNoCase("abc", "ABD"), 0);
    CDialog holder(501);
    // A list box needs a live parent window, so it is created and checked in the hook while the
    // dialog is open.
    uiSetDialogHook([](CWnd* w) {
        CListBox lb;
        lb.Create(WS_CHILD | LBS_SORT, CRect(0, 0, 10, 10), w, 3000);
        // The sorted order is a, b, C, À: case is ignored, so C comes third, at index 2, where the
        // search for "c" finds it.
        for (const char* s : {"b", "À", "a", "C"}) lb.AddString(s);
        std::string first, last;
        lb.GetText(0, first);
        lb.GetText(3, last);
        EXPECT_EQ(first, "a");
        EXPECT_EQ(last, "À"); // after the plain letters, as its code sorts
        EXPECT_EQ(lb.FindStringExact(-1, "c"), 2);
        // lb is local to the hook, so its window is destroyed here, before the object goes out of
        // scope and while the parent still exists.
        lb.DestroyWindow();
    });
    holder.DoModal();
}

TEST_F(UiTest, SheetButtonsMadeAtRunTimeReachTheActivePage)
{
    // As the opening-options sheet does: its own buttons, placed from the Cancel button.
    class CSheetOwnButtons : public CPropertySheet {
    public:
        CButton apply;
        CRect cancelRect;
        CSheetOwnButtons() : CPropertySheet("Opzioni aperture") {}
        BOOL OnInitDialog() override
        {
            GetDlgItem(IDOK)->ShowWindow(SW_HIDE);
            GetDlgItem(static_cast<int>(ID_APPLY_NOW))->ShowWindow(SW_HIDE);
            // GetWindowRect gives screen coordinates but Create expects them relative to the
            // sheet, so the rectangle is converted before it is used.
            GetDlgItem(IDCANCEL)->GetWindowRect(&cancelRect);
            ScreenToClient(&cancelRect);
            apply.Create("Applica", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                         CRect(32, cancelRect.top + 134, 90, cancelRect.bottom + 134), this, 5);
            return CPropertySheet::OnInitDialog();
        }
    } sheet;
    class CPageApplica : public CPropertyPage {
    public:
        int applied = 0;
        CPageApplica() : CPropertyPage(600)
        {
            // The button is a child of the sheet, yet its command is bound on the page: the sheet
            // has to pass a command it does not handle itself on to the active page.
            bindCommand(5, [this] {
                ++applied;
                // The page's parent is the sheet, so the cast holds as long as the page is shown
                // inside one. Ending it here with IDOK is what DoModal returns.
                static_cast<CPropertySheet*>(GetParent())->EndDialog(IDOK);
            });
        }
    } page;
    sheet.AddPage(&page);
    lines({"@show", "@click 5"});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(page.applied, 1);
    EXPECT_GT(sheet.cancelRect.Width(), 0);
    // A sheet lists its active page under its own title, with that page's controls indented one
    // step further.
    EXPECT_NE(output.find("dialog \"Opzioni aperture\"\n  page \"Uno\"\n    1101 edit \"\" focus\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("  1 button \"OK\" hidden\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  5 button \"Applica\"\n"), std::string::npos) << output;
}
