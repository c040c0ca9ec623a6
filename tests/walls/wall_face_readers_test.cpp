// The LINE and ARC face readers on faces made with the host's entity-list call: defaults,
// the 3-D options, the wall type, the roof and stair limits, identifiers, the short-line rules
// of the graph and of the wall model.
#include <cmath>
#include <functional>

#include "common/entutil.h"
#include "common/geom.h"
#include "projectdata/storeys.h"
#include "tests/walls/walls_fixture.h"
#include "walls/faces/wall_face_readers.h"

namespace {

// Application names must be registered before gcdbEntMake accepts xdata under them, so SetUp
// registers the whole list.
const char* const kApps[] = {"EDFX5$_$DATITIPOMURO-",      "EDFX5$_$DDMURO-",
                             "EDFX13CAD$_$RECTANGLINE-",   "EDFX11CAD$_$ASSOCFALDESUP-",
                             "EDFX11CAD$_$ASSOCFALDEINF-", "EDFX12CAD$_$TIPOM3DAUTOMATICO-"};

// The tests build faces from raw entity lists, xdata included, and read them back through
// readLineFaces and readArcFaces. LINEs have two readers, one for the graph and one for the wall
// model, which differ in the fields they fill and in how they treat short lines, so several tests
// run both on the same drawing.
class WallFaceReaders : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        for (const char* app : kApps) gcdbRegApp(app);
    }
    // A LINE (or ARC with centre p, radius, angles) on a layer, with the xdata items given.
    static void make(resbuf* entity, resbuf* xdata)
    {
        resbuf* tail = entity;
        while (tail->rbnext) tail = tail->rbnext;
        if (xdata) {
            // The xdata hangs behind a -3 group at the end of the entity's list, so the single
            // release below frees both. A caller must not use or free its xdata after this call.
            tail->rbnext = odutNewRb(-3);
            tail->rbnext->rbnext = xdata;
        }
        ASSERT_EQ(gcdbEntMake(entity), RTNORM);
        odutRelRb(entity);
    }
    static void line(double x1, double y1, double x2, double y2, resbuf* xdata = nullptr,
                     const char* layer = "EDFX2DMURI$0", double z = 0.0)
    {
        const double a[3] = {x1, y1, z}, b[3] = {x2, y2, z};
        make(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, 0), xdata);
    }
    static void arc(double cx, double cy, double r, double a1, double a2, resbuf* xdata = nullptr)
    {
        const double c[3] = {cx, cy, 0};
        make(odutBuildList(RTDXF0, "ARC", 8, "EDFX2DMURI$0", 10, c, 40, r, 50, a1, 51, a2, 0), xdata);
    }
    static int count(const FacciataSegment* s)
    {
        // An empty list is a null pointer and counts 0.
        int n = 0;
        for (; s; s = s->next) ++n;
        return n;
    }
    static std::vector<std::string> texts(const StringListNode* n)
    {
        std::vector<std::string> v;
        for (; n; n = n->next) v.push_back(n->text);
        return v;
    }
};

TEST_F(WallFaceReaders, LineWithoutXdataReadsTheDefaults)
{
    line(0, 0, 500, 0);
    // The storey's height is asked for and not written as a number, so the test holds whatever the
    // default storey is.
    const double h = getStoreyHeightAtLevel(0.0);
    for (WallFaceReader reader : {WallFaceReader::kGraph, WallFaceReader::kWallModel}) {
        FacciataSegment* s = readLineFaces(0.0, reader);
        ASSERT_EQ(count(s), 1);
        EXPECT_EQ(s->wallType, "Muro Generico");
        EXPECT_EQ(s->externalSide, 0);
        EXPECT_EQ(s->bottom, 0.0);
        EXPECT_EQ(s->top, h);
        EXPECT_EQ(s->taper, 0.0);
        // -1 stands for a face without an identifier; the defaults of the other numbers are 0 or
        // come from the storey.
        EXPECT_EQ(s->wallId, -1.0);
        EXPECT_EQ(s->auto3dType, 0);
        EXPECT_EQ(s->upperLimit, 0.0);
        EXPECT_EQ(s->upperHandles, nullptr);
        EXPECT_EQ(s->end[0], 500.0);
        EXPECT_TRUE(s->entity[0] || s->entity[1]);
        // The graph knows the layer and the storey's edge visibility; the wall model neither.
        EXPECT_EQ(s->wallLayerIndex, reader == WallFaceReader::kGraph ? 0 : -1);
        EXPECT_EQ(s->edgeVisibility, reader == WallFaceReader::kGraph ? getStoreyMarcapianoAtLevel(0.0) : -1);
        // The list belongs to the caller, and each reader builds its own, so it is freed before
        // the next one runs.
        freeFacciataSegments(s);
    }
}

TEST_F(WallFaceReaders, LineXdataOfEveryApplication)
{
    struct Row {
        const char* what;
        resbuf* xdata;
        // The reader is passed along because the expected values can depend on it: the same xdata
        // gives edge visibility 2 to the graph and -1 to the wall model.
        std::function<void(const FacciataSegment&, WallFaceReader)> check;
    };
    const double h = getStoreyHeightAtLevel(0.0);
    // The items of DDMURO are read by position: height, depth of the base, edge visibility,
    // keep-height, external flag and an optional taper. Base 10 becomes bottom -10, and height 0
    // means the storey's own.
    const std::vector<Row> rows = {
        {"height 0 is the storey's, base below the floor",
         odutBuildList(1001, "EDFX5$_$DDMURO-", 1040, 0.0, 1040, 10.0, 1070, 2, 1040, 1.0, 1070, 1, 0),
         [h](const FacciataSegment& s, WallFaceReader r) {
             EXPECT_EQ(s.top, h);
             EXPECT_EQ(s.bottom, -10.0);
             EXPECT_EQ(s.keepHeight, 1.0);
             EXPECT_EQ(s.edgeVisibility, r == WallFaceReader::kGraph ? 2 : -1);
             // Item 5 is the graph's external flag only.
             EXPECT_EQ(s.externalSide, r == WallFaceReader::kGraph ? 1 : 0);
         }},
        {"own height and taper; five items then another application have no taper",
         odutBuildList(1001, "EDFX5$_$DDMURO-", 1040, 250.0, 1040, 0.0, 1070, 0, 1040, 0.0, 1070, 0, 1040, 4.0, 0),
         [](const FacciataSegment& s, WallFaceReader) {
             EXPECT_EQ(s.top, 250.0);
             EXPECT_EQ(s.taper, 4.0);
         }},
        {"five items, then the identifier",
         odutBuildList(1001, "EDFX5$_$DDMURO-", 1040, 0.0, 1040, 0.0, 1070, 0, 1040, 0.0, 1070, 0, 1001,
                       "EDFX13CAD$_$RECTANGLINE-", 1040, 7.0, 1001, "EDFX12CAD$_$TIPOM3DAUTOMATICO-", 1070, 3, 0),
         [](const FacciataSegment& s, WallFaceReader) {
             // After the fifth item comes the next application's name. The reader must stop there
             // and leave the taper at 0, and not go on to take the identifier 7.0 for it.
             EXPECT_EQ(s.taper, 0.0);
             EXPECT_EQ(s.wallId, 7.0);
             EXPECT_EQ(s.auto3dType, 3);
         }},
        {"the wall type's flag overrides item 5",
         odutBuildList(1001, "EDFX5$_$DATITIPOMURO-", 1000, "Muratura 30", 1070, 0, 1001, "EDFX5$_$DDMURO-", 1040, 0.0,
                       1040, 0.0, 1070, 0, 1040, 0.0, 1070, 1, 0),
         [](const FacciataSegment& s, WallFaceReader) {
             EXPECT_EQ(s.wallType, "Muratura 30");
             // Both sources are present and disagree, 0 with the type and 1 in item 5, and both
             // readers take the type's.
             EXPECT_EQ(s.externalSide, 0);
         }},
        {"a name without flag leaves item 5",
         odutBuildList(1001, "EDFX5$_$DATITIPOMURO-", 1000, "Tramezzo", 1001, "EDFX5$_$DDMURO-", 1040, 0.0, 1040, 0.0,
                       1070, 0, 1040, 0.0, 1070, 1, 0),
         [](const FacciataSegment& s, WallFaceReader r) {
             EXPECT_EQ(s.wallType, "Tramezzo");
             EXPECT_EQ(s.externalSide, r == WallFaceReader::kGraph ? 1 : 0);
         }},
        {"roof and stair limits with their handles up to another group",
         odutBuildList(1001, "EDFX11CAD$_$ASSOCFALDESUP-", 1040, 320.0, 1070, 1, 1000, "1A", 1000, "2B", 1070, 9, 1000,
                       "3C", 1001, "EDFX11CAD$_$ASSOCFALDEINF-", 1040, -20.0, 1070, 2, 1000, "4D", 0),
         [](const FacciataSegment& s, WallFaceReader) {
             EXPECT_EQ(s.upperLimit, 320.0);
             EXPECT_EQ(s.upperLimitFlag, 1);
             // The handles are the 1000 strings directly after the flag. The 1070 ends them, so
             // "3C" is left out, and the search for the lower limit still finds its application
             // further on.
             EXPECT_EQ(texts(s.upperHandles), (std::vector<std::string>{"1A", "2B"}));
             EXPECT_EQ(s.lowerLimit, -20.0);
             EXPECT_EQ(s.lowerLimitFlag, 2);
             EXPECT_EQ(texts(s.lowerHandles), (std::vector<std::string>{"4D"}));
         }},
    };
    for (const Row& row : rows) {
        // One drawing serves all rows, so the last row's LINE is erased; otherwise the count below
        // would be 2.
        eraseEntitiesOfTypeOnLayer("LINE", "EDFX2DMURI$0");
        // The row's xdata is freed by this call. Both readers then work on the entity, not on the
        // list.
        line(0, 0, 300, 0, row.xdata);
        for (WallFaceReader reader : {WallFaceReader::kGraph, WallFaceReader::kWallModel}) {
            FacciataSegment* s = readLineFaces(0.0, reader);
            ASSERT_EQ(count(s), 1) << row.what;
            SCOPED_TRACE(row.what);
            row.check(*s, reader);
            freeFacciataSegments(s);
        }
    }
}

TEST_F(WallFaceReaders, ShortLinesLayersAndOrder)
{
    line(0, 0, 100, 0);
    line(0, 0, 1e-8, 0);                              // below 2^-23
    // Between the two limits: longer than 2^-23, so the graph keeps it, yet short enough for the
    // wall model to drop it.
    line(0, 10, gTolerance / 2, 10);                  // below the drawing tolerance only
    line(0, 20, 100, 20, nullptr, "EDFX2dmuri$0");    // the list entry's letter case does not matter
    line(0, 30, 100, 30, nullptr, "EDFX2DMURI$12.5"); // another storey
    line(0, 40, 100, 40, nullptr, "ALTRO");           // no wall layer
    // The wall model drops both short lines and erases nothing.
    FacciataSegment* m = readLineFaces(0.0, WallFaceReader::kWallModel);
    // The lines at y = 0 and y = 20. This reader has to run first, because the graph's erases one
    // of the short lines it is tested on.
    EXPECT_EQ(count(m), 2);
    freeFacciataSegments(m);
    EXPECT_EQ(ofType("LINE").size(), 6u);
    // The graph keeps the line above 2^-23 and erases the one below; the newest comes first.
    FacciataSegment* g = readLineFaces(0.0, WallFaceReader::kGraph);
    // New entries go to the front of the list, so the order is y = 20, 10, 0, the reverse of
    // drawing.
    ASSERT_EQ(count(g), 3);
    EXPECT_EQ(g->start[1], 20.0);
    EXPECT_EQ(g->wallLayerIndex, 0);
    EXPECT_EQ(g->next->start[1], 10.0);
    EXPECT_EQ(g->next->next->start[1], 0.0);
    freeFacciataSegments(g);
    EXPECT_EQ(ofType("LINE").size(), 5u);
    // A level without faces gives a null list, so there is nothing to free.
    EXPECT_EQ(readLineFaces(7.0, WallFaceReader::kGraph), nullptr);
}

TEST_F(WallFaceReaders, ArcFaces)
{
    // Longer than the 59 characters the reader keeps, so the name must come back cut short and not
    // whole.
    std::string longName(70, 'n');
    arc(100, 0, 50, 0.0, gPi,
        odutBuildList(1001, "EDFX5$_$DATITIPOMURO-", 1000, longName.c_str(), 1070, 1, 1001, "EDFX5$_$DDMURO-", 1040,
                      280.0, 1040, 5.0, 1070, 3, 1040, 1.0, 1070, 0, 1001, "EDFX12CAD$_$TIPOM3DAUTOMATICO-", 1070, 4,
                      0));
    arc(0, 0, 20, 1.0, 2.0);
    // A LINE on the same layer, which the arc reader must pass over: the list below has exactly
    // two entries.
    line(0, 0, 100, 0);
    FacciataArc* a = readArcFaces(0.0);
    ASSERT_TRUE(a && a->next && !a->next->next);
    // The newest first: the bare arc has the defaults.
    EXPECT_EQ(a->arc.radius, 20.0);
    EXPECT_EQ(a->wallType, "Muro Generico");
    EXPECT_EQ(a->top, getStoreyHeightAtLevel(0.0));
    EXPECT_EQ(a->wallLayerIndex, 0);
    // A reference into the list, valid until freeFacciataArcs at the end.
    const FacciataArc& b = *a->next;
    EXPECT_EQ(b.arc.center[0], 100.0);
    EXPECT_EQ(b.arc.startAngle, 0.0);
    EXPECT_DOUBLE_EQ(b.arc.endAngle, gPi);
    EXPECT_EQ(b.top, 280.0);
    EXPECT_EQ(b.bottom, -5.0);
    EXPECT_EQ(b.edgeVisibility, 3);
    EXPECT_EQ(b.keepHeight, 1.0);
    EXPECT_EQ(b.wallType, std::string(59, 'n'));
    // The type carries flag 1 here and item 5 is 0, and the arc takes item 5. For LINEs the type's
    // flag wins.
    EXPECT_EQ(b.externalSide, 0); // from the 3-D options only
    EXPECT_EQ(b.auto3dType, 4);
    freeFacciataArcs(a);
}

// Works on a bare xdata list, so no drawing or fixture is needed.
TEST(WallFaceLimitReading, MissingApplicationAndPartialItems)
{
    resbuf* xd = odutBuildList(1001, "EDFX11CAD$_$ASSOCFALDESUP-", 1040, 10.0, 0);
    WallFaceLimit up = readWallFaceLimit(xd, kWallUpperLimitApp);
    EXPECT_EQ(up.height, 10.0);
    // The list stops after the height, so the flag and the handles keep their defaults while the
    // height already read is kept.
    EXPECT_EQ(up.flag, 0);
    EXPECT_TRUE(up.handles.empty());
    WallFaceLimit down = readWallFaceLimit(xd, kWallLowerLimitApp);
    // The list holds no data for the lower limit, which must give height 0 and not the upper
    // limit's 10.
    EXPECT_EQ(down.height, 0.0);
    odutRelRb(xd);
}

} // namespace
