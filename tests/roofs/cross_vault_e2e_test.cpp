// Cross vaults through the console host, read back by ezdxf: a square of 400 at base 200 rising
// 140 with arcs of 180 and of 90 degrees: every web point on the side's ellipse, the web's far
// corners on the groin planes, one triangle a web where the web lines change groin; then the
// outlines and values that are refused.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

// AUDIT errors fixes
// VAULT faces triangles offgroin offellipse minz maxz
// The square (0,0)-(400,400): groins x = y and x + y = 400; a web point on side y = 0 (and the
// others alike) lies on the ellipse ((s - 200) / R)^2 + ((z - 200 - b sin h) / b)^2 = 1 through
// both ends at base 200, s measured along the side.
const char* kFacts = R"PY(
import sys, math, ezdxf
R, b = float(sys.argv[2]), float(sys.argv[3])
lift = b - 140.0
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
faces = tri = offg = offe = 0
zs = []
for f in doc.modelspace().query("3DFACE"):
    if not f.has_xdata("EDFX6$_$VBOTTE_OBJ-"):
        continue
    c = [t.value for t in f.get_xdata("EDFX6$_$VBOTTE_OBJ-") if t.code == 1011]
    faces += 1
    zs += [p[2] for p in c]
    for p in c[:2]:
        if min(abs(p[0] - p[1]), abs(p[0] + p[1] - 400)) > 1e-6:
            offg += 1
    if len(c) == 3:
        tri += 1
        continue
    for p in c[2:]:
        if abs(p[1]) < 1e-6 or abs(p[1] - 400) < 1e-6:
            s = p[0]
        elif abs(p[0]) < 1e-6 or abs(p[0] - 400) < 1e-6:
            s = p[1]
        else:
            offe += 1
            continue
        if abs(((s - 200) / R) ** 2 + ((p[2] - 200 + lift) / b) ** 2 - 1) > 1e-9:
            offe += 1
print("VAULT", faces, tri, offg, offe, min(zs or [0]), max(zs or [0]))
)PY";

struct Vault {
    std::string audit;
    int faces = 0, triangles = 0, offGroin = 0, offEllipse = 0;
    double minz = 0, maxz = 0;
};

Vault vault(const std::string& dxf, double R, double b)
{
    auto exact = [](double x) {
        std::ostringstream o;
        o.precision(17);
        o << x;
        return o.str();
    };
    Vault v;
    v.audit = dxfcheck::ezdxfFacts(kFacts, {dxf, exact(R), exact(b)}, [&](const std::string& tag, std::istream& w) {
        if (tag == "VAULT") w >> v.faces >> v.triangles >> v.offGroin >> v.offEllipse >> v.minz >> v.maxz;
    });
    return v;
}

const char* kSquare = "0,0\n400,0\n400,400\n0,400\n";

} // namespace

TEST(CrossVaults, SquareOf400WebsOnTheirEllipsesMeetOnTheGroins)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const double s45 = std::sqrt(0.5);
    struct Case {
        const char* name;
        const char* angle;
        double R, b;
    };
    const Case cases[] = {
        {"cross_180", "180", 200.0, 140.0},
        {"cross_90", "90", 200.0 / s45, 140.0 / (1 - s45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cadhost_test::HostRun host;
        const std::string dxf = houserun::runOn(
            c.name, std::string("VCROCIERA\n@set 1154 ") + c.angle + "\n@set 1153 140\n@set 1152 200\n@ok\n" + kSquare,
            "", &host);
        EXPECT_EQ(host.out.find("non disponibile"), std::string::npos) << host.out;
        const Vault v = vault(dxf, c.R, c.b);
        EXPECT_EQ(v.audit, "");
        EXPECT_GT(v.faces, 4 * 10);
        EXPECT_EQ(v.triangles, 4);
        EXPECT_EQ(v.offGroin, 0);
        EXPECT_EQ(v.offEllipse, 0);
        // Springing at 200; the crown at 340, met by the division points up to one chord's sag.
        EXPECT_NEAR(v.minz, 200.0, 1e-9);
        EXPECT_LE(v.maxz, 340.0 + 1e-9);
        EXPECT_GT(v.maxz, 339.0);
    }
}

TEST(CrossVaults, ButterfliesCoincidentVerticesAndValuesOutOfRangeWriteNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    cadhost_test::HostRun host;
    const std::string script = "VCROCIERA\n@ok\n0,0\n400,400\n400,0\n0,400\n"
                               "VCROCIERA\n@ok\n0,0\n400,0\n400,0\n0,400\n"
                               // A rise below 0.01 keeps the dialog open; Annulla.
                               "VCROCIERA\n@set 1153 0.001\n@ok\n@cancel\n"
                               // Escape at the third vertex.
                               "VCROCIERA\n@ok\n0,0\n400,0\n*cancel*\n";
    const std::string dxf = houserun::runOn("cross_refused", script, "", &host);
    EXPECT_NE(host.out.find("Geometria punti a 'farfalla'. Vertici non validi!"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("Almeno due punti sono coincidenti. Vertici non validi!"), std::string::npos) << host.out;
    const Vault v = vault(dxf, 200, 140);
    EXPECT_EQ(v.audit, "");
    EXPECT_EQ(v.faces, 0);
}
