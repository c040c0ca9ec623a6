/*
 * Evaluates the small expression language of calculated parameters, giving a number and, where
 * text is involved, a string. evaluateCalculatedVariables walks the variables and calls
 * evaluateExpression, which sets up an ExprCursor and starts evaluateSubExpression at top level.
 * That function recurses for parentheses and for the terms after '+' and '-', and hands function
 * letters to the helpers above it. All of them share the cursor: each reads from its position and
 * leaves it behind what was consumed, and an error recorded there ends the loops. The last
 * functions read text style properties, which the text width function also uses.
 */
#include "parobj/expr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/fields.h"

namespace {

// These texts are shown to the user by printExprErrors; an error recorded with an empty message is
// not printed.
constexpr const char* kMissingOperator = "Errore: manca operatore nell'espressione";
constexpr const char* kBadCharacter = "Errore: carattere non valido nell'espressione";
constexpr const char* kUnbalanced = "Errore: parentesi dell'espressione non bilanciate";
constexpr const char* kBadNumber = "Errore: valore numerico in espressione non valido";
constexpr const char* kSyntax = "Errore di sintassi nella sezione";
constexpr const char* kBadDollar = "Errore: codice $ in espressione non valido";
constexpr const char* kTooDeep = "Errore: espressione con troppe parentesi annidate";

// Recording an error does not unwind anything. Callers return a neutral value such as 0 and the
// loops stop when they test cur.failed().
void fail(ExprCursor& cur, ExprErrorCode code, std::string message = {})
{
    cur.errors.push_back({code, cur.pos, std::move(message)});
}

// The message of a bad text operand, with the function it was found in.
std::string textOperandMessage(const char* where) { return std::string(kBadDollar) + " " + where; }

bool atEnd(const ExprCursor& cur) { return cur.pos >= cur.text.size(); }
// The null character at the end lets callers compare the next character without a bounds check of
// their own.
char peek(const ExprCursor& cur) { return atEnd(cur) ? '\0' : cur.text[cur.pos]; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Control characters count as blanks too. The unsigned cast keeps the bytes of accented UTF-8
// characters, negative in a signed char, from passing as blanks.
void skipBlanks(ExprCursor& cur)
{
    while (!atEnd(cur) && static_cast<unsigned char>(cur.text[cur.pos]) <= 32) ++cur.pos;
}

// The character is optional: when it is absent the cursor just moves past the blanks and no error
// is recorded.
void skipOne(ExprCursor& cur, char c)
{
    skipBlanks(cur);
    if (peek(cur) == c) ++cur.pos;
}

// Parentheses skipped here are not counted in cur.depth, so the functions using this must take
// their own ')' with skipOne rather than leave it to evaluateSubExpression.
void skipBlanksAndOpen(ExprCursor& cur)
{
    while (!atEnd(cur) && (static_cast<unsigned char>(cur.text[cur.pos]) <= 32 || cur.text[cur.pos] == '(')) ++cur.pos;
}

// A text kept within the result's size.
void capText(std::string& text) { text.resize(firstChars(text, kExprTextChars).size()); }

// The digits after '$' (cursor on the '$'): the variable or null. `ok` false when no digit
// (or too many) followed.
const ParObjVariable* readVariableNumber(ExprCursor& cur, bool& ok)
{
    ++cur.pos; // '$'
    const std::size_t start = cur.pos;
    while (!atEnd(cur) && isDigit(cur.text[cur.pos])) ++cur.pos;
    const std::size_t digits = cur.pos - start;
    // Two results must be told apart: ok false means malformed digits, while ok true with a null
    // pointer means a well-formed number that names no variable.
    ok = digits > 0 && digits <= kExprVariableDigits;
    if (!ok) return nullptr;
    const long long n = std::strtoll(std::string(cur.text.substr(start, digits)).c_str(), nullptr, 10);
    // Checked before the cast to int, which could otherwise turn an oversized number into that of
    // an existing variable.
    if (n > 2147483647LL) return nullptr;
    return cur.variables->find(static_cast<int>(n));
}

double readVariableReference(ExprCursor& cur, std::string* levelText)
{
    bool ok = false;
    const ParObjVariable* v = readVariableNumber(cur, ok);
    if (!ok) {
        fail(cur, ExprErrorCode::InvalidVariable, kBadNumber);
        return 0.0;
    }
    // The text replaces what the level held, so an unknown variable clears it and in "$1*$2" the
    // text of $2 remains. A null pointer asks for the value alone.
    if (levelText) {
        *levelText = v ? v->text : std::string();
        capText(*levelText);
    }
    // A variable that does not exist counts as 0 and is not an error.
    return v ? v->value : 0.0;
}

double parseNumericLiteral(ExprCursor& cur)
{
    // A literal is digits and dots, with no sign or exponent. A leading minus is handled as a
    // subtraction by evaluateSubExpression, so it cannot stand in front of a function's direct
    // operand.
    const std::size_t start = cur.pos;
    while (!atEnd(cur) && (isDigit(cur.text[cur.pos]) || cur.text[cur.pos] == '.')) ++cur.pos;
    const std::string_view run = cur.text.substr(start, cur.pos - start);
    double value = 0.0;
    std::size_t i = 0;
    if (run.empty() || run.size() > kExprLiteralChars || !scanCReal(run, i, value)) {
        if (cur.pos == start && !atEnd(cur)) ++cur.pos; // never stay on the character
        fail(cur, ExprErrorCode::InvalidLiteral, kSyntax);
        return 0.0;
    }
    return value;
}

// $N (value) or a literal.
double readNumberOperand(ExprCursor& cur)
{
    if (peek(cur) == '$') return readVariableReference(cur, nullptr);
    return parseNumericLiteral(cur);
}

// Limits the recursion, as each open parenthesis adds a call. The count goes down again where
// evaluateSubExpression meets the ')'.
bool enterParenthesis(ExprCursor& cur)
{
    if (cur.depth >= kExprMaxDepth) {
        fail(cur, ExprErrorCode::TooDeep, kTooDeep);
        return false;
    }
    ++cur.depth;
    return true;
}

// The argument is a single $N, a literal or a parenthesis, so "q3+1" squares 3 to 9 and leaves
// "+1" to the caller. Squaring the sum takes "q(3+1)", which gives 16.
double evaluateMathFunction(ExprCursor& cur, char letter, std::string& levelText)
{
    ++cur.pos;
    skipBlanks(cur);
    double x = 0.0;
    if (peek(cur) == '$') {
        x = readVariableReference(cur, nullptr);
    } else if (peek(cur) == '(') {
        ++cur.pos;
        if (!enterParenthesis(cur)) return 0.0;
        x = evaluateSubExpression(ExprLevel::kParenthesis, cur, levelText);
    } else {
        x = parseNumericLiteral(cur);
    }
    if (cur.failed()) return 0.0;
    switch (letter) {
    case 'a':
        // Outside -1 to 1 the arcsine is undefined, and 0 is returned instead of a NaN that would
        // spread through the expression.
        return (x < -1.0 || x > 1.0) ? 0.0 : std::asin(x);
    case 'b':
        return std::atan(x);
    case 'c':
        return std::cos(x);
    case 'i': {
        const double f = std::floor(x);
        // Rounds to the nearest integer with exact halves going down: 2.5 gives 2, 2.6 gives 3 and
        // -2.5 gives -3.
        return x - f > 0.5 ? std::ceil(x) : f;
    }
    case 'l':
        return std::floor(x);
    case 'q':
        return x * x;
    case 'r':
        // A negative operand gives 0, not an error or a NaN.
        return x < 0.0 ? 0.0 : std::sqrt(x);
    case 's':
        return std::sin(x);
    case 't':
        return std::tan(x);
    }
    return 0.0;
}

bool lessNoCase(const std::string& a, const std::string& b) { return foldCaseUtf8(a) < foldCaseUtf8(b); }

// The operator comes before its operands, as in "(<$1 $2)", and both must be existing variables;
// here an unknown one is an error. The result is 1 or 0, so it can multiply another value to
// switch it on or off.
double evaluateComparison(ExprCursor& cur)
{
    const char op = cur.text[cur.pos++];
    const ParObjVariable* v[2] = {nullptr, nullptr};
    for (auto& var : v) {
        skipBlanks(cur);
        if (peek(cur) != '$') {
            fail(cur, ExprErrorCode::InvalidComparison);
            return 0.0;
        }
        bool ok = false;
        var = readVariableNumber(cur, ok);
        if (!ok || !var) {
            fail(cur, ExprErrorCode::InvalidComparison);
            return 0.0;
        }
    }
    int cmp = 0;
    // The type of the first variable decides for both: 'S' compares the texts without regard to
    // case, anything else compares the values.
    if (v[0]->type == 'S') {
        cmp = lessNoCase(v[0]->text, v[1]->text) ? -1 : (lessNoCase(v[1]->text, v[0]->text) ? 1 : 0);
    } else {
        cmp = v[0]->value < v[1]->value ? -1 : (v[0]->value > v[1]->value ? 1 : 0);
    }
    while (!atEnd(cur) && cur.text[cur.pos] != ')') ++cur.pos;
    // The ')' was left unread above so that the enclosing parenthesis level can close itself and
    // lower the depth.
    if (op == '<') return cmp < 0 ? 1.0 : 0.0;
    if (op == '=') return cmp == 0 ? 1.0 : 0.0;
    return cmp > 0 ? 1.0 : 0.0;
}

double evaluateCharCodeFunction(ExprCursor& cur)
{
    ++cur.pos;
    skipBlanksAndOpen(cur);
    if (peek(cur) != '$') {
        fail(cur, ExprErrorCode::InvalidCharCode);
        return 0.0;
    }
    bool ok = false;
    const ParObjVariable* v = readVariableNumber(cur, ok);
    if (!ok) {
        fail(cur, ExprErrorCode::InvalidCharCode);
        return 0.0;
    }
    double code = 0.0;
    // An unknown variable or an empty text gives code 0. The conversion matters beyond ASCII: "€"
    // is three bytes in UTF-8 but the single code 128 in code page 1252.
    if (v && !v->text.empty()) {
        // The first character as the byte of the file's code page.
        const std::string byte = utf8ToCp1252(firstChars(v->text, 1));
        code = byte.empty() ? 0.0 : static_cast<unsigned char>(byte[0]);
    }
    skipOne(cur, ')');
    return code;
}

void evaluateCharFunction(ExprCursor& cur, std::string& levelText)
{
    ++cur.pos;
    skipBlanksAndOpen(cur);
    const double x = readNumberOperand(cur);
    if (cur.failed()) return;
    const double code = std::trunc(x);
    levelText.clear();
    // Codes outside 1 to 255 leave the text empty. The fraction was dropped before, so 65.9 gives
    // "A"; a NaN fails both comparisons and never reaches the cast.
    if (code >= 1.0 && code <= 255.0) levelText = cp1252ToUtf8(std::string(1, static_cast<char>(static_cast<int>(code))));
    skipOne(cur, ')');
}

// The quoted text at the cursor (on the '"'); false when it is not closed and `refuseOpen`.
bool readQuotedOperand(ExprCursor& cur, std::string& out, bool refuseOpen)
{
    ++cur.pos;
    // The text ends at the next quote, with no escape for a quote inside it.
    const std::size_t close = cur.text.find('"', cur.pos);
    if (close == std::string_view::npos) {
        if (refuseOpen) return false;
        out = cur.text.substr(cur.pos);
        cur.pos = cur.text.size();
    } else {
        out = cur.text.substr(cur.pos, close - cur.pos);
        cur.pos = close + 1;
    }
    // The cut is made by characters, not bytes, so a multibyte character is not split.
    out.resize(firstChars(out, kExprQuotedChars).size());
    return true;
}

// The v operand of e and d: a quoted text or $N (its text, else its value with n decimals).
bool readTextOperand(ExprCursor& cur, double decimals, std::string& out, bool refuseOpenQuote)
{
    skipBlanks(cur);
    if (peek(cur) == '"') return readQuotedOperand(cur, out, refuseOpenQuote);
    if (peek(cur) != '$') return false;
    bool ok = false;
    const ParObjVariable* v = readVariableNumber(cur, ok);
    if (!ok) return false;
    // Text wins over value. A number is written with the decimals clamped to 0 to 8, so 12 becomes
    // 8, and a non-finite count is taken as 0 because casting it to int would be undefined.
    if (v && !v->text.empty())
        out = v->text;
    else
        out = realToDecimalText(v ? v->value : 0.0, std::isfinite(decimals) ? static_cast<int>(std::clamp(decimals, 0.0, 8.0)) : 0);
    return true;
}

// The two leading numbers of e and d.
bool readTwoNumbers(ExprCursor& cur, double& first, double& second)
{
    // The numbers are separated by blanks, as in "(5 2", and each is a $N or an unsigned literal;
    // a comma between them is an error.
    skipBlanksAndOpen(cur);
    first = readNumberOperand(cur);
    if (cur.failed()) return false;
    skipBlanksAndOpen(cur);
    second = readNumberOperand(cur);
    return !cur.failed();
}

void evaluateNumberTextFunction(ExprCursor& cur, std::string& levelText)
{
    ++cur.pos;
    double unused = 0.0, decimals = 0.0;
    // The first number must be present but has no effect; the second sets the decimals for a
    // variable that has no text.
    if (!readTwoNumbers(cur, unused, decimals)) return;
    std::string text;
    if (!readTextOperand(cur, decimals, text, false)) {
        fail(cur, ExprErrorCode::InvalidTextOperand, textOperandMessage(":TEXT"));
        return;
    }
    levelText = text;
    capText(levelText);
    skipOne(cur, ')');
}

double evaluateTextWidthFunction(ExprCursor& cur)
{
    ++cur.pos;
    double height = 0.0, decimals = 0.0;
    if (!readTwoNumbers(cur, height, decimals)) return 0.0;
    std::string text;
    // An unclosed quote is refused here, unlike in the e function, because it would swallow the
    // style operand that must follow.
    if (!readTextOperand(cur, decimals, text, true)) {
        fail(cur, ExprErrorCode::InvalidTextWidth, textOperandMessage(":d()"));
        return 0.0;
    }
    skipBlanks(cur);
    std::string style;
    bool styleOk = false;
    if (peek(cur) == '"') {
        styleOk = readQuotedOperand(cur, style, true) && !style.empty();
        if (!styleOk) {
            fail(cur, ExprErrorCode::InvalidTextWidth, textOperandMessage(":d()"));
            return 0.0;
        }
    } else if (peek(cur) == '$') {
        bool ok = false;
        const ParObjVariable* v = readVariableNumber(cur, ok);
        if (ok && v && !v->text.empty()) {
            style = v->text;
            styleOk = true;
        } else if (ok) {
            fail(cur, ExprErrorCode::InvalidTextWidth, textOperandMessage(":d()"));
            return 0.0;
        }
    }
    // Reached when no style operand was given or its variable number was malformed; an unknown or
    // empty variable was refused above.
    if (!styleOk) {
        fail(cur, ExprErrorCode::InvalidTextOperand, textOperandMessage(":TEXT"));
        return 0.0;
    }
    // The search serves only to learn whether the style exists; its result is released at once,
    // and an unknown name falls back to STANDARD.
    if (resbuf* rec = gcdbTblSearch("STYLE", style.c_str(), 0))
        gcutRelRb(rec);
    else
        style = "STANDARD";
    // Describes a text by DXF group codes: 1 content, 7 style, 40 height, 50 rotation, 41 width
    // factor, 51 oblique angle. The final 0 ends the argument list. Rotation 0 keeps the text
    // along X, so the X extent of its box is its width.
    resbuf* list = gcutBuildList(1, text.c_str(), 7, style.c_str(), 40, height, 50, 0.0, 41,
                                 getTextStyleWidthFactor(style), 51, getTextStyleObliqueAngle(style), 0);
    double lo[3]{}, hi[3]{};
    const bool measured = list && getTextBoundingBox(list, lo, hi);
    if (list) gcutRelRb(list);
    skipOne(cur, ')');
    // When the list cannot be built or measured the width is 0 and no error is recorded.
    return measured ? hi[0] - lo[0] : 0.0;
}

double styleGroup(std::string_view styleName, int code, double fallback)
{
    resbuf* rec = gcdbTblSearch("STYLE", std::string(styleName).c_str(), 0);
    if (!rec) return fallback;
    double value = fallback;
    if (resbuf* g = findResbufByCode(rec, code)) value = g->resval.rreal;
    // The value is read before this release, because the node found belongs to the same chain.
    gcutRelRb(rec);
    return value;
}

bool isMathLetter(char c) { return std::string_view("abcilqrst").find(c) != std::string_view::npos; }

} // namespace

// Precedence comes from recursion. In "2+3*4" the top level reads 2, then '+' starts a term that
// reads 3*4 and returns 12, giving 14. A term stops in front of the next '+', '-' or ')', a
// parenthesis consumes its ')', and the top level runs on to the end.
double evaluateSubExpression(ExprLevel level, ExprCursor& cur, std::string& levelText)
{
    // Starting from 0 makes a leading sign work: "-5" is evaluated as 0 - 5.
    double acc = 0.0;
    int state = 0;
    // State 1 is a pending '*', 2 a pending '/', and 3 means an operand is complete, so another
    // one needs an operator first. The operand is still read after this error, but the loop then
    // ends.
    auto operandAllowed = [&] {
        if (state == 3) fail(cur, ExprErrorCode::MissingOperator, kMissingOperator);
    };
    while (!atEnd(cur) && !cur.failed()) {
        const char c = cur.text[cur.pos];
        if (c == '$') {
            operandAllowed();
            const double v = readVariableReference(cur, &levelText);
            if (!cur.failed()) applyPendingMulDiv(state, acc, v);
        } else if (c == '(') {
            operandAllowed();
            ++cur.pos;
            if (!enterParenthesis(cur)) break;
            const double v = evaluateSubExpression(ExprLevel::kParenthesis, cur, levelText);
            applyPendingMulDiv(state, acc, v);
        } else if (isMathLetter(c)) {
            operandAllowed();
            const double v = evaluateMathFunction(cur, c, levelText);
            applyPendingMulDiv(state, acc, v);
        } else if (c == 'd') {
            operandAllowed();
            const double v = evaluateTextWidthFunction(cur);
            applyPendingMulDiv(state, acc, v);
        } else if (c == '<' || c == '=' || c == '>') {
            operandAllowed();
            const double v = evaluateComparison(cur);
            applyPendingMulDiv(state, acc, v);
        } else if (c == '*' || c == '/') {
            state = c == '*' ? 1 : 2;
            ++cur.pos;
        } else if (c == '+' || c == '-' || c == ')') {
            // The character stays unread, since the level that started the term has to act on it.
            if (level == ExprLevel::kTerm) return acc;
            ++cur.pos;
            if (c == ')') {
                --cur.depth;
                return acc;
            }
            if (c == '+') {
                // The term gets its own string because a variable inside it would overwrite the
                // text gathered so far. With $1 "AB" and $2 "CD", "$1+$2" appends and yields
                // "ABCD".
                std::string termText;
                acc += evaluateSubExpression(ExprLevel::kTerm, cur, termText);
                if (!termText.empty()) {
                    levelText += termText;
                    capText(levelText);
                }
            } else {
                acc -= evaluateSubExpression(ExprLevel::kTerm, cur, levelText);
            }
        } else if (c == 'N' || c == 'n') {
            ++cur.pos;
            if (state == 3)
                fail(cur, ExprErrorCode::InvalidCharacter, kBadCharacter);
            else
                applyPendingMulDiv(state, acc, cur.seriesIndex);
        } else if (c == 'e' || c == 'h') {
            // These two produce text and leave the number accumulated so far unchanged.
            operandAllowed();
            if (c == 'e')
                evaluateNumberTextFunction(cur, levelText);
            else
                evaluateCharFunction(cur, levelText);
        } else if (c == 'j') {
            operandAllowed();
            acc = evaluateCharCodeFunction(cur);
        } else if (static_cast<unsigned char>(c) <= 32) {
            ++cur.pos;
        } else if (state == 3) {
            // After a complete operand even a digit is refused here, so "2 3" is an invalid
            // character rather than a new literal.
            ++cur.pos;
            fail(cur, ExprErrorCode::InvalidCharacter, kBadCharacter);
        } else {
            const double v = parseNumericLiteral(cur);
            if (!cur.failed()) applyPendingMulDiv(state, acc, v);
        }
    }
    // Nested levels all reach this test at the end of the text; the failed() check keeps one
    // missing parenthesis from being reported by each of them.
    if (atEnd(cur) && cur.depth > 0 && !cur.failed()) fail(cur, ExprErrorCode::UnbalancedParentheses, kUnbalanced);
    return acc;
}

// outText is not cleared here, so callers pass an empty string. On failure outValue still receives
// what was computed up to the error. Scaling applies to the finished result: "2+3" with factor 10
// gives 50. An empty expression succeeds with 0.
bool evaluateExpression(bool scaled, double unitFactor, std::string_view expression, double& outValue,
                        std::string& outText, ExprErrors& errors, const ParObjVariableList& variables, int seriesIndex)
{
    ExprCursor cur;
    cur.text = expression;
    cur.variables = &variables;
    cur.seriesIndex = seriesIndex;
    double v = evaluateSubExpression(ExprLevel::kTop, cur, outText);
    if (scaled) v *= unitFactor;
    outValue = v;
    errors = std::move(cur.errors);
    return errors.empty();
}

void printExprErrors(const ExprErrors& errors)
{
    for (const ExprError& e : errors)
        if (!e.message.empty()) gcutPrintf("\n%s", e.message.c_str());
}

// A single pass in list order: an expression sees the new values of variables before it and the
// old values of those after it. The first failure stops the pass, so later variables keep what
// they had.
bool evaluateCalculatedVariables(ParObjVariableList& variables, double unitFactor, const ParObjVariableList* exclusions)
{
    for (ParObjVariable& v : variables) {
        // Of the calculated variables, number 20 and those from 31 up are evaluated, unless the
        // exclusion list contains them.
        const bool evaluated = v.kind == kVarCalculated && (v.number == 20 || v.number > 30) &&
                               !(exclusions && exclusions->find(v.number));
        if (evaluated) {
            std::string text;
            double value = 0.0;
            ExprErrors errors;
            // For a calculated variable the description holds the expression itself.
            const bool ok = evaluateExpression(v.scaled != 0, unitFactor, v.description, value, text, errors, variables);
            v.value = value;
            if (!ok) {
                printExprErrors(errors);
                gcutPrintf("\n%s: %s", "Errore di sintassi", v.description.c_str());
                return false;
            }
            // A text result turns the variable into a string one, which evaluateComparison then
            // compares as text. Without one, its type and earlier text stay.
            if (!text.empty()) {
                v.type = 'S';
                v.text = text;
            }
        }
        // Tracing also covers variables that were not evaluated, showing their present value.
        if (v.traced)
            gcutPrintf("\n-%d=%s = %s = %s", v.number, v.description.c_str(), formatCFixed(v.value).c_str(),
                       v.text.c_str());
    }
    return true;
}

// An angle of 0 and, below, a width factor of 1 leave the text undistorted when the style or its
// group is not found.
double getTextStyleObliqueAngle(std::string_view styleName) { return styleGroup(styleName, 50, 0.0); }
double getTextStyleWidthFactor(std::string_view styleName) { return styleGroup(styleName, 41, 1.0); }
