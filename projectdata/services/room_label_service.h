// Rebuilding room labels and room tables, which the print-scale update asks of the rooms
// subsystem (rooms/ provides it).
#pragma once

#include <string>

#include "db/resbuf.h"
#include "ge/OdGePoint3d.h"

// The room computation in the terms the update drives it in.
struct RoomComputationContext {
    double floorLevel = 0.0;
    std::string labelType, tableName, layer;
    OdGePoint3d insertionPoint;
    double angle = 0.0;
    int tableNumber = 0;
};

class RoomLabelService {
public:
    virtual ~RoomLabelService() = default;
    // The label, its table row and the data linked to it, from its own values with the current
    // settings and print-scale factors.
    virtual void regenerateRoomLabel(RoomComputationContext& ctx, const ads_name label) = 0;
    // The label type's file (label type + ".UA"); false when it cannot be read. namesTableHead:
    // the file defines a table head.
    virtual bool readLabelTypeFile(RoomComputationContext& ctx, bool& namesTableHead) = 0;
    // The table head of the context's label type and name made again at its point with its
    // number; false when it could not be (the caller keeps the old one).
    virtual bool insertRoomTableHead(RoomComputationContext& ctx) = 0;
    // The table's total row made again from the labels, when the table has one.
    virtual void rebuildRoomTableTotal(RoomComputationContext& ctx) = 0;
    // The current name of an older label or table tag name, else the name unchanged.
    virtual std::string mapOldLabelAttributeTag(const std::string& name) = 0;
};
