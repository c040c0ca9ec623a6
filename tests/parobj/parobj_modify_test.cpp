// The modify driver in-process: what ends it before anything is touched, the parameter dialog's
// cancel, and the objects "T&utti" and "&Seleziona" refuse (another definition or class), which
// are reported and left as they were.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "parobj_commands_fixture.h"
#include "parobj/parobj_commands.h"
#include "parobj/parobj_modify.h"
#include "host/userbreak.h"
#include "resources/parobj_dialogs.h"

namespace {

// Builds a minimal definition in which the class number written to $3 is the part that varies. The
// width $5 is declared with 80, the TIPO section is empty, and the drawing is one LINE from the
// origin to ($5 0 0), so an object placed at x = 200 with the declared width runs from 200 to 280.
std::string definition(int objectClass)
{
    return "VAR\n$3 = " + std::to_string(objectClass) +
           "\n$5=\"Larghezza\"0D80\nEND_VAR\nTIPO\nEND_TIPO\nDIS\nOGGETTI\nLINE\n0\n(0 0 0) ($5 0 0)\nEND\n";
}

// Adds to the placed-object fixture a snapshot of an object, to be compared before and after a
// run, and a way to run the modify driver directly on an entity.
class ParObjModifyTest : public ParObjPlacedTest {
protected:
    void place(const std::string& name, double x, ads_name e) { placeObject(name, "", {x, 0}, e); }
    // The snapshot is the sequence of group codes of the entity and its xdata, followed by the
    // block name. It notices a group that appears or disappears and a change of block, but not a
    // changed value in another group, so a test that cares about such a value has to read it
    // itself.
    static std::string listOf(const ads_name e)
    {
        // The "*" list asks gcdbEntGetX for the xdata of all registered applications; without it
        // the extended data would not be part of the snapshot.
        OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
        OdRbList l(gcdbEntGetX(e, apps.get()));
        std::string out;
        for (const resbuf* r = l.get(); r; r = r->rbnext) out += std::to_string(r->restype) + ";";
        return out + blockOf(e);
    }
    // Returns the string of the first group 2, which for an INSERT is the block name, or an empty
    // string when the list has no such group.
    static std::string blockOf(const ads_name e)
    {
        OdRbList l(gcdbEntGet(e));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 2) return r->resval.rstring;
        return {};
    }
    // Each run gets a context of its own, so nothing set in one run reaches the next. The system
    // variables are filled in before the driver starts, and the context is released after it
    // returns, whatever the driver did.
    void modify(const std::string& name, const ads_name e)
    {
        auto c = createParObjContext(name);
        c->mode = 1;
        fillSystemVariables(*c);
        modifyParObjs(*c, e);
        freeParObjContext(c);
    }
};

// The object is placed while the definition is still valid, and the file is overwritten
// afterwards, so the driver meets a wrong text for an object that already stands in the drawing.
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
    // The three texts differ from a valid one in a single place: 0Q80 where the valid text has
    // 0D80, a typology that sets $77 although VAR does not declare it, and a PFISSI point without
    // its closing parenthesis. One snapshot serves all three because no case may alter the object.
    for (const auto& [text, message] : cases) {
        writeFile("porta.txt", text);
        // Output gathers over the runs, so it is emptied here to make sure the message comes from
        // this case.
        clearOutput();
        modify("porta", e);
        EXPECT_NE(output().find(message), std::string::npos) << text << output();
        EXPECT_EQ(listOf(e), before);
        EXPECT_EQ(session->input().remaining(), 0u);
    }
}

// The width is edited to 120, away from the declared 80, before the cancel, so there is a pending
// change for the dialog to drop. The empty queue at the end shows that both dialog commands were
// consumed.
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

// Two kinds of mismatch are set against the picked door: the window has its class 11 but another
// name, and the pillar gets its name but keeps class 17. Each must be refused on its own ground.
TEST_F(ParObjModifyTest, ObjectsOfAnotherDefinitionOrClassAreReportedAndLeftAlone)
{
    writeFile("porta.txt", definition(11));
    writeFile("finestra.txt", definition(11));
    writeFile("pilastro.txt", definition(17));
    ads_name door, window, pillar;
    // Origins 200 apart keep the 80 wide lines from touching, so a later pick at one point can hit
    // one object.
    place("porta", 0, door);
    place("finestra", 200, window);
    place("pilastro", 400, pillar);
    // The pillar turned into a "porta" of class 17 by its xdata: same name, another class.
    {
        // The list is changed in memory and written back by gcdbEntMod. Only the first string
        // equal to "pilastro" is replaced, so the class stored in the same xdata stays 17.
        OdRbList l(getEntityXdata(pillar, kAppParametri));
        for (resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 1000 && std::string(r->resval.rstring) == "pilastro") {
                odutSetRbString(r, "porta");
                break;
            }
        ASSERT_EQ(gcdbEntMod(l.get()), RTNORM);
    }
    // Taken after the pillar's xdata was rewritten; an earlier snapshot would not describe the
    // object the driver is given.
    const std::string windowBefore = listOf(window), pillarBefore = listOf(pillar);
    // "T&utti" takes every parametric object of the drawing.
    session->feed({"@click " + std::to_string(kIdcParObjAll)});
    modify("porta", door);
    // The count of 2 is the window and the pillar. The door is of the right name and class and is
    // not among the refused.
    EXPECT_NE(output().find("2 oggetti non modificati: non sono oggetti porta della stessa classe."), std::string::npos)
        << output();
    EXPECT_EQ(listOf(window), windowBefore);
    EXPECT_EQ(listOf(pillar), pillarBefore);
    EXPECT_EQ(session->input().remaining(), 0u);
    // "&Seleziona" with the window and the pillar picked.
    clearOutput();
    // The picks lie 20 inside the lines that begin at x = 200 and x = 400, and the empty answer
    // ends the selection. The door is not picked, yet the message below still counts two objects.
    session->feed({"@click " + std::to_string(kIdcParObjSelect), "220,0", "420,0", ""});
    modify("porta", door);
    EXPECT_NE(output().find("Selezionare gli oggetti da modificare"), std::string::npos) << output();
    EXPECT_NE(output().find("2 oggetti non modificati"), std::string::npos) << output();
    EXPECT_EQ(listOf(window), windowBefore);
    EXPECT_EQ(listOf(pillar), pillarBefore);
    EXPECT_EQ(session->input().remaining(), 0u);
}

// A table of two sizes, placed at the origin class (class 25 asks for no place); each object
// shows its sizes as the end of its LINE.
const std::string kTable = "VAR\n$3 = 25\n$5=\"Larghezza\"0D80\n$6=\"Profondità\"1D40\nEND_VAR\n"
                           "TIPO\nBEGIN\nStretto\n$5 = 60\nEND_TIPO\n"
                           "DIS\nOGGETTI\nLINE\n0\n(0 0 0) ($5 $6 0)\nEND\n";

// Gives the tests several objects of one definition with different sizes, plus one of another
// name, so that a run shows which values travel and to whom.
class ParObjModifyManyTest : public ParObjModifyTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be up before the definition files are written, and the files
        // must exist before an object is placed from them.
        ParObjModifyTest::SetUp();
        writeFile("tavolo.txt", kTable);
        writeFile("sedia.txt", kTable);
        // Three tables of their own sizes and a chair of the same shape.
        const double sizes[3][2] = {{80, 40}, {100, 50}, {120, 60}};
        // The callback sets $5 and $6 on the context of each table, overriding the declared 80 and
        // 40. It dereferences find() directly, which holds as long as kTable declares both
        // variables. The tables stand at x = 0, 500 and 1000, the widest being 120.
        for (int k = 0; k < 3; ++k)
            placeObject("tavolo", "", {k * 500.0, 0}, tables[k], [&](ParObjContext& c) {
                c.variables.find(5)->value = sizes[k][0];
                c.variables.find(6)->value = sizes[k][1];
            });
        // The chair uses the same text under another name, so its class and variables match the
        // tables and the name alone sets it apart.
        placeObject("sedia", "", {2000, 0}, chair);
        chairBefore = listOf(chair);
    }
    // The sizes of the live tables (the end of each one's LINE) from left to right: a modified
    // object is a new INSERT in the old one's place.
    static std::vector<std::pair<double, double>> sizes()
    {
        // The insertion x is kept beside the sizes just for sorting, since the order of a
        // selection says nothing about the position in the drawing.
        std::vector<std::pair<double, std::pair<double, double>>> found;
        OdRbList filter(odutBuildList(-3, 1001, kAppParametri, RTNONE));
        ads_name ss;
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return {};
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            std::string name;
            int objectClass = 0;
            // The selection holds whatever carries the application's xdata, the chair included;
            // reading the identity and comparing the name leaves the tables.
            if (!readParObjIdentity(e, name, objectClass) || name != "tavolo") return;
            OdDbObjectId id;
            gcdbGetObjectId(id, e);
            OdDbObjectPointer<OdDbBlockReference> ref(id, OdDb::kForRead);
            OdDbObjectPointer<OdDbBlockTableRecord> b(ref->blockTableRecord(), OdDb::kForRead);
            // A reference whose block is missing or empty is recorded as (-1, -1), so the
            // comparison fails with a visible pair instead of the code below opening an entity
            // that does not exist.
            if (!b.object() || b->entityIds().empty()) {
                found.push_back({ref->position().x, {-1, -1}});
                return;
            }
            // Relies on the block's first entity being the LINE of kTable. Its end is read in
            // block coordinates, so it equals ($5, $6) wherever the INSERT stands.
            OdDbObjectPointer<OdDbLine> l(b->entityIds()[0], OdDb::kForRead);
            found.push_back({ref->position().x, {l->endPoint().x, l->endPoint().y}});
        });
        std::sort(found.begin(), found.end());
        std::vector<std::pair<double, double>> out;
        for (const auto& f : found) out.push_back(f.second);
        return out;
    }
    using Sizes = std::vector<std::pair<double, double>>;
    // These name the objects as SetUp placed them. Since a modified object is a new INSERT, the
    // results are read through sizes(), which searches the drawing again, rather than through
    // these names.
    ads_name tables[3], chair;
    std::string chairBefore;
};

// The width of the first table goes from 80 to 90 while its depth is left alone. The other two
// take the 90 and keep their depths of 50 and 60, where a copy of the full parameter set would
// have given them 40.
TEST_F(ParObjModifyManyTest, AllCarriesOnlyTheChangedValueToObjectsOfTheSameDefinition)
{
    session->feed({"@set " + std::to_string(kIdcParObjNew) + " 90", "@click " + std::to_string(kIdcParObjAll)});
    modify("tavolo", tables[0]);
    EXPECT_EQ(session->input().remaining(), 0u);
    // The parentheses around the expected list keep its commas from being read as separate macro
    // arguments.
    EXPECT_EQ(sizes(), (Sizes{{90, 40}, {90, 50}, {90, 60}})) << output();
    EXPECT_EQ(listOf(chair), chairBefore);
    EXPECT_NE(output().find("1 oggetti non modificati: non sono oggetti tavolo della stessa classe."),
              std::string::npos)
        << output();
}

// The typology "Stretto" sets $5 = 60 and says nothing of $6. Changing it makes the whole
// parameter set travel, so the second table's depth of 50 also replaces the 40 and the 60 of its
// neighbours.
TEST_F(ParObjModifyManyTest, ChangedTypologyCarriesEveryParameter)
{
    session->feed({"@select " + std::to_string(kIdcParObjTypologies) + " Stretto",
                   "@click " + std::to_string(kIdcParObjAll)});
    modify("tavolo", tables[1]);
    // The typology's width and the picked table's own depth go to every table.
    EXPECT_EQ(sizes(), (Sizes{{60, 50}, {60, 50}, {60, 50}})) << output();
}

// The first table is already done when the break arrives and keeps its new width of 90; the second
// and third must still show 100 and 120.
TEST_F(ParObjModifyManyTest, BreakKeyLeavesTheRestUntouched)
{
    gch::scheduleUserBreak(2); // while the second object comes up
    session->feed({"@set " + std::to_string(kIdcParObjNew) + " 90", "@click " + std::to_string(kIdcParObjAll)});
    modify("tavolo", tables[0]);
    // The schedule is set back before the checks so that it does not carry over into what runs
    // later.
    gch::scheduleUserBreak(0);
    EXPECT_EQ(sizes(), (Sizes{{90, 40}, {100, 50}, {120, 60}})) << output();
}

// The control after the first value field belongs to the second parameter, $6. The third table's
// depth goes from 60 to 45, its width of 120 stays, and its place in the left to right order shows
// it was not moved past the others.
TEST_F(ParObjModifyManyTest, ApplyRegeneratesOnlyThePickedObjectInPlace)
{
    session->feed({"@set " + std::to_string(kIdcParObjNew + 1) + " 45", "@click " + std::to_string(kIdcParObjApply)});
    modify("tavolo", tables[2]);
    EXPECT_EQ(sizes(), (Sizes{{80, 40}, {100, 50}, {120, 45}})) << output();
}

} // namespace
