// The hatching commands on the example house of examples/casa.scr, run by the console host as
// a user types them, the saved drawing read back by ezdxf (audit clean) with every HATCH in
// world coordinates: TMURO on the back wall's outer face (a window in it) and on the curved
// wall's outer face (the arched opening in it) covers the band between the two heights less
// the openings; TPAV fills a room with the outline traced round it and only the islands of its
// storey that lie inside it; TRATT3D fills a vertical polygon less its island, without a record.
// Numbers the dialogs refuse never reach a hatch.
//   ./dev run build/tests/scratch/test_drafting_e2e/tmuro.dxf --svg t.svg   to look at it
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLower = 80, kUpper = 270;              // a new drawing's wall-hatch edges
constexpr double kWindowSill = 90, kWindowHead = 230;    // the library's windows
constexpr double kArchHead = 230;                        // the arched opening, from the floor

struct P3 {
    double x, y, z;
};
using Loop = std::vector<P3>;
struct Hatch {
    std::string layer, insertLayer, pattern;
    double scale = 0;
    std::vector<Loop> loops;
};

// Newell's vector area of a planar loop in space.
double loopArea(const Loop& l)
{
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const P3& a = l[i];
        const P3& b = l[(i + 1) % l.size()];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    return std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
}

// The outline less its islands.
double hatchArea(const Hatch& h)
{
    double a = 0;
    for (std::size_t k = 0; k < h.loops.size(); ++k) a += (k == 0 ? 1 : -1) * loopArea(h.loops[k]);
    return a;
}

std::vector<Hatch> savedHatches(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({std::string(EDFX_SOURCE_DIR) + "/tests/drafting/hatch_dump.py", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<Hatch> v;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string tag;
        l >> tag;
        if (tag == "HATCH") {
            v.emplace_back();
            l >> v.back().layer >> v.back().insertLayer >> v.back().pattern >> v.back().scale;
        } else if (tag == "LOOP" && !v.empty()) {
            Loop loop;
            for (P3 p; l >> p.x >> p.y >> p.z;) loop.push_back(p);
            v.back().loops.push_back(loop);
        }
    }
    return v;
}

// The example house drawn for the running test (tests run in parallel, each its own copy).
const std::string& house()
{
    static std::string dxf, test;
    const std::string current = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (dxf.empty() || test != current) {
        const std::filesystem::path dir = cadhost_test::scratchDir() + "/house_" + current;
        cadhost_test::runExampleHouse(dir);
        dxf = (dir / "casa.dxf").string();
        test = current;
    }
    return dxf;
}

// The script run on the house (or on `drawing`), the drawing saved under `name`.
std::string runOnHouse(const std::string& name, const std::string& script, std::string* out = nullptr,
                       const std::string& drawing = "")
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", dxf, "--svg", cadhost_test::scratchDir() + "/" + name + ".svg",
                             drawing.empty() ? house() : drawing});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << r.out;
    if (out) *out = r.out;
    return dxf;
}

std::vector<Hatch> onLayer(const std::vector<Hatch>& all, const std::string& prefix)
{
    std::vector<Hatch> v;
    for (const Hatch& h : all)
        if (h.layer.rfind(prefix, 0) == 0) v.push_back(h);
    return v;
}

TEST(WallFaceHatch, AStraightAndTheCurvedFaceAreCoveredBetweenTheHeightsLessTheirOpenings)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // The back wall's outer face by its line, the curved wall's outer face by a point beside
    // its arc (within the search square), then Escape.
    const std::string dxf = runOnHouse("tmuro", "TMURO\n@ok\n300,830\n1407.5,213.8\n*cancel*\n");
    const std::vector<Hatch> hatches = onLayer(savedHatches(dxf), "3DMURIT");
    ASSERT_FALSE(hatches.empty());
    double straight = 0, curved = 0;
    int curvedCount = 0;
    const double arch = std::asin(50.0 / 185); // half the arched opening's angle
    for (const Hatch& h : hatches) {
        EXPECT_EQ(h.insertLayer, "EDFX3DMURIT$0");
        EXPECT_EQ(h.pattern, "PIETRA");
        bool back = true;
        P3 c{0, 0, 0};
        for (const P3& p : h.loops[0]) {
            back = back && std::fabs(p.y - 830) < 1e-6;
            EXPECT_GE(p.z, kLower - 1e-6);
            EXPECT_LE(p.z, kUpper + 1e-6);
            c = {c.x + p.x / h.loops[0].size(), c.y + p.y / h.loops[0].size(), c.z + p.z / h.loops[0].size()};
        }
        if (back) {
            straight += hatchArea(h);
            continue;
        }
        ++curvedCount;
        curved += hatchArea(h);
        // A chord of the curved wall's outer face, never in the arched opening.
        const double r = std::hypot(c.x - 1300, c.y - 400);
        EXPECT_LE(r, 215 + 1e-6);
        EXPECT_GT(r, 205);
        const double angle = std::atan2(c.y - 400, c.x - 1300);
        EXPECT_FALSE(std::fabs(angle) < arch - 1e-3 && c.z > kLower && c.z < kArchHead)
            << "a chord in the arched opening at " << angle << ", " << c.z;
    }
    const double band = kUpper - kLower;
    EXPECT_NEAR(straight, 1060 * band - 100 * (kWindowHead - kWindowSill), 1e-6);
    // Chords fall short of the arc by under a thousandth at the house's chord length.
    const double onTheArc = 215 * kPi * band - 215 * 2 * arch * (kArchHead - kLower);
    EXPECT_GT(curvedCount, 10);
    EXPECT_NEAR(curved, onTheArc, 2e-3 * onTheArc);
    EXPECT_LT(curved, onTheArc);
}

TEST(WallFaceHatch, AnUpperEdgeNotAboveTheLowerOneIsRefusedByTheDialog)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::string out;
    // Refused, then put right: the hatch stands between the new heights.
    const std::string dxf = runOnHouse("tmuro_heights", "TMURO\n@set 103 300\n@ok\n@set 103 100\n@set 104 200\n@ok\n"
                                                        "300,830\n*cancel*\n",
                                       &out);
    EXPECT_NE(out.find("La quota superiore deve essere maggiore di quella inferiore"), std::string::npos) << out;
    // The window now reaches past the upper edge: the face is cut in two beside it.
    double area = 0;
    for (const Hatch& h : onLayer(savedHatches(dxf), "3DMURIT")) {
        area += hatchArea(h);
        for (const P3& p : h.loops[0]) EXPECT_TRUE(p.z > 100 - 1e-6 && p.z < 200 + 1e-6) << p.z;
    }
    EXPECT_NEAR(area, 1060 * 100 - 100 * 100, 1e-6); // the window spans the whole band
}

TEST(FloorHatch, ARoomIsFilledWithItsContourAndOnlyTheIslandsOfItsStoreyInsideIt)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // Outlines kept free of floor hatching, as an object or a stair declares them: one inside
    // the kitchen (0..495 x 0..395), one across its wall, one of another storey.
    const std::string withIslands = cadhost_test::scratchDir() + "/tpav_islands.dxf";
    const dxfcheck::Run made = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
d.appids.new('EDFX5$_$ISOLTRATT-')
msp = d.modelspace()
for layer, ring in [('EDFXSTRUTTURE$0', [(100, 100), (200, 100), (200, 200), (100, 200)]),
                    ('EDFXSTRUTTURE$0', [(450, 100), (550, 100), (550, 200), (450, 200)]),
                    ('EDFXSTRUTTURE$300', [(300, 250), (400, 250), (400, 300), (300, 300)])]:
    e = msp.add_lwpolyline(ring, close=True, dxfattribs={'layer': layer})
    e.set_xdata('EDFX5$_$ISOLTRATT-', [(1011, (x, y, 0)) for x, y in ring])
d.saveas(sys.argv[2])
)", house(), withIslands});
    ASSERT_TRUE(made.ok()) << made.out << made.err;
    std::string out;
    // A scale of 0 refused first; a point outside the house is in no room.
    const std::string dxf = runOnHouse("tpav", "TPAV\n@set 1026 0\n@ok\n@set 1026 2\n@ok\n250,200\n2000,2000\n750,400\n\n",
                                       &out, withIslands);
    EXPECT_NE(out.find("La scala del tratteggio deve essere maggiore di zero"), std::string::npos) << out;
    EXPECT_NE(out.find("Il punto selezionato non è interno ad un vano chiuso"), std::string::npos) << out;
    const std::vector<Hatch> hatches = onLayer(savedHatches(dxf), "EDFXTRATTPAV$0");
    ASSERT_EQ(hatches.size(), 2u);
    for (const Hatch& h : hatches) {
        EXPECT_EQ(h.pattern, "ANGLE");
        EXPECT_DOUBLE_EQ(h.scale, 2);
    }
    ASSERT_EQ(hatches[0].loops.size(), 2u);
    EXPECT_NEAR(loopArea(hatches[0].loops[0]), 495 * 395, 1e-6);
    EXPECT_NEAR(loopArea(hatches[0].loops[1]), 100 * 100, 1e-6);
    // The living room with the notch of the pillar across its partition, no island.
    ASSERT_EQ(hatches[1].loops.size(), 1u);
    EXPECT_NEAR(loopArea(hatches[1].loops[0]), 495 * 800 - 10 * 40, 1e-6);
}

TEST(Free3dHatch, AVerticalPolygonLessItsIslandIsFilledWithoutARecord)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // Rows: what is typed after the dialog, what is said, the area of the hatch (0: none).
    struct Row {
        const char* name;
        const char* typed;
        const char* said;
        double area;
    };
    const Row rows[] = {
        {"island", "0,0,0\n100,0,0\n100,0,100\n0,0,100\n\n20,0,20\n40,0,20\n40,0,40\n\n\n", "", 100 * 100 - 200},
        {"two points", "0,0,0\n100,0,0\n\n", "Numero punti insufficienti", 0},
        {"collinear start", "0,0,0\n50,0,0\n100,0,0\n100,0,100\n\n", "I primi tre punti non possono essere allineati", 0},
        {"island of two dropped", "0,0,0\n100,0,0\n100,0,100\n\n20,0,20\n40,0,20\n\n\n", "Numero punti insufficienti",
         100 * 100 / 2},
        {"escape at an island", "0,0,0\n100,0,0\n100,0,100\n\n20,0,20\n*cancel*\n", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        const std::string name = std::string("tratt3d_") + std::to_string(&row - rows);
        const std::string dxf = runOnHouse(name, std::string("TRATT3D\n@ok\n") + row.typed, &out);
        if (*row.said) {
            EXPECT_NE(out.find(row.said), std::string::npos) << out;
        }
        const std::vector<Hatch> hatches = onLayer(savedHatches(dxf), "TRATT3D");
        if (row.area == 0) {
            EXPECT_TRUE(hatches.empty());
            continue;
        }
        ASSERT_EQ(hatches.size(), 1u);
        EXPECT_EQ(hatches[0].pattern, "ANSI31");
        EXPECT_NEAR(hatchArea(hatches[0]), row.area, 1e-6);
        for (const Loop& l : hatches[0].loops)
            for (const P3& p : l) EXPECT_NEAR(p.y, 0, 1e-9);
    }
    // No record: nothing regenerates it.
    const dxfcheck::Run r = dxfcheck::python(
        {"-c",
         "import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\n"
         "print(sum(1 for e in d.modelspace() if e.dxftype() == 'HATCH' and e.has_xdata('EDFX5$_$TRATTEGGI-')))",
         cadhost_test::scratchDir() + "/tratt3d_0.dxf"});
    EXPECT_EQ(r.out, "0\n") << r.err;
}

} // namespace
