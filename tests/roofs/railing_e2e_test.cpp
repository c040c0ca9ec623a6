// Railings through the console host, read back by ezdxf: a model block defined in the drawing
// and a round rail profile along a path of two pieces at right angles, 400 and 300 long: the
// blocks at their distances, the section at the corner in the bisecting plane stretched by
// sqrt 2, both ends capped; then a spacing of 0 refused and a path that turns back on itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/geom.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

// AUDIT errors fixes
// RAIL layer x y z ifcclass ifcname faces nonplanar
// BLOCKX x...          (the model block INSERTs along y = 0, by x)
// CORNER offplane maxreach   (face corners within 10 of the corner (400, 0) in plan)
const char* kFacts = R"PY(
import sys, math, ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
def planar(c):
    n = (c[1] - c[0]).cross(c[2] - c[0])
    if n.magnitude < 1e-12:
        n = (c[2] - c[0]).cross(c[3] - c[0])
    return n.magnitude < 1e-12 or abs(n.normalize().dot(c[3] - c[0])) < 1e-6
for ins in doc.modelspace().query("INSERT"):
    if not ins.has_xdata("EDFX19IFC$_$PROPERTYSET-"):
        continue
    ifc = [t.value for t in ins.get_xdata("EDFX19IFC$_$PROPERTYSET-")]
    o = ins.dxf.insert
    faces = bad = off = 0
    reach = 0.0
    xs = []
    for e in doc.blocks.get(ins.dxf.name):
        if e.dxftype() == "INSERT" and abs(e.dxf.insert.y) < 1e-9:
            xs.append(e.dxf.insert.x)
        if e.dxftype() != "3DFACE":
            continue
        c = [ezdxf.math.Vec3(e.dxf.get(k)) + o for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        faces += 1
        bad += 0 if planar(c) else 1
        for p in c:
            if math.hypot(p.x - 400, p.y) < 10:
                reach = max(reach, math.hypot(p.x - 400, p.y))
                if abs((p.x - 400) + p.y) > 1e-9:
                    off += 1
    print("RAIL", ins.dxf.layer, o.x, o.y, o.z, ifc[0], ifc[1].replace(" ", "_"), faces, bad)
    print("BLOCKX", *sorted(xs))
    print("CORNER", off, repr(reach))
)PY";

struct Rail {
    std::string audit, layer, ifcName;
    double x = 0, y = 0, z = 0, reach = 0;
    int ifcClass = 0, faces = 0, nonplanar = 0, offPlane = -1, rails = 0;
    std::vector<double> blocks;
};

Rail rail(const std::string& dxf)
{
    Rail f;
    f.audit = dxfcheck::ezdxfFacts(kFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        if (tag == "RAIL") {
            ++f.rails;
            w >> f.layer >> f.x >> f.y >> f.z >> f.ifcClass >> f.ifcName >> f.faces >> f.nonplanar;
        } else if (tag == "BLOCKX") {
            for (double x; w >> x;) f.blocks.push_back(x);
        } else if (tag == "CORNER") {
            w >> f.offPlane >> f.reach;
        }
    });
    return f;
}

// A baluster block "BAL" and a rail profile of radius 3 drawn aside at (2000, 0).
const char* kModel = "LINE\n1000,1000\n1000,1010\n\n-BLOCK\nBAL\n1000,1000\nL\n\nCIRCLE\n2000,0\n3\n";

} // namespace

TEST(Railings, BlocksAtTheirDistancesAndTheCornerMitredBySqrt2)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string dxf = houserun::runOn(
        "railing_corner",
        std::string(kModel) + "GENRS\n@set 1113 BAL\n@set 1225 5\n@set 1226 20\n@ok\n0,0,90\n400,0,90\n400,300,90\n\n"
                              "2003,0\n\n2000,0\n",
        "", &host);
    EXPECT_EQ(host.out.find("non disponibile"), std::string::npos) << host.out;
    const Rail f = rail(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.rails, 1) << host.out;
    EXPECT_EQ(f.ifcClass, 18);
    EXPECT_EQ(f.ifcName, "Ringhiera_modello");
    EXPECT_EQ(f.x, 0.0);
    EXPECT_EQ(f.y, 0.0);
    EXPECT_EQ(f.z, 90.0);
    EXPECT_EQ(f.nonplanar, 0);
    EXPECT_GT(f.faces, 0);
    // (400 - 10) / 20 = 19.5 goes up to 20 steps of 19.5: 21 blocks from 5 to 395.
    ASSERT_EQ(f.blocks.size(), 21u);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(f.blocks[k], 5.0 + 19.5 * k, 1e-9) << k;
    // The corner's section: in the bisecting plane, the profile's half width 3 stretched by sqrt 2.
    EXPECT_EQ(f.offPlane, 0);
    EXPECT_NEAR(f.reach, 3.0 * std::sqrt(2.0), 1e-9);
}

TEST(Railings, SpacingOfNothingRefusedAndAPathTurningBackSaysSo)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string dxf =
        houserun::runOn("railing_refused",
                        std::string(kModel) + "GENRS\n@set 1226 0\n@ok\n@cancel\n"
                                              "GENRS\n@set 1226 20\n@ok\n0,0\n100,0\n50,0\n\n2003,0\n\n2000,0\n",
                        "", &host);
    EXPECT_NE(host.out.find("L'interasse tra i blocchi deve essere maggiore di zero"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("Il percorso torna su se stesso"), std::string::npos) << host.out;
    const Rail f = rail(dxf);
    EXPECT_EQ(f.audit, "");
    // Made all the same: the sweep folds back over itself there, as the path does.
    EXPECT_EQ(f.rails, 1);
    EXPECT_GT(f.faces, 0);
}

namespace {

// BLK x y rotation   (every model-block INSERT of the railing's block, world position)
const char* kBlockFacts = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
for ins in doc.modelspace().query("INSERT"):
    if not ins.has_xdata("EDFX19IFC$_$PROPERTYSET-"):
        continue
    o = ins.dxf.insert
    for e in doc.blocks.get(ins.dxf.name):
        if e.dxftype() == "INSERT":
            p = e.ocs().to_wcs(e.dxf.insert) + o
            print("BLK", repr(p.x), repr(p.y), repr(e.dxf.rotation % 360.0))
)PY";

struct Placed {
    double x, y, rotation;
};

std::vector<Placed> placedBlocks(const std::string& dxf, std::string& audit)
{
    std::vector<Placed> out;
    audit = dxfcheck::ezdxfFacts(kBlockFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        if (tag != "BLK") return;
        Placed p{};
        w >> p.x >> p.y >> p.rotation;
        out.push_back(p);
    });
    return out;
}

// A line 400 long and a quarter arc of radius 100 on from it, centre (400, 100).
const char* kLineAndArc = "LINE\n0,0\n400,0\n\nARC\n400,0\n470.71067811865476,29.289321881345245\n500,100\n";

} // namespace

TEST(Railings, PathPickedAsEntitiesPutsBlocksOnTheArcsRadii)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        const char* pick;
        double arcTurn; // degrees added to the radius's angle
    };
    // Picked near (0, 0) the arc runs counter-clockwise; picked near its far end, clockwise.
    const Case cases[] = {{"railing_pick_line", "10,0", 0},
                          {"railing_pick_arc", "499.93908270190957,96.51005032974741", 180}};
    for (const Case& c : cases) {
        cadhost_test::HostRun host;
        const std::string dxf =
            houserun::runOn(c.name,
                            std::string(kModel) + kLineAndArc +
                                "GENRS\n@set 1113 BAL\n@set 1225 5\n@set 1226 20\n@ok\nSeleziona\n" + c.pick + "\n\n",
                            "", &host);
        std::string audit;
        const std::vector<Placed> blocks = placedBlocks(dxf, audit);
        EXPECT_EQ(audit, "") << c.name;
        // 21 along the line, 7 inside the arc (90 degrees in 8 steps).
        int onLine = 0, onArc = 0;
        for (const Placed& b : blocks) {
            if (std::fabs(b.y) < 1e-9) {
                ++onLine;
                // Square to the line: turned by -90 degrees whichever way the path runs on it.
                EXPECT_NEAR(std::fmod(b.rotation + 360.0, 180.0), 90.0, 1e-9) << c.name;
                continue;
            }
            ++onArc;
            const double a = std::atan2(b.y - 100, b.x - 400) * 180 / gPi;
            EXPECT_NEAR(std::hypot(b.x - 400, b.y - 100), 100.0, 1e-9) << c.name;
            const double step = (a + 90.0) / (90.0 / 8);
            EXPECT_NEAR(step, std::round(step), 1e-9) << c.name << " " << a;
            const double off = std::fmod(b.rotation - a - c.arcTurn + 720.0, 360.0);
            EXPECT_NEAR(std::min(off, 360.0 - off), 0.0, 1e-7) << c.name << " " << a;
        }
        EXPECT_EQ(onLine, 21) << c.name << host.out;
        EXPECT_EQ(onArc, 7) << c.name << host.out;
    }
}
