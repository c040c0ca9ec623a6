/*
 * Builds, combines and applies 4x4 matrices for moving points between the world and local frames
 * of planes, polygons and sloped faces. Two layouts occur: setAxesMatrix stores the axes as rows,
 * while setCoordSystem stores them as columns and so leads from the frame to the world. Points are
 * transformed as columns, so in a product the right-hand matrix acts first. The frame builders
 * normalise their axes and complete them with cross products.
 */
#include "common/matrix4x4.h"

#include <cmath>

#include "common/geom.h"
#include "common/vertexlist.h"

namespace {
double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The result is gathered in locals first, so out may be the same array as a or b.
void cross3(const double* a, const double* b, double* out)
{
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Transformation from a frame (origin, axes as columns) to the world.
void setCoordSystem(Matrix4x4* M, const double* o, const double* x, const double* y, const double* z)
{
    // Local (1, 0, 0) lands on o + x, since each axis is a column and the origin is the
    // translation.
    for (int r = 0; r < 3; ++r) {
        M->m[r][0] = x[r];
        M->m[r][1] = y[r];
        M->m[r][2] = z[r];
        M->m[r][3] = o[r];
    }
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0;
    M->m[3][3] = 1.0;
}
} // namespace

void setIdentityMatrix(Matrix4x4* M)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) M->m[r][c] = r == c ? 1.0 : 0.0;
}

void setTranslationMatrix(Matrix4x4* M, const double* v)
{
    setIdentityMatrix(M);
    M->m[0][3] = v[0];
    M->m[1][3] = v[1];
    M->m[2][3] = v[2];
}

void setScaleMatrix(Matrix4x4* M, const double* s)
{
    setIdentityMatrix(M);
    M->m[0][0] = s[0];
    M->m[1][1] = s[1];
    M->m[2][2] = s[2];
}

// The angle is in radians and turns counter-clockwise seen from +Z: a quarter turn takes (1, 0, 0)
// to (0, 1, 0).
void setRotationZMatrix(Matrix4x4* M, double angle)
{
    setIdentityMatrix(M);
    double c = std::cos(angle), s = std::sin(angle);
    M->m[0][0] = c;
    M->m[0][1] = -s;
    M->m[1][0] = s;
    M->m[1][1] = c;
}

// The axes are scaled to unit length but not made perpendicular, so callers must pass
// perpendicular ones to get a rotation. M is filled in stages: after a return of 0 it holds only
// the parts written before the short axis was met.
int setAxesMatrix(const double* origin, const double* xAxis, const double* yAxis, Matrix4x4* M)
{
    M->m[0][3] = -origin[0];
    M->m[1][3] = -origin[1];
    M->m[2][3] = -origin[2];
    double lx = length3(xAxis);
    if (lx < kGeomEpsilon) return 0;
    double x[3] = {xAxis[0] / lx, xAxis[1] / lx, xAxis[2] / lx};
    for (int c = 0; c < 3; ++c) M->m[0][c] = x[c];
    double ly = length3(yAxis);
    if (ly < kGeomEpsilon) return 0;
    double y[3] = {yAxis[0] / ly, yAxis[1] / ly, yAxis[2] / ly};
    for (int c = 0; c < 3; ++c) M->m[1][c] = y[c];
    double z[3];
    cross3(x, y, z);
    for (int c = 0; c < 3; ++c) M->m[2][c] = z[c];
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0;
    M->m[3][3] = 1.0;
    return 1;
}

// Each element is stored at once while A and B are still being read, hence the ban on sharing out.
// Applied to a point, the product performs B first and then A.
void multiplyMatrix4(const Matrix4x4* A, const Matrix4x4* B, Matrix4x4* out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += A->m[i][k] * B->m[k][j];
            out->m[i][j] = s;
        }
}

// Inverts by cofactors: inv receives the transposed cofactor matrix, which is then divided by the
// determinant. Working in inv lets out be the same matrix as M, and out stays untouched when 0 is
// returned.
int invertMatrix4(const Matrix4x4* M, Matrix4x4* out)
{
    const double* a = &M->m[0][0];
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expands along the first row of M, reusing the cofactors already stored in the first column
    // of inv.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute, so small scales count as singular: a uniform scale of 0.001 has
    // determinant 1e-9 and is refused, while 0.01 gives 1e-6 and passes.
    if (std::fabs(det) < kGeomEpsilon) return 0;
    double* o = &out->m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] / det;
    return 1;
}

void transformPoint(const Matrix4x4* M, const double* p, double* out) { transformByMatrix(M, p, 1, out); }

// Pass 0 for withTranslation to transform directions, which must not move with the origin. The
// bottom row is ignored, so the matrix has to be affine. out may be the same array as v, because
// the sums are kept in r until the end.
void transformByMatrix(const Matrix4x4* M, const double* v, int withTranslation, double* out)
{
    double r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = M->m[i][0] * v[0] + M->m[i][1] * v[1] + M->m[i][2] * v[2];
        if (withTranslation) r[i] += M->m[i][3];
    }
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

void scalePoint(const double* point, const double* s, double* out)
{
    Matrix4x4 S;
    setScaleMatrix(&S, s);
    transformByMatrix(&S, point, 0, out);
}

// Returns 0 before touching the matrices when the points give no plane. Otherwise the frame takes
// its x axis from the horizontal run of the points and its y axis from world Z, which are
// perpendicular by construction.
int getVerticalPlaneMatrices(const double* p1, const double* p2, const double* p3, double* a, double* b, double* c,
                             double* d, Matrix4x4* M, Matrix4x4* inverse)
{
    if (!getPlaneThroughPoints(GeomPoint::at(p1), GeomPoint::at(p2), GeomPoint::at(p3), *a, *b, *c, *d)) return 0;
    double x[3] = {p3[0] - p1[0], p3[1] - p1[1], 0.0};
    const double* origin = p1;
    // p1 and p3 lie above each other, so they give no horizontal direction and p2 takes the place
    // of p1. With p1 (0, 0, 0), p2 (4, 0, 0) and p3 (0, 0, 3), x becomes (-4, 0, 0) and the origin
    // p2.
    if (std::fabs(x[0]) < gTolerance && std::fabs(x[1]) < gTolerance) {
        x[0] = p3[0] - p2[0];
        x[1] = p3[1] - p2[1];
        origin = p2;
    }
    static const double up[3] = {0.0, 0.0, 1.0};
    setAxesMatrix(origin, x, up, M);
    invertMatrix4(M, inverse);
    return 1;
}

void setPolygonCoordSystem(const VertexNode* polygon, Matrix4x4* out, double nx, double ny, double nz)
{
    // A normal pointing down is reversed, so both orientations of a plane give the same z axis. A
    // horizontal normal (nz = 0) keeps its direction.
    if (nz < 0.0) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    double n[3] = {nx, ny, nz};
    double ln = length3(n);
    // A zero normal is left as it is, which avoids dividing by zero.
    if (ln > 0.0)
        for (double& v : n) v /= ln;
    double o[3] = {0.0, 0.0, 0.0};
    double x[3] = {1.0, 0.0, 0.0};
    if (polygon) {
        copyPoint(o, polygon->pt);
        // Without a usable first edge, x stays the world X axis.
        if (polygon->next && getDistance3d(polygon->pt, polygon->next->pt) >= kGeomEpsilon) {
            for (int i = 0; i < 3; ++i) x[i] = polygon->next->pt[i] - polygon->pt[i];
            double lx = length3(x);
            for (double& v : x) v /= lx;
        }
    }
    double y[3];
    // n × x completes a right-handed frame: normal (0, 0, 1) and x (1, 0, 0) give y (0, 1, 0).
    cross3(n, x, y);
    setCoordSystem(out, o, x, y, n);
}

// Finds the edge with the lowest mean height, lays x along it and takes y as normal × x. With the
// normal turned upwards, y climbs the slope when the outline runs counter-clockwise seen from
// above.
void setFaceCoordSystemFromLowestEdge(const VertexNode* face, Matrix4x4* out, double a, double b, double c,
                                      double /*d*/, double* outEdgeStart, double* outEdgeEnd, double* outUpSlope,
                                      const double* shift)
{
    if (c < 0.0) {
        a = -a;
        b = -b;
        c = -c;
    }
    double n[3] = {a, b, c};
    double ln = length3(n);
    if (ln > 0.0)
        for (double& v : n) v /= ln;
    const VertexNode* start = face;
    const VertexNode* end = face;
    double lowest = 3.4028234663852886e38;
    for (const VertexNode* v = face; v; v = v->next) {
        // The last vertex pairs with the first, so the closing edge is considered too.
        const VertexNode* w = v->next ? v->next : face;
        double mean = (v->z + w->z) / 2.0;
        // The strict comparison keeps the first of several equally low edges.
        if (mean < lowest) {
            lowest = mean;
            start = v;
            end = w;
        }
    }
    double s[3] = {0.0, 0.0, 0.0}, e[3] = {0.0, 0.0, 0.0};
    if (start) copyPoint(s, start->pt);
    if (end) copyPoint(e, end->pt);
    double x[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    double len = length3(x);
    if (len > 0.0)
        for (double& v : x) v /= len;
    double y[3], z[3];
    cross3(n, x, y);
    // z is computed again from x and y so that it is perpendicular to both even if the edge is not
    // exactly in the plane.
    cross3(x, y, z);
    setCoordSystem(out, s, x, y, z);
    if (shift) {
        Matrix4x4 T, R;
        // The translation is the right-hand factor, so it acts in the frame's own coordinates: a
        // shift of 2 moves the origin 2 units backwards along x. The edge points returned below
        // are not shifted.
        double t[3] = {-*shift, 0.0, 0.0};
        setTranslationMatrix(&T, t);
        multiplyMatrix4(out, &T, &R);
        *out = R;
    }
    if (outEdgeStart) copyPoint(outEdgeStart, s);
    if (outEdgeEnd) copyPoint(outEdgeEnd, e);
    // This is a point, not a direction: it lies as far from the edge start along y as the edge is
    // long.
    if (outUpSlope)
        for (int i = 0; i < 3; ++i) outUpSlope[i] = s[i] + len * y[i];
}

// Indices are copied one to one, without transposing, so the translation stays in column 3.
OdGeMatrix3d toGeMatrix(const Matrix4x4& m)
{
    OdGeMatrix3d g;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) g(i, j) = m.m[i][j];
    return g;
}

Matrix4x4 toMatrix4x4(const OdGeMatrix3d& g)
{
    Matrix4x4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = g(i, j);
    return m;
}
