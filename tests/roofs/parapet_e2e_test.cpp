// Parapets through the console host, read back by ezdxf: a chain of two lines and an arc
// picked at either end (order and the arc's direction follow the pick; values stored on an
// arc come back swapped when it is run backwards); a parapet typed in points on the example
// house's walls, stored on its path, picked again, generated, then turned back into its path;
// and what an architect gets wrong (a circle picked, a thickness of 0, Escape, Annulla): a
// message, the drawing and the options as they were. To look at a result:
//   ./dev run build/tests/scratch/test_roofs_e2e/parapet_house_generated.dxf --svg p.svg
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

// AUDIT errors fixes
// PARA handle layer x y z faces nonplanar zmin zmax ifcclass ifcname
// SEG kind x1 y1 x2 y2 base0 base1 h0 h1 invisible direction   (of the INSERT before)
// PATH type layer z color base0 base1 h0 h1 invisible          (LINEs and ARCs with stored values)
// COUNT lines arcs circles
const char* kFacts = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
def planar(c):
    n = (c[1] - c[0]).cross(c[2] - c[0])
    if n.magnitude < 1e-12:
        n = (c[2] - c[0]).cross(c[3] - c[0])
    return n.magnitude < 1e-12 or abs(n.normalize().dot(c[3] - c[0])) < 1e-6
msp = doc.modelspace()
for ins in msp.query("INSERT"):
    if not ins.has_xdata("EDFX7$_$PARAPETTO"):
        continue
    o = ins.dxf.insert
    faces = bad = 0
    zs = []
    for e in doc.blocks.get(ins.dxf.name):
        if e.dxftype() != "3DFACE":
            continue
        c = [ezdxf.math.Vec3(e.dxf.get(k)) + o for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        faces += 1
        bad += 0 if planar(c) else 1
        zs += [p.z for p in c]
    ifc = [t.value for t in ins.get_xdata("EDFX19IFC$_$PROPERTYSET-")] if ins.has_xdata("EDFX19IFC$_$PROPERTYSET-") else [0, "-"]
    print("PARA", ins.dxf.handle, ins.dxf.layer, o.x, o.y, o.z, faces, bad, min(zs or [0]), max(zs or [0]), ifc[0], ifc[1])
    tags = list(ins.get_xdata("EDFX7$_$PARAPETTO"))[4:]
    for k in range(0, len(tags) - 8, 9):
        t = [x.value for x in tags[k:k + 9]]
        print("SEG", t[0], t[1][0], t[1][1], t[2][0], t[2][1], *t[3:9])
for e in msp.query("LINE ARC"):
    if e.has_xdata("EDFX7$_$PARASEG"):
        v = [t.value for t in e.get_xdata("EDFX7$_$PARASEG")]
        z = e.dxf.start.z if e.dxftype() == "LINE" else e.dxf.center.z
        print("PATH", e.dxftype(), e.dxf.layer, z, e.dxf.get("color", 256), *v)
print("COUNT", len(msp.query("LINE")), len(msp.query("ARC")), len(msp.query("CIRCLE")))
)PY";

struct Seg {
    int kind = 0, invisible = 0, direction = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, b0 = 0, b1 = 0, h0 = 0, h1 = 0;
};
struct Path {
    std::string type, layer;
    double z = 0, b0 = 0, b1 = 0, h0 = 0, h1 = 0;
    int color = 0, invisible = 0;
};
struct Facts {
    std::string audit, layer, ifcName;
    int parapets = 0, faces = 0, nonplanar = 0, ifcClass = 0, lines = 0, arcs = 0, circles = 0;
    double x = 0, y = 0, z = 0, zmin = 0, zmax = 0;
    std::vector<Seg> segs;
    std::vector<Path> paths;
};

Facts facts(const std::string& dxf)
{
    Facts f;
    f.audit = dxfcheck::ezdxfFacts(kFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        std::string h;
        if (tag == "PARA") {
            ++f.parapets;
            w >> h >> f.layer >> f.x >> f.y >> f.z >> f.faces >> f.nonplanar >> f.zmin >> f.zmax >> f.ifcClass >>
                f.ifcName;
        } else if (tag == "SEG") {
            Seg s;
            w >> s.kind >> s.x1 >> s.y1 >> s.x2 >> s.y2 >> s.b0 >> s.b1 >> s.h0 >> s.h1 >> s.invisible >> s.direction;
            f.segs.push_back(s);
        } else if (tag == "PATH") {
            Path p;
            w >> p.type >> p.layer >> p.z >> p.color >> p.b0 >> p.b1 >> p.h0 >> p.h1 >> p.invisible;
            f.paths.push_back(p);
        } else if (tag == "COUNT") {
            w >> f.lines >> f.arcs >> f.circles;
        }
    });
    return f;
}

// Two lines meeting at (400, 0) and an arc about (500, 300) from 90 to 180 degrees continuing
// from the second line's end at (400, 300).
const char* kChain = "LINE\n0,0\n400,0\n\nLINE\n400,0\n400,300\n\nARC\n400,300\n429.29,370.71\n500,400\n";

std::string run(const std::string& name, const std::string& script, const std::string& drawing,
                cadhost_test::HostRun* host = nullptr)
{
    return houserun::runOn(name, script, drawing, host);
}

} // namespace

TEST(Parapets, AChainFollowsThePickAndTheArcsDirection)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        const char* pick;
        std::vector<int> kinds;
        int arcDirection;
        double startX, startY;
    };
    const Case cases[] = {
        {"parapet_chain_line", "10,0", {0, 0, 1}, 0, 0, 0},
        // On the arc near its start angle's end at (500, 400): the other way round.
        {"parapet_chain_arc", "491.28,399.62", {1, 0, 0}, 1, 500, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cadhost_test::HostRun host;
        const std::string dxf =
            run(c.name, std::string(kChain) + "EDFXCREAP\n" + c.pick + "\n@set 1036 90\n@set 1035 110\n@click 3\n", "",
                &host);
        EXPECT_EQ(host.out.find("non disponibile"), std::string::npos) << host.out;
        const Facts f = facts(dxf);
        EXPECT_EQ(f.audit, "");
        ASSERT_EQ(f.parapets, 1) << host.out;
        ASSERT_EQ(f.segs.size(), c.kinds.size());
        for (std::size_t k = 0; k < c.kinds.size(); ++k) {
            EXPECT_EQ(f.segs[k].kind, c.kinds[k]) << k;
            if (c.kinds[k] == 1) {
                EXPECT_EQ(f.segs[k].direction, c.arcDirection);
            }
        }
        // Inserted at the running start, on the layer of the options, tagged for IFC.
        EXPECT_NEAR(f.x, c.startX, 1e-3);
        EXPECT_NEAR(f.y, c.startY, 1e-3);
        EXPECT_EQ(f.z, 0.0);
        EXPECT_EQ(f.layer, "PARAPETTI");
        EXPECT_EQ(f.ifcClass, 18);
        EXPECT_EQ(f.ifcName, "Parapetto");
        EXPECT_GT(f.faces, 0);
        EXPECT_EQ(f.nonplanar, 0);
        // The first segment rises from 90 to 110; the rest stand at the defaults.
        EXPECT_EQ(f.segs[0].h0, 90.0);
        EXPECT_EQ(f.segs[0].h1, 110.0);
        EXPECT_NEAR(f.zmax, 110.0, 1e-9);
        EXPECT_NEAR(f.zmin, 0.0, 1e-9);
        // The path went into the parapet.
        EXPECT_EQ(f.lines + f.arcs, 0);
    }
}

TEST(Parapets, ValuesStoredOnABackwardsArcShowSwappedAndComeBack)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    // Picked from the arc's free end (run forward): the arc's values set and stored.
    const std::string stored =
        run("parapet_arc_stored",
            std::string(kChain) + "EDFXCREAP\n491.28,399.62\n@set 1036 50\n@set 1035 80\n@click 1187\n", "", &host);
    Facts f = facts(stored);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.paths.size(), 3u) << host.out;
    for (const Path& p : f.paths) {
        EXPECT_EQ(p.layer, "0");
        EXPECT_EQ(p.color, 256) << "the highlight was not switched off";
        if (p.type == "ARC") {
            EXPECT_EQ(p.h0, 50.0);
            EXPECT_EQ(p.h1, 80.0);
        }
    }
    // Picked from the first line's end the arc runs backwards: "Iniziale" shows its end value.
    const std::string again =
        run("parapet_arc_again", "EDFXCREAP\n10,0\n@click 5\n@click 5\n@show\n@cancel\n", stored, &host);
    const std::size_t third = host.out.rfind("dialog \"Parapetti\"");
    ASSERT_NE(third, std::string::npos) << host.out;
    EXPECT_NE(host.out.find("1036 edit \"80\"", third), std::string::npos) << host.out.substr(third);
    EXPECT_NE(host.out.find("1035 edit \"50\"", third), std::string::npos) << host.out.substr(third);
    EXPECT_NE(host.out.find("1034 check \"Spigoli tratti curvi &invisibili\" = 0\n", third), std::string::npos)
        << "enabled for the arc";
    f = facts(again);
    EXPECT_EQ(f.paths.size(), 3u) << "Annulla changes nothing";
    EXPECT_EQ(f.parapets, 0);
}

TEST(Parapets, OnTheExampleHouseStoredReadBackGeneratedAndStoredAgain)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string& house = houserun::houseDrawing();
    const Facts before = facts(house);
    cadhost_test::HostRun host;
    // A balcony in front of the house at 300, typed in points; each segment its own heights.
    const std::string stored =
        run("parapet_house_stored",
            "EDFXCREAP\n\n0,-150,300\n1000,-150\n1000,-400\n\n@set 1030 25\n@set 1036 120\n@set 1035 130\n@click 5\n"
            "@set 1036 60\n@set 1035 70\n@click 1187\n",
            house, &host);
    Facts f = facts(stored);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.paths.size(), 2u) << host.out;
    EXPECT_EQ(f.lines, before.lines + 2);
    for (const Path& p : f.paths) {
        EXPECT_EQ(p.type, "LINE");
        EXPECT_EQ(p.layer, "0");
        EXPECT_EQ(p.z, 300.0);
    }
    EXPECT_EQ(f.paths[0].h0 + f.paths[1].h0, 180.0);

    // Picked again at the first one's start: the stored values in the dialog, then generated.
    const std::string generated =
        run("parapet_house_generated", "EDFXCREAP\n5,-150,300\n@show\n@click 5\n@click 3\n", stored, &host);
    EXPECT_NE(host.out.find("1036 edit \"120\""), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("1030 edit \"25\""), std::string::npos) << "the thickness was saved";
    f = facts(generated);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.parapets, 1) << host.out;
    EXPECT_EQ(f.paths.size(), 0u);
    EXPECT_EQ(f.lines, before.lines);
    EXPECT_EQ(f.z, 300.0);
    EXPECT_EQ(f.nonplanar, 0);
    ASSERT_EQ(f.segs.size(), 2u);
    EXPECT_EQ(f.segs[0].h0, 120.0);
    EXPECT_EQ(f.segs[0].h1, 130.0);
    EXPECT_EQ(f.segs[1].h0, 60.0);
    EXPECT_EQ(f.segs[1].h1, 70.0);
    EXPECT_NEAR(f.zmax, 300.0 + 130.0, 1e-9);
    EXPECT_NEAR(f.zmin, 300.0, 1e-9);

    // The parapet picked and stored: its path back on layer "0" at its elevation, the INSERT gone.
    const std::string back = run("parapet_house_back", "EDFXCREAP\n1000,-275,300\n@click 1187\n", generated, &host);
    f = facts(back);
    EXPECT_EQ(f.audit, "");
    EXPECT_EQ(f.parapets, 0) << host.out;
    ASSERT_EQ(f.paths.size(), 2u);
    for (const Path& p : f.paths) {
        EXPECT_EQ(p.layer, "0");
        EXPECT_EQ(p.z, 300.0);
    }
}

TEST(Parapets, WhatIsRefusedSaysSoAndChangesNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string script = std::string(kChain) +
                               "CIRCLE\n2000,0\n50\n"
                               // A circle is no path: asked again; a thickness of 0 refused; Annulla.
                               "EDFXCREAP\n2050,0\n10,0\n@set 1030 0\n@click 3\n@set 1036 77\n@click 2\n"
                               // Escape at the pick.
                               "EDFXCREAP\n*cancel*\n"
                               // The options were not saved: the defaults are shown again.
                               "EDFXCREAP\n10,0\n@show\n@cancel\n";
    const std::string dxf = run("parapet_refused", script, "", &host);
    EXPECT_NE(host.out.find("Entità selezionata deve essere una linea, un arco o un parapetto!"), std::string::npos)
        << host.out;
    EXPECT_NE(host.out.find("Valore non valido"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("1036 edit \"100\""), std::string::npos) << host.out;
    const Facts f = facts(dxf);
    EXPECT_EQ(f.audit, "");
    EXPECT_EQ(f.parapets, 0);
    EXPECT_EQ(f.paths.size(), 0u);
    EXPECT_EQ(f.lines, 2);
    EXPECT_EQ(f.arcs, 1);
    EXPECT_EQ(f.circles, 1);
}
