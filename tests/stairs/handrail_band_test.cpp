// The band of handrails and parapets: how a path is offset and joined, what its block holds
// (square bands, mitres on the bisecting planes, hidden edges on one slope, the vertical face
// of a step), and the paths that cannot carry a band.
#include <gtest/gtest.h>

#include <cmath>

#include "common/rbutil.h"
#include "common/service_registry.h"
#include "db/OdDbBlocks.h"
#include "stairs/handrail_band.h"
#include "tests/stairs/stair_fixture.h"

using namespace stairtest;

namespace {

// Elevation is carried by the bottom heights b1 and b2, with the band heights h1 and h2 measured
// up from them; the end points stay at z = 0. The defaults give a level band from z = 0 to z = 10.
HandrailBandPiece linePiece(double x1, double y1, double x2, double y2, double b1 = 0, double b2 = 0, double h1 = 10,
                            double h2 = 10)
{
    HandrailBandPiece p;
    p.def.start = OdGePoint3d(x1, y1, 0);
    p.def.end = OdGePoint3d(x2, y2, 0);
    p.startBottom = b1;
    p.endBottom = b2;
    p.startBandHeight = h1;
    p.endBandHeight = h2;
    return p;
}

// The start point of an arc piece holds the centre, here the origin. The angles give the extent
// counter-clockwise and ccw only the direction walked, so an arc from 0 to a quarter turn with ccw
// false begins at the quarter turn and ends at angle 0.
HandrailBandPiece arcPiece(double r, double a0, double a1, bool ccw)
{
    HandrailBandPiece p;
    p.kind = HandrailPieceKind::Arc;
    p.ccw = ccw;
    p.def.start = OdGePoint3d(0, 0, 0);
    p.def.radius = r;
    p.def.startAngle = a0;
    p.def.endAngle = a1;
    p.startBandHeight = p.endBandHeight = 10;
    return p;
}

// Corners and flags are filled for 3DFACE entities alone; a LINE or an ARC keeps four corners at
// the origin and flags 0.
struct BlockEntity {
    std::string type, layer;
    OdGePoint3d c[4];
    int flags = 0;
};

// Sums the two triangles on either side of the diagonal c[0]-c[2]. A triangular face repeats its
// first corner as the fourth, so its second term is zero; a 6 x 100 rectangle gives (600 + 600) /
// 2 = 600.
double faceArea(const BlockEntity& f)
{
    return ((f.c[1] - f.c[0]).crossProduct(f.c[2] - f.c[0]).length() +
            (f.c[2] - f.c[0]).crossProduct(f.c[3] - f.c[0]).length()) /
           2;
}

// Measures how far the fourth corner lies from the plane of the first three. When those three are
// in line the normal comes from the other half, and a face with no area at all counts as planar.
bool planar(const BlockEntity& f)
{
    OdGeVector3d n = (f.c[1] - f.c[0]).crossProduct(f.c[2] - f.c[0]);
    if (n.length() < 1e-12) n = (f.c[2] - f.c[0]).crossProduct(f.c[3] - f.c[0]);
    return n.length() < 1e-12 || std::fabs(n.normal().dotProduct(f.c[3] - f.c[0])) < 1e-7;
}

class HandrailBand : public StairDrawing {
protected:
    // Reads the block back from the drawing database, so the tests judge what was written and not
    // what the builder holds in memory. A name that is not in the block table gives an empty list.
    std::vector<BlockEntity> blockContents(const std::string& name)
    {
        std::vector<BlockEntity> out;
        OdDbObjectPointer<OdDbBlockTable> bt(db()->getBlockTableId(), OdDb::kForRead);
        OdDbObjectPointer<OdDbBlockTableRecord> rec(bt->getAt(name), OdDb::kForRead);
        if (!rec.object()) return out;
        for (const OdDbObjectId& id : rec->entityIds()) {
            ads_name e;
            if (gcdbGetAdsName(e, id) != eOk) continue;
            OdRbList l(gcdbEntGet(e));
            BlockEntity b;
            b.type = findResbufByCode(l.get(), 0)->resval.rstring;
            b.layer = findResbufByCode(l.get(), 8)->resval.rstring;
            if (b.type == "3DFACE") {
                for (int k = 0; k < 4; ++k) {
                    // Groups 10 to 13 hold the four corners in order, and the edge bits in group
                    // 70 refer to that order.
                    const double* p = findResbufByCode(l.get(), 10 + k)->resval.rpoint;
                    b.c[k] = OdGePoint3d(p[0], p[1], p[2]);
                }
                // Group 70 may be absent, which means that every edge is visible. Bits 1, 2, 4 and
                // 8 hide the edges c[0]-c[1], c[1]-c[2], c[2]-c[3] and c[3]-c[0].
                const resbuf* f = findResbufByCode(l.get(), 70);
                b.flags = f ? f->resval.rint : 0;
            }
            out.push_back(b);
        }
        return out;
    }
    // The offset comes first because the block is made from the offset path. The path is taken by
    // reference so that a test can look at offsetDef afterwards. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::vector<BlockEntity> build(HandrailPath& path, double width, bool right, bool plan = false,
                                   bool parapet = false)
    {
        CCorrimano band;
        EXPECT_TRUE(band.offsetHandrailPath(path, plan, "CORR", width, right));
        EXPECT_TRUE(band.buildHandrailBlock(path, {}, "", parapet)) << output();
        return blockContents(band.blockName);
    }
    // Keeps only level faces, with all four corners at z; a side face that merely touches that
    // height is left out.
    static std::vector<BlockEntity> facesAt(const std::vector<BlockEntity>& all, double z)
    {
        std::vector<BlockEntity> out;
        for (const BlockEntity& b : all)
            if (b.type == "3DFACE" && std::fabs(b.c[0].z - z) < 1e-9 && std::fabs(b.c[1].z - z) < 1e-9 &&
                std::fabs(b.c[2].z - z) < 1e-9 && std::fabs(b.c[3].z - z) < 1e-9)
                out.push_back(b);
        return out;
    }
};

TEST_F(HandrailBand, ARightAngleTurnMeetsAtTheOffsetCrossingWithSquareBandsAndAMitreOnTheBisector)
{
    // The path turns left, so a band on the right lies outside the corner and leaves a 6 x 6 gap
    // between the two square ends, which the mitre has to fill.
    HandrailPath path{linePiece(0, 0, 100, 0), linePiece(100, 0, 100, 100)};
    const std::vector<BlockEntity> all = build(path, 6, true);
    // The band to the right: below the first piece, beyond the second; joined at (106, -6).
    EXPECT_TRUE(path[0].offsetDef.end.isEqualTo(OdGePoint3d(106, -6, 0)));
    EXPECT_TRUE(path[1].offsetDef.start.isEqualTo(OdGePoint3d(106, -6, 0)));
    EXPECT_TRUE(path[0].offsetDef.start.isEqualTo(OdGePoint3d(0, -6, 0)));

    const std::vector<BlockEntity> top = facesAt(all, 10);
    double area = 0;
    int triangles = 0;
    for (const BlockEntity& f : top) {
        area += faceArea(f);
        // A fourth corner equal to the first marks a triangle, here one half of the mitre.
        if (f.c[3].isEqualTo(f.c[0])) {
            ++triangles;
            // Each mitre triangle has the joint's diagonal from (100, 0) to (106, -6).
            bool hasInner = false, hasOuter = false;
            for (const OdGePoint3d& c : f.c) {
                hasInner |= c.isEqualTo(OdGePoint3d(100, 0, 10));
                hasOuter |= c.isEqualTo(OdGePoint3d(106, -6, 10));
            }
            EXPECT_TRUE(hasInner && hasOuter);
        } else {
            // A band cut square: 6 across, 100 along.
            EXPECT_NEAR(f.c[0].distanceTo(f.c[1]), 6.0, 1e-9);
            EXPECT_NEAR(f.c[1].distanceTo(f.c[2]), 100.0, 1e-9);
        }
    }
    EXPECT_EQ(triangles, 2);
    // Two bands of 6 x 100 and the 6 x 6 corner, whose two triangles have 18 each: 1236 in all. An
    // overlap or a gap between the faces would change the sum.
    EXPECT_NEAR(area, 2 * 600.0 + 36.0, 1e-9);
    EXPECT_EQ(facesAt(all, 0).size(), top.size());
    for (const BlockEntity& f : all) {
        EXPECT_TRUE(planar(f));
        EXPECT_GT(faceArea(f), 1e-9);
        EXPECT_EQ(f.layer, "CORR");
    }
}

// The radius is compared only when the offset is made and the first piece is an arc; the other
// cases carry 0.
struct OffsetCase {
    const char* name;
    HandrailPath path;
    double width;
    bool right;
    bool made;
    double radius; // of the first piece's offset when it is an arc
};

TEST_F(HandrailBand, OffsetsThatCanAndCannotBeMade)
{
    // Here the band lies on the left. Walked counter-clockwise an arc has its centre on that side,
    // so 100 becomes 94; walked clockwise it becomes 106, and a width of 100 leaves no radius. In
    // the hairpin the offset corners fall at (94, 6) and (94, -3), so the short middle piece would
    // run backwards.
    const std::vector<OffsetCase> cases = {
        {"arc inside", {arcPiece(100, 0, gPi / 2, true)}, 6, false, true, 94},
        {"arc walked clockwise", {arcPiece(100, 0, gPi / 2, false)}, 6, false, true, 106},
        {"arc to its centre", {arcPiece(100, 0, gPi / 2, true)}, 100, false, false, 0},
        {"straight on", {linePiece(0, 0, 50, 0), linePiece(50, 0, 100, 0)}, 6, false, true, 0},
        {"turning back", {linePiece(0, 0, 100, 0), linePiece(100, 0, 0, 0)}, 6, false, false, 0},
        {"a point for a piece", {linePiece(5, 5, 5, 5)}, 6, false, false, 0},
        {"a hairpin narrower than the band",
         {linePiece(0, 0, 100, 0), linePiece(100, 0, 100, 3), linePiece(100, 3, 0, 3)},
         6,
         false,
         false,
         0},
        {"line into arc", {linePiece(100, -50, 100, 0), arcPiece(100, 0, gPi / 2, true)}, 6, false, true, 0},
    };
    // Each case is copied because the offset is written into the path it is given, and the table
    // is const.
    for (OffsetCase c : cases) {
        SCOPED_TRACE(c.name);
        CCorrimano band;
        EXPECT_EQ(band.offsetHandrailPath(c.path, false, "CORR", c.width, c.right), c.made);
        if (c.made && c.path.front().isArc()) {
            EXPECT_NEAR(c.path.front().offsetDef.radius, c.radius, 1e-12);
        }
    }
}

TEST_F(HandrailBand, OneSlopeHidesTheSharedEdgeAChangeShowsItAndAStepIsClosedByAVerticalFace)
{
    // Two pieces on one slope, then a level one whose bottom steps up by 17.5 while its top
    // goes on at the same height.
    HandrailPath path{linePiece(0, 0, 30, 0, 0, 17.5, 90, 90), linePiece(30, 0, 60, 0, 17.5, 35, 90, 90),
                      linePiece(60, 0, 90, 0, 52.5, 52.5, 72.5, 72.5)};
    // The tops run 90 to 107.5, 107.5 to 125 and then level at 52.5 + 72.5 = 125, so at x = 60
    // only the underside jumps.
    const std::vector<BlockEntity> all = build(path, 6, false);
    // Finds the quad that spans one piece from x0 to x0 + 30. The height limit follows the slope
    // halfway up the band: at x0 = 30 it is 67.5, between the bottom at 17.5 and the top at 107.5.
    // The pointer refers into the list above and is null when nothing fits.
    auto topFaceOf = [&](double x0) -> const BlockEntity* {
        for (const BlockEntity& f : all)
            if (f.type == "3DFACE" && !f.c[3].isEqualTo(f.c[0]) && std::fabs(f.c[0].x - x0) < 1e-9 &&
                std::fabs(f.c[2].x - x0 - 30) < 1e-9 && f.c[0].z > 50 + x0 * 17.5 / 30 - 1e-9 && f.c[0].y == f.c[3].y)
                return &f;
        return nullptr;
    };
    const BlockEntity* a = topFaceOf(0);
    const BlockEntity* b = topFaceOf(30);
    const BlockEntity* c = topFaceOf(60);
    ASSERT_TRUE(a && b && c);
    // With the corners in this order c[0]-c[1] crosses the band at the start of a piece and
    // c[2]-c[3] at its end, so bit 4 of one face and bit 1 of the next speak of the same joint.
    EXPECT_EQ(a->flags & 4, 4); // the edge shared on one slope
    EXPECT_EQ(b->flags & 1, 1);
    EXPECT_EQ(b->flags & 4, 0); // the slope changes
    EXPECT_EQ(c->flags & 1, 0);
    // The bottom steps from 35 to 52.5 at x = 60: one vertical face across the band there.
    int steps = 0;
    for (const BlockEntity& f : all) {
        // A face counts only if all its corners lie in the plane x = 60; its lowest and highest
        // corners must then match the step exactly.
        bool across = f.type == "3DFACE";
        double zmin = 1e9, zmax = -1e9;
        for (const OdGePoint3d& p : f.c) {
            across &= std::fabs(p.x - 60) < 1e-9;
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
        if (across && std::fabs(zmin - 35) < 1e-9 && std::fabs(zmax - 52.5) < 1e-9) ++steps;
        EXPECT_TRUE(planar(f));
    }
    EXPECT_EQ(steps, 1);
}

TEST_F(HandrailBand, LayersAndPlanLinesByMode)
{
    // A parapet puts its faces and its plan lines on two layers made from the given name by a
    // prefix, while a handrail uses the name as it is for both. A null name stands for a mode that
    // draws no plan lines.
    struct Mode {
        bool parapet, plan;
        const char* faces;
        const char* lines;
    };
    for (const Mode m : {Mode{true, true, "3DCORR", "2DCORR"}, Mode{false, true, "CORR", "CORR"},
                         Mode{false, false, "CORR", nullptr}}) {
        SCOPED_TRACE(std::string(m.faces) + (m.plan ? " with plan" : ""));
        HandrailPath path{linePiece(100, -50, 100, 0), arcPiece(100, 0, gPi / 2, true)};
        int lines = 0, arcs = 0;
        for (const BlockEntity& e : build(path, 6, false, m.plan, m.parapet)) {
            if (e.type == "3DFACE") {
                EXPECT_EQ(e.layer, m.faces);
            } else {
                // Without a plan the expected name is empty, so an entity other than a face fails
                // here as well as in the counts below.
                EXPECT_EQ(e.layer, m.lines ? m.lines : "");
            }
            lines += e.type == "LINE";
            arcs += e.type == "ARC";
        }
        // The one arc piece is drawn twice in plan, once on the path and once on its offset.
        EXPECT_EQ(arcs, m.plan ? 2 : 0);
        EXPECT_EQ(lines > 0, m.plan);
    }
}

TEST_F(HandrailBand, TheServiceSaysWhenAPathCannotCarryABandAndWritesNothing)
{
    HandrailBandService* service = findService<HandrailBandService>();
    HandrailBandServiceImpl local;
    // Uses the registered service when there is one and otherwise a local instance, so the test
    // does not depend on registration.
    if (!service) service = &local;
    HandrailBandRequest request;
    request.width = 6;
    request.layerName = "PARAPETTO";
    request.parapetMode = true;
    // Counts the block records afresh at each call; an equal count before and after the refused
    // path shows that no block was left behind.
    auto blocks = [&] {
        OdDbObjectPointer<OdDbBlockTable> bt(db()->getBlockTableId(), OdDb::kForRead);
        return bt->recordIds().size();
    };
    const std::size_t before = blocks();
    // The second piece runs straight back over the first, so their offsets are parallel on
    // opposite sides and have no crossing to join at.
    HandrailPath back{linePiece(0, 0, 100, 0), linePiece(100, 0, 0, 0)};
    std::string name;
    EXPECT_EQ(service->buildBandBlock(back, request, name), HandrailBandResult::CannotOffset);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(blocks(), before);
    HandrailPath good{linePiece(0, 0, 100, 0), linePiece(100, 0, 100, 80)};
    EXPECT_EQ(service->buildBandBlock(good, request, name), HandrailBandResult::Made);
    EXPECT_FALSE(name.empty());
}

TEST_F(HandrailBand, ASlopingArcIsWrittenInPlanarFacesWithinTheBand)
{
    // Down a line to (100, 0), then a quarter turn about the origin walked clockwise, rising 50.
    HandrailPath path{linePiece(100, 50, 100, 0, 0, 0), arcPiece(100, -gPi / 2, 0, false)};
    // The rise is set here because arcPiece leaves the bottoms alone: the arc starts level with
    // the line and ends 50 higher.
    path[1].endBottom = 50;
    path[1].smooth = true;
    const std::vector<BlockEntity> all = build(path, 6, true);
    // Walked clockwise the right side is inside: radius 94.
    EXPECT_NEAR(path[1].offsetDef.radius, 94, 1e-12);
    int sloping = 0, hidden = 0;
    for (const BlockEntity& f : all) {
        // Across a rising arc the band's edges at the two ends of a chord are level but differ in
        // height and direction, so four such corners do not share a plane and the surface has to
        // be divided further.
        EXPECT_TRUE(planar(f));
        EXPECT_GT(faceArea(f), 1e-9);
        if (f.c[0].z > 1e-9 && f.c[0].z < 50 - 1e-9) ++sloping;
        // The value 10 is bits 2 and 8 together, the edges c[1]-c[2] and c[3]-c[0]; both must be
        // hidden for the face to count.
        if ((f.flags & 10) == 10) ++hidden;
        // Every corner lies on the band: between the path and the offset in plan.
        for (const OdGePoint3d& c : f.c) {
            const double r = std::hypot(c.x, c.y);
            // Only corners with y below zero belong to the arc alone. The straight piece lies at y
            // from 0 to 50, where the distance from the origin says nothing: (100, 50) is about
            // 111.8 away.
            if (c.y < -1e-9) EXPECT_TRUE(r > 94 - 1e-6 && r < 100 + 1e-6) << r;
        }
    }
    EXPECT_GT(sloping, 0);
    EXPECT_GT(hidden, 0); // the smooth arc's side faces hide the edges between chords
}

} // namespace

