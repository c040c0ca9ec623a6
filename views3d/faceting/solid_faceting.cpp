/*
 * Turns the pieces of an exploded 3DSOLID into flat geometry for a sink: contours for planar
 * regions, triangles or quadrilaterals for curved surfaces. facetPieces runs one PieceReader over
 * the pieces twice. The surface pass pairs boundary curves into facets and records in each divided
 * curve the chord it used; the region pass looks those chords up, chains the edges into loops and
 * merges several loops into one contour. Facets, curves, edges and loops are put in front of their
 * lists, so list order is the reverse of the order in which they were met.
 */
#include "views3d/faceting/solid_faceting.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "common/contour.h"
#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "db/OdDbLines.h"
#include "db/OdDbModeler.h"

namespace faceting {

namespace {

bool coincident(const GeomPoint& a, const GeomPoint& b) { return arePointsCoincident(a, b, 1) != 0; }

// Returns a raw node that the caller must own, either by wrapping it in a VertexList or by linking
// it into one.
VertexNode* vertexAt(const OdGePoint3d& p) { return newVertexNode(p.x, p.y, p.z, 0, nullptr, 0, 0); }

// The curve divided from its start angle with the given chord, in the frame of its normal; the
// closing vertex of a full circle (and any edge shorter than 10 gTolerance) dropped.
VertexList divide(const EdgeCurve& c, double chord)
{
    // The raw list passes through removeShortEdges before it is owned, because that call may
    // return another head.
    VertexNode* d = approximateArcByChords(chord, c.centre, c.radius, c.startAngle, c.endAngle, nullptr, 1,
                                           GeomVector(c.normal));
    return VertexList(removeShortEdges(d, 10.0 * gTolerance));
}

OdGePoint3d pointOf(const VertexNode* v) { return OdGePoint3d(v->x, v->y, v->z); }

// The chords of a division: its edges, the closing one only for a full circle.
int chordCount(const VertexList& division, CurveKind kind)
{
    const int n = countListNodes(division.get());
    // Five vertices make 4 chords on an arc but 5 on a circle, whose last vertex also joins back
    // to the first.
    return kind == CurveKind::Circle ? n : n - 1;
}

SolidFacet facetOf(std::initializer_list<OdGePoint3d> v) { return SolidFacet{std::vector<OdGePoint3d>(v)}; }

// A fan from the apex over the base's division; a full circle closes the fan, an arc leaves its
// open side open.
SolidFacetList coneFacets(const EdgeCurve& apex, EdgeCurve& base, double t)
{
    SolidFacetList out;
    // The chord is written into the caller's curve, not just used here: PieceReader keeps the
    // curve, and findSharedChord later reads the value for the region that borders this cone.
    base.chord = chordLengthForArc(t, base.radius, base.startAngle, base.endAngle);
    const VertexList division = divide(base, base.chord);
    for (const VertexNode* v = division.get(); v; v = v->next) {
        const VertexNode* s = v->next;
        if (!s) {
            if (base.kind != CurveKind::Circle) break;
            // The last vertex of a circle pairs with the head, which makes the triangle that
            // closes the fan.
            s = division.get();
        }
        // A division of a single vertex would pair it with itself and give a triangle without
        // area.
        if (s == v) break;
        out.insert(out.begin(), facetOf({apex.centre, pointOf(v), pointOf(s)}));
    }
    return out;
}

SolidFacetList bandFacets(EdgeCurve& a, EdgeCurve& b, double t)
{
    // Arc lengths are compared, not radii, since a short sweep on a large radius can still be the
    // shorter curve.
    const double la = getCcwSweep(a.startAngle, a.endAngle) * a.radius;
    const double lb = getCcwSweep(b.startAngle, b.endAngle) * b.radius;
    // The shorter curve sets the count; on a tie within the tolerance, B.
    EdgeCurve& rule = lb - la > gTolerance ? a : b;
    EdgeCurve& derived = &rule == &a ? b : a;
    rule.chord = chordLengthForArc(t, rule.radius, rule.startAngle, rule.endAngle);
    VertexList ruleDivision = divide(rule, rule.chord);
    const int n = chordCount(ruleDivision, rule.kind);
    if (n < 1) return {};
    const double sweep = getCcwSweep(derived.startAngle, derived.endAngle);
    // Chord that splits the other curve into the same n parts, so that the vertices pair one to
    // one. With radii 10 and 20, both sweeping pi/2, and t = 4, the lengths are 15.7 and 31.4, so
    // the first curve rules with n = 4 and chord 3.90; the second gets 40 * sin(pi/16) = 7.80.
    derived.chord = 2.0 * derived.radius * std::sin(sweep / (2.0 * n));
    VertexList derivedDivision = divide(derived, derived.chord);
    // Opposed normals make the two curves run in opposite directions; without the reversal the
    // quadrilaterals would cross over. Two circles arrive with equal normals, set by
    // pairCurvesIntoFacets, and are not reversed.
    if (a.normal.dotProduct(b.normal) < 0.0) derivedDivision.reset(reverseVertexList(derivedDivision.release()));
    // Back to the order of a and b, so that the corner order of the facets does not depend on
    // which curve was the shorter.
    const VertexList& da = &rule == &a ? ruleDivision : derivedDivision;
    const VertexList& db = &rule == &a ? derivedDivision : ruleDivision;
    SolidFacetList out;
    const bool wrap = a.kind == CurveKind::Circle;
    for (const VertexNode *p = da.get(), *q = db.get(); p && q; p = p->next, q = q->next) {
        const VertexNode* ps = p->next;
        const VertexNode* qs = q->next;
        // At the last pair an arc band ends, while a circle band takes the head in place of
        // whichever successor is missing.
        if (!ps || !qs) {
            if (!wrap) break;
            ps = ps ? ps : da.get();
            qs = qs ? qs : db.get();
        }
        // The corners go round the facet: back along a from ps to p, across to q, then forward
        // along b to qs.
        out.insert(out.begin(), facetOf({pointOf(ps), pointOf(p), pointOf(q), pointOf(qs)}));
    }
    return out;
}

// The vertices of a division as straight edges put in front of the list, first to last.
void addDivisionEdges(const VertexNode* division, RegionEdgeList& edges)
{
    // Stops at the last vertex without joining it to the first, so the division of a full circle
    // must still hold its closing vertex when it comes here.
    for (const VertexNode* v = division; v && v->next; v = v->next)
        edges.insert(edges.begin(), RegionEdge{pointOf(v), pointOf(v->next), false});
}

// Several closed loops of one plane: the outer one found, each vertex numbered by its loop, the
// holes bridged into it; back in world coordinates, in the reverse of the joined order.
VertexList joinLoops(std::vector<VertexList>& loops)
{
    double a = 0, b = 0, c = 0, d = 0;
    // The first loop alone defines the plane for all of them. If it has no plane, or its matrix
    // cannot be inverted, the region gets no contour.
    if (!computePolygonPlane(loops.front().get(), &a, &b, &c, &d)) return nullptr;
    Matrix4x4 toWorld, toPlane;
    setPolygonCoordSystem(loops.front().get(), &toWorld, a, b, c);
    if (!invertMatrix4(&toWorld, &toPlane)) return nullptr;
    for (VertexList& l : loops) {
        for (VertexNode* v = l.get(); v; v = v->next) transformPoint(&toPlane, v->pt.data(), v->pt.data());
        // Outer loop and holes are all forced to the same winding. Ownership goes into the call
        // and comes back with the result, whose head may be another vertex.
        l.reset(forcePolygonWinding(1, l.release(), nullptr));
    }
    // Neighbouring loops are compared by testing the head vertex of one against the other, and the
    // first containment found decides. For {hole, hole, outer} the pair 0 and 1 decides nothing,
    // then loop 1 lies in loop 2, so outer = 2. If no pair decides, the last loop stays the outer
    // one.
    size_t outer = loops.size() - 1;
    for (size_t i = 0; i + 1 < loops.size(); ++i) {
        const VertexNode* l = loops[i].get();
        const VertexNode* m = loops[i + 1].get();
        if (!l || !m) continue;
        if (pointInPolygon(l->pt, m, 2)) {
            outer = i + 1;
            break;
        }
        if (pointInPolygon(m->pt, l, 2)) {
            outer = i;
            break;
        }
    }
    // Moves the outer loop to the front and keeps the order of the others: {h1, h2, outer} becomes
    // {outer, h1, h2}. The numbering below therefore starts with the outer loop at 0.
    std::rotate(loops.begin(), loops.begin() + static_cast<long>(outer), loops.begin() + static_cast<long>(outer) + 1);
    PolygonNode* rings = nullptr;
    PolygonNode* tail = nullptr;
    int number = 0;
    for (VertexList& l : loops) {
        if (!l) continue;
        for (VertexNode* v = l.get(); v; v = v->next) {
            v->index = number;
            v->edge = 1;
        }
        ++number;
        // The ring takes the vertices over from the loop, which is left null; from here they are
        // released through rings.
        PolygonNode* p = newPolygonNode(l.release());
        (tail ? tail->next : rings) = p;
        tail = p;
    }
    PolygonNode* refs = bridgeHolesIntoContour(rings);
    VertexNode* out = nullptr;
    for (const PolygonNode* r = refs; r; r = r->next) {
        const VertexNode* v = r->head;
        if (!v) continue;
        // Vertices are copied rather than taken from the bridged list, so refs and rings can both
        // be freed below. Putting each copy in front is what reverses the joined order.
        VertexNode* copy = newVertexNode(v->x, v->y, v->z, v->edge, v->data, v->index, v->mark);
        transformPoint(&toWorld, copy->pt.data(), copy->pt.data());
        copy->next = out;
        out = copy;
    }
    freePolygonNodes(refs);
    freePolygonList(rings);
    return VertexList(out);
}

// Reads the pieces of one solid. surface() fills shared_ and region() consults it, so all surfaces
// have to be read before the first region; a region read too early would fall back on the plain
// chord rule and its vertices could miss those of its neighbour. The rules, sink and report are
// held by reference and must outlive the reader.
class PieceReader {
public:
    PieceReader(const FacetingRules& rules, SolidFaceSink& sink, FacetingReport& report)
        : rules_(rules), sink_(sink), report_(report)
    {
    }

    void surface(const OdDbSurface& s)
    {
        std::vector<OdDbEntityPtr> parts;
        if (s.explode(parts) != eOk || parts.empty()) {
            ++report_.piecesLeftOut;
            return;
        }
        EdgeCurveList curves;
        for (const OdDbEntityPtr& p : parts) {
            EdgeCurve c;
            if (const OdDbPoint* pt = odrxCastPtr<OdDbPoint>(p.get())) {
                c.kind = CurveKind::Point;
                c.centre = pt->position();
            } else if (const OdDbArc* arc = odrxCastPtr<OdDbArc>(p.get())) {
                c = {CurveKind::Arc, kUndivided, arc->center(), arc->radius(), arc->startAngle(), arc->endAngle(),
                     arc->normal()};
            } else if (const OdDbCircle* circle = odrxCastPtr<OdDbCircle>(p.get())) {
                c = {CurveKind::Circle, kUndivided, circle->center(), circle->radius(), 0.0, 2.0 * gPi,
                     circle->normal()};
            } else {
                // Other boundary pieces are passed over, so a surface with two arcs and two
                // straight sides still counts as bounded by two curves.
                continue;
            }
            curves.insert(curves.begin(), c);
        }
        if (curves.empty()) return;
        // Must run before the curves are copied into shared_, because it is what fills in their
        // chords. Curves it does not divide are copied with kUndivided, which findSharedChord
        // skips.
        const SolidFacetList facets = pairCurvesIntoFacets(curves, rules_.targetLength);
        shared_.insert(shared_.begin(), curves.begin(), curves.end());
        if (facets.empty()) return;
        ++report_.faces;
        sink_.curvedFacets(facets);
    }

    void region(const OdDbRegion& r)
    {
        std::vector<OdDbEntityPtr> parts;
        if (r.explode(parts) != eOk) {
            ++report_.piecesLeftOut;
            return;
        }
        RegionEdgeList edges;
        for (const OdDbEntityPtr& p : parts) {
            if (const OdDbLine* line = odrxCastPtr<OdDbLine>(p.get())) {
                edges.insert(edges.begin(), RegionEdge{line->startPoint(), line->endPoint(), false});
            } else if (const OdDbArc* arc = odrxCastPtr<OdDbArc>(p.get())) {
                EdgeCurve c{CurveKind::Arc, kUndivided, arc->center(), arc->radius(), arc->startAngle(),
                            arc->endAngle(), arc->normal()};
                // The angles passed here matter just for the fallback; a matching surface curve
                // supplies its chord whatever its angles are.
                c.chord = findSharedChord(rules_.targetLength, c.centre, c.radius, c.startAngle, c.endAngle, shared_,
                                          CurveKind::Arc);
                VertexNode* d = approximateArcByChords(c.chord, c.centre, c.radius, c.startAngle, c.endAngle,
                                                       nullptr, 1, GeomVector(c.normal));
                if (rules_.regionArcShortEdge > 0.0) d = removeShortEdges(d, rules_.regionArcShortEdge);
                const VertexList division(d);
                addDivisionEdges(division.get(), edges);
            } else if (const OdDbCircle* circle = odrxCastPtr<OdDbCircle>(p.get())) {
                const OdGeVector3d n = circle->normal();
                // For a normal of -Z the X axis of the arbitrary-axis frame is world -X, so
                // starting near -pi puts the first vertex near world +X, where a circle with
                // normal +Z starts at angle 0. The start lies 2^-22, about 2.4e-7 radians, past
                // -pi, so that the sweep stays just below a full turn.
                const double start = n.z < 0.0 ? std::ldexp(1.0, -22) - gPi : 0.0;
                const double end = n.z < 0.0 ? gPi : 2.0 * gPi;
                const double chord = findSharedChord(rules_.targetLength, circle->center(), circle->radius(), start,
                                                     end, shared_, CurveKind::Circle);
                const OdGePoint3d centre = circle->center();
                // Short edges are not removed here as divide does, since addDivisionEdges needs
                // the closing vertex.
                const VertexList division(approximateArcByChords(chord, centre, circle->radius(), start, end,
                                                                 nullptr, 1, GeomVector(n)));
                addDivisionEdges(division.get(), edges);
            }
        }
        VertexList contour = joinEdgesIntoContour(edges);
        if (!contour) return;
        ++report_.faces;
        // The contour is lent for the duration of the call and freed when this method returns.
        sink_.planarContour(contour.get());
    }

private:
    const FacetingRules& rules_;
    SolidFaceSink& sink_;
    FacetingReport& report_;
    EdgeCurveList shared_; // the curves of every surface of the solid, the latest first
};

} // namespace

// Rounds sweep length over t to the nearest count and returns the chord of that many equal parts.
// Radius 50, a full circle and t = 40 give x = 7.85, n = 8 and a chord of 100 * sin(pi/8) = 38.27.
// A t of zero or less gives four parts.
double chordLengthForArc(double t, double radius, double startAngle, double endAngle)
{
    const double s = getCcwSweep(startAngle, endAngle);
    const double x = t > 0.0 ? radius * s / t : 0.0;
    const double n = x < 3.5 ? 4.0 : std::floor(x + 0.5);
    return 2.0 * radius * std::sin(s / (2.0 * n));
}

double findSharedChord(double t, const OdGePoint3d& centre, double radius, double startAngle, double endAngle,
                       const EdgeCurveList& shared, CurveKind kind)
{
    // The first match wins, and as shared_ has the latest surface in front, that is the one read
    // last. Sweep and normal are not compared.
    for (const EdgeCurve& c : shared)
        if (c.kind == kind && c.chord > 0.0 && coincident(c.centre, centre) &&
            std::fabs(c.radius - radius) <= gTolerance)
            return c.chord;
    return chordLengthForArc(t, radius, startAngle, endAngle);
}

SolidFacetList pairCurvesIntoFacets(EdgeCurveList& curves, double t)
{
    // With any other number of curves nothing is divided and the chords stay at kUndivided.
    if (curves.size() != 2) return {};
    EdgeCurve& first = curves[0];
    EdgeCurve& second = curves[1];
    const bool firstPoint = first.kind == CurveKind::Point, secondPoint = second.kind == CurveKind::Point;
    if (firstPoint && secondPoint) return {};
    if (firstPoint) return coneFacets(first, second, t);
    if (secondPoint) return coneFacets(second, first, t);
    // Both circles are divided in the frame of the second, so that they start at one place.
    if (first.kind == CurveKind::Circle && second.kind == CurveKind::Circle) first.normal = second.normal;
    return bandFacets(first, second, t);
}

VertexList joinEdgesIntoContour(RegionEdgeList& edges)
{
    std::vector<VertexList> loops; // the last closed first
    size_t first = 0;
    for (;;) {
        while (first < edges.size() && edges[first].used) ++first;
        if (first == edges.size()) break;
        // Seed of a loop. The loop grows at its head, which is its open end: for a square AB, BC,
        // CD, DA it starts with B, then takes C, D and A. A coincides with the seed's start, so
        // the loop closes with four vertices and A is not added twice.
        RegionEdge& e = edges[first];
        e.used = true;
        VertexList loop(vertexAt(e.end));
        int count = 1;
        bool closed = false;
        for (size_t i = first + 1; i < edges.size() && !closed;) {
            RegionEdge& f = edges[i];
            if (f.used) {
                ++i;
                continue;
            }
            // Explode may give an edge in either direction; one that touches the open end with its
            // end point is turned round in the caller's list.
            if (coincident(f.end, pointOf(loop.get()))) std::swap(f.start, f.end);
            if (!coincident(f.start, pointOf(loop.get()))) {
                ++i;
                continue;
            }
            VertexNode* v = vertexAt(f.end);
            v->next = loop.release();
            loop.reset(v);
            ++count;
            f.used = true;
            closed = coincident(v->pt, e.start);
            // The open end has moved, so edges passed over before may fit now and the search
            // starts again. Those up to first are all used.
            i = first + 1;
        }
        // A loop that does not close is left out; its edges stay used, the others may still close.
        if (closed && count >= 3) loops.insert(loops.begin(), std::move(loop));
    }
    if (loops.empty()) return nullptr;
    if (loops.size() == 1) return std::move(loops.front());
    return joinLoops(loops);
}

FacetingReport facetSolid(const OdDbEntity& solid, const FacetingRules& rules, SolidFaceSink& sink)
{
    FacetingReport report;
    try {
        std::vector<OdDbEntityPtr> pieces;
        report.explode = solid.explode(pieces);
        if (report.explode != eOk) return report;
        // From here the report of facetPieces is the answer; the local one serves the failures of
        // the explode.
        return facetPieces(pieces, rules, sink);
    } catch (const std::bad_alloc&) {
        report.explode = eOutOfMemory;
    }
    return report;
}

FacetingReport facetPieces(const std::vector<OdDbEntityPtr>& pieces, const FacetingRules& rules, SolidFaceSink& sink)
{
    FacetingReport report;
    try {
        PieceReader reader(rules, sink, report);
        for (const OdDbEntityPtr& p : pieces)
            if (const OdDbSurface* s = odrxCastPtr<OdDbSurface>(p.get())) reader.surface(*s);
        for (const OdDbEntityPtr& p : pieces) {
            // Surfaces were dealt with in the first pass and must not be counted as left out here.
            if (const OdDbRegion* r = odrxCastPtr<OdDbRegion>(p.get()))
                reader.region(*r);
            else if (!odrxCastPtr<OdDbSurface>(p.get()))
                ++report.piecesLeftOut;
        }
    } catch (const std::bad_alloc&) {
        // Contours and facets already handed to the sink are not withdrawn, and faces still counts
        // them.
        report.explode = eOutOfMemory;
    }
    return report;
}

std::string facetingMessage(const FacetingReport& report, const std::string& handle)
{
    // Tested before the general failure, which would otherwise cover this code as well, since it
    // too differs from eOk.
    if (report.explode == eOutOfMemory)
        return "\nMemoria insufficiente per il solido 3D " + handle + ": tralasciato.";
    if (report.explode != eOk) return "\nSolido 3D " + handle + " non leggibile: tralasciato.";
    if (report.piecesLeftOut == 1) return "\nSolido 3D " + handle + ": una faccia non gestita è stata tralasciata.";
    if (report.piecesLeftOut > 1)
        return "\nSolido 3D " + handle + ": " + std::to_string(report.piecesLeftOut) +
               " facce non gestite sono state tralasciate.";
    return "";
}

} // namespace faceting
