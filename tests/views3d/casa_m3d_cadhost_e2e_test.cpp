// The example house in a new drawing, its walls alone and with its library objects
// (examples/casa_muri.scr, examples/casa.scr), drawn through the console host where the example
// draws it and at other origins and angles, then M3D: the saved 3DFACEs read by ezdxf, brought
// back into the house's coordinates, stand a new drawing's storey high (275 cm, or 2750 mm) and
// cover every facade exactly, length x height less its openings, with nothing in an opening;
// the corner window opens both walls it turns, the arched opening its own range of both arcs of
// the curved wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_faces.h"
#include "tests/walls/drawing_frame.h"

namespace {

using drawing_frame::Frame;
using drawing_frame::Pt;
using faces3d_test::Face;

constexpr double kStorey = 275.0; // a new drawing's storey in centimetres

// A point of a face's plane: distance along the facade (or angle round the curved wall, in
// degrees) and height.
struct UZ {
    double u, z;
};
using Ring = std::vector<UZ>;

double area(const Ring& r)
{
    double a = 0;
    for (std::size_t i = 0; i < r.size(); ++i) a += r[i].u * r[(i + 1) % r.size()].z - r[(i + 1) % r.size()].u * r[i].z;
    return std::fabs(a) / 2;
}

// The part of the ring inside the rectangle [u0, u1] x [z0, z1] (the ring is convex: a 3DFACE).
Ring clip(Ring r, double u0, double u1, double z0, double z1)
{
    auto edge = [&](auto inside, auto cross) {
        Ring out;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const UZ& a = r[i];
            const UZ& b = r[(i + 1) % r.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        r = out;
    };
    auto atU = [](double u) {
        return [u](const UZ& a, const UZ& b) { return UZ{u, a.z + (b.z - a.z) * (u - a.u) / (b.u - a.u)}; };
    };
    auto atZ = [](double z) {
        return [z](const UZ& a, const UZ& b) { return UZ{a.u + (b.u - a.u) * (z - a.z) / (b.z - a.z), z}; };
    };
    edge([&](const UZ& p) { return p.u >= u0; }, atU(u0));
    edge([&](const UZ& p) { return p.u <= u1; }, atU(u1));
    edge([&](const UZ& p) { return p.z >= z0; }, atZ(z0));
    edge([&](const UZ& p) { return p.z <= z1; }, atZ(z1));
    return r;
}

struct Opening {
    double u0, u1, sill, head;
};

constexpr double kDoorHead = 210, kWindowSill = 90, kWindowHead = 230;

// A facade of the house: a straight one from a to b, or an arc round (1300, 400) of radius r
// from 270 to 90 degrees, measured in degrees from 270.
struct FacadeCase {
    const char* name;
    Pt a, b;
    double r = 0;
    std::vector<Opening> openings;
};

// The faces of the facade as rings in its own plane; false for a face off it.
bool onFacade(const Face& f, const Frame& fr, const FacadeCase& fc, Ring& ring)
{
    ring.clear();
    const int corners = f.triangle() ? 3 : 4;
    for (int k = 0; k < corners; ++k) {
        const Pt p = fr.back(f.c[k][0], f.c[k][1]);
        if (fc.r > 0) {
            if (std::fabs(std::hypot(p.x - 1300, p.y - 400) - fc.r) > 1e-4) return false;
            // Degrees from 270, in [-90, 270): the wall runs from 0 to 180.
            double deg =
                std::fmod(std::atan2(p.y - 400, p.x - 1300) * 180 / drawing_frame::kPi - 180 + 720, 360.0) - 90;
            if (deg < -1e-3 || deg > 180 + 1e-3) return false;
            ring.push_back({deg, f.c[k][2]});
        } else {
            const double lx = fc.b.x - fc.a.x, ly = fc.b.y - fc.a.y, l = std::hypot(lx, ly);
            const double u = ((p.x - fc.a.x) * lx + (p.y - fc.a.y) * ly) / l;
            const double off = ((p.y - fc.a.y) * lx - (p.x - fc.a.x) * ly) / l;
            if (std::fabs(off) > 1e-4 || u < -1e-4 || u > l + 1e-4) return false;
            ring.push_back({u, f.c[k][2]});
        }
    }
    return true;
}

double lengthOf(const FacadeCase& fc) { return fc.r > 0 ? 180.0 : std::hypot(fc.b.x - fc.a.x, fc.b.y - fc.a.y); }

// Every face of the facade within its length and the storey, none in an opening, and all of
// them adding up to the facade less its openings.
void expectCovered(const std::vector<Face>& faces, const Frame& fr, const FacadeCase& fc, double storey = kStorey)
{
    SCOPED_TRACE(fc.name);
    const double length = lengthOf(fc);
    double expected = length * storey, got = 0;
    for (const Opening& o : fc.openings) expected -= (o.u1 - o.u0) * (o.head - o.sill);
    int n = 0;
    Ring ring;
    for (const Face& f : faces) {
        if (!onFacade(f, fr, fc, ring)) continue;
        ++n;
        got += area(ring);
        for (const UZ& p : ring) {
            EXPECT_GE(p.z, -1e-6);
            EXPECT_LE(p.z, storey + 1e-6);
        }
        for (const Opening& o : fc.openings) {
            const double inside = area(clip(ring, o.u0, o.u1, o.sill, o.head));
            EXPECT_LT(inside, 1e-2) << "a face in the opening " << o.u0 << ".." << o.u1 << " at " << ring[0].u << ","
                                    << ring[0].z;
        }
    }
    EXPECT_GT(n, 0) << "no face";
    EXPECT_NEAR(got, expected, 1e-4 * expected);
}

std::vector<Face> m3dOf(const std::string& name, const std::string& script)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", dxf});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script + "M3D\n\n", args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return faces3d_test::savedFaces(dxf);
}

TEST(ExampleHouseM3d, ANewDrawingsWallsStandAStoreyHigh)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string walls = cadhost_test::readFile(std::string(EDFX_SOURCE_DIR) + "/examples/casa_muri.scr");
    // A drawing in centimetres, and one whose unit is the millimetre before anything is drawn
    // (the house's numbers are then millimetres, its storey 2750 of them).
    struct Case {
        const char* name;
        std::string first;
        double storey;
    };
    for (const Case& c : {Case{"cm", "", kStorey}, Case{"mm", "(edfxsetvar \"SFTMTCM\" 10)\n", 10 * kStorey}}) {
        SCOPED_TRACE(c.name);
        const std::vector<Face> faces = m3dOf(std::string("casa_m3d_muri_") + c.name, c.first + walls);
        ASSERT_FALSE(faces.empty());
        double top = 0;
        for (const Face& f : faces)
            for (const auto& p : f.c) top = std::max(top, p[2]);
        EXPECT_NEAR(top, c.storey, 1e-9);
        for (const FacadeCase& fc : std::vector<FacadeCase>{{"left outer", {-30, -30}, {-30, 830}},
                                                            {"front outer", {-30, -30}, {1030, -30}},
                                                            {"curved inner", {}, {}, 185},
                                                            {"curved outer", {}, {}, 215}})
            expectCovered(faces, Frame{}, fc, c.storey);
    }
}

TEST(ExampleHouseM3d, EveryFacadeIsCoveredLessItsOpeningsWithTheCornerWindowAndTheArch)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // The door (jambs 100 and 180 on both faces of the front wall), the windows (605..705 in
    // the back wall, 150..250 in the right wall), the corner window (100 of each wall from the
    // room's corner at 1000, 0: to 900 and 100 inside, to the outer corner outside) and the
    // arched opening (half an angle of asin(50/185) each side of 0 degrees, up to 230).
    const double arch = std::asin(50.0 / 185) * 180 / drawing_frame::kPi;
    const Opening door{100, 180, 0, kDoorHead};
    const std::vector<FacadeCase> cases = {
        {"front outer", {-30, -30}, {1030, -30}, 0, {{130, 210, 0, kDoorHead}, {930, 1060, kWindowSill, kWindowHead}}},
        {"front inner, left", {0, 0}, {495, 0}, 0, {door}},
        {"front inner, right", {505, 0}, {1000, 0}, 0, {{395, 495, kWindowSill, kWindowHead}}},
        {"right outer",
         {1030, -30},
         {1030, 830},
         0,
         {{0, 130, kWindowSill, kWindowHead}, {180, 280, kWindowSill, kWindowHead}}},
        {"right inner",
         {1000, 0},
         {1000, 800},
         0,
         {{0, 100, kWindowSill, kWindowHead}, {150, 250, kWindowSill, kWindowHead}}},
        {"back outer", {-30, 830}, {1030, 830}, 0, {{635, 735, kWindowSill, kWindowHead}}},
        {"back inner, right", {505, 800}, {1000, 800}, 0, {{100, 200, kWindowSill, kWindowHead}}},
        {"left outer", {-30, -30}, {-30, 830}, 0, {}},
        {"curved inner", {}, {}, 185, {{90 - arch, 90 + arch, 0, kWindowHead}}},
        {"curved outer", {}, {}, 215, {{90 - arch, 90 + arch, 0, kWindowHead}}},
    };
    int n = 0;
    for (const Frame& fr : drawing_frame::frames()) {
        SCOPED_TRACE(fr.name());
        const std::vector<Face> faces = m3dOf("casa_m3d" + std::to_string(++n), drawing_frame::houseScript(fr));
        ASSERT_FALSE(faces.empty());
        for (const FacadeCase& fc : cases) expectCovered(faces, fr, fc);
    }
}

} // namespace
