// The room-table commands: CNOMETAB renames a table (its head, its total and the labels and rows
// of its rooms), MTABELLA builds a head again asking its parameters, TOTAB makes its total row.
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "projectdata/wallutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "rooms/room_calc.h"
#include "rooms/room_commands.h"
#include "rooms/room_tables.h"

namespace {

const char* textOf(const resbuf* r) { return r && r->restype == 1000 && r->resval.rstring ? r->resval.rstring : ""; }

// A table head picked: the room record gets its label type, name, number, point and rotation.
// False when the user cancelled.
bool pickRoomTable(const char* prompt, CCALCVANI& room, ads_name head)
{
    for (;;) {
        double at[3];
        const int st = gcedEntSel(prompt, head, at);
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st != RTNORM) return false;
        OdRbList list(getEntityXdata(head, kAppRoomTable));
        const resbuf* app = findXdataApp(list.get(), kAppRoomTable);
        if (!app || !app->rbnext || !app->rbnext->rbnext) {
            gcutPrintf("\nOggetto selezionato non è una tabella vani");
            continue;
        }
        room.labelType = mapOldLabelAttributeTag(textOf(app->rbnext));
        room.tableName = textOf(app->rbnext->rbnext);
        const resbuf* number = app->rbnext->rbnext->rbnext;
        room.tableNumber = number && number->restype == 1070 ? number->resval.rint : 0;
        if (const resbuf* p = findResbufByCode(list.get(), 10)) {
            room.tablePoint = OdGePoint3d(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]);
            room.floorLevel = p->resval.rpoint[2];
        }
        if (const resbuf* a = findResbufByCode(list.get(), 50)) room.tableRotation = a->resval.rreal;
        return true;
    }
}

// The head erased and made again at its place; brought back when that fails.
bool rebuildHead(CCALCVANI& room, const ads_name head, bool askParameters)
{
    const std::string block = insertBlockName(head);
    if (gcdbEntDel(head) != RTNORM) return false;
    room.tablePrompt.clear();
    if (!insertRoomTableHead(room, askParameters, false)) {
        gcdbEntDel(head);
        return false;
    }
    if (!block.empty()) room.replacedBlocks.push_back(block);
    return true;
}

} // namespace

void cmdCNOMETAB()
{
    CCALCVANI room;
    ads_name head;
    if (!pickRoomTable("\nSelezionare la tabella vani da rinominare:", room, head)) return;
    const std::string oldName = room.tableName;
    char prompt[400];
    std::snprintf(prompt, sizeof prompt, "\nNuovo nome per la tabella dei vani <%s>:", oldName.c_str());
    char answer[260] = {};
    if (gcedGetString(1, prompt, answer, sizeof answer) != RTNORM) return;
    const std::string newName = answer;
    if (newName.empty() || equalsNoCase(newName, oldName)) return;
    if (!room.readLabelTypeFile() || room.tableHeadDefinition.empty()) return;

    RoomTableIndex index;
    index.load();
    room.tables = &index;
    room.tableName = newName;
    if (!rebuildHead(room, head, false)) return;
    index.removeHead(EntityName(head[0], head[1]));
    // The total of the old name goes with the table: made again under the new name once the
    // labels carry it, so no total of the old name stays behind.
    std::vector<EntityName> oldTotals;
    eraseRoomTableTotals(room.labelType, oldName, oldTotals);

    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppRoomLabel, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM) {
        std::vector<EntityName> labels;
        forEachSetMember(ss, [&](const ads_name e) { labels.emplace_back(e[0], e[1]); });
        gcedSSFree(ss);
        for (const EntityName& l : labels) {
            const ads_name e{l.first, l.second};
            CCALCVANI label;
            if (!getEntityFloorLevel(e, label.floorLevel, nullptr, false)) continue;
            label.tables = &index;
            label.regenerateRoomLabel(e, &newName, &oldName, -1, -1, false);
        }
    }
    if (!oldTotals.empty() && !room.tableTotalDefinition.empty() && !rebuildRoomTableTotal(room, false))
        for (const EntityName& t : oldTotals) {
            const ads_name e{t.first, t.second};
            gcdbEntDel(e); // the old totals back rather than none
        }
}

void cmdMTABELLA()
{
    CCALCVANI room;
    ads_name head;
    if (!pickRoomTable("\nSelezionare tabella vani da modificare:", room, head)) return;
    if (!room.readLabelTypeFile()) return;
    rebuildHead(room, head, true);
}

void cmdTOTAB()
{
    CCALCVANI room;
    ads_name head;
    if (!pickRoomTable("\nSelezionare la tabella per la quale calcolare il totale:", room, head)) return;
    if (!room.readLabelTypeFile()) return;
    if (room.tableTotalDefinition.empty()) {
        gcutPrintf("\nNel modello etichetta non è prevista una riga totali");
        return;
    }
    rebuildRoomTableTotal(room, false);
}
