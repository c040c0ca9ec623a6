/*
 * Tests how points and segments lie against each other, and reads the 3DFACEs of a block reference
 * into corner lists. The functions keep no state between calls. getSegmentOverlap does not check
 * that its segments share a line, so that has to be settled first, for instance with
 * areSegmentsCollinear2d. Face corners go through the insert's transform, preceded by the nested
 * insert's where there is one, and only then is z0 taken off.
 */
#include "views3d/sections/view_geometry.h"

#include <cmath>

#include "common/face_clip.h"
#include "common/hostutil.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbFaces.h"
#include "db/OdDbSymbolTable.h"

namespace sections {

PointOnSegment classifyPointOnSegment2d(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& p,
                                        bool collinearOnly, double t, double e)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double qx = p.x - a.x, qy = p.y - a.y;
    const double rx = p.x - b.x, ry = p.y - b.y;
    // The cross product is the length of a-b times the distance of p from its line, so e is an
    // area: on a segment 100 long, e = 1 admits points closer than 0.01.
    if (!(std::fabs(dx * qy - dy * qx) < e)) return PointOnSegment::NotCollinear;
    if (collinearOnly) return PointOnSegment::Collinear;
    // An axis along which a-b extends no more than t decides nothing. With a = (0,0), b = (10,0)
    // and t = 0.1, x = -1 is Before, x = 11 is Beyond and x = 10.05 is still Inside.
    if ((dx < -t && qx > t) || (dy < -t && qy > t) || (qx < -t && dx > t) || (qy < -t && dy > t))
        return PointOnSegment::Before;
    if ((dx > t && rx > t) || (dy > t && ry > t) || (rx < -t && dx < -t) || (ry < -t && dy < -t))
        return PointOnSegment::Beyond;
    return PointOnSegment::Inside;
}

bool areSegmentsCollinear2d(const OdGePoint3d& s1a, const OdGePoint3d& s1b, const OdGePoint3d& s2a,
                            const OdGePoint3d& s2b, double t)
{
    const double ux = s1b.x - s1a.x, uy = s1b.y - s1a.y, vx = s2b.x - s2a.x, vy = s2b.y - s2a.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double directionTolerance = t / 10.0;
    if (!(lu > directionTolerance)) return false;
    // Dividing the cross product by both lengths would give the sine of the angle; multiplying the
    // tolerance instead avoids a division by zero. A second segment too short to have a direction
    // skips this test and is judged by its ends' distances alone.
    if (lv > directionTolerance && std::fabs(ux * vy - uy * vx) > directionTolerance * lu * lv) return false;
    // Distances of the second segment's ends from the first one's line.
    auto off = [&](const OdGePoint3d& p) { return std::fabs(ux * (p.y - s1a.y) - uy * (p.x - s1a.x)) / lu; };
    return off(s2a) <= t && off(s2b) <= t;
}

bool getSegmentOverlap(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d,
                       OdGePoint3d common[2])
{
    const OdGePoint3d* p[4] = {&a, &b, &c, &d};
    // The pairs in the order they are compared, and for each the two other points.
    static const int pairs[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2},
                                    {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
    // The two points farthest apart are the outer ends, so the other two bound the common part.
    // For 0-10 and 6-15 the span is 15, from a to d, leaving 10 and 6; 15 < 10 + 9, so they
    // overlap. Segments that only touch, 0-10 and 10-15, give 15 < 15 and false. The result is
    // filled in either case and has meaning as an overlap only on true; its points need not run in
    // the direction of a-b.
    int best = 0;
    double span = a.distanceTo(b);
    for (int k = 1; k < 6; ++k) {
        const double dk = p[pairs[k][0]]->distanceTo(*p[pairs[k][1]]);
        if (dk > span) {
            span = dk;
            best = k;
        }
    }
    common[0] = *p[pairs[best][2]];
    common[1] = *p[pairs[best][3]];
    return span < a.distanceTo(b) + c.distanceTo(d);
}

// The distance from a has no sign, so (x, y) should lie on b's side of a. A segment that is a
// single point in plan gives a's depth.
double interpolateZAlongSegment2d(const OdGePoint3d& a, const OdGePoint3d& b, double x, double y)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0.0)) return a.z;
    return a.z + (b.z - a.z) * std::hypot(x - a.x, y - a.y) / length;
}

namespace {

// The face of a 3DFACE taken through `toWorld`; false when it is to be left out.
bool readFace(const OdDbFace* face, const OdGeMatrix3d& toWorld, double z0, bool withHidden, InsertFace& out)
{
    std::array<OdGePoint3d, 4> c;
    std::array<bool, 4> visible;
    bool anyVisible = false;
    for (uint16_t i = 0; i < 4; ++i) {
        face->getVertexAt(i, c[i]);
        c[i] = toWorld * c[i];
        visible[i] = face->isEdgeVisibleAt(i);
        anyVisible = anyVisible || visible[i];
    }
    if (!withHidden && !anyVisible) return false;
    const int skip = findFirstDegenerateFaceEdge(c);
    out.clear();
    // Dropping one corner turns the face into a triangle; an index outside 0 to 3 keeps all four.
    // Each remaining corner keeps its own edge flag.
    for (int i = 0; i < 4; ++i)
        if (i != skip) out.push_back({OdGePoint3d(c[i].x, c[i].y, c[i].z - z0), visible[i]});
    return true;
}

} // namespace

std::vector<InsertFace> collectInsertFaces(const ads_name insert, double z0, InsertFaceMode mode)
{
    std::vector<InsertFace> faces;
    OdDbObjectPointer<OdDbBlockReference> ref(objectIdOf(insert), OdDb::kForRead);
    if (!ref.object()) return faces;
    const OdGeMatrix3d m = ref->blockTransform();
    OdDbObjectPointer<OdDbBlockTableRecord> block(ref->blockTableRecord(), OdDb::kForRead);
    if (!block.object()) return faces;
    const OdDbObjectIdArray ids = block->entityIds();
    block.close();
    InsertFace f;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
        if (!ent.object()) continue;
        if (const OdDbFace* face = odrxCastPtr<OdDbFace>(ent.object())) {
            if (readFace(face, m, z0, mode != InsertFaceMode::DrawnOnly, f)) faces.push_back(f);
            continue;
        }
        const OdDbBlockReference* nested = odrxCastPtr<OdDbBlockReference>(ent.object());
        if (mode != InsertFaceMode::WithNested || !nested) continue;
        // The nested transform applies first, taking the inner block into the outer one, and m
        // then takes that to world; the reverse product would misplace the faces.
        const OdGeMatrix3d mn = m * nested->blockTransform();
        OdDbObjectPointer<OdDbBlockTableRecord> inner(nested->blockTableRecord(), OdDb::kForRead);
        if (!inner.object()) continue;
        const OdDbObjectIdArray innerIds = inner->entityIds();
        inner.close();
        // Only faces lying directly in the nested block are taken; inserts inside it are not
        // followed.
        for (const OdDbObjectId& fid : innerIds) {
            OdDbObjectPointer<OdDbFace> innerFace(fid, OdDb::kForRead);
            if (innerFace.object() && readFace(innerFace.object(), mn, z0, true, f)) faces.push_back(f);
        }
    }
    // The faces come last of the block first, as they are collected in front of each other.
    return std::vector<InsertFace>(faces.rbegin(), faces.rend());
}

} // namespace sections
