// Rebuilding the rows of opening schedules, which the print-scale update asks of the schedules
// (rooms/ with quantities/); not provided until they land.
#pragma once

#include <cstdint>
#include <string>

#include "db/resbuf.h"

struct OpeningScheduleContext {
    std::string scheduleName;
    double floorLevel = 0.0;
    // The schedule's head, whose family, point and rows the schedule takes.
    int64_t head[2]{0, 0};
};

class OpeningScheduleService {
public:
    virtual ~OpeningScheduleService() = default;
    // The schedule's file (schedule name + ".OA"); false, after its own message, when it
    // cannot be read.
    virtual bool readScheduleDefinitionFile(OpeningScheduleContext& ctx) = 0;
    virtual void setScheduleRowVariables(OpeningScheduleContext& ctx) = 0;
    // Every row of the schedule's table at its floor level.
    virtual void eraseScheduleRows(OpeningScheduleContext& ctx) = 0;
    virtual void insertScheduleRow(OpeningScheduleContext& ctx, const ads_name opening) = 0;
    // The progressive number and the kind ("FINESTRE", "PORTE", "APERTURE") of an opening in a
    // schedule; false when the entity is in none.
    virtual bool readOpeningScheduleXdata(const ads_name opening, int& number, std::string& kind) = 0;
    // The schedule's rows are done: what it replaced is released.
    virtual void finishSchedule(OpeningScheduleContext&) {}
};
