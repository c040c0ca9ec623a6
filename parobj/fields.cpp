/*
 * Cuts parenthesised fields out of a definition's lines and turns them into points, numbers, codes
 * and texts. readDefinitionField moves the shared read cursor past one field, and a parser then
 * works on that text alone, so the combined readers must ask for their fields in the order the
 * definition has them. A '$' reference is looked up in the variables of the object, which have to
 * be loaded before a field is parsed. The readers and parsers return -1 on failure; the cursor is
 * not moved back, and outputs filled before the failure keep their new values.
 */
#include "parobj/fields.h"

#include <cmath>
#include <cstdlib>

#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"

namespace {

constexpr const char* kUndefined = "Il seguente parametro non è definito";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipBlanks(std::string_view s, std::size_t& i)
{
    while (i < s.size() && isBlank(s[i])) ++i;
}

// The digits after '$' (`i` on the '$'); false when there are none or too many.
bool readVariableDigits(std::string_view s, std::size_t& i, int& number)
{
    // The character at `i` is stepped over without a look, so the caller decides what may
    // introduce a variable number.
    ++i;
    const std::size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    const std::size_t digits = i - start;
    if (digits == 0 || digits > kFieldNumberChars) return false;
    const long long n = std::strtoll(std::string(s.substr(start, digits)).c_str(), nullptr, 10);
    // strtoll stops at the largest long long when there are too many digits, so any number beyond
    // the int range ends up here as -1 instead of wrapping round to another variable's number.
    number = n > 2147483647LL ? -1 : static_cast<int>(n);
    return true;
}

// A run of the given characters read as a real; false when it is empty, too long or no number.
bool readRun(std::string_view s, std::size_t& i, std::string_view chars, double& out)
{
    const std::size_t start = i;
    while (i < s.size() && chars.find(s[i]) != std::string_view::npos) ++i;
    // `i` has already passed the whole run, whatever part of it the scan uses: with '-' among the
    // characters, "10-5" is one run and not two numbers.
    const std::string_view run = s.substr(start, i - start);
    if (run.empty() || run.size() > kFieldNumberChars) return false;
    std::size_t k = 0;
    return scanCReal(run, k, out);
}

// The line reads like "...: 12-NAME", the variable number first and then the definition that
// refers to it.
void printUndefined(int number, const ParObjContext& context)
{
    gcutPrintf("\n%s: %d-%s", kUndefined, number, context.definitionName.c_str());
}

bool styleExists(const std::string& style)
{
    resbuf* rec = gcdbTblSearch("STYLE", style.c_str(), 0);
    if (!rec) return false;
    // The search hands over a result buffer that the caller owns, so it is released here even
    // though only its existence matters.
    gcutRelRb(rec);
    return true;
}

} // namespace

std::string realToDecimalText(double value, int decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals > 8) decimals = 8;
    // With DIMZIN left at the user's setting, the same value could give different zeros from one
    // drawing to the next.
    SysVarScope dimzin("DIMZIN", 1);
    char buf[64];
    // The C formatting is the fallback when the host refuses the conversion, so the caller gets a
    // text either way.
    if (gcdbRToS(value, 2, decimals, buf, sizeof buf) != RTNORM) return formatCFixed(value);
    return buf;
}

int readDefinitionField(std::string& out, DefinitionFileLines& file)
{
    out.clear();
    if (file.broken || isDefinitionAtEnd(file)) return -1;
    int c = 0;
    // Whatever stands before the opening parenthesis is skipped, line after line if need be; only
    // the end of the input stops the search.
    while ((c = readDefinitionChar(file)) != '(')
        if (c < 0) return -1;
    bool escapedClose = false;
    std::size_t chars = 0;
    for (;;) {
        c = readDefinitionChar(file);
        // The input may end right after an escaped ')': that parenthesis then counts as the
        // closing one and the field is accepted, with the ')' kept in its text. Any other end
        // inside a field is a failure.
        if (c < 0) return escapedClose ? RTNORM : -1;
        escapedClose = false;
        if (c == ')') return RTNORM;
        // '%' makes the next character literal, which is how a field can hold a parenthesis:
        // "(a%)b)" gives "a)b", and "%%" gives one '%'.
        if (c == '%') {
            c = readDefinitionChar(file);
            if (c < 0) return -1;
            escapedClose = c == ')';
        }
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the limit is in characters and
        // an accented letter counts once although it takes two bytes.
        if ((static_cast<unsigned>(c) & 0xC0) != 0x80 && ++chars > kFieldChars) return -1;
        out += static_cast<char>(c);
    }
}

int readSignedDefinitionField(int& flag, std::string& out, DefinitionFileLines& file)
{
    int c = 0;
    while ((c = readDefinitionChar(file)) != '+' && c != '-')
        if (c < 0) return -1;
    // The flag is set before the field is read, so it has changed even when the field then fails.
    flag = c == '+' ? 1 : 0;
    return readDefinitionField(out, file);
}

// Each component is a variable or a literal, and blanks between them are optional after a
// variable: "$1$2$3" is a full point. For "1 2 3 5" the result is 6, the index of the '5', from
// which parsePointWithCodeField goes on.
int parsePointField(std::string_view field, double* outPoint, const ParObjContext& context)
{
    std::size_t i = 0;
    skipBlanks(field, i);
    for (int k = 0; k < 3; ++k) {
        if (i >= field.size()) return -1;
        if (field[i] == '$') {
            int n = 0;
            if (!readVariableDigits(field, i, n)) return -1;
            const ParObjVariable* v = context.variables.find(n);
            if (!v) {
                printUndefined(n, context);
                return -1;
            }
            outPoint[k] = v->value;
        } else if (isDigit(field[i]) || field[i] == '.' || field[i] == '-') {
            if (!readRun(field, i, "0123456789.-", outPoint[k])) return -1;
        } else {
            return -1;
        }
        skipBlanks(field, i);
    }
    return static_cast<int>(i);
}

// Only a bad point or an undefined variable is a failure. A code that cannot be read counts as no
// code, so the point stays usable: "1 2 3 5" gives 1 with code 5, "1 2 3 x" gives 0 with code 0.
int parsePointWithCodeField(std::string_view field, double* outPoint, int& outCode, const ParObjContext& context)
{
    outCode = 0;
    const int end = parsePointField(field, outPoint, context);
    if (end < 0) return -1;
    std::size_t i = static_cast<std::size_t>(end);
    if (i >= field.size()) return 0;
    if (field[i] == '$') {
        int n = 0;
        if (!readVariableDigits(field, i, n)) return 0;
        const ParObjVariable* v = context.variables.find(n);
        if (!v) {
            printUndefined(n, context);
            return -1;
        }
        // Converting a double outside the int range is undefined in C++, so infinities, NaN and
        // oversized values become 0 before the cast.
        outCode = std::isfinite(v->value) && std::fabs(v->value) < 2147483647.0 ? static_cast<int>(v->value) : 0;
        return 1;
    }
    int code = 0;
    if (isDigit(field[i]) || field[i] == '-' || field[i] == '+') {
        std::size_t k = i;
        if (scanCInt(field, k, code)) {
            outCode = code;
            return 1;
        }
    }
    return 0;
}

// The first character decides, with no blanks skipped: a literal must begin with a digit, so "-5"
// and ".5" are refused. A negative number can come only from a variable.
int parseNumberField(std::string_view field, bool integerMode, int& outInt, double& outReal,
                     const ParObjVariableList& variables)
{
    if (field.empty()) return -1;
    double value = 0.0;
    std::size_t i = 0;
    if (field[0] == '$') {
        int n = 0;
        if (!readVariableDigits(field, i, n)) return -1;
        const ParObjVariable* v = variables.find(n);
        if (!v) {
            gcutPrintf("\n%s: %d", kUndefined, n);
            return -1;
        }
        value = v->value;
    } else if (isDigit(field[0])) {
        if (!readRun(field, i, "0123456789.", value)) return -1;
    } else {
        return -1;
    }
    if (integerMode) {
        const double t = std::trunc(value);
        outInt = std::isfinite(t) && std::fabs(t) < 2147483647.0 ? static_cast<int>(t) : 0;
        // Integer mode rounds both results toward zero: a variable of -2.7 gives -2 and -2.0.
        outReal = outInt;
    } else {
        outReal = value;
        outInt = std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<int>(value) : 0;
    }
    return 1;
}

int parseTextField(std::string_view field, int decimals, std::string& outText, const ParObjContext& context)
{
    outText.clear();
    std::size_t i = 0;
    skipBlanks(field, i);
    if (i >= field.size()) return 1;
    if (field[i] == '"') {
        const std::size_t close = field.find('"', i + 1);
        // A missing closing quote is tolerated and the text then runs to the end of the field.
        outText = field.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
        return 1;
    }
    if (field[i] == '$') {
        int n = 0;
        if (!readVariableDigits(field, i, n)) return -1;
        const ParObjVariable* v = context.variables.find(n);
        if (!v) return -1;
        outText = v->type == 'S' ? v->text : realToDecimalText(v->value, decimals);
    }
    // A field that starts with neither a quote nor '$' succeeds with an empty text.
    return 1;
}

int readTextPlacementFields(double* outPoint, int& outJustification, std::string& outStyle, double& outHeight,
                            double& outRotation, ParObjContext& context)
{
    if (!context.definitionFile) return -1;
    DefinitionFileLines& file = *context.definitionFile;
    std::string field;
    int unusedInt = 0;
    if (readDefinitionField(field, file) < 0 || parsePointWithCodeField(field, outPoint, outJustification, context) < 0)
        return -1;
    if (readDefinitionField(field, file) < 0 || parseTextField(field, 0, outStyle, context) < 0) return -1;
    // The host needs a style the drawing has, so an unknown name is replaced here and not treated
    // as an error.
    if (!styleExists(outStyle)) outStyle = "STANDARD";
    if (readDefinitionField(field, file) < 0 || parseNumberField(field, false, unusedInt, outHeight, context.variables) < 0)
        return -1;
    if (readDefinitionField(field, file) < 0 ||
        parseNumberField(field, false, unusedInt, outRotation, context.variables) < 0)
        return -1;
    return 1;
}

int readPointPairAndValues(double* outFirst, double* outSecond, double* outValues, ParObjContext& context)
{
    if (!context.definitionFile) return -1;
    DefinitionFileLines& file = *context.definitionFile;
    std::string field;
    if (readDefinitionField(field, file) < 0 || parsePointField(field, outFirst, context) < 0) return -1;
    if (readDefinitionField(field, file) < 0 || parsePointField(field, outSecond, context) < 0) return -1;
    if (readDefinitionField(field, file) < 0) return -1;
    std::size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        if (i >= field.size()) return -1;
        // A blank where a value begins is taken as the start of a variable reference.
        if (field[i] == '$' || isBlank(field[i])) {
            int n = 0;
            if (!readVariableDigits(field, i, n)) return -1;
            const ParObjVariable* v = context.variables.find(n);
            outValues[k] = v ? v->value : 0.0;
        } else if (isDigit(field[i]) || field[i] == '.') {
            if (!readRun(field, i, "0123456789.", outValues[k])) return -1;
        } else {
            return -1;
        }
        skipBlanks(field, i);
    }
    return 1;
}

int readDimensionTextField(std::string& outText, ParObjContext& context)
{
    outText.clear();
    if (!context.definitionFile) return -1;
    std::string field;
    if (readDefinitionField(field, *context.definitionFile) < 0) return -1;
    if (field.empty()) return 1;
    if (field[0] == '"') {
        std::size_t close = field.find('"', 1);
        const std::string text = field.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        outText = firstChars(text, 79);
        return 1;
    }
    if (field[0] == '$') {
        std::size_t i = 0;
        int n = 0;
        if (!readVariableDigits(field, i, n)) return -1;
        const ParObjVariable* v = context.variables.find(n);
        if (!v) return -1;
        if (v->type == 'S') {
            outText = v->text;
        } else {
            // The stored value is in drawing units; the DIMLFAC factor and DIMDEC decimals make
            // the text agree with what a measured dimension would show. With DIMLFAC 0.1, a value
            // of 250 is written as 25.
            outText = realToDecimalText(v->value * sysVarReal("DIMLFAC", 1.0), sysVarInt("DIMDEC", 2));
        }
        return 1;
    }
    return 1; // '*' and anything else: the host writes the measured value
}
