// Definition files as text: lookup, loading with includes, the cursor, the section finder and
// the write-back at close.
#include "parobj_fixture.h"

#include <unistd.h>

#include <map>

#include "parobj/deffile.h"
#include "parobj/varsection.h"
#include "projectdata/registry_vars.h"
#include "projectdata/settings_objects.h"

namespace {

std::string lineTexts(const DefinitionFileLines& f)
{
    std::string s;
    for (const DefinitionLine& l : f.lines) s += l.text;
    return s;
}

class DefinitionFileTest : public ParObjTest {};

TEST_F(DefinitionFileTest, LoadMarkChangedCloseGivesTheSameBytes)
{
    // CR LF and LF lines, accented Windows-1252 bytes, a 300-character line, a last line
    // without a line end, includes nested and in a subfolder.
    const std::string longLine(300, 'x');
    const std::string main = "; porta \xe8 \x80\r\nVAR\r\n$1=\"Larghezza\"1D80\r\n@\"porta_inc.txt\"\r\n" + longLine +
                             "\r\n@\"sub\\dettagli.inc\" resto ignorato\nEND_VAR\nDIS\n0\n(1 2 3)";
    const std::string inc = "$2=\"Altezza\"2D210\r\n@\"nested.inc\"\r\n$3=$1*2;\r\n";
    const std::string nested = "#4=12.5;\n";
    const std::string sub = "$5=\"Testo\"3S\"ab\xe0\"\r\n";
    writeFile("porta.txt", main);
    writeFile("porta_inc.txt", inc);
    writeFile("nested.inc", nested);
    writeFile("sub/dettagli.inc", sub);

    auto c = load("porta");
    ASSERT_TRUE(c->definitionFile);
    // Includes spliced in between their markers.
    const std::string text = lineTexts(*c->definitionFile);
    EXPECT_NE(text.find(";KVR$200956" "0"), std::string::npos);
    EXPECT_NE(text.find("#4=12.5;\n;KVR$200957\n$3=$1*2;"), std::string::npos);
    EXPECT_NE(text.find("; porta è €\n"), std::string::npos);
    EXPECT_EQ(readVarSection(true, *c), 0) << output();
    c->definitionFile->changed = 1;
    ASSERT_TRUE(freeParObjContext(c));
    EXPECT_EQ(readFile("porta.txt"), main);
    // The includes that declare user parameters are rewritten, as they were.
    EXPECT_EQ(readFile("porta_inc.txt"), inc);
    EXPECT_EQ(readFile("nested.inc"), nested);
    EXPECT_EQ(readFile("sub/dettagli.inc"), sub);
}

TEST_F(DefinitionFileTest, AChangedDefaultInASubfolderIncludeLoadsAgain)
{
    writeFile("finestra.txt", "VAR\n@\"lib\\fin_par.inc\"\nEND_VAR\n");
    writeFile("lib/fin_par.inc", "$5=\"Larghezza\"1R120\n");
    auto c = load("finestra");
    ASSERT_EQ(readVarSection(true, *c), 0) << output();
    ParObjVariable* v = findVariable(5, c->variables);
    ASSERT_TRUE(v);
    v->value = 90.125;
    writeVarDefaultBack(*c->definitionFile, *v);
    ASSERT_TRUE(freeParObjContext(c));
    EXPECT_EQ(readFile("finestra.txt"), "VAR\n@\"lib\\fin_par.inc\"\nEND_VAR\n");
    EXPECT_EQ(readFile("lib/fin_par.inc"), "$5=\"Larghezza\"1R90.125\n");
    auto again = load("finestra");
    ASSERT_EQ(readVarSection(true, *again), 0);
    EXPECT_EQ(findVariable(5, again->variables)->value, 90.125);
}

TEST_F(DefinitionFileTest, AnIncludeWithoutUserParametersIsNeverRewritten)
{
    writeFile("obj.txt", "VAR\n$1=\"L\"1D10\n@\"calc.inc\"\nEND_VAR\n");
    writeFile("calc.inc", "$31=$1*2;\n");
    auto c = load("obj");
    ASSERT_EQ(readVarSection(true, *c), 0);
    // Edited in memory only: the include stays as it is on disk.
    for (DefinitionLine& l : c->definitionFile->lines)
        if (l.text == "$31=$1*2;\n") l.text = "$31=$1*3;\n";
    c->definitionFile->changed = 1;
    ASSERT_TRUE(freeParObjContext(c));
    EXPECT_EQ(readFile("calc.inc"), "$31=$1*2;\n");
}

TEST_F(DefinitionFileTest, AUserParameterAfterANestedIncludeStillMarksItsInclude)
{
    writeFile("obj.txt", "VAR\n@\"outer.inc\"\nEND_VAR\n");
    writeFile("outer.inc", "@\"inner.inc\"\n$6=\"P\"1D10\n");
    writeFile("inner.inc", "$31=1;\n");
    auto c = load("obj");
    ASSERT_EQ(readVarSection(true, *c), 0);
    ParObjVariable* v = findVariable(6, c->variables);
    v->value = 25;
    writeVarDefaultBack(*c->definitionFile, *v);
    ASSERT_TRUE(freeParObjContext(c));
    EXPECT_EQ(readFile("outer.inc"), "@\"inner.inc\"\n$6=\"P\"1D25.00\n");
}

TEST_F(DefinitionFileTest, AFileThatCannotBeWrittenIsReported)
{
    const std::filesystem::path lib = dir / "gone";
    writeFile("gone/obj.txt", "VAR\n$1=\"L\"1D10\nEND_VAR\n");
    gchSetSupportPath(lib.string());
    auto c = load("obj");
    ASSERT_EQ(readVarSection(true, *c), 0);
    writeVarDefaultBack(*c->definitionFile, *findVariable(1, c->variables));
    std::filesystem::remove_all(lib);
    EXPECT_FALSE(freeParObjContext(c));
    EXPECT_NE(output().find("Non è possibile scrivere il file"), std::string::npos) << output();
}

TEST_F(DefinitionFileTest, Lookup)
{
    writeFile("lib1/anta.txt", "VAR\nEND_VAR\n");
    writeFile("lib2/anta.txt", "VAR\nEND_VAR\n");
    writeFile("anta.txt", "VAR\nEND_VAR\n");
    std::string path;
    // Without library folders: the support path.
    ASSERT_EQ(findDefinitionFile("anta.txt", path), RTNORM);
    EXPECT_EQ(std::filesystem::path(path), dir / "anta.txt");
    // Library folders in list order come first.
    {
        EDFX_LIBOBJOPT* lib = openLibObjOptObject(false);
        ASSERT_TRUE(lib);
        lib->listForWrite() = {(dir / "nessuna").string(), (dir / "lib2").string(), (dir / "lib1").string()};
        lib->close();
    }
    ASSERT_EQ(findDefinitionFile("anta.txt", path), RTNORM);
    EXPECT_EQ(std::filesystem::path(path), dir / "lib2" / "anta.txt");
    EXPECT_NE(findDefinitionFile("manca.txt", path), RTNORM);
    // A full path is loaded by its base name.
    auto c = createParObjContext("x");
    EXPECT_EQ(loadDefinitionFile(*c, "C:\\altrove\\anta.dat"), 1);
    EXPECT_EQ(std::filesystem::path(c->definitionFile->path), dir / "lib2" / "anta.txt");
    // Once per context.
    EXPECT_EQ(loadDefinitionFile(*c, "anta"), 0);
    auto none = createParObjContext("x");
    EXPECT_EQ(loadDefinitionFile(*none, "manca"), 0);
    EXPECT_FALSE(none->definitionFile);
}

TEST_F(DefinitionFileTest, ACxtFileHasNoLines)
{
    writeFile("vecchio.cxt", "VAR\n$1=\"L\"1D10\nEND_VAR\n");
    auto c = load("vecchio");
    EXPECT_TRUE(c->definitionFile->lines.empty());
    EXPECT_EQ(readVarSection(true, *c), -1);
}

TEST_F(DefinitionFileTest, IncludeFailures)
{
    struct Case {
        const char* what;
        std::string main;
    };
    writeFile("self.inc", "@\"self.inc\"\n");
    writeFile("a.inc", "@\"b.inc\"\n");
    writeFile("b.inc", "@\"a.inc\"\n");
    const Case cases[] = {
        {"missing", "VAR\n@\"manca.inc\"\nEND_VAR\n"},
        {"empty name", "VAR\n@\"\"\nEND_VAR\n"},
        {"unterminated name", "VAR\n@\"manca"},
        {"itself", "VAR\n@\"self.inc\"\n"},
        {"a cycle", "VAR\n@\"a.inc\"\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clearOutput();
        writeFile("obj.txt", k.main);
        auto c = createParObjContext("obj");
        EXPECT_EQ(loadDefinitionFile(*c, "obj"), -1);
        EXPECT_NE(output().find("Non è possibile aprire il file include "), std::string::npos) << output();
        ASSERT_TRUE(c->definitionFile);
        EXPECT_EQ(readVarSection(true, *c), -1);
        c->definitionFile->changed = 1;
        EXPECT_TRUE(freeParObjContext(c));
        EXPECT_EQ(readFile("obj.txt"), k.main); // never written
    }
    // A blank before the at sign makes an ordinary line.
    writeFile("obj.txt", "VAR\n @\"manca.inc\"\nEND_VAR\n");
    auto c = load("obj");
    EXPECT_EQ(c->definitionFile->lines[1].text, " @\"manca.inc\"\n");
}

TEST_F(DefinitionFileTest, CursorAndLineReading)
{
    writeFile("obj.txt", "ab\nDIS\tX 2\n\nlast");
    auto c = load("obj");
    DefinitionFileLines& f = *c->definitionFile;
    std::string s;
    for (int ch = readDefinitionChar(f); ch >= 0; ch = readDefinitionChar(f)) s += static_cast<char>(ch);
    EXPECT_EQ(s, "ab\nDIS\tX 2\n\nlast");
    EXPECT_TRUE(isDefinitionAtEnd(f));
    EXPECT_EQ(readDefinitionChar(f), -1);

    f.cursorLine = 0;
    f.cursorColumn = 1; // a line is read from its start whatever the column
    ASSERT_TRUE(readDefinitionLine(s, 10, f, true));
    EXPECT_EQ(s, "ab");
    ASSERT_TRUE(readDefinitionLine(s, 10, f, false));
    EXPECT_EQ(s, "DIS\tX"); // tabs are no blanks
    ASSERT_TRUE(readDefinitionLine(s, 3, f, true));
    EXPECT_EQ(s, "");
    ASSERT_TRUE(readDefinitionLine(s, 3, f, true));
    EXPECT_EQ(s, "las");
    EXPECT_FALSE(readDefinitionLine(s, 3, f, true));
    EXPECT_EQ(s, "");

    struct Q {
        const char* text;
        size_t count;
        const char* copy;
    } quotes[] = {{"x\"abc\" y", 6, "abc"}, {"\"\"", 2, ""}, {"\"open", 0, ""}, {"none", 0, ""}};
    for (const Q& q : quotes) {
        EXPECT_EQ(readQuotedString(s, q.text), q.count) << q.text;
        EXPECT_EQ(s, q.copy) << q.text;
    }
}

TEST_F(DefinitionFileTest, SectionsAreFoundByTheirFirstHeader)
{
    // A keyword after character 257 of a long line is no header: the line is kept whole.
    const std::string longLine = std::string(257, 'y') + "DIS 9";
    writeFile("obj.txt", "COM\n" + longLine + "\nvar commento\n$1=1;\nDIS 1\n(1)\nDIS\n(2)\n@\"tag.inc\"\n");
    writeFile("tag.inc", "TAG2D\n(3)\n");
    auto c = load("obj");
    DefinitionFileLines& f = *c->definitionFile;
    EXPECT_EQ(f.lines.size(), 12u);
    std::string field;
    ASSERT_EQ(findDefinitionSection("dis", f, true), 1);
    EXPECT_EQ(f.lines[f.cursorLine].text, "(1)\n");
    ASSERT_EQ(findDefinitionSection("VAR", f, true), 1);
    EXPECT_EQ(f.lines[f.cursorLine].text, "$1=1;\n");
    ASSERT_EQ(findDefinitionSection("TAG2D", f, true), 1); // inside an include
    EXPECT_EQ(f.lines[f.cursorLine].text, "(3)\n");
    EXPECT_EQ(findDefinitionSection("TIPO", f, true), 0);
    EXPECT_TRUE(isDefinitionAtEnd(f));
    // Not from the top: the next header after the cursor.
    ASSERT_EQ(findDefinitionSection("DIS", f, true), 1);
    ASSERT_EQ(findDefinitionSection("DIS", f, false), 1);
    EXPECT_EQ(f.lines[f.cursorLine].text, "(2)\n");

    // The index answers as a scan from the first line does, for every word of the file.
    for (const char* key : {"COM", "var", "$1=1;", "DIS", "(1)", "TAG2D", "(3)", "END", ";KVR$200956"}) {
        long scan = -1;
        for (size_t i = 0; i < f.lines.size() && scan < 0; ++i) {
            std::string w;
            f.cursorLine = i;
            readDefinitionLine(w, kSectionHeaderChars, f, false);
            if (equalsNoCase(w, key)) scan = static_cast<long>(i);
        }
        EXPECT_EQ(f.sectionHeader(key), scan) << key;
    }
}

// The user's registry in memory: the folders a test lists stay in the test.
class MemoryRegistry : public UserRegistry {
public:
    std::optional<std::string> readText(std::string_view key, std::string_view name) override
    {
        auto it = values.find(std::string(key) + "|" + std::string(name));
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool writeText(std::string_view key, std::string_view name, std::string_view text) override
    {
        values[std::string(key) + "|" + std::string(name)] = std::string(text);
        return true;
    }
    std::map<std::string, std::string> values;
};

class DefinitionFolderTest : public DefinitionFileTest {
protected:
    void SetUp() override
    {
        DefinitionFileTest::SetUp();
        setUserRegistry(&registry);
        // Beside the support folder, not in it.
        outside = dir.string() + "_fuori";
        library = dir.string() + "_libreria";
        for (const std::string& f : {outside, library}) {
            std::filesystem::remove_all(f);
            std::filesystem::create_directories(f);
        }
    }
    void TearDown() override
    {
        setUserRegistry(nullptr);
        for (const std::string& f : {outside, library}) std::filesystem::remove_all(f);
        DefinitionFileTest::TearDown();
    }
    void listInDrawing(const std::string& folder)
    {
        EDFX_LIBOBJOPT* lib = openLibObjOptObject(false);
        ASSERT_TRUE(lib);
        lib->listForWrite() = {folder};
        lib->close();
    }
    static void write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path)
    {
        std::string bytes;
        readFileBytes(path, bytes);
        return bytes;
    }

    MemoryRegistry registry;
    std::string outside, library;
};

// An include named with a folder is taken from the including file's folder and followed only
// inside the library and support folders: absolute names, ".." out of them and links that lead
// out are refused with the include message, and nothing of the outside file is read.
TEST_F(DefinitionFolderTest, IncludesWithAFolderStayInsideTheLibraryAndSupportFolders)
{
    const std::string outName = std::filesystem::path(outside).filename().string();
    const std::string libName = std::filesystem::path(library).filename().string();
    write(outside + "/inc.txt", "$5=\"Fuori\"1D10\n");
    write(library + "/lib.inc", "$6=\"Libreria\"1D20\n");
    writeFile("sub/ok.inc", "@\"..\\top.inc\"\n");
    writeFile("top.inc", "$7=\"Dentro\"1D30\n");
    std::filesystem::create_symlink(outside + "/inc.txt", dir / "sub" / "link.inc");
    listInDrawing(library);
    struct Case {
        std::string include;
        int loaded;
    };
    const Case cases[] = {
        {"/etc/passwd", -1},
        {outside + "/inc.txt", -1},
        {"../" + outName + "/inc.txt", -1},
        {"sub\\..\\..\\" + outName + "\\inc.txt", -1},
        {"sub/link.inc", -1},
        {"C:\\" + outName + "\\inc.txt", -1},
        {"sub\\ok.inc", 1},                // which includes ..\top.inc, still inside
        {"../" + libName + "/lib.inc", 1}, // a library folder of the drawing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        clearOutput();
        const std::string main = "VAR\n@\"" + c.include + "\"\nEND_VAR\n";
        writeFile("obj.txt", main);
        auto ctx = createParObjContext("obj");
        EXPECT_EQ(loadDefinitionFile(*ctx, "obj"), c.loaded) << output();
        ASSERT_TRUE(ctx->definitionFile);
        const std::string text = lineTexts(*ctx->definitionFile);
        EXPECT_EQ(text.find("Fuori"), std::string::npos);
        EXPECT_EQ(text.find("root:"), std::string::npos);
        if (c.loaded < 0) {
            EXPECT_NE(output().find("Non è possibile aprire il file include " + c.include), std::string::npos)
                << output();
        } else {
            EXPECT_EQ(readVarSection(true, *ctx), 0) << output();
        }
        ctx->definitionFile->changed = 1;
        freeParObjContext(ctx);
        EXPECT_EQ(readFile("obj.txt"), main);
    }
    EXPECT_EQ(read(outside + "/inc.txt"), "$5=\"Fuori\"1D10\n");
}

// A changed default is written back into the support folders and into the library folders the
// user listed; a folder only the drawing lists is read, and never written into, with a message.
TEST_F(DefinitionFolderTest, WriteBackGoesOnlyWhereTheUserKeepsLibraries)
{
    struct Case {
        const char* what;
        bool inInclude; // the parameter in an include of the library folder, the object in support
        bool listed;    // the user listed the library folder
    };
    const Case cases[] = {
        {"object in the drawing's folder", false, false},
        {"object in a folder the user listed", false, true},
        {"include in the drawing's folder", true, false},
        {"include in a folder the user listed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry.values.clear();
        clearOutput();
        listInDrawing(library);
        if (c.listed) rememberUserListedLibraryFolders({library});
        const std::string parameter = "$5=\"Larghezza\"1D80\n";
        std::filesystem::remove(dir / "obj.txt");
        std::string file;
        if (c.inInclude) {
            writeFile("obj.txt", "VAR\n@\"par.inc\"\nEND_VAR\n");
            file = library + "/par.inc";
        } else {
            file = library + "/obj.txt";
        }
        write(file, c.inInclude ? parameter : "VAR\n" + parameter + "END_VAR\n");
        auto ctx = load("obj");
        ASSERT_EQ(readVarSection(true, *ctx), 0) << output();
        ParObjVariable* v = findVariable(5, ctx->variables);
        ASSERT_TRUE(v);
        v->value = 95;
        writeVarDefaultBack(*ctx->definitionFile, *v);
        EXPECT_EQ(freeParObjContext(ctx), c.listed) << output();
        EXPECT_EQ(read(file).find("1D95") != std::string::npos, c.listed) << read(file);
        EXPECT_EQ(output().find("le modifiche non sono state salvate") != std::string::npos, !c.listed) << output();
        if (!c.listed) {
            EXPECT_NE(output().find(file), std::string::npos) << output();
        }
        std::filesystem::remove(file);
    }
    // The folders the user listed are the user's, kept in the registry.
    EXPECT_EQ(userListedLibraryFolders(), std::vector<std::string>{library});
}

} // namespace
