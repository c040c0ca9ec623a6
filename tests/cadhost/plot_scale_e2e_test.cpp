// The plot as the paper shows it: at the drawing's plot scale the page, the lineweights and the
// dashes of the linetypes measure in millimetres what a ruler on the paper does; splines given by
// their fit points are curves through them. Measured by Python's own XML reader.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cadhost_helpers.h"
#include "db/OdDb.h"
#include "db/OdDbLayouts.h"
#include "dxf/OdDxf.h"

using namespace cadhost_test;

namespace {

OdDbObjectId addLinetype(OdDbDatabase* db, const std::string& name, const std::vector<double>& dashes)
{
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
    lt->setName(name);
    lt->setNumDashes(static_cast<int>(dashes.size()));
    double total = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        lt->setDashLengthAt(static_cast<int>(i), dashes[i]);
        total += std::fabs(dashes[i]);
    }
    lt->setPatternLength(total);
    OdDbObjectPointer<OdDbLinetypeTable> t(db->getLinetypeTableId(), OdDb::kForWrite);
    OdDbObjectId id;
    EXPECT_EQ(t->add(lt.get(), &id), eOk);
    lt->close();
    return id;
}

// A wall line 1000 units long on MURI (lineweight 0.50 mm, linetype HIDDEN of 4 mm dashes and
// 2 mm gaps by layer), a line of its own linetype that begins with a gap and holds a dot, at twice
// the scale, and a spline of three fit points on CURVE. paperMmPerUnit 0: no plot scale.
std::string drawing(const std::string& name, double paperMmPerUnit)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    const OdDbObjectId hidden = addLinetype(db.get(), "HIDDEN", {4, -2});
    const OdDbObjectId dotted = addLinetype(db.get(), "PUNTO_TRATTO", {-1, 4, -1, 0});
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db->getOrCreateLayer("MURI"), OdDb::kForWrite);
        l->setLinetypeObjectId(hidden);
        l->setLineWeight(static_cast<OdDb::LineWeight>(50));
    }
    db->getOrCreateLayer("ASSI");
    db->getOrCreateLayer("CURVE");
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    auto line = [&](double y, const char* layer) {
        OdDbLinePtr l = OdDbLine::createObject();
        l->setStartPoint({0, y, 0});
        l->setEndPoint({1000, y, 0});
        l->setLayer(db->getLayerId(layer));
        ms->appendOdDbEntity(l.get());
        return l;
    };
    line(0, "MURI")->close();
    OdDbLinePtr axis = line(100, "ASSI");
    axis->setLinetype(dotted);
    axis->setLinetypeScale(2);
    axis->close();
    OdDbSplinePtr s = OdDbSpline::createObject();
    EXPECT_EQ(s->setFitPoints({{0, 300, 0}, {200, 400, 0}, {400, 300, 0}}), eOk);
    s->setLayer(db->getLayerId("CURVE"));
    ms->appendOdDbEntity(s.get());
    s->close();
    if (paperMmPerUnit > 0) {
        OdDbObjectPointer<OdDbLayout> layout(ms->getLayoutId(), OdDb::kForWrite);
        EXPECT_EQ(layout->setPlotScale(paperMmPerUnit, 1), eOk);
    }
    ms->close();
    const std::string dxf = scratchDir() + "/" + name + ".dxf";
    EXPECT_EQ(odDxfWriteFile(db.get(), dxf), eOk);
    return dxf;
}

// What the independent reader measures of the plot of the drawing, by the first word of a row.
std::map<std::string, std::string> measurePlot(const std::string& dxf)
{
    const std::string svg = dxf + ".svg";
    HostRun r = runCadhost({"--no-module", "--quiet", dxf, "-c", "", "--svg", svg});
    EXPECT_EQ(r.status, 0) << r.err;
    HostRun m = runShell("/usr/bin/python3 " + std::string(EDFX_TEST_TOOLS) + "/svg_measure.py " + svg);
    EXPECT_EQ(m.status, 0) << m.out;
    std::map<std::string, std::string> rows;
    std::istringstream in(m.out);
    for (std::string row; std::getline(in, row);) rows[row.substr(0, row.find(' '))] = row;
    return rows;
}

} // namespace

TEST(PlotAtScale, PageLineweightsAndDashesMeasureWhatThePaperDoes)
{
    struct Case {
        const char* name;
        double paperMmPerUnit;
        const char* page;  // the start of the page's row
        const char* wall;  // the wall line: length, width, dashes, all on paper
        const char* axis;  // the line of its own linetype
    };
    const Case cases[] = {
        // 1:100 of a drawing in centimetres: 1 mm of paper is 10 units; the page is what is
        // drawn (1000 by 400) with a margin of 50 all round.
        {"scala100", 0.1, "page 0.1 110mm 50mm", "MURI polyline 100 0.5 4 2", "ASSI polyline 100 0.25 8 2 0 2 off 10"},
        // Without a plot scale the page is fitted to 1000 pixels (1.1 units each, 96 to the inch)
        // and the dashes are drawing units.
        {"adattata", 0, "page 0 1000 455", "MURI polyline 1000 2.07874 4 2", "ASSI polyline 1000 1.03937 8 2 0 2 off 10"},
    };
    for (const Case& c : cases) {
        auto rows = measurePlot(drawing(c.name, c.paperMmPerUnit));
        EXPECT_EQ(rows["page"].rfind(c.page, 0), 0u) << c.name << ": " << rows["page"];
        EXPECT_EQ(rows["MURI"], c.wall) << c.name;
        EXPECT_EQ(rows["ASSI"], c.axis) << c.name;
    }
}

TEST(PlotAtScale, SplinesOfFitPointsAreCurvesThroughThem)
{
    auto rows = measurePlot(drawing("spline", 0.1));
    std::istringstream in(rows["CURVE-POINTS"]);
    std::string word;
    in >> word;
    std::vector<OdGePoint3d> pts;
    for (std::string xy; in >> xy;)
        pts.emplace_back(std::stod(xy.substr(0, xy.find(','))), std::stod(xy.substr(xy.find(',') + 1)), 0);
    ASSERT_GT(pts.size(), 10u);
    // Through every fit point, ends included.
    for (const OdGePoint3d fit : {OdGePoint3d(0, 300, 0), OdGePoint3d(200, 400, 0), OdGePoint3d(400, 300, 0)}) {
        double nearest = 1e300;
        for (const auto& p : pts) nearest = std::min(nearest, p.distanceTo(fit));
        EXPECT_LT(nearest, 1e-3) << fit.x;
    }
    EXPECT_LT(pts.front().distanceTo({0, 300, 0}), 1e-3);
    EXPECT_LT(pts.back().distanceTo({400, 300, 0}), 1e-3);
    // Between them it bends above the chords that segments would draw, and never turns back.
    double above = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double chord = pts[i].x <= 200 ? 300 + pts[i].x / 2 : 400 - (pts[i].x - 200) / 2;
        above = std::max(above, pts[i].y - chord);
        if (i) EXPECT_GT(pts[i].x, pts[i - 1].x) << i;
    }
    EXPECT_GT(above, 10.0);
}
