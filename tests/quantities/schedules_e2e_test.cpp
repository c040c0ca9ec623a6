// Opening schedules and data tables made by the console host as a user makes them, read back by
// ezdxf and by Python's csv module: the example house of examples/casa.scr with its doors and
// windows scheduled by ABC (one schedule a family, a second window schedule on the same storey),
// totalled by TOTABC, extracted by XABC; a storey of tagged furniture listed and summed by
// TABDATI and extracted by XDATI.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "tests/quantities/schedule_facts.h"
#include "tests/tools/table_rows.h"

using namespace scheduletest;

namespace {

// A head placed by ABC: the family and table number in the parameter dialog, the point, Enter
// for the rotation. `pickFirst`: the drawing has heads already, Enter at the pick.
std::string newSchedule(const char* family, int number, const char* point, bool pickFirst)
{
    return std::string("ABC\n") + (pickFirst ? "\n" : "") + "@set 115 " + family + "\n@set 116 " +
           std::to_string(number) + "\n@ok\n" + point + "\n\n";
}

const Insert* headOf(const Facts& f, const std::string& family, const std::string& number)
{
    for (const Insert* h : f.of("HEAD"))
        if (h->items.size() == 3 && h->items[1] == family && h->items[2] == number) return h;
    return nullptr;
}

std::vector<const Insert*> rowsOf(const Facts& f, const Insert& head)
{
    std::vector<const Insert*> rows;
    for (const Insert* r : f.of("ROW"))
        if (r->items.size() == 2 && r->items[1] == head.handle) rows.push_back(r);
    return rows;
}

std::vector<const Opening*> openingsOf(const Facts& f, const std::string& family)
{
    std::vector<const Opening*> out;
    for (const Opening& o : f.openings)
        if (o.family == family) out.push_back(&o);
    return out;
}

// Every opening of the family has one row of the head, with its code, width, height and areas
// in metres (the settings' unit ratio 0.01, two decimals).
void expectRowsOfFamily(const Facts& f, const Insert& head, const std::string& family)
{
    const std::vector<const Opening*> openings = openingsOf(f, family);
    const std::vector<const Insert*> rows = rowsOf(f, head);
    ASSERT_FALSE(openings.empty()) << family;
    ASSERT_EQ(rows.size(), openings.size()) << family;
    std::set<int> codes;
    for (const Opening* o : openings) {
        codes.insert(o->code);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const Insert* r) {
            return r->attrib("NUMERO") == std::to_string(o->code);
        });
        ASSERT_NE(row, rows.end()) << o->definition << " " << o->code;
        const Insert& r = **row;
        EXPECT_EQ(r.layer, "EDFX2DDATIABC$0");
        EXPECT_EQ(r.items[0], head.items[1]); // the family as the head names it
        EXPECT_EQ(r.attrib("PREFISSO"), o->prefix);
        EXPECT_EQ(r.attrib("TIPO"), o->definition);
        EXPECT_EQ(r.attrib("LARGHEZZA"), fixed(o->width() * 0.01, 2)) << o->definition;
        EXPECT_EQ(r.attrib("ALTEZZA"), fixed(o->height() * 0.01, 2)) << o->definition;
        EXPECT_EQ(r.attrib("SUPERFICIE"), fixed(o->width() * o->height() * 1e-4, 2)) << o->definition;
        EXPECT_EQ(r.attrib("SUP_ILLUMINANTE"), fixed(o->lighting * 1e-4, 2)) << o->definition;
    }
    EXPECT_EQ(codes.size(), openings.size()) << "codes of " << family << " are not distinct";
}

class HouseSchedules : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::path(testfiles::scratchDir()) /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::vector<std::string> support = supportArgs(dir);
};

TEST_F(HouseSchedules, EachFamilyListedTotalledAndExtracted)
{
    const std::string house = testfiles::exampleScript("casa.scr");
    const std::string first = hostRun("abachi_casa", house + newSchedule("FINESTRE", 1, "1500,1000", false) +
                                                         newSchedule("PORTE", 2, "1500,0", true) +
                                                         newSchedule("aperture", 3, "1500,-600", true),
                                      "", support);
    const Facts a = readFacts(first);
    EXPECT_EQ(a.audit, 0);
    ASSERT_EQ(a.openings.size(), 5u);
    const Insert* windows = headOf(a, "FINESTRE", "1");
    const Insert* doors = headOf(a, "PORTE", "2");
    const Insert* plain = headOf(a, "aperture", "3");
    ASSERT_TRUE(windows && doors && plain);
    EXPECT_EQ(windows->layer, "EDFX2DDATIABC$0");
    expectRowsOfFamily(a, *windows, "FINESTRE");
    expectRowsOfFamily(a, *doors, "PORTE");
    expectRowsOfFamily(a, *plain, "APERTURE"); // the family typed in lower case lists the same
    EXPECT_EQ(a.of("ROW").size(), 5u);
    EXPECT_TRUE(a.of("TOT").empty());

    // The total of the windows, a second window schedule on the storey, the first one
    // recomputed, the storey extracted.
    const std::string csv = testfiles::scratchDir() + "/abachi_casa.csv";
    std::filesystem::remove(csv);
    std::string said;
    const std::string second =
        hostRun("abachi_casa_totale", "TOTABC\n#" + windows->handle + "\n" + newSchedule("FINESTRE", 4, "3000,1000", true) +
                                          "ABC\n#" + windows->handle + "\nXABC\n" + csv + "\n\n",
                first, support, &said);
    const Facts b = readFacts(second);
    EXPECT_EQ(b.audit, 0);
    const Insert* again = headOf(b, "FINESTRE", "1");
    const Insert* other = headOf(b, "FINESTRE", "4");
    ASSERT_TRUE(again && other);
    EXPECT_EQ(again->handle, windows->handle);
    expectRowsOfFamily(b, *again, "FINESTRE");
    expectRowsOfFamily(b, *other, "FINESTRE");
    expectRowsOfFamily(b, *headOf(b, "PORTE", "2"), "PORTE");
    EXPECT_EQ(b.of("ROW").size(), 8u);

    // One total, of the first schedule, refreshed by its recomputation: the sums of the windows.
    const std::vector<const Insert*> totals = b.of("TOT");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0]->items, (std::vector<std::string>{"EDFXOA01", "FINESTRE", windows->handle}));
    double glass = 0, lighting = 0;
    for (const Opening* o : openingsOf(b, "FINESTRE")) {
        glass += o->glass;
        lighting += o->lighting;
    }
    EXPECT_EQ(totals[0]->attrib("NUMERO"), "3");
    EXPECT_EQ(totals[0]->attrib("SUP_VETRI"), fixed(glass * 1e-4, 2));
    EXPECT_EQ(totals[0]->attrib("SUP_ILLUMINANTE"), fixed(lighting * 1e-4, 2));

    // The extraction: one record per opening of the storey with the figures of its data.
    EXPECT_NE(said.find("5 record estratti"), std::string::npos) << said;
    const std::vector<std::vector<std::string>> records = readCsv(csv);
    ASSERT_EQ(records.size(), b.openings.size());
    for (const std::vector<std::string>& rec : records) {
        ASSERT_EQ(rec.size(), 10u);
        const auto o = std::find_if(b.openings.begin(), b.openings.end(), [&](const Opening& x) {
            return x.family == rec[0] && std::to_string(x.code) == rec[2];
        });
        ASSERT_NE(o, b.openings.end()) << rec[0] << rec[2];
        EXPECT_EQ(rec[1], o->prefix);
        EXPECT_EQ(rec[3], o->definition);
        EXPECT_DOUBLE_EQ(std::stod(rec[4]), o->width());
        EXPECT_DOUBLE_EQ(std::stod(rec[5]), o->height());
        EXPECT_NEAR(std::stod(rec[6]), o->glass, 5e-5);
        EXPECT_NEAR(std::stod(rec[7]), o->lighting, 5e-5);
    }
}

// A window added after the total: recomputing the schedule lists it and brings its total up to
// date.
TEST_F(HouseSchedules, RecomputingRefreshesTheTotal)
{
    const std::string first =
        hostRun("abachi_totale_prima", testfiles::exampleScript("casa.scr") + newSchedule("FINESTRE", 1, "1500,1000", false),
                "", support);
    const Facts before = readFacts(first);
    const Insert* head = headOf(before, "FINESTRE", "1");
    ASSERT_NE(head, nullptr);
    const std::string h = head->handle;
    const Facts f = readFacts(hostRun("abachi_totale_dopo", "TOTABC\n#" + h + "\nOGGETTO\nFINESTRA1\n300,800\n50\nABC\n#" + h + "\n",
                                      first, support));
    ASSERT_EQ(openingsOf(f, "FINESTRE").size(), 4u);
    expectRowsOfFamily(f, *headOf(f, "FINESTRE", "1"), "FINESTRE");
    const std::vector<const Insert*> totals = f.of("TOT");
    ASSERT_EQ(totals.size(), 1u);
    double lighting = 0;
    for (const Opening* o : openingsOf(f, "FINESTRE")) lighting += o->lighting;
    EXPECT_EQ(totals[0]->attrib("NUMERO"), "4");
    EXPECT_EQ(totals[0]->attrib("SUP_ILLUMINANTE"), fixed(lighting * 1e-4, 2));
}

// What an architect gets wrong or a file holds: each line a script on the example house with
// what the host must say and what the drawing must hold after it.
TEST_F(HouseSchedules, MistakesAndHostileNamesAreRefused)
{
    const std::string house = hostRun("abachi_base", testfiles::exampleScript("casa.scr"), "", support);
    struct Case {
        const char* name;
        std::string script;
        std::string said;
        std::size_t heads, rows;
    };
    const std::vector<Case> cases = {
        {"totale_senza_tabelle", "TOTABC\n", "Non vi sono tabelle infissi nel disegno", 0, 0},
        {"punto_annullato", "ABC\n@set 115 PORTE\n@ok\n*cancel*\n", "", 0, 0},
        {"oa_fuori_cartella", "EDFXSETVAR\nNOMEFILEOA\n../../tab/EDFXOA01\nABC\n",
         "../../tab/EDFXOA01.OA: Non trovo il File", 0, 0},
        {"estrazione_annullata", "XABC\n" + testfiles::scratchDir() + "/mai_scritto.csv\n*cancel*\n", "", 0, 0},
        {"suffissi_iniziali", "FABC\n20\nPABC\nabc\n7\n(edfxgetvar \"SUFFISSOFINES\")\n(edfxgetvar \"SUFFISSOPORTA\")\n",
         "Requires an integer value.\n20\n7\n", 0, 0},
        {"indice_non_apertura", "LINE\n0,-500\n100,-500\n\nINDABC\n\n5\n50,-500\n\n", "L'oggetto selezionato non è un'apertura", 0, 0},
    };
    testrows::forEachRow(cases, [](const Case& c) { return c.name; }, [&](const Case& c) {
        std::string said;
        const std::string dxf = hostRun(std::string("abachi_") + c.name, c.script, house, support, &said);
        if (!c.said.empty()) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        const Facts f = readFacts(dxf);
        EXPECT_EQ(f.audit, 0);
        EXPECT_EQ(f.of("HEAD").size(), c.heads);
        EXPECT_EQ(f.of("ROW").size(), c.rows);
        if (c.name != std::string("punto_annullato")) {
            EXPECT_FALSE(f.hasLayer("EDFX2DDATIABC$0")) << "a layer made for nothing";
        }
    });
    EXPECT_FALSE(std::filesystem::exists(testfiles::scratchDir() + "/mai_scritto.csv"));

    // A template naming a variable that the row definition does not have: no record, the message.
    const std::filesystem::path dex = dir / "dex";
    std::filesystem::create_directories(dex);
    testfiles::writeFile((dex / "EDFXABC.DEX").string(), "\"$058.00\";$099.00\r\n");
    std::vector<std::string> withTemplate = {"--support", dex.string()};
    withTemplate.insert(withTemplate.end(), support.begin(), support.end());
    const std::string csv = testfiles::scratchDir() + "/abachi_variabile_mancante.csv";
    std::string said;
    hostRun("abachi_variabile_mancante", "XABC\n" + csv + "\n\n", house, withTemplate, &said);
    EXPECT_NE(said.find("Errore nel file EDFXABC.DEX oppure presenza di variabili non calcolate nel file record"),
              std::string::npos)
        << said;
    EXPECT_TRUE(readCsv(csv).empty());
}

// INDABC numbers the picked openings from the given start (the same one picked twice keeps the
// later number), and ABC lists them with their new codes.
TEST_F(HouseSchedules, RenumberedOpeningsAreListedWithTheirNewCodes)
{
    const std::string house = hostRun("abachi_indici", testfiles::exampleScript("casa.scr"), "", support);
    const Facts a = readFacts(house);
    std::vector<const Opening*> windows = openingsOf(a, "FINESTRE");
    ASSERT_EQ(windows.size(), 3u);
    std::string script = "INDABC\nSi\n7\n";
    for (const Opening* w : {windows[0], windows[1], windows[0], windows[2]}) script += "#" + w->handle + "\n";
    script += "\n" + newSchedule("FINESTRE", 1, "1500,1000", false);
    const Facts b = readFacts(hostRun("abachi_rinumerati", script, house, support));
    const std::map<std::string, int> expected = {
        {windows[0]->handle, 9}, {windows[1]->handle, 8}, {windows[2]->handle, 10}};
    for (const Opening& o : b.openings)
        if (o.family == "FINESTRE") {
            EXPECT_EQ(o.code, expected.at(o.handle)) << o.definition;
        }
    const Insert* head = headOf(b, "FINESTRE", "1");
    ASSERT_NE(head, nullptr);
    expectRowsOfFamily(b, *head, "FINESTRE");
}

// An opening of a family of its own (a window definition calling its family "Lucernari"): a
// schedule of that family in another case lists it and its total counts it.
TEST_F(HouseSchedules, AFamilyOfItsOwnIsListedAsItIsCounted)
{
    const std::filesystem::path own = dir / "propri";
    std::filesystem::create_directories(own);
    std::string window = testfiles::readFile(std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/APERTURE/FINESTRA1.txt");
    const std::size_t at = window.find("\"FINESTRE\"C");
    ASSERT_NE(at, std::string::npos);
    window.replace(at, 11, "\"Lucernari\"C");
    testfiles::writeFile((own / "LUCERNA.txt").string(), window);
    std::vector<std::string> args = {"--support", own.string()};
    args.insert(args.end(), support.begin(), support.end());
    const Facts f = readFacts(hostRun("abachi_lucernari",
                                      testfiles::exampleScript("casa.scr") + "OGGETTO\nLUCERNA\n300,800\n50\n" +
                                          newSchedule("LUCERNARI", 1, "1500,1000", false) + "TOTABC\n1500,1000\n",
                                      "", args));
    const Insert* head = headOf(f, "LUCERNARI", "1");
    ASSERT_NE(head, nullptr);
    expectRowsOfFamily(f, *head, "Lucernari");
    const std::vector<const Insert*> totals = f.of("TOT");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0]->attrib("NUMERO"), "1");
}

// The print-scale update with the room texts ticked makes the rows of every schedule of the
// storey again, each schedule keeping its own.
TEST_F(HouseSchedules, ThePrintScaleUpdateRebuildsTheRowsOfEachSchedule)
{
    const std::string drawing =
        hostRun("abachi_scala50", testfiles::exampleScript("casa.scr") + newSchedule("FINESTRE", 1, "1500,1000", false) +
                                      newSchedule("FINESTRE", 2, "3000,1000", true) + newSchedule("PORTE", 3, "1500,0", true),
                "", support);
    const Facts a = readFacts(drawing);
    const Facts b = readFacts(hostRun("abachi_scala100", "FSCALA\n@select 1047 100\n@check 1039 1\n@ok\n", drawing, support));
    EXPECT_EQ(b.audit, 0);
    ASSERT_EQ(b.of("ROW").size(), a.of("ROW").size());
    std::set<std::string> before;
    for (const Insert* r : a.of("ROW")) before.insert(r->handle);
    for (const Insert* r : b.of("ROW")) EXPECT_FALSE(before.count(r->handle)) << "row " << r->handle << " not made again";
    for (const auto& [family, number] : {std::pair{"FINESTRE", "1"}, {"FINESTRE", "2"}, {"PORTE", "3"}}) {
        const Insert* head = headOf(b, family, number);
        ASSERT_NE(head, nullptr) << family << number;
        expectRowsOfFamily(b, *head, family);
    }
}

// Furniture tagged for the table "Arredi" (and a lamp for another one): the summary table has a
// row a definition with the number of its objects, the list table a row an object, both their
// totals; XDATI writes the summary's rows.
TEST(GenericTables, SummaryCountsEqualTheObjectsAndTheExtractionSaysTheSame)
{
    const std::filesystem::path dir = std::filesystem::path(testfiles::scratchDir()) / "tabelle_dati";
    const std::filesystem::path objects = dir / "oggetti";
    std::vector<std::string> support = supportArgs(dir);
    std::filesystem::create_directories(objects);
    auto object = [&](const char* name, const char* table, int width) {
        testfiles::writeFile((objects / (std::string(name) + ".txt")).string(),
                             "VAR\r\n$3 = 10\r\n$38 = \"Larghezza\"1D" + std::to_string(width) + "\r\n$11097 = \"" +
                                 table + "\"C\r\nEND_VAR\r\nDIS\r\n2DARREDI\r\nLINE\r\n2DARREDI\r\n(0 0 0) ($38 0 0)\r\nEND\r\n");
    };
    object("SEDIA", "Arredi", 50);
    object("POLTRONA", "arredi", 80);
    object("LAMPADA", "Luci", 30);
    support.insert(support.begin(), {"--support", objects.string()});
    std::string script;
    const std::map<std::string, int> placed = {{"SEDIA", 3}, {"POLTRONA", 2}, {"LAMPADA", 1}};
    int x = 0;
    for (const auto& [name, n] : placed)
        for (int i = 0; i < n; ++i) script += "OGGETTO\n" + name + "\n" + std::to_string(x += 100) + ",2000\n\n";
    script += "TABDATI\nRIEPILOGO\n2000,2000\n\nTABDATI\n\nDISTINTA\n2000,1000\n\n";
    const Facts a = readFacts(hostRun("tabelle_dati", script, "", support));
    EXPECT_EQ(a.audit, 0);
    const std::vector<const Insert*> heads = a.of("GHEAD");
    ASSERT_EQ(heads.size(), 2u);
    const Insert* summary = heads[0]->items[0] == "RIEPILOGO" ? heads[0] : heads[1];

    std::map<std::string, int> summaryRows, listRows;
    int summaryTotal = -1, listTotal = -1;
    for (const Insert* r : a.of("GROW")) {
        ASSERT_EQ(r->items.size(), 2u);
        EXPECT_EQ(r->layer, "LABACHI");
        EXPECT_EQ(r->items[0], "Arredi");
        if (r->items[1] == "1") summaryRows[r->attrib("OGGETTO")] += std::stoi(r->attrib("NUMERO"));
        else listRows[r->attrib("OGGETTO")] += std::stoi(r->attrib("NUMERO"));
    }
    for (const Insert* t : a.of("GTOT")) (t->items[1] == "1" ? summaryTotal : listTotal) = std::stoi(t->attrib("NUMERO"));
    const std::map<std::string, int> arredi = {{"SEDIA", 3}, {"POLTRONA", 2}};
    EXPECT_EQ(summaryRows, arredi);
    EXPECT_EQ(listRows, arredi);
    EXPECT_EQ(a.of("GROW").size(), 2u + 5u); // one summary row a definition, one list row an object
    EXPECT_EQ(summaryTotal, 5);
    EXPECT_EQ(listTotal, 5);

    // The summary recomputed after one more chair: its head made again at its place, the chair
    // counted; then extracted.
    const std::string again = hostRun("tabelle_dati_ricalcolo", "OGGETTO\nSEDIA\n900,2000\n\nTABDATI\n#" + summary->handle + "\n",
                                      testfiles::scratchDir() + "/tabelle_dati.dxf", support);
    const Facts b = readFacts(again);
    const std::vector<const Insert*> headsAgain = b.of("GHEAD");
    ASSERT_EQ(headsAgain.size(), 2u);
    const Insert* remade = headsAgain[0]->items[0] == "RIEPILOGO" ? headsAgain[0] : headsAgain[1];
    EXPECT_EQ(remade->items, summary->items);
    std::map<std::string, int> recounted;
    for (const Insert* r : b.of("GROW"))
        if (r->items[1] == "1") recounted[r->attrib("OGGETTO")] += std::stoi(r->attrib("NUMERO"));
    EXPECT_EQ(recounted, (std::map<std::string, int>{{"SEDIA", 4}, {"POLTRONA", 2}}));

    const std::string csv = testfiles::scratchDir() + "/tabelle_dati.csv";
    std::filesystem::remove(csv);
    std::string said;
    hostRun("tabelle_dati_estratte", "XDATI\n" + csv + "\n#" + remade->handle + "\n", again, support, &said);
    EXPECT_NE(said.find("2 record estratti"), std::string::npos) << said;
    std::map<std::string, int> extracted;
    for (const std::vector<std::string>& rec : readCsv(csv)) {
        ASSERT_EQ(rec.size(), 4u);
        EXPECT_EQ(rec[0], rec[1] == "POLTRONA" ? "arredi" : "Arredi"); // as each object names its table
        extracted[rec[1]] = std::stoi(rec[3]);
    }
    EXPECT_EQ(extracted, recounted);
}

// An object naming a drawing in $11104 has that drawing's records joined into its row, ahead of
// the row's own.
TEST(GenericTables, TheDrawingAnObjectNamesJoinsItsRow)
{
    const std::filesystem::path dir = std::filesystem::path(testfiles::scratchDir()) / "tabelle_simbolo";
    const std::filesystem::path objects = dir / "oggetti";
    std::vector<std::string> support = supportArgs(dir);
    std::filesystem::create_directories(objects);
    testfiles::writeFile((objects / "QUADRO.txt").string(),
                         "VAR\r\n$3 = 10\r\n$11097 = \"Quadri\"C\r\n$11104 = \"SIMBOLO\"C\r\nEND_VAR\r\nDIS\r\n0\r\n"
                         "LINE\r\n0\r\n(0 0 0) (40 0 0)\r\nEND\r\n");
    testfiles::writeFile((objects / "SIMBOLO.txt").string(),
                         "VAR\r\n$3 = 21\r\nEND_VAR\r\nDIS\r\n0\r\nLINE\r\n0\r\n(0 0 0) (7 7 0)\r\nEND\r\n");
    support.insert(support.begin(), {"--support", objects.string()});
    const std::string dxf = hostRun("tabelle_simbolo",
                                    "OGGETTO\nQUADRO\n100,100\n\nTABDATI\nDISTINTA\n@set 115 Quadri\n@ok\n500,500\n\n", "",
                                    support);
    const std::string script = testfiles::scratchDir() + "/tabelle_simbolo.py";
    testfiles::writeFile(script, R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("INSERT"):
    if e.has_xdata("EDFX6$_$ABGENERICI_ETI-"):
        ends = sorted((round(l.dxf.end.x), round(l.dxf.end.y)) for l in doc.blocks[e.dxf.name].query("LINE"))
        print("ROW", " ".join("%d,%d" % p for p in ends))
)PY");
    const dxfcheck::Run r = dxfcheck::python({script, dxf});
    ASSERT_TRUE(r.ok()) << r.err;
    ASSERT_EQ(r.out.rfind("ROW ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" 7,7"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("40,0"), std::string::npos) << "the object's own drawing is not the row's: " << r.out;
}

// XDATI on something that is no data table says so and leaves no file behind.
TEST(GenericTables, ExtractionOfNoTableLeavesNoFile)
{
    const std::filesystem::path dir = std::filesystem::path(testfiles::scratchDir()) / "tabelle_nessuna";
    const std::string csv = testfiles::scratchDir() + "/tabelle_nessuna.csv";
    std::filesystem::remove(csv);
    std::string said;
    hostRun("tabelle_nessuna", "LINE\n0,0\n100,0\n\nXDATI\n" + csv + "\n50,0\n", "", supportArgs(dir), &said);
    EXPECT_NE(said.find("L'oggetto selezionato non è una tabella dati"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(csv));
}

} // namespace
