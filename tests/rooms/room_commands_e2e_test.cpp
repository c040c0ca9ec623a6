// The room commands on the example house, each pass run by the console host on the drawing the
// previous one saved, read back by ezdxf: every room labelled by UNITAMB into one table, totalled
// by TOTAB (the total is the sum of the rows, each row its room's label); a wall face moved and
// UNITAMBR recomputing every label, row and total; RINETIVANI renumbering rows with their labels;
// CNOMETAB renaming the table with its labels, rows and its one total; ESTRAIV writing the rooms
// into a csv file read by Python's csv module; VPIANO reporting the outer outline's area.
//   ./dev run build/tests/scratch/test_rooms_e2e/tabella_rinominata.dxf --svg t.svg   to look at it
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/rooms/room_facts.h"
#include "tests/rooms/room_fixture.h"

using namespace roomtest;

namespace {

constexpr const char* kHeadPick = "1700,905"; // on the head's upper line, above the title

// The rooms of the house: where they are picked, what they are called.
struct HouseRoom {
    const char* point;
    const char* use;
};
constexpr HouseRoom kRooms[] = {
    {"250,200", "Cucina"}, {"250,600", "Camera"}, {"750,400", "Soggiorno"}, {"1250,400", "Studio"}};

std::string fixed2(double v) { return formatCFixed(v, 2); }

// The console host on `from` with the script: the drawing it saves.
std::string hostPass(const std::string& name, const std::string& from, const std::string& script, std::string* out = nullptr)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::vector<std::string> extra = hostSupportArgs();
    for (const std::string& a : {std::string("--save"), dxf, std::string("--svg"),
                                 cadhost_test::scratchDir() + "/" + name + ".svg", from})
        extra.push_back(a);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, extra);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << r.out;
    if (out) *out = r.out;
    return dxf;
}

std::string labelRooms()
{
    std::string s;
    bool first = true;
    for (const HouseRoom& r : kRooms) {
        s += std::string("UNITAMB\n@select 1063 ") + r.use + "\n@set 154 Casa\n@set 155 270\n@ok\n";
        if (first) s += "1600,800\n\n"; // the table's head, placed with the first room
        first = false;
        s += std::string(r.point) + "\n\n\n";
    }
    return s;
}

const Label* labelOf(const Facts& f, const std::string& use)
{
    for (const Label& l : f.labels)
        if (l.text(75) == use) return &l;
    return nullptr;
}

// Every row shows its room's label, and the total the sum of the rows. The table's name as the
// facts give texts (spaces as "_").
void expectTableOfLabels(const Facts& f, const std::string& table)
{
    ASSERT_EQ(f.heads.size(), 1u);
    EXPECT_EQ(f.heads[0].items.at(1), "S:" + table);
    ASSERT_EQ(f.rows.size(), f.labels.size());
    double area = 0, volume = 0, lighting = 0;
    for (const Label& l : f.labels) {
        SCOPED_TRACE(l.text(75));
        EXPECT_EQ(l.text(79), table);
        const std::string number = std::to_string(static_cast<int>(l.value(78)));
        const TablePart* row = nullptr;
        for (const TablePart& r : f.rows)
            if (r.items.at(1) == number) row = &r;
        ASSERT_NE(row, nullptr) << number;
        EXPECT_EQ(row->items.at(0), "S:" + table);
        EXPECT_EQ(row->attribs.at("NUMERO"), number);
        EXPECT_EQ(row->attribs.at("DESTINAZIONE"), l.text(75));
        EXPECT_EQ(row->attribs.at("SUPERFICIE"), l.attribs.at("SUPERFICIE"));
        EXPECT_EQ(row->attribs.at("SUPERFICIE"), fixed2((l.value(60) + l.value(64)) * 1e-4));
        EXPECT_EQ(row->attribs.at("VOLUME"), l.attribs.at("VOLUME"));
        area += l.value(60) + l.value(64);
        volume += l.value(68);
        lighting += l.value(61);
    }
    ASSERT_EQ(f.totals.size(), 1u);
    EXPECT_EQ(f.totals[0].items.at(1), "S:" + table);
    EXPECT_EQ(f.totals[0].attribs.at("SUPERFICIE"), fixed2(area * 1e-4));
    EXPECT_EQ(f.totals[0].attribs.at("VOLUME"), fixed2(volume * 1e-6));
    EXPECT_EQ(f.totals[0].attribs.at("SUP_ILLUMINANTE"), fixed2(lighting * 1e-4));
}

class RoomCommandsHouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    }
};

TEST_F(RoomCommandsHouse, TableTotalledRecomputedRenumberedRenamedAndExtracted)
{
    // Every room labelled into the table "Casa", then totalled.
    const std::string labelled = hostPass("tabella_casa", houseDrawing(), labelRooms() + "TOTAB\n" + kHeadPick + "\n");
    const Facts a = readFacts(labelled);
    EXPECT_EQ(a.audit, "");
    ASSERT_EQ(a.labels.size(), std::size(kRooms));
    expectTableOfLabels(a, "Casa");
    // The kitchen and the bedroom as measured, before the partition between them moves.
    EXPECT_NEAR(labelOf(a, "Cucina")->value(60), 495 * 395 - 30 * 40, 1e-6);
    EXPECT_NEAR(labelOf(a, "Camera")->value(60), 495 * 395 - 10 * 40, 1e-6);

    // The kitchen's face of the partition to the bedroom moved 50 into the kitchen (EMURO); every
    // label of the storey measured again, its row and the total with it.
    const std::string moved = hostPass("tabella_ricalcolata", labelled, "EMURO\n250,395\n\n50\nUNITAMBR\nTutto\n");
    const Facts b = readFacts(moved);
    EXPECT_EQ(b.audit, "");
    ASSERT_EQ(b.labels.size(), std::size(kRooms));
    for (const Label& l : b.labels) {
        const Label* before = labelOf(a, l.text(75));
        ASSERT_NE(before, nullptr);
        EXPECT_NE(l.handle, before->handle);
        EXPECT_EQ(l.value(78), before->value(78));
    }
    EXPECT_NEAR(labelOf(b, "Cucina")->value(60), 495 * 345 - 30 * 40, 1e-6);
    EXPECT_NEAR(labelOf(b, "Cucina")->value(63), 2 * (495 + 345), 1e-9);
    EXPECT_NEAR(labelOf(b, "Camera")->value(60), labelOf(a, "Camera")->value(60), 1e-6);
    EXPECT_NEAR(labelOf(b, "Soggiorno")->value(60), labelOf(a, "Soggiorno")->value(60), 1e-6);
    expectTableOfLabels(b, "Casa");
    EXPECT_NE(b.totals[0].attribs, a.totals[0].attribs);

    // The living room and the kitchen renumbered from 7, then the table renamed.
    const std::string renumbered = hostPass("tabella_rinumerata", moved,
                                            "RINETIVANI\n7\n#" + labelOf(b, "Soggiorno")->handle + "\n#" +
                                                labelOf(b, "Cucina")->handle + "\n\n");
    const Facts c = readFacts(renumbered);
    EXPECT_EQ(labelOf(c, "Soggiorno")->value(78), 7);
    EXPECT_EQ(labelOf(c, "Cucina")->value(78), 8);
    EXPECT_EQ(labelOf(c, "Camera")->value(78), labelOf(b, "Camera")->value(78));
    expectTableOfLabels(c, "Casa");

    std::string said;
    const std::string csv = cadhost_test::scratchDir() + "/vani_estratti.csv";
    std::filesystem::remove(csv);
    const std::string renamed = hostPass("tabella_rinominata", renumbered,
                                         std::string("CNOMETAB\n") + kHeadPick + "\nVilla Rossi\nESTRAIV\n" + csv + "\n",
                                         &said);
    const Facts d = readFacts(renamed);
    EXPECT_EQ(d.audit, "");
    ASSERT_EQ(d.labels.size(), std::size(kRooms));
    for (const Label& l : d.labels) EXPECT_EQ(l.attribs, labelOf(c, l.text(75))->attribs);
    expectTableOfLabels(d, "Villa_Rossi"); // one total, of the new name
    EXPECT_EQ(d.totals[0].attribs, c.totals[0].attribs);

    // The extraction: one row per label, the template's line ends giving the blank lines between.
    EXPECT_NE(said.find("4 record dei vani estratti"), std::string::npos) << said;
    const char* reader = R"PY(
import csv, sys
with open(sys.argv[1], newline="", encoding="cp1252") as f:
    for row in csv.reader(f):
        if row:
            print("|".join(x.replace(" ", "_") for x in row))
)PY";
    const std::string script = cadhost_test::scratchDir() + "/vani_csv.py";
    cadhost_test::writeFile(script, reader);
    const dxfcheck::Run r = dxfcheck::python({script, csv});
    ASSERT_TRUE(r.ok()) << r.err;
    std::istringstream in(r.out);
    std::size_t rows = 0;
    for (std::string line; std::getline(in, line); ++rows) {
        std::vector<std::string> cell;
        std::istringstream w(line);
        for (std::string x; std::getline(w, x, '|');) cell.push_back(x);
        ASSERT_EQ(cell.size(), 12u) << line;
        const Label* l = labelOf(d, cell[3]);
        ASSERT_NE(l, nullptr) << line;
        EXPECT_EQ(cell[0], "TMS_TAB1");
        EXPECT_EQ(cell[1], "Villa_Rossi");
        EXPECT_EQ(cell[2], std::to_string(static_cast<int>(l->value(78))));
        // Areas in square metres, lengths in metres, the volume in cubic metres.
        EXPECT_EQ(cell[4], fixed2(l->value(60) * 1e-4));
        EXPECT_EQ(cell[5], fixed2(l->value(64) * 1e-4));
        EXPECT_EQ(cell[6], fixed2(l->value(63) * 1e-2));
        EXPECT_EQ(cell[7], fixed2(l->value(70) * 1e-2));
        EXPECT_EQ(cell[8], fixed2(l->value(68) * 1e-6));
        EXPECT_EQ(cell[9], fixed2(l->value(61) * 1e-4));
    }
    EXPECT_EQ(rows, std::size(kRooms));
    // The plot shows the table: its title, every room's row and the total.
    const auto texts = cadhost_test::svgElements(
        cadhost_test::parseSvg(cadhost_test::readFile(cadhost_test::scratchDir() + "/tabella_rinominata.svg")), "text");
    auto shown = [&](const std::string& t) {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& e) { return e.text == t; });
    };
    EXPECT_TRUE(shown("Villa Rossi"));
    EXPECT_TRUE(shown("Totale"));
    EXPECT_TRUE(shown(d.totals[0].attribs.at("SUPERFICIE")));
    for (const TablePart& row : d.rows) EXPECT_TRUE(shown(row.attribs.at("SUPERFICIE")));
}

TEST_F(RoomCommandsHouse, ALabelTypeDefinedWithDefetiLabelsTheNextRoom)
{
    // The label types in a folder of their own, with the configuration beside it, so that
    // DEFETI rewrites this UA_DEF.DLC and the preferences list this folder's types.
    const std::filesystem::path dir = std::filesystem::path(cadhost_test::scratchDir()) / "defeti";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(source("support/tab"), dir / "tab");
    std::filesystem::copy_file(source("support/edfxDconfig.cfg"), dir / "edfxDconfig.cfg");
    writeSupportText(dir / "tab" / "VANO_NUOVO.ua", "eti=ETIVANO2\ntab=TABVANI\nrec=RECVANI\ntot=TOTVANI\nend\n");
    const std::string script = "DEFETI\n@click 5\n@set 102 VANO_NUOVO\n@set 101 Vano nuovo\n"
                               "@click 5\n@select 1059 $75\n@set 1056 Uso del vano:\n@ok\n"
                               "@click 5\n@select 1059 $79\n@set 1056 Tabella:\n@ok\n"
                               "@click 5\n@select 1059 $78\n@set 1056 Numero:\n@ok\n"
                               "@ok\n@ok\n"
                               "EDFPREF\n@page 4\n@select 1083 VANO_NUOVO\n@ok\n"
                               "UNITAMB\n@set 153 Ripostiglio\n@set 154 Nuova\n@set 155 3\n@ok\n1600,800\n\n"
                               "250,200\n\n\n";
    const std::string dxf = cadhost_test::scratchDir() + "/tipo_nuovo.dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "tipo_nuovo", script,
        {"--support", (dir / "tab").string(), "--support", dir.string(), "--support",
         source("support/LIBRERIA/APERTURE"), "--support", source("support/LIBRERIA/STRUTTURE"), "--save", dxf,
         houseDrawing()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The file has the new type after the others, its fields in the order they were added.
    std::string bytes;
    ASSERT_TRUE(readFileBytes((dir / "tab" / "UA_DEF.DLC").string(), bytes));
    EXPECT_NE(bytes.find("[TMS_TAB1]"), std::string::npos);
    EXPECT_NE(bytes.find("[VANO_NUOVO]\r\nVano nuovo\r\n$75\r\nT_EDIT\r\nUso del vano:\r\n$79\r\nT_EDIT\r\n"
                         "Tabella:\r\n$78\r\nT_EDIT\r\nNumero:\r\n[END]\r\n"),
              std::string::npos)
        << bytes;
    const Facts f = readFacts(dxf);
    EXPECT_EQ(f.audit, "");
    ASSERT_EQ(f.labels.size(), 1u) << r.out;
    const Label& l = f.labels[0];
    EXPECT_EQ(l.text(75), "Ripostiglio");
    EXPECT_EQ(l.text(79), "Nuova");
    EXPECT_EQ(l.value(78), 3);
    EXPECT_NEAR(l.value(60), 495 * 395 - 30 * 40, 1e-6);
    EXPECT_EQ(l.attribs.at("DESTINAZIONE"), "Ripostiglio");
    ASSERT_EQ(f.heads.size(), 1u);
    EXPECT_EQ(f.heads[0].items.at(0), "S:VANO_NUOVO");
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].attribs.at("SUPERFICIE"), l.attribs.at("SUPERFICIE"));
}

TEST_F(RoomCommandsHouse, TheStoreyAreaIsTheOuterOutlinesWithoutDeductions)
{
    std::string said;
    hostPass("piano_superficie", houseDrawing(), "VPIANO\n50,-30\n", &said);
    // The outline of the outer wall faces, as ezdxf reads them: their extents.
    const char* extents = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
xs, ys = [], []
for e in doc.modelspace().query("LINE"):
    if e.dxf.layer.startswith("EDFX2DMURIEST"):
        xs += [e.dxf.start.x, e.dxf.end.x]
        ys += [e.dxf.start.y, e.dxf.end.y]
print(repr((max(xs) - min(xs)) * (max(ys) - min(ys))))
)PY";
    const std::string script = cadhost_test::scratchDir() + "/piano_estensione.py";
    cadhost_test::writeFile(script, extents);
    const dxfcheck::Run r = dxfcheck::python({script, houseDrawing()});
    ASSERT_TRUE(r.ok()) << r.err;
    const double outline = std::stod(r.out);
    const std::size_t at = said.find("SUPERFICIE=");
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_NEAR(std::stod(said.substr(at + 11)), outline * 1e-4, 5e-3) << said;
    const std::size_t v = said.find("VOLUME=");
    ASSERT_NE(v, std::string::npos) << said;
    EXPECT_NEAR(std::stod(said.substr(v + 7)), outline * 275 * 1e-6, 5e-3) << said;
    EXPECT_NE(said.find("QUOTA PAVIMENTO:0\n"), std::string::npos) << said;
    EXPECT_NE(said.find("(ALTEZZA MEDIA PIANO=275.00)"), std::string::npos) << said;
}

} // namespace
