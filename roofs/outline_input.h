// Outlines of roofs, slabs and profile elements: the drag jig AJIG_COP with its preview entity
// EDFX_COPJ (the rings being input), the ring input shared by the pitch, slab and profile
// commands, and the two outline pickers (a closed outline from a polyline, a circle or a chain
// of lines and arcs; the outer perimeter of the current storey from one of its wall lines).
#pragma once

#include <string>
#include <vector>

#include "common/contour.h"
#include "common/geom.h"
#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "host/jig.h"
#include "roofs/hip_solver.h"

class EDFX_COPJ : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_COPJ);

public:
    ~EDFX_COPJ() override;
    // The jig's ring list, drawn edge by edge (not owned).
    const PolygonNode* rings = nullptr;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// How the height of an input vertex is found.
enum class OutlinePlaneMode : int {
    Slab = 0,
    Gable = 1,
    SinglePitch = 2,
    HipRoof = 3,
    RoofEditing = 4,
    Profile = 6,
    ProfileEditing = 7,
    FlatPolygon = 8,
};

// Requests before a drag and outcomes after it.
namespace outline_mode {
inline constexpr int kEnd = 0, kCancel = 1, kGableFirst = 2, kGableSecond = 3, kGableOpposite = 4, kHole = 5, kOutline = 6, kInvisible = 7, kUndo = 8, kContour = 9,
                     kObject = 10, kCloseRing = 11, kHipVertex = 12, kPick = 14, kPickOther = 15,
                     kMoveVertex = 16, kMovePicked = 17;
}

// What the gable roof is made of besides its three picks (slopes in percent).
struct GableParameters {
    double overhang = 0, frontOverhang = 0, eavesHeight = 0, slope = 0;
    bool heightAtWall = false, frontPitches = false, imposeFrontWidth = false;
    double frontWidth = 0, frontHeight = 0, frontSlope = 0;
};
// The gable's rings from one eaves side p1-p2 and a point p3 on the opposite eaves: two rings
// (the pitches), or four with front pitches (front pitch, main pitch, front pitch, main pitch).
// The clip kind: 0 front pitches that fit, 1 too wide, 2 too low, 3 too long for the eaves
// side (the main pitches then collapse to triangles meeting at the centre, the front rings to
// one point). `unfit` when front pitches would lie past the ridge or divide by a slope of 0.
// False, nothing computed, when p1 and p2 coincide.
struct GableRings {
    std::vector<std::vector<GeomPoint>> rings;
    int clipKind = 0;
    bool unfit = false;
};
bool computeGableRings(const GableParameters& g, const GeomPoint& p1, const GeomPoint& p2, const GeomPoint& p3,
                       GableRings& out);

class AJIG_COP : public GcEdJig {
public:
    AJIG_COP();
    ~AJIG_COP() override;

    DragStatus sampler() override;
    // In the gable modes the preview follows the picks.
    bool update() override;
    OdDbEntity* entity() const override { return preview.get(); }

    OdSmartPtr<EDFX_COPJ> preview;
    OutlinePlaneMode planeMode = OutlinePlaneMode::Slab;
    int inputMode = outline_mode::kOutline;
    int lastMode = outline_mode::kOutline;
    int clipKind = 0;
    int vertexNumber = 1;
    int ringIndex = 0;
    PolygonNode* rings = nullptr; // owned
    OdGePoint3d lastPoint, acquired, previous;
    VertexNode* current = nullptr; // the floating vertex, in the last ring
    double a = 0, b = 0, c = 0, d = 0;
    bool osmodeChanged = false;
    int savedOsmode = 0;
    bool imposedSlope = false;
    bool heightAtWall = false;
    bool objectKeyword = true; // "Oggetto" offered at the first vertex of a hole
    double levelOffset = 0;
    double overhang = 0, slope = 0, eavesHeight = 0;
    hiproof::HipRoofSolver solver; // the hip-roof planes and the break flag
    OdGePoint3d p1, p2, p3;        // gable: the eaves side and a point on the opposite eaves
    GableParameters gable;
    bool gableUnfit = false;

    // OSMODE 1 (end point) until the jig goes, the old value kept.
    void snapToEndPoints();
    // A new last ring of one floating vertex (code 1, the current ring index).
    void startRing();
    // The floating vertex leaves the ring list.
    void dropFloatingVertex();
    // The floating vertex stays where it was put; a new one follows it.
    void placeVertex();
    // "Annulla": the last placed vertex goes, the rubber band starts from the one before.
    void takeBackVertex();
    void updatePitchPlane();
    void setRingHeightsOnPlane(double pa, double pb, double pc, double pd);
    // After the outline: asks for the plane of the pitch and puts every vertex on it.
    bool definePitchPlane(double slopePercent);
    // Editing an element's rings on the stored plane (a, b, c, d).
    std::vector<VertexNode*> picked; // ring vertices picked for moving, newest first (not owned)
    // z on the stored plane at (x, y); `otherwise` when the plane is vertical.
    double heightOnPlane(double x, double y, double otherwise) const;
    // The first vertex, ring by ring, within 2^-23 of the point in x and y; null when none.
    VertexNode* findVertexAt(const GeomPoint& point) const;
    // Vertices to move, with the keywords "Cambia" (result -1) and "Inserisci" (-2); result 0
    // when points were picked and Enter ended. False on cancel or Enter with nothing picked.
    bool pickPointsToMove(int& result);
    // The same without keywords: true after Enter with points picked.
    bool pickPointsToMovePlain();
    // The picked vertices moved by a typed or dragged displacement; false on cancel.
    bool movePickedPoints();
    // Out of its ring; nothing while the outline has fewer than 4 vertices; a ring left with 2
    // vertices or fewer goes with it.
    void removeVertex(VertexNode* v);
    // A new vertex on the first edge holding the point (its z on the outline's plane).
    VertexNode* insertVertexOnEdge(const GeomPoint& point);
    // One picked edge's visibility toggled; false on Enter or cancel.
    bool toggleEdgeVisibility();
    // The plane through fixed points and translated points; every vertex put on it.
    bool tiltPlaneByTranslation();
    // The opening holding a picked vertex removed: 1, or 0 on cancel or without rings.
    int removeHoleByVertex();
    void clearPicked(bool eraseMarkers);
    // The gable's preview rings, every vertex at the origin (plane mode 1).
    void buildGableSkeleton();
    // The placeholders of the points still to come, then the rings from the picks.
    void updateGablePreview();

private:
    void applyHeightRule();
    int firstRingCount() const;
};

// An X through the point in complementing colour; drawn again, it goes.
void drawCrossMarker(const GeomPoint& point, double size);
// An edge code after the visibility toggle of the outline jig (arc chords become plain edges)
// or of the roof editing command (arc chords keep their code).
enum class EdgeToggle { Jig, RoofEditing };
int toggledEdgeCode(int code, EdgeToggle table);
// The first ring edge holding the point (3-D, within the tolerance): its start vertex, or null.
VertexNode* findEdgeHolding(PolygonNode* rings, const GeomPoint& point);

// What a ring-input caller shows and offers.
struct RingInputPrompts {
    const char* outlineFirst;
    const char* outlineNext; // with %d
    const char* holeFirst;
    const char* holeNext; // with %d
    const char* contourPick;
};

// Runs the ring input from the jig's current mode until it ends (true) or is cancelled
// (false); at the end the last ring, which holds only the floating vertex, is gone.
// With `oneRing` the input ends when the first ring is closed or picked.
bool runRingInput(AJIG_COP& jig, const RingInputPrompts& prompts, bool oneRing = false);

// The LINE and ARC records of `selection` (the excluded entity skipped), then the excluded
// entity itself when it is a LINE or an ARC: each new record at the head of the list.
ContourSegment* buildLineArcPathFromSelection(const ads_name excluded, const ads_name selection);
// A new set of the LINEs and ARCs joined end to end with the picked one (itself left out),
// found end by end through the host's crossing selection (its entity index), so that the cost
// follows the chain, not the drawing. The caller frees the set.
void collectJoinedLinesAndArcs(const ads_name picked, ads_name set);
// A closed ring from one picked entity (caller frees it), or null.
VertexNode* pickClosedOutline(const char* prompt, int arcMode, int segmentsMode);
// The closed contour of the current storey through a picked wall line, or null.
VertexNode* pickOuterPerimeter(int arcMode, double chordValue, ads_name pickedEntity = nullptr,
                               double* pickedPoint = nullptr);

inline constexpr const char* kMsgOnlyCurvesOrPolylines = "\nE' possibile selezionare solo archi, cerchi, linee o polilinee";
inline constexpr const char* kMsgPerimeterPrompt = "\nSelezionare il perimetro esterno del piano:";
inline constexpr const char* kMsgNotAWallLine = "\nOggetto selezionato non è una linea o arco di un muro";
inline constexpr const char* kMsgCollinearPlanePoints =
    "I tre punti selezionati sono allineati e quindi non definiscono un piano";
