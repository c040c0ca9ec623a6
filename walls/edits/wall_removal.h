// Removing a stretch of straight wall: the parts of its two faces that face each other and the
// openings standing in it go, then the walls that met it are healed (a through wall made
// continuous again, two walls at an angle closed on their intersection). One engine per run,
// in erase mode (CMURO) or demolition mode (demolition draws the stretch again elsewhere).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/geom.h"
#include "db/resbuf.h"
#include "walls/facade/facciate.h"

inline constexpr const char* kMsgPickWallToErase = "\nSelezionare il muro da cancellare:";
inline constexpr const char* kMsgNoOppositeFacade = "\nNon si riesce a trovare la facciata sull'altro lato";
inline constexpr const char* kMsgFacadesDoNotOverlap =
    "\nLe due facce del muro non si fronteggiano: nessun tratto da cancellare";
inline constexpr const char* kMsgWallNotRemoved = "\nMuro non cancellato: una faccia non si può modificare, il "
                                                  "disegno resta com'era";

inline constexpr int kWallRemovalErase = 0;
inline constexpr int kWallRemovalDemolish = 1;

struct TouchedFace {
    TouchedFace* next = nullptr;
    Facciata* facade = nullptr; // owned by the graph
    ads_name face{0, 0};
};

class CCANCMURO {
public:
    explicit CCANCMURO(int mode);
    virtual ~CCANCMURO();
    CCANCMURO(const CCANCMURO&) = delete;
    CCANCMURO& operator=(const CCANCMURO&) = delete;

    // Asks for a wall LINE until one is picked and the point snaps to it; the graph of its
    // floor level is then built from straight faces. False on cancel or an input error.
    bool pickWall(const char* prompt, ads_name face, double& level, double* snapped);
    // The graph of the floor level, straight faces only.
    void buildGraph(double level);
    // The facade of the picked face and the one across the wall from the point; false with
    // the message when there is no such pair.
    bool findWallFacades(const ads_name face, const GeomPoint& point);
    // Orients the picked facade along the opposite one and computes S and E; false (nothing
    // changed in the drawing) when the two facades do not overlap.
    bool computeRemovedStretch();
    void removeOpeningsInStretch();
    void findNeighbourFaces(Facciata* facades);
    void eraseCoveredFaces();
    void cutPartlyCoveredFaces();
    void healWallEnds();
    void recordTouchedFace(const ads_name face);
    // The erase-mode steps after the pick, in their order; false when nothing was removed
    // (message printed). On a failed edit every change made is taken back.
    bool removeWall(const ads_name face, const GeomPoint& point);
    // Asks the 3-D model to follow the touched facades and faces.
    void regenerate3d();
    // Takes back every change made to the drawing so far.
    void rollback();
    bool failed() const { return failed_; }

    int mode;
    resbuf xdataRequest;
    CFACCIATE graph;
    TouchedFace* touchedFacades = nullptr;
    TouchedFace* touchedFaces = nullptr;
    // Picked start, picked end, opposite start, opposite end.
    ads_name neighbour[4]{};
    Facciata* picked = nullptr;
    Facciata* opposite = nullptr;
    GeomPoint stretchStart{}, stretchEnd{};
    GeomPoint extendedStart{}, extendedEnd{};
    double junctionAngle[4]{};
    double thickness = 0.0;
    double demolishedPicked[2][3]{};
    double demolishedOpposite[2][3]{};
    std::string pickedLayer, oppositeLayer;

protected:
    // The host calls that change the drawing; every change goes through them so that it can
    // be taken back.
    virtual bool eraseEntity(const ads_name e);
    virtual bool makeEntity(const resbuf* list, ads_name made);

private:
    bool eraseFace(const ads_name e);
    bool rewriteLine(ads_name e, const GeomPoint& a, const GeomPoint& b);
    bool copyLine(const ads_name e, const GeomPoint& a, const GeomPoint& b, ads_name made);
    void renameFace(const ads_name from, const ads_name to);
    void rejoinAtCornerOpening(const AperturaTag* t);
    void eraseCoveredOf(Facciata* f, int startIndex);
    void cutFacade(Facciata* f, int startIndex, double (*demolished)[3]);
    void healSide(int side);
    void fail() { failed_ = true; }

    // Every change in the order made, an erase or a new entity: the host's erase toggles each
    // back, last first.
    std::vector<std::array<int64_t, 2>> journal_;
    bool failed_ = false;
};

// Angle offset of a face meeting a facade end A (B the facade's other end): 0 perpendicular,
// positive for an obtuse junction (pi/2 collinear), negative for an acute one.
double getJunctionAngleOffset(const GeomPoint& a, const GeomPoint& b, const GeomPoint& faceStart, const GeomPoint& faceEnd);

void cmdCMURO();
