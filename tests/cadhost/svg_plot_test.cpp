// The SVG plot on primitives the host's commands cannot make: filled polygons and shells (solid
// hatches, faces), explicit and true colours, construction lines, and block contents on frozen
// and off layers.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cadhost/svg_plot.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "tests/tools/svg_elements.h"

using namespace testfiles;

namespace {

// An entity that draws whatever the test gives it.
class Painted : public OdDbEntity {
public:
    // Must be set before the entity is drawn, since calling an empty std::function throws. It runs
    // at plot time, long after the test created it, so whatever it captures has to be still valid
    // then.
    std::function<void(OdGiWorldDraw*)> paint;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        paint(wd);
        return true;
    }
};

// Each test gets a fresh fixture and so a new database in memory. Tests fill it through layer,
// painted and add, then plot renders model space and parses the SVG back into elements; nothing
// touches the disk.
struct Plot : ::testing::Test {
    OdDbDatabasePtr db = OdDbDatabase::createObject();

    // An existing layer is reused and its colour, frozen and off states are overwritten, so
    // leaving out the last two arguments thaws it and turns it on.
    OdDbObjectId layer(const std::string& name, int16_t color, bool frozen = false, bool off = false)
    {
        OdDbObjectId id = db->getOrCreateLayer(name);
        OdDbObjectPointer<OdDbLayerTableRecord> l(id, OdDb::kForWrite);
        l->setColorIndex(color);
        l->setIsFrozen(frozen);
        l->setIsOff(off);
        return id;
    }
    // A null owner means model space. The entity is closed once appended, so its properties have
    // to be set before this call, as the colour test does with setColor.
    OdDbObjectId add(OdDbEntity* e, const OdDbObjectId& owner = OdDbObjectId())
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(owner.isNull() ? db->getModelSpaceId() : owner, OdDb::kForWrite);
        OdDbObjectId id;
        EXPECT_EQ(b->appendOdDbEntity(id, e), eOk);
        e->close();
        return id;
    }
    // The layer is looked up by name and not created, so a layer other than "0" has to be made
    // with layer() first.
    Painted* painted(std::function<void(OdGiWorldDraw*)> f, const std::string& onLayer = "0")
    {
        auto* p = new Painted();
        p->setDatabaseDefaults(db.get());
        p->setLayer(db->getLayerId(onLayer));
        p->paint = std::move(f);
        return p;
    }
    std::vector<SvgElement> plot()
    {
        std::ostringstream out;
        std::string err;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(cadhost::plotModelSpaceSvg(db.get(), out, err)) << err;
        return parseSvg(out.str());
    }
};

} // namespace

TEST_F(Plot, FilledPolygonsAndShellsWithHoles)
{
    add(painted([](OdGiWorldDraw* wd) {
        // The fill type holds for the primitives that follow until it is changed: the first
        // triangle and the shell are filled, the last triangle is only outlined.
        wd->subEntityTraits().setFillType(kOdGiFillAlways);
        OdGePoint3d tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
        wd->geometry().polygon(3, tri);
        // A square with a square hole.
        OdGePoint3d v[8] = {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0},
                            {22, 2, 0}, {28, 2, 0}, {28, 8, 0},  {22, 8, 0}};
        // Each loop is a vertex count followed by that many indices into v, so two loops of four
        // take 10 entries. The negative count marks the second loop as a hole in the face before
        // it.
        int32_t faces[10] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
        wd->geometry().shell(8, v, 10, faces);
        wd->subEntityTraits().setFillType(kOdGiFillNever);
        wd->geometry().polygon(3, tri);
    }));
    auto svg = plot();
    auto polys = svgElements(svg, "polygon");
    ASSERT_EQ(polys.size(), 2u);
    // SVG's y axis points down, so the corner at (0, 10) is written as 0,-10. The same change of
    // sign runs through the expected values of the other tests.
    EXPECT_EQ(polys[0].attr("points"), "0,0 10,0 0,-10");
    EXPECT_EQ(polys[0].attr("stroke"), "none");
    EXPECT_EQ(polys[0].attr("fill"), "#000000");
    EXPECT_EQ(polys[1].attr("fill"), "none");
    auto paths = svgElements(svg, "path");
    ASSERT_EQ(paths.size(), 1u);
    // Both loops must be in one path for the hole to be cut. They run in the same direction, so
    // the nonzero rule would count 2 inside the inner square and fill it; evenodd leaves it open.
    EXPECT_EQ(paths[0].attr("d"), "M20,0 L30,0 L30,-10 L20,-10 Z M22,-2 L28,-2 L28,-8 L22,-8 Z ");
    EXPECT_EQ(paths[0].attr("fill-rule"), "evenodd");
}

TEST_F(Plot, ColoursOfEntitiesLayersAndTrueColours)
{
    layer("VERDE", 3);
    struct Case {
        int16_t aci; // entity colour; 256 by layer, 0 by block
        int32_t rgb; // -1: none
        const char* expected;
    };
    // The layer is green, which only the by-layer case shows. By block outside a block and colour
    // 7 both come out black, and the last case has index 5 as well as a true colour, of which the
    // true colour wins.
    const Case cases[] = {
        {1, -1, "#ff0000"}, {256, -1, "#00ff00"}, {0, -1, "#000000"}, {7, -1, "#000000"}, {5, 0x123456, "#123456"}};
    double y = 0;
    for (const auto& c : cases) {
        // y is captured by value because the function runs only at the plot, when the loop is
        // over; by reference all five lines would be drawn at y 5.
        Painted* p = painted(
            [y](OdGiWorldDraw* wd) {
                OdGePoint3d pts[2] = {{0, y, 0}, {10, y, 0}};
                wd->geometry().polyline(2, pts);
            },
            "VERDE");
        OdCmColor col = OdCmColor::fromIndex(c.aci);
        // Splits the number into bytes: 0x123456 gives red 0x12, green 0x34 and blue 0x56.
        if (c.rgb >= 0) col.setRGB((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF);
        p->setColor(col);
        add(p);
        y += 1;
    }
    auto lines = svgElements(plot(), "polyline");
    // Must hold before the loop, which pairs each line with its case by index; the lines come out
    // in the order they were added.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].attr("stroke"), cases[i].expected) << i;
}

TEST_F(Plot, ConstructionLinesDoNotWidenTheView)
{
    add(painted([](OdGiWorldDraw* wd) {
        OdGePoint3d pts[2] = {{0, 0, 0}, {100, 50, 0}};
        wd->geometry().polyline(2, pts);
        // An endless line through the origin at 45 degrees. If it counted towards the extents, the
        // view would no longer fit the segment.
        wd->geometry().xline(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    }));
    auto svg = plot();
    // The segment's box of 100 by 50 with a margin of 5 all round: x starts at -5, y at -(50 + 5)
    // = -55, and the size is 110 by 60.
    EXPECT_EQ(svg[0].attr("viewBox"), "-5 -55 110 60");
    // Lines are about a pixel wide on the 1000-pixel page, in drawing units.
    auto groups = svgElements(svg, "g");
    ASSERT_EQ(groups.size(), 1u);
    // 110 units across 1000 pixels make one pixel 0.11 units.
    EXPECT_NEAR(std::stod(groups[0].attr("stroke-width")), 0.11, 0.001);
    EXPECT_EQ(svgElements(svg, "polyline").size(), 2u);
}

// Block contents on layer 0 take the insert's layer; contents on their own layer keep it.
TEST_F(Plot, BlockContentsFollowTheirLayers)
{
    layer("GELO", 1, true);
    layer("SPENTO", 2, false, true);
    layer("ACCESO", 3);
    auto* rec = new OdDbBlockTableRecord();
    rec->setName("B");
    OdDbObjectId recId;
    {
        OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
        ASSERT_EQ(bt->add(rec, &recId), eOk);
        // add() opens this record for writing at each call, so it must be closed before the lines
        // go in.
        rec->close();
    }
    auto line = [&](double y, const char* layerName) {
        auto* l = new OdDbLine(OdGePoint3d(0, y, 0), OdGePoint3d(10, y, 0));
        l->setDatabaseDefaults(db.get());
        l->setLayer(db->getLayerId(layerName));
        add(l, recId);
    };
    line(0, "0");
    line(1, "GELO");
    line(2, "ACCESO");
    for (const char* on : {"SPENTO", "ACCESO"}) {
        auto* ref = new OdDbBlockReference();
        ref->setDatabaseDefaults(db.get());
        ref->setLayer(db->getLayerId(on));
        ref->setBlockTableRecord(recId);
        // The two inserts stand 100 units apart, so the x values in the output tell which one a
        // line came from.
        ref->setPosition(OdGePoint3d(std::string(on) == "SPENTO" ? 0 : 100, 0, 0));
        add(ref);
    }
    // Three of the six lines remain. The insert on SPENTO loses its layer 0 line, which follows
    // the insert onto the off layer, and keeps the one on ACCESO. The insert on ACCESO keeps both,
    // and the frozen GELO line is missing from each.
    auto lines = svgElements(plot(), "polyline");
    std::vector<std::string> drawn;
    for (const auto& l : lines) drawn.push_back(l.attr("data-layer") + " " + l.attr("points"));
    // The insert on the off layer still shows what is on a layer that is on.
    EXPECT_EQ(drawn, (std::vector<std::string>{"ACCESO 0,-2 10,-2", "ACCESO 100,0 110,0", "ACCESO 100,-2 110,-2"}));
}

// ---- the plot as a host plots: lineweights, justified texts, paragraphs, Defpoints, monochrome ----

namespace {

// All these lines span x from 0 to 100, so the width of the view, and the line widths derived from
// it, do not depend on how many a test adds.
OdDbLine* lineAt(double y, const OdDbObjectId& layer)
{
    auto* l = new OdDbLine(); // no reference of ours: the block record takes the only one
    l->setStartPoint({0, y, 0});
    l->setEndPoint({100, y, 0});
    l->setLayer(layer);
    return l;
}

// Reads the first polyline of the layer only. A layer with none gives -1 instead of calling
// front() on an empty vector, and the comparisons then fail with a plain number.
double widthOf(const std::vector<SvgElement>& all, const std::string& layer)
{
    auto e = svgElements(all, "polyline", layer);
    return e.empty() ? -1 : std::stod(e.front().attr("stroke-width"));
}

} // namespace

TEST_F(Plot, LineweightsOfLayersAndEntitiesAtThePageScale)
{
    layer("SPESSO", 1);
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db->getLayerId("SPESSO"), OdDb::kForWrite);
        l->setLineWeight(static_cast<OdDb::LineWeight>(100)); // 1.00 mm
    }
    layer("MEDIO", 2);
    layer("NORMALE", 3);
    add(lineAt(0, db->getLayerId("SPESSO")));
    OdDbLine* own = lineAt(50, db->getLayerId("MEDIO"));
    own->setLineWeight(static_cast<OdDb::LineWeight>(50)); // 0.50 mm
    add(own);
    add(lineAt(100, db->getLayerId("NORMALE")));
    auto all = plot();
    const double thick = widthOf(all, "SPESSO"), medium = widthOf(all, "MEDIO"), normal = widthOf(all, "NORMALE");
    // The third line sets no weight and gets the default, so the ratios are 1.00 / 0.25 = 4 and
    // 0.50 / 0.25 = 2 whatever the page scale. MEDIO has no weight of its own, so the second ratio
    // shows the entity's weight at work.
    EXPECT_NEAR(thick / normal, 4.0, 1e-3);
    EXPECT_NEAR(medium / normal, 2.0, 1e-3);
    // The default 0.25 mm on a page 1000 pixels wide at 96 to the inch.
    auto svg = svgElements(all, "svg").front();
    std::istringstream vb(svg.attr("viewBox"));
    double x, y, w, h;
    vb >> x >> y >> w >> h;
    // Here the view is 100 plus two margins of 5, so w is 110: a pixel is 0.11 units, 0.25 mm is
    // about 0.945 pixels, and the width is about 0.1039 units.
    EXPECT_NEAR(normal, 0.25 * (w / 1000) * 96 / 25.4, 1e-4);
}

TEST_F(Plot, TextsArePlacedAsTheirJustificationSays)
{
    struct Case {
        const char* text;
        OdDb::TextHorzMode h;
        OdDb::TextVertMode v;
        const char* anchor;
    };
    const Case cases[] = {{"SINISTRA", OdDb::kTextLeft, OdDb::kTextBase, ""},
                          {"CENTRO", OdDb::kTextCenter, OdDb::kTextBase, "middle"},
                          {"DESTRA", OdDb::kTextRight, OdDb::kTextBase, "end"},
                          {"MEZZO", OdDb::kTextMid, OdDb::kTextBase, "middle"},
                          {"ALTO", OdDb::kTextCenter, OdDb::kTextTop, "middle"},
                          {"ALLINEATO", OdDb::kTextAlign, OdDb::kTextBase, ""}};
    double y = 0;
    for (const Case& c : cases) {
        auto* t = new OdDbText();
        t->setTextString(c.text);
        t->setHeight(10);
        t->setPosition({0, y, 0});
        t->setHorizontalMode(c.h);
        t->setVerticalMode(c.v);
        // The alignment point is kept away from the position at x 0, so the x in the output shows
        // which of the two was used. For the aligned text the distance between them, 200, is also
        // the expected textLength.
        t->setAlignmentPoint({c.h == OdDb::kTextAlign ? 200.0 : 100.0, y, 0});
        add(t);
        y += 50;
    }
    auto texts = svgElements(plot(), "text");
    ASSERT_EQ(texts.size(), 6u);
    y = 0;
    for (std::size_t i = 0; i < texts.size(); ++i, y += 50) {
        const Case& c = cases[i];
        const SvgElement& t = texts[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.attr("text-anchor"), c.anchor);
        // Left and aligned texts start at their position, the others stand at their alignment point.
        EXPECT_DOUBLE_EQ(std::stod(t.attr("x")), c.h == OdDb::kTextLeft || c.h == OdDb::kTextAlign ? 0 : 100);
        // The baseline on the page: at the point, half the height below it (middle), its height below (top).
        const double base = c.h == OdDb::kTextMid ? 5 : c.v == OdDb::kTextTop ? 10 : 0;
        EXPECT_NEAR(std::stod(t.attr("y")), -y + base, 1e-9);
    }
    EXPECT_EQ(texts[5].attr("textLength"), "200"); // stretched between its two points
}

TEST_F(Plot, ParagraphsOfMtextStandOnTheirOwnLines)
{
    auto* m = new OdDbMText();
    // The doubled backslash puts \P into the contents, the MTEXT code that ends a paragraph.
    m->setContents("Prima riga\\PSeconda riga\\PTerza");
    m->setTextHeight(10);
    m->setLocation({0, 100, 0});
    add(m);
    // Calls the plot directly instead of through plot(), because the checks below look for the
    // tspan markup as written.
    std::ostringstream out;
    std::string err;
    ASSERT_TRUE(cadhost::plotModelSpaceSvg(db.get(), out, err)) << err;
    const std::string svg = out.str();
    for (const char* line : {">Prima riga</tspan>", ">Seconda riga</tspan>", ">Terza</tspan>"})
        EXPECT_NE(svg.find(line), std::string::npos) << svg;
    // Top left: the first baseline one height below the location, the next ones further down.
    EXPECT_NE(svg.find("<tspan x=\"0\" y=\"-90\">Prima"), std::string::npos) << svg;
    // The step between baselines is 16.666667, five thirds of the text height of 10: 90 -
    // 16.666667 = 73.333333.
    EXPECT_NE(svg.find("<tspan x=\"0\" y=\"-73.333333\">Seconda"), std::string::npos) << svg;
}

TEST_F(Plot, DefpointsIsNotPlottedAndMonochromeDrawsBlack)
{
    // On, thawed and of the same colour as ROSSO, so nothing but its name can keep this layer off
    // the plot.
    layer("Defpoints", 1);
    layer("ROSSO", 1);
    add(lineAt(0, db->getLayerId("Defpoints")));
    add(lineAt(10, db->getLayerId("ROSSO")));
    auto all = plot();
    EXPECT_TRUE(svgElements(all, "polyline", "Defpoints").empty());
    ASSERT_EQ(svgElements(all, "polyline", "ROSSO").size(), 1u);
    EXPECT_EQ(svgElements(all, "polyline", "ROSSO")[0].attr("stroke"), "#ff0000");
    std::ostringstream out;
    std::string err;
    // The same database is plotted again with the last argument, monochrome, set to true, which
    // plot() does not pass; red in the first plot and black in this one can only come from that.
    ASSERT_TRUE(cadhost::plotModelSpaceSvg(db.get(), out, err, nullptr, true)) << err;
    auto mono = svgElements(parseSvg(out.str()), "polyline", "ROSSO");
    ASSERT_EQ(mono.size(), 1u);
    EXPECT_EQ(mono[0].attr("stroke"), "#000000");
}
