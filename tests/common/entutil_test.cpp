// Entity helpers on entities made through the host's entity-list functions in a test drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/rbutil.h"
#include "common_host_fixture.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_layers.h"
#include "projectdata/wallutil.h"

namespace {

// Makes entities in a test drawing from lists of group codes and checks the helpers that read,
// select, classify and change them. The functions make, line and arc return the name of the entity
// just made, which the tests pass to the helper and often read back afterwards. A selection helper
// that returns 1 leaves a set for the test to free, while one that returns 0 leaves none, and
// several tests confirm this by counting the open sets. Messages are checked in the captured
// output, and settings come from fields such as texts, shorts and wallLayers unless a test
// switches to those of the drawing.
class EntUtil : public CommonHostTest {
protected:
    // The base class goes first because the registration needs its drawing. An application name
    // has to be registered before an entity can carry extended data under it.
    void SetUp() override
    {
        CommonHostTest::SetUp();
        for (const char* app : {kAppRectangLine, kAppParametri, kAppModeScale, "EDFX5$_$DATITIPOMURO-"})
            gcdbRegApp(app);
    }
    // Makes an entity from a list (released here); its name, or {0, 0} when refused.
    struct Name {
        // An ads_name is an array, which a function cannot return by value; wrapped in a struct it
        // can be returned and copied.
        ads_name n = {0, 0};
    };
    // Hands back the status without asserting, which suits records such as BLOCK and ENDBLK that
    // leave no entity name to fetch. The list is released here, so the caller must not touch it
    // again.
    int makeStatus(resbuf* list)
    {
        int st = gcdbEntMake(list);
        odutRelRb(list);
        return st;
    }
    // The name is fetched straight after the making, since gcdbEntLast answers with the latest
    // entity of the drawing.
    Name make(resbuf* list)
    {
        Name r;
        EXPECT_EQ(gcdbEntMake(list), RTNORM);
        odutRelRb(list);
        gcdbEntLast(r.n);
        return r;
    }
    // With an application name the line also gets an extended data section: -3 opens it, 1001
    // names the application and 1000 holds a string. The tests use this to mark a line as a
    // construction line.
    Name line(const char* layer, double x0, double y0, double x1, double y1, const char* app = nullptr)
    {
        double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        if (app) return make(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, -3, 1001, app, 1000, "x", RTNONE));
        return make(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, RTNONE));
    }
    // An arc about the origin from angle 0 to 1.5; the angles are in radians.
    Name arc(const char* layer, double r)
    {
        double c[3] = {0, 0, 0};
        return make(odutBuildList(RTDXF0, "ARC", 8, layer, 10, c, 40, r, 50, 0.0, 51, 1.5, RTNONE));
    }
    int setLength(const ads_name ss)
    {
        // Starts at -1 so that a failed call cannot be mistaken for an empty set.
        int32_t n = -1;
        gcedSSLength(ss, &n);
        return n;
    }
};

TEST_F(EntUtil, ReadersCheckTheKind)
{
    Name l = line("0", 1, 2, 3, 4);
    double c[3] = {5, 5, 0};
    Name ci = make(odutBuildList(RTDXF0, "CIRCLE", 10, c, 40, 2.5, RTNONE));
    Name a = arc("0", 7);

    // Filled with 9 beforehand, so the expected values can only come from the reader.
    double s[3] = {9, 9, 9}, e[3] = {9, 9, 9};
    EXPECT_EQ(readLineEntity(l.n, s, e), 1);
    EXPECT_DOUBLE_EQ(s[1], 2);
    EXPECT_DOUBLE_EQ(e[0], 3);
    ArcRecord r{{9, 9, 9}, 9, 9, 9};
    EXPECT_EQ(readCircleEntity(ci.n, &r), 1);
    EXPECT_DOUBLE_EQ(r.center[0], 5);
    EXPECT_DOUBLE_EQ(r.radius, 2.5);
    double corners[4][3] = {};
    double normal[3] = {};
    EXPECT_EQ(readArcEntity(a.n, &r, normal), 1);
    EXPECT_DOUBLE_EQ(r.radius, 7);
    EXPECT_DOUBLE_EQ(r.endAngle, 1.5);
    // The list gave no extrusion direction, so the arc has the default normal, the Z axis.
    EXPECT_DOUBLE_EQ(normal[2], 1);

    // Another kind: 0, outputs untouched.
    double u[3] = {-1, -1, -1};
    EXPECT_EQ(readLineEntity(ci.n, u, u), 0);
    EXPECT_EQ(readCircleEntity(l.n, &r), 0);
    EXPECT_EQ(read3dFaceCorners(a.n, corners), 0);
    EXPECT_EQ(readArcEntity(ci.n, &r, nullptr), 0);
    EXPECT_DOUBLE_EQ(u[0], -1);
    // Still the radius of the arc read earlier: the failed circle and arc readings in between
    // wrote nothing.
    EXPECT_DOUBLE_EQ(r.radius, 7);
    gcdbEntDel(l.n);
    EXPECT_EQ(readLineEntity(l.n, u, u), 0); // erased
    ads_name bogus = {0, 0};
    EXPECT_EQ(readArcEntity(bogus, &r), 0);
}

TEST_F(EntUtil, FaceCorners)
{
    double p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_EQ(makeStatus(odutBuildList(RTDXF0, "3DFACE", 8, "Facciata Nord", 10, p[0], 11, p[1], 12, p[2], 13, p[3],
                                       RTNONE)),
              RTNORM);
    Name f;
    gcdbEntLast(f.n);
    double corners[4][3] = {};
    // The layer is optional; the first call leaves it out and the second asks for it.
    EXPECT_EQ(read3dFaceCorners(f.n, corners), 1);
    EXPECT_DOUBLE_EQ(corners[2][1], 1);
    EXPECT_DOUBLE_EQ(corners[3][0], 0);
    std::string layer;
    EXPECT_EQ(read3dFaceCorners(f.n, corners, &layer), 1);
    EXPECT_EQ(layer, "Facciata Nord");
    // Held open for write, erased: unreadable, outputs untouched.
    OdDbObjectId id;
    ASSERT_EQ(gcdbGetObjectId(id, f.n), eOk);
    {
        // While this pointer holds the face open for write, the helper cannot open it to read. The
        // block must end before the deletion below, which needs the face closed.
        OdDbObjectPointer<OdDbEntity> open(id, OdDb::kForWrite);
        // A marker that shows both failed readings, the one here and the one after the deletion,
        // left the layer name alone.
        layer = "-";
        EXPECT_EQ(read3dFaceCorners(f.n, corners, &layer), 0);
    }
    gcdbEntDel(f.n);
    EXPECT_EQ(read3dFaceCorners(f.n, corners, &layer), 0);
    EXPECT_EQ(layer, "-");
    EXPECT_DOUBLE_EQ(corners[2][1], 1);
}

TEST_F(EntUtil, XdataOfOneApplication)
{
    Name plain = line("0", 0, 0, 1, 0);
    Name marked = line("0", 0, 0, 1, 0, kAppRectangLine);
    // Null when the entity has no data under that application, even if it has data under another,
    // as the last check shows. A list that is returned belongs to the caller, who releases it with
    // odutRelRb.
    EXPECT_EQ(getEntityXdata(plain.n, kAppRectangLine), nullptr);
    resbuf* l = getEntityXdata(marked.n, "edfx13cad$_$rectangline-");
    ASSERT_NE(l, nullptr);
    EXPECT_NE(findXdataApp(l, kAppRectangLine), nullptr);
    EXPECT_NE(findResbufByCode(l, 8), nullptr); // the entity's own groups come along
    odutRelRb(l);
    EXPECT_EQ(getEntityXdata(marked.n, kAppParametri), nullptr);
}

TEST_F(EntUtil, TypeAndEffectiveColour)
{
    {
        // An off layer is written in DXF with a negative colour number, so the 5 expected below
        // also shows that the sign is not passed on. The inner block closes the record before the
        // layer is used.
        OdDbObjectPointer<OdDbLayerTableRecord> rec(db()->getOrCreateLayer("SPENTO"), OdDb::kForWrite);
        rec->setColorIndex(5);
        rec->setIsOff(true);
    }
    Name byLayer = line("SPENTO", 0, 0, 1, 0);
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    // Group 62 gives this line its own colour, 3, which wins over the 5 of its layer.
    Name red = make(odutBuildList(RTDXF0, "LINE", 8, "SPENTO", 62, 3, 10, a, 11, b, RTNONE));
    std::string type;
    int color = 0;
    getEntityTypeAndColor(byLayer.n, type, &color);
    EXPECT_EQ(type, "LINE");
    EXPECT_EQ(color, 5);
    getEntityTypeAndColor(red.n, type, &color);
    EXPECT_EQ(color, 3);
    getEntityTypeAndColor(red.n, type, nullptr);
    ads_name bogus = {0, 0};
    // An entity that cannot be found gives an empty type, clearing the "LINE" left from the
    // previous call.
    getEntityTypeAndColor(bogus, type, &color);
    EXPECT_EQ(type, "");
}

TEST_F(EntUtil, ParametricObjectClassCode)
{
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    Name none = line("0", 0, 0, 1, 0);
    // The class code is the 1070 value that follows the string "TIPO", here 12.
    Name obj = make(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, -3, 1001, kAppParametri, 1000, "FINESTRA", 1000, "TIPO",
                                  1070, 12, RTNONE));
    // The same data and the same 12, but the first string marks the object as temporary, and the
    // answer is -1 as for an entity without the data.
    Name temp = make(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, -3, 1001, kAppParametri, 1000, "$$temp$$__$$", 1000,
                                   "TIPO", 1070, 12, RTNONE));
    EXPECT_EQ(getParametricObjectClassCode(none.n), -1);
    EXPECT_EQ(getParametricObjectClassCode(obj.n), 12);
    EXPECT_EQ(getParametricObjectClassCode(temp.n), -1);
}

TEST_F(EntUtil, CheckTypeAndLayerMessages)
{
    Name l = line("MURI", 0, 0, 1, 0);
    // Type and layer are compared without regard to case.
    EXPECT_EQ(checkEntityTypeAndLayer(l.n, "line", "muri", true), 1);
    EXPECT_EQ(checkEntityTypeAndLayer(l.n, "ARC", "MURI", false), 0);
    // The silent call is tested first, as this check needs an output in which no earlier call has
    // printed the message.
    EXPECT_EQ(output().find("Entità"), std::string::npos);
    EXPECT_EQ(checkEntityTypeAndLayer(l.n, "ARC", "MURI", true), 0);
    EXPECT_NE(output().find("Entità non è una ARC"), std::string::npos);
    EXPECT_EQ(checkEntityTypeAndLayer(l.n, "LINE", "ALTRO", true), 0);
    EXPECT_NE(output().find("Entità non è su un layer valido"), std::string::npos);
}

TEST_F(EntUtil, SelectionsByTypeAndLayer)
{
    line("2DMURI", 0, 0, 1, 0);
    line("2DMURI", 0, 1, 1, 1, kAppRectangLine);
    line("ALTRO", 0, 2, 1, 2);
    ads_name ss;
    // The third argument asks for the message when nothing is found. The last one leaves out lines
    // marked with kAppRectangLine, so the same layer gives 2 entities here and 1 below.
    ASSERT_EQ(selectAllOfTypeOnLayer("LINE", "2DMURI", true, ss, false), 1);
    EXPECT_EQ(setLength(ss), 2);
    gcedSSFree(ss);
    ASSERT_EQ(selectAllOfTypeOnLayer("LINE", "2dmuri", true, ss, true), 1);
    EXPECT_EQ(setLength(ss), 1); // the construction line is left out
    gcedSSFree(ss);
    ASSERT_EQ(selectAllOfType("LINE", true, ss), 1);
    EXPECT_EQ(setLength(ss), 3);
    gcedSSFree(ss);

    // No set is left to free after a 0, so ss can be passed on to the next call as it is.
    EXPECT_EQ(selectAllOfType("CIRCLE", false, ss), 0);
    EXPECT_EQ(output().find("Non esistono"), std::string::npos);
    EXPECT_EQ(selectAllOfType("CIRCLE", true, ss), 0);
    EXPECT_NE(output().find("Non esistono CIRCLE nel disegno"), std::string::npos);
    EXPECT_EQ(selectAllOfTypeOnLayer("ARC", "2DMURI", true, ss, true), 0);
    EXPECT_NE(output().find("Non esistono ARC sul layer 2DMURI"), std::string::npos);
    // Names longer than any fixed buffer are simply not found.
    EXPECT_EQ(selectAllOfTypeOnLayer("LINE", std::string(600, 'L'), false, ss, false), 0);
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);

    // Erases both lines of the layer, the construction line too. The one found afterwards is the
    // line on ALTRO.
    eraseEntitiesOfTypeOnLayer("LINE", "2DMURI");
    EXPECT_EQ(selectAllOfTypeOnLayer("LINE", "2DMURI", false, ss, false), 0);
    ASSERT_EQ(selectAllOfType("LINE", false, ss), 1);
    EXPECT_EQ(setLength(ss), 1);
    gcedSSFree(ss);
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);
}

TEST_F(EntUtil, ObjectSelectionsAndSetsOfIds)
{
    const Name a = line("0", 0, 0, 1, 0), b = line("0", 0, 5, 1, 5);
    const OdDbObjectId ida = objectIdOf(a.n), idb = objectIdOf(b.n);
    ASSERT_FALSE(ida.isNull());
    const ads_name none = {0, 0};
    EXPECT_TRUE(objectIdOf(none).isNull());
    // Enter at once chooses nothing, which is no failure; Escape is.
    std::vector<OdDbObjectId> ids{ida};
    // The vector starts with one id to show that an empty choice clears it and does not add to it.
    feed({""});
    EXPECT_EQ(selectObjects(ids), RTNORM);
    EXPECT_TRUE(ids.empty());
    feed({"*cancel*"});
    EXPECT_EQ(selectObjects(ids), RTCAN);
    // In the order chosen, with the command's own prompts.
    const std::string ha = "#" + ida.handle().ascii(), hb = "#" + idb.handle().ascii();
    // The picks b and a give {b, a}; R switches to removal and takes b out, leaving {a}; A
    // switches back and adds b at the end, giving {a, b}. The empty string is the Enter that
    // finishes.
    feed({hb, ha, "R", hb, "A", hb, ""});
    ASSERT_EQ(selectObjects(ids, "\nScegli:", "\nTogli:"), RTNORM);
    EXPECT_EQ(ids, (std::vector<OdDbObjectId>{ida, idb}));
    EXPECT_NE(output().find("Scegli:"), std::string::npos);
    EXPECT_NE(output().find("Togli:"), std::string::npos);
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);

    ads_name ss;
    // The repeated id is dropped and the first occurrence keeps its place, so the set holds b and
    // then a.
    ASSERT_EQ(makeSelectionSet({idb, ida, idb}, ss), RTNORM);
    EXPECT_EQ(setLength(ss), 2);
    ads_name first;
    ASSERT_EQ(gcedSSName(ss, 0, first), RTNORM);
    EXPECT_EQ(objectIdOf(first), idb);
    gcedSSFree(ss);
    // No ids still make a valid set of length 0, which has to be freed like any other.
    ASSERT_EQ(makeSelectionSet({}, ss), RTNORM);
    EXPECT_EQ(setLength(ss), 0);
    gcedSSFree(ss);
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);
}

TEST_F(EntUtil, Highlight)
{
    Name l = line("0", 0, 0, 1, 0);
    // Mode 0 highlights; modes 1 and 2 both take the highlight away.
    highlightEntity(l.n, 1); // not highlighted: stays so
    EXPECT_FALSE(isEntityHighlighted(l.n));
    highlightEntity(l.n, 0);
    EXPECT_TRUE(isEntityHighlighted(l.n));
    highlightEntity(l.n, 2);
    EXPECT_FALSE(isEntityHighlighted(l.n));
    highlightEntity(l.n, 0);
    // Erased while highlighted: the query answers false for an entity that can no longer be opened
    // normally.
    gcdbEntDel(l.n);
    EXPECT_FALSE(isEntityHighlighted(l.n));
    ads_name bogus = {0, 0};
    highlightEntity(bogus, 0); // nothing to open: nothing happens
    EXPECT_FALSE(isEntityHighlighted(bogus));
}

TEST_F(EntUtil, AppendToModelSpace)
{
    OdSmartPtr<OdDbLine> l = OdDbLine::createObject();
    // Gives the new line the drawing's current defaults, such as layer and colour, before it is
    // appended.
    l->setDatabaseDefaults(db());
    l->setStartPoint(OdGePoint3d(0, 0, 0));
    l->setEndPoint(OdGePoint3d(10, 0, 0));
    OdDbObjectId id;
    EXPECT_EQ(appendToModelSpace(l.get(), &id), 0);
    EXPECT_FALSE(id.isNull());
    ads_name n;
    // Reading the line back by name shows that it is in the drawing and can be opened as soon as
    // the helper returns.
    gchIdToName(id, n);
    double s[3], e[3];
    EXPECT_EQ(readLineEntity(n, s, e), 1);
    EXPECT_DOUBLE_EQ(e[0], 10);
    EXPECT_NE(appendToModelSpace(nullptr, &id), 0);
}

TEST_F(EntUtil, TextBoxOfTheUnrotatedText)
{
    double o[3] = {50, 50, 0};
    // The box is measured from the list alone, with no entity made. This text is placed at (50,
    // 50) and turned by 1 radian, and neither must show in the result.
    resbuf* shortText = odutBuildList(RTDXF0, "TEXT", 1, "AB", 7, "STANDARD", 40, 10.0, 10, o, 50, 1.0, RTNONE);
    // Names a style that is not in the drawing and gives no insertion point or rotation, yet still
    // gets a box. Four characters against two at the same height must be twice as wide.
    resbuf* longText = odutBuildList(RTDXF0, "TEXT", 1, "ABCD", 7, "NONESISTE", 40, 10.0, RTNONE);
    double lo[3], hi[3], lo2[3], hi2[3];
    ASSERT_TRUE(getTextBoundingBox(shortText, lo, hi));
    ASSERT_TRUE(getTextBoundingBox(longText, lo2, hi2));
    odutRelRb(shortText);
    odutRelRb(longText);
    EXPECT_DOUBLE_EQ(lo[0], 0); // at the origin, not at the insertion point
    EXPECT_DOUBLE_EQ(lo[1], 0);
    EXPECT_DOUBLE_EQ(hi[1] - lo[1], 10); // unrotated
    EXPECT_NEAR(hi2[0] - lo2[0], 2 * (hi[0] - lo[0]), 1e-9);
}

// ---- storey levels and wall faces ---------------------------------------------------------

TEST_F(EntUtil, FloorLevelOfEntities)
{
    // The level is the part of the layer name after the dollar sign: "EDFX2DMURI$300" gives 300
    // and the suffix "300".
    Name l = line("EDFX2DMURI$300", 0, 0, 1, 0);
    Name z = line("0", 0, 0, 1, 0);
    double level = 9;
    std::string suffix;
    EXPECT_EQ(getEntityFloorLevel(l.n, level, &suffix, false), 1);
    EXPECT_DOUBLE_EQ(level, 300);
    EXPECT_EQ(suffix, "300");
    EXPECT_EQ(getEntityFloorLevel(z.n, level, &suffix, true), 0);
    // Set to 0 by the failed call and not left at the 300 of the line before.
    EXPECT_DOUBLE_EQ(level, 0);
}

TEST_F(EntUtil, StairLevelsLiveInTheirBlock)
{
    double o[3] = {0, 0, 0}, a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    // An anonymous block: "*U" asks the host to choose a unique name, and the records up to ENDBLK
    // become its contents.
    EXPECT_EQ(makeStatus(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, o, RTNONE)), RTNORM);
    EXPECT_EQ(makeStatus(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, RTNONE)), RTNORM);
    EXPECT_EQ(makeStatus(odutBuildList(RTDXF0, "LINE", 8, "EDFXSCALE$300", 10, a, 11, b, RTNONE)), RTNORM);
    EXPECT_EQ(makeStatus(odutBuildList(RTDXF0, "LINE", 8, "EDFXSCALE$330", 10, a, 11, b, RTNONE)), RTNORM);
    EXPECT_EQ(makeStatus(odutBuildList(RTDXF0, "ENDBLK", RTNONE)), RTNORM);
    std::string block;
    // The host hands out the name it chose for the block as the result of ENDBLK, so it is fetched
    // before another call can replace it. The INSERT below needs it.
    ASSERT_EQ(gcedGetInput(block), RTNORM);
    Name stair = make(
        odutBuildList(RTDXF0, "INSERT", 2, block.c_str(), 8, "0", 10, o, -3, 1001, kAppModeScale, 1070, 1, RTNONE));
    Name notStair = line("EDFX2DMURI$0", 0, 0, 1, 0);

    double level = -1;
    std::string suffix = "x";
    // The insert itself is on layer 0, so its level comes from the lines inside the block: 300 and
    // not 330. Such a level has no suffix, and the old "x" is cleared.
    EXPECT_EQ(getEntityFloorLevel(stair.n, level, &suffix, true), 1);
    EXPECT_DOUBLE_EQ(level, 300);
    EXPECT_EQ(suffix, "");
    EXPECT_EQ(getOrSetStairFloorLevel(notStair.n, level, 0, 0), 0);

    level = 300;
    texts[kSetupSETSCA_LAYERBASE] = "SCALE";
    // A third argument of 1 sets the level and 0 reads it. Moving from 300 to 600 shifts the
    // block's layers by 300, so the line on "EDFXSCALE$330" goes to "EDFXSCALE$630", the name
    // looked for below.
    EXPECT_EQ(getOrSetStairFloorLevel(stair.n, level, 1, 600), 1);
    // Zeroed so that the 600 can only come from the reading call.
    level = 0;
    getOrSetStairFloorLevel(stair.n, level, 0, 0);
    EXPECT_DOUBLE_EQ(level, 600);
    std::vector<std::string> layers;
    getLayerNames(layers);
    EXPECT_NE(std::find(layers.begin(), layers.end(), "EDFXSCALE$630"), layers.end());
}

TEST_F(EntUtil, WallFaceCheck)
{
    Name wall = line("EDFX2DMURI$300", 0, 0, 100, 0);
    Name construction = line("EDFX2DMURI$300", 0, 10, 100, 10, kAppRectangLine);
    Name other = line("EDFXTESTI$300", 0, 20, 100, 20);
    Name a = arc("EDFX2DMURI$300", 50);

    double level = 0;
    // With the fifth argument false, level is an output and receives the entity's own 300. With
    // true it is an input that the entity must match.
    EXPECT_EQ(checkWallEntity(wall.n, "LINE", true, level, false, true), 1);
    EXPECT_DOUBLE_EQ(level, 300);
    level = 300;
    EXPECT_EQ(checkWallEntity(wall.n, "LINE", true, level, true, true), 1);
    // A difference of 0.0000001 is enough for a refusal, so callers must pass a level obtained
    // from a layer name and not a recomputed one.
    level = 300.0000001; // levels are compared exactly
    EXPECT_EQ(checkWallEntity(wall.n, "LINE", true, level, true, true), 0);
    EXPECT_NE(output().find("Entità selezionata non è sulla quota pavimento valida"), std::string::npos);
    EXPECT_EQ(checkWallEntity(a.n, "LINE", true, level, false, false), 0);
    EXPECT_NE(output().find("Entità non è una LINE"), std::string::npos);
    // The third argument decides on construction lines: false accepts them, while true refuses
    // them with the message for a wrong layer.
    EXPECT_EQ(checkWallEntity(construction.n, "LINE", false, level, false, false), 1);
    EXPECT_EQ(checkWallEntity(construction.n, "LINE", true, level, false, true), 0);
    EXPECT_NE(output().find("Entità non è su un layer valido"), std::string::npos);
    EXPECT_EQ(checkWallEntity(other.n, "LINE", false, level, false, false), 0);

    // With this setting at 1 the layer names carry neither prefix nor level: plain "2DMURI" counts
    // as a wall layer, and the level comes back as 0 in place of the 7 put in.
    shorts[kSetupEDFXLAYERQPItem] = 1; // storey layers off: base names
    Name plain = line("2DMURI", 0, 30, 100, 30);
    level = 7;
    EXPECT_EQ(checkWallEntity(plain.n, "LINE", false, level, false, false), 1);
    EXPECT_DOUBLE_EQ(level, 0);
}

TEST_F(EntUtil, WallLayersFromTheDrawingsSettings)
{
    // Removes the readers that the fixture supplies, so its texts, shorts and wallLayers no longer
    // have a say in this test.
    setCommonSettingsReaders({}); // EDFX_SETUP and EDFX_LAYERMURI of the drawing itself
    Name wall = line("EDFX2DMURI$300", 0, 0, 100, 0);
    Name other = line("EDFX3DMURI$300", 0, 5, 100, 5);
    double level = 0;
    EXPECT_EQ(checkWallEntity(wall.n, "LINE", false, level, false, false), 1); // default "2DMURI"
    EXPECT_DOUBLE_EQ(level, 300);
    EXPECT_EQ(checkWallEntity(other.n, "LINE", false, level, false, false), 0);
    ads_name ss;
    ASSERT_EQ(selectOnWallLayers("LINE", ss, 300, false), 1);
    EXPECT_EQ(setLength(ss), 1);
    gcedSSFree(ss);

    {
        // The object comes back open, and it is closed again before the next check has to read the
        // list from it.
        EDFX_LAYERMURI* muri = openLayerMuriObject();
        ASSERT_NE(muri, nullptr);
        muri->listForWrite().push_back("3DMURI");
        muri->close();
    }
    // The same line was refused before its base name joined the list, so the list is read again at
    // each check and not kept from the first.
    EXPECT_EQ(checkWallEntity(other.n, "LINE", false, level, false, false), 1);

    ASSERT_TRUE(setSetupShort(kSetupEDFXLAYERQPItem, 1));
    std::string name = "2DMURI";
    // Once storey layers are off, the name is left as it is, although a level of 300 is given.
    getStoreyLayerName(name, 300);
    EXPECT_EQ(name, "2DMURI");
}

TEST_F(EntUtil, WallLayerSelectionsAndFreeLines)
{
    wallLayers = {"2DMURI", "3DMURI"};
    // A second spelling of the same storey: lower case, and "300.0" in place of "300". It has to
    // be found for level 300 all the same.
    db()->getOrCreateLayer("edfx3dmuri$300.0");
    line("EDFX2DMURI$300", 0, 0, 100, 0);
    line("edfx3dmuri$300.0", 0, 5, 100, 5);
    line("EDFX2DMURI$0", 0, 10, 100, 10);
    ads_name ss;
    ASSERT_EQ(selectOnWallLayers("LINE", ss, 300, true), 1);
    // The lines on the two layers of level 300; the one on "EDFX2DMURI$0" belongs to another
    // storey.
    EXPECT_EQ(setLength(ss), 2);
    gcedSSFree(ss);
    EXPECT_EQ(selectOnWallLayers("ARC", ss, 300, false), 0);
    EXPECT_EQ(output().find("Non ci sono"), std::string::npos);
    EXPECT_EQ(selectOnWallLayers("ARC", ss, 300, true), 0);
    EXPECT_NE(output().find("Non ci sono entita ARC sui layer dei muri"), std::string::npos);
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);

    Name free1 = line("0", 0, 50, 100, 50);
    Name dot = line("0", 5, 5, 5, 5);
    Name freeArc = arc("0", 20);
    double c[3] = {0, 0, 0};
    make(odutBuildList(RTDXF0, "CIRCLE", 10, c, 40, 3.0, RTNONE));
    // The "X" mode takes the whole drawing, here seven entities.
    ASSERT_EQ(gcedSSGet("X", nullptr, nullptr, nullptr, ss), RTNORM);
    // Filters the set in place. The three lines on wall layers, the line of zero length and the
    // circle go, which leaves free1 and freeArc. The set stays open and is still the test's to
    // free.
    keepFreeLinesAndArcs(ss);
    EXPECT_EQ(setLength(ss), 2);
    EXPECT_EQ(gcedSSMemb(free1.n, ss), RTNORM);
    EXPECT_EQ(gcedSSMemb(freeArc.n, ss), RTNORM);
    EXPECT_NE(gcedSSMemb(dot.n, ss), RTNORM);
    gcedSSFree(ss);
}

} // namespace
