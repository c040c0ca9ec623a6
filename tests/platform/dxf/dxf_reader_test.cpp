// What the reader tolerates, how it fails, and how the writer keeps the user's file.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <filesystem>
#include <fstream>

#include "db/OdDb.h"
#include "dxf/OdDxf.h"
#include "dxf/OdDxfTextFiler.h"
#include "sample_drawing.h"
#include "tests/tools/test_files.h"

namespace fs = std::filesystem;

namespace {

// Feeds DXF text and files to the reader and writer and checks the drawings, error lines, repairs
// and rewritten text that come out. Many tests start from minimalFile() or from the written form
// of sample::build(), damage or respell it, and compare the result with the start. The place of a
// group in Groups gives the line an error must name. Other tests drive OdDxfTextFiler alone:
// setText, then nextItem to load a group, then one call for its value, with filerStatus telling
// whether it was accepted.
std::string fixture(const std::string& name) { return std::string(EDFX_TEST_FIXTURES) + "/dxf/" + name; }

// The folder is emptied on every call, so files left by an earlier run cannot satisfy a check. Two
// tests must not use the same name, as the second call would delete the first one's files.
std::string scratchDir(const std::string& name)
{
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// A small file given group by group; group i has its code on line 2i+1.
struct Groups {
    // Codes are kept as text, not numbers, so that a test can put in one that does not parse, such
    // as "2x1".
    std::vector<std::pair<std::string, std::string>> g;
    Groups& add(const std::string& c, const std::string& v)
    {
        g.emplace_back(c, v);
        return *this;
    }
    // The value stands one line further, at lineOf(i) + 1. This holds while no value contains a
    // line break. Inserting groups moves those behind them, so ask the copy that was changed, with
    // an index that fits it.
    int lineOf(size_t i) const { return static_cast<int>(2 * i + 1); }
    std::string text() const
    {
        std::string s;
        for (auto& [c, v] : g) s += c + "\n" + v + "\n";
        return s;
    }
};

// A valid R2000-style drawing: two lines in model space with owners.
Groups minimalFile()
{
    // The handles are 1 for the table, 2 for model space, and 10 and 11 for the lines. The tests
    // search for these values and count on the order of groups, so a change here moves the lines
    // they expect.
    Groups f;
    f.add("0", "SECTION").add("2", "HEADER").add("9", "$ACADVER").add("1", "AC1015").add("0", "ENDSEC");
    f.add("0", "SECTION").add("2", "TABLES");
    f.add("0", "TABLE")
        .add("2", "BLOCK_RECORD")
        .add("5", "1")
        .add("330", "0")
        .add("100", "AcDbSymbolTable")
        .add("70", "1");
    f.add("0", "BLOCK_RECORD")
        .add("5", "2")
        .add("330", "1")
        .add("100", "AcDbSymbolTableRecord")
        .add("100", "AcDbBlockTableRecord")
        .add("2", "*Model_Space");
    f.add("0", "ENDTAB").add("0", "ENDSEC");
    f.add("0", "SECTION").add("2", "ENTITIES");
    f.add("0", "LINE")
        .add("5", "10")
        .add("330", "2")
        .add("100", "AcDbEntity")
        .add("8", "0")
        .add("100", "AcDbLine")
        .add("10", "1.0")
        .add("20", "2.0")
        .add("30", "0.0")
        .add("11", "3.0")
        .add("21", "4.0")
        .add("31", "0.0");
    // The coordinates differ from those of the first LINE, so a search for group 20 with "6.0"
    // finds this entity alone. The owner "2" is the same in both and needs a search that starts
    // here.
    f.add("0", "LINE")
        .add("5", "11")
        .add("330", "2")
        .add("100", "AcDbEntity")
        .add("8", "0")
        .add("100", "AcDbLine")
        .add("10", "5.0")
        .add("20", "6.0")
        .add("30", "0.0")
        .add("11", "7.0")
        .add("21", "8.0")
        .add("31", "0.0");
    f.add("0", "ENDSEC").add("0", "EOF");
    return f;
}

// Code and value are compared as text, so "6.0" is not found as "6". A group that is not there
// records a test failure and gives 0, which is also a real index; the failure is what tells the
// two apart.
size_t indexOf(const Groups& f, const std::string& code, const std::string& value, size_t from = 0)
{
    for (size_t i = from; i < f.g.size(); ++i)
        if (f.g[i].first == code && f.g[i].second == value) return i;
    ADD_FAILURE() << "no group " << code << " " << value;
    return 0;
}

TEST(DxfReaderErrors, BadFilesStopAtTheLineAndLeaveTheOpenDrawing)
{
    const Groups base = minimalFile();
    {
        // The undamaged text has to read first; otherwise the cases below could fail for a reason
        // of the base file's own.
        OdDbDatabasePtr db;
        OdDxfError err;
        ASSERT_EQ(odDxfReadText(base.text(), db, &err), eOk) << err.message;
    }
    // Group 5 follows the "0 LINE" that opens the object, so one back is the object's start. Here
    // the handle is group 36, the object starts at group 35, and its line is 2 * 35 + 1 = 71.
    const size_t secondLine = indexOf(base, "5", "11") - 1;
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* words;
    };
    std::vector<Case> cases;
    {
        Groups f = base;
        size_t i = indexOf(f, "20", "6.0");
        f.g[i].second = "6,0a";
        // The line of the value itself, not of its group code.
        cases.push_back({"value not a number", f.text(), f.lineOf(i) + 1, "not a number"});
    }
    {
        Groups f = base;
        size_t i = indexOf(f, "5", "11");
        // The bytes outside printable ASCII must come out as question marks, while "[2J" stays as
        // text. The 200 letters after them force the message to be cut, which the length check
        // below relies on.
        f.g[i].second = std::string("\xff\xfe\x1b[2J\x7f") + std::string(200, 'Z');
        cases.push_back({"binary garbage as a handle", f.text(), f.lineOf(i) + 1, "'???[2J?ZZZ"});
    }
    {
        Groups f = base;
        size_t i = indexOf(f, "21", "4.0");
        // Here the code itself is at fault, so the line is lineOf(i) without the extra one that a
        // bad value gets.
        f.g[i].first = "2x1";
        cases.push_back({"bad group code", f.text(), f.lineOf(i), "bad group code"});
    }
    {
        Groups f = base;
        size_t i = indexOf(f, "5", "11");
        f.g[i].second = "10";
        cases.push_back({"duplicate handle", f.text(), f.lineOf(secondLine), "duplicate handle 10"});
    }
    {
        // Cut after a group code: its value is missing.
        std::string t = base.text();
        // The text searched for begins with a line break, so adding 4 keeps "\n20\n" and drops the
        // value. The text then ends right after the code, and the error names that code's line.
        t.resize(t.find("\n20\n6.0") + 4);
        cases.push_back({"truncated inside a group", t, base.lineOf(indexOf(base, "20", "6.0")), "ends"});
    }
    {
        // Cut between objects: no ENDSEC, no EOF.
        Groups f = base;
        f.g.resize(secondLine);
        cases.push_back({"truncated between objects", f.text(), f.lineOf(secondLine), "ends"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A drawing is already open in the pointer handed to the reader. Its address and its
        // summary are both kept, so replacing the drawing and changing it in place would each be
        // noticed.
        OdDbDatabasePtr open = sample::build();
        OdDbDatabase* before = open.get();
        const std::string summaryBefore = sample::summary(open);
        OdDxfError err;
        EXPECT_NE(odDxfReadText(c.text, open, &err), eOk);
        EXPECT_EQ(err.line, c.line) << err.message;
        EXPECT_NE(err.message.find("line " + std::to_string(c.line) + ":"), std::string::npos) << err.message;
        EXPECT_NE(err.message.find(c.words), std::string::npos) << err.message;
        // One short line of text, whatever the file held.
        EXPECT_LT(err.message.size(), 160u) << err.message;
        for (char ch : err.message) EXPECT_TRUE(ch >= 32 && ch < 127) << err.message;
        // The drawing that was open is the same, untouched.
        EXPECT_EQ(open.get(), before);
        EXPECT_EQ(sample::summary(open), summaryBefore);
    }
}

// An owner handle that names nothing in the file: the object is read into the place it was
// found in, the repair is said with its line, and the drawing writes back without one.
TEST(DxfReaderRepairs, OwnersNotInTheFileAreRepairedAndReported)
{
    const Groups base = minimalFile();
    struct Case {
        const char* what;
        Groups file;
        int line;             // of the object repaired
        const char* words;    // in its message
        const char* newOwner; // handle of the owner it gets
        const char* handle;   // of the object
    };
    std::vector<Case> cases;
    {
        Groups f = base;
        const size_t second = indexOf(f, "5", "11") - 1;
        // The search starts at the second LINE because the first has the same owner group; without
        // it the wrong entity would be changed and the expected line would not fit.
        f.g[indexOf(f, "330", "2", second)].second = "ABC";
        cases.push_back({"entity", f, f.lineOf(second), "owner ABC of LINE 11", "2", "11"});
    }
    {
        Groups f = base;
        const size_t rec = indexOf(f, "0", "BLOCK_RECORD");
        f.g[indexOf(f, "330", "1", rec)].second = "ABC";
        cases.push_back({"table record", f, f.lineOf(rec), "owner ABC of BLOCK_RECORD 2", "1", "2"});
    }
    {
        // A BLOCK owned by a handle that is not its block record, as some writers give it.
        Groups f = base;
        Groups blocks;
        blocks.add("0", "SECTION").add("2", "BLOCKS");
        blocks.add("0", "BLOCK").add("5", "20").add("330", "1B").add("100", "AcDbEntity").add("8", "0");
        blocks.add("100", "AcDbBlockBegin").add("2", "*Model_Space").add("70", "0");
        blocks.add("10", "0.0").add("20", "0.0").add("30", "0.0").add("3", "*Model_Space");
        blocks.add("0", "ENDBLK").add("5", "21").add("330", "1B").add("100", "AcDbEntity").add("8", "0");
        blocks.add("100", "AcDbBlockEnd").add("0", "ENDSEC");
        const size_t at = indexOf(f, "2", "ENTITIES") - 1;
        f.g.insert(f.g.begin() + static_cast<long>(at), blocks.g.begin(), blocks.g.end());
        cases.push_back({"block", f, f.lineOf(at + 2), "owner 1B of BLOCK *Model_Space", "2", "20"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbDatabasePtr db;
        OdDxfError err;
        ASSERT_EQ(odDxfReadText(c.file.text(), db, &err), eOk) << err.message;
        // One message is wanted in every case, even for the block, where BLOCK and ENDBLK both
        // name the missing owner 1B.
        ASSERT_EQ(err.repairs.size(), 1u);
        // Searching backwards from position 0 can match just at the start, so a result of 0 means
        // the message begins with its line number.
        EXPECT_EQ(err.repairs[0].rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << err.repairs[0];
        EXPECT_NE(err.repairs[0].find(c.words), std::string::npos) << err.repairs[0];
        OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(c.handle));
        ASSERT_NE(id.rawObject(), nullptr);
        EXPECT_EQ(id.rawObject()->ownerId().handle().ascii(), c.newOwner);
        // Both lines stay in model space.
        {
            OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
            ASSERT_NE(ms.object(), nullptr);
            EXPECT_EQ(ms->entityIds().size(), 2u);
        }
        std::string text;
        ASSERT_EQ(odDxfWriteText(db.get(), text), eOk);
        OdDbDatabasePtr back;
        // The writer puts out the owners as repaired, so the second read must find nothing left to
        // mend.
        ASSERT_EQ(odDxfReadText(text, back, &err), eOk) << err.message;
        EXPECT_TRUE(err.repairs.empty());
    }
}

// A pointer group holding a name, as some writers give a dimension style's text style: the
// record of that name where the pointer's kind has a table, none otherwise, each said once.
TEST(DxfReaderRepairs, PointersGivenByNameAreResolvedOrDropped)
{
    const Groups base = minimalFile();
    struct Case {
        const char* what;
        const char* type; // DIMSTYLE record or LINE
        int code;
        std::string value;
        const char* target; // name of the record pointed to ("" for none)
        const char* words;  // in the repair; null when none is said
    };
    // The code decides which table is searched: 340 text styles, 342 blocks, 345 linetypes. Case
    // and outer spaces do not matter, as "standard" and " Continuous " show, while the target is
    // the record's own spelling. A blank value points to nothing and is not worth a message. The
    // very long name checks that it still gives one ordinary repair.
    const std::vector<Case> cases = {
        {"text style", "DIMSTYLE", 340, "standard", "Standard", "group 340 of DIMSTYLE Prova gives 'standard', not a handle; it points to the text style of that name"},
        {"block", "DIMSTYLE", 342, "*Model_Space", "*Model_Space", "points to the block of that name"},
        {"linetype", "DIMSTYLE", 345, " Continuous ", "Continuous", "points to the linetype of that name"},
        {"no such style", "DIMSTYLE", 340, "NoSuchStyle", "", "no text style has that name, so it points to none"},
        {"garbage", "DIMSTYLE", 340, "\x1b[2J\x7f", "", "gives '?[2J?'"},
        {"blank", "DIMSTYLE", 341, "", "", nullptr},
        {"a kind without a table", "LINE", 360, "Dizionario", "", "group 360 of LINE 10 gives 'Dizionario', not a handle; it points to none"},
        {"longer than any name", "DIMSTYLE", 340, "Standard" + std::string(100000, 'x'), "", "no text style has that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Groups f = base;
        if (std::string(c.type) == "DIMSTYLE") {
            Groups t;
            t.add("0", "TABLE").add("2", "DIMSTYLE").add("5", "A").add("330", "0").add("100", "AcDbSymbolTable");
            t.add("70", "1").add("100", "AcDbDimStyleTable");
            // A DIMSTYLE record has its handle in group 105, not 5. The handles A and 30 are free
            // in the base file, which matters because a duplicate would stop the read.
            t.add("0", "DIMSTYLE").add("105", "30").add("330", "A").add("100", "AcDbSymbolTableRecord");
            t.add("100", "AcDbDimStyleTableRecord").add("2", "Prova").add("70", "0").add("140", "3.5");
            t.add(std::to_string(c.code), c.value).add("0", "ENDTAB");
            // The new table goes right behind the ENDTAB of the block records, and so stays inside
            // the TABLES section.
            const size_t at = indexOf(f, "0", "ENDTAB") + 1;
            f.g.insert(f.g.begin() + static_cast<long>(at), t.g.begin(), t.g.end());
        } else {
            // The pointer goes into the first LINE, the one with handle 10 that the expected
            // message names, within a bracketed group ahead of its AcDbEntity marker.
            const size_t at = indexOf(f, "100", "AcDbEntity");
            f.g.insert(f.g.begin() + static_cast<long>(at),
                       {{"102", "{ACAD_XDICTIONARY"}, {std::to_string(c.code), c.value}, {"102", "}"}});
        }
        OdDbDatabasePtr db;
        OdDxfError err;
        ASSERT_EQ(odDxfReadText(f.text(), db, &err), eOk) << err.message;
        if (!c.words) {
            EXPECT_TRUE(err.repairs.empty()) << err.repairs[0];
        } else {
            ASSERT_EQ(err.repairs.size(), 1u);
            const size_t at = indexOf(f, std::to_string(c.code), c.value);
            EXPECT_EQ(err.repairs[0].rfind("line " + std::to_string(f.lineOf(at) + 1) + ": ", 0), 0u) << err.repairs[0];
            EXPECT_NE(err.repairs[0].find(c.words), std::string::npos) << err.repairs[0];
        }
        // The pointer as read, then as written and read back: the same record, nothing said.
        for (int pass = 0; pass < 2; ++pass) {
            if (std::string(c.type) != "DIMSTYLE") break;
            OdDbObjectPointer<OdDbDimStyleTableRecord> d(db->getSymbolTableRecordId(db->getDimStyleTableId(), "Prova"),
                                                         OdDb::kForRead);
            ASSERT_NE(d.object(), nullptr);
            EXPECT_DOUBLE_EQ(d->getReal(140), 3.5);
            OdDbObjectId to = d->getId(static_cast<int16_t>(c.code));
            // When the pointer leads to no record, rec is null and counts as the empty name, which
            // is how the cases spell "none".
            auto* rec = OdDbSymbolTableRecord::cast(to.rawObject()).get();
            EXPECT_EQ(rec ? rec->m_name : std::string(), c.target);
            // The record is closed before the drawing is written and before db = back lets go of
            // the drawing it belongs to; otherwise d would still hold it at that point.
            d.close();
            std::string text;
            ASSERT_EQ(odDxfWriteText(db.get(), text), eOk);
            OdDbDatabasePtr back;
            ASSERT_EQ(odDxfReadText(text, back, &err), eOk) << err.message;
            EXPECT_TRUE(err.repairs.empty()) << err.repairs[0];
            db = back;
        }
    }
    // A handle too large for a drawing stays a fault, in a pointer as anywhere.
    Groups f = base;
    // This value is 2 to the power of 63. It is well-formed hex, so it counts as a handle and not
    // as a name, and it is refused instead of being repaired.
    f.g.insert(f.g.begin() + static_cast<long>(indexOf(f, "100", "AcDbEntity")),
               {{"102", "{ACAD_XDICTIONARY"}, {"360", "8000000000000000"}, {"102", "}"}});
    OdDbDatabasePtr db;
    OdDxfError err;
    EXPECT_NE(odDxfReadText(f.text(), db, &err), eOk);
    EXPECT_NE(err.message.find("is larger than a drawing can hold"), std::string::npos) << err.message;
}

TEST(DxfReaderErrors, MissingFileIsAnErrorNotACrash)
{
    OdDbDatabasePtr db;
    OdDxfError err;
    EXPECT_EQ(odDxfReadFile("/nonexistent/x.dxf", db, &err), eFilerError);
    EXPECT_FALSE(db);
    EXPECT_NE(err.message.find("/nonexistent/x.dxf"), std::string::npos);
    EXPECT_NE(odDxfReadText("", db, &err), eOk);
    EXPECT_NE(odDxfReadText("garbage", db, &err), eOk);
    EXPECT_EQ(err.line, 1);
    // The length is given because the text ends in a zero byte, where a plain C string would stop:
    // 18 letters and spaces, then four control bytes, make 22. Binary files have an error code of
    // their own, so they are not mistaken for damaged text.
    EXPECT_EQ(odDxfReadText(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), db, &err), eNotImplementedYet);
    EXPECT_NE(err.message.find("binary DXF"), std::string::npos);
    EXPECT_FALSE(db);
}

TEST(DxfReaderTolerance, R12FileWithSpacesCrLfAndLowerCaseHandles)
{
    OdDbDatabasePtr db;
    OdDxfError err;
    ASSERT_EQ(odDxfReadFile(fixture("r12_cadastral.dxf"), db, &err), eOk) << err.message;
    // Unknown header variables are kept.
    EXPECT_EQ(db->getHeaderInt("CUSTOMVAR"), 42);
    OdDbObjectId layer = db->getLayerId("PARTICELLE");
    ASSERT_FALSE(layer.isNull());
    EXPECT_EQ(static_cast<OdDbLayerTableRecord*>(layer.rawObject())->m_color62, 3);
    // Entities by their lower-case handles.
    OdDbObjectPointer<OdDbLine> line(db->getOdDbObjectId(OdDbHandle(0x1a)), OdDb::kForRead);
    ASSERT_TRUE(line.object());
    EXPECT_EQ(line->layerId(), layer);
    EXPECT_EQ(line->endPoint(), OdGePoint3d(150.5, 200, 0));
    EXPECT_EQ(line->ownerId(), db->getModelSpaceId());
    OdDbObjectPointer<OdDbBlockReference> ins(db->getOdDbObjectId(OdDbHandle(0x1b)), OdDb::kForRead);
    ASSERT_TRUE(ins.object());
    // The attribute and the closing SEQEND, handle 0x1d, hang on the block reference and not on
    // model space, which is why the list of types further down has no entry for them.
    ASSERT_EQ(ins->attributeIds().size(), 1u);
    EXPECT_EQ(OdDbObjectPointer<OdDbAttribute>(ins->attributeIds()[0], OdDb::kForRead)->textString(), "123");
    EXPECT_EQ(ins->seqendId().handle().value(), 0x1du);
    // The block, made from BLOCK alone, with its origin and attribute definition.
    auto* btr = static_cast<OdDbBlockTableRecord*>(ins->blockTableRecord().rawObject());
    ASSERT_TRUE(btr);
    EXPECT_EQ(btr->m_name, "TERMINE");
    EXPECT_EQ(btr->m_origin, OdGePoint3d(1.5, 2.5, 0));
    EXPECT_TRUE(btr->hasAttributeDefinitions());
    // POLYLINE owns its VERTEX entities and SEQEND, in order; its common groups are its own.
    auto* ms = static_cast<OdDbBlockTableRecord*>(db->getModelSpaceId().rawObject());
    // Model space must list three entities. A VERTEX or SEQEND taken for an entity of its own
    // would lengthen the list and move the POLYLINE away from index 2, where it is fetched next.
    std::vector<std::string> types;
    for (auto& id : ms->m_entities) types.push_back(id.rawObject()->dxfTypeName());
    EXPECT_EQ(types, (std::vector<std::string>{"LINE", "INSERT", "POLYLINE"}));
    OdDbObjectPointer<OdDb2dPolyline> poly(ms->m_entities[2], OdDb::kForRead);
    ASSERT_TRUE(poly.object());
    EXPECT_EQ(poly->layerId(), layer);
    ASSERT_EQ(poly->vertexIds().size(), 2u);
    for (const OdDbObjectId& v : poly->vertexIds()) {
        ASSERT_TRUE(OdDb2dVertex::cast(v.rawObject()));
        EXPECT_EQ(v.rawObject()->ownerId(), ms->m_entities[2]);
    }
    EXPECT_FALSE(poly->seqendId().isNull());
    // The TEXT had no handle: a new one above every handle of the file; in paper space.
    auto* ps = static_cast<OdDbBlockTableRecord*>(db->getPaperSpaceId().rawObject());
    ASSERT_EQ(ps->m_entities.size(), 1u);
    EXPECT_GE(ps->m_entities[0].handle().value(), 0x2fu);
}

// Works on pairs of lines, so the text must be whole groups, and a code line without a number
// would make stoi throw. Just the handle codes 5, 105 and 330 to 369 are lowered; doing the same
// to names or texts could change the drawing.
std::string lowerHandles(const std::string& text)
{
    std::istringstream in(text);
    std::string code, value, out;
    while (std::getline(in, code) && std::getline(in, value)) {
        int c = std::stoi(code);
        if (c == 5 || c == 105 || (c >= 330 && c <= 369)) {
            for (char& ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        out += code + "\n" + value + "\n";
    }
    return out;
}

// Each variant changes the spelling and leaves the content alone, so the summary of the drawing
// read back must equal that of the drawing first written.
TEST(DxfReaderTolerance, SpellingsOfTheSameFileReadTheSame)
{
    OdDbDatabasePtr db = sample::build();
    std::string text;
    ASSERT_EQ(odDxfWriteText(db, text), eOk);
    const std::string expected = sample::summary(db);
    std::string crlf, spaced;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    {
        // Spaces are put around the codes alone. In a value they could be part of a text, and the
        // drawing would no longer be the same.
        std::istringstream in(text);
        std::string code, value;
        while (std::getline(in, code) && std::getline(in, value)) spaced += "   " + code + "  \n" + value + "\n";
    }
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {{"CR LF", crlf},
                 {"spaces around codes", spaced},
                 {"lower-case handles", lowerHandles(text)},
                 {"byte order mark", "\xEF\xBB\xBF" + text}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbDatabasePtr back;
        OdDxfError err;
        ASSERT_EQ(odDxfReadText(c.text, back, &err), eOk) << err.message;
        EXPECT_EQ(sample::summary(back), expected);
    }
}

TEST(DxfReaderTolerance, UnknownEntitiesAndObjectsAreKeptAndWrittenBack)
{
    OdDbDatabasePtr db = sample::build();
    std::string text;
    ASSERT_EQ(odDxfWriteText(db, text), eOk);
    // The two handles are taken from the sample because the objects added below need owners that
    // exist in it; an unknown owner would be repaired and the text would not come back as given.
    const std::string ms = db->getModelSpaceId().handle().ascii();
    const std::string nod = db->getNamedObjectsDictionaryId().handle().ascii();
    // The text follows the writer's own layout, with codes padded to three places, so that pieces
    // of it can be searched for unchanged in the output. FFF0 and FFF1 must be free in the sample,
    // as a duplicate handle stops the read.
    const std::string wall =
        "  0\nMYWALL\n  5\nFFF0\n330\n" + ms +
        "\n100\nAcDbEntity\n  8\nMURI\n100\nMyWall\n  1\nmuro a\n 10\n1.5\n 20\n2.5\n 30\n0.0\n 40\n"
        "0.3\n1001\nEDFX\n1000\nx\n";
    const std::string obj = "  0\nMYDATA\n  5\nFFF1\n330\n" + nod + "\n100\nMyData\n 90\n7\n300\ntesto\n";
    // "ENTITIES" and its line break are 9 characters, so the wall becomes the first entity of the
    // section.
    text.insert(text.find("ENTITIES\n") + 9, wall);
    // Skips the 8 characters of the section name, then searches from position 1 to pass the "0"
    // that opens the first object. The new object lands before the second one, so the root
    // dictionary, which DXF puts first in this section, stays first.
    text.insert(text.find("OBJECTS\n") + 8 + text.substr(text.find("OBJECTS\n") + 8).find("  0\n", 1), obj);
    OdDbDatabasePtr back;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(text, back, &err), eOk) << err.message;
    OdDbObjectPointer<OdDbProxyEntity> pe(back->getOdDbObjectId(OdDbHandle(0xFFF0)), OdDb::kForRead);
    ASSERT_TRUE(pe.object());
    EXPECT_EQ(pe->originalDxfName(), "MYWALL");
    EXPECT_EQ(pe->layerId(), back->getLayerId("MURI"));
    EXPECT_TRUE(pe->hasXData());
    auto* po = OdDbProxyObject::cast(back->getOdDbObjectId(OdDbHandle(0xFFF1)).rawObject()).get();
    ASSERT_TRUE(po);
    std::string again;
    ASSERT_EQ(odDxfWriteText(back, again), eOk);
    // Compared in two pieces: type, handle and owner here, the entity's own data and its xdata
    // next. The common groups between them are left out of the comparison.
    EXPECT_NE(again.find(wall.substr(0, wall.find("100\nAcDbEntity"))), std::string::npos);
    EXPECT_NE(again.find("100\nMyWall\n  1\nmuro a\n 10\n1.5\n 20\n2.5\n 30\n0.0\n 40\n0.3\n1001\nEDFX\n1000\nx\n"),
              std::string::npos);
    EXPECT_NE(again.find("MYDATA\n  5\nFFF1\n330\n" + nod + "\n100\nMyData\n 90\n7\n300\ntesto\n"), std::string::npos);
    // The next handle to give out must lie above the highest one read; otherwise a new object
    // could get the handle of the one just kept.
    EXPECT_GT(back->handseed().value(), 0xFFF1u);
}

TEST(DxfReaderTolerance, OldFilesAreDecodedFromTheirCodePage)
{
    Groups f = minimalFile();
    size_t i = indexOf(f, "1", "AC1015");
    // The code page goes right behind the version, inside HEADER, so it is known before any text
    // of the drawing is met.
    f.g.insert(f.g.begin() + static_cast<long>(i) + 1, {{"9", "$DWGCODEPAGE"}, {"3", "ANSI_1252"}});
    // The inner search starts at ENTITIES because the file has three ENDSEC groups and the first
    // one closes HEADER.
    f.g.insert(f.g.begin() + static_cast<long>(indexOf(f, "0", "ENDSEC", indexOf(f, "2", "ENTITIES"))),
               {{"0", "TEXT"},
                {"5", "20"},
                {"330", "2"},
                {"100", "AcDbEntity"},
                {"8", "0"},
                {"100", "AcDbText"},
                {"10", "0.0"},
                {"20", "0.0"},
                {"40", "1.0"},
                {"1", "Citt\xE0 \\U+20AC \x80 gi\xC3\xA0 UTF-8?"}});
    OdDbDatabasePtr db;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(f.text(), db, &err), eOk) << err.message;
    {
        OdDbObjectPointer<OdDbText> t(db->getOdDbObjectId(OdDbHandle(0x20)), OdDb::kForRead);
        ASSERT_TRUE(t.object());
        // In code page 1252 the byte E0 is à and 80 is the euro sign, which the escape gives as
        // well. The bytes C3 A0 are two characters there, and each becomes two bytes of UTF-8;
        // joining them to one à would be wrong in a file this old.
        EXPECT_EQ(t->textString(), "Città € € gi\xC3\x83\xC2\xA0 UTF-8?");
    }
    // A file of 2007 and later is UTF-8 as it stands.
    Groups g = minimalFile();
    g.g[indexOf(g, "1", "AC1015")].second = "AC1027";
    g.g.insert(g.g.begin() + static_cast<long>(indexOf(g, "0", "ENDSEC", indexOf(g, "2", "ENTITIES"))),
               {{"0", "TEXT"},
                {"5", "20"},
                {"330", "2"},
                {"100", "AcDbEntity"},
                {"8", "0"},
                {"100", "AcDbText"},
                {"10", "0.0"},
                {"20", "0.0"},
                {"40", "1.0"},
                {"1", "Città"}});
    ASSERT_EQ(odDxfReadText(g.text(), db, &err), eOk) << err.message;
    EXPECT_EQ(OdDbObjectPointer<OdDbText>(db->getOdDbObjectId(OdDbHandle(0x20)), OdDb::kForRead)->textString(),
              "Città");
}

TEST(DxfWriter, RealsReadBackToTheSameDouble)
{
    // Reaches to both ends of the range: 5e-324 is the smallest double above zero and the last
    // value is the largest finite one. The others need many digits or an exponent.
    const double values[] = {0.1,  1.0 / 3,  2.0 / 3 * 1e5,         1e-300, 5e-324, 123456789.123456789,
                             1e22, -7.25e-5, 1.7976931348623157e308};
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    for (double v : values) {
        OdDbLinePtr l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(v, -v, v * 0.5));
        l->setEndPoint(OdGePoint3d(1 / v, v, 0));
        sample::add(db, db->getModelSpaceId(), l.get());
    }
    std::string text;
    ASSERT_EQ(odDxfWriteText(db, text), eOk);
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadText(text, back), eOk);
    auto* a = static_cast<OdDbBlockTableRecord*>(db->getModelSpaceId().rawObject());
    auto* b = static_cast<OdDbBlockTableRecord*>(back->getModelSpaceId().rawObject());
    ASSERT_EQ(a->m_entities.size(), b->m_entities.size());
    // Entity i belongs to values[i], since both drawings keep the lines in the order they were
    // added.
    for (size_t i = 0; i < a->m_entities.size(); ++i) {
        OdDbObjectPointer<OdDbLine> la(a->m_entities[i], OdDb::kForRead), lb(b->m_entities[i], OdDb::kForRead);
        EXPECT_EQ(la->startPoint(), lb->startPoint()) << values[i];
        // 1 / 5e-324 overflows to infinity, so the end point of that line is not compared. The
        // other eight reciprocals are finite.
        if (std::isfinite(1 / values[i])) {
            EXPECT_EQ(la->endPoint().x, lb->endPoint().x) << values[i];
        }
    }
}

TEST(DxfWriter, AFailedWriteLeavesTheUsersFile)
{
    std::string dir = scratchDir("write");
    OdDbDatabasePtr db = sample::build();
    // The target cannot be replaced (it is a folder): an error, nothing left beside it.
    std::string target = dir + "/drawing.dxf";
    // The folder has something in it, so a file cannot simply be moved over it. The check that
    // "inside" still exists shows that nothing was deleted to make room.
    fs::create_directories(target + "/inside");
    OdDxfError err;
    EXPECT_EQ(odDxfWriteFile(db, target, &err), eFilerError);
    EXPECT_NE(err.message.find("drawing.dxf"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(target + "/inside"));
    size_t n = 0;
    // Counts everything beside the target, so a temporary file left after the failure would make
    // this more than 0.
    for (auto& e : fs::directory_iterator(dir)) n += e.path().filename() != "drawing.dxf";
    EXPECT_EQ(n, 0u);
    // A folder that does not exist.
    EXPECT_EQ(odDxfWriteFile(db, dir + "/no/such/folder/x.dxf", &err), eFilerError);
    // A good write replaces the old content whole.
    std::string good = dir + "/good.dxf";
    // The old content is a full mebibyte, so writing over it without shortening the file would
    // leave a tail of x behind a smaller drawing. The stream is a temporary and closes at the end
    // of the statement, before the writer touches the file.
    std::ofstream(good) << std::string(1 << 20, 'x');
    ASSERT_EQ(odDxfWriteFile(db, good, &err), eOk) << err.message;
    std::string text;
    ASSERT_EQ(odDxfWriteText(db, text), eOk);
    EXPECT_EQ(testfiles::readFile(good), text);
}

} // namespace

namespace {

// Every cut and many damaged bytes of a real file: an error or a drawing, never a crash.
TEST(DxfReaderErrors, CutAndDamagedFilesNeverCrash)
{
    OdDbDatabasePtr db = sample::build();
    std::string text;
    ASSERT_EQ(odDxfWriteText(db, text), eOk);
    size_t failures = 0;
    // Steps of 37 let the cuts fall in codes, in values and between groups. The first cut is the
    // empty text, which must also name a line above 0.
    for (size_t cut = 0; cut < text.size(); cut += 37) {
        OdDbDatabasePtr back;
        OdDxfError err;
        if (odDxfReadText(std::string_view(text).substr(0, cut), back, &err) != eOk) {
            ++failures;
            EXPECT_FALSE(back);
            EXPECT_GT(err.line, 0) << err.message;
        }
    }
    // There is one cut for every started 37 bytes. The margin allows for a last cut that takes
    // away no more than the final line's end, which may still read as a whole file.
    EXPECT_GT(failures, text.size() / 37 - 2); // only the whole file is whole
    // The seed is fixed, so a failing run can be repeated. The generator wraps at 32 bits, and its
    // results are shifted by 8 below because the low bits of such a generator repeat after short
    // periods.
    uint32_t seed = 12345;
    auto rnd = [&] { return seed = seed * 1103515245u + 12345u; };
    // These bytes hurt this format: a line break swaps codes and values from there on, digits turn
    // one code into another, and the zero byte tests code that expects C strings.
    const char junk[] = {'0', '\n', ' ', 'A', '-', '.', '\r', '9', 'x', '\0'};
    for (int i = 0; i < 400; ++i) {
        std::string t = text;
        for (int k = 0; k < 3; ++k) t[(rnd() >> 8) % t.size()] = junk[(rnd() >> 8) % sizeof junk];
        OdDbDatabasePtr back;
        OdDxfError err;
        // Damage can leave a readable file. Then the drawing it gave must be sound enough to be
        // written, which a successful read alone would not show.
        if (odDxfReadText(t, back, &err) == eOk) {
            std::string again;
            EXPECT_EQ(odDxfWriteText(back, again), eOk);
        } else {
            EXPECT_FALSE(err.message.empty());
        }
    }
}

} // namespace

// Numbers and group codes read as the general parse reads them, in every spelling: the plain
// decimals read on a shorter path must give the very same bits, the rest the same answers.
TEST(DxfReaderTolerance, NumbersAndCodesReadAsTheGeneralParseReadsThem)
{
    // Covers 15, 16 and more digits, signs, points at either end, exponents and text that is no
    // number. 9007199254740993 is 2 to the power of 53 plus 1, which no double holds; it lies
    // halfway between its neighbours and goes to the even one, 9007199254740992.
    const char* values[] = {"0.1",
                            "-1.25",
                            "0.0",
                            "-0.0",
                            "37000.37",
                            "123456789012345",
                            "1234567890123.45",
                            "1234567890123456",
                            "0.1234567890123456789",
                            "9007199254740993",
                            "0.0000000000000000000001",
                            "0.00000000000000000000001",
                            "5.",
                            ".5",
                            "-.5",
                            "1e5",
                            "2.5E-3",
                            " 2.5",
                            "2.5 ",
                            "+3.5",
                            "\t-7.75",
                            "-",
                            "",
                            ".",
                            "1.2.3",
                            "12a",
                            "0x10",
                            "inf",
                            "nan",
                            "00000000000000000012.5",
                            "3.141592653589793",
                            "-2.718281828459045",
                            "1e400",
                            "30820.489999999998",
                            "8330.300000000001",
                            "-0.30000000000000004",
                            "9007199254740992",
                            "9007199254740993.5",
                            "1234567890123456789",
                            "9999999999999999999",
                            "12345678901234567890",
                            "0.9999999999999999999",
                            "1.0000000000000000001",
                            "0.0000000000000000001234",
                            "123456789.0123456789"};
    for (const char* v : values) {
        SCOPED_TRACE(std::string("value '") + v + "'");
        // The value line ends in CR LF, so the CR must not be taken for part of the number. The
        // group after it gives the filer something to stop at.
        std::string text = " 40\n" + std::string(v) + "\r\n  0\nEOF\n";
        OdDxfTextFiler f(nullptr);
        f.setText(text);
        ASSERT_EQ(f.nextItem(), 40);
        double got = f.rdDouble();
        // What the general parse makes of the value: trimmed, one '+' allowed, finite only.
        std::string_view t = v;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
        // The standard parse does not accept a leading plus sign, so one is taken off here as the
        // filer does. A second sign would still be refused.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        double want = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), want);
        // The whole trimmed text must be used up: "12a" stops at the a and "0x10" at the x.
        // "1e400" is out of range, while "inf" and "nan" do parse and are turned down by the last
        // test.
        bool ok = !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(want);
        EXPECT_EQ(f.filerStatus() == eOk, ok);
        if (ok) {
            // Compares bits instead of values, because 0.0 == -0.0 would hide a lost sign.
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
        }
    }
    struct CodeCase {
        const char* line;
        int code; // kRefused: a fault
    };
    // 9999 is itself a refused code, so it cannot be mistaken for a result some case expects.
    const int kRefused = 9999;
    // Pins the limits from both sides: -5 and 1071 are taken, -6 and 1072 are not. Leading zeros,
    // outer blanks and trailing CRs are allowed. A blank or CR between digits is a fault, and so
    // is a plus sign, which a value may have.
    const CodeCase codes[] = {{"10", 10},   {" 10", 10},        {"  0", 0},         {"10\r", 10},
                              {"0010", 10}, {"1071", 1071},     {"1072", kRefused}, {"10710", kRefused},
                              {"-5", -5},   {" -3 ", -3},       {"-6", kRefused},   {"\t20", 20},
                              {"20 ", 20},  {"2 0", kRefused},  {"+10", kRefused},  {"x", kRefused},
                              {"999", 999}, {"00000000001", 1}, {"10\r\r", 10},  {"100", 100},
                              {"1001", 1001}, {"1070", 1070},   {"9999", kRefused}, {"1 00", kRefused},
                              {"0 10", kRefused}, {" 1 ", 1},   {"01 ", 1},         {"010", 10},
                              {"  10", 10}, {" 1\t", 1},        {"1 01", kRefused}, {"  a", kRefused},
                              {"1\r01", kRefused}};
    for (const CodeCase& c : codes) {
        SCOPED_TRACE(std::string("code line '") + c.line + "'");
        std::string text = std::string(c.line) + "\nVALUE\n";
        OdDxfTextFiler f(nullptr);
        f.setText(text);
        int got = f.nextItem();
        if (c.code == kRefused) {
            EXPECT_NE(f.filerStatus(), eOk);
        } else {
            EXPECT_EQ(f.filerStatus(), eOk);
            EXPECT_EQ(got, c.code);
            // The value must be the whole next line, so an odd code line has not shifted where the
            // value begins.
            EXPECT_EQ(f.currentValue(), "VALUE");
        }
    }
}

// Integers read as the general parse reads them: plain digits on a short path, the rest trimmed,
// one '+' allowed, reals with nothing after the point taken.
TEST(DxfReaderTolerance, IntegersReadAsTheGeneralParseReadsThem)
{
    struct IntCase {
        const char* value;
        bool ok;
        int64_t want;
    };
    // "1.0" counts as 1 because nothing but zeros follows the point; "1.5" is refused instead of
    // cut. Values of 18 digits fit 64 bits whatever the digits, while with 19 it depends on them,
    // so both limits of the range are here, along with 20 nines, which overflow.
    const IntCase cases[] = {{"5", true, 5},
                             {"-5", true, -5},
                             {"+5", true, 5},
                             {" 5", true, 5},
                             {"5 ", true, 5},
                             {"007", true, 7},
                             {"-0", true, 0},
                             {"1.0", true, 1},
                             {"1.5", false, 0},
                             {"", false, 0},
                             {"-", false, 0},
                             {"--5", false, 0},
                             {"5-", false, 0},
                             {"123456789012345678", true, 123456789012345678},
                             {"-123456789012345678", true, -123456789012345678},
                             {"1234567890123456789", true, 1234567890123456789},
                             {"9223372036854775807", true, INT64_MAX},
                             {"-9223372036854775808", true, INT64_MIN},
                             {"99999999999999999999", false, 0},
                             {"0x10", false, 0},
                             {"12a", false, 0}};
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string("value '") + c.value + "'");
        std::string text = " 90\n" + std::string(c.value) + "\r\n  0\nEOF\n";
        OdDxfTextFiler f(nullptr);
        f.setText(text);
        ASSERT_EQ(f.nextItem(), 90);
        int64_t got = f.rdInt64();
        EXPECT_EQ(f.filerStatus() == eOk, c.ok);
        // Checked for refused values too: they must give 0 and not the part read so far, so "12a"
        // is 0 and not 12.
        EXPECT_EQ(got, c.want);
    }
}

// A value handed over in place must be exactly what rdString gives; carets, backslashes and
// bytes above ASCII, anywhere in the value, leave it to rdString.
TEST(DxfReaderTolerance, PlainValuesAreWhatRdStringGives)
{
    // The special byte stands first, in the middle, in ninth and in sixteenth place, and plain
    // values of 8 and 17 characters stand beside them. A check that goes through the value in
    // blocks would be caught skipping an edge.
    const char* values[] = {"AcDbLine",          "AcDbBlockReference", "",
                            "AcDb^Line",         "^ ",                 "abcdefgh^",
                            "abcdefghijklmno\\", "\\U+0041cDbLine",    "A\xC3\xA4",
                            "abcdefghij\x80",    "abcdefgh",           "abcdefghijklmnopq"};
    for (bool ansi : {false, true})
        for (const char* v : values) {
            SCOPED_TRACE(std::string("value '") + v + "' ansi " + (ansi ? "yes" : "no"));
            std::string text = "100\n" + std::string(v) + "\n  0\nEOF\n";
            OdDxfTextFiler f(nullptr);
            f.setText(text);
            f.setAnsiText(ansi);
            ASSERT_EQ(f.nextItem(), 100);
            std::string_view in;
            const bool plain = f.plainValue(in);
            const std::string_view sv = v;
            const bool special = sv.find_first_of("^\\") != std::string_view::npos ||
                                 std::any_of(sv.begin(), sv.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            // The same answer is wanted with ansi on and off: what makes a value plain is its
            // bytes, not the file's encoding.
            EXPECT_EQ(plain, !special);
            if (plain) {
                // plainValue leaves the group where it is, so rdString can read the same value
                // after it.
                EXPECT_EQ(in, f.rdString());
            }
        }
    // A marker spelled with a code-page escape is the marker: its level still takes its groups.
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                       "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n100\nAcDbEntity\n  8\n0\n"
                       "100\n\\U+0041cDbText\n 10\n1.5\n 20\n2.5\n 30\n0.0\n 40\n3.0\n  1\nVano\n"
                       "  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr db;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(text, db, &err), eOk) << err.message;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    // The file has no tables and the entity neither handle nor owner, and it still has to arrive
    // in model space.
    ASSERT_EQ(ms->entityIds().size(), 1u);
    OdDbObjectPointer<OdDbText> t(ms->entityIds()[0], OdDb::kForRead);
    ASSERT_TRUE(t.object());
    EXPECT_EQ(t->textString(), "Vano");
    EXPECT_DOUBLE_EQ(t->height(), 3.0);
    EXPECT_DOUBLE_EQ(t->position().x, 1.5);
    // The same drawing as with the plain marker.
    std::string plainText = text;
    const std::string escaped = "\\U+0041cDbText";
    plainText.replace(plainText.find(escaped), escaped.size(), "AcDbText");
    OdDbDatabasePtr plainDb;
    ASSERT_EQ(odDxfReadText(plainText, plainDb, &err), eOk) << err.message;
    // Comparing the complete output also catches differences in fields not looked at one by one
    // above.
    std::string a, b;
    ASSERT_EQ(odDxfWriteText(db.get(), a), eOk);
    ASSERT_EQ(odDxfWriteText(plainDb.get(), b), eOk);
    EXPECT_EQ(a, b);
}

// Long decimals as writers put them (shortest forms, 17 significant digits, digits cut at every
// place), read to the very bits of the general parse, ties and all.
TEST(DxfReaderTolerance, LongDecimalsReadToTheBitsOfTheGeneralParse)
{
    // A fixed seed, so that a value which fails can be met again in the next run.
    std::mt19937_64 rng(20261227);
    std::vector<std::string> values;
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 11 leaves 53 bits, which a double holds exactly. Scaling by up to 59 binary
        // places then gives anything from whole numbers to long fractions.
        double x = std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(rng() % 60)) * ((rng() & 1) ? 1 : -1);
        char buf[64];
        values.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed).ptr);
        std::snprintf(buf, sizeof buf, "%.17g", x);
        // Forms with an exponent are left out, as this test is about plain decimals; the shorter
        // list of values further up has some.
        if (!std::strchr(buf, 'e')) values.emplace_back(buf);
        // Up to 19 random digits with the point anywhere.
        std::string d = std::to_string(rng() % 10000000000000000000ull);
        size_t point = rng() % (d.size() + 1);
        values.push_back(d.substr(0, point) + "." + d.substr(point));
        // Exactly halfway between two doubles: the tie goes to the even one.
        const uint64_t top52 = 1ull << 52, low52 = top52 - 1;
        // Between 2 to the 52nd and 2 to the 53rd doubles are 1 apart, so a half is exactly
        // between two of them. One power lower they are 0.5 apart, and there .25 and .75 do the
        // same in the next line.
        values.push_back(std::to_string(top52 | (rng() & low52)) + ".5");
        values.push_back(std::to_string((top52 >> 1) | (rng() & (low52 >> 1))) + ((rng() & 1) ? ".25" : ".75"));
        const int k = 1 + static_cast<int>(rng() % 10);
        // A 53-bit number shifted by k has neighbours 2 to the power of k apart, and half of that
        // is added. With k = 1 and the smallest number this is 9007199254740993. With k at most 10
        // the sum stays below 2 to the 63rd.
        values.push_back(std::to_string(((top52 | (rng() & low52)) << k) + (1ull << (k - 1))));
    }
    int differing = 0;
    for (const std::string& v : values) {
        std::string text = " 10\n" + v + "\n  0\nEOF\n";
        OdDxfTextFiler f(nullptr);
        f.setText(text);
        ASSERT_EQ(f.nextItem(), 10);
        double got = f.rdDouble();
        double want = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), want);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == v.data() + v.size()) << v;
        ASSERT_EQ(f.filerStatus(), eOk) << v;
        // The first ten differences are printed and the rest just counted, so a broken path does
        // not flood the log. The counter goes up before it is compared, and only when the bits
        // differ.
        if (std::memcmp(&got, &want, sizeof got) != 0 && ++differing <= 10)
            ADD_FAILURE() << "'" << v << "' read as " << got << ", the general parse gives " << want;
    }
    EXPECT_EQ(differing, 0);
}

// The xdata of entities read one after the other: each keeps its own applications and groups
// and nothing of the entity before it, whatever that one carried.
TEST(DxfReaderTolerance, EachEntityKeepsItsOwnXData)
{
    struct Case {
        const char* what;
        const char* groups; // after the LINE's own
        const char* want;   // applications and groups as read back
    };
    // The order matters, as a case can show what the one before it left behind: nothing after two
    // applications, a short list after a long one. Application names ignore case, so "edfx"
    // replaces the groups of "EDFX" instead of adding a second entry.
    const Case cases[] = {
        {"two applications", "1001\nEDFX\n1000\nmuro\n1070\n3\n1001\nALTRA\n1040\n2.5\n",
         "EDFX:1000=muro,1070=3;ALTRA:1040=2.5;"},
        {"none", "", ""},
        {"one application", "1001\nALTRA\n1000\nx\n", "ALTRA:1000=x;"},
        {"an application named twice takes its last groups", "1001\nEDFX\n1000\na\n1001\nedfx\n1000\nb\n1070\n1\n",
         "EDFX:1000=b,1070=1;"},
        {"an application without groups is left out", "1001\nEDFX\n1001\nALTRA\n1000\ny\n", "ALTRA:1000=y;"},
        {"a long list", "1001\nEDFX\n1002\n{\n1000\nabcdefghijklmnopqrstuvwxyz0123456789\n1010\n1.0\n1020\n2.0\n1030\n3.0\n1002\n}\n",
         "EDFX:1002={,1000=abcdefghijklmnopqrstuvwxyz0123456789,1010=1/2/3,1002=};"},
        {"a short one after it", "1001\nEDFX\n1070\n9\n", "EDFX:1070=9;"},
    };
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    // The handles are decimal digits used as hex text, "160" to "166". The lookup below builds the
    // same text, so both sides mean the same handle.
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "  0\nLINE\n  5\n" + std::to_string(0xA0 + i) + "\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n" +
                "1.0\n 31\n0.0\n" + cases[i].groups;
    text += "  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr db;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(text, db, &err), eOk) << err.message;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        OdDbObjectPointer<OdDbLine> l(db->getOdDbObjectId(OdDbHandle(std::to_string(0xA0 + i).c_str())), OdDb::kForRead);
        ASSERT_TRUE(l.object());
        std::string got;
        OdRbList xd(l->xData());
        for (resbuf* rb = xd.get(); rb; rb = rb->rbnext) {
            // An application's name opens a new part and closes the one before it with a
            // semicolon. A list is expected to begin with such a name, since the comma test below
            // looks at the last character already written.
            if (rb->restype == 1001) {
                got += std::string(got.empty() ? "" : ";") + rb->resval.rstring + ":";
                continue;
            }
            if (got.back() != ':') got += ',';
            got += std::to_string(rb->restype) + "=";
            // The file's three groups 1010, 1020 and 1030 come back as one item with a whole
            // point, hence "1/2/3". For reals, to_string gives "2.500000", of which three
            // characters are kept.
            if (rb->restype == 1010)
                got += std::to_string(int(rb->resval.rpoint[0])) + "/" + std::to_string(int(rb->resval.rpoint[1])) + "/" +
                       std::to_string(int(rb->resval.rpoint[2]));
            else if (rb->restype == 1070)
                got += std::to_string(rb->resval.rint);
            else if (rb->restype == 1040)
                got += std::to_string(rb->resval.rreal).substr(0, 3);
            else
                got += rb->resval.rstring;
        }
        if (!got.empty()) got += ';';
        EXPECT_EQ(got, cases[i].want);
    }
}

// A file much larger than what the reader keeps of it behind its position (the mapped pages
// behind are given back as it goes): read from the file it is the same drawing as read from its
// text, including entities whose space is looked up ahead and read again from a mark.
TEST(DxfReaderTolerance, ALargeFileReadFromItsMappingEqualsItsText)
{
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    // Room for more than the 20 MiB the loop aims at, so the text is not copied again and again
    // while it grows.
    text.reserve(24u << 20);
    char buf[256];
    for (int i = 0; text.size() < (20u << 20); ++i) {
        // One entity in 997 gets group 67 and so belongs to paper space; the others say nothing
        // about their space. The integer is masked to 15 bits, so it stays from 0 to 32767 however
        // many entities there are.
        std::snprintf(buf, sizeof buf,
                      "  0\nLINE\n  5\n%X\n%s  8\nL%d\n 10\n%.17g\n 20\n%.3f\n 30\n0.0\n 11\n%d.5\n 21\n-1.25\n 31\n0.0\n"
                      "1001\nEDFX\n1000\nmuro %d\n1070\n%d\n",
                      0x100 + i, i % 997 == 0 ? " 67\n1\n" : "", i % 7, i * 0.37, i * 0.1, i, i, i & 0x7fff);
        text += buf;
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    const std::string path = scratchDir("large") + "/large.dxf";
    {
        // The braces close the stream, so everything is on disk before the reader opens the file.
        // Binary mode keeps the line ends as they are in the text.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    OdDbDatabasePtr fromText, fromFile;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(text, fromText, &err), eOk) << err.message;
    ASSERT_EQ(odDxfReadFile(path, fromFile, &err), eOk) << err.message;
    std::string a, b;
    ASSERT_EQ(odDxfWriteText(fromText, a), eOk);
    ASSERT_EQ(odDxfWriteText(fromFile, b), eOk);
    // Compared with == inside EXPECT_TRUE, so that a difference does not print two strings of many
    // megabytes.
    EXPECT_TRUE(a == b);
    OdDbObjectPointer<OdDbBlockTableRecord> ps(fromFile->getPaperSpaceId(), OdDb::kForRead);
    // Makes sure that the marked entities really reached paper space; equal outputs alone would
    // not show it if both reads had misplaced them alike.
    EXPECT_GT(ps->entityIds().size(), 100u);
}

// One text filer reading xdata into objects one after the other: every application it names is
// in the APPID table of the drawing the object belongs to, whatever happened to that table or
// to another drawing's since the filer last met the name.
TEST(DxfReaderTolerance, XDataApplicationsAreInTheTableOfEachObjectsDrawing)
{
    enum Change { kNothing, kEraseRecord, kRenameRecord };
    struct Step {
        const char* what;
        int drawing; // 0 or 1
        Change before;
        const char* app; // as the file spells it
    };
    // The steps build on each other and cannot be reordered freely: a record erased or renamed
    // must have been registered by an earlier step in the same drawing. Each drawing has one
    // rename, so the name "VECCHIA" is still free when it is given.
    const Step steps[] = {
        {"first read registers it", 0, kNothing, "EDFX"},
        {"read again", 0, kNothing, "EDFX"},
        {"another drawing registers it too", 1, kNothing, "EDFX"},
        {"back to the first", 0, kNothing, "EDFX"},
        {"the record erased is registered again", 0, kEraseRecord, "EDFX"},
        {"the record renamed is registered again", 0, kRenameRecord, "EDFX"},
        {"another spelling finds the record", 0, kNothing, "edfx"},
        {"that spelling after an erase", 0, kEraseRecord, "edfx"},
        {"the other drawing's record renamed", 1, kRenameRecord, "EDFX"},
    };
    OdDbDatabasePtr dbs[2] = {OdDbDatabase::createObject(), OdDbDatabase::createObject()};
    // One filer serves all the steps. Whatever it remembers about a name from an earlier step is
    // then put to the test by the change of table or drawing that follows.
    OdDxfTextFiler f(nullptr);
    std::string text;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        OdDbDatabase* db = dbs[s.drawing].get();
        // Looked up before the change, so that it can be compared later with the record found
        // after the read.
        OdDbObjectId rec = db->getRegAppId("EDFX");
        if (s.before != kNothing) {
            ASSERT_FALSE(rec.isNull());
            OdDbObjectPointer<OdDbRegAppTableRecord> r(rec, OdDb::kForWrite);
            ASSERT_TRUE(r.object());
            if (s.before == kEraseRecord)
                ASSERT_EQ(r->erase(), eOk);
            else
                ASSERT_EQ(r->setName("VECCHIA"), eOk);
        }
        OdDbLinePtr l = OdDbLine::createObject();
        OdDbObjectId id;
        {
            // The line must be in the drawing before its xdata is read, because the applications
            // are registered in the table of the drawing it belongs to. The braces close model
            // space again.
            OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
            ASSERT_EQ(ms->appendOdDbEntity(id, l.get()), eOk);
        }
        text = std::string("1001\n") + s.app + "\n1000\nmuro\n1070\n7\n  0\nEOF\n";
        f.setDatabase(db);
        f.setText(text);
        // No nextItem comes before this: readXData fetches the first group itself, starting at the
        // application's name.
        ASSERT_EQ(f.readXData(l.get()), eOk);
        // The line has been open for write since it was made; it has to be closed before it can be
        // opened for read below.
        l->close();
        OdDbObjectId now = db->getRegAppId("EDFX");
        ASSERT_FALSE(now.isNull());
        EXPECT_FALSE(now.isErased());
        // An erased or renamed record must not be used again. The name has to lead to a new
        // record, and the check before this one makes sure it is not an erased one.
        if (s.before != kNothing) EXPECT_NE(now, rec);
        OdDbObjectPointer<OdDbLine> back(id, OdDb::kForRead);
        // Asked for by the table's spelling, even in the steps where the file says "edfx". The
        // first item is the name, and the string and the integer follow in the order of the file.
        OdRbList xd(back->xData("EDFX"));
        ASSERT_TRUE(xd.get());
        ASSERT_TRUE(xd.get()->rbnext);
        EXPECT_STREQ(xd.get()->rbnext->resval.rstring, "muro");
        ASSERT_TRUE(xd.get()->rbnext->rbnext);
        EXPECT_EQ(xd.get()->rbnext->rbnext->resval.rint, 7);
        // The group 0 that ended the xdata must still be there to read; had readXData swallowed
        // it, the next object of a file would be lost.
        EXPECT_EQ(f.nextItem(), 0);
    }
}
