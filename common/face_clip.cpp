#include "common/face_clip.h"

#include <cmath>

#include "common/geom.h"
#include "host/gcdb.h"

namespace {

// Three corners and the codes of edges 0-1, 1-2, 2-0.
struct Triangle {
    std::array<OdGePoint3d, 3> p;
    std::array<int, 3> code;
};

FourCornerFace asFace(const Triangle& t)
{
    return {{t.p[0], t.p[1], t.p[2], t.p[2]}, {t.code[0], t.code[1], t.code[2], t.code[2]}};
}

// A face with a degenerate edge k as the triangle of its three other corners: started at corner
// k + 2, so that the coincident pair would fall on slots 2 and 3 and edge 3 closes it.
Triangle triangleOf(const FourCornerFace& f, int k)
{
    Triangle t;
    for (int i = 0; i < 3; ++i) {
        const int s = (k + 2 + i) % 4;
        t.p[i] = f.corners[s];
        t.code[i] = f.codes[s];
    }
    t.code[2] = f.codes[(k + 1) % 4];
    return t;
}

// The code of the triangle's edge between two of its corners.
int edgeCode(const Triangle& t, int i, int j)
{
    return areCornersAdjacent(i, j, true) ? t.code[i] : t.code[j];
}

// Where the edge from `out` (not kept) to `in` (kept) meets the plane coordinate[axis] = level.
// The coordinate is set to the level exactly, so that nothing made here lies on the wrong side.
OdGePoint3d crossing(const OdGePoint3d& out, const OdGePoint3d& in, int axis, double level)
{
    const double den = in[axis] - out[axis];
    OdGePoint3d x = out;
    if (den != 0.0 && std::isfinite(den)) x = out + (in - out) * ((level - out[axis]) / den);
    x[axis] = level;
    return x;
}

// The part of the triangle on the kept side, the new edge coded `cutCode`. False when no corner
// is kept.
bool keepSide(const Triangle& t, const std::array<bool, 3>& kept, int axis, double level, int cutCode,
              FourCornerFace& out)
{
    int in[3], lo[3], nIn = 0, nLo = 0;
    for (int i = 0; i < 3; ++i) (kept[i] ? in[nIn++] : lo[nLo++]) = i;
    if (nIn == 0) return false;
    if (nIn == 3) {
        out = asFace(t);
        return true;
    }
    if (nIn == 2) {
        const int k1 = in[0], k2 = in[1], b = lo[0];
        const OdGePoint3d x1 = crossing(t.p[b], t.p[k1], axis, level), x2 = crossing(t.p[b], t.p[k2], axis, level);
        out.corners = {t.p[k1], x1, x2, t.p[k2]};
        out.codes = {edgeCode(t, k1, b), cutCode, edgeCode(t, b, k2), edgeCode(t, k2, k1)};
        return true;
    }
    const int k = in[0], l1 = lo[0], l2 = lo[1];
    const OdGePoint3d x1 = crossing(t.p[l1], t.p[k], axis, level), x2 = crossing(t.p[l2], t.p[k], axis, level);
    const int closing = edgeCode(t, l2, k);
    out.corners = {t.p[k], x1, x2, x2};
    out.codes = {edgeCode(t, k, l1), cutCode, closing, closing};
    return true;
}

std::array<bool, 3> atOrAbove(const Triangle& t, int axis, double level)
{
    return {t.p[0][axis] >= level, t.p[1][axis] >= level, t.p[2][axis] >= level};
}

// The face as one or two triangles: a quadrilateral split (without keeping it whole), a
// triangle as it is.
int trianglesOf(const FourCornerFace& face, std::array<Triangle, 2>& out)
{
    const int k = findFirstDegenerateFaceEdge(face.corners);
    if (k >= 0) {
        out[0] = triangleOf(face, k);
        return 1;
    }
    const FacePieces halves = splitQuadIntoTriangles(false, face);
    for (int i = 0; i < halves.count; ++i) out[i] = triangleOf(halves.faces[i], 2);
    return halves.count;
}

OdGePoint3d midpoint(const OdGePoint3d& a, const OdGePoint3d& b) { return a + (b - a) * 0.5; }

} // namespace

int findFirstDegenerateFaceEdge(const std::array<OdGePoint3d, 4>& c)
{
    for (int i = 0; i < 4; ++i) {
        const OdGePoint3d& a = c[i];
        const OdGePoint3d& b = c[(i + 1) % 4];
        if (std::fabs(a.x - b.x) <= gTolerance && std::fabs(a.y - b.y) <= gTolerance &&
            std::fabs(a.z - b.z) <= gTolerance)
            return i;
    }
    return -1;
}

bool areCornersAdjacent(int i, int j, bool triangle)
{
    const int last = triangle ? 2 : 3;
    return j == i + 1 || (i == last && j == 0);
}

FacePieces splitQuadIntoTriangles(bool keep, const FourCornerFace& f)
{
    const auto& c = f.corners;
    const auto& k = f.codes;
    double x[3];
    const bool crossing = gcdbInters(&c[0].x, &c[2].x, &c[1].x, &c[3].x, 1, x) == RTNORM;
    FacePieces r;
    if (keep && crossing) {
        r.add(f);
        return r;
    }
    bool alongC1C3 = false;
    if (!crossing) {
        // A concave face: the diagonal c0-c2 runs outside it when the lines of the two diagonals
        // meet beyond either end of c1-c3 (the reflex corner is c1 or c3).
        OdGePoint3d m = midpoint(c[1], c[3]);
        if (gcdbInters(&c[0].x, &c[2].x, &c[1].x, &c[3].x, 0, x) == RTNORM) m = OdGePoint3d(x[0], x[1], x[2]);
        const double span = c[1].distanceTo(c[3]);
        alongC1C3 = m.distanceTo(c[1]) > span || m.distanceTo(c[3]) > span;
    }
    if (alongC1C3) {
        r.add({{c[0], c[1], c[3], c[3]}, {k[0], 0, k[3], k[3]}});
        r.add({{c[1], c[2], c[3], c[3]}, {k[1], k[2], 0, 0}});
    } else {
        r.add({{c[0], c[1], c[2], c[2]}, {k[0], k[1], 0, 0}});
        r.add({{c[2], c[3], c[0], c[0]}, {k[2], k[3], 0, 0}});
    }
    return r;
}

FacePieces clipFaceAtZeroPlane(const FourCornerFace& face)
{
    std::array<Triangle, 2> tri;
    const int n = trianglesOf(face, tri);
    FacePieces r;
    for (int i = 0; i < n; ++i) {
        FourCornerFace piece;
        if (keepSide(tri[i], atOrAbove(tri[i], 2, 0.0), 2, 0.0, kCutEdgeCode, piece)) r.add(piece);
    }
    return r;
}

FacePieces clipFaceAtPlane(const FourCornerFace& face, double level)
{
    FacePieces r;
    int above = 0, below = 0, onlyAbove = -1;
    for (int i = 0; i < 4; ++i) {
        const double z = face.corners[i].z;
        if (z > level) {
            ++above;
            onlyAbove = i;
        }
        below += z < level;
    }
    if (below == 0 || below == 4) {
        r.add(face);
        return r;
    }
    FourCornerFace f = face;
    if (above == 1 && findFirstDegenerateFaceEdge(f.corners) < 0) {
        // Everything above the level lies in the triangle of the corner and its two neighbours;
        // the diagonal that closes it lies below the level or on it.
        const int k = onlyAbove;
        f.corners[(k + 2) % 4] = f.corners[(k + 1) % 4];
        f.codes[(k + 2) % 4] = kCutEdgeCode;
    }
    std::array<Triangle, 2> tri;
    const int n = trianglesOf(f, tri);
    for (int i = 0; i < n; ++i) {
        FourCornerFace piece;
        if (keepSide(tri[i], atOrAbove(tri[i], 2, level), 2, level, kCutEdgeCode, piece)) r.add(piece);
    }
    return r;
}

SplitFacePieces splitFaceAtPlane(const FourCornerFace& face)
{
    std::array<Triangle, 2> tri;
    SplitFacePieces r;
    r.triangles = trianglesOf(face, tri);
    for (int i = 0; i < r.triangles; ++i) {
        const std::array<bool, 3> front = atOrAbove(tri[i], 0, 0.0);
        const std::array<bool, 3> back = {!front[0], !front[1], !front[2]};
        FourCornerFace piece;
        if (keepSide(tri[i], front, 0, 0.0, 0, piece)) r.front.add(piece);
        if (keepSide(tri[i], back, 0, 0.0, 0, piece)) r.back.add(piece);
    }
    return r;
}
