// Dialogs driven as a user drives them: handlers in the framework's order, controls' own
// notifications, data exchange, run-time controls, @show.
#include <cstdlib>
#include <iostream>

#include "ui_fixture.h"

using namespace uitest;

namespace {

// A dialog in the module's style: members exchanged with DDX, a bound click handler, a
// control created at run time.
class CDlgProva : public CDialog {
public:
    // Handlers append here in the order they run. HandlersRunInTheFrameworkOrder compares the
    // whole sequence, so an extra push_back in a handler it passes through breaks that test.
    std::vector<std::string> log;
    std::string name = "muro";
    double thickness = 30;
    int visible = 1;
    int mixed = 0;
    // Zero-based position in the radio group that starts at 1005: 2 means 1007 (Destra), and a
    // click on 1006 saves 1.
    int side = 2;
    // -1 stands for no selection, so the combo starts with empty text even though it holds three
    // strings.
    int kindIndex = -1;
    // Read in OnInitDialog, so a test must set it before calling DoModal.
    bool createRuntimeButton = false;
    CButton runtime;

    // The handlers are bound before the window exists. They capture this, so the object has to
    // stay at the same address while the dialog runs.
    CDlgProva() : CDialog(500)
    {
        // Reads the control and not the member: name changes only in a save exchange, so during
        // typing it still holds the old text.
        bindControl(EN_CHANGE, 1001, [this] { log.push_back("change 1001 " + windowTextOf(1001)); });
        bindControl(EN_KILLFOCUS, 1001, [this] { log.push_back("killfocus 1001"); });
        bindCommand(1010, [this] { log.push_back("click 1010"); });
        bindControl(LBN_SELCHANGE, 1009, [this] { log.push_back("selchange 1009"); });
        bindControl(CBN_SELCHANGE, 1008, [this] { log.push_back("selchange 1008"); });
        // Bound whether or not button 2000 exists; only createRuntimeButton makes a control with
        // that number.
        bindCommand(2000, [this] {
            log.push_back("click 2000");
            GetDlgItem(1002)->ShowWindow(SW_HIDE);
            CRect r;
            GetWindowRect(&r);
            // Keeps the top left corner and the width and halves the height with integer division,
            // so the dialog shrinks while its own click handler is still running.
            MoveWindow(r.left, r.top, r.Width(), r.Height() / 2);
        });
    }
    std::string windowTextOf(int id)
    {
        std::string t;
        GetDlgItemText(id, t);
        return t;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        // Logged before the exchanges, so the log shows that a save was attempted even when a
        // field below refuses its text.
        log.push_back(dx->m_bSaveAndValidate ? "ddx save" : "ddx load");
        DDX_Text(dx, 1001, name);
        DDX_Text(dx, 1002, thickness);
        DDX_Check(dx, 1003, visible);
        DDX_Check(dx, 1004, mixed);
        DDX_Radio(dx, 1005, side);
        // Counts in the combo's sorted order, not in the order of the AddString calls: Portante is
        // added third but has index 1.
        DDX_CBIndex(dx, 1008, kindIndex);
    }
    // The strings are added before the base call because that call loads the members into the
    // controls, and an index can select an entry only once the list is filled. This is why "init"
    // comes before "ddx load" in the log.
    BOOL OnInitDialog() override
    {
        log.push_back("init");
        auto combo = static_cast<CComboBox*>(GetDlgItem(1008));
        for (const char* s : {"Tramezzo", "Esterno", "Portante"}) combo->AddString(s);
        auto list = static_cast<CListBox*>(GetDlgItem(1009));
        for (const char* s : {"2DMURI", "PARETI", "3DMURI"}) list->AddString(s);
        if (createRuntimeButton)
            runtime.Create("Dinamico", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 200, 90, 220), this, 2000);
        return CDialog::OnInitDialog();
    }
    void OnOK() override
    {
        // Logged before the base call, which does the save and closes the dialog only if the save
        // succeeds. A refused OK therefore leaves an "ok" entry too.
        log.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        // The base call closes without a save exchange, so whatever was typed stays out of the
        // members.
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    // Both endings come through here, after OK and after Cancel, which makes "destroy" the last
    // entry of the log.
    void OnDestroy() override { log.push_back("destroy"); }
};

// Drops the entries that begin with prefix. The match counts only at position 0: with "change",
// the entry "change 1001 a" goes but "selchange 1009" stays. An empty prefix would drop
// everything.
std::vector<std::string> without(const std::vector<std::string>& v, const std::string& prefix)
{
    std::vector<std::string> r;
    for (const auto& s : v)
        if (s.rfind(prefix, 0) != 0) r.push_back(s);
    return r;
}

} // namespace

TEST_F(UiTest, HandlersRunInTheFrameworkOrder)
{
    // Typing "ab" sends one change per character, so this one line accounts for two entries of the
    // expected log.
    lines({"@set 1001 ab", "@click 1010", "@ok"});
    CDlgProva dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Loading the text fires a change (as setting an edit's text does on Windows); then each
    // typed character (the first replaces the selected text), the focus loss when the button
    // is clicked, the click, OK, the save.
    std::vector<std::string> expected = {"init",           "ddx load",       "change 1001 muro", "change 1001 a",
                                         "change 1001 ab", "killfocus 1001", "click 1010",       "ok",
                                         "ddx save",       "destroy"};
    EXPECT_EQ(dlg.log, expected);
    EXPECT_EQ(dlg.name, "ab");
    // The dialog has taken its three lines and left none for a later reader.
    EXPECT_TRUE(input.empty());
}

TEST_F(UiTest, WithoutLinesTheDialogIsAcceptedAsShown)
{
    lines({"LINE"}); // the next command's line: not the dialog's, and left to it
    CDlgProva dlg;
    dlg.name = "PARETE";
    dlg.thickness = 12.5;
    dlg.side = 1;
    // The members go out to the controls as text and come back through the save, so the equalities
    // below also check that 12.5 survives being formatted and parsed again.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.name, "PARETE");
    EXPECT_DOUBLE_EQ(dlg.thickness, 12.5);
    EXPECT_EQ(dlg.side, 1);
    EXPECT_EQ(dlg.visible, 1);
    EXPECT_EQ(input.size(), 1u);
}

// Nobody accepts a dialog when the input ends with it open: it is cancelled, with a word, and
// the reader is asked for the line that is not there (the host counts the command as cut short).
TEST_F(UiTest, AtTheEndOfTheInputTheDialogIsCancelled)
{
    class Counting : public UiLineQueue {
    public:
        int takenAtEnd = 0;
        // The test for empty comes before the base call because that call may remove the last
        // line. With one line queued, the first request finds it and is not counted; the second
        // finds nothing and makes takenAtEnd 1.
        bool takeLine(std::string& line) override
        {
            if (empty()) ++takenAtEnd;
            return UiLineQueue::takeLine(line);
        }
    } counting;
    uiSetInputProvider(&counting);
    counting.push("@set 1001 altro");
    CDlgProva dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // "altro" had reached the edit, but cancelling runs no save, so the member keeps its initial
    // text.
    EXPECT_EQ(dlg.name, "muro");
    EXPECT_NE(std::find(dlg.log.begin(), dlg.log.end(), "cancel"), dlg.log.end());
    EXPECT_EQ(std::find(dlg.log.begin(), dlg.log.end(), "ok"), dlg.log.end());
    EXPECT_EQ(counting.takenAtEnd, 1);
    EXPECT_NE(output.find("dialog \"Prova\" cancelled: the input ended"), std::string::npos) << output;
    // The report must speak of a cancellation and not of the default button, which would mean the
    // dialog had been accepted on the user's behalf.
    EXPECT_EQ(output.find("default button"), std::string::npos) << output;
}

TEST_F(UiTest, CancelKeepsTheMembersAndRunsOnCancel)
{
    lines({"@set 1001 altro", "@cancel"});
    CDlgProva dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.name, "muro");
    // The entries for typed characters are removed first, so the check depends only on how the
    // dialog closes and not on how many changes were sent.
    EXPECT_EQ(without(dlg.log, "change").back(), "destroy");
    EXPECT_NE(std::find(dlg.log.begin(), dlg.log.end(), "cancel"), dlg.log.end());
}

TEST_F(UiTest, ChecksRadiosAndListsAsAUserSetsThem)
{
    // The state after @check is the number to store: 0 clears 1003 and 2 makes 1004 indeterminate.
    // The bar in the last @select separates two items to be selected together.
    lines({"@check 1003 0", "@check 1004 2", "@click 1006", "@select 1008 Portante", "@select 1009 PARETI|2DMURI",
           "@ok"});
    CDlgProva dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.visible, 0);
    EXPECT_EQ(dlg.mixed, 2); // three-state box left indeterminate
    EXPECT_EQ(dlg.side, 1);
    EXPECT_EQ(dlg.kindIndex, 1); // sorted: Esterno, Portante, Tramezzo
    // Two items were selected by one line, yet the handler is expected to run once for the whole
    // selection and not once per item.
    EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "selchange 1009"), 1);
    EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "selchange 1008"), 1);
}

TEST_F(UiTest, ThreeStateBoxCyclesOnClicks)
{
    // -1 is no valid check state, so a slot the hook failed to fill cannot pass for an unchecked
    // box.
    int seen[4] = {-1, -1, -1, -1};
    // The hook runs inside DoModal, when the controls exist, and drives the dialog directly, so
    // this test queues no lines.
    uiSetDialogHook([&](CWnd* w) {
        UiDialogDriver d(w);
        for (int& s : seen) {
            // The state is read before the click, so the four readings are 0, 1, 2 and then 0
            // again. The fourth is needed to see the cycle wrap round.
            s = static_cast<int>(w->IsDlgButtonChecked(1004));
            d.click(1004);
        }
        // Ends the dialog from within the hook; without it DoModal would go on to ask for input
        // lines.
        d.cancel();
    });
    CDlgProva dlg;
    dlg.DoModal();
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen[3], 0);
}

TEST_F(UiTest, BadNumberFailsDataExchangeAndKeepsTheDialogOpen)
{
    // The number check shows its message, OK does nothing, the user corrects it.
    lines({"@set 1002 12x", "@ok", "@set 1002 7.25", "@ok"});
    CDlgProva dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.thickness, 7.25);
    // One message for two OKs: the second save raised no complaint. ASSERT is used because the
    // next line reads element 0.
    ASSERT_EQ(uiMessageBoxLog().size(), 1u);
    EXPECT_EQ(uiMessageBoxLog()[0].text, "Immettere un numero.");
    EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "ok"), 2);
}

TEST_F(UiTest, ControlCreatedAtRunTimeIsDrivenAndCanHideOthers)
{
    // @show comes after the click, so the listing must contain both the new button and the edit
    // its handler has hidden.
    lines({"@click 2000", "@show", "@ok"});
    CDlgProva dlg;
    dlg.createRuntimeButton = true;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(std::find(dlg.log.begin(), dlg.log.end(), "click 2000"), dlg.log.end());
    EXPECT_NE(output.find("2000 button \"Dinamico\""), std::string::npos) << output;
    EXPECT_NE(output.find("1002 edit \"30\" hidden"), std::string::npos) << output;
    // The CButton member outlives the window it was attached to, so its handle must have been
    // cleared and not left pointing at a dead window.
    EXPECT_FALSE(dlg.runtime.m_hWnd); // destroyed with the dialog
}

TEST_F(UiTest, ShowPrintsEveryControlWithItsState)
{
    // Runs before the queued lines are read, so @show already sees 1003 disabled and PARETI
    // selected.
    uiSetDialogHook([](CWnd* w) {
        w->GetDlgItem(1003)->EnableWindow(FALSE);
        UiDialogDriver(w).select(1009, std::vector<std::string>{"PARETI"});
    });
    lines({"@show", "@cancel"});
    CDlgProva dlg;
    dlg.DoModal();
    // The star marks the selected item, and "focus" is on 1009 because the driver's select moved
    // it there. Lists appear sorted and not in the order added. The comparison covers the whole
    // output, so any extra text the dialog printed would fail it.
    const std::string expected = "dialog \"Prova\" (500)\n"
                                 "  -1 static \"Nome:\"\n"
                                 "  1001 edit \"muro\"\n"
                                 "  1002 edit \"30\"\n"
                                 "  1003 check \"&Visibile\" = 1 disabled\n"
                                 "  1004 check \"&Misto\" = 0\n"
                                 "  1005 radio \"Sinistra\" = 0\n"
                                 "  1006 radio \"Centro\" = 0\n"
                                 "  1007 radio \"Destra\" = 1\n"
                                 "  1008 combo \"\" [\"Esterno\", \"Portante\", \"Tramezzo\"]\n"
                                 "  1009 listbox [\"2DMURI\", \"3DMURI\", *\"PARETI\"] focus\n"
                                 "  1010 button \"A&ggiungi\"\n"
                                 "  1 button \"OK\"\n"
                                 "  2 button \"&Annulla\"\n";
    EXPECT_EQ(output, expected);
}

TEST_F(UiTest, BadLinesAreReportedAndTheDialogGoesOn)
{
    // Three bad lines of different kinds come first: a control that does not exist, an unknown
    // command and a surplus argument. The edit and the OK after them show that the dialog kept
    // reading.
    lines({"@set 4242 x", "@frobnicate", "@click 1003 extra", "@set 1001 ok", "@ok"});
    CDlgProva dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.name, "ok");
    EXPECT_NE(output.find("no control 4242"), std::string::npos);
    EXPECT_NE(output.find("unknown dialog command @frobnicate"), std::string::npos);
}

TEST_F(UiTest, MissingTemplateFailsDoModal)
{
    // A module with no templates and no strings, so looking up dialog 500 in it must fail.
    HINSTANCE other = registerResourceModule("empty", nullptr, 0, nullptr, 0);
    AfxSetResourceHandle(other);
    CDlgProva dlg;
    EXPECT_EQ(dlg.DoModal(), -1);
    // The same dialog object is run again with the proper resources: a failed DoModal must leave
    // it usable. The @ok line is queued only now, so the failed run could not have consumed it.
    AfxSetResourceHandle(module);
    lines({"@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(UiTest, ModuleStateSwitchSelectsAndRestoresResources)
{
    HINSTANCE other = registerResourceModule("host", nullptr, 0, nullptr, 0);
    // Makes the other module current first, so that a switch to module and the return from it can
    // be told apart.
    AfxSetResourceHandle(other);
    AFX_MODULE_STATE state{module};
    HINSTANCE seenInside = nullptr;
    std::string text;
    {
        // The switch lasts until the closing brace. The results are copied to variables outside
        // the block and checked after the old handle is back.
        AFX_MANAGE_STATE(&state);
        seenInside = AfxGetResourceHandle();
        text = loadResourceString(1040);
    }
    EXPECT_EQ(seenInside, module);
    // The text comes back raw, with its leading newline and an unfilled %s; formatting is left to
    // the caller.
    EXPECT_EQ(text, "\nNon è possibile definire %s");
    EXPECT_EQ(AfxGetResourceHandle(), other);
    EXPECT_EQ(loadResourceString(1040), ""); // the host's table has no such string
    {
        // The same switch made from a module handle instead of a module state, and undone in the
        // same way at the end of the block. A number missing from the table gives an empty string,
        // not a failure.
        CResourceScope scope(module);
        EXPECT_EQ(loadResourceString(9999), "");
        EXPECT_EQ(loadResourceString(1015), "Valore non valido");
    }
    EXPECT_EQ(AfxGetResourceHandle(), other);
    // Undoes the switch made at the top of the test, which no scope object restores.
    AfxSetResourceHandle(module);
}

TEST_F(UiTest, PostedMessagesRunAfterTheHandlerSentOnesAtOnce)
{
    class CDlgMsg : public CDialog {
    public:
        std::vector<std::string> log;
        CDlgMsg() : CDialog(501)
        {
            bindMessage(WM_APP + 1, [this](WPARAM w, LPARAM) -> LRESULT {
                log.push_back("app+1 " + std::to_string(w));
                // SendMessage hands this value back to its caller, which is how "sent 7" gets into
                // the log.
                return 7;
            });
            bindControl(EN_KILLFOCUS, 101, [this] {
                // Posted first but logged last. Message 1 waits in the queue, message 2 is handled
                // inside SendMessage and logs "app+1 2", then "sent 7" is written, and "app+1 1"
                // follows once this handler has returned.
                PostMessage(WM_APP + 1, 1);
                log.push_back("sent " + std::to_string(SendMessage(WM_APP + 1, 2)));
            });
        }
    } dlg;
    // @focus puts the focus on the edit so that it has one to lose; accepting the dialog takes it
    // away and starts the handler above.
    lines({"@focus 101", "@ok"});
    dlg.DoModal();
    std::vector<std::string> expected = {"app+1 2", "sent 7", "app+1 1"};
    EXPECT_EQ(dlg.log, expected);
}

TEST_F(UiTest, ClickablePictureNotifiesAndShowsItsBitmap)
{
    class CDlgPic : public CDialog {
    public:
        int clicks = 0;
        CDlgPic() : CDialog(501)
        {
            bindControl(STN_CLICKED, 102, [this] { ++clicks; });
        }
        BOOL OnInitDialog() override
        {
            auto bmp = std::make_shared<Bitmap>();
            bmp->width = 16;
            bmp->height = 8;
            // One element per pixel: 16 x 8 = 128. The size has to follow width and height if they
            // change.
            bmp->pixels.resize(128);
            bmp->name = "IDB_ANSI31";
            // Done here and not in the constructor because control 102 exists only once the window
            // has been created.
            static_cast<CStatic*>(GetDlgItem(102))->SetBitmap(bmp);
            return CDialog::OnInitDialog();
        }
    } dlg;
    lines({"@click 102", "@click 102", "@show", "@ok"});
    dlg.DoModal();
    EXPECT_EQ(dlg.clicks, 2);
    EXPECT_NE(output.find("102 picture \"IDB_ANSI31\" 16x8"), std::string::npos) << output;
}

TEST_F(UiTest, MalformedLinesNeverCrashAndAreReported)
{
    // Covers missing, surplus and non-numeric arguments, a number too large for an int, an
    // unclosed quote, and commands meant for another kind of control or dialog.
    const char* bad[] = {"@",
                         "@set",
                         "@set abc def",
                         "@set 1001",
                         "@select 1009",
                         "@select 1009 |",
                         "@select 1008 A|B",
                         "@scroll 1009 5",
                         "@scroll 1003 x",
                         "@dblclick 1010 x",
                         "@dblclick 1009",
                         "@edit 1001 a b",
                         "@key",
                         "@key FOO",
                         "@page 1",
                         "@apply",
                         "@timer x",
                         "@in",
                         "@in \"\" ok",
                         "@check 1003 5",
                         "@check 1005 0",
                         "@check 1003",
                         "@set 1001 \"senza fine",
                         "@click 99999999999999999999",
                         "@focus -1",
                         "@answer YES",
                         "@file /tmp/x",
                         "@color 1,2",
                         "@click 1009",
                         "   @show"};
    for (const char* l : bad) input.push(l);
    input.push("@cancel");
    CDlgProva dlg;
    // The result comes from the final @cancel, and the empty queue confirms it was reached: no bad
    // line closed the dialog early.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(input.empty());
    EXPECT_EQ(dlg.name, "muro");
    // Every refused line says why, on one line of its own.
    size_t reports = 0;
    // Counts each ": " in the output as a sign of one report. Thirty lines go in and at least 20
    // reports are required, so the bound leaves room for lines that are accepted or worded
    // otherwise.
    for (size_t p = output.find(": "); p != std::string::npos; p = output.find(": ", p + 1)) ++reports;
    EXPECT_GE(reports, 20u) << output;
    // Prints the reports when a check has failed, or on request when the environment variable is
    // set to any value.
    if (::testing::Test::HasFailure() || std::getenv("EDFX_SHOW")) std::cerr << output;
}
