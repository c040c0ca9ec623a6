// The modify driver in-process: what ends it before anything is touched, the parameter dialog's
// cancel, and the objects "T&utti" and "&Seleziona" refuse (another definition or class), which
// are reported and left as they were.
#include <string>
#include <vector>

#include "parobj_commands_fixture.h"
#include "parobj/parobj_commands.h"
#include "parobj/parobj_modify.h"
#include "resources/parobj_dialogs.h"

namespace {

std::string definition(int objectClass)
{
    return "VAR\n$3 = " + std::to_string(objectClass) +
           "\n$5=\"Larghezza\"0D80\nEND_VAR\nTIPO\nEND_TIPO\nDIS\nOGGETTI\nLINE\n0\n(0 0 0) ($5 0 0)\nEND\n";
}

class ParObjModifyTest : public ParObjPlacedTest {
protected:
    void place(const std::string& name, double x, ads_name e) { placeObject(name, "", {x, 0}, e); }
    static std::string listOf(const ads_name e)
    {
        OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
        OdRbList l(gcdbEntGetX(e, apps.get()));
        std::string out;
        for (const resbuf* r = l.get(); r; r = r->rbnext) out += std::to_string(r->restype) + ";";
        return out + blockOf(e);
    }
    static std::string blockOf(const ads_name e)
    {
        OdRbList l(gcdbEntGet(e));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 2) return r->resval.rstring;
        return {};
    }
    void modify(const std::string& name, const ads_name e)
    {
        auto c = createParObjContext(name);
        c->mode = 1;
        fillSystemVariables(*c);
        modifyParObjs(*c, e);
        freeParObjContext(c);
    }
};

TEST_F(ParObjModifyTest, EndsBeforeTouchingAnythingWhenTheDefinitionIsWrong)
{
    writeFile("porta.txt", definition(11));
    ads_name e;
    place("porta", 0, e);
    const std::string before = listOf(e);
    // Definition text -> the message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"VAR\n$3 = 11\n$5=\"Larghezza\"0Q80\nEND_VAR\n", "Errore di sintassi nella sezione: VAR("},
        {"VAR\n$3 = 11\n$5=\"Larghezza\"0D80\nEND_VAR\nTIPO\nBEGIN\nUno\n$77 = 3\nEND_TIPO\n",
         "Errore di sintassi nella sezione: TIPO"},
        {definition(11) + "PFISSI\n(0 0\nEND_PFISSI\n", "Errore di sintassi nella sezione: PFISSI"},
    };
    for (const auto& [text, message] : cases) {
        writeFile("porta.txt", text);
        clearOutput();
        modify("porta", e);
        EXPECT_NE(output().find(message), std::string::npos) << text << output();
        EXPECT_EQ(listOf(e), before);
        EXPECT_EQ(session->input().remaining(), 0u);
    }
}

TEST_F(ParObjModifyTest, CancelInTheDialogChangesNothing)
{
    writeFile("porta.txt", definition(11));
    ads_name e;
    place("porta", 0, e);
    const std::string before = listOf(e);
    session->feed({"@set " + std::to_string(kIdcParObjNew) + " 120", "@cancel"});
    modify("porta", e);
    EXPECT_EQ(listOf(e), before);
    EXPECT_EQ(session->input().remaining(), 0u);
}

TEST_F(ParObjModifyTest, ObjectsOfAnotherDefinitionOrClassAreReportedAndLeftAlone)
{
    writeFile("porta.txt", definition(11));
    writeFile("finestra.txt", definition(11));
    writeFile("pilastro.txt", definition(17));
    ads_name door, window, pillar;
    place("porta", 0, door);
    place("finestra", 200, window);
    place("pilastro", 400, pillar);
    // The pillar turned into a "porta" of class 17 by its xdata: same name, another class.
    {
        OdRbList l(getEntityXdata(pillar, kAppParametri));
        for (resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 1000 && std::string(r->resval.rstring) == "pilastro") {
                odutSetRbString(r, "porta");
                break;
            }
        ASSERT_EQ(gcdbEntMod(l.get()), RTNORM);
    }
    const std::string windowBefore = listOf(window), pillarBefore = listOf(pillar);
    // "T&utti" takes every parametric object of the drawing.
    session->feed({"@click " + std::to_string(kIdcParObjAll)});
    modify("porta", door);
    EXPECT_NE(output().find("2 oggetti non modificati: non sono oggetti porta della stessa classe."), std::string::npos)
        << output();
    EXPECT_EQ(listOf(window), windowBefore);
    EXPECT_EQ(listOf(pillar), pillarBefore);
    EXPECT_EQ(session->input().remaining(), 0u);
    // "&Seleziona" with the window and the pillar picked.
    clearOutput();
    session->feed({"@click " + std::to_string(kIdcParObjSelect), "220,0", "420,0", ""});
    modify("porta", door);
    EXPECT_NE(output().find("Selezionare gli oggetti da modificare"), std::string::npos) << output();
    EXPECT_NE(output().find("2 oggetti non modificati"), std::string::npos) << output();
    EXPECT_EQ(listOf(window), windowBefore);
    EXPECT_EQ(listOf(pillar), pillarBefore);
    EXPECT_EQ(session->input().remaining(), 0u);
}

} // namespace
