// The wall LINEs and openings near a place: each answer is what the storey-wide selection gives
// within the place, in its order, however the drawing was changed since the last question; the
// facade of one face or arc, built from what lies near it, is the facade the whole storey gives;
// the LINEs read at a pillar or at a corner opening are those the storey-wide search takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "db/OdDbLines.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/wallutil.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/walls_fixture.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_neighbourhood.h"

using namespace wallgraph_test;

namespace {

PlanBox boxOf(double x0, double y0, double x1, double y1)
{
    PlanBox b;
    const GeomPoint a{x0, y0, 0}, c{x1, y1, 0};
    b.add(a);
    b.add(c);
    return b;
}

class WallNeighbourhood : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupDISCMURO, 60.0);
        if (EDFX_LAYERMURI* obj = openLayerMuriObject()) {
            obj->listForWrite() = {"2DMURI", "PARETI"};
            obj->close();
        }
    }
    // The storey-wide selection's LINEs that may meet the box, in its order.
    static EntityNames storeyLinesIn(const PlanBox& box)
    {
        EntityNames out;
        ads_name ss;
        if (!selectOnWallLayers("LINE", ss, 0.0, false)) return out;
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            const EntityData d = read(e);
            PlanBox b;
            b.add(d.p10);
            b.add(d.p11);
            b.grow(planReach(getDistance3d(d.p10, d.p11)));
            if (b.x1 >= box.x0 && b.x0 <= box.x1 && b.y1 >= box.y0 && b.y0 <= box.y1) out.emplace_back(e[0], e[1]);
        });
        return out;
    }
    static void moveLine(const ads_name e, const P& a, const P& b)
    {
        resbuf* l = gcdbEntGet(e);
        for (resbuf* r = l; r; r = r->rbnext) {
            if (r->restype == 10) std::copy(a.begin(), a.end(), r->resval.rpoint);
            if (r->restype == 11) std::copy(b.begin(), b.end(), r->resval.rpoint);
        }
        EXPECT_EQ(gcdbEntMod(l), RTNORM);
        odutRelRb(l);
    }
    void layerOff(const char* name, bool frozen)
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db->getLayerId(name), OdDb::kForWrite);
        ASSERT_NE(l.object(), nullptr);
        if (frozen)
            l->setIsFrozen(true);
        else
            l->setIsOff(true);
    }
};

TEST_F(WallNeighbourhood, LinesNearAreTheStoreySelectionWithinTheBoxInItsOrderAfterEveryEdit)
{
    ads_name a, b, c, d, e, f, g, h, k;
    ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, a, "EDFXPARETI$0"));  // second wall layer, made first
    ASSERT_TRUE(line({0, -30, 0}, {600, -30, 0}, b));               // first wall layer
    ASSERT_TRUE(line({300, -500, 0}, {300, 500, 0}, c));             // crossing the others
    ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, d, "0"));              // not a wall layer
    ASSERT_TRUE(line({0, 0, 300}, {600, 0, 300}, e, "EDFX2DMURI$1")); // another storey
    ASSERT_TRUE(line({2000, 0, 0}, {2600, 0, 0}, f));                // far away
    ASSERT_TRUE(line({-5000, 0.9, 0}, {5000, 0.9, 0}, g));           // long: taken within its reach
    ASSERT_TRUE(arc({100, 0, 0}, 50, 0, 90, h));                     // a wall ARC is no LINE
    ASSERT_TRUE(line({100, 100, 0}, {100, 100, 0}, k));              // a point
    const PlanBox boxes[] = {
        boxOf(290, -40, 310, 10), boxOf(0, 0, 0, 0),       boxOf(590, -31, 610, -29), boxOf(2100, -1, 2200, 1),
        boxOf(-1e6, -1e6, 1e6, 1e6), boxOf(700, 200, 900, 300), boxOf(100, 100, 100, 100), boxOf(4990, 0, 5010, 0),
    };
    auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const PlanBox& box : boxes) {
            SCOPED_TRACE(std::to_string(box.x0) + "," + std::to_string(box.y0));
            EXPECT_EQ(wallLinesNear(0.0, box), storeyLinesIn(box));
        }
    };
    compare("as made");
    const EntityNames all = wallLinesNear(0.0, boxOf(-1e6, -1e6, 1e6, 1e6));
    ASSERT_EQ(all.size(), 6u); // b c f g k, then a on the second layer
    EXPECT_EQ(all.back(), (std::pair<int64_t, int64_t>{a[0], a[1]}));

    gcdbEntDel(c);
    compare("erased");
    moveLine(f, {295, -10, 0}, {295, 10, 0});
    compare("moved into the first box");
    gcdbEntDel(c); // back again
    compare("unerased");
    ads_name n;
    ASSERT_TRUE(line({2150, -5, 0}, {2150, 5, 0}, n, "EDFXPARETI$0"));
    compare("appended");
    layerOff("EDFX2DMURI$0", false);
    layerOff("EDFXPARETI$0", true);
    compare("layers off and frozen: the storey selection still takes them");
    EXPECT_EQ(wallLinesNear(0.0, boxOf(290, -40, 310, 10)).size(), 5u); // b c f g, then a
}

TEST_F(WallNeighbourhood, ArcsAreFoundByTheirCentre)
{
    ads_name a, b, c, d, e;
    ASSERT_TRUE(arc({100, 0, 0}, 300, 0, 90, a, "EDFXPARETI$0"));
    ASSERT_TRUE(arc({100, 0, 0}, 270, 0, 90, b));
    ASSERT_TRUE(arc({100, 0, 0}, 330, 0, 90, c, "0")); // not a wall layer
    ASSERT_TRUE(arc({900, 0, 0}, 300, 0, 90, d));
    ASSERT_TRUE(line({100, 0, 0}, {400, 0, 0}, e)); // a LINE from the centre is no ARC
    const auto names = [](double x, double y) {
        std::vector<int64_t> v;
        for (const auto& n : wallArcsCentredNear(0.0, boxOf(x - 0.01, y - 0.01, x + 0.01, y + 0.01)))
            v.push_back(n.first);
        return v;
    };
    EXPECT_EQ(names(100, 0), (std::vector<int64_t>{b[0], a[0]})); // the first wall layer's first
    EXPECT_TRUE(names(400, 0).empty());                              // on the arcs, not at a centre
    resbuf* l = gcdbEntGet(b);
    for (resbuf* r = l; r; r = r->rbnext)
        if (r->restype == 10) r->resval.rpoint[0] = 900;
    ASSERT_EQ(gcdbEntMod(l), RTNORM);
    odutRelRb(l);
    EXPECT_EQ(names(100, 0), (std::vector<int64_t>{a[0]}));
    EXPECT_EQ(names(900, 0), (std::vector<int64_t>{b[0], d[0]}));
}

TEST_F(WallNeighbourhood, OpeningsAreFoundByTheirRecordedPointsNotByWhereTheirInsertStands)
{
    ads_name o, p, q;
    OpeningData door = straightOpening(260, 350, 0, -30);
    door.insertion = {5000, 5000, 0}; // a hand-made INSERT far from its jambs
    ASSERT_TRUE(opening(door, o));
    ASSERT_TRUE(pillar({{700, -20, 0}, {760, -20, 0}, {760, 40, 0}, {700, 40, 0}}, p));
    ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, q)); // no opening data
    const auto names = [](const PlanBox& b) {
        std::vector<int64_t> v;
        for (const auto& n : openingObjectsNear(b)) v.push_back(n.second);
        return v;
    };
    EXPECT_EQ(names(boxOf(340, -31, 360, -29)), (std::vector<int64_t>{o[1]}));
    EXPECT_TRUE(names(boxOf(4990, 4990, 5010, 5010)).empty());
    EXPECT_EQ(names(boxOf(750, 0, 800, 10)), (std::vector<int64_t>{p[1]}));
    EXPECT_EQ(names(boxOf(0, -100, 1000, 100)), (std::vector<int64_t>{o[1], p[1]}));

    // Its record moved: found at its new jambs only.
    resbuf* l = gcdbEntGetX(o, nullptr);
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>(kAperturaApp);
    odutRelRb(l);
    l = gcdbEntGetX(o, &apps);
    for (resbuf* r = l; r; r = r->rbnext)
        if (r->restype == 1011) r->resval.rpoint[0] += 1000.0;
    ASSERT_EQ(gcdbEntMod(l), RTNORM);
    odutRelRb(l);
    EXPECT_TRUE(names(boxOf(340, -31, 360, -29)).empty());
    EXPECT_EQ(names(boxOf(1340, -31, 1360, -29)), (std::vector<int64_t>{o[1]}));
    gcdbEntDel(o);
    EXPECT_TRUE(names(boxOf(1340, -31, 1360, -29)).empty());
}

// Nothing can read an entity open for write, and closing it unchanged tells no one: while held it
// is left out as the storey selection leaves it out, and once closed it is found again, wherever
// the index stood when it was held.
TEST_F(WallNeighbourhood, AnEntityHeldForWriteIsFoundOnceClosedUnchanged)
{
    struct Case {
        const char* what;
        bool appended;    // a new LINE or opening still open after its space was closed
        bool indexBefore; // the index made before it was held (otherwise while it is held)
        bool opening;
    };
    const Case cases[] = {
        {"a line held while the index is made", false, false, false},
        {"a line appended while the index is made", true, false, false},
        {"a line held after the index was made", false, true, false},
        {"a line appended after the index was made", true, true, false},
        {"an opening held while the index is made", false, false, true},
        {"an opening held after the index was made", false, true, true},
    };
    const PlanBox near = boxOf(90, -10, 110, 10), everywhere = boxOf(-1e6, -1e6, 1e6, 1e6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetAllEntityWatches(db);
        ads_name other, e;
        ASSERT_TRUE(line({0, 50, 0}, {600, 50, 0}, other));
        if (c.indexBefore) {
            EXPECT_EQ(wallLinesNear(0.0, everywhere), storeyLinesIn(everywhere));
        }
        OdDbObjectId held;
        OdDbLinePtr added;
        std::unique_ptr<OdDbObjectPointer<OdDbEntity>> open;
        if (c.appended) {
            added = OdDbLine::createObject();
            added->setStartPoint(OdGePoint3d(0, 0, 0));
            added->setEndPoint(OdGePoint3d(200, 0, 0));
            ASSERT_EQ(added->setLayer("EDFX2DMURI$0", db), eOk);
            OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
            ASSERT_EQ(ms->appendOdDbEntity(held, added.get()), eOk);
        } else {
            if (c.opening)
                ASSERT_TRUE(opening(straightOpening(80, 120, 0, -30), e));
            else
                ASSERT_TRUE(line({0, 0, 0}, {200, 0, 0}, e));
            ASSERT_EQ(gcdbGetObjectId(held, e), eOk);
            open = std::make_unique<OdDbObjectPointer<OdDbEntity>>(held, OdDb::kForWrite);
            ASSERT_EQ(open->openStatus(), eOk);
        }
        EXPECT_EQ(wallLinesNear(0.0, near), storeyLinesIn(near));
        EXPECT_EQ(wallLinesNear(0.0, everywhere), storeyLinesIn(everywhere));
        openingObjectsNear(near);
        if (added) added->close();
        open.reset(); // closed unchanged
        ASSERT_EQ(gcdbGetAdsName(e, held), eOk);
        const std::pair<int64_t, int64_t> name{e[0], e[1]};
        const EntityNames lines = wallLinesNear(0.0, near), openings = openingObjectsNear(near);
        EXPECT_EQ(lines, storeyLinesIn(near));
        EXPECT_EQ(wallLinesNear(0.0, everywhere), storeyLinesIn(everywhere));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), name), c.opening ? 0 : 1);
        EXPECT_EQ(std::count(openings.begin(), openings.end(), name), c.opening ? 1 : 0);
        for (const ads_name* x : {&e, &other}) gcdbEntDel(*x);
    }
}

// A face of `pieces` collinear LINEs along y = 0 with an opening between each two, ends at
// 0 and pieces * 600 - 100.
TEST_F(WallNeighbourhood, TheFacadeOfOneFaceIsTheOneTheWholeStoreyGives)
{
    for (int pieces : {1, 2, 9, 40}) {
        SCOPED_TRACE(pieces);
        gch::resetHost();
        SetUp();
        std::vector<std::pair<int64_t, int64_t>> faces;
        for (int i = 0; i < pieces; ++i) {
            const double x0 = i * 600.0, x1 = x0 + 500.0;
            ads_name e, o;
            ASSERT_TRUE(line({x0, 0, 0}, {x1, 0, 0}, e));
            faces.emplace_back(e[0], e[1]);
            ASSERT_TRUE(line({x1, -30, 0}, {x0, -30, 0}, e));
            if (i + 1 < pieces) ASSERT_TRUE(opening(straightOpening(x1, x1 + 100, 0, -30), o));
        }
        ads_name stray;
        ASSERT_TRUE(line({-1000, 0, 0}, {-400, 0, 0}, stray)); // in line, but not joined
        CFACCIATE whole;
        whole.buildFromWallLines(true, false);
        for (const size_t at : {size_t{0}, faces.size() / 2, faces.size() - 1}) {
            ads_name face{faces[at].first, faces[at].second};
            const Facciata* expected = whole.findFacadeOfEntity(face);
            ASSERT_NE(expected, nullptr);
            CFACCIATE single;
            Facciata* f = single.buildFacadeOfLine(face);
            ASSERT_NE(f, nullptr);
            int links = 0, expectedLinks = 0, count = 0, expectedCount = 0;
            for (const AperturaLink* l = f->openings; l; l = l->next) ++links;
            for (const AperturaLink* l = expected->openings; l; l = l->next) ++expectedLinks;
            for (const FacciataSegment* s = f->faces; s; s = s->next) ++count;
            for (const FacciataSegment* s = expected->faces; s; s = s->next) ++expectedCount;
            const double* ends[2] = {f->first.data(), f->second.data()};
            const double* wanted[2] = {expected->first.data(), expected->second.data()};
            if (ends[0][0] > ends[1][0]) std::swap(ends[0], ends[1]);
            if (wanted[0][0] > wanted[1][0]) std::swap(wanted[0], wanted[1]);
            EXPECT_NEAR(ends[0][0], 0.0, 1e-9);
            EXPECT_NEAR(ends[1][0], pieces * 600.0 - 100.0, 1e-9);
            EXPECT_NEAR(ends[0][0], wanted[0][0], 1e-9);
            EXPECT_NEAR(ends[1][0], wanted[1][0], 1e-9);
            EXPECT_EQ(links, expectedLinks);
            EXPECT_EQ(links, pieces - 1);
            EXPECT_EQ(count, expectedCount);
            freeFacciataList(f);
        }
    }
}

// A facade found once leaves the place it was read over as the first place of the next facade
// along it: after its row grew, lost a face at its middle or lost its last face, the facade of
// each face left is still the whole storey's (a place too small grows, one too large reads more).
TEST_F(WallNeighbourhood, AFacadeFoundAgainAfterItsRowChangedIsTheWholeStoreys)
{
    enum class Change { kGrown, kCutInTheMiddle, kShortened };
    const struct {
        const char* what;
        Change change;
    } cases[] = {{"grown at its end", Change::kGrown},
                 {"cut in the middle", Change::kCutInTheMiddle},
                 {"shortened at its end", Change::kShortened}};
    const int pieces = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gch::resetHost();
        SetUp();
        std::vector<std::pair<int64_t, int64_t>> faces;
        auto addPiece = [&](int i) {
            const double x0 = i * 600.0, x1 = x0 + 500.0;
            ads_name e, o;
            ASSERT_TRUE(line({x0, 0, 0}, {x1, 0, 0}, e));
            faces.emplace_back(e[0], e[1]);
            ASSERT_TRUE(line({x1, -30, 0}, {x0, -30, 0}, e));
            ASSERT_TRUE(opening(straightOpening(x1, x1 + 100, 0, -30), o));
        };
        for (int i = 0; i < pieces; ++i) addPiece(i);
        {
            ads_name face{faces[1].first, faces[1].second};
            CFACCIATE first;
            freeFacciataList(first.buildFacadeOfLine(face));
        }
        const size_t gone = c.change == Change::kCutInTheMiddle ? pieces / 2 : pieces - 1;
        if (c.change == Change::kGrown) {
            for (int i = pieces; i < 3 * pieces; ++i) addPiece(i);
        } else {
            ads_name e{faces[gone].first, faces[gone].second};
            ASSERT_EQ(gcdbEntDel(e), RTNORM);
            faces.erase(faces.begin() + static_cast<long>(gone));
        }
        CFACCIATE whole;
        whole.buildFromWallLines(true, false);
        for (const auto& [n0, n1] : faces) {
            ads_name face{n0, n1};
            const Facciata* expected = whole.findFacadeOfEntity(face);
            ASSERT_NE(expected, nullptr);
            CFACCIATE single;
            Facciata* f = single.buildFacadeOfLine(face);
            ASSERT_NE(f, nullptr);
            // By value: the point's coordinates are read as temporaries.
            auto ends = [](const Facciata* g) {
                const double a = g->first[0], b = g->second[0];
                return std::pair{std::min(a, b), std::max(a, b)};
            };
            EXPECT_EQ(ends(f), ends(expected));
            int count = 0, expectedCount = 0;
            for (const FacciataSegment* s = f->faces; s; s = s->next) ++count;
            for (const FacciataSegment* s = expected->faces; s; s = s->next) ++expectedCount;
            EXPECT_EQ(count, expectedCount);
            freeFacciataList(f);
        }
    }
}

// Rows of faces running end to end, openings between them, one row every 1000: the facade of a
// face in the middle row is the whole storey's, and what was read to chain it stays in its row
// (a read growing around the facade would take in the rows above and below).
TEST_F(WallNeighbourhood, TheFacadeOfAFaceInARowReadsOnlyItsRow)
{
    const int rows = 9, pieces = 24;
    std::vector<std::pair<int64_t, int64_t>> middle;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < pieces; ++i) {
            const double x0 = i * 600.0, x1 = x0 + 500.0, y = r * 1000.0;
            ads_name e, o;
            ASSERT_TRUE(line({x0, y, 0}, {x1, y, 0}, e));
            if (r == rows / 2) middle.emplace_back(e[0], e[1]);
            ASSERT_TRUE(line({x1, y - 30, 0}, {x0, y - 30, 0}, e));
            if (i + 1 < pieces) {
                ASSERT_TRUE(opening(straightOpening(x1, x1 + 100, y, y - 30), o));
            }
        }
    CFACCIATE whole;
    whole.buildFromWallLines(true, false);
    for (const size_t at : {size_t{0}, middle.size() / 3, middle.size() - 1}) {
        SCOPED_TRACE(at);
        ads_name face{middle[at].first, middle[at].second};
        const Facciata* expected = whole.findFacadeOfEntity(face);
        ASSERT_NE(expected, nullptr);
        CFACCIATE single;
        Facciata* f = single.buildFacadeOfLine(face);
        ASSERT_NE(f, nullptr);
        const std::pair<double, double> got = std::minmax(f->first[0], f->second[0]);
        const std::pair<double, double> wanted = std::minmax(expected->first[0], expected->second[0]);
        EXPECT_NEAR(got.first, wanted.first, 1e-9);
        EXPECT_NEAR(got.second, wanted.second, 1e-9);
        EXPECT_NEAR(got.second - got.first, pieces * 600.0 - 100.0, 1e-9);
        int links = 0, count = 0, expectedCount = 0;
        for (const AperturaLink* l = f->openings; l; l = l->next) ++links;
        for (const FacciataSegment* s = f->faces; s; s = s->next) ++count;
        for (const FacciataSegment* s = expected->faces; s; s = s->next) ++expectedCount;
        EXPECT_EQ(links, pieces - 1);
        EXPECT_EQ(count, expectedCount);
        const double y = (rows / 2) * 1000.0;
        int pending = 0;
        for (const FacciataSegment* s = single.pendingLines; s; s = s->next, ++pending) {
            EXPECT_LT(std::fabs(s->start[1] - y), 500.0);
            EXPECT_LT(std::fabs(s->end[1] - y), 500.0);
        }
        EXPECT_LE(pending, pieces); // the row's other face at most
        freeFacciataList(f);
    }
}

// Whether the answer holds only names of the storey's selection, in its order.
void expectInStoreyOrder(const EntityNames& answer, const EntityNames& storey)
{
    std::map<std::pair<int64_t, int64_t>, size_t> at;
    for (size_t i = 0; i < storey.size(); ++i) at[storey[i]] = i;
    long last = -1;
    for (const auto& n : answer) {
        auto it = at.find(n);
        ASSERT_NE(it, at.end()) << "not in the storey's selection: " << n.second;
        EXPECT_GT(static_cast<long>(it->second), last) << "out of the storey's order: " << n.second;
        last = static_cast<long>(it->second);
    }
}

EntityNames storeyLines()
{
    EntityNames out;
    ads_name ss;
    if (selectOnWallLayers("LINE", ss, 0.0, false))
        forEachInSelectionAndFree(ss, [&](const ads_name e) { out.emplace_back(e[0], e[1]); });
    return out;
}

// Lines around four outlines (a square, long thin slabs along x and at 30 degrees whose long
// edges take a point 30 off their middle as on them, a triangle): every storey LINE the pillar's
// cut or join would take is read, in the storey's order, and the far ones are not.
TEST_F(WallNeighbourhood, APillarReadsEveryLineTheStoreyWideSearchWouldTake)
{
    const double c30 = std::cos(gPi / 6), s30 = std::sin(gPi / 6);
    const std::vector<std::vector<P>> outlines = {
        {{100, -20, 0}, {200, -20, 0}, {200, 50, 0}, {100, 50, 0}},
        {{0, 0, 0}, {2000, 0, 0}, {2000, 30, 0}, {0, 30, 0}},
        {{0, 0, 0}, {2000 * c30, 2000 * s30, 0}, {2000 * c30 - 30 * s30, 2000 * s30 + 30 * c30, 0}, {-30 * s30, 30 * c30, 0}},
        {{0, 0, 0}, {300, 0, 0}, {150, 200, 0}},
    };
    const char* layers[] = {"EDFXPARETI$0", "EDFX2DMURI$0", "0", "EDFX2DMURI$1"};
    for (size_t o = 0; o < outlines.size(); ++o) {
        SCOPED_TRACE(o);
        gch::resetHost();
        SetUp();
        const std::vector<P>& ring = outlines[o];
        VertexNode* outline = nullptr;
        for (const P& v : ring) appendVertex(&outline, v, 0, nullptr, 0);
        PlanBox box;
        for (const P& v : ring) box.add(v);
        std::mt19937 random(17 + static_cast<unsigned>(o));
        std::uniform_real_distribution<double> x(box.x0 - 150, box.x1 + 150), y(box.y0 - 150, box.y1 + 150);
        ads_name e;
        std::vector<std::pair<int64_t, int64_t>> far;
        for (int i = 0; i < 300; ++i) {
            const char* layer = layers[i % 4];
            const double z = std::string(layer) == "EDFX2DMURI$1" ? 300.0 : 0.0;
            ASSERT_TRUE(line({x(random), y(random), z}, {x(random), y(random), z}, e, layer));
        }
        // Short lines from points off each edge's middle by 0 to 40, running away from it.
        for (size_t i = 0; i < ring.size(); ++i) {
            const P& a = ring[i];
            const P& b = ring[(i + 1) % ring.size()];
            const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
            const double nx = (b[1] - a[1]) / len, ny = -(b[0] - a[0]) / len;
            for (double h : {-0.5, 0.0, 0.5, 20.0, 29.0, 31.0, 40.0}) {
                const P m = {(a[0] + b[0]) / 2 + h * nx, (a[1] + b[1]) / 2 + h * ny, 0};
                ASSERT_TRUE(line(m, {m[0] + 10 * nx, m[1] + 10 * ny, 0}, e, layers[i % 2]));
            }
        }
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(line({1e5 + i * 700.0, 1e5, 0}, {1e5 + i * 700.0 + 600, 1e5, 0}, e));
            far.emplace_back(e[0], e[1]);
        }
        const EntityNames storey = storeyLines();
        EntityNames taken; // what the storey-wide cut and join look at
        for (const auto& [n0, n1] : storey) {
            const ads_name f{n0, n1};
            const EntityData d = read(f);
            bool takes = pointInPolygon(d.p10, outline, 1) == 1 || pointInPolygon(d.p11, outline, 1) == 1;
            for (size_t i = 0; i < ring.size() && !takes; ++i) {
                const GeomPoint& a = ring[i];
                const GeomPoint& b = ring[(i + 1) % ring.size()];
                GeomPoint cross;
                takes = intersectLines2d(d.p10, d.p11, a, b, cross, gGeTol, 1) ||
                        isPointOnSegment2d(d.p10, a, b, gTolerance) || isPointOnSegment2d(d.p11, a, b, gTolerance);
            }
            if (takes) taken.emplace_back(n0, n1);
        }
        const EntityNames answer = wallLinesAtPilastro(outline, 0.0);
        expectInStoreyOrder(answer, storey);
        for (const auto& n : taken) {
            const ads_name f{n.first, n.second};
            const EntityData d = read(f);
            EXPECT_NE(std::find(answer.begin(), answer.end(), n), answer.end())
                << "missed " << d.p10[0] << "," << d.p10[1] << " " << d.p11[0] << "," << d.p11[1];
        }
        for (const auto& n : far) EXPECT_EQ(std::find(answer.begin(), answer.end(), n), answer.end());
        EXPECT_GT(taken.size(), 20u);
        EXPECT_LT(answer.size(), storey.size() - far.size());
        freeVertexList(outline);
    }
}

// An L corner (inner faces meeting at B (0, 0), outer ones at E (-30, -30)) drawn in several
// ways: the faces found at a corner opening are those the storey's selection gives first.
TEST_F(WallNeighbourhood, ACornerOpeningFindsTheFacesTheStoreySelectionGives)
{
    OpeningData d;
    d.kind = kAperturaCorner;
    d.corner1 = {0, 0, 0};
    d.corner2 = {-30, -30, 0};
    d.jamb1 = {{100, -30, 0}, {100, 0, 0}}; // D then A
    d.jamb2 = {{-30, 100, 0}, {0, 100, 0}}; // F then C
    using Lines = std::vector<std::pair<P, P>>;
    const Lines corner = {{{0, 0, 0}, {400, 0, 0}}, {{0, 0, 0}, {0, 400, 0}}, {{-30, -30, 0}, {400, -30, 0}},
                          {{-30, -30, 0}, {-30, 400, 0}}};
    struct Case {
        const char* what;
        Lines lines;
        const char* layer;
        int faces;
    };
    const Case cases[] = {
        {"the L", corner, "EDFX2DMURI$0", 4},
        {"each face twice, the second wall layer's drawn first", corner, "EDFXPARETI$0", 4},
        {"only the inner faces", {corner[0], corner[1]}, "EDFX2DMURI$0", 2},
        {"wall lines elsewhere only", {{{5000, 0, 0}, {6000, 0, 0}}}, "EDFX2DMURI$0", 0},
        {"no wall line", {}, "EDFX2DMURI$0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gch::resetHost();
        SetUp();
        ads_name e, o;
        if (std::string(c.layer) != "EDFX2DMURI$0") {
            for (const auto& [a, b] : c.lines) ASSERT_TRUE(line(a, b, e, c.layer));
        }
        for (const auto& [a, b] : c.lines) ASSERT_TRUE(line(a, b, e));
        if (c.faces >= 0) {
            for (int i = 0; i < 40; ++i) ASSERT_TRUE(line({i * 700.0, 3000, 0}, {i * 700.0 + 600, 3000, 0}, e));
        }
        ASSERT_TRUE(opening(d, o));
        ads_name faces[4], expected[4];
        for (int k = 0; k < 4; ++k) faces[k][0] = faces[k][1] = expected[k][0] = expected[k][1] = 0;
        const int found = findWallLinesAtCornerOpening(o, faces);
        ads_name ss;
        const bool any = selectOnWallLayers("LINE", ss, 0.0, false);
        EXPECT_EQ(found, any ? 1 : 0);
        if (any) {
            AperturaTag* tag = readAperturaTag(o);
            ASSERT_NE(tag, nullptr);
            findCornerApertureFacesInSelection(tag, ss, expected);
            freeAperturaTagList(tag);
            gcedSSFree(ss);
        }
        int set = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(faces[k][1], expected[k][1]) << k;
            set += faces[k][1] != 0;
        }
        EXPECT_EQ(set, std::max(c.faces, 0));
    }
}

// A circle of `pieces` arcs of radius 300 and 330 about (0, 0), an arc opening between each two,
// another wall further out and a circle about another centre: the facade of any of the arcs is
// the one the whole storey gives.
TEST_F(WallNeighbourhood, TheFacadeOfOneArcIsTheOneTheWholeStoreyGives)
{
    const double k = gPi / 180.0;
    auto at = [&](double r, double deg) { return P{r * std::cos(deg * k), r * std::sin(deg * k), 0}; };
    for (int pieces : {1, 3, 8}) {
        SCOPED_TRACE(pieces);
        gch::resetHost();
        SetUp();
        const double step = 270.0 / pieces;
        std::vector<std::pair<int64_t, int64_t>> faces;
        for (int i = 0; i < pieces; ++i) {
            const double a0 = i * step, a1 = a0 + 0.7 * step;
            ads_name e, o;
            for (double r : {300.0, 330.0}) {
                ASSERT_TRUE(arc({0, 0, 0}, r, a0, a1, e));
                faces.emplace_back(e[0], e[1]);
            }
            if (i + 1 == pieces) continue;
            OpeningData d;
            d.kind = kAperturaArc;
            d.value6 = 30;
            d.jamb1 = {at(300, a1), at(330, a1)};
            d.jamb2 = {at(300, a0 + step), at(330, a0 + step)};
            ASSERT_TRUE(opening(d, o));
        }
        ads_name e;
        ASSERT_TRUE(arc({0, 0, 0}, 900, 0, 180, e));
        ASSERT_TRUE(arc({5000, 0, 0}, 300, 0, 360, e));
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(line({i * 700.0, 3000, 0}, {i * 700.0 + 600, 3000, 0}, e));
        CFACCIATE whole;
        whole.buildFromWallLines(false, false);
        for (const auto& [n0, n1] : faces) {
            const ads_name face{n0, n1};
            const Facciata* expected = whole.findFacadeOfEntity(face);
            ASSERT_NE(expected, nullptr);
            CFACCIATE single;
            Facciata* f = single.buildFacadeOfArc(face);
            ASSERT_NE(f, nullptr);
            auto count = [](const Facciata* g, int& arcs, int& links) {
                arcs = links = 0;
                for (const FacciataArc* a = g->arcs; a; a = a->next) ++arcs;
                for (const AperturaLink* l = g->openings; l; l = l->next) ++links;
            };
            int arcs = 0, links = 0, expectedArcs = 0, expectedLinks = 0;
            count(f, arcs, links);
            count(expected, expectedArcs, expectedLinks);
            EXPECT_EQ(arcs, expectedArcs);
            EXPECT_EQ(arcs, pieces);
            EXPECT_EQ(links, expectedLinks);
            EXPECT_EQ(links, pieces - 1);
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(f->first[j], expected->first[j], 1e-9);
                EXPECT_NEAR(f->second[j], expected->second[j], 1e-9);
            }
            EXPECT_NEAR(f->second[1], 0.0, 1e-9);
            EXPECT_NEAR(f->second[2], 270.0 * k - 0.3 * step * k, 1e-9);
            freeFacciataList(f);
        }
    }
}

} // namespace
