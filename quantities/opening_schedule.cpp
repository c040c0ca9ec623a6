/*
 * Draws, totals and exports opening schedules, working from xdata stored on the openings, the
 * table heads, the rows and the totals. A CABACHI object carries the state of one table: its name,
 * floor level, insertion point, head handle and sums. The commands fill it from a picked head or
 * from the settings, read the .OA file that names the definitions, prepare the layer, and then
 * erase and rebuild rows or the total. Blocks of erased inserts are queued and purged at the end,
 * once their replacements exist. The extraction command takes the same variable numbering to a
 * text file instead of the drawing, and the service class offers the row steps to other callers,
 * which must begin with readScheduleDefinitionFile and end with finishSchedule.
 */
#include "quantities/opening_schedule.h"
#include "quantities/schedule_commands.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "projectdata/storey_layers.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "projectdata/wallutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/expr.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_regen.h"
#include "parobj/varsection.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "rooms/room_extract.h"

namespace {

constexpr int kSetupSuffixDoors = 116;   // SUFFISSOPORTA
constexpr int kSetupSuffixWindows = 117; // SUFFISSOFINES
constexpr int kSetupScheduleName = 118;  // NOMEFILEOA
constexpr const char* kDefaultScheduleName = "EDFXOA01";
constexpr const char* kTemplate = "EDFXABC.DEX";
constexpr std::size_t kLayoutLineChars = 79;

// Positions in the opening's group, the application name being the first.
constexpr int kItemFamily = 3, kItemRoomValue = 7, kItemCode = 9, kItemGlass = 12, kItemLighting = 14,
              kItemRowIndex = 23, kItemLast = 24;
// The opening's items map onto variables in order: position 2, the first item after the
// application name, gives variable 57, so position p gives 55 + p up to position 23, variable 78.
// Position 24 jumps to 88, because 79 to 87 belong to the table's own texts and reals.
constexpr int kFirstRowVariable = 57, kLastItemVariable = 88;

// Falls back to the default name when the setting is absent or blank, so callers get a name to
// look up in either case.
std::string scheduleNameSetting()
{
    std::string name;
    if (!getSetupString(kSetupScheduleName, name) || name.empty()) name = kDefaultScheduleName;
    return name;
}

// A floor level that is not set counts as 0.0.
double currentFloorLevel()
{
    double level = 0.0;
    return getSetupReal(kSetupSQPAV, level) ? level : 0.0;
}

// The item at a position of a group (its items after the 1001), or null past its end.
const resbuf* itemAt(const resbuf* items, int position)
{
    // Counting starts at 2 because the pointer already stands on the first item after the 1001.
    // For position 3 the loop takes one step; a 1001 on the way means the next application's group
    // has begun, so the result is null.
    const resbuf* r = items;
    for (int k = 2; r && r->restype != 1001 && k < position; ++k) r = r->rbnext;
    return r && r->restype != 1001 ? r : nullptr;
}
resbuf* itemAt(resbuf* items, int position)
{
    return const_cast<resbuf*>(itemAt(static_cast<const resbuf*>(items), position));
}

// Accepts the three numeric xdata types. A missing item or a text gives 0.0, so an opening with a
// short group adds nothing to the sums.
double numberOf(const resbuf* r)
{
    if (!r) return 0.0;
    if (r->restype == 1040) return r->resval.rreal;
    if (r->restype == 1070) return r->resval.rint;
    if (r->restype == 1071) return static_cast<double>(r->resval.rlong);
    return 0.0;
}

bool floorLevelOf(const ads_name e, double& level) { return getEntityFloorLevel(e, level, nullptr, false) != 0; }

void setReal(ParObjContext& c, int n, double v) { setVariable(n, kVarReserved, 0, 'R', {}, v, {}, 0, 0, c.variables); }
void setText(ParObjContext& c, int n, const std::string& t)
{
    setVariable(n, kVarReserved, 0, 'S', {}, 0.0, t, 0, 0, c.variables);
}

// The row and total xdata: a handle names the head they belong to (none in older drawings).
std::optional<std::string> handleOf(const resbuf* r)
{
    // The scan ends at the next 1001, so a handle stored by another application on the same entity
    // is not taken for the head's.
    for (; r && r->restype != 1001; r = r->rbnext)
        if (r->restype == 1005 && r->resval.rstring) return std::string(r->resval.rstring);
    return std::nullopt;
}

// A row or total belongs to this table: its head's handle when it names one, else (a row of
// an older drawing) the family and the floor level.
bool belongsToTable(const CABACHI& t, const resbuf* items, const ads_name e)
{
    // A stored handle settles the matter alone: the floor level is not consulted, and a table
    // without a head handle does not claim rows that name one.
    if (const auto h = handleOf(items)) return !t.headHandle.empty() && equalsNoCase(*h, t.headHandle);
    double level = 0.0;
    return floorLevelOf(e, level) && sameFloorLevel(level, t.floorLevel);
}

} // namespace

// ---- the schedule -----------------------------------------------------------------------------

CABACHI::CABACHI() = default;

// Frees a context still held when a command returns early, as the extraction does when the row
// definition fails to load.
CABACHI::~CABACHI()
{
    if (context) freeParObjContext(context);
}

// Reads the layer definitions on first use and keeps them for the life of the object, so that
// writing many rows does not repeat the reading.
const AAR_LAYERC& CABACHI::layerDefinitions()
{
    if (!layersRead_) {
        readSupportLayerDefs(layers_);
        layersRead_ = true;
    }
    return layers_;
}

// Must succeed before rows or a total are written, since both go onto this layer. The floor level
// has to be set first because the layer is prepared for that level.
bool CABACHI::prepareLayer()
{
    layer = kScheduleLayer;
    return ensureLayerExists(layer, layerDefinitions(), true, floorLevel, false, nullptr);
}

// Finds the three definition names in the .OA file. Head and row are required, the total is
// optional, and the names are cleared first so that a failed read leaves none from an earlier one.
// Returns 1 on success and 0 otherwise.
int CABACHI::readScheduleDefinitionFile()
{
    headDefinition.clear();
    rowDefinition.clear();
    totalDefinition.clear();
    const std::string file = scheduleName + ".OA";
    std::string path;
    // The name must be a bare file name, so a setting or a head's xdata carrying a path is refused
    // before the search.
    if (!isBareFileName(scheduleName) || gcedFindFile(file.c_str(), path) != RTNORM) {
        gcutPrintf("\n%s: %s", file.c_str(), kMsgFileNotFoundShort);
        return 0;
    }
    std::vector<std::string> lines;
    if (!readTextFileLines(path, lines)) {
        gcutPrintf("\n%s: %s", scheduleName.c_str(), kMsgFileNotFoundShort);
        return 0;
    }
    bool ended = false;
    for (const std::string& whole : lines) {
        // Text beyond the 79th character of a line is ignored, so a name running past that point
        // would be cut.
        const std::string line = std::string(firstChars(whole, kLayoutLineChars));
        auto word = [&line] {
            // Takes what follows the four-character key up to the first blank or tab: "tab=HEAD1
            // note" gives "HEAD1". A blank right after the equals sign gives an empty name, which
            // for head or row fails the check further down.
            std::string w = line.substr(4);
            const std::size_t blank = w.find_first_of(" \t");
            if (blank != std::string::npos) w.resize(blank);
            return w;
        };
        if (startsWithNoCase(line, "tab="))
            headDefinition = word();
        else if (startsWithNoCase(line, "rec="))
            rowDefinition = word();
        else if (startsWithNoCase(line, "tot="))
            totalDefinition = word();
        else if (startsWithNoCase(line, "end")) {
            // The closing "end" is compulsory and lines after it are not read. A file without it
            // is rejected, without a message, even when the names were found.
            ended = true;
            break;
        }
    }
    if (!ended) return 0;
    if (headDefinition.empty() || rowDefinition.empty()) {
        gcutPrintf("\nIl file di definizione abaco infisso %s.oa non è corretto", scheduleName.c_str());
        return 0;
    }
    return 1;
}

// Fills the object from an existing head. The floor level comes from the name of the head's layer,
// the schedule name and first text from its xdata, and the rest from its parameter group. Fields
// may already be changed when it returns 0, so a caller that carries on must set them again.
int CABACHI::loadScheduleTable(const ads_name head)
{
    OdRbList list(getEntityXdata(head, kAppScheduleHead));
    const resbuf* items = applicationItems(list.get(), kAppScheduleHead);
    if (!list || !findXdataApp(list.get(), kAppScheduleHead)) {
        gcutPrintf("\nL'oggetto selezionato non è una tabella infissi");
        return 0;
    }
    const resbuf* layerItem = findResbufByCode(list.get(), 8);
    double level = 0.0;
    if (!layerItem || !layerItem->resval.rstring || !parseStoreyLayerName(layerItem->resval.rstring, level, nullptr)) {
        gcutPrintf("\nNon riesco a risalire alla quota pavimento della tabella");
        return 0;
    }
    floorLevel = level;
    scheduleName = itemText(items);
    texts[0] = itemText(items ? items->rbnext : nullptr);
    insertionPointOf(list.get(), insertionPoint);
    headHandle = entityHandle(head);

    OdRbList parameters(getEntityXdata(head, kAppParametri));
    const resbuf* p = applicationItems(parameters.get(), kAppParametri);
    if (!p) return 0;
    // The definition name and the seven fixed items come before the pairs.
    for (int k = 0; k < 8 && p && p->restype != 1001; ++k) p = p->rbnext;
    // Items come in pairs of variable number and value. The pairs 40, 3.0, 79, "A" set tableNumber
    // to 3 and texts[0] to "A"; numbers outside 40 and 79 to 87 are passed over. The loop ends at
    // the first item that is not a 1070 number or has no value after it in the group.
    for (; p && p->restype == 1070 && p->rbnext && p->rbnext->restype != 1001; p = p->rbnext->rbnext) {
        const int n = p->resval.rint;
        const resbuf* v = p->rbnext;
        if (n == 40) tableNumber = static_cast<int>(std::trunc(numberOf(v)));
        else if (n >= 79 && n <= 84) texts[static_cast<std::size_t>(n - 79)] = itemText(v);
        else if (n >= 85 && n <= 87) reals[static_cast<std::size_t>(n - 85)] = numberOf(v);
    }
    return 1;
}

// Returns 1 for a loaded table, -1 for a cancel, and 0 for the remaining cases: no schedule head
// in the drawing, Enter, or an object that does not load as a table.
int CABACHI::pickScheduleTable(const char* prompt)
{
    if (!drawingHasApplication(kAppScheduleHead)) return 0;
    for (;;) {
        ads_name e;
        double at[3];
        const int st = gcedEntSel(prompt, e, at);
        if (st == RTCAN) return -1;
        // ERRNO 7 means the pick hit nothing, so the question is asked again; an empty answer has
        // another code and falls through to 0.
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st != RTNORM) return 0;
        return loadScheduleTable(e);
    }
}

// Places a new head interactively, then reads back from its variables what the rows need: the
// insertion point, the table number, the six texts and the three reals. The context is freed on
// each way out.
int CABACHI::insertScheduleTableHead()
{
    context = createParObjContext(headDefinition);
    ParObjContext& c = *context;
    c.baseElevation = floorLevel;
    c.askParametersAtPlacement = 0;
    c.pointPrompt = "\nPunto di inserimento dell'abaco infissi:";
    c.pointJigFlag = 0;
    c.mode = 5;
    fillSystemVariables(c);
    // Mode 1 sets the label variables alone, because the table number, point and texts are not
    // known until the head has been placed.
    setScheduleRowVariables(1);
    if (!isBareFileName(headDefinition)) {
        gcutPrintf("\n%s(.txt) !%s", headDefinition.c_str(), kMsgNoDefinition);
        freeParObjContext(context);
        return 0;
    }
    insertParObj(c, nullptr, nullptr, true);
    if (c.blockName.empty()) {
        freeParObjContext(context);
        gcutPrintf("\nErrore nella generazione della tabella abaco");
        return 0;
    }
    for (int i = 0; i < 3; ++i) insertionPoint[i] = c.insertionPoint[i];
    tableNumber = static_cast<int>(std::trunc(variableValue(c, 40)));
    for (int n = 79; n <= 84; ++n) texts[static_cast<std::size_t>(n - 79)] = variableText(c, n);
    for (int n = 85; n <= 87; ++n) reals[static_cast<std::size_t>(n - 85)] = variableValue(c, n);
    ads_name last{0, 0};
    // The new head is taken to be the drawing's last entity, so nothing else may be created
    // between its insertion and this call. Its handle is what ties rows and totals to the table.
    gcdbEntLast(last);
    headHandle = entityHandle(last);
    freeParObjContext(context);
    return 1;
}

// Erases the rows of this table's family that belongsToTable accepts. A block name is queued only
// when the erase succeeded; the block itself waits for purgeReplacedBlocks.
void CABACHI::eraseScheduleRows()
{
    for (const EntityName& r : entitiesWithApplication(kAppScheduleRow)) {
        const ads_name e{r.first, r.second};
        OdRbList list(getEntityXdata(e, kAppScheduleRow));
        const resbuf* items = applicationItems(list.get(), kAppScheduleRow);
        if (!equalsNoCase(itemText(items), family()) || !belongsToTable(*this, items, e)) continue;
        const std::string block = insertBlockName(e);
        if (gcdbEntDel(e) == RTNORM && !block.empty()) replacedBlocks_.push_back(block);
    }
}

// Sets the variables in layers by mode: 1 gives the labels only, 2 adds the table number and
// insertion point for a total, and 0 adds the opening's items and the table's texts and reals for
// a row. Mode 0 reads openingXdata, which the caller must have pointed at a live list.
void CABACHI::setScheduleRowVariables(int mode)
{
    ParObjContext& c = *context;
    setLabelVariables(c, scheduleName);
    if (mode == 1) return;
    setReal(c, 40, tableNumber);
    setReal(c, 55, insertionPoint[0]);
    setReal(c, 56, insertionPoint[1]);
    if (mode != 0) return;
    // Variable 88 is filled by the 23rd item only, so it is zeroed first. Without this a shorter
    // group would leave in place the value of the previous opening when one context serves
    // several, as in the extraction.
    setReal(c, 88, 0.0);
    int n = kFirstRowVariable;
    for (const resbuf* r = openingXdata; r && r->restype != 1001; r = r->rbnext) {
        if (r->restype == 1000) setText(c, n, itemText(r));
        else if (r->restype == 1040) setReal(c, n, r->resval.rreal);
        else if (r->restype == 1070) setVariable(n, kVarReserved, 0, 'I', {}, r->resval.rint, {}, 0, 0, c.variables);
        if (n == kLastItemVariable) break;
        // The number advances for an item of any type, even one that sets no variable, so later
        // items keep their places. After 78 it jumps to 88, leaving 79 to 87 for the table's
        // values set below.
        n = n == 78 ? kLastItemVariable : n + 1;
    }
    for (int k = 0; k < 6; ++k) setText(c, 79 + k, texts[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 3; ++k) setReal(c, 85 + k, reals[static_cast<std::size_t>(k)]);
}

std::unique_ptr<ParObjContext> CABACHI::rowContext(const std::string& definition)
{
    std::unique_ptr<ParObjContext> c = createParObjContext(definition);
    c->baseElevation = floorLevel;
    c->askParametersAtPlacement = 1;
    c->mode = 5;
    c->pointPrompt.clear();
    c->rotation = 0.0;
    fillSystemVariables(*c);
    return c;
}

// Generates one row from openingXdata and writes it at the table's insertion point. No offset is
// worked out here, so rows are set apart only by what the row definition does with its variables.
// Returns 0 on failure, with the context freed.
int CABACHI::insertScheduleRow()
{
    gcdbRegApp(kAppScheduleRow);
    context = rowContext(rowDefinition);
    ParObjContext& c = *context;
    setScheduleRowVariables(0);
    for (int i = 0; i < 3; ++i) c.insertionPoint[i] = insertionPoint[i];
    auto fail = [this] {
        freeParObjContext(context);
        return 0;
    };
    const int loaded = definitions_.load(c, rowDefinition);
    // A result of 1 is a loaded definition. Of the failures, 0 and a negative result for a name
    // that is not bare are reported here; other negative results end the row without a message
    // from this method.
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
    const std::string include = variableText(c, 76);
    // The include applies only when variable 35 reads "I" and variable 76 names a drawing; failing
    // to join it abandons the row.
    if (equalsNoCase(variableText(c, 35), "I") && !include.empty() && !joinIncludedDrawing(c, include, definitions_))
        return fail();
    generateParObj(c, layerDefinitions(), nullptr);
    if (c.blockName.empty()) {
        freeParObjContext(context);
        gcutPrintf("\nErrore nella generazione del record dell'infisso");
        return 0;
    }
    // Point and rotation are set again after generation, so the insert lands at the table's point
    // whatever the generation left in the context.
    for (int i = 0; i < 3; ++i) c.insertionPoint[i] = insertionPoint[i];
    c.rotation = 0.0;
    resbuf* xdata = headHandle.empty()
                        ? odutBuildList(1001, kAppScheduleRow, 1000, family().c_str(), RTNONE)
                        : odutBuildList(1001, kAppScheduleRow, 1000, family().c_str(), 1005, headHandle.c_str(), RTNONE);
    const int written = writeGeneratedInsert(c, layer, xdata);
    freeParObjContext(context);
    if (!written) gcutPrintf("\nErrore nella generazione del record dell'infisso");
    return written;
}

// Replaces the table's total, or adds one if there is none. rowCount and sums must be filled
// beforehand, since this method only writes them out.
void CABACHI::insertScheduleTotal()
{
    gcdbRegApp(kAppScheduleTotal);
    EntityName old{0, 0};
    for (const EntityName& t : entitiesWithApplication(kAppScheduleTotal)) {
        const ads_name e{t.first, t.second};
        OdRbList list(getEntityXdata(e, kAppScheduleTotal));
        const resbuf* items = applicationItems(list.get(), kAppScheduleTotal);
        double level = 0.0;
        if (!items || !floorLevelOf(e, level) || !sameFloorLevel(level, floorLevel)) continue;
        if (!equalsNoCase(itemText(items), scheduleName) || !equalsNoCase(itemText(items->rbnext), family())) continue;
        // A total that names another head is skipped. One without a handle, from an older drawing,
        // is accepted on level, schedule name and family alone.
        if (const auto h = handleOf(items); h && !equalsNoCase(*h, headHandle)) continue;
        old = t;
        break;
    }
    const ads_name oldName{old.first, old.second};
    const bool hadOld = old != EntityName(0, 0);
    const std::string oldBlock = hadOld ? insertBlockName(oldName) : std::string();
    // gcdbEntDel toggles: a second call on the same name restores the entity. The failure path
    // below relies on this, and so the old block is queued for purging only once the new total is
    // written.
    if (hadOld) gcdbEntDel(oldName);

    context = rowContext(totalDefinition);
    ParObjContext& c = *context;
    setScheduleRowVariables(2);
    setReal(c, 42, rowCount);
    // The totals reuse the numbers that the same items have in a row: family at position 3 is 58,
    // and the summed positions 7, 12 and 14 are 62, 67 and 69.
    setText(c, 58, family());
    setReal(c, 62, sums[0]);
    setReal(c, 67, sums[1]);
    setReal(c, 69, sums[2]);
    for (int i = 0; i < 3; ++i) c.insertionPoint[i] = insertionPoint[i];
    int written = 0;
    if (isBareFileName(totalDefinition)) insertParObj(c, nullptr, nullptr, true);
    if (c.blockName.empty()) {
        gcutPrintf("\nErrore nella generazione del report totale");
    } else {
        for (int i = 0; i < 3; ++i) c.insertionPoint[i] = insertionPoint[i];
        c.rotation = 0.0;
        resbuf* xdata = odutBuildList(1001, kAppScheduleTotal, 1000, scheduleName.c_str(), 1000, family().c_str(),
                                      RTNONE);
        if (!headHandle.empty()) {
            // The handle is appended after the two strings, so the schedule name and family keep
            // their places for the code that reads them by position; handleOf finds it by type.
            resbuf* tail = xdata;
            while (tail->rbnext) tail = tail->rbnext;
            tail->rbnext = odutBuildList(1005, headHandle.c_str(), RTNONE);
        }
        written = writeGeneratedInsert(c, layer, xdata);
        if (!written) gcutPrintf("\nErrore nella generazione del report totale");
    }
    freeParObjContext(context);
    if (!written && hadOld) gcdbEntDel(oldName); // the old total back rather than none
    if (written && !oldBlock.empty()) replacedBlocks_.push_back(oldBlock);
}

// Call after the new inserts are written. The list is emptied so that a later call does not try
// the same names again.
void CABACHI::purgeReplacedBlocks()
{
    purgeUnreferencedAnonymousBlocks(replacedBlocks_);
    replacedBlocks_.clear();
}

// Collects the openings whose floor level can be read and matches the given one. Families are not
// filtered here: callers compare the stored family themselves, and the extraction takes them all.
std::vector<ScheduledOpening> openingsOnFloor(double floorLevel)
{
    std::vector<ScheduledOpening> out;
    for (const EntityName& o : entitiesWithApplication(kAppScheduledOpening)) {
        const ads_name e{o.first, o.second};
        double level = 0.0;
        if (!floorLevelOf(e, level) || !sameFloorLevel(level, floorLevel)) continue;
        OdRbList list(getEntityXdata(e, kAppScheduledOpening));
        const resbuf* items = applicationItems(list.get(), kAppScheduledOpening);
        if (!items) continue;
        ScheduledOpening s{o, itemText(itemAt(items, kItemFamily)), {}};
        const int summed[3] = {kItemRoomValue, kItemGlass, kItemLighting};
        for (int k = 0; k < 3; ++k) s.summed[k] = numberOf(itemAt(items, summed[k]));
        out.push_back(std::move(s));
    }
    return out;
}

// ---- commands ---------------------------------------------------------------------------------

namespace {

// The rows of every opening of the table's family on its storey; the sums and count of those
// openings for the total.
void makeRows(CABACHI& t)
{
    t.sums = {};
    t.rowCount = 0;
    for (const ScheduledOpening& o : openingsOnFloor(t.floorLevel)) {
        if (!equalsNoCase(o.family, t.family())) continue;
        for (int k = 0; k < 3; ++k) t.sums[static_cast<std::size_t>(k)] += o.summed[k];
        ++t.rowCount;
        const ads_name e{o.entity.first, o.entity.second};
        OdRbList list(getEntityXdata(e, kAppScheduledOpening));
        // The pointer leads into a list that is freed at the end of this iteration, so it is reset
        // to null as soon as the row is done.
        t.openingXdata = applicationItems(list.get(), kAppScheduledOpening);
        t.insertScheduleRow();
        t.openingXdata = nullptr;
    }
}

// The table's total as it stands in the drawing, if it has one.
bool tableHasTotal(const CABACHI& t)
{
    for (const EntityName& n : entitiesWithApplication(kAppScheduleTotal)) {
        const ads_name e{n.first, n.second};
        OdRbList list(getEntityXdata(e, kAppScheduleTotal));
        const resbuf* items = applicationItems(list.get(), kAppScheduleTotal);
        if (!items || !equalsNoCase(itemText(items), t.scheduleName) || !equalsNoCase(itemText(items->rbnext), t.family()))
            continue;
        if (const auto h = handleOf(items)) {
            if (equalsNoCase(*h, t.headHandle)) return true;
            continue;
        }
        double level = 0.0;
        if (floorLevelOf(e, level) && sameFloorLevel(level, t.floorLevel)) return true;
    }
    return false;
}

} // namespace

// Recalculates a picked table or inserts a new one. Rows are erased and rebuilt in full, so
// openings added, removed or renumbered since the last run are taken in.
void cmdABC()
{
    CABACHI t;
    t.scheduleName = scheduleNameSetting();
    t.floorLevel = currentFloorLevel();
    const int picked = t.pickScheduleTable("\nSelezionare tabella infissi da ricalcolare o Invio per inserire una nuova:");
    if (picked < 0) return;
    if (picked == 0) {
        // The pick may have failed after loading part of a head, so name, level and handle go back
        // to their starting values before a new table is placed.
        t.scheduleName = scheduleNameSetting();
        t.floorLevel = currentFloorLevel();
        t.headHandle.clear();
    }
    if (!t.readScheduleDefinitionFile() || !t.prepareLayer()) return;
    if (picked == 0 && !t.insertScheduleTableHead()) return;
    t.eraseScheduleRows();
    makeRows(t);
    // A total is refreshed only if the table already has one; adding the first is left to
    // cmdTOTABC. It comes after makeRows, which supplies the sums and the count.
    if (!t.totalDefinition.empty() && tableHasTotal(t)) t.insertScheduleTotal();
    t.purgeReplacedBlocks();
}

void cmdTOTABC()
{
    CABACHI t;
    const int picked = t.pickScheduleTable("\nSelezionare la tabella per la quale calcolare il totale:");
    if (picked == 0) gcutPrintf("\nNon vi sono tabelle infissi nel disegno");
    if (picked <= 0) return;
    if (!t.readScheduleDefinitionFile() || !t.prepareLayer()) return;
    if (t.totalDefinition.empty()) {
        gcutPrintf("\nAl modello abaco selezionato non è associata la definizione di un totale");
        return;
    }
    // Repeats the summing of makeRows without inserting rows, so the table's existing rows stay as
    // they are.
    t.sums = {};
    t.rowCount = 0;
    for (const ScheduledOpening& o : openingsOnFloor(t.floorLevel)) {
        if (!equalsNoCase(o.family, t.family())) continue;
        for (int k = 0; k < 3; ++k) t.sums[static_cast<std::size_t>(k)] += o.summed[k];
        ++t.rowCount;
    }
    t.insertScheduleTotal();
    t.purgeReplacedBlocks();
}

// Numbers the openings in the order they are picked: starting at 5, three picks get 5, 6 and 7. A
// missed pick or a wrong object does not use up a number.
void cmdINDABC()
{
    const int rowToo = askYesNo("Si desidera cambiare anche l'indice di riga della tabella? <S>", 1);
    if (rowToo < 0) return;
    int number = 1;
    const int st = gcedGetInt("\nIndice di partenza per la numerazione <1>:", &number);
    if (st == RTNONE) number = 1;
    else if (st != RTNORM) return;
    AAR_LAYERC layers;
    readSupportLayerDefs(layers);
    for (;;) {
        char prompt[200];
        std::snprintf(prompt, sizeof prompt,
                      "\nSelezionare l'apertura alla quale assegnare il codice %d Invio per terminare:", number);
        ads_name e;
        double at[3];
        const int r = gcedEntSel(prompt, e, at);
        if (r == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (r != RTNORM) return;
        // The groups of all applications are fetched because the list is edited in place and
        // handed back whole to gcdbEntMod.
        OdRbList list(getEntityXdata(e, "*"));
        resbuf* app = findXdataApp(list.get(), kAppScheduledOpening);
        if (!app) {
            gcutPrintf("\nL'oggetto selezionato non è un'apertura");
            continue;
        }
        // A 1070 item holds 16 bits, so the stored value is limited: 40000 is stored as 32767,
        // although the prompt goes on counting from 40000.
        const int16_t value = static_cast<int16_t>(std::clamp(number, -32768, 32767));
        if (resbuf* code = itemAt(app->rbnext, kItemCode); code && code->restype == 1070) code->resval.rint = value;
        if (rowToo == 1)
            if (resbuf* row = itemAt(app->rbnext, kItemRowIndex); row && row->restype == 1070) row->resval.rint = value;
        gcdbEntMod(list.get());
        ++number;
        // Regenerated after the xdata is saved, so that the insert is rebuilt from the new number.
        regenerateParObjInsert(e, layers, nullptr, 0, nullptr, nullptr);
    }
}

namespace {

// The question is itself the print format, so it must contain exactly one %d, which receives the
// current value. Enter or a cancel leaves the setting unchanged.
void askStartingCode(int item, const char* question)
{
    int current = 0;
    getSetupShort(item, current);
    char prompt[200];
    std::snprintf(prompt, sizeof prompt, question, current);
    int value = 0;
    if (gcedGetInt(prompt, &value) == RTNORM) setSetupShort(item, static_cast<int16_t>(std::clamp(value, -32768, 32767)));
}

} // namespace

void cmdFABC() { askStartingCode(kSetupSuffixWindows, "Suffisso iniziale per codice finestre<%d>:"); }
void cmdPABC() { askStartingCode(kSetupSuffixDoors, "Suffisso iniziale per codice porte<%d>:"); }

namespace {

// The template expanded for the variables of a context: false at a field that does not read or
// names a missing variable. Opening schedules give a field six characters.
bool expandScheduleTemplate(const std::string& pattern, const ParObjContext& c, std::string& out)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '$') {
            out += pattern[i];
            continue;
        }
        const std::string field = pattern.substr(i + 1, 6);
        // Moves to the last character of the field, and the loop's own step then passes it: with
        // '$' at index 0 the field fills 1 to 6 and reading resumes at 7. At the end of the
        // pattern the field may be shorter.
        i += field.size();
        int variable = 0, decimals = 0;
        if (!readVariableAndDecimals(field, variable, decimals)) return false;
        const ParObjVariable* v = c.variables.find(variable);
        if (!v) return false;
        // Whether the value falls inside quotes is judged from the text produced so far, so the
        // output must be built from left to right.
        out += formatTemplateValue(*v, decimals, insideQuotes(out));
    }
    return true;
}

} // namespace

// Writes one expanded template per opening of the chosen floor, whatever its family. Nothing is
// drawn, so the layer is not prepared and a single context serves all the openings.
void cmdXABC()
{
    int scale = 0;
    getSetupShort(kSetupSFATSCALA, scale);
    std::string pattern;
    if (!readExtractionTemplate(kTemplate, pattern)) return;
    std::string path;
    if (!askExtractionFile("csv", path)) return;
    // The file is written once the records are known: a cancelled pick leaves none.
    CABACHI t;
    t.scheduleName = scheduleNameSetting();
    double level = currentFloorLevel();
    for (;;) {
        ads_name e;
        double at[3];
        const int st = gcedEntSel("\nSelezionare oggetto del piano da estrarre, Invio per piano attuale:", e, at);
        if (st == RTNONE || (st == RTERROR && sysVarInt("ERRNO") != 7)) break;
        if (st != RTNORM) return;
        if (floorLevelOf(e, level)) break;
        gcutPrintf("\nL'oggetto selezionato non individua un piano");
    }
    t.floorLevel = level;
    // With no scheduled opening in the whole drawing an empty file is still written, and the
    // definition files are not needed.
    if (entitiesWithApplication(kAppScheduledOpening).empty()) {
        writeHostTextFile(path, "");
        gcutPrintf("\nEstratti %d record", 0);
        return;
    }
    if (!t.readScheduleDefinitionFile()) return;
    t.context = createParObjContext(t.rowDefinition);
    ParObjContext& c = *t.context;
    fillSystemVariables(c);
    const int loaded = isBareFileName(t.rowDefinition) ? loadDefinitionFile(c, t.rowDefinition) : 0;
    if (loaded == 0) gcutPrintf("\n%s(.txt) !%s", t.rowDefinition.c_str(), kMsgNoDefinition);
    if (loaded != 1) return;
    if (const int n = readVarSection(true, c); n != 0) {
        gcutPrintf("\n%s: VAR(%d)", kMsgSyntax, n);
        return;
    }
    std::string text;
    int written = 0;
    bool stopped = false;
    for (const ScheduledOpening& o : openingsOnFloor(t.floorLevel)) {
        const ads_name e{o.entity.first, o.entity.second};
        OdRbList list(getEntityXdata(e, kAppScheduledOpening));
        t.openingXdata = applicationItems(list.get(), kAppScheduledOpening);
        t.setScheduleRowVariables(0);
        t.openingXdata = nullptr;
        // Calculated variables depend on the values just set, so they are evaluated anew for each
        // opening, before the template reads them.
        evaluateCalculatedVariables(c.variables, scale);
        std::string line;
        if (!expandScheduleTemplate(pattern, c, line)) {
            // The first record that cannot be expanded ends the extraction. Its partial line is
            // dropped, but the records before it are still written to the file.
            stopped = true;
            break;
        }
        text += line + "\n";
        ++written;
    }
    freeParObjContext(t.context);
    if (!writeHostTextFile(path, text)) return;
    if (stopped)
        gcutPrintf("\nErrore nel file EDFXABC.DEX oppure presenza di variabili non calcolate nel file record");
    else
        gcutPrintf("\n%d %s", written, "record estratti");
}

// ---- the service ------------------------------------------------------------------------------

bool OpeningScheduleServiceImpl::readScheduleDefinitionFile(OpeningScheduleContext& ctx)
{
    schedule_ = std::make_unique<CABACHI>();
    CABACHI& t = *schedule_;
    t.scheduleName = ctx.scheduleName;
    t.floorLevel = ctx.floorLevel;
    if (ctx.head[0] || ctx.head[1]) {
        const ads_name head{ctx.head[0], ctx.head[1]};
        if (!t.loadScheduleTable(head)) return false;
    }
    return t.readScheduleDefinitionFile() == 1 && t.prepareLayer();
}

// Nothing is needed here, because CABACHI::insertScheduleRow sets the variables of each row
// itself.
void OpeningScheduleServiceImpl::setScheduleRowVariables(OpeningScheduleContext&) {}

void OpeningScheduleServiceImpl::eraseScheduleRows(OpeningScheduleContext&)
{
    if (schedule_) schedule_->eraseScheduleRows();
}

void OpeningScheduleServiceImpl::insertScheduleRow(OpeningScheduleContext&, const ads_name opening)
{
    if (!schedule_) return;
    OdRbList list(getEntityXdata(opening, kAppScheduledOpening));
    schedule_->openingXdata = applicationItems(list.get(), kAppScheduledOpening);
    // An opening without the schedule group gets no row. The pointer is cleared afterwards because
    // the list it leads into ends with this call.
    if (schedule_->openingXdata) schedule_->insertScheduleRow();
    schedule_->openingXdata = nullptr;
}

// Works without a started schedule. It fails only when the opening has no schedule group; a
// missing code in the group reads as 0.
bool OpeningScheduleServiceImpl::readOpeningScheduleXdata(const ads_name opening, int& number, std::string& kind)
{
    OdRbList list(getEntityXdata(opening, kAppScheduledOpening));
    const resbuf* items = applicationItems(list.get(), kAppScheduledOpening);
    if (!items) return false;
    // The family as stored: the schedules list what they count.
    kind = itemText(itemAt(items, kItemFamily));
    number = static_cast<int>(numberOf(itemAt(items, kItemCode)));
    return true;
}

// Purges the blocks of the erased rows, then discards the schedule, so another run must begin with
// readScheduleDefinitionFile again.
void OpeningScheduleServiceImpl::finishSchedule(OpeningScheduleContext&)
{
    if (schedule_) schedule_->purgeReplacedBlocks();
    schedule_.reset();
}
