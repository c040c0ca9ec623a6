// ELLIPSE and SPLINE: kept by the database, written with their groups, read back by the platform
// and by ezdxf, drawn by the plot.
#include <gtest/gtest.h>

#include <cmath>

#include "cadhost_helpers.h"
#include "db/OdDb.h"
#include "dxf/OdDxf.h"
#include "tests/tools/dxf_check.h"

using namespace cadhost_test;

namespace {

// Half an ellipse on ELLISSI (centre 10,20, semi-axes 30 and 15, the upper half), a rational cubic
// spline and a spline of fit points only on CURVE.
OdDbDatabasePtr curves()
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    // Both layers must exist before the entities are made, because each entity is given its layer
    // by the id looked up here by name.
    db->getOrCreateLayer("ELLISSI");
    db->getOrCreateLayer("CURVE");
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbEllipsePtr e = OdDbEllipse::createObject();
    // The major axis is a vector of length 30 and the ratio 0.5 makes the minor one 15; the
    // parameters 0 to pi cover the upper half. The checks in this function are EXPECT, as ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_EQ(e->set({10, 20, 0}, {0, 0, 1}, {30, 0, 0}, 0.5, 0, M_PI), eOk);
    e->setLayer(db->getLayerId("ELLISSI"));
    ms->appendOdDbEntity(e.get());
    e->close();
    OdDbSplinePtr s = OdDbSpline::createObject();
    // A spline needs as many knots as control points plus degree plus one, here 5 + 3 + 1 = 9. The
    // first four and the last four are equal, which clamps the curve to its end control points.
    EXPECT_EQ(s->setNurbsData(3, {{0, 0, 0}, {10, 30, 0}, {20, -30, 0}, {30, 30, 0}, {40, 0, 0}},
                              {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {1, 2, 1, 2, 1}),
              eOk);
    // One point and two knots cannot make a cubic, which needs at least four points. The five
    // control points expected after reading back show that the refused call changed nothing.
    EXPECT_EQ(s->setNurbsData(3, {{0, 0, 0}}, {0, 1}), eInvalidInput); // refused, left as it was
    s->setLayer(db->getLayerId("CURVE"));
    ms->appendOdDbEntity(s.get());
    s->close();
    OdDbSplinePtr fit = OdDbSpline::createObject();
    // This spline has no control points, and that is how the loop that reads the file back tells
    // it from the other.
    EXPECT_EQ(fit->setFitPoints({{0, 50, 0}, {20, 60, 0}, {40, 50, 0}}), eOk);
    fit->setLayer(db->getLayerId("CURVE"));
    ms->appendOdDbEntity(fit.get());
    fit->close();
    return db;
}

} // namespace

TEST(Curves, EllipsesAndSplinesAreSavedReadBackAndPlotted)
{
    const std::string dxf = scratchDir() + "/curves.dxf", svg = scratchDir() + "/curves.svg";
    {
        // The block ends the source database before the file is read, so the values compared below
        // come from the file.
        OdDbDatabasePtr db = curves();
        ASSERT_EQ(odDxfWriteFile(db.get(), dxf), eOk);
    }
    // Read back: the same numbers.
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadFile(dxf, back), eOk);
    int ellipses = 0, splines = 0;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(back->getModelSpaceId(), OdDb::kForRead);
        for (const OdDbObjectId& id : ms->entityIds()) {
            OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
            // A cast to a class that the entity does not belong to gives null, so each entity is
            // counted in one branch at most.
            if (auto* e = OdDbEllipse::cast(ent.object()).get()) {
                ++ellipses;
                EXPECT_TRUE(e->center().isEqualTo({10, 20, 0}));
                EXPECT_TRUE(e->majorAxis().isEqualTo({30, 0, 0}));
                EXPECT_DOUBLE_EQ(e->radiusRatio(), 0.5);
                EXPECT_DOUBLE_EQ(e->endParam(), M_PI);
                // A quarter turn from the major axis is the end of the minor one: 20 + 0.5 * 30 =
                // 35 above x = 10.
                EXPECT_TRUE(e->pointAt(M_PI / 2).isEqualTo({10, 35, 0}));
            } else if (auto* s = OdDbSpline::cast(ent.object()).get()) {
                ++splines;
                if (s->controlPoints().empty()) {
                    EXPECT_EQ(s->fitPoints().size(), 3u);
                    continue;
                }
                EXPECT_EQ(s->degree(), 3);
                EXPECT_EQ(s->controlPoints().size(), 5u);
                EXPECT_EQ(s->knots().size(), 9u);
                EXPECT_EQ(s->weights(), (std::vector<double>{1, 2, 1, 2, 1}));
                // A clamped spline starts and ends at its end control points.
                auto pts = s->sample();
                EXPECT_TRUE(pts.front().isEqualTo({0, 0, 0}));
                EXPECT_TRUE(pts.back().isEqualTo({40, 0, 0}));
            }
        }
    }
    // The checks in the loop run only for entities that were found; these counts catch an entity
    // lost in writing or reading.
    EXPECT_EQ(ellipses, 1);
    EXPECT_EQ(splines, 2);

    // The plot draws them as lines on their layers, inside where the curves lie.
    HostRun r = runCadhost({"--no-module", "--quiet", dxf, "-c", "", "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.err;
    auto all = parseSvg(readFile(svg));
    auto half = svgElements(all, "polyline", "ELLISSI");
    ASSERT_EQ(half.size(), 1u);
    std::istringstream pts(half[0].attr("points"));
    std::string xy;
    // Holds the smallest y as the SVG has it. There y grows downwards, so the highest point of the
    // curve at 35 is stored as -35.
    double top = 1e300;
    while (pts >> xy) {
        // The points are written as x,y pairs with spaces between them; the sign of y is turned
        // back to that of the drawing.
        double x = std::stod(xy.substr(0, xy.find(','))), y = -std::stod(xy.substr(xy.find(',') + 1));
        // The limits are the centre plus and minus the major semi-axis, 10 - 30 = -20 and 10 + 30
        // = 40. With y never below 20, the lower half cannot have been drawn.
        EXPECT_GE(x, -20 - 1e-9);
        EXPECT_LE(x, 40 + 1e-9);
        EXPECT_GE(y, 20 - 1e-9);
        top = std::min(top, -y);
    }
    // So tight a tolerance needs a plotted point almost exactly at the top: a point d radians away
    // lies about 15 * d * d / 2 lower, which passes 1e-6 at d = 0.0004.
    EXPECT_NEAR(-top, 35, 1e-6); // the top of the minor axis
    // Both splines are drawn, the one that has only fit points too.
    EXPECT_EQ(svgElements(all, "polyline", "CURVE").size(), 2u);

    // Comes after the checks that need no Python, so those have run even where the test is then
    // reported as skipped.
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    EXPECT_TRUE(dxfcheck::ezdxfCheck(dxf).ok()) << dxfcheck::ezdxfCheck(dxf).out << dxfcheck::ezdxfCheck(dxf).err;
    // A second, independent reader prints the values it finds, so a mistake that the platform made
    // alike in writing and reading would still show.
    const dxfcheck::Run ez = dxfcheck::python(
        {"-c",
         "import sys, ezdxf\n"
         "m = ezdxf.readfile(sys.argv[1]).modelspace()\n"
         "e = m.query(\"ELLIPSE\")[0]\n"
         "print(\"E\", tuple(e.dxf.center), tuple(e.dxf.major_axis), e.dxf.ratio, round(e.dxf.end_param, 6))\n"
         "for s in m.query(\"SPLINE\"):\n"
         "    print(\"S\", s.dxf.degree, len(s.control_points), len(s.knots), list(s.weights), len(s.fit_points))\n",
         dxf});
    EXPECT_EQ(ez.exitCode, 0) << ez.out << ez.err;
    EXPECT_NE(ez.out.find("E (10.0, 20.0, 0.0) (30.0, 0.0, 0.0) 0.5 3.141593"), std::string::npos) << ez.out;
    // The numbers are degree, control points, knots, weights and fit points. The spline of fit
    // points must come out as 3 0 0 [] 3, so no control points may have been made up for it in the
    // file.
    EXPECT_NE(ez.out.find("S 3 5 9 [1.0, 2.0, 1.0, 2.0, 1.0] 0"), std::string::npos) << ez.out;
    EXPECT_NE(ez.out.find("S 3 0 0 [] 3"), std::string::npos) << ez.out;
}
