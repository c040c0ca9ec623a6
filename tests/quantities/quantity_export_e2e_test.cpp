// The bill of quantities of the example house made and exported through DDCOMP in the console
// host, as a user fills its dialogs: items typed in the description and expressions dialogs,
// each of the nine formats extracted and compared byte for byte with the file laid down from
// the formats' rules, the delimited ones read by Python's csv module; and what the dialogs
// refuse or keep.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/textline.h"
#include "quantities/quantity_items.h"
#include "tests/quantities/export_golden.h"
#include "tests/rooms/room_house.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;
using exportgolden::Item;

// A new item as a user types it: "Nuova...", the four texts, then its lines in "Espressioni...".
std::string typedItem(const Item& i)
{
    std::string s = "@click 1098\n@set 101 " + i.article + "\n";
    if (!i.a1.empty()) s += "@set 102 " + i.a1 + "\n";
    if (!i.a2.empty()) s += "@set 103 " + i.a2 + "\n";
    if (!i.a3.empty()) s += "@set 104 " + i.a3 + "\n";
    s += "@ok\n@click 1095\n";
    for (const std::string& l : i.lines) s += "@set 101 " + l + "\n@click 1095\n";
    return s + "@ok\n";
}

class QuantityExportHost : public roomtest::RoomDrawing {
protected:
    fs::path dir;
    void SetUp() override
    {
        RoomDrawing::SetUp();
        dir = fs::path(cadhost_test::scratchDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    cadhost_test::HostRun host(const std::string& name, const std::string& script, const std::string& drawing,
                               const std::string& saveAs)
    {
        std::vector<std::string> extra = roomtest::hostSupportArgs();
        extra.insert(extra.end(), {"--save", saveAs, drawing});
        const cadhost_test::HostRun r = cadhost_test::runModuleScript(dir.filename().string() + "_" + name, script, extra);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return r;
    }
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::size_t at = 0;
        for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
        return out;
    }
    static std::string bytesOf(const fs::path& p)
    {
        std::string b;
        EXPECT_TRUE(readFileBytes(p.string(), b)) << p;
        return b;
    }
};

TEST_F(QuantityExportHost, EveryFormatWrittenThroughTheDialogsEqualsItsGoldenFile)
{
    const std::vector<Item> bill = exportgolden::bill();
    // Typed: the plain, the long and the accented item, and one deleted at once.
    std::string script = "DDCOMP\n" + typedItem(bill[0]) + typedItem(bill[2]) + typedItem(bill[3]) +
                         typedItem({"", "Z99", "Demolito", "", "", {"1.00"}, 1.0});
    script += "@select 1092 3\n@click 1097\n@ok\n";
    const std::string typed = (dir / "typed.dxf").string();
    const cadhost_test::HostRun first = host("typed", script, roomtest::houseDrawing(), typed);
    ASSERT_EQ(first.status, 0);

    // A priced item comes from a price list, never from the dialogs: added as the list reads it.
    open(typed);
    {
        CDDCOMP q;
        q.readComputoItems();
        ASSERT_EQ(q.items.size(), 3u) << "the deleted item was written";
        AA_VOCECOMPUTO& p = q.addItem(bill[1].article, bill[1].a1, bill[1].a2, bill[1].a3);
        p.priced = true;
        p.priceListCode = bill[1].code;
        p.expressions = bill[1].lines;
        ASSERT_EQ(q.writeComputoItems(), 0);
    }
    const std::string priced = (dir / "priced.dxf").string();
    save(priced);

    // The newest item, read first, is priced: its headings, and no new or described item.
    std::string exports = "DDCOMP\n@show\n@cancel\n";
    for (std::size_t n = 0; n < exportgolden::kFormats.size(); ++n)
        exports += "DDCOMP\n@click 1099\n@set 1101 " + exportgolden::kFormats[n].first + "\n@ok\n" +
                   (dir / ("bill" + std::to_string(n))).string() + "\n";
    const cadhost_test::HostRun r = host("exports", exports, priced, (dir / "exported.dxf").string());
    // The bill lists the items newest first, as it reads them from the drawing.
    EXPECT_NE(r.out.find("| Articolo | Descrizione | U. Misura | Prezzo | Quantità |"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1098 button \"Nuova...\" disabled"), std::string::npos);
    EXPECT_NE(r.out.find("1093 button \"Descrizione...\" disabled"), std::string::npos);
    const std::vector<Item> order{bill[1], bill[3], bill[2], bill[0]};
    for (std::size_t n = 0; n < exportgolden::kFormats.size(); ++n) {
        const auto& [format, ext] = exportgolden::kFormats[n];
        const fs::path file = dir / ("bill" + std::to_string(n) + "." + ext);
        EXPECT_EQ(bytesOf(file), exportgolden::golden(format, order, "%.2f")) << format;
    }
    std::size_t counted = 0;
    for (std::size_t at = 0; (at = r.out.find("Numero voci estratte: 4", at)) != std::string::npos; ++at) ++counted;
    EXPECT_EQ(counted, exportgolden::kFormats.size()) << r.out;

    // The delimited formats as a comma-separated reader takes them.
    if (!dxfcheck::haveEzdxf()) return;
    const char* kCsv = "import csv, sys\n"
                       "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                       "    for row in csv.reader(f, delimiter=sys.argv[2], skipinitialspace=True):\n"
                       "        print(len(row), '|'.join(row))\n";
    const dxfcheck::Run txt = dxfcheck::python({"-c", kCsv, (dir / "bill0.txt").string(), ";"});
    ASSERT_TRUE(txt.ok()) << txt.err;
    // The reader's output is UTF-8 already: split, not decoded.
    const std::vector<std::string> rows = lines(txt.out);
    ASSERT_EQ(rows.size(), 4u) << txt.out;
    EXPECT_EQ(rows[1], "5 D04|Parete più alta|Città|Tipo \"A\"|8.100000");
    EXPECT_EQ(rows[0], "5 B02.010|Massetto in sabbia e cemento|mq|12.50|20.000000");
    const dxfcheck::Run metro = dxfcheck::python({"-c", kCsv, (dir / "bill7.txt").string(), ","});
    ASSERT_TRUE(metro.ok()) << metro.err;
    const std::vector<std::string> mrows = lines(metro.out);
    ASSERT_EQ(mrows.size(), 4u);
    EXPECT_EQ(mrows[3], "24 A01|Piano terra|Cucina||4.95*3.95|Cucina|2.00+1.00" + std::string(17, '|'));
    // The omega has no byte in the file's code page: "?".
    EXPECT_EQ(mrows[1], "24 D04|Parete più alta|Città|Tipo \"A\"|3.00*2.70|Resistenza 5?" + std::string(18, '|'));
}

TEST_F(QuantityExportHost, EmptyListsFiltersThatMatchNothingAndUnwritableFolders)
{
    const fs::path blocker = dir / "un_file";
    testfiles::writeFile(blocker.string(), "x");
    const std::string script =
        // No item: the extraction is refused and the dialog stays.
        "DDCOMP\n@click 1099\n@ok\n@cancel\n"
        "DDCOMP\n" + typedItem({"", "A01", "Piano terra", "", "", {"1.00"}, 1.0}) + "@ok\n"
        // Filters matching nothing: a file with no item.
        "DDCOMP\n@click 1099\n@set 1101 FMT\n@set 1097 Nessuno*\n@ok\n" + (dir / "vuoto").string() + "\n"
        // A file that cannot be made.
        "DDCOMP\n@click 1099\n@set 1101 Concant\n@ok\n" + (blocker / "voci").string() + "\n"
        // A format typed that is none of the list.
        "DDCOMP\n@click 1099\n@set 1101 Excel\n@ok\n";
    const cadhost_test::HostRun r = host("refusals", script, roomtest::houseDrawing(), (dir / "out.dxf").string());
    EXPECT_NE(r.out.find("Non ci sono voci da estrarre"), std::string::npos) << r.out;
    EXPECT_EQ(bytesOf(dir / "vuoto.fmt"), "");
    EXPECT_NE(r.out.find("Numero voci estratte: 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Impossibile scrivere il file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Il formato non è supportato"), std::string::npos) << r.out;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3) // blocker, vuoto.fmt, out.dxf
        << "a temporary or a file of the refused export was left";
}

TEST_F(QuantityExportHost, WhatTheDialogsRefuseOrKeep)
{
    const std::string script =
        "DDCOMP\n"
        // An empty article, and one longer than the stored text, keep the description dialog
        // open with their message.
        "@click 1098\n@ok\n@set 101 " + std::string(260, 'A') + "\n@ok\n@set 101 Solo\n@set 102 Terra\n@ok\n"
        // An unbalanced line and one past the lines' length are refused; a comment joins
        // without changing the total.
        "@click 1095\n@set 101 2*(3\n@click 1095\n@set 101 " + exportgolden::repeat("+1.00", 51) +
        "\n@click 1095\n@set 101 *Nota\n@click 1095\n@set 101 2.50*2\n@click 1095\n@show\n@ok\n"
        // The only item deleted: the item buttons go off, and stay off after a visit.
        "@click 1097\n@show\n@ok\n"
        "DDCOMP\n" + typedItem({"", "Muro", "Esterno", "", "", {"1.00"}, 1.0}) + typedItem({"", "Tetto", "", "", "", {}, 0.0}) +
        // "Esterno" deleted from its list box survives OK: the item Muro still uses it.
        "@select 1092 1\n@click 1093\n@select 1079 Esterno\n@key DELETE 1079\n@select 1078 Solo\n@key DELETE 1078\n"
        "@set 101 Tetto\n@set 102 Alto\n@ok\n"
        "@select 1092 1\n@click 1093\n@show\n@cancel\n@ok\n";
    const cadhost_test::HostRun r = host("dialogs", script, roomtest::houseDrawing(), (dir / "out.dxf").string());
    EXPECT_NE(r.out.find("E' necessario fornire almeno il codice articolo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Testo troppo lungo: al massimo 259 caratteri"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Testo troppo lungo: al massimo 250 caratteri"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Errore nell'espressione: Parentesi non bilanciate"), std::string::npos);
    EXPECT_NE(r.out.find("1078 listbox [\"*Nota\", \"2.50*2\"]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Totale: 5.00000\""), std::string::npos);
    EXPECT_NE(r.out.find("1095 button \"Espressioni...\" disabled"), std::string::npos);
    // The second showing of the description dialog: Esterno still offered, Solo gone (no item).
    const std::size_t last = r.out.rfind("dialog \"Descrizione voce di computo\"");
    ASSERT_NE(last, std::string::npos) << r.out;
    const std::string shown = r.out.substr(last, r.out.find("dialog \"", last + 1) - last);
    EXPECT_NE(shown.find("\"Esterno\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\"Solo\""), std::string::npos) << shown;
}

} // namespace

namespace {

// A measuring button closes the expressions dialog, the floors of the picked room are measured
// at the command line, and the dialog comes back with the lines, its check box as it was left.
TEST_F(QuantityExportHost, AMeasurementRunsBetweenTwoShowingsOfTheExpressions)
{
    const std::string script = "DDCOMP\n@click 1098\n@set 101 Pavimento\n@ok\n@click 1095\n"
                               "@check 1142 1\n@click 1079\nPunto\n250,200\n\n@show\n@ok\n"
                               // Azzera: no line, quantity 0.
                               "@click 1096\n@show\n@ok\n";
    const cadhost_test::HostRun r = host("measure", script, roomtest::houseDrawing(), (dir / "out.dxf").string());
    // Cucina 495 x 395 less the pillar of 30 x 40 standing in it, in metres.
    EXPECT_NE(r.out.find("\"Totale: 19.43250\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1142 check \"Disegna scomposizione\" = 1"), std::string::npos);
    EXPECT_NE(r.out.find("*a detrarre"), std::string::npos);
    EXPECT_NE(r.out.find("*Pavimento |  |  |  | 0.00"), std::string::npos) << r.out;
}

} // namespace
