/*
 * Turns the text of a loaded definition file into variables and typologies in a ParObjContext, and
 * writes changed defaults and typologies back into its lines. The lines, the read cursor and the
 * changed flag live in one DefinitionFileLines, so both directions work on the same text. Numbers
 * in the file are in drawing units and are multiplied by parObjUnitFactor() on reading for types D
 * and R; writing divides by it again. The VAR section has to be read first, because the typologies
 * and the object class look their variables up by number. deriveObjectClass comes before
 * readTipoSection for the stair symbols, since it fixes which of two variables the typologies must
 * not set.
 */
#include "parobj/varsection.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"

namespace {

constexpr std::size_t kWholeLine = std::numeric_limits<std::size_t>::max();
// A text of 257 characters is still taken; with 258 readVarSection returns the variable's number
// as an error.
constexpr std::size_t kMaxExpressionChars = 257;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Expects an upper-case letter. The '\0' that readVarSection passes for a missing letter is not
// found either, because the view ends before the literal's terminator.
bool isUserTypeLetter(char c) { return std::string_view("ABDIRS").find(c) != std::string_view::npos; }

// Marks the include that holds the line for rewriting with the definition.
void markEnclosingInclude(DefinitionFileLines& file, std::size_t lineIndex)
{
    // A negative index means that the line lies in no include, so there is nothing to mark.
    const long begin = file.enclosingInclude(lineIndex);
    if (begin < 0) return;
    std::string& t = file.lines[static_cast<std::size_t>(begin)].text;
    // The flag is the character right behind the marker. A line no longer than the marker has no
    // such character and stays as it is.
    if (t.size() > kIncludeBeginMarker.size()) t[kIncludeBeginMarker.size()] = '1';
}

// The parts of a user-parameter line: where its type letter is.
struct UserLineShape {
    std::string description;
    int position = -1;
    std::size_t typeIndex = 0;
};

// From the opening quote of the description on (`i` on it); false when there is no pair.
bool readUserLineShape(std::string_view line, std::size_t i, UserLineShape& shape)
{
    // The result is the number of characters consumed, so it also serves as the offset to what
    // follows the closing quote.
    const std::size_t after = readQuotedString(shape.description, line.substr(i));
    if (after == 0) return false;
    std::size_t j = i + after;
    int digits = 0, position = 0;
    // At most two digits belong to the position: `"Width"12R0.90` gives position 12 and the type
    // letter R. With `"Width"123R` the scan stops at the 3, which is no type letter, and the line
    // is refused by readVarSection.
    while (digits < 2 && j < line.size() && isDigit(line[j])) {
        position = position * 10 + (line[j] - '0');
        ++j;
        ++digits;
    }
    // No digits means no display position, kept apart from an explicit 0 by the value -1.
    shape.position = digits ? position : -1;
    // May equal line.size() when nothing follows; callers compare it with the length before they
    // index.
    shape.typeIndex = j;
    return true;
}

// "%lf" from `i` on; 0 when there is no number.
double readNumberAt(std::string_view line, std::size_t i)
{
    double v = 0.0;
    std::size_t k = i;
    // `i` may be the length of the line, when the type letter is its last character; that reads as
    // 0.
    if (i < line.size() && scanCReal(line, k, v)) return v;
    return 0.0;
}

// Repeats the conversion that readVarSection makes on a default and compares exactly, without a
// tolerance. A value that passes therefore survives writing and reading without drift.
bool readsBackEqual(std::string_view text, double expected, double factor, bool scaledType)
{
    double v = 0.0;
    std::size_t i = 0;
    // The number has to use up the whole text.
    if (!scanCReal(text, i, v) || i != text.size()) return false;
    return (scaledType ? v * factor : v) == expected;
}

std::string fixedText(double value, int decimals)
{
    // The longest double in fixed notation has 309 digits before the point; with a sign, the point
    // and 17 decimals that makes 328 characters, so the buffer holds them.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : formatCFixed(value);
}

const ParObjVariable* lookup(const ParObjContext& c, int n) { return c.variables.find(n); }

} // namespace

// Reads line by line and stores each variable as soon as its line is accepted, so after an error
// the variables of the earlier lines are already in the context.
int readVarSection(bool takeDefaults, ParObjContext& context)
{
    if (!context.definitionFile || context.definitionFile->broken) return -1;
    DefinitionFileLines& file = *context.definitionFile;
    if (!findDefinitionSection("VAR", file, true)) return -1;
    const double factor = parObjUnitFactor();

    // Starts from the variables already in the context, so a clash with a position taken before
    // this call is found too.
    std::unordered_map<int, int> positions; // display position -> variable number
    for (const ParObjVariable& v : context.variables)
        if (v.position >= 0) positions.emplace(v.position, v.number);

    std::string line;
    for (;;) {
        // Taken before the read moves the cursor, so that it is the index of the line about to be
        // read.
        const std::size_t lineIndex = file.cursorLine;
        if (!readDefinitionLine(line, kWholeLine, file, true)) return -1;
        // The first letter E alone ends the section, whatever follows it.
        if (!line.empty() && line[0] == 'E') return 0;
        // Lines with another first character are passed over without an error.
        if (line.empty() || (line[0] != '$' && line[0] != '#' && line[0] != '-')) continue;
        const uint8_t scaled = line[0] == '#';
        const uint8_t traced = line[0] == '-';
        std::size_t i = 1;
        int n = 0;
        // Without a number there is no variable to report, hence -1; from here on an error returns
        // the number itself.
        if (!scanCInt(line, i, n)) return -1;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) return n;
        i = eq + 1;
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) return n;

        // These are the values for an expression line; the quoted branch below replaces what
        // differs.
        int16_t kind = kVarCalculated;
        uint8_t main = 0;
        char type = 'R';
        std::string description, text;
        double value = 0.0;
        int position = -1;
        const ParObjVariable* existing = lookup(context, n);
        if (line[i] == '"') {
            // Marked already on reading, before the rest of the line is checked.
            markEnclosingInclude(file, lineIndex);
            UserLineShape shape;
            if (!readUserLineShape(line, i, shape)) return n;
            description = shape.description;
            position = shape.position;
            const char letter = shape.typeIndex < line.size() ? line[shape.typeIndex] : '\0';
            const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
            // Only the capital C makes a reserved text. A small c falls through to the type test,
            // where C is not among the letters, and is an error.
            if (letter == 'C') {
                kind = kVarReserved;
                type = 'S';
                text = description;
            } else if (isUserTypeLetter(upper)) {
                kind = kVarUser;
                // The case of the letter carries the main flag: `"Width"1R0.90` is a main
                // parameter, `"Width"1r0.90` is not, and both are stored as type R.
                main = letter == upper;
                type = upper;
                // Without defaults the present value and text survive a new reading of the
                // section, and 11034 keeps its own even when defaults are taken. A variable not
                // yet known starts at 0 with an empty text.
                if (!takeDefaults || n == 11034) {
                    if (existing) {
                        value = existing->value;
                        text = existing->text;
                    }
                } else if (type == 'S') {
                    // A type letter was found, so typeIndex + 1 is at most the length of the line
                    // and substr cannot throw. A text default needs its quotes, otherwise the line
                    // is wrong.
                    if (readQuotedString(text, std::string_view(line).substr(shape.typeIndex + 1)) == 0) return n;
                } else {
                    // A missing number counts as 0 here and is no error.
                    value = readNumberAt(line, shape.typeIndex + 1);
                    if (type == 'D' || type == 'R') value *= factor;
                }
            } else {
                return n;
            }
        } else {
            // The expression stops at the first semicolon, or at the end of the line; what follows
            // the semicolon is not kept.
            std::size_t end = line.find(';', i);
            if (end == std::string::npos) end = line.size();
            description = line.substr(i, end - i);
            if (description.size() > kMaxExpressionChars) return n;
            // A # line that holds just a number gets its scaled value at once: 1.5 with a factor
            // of 100 becomes 150. For other expressions, and for $ and - lines, the value stays 0
            // here and only the text is kept.
            if (scaled) {
                double number = 0.0;
                std::size_t k = 0;
                // The blank test keeps `1.5+$2` from being taken for the number 1.5.
                if (scanCReal(description, k, number) && isBlankText(std::string_view(description).substr(k)))
                    value = number * factor;
            }
        }
        // A position belongs to one variable. The same variable may claim its own position again,
        // which makes a repeated reading possible.
        if (position >= 0) {
            auto it = positions.find(position);
            if (it != positions.end() && it->second != n) return n;
        }
        // Frees the position the variable is leaving, so that a later line can take it. It must
        // happen before the assignment of v.position below, which overwrites the old one.
        if (existing && existing->position >= 0 && existing->position != position) positions.erase(existing->position);
        ParObjVariable& v = setVariable(n, kind, main, type, description, value, text, scaled, traced, context.variables);
        v.position = position;
        if (position >= 0) positions[position] = n;
    }
}

// Divides by the unit factor, then tries growing numbers of decimals until the text reads back as
// the stored value. With a factor of 100, a value of 90 gives 0.90 at once; 12.5 fails with two
// decimals, since 0.12 reads back as 12, and gives 0.125.
std::string formatVarDefault(const ParObjVariable& v, double factor)
{
    if (v.type == 'S') return "\"" + v.text + "\"";
    // Texts have already left, so of the letters readVarSection accepts, D and R remain as the
    // scaled ones.
    const bool scaledType = !(v.type == 'A' || v.type == 'B' || v.type == 'I');
    // A factor of zero or one that is not finite counts as 1, which keeps the division below
    // defined.
    if (scaledType && (factor == 0.0 || !std::isfinite(factor))) factor = 1.0;
    const double shown = scaledType ? v.value / factor : v.value;
    for (int decimals = 2; decimals <= 17; ++decimals) {
        const std::string t = fixedText(shown, decimals);
        if (readsBackEqual(t, v.value, factor, scaledType)) return t;
    }
    // The shortest text that gives the quotient back.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, shown);
    // This catches quotients too small for 17 decimals, such as 1e-20. The check is still needed,
    // because dividing and multiplying again need not return the same double.
    if (r.ec == std::errc() && readsBackEqual(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), v.value, factor, scaledType))
        return std::string(buf, r.ptr);
    // When nothing reads back exactly, the fixed text with 17 decimals is the closest that is
    // offered.
    return fixedText(shown, 17);
}

// Looks for the parameter's line with the same steps as readVarSection, but skips lines it cannot
// use where the reader would stop with an error.
void writeVarDefaultBack(DefinitionFileLines& file, const ParObjVariable& variable)
{
    // Infinity and NaN have no form that the section could hold, so the file stays untouched.
    if (file.broken || !std::isfinite(variable.value)) return;
    if (!findDefinitionSection("VAR", file, true)) return;
    // Set as soon as the section is found, whether or not the parameter's line turns up.
    file.changed = 1;
    std::string line;
    for (;;) {
        const std::size_t lineIndex = file.cursorLine;
        if (!readDefinitionLine(line, kWholeLine, file, true)) break;
        if (!line.empty() && line[0] == 'E') break;
        if (line.empty() || (line[0] != '$' && line[0] != '#' && line[0] != '-')) continue;
        std::size_t i = 1;
        int n = 0;
        if (!scanCInt(line, i, n) || n != variable.number) continue;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) continue;
        i = eq + 1;
        while (i < line.size() && isBlank(line[i])) ++i;
        // Only a quoted line carries a default; an expression line with the same number is passed
        // over.
        if (i >= line.size() || line[i] != '"') continue;
        UserLineShape shape;
        if (!readUserLineShape(line, i, shape) || shape.typeIndex >= line.size()) continue;
        // Keeps the line up to and including the type letter and replaces all the rest. With a
        // factor of 100 and a value of 120, `$5="Width"1R0.90` becomes `$5="Width"1R1.20`.
        std::string fresh = line.substr(0, shape.typeIndex + 1) + formatVarDefault(variable, parObjUnitFactor()) + "\n";
        file.replaceLine(lineIndex, std::move(fresh));
        // The line may come from an include, which then has to be rewritten as well.
        markEnclosingInclude(file, lineIndex);
        break;
    }
    // Both ways out of the loop leave the cursor at the start of the file rather than in the
    // middle of the section.
    file.cursorLine = 0;
    file.cursorColumn = 0;
}

// Each typology runs from BEGIN to the next BEGIN or to END_TIPO. It joins the context only once
// it is complete, so after an error the earlier ones remain and the broken one is dropped.
int readTipoSection(ParObjContext& context)
{
    // No file is no error here, unlike in readVarSection, because typologies are optional.
    if (!context.definitionFile || context.definitionFile->broken) return 1;
    DefinitionFileLines& file = *context.definitionFile;
    if (!findDefinitionSection("TIPO", file, true)) return 1;
    const double factor = parObjUnitFactor();
    std::string line;
    // The next line that is not an include marker; false at the end of the file.
    auto next = [&]() -> bool {
        while (readDefinitionLine(line, kWholeLine, file, true))
            if (!isIncludeBeginMarker(line) && !isIncludeEndMarker(line)) return true;
        return false;
    };
    if (!next()) return -1;
    // At the top of each round `line` already holds the BEGIN or END_TIPO that ended the previous
    // typology, so nothing is read here.
    for (;;) {
        if (line.empty()) return -1;
        if (startsWithNoCase(line, "END_TIPO")) return 1;
        if (!startsWithNoCase(line, "BEGIN")) return -1;
        Typology typology;
        if (!next()) return -1;
        // The whole line is the name, without trimming.
        typology.name = line;
        for (;;) {
            if (!next() || line.empty()) return -1;
            if (startsWithNoCase(line, "BEGIN") || startsWithNoCase(line, "END_TIPO")) break;
            std::size_t i = 1;
            int n = 0;
            if (line[0] != '$' || !scanCInt(line, i, n)) return -1;
            const std::size_t eq = line.find('=', i);
            if (eq == std::string::npos) return -1;
            // deriveObjectClass makes this variable reserved and updateStairSymbolValues computes
            // it. Without the skip, the test for a user parameter below would reject the whole
            // section.
            if ((context.objectClass == 14 && n == 5) || (context.objectClass == 15 && n == 4)) continue;
            const ParObjVariable* v = lookup(context, n);
            if (!v) {
                gcutPrintf("\nParametro %d non è presente nella sezione VAR", n);
                return -1;
            }
            if (v->kind != kVarUser) {
                gcutPrintf("\nLa variabile %d non è un parametro utente", n);
                return -1;
            }
            double value = 0.0;
            std::string text;
            if (v->type == 'S') {
                if (readQuotedString(text, std::string_view(line).substr(eq + 1)) == 0) {
                    gcutPrintf("\nParametro %d non è una stringa corretta nella tipologia:%s", n, typology.name.c_str());
                    return -1;
                }
            } else {
                // A missing number is an error here, whereas a VAR default without one counts as
                // 0.
                std::size_t k = eq + 1;
                if (!scanCReal(line, k, value)) {
                    gcutPrintf("\nParametro %d non è un numero corretto nella tipologia:%s", n, typology.name.c_str());
                    return -1;
                }
                if (v->type == 'D' || v->type == 'R') value *= factor;
            }
            // A number that occurs twice in a typology keeps one entry, and the later value wins.
            ParObjVariable* slot = typology.values.find(n);
            ParObjVariable& copy = slot ? *slot : typology.values.append(n);
            // The full record is copied, so the typology knows the type when it is written back;
            // value and text are then replaced by its own.
            copy = *v;
            copy.kind = kVarUser;
            copy.value = value;
            copy.text = text;
        }
        context.typologies.push_back(std::move(typology));
    }
}

// The first typology whose name matches, without regard to case, is used.
int applyNamedTypology(ParObjContext& context, std::string_view name)
{
    for (const Typology& t : context.typologies) {
        if (!equalsNoCase(t.name, name)) continue;
        // Values are copied one at a time, so when a number is missing those before it have
        // already been applied. A typology without values counts as applied.
        for (const ParObjVariable& value : t.values) {
            ParObjVariable* v = context.variables.find(value.number);
            if (!v) {
                gcutPrintf("\nErrore nella definizione delle tipologie dell'oggetto");
                return 0;
            }
            v->value = value.value;
            v->text = value.text;
        }
        return 1;
    }
    return 0;
}

bool writeTipoSectionBack(ParObjContext& context)
{
    if (!context.definitionFile || context.definitionFile->broken) return false;
    DefinitionFileLines& file = *context.definitionFile;
    const double factor = parObjUnitFactor();
    std::vector<std::string> lines{"TIPO\n"};
    for (const Typology& t : context.typologies) {
        // An empty typology would be a BEGIN and a name with nothing below, so it is not written.
        if (equalsNoCase(t.name, kLastInsertionTypology) || t.values.empty()) continue;
        lines.push_back("BEGIN\n");
        lines.push_back(t.name + "\n");
        for (const ParObjVariable& v : t.values) {
            std::string value;
            if (v.type == 'S')
                value = "\"" + v.text + "\"";
            else
                value = formatVarDefault(v, factor);
            lines.push_back("$" + std::to_string(v.number) + " = " + value + "\n");
        }
    }
    lines.push_back("END_TIPO\n");
    file.changed = 1;
    // The old section: from the second line on, the first line that begins with TIPO, through
    // the first END_TIPO after it.
    std::size_t first = file.lines.size();
    // Ends at the size of the file when no section is found, which leads to the append below.
    for (std::size_t i = 1; i < file.lines.size(); ++i)
        if (startsWithNoCase(file.lines[i].text, "TIPO")) {
            first = i;
            break;
        }
    if (first < file.lines.size()) {
        std::size_t last = first + 1;
        while (last < file.lines.size() && !startsWithNoCase(file.lines[last].text, "END_TIPO")) ++last;
        // Without an END_TIPO `last` runs up to the end of the file. The minimum keeps the range
        // inside it, and everything from TIPO on is replaced.
        file.replaceLines(first, std::min(last + 1, file.lines.size()), lines);
        return true;
    }
    // Appended after an empty line; a last line without its line feed gets one first.
    if (!file.lines.empty() && !file.lines.back().text.empty() && file.lines.back().text.back() != '\n')
        file.lines.back().text += '\n';
    lines.insert(lines.begin(), "\n");
    // An empty range at the end replaces nothing, so the lines are inserted there.
    file.replaceLines(file.lines.size(), file.lines.size(), lines);
    return true;
}

namespace {

// Searched from the top by objectClassInfo, so a number may stand in one row only; a second row
// would never be reached.
constexpr ObjectClassInfo kClasses[] = {
    {10, "oggetto generico", ClassPlacement::GenericJig, false, false, false, nullptr},
    {11, "apertura in un muro rettilineo", ClassPlacement::WallOpeningJig, true, false, false, nullptr},
    {12, "apertura in un muro curvo", ClassPlacement::CurvedWallJig, true, false, false, nullptr},
    {13, "solo blocco", ClassPlacement::None, false, true, false, nullptr},
    {14, "simbolo di scala in pianta", ClassPlacement::GenericJig, false, false, true, nullptr},
    {15, "simbolo di scala in pianta", ClassPlacement::GenericJig, false, false, true, nullptr},
    {16, "oggetto in un muro curvo", ClassPlacement::CurvedWallPick, false, false, false, nullptr},
    {17, "pilastro", ClassPlacement::GenericJig, true, false, false, nullptr},
    {18, "apertura d'angolo", ClassPlacement::Corner, true, false, false, nullptr},
    {19, "oggetto su una falda", ClassPlacement::RoofElement, false, false, true, nullptr},
    {20, "corrimano su una rampa", ClassPlacement::StairSide, false, false, false, nullptr},
    {21, "oggetto puntuale", ClassPlacement::PointAndAngleJig, false, true, false, nullptr},
    {22, "abaco infissi", ClassPlacement::PointAndAngleJig, false, false, false,
     "\nPunto di inserimento dell'abaco infissi:"},
    {25, "oggetto nell'origine", ClassPlacement::Origin, false, false, false, nullptr},
    {26, "etichetta numerica", ClassPlacement::LabelPointJig, false, false, false,
     "\nPunto di inserimento etichetta numerica:"},
    {27, "pezzo d'angolo del corrimano", ClassPlacement::StairSide, false, false, false, nullptr},
    {45, "oggetto generico", ClassPlacement::GenericJig, false, false, false, nullptr},
    {46, "accessorio di un altro oggetto", ClassPlacement::ObjectAccessory, false, false, false, nullptr},
    {47, "oggetto su una falda", ClassPlacement::RoofElement, false, false, false, nullptr},
    {48, "oggetto su una falda", ClassPlacement::RoofElement, false, false, true, nullptr},
    {49, "oggetto generico", ClassPlacement::GenericJig, false, false, false, nullptr},
    {50, "oggetto generico", ClassPlacement::GenericJig, false, false, false, nullptr},
};

} // namespace

const ObjectClassInfo* objectClassInfo(int objectClass)
{
    for (const ObjectClassInfo& c : kClasses)
        if (c.objectClass == objectClass) return &c;
    return nullptr;
}

bool classKeepsOnly3D(int objectClass) { return objectClass == 11 || objectClass == 12 || objectClass == 18; }

// Reads the variables that switch an object's behaviour and has to run after the VAR section.
// Without $3 the class is 10.
void deriveObjectClass(ParObjContext& c)
{
    int cls = 10;
    if (const ParObjVariable* v = c.variables.find(3)) {
        double number = 0.0;
        std::size_t i = 0;
        // The text of $3 comes first: after reading `$3 = 11` its value is still 0, but its
        // description gives 11. The value counts only when the text does not begin with a number.
        if (!scanCReal(v->description, i, number)) number = v->value;
        // Converting a double outside the range of int is undefined, so such a number leaves class
        // 10. A fraction is cut off, 11.9 giving 11.
        if (std::isfinite(number) && std::fabs(number) < 2147483647.0) cls = static_cast<int>(number);
    }
    if (!classKeepsOnly3D(cls)) c.only3D = 0;
    // Only the presence of $0 counts, not its value. When it is absent, baseElevation keeps what
    // it held.
    if (c.variables.find(0)) {
        double level = 0.0;
        if (!getSetupReal(kSetupSQPAV, level)) level = 0.0;
        c.baseElevation = level;
        c.baseFromFloorLevel = 1;
    } else {
        c.baseFromFloorLevel = 0;
    }
    if (c.variables.find(29)) c.repeatInsertion = 1;
    // Either number in the file means a stair symbol; the setup entry 8, not the file, decides
    // between 14 and 15.
    if (cls == 14 || cls == 15) {
        int16_t interior = 0, perspective = 0;
        getSetupShort(8, interior);
        getSetupShort(6, perspective);
        const int reserved = interior ? 5 : 4;
        cls = interior ? 14 : 15;
        // One of $4 and $5 follows from the other through $6, so it stops being the user's to set.
        if (ParObjVariable* v = c.variables.find(reserved)) v->kind = kVarReserved;
        // Exactly one of the three becomes 1 for a setup value of 0 to 2: 0 picks 11001, 1 picks
        // 11002 and 2 picks 11003. Another value leaves all three at 0.
        for (int n = 11001; n <= 11003; ++n)
            setVariable(n, kVarReserved, 0, 'R', {}, n == 11001 + perspective ? 1.0 : 0.0, {}, 0, 0, c.variables);
    }
    c.objectClass = cls;
    c.placementClass = cls;
}

// $6 has to be settled first, because the product or quotient after it uses the new value.
void updateStairSymbolValues(ParObjContext& c)
{
    auto value = [&](int n) {
        const ParObjVariable* v = c.variables.find(n);
        return v ? v->value : 0.0;
    };
    // An existing variable keeps its kind and description and changes only its value; a missing
    // one is created as reserved.
    auto assign = [&](int n, double x) {
        if (ParObjVariable* v = c.variables.find(n))
            v->value = x;
        else
            setVariable(n, kVarReserved, 0, 'R', {}, x, {}, 0, 0, c.variables);
    };
    // A $6 that the user sets is left alone, and a missing one is not created.
    if (const ParObjVariable* six = c.variables.find(6); six && six->kind != kVarUser)
        assign(6, value(31) + value(33) + value(34));
    // In class 14, $4 = 90 and $6 = 3 give $5 = 30; otherwise $6 = 3 and $5 = 30 give $4 = 90. A
    // zero $6 gives 0 instead of a division by zero.
    if (c.objectClass == 14)
        assign(5, value(6) == 0.0 ? 0.0 : value(4) / value(6));
    else
        assign(4, value(6) * value(5));
}
