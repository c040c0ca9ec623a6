/*
 * Answers the requests of the layers below by filling a CCALCVANI record for the call and handing
 * it to the room code. Calls about a table go through tableRoom, which copies the context into the
 * record and reads its label type before the table definitions are looked at. The context itself
 * is only read.
 */
#include "rooms/rooms_services.h"

#include "rooms/label_types.h"
#include "rooms/room_calc.h"
#include "rooms/room_tables.h"

namespace {

// A room record for the table of the update's context, its label type read.
bool tableRoom(const RoomComputationContext& ctx, CCALCVANI& room)
{
    room.labelType = ctx.labelType;
    room.tableName = ctx.tableName;
    room.tableNumber = ctx.tableNumber;
    room.tablePoint = ctx.insertionPoint;
    room.tableRotation = ctx.angle;
    // The table stands on the storey of its insertion point, so the floor level is that point's
    // height.
    room.floorLevel = ctx.insertionPoint.z;
    return room.readLabelTypeFile() != 0;
}

} // namespace

void RoomLabelServiceImpl::regenerateRoomLabel(RoomComputationContext& ctx, const ads_name label)
{
    CCALCVANI room;
    room.floorLevel = ctx.floorLevel;
    room.regenerateRoomLabel(label, nullptr, nullptr, -1, -1, false);
}

bool RoomLabelServiceImpl::readLabelTypeFile(RoomComputationContext& ctx, bool& namesTableHead)
{
    CCALCVANI room;
    room.labelType = ctx.labelType;
    const bool read = room.readLabelTypeFile() != 0;
    namesTableHead = read && !room.tableHeadDefinition.empty();
    return read;
}

bool RoomLabelServiceImpl::insertRoomTableHead(RoomComputationContext& ctx)
{
    CCALCVANI room;
    if (!tableRoom(ctx, room) || room.tableHeadDefinition.empty()) return false;
    // The leading :: is needed: without it the name would find this method instead of the free
    // function.
    return ::insertRoomTableHead(room, false, false) != 0;
}

void RoomLabelServiceImpl::rebuildRoomTableTotal(RoomComputationContext& ctx)
{
    CCALCVANI room;
    if (tableRoom(ctx, room) && !room.tableTotalDefinition.empty()) ::rebuildRoomTableTotal(room, true);
}

std::string RoomLabelServiceImpl::mapOldLabelAttributeTag(const std::string& name)
{
    return ::mapOldLabelAttributeTag(name);
}
