// The wall model of a storey: the LINE faces of a floor level chained into wall-model faces
// (across openings and short gaps), paired into walls with their wall type from the library,
// oriented, linked to their neighbours, joined at corners and split where they cross. It is a
// snapshot built for one command and discarded; nothing in the drawing changes.
//
// Users: the wall strata drawing with its check ANTEMURI, and the wall-type assignment.
// They read C_WALLMODELDEFMURI, WallModelLevel, MuroRec and WallModelFace as laid down here.
#pragma once

#include <string>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "walls/facade/facciate.h"
#include "walls/faces/apertura.h"
#include "walls/faces/wall_faces.h"
#include "walls/types/walltype_library.h"

struct WallModelFace;

// A stretch bridged between two LINEs of one face, in the face's direction, with the faces of
// other walls whose ends meet its two points.
struct WallModelGap {
    WallModelGap* next = nullptr;
    GeomPoint start{}, end{};
    WallModelFace* neighbourStart = nullptr; // not owned
    WallModelFace* neighbourEnd = nullptr;   // not owned
};

// One face of a wall: a chain of LINE faces of one wall, from start to end.
struct WallModelFace {
    WallModelFace* next = nullptr;
    int kind = 1; // straight
    GeomPoint start{}, end{};
    WallModelGap* gaps = nullptr;        // owned, in order along the face
    FacciataSegment* segments = nullptr; // owned, in order along the face, each run start to end
    FacciataArc* arcs = nullptr;         // always empty in this model
    AperturaLink* openings = nullptr;    // links into the level's opening list
    double wallId = -1.0;
    int externalSide = 0; // 1 when any of its LINEs has it
    int auto3dType = 0;   // the last value above 0 among its LINEs
    double lean = 0.0;    // asin(taper / storey height) of its first LINE
    WallModelFace* neighbourStart = nullptr; // faces of other walls, not owned
    WallModelFace* neighbourEnd = nullptr;
    int colour = 1; // ACI colour number
};

// One wall: its two faces running the same way, face A the external one when either is.
struct MuroRec {
    MuroRec* next = nullptr;
    WallModelFace* faceA = nullptr; // owned
    WallModelFace* faceB = nullptr; // owned
    AperturaTag* openings = nullptr; // owned: the openings lying in both faces
    std::string wallType;            // at most 259 characters
    int priority = 0;                // of the wall type in the library, 0 when it is not there
};

// One floor level of the model.
struct WallModelLevel {
    WallModelLevel* next = nullptr;
    double floorLevel = 0.0;
    AperturaTag* openings = nullptr; // owned: the openings of the level no wall took
    WallModelFace* faces = nullptr;  // owned: the faces no wall took
    MuroRec* walls = nullptr;        // owned
    PolygonNode* pillars = nullptr;  // owned: one pillar outline per node
    PolygonNode* contours = nullptr; // owned: filled by users of the model
};

// What pairing did at corners and crossings, for a caller that reports it.
struct WallCornerEvent {
    const MuroRec* first = nullptr;  // the wall of higher priority
    const MuroRec* second = nullptr; // the other
    GeomPoint point{};               // where the ends were joined, or the corner when not
    bool joined = false;             // false: the faces are parallel, the corner stays as drawn
};
struct WallCrossingEvent {
    const MuroRec* split = nullptr;   // the wall cut in two (its first piece)
    const MuroRec* through = nullptr; // the wall running through the crossing
    const MuroRec* added = nullptr;   // the second piece
    GeomPoint point{};                // middle of the crossing
};
struct WallModelJournal {
    std::vector<WallCornerEvent> corners;
    std::vector<WallCrossingEvent> crossings;
};

inline constexpr const char* kStrataBlockLayerBase = "BLOCCHI_DI_STRAT";
inline constexpr const char* kMsgLevelAllocatedTwice = "\nSi sta cercando di allocare la seconda volta un muro a quota pavimento %.2lf";
inline constexpr const char* kMsgNoFacesAtLevel = "\nNon esistono facciate sul muro a quota pavimento %.2lf";
inline constexpr const char* kMsgModelExists = "\nEsiste già un modello muri a quota pavimento %.2lf";
inline constexpr const char* kMsgOpeningsNotInBothFaces = "\nVi sono forature non appartenenti ad entrambe le facciate dei muri";
inline constexpr const char* kMsgTooFewWallLines = "\nNumero linee muri insufficienti";
inline constexpr const char* kMsgParallelCorner = "\nAngolo non unito tra facce parallele in %.2lf,%.2lf";

class C_WALLMODELDEFMURI {
public:
    // Empty: every user sets the fields (or calls readDrawingSettings) before reading levels.
    C_WALLMODELDEFMURI() = default;
    // Frees every level (freeWallModelLevel), then the wall-type list.
    virtual ~C_WALLMODELDEFMURI();
    C_WALLMODELDEFMURI(const C_WALLMODELDEFMURI&) = delete;
    C_WALLMODELDEFMURI& operator=(const C_WALLMODELDEFMURI&) = delete;

    // The fields from the drawing: SQPAV, DISCMURO, SFTMTCM, SFATSCALA, the strata layer of
    // the floor level, and the wall-type library loaded from its folder (block size 10).
    void readDrawingSettings();

    // Pillars, openings and LINE faces of the level, the faces chained. The level is not
    // linked into the level list: the caller does that. Null, with a message, when the model
    // already has a level within the drawing tolerance.
    WallModelLevel* addFloorLevelModel(double level);
    // Walls of a level already in the level list: paired, oriented, neighbours linked, corners
    // joined, crossings split. Messages (no change) when the level is missing or already paired.
    void pairFacesIntoWalls(double level, WallModelJournal* journal = nullptr);

    // The level of the list within the drawing tolerance, or null.
    WallModelLevel* findLevel(double level) const;

    double floorLevel = 0.0;      // SQPAV
    double maxWallDistance = 60.0; // DISCMURO
    double unitFactor = 1.0;      // SFTMTCM
    WallModelLevel* levels = nullptr;
    int printScale = 100;         // SFATSCALA
    unsigned char errorFlag = 0;  // of the strata drawing's thickness expressions
    std::string strataBlockName;  // storey layer of BLOCCHI_DI_STRAT at the floor level
    CListMuri wallTypes;
};

// Frees a level with its contours, walls (faces, LINE records, gaps, links, openings),
// remaining openings and faces, and pillar outlines; the level must be unlinked or the last.
void freeWallModelLevel(WallModelLevel* level);

// Distance between the two faces of a wall: face B's ends from face A's line, averaged.
double wallThickness(const MuroRec* wall);

// Prints the walls of a paired level: type, priority, thickness, faces, openings, the walls at
// the two ends; then the corners and crossings of the journal and the faces left unpaired.
void reportWallModelLevel(const WallModelLevel& level, const WallModelJournal& journal);

// addFloorLevelModel, then the level linked at the head of the model's list; null (nothing
// linked, the level freed, "Numero linee muri insufficienti" unless quiet) when it has fewer
// than two faces.
WallModelLevel* addFloorLevelWithFaces(C_WALLMODELDEFMURI& model, double level, bool quiet = false);
