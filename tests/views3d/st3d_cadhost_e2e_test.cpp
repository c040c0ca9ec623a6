// ST3D through the console host: the example house with a window in its front wall under a
// single pitch and under a hip of four pitches. In the saved drawing (ezdxf, audit clean) every
// top vertex of the straight facades lies on the lowest roof plane over it, the plane being
// taken from the element's outline here, and each outer facade's faces cover the integral of
// that height along it less the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "projectdata/settings_objects.h"
#include "projectdata/storeys.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/views3d/saved_faces.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/wall_host_run.h"

using namespace wallgraph_test;
using faces3d_test::Face;
using faces3d_test::savedFaces;

namespace {

constexpr double kHeight = 300.0;
struct Window {
    double x0, x1, sill, head;
} const kWindow{700, 820, 90, 210};

// A roof pitch as the test sees it: its plan outline and the plane through three outline points.
struct Pitch {
    std::vector<std::array<double, 2>> plan;
    double a, b, c; // z = a x + b y + c

    explicit Pitch(const rooftest::Ring& r)
    {
        for (const auto& p : r) plan.push_back({p[0], p[1]});
        const auto &p = r[0], &q = r[1], &s = r[2];
        const double ux = q[0] - p[0], uy = q[1] - p[1], uz = q[2] - p[2];
        const double vx = s[0] - p[0], vy = s[1] - p[1], vz = s[2] - p[2];
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        a = -nx / nz, b = -ny / nz, c = p[2] - a * p[0] - b * p[1];
    }
    bool holds(double x, double y) const
    {
        bool in = false;
        for (size_t i = 0, j = plan.size() - 1; i < plan.size(); j = i++) {
            const auto &p = plan[i], &q = plan[j];
            // On an edge counts as inside (neighbouring pitches agree there).
            const double cross = (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
            const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
            if (std::fabs(cross) <= 1e-7 * len && std::min(p[0], q[0]) - 1e-7 <= x &&
                x <= std::max(p[0], q[0]) + 1e-7 && std::min(p[1], q[1]) - 1e-7 <= y &&
                y <= std::max(p[1], q[1]) + 1e-7)
                return true;
            if ((p[1] > y) != (q[1] > y) && x < p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1])) in = !in;
        }
        return in;
    }
};

// The top the walls must reach: the lowest pitch over the point, the storey height elsewhere.
double expectedTop(const std::vector<Pitch>& roof, double x, double y)
{
    double z = DBL_MAX;
    for (const Pitch& p : roof)
        if (p.holds(x, y)) z = std::min(z, p.a * x + p.b * y + p.c);
    return z == DBL_MAX ? kHeight : z;
}

bool onSegment(const double* p, double ax, double ay, double bx, double by)
{
    const double l = std::hypot(bx - ax, by - ay);
    return std::fabs(std::hypot(p[0] - ax, p[1] - ay) + std::hypot(p[0] - bx, p[1] - by) - l) < 1e-6;
}

// The single pitch rising 20 degrees northwards over the whole site, eaves at the storey height.
std::vector<rooftest::Ring> singlePitchRoof()
{
    return {rooftest::onPitch({{-200, -200}, {2000, -200}, {2000, 1200}, {-200, 1200}}, {-200, -200, 0}, 0.0, 20.0,
                              kHeight)};
}

// A hip of four 30-degree pitches over -200..2000 x -200..1200: ridge at y = 500.
std::vector<rooftest::Ring> hipRoof()
{
    const double t = std::tan(30.0 * gPi / 180.0), h = kHeight + t * 700.0;
    return {{{-200, -200, kHeight}, {2000, -200, kHeight}, {1300, 500, h}, {500, 500, h}},
            {{2000, 1200, kHeight}, {-200, 1200, kHeight}, {500, 500, h}, {1300, 500, h}},
            {{-200, 1200, kHeight}, {-200, -200, kHeight}, {500, 500, h}},
            {{2000, -200, kHeight}, {2000, 1200, kHeight}, {1300, 500, h}}};
}

// The example house, its storey 300 high, with the window in its front wall and the roof's
// elements; saved under `name` for the host.
std::string houseWithRoof(const std::string& name, const std::vector<rooftest::Ring>& rings, std::vector<Pitch>* roof)
{
    static const std::string base =
        wallhost_test::runAndSave("st3d_base",
                                  testfiles::exampleScript("casa_muri.scr"))
            .dxf;
    savedlines::openSavedDrawing(base);
    EDFX_PIANI* p = openPianiObject(false);
    EXPECT_NE(p, nullptr);
    if (!p) return "";
    ensureStoreyAtLevel(p->storeysForWrite(), 0.0).height = kHeight;
    p->close();
    ads_name e;
    EXPECT_TRUE(opening(straightOpening(kWindow.x0, kWindow.x1, 0, -30, kWindow.sill, kWindow.head), e));
    addClassCode(e, 11);
    for (const rooftest::Ring& ring : rings) {
        rooftest::ElementSpec s;
        s.rings = {ring};
        rooftest::makeElement(s, e);
        if (roof) roof->emplace_back(ring);
    }
    const std::string input = cadhost_test::scratchDir() + "/" + name + "_in.dxf";
    savedlines::saveCurrentDrawing(input);
    return input;
}

struct RoofCase {
    const char* name;
    std::vector<rooftest::Ring> rings;
};

} // namespace

TEST(St3dThroughHost, WallsRiseToTheLowestRoofPlaneAndCoverItsProfileLessTheWindow)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    for (const RoofCase& rc : {RoofCase{"single pitch", singlePitchRoof()}, RoofCase{"hip", hipRoof()}}) {
        SCOPED_TRACE(rc.name);
        std::vector<Pitch> roof;
        const std::string name = std::string("st3d_") + (rc.rings.size() == 1 ? "pitch" : "hip");
        const std::string input = houseWithRoof(name, rc.rings, &roof);
        ASSERT_FALSE(input.empty());
        const wallhost_test::HostResult r =
            wallhost_test::runAndSave(name, "INTERROMPI\n100,200\nTutto\nST3D\n\n", input);
        EXPECT_EQ(r.out.find("Nel disegno non ci sono elementi di copertura validi"), std::string::npos) << r.out;
        const std::vector<Face> faces = savedFaces(r.dxf);
        ASSERT_FALSE(faces.empty()) << r.out;

        // Every vertex of the faces (the curved wall's chords too) is at the floor, on the
        // window's outline, or on the roof.
        int tops = 0;
        for (const Face& f : faces) {
            for (int k = 0; k < 3; ++k) {
                const double* p = f.c[k];
                if (std::fabs(p[2]) < 1e-6) continue;
                const bool window =
                    onSegment(p, -30, -30, 1030, -30) || onSegment(p, 0, 0, 495, 0) || onSegment(p, 505, 0, 1000, 0);
                if (window && p[0] > kWindow.x0 - 1e-6 && p[0] < kWindow.x1 + 1e-6 &&
                    (std::fabs(p[2] - kWindow.sill) < 1e-6 || std::fabs(p[2] - kWindow.head) < 1e-6))
                    continue;
                ++tops;
                // The saved chord points carry about ten significant digits; far below gTolerance.
                EXPECT_NEAR(p[2], expectedTop(roof, p[0], p[1]), 1e-4) << p[0] << "," << p[1];
            }
        }
        EXPECT_GT(tops, 20);

        // The outer facades: the faces' area is the integral of the roof height along them.
        struct Facade {
            double ax, ay, bx, by;
            bool window;
        };
        for (const Facade& fc : {Facade{-30, -30, 1030, -30, true}, Facade{1030, -30, 1030, 830, false},
                                 Facade{1030, 830, -30, 830, false}, Facade{-30, 830, -30, -30, false}}) {
            SCOPED_TRACE(fc.ax + fc.ay * 1e-4);
            const double len = std::hypot(fc.bx - fc.ax, fc.by - fc.ay);
            const int n = 200000;
            double expected = 0.0;
            for (int i = 0; i < n; ++i) {
                const double t = (i + 0.5) / n;
                expected += expectedTop(roof, fc.ax + t * (fc.bx - fc.ax), fc.ay + t * (fc.by - fc.ay)) * len / n;
            }
            if (fc.window) expected -= (kWindow.x1 - kWindow.x0) * (kWindow.head - kWindow.sill);
            double area = 0.0;
            for (const Face& f : faces) {
                bool all = true;
                for (const auto& p : f.c) all = all && onSegment(p, fc.ax, fc.ay, fc.bx, fc.by);
                if (all) area += f.area();
            }
            EXPECT_NEAR(area, expected, 1e-6 * expected);
        }
    }
}

// "Piano": a plane through three points (one taken back with "Annulla") is unbounded, so the
// picked front facade rises to it everywhere, though the roof element lies elsewhere; no other
// facade gets faces.
TEST(St3dThroughHost, UserPlaneRaisesOnlyThePickedFacadeEverywhere)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    const std::string input = houseWithRoof(
        "st3d_plane",
        {rooftest::onPitch({{5000, 0}, {6000, 0}, {6000, 500}, {5000, 500}}, {5000, 0, 0}, 0.0, 30.0, kHeight)},
        nullptr);
    ASSERT_FALSE(input.empty());
    const wallhost_test::HostResult r = wallhost_test::runAndSave(
        "st3d_plane",
        "INTERROMPI\n100,200\nTutto\nST3D\nPiano\n0,0,400\n9,9,9\nAnnulla\n1000,0,500\n0,1000,400\n"
        "100,-30\n\n",
        input);
    const std::vector<Face> faces = savedFaces(r.dxf);
    ASSERT_FALSE(faces.empty()) << r.out;
    double area = 0.0;
    for (const Face& f : faces) {
        for (const auto& p : f.c) {
            ASSERT_TRUE(onSegment(p, -30, -30, 1030, -30)) << p[0] << "," << p[1];
            const bool window = p[0] > kWindow.x0 - 1e-6 && p[0] < kWindow.x1 + 1e-6 &&
                                (std::fabs(p[2] - kWindow.sill) < 1e-6 || std::fabs(p[2] - kWindow.head) < 1e-6);
            if (std::fabs(p[2]) > 1e-6 && !window) EXPECT_NEAR(p[2], 400 + 0.1 * p[0], 1e-6) << p[0];
        }
        area += f.area();
    }
    const double expected = 1060.0 * (400 + 0.1 * 500) - (kWindow.x1 - kWindow.x0) * (kWindow.head - kWindow.sill);
    EXPECT_NEAR(area, expected, 1e-6 * expected);
}
