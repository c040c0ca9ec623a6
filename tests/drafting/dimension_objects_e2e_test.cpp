// Dimension objects on the example house of examples/casa.scr, run by the console host as a user
// types them and read back by ezdxf (audit clean): QI along the walls of the kitchen (x 0..495,
// y 0..395, the front door at x 100..180; the tests add a window at x 295..395), QSPEZ along
// broken lines, the objects made again by the print-scale update, and the texts of the host's
// dimensions refreshed after STRETCH.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "tests/drafting/drafting_house.h"
#include "tests/tools/dxf_check.h"

namespace {

using drafting_test::kAuditedDrawing;
using drafting_test::runOnHouse;

struct DimObject {
    std::string layer, text, definition;
    double x = 0, y = 0, z = 0, rotation = 0, height = 0;
    double angle = 0, length = 0, level = 0;
    int decimals = 0, style = 0;
};

// The INSERTs carrying the dimension record, in drawing order: the INSERT, its one attribute
// and the record's items after its point.
std::vector<DimObject> savedObjects(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", kAuditedDrawing + R"(
for e in d.modelspace().query('INSERT'):
    if not e.has_xdata('EDFX6$_$QUOTEINT-'):
        continue
    x = [v for c, v in e.get_xdata('EDFX6$_$QUOTEINT-')]
    att = e.attribs[0]
    p = e.dxf.insert
    print(e.dxf.layer, att.dxf.text, x[4], "%.9f %.9f %.9f %.9f %.9f" % (p.x, p.y, p.z, e.dxf.rotation, att.dxf.height),
          "%.9f %.9f %.9f %d %d" % (x[1], x[2], x[5], x[3], x[6] if len(x) > 6 else 99))
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<DimObject> v;
    std::istringstream in(r.out);
    for (DimObject o; in >> o.layer >> o.text >> o.definition >> o.x >> o.y >> o.z >> o.rotation >> o.height >> o.angle >>
                      o.length >> o.level >> o.decimals >> o.style;)
        v.push_back(o);
    return v;
}

// The lengths of the objects lying along the kitchen's front wall (those just inside y = 0).
std::vector<double> frontWall(const std::vector<DimObject>& objects)
{
    std::vector<double> v;
    for (const DimObject& o : objects)
        if (std::fabs(o.rotation) < 1e-9 && o.y < 100) v.push_back(o.length);
    return v;
}

std::string fixed(double v, int decimals)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

constexpr const char* kWindow = "OGGETTO\nFINESTRA1\n350,0\n100\n"; // x 295..395 in the front wall

} // namespace

TEST(DimensionObjects, QiDimensionsTheKitchenWallsAndErasesOnlyItsOwnOldObjects)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string pieces = "QI\n@ok\n250,200\n\n\n", whole = "QI\n@check 1006 1\n@ok\n250,200\n\n\n";
    struct Row {
        const char* name;
        std::string script;
        std::size_t objects;
        std::vector<double> front; // along the front wall, in drawing order
        const char* said = "";
        int segments = 0; // objects of broken lines left
        int lines = 0;    // LINEs drawn after the command at x 750..760
    }
    rows[] = {
        // Three pieces round the door and the window; with the openings, the whole wall.
        {"pieces between the openings", kWindow + pieces, 6, {100, 115, 100}},
        {"whole walls", kWindow + whole, 4, {495}},
        // The second run takes the place of the first.
        {"twice", kWindow + pieces + pieces, 6, {100, 115, 100}},
        // Old objects of the other option stay.
        {"pieces, then whole walls", kWindow + pieces + whole, 10, {100, 115, 100, 495}},
        // The contour of the curved wall stays open: said, shown, nothing placed, the command over.
        {"an open contour", "QI\n@ok\n1300,400\n", 0, {}, "Punto non all'interno di un vano chiuso"},
        // Escape at the next room leaves what the first one got.
        {"Escape at the second room", pieces.substr(0, pieces.size() - 2) + "\n*cancel*\n", 5, {100, 315}},
        // Escape at the erasure ends the command: the line is drawn by LINE, not taken as a room.
        {"Escape at the erasure", "QI\n@ok\n250,200\n*cancel*\nLINE\n750,400\n760,400\n\n", 5, {100, 315}, "", 0,
         1},
        // The top wall's object picked for erasing at the end.
        {"one erased by the user", "QI\n@ok\n250,200\nW\n-10,340\n505,400\n\n\n", 4, {100, 315}},
        {"cancelled", "QI\n@cancel\n", 0, {}},
        // A broken line's object inside the room goes with the room's; one that only crosses
        // the room, standing outside it, stays.
        {"broken lines inside and across",
         "PLINE\n100,100\n300,100\n\nQSPEZ\n110,100\n\n*cancel*\nPLINE\n-200,200\n700,200\n\nQSPEZ\n-190,200\n\n*cancel*\n" +
             pieces,
         6, {100, 315}, "", 1},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        const std::string dxf = runOnHouse("qi" + std::to_string(n++), row.script, &out);
        if (*row.said) {
            EXPECT_NE(out.find(row.said), std::string::npos) << out;
        }
        const std::vector<DimObject> objects = savedObjects(dxf);
        ASSERT_EQ(objects.size(), row.objects) << out;
        EXPECT_EQ(std::count_if(objects.begin(), objects.end(), [](const DimObject& o) { return o.style < 0; }),
                  row.segments);
        const dxfcheck::Run lines = dxfcheck::python({"-c", kAuditedDrawing + R"(
print(sum(1 for e in d.modelspace().query('LINE') if abs(e.dxf.start.x - 750) < 1e-9 and abs(e.dxf.end.x - 760) < 1e-9))
)", dxf});
        EXPECT_EQ(lines.out, std::to_string(row.lines) + "\n") << lines.err;
        const std::vector<double> front = frontWall(objects);
        ASSERT_EQ(front.size(), row.front.size());
        for (std::size_t i = 0; i < front.size(); ++i) EXPECT_NEAR(front[i], row.front[i], 1e-6) << i;
        for (const DimObject& o : objects) {
            EXPECT_EQ(o.layer, "EDFX2DQ_I$0");
            EXPECT_EQ(o.definition, "key_qd2");
            EXPECT_EQ(o.text, fixed(o.length, 2));
            EXPECT_EQ(o.decimals, 2);
            EXPECT_DOUBLE_EQ(o.level, 0.0);
            EXPECT_NEAR(o.angle * 180.0 / M_PI, o.rotation, 1e-6);
            if (o.style < 0) continue;
            EXPECT_TRUE(o.style == 0 || o.style == 1) << o.style;
            // 30 inside the room from its wall, read from the left or from below.
            EXPECT_TRUE(std::fabs(o.x - 30) < 1e-6 || std::fabs(o.y - 30) < 1e-6 || std::fabs(o.x - 465) < 1e-6 ||
                        std::fabs(o.y - 365) < 1e-6)
                << o.x << "," << o.y;
        }
    }
}

// The kitchen's objects moved by another program onto the layer of a level a hair above the
// floor, or of another storey: a second QI takes the place of the first ones in the first case
// only.
TEST(DimensionObjects, QiErasesOldObjectsOfItsLevelWithinTheTolerance)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string pieces = "QI\n@ok\n250,200\n\n\n";
    const std::string first = runOnHouse("qi_level_first", pieces);
    ASSERT_EQ(savedObjects(first).size(), 5u);
    const struct {
        const char* layer;
        std::size_t after;
    } rows[] = {{"EDFX2DQ_I$0.0004", 5}, {"EDFX2DQ_I$30", 10}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layer);
        const std::string moved = cadhost_test::scratchDir() + "/qi_level_moved" + std::to_string(n) + ".dxf";
        const dxfcheck::Run r = dxfcheck::python({"-c", kAuditedDrawing + R"(
d.layers.add(sys.argv[2])
for e in d.modelspace().query('INSERT'):
    if e.has_xdata('EDFX6$_$QUOTEINT-'):
        e.dxf.layer = sys.argv[2]
d.saveas(sys.argv[3])
)", first, row.layer, moved});
        ASSERT_TRUE(r.ok()) << r.out << r.err;
        std::string out;
        const std::string dxf = runOnHouse("qi_level" + std::to_string(n++), pieces, &out, moved);
        EXPECT_EQ(savedObjects(dxf).size(), row.after) << out;
    }
}

TEST(DimensionObjects, QiOptionsAreCheckedBeforeTheyAreStored)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // A distance that is no number, then a negative one, then decimals out of range, each refused
    // in turn; the symbol chosen by its picture.
    std::string out;
    const std::string dxf = runOnHouse(
        "qi_options",
        "QI\n@set 1003 abc\n@ok\n@set 1003 -5\n@ok\n@set 1003 20\n@set 1004 9\n@ok\n@set 1004 1\n@click 1013\n@ok\n"
        "250,200\n\n\n",
        &out);
    EXPECT_NE(out.find("La distanza dal muro non può essere negativa."), std::string::npos) << out;
    EXPECT_NE(out.find("Immettere un intero compreso tra 0 e 8."), std::string::npos) << out;
    const std::vector<DimObject> objects = savedObjects(dxf);
    ASSERT_EQ(objects.size(), 5u) << out;
    for (const DimObject& o : objects) {
        EXPECT_EQ(o.definition, "key_qd4");
        EXPECT_EQ(o.decimals, 1);
        EXPECT_EQ(o.text, fixed(o.length, 1));
    }
    // The top wall's object 20 below it.
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(), [](const DimObject& o) { return std::fabs(o.y - 375) < 1e-6; }),
              1);
}

// Each of the four symbols, chosen by its picture or its button, makes the kitchen's objects.
TEST(DimensionObjects, EverySymbolMakesItsObjects)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const char* choices[] = {"@click 1010", "@check 1008 1", "@click 1012", "@check 1014 1"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(choices[k]);
        std::string out;
        const std::string dxf =
            runOnHouse("qi_symbol" + std::to_string(k), std::string("QI\n") + choices[k] + "\n@ok\n250,200\n\n\n", &out);
        const std::vector<DimObject> objects = savedObjects(dxf);
        ASSERT_EQ(objects.size(), 5u) << out;
        for (const DimObject& o : objects) EXPECT_EQ(o.definition, "key_qd" + std::to_string(k + 1));
    }
}

TEST(DimensionObjects, QspezDimensionsTheStraightSegmentsOfABrokenLine)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    struct Row {
        const char* name;
        std::string script;
        std::vector<double> lengths;
        std::vector<double> rotations;
        const char* said = "";
    } rows[] = {
        // Picked near its start: both segments, the one going up read from below.
        {"a polyline", "PLINE\n0,1000\n300,1000\n300,1200\n\nQSPEZ\n10,1000\n\n*cancel*\n", {300, 200}, {0, 90}},
        // A segment running leftwards is read from its other end.
        {"a polyline drawn leftwards", "PLINE\n300,1000\n0,1000\n\nQSPEZ\n290,1000\n\n*cancel*\n", {300}, {0}},
        // Lines touching end to end, picked at the first one.
        {"touching lines", "LINE\n0,1000\n200,1000\n\nLINE\n200,1000\n200,1100\n\nQSPEZ\n5,1000\n\n*cancel*\n",
         {200, 100},
         {0, 90}},
        // A circle is no broken line; picked again, the polyline serves.
        {"a circle, then the polyline",
         "CIRCLE\n0,2000\n50\nPLINE\n0,1000\n300,1000\n\nQSPEZ\n50,2000\n10,1000\n\n*cancel*\n",
         {300},
         {0},
         "Selezionare solo linee o tratti lineari di una polilinea!"},
        {"Escape at once", "PLINE\n0,1000\n300,1000\n\nQSPEZ\n*cancel*\n", {}, {}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        const std::string dxf = runOnHouse("qs" + std::to_string(n++), row.script, &out);
        if (*row.said) {
            EXPECT_NE(out.find(row.said), std::string::npos) << out;
        }
        const std::vector<DimObject> objects = savedObjects(dxf);
        ASSERT_EQ(objects.size(), row.lengths.size()) << out;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_NEAR(objects[i].length, row.lengths[i], 1e-6) << i;
            EXPECT_NEAR(objects[i].rotation, row.rotations[i], 1e-6) << i;
            EXPECT_EQ(objects[i].style, -1);
            EXPECT_EQ(objects[i].text, fixed(row.lengths[i], 2));
        }
    }
}

// An object made at 300 while the floor level is 300 is made again by the print-scale update,
// after the level went back to 0, on its own level's layer; the level setting is 0 again after
// it, as the next object shows.
TEST(DimensionObjects, ThePrintScaleUpdateMakesTheObjectsAgainAtTheirOwnLevel)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::string out;
    const std::string before = runOnHouse(
        "qs_level_before", "EDFXSETVAR\nSQPAV\n300\nPLINE\n0,1000\n300,1000\n\nQSPEZ\n10,1000\n\n*cancel*\n", &out);
    const std::vector<DimObject> made = savedObjects(before);
    ASSERT_EQ(made.size(), 1u) << out;
    const std::string dxf = runOnHouse("qs_level",
                                       "EDFXSETVAR\nSQPAV\n300\nPLINE\n0,1000\n300,1000\n\nQSPEZ\n10,1000\n\n*cancel*\n"
                                       "EDFXSETVAR\nSQPAV\n0\nFSCALA\n@select 1047 100\n@check 1038 1\n@ok\n"
                                       "PLINE\n0,1500\n300,1500\n\nQSPEZ\n10,1500\n\n*cancel*\n",
                                       &out);
    const std::vector<DimObject> objects = savedObjects(dxf);
    ASSERT_EQ(objects.size(), 2u) << out;
    EXPECT_EQ(objects[0].layer, "EDFX2DQ_I$300");
    EXPECT_DOUBLE_EQ(objects[0].level, 300.0);
    EXPECT_DOUBLE_EQ(objects[0].z, 300.0);
    EXPECT_NEAR(objects[0].length, 300.0, 1e-9);
    // Made at 1:100 after 1:50: its text twice as high.
    EXPECT_NE(objects[0].height, made[0].height);
    EXPECT_EQ(objects[1].layer, "EDFX2DQ_I$0");
    EXPECT_DOUBLE_EQ(objects[1].level, 0.0);
}

// A definition that makes no block, first on the support path: each object it should have made
// is said, none is inserted, and the print-scale update keeps the old object it cannot make again.
TEST(DimensionObjects, ADefinitionThatMakesNoBlockIsSaidAndTheOldObjectStays)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string first = runOnHouse("qs_broken_first", "PLINE\n0,1000\n300,1000\n\nQSPEZ\n10,1000\n\n*cancel*\n");
    const std::vector<DimObject> made = savedObjects(first);
    ASSERT_EQ(made.size(), 1u);
    const std::string dir = cadhost_test::scratchDir() + "/qs_broken_support";
    std::filesystem::create_directories(dir);
    // A line of one point: the drawing section fails.
    cadhost_test::writeFile(dir + "/key_qd2.txt", "VAR\r\n$0 = 1\r\n$3 = 13\r\nEND_VAR\r\nDIS\r\n2DQ_I\r\nLINE\r\n2DQ_I\r\n(0 0 0)\r\nEND\r\n");
    const std::string dxf = cadhost_test::scratchDir() + "/qs_broken.dxf";
    std::filesystem::remove(dxf);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "qs_broken",
        "PLINE\n0,1500\n300,1500\n\nQSPEZ\n10,1500\n\n*cancel*\nFSCALA\n@select 1047 100\n@check 1038 1\n@ok\n",
        {"--support", dir, "--save", dxf, first});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string said = "Errore nella generazione dell'oggetto quota: key_qd2";
    EXPECT_NE(r.out.find(said), r.out.rfind(said)) << r.out; // once by QSPEZ, once by the update
    const std::vector<DimObject> objects = savedObjects(dxf);
    ASSERT_EQ(objects.size(), 1u) << r.out;
    EXPECT_DOUBLE_EQ(objects[0].y, made[0].y);
    EXPECT_DOUBLE_EQ(objects[0].height, made[0].height);
}

// The outer chain below the house, its right wall stretched 50 to the right: a text written
// rounded by the module ("\H" in it) becomes the new length with the same height code; the
// measured value "<>" of a chain without rounding is left to the host.
TEST(DimensionObjects, StretchedDimensionsGetTheTextOfTheirNewLength)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string chain = "QE\n@check 1002 1\n@click 3\n500,-200\n-100,700\n1100,700\n\n\n";
    const std::string stretch = "STRETCH\nC\n990,-300\n1200,900\n\n0,0\n50,0\n";
    for (const int rounded : {1, 0}) {
        SCOPED_TRACE(rounded);
        std::string out;
        const std::string dxf = runOnHouse("stretch" + std::to_string(rounded),
                                           "EDFXSETVAR\nQNORMDIN\n" + std::to_string(rounded) + "\n" + chain + stretch,
                                           &out);
        const dxfcheck::Run r = dxfcheck::python({"-c", kAuditedDrawing + R"(
for e in d.modelspace().query('DIMENSION'):
    t = e.dxf.get('text', '')
    print("%.6f" % e.get_measurement(), t if t else '-')
)", dxf});
        ASSERT_TRUE(r.ok()) << r.out << r.err;
        std::istringstream in(r.out);
        std::vector<std::pair<double, std::string>> dims;
        for (std::pair<double, std::string> d; in >> d.first >> d.second;) dims.push_back(d);
        ASSERT_EQ(dims.size(), 5u) << r.out << out;
        std::vector<double> lengths;
        for (const auto& [measured, text] : dims) lengths.push_back(measured);
        std::sort(lengths.begin(), lengths.end());
        EXPECT_EQ(lengths, (std::vector<double>{10, 30, 30, 495, 545}));
        for (const auto& [measured, text] : dims) {
            if (!rounded) {
                EXPECT_EQ(text, "-") << measured;
                continue;
            }
            // The whole number, then the height code every text of the chain had.
            EXPECT_EQ(text.substr(0, text.find('\\')), fixed(measured, 0)) << text;
            EXPECT_EQ(text.substr(text.find('\\')), dims.front().second.substr(dims.front().second.find('\\'))) << text;
        }
    }
}
