// The working model of one stair: the settings that shape it, its step lines and the two side
// paths that bound it in plan, and what is derived from them (tread polygons, plan segments,
// 3-D rings, the three outline rings other subsystems read). A stair lives in the drawing only
// as one INSERT whose xdata holds this model (stairs/stair_record.cpp); every user builds a
// CSCALA on its stack, fills it, generates or reads from it and lets it go.
//
// Units are drawing units, angles radians counter-clockwise from the x axis; heights inside the
// model are relative to the start floor level. Point equality uses gTolerance.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/matrix4x4.h"
#include "db/OdDbObjectId.h"
#include "db/resbuf.h"
#include "ge/OdGe.h"
#include "ge/OdGePlane.h"

enum class StairElementKind : int { Line = 0, Arc = 1 };

// One chord of an arc element, from its first to its second point.
struct StairChord {
    OdGePoint3d first, second;
};

// A step line or one piece of a side path.
struct StairElement {
    StairElementKind kind = StairElementKind::Line;
    OdGePoint3d def1; // line: start; arc: centre
    OdGePoint3d def2; // line: end; arc: (radius, start angle, end angle)
    OdGePoint3d end1; // where the element is entered: a step's end on side 1, a side piece's joint with the one before
    OdGePoint3d end2; // the other end
    std::vector<StairChord> chords; // arcs only: from end1 to end2, none longer than the chord length
    OdDbObjectId source;            // the drawn LINE or ARC it was recognised from; null when read from a record
    OdGePlane plane1, plane2;       // underside planes of the sloping slab
    bool landing = false;           // on a step: the tread that begins here is a landing

    bool isArc() const { return kind != StairElementKind::Line; }
    double radius() const { return def2.x; }
    double startAngle() const { return def2.y; }
    double endAngle() const { return def2.z; }
    OdGePoint3d startAnglePoint() const;
    OdGePoint3d endAnglePoint() const;
    // The arc is walked from its start angle (counter-clockwise along the path).
    bool entersAtStartAngle() const;
    // The segment a line element is, or the chord of an arc element, that holds the point.
    bool holds(const OdGePoint3d& p) const;
};
using StairElementList = std::vector<StairElement>;

// Where a ring vertex comes from (its edge flag).
inline constexpr int kRingSide1 = 0;
inline constexpr int kRingSide2 = 1;
inline constexpr int kRingLowerStep = 2;
inline constexpr int kRingUpperStep = 3;

struct StairVertex {
    OdGePoint3d p;
    int edge = 0;      // tread rings: kRing...; outline rings: the edge flag written with them
    bool skip = false; // an upper-step vertex on a lower-step one: left out of faces and plan polygons
    int mark = 0;      // 3-D rings: 1 on the vertices that lie on the ring's second plane
};
using StairVertexRing = std::vector<StairVertex>;

// One tread (or underside region): the ring and the step line it begins at (0-based).
struct StairRing {
    int step = 0;
    StairVertexRing v;
};
using StairRingList = std::vector<StairRing>;

// A segment of the plan drawing or of the plan builder's work list. The code gives both its
// kind and its layer slot: 1..10 a LINE on slot code, 11 or more a CIRCLE on slot code - 10,
// 0 or less an ARC on slot -code.
struct PlanSegment {
    int code = 1;
    OdGePoint3d first;  // line: start; arc or circle: centre
    OdGePoint3d second; // line: end; arc or circle: (radius, start angle, end angle)
    bool forward = false; // work arcs: the side path enters the arc at its start angle

    bool isLine() const { return code > 0 && code <= 10; }
    bool isArc() const { return code <= 0; }
    bool isCircle() const { return code >= 11; }
    double radius() const { return second.x; }
};
// Plan lists keep the newest segment first, as the drawing order of the blocks does.
using PlanSegmentList = std::deque<PlanSegment>;

// An arc: centre, radius, and the angles between which it runs counter-clockwise.
struct StairArc {
    OdGePoint3d centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    OdGePoint3d pointAt(double angle) const;
    // The counter-clockwise extent from the start to the end angle.
    double sweep() const;
};

// A two-point segment (section lines, step lines, cut lines).
struct StairSegment {
    OdGePoint3d a, b;
};

// What stationOnSidePath found.
struct SideStation {
    bool found = false;
    double station = 0.0;  // distance along the side path; 0 when nothing was found
    OdGePoint3d crossing;  // the crossing; the point given when nothing was found
};

class CSCALA {
public:
    // Loads the fields that come from the settings of the working drawing.
    CSCALA();
    // Writes the options back to the settings when the user confirmed them (changed).
    ~CSCALA();
    CSCALA(const CSCALA&) = delete;
    CSCALA& operator=(const CSCALA&) = delete;

    bool changed = false;
    int noseType = 0;      // 0 round, 1 rectangular
    int structureKind = 0; // 0 solid, 1 stepped underside, 2 sloping slab, 3 treads only
    int startPlanMode = 0; // 0, 1 or 2
    int arrivalPlanMode = 0;
    int walkLineStart = 0; // 0 none, 1 lines, 2 circle
    double deductionHeight = 0.0;
    double headroom = 0.0;
    double walkLineMarkSize = 0.0;
    StairVertexRing roomDeductionRing;
    StairVertexRing hatchFreeRing;
    StairVertexRing slabOpeningRing;
    StairElementList side2;
    StairElementList side1;
    StairElementList steps;
    PlanSegmentList planStart;
    PlanSegmentList planArrival;
    PlanSegmentList planWork;
    StairRingList treads;
    StairRingList rings3d;
    double riserSetback = 0.0;
    double treadLowering = 0.0;
    double unitFactor = 0.0;
    double chordLength = 0.0;
    double arrowSize = 0.0;
    double startLevel = 0.0;
    double arrivalLevel = 0.0;
    double sectionHeight = 0.0;
    double sectionLineSpacing = 0.0;
    double startParapetRight = 0.0;
    double startParapetLeft = 0.0;
    double arrivalParapetRight = 0.0;
    double arrivalParapetLeft = 0.0;
    double sectionLineAngle = 0.0;
    double startHeight = 0.0;
    double floorToFloor = 0.0;
    double riserHeight = 0.0;
    double slabThickness = 0.0;
    double noseProjection = 0.0;
    double noseThickness = 0.0;
    double treadThickness = 0.0;
    double riserThickness = 0.0;
    double landingThickness = 0.0;
    double flightThickness = 0.0;
    int riserCount = 0;
    std::string layerBase;
    std::string layerTreads;
    std::string layerRisers;
    std::string layerStructure;
    std::string layerPlan1;
    std::string layerPlan2;
    std::string layerPlan3;
    std::string layerPlan4;
    OdGePoint3d closingFace[4];
    bool specifyRiser = false;
    bool lastTreadAtFloor = false;
    bool arrowPending = false;

    // ---- the record (stairs/stair_record.cpp) -------------------------------------------------

    // Fills the model from a stair INSERT's entity data fetched with its EDFX6$_$MODE_SCALE-
    // xdata; the insertion point and rotation are the INSERT's groups 10 and 50. A riser base
    // of -100 keeps riserHeight and counts one riser per step line; -9 or more applies the
    // riser rule. False, with a message and the model unchanged, for a record that is not
    // whole, whose step lines miss a side, or whose riser count equals the base.
    bool readModeScaleXdata(const resbuf* entityData, const OdGePoint3d& insertionPoint, double rotation,
                            int riserBase);
    // The INSERT's xdata from -3 on (MODE_SCALE and the companions that have data); the
    // applications are registered when missing. Moves the outline rings to drawing
    // coordinates in place.
    resbuf* buildModeScaleXdata(const OdGePoint3d& insertionPoint);

    // ---- generation (stairs/stair_generate.cpp) -----------------------------------------------

    // Writes the stair's blocks and its INSERT. False, with a message and no stair INSERT in
    // the drawing, when the model is not complete or the host refuses an entity.
    // `made`, when given, receives the new stair INSERT.
    bool generateBlockAndInsert(double rotation, ads_name made = nullptr);

    // ---- from a definition drawing (stairs/stair_define.cpp, stairs/stair_options_dialog.cpp) -

    // Fills steps, side1 and side2 of an empty model from red side LINEs and ARCs and step
    // LINEs, the first step line given; the entities used leave the set (not the drawing).
    // False after a message.
    bool recogniseFromEntities(const ads_name ss, const ads_name firstStep);
    // Marks as landings the treads the user points at, until Enter.
    void pickLandings();

    // ---- model operations (stairs/stair_model.cpp) --------------------------------------------

    StairElement newStairElement(const OdGePoint3d& def1, const OdGePoint3d& def2, const OdGePoint3d& end1,
                                 const OdGePoint3d& end2, StairElementKind kind, OdDbObjectId source,
                                 bool landing) const;
    // One ring per pair of consecutive step lines (nose mode 1 widens the tread by the nosing
    // projection); rings whose ends the sides do not hold are left out.
    StairRingList buildTreadPolygons(const StairElementList& stepList, int noseMode, double lowering) const;
    void buildStairOutlines(const std::vector<OdGePoint3d>& top2, const std::vector<OdGePoint3d>& top1,
                            const std::vector<OdGePoint3d>& under2, const std::vector<OdGePoint3d>& under1);
    // The riser count and height from the step lines (see readModeScaleXdata); false when the
    // rule would divide by zero.
    bool applyRiserRule(int riserBase);
    // Every step line's definition points held by both sides; the message when not.
    bool stepsMeetSides(std::string* message) const;

    // ---- geometry helpers (stairs/stair_geom.cpp) ---------------------------------------------

    void addPlanSegment(bool start, const OdGePoint3d& first, const OdGePoint3d& second, int code);
    void addWorkSegment(const OdGePoint3d& first, const OdGePoint3d& second, int code, double offset, bool left,
                        const StairElementList& list, std::size_t element);
    void clipWorkSegments(const StairSegment* cut, const StairSegment* cutElement);
    double undersideDrop(double thickness, double treadDepth) const;

    // ---- plan and 3-D (stairs/stair_plan.cpp, stairs/stair_faces.cpp) -------------------------

    // The walking-line piece of the plan builder.
    struct WalkPiece {
        int kind = 0; // 0 line, 1 arc run counter-clockwise, 2 arc run clockwise
        OdGePoint3d start, end; // line
        StairArc arc;
        OdGePoint3d startPoint() const;
        OdGePoint3d endPoint() const;
    };

    void buildPlanDrawing();
    void buildStoreyPlan(int sectionStep, int mode, const StairSegment& line1, const StairSegment& line2,
                         bool startStorey);
    void addWalkArrow(const WalkPiece& piece, bool startStorey);
    void addWalkStartMark(const WalkPiece& piece, bool startStorey);
    // False when the host refused a face (the status is kept for the writer).
    bool facesFromRings(const StairRingList& rings, const std::string& layer);
    bool buildNosingsAndRisers();
    bool buildSolidStructure();
    bool buildSteppedStructure(bool treadsOnly);
    bool buildRampStructure();
    bool buildSideFaces(bool perTread);
    bool buildTreadSideFaces();
    // Gives the cadastral export the start-storey plan of the stair (read with riser base
    // -100); false when the export's collector is not available.
    bool addPlanOutlineToCollector();

private:
    // Parts of buildStoreyPlan.
    void drawStoreySteps(int k, int mode, const StairSegment& t1, const StairSegment& t2, bool start, double wL,
                         double wR);
    void drawStoreySide(bool first, int mode, const StairSegment& line1, const StairSegment& line2, bool start,
                        double width);
    void drawWalkingLine(int mode, const StairSegment& t1, const StairSegment& t2, bool start);
    std::vector<WalkPiece> buildWalkPieces() const;
    // Side faces of one pair of profiles between two heights (solid: foot at startHeight).
    // boundByTop: the underside of a piece ends below the top's last point (whole flights).
    bool writeSidePieces(const std::vector<OdGePoint3d>& top, const std::vector<OdGePoint3d>* under,
                         bool boundByTop = true);
    int faceStatus_ = RTNORM;
};

// ---- free functions of the model -------------------------------------------------------------

// Divides an arc element into chords no longer than the chord length (never more than half the
// arc, and never more than a bounded number), listed from end1 to end2.
void buildArcChords(StairElement& element, double chordLength);
// Moves a record's element into drawing coordinates: by the insertion point's x and y, turned
// by the rotation about it, at height 0.
void placeStairElement(StairElement& element, const OdGePoint3d& insertionPoint, double rotation);
// Subtracts (dx, dy) from the plan coordinates of every element of the list.
void shiftStairElements(StairElementList& list, double dx, double dy);
// Puts the step ends in order along each side (stations rising with the step number).
void sortStepEndsAlongSides(StairElementList& steps, const StairElementList& side1, const StairElementList& side2);
// The 3-D points along one side of a list of rings, in ring order (side 1: kRingSide1, side 2:
// kRingSide2), a point equal to the one taken before skipped.
std::vector<OdGePoint3d> collectSideProfile(const StairRingList& rings, int side);
// The vertices of the side path between two points (see the tread polygons), at one height.
StairVertexRing extractSidePath(int code, const StairElementList& side, std::size_t firstElement,
                                std::size_t lastElement, const OdGePoint3d& from, const OdGePoint3d& to,
                                double height);
// Where the infinite line of the segment crosses the side path nearest to the segment's middle,
// and the distance along the path to it.
SideStation stationOnSidePath(const StairSegment& segment, const StairElementList& side);
// The crossing of the infinite lines a and b; for collinear lines the end of b that a touches.
std::optional<OdGePoint3d> intersectLinesOrTouch(const OdGePoint3d& a1, const OdGePoint3d& a2, const OdGePoint3d& b1,
                                                 const OdGePoint3d& b2);
// The first element of the list holding the point, from `from` on; the list's size when none.
std::size_t findHoldingElement(const StairElementList& list, const OdGePoint3d& p, std::size_t from = 0);

// The plan direction from a to b, in [0, 2pi).
double stairAngle(const OdGePoint3d& a, const OdGePoint3d& b);
// The point at a distance and direction from the base in plan, the base's height kept.
OdGePoint3d stairPolar(const OdGePoint3d& base, double angle, double distance);
// The ring as a polygon-library list (x, y, z, edge flag; data 0) and back.
struct VertexNode;
VertexNode* stairRingToVertexList(const StairVertexRing& ring);
StairVertexRing vertexListToStairRing(VertexNode* list); // frees the list

// The coordinates of a point for the geometry library's functions that take three doubles.
inline const double* xyz(const OdGePoint3d& p) { return &p.x; }
inline double* xyz(OdGePoint3d& p) { return &p.x; }
