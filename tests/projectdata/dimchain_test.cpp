// Dimension chains: points ordered along the line, rounded texts with their raised half or
// quarter, and whole chains drawn through the host's DIM command, saved and read back by ezdxf.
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
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/projectdata/storey_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

class DimensionChain : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupSFTMTCM, 1.0);
    }
    static VertexNode* points(const std::vector<std::array<double, 3>>& pts)
    {
        VertexNode* head = nullptr;
        for (const auto& p : pts) appendVertex(&head, p, 0, nullptr, 0);
        return head;
    }
    static std::vector<std::array<double, 4>> dump(const VertexNode* l)
    {
        std::vector<std::array<double, 4>> out;
        for (; l; l = l->next) out.push_back({l->x, l->y, l->z, double(dimensionPointNumber(l))});
        return out;
    }
};

TEST_F(DimensionChain, RoundingToHalvesAndQuarters)
{
    struct Case {
        double length;
        int quarters;
        double rounded;
        const char* sup;
    };
    const Case cases[] = {
        {312.2, 0, 312, ""},  {312.3, 0, 312, "5"},  {312.4, 0, 312, "5"}, {312.8, 0, 313, ""},
        {312.75, 0, 312, "5"}, {312.25, 0, 312, ""}, {312.3, 1, 312, "25"}, {312.9, 1, 313, ""},
        {312.5, 1, 312, "5"}, {312.7, 1, 312, "75"}, {312.1, 1, 312, ""},  {0.4, 0, 0, "5"},
    };
    for (const Case& c : cases) {
        setSetupShort(127, static_cast<int16_t>(c.quarters));
        double rounded = -1;
        std::string sup = "x";
        roundDimensionValue(c.length, rounded, sup);
        EXPECT_DOUBLE_EQ(rounded, c.rounded) << c.length << " quarters " << c.quarters;
        EXPECT_EQ(sup, c.sup) << c.length << " quarters " << c.quarters;
    }
    // Millimetres: the count is of centimetres, the result in drawing units again.
    setSetupShort(127, 0);
    setSetupReal(kSetupSFTMTCM, 10.0);
    double rounded = 0;
    std::string sup;
    roundDimensionValue(3124.0, rounded, sup);
    EXPECT_DOUBLE_EQ(rounded, 3120.0);
    EXPECT_EQ(sup, "5");
}

TEST_F(DimensionChain, TextsGiveTheRightDigitsForEveryValue)
{
    setSysVarReal("DIMLFAC", 1.0);
    setSysVarReal("DIMSCALE", 100.0);
    struct Case {
        double value;
        int comma;
        const char* number;
    };
    const Case cases[] = {
        {312, 0, "312"},   {7, 0, "7"},        {7.6, 0, "7.6"},   {7.6, 1, "7,6"},  {12.25, 0, "12.25"},
        {99, 0, "99"},     {-7, 0, "-7"},      {-12.5, 0, "-12.5"}, {0.5, 0, "0.5"}, {-0.5, 0, "-0.5"},
        {0, 0, "0"},       {1000.8, 0, "1000.8"}, {100, 0, "100"},
    };
    for (const Case& c : cases) {
        setSetupShort(128, static_cast<int16_t>(c.comma));
        std::string out;
        formatDimensionText(2.5, c.value, "5", out, -1);
        EXPECT_EQ(out, std::string(c.number) + "\\H178.500000;\\S5^") << c.value;
    }
    setSetupShort(128, 0);
    std::string out;
    formatDimensionText(2.5, 312, "", out, 3.0);
    EXPECT_EQ(out, "312\\H3.000000;\\S^");
}

TEST_F(DimensionChain, NeededDecimals)
{
    struct Case {
        double value;
        int minimum, extra, expected;
    };
    const Case cases[] = {{12.5, 0, 2, 1}, {12.5, 3, 2, 3}, {12, 0, 2, 0}, {0.125, 0, 2, 3},
                          {-0.25, 0, 2, 2}, {1.0000001, 0, 2, 0}, {1.0000001, 0, 4, 7}, {1e25, 2, 2, 2}};
    for (const Case& c : cases) EXPECT_EQ(countNeededDecimals(c.value, c.minimum, c.extra), c.expected) << c.value;
}

TEST_F(DimensionChain, PointsOrderedAlongTheLineAndNumbered)
{
    VertexNode* list = points({{5, 1, 0}, {1, 1, 0}, {3, 1, 0}});
    const GeomPoint a{0, 0, 0}, b{10, 0, 0};
    double out = 0;
    VertexNode* picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    EXPECT_NEAR(out, gPi / 2, 1e-12);
    using R = std::vector<std::array<double, 4>>;
    EXPECT_EQ(dump(list), (R{{5, 0, 0, 0}, {3, 0, 0, 1}, {1, 0, 0, 2}}));
    EXPECT_EQ(dump(picked), (R{{1, 1, 0, 2}, {3, 1, 0, 1}, {5, 1, 0, 0}}));
    freeVertexList(list);
    freeVertexList(picked);

    // Points below the line: the chain runs from the other side. Two points on one projection
    // keep the nearer; all points on the line give the line's direction plus pi/2.
    list = points({{1, -1, 0}, {4, -3, 0}, {4, -1, 0}, {8, -2, 0}});
    picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    EXPECT_NEAR(out, -gPi / 2, 1e-12);
    EXPECT_EQ(dump(list), (R{{1, 0, 0, 0}, {4, 0, 0, 1}, {8, 0, 0, 2}}));
    EXPECT_EQ(dump(picked), (R{{8, -2, 0, 2}, {4, -1, 0, 1}, {1, -1, 0, 0}}));
    freeVertexList(list);
    freeVertexList(picked);

    list = points({{2, 0, 0}, {6, 0, 0}, {2, 0, 0}});
    picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    EXPECT_NEAR(out, gPi / 2, 1e-12);
    EXPECT_EQ(dump(list), (R{{6, 0, 0, 0}, {2, 0, 0, 1}}));
    freeVertexList(list);
    freeVertexList(picked);
}

// One line per DIMENSION: "D text (a literal caret is "^ " in the file) defpoint2 defpoint3 textmidpoint" (x and y rounded to 0.01).
const char* const kDimensions =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "f = lambda p: '%.2f,%.2f' % (p[0], p[1])\n"
    "for d in doc.modelspace().query('DIMENSION'):\n"
    "    print('D|%s|%s|%s|%s|%s' % (d.dxf.text.replace('^ ', '^'), f(d.dxf.defpoint2), f(d.dxf.defpoint3), f(d.dxf.text_midpoint),\n"
    "          d.dxf.layer))\n";

struct Drawn {
    std::string text, from, to, textAt, layer;
    bool operator==(const Drawn&) const = default;
};
void PrintTo(const Drawn& d, std::ostream* os) { *os << d.text << " " << d.from << " " << d.to << " " << d.textAt; }

std::vector<Drawn> readDimensions(const std::string& file)
{
    dxfcheck::Run r = dxfcheck::run({"/usr/bin/python3", "-c", kDimensions, file});
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<Drawn> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream l(line);
        for (std::string s; std::getline(l, s, '|');) f.push_back(s);
        if (f.size() == 6) out.push_back({f[1], f[2], f[3], f[4], f[5]});
    }
    return out;
}

TEST_F(DimensionChain, ChainDrawnThroughTheHostAndReadBack)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    pdtest::makeLayers("QUOTE");
    setSetupShort(126, 1); // rounded texts
    setSysVarReal("DIMTXT", 2.5);
    setSysVarInt("OSMODE", 7);
    setSysVarReal("ELEVATION", 12.0);
    const double oldScale = sysVarReal("DIMSCALE");
    VertexNode* list = points({{0, 50, 0}, {312.3, 50, 0}, {320, 50, 0}, {1000.8, 50, 0}});
    const GeomPoint a{0, 0, 0}, b{10, 0, 0};
    double out = 0;
    VertexNode* picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    std::string style = "NONESISTE";
    const GeomPoint line{0, 100, 0};
    session->feed({"S"});
    drawDimensionChain(style, "QUOTE", line.data(), list, picked, "_HOR", out, 0.0, 100.0, 1.0);
    EXPECT_EQ(style, "Standard"); // a missing style: the current one, handed back
    EXPECT_EQ(sysVarInt("OSMODE"), 7);
    EXPECT_DOUBLE_EQ(sysVarReal("ELEVATION"), 12.0);
    EXPECT_EQ(sysVarString("CLAYER"), "0");
    EXPECT_DOUBLE_EQ(sysVarReal("DIMSCALE"), oldScale);
    freeVertexList(list);
    freeVertexList(picked);

    const std::string file = cadhost_test::scratchDir() + "/catena.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    dxfcheck::Run audit = dxfcheck::ezdxfAudit({file});
    EXPECT_TRUE(audit.ok()) << audit.out << audit.err;
    std::vector<Drawn> dims = readDimensions(file);
    // Drawn at DIMSCALE = factor 9 of the print scale.
    const std::string h = "\\H" + std::to_string(getPrintScaleFactor(9) * 2.5 * 0.714) + ";\\S";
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

TEST_F(DimensionChain, AnswerNoDrawsOneDimensionPerPairAndSkipsShortOnes)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    pdtest::makeLayers("QUOTE");
    setSetupShort(126, 0); // the host's measured values
    VertexNode* list = points({{0, 0, 0}, {100, 0, 0}, {100.5, 0, 0}, {250, 0, 0}});
    std::string style = "Standard";
    const GeomPoint line{0, -50, 0};
    session->feed({"N"});
    drawDimensionChain(style, "QUOTE", line.data(), list, nullptr, "_HOR", -gPi / 2, 0.0, 50.0, 1.0);
    freeVertexList(list);
    const std::string file = cadhost_test::scratchDir() + "/catena_no.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    std::vector<Drawn> dims = readDimensions(file);
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[0].from, "0.00,0.00");
    EXPECT_EQ(dims[0].to, "100.00,0.00");
    EXPECT_EQ(dims[0].text, "");
    EXPECT_EQ(dims[1].from, "100.50,0.00");
    EXPECT_EQ(dims[1].to, "250.00,0.00");
}

TEST_F(DimensionChain, AssociativeStyleDimensionsThePickedPoints)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    pdtest::makeLayers("QUOTE");
    setSetupShort(126, 0);
    gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_Save", RTSTR, "EdfxAssoc1", RTNONE);
    gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_Restore", RTSTR, "Standard", RTNONE);
    VertexNode* list = points({{0, 40, 0}, {200, 60, 0}});
    const GeomPoint a{0, 0, 0}, b{10, 0, 0};
    double out = 0;
    VertexNode* picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    std::string style = "EdfxAssoc1";
    const GeomPoint line{0, 100, 0};
    session->feed({""});
    drawDimensionChain(style, "QUOTE", line.data(), list, picked, "_HOR", out, 0.0, 100.0, 1.0);
    EXPECT_EQ(sysVarString("DIMSTYLE"), "Standard"); // the style before is current again
    freeVertexList(list);
    freeVertexList(picked);
    const std::string file = cadhost_test::scratchDir() + "/catena_assoc.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    std::vector<Drawn> dims = readDimensions(file);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0].from, "200.00,60.00");
    EXPECT_EQ(dims[0].to, "0.00,40.00");
}

} // namespace
