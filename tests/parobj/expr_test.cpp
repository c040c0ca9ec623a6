// The expression language: operators, precedence, functions, comparisons, texts and errors.
#include "parobj_fixture.h"

#include <cmath>
#include <numbers>

#include "parobj/expr.h"

namespace {

// Checks the expression evaluator against a table of inputs, then its limits, its error list, the
// batch over calculated variables and the helper that applies a pending multiplication or
// division. evaluateExpression reads variables from a list and returns a number, a text and a list
// of errors, printing nothing itself. evaluateCalculatedVariables runs the stored expressions in
// number order, writes the results back to the list and prints the messages. An expression can
// therefore see values that an earlier one in the same pass has just written.
constexpr const char* kMissingOperator = "Errore: manca operatore nell'espressione";
constexpr const char* kBadCharacter = "Errore: carattere non valido nell'espressione";
constexpr const char* kUnbalanced = "Errore: parentesi dell'espressione non bilanciate";
constexpr const char* kBadNumber = "Errore: valore numerico in espressione non valido";
constexpr const char* kSyntax = "Errore di sintassi nella sezione";
// Some errors are shown with a suffix such as :TEXT or :d() after this message, so the table
// compares only how a message begins.
constexpr const char* kBadDollar = "Errore: codice $ in espressione non valido";

class ExpressionTest : public ParObjTest {
protected:
    // The values are chosen for the table: $5 and $6 differ only in case, $8 carries both a number
    // and a text, $9 is a half for the rounding rows, and $11 is an empty text.
    void SetUp() override
    {
        ParObjTest::SetUp();
        setVariable(1, kVarUser, 1, 'R', "uno", 2.0, "", 0, 0, vars);
        setVariable(2, kVarUser, 1, 'R', "due", 3.0, "", 0, 0, vars);
        setVariable(3, kVarUser, 1, 'R', "tre", 4.0, "", 0, 0, vars);
        setVariable(5, kVarUser, 1, 'S', "t", 0.0, "abc", 0, 0, vars);
        setVariable(6, kVarUser, 1, 'S', "t", 0.0, "ABC", 0, 0, vars);
        setVariable(7, kVarUser, 1, 'R', "num", 5.0, "", 0, 0, vars);
        setVariable(8, kVarUser, 1, 'S', "x", 1.5, "x", 0, 0, vars);
        setVariable(9, kVarUser, 1, 'R', "mezzo", 2.5, "", 0, 0, vars);
        setVariable(10, kVarUser, 1, 'S', "stile", 0.0, "STANDARD", 0, 0, vars);
        setVariable(11, kVarUser, 1, 'S', "vuoto", 0.0, "", 0, 0, vars);
    }
    ParObjVariableList vars;
};

struct Case {
    const char* expression;
    int status;
    // Not compared when the evaluation fails without a message, so the 0 in those rows is only a
    // filler.
    double value;
    const char* text;
    const char* message; // expected on the command line, or "" for none
};

TEST_F(ExpressionTest, Table)
{
    const double pi = std::numbers::pi;
    // Rules the rows fix: a divisor near zero gives 0, as do a(2) and r(-4), whose arguments are
    // out of range. i rounds halves down, so 2.5 gives 2 and -2.5 gives -3, while l goes to the
    // next lower whole number. An unknown variable counts as 0 in arithmetic but makes a
    // comparison fail. Text comparison ignores case. In e the second number is the decimals, so 5
    // becomes 5.00. An extra closing parenthesis ends the reading, so 1+2)+5 is 3.
    const Case cases[] = {
        // Operators and precedence.
        {"2+3*4", 1, 14, "", ""},
        {"(2+3)*4", 1, 20, "", ""},
        {"2-3-4", 1, -5, "", ""},
        {"-3", 1, -3, "", ""},
        {"2*-3", 1, -1, "", ""},
        {"8/2/2", 1, 2, "", ""},
        {"2*3+4*5", 1, 26, "", ""},
        {"7/0", 1, 0, "", ""},
        {"7/0.0000001", 1, 0, "", ""},
        {"7/0.5", 1, 14, "", ""},
        {"  1.5 * 2 ", 1, 3, "", ""},
        {"((((2))))", 1, 2, "", ""},
        {"1+2)+5", 1, 3, "", ""},
        {"", 1, 0, "", ""},
        // Variables.
        {"$1*$2+$3", 1, 10, "", ""},
        {"$99", 1, 0, "", ""},
        {"$1*$99", 1, 0, "", ""},
        {"n*2", 1, 8, "", ""},
        {"N", 1, 4, "", ""},
        // Math functions.
        {"a1", 1, pi / 2, "", ""},
        {"a(2)", 1, 0, "", ""},
        {"b1", 1, pi / 4, "", ""},
        {"c0", 1, 1, "", ""},
        {"i(2.5)", 1, 2, "", ""},
        {"i(2.51)", 1, 3, "", ""},
        {"i(-2.5)", 1, -3, "", ""},
        {"i$9", 1, 2, "", ""},
        {"l(-0.5)", 1, -1, "", ""},
        {"q3", 1, 9, "", ""},
        {"r(-4)", 1, 0, "", ""},
        {"r16", 1, 4, "", ""},
        {"s0", 1, 0, "", ""},
        {"t 0", 1, 0, "", ""},
        {"2*q($1+1)", 1, 18, "", ""},
        // Comparisons.
        {"(<$1 $2)", 1, 1, "", ""},
        {"(>$1 $2)", 1, 0, "", ""},
        {"(=$1 $1)", 1, 1, "", ""},
        {"(=$5 $6)", 1, 1, "", ""},
        {"(<$5 $6)", 1, 0, "", ""},
        {"10*(=$1 $1)", 1, 10, "", ""},
        {"(<$1 $99)", -1, 0, "", ""},
        {"(<$1)", -1, 0, "", ""},
        // Texts.
        {"$5+$6", 1, 0, "abcABC", ""},
        {"$7+$8", 1, 6.5, "x", ""},
        {"$5-$6", 1, 0, "ABC", ""},
        {"e(0 0 \"abc\")", 1, 0, "abc", ""},
        {"e(0 2 $7)", 1, 0, "5.00", ""},
        {"e(0 2 $5)", 1, 0, "abc", ""},
        {"e(0 0 \"a\")+e(0 0 \"b\")", 1, 0, "ab", ""},
        {"h(65)", 1, 0, "A", ""},
        {"h $1", 1, 0, "\x02", ""},
        {"h(232)", 1, 0, "è", ""},
        {"j($5)", 1, 97, "", ""},
        {"j($11)", 1, 0, "", ""},
        {"j(5)", -1, 0, "", ""},
        // Errors.
        {"$1 $2", -1, 2, "", kMissingOperator},
        {"$1 2", -1, 2, "", kBadCharacter},
        {"$1 <$2 $3", -1, 2, "", kMissingOperator},
        {"$1 n", -1, 2, "", kBadCharacter},
        {"(1+2", -1, 3, "", kUnbalanced},
        {"((1)", -1, 1, "", kUnbalanced},
        {"$", -1, 0, "", kBadNumber},
        {"$x", -1, 0, "", kBadNumber},
        {"$12345678901234567890", -1, 0, "", kBadNumber},
        {"2*.", -1, 2, "", kSyntax},
        {"1+@", -1, 1, "", kSyntax},
        {"z", -1, 0, "", kSyntax},
        {"q", -1, 0, "", kSyntax},
        {"123456789012345678901234567890123456789012345678901234567890", -1, 0, "", kSyntax},
        {"e(0 0 x)", -1, 0, "", kBadDollar},
        {"e(0 0", -1, 0, "", kBadDollar},
        {"e(0 0 \"aperto", 1, 0, "aperto", ""},
        {"d(1 0 \"aperto", -1, 0, "", kBadDollar},
        {"d(1 0 \"ab\" $11)", -1, 0, "", kBadDollar},
        {"d(1 0 \"ab\" x)", -1, 0, "", kBadDollar},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        clearOutput();
        // A start value that no row expects, so a result left unwritten is noticed.
        double value = -99;
        std::string text;
        ExprErrors errors;
        // The last argument is the value of n, which is why n*2 gives 8. Upper and lower case N
        // read the same.
        EXPECT_EQ(evaluateExpression(false, 1.0, k.expression, value, text, errors, vars, 4) ? 1 : -1, k.status);
        // A failure with a message still leaves the partial value: (1+2 reports the missing
        // parenthesis with 3 already computed.
        if (k.status > 0 || *k.message) {
            EXPECT_NEAR(value, k.value, 1e-12);
        }
        EXPECT_EQ(text, k.text);
        // Success and an empty error list must go together; callers may test either one.
        EXPECT_EQ(errors.empty(), k.status > 0);
        // The evaluator only reports; what reaches the command line is its caller's choice.
        EXPECT_EQ(output(), "");
        if (*k.message) {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front().message.rfind(k.message, 0), 0u) << errors.front().message;
        } else {
            // Comparisons and j fail silently: they do add an error with its code, but its message
            // is empty.
            for (const ExprError& e : errors) EXPECT_EQ(e.message, "");
        }
    }
}

TEST_F(ExpressionTest, ScaleFlagAndTextWidth)
{
    double value = 0;
    std::string text;
    ExprErrors errors;
    EXPECT_TRUE(evaluateExpression(true, 10.0, "2+3", value, text, errors, vars));
    // With the flag set the result is multiplied by the scale: 5 times 10.
    EXPECT_EQ(value, 50);
    // d measures the text in the style: wider for more characters, in proportion to the height.
    double one = 0, two = 0, tall = 0;
    EXPECT_TRUE(evaluateExpression(false, 1.0, "d(1 0 \"MM\" \"STANDARD\")", one, text, errors, vars));
    // The style may be a quoted name or a text variable; $10 holds STANDARD, so this is the same
    // style as above with twice the characters.
    EXPECT_TRUE(evaluateExpression(false, 1.0, "d(1 0 \"MMMM\" $10)", two, text, errors, vars));
    // A style the drawing lacks is no error. It measures as STANDARD does here, so doubling the
    // height doubles the width.
    EXPECT_TRUE(evaluateExpression(false, 1.0, "d(2 0 \"MM\" \"NESSUNO\")", tall, text, errors, vars));
    EXPECT_GT(one, 0);
    EXPECT_NEAR(two, 2 * one, 1e-9);
    EXPECT_NEAR(tall, 2 * one, 1e-9);
    EXPECT_EQ(getTextStyleWidthFactor("NESSUNO"), 1.0);
    EXPECT_EQ(getTextStyleObliqueAngle("NESSUNO"), 0.0);
}

TEST_F(ExpressionTest, HostileExpressionsEndWithAnError)
{
    const std::string deep(100000, '(');
    const std::string longSum = [] {
        std::string s = "1";
        for (int i = 0; i < 20000; ++i) s += "+1";
        return s;
    }();
    const std::string hugeText = [] {
        std::string s = "e(0 0 \"" + std::string(70, 'a') + "\")";
        // Each pass doubles the string, as the right side is built before it is appended. Ten
        // passes make 1024 terms of 70 characters, 71680 in all, well over what a result text can
        // hold.
        for (int i = 0; i < 10; ++i) s += "+" + s;
        return s;
    }();
    double value = 0;
    std::string text;
    ExprErrors errors;
    EXPECT_FALSE(evaluateExpression(false, 1.0, deep, value, text, errors, vars));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, ExprErrorCode::TooDeep);
    // Reading stops just past the permitted depth and not after all 100000 parentheses, so the
    // depth of the evaluation stays bounded whatever the input length.
    EXPECT_EQ(errors[0].position, static_cast<std::size_t>(kExprMaxDepth) + 1);
    // Terms in a row do not count as nesting, so 20000 additions pass the same depth limit.
    EXPECT_TRUE(evaluateExpression(false, 1.0, longSum, value, text, errors, vars));
    EXPECT_EQ(value, 20001);
    EXPECT_TRUE(evaluateExpression(false, 1.0, hugeText, value, text, errors, vars));
    // A text that is too long is cut at the limit and the evaluation still succeeds.
    EXPECT_EQ(text.size(), kExprTextChars);
    text.clear();
    EXPECT_TRUE(evaluateExpression(
                  false, 1.0,
                  "99999999999999999999999999999999999999999999999*99999999999999999999999999999999999999999999999",
                  value, text, errors, vars));
    // The product is far below the largest double, about 1.8e308.
    EXPECT_TRUE(std::isfinite(value));
}

// Each error says what went wrong and where reading stopped; an operand read after a missing
// operator adds its own. The batch shows them in that order, then the expression.
TEST_F(ExpressionTest, ErrorsSayWhatAndWhereAndTheBatchShowsThem)
{
    struct ErrorCase {
        const char* expression;
        // Positions count characters from 0. In "$1 $2" the second $ at 3 shows that the operator
        // is missing; in "(1+2" the error is at 4, the end of the text.
        std::vector<std::pair<ExprErrorCode, std::size_t>> errors;
        const char* shown; // on the command line from the batch
    } cases[] = {
        {"$1 $2", {{ExprErrorCode::MissingOperator, 3}}, "\nErrore: manca operatore nell'espressione"},
        {"$1 2", {{ExprErrorCode::InvalidCharacter, 4}}, "\nErrore: carattere non valido nell'espressione"},
        {"(1+2", {{ExprErrorCode::UnbalancedParentheses, 4}}, "\nErrore: parentesi dell'espressione non bilanciate"},
        {"$1 $",
         {{ExprErrorCode::MissingOperator, 3}, {ExprErrorCode::InvalidVariable, 4}},
         "\nErrore: manca operatore nell'espressione\nErrore: valore numerico in espressione non valido"},
        {"2*q", {{ExprErrorCode::InvalidLiteral, 3}}, "\nErrore di sintassi nella sezione"},
        {"e(0 0 x)", {{ExprErrorCode::InvalidTextOperand, 6}}, "\nErrore: codice $ in espressione non valido :TEXT"},
        {"d(1 0 \"ab\" $11)",
         {{ExprErrorCode::InvalidTextWidth, 14}},
         "\nErrore: codice $ in espressione non valido :d()"},
        {"j(5)", {{ExprErrorCode::InvalidCharCode, 2}}, ""},
        {"(<$1 $99)", {{ExprErrorCode::InvalidComparison, 8}}, ""},
    };
    for (const ErrorCase& k : cases) {
        SCOPED_TRACE(k.expression);
        double value = 0;
        std::string text;
        ExprErrors errors;
        EXPECT_FALSE(evaluateExpression(false, 1.0, k.expression, value, text, errors, vars));
        ASSERT_EQ(errors.size(), k.errors.size());
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].code, k.errors[i].first) << i;
            EXPECT_EQ(errors[i].position, k.errors[i].second) << i;
        }
        // Works on a copy so that a number added for one case does not stay in the fixture's list.
        ParObjVariableList list = vars;
        // Number 31 is in the range the batch evaluates. The fixture's own variables are user ones
        // below 20, so this expression is the only one that runs.
        setVariable(31, kVarCalculated, 0, 'R', k.expression, 0, "", 0, 0, list);
        clearOutput();
        EXPECT_FALSE(evaluateCalculatedVariables(list, 1.0));
        // Whether the first line break shows depends on what the command line held before.
        const std::string shown = output().starts_with('\n') ? output() : "\n" + output();
        // The expression line comes last, even after an error with no message: j(5) prints that
        // line alone.
        EXPECT_EQ(shown, std::string(k.shown) + "\nErrore di sintassi: " + k.expression);
    }
}

TEST_F(ExpressionTest, BatchEvaluatesTwentyAndAboveThirty)
{
    // The last two arguments of setVariable are the scale flag and the trace flag, which $31 and
    // $32 set in turn.
    ParObjVariableList list;
    setVariable(5, kVarCalculated, 0, 'R', "1+1", 7, "", 0, 0, list);
    setVariable(20, kVarCalculated, 0, 'R', "$31+1", 0, "", 0, 0, list); // sees $31 before the pass
    setVariable(25, kVarCalculated, 0, 'R', "3", 8, "", 0, 0, list);
    setVariable(31, kVarCalculated, 0, 'R', "10", 1, "", 1, 0, list);
    setVariable(32, kVarCalculated, 0, 'R', "e(0 0 \"t\")", 0, "", 0, 1, list);
    setVariable(4, kVarUser, 0, 'R', "p", 3, "", 0, 1, list); // traced, not evaluated
    ASSERT_TRUE(evaluateCalculatedVariables(list, 2.0));
    EXPECT_EQ(findVariable(5, list)->value, 7);
    // $20 runs before $31 and reads its old value 1, hence 1 + 1 = 2 and not 21.
    EXPECT_EQ(findVariable(20, list)->value, 2);
    EXPECT_EQ(findVariable(25, list)->value, 8);
    // The expression gives 10 and the scale flag multiplies it by the pass's 2.0.
    EXPECT_EQ(findVariable(31, list)->value, 20);
    // A result with a text turns the variable into a text one, although it was created as a real.
    EXPECT_EQ(findVariable(32, list)->type, 'S');
    EXPECT_EQ(findVariable(32, list)->text, "t");
    EXPECT_NE(output().find("-32=e(0 0 \"t\") = 0.000000 = t"), std::string::npos) << output();
    // The trace flag also prints variables that the pass does not evaluate.
    EXPECT_NE(output().find("-4=p = 3.000000 = "), std::string::npos) << output();

    // Excluded numbers are skipped; the first failure stops the pass.
    ParObjVariableList skip;
    setVariable(31, kVarReserved, 0, 'R', "", 0, "", 0, 0, skip);
    setVariable(33, kVarCalculated, 0, 'R', "$1 $2", 0, "", 0, 0, list);
    setVariable(34, kVarCalculated, 0, 'R', "5", 0, "", 0, 0, list);
    clearOutput();
    EXPECT_FALSE(evaluateCalculatedVariables(list, 1.0, &skip));
    // A new evaluation at scale 1.0 would have written 10, so the 20 from the first pass shows
    // that $31 was skipped.
    EXPECT_EQ(findVariable(31, list)->value, 20);
    // $33 fails first, so $34 keeps its 0 and never becomes 5.
    EXPECT_EQ(findVariable(34, list)->value, 0);
    EXPECT_NE(output().find("Errore di sintassi: $1 $2"), std::string::npos) << output();
}

// State 0 takes the value as it is, 1 multiplies, 2 divides and 3 leaves the accumulator alone.
// Dividing by 1e-8 of either sign gives 0 and not a huge quotient, the rule behind the 7/0 rows of
// the table.
TEST(ApplyPendingMulDiv, States)
{
    struct S {
        int state;
        double acc, value, result;
    } cases[] = {{0, 5, 2, 2}, {1, 5, 2, 10}, {2, 5, 2, 2.5}, {2, 5, 1e-8, 0}, {2, 5, -1e-8, 0}, {3, 5, 2, 5}};
    for (const S& s : cases) {
        // State and accumulator are changed in place, so copies are passed. The state ends at 3 in
        // every case, which keeps a second call from applying the same operation again.
        int state = s.state;
        double acc = s.acc;
        applyPendingMulDiv(state, acc, s.value);
        EXPECT_EQ(acc, s.result);
        EXPECT_EQ(state, 3);
    }
}

} // namespace
