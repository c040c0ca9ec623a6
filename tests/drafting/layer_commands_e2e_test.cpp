// The layer and property commands run by the console host as a user answers them, on a small
// drawing: layers A (green), B (blue) and C, a line on A at y = 0, a line on B at y = 50, a
// circle on C at (200, 0), a text and a line on the current layer 0, and an INSERT of a block BL
// holding a line on A and one on B. The saved drawing is read back by ezdxf (audit clean).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "db/OdDb.h"
#include "dxf/OdDxf.h"
#include "tests/tools/dxf_check.h"

namespace {

// One answer per line, a blank line being Enter, and no newline before the first command, so the
// script starts on -LAYER. The two short lines at x = 300 to 310 lie within the -BLOCK window and
// become BL, based at 300,0. Inserted at 400,0 they show at x = 400 to 410, so a pick at 405,0
// meets the block's line on A and one at 405,10 its line on B. The text ends on a newline because
// each row's commands are appended directly.
const std::string kSetup = R"(-LAYER
N
A,B,C
C
3
A
C
5
B

-LAYER
S
A

LINE
0,0
100,0

LINE
300,0
310,0

-LAYER
S
B

LINE
0,50
100,50

LINE
300,10
310,10

-LAYER
S
C

CIRCLE
200,0
10
-LAYER
S
0

TEXT
0,100
5
0
uno
LINE
0,200
100,200

-BLOCK
BL
300,0
W
290,-10
320,60

-INSERT
BL
400,0
1
1
0
)";

// Layers as "name on frozen locked colour", entities of model space as "type layer colour
// linetype height style", the entities of block BL as "IN type layer".
const std::string kRead = R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.errors or a.fixes:
    print("AUDIT", len(a.errors), len(a.fixes)); sys.exit(1)
for l in d.layers:
    print("LAYER", l.dxf.name, int(l.is_on()), int(l.is_frozen()), int(l.is_locked()), abs(l.color))
def get(e, name, default):
    return e.dxf.get(name, default) if e.dxf.is_supported(name) else default
for e in d.modelspace():
    print(e.dxftype(), e.dxf.layer, e.dxf.get('color', 256), e.dxf.get('linetype', 'BYLAYER'),
          get(e, 'height', get(e, 'char_height', '-')), get(e, 'style', '-'))
for e in d.blocks.get('BL') or []:
    print("IN", e.dxftype(), e.dxf.layer)
)";

// What kRead printed, split by the first word of each line. The lines are kept as text, so a check
// compares whole strings and a mismatch shows every property at once.
struct Drawing {
    std::map<std::string, std::string> layers; // name -> "on frozen locked colour"
    // Both keep the order of the saved file; the comparisons are by position, so a command that
    // reordered entities would fail too.
    std::vector<std::string> entities, inBlock;
};

// On an audit finding the python script exits with 1 and the expectation here reports it. The
// function still returns what it could read, because a gtest ASSERT cannot be used in a function
// that returns a value.
Drawing readDrawing(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", kRead, dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    Drawing d;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("LAYER ", 0) == 0) {
            // "LAYER B 0 0 0 5" leaves "B 0 0 0 5", which the first space splits into the name B
            // and the state "0 0 0 5". This holds only while the layer names contain no space.
            const std::string rest = line.substr(6);
            const auto sp = rest.find(' ');
            d.layers[rest.substr(0, sp)] = rest.substr(sp + 1);
        } else if (line.rfind("IN ", 0) == 0) {
            // The prefix tested ends in a space, so the "INSERT 0 256 ..." line of model space
            // does not match it and falls through to the entities.
            d.inBlock.push_back(line.substr(3));
        } else {
            d.entities.push_back(line);
        }
    }
    return d;
}

// Runs the setup followed by the script and returns the path of the saved drawing. The name
// becomes the file name, so two runs sharing a name in the same scratch directory would overwrite
// each other.
std::string run(const std::string& name, const std::string& script, std::string* out = nullptr)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    // A file left by an earlier run must go first, or a host that saved nothing would be judged on
    // the old drawing.
    std::filesystem::remove(dxf);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, kSetup + script, {"--save", dxf});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out;
    return dxf;
}

// The model-space entities of the untouched drawing, in order.
const std::vector<std::string> kEntities = {
    "LINE A 256 BYLAYER - -",      "LINE B 256 BYLAYER - -",        "CIRCLE C 256 BYLAYER - -",
    "TEXT 0 256 BYLAYER 5.0 Standard", "LINE 0 256 BYLAYER - -", "INSERT 0 256 BYLAYER - -",
};

// One command session and the drawing it must leave. The defaults mean "unchanged" or "not
// checked", so a row states just what its command alters.
struct Row {
    const char* name;
    std::string script;
    std::map<std::string, std::string> layers; // the layers that must read so
    std::vector<std::string> entities;         // empty: as untouched
    // Text the host's output must contain; left empty, nothing is searched for.
    const char* said = "";
    // The block keeps its two lines unless the row says otherwise, which also covers CANCL on A:
    // the model-space line goes, the line on A inside BL stays.
    std::vector<std::string> inBlock = {"LINE A", "LINE B"};
};

TEST(LayerCommands, EachCommandChangesWhatItSaysAndNothingElse)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // On, not frozen, not locked; the trailing space lets a row append the colour, as in "1 0 0 "
    // + "3" for layer A.
    const std::string allOn = "1 0 0 ";
    // The expected lists are copies of kEntities edited by index: 0 is the line on A, 1 the line
    // on B, 3 the text. A change to the order in which kSetup draws must be carried into these
    // indices.
    std::vector<std::string> redLines = kEntities;
    redLines[0] = "LINE A 1 BYLAYER - -";
    redLines[1] = "LINE B 1 BYLAYER - -";
    // Two commands lead here. The first gives the line on A colour 3; the second picks the text at
    // 1,101, then after a miss takes the colour of that same line, so both end with 3.
    std::vector<std::string> greenText = kEntities;
    greenText[0] = "LINE A 3 BYLAYER - -";
    greenText[3] = "TEXT 0 3 BYLAYER 5.0 Standard";
    std::vector<std::string> onNew = kEntities;
    onNew[0] = "LINE NUOVO 256 BYLAYER - -";
    // The setup text is 5 high: the factor 2 gives 10.0, while the answer A followed by 7 sets the
    // height to 7.0 whatever it was.
    std::vector<std::string> tall = kEntities, taller = kEntities;
    tall[3] = "TEXT 0 256 BYLAYER 10.0 Standard";
    taller[3] = "TEXT 0 256 BYLAYER 7.0 Standard";
    // byLayer stays equal to kEntities: the circle picked at 210,0 has no linetype of its own, so
    // the line taking its linetype from it still reads BYLAYER.
    std::vector<std::string> hidden = kEntities, byLayer = kEntities;
    hidden[0] = "LINE A 256 HIDDEN - -";
    // Unlike the edited copies, these lose an element, so what follows moves up by one, as it does
    // in the saved drawing.
    std::vector<std::string> noA = kEntities, noB = kEntities;
    noA.erase(noA.begin());
    noB.erase(noB.begin() + 1);
    // The picks follow the geometry of kSetup: 50,0 and 50,50 are the lines on A and B, 50,200 the
    // line on layer 0, 1,101 the text, and 5000,5000 hits nothing. Layers C and 0 were given no
    // colour and read 7. A blank answer ends a selection or, at a prompt for a value, leads on to
    // the dialog or to picking an entity, so adding or dropping one shifts every later answer.
    const std::vector<Row> rows = {
        {"LAYEROFF on the line of B", "LAYEROFF\n50,50\n", {{"B", "0 0 0 5"}, {"A", allOn + "3"}}, {}},
        {"LAYEROFF on the current layer", "LAYEROFF\n50,200\n", {{"0", allOn + "7"}}, {},
         "Errore: tentativo di disattivare il layer corrente"},
        {"LAYEROFF on a line inside the block turns its own layer off", "LAYEROFF\n405,10\n", {{"B", "0 0 0 5"}}, {}},
        {"LAYERFRZ in model space", "LAYERFRZ\n50,0\n", {{"A", "1 1 0 3"}, {"B", allOn + "5"}}, {}},
        {"LAYERFRZ on the current layer", "LAYERFRZ\n50,200\n", {{"0", allOn + "7"}}, {},
         "Errore: tentativo di congelare il layer corrente"},
        {"LAYERISO of A and B, A picked twice, a missed pick",
         "LAYERISO\n50,0\n50,0\n5000,5000\n50,50\n\n",
         {{"A", allOn + "3"}, {"B", allOn + "5"}, {"C", "0 0 0 7"}, {"0", "0 0 0 7"}}, {}},
        {"LAYERISO cancelled after two layers", "LAYERISO\n50,0\n50,50\n*cancel*\n",
         {{"A", allOn + "3"}, {"B", allOn + "5"}, {"C", allOn + "7"}, {"0", allOn + "7"}}, {}},
        {"LAYERISO with Enter at once", "LAYERISO\n\n",
         {{"A", "0 0 0 3"}, {"B", "0 0 0 5"}, {"C", "0 0 0 7"}, {"0", "0 0 0 7"}}, {}},
        {"CANCL by name", "CANCL\nA\n", {{"A", allOn + "3"}}, noA, "", {"LINE A", "LINE B"}},
        {"CANCL on a locked layer by a pick", "-LAYER\nLO\nB\n\nCANCL\n\n50,50\n", {{"B", "1 0 1 5"}}, noB},
        {"CAMBIAC from the colour dialog", "CAMBIAC\n50,0\n50,50\n\n\n1\n", {}, redLines},
        {"CAMBIAC from a picked entity, a missed pick first",
         "CAMBIAC\n50,0\n\n\n3\nCAMBIAC\n1,101\n\n5000,5000\n50,0\n", {}, greenText},
        {"CAMBIAL by name", "CAMBIAL\n50,0\n\nNUOVO\n", {{"NUOVO", allOn + "7"}}, onNew},
        {"CAMBIAL with a name the host refuses", "CAMBIAL\n50,0\n\nA<B\n", {}, {},
         "Il nome del layer non è valido per AutoCAD"},
        {"CAMBIAT by 2 leaves the lines alone", "CAMBIAT\n2\nALL\n\n", {}, tall},
        {"CAMBIAT refuses a factor of zero", "CAMBIAT\n0\n2\nALL\n\n", {}, tall},
        {"CAMBIAT to a height", "CAMBIAT\nA\n7\nALL\n\n", {}, taller},
        {"CAMBIAT to a style the drawing lacks", "CAMBIAT\nST\nNESSUNO\n", {}, {},
         "NESSUNO: Stile testo non definito nel disegno"},
        {"CAMBIAT height from a picked text, a line picked first", "CAMBIAT\nA\n\n50,0\n1,101\n50,0\n\n", {}, {},
         "L'entità selezionata non è un testo."},
        {"CAMBIATL loads a linetype from gcad.lin", "CAMBIATL\n50,0\n\nHIDDEN\n", {}, hidden},
        {"CAMBIATL from a picked entity without one", "CAMBIATL\n50,0\n\n\n210,0\n", {}, byLayer},
        {"CAMBIATL with a name the host refuses", "CAMBIATL\n50,0\n\nA<B\n", {}, {}, "Il nome del tipolinea non è valido"},
        {"CLOGGETTO on an entity outside blocks, then one inside", "CLOGGETTO\n50,0\n405,0\nINTERNO\n\n",
         {{"INTERNO", allOn + "7"}}, {}, "Quello selezionato non è un blocco", {"LINE INTERNO", "LINE B"}},
        {"CLOGGETTO cancelled at the name", "CLOGGETTO\n405,10\n*cancel*\n", {}, {}, ""},
    };
    // Numbers the scratch files, since the row names are sentences and unsuited to file names.
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        const Drawing d = readDrawing(run("layers" + std::to_string(n++), row.script, &out));
        for (const auto& [layer, state] : row.layers) {
            // Stops before at(), which would throw on a layer that is absent. Layers the row does
            // not list are not compared.
            ASSERT_TRUE(d.layers.count(layer)) << layer;
            EXPECT_EQ(d.layers.at(layer), state) << layer;
        }
        // An empty list stands for the untouched drawing, so a row cannot ask for an empty model
        // space this way.
        EXPECT_EQ(d.entities, row.entities.empty() ? kEntities : row.entities) << out;
        EXPECT_EQ(d.inBlock, row.inBlock);
        if (*row.said) EXPECT_NE(out.find(row.said), std::string::npos) << out;
    }
}

// Each command runs in a fresh host session on the setup drawing, which is saved once before the
// command and once after UNDO; the two saves must agree.
TEST(LayerCommands, UndoGivesEachChangeBackExactly)
{
    const std::string before = cadhost_test::scratchDir() + "/layers_undo_before.dxf";
    const std::string after = cadhost_test::scratchDir() + "/layers_undo_after.dxf";
    // Every entry must answer its command to the end, including the Enter that closes a repeated
    // pick, or the UNDO that follows would be taken as one more answer.
    const char* commands[] = {"LAYEROFF\n50,50\n",     "LAYERISO\n50,0\n\n",   "CANCL\nA\n",
                              "CAMBIAC\n50,0\n\n\n1\n", "CAMBIAL\n50,0\n\nNUOVO\n", "CAMBIAT\n2\nALL\n\n",
                              "CAMBIATL\n50,0\n\nHIDDEN\n", "CLOGGETTO\n405,0\nINTERNO\n\n"};
    int n = 0;
    for (const char* c : commands) {
        SCOPED_TRACE(c);
        // The first save comes before the command, so the single step that UNDO 1 takes back is
        // the command itself and not part of the setup.
        const std::string script = cadhost_test::saveAs(before) + c + "UNDO\n1\n" + cadhost_test::saveAs(after);
        run("layers_undo" + std::to_string(n++), script);
        EXPECT_EQ(cadhost_test::savedDrawingPart(after), cadhost_test::savedDrawingPart(before));
    }
}

// LAYERFRZ in a layout, model space current through viewport 2: the picked line's layer is
// frozen in that viewport only, the layer itself stays thawed.
TEST(LayerCommands, LayerfrzInALayoutFreezesInTheCurrentViewportOnly)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    {
        // The layer goes in first because the line below refers to it by name. The inner blocks
        // limit the life of these write pointers, which are gone before the database is written to
        // file.
        OdDbObjectPointer<OdDbLayerTable> lt(db->getLayerTableId(), OdDb::kForWrite);
        OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
        l->setName("MURI");
        lt->add(l);
        l->close();
    }
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setStartPoint({0, 0, 0});
        line->setEndPoint({100, 0, 0});
        // The line is not yet in a block at this point, so the database in which to find the layer
        // is passed along.
        line->setLayer("MURI", db.get());
        ms->appendOdDbEntity(line.get());
        line->close();
        OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForWrite);
        // Two viewports are needed: with only one, freezing in the current viewport could not be
        // told from freezing in all of them.
        for (int16_t n : {2, 3}) {
            OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
            vp->setNumber(n);
            vp->setCenterPoint({100.0 * n, 100, 0});
            ps->appendOdDbEntity(vp.get());
            vp->close();
        }
    }
    // With TILEMODE off the drawing opens in the layout, and CVPORT 2 makes the first of the two
    // viewports current; the result "2:MURI" depends on this pair of settings.
    db->setTILEMODE(false);
    db->setHeaderInt("CVPORT", 2);
    const std::string in = cadhost_test::scratchDir() + "/layerfrz_layout.dxf";
    const std::string out = cadhost_test::scratchDir() + "/layerfrz_layout_out.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), in), eOk);
    std::filesystem::remove(out);
    // This run does not use kSetup: the drawing written above is passed as the last argument, and
    // the pick at 50,0 falls on the middle of its line.
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("layerfrz_layout", "LAYERFRZ\n50,0\n", {"--save", out, in});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    OdDbDatabasePtr saved;
    ASSERT_EQ(odDxfReadFile(out, saved), eOk);
    std::vector<std::string> frozen;
    OdDbObjectPointer<OdDbBlockTableRecord> ps(saved->getPaperSpaceId(), OdDb::kForRead);
    for (const OdDbObjectId& id : ps->entityIds()) {
        OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
        // Entities that are not viewports give a null object and are skipped, as is number 1, the
        // viewport of the paper space itself.
        if (!vp.object() || vp->number() == 1) continue;
        // The number is written even when no layer follows, so viewport 3 gives "3:" and a lost
        // viewport differs from one with nothing frozen.
        std::string s = std::to_string(vp->number()) + ":";
        for (const OdDbObjectId& l : vp->frozenLayers()) {
            OdDbObjectPointer<OdDbLayerTableRecord> rec(l, OdDb::kForRead);
            s += rec->getName();
        }
        frozen.push_back(s);
    }
    // Makes the comparison independent of the order of the entities in paper space.
    std::sort(frozen.begin(), frozen.end());
    EXPECT_EQ(frozen, (std::vector<std::string>{"2:MURI", "3:"})) << r.out;
    OdDbObjectPointer<OdDbLayerTable> lt(saved->getLayerTableId(), OdDb::kForRead);
    OdDbObjectPointer<OdDbLayerTableRecord> muri(lt->getAt("MURI"), OdDb::kForRead);
    ASSERT_TRUE(muri.object());
    // The other half of the check: a command that froze the layer for the whole drawing would fail
    // here.
    EXPECT_FALSE(muri->isFrozen());
}

// CLOGGETTO three times on the back window of the example house (x = 605..705 at y = 800): its
// sill lines on 2DFINESTRE_S go to VERDE, then to ROSSO, then back; the object is regenerated
// each time from its layer-change record.
TEST(LayerCommands, ObjectLayerChangesAreRecordedOnTheWindowAndUndoneByGoingBack)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::filesystem::path dir = cadhost_test::scratchDir() + "/cloggetto_house";
    cadhost_test::runExampleHouse(dir);
    // One save after each of the three changes, all from a single session, so each change works on
    // the result of the one before.
    const std::string saved[3] = {(dir / "c1.dxf").string(), (dir / "c2.dxf").string(), (dir / "c3.dxf").string()};
    // The pick at 655 is the middle of the window's 605 to 705. It stays valid for all three
    // commands because the window keeps its place when regenerated.
    const std::string script = "CLOGGETTO\n655,800\nVERDE\n\n" + cadhost_test::saveAs(saved[0]) +
                               "CLOGGETTO\n655,800\nROSSO\n\n" + cadhost_test::saveAs(saved[1]) +
                               "CLOGGETTO\n655,800\n2DFINESTRE_S\n\n" + cadhost_test::saveAs(saved[2]);
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"}, dir);
    args.push_back((dir / "casa.dxf").string());
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("cloggetto_house", script, args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Before the bar stand the strings of the layer-change record, after it the sorted layers of
    // the window's parts. The second record reads 2DFINESTRE_S,ROSSO and not VERDE,ROSSO: it keeps
    // the original layer and replaces the target. Going back to the original leaves no pair at
    // all, hence nothing before the bar.
    const std::string want[3] = {"2DFINESTRE_S,VERDE|2DFINESTRE_M 3DFINESTRE 3DFINESTRE_V EDFX_PFISSI_X VERDE",
                                 "2DFINESTRE_S,ROSSO|2DFINESTRE_M 3DFINESTRE 3DFINESTRE_V EDFX_PFISSI_X ROSSO",
                                 "|2DFINESTRE_M 2DFINESTRE_S 3DFINESTRE 3DFINESTRE_V EDFX_PFISSI_X"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const dxfcheck::Run read = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.errors or a.fixes:
    print("AUDIT", len(a.errors), len(a.fixes)); sys.exit(1)
app = 'EDFX11CAD$_$CAMBIOLAYER-'
for e in d.modelspace().query('INSERT'):
    if (round(e.dxf.insert.x, 6), round(e.dxf.insert.y, 6)) != (605.0, 800.0): continue
    pairs = [v[1] for v in e.get_xdata(app)] if e.has_xdata(app) else []
    print(",".join(pairs) + "|" + " ".join(sorted({v.dxf.layer for v in e.virtual_entities()})))
)", saved[i]});
        ASSERT_TRUE(read.ok()) << read.out << read.err;
        // The script prints a line for each INSERT at 605,800, so equality with a single line also
        // proves that the old window was not left beside the new one.
        EXPECT_EQ(read.out, want[i] + "\n");
    }
}

} // namespace
