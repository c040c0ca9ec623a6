// Geometry value types of the platform: points, vectors, 4x4 affine matrices,
// tolerances, extents and planes. Plain values, all inline.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#ifndef OdaPI
#define OdaPI 3.14159265358979323846
// Angles are in radians throughout. The two names are easily confused: this one is a quarter turn,
// the next a full turn.
#define OdaPI2 (OdaPI / 2.0)
#define Oda2PI (OdaPI * 2.0)
#endif

// Two limits kept apart: the point limit for distances between positions, the vector limit for
// lengths, directions and matrix entries. gTol is read at each call that gives no tolerance, so
// changing it changes all those comparisons at once.
class OdGeTol {
public:
    // Not explicit, so a plain number can be passed where a tolerance is expected; it sets both
    // limits.
    OdGeTol(double t = 1e-10) : m_point(t), m_vector(t) {}
    OdGeTol(double tPoint, double tVector) : m_point(tPoint), m_vector(tVector) {}
    double equalPoint() const { return m_point; }
    double equalVector() const { return m_vector; }
    void setEqualPoint(double t) { m_point = t; }
    void setEqualVector(double t) { m_vector = t; }

private:
    double m_point, m_vector;
};

// The library-wide default tolerance.
inline OdGeTol gTol;

// Equality here and in the other types is closeness within a tolerance. It is therefore not
// transitive, and these values do not suit exact lookup by key.
class OdGeVector2d {
public:
    double x = 0, y = 0;
    constexpr OdGeVector2d() = default;
    constexpr OdGeVector2d(double xx, double yy) : x(xx), y(yy) {}
    static const OdGeVector2d kXAxis, kYAxis, kIdentity;
    OdGeVector2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
    OdGeVector2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
    OdGeVector2d operator-() const { return {-x, -y}; }
    OdGeVector2d operator*(double s) const { return {x * s, y * s}; }
    OdGeVector2d operator/(double s) const { return {x / s, y / s}; }
    OdGeVector2d& operator+=(const OdGeVector2d& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    OdGeVector2d& operator-=(const OdGeVector2d& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    OdGeVector2d& operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    double dotProduct(const OdGeVector2d& v) const { return x * v.x + y * v.y; }
    // The z part of the 3D cross product: positive when v lies counter-clockwise from this one, as
    // (1,0) with (0,1) gives 1, and zero when they are parallel.
    double crossProduct(const OdGeVector2d& v) const { return x * v.y - y * v.x; }
    double length() const { return std::hypot(x, y); }
    double lengthSqrd() const { return x * x + y * y; }
    // atan2 gives -pi to pi; negative results are moved up a full turn. (0,-1) gives -pi/2 and so
    // 3pi/2.
    double angle() const
    {
        double a = std::atan2(y, x);
        return a < 0 ? a + Oda2PI : a;
    }
    // A vector no longer than the tolerance comes back unchanged, which avoids dividing by zero.
    // Code that relies on unit length must rule that case out first.
    OdGeVector2d normal(const OdGeTol& tol = gTol) const
    {
        double l = length();
        return l <= tol.equalVector() ? *this : OdGeVector2d(x / l, y / l);
    }
    OdGeVector2d& normalize(const OdGeTol& tol = gTol)
    {
        *this = normal(tol);
        return *this;
    }
    // A quarter turn counter-clockwise: (1,0) becomes (0,1). The length is kept.
    OdGeVector2d perpVector() const { return {-y, x}; }
    OdGeVector2d& rotateBy(double a)
    {
        // Both new components are worked out from the old x and y before either is assigned.
        // Setting x first would spoil the value of y.
        double c = std::cos(a), s = std::sin(a);
        *this = {x * c - y * s, x * s + y * c};
        return *this;
    }
    bool isZeroLength(const OdGeTol& tol = gTol) const { return length() <= tol.equalVector(); }
    bool isEqualTo(const OdGeVector2d& v, const OdGeTol& tol = gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    bool operator==(const OdGeVector2d& v) const { return isEqualTo(v); }
};
// Defined after the class because a constexpr object needs its type to be complete.
inline constexpr OdGeVector2d OdGeVector2d::kXAxis{1, 0};
inline constexpr OdGeVector2d OdGeVector2d::kYAxis{0, 1};
inline constexpr OdGeVector2d OdGeVector2d::kIdentity{0, 0};
inline OdGeVector2d operator*(double s, const OdGeVector2d& v) { return v * s; }

// Kept apart from the vector type so that the compiler checks the arithmetic: two points subtract
// to a vector, a point moves by a vector, and two points cannot be added.
class OdGePoint2d {
public:
    double x = 0, y = 0;
    constexpr OdGePoint2d() = default;
    constexpr OdGePoint2d(double xx, double yy) : x(xx), y(yy) {}
    static const OdGePoint2d kOrigin;
    OdGePoint2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
    OdGePoint2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
    OdGeVector2d operator-(const OdGePoint2d& p) const { return {x - p.x, y - p.y}; }
    OdGePoint2d& operator+=(const OdGeVector2d& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    OdGePoint2d& operator-=(const OdGeVector2d& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    OdGeVector2d asVector() const { return {x, y}; }
    double distanceTo(const OdGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    // Uses the point limit on the distance, where the vectors' test uses the vector limit.
    bool isEqualTo(const OdGePoint2d& p, const OdGeTol& tol = gTol) const { return distanceTo(p) <= tol.equalPoint(); }
    bool operator==(const OdGePoint2d& p) const { return isEqualTo(p); }
};
inline constexpr OdGePoint2d OdGePoint2d::kOrigin{0, 0};

// Needed by the transformBy declarations below; their bodies follow once the matrix is complete.
class OdGeMatrix3d;

class OdGeVector3d {
public:
    double x = 0, y = 0, z = 0;
    constexpr OdGeVector3d() = default;
    constexpr OdGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    static const OdGeVector3d kXAxis, kYAxis, kZAxis, kIdentity;
    OdGeVector3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGeVector3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator-() const { return {-x, -y, -z}; }
    OdGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    OdGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    OdGeVector3d& operator+=(const OdGeVector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    OdGeVector3d& operator-=(const OdGeVector3d& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    OdGeVector3d& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    OdGeVector3d& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Index 0 is x, 1 is y and any other value is z. The matrix code uses this to run over the
    // axes in loops.
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    double dotProduct(const OdGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed: x cross y gives z, and swapping the operands flips the sign. The length is the
    // product of both lengths and the sine of the angle, so parallel vectors give zero.
    OdGeVector3d crossProduct(const OdGeVector3d& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    OdGeVector3d normal(const OdGeTol& tol = gTol) const
    {
        double l = length();
        return l <= tol.equalVector() ? *this : OdGeVector3d(x / l, y / l, z / l);
    }
    OdGeVector3d& normalize(const OdGeTol& tol = gTol)
    {
        *this = normal(tol);
        return *this;
    }
    bool isZeroLength(const OdGeTol& tol = gTol) const { return length() <= tol.equalVector(); }
    bool isUnitLength(const OdGeTol& tol = gTol) const { return std::fabs(length() - 1.0) <= tol.equalVector(); }
    bool isEqualTo(const OdGeVector3d& v, const OdGeTol& tol = gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    // The cross product of two unit vectors is as long as the sine of their angle, so opposite
    // directions count as parallel too. A zero vector stays zero in normal() and passes against
    // everything.
    bool isParallelTo(const OdGeVector3d& v, const OdGeTol& tol = gTol) const
    {
        OdGeVector3d a = normal(tol), b = v.normal(tol);
        return a.crossProduct(b).length() <= tol.equalVector();
    }
    // Unlike isParallelTo, opposite directions fail: (2,0,0) and (5,0,0) agree, (2,0,0) and
    // (-5,0,0) do not.
    bool isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol = gTol) const
    {
        return normal(tol).isEqualTo(v.normal(tol), tol);
    }
    // The dot product of unit vectors is the cosine of the angle, so the limit bounds the cosine,
    // not the angle itself.
    bool isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol = gTol) const
    {
        return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
    }
    // Needs no unit vectors, since both arguments of atan2 grow by the same factor. It also stays
    // accurate near 0 and pi, where an arc cosine loses digits. The result lies between 0 and pi.
    double angleTo(const OdGeVector3d& v) const { return std::atan2(crossProduct(v).length(), dotProduct(v)); }
    // Angle from this to v measured counter-clockwise about the reference axis.
    double angleTo(const OdGeVector3d& v, const OdGeVector3d& ref) const
    {
        OdGeVector3d c = crossProduct(v);
        double a = std::atan2(c.length(), dotProduct(v));
        // The cross product points against ref when the turn is more than half a circle. From x to
        // -y about z it is (0,0,-1), so pi/2 becomes 3pi/2.
        if (c.dotProduct(ref) < 0) a = Oda2PI - a;
        return a;
    }
    // Any vector perpendicular to this one.
    OdGeVector3d perpVector() const
    {
        if (std::fabs(x) < 1.0 / 64 && std::fabs(y) < 1.0 / 64) return OdGeVector3d(0, 1, 0).crossProduct(*this);
        // The result lies in the XY plane and is not brought to unit length: (3,4,0) gives
        // (-4,3,0), of length 5.
        return OdGeVector3d(0, 0, 1).crossProduct(*this);
    }
    OdGeVector3d& rotateBy(double angle, const OdGeVector3d& axis);
    OdGeVector3d& transformBy(const OdGeMatrix3d& m);
    bool operator==(const OdGeVector3d& v) const { return isEqualTo(v); }
};
inline constexpr OdGeVector3d OdGeVector3d::kXAxis{1, 0, 0};
inline constexpr OdGeVector3d OdGeVector3d::kYAxis{0, 1, 0};
inline constexpr OdGeVector3d OdGeVector3d::kZAxis{0, 0, 1};
inline constexpr OdGeVector3d OdGeVector3d::kIdentity{0, 0, 0};
inline OdGeVector3d operator*(double s, const OdGeVector3d& v) { return v * s; }

// A position, so a matrix moves it by its translation as well; a vector under the same matrix only
// turns and scales.
class OdGePoint3d {
public:
    double x = 0, y = 0, z = 0;
    constexpr OdGePoint3d() = default;
    constexpr OdGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    static const OdGePoint3d kOrigin;
    OdGePoint3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGePoint3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator-(const OdGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    OdGePoint3d& operator+=(const OdGeVector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    OdGePoint3d& operator-=(const OdGeVector3d& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    OdGeVector3d asVector() const { return {x, y, z}; }
    OdGePoint2d convert2d() const { return {x, y}; }
    double distanceTo(const OdGePoint3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const OdGePoint3d& p, const OdGeTol& tol = gTol) const { return distanceTo(p) <= tol.equalPoint(); }
    OdGePoint3d& transformBy(const OdGeMatrix3d& m);
    // Turns about the line through base along the axis; with the default base that line passes
    // through the origin.
    OdGePoint3d& rotateBy(double angle, const OdGeVector3d& axis, const OdGePoint3d& base = kOrigin);
    bool operator==(const OdGePoint3d& p) const { return isEqualTo(p); }
};
inline constexpr OdGePoint3d OdGePoint3d::kOrigin{0, 0, 0};

// Affine 4x4 matrix acting on column vectors: p' = M p.
class OdGeMatrix3d {
public:
    // Indexed by row, then column. Columns 0 to 2 hold the images of the axes and column 3 the
    // translation. Applying the matrix to points and vectors does not read the bottom row, so
    // there is no perspective division.
    double entry[4][4];
    OdGeMatrix3d() { setToIdentity(); }
    static OdGeMatrix3d kIdentity() { return OdGeMatrix3d(); }
    OdGeMatrix3d& setToIdentity()
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) entry[i][j] = i == j ? 1.0 : 0.0;
        return *this;
    }
    double operator()(int r, int c) const { return entry[r][c]; }
    double& operator()(int r, int c) { return entry[r][c]; }
    // The right-hand matrix acts first: (A * B) * p equals A * (B * p). The sum goes into a
    // separate result, so either operand may be the matrix that is assigned afterwards.
    OdGeMatrix3d operator*(const OdGeMatrix3d& m) const
    {
        OdGeMatrix3d r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += entry[i][k] * m.entry[k][j];
                r.entry[i][j] = s;
            }
        return r;
    }
    // With preMultBy the new matrix acts after what is already here; with postMultBy it acts
    // before.
    OdGeMatrix3d& preMultBy(const OdGeMatrix3d& m) { return *this = m * *this; }
    OdGeMatrix3d& postMultBy(const OdGeMatrix3d& m) { return *this = *this * m; }
    OdGeMatrix3d& setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b) { return *this = a * b; }
    // The limit is absolute and covers all 16 entries, so translations are held to the same vector
    // tolerance as directions.
    bool isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol = gTol) const
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalVector()) return false;
        return true;
    }
    bool operator==(const OdGeMatrix3d& m) const { return isEqualTo(m); }

    // Like the other setTo methods it starts from the identity and replaces what was there; it
    // does not add to an earlier transform.
    OdGeMatrix3d& setToTranslation(const OdGeVector3d& v)
    {
        setToIdentity();
        entry[0][3] = v.x;
        entry[1][3] = v.y;
        entry[2][3] = v.z;
        return *this;
    }
    // Turns counter-clockwise when seen from the tip of the axis. The axis may have any length but
    // not zero, as normal() would leave it zero and only the cosine would remain on the diagonal.
    OdGeMatrix3d& setToRotation(double angle, const OdGeVector3d& axisIn,
                                const OdGePoint3d& center = OdGePoint3d::kOrigin)
    {
        OdGeVector3d a = axisIn.normal();
        // A quarter turn about z has c = 0, s = 1 and t = 1, which puts -1 in entry[0][1] and 1 in
        // entry[1][0], so x goes to y.
        double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        setToIdentity();
        entry[0][0] = t * a.x * a.x + c;
        entry[0][1] = t * a.x * a.y - s * a.z;
        entry[0][2] = t * a.x * a.z + s * a.y;
        entry[1][0] = t * a.x * a.y + s * a.z;
        entry[1][1] = t * a.y * a.y + c;
        entry[1][2] = t * a.y * a.z - s * a.x;
        entry[2][0] = t * a.x * a.z - s * a.y;
        entry[2][1] = t * a.y * a.z + s * a.x;
        entry[2][2] = t * a.z * a.z + c;
        // Must come after the nine entries are set, because the translation is computed from them.
        setTranslationAbout(center);
        return *this;
    }
    // The center stays put. With s = 2 about (10,0,0) the translation is 10 - 20 = -10, so a point
    // at x = 12 lands at 24 - 10 = 14.
    OdGeMatrix3d& setToScaling(double s, const OdGePoint3d& center = OdGePoint3d::kOrigin)
    {
        setToIdentity();
        entry[0][0] = entry[1][1] = entry[2][2] = s;
        setTranslationAbout(center);
        return *this;
    }
    // One factor for each axis. A negative factor mirrors along that axis, and a zero one flattens
    // the space and leaves the matrix without an inverse.
    OdGeMatrix3d& setToScaling(const OdGeVector3d& s, const OdGePoint3d& center = OdGePoint3d::kOrigin)
    {
        setToIdentity();
        entry[0][0] = s.x;
        entry[1][1] = s.y;
        entry[2][2] = s.z;
        setTranslationAbout(center);
        return *this;
    }
    // Reflection in the plane through the origin with the given normal.
    OdGeMatrix3d& setToMirroring(const OdGeVector3d& normalIn, const OdGePoint3d& pt = OdGePoint3d::kOrigin)
    {
        // Each entry loses twice the product of two components of the unit normal, which reverses
        // the part of a vector along the normal and keeps the rest. For the z axis only
        // entry[2][2] changes, from 1 to -1.
        OdGeVector3d n = normalIn.normal();
        setToIdentity();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) entry[i][j] -= 2 * n[i] * n[j];
        // Moves the plane from the origin to pt, whose own position then stays fixed.
        setTranslationAbout(pt);
        return *this;
    }
    // Maps the world axes onto the given coordinate system (origin + axes).
    OdGeMatrix3d& setCoordSystem(const OdGePoint3d& o, const OdGeVector3d& xa, const OdGeVector3d& ya,
                                 const OdGeVector3d& za)
    {
        setToIdentity();
        // The axes become columns, so (1,0,0) maps to o + xa. They are taken as given: axes that
        // are not unit length or not perpendicular bring scale or shear into the matrix.
        for (int i = 0; i < 3; ++i) {
            entry[i][0] = xa[i];
            entry[i][1] = ya[i];
            entry[i][2] = za[i];
            entry[i][3] = o[i];
        }
        return *this;
    }
    // Reads back the columns that setCoordSystem writes. Nothing is brought to unit length, so a
    // scaled matrix gives scaled axes.
    void getCoordSystem(OdGePoint3d& o, OdGeVector3d& xa, OdGeVector3d& ya, OdGeVector3d& za) const
    {
        for (int i = 0; i < 3; ++i) {
            xa[i] = entry[i][0];
            ya[i] = entry[i][1];
            za[i] = entry[i][2];
            o[i] = entry[i][3];
        }
    }
    // Maps one coordinate system onto another.
    OdGeMatrix3d& setToAlignCoordSys(const OdGePoint3d& fo, const OdGeVector3d& fx, const OdGeVector3d& fy,
                                     const OdGeVector3d& fz, const OdGePoint3d& to, const OdGeVector3d& tx,
                                     const OdGeVector3d& ty, const OdGeVector3d& tz)
    {
        OdGeMatrix3d from, too;
        from.setCoordSystem(fo, fx, fy, fz);
        too.setCoordSystem(to, tx, ty, tz);
        // The inverse turns a world point into coordinates of the first system and the second
        // matrix places the same coordinates in its own, so fo lands on to. The first three axes
        // must not lie in one plane, or the inverse is just the identity.
        return *this = too * from.inverse();
    }
    OdGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    // Taken from the 3x3 part only. Its size is the factor by which volumes grow, 8 for a uniform
    // scale of 2, and a negative sign means the transform mirrors.
    double det() const
    {
        const auto& e = entry;
        return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
               e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    }
    // The limit is on the determinant, which falls with the cube of the scale: a uniform scale of
    // 0.0001 gives 1e-12 and counts as singular here, though inverse() still inverts it.
    bool isSingular(const OdGeTol& tol = gTol) const { return std::fabs(det()) <= tol.equalPoint(); }
    // Inverse of the affine part; a singular matrix gives the identity.
    OdGeMatrix3d inverse() const
    {
        const auto& e = entry;
        double d = det();
        OdGeMatrix3d r;
        // r is still the identity from its constructor at this point.
        if (std::fabs(d) < 1e-300) return r;
        // Cofactors divided by the determinant, with rows and columns exchanged: entry[0][1] is
        // built from the cofactor of e[1][0].
        r.entry[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) / d;
        r.entry[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
        r.entry[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
        r.entry[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
        r.entry[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
        r.entry[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
        r.entry[2][0] = (e[1][0] * e[2][1] - e[1][1] * e[2][0]) / d;
        r.entry[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
        r.entry[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
        // The inverse must undo the translation after the linear part is undone, so it is the old
        // translation run through the new 3x3 part and negated. That part has to be complete
        // first.
        for (int i = 0; i < 3; ++i)
            r.entry[i][3] = -(r.entry[i][0] * e[0][3] + r.entry[i][1] * e[1][3] + r.entry[i][2] * e[2][3]);
        return r;
    }
    OdGeMatrix3d& invert() { return *this = inverse(); }
    // Swaps the whole 4x4, so a translation would move to the bottom row, where points do not see
    // it. It equals the inverse only for a pure rotation or mirroring about the origin.
    OdGeMatrix3d transpose() const
    {
        OdGeMatrix3d r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.entry[i][j] = entry[j][i];
        return r;
    }
    // Uniform scale factor of the linear part (length of the image of a unit vector).
    double scale() const
    {
        // Takes the longest of the three columns. For a uniform scale they agree; factors of 1, 2
        // and 3 give 3.
        double s = 0;
        for (int j = 0; j < 3; ++j)
            s = std::max(s,
                         std::sqrt(entry[0][j] * entry[0][j] + entry[1][j] * entry[1][j] + entry[2][j] * entry[2][j]));
        return s;
    }
    bool isUniScaledOrtho(const OdGeTol& tol = gTol) const
    {
        // The columns are the images of the axes: they must be equally long and perpendicular in
        // pairs.
        OdGeVector3d c0(entry[0][0], entry[1][0], entry[2][0]), c1(entry[0][1], entry[1][1], entry[2][1]),
            c2(entry[0][2], entry[1][2], entry[2][2]);
        double l = c0.length();
        // The limits grow with the length l, so the test is as strict for a scale of 1000 as for
        // 0.001. A mirrored matrix passes too, since the sign of the determinant is not looked at.
        return l > tol.equalVector() && std::fabs(c1.length() - l) <= 1e-9 * l &&
               std::fabs(c2.length() - l) <= 1e-9 * l && std::fabs(c0.dotProduct(c1)) <= 1e-9 * l * l &&
               std::fabs(c0.dotProduct(c2)) <= 1e-9 * l * l && std::fabs(c1.dotProduct(c2)) <= 1e-9 * l * l;
    }

    // This and the next three build a matrix in one expression through the setter of the same
    // kind, so the same rules on axis, center and normal apply.
    static OdGeMatrix3d translation(const OdGeVector3d& v)
    {
        OdGeMatrix3d m;
        return m.setToTranslation(v);
    }
    static OdGeMatrix3d rotation(double a, const OdGeVector3d& axis, const OdGePoint3d& c = OdGePoint3d::kOrigin)
    {
        OdGeMatrix3d m;
        return m.setToRotation(a, axis, c);
    }
    static OdGeMatrix3d scaling(double s, const OdGePoint3d& c = OdGePoint3d::kOrigin)
    {
        OdGeMatrix3d m;
        return m.setToScaling(s, c);
    }
    static OdGeMatrix3d mirroring(const OdGeVector3d& n, const OdGePoint3d& p = OdGePoint3d::kOrigin)
    {
        OdGeMatrix3d m;
        return m.setToMirroring(n, p);
    }
    // X axis of the object coordinate system of a normal (the arbitrary-axis algorithm).
    static OdGeVector3d arbitraryXAxis(const OdGeVector3d& normalIn)
    {
        OdGeVector3d n = normalIn.normal();
        // The limit is part of the DXF definition of object coordinates, so it must stay exactly
        // 1/64: another value would turn the axes of entities whose normal is near z. It applies
        // to the unit normal.
        const double lim = 1.0 / 64.0;
        // A normal of (0,0,1) is close to z and takes y cross n, which is (1,0,0). A normal of
        // (1,0,0) takes z cross n, which is (0,1,0).
        OdGeVector3d ax = (std::fabs(n.x) < lim && std::fabs(n.y) < lim) ? OdGeVector3d::kYAxis.crossProduct(n)
                                                                         : OdGeVector3d::kZAxis.crossProduct(n);
        return ax.normal();
    }
    // Object coordinates of a normal to world coordinates.
    static OdGeMatrix3d planeToWorld(const OdGeVector3d& normalIn)
    {
        // A zero normal is treated as z, and the result is then the identity.
        OdGeVector3d n = normalIn.isZeroLength() ? OdGeVector3d::kZAxis : normalIn.normal();
        OdGeVector3d ax = arbitraryXAxis(n);
        // The order n cross ax makes the three axes right-handed; the other order would mirror the
        // object's coordinates.
        OdGeVector3d ay = n.crossProduct(ax).normal();
        OdGeMatrix3d m;
        return m.setCoordSystem(OdGePoint3d::kOrigin, ax, ay, n);
    }
    // World coordinates to the object coordinates of a normal (transpose of the rotation).
    static OdGeMatrix3d worldToPlane(const OdGeVector3d& normal) { return planeToWorld(normal).transpose(); }
    // Plane of a point and normal: origin at the point.
    static OdGeMatrix3d planeToWorld(const class OdGePlane& plane);
    static OdGeMatrix3d worldToPlane(const class OdGePlane& plane);

private:
    // Keeps the point c fixed: t = c - L c.
    void setTranslationAbout(const OdGePoint3d& c)
    {
        // Reads the 3x3 part, so the setters call it last. For the default center at the origin
        // the translation comes out as zero.
        for (int i = 0; i < 3; ++i) entry[i][3] = c[i] - (entry[i][0] * c.x + entry[i][1] * c.y + entry[i][2] * c.z);
    }
};

inline OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
    return {m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + m.entry[0][3],
            m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + m.entry[1][3],
            m.entry[2][0] * p.x + m.entry[2][1] * p.y + m.entry[2][2] * p.z + m.entry[2][3]};
}
// The translation column is left out, because a direction has no position. A normal does not stay
// perpendicular to its surface under uneven scaling, so planes are not transformed through this
// alone.
inline OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v)
{
    return {m.entry[0][0] * v.x + m.entry[0][1] * v.y + m.entry[0][2] * v.z,
            m.entry[1][0] * v.x + m.entry[1][1] * v.y + m.entry[1][2] * v.z,
            m.entry[2][0] * v.x + m.entry[2][1] * v.y + m.entry[2][2] * v.z};
}
// The right-hand side is complete before the assignment, so the old coordinates are all read
// first.
inline OdGePoint3d& OdGePoint3d::transformBy(const OdGeMatrix3d& m) { return *this = m * *this; }
inline OdGeVector3d& OdGeVector3d::transformBy(const OdGeMatrix3d& m) { return *this = m * *this; }
inline OdGeVector3d& OdGeVector3d::rotateBy(double angle, const OdGeVector3d& axis)
{
    return *this = OdGeMatrix3d::rotation(angle, axis) * *this;
}
inline OdGePoint3d& OdGePoint3d::rotateBy(double angle, const OdGeVector3d& axis, const OdGePoint3d& base)
{
    return *this = OdGeMatrix3d::rotation(angle, axis, base) * *this;
}

// A box that grows as points are added. It starts empty, which is stored as a minimum above the
// maximum, so check isValidExtents() before using the corners.
class OdGeExtents3d {
public:
    OdGeExtents3d() { reset(); }
    OdGeExtents3d(const OdGePoint3d& mn, const OdGePoint3d& mx) : m_min(mn), m_max(mx) {}
    void reset()
    {
        // With these reversed limits the first point added becomes both corners, without a
        // separate flag for emptiness.
        const double big = std::numeric_limits<double>::max();
        m_min = {big, big, big};
        m_max = {-big, -big, -big};
    }
    // A box of a single point is valid, since equal corners pass.
    bool isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z; }
    const OdGePoint3d& minPoint() const { return m_min; }
    const OdGePoint3d& maxPoint() const { return m_max; }
    void set(const OdGePoint3d& mn, const OdGePoint3d& mx)
    {
        m_min = mn;
        m_max = mx;
    }
    OdGeExtents3d& addPoint(const OdGePoint3d& p)
    {
        m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
        m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
        return *this;
    }
    OdGeExtents3d& addExt(const OdGeExtents3d& e)
    {
        // An empty box is ignored; adding its reversed corners would stretch this one to the
        // largest numbers there are.
        if (e.isValidExtents()) {
            addPoint(e.m_min);
            addPoint(e.m_max);
        }
        return *this;
    }
    // The tolerance widens the box on each side, so a point just outside a face still counts as
    // inside.
    bool contains(const OdGePoint3d& p, const OdGeTol& tol = gTol) const
    {
        double t = tol.equalPoint();
        return p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t &&
               p.z >= m_min.z - t && p.z <= m_max.z + t;
    }
    // Means something only for a valid box: in an empty one the opposite limits cancel out to the
    // origin.
    OdGePoint3d center() const { return {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2, (m_min.z + m_max.z) / 2}; }
    // Box of the eight transformed corners.
    OdGeExtents3d& transformBy(const OdGeMatrix3d& m)
    {
        if (!isValidExtents()) return *this;
        OdGeExtents3d r;
        // The three bits of i choose the maximum for x, y and z: i = 5 is binary 101 and takes
        // maximum x, minimum y and maximum z. The new box is parallel to the axes again, so a unit
        // square turned by 45 degrees gets sides of about 1.414. Applying one combined matrix
        // keeps a box tighter than several turns in a row.
        for (int i = 0; i < 8; ++i)
            r.addPoint(m *
                       OdGePoint3d(i & 1 ? m_max.x : m_min.x, i & 2 ? m_max.y : m_min.y, i & 4 ? m_max.z : m_min.z));
        return *this = r;
    }

private:
    OdGePoint3d m_min, m_max;
};

// Infinite plane: a point and a unit normal; a*x + b*y + c*z + d = 0.
class OdGePlanarEnt {
public:
    // The member defaults make this the XY plane through the origin.
    OdGePlanarEnt() = default;
    OdGePlanarEnt(const OdGePoint3d& o, const OdGeVector3d& n) { set(o, n); }
    // The one place where normal and in-plane axes change, so that they stay unit length and
    // perpendicular to each other. The normal may have any length above the tolerance; the
    // distance methods rely on it being unit length afterwards.
    void set(const OdGePoint3d& o, const OdGeVector3d& n)
    {
        m_origin = o;
        m_normal = n.normal();
        m_u = OdGeMatrix3d::arbitraryXAxis(m_normal);
        m_v = m_normal.crossProduct(m_u).normal();
    }
    OdGePoint3d pointOnPlane() const { return m_origin; }
    OdGeVector3d normal() const { return m_normal; }
    void getCoordSystem(OdGePoint3d& o, OdGeVector3d& u, OdGeVector3d& v) const
    {
        o = m_origin;
        u = m_u;
        v = m_v;
    }
    void getCoefficients(double& a, double& b, double& c, double& d) const
    {
        a = m_normal.x;
        b = m_normal.y;
        c = m_normal.z;
        // Chosen so that the origin point satisfies the equation: a plane through (0,0,5) facing z
        // gives 0, 0, 1 and -5.
        d = -m_normal.dotProduct(m_origin.asVector());
    }
    // Positive on the side the normal points to, negative behind it. It is a true distance only
    // because the normal has unit length.
    double signedDistanceTo(const OdGePoint3d& p) const { return m_normal.dotProduct(p - m_origin); }
    double distanceTo(const OdGePoint3d& p) const { return std::fabs(signedDistanceTo(p)); }
    // Steps back along the normal by the signed distance, which works from either side: from
    // (3,4,7) the XY plane gives (3,4,0).
    OdGePoint3d closestPointTo(const OdGePoint3d& p) const { return p - m_normal * signedDistanceTo(p); }
    bool isOn(const OdGePoint3d& p, const OdGeTol& tol = gTol) const { return distanceTo(p) <= tol.equalPoint(); }
    bool isParallelTo(const OdGePlanarEnt& o, const OdGeTol& tol = gTol) const
    {
        return m_normal.isParallelTo(o.m_normal, tol);
    }
    bool isCoplanarTo(const OdGePlanarEnt& o, const OdGeTol& tol = gTol) const
    {
        // Planes that face opposite ways are coplanar too. Once they are parallel, one point of
        // the other plane is enough to settle the rest.
        return isParallelTo(o, tol) && isOn(o.m_origin, tol);
    }
    // Intersection with a line through p along dir; false when parallel.
    bool intersectWith(const OdGePoint3d& p, const OdGeVector3d& dir, OdGePoint3d& out, const OdGeTol& tol = gTol) const
    {
        double den = m_normal.dotProduct(dir);
        // dir is not brought to unit length, so a very short one can count as parallel as well.
        // out is left untouched in that case.
        if (std::fabs(den) <= tol.equalVector()) return false;
        // From (0,0,10) along (0,0,-2) to the XY plane the distance is 10 and den is -2, so the
        // factor is 5 and the point is (0,0,0). The factor may be negative: the line runs both
        // ways from p.
        out = p + dir * (-signedDistanceTo(p) / den);
        return true;
    }

protected:
    OdGePoint3d m_origin;
    OdGeVector3d m_normal{0, 0, 1};
    OdGeVector3d m_u{1, 0, 0}, m_v{0, 1, 0};
};

// Adds construction from three points or from an equation to the base plane. Its own set overloads
// would hide the inherited one, so that is brought in by the using declaration.
class OdGePlane : public OdGePlanarEnt {
public:
    static const OdGePlane kXYPlane;
    OdGePlane() = default;
    OdGePlane(const OdGePoint3d& o, const OdGeVector3d& n) : OdGePlanarEnt(o, n) {}
    OdGePlane(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3) { set(p1, p2, p3); }
    OdGePlane(double a, double b, double c, double d) { set(a, b, c, d); }
    using OdGePlanarEnt::set;
    OdGePlane& set(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3)
    {
        // The normal points to the side from which the three points run counter-clockwise:
        // (0,0,0), (1,0,0), (0,1,0) gives +z. Points on one line give a zero normal and no usable
        // plane.
        OdGePlanarEnt::set(p1, (p2 - p1).crossProduct(p3 - p1));
        return *this;
    }
    OdGePlane& set(double a, double b, double c, double d)
    {
        OdGeVector3d n(a, b, c);
        double l2 = n.lengthSqrd();
        // The point of the plane nearest the world origin, found without needing a unit normal.
        // For 0, 0, 2, -10 the squared length is 4 and the point is (0,0,2) * 10/4 = (0,0,5). When
        // a, b and c are all zero the XY plane is used.
        OdGePoint3d o = l2 > 0 ? OdGePoint3d::kOrigin + n * (-d / l2) : OdGePoint3d::kOrigin;
        OdGePlanarEnt::set(o, l2 > 0 ? n : OdGeVector3d::kZAxis);
        return *this;
    }
    OdGePlane& transformBy(const OdGeMatrix3d& m)
    {
        OdGePoint3d o = m * m_origin;
        // Built from the transformed in-plane axes, so it stays perpendicular to the plane under
        // uneven scaling, where the transformed normal would not. set() then derives fresh
        // in-plane axes from the normal, so a turn within the plane does not carry over to them.
        OdGeVector3d n = (m * m_u).crossProduct(m * m_v);
        OdGePlanarEnt::set(o, n);
        return *this;
    }
};
inline const OdGePlane OdGePlane::kXYPlane{OdGePoint3d::kOrigin, OdGeVector3d::kZAxis};

// Plane coordinates (a, b, h) become o + a*u + b*v + h*normal, so h is the height above the plane.
inline OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGePlane& plane)
{
    OdGePoint3d o;
    OdGeVector3d u, v;
    plane.getCoordSystem(o, u, v);
    OdGeMatrix3d m;
    return m.setCoordSystem(o, u, v, plane.normal());
}
// A full inverse is needed here, as the plane's origin adds a translation that a transpose would
// not undo.
inline OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGePlane& plane) { return planeToWorld(plane).inverse(); }
