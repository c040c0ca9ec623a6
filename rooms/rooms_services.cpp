#include "rooms/rooms_services.h"

#include "rooms/label_types.h"
#include "rooms/room_calc.h"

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

bool RoomLabelServiceImpl::insertRoomTableHead(RoomComputationContext&) { return false; }

void RoomLabelServiceImpl::rebuildRoomTableTotal(RoomComputationContext&) {}

std::string RoomLabelServiceImpl::mapOldLabelAttributeTag(const std::string& name)
{
    return ::mapOldLabelAttributeTag(name);
}
