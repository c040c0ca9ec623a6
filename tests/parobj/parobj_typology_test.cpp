// The typology editor played as a user would: values edited in the typology's list, parameters
// added, typologies made and deleted; what reaches the definition's TIPO section once the
// context is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parobj/dlg_typology.h"
#include "parobj/varsection.h"
#include "parobj_fixture.h"
#include "resources/typology_dialog.h"
#include "ui/uidriver.h"

namespace {

// Each test writes porta.txt from the texts below, queues the user's actions, runs the dialog on a
// fresh context and compares the file once that context is freed. The strings are both input and
// expectation: kVar must come through an edit unchanged, while the typologies come back in the
// form they are saved in. Queue, message box log and dialog hook outlive a single dialog, so the
// code checks or resets them between runs. The last test covers definitions that cannot be read,
// where an error text replaces the dialog.
const std::string kVar = "VAR\n"
                         "$5=\"Larghezza\"0D80\n"
                         "$6=\"Materiale\"1S\"pvc\"\n"
                         "$7=\"Ante\"2I2\n"
                         "$9=\"Vetro doppio\"3B1\n"
                         "$1=\"Spessore muro\"4D10\n"
                         "$20=$5*2\n"
                         "END_VAR\n"
                         "DIS\nEND\n";
// Numbers stand here without decimals, unlike in the two blocks below, which have the form a save
// gives them: 60 becomes 60.00. That difference lets a test tell a file that was written again
// from one left alone.
const std::string kTipo = "TIPO\nBEGIN\nStretta\n$5 = 60\n$6 = \"legno\"\nBEGIN\nVetro\n$9 = 0\nEND_TIPO\n";
// No TIPO header or END_TIPO here, so that the cases can put blocks before, between and after
// these and still compare the whole section.
const std::string kStretta = "BEGIN\nStretta\n$5 = 60.00\n$6 = \"legno\"\n";
const std::string kVetro = "BEGIN\nVetro\n$9 = 0.00\n";

std::string withoutCr(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// The TIPO section of a definition file's text, header to END_TIPO.
std::string tipoSection(const std::string& file)
{
    const std::string t = withoutCr(file);
    // The line feeds on both sides make TIPO match only as a line of its own; a + 1 then skips the
    // first of them.
    const std::size_t a = t.find("\nTIPO\n");
    if (a == std::string::npos) return {};
    const std::size_t b = t.find("END_TIPO\n", a);
    // The 9 is the length of "END_TIPO\n", so the closing line is part of the result. When it is
    // missing the rest of the file is returned, which shows up in the failed comparison instead of
    // an empty string.
    return b == std::string::npos ? t.substr(a + 1) : t.substr(a + 1, b + 9 - a - 1);
}

class TypologyDialogTest : public ParObjTest {
protected:
    void TearDown() override
    {
        // The hook may hold references to a test's local variables, so it must not outlive the
        // test that set it.
        uiSetDialogHook(nullptr);
        uiClearMessageBoxLog();
        ParObjTest::TearDown();
    }
    // Edits the typologies of "porta" with the dialog lines; the result and the context's
    // typology name, the file written when the context is freed.
    int edit(const std::vector<std::string>& lines, std::string* typology = nullptr)
    {
        // The lines are queued before the dialog opens, since it takes its input from this queue
        // while it runs. The list must not be empty: the failure message below reads its first
        // entry.
        for (const std::string& l : lines) session->input().push(l);
        auto c = createParObjContext("porta");
        const int r = editTypologies(*c);
        // Copied now, because the context is gone by the time the caller looks at the name.
        if (typology) *typology = c->typologyName;
        // A line left over means that the dialog closed early or did not take an action; it would
        // otherwise be read by the next case.
        EXPECT_EQ(session->input().remaining(), 0u) << lines.front() << output();
        // Freeing is the step that writes the file, so callers read porta.txt only after this
        // method has returned.
        freeParObjContext(c);
        return r;
    }
};

TEST_F(TypologyDialogTest, EditsReachTheTipoSection)
{
    // Typing into the value cell of the typology's first row.
    auto typeFirstValue = [](const std::string& v) {
        return std::vector<std::string>{"@dblclick 1070 0 1", "@type " + v, "@key ENTER"};
    };
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string section; // the section written, whole
    };
    // Stretta, the first in the file, is the typology shown at opening, so cases without a @select
    // work on it, and its row 0 is $5. In the case of "Larga" the list holds just the added $5, so
    // row 0 is that parameter: its default 80 is replaced by 120 and written as 120.00 after the
    // older typologies. A yes/no value is stored as a number, so SI turns Vetro's 0.00 into 1.00.
    const Case cases[] = {
        {"saved as shown", {"@ok"}, "TIPO\n" + kStretta + kVetro + "END_TIPO\n"},
        {"a value edited and saved", join({typeFirstValue("65"), {"@ok"}}),
         "TIPO\nBEGIN\nStretta\n$5 = 65.00\n$6 = \"legno\"\n" + kVetro + "END_TIPO\n"},
        {"an edit lost by choosing another typology", join({typeFirstValue("65"), {"@select 1065 Vetro", "@ok"}}),
         "TIPO\n" + kStretta + kVetro + "END_TIPO\n"},
        {"a parameter added keeps its default", {"@select 1066 Ante", "@click 8", "@ok"},
         "TIPO\n" + kStretta + "$7 = 2.00\n" + kVetro + "END_TIPO\n"},
        {"a new typology with one parameter",
         join({{"@set 1067 Larga", "@click 3", "@select 1066 Larghezza", "@click 8"}, typeFirstValue("120"), {"@ok"}}),
         "TIPO\n" + kStretta + kVetro + "BEGIN\nLarga\n$5 = 120.00\nEND_TIPO\n"},
        {"a new typology without parameters is not written", {"@set 1067 Vuota", "@click 3", "@ok"},
         "TIPO\n" + kStretta + kVetro + "END_TIPO\n"},
        {"a second entry of the last insertion's name is never written",
         {"@set 1067 Parametri dell'ultimo inserimento", "@click 3", "@select 1066 Ante", "@click 8", "@ok"},
         "TIPO\n" + kStretta + kVetro + "END_TIPO\n"},
        {"an existing name refused", {"@set 1067 Vetro", "@click 3", "@ok"}, "TIPO\n" + kStretta + kVetro + "END_TIPO\n"},
        {"the typology shown deleted", {"@click 1052", "@ok"}, "TIPO\n" + kVetro + "END_TIPO\n"},
        {"a yes/no value typed as text", {"@select 1065 Vetro", "@dblclick 1070 0 1", "@type SI", "@key ENTER", "@ok"},
         "TIPO\n" + kStretta + "BEGIN\nVetro\n$9 = 1.00\nEND_TIPO\n"},
    };
    for (const Case& k : cases) {
        // Written anew for each case, as the one before has saved its own result into the same
        // file.
        writeFile("porta.txt", kVar + kTipo);
        uiClearMessageBoxLog();
        std::string typology;
        EXPECT_EQ(edit(k.lines, &typology), 0) << k.what;
        EXPECT_EQ(typology, kLastInsertionTypology) << k.what;
        EXPECT_EQ(tipoSection(readFile("porta.txt")), k.section) << k.what;
        // The VAR section is left as it was.
        EXPECT_EQ(withoutCr(readFile("porta.txt")).substr(0, kVar.size()), kVar) << k.what;
        // Found by the case's label, so a change to that text in the table must be made here too.
        const bool refused = std::string(k.what) == "an existing name refused";
        // An ASSERT, because the entry at index 0 is read next.
        ASSERT_EQ(uiMessageBoxLog().size(), refused ? 1u : 0u) << k.what;
        if (refused) {
            EXPECT_EQ(uiMessageBoxLog()[0].text, "Tipologia esistente");
        }
    }
}

TEST_F(TypologyDialogTest, InsertionRequestAndCancel)
{
    struct Case {
        std::vector<std::string> lines;
        int result;
        // Null stands for the overlong name: 300 letters go in, and kTypologyBufferSize - 1 of
        // them are expected back, one place being kept for the terminator.
        const char* typology;
    };
    // A name that is only typed is handed back but makes no typology, so the file expected is the
    // same for each insertion. The cancel comes after a parameter was added, which shows that the
    // change is dropped.
    const Case cases[] = {
        {{"@click 1202"}, 1, "Stretta"},
        {{"@select 1065 Vetro", "@click 1202"}, 1, "Vetro"},
        {{"@set 1067 \"\"", "@click 1202"}, 1, kLastInsertionTypology},
        // The name handed back fits the typology buffer.
        {{"@set 1067 " + std::string(300, 'x'), "@click 1202"}, 1, nullptr},
        {{"@select 1066 Ante", "@click 8", "@cancel"}, 0, kLastInsertionTypology},
    };
    for (const Case& k : cases) {
        writeFile("porta.txt", kVar + kTipo);
        std::string typology;
        EXPECT_EQ(edit(k.lines, &typology), k.result) << k.lines.front();
        EXPECT_EQ(typology, k.typology ? std::string(k.typology) : std::string(kTypologyBufferSize - 1, 'x'))
            << k.lines.front();
        // Insertion saves as "Salva" does; a cancel leaves the file alone.
        EXPECT_EQ(withoutCr(readFile("porta.txt")), k.result ? kVar + "TIPO\n" + kStretta + kVetro + "END_TIPO\n" : kVar + kTipo)
            << k.lines.front();
    }
}

TEST_F(TypologyDialogTest, WithoutTypologiesTheDialogOpensEmptyAndTheSectionIsAppended)
{
    writeFile("porta.txt", kVar);
    std::vector<std::string> seen;
    // Runs as a window opens, before the queued lines act on it: the counts seen are those of the
    // untouched dialog, although the same run goes on to make a typology.
    uiSetDialogHook([&](CWnd* w) {
        std::string caption;
        w->GetWindowText(caption);
        if (caption != "Gestione tipologie Oggetti") {
            seen.push_back(caption); // the picture's preview
            return;
        }
        auto* combo = static_cast<CComboBox*>(w->GetDlgItem(kIdcTypCombo));
        auto* values = static_cast<CListCtrl*>(w->GetDlgItem(kIdcTypValues));
        auto* defaults = static_cast<CListCtrl*>(w->GetDlgItem(kIdcTypDefaults));
        // One line for the state at opening: typologies, rows of values, rows of defaults, then
        // the two buttons. "0 0 5 - -" means five defaults and both buttons disabled.
        seen.push_back(std::to_string(combo->GetCount()) + " " + std::to_string(values->GetItemCount()) + " " +
                       std::to_string(defaults->GetItemCount()) + " " +
                       (w->GetDlgItem(kIdcTypDelete)->IsWindowEnabled() ? "elimina" : "-") + " " +
                       (w->GetDlgItem(kIdcTypAddParameter)->IsWindowEnabled() ? "aggiungi" : "-"));
        for (int i = 0; i < defaults->GetItemCount(); ++i)
            seen.push_back(defaults->GetItemText(i, 0) + "=" + defaults->GetItemText(i, 1));
    });
    // Two @ok lines, since the first closes the preview opened by the click on 1374 and the second
    // the dialog itself.
    EXPECT_EQ(edit({"@set 1067 Prima", "@click 3", "@select 1066 Materiale", "@click 8", "@click 1374", "@ok", "@ok"}),
              0);
    // Every user parameter on the right with its default, the wall thickness $1 too whatever
    // the free-openings setting (the calculated $20 is none); a click on the picture opens its
    // preview.
    const std::vector<std::string> expected = {"0 0 5 - -",       "Larghezza=80",       "Materiale=pvc", "Ante=2",
                                               "Vetro doppio=Si", "Spessore muro=10", "Anteprima"};
    EXPECT_EQ(seen, expected);
    // The whole file is compared, as the empty line put before an appended section matters too.
    EXPECT_EQ(withoutCr(readFile("porta.txt")), kVar + "\nTIPO\nBEGIN\nPrima\n$6 = \"pvc\"\nEND_TIPO\n");
    // Without a section before, an insertion asked for is still handed back.
    writeFile("porta.txt", kVar);
    std::string typology;
    uiSetDialogHook(nullptr);
    EXPECT_EQ(edit({"@set 1067 Prima", "@click 3", "@select 1066 Materiale", "@click 8", "@click 1202"}, &typology), 1);
    EXPECT_EQ(typology, "Prima");
    // It reads back as it was made.
    auto c = createParObjContext("porta");
    // VAR has to be read before TIPO, whose parameters are checked against it. The success values
    // differ: 1 for the file and for TIPO, 0 for VAR.
    ASSERT_EQ(loadDefinitionFile(*c, "porta"), 1);
    ASSERT_EQ(readVarSection(true, *c), 0);
    ASSERT_EQ(readTipoSection(*c), 1) << output();
    ASSERT_EQ(c->typologies.size(), 1u);
    EXPECT_EQ(c->typologies[0].name, "Prima");
    EXPECT_EQ(c->typologies[0].values.find(6)->text, "pvc");
    freeParObjContext(c);
}

TEST_F(TypologyDialogTest, FailuresSayWhyAndShowNoDialog)
{
    struct Case {
        const char* file; // null: no definition
        const char* message;
    };
    // In the second text $6 repeats the 0 that follows the label of $5, where kVar counts from 0
    // to 4; the 6 in the message is the parameter, as the text has only four lines. In the third,
    // $8 is used by a typology but not declared, which gives two messages, the cause first.
    const Case cases[] = {
        {nullptr, "\nporta(.txt) !Non trovo il file di definizione dell'oggetto"},
        {"VAR\n$5=\"Larghezza\"0D80\n$6=\"Altezza\"0D80\nEND_VAR\n", "\nporta: VAR(6) Errore di sintassi nella sezione"},
        {"VAR\n$5=\"Larghezza\"0D80\nEND_VAR\nTIPO\nBEGIN\nX\n$8 = 1\nEND_TIPO\n",
         "\nParametro 8 non è presente nella sezione VAR\nporta: TIPO Errore di sintassi nella sezione"},
    };
    int dialogs = 0;
    uiSetDialogHook([&](CWnd*) { ++dialogs; });
    for (const Case& k : cases) {
        // The file of the case before must go, or the case without a definition would find it.
        std::filesystem::remove(dir / "porta.txt");
        if (k.file) writeFile("porta.txt", k.file);
        clearOutput();
        auto c = createParObjContext("porta");
        // 0 is also what a normal save returns, so the message and the dialog count are what tell
        // a failure apart.
        EXPECT_EQ(editTypologies(*c), 0);
        freeParObjContext(c);
        // The command line drops the line feed that would open an empty first line.
        EXPECT_EQ(output().substr(output().find_first_not_of('\n')), std::string(k.message).substr(1));
        // Freeing the context writes a file after an edit; after a failed read the text must still
        // be the one put there.
        if (k.file) {
            EXPECT_EQ(withoutCr(readFile("porta.txt")), k.file);
        }
    }
    EXPECT_EQ(dialogs, 0);
}

} // namespace
