// DEFSCALA: a stair drawn in plan as its walking line, flight after flight, with the preview
// entity EDFX_OBJ_SCALAJ dragged by the jig AJIG_CMD_SCALA. The flights become red side lines
// and yellow step lines, which the stair recognition turns into a stair.
#pragma once

#include <string>
#include <vector>

#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "db/resbuf.h"
#include "host/jig.h"
#include "stairs/stair_model.h"

// One side of a flight: a segment (straight flights) or an arc (circular ones).
struct FlightSide {
    OdGePoint3d start, end; // straight
    StairArc arc;           // circular
    double length() const { return start.distanceTo(end); }
};

struct StairFlight {
    int kind = 0; // 0 straight, 1 circular
    bool valid = false;
    bool counterClockwise = true;
    FlightSide side1, side2;
    OdGePoint3d startPoint; // on the walking line
    double width = 0.0;
    double tread = 0.0; // -1 for a landing
    double savedEndAngle = 0.0;
    // Circular flights: the walking line's circle, the angle it starts at and the angle it
    // turns through (both sides take their angles from them until a join moves their ends).
    OdGePoint3d centre;
    double walkRadius = 0.0, baseAngle = 0.0, sweep = 0.0;
    std::vector<StairSegment> steps; // oldest first; the start line of the stair first of all
};

class EDFX_OBJ_SCALAJ : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_OBJ_SCALAJ);

public:
    ~EDFX_OBJ_SCALAJ() override;
    int flag = 1;
    std::vector<StairFlight> flights; // oldest first; the last one is being drawn

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

enum class StairJigState : int {
    Straight = 0,
    ThreePoints = 1,
    Centre = 2,
    ThirdPoint = 3,
    FinalAngle = 4,
    Finish = 5,
    Generate = 6,
    Undo = 7,
    Abort = 8,
};

enum class StairAlignment : int { Left = 0, Centre = 1, Right = 2 };

class AJIG_CMD_SCALA : public GcEdJig {
public:
    AJIG_CMD_SCALA();
    ~AJIG_CMD_SCALA() override;

    DragStatus sampler() override;
    bool update() override;
    OdDbEntity* entity() const override { return preview.get(); }

    // The straight state's keywords and prompt after the typed keyword (empty: rebuilt only).
    void applyStraightKeyword(const std::string& keyword);
    std::string straightKeywordText(DragStatus status) const;
    // The same for the circular states.
    void applyArcKeyword(const std::string& keyword);
    std::string arcKeywordText(DragStatus status) const;
    // The circular flight is closed; a straight one starts at its end on the walking line.
    void closeCircularFlight();
    void rebuildArcPrompt();
    // A new straight flight from the point, after the closed ones.
    void startStraightFlight(const OdGePoint3d& at);
    // The current flight is closed where the drag ended.
    void closeFlight();
    void dropLastFlight();
    // The flight being drawn goes; the last closed one gets its final shape.
    bool finishFlights();
    // Red sides and yellow steps on layer "0"; the set of them (the first step line apart).
    bool writeDefinitionEntities(ads_name set, ads_name firstStep);

    StairFlight* current() { return preview->flights.empty() ? nullptr : &preview->flights.back(); }
    StairFlight* previous()
    {
        return preview->flights.size() < 2 ? nullptr : &preview->flights[preview->flights.size() - 2];
    }

    StairJigState state = StairJigState::Straight;
    OdSmartPtr<EDFX_OBJ_SCALAJ> preview;
    std::string keywords, prompt, typed;
    int savedAngdir = 0;
    double savedAngbase = 0.0, savedElevation = 0.0;
    double width = 0.0, tread = 0.0;
    bool snap = false;
    bool flightMode = true;
    StairAlignment alignment = StairAlignment::Centre;
    OdGePoint3d dragged, previousPoint;
    double draggedAngle = 0.0;
    bool threePoints = true;
    bool firstPointPending = true;

private:
    void setStraightSides(StairFlight& f, const OdGePoint3d& to) const;
    void buildStraightFlightSteps(StairFlight& f, bool first) const;
    void joinToPrevious();
    // Walking-line circle of a circular flight from its three points or its centre and angle;
    // the flight is invalid when they do not make one.
    void arcFromThreePoints(StairFlight& f, const OdGePoint3d& second, const OdGePoint3d& third);
    void arcFromCentreAndAngle(StairFlight& f, const OdGePoint3d& centre, double angle);
    void setArcSides(StairFlight& f) const;
    void buildArcFlightSteps(StairFlight& f, bool first) const;
    // The walking-line parameter of an angle of the flight's circle (0 at its start).
    static double arcParam(const StairFlight& f, double angle);
    static double entryParam(const StairFlight& f, const FlightSide& s);
    static double exitParam(const StairFlight& f, const FlightSide& s);
    OdGePoint3d walkPointAt(const StairFlight& f, double param) const;
    void applyCommonKeyword(const std::string& keyword);
    bool askWidth(const char* text, double& value);
};

inline constexpr const char* kDefscalaKeywordGenerate = "Genera";
