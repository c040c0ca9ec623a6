// TRIMOGGETTI as a user types it in the console host, the saved drawing read back by ezdxf
// (audit clean) with every INSERT shown in world coordinates (trim_dump.py). The piece of
// trim_fixture.py holds every kind the cut meets; it is inserted twice at (1000, 500) turned
// by 90 degrees, so that the plane through block x = 50 is the world line y = 550 and the side
// removed is y > 550.
//   ./dev run build/tests/scratch/test_drafting_e2e/trim_piece.dxf --svg t.svg   to look at it
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/drafting/drafting_host_run.h"
#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

struct Shown {
    std::string type, layer, text;
    std::vector<double> v;
};
struct InsertShown {
    std::string handle, block;
    std::vector<Shown> entities;
};
struct Dump {
    std::vector<InsertShown> inserts;
    std::vector<std::string> blocks;
    std::string raw;
};

Dump dumpOf(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({std::string(EDFX_SOURCE_DIR) + "/tests/drafting/trim_dump.py", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    Dump d;
    d.raw = r.out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Shown s;
        l >> s.type;
        if (s.type == "INSERT") {
            d.inserts.emplace_back();
            l >> d.inserts.back().handle >> d.inserts.back().block;
            continue;
        }
        if (s.type == "BLOCKS") {
            for (std::string b; l >> b;) d.blocks.push_back(b);
            continue;
        }
        l >> s.layer;
        if (s.type == "TEXT") l >> s.text;
        for (std::string w; l >> w;)
            if (w != "|") s.v.push_back(std::stod(w));
        if (!d.inserts.empty()) d.inserts.back().entities.push_back(s);
    }
    return d;
}

const std::string& pieceDrawing()
{
    static std::string dxf;
    if (dxf.empty()) {
        // One a process: ctest runs the tests of this program at once, each in its own.
        dxf = cadhost_test::scratchDir() + "/trim_fixture_" + std::to_string(getpid()) + ".dxf";
        const dxfcheck::Run r =
            dxfcheck::python({std::string(EDFX_SOURCE_DIR) + "/tests/drafting/trim_fixture.py", dxf});
        EXPECT_TRUE(r.ok()) << r.out << r.err;
    }
    return dxf;
}

std::string run(const std::string& name, const std::string& script, std::string* out = nullptr,
                const std::string& drawing = "")
{
    return drafting_test::runScript(name, script, out, drawing.empty() ? pieceDrawing() : drawing, true);
}

// The world points an entity shows (the arcs' and circles' centres left out: they may lie
// beyond the cut while every point of the curve lies before it).
std::vector<std::array<double, 3>> pointsOf(const Shown& s)
{
    std::vector<std::array<double, 3>> p;
    if (s.type == "LINE" || s.type == "3DFACE" || s.type == "HATCH" || s.type == "TEXT" || s.type == "POINT") {
        for (std::size_t i = s.type == "3DFACE" ? 1 : 0; i + 2 < s.v.size(); i += 3)
            p.push_back({s.v[i], s.v[i + 1], s.v[i + 2]});
    } else if (s.type == "LWPOLYLINE") {
        for (std::size_t i = 1; i + 2 < s.v.size(); i += 3) p.push_back({s.v[i], s.v[i + 1], 0});
    } else if (s.type == "ARC") {
        const double end = s.v[5] < s.v[4] ? s.v[5] + 360 : s.v[5]; // counter-clockwise from the start
        for (double a : {s.v[4], (s.v[4] + end) / 2, end}) {
            const double r = a * 3.14159265358979323846 / 180;
            p.push_back({s.v[0] + s.v[3] * std::cos(r), s.v[1] + s.v[3] * std::sin(r), s.v[2]});
        }
    }
    return p;
}

// Twice the area of a 3DFACE's quad (two triangles), in space.
double faceArea(const Shown& f)
{
    const auto c = [&](int i, int k) { return f.v[1 + 3 * i + k]; };
    double area = 0;
    for (int t : {1, 2}) {
        double u[3], w[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = c(t, k) - c(0, k);
            w[k] = c(t + 1, k) - c(0, k);
        }
        area += std::hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]) / 2;
    }
    return area;
}

std::map<std::string, int> countByTypeAndLayer(const InsertShown& in)
{
    std::map<std::string, int> n;
    for (const Shown& s : in.entities) ++n[s.type + " " + s.layer];
    return n;
}

const std::string kCut = "TRIMOGGETTI\n900,550\n1100,550\n1000,700\n";

TEST(TrimObjects, ThePieceKeepsEveryKindOnTheKeptSideWithTheCapsAndTheSectionLine)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::string out;
    const Dump d = dumpOf(run("trim_piece", kCut + "#4B\n\n", &out));
    ASSERT_EQ(d.inserts.size(), 2u) << d.raw;
    const InsertShown& cut = d.inserts[0];
    const InsertShown& other = d.inserts[1];
    EXPECT_NE(cut.block, other.block);
    // The text across the cut cannot be cut: kept whole and said so.
    EXPECT_NE(out.find("lasciati interi (non tagliabili): 1"), std::string::npos) << out;
    double caps = 0;
    for (const Shown& s : cut.entities) {
        SCOPED_TRACE(s.type + " " + s.layer);
        if (!(s.type == "TEXT" && s.text == "ATTRAVERSA")) {
            for (const auto& p : pointsOf(s)) EXPECT_LE(p[1], 550 + 1e-6);
        }
        if (s.layer == "3DTAGLIATO") {
            caps += faceArea(s);
            for (const auto& p : pointsOf(s)) EXPECT_NEAR(p[1], 550, 1e-9);
        }
    }
    // The box 60 x 50 and the nested box 20 x 20 across the plane, worked out by hand.
    EXPECT_NEAR(caps, 60 * 50 + 20 * 20, 1e-6);
    const std::map<std::string, int> kinds = countByTypeAndLayer(cut);
    const std::map<std::string, int> want = {
        {"3DFACE SCATOLA", 9},       // 6 faces: the far one gone, four split in two triangles
        {"3DFACE INTERNO", 9},       // the nested box, in a block of its own
        {"3DFACE 3DTAGLIATO", 4},    // two triangles per cap
        {"LINE EDFX2DMURI$300", 1},  // the sloped line
        {"LINE EDFX2DTAGLIATO$300", 1}, // the section line, on the storey of the first cut line
        {"ARC ARCHI", 2},            // the arc and what is left of the circle
        {"LWPOLYLINE POLI", 1},      // the closed outline, open now, through its first vertex
        {"HATCH TRATT", 1},
        {"TEXT TESTI", 2},
    };
    EXPECT_EQ(kinds, want) << d.raw;
    for (const Shown& s : cut.entities) {
        if (s.type == "LINE" && s.layer == "EDFX2DMURI$300") {
            // (-20, 30, 0) to (120, 30, 70) meets block x = 50 halfway, at height 35.
            EXPECT_NEAR(s.v[3], 970, 1e-9);
            EXPECT_NEAR(s.v[4], 550, 1e-9);
            EXPECT_NEAR(s.v[5], 35, 1e-9);
        } else if (s.layer == "EDFX2DTAGLIATO$300") {
            // From the polyline's corner (block y 0) to the top of its arc segment (block y 110).
            const double lo = std::min(s.v[0], s.v[3]), hi = std::max(s.v[0], s.v[3]);
            EXPECT_NEAR(lo, 1000 - 110, 1e-9);
            EXPECT_NEAR(hi, 1000, 1e-9);
        } else if (s.type == "LWPOLYLINE") {
            ASSERT_EQ(s.v.size(), 1u + 4 * 3);
            EXPECT_EQ(s.v[0], 0); // open
            EXPECT_NEAR(s.v[3], std::tan(3.14159265358979323846 / 8), 1e-9); // a quarter of the half circle
        } else if (s.type == "HATCH") {
            EXPECT_EQ(s.v.size(), 12u); // 10..50 x 10..50 of the block: four corners
        }
    }
    // The other reference still shows the whole piece, and its block stays.
    EXPECT_EQ(countByTypeAndLayer(other)["3DFACE SCATOLA"], 6);
    EXPECT_NE(std::find(d.blocks.begin(), d.blocks.end(), other.block), d.blocks.end());
}

TEST(TrimObjects, TheReplacedBlockIsPurgedOnlyWhenNothingNamesItAndTheOtherSideIsKeptFromTheOtherPoint)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const Dump before = dumpOf(pieceDrawing());
    ASSERT_EQ(before.inserts.size(), 2u);
    const std::string old = before.inserts[0].block;
    // Both references cut, the side point across the line: the half y < 550 goes.
    const Dump d = dumpOf(run("trim_both", "TRIMOGGETTI\n900,550\n1100,550\n1000,400\nALL\n\n"));
    ASSERT_EQ(d.inserts.size(), 2u);
    EXPECT_EQ(std::find(d.blocks.begin(), d.blocks.end(), old), d.blocks.end()) << d.raw;
    for (const InsertShown& in : d.inserts)
        for (const Shown& s : in.entities)
            if (!(s.type == "TEXT" && s.text == "ATTRAVERSA")) {
                for (const auto& p : pointsOf(s)) EXPECT_GE(p[1], 550 - 1e-6) << s.type << " " << s.layer;
            }
}

TEST(TrimObjects, InputThatGivesNoCutChangesNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string original = dumpOf(pieceDrawing()).inserts[0].block;
    struct Row {
        const char* name;
        std::string script;
        const char* message; // "" for none
    };
    const Row rows[] = {
        {"trim_coincident", "TRIMOGGETTI\n900,550\n900,550\n", "Selezionare due punti non coincidenti"},
        {"trim_on_line", "TRIMOGGETTI\n900,550\n1100,550\n1050,550\n", "Il punto selezionato non può essere sulla linea."},
        {"trim_escape_side", "TRIMOGGETTI\n900,550\n1100,550\n*cancel*\n", ""},
        {"trim_escape_selection", kCut + "*cancel*\n", ""},
        {"trim_not_a_line", "TRIMOGGETTI\n\n#4B\n", "Oggetto selezionato non è una line valida."},
        {"trim_not_a_number", "TRIMOGGETTI\nmezzo\n*cancel*\n", ""},
        {"trim_no_insert", kCut + "W\n1200,1200\n1300,1300\n\n", ""},
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [&](const Row& r) {
        std::string out;
        const Dump d = dumpOf(run(r.name, r.script, &out));
        ASSERT_EQ(d.inserts.size(), 2u);
        EXPECT_EQ(d.inserts[0].block, original);
        EXPECT_EQ(d.inserts[1].block, original);
        if (*r.message) {
            EXPECT_NE(out.find(r.message), std::string::npos) << out;
        }
    });
}

} // namespace

namespace {

struct SectionCheck {
    double beyond = 1e300, cap = -1, section = -2;
    std::vector<std::string> lost;
};

SectionCheck sectionCheck(const std::string& before, const std::string& after, const std::string& insert,
                          const std::vector<std::string>& line)
{
    std::vector<std::string> args = {std::string(EDFX_SOURCE_DIR) + "/tests/drafting/trim_section.py", before, after,
                                     insert};
    args.insert(args.end(), line.begin(), line.end());
    const dxfcheck::Run r = dxfcheck::python(args);
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    SectionCheck c;
    std::istringstream in(r.out);
    for (std::string tag; in >> tag;) {
        if (tag == "BEYOND") in >> c.beyond;
        else if (tag == "CAP") in >> c.cap;
        else if (tag == "SECTION") in >> c.section;
        else if (tag == "LOST") {
            std::string t, l;
            in >> t >> l;
            c.lost.push_back(t + " " + l);
        }
    }
    return c;
}

TEST(TrimObjects, TheHousesStairPillarAndDoorAreCutWithCapsAsLargeAsTheirSections)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // A straight stair up +y from (600, 415) in the room at the upper right of the house.
    const std::string withStair = houserun::runOn(
        "trim_house_stair", "DEFSCALA\nLarghezza\n100\nPEdata\n30\n600,415\n600,715\nGenera\n@set 1158 300\n@ok\n",
        houserun::houseDrawing());
    struct Row {
        const char* name;
        const char* insert; // the INSERT at this point
        std::vector<std::string> line; // the cut line and the side point
        const char* crossing;          // a crossing window that takes it
        bool closedBodies;             // its faces close round what they hold
    };
    const Row rows[] = {
        {"stair", "@550,415", {"620", "300", "620", "800", "800", "550"}, "615,500\n625,510", true},
        {"pillar", "@500,600", {"507", "500", "507", "700", "600", "600"}, "505,595\n509,605", true},
        // The door's leaf is open at its ends: its cut edges close no ring, and it gets no cap.
        {"door", "@180,0", {"137", "-100", "137", "100", "0", "50"}, "135,-5\n139,5", false},
    };
    std::string script;
    for (const Row& r : rows)
        script += "TRIMOGGETTI\n" + r.line[0] + "," + r.line[1] + "\n" + r.line[2] + "," + r.line[3] + "\n" +
                  r.line[4] + "," + r.line[5] + "\nC\n" + r.crossing + "\n\n";
    cadhost_test::HostRun run;
    const std::string cut = houserun::runOn("trim_house", script, withStair, &run);
    EXPECT_EQ(run.out.find("Errore"), std::string::npos) << run.out;
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [&](const Row& r) {
        const SectionCheck c = sectionCheck(withStair, cut, r.insert, r.line);
        EXPECT_LE(c.beyond, 1e-6); // gTolerance of the centimetre drawing is 1e-3
        EXPECT_TRUE(c.lost.empty()) << c.lost.front();
        if (r.closedBodies) {
            EXPECT_GT(c.section, 1000);
            EXPECT_NEAR(c.cap, c.section, 1e-6 * c.section);
        } else {
            EXPECT_EQ(c.cap, 0);
        }
    });
}

} // namespace

namespace {

TEST(TrimObjects, AHollowBodyCutThroughItsCavityGetsACapWithAHole)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // A closed box 100 x 60 x 50 round a closed cavity 60 x 30 x 30, both of faces, in one block
    // at the origin; the plane x = 50 meets both.
    const std::string drawing = cadhost_test::scratchDir() + "/trim_hollow_fixture.dxf";
    const dxfcheck::Run made = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.new("R2013")
def box(blk, x0, y0, z0, x1, y1, z1):
    c = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    for q in [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]:
        blk.add_3dface([c[i] for i in q])
b = d.blocks.new_anonymous_block()
box(b, 0, 0, 0, 100, 60, 50)
box(b, 20, 15, 10, 80, 45, 40)
d.modelspace().add_blockref(b.name, (0, 0))
d.saveas(sys.argv[1])
)", drawing});
    ASSERT_TRUE(made.ok()) << made.err;
    const std::vector<std::string> line = {"50", "-100", "50", "200", "0", "30"};
    const std::string cut = run("trim_hollow", "TRIMOGGETTI\n50,-100\n50,200\n0,30\nALL\n\n", nullptr, drawing);
    const SectionCheck c = sectionCheck(drawing, cut, "@0,0", line);
    EXPECT_LE(c.beyond, 1e-6);
    EXPECT_NEAR(c.section, 60 * 50 - 30 * 30, 1e-6);
    EXPECT_NEAR(c.cap, c.section, 1e-6);
}

} // namespace
