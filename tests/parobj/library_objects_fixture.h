// The objects of the library under support/LIBRERIA as a table: each generated from its
// definition with the values given, and what its block and records must hold.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/gcdb.h"
#include "parobj/dis_aux.h"
#include "parobj/dis_interp.h"
#include "parobj/expr.h"
#include "parobj/varsection.h"
#include "parobj_fixture.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

inline const std::filesystem::path kLibrary =
    std::filesystem::path(EDFX_TEST_FIXTURES).parent_path().parent_path() / "support" / "LIBRERIA";
inline const char* const kFolders[] = {"APERTURE", "STRUTTURE", "SCALE", "SIMBOLI", "ARREDI"};

struct LibraryCase {
    const char* label; // the case's name
    const char* name;  // the definition
    int objectClass;
    int stairsBetweenFloors; // settings item SCALADINTER, -1 as the settings give it
    // Parameters set after the defaults, before evaluation.
    std::vector<std::pair<int, double>> values;
    // Entities of the block by type.
    std::map<std::string, int> counts;
    // Lines of the read-back that must be there.
    std::vector<std::string> lines;
    // Fixed points, drag edges, quantities, the two plan tags, outer and inner 3-D tags.
    int fixedPoints, dragEdges, quantities, tag2D, tag2D2, tag3DE, tag3DI;
    // A typology applied before the values.
    const char* typology = nullptr;
};

inline std::ostream& operator<<(std::ostream& o, const LibraryCase& c) { return o << c.label; }

class LibraryObjectTest : public ParObjTest, public ::testing::WithParamInterface<LibraryCase> {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        setSetupShort(261, 0); // no fixed-point marker
        EDFX_LIBOBJOPT* lib = openLibObjOptObject(false);
        ASSERT_TRUE(lib);
        lib->listForWrite().clear();
        for (const char* f : kFolders) lib->listForWrite().push_back((kLibrary / f).string());
        lib->close();
    }

    // Evaluates and generates the object as the insertion does once it is placed.
    void generate(const LibraryCase& k)
    {
        if (k.stairsBetweenFloors >= 0) setSetupShort(8, static_cast<int16_t>(k.stairsBetweenFloors));
        ctx = createParObjContext(k.name);
        fillSystemVariables(*ctx);
        ASSERT_EQ(loadDefinitionFile(*ctx, k.name), 1) << output();
        ASSERT_EQ(readVarSection(true, *ctx), 0) << output();
        deriveObjectClass(*ctx);
        EXPECT_EQ(ctx->objectClass, k.objectClass);
        ASSERT_EQ(readTipoSection(*ctx), 1) << output();
        for (const Typology& t : ctx->typologies) EXPECT_FALSE(t.values.empty()) << t.name;
        if (k.typology) ASSERT_EQ(applyNamedTypology(*ctx, k.typology), 1) << k.typology;
        for (const auto& [n, v] : k.values) {
            ParObjVariable* var = findVariable(n, ctx->variables);
            ASSERT_TRUE(var) << n;
            var->value = v;
        }
        const double unit = parObjUnitFactor();
        ASSERT_TRUE(evaluateCalculatedVariables(ctx->variables, unit)) << output();
        ASSERT_EQ(readPfissiSection(*ctx, true), 1) << output();
        ASSERT_EQ(readDragSection(*ctx), 1) << output();
        if (ctx->objectClass == 14 || ctx->objectClass == 15) updateStairSymbolValues(*ctx);
        ASSERT_TRUE(evaluateCalculatedVariables(ctx->variables, unit)) << output();
        for (auto* reader : {readIsoltrattSection, readComSection, readTabelleSection, readTagSections,
                             readPoligSection, readDetpoligSection, readSt3dplaneSection})
            ASSERT_EQ(reader(*ctx), 1) << output();
        ASSERT_EQ(findDefinitionSection("DIS", *ctx->definitionFile, true), 1);
        AAR_LAYERC layers;
        const int st = interpretDisSection(*ctx, layers, nullptr);
        EXPECT_TRUE(st == 1 || st == kDisDone) << st << output();
        ASSERT_FALSE(ctx->blockName.empty());
    }

    // The generated block inserted at the origin of model space.
    void insertAtOrigin()
    {
        const double at[3] = {0, 0, 0};
        ASSERT_EQ(makeDisEntity(odutBuildList(RTDXF0, "INSERT", 2, ctx->blockName.c_str(), 8, "0", 10, at, RTNONE)),
                  RTNORM);
    }
    // A fresh host and drawing for the next object of a table run in one test.
    void restart()
    {
        ctx.reset();
        TearDown();
        SetUp();
    }

    std::unique_ptr<ParObjContext> ctx;
};

inline int countOf(const ParObjPointList& l) { return static_cast<int>(l.size()); }
inline int countOf(VertexNode* v)
{
    int n = 0;
    for (; v; v = v->next) ++n;
    return n;
}

// Counts and key coordinates follow from the defaults (unit factor 1) or the values given.
inline const LibraryCase kCases[] = {
    // Window of one sash, 100 x 140 on a sill of 90 in a wall of 30: frame 6 thick from 5 to 11
    // inside the wall, glass in its middle; the lighting area is the glass.
    {"FINESTRA1", "FINESTRA1", 11, -1, {},
     {{"LINE", 5}, {"POLYLINE", 1}, {"TEXT", 1}, {"3DFACE", 5}},
     {"LINE 2DFINESTRE_M 0,0,0 0,30,0", "LINE 2DFINESTRE_M 100,0,0 100,30,0", "LINE 2DFINESTRE_S 0,30,0 100,30,0",
      "POLYLINE 2DFINESTRE_M 0,5,0 100,5,0 100,11,0 0,11,0 closed", "LINE 2DFINESTRE_M 6,8,0 94,8,0",
      "TEXT 2DFINESTRE_M 100x140 50,-12,0", "3DFACE 3DFINESTRE_V 6,8,96 94,8,96 94,8,224 6,8,224"},
     3, 4, 1, 2, 2, 4, 4},
    {"FINESTRA1_BAGNO", "FINESTRA1", 11, -1, {},
     {{"LINE", 5}, {"POLYLINE", 1}, {"TEXT", 1}, {"3DFACE", 5}},
     {"LINE 2DFINESTRE_M 60,0,0 60,30,0", "TEXT 2DFINESTRE_M 60x60 30,-12,0",
      "3DFACE 3DFINESTRE_V 6,8,156 54,8,156 54,8,204 6,8,204"},
     3, 4, 1, 2, 2, 4, 4, "finestra da bagno 60x60"},
    // Two sashes: a mullion in the middle and two panes.
    {"FINESTRA2", "FINESTRA2", 11, -1, {},
     {{"LINE", 8}, {"POLYLINE", 1}, {"TEXT", 1}, {"3DFACE", 7}},
     {"LINE 2DFINESTRE_M 6,8,0 67,8,0", "LINE 2DFINESTRE_M 73,8,0 134,8,0", "LINE 2DFINESTRE_M 67,5,0 67,11,0",
      "3DFACE 3DFINESTRE 67,5,96 73,5,96 73,5,224 67,5,224", "3DFACE 3DFINESTRE_V 6,8,96 67,8,96 67,8,224 6,8,224",
      "3DFACE 3DFINESTRE_V 73,8,96 134,8,96 134,8,224 73,8,224"},
     3, 4, 1, 2, 2, 4, 4},
    // French window: two leaves of 54 swinging inwards from the frame; the frame has no bottom
    // bar (that face is degenerate and left out).
    {"PORTAFIN", "PORTAFIN", 11, -1, {},
     {{"LINE", 4}, {"POLYLINE", 2}, {"ARC", 2}, {"TEXT", 1}, {"3DFACE", 5}},
     {"ARC 2DFINESTRE_M 6,5,0 54 270 360", "ARC 2DFINESTRE_M 114,5,0 54 180 270", "LINE 2DFINESTRE_M 6,5,0 6,-54,0",
      "LINE 2DFINESTRE_M 114,5,0 114,-54,0", "3DFACE 3DFINESTRE_V 6,8,6 60,8,6 60,8,234 6,8,234",
      "3DFACE 3DFINESTRE_V 60,8,6 114,8,6 114,8,234 60,8,234"},
     3, 6, 1, 2, 2, 4, 4},
    // Door of one leaf, 80 wide in a partition of 10: frame 5, leaf 70 hinged at (5, 0).
    {"PORTA1A", "PORTA1A", 11, -1, {},
     {{"LINE", 2}, {"POLYLINE", 3}, {"ARC", 1}, {"TEXT", 1}, {"3DFACE", 9}},
     {"LINE 2DPORTE_M 80,0,0 80,10,0", "POLYLINE 2DPORTE_M 5,0,0 9,0,0 9,-70,0 5,-70,0 closed",
      "ARC 2DPORTE_M 5,0,0 70 270 360", "TEXT 2DPORTE_M 80x210 40,10,0",
      "3DFACE 3DPORTE 5,-4,0 75,-4,0 75,-4,205 5,-4,205"},
     3, 5, 1, 2, 2, 4, 4},
    // The same door 90 wide: the leaf and the swing arc grow to 80, the far jamb moves to 90.
    {"PORTA1A_90", "PORTA1A", 11, -1, {{38, 90}},
     {{"LINE", 2}, {"POLYLINE", 3}, {"ARC", 1}, {"TEXT", 1}, {"3DFACE", 9}},
     {"LINE 2DPORTE_M 90,0,0 90,10,0", "POLYLINE 2DPORTE_M 85,0,0 90,0,0 90,10,0 85,10,0 closed",
      "POLYLINE 2DPORTE_M 5,0,0 9,0,0 9,-80,0 5,-80,0 closed", "ARC 2DPORTE_M 5,0,0 80 270 360",
      "TEXT 2DPORTE_M 90x210 45,10,0", "3DFACE 3DPORTE 5,0,0 85,0,0 85,0,205 5,0,205"},
     3, 5, 1, 2, 2, 4, 4},
    // Door of two leaves of 64, hinged on both jambs; the 3-D leaves come from a SERIE.
    {"PORTA2A", "PORTA2A", 11, -1, {},
     {{"LINE", 2}, {"POLYLINE", 4}, {"ARC", 2}, {"TEXT", 1}, {"3DFACE", 15}},
     {"ARC 2DPORTE_M 6,0,0 64 270 360", "ARC 2DPORTE_M 134,0,0 64 180 270",
      "POLYLINE 2DPORTE_M 129,0,0 134,0,0 134,-64,0 129,-64,0 closed",
      "3DFACE 3DPORTE 6,0,0 70,0,0 70,0,214 6,0,214", "3DFACE 3DPORTE 70,0,0 134,0,0 134,0,214 70,0,214"},
     3, 6, 1, 2, 2, 4, 4},
    // Sliding door: the leaf runs on the room side, overlapping the opening by 5 on each side.
    {"PORTASCO", "PORTASCO", 11, -1, {},
     {{"LINE", 5}, {"POLYLINE", 3}, {"TEXT", 1}, {"3DFACE", 6}},
     {"POLYLINE 2DPORTE_M -5,-1,0 85,-1,0 85,-5,0 -5,-5,0 closed", "LINE 2DPORTE_M 40,-15,0 -40,-15,0",
      "LINE 2DPORTE_M -40,-15,0 -20,-5,0", "LINE 2DPORTE_M -40,-15,0 -20,-25,0",
      "3DFACE 3DPORTE -5,-5,0 85,-5,0 85,-5,215 -5,-5,215"},
     3, 4, 1, 2, 2, 4, 4},
    // Entrance door 100 x 220 in a wall of 30: frame 8, leaf 84 hinged at (8, 0) over a
    // threshold 3 high across the wall between the frame's posts.
    {"PORTAING", "PORTAING", 11, -1, {},
     {{"LINE", 2}, {"POLYLINE", 4}, {"ARC", 1}, {"TEXT", 1}, {"3DFACE", 12}},
     {"POLYLINE 2DPORTE_M 8,0,0 92,0,0 92,30,0 8,30,0 closed", "POLYLINE 2DPORTE_M 8,0,0 14,0,0 14,-84,0 8,-84,0 closed",
      "ARC 2DPORTE_M 8,0,0 84 270 360", "TEXT 2DPORTE_M 100x220 50,30,0",
      "3DFACE 3DPORTE 8,-6,3 92,-6,3 92,-6,212 8,-6,212", "3DFACE 3DPORTE 8,0,3 92,0,3 92,30,3 8,30,3"},
     3, 5, 1, 2, 2, 4, 4},
    // Fixed window: posts of 7 at both jambs and a double pane between them, no leaf.
    {"FINFISSA", "FINFISSA", 11, -1, {},
     {{"LINE", 6}, {"POLYLINE", 2}, {"TEXT", 1}, {"3DFACE", 5}},
     {"POLYLINE 2DFINESTRE_M 0,5,0 7,5,0 7,12,0 0,12,0 closed", "LINE 2DFINESTRE_M 7,7.5,0 93,7.5,0",
      "LINE 2DFINESTRE_M 7,9.5,0 93,9.5,0", "3DFACE 3DFINESTRE_V 7,8.5,97 93,8.5,97 93,8.5,223 7,8.5,223"},
     3, 4, 1, 2, 2, 4, 4},
    // Tilt-and-turn window: the leaf of 88 swings in on the left; in elevation the marks of the
    // turn meet the hinged side at mid height, those of the tilt the bottom rail at mid width.
    {"FINANTARIB", "FINANTARIB", 11, -1, {},
     {{"LINE", 9}, {"POLYLINE", 1}, {"ARC", 1}, {"TEXT", 1}, {"3DFACE", 5}},
     {"LINE 2DFINESTRE_M 6,5,0 6,-83,0", "ARC 2DFINESTRE_M 6,5,0 88 270 360", "LINE 3DFINESTRE 94,4,96 6,4,160",
      "LINE 3DFINESTRE 94,4,224 6,4,160", "LINE 3DFINESTRE 94,4,224 50,4,96", "LINE 3DFINESTRE 6,4,224 50,4,96"},
     3, 5, 1, 2, 2, 4, 4},
    // Round arch of 100 springing at 180 in a straight wall of 30: the crown at 230, the
    // intrados in six faces through the wall; the holes in both faces follow the arch.
    {"ARCO", "ARCO", 11, -1, {},
     {{"LINE", 4}, {"TEXT", 1}, {"3DFACE", 9}},
     {"LINE 2DCONTORNI 0,0,0 100,0,0", "TEXT 2DAPERTURE_M 100x230 50,30,0",
      "3DFACE 3DAPERTURE_M 100,0,0 100,0,180 100,30,180 100,30,0",
      "3DFACE 3DAPERTURE_M 25,0,223.3 50,0,230 50,30,230 25,30,223.3"},
     3, 4, 1, 2, 2, 9, 9},
    // Roof window 78 x 98 in plan, placed on no pitch (the plane z = 0): a frame of 8 rising 12
    // above the plane around the glass, and the rectangle it cuts into its pitch.
    {"LUCERNARIO", "LUCERNARIO", 48, -1, {},
     {{"LINE", 2}, {"POLYLINE", 2}, {"TEXT", 1}, {"3DFACE", 9}},
     {"POLYLINE 2DFINESTRE_M 0,0,0 78,0,0 78,98,0 0,98,0 closed", "POLYLINE 2DFINESTRE_M 8,8,0 70,8,0 70,90,0 8,90,0 closed",
      "3DFACE 3DFINESTRE 0,0,0 78,0,0 78,0,12 0,0,12", "3DFACE 3DFINESTRE_V 8,8,12 70,8,12 70,90,12 8,90,12"},
     2, 6, 1, 0, 0, 0, 0},
    // Turned a quarter by its angle: the rectangle turns about the origin, the text with it.
    {"LUCERNARIO_RUOTATO", "LUCERNARIO", 48, -1, {{30, 1.5707963267948966}},
     {{"LINE", 2}, {"POLYLINE", 2}, {"TEXT", 1}, {"3DFACE", 9}},
     {"POLYLINE 2DFINESTRE_M 0,0,0 0,78,0 -98,78,0 -98,0,0 closed", "TEXT 2DFINESTRE_M 78x98 12,39,0"},
     2, 6, 1, 0, 0, 0, 0},
    {"VANO", "VANO", 11, -1, {},
     {{"LINE", 2}, {"TEXT", 1}, {"3DFACE", 4}},
     {"LINE 2DAPERTURE_M 90,0,0 90,30,0", "3DFACE 3DAPERTURE_M 90,0,210 0,0,210 0,30,210 90,30,210"},
     3, 4, 1, 2, 2, 4, 4},
    // Arch of chord 100 and rise 50 in a curved wall of inner radius 300 and thickness 30:
    // jambs at y = +-50 on the inner face, six faces of intrados up to the crown at 230.
    {"VANOARCO", "VANOARCO", 12, -1, {},
     {{"LINE", 2}, {"ARC", 2}, {"TEXT", 1}, {"3DFACE", 8}},
     {"LINE 2DAPERTURE_M 295.8,50,0 325.38,55,0", "LINE 2DAPERTURE_M 295.8,-50,0 325.38,-55,0",
      "ARC 2DCONTORNI 0,0,0 300 -9.59 9.59", "ARC 2DCONTORNI 0,0,0 330 -9.59 9.59",
      "3DFACE 3DAPERTURE_M 298.96,25,223.3 300,0,230 330,0,230 328.85,27.5,223.3"},
     1, 4, 1, 2, 2, 9, 9},
    // Corner window of 100 + 100 at a right-angled corner of walls 30 thick.
    {"FINANGOLO", "FINANGOLO", 18, -1, {},
     {{"LINE", 8}, {"TEXT", 1}, {"3DFACE", 2}},
     {"LINE 2DFINESTRE_M -70.71,70.71,0 -49.5,91.93,0", "LINE 2DFINESTRE_S 42.43,0,0 -49.5,-91.93,0",
      "3DFACE 3DFINESTRE_V 21.21,0,90 -60.1,81.32,90 -60.1,81.32,230 21.21,0,230"},
     2, 6, 1, 2, 2, 6, 6},
    // Pillars read only their first plan tag.
    {"PILASTRO_R", "PILASTRO_R", 17, -1, {},
     {{"POLYLINE", 1}, {"HATCH", 1}, {"TEXT", 1}, {"3DFACE", 6}},
     {"POLYLINE 2DPILASTRI -15,-20,0 15,-20,0 15,20,0 -15,20,0 closed", "HATCH 2DPILASTRI_X AR-CONC -15 -20 15 20",
      "3DFACE 3DCOLONNA -15,-20,300 15,-20,300 15,20,300 -15,20,300"},
     5, 4, 1, 4, 0, 0, 0},
    // A column of radius 20 (more than five units) is a cylinder of nine segments: 27 faces.
    {"PILASTRO_C", "PILASTRO_C", 17, -1, {},
     {{"CIRCLE", 1}, {"HATCH", 1}, {"TEXT", 1}, {"3DFACE", 27}},
     {"CIRCLE 2DPILASTRI 0,0,0 20", "HATCH 2DPILASTRI_X AR-CONC -20 -20 20 20",
      "3DFACE 3DCOLONNA 20,0,0 15.32,12.86,0 15.32,12.86,300 20,0,300"},
     3, 16, 1, 16, 0, 0, 0},
    // Stairs between floors: 18 risers share the height of 300; otherwise the riser of 17
    // gives the height. Treads of 30: 17 lines from the SERIE and a flight 510 long.
    {"SCALA_RETTA", "SCALA_RETTA", 14, 1, {},
     {{"POLYLINE", 1}, {"LINE", 20}, {"CIRCLE", 1}, {"TEXT", 1}},
     {"POLYLINE 2DSCALE 0,0,0 510,0,0 510,120,0 0,120,0 closed", "LINE 2DSCALE 480,0,0 480,120,0",
      "LINE 2DSCALE 15,60,0 495,60,0", "TEXT 2DSCALE 18 x 16.7 = 300.0 15,90,0"},
     3, 4, 1, 0, 0, 0, 0},
    {"SCALA_RETTA_ALZATA", "SCALA_RETTA", 15, 0, {},
     {{"POLYLINE", 1}, {"LINE", 20}, {"CIRCLE", 1}, {"TEXT", 1}},
     {"TEXT 2DSCALE 18 x 17.0 = 306.0 15,90,0"},
     3, 4, 1, 0, 0, 0, 0},
    // Camera: the cone of 50 degrees reaches the target 500 away.
    {"TMS_PROS", "TMS_PROS", 10, -1, {},
     {{"POLYLINE", 2}, {"LINE", 3}, {"TEXT", 1}},
     {"LINE PROSP_SEZ 0,0,0 -233.15,500,0", "LINE PROSP_SEZ -233.15,500,0 233.15,500,0", "TEXT PROSP_SEZ h=160 0,-20,0"},
     1, 4, 0, 0, 0, 0, 0},
    {"TMS_PROS_SENZA_MIRA", "TMS_PROS", 10, -1, {{36, 0}},
     {{"POLYLINE", 2}, {"LINE", 3}, {"TEXT", 1}},
     {"LINE PROSP_SEZ 0,0,0 46.63,100,0"},
     1, 4, 0, 0, 0, 0, 0},
    // Section line 300 long; the ticks at its ends come from a SERIE with a series variable.
    {"TMS_SEZ", "TMS_SEZ", 10, -1, {},
     {{"LINE", 3}, {"POLYLINE", 2}, {"TEXT", 2}},
     {"LINE EDFXSEZIONE -150,0,0 150,0,0", "LINE EDFXSEZIONE -150,0,0 -150,30,0", "LINE EDFXSEZIONE 150,0,0 150,30,0",
      "TEXT EDFXSEZIONE A 166,0,0"},
     3, 1, 0, 0, 0, 0, 0},
    {"TMS_SEZS", "TMS_SEZS", 10, -1, {},
     {{"LINE", 5}, {"POLYLINE", 1}, {"TEXT", 1}},
     {"LINE EDFXSEZIONE 0,0,0 0,70.71,0", "TEXT EDFXSEZIONE q=150 i=45 8,86.71,0"},
     1, 4, 0, 0, 0, 0, 0},
    // Furniture: the four legs of the table from two nested SERIE.
    {"TAVOLO", "TAVOLO", 10, -1, {},
     {{"POLYLINE", 1}, {"3DFACE", 22}},
     {"POLYLINE 2DARREDI 0,0,0 160,0,0 160,90,0 0,90,0 closed", "3DFACE 3DARREDI 0,0,75 160,0,75 160,90,75 0,90,75",
      "3DFACE 3DARREDI 154,84,0 160,84,0 160,84,71 154,84,71"},
     3, 4, 1, 0, 0, 0, 0},
    {"LETTO", "LETTO", 10, -1, {},
     {{"POLYLINE", 3}, {"LINE", 2}, {"3DFACE", 12}},
     {"POLYLINE 2DARREDI 0,0,0 160,0,0 160,200,0 0,200,0 closed", "POLYLINE 2DARREDI 85,15,0 150,15,0 150,55,0 85,55,0 closed"},
     3, 4, 1, 0, 0, 0, 0},
    {"ARMADIO", "ARMADIO", 10, -1, {},
     {{"POLYLINE", 1}, {"LINE", 9}, {"3DFACE", 6}},
     {"LINE 2DARREDI 150,90,0 180,60,0", "LINE 2DARREDI 120,0,0 120,60,0"},
     2, 4, 1, 0, 0, 0, 0},
    {"ARMADIO_2_ANTE", "ARMADIO", 10, -1, {{38, 100}, {51, 2}},
     {{"POLYLINE", 1}, {"LINE", 6}, {"3DFACE", 6}},
     {"LINE 2DARREDI 0,60,0 25,85,0", "LINE 2DARREDI 50,0,0 50,60,0"},
     2, 4, 1, 0, 0, 0, 0},
};
