/*
 * Builds a table out of data attached to drawing objects: a head block, a block per row and an
 * optional total, or the same rows as lines of a text file. cmdTABDATI takes an old table or a
 * model name; insertGenericTableHead then reads the model, collects the records and writes the
 * head, after which the old rows are replaced and the total follows. cmdXDATI reads the same model
 * settings, so its lines are merged and sorted like the table. One context is held at a time, and
 * names of replaced blocks gather until the final purge.
 */
#include "quantities/generic_tables.h"
#include "quantities/schedule_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/deffile.h"
#include "parobj/expr.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_input.h"
#include "parobj/varsection.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "rooms/room_extract.h"

namespace {

constexpr int kSetupLastTableModel = 200; // ULTIMO_FTABELLA
constexpr const char* kDefaultTableModel = "RIEPILOGO";
constexpr const char* kTemplate = "EDFXGEN.DEX";
constexpr const char* kMsgRowFailed = "\nErrore nella generazione del record della tabella";

void setReal(ParObjContext& c, int n, double v) { setVariable(n, kVarReserved, 0, 'R', {}, v, {}, 0, 0, c.variables); }
void setText(ParObjContext& c, int n, const std::string& t)
{
    setVariable(n, kVarReserved, 0, 'S', {}, 0.0, t, 0, 0, c.variables);
}
void putVariable(ParObjVariableList& list, int n, char type, double value, const std::string& text)
{
    setVariable(n, kVarReserved, 0, type, {}, value, text, 0, 0, list);
}

double numberOf(const resbuf* r)
{
    // Only reals (1040) and short integers (1070) count as numbers; a null item or another type
    // gives 0.
    if (!r) return 0.0;
    if (r->restype == 1040) return r->resval.rreal;
    if (r->restype == 1070) return r->resval.rint;
    return 0.0;
}

// A head's items, of whichever kind it is; null when the entity is no head.
const resbuf* headItems(const resbuf* list, bool& summary)
{
    summary = false;
    if (const resbuf* items = applicationItems(list, kAppGenericHead)) return items;
    // A generic head without items ends the search here, so that it is not taken for a summary
    // head.
    if (findXdataApp(const_cast<resbuf*>(list), kAppGenericHead)) return nullptr;
    summary = true;
    return applicationItems(list, kAppSummaryHead);
}
bool isHead(const resbuf* list)
{
    return findXdataApp(const_cast<resbuf*>(list), kAppGenericHead) ||
           findXdataApp(const_cast<resbuf*>(list), kAppSummaryHead);
}

OdRbList headList(const ads_name e)
{
    // Xdata is fetched for one application at a time: the generic head is tried first, and the
    // summary head only when that one is not there.
    OdRbList list(getEntityXdata(e, kAppGenericHead));
    if (!list || !findXdataApp(list.get(), kAppGenericHead)) list.reset(getEntityXdata(e, kAppSummaryHead));
    return list;
}

// A variable's key for sorting and merging: its text folded and its value (empty and 0 when
// the record lacks it).
struct Key {
    std::string text;
    double value = 0.0;
};
Key keyOf(const GenericTableRecord& r, int n)
{
    const ParObjVariable* v = r.variables.find(n);
    return v ? Key{foldCaseUtf8(v->text), v->value} : Key{};
}
int compareKeys(const Key& a, const Key& b)
{
    // Text decides first and the value only between equal texts. Values no further apart than
    // gTolerance count as equal.
    if (const int t = a.text.compare(b.text); t != 0) return t < 0 ? -1 : 1;
    if (std::fabs(a.value - b.value) <= gTolerance) return 0;
    return a.value < b.value ? -1 : 1;
}

// The merge key of one common field: a text compares by its text, a real by its value, any
// other type agrees with every other; a missing field stands as an empty text and a zero.
Key mergeKeyOf(const GenericTableRecord& r, int n)
{
    const ParObjVariable* v = r.variables.find(n);
    if (!v) return {};
    if (v->type == 'S') return {foldCaseUtf8(v->text), v->value};
    if (v->type == 'R') return {v->text, v->value};
    return {};
}
struct MergeKeyLess {
    bool operator()(const std::vector<Key>& a, const std::vector<Key>& b) const
    {
        // Keys are compared field by field and the first difference decides. mergeRecords gives
        // its keys one entry per common field, so there the lengths do not matter.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (const int c = compareKeys(a[i], b[i]); c != 0) return c < 0;
        return a.size() < b.size();
    }
};

// Records that agree in the common fields become one row. `leaders` maps a key to the index of its
// group's first record in `merged`, and later records of the group are added to that one.
void mergeRecords(std::vector<GenericTableRecord>& records, const std::vector<int>& common)
{
    const std::set<int> isCommon(common.begin(), common.end());
    std::map<std::vector<Key>, std::size_t, MergeKeyLess> leaders;
    std::vector<GenericTableRecord> merged;
    for (GenericTableRecord& r : records) {
        std::vector<Key> key;
        key.reserve(common.size());
        for (int f : common) key.push_back(mergeKeyOf(r, f));
        // The key is complete before the record is moved into `merged`; emplace changes nothing
        // when the key is already there.
        auto [it, fresh] = leaders.emplace(std::move(key), merged.size());
        if (fresh) {
            merged.push_back(std::move(r));
            continue;
        }
        GenericTableRecord& leader = merged[it->second];
        // Reals outside the common fields are summed: 2, 3 and 4 in one group give 9. A real that
        // the leader lacks is not added to it.
        for (const ParObjVariable& v : r.variables)
            if (v.type == 'R' && !isCommon.count(v.number))
                if (ParObjVariable* mine = leader.variables.find(v.number)) mine->value += v.value;
        ++leader.count;
    }
    for (GenericTableRecord& r : merged) {
        // A common real is equal throughout the group, so its total is the value times the count:
        // 1.5 in a group of 3 becomes 4.5.
        for (int f : common)
            if (ParObjVariable* v = r.variables.find(f); v && v->type == 'R') v->value *= r.count;
        // Variable 58 is written last because the sums above may have touched it; it ends up as
        // the count of the group.
        putVariable(r.variables, 58, 'R', r.count, {});
    }
    // Each group's first record went to the front of the result in turn.
    std::reverse(merged.begin(), merged.end());
    records = std::move(merged);
}

// Fixed positions: each record that has one becomes the k-th row (the free records before it in
// their order), the smallest first so that a later one never pushes an earlier one down; one
// beyond the rows comes last. Two records of one position follow each other, after a message.
void placeFixedPositions(std::vector<GenericTableRecord>& records)
{
    // These hold indices, so the records stay where they are until they are moved into `out`. A
    // position of 0 or below means none.
    std::vector<std::size_t> fixed, free;
    for (std::size_t i = 0; i < records.size(); ++i) (records[i].position > 0 ? fixed : free).push_back(i);
    if (fixed.empty()) return;
    std::stable_sort(fixed.begin(), fixed.end(),
                     [&](std::size_t a, std::size_t b) { return records[a].position < records[b].position; });
    // The test holds at the last record of a run of equal positions, so 4, 4, 4 gives one message
    // and not two.
    for (std::size_t f = 1; f < fixed.size(); ++f)
        if (records[fixed[f]].position == records[fixed[f - 1]].position &&
            (f + 1 == fixed.size() || records[fixed[f + 1]].position != records[fixed[f]].position))
            gcutPrintf("\nPiù oggetti hanno la posizione fissa %d nella tabella", records[fixed[f]].position);
    std::vector<GenericTableRecord> out;
    out.reserve(records.size());
    std::size_t next = 0;
    // With free records A, C, D and B fixed at 3, A and C fill the first two rows, B becomes the
    // third and D follows. When the free ones run out early, the fixed record just comes next.
    for (std::size_t f : fixed) {
        const std::size_t k = static_cast<std::size_t>(records[f].position);
        while (out.size() + 1 < k && next < free.size()) out.push_back(std::move(records[free[next++]]));
        out.push_back(std::move(records[f]));
    }
    while (next < free.size()) out.push_back(std::move(records[free[next++]]));
    records = std::move(out);
}

} // namespace

// Merges, sorts, then places the fixed positions, in that order: merging needs the records as
// collected, and sorting last would move the fixed ones away again. Without a primary field the
// secondary one is ignored.
int arrangeGenericRecords(std::vector<GenericTableRecord>& records, const std::vector<int>& common, int primary,
                          bool primaryAscending, int secondary, bool secondaryAscending)
{
    if (!common.empty()) mergeRecords(records, common);
    if (primary != 0) {
        // The sort keys are computed once and stay tied to the original indices. For that reason
        // indices are sorted below and the records moved only afterwards.
        std::vector<Key> first, second;
        first.reserve(records.size());
        for (const GenericTableRecord& r : records) first.push_back(keyOf(r, primary));
        if (secondary != 0)
            for (const GenericTableRecord& r : records) second.push_back(keyOf(r, secondary));
        std::vector<std::size_t> order(records.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int p = compareKeys(first[a], first[b]);
            if (p != 0) return primaryAscending ? p < 0 : p > 0;
            // Records with equal keys are reported as neither before nor after each other, so the
            // stable sort keeps their order.
            if (secondary == 0) return false;
            const int s = compareKeys(second[a], second[b]);
            return secondaryAscending ? s < 0 : s > 0;
        });
        std::vector<GenericTableRecord> sorted;
        sorted.reserve(records.size());
        for (std::size_t i : order) sorted.push_back(std::move(records[i]));
        records = std::move(sorted);
    }
    placeFixedPositions(records);
    int last = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        GenericTableRecord& r = records[i];
        // A fixed record shows its own position even beyond the rows: two free records and one
        // fixed at 10 are numbered 1, 2 and 10, and the result is 10. An empty list gives 0.
        r.rowNumber = r.position > 0 ? r.position : static_cast<int>(i + 1);
        last = r.rowNumber;
    }
    return last;
}

bool genericTableExists(const std::string& name, bool summary)
{
    const char* app = summary ? kAppSummaryHead : kAppGenericHead;
    for (const EntityName& h : entitiesWithApplication(app)) {
        const ads_name e{h.first, h.second};
        OdRbList list(getEntityXdata(e, app));
        const resbuf* items = applicationItems(list.get(), app);
        // A head's items begin with the model name, followed by the table name, which is compared
        // here without regard to case.
        if (items && equalsNoCase(itemText(items->rbnext), name)) {
            highlightEntity(e, 0);
            return true;
        }
    }
    return false;
}

// ---- the table --------------------------------------------------------------------------------

CABACHIGENERICI::~CABACHIGENERICI()
{
    // Commands that return early, as cmdXDATI does on a faulty definition, leave their context to
    // be freed here.
    if (context) freeParObjContext(context);
}

const AAR_LAYERC& CABACHIGENERICI::layerDefinitions()
{
    // The layer definitions are read at the first request and kept, so the head, the rows and the
    // total share one reading.
    if (!layersRead_) {
        readSupportLayerDefs(layers_);
        layersRead_ = true;
    }
    return layers_;
}

// The common start for row and total blocks. Both take the head's insertion point, so
// insertGenericTableHead must have stored it first.
std::unique_ptr<ParObjContext> CABACHIGENERICI::blockContext(const std::string& definition)
{
    std::unique_ptr<ParObjContext> c = createParObjContext(definition);
    c->baseElevation = 0.0;
    c->askParametersAtPlacement = 1;
    c->mode = 5;
    c->pointPrompt.clear();
    fillSystemVariables(*c);
    setLabelVariables(*c, "");
    for (int i = 0; i < 3; ++i) c->insertionPoint[i] = insertionPoint[i];
    return c;
}

int CABACHIGENERICI::pickGenericTable()
{
    // Without a head in the drawing there is nothing to pick, and the caller goes straight on to a
    // new table.
    if (!drawingHasApplication(kAppGenericHead) && !drawingHasApplication(kAppSummaryHead)) return 0;
    for (;;) {
        ads_name e;
        double at[3];
        const int st = gcedEntSel("\nSelezionare tabella dati da ricalcolare o Invio per inserirne una nuova:", e, at);
        if (st == RTCAN) return -1;
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        // Cancel is -1 and ends the command. Enter gives 0, and so does an object that is no
        // table, after a message; the caller then asks for a model.
        if (st != RTNORM) return 0;
        OdRbList list = headList(e);
        bool isSummary = false;
        const resbuf* items = headItems(list.get(), isSummary);
        if (!list || !isHead(list.get()) || !items) {
            gcutPrintf("\nL'oggetto selezionato non è una tabella distinta o di riepilogo");
            return 0;
        }
        oldHead = EntityName(e[0], e[1]);
        insertionPointOf(list.get(), insertionPoint);
        modelName = itemText(items);
        tableName = itemText(items->rbnext);
        // Model, table name and row definition come first; the loop then reads pairs of a variable
        // number and its value, and stops at the next application name.
        const resbuf* p = items->rbnext ? items->rbnext->rbnext : nullptr;
        for (p = p ? p->rbnext : nullptr; p && p->restype == 1070 && p->rbnext && p->rbnext->restype != 1001;
             p = p->rbnext->rbnext) {
            // The number selects the slot: 82 goes to headTexts[2] and 87 to headReals[2]. Other
            // numbers are skipped.
            const int n = p->resval.rint;
            if (n >= 80 && n <= 84) headTexts[n - 80] = itemText(p->rbnext);
            else if (n >= 85 && n <= 89) headReals[n - 85] = numberOf(p->rbnext);
        }
        return 1;
    }
}

// A model without the section is valid and gives an empty list, so no merging takes place. A line
// that is not "$" with a number, or a section without its end line, gives -1.
int CABACHIGENERICI::readCommonFields(ParObjContext& c)
{
    commonFields.clear();
    if (!c.definitionFile) return 1;
    DefinitionFileLines& file = *c.definitionFile;
    if (findDefinitionSection("CAMPICOMUNI", file, true) != 1) return 1;
    std::string line;
    while (readDefinitionLine(line, kDefinitionLineChars, file, false)) {
        std::string word(line);
        while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
        if (startsWithNoCase(word, "END_CAMPICO")) return 1;
        int n = 0;
        std::size_t i = 1;
        if (word.empty() || word[0] != '$' || !scanCInt(word, i, n)) return -1;
        commonFields.push_back(n);
    }
    return -1;
}

// The model gives a sort field as a signed number in a text: "57" sorts by variable 57 upwards,
// "-57" downwards. A text without a number, or 0, means no sorting.
void CABACHIGENERICI::readSortVariables(const ParObjContext& c)
{
    auto read = [&c](int n, int& var, bool& ascending) {
        var = 0;
        ascending = true;
        const std::string t = variableText(c, n);
        std::size_t i = 0;
        while (i < t.size() && t[i] == ' ') ++i;
        int v = 0;
        if (!scanCInt(t, i, v)) return;
        var = std::abs(v);
        ascending = v > 0;
    };
    read(11103, primarySort, primaryAscending);
    read(11104, secondarySort, secondaryAscending);
}

int CABACHIGENERICI::collectGenericRecords(const std::string& name)
{
    records.clear();
    for (const EntityName& o : entitiesWithApplication(kAppGenericObject)) {
        const ads_name e{o.first, o.second};
        OdRbList list(getEntityXdata(e, kAppGenericObject));
        const resbuf* r = applicationItems(list.get(), kAppGenericObject);
        // The second item of an object is its table name, the one stored below as variable 11097.
        if (!r || !r->rbnext || !equalsNoCase(itemText(r->rbnext), name)) continue;
        GenericTableRecord rec;
        // Each object starts with a count of 1; mergeRecords replaces it by the size of the group.
        putVariable(rec.variables, 58, 'R', 1.0, {});
        // The leading items carry no numbers of their own; their place in the list decides which
        // variable they become.
        const int fixedOrder[] = {57, 11097, 59, 11104, 14};
        for (int n : fixedOrder) {
            if (!r || r->restype == 1001) break;
            putVariable(rec.variables, n, 'S', 0.0, itemText(r));
            r = r->rbnext;
        }
        if (r && r->restype != 1001) {
            // The item after the leading texts is the fixed position, cut to a whole number: 2.9
            // becomes 2.
            rec.position = static_cast<int>(std::trunc(numberOf(r)));
            r = r->rbnext;
        }
        // The rest are pairs of a number and a value. The loop stops at the next application, so
        // foreign xdata is not read.
        for (; r && r->restype == 1070 && r->rbnext && r->rbnext->restype != 1001; r = r->rbnext->rbnext) {
            const resbuf* v = r->rbnext;
            if (v->restype == 1000) putVariable(rec.variables, r->resval.rint, 'S', 0.0, itemText(v));
            else putVariable(rec.variables, r->resval.rint, 'R', numberOf(v), {});
        }
        records.push_back(std::move(rec));
    }
    // Each record went to the front of the list.
    std::reverse(records.begin(), records.end());
    if (records.empty()) return 0;
    return arrangeGenericRecords(records, commonFields, primarySort, primaryAscending, secondarySort,
                                 secondaryAscending);
}

void CABACHIGENERICI::setRecordVariables()
{
    ParObjContext& c = *context;
    setLabelVariables(c, "");
    // Without a current record only the label variables are reset.
    if (!current) return;
    for (const ParObjVariable& v : current->variables) putVariable(c.variables, v.number, v.type, v.value, v.text);
    // Set after the record's own variables so that the row number wins. In a model the same number
    // holds the primary sort field, see readSortVariables.
    setReal(c, 11103, current->rowNumber);
}

int CABACHIGENERICI::insertGenericTableHead(bool recompute)
{
    // An application must be registered before xdata can be written under its name.
    gcdbRegApp(kAppGenericHead);
    gcdbRegApp(kAppSummaryHead);
    context = createParObjContext(modelName);
    ParObjContext& c = *context;
    c.baseElevation = 0.0;
    if (recompute) {
        c.askParametersAtPlacement = 1;
        c.keepPlacement = 1;
    }
    c.pointPrompt = "\nPunto di inserimento della tabella:";
    c.pointJigFlag = 0;
    c.repeatInsertion = 0;
    c.mode = 5;
    fillSystemVariables(c);
    setLabelVariables(c, "");
    if (recompute) {
        // On a recalculation the old table's values are in the context before the definition is
        // read, and no parameters are asked for.
        for (int i = 0; i < 3; ++i) c.insertionPoint[i] = insertionPoint[i];
        setText(c, 11097, tableName);
        for (int k = 0; k < 5; ++k) setText(c, 80 + k, headTexts[k]);
        for (int k = 0; k < 5; ++k) setReal(c, 85 + k, headReals[k]);
    }
    auto fail = [this] {
        freeParObjContext(context);
        return 0;
    };
    // A name that is not a bare file name is not opened and is reported like a missing definition.
    const int loaded = isBareFileName(modelName) ? loadDefinitionFile(c, modelName) : 0;
    if (loaded == 0) gcutPrintf("\n%s(.txt) !%s", modelName.c_str(), kMsgNoDefinition);
    if (loaded != 1) return fail();
    if (const int n = readVarSection(!recompute, c); n != 0) {
        gcutPrintf("\n%s: VAR(%d)/CAMPICOMUNI", kMsgSyntax, n);
        return fail();
    }
    if (readCommonFields(c) < 0) {
        gcutPrintf("\n%s: VAR(%d)/CAMPICOMUNI", kMsgSyntax, 0);
        return fail();
    }
    readSortVariables(c);
    rowDefinition = variableText(c, 38);
    totalDefinition = variableText(c, 39);
    // The rows cannot be built without a row definition, so the head is not written either; a
    // total definition may be missing.
    if (rowDefinition.empty()) return fail();
    deriveObjectClass(c);
    if (!recompute) {
        if (askParObjParameters(c) < 0) return fail();
        tableName = variableText(c, 11097);
        // Rows and totals are found again by table name and kind, so a second table with the same
        // pair would share them.
        if (genericTableExists(tableName, summary())) {
            gcutPrintf("\nLa tabella >%s< esiste già", tableName.c_str());
            return fail();
        }
    }
    // The records are collected before the block is generated, because the head may show the row
    // count in variable 40.
    rowCount = collectGenericRecords(tableName);
    setReal(c, 40, rowCount);
    generateParObj(c, layerDefinitions(), nullptr);
    if (c.blockName.empty()) {
        freeParObjContext(context);
        gcutPrintf(kMsgRowFailed);
        return 0;
    }
    // Values are copied out of the context before it is freed. The xdata needs the head values,
    // and the rows and the total need the insertion point.
    for (int k = 0; k < 5; ++k) headTexts[k] = variableText(c, 80 + k);
    for (int k = 0; k < 5; ++k) headReals[k] = variableValue(c, 85 + k);
    for (int i = 0; i < 3; ++i) insertionPoint[i] = c.insertionPoint[i];
    const ads_name old{oldHead.first, oldHead.second};
    const bool erased = recompute && gcdbEntDel(old) == RTNORM;
    const std::string oldBlock = erased ? insertBlockName(old) : std::string();
    ensureLayerExists(layer, layerDefinitions(), false, 0.0, false, nullptr);
    c.rotation = 0.0;
    // The order model, table, row definition and then numbered pairs is what pickGenericTable and
    // cmdXDATI read back; change them together.
    OdRbList xdata(odutBuildList(1001, summary() ? kAppSummaryHead : kAppGenericHead, 1000, modelName.c_str(), 1000,
                                 tableName.c_str(), 1000, rowDefinition.c_str(), RTNONE));
    for (int n = 89; n >= 85; --n) xdata.append(odutBuildList(1070, n, 1040, headReals[n - 85], RTNONE));
    for (int n = 84; n >= 80; --n) xdata.append(odutBuildList(1070, n, 1000, headTexts[n - 80].c_str(), RTNONE));
    const int written = writeGeneratedInsert(c, layer, xdata.release());
    freeParObjContext(context);
    if (!written) {
        // gcdbEntDel on an erased entity restores it, so a failed recalculation leaves the old
        // head standing.
        if (erased) gcdbEntDel(old); // the old head back
        gcutPrintf(kMsgRowFailed);
        return 0;
    }
    // The old block is noted only after the new head has been written, as a restored head still
    // needs it.
    if (!oldBlock.empty()) replacedBlocks_.push_back(oldBlock);
    return 1;
}

void CABACHIGENERICI::eraseGenericRows()
{
    for (const EntityName& r : entitiesWithApplication(kAppGenericRow)) {
        const ads_name e{r.first, r.second};
        OdRbList list(getEntityXdata(e, kAppGenericRow));
        const resbuf* items = applicationItems(list.get(), kAppGenericRow);
        if (!items || !equalsNoCase(itemText(items), tableName)) continue;
        const resbuf* flag = items->rbnext;
        // The flag tells a summary table's rows from those of a generic table with the same name;
        // both name and kind must match.
        if (!flag || flag->restype != 1070 || (flag->resval.rint != 0) != summary()) continue;
        const std::string block = insertBlockName(e);
        if (gcdbEntDel(e) == RTNORM && !block.empty()) replacedBlocks_.push_back(block);
    }
}

int CABACHIGENERICI::insertGenericRow()
{
    gcdbRegApp(kAppGenericRow);
    context = blockContext(rowDefinition);
    ParObjContext& c = *context;
    setRecordVariables();
    auto fail = [this] {
        freeParObjContext(context);
        return 0;
    };
    // Results other than 0 and 1 also end the row. The message for a missing definition is then
    // printed only when the name is not a bare file name.
    const int loaded = definitions_.load(c, rowDefinition);
    if (loaded == 0 || (loaded < 0 && !isBareFileName(rowDefinition))) {
        gcutPrintf("\n%s(.txt) !%s", rowDefinition.c_str(), kMsgNoDefinition);
        return fail();
    }
    if (loaded != 1) return fail();
    if (const int n = readVarSection(true, c); n != 0) {
        gcutPrintf("\n%s: VAR(%d)", kMsgSyntax, n);
        return fail();
    }
    deriveObjectClass(c);
    // In a record, variable 11104 names a drawing to be joined to the row, whereas in a model it
    // is the secondary sort field. A drawing that cannot be joined drops the row.
    const std::string include = variableText(c, 11104);
    if (!include.empty() && !joinIncludedDrawing(c, include, definitions_)) return fail();
    generateParObj(c, layerDefinitions(), nullptr);
    // The head's point is set again after generation and just before writing, so the row goes in
    // there whatever the context holds by then.
    for (int i = 0; i < 3; ++i) c.insertionPoint[i] = insertionPoint[i];
    if (c.blockName.empty()) {
        freeParObjContext(context);
        gcutPrintf(kMsgRowFailed);
        return 0;
    }
    c.rotation = 0.0;
    ensureLayerExists(layer, layerDefinitions(), false, 0.0, false, nullptr);
    const int written = writeGeneratedInsert(
        c, layer, odutBuildList(1001, kAppGenericRow, 1000, tableName.c_str(), 1070, summary() ? 1 : 0, RTNONE));
    freeParObjContext(context);
    if (!written) gcutPrintf(kMsgRowFailed);
    return written;
}

void CABACHIGENERICI::insertGenericTotal()
{
    gcdbRegApp(kAppGenericTotal);
    EntityName old{0, 0};
    for (const EntityName& t : entitiesWithApplication(kAppGenericTotal)) {
        const ads_name e{t.first, t.second};
        OdRbList list(getEntityXdata(e, kAppGenericTotal));
        const resbuf* items = applicationItems(list.get(), kAppGenericTotal);
        if (!items || !equalsNoCase(itemText(items), tableName)) continue;
        const resbuf* flag = items->rbnext;
        if (!flag || flag->restype != 1070 || (flag->resval.rint != 0) != summary()) continue;
        old = t;
        break;
    }
    const ads_name oldName{old.first, old.second};
    const bool hadOld = old != EntityName(0, 0);
    const std::string oldBlock = hadOld ? insertBlockName(oldName) : std::string();
    // The old total is erased before the new one is generated; its name is kept so that it can be
    // restored below.
    if (hadOld) gcdbEntDel(oldName);

    context = blockContext(totalDefinition);
    ParObjContext& c = *context;
    setReal(c, 40, rowCount);
    // The sums are set after the row count, so a summed variable 40 would replace it.
    for (const ParObjVariable& s : sums) setReal(c, s.number, s.value);
    if (isBareFileName(totalDefinition)) insertParObj(c, nullptr, nullptr, true);
    int written = 0;
    if (c.blockName.empty()) {
        gcutPrintf("\nErrore nella generazione del report totale");
    } else {
        for (int i = 0; i < 3; ++i) c.insertionPoint[i] = insertionPoint[i];
        c.rotation = 0.0;
        ensureLayerExists(layer, layerDefinitions(), false, 0.0, false, nullptr);
        written = writeGeneratedInsert(
            c, layer, odutBuildList(1001, kAppGenericTotal, 1000, tableName.c_str(), 1070, summary() ? 1 : 0, RTNONE));
    }
    freeParObjContext(context);
    if (!written && hadOld) gcdbEntDel(oldName); // the old total back rather than none
    if (written && !oldBlock.empty()) replacedBlocks_.push_back(oldBlock);
}

void CABACHIGENERICI::purgeReplacedBlocks()
{
    // This has to come after the old inserts are erased, since a block that is still referenced
    // cannot be removed.
    purgeUnreferencedAnonymousBlocks(replacedBlocks_);
    replacedBlocks_.clear();
}

// ---- commands ---------------------------------------------------------------------------------

void cmdTABDATI()
{
    CABACHIGENERICI g;
    const int picked = g.pickGenericTable();
    if (picked < 0) return;
    if (picked == 0) {
        std::string last;
        if (!getSetupString(kSetupLastTableModel, last) || last.empty()) last = kDefaultTableModel;
        char prompt[400];
        std::snprintf(prompt, sizeof prompt, "\nNome modello tabella <%s>:", last.c_str());
        char answer[260] = {};
        if (gcedGetString(0, prompt, answer, sizeof answer) != RTNORM) return;
        // A typed model name becomes the next default at once, even if the table is not built
        // afterwards.
        if (answer[0]) setSetupString(kSetupLastTableModel, answer);
        g.modelName = answer[0] ? std::string(answer) : last;
        g.oldHead = EntityName(0, 0);
    }
    // The head goes first because it fills the records, the row definition and the insertion
    // point. If it fails, the old rows have not been touched.
    if (!g.insertGenericTableHead(picked == 1)) return;
    g.eraseGenericRows();
    for (const GenericTableRecord& r : g.records) {
        // `current` points into g.records, so that list must stay unchanged during the loop; the
        // pointer is cleared afterwards.
        g.current = &r;
        g.insertGenericRow();
    }
    g.current = nullptr;
    if (!g.totalDefinition.empty()) {
        g.sums.clear();
        for (const GenericTableRecord& r : g.records)
            for (const ParObjVariable& v : r.variables) {
                if (v.type != 'R') continue;
                // A variable enters the sums at 0 when it is first met: 2.0 in one row and 3.5 in
                // another give 5.5. Texts are left out.
                ParObjVariable* s = g.sums.find(v.number);
                if (!s) s = &setVariable(v.number, kVarReserved, 0, 'R', {}, 0.0, {}, 0, 0, g.sums);
                s->value += v.value;
            }
        g.insertGenericTotal();
    }
    g.purgeReplacedBlocks();
}

namespace {

// EDFXGEN.DEX: a field is "$", a variable number of any length, "." and two characters.
bool expandGenericTemplate(const std::string& pattern, const ParObjContext& c, std::string& out)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '$') {
            out += pattern[i];
            continue;
        }
        // For "$11103.00;" the dot is at 6, the field is "11103.00" and the loop goes on at the
        // semicolon. A "$" with no dot after it makes the whole template invalid.
        const std::size_t dot = pattern.find('.', i + 1);
        if (dot == std::string::npos) return false;
        const std::string field = pattern.substr(i + 1, dot + 3 - (i + 1));
        // The limit keeps the index inside the pattern when the last field is cut short.
        i = std::min(dot + 2, pattern.size() - 1);
        int variable = 0, decimals = 0;
        if (!readVariableAndDecimals(field, variable, decimals)) return false;
        const ParObjVariable* v = c.variables.find(variable);
        if (!v) return false;
        out += formatTemplateValue(*v, decimals, insideQuotes(out));
    }
    return true;
}

} // namespace

void cmdXDATI()
{
    int scale = 0;
    getSetupShort(kSetupSFATSCALA, scale);
    std::string pattern;
    if (!readExtractionTemplate(kTemplate, pattern)) return;
    std::string path;
    if (!askExtractionFile("csv", path)) return;
    // The file is written once the records are known: a pick that is no table leaves none.
    ads_name e;
    double at[3];
    if (gcedEntSel("\nSelezionare una tabella da estrarre:", e, at) != RTNORM) return;
    OdRbList list = headList(e);
    bool isSummary = false;
    const resbuf* items = headItems(list.get(), isSummary);
    if (!list || !isHead(list.get()) || !items) {
        gcutPrintf("\nL'oggetto selezionato non è una tabella dati");
        return;
    }
    CABACHIGENERICI g;
    g.modelName = itemText(items);
    g.tableName = itemText(items->rbnext);
    // The row definition comes from the head's xdata, as stored when the table was last
    // calculated.
    g.rowDefinition = itemText(items->rbnext ? items->rbnext->rbnext : nullptr);

    // The model is read only for its common fields and sort fields, which have to be known before
    // the records are collected.
    g.context = createParObjContext(g.modelName);
    {
        ParObjContext& m = *g.context;
        const int loaded = isBareFileName(g.modelName) ? loadDefinitionFile(m, g.modelName) : 0;
        if (loaded == 0) gcutPrintf("\n%s(.txt) !%s", g.modelName.c_str(), kMsgNoDefinition);
        if (loaded != 1) return;
        if (const int n = readVarSection(false, m); n != 0) {
            gcutPrintf("\n%s: VAR(%d)/CAMPICOMUNI", kMsgSyntax, n);
            return;
        }
        if (g.readCommonFields(m) < 0) {
            gcutPrintf("\n%s: VAR(%d)/CAMPICOMUNI", kMsgSyntax, 0);
            return;
        }
        g.readSortVariables(m);
        freeParObjContext(g.context);
    }
    // A table without objects still produces a file, an empty one, and reports 0 records.
    if (g.collectGenericRecords(g.tableName) == 0 && g.records.empty()) {
        writeHostTextFile(path, "");
        gcutPrintf("\nEstratti %d record", 0);
        return;
    }
    g.context = createParObjContext(g.rowDefinition);
    ParObjContext& c = *g.context;
    fillSystemVariables(c);
    const int loaded = isBareFileName(g.rowDefinition) ? loadDefinitionFile(c, g.rowDefinition) : 0;
    if (loaded == 0) gcutPrintf("\n%s(.txt) !%s", g.rowDefinition.c_str(), kMsgNoDefinition);
    if (loaded != 1) return;
    if (const int n = readVarSection(false, c); n != 0) {
        gcutPrintf("\n%s: VAR(%d)", kMsgSyntax, n);
        return;
    }
    setLabelVariables(c, "");
    std::string text;
    int written = 0;
    bool stopped = false;
    for (const GenericTableRecord& r : g.records) {
        g.current = &r;
        g.setRecordVariables();
        // Calculated variables depend on the record's values, so they are evaluated anew for each
        // record after these have been set.
        evaluateCalculatedVariables(c.variables, scale);
        std::string line;
        if (!expandGenericTemplate(pattern, c, line)) {
            stopped = true;
            break;
        }
        text += line + "\n";
        ++written;
    }
    g.current = nullptr;
    freeParObjContext(g.context);
    // The lines finished before a failing record are still written; the message then replaces the
    // count.
    if (!writeHostTextFile(path, text)) return;
    if (stopped)
        gcutPrintf("\nErrore nel file EDFXGEN.DEX oppure presenza di variabili non calcolate nel file record");
    else
        gcutPrintf("\n%d %s", written, "record estratti");
}
