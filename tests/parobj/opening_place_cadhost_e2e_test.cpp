// Openings of the library put by OGGETTO on the example house, and moved, turned and copied by
// the host's MOVE, ROTATE and COPY, through the console host: a place off its wall, across a
// junction or over another opening is refused with its reason and asked again (OGGETTO) or
// undone (the host's commands); a valid one cuts the walls there and the opening's record
// follows it. Each drawing read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

// The openings (handle, insertion, rotation, the middle of their record's points) and the
// wall faces (LINE ends, ARC radius and angles), rounded to 0.1.
const char* kReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
def r(v):
    return "%.1f" % (round(v, 1) + 0)
for e in doc.modelspace():
    t = e.dxftype()
    if t == "INSERT" and e.has_xdata("EDFX5$_$TAG3DISTR-"):
        pts = [v.value for v in e.get_xdata("EDFX5$_$TAG3DISTR-") if v.code == 1011]
        mx = sum(p[0] for p in pts) / len(pts)
        my = sum(p[1] for p in pts) / len(pts)
        print("OPENING", e.dxf.handle, r(e.dxf.insert[0]), r(e.dxf.insert[1]), r(e.dxf.rotation % 360), r(mx), r(my))
    elif e.dxf.layer.startswith("EDFX2DMURI") and t == "LINE":
        a, b = sorted([(r(e.dxf.start[0]), r(e.dxf.start[1])), (r(e.dxf.end[0]), r(e.dxf.end[1]))],
                      key=lambda p: (float(p[0]), float(p[1])))
        print("LINE", a[0], a[1], b[0], b[1])
    elif e.dxf.layer.startswith("EDFX2DMURI") and t == "ARC":
        print("ARC", r(e.dxf.radius), r(e.dxf.start_angle), r(e.dxf.end_angle))
)PY";

struct Saved {
    std::multiset<std::string> walls;
    std::map<std::string, std::string> openings; // handle -> "x y rotation mx my"
};

Saved readBack(const std::string& dxf)
{
    const std::string py = cadhost_test::scratchDir() + "/opening_place_reader.py";
    cadhost_test::writeFile(py, kReader);
    const dxfcheck::Run r = dxfcheck::python({py, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    Saved s;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("OPENING ", 0) == 0) {
            std::istringstream w(line.substr(8));
            std::string handle, rest;
            w >> handle;
            std::getline(w, rest);
            s.openings[handle] = rest.substr(1);
        } else {
            s.walls.insert(line);
        }
    }
    return s;
}

// The faces one drawing has and the other has not.
std::multiset<std::string> minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b)
{
    std::multiset<std::string> d = a;
    for (const std::string& x : b)
        if (auto it = d.find(x); it != d.end()) d.erase(it);
    return d;
}

// The handle of the house's opening at that insertion point.
std::string handleAt(const Saved& s, const std::string& at)
{
    for (const auto& [h, where] : s.openings)
        if (where.rfind(at + " ", 0) == 0) return h;
    return {};
}

class OpeningPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
        house = readBack(houserun::houseDrawing());
        door = handleAt(house, "180.0 0.0");
        arch = handleAt(house, "1300.0 400.0");
        ASSERT_FALSE(door.empty());
        ASSERT_FALSE(arch.empty());
    }
    Saved house;
    std::string door, arch;
};

struct PlaceCase {
    const char* what;
    std::string script;
    std::vector<std::string> said; // in this order in the output, once each
    int newOpenings;
    std::multiset<std::string> gone, added; // wall faces against the house
};

// The house's bottom wall: inner face 0..495 cut by the door at 100..180, outer face at y -30
// cut likewise; the partition meets the inner face at 495..505.
TEST_F(OpeningPlaceTest, OggettoRefusesAPlaceOffItsFaceAcrossAJunctionOrOverAnOpeningAndAsksAgain)
{
    const std::string farMsg = "L'apertura esce dal muro";
    const std::vector<PlaceCase> cases = {
        // 600 back from the face's end at 495 lands outside the house: refused; 100 fits.
        {"outside the house", "OGGETTO\nPORTA1A\n450,0\n600\n100\n", {farMsg}, 1,
         {"LINE 180.0 0.0 495.0 0.0", "LINE 180.0 -30.0 900.0 -30.0"},
         {"LINE 180.0 0.0 315.0 0.0", "LINE 395.0 0.0 495.0 0.0", "LINE 180.0 -30.0 315.0 -30.0",
          "LINE 395.0 -30.0 900.0 -30.0"}},
        // 280 from the door's jamb at 180 gives 460..540, across the partition at 495..505.
        {"across the T junction", "OGGETTO\nPORTA1A\n300,0\n280\n200\n",
         {"L'apertura attraversa l'incrocio con un altro muro"}, 1,
         {"LINE 180.0 0.0 495.0 0.0", "LINE 180.0 -30.0 900.0 -30.0"},
         {"LINE 180.0 0.0 380.0 0.0", "LINE 460.0 0.0 495.0 0.0", "LINE 180.0 -30.0 380.0 -30.0",
          "LINE 460.0 -30.0 900.0 -30.0"}},
        // A window slid past the face's end at 900 into the corner window.
        {"over the corner window", "OGGETTO\nFINESTRA1\n850,0\n-50\n10\n",
         {"L'apertura si sovrappone a un'altra apertura"}, 1,
         {"LINE 505.0 0.0 900.0 0.0", "LINE 180.0 -30.0 900.0 -30.0"},
         {"LINE 505.0 0.0 790.0 0.0", "LINE 890.0 0.0 900.0 0.0", "LINE 180.0 -30.0 790.0 -30.0",
          "LINE 890.0 -30.0 900.0 -30.0"}},
        // The arch turned to 180 deg lies where the curved wall is not; at 300 deg it cuts.
        {"arch off its arc", "OGGETTO\nVANOARCO\n1392.5,239.8\n180\n300\n", {farMsg}, 1,
         {"ARC 185.0 270.0 344.3", "ARC 215.0 270.0 344.3"},
         {"ARC 185.0 270.0 284.3", "ARC 185.0 315.7 344.3", "ARC 215.0 270.0 284.3", "ARC 215.0 315.7 344.3"}},
        // The door has no fixed point on the other face: the reference stays at the face's end
        // and the door is measured from there.
        {"reference the door lacks", "OGGETTO\nPORTA1A\n300,0\nRiferimento\n200\n",
         {"L'oggetto non ha un punto fisso per misurare da quel riferimento: il riferimento non cambia"}, 1,
         {"LINE 180.0 0.0 495.0 0.0", "LINE 180.0 -30.0 900.0 -30.0"},
         {"LINE 180.0 0.0 380.0 0.0", "LINE 460.0 0.0 495.0 0.0", "LINE 180.0 -30.0 380.0 -30.0",
          "LINE 460.0 -30.0 900.0 -30.0"}},
    };
    for (const PlaceCase& k : cases) {
        SCOPED_TRACE(k.what);
        cadhost_test::HostRun run;
        const std::string dxf =
            houserun::runOn("opening_place_" + std::to_string(&k - cases.data()), k.script, houserun::houseDrawing(), &run);
        EXPECT_TRUE(cadhost_test::inOrder(run.out, k.said)) << run.out;
        for (const std::string& t : k.said) EXPECT_EQ(houserun::occurrences(run.out, t), 1) << t << run.out;
        const Saved after = readBack(dxf);
        EXPECT_EQ(after.openings.size(), house.openings.size() + k.newOpenings);
        EXPECT_EQ(minus(house.walls, after.walls), k.gone);
        EXPECT_EQ(minus(after.walls, house.walls), k.added);
    }
}

struct EditCase {
    const char* what;
    std::string script;
    const char* said; // empty: no message
    std::string moved; // the edited opening's "x y rotation mx my" after, empty: as before
    int openings;      // against the house
    std::multiset<std::string> gone, added;
};

TEST_F(OpeningPlaceTest, MoveRotateAndCopyCutTheWallsAtTheNewPlaceOrRefuseIt)
{
    const std::string d = "#" + door + "\n\n", a = "#" + arch + "\n\n";
    const std::vector<EditCase> cases = {
        // 200 along: the old gap closes, the door cuts 300..380, its record goes with it.
        {"MOVE along the wall", "MOVE\n" + d + "0,0\n200,0\n", "", "380.0 0.0 180.0", 0,
         {"LINE 0.0 0.0 100.0 0.0", "LINE 180.0 0.0 495.0 0.0", "LINE -30.0 -30.0 100.0 -30.0",
          "LINE 180.0 -30.0 900.0 -30.0"},
         {"LINE 0.0 0.0 300.0 0.0", "LINE 380.0 0.0 495.0 0.0", "LINE -30.0 -30.0 300.0 -30.0",
          "LINE 380.0 -30.0 900.0 -30.0"}},
        // 350 along lands across the partition: back where it was, walls as they were.
        {"MOVE across the junction", "MOVE\n" + d + "0,0\n350,0\n",
         "L'apertura attraversa l'incrocio con un altro muro: l'apertura torna al suo posto", "", 0, {}, {}},
        // Into the middle of the room: no wall there.
        {"MOVE off the wall", "MOVE\n" + d + "0,0\n0,200\n", "L'apertura esce dal muro: l'apertura torna al suo posto", "",
         0, {}, {}},
        // A copy 200 along cuts its own gap and leaves the door's.
        {"COPY along the wall", "COPY\n" + d + "0,0\n200,0\n", "", "", 1, {"LINE 180.0 0.0 495.0 0.0", "LINE 180.0 -30.0 900.0 -30.0"},
         {"LINE 180.0 0.0 300.0 0.0", "LINE 380.0 0.0 495.0 0.0", "LINE 180.0 -30.0 300.0 -30.0",
          "LINE 380.0 -30.0 900.0 -30.0"}},
        // A copy over the door itself: erased.
        {"COPY over the door", "COPY\n" + d + "0,0\n50,0\n",
         "L'apertura si sovrappone a un'altra apertura: la copia dell'apertura non è stata inserita", "", 0, {}, {}},
        // The arch turned about the wall's centre to 300 deg.
        {"ROTATE the arch", "ROTATE\n" + a + "1300,400\n-60\n", "", "", 0,
         {"ARC 185.0 270.0 344.3", "ARC 185.0 15.7 90.0", "ARC 215.0 270.0 344.3", "ARC 215.0 15.7 90.0"},
         {"ARC 185.0 270.0 284.3", "ARC 185.0 315.7 90.0", "ARC 215.0 270.0 284.3", "ARC 215.0 315.7 90.0"}},
        // Undone, the move leaves the house as it was.
        {"MOVE and U", "MOVE\n" + d + "0,0\n200,0\nU\n", "", "", 0, {}, {}},
    };
    for (const EditCase& k : cases) {
        SCOPED_TRACE(k.what);
        cadhost_test::HostRun run;
        const std::string dxf =
            houserun::runOn("opening_edit_" + std::to_string(&k - cases.data()), k.script, houserun::houseDrawing(), &run);
        if (*k.said) {
            EXPECT_NE(run.out.find(k.said), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out.find("L'apertura"), std::string::npos) << run.out;
        }
        const Saved after = readBack(dxf);
        EXPECT_EQ(after.openings.size(), house.openings.size() + k.openings);
        EXPECT_EQ(minus(house.walls, after.walls), k.gone);
        EXPECT_EQ(minus(after.walls, house.walls), k.added);
        if (!after.openings.count(door)) continue;
        // The door's record stays with its INSERT: the middle of its points lies where it lay
        // from the insertion point at the start.
        const std::string at = after.openings.at(door);
        if (!k.moved.empty()) {
            EXPECT_EQ(at.substr(0, k.moved.size()), k.moved);
        }
        std::istringstream w(at);
        double x, y, rot, mx, my;
        w >> x >> y >> rot >> mx >> my;
        std::istringstream w0(house.openings.at(door));
        double x0, y0, rot0, mx0, my0;
        w0 >> x0 >> y0 >> rot0 >> mx0 >> my0;
        EXPECT_NEAR(mx - x, mx0 - x0, 0.11);
        EXPECT_NEAR(my - y, my0 - y0, 0.11);
    }
}

// The whole house moved: the walls take the openings' gaps with them, nothing is joined or
// cut again, and every record follows its opening.
TEST_F(OpeningPlaceTest, MovingTheHouseWithItsOpeningsKeepsTheirGaps)
{
    cadhost_test::HostRun run;
    const std::string dxf = houserun::runOn("opening_edit_house", "MOVE\nALL\n\n0,0\n2000,500\n", houserun::houseDrawing(), &run);
    EXPECT_EQ(run.out.find("L'apertura"), std::string::npos) << run.out;
    const Saved after = readBack(dxf);
    std::multiset<std::string> shifted;
    for (const std::string& l : house.walls) {
        std::istringstream w(l);
        std::string type;
        w >> type;
        char b[160];
        if (type == "LINE") {
            double x1, y1, x2, y2;
            w >> x1 >> y1 >> x2 >> y2;
            std::snprintf(b, sizeof b, "LINE %.1f %.1f %.1f %.1f", x1 + 2000, y1 + 500, x2 + 2000, y2 + 500);
        } else {
            std::snprintf(b, sizeof b, "%s", l.c_str());
        }
        shifted.insert(b);
    }
    EXPECT_EQ(after.walls, shifted);
    ASSERT_EQ(after.openings.size(), house.openings.size());
    for (const auto& [h, where] : house.openings) {
        ASSERT_TRUE(after.openings.count(h)) << h;
        double x0, y0, r0, mx0, my0, x, y, r, mx, my;
        std::istringstream(where) >> x0 >> y0 >> r0 >> mx0 >> my0;
        std::istringstream(after.openings.at(h)) >> x >> y >> r >> mx >> my;
        EXPECT_NEAR(x - x0, 2000, 0.11) << h;
        EXPECT_NEAR(mx - mx0, 2000, 0.11) << h;
        EXPECT_NEAR(my - my0, 500, 0.11) << h;
    }
}

// A room turned by 30 deg far from the house: the door slid past the wall's end is refused,
// the one within it cuts both faces by its width.
// A door measured from the facade's end ("Facciata") stands at the end the row has when it is
// put: a wall drawn on past the end between two doors picked on one face moves the second one
// with it.
TEST_F(OpeningPlaceTest, MeasuredFromTheFacadeEndOfARowThatGrew)
{
    const std::string muro =
        "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n";
    // The picks lie nearer the face's end than its start: the reference is the facade's end.
    const std::string script = muro + "0,0\n400,0\n\n" + muro +
                               "400,0\n800,0\n\nOGGETTO\nPORTA1A\n300,0\nFacciata\n0\n" + muro +
                               "800,0\n1200,0\n\nOGGETTO\nPORTA1A\n350,0\nFacciata\n0\n";
    cadhost_test::HostRun run;
    const Saved after = readBack(houserun::runOn("opening_row_grew", script, "", &run));
    EXPECT_EQ(houserun::occurrences(run.out, "L'apertura si sovrappone a un'altra apertura"), 0) << run.out;
    std::multiset<std::string> inserts;
    for (const auto& [h, where] : after.openings) inserts.insert(where.substr(0, where.find(' ', where.find(' ') + 1)));
    EXPECT_EQ(inserts, (std::multiset<std::string>{"800.0 0.0", "1200.0 0.0"}));
    EXPECT_EQ(after.walls, (std::multiset<std::string>{"LINE 0.0 0.0 400.0 0.0", "LINE 0.0 -30.0 400.0 -30.0",
                                                       "LINE 400.0 0.0 720.0 0.0", "LINE 400.0 -30.0 720.0 -30.0",
                                                       "LINE 800.0 0.0 1120.0 0.0", "LINE 800.0 -30.0 1120.0 -30.0"}));
}

TEST_F(OpeningPlaceTest, OnATurnedWallAwayFromTheHouse)
{
    const std::string room = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n"
                             "@click 1072\n3000,1000\n3519.615,1300\n3319.615,1646.41\n2800,1346.41\nChiusura\n";
    const std::string base = houserun::runOn("opening_turned_room", room, houserun::houseDrawing());
    const Saved before = readBack(base);
    cadhost_test::HostRun run;
    const std::string dxf =
        houserun::runOn("opening_turned_door", "OGGETTO\nPORTA1A\n3259.808,1150\n700\n100\n", base, &run);
    EXPECT_EQ(houserun::occurrences(run.out, "L'apertura esce dal muro"), 1) << run.out;
    const Saved after = readBack(dxf);
    EXPECT_EQ(after.openings.size(), before.openings.size() + 1);
    const std::multiset<std::string> gone = minus(before.walls, after.walls), added = minus(after.walls, before.walls);
    ASSERT_EQ(gone.size(), 2u);
    ASSERT_EQ(added.size(), 4u);
    // Each face loses the door's 80 and keeps its direction.
    double goneLength = 0, addedLength = 0;
    for (const auto* set : {&gone, &added})
        for (const std::string& l : *set) {
            std::istringstream w(l);
            std::string type;
            double x1, y1, x2, y2;
            w >> type >> x1 >> y1 >> x2 >> y2;
            EXPECT_NEAR(std::atan2(y2 - y1, x2 - x1) * 180 / std::numbers::pi, 30.0, 0.1) << l;
            (set == &gone ? goneLength : addedLength) += std::hypot(x2 - x1, y2 - y1);
        }
    EXPECT_NEAR(goneLength - addedLength, 160.0, 0.5);
}

} // namespace
