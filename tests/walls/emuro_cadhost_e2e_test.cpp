// EMURO through the console host on the example house: a niche, a projection, a thickness and a
// whole facade moved, each face left where a hand computation puts it (the saved drawing read
// by ezdxf); a door standing in the stretch moves with its face and is cut into it again; the
// refusals and a failed step leave the drawing exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parobj/dis_aux.h"
#include "parobj/dis_interp.h"
#include "parobj/expr.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"
#include "projectdata/settings_objects.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_edit_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/edits/wall_move_face.h"
#include "walls/edits/wall_removal.h"

using namespace wallgraph_test;
using namespace walledit_test;

namespace {

std::string path(const std::string& name) { return cadhost_test::scratchDir() + "/emuro_" + name + ".dxf"; }

cadhost_test::HostRun run(const std::string& name, const std::string& script, const std::string& drawing = "")
{
    return runScript("emuro_", name, script, drawing);
}

// The inner face of the first room's outer wall (y 0, x 0 to 495) with the stretch 150 to 250
// moved to y: its two pieces, two return faces and the moved face.
std::vector<Face> withStretchAt(double y)
{
    return houseWith({{kExt, 0, 0, 495, 0}}, {{kExt, 0, 0, 150, 0},
                                              {kExt, 250, 0, 495, 0},
                                              {kExt, 150, y, 150, 0},
                                              {kExt, 250, y, 250, 0},
                                              {kExt, 150, y, 250, y}});
}

std::string undoPart(const std::string& dxf) { return cadhost_test::savedDrawingPart(dxf); }

std::string handleOf(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    for (const resbuf* p = l.get(); p; p = p->rbnext)
        if (p->restype == 5) return p->resval.rstring;
    return {};
}

// The house with doors through the first room's outer wall (jambs A, B on its inner face at
// y 0, C, D on the outer one at y -30), cut into both faces; `broken` adds one whose outer
// jambs lie on no face. The door's handle goes into `door`.
std::string houseWithDoors(const std::string& name, bool broken, std::string& door)
{
    run(name + "_base", house());
    savedlines::openSavedDrawing(path(name + "_base"));
    ads_name d;
    EXPECT_TRUE(opening(straightOpening(170, 230, 0, -30), d));
    addClassCode(d, kAperturaStraight);
    door = handleOf(d);
    if (broken) {
        ads_name b;
        EXPECT_TRUE(opening(straightOpening(235, 245, 0, -40), b));
        addClassCode(b, kAperturaStraight);
    }
    const std::string in = path(name + "_in");
    savedlines::saveCurrentDrawing(in);
    gch::resetHost();
    return in;
}

// The library's one-leaf door 80 wide, generated as its insertion does once it is placed, in
// the wall of 30 with one jamb at x 250 and turned to run toward x 170, its plan jambs across
// the wall from the inner face; its faces are then cut at it.
bool libraryDoor(ads_name out)
{
    EDFX_LIBOBJOPT* lib = openLibObjOptObject(false);
    if (!lib) return false;
    lib->listForWrite().clear();
    lib->listForWrite().push_back(std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/APERTURE");
    lib->close();
    std::unique_ptr<ParObjContext> c = createParObjContext("PORTA1A");
    fillSystemVariables(*c);
    if (loadDefinitionFile(*c, "PORTA1A") != 1 || readVarSection(true, *c) != 0) return false;
    deriveObjectClass(*c);
    if (readTipoSection(*c) != 1) return false;
    setVariable(1, kVarReserved, 0, 'R', "", 30.0, "", 0, 0, c->variables);
    const double unit = parObjUnitFactor();
    if (!evaluateCalculatedVariables(c->variables, unit) || readPfissiSection(*c, true) != 1 ||
        readDragSection(*c) != 1 || !evaluateCalculatedVariables(c->variables, unit))
        return false;
    for (auto* reader : {readIsoltrattSection, readComSection, readTabelleSection, readTagSections, readPoligSection,
                         readDetpoligSection, readSt3dplaneSection})
        if (reader(*c) != 1) return false;
    if (findDefinitionSection("DIS", *c->definitionFile, true) != 1) return false;
    AAR_LAYERC layers;
    interpretDisSection(*c, layers, nullptr);
    if (c->blockName.empty()) return false;
    c->insertLayer = "EDFX2DPORTE$0";
    c->insertionPoint[0] = 250;
    c->rotation = gPi;
    if (writeParObjInsert(*c) != 1 || gcdbEntLast(out) != RTNORM) return false;
    cutWallsAtObject(out, 0.0, false);
    return true;
}

} // namespace

TEST(EmuroThroughHost, MovesTheStretchOrTheWholeFacade)
{
    struct Case {
        const char* name;
        const char* answers; // after the pick
        std::vector<Face> want;
        // Before the command; the face is picked at the prompt unless this selects it.
        std::string before = "";
        bool preselected = false;
    } cases[] = {
        // A niche 10 deep: the stretch moves toward the outer face.
        {"niche", "150\n100\nInterno\n10\n", withStretchAt(-10)},
        // The same with the face selected first: no prompt for it.
        {"preselected", "150\n100\nInterno\n10\n", withStretchAt(-10), "PICKSET\n100,0\n\n", true},
        // A line selected first that is no wall face: the face is asked for.
        {"preselected_other", "150\n100\nInterno\n10\n", withStretchAt(-10), "PICKSET\n1200,-1000\n\n"},
        // The wall thickness typed: the moved face lies 20 from the outer face at y -30.
        {"thickness", "150\n100\nSpessore\n20\n", withStretchAt(-10)},
        // A projection of 15 into the room, then back to a niche and again to a projection.
        {"projection", "150\n100\nInterno\nEsterno\n15\n", withStretchAt(15)},
        // From the thickness back to the amount, outward.
        {"thickness_then_amount", "150\n100\nSpessore\nSpostamento\n15\n", withStretchAt(15)},
        // Enter: the whole facade, the faces that met its ends carried to the new line.
        {"whole", "\nInterno\n10\n",
         houseWith({{kExt, 0, 0, 495, 0}, {kExt, 0, 395, 0, 0}, {kPart, 495, 0, 495, 395}},
                   {{kExt, 0, -10, 495, -10}, {kExt, 0, 395, 0, -10}, {kPart, 495, -10, 495, 395}})},
    };
    for (const Case& c : cases) {
        const std::string name = c.name, before = path(name + "_before"), after = path(name + "_after");
        const std::string pick = c.before + (c.preselected ? "EMURO\n" : "EMURO\n100,0\n");
        // The line selected in the other case lies away from the walls.
        const std::string other = "LINE\n1100,-1000\n1300,-1000\n\n";
        cadhost_test::HostRun r =
            run(name, house() + other + saveAs(before) + pick + c.answers + saveAs(after) + "U\n");
        expectFaces(savedlines::savedLines(after), c.want, savedlines::savedLines(before), name);
        EXPECT_TRUE(undoPart(path(name)) == undoPart(before)) << name << ": U did not give the drawing back";
        EXPECT_EQ(r.out.find("Facciata non modificata"), std::string::npos) << name << r.out;
    }
}

TEST(EmuroThroughHost, ADoorInTheStretchMovesWithItsFace)
{
    std::string door;
    const std::string in = houseWithDoors("door", false, door);
    const std::string before = path("door_before");
    // A niche 10 deep, then the same stretch given the thickness 20 once more: nothing moves.
    run("door", "INTERROMPI\nTutto\n" + saveAs(before) + "EMURO\n100,0\n150\n100\nInterno\n10\n", in);
    std::vector<Face> want =
        houseWith({{kExt, 0, 0, 495, 0}, {kExt, -30, -30, 1030, -30}}, {{kExt, 0, 0, 150, 0},
                                                                        {kExt, 250, 0, 495, 0},
                                                                        {kExt, 150, -10, 150, 0},
                                                                        {kExt, 250, -10, 250, 0},
                                                                        {kExt, 150, -10, 170, -10},
                                                                        {kExt, 230, -10, 250, -10},
                                                                        {kExt, -30, -30, 170, -30},
                                                                        {kExt, 230, -30, 1030, -30}});
    expectFaces(savedlines::savedLines(path("door")), want, savedlines::savedLines(before), "door");

    // The door's record follows the inner face; its outer jambs and its thickness of 20 stay.
    savedlines::openSavedDrawing(path("door"));
    ads_name d;
    ASSERT_EQ(gcdbHandEnt(door.c_str(), d), RTNORM);
    AperturaTag* t = readAperturaTag(d);
    ASSERT_TRUE(t);
    const double want3[][3] = {{170, -10, 0}, {230, -10, 0}, {170, -30, 0}, {230, -30, 0}, {170, -10, 0}};
    const double* got3[] = {t->A.data(), t->B.data(), t->C.data(), t->D.data(), t->insertion.data()};
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got3[k][i], want3[k][i], 1e-9) << k;
    EXPECT_NEAR(t->value6, 20.0, 1e-9);
    for (const VertexNode* v = t->faceOutline[0]; v; v = v->next) EXPECT_NEAR(v->y, -10.0, 1e-9);
    freeAperturaTagList(t);
    gch::resetHost();
}

TEST(EmuroThroughHost, NothingChangesWhenItCannotOrNeedNot)
{
    std::string door;
    const std::string broken = houseWithDoors("broken", true, door);
    struct Case {
        const char* name;
        std::string drawing;
        std::string answers;
        const char* message; // null: none
    } cases[] = {
        // The thickness measured: the facade stays where it is.
        {"same_thickness", house(), "EMURO\n100,0\n150\n100\nSpessore\n30\n", nullptr},
        {"zero_amount", house(), "EMURO\n100,0\n150\n100\n0\n", nullptr},
        {"cancel_pick", house(), "EMURO\n*cancel*\n", nullptr},
        {"cancel_distance", house(), "EMURO\n100,0\n*cancel*\n", nullptr},
        {"cancel_width", house(), "EMURO\n100,0\n150\n*cancel*\n", nullptr},
        {"cancel_drag", house(), "EMURO\n100,0\n150\n100\nInterno\n*cancel*\n", nullptr},
        // A stretch longer than the facade is asked again.
        {"too_long", house(), "EMURO\n100,0\n600\n*cancel*\n", "Il tratto esce dalla facciata, lunga 495"},
        {"too_wide", house(), "EMURO\n100,0\n150\n400\n*cancel*\n", "Il tratto esce dalla facciata, lunga 495"},
        // A face with nothing across it.
        {"alone", "-LAYER\nMake\nEDFX2DMURI$0\n\nLINE\n0,0\n100,0\n\n", "EMURO\n50,0\n", kMsgNoOppositeFacade},
        // The door stands half in the stretch.
        {"partly", broken, "INTERROMPI\nTutto\nEMURO\n100,0\n190\n100\n", kMsgPartlyCoveredOpenings},
        // The second door's outer jambs lie on no face: its faces cannot be joined, so the first
        // door, already joined, is cut again.
        {"rejoin_fails", broken, "INTERROMPI\nTutto\nEMURO\n100,0\n150\n100\nInterno\n10\n", kMsgOpeningsNotModified},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("none_") + c.name, before = path(name + "_before");
        const bool cutFirst = c.answers.rfind("INTERROMPI", 0) == 0;
        const std::string answers = cutFirst ? c.answers.substr(std::string("INTERROMPI\nTutto\n").size()) : c.answers;
        const std::string script = cutFirst ? "INTERROMPI\nTutto\n" + saveAs(before) + answers
                                            : (c.drawing == broken ? "" : c.drawing) + saveAs(before) + answers;
        cadhost_test::HostRun r = run(name, script, c.drawing == broken ? broken : "");
        if (c.message) {
            EXPECT_NE(r.out.find(c.message[0] == '\n' ? c.message + 1 : c.message), std::string::npos)
                << name << ": " << r.out;
        }
        EXPECT_TRUE(undoPart(path(name)) == undoPart(before)) << name << ": the drawing changed\n" << r.out;
    }
}

TEST(EmuroThroughHost, ALibraryDoorInTheStretchMovesWithItsFace)
{
    run("library_base", house());
    savedlines::openSavedDrawing(path("library_base"));
    ads_name d;
    ASSERT_TRUE(libraryDoor(d));
    const std::string door = handleOf(d);
    const std::string in = path("library_in"), before = path("library_before");
    savedlines::saveCurrentDrawing(in);
    gch::resetHost();
    // The thickness typed: 20 left between the moved face and the outer one.
    run("library", saveAs(before) + "EMURO\n100,0\n150\n100\nSpessore\n20\n", in);
    const std::vector<Face> was = savedlines::savedLines(before);
    expectFaces(
        was,
        houseWith(
            {{kExt, 0, 0, 495, 0}, {kExt, -30, -30, 1030, -30}},
            {{kExt, 0, 0, 170, 0}, {kExt, 250, 0, 495, 0}, {kExt, -30, -30, 170, -30}, {kExt, 250, -30, 1030, -30}}),
        was, "library_before");
    expectFaces(savedlines::savedLines(path("library")),
                houseWith({{kExt, 0, 0, 495, 0}, {kExt, -30, -30, 1030, -30}}, {{kExt, 0, 0, 150, 0},
                                                                                {kExt, 250, 0, 495, 0},
                                                                                {kExt, 150, -10, 150, 0},
                                                                                {kExt, 250, -10, 250, 0},
                                                                                {kExt, 150, -10, 170, -10},
                                                                                {kExt, -30, -30, 170, -30},
                                                                                {kExt, 250, -30, 1030, -30}}),
                was, "library");
    savedlines::openSavedDrawing(path("library"));
    ASSERT_EQ(gcdbHandEnt(door.c_str(), d), RTNORM);
    AperturaTag* t = readAperturaTag(d);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->C[1], -10, 1e-9);
    EXPECT_NEAR(t->D[1], -10, 1e-9);
    EXPECT_NEAR(t->A[1], -30, 1e-9);
    EXPECT_NEAR(t->insertion[1], -10, 1e-9);
    EXPECT_NEAR(t->value6, 20, 1e-9);
    freeAperturaTagList(t);
    gch::resetHost();
}
