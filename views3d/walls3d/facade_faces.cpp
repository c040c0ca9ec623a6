#include "views3d/walls3d/facade_faces.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "views3d/walls3d/face_store.h"
#include "walls/facade/plane_profile.h"
#include "views3d/walls3d/wall_triangulation.h"

namespace walls3d {

namespace {

// An opening's outline within this many drawing tolerances of a face's bottom or top touches it,
// and is pushed past it by this share of the face's height.
constexpr double kTouchesBorder = 10.0;
constexpr double kPushPastBorder = 0.01;

// The vertical plane of a straight facade: u along it from its start, v the height; a taper
// leans the face along its plan normal by tan(taper) per unit of height above the floor.
struct FacadePlane {
    double o[3]{}, d[2]{1, 0}, n[2]{0, 1};
    double lean = 0.0, floor = 0.0;

    FacadePlane(const Facciata* f, double floorLevel)
    {
        copyPoint(o, f->first);
        const double dx = f->second[0] - f->first[0], dy = f->second[1] - f->first[1];
        const double h = std::hypot(dx, dy);
        if (h > 0) d[0] = dx / h, d[1] = dy / h;
        const double nh = std::hypot(f->normal[0], f->normal[1]);
        if (nh > 0) n[0] = f->normal[0] / nh, n[1] = f->normal[1] / nh;
        else n[0] = -d[1], n[1] = d[0];
        lean = std::fabs(f->lean) > kGeomEpsilon ? f->lean : 0.0;
        floor = floorLevel;
    }
    double u(const GeomPoint& p) const { return (p[0] - o[0]) * d[0] + (p[1] - o[1]) * d[1]; }
    // World point of the untapered plane (as the wall code's opening cutters see it).
    void vertical(double uu, double v, double* out) const
    {
        out[0] = o[0] + uu * d[0];
        out[1] = o[1] + uu * d[1];
        out[2] = v;
    }
    Matrix4x4 toWorld() const
    {
        const double s = std::tan(lean);
        Matrix4x4 M{};
        M.m[0][0] = d[0], M.m[0][1] = s * n[0], M.m[0][3] = o[0] - s * floor * n[0];
        M.m[1][0] = d[1], M.m[1][1] = s * n[1], M.m[1][3] = o[1] - s * floor * n[1];
        M.m[2][1] = 1.0;
        M.m[3][3] = 1.0;
        return M;
    }
};

struct FlaggedEdge {
    GeomPoint a, b;
    int flag;
};

void collectEdges(const VertexNode* ring, std::vector<FlaggedEdge>& out)
{
    for (const VertexNode* v = ring; v; v = v->next) {
        const VertexNode* w = v->next ? v->next : ring;
        FlaggedEdge e{{v->x, v->y, 0}, {w->x, w->y, 0}, v->edge ? 1 : 0};
        out.push_back(e);
    }
}

// The flag of the known edge that holds the segment a-b; drawn when none does.
int flagOfSegment(const GeomPoint& a, const GeomPoint& b, const std::vector<FlaggedEdge>& edges)
{
    const double t = std::max(gTolerance, 1e-9);
    for (const FlaggedEdge& e : edges)
        if (isPointOnSegment2d(a, e.a, e.b, t) && isPointOnSegment2d(b, e.a, e.b, t)) return e.flag;
    return 1;
}

// A facade-plane ring (u, v) from a world ring of the untapered plane.
VertexNode* toLocal(const VertexNode* world, const FacadePlane& pl, const std::vector<FlaggedEdge>* edges)
{
    VertexNode* head = nullptr;
    for (const VertexNode* v = world; v; v = v->next) appendVertex(&head, pl.u(v->pt), v->z, 0.0, v->edge, nullptr, 0);
    if (edges)
        for (VertexNode* v = head; v; v = v->next) {
            const VertexNode* w = v->next ? v->next : head;
            v->edge = flagOfSegment(v->pt, w->pt, *edges);
        }
    return head;
}

VertexNode* toVertical(const VertexNode* local, const FacadePlane& pl)
{
    VertexNode* head = nullptr;
    for (const VertexNode* v = local; v; v = v->next) {
        GeomPoint p;
        pl.vertical(v->x, v->y, p.data());
        appendVertex(&head, p, v->edge, nullptr, 0);
    }
    return head;
}

// Reverses a ring keeping each flag on its edge.
VertexNode* reverseRing(VertexNode* head)
{
    std::vector<VertexNode*> v;
    for (VertexNode* p = head; p; p = p->next) v.push_back(p);
    const size_t n = v.size();
    if (n < 2) return head;
    std::vector<int> flags(n);
    for (size_t i = 0; i < n; ++i) flags[i] = v[(i + n - 1) % n]->edge; // edge i-1 -> i becomes i -> i-1
    for (size_t i = 0; i < n; ++i) v[i]->edge = flags[i];
    return reverseVertexList(head);
}

void setRingNumber(VertexNode* ring, int k)
{
    for (VertexNode* v = ring; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<intptr_t>(k));
}

struct Junction {
    double u;
    const FacciataSegment* f;
};

} // namespace

void skewPointInFrame(const GeomPoint& p, const Matrix4x4& F, const Matrix4x4& inverse, double angle, double* out)
{
    GeomPoint q;
    transformPoint(&F, p.data(), q.data());
    q[0] -= std::tan(angle) * q[1];
    transformPoint(&inverse, q.data(), out);
}

void intersectLineWithPlaneByNormal(const GeomPoint& a, const GeomPoint& b, const GeomPoint& planePoint, const GeomPoint& normal,
                                    double* out)
{
    const GeomPoint dir{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double den = dir[0] * normal[0] + dir[1] * normal[1] + dir[2] * normal[2];
    const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (len <= 0 || std::fabs(den) <= gGeTol[1] * len) return;
    const double t = ((planePoint[0] - a[0]) * normal[0] + (planePoint[1] - a[1]) * normal[1] +
                      (planePoint[2] - a[2]) * normal[2]) /
                     den;
    for (int k = 0; k < 3; ++k) out[k] = a[k] + t * dir[k];
}

void markFacadeAutomatic3dType(const Facciata* facade, int type)
{
    if (!facade) return;
    registerAppIfMissing(kAuto3dTypeApp);
    auto mark = [&](const ads_name e) {
        if (!e[0] && !e[1]) return;
        OdRbList old(getEntityXdata(e, kAuto3dTypeApp));
        if (old) {
            resbuf* app = findXdataApp(old.get(), kAuto3dTypeApp);
            for (resbuf* p = app ? app->rbnext : nullptr; p && p->restype != 1001; p = p->rbnext)
                if (p->restype == 1070) {
                    if (p->resval.rint == type) return;
                    break;
                }
        }
        OdRbList list(gcdbEntGet(e));
        if (!list) return;
        resbuf* last = list.get();
        while (last->rbnext) last = last->rbnext;
        last->rbnext = odutBuildList(-3, 1001, kAuto3dTypeApp, 1070, type, RTNONE);
        gcdbEntMod(list.get());
    };
    // A face read with this type already carries it: only the faces whose type differs (a new
    // piece, an unmarked face) are read and written, not every face of a long facade.
    for (FacciataSegment* s = facade->faces; s; s = s->next)
        if (s->auto3dType != type) {
            mark(s->entity);
            s->auto3dType = type;
        }
    for (FacciataArc* a = facade->arcs; a; a = a->next)
        if (a->auto3dType != type) {
            mark(a->entity);
            a->auto3dType = type;
        }
}

namespace {

// Storey walls without planes; with `underPlanes` the top follows the lowest plane at each
// point (level + storey height where none covers) and the face stands upright.
void buildStraight(FaceStore& store, Facciata* facade, const std::string& layer, double floorLevel,
                   double storeyHeight, bool underPlanes, const FaldaPlane* planes)
{
    if (!facade || arePointsCoincident(facade->first, facade->second, 1)) return;
    markFacadeAutomatic3dType(facade, underPlanes ? 2 : 1);
    FacadePlane pl(facade, floorLevel);
    if (underPlanes) pl.lean = 0.0;
    const double length = pl.u(facade->second);

    // The faces in order along the facade, each with the u of its far end.
    std::vector<Junction> faces;
    for (const FacciataSegment* s = facade->faces; s; s = s->next)
        faces.push_back({std::max(pl.u(s->start), pl.u(s->end)), s});
    std::sort(faces.begin(), faces.end(), [](const Junction& a, const Junction& b) { return a.u < b.u; });
    const double tol = gTolerance;

    // Bottom profile from the end back to the start, top profile from the start to the end; a
    // vertex's flag draws the edge to the next vertex of the ring.
    VertexNode* bottom = nullptr;
    auto prepend = [&](double u, double v, int flag) {
        VertexNode* n = newVertexNode(u, v, 0.0, flag, nullptr, 0, 0);
        n->next = bottom;
        bottom = n;
    };
    VertexNode* top = nullptr;
    auto append = [&](double u, double v, int flag) { appendVertex(&top, u, v, 0.0, flag, nullptr, 0); };
    if (faces.empty()) {
        prepend(0.0, floorLevel, 1);
        prepend(length, floorLevel, 1);
        append(0.0, floorLevel + storeyHeight, 1);
        append(length, floorLevel + storeyHeight, 1);
    } else {
        prepend(0.0, faces.front().f->bottom, 1);
        append(0.0, faces.front().f->top, isEdgeCodeVisible(faces.front().f->edgeVisibility));
        for (size_t i = 0; i + 1 < faces.size(); ++i) {
            const FacciataSegment* f = faces[i].f;
            const FacciataSegment* g = faces[i + 1].f;
            const double j = faces[i].u;
            const bool sameBottom = std::fabs(f->bottom - g->bottom) <= tol;
            if (!sameBottom || isLowerEdgeCodeVisible(f->edgeVisibility) != isLowerEdgeCodeVisible(g->edgeVisibility)) {
                prepend(j, f->bottom, isLowerEdgeCodeVisible(f->edgeVisibility));
                if (!sameBottom) prepend(j, g->bottom, 1);
            }
            const bool sameTop = std::fabs(f->top - g->top) <= tol;
            if (sameTop) {
                if (isEdgeCodeVisible(f->edgeVisibility) != isEdgeCodeVisible(g->edgeVisibility))
                    append(j, g->top, isEdgeCodeVisible(g->edgeVisibility));
            } else {
                append(j, f->top, 1);
                append(j, g->top, isEdgeCodeVisible(g->edgeVisibility));
            }
        }
        prepend(length, faces.back().f->bottom, isLowerEdgeCodeVisible(faces.back().f->edgeVisibility));
        append(length, faces.back().f->top, 1);
    }
    if (underPlanes) {
        freeVertexList(top);
        top = nullptr;
        VertexNode* profile =
            buildPlaneTopProfile(facade->first, facade->second, planes, floorLevel + storeyHeight);
        for (const VertexNode* v = profile; v; v = v->next) append(pl.u(v->pt), v->z, 1);
        freeVertexList(profile);
        top = removeShortEdges(top, tol);
    }
    VertexNode* ring = bottom;
    VertexNode* tail = ring;
    while (tail->next) tail = tail->next;
    tail->next = top;
    ring = removeShortEdges(ring, tol);
    if (countListNodes(ring) < 3) {
        freeVertexList(ring);
        return;
    }

    // Every known edge with its flag: the face ring's and those of the opening outlines.
    std::vector<FlaggedEdge> edges;
    collectEdges(ring, edges);
    for (const AperturaLink* l = facade->openings; l; l = l->next) {
        VertexNode* outline = selectApertureOutlineForFace(facade->first, facade->second, l->tag);
        VertexNode* local = toLocal(outline, pl, nullptr);
        collectEdges(local, edges);
        freeVertexList(local);
    }

    // Openings across the face's border are cut in as notches first (so that a door standing on
    // the floor is not taken for an opening to split along), then the face is split where an
    // opening runs right across it; the openings left inside a piece become its holes.
    PolygonNode* pieces = nullptr;
    if (facade->openings) {
        // An outline that only touches the face's bottom or top (a door on the floor), or its
        // end (a corner window), is pushed just past it, so that the cutter sees it cross the
        // border and makes a notch.
        double zmin = ring->y, zmax = ring->y;
        for (const VertexNode* v = ring; v; v = v->next) zmin = std::min(zmin, v->y), zmax = std::max(zmax, v->y);
        const double push = kPushPastBorder * (zmax - zmin);
        for (const AperturaLink* l = facade->openings; l; l = l->next)
            for (VertexNode* v = selectApertureOutlineForFace(facade->first, facade->second, l->tag); v; v = v->next) {
                if (std::fabs(v->z - zmin) <= kTouchesBorder * tol) v->z = zmin - push;
                else if (std::fabs(v->z - zmax) <= kTouchesBorder * tol) v->z = zmax + push;
                const double u = pl.u(v->pt);
                const double out = std::fabs(u) <= kTouchesBorder * tol            ? -push
                                   : std::fabs(u - length) <= kTouchesBorder * tol ? push
                                                                                   : 0.0;
                v->x += out * pl.d[0];
                v->y += out * pl.d[1];
            }
        VertexNode* world = toVertical(ring, pl);
        freeVertexList(ring);
        world = cutAperturesFromFacePolygon(world, facade);
        pieces = splitFacePolygonsAtApertures(newPolygonNode(world), facade);
        for (PolygonNode* p = pieces; p; p = p->next) {
            VertexNode* local = toLocal(p->head, pl, &edges);
            freeVertexList(p->head);
            p->head = local;
        }
    } else {
        pieces = newPolygonNode(ring);
    }

    const Matrix4x4 M = pl.toWorld();
    for (PolygonNode* p = pieces; p; p = p->next) {
        if (countListNodes(p->head) < 3) continue;
        setRingNumber(p->head, 0);
        PolygonNode* rings = newPolygonNode(copyVertexList(p->head));
        PolygonNode* last = rings;
        int k = 1;
        for (const AperturaLink* l = facade->openings; l; l = l->next) {
            VertexNode* outline = selectApertureOutlineForFace(facade->first, facade->second, l->tag);
            if (countListNodes(outline) <= 2) continue;
            VertexNode* hole = toLocal(outline, pl, nullptr);
            if (!isPointInsideByInsertion(hole->pt, p->head, 0)) {
                freeVertexList(hole);
                continue;
            }
            hole = forcePolygonWinding(1, hole, nullptr);
            (void)reverseRing;
            setRingNumber(hole, k++);
            last->next = newPolygonNode(hole);
            last = last->next;
        }
        PolygonNode* working = bridgeHolesIntoOutline(rings);
        if (working) triangulatePolygonToFaces(store, layer, rings, working, M);
        freePolygonList(rings);
    }
    freePolygonList(pieces);
}

} // namespace

void buildStraightFacadeFaces(FaceStore& store, Facciata* facade, const std::string& layer, double floorLevel,
                              double storeyHeight)
{
    buildStraight(store, facade, layer, floorLevel, storeyHeight, false, nullptr);
}

void buildStraightFacadeFacesUnderPlanes(FaceStore& store, Facciata* facade, const std::string& layer,
                                         double floorLevel, double storeyHeight, const FaldaPlane* planes)
{
    buildStraight(store, facade, layer, floorLevel, storeyHeight, true, planes);
}

void buildArcChordFaceUnderPlanes(FaceStore& store, const GeomPoint& p0, const GeomPoint& p1, int bottomFlag, int endFlag,
                                  int startFlag, const std::string& layer, double floorLevel, double storeyHeight,
                                  const FaldaPlane* planes)
{
    const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
    const double len = std::hypot(dx, dy);
    if (len <= gTolerance) return;
    // Chord frame: u along the chord from its start, v the height.
    Matrix4x4 M{};
    M.m[0][0] = dx / len, M.m[0][3] = p0[0];
    M.m[1][0] = dy / len, M.m[1][3] = p0[1];
    M.m[2][1] = 1.0;
    M.m[3][3] = 1.0;
    const GeomPoint a{p0[0], p0[1], floorLevel}, b{p1[0], p1[1], floorLevel};
    VertexNode* profile = buildPlaneTopProfile(a, b, planes, floorLevel + storeyHeight);
    VertexNode* ring = nullptr;
    VertexNode* last = nullptr;
    for (const VertexNode* v = profile; v; v = v->next)
        last = appendVertex(&ring, std::hypot(v->x - p0[0], v->y - p0[1]), v->z, 0.0, 1, nullptr, 0);
    freeVertexList(profile);
    if (!last) return;
    last->edge = endFlag;
    appendVertex(&ring, len, p1[2], 0.0, bottomFlag, nullptr, 0);
    appendVertex(&ring, 0.0, p0[2], 0.0, startFlag, nullptr, 0);
    ring = removeShortEdges(ring, gTolerance);
    if (countListNodes(ring) < 3) {
        freeVertexList(ring);
        return;
    }
    setRingNumber(ring, 0);
    PolygonNode* rings = newPolygonNode(ring);
    PolygonNode* working = bridgeHolesIntoOutline(rings);
    if (working) triangulatePolygonToFaces(store, layer, rings, working, M);
    freePolygonList(rings);
}

namespace {

// A chord may not reach the diameter: its angle 2 asin(L / 2r) stays defined and below pi.
constexpr double kLongestChordOverRadius = 1.999;
// Angles closer than this are one whatever the radius, so that the breaks of a very large arc
// still fall apart.
constexpr double kLeastAngleApart = 1e-12;

// Where the strip of an arc facade breaks, as a sweep from the facade's start: its two ends,
// the chord points at the whole multiples of the chord angle and the jambs of its openings.
enum class ArcBreakKind { End, ChordPoint, Jamb };
struct ArcBreak {
    double t;
    ArcBreakKind kind;
    const AperturaTag* tag;
};

// An opening's angular span on the facade, as sweeps from the facade's start.
struct ArcSpan {
    double t0, t1;
    const AperturaTag* tag;
};

// The vertical faces of one arc facade, chord by chord, with its openings left out; when the
// strip is limited by planes the top piece of a chord follows them instead.
class ArcStrip {
public:
    ArcStrip(FaceStore& store, const Facciata* facade, const std::string& layer, int mode, double chord,
             bool invisibleChordEdges, double floorLevel, double storeyHeight, const FaldaPlane* planes)
        : store_(store), facade_(facade), layer_(layer), mode_(mode), invisibleChordEdges_(invisibleChordEdges),
          floorLevel_(floorLevel), storeyHeight_(storeyHeight), planes_(planes), arc_(facade->arc()),
          r_(arc_.radius), a0_(arc_.startAngle)
    {
        sweep_ = getCcwSweep(arc_.startAngle, arc_.endAngle);
        if (sweep_ <= 0.0) sweep_ = 2.0 * gPi;
        chordAngle_ = 2.0 * std::asin(chord / (2.0 * r_));
        angTol_ = std::max(gTolerance / r_, kLeastAngleApart);
    }

    void write()
    {
        const std::vector<ArcBreak> breaks = collectBreaks();
        for (size_t i = 0; i + 1 < breaks.size(); ++i) writeChord(breaks[i], breaks[i + 1]);
    }

private:
    // One chord between two breaks: the arc face at its middle gives its heights and edges (the
    // storey's when none does), and it may lie in an opening.
    struct Chord {
        const ArcBreak& b0;
        const ArcBreak& b1;
        double bottom, top;
        bool lower, upper; // its horizontal edges drawn
        const ArcSpan* in;
        bool limited;      // its top piece follows the planes
    };

    // The breaks in order, those that fall together made one (an end or a jamb outweighs a chord
    // point), so that an opening narrower than a chord is cut out too.
    std::vector<ArcBreak> collectBreaks()
    {
        std::vector<ArcBreak> breaks = {{0.0, ArcBreakKind::End, nullptr}, {sweep_, ArcBreakKind::End, nullptr}};
        for (int k = 0; k * chordAngle_ < 2.0 * gPi - angTol_; ++k) {
            const double t = getCcwSweep(a0_, k * chordAngle_);
            if (t > angTol_ && t < sweep_ - angTol_) breaks.push_back({t, ArcBreakKind::ChordPoint, nullptr});
        }
        for (const AperturaLink* l = facade_->openings; l; l = l->next) {
            const AperturaTag* tag = l->tag;
            if (!tag || tag->kind != kAperturaArc) continue;
            double t0 = getCcwSweep(a0_, tag->startAngle), t1 = getCcwSweep(a0_, tag->endAngle);
            if (t0 > sweep_ + angTol_) t0 = 0.0; // starts before the facade
            if (t1 > sweep_ + angTol_ || t1 < t0) t1 = sweep_;
            if (t1 - t0 <= angTol_) continue;
            openings_.push_back({t0, t1, tag});
            for (double t : {t0, t1})
                if (t > angTol_ && t < sweep_ - angTol_) breaks.push_back({t, ArcBreakKind::Jamb, tag});
        }
        std::sort(breaks.begin(), breaks.end(), [](const ArcBreak& a, const ArcBreak& b) { return a.t < b.t; });
        std::vector<ArcBreak> uniq;
        for (const ArcBreak& b : breaks) {
            if (!uniq.empty() && b.t - uniq.back().t <= angTol_) {
                if (b.kind != ArcBreakKind::ChordPoint)
                    uniq.back().kind = b.kind == ArcBreakKind::End || uniq.back().kind == ArcBreakKind::End
                                           ? ArcBreakKind::End
                                           : ArcBreakKind::Jamb;
                continue;
            }
            uniq.push_back(b);
        }
        return uniq;
    }

    void writeChord(const ArcBreak& b0, const ArcBreak& b1)
    {
        const double mid = (b0.t + b1.t) / 2.0;
        const FacciataArc* f = faceAt(mid);
        const Chord c{b0,
                      b1,
                      f ? f->bottom : floorLevel_,
                      f ? f->top : floorLevel_ + storeyHeight_,
                      f ? static_cast<bool>(isLowerEdgeCodeVisible(f->edgeVisibility)) : true,
                      f ? static_cast<bool>(isEdgeCodeVisible(f->edgeVisibility)) : true,
                      openingAt(mid),
                      mode_ != 0 && !(f && f->keepHeight != 0.0)};
        if (c.in) writeChordInOpening(c);
        else writeChordBesideOpenings(c);
    }

    // A chord inside an opening: the wall below its sill and above its lintel.
    void writeChordInOpening(const Chord& c)
    {
        double sill, lintel;
        getFacadeVertexZRange(c.in->tag, &sill, &lintel);
        if (sill - c.bottom > gTolerance) {
            const double z1 = std::min(sill, c.top);
            quad(c.b0.t, c.b1.t, c.bottom, z1,
                 (c.lower ? 0 : 1) | (vertical(c, false, c.bottom, z1) ? 0 : 2) |
                     (vertical(c, true, c.bottom, z1) ? 0 : 8));
        }
        if (c.limited) {
            const double z0 = std::max(lintel, c.bottom);
            underPlanes(c, z0, true, vertical(c, false, z0, c.top), vertical(c, true, z0, c.top));
        } else if (c.top - lintel > gTolerance) {
            const double z0 = std::max(lintel, c.bottom);
            quad(c.b0.t, c.b1.t, z0, c.top,
                 (c.upper ? 0 : 4) | (vertical(c, false, z0, c.top) ? 0 : 2) | (vertical(c, true, z0, c.top) ? 0 : 8));
        }
    }

    // A chord of wall: beside an opening it is cut at the opening's sill and lintel, so that the
    // jamb is drawn only where the opening is.
    void writeChordBesideOpenings(const Chord& c)
    {
        std::vector<double> levels = {c.bottom, c.top};
        for (bool atStart : {true, false}) {
            if ((atStart ? c.b0 : c.b1).kind != ArcBreakKind::Jamb) continue;
            const ArcSpan* o = openingBeyond(c, atStart);
            if (!o) continue;
            double sill, lintel;
            getFacadeVertexZRange(o->tag, &sill, &lintel);
            for (double z : {sill, lintel})
                if (z > c.bottom + gTolerance && z < c.top - gTolerance) levels.push_back(z);
        }
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end(),
                                 [](double a, double b) { return std::fabs(a - b) <= gTolerance; }),
                     levels.end());
        for (size_t k = 0; k + 1 < levels.size(); ++k) {
            const double z0 = levels[k], z1 = levels[k + 1];
            const bool atBottom = k == 0, atTop = k + 2 == levels.size();
            if (atTop && c.limited) {
                underPlanes(c, z0, atBottom && c.lower, vertical(c, false, z0, z1), vertical(c, true, z0, z1));
                continue;
            }
            quad(c.b0.t, c.b1.t, z0, z1,
                 (atBottom && c.lower ? 0 : 1) | (vertical(c, false, z0, z1) ? 0 : 2) | (atTop && c.upper ? 0 : 4) |
                     (vertical(c, true, z0, z1) ? 0 : 8));
        }
    }

    // Whether the vertical edge of the chord at its start (or end) is drawn from z0 to z1: always at
    // the facade's ends, between chords unless they are asked hidden, and at a jamb only beside
    // the opening (between its sill and lintel).
    bool vertical(const Chord& c, bool atStart, double z0, double z1) const
    {
        const ArcBreakKind kind = (atStart ? c.b0 : c.b1).kind;
        if (kind == ArcBreakKind::End) return true;
        if (kind == ArcBreakKind::ChordPoint) return !invisibleChordEdges_;
        if (c.in) return false;
        const ArcSpan* o = openingBeyond(c, atStart);
        if (!o) return !invisibleChordEdges_;
        double sill, lintel;
        getFacadeVertexZRange(o->tag, &sill, &lintel);
        return z0 >= sill - gTolerance && z1 <= lintel + gTolerance;
    }

    // The opening just past the chord's start (or end), on the side away from the chord.
    const ArcSpan* openingBeyond(const Chord& c, bool atStart) const
    {
        return atStart ? openingAt(c.b0.t - angTol_ * 2) : openingAt(c.b1.t + angTol_ * 2);
    }

    // The chord's top piece from z0 up to the planes.
    void underPlanes(const Chord& c, double z0, bool bottomDrawn, bool endDrawn, bool startDrawn)
    {
        double p0[3], p1[3];
        point(c.b0.t, z0, p0);
        point(c.b1.t, z0, p1);
        buildArcChordFaceUnderPlanes(store_, p0, p1, bottomDrawn, endDrawn, startDrawn, layer_, floorLevel_,
                                     storeyHeight_, planes_);
    }

    // The arc face that holds the point at sweep t (the last one when none does).
    const FacciataArc* faceAt(double t) const
    {
        const double a = a0_ + t;
        const FacciataArc* last = nullptr;
        for (const FacciataArc* f = facade_->arcs; f; f = f->next) {
            last = f;
            if (getCcwSweep(f->arc.startAngle, a) <= getCcwSweep(f->arc.startAngle, f->arc.endAngle) + angTol_)
                return f;
        }
        return last;
    }

    const ArcSpan* openingAt(double t) const
    {
        for (const ArcSpan& o : openings_)
            if (t > o.t0 && t < o.t1) return &o;
        return nullptr;
    }

    void point(double t, double z, double* out) const
    {
        out[0] = arc_.center[0] + r_ * std::cos(a0_ + t);
        out[1] = arc_.center[1] + r_ * std::sin(a0_ + t);
        out[2] = z;
    }

    // One 3DFACE of the strip from sweep t0 to t1 and height z0 to z1, with the bits of its hidden edges.
    void quad(double t0, double t1, double z0, double z1, int flags)
    {
        if (z1 - z0 <= gTolerance) return;
        double c[4][3];
        point(t0, z0, c[0]);
        point(t1, z0, c[1]);
        point(t1, z1, c[2]);
        point(t0, z1, c[3]);
        store_.write(layer_, c, flags);
    }

    FaceStore& store_;
    const Facciata* facade_;
    const std::string& layer_;
    int mode_;
    bool invisibleChordEdges_;
    double floorLevel_, storeyHeight_;
    const FaldaPlane* planes_;
    ArcRecord arc_;
    double r_, a0_;
    double sweep_ = 0.0, chordAngle_ = 0.0, angTol_ = 0.0;
    std::vector<ArcSpan> openings_;
};

} // namespace

void buildArcFacadeFaces(FaceStore& store, Facciata* facade, const std::string& layer, int mode, double chord,
                         bool invisibleChordEdges, double floorLevel, double storeyHeight, const FaldaPlane* planes)
{
    if (!facade || facade->straight()) return;
    const double r = facade->arc().radius;
    if (r < kGeomEpsilon || chord > kLongestChordOverRadius * r || chord < kGeomEpsilon) return;
    markFacadeAutomatic3dType(facade, mode ? 2 : 1);
    ArcStrip(store, facade, layer, mode, chord, invisibleChordEdges, floorLevel, storeyHeight, planes).write();
}

} // namespace walls3d
