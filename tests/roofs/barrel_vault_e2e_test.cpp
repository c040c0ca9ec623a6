// Barrel vaults through the console host, read back by ezdxf: a semicircle of radius 150
// between two lines 300 apart, as a surface and with a thickness, and with a second, lower
// directrix that warps the strips; then generatrices that make no vault and Escape half-way.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

// AUDIT errors fixes
// STRIP corners faces nonplanar miny maxy maxz inner130   (inner130: inner corners at radius 130
//                                                          about the vault's axis x 150, z 0)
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
    if not ins.has_xdata("EDFX6$_$VBOTTE_OBJ-"):
        continue
    o = ins.dxf.insert
    corners = [ezdxf.math.Vec3(t.value) for t in ins.get_xdata("EDFX6$_$VBOTTE_OBJ-") if t.code == 1011]
    faces = bad = inner = 0
    for e in doc.blocks.get(ins.dxf.name):
        c = [ezdxf.math.Vec3(e.dxf.get(k)) + o for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        faces += 1
        bad += 0 if planar(c) else 1
        inner += sum(1 for p in c if abs(math.hypot(p.x - 150, p.z) - 130) < 1e-6)
    print("STRIP", len(corners), faces, bad, min(p.y for p in corners), max(p.y for p in corners),
          max(p.z for p in corners), inner)
)PY";

struct Strip {
    int corners = 0, faces = 0, nonplanar = 0, inner = 0;
    double miny = 0, maxy = 0, maxz = 0;
};

std::vector<Strip> strips(const std::string& dxf, std::string& audit)
{
    std::vector<Strip> out;
    audit = dxfcheck::ezdxfFacts(kFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        if (tag != "STRIP") return;
        Strip s;
        w >> s.corners >> s.faces >> s.nonplanar >> s.miny >> s.maxy >> s.maxz >> s.inner;
        out.push_back(s);
    });
    return out;
}

// The springing lines x 0 and x 300 from y 0 to 1000; a semicircle of radius 150 drawn aside,
// and a flatter arc over the same span rising 100.
const char* kLines = "LINE\n0,0\n0,1000\n\nLINE\n300,0\n300,1000\n\n"
                     "ARC\n300,1500\n150,1650\n0,1500\n"
                     "ARC\n300,2000\n150,2100\n0,2000\n";

} // namespace

TEST(BarrelVaults, SemicircleBetweenTwoLinesAsSurfaceThickAndWarped)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        const char* answers;
        int planar4, warped3, facesEach;
        bool thick;
    };
    const Case cases[] = {
        {"vault_surface", "\n1,500\n299,500\n150,1650\n\n", 12, 0, 1, false},
        {"vault_thick", "20\n1,500\n299,500\n150,1650\n\n", 12, 0, 4, true},
        // The semicircle applied at the start, the flatter arc at the end.
        {"vault_warped", "\n1,500\n299,500\n150,1650\n150,0\n\n150,2100\n150,1000\n\n", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cadhost_test::HostRun host;
        const std::string dxf = houserun::runOn(c.name, std::string(kLines) + "VBOTTE\n" + c.answers, "", &host);
        EXPECT_EQ(host.out.find("non disponibile"), std::string::npos) << host.out;
        std::string audit;
        const std::vector<Strip> got = strips(dxf, audit);
        EXPECT_EQ(audit, "");
        int four = 0, three = 0, faces = 0;
        for (const Strip& s : got) {
            EXPECT_EQ(s.nonplanar, 0);
            (s.corners == 4 ? four : three) += 1;
            faces += s.faces;
            // Vertical end planes through the lines' ends.
            EXPECT_NEAR(s.miny, 0.0, 1e-9);
            EXPECT_NEAR(s.maxy, 1000.0, 1e-9);
        }
        if (std::string(c.name) == "vault_warped") {
            // Two triangles for every strip that does not lie in a plane, and some do not.
            EXPECT_GT(three, 0);
            EXPECT_EQ(three % 2, 0);
            EXPECT_EQ(four + three / 2, 12);
            continue;
        }
        ASSERT_EQ(four, c.planar4) << host.out;
        EXPECT_EQ(three, 0);
        double crown = 0;
        for (const Strip& s : got) crown = std::max(crown, s.maxz);
        EXPECT_NEAR(crown, 150.0, 1e-9);
        if (!c.thick) {
            EXPECT_EQ(faces, 12);
            continue;
        }
        // Outer, inner and the two end faces; the first and last also close their springing side.
        EXPECT_EQ(faces, 12 * 4 + 2);
        // Inside, the joints lie 20 in from the semicircle.
        for (std::size_t k = 1; k + 1 < got.size(); ++k) EXPECT_GE(got[k].inner, 4) << k;
    }
}

TEST(BarrelVaults, NoVaultFromCrossedLinesNorAfterEscape)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string script = std::string(kLines) + "LINE\n0,0\n1000,0\n\n"
                                                     // Lines at right angles; a circle is no directrix.
                                                     "CIRCLE\n3000,0\n50\n"
                                                     "VBOTTE\n\n1,500\n500,0\n3050,0\n150,1650\n\n"
                                                     // Escape at the second directrix.
                                                     "VBOTTE\n\n1,500\n299,500\n150,1650\n150,0\n\n*cancel*\n";
    const std::string dxf = houserun::runOn("vault_refused", script, "", &host);
    EXPECT_NE(host.out.find("Le due linee generatrici non hanno una corretta geometria"), std::string::npos)
        << host.out;
    EXPECT_NE(host.out.find("Entità selezionata deve essere una linea oppure un arco circolare o ellittico"),
              std::string::npos)
        << host.out;
    std::string audit;
    EXPECT_TRUE(strips(dxf, audit).empty());
    EXPECT_EQ(audit, "");
}
