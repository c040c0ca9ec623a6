// The bill of quantities measured on the example house of examples/casa.scr (drawn by the
// console host): floors, skirting and plaster of its rooms and the walls of each wall type
// measured into items as the expressions dialog measures them, each line evaluated against the
// figure worked out by hand, the items saved, read back by ezdxf and by a new run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/rbutil.h"
#include "projectdata/storeys.h"
#include "rooms/room_calc.h"
#include "quantities/quantity_items.h"
#include "quantities/quantity_measure.h"
#include "tests/rooms/room_house.h"
#include "tests/tools/dxf_check.h"

namespace {

using roomtest::RoomDrawing;

class HouseQuantities : public RoomDrawing {
protected:
    void SetUp() override { open(roomtest::houseDrawing()); }
    // Runs a measurement with the answers a user types at its prompts.
    template <class Fn>
    void measure(const std::vector<std::string>& answers, Fn&& fn)
    {
        for (const std::string& l : answers) session->input().push(l);
        fn();
    }
    double value(CDDCOMP& q, const std::string& line)
    {
        double v = 0.0;
        EXPECT_EQ(q.evaluateQuantityExpression(line, v), 1) << line;
        return v;
    }
    std::string lines(const AA_VOCECOMPUTO& item)
    {
        std::string s;
        for (const std::string& l : item.expressions) s += l + "\n";
        return s;
    }
};

TEST_F(HouseQuantities, FloorsSkirtingAndPlasterOfTheRoomsAsWorkedOutByHand)
{
    CDDCOMP q;
    const double f = q.unitFactor;
    const double h = getStoreyHeightAtLevel(0.0) * f;
    ASSERT_GT(h, 0.0);
    // Cucina 495 x 395 with the pillar of 30 x 40 standing in it; Camera 495 x 395 less the
    // corner the pillar on the partition takes (10 x 40).
    q.currentItem = &q.addItem("Pavimento", "", "", "");
    measure({"Punto", "250,200", "Punto", "250,600", ""}, [&] { measureRooms(q, RoomMeasure::Floor); });
    const std::vector<std::string>& floor = q.currentItem->expressions;
    ASSERT_EQ(floor.size(), 6u) << lines(*q.currentItem);
    EXPECT_EQ(floor[0], "*");
    EXPECT_NEAR(value(q, floor[1]), 4.95 * 3.95, 1e-9) << floor[1];
    EXPECT_EQ(floor[2], "*a detrarre");
    EXPECT_NEAR(value(q, floor[3]), -0.30 * 0.40, 1e-9) << floor[3];
    // The pillar on the partition is no deduction here: the contour goes round it.
    EXPECT_EQ(floor[4], "*");
    EXPECT_NEAR(value(q, floor[5]), 4.95 * 3.95 - 0.10 * 0.40, 1e-9) << floor[5];

    q.currentItem = &q.addItem("Battiscopa", "", "", "");
    measure({"Punto", "250,200", ""}, [&] { measureRooms(q, RoomMeasure::Skirting); });
    const std::vector<std::string>& skirting = q.currentItem->expressions;
    // The kitchen's door carries no width at the floor in its data: nothing is deducted.
    ASSERT_EQ(skirting.size(), 2u) << lines(*q.currentItem);
    EXPECT_NEAR(value(q, skirting[1]), 4.95 + 3.95 + 4.95 + 3.95, 1e-9) << skirting[1];

    // The living room: 495 x 800 less the pillar's corner, its sides with the pillar's two
    // faces of 10, its windows deducted as the room measurement deducts them from its plaster.
    q.currentItem = &q.addItem("Intonaco", "", "", "");
    measure({"Punto", "750,400", ""}, [&] { measureRooms(q, RoomMeasure::Plaster); });
    const std::vector<std::string>& plaster = q.currentItem->expressions;
    ASSERT_EQ(plaster.size(), 5u) << lines(*q.currentItem);
    EXPECT_NEAR(value(q, plaster[1]), 4.95 * 8.00 - 0.10 * 0.40, 1e-9) << plaster[1];
    EXPECT_NEAR(value(q, plaster[2]), (2 * (4.95 + 8.00) + 0.20) * h, 1e-9) << plaster[2];
    EXPECT_EQ(plaster[2].substr(plaster[2].rfind(')')), ")*" + formatFixed(h, 2)) << plaster[2];
    EXPECT_EQ(plaster[3], "*a detrarre");
    CCALCVANI room;
    room.floorLevel = 0.0;
    CFACCIATE graph;
    buildRoomGraph(graph, 0.0);
    ASSERT_EQ(room.measureRoomAtPoint(OdGePoint3d(750, 400, 0), graph), 1);
    ASSERT_GT(room.plasterDeductions, 0.0);
    EXPECT_NEAR(value(q, plaster[4]), -room.plasterDeductions * f * f, 0.005 * 3) << plaster[4];
}

// Every room of the house, floor, skirting and plaster, against the figures by hand: the
// kitchen less its free pillar, the bedroom and the living room less the corner the pillar
// on the partition takes (and its two faces of 10 in their walls), the study of 200 x 370
// with the half circle of radius 185 over its curved wall, its open side closed by
// functional lines that carry no skirting or plaster.
TEST_F(HouseQuantities, EveryRoomsFloorSkirtingAndPlaster)
{
    struct Room {
        const char* point;
        double floor, sides; // m2 and m by hand
        double tolerance;    // of the printed terms (the arc's to two decimals)
    };
    const double pi = 3.14159265358979;
    const Room rooms[] = {
        {"250,200", 4.95 * 3.95 - 0.30 * 0.40, 2 * (4.95 + 3.95), 1e-9},
        {"250,600", 4.95 * 3.95 - 0.10 * 0.40, 2 * (4.95 + 3.95) + 0.20, 1e-9},
        {"750,400", 4.95 * 8.00 - 0.10 * 0.40, 2 * (4.95 + 8.00) + 0.20, 1e-9},
        {"1250,400", 2.00 * 3.70 + pi * 1.85 * 1.85 / 2, 2.00 + pi * 1.85, 0.02},
    };
    for (const Room& r : rooms) {
        CDDCOMP q;
        const double h = std::stod(formatFixed(getStoreyHeightAtLevel(0.0) * q.unitFactor, 2));
        auto sum = [&](const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
            double v = 0.0;
            for (std::size_t k = from; k < std::min(to, lines.size()); ++k)
                if (lines[k][0] != '*') v += value(q, lines[k]);
            return v;
        };
        q.currentItem = &q.addItem("Pavimento", "", "", "");
        measure({"Punto", r.point, ""}, [&] { measureRooms(q, RoomMeasure::Floor); });
        const std::vector<std::string> floor = q.currentItem->expressions;
        EXPECT_NEAR(sum(floor, 0, floor.size()), r.floor, r.tolerance) << r.point << "\n" << lines(*q.currentItem);
        q.currentItem = &q.addItem("Battiscopa", "", "", "");
        measure({"Punto", r.point, ""}, [&] { measureRooms(q, RoomMeasure::Skirting); });
        ASSERT_GE(q.currentItem->expressions.size(), 2u) << r.point;
        EXPECT_NEAR(value(q, q.currentItem->expressions[1]), r.sides, r.tolerance / 2) << r.point;
        q.currentItem = &q.addItem("Intonaco", "", "", "");
        measure({"Punto", r.point, ""}, [&] { measureRooms(q, RoomMeasure::Plaster); });
        const std::vector<std::string>& plaster = q.currentItem->expressions;
        ASSERT_GE(plaster.size(), 3u) << r.point;
        EXPECT_EQ(plaster[1], floor[1]) << r.point; // the ceiling is the floor's line
        EXPECT_NEAR(value(q, plaster[2]), r.sides * h, r.tolerance * h) << r.point << " " << plaster[2];
    }
}

// A room picked by its label: the label's comment line first, its height for the plaster; a
// wall face picked instead of a label is refused and the pick asked again; a point in no room
// is said and the next room asked for.
TEST_F(HouseQuantities, RoomsByTheirLabelsAndPicksThatAreNoRoom)
{
    run({"UNITAMB", "@select 1063 Cucina", "@set 154 Casa", "@set 155 270", "@ok", "1600,800", "", "250,200", "", ""});
    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, "EDFX5$_$ETICHETTEVANI-", RTNONE));
    ASSERT_EQ(gcedSSGet("X", nullptr, nullptr, filter.get(), ss), RTNORM) << output();
    ads_name label;
    gcedSSName(ss, 0, label);
    gcedSSFree(ss);
    OdRbList list(gcdbEntGet(label));
    const std::string handle = std::string("#") + findResbufByCode(list.get(), 5)->resval.rstring;

    CDDCOMP q;
    q.currentItem = &q.addItem("Intonaco", "", "", "");
    measure({"600,-30", handle, "Punto", "5000,5000", ""}, [&] { measureRooms(q, RoomMeasure::Plaster); });
    const std::vector<std::string>& l = q.currentItem->expressions;
    EXPECT_THAT(output(), ::testing::HasSubstr("Oggetto selezionato non è un'etichetta vano"));
    EXPECT_THAT(output(), ::testing::HasSubstr("Il punto o l'etichetta non sono all'interno di un vano chiuso"));
    ASSERT_EQ(l.size(), 4u) << lines(*q.currentItem);
    EXPECT_EQ(l[0], "*1/Casa Cucina");
    EXPECT_NEAR(value(q, l[1]), 4.95 * 3.95, 1e-9);
    EXPECT_NEAR(value(q, l[2]), 2 * (4.95 + 3.95) * 2.70, 1e-9) << l[2];
    EXPECT_EQ(l[3], "*"); // the point in no room: its comment, then nothing
}

TEST_F(HouseQuantities, WallsOfEachTypeAsLengthHeightAndThickness)
{
    CDDCOMP q;
    const double f = q.unitFactor;
    const std::string h = formatFixed(getStoreyHeightAtLevel(0.0) * f, 2);
    // Lengths by hand: the partition along x = 500 runs from the outer wall to the pillar at
    // 580 and from the pillar's 620 to 800; the other one 495 to the first. The outer walls
    // are 30 thick outside the rooms: faces of 1000 and 1060, 800 and 860.
    const std::map<std::string, std::pair<std::string, std::vector<std::string>>> types = {
        {"Tramezzo 10", {"0.10", {"1.80", "4.95", "5.80"}}},
        {"Muro esterno 30", {"0.30", {"10.30", "10.30", "8.30", "8.30"}}},
        // Its straight piece only: the wall model is made of straight faces.
        {"Muro in c.a. 30", {"0.30", {"2.00"}}},
    };
    for (const auto& [type, expected] : types) {
        q.currentItem = &q.addItem(type, "", "", "");
        measureWalls(q, WallMeasure::Volume);
        std::vector<std::string> lengths;
        for (const std::string& l : q.currentItem->expressions) {
            if (l.empty() || l[0] == '-') continue;
            const std::size_t a = l.find('*'), b = l.find('*', a + 1);
            ASSERT_NE(b, std::string::npos) << l;
            const std::string L = l.substr(0, a), H = l.substr(a + 1, b - a - 1), T = l.substr(b + 1);
            EXPECT_EQ(H, h) << l;
            EXPECT_EQ(T, expected.first) << l;
            EXPECT_NEAR(value(q, l), std::stod(L) * std::stod(H) * std::stod(T), 1e-12) << l;
            lengths.push_back(L);
        }
        std::sort(lengths.begin(), lengths.end());
        EXPECT_EQ(lengths, expected.second) << type << "\n" << lines(*q.currentItem);
    }
}

TEST_F(HouseQuantities, WallSurfacesAreTheVolumesWithoutTheirThickness)
{
    for (const char* type : {"Tramezzo 10", "Muro esterno 30"}) {
        CDDCOMP q;
        AA_VOCECOMPUTO& volume = q.addItem(type, "", "", "");
        q.currentItem = &volume;
        measureWalls(q, WallMeasure::Volume);
        AA_VOCECOMPUTO& surface = q.addItem(type, "", "", "");
        q.currentItem = &surface;
        measureWalls(q, WallMeasure::Surface);
        ASSERT_EQ(surface.expressions.size(), volume.expressions.size()) << type;
        const std::string t = std::string("*") + (type[0] == 'T' ? "0.10" : "0.30");
        for (std::size_t k = 0; k < volume.expressions.size(); ++k) {
            EXPECT_EQ(surface.expressions[k] + t, volume.expressions[k]) << type;
        }
    }
}

// The items as ezdxf finds them: one line per item INSERT, its texts joined by "|".
std::vector<std::string> itemsByEzdxf(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c",
                                              "import sys, ezdxf\n"
                                              "doc = ezdxf.readfile(sys.argv[1])\n"
                                              "for e in doc.modelspace().query('INSERT'):\n"
                                              "    if e.has_xdata('EDFX5$_$COMPUTO-'):\n"
                                              "        print('|'.join(v for c, v in e.get_xdata('EDFX5$_$COMPUTO-')))\n",
                                              dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(r.out.substr(at, nl - at));
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(HouseQuantities, MeasuredItemsAreSavedReopenedAndReadBackTheSame)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    std::vector<std::string> written;
    {
        CDDCOMP q;
        q.currentItem = &q.addItem("Pavimento", "Cucina", "m2", "");
        measure({"Punto", "250,200", ""}, [&] { measureRooms(q, RoomMeasure::Floor); });
        q.currentItem = &q.addItem("Tramezzo 10", "", "m3", "");
        measureWalls(q, WallMeasure::Volume);
        q.addDescription(0, "Pavimento");
        q.descriptionsChanged = true;
        ASSERT_EQ(q.writeComputoItems(), 0);
        for (const AA_VOCECOMPUTO& i : q.items) {
            std::string t = i.article + "|" + i.attribute1 + "|" + i.attribute2 + "|" + i.attribute3;
            for (auto l = i.expressions.rbegin(); l != i.expressions.rend(); ++l) t += "|" + *l;
            written.push_back(t);
        }
        std::sort(written.begin(), written.end());
    }
    const std::string dxf = cadhost_test::scratchDir() + "/casa_computo.dxf";
    save(dxf);
    EXPECT_EQ(itemsByEzdxf(dxf), written);
    const dxfcheck::Run audit = dxfcheck::ezdxfCheck(dxf);
    EXPECT_TRUE(audit.ok()) << audit.out << audit.err;

    open(dxf);
    CDDCOMP again;
    again.readComputoItems();
    std::vector<std::string> read;
    for (const AA_VOCECOMPUTO& i : again.items) {
        EXPECT_EQ(i.state, VOCE_LETTA);
        std::string t = i.article + "|" + i.attribute1 + "|" + i.attribute2 + "|" + i.attribute3;
        for (auto l = i.expressions.rbegin(); l != i.expressions.rend(); ++l) t += "|" + *l;
        read.push_back(t);
    }
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, written);
    EXPECT_EQ(again.descriptions[0], (std::vector<std::string>{"Pavimento"}));
}

} // namespace
