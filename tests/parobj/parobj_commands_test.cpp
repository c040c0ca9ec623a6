// The object commands' name handling in-process: the name prompt and the last name kept in the
// settings, names cut and made bare, the definition taken from a picked object, the object
// file dialog answered from the input.
#include <filesystem>
#include <string>
#include <vector>

#include "parobj/parobj_commands.h"
#include "parobj_commands_fixture.h"
#include "tests/tools/test_files.h"

namespace {

std::string handleOf(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    for (const resbuf* r = l.get(); r; r = r->rbnext)
        if (r->restype == 5) return r->resval.rstring;
    return {};
}

class ParObjCommandsTest : public ParObjPlacedTest {
protected:
    // A parametric INSERT of the definition "anta" (class 11) at (500, 300) and a plain LINE
    // at (0, 0)-(100, 0).
    void drawObjects()
    {
        placeObject("anta", "VAR\n$3 = 11\n$5=\"Larghezza\"0D80\nEND_VAR\nDIS\nAPERTURE\nLINE\n2DINFISSI\n(0 0 0) ($5 0 0)\nEND\n",
                    {500, 300}, object);
        OdRbList line(odutBuildList(RTDXF0, "LINE", 8, "0", 10, kOrigin, 11, kEnd, RTNONE));
        ASSERT_EQ(gcdbEntMake(line.get()), RTNORM);
        ASSERT_EQ(gcdbEntLast(plain), RTNORM);
    }
    static std::string lastName()
    {
        std::string s;
        getSetupString(98, s);
        return s;
    }
    static constexpr double kOrigin[3] = {0, 0, 0};
    static constexpr double kEnd[3] = {100, 0, 0};
    ads_name object{0, 0}, plain{0, 0};
};

TEST_F(ParObjCommandsTest, NamePromptKeepsTheLastTypedName)
{
    // Each run: what is typed, the prompt shown, the last name afterwards.
    struct Case {
        std::string typed, prompt, after;
    };
    const std::vector<Case> cases = {
        {"", "\nNome del file oggetto<F1>:", "F1"},
        {"PORTA1A", "\nNome del file oggetto<F1>:", "PORTA1A"},
        {"", "\nNome del file oggetto<PORTA1A>:", "PORTA1A"},
        {"*cancel*", "\nNome del file oggetto<PORTA1A>:", "PORTA1A"},
        // A name that does not exist is kept before it is known to exist.
        {"nessuno.txt", "\nNome del file oggetto<PORTA1A>:", "nessuno.txt"},
    };
    for (const Case& k : cases) {
        clearOutput();
        session->feed({k.typed});
        cmdOGGETTO();
        EXPECT_NE(output().find(k.prompt.substr(1)), std::string::npos) << k.typed << "\n" << output();
        EXPECT_EQ(lastName(), k.after) << k.typed;
        EXPECT_EQ(session->input().remaining(), 0u) << k.typed;
    }
}

TEST_F(ParObjCommandsTest, TypedNamesAreCutAtTheirFirstDotAndMadeBareWhenFound)
{
    writeFile("PORTA1A.txt", "VAR\nEND_VAR\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PORTA1A", "PORTA1A"},
        {"PORTA1A.txt", "PORTA1A"},
        {"porta1a.TXT", "porta1a"}, // found without regard to case, kept as typed
        {"/altrove/PORTA1A.txt", "PORTA1A"}, // the file name is on the search path
        {"/altrove/FINESTRA.txt", "/altrove/FINESTRA"},
        {"/cartella.vecchia/PORTA1A.txt", "/cartella"}, // a dot in a folder cuts inside it
        {"C:\\lib\\PORTA1A.txt", "PORTA1A"},
        {".nascosto", ".nascosto"}, // a dot in the first place does not cut
    };
    for (const auto& [typed, expected] : cases) {
        std::string name = typed;
        ads_name none{0, 0};
        EXPECT_EQ(resolveObjectName("\nprompt:", name, none), 1) << typed;
        EXPECT_EQ(name, expected) << typed;
    }
}

TEST_F(ParObjCommandsTest, DotTakesTheDefinitionOfAPickedObject)
{
    drawObjects();
    const std::string notParametric = "\nL'oggetto selezionato non è un oggetto parametrico";
    // Answers at the pick prompt, the result, the name, how often the message came.
    struct Case {
        std::vector<std::string> answers;
        int result;
        std::string name;
        int messages;
    };
    const std::vector<Case> cases = {
        {{"500,300"}, 11, "anta", 0},
        {{"50,0", "500,300"}, 11, "anta", 1}, // a LINE: the message, then the prompt again
        {{"5000,5000", "500,300"}, 11, "anta", 0}, // a miss asks again
        {{""}, 0, ".", 0},
        {{"*cancel*"}, 0, ".", 0},
    };
    for (const Case& k : cases) {
        clearOutput();
        for (const std::string& a : k.answers) session->input().push(a);
        std::string name = ".";
        ads_name picked{0, 0};
        EXPECT_EQ(resolveObjectName("\nScegli:", name, picked), k.result) << k.answers[0];
        EXPECT_EQ(name, k.name) << k.answers[0];
        if (k.result) {
            EXPECT_TRUE(picked[0] == object[0] && picked[1] == object[1]);
        }
        int n = 0;
        for (auto at = output().find(notParametric); at != std::string::npos; at = output().find(notParametric, at + 1))
            ++n;
        EXPECT_EQ(n, k.messages) << k.answers[0] << output();
        EXPECT_EQ(session->input().remaining(), 0u) << k.answers[0];
    }
    // An entity handed in is taken without a prompt; one that is not parametric silently
    // leads to the prompt.
    clearOutput();
    std::string name = ".";
    ads_name given{object[0], object[1]};
    EXPECT_EQ(resolveObjectName("\nScegli:", name, given), 11);
    EXPECT_EQ(name, "anta");
    EXPECT_EQ(output().find("\nScegli:"), std::string::npos);
    session->feed({"500,300"});
    name = ".";
    ads_name line{plain[0], plain[1]};
    EXPECT_EQ(resolveObjectName("\nScegli:", name, line), 11);
    EXPECT_NE(output().find("\nScegli:"), std::string::npos);
    EXPECT_EQ(output().find(notParametric), std::string::npos);
}

TEST_F(ParObjCommandsTest, ObjectFileDialogAnsweredFromTheInput)
{
    drawObjects();
    writeFile("PORTA1A.txt", "VAR\nEND_VAR\n");
    // Answers to the dialog (and the prompts after it); the last name afterwards ("F1" when
    // the command ended before a name was taken).
    struct Case {
        std::vector<std::string> answers;
        std::string after;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"PORTA1A"}, "PORTA1A", "Scegliere il nuovo oggetto"},
        {{"/altrove/PORTA1A.txt", "PORTA1A"}, "PORTA1A", "Cannot find"}, // asked again
        {{"@type", "anta"}, "anta", "\nNome del nuovo file oggetto"},
        {{"@type", "."}, "F1", "\nNome del nuovo file oggetto"}, // "." then Escape at the pick
        {{"@type", ".", "500,300"}, "anta", "\nSelezionare l'oggetto da inserire:"},
        {{"@type", ""}, "F1", "\nNome del nuovo file oggetto"},
        {{"*cancel*"}, "F1", "Scegliere il nuovo oggetto"},
    };
    for (const Case& k : cases) {
        setSetupString(98, "F1");
        clearOutput();
        for (const std::string& a : k.answers) session->input().push(a);
        cmdOGGETTOF();
        EXPECT_EQ(lastName(), k.after) << k.answers.back() << "\n" << output();
        EXPECT_NE(output().find(k.shown), std::string::npos) << k.answers.back() << "\n" << output();
        EXPECT_EQ(session->input().remaining(), 0u) << k.answers.back();
    }
}

TEST_F(ParObjCommandsTest, ModifyTakesOneParametricObject)
{
    drawObjects();
    // The driver reports the missing definition: proof that it got the object's name.
    std::filesystem::remove(dir / "anta.txt");
    const std::string reached = "anta(.txt) !Non trovo il file di definizione dell'oggetto";
    const std::string prompt = "Selezionare oggetto da modificare:";
    const std::string notParametric = "Entità non è un oggetto parametrico";
    // Pick-first set, answers -> whether the driver was reached, prompts asked, messages.
    struct Case {
        std::vector<const int64_t*> pickfirst;
        std::vector<std::string> answers;
        bool reached;
        int prompts, messages;
    };
    const std::vector<Case> cases = {
        {{object}, {}, true, 0, 0},
        {{object, plain}, {"500,300"}, true, 1, 0}, // two pre-selected: asked
        {{plain}, {"500,300"}, true, 1, 1},
        {{}, {"50,0", "500,300"}, true, 2, 1},
        {{}, {"5000,5000", "500,300"}, true, 2, 0},
        {{}, {"*cancel*"}, false, 1, 0},
        {{}, {"", "", "*cancel*"}, false, 3, 0}, // the previous selection is empty
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(&k - cases.data()));
        gcedSSSetFirst(nullptr, nullptr);
        gchSetPreviousSelection({});
        if (!k.pickfirst.empty()) {
            ads_name ss{0, 0};
            for (const int64_t* e : k.pickfirst) gcedSSAdd(e, ss[0] || ss[1] ? ss : nullptr, ss);
            ASSERT_EQ(gcedSSSetFirst(ss, nullptr), RTNORM);
            gcedSSFree(ss);
        }
        clearOutput();
        for (const std::string& a : k.answers) session->input().push(a);
        cmdMODIFICA();
        auto count = [&](const std::string& t) {
            int n = 0;
            for (auto at = output().find(t); at != std::string::npos; at = output().find(t, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count(reached), k.reached ? 1 : 0) << output();
        EXPECT_EQ(count(prompt), k.prompts) << output();
        EXPECT_EQ(count(notParametric), k.messages) << output();
        EXPECT_EQ(session->input().remaining(), 0u);
    }
    gcedSSSetFirst(nullptr, nullptr);
    // Enter takes the previous selection when it holds the one object.
    ads_name ss;
    ASSERT_EQ(gcedSSAdd(object, nullptr, ss), RTNORM);
    gchSetPreviousSelection(gchSelectionSetIds(ss));
    gcedSSFree(ss);
    clearOutput();
    session->feed({""});
    cmdMODIFICA();
    EXPECT_NE(output().find(reached), std::string::npos) << output();
}

TEST_F(ParObjCommandsTest, TemporaryObjectsAreRefused)
{
    ads_name e;
    placeObject("tmp", "VAR\n$3 = 10\nEND_VAR\nDIS\nOGGETTI\nLINE\n0\n(0 0 0) (10 0 0)\nEND\n", {}, e,
                [](ParObjContext& c) { c.definitionName = kTempDefinitionName; });
    const std::string refused = "L'oggetto selezionato non è un oggetto parametrico";
    for (auto command : {cmdMODIFICA, cmdCOPIAOGG}) {
        clearOutput();
        session->feed({"#" + handleOf(e)});
        command();
        EXPECT_NE(output().find(refused), std::string::npos) << output();
        EXPECT_EQ(session->input().remaining(), 0u);
    }
}

TEST_F(ParObjCommandsTest, ReplaceFromFileOffersTheDialogAfterEnter)
{
    drawObjects();
    struct Case {
        std::vector<std::string> answers;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{"500,300"}, {"Selezionare il nuovo oggetto, Invio per sfogliare nelle cartelle:"}},
        {{"", "*cancel*"}, {"Invio per sfogliare nelle cartelle:", "Scegliere il nuovo oggetto"}},
        {{"", "@type", "."}, {"Scegliere il nuovo oggetto", "./Nome del nuovo file oggetto", "Selezionare il nuovo oggetto:"}},
        {{"", "@type", ""}, {"./Nome del nuovo file oggetto"}},
    };
    for (const Case& k : cases) {
        clearOutput();
        for (const std::string& a : k.answers) session->input().push(a);
        cmdSOSTF();
        EXPECT_TRUE(testfiles::inOrder(output(), k.shown)) << output();
        EXPECT_EQ(session->input().remaining(), 0u);
    }
}

} // namespace
