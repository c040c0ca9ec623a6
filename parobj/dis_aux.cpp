/*
 * Reads the auxiliary sections of a definition into lists and values of ParObjContext. A reader
 * typically empties its target, seeks its section from the top, and turns fields into points or
 * numbers, with the context's variables at hand. They share the file's cursor, but since they seek
 * from the top their order is mostly free; applyHandrailValuesSection, however, needs the pieces
 * that readHandrailPieceSection leaves. An absent section is normally no error and gives 1, while
 * malformed text gives -1. Many lists are filled at the head and so hold their items in reverse
 * file order.
 */
#include "parobj/dis_aux.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/geom.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/dis_interp.h"
#include "parobj/dis_serie.h"
#include "parobj/fields.h"
#include "projectdata/setup_access.h"

namespace {

constexpr int kSetupQuantityDecimals = 16; // CIFRE_COMPUTO
constexpr int kSetupMetresPerUnit = 13;    // SRAPPORTO_UM
// Lines a series of stair contours may read before it is refused.
constexpr long long kSeriesLineBudget = 2'000'000;

DefinitionFileLines* fileOf(ParObjContext& c) { return c.definitionFile ? c.definitionFile.get() : nullptr; }

// The cursor's line without its line end; false at the end of the file.
bool currentLine(const DefinitionFileLines& f, std::string& line)
{
    // The whole line is copied even if the cursor stands in the middle of it, and the cursor does
    // not move, so callers can look at a line before deciding to consume it.
    if (f.cursorLine >= f.lines.size()) return false;
    line = withoutLineEnd(f.lines[f.cursorLine].text);
    return true;
}

bool blank(const std::string& s) { return isBlankText(s); }
// A line of one point field each: it must open one.
bool holdsField(const std::string& s) { return s.find('(') != std::string::npos; }

void scaled(const ParObjContext& c, const double* p, double* out)
{
    for (int k = 0; k < 3; ++k) out[k] = p[k] * c.scale[k];
}

// A point field, scaled when asked: false when missing or unreadable.
bool readPoint(ParObjContext& c, double* out, bool scale)
{
    std::string field;
    double p[3];
    // `out` is written only after both steps succeed, so a failed read leaves it as it was.
    if (readDefinitionField(field, *c.definitionFile) < 0 || parsePointField(field, p, c) < 0) return false;
    if (scale)
        scaled(c, p, out);
    else
        copyPoint(out, p);
    return true;
}

bool readSignedPoint(ParObjContext& c, ParObjPoint& out)
{
    std::string field;
    double p[3];
    // The flag may already be set when the point turns out unreadable; callers drop the whole
    // point then.
    if (readSignedDefinitionField(out.flag, field, *c.definitionFile) < 0 || parsePointField(field, p, c) < 0)
        return false;
    scaled(c, p, out.point);
    return true;
}

// n points at the head of the list; false at the first that cannot be read.
bool readPointsToHead(ParObjContext& c, int n, ParObjPointList& list, int flag, bool scale)
{
    for (int k = 0; k < n; ++k) {
        ParObjPoint p;
        p.flag = flag;
        if (!readPoint(c, p.point, scale)) return false;
        // Points A, B, C end up as C, B, A. On failure those already read stay in the list, and
        // clearing them is up to the caller.
        list.push_front(p);
    }
    return true;
}

bool readSignedPointsToHead(ParObjContext& c, int n, ParObjPointList& list)
{
    for (int k = 0; k < n; ++k) {
        ParObjPoint p;
        if (!readSignedPoint(c, p)) return false;
        list.push_front(p);
    }
    return true;
}

// The caller uses `i` in integer mode and `r` otherwise, and passes a dummy for the other.
bool readNumberField(ParObjContext& c, bool integerMode, int& i, double& r)
{
    std::string field;
    return readDefinitionField(field, *c.definitionFile) >= 0 &&
           parseNumberField(field, integerMode, i, r, c.variables) >= 0;
}

// The counter-clockwise sweep from start to end, both wrapped into [0, 2pi).
double wrappedSweep(double start, double end)
{
    const double twoPi = 2.0 * gPi;
    // The inner fmod can be negative; adding a full turn and wrapping again brings the angle into
    // range.
    start = std::fmod(std::fmod(start, twoPi) + twoPi, twoPi);
    end = std::fmod(std::fmod(end, twoPi) + twoPi, twoPi);
    if (std::fabs(end - start) < kGeomEpsilon) return 0.0;
    // From 3pi/2 to pi/2 the difference is -pi, so a full turn is added and the sweep is pi. Equal
    // angles give 0, not a full turn.
    return end > start ? end - start : end - start + twoPi;
}

// "$N" at the start of a line.
bool lineVariable(const std::string& line, int& n)
{
    if (line.empty() || line[0] != '$') return false;
    std::size_t i = 1;
    // Whatever follows the number on the line is not checked.
    return scanCInt(line, i, n);
}

} // namespace

int readPfissiSection(ParObjContext& c, bool resetIndex)
{
    DefinitionFileLines* f = fileOf(c);
    // The old points go first, so neither a failure nor a missing section leaves points of an
    // earlier definition behind.
    freeVertexList(c.fixedPoints);
    c.fixedPoints = nullptr;
    if (!f || findDefinitionSection("PFISSI", *f, true) != 1) {
        // Without the section the object gets a single point at the origin, and the active index
        // becomes 1 even when resetIndex is false.
        appendVertex(&c.fixedPoints, 0.0, 0.0, 0.0, 0, nullptr, 0);
        c.activeFixedPoint = 1;
        return 1;
    }
    std::string line;
    while (currentLine(*f, line)) {
        if (startsWithNoCase(line, "END_PFISSI")) {
            // A section that ends without a single point is an error, unlike a section that is
            // absent.
            if (!c.fixedPoints) return -1;
            if (resetIndex) c.activeFixedPoint = 1;
            return 1;
        }
        if (blank(line)) {
            moveToNextLine(*f);
            continue;
        }
        // Leaving the loop here, on an unreadable field or at the end of the file without
        // END_PFISSI leads to the shared exit below, which frees the half-built list.
        if (!holdsField(line)) break;
        std::string field;
        double p[3], s[3];
        int kind = 0;
        if (readDefinitionField(field, *f) < 0 || parsePointWithCodeField(field, p, kind, c) < 0) break;
        moveToNextLine(*f);
        scaled(c, p, s);
        appendVertex(&c.fixedPoints, s, 0, nullptr, kind);
    }
    freeVertexList(c.fixedPoints);
    c.fixedPoints = nullptr;
    return -1;
}

int readDragSection(ParObjContext& c)
{
    c.dragEdges.clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("DRAG", *f, true) != 1) return 1;
    std::string line;
    int n = 0, m = 0;
    // The first line gives the number of points and the number of edges; both must be there and
    // neither negative.
    if (!currentLine(*f, line) || std::sscanf(line.c_str(), "%d %d", &n, &m) != 2 || n < 0 || m < 0) return -1;
    // Checked before the vector is sized, so a huge count in the file cannot ask for that much
    // memory.
    if (n > kMaxDragPoints) {
        gcutPrintf("\nTroppi punti di dragging (max. consentiti 70)\n");
        return -1;
    }
    moveToNextLine(*f);
    std::vector<std::array<double, 3>> points(n);
    // Points are kept unscaled here; scaling happens when an edge picks them.
    for (auto& p : points)
        if (!readPoint(c, p.data(), false)) return -1;
    for (int k = 0; k < m; ++k) {
        std::string field;
        int a = 0, b = 0;
        // Edges name their points counting from 1, hence the check against 1 and n and the `v - 1`
        // below.
        if (readDefinitionField(field, *f) < 0 || std::sscanf(field.c_str(), "%d %d", &a, &b) != 2 || a < 1 || b < 1 ||
            a > n || b > n) {
            c.dragEdges.clear();
            return -1;
        }
        // An edge adds its two end points one after the other, so dragEdges holds 2 * m points. An
        // edge 2 3 appends points[1] and points[2].
        for (int v : {a, b}) {
            std::array<double, 3> s;
            scaled(c, points[v - 1].data(), s.data());
            c.dragEdges.push_back(s);
        }
    }
    return 1;
}

// Replaces `$N` by the value of variable N. Returns 0 for a variable that does not exist, upon
// which readComSection gives up the whole section.
int substituteComVariables(std::string_view line, std::string& out, const ParObjContext& c)
{
    out.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool digitFollows = i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9';
        // A `$` without a digit behind it is ordinary text; line end characters are left out.
        if (line[i] != '$' || !digitFollows) {
            if (line[i] != '\n' && line[i] != '\r') out += line[i];
            continue;
        }
        std::size_t k = i + 1;
        int n = 0;
        if (!scanCInt(line, k, n)) return 0;
        const ParObjVariable* v = c.variables.find(n);
        if (!v) return 0;
        if (!v->text.empty()) {
            // A variable with text replaces the whole line, including what was already copied:
            // `Porta $3 sx` with the text `Rovere` in variable 3 gives `*Rovere`.
            out = "*" + v->text;
            return 1;
        }
        int decimals = 0;
        double value = v->value;
        // Type 'I' is printed without decimals, 'A' with the set decimals but unconverted, and
        // other types are also multiplied by the setup factor. A value of 250 with factor 0.01 and
        // 2 decimals becomes `2.50`.
        if (v->type != 'I') {
            int16_t d = 2;
            getSetupShort(kSetupQuantityDecimals, d);
            decimals = std::clamp<int>(d, 0, 12);
        }
        if (v->type != 'I' && v->type != 'A') {
            double metres = 1.0;
            if (getSetupReal(kSetupMetresPerUnit, metres)) value *= metres;
        }
        char buf[64];
        // The limits keep the text inside buf: below 1e30 there are at most 30 digits, a sign, a
        // point and 12 decimals, 44 characters in all. Larger or non-finite values are printed as
        // 0.
        std::snprintf(buf, sizeof buf, "%.*f", decimals, std::isfinite(value) && std::fabs(value) < 1e30 ? value : 0.0);
        out += buf;
        // The loop's own step then lands on the first character after the number.
        i = k - 1;
    }
    return 1;
}

int readComSection(ParObjContext& c)
{
    c.comEntries.clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("COM", *f, true) != 1) return 1;
    // An entry takes exactly three lines: code, description, quantity. END_COM is looked for only
    // where a code is expected, and a blank line counts as one of the three.
    for (;;) {
        ComEntry e;
        if (!currentLine(*f, e.code)) break;
        moveToNextLine(*f);
        if (startsWithNoCase(e.code, "END_COM")) return 1;
        std::string description, quantity;
        if (!currentLine(*f, description)) break;
        moveToNextLine(*f);
        if (!currentLine(*f, quantity)) break;
        moveToNextLine(*f);
        // The values are put in now, so later changes to the variables do not reach the stored
        // entries.
        if (!substituteComVariables(description, e.description, c) || !substituteComVariables(quantity, e.quantity, c))
            break;
        c.comEntries.push_front(std::move(e));
    }
    c.comEntries.clear();
    return -1;
}

int readTabelleSection(ParObjContext& c)
{
    c.tableVariables.clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("TABELLE", *f, true) != 1) return 1;
    std::string line;
    while (currentLine(*f, line)) {
        moveToNextLine(*f);
        if (startsWithNoCase(line, "END_TABELLE")) return 1;
        int n = 0;
        // A line that does not start with `$N`, a blank one included, fails the section.
        if (!lineVariable(line, n)) break;
        // An unknown variable only prints a message; its number is still kept.
        if (!c.variables.find(n)) gcutPrintf("\nVariabile della sezione TABELLE non presente nella sezione VAR");
        c.tableVariables.insert(c.tableVariables.begin(), n);
    }
    c.tableVariables.clear();
    return -1;
}

int readTagSections(ParObjContext& c)
{
    // Cleared before the file is looked at, so the lists are empty also when there is no
    // definition.
    for (ParObjPointList* l :
         {&c.tag2D, &c.tag2D2, &c.tag3DExternal, &c.tag3DExternal2, &c.tag3DInternal, &c.tag3DInternal2})
        l->clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f) return 1;
    int n = 0, m = 0;
    if (findDefinitionSection("TAG2D", *f, true) == 1) {
        if (!readCountLine(*f, n) || n < 0 || !readPointsToHead(c, n, c.tag2D, 0, true)) return -1;
        // Class 17 uses only the first 2D list; the second one and the 3D sections are not read
        // for it.
        if (c.objectClass == 17) return 1;
        // After points have been read the cursor is moved on before the second count is looked
        // for; with n = 0 no point was read.
        if (n > 0) moveToNextLine(*f);
        // A missing second count is fine, a negative one is not.
        if (readCountLine(*f, m) && (m < 0 || !readPointsToHead(c, m, c.tag2D2, 0, true))) return -1;
    }
    if (c.objectClass == 17) return 1;
    if (findDefinitionSection("TAG3DE", *f, true) != 1) return 1;
    // One signed list, and a second one unless the end line or no count follows.
    auto readPair = [&](ParObjPointList& first, ParObjPointList& second, std::string_view endWord) {
        if (!readCountLine(*f, n) || n < 0 || !readSignedPointsToHead(c, n, first)) return false;
        if (n == 0) return true;
        moveToNextLine(*f);
        std::string line;
        // The line is only looked at here; it is consumed once it proves to be a count.
        if (!currentLine(*f, line) || startsWithNoCase(line, endWord) || !lineInteger(line, m)) return true;
        moveToNextLine(*f);
        return m >= 0 && readSignedPointsToHead(c, m, second);
    };
    if (!readPair(c.tag3DExternal, c.tag3DExternal2, "ENDTAG3DE")) return -1;
    // Once TAG3DE exists, TAG3DI must exist too.
    if (findDefinitionSection("TAG3DI", *f, true) != 1) return -1;
    return readPair(c.tag3DInternal, c.tag3DInternal2, "ENDTAG3DI") ? 1 : -1;
}

int readPoligSection(ParObjContext& c)
{
    c.roofOpening.clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f) return 1;
    // POLIG takes precedence; POLIGARC is tried only when there is no POLIG section.
    if (findDefinitionSection("POLIG", *f, true) == 1) {
        int n = 0;
        if (!readCountLine(*f, n)) return -1;
        if (n == 0) return 1;
        // The sign of the count chooses the flag and its absolute value the number of points: -4
        // reads four points flagged -2.
        const int kind = n < 0 ? -2 : 1;
        if (!readPointsToHead(c, std::abs(n), c.roofOpening, kind, true)) {
            c.roofOpening.clear();
            return -1;
        }
        return 1;
    }
    if (findDefinitionSection("POLIGARC", *f, true) != 1) return 1;
    int count = 0;
    double real = 0.0, c1[3], a1[3], c2[3], a2[3];
    // The order in the file is count, first centre, first arc, second centre, second arc. An arc
    // field holds radius, start angle and end angle in radians, and none of these are scaled.
    if (!readNumberField(c, true, count, real) || !readPoint(c, c1, false) || !readPoint(c, a1, false) ||
        !readPoint(c, c2, false) || !readPoint(c, a2, false))
        return -1;
    // Zero has to be refused because the sweeps are divided by the number of parts.
    if (count == 0 || std::abs(count) > kMaxPoligarcParts) {
        gcutPrintf("\nErrore: POLIGARC con %d divisioni (da 1 a %d)", count, kMaxPoligarcParts);
        return -1;
    }
    const int kind = count < 0 ? -2 : 1;
    const int parts = std::abs(count);
    const double sweep1 = wrappedSweep(a1[1], a1[2]), sweep2 = wrappedSweep(a2[1], a2[2]);
    auto add = [&](const double* centre, const double* arc, double sweep, int i) {
        ParObjPoint p;
        p.flag = kind;
        // With start 0, sweep pi and 4 parts, i = 1 gives pi/4. i runs from 0 to parts, so both
        // ends of the arc are included.
        const double a = arc[1] + i * sweep / parts;
        p.point[0] = centre[0] + arc[0] * std::cos(a);
        p.point[1] = centre[1] + arc[0] * std::sin(a);
        p.point[2] = centre[2];
        c.roofOpening.push_front(p);
    };
    for (int i = 0; i <= parts; ++i) add(c1, a1, sweep1, i);
    // The second arc is walked backwards so that the two join into one outline without crossing. A
    // count of 4 gives 5 + 5 = 10 points.
    for (int i = parts; i >= 0; --i) add(c2, a2, sweep2, i);
    return 1;
}

int readDetpoligSection(ParObjContext& c)
{
    c.deductionOutline.clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("DETPOLIG", *f, true) != 1) return 1;
    int n = 0;
    // Unlike in POLIG, a negative count is an error here.
    if (!readCountLine(*f, n) || n < 0 || !readPointsToHead(c, n, c.deductionOutline, 0, true)) {
        c.deductionOutline.clear();
        return -1;
    }
    return 1;
}

// Reads the series head (count, step, centre, angle) and then its contours once per repetition.
// The caller has already consumed the SERIES line.
int readSeriesBlock(ParObjContext& c)
{
    DefinitionFileLines& f = *c.definitionFile;
    int count = 0, unused = 0;
    double real = 0.0, step[3], centre[3], angle = 0.0;
    if (!readNumberField(c, true, count, real) || !readPoint(c, step, false) || !readPoint(c, centre, false) ||
        !readNumberField(c, false, unused, angle))
        return -1;
    moveToNextLine(f);
    // With no repetitions the cursor stays at the body, whose lines the caller then passes over,
    // as they match none of its keywords.
    if (count < 1) return 0;
    // The cursor returns to this line for each repetition, so the same text is read again and
    // placed by its number i.
    const std::size_t body = f.cursorLine;
    const double origin[3] = {0.0, 0.0, 0.0};
    long long budget = kSeriesLineBudget;
    for (int i = 0; i < count; ++i) {
        f.cursorLine = body;
        f.cursorColumn = 0;
        std::string line;
        for (;;) {
            // A line costs one unit of the budget and a contour also its number of points, which
            // bounds the work for a huge count. A missing END_SERIE ends here too, at the end of
            // the file.
            if (--budget < 0 || !currentLine(f, line)) return -1;
            moveToNextLine(f);
            if (equalsNoCase(line, "END_SERIE")) break;
            if (!equalsNoCase(line, "CONTORNO")) continue;
            // For a contour switched off, its count and point lines are not parsed; they run
            // through the loop as lines without a keyword.
            if (readGenerationFlag(c) == 0) {
                moveToNextLine(f);
                continue;
            }
            int m = 0;
            if (!readCountLine(f, m) || m < 0) return -1;
            ParObjPointList plane;
            for (int k = 0; k < m; ++k) {
                ParObjPoint p;
                double q[3];
                if (!readPoint(c, q, false)) return -1;
                // The raw point goes in with the repetition number, step, angle and centre;
                // c.scale is not applied here, whereas BEGIN planes are scaled.
                transformSeriesPoint(origin, origin, 0.0, i, step, angle, centre, q, p.point);
                plane.push_back(p);
            }
            c.stairPlanes.push_front(std::move(plane));
            budget -= m;
        }
    }
    return 0;
}

int readSt3dplaneSection(ParObjContext& c)
{
    c.stairPlanes.clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("ST3DPLANE", *f, true) != 1) return 1;
    std::string line;
    while (currentLine(*f, line)) {
        // A section that ends without any plane is an error.
        if (startsWithNoCase(line, "END_ST3DPLANE")) return c.stairPlanes.empty() ? -1 : 1;
        moveToNextLine(*f);
        // Lines that start with neither keyword are passed over, so the readers may leave the
        // cursor on a line already used.
        if (startsWithNoCase(line, "SERIES")) {
            if (readSeriesBlock(c) < 0) break;
        } else if (startsWithNoCase(line, "BEGIN")) {
            int n = 0;
            ParObjPointList plane;
            if (!readCountLine(*f, n) || n < 0) break;
            bool ok = true;
            for (int k = 0; k < n && ok; ++k) {
                ParObjPoint p;
                ok = readPoint(c, p.point, true);
                plane.push_back(p);
            }
            // The plane is added only when complete; a failed one is dropped together with those
            // read before.
            if (!ok) break;
            c.stairPlanes.push_front(std::move(plane));
        }
    }
    c.stairPlanes.clear();
    return -1;
}

int readHandrailPieceSection(ParObjContext& c)
{
    c.handrailPieces.clear();
    // These two classes have no handrail pieces; the list is left empty and that counts as
    // success.
    if (c.objectClass == 20 || c.objectClass == 27) return 1;
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("DCMANOSCALA", *f, true) != 1) return 1;
    std::string line;
    while (currentLine(*f, line)) {
        if (startsWithNoCase(line, "END_DCMANO")) return 1;
        if (blank(line)) {
            moveToNextLine(*f);
            continue;
        }
        if (!startsWithNoCase(line, "BEGIN")) break;
        moveToNextLine(*f);
        double v[6][3];
        bool ok = true;
        // Once one point fails, the short circuit stops further reads, so the cursor does not run
        // on.
        for (auto& p : v) ok = ok && readPoint(c, p, false);
        if (!ok) break;
        moveToNextLine(*f);
        HandrailPiece h;
        // The six points are spread over the fields: the first gives value1 to value3, the third
        // rotation, value4 and value5. The second is the base point, whose z also serves as
        // value6. Nothing is scaled.
        h.value1 = v[0][0];
        h.value2 = v[0][1];
        h.value3 = v[0][2];
        h.value4 = v[2][1];
        h.value5 = v[2][2];
        h.value6 = v[1][2];
        h.rotation = v[2][0];
        copyPoint(h.basePoint, v[1]);
        copyPoint(h.point1, v[3]);
        copyPoint(h.point2, v[4]);
        copyPoint(h.point3, v[5]);
        // The last piece of the file ends up in front, and that is the one
        // applyHandrailValuesSection uses.
        c.handrailPieces.push_front(h);
    }
    c.handrailPieces.clear();
    return -1;
}

// Copies the front handrail piece into five variables named by the section's lines, then into the
// object's position. Must run after readHandrailPieceSection; gives 0 when there is no piece or a
// line names no variable.
int applyHandrailValuesSection(ParObjContext& c)
{
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("DCCORRIMANO", *f, true) != 1) return 1;
    if (c.handrailPieces.empty()) return 0;
    const HandrailPiece& h = c.handrailPieces.front();
    // The order matches the section's lines, and value5 is not among them: lines `$4` to `$8` put
    // value4 into `$7` and value6 into `$8`.
    const double values[5] = {h.value1, h.value2, h.value3, h.value4, h.value6};
    for (double v : values) {
        std::string line;
        int n = 0;
        if (!currentLine(*f, line) || !lineVariable(line, n)) return 0;
        moveToNextLine(*f);
        // Variables already set stay set if a later line fails; rotation and insertion point
        // change only after all five.
        setVariable(n, kVarReserved, 0, 'R', "", v, "", 0, 0, c.variables);
    }
    c.rotation = h.rotation;
    copyPoint(c.insertionPoint, h.basePoint);
    return 1;
}

int readIsoltrattSection(ParObjContext& c)
{
    c.islandOutline.clear();
    DefinitionFileLines* f = fileOf(c);
    if (!f || findDefinitionSection("ISOLTRATT", *f, true) != 1) return 1;
    std::string line;
    while (currentLine(*f, line)) {
        // At least one point is required, so an empty section fails.
        if (startsWithNoCase(line, "END_ISOLTRATT")) return c.islandOutline.empty() ? -1 : 1;
        if (blank(line)) {
            moveToNextLine(*f);
            continue;
        }
        ParObjPoint p;
        if (!holdsField(line) || !readPoint(c, p.point, true)) break;
        moveToNextLine(*f);
        // Appended at the end, so this outline keeps the order of the file, unlike the lists
        // filled at the head.
        c.islandOutline.push_back(p);
    }
    c.islandOutline.clear();
    return -1;
}
