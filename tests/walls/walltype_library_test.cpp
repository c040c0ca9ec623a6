/*
 * Checks how wall types travel between .mxt text, CMuro objects and a folder of files. Some tests
 * stay in memory, passing strings through parseMxtText and formatMxt or filling the lists by hand;
 * those built on WallTypeFolder write files, load them into a CListMuri, then edit or save the
 * list and compare the folder and the reports with what is expected. kMuro30 serves both groups as
 * the well-formed sample. Steps inside a folder test build on one another: a file written or a
 * type added earlier decides what the later expectations are, so they can't be reordered freely.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/textline.h"
#include "walls/types/walltype_library.h"

namespace {

namespace fs = std::filesystem;

// Five header lines come first: name, stored file name, colour, priority and wall layer. Each
// stratum in a STRATIFICAZIONE block then takes five more: material, hatch pattern, hatch scale,
// thickness and layer. The line ends and the six decimals matter, because formatMxt has to
// reproduce this text exactly.
const char kMuro30[] = "Muratura 30\r\nMuro30\r\n1\r\n5\r\n2DMURIEST\r\n"
                       "STRATIFICAZIONE100\r\n"
                       "Intonaco esterno\r\n0\r\n1.000000\r\n1.5\r\n2DINTONACO\r\n"
                       "Laterizio\r\nANSI31\r\n2.000000\r\n$-3\r\n2DLATERIZIO\r\n"
                       "Intonaco interno\r\n0\r\n1.000000\r\n1.5\r\n2DINTONACO\r\n"
                       "ENDSTRATIFICAZIONE100\r\n"
                       "STRATIFICAZIONE50\r\n"
                       "ENDSTRATIFICAZIONE50\r\n";

// Gives each test a folder of its own, named after the test and emptied before it starts, so files
// left by an earlier run can't change a count or a listing.
class WallTypeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(EDFX_TEST_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        folder_ = dir_.string() + "/";
    }
    void TearDown() override
    {
        // The error_code overload reports a failure through ec instead of throwing, so a folder
        // that is already gone doesn't turn the teardown into an error.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    void write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps \n and \r\n as the test spells them. The temporary stream closes at
        // the end of the statement, so the bytes are in the file before the next step loads it.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name)
    {
        std::string bytes;
        readFileBytes((dir_ / name).string(), bytes);
        return bytes;
    }
    std::vector<std::string> files()
    {
        std::vector<std::string> names;
        // Directory iteration has no defined order; without the sort below, comparisons with a
        // fixed list would depend on the file system.
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string folder_;
};

std::vector<std::string> names(const CListMuri& list)
{
    std::vector<std::string> out;
    for (const CMuro& m : list) out.push_back(m.name);
    return out;
}

} // namespace

TEST(WallTypeFile, ReadsHeaderScalesAndStrataInFileOrder)
{
    CMuro type;
    // Set before parsing because the parser leaves fileName alone: the second line of the text
    // goes to storedFileName instead.
    type.fileName = "Muro30";
    std::string layer;
    ASSERT_TRUE(parseMxtText(kMuro30, type, &layer));
    EXPECT_EQ(layer, "2DMURIEST");
    EXPECT_EQ(type.name, "Muratura 30");
    EXPECT_EQ(type.fileName, "Muro30"); // the caller's
    EXPECT_EQ(type.storedFileName, "Muro30");
    EXPECT_EQ(type.colour, 1);
    EXPECT_EQ(type.priority, 5);
    ASSERT_EQ(type.scales.size(), 2u);
    const CScala& s100 = type.scales.front();
    EXPECT_EQ(s100.scale, 100);
    ASSERT_EQ(s100.strata.size(), 3u);
    std::vector<std::string> materials;
    std::vector<int32_t> keys;
    for (const CStrato& s : s100.strata) {
        materials.push_back(s.material);
        keys.push_back(s.itemKey);
    }
    EXPECT_EQ(materials, (std::vector<std::string>{"Intonaco esterno", "Laterizio", "Intonaco interno"}));
    // A key holds the insertion number in its upper 16 bits, counted from 1, and 4 in the lower
    // ones: 65540, 131076 and 196612 for the three strata.
    EXPECT_EQ(keys, (std::vector<int32_t>{(1 << 16) | 4, (2 << 16) | 4, (3 << 16) | 4}));
    const CStrato& brick = *std::next(s100.strata.begin());
    EXPECT_EQ(brick.hatchPattern, "ANSI31");
    EXPECT_EQ(brick.hatchScale, 2.0);
    // Thickness stays text, so a value such as "$-3" survives reading and writing unchanged,
    // unlike the hatch scale, which becomes a number.
    EXPECT_EQ(brick.thickness, "$-3");
    EXPECT_EQ(brick.layer, "2DLATERIZIO");
    EXPECT_TRUE(type.scales.back().strata.empty());
    EXPECT_EQ(type.scales.findByScale(50)->scale, 50);
    EXPECT_EQ(type.scales.findByScale(20), type.scales.end());

    // Written back byte for byte.
    EXPECT_EQ(formatMxt(type), kMuro30);
}

TEST(WallTypeFile, GoodAndBadFiles)
{
    struct Case {
        std::string bytes;
        bool ok;
        int badLine;
        const char* layer; // what reaches the wall-layer list
    } cases[] = {
        {"A\nA\n2\n0\n2DMURI\n", true, 0, "2DMURI"}, // five lines, no scale
        {"A\nA\n2\n0\n2DMURI", true, 0, "2DMURI"},   // last line without line end
        {"A\nA\nrosso\nx\n2DMURI\n", true, 0, "2DMURI"},
        {"A\nA\n2\n0\n2DMURI\nstratificazione50\nM\n0\n1\n5\nL\nENDSTRATIFICAZIONE7\n", true, 0, "2DMURI"},
        {"A\nA\n2\n0\n", false, 4, ""}, // fewer than five lines: no layer either
        {"A\nA\n2\n0\n2DMURI\nSTRATIFICAZIONE100\nENDSTRATIFICAZIONE100\n\nSTRATIFICAZIONE50\n"
         "ENDSTRATIFICAZIONE50\n",
         false, 8, "2DMURI"}, // empty line between blocks
        {"A\nA\n2\n0\n2DMURI\nSTRATIFICAZIONE100\nM\n0\nfitto\n5\nL\nENDSTRATIFICAZIONE100\n", false, 9, "2DMURI"},
        {"A\nA\n2\n0\n2DMURI\nSTRATIFICAZIONE100\nM\n0\n1\n", false, 9, "2DMURI"},
        {"A\nA\n2\n0\n2DMURI\nSTRATIFICAZIONE100\n", false, 6, "2DMURI"},
        {"A\nA\n2\n0\n2DMURI\nSTRATIFICAZIONEx\nENDSTRATIFICAZIONE\n", false, 6, "2DMURI"},
        {"A\nA\n2\n0\n2DMURI\nENDSTRATIFICAZIONE100\n", false, 6, "2DMURI"},
    };
    for (const Case& c : cases) {
        CMuro type;
        // Starts with a value no case expects, which shows that the parser overwrites it even on
        // failure: text of four lines must leave it empty, not "prima".
        std::string layer = "prima";
        MxtProblem problem;
        EXPECT_EQ(parseMxtText(c.bytes, type, &layer, &problem), c.ok) << c.bytes;
        // The layer is handed over once the five header lines are read, so a file that fails
        // later, inside a block, still yields "2DMURI" here. The folder loader has to hold it back
        // itself.
        EXPECT_EQ(layer, c.layer) << c.bytes;
        if (!c.ok) {
            EXPECT_EQ(problem.line, c.badLine) << c.bytes;
            EXPECT_FALSE(problem.reason.empty());
        }
    }
    CMuro type;
    ASSERT_TRUE(parseMxtText("A\nA\nrosso\nx\n2DMURI\n", type));
    // Unreadable header numbers don't reject the file: "rosso" becomes colour 2 and "x" priority
    // 0, and those numbers are what gets written back. A hatch scale that isn't a number, by
    // contrast, is an error in the table above.
    EXPECT_EQ(type.colour, 2);
    EXPECT_EQ(type.priority, 0);
    EXPECT_EQ(formatMxt(type), "A\r\nA\r\n2\r\n0\r\n2DMURI\r\n");
}

TEST(WallTypeFile, TextIsWindows1252AndStaysOnItsLine)
{
    CMuro type;
    // Strings are UTF-8 in memory and Windows-1252 in the file, where the accented letter and the
    // euro sign take one byte each, 0xE0 and 0x80.
    type.name = "Muro città €";
    type.storedFileName = "Muro";
    type.wallLayer = "2DMURI";
    CScala s;
    s.scale = 100;
    CStrato st;
    // Fields are told apart only by their line, so a line break inside one would shift all the
    // fields after it. The writer puts a space in its place.
    st.material = "Argilla\nespansa";
    st.thickness = "10";
    st.layer = "日本";
    s.strata.insertStratum(s.strata.end(), st, CListStrati::kTail);
    type.scales.push_back(s);
    const std::string bytes = formatMxt(type);
    EXPECT_NE(bytes.find("Muro citt\xe0 \x80\r\n"), std::string::npos);
    CMuro back;
    ASSERT_TRUE(parseMxtText(bytes, back));
    EXPECT_EQ(back.name, "Muro città €");
    EXPECT_EQ(back.scales.front().strata.front().material, "Argilla espansa");
    EXPECT_EQ(back.scales.front().strata.front().layer, "??");
}

TEST(WallTypeLists, StrataInsertionModesAndKeys)
{
    CListStrati list;
    CStrato a, b, c, d;
    a.material = "a";
    b.material = "b";
    c.material = "c";
    d.material = "d";
    // ia stays on stratum "a" while others are inserted around it. The list grows as a; b a; b c
    // a; b c a d.
    auto ia = list.insertStratum(list.end(), a, CListStrati::kTail);
    list.insertStratum(list.end(), b, CListStrati::kHead);
    list.insertStratum(ia, c, CListStrati::kBefore);
    list.insertStratum(ia, d, CListStrati::kAfter);
    // An unknown mode inserts nothing and returns end(). It doesn't use up a number either: the
    // counter starts at 1, four insertions bring it to 5, and there it stays.
    EXPECT_EQ(list.insertStratum(ia, d, 7), list.end());
    EXPECT_EQ(list.insertionCounter, 5);
    std::vector<std::string> order;
    for (const CStrato& s : list) order.push_back(s.material);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a", "d"}));
    // "c" was the third stratum inserted though it stands second, so keys follow the order of
    // insertion and not the position. The low half is 4 for an insertion before another stratum as
    // well.
    EXPECT_EQ(list.findByItemKey((3 << 16) | 4)->material, "c");
    EXPECT_EQ(list.findByItemKey(5), list.end());
    EXPECT_EQ(a.itemKey, 0); // the caller's stratum is not touched

    CListMuri lib;
    CMuro m;
    m.name = "Muro";
    lib.push_back(m);
    EXPECT_NE(lib.findByName("Muro"), lib.end());
    EXPECT_EQ(lib.findByName("muro"), lib.end()); // case-sensitive
}

TEST_F(WallTypeFolder, LoadSkipsBadFilesWithAClearMessage)
{
    CListMuri lib;
    MxtLoadReport report;
    // A folder without .mxt files counts as a failed load and says so in a message, unlike the
    // later load, which succeeds although three of its files are bad.
    EXPECT_FALSE(lib.loadFromMxtFolder(folder_, report));
    EXPECT_EQ(report.messages, (std::vector<std::string>{"Non è stato trovato nessun file mxt"}));

    // Each file stands for one outcome: "a" ends inside a block, "b" has an upper-case extension,
    // "c" is good, "d" is too short, "e" isn't a .mxt file, and "f" has a control character in its
    // layer name.
    write("a.mxt", "Rotto\nRotto\n2\n0\n2DMURIROTTO\nSTRATIFICAZIONE100\n");
    write("b.MXT", "Bi\nb\n2\n0\n2DMURI\n");
    write("c.mxt", kMuro30);
    write("d.mxt", "Corto\n");
    write("e.txt", "Altro\nAltro\n2\n0\n2DALTRO\n");
    write("f.mxt", "Ctrl\nf\n2\n0\n2DMU\x07RI\n");
    // A new report keeps the message about the empty folder out of the comparisons that follow.
    report = MxtLoadReport();
    ASSERT_TRUE(lib.loadFromMxtFolder(folder_, report));
    EXPECT_EQ(names(lib), (std::vector<std::string>{"Bi", "Muratura 30"}));
    // The file name comes from the folder entry without its extension.
    EXPECT_EQ(lib.front().fileName, "b");
    EXPECT_EQ(report.messages,
              (std::vector<std::string>{"Errore nel file: a", "Errore nel file: d", "Errore nel file: f"}));
    // Problems follow the order of the messages, one for each rejected file, so index 0 is "a", 1
    // is "d" and 2 is "f". The ignored "e.txt" appears in neither list.
    ASSERT_EQ(report.problems.size(), 3u);
    EXPECT_EQ(report.problems[0].fileBaseName, "a");
    EXPECT_EQ(report.problems[0].line, 6);
    EXPECT_EQ(describeMxtProblem(report.problems[0]), "a, riga 6: il file finisce dentro un blocco STRATIFICAZIONE");
    EXPECT_EQ(describeMxtProblem(report.problems[1]), "d, riga 1: il file ha meno di cinque righe");
    EXPECT_EQ(describeMxtProblem(report.problems[2]), "f, riga 5: nome di layer non valido");
    // No layer of a bad file is handed on to the drawing.
    EXPECT_EQ(report.wallLayers, (std::vector<std::string>{"2DMURI", "2DMURIEST"}));

    CMuro b;
    // parseMxtFile takes the file to open from the type's fileName, which must therefore be set
    // before the call.
    b.fileName = "b";
    EXPECT_TRUE(parseMxtFile(folder_, b)); // found with its upper-case extension
    EXPECT_EQ(b.name, "Bi");
    CMuro none;
    none.fileName = "manca";
    MxtProblem problem;
    EXPECT_FALSE(parseMxtFile(folder_, none, nullptr, &problem));
    EXPECT_EQ(problem.line, 0);
}

TEST_F(WallTypeFolder, SaveBacksUpAndWritesExactlyTheList)
{
    write("a.mxt", "A\na\n2\n0\n2DMURI\n");
    write("b.mxt", "B\nb\n2\n0\n2DMURI\n");
    write("c.mxt", kMuro30);
    // An older backup, there to show that saving replaces it instead of stopping or keeping it.
    write("c.mxk", "vecchio");
    CListMuri lib;
    MxtLoadReport report;
    ASSERT_TRUE(lib.loadFromMxtFolder(folder_, report));
    // Only the list changes here; b.mxt stays on disk until the save, which turns it into b.mxk
    // and writes no new b.mxt. A later load therefore no longer finds the type, yet its data can
    // be recovered.
    lib.removeWallType(lib.findByName("B"));
    MxtSaveReport saved = lib.saveAllMxtFiles(folder_);
    EXPECT_TRUE(saved.ok);
    EXPECT_TRUE(saved.messages.empty());
    EXPECT_EQ(files(), (std::vector<std::string>{"a.mxk", "a.mxt", "b.mxk", "c.mxk", "c.mxt"}));
    EXPECT_EQ(read("c.mxt"), kMuro30);
    EXPECT_EQ(read("c.mxk"), kMuro30); // the older backup is replaced
    // The file was written with bare \n; saving normalises the line ends to \r\n, while its backup
    // has the bytes from before.
    EXPECT_EQ(read("a.mxt"), "A\r\na\r\n2\r\n0\r\n2DMURI\r\n");

    // Load, save, reload: equal.
    CListMuri again;
    MxtLoadReport r2;
    ASSERT_TRUE(again.loadFromMxtFolder(folder_, r2));
    // The sizes must agree before the loop, which advances both iterators but tests only the first
    // for its end.
    ASSERT_EQ(again.size(), lib.size());
    for (auto x = lib.begin(), y = again.begin(); x != lib.end(); ++x, ++y) EXPECT_EQ(formatMxt(*x), formatMxt(*y));
}

TEST_F(WallTypeFolder, FileNamesCannotLeaveTheFolder)
{
    // Covers path separators, parent folders, drive prefixes, wildcards, control characters and an
    // empty name. Windows also drops a trailing dot or space and reserves device names in either
    // case, even with an extension, as in "LPT9.x".
    const std::vector<std::string> bad = {"",
                                          ".",
                                          "..",
                                          "../fuori",
                                          "..\\fuori",
                                          "sotto/muro",
                                          "C:muro",
                                          "a*b",
                                          "a?b",
                                          "a|b",
                                          "a\"b",
                                          "a<b",
                                          "muro.",
                                          "muro ",
                                          "CON",
                                          "nul",
                                          "Com1",
                                          "LPT9.x",
                                          std::string("a\tb")};
    for (const std::string& n : bad) EXPECT_FALSE(isValidMxtFileName(n)) << n;
    // Near misses that must pass: a dot inside the name, an accented letter, and "COM10" and
    // "CONSOLE", which only begin like device names.
    for (const char* n : {"Muro30", "Muro 30 cm", "muro.v2", "città", "COM10", "CONSOLE"})
        EXPECT_TRUE(isValidMxtFileName(n)) << n;

    CListMuri lib;
    CMuro ok, evil;
    ok.name = "Buono";
    ok.fileName = "buono";
    evil.name = "Cattivo";
    evil.fileName = "../fuori";
    lib.push_back(ok);
    lib.push_back(evil);
    // The single-file writer refuses the name too, so the check holds even when a type is written
    // without going through the list.
    EXPECT_FALSE(evil.writeMxtFile(folder_));
    MxtSaveReport saved = lib.saveAllMxtFiles(folder_);
    EXPECT_FALSE(saved.ok);
    // One bad name doesn't stop the save: the other type is still written, and the failure is
    // listed under the type's name, not its file name.
    EXPECT_EQ(saved.failed, (std::vector<std::string>{"Cattivo"}));
    ASSERT_EQ(saved.messages.size(), 1u);
    EXPECT_NE(saved.messages[0].find("Cattivo"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "fuori.mxt"));
    // No .mxk appears, as there was no earlier file to back up.
    EXPECT_EQ(files(), (std::vector<std::string>{"buono.mxt"}));
}

TEST_F(WallTypeFolder, AFailedSaveIsReported)
{
    CListMuri lib;
    CMuro m;
    m.name = "Muro";
    m.fileName = "muro";
    lib.push_back(m);
    // The folder is gone: nothing can be written.
    MxtSaveReport saved = lib.saveAllMxtFiles((dir_ / "manca").string());
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.failed, (std::vector<std::string>{"Muro"}));
    ASSERT_EQ(saved.messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(saved.messages[0].rfind("Errore nel salvataggio del file:", 0), 0u);
}

TEST_F(WallTypeFolder, ACopiedTypeGetsItsOwnFile)
{
    write("Muro30.mxt", kMuro30);
    CListMuri lib;
    MxtLoadReport report;
    ASSERT_TRUE(lib.loadFromMxtFolder(folder_, report));
    // makeCopy only builds the new type. Its file name counts as taken once it has been added to
    // the list, which is why the next copy gets "_2" only after the push_back below.
    CMuro copy = lib.makeCopy(lib.front());
    EXPECT_EQ(copy.name, "Muratura 30 Copia");
    EXPECT_EQ(copy.fileName, "Muro30_1");
    EXPECT_EQ(copy.storedFileName, "Muro30_1");
    // Its own strata: changing the copy leaves the source as it was.
    copy.scales.front().strata.front().material = "Cappotto";
    EXPECT_EQ(lib.front().scales.front().strata.front().material, "Intonaco esterno");
    lib.push_back(copy);
    EXPECT_EQ(lib.makeCopy(lib.front()).fileName, "Muro30_2");

    // Two types that still share a file (the editor kept the name) are both saved.
    CMuro twin = lib.front();
    twin.name = "Gemello";
    // Differs from "Muro30" in case alone, which on a case-insensitive file system is the same
    // file. The save must rename it, and "_1" is already held by the copy, again ignoring case, so
    // it becomes "MURO30_2".
    twin.fileName = "MURO30";
    lib.push_back(twin);
    MxtSaveReport saved = lib.saveAllMxtFiles(folder_);
    EXPECT_TRUE(saved.ok);
    ASSERT_EQ(saved.renamedFiles.size(), 1u);
    // The new name is stored in the list itself, so memory and disk agree after the save.
    EXPECT_EQ(lib.back().fileName, "MURO30_2");
    CListMuri back;
    MxtLoadReport r2;
    ASSERT_TRUE(back.loadFromMxtFolder(folder_, r2));
    std::vector<std::string> got = names(back);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Gemello", "Muratura 30", "Muratura 30 Copia"}));

    // Long names stay within 40 characters.
    CListMuri longLib;
    CMuro l;
    l.fileName = std::string(40, 'x');
    longLib.push_back(l);
    std::string unique = longLib.uniqueFileName(l.fileName);
    // 40 characters plus "_1" would make 42, so the base is cut to 38 before the suffix is added:
    // 38 + 2 = 40.
    EXPECT_EQ(unique, std::string(38, 'x') + "_1");
}

// The library is loaded by many commands and holds what the files hold now: a file changed by
// another program (a longer one, or the same size with a later time), one added, one gone, one
// written by the library itself within the same clock tick.
TEST_F(WallTypeFolder, LoadingAgainFollowsEveryChangeOfTheFiles)
{
    // Builds a new list on each call, so nothing can be carried over in the list itself; what
    // comes back must match the files at that moment.
    auto load = [&] {
        CListMuri lib;
        MxtLoadReport report;
        lib.loadFromMxtFolder(folder_, report);
        return names(lib);
    };
    write("a.mxt", "A\na\n2\n0\n2DMURI\n");
    write("b.mxt", "B\nb\n2\n0\n2DMURI\n");
    EXPECT_EQ(load(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(load(), (std::vector<std::string>{"A", "B"}));

    write("a.mxt", "Alfa\na\n2\n0\n2DMURI\n");
    const auto stamp = fs::last_write_time(dir_ / "b.mxt");
    write("b.mxt", "C\nb\n2\n0\n2DMURI\n");
    // "B" and "C" give files of equal size, and the clock of the file system may be too coarse to
    // tell two quick writes apart. Moving the time five seconds on makes the change visible for
    // certain.
    fs::last_write_time(dir_ / "b.mxt", stamp + std::chrono::seconds(5));
    EXPECT_EQ(load(), (std::vector<std::string>{"Alfa", "C"}));

    write("c.mxt", kMuro30);
    fs::remove(dir_ / "a.mxt");
    EXPECT_EQ(load(), (std::vector<std::string>{"C", "Muratura 30"}));

    CListMuri lib;
    MxtLoadReport report;
    ASSERT_TRUE(lib.loadFromMxtFolder(folder_, report));
    lib.front().name = "D"; // b.mxt
    ASSERT_TRUE(lib.front().writeMxtFile(folder_));
    EXPECT_EQ(load(), (std::vector<std::string>{"D", "Muratura 30"}));
    lib.front().name = "E"; // the same length, and the time put back
    const auto before = fs::last_write_time(dir_ / "b.mxt");
    ASSERT_TRUE(lib.front().writeMxtFile(folder_));
    // Now neither size nor time differs from the previous state. A loader that relied on those two
    // alone would still return "D", so a write by the library itself must count as a change.
    fs::last_write_time(dir_ / "b.mxt", before);
    EXPECT_EQ(load(), (std::vector<std::string>{"E", "Muratura 30"}));
}
