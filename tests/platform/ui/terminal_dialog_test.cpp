// Dialogs without their lines: at a terminal they are shown and wait for "@" lines; in a script
// the one closed by its default button says so. Long typed texts cost in proportion to them.
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Lines typed by a person: the driver shows the dialog and asks for them.
class TypedLines : public UiLineQueue {
public:
    bool interactive() const override { return true; }
};

class CDlgNome : public CDialog {
public:
    std::string typed;
    CDlgNome() : CDialog(500) {}
    void OnOK() override
    {
        GetDlgItemText(1001, typed);
        length = GetDlgItem(1001)->GetWindowTextLength();
        CDialog::OnOK();
    }
    int length = -1;
};

std::size_t count(const std::string& s, const std::string& what)
{
    std::size_t n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

} // namespace

TEST_F(UiTest, ADialogClosedByItsDefaultButtonSaysSoInOneLine)
{
    lines({"LINE"}); // the next command
    CDlgNome dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(output, "\ndialog \"Prova\": no @ line closed it, closed with its default button \"OK\"\n");
    std::string next;
    ASSERT_TRUE(input.takeLine(next));
    EXPECT_EQ(next, "LINE");
    // Closed by its own line: nothing is said.
    output.clear();
    lines({"@ok"});
    CDlgNome again;
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(output, "");
}

TEST_F(UiTest, AtATerminalTheDialogIsShownAndWaitsForItsLines)
{
    TypedLines typed;
    for (const char* l : {"", "30", "@set 1001 parete", "@ok"}) typed.push(l);
    uiSetInputProvider(&typed);
    CDlgNome dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.typed, "parete");
    // Shown as @show shows it, then one prompt naming the lines for each line read.
    EXPECT_EQ(output.rfind("dialog \"Prova\" (500)\n", 0), 0u) << output;
    EXPECT_NE(output.find("1001"), std::string::npos) << output;
    EXPECT_EQ(count(output, "@ lines for dialog \"Prova\" (@set ID TEXT"), 4u) << output;
    EXPECT_EQ(count(output, "only @ lines answer the dialog"), 2u) << output;
    EXPECT_EQ(output.find("default button"), std::string::npos) << output;

    // Escape cancels it; so does the end of the input, with a word.
    typed.push("*cancel*");
    CDlgNome cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    output.clear();
    CDlgNome ended;
    EXPECT_EQ(ended.DoModal(), IDCANCEL);
    EXPECT_NE(output.find("dialog \"Prova\" cancelled: the input ended"), std::string::npos) << output;
}

TEST_F(UiTest, TypingAMegabyteIntoAnEditFinishes)
{
    std::string text;
    for (int i = 0; i < (1 << 19); ++i) text += i % 1000 == 999 ? "è" : "a";
    while (text.size() < (1u << 20)) text += "b";
    lines({"@set 1001 " + text, "@ok"});
    CDlgNome dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.typed, text);
    EXPECT_EQ(dlg.length, static_cast<int>(text.size()) - (1 << 19) / 1000);
}
