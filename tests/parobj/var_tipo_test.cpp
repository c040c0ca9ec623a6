// VAR and TIPO sections, the default write-back and the object class.
#include "parobj_fixture.h"

#include "parobj/expr.h"
#include "parobj/varsection.h"

namespace {

// Each test writes a small definition as obj.txt, loads it into a context and calls the section
// readers itself, so it can check what they return. A second withVar in the same test writes
// obj.txt again, so any check of the saved file must come before it.
class VarTipoTest : public ParObjTest {
protected:
    // Supplies the VAR and END_VAR lines around varLines, which must therefore end in a newline;
    // rest follows the section as it stands. Nothing is parsed into variables until the caller
    // runs readVarSection.
    std::unique_ptr<ParObjContext> withVar(const std::string& varLines, const std::string& rest = "")
    {
        writeFile("obj.txt", "VAR\n" + varLines + "END_VAR\n" + rest);
        return load("obj");
    }
    // Setup real 5 is the factor applied to lengths while a section is read, so it has to be set
    // before readVarSection. A failed ASSERT here leaves only this helper, not the calling test.
    void setUnitFactor(double f) { ASSERT_TRUE(setSetupReal(5, f)); }
};

// One line of each accepted shape, with the fields it must produce. The leading comment line
// yields no variable, so eleven lines give ten rows.
TEST_F(VarTipoTest, VarLines)
{
    setUnitFactor(10.0);
    auto c = withVar("; commento\n"
                     "$5=\"Larghezza\"1R120\n"
                     "$6=\"Nome\"s\"porta\"\n"
                     "$7=\"Costante\"C\n"
                     "#20=12.5;\n"
                     "#21=$5*2;\n"
                     "-32=$5+1 ; traccia\n"
                     "$8 = \"Intero\"12I3.7\n"
                     "$9=\"Senza\"d\n"
                     "$11034=\"Lettera\"S\"Z\"\n"
                     "$3=11;\n");
    ASSERT_EQ(readVarSection(true, *c), 0) << output();
    struct Expect {
        int number, kind, main;
        char type;
        int position;
        double value;
        const char* text;
        const char* description;
        int scaled, traced;
    } rows[] = {
        {5, kVarUser, 1, 'R', 1, 1200, "", "Larghezza", 0, 0},
        {6, kVarUser, 0, 'S', -1, 0, "porta", "Nome", 0, 0},
        {7, kVarReserved, 0, 'S', -1, 0, "Costante", "Costante", 0, 0},
        {20, kVarCalculated, 0, 'R', -1, 125, "", "12.5", 1, 0},
        {21, kVarCalculated, 0, 'R', -1, 0, "", "$5*2", 1, 0},
        {32, kVarCalculated, 0, 'R', -1, 0, "", "$5+1 ", 0, 1},
        {8, kVarUser, 1, 'I', 12, 3.7, "", "Intero", 0, 0},
        {9, kVarUser, 0, 'D', -1, 0, "", "Senza", 0, 0},
        {11034, kVarUser, 1, 'S', -1, 0, "", "Lettera", 0, 0},
        {3, kVarCalculated, 0, 'R', -1, 0, "", "11", 0, 0},
    };
    size_t i = 0;
    for (const ParObjVariable& v : c->variables) {
        // Stops before a surplus variable would read past the rows; the count after the loop
        // catches the opposite case, too few variables.
        ASSERT_LT(i, std::size(rows));
        const Expect& e = rows[i++];
        SCOPED_TRACE(e.number);
        EXPECT_EQ(v.number, e.number);
        EXPECT_EQ(v.kind, e.kind);
        EXPECT_EQ(v.main, e.main);
        EXPECT_EQ(v.type, e.type);
        EXPECT_EQ(v.position, e.position);
        EXPECT_DOUBLE_EQ(v.value, e.value);
        EXPECT_EQ(v.text, e.text);
        EXPECT_EQ(v.description, e.description);
        EXPECT_EQ(v.scaled, e.scaled);
        EXPECT_EQ(v.traced, e.traced);
    }
    EXPECT_EQ(i, std::size(rows));
    // Evaluated: 20 and above 30 only.
    ASSERT_TRUE(evaluateCalculatedVariables(c->variables, 10.0));
    EXPECT_EQ(findVariable(20, c->variables)->value, 125);
    EXPECT_EQ(findVariable(21, c->variables)->value, 0);
    // $5 already holds 1200, and this line was not written with #, so the result is 1200 + 1 =
    // 1201 with no further factor.
    EXPECT_EQ(findVariable(32, c->variables)->value, 1201);

    // Without defaults the values in the context stay.
    findVariable(5, c->variables)->value = 77;
    ASSERT_EQ(readVarSection(false, *c), 0);
    EXPECT_EQ(findVariable(5, c->variables)->value, 77);
    // The second read matches variables by number, so the ten are not appended again.
    EXPECT_EQ(c->variables.size(), std::size(rows));
}

// The result tells where reading stopped: 0 for success, the number of the variable whose line is
// wrong, or -1 when no number can be read or the section itself is missing or open.
TEST_F(VarTipoTest, VarErrors)
{
    // Two different variables may not claim the same position: with $5 and $6 both at 3, the later
    // one, 6, is reported. $40 refers to an undeclared $1 and still passes, because reading stores
    // the expression without evaluating it.
    struct Case {
        const char* lines;
        int result;
    } cases[] = {
        {"$x=1;\n", -1},
        {"$5 1;\n", 5},
        {"$5=   \n", 5},
        {"$5=\"aperta\n", 5},
        {"$5=\"d\"1c\n", 5},
        {"$5=\"d\"1X10\n", 5},
        {"$6=\"d\"S nessuna\n", 6},
        {"$5=\"a\"3R1\n$6=\"b\"3R2\n", 6},
        {"$5=\"a\"3R1\n$5=\"a\"3R2\n", 0}, // the same variable again keeps its position
        {"$40=$1+1;\n", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        auto c = withVar(k.lines);
        EXPECT_EQ(readVarSection(true, *c), k.result);
    }
    // An expression of 258 characters is refused, and the refusal carries its variable number, 40.
    const std::string tooLong = "$40=" + std::string(258, '1') + ";\n";
    auto c = withVar(tooLong);
    EXPECT_EQ(readVarSection(true, *c), 40);
    // No section, or the file ends before its end line.
    writeFile("nv.txt", "DIS\n");
    auto n = load("nv");
    EXPECT_EQ(readVarSection(true, *n), -1);
    writeFile("open.txt", "VAR\n$5=\"a\"1R1\n");
    auto o = load("open");
    // The $5 line is valid by itself; the missing END_VAR alone makes the read fail.
    EXPECT_EQ(readVarSection(true, *o), -1);
}

// A default written back reads back as the same value whatever the unit factor.
TEST_F(VarTipoTest, DefaultWriteBackRoundTrip)
{
    struct Case {
        double factor;
        char type;
        double value;
        const char* written;
    } cases[] = {
        {1.0, 'R', 90, "90.00"},
        {1.0, 'R', 90.125, "90.125"},
        {10.0, 'D', 1234.5, "123.45"},
        {0.01, 'D', 0.3, "30.00"},
        {0.01, 'D', 1.0 / 3.0, nullptr},
        {10.0, 'R', 0.1, nullptr},
        {3.0, 'D', 1.0, nullptr},
        {10.0, 'I', 3.75, "3.75"},
        {10.0, 'B', 1, "1.00"},
        {1.0, 'S', 0, "\"nuovo testo\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.type) + " " + std::to_string(k.value) + " f=" + std::to_string(k.factor));
        setUnitFactor(k.factor);
        std::string line = std::string("$5=\"Larghezza\"1") + k.type + (k.type == 'S' ? "\"vecchio\"" : "120");
        // $6 follows directly, so that damage to the neighbouring line would show up.
        auto c = withVar(line + "\n$6=\"Altro\"2R1\n", "DIS\n");
        ASSERT_EQ(readVarSection(true, *c), 0);
        ParObjVariable* v = findVariable(5, c->variables);
        v->value = k.value;
        v->text = "nuovo testo";
        writeVarDefaultBack(*c->definitionFile, *v);
        EXPECT_EQ(c->definitionFile->changed, 1);
        // Writing a default must leave the reading position at the start of the definition.
        EXPECT_EQ(c->definitionFile->cursorLine, 0u);
        // The context is freed before the file is examined and loaded again, so the checks below
        // see what was saved and not what is in memory.
        ASSERT_TRUE(freeParObjContext(c));
        const std::string file = readFile("obj.txt");
        if (k.written) {
            // Matching up to the next line's $6= proves that the whole old default is gone and
            // that the line break survived.
            EXPECT_NE(file.find(std::string("$5=\"Larghezza\"1") + k.type + k.written + "\n$6="), std::string::npos)
                << file;
        }
        auto again = load("obj");
        ASSERT_EQ(readVarSection(true, *again), 0);
        if (k.type == 'S') {
            EXPECT_EQ(findVariable(5, again->variables)->text, "nuovo testo");
        } else {
            // Exact equality, not a tolerance: enough digits must be written for 1.0 / 3.0 to come
            // back as the same double after division and multiplication by 0.01.
            EXPECT_EQ(findVariable(5, again->variables)->value, k.value);
        }
        EXPECT_EQ(findVariable(6, again->variables)->value, 1 * k.factor);
    }
}

// The changed flag depends on the section, not on the variable: an unknown $77 still marks a
// definition that has VAR, while one without VAR stays unmarked.
TEST_F(VarTipoTest, WriteBackOfAMissingVariableOrSection)
{
    auto c = withVar("$5=\"L\"1R1\n");
    ParObjVariable ghost;
    ghost.number = 77;
    ghost.type = 'R';
    writeVarDefaultBack(*c->definitionFile, ghost);
    EXPECT_EQ(c->definitionFile->changed, 1);
    writeFile("nv.txt", "DIS\n");
    auto n = load("nv");
    writeVarDefaultBack(*n->definitionFile, ghost);
    EXPECT_EQ(n->definitionFile->changed, 0);
}

TEST_F(VarTipoTest, Typologies)
{
    setUnitFactor(10.0);
    // Each BEGIN is followed by the typology's name and then its assignments, with or without
    // spaces around the equals sign. The second typology sets $5 alone.
    const std::string tipo = "TIPO\n"
                             "BEGIN\n"
                             "Porta stretta\n"
                             "$5 = 70\n"
                             "$6 = \"legno\"\n"
                             "$8 = 2\n"
                             "BEGIN\n"
                             "Porta larga\n"
                             "$5=120.5\n"
                             "END_TIPO\n";
    auto c = withVar("$5=\"Larghezza\"1D80\n$6=\"Materiale\"2S\"pvc\"\n$8=\"Ante\"3I1\n$31=$5*2;\n", tipo);
    ASSERT_EQ(readVarSection(true, *c), 0);
    // 1 means the section was read or is absent; -1 is kept for a malformed one.
    ASSERT_EQ(readTipoSection(*c), 1) << output();
    ASSERT_EQ(c->typologies.size(), 2u);
    EXPECT_EQ(c->typologies[0].name, "Porta stretta");
    EXPECT_EQ(c->typologies[0].values.size(), 3u);
    // Typology values are scaled like VAR defaults: 120.5 x 10 = 1205.
    EXPECT_EQ(c->typologies[1].values.find(5)->value, 1205);
    // The name is matched without regard to case, and the stored values are copied to the
    // context's variables. The integer $8 stays 2, while $5 becomes 70 x 10 = 700.
    EXPECT_EQ(applyNamedTypology(*c, "PORTA STRETTA"), 1);
    EXPECT_EQ(findVariable(5, c->variables)->value, 700);
    EXPECT_EQ(findVariable(6, c->variables)->text, "legno");
    EXPECT_EQ(findVariable(8, c->variables)->value, 2);
    EXPECT_EQ(applyNamedTypology(*c, "nessuna"), 0);

    // Written back and read again: the same typologies.
    ASSERT_TRUE(writeTipoSectionBack(*c));
    ASSERT_TRUE(freeParObjContext(c));
    auto again = load("obj");
    ASSERT_EQ(readVarSection(true, *again), 0);
    ASSERT_EQ(readTipoSection(*again), 1) << output() << readFile("obj.txt");
    ASSERT_EQ(again->typologies.size(), 2u);
    EXPECT_EQ(again->typologies[0].values.find(5)->value, 700);
    EXPECT_EQ(again->typologies[0].values.find(6)->text, "legno");
    EXPECT_EQ(again->typologies[1].values.find(5)->value, 1205);
    EXPECT_NE(readFile("obj.txt").find("TIPO\nBEGIN\nPorta stretta\n$5 = 70.00\n$6 = \"legno\"\n$8 = 2.00\n"),
              std::string::npos)
        << readFile("obj.txt");

    // A definition without TIPO gets the section at its end.
    auto bare = withVar("$5=\"Larghezza\"1D80\n", "DIS\n0");
    ASSERT_EQ(readVarSection(true, *bare), 0);
    EXPECT_EQ(readTipoSection(*bare), 1);
    EXPECT_TRUE(bare->typologies.empty());
    Typology t{"Unica", {}};
    setVariable(5, kVarUser, 1, 'D', "Larghezza", 55, "", 0, 0, t.values);
    bare->typologies.push_back(std::move(t));
    ASSERT_TRUE(writeTipoSectionBack(*bare));
    ASSERT_TRUE(freeParObjContext(bare));
    // 55 in the context is 55 / 10 = 5.50 in the file.
    EXPECT_EQ(readFile("obj.txt"), "VAR\n$5=\"Larghezza\"1D80\nEND_VAR\nDIS\n0\n\nTIPO\nBEGIN\nUnica\n$5 = 5.50\nEND_TIPO\n");
}

TEST_F(VarTipoTest, TypologyErrors)
{
    // An empty message means that only the -1 is checked.
    struct Case {
        const char* tipo;
        const char* message;
    } cases[] = {
        {"TIPO\n\nBEGIN\n", ""},
        {"TIPO\nBEGIN\n", ""},
        {"TIPO\nBEGIN\nT\n", ""},
        {"TIPO\nBEGIN\nT\n\nEND_TIPO\n", ""},
        {"TIPO\nALTRO\n", ""},
        {"TIPO\nBEGIN\nT\n5 = 1\nEND_TIPO\n", ""},
        {"TIPO\nBEGIN\nT\n$5 1\nEND_TIPO\n", ""},
        {"TIPO\nBEGIN\nT\n$9 = 1\nEND_TIPO\n", "Parametro 9 non è presente nella sezione VAR"},
        {"TIPO\nBEGIN\nT\n$31 = 1\nEND_TIPO\n", "La variabile 31 non è un parametro utente"},
        {"TIPO\nBEGIN\nT\n$5 = x\nEND_TIPO\n", "Parametro 5 non è un numero corretto nella tipologia:T"},
        {"TIPO\nBEGIN\nT\n$6 = legno\nEND_TIPO\n", "Parametro 6 non è una stringa corretta nella tipologia:T"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tipo);
        // Without this, a message left by an earlier case could satisfy the search below.
        clearOutput();
        auto c = withVar("$5=\"L\"1D80\n$6=\"M\"2S\"pvc\"\n$31=$5*2;\n", k.tipo);
        ASSERT_EQ(readVarSection(true, *c), 0);
        EXPECT_EQ(readTipoSection(*c), -1);
        if (*k.message) {
            EXPECT_NE(output().find(k.message), std::string::npos) << output();
        }
    }
    auto c = withVar("$5=\"L\"1D80\n", "TIPO\nBEGIN\nT\n$5 = 1\nEND_TIPO\n");
    ASSERT_EQ(readVarSection(true, *c), 0);
    ASSERT_EQ(readTipoSection(*c), 1);
    // The typology still refers to $5, which no longer exists. An unknown name also returns 0, so
    // the message is what tells the two apart.
    c->variables.clear();
    EXPECT_EQ(applyNamedTypology(*c, "T"), 0);
    EXPECT_NE(output().find("Errore nella definizione delle tipologie dell'oggetto"), std::string::npos);
}

TEST_F(VarTipoTest, ObjectClass)
{
    // For the stair classes 14 and 15 the setup decides, not the text of $3: interior 1 turns 15
    // into 14, and interior 0 turns 14 into 15. Other classes take the text, cut to an integer, so
    // 12.9 gives 12; without $3 the class is 10. The 3D-only setting reaches 11, 12 and 18 but not
    // 17.
    struct Case {
        const char* lines;
        short interior, perspective;
        int only3D;
        int expectClass;
        int expectOnly3D;
        int reservedStair; // 4 or 5 made reserved, 0 none
    } cases[] = {
        {"$5=\"L\"1D1\n", 1, 1, 1, 10, 0, 0},
        {"$3=11;\n", 1, 1, 1, 11, 1, 0},
        {"$3=12.9;\n", 1, 1, 1, 12, 1, 0},
        {"$3=18;\n", 1, 1, 1, 18, 1, 0},
        {"$3=17;\n", 1, 1, 1, 17, 0, 0},
        {"$3=15;\n$4=\"A\"1R1\n$5=\"B\"2R1\n", 1, 1, 0, 14, 0, 5},
        {"$3=14;\n$4=\"A\"1R1\n$5=\"B\"2R1\n", 0, 2, 0, 15, 0, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        ASSERT_TRUE(setSetupShort(8, k.interior));
        ASSERT_TRUE(setSetupShort(6, k.perspective));
        ASSERT_TRUE(setSetupShort(134, static_cast<int16_t>(k.only3D)));
        auto c = withVar(k.lines);
        ASSERT_EQ(readVarSection(true, *c), 0);
        deriveObjectClass(*c);
        EXPECT_EQ(c->objectClass, k.expectClass);
        EXPECT_EQ(c->placementClass, k.expectClass);
        EXPECT_EQ(c->only3D, k.expectOnly3D);
        if (k.reservedStair) {
            EXPECT_EQ(findVariable(k.reservedStair, c->variables)->kind, kVarReserved);
            // Class 14 reserves $5 and class 15 reserves $4; the other of the pair stays open to
            // the user.
            EXPECT_EQ(findVariable(k.reservedStair == 5 ? 4 : 5, c->variables)->kind, kVarUser);
            for (int n = 11001; n <= 11003; ++n)
                EXPECT_EQ(findVariable(n, c->variables)->value, n == 11001 + k.perspective ? 1 : 0) << n;
        }
    }
    // A class text that is no number takes the value; $0 and $29.
    ASSERT_TRUE(setSetupReal(0, 300.0));
    auto c = withVar("$3=$40;\n$0=1;\n$29=1;\n");
    ASSERT_EQ(readVarSection(true, *c), 0);
    // Must come before deriveObjectClass, which falls back on this value because "$40" is not a
    // number.
    findVariable(3, c->variables)->value = 21;
    deriveObjectClass(*c);
    EXPECT_EQ(c->objectClass, 21);
    EXPECT_EQ(c->baseFromFloorLevel, 1);
    // The elevation comes from setup real 0, set above, and not from the 1 assigned to $0.
    EXPECT_EQ(c->baseElevation, 300.0);
    EXPECT_EQ(c->repeatInsertion, 1);
    ASSERT_TRUE(objectClassInfo(21));
    EXPECT_TRUE(objectClassInfo(21)->blockOnly);
    EXPECT_TRUE(objectClassInfo(13)->blockOnly);
    EXPECT_EQ(objectClassInfo(22)->pointPrompt, std::string("\nPunto di inserimento dell'abaco infissi:"));
    EXPECT_EQ(objectClassInfo(26)->pointPrompt, std::string("\nPunto di inserimento etichetta numerica:"));
    EXPECT_EQ(objectClassInfo(18)->placement, ClassPlacement::Corner);
    // Class numbers have gaps, and a null result marks them, so callers must test the pointer
    // before using it.
    EXPECT_EQ(objectClassInfo(23), nullptr);
    for (int cls : {11, 12, 17, 18}) EXPECT_TRUE(objectClassInfo(cls)->cutsWalls) << cls;
    for (int cls : {14, 15, 19, 48}) EXPECT_TRUE(objectClassInfo(cls)->roofOpening) << cls;
}

// The expected figures fit together as 10 + 20 + 30 = 60 for $6, 120 / 60 = 2 for $5 in class 14,
// and 2 x 60 = 120 for $4 in class 15.
TEST_F(VarTipoTest, StairSymbolValues)
{
    ParObjContext c;
    setVariable(31, kVarReserved, 0, 'R', "", 10, "", 0, 0, c.variables);
    setVariable(33, kVarReserved, 0, 'R', "", 20, "", 0, 0, c.variables);
    setVariable(34, kVarReserved, 0, 'R', "", 30, "", 0, 0, c.variables);
    setVariable(6, kVarCalculated, 0, 'R', "0", 0, "", 0, 0, c.variables);
    setVariable(4, kVarUser, 0, 'R', "", 120, "", 0, 0, c.variables);
    setVariable(5, kVarUser, 0, 'R', "", 2, "", 0, 0, c.variables);
    c.objectClass = 14;
    updateStairSymbolValues(c);
    EXPECT_EQ(findVariable(6, c.variables)->value, 60);
    EXPECT_EQ(findVariable(5, c.variables)->value, 2);
    c.objectClass = 15;
    updateStairSymbolValues(c);
    EXPECT_EQ(findVariable(4, c.variables)->value, 120);
    // A user parameter $6 stays; $6 = 0 gives $5 = 0.
    setVariable(6, kVarUser, 0, 'R', "", 0, "", 0, 0, c.variables);
    c.objectClass = 14;
    updateStairSymbolValues(c);
    EXPECT_EQ(findVariable(6, c.variables)->value, 0);
    EXPECT_EQ(findVariable(5, c.variables)->value, 0);
}

} // namespace
