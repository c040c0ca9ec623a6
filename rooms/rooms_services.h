// What the rooms do for the layers below them (registered at module load): the print-scale
// update's rebuilding of room labels.
#pragma once

#include "projectdata/services/room_label_service.h"

class RoomLabelServiceImpl final : public RoomLabelService {
public:
    void regenerateRoomLabel(RoomComputationContext& ctx, const ads_name label) override;
    bool readLabelTypeFile(RoomComputationContext& ctx, bool& namesTableHead) override;
    // Room table heads and totals are made by the room-table commands: here a head stays as it
    // is (false) and its total is left alone.
    bool insertRoomTableHead(RoomComputationContext& ctx) override;
    void rebuildRoomTableTotal(RoomComputationContext& ctx) override;
    std::string mapOldLabelAttributeTag(const std::string& name) override;
};
