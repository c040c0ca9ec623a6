#include "drafting/trim_objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "common/entutil.h"
#include "common/face_clip.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "common/sysvars.h"
#include "common/triangulate.h"
#include "common/vertexlist.h"
#include "common/view_matrix.h"
#include "db/OdDb.h"
#include "db/OdDbBlockNesting.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbFaces.h"
#include "db/OdDbHatch.h"
#include "db/OdDbLines.h"
#include "db/OdDbPolylines.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storey_layers.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Keys of a grid of cells gTolerance wide: a point is looked for in its cell and the eight
// around it, so ends that differ by rounding across a cell side still meet.
struct CellKey {
    int64_t x, y;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const
    {
        return std::hash<int64_t>()(k.x * 0x9E3779B97F4A7C15LL ^ (k.y + 0x632BE59BD9B4E019LL));
    }
};

class PointIndex {
public:
    explicit PointIndex(double cell) : cell_(cell > 0 ? cell : kGeomEpsilon) {}
    // The vertex number of p: an earlier point within the tolerance, or a new one.
    int vertexOf(const OdGePoint3d& p)
    {
        const CellKey k = key(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                auto it = cells_.find({k.x + dx, k.y + dy});
                if (it == cells_.end()) continue;
                for (int v : it->second)
                    if (arePointsCoincident(GeomPoint(points_[v]), GeomPoint(p), 1)) return v;
            }
        points_.push_back(p);
        cells_[k].push_back(static_cast<int>(points_.size()) - 1);
        return static_cast<int>(points_.size()) - 1;
    }
    const OdGePoint3d& point(int v) const { return points_[v]; }

private:
    CellKey key(const OdGePoint3d& p) const
    {
        return {static_cast<int64_t>(std::floor(p.x / cell_)), static_cast<int64_t>(std::floor(p.y / cell_))};
    }
    double cell_;
    std::vector<OdGePoint3d> points_;
    std::unordered_map<CellKey, std::vector<int>, CellHash> cells_;
};

double wrapAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// The cut-frame height of a circle's points, f(t) = a + b cos t + c sin t, and its zeros.
struct CircleHeight {
    double a = 0, b = 0, c = 0;
    double at(double t) const { return a + b * std::cos(t) + c * std::sin(t); }
    int zeros(double out[2]) const
    {
        const double r = std::hypot(b, c);
        if (r < kGeomEpsilon || std::fabs(a) >= r) return 0;
        const double phi = std::atan2(c, b), delta = std::acos(-a / r);
        out[0] = phi - delta;
        out[1] = phi + delta;
        return 2;
    }
};

// The kept parts of the arc from `start` over `sweep` (radians, counter-clockwise; 2 pi for a
// circle) as (start, sweep) pairs; the crossings in `crossings` (angles).
std::vector<std::pair<double, double>> keptArcParts(const CircleHeight& h, double start, double sweep, double radius,
                                                    std::vector<double>& crossings)
{
    const bool full = sweep >= kTwoPi - kGeomEpsilon;
    const double angTol = radius > 0 ? gTolerance / radius : kGeomEpsilon;
    double z[2];
    std::vector<double> cuts;
    for (int i = 0, n = h.zeros(z); i < n; ++i) {
        const double u = wrapAngle(z[i] - start);
        if (u > angTol && u < sweep - angTol) cuts.push_back(u);
    }
    std::sort(cuts.begin(), cuts.end());
    if (cuts.size() == 2 && cuts[1] - cuts[0] < angTol) cuts.clear(); // a tangent: no crossing
    for (double u : cuts) crossings.push_back(start + u);
    std::vector<double> bounds{0.0};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(sweep);
    std::vector<std::pair<double, double>> kept;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const double mid = start + (bounds[i] + bounds[i + 1]) / 2;
        if (h.at(mid) < 0) continue;
        if (!kept.empty() && std::fabs(kept.back().first + kept.back().second - (start + bounds[i])) < angTol)
            kept.back().second += bounds[i + 1] - bounds[i];
        else
            kept.emplace_back(start + bounds[i], bounds[i + 1] - bounds[i]);
    }
    // A circle cut in two keeps one arc across its zero angle.
    if (full && kept.size() == 2 && kept.front().first == start &&
        std::fabs(kept.back().first + kept.back().second - (start + sweep)) < angTol)
        kept = {{kept.back().first, kept.back().second + kept.front().second}};
    return kept;
}

// The extents' eight corners taken to the cut frame: the lowest and the highest z.
bool cutHeightRange(const OdGeExtents3d& e, const OdGeMatrix3d& toCut, double& lo, double& hi)
{
    if (!e.isValidExtents()) return false;
    lo = 1e300;
    hi = -1e300;
    for (int i = 0; i < 8; ++i) {
        const OdGePoint3d p((i & 1) ? e.maxPoint().x : e.minPoint().x, (i & 2) ? e.maxPoint().y : e.minPoint().y,
                            (i & 4) ? e.maxPoint().z : e.minPoint().z);
        const double z = (toCut * p).z;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    return true;
}

OdGeVector3d ocsAxis(const OdGeVector3d& normal, double x, double y)
{
    const GeomPoint p = ecsToWcs(GeomPoint(normal), GeomPoint(x, y, 0));
    return {p[0], p[1], p[2]};
}

template <class T>
OdSmartPtr<T> cloneOf(const T* e)
{
    return T::cast(e->clone().get());
}

} // namespace

std::vector<CutRing> chainCutEdgesIntoRings(const std::vector<CutEdge>& edges)
{
    PointIndex index(gTolerance);
    struct Edge {
        int a, b;
    };
    std::vector<Edge> list;
    list.reserve(edges.size());
    std::unordered_map<int64_t, int> seen; // an edge given twice (a face drawn twice) counts once
    for (const CutEdge& e : edges) {
        int a = index.vertexOf(e.first), b = index.vertexOf(e.second);
        if (a == b) continue;
        const int64_t k = (static_cast<int64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
        if (!seen.emplace(k, 0).second) continue;
        list.push_back({a, b});
    }
    std::unordered_map<int, std::vector<int>> at; // vertex -> edges touching it
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        at[list[i].a].push_back(i);
        at[list[i].b].push_back(i);
    }
    std::vector<char> used(list.size(), 0);
    std::vector<CutRing> rings;
    for (int s = 0; s < static_cast<int>(list.size()); ++s) {
        if (used[s]) continue;
        used[s] = 1;
        const int first = list[s].a;
        std::vector<int> ring{first};
        int head = list[s].b;
        bool closed = false;
        while (true) {
            if (head == first) {
                closed = true;
                break;
            }
            ring.push_back(head);
            int next = -1;
            for (int e : at[head])
                if (!used[e]) {
                    next = e;
                    break;
                }
            if (next < 0) break;
            used[next] = 1;
            head = list[next].a == head ? list[next].b : list[next].a;
        }
        if (!closed || ring.size() < 3) continue;
        CutRing r;
        for (int v : ring) r.push_back(index.point(v));
        rings.push_back(std::move(r));
    }
    return rings;
}

// What the cut of one INSERT gathers across its nested blocks.
struct CTrimOggetti::Run {
    std::vector<OdGePoint3d> sectionPoints; // cut frame
    bool haveLevel = false;
    double level = 0.0;
    int keptWhole = 0;
};

struct CTrimOggetti::Block {
    OdGeMatrix3d toCut, fromCut; // block coordinates <-> cut frame
    OdGePoint3d origin;
    // What the new block holds, in order: entities made here (block coordinates, not yet in the
    // drawing), or entities of the old block copied whole with what they own (vertices,
    // attributes).
    struct Item {
        OdDbEntityPtr made;
        OdDbObjectId source;
    };
    std::vector<Item> kept;
    void add(const OdDbEntityPtr& e) { kept.push_back({e, OdDbObjectId()}); }
    void keepWhole(const OdDbEntity* e) { kept.push_back({OdDbEntityPtr(), e->objectId()}); }
    std::vector<std::pair<std::size_t, std::unique_ptr<Block>>> nested; // kept[i] refers to the new block
    std::vector<CutEdge> edges;
    std::vector<CutRing> rings;
    bool changed = false;
};

namespace {

using CutRun = CTrimOggetti::Run;

void addSectionPoint(CutRun& run, OdGePoint3d p)
{
    p.z = 0;
    for (const OdGePoint3d& q : run.sectionPoints)
        if (arePointsCoincident(GeomPoint(q), GeomPoint(p), 1)) return;
    run.sectionPoints.push_back(p);
}

void noteLevel(CutRun& run, const OdDbEntity* e)
{
    if (run.haveLevel) return;
    double level = 0;
    if (parseStoreyLayerName(e->layer(), level, nullptr)) {
        run.haveLevel = true;
        run.level = level;
    }
}

// Where an entity stands: wholly kept (1), wholly removed (-1), across the plane (0).
int sideOfExtents(const OdGeExtents3d& e, const OdGeMatrix3d& toCut, bool& known)
{
    double lo = 0, hi = 0;
    known = cutHeightRange(e, toCut, lo, hi);
    if (!known || lo >= -gTolerance) return 1;
    if (hi <= gTolerance) return -1;
    return 0;
}

void cutLine(CTrimOggetti::Block& b, CutRun& run, const OdDbLine* l)
{
    const OdGePoint3d p0 = l->startPoint(), p1 = l->endPoint();
    const OdGePoint3d c0 = b.toCut * p0, c1 = b.toCut * p1;
    const bool k0 = c0.z >= -gTolerance, k1 = c1.z >= -gTolerance;
    if (k0 && k1) {
        b.keepWhole(l);
        return;
    }
    b.changed = true;
    if (!k0 && !k1) return;
    // The crossing in space: a sloped line is cut where it meets the plane, at that height.
    const double t = c0.z / (c0.z - c1.z);
    const OdGePoint3d x = p0 + (p1 - p0) * t;
    addSectionPoint(run, c0 + (c1 - c0) * t);
    noteLevel(run, l);
    const OdGePoint3d& keptEnd = k0 ? p0 : p1;
    if (keptEnd.distanceTo(x) <= gTolerance) return;
    OdSmartPtr<OdDbLine> copy = cloneOf(l);
    if (k0)
        copy->setEndPoint(x);
    else
        copy->setStartPoint(x);
    b.add(copy);
}

CircleHeight heightOfCircle(const OdGeMatrix3d& toCut, const OdGePoint3d& center, double radius,
                            const OdGeVector3d& xAxis, const OdGeVector3d& yAxis)
{
    return {(toCut * center).z, radius * (toCut * xAxis).z, radius * (toCut * yAxis).z};
}

void addArcCrossings(CutRun& run, const CTrimOggetti::Block& b, const OdGePoint3d& center, double radius,
                     const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, const std::vector<double>& angles)
{
    for (double a : angles)
        addSectionPoint(run, b.toCut * (center + xAxis * (radius * std::cos(a)) + yAxis * (radius * std::sin(a))));
}

void cutArcOrCircle(CTrimOggetti::Block& b, CutRun& run, const OdDbCurve* curve)
{
    const OdDbArc* arc = OdDbArc::cast(curve);
    const OdDbCircle* circle = OdDbCircle::cast(curve);
    const OdGePoint3d center = arc ? arc->center() : circle->center();
    const double radius = arc ? arc->radius() : circle->radius();
    const OdGeVector3d normal = arc ? arc->normal() : circle->normal();
    const OdGeVector3d xAxis = ocsAxis(normal, 1, 0), yAxis = ocsAxis(normal, 0, 1);
    const double start = arc ? arc->startAngle() : 0.0;
    double sweep = arc ? wrapAngle(arc->endAngle() - arc->startAngle()) : kTwoPi;
    if (arc && sweep < kGeomEpsilon) sweep = kTwoPi;
    std::vector<double> crossings;
    const auto parts = keptArcParts(heightOfCircle(b.toCut, center, radius, xAxis, yAxis), start, sweep, radius,
                                    crossings);
    if (crossings.empty() && parts.size() == 1) {
        b.keepWhole(curve);
        return;
    }
    b.changed = true;
    addArcCrossings(run, b, center, radius, xAxis, yAxis, crossings);
    if (!crossings.empty()) noteLevel(run, curve);
    for (const auto& [from, over] : parts) {
        OdSmartPtr<OdDbArc> piece;
        if (arc) {
            piece = cloneOf(arc);
        } else {
            piece = OdDbArc::createObject();
            piece->setPropertiesFrom(circle);
            piece->set(center, normal, radius, 0, 1);
            piece->setThickness(circle->thickness());
        }
        piece->setStartAngle(wrapAngle(from));
        piece->setEndAngle(wrapAngle(from + over));
        b.add(piece);
    }
}

// One segment of a polyline in its own plane: straight, or an arc of signed sweep.
struct PolySegment {
    OdGePoint2d p, q;
    double bulge = 0;
    // Arc data when bulge != 0.
    OdGePoint2d center;
    double radius = 0, startAngle = 0, sweep = 0;
    void init()
    {
        if (std::fabs(bulge) < 1e-12) {
            bulge = 0;
            return;
        }
        sweep = 4 * std::atan(bulge);
        const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
        if (len < kGeomEpsilon) {
            bulge = 0;
            return;
        }
        const double off = (len / 2) / std::tan(sweep / 2);
        center = {(p.x + q.x) / 2 - dy / len * off, (p.y + q.y) / 2 + dx / len * off};
        radius = std::hypot(p.x - center.x, p.y - center.y);
        startAngle = std::atan2(p.y - center.y, p.x - center.x);
    }
    OdGePoint2d at(double t) const
    {
        if (bulge == 0) return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
        const double a = startAngle + sweep * t;
        return {center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
    }
};

void cutPolyline(CTrimOggetti::Block& b, CutRun& run, const OdDbPolyline* pl)
{
    const unsigned n = pl->numVerts();
    const bool closed = pl->isClosed();
    const unsigned segments = closed ? n : (n ? n - 1 : 0);
    const OdGeVector3d normal = pl->normal();
    const double elev = pl->elevation();
    const OdGeVector3d xAxis = ocsAxis(normal, 1, 0), yAxis = ocsAxis(normal, 0, 1);
    const OdGeVector3d zAxis = xAxis.crossProduct(yAxis);
    const auto toBlock = [&](const OdGePoint2d& p) {
        return OdGePoint3d(0, 0, 0) + xAxis * p.x + yAxis * p.y + zAxis * elev;
    };
    const auto height = [&](const OdGePoint2d& p) { return (b.toCut * toBlock(p)).z; };
    // Each run: vertices with the bulge of the segment that leaves them.
    struct Vertex {
        OdGePoint2d p;
        double bulge;
    };
    std::vector<std::vector<Vertex>> runs;
    bool cut = false, open = false;
    for (unsigned i = 0; i < segments; ++i) {
        PolySegment s;
        pl->getPointAt(i, s.p);
        pl->getPointAt((i + 1) % n, s.q);
        s.bulge = pl->getBulgeAt(i);
        s.init();
        std::vector<double> ts;
        if (s.bulge == 0) {
            const double h0 = height(s.p), h1 = height(s.q);
            if ((h0 < -gTolerance) != (h1 < -gTolerance)) ts.push_back(h0 / (h0 - h1));
        } else {
            // The arc's heights as a circle in the polyline's plane.
            const OdGePoint3d c = toBlock(s.center);
            std::vector<double> angles;
            const double start = s.sweep > 0 ? s.startAngle : s.startAngle + s.sweep;
            keptArcParts(heightOfCircle(b.toCut, c, s.radius, xAxis, yAxis), start, std::fabs(s.sweep), s.radius,
                         angles);
            for (double a : angles) ts.push_back(s.sweep > 0 ? (a - start) / s.sweep : 1 - (a - start) / -s.sweep);
            std::sort(ts.begin(), ts.end());
        }
        for (double t : ts) addSectionPoint(run, b.toCut * toBlock(s.at(t)));
        if (!ts.empty()) {
            cut = true;
            noteLevel(run, pl);
        }
        std::vector<double> bounds{0.0};
        bounds.insert(bounds.end(), ts.begin(), ts.end());
        bounds.push_back(1.0);
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            const double t0 = bounds[k], t1 = bounds[k + 1];
            if (height(s.at((t0 + t1) / 2)) < -gTolerance) {
                open = false;
                cut = true;
                continue;
            }
            const double piece = s.bulge == 0 ? 0.0 : std::tan(s.sweep * (t1 - t0) / 4);
            if (!open) runs.push_back({{s.at(t0), 0.0}});
            runs.back().back().bulge = piece;
            runs.back().push_back({s.at(t1), 0.0});
            open = true;
        }
    }
    if (!cut) {
        b.keepWhole(pl);
        return;
    }
    b.changed = true;
    // A closed outline cut once or more: the run through its first vertex goes on into the first.
    if (closed && runs.size() >= 2 && open) {
        OdGePoint2d first;
        pl->getPointAt(0, first);
        if (runs.front().front().p.isEqualTo(first)) {
            std::vector<Vertex> joined = runs.back();
            joined.pop_back();
            joined.insert(joined.end(), runs.front().begin(), runs.front().end());
            runs.front() = std::move(joined);
            runs.pop_back();
        }
    }
    for (const auto& r : runs) {
        if (r.size() < 2) continue;
        OdSmartPtr<OdDbPolyline> copy = cloneOf(pl);
        while (copy->numVerts()) copy->removeVertexAt(copy->numVerts() - 1);
        copy->setClosed(false);
        for (unsigned k = 0; k < r.size(); ++k) copy->addVertexAt(k, r[k].p, r[k].bulge);
        b.add(copy);
    }
}

void cutFace(CTrimOggetti::Block& b, const OdDbFace* f)
{
    FourCornerFace face;
    int below = 0;
    for (uint16_t i = 0; i < 4; ++i) {
        OdGePoint3d p;
        f->getVertexAt(i, p);
        OdGePoint3d c = b.toCut * p;
        if (std::fabs(c.z) <= gTolerance) c.z = 0; // on the plane: a cap's ring meets itself there
        face.corners[i] = c;
        face.codes[i] = f->isEdgeVisibleAt(i) ? 1 : 0;
        below += c.z < 0;
    }
    if (below == 0) {
        b.keepWhole(f);
        return;
    }
    b.changed = true;
    if (below == 4) return;
    const FacePieces pieces = clipFaceAtZeroPlane(face);
    for (int k = 0; k < pieces.count; ++k) {
        const FourCornerFace& piece = pieces.faces[k];
        OdSmartPtr<OdDbFace> copy = cloneOf(f);
        for (uint16_t i = 0; i < 4; ++i) {
            copy->setVertexAt(i, b.fromCut * piece.corners[i]);
            piece.codes[i] != 0 ? copy->makeEdgeVisibleAt(i) : copy->makeEdgeInvisibleAt(i);
            const OdGePoint3d& e0 = piece.corners[i];
            const OdGePoint3d& e1 = piece.corners[(i + 1) % 4];
            if (piece.codes[i] < 0 && !arePointsCoincident(GeomPoint(e0), GeomPoint(e1), 1)) b.edges.push_back({e0, e1});
        }
        b.add(copy);
    }
}

// A hatch's loops clipped to the kept side; false when a loop cannot be read as points.
bool cutHatch(CTrimOggetti::Block& b, const OdDbHatch* h)
{
    const OdGeVector3d normal = h->normal();
    const OdGeVector3d xAxis = ocsAxis(normal, 1, 0), yAxis = ocsAxis(normal, 0, 1);
    const OdGeVector3d zAxis = xAxis.crossProduct(yAxis);
    const double elev = h->elevation();
    struct LoopOut {
        int32_t type;
        std::vector<OdGePoint2d> pts;
        std::vector<double> bulges;
    };
    std::vector<LoopOut> loops;
    bool cut = false;
    for (int i = 0; i < h->numLoops(); ++i) {
        LoopOut l{h->loopTypeAt(i), {}, {}};
        if (h->getLoopAt(i, l.pts, l.bulges) != eOk || l.pts.size() < 2) return false;
        std::vector<OdGePoint3d> c;
        int below = 0;
        for (const OdGePoint2d& p : l.pts) {
            c.push_back(b.toCut * (OdGePoint3d(0, 0, 0) + xAxis * p.x + yAxis * p.y + zAxis * elev));
            below += c.back().z < -gTolerance;
        }
        if (below == 0) {
            loops.push_back(std::move(l));
            continue;
        }
        cut = true;
        if (below == static_cast<int>(c.size())) {
            if (i == 0) return true; // the outline is gone: so is the hatch
            continue;
        }
        // The loop clipped by the plane; its arcs become chords.
        LoopOut clipped{l.type, {}, {}};
        const OdGeMatrix3d back = b.fromCut;
        const auto keep = [&](const OdGePoint3d& q) {
            const OdGePoint3d p = back * q;
            const OdGeVector3d d = p - OdGePoint3d(0, 0, 0);
            clipped.pts.emplace_back(d.dotProduct(xAxis), d.dotProduct(yAxis));
        };
        for (std::size_t k = 0; k < c.size(); ++k) {
            const OdGePoint3d& p = c[k];
            const OdGePoint3d& q = c[(k + 1) % c.size()];
            const bool kp = p.z >= -gTolerance, kq = q.z >= -gTolerance;
            if (kp) keep(p);
            if (kp != kq) keep(p + (q - p) * (p.z / (p.z - q.z)));
        }
        clipped.bulges.assign(clipped.pts.size(), 0.0);
        if (clipped.pts.size() >= 3) loops.push_back(std::move(clipped));
        else if (i == 0) return true;
    }
    if (!cut) {
        b.keepWhole(h);
        return true;
    }
    b.changed = true;
    OdSmartPtr<OdDbHatch> copy = cloneOf(h);
    while (copy->numLoops()) copy->removeLoopAt(copy->numLoops() - 1);
    for (const LoopOut& l : loops) copy->appendLoop(l.type, l.pts, l.bulges);
    copy->evaluateHatch();
    b.add(copy);
    return true;
}

void keepOrDrop(CTrimOggetti::Block& b, CutRun& run, const OdDbEntity* e, int side)
{
    if (side < 0) {
        b.changed = true;
        return;
    }
    if (side == 0) ++run.keptWhole;
    b.keepWhole(e);
}

} // namespace

CTrimOggetti::CTrimOggetti()
{
    setIdentityMatrix(&worldToCut);
    setIdentityMatrix(&cutToWorld);
    unitFactor = getSetupRealOr(kSetupSFTMTCM, 1.0);
    readSupportLayerDefs(layerDefs);
}

CTrimOggetti::~CTrimOggetti() = default;

void CTrimOggetti::setCutLine(const OdGePoint3d& p1, const OdGePoint3d& p2)
{
    const double d = unitFactor * 1000000.0;
    const OdGeVector3d dir = (p2 - p1) / p1.distanceTo(p2);
    farB = p1 + dir * d;
    farA = p2 - dir * d;
    OdGePoint3d origin = p1, xPoint = p2;
    const OdGePoint3d up(p1.x, p1.y, p1.z + 100);
    // The observer on the removed side (right of P1 -> P2): the frame keeps z = y x x.
    const OdGeVector3d right(dir.y, -dir.x, 0);
    OdGePoint3d observer = p1 + right * 100;
    buildViewMatrixFromPoints(origin, xPoint, up, observer, ViewMatrixMode::Points, ViewPlaneReference{}, worldToCut);
    invertMatrix4(&worldToCut, &cutToWorld);
}

bool CTrimOggetti::getCutLine()
{
    OdGePoint3d p1, p2;
    double pt[3];
    gcedInitGet(0, nullptr);
    const int st = gcedGetPoint(nullptr, "\nPrimo punto della linea di taglio, Invio per selezionare una linea:", pt);
    if (st == RTNORM) {
        p1 = OdGePoint3d(pt[0], pt[1], 0);
        double q[3];
        if (gcedGetPoint(pt, "\nSecondo punto della linea di taglio:", q) != RTNORM) return false;
        p2 = OdGePoint3d(q[0], q[1], 0);
        if (p1.distanceTo(p2) < kGeomEpsilon) {
            gcutPrintf(kMsgCutPointsCoincide);
            return false;
        }
        gcedGrDraw(&p1.x, &p2.x, 1, 0);
    } else if (st == RTNONE) {
        ads_name e;
        double at[3];
        while (true) {
            const int s = gcedEntSel("\nSelezionare la linea di taglio:", e, at);
            if (s == RTNORM) break;
            if (s == RTCAN) return false;
        }
        double a[3], b[3];
        if (!readLineEntity(e, a, b) || std::hypot(b[0] - a[0], b[1] - a[1]) < kGeomEpsilon) {
            gcutPrintf(kMsgCutLineNotValid);
            return false;
        }
        p1 = OdGePoint3d(a[0], a[1], 0);
        p2 = OdGePoint3d(b[0], b[1], 0);
    } else {
        return false;
    }
    double s[3];
    if (gcedGetPoint(nullptr, "\nSpecificare un punto nel semipiano da eliminare:", s) != RTNORM) return false;
    const GeomPoint side(s[0], s[1], 0);
    const GeomPoint foot = projectPointOnLine2d(side, GeomPoint(p1), GeomPoint(p2));
    if (getDistance2d(side, foot) < kGeomEpsilon) {
        gcutPrintf(kMsgSidePointOnLine);
        return false;
    }
    if (getAngleBetweenDirections(side, GeomPoint(p2), side, GeomPoint(p1)) > gPi) std::swap(p1, p2);
    setCutLine(p1, p2);
    return true;
}

bool CTrimOggetti::collect(Block& block, Run& run, const OdDbObjectId& definition, int depth)
{
    OdDbObjectPointer<OdDbBlockTableRecord> def(definition, OdDb::kForRead);
    if (!def.object()) return false;
    block.origin = def->origin();
    const OdDbObjectIdArray ids = def->entityIds();
    def.close();
    OdDbBlockExtentsMemo memo;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
        const OdDbEntity* e = ent.object();
        if (!e) continue;
        if (const OdDbLine* l = OdDbLine::cast(e)) {
            cutLine(block, run, l);
        } else if (OdDbArc::cast(e) || OdDbCircle::cast(e)) {
            cutArcOrCircle(block, run, OdDbCurve::cast(e));
        } else if (const OdDbPolyline* pl = OdDbPolyline::cast(e)) {
            cutPolyline(block, run, pl);
        } else if (const OdDbFace* f = OdDbFace::cast(e)) {
            cutFace(block, f);
        } else if (const OdDbBlockReference* ref = OdDbBlockReference::cast(e)) {
            const OdDbObjectId child = ref->blockTableRecord();
            OdGeMatrix3d toChild;
            {
                OdDbObjectPointer<OdDbBlockTableRecord> c(child, OdDb::kForRead);
                if (!c.object()) continue;
                toChild.setToTranslation(OdGePoint3d(0, 0, 0) - c->origin());
            }
            const OdGeMatrix3d childToCut = block.toCut * ref->blockTransform() * toChild;
            bool known = false;
            const int side = sideOfExtents(odDbBlockExtents(child, memo), childToCut, known);
            if (side != 0 || depth + 1 >= kOdDbMaxBlockNesting) {
                keepOrDrop(block, run, e, side);
                continue;
            }
            auto sub = std::make_unique<Block>();
            sub->toCut = childToCut;
            sub->fromCut = childToCut.inverse();
            if (!collect(*sub, run, child, depth + 1)) {
                keepOrDrop(block, run, e, 0);
                continue;
            }
            block.changed = true;
            block.keepWhole(e);
            block.nested.emplace_back(block.kept.size() - 1, std::move(sub));
        } else if (const OdDbHatch* h = OdDbHatch::cast(e); h && cutHatch(block, h)) {
        } else {
            OdGeExtents3d ext;
            bool known = false;
            const int side = e->getGeomExtents(ext) == eOk ? sideOfExtents(ext, block.toCut, known) : 1;
            keepOrDrop(block, run, e, side);
        }
    }
    block.rings = chainCutEdgesIntoRings(block.edges);
    return true;
}

namespace {

bool anyRings(const CTrimOggetti::Block& b)
{
    if (!b.rings.empty()) return true;
    for (const auto& n : b.nested)
        if (anyRings(*n.second)) return true;
    return false;
}

// The rings as cap polygons: a ring inside another is a hole of the ring that holds it
// directly (a hollow body cut through its cavity), one cap per outer ring.
std::vector<PolygonNode*> capPolygons(const std::vector<CutRing>& rings)
{
    std::vector<VertexNode*> lists;
    for (const CutRing& ring : rings) {
        VertexNode* list = nullptr;
        for (const OdGePoint3d& p : ring) appendVertex(&list, p.x, p.y, 0.0, 0, nullptr, 0);
        list = removeCollinearVertices(forcePolygonWinding(1, list, nullptr), 0);
        if (countListNodes(list) < 3) {
            freeVertexList(list);
            continue;
        }
        lists.push_back(list);
    }
    const std::size_t n = lists.size();
    std::vector<double> area(n);
    for (std::size_t i = 0; i < n; ++i) area[i] = std::fabs(signedPolygonArea(lists[i]));
    // The smallest ring holding each ring, and how deep each ring lies.
    std::vector<int> parent(n, -1), depth(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (i != j && area[j] > area[i] && pointInPolygon(lists[i]->pt, lists[j], 2)) {
                ++depth[i];
                if (parent[i] < 0 || area[j] < area[parent[i]]) parent[i] = static_cast<int>(j);
            }
    std::vector<PolygonNode*> polygons;
    std::vector<PolygonNode*> outerOf(n, nullptr);
    for (std::size_t i = 0; i < n; ++i)
        if (depth[i] % 2 == 0) {
            outerOf[i] = newPolygonNode(lists[i]);
            polygons.push_back(outerOf[i]);
        }
    for (std::size_t i = 0; i < n; ++i) {
        if (depth[i] % 2 == 0) continue;
        PolygonNode* outer = outerOf[parent[i]];
        if (!outer) { // rings that cross each other: the ring is capped on its own
            polygons.push_back(newPolygonNode(lists[i]));
            continue;
        }
        PolygonNode* hole = newPolygonNode(forcePolygonWinding(0, lists[i], nullptr));
        PolygonNode* tail = outer;
        while (tail->next) tail = tail->next;
        tail->next = hole;
    }
    return polygons;
}

void addCaps(CTrimOggetti::Block& b, const std::string& layer)
{
    for (PolygonNode* rings : capPolygons(b.rings)) {
        PolygonNode* bridged = bridgeHolesIntoContour(rings);
        int last = -1;
        VertexNode* list = numberBridgedContour(bridged, rings, &last);
        freePolygonNodes(bridged);
        FaceListNode* faces = nullptr;
        if (last >= 2)
            faces = triangulateVertexListToFaceList(list, last, nullptr);
        else
            freeVertexList(list);
        for (const Face3dRecord& r : faceListToRecords(faces)) {
            OdSmartPtr<OdDbFace> f = OdDbFace::createObject();
            f->setDatabaseDefaults(getWorkingDatabase());
            f->setLayer(layer, getWorkingDatabase());
            f->setColorIndex(256);
            for (uint16_t i = 0; i < 4; ++i) {
                f->setVertexAt(i, b.fromCut * OdGePoint3d(r.corner[i][0], r.corner[i][1], r.corner[i][2]));
                if (r.flags & (1 << i)) f->makeEdgeInvisibleAt(i);
            }
            b.add(f);
        }
        freePolygonList(faces);
        freePolygonList(rings);
    }
    for (auto& n : b.nested) addCaps(*n.second, layer);
}

} // namespace

OdDbObjectId CTrimOggetti::writeBlock(Block& block)
{
    std::vector<OdDbObjectId> children(block.kept.size());
    for (auto& [index, sub] : block.nested) children[index] = writeBlock(*sub);
    OdDbDatabase* db = getWorkingDatabase();
    OdDbObjectId id;
    {
        OdDbObjectPointer<OdDbBlockTable> table(db->getBlockTableId(), OdDb::kForWrite);
        if (!table.object()) return OdDbObjectId();
        OdDbBlockTableRecordPtr rec = OdDbBlockTableRecord::createObject();
        rec->setName(db->nextAnonymousBlockName("*U"));
        rec->setOrigin(block.origin);
        if (table->add(rec.get(), &id) != eOk) return OdDbObjectId();
        rec->close();
    }
    for (std::size_t i = 0; i < block.kept.size(); ++i) {
        Block::Item& item = block.kept[i];
        if (item.made) {
            OdDbObjectPointer<OdDbBlockTableRecord> rec(id, OdDb::kForWrite);
            OdDbObjectId eid;
            if (rec.object() && rec->appendOdDbEntity(eid, item.made.get()) == eOk) item.made->close();
            continue;
        }
        OdDbObjectIdArray made;
        if (odDbDeepCloneInto(OdDbObjectIdArray{item.source}, id, &made) != eOk || made.empty()) continue;
        if (children[i].isNull()) continue;
        // A nested reference cut in a block of its own names that block.
        OdDbObjectPointer<OdDbBlockReference> ref(made.front(), OdDb::kForWrite);
        if (ref.object()) ref->setBlockTableRecord(children[i]);
    }
    return id;
}

bool CTrimOggetti::cutInsert(const OdDbObjectId& insert)
{
    OdDbObjectId definition;
    OdGeMatrix3d blockToWorld;
    {
        OdDbObjectPointer<OdDbBlockReference> ref(insert, OdDb::kForRead);
        if (!ref.object()) return false;
        definition = ref->blockTableRecord();
        blockToWorld = ref->blockTransform();
    }
    std::string oldName;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> def(definition, OdDb::kForRead);
        if (!def.object()) return false;
        oldName = def->getName();
        OdGeMatrix3d less;
        less.setToTranslation(OdGePoint3d(0, 0, 0) - def->origin());
        blockToWorld = blockToWorld * less;
    }
    Block block;
    block.toCut = toGeMatrix(worldToCut) * blockToWorld;
    block.fromCut = block.toCut.inverse();
    Run run;
    const bool read = collect(block, run, definition, 0);
    keptWhole_ += run.keptWhole;
    if (!read) return false;
    // The layers first: the host's layer command runs with no object of the drawing open.
    std::string layer2d = this->layer2d, layer3d = this->layer3d;
    const bool section = run.sectionPoints.size() >= 2;
    if (section && !ensureLayerExists(layer2d, layerDefs, run.haveLevel, run.level, false, nullptr)) return false;
    if (anyRings(block)) {
        if (!ensureLayerExists(layer3d, layerDefs, false, 0.0, false, nullptr)) return false;
        addCaps(block, layer3d);
    }
    if (section) {
        // One section line per INSERT, between the outermost crossings along the cut.
        const auto [lo, hi] = std::minmax_element(run.sectionPoints.begin(), run.sectionPoints.end(),
                                                  [](const OdGePoint3d& a, const OdGePoint3d& b) { return a.x < b.x; });
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setDatabaseDefaults(getWorkingDatabase());
        line->setLayer(layer2d, getWorkingDatabase());
        line->setColorIndex(256);
        line->setStartPoint(block.fromCut * *lo);
        line->setEndPoint(block.fromCut * *hi);
        block.add(line);
    }
    const OdDbObjectId newBlock = writeBlock(block);
    if (newBlock.isNull()) return false;
    OdDbObjectPointer<OdDbBlockReference> ref(insert, OdDb::kForWrite);
    if (!ref.object()) return false;
    ref->setBlockTableRecord(newBlock);
    replaced_.push_back(oldName);
    return true;
}

void CTrimOggetti::purgeReplacedBlocks()
{
    purgeUnreferencedAnonymousBlocks(replaced_);
    replaced_.clear();
}

void cmdTRIMOGGETTI()
{
    CTrimOggetti trim;
    if (!trim.getCutLine()) return;
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids, "Selezionare oggetti da tagliare:", "Selezionare oggetti da rimuovere dalla selezione:") !=
            RTNORM ||
        ids.empty())
        return;
    for (const OdDbObjectId& id : ids) trim.cutInsert(id);
    trim.purgeReplacedBlocks();
    if (trim.keptWholeCount() > 0) gcutPrintf(kMsgKeptWhole, trim.keptWholeCount());
    const int echo = getSetIntSysVar("CMDECHO", 0);
    gcedCommand(RTSTR, "_REGEN", RTNONE);
    getSetIntSysVar("CMDECHO", echo);
}
