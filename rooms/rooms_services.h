// What the rooms do for the layers below them (registered at module load): the print-scale
// update's rebuilding of room labels, table heads and totals; the lighting deductions dialog
// of the window edits.
#pragma once

#include "parobj/services/lighting_deductions_dialog_service.h"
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

class LightingDeductionsDialogServiceImpl final : public LightingDeductionsDialogService {
public:
    bool askDeductions(std::string& upper, std::string& lower) override;
};
