// Whole dimension chains drawn through the host's DIM command, saved and read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dimchain.h"
#include "common/geom.h"
#include "common/sysvars.h"
#include "dxf/OdDxf.h"
#include "projectdata/dimchain_draw.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/dimchain_fixture.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/tools/dxf_check.h"

namespace {

// One line per DIMENSION: "D text (a literal caret is "^ " in the file) defpoint2 defpoint3 textmidpoint" (x and y rounded to 0.01).
const char* const kDimensions =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "f = lambda p: '%.2f,%.2f' % (p[0], p[1])\n"
    "for d in doc.modelspace().query('DIMENSION'):\n"
    "    print('D|%s|%s|%s|%s|%s' % (d.dxf.text.replace('^ ', '^'), f(d.dxf.defpoint2), f(d.dxf.defpoint3), f(d.dxf.text_midpoint),\n"
    "          d.dxf.layer))\n";

// Every field is the text printed by python, points as "x,y" with two decimals, so records compare
// exactly and need no tolerance. The defaulted equality takes in the layer as well.
struct Drawn {
    std::string text, from, to, textAt, layer;
    bool operator==(const Drawn&) const = default;
};
// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Drawn. The layer is not printed: two records that differ only there look alike in a failure
// message.
void PrintTo(const Drawn& d, std::ostream* os) { *os << d.text << " " << d.from << " " << d.to << " " << d.textAt; }

// Runs kDimensions on the saved file and splits its output into records, in the order of the ezdxf
// query. A failed python run is recorded as a failure but does not stop the test, and whatever was
// printed is still returned.
std::vector<Drawn> readDimensions(const std::string& file)
{
    dxfcheck::Run r = dxfcheck::python({"-c", kDimensions, file});
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<Drawn> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream l(line);
        // An empty field between two bars is kept as an empty string, so a dimension with no text
        // of its own still gives six fields.
        for (std::string s; std::getline(l, s, '|');) f.push_back(s);
        // The six are the mark "D", the text, three points and the layer. A line with another
        // count, for example from a text with a bar in it, is dropped without a failure here, so
        // the tests check the whole result or its size.
        if (f.size() == 6) out.push_back({f[1], f[2], f[3], f[4], f[5]});
    }
    return out;
}

// The points lie 312.3, 7.7 and 680.8 apart, 1000.8 in all, so one chain covers a raised half, a
// plain rounding up, a text too wide for its gap and the overall dimension.
TEST_F(DimensionChain, ChainDrawnThroughTheHostAndReadBack)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    pdtest::makeLayers("QUOTE");
    setSetupShort(126, 1); // rounded texts
    setSysVarReal("DIMTXT", 2.5);
    // The object snaps and the elevation get values of their own before drawing, so the checks
    // after it can tell that the chain leaves them as it found them.
    setSysVarInt("OSMODE", 7);
    setSysVarReal("ELEVATION", 12.0);
    const double oldScale = sysVarReal("DIMSCALE");
    VertexNode* list = points({{0, 50, 0}, {312.3, 50, 0}, {320, 50, 0}, {1000.8, 50, 0}});
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    double out = 0;
    // The list is passed by address and comes back projected on the line a-b and reordered, while
    // the points as given come back in picked. The points lie above the line, so the chain runs
    // from the largest x down.
    VertexNode* picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    std::string style = "NONESISTE";
    const double line[3] = {0, 100, 0};
    // The answer is queued before the call, because the host has to find it when
    // drawDimensionChain asks. With this one the chain ends with an overall dimension.
    session->feed({"S"});
    drawDimensionChain(style, "QUOTE", line, list, picked, "_HOR", out, 0.0, 100.0, 1.0);
    EXPECT_EQ(style, "Standard"); // a missing style: the current one, handed back
    EXPECT_EQ(sysVarInt("OSMODE"), 7);
    EXPECT_DOUBLE_EQ(sysVarReal("ELEVATION"), 12.0);
    EXPECT_EQ(sysVarString("CLAYER"), "0");
    EXPECT_DOUBLE_EQ(sysVarReal("DIMSCALE"), oldScale);
    // Both lists belong to the test, the reordered one and the one returned, and each is freed on
    // its own.
    freeVertexList(list);
    freeVertexList(picked);

    const std::string file = cadhost_test::scratchDir() + "/catena.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    dxfcheck::Run audit = dxfcheck::ezdxfAudit({file});
    EXPECT_TRUE(audit.ok()) << audit.out << audit.err;
    std::vector<Drawn> dims = readDimensions(file);
    // Drawn at DIMSCALE = factor 9 of the print scale.
    const std::string h = "\\H" + std::to_string(getPrintScaleFactor(9) * 2.5 * 0.714) + ";\\S";
    // Records stand in drawing order, from the largest x down, and the vectors are compared in
    // that order. The points have y 0.00, not 50, because they are the projected ones. A text sits
    // midway between its two points: (1000.80 + 320.00) / 2 = 660.40. The raised digits go between
    // \S and the caret, so 312.3 gives 312 with a 5 there, and 680.8 gives 681 with nothing.
    const std::vector<Drawn> expected = {
        {"681" + h + "^", "1000.80,0.00", "320.00,0.00", "660.40,100.00", "QUOTE"},
        // 7.7 is short: its text moved aside by SQ_SPOSTAMENTO.
        {"7" + h + "5^", "320.00,0.00", "312.30,0.00", "316.15,125.00", "QUOTE"},
        {"312" + h + "5^", "312.30,0.00", "0.00,0.00", "156.15,100.00", "QUOTE"},
        // The overall dimension, SQSPOSTA_COMP further out.
        {"1001" + h + "^", "1000.80,0.00", "0.00,0.00", "500.40,135.00", "QUOTE"},
    };
    EXPECT_EQ(dims, expected);
}

// The gaps are 100, 0.5 and 149.5. The middle one, smaller than the fixture's tolerance of 1.0,
// gets no dimension, and the next one still starts at 100.50 and not at 100.
TEST_F(DimensionChain, AnswerNoDrawsOneDimensionPerPairAndSkipsShortOnes)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    pdtest::makeLayers("QUOTE");
    setSetupShort(126, 0); // the host's measured values
    VertexNode* list = points({{0, 0, 0}, {100, 0, 0}, {100.5, 0, 0}, {250, 0, 0}});
    std::string style = "Standard";
    const double line[3] = {0, -50, 0};
    session->feed({"N"});
    // The list goes in as built, without orderDimensionPoints, so the dimensions follow rising x.
    // No picked points are given, and the direction is minus a quarter turn because the dimension
    // line lies below the points.
    drawDimensionChain(style, "QUOTE", line, list, nullptr, "_HOR", -gPi / 2, 0.0, 50.0, 1.0);
    freeVertexList(list);
    const std::string file = cadhost_test::scratchDir() + "/catena_no.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    std::vector<Drawn> dims = readDimensions(file);
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[0].from, "0.00,0.00");
    EXPECT_EQ(dims[0].to, "100.00,0.00");
    // An empty text in a DIMENSION makes the reading program show the measured length.
    EXPECT_EQ(dims[0].text, "");
    EXPECT_EQ(dims[1].from, "100.50,0.00");
    EXPECT_EQ(dims[1].to, "250.00,0.00");
}

// Here the dimensions must hang on the picked points themselves. The two points have different y,
// so a projected point would show up at once in the result.
TEST_F(DimensionChain, AssociativeStyleDimensionsThePickedPoints)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    pdtest::makeLayers("QUOTE");
    setSetupShort(126, 0);
    gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_Save", RTSTR, "EdfxAssoc1", RTNONE);
    // Saving a style makes it current. Standard is restored so that the chain has to switch to the
    // new style and back again, which the check of DIMSTYLE relies on.
    gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_Restore", RTSTR, "Standard", RTNONE);
    VertexNode* list = points({{0, 40, 0}, {200, 60, 0}});
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    double out = 0;
    VertexNode* picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    std::string style = "EdfxAssoc1";
    const double line[3] = {0, 100, 0};
    // An empty answer is a bare Enter, which takes the default of the question.
    session->feed({""});
    drawDimensionChain(style, "QUOTE", line, list, picked, "_HOR", out, 0.0, 100.0, 1.0);
    EXPECT_EQ(sysVarString("DIMSTYLE"), "Standard"); // the style before is current again
    freeVertexList(list);
    freeVertexList(picked);
    const std::string file = cadhost_test::scratchDir() + "/catena_assoc.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    std::vector<Drawn> dims = readDimensions(file);
    // Two points make a single gap, and no overall dimension is added to it.
    ASSERT_EQ(dims.size(), 1u);
    // The y values 60 and 40 are those of the picked points; projected on the line a-b both would
    // be 0.00.
    EXPECT_EQ(dims[0].from, "200.00,60.00");
    EXPECT_EQ(dims[0].to, "0.00,40.00");
}

} // namespace
