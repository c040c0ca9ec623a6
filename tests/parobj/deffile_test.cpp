// Definition files as text: lookup, loading with includes, the cursor, the section finder and
// the write-back at close.
#include "parobj_fixture.h"

#include <unistd.h>

#include "parobj/deffile.h"
#include "parobj/varsection.h"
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

} // namespace
