/*
 * Supplies the groundwork for building table rows from the drawing and from definition files.
 * Entities are picked by application name, and their lists are then read for items, handle and
 * insertion point. An extraction template gives one line, whose fields are parsed as variable and
 * decimals and written out as csv-ready text. Definitions pass through DefinitionCache::load,
 * which gives a context its own copy of the lines, so joinIncludedDrawing can splice an included
 * drawing section into one row without changing what later rows receive.
 */
#include "quantities/schedule_common.h"

#include <cmath>
#include <cstdio>

#include "common/geom.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/deffile.h"
#include "parobj/varsection.h"

bool isBareFileName(std::string_view name)
{
    // The two dot names contain no separator, so the character search below would let them
    // through.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

std::vector<EntityName> entitiesWithApplication(const char* app)
{
    std::vector<EntityName> out;
    ads_name ss;
    // The -3 and 1001 pair restricts the "X" search of the whole drawing to entities with xdata of
    // this application. When nothing matches there is no selection set to free.
    OdRbList filter(odutBuildList(-3, 1001, app, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return out;
    forEachInSelectionAndFree(ss, [&](const ads_name e) { out.emplace_back(e[0], e[1]); });
    return out;
}

bool drawingHasApplication(const char* app) { return !entitiesWithApplication(app).empty(); }

// The result points into the caller's list, which must outlive it. The chain is not cut at the end
// of the application's group, so a reader has to stop at the next 1001 itself.
const resbuf* applicationItems(const resbuf* list, std::string_view app)
{
    for (const resbuf* r = list; r; r = r->rbnext)
        if (r->restype == 1001 && r->resval.rstring && equalsNoCase(r->resval.rstring, app)) return r->rbnext;
    return nullptr;
}

std::string itemText(const resbuf* r)
{
    return r && r->restype == 1000 && r->resval.rstring ? std::string(r->resval.rstring) : std::string();
}

std::string entityHandle(const ads_name e)
{
    OdRbList list(gcdbEntGet(e));
    const resbuf* h = findResbufByCode(list.get(), 5);
    return h && h->resval.rstring ? std::string(h->resval.rstring) : std::string();
}

bool insertionPointOf(const resbuf* list, double point[3])
{
    // Stopping at the xdata keeps the search within the entity's own groups. On false the caller's
    // point is left as it was.
    for (const resbuf* r = list; r && r->restype != -3 && r->restype != 1001; r = r->rbnext)
        if (r->restype == 10) {
            for (int i = 0; i < 3; ++i) point[i] = r->resval.rpoint[i];
            return true;
        }
    return false;
}

bool sameFloorLevel(double a, double b) { return std::fabs(a - b) <= gTolerance; }

bool readExtractionTemplate(const char* name, std::string& line)
{
    std::string path, bytes;
    if (gcedFindFile(name, path) != RTNORM || !readFileBytes(path, bytes)) {
        gcutPrintf("\n%s: %s", name, kMsgFileNotFoundShort);
        return false;
    }
    const std::size_t end = bytes.find('\n');
    std::string first = bytes.substr(0, end == std::string::npos ? bytes.size() : end + 1);
    // The limit counts bytes before decoding and includes the line end, so the UTF-8 result can be
    // longer.
    if (first.size() > kTemplateLineChars) first.resize(kTemplateLineChars);
    // The line end as text mode reads it: one line feed.
    if (first.size() >= 2 && first[first.size() - 2] == '\r' && first.back() == '\n') first.erase(first.size() - 2, 1);
    // A file whose first line is blank still yields "\n" and passes; an empty file fails here.
    if (first.empty()) {
        gcutPrintf("\n%s: Errore nel file", name);
        return false;
    }
    line = cp1252ToUtf8(first);
    return true;
}

bool readVariableAndDecimals(std::string_view text, int& variable, int& decimals)
{
    std::size_t i = 0;
    // "12.3" gives variable 12 and decimals 3, and text after the second number is ignored. "12"
    // alone fails for want of the point.
    if (!scanCInt(text, i, variable) || i >= text.size() || text[i] != '.') return false;
    ++i;
    return scanCInt(text, i, decimals);
}

bool insideQuotes(std::string_view line)
{
    bool inside = false;
    // A doubled quote flips the state twice and so leaves it unchanged, which fits the doubling
    // done by formatTemplateValue.
    for (char ch : line)
        if (ch == '"') inside = !inside;
    return inside;
}

std::string formatTemplateValue(const ParObjVariable& v, int decimals, bool quoted)
{
    char buf[512];
    if (v.type == 'B' || v.type == 'I') {
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::trunc(v.value)));
        return buf;
    }
    // Text is returned without passing through buf, so its length is not bound by the 512
    // characters. Quoted, 5" becomes 5"".
    if (v.type == 'S') {
        if (!quoted) return v.text;
        std::string out;
        for (char ch : v.text) {
            if (ch == '"') out += '"';
            out += ch;
        }
        return out;
    }
    // A negative precision would make printf fall back to six decimals. With at most 20, even the
    // largest double (309 digits before the point) fits in buf.
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 20), v.value);
    return buf;
}

int DefinitionCache::load(ParObjContext& c, const std::string& name)
{
    if (!isBareFileName(name)) return -1;
    const std::string key = foldCaseUtf8(name);
    auto it = files_.find(key);
    if (it == files_.end()) {
        c.definitionFile.reset();
        const int r = loadDefinitionFile(c, name);
        if (r != 1) {
            // A missing file is remembered as null, so later rows skip the search. A failed
            // include is not remembered and is tried again.
            if (r == 0) files_.emplace(key, nullptr);
            return r;
        }
        // The cache stores a copy because the context's own lines may be edited afterwards.
        it = files_.emplace(key, std::make_unique<DefinitionFileLines>(*c.definitionFile)).first;
        return 1;
    }
    if (!it->second) return 0;
    c.definitionFile = std::make_unique<DefinitionFileLines>(*it->second);
    c.definitionFile->cursorLine = 0;
    c.definitionFile->cursorColumn = 0;
    return 1;
}

namespace {

long firstLineStarting(const DefinitionFileLines& file, std::string_view word, std::size_t from)
{
    for (std::size_t i = from; i < file.lines.size(); ++i)
        if (startsWithNoCase(file.lines[i].text, word)) return static_cast<long>(i);
    return -1;
}

} // namespace

int joinIncludedDrawing(ParObjContext& row, const std::string& includeName, DefinitionCache& cache)
{
    std::unique_ptr<ParObjContext> inc = createParObjContext(includeName);
    const int loaded = cache.load(*inc, includeName);
    if (loaded == 0 || (loaded < 0 && !isBareFileName(includeName))) {
        gcutPrintf("\n%s.txt: File include non trovato", includeName.c_str());
        freeParObjContext(inc);
        return 0;
    }
    if (loaded > 0) {
        if (const int n = readVarSection(true, *inc); n != 0) {
            gcutPrintf("\n%s: VAR(%d)", kMsgSyntax, n);
            freeParObjContext(inc);
            return 0;
        }
    }
    // Numbers the row already has keep the row's values. This runs before the drawing sections are
    // checked, so the variables stay merged even when the function then returns 0.
    for (const ParObjVariable& v : inc->variables) {
        if (row.variables.find(v.number)) continue;
        row.variables.append(v.number) = v;
    }
    if (loaded < 0 || !inc->definitionFile || !row.definitionFile) {
        freeParObjContext(inc);
        return 0;
    }
    const DefinitionFileLines& from = *inc->definitionFile;
    const long dis = firstLineStarting(from, "DIS", 0);
    const long end = dis < 0 ? -1 : firstLineStarting(from, "END", static_cast<std::size_t>(dis) + 1);
    DefinitionFileLines& to = *row.definitionFile;
    const long rowDis = firstLineStarting(to, "DIS", 0);
    if (dis < 0 || end < 0 || rowDis < 0) {
        freeParObjContext(inc);
        return 0;
    }
    std::vector<std::string> texts;
    // The row's "DIS" line is replaced by itself plus the included records. Row lines DIS, X, END
    // joined with DIS, A, B, END become DIS, A, B, X, END.
    texts.push_back(to.lines[static_cast<std::size_t>(rowDis)].text);
    for (long i = dis + 1; i < end; ++i) texts.push_back(from.lines[static_cast<std::size_t>(i)].text);
    to.replaceLines(static_cast<std::size_t>(rowDis), static_cast<std::size_t>(rowDis) + 1, texts);
    to.changed = 0; // the joined lines belong to this generation only
    freeParObjContext(inc);
    return 1;
}

std::string variableText(const ParObjContext& c, int number)
{
    const ParObjVariable* v = c.variables.find(number);
    return v ? v->text : std::string();
}

double variableValue(const ParObjContext& c, int number)
{
    // A missing variable reads as 0.0, so the caller cannot tell it from one that holds zero.
    const ParObjVariable* v = c.variables.find(number);
    return v ? v->value : 0.0;
}
