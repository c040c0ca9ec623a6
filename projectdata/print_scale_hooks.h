// What the print-scale update asks of the subsystems above the project data: the wall strata of
// a storey, the internal dimension symbols and the rooms' labels, tables and schedules. Each
// owner connects itself at module load; an update that finds no service skips those objects.
#pragma once

#include <string>

#include "db/resbuf.h"

class WallStrataService {
public:
    virtual ~WallStrataService() = default;
    // Once per update, after the settings are stored: the wall model with the drawing's settings
    // and the wall-type library.
    virtual void begin() = 0;
    // The storey's faces read, paired into walls and its strata drawn; false (nothing drawn)
    // when the level has fewer than two faces.
    virtual bool drawStoreyStrata(double level) = 0;
    virtual void end() = 0;
};

// An internal dimension symbol inserted again from the values of its old record.
using InternalDimensionInsertFn = void (*)(const double point[3], double a, double b, int16_t c,
                                           const std::string& name, double d, int16_t e);

// The room computation and the opening schedules, in the terms the update drives them in.
struct RoomComputationContext {
    double floorLevel = 0.0;
    std::string labelType, tableName, layer;
    double insertionPoint[3] = {0, 0, 0};
    double angle = 0.0;
    int tableNumber = 0;
};
struct OpeningScheduleContext {
    std::string scheduleName;
    double floorLevel = 0.0;
};
class RoomsService {
public:
    virtual ~RoomsService() = default;
    virtual void regenerateRoomLabel(RoomComputationContext& ctx, const ads_name label) = 0;
    virtual bool readLabelTypeFile(RoomComputationContext& ctx, bool& namesTableHead) = 0;
    virtual bool insertRoomTableHead(RoomComputationContext& ctx) = 0;
    virtual void rebuildRoomTableTotal(RoomComputationContext& ctx) = 0;
    virtual bool readScheduleDefinitionFile(OpeningScheduleContext& ctx) = 0;
    virtual void setScheduleRowVariables(OpeningScheduleContext& ctx) = 0;
    virtual void eraseScheduleRows(OpeningScheduleContext& ctx) = 0;
    virtual void insertScheduleRow(OpeningScheduleContext& ctx, const ads_name opening) = 0;
    virtual bool readOpeningScheduleXdata(const ads_name opening, int& number, std::string& kind) = 0;
    virtual std::string mapOldLabelAttributeTag(const std::string& name) = 0;
};

void setWallStrataService(WallStrataService* service);
WallStrataService* wallStrataService();
void setInternalDimensionInserter(InternalDimensionInsertFn insert);
InternalDimensionInsertFn internalDimensionInserter();
void setRoomsService(RoomsService* service);
RoomsService* roomsService();
