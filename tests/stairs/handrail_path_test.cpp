// The handrail's path along a stair side: heights over treads and landings, the side chosen
// from the pick, the railing bars by run, the rail hung under the handrail line; and the ramp's
// division of its two sides.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "stairs/handrail_command.h"
#include "stairs/ramp.h"
#include "tests/stairs/stair_fixture.h"

using namespace stairtest;

namespace {

// A side profile as the stair gives it: each tread at its height, the risers between them.
StairProfile profileOfTreads(const std::vector<double>& treads, double rise)
{
    StairProfile p;
    double y = 0, z = rise;
    for (double t : treads) {
        p.push_back(OdGePoint3d(0, y, z));
        p.push_back(OdGePoint3d(0, y + t, z));
        y += t;
        z += rise;
    }
    return p;
}

double length(const HandrailBandPiece& p) { return p.def.start.distanceTo(p.def.end); }

class HandrailPathTest : public StairDrawing {};

TEST_F(HandrailPathTest, SixteenTreadsClimbAtOneSlopeNinetyAboveTheNosings)
{
    CScalaCorriData d;
    d.railHeight = 90;
    d.maxTread = 60;
    const StairProfile profile = profileOfTreads(std::vector<double>(16, 30.0), 17.5);
    d.startPoint = profile.front();
    d.endPoint = profile.back();
    d.buildPath(profile);
    ASSERT_EQ(d.path.size(), 16u);
    EXPECT_DOUBLE_EQ(d.meanTread, 30.0);
    for (std::size_t i = 0; i + 1 < d.path.size(); ++i) {
        const HandrailBandPiece& p = d.path[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(p.riseAfter, 17.5);
        // The handrail line: 90 above the nosing line z = 17.5 + 17.5 y / 30.
        EXPECT_NEAR(p.startBottom + p.startBandHeight, 90 + 17.5 + 17.5 * p.def.start.y / 30, 1e-9);
        EXPECT_NEAR(p.endBottom + p.endBandHeight, 90 + 17.5 + 17.5 * p.def.end.y / 30, 1e-9);
    }
    EXPECT_DOUBLE_EQ(d.path.back().startBandHeight, 90.0);
    EXPECT_DOUBLE_EQ(d.path.back().endBandHeight, 90.0);
}

TEST_F(HandrailPathTest, ALandingIsLevelAndClimbsOverItsLastMeanTread)
{
    CScalaCorriData d;
    d.railHeight = 90;
    d.maxTread = 60;
    const StairProfile profile = profileOfTreads({30, 30, 120, 30, 30}, 17.5);
    d.startPoint = profile.front();
    d.endPoint = profile.back();
    d.buildPath(profile);
    // The landing piece is split 30 before its end.
    ASSERT_EQ(d.path.size(), 6u);
    const HandrailBandPiece& level = d.path[2];
    const HandrailBandPiece& climb = d.path[3];
    EXPECT_DOUBLE_EQ(length(level), 90.0);
    EXPECT_DOUBLE_EQ(level.startBandHeight, 90.0);
    EXPECT_DOUBLE_EQ(level.endBandHeight, 90.0);
    EXPECT_DOUBLE_EQ(level.riseAfter, 0.0);
    EXPECT_DOUBLE_EQ(length(climb), 30.0);
    EXPECT_DOUBLE_EQ(climb.startBandHeight, 90.0);
    EXPECT_DOUBLE_EQ(climb.endBandHeight, 107.5);
    EXPECT_DOUBLE_EQ(climb.riseAfter, 17.5);
    // The handrail line goes on without a jump into the next flight.
    EXPECT_DOUBLE_EQ(climb.endBottom + climb.endBandHeight, d.path[4].startBottom + d.path[4].startBandHeight);
}

TEST_F(HandrailPathTest, TheSideNearerThePickAndPointsThatMissIt)
{
    struct Case {
        const char* name;
        OdGePoint3d pick, start, end;
        bool whole;
        bool found, sideB;
    };
    const std::vector<Case> cases = {
        {"near A, whole side", {95, 50, 0}, {}, {}, true, true, false},
        {"near B, whole side", {3, 50, 0}, {}, {}, true, true, true},
        {"points on B", {3, 50, 0}, {-5, 40, 0}, {8, 200, 0}, false, true, true},
        {"end beyond B", {3, 50, 0}, {-5, 40, 0}, {0, 400, 0}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScalaCorriData d;
        d.profileA = {{100, 0, 10}, {100, 300, 10}};
        d.profileB = {{0, 0, 10}, {0, 300, 10}};
        d.pickPoint = c.pick;
        d.startPoint = c.start;
        d.endPoint = c.end;
        const StairProfile* side = d.chooseSide(c.whole);
        EXPECT_EQ(side != nullptr, c.found);
        EXPECT_EQ(d.sideFlag, c.sideB);
        if (side && !c.whole) {
            EXPECT_TRUE(d.startPoint.isEqualTo(OdGePoint3d(0, 40, 10)));
            EXPECT_TRUE(d.endPoint.isEqualTo(OdGePoint3d(0, 200, 10)));
        }
    }
}

TEST_F(HandrailPathTest, BarsByRunAndTheRailUnderTheHandrailLine)
{
    CScalaCorriData d;
    d.width = 6;
    d.barRadius = 5;
    d.barSpacing = 25;
    d.barSides = 4;
    d.railThickness = 4;
    d.position = HandrailPosition::Over;
    auto piece = [](double y0, double y1, double z, double rise) {
        HandrailBandPiece p;
        p.def.start = OdGePoint3d(0, y0, 0);
        p.def.end = OdGePoint3d(0, y1, 0);
        p.startBottom = p.endBottom = z;
        p.startBandHeight = p.endBandHeight = 90;
        p.riseAfter = rise;
        return p;
    };
    // A run of 12 (one bar at its middle), one of 8 (none: measured with the next), one of 25.
    d.path = {piece(0, 12, 0, 10), piece(12, 20, 10, 10), piece(20, 45, 20, 0)};
    d.placeBars();
    ASSERT_EQ(d.bars.size(), 2u);
    auto centreY = [](const HandrailBar& b) {
        double y = 0;
        for (const OdGePoint3d& p : b.ring) y += p.y;
        return y / b.ring.size();
    };
    EXPECT_EQ(d.bars[0].piece, 0u);
    EXPECT_NEAR(centreY(d.bars[0]), 6.0, 1e-9);
    EXPECT_EQ(d.bars[1].piece, 2u);
    EXPECT_NEAR(centreY(d.bars[1]), 12 + 33.0 / 2, 1e-9);
    EXPECT_EQ(d.bars[0].ring.size(), 4u);

    d.turnIntoRail();
    EXPECT_DOUBLE_EQ(d.path[0].baseLevel, 0.0);
    EXPECT_DOUBLE_EQ(d.path[0].startBottom, 86.0);
    EXPECT_DOUBLE_EQ(d.path[0].startBandHeight, 4.0);
    ASSERT_TRUE(d.buildBarFaces());
    // Four faces a bar, from the walking surface up to the rail's underside.
    ASSERT_EQ(d.barFaces.size(), 8u);
    for (std::size_t k = 0; k < 4; ++k) {
        const HandrailFace& f = d.barFaces[k];
        EXPECT_DOUBLE_EQ(f[0].z, 0.0);
        EXPECT_DOUBLE_EQ(f[2].z, 86.0);
    }
    // The last piece's rail starts where the one before ends (a rail does not jump up a
    // riser) and climbs to its own height: the bar's top follows that slope.
    EXPECT_DOUBLE_EQ(d.path[2].startBottom, 96.0);
    for (std::size_t k = 4; k < 8; ++k) {
        const HandrailFace& f = d.barFaces[k];
        EXPECT_DOUBLE_EQ(f[0].z, 20.0);
        EXPECT_NEAR(f[2].z, 96.0 + 10.0 * (f[2].y - 20.0) / 25.0, 1e-9);
    }
    // A band of no width gives the bars no plane to end on.
    d.width = 0;
    EXPECT_FALSE(d.buildBarFaces());
    EXPECT_TRUE(d.barFaces.empty());
}

RampSide straightSide(double x0, double y0, double x1, double y1, int extraVertices = 0)
{
    RampSide s;
    for (int i = 0; i <= extraVertices + 1; ++i) {
        const double t = static_cast<double>(i) / (extraVertices + 1);
        RampVertex v;
        v.p = OdGePoint3d(x0 + t * (x1 - x0), y0 + t * (y1 - y0), 0);
        s.push_back(v);
    }
    return s;
}

class RampSides : public StairDrawing {};

TEST_F(RampSides, DivisionsAndHeightsAlongTwoSides)
{
    RampOptions o;
    o.startElevation = 0;
    o.arrivalElevation = 300;
    o.thickness = 15;
    struct Case {
        const char* name;
        int parts;
        RampSide first, second;
        std::size_t vertices;  // on each side after the pairing
        std::size_t divisions; // on the first side
    };
    const std::vector<Case> cases = {
        {"parallel, eight parts", 8, straightSide(0, 0, 800, 0), straightSide(0, 200, 800, 200), 9, 9},
        // A vertex within the snapping distance of a division point becomes it.
        {"vertex near a division", 8, straightSide(0, 0, 800, 0, 0), straightSide(0, 200, 800, 200), 9, 9},
        {"sides of different lengths", 4, straightSide(0, 0, 400, 0, 3), straightSide(0, 200, 600, 200), 5, 5},
        {"one part", 1, straightSide(0, 0, 800, 0, 3), straightSide(0, 200, 800, 200), 5, 2},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "vertex near a division") {
            RampVertex v;
            v.p = OdGePoint3d(100.4, 0, 0);
            c.first.insert(c.first.begin() + 1, v);
        }
        o.subdivisions = c.parts;
        CSCIVOLI ramp(o);
        ramp.firstSide = c.first;
        ramp.secondSide = c.second;
        ASSERT_TRUE(ramp.prepareSides());
        EXPECT_EQ(ramp.firstSide.size(), c.vertices);
        EXPECT_EQ(ramp.secondSide.size(), c.vertices);
        std::size_t divisions = 0;
        for (std::size_t k = 0; k < ramp.firstSide.size(); ++k) {
            const RampVertex& a = ramp.firstSide[k];
            const RampVertex& b = ramp.secondSide[k];
            divisions += a.division;
            EXPECT_EQ(a.division, b.division) << k;
            // Both sides at one height across, rising evenly along the first side's length.
            EXPECT_NEAR(a.p.z, b.p.z, 1e-9) << k;
            EXPECT_NEAR(a.p.z, 300.0 * a.p.x / ramp.firstSide.back().p.x, 0.5 + 1e-9) << k;
        }
        EXPECT_EQ(divisions, c.divisions);
        EXPECT_DOUBLE_EQ(ramp.firstSide.back().p.z, 300.0);
    }
}

TEST_F(RampSides, ASideOfOnePointCannotBePaired)
{
    RampOptions o;
    o.subdivisions = 4;
    o.arrivalElevation = 100;
    CSCIVOLI ramp(o);
    ramp.firstSide = straightSide(0, 0, 800, 0);
    ramp.secondSide = {RampVertex{}};
    EXPECT_FALSE(ramp.prepareSides());
}

} // namespace

namespace {

// One flight group of a stair object: r1 .. r6, P1, r7, P2, P3, P4.
void appendFlight(OdRbList& l, std::array<double, 6> r, OdGePoint3d p2, OdGePoint3d p3)
{
    const OdGePoint3d origin;
    l.append(odutBuildList(1002, "{", 1040, r[0], 1040, r[1], 1040, r[2], 1040, r[3], 1040, r[4], 1040, r[5], 1010,
                           &origin.x, 1040, 0.0, 1010, &p2.x, 1010, &p3.x, 1010, &origin.x, 1002, "}", RTNONE));
}

TEST_F(HandrailPathTest, TheSidesOfAStairObjectFromItsFlights)
{
    OdRbList data(odutBuildList(1001, "EDFX5$_$DATICMANOSCALA-", 1000, "scala", RTNONE));
    // Side 1 in two flights that meet at (0, 100); side 0 in one; a dropped group (r5 < 0); a
    // flight whose risers r6 < 0 overrides.
    appendFlight(data, {30, 17, 5, 0, 1, 0}, {0, 0, 0}, {0, 100, 0});
    appendFlight(data, {30, 17, 5, 0, 0, 0}, {100, 0, 0}, {100, 100, 0});
    appendFlight(data, {30, 17, 9, 0, -1, 0}, {500, 0, 0}, {500, 100, 0});
    appendFlight(data, {30, 17, 9, 85, 1, -3}, {0, 100, 0}, {0, 200, 0});
    const std::vector<StairObjectFlight> groups = readStairObjectGroups(data.get());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_DOUBLE_EQ(groups[2].r[2], 3.0);

    const StairProfile one = objectSideProfile(groups, 1);
    // Four treads of the first flight, then two of the one after it.
    ASSERT_EQ(one.size(), 8u + 4u);
    EXPECT_TRUE(one.front().isEqualTo(OdGePoint3d(0, 0, 17)));
    EXPECT_TRUE(one[7].isEqualTo(OdGePoint3d(0, 120, 68)));
    EXPECT_TRUE(one[8].isEqualTo(OdGePoint3d(0, 100, 102)));
    const StairProfile zero = objectSideProfile(groups, 0);
    ASSERT_EQ(zero.size(), 8u);
    EXPECT_TRUE(zero.back().isEqualTo(OdGePoint3d(100, 120, 68)));
}

} // namespace
