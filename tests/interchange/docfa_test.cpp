// The cadastral DXF export without the host: layer classes, the placement of object symbols,
// units and sheet fit, the sheet models, the exclusion of 3-D layers while a collector lives,
// and the file built from a template (handle seed, layers, fonts, entity groups, every early
// end of a broken template leaving no file).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/geom.h"
#include "interchange/cadastral/docfa_collector.h"
#include "interchange/cadastral/docfa_commands.h"
#include "interchange/cadastral/docfa_writer.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/settings_fixture.h"
#include "tests/tools/test_files.h"

namespace {

namespace fs = std::filesystem;

// A small R12 template: its own handle seed, a STYLE table after LAYER, an ENTITIES section.
std::string templateText(const std::string& seed = "2A1", const std::string& extraLayers = "")
{
    // Group codes and values alternate line by line, so any extra text must be added in whole
    // pairs. Layers passed in extraLayers go before the LAYER table's ENDTAB, while the count in
    // its group 70 stays 1. The STYLE literal breaks inside a code: the blank ending one piece and
    // the 70 opening the next form one line.
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDSEED\n  5\n" + seed +
           "\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
           "  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n" +
           extraLayers +
           "  0\nENDTAB\n"
           "  0\nTABLE\n  2\nSTYLE\n 70\n2\n  0\nSTYLE\n  2\nSTANDARD\n 70\n0\n  3\ntxt\n  0\nSTYLE\n  2\ntxtnome\n "
           "70\n0\n"
           "  3\nromans\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
}

// One DXF group: the integer code line and the value line that follows it.
struct Group {
    int code;
    std::string value;
};
std::vector<Group> groupsOf(const std::string& bytes)
{
    std::vector<Group> g;
    const std::vector<std::string> lines = splitTextLines(bytes);
    // Steps two lines at a time, and an odd line left at the end is dropped. std::stoi skips the
    // blanks that pad a code ("  0" gives 0) but throws on text that is no number, so this is for
    // well-formed output, not for the broken templates below.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) g.push_back({std::stoi(lines[i]), lines[i + 1]});
    return g;
}
// The values of the group after each (9, name) or the handles of the entities, in order.
std::string headerValue(const std::vector<Group>& g, const std::string& name)
{
    // Takes the value of the next group whatever its code is. An absent name gives an empty
    // string, which a comparison with an expected seed then reports.
    for (std::size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code == 9 && g[i].value == name) return g[i + 1].value;
    return "";
}

class Docfa : public SettingsDrawing {
protected:
    // The result is checked with EXPECT, so a wrong one fails the test but still returns whatever
    // text was built.
    std::string build(const CdxfOutDocfa& c, const std::string& tpl, DocfaWriteResult expected = DocfaWriteResult::Ok)
    {
        std::string out;
        EXPECT_EQ(buildDocfaDxf(c, tpl, out), expected);
        return out;
    }
    std::vector<std::string> excluded()
    {
        // The list is copied before the object is closed. An object that cannot be opened gives an
        // empty list, which the callers that need one rule out with their own assertions.
        EDFX_GENGRUPPO* g = openGenGruppoObject(true);
        std::vector<std::string> e = g ? g->exclude() : std::vector<std::string>{};
        if (g) g->close();
        return e;
    }
};

TEST(DocfaLayers, SymbolLayersGoToTheirClass)
{
    // The rows fix the limits of the match. Case is ignored (2dmuri), and a bare prefix is not
    // enough: 2DPORTE_M is a wall layer, but 2DPORTE_M2 falls to Zero, as does 2DSCAL, which lacks
    // the last letter of 2DSCALE.
    const std::pair<const char*, DocfaLayer> rows[] = {
        {"2DPORTE_M", DocfaLayer::Walls},    {"2dmuri", DocfaLayer::Walls},         {"2DFINESTRE_M", DocfaLayer::Walls},
        {"2DSCALE_ALZ", DocfaLayer::Stairs}, {"2DPILASTRI_X", DocfaLayer::Pillars}, {"2DARREDI", DocfaLayer::Zero},
        {"2DPORTE_M2", DocfaLayer::Zero},    {"2DSCAL", DocfaLayer::Zero},
    };
    for (const auto& [layer, cls] : rows) EXPECT_EQ(layerClassOfName(layer), cls) << layer;
}

TEST(DocfaSheets, ModelNamesGiveScaleAndSheetOrNothing)
{
    // Width and height are the drawable area at full size, in metres, so they grow with the scale:
    // 39 / 200 is 0.195 m of paper, and for the A3 sheet below 130 / 500 is 0.26 m.
    const auto a4 = docfaSheetOf("A4_200");
    ASSERT_TRUE(a4);
    EXPECT_DOUBLE_EQ(a4->scale, 200);
    EXPECT_DOUBLE_EQ(a4->width, 39);
    EXPECT_DOUBLE_EQ(a4->height, 47);
    const auto a3 = docfaSheetOf("A3_500");
    ASSERT_TRUE(a3);
    EXPECT_DOUBLE_EQ(a3->width, 130);
    EXPECT_DOUBLE_EQ(a3->height, 202.5);
    // Refused in turn: no name, an unknown format, a missing underscore, no scale, a scale of
    // zero, a letter among the digits, a path in place of the scale, and another unknown format.
    for (const char* bad : {"", "A5_200", "A4200", "A4_", "A4_0", "A4_2x0", "A4_../../etc/x", "B4_200"})
        EXPECT_FALSE(docfaSheetOf(bad)) << bad;
}

TEST_F(Docfa, TheCollectorKeepsThreeDLayersOutWhileItLivesAndRestoresTheList)
{
    if (EDFX_GENGRUPPO* g = openGenGruppoObject()) g->close(); // made with its defaults
    // Taken after the object exists with its defaults; otherwise the list at the end could differ
    // just because the object had been created in between.
    const std::vector<std::string> before = excluded();
    ASSERT_FALSE(before.empty());
    {
        // The inner block matters: the collector's destructor takes the pattern out again, so it
        // must have run before the list is compared with the one from before.
        CdxfOutDocfa c;
        EXPECT_TRUE(c.addedExclusion);
        std::vector<std::string> during = excluded();
        ASSERT_FALSE(during.empty());
        EXPECT_EQ(during.back(), "3D*");
    }
    EXPECT_EQ(excluded(), before);
    // Already there: left as it was.
    if (EDFX_GENGRUPPO* g = openGenGruppoObject()) {
        // The lower-case pattern must count as the same one. The flag then stays false, and the
        // destructor leaves alone an entry the collector did not add.
        g->excludeForWrite() = {"3d*", "X3D*"};
        g->close();
    }
    {
        CdxfOutDocfa c;
        EXPECT_FALSE(c.addedExclusion);
    }
    EXPECT_EQ(excluded(), (std::vector<std::string>{"3d*", "X3D*"}));
}

TEST_F(Docfa, SymbolPointsArePlacedAndAMirroredArcKeepsItsGeometry)
{
    CdxfOutDocfa c;
    // Scale comes first, then rotation, then the move: (10, 0) becomes (20, 0), then (0, 20), then
    // (100, 70). Turning before scaling would give (100, 60), because the factor 2 acts on x
    // alone.
    DocfaPlacement turned{gPi / 2, OdGePoint3d(100, 50, 0), OdGeVector3d(2, 1, 1)};
    addDocfaLine("2DPORTE_M", c, turned, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_NEAR(c.lines[0].end.x, 100, 1e-9);
    EXPECT_NEAR(c.lines[0].end.y, 70, 1e-9); // scaled to 20, turned onto y
    EXPECT_EQ(c.lines[0].layer, DocfaLayer::Walls);

    // A quarter swing from 0 to 90 degrees, plain and mirrored in x: the mirrored one covers
    // the quarter from 90 to 180, still counter-clockwise.
    addDocfaArc("2DPORTE", c, DocfaPlacement{0, OdGePoint3d(0, 0, 0), OdGeVector3d(1, 1, 1)}, OdGePoint3d(0, 0, 0), 80,
                0, gPi / 2);
    // Mirroring in x sends an angle a to 180 - a, so 0 and 90 become 180 and 90. The two ends must
    // then be swapped, or the arc would cover the other three quarters.
    addDocfaArc("2DPORTE", c, DocfaPlacement{0, OdGePoint3d(0, 0, 0), OdGeVector3d(-1, 1, 1)}, OdGePoint3d(0, 0, 0), 80,
                0, gPi / 2);
    ASSERT_EQ(c.arcs.size(), 2u);
    EXPECT_NEAR(c.arcs[0].startAngle, 0, 1e-9);
    EXPECT_NEAR(c.arcs[0].endAngle, gPi / 2, 1e-9);
    EXPECT_NEAR(c.arcs[1].startAngle, gPi / 2, 1e-9);
    EXPECT_NEAR(c.arcs[1].endAngle, gPi, 1e-9);
    // The negative factor must not reach the radius, which stays positive.
    EXPECT_DOUBLE_EQ(c.arcs[1].radius, 80);

    DisExportTarget::Text t;
    t.text = "P1";
    t.rotation = 0.25;
    addDocfaText("2DARREDI", c, turned, t);
    // The placement's rotation is added to the text's own.
    EXPECT_NEAR(c.texts[0].rotation, 0.25 + gPi / 2, 1e-12);
    // One line, two arcs and one text: each of these counts as a single entity.
    EXPECT_EQ(c.entityCount, 4);
}

TEST_F(Docfa, APolylineIsStoredReversedWithItsArcOnTheSameTwoVertices)
{
    CdxfOutDocfa c;
    // A square whose edge from (10,0) to (10,10) is a half circle bulging outwards.
    const std::vector<DisExportTarget::PolylineVertex> square = {
        {{0, 0, 0}, 0, 0, 0}, {{10, 0, 0}, 0, 0, 1.0}, {{10, 10, 0}, 0, 0, 0}, {{0, 10, 0}, 0, 0, 0}};
    addDocfaPolyline("2DARREDI", c, DocfaPlacement{}, square);
    // An empty vertex list must add neither a polyline nor anything to the entity count, as the
    // two checks below confirm.
    addDocfaPolyline("2DARREDI", c, DocfaPlacement{}, {});
    ASSERT_EQ(c.polylines.size(), 1u);
    EXPECT_EQ(c.entityCount, 6); // four vertices, the polyline and its end
    const std::vector<DocfaVertex>& v = c.polylines[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].point, OdGePoint3d(0, 10, 0));
    EXPECT_EQ(v[1].point, OdGePoint3d(10, 10, 0));
    EXPECT_EQ(v[2].point, OdGePoint3d(10, 0, 0));
    // Walked backwards, the arc runs from (10,10) to (10,0): the same bulge, negated.
    EXPECT_DOUBLE_EQ(v[1].bulge, -1.0);
    // A bulge belongs to the segment that starts at its vertex, so reversing the order moves it to
    // the segment's other end: from (10,0) to (10,10). The remaining vertices begin straight
    // edges.
    EXPECT_DOUBLE_EQ(v[0].bulge + v[2].bulge + v[3].bulge, 0.0);
}

TEST_F(Docfa, UnitsBecomeMetresAndThePlanIsCentredOnTheSheet)
{
    // Each pair is a unit factor and the multiplier to metres it must give, 0.01 / unitFactor: for
    // 0.1 that is 0.1.
    const std::pair<double, double> rows[] = {{1.0, 0.01}, {0.01, 1.0}, {0.1, 0.1}};
    for (const auto& [unitFactor, f] : rows) {
        CdxfOutDocfa c;
        c.unitFactor = unitFactor;
        c.sheetWidth = 39;
        c.sheetHeight = 47;
        // The line spans the whole plan, and the circle sits at its middle without widening the
        // extents, so its centre shows where the plan's centre lands. The height 5 must be
        // flattened to 0.
        c.add(DocfaLine{OdGePoint3d(0, 0, 5), OdGePoint3d(1000, 800, 5), DocfaLayer::Walls});
        c.add(DocfaCircle{50, OdGePoint3d(500, 400, 0), DocfaLayer::Zero});
        // This has to come before fitToSheet, which takes the extents returned here and works in
        // metres like the sheet sizes.
        const DocfaExtents e = c.normaliseToMetres();
        EXPECT_NEAR(e.width(), 1000 * f, 1e-9);
        EXPECT_NEAR(e.height(), 800 * f, 1e-9);
        EXPECT_NEAR(c.circles[0].radius, 50 * f, 1e-12);
        EXPECT_EQ(c.lines[0].start.z, 0.0);
        c.fitToSheet(e, gPi / 2);
        EXPECT_NEAR(c.circles[0].centre.x, 19.5, 1e-9);
        EXPECT_NEAR(c.circles[0].centre.y, 23.5, 1e-9);
        // Relative to the plan's centre the start is (-500 f, -400 f), and a quarter turn makes it
        // (400 f, -500 f). With f = 0.01 x is 23.5; with f = 1 it is 419.5, far off the sheet, so
        // fitting moves and turns the plan but does not shrink it.
        EXPECT_NEAR(c.lines[0].start.x, 19.5 + 400 * f, 1e-9); // turned a quarter
    }
}

TEST_F(Docfa, AnOverlongTextIsCutAndReported)
{
    CdxfOutDocfa c;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "è";
    DocfaText t;
    t.text = text;
    c.add(t);
    // Each è takes two bytes in UTF-8, so 259 characters are 518 bytes. A cut counted in bytes
    // could split a character in half.
    EXPECT_EQ(c.texts[0].text.size(), 259u * 2); // characters, not bytes
    EXPECT_NE(out().find("300 caratteri"), std::string::npos) << out();
}

TEST_F(Docfa, TheSeedRisesByTheNewHandlesWhichFollowItInOrder)
{
    CdxfOutDocfa c;
    c.add(DocfaLine{OdGePoint3d(1, 2, 0), OdGePoint3d(3, 4, 0), DocfaLayer::Walls});
    c.add(DocfaArc{2, 0, gPi / 2, OdGePoint3d(5, 5, 0), DocfaLayer::Stairs});
    c.add(DocfaCircle{1, OdGePoint3d(6, 6, 0), DocfaLayer::Pillars});
    DocfaText t;
    t.text = "Cucina";
    t.rotation = gPi / 2;
    t.oblique = gPi / 12;
    c.add(t);
    c.add(DocfaPolyline{
        {{OdGePoint3d(0, 0, 0), 0}, {OdGePoint3d(1, 0, 0), 0.5}, {OdGePoint3d(1, 1, 0), 0}, {OdGePoint3d(0, 1, 0), 0}},
        DocfaPolylineKind::CadastralPolygon,
        DocfaLayer::Zero});
    // Four single entities, plus six for the polyline: itself, its four vertices and the closing
    // SEQEND.
    ASSERT_EQ(c.entityCount, 10);
    const std::vector<Group> g = groupsOf(build(c, templateText()));
    // $HANDSEED holds the next free handle. Ten entities take 2a1 to 2aa, so the new seed is 2a1 +
    // a = 2ab, written in lower case.
    EXPECT_EQ(headerValue(g, "$HANDSEED"), "2ab");
    std::vector<std::string> types, handles;
    std::map<std::string, std::map<int, std::vector<std::string>>> byType;
    bool inEntities = false;
    std::string current;
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Nothing is collected before this section, which keeps the code 5 of the header's seed
        // out of the handles. The flag is not reset, so the loop reads on to the end of the file.
        if (g[i].code == 2 && g[i].value == "ENTITIES") inEntities = true;
        if (!inEntities) continue;
        if (g[i].code == 0) {
            current = g[i].value;
            // ENDSEC and EOF share code 0 with the entities but are markers and carry no handle.
            if (current != "ENDSEC" && current != "EOF") types.push_back(current);
        } else {
            if (g[i].code == 5) handles.push_back(g[i].value);
            byType[current][g[i].code].push_back(g[i].value);
        }
    }
    EXPECT_EQ(types, (std::vector<std::string>{"LINE", "ARC", "CIRCLE", "TEXT", "POLYLINE", "VERTEX", "VERTEX",
                                               "VERTEX", "VERTEX", "SEQEND"}));
    std::vector<std::string> expected;
    for (int h = 0x2a1; h <= 0x2aa; ++h) {
        char b[8];
        std::snprintf(b, sizeof b, "%x", h);
        expected.push_back(b);
    }
    EXPECT_EQ(handles, expected);
    EXPECT_EQ(byType["LINE"][8], std::vector<std::string>{"MURI"});
    EXPECT_EQ(byType["LINE"][39], std::vector<std::string>{"0.040000000000"});
    EXPECT_EQ(byType["ARC"][39], std::vector<std::string>{"0.020000000000"});
    // Angles are held in radians and written in degrees: pi / 2 gives 90 here, and the text's
    // oblique angle of pi / 12 gives 15.
    EXPECT_EQ(byType["ARC"][51], std::vector<std::string>{"90.000000000000"});
    EXPECT_EQ(byType["CIRCLE"][8], std::vector<std::string>{"PILASTRI"});
    EXPECT_EQ(byType["TEXT"][50], std::vector<std::string>{"90.000000000000"});
    EXPECT_EQ(byType["TEXT"][51], std::vector<std::string>{"15.000000000000"});
    EXPECT_EQ(byType["TEXT"][1], std::vector<std::string>{"Cucina"});
    EXPECT_EQ(byType["VERTEX"][42], std::vector<std::string>{"0.500000000000"}); // bulge 0 has none
    EXPECT_EQ(byType["VERTEX"][62].size(), 4u);
    EXPECT_EQ(byType["POLYLINE"][8], std::vector<std::string>{"DOCFA_POLIGONI"});
    // Looking up a missing code in the map creates an empty list, so this passes when SEQEND has
    // no layer group.
    EXPECT_TRUE(byType["SEQEND"][8].empty());
}

TEST_F(Docfa, AnEmptyCollectorAddsTheLayersAndFontsOnly)
{
    CdxfOutDocfa c;
    // A template that holds MURI already gets the three others, counted in the table's entries.
    const std::string tpl = templateText("1F", "  0\nLAYER\n  2\nmuri\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n");
    const std::string bytes = build(c, tpl);
    const std::vector<Group> g = groupsOf(bytes);
    // No entity means no handle used: the value stays the same and just changes to lower case.
    EXPECT_EQ(headerValue(g, "$HANDSEED"), "1f");
    std::vector<std::string> layers, fonts, styles;
    int layerCount = -1;
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
        // A layer entry is (0, LAYER) followed by its name, while the table's head is (2, LAYER)
        // followed by the count in group 70. The next two tests tell them apart by the code.
        if (g[i].code == 0 && g[i].value == "LAYER" && g[i + 1].code == 2) layers.push_back(g[i + 1].value);
        if (g[i].code == 2 && g[i].value == "LAYER" && g[i + 1].code == 70) layerCount = std::stoi(g[i + 1].value);
        if (g[i].code == 0 && g[i].value == "STYLE" && g[i + 1].code == 2) styles.push_back(g[i + 1].value);
        if (g[i].code == 3) fonts.push_back(g[i].value);
    }
    EXPECT_EQ(layers, (std::vector<std::string>{"0", "muri", "DOCFA_POLIGONI", "SCALE", "PILASTRI"}));
    // The template declares 1 and three layers are added, hence 4, although five entries are
    // listed.
    EXPECT_EQ(layerCount, 4);
    // The font txt is replaced by Arial and romans is kept. The style txtnome starts with the same
    // letters but sits in group 2, so it must stay.
    EXPECT_EQ(fonts, (std::vector<std::string>{"Arial", "romans"}));
    EXPECT_EQ(styles, (std::vector<std::string>{"STANDARD", "txtnome"})); // a style's name is no font
    // The template has bare line feeds; the output must end its lines with CR LF.
    const std::string end = "\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
}

TEST_F(Docfa, ABrokenTemplateEndsWithItsNumberAndWritesNoFile)
{
    CdxfOutDocfa c;
    c.add(DocfaLine{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), DocfaLayer::Walls});
    const std::string full = templateText();
    // Keeps the template up to the first occurrence of the given text. Text that is not found
    // leaves the template whole, so these strings must follow templateText exactly.
    auto cut = [&](const std::string& before) { return full.substr(0, full.find(before)); };
    struct Row {
        const char* name;
        std::string tpl;
        DocfaWriteResult result;
    };
    // The overflowing seed is the largest 64-bit value, so the single line's handle already pushes
    // it past the end. A missing STYLE table has no result of its own: that cut also removes
    // ENTITIES, which is what gets reported. The last row drops "EOF" and its line feed, leaving a
    // code 0 with no value.
    const Row rows[] = {
        {"empty", "", DocfaWriteResult::NoHandseed},
        {"no seed", cut("  9\n$HANDSEED"), DocfaWriteResult::NoHandseed},
        {"no seed value", cut("  5\n2A1"), DocfaWriteResult::BadHandseed},
        {"seed not hexadecimal", templateText("2G1"), DocfaWriteResult::BadHandseed},
        {"seed overflowing", templateText("FFFFFFFFFFFFFFFF"), DocfaWriteResult::BadHandseed},
        {"no layer table", cut("  0\nTABLE\n  2\nLAYER"), DocfaWriteResult::NoLayerTable},
        {"layer table unfinished", cut("  0\nENDTAB\n  0\nTABLE\n  2\nSTYLE"), DocfaWriteResult::LayerTableUnfinished},
        {"no style after layer", cut("  0\nTABLE\n  2\nSTYLE"), DocfaWriteResult::NoEntitiesSection},
        {"no entities", cut("  0\nSECTION\n  2\nENTITIES"), DocfaWriteResult::NoEntitiesSection},
        {"code not a number", "  0\nSECTION\nX\nHEADER\n" + full, DocfaWriteResult::MalformedTemplate},
        {"code without value", full.substr(0, full.size() - 4), DocfaWriteResult::MalformedTemplate},
    };
    const std::string dir = testfiles::scratchDir();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string bytes;
        // Each template is tried twice, in memory here and through files below, and both ways must
        // end with the same result.
        EXPECT_EQ(buildDocfaDxf(c, r.tpl, bytes), r.result);
        c.templatePath = dir + "/docfa_broken_template.dxf";
        testfiles::writeFile(c.templatePath, r.tpl);
        const std::string output = dir + "/docfa_broken_output.dxf";
        // A file left by an earlier run would make the check for no output fail.
        fs::remove(output);
        EXPECT_EQ(writeDocfaDxf(c, output), r.result);
        EXPECT_FALSE(fs::exists(output));
    }
    c.templatePath = dir + "/docfa_missing_template.dxf";
    EXPECT_EQ(writeDocfaDxf(c, dir + "/docfa_x.dxf"), DocfaWriteResult::TemplateUnreadable);
    c.templatePath = dir + "/docfa_broken_template.dxf";
    // The last row left a broken template on disk. Writing the whole one back makes the missing
    // folder the sole reason for the failure.
    testfiles::writeFile(c.templatePath, full);
    EXPECT_EQ(writeDocfaDxf(c, dir + "/no_such_folder/x.dxf"), DocfaWriteResult::OutputNotWritten);
}

} // namespace
