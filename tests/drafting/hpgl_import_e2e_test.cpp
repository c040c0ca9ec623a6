// IMPORT2D run by the console host as a user answers it, the saved drawing read back by ezdxf
// (audit clean): plots of line instructions give the strokes and the extent that Debian's
// hp2xx finds in the same files, pens land on their layers (through LAYERC.DEF), circles and
// lower-case instructions are read as the reader says, merging gives the lines of the merge
// rule applied by a plain loop, and what an architect or a broken file does is survived.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/drafting/hpgl_reference.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;

// One modelspace entity as the script below prints it. Four numbers serve both types: a CIRCLE
// leaves v[3] at the padding 0, and other types have all four at 0, so they still count in
// Drawing::entities.
struct Entity {
    std::string type, layer;
    double v[4] = {0, 0, 0, 0}; // LINE: start, end; CIRCLE: centre, radius
};

// The script prints a LAYERS line, then one line per entity: type, layer, four numbers. repr
// writes digits that read back to the same double, which the exact comparisons of the merge test
// need. Audit errors or fixes end it with status 1 before any entity is printed. A layer name must
// hold no blank, as the lines are split at blanks.
const std::string kReadEntities = R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.errors or a.fixes:
    print("AUDIT", len(a.errors), len(a.fixes)); sys.exit(1)
print("LAYERS", " ".join(sorted(l.dxf.name for l in d.layers)))
for e in d.modelspace():
    t = e.dxftype()
    if t == 'LINE':
        s, f = e.dxf.start, e.dxf.end
        print(t, e.dxf.layer, repr(s.x), repr(s.y), repr(f.x), repr(f.y))
    elif t == 'CIRCLE':
        c = e.dxf.center
        print(t, e.dxf.layer, repr(c.x), repr(c.y), repr(e.dxf.radius), 0)
    else:
        print(t, e.dxf.get('layer', '?'), 0, 0, 0, 0)
)";

struct Drawing {
    std::vector<Entity> entities;
    std::vector<std::string> layers;
    bool hasLayer(const std::string& name) const { return std::count(layers.begin(), layers.end(), name) > 0; }
    // Keeps the order of the modelspace; the tests index the result to check that lines come
    // newest first.
    std::vector<Entity> of(const std::string& type) const
    {
        std::vector<Entity> v;
        for (const Entity& e : entities)
            if (e.type == type) v.push_back(e);
        return v;
    }
};

Drawing readDrawing(const std::string& dxf)
{
    // A failed run is reported with EXPECT because a function that returns a value cannot use
    // ASSERT. Parsing goes on with whatever was printed: an "AUDIT 1 0" line becomes an entity of
    // type AUDIT, which no LINE or CIRCLE count takes in.
    const dxfcheck::Run r = dxfcheck::python({"-c", kReadEntities, dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    Drawing d;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string word;
        l >> word;
        if (word == "LAYERS") {
            for (std::string n; l >> n;) d.layers.push_back(n);
            continue;
        }
        Entity e;
        e.type = word;
        l >> e.layer >> e.v[0] >> e.v[1] >> e.v[2] >> e.v[3];
        d.entities.push_back(e);
    }
    return d;
}

// The name becomes the file name in the scratch folder, so plots needed at the same time must have
// different names.
std::string plotFile(const std::string& name, const std::string& text)
{
    const std::string path = cadhost_test::scratchDir() + "/" + name + ".plt";
    cadhost_test::writeFile(path, text);
    return path;
}

// IMPORT2D's answers: file, print scale, merge, lower-left corner.
std::string importScript(const std::string& plt, const std::string& scale, const std::string& merge,
                         const std::string& corner)
{
    // Each answer is a line of its own, so an empty string is a bare Enter at that prompt.
    return "IMPORT2D\n" + plt + "\n" + scale + "\n" + merge + "\n" + corner + "\n";
}

// Plays a script in the console host and returns the path of the DXF it was told to save. The
// host's output is copied to out when that is given, and each support folder becomes its own
// --support pair.
std::string run(const std::string& name, const std::string& script, std::string* out = nullptr,
                const std::vector<std::string>& support = {})
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    // A drawing left by an earlier run would otherwise be read as this one's result if the host
    // failed to save.
    fs::remove(dxf);
    std::vector<std::string> args;
    for (const std::string& s : support) args.insert(args.end(), {"--support", s});
    args.insert(args.end(), {"--save", dxf});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out;
    return dxf;
}

struct Extent {
    // The bounds start inverted, so the first point added sets both corners.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    void add(double x, double y)
    {
        lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
    }
};

bool haveHp2xx() { return fs::exists("/usr/bin/hp2xx"); }

TEST(Import2d, LinePlotsGiveTheStrokesAndExtentThatHp2xxFinds)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    if (!haveHp2xx()) GTEST_SKIP() << "hp2xx missing";
    std::string eightPens = "IN;";
    // Pen 3, for instance, gives SP3;PU300,0;PD300,530,340,20; which is two strokes, so the eight
    // pens make 16 lines. PU comes after SP and before the move, so the trip from one pen's end to
    // the next pen's start draws nothing.
    for (int n = 1; n <= 8; ++n)
        eightPens += "SP" + std::to_string(n) + ";PU" + std::to_string(n * 100) + ",0;PD" + std::to_string(n * 100) + "," +
                     std::to_string(500 + n * 10) + "," + std::to_string(n * 100 + 40) + ",20;";
    eightPens += "SP0;";
    // Plots of straight strokes only. They are compared by number of lines and by extent, not
    // stroke by stroke, so the order and direction in which hp2xx writes its lines do not matter.
    // The edge drawn twice must count as two lines, which is why the merge question is answered No
    // below.
    const struct {
        const char* name;
        std::string text;
    } plots[] = {
        {"square and diagonal", "IN;SP1;PU100,100;PD500,100,500,300,100,300,100,100;PU;SP2;PA1000,200;PD1400,600;SP0;"},
        {"relative moves", "IN;SP1;PA0,0;PU200,200;PR;PD300,0,0,300,-300,0,0,-300;PA;PU2000,50;SP3;PD2000,900;SP0;"},
        {"decimals", "IN;SP4;PU10.5,20.25;PD110.75,20.25;PD110.75,220.5;PU;PA-40.5,300;PD0,0;SP0;"},
        {"eight pens", eightPens},
        {"one instruction a line", "IN;\nSP1;\nPU0,0;\nPD100,0;\nPD100,100,0,100;\nPU;\nSP0;\n"},
        {"the same edge drawn twice", "IN;SP1;PU0,0;PD800,0;PU;PA800,0;PD0,0;SP0;"},
    };
    int i = 0;
    for (const auto& p : plots) {
        SCOPED_TRACE(p.name);
        // The index makes the file names; the row's own name only labels a failure.
        const std::string name = "hp2xx" + std::to_string(i++);
        const std::string plt = plotFile(name, p.text);
        const std::string theirs = cadhost_test::scratchDir() + "/" + name + "_hp2xx.dxf";
        const dxfcheck::Run h = dxfcheck::run({"/usr/bin/hp2xx", "-q", "-t", "-m", "dxf", "-f", theirs, plt});
        ASSERT_TRUE(h.ok()) << h.out << h.err;
        // hp2xx draws true size in millimetres (a plotter unit is 0.025 mm) with the lower-left
        // corner at the origin: print scale 1 and the corner picked at the origin do the same.
        const Drawing ours = readDrawing(run(name, importScript(plt, "1", "No", "0,0")));
        const Drawing ref = readDrawing(theirs);
        // In the decimals plot the lowest x is -40.5 and the lowest y is 0, so its first point
        // (10.5, 20.25) belongs at (51 * 0.025, 20.25 * 0.025) = (1.275, 0.50625).
        const std::vector<Entity> a = ours.of("LINE"), b = ref.of("LINE");
        EXPECT_EQ(a.size(), b.size());
        Extent ea, eb;
        // Both ends are added because a stroke may run in any direction.
        for (const Entity& e : a) ea.add(e.v[0], e.v[1]), ea.add(e.v[2], e.v[3]);
        for (const Entity& e : b) eb.add(e.v[0], e.v[1]), eb.add(e.v[2], e.v[3]);
        for (int k = 0; k < 2; ++k) {
            // The bound is 1/25 of a plotter unit, so a corner that is off by one whole unit
            // fails.
            EXPECT_NEAR(ea.lo[k], eb.lo[k], 1e-3) << k; // hp2xx writes six digits
            EXPECT_NEAR(ea.hi[k], eb.hi[k], 1e-3) << k;
        }
        EXPECT_TRUE(ours.of("CIRCLE").empty());
    }
}

TEST(Import2d, PensLandOnTheirLayersCirclesAreCountedApartLowerCaseIsSkipped)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // LAYERC.DEF maps the generic name of pen 2 to a layer of its own.
    const fs::path support = cadhost_test::scratchDir() + "/hpgl_layers_support";
    fs::create_directories(support);
    // The entry goes at the end of a copy of the source tree's table, so the other entries stay in
    // force and the original is not touched.
    cadhost_test::writeFile((support / "LAYERC.DEF").string(),
                            cadhost_test::readFile(std::string(EDFX_SOURCE_DIR) + "/support/LAYERC.DEF") +
                                "**Plot,\r\nlayer2,PENNA_ROSSA,1, ,Continuous,25\r\n");
    // The lower-case run would add a line to (999, 999), a circle of radius 77 and a layer for pen
    // 4 if it were read; the counts and the layer checks below would show each of these. SP3 is
    // followed only by a move with the pen up, so it selects a pen without drawing.
    const std::string plt = plotFile("hpgl_layers", "IN;SP1;PU0,0;PD100,0;CI50;SP2;PU200,0;PD300,0;CI25,5;"
                                                    "pu0,0;pd999,999;ci77;sp4;SP3;PU400,400;SP0;");
    // Print scale 40: one plotter unit is one drawing unit. The lowest point is the first
    // circle's bottom, (50, -50): it lands on (1000, 1000).
    const Drawing d = readDrawing(run("hpgl_layers", importScript(plt, "40", "Si", "1000,1000"), nullptr, {support.string()}));
    const std::vector<Entity> lines = d.of("LINE"), circles = d.of("CIRCLE");
    // The counts are ASSERTs because the elements are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(circles.size(), 2u);
    // The total also catches entities of any other type.
    ASSERT_EQ(d.entities.size(), 4u);
    // Circles as they are read, lines after them newest first.
    EXPECT_EQ(circles[0].layer, "layer1");
    // The lowest x is 0, from the first line's start, and the lowest y is -50, from the circle
    // about (100, 0). The shift is therefore +1000 in x and +1050 in y, which takes this centre to
    // (1100, 1050).
    EXPECT_DOUBLE_EQ(circles[0].v[0], 1100);
    EXPECT_DOUBLE_EQ(circles[0].v[1], 1050);
    EXPECT_DOUBLE_EQ(circles[0].v[2], 50);
    EXPECT_EQ(circles[1].layer, "PENNA_ROSSA");
    EXPECT_DOUBLE_EQ(circles[1].v[0], 1300);
    EXPECT_DOUBLE_EQ(circles[1].v[2], 25);
    // Pen 2 drew last, so its line comes first. Merging was asked for, but the two lines differ in
    // pen and do not touch, so both remain.
    EXPECT_EQ(lines[0].layer, "PENNA_ROSSA");
    EXPECT_DOUBLE_EQ(lines[0].v[0], 1200);
    EXPECT_DOUBLE_EQ(lines[0].v[2], 1300);
    EXPECT_EQ(lines[1].layer, "layer1");
    EXPECT_DOUBLE_EQ(lines[1].v[0], 1000);
    EXPECT_DOUBLE_EQ(lines[1].v[1], 1050);
    EXPECT_DOUBLE_EQ(lines[1].v[2], 1100);
    // Pen 3 was selected and drew nothing: its layer is made all the same; pen 4 only in lower case.
    EXPECT_TRUE(d.hasLayer("layer3"));
    // The table's name replaces the generic one, so no layer2 is made beside PENNA_ROSSA.
    EXPECT_FALSE(d.hasLayer("layer2"));
    EXPECT_FALSE(d.hasLayer("layer4"));
}

TEST(Import2d, MergedLinesAreThoseOfTheRuleAppliedByAPlainLoop)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // With unit 1.0 every lattice coordinate is a whole number, so the casts to int below lose
    // nothing and the plot text holds the strokes exactly.
    const std::vector<PlotSegment> strokes = hpglref::latticeStrokes(7, 1500, 1.0);
    std::string text = "IN;";
    double lo[2] = {1e300, 1e300};
    for (const PlotSegment& s : strokes) {
        // One SP, PU, PD group per stroke, in the order of the list: the result of merging depends
        // on the order in which strokes arrive.
        text += "SP" + std::to_string(s.pen) + ";PU" + std::to_string(static_cast<int>(s.x1)) + "," +
                std::to_string(static_cast<int>(s.y1)) + ";PD" + std::to_string(static_cast<int>(s.x2)) + "," +
                std::to_string(static_cast<int>(s.y2)) + ";";
        // Both ends are looked at because about half the lattice strokes are reversed. This corner
        // must be the one the reader finds, or all the expected lines would be shifted.
        lo[0] = std::min({lo[0], s.x1, s.x2});
        lo[1] = std::min({lo[1], s.y1, s.y2});
    }
    text += "SP0;";
    const std::string plt = plotFile("hpgl_merge", text);
    // Scale 1 and the lower-left corner at the origin: the strokes move by -lo, exactly.
    std::vector<PlotSegment> moved;
    // The shift comes before the reference merge, so both sides merge the same coordinates.
    for (const PlotSegment& s : strokes)
        moved.push_back(makePlotSegment(s.pen, s.x1 - lo[0], s.y1 - lo[1], s.x2 - lo[0], s.y2 - lo[1]));
    const std::vector<PlotSegment> want = hpglref::referenceMerge(moved, 1e-4);
    // Guards against an empty check: fewer than 1425 of the 1500 strokes may remain, so at least
    // 76 merges must have happened.
    ASSERT_LT(want.size(), moved.size() * 19 / 20);

    // Print scale 40 makes a plotter unit of 0.025 mm one drawing unit. The merge question gets a
    // bare Enter, which must merge just as Si does.
    const Drawing merged = readDrawing(run("hpgl_merge", importScript(plt, "40", "", "0,0")));
    const std::vector<Entity> got = merged.of("LINE");
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].layer, "layer" + std::to_string(want[i].pen)) << i;
        // Exact equality is meant: whole coordinates pass through plot text, DXF and repr
        // unchanged. Comparing by index checks the newest-first order too.
        EXPECT_EQ(got[i].v[0], want[i].x1) << i;
        EXPECT_EQ(got[i].v[1], want[i].y1) << i;
        EXPECT_EQ(got[i].v[2], want[i].x2) << i;
        EXPECT_EQ(got[i].v[3], want[i].y2) << i;
    }
    // The same plot with merging refused must keep all the strokes, so the smaller count above
    // comes from merging and not from strokes lost in reading.
    const Drawing plain = readDrawing(run("hpgl_nomerge", importScript(plt, "40", "No", "0,0")));
    EXPECT_EQ(plain.of("LINE").size(), strokes.size());
}

TEST(Import2d, WhatTheUserTypesAndWhatABrokenFileHoldsIsSurvived)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string good = plotFile("hpgl_good", "IN;SP1;PU0,0;PD400,0;SP0;");
    // The faults in this plot and the next come after a complete stroke, so an import that drew
    // while reading would leave one line behind.
    const std::string bad = plotFile("hpgl_bad", "IN;SP1;PU0,0;PD400,0;PD10,x;SP0;");
    const std::string truncated = plotFile("hpgl_truncated", "IN;SP1;PU0,0;PD400,0;PD10");
    std::string garbage(4096, '\0');
    // A fixed formula gives the same bytes on each run: k = 0 gives 0, k = 1 gives 7919 % 256 =
    // 239.
    for (std::size_t k = 0; k < garbage.size(); ++k) garbage[k] = static_cast<char>((k * 7919 + k / 3) % 256);
    // Noise alone may read without a fault, since unknown instructions are skipped; the lone sign
    // at the end makes sure there is one.
    const std::string binary = plotFile("hpgl_binary", garbage + "PU-");
    // lines is the number of entities expected in the saved drawing; said is text the host must
    // print, and an empty string checks nothing. Rows with a refused answer hold one extra line:
    // if the bad answer were accepted, the answers after it would go to the wrong prompts.
    const struct {
        const char* name;
        std::string script;
        std::size_t lines;
        const char* said;
    } rows[] = {
        {"scale 10: 400 plotter units are 100 drawing units", importScript(good, "10", "", "5,5"), 1, ""},
        {"Enter keeps the stored scale (10 in a new drawing)", importScript(good, "", "", "5,5"), 1, ""},
        {"a word for the scale is asked again", "IMPORT2D\n" + good + "\ndieci\n10\nSi\n5,5\n", 1, ""},
        {"zero for the scale is refused", "IMPORT2D\n" + good + "\n0\n10\nSi\n5,5\n", 1, ""},
        {"Enter at the corner is refused", "IMPORT2D\n" + good + "\n10\nSi\n\n5,5\n", 1, ""},
        {"Escape at the scale", "IMPORT2D\n" + good + "\n*cancel*\n", 0, ""},
        {"Escape at the merge question", "IMPORT2D\n" + good + "\n10\n*cancel*\n", 0, ""},
        {"Escape at the corner", "IMPORT2D\n" + good + "\n10\nSi\n*cancel*\n", 0, ""},
        {"Escape at the file", "IMPORT2D\n*cancel*\n", 0, ""},
        {"a bad number", importScript(bad, "10", "Si", "0,0"), 0, "Errore di lettura nel file"},
        {"a truncated last pair", importScript(truncated, "10", "Si", "0,0"), 0, "Errore di lettura nel file"},
        {"binary noise", importScript(binary, "10", "Si", "0,0"), 0, "Errore di lettura nel file"},
    };
    int i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        const Drawing d = readDrawing(run("hpgl_user" + std::to_string(i++), row.script, &out));
        const std::vector<Entity> lines = d.of("LINE");
        EXPECT_EQ(d.entities.size(), row.lines) << out;
        if (*row.said) EXPECT_NE(out.find(row.said), std::string::npos) << out;
        // An import that is cancelled or fails must not leave the pen's layer behind either.
        if (row.lines == 0) EXPECT_FALSE(d.hasLayer("layer1"));
        if (!lines.empty()) {
            // 400 units * 0.025 mm * scale 10 = 100, starting from the corner at 5. The row that
            // presses Enter at the scale gives the same numbers only if the stored scale is 10.
            EXPECT_DOUBLE_EQ(lines[0].v[0], 5);
            EXPECT_DOUBLE_EQ(lines[0].v[2], 105);
        }
    }
}

TEST(Import2d, UndoGivesTheDrawingBackExactly)
{
    // Two strokes with pen 1 and a circle with pen 2, so the undo has both kinds of entity to take
    // back.
    const std::string plt = plotFile("hpgl_undo", "IN;SP1;PU0,0;PD400,0,400,400;SP2;CI100;SP0;");
    const std::string before = cadhost_test::scratchDir() + "/hpgl_undo_before.dxf";
    const std::string after = cadhost_test::scratchDir() + "/hpgl_undo_after.dxf";
    const std::string imported = cadhost_test::scratchDir() + "/hpgl_undo_imported.dxf";
    // The line drawn first makes the drawing non-empty, so an undo that goes too far shows as
    // well; the blank line ends LINE. A single UNDO step must take back the whole import.
    std::string script = "LINE\n0,0\n10,10\n\n" + cadhost_test::saveAs(before) + importScript(plt, "25", "Si", "0,0") +
                         cadhost_test::saveAs(imported) + "UNDO\n1\n" + cadhost_test::saveAs(after);
    run("hpgl_undo", script);
    // Without this check an import that did nothing would pass the comparison below.
    EXPECT_NE(cadhost_test::savedDrawingPart(imported), cadhost_test::savedDrawingPart(before));
    EXPECT_EQ(cadhost_test::savedDrawingPart(after), cadhost_test::savedDrawingPart(before));
}

} // namespace
