// What the rooms do for the layers below them (registered at module load): the print-scale
// update's rebuilding of room labels, table heads and totals.
#pragma once

#include "projectdata/services/room_label_service.h"

class RoomLabelServiceImpl final : public RoomLabelService {
public:
    void regenerateRoomLabel(RoomComputationContext& ctx, const ads_name label) override;
    bool readLabelTypeFile(RoomComputationContext& ctx, bool& namesTableHead) override;
    // The head made again at the context's point with its number; its total only when it had one.
    bool insertRoomTableHead(RoomComputationContext& ctx) override;
    void rebuildRoomTableTotal(RoomComputationContext& ctx) override;
    std::string mapOldLabelAttributeTag(const std::string& name) override;
};
