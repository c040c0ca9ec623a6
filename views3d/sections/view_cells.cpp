/*
 * Turns scanned faces into the view's faces and line segments and sorts them into a grid of five
 * by five cells, so that later searches touch only neighbours. placeCellBoundaries has to run
 * first, once the view box is known, because it sets the cell boundaries and prepares the two
 * indexes the rest relies on. buildViewFaces then sends a face's edges, and its crossings with
 * earlier faces, through addViewSegment, which merges duplicates before storing. Extra segments
 * wait in their own list until distributeExtraSegments sends them the same way. All state lives in
 * the CSezione passed in.
 */
#include "views3d/sections/view_cells.h"

#include <algorithm>
#include <cmath>

#include "common/face_clip.h"
#include "common/geom.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_geometry.h"

namespace sections {

namespace {

// One boundary set moved by a centroid coordinate v with step s.
void moveBoundaries(std::array<double, 4>& T, double v, double s)
{
    // Row k serves a v with k boundaries at or below it: those move up, the others down, the ones
    // nearest v the most. With T = 20, 40, 60, 80, v = 50 and s = 2, k is 2 and T becomes 20.5,
    // 41, 59, 79.5, so cells narrow where faces crowd.
    static const double below[5][4] = {
        {-1.0, -0.75, -0.5, -0.25}, {0.25, -0.75, -0.5, -0.25}, {0.25, 0.5, -0.5, -0.25},
        {0.25, 0.5, 0.75, -0.25},   {0.25, 0.5, 0.75, 1.0},
    };
    int k = 0;
    while (k < 4 && !(v < T[k])) ++k;
    for (int i = 0; i < 4; ++i) T[i] += below[k][i] * s;
}

// Column or row 1..5 of a coordinate; 0 on a boundary.
int band(double v, const std::array<double, 4>& fractions, double lo, double size)
{
    int k = 1;
    for (double f : fractions) {
        const double boundary = lo + f * size;
        // The comparison is exact. In a box of zero size each boundary equals lo, so a point at lo
        // gets 0 and ends in cell 0.
        if (v == boundary) return 0;
        if (v < boundary) return k;
        ++k;
    }
    return 5;
}

// The ends of e against n's: 1 the same way round, -1 the other, 0 not equal.
int sameEnds(const ViewSegment& e, const ViewSegment& n, double t)
{
    if (equalInPlan(e.start, n.start, t) && equalInPlan(e.end, n.end, t)) return 1;
    if (equalInPlan(e.start, n.end, t) && equalInPlan(e.end, n.start, t)) return -1;
    return 0;
}

// Where the line through p along u meets the line of the edge a-b, as the point of the edge's
// line nearest to it; false for parallel lines or lines that pass each other.
bool lineMeetsEdge(const OdGePoint3d& p, const OdGeVector3d& u, const OdGePoint3d& a, const OdGePoint3d& b,
                   OdGePoint3d& out)
{
    const OdGeVector3d e = b - a, w = p - a;
    const double uu = u.dotProduct(u), ue = u.dotProduct(e), ee = e.dotProduct(e);
    const double uw = u.dotProduct(w), ew = e.dotProduct(w);
    const double den = uu * ee - ue * ue;
    // den is uu * ee times the squared sine of the angle between the lines, so the test does not
    // depend on their lengths. An edge of zero length gives 0 and is refused here too, before the
    // division.
    if (!(std::fabs(den) > 1e-12 * uu * ee)) return false;
    const double alongLine = (ue * ew - ee * uw) / den, alongEdge = (uu * ew - ue * uw) / den;
    const OdGePoint3d onEdge = a + e * alongEdge, onLine = p + u * alongLine;
    if (onEdge.distanceTo(onLine) > gTolerance) return false;
    // The point may lie beyond the ends of the edge; faceChord checks that with isPointOnSegment.
    out = onEdge;
    return true;
}

// The chord of a face on the line: its two crossings with the face's edges, valid with two
// points and at most one of them at a corner.
bool faceChord(const OdGePoint3d* corners, int count, const OdGePoint3d& p, const OdGeVector3d& u, double tau,
               OdGePoint3d chord[2])
{
    int found = 0, cornerHits = 0;
    for (int i = 0; i < count; ++i) {
        const OdGePoint3d& a = corners[i];
        const OdGePoint3d& b = corners[(i + 1) % count];
        OdGePoint3d x;
        if (!lineMeetsEdge(p, u, a, b, x) || !isPointOnSegment(x, a, b)) continue;
        // A line through a corner meets both edges that share it; the second hit is the same point
        // and must not pass for the other end of the chord.
        if (found == 1 && chord[0].distanceTo(x) <= tau) continue;
        if (found >= 2) continue;
        chord[found++] = x;
        if (a.distanceTo(x) <= tau || b.distanceTo(x) <= tau) ++cornerHits;
    }
    // Two corner hits mean the line follows an edge or a diagonal of the face, and no chord is
    // given. Entering at a corner and leaving through the middle of an edge is one corner hit and
    // is accepted.
    return found == 2 && cornerHits <= 1;
}

// The lines where the new view face f crosses the faces made before it.
void addIntersectionLines(CSezione& e, const ViewFace& f, int cell, int kind, int layer)
{
    const double tau = 10.0 * e.parallelPointTolerance, tauVector = 10.0 * e.parallelVectorTolerance;
    const OdGeVector3d nf(f.a, f.b, f.c);
    const double q = e.cellSize;
    std::vector<int> found;
    // The integer box is multiplied back by the cell size for the grid query; ids are collected
    // first because the order in which they are handled matters for merging.
    e.faceGrid.queryBox(f.box.lo[0] * q, f.box.lo[1] * q, f.box.hi[0] * q, f.box.hi[1] * q, [&](int id) {
        const ViewFace& g = e.lists.faces[id];
        if (bucketsMeet(cell, g.bucket) && overlap3(f.box, g.box)) found.push_back(id);
    });
    // The earlier faces in the order the buckets are visited, each bucket from its head.
    std::sort(found.begin(), found.end(), [&](int x, int y) {
        const int rx = metBucketRank(cell, e.lists.faces[x].bucket), ry = metBucketRank(cell, e.lists.faces[y].bucket);
        return rx != ry ? rx < ry : x > y;
    });
    for (int id : found) {
        const ViewFace& g = e.lists.faces[id];
        const OdGeVector3d ng(g.a, g.b, g.c);
        OdGeVector3d u = nf.crossProduct(ng);
        const double len = u.length();
        // For unit normals this length is the sine of the angle between the planes.
        if (!(len > tauVector)) continue; // parallel planes
        u /= len;
        // A point of both planes: the one nearest the origin.
        const double n11 = nf.dotProduct(nf), n22 = ng.dotProduct(ng), n12 = nf.dotProduct(ng);
        const double det = n11 * n22 - n12 * n12;
        if (!(std::fabs(det) > 1e-18)) continue;
        const double h1 = -f.d, h2 = -g.d;
        // Solves both plane equations within the span of the two normals. For z = 5 and x = 3, n12
        // is 0 and det 1, giving p = (3, 0, 5) with u along y.
        const OdGeVector3d pv = nf * ((h1 * n22 - h2 * n12) / det) + ng * ((h2 * n11 - h1 * n12) / det);
        const OdGePoint3d p = OdGePoint3d::kOrigin + pv;
        OdGePoint3d cf[2], cg[2], common[2];
        if (!faceChord(f.corners.data(), f.cornerCount(), p, u, tau, cf) ||
            !faceChord(g.corners.data(), g.cornerCount(), p, u, tau, cg))
            continue;
        // Only the stretch common to both chords lies on both faces. Source -1 marks a line that
        // is no face's own edge; kind and layer are those of the new face.
        if (getSegmentOverlap(cf[0], cf[1], cg[0], cg[1], common)) addViewSegment(e, common[0], common[1], kind, -1, cell, layer);
    }
}

} // namespace

// Gives a unit normal, turned by the order of the points, and d such that a*x + b*y + c*z + d is 0
// on the plane. Collinear or coincident points return false and leave the outputs untouched.
bool planeThrough(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& p2, double& a, double& b,
                  double& c, double& d)
{
    OdGeVector3d n = (p1 - p0).crossProduct(p2 - p0);
    const double len = n.length();
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    n /= len;
    a = n.x;
    b = n.y;
    c = n.z;
    d = -(a * p0.x + b * p0.y + c * p0.z);
    return true;
}

void placeCellBoundaries(CSezione& e)
{
    const double W = e.viewMax.x - e.viewMin.x, H = e.viewMax.y - e.viewMin.y;
    // Boundaries start at the fifths of the box, measured from viewMin, and are pulled by one face
    // centroid after another. The step is the box size over the face count, and the order of the
    // faces affects the result, since a move depends on where the boundaries stand by then.
    std::array<double, 4> X{0.2 * W, 0.4 * W, 0.6 * W, 0.8 * W}, Y{0.2 * H, 0.4 * H, 0.6 * H, 0.8 * H};
    const std::vector<ScanFace>& faces = e.lists.scanFaces;
    const double N = static_cast<double>(faces.size());
    if (N > 0 && W >= 0 && H >= 0) {
        const double sx = W / N, sy = H / N;
        for (auto f = faces.rbegin(); f != faces.rend(); ++f) {
            const int n = f->cornerCount();
            OdGeVector3d c(0, 0, 0);
            for (int i = 0; i < n; ++i) c += f->corners[i] - e.viewMin;
            c /= n;
            moveBoundaries(X, c.x, sx);
            moveBoundaries(Y, c.y, sy);
        }
    }
    for (int k = 0; k < 4; ++k) {
        // Kept as fractions of the box, which band multiplies back; a box without extent keeps
        // plain fifths.
        e.cellX[k] = W > 0 ? X[k] / W : 0.2 * (k + 1);
        e.cellY[k] = H > 0 ? Y[k] / H : 0.2 * (k + 1);
    }
    // The indexes of the segments' ends and of the faces, over the view box.
    e.segmentEnds.init(e.cellSize);
    // The box still has its minimum above its maximum when nothing was scanned; the grid then gets
    // a dummy extent. The doubled count allows for quads split in two.
    if (e.viewMin.x <= e.viewMax.x)
        e.faceGrid.init(e.viewMin.x, e.viewMin.y, e.viewMax.x, e.viewMax.y, 2 * faces.size() + 1);
    else
        e.faceGrid.init(0, 0, 0, 0, 1);
}

int getCellIndex(const CSezione& e, const OdGePoint3d* points, int count)
{
    if (count <= 0) return 0;
    const double W = e.viewMax.x - e.viewMin.x, H = e.viewMax.y - e.viewMin.y;
    auto cellOf = [&](const OdGePoint3d& p) {
        const int col = band(p.x, e.cellX, e.viewMin.x, W), row = band(p.y, e.cellY, e.viewMin.y, H);
        // Cells run from 1 to 25, row by row: column 3 in row 2 is 3 + 5 = 8.
        return col == 0 || row == 0 ? 0 : col + 5 * (row - 1);
    };
    const int first = cellOf(points[0]);
    if (first == 0) return 0;
    for (int i = 1; i < count; ++i) {
        const int c = cellOf(points[i]);
        // Points in two different cells put the whole item in bucket 0.
        if (c != 0 && c != first) return 0;
    }
    return first;
}

// True means n was absorbed by a stored segment and must not be added, even if that segment stayed
// as it was. Searching around n.start alone is enough, because addViewSegment indexes both ends,
// so a reversed twin is found as well.
bool mergeDuplicateSegment(CSezione& e, const ViewSegment& n, int bucket)
{
    const double t = e.distanceTolerance;
    int best = -1, way = 0;
    // The first of the bucket from its head: the latest put there.
    e.segmentEnds.near(bucket, n.start, [&](int id) {
        if (id <= best) return;
        const ViewSegment& s = e.lists.segments[id];
        if (!s.alive || s.bucket != bucket || !overlapXY(s.box, n.box)) return;
        const int w = sameEnds(s, n, t);
        if (w == 0) return;
        best = id;
        way = w;
    });
    if (best < 0) return false;
    ViewSegment& s = e.lists.segments[best];
    // Depth grows away from the observer, so the smaller sum is the nearer line and wins; a new
    // negative kind wins at any depth. Only depths and kind are taken over, while layer and source
    // stay. For a reversed twin the depths cross: n with z 4 to 6 gives s 6 to 4.
    if (s.depthSum() > n.depthSum() || n.kind < 0) {
        s.start.z = way > 0 ? n.start.z : n.end.z;
        s.end.z = way > 0 ? n.end.z : n.start.z;
        s.kind = n.kind;
        // The box covers depth as well, so it has to follow the new z values.
        setSegmentBox(s, e.cellSize);
    } else if (n.kind >= 0 && std::fabs(s.depthSum() - n.depthSum()) <= t && s.kind >= 0 && s.kind < n.kind) {
        // A cut line keeps its kind: a projected line at its depth does not take it over.
        s.kind = n.kind;
    }
    return true;
}

void addViewSegment(CSezione& e, const OdGePoint3d& a, const OdGePoint3d& b, int kind, int source, int cell,
                    int layer)
{
    // Length is measured in plan, so an edge seen end-on is dropped however deep it runs.
    if (std::hypot(b.x - a.x, b.y - a.y) < e.distanceTolerance) return;
    ViewSegment n;
    n.kind = kind;
    n.layer = layer;
    n.start = a;
    n.end = b;
    n.source = source;
    n.bucket = cell;
    setSegmentBox(n, e.cellSize);
    if (mergeDuplicateSegment(e, n, cell)) return;
    // The id is the position in lists.segments; the bucket list and both end entries must carry
    // the same one, or mergeDuplicateSegment would look at another segment.
    const int id = static_cast<int>(e.lists.segments.size());
    e.lists.segments.push_back(n);
    e.lists.segmentBuckets[cell].push_back(id);
    e.segmentEnds.add(cell, id, a);
    e.segmentEnds.add(cell, id, b);
    ++e.segmentsAdded;
}

void addExtraSegment(CSezione& e, OdGePoint3d a, OdGePoint3d b, int kind)
{
    // The points come in view coordinates: Vinv takes them back to the world and W on to the
    // current screen view.
    if (e.axonometric) {
        transformPoint(&e.Vinv, &a.x, &a.x);
        transformPoint(&e.W, &a.x, &a.x);
        transformPoint(&e.Vinv, &b.x, &b.x);
        transformPoint(&e.W, &b.x, &b.x);
    }
    ViewSegment s;
    s.kind = kind;
    s.start = a;
    s.end = b;
    e.lists.extra.push_back(s);
}

void distributeExtraSegments(CSezione& e)
{
    // Runs from the last added to the first; the order decides which of two duplicates is stored
    // and which is merged into it.
    for (auto s = e.lists.extra.rbegin(); s != e.lists.extra.rend(); ++s) {
        const OdGePoint3d ends[2] = {s->start, s->end};
        addViewSegment(e, s->start, s->end, s->kind, s->source, getCellIndex(e, ends, 2), s->layer);
    }
}

void buildViewFaces(CSezione& e, const ScanFace& S)
{
    // The running count, from 1, becomes the source number shared by the edges and faces made from
    // this scanned face.
    const int n = ++e.facesProcessed;
    const int layer = e.findViewLayerIndex(S.layer);
    // The meter moves one step per 500 faces and starts again at 50000. A break is only recorded
    // in cancelled; this face is still finished.
    e.setProgress((n / 500) % 100);
    FacePieces pieces;
    bool triangles = S.triangle;
    if (S.triangle) {
        pieces.add({S.corners, S.codes});
    } else {
        pieces = splitQuadIntoTriangles(true, {S.corners, S.codes});
        triangles = pieces.count == 2;
    }
    for (int k = 0; k < pieces.count; ++k) {
        const FourCornerFace& p = pieces.faces[k];
        const int count = triangles ? 3 : 4;
        const int cell = getCellIndex(e, p.corners.data(), count);
        for (int i = 0; i < count; ++i) {
            const int code = p.codes[i];
            // Code 0 draws no line for that edge, a negative one draws a cut line, and others take
            // the face's colour as kind.
            if (code == 0) continue;
            addViewSegment(e, p.corners[i], p.corners[(i + 1) % count], code < 0 ? kCutKind : S.colour, n, cell, layer);
        }
        ViewFace f;
        if (k == 0) {
            f.a = S.a;
            f.b = S.b;
            f.c = S.c;
            f.d = S.d;
        } else if (!planeThrough(p.corners[0], p.corners[1], p.corners[2], f.a, f.b, f.c, f.d)) {
            // Only the hiding face of a degenerate second piece is skipped; its edges were added
            // above.
            continue;
        }
        // Seen edge-on it hides nothing; its edges stay.
        if (!(std::fabs(f.c) >= gTolerance)) continue;
        f.triangle = triangles;
        f.corners = p.corners;
        f.box = integerBox(p.corners.data(), count, e.cellSize);
        f.source = n;
        f.bucket = cell;
        // Must come before the face is stored, so it is not compared with itself. The two halves
        // of a quad do meet here, but their common diagonal touches two corners and faceChord
        // refuses it.
        if (e.settings.intersectionLines & 1) addIntersectionLines(e, f, cell, S.colour, layer);
        const int id = static_cast<int>(e.lists.faces.size());
        e.lists.faces.push_back(f);
        e.lists.faceBuckets[cell].push_back(id);
        const double q = e.cellSize;
        e.faceGrid.insertBox(id, f.box.lo[0] * q, f.box.lo[1] * q, f.box.hi[0] * q, f.box.hi[1] * q);
    }
}

} // namespace sections
