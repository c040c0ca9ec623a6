/*
 * Interprets the drawing section of an object definition: it reads keyword lines one after another
 * and hands each record to its reader, which draws into an anonymous block or, with an export
 * target, works without one. DisRun carries the state the readers share: the context, the layer
 * groups, the line budget and the cache. The helpers here read a record's generation flag and
 * layer line, then decide whether that layer is drawn and under what name. Layers still to be made
 * are queued in the context, and hatches wait until the block is closed.
 */
#include "parobj/dis_interp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>

#include "common/rbutil.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/dis_hatch.h"
#include "parobj/dis_records.h"
#include "parobj/dis_serie.h"
#include "parobj/fields.h"
#include "projectdata/layers.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

namespace {

constexpr int kSetupFixedPointActive = 261; // SET_PFISSOATTIVO
constexpr int kSetupFixedPointSide = 256;   // SET_DIMQPFISSO
constexpr const char* kFixedPointLayer = "EDFX_PFISSI_X";
constexpr std::size_t kLayerLineChars = 258; // the first word of a layer line

using RecordReader = int (*)(DisRun&);
struct Keyword {
    const char* word;
    RecordReader reader; // null: SERIE or RUOTA
    // False for records that are passed over when an export target is given.
    bool withTarget;
};
// The order in which a word is tried.
constexpr Keyword kKeywords[] = {
    {"SERIE", nullptr, true},
    {"LWPLINE", readDisLwplineRecord, true},
    {"RUOTA", nullptr, true},
    {"LINE", readDisLineRecord, true},
    {"TEXT", readDisTextRecord, true},
    {"TEXTNS", readDisTextnsRecord, true},
    {"PLINE", readDisPlineRecord, true},
    {"CIRCLE", readDisCircleRecord, true},
    {"ARC", readDisArcRecord, true},
    {"PFACE", readDisPfaceRecord, false},
    {"3DFACE", readDis3dFaceRecord, false},
    {"HATCH", readDisHatchRecord, false},
    {"DIM", readDisDimRecord, false},
    {"ATTDEF", readDisAttdefRecord, false},
    {"SPOLIG", readDisSpoligRecord, false},
};

const Keyword* findKeyword(std::string_view word, bool withTarget)
{
    // The whole word is compared, without regard to case, so LINE does not catch LWPLINE. With a
    // target, a record marked false counts as unknown.
    for (const Keyword& k : kKeywords)
        if ((k.withTarget || !withTarget) && equalsNoCase(word, k.word)) return &k;
    return nullptr;
}

bool layerExists(const std::string& name)
{
    resbuf* rec = gcdbTblSearch("LAYER", name.c_str(), 0);
    if (!rec) return false;
    odutRelRb(rec);
    return true;
}

void makeLayerWithCommand(const std::string& name)
{
    // Both system variables are set only for the length of this function, so the command neither
    // regenerates the drawing nor echoes its prompts.
    SysVarScope regen("REGENMODE", 0);
    SysVarScope echo("CMDECHO", 0);
    gcedCommand(RTSTR, "_-LAYER", RTSTR, "_N", RTSTR, name.c_str(), RTSTR, "", RTNONE);
}

// Closes the block on success; abandons it on an error, so that no half-made block is left.
int finishSection(DisRun& run, int result)
{
    ParObjContext& c = run.context;
    if (result < 0) {
        gcdbEntMake(nullptr);
        c.deferredHatches.clear();
        return result;
    }
    // The marker has to be drawn before ENDBLK, or it would not become part of the block.
    int16_t active = 0;
    if (getSetupShort(kSetupFixedPointActive, active) && active != 0) drawFixedPointMarker(c, run.layers);
    const int closed = makeDisEntity(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    std::string name;
    if (closed == RTNORM) gcedGetInput(name);
    c.blockName = name;
    double v = 0.0;
    std::string t;
    // Variable 10011 acts as a switch: above 0.5, the lighting area gathered in the context is
    // stored as real variable 11015.
    if (getVariableValue(10011, v, t, c.variables) && v > 0.5)
        setVariable(11015, kVarReserved, 0, 'R', "", c.lightingArea, "", 0, 0, c.variables);
    // The hatches are made only now because they need the block's name. Their layers come first,
    // so that each one exists when the hatch service is given its name.
    for (const DisDeferredHatch& h : c.deferredHatches)
        if (!layerExists(h.layer)) makeLayerWithCommand(h.layer);
    if (!name.empty())
        for (const DisDeferredHatch& h : c.deferredHatches) buildDisHatch(h, name, run.cache);
    c.deferredHatches.clear();
    return closed == RTNORM ? result : kDisEndOfDefinition;
}

} // namespace

DisRun::DisRun(ParObjContext& c, const AAR_LAYERC& l, DisExportTarget* t)
    : context(c), layers(l), target(t), cache(DisGenerationScope::current())
{
    // Outside a generation the run falls back on its own cache, so the pointer is never null and
    // the readers can use it unchecked.
    if (!cache) cache = &ownCache;
    cache->layerGroups(generate, exclude);
}

bool DisRun::spend(long long lines)
{
    // The budget bounds the work of nested repetitions, which can run a few written lines a huge
    // number of times. Once it is overdrawn, further calls that charge lines fail too, but the
    // message appears once per run.
    linesLeft -= lines;
    if (linesLeft >= 0) return true;
    if (!budgetReported)
        gcutPrintf("\nErrore: la sezione DIS di %s ripete troppe righe (più di %lld)", context.definitionName.c_str(),
                   kDisLineBudget);
    budgetReported = true;
    return false;
}

std::string withoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

void moveToNextLine(DefinitionFileLines& f)
{
    // The cursor stops one past the last line, which the readers here take as the end of the file.
    if (f.cursorLine < f.lines.size()) ++f.cursorLine;
    f.cursorColumn = 0;
}

bool lineInteger(const std::string& line, int& n)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return scanCInt(line, i, n);
}

bool readCountLine(DefinitionFileLines& f, int& n)
{
    // On failure the cursor stays put, so the caller can still read the line as something else.
    if (f.cursorLine >= f.lines.size() || !lineInteger(f.lines[f.cursorLine].text, n)) return false;
    moveToNextLine(f);
    return true;
}

int makeDisEntity(resbuf* list)
{
    OdRbList own(list);
    return own ? gcdbEntMake(own.get()) : RTERROR;
}

void applyLayerChanges(const std::vector<std::pair<std::string, std::string>>& changes, std::string& layer)
{
    // The first matching pair wins and its result is not looked up again: with A to B and B to C,
    // layer A becomes B.
    for (const auto& [from, to] : changes)
        if (equalsNoCase(from, layer)) {
            layer = to;
            return;
        }
}

bool isLayerGenerated(std::string_view layer, const std::vector<std::string>& generate,
                      const std::vector<std::string>& exclude)
{
    // Names and wildcards are both put in upper case, so case does not matter, and an exclusion
    // outweighs a match in the generate list. With the groups * and X3D*, 3DMURI is drawn and
    // x3dmuri is not.
    const std::string name = toUpperUtf8(layer);
    auto matches = [&](const std::vector<std::string>& wildcards) {
        return std::any_of(wildcards.begin(), wildcards.end(), [&](const std::string& w) {
            return gcutWcMatch(name.c_str(), toUpperUtf8(w).c_str()) == RTNORM;
        });
    };
    return matches(generate) && !matches(exclude);
}

void readLayerGroups(std::vector<std::string>& generate, std::vector<std::string>& exclude)
{
    // These groups apply when the drawing holds no settings object; otherwise both lists are
    // replaced by the stored ones.
    generate = {"*"};
    exclude = {"X3D*"};
    if (EDFX_GENGRUPPO* g = openGenGruppoObject(true)) {
        generate = g->generate();
        exclude = g->exclude();
        g->close();
    }
}

bool resolveGeneratedLayer(bool filter, std::string& layer, DisRun* run, bool storey, double level)
{
    std::optional<LayerSpec> toMake;
    const bool generated = resolveGeneratedLayerName(filter, layer, run, storey, level, toMake);
    if (generated && toMake) addPendingLayer(run->context, *toMake);
    return generated;
}

void addPendingLayer(ParObjContext& context, const LayerSpec& spec)
{
    auto& pending = context.pendingLayers;
    // Names are compared without regard to case, so a layer wanted by many records is queued once,
    // with the specification that came first.
    const bool known = std::any_of(pending.begin(), pending.end(),
                                   [&](const LayerSpec& s) { return equalsNoCase(s.name, spec.name); });
    if (!known) pending.insert(pending.begin(), spec);
}

bool resolveGeneratedLayerName(bool filter, std::string& layer, DisRun* run, bool storey, double level,
                               std::optional<LayerSpec>& toMake)
{
    toMake.reset();
    ParObjContext* c = run ? &run->context : nullptr;
    // A name such as -$15 stands for the text of variable 15. The number must reach the end of the
    // name, and an undeclared variable or an empty text leaves the name as written. This comes
    // before the cache key is built, so a variable that changes between repetitions does not get
    // the answer for its earlier text.
    if (c && layer.size() > 2 && layer[0] == '-' && layer[1] == '$') {
        std::size_t i = 2;
        int n = 0;
        if (scanCInt(layer, i, n) && i == layer.size()) {
            if (const ParObjVariable* v = c->variables.find(n); v && !v->text.empty()) layer = v->text;
        }
    }
    // The same written name on the same terms resolves the same way for the whole generation;
    // a layer still to be made, or a name refused with a message, is resolved every time.
    std::string key;
    if (run) {
        char terms[64];
        // The terms go in front of the name, as in 1|0|0|MURI. Seventeen digits keep any two
        // different levels apart.
        std::snprintf(terms, sizeof terms, "%d|%d|%.17g|", filter ? 1 : 0, storey ? 1 : 0, level);
        key = terms + layer;
        if (const DisResolvedLayer* known = run->cache->layer(key)) {
            layer = known->name;
            return known->generated;
        }
    }
    // Stores the name as it stands at the moment of the call, after any replacement made so far,
    // so a later hit also gives back the changed name.
    auto keep = [&](bool generated) {
        if (run) run->cache->keepLayer(key, {generated, layer});
        return generated;
    };
    double storeyLevel = 0.0;
    // A name that carries its own storey overrides the storey and level passed in. The filters
    // below then see the base name, so one wildcard covers the layer on every storey.
    if (parseStoreyLayerName(layer, storeyLevel, nullptr, false)) {
        std::string base;
        getBaseLayerName(layer, base);
        layer = base;
        storey = true;
        level = storeyLevel;
    }
    if (filter) {
        if (run) {
            if (!isLayerGenerated(layer, run->generate, run->exclude)) return keep(false);
        } else {
            std::vector<std::string> generate, exclude;
            readLayerGroups(generate, exclude);
            if (!isLayerGenerated(layer, generate, exclude)) return false;
        }
    }
    if (!c) return true;
    // The 2D and 3D prefixes are tested after the group filter, so a layer must pass both. In 2D
    // only mode the layers starting with 2D are all drawn on the single layer named in
    // pointPrompt.
    if (c->only3D && startsWithNoCase(layer, "2D")) return keep(false);
    if (c->only2D) {
        if (startsWithNoCase(layer, "3D")) return keep(false);
        if (startsWithNoCase(layer, "2D")) layer = c->pointPrompt;
    }
    LayerSpec spec;
    if (!ensureLayerExists(layer, run->layers, storey, level, true, &spec)) return false;
    // Only a layer that needs no making is cached. One still to be made must hand its
    // specification to the caller each time, which a cache hit would not do.
    if (!spec.needsCreating) return keep(true);
    toMake = spec;
    return true;
}

int readGenerationFlag(ParObjContext& context)
{
    DefinitionFileLines& f = *context.definitionFile;
    if (f.cursorLine >= f.lines.size()) return 1;
    const std::string& line = f.lines[f.cursorLine].text;
    const std::size_t open = line.find('(', f.cursorColumn);
    const std::size_t close = open == std::string::npos ? open : line.find(')', open + 1);
    // A line without a bracket pair is not a flag: the record counts as flagged and the cursor
    // stays, so the same line is then read as the layer.
    if (close == std::string::npos) return 1;
    moveToNextLine(f);
    int flag = 0;
    double real = 0.0;
    // Only the text between the brackets is parsed: in (12) they stand at 0 and 3, which leaves
    // the two characters 12. An unreadable flag draws the record after a message, and its line is
    // consumed all the same.
    if (parseNumberField(std::string_view(line).substr(open + 1, close - open - 1), true, flag, real,
                         context.variables) < 0) {
        gcutPrintf("\n%s in file %s", "Flag di generazione non valido!", f.path.c_str());
        return 1;
    }
    return flag;
}

bool readRecordLayerLine(DisRun& run, DisRecordFrame& frame)
{
    if (!readDefinitionLine(frame.layer, kLayerLineChars, run.file(), false)) return false;
    frame.layer = withoutLineEnd(frame.layer);
    // Kept before the layer changes are applied, so the name from the definition remains available
    // next to the replaced one.
    frame.writtenLayer = frame.layer;
    applyLayerChanges(run.context.layerChanges, frame.layer);
    return true;
}

void resolveRecordLayer(DisRun& run, DisRecordFrame& frame, bool flagged)
{
    // The layer to be made is only noted in the frame; it joins the pending list when
    // claimRecordLayer is called, so a record given up before then queues no layer.
    if (flagged && resolveGeneratedLayerName(true, frame.layer, &run, false, 0.0, frame.layerToMake))
        frame.outcome = DisFrame::Generate;
    else
        frame.outcome = gcdbSNValid(frame.layer.c_str(), 0) == RTNORM ? DisFrame::Skip : DisFrame::Fail;
}

DisRecordFrame readRecordFrame(DisRun& run)
{
    DisRecordFrame frame;
    // With flag 0 the frame goes back before the layer line is read, so the cursor still stands on
    // that line.
    if (readGenerationFlag(run.context) == 0) return frame;
    if (!readRecordLayerLine(run, frame)) {
        frame.outcome = DisFrame::Fail;
        return frame;
    }
    resolveRecordLayer(run, frame);
    return frame;
}

void claimRecordLayer(DisRun& run, const DisRecordFrame& frame)
{
    if (frame.outcome == DisFrame::Generate && frame.layerToMake) addPendingLayer(run.context, *frame.layerToMake);
}

void drawFixedPointMarker(ParObjContext& context, const AAR_LAYERC& layers)
{
    const int k = context.objectClass;
    // Objects of class 13 and of classes 21 to 26 get no marker.
    if (k == 13 || (k >= 21 && k <= 26)) return;
    std::string layer = kFixedPointLayer;
    if (!ensureLayerExists(layer, layers, false, 0.0, false, nullptr)) return;
    double side = 10.0;
    getSetupReal(kSetupFixedPointSide, side);
    double p[3];
    getActiveFixedPoint(context, p);
    // The marker is centred on the active fixed point at height 0: with a side of 10 the corners
    // lie 5 to each side of it. The six lines are the four edges and both diagonals.
    const double h = side / 2.0;
    const double c[4][3] = {
        {p[0] - h, p[1] - h, 0.0}, {p[0] + h, p[1] - h, 0.0}, {p[0] + h, p[1] + h, 0.0}, {p[0] - h, p[1] + h, 0.0}};
    const int ends[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    for (const auto& e : ends)
        makeDisEntity(
            odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, 256, 10, c[e[0]], 11, c[e[1]], 39, 0.0, RTNONE));
}

int interpretDisSection(ParObjContext& context, const AAR_LAYERC& layers, DisExportTarget* target)
{
    if (!context.definitionFile || context.definitionFile->broken) return target ? 0 : kDisEndOfDefinition;
    DisRun run(context, layers, target);
    if (!target) {
        const double origin[3] = {0.0, 0.0, 0.0};
        // While this block is open, what the readers make through makeDisEntity is added to it, up
        // to the ENDBLK in finishSection.
        gcdbEntMake(nullptr); // nothing pending from elsewhere goes into this block
        if (makeDisEntity(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, 1, 10, origin, RTNONE)) != RTNORM)
            return kDisEndOfDefinition;
    }
    int result = 1;
    for (;;) {
        std::string word;
        // Each keyword line costs one unit of the budget. Running out of budget or of lines before
        // END gives the same result.
        if (!run.spend() || !readDefinitionLine(word, kSectionHeaderChars, run.file(), false)) {
            result = kDisEndOfDefinition;
            break;
        }
        word = withoutLineEnd(word);
        if (equalsNoCase(word, "END")) break;
        const Keyword* k = findKeyword(word, target != nullptr);
        // An unknown word is passed over without an error. The data lines of a record left out for
        // a target go the same way, each tried as a keyword in turn.
        if (!k) continue;
        int r = kDisDone;
        if (equalsNoCase(k->word, "SERIE")) {
            const double o[3] = {0.0, 0.0, 0.0};
            r = readDisSerieBlock(o, o, 0.0, true, run);
            if (r < 0) {
                // The offset tells a failed series from a failed record: -1 becomes -101. A series
                // that succeeds sets the section's result, which other records leave alone.
                result = r - 100;
                break;
            }
            result = r;
            continue;
        }
        r = k->reader ? k->reader(run) : readDisRuotaBlock(run);
        if (r < 0) {
            // A failed rotation block is reported as -2 whatever its own code was, while a
            // record's code is passed on unchanged.
            result = k->reader ? r : -2;
            break;
        }
    }
    // With a target no block was opened, so there is nothing to close, and 0 is returned even
    // after an error.
    if (target) return 0;
    return finishSection(run, result);
}
