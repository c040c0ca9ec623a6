// The host's drawing commands end to end: the saved DXF read back by ezdxf, the SVG plot parsed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

using namespace cadhost_test;
namespace fs = std::filesystem;

namespace {

const std::string kTestMod = CADHOST_TESTMOD;
const std::string kSource = EDFX_SOURCE_DIR_FOR_TESTS;

std::string scratch(const std::string& name) { return scratchDir() + "/" + name; }

std::size_t count(const std::string& s, const std::string& what)
{
    std::size_t n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

struct Drawn {
    HostRun run;
    std::vector<std::string> dxf;
    std::vector<SvgElement> svg;
};

// Runs a script with --save and --svg and reads both files back.
Drawn draw(const std::string& name, const std::string& script, std::vector<std::string> extra = {"--no-module"})
{
    std::string dxf = scratch(name + ".dxf"), svg = scratch(name + ".svg");
    fs::remove(dxf);
    fs::remove(svg);
    std::vector<std::string> args = extra;
    args.insert(args.end(), {"--quiet", "-c", script, "--save", dxf, "--svg", svg});
    Drawn d;
    d.run = runCadhost(args);
    if (fs::exists(dxf)) d.dxf = dxfSummary(dxf);
    if (fs::exists(svg)) d.svg = parseSvg(readFile(svg));
    return d;
}

} // namespace

TEST(CadhostDrawing, ExamplePlanIsSavedAndPlotted)
{
    std::string dxf = scratch("pianta.dxf"), svg = scratch("pianta.svg");
    HostRun r = runCadhost({"--quiet", "--script", kSource + "/examples/pianta.scr", "--save", dxf, "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    auto lines = dxfSummary(dxf);
    EXPECT_TRUE(has(lines, "version AC1027")) << joined(lines);
    EXPECT_TRUE(has(lines, "errors 0")) << joined(lines);
    EXPECT_TRUE(has(lines, "layer MURI 1 on thawed")) << joined(lines);
    EXPECT_TRUE(has(lines, "INSERT PORTE PORTA 150.0000 30.0000 1.0000 0.0000 2")) << joined(lines);
    EXPECT_TRUE(has(lines, "TEXT TESTI 90.0000 330.0000 20.0000 Soggiorno")) << joined(lines);
    auto all = parseSvg(readFile(svg));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].name, "svg");
    // The view fits the walls (0..630 x 0..430) with a margin.
    auto vb = all[0].attr("viewBox");
    double x, y, w, h;
    ASSERT_EQ(std::sscanf(vb.c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h), 4) << vb;
    EXPECT_LT(x, 0);
    EXPECT_GT(x, -100);
    EXPECT_LT(y, -430);
    EXPECT_GT(x + w, 630);
    EXPECT_GT(y + h, 0);
    auto rects = svgElements(all, "rect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].attr("fill"), "#ffffff");
    // Both doors are expanded: each draws its leaf and its swing in the insert's layer colour.
    auto leaves = svgElements(all, "polyline", "PORTE");
    auto swings = svgElements(all, "path", "PORTE");
    EXPECT_EQ(leaves.size(), 2u);
    EXPECT_EQ(swings.size(), 2u);
    for (const auto& e : leaves) EXPECT_EQ(e.attr("stroke"), "#00ffff");
    EXPECT_EQ(leaves[0].attr("points"), "150,-30 150,-120");
    EXPECT_EQ(leaves[1].attr("points"), "360,-150 270,-150"); // rotated by 90 degrees
    auto texts = svgElements(all, "text", "TESTI");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Soggiorno");
    EXPECT_EQ(texts[0].attr("fill"), "#0000ff");
    EXPECT_EQ(texts[0].attr("font-size"), "20");
}

TEST(CadhostDrawing, FrozenAndOffLayersAreLeftOutOfThePlot)
{
    Drawn d = draw("layers", "-LAYER\nNew\nA,B,C\nColor\n2\nC\n\n"
                             "-LAYER\nSet\nA\n\nLINE\n0,0\n10,0\n\n"
                             "-LAYER\nSet\nB\n\nLINE\n0,5\n10,5\n\n"
                             "-LAYER\nSet\nC\n\nLINE\n0,9\n10,9\n\n"
                             "-LAYER\nSet\n0\nFreeze\nA\nOFF\nB\n\n");
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    EXPECT_TRUE(has(d.dxf, "layer A 7 on frozen")) << joined(d.dxf);
    EXPECT_TRUE(has(d.dxf, "layer B -7 off thawed")) << joined(d.dxf);
    EXPECT_TRUE(svgElements(d.svg, "polyline", "A").empty());
    EXPECT_TRUE(svgElements(d.svg, "polyline", "B").empty());
    auto c = svgElements(d.svg, "polyline", "C");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].attr("stroke"), "#ffff00");
    EXPECT_EQ(c[0].attr("points"), "0,-9 10,-9");
}

TEST(CadhostDrawing, ArcThroughThreePointsInEitherOrder)
{
    for (const char* pts : {"0,0\n50,20\n100,0", "100,0\n50,20\n0,0"}) {
        Drawn d = draw("arc", std::string("ARC\n") + pts);
        ASSERT_EQ(d.run.status, 0) << d.run.err;
        EXPECT_TRUE(has(d.dxf, "ARC 0 50.0000 -52.5000 72.5000 46.3972 133.6028")) << joined(d.dxf);
        auto paths = svgElements(d.svg, "path");
        ASSERT_EQ(paths.size(), 1u);
        // Through the top: counter-clockwise in the drawing, so the small clockwise sweep on the page.
        EXPECT_EQ(paths[0].attr("d"), "M100,0 A72.5,72.5 0 0,0 0,0");
    }
}

TEST(CadhostDrawing, PolylineTextAndCircle)
{
    Drawn d = draw("misc", "PLINE\n0,0\n@40,0\n@0,30\nC\nPLINE\n0,50\n10,50\n\n"
                           "CIRCLE\n20,15\n5\nTEXT\n1,1\n2.5\n90\nPiù <&> è\n");
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    EXPECT_TRUE(has(d.dxf, "LWPOLYLINE 0 closed 0.0000,0.0000 40.0000,0.0000 40.0000,30.0000")) << joined(d.dxf);
    EXPECT_TRUE(has(d.dxf, "LWPOLYLINE 0 open 0.0000,50.0000 10.0000,50.0000")) << joined(d.dxf);
    EXPECT_TRUE(has(d.dxf, "CIRCLE 0 20.0000 15.0000 5.0000")) << joined(d.dxf);
    EXPECT_TRUE(has(d.dxf, "TEXT 0 1.0000 1.0000 2.5000 Più <&> è")) << joined(d.dxf);
    auto texts = svgElements(d.svg, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Più &lt;&amp;&gt; è");
    EXPECT_EQ(texts[0].attr("transform"), "rotate(-90 1 -1)");
    EXPECT_EQ(texts[0].attr("fill"), "#000000"); // colour 7 on white
    auto circles = svgElements(d.svg, "circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].attr("r"), "5");
}

TEST(CadhostDrawing, EditCommandsChangeTheDrawing)
{
    Drawn d = draw("edit",
                   "LINE\n0,0\n10,0\n\n"
                   "MOVE\nL\n\n0,0\n5,5\n"    // (5,5)-(15,5)
                   "COPY\nL\n\n0,0\n0,10\n\n" // copy at (5,15)-(15,15)
                   "ROTATE\nL\n\n0,0\n90\n"   // the copy to (-15,5)-(-15,15)
                   "LINE\n100,100\n110,100\n\n"
                   "ERASE\n10,5\n\n" // a pick on the moved line
                   "CIRCLE\n200,200\n1\nCIRCLE\n300,300\n1\n"
                   "ERASE\nW\n190,190\n210,210\n\n"); // a window round the first circle
    ASSERT_EQ(d.run.status, 0) << d.run.err << d.run.out;
    std::vector<std::string> ents;
    for (const auto& l : d.dxf)
        if (l.rfind("LINE", 0) == 0 || l.rfind("CIRCLE", 0) == 0) ents.push_back(l);
    EXPECT_EQ(ents, (std::vector<std::string>{"LINE 0 -15.0000 5.0000 -15.0000 15.0000",
                                              "LINE 0 100.0000 100.0000 110.0000 100.0000",
                                              "CIRCLE 0 300.0000 300.0000 1.0000"}))
        << joined(d.dxf);
}

TEST(CadhostDrawing, SelectionByHandleAndListWithXData)
{
    HostRun r =
        runCadhost({"--module", kTestMod, "--quiet", "-c", "LINE\n0,0\n1,1\n\nTMXDATA\nLIST\nL\n\nLIST\n#1\n#ZZ\n\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(-3 (\"EDFX_PROVA\" (1000 . \"muro\") (1040 . 2.5)))"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No entity with handle ZZ."), std::string::npos) << r.out;
}

TEST(CadhostDrawing, XDataIsSavedForOtherReaders)
{
    Drawn d = draw("xdata", "CIRCLE\n1,1\n1\nTMXDATA\n", {"--module", kTestMod});
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    EXPECT_TRUE(has(d.dxf, "CIRCLE 0 1.0000 1.0000 1.0000 xdata EDFX_PROVA muro 2.5")) << joined(d.dxf);
}

TEST(CadhostDrawing, BlockInsertScaledAndRotated)
{
    Drawn d = draw("block", "LINE\n0,0\n10,0\n\n-BLOCK\nB\n0,0\nL\n\n"
                            "-INSERT\nB\n100,100\n2\n\n90\n"
                            "-INSERT\nNOSUCH\n");
    EXPECT_NE(d.run.status, 0);
    EXPECT_NE(d.run.err.find("\"-INSERT\" failed"), std::string::npos) << d.run.err;
    Drawn ok = draw("block", "LINE\n0,0\n10,0\n\n-BLOCK\nB\n0,0\nL\n\n-INSERT\nB\n100,100\n2\n\n90\n");
    ASSERT_EQ(ok.run.status, 0) << ok.run.err;
    EXPECT_TRUE(has(ok.dxf, "INSERT 0 B 100.0000 100.0000 2.0000 90.0000 1")) << joined(ok.dxf);
    auto lines = svgElements(ok.svg, "polyline");
    ASSERT_EQ(lines.size(), 1u); // the original went into the block
    EXPECT_EQ(lines[0].attr("points"), "100,-100 100,-120");
}

// A drawing whose entity names an owner the file lacks (as some writers leave it) opens with the
// entity put where it was read, the repair said on the error stream, and saves clean.
TEST(CadhostDrawing, ADanglingOwnerIsRepairedAndSaid)
{
    const std::string path = scratch("dangling.dxf"), again = scratch("dangling_again.dxf");
    HostRun made = runCadhost({"--no-module", "--quiet", "-c", "LINE\n0,0\n1,0\n\n", "--save", path});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string text = readFile(path);
    const size_t line = text.find("\nLINE\n");
    ASSERT_NE(line, std::string::npos);
    const size_t owner = text.find("\n330\n", line);
    ASSERT_NE(owner, std::string::npos);
    const size_t value = owner + 5, end = text.find('\n', value);
    text.replace(value, end - value, "ABC");
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    HostRun r = runCadhost({"--no-module", "--quiet", path, "--save", again});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the owner ABC of LINE"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is not in the file; it is owned by *Model_Space instead"), std::string::npos) << r.err;
    auto lines = dxfSummary(again);
    EXPECT_TRUE(has(lines, "LINE 0 0.0000 0.0000 1.0000 0.0000")) << joined(lines);
    EXPECT_TRUE(has(lines, "errors 0")) << joined(lines);
    HostRun clean = runCadhost({"--no-module", "--quiet", again, "--save", again});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err.find("owner"), std::string::npos) << clean.err;
}

// Dimension styles whose text style is written by name (as some programs' library blocks
// have it): the drawing opens with the style it names, or none when no style has that name,
// says so, and saves what other readers take.
TEST(CadhostDrawing, APointerGivenByNameIsResolvedAndSaid)
{
    const std::string again = scratch("named_pointers.dxf");
    HostRun r = runCadhost(
        {"--no-module", "--quiet", kSource + "/tests/cadhost/fixtures/dimstyle_named_pointers.dxf", "--save", again});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("group 340 of DIMSTYLE Standard gives 'Standard', not a handle; it points to the text "
                         "style of that name"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("group 340 of DIMSTYLE Altro gives 'NoSuchStyle', not a handle; no text style has that "
                         "name, so it points to none"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(count(r.err, "not a handle"), 2u) << r.err; // the blank 341 is no pointer, nothing to say
    auto lines = dxfSummary(again);
    EXPECT_TRUE(has(lines, "errors 0")) << joined(lines);
    EXPECT_TRUE(has(lines, "dimstyle Standard Standard")) << joined(lines);
    EXPECT_TRUE(has(lines, "dimstyle Altro -")) << joined(lines);
    EXPECT_TRUE(has(lines, "LINE 0 0.0000 0.0000 1.0000 0.0000")) << joined(lines);
    HostRun clean = runCadhost({"--no-module", "--quiet", again, "--save", again});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err.find("not a handle"), std::string::npos) << clean.err;
}

TEST(CadhostDrawing, SaveOfANewDrawingAsksItsNameAndABadFolderWritesNothing)
{
    std::string path = scratch("saved.dxf");
    fs::remove(path);
    HostRun r = runCadhost({"--no-module", "--quiet", "-c", "LINE\n0,0\n1,0\n\nSAVE\n" + path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Saved " + path), std::string::npos);
    auto lines = dxfSummary(path);
    EXPECT_TRUE(has(lines, "LINE 0 0.0000 0.0000 1.0000 0.0000")) << joined(lines);
    // The drawing now has that name: SAVE writes it again without asking.
    HostRun again = runCadhost({"--no-module", "--quiet", "-c", "SAVE\n" + path + "\nCIRCLE\n0,0\n1\nSAVE"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(count(again.out, "Saved " + path), 2u) << again.out;

    std::string bad = scratch("no-such-folder/x.dxf");
    HostRun b = runCadhost({"--no-module", "-c", "LINE\n0,0\n1,0\n", "--save", bad});
    EXPECT_NE(b.status, 0);
    EXPECT_NE(b.err.find("folder does not exist"), std::string::npos) << b.err;
    EXPECT_FALSE(fs::exists(bad));
    HostRun c = runCadhost({"--no-module", "-c", "SAVE\n" + bad});
    EXPECT_NE(c.status, 0);
    for (const auto& e : fs::directory_iterator(scratchDir()))
        EXPECT_EQ(e.path().filename().string().find(".saved.dxf.tmp"), std::string::npos) << e.path();
}

TEST(CadhostDrawing, EmptyDrawingPlotsAWhitePage)
{
    Drawn d = draw("empty", "");
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    ASSERT_FALSE(d.svg.empty());
    EXPECT_EQ(svgElements(d.svg, "rect").size(), 1u);
    EXPECT_TRUE(has(d.dxf, "errors 0")) << joined(d.dxf);
}

TEST(CadhostDrawing, ASavedDrawingIsReopenedEditedAndSavedAgain)
{
    std::string first = scratch("riapri_1.dxf"), second = scratch("riapri_2.dxf");
    HostRun a = runCadhost({"--quiet", "-c", "-LAYER\nM\nMURI\n\nLINE\n0,0\n100,0\n\n", "--save", first});
    ASSERT_EQ(a.status, 0) << a.err << a.out;
    // The drawing comes back with its layer, current layer and entity; a second line joins it.
    HostRun b = runCadhost({"--quiet", first, "-c", "LINE\n100,0\n100,50\n\n", "--save", second});
    ASSERT_EQ(b.status, 0) << b.err << b.out;
    auto lines = dxfSummary(second);
    EXPECT_TRUE(has(lines, "errors 0")) << joined(lines);
    EXPECT_TRUE(has(lines, "LINE MURI 0.0000 0.0000 100.0000 0.0000")) << joined(lines);
    EXPECT_TRUE(has(lines, "LINE MURI 100.0000 0.0000 100.0000 50.0000")) << joined(lines);

    // A damaged drawing is refused with its line number and nothing is written.
    std::string damaged = scratch("rovinato.dxf"), out = scratch("rovinato_out.dxf");
    std::string text = readFile(first);
    writeFile(damaged, text.substr(0, text.size() / 2) + "\n  10\nnon un numero\n");
    std::remove(out.c_str());
    HostRun c = runCadhost({"--quiet", damaged, "-c", "LINE\n0,0\n1,1\n\n", "--save", out});
    EXPECT_NE(c.status, 0);
    EXPECT_NE((c.out + c.err).find("line"), std::string::npos) << c.out << c.err;
    EXPECT_FALSE(std::ifstream(out).good());
}

// A section whose name is damaged or unknown would vanish on the next save: the drawing is
// refused with the line of the name, and neither the drawing nor the plot is written. The
// format's own preview section is no drawing data and is passed over.
TEST(CadhostDrawing, AnUnknownSectionIsRefusedWithItsLineNeverDropped)
{
    std::string good = scratch("sezioni.dxf");
    HostRun a = runCadhost({"--no-module", "--quiet", "-c", "LINE\n0,0\n100,0\n\nCIRCLE\n50,50\n10", "--save", good});
    ASSERT_EQ(a.status, 0) << a.err;
    const std::string text = readFile(good);
    const std::size_t at = text.find("\nENTITIES\n");
    ASSERT_NE(at, std::string::npos);
    const int nameLine = static_cast<int>(std::count(text.begin(), text.begin() + at + 1, '\n')) + 1;
    struct Case {
        const char* name;      // what stands in the place of ENTITIES
        bool read;             // whether the drawing opens
    };
    const Case cases[] = {{"ENTITIEZ", false}, {"ENTITIE", false}, {"ALTRIDATI", false}, {"entities", true}};
    for (const Case& c : cases) {
        std::string damaged = scratch(std::string("sezione_") + c.name + ".dxf");
        std::string saved = scratch(std::string("sezione_") + c.name + "_out.dxf");
        std::string svg = scratch(std::string("sezione_") + c.name + "_out.svg");
        writeFile(damaged, text.substr(0, at + 1) + c.name + text.substr(at + 9));
        fs::remove(saved);
        fs::remove(svg);
        HostRun r = runCadhost({"--no-module", "--quiet", damaged, "-c", "", "--save", saved, "--svg", svg});
        if (c.read) {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            auto lines = dxfSummary(saved);
            EXPECT_EQ(count(joined(lines), "\nLINE ") + count(joined(lines), "\nCIRCLE "), 2u) << joined(lines);
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("line " + std::to_string(nameLine) + ": unknown section '" + c.name + "'"),
                  std::string::npos)
            << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(saved)) << c.name;
        EXPECT_FALSE(fs::exists(svg)) << c.name;
    }

    // A preview picture is no data of the drawing: both entities stay.
    std::string withPreview = scratch("sezione_anteprima.dxf"), saved = scratch("sezione_anteprima_out.dxf");
    const std::size_t objects = text.find("  0\nSECTION\n  2\nOBJECTS\n");
    ASSERT_NE(objects, std::string::npos);
    writeFile(withPreview, text.substr(0, objects) + "  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n4\n310\n00FF00FF\n  0\nENDSEC\n" +
                               text.substr(objects));
    HostRun p = runCadhost({"--no-module", "--quiet", withPreview, "-c", "", "--save", saved});
    ASSERT_EQ(p.status, 0) << p.err;
    auto lines = dxfSummary(saved);
    EXPECT_TRUE(has(lines, "errors 0")) << joined(lines);
    EXPECT_EQ(count(joined(lines), "\nLINE ") + count(joined(lines), "\nCIRCLE "), 2u) << joined(lines);
}

// Solids of an AutoCAD 2013 or later drawing keep their modeler data in the ACDSDATA section:
// opened and saved here, each solid keeps its own bytes (a cube and a box of other size, one in a
// block), which ezdxf, an independent reader, reads back as the same solids.
TEST(CadhostDrawing, SolidsKeepTheirModelerDataSectionThroughOpenAndSave)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string dir = scratchDir();
    const std::string make =
        "import sys, ezdxf\n"
        "from ezdxf.render import forms\n"
        "from ezdxf.acis import api as acis\n"
        "for ver in ('R2013', 'R2018'):\n"
        "    d = ezdxf.new(ver)\n"
        "    s = d.modelspace().add_3dsolid(dxfattribs={'layer': 'CUBO'})\n"
        "    acis.export_dxf(s, [acis.body_from_mesh(forms.cube().scale_uniform(100))])\n"
        "    b = d.blocks.new('SCATOLA').add_3dsolid()\n"
        "    acis.export_dxf(b, [acis.body_from_mesh(forms.cube().scale(300, 200, 50))])\n"
        "    d.modelspace().add_blockref('SCATOLA', (1000, 0))\n"
        "    d.saveas(sys.argv[1] + '/solidi_' + ver + '.dxf')\n";
    const dxfcheck::Run made = dxfcheck::python({"-c", make, dir});
    ASSERT_TRUE(made.ok()) << made.err;
    // Each solid of the file: its layer, the length of its data, the hash of the data, the size
    // of the box around the vertices of the body the data makes.
    const std::string solids =
        "import sys, ezdxf, hashlib\n"
        "from ezdxf.acis import api as acis\n"
        "d = ezdxf.readfile(sys.argv[1])\n"
        "a = d.audit()\n"
        "print('errors', len(a.errors))\n"
        "for layout in [d.modelspace()] + [b for b in d.blocks if not b.name.startswith('*')]:\n"
        "    for e in layout.query('3DSOLID'):\n"
        "        sab = e.sab\n"
        "        v = [p for b in acis.load_dxf(e) for m in acis.mesh_from_body(b) for p in m.vertices]\n"
        "        box = [round(max(p[i] for p in v) - min(p[i] for p in v), 6) for i in range(3)] if v else []\n"
        "        print(layout.name, e.dxf.layer, len(sab), hashlib.sha1(sab).hexdigest(), box)\n";
    for (const char* ver : {"R2013", "R2018"}) {
        SCOPED_TRACE(ver);
        const std::string in = dir + "/solidi_" + ver + ".dxf", out = dir + "/solidi_" + ver + "_salvato.dxf";
        const dxfcheck::Run before = dxfcheck::python({"-c", solids, in});
        ASSERT_TRUE(before.ok()) << before.err;
        ASSERT_NE(before.out.find("[100.0, 100.0, 100.0]"), std::string::npos) << before.out;
        ASSERT_NE(before.out.find("[300.0, 200.0, 50.0]"), std::string::npos) << before.out;
        fs::remove(out);
        HostRun r = runCadhost({"--no-module", "--quiet", in, "-c", "", "--save", out});
        ASSERT_EQ(r.status, 0) << r.err;
        const dxfcheck::Run after = dxfcheck::python({"-c", solids, out});
        ASSERT_TRUE(after.ok()) << after.err;
        EXPECT_EQ(after.out, before.out);
        // Saved again from the saved file, the data stays (the section is read as it is written).
        const std::string again = dir + "/solidi_" + ver + "_risalvato.dxf";
        HostRun r2 = runCadhost({"--no-module", "--quiet", out, "-c", "", "--save", again});
        ASSERT_EQ(r2.status, 0) << r2.err;
        EXPECT_EQ(dxfcheck::python({"-c", solids, again}).out, before.out);
    }
}
