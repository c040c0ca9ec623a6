/*
 * Draws a block of drawing records once or several times, each point shifted and turned about the
 * Z axis on the way. A block reader parses its header into a Placement, then passes body keywords
 * to readBodyRecord, which places the points and calls the makers shared with plain records. SERIE
 * rewinds the cursor to the first body line for each copy and calls itself for a nested SERIE;
 * RUOTA reads its body once. Series variables go into the context before a copy's body is read,
 * because its fields may refer to them.
 */
#include "parobj/dis_serie.h"

#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/dis_records.h"
#include "parobj/expr.h"
#include "parobj/fields.h"

namespace {

constexpr const char* kDollarError = "Errore: codice $ in espressione non valido";

// The angle is in radians and z passes through. Both results are computed before either is stored,
// so v and out may be the same array, as in transformSeriesPoint.
void rotateZ(const double* v, double angle, double* out)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = v[0] * c - v[1] * s, y = v[0] * s + v[1] * c;
    out[0] = x;
    out[1] = y;
    out[2] = v[2];
}

// One block level's placement of its body's points.
struct Placement {
    double base[3]{}, pivot[3]{};
    double angle = 0.0;
    // Number of steps applied: SERIE sets 0, 1, 2 and so on, so its first copy gets no step, and
    // RUOTA keeps 1.
    int index = 1;
    double step[3]{}, centre[3]{};
    double stepAngle = 0.0;
    void apply(const double* q, double* out) const
    {
        transformSeriesPoint(base, pivot, angle, index, step, stepAngle, centre, q, out);
    }
};

// A whole body line: its text without the line end and trailing blanks, at most 124 characters.
bool readBodyLine(DisRun& run, std::string& line)
{
    // False means that the run's budget is used up or that no line could be read; the block loops
    // check budgetReported before printing their message.
    if (!run.spend() || !readDefinitionLine(line, kSectionHeaderChars, run.file(), true)) return false;
    line = withoutLineEnd(line);
    return true;
}

// From the cursor, past the END_SERIE that closes the block the cursor is in (nested blocks
// counted); false at the end of the definition.
bool skipPastBlockEnd(DisRun& run)
{
    // Starts at 1 for the block already entered. The lines SERIE, END_SERIE, END_SERIE take the
    // depth to 2, 1 and 0, and only the last one returns.
    int depth = 1;
    std::string line;
    while (readBodyLine(run, line)) {
        if (equalsNoCase(line, "SERIE"))
            ++depth;
        else if (equalsNoCase(line, "END_SERIE") && --depth == 0)
            return true;
    }
    return false;
}

// Codes of the records inside a block.
struct BodyCodes {
    int faceMissing, faceBad, faceFlagsMissing, faceFlagsBad;
    int lineMissing, lineBad, circleMissing, circleBad, arc;
    PfaceRules pface;
};

BodyCodes serieCodes(const Placement& place)
{
    BodyCodes c{-3, -4, -1, -5, -11, -12, -13, -14, -15, {}};
    c.pface = {-6, -7, -8, -9, -10, kSeriePfaceVertices, kSeriePfaceFaces, true, false, nullptr};
    // The lambda refers to the caller's Placement instead of copying it, so one set of codes
    // follows place.index through all copies. The Placement must outlive the codes.
    c.pface.place = [&place](const double* q, double* out) { place.apply(q, out); };
    return c;
}

BodyCodes ruotaCodes(const Placement& place)
{
    BodyCodes c{-1, -1, -1, -1, -1, -1, -1, -1, -1, {}};
    c.pface = {-1, -1, -1, -1, -1, kRuotaPfaceVertices, kRuotaPfaceFaces, false, false, nullptr};
    c.pface.place = [&place](const double* q, double* out) { place.apply(q, out); };
    return c;
}

// Returns 1, or the caller's code for a missing or unreadable field; out is written only on
// success. The codes must be below 1, which callers take as failure.
int readPlacedPoint(DisRun& run, const Placement& place, double* out, int missing, int bad)
{
    double q[3];
    const int r = readPointField(run, q);
    if (r < 1) return r == 0 ? missing : bad;
    place.apply(q, out);
    return 1;
}

// One record of a block body after its keyword; 5100, or its code. `ruota` adds TEXT and
// ATTDEF and leaves out the collinearity tests. Each record is read whole, its points placed,
// before it claims its layer and draws.
int readBodyRecord(DisRun& run, const std::string& word, const Placement& place, const BodyCodes& codes, bool ruota)
{
    const bool faceRecord = equalsNoCase(word, "3DFACE") || equalsNoCase(word, "PFACE");
    if (faceRecord || equalsNoCase(word, "ATTDEF")) {
        // With an export target these three count as done before their frame is read. Their lines
        // stay at the cursor, and the body loop passes over those that are not keywords.
        if (run.target) return kDisDone;
    }
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome == DisFrame::Skip) return kDisDone;
    if (frame.outcome == DisFrame::Fail) {
        if (ruota) return -1;
        if (equalsNoCase(word, "3DFACE")) return codes.faceMissing;
        if (equalsNoCase(word, "PFACE")) return codes.pface.countLine;
        if (equalsNoCase(word, "LINE")) return codes.lineMissing;
        return equalsNoCase(word, "CIRCLE") ? codes.circleMissing : codes.arc;
    }
    const std::string& layer = frame.layer;
    // Angles are not moved by place.apply, so arcs, texts and attributes add this turn themselves.
    // For index 3 and a step angle of 0.5 it is 1.5.
    const double turn = place.index * place.stepAngle;
    if (equalsNoCase(word, "3DFACE")) {
        double c[4][3];
        for (auto& p : c)
            if (int r = readPlacedPoint(run, place, p, codes.faceMissing, codes.faceBad); r < 1) return r;
        std::string field;
        if (readDefinitionField(field, run.file()) < 0) return codes.faceFlagsMissing;
        int flags = 0;
        double real = 0.0;
        if (parseNumberField(field, true, flags, real, run.context.variables) < 0) return codes.faceFlagsBad;
        claimRecordLayer(run, frame);
        return makeDisFace(run, layer, frame.writtenLayer, c, flags, !ruota, true) == RTNORM ? kDisDone : codes.faceBad;
    }
    if (equalsNoCase(word, "PFACE")) return readDisPfaceBody(run, frame, codes.pface);
    if (equalsNoCase(word, "LINE")) {
        double a[3], b[3];
        if (int r = readPlacedPoint(run, place, a, codes.lineMissing, codes.lineBad); r < 1) return r;
        if (int r = readPlacedPoint(run, place, b, codes.lineMissing, codes.lineBad); r < 1) return r;
        claimRecordLayer(run, frame);
        return makeDisLine(run, layer, a, b) == RTNORM ? kDisDone : codes.lineBad;
    }
    if (equalsNoCase(word, "CIRCLE")) {
        double centre[3], normal[3], v[3];
        if (int r = readPlacedPoint(run, place, centre, codes.circleMissing, codes.circleBad); r < 1) return r;
        for (double* p : {normal, v})
            if (int r = readPointField(run, p); r < 1) return r == 0 ? codes.circleMissing : codes.circleBad;
        claimRecordLayer(run, frame);
        return makeDisCircle(run, layer, centre, normal, v[0], v[1]) == RTNORM ? kDisDone : codes.circleBad;
    }
    if (equalsNoCase(word, "ARC")) {
        // v holds radius, thickness, start angle and end angle; adding the turn to both angles
        // keeps the arc's sweep.
        double centre[3], normal[3], v[4], c[3];
        if (readPointPairAndValues(centre, normal, v, run.context) < 0) return codes.arc;
        place.apply(centre, c);
        claimRecordLayer(run, frame);
        return makeDisArc(run, layer, c, normal, v[0], v[1], v[2] + turn, v[3] + turn) == RTNORM ? kDisDone : codes.arc;
    }
    if (equalsNoCase(word, "TEXT")) {
        DisTextFields t;
        if (readDisTextFields(run, t, false) < 0) return -1;
        double p[3];
        place.apply(t.point, p);
        copyPoint(t.point, p);
        t.rotation += turn;
        claimRecordLayer(run, frame);
        return makeDisText(run, layer, t, run.context.mirrored ? 4 : 0) == RTNORM ? kDisDone : -1;
    }
    // ATTDEF
    DisAttributeRecord a;
    if (readDisAttdefFields(run, a) < 0) return -1;
    double p[3];
    place.apply(a.point, p);
    copyPoint(a.point, p);
    a.rotation += turn;
    // readDisAttdefFields leaves the layer empty, so it has to be set before makeDisAttdef appends
    // the record to the context.
    a.layer = layer;
    claimRecordLayer(run, frame);
    return makeDisAttdef(run, a, true) == RTNORM ? kDisDone : -1;
}

bool isSerieBodyKeyword(const std::string& line)
{
    for (const char* k : {"3DFACE", "PFACE", "LINE", "CIRCLE", "ARC"})
        if (equalsNoCase(line, k)) return true;
    return false;
}

// The four header fields: 1, or the header code.
int readSerieHeader(DisRun& run, int& count, Placement& place)
{
    std::string field;
    double real = 0.0;
    if (readDefinitionField(field, run.file()) < 0) return -20;
    if (parseNumberField(field, true, count, real, run.context.variables) < 0) return -21;
    if (readDefinitionField(field, run.file()) < 0) return -22;
    if (parsePointField(field, place.step, run.context) < 0) return -23;
    if (readDefinitionField(field, run.file()) < 0) return -24;
    if (parsePointField(field, place.centre, run.context) < 0) return -25;
    if (readDefinitionField(field, run.file()) < 0) return -26;
    int unused = 0;
    if (parseNumberField(field, false, unused, place.stepAngle, run.context.variables) < 0) return -27;
    moveToNextLine(run.file());
    return 1;
}

// Raises the nesting level for the life of one block.
struct SeriesDepth {
    explicit SeriesDepth(DisRun& r) : run(r) { ++run.seriesDepth; }
    ~SeriesDepth() { --run.seriesDepth; }
    DisRun& run;
};

} // namespace

// Applies the enclosing placement first, then i steps and i turns about C. With B, P and C zero, A
// 0, i 1, D (10,0,0) and b a quarter turn, the point (1,0,0) becomes (11,0,0) and ends at
// (0,11,0): the shift is turned along with the point.
void transformSeriesPoint(const double* B, const double* P, double A, int i, const double* D, double b, const double* C,
                          const double* q, double* out)
{
    double v[3] = {q[0] + B[0] - P[0], q[1] + B[1] - P[1], q[2] + B[2] - P[2]};
    rotateZ(v, A, v);
    const double q1[3] = {P[0] + v[0], P[1] + v[1], P[2] + v[2]};
    double w[3] = {q1[0] + i * D[0] - C[0], q1[1] + i * D[1] - C[1], q1[2] + i * D[2] - C[2]};
    rotateZ(w, i * b, w);
    out[0] = C[0] + w[0];
    out[1] = C[1] + w[1];
    out[2] = C[2] + w[2];
}

int readSeriesVariables(ParObjVariableList& out, ParObjContext& context)
{
    out.clear();
    DefinitionFileLines& f = *context.definitionFile;
    if (f.cursorLine >= f.lines.size()) return 1;
    if (!startsWithNoCase(firstChars(f.lines[f.cursorLine].text, 10), "SERIE_VARN")) return 1;
    moveToNextLine(f);
    std::string line;
    while (readDefinitionLine(line, kDefinitionLineChars, f, true)) {
        if (startsWithNoCase(line, "END_VARN")) return 1;
        // The first character is passed over unchecked, so "$50 = 2 * $3;" gives number 50 and the
        // expression "2 * $3".
        std::size_t i = 1;
        int number = 0;
        const std::size_t eq = line.find('=');
        if (!scanCInt(line, i, number) || eq == std::string::npos) break;
        std::size_t s = eq + 1;
        while (s < line.size() && (line[s] == ' ' || line[s] == '\t')) ++s;
        std::size_t e = line.find(';', s);
        if (e == std::string::npos) e = line.size();
        while (e > s && (line[e - 1] == '\n' || line[e - 1] == '\r')) --e;
        const std::string expression = line.substr(s, e - s);
        // An empty expression, one of 258 characters or more, or a repeated number discards the
        // whole list, as does a definition that ends before END_VARN.
        if (expression.empty() || expression.size() >= 258 || out.find(number)) break;
        setVariable(number, kVarCalculated, 0, 'R', expression, 0.0, "", 0, 0, out);
    }
    out.clear();
    return -1;
}

int evaluateSeriesVariables(ParObjVariableList& series, int index, ParObjContext& context)
{
    const double unit = parObjUnitFactor();
    for (ParObjVariable& v : series) {
        double value = 0.0;
        std::string text;
        ExprErrors errors;
        // The expression was stored as the description. Each result goes into the context at once,
        // so a later expression can use an earlier one's new value. A failed expression leaves the
        // list filled, and the caller ends it with endSeriesVariables.
        if (!evaluateExpression(false, unit, v.description, value, text, errors, context.variables, index)) {
            printExprErrors(errors);
            gcutPrintf("\n%s: SERIE_VARN", "Errore di sintassi");
            return 0;
        }
        v.value = value;
        if (ParObjVariable* c = context.variables.find(v.number)) c->value = value;
    }
    if (!evaluateCalculatedVariables(context.variables, unit, &series)) {
        // This empties the list, so the caller's own endSeriesVariables finds nothing to copy and
        // merely recomputes.
        endSeriesVariables(series, context);
        return 0;
    }
    return 1;
}

void endSeriesVariables(ParObjVariableList& series, ParObjContext& context)
{
    for (const ParObjVariable& v : series)
        if (ParObjVariable* c = context.variables.find(v.number)) c->value = v.value;
    series.clear();
    evaluateCalculatedVariables(context.variables, parObjUnitFactor());
}

int readDisSerieBlock(const double* base, const double* pivot, double angle, bool filter, DisRun& run)
{
    (void)filter; // the layer groups always filter the records of a drawing section
    SeriesDepth depth(run);
    if (run.seriesDepth > kDisMaxSeriesDepth) {
        gcutPrintf("\nErrore: blocchi SERIE annidati oltre %d livelli in %s", kDisMaxSeriesDepth,
                   run.context.definitionName.c_str());
        return -2;
    }
    ParObjContext& c = run.context;
    DefinitionFileLines& f = run.file();
    Placement place;
    copyPoint(place.base, GeomPoint::at(base));
    copyPoint(place.pivot, GeomPoint::at(pivot));
    place.angle = angle;
    int count = 0;
    if (int r = readSerieHeader(run, count, place); r < 0) return r;
    // A zero flag suppresses the block, but its lines, nested blocks included, must still be
    // passed so that reading resumes after the matching END_SERIE.
    if (readGenerationFlag(c) == 0) return skipPastBlockEnd(run) ? kDisDone : -1;
    ParObjVariableList series;
    if (readSeriesVariables(series, c) < 0) return -1;
    const std::size_t bodyStart = f.cursorLine;
    const BodyCodes codes = serieCodes(place);
    // From here on each error exit must go through this, which empties the list and recomputes the
    // context's calculated variables.
    auto fail = [&](int code) {
        endSeriesVariables(series, c);
        return code;
    };
    for (int i = 0; i < count; ++i) {
        place.index = i;
        // Each copy spends one unit plus one per variable before a line is read, so a huge count
        // over a tiny body still uses up the budget.
        if (!run.spend(static_cast<long long>(c.variables.size()) + 1)) return fail(-1);
        if (!evaluateSeriesVariables(series, i, c)) return fail(-2);
        f.cursorLine = bodyStart;
        f.cursorColumn = 0;
        std::string line;
        for (;;) {
            if (!readBodyLine(run, line)) {
                if (!run.budgetReported) gcutPrintf("\n%s: SERIE", kDollarError);
                return fail(-1);
            }
            if (equalsNoCase(line, "END_SERIE")) break;
            if (equalsNoCase(line, "SERIE")) {
                double origin[3] = {0, 0, 0}, image[3];
                place.apply(origin, image);
                const int r = readDisSerieBlock(image, place.centre, i * place.stepAngle, filter, run);
                // The inner block may have overwritten the same variables and leaves its last
                // values behind, so this copy's values are worked out again before its remaining
                // records are read. Any inner error comes out as -2.
                if (r < 0 || !evaluateSeriesVariables(series, i, c)) return fail(-2);
                continue;
            }
            // Passes over lines that start no accepted record, among them TEXT, ATTDEF and the
            // leftover fields of skipped records.
            if (!isSerieBodyKeyword(line)) continue;
            const int r = readBodyRecord(run, line, place, codes, false);
            if (r < 0) return fail(r);
        }
    }
    // Rewinding once more also covers a count of zero or less, where the loop never reads the
    // body. The skip ends just past this block's own END_SERIE.
    f.cursorLine = bodyStart;
    f.cursorColumn = 0;
    if (!skipPastBlockEnd(run)) return fail(-1);
    endSeriesVariables(series, c);
    return kDisDone;
}

int readDisRuotaBlock(DisRun& run)
{
    ParObjContext& c = run.context;
    Placement place;
    std::string field;
    int unused = 0;
    // There is no count here, and base, pivot and angle stay zero: a point moves by one step, then
    // turns once about the centre.
    if (readDefinitionField(field, run.file()) < 0 || parsePointField(field, place.step, c) < 0) return -1;
    if (readDefinitionField(field, run.file()) < 0 || parsePointField(field, place.centre, c) < 0) return -1;
    if (readDefinitionField(field, run.file()) < 0 ||
        parseNumberField(field, false, unused, place.stepAngle, c.variables) < 0)
        return -1;
    moveToNextLine(run.file());
    place.index = 1;
    const BodyCodes codes = ruotaCodes(place);
    std::string line;
    for (;;) {
        if (!readBodyLine(run, line)) {
            if (!run.budgetReported) gcutPrintf("\n%s: RUOTA", kDollarError);
            return -1;
        }
        if (equalsNoCase(line, "END_RUOTA")) return kDisDone;
        bool known = isSerieBodyKeyword(line) || equalsNoCase(line, "TEXT") || equalsNoCase(line, "ATTDEF");
        if (!known) continue;
        if (readBodyRecord(run, line, place, codes, true) < 0) return -1;
    }
}
