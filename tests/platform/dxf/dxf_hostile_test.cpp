// Small crafted drawings that once crashed the reader or saved a drawing that could not be opened.
#include <gtest/gtest.h>

#include <string>

#include "db/OdDb.h"
#include "dxf/OdDxf.h"

namespace {

// Each string becomes one line of the drawing, so an item's position in the list is the line
// number that an error reports.
std::string lines(std::initializer_list<std::string> l)
{
    std::string s;
    for (const std::string& x : l) s += x + "\n";
    return s;
}

// Reads in binary mode so the bytes reach the reader unchanged. A file that cannot be opened gives
// an empty string.
std::string fixtureText(const std::string& name)
{
    std::string path = std::string(EDFX_TEST_FIXTURES) + "/dxf/" + name, text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

TEST(DxfHostile, HandlesBeyondTheDatabaseAreRefusedAtTheirLine)
{
    const std::string entities = lines({"0", "SECTION", "2", "ENTITIES"});
    struct Case {
        const char* what;
        std::string text;
        int line; // 0: read
        const char* words;
    } cases[] = {
        {"the largest handle on an entity", entities + lines({"0", "LINE", "5", "FFFFFFFFFFFFFFFF", "0", "ENDSEC", "0", "EOF"}),
         8, "larger than a drawing can hold"},
        {"a handle just past the limit", entities + lines({"0", "LINE", "5", "8000000000000000", "0", "ENDSEC", "0", "EOF"}),
         8, "larger than a drawing can hold"},
        {"a reference beyond the limit",
         entities + lines({"0", "LINE", "5", "2A", "330", "FFFFFFFFFFFFFFFF", "0", "ENDSEC", "0", "EOF"}), 10,
         "larger than a drawing can hold"},
        {"the seed of the header",
         lines({"0", "SECTION", "2", "HEADER", "9", "$HANDSEED", "5", "FFFFFFFFFFFFFFFF", "0", "ENDSEC", "0", "EOF"}),
         8, "larger than a drawing can hold"},
        // Nothing after the end of the drawing is read.
        {"a handle after EOF", fixtureText("handle_after_eof.dxf"), 0, ""},
        {"a handle near the limit", entities + lines({"0", "LINE", "5", "7FFFFFFFFFFFFF00", "0", "ENDSEC", "0", "EOF"}),
         0, ""},
        // No handle is left for the objects every drawing has.
        {"the largest handle", entities + lines({"0", "LINE", "5", "7FFFFFFFFFFFFFFF", "0", "ENDSEC", "0", "EOF"}), -1,
         "no handle is left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbDatabasePtr db;
        OdDxfError err;
        OdResult r = odDxfReadText(c.text, db, &err);
        if (c.line == 0) {
            // Stops the test here on failure, since the writer below needs the database.
            ASSERT_EQ(r, eOk) << err.message;
            // New objects still get handles of their own.
            std::string text;
            ASSERT_EQ(odDxfWriteText(db.get(), text, &err), eOk) << err.message;
            OdDbDatabasePtr back;
            EXPECT_EQ(odDxfReadText(text, back, &err), eOk) << err.message;
            continue;
        }
        EXPECT_NE(r, eOk);
        // A refused drawing must leave the caller's pointer null, not a half-read database.
        EXPECT_FALSE(db);
        if (c.line > 0) {
            EXPECT_EQ(err.message.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << err.message;
        }
        EXPECT_NE(err.message.find(c.words), std::string::npos) << err.message;
    }
    ASSERT_LE(fixtureText("handle_after_eof.dxf").size(), 30u);
}

TEST(DxfHostile, TypeNamesThatCannotBeWrittenBackAreRefused)
{
    const std::string head = lines({"0", "SECTION", "2", "ENTITIES"});
    const std::string tail = lines({"0", "ENDSEC", "0", "EOF"});
    struct Case {
        const char* what;
        // The NUL cases pass an explicit length, because building from a plain literal would stop
        // at the NUL: SECTION and its NUL make 8 bytes.
        std::string type;
    } cases[] = {
        {"a NUL byte", std::string("SECTION\0", 8)}, {"a NUL inside", std::string("LI\0NE", 5)},
        {"a control character", "MY\x01THING"},    {"a tab", "MY\tTHING"},
        {"no name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbDatabasePtr db;
        OdDxfError err;
        EXPECT_NE(odDxfReadText(head + "0\n" + c.type + "\n" + tail, db, &err), eOk);
        EXPECT_EQ(err.message.rfind("line 5:", 0), 0u) << err.message;
        EXPECT_NE(err.message.find("not a type a drawing can hold"), std::string::npos) << err.message;
    }
    // The same in the objects section.
    OdDbDatabasePtr db;
    OdDxfError err;
    // The length 9 counts both newlines and the NUL after THING, so the byte reaches the reader.
    EXPECT_NE(odDxfReadText(lines({"0", "SECTION", "2", "OBJECTS"}) + std::string("0\nTHING\0\n", 9) + tail, db, &err),
              eOk);
    EXPECT_EQ(err.message.rfind("line 5:", 0), 0u) << err.message;
    // An unknown type with a plain name is still kept and written back.
    ASSERT_EQ(odDxfReadText(head + lines({"0", "MY_THING", "8", "0"}) + tail, db, &err), eOk) << err.message;
    std::string text;
    ASSERT_EQ(odDxfWriteText(db.get(), text, &err), eOk);
    // The newlines on both sides require the name to fill a whole line, as a type name does in the
    // written text.
    EXPECT_NE(text.find("\nMY_THING\n"), std::string::npos);
}

} // namespace
