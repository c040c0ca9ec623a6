// Roof elements written through the writer into a drawing, saved and read back: by ezdxf (audit,
// and a least-squares plane through each outline that must match the element's plane), by the
// platform (same rings, thickness, flags), and by the console host, whose TLFUN and LTETTI cut
// the covering planes and whose plot shows the plan lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "dxf/OdDxf.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"

using namespace rooftest;
using savedlines::seg;

namespace {

// Each element INSERT of a saved drawing: handle, then the least-squares plane z = ax + by + c
// through its outline, fitted by the normal equations in plain Python.
const char* kPlaneFit = R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("INSERT"):
    if not e.has_xdata("EDFX5$_$VFALDA-"):
        continue
    tags = list(e.get_xdata("EDFX5$_$VFALDA-"))
    pts, inside = [], False
    for t in tags:
        if t.code == 1002:
            if inside:
                break
            inside = True
        elif inside and t.code == 1011:
            pts.append(tuple(t.value))
    n = len(pts)
    sx = sum(p[0] for p in pts); sy = sum(p[1] for p in pts); sz = sum(p[2] for p in pts)
    sxx = sum(p[0] * p[0] for p in pts); syy = sum(p[1] * p[1] for p in pts); sxy = sum(p[0] * p[1] for p in pts)
    sxz = sum(p[0] * p[2] for p in pts); syz = sum(p[1] * p[2] for p in pts)
    m = [[sxx, sxy, sx, sxz], [sxy, syy, sy, syz], [sx, sy, n, sz]]
    for i in range(3):
        k = max(range(i, 3), key=lambda r: abs(m[r][i]))
        m[i], m[k] = m[k], m[i]
        for r in range(3):
            if r != i:
                f = m[r][i] / m[i][i]
                m[r] = [m[r][c] - f * m[i][c] for c in range(4)]
    print(e.dxf.handle, *(repr(m[i][3] / m[i][i]) for i in range(3)))
)PY";

class RoofsSaved : public RoofsDrawing {
protected:
    // The test drawing: a single pitch, a slab with a hole, a hip of four pitches.
    std::string makeDrawing(const std::string& name, std::map<std::string, ElementSpec>* byHandle = nullptr)
    {
        std::vector<ElementSpec> specs = {singlePitch(), slabWithHole()};
        for (const ElementSpec& s : hipPitches(5000)) specs.push_back(s);
        specs[0].codes = {{11, 1, 10, 1}};
        specs[0].sideKey = key_sup;
        specs[1].flagWord = 2 + 8;
        for (const ElementSpec& s : specs) {
            ads_name e;
            makeElement(s, e);
            OdRbList l(gcdbEntGet(e));
            if (byHandle) (*byHandle)[findResbufByCode(l.get(), 5)->resval.rstring] = s;
        }
        const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
        EXPECT_EQ(odDxfWriteFile(db(), dxf), eOk);
        return dxf;
    }
};

TEST_F(RoofsSaved, ElementsRoundTripAndTheirPlanesMatchALeastSquaresFit)
{
    std::map<std::string, ElementSpec> written;
    const std::string dxf = makeDrawing("roofs_roundtrip", &written);
    const dxfcheck::Run audit = dxfcheck::ezdxfCheck(dxf);
    ASSERT_TRUE(audit.ok()) << audit.err;

    const std::string py = cadhost_test::scratchDir() + "/plane_fit.py";
    cadhost_test::writeFile(py, kPlaneFit);
    const dxfcheck::Run fit = dxfcheck::python({py, dxf});
    ASSERT_TRUE(fit.ok()) << fit.err;
    std::map<std::string, std::array<double, 3>> fitted;
    std::istringstream in(fit.out);
    std::string handle;
    std::array<double, 3> c;
    while (in >> handle >> c[0] >> c[1] >> c[2]) fitted[handle] = c;
    ASSERT_EQ(fitted.size(), written.size()) << fit.out;

    // Reopened by the platform: each element as it was written, its plane the fitted one.
    savedlines::openSavedDrawing(dxf);
    gch::ScriptedSession reading;
    for (const auto& [h, spec] : written) {
        SCOPED_TRACE(h);
        ads_name e;
        ASSERT_EQ(gcdbHandEnt(h.c_str(), e), RTNORM);
        CFALDA got, want;
        fill(want, spec);
        double level = -1;
        ASSERT_TRUE(readFaldaFromInsert(e, got, level));
        EXPECT_EQ(level, 0.0);
        EXPECT_EQ(got.name, spec.name);
        EXPECT_EQ(got.thickness, spec.thickness);
        EXPECT_EQ(got.flagWord(), spec.flagWord);
        EXPECT_EQ(got.sideKey, spec.sideKey);
        expectSameRings(got.rings, want.rings);
        double a, b, cc, d;
        ASSERT_TRUE(computePolygonPlane(got.rings->head, &a, &b, &cc, &d));
        EXPECT_NEAR(std::sqrt(a * a + b * b + cc * cc), 1.0, 1e-12);
        const auto& f = fitted[h];
        EXPECT_NEAR(-a / cc, f[0], 1e-9);
        EXPECT_NEAR(-b / cc, f[1], 1e-9);
        EXPECT_NEAR(-d / cc, f[2], 1e-6);
    }
    gch::resetHost();
}

// TLFUN and LTETTI through the console host on the saved drawing: one chord per pitch that the
// cutting plane crosses; the slab at 300 lies below it.
TEST_F(RoofsSaved, TlfunAndLtettiCutTheRoofPlanes)
{
    const std::string dxf = makeDrawing("roofs_cuts");
    const std::string out = cadhost_test::scratchDir() + "/roofs_cuts_out.dxf";
    const cadhost_test::HostRun r =
        cadhost_test::runModuleScript("roofs_cuts", "TLFUN\n350\nLTETTI\n400\n", {dxf, "--save", out});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Nel disegno non ci sono elementi di copertura validi"), std::string::npos) << r.out;
    const double t = std::tan(30.0 * gPi / 180.0);
    auto chords = [&](double rise) {
        const double y = rise / t; // distance from the eaves
        return std::multiset<std::string>{seg(0, y, 600, y), seg(5000 + y, y, 6000 - y, y),
                                          seg(5000 + y, 600 - y, 6000 - y, 600 - y),
                                          seg(5000 + y, y, 5000 + y, 600 - y), seg(6000 - y, y, 6000 - y, 600 - y)};
    };
    EXPECT_EQ(savedlines::linesOnLayer(out, "EDFX2DLFUN$0", true), chords(50.0));
    // Construction lines lie at the cut height; the hip's top (473.2) is still above 400.
    EXPECT_EQ(savedlines::linesOnLayer(out, "LCOSTRUZIONE", true), chords(100.0));
    const dxfcheck::Run audit = dxfcheck::ezdxfCheck(out);
    EXPECT_TRUE(audit.ok()) << audit.err;
}

// DDFMURO from a script: "Associa" of both limits, "Visualizza associati" after an element was
// erased (its handle leaves the line), "Disassocia tutto"; in the saved drawing the handles left
// name the roof INSERTs.
TEST_F(RoofsSaved, DdfmuroAssociatesWallLinesFromAScript)
{
    ads_name e;
    std::vector<std::string> roofs, walls;
    for (double x : {0.0, 1000.0}) {
        ElementSpec s = singlePitch();
        for (P& p : s.rings[0]) p[0] += x;
        makeElement(s, e);
        OdRbList l(gcdbEntGet(e));
        roofs.push_back(findResbufByCode(l.get(), 5)->resval.rstring);
    }
    for (double y : {1000.0, 1100.0}) {
        const double a[3] = {0, y, 0}, b[3] = {500, y, 0};
        OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, RTNONE));
        ASSERT_EQ(gcdbEntMakeX(l.get(), e), RTNORM);
        OdRbList back(gcdbEntGet(e));
        walls.push_back(findResbufByCode(back.get(), 5)->resval.rstring);
    }
    const std::string dxf = cadhost_test::scratchDir() + "/ddfmuro_in.dxf";
    ASSERT_EQ(odDxfWriteFile(db(), dxf), eOk);
    const std::string out = cadhost_test::scratchDir() + "/ddfmuro_out.dxf";
    const std::string w1 = "#" + walls[0] + "\n", w2 = "#" + walls[1] + "\n";
    const std::string script = "DDFMURO\n@set 1357 280\n@check 1356 1\n@click 1353\n" + w1 + w2 + "\n#" + roofs[0] +
                               "\n#" + roofs[1] + "\n\n" + "@set 1362 -20\n@click 1358\n" + w1 +
                               "\n\n" +                         // the lower limit, no element
                               "ERASE\n#" + roofs[1] + "\n\n" + // an associated element goes
                               "@click 1355\n" + w1 +           // viewing finds it missing
                               "@click 1354\n" + w2 + "\n" +    // the upper limit off wall 2
                               "@click 1229\n";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("ddfmuro", script, {dxf, "--save", out});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Una o più falda o scala associate alla linea sono state cancellate!"),
              std::string::npos)
        << r.out << r.err;
    ASSERT_TRUE(dxfcheck::ezdxfCheck(out).ok());
    const std::string py = cadhost_test::scratchDir() + "/ddfmuro_refs.py";
    cadhost_test::writeFile(py, R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in sorted(doc.modelspace().query("LINE"), key=lambda e: e.dxf.handle):
    for app in ("EDFX11CAD$_$ASSOCFALDESUP-", "EDFX11CAD$_$ASSOCFALDEINF-"):
        if not e.has_xdata(app):
            continue
        items = []
        for t in e.get_xdata(app):
            if t.code == 1000:
                target = doc.entitydb.get(t.value)
                items.append("%s:%s" % (target.dxftype(), target.has_xdata("EDFX5$_$VFALDA-")))
            else:
                items.append("%g" % t.value)
        print(e.dxf.handle, app[22:25], " ".join(items))
)PY");
    const dxfcheck::Run refs = dxfcheck::python({py, out});
    ASSERT_TRUE(refs.ok()) << refs.err;
    EXPECT_EQ(refs.out, walls[0] + " SUP 280 1 INSERT:True\n" + walls[0] + " INF -20 0\n") << refs.out;
}

TEST_F(RoofsSaved, ThePlotShowsThePlanLines)
{
    const std::string dxf = makeDrawing("roofs_plot");
    const std::string svg = cadhost_test::scratchDir() + "/roofs_plot.svg";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("roofs_plot", "", {dxf, "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Each plan LINE is one polyline of its layer (plan y upwards is SVG y downwards).
    std::map<std::string, std::multiset<std::string>> plan;
    for (const auto& el : cadhost_test::parseSvg(cadhost_test::readFile(svg))) {
        const std::string layer = el.attr("data-layer");
        if (el.name != "polyline" || layer.rfind("2D", 0) != 0) continue;
        double x1, y1, x2, y2;
        ASSERT_EQ(std::sscanf(el.attr("points").c_str(), "%lf,%lf %lf,%lf", &x1, &y1, &x2, &y2), 4);
        if (x1 > x2 || (x1 == x2 && -y1 > -y2)) std::swap(x1, x2), std::swap(y1, y2);
        plan[layer].insert(seg(x1, -y1, x2, -y2));
    }
    auto edges = [](const std::vector<std::array<double, 2>>& ring, std::multiset<std::string>& out) {
        for (size_t i = 0; i < ring.size(); ++i) {
            auto a = ring[i], b = ring[(i + 1) % ring.size()];
            if (a[0] > b[0] || (a[0] == b[0] && a[1] > b[1])) std::swap(a, b);
            out.insert(seg(a[0], a[1], b[0], b[1]));
        }
    };
    std::multiset<std::string> roof, slab;
    edges({{0, 0}, {600, 0}, {600, 400}, {0, 400}}, roof);
    for (const ElementSpec& s : hipPitches(5000)) {
        std::vector<std::array<double, 2>> ring;
        for (const P& p : s.rings[0]) ring.push_back({p[0], p[1]});
        edges(ring, roof);
    }
    edges({{2000, 0}, {3000, 0}, {3000, 800}, {2000, 800}}, slab);
    edges({{2400, 300}, {2400, 500}, {2600, 500}, {2600, 300}}, slab);
    EXPECT_EQ(plan["2DTETTO"], roof);
    EXPECT_EQ(plan["2DSOLAIO"], slab);
    EXPECT_EQ(plan.size(), 2u);
}

} // namespace

namespace {

// The modeless dialog through the console host: a second DDFMURO while it is open is refused,
// and the host closes it when the module unloads at exit. The script-driven associations are in
// RoofsSaved.DdfmuroAssociatesWallLinesFromAScript.
TEST(WallLimitsThroughTheConsoleHost, OneDialogAtATimeClosedAtUnload)
{
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("ddfmuro_twice", "DDFMURO\nDDFMURO\n", {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Comando già attivo"), std::string::npos) << r.out << r.err;
}

} // namespace
