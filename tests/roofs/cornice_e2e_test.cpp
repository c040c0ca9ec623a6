// Cornices through the console host, read back by ezdxf: a profile 20 wide and 30 high swept
// along a square of 400, closed and open, with the profile's axis vertical or held square to
// the generatrix's plane (the side chosen in the drag), and the refusals of the command.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

// AUDIT errors fixes
// SWEEP layer x y z faces nonplanar area minx miny minz maxx maxy maxz   (one per INSERT on 3DCORNICIONI*)
// LOOSE faces                                                            (3DFACEs of that layer in model space)
const char* kFacts = R"PY(
import sys, ezdxf
from ezdxf.math import Vec3
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
def tri(a, b, c):
    return (b - a).cross(c - a).magnitude / 2
def facts(faces, o):
    n = bad = 0
    area = 0.0
    lo = [1e300] * 3
    hi = [-1e300] * 3
    for e in faces:
        c = [Vec3(e.dxf.get(k)) + o for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        n += 1
        area += tri(c[0], c[1], c[2]) + (tri(c[0], c[2], c[3]) if not c[3].isclose(c[2]) else 0.0)
        nrm = (c[1] - c[0]).cross(c[2] - c[0])
        if nrm.magnitude > 1e-12 and abs(nrm.normalize().dot(c[3] - c[0])) > 1e-6:
            bad += 1
        for p in c:
            for k in range(3):
                lo[k] = min(lo[k], p[k]); hi[k] = max(hi[k], p[k])
    return n, bad, area, lo, hi
for ins in doc.modelspace().query("INSERT"):
    if not ins.dxf.layer.upper().startswith("3DCORNICIONI"):
        continue
    o = ins.dxf.insert
    n, bad, area, lo, hi = facts([e for e in doc.blocks.get(ins.dxf.name) if e.dxftype() == "3DFACE"], o)
    print("SWEEP", ins.dxf.layer, o.x, o.y, o.z, n, bad, repr(area), *["%.9g" % v for v in lo + hi])
loose = [e for e in doc.modelspace().query("3DFACE") if e.dxf.layer.upper().startswith("3DCORNICIONI")]
print("LOOSE", len(loose))
)PY";

struct Sweep {
    std::string layer;
    double x = 0, y = 0, z = 0, area = 0;
    int faces = 0, nonplanar = 0;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
};

struct Facts {
    std::string audit;
    std::vector<Sweep> sweeps;
    int loose = -1;
};

Facts facts(const std::string& dxf)
{
    Facts f;
    f.audit = dxfcheck::ezdxfFacts(kFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        if (tag == "SWEEP") {
            Sweep s;
            w >> s.layer >> s.x >> s.y >> s.z >> s.faces >> s.nonplanar >> s.area;
            for (double& v : s.lo) w >> v;
            for (double& v : s.hi) w >> v;
            f.sweeps.push_back(s);
        } else if (tag == "LOOSE") {
            w >> f.loose;
        }
    });
    return f;
}

// The profile: a rectangle 20 x 30 of joined lines, drawn aside with its corner at (2000, 0).
const char* kProfile = "LINE\n2000,0\n2020,0\n2020,30\n2000,30\n2000,0\n\n";
// Its pick, then the point of it that lies on the generatrix.
const char* kProfilePick = "2010,0\n2000,0\n";

void expectBox(const Sweep& s, double x0, double y0, double z0, double x1, double y1, double z1)
{
    EXPECT_NEAR(s.lo[0], x0, 1e-6);
    EXPECT_NEAR(s.lo[1], y0, 1e-6);
    EXPECT_NEAR(s.lo[2], z0, 1e-6);
    EXPECT_NEAR(s.hi[0], x1, 1e-6);
    EXPECT_NEAR(s.hi[1], y1, 1e-6);
    EXPECT_NEAR(s.hi[2], z1, 1e-6);
}

} // namespace

TEST(Cornices, ClosedSquareWithAVerticalAxisIsMitredAtEveryCorner)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string dxf = houserun::runOn(
        "cornice_closed",
        std::string(kProfile) +
            "GPROF\n@check 1204 1\n@check 1187 0\n@set 1017 0\n@click 1094\n"
            "0,0\n400,0\n400,400\n0,400\n0,0\n\n" +
            kProfilePick +
            // Offset 10: the profile's point runs 10 to the right of every piece.
            "GPROF\n@set 1017 10\n@click 1094\n0,0,100\n400,0,100\n400,400,100\n0,400,100\n0,0,100\n\n" + kProfilePick,
        "", &host);
    EXPECT_EQ(host.out.find("non disponibile"), std::string::npos) << host.out;
    const Facts f = facts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.sweeps.size(), 2u) << host.out;
    for (const Sweep& s : f.sweeps) {
        EXPECT_EQ(s.layer, "3DCORNICIONI");
        EXPECT_EQ(s.faces, 16) << "4 sections of 4 profile edges, no caps on a closed path";
        EXPECT_EQ(s.nonplanar, 0);
    }
    // Counter-clockwise, the right is outside: the band from 400 out to 440, mitred square.
    const Sweep& a = f.sweeps[0];
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    expectBox(a, -20, -20, 0, 420, 420, 30);
    // Outer 4 x 440 x 30, inner 4 x 400 x 30, top and bottom 440^2 - 400^2 each.
    EXPECT_NEAR(a.area, 52800 + 48000 + 2 * 33600, 1e-6);
    // With the offset the insertion point is the offset generatrix's first corner.
    const Sweep& b = f.sweeps[1];
    EXPECT_NEAR(b.x, -10, 1e-9);
    EXPECT_NEAR(b.y, -10, 1e-9);
    EXPECT_NEAR(b.z, 100, 1e-9);
    expectBox(b, -30, -30, 100, 430, 430, 130);
    EXPECT_NEAR(b.area, 4 * 460 * 30 + 4 * 420 * 30 + 2 * (460.0 * 460 - 420 * 420), 1e-6);
}

TEST(Cornices, OpenPathGetsItsEndsCapped)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string dxf = houserun::runOn("cornice_open",
                                            std::string(kProfile) +
                                                "GPROF\n@check 1204 1\n@check 1184 1\n@set 1017 0\n@click 1094\n"
                                                "0,0\n400,0\n400,400\n0,400\n\n" +
                                                kProfilePick,
                                            "", &host);
    const Facts f = facts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.sweeps.size(), 1u) << host.out;
    const Sweep& s = f.sweeps[0];
    // 3 pieces of 4 faces, and each end's rectangle as two triangles.
    EXPECT_EQ(s.faces, 16);
    EXPECT_EQ(s.nonplanar, 0);
    expectBox(s, 0, -20, 0, 420, 420, 30);
    // Outer 420 + 440 + 420, inner 3 x 400, both bands of the U, the two caps.
    EXPECT_NEAR(s.area, 1280 * 30 + 1200 * 30 + 2 * (8200 + 8400 + 8200) + 2 * 600, 1e-6);
}

TEST(Cornices, SideChosenInTheDragWhenTheAxisFollowsThePlane)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string dxf =
        houserun::runOn("cornice_side",
                        std::string(kProfile) +
                            "GPROF\n@check 1204 0\n@set 1017 0\n@click 1094\n"
                            "0,0\n400,0\n400,400\n0,400\n0,0\n\n" +
                            kProfilePick + "\n" +
                            // "Inverti" puts it on the other side; Enter accepts.
                            "GPROF\n@click 1094\n0,0\n400,0\n400,400\n0,400\n0,0\n\n" + kProfilePick + "Inverti\n\n",
                        "", &host);
    const Facts f = facts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.sweeps.size(), 2u) << host.out;
    // Seen from above the profile lies to the left of the first piece: inside the square, its
    // height along the plane's normal towards the viewer.
    expectBox(f.sweeps[0], 0, 0, 0, 400, 400, 30);
    EXPECT_NEAR(f.sweeps[0].area, 4 * 400 * 30 + 4 * 360 * 30 + 2 * (400.0 * 400 - 360 * 360), 1e-6);
    expectBox(f.sweeps[1], -20, -20, 0, 420, 420, 30);
}

TEST(Cornices, RefusalsAndEscapeWriteNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string dxf =
        houserun::runOn("cornice_refused",
                        std::string(kProfile) +
                            // A vertical piece with a vertical axis.
                            "GPROF\n@check 1204 1\n@click 1094\n0,0,0\n0,0,100\n100,0,100\n\n"
                            // One point only.
                            "GPROF\n@click 1094\n0,0\n\n"
                            // Two points without a vertical axis: a third in line is refused, then Escape.
                            "GPROF\n@check 1204 0\n@click 1094\n0,0\n400,0\n\n800,0\n*cancel*\n"
                            // Escape at the profile.
                            "GPROF\n@check 1204 1\n@click 1094\n0,0\n400,0\n\n*cancel*\n"
                            // A negative chord is refused in the dialog, which then goes away with Annulla.
                            "GPROF\n@set 1186 -5\n@click 1094\n@cancel\n",
                        "", &host);
    EXPECT_NE(host.out.find("Non vi possono essere segmenti verticali nella direttrice"), std::string::npos)
        << host.out;
    EXPECT_NE(host.out.find("Occorre selezionare almeno due punti"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("I tre punti che definiscono il piano sono allineati."), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("Valore non valido"), std::string::npos) << host.out;
    const Facts f = facts(dxf);
    EXPECT_EQ(f.audit, "");
    EXPECT_TRUE(f.sweeps.empty());
    EXPECT_EQ(f.loose, 0);
}

TEST(Cornices, GeneratrixFromPickedLinesStartsAtTheEndNearerThePick)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    // Two joined lines and an arc on from them; the pick near (400, 0)'s far end is refused
    // first as a circle.
    const std::string dxf = houserun::runOn(
        "cornice_entities",
        std::string(kProfile) + "LINE\n0,0\n400,0\n400,400\n\nCIRCLE\n-500,0\n50\n" +
            "GPROF\n@check 1204 1\n@check 1184 1\n@set 1017 0\n@click 1185\n-450,0\n10,0\n" + kProfilePick,
        "", &host);
    const Facts f = facts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.sweeps.size(), 1u) << host.out;
    const Sweep& s = f.sweeps[0];
    EXPECT_EQ(s.x, 0.0);
    EXPECT_EQ(s.y, 0.0);
    EXPECT_EQ(s.faces, 2 * 4 + 4);
    expectBox(s, 0, -20, 0, 420, 400, 30);
}

TEST(Cornices, AlongTheHousesOuterPerimeter)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string dxf = houserun::runOn(
        "cornice_perimeter",
        std::string(kProfile) + "GPROF\n@check 1204 1\n@set 1017 0\n@click 1156\n-30,400\n" + kProfilePick,
        houserun::houseDrawing(), &host);
    const Facts f = facts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.sweeps.size(), 1u) << host.out;
    const Sweep& s = f.sweeps[0];
    EXPECT_EQ(s.nonplanar, 0);
    EXPECT_EQ(s.faces % 4, 0);
    // The outer faces run round 1060 x 860: the profile stands 20 outside them, mitred.
    EXPECT_EQ(s.faces, 16);
    expectBox(s, -50, -50, 0, 1050, 850, 30);
    EXPECT_NEAR(s.area, 2 * (1100 + 900) * 30 + 2 * (1060 + 860) * 30 + 2 * (1100.0 * 900 - 1060 * 860), 1e-6);
}
