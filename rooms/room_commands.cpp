// The room commands: UNITAMB and UNITAMBV measure a new room and label it (flat ceiling, or
// under the roof pitches of the floor level), UNITAMBR measures labelled rooms again, MODETI
// edits a label's fields, RINETIVANI renumbers rooms, ETIFIX marks labels with imposed surfaces.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "projectdata/wallutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "rooms/roof_volume.h"
#include "rooms/room_calc.h"
#include "rooms/room_commands.h"
#include "rooms/room_extract.h"
#include "rooms/room_tables.h"

namespace {

// Item numbers in the project settings, handed as they stand to the getSetup and setSetup calls; a
// changed number would read or overwrite a different setting.
enum : int {
    kItemLabelType = 19,     // NOMEFILEUA
    kItemLastTable = 101,    // ULTIMORIFTAB
    kItemLastNumber = 102,   // ULTIMORIFRIGA
    kItemLabelsOnly = 119,   // NOCALCOLOUA
    kItemContour = 130,      // GENPOLICONT
    kItemLastUse = 183,      // ULTIMODESTTAB
};

constexpr const char* kMsgNotALabel = "\nL'oggetto selezionato non è un'etichetta vano";
constexpr const char* kMsgNoLevel = "\nNon riesco a risalire alla quota pavimento dell'etichetta";
constexpr const char* kMsgUnreadable = "\nI dati estesi dell'etichetta non sono leggibili";
constexpr const char* kMsgTableGone = "\nNon esiste più la tabella correlata all'etichetta";
constexpr const char* kNextLabelPrompt = "\nSelezionare etichetta vano oppure Invio per terminare:";
constexpr const char* kPolylinePointPrompt = "\nPunto interno alla polilinea";
// A label that gives back fewer items than this is refused before anything is erased, so a partly
// readable label is not replaced by one with values missing.
constexpr int kWholeLabelItems = 26; // 25 values and the leader
// Number of the value right after the label type in the extended data. RINETIVANI counts up from
// it, so the third value after the type is number 62.
constexpr int kFirstValue = 60;

// The values last confirmed for fields 71 and 73 while the module is loaded.
int gLastAreaSwitch = 0;
int gLastHeated = 0;

// A null pointer, a group other than 1000 and a null string all give "", so callers can build a
// std::string from the result unchecked. Otherwise the pointer belongs to the list and must be
// used before the list is freed.
const char* textOrEmpty(const resbuf* r)
{
    return r && r->restype == 1000 && r->resval.rstring ? r->resval.rstring : "";
}

// When the read fails the fallback itself is returned, not v, so nothing the getter may have left
// in v gets through.
int setupShortOr(int item, int fallback)
{
    int v = fallback;
    return getSetupShort(item, v) ? v : fallback;
}

std::string setupText(int item)
{
    std::string v;
    getSetupString(item, v);
    return v;
}

// Text that does not scan gives 0, so the caller cannot tell an unreadable field from a typed 0.
int intOf(const std::string& text)
{
    int v = 0;
    std::size_t i = 0;
    return scanCInt(text, i, v) ? v : 0;
}

double realOf(const std::string& text)
{
    double v = 0.0;
    std::size_t i = 0;
    return scanCReal(text, i, v) ? v : 0.0;
}

// The fields come from the label type's definitions, so a variable without a field there is
// skipped and not added.
void setField(CCALCVANI& room, int variable, const std::string& text)
{
    if (CDefEti* f = room.fields.findField(variable)) f->value = text;
}

const CDefEti* field(const CCALCVANI& room, int variable) { return room.fields.findField(variable); }

// Tests only that the application's data is present; whether its values can be read is checked
// later, by readLabelBack and the count of items.
bool isRoomLabel(const ads_name e)
{
    OdRbList list(getEntityXdata(e, kAppRoomLabel));
    return findXdataApp(list.get(), kAppRoomLabel) != nullptr;
}

// The fields before the label dialog: the storey height, the remembered switches, the last use,
// number and table.
void prepareFields(CCALCVANI& room)
{
    char height[64] = {};
    {
        // DIMZIN 8 drops trailing zeros, so a height of 2.70 appears as 2.7. The inner block
        // limits the override to this one conversion.
        SysVarScope dimzin("DIMZIN", 8);
        // Mode 2 is decimal and precision -1 takes the drawing's own LUPREC. A failed conversion
        // leaves the field empty.
        if (gcdbRToS(getStoreyHeightAtLevel(room.floorLevel), 2, -1, height, sizeof height) != RTNORM) height[0] = 0;
    }
    setField(room, kVarRoomHeight, height);
    setField(room, kVarAreaSwitch, std::to_string(gLastAreaSwitch));
    setField(room, kVarHeated, std::to_string(gLastHeated));
    setField(room, kVarRoomUse, setupText(kItemLastUse));
    // Proposes one more than the last stored number: after 7 the dialog offers 8, and with nothing
    // stored 0 + 1 gives 1.
    setField(room, kVarRoomNumber, std::to_string(setupShortOr(kItemLastNumber, 0) + 1));
    setField(room, kVarTableName, setupText(kItemLastTable));
}

// The record takes what the user confirmed; with `store` the settings remember use, number and
// table for the next room.
void readFieldsBack(CCALCVANI& room, bool store)
{
    // A negative variable number is not looked up, and the record then keeps the extra text it
    // had.
    if (room.extraTextVariable >= 0)
        if (const CDefEti* f = field(room, room.extraTextVariable)) room.extraText = f->value;
    if (room.extraNumberVariable >= 0)
        if (const CDefEti* f = field(room, room.extraNumberVariable)) room.extraNumber = realOf(f->value);
    if (const CDefEti* f = field(room, kVarAreaSwitch)) {
        gLastAreaSwitch = intOf(f->value);
        // The switch works in reverse: 0, or text that does not scan, sends a polyline's area to
        // netArea, and any other number sends it to otherArea.
        room.areaToNetArea = gLastAreaSwitch == 0;
    }
    if (const CDefEti* f = field(room, kVarHeated)) gLastHeated = intOf(f->value);
    if (const CDefEti* f = field(room, kVarRoomUse)) room.roomUse = f->value;
    if (const CDefEti* f = field(room, kVarRoomNumber)) room.roomNumber = intOf(f->value);
    if (const CDefEti* f = field(room, kVarTableName)) room.tableName = f->value;
    // recomputeRoomLabel stops here, so measuring an old label again does not change the use,
    // number and table proposed for the next new room. The two remembered switches have been
    // updated by then in either case.
    if (!store) return;
    setSetupString(kItemLastUse, room.roomUse);
    setSetupShort(kItemLastNumber, static_cast<int16_t>(room.roomNumber));
    setSetupString(kItemLastTable, room.tableName);
}

// The values of a room measured from its polyline, as the label keeps them.
void takePolylineValues(CCALCVANI& room)
{
    // The area goes to exactly one of the two values: 20 gives netArea 20 and otherArea 0 with the
    // switch on, and 0 and 20 with it off.
    room.netArea = room.areaToNetArea ? room.polylineArea : 0.0;
    room.otherArea = room.areaToNetArea ? 0.0 : room.polylineArea;
    room.perimeter = room.polylinePerimeter;
    // A polyline brings no walls or openings to measure, and a label read back may still hold
    // these three values from its earlier measurement.
    room.lightingSurface = room.openingArea = room.plasterDeductions = 0.0;
}

void measureWithContour(CCALCVANI& room, CFACCIATE& graph, bool& measured)
{
    // The graph has to be built for the room's floor level beforehand, because the walls around
    // the point are sought in it.
    measured = room.measureRoomAtPoint(room.roomPoint, graph) != 0;
    // The contour is updated from what the measurement visited in the graph, so this must follow a
    // successful measurement on the same graph.
    if (measured && setupShortOr(kItemContour, 0)) room.updateContourPolyline(graph.visited);
}

// The body of UNITAMB and UNITAMBV.
void runRoomCommand(bool flatCeiling, std::vector<RoofPlane> roofPlanes)
{
    // One record serves the whole run, so the label type's files are read once; the end of the
    // loop resets what one room must not pass on to the next.
    CCALCVANI room;
    room.labelType = mapOldLabelAttributeTag(setupText(kItemLabelType));
    getSetupReal(kSetupSQPAV, room.floorLevel);
    room.flatCeiling = flatCeiling;
    room.roofPlanes = std::move(roofPlanes);
    const bool labelsOnly = setupShortOr(kItemLabelsOnly, 0) != 0;
    if (!room.readLabelTypeFile() || !room.readLabelFieldDefinitions()) {
        gcedFailCommand(); // a label type the support files do not give
        return;
    }
    for (;;) {
        // On later passes this picks up what readFieldsBack has just stored, so labels placed in a
        // row are offered consecutive numbers.
        prepareFields(room);
        // Cancelling the dialog ends the command, and in labels-only mode it is a regular way out
        // of the loop.
        if (!room.editLabelFields()) return;
        readFieldsBack(room, true);
        // A label type without a table head needs no table. Otherwise the table must stand in the
        // drawing before the label does: if it is not found the user places its head now, and
        // declining ends the command with no label drawn.
        if (!room.tableHeadDefinition.empty() && !findRoomTable(room)) {
            room.tablePrompt = kMsgTablePrompt;
            const bool made = insertRoomTableHead(room, true, true) != 0;
            // Cleared before the result is tested, so the prompt does not stay in the record on
            // either path.
            room.tablePrompt.clear();
            if (!made) return;
        }
        double p[3];
        // Flag 1 refuses a bare Enter, so what remains is a point, the keyword or a cancel.
        gcedInitGet(1, "Polilinea");
        const int got = gcedGetPoint(nullptr, "\nPunto interno al vano da calcolare oppure [Polilinea]:", p);
        if (got == RTKWORD) {
            // Emptied so that a handle left in the record is not taken for this room's polyline.
            room.contourHandle.clear();
            if (!room.measureRoomFromPolyline()) return;
            // The polyline gives the measurements, but the record still needs a point inside the
            // room, so one is asked for as well.
            if (gcedGetPoint(nullptr, kPolylinePointPrompt, p) != RTNORM) return;
            room.fromPolyline = true;
        } else if (got != RTNORM) {
            return;
        }
        // The z of the pick is dropped and the floor level takes its place, so the current
        // elevation or an object snap cannot lift the room off its storey.
        room.roomPoint = OdGePoint3d(p[0], p[1], room.floorLevel);
        if (!labelsOnly) {
            if (room.fromPolyline) {
                takePolylineValues(room);
            } else {
                // Built only on this branch, since a room measured from a polyline does not use
                // the wall graph.
                CFACCIATE graph;
                buildRoomGraph(graph, room.floorLevel);
                bool measured = false;
                measureWithContour(room, graph, measured);
                if (!measured) return;
            }
        }
        if (!room.insertRoomLabel(true, !labelsOnly)) return;
        // A measuring run ends after one room; only labels-only mode goes round again.
        if (!labelsOnly) return;
        // Labels one after another, each with its own fields and nothing measured.
        room.fromPolyline = false;
        room.contourHandle.clear();
    }
}

// The labels of the drawing (model space first), as one selection gives them.
std::vector<EntityName> allRoomLabels()
{
    std::vector<EntityName> labels;
    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppRoomLabel, RTNONE));
    // "X" searches the whole drawing, and the filter keeps the block inserts that carry the label
    // data. No match gives an empty vector, which callers can loop over as it is.
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return labels;
    // The names are copied out, so callers may erase and insert labels while they go through the
    // vector.
    forEachSetMember(ss, [&](const ads_name e) { labels.emplace_back(e[0], e[1]); });
    // The host allows only a limited number of open selection sets, so this one is released at
    // once.
    gcedSSFree(ss);
    return labels;
}

// The tables whose labels an operation changed, to total once at its end.
struct TouchedTables {
    std::map<std::string, std::map<std::string, std::string>> byType; // type folded -> name folded -> name
    std::map<std::string, std::string> typeNames;
    void add(const CCALCVANI& room)
    {
        const std::string type = foldCaseUtf8(room.labelType);
        typeNames.emplace(type, room.labelType);
        // emplace keeps the first spelling met: "Piano" and "PIANO" fold to one key and are
        // totalled once, under the name seen first.
        byType[type].emplace(foldCaseUtf8(room.tableName), room.tableName);
    }
    // Every total that exists made again: one pass over the labels per label type.
    void rebuildTotals(const RoomTableIndex* index) const
    {
        for (const auto& [type, tables] : byType) {
            // This record only loads the type's definitions. A type without a total drops out
            // before the pass over the labels, which is the costly part.
            CCALCVANI probe;
            probe.labelType = typeNames.at(type);
            if (!probe.readLabelTypeFile() || probe.tableTotalDefinition.empty()) continue;
            const RoomTableSums sums = sumRoomLabelsByTable(probe.labelType);
            for (const auto& [folded, name] : tables) {
                CCALCVANI room;
                room.labelType = probe.labelType;
                room.tableName = name;
                room.tableTotalDefinition = probe.tableTotalDefinition;
                room.tableHeadDefinition = probe.tableHeadDefinition;
                // With an index the head's position, rotation and number come from memory; without
                // one, or when it lacks the table, findRoomTable looks for it, and a table found
                // by neither has no total made.
                const RoomTableIndex::Head* head = index ? index->findHead(room.labelType, name) : nullptr;
                if (head) {
                    room.tablePoint = head->point;
                    room.tableRotation = head->rotation;
                    room.tableNumber = head->number;
                    room.floorLevel = head->point.z;
                } else if (!findRoomTable(room)) {
                    continue;
                }
                rebuildRoomTableTotal(room, true, &sums);
            }
        }
    }
};

} // namespace

// ---- recomputation ----------------------------------------------------------------------------

void CCALCVANI::recomputeRoomLabel(const ads_name label, bool interactive, CFACCIATE& graph)
{
    {
        OdRbList data(getEntityXdata(label, kAppRoomLabel));
        const resbuf* app = findXdataApp(data.get(), kAppRoomLabel);
        // Leaving here keeps labelType empty, which callers test to learn whether the label could
        // be identified at all.
        if (!app || !app->rbnext || app->rbnext->restype != 1000) return;
        labelType = mapOldLabelAttributeTag(app->rbnext->resval.rstring ? app->rbnext->resval.rstring : "");
    }
    if (!readLabelTypeFile() || !readLabelFieldDefinitions()) return;
    if (!readLabelBack(label, false)) return;
    if (labelItemsRead < kWholeLabelItems) {
        gcutPrintf("%s", kMsgUnreadable);
        return;
    }
    // Copied before the dialog, which may change table and number; the old row has to be found,
    // and if need be restored, under the old ones.
    const std::string rowTable = tableName;
    const int rowNumber = roomNumber;
    ads_name row{0, 0};
    // From here on something in the drawing is erased, so each failing exit must restore it: only
    // the row until the label is erased, then the label and the row.
    const bool rowErased = findAndEraseTableRow(*this, row, &rowTable, rowNumber) != 0;
    auto restoreRow = [&] {
        if (rowErased) restoreTableRow(*this, row, rowTable, rowNumber);
    };
    if (interactive) {
        if (!editLabelFields()) {
            restoreRow();
            return;
        }
        readFieldsBack(*this, false);
    }
    // Looked up after the dialog because the user may have named another table there.
    if (!tableHeadDefinition.empty() && !findRoomTable(*this)) {
        gcutPrintf("%s", kMsgTableGone);
        restoreRow();
        return;
    }
    // Read while the label still exists, as the name cannot be taken from an erased insert.
    const std::string oldBlock = insertBlockName(label);
    if (gcdbEntDel(label) != RTNORM) {
        restoreRow();
        return;
    }
    auto restoreAll = [&](bool highlight) {
        // gcdbEntDel is a toggle: called on an entity erased in the same session it brings it
        // back. A second call on a restored label would erase it again, so this may run only once.
        gcdbEntDel(label); // the label back
        restoreRow();
        if (highlight) highlightEntityByName(label);
    };

    bool ask = interactive;
    // Keeps the common branch below from measuring the polyline a second time when the dialogue
    // has already done so.
    bool polylineMeasured = false;
    if (interactive) {
        double p[3];
        // With flag 0 Enter is accepted and comes back as RTNONE, meaning that the room stays
        // where it is.
        gcedInitGet(0, "Polilinea");
        const int got =
            gcedGetPoint(nullptr, "\nPunto interno ad un vano, Invio per confermare quello attuale oppure [Polilinea]:", p);
        if (got == RTNORM) {
            roomPoint = OdGePoint3d(p[0], p[1], floorLevel);
        } else if (got == RTNONE) {
            // For a room bounded by walls Enter needs no work here: the point read back from the
            // label is kept and measured in the graph below.
            if (fromPolyline) {
                if (!measureRoomFromPolyline()) {
                    restoreAll(true);
                    return;
                }
                polylineMeasured = true;
                ask = false;
            }
        } else if (got == RTKWORD) {
            contourHandle.clear();
            if (!measureRoomFromPolyline()) {
                restoreAll(false);
                return;
            }
            polylineMeasured = true;
            if (gcedGetPoint(nullptr, kPolylinePointPrompt, p) != RTNORM) {
                restoreAll(false);
                return;
            }
            roomPoint = OdGePoint3d(p[0], p[1], floorLevel);
            fromPolyline = true;
        } else {
            restoreAll(false);
            return;
        }
    }
    // Collected again for the label's own level, so a roof changed since the label was made is
    // taken into account; a flat ceiling needs no planes.
    if (!flatCeiling) roofPlanes = collectRoofPlanes(floorLevel);
    if (fromPolyline) {
        if (!polylineMeasured && !measureRoomFromPolyline()) {
            restoreAll(true);
            return;
        }
        takePolylineValues(*this);
    } else {
        bool measured = false;
        measureWithContour(*this, graph, measured);
        if (!measured) {
            restoreAll(false);
            return;
        }
    }
    // ask stays true in an interactive run except when Enter confirmed a polyline room; in a batch
    // run it is false.
    if (!insertRoomLabel(ask)) {
        restoreAll(false);
        return;
    }
    // Noted only once the new label is in place, because each earlier exit brings back the old
    // label, which still needs its block.
    if (!oldBlock.empty()) replacedBlocks.push_back(oldBlock);
}

// ---- the commands -----------------------------------------------------------------------------

void cmdUNITAMB() { runRoomCommand(true, {}); }

void cmdUNITAMBV()
{
    double level = 0.0;
    // The planes are gathered once, for the level in the settings, which runRoomCommand reads
    // again as the room's floor level.
    getSetupReal(kSetupSQPAV, level);
    runRoomCommand(false, collectRoofPlanes(level));
}

// Works in two ways: a keyword measures the labels of one or all storeys without questions and
// totals the tables at the end, while a pick measures one label interactively, totals its table at
// once and asks for the next.
void cmdUNITAMBR()
{
    ads_name picked;
    double at[3];
    gcedInitGet(0, "Tutto Piani");
    int st = gcedEntSel("\nSelezionare etichetta vano oppure [Tutto il piano/tutti i Piani]:", picked, at);
    if (st == RTKWORD) {
        std::string keyword;
        gcedGetInput(keyword);
        double current = 0.0;
        getSetupReal(kSetupSQPAV, current);
        std::vector<AA_PIANO> storeys;
        if (EDFX_PIANI* p = openPianiObject(true)) {
            for (const AA_PIANO& s : p->storeys())
                if (keyword == "Piani" || s.level == current) storeys.push_back(s);
            // The storeys have been copied, so the object can be closed before any label is
            // changed.
            p->close();
        }
        if (storeys.empty()) return;
        const std::vector<EntityName> labels = allRoomLabels();
        if (labels.empty()) {
            gcutPrintf("\nNon ci sono etichette vani nel disegno");
            return;
        }
        // The labels by their floor level, read once.
        std::multimap<double, EntityName> byLevel;
        for (const EntityName& l : labels) {
            const ads_name e{l.first, l.second};
            double level = 0.0;
            if (getEntityFloorLevel(e, level, nullptr, false)) byLevel.emplace(level, l);
        }
        RoomTableIndex index;
        // Loaded once and shared by the records below, which spares a search for the table at each
        // label.
        index.load();
        TouchedTables touched;
        for (const AA_PIANO& s : storeys) {
            auto [from, to] = byLevel.equal_range(s.level);
            // A storey without labels is passed over before its wall graph is built.
            if (from == to) continue;
            // One graph serves all the labels of the storey; it must not be used for another
            // level.
            CFACCIATE graph;
            buildRoomGraph(graph, s.level);
            for (auto it = from; it != to; ++it) {
                const ads_name e{it->second.first, it->second.second};
                // A new record for each label, so no field or measurement carries over from the
                // one before.
                CCALCVANI room;
                room.floorLevel = s.level;
                room.tables = &index;
                room.recomputeRoomLabel(e, false, graph);
                if (!room.labelType.empty()) touched.add(room);
            }
        }
        touched.rebuildTotals(&index);
        return;
    }
    for (;;) {
        // ERRNO 7 is a pick that hit nothing, so the prompt is repeated; Enter or a cancel falls
        // through to the next test and ends the command.
        if (st == RTERROR && sysVarInt("ERRNO") == 7) {
            st = gcedEntSel(kNextLabelPrompt, picked, at);
            continue;
        }
        if (st != RTNORM) return;
        double level = 0.0;
        if (!isRoomLabel(picked)) {
            gcutPrintf("%s", kMsgNotALabel);
        } else if (!getEntityFloorLevel(picked, level, nullptr, false)) {
            gcutPrintf("%s", kMsgNoLevel);
        } else {
            CFACCIATE graph;
            // Built for each pick, since the next label may lie on another storey.
            buildRoomGraph(graph, level);
            CCALCVANI room;
            room.floorLevel = level;
            room.recomputeRoomLabel(picked, true, graph);
            if (!room.labelType.empty() && !room.tableTotalDefinition.empty()) rebuildRoomTableTotal(room, true);
        }
        st = gcedEntSel(kNextLabelPrompt, picked, at);
    }
}

void cmdMODETI()
{
    for (;;) {
        ads_name picked;
        double at[3];
        const int st = gcedEntSel(kNextLabelPrompt, picked, at);
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st != RTNORM) return;
        double level = 0.0;
        if (!isRoomLabel(picked)) {
            gcutPrintf("%s", kMsgNotALabel);
            continue;
        }
        if (!getEntityFloorLevel(picked, level, nullptr, false)) {
            gcutPrintf("%s", kMsgNoLevel);
            continue;
        }
        CCALCVANI room;
        room.floorLevel = level;
        {
            OdRbList data(getEntityXdata(picked, kAppRoomLabel));
            const resbuf* app = findXdataApp(data.get(), kAppRoomLabel);
            room.labelType = mapOldLabelAttributeTag(app && app->rbnext ? textOrEmpty(app->rbnext) : "");
        }
        if (!room.readLabelTypeFile() || !room.readLabelFieldDefinitions()) continue;
        // A label that cannot be read in full is left untouched and the user may pick another;
        // nothing has been erased yet.
        if (!room.readLabelBack(picked, true) || room.labelItemsRead < kWholeLabelItems) {
            gcutPrintf("%s", kMsgUnreadable);
            continue;
        }
        if (!room.editLabelFields()) return;
        // The fields are copied here and not through readFieldsBack, which would also change the
        // area switch and the switches remembered for the next room.
        if (room.extraTextVariable >= 0)
            if (const CDefEti* f = field(room, room.extraTextVariable)) room.extraText = f->value;
        if (const CDefEti* f = field(room, kVarRoomUse)) room.roomUse = f->value;
        if (const CDefEti* f = field(room, kVarRoomNumber)) room.roomNumber = intOf(f->value);
        if (const CDefEti* f = field(room, kVarTableName)) room.tableName = f->value;
        const std::string oldBlock = insertBlockName(picked);
        if (gcdbEntDel(picked) != RTNORM) return;
        // Nothing is measured: the new label takes the values readLabelBack found in the old one,
        // with the edited fields on top.
        if (!room.insertRoomLabel(false, false)) {
            gcdbEntDel(picked); // the old label back
            return;
        }
        if (!oldBlock.empty()) room.replacedBlocks.push_back(oldBlock);
    }
}

void cmdRINETIVANI()
{
    int n = 0;
    gcedInitGet(1, nullptr);
    if (gcedGetInt("\nCodice vano iniziale per rinumerazione progressiva:", &n) != RTNORM) return;
    // Kept across the picks, because the table found with the first label and the list of inserted
    // rows are needed for the later ones.
    CCALCVANI room;
    std::string firstType, firstTable;
    bool first = true;
    // The rows this command wrote, by the label written with each: a label picked again gives up
    // its own row, never one of another room.
    std::map<EntityName, EntityName> rowOfLabel;
    for (;;) {
        char prompt[200];
        std::snprintf(prompt, sizeof prompt,
                      "\nSelezionare l'etichetta alla quale assegnare il codice vano %d. Invio per terminare:", n);
        ads_name picked;
        double at[3];
        const int st = gcedEntSel(prompt, picked, at);
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st != RTNORM) return;
        std::string type, table;
        int number = 0;
        {
            OdRbList data(getEntityXdata(picked, kAppRoomLabel));
            const resbuf* app = findXdataApp(data.get(), kAppRoomLabel);
            if (!app || !app->rbnext) {
                gcutPrintf("%s", kMsgNotALabel);
                continue;
            }
            type = mapOldLabelAttributeTag(textOrEmpty(app->rbnext));
            int v = kFirstValue;
            // The walk ends at the first 1011 point or at the next application's name, so values
            // of other data are not counted as the label's.
            for (const resbuf* r = app->rbnext->rbnext; r && r->restype != 1011 && r->restype != 1001;
                 r = r->rbnext, ++v) {
                if (v == kVarTableName && r->restype == 1000) table = textOrEmpty(r);
                // The number is stored as a real and cut to an integer: 12.0 gives 12.
                if (v == kVarRoomNumber && r->restype == 1040) number = static_cast<int>(r->resval.rreal);
            }
        }
        // The first label that carries label data settles type and table for the run; later ones
        // must match both, ignoring case.
        if (first) {
            room.labelType = type;
            room.tableName = table;
            if (!room.readLabelTypeFile()) return;
            if (room.tableHeadDefinition.empty()) {
                gcutPrintf("\nL'etichetta deve far riferiemnto ad una tabella per usare questo comando");
                return;
            }
            if (!findRoomTable(room)) {
                gcutPrintf("%s", kMsgTableGone);
                return;
            }
            firstType = type;
            firstTable = table;
            first = false;
        } else if (!equalsNoCase(type, firstType)) {
            gcutPrintf("\nL'etichetta non fa riferimento allo stesso tipo di tabella della prima etichetta");
            continue;
        } else if (!equalsNoCase(table, firstTable)) {
            gcutPrintf("\nL'etichetta non fa riferimento alla stessa tabella della prima etichetta");
            continue;
        }
        const EntityName key(picked[0], picked[1]);
        if (auto it = rowOfLabel.find(key); it != rowOfLabel.end()) room.knownRow = it->second;
        // Zeroed to serve as a sign of success: if the pair is still zero after the call, no new
        // label was made and the number n is offered again.
        room.labelEntity[0] = room.labelEntity[1] = 0;
        const std::size_t rowsBefore = room.insertedRows.size();
        room.regenerateRoomLabel(picked, nullptr, nullptr, n, number, false);
        // Reset so that the next label, if it has no row on record, does not inherit this one's.
        room.knownRow = EntityName(0, 0);
        if (room.labelEntity[0] == 0 && room.labelEntity[1] == 0) continue;
        // Recorded only when a row was really added, and under the new label's name, since that is
        // the entity a later pick will return.
        if (room.insertedRows.size() > rowsBefore)
            rowOfLabel[EntityName(room.labelEntity[0], room.labelEntity[1])] = room.insertedRows.back();
        // Moves on only after a success: starting from 10, a failed label leaves 10 for the next
        // pick, and a good one makes it 11.
        ++n;
    }
}

void cmdETIFIX()
{
    gcedInitGet(0, "Evidenzia Normale");
    std::string keyword;
    const int st = gcedGetKword("\nInvio per evidenziare etichette con superfici imposte o [Evidenzia/Normale]:", keyword);
    if (st != RTNORM && st != RTNONE) return;
    // Enter counts as Evidenzia; only the keyword Normale turns the marking off.
    const bool highlight = st == RTNONE || keyword != "Normale";
    RoomTableIndex index;
    index.load();
    // The loop runs over a list taken beforehand, so labels created on the way are not visited.
    for (const EntityName& l : allRoomLabels()) {
        const ads_name e{l.first, l.second};
        CCALCVANI room;
        if (!getEntityFloorLevel(e, room.floorLevel, nullptr, false)) continue;
        room.tables = &index;
        // RINETIVANI passes the new and the old number where -1 stands here, as this command has
        // no number to assign.
        room.regenerateRoomLabel(e, nullptr, nullptr, -1, -1, highlight);
    }
}
