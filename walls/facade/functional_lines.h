// Functional lines (plain LINEs on the storey layer of "2DLFUN" that close rooms where no wall
// stands) and construction lines: TLFUN and LTETTI cut the covering elements with a horizontal
// plane, LFUN and LNMURO let the user draw a chain of functional or wall lines from wall to wall.
#pragma once

#include <string>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"

// The plane of one roof, slab, vault or 3-D stair element: a x + b y + c z + d = 0 (unit normal)
// and its closed outline. A list and each record's outline belong to whoever received them
// (the roofs subsystem hands them out: walls/services/covering_planes_service.h).
// The roof collectors that answer for one INSERT name it in `entity`; the others leave it zero.
struct FaldaPlane {
    ads_name entity = {0, 0};
    FaldaPlane* next = nullptr;
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    VertexNode* outline = nullptr;

    FaldaPlane() = default;
    FaldaPlane(const FaldaPlane&) = delete;
    FaldaPlane& operator=(const FaldaPlane&) = delete;
    ~FaldaPlane() { freeVertexList(outline); }
};
FaldaPlane* freeFaldaPlaneList(FaldaPlane* head);

// The chord in which the horizontal plane z = `height` cuts the element: true with two distinct
// ends on its outline (the outermost crossings of a concave outline).
bool cutPlaneWithElement(double height, const FaldaPlane& element, double* start, double* end);

// Results of the chain drawing.
inline constexpr int kChainFinished = 1;
inline constexpr int kChainCancelled = 10;
inline constexpr int kChainUndo = 100;

// The interactive chain; a caller starts it with no previous point and depth 0. Escape erases
// every line the chain made, "Annulla" the last one.
int drawLineChain(const GeomPoint& previousPoint, int depth, const std::string& layer, double level, bool wallsOnly);
// Asks until a wall LINE at the floor level (or, without `wallsOnly`, any LINE on `layer`) is
// picked: RTNORM with the entity and the picked point, or RTCAN.
int pickWallOrFunctionalLine(const std::string& layer, ads_name entity, double* point, double level, bool wallsOnly);
// The point moved onto the one suitable LINE within 0.3 x MDPLINESTART (its perpendicular foot,
// z kept): RTNORM; RTCAN and the point unchanged when there is none or more than one.
int snapPointToSingleLine(GeomPoint& point, const std::string& layer, double level, bool wallsOnly);
bool makeChainLine(ads_name entity, const GeomPoint& start, const GeomPoint& end, const std::string& layer);

void cmdTLFUN();
void cmdLTETTI();
void cmdLFUN();
void cmdLNMURO();
