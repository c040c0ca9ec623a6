// Parenthesised fields: cutting them out of the lines and the point, number and text parsers.
#include "parobj_fixture.h"

#include "parobj/fields.h"

namespace {

// Checks how parenthesised text becomes values, in three steps: cutting a field out of the loaded
// definition, parsing a field as point, number or text, and the grouped readers that do both.
// Every test gets its text through withText, which also sets variables 5 to 9, so $5 to $9 have
// known values in a field. The cutters and grouped readers share the cursor of the definition's
// lines: each read goes on where the last one stopped, so calls must follow the order of the
// fields.
class FieldsTest : public ParObjTest {
protected:
    std::unique_ptr<ParObjContext> withText(const std::string& text)
    {
        writeFile("campi.txt", text);
        auto c = load("campi");
        setVariable(5, kVarUser, 1, 'R', "", 1.5, "", 0, 0, c->variables);
        setVariable(6, kVarUser, 1, 'R', "", -2, "", 0, 0, c->variables);
        setVariable(7, kVarUser, 1, 'R', "", 2.5, "", 0, 0, c->variables);
        setVariable(8, kVarUser, 1, 'S', "", 0, "testo", 0, 0, c->variables);
        // The fraction tells truncation from rounding where this variable serves as a code: 201.7
        // must give 201, not 202.
        setVariable(9, kVarUser, 1, 'R', "", 201.7, "", 0, 0, c->variables);
        return c;
    }
};

TEST_F(FieldsTest, CuttingFields)
{
    // A % escapes the character after it, so a%)b yields a)b and %% yields one %. Text between
    // fields, such as DIS and testo, is skipped.
    auto c = withText("DIS (10 20 0) testo (a%)b) (%%)\n(primo\nsecondo) +(segno) -(meno) (aperto%)");
    DefinitionFileLines& f = *c->definitionFile;
    std::string s;
    const char* expected[] = {"10 20 0", "a)b", "%", "primo\nsecondo"};
    for (const char* e : expected) {
        ASSERT_EQ(readDefinitionField(s, f), RTNORM);
        EXPECT_EQ(s, e);
    }
    EXPECT_EQ(f.cursorLine, 2u); // on the line of the closing parenthesis
    // The sign before the parenthesis sets the flag, + to 1 and - to 0; starting from -1 proves
    // that the call wrote it.
    int flag = -1;
    ASSERT_EQ(readSignedDefinitionField(flag, s, f), RTNORM);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(s, "segno");
    ASSERT_EQ(readSignedDefinitionField(flag, s, f), RTNORM);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(readDefinitionField(s, f), RTNORM); // ends on an escaped parenthesis
    EXPECT_EQ(s, "aperto)");
    EXPECT_EQ(readDefinitionField(s, f), -1);
    EXPECT_EQ(readSignedDefinitionField(flag, s, f), -1);

    for (const char* text : {"(aperto", "(", "nessuno", ""}) {
        auto o = withText(text);
        EXPECT_EQ(readDefinitionField(s, *o->definitionFile), -1) << text;
    }
    // Closing the parenthesis is not enough: a field of 300 characters is refused.
    auto longField = withText("(" + std::string(300, 'x') + ")");
    EXPECT_EQ(readDefinitionField(s, *longField->definitionFile), -1);
}

TEST_F(FieldsTest, Parsers)
{
    auto c = withText("");
    double p[3];
    // A point needs three values on one line, so a newline before the third fails, as do a lone
    // sign, a bare $ and a number of 30 digits.
    struct P {
        const char* field;
        // On success this is the count of characters consumed, outer blanks included: "10 20 0"
        // gives 7 and the widely spaced row 13.
        int result;
        double x, y, z;
    } points[] = {
        {"10 20 0", 7, 10, 20, 0},
        {"$5 $6 0", 7, 1.5, -2, 0},
        {"1.5 -2 3", 8, 1.5, -2, 3},
        {"  1   2   3  ", 13, 1, 2, 3},
        {"10 20", -1, 0, 0, 0},
        {"10 20\n0", -1, 0, 0, 0},
        {"a 1 2", -1, 0, 0, 0},
        {"- 1 2", -1, 0, 0, 0},
        {"1 2 $", -1, 0, 0, 0},
        {"1 2 123456789012345678901234567890", -1, 0, 0, 0},
    };
    for (const P& k : points) {
        SCOPED_TRACE(k.field);
        EXPECT_EQ(parsePointField(k.field, p, *c), k.result);
        if (k.result >= 0) {
            EXPECT_EQ(p[0], k.x);
            EXPECT_EQ(p[1], k.y);
            EXPECT_EQ(p[2], k.z);
        }
    }
    // Drops what the rows above printed, so the message found below must come from the $99 call.
    clearOutput();
    EXPECT_EQ(parsePointField("1 $99 2", p, *c), -1);
    EXPECT_NE(output().find("Il seguente parametro non è definito: 99-campi"), std::string::npos) << output();

    int code = -1;
    // The result is no length here: 1 means a code was read, 0 that it is absent or not a number,
    // -1 that its variable is undefined.
    EXPECT_EQ(parsePointWithCodeField("1 2 3 201", p, code, *c), 1);
    EXPECT_EQ(code, 201);
    EXPECT_EQ(parsePointWithCodeField("1 2 3 $9", p, code, *c), 1);
    EXPECT_EQ(code, 201);
    EXPECT_EQ(parsePointWithCodeField("1 2 3", p, code, *c), 0);
    EXPECT_EQ(parsePointWithCodeField("1 2 3 x", p, code, *c), 0);
    // The 201 of the earlier calls must not survive a field without a usable code.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(parsePointWithCodeField("1 2 3 $98", p, code, *c), -1);

    struct N {
        const char* field;
        // When set, the real result loses its fraction too: 12.75 gives 12 in both outputs.
        // Otherwise real keeps 12.75 and whole is still 12.
        bool integer;
        int result;
        double real;
        int whole;
    } numbers[] = {
        {"12.75", false, 1, 12.75, 12}, {"12.75", true, 1, 12, 12}, {"$7", false, 1, 2.5, 2},
        {"$6", true, 1, -2, -2},        {"-2", false, -1, 0, 0},    {" 2", false, -1, 0, 0},
        {"", false, -1, 0, 0},          {"x", false, -1, 0, 0},
    };
    // A negative value is accepted only through a variable: $6 gives -2, while a literal -2 is
    // refused, and so is a leading blank.
    for (const N& k : numbers) {
        SCOPED_TRACE(k.field);
        int whole = 0;
        double real = 0;
        EXPECT_EQ(parseNumberField(k.field, k.integer, whole, real, c->variables), k.result);
        if (k.result > 0) {
            EXPECT_EQ(real, k.real);
            EXPECT_EQ(whole, k.whole);
        }
    }
    clearOutput();
    int whole = 0;
    double real = 0;
    EXPECT_EQ(parseNumberField("$55", false, whole, real, c->variables), -1);
    EXPECT_NE(output().find("Il seguente parametro non è definito: 55"), std::string::npos);

    struct T {
        const char* field;
        // Decimals shape real variables, so 2.5 in $7 becomes 2.50, while the text in $8 comes out
        // as it is. A field that is neither quoted nor a variable, such as altro, succeeds with an
        // empty text.
        int decimals, result;
        const char* text;
    } texts[] = {
        {"\"a)b\"", 0, 1, "a)b"}, {"  \"aperto", 0, 1, "aperto"}, {"$7", 2, 1, "2.50"}, {"$8", 2, 1, "testo"},
        {"$97", 2, -1, ""},        {"altro", 0, 1, ""},            {"", 0, 1, ""},
    };
    for (const T& k : texts) {
        SCOPED_TRACE(k.field);
        // Starting non-empty proves that out is overwritten in the rows that expect an empty text,
        // even when $97 fails.
        std::string out = "x";
        EXPECT_EQ(parseTextField(k.field, k.decimals, out, *c), k.result);
        EXPECT_EQ(out, k.text);
    }
}

TEST_F(FieldsTest, GroupsOfFields)
{
    auto c = withText("(1 2 3 201) (\"NESSUNO\") (2.5) ($7)\n(0 0 0) (1 1 0) ($5 2 $99 4)\n(\"quota\") ($7) (*) ($8)");
    double p[3], q[3], v[4];
    int just = 0;
    std::string style, text;
    double height = 0, rotation = 0;
    ASSERT_EQ(readTextPlacementFields(p, just, style, height, rotation, *c), 1);
    EXPECT_EQ(just, 201);
    // The field holds NESSUNO, for which the reader hands back STANDARD.
    EXPECT_EQ(style, "STANDARD");
    EXPECT_EQ(height, 2.5);
    EXPECT_EQ(rotation, 2.5);
    ASSERT_EQ(readPointPairAndValues(p, q, v, *c), 1);
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], 2);
    // The undefined $99 becomes 0 and the group still succeeds, whereas parsePointField fails on
    // such a variable.
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 4);
    ASSERT_EQ(readDimensionTextField(text, *c), 1);
    EXPECT_EQ(text, "quota");
    ASSERT_EQ(readDimensionTextField(text, *c), 1);
    EXPECT_EQ(text, "2.50");
    ASSERT_EQ(readDimensionTextField(text, *c), 1);
    // A lone * succeeds with an empty text, so only the return code tells it from the -1 once the
    // fields run out.
    EXPECT_EQ(text, "");
    ASSERT_EQ(readDimensionTextField(text, *c), 1);
    EXPECT_EQ(text, "testo");
    EXPECT_EQ(readDimensionTextField(text, *c), -1);
}

} // namespace
