// Room tables: one per (label type, table name), drawn as generated blocks on "2DDATIVANI": a
// head (which fixes the table's point, rotation and number), one row per room and an optional
// total row. Rows and totals are found by their xdata, erased and written again with the labels.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/resbuf.h"
#include "ge/OdGePoint3d.h"
#include "parobj/context.h"

class CCALCVANI;

using EntityName = std::pair<int64_t, int64_t>;

inline constexpr const char* kAppRoomTable = "EDFX5$_$TABELLEVANI-";
inline constexpr const char* kAppRoomTableRow = "EDFX5$_$RECORDVANI-";
inline constexpr const char* kAppRoomTableTotal = "EDFX5$_$TOTABVANI-";
inline constexpr const char* kTableLayer = "2DDATIVANI";
inline constexpr const char* kMsgTablePrompt = "\nPunto di inserimento della tabella vani:";

// The INSERT of the block just generated in the context (its point, rotation and scales) on
// the layer, with its xdata (the items from the first 1001; consumed), then one ATTRIB per
// attribute definition that is not constant and a SEQEND. 1, or 0 when the host refused it.
int writeGeneratedInsert(const ParObjContext& context, const std::string& layer, resbuf* xdata);

// The heads and rows of the drawing's room tables read by one selection each, for commands that
// touch many labels: a label finds its head and its row here instead of selecting the drawing
// again. The operations that erase and write heads and rows through a room keep it current.
class RoomTableIndex {
public:
    void load();

    struct Head {
        EntityName entity;
        OdGePoint3d point;
        double rotation = 0.0;
        int number = 0;
    };
    // The first head of (label type, table name) in selection order; null when there is none.
    const Head* findHead(const std::string& labelType, const std::string& tableName) const;
    void addHead(const std::string& labelType, const std::string& tableName, const Head& head);
    void removeHead(const EntityName& entity);

    // The first row of (table name, number) not in `skip`, taken out of the index.
    bool takeRow(const std::string& tableName, int number, const std::vector<EntityName>& skip, EntityName& row);
    void addRow(const std::string& tableName, int number, const EntityName& row);
    void removeRow(const std::string& tableName, int number, const EntityName& row);

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, std::vector<Head>> heads_;
    std::map<std::pair<std::string, int>, std::vector<EntityName>> rows_;
};

// The sums of variables 60 to 84 over the labels of a label type, by table name folded: one pass
// over the drawing's labels. Empty when the drawing has no label at all.
using RoomTableSums = std::map<std::string, std::vector<double>>;
RoomTableSums sumRoomLabelsByTable(const std::string& labelType);

// The head of the room's table (label type and table name): its point, rotation and number
// taken into the record. False when the drawing has none.
bool findRoomTable(CCALCVANI& room);
// The row of the table (the room's own when null) with the number (the room's when below 0)
// erased and named in `row`: 1, or 0 when there is none. With an explicit number the rows
// written during this operation are left alone.
int findAndEraseTableRow(CCALCVANI& room, ads_name row, const std::string* tableName, int number);
// An erased row brought back (its erasure undone), and known to the room's index again.
void restoreTableRow(CCALCVANI& room, const ads_name row, const std::string& tableName, int number);
// The room's row generated at the table's point: 1, or 0 after saying so.
int insertRoomTableRow(CCALCVANI& room);
// The head of the room's table generated (asking its parameters when `askParameters`; with an
// empty tablePrompt at tablePoint and tableRotation) and written: 1, or 0 when its number came
// out 0 or nothing was generated. The head's point, rotation and number go into the record.
int insertRoomTableHead(CCALCVANI& room, bool askParameters, bool takeDefaults);
// The total row of the room's table made again from the labels of the drawing; with
// `onlyIfExisting` only when the table had one. A total that cannot be made leaves the old one.
// `sums`: those of sumRoomLabelsByTable when the caller has them. True when a total was written.
bool rebuildRoomTableTotal(CCALCVANI& room, bool onlyIfExisting, const RoomTableSums* sums = nullptr);
// The total rows of the drawing of the named table (every label type), erased; their names in
// `erased`. For a table whose name changes.
void eraseRoomTableTotals(const std::string& labelType, const std::string& tableName, std::vector<EntityName>& erased);

