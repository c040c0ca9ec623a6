// Handrails and ramps through the console host: the straight stair and the L stair of the
// fixture with a handrail on each side (railings with bars on the straight one, a panel and a
// rail on the L), a ramp between two polylines, saved by the host and read by ezdxf: every
// face planar and with an area, the band as wide as asked on every top and bottom face, the
// mitres of the L's corners on the bisecting planes, the bars by the rule of the runs, the ramp
// at the slope worked out by hand; the chorded sides of the curved flight; a parametric stair
// object read from its flight groups. Then what an architect gets wrong: a band of no width under
// railing bars, a ramp side of one point, a stair side that turns back on itself, Escape at a
// prompt: a message, nothing written, the options as they were. To look at the result after a run:
//   ./dev run build/tests/scratch/test_stairs_e2e/handrails_host.dxf --svg h.svg
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>

#include "dxf/OdDxf.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/stairs/stair_fixture.h"
#include "tests/tools/dxf_check.h"

using namespace stairtest;

namespace {

// For each INSERT tagged as a handrail (IFC class 18) or a ramp (11), in world coordinates:
//   INS handle class layer x y z
//   FACES handle total nonplanar zeroarea
//   LAYER handle layer type count
//   WIDTH handle min max          (plan length of the first edge of the band's top and bottom quads)
//   MITRE handle count offbisector (non-vertical triangles of the band: their joint diagonal)
//   SLOPE handle maxdeviation     (ramp top corners against z = slope * (x - x0))
const char* kFacts = R"PY(
import sys, math
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
slope = float(sys.argv[2])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
def planar(c):
    n = (c[1] - c[0]).cross(c[2] - c[0])
    if n.magnitude < 1e-12:
        n = (c[2] - c[0]).cross(c[3] - c[0])
    if n.magnitude < 1e-12:
        return True
    return abs(n.normalize().dot(c[3] - c[0])) < 1e-6
def area(c):
    return ((c[1] - c[0]).cross(c[2] - c[0]).magnitude + (c[2] - c[0]).cross(c[3] - c[0]).magnitude) / 2
def vertical(c):
    n = (c[1] - c[0]).cross(c[2] - c[0])
    if n.magnitude < 1e-12:
        n = (c[2] - c[0]).cross(c[3] - c[0])
    return n.magnitude < 1e-12 or abs(n.normalize().z) < 1e-9
for ins in doc.modelspace().query("INSERT"):
    if not ins.has_xdata("EDFX19IFC$_$PROPERTYSET-"):
        continue
    cls = [t.value for t in ins.get_xdata("EDFX19IFC$_$PROPERTYSET-") if t.code == 1070]
    if not cls or cls[0] not in (18, 11):
        continue
    h = ins.dxf.handle
    o = ins.dxf.insert
    print("INS", h, cls[0], ins.dxf.layer, repr(o.x), repr(o.y), repr(o.z))
    faces = nonplanar = zero = 0
    layers = {}
    widths = []
    mitres = off = 0
    dev = 0.0
    for e in doc.blocks.get(ins.dxf.name):
        t = e.dxftype()
        layers[(e.dxf.layer, t)] = layers.get((e.dxf.layer, t), 0) + 1
        if t != "3DFACE":
            continue
        c = [ezdxf.math.Vec3(e.dxf.get(k)) + o for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        faces += 1
        if not planar(c):
            nonplanar += 1
        if area(c) < 1e-9:
            zero += 1
        tri = (c[3] - c[0]).magnitude < 1e-9
        if cls[0] == 18 and e.dxf.layer == "3DSCALE_CO" and not vertical(c):
            if tri:
                mitres += 1
                d = c[0] - c[2]
                if abs(abs(d.x) - abs(d.y)) > 1e-6:
                    off += 1
            else:
                widths.append(math.hypot(c[1].x - c[0].x, c[1].y - c[0].y))
        if cls[0] == 11 and e.dxf.layer == "3DSCIVOLI_S":
            for p in c:
                dev = max(dev, abs(p.z - slope * (p.x - o.x) - o.z))
    print("FACES", h, faces, nonplanar, zero)
    for (l, t), n in sorted(layers.items()):
        print("LAYER", h, l, t, n)
    if widths:
        print("WIDTH", h, repr(min(widths)), repr(max(widths)))
    print("MITRE", h, mitres, off)
    if cls[0] == 11:
        print("SLOPE", h, repr(dev))
)PY";

struct Made {
    std::string handle, layer;
    int ifcClass = 0;
    double x = 0, y = 0, z = 0;
    int faces = 0, nonplanar = 0, zeroArea = 0, mitres = 0, offBisector = 0;
    double minWidth = 0, maxWidth = 0, slopeDeviation = -1;
    std::map<std::string, int> layers; // "layer type" -> count
    int count(const std::string& layerAndType) const
    {
        auto it = layers.find(layerAndType);
        return it == layers.end() ? 0 : it->second;
    }
};

std::vector<Made> madeFacts(const std::string& dxf, double slope, std::string& audit)
{
    std::vector<Made> out;
    audit = dxfcheck::ezdxfFacts(kFacts, {dxf, std::to_string(slope)}, [&](const std::string& tag, std::istream& w) {
        std::string h;
        if (tag == "INS") {
            out.emplace_back();
            w >> out.back().handle >> out.back().ifcClass >> out.back().layer >> out.back().x >> out.back().y >>
                out.back().z;
            return;
        }
        if (out.empty()) return;
        Made& m = out.back();
        w >> h;
        if (tag == "FACES") w >> m.faces >> m.nonplanar >> m.zeroArea;
        if (tag == "WIDTH") w >> m.minWidth >> m.maxWidth;
        if (tag == "MITRE") w >> m.mitres >> m.offBisector;
        if (tag == "SLOPE") w >> m.slopeDeviation;
        if (tag == "LAYER") {
            std::string layer, type;
            int n;
            w >> layer >> type >> n;
            m.layers[layer + " " + type] = n;
        }
    });
    return out;
}

// An open polyline through the points, at elevation 0.
void addPolyline(const std::vector<OdGePoint3d>& points)
{
    OdRbList l(odutBuildList(RTDXF0, "LWPOLYLINE", 8, "0", 100, "AcDbEntity", 100, "AcDbPolyline", 90,
                             static_cast<int>(points.size()), 70, 0, RTNONE));
    for (const OdGePoint3d& p : points) l.append(odutBuildList(10, &p.x, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
}

class HandrailsAndRamps : public StairDrawing {
protected:
    // The straight and the L stair of the fixture and the ramp's polylines, saved for the host.
    std::string drawing(const std::string& name)
    {
        EXPECT_TRUE(buildStairFromModel(straightFlight())) << output();
        EXPECT_TRUE(buildStairFromModel(windersL())) << output();
        addPolyline({{5000, 0, 0}, {5800, 0, 0}});
        addPolyline({{5800, 200, 0}, {5400, 200, 0}, {5000, 200, 0}}); // drawn the other way
        addPolyline({{6000, 0, 0}, {6000, 0, 0}});                     // a side of one point
        const std::string made = cadhost_test::scratchDir() + "/" + name + "_made.dxf";
        EXPECT_EQ(odDxfWriteFile(db(), made), eOk);
        return made;
    }
    cadhost_test::HostRun run(const std::string& made, const std::string& name, const std::string& script,
                              std::string& saved)
    {
        saved = cadhost_test::scratchDir() + "/" + name + "_host.dxf";
        std::filesystem::remove(saved);
        return cadhost_test::runModuleScript(name, script, {made}, {});
    }
};

// Sides of the straight stair at x 1000 and 1100, of the L at x 2000 and 2100 (y from 500).
const char* kHandrails = "CORRIMANO\n@click 1194\n@ok\n1000.5,650\n\n"
                         "CORRIMANO\n@click 1194\n@ok\n1099.5,650\n\n"
                         "CORRIMANO\n@click 1192\n@ok\n2000.5,600\n\n"
                         "CORRIMANO\n@click 1193\n@click 1189\n@ok\n2099.5,600\n\n";

TEST_F(HandrailsAndRamps, BothSidesOfTwoStairsAndARampSavedAndReadByEzdxf)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string made = drawing("handrails");
    std::string saved = cadhost_test::scratchDir() + "/handrails_host.dxf";
    std::filesystem::remove(saved);
    const std::string script = std::string(kHandrails) +
                               // A stair is no polyline: asked again.
                               "GENSC\n1000.5,650\n5010,0\n5400,200\n"
                               "@set 1159 0\n@set 1526 100\n@set 1525 4\n@set 1524 15\n@ok\n" +
                               cadhost_test::saveAs(saved);
    const cadhost_test::HostRun host = cadhost_test::runModuleScript("handrails", script, {made});
    ASSERT_EQ(host.status, 0) << host.out << host.err;
    EXPECT_NE(host.out.find("Selezionare solo polilinee"), std::string::npos) << host.out;
    EXPECT_EQ(host.out.find("non disponibile"), std::string::npos) << host.out;

    std::string audit;
    const std::vector<Made> facts = madeFacts(saved, 100.0 / 800.0, audit);
    EXPECT_EQ(audit, "");
    ASSERT_EQ(facts.size(), 5u) << host.out;
    for (const Made& m : facts) {
        SCOPED_TRACE(m.handle);
        EXPECT_GT(m.faces, 0);
        EXPECT_EQ(m.nonplanar, 0);
        EXPECT_EQ(m.zeroArea, 0);
    }
    // The handrails: on the stair layer of the start storey, at the floor level, 6 wide.
    for (std::size_t k = 0; k < 4; ++k) {
        const Made& m = facts[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(m.ifcClass, 18);
        EXPECT_EQ(m.layer, "EDFXSCALE$0");
        EXPECT_EQ(m.z, 0.0);
        EXPECT_NEAR(m.minWidth, 6.0, 1e-9);
        EXPECT_NEAR(m.maxWidth, 6.0, 1e-9);
        EXPECT_EQ(m.offBisector, 0);
    }
    // The straight flight: eleven treads of 30, each a run with one bar in its middle
    // (int(30 / 25) = 1), four faces a bar, on each side; no corner, so no mitre.
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(facts[k].count("3DSCALE_RI 3DFACE"), 11 * 4) << k;
        EXPECT_EQ(facts[k].mitres, 0) << k;
    }
    // The L: no bars; its sides turn, so their bands meet in mitres.
    for (std::size_t k = 2; k < 4; ++k) {
        EXPECT_EQ(facts[k].count("3DSCALE_RI 3DFACE"), 0) << k;
        EXPECT_GT(facts[k].mitres, 0) << k;
    }
    // The ramp: at the first polyline's start, 800 long rising 100 in four parts.
    const Made& ramp = facts[4];
    EXPECT_EQ(ramp.ifcClass, 11);
    EXPECT_EQ(ramp.layer, "SCIVOLI");
    EXPECT_DOUBLE_EQ(ramp.x, 5000.0);
    EXPECT_DOUBLE_EQ(ramp.y, 0.0);
    EXPECT_NEAR(ramp.slopeDeviation, 0.0, 1e-9);
    EXPECT_EQ(ramp.count("3DSCIVOLI_S 3DFACE"), 4);
    EXPECT_EQ(ramp.count("3DSCIVOLI_I 3DFACE"), 4);
    EXPECT_EQ(ramp.count("3DSCIVOLI_L 3DFACE"), 4 * 2 + 2);
    // Plan lines: the start, each division, and both sides piece by piece.
    EXPECT_EQ(ramp.count("2DSCIVOLI LINE"), 1 + 4 + 2 * 4);
}

TEST_F(HandrailsAndRamps, WhatCannotBeMadeSaysSoWritesNothingAndKeepsTheOptions)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string made = drawing("handrails_refused");
    std::string saved = cadhost_test::scratchDir() + "/handrails_refused_host.dxf";
    std::filesystem::remove(saved);
    const std::string script =
        // Railing bars under a band of no width; Escape at the pick.
        std::string("CORRIMANO\n@click 1194\n@set 1195 0\n@set 1036 1\n@ok\n@set 1036 4\n@ok\n1000.5,650\n\n") +
        "CORRIMANO\n@set 1034 45\n@ok\n*cancel*\n"
        // A ramp side of one point.
        "GENSC\n5010,0\n6000,0\n@set 1525 3\n@ok\n"
        // The options as they were before.
        "CORRIMANO\n@show\n@cancel\nGENSC\n5010,0\n5400,200\n@show\n@cancel\n" +
        cadhost_test::saveAs(saved);
    const cadhost_test::HostRun host = cadhost_test::runModuleScript("handrails_refused", script, {made});
    ASSERT_EQ(host.status, 0) << host.out << host.err;
    EXPECT_NE(host.out.find("I montanti della ringhiera non trovano il piano del corrimano"), std::string::npos)
        << host.out;
    EXPECT_NE(host.out.find("I due lati non possono essere accoppiati"), std::string::npos) << host.out;
    std::string audit;
    EXPECT_TRUE(madeFacts(saved, 0.0, audit).empty());
    EXPECT_EQ(audit, "");
    // Bars of one side are refused by the dialog, which stays open.
    EXPECT_NE(host.out.find("Il numero dei lati della ringhiera deve essere maggiore di uno"), std::string::npos)
        << host.out;
    // The dialogs show the stored width 6, longest tread 60 and 8 parts again.
    for (const char* shown : {"1195 edit \"6\"", "1034 edit \"60\"", "1525 edit \"8\"", "1036 edit \"4\""})
        EXPECT_NE(host.out.find(shown), std::string::npos) << shown << host.out;
}

TEST_F(HandrailsAndRamps, TheChordsOfACurvedFlightCarryOneBandMitredAtEveryChord)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // The half turn about (3000, 500), radius 100 inside and 200 outside.
    ASSERT_TRUE(buildStairFromModel(curvedFlight())) << output();
    const std::string made = cadhost_test::scratchDir() + "/handrails_curved_made.dxf";
    ASSERT_EQ(odDxfWriteFile(db(), made), eOk);
    const std::string saved = cadhost_test::scratchDir() + "/handrails_curved_host.dxf";
    const std::string script = "CORRIMANO\n@click 1194\n@ok\n3100.5,500.5\n\n"
                               "CORRIMANO\n@click 1192\n@click 1189\n@ok\n3199.5,500.5\n\n" +
                               cadhost_test::saveAs(saved);
    const cadhost_test::HostRun host = cadhost_test::runModuleScript("handrails_curved", script, {made});
    ASSERT_EQ(host.status, 0) << host.out << host.err;
    std::string audit;
    const std::vector<Made> facts = madeFacts(saved, 0.0, audit);
    EXPECT_EQ(audit, "");
    ASSERT_EQ(facts.size(), 2u) << host.out;
    for (const Made& m : facts) {
        SCOPED_TRACE(m.handle);
        EXPECT_EQ(m.nonplanar, 0);
        EXPECT_EQ(m.zeroArea, 0);
        EXPECT_NEAR(m.minWidth, 6.0, 1e-9);
        EXPECT_NEAR(m.maxWidth, 6.0, 1e-9);
        EXPECT_GT(m.mitres, 0);
    }
    EXPECT_GT(facts[0].count("3DSCALE_RI 3DFACE"), 0);
}

// A parametric stair object as the object engine leaves it: an entity on a storey layer with
// its flight groups (r1 .. r6, P1, r7, P2, P3, P4); here a LINE under the stair's first step.
void addStairObject(double x, const std::vector<std::pair<std::array<double, 6>, std::array<OdGePoint3d, 2>>>& flights)
{
    gcdbRegApp("EDFX5$_$DATICMANOSCALA-");
    const OdGePoint3d a(x, 0, 0), b(x + 100, 0, 0), origin;
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "EDFXSCALE$0", 10, &a.x, 11, &b.x, -3, 1001, "EDFX5$_$DATICMANOSCALA-",
                             RTNONE));
    for (const auto& [r, p] : flights) {
        const OdGePoint3d p2 = p[0] + OdGeVector3d(x, 0, 0), p3 = p[1] + OdGeVector3d(x, 0, 0);
        l.append(odutBuildList(1002, "{", 1040, r[0], 1040, r[1], 1040, r[2], 1040, r[3], 1040, r[4], 1040, r[5], 1010,
                               &origin.x, 1040, 0.0, 1010, &p2.x, 1010, &p3.x, 1010, &origin.x, 1002, "}", RTNONE));
    }
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
}

TEST_F(HandrailsAndRamps, AStairObjectTakesAHandrailUnlessItsSideTurnsBackOnItself)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::array<double, 6> side1{30, 17, 5, 0, 1, 0}, side0{30, 17, 5, 0, 0, 0};
    const std::array<OdGePoint3d, 2> up{OdGePoint3d(0, 0, 0), OdGePoint3d(0, 100, 0)},
        across{OdGePoint3d(100, 0, 0), OdGePoint3d(100, 100, 0)};
    addStairObject(7000, {{side1, up}, {side0, across}});
    // The second flight comes straight back down the first one's side.
    addStairObject(
        8000,
        {{side1, up}, {{30, 17, 5, 68, 1, 0}, {OdGePoint3d(0, 100, 0), OdGePoint3d(0, -100, 0)}}, {side0, across}});
    const std::string made = cadhost_test::scratchDir() + "/handrails_objects_made.dxf";
    ASSERT_EQ(odDxfWriteFile(db(), made), eOk);
    const std::string saved = cadhost_test::scratchDir() + "/handrails_objects_host.dxf";
    const std::string script = "CORRIMANO\n@click 1193\n@ok\n7010,0.2\n\n"
                               "CORRIMANO\n@click 1193\n@ok\n8010,0.2\n\n" +
                               cadhost_test::saveAs(saved);
    const cadhost_test::HostRun host = cadhost_test::runModuleScript("handrails_objects", script, {made});
    ASSERT_EQ(host.status, 0) << host.out << host.err;
    EXPECT_NE(host.out.find("Il corrimano non può seguire questo lato"), std::string::npos) << host.out;
    std::string audit;
    const std::vector<Made> facts = madeFacts(saved, 0.0, audit);
    EXPECT_EQ(audit, "");
    // One handrail, beside the first object's side 1 (x = 7000), on its storey.
    ASSERT_EQ(facts.size(), 1u) << host.out;
    EXPECT_EQ(facts[0].layer, "EDFXSCALE$0");
    EXPECT_DOUBLE_EQ(facts[0].x, 7000.0);
    EXPECT_EQ(facts[0].nonplanar, 0);
    EXPECT_EQ(facts[0].zeroArea, 0);
    EXPECT_NEAR(facts[0].minWidth, 6.0, 1e-9);
}

} // namespace
