// What a room label needs of its room table: the table's head (which fixes where rows go) and
// the row that lists the room, found, erased and written again with the label. The table
// commands, heads and total rows build on these.
#pragma once

#include <string>

#include "db/resbuf.h"
#include "parobj/context.h"

class CCALCVANI;

inline constexpr const char* kAppRoomTable = "EDFX5$_$TABELLEVANI-";
inline constexpr const char* kAppRoomTableRow = "EDFX5$_$RECORDVANI-";
inline constexpr const char* kTableLayer = "2DDATIVANI";

// The INSERT of the block just generated in the context (its point, rotation and scales) on
// the layer, with its xdata (the items from the first 1001; consumed), then one ATTRIB per
// attribute definition that is not constant and a SEQEND. 1, or 0 when the host refused it.
int writeGeneratedInsert(const ParObjContext& context, const std::string& layer, resbuf* xdata);

// The head of the room's table (label type and table name): its point, rotation and number
// taken into the record. False when the drawing has none.
bool findRoomTable(CCALCVANI& room);
// The row of the table (the room's own when null) with the number (the room's when below 0)
// erased and named in `row`: 1, or 0 when there is none. With an explicit number the rows
// written during this operation are left alone.
int findAndEraseTableRow(CCALCVANI& room, ads_name row, const std::string* tableName, int number);
// The room's row generated at the table's point: 1, or 0 after saying so.
int insertRoomTableRow(CCALCVANI& room);
