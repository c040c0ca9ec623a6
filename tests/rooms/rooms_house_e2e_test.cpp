// The example house of examples/casa.scr, drawn by the console host, with every room measured
// at a picked point and labelled by UNITAMB run by the console host (which saves and plots the
// drawing), read by ezdxf and checked against the hand computation:
// areas from the coordinates typed (the curved room with its half circle, the pillars off),
// perimeters from the contour's chords, lighting and ventilating surfaces from the windows'
// figures, the labels' attributes, the openings that learn their rooms, the contour
// polylines. A room under a pitch gets the volume of a prism under a plane, and its
// triangles reach the report. A point in no room writes nothing, and UNDO gives the drawing
// back as it was.
//   ./dev run build/tests/scratch/test_rooms_e2e/casa_etichette.dxf --svg e.svg   to look at it
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "projectdata/program_vars.h"
#include "roofs/falda.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/rooms/room_facts.h"
#include "tests/rooms/room_fixture.h"
#include "tests/tools/dxf_check.h"

using namespace roomtest;

namespace {

// The sum of the chords the print scale's chord length makes of an arc, with vertices at the
// multiples of the step angle, as the walls divide the arcs of a contour.
double chordsOfArc(double radius, double start, double end, double chord)
{
    const double step = 2 * std::asin(std::min(chord, radius) / (2 * radius));
    std::vector<double> a{start};
    for (double h = std::ceil((start + gTolerance) / step) * step; h < end - 1e-9; h += step) a.push_back(h);
    a.push_back(end);
    double sum = 0;
    for (std::size_t i = 1; i < a.size(); ++i) sum += 2 * radius * std::sin((a[i] - a[i - 1]) / 2);
    return sum;
}

std::string fixed2(double v) { return formatCFixed(v, 2); }

// One room of the house: where it is picked, what it is called, what it measures by hand.
struct Room {
    const char* point;
    const char* use;
    double area, perimeter, wallPerimeter, lighting, contourArea;
};

class HouseRooms : public RoomDrawing {
protected:
    // The room command at a point, the fields typed as a user does; the first room of the
    // table places its head. The console host runs them in throughTheHost.
    void room(const char* point, const char* use, const char* command = "UNITAMB")
    {
        for (const std::string& l : roomLines(point, use, command)) hostScript += l + "\n";
    }
    std::vector<std::string> roomLines(const char* point, const char* use, const char* command = "UNITAMB")
    {
        std::vector<std::string> lines = {command, std::string("@select 1063 ") + use, "@set 154 Casa", "@set 155 270",
                                          "@ok"};
        if (!tablePlaced) lines.insert(lines.end(), {kTablePoint, ""});
        tablePlaced = true;
        lines.insert(lines.end(), {point, "", ""});
        return lines;
    }
    // The drawing saved here (or the one named by `from`), opened by the console host, which
    // runs the rooms and the script, saves it and plots it.
    std::string throughTheHost(const std::string& name, const std::string& script = "", const std::string& from = "")
    {
        const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
        std::string made = from;
        if (made.empty()) {
            made = cadhost_test::scratchDir() + "/" + name + "_made.dxf";
            save(made);
        }
        std::vector<std::string> extra = hostSupportArgs();
        for (const std::string& a : {std::string("--save"), dxf, std::string("--svg"),
                                     cadhost_test::scratchDir() + "/" + name + ".svg", made})
            extra.push_back(a);
        const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, hostScript + script, extra);
        hostScript.clear();
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        hostOutput = r.out;
        return dxf;
    }
    static constexpr const char* kTablePoint = "1600,800";
    std::string hostScript, hostOutput;
    bool tablePlaced = false;
};

TEST_F(HouseRooms, EveryRoomMeasuredAtAPointLabelledAndReadBackByEzdxf)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    open(houseDrawing());
    setSetupShort(130, 1); // contour polylines
    const double pi = std::acos(-1.0);
    // The faces typed: outer walls 30 thick inside 0..1000 x 0..800, partitions 10 thick at
    // x = 495..505 and y = 395..405, the pillar 30 x 40 at (500, 600) across the partition,
    // the free pillar 30 x 40 at (350, 250); the curved wall 30 thick on the radius 200 about
    // (1300, 400) from (1100, 200), closed by functional lines at x = 1100 and y = 585.
    const double glass = (100 - 2 * 6) * (140 - 2 * 6), corner = (100 + 100) * 140;
    const double arc = chordsOfArc(185, 1.5 * pi, 2.5 * pi, getPrintScaleFactor(0));
    const Room rooms[] = {
        {"250,200", "Cucina", 495 * 395 - 30 * 40, 2 * (495 + 395), 2 * (495 + 395), 0, 495 * 395},
        {"250,600", "Camera", 495 * 395 - 10 * 40, 2 * (495 + 395) + 2 * 10, 2 * (495 + 395) + 20, 0,
         495 * 395 - 10 * 40},
        {"750,400", "Soggiorno", 495 * 800 - 10 * 40, 2 * (495 + 800) + 20, 2 * (495 + 800) + 20, 2 * glass + corner,
         495 * 800 - 10 * 40},
        {"1250,400", "Studio", 200 * 370 + pi * 185 * 185 / 2, 200 + 370 + 200 + arc, 200 + arc, 0,
         200 * 370 + pi * 185 * 185 / 2},
    };
    for (const Room& r : rooms) room(r.point, r.use);
    const std::string dxf = throughTheHost("casa_etichette");
    ASSERT_EQ(hostOutput.find("Errore"), std::string::npos) << hostOutput;
    const Facts f = readFacts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.labels.size(), std::size(rooms));
    for (std::size_t i = 0; i < std::size(rooms); ++i) {
        const Room& r = rooms[i];
        const Label& l = f.labels[i];
        SCOPED_TRACE(r.use);
        EXPECT_EQ(l.layer, "EDFX2DDATIVANI$0");
        EXPECT_EQ(l.items, 30); // type, 25 values, leader, ceiling, two points
        EXPECT_NEAR(l.value(60), r.area, 1e-6 * r.area);
        EXPECT_NEAR(l.value(63), r.perimeter, 1e-9 * r.perimeter);
        EXPECT_NEAR(l.value(67), r.wallPerimeter, 1e-9 * r.perimeter);
        EXPECT_NEAR(l.value(61), r.lighting, 1e-9);
        EXPECT_NEAR(l.value(65), r.lighting, 1e-9); // the windows give no ventilating surface of their own
        EXPECT_NEAR(l.value(62), r.lighting, 1e-9); // one pane of the glass's area each
        EXPECT_EQ(l.value(70), 270.0);
        EXPECT_NEAR(l.value(68), r.area * 270, 1e-6 * r.area * 270);
        EXPECT_NEAR(l.value(69), r.area + r.perimeter * 270 - r.lighting, 1e-6 * r.area);
        EXPECT_EQ(l.text(75), r.use);
        EXPECT_EQ(l.value(78), static_cast<double>(i + 1));
        EXPECT_EQ(l.text(79), "Casa");
        EXPECT_EQ(l.values.at(26), "1"); // flat ceiling
        // The label shows them in metres with two decimals.
        EXPECT_EQ(l.attribs.at("SUPERFICIE"), fixed2(r.area * 1e-4));
        EXPECT_EQ(l.attribs.at("PERIMETRO"), fixed2(r.perimeter * 0.01));
        EXPECT_EQ(l.attribs.at("SUP_ILLUMINANTE"), fixed2(r.lighting * 1e-4));
        EXPECT_EQ(l.attribs.at("ALTEZZA"), "2.70");
        EXPECT_EQ(l.attribs.at("VOLUME"), fixed2(r.area * 270 * 1e-6));
        EXPECT_EQ(l.attribs.at("DESTINAZIONE"), r.use);
        EXPECT_EQ(l.attribs.at("NUMERO"), std::to_string(i + 1));
        // Its contour polyline encloses the room before the free pillar is taken off.
        ASSERT_TRUE(f.contours.count(l.contour)) << l.contour;
        EXPECT_NEAR(f.contours.at(l.contour), r.contourArea, 1e-6 * r.contourArea);
    }
    // The door of the kitchen, the windows of the living room, the arched opening of the
    // study: each on its room's side.
    const std::map<std::string, std::string> openings = {
        {"6F", "1 S:Cucina 0 S:"}, {"92", "3 S:Soggiorno 0 S:"}, {"B2", "3 S:Soggiorno 0 S:"},
        {"CB", "3 S:Soggiorno 0 S:"}, {"10B", "4 S:Studio 0 S:"}};
    for (const auto& [handle, items] : openings) {
        ASSERT_TRUE(f.openings.count(handle)) << handle;
        EXPECT_EQ(f.openings.at(handle), items) << handle;
    }
    // The plot shows the labels.
    const auto texts = cadhost_test::svgElements(
        cadhost_test::parseSvg(cadhost_test::readFile(cadhost_test::scratchDir() + "/casa_etichette.svg")), "text");
    for (const Room& r : rooms) {
        const std::string area = fixed2(r.area * 1e-4);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == area; })) << area;
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == r.use; })) << r.use;
    }
}

TEST_F(HouseRooms, ARoomUnderAPitchHasTheVolumeOfAPrismUnderAPlane)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    open(houseDrawing());
    // A pitch over the kitchen rising 30 degrees to the north from 300 at its south wall.
    rooftest::ElementSpec pitch;
    pitch.rings = {rooftest::onPitch({{-30, -30}, {525, -30}, {525, 425}, {-30, 425}}, {0, 0, 0}, 0.0, 30.0, 300.0)};
    ads_name element;
    rooftest::makeElement(pitch, element);
    setSetupShort(270, 1); // the triangles drawn
    room("250,200", "Soffitta", "UNITAMBV");
    const std::string report = cadhost_test::scratchDir() + "/casa_triangoli.txt";
    std::filesystem::remove(report);
    const std::string dxf = throughTheHost("casa_sottotetto", "SREPTRIANG\n" + report + "\n");
    ASSERT_EQ(hostOutput.find("Errore"), std::string::npos) << hostOutput;
    const Facts f = readFacts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.labels.size(), 1u);
    const Label& l = f.labels[0];
    // The floor 495 x 395 under the plane: the mean height is the plane's at its centre.
    const double mean = 300 + std::tan(30 * gPi / 180) * 395 / 2;
    const double area = 495 * 395 - 30 * 40;
    EXPECT_NEAR(l.value(70), mean, 1e-6);
    EXPECT_NEAR(l.value(68), area * mean, 1e-6 * area * mean);
    EXPECT_EQ(l.values.at(26), "0"); // measured under the roof
    // The walls under the pitch: the south one at 300, the north one at h(395), the sides at
    // the mean.
    const double north = 300 + std::tan(30 * gPi / 180) * 395;
    EXPECT_NEAR(l.value(69), 495 * 300 + 495 * north + 2 * 395 * mean, 1e-6 * 495 * north);
    // Its triangles cover the floor and hold the prism's volume; the report lists them.
    double triangleArea = 0, triangleVolume = 0;
    for (const std::string& t : f.triangles) {
        std::istringstream w(t);
        std::string tag, roomNumber, number;
        double a, v;
        w >> tag >> roomNumber >> number >> a >> v;
        triangleArea += a;
        triangleVolume += v;
    }
    EXPECT_NEAR(triangleArea, 495 * 395, 1e-6);
    EXPECT_NEAR(triangleVolume, 495 * 395 * mean, 1e-6 * 495 * 395 * mean);
    EXPECT_NE(hostOutput.find(std::to_string(f.triangles.size()) + " triangoli estratti"), std::string::npos)
        << hostOutput;
    std::string bytes;
    ASSERT_TRUE(readFileBytes(report, bytes));
    EXPECT_NE(bytes.find("Unit\xE0 immobiliare:Casa\t\tVano numero:1\r\n"), std::string::npos) << bytes;
}

TEST_F(HouseRooms, ThePrintScaleUpdateOfTheModuleRebuildsTheLabelsAndTheirTable)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    open(houseDrawing());
    room("250,200", "Cucina");
    room("1250,400", "Studio");
    const std::string drawing50 = throughTheHost("casa_scala50", "TOTAB\n1700,905\n");
    const Facts at50 = readFacts(drawing50);
    // The console host's module changes the print scale to 1:100 with the room texts ticked.
    const Facts at100 =
        readFacts(throughTheHost("casa_scala100", "FSCALA\n@select 1047 100\n@check 1039 1\n@ok\n", drawing50));
    ASSERT_EQ(at50.labels.size(), 2u);
    ASSERT_EQ(at100.labels.size(), 2u) << hostOutput;
    for (std::size_t i = 0; i < 2; ++i) {
        const Label &before = at50.labels[i], &after = at100.labels[i];
        EXPECT_NE(after.handle, before.handle);
        EXPECT_EQ(after.values, before.values);
        EXPECT_EQ(after.attribs, before.attribs);
        EXPECT_DOUBLE_EQ(after.textHeight, 2 * before.textHeight);
    }
    // The table's head and total are made again too, the rows with their labels.
    ASSERT_EQ(at50.heads.size(), 1u);
    ASSERT_EQ(at100.heads.size(), 1u);
    EXPECT_NE(at100.heads[0].handle, at50.heads[0].handle);
    EXPECT_EQ(at100.heads[0].items, at50.heads[0].items);
    ASSERT_EQ(at50.totals.size(), 1u);
    ASSERT_EQ(at100.totals.size(), 1u);
    EXPECT_NE(at100.totals[0].handle, at50.totals[0].handle);
    EXPECT_EQ(at100.totals[0].attribs, at50.totals[0].attribs);
    EXPECT_EQ(at100.rows.size(), 2u);
}

TEST_F(HouseRooms, APointInNoRoomWritesNothingAndUndoGivesTheDrawingBack)
{
    open(houseDrawing());
    // The table's head placed, the room given up at its point.
    run({"UNITAMB", "@set 154 Casa", "@ok", kTablePoint, "", "*cancel*"});
    tablePlaced = true;
    const std::string dir = cadhost_test::scratchDir();
    save(dir + "/casa_prima.dxf");
    run(roomLines("2000,2000", "Cucina"));
    EXPECT_NE(output().find("Il punto selezionato non è interno ad un vano chiuso"), std::string::npos) << output();
    save(dir + "/casa_fuori.dxf");
    EXPECT_EQ(cadhost_test::savedDrawingPart(dir + "/casa_fuori.dxf"),
              cadhost_test::savedDrawingPart(dir + "/casa_prima.dxf"));

    setSetupShort(130, 1);
    const std::string before = dir + "/casa_prima_stanza.dxf";
    save(before);
    run(roomLines("750,400", "Soggiorno"));
    save(dir + "/casa_stanza.dxf");
    EXPECT_NE(cadhost_test::savedDrawingPart(dir + "/casa_stanza.dxf"), cadhost_test::savedDrawingPart(before));
    run({"U"});
    save(dir + "/casa_annullata.dxf");
    EXPECT_TRUE(cadhost_test::savedDrawingPart(dir + "/casa_annullata.dxf") == cadhost_test::savedDrawingPart(before));
}

} // namespace
