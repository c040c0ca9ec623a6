// Walls of the wall model as prisms between the outlines of their two faces, their openings as
// prisms between the opening's outlines on the two faces, doors and windows as the faces of
// their blocks.
#include <algorithm>
#include <cmath>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "interchange/ifc/ifc_export.h"
#include "parobj/parobj_insert.h"
#include "projectdata/ifc_propertyset.h"
#include "roofs/falda.h"
#include "roofs/wall_limits.h"
#include "views3d/sections/view_geometry.h"
#include "walls/facade/plane_profile.h"

namespace {

OdGePoint3d at(const GeomPoint& p) { return p.toGePoint(); }

OdGeVector3d planDirection(const WallModelFace& f)
{
    OdGeVector3d d(f.end[0] - f.start[0], f.end[1] - f.start[1], 0.0);
    const double len = d.length();
    return len > 0 ? d / len : OdGeVector3d(1, 0, 0);
}

// The vertical plane of a face: through its start, normal to its direction in plan.
OdGeVector3d planeNormal(const WallModelFace& f)
{
    const OdGeVector3d d = planDirection(f);
    return OdGeVector3d(-d.y, d.x, 0.0);
}

// Moves p along the line p-q onto the plane (point o, normal n); unchanged when parallel.
void ontoPlane(OdGePoint3d& p, const OdGePoint3d& q, const OdGePoint3d& o, const OdGeVector3d& n)
{
    const OdGeVector3d d = q - p;
    const double den = n.dotProduct(d);
    if (std::fabs(den) < 1e-12) return;
    const double t = n.dotProduct(o - p) / den;
    p = p + d * t;
}

// One edge from the lines' elevations: at the start the first line's value, two vertices where
// two lines' values differ, at the end the last line's.
void edgeFromLines(const WallModelFace& f, bool top, double fallback, std::vector<OdGePoint3d>& out)
{
    const FacciataSegment* s = f.segments;
    auto value = [&](const FacciataSegment* l) { return top ? l->top : l->bottom; };
    out.emplace_back(f.start[0], f.start[1], s ? value(s) : fallback);
    for (; s && s->next; s = s->next) {
        const double a = value(s), b = value(s->next);
        if (std::fabs(a - b) > gTolerance) {
            out.emplace_back(s->end[0], s->end[1], a);
            out.emplace_back(s->end[0], s->end[1], b);
        }
    }
    const FacciataSegment* last = f.segments;
    while (last && last->next) last = last->next;
    out.emplace_back(f.end[0], f.end[1], last ? value(last) : fallback);
}

IfcPolygon toPolygon(const VertexNode* v, double dz = 0.0)
{
    IfcPolygon p;
    for (; v; v = v->next) p.emplace_back(v->x, v->y, v->z - dz);
    return p;
}

// Width and height of an opening: the two reals after the progressive number of its schedule
// data (counted from the family's first text).
bool readOpeningSizes(const ads_name ent, double& width, double& height)
{
    OdRbList xd(getEntityXdata(ent, kAppAbInfissiObj));
    resbuf* app = xd.get() ? findXdataApp(xd.get(), kAppAbInfissiObj) : nullptr;
    if (!app) return false;
    int item = 0;
    bool counting = false;
    std::vector<double> reals;
    for (resbuf* r = app->rbnext; r && r->restype != 1001; r = r->rbnext) {
        if (!counting && r->restype == 1000) counting = true;
        if (!counting) continue;
        ++item;
        if (item > 8 && r->restype == 1040) reals.push_back(r->resval.rreal);
        if (reals.size() == 2) break;
    }
    if (reals.size() < 2) return false;
    width = reals[0];
    height = reals[1];
    return true;
}

} // namespace

void removeShortEdges(IfcPolygon& p, double distance)
{
    bool removed = true;
    while (removed && p.size() > 1) {
        removed = false;
        IfcPolygon kept;
        kept.reserve(p.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            const OdGePoint3d& before = kept.empty() ? p.back() : kept.back();
            if (p[i].distanceTo(before) < distance && p.size() - (i - kept.size()) > 1) {
                removed = true;
                continue;
            }
            kept.push_back(p[i]);
        }
        p.swap(kept);
    }
}

void removeVerticesOnSegments(IfcPolygon& p)
{
    for (std::size_t i = 0; p.size() > 3 && i < p.size();) {
        const OdGePoint3d& a = p[(i + p.size() - 1) % p.size()];
        const OdGePoint3d& b = p[i];
        const OdGePoint3d& c = p[(i + 1) % p.size()];
        if (std::fabs(a.distanceTo(b) + b.distanceTo(c) - a.distanceTo(c)) <= gTolerance) p.erase(p.begin() + static_cast<long>(i));
        else ++i;
    }
}

OdGeVector3d prepareTaperedFace(const WallModelFace& face, const WallModelFace& other)
{
    // Away from the other face: the side of its start against this face's direction.
    const OdGeVector3d n = planeNormal(face);
    const OdGeVector3d toOther(other.start[0] - face.start[0], other.start[1] - face.start[1], 0.0);
    return n.dotProduct(toOther) > 0 ? -n : n;
}

StoreyCoveringPlanes::~StoreyCoveringPlanes() { freeFaldaPlaneList(planes_); }

const FaldaPlane* StoreyCoveringPlanes::get()
{
    if (!made_) planes_ = collectCoveringPlanesFromDrawing(level_, true, true, false, true);
    made_ = true;
    return planes_;
}

namespace {

std::vector<OdGePoint3d> profilePoints(VertexNode* profile)
{
    std::vector<OdGePoint3d> out;
    for (VertexNode* v = profile; v; v = v->next) out.emplace_back(v->x, v->y, v->z);
    freeVertexList(profile);
    return out;
}

// The edge under (or over) the roof elements the face's lines carry as their limit; empty
// when they carry none.
std::vector<OdGePoint3d> limitEdge(const WallModelFace& face, bool upper, double level, double height)
{
    bool highest = false;
    double h = height;
    FaldaPlane* planes = collectAssociatedLimitPlanes(face.segments, level, highest, h, upper);
    if (!planes) return {};
    // Where no element covers the face the edge keeps its own height: the floor or the top.
    std::vector<OdGePoint3d> edge = profilePoints(
        walls3d::buildLimitProfileAlongSegment(face.start, face.end, planes, upper ? level + h : level, highest));
    freeFaldaPlaneList(planes);
    return edge;
}

} // namespace

IfcPolygon buildWallFacePolygon(const WallModelFace& face, const OdGeVector3d& lean, double level, double height,
                                StoreyCoveringPlanes& covering)
{
    if (at(face.start).distanceTo(at(face.end)) <= gTolerance) return {};
    std::vector<OdGePoint3d> lower = limitEdge(face, false, level, height);
    if (lower.size() < 2) {
        lower.clear();
        edgeFromLines(face, false, level, lower);
    }
    std::reverse(lower.begin(), lower.end()); // from the end back to the start
    const bool underRoofs = face.auto3dType >= 2;
    std::vector<OdGePoint3d> upper = limitEdge(face, true, level, height);
    if (upper.size() < 2 && underRoofs)
        upper = profilePoints(walls3d::buildPlaneTopProfile(face.start, face.end, covering.get(), level + height));
    if (upper.size() < 2) {
        upper.clear();
        edgeFromLines(face, true, level + height, upper);
    }
    if (!underRoofs) {
        // The taper leans the face by tan(angle) per unit of height above the floor, as the 3-D
        // model draws it; measured from the floor, the shift does not depend on where the wall is.
        if (std::fabs(face.lean) > 1.0 / 8388608.0) {
            const double t = std::tan(face.lean);
            for (auto* edge : {&lower, &upper})
                for (OdGePoint3d& p : *edge) p += lean * (t * (p.z - level));
        }
        if (const WallModelFace* j = face.neighbourEnd) {
            const OdGePoint3d o = at(j->start);
            const OdGeVector3d n = planeNormal(*j);
            if (lower.size() > 1) ontoPlane(lower.front(), lower[1], o, n);
            if (upper.size() > 1) ontoPlane(upper.back(), upper[upper.size() - 2], o, n);
        }
        if (const WallModelFace* j = face.neighbourStart) {
            const OdGePoint3d o = at(j->start);
            const OdGeVector3d n = planeNormal(*j);
            if (lower.size() > 1) ontoPlane(lower.back(), lower[lower.size() - 2], o, n);
            if (upper.size() > 1) ontoPlane(upper.front(), upper[1], o, n);
        }
    }
    IfcPolygon outline = lower;
    outline.insert(outline.end(), upper.begin(), upper.end());
    removeShortEdges(outline, gTolerance);
    return outline;
}

namespace {

OpeningKey keyOfOpening(const ads_name e) { return {e[0], e[1]}; }

// The orthogonal projection of `from` onto the plane of `onto`.
IfcPolygon projectOutlineOntoPlane(const IfcPolygon& onto, const IfcPolygon& from)
{
    OdGeVector3d n(0, 0, 0);
    for (std::size_t i = 0; i < onto.size(); ++i) {
        const OdGePoint3d& a = onto[i];
        const OdGePoint3d& b = onto[(i + 1) % onto.size()];
        n += OdGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    if (n.length() < 1.0 / 8388608.0 || onto.empty()) return {};
    n /= n.length();
    IfcPolygon out;
    for (const OdGePoint3d& p : from) out.push_back(p - n * n.dotProduct(p - onto[0]));
    return out;
}

// Whether the i-th vertices of both outlines stand at the same heights: the prism's sides are
// then flat and the shell closed.
bool outlinesCorrespond(const IfcPolygon& a, const IfcPolygon& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].z - b[i].z) > gTolerance) return false;
    return true;
}

void exportOpening(CIfcFile& model, IfcStoreyRec& storey, IfcWallRec& wall, const ads_name entity,
                   const VertexNode* first, const VertexNode* second, double level, std::set<OpeningKey>& filled)
{
    std::string family;
    int number = 0;
    readOpeningScheduleXdata(entity, family, number);
    if (family.empty()) return;
    IfcOpeningRec* op = model.addOpeningRecord(wall, wall.openings, toPolygon(first, level), toPolygon(second, level));
    if (!op) return;
    const bool window = family == "FINESTRE", door = family == "PORTE";
    // The two halves of a corner window are voids of their two walls; the window fills the first.
    if ((!window && !door) || !filled.insert(keyOfOpening(entity)).second) return;
    double width = 0.0, height = 0.0;
    readOpeningSizes(entity, width, height);
    // Objects that leave their overall sizes at 0 have them in their outline: the span along the
    // wall and the height from sill to lintel.
    if (width <= gTolerance || height <= gTolerance) {
        const IfcPolygon o = toPolygon(first);
        double zmin = o.front().z, zmax = zmin, span = 0.0;
        for (const OdGePoint3d& p : o) {
            zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
            for (const OdGePoint3d& q : o) span = std::max(span, std::hypot(p.x - q.x, p.y - q.y));
        }
        if (width <= gTolerance) width = span;
        if (height <= gTolerance) height = zmax - zmin;
    }
    std::vector<IfcPolygon> faces;
    for (const sections::InsertFace& f : sections::collectInsertFaces(entity, level, sections::InsertFaceMode::DrawnOnly)) {
        IfcPolygon p;
        for (const sections::InsertFaceVertex& v : f) p.push_back(v.point);
        faces.push_back(std::move(p));
    }
    std::string n, d, t;
    IfcPropertySetList sets;
    readIfcPropertySetXdata(entity, model.propertySetTemplates, n, d, t, sets);
    // Without faces of its own the door or window is left out; its void stays in the wall.
    model.addDoorOrWindowRecord(storey, *op, window ? CIfcFile::FillKind::Window : CIfcFile::FillKind::Door, faces,
                                height, width, quoteIfcText(n), quoteIfcText(d), quoteIfcText(t), sets);
}

} // namespace

const std::int64_t* openingEntity(const AperturaTag& t)
{
    return t.entity[0] || t.entity[1] ? t.entity : t.cornerOf;
}

void addWall(CIfcFile& model, IfcStoreyRec& storey, const MuroRec& wall, double level, double height,
             std::set<OpeningKey>& filled, StoreyCoveringPlanes& covering)
{
    if (!wall.faceA || !wall.faceB) return;
    const WallModelFace& fa = *wall.faceA;
    const WallModelFace& fb = *wall.faceB;
    OdGePoint3d axisStart = at(fa.start) + (at(fb.start) - at(fa.start)) * 0.5;
    OdGePoint3d axisEnd = at(fa.end) + (at(fb.end) - at(fa.end)) * 0.5;
    axisStart.z = axisEnd.z = 0.0;
    // Both faces lean along their own direction, each away from the other.
    IfcPolygon a = buildWallFacePolygon(fa, prepareTaperedFace(fa, fb), level, height, covering);
    IfcPolygon b = buildWallFacePolygon(fb, prepareTaperedFace(fb, fa), level, height, covering);
    removeVerticesOnSegments(a);
    removeVerticesOnSegments(b);
    if (a.size() < 3 || b.size() < 3) return; // a face of no length makes no solid
    if (!outlinesCorrespond(a, b)) {
        // The face with more vertices gives its outline to the other one's plane.
        if (a.size() >= b.size()) {
            IfcPolygon p = projectOutlineOntoPlane(b, a);
            if (!p.empty()) b = std::move(p);
        } else {
            IfcPolygon p = projectOutlineOntoPlane(a, b);
            if (!p.empty()) a = std::move(p);
        }
    }
    if (a.size() != b.size()) return;
    for (OdGePoint3d& p : a) p.z -= level;
    for (OdGePoint3d& p : b) p.z -= level;
    IfcWallRec& w = model.addWallRecord(storey, axisStart, axisEnd, a, b, wall.wallType);
    for (const AperturaTag* t = wall.openings; t; t = t->next) {
        if (t->kind == kAperturaStraight) {
            exportOpening(model, storey, w, openingEntity(*t), t->faceOutline[0], t->faceOutline[1], level, filled);
        } else if (t->kind == kAperturaCorner) {
            // The part of a corner opening on this wall's two faces.
            const VertexNode* oa = selectApertureOutlineForFace(fa.start, fa.end, t);
            const VertexNode* ob = selectApertureOutlineForFace(fb.start, fb.end, t);
            if (oa && ob && oa != ob) exportOpening(model, storey, w, t->entity, oa, ob, level, filled);
        }
    }
}
