// The writers of the estimating formats against files laid down from the formats' rules, the
// filters, what a format cannot carry, and the file written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/textline.h"
#include "quantities/quantity_export.h"
#include "tests/quantities/export_golden.h"
#include "tests/rooms/room_fixture.h"
#include "tests/tools/test_files.h"

namespace {

using roomtest::RoomDrawing;
namespace fs = std::filesystem;

// A fixture for bills kept in memory: load() fills one from golden Items and build() turns it into
// the bytes of one format. Feeding the same Items to the golden functions gives the expected
// bytes.
class QuantityExport : public RoomDrawing {
protected:
    // The number that closes an Item is not loaded, so E05 below can carry 0.0 although its lines
    // add up to more. The filters are reset here, so a test that filters must set its own after
    // this call.
    void load(CDDCOMP& q, const std::vector<exportgolden::Item>& items)
    {
        for (const exportgolden::Item& g : items) {
            AA_VOCECOMPUTO& v = q.addItem(g.article, g.a1, g.a2, g.a3);
            // An item counts as priced only when its Item has a code.
            v.priced = !g.code.empty();
            v.priceListCode = g.code;
            v.expressions = g.lines;
        }
        q.exportFilters = {"*", "*", "*", "*"};
    }
    // For builds that must succeed: a refusal fails the test and its text is printed after the
    // format. Tests that expect a refusal call buildExportFile themselves.
    std::string build(CDDCOMP& q, const std::string& format, int& count, ExportNotes& notes,
                      const std::string& header = "")
    {
        std::string bytes, refusal;
        const auto f = findExportFormat(format);
        EXPECT_TRUE(f) << format;
        // EXPECT_TRUE lets the function go on, so this return keeps the empty result from being
        // dereferenced below.
        if (!f) return {};
        EXPECT_TRUE(buildExportFile(q, *f, header, bytes, count, notes, refusal)) << format << refusal;
        return bytes;
    }
};

TEST_F(QuantityExport, EveryFormatEqualsItsGoldenFileAndSkipsDeletedItems)
{
    CDDCOMP q;
    load(q, exportgolden::bill());
    // Every filter is "*" and the item has a line to write, so only its deleted state can keep Z99
    // out of the files and out of the count of 4.
    AA_VOCECOMPUTO& gone = q.addItem("Z99", "Demolito", "", "");
    gone.expressions = {"1.00"};
    q.deleteItem(gone);
    for (const auto& [format, ext] : exportgolden::kFormats) {
        int count = -1;
        // Fresh for each format, so that the TXT check below cannot see texts replaced for an
        // earlier format.
        ExportNotes notes;
        const std::string bytes = build(q, format, count, notes, "Listino 2026 Regione");
        EXPECT_EQ(bytes, exportgolden::golden(format, exportgolden::bill(), q.quantityFormat, "Listino 2026 Regione"))
            << format;
        EXPECT_EQ(count, 4) << format;
        EXPECT_EQ(exportExtension(*findExportFormat(format)), ext) << format;
        // The omega of the accented item's comment has no byte: written as "?" and said (TXT
        // writes no lines).
        EXPECT_EQ(notes.replacedTexts >= 1, format != "TXT") << format;
    }
}

TEST_F(QuantityExport, FoldsAndDeductionsAsTheFormatsLayThemDown)
{
    CDDCOMP q;
    // The second line is ten terms of 10 characters. Four terms make 40 and the fifth would make
    // exactly 50, so it moves down and its sign closes the row at 41. The next row starts without
    // a sign: five terms make 49 and stay, and the sign brings the row to 50. The last term stands
    // alone.
    load(q, {{"", "E05", "", "", "",
              {"1.00*2.00" + exportgolden::repeat("+3.00*4.0", 6), exportgolden::repeat("+1.00*2.00", 10),
               "*a detrarre", "-2.00*3.00-1.00*1.00", "5", "*Soggiorno", "4.00*5.00"},
              0.0}});
    int count = 0;
    ExportNotes notes;
    // The term that would reach 50 characters starts the second line; its sign ends the first.
    EXPECT_EQ(build(q, "ECplus", count, notes),
              "V,E05\r\n"
              "F,1.00*2.00+3.00*4.0+3.00*4.0+3.00*4.0+3.00*4.0+\r\nF,3.00*4.0+3.00*4.0\r\n"
              "F,+1.00*2.00+1.00*2.00+1.00*2.00+1.00*2.00+\r\nF,1.00*2.00+1.00*2.00+1.00*2.00+1.00*2.00+1.00*2.00+\r\n"
              "F,1.00*2.00\r\n"
              "C,a detrarre\r\nF,-2.00*3.00-1.00*1.00\r\nF,5\r\nC,Soggiorno\r\nF,4.00*5.00\r\n"
              "S,-------------------------------------------------\r\n");
    const std::string casap = build(q, "CasapWin", count, notes);
    EXPECT_NE(casap.find("\x02|a detrarre\r\n0|2.00*3.00+1.00*1.00\r\n\x02|a sommare\r\n0|5\r\n"), std::string::npos);
    EXPECT_EQ(q.items.front().expressions[3], "-2.00*3.00-1.00*1.00"); // the stored line is unchanged
    const std::string pwe = build(q, "PrimusWin", count, notes);
    // The literal is split after \xFA because a hex escape takes every hex digit that follows, and
    // would swallow the "1" of the number.
    EXPECT_NE(pwe.find("@CE05\r\n@M\xFA" "1.00*2.00"), std::string::npos);
    // A comment shares the row of the expression after it, in front of the \xFA byte; without a
    // comment that place stays empty, as in the row above.
    EXPECT_NE(pwe.find("@MSoggiorno\xFA" "4.00*5.00\r\n"), std::string::npos);
    const std::string fmt = build(q, "FMT", count, notes);
    // FMT folds by length alone, even inside a number: of the 100 characters the first row takes
    // 78, seven terms and "+1.00*2.", and the second begins with "00".
    EXPECT_NE(fmt.find("\r\n" + exportgolden::repeat("+1.00*2.00", 10).substr(0, 78) + "\r\n" +
                       exportgolden::repeat("+1.00*2.00", 10).substr(78) + "\r\n"),
              std::string::npos);
}

TEST_F(QuantityExport, QuorvoAndIlMetroCountsOfLines)
{
    CDDCOMP q;
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back(std::to_string(i) + ".00");
    // F06 has more lines than an Il Metro row can hold, G07 has only a comment, and H08 has a
    // comment between two values.
    load(q, {{"", "F06", "a", "b", "c", twelve, 78.0}, {"", "G07", "", "", "", {"*solo commento"}, 0.0},
             {"", "H08", "", "", "", {"1.00", "*Bagno", "2.00"}, 3.0}});
    int count = 0;
    ExportNotes notes;
    const std::vector<std::string> rows = splitTextLines(build(q, "Il Metro", count, notes));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find("\"10.00\", \"\""), std::string::npos);
    EXPECT_EQ(rows[0].find("\"11.00\""), std::string::npos); // after the tenth: not written
    // A row has a fixed width: the article, three attributes, then ten pairs of value and comment,
    // 20 fields. G07 has no value, so its comment is not written either and the pairs stay empty.
    EXPECT_EQ(rows[1], "\"G07\", \"\", \"\", \"\"" + exportgolden::repeat(", \"\"", 20));
    // An item without expression lines writes nothing but counts; no price code: empty first field.
    const std::vector<std::string> q2 = splitTextLines(build(q, "Quorvo", count, notes));
    EXPECT_EQ(count, 3);
    // One empty opening row, twelve rows for F06, none for G07 and two for H08, which therefore
    // starts at index 13.
    ASSERT_EQ(q2.size(), 1u + 12u + 2u);
    EXPECT_EQ(q2[0], "");
    EXPECT_EQ(q2[13], "\tH08\t\t\t\t\t1.00");
    // Only the first row of an item carries its article; later rows leave those fields empty. The
    // comment stands in the field just before the value.
    EXPECT_EQ(q2[14], "\t\t\t\t\tBagno\t2.00");
}

TEST_F(QuantityExport, FiltersThatMatchNothingGiveAnEmptyBill)
{
    CDDCOMP q;
    load(q, exportgolden::bill());
    // An item must pass all four filters: the "*" in the second and fourth places does not save it
    // from the third, which matches nothing.
    q.exportFilters = {"A*", "*", "Nessuno*", "*"};
    int count = -1;
    ExportNotes notes;
    // An empty selection is still a successful build, giving the format's file without items and a
    // count of 0.
    EXPECT_EQ(build(q, "PrimusWin", count, notes), exportgolden::pwe({}));
    EXPECT_EQ(count, 0);
    // A comma separates alternatives within one filter: the first attribute must end in "terra" or
    // contain "più". "?0?" asks for exactly three characters with 0 in the middle.
    q.exportFilters = {"?0?", "*terra,*più*", "*", "*"};
    EXPECT_EQ(build(q, "TXT", count, notes), exportgolden::txt({exportgolden::bill()[0], exportgolden::bill()[3]}));
}

TEST_F(QuantityExport, TextsAFormatCannotCarryAreRefusedOrCut)
{
    struct Case {
        const char* format;
        std::string article, a1, line;
        bool refused;
    };
    // A text is refused where it would be read as the format's own separator, and accepted where
    // no field follows or quotes protect it. The ú is the byte FA in the Windows code page, the
    // very byte that divides the fields of an @M row, so it is refused in an attribute but not in
    // an article.
    const std::vector<Case> cases{
        {"CasapWin", "A|B", "", "1.00", true},
        {"CasapWin", "A", "", "*nota | altra", true},
        {"Concant", "A", "Piano, primo", "1.00", true},
        {"Concant", "A", "", "*uno, due", false}, // one field to the end of the line
        {"PrimusWin", "A", "Gi\xC3\xBA", "1.00", true},
        {"PrimusWin", "Gi\xC3\xBA", "", "1.00", false}, // the article's line has no fields
        {"Quorvo", "A", "x\ty", "1.00", true},
        {"TXT", "A", "due\nrighe", "1.00", true},
        {"TXT", "Porta \"REI\"", "", "1.00", false}, // quotes doubled
        {"Il Metro", "A", "", "*a;b,\"c\"", false},
    };
    for (const Case& c : cases) {
        CDDCOMP q;
        load(q, {{"", c.article, c.a1, "", "", {c.line}, 1.0}});
        std::string bytes, refusal;
        int count = 0;
        ExportNotes notes;
        const bool ok = buildExportFile(q, *findExportFormat(c.format), "", bytes, count, notes, refusal);
        EXPECT_EQ(ok, !c.refused) << c.format << " " << c.article << " " << c.a1 << " " << c.line;
        // The refusal text must be there exactly when the build fails, since it is what explains
        // the failure.
        EXPECT_EQ(refusal.empty(), !c.refused) << c.format;
    }
    // Pending comments past the format's limit are cut and counted.
    CDDCOMP q;
    load(q, {{"", "A", "", "", "", {exportgolden::longComment(), "1.00"}, 1.0}});
    int count = 0;
    ExportNotes notes;
    const std::string pwe = build(q, "PrimusWin", count, notes);
    // The substring starts at 1 to drop the "*" that marks a comment; 129 characters of the text
    // remain.
    EXPECT_NE(pwe.find("@M" + exportgolden::longComment().substr(1, 129) + "\xFA" "1.00"), std::string::npos);
    EXPECT_EQ(notes.cutComments, 1);
}

TEST_F(QuantityExport, UnknownFormatUnwritableFolderAndCancelLeaveNoFile)
{
    const fs::path dir = fs::path(testfiles::scratchDir()) / "export_refused";
    // Emptied first, because the last check counts what the folder holds.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A folder that cannot be made: its parent is a file (a locked folder does not stop root).
    const fs::path blocker = dir / "non_cartella.txt";
    testfiles::writeFile(blocker.string(), "x");
    CDDCOMP q;
    load(q, exportgolden::bill());

    q.exportFormat = "Excel";
    session->clearOutput();
    exportComputo(q);
    EXPECT_NE(session->output().find("Il formato non è supportato"), std::string::npos);

    q.exportFormat = "primuswin"; // without regard to case
    // The path runs through a regular file, so the folder it needs cannot be created, whatever
    // rights the user has.
    session->input().push((blocker / "bill.pwe").string());
    exportComputo(q);
    EXPECT_NE(session->output().find("Impossibile scrivere il file"), std::string::npos);
    // The output was last cleared before the unknown format, so this covers both failed exports:
    // the count is announced only after a file has been written.
    EXPECT_EQ(session->output().find("Numero voci estratte"), std::string::npos);
    session->input().push("*cancel*");
    exportComputo(q);
    EXPECT_FALSE(fs::exists(dir / "bill.pwe"));
    // Given without an extension; the format's own, .pwe, is added to the name.
    session->input().push((dir / "bill").string());
    session->clearOutput();
    exportComputo(q);
    std::string written;
    ASSERT_TRUE(readFileBytes((dir / "bill.pwe").string(), written));
    EXPECT_EQ(written, exportgolden::pwe(exportgolden::bill()));
    EXPECT_NE(session->output().find("Numero voci estratte: 4"), std::string::npos);
    // Nothing but the bill stays in the folder: no temporary of the failed or the good write.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

} // namespace
