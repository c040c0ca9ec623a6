// The wall-face graph of one floor level: loose LINE and ARC faces chained into facades across
// the openings that interrupt them, pillar outlines and functional lines added, and the
// queries that trace closed contours around rooms and find the facade across a wall.
#pragma once

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "walls/faces/apertura.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_neighbourhood.h"

inline constexpr const char* kMsgContourNotClosedHighlight = "Il contorno selezionato non è chiuso";
inline constexpr const char* kMsgContourRecognition = "Errore di riconoscimento contorno";
inline constexpr const char* kMsgArcApproximation = "Approssimazione muro curvo non valida";
inline constexpr const char* kMsgOpeningNotCut = "Apertura non tagliata: il contorno incrocia la faccia in %d punti";
inline constexpr const char* kFunctionalLayerBase = "2DLFUN";

struct AperturaLink {
    AperturaLink* next = nullptr;
    AperturaTag* tag = nullptr; // not owned
};

// A facade runs along straight faces or along arcs of one centre and radius.
enum class FacadeKind { kArc, kStraight };

struct Facciata {
    Facciata* next = nullptr;
    FacadeKind kind = FacadeKind::kStraight;
    int reversed = 0;
    int functional = 0; // 1: a functional line closing a room where no wall stands
    GeomPoint first{};  // start, or the centre of an arc
    GeomPoint second{}; // end, or radius, start angle, end angle
    FacciataSegment* faces = nullptr;
    FacciataArc* arcs = nullptr;
    AperturaLink* openings = nullptr;
    int auto3dType = 0;
    double lean = 0.0;
    Facciata* neighbourStart = nullptr;
    Facciata* neighbourEnd = nullptr;
    GeomVector normal{};
    GeomVector direction{};

    Facciata() = default;
    Facciata(const Facciata&) = delete;
    Facciata& operator=(const Facciata&) = delete;
    ~Facciata();

    bool straight() const { return kind == FacadeKind::kStraight; }
    ArcRecord arc() const
    {
        return ArcRecord{first, second[0], second[1], second[2]};
    }
};

struct VisitedFacade {
    VisitedFacade* next = nullptr;
    Facciata* facade = nullptr;
    GeomPoint first{}, second{};
};

Facciata* freeFacciataList(Facciata* head);
VisitedFacade* freeVisitedFacadeList(VisitedFacade* head);

using ads_name_part = std::remove_extent_t<ads_name>;

class FacadeIndex; // the graph's spatial index, rebuilt when the facade list changed
class FacadeFaceReads; // the face records read while a graph around a face is built

class CFACCIATE {
public:
    CFACCIATE();
    virtual ~CFACCIATE();
    CFACCIATE(const CFACCIATE&) = delete;
    CFACCIATE& operator=(const CFACCIATE&) = delete;

    void clear();

    // Building, in this order (each step after the first optional).
    void buildFromWallLines(bool linesOnly, bool allLevels);
    void insertPilastroOutlines();
    void splitFacadesAtJunctions();
    void addFunctionalLines();
    void orientFacades();

    // One facade of a single face; owned by the caller (freeFacciataList), its opening links
    // point into this graph's opening list.
    Facciata* buildFacadeOfLine(const ads_name line);
    Facciata* buildFacadeOfArc(const ads_name arc);
    Facciata* findFacadeOfEntity(const ads_name entity) const;
    // The graph of the walls around one LINE or ARC face, as far as its facade, the facades at
    // its ends and those across them need to come out as the storey's three build steps (with
    // openings of every level) make them: chains, pillars and orientation. False when a
    // bounded place does not settle it; the caller then builds the whole storey.
    bool buildAroundFace(const ads_name face);
    // Whether the graph built around a straight face holds all that another straight face's
    // facade compares, so that this graph gives that facade as the storey does. Asked before
    // any facade of the graph is rebuilt (a rebuilt facade's openings are taken away).
    bool settlesStraightFace(const ads_name face);

    // Contours.
    Facciata* findNearestFacadeFromPoint(const GeomPoint& point, double& direction);
    // On success the visited list holds the facades walked and *closed (when given) is true;
    // on failure the visited list is empty and the open chain is returned with *closed false.
    VertexNode* traceContourFromFace(double& direction, Facciata* start, double& areaCorrection, int arcMode,
                                     bool* closed = nullptr);
    VertexNode* findContourAroundPoint(const GeomPoint& point);
    VertexNode* traceContourFromFacade(Facciata* facade, double& areaCorrection, int chordCount, bool stop,
                                       double chordLength, bool* closed = nullptr);
    Facciata* findOppositeFacade(const GeomPoint& point, Facciata* facade, double& distance, double& direction,
                                 bool limit);

    // The facade list changed outside the graph's own operations.
    void facadesChanged();

    Facciata* facades = nullptr;
    AperturaTag* openings = nullptr;
    Facciata* secondFacades = nullptr;
    VisitedFacade* visited = nullptr;
    Facciata* holding = nullptr;
    FacciataSegment* pendingLines = nullptr;
    FacciataArc* pendingArcs = nullptr;
    int marcapiano = 0;
    double floorLevel = 0.0;
    double storeyHeight = 0.0;
    double unitFactor = 1.0;
    double chordLength = 0.0;
    double maxWallDistance = 60.0;
    double joinTolerance = 0.0;

private:
    friend class FacadeIndex;
    void readOpenings(bool allLevels);
    // The first build step over the faces, openings (of every level) and pillars that may lie
    // in the box.
    void buildWithin(const PlanBox& box);
    void chainPendingLines(bool allLevels);
    // Whether the graph built around a face holds all that the face's facade compares; what
    // it would need otherwise.
    bool settles(const ads_name face, PlanBox& required);
    bool aroundStraightFace_ = false; // built by buildAroundFace's steps around a LINE
    // The openings of the floor level whose points may lie in the box, in drawing order.
    AperturaTag* readOpeningsNear(const PlanBox& box);
    void chainStraight(Facciata* f, FacciataSegment* first, bool allLevels, class PendingIndex& pending);
    void buildArcFacades(FacciataArc* only, Facciata** onlyResult, AperturaTag* tags);
    FacadeIndex& index();

    std::unique_ptr<FacadeIndex> index_;
    // The pillar INSERTs met while the openings were read, for the pillar step.
    std::vector<std::array<ads_name_part, 2>> pillarNames_;
    bool pillarsKnown_ = false;
    // Openings read around single faces: what their facades' opening links point to.
    std::vector<AperturaTag*> nearbyOpenings_;
    // The place a graph around a face was built over (empty for a storey's graph).
    PlanBox built_;
    FacadeFaceReads* reads_ = nullptr; // while a graph around a face is built
};

// Draws a contour with temporary highlighted vectors: status >= 1 an open contour (colour 1,
// bars at its open ends, the message when asked), 0 closed in colour 3, < 0 in colour -status.
void drawContourHighlight(const VertexNode* contour, int status, bool message);

// Face polygons at openings: notches and splits where an opening's face outline crosses them.
VertexNode* cutAperturesFromFacePolygon(VertexNode* polygon, Facciata* facade);
PolygonNode* splitFacePolygonsAtApertures(PolygonNode* polygons, Facciata* facade);
