// The example house with a door and a window in its front wall, cut by INTERROMPI, then M3D
// (twice, and M3DF on the front) through the console host: the saved 3DFACEs read by ezdxf
// cover each facade exactly (length x height less the openings), meet at the corners and draw
// their edges as the storey's edge-visibility code says.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "projectdata/settings_objects.h"
#include "projectdata/storeys.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/views3d/saved_faces.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/wall_host_run.h"

using namespace wallgraph_test;
using faces3d_test::Face;
using faces3d_test::savedFaces;

namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The plan point lies on the segment a-b.
bool onSegment(const double* p, double ax, double ay, double bx, double by)
{
    const double l = std::hypot(bx - ax, by - ay);
    const double d = std::hypot(p[0] - ax, p[1] - ay) + std::hypot(p[0] - bx, p[1] - by);
    return std::fabs(d - l) < 1e-6;
}

struct Opening {
    double x0, x1, sill, head;
};

constexpr double kHeight = 300.0;
const Opening kDoor{200, 290, 0, 210}, kWindow{700, 820, 90, 210};

struct FacadeCase {
    const char* name;
    double ax, ay, bx, by;
    std::vector<Opening> openings;
};

} // namespace

TEST(M3dThroughHost, ExampleHouseFacadesCoveredExactlyWithCornersSharedAndEdgesByCode)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    const std::string base = wallhost_test::runAndSave(
                                 "m3d_base", testfiles::exampleScript("casa_muri.scr"))
                                 .dxf;
    // Storey 300 high drawing only the lower horizontal edges; a door and a window across the
    // front wall (inner face y = 0, outer face y = -30).
    savedlines::openSavedDrawing(base);
    {
        EDFX_PIANI* p = openPianiObject(false);
        ASSERT_NE(p, nullptr);
        AA_PIANO& s = ensureStoreyAtLevel(p->storeysForWrite(), 0.0);
        s.height = kHeight;
        s.marcapiano = 1;
        p->close();
    }
    for (const Opening& o : {kDoor, kWindow}) {
        ads_name e;
        ASSERT_TRUE(opening(straightOpening(o.x0, o.x1, 0, -30, o.sill, o.head), e));
        addClassCode(e, 11);
    }
    const std::string withOpenings = cadhost_test::scratchDir() + "/m3d_openings.dxf";
    savedlines::saveCurrentDrawing(withOpenings);

    std::string out;
    const wallhost_test::HostResult r = wallhost_test::runAndSave(
        "m3d_house", "INTERROMPI\n100,200\nTutto\nM3D\n\nM3D\n\nM3DF\n100,-30\n\n", withOpenings);
    const std::vector<Face> faces = savedFaces(r.dxf);
    ASSERT_FALSE(faces.empty()) << r.out;

    const std::vector<FacadeCase> cases = {
        {"front outer", -30, -30, 1030, -30, {kDoor, kWindow}},
        {"front inner left", 0, 0, 495, 0, {kDoor}},
        {"front inner right", 505, 0, 1000, 0, {kWindow}},
        {"right outer", 1030, -30, 1030, 830, {}},
        {"left inner", 0, 0, 0, 395, {}},
    };
    for (const FacadeCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        double expected = std::hypot(fc.bx - fc.ax, fc.by - fc.ay) * kHeight;
        for (const Opening& o : fc.openings) expected -= (o.x1 - o.x0) * (o.head - o.sill);
        double area = 0.0;
        int n = 0;
        bool hasStart = false, hasEnd = false;
        for (const Face& f : faces) {
            bool all = true;
            for (const auto& p : f.c) all = all && onSegment(p, fc.ax, fc.ay, fc.bx, fc.by);
            if (!all) continue;
            ++n;
            area += f.area();
            EXPECT_EQ(f.layer, "EDFX3DMURI$0");
            for (int k = 0; k < 3; ++k) {
                const double* a = f.c[k];
                const double* b = f.c[(k + 1) % 3];
                const bool visible = !(f.flags & (1 << k));
                auto onOpening = [&](const Opening& o) {
                    auto u = [](const double* p) { return p[0]; }; // the openings are in facades along x
                    const double ua = u(a), ub = u(b);
                    const bool jamb = (near(ua, o.x0) && near(ub, o.x0)) || (near(ua, o.x1) && near(ub, o.x1));
                    const bool sillOrHead = (near(a[2], o.sill) && near(b[2], o.sill)) || (near(a[2], o.head) && near(b[2], o.head));
                    const bool within = std::min(ua, ub) >= o.x0 - 1e-6 && std::max(ua, ub) <= o.x1 + 1e-6 &&
                                        std::min(a[2], b[2]) >= o.sill - 1e-6 && std::max(a[2], b[2]) <= o.head + 1e-6;
                    return within && (jamb || sillOrHead) && !(near(a[2], 0) && near(b[2], 0));
                };
                bool onOutline = false;
                for (const Opening& o : fc.openings) onOutline = onOutline || onOpening(o);
                const bool atEnd = (near(a[0], b[0]) && near(a[1], b[1])) &&
                                   ((near(a[0], fc.ax) && near(a[1], fc.ay)) || (near(a[0], fc.bx) && near(a[1], fc.by)));
                if (near(a[2], 0) && near(b[2], 0)) EXPECT_TRUE(visible) << "lower edge";
                else if (near(a[2], kHeight) && near(b[2], kHeight)) EXPECT_FALSE(visible) << "upper edge";
                else if (onOutline || atEnd) EXPECT_TRUE(visible) << "opening or facade end";
                else EXPECT_FALSE(visible) << "diagonal " << a[0] << "," << a[1] << "," << a[2] << " " << b[0] << ","
                                           << b[1] << "," << b[2];
            }
            EXPECT_TRUE(f.flags & 8);
            for (const auto& p : f.c) {
                hasStart = hasStart || (near(p[0], fc.ax) && near(p[1], fc.ay) && near(p[2], kHeight));
                hasEnd = hasEnd || (near(p[0], fc.bx) && near(p[1], fc.by) && near(p[2], kHeight));
            }
        }
        EXPECT_GT(n, 0);
        EXPECT_NEAR(area, expected, 1e-6 * expected);
        EXPECT_TRUE(hasStart && hasEnd) << "faces reach both ends of the facade";
    }
    // The front and the right outer facades share their corner edge: each has a face edge from
    // (1030,-30,0) to (1030,-30,300).
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<double, 4>>{{-30, -30, 1030, -30}, {1030, -30, 1030, 830}}) {
        bool edge = false;
        for (const Face& f : faces) {
            bool all = true;
            for (const auto& p : f.c) all = all && onSegment(p, ax, ay, bx, by);
            if (!all) continue;
            for (int k = 0; k < 3; ++k) {
                const double* a = f.c[k];
                const double* b = f.c[(k + 1) % 3];
                if (near(a[0], 1030) && near(b[0], 1030) && near(a[1], -30) && near(b[1], -30) &&
                    near(std::min(a[2], b[2]), 0) && near(std::max(a[2], b[2]), kHeight))
                    edge = true;
            }
        }
        EXPECT_TRUE(edge) << ax << "," << ay;
    }
    // The curved wall: one quadrilateral per chord, its vertical chord edges drawn, its top not.
    int quads = 0;
    for (const Face& f : faces)
        if (!f.triangle()) {
            ++quads;
            EXPECT_EQ(f.flags, 4);
        }
    EXPECT_GT(quads, 0);

    // The plot after VPOINT 1,-1,1 is the parallel projection of the faces: every corner drawn
    // on the 3-D layer is a corner of a saved face projected along (1,-1,1).
    const std::string svg = cadhost_test::scratchDir() + "/m3d_view.svg";
    const std::string scr = cadhost_test::scratchDir() + "/m3d_view.scr";
    cadhost_test::writeFile(scr, "VPOINT\n1,-1,1\n");
    const cadhost_test::HostRun v = cadhost_test::runCadhost({"--quiet", "--script", scr, "--svg", svg, r.dxf});
    ASSERT_EQ(v.status, 0) << v.out << v.err;
    std::vector<std::array<double, 3>> corners;
    for (const Face& f : faces)
        for (const auto& p : f.c) corners.push_back({p[0], p[1], p[2]});
    const cadhost_test::ProjectedPlot plot = cadhost_test::checkPlotAgainstCorners(svg, "EDFX3DMURI$0", corners, 1000);
    EXPECT_TRUE(plot.strays.empty()) << plot.strays.front();
    EXPECT_GT(plot.drawn, 0);
}
