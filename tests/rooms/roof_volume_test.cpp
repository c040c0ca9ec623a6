// The space under roof pitches: rooms clipped by pitch outlines, pieces cut into triangles,
// prisms up to the plane (exact for a plane: the height at a triangle's centroid is its mean),
// the walls under the pitch, the triangle blocks with their data and the report they make.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/rooms/room_fixture.h"

using namespace roomtest;

namespace {

using Poly = std::vector<OdGePoint3d>;

Poly rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

double area(const Poly& p)
{
    double s = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const OdGePoint3d& a = p[i];
        const OdGePoint3d& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
}

TEST(RoofClip, PiecesOfTheRoomUnderAPitch)
{
    // A U-shaped room: two arms 100 wide joined at the bottom.
    const Poly u = {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}, {200, 300, 0}, {200, 100, 0}, {100, 100, 0}, {100, 300, 0}, {0, 300, 0}};
    struct Case {
        const char* what;
        Poly pitch, room;
        std::size_t pieces;
        double area;
    };
    const Case cases[] = {
        {"room wholly under the pitch", rect(-100, -100, 700, 500), rect(0, 0, 600, 400), 1, 600.0 * 400},
        {"pitch wholly inside the room", rect(100, 100, 200, 150), rect(0, 0, 600, 400), 1, 100.0 * 50},
        {"pitch over part of the room", rect(300, -50, 900, 450), rect(0, 0, 600, 400), 1, 300.0 * 400},
        {"pitch beside the room", rect(700, 0, 900, 400), rect(0, 0, 600, 400), 0, 0.0},
        {"pitch across both arms of a U", rect(-50, 200, 350, 400), u, 2, 2 * 100.0 * 100},
        {"the same outline", rect(0, 0, 600, 400), rect(0, 0, 600, 400), 1, 600.0 * 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pieces = clipPolygonInside(c.pitch, c.room);
        EXPECT_EQ(pieces.size(), c.pieces);
        double sum = 0;
        for (const Poly& p : pieces) sum += area(p);
        EXPECT_NEAR(sum, c.area, 1e-6 * std::max(1.0, c.area));
    }
}

TEST(RoofTriangles, CoverThePolygonExactly)
{
    const Poly shapes[] = {
        rect(0, 0, 600, 400),
        {{0, 0, 0}, {400, 0, 0}, {400, 100, 0}, {100, 100, 0}, {100, 300, 0}, {0, 300, 0}},   // L
        {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {200, 200, 0}, {100, 100, 0}, {0, 200, 0}},     // notch, collinear
        {{0, 0, 0}, {0, 300, 0}, {300, 300, 0}, {300, 0, 0}},                                // clockwise
    };
    for (const Poly& s : shapes) {
        const auto triangles = triangulatePolygonByEars(s);
        EXPECT_GE(triangles.size(), s.size() - 2);
        double sum = 0;
        for (const auto& t : triangles) sum += area(Poly(t.begin(), t.end()));
        EXPECT_NEAR(sum, area(s), 1e-6);
    }
    EXPECT_TRUE(triangulatePolygonByEars(Poly{{0, 0, 0}, {1, 0, 0}}).empty());
}

class UnderRoofs : public RoomDrawing {
protected:
    // A plane rising 30 degrees along +y from z = 300 at y = 0, over the outline.
    static RoofPlane pitch(const Poly& outline)
    {
        RoofPlane p;
        const double t = std::tan(30.0 * gPi / 180.0);
        p.a = 0;
        p.b = t;
        p.c = -1;
        p.d = 300;
        p.outline = outline;
        return p;
    }
    static double height(double y) { return 300 + std::tan(30.0 * gPi / 180.0) * y; }
};

TEST_F(UnderRoofs, VolumeAndWallsOfARoomUnderAPitchByHand)
{
    struct Case {
        const char* what;
        Poly pitch;
        double volume, plaster;
    };
    // Room 600 x 400 at floor level 0; a prism under a plane has the plane's height at the
    // centroid of its base as its mean height.
    const double all = 600 * 400 * height(200);
    // The walls: the bottom one at h(0), the top one at h(400), the sides at h(200).
    const double walls = 600 * height(0) + 600 * height(400) + 2 * 400 * height(200);
    const Case cases[] = {
        {"whole room", rect(-100, -100, 700, 500), all, walls},
        {"lower half", rect(-100, -100, 700, 200), 600 * 200 * height(100), 600 * height(0) + 2 * 200 * height(100)},
        {"a pitch inside the room touching no wall", rect(100, 100, 300, 200), 200 * 100 * height(150), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCALCVANI room;
        room.floorLevel = 0;
        room.drawTriangles = 0;
        room.roofPlanes = {pitch(c.pitch)};
        room.computeVolumeUnderRoofs(rect(0, 0, 600, 400));
        EXPECT_NEAR(room.averageHeight * 600 * 400, c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(room.plasterSurface, c.plaster, 1e-6 * std::max(1.0, c.plaster));
    }
}

// The triangle blocks of the drawing: (table, room, number, area, volume) of each.
std::vector<RoofTriangleRecord> triangles() { return readRoofTriangles(); }

TEST_F(UnderRoofs, TriangleBlocksCarryTheirDataAndAMeasurementReplacesTheEarlierOnes)
{
    auto measure = [&](const Poly& roomOutline, int number) {
        CCALCVANI room;
        room.floorLevel = 0;
        room.drawTriangles = 1;
        room.tableName = "Alloggio A";
        room.roomNumber = number;
        room.roomUse = "Soffitta";
        room.roofPlanes = {pitch(rect(-100, -100, 2000, 500))};
        room.computeVolumeUnderRoofs(roomOutline);
        return room.averageHeight * area(roomOutline);
    };
    const double v1 = measure(rect(0, 0, 600, 400), 1);
    measure(rect(1000, 0, 1300, 400), 2);
    std::vector<RoofTriangleRecord> t = triangles();
    ASSERT_EQ(t.size(), 4u); // two triangles a rectangle
    double a1 = 0, vol1 = 0;
    for (const RoofTriangleRecord& r : t) {
        EXPECT_EQ(r.tableName, "Alloggio A");
        EXPECT_EQ(r.roomUse, "Soffitta");
        if (r.roomNumber != 1) continue;
        a1 += r.area;
        vol1 += r.volume;
        // Each vertex at the pitch's height, relative to the centroid in plan.
        const double yc = -(r.vertices[0].y + r.vertices[1].y + r.vertices[2].y) / 3;
        EXPECT_NEAR(yc, 0.0, 1e-9);
        EXPECT_GE(r.number, 1);
    }
    EXPECT_NEAR(a1, 600 * 400, 1e-6);
    EXPECT_NEAR(vol1, v1, 1e-6 * v1);

    // The first room measured again: its triangles are replaced, the other room's stay.
    measure(rect(0, 0, 600, 400), 1);
    t = triangles();
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const RoofTriangleRecord& r) { return r.roomNumber == 2; }), 2);

    // The report through the command, one room after the other.
    const std::string report = (std::filesystem::path(EDFX_TEST_SCRATCH) / "triangoli.txt").string();
    std::filesystem::remove(report);
    session->input().push(report);
    cmdSREPTRIANG();
    EXPECT_NE(output().find("4 triangoli estratti"), std::string::npos) << output();
    std::string bytes;
    ASSERT_TRUE(readFileBytes(report, bytes));
    EXPECT_NE(bytes.find("Unit\xE0 immobiliare:Alloggio A\t\tVano numero:1\r\n"), std::string::npos);
    EXPECT_LT(bytes.find("Vano numero:1"), bytes.find("Vano numero:2"));
}

TEST(TriangleReport, LinesByHand)
{
    RoofTriangleRecord a;
    a.tableName = "B";
    a.roomNumber = 3;
    a.number = 2;
    a.vertices = {OdGePoint3d(-100, -100, 300), OdGePoint3d(200, -100, 300), OdGePoint3d(-100, 200, 450)};
    a.centroidHeight = 350;
    a.area = 45000;
    a.volume = 45000 * 350;
    RoofTriangleRecord b = a;
    b.number = 1;
    RoofTriangleRecord c = a;
    c.tableName = "a"; // sorted before "B" without regard to case
    c.roomNumber = 9;
    const std::string dash(115, '-');
    const std::string head = "|Num. triangolo|    Lato 1|    Lato 2|    Lato 3|   Quota 1|   Quota 2|   Quota 3|   "
                             "Sup. 2D| Alt. Media|    Volume|\n";
    auto row = [](int n) {
        return "|" + std::string(13, ' ') + std::to_string(n) +
               "|      3.00|      4.24|      3.00|      3.00|      3.00|      4.50|      4.50|       3.50|     15.75|\n";
    };
    const std::string total1 = dash + "\n" + std::string(81, ' ') + "|      4.50|       3.50|     15.75|\n\n";
    const std::string total2 = dash + "\n" + std::string(81, ' ') + "|      9.00|       3.50|     31.50|\n\n";
    const std::string expected = dash + "\nUnità immobiliare:a\t\tVano numero:9\n" + dash + "\n" + head + dash + "\n" +
                                 row(2) + total1 + dash + "\nUnità immobiliare:B\t\tVano numero:3\n" + dash + "\n" +
                                 head + dash + "\n" + row(1) + row(2) + total2;
    EXPECT_EQ(formatTriangleReport({a, b, c}, 0.01, 2), expected);
    EXPECT_EQ(formatTriangleReport({}, 0.01, 2), "");
}

} // namespace

namespace {

TEST_F(UnderRoofs, RoofPlanesAboveTheFloorAndThoseWithoutAPlaneSaid)
{
    ads_name e;
    rooftest::makeElement(rooftest::singlePitch(), e); // over 0..600 x 0..400, from 300 up
    rooftest::ElementSpec below;
    below.rings = {{{0, 0, -20}, {600, 0, -20}, {600, 400, -20}, {0, 400, -20}}};
    rooftest::makeElement(below, e); // under the floor: not over the room
    rooftest::ElementSpec profile = rooftest::singlePitch();
    profile.flagWord = 16; // a profile element, no surface
    rooftest::makeElement(profile, e);
    rooftest::ElementSpec wall;
    wall.rings = {{{0, 0, 0}, {600, 0, 0}, {600, 0, 300}, {0, 0, 300}}}; // vertical
    rooftest::makeElement(wall, e);
    const std::vector<RoofPlane> planes = collectRoofPlanes(0.0);
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_NEAR(planes[0].heightAt(100, 0), 300, 1e-9);
    EXPECT_NEAR(planes[0].heightAt(100, 400), 300 + std::tan(30 * gPi / 180) * 400, 1e-6);
    for (const OdGePoint3d& p : planes[0].outline) EXPECT_EQ(p.z, 0.0);
    EXPECT_NE(output().find("non ha un piano utilizzabile"), std::string::npos) << output();
}

} // namespace
