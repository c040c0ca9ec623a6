// Faceting of 3DSOLIDs into flat faces, shared by the section views, the POV-Ray scenes and the
// SketchUp export. The host's explode gives a solid as planar regions (their edges as LINEs,
// ARCs and CIRCLEs) and curved surfaces (their boundary as ARCs, CIRCLEs and the apex POINT of a
// cone): each region becomes one closed contour (holes bridged into it), each surface bounded by
// two curves a band of quadrilaterals or a fan of triangles. A region's arcs are divided with
// the chord of the surface they border, so that the vertices of both meet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/vertexlist.h"
#include "ge/OdGePoint3d.h"
#include "ge/OdGeVector3d.h"
#include "rx/OdResult.h"
#include "rx/OdRxObject.h"

class OdDbEntity;

namespace faceting {

struct VertexListDeleter {
    void operator()(VertexNode* v) const { freeVertexList(v); }
};
// An owned vertex list (the successor of its tail is its head).
using VertexList = std::unique_ptr<VertexNode, VertexListDeleter>;

enum class CurveKind { Arc = 1, Circle = 2, Point = 3 };

// The chord of a curve that has not been divided yet.
inline constexpr double kUndivided = -1.0;

// One boundary piece of a curved surface.
struct EdgeCurve {
    CurveKind kind = CurveKind::Arc;
    double chord = kUndivided;
    OdGePoint3d centre; // a point's position
    double radius = 0.0;
    // Radians in the arbitrary-axis frame of the normal; a circle runs from 0 to 2 pi.
    double startAngle = 0.0, endAngle = 0.0;
    OdGeVector3d normal = OdGeVector3d::kZAxis;
};
// Boundary pieces, the first of the list first. Each piece met is put in front, so a surface's
// list holds its pieces in the reverse of the explode's order.
using EdgeCurveList = std::vector<EdgeCurve>;

// One straight edge of a planar region.
struct RegionEdge {
    OdGePoint3d start, end;
    bool used = false;
};
using RegionEdgeList = std::vector<RegionEdge>; // the first of the list first

// One facet of a curved surface: three or four vertices, every edge drawn.
struct SolidFacet {
    std::vector<OdGePoint3d> vertices;
};
using SolidFacetList = std::vector<SolidFacet>; // the first of the list first

// The chord that divides an arc of the sweep from start to end into about one part per target
// length t, never fewer than four parts.
double chordLengthForArc(double t, double radius, double startAngle, double endAngle);

// The chord a surface's curve of this kind, centre and radius was divided with, so that a region
// bordering it meets its facets; a curve found but not divided does not count. Otherwise the
// chord rule.
double findSharedChord(double t, const OdGePoint3d& centre, double radius, double startAngle, double endAngle,
                       const EdgeCurveList& shared, CurveKind kind);

// The facets of a surface bounded by exactly two curves: a band between two arcs or circles, a
// fan from an apex point to an arc or circle. Each curve divided keeps its chord. Empty for any
// other boundary.
SolidFacetList pairCurvesIntoFacets(EdgeCurveList& curves, double t);

// The closed contour of a region's edges: one loop as it is, several joined by bridges from the
// outer loop to the holes (vertex index = loop number, edge flag 1). A loop that does not close
// is left out and the others still count. Null when no loop closes.
VertexList joinEdgesIntoContour(RegionEdgeList& edges);

// What a consumer makes of the faceting of one solid.
class SolidFaceSink {
public:
    virtual ~SolidFaceSink() = default;
    // A region's contour in world coordinates.
    virtual void planarContour(const VertexNode* contour) = 0;
    // The facets of one curved surface in world coordinates (never empty).
    virtual void curvedFacets(const SolidFacetList& facets) = 0;
};

struct FacetingRules {
    double targetLength = 40.0; // SETSEZAPPROXCURVI
    // Above 0: the divisions of a region's arcs (not its circles) lose edges shorter than this.
    double regionArcShortEdge = 0.0;
};

// What the faceting of a solid met, for the consumer's message.
struct FacetingReport {
    OdResult explode = eOk; // not eOk: the solid could not be read, nothing was faceted
    int piecesLeftOut = 0;  // pieces that are neither a region nor a surface, or cannot be exploded
    int faces = 0;          // contours and surfaces handed on
};

// Explodes the solid and hands its regions and surfaces to the sink, the surfaces first (their
// curves are what the regions' arcs are divided by). Throws nothing: an allocation that fails
// is answered with eOutOfMemory.
FacetingReport facetSolid(const OdDbEntity& solid, const FacetingRules& rules, SolidFaceSink& sink);
// The same on the pieces of an exploded solid.
FacetingReport facetPieces(const std::vector<OdSmartPtr<OdDbEntity>>& pieces, const FacetingRules& rules,
                           SolidFaceSink& sink);

// The message for a solid whose faceting left something out ("" when nothing was left out);
// `handle` names the solid.
std::string facetingMessage(const FacetingReport& report, const std::string& handle);

} // namespace faceting
