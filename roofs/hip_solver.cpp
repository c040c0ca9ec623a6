/*
 * Finds the pitches of a hip roof over an eaves polygon, one sloping plane per edge, by searching
 * for closed rings of ridge and hip segments. solve builds the planes, intersects them, turns the
 * intersections into candidate segments for each pitch, filters these and then traces the rings by
 * backtracking; if that fails, it retries with pitches on collinear eaves joined. Pitches share
 * points through ids into pool_, so candidates and chains mean something only while the pool
 * stands. breakFlag is a latch seen by the long stages, which ends the work early.
 */
#include "roofs/hip_solver.h"

#include <algorithm>
#include <cmath>

namespace hiproof {

namespace {

constexpr double kEps = 1.1920928955078125e-7; // 2^-23
constexpr double kPi = 3.14159265358979323846;
constexpr double kParallel = 1e-10; // the plane library's default for parallel normals

Pt sub(const Pt& a, const Pt& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Pt cross(const Pt& a, const Pt& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const Pt& a, const Pt& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const Pt& a) { return std::sqrt(dot(a, a)); }
double dist3(const Pt& a, const Pt& b) { return norm(sub(a, b)); }
double dist2(const Pt& a, const Pt& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }
// atan2 answers in -pi to pi; negative results are raised by a full turn so that the wedge tests
// can compare a direction with pi directly.
double angle2(const Pt& from, const Pt& to)
{
    const double a = std::atan2(to.y - from.y, to.x - from.x);
    return a < 0 ? a + 2 * kPi : a;
}
// Counter-clockwise sweep from direction a to direction b, in [0, 2pi).
double ccw(double a, double b)
{
    // fmod keeps the sign of b - a, hence the extra turn below: from 3pi/2 to pi/2 the difference
    // is -pi and the sweep is pi.
    double s = std::fmod(b - a, 2 * kPi);
    if (s < 0) s += 2 * kPi;
    return s;
}
// Twice the signed area of triangle abc, positive when c lies left of the line from a to b.
// Divided by the length of ab it is the distance of c from that line, the form in which it is
// compared with a tolerance.
double orient(const Pt& a, const Pt& b, const Pt& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
// Order matters here: (a, b) and (b, a) give different keys. edgeKey sorts the ids first, for uses
// where a segment and its reverse are the same.
uint64_t pairKey(int a, int b) { return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b); }
uint64_t edgeKey(int a, int b) { return a < b ? pairKey(a, b) : pairKey(b, a); }

// Solves the plane equation for z, so c must not be zero; buildPitchPlanes ensures this by
// refusing a pitch with almost no plan area.
double heightOn(const Plane& pl, double x, double y) { return -(pl.a * x + pl.b * y + pl.d) / pl.c; }

// The point where two lines of one pitch plane meet, in plan, lifted onto the plane.
bool meet(const Line3& l1, const Line3& l2, const Plane& pl, Pt& out)
{
    const double c = l1.dir.x * l2.dir.y - l1.dir.y * l2.dir.x;
    const double n1 = std::sqrt(l1.dir.x * l1.dir.x + l1.dir.y * l1.dir.y),
                 n2 = std::sqrt(l2.dir.x * l2.dir.x + l2.dir.y * l2.dir.y);
    // The cross product grows with the lengths of both directions, so the limit is scaled by them
    // and the test depends on the angle alone.
    if (std::fabs(c) <= kParallel * n1 * n2 || n1 == 0 || n2 == 0) return false;
    const double ox = l2.origin.x - l1.origin.x, oy = l2.origin.y - l1.origin.y;
    // Cramer's rule for the parameter along l1. With l1 from (0, 0) along (1, 0) and l2 from (3,
    // 2) along (0, -1), c is -1 and t is -3 / -1 = 3, so they meet at (3, 0).
    const double t = (ox * l2.dir.y - oy * l2.dir.x) / c;
    out.x = l1.origin.x + t * l1.dir.x;
    out.y = l1.origin.y + t * l1.dir.y;
    out.z = heightOn(pl, out.x, out.y);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Bounded segments meeting in plan, their ends included.
bool segmentsMeet(const Pt& a, const Pt& b, const Pt& c, const Pt& d, double tol)
{
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    const double lr = std::sqrt(rx * rx + ry * ry), ls = std::sqrt(sx * sx + sy * sy);
    // Tests the distance from p to a bounded segment: beyond either end the distance to that end
    // counts, between them the perpendicular distance.
    auto onSeg = [&](const Pt& p, const Pt& s0, const Pt& s1, double len) {
        if (len == 0) return dist2(p, s0) <= tol;
        const double t = ((p.x - s0.x) * (s1.x - s0.x) + (p.y - s0.y) * (s1.y - s0.y)) / (len * len);
        if (t < 0) return dist2(p, s0) <= tol;
        if (t > 1) return dist2(p, s1) <= tol;
        return std::fabs(orient(s0, s1, p)) / len <= tol;
    };
    // Parallel segments, and those of zero length, have no single crossing to solve for. They meet
    // when an end of one lies on the other, which also covers collinear overlap.
    if (std::fabs(den) <= kParallel * lr * ls)
        return onSeg(a, c, d, ls) || onSeg(b, c, d, ls) || onSeg(c, a, b, lr) || onSeg(d, a, b, lr);
    const double qx = c.x - a.x, qy = c.y - a.y;
    const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
    // tol is a length but t and u are fractions of a segment, so it is converted: a tol of 0.01 on
    // a segment of length 5 admits t from -0.002 to 1.002.
    const double et = lr > 0 ? tol / lr : 0, eu = ls > 0 ? tol / ls : 0;
    return t >= -et && t <= 1 + et && u >= -eu && u <= 1 + eu;
}

// A proper crossing: each segment's ends strictly on both sides of the other.
bool properCross(const Pt& a, const Pt& b, const Pt& c, const Pt& d)
{
    // This limit applies to twice an area, not to a distance. Segments that share an end or merely
    // touch give an orientation near zero and do not count, so a new ridge may start from a point
    // of an existing chain.
    constexpr double e = 1e-9;
    const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    return ((o1 > e && o2 < -e) || (o1 < -e && o2 > e)) && ((o3 > e && o4 < -e) || (o3 < -e && o4 > e));
}

} // namespace

// Shifts and scales the corners in place: the corner nearest the origin in plan becomes the plan
// origin, the first corner's height becomes zero and the widest plan distance becomes 10. For a
// rectangle from (100, 200) to (120, 215) the diagonal is 25, so k is 0.4 and the far corner
// becomes (8, 6). To undo it, divide by k and then add x0, y0 and z0.
Normalisation normaliseEavesPolygon(std::vector<Pt>& corners)
{
    Normalisation n;
    if (corners.empty()) return n;
    double best = -1;
    for (const Pt& c : corners) {
        const double r = std::hypot(c.x, c.y);
        if (best < 0 || r < best) {
            best = r;
            n.x0 = c.x;
            n.y0 = c.y;
        }
    }
    n.z0 = corners[0].z;
    double dmax = 0;
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j) dmax = std::max(dmax, dist2(corners[i], corners[j]));
    // Corners that all coincide in plan give no size to scale by; a factor of 1 avoids dividing by
    // zero.
    n.k = dmax > 0 ? 10.0 / dmax : 1.0;
    for (Pt& c : corners) c = {(c.x - n.x0) * n.k, (c.y - n.y0) * n.k, (c.z - n.z0) * n.k};
    return n;
}

// Once a break is seen the monitor is not asked again until solve clears the flag, so a break
// noticed deep in the recursion is still visible to the callers as they unwind.
bool HipRoofSolver::poll()
{
    if (!breakFlag && monitor_->pollUserBreak()) breakFlag = true;
    return breakFlag;
}

bool HipRoofSolver::coincident(const Pt& a, const Pt& b) const
{
    return std::fabs(a.x - b.x) <= tol_ && std::fabs(a.y - b.y) <= tol_ && std::fabs(a.z - b.z) <= tol_;
}

bool HipRoofSolver::coincident2d(const Pt& a, const Pt& b) const
{
    return std::fabs(a.x - b.x) <= tol_ && std::fabs(a.y - b.y) <= tol_;
}

// Returns the id of a pooled point coincident with p, or stores p under a new id. Cells are twice
// the tolerance wide, so a match is at most one cell away on each axis and 27 cells are enough.
// The first point stored fixes the coordinates for its id. Storing may move pool_, so no reference
// into it may be held across a call.
int HipRoofSolver::pointId(const Pt& p)
{
    const double cell = 2 * tol_;
    const auto ix = static_cast<int64_t>(std::floor(p.x / cell)), iy = static_cast<int64_t>(std::floor(p.y / cell)),
               iz = static_cast<int64_t>(std::floor(p.z / cell));
    auto key = [](int64_t x, int64_t y, int64_t z) {
        // Different cells may share a key; that only costs extra comparisons, because each id
        // found is still tested with coincident.
        return static_cast<uint64_t>(x * 73856093) ^ static_cast<uint64_t>(y * 19349663) ^
               static_cast<uint64_t>(z * 83492791);
    };
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
                auto it = grid_.find(key(ix + dx, iy + dy, iz + dz));
                if (it == grid_.end()) continue;
                for (int id : it->second)
                    if (coincident(pool_[id], p)) return id;
            }
    pool_.push_back(p);
    const int id = static_cast<int>(pool_.size()) - 1;
    grid_[key(ix, iy, iz)].push_back(id);
    return id;
}

// Chains and candidates hold indexes into pool_, and grid_ and held_ hold ids from it, so all of
// them have to be emptied together.
void HipRoofSolver::freeSolverPlanes()
{
    planes.clear();
    pool_.clear();
    grid_.clear();
    held_.clear();
}

// Makes one pitch per edge and relies on counter-clockwise corners, since uphill is taken to the
// left of e1 to e2. s is the slope in percent. Records collect in a local list, so a failure
// leaves planes empty.
bool HipRoofSolver::buildPitchPlanes(const std::vector<Pt>& k, double s)
{
    planes.clear();
    const int n = static_cast<int>(k.size());
    if (n < 3) return false;
    std::vector<PitchPlane> byEdge;
    for (int i = 0; i < n; ++i) {
        PitchPlane pl;
        pl.edge = i;
        pl.e1 = k[i];
        pl.e2 = k[(i + 1) % n];
        const Pt& prev = k[(i + n - 1) % n];
        const Pt& after = k[(i + 2) % n];
        pl.eavesAngle = angle2(pl.e1, pl.e2);
        // Half the interior angle at each end, but at least 60 degrees, limits the wedge in which
        // points of this pitch may lie. A right-angled corner gives 45 and is raised to 60; a
        // reflex corner of 270 gives 135.
        pl.beta1 = std::max(kPi / 3, 0.5 * ccw(angle2(pl.e1, pl.e2), angle2(pl.e1, prev)));
        pl.beta2 = std::max(kPi / 3, 0.5 * ccw(angle2(pl.e2, after), angle2(pl.e2, pl.e1)));
        const double len = dist2(pl.e1, pl.e2);
        Pt t = pl.e1;
        if (len > 0) {
            // The third point is the edge turned a quarter to the left, so it lies as far from the
            // edge as the edge is long, and the rise is that length times the slope. For an edge
            // from (0, 0) to (5, 0) at 30 percent it is (0, 5), raised by 1.5.
            t.x -= (pl.e2.y - pl.e1.y);
            t.y += (pl.e2.x - pl.e1.x);
        }
        t.z = pl.e1.z + s / 100.0 * len;
        const Pt u = sub(pl.e2, pl.e1), v = sub(t, pl.e1);
        const double planArea = std::fabs(u.x * v.y - u.y * v.x);
        const double yzArea = std::fabs(u.y * v.z - u.z * v.y), xzArea = std::fabs(u.x * v.z - u.z * v.x);
        Pt nrm = cross(u, v);
        const double nl = norm(nrm);
        // The areas are the shadows of the parallelogram u, v on the coordinate planes. Almost no
        // plan area means an edge without usable length; almost none on both vertical planes means
        // a level pitch, as with slope 0 on level eaves. Either one refuses the whole roof.
        if (planArea < tol_ || (yzArea < tol_ && xzArea < tol_) || nl == 0) {
            monitor_->message(kMsgParallelPlane);
            return false;
        }
        pl.plane = {nrm.x / nl, nrm.y / nl, nrm.z / nl, 0};
        pl.plane.d = -(pl.plane.a * pl.e1.x + pl.plane.b * pl.e1.y + pl.plane.c * pl.e1.z);
        byEdge.push_back(std::move(pl));
    }
    // Each record goes to the head: the list runs from the last edge to the first.
    planes.assign(byEdge.rbegin(), byEdge.rend());
    // Neighbouring edges meet in one corner, and pointId gives it one id in both pitches. Tracing
    // depends on that, because it recognises a closed chain by the id of e1.
    for (PitchPlane& pl : planes) {
        pl.e1id = pointId(pl.e1);
        pl.e2id = pointId(pl.e2);
    }
    return true;
}

// Puts the line of each pair of planes into both pitches, so that their separately computed end
// points agree within the tolerance and get the same ids. Parallel pairs give no line, which
// includes two pitches that lie in one plane.
void HipRoofSolver::computePlaneIntersections()
{
    const int n = static_cast<int>(planes.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const Plane& p1 = planes[i].plane;
            const Plane& p2 = planes[j].plane;
            const Pt n1{p1.a, p1.b, p1.c}, n2{p2.a, p2.b, p2.c};
            const Pt dir = cross(n1, n2);
            if (norm(dir) < kParallel) continue;
            // The line's origin is sought as c1 * n1 + c2 * n2, the point common to both planes
            // that is nearest the coordinate origin. For unit normals det is 1 - n12 squared,
            // which is nonzero once parallel pairs are skipped.
            const double h1 = -p1.d, h2 = -p2.d, n12 = dot(n1, n2);
            const double det = dot(n1, n1) * dot(n2, n2) - n12 * n12;
            const double c1 = (h1 * dot(n2, n2) - h2 * n12) / det, c2 = (h2 * dot(n1, n1) - h1 * n12) / det;
            const Line3 l{{c1 * n1.x + c2 * n2.x, c1 * n1.y + c2 * n2.y, c1 * n1.z + c2 * n2.z}, dir};
            planes[i].lines.push_back(l);
            planes[j].lines.push_back(l);
        }
}

void HipRoofSolver::initialChains()
{
    // A chain starts as the pitch's own eaves edge; tracing appends ids after e2 until e1 comes up
    // again.
    for (PitchPlane& pl : planes) pl.chain = {pl.e1id, pl.e2id};
}

// Mere contact counts as a hit, so the caller must exempt the neighbouring edge that shares the
// corner where a segment starts. Without that, hips rising from a corner would be refused.
bool HipRoofSolver::crossesEaves(const Pt& a, const Pt& b, int r, int except) const
{
    for (int i = 0; i < static_cast<int>(planes.size()); ++i) {
        if (i == r || i == except) continue;
        if (segmentsMeet(a, b, planes[i].e1, planes[i].e2, tol_)) return true;
    }
    return false;
}

// Returns 0 to accept, otherwise a reason: 1 below the eaves, 2 user break, 3 no length, 4 or 5 x
// outside the wedge at e1 or e2, 6 or 7 the same for y, 8 or 9 already held in this or the reverse
// order, 10 touching another eaves edge. xid and yid are set only for 0 and for 8 upwards.
int HipRoofSolver::rejectCandidateSegment(const Pt& x, const Pt& y, int r, int n1, int n2, int& xid, int& yid)
{
    const PitchPlane& pl = planes[r];
    const double ez = pl.e1.z;
    if (x.z < ez - kEps || y.z < ez - kEps) return 1;
    if (poll()) return 2;
    if (coincident(x, y)) return 3;
    const Pt xe{x.x, x.y, ez}, ye{y.x, y.y, ez};
    // Measures p from both ends of the eaves: counter-clockwise from the edge direction at e1, and
    // towards the reversed edge at e2. Both sweeps must be above zero and within beta1 and beta2.
    // The corners themselves pass first, as they have no usable direction from their own end.
    auto wedgeReasons = [&](const Pt& p) {
        if (coincident2d(p, pl.e1) || coincident2d(p, pl.e2)) return 0;
        const double a1 = ccw(pl.eavesAngle, angle2(pl.e1, p)) - kEps;
        if (a1 < kEps || a1 > pl.beta1) return 1;
        const double back = pl.eavesAngle < kPi ? pl.eavesAngle + kPi : pl.eavesAngle - kPi;
        const double a2 = ccw(angle2(pl.e2, p), back) - kEps;
        if (a2 < kEps || a2 > pl.beta2) return 2;
        return 0;
    };
    if (int w = wedgeReasons(xe)) return 3 + w;
    if (int w = wedgeReasons(ye)) return 5 + w;
    // Ids are taken only after the height and wedge tests, so points refused by those do not fill
    // the pool.
    xid = pointId(x);
    yid = pointId(y);
    if (held_.count(pairKey(xid, yid))) return 8;
    if (held_.count(pairKey(yid, xid))) return 9;
    int except = -1;
    if (coincident2d(xe, pl.e2) || coincident2d(ye, pl.e2))
        except = n1;
    else if (coincident2d(xe, pl.e1) || coincident2d(ye, pl.e1))
        except = n2;
    if (crossesEaves(xe, ye, r, except)) return 10;
    return 0;
}

// On each intersection line of a pitch, pairs up the points where other lines or the eaves cut it
// and offers each pair as a candidate. The work grows with the cube of the number of lines, which
// is why points are judged once beforehand. A break leaves the lists incomplete, and solve stops
// before using them.
void HipRoofSolver::computeCandidateSegments()
{
    const int n = static_cast<int>(planes.size());
    monitor_->meterStart("Calcolo segmenti.", n);
    for (int r = 0; r < n && !poll(); ++r) {
        monitor_->meterPosition(r);
        PitchPlane& pl = planes[r];
        // planes runs against the edge order, so n1 is the pitch that starts at e2 and n2 the one
        // that ends at e1. With four edges planes[0] is edge 3, and its n1 is planes[3], which is
        // edge 0.
        const int n1 = (r + n - 1) % n, n2 = (r + 1) % n;
        const Line3 lr{pl.e1, sub(pl.e2, pl.e1)};
        const int m = static_cast<int>(pl.lines.size());
        std::vector<Pt> at(static_cast<size_t>(m) * m), onEaves(m);
        std::vector<char> meets(static_cast<size_t>(m) * m, 0), meetsEaves(m, 0);
        // Whether a point can end a candidate at all (above the eaves, inside the wedge): each
        // point ends many candidates, so it is decided once.
        const double ez = pl.e1.z;
        const double back = pl.eavesAngle < kPi ? pl.eavesAngle + kPi : pl.eavesAngle - kPi;
        auto usable = [&](const Pt& p) {
            if (p.z < ez - kEps) return false;
            const Pt pe{p.x, p.y, ez};
            if (coincident2d(pe, pl.e1) || coincident2d(pe, pl.e2)) return true;
            const double a1 = ccw(pl.eavesAngle, angle2(pl.e1, pe)) - kEps;
            const double a2 = ccw(angle2(pl.e2, pe), back) - kEps;
            return a1 >= kEps && a1 <= pl.beta1 && a2 >= kEps && a2 <= pl.beta2;
        };
        for (int i = 0; i < m; ++i) {
            // Points on the eaves between the corners have a sweep of about zero and fail the
            // wedge, so in effect a line reaches the eaves only at e1 or e2.
            meetsEaves[i] = meet(pl.lines[i], lr, pl.plane, onEaves[i]) && usable(onEaves[i]);
            for (int j = 0; j < m; ++j)
                if (i != j)
                    meets[i * m + j] = meet(pl.lines[i], pl.lines[j], pl.plane, at[i * m + j]) && usable(at[i * m + j]);
        }
        // Repeats are barred within one pitch only. The same segment has to be able to appear in a
        // second pitch, because the filter keeps just those that do.
        held_.clear();
        std::vector<Segment> found;
        auto tryAdd = [&](const Pt& x, const Pt& y) {
            int xid = -1, yid = -1;
            if (rejectCandidateSegment(x, y, r, n1, n2, xid, yid) != 0) return;
            held_.insert(pairKey(xid, yid));
            // The pooled coordinates are stored rather than x and y, so that equal ids go with
            // identical points in different pitches.
            found.push_back({pool_[xid], pool_[yid], xid, yid, 0});
        };
        // A line's points that cannot end a candidate are passed over: the test of each
        // candidate would refuse them for their height or their wedge.
        for (int l1 = 0; l1 < m && !breakFlag; ++l1)
            for (int l2 = 0; l2 < m && !breakFlag; ++l2) {
                if (l1 == l2 || !meets[l1 * m + l2]) continue;
                const Pt& x = at[l1 * m + l2];
                if (meetsEaves[l1]) tryAdd(x, onEaves[l1]);
                // Each pair comes up twice, once from either end; the second time
                // rejectCandidateSegment finds the reverse key in held_ and refuses it.
                for (int l3 = 0; l3 < m; ++l3)
                    if (l3 != l1 && l3 != l2 && meets[l1 * m + l3]) tryAdd(x, at[l1 * m + l3]);
            }
        // New candidates went to the head of the list.
        pl.candidates.assign(found.rbegin(), found.rend());
    }
    monitor_->meterEnd();
}

// Drops segments that cannot border a finished pitch: those held by one pitch only, and those with
// an end above the eaves from which nothing leads on.
void HipRoofSolver::filterCandidateSegments()
{
    const int n = static_cast<int>(planes.size());
    // A pitch holds a segment at most once, so this counts the pitches that share it. A ridge or
    // hip divides two pitches and needs a count of two or more.
    std::unordered_map<uint64_t, int> holders;
    for (const PitchPlane& pl : planes)
        for (const Segment& s : pl.candidates) ++holders[edgeKey(s.pid, s.qid)];
    monitor_->meterStart("Filtro segmenti.", n);
    for (int r = 0; r < n; ++r) {
        monitor_->meterPosition(r);
        PitchPlane& pl = planes[r];
        const double ez = pl.e1.z;
        std::vector<Segment>& cs = pl.candidates;
        std::vector<char> alive(cs.size(), 1);
        std::unordered_map<int, std::vector<int>> touching;
        for (int i = 0; i < static_cast<int>(cs.size()); ++i) {
            touching[cs[i].pid].push_back(i);
            touching[cs[i].qid].push_back(i);
        }
        // True when an end above the eaves has no other live candidate leaving in a different
        // direction. One that runs back over the same direction does not help, but a straight
        // continuation does. Ends at eaves level are never free, since the eaves edge itself joins
        // there.
        auto freeEnd = [&](int i, int end, const Pt& far) {
            const Pt& e = pool_[end];
            if (e.z < ez + kEps) return false;
            const double dir = angle2(e, far);
            for (int j : touching[end]) {
                if (j == i || !alive[j]) continue;
                const Pt& other = cs[j].pid == end ? cs[j].q : cs[j].p;
                const double d = ccw(dir, angle2(e, other));
                if (std::min(d, 2 * kPi - d) > kEps) return false;
            }
            return true;
        };
        auto bad = [&](int i) {
            const Segment& s = cs[i];
            if (holders[edgeKey(s.pid, s.qid)] <= 1) return true;
            return freeEnd(i, s.pid, s.q) || freeEnd(i, s.qid, s.p);
        };
        // Removing a candidate only ever makes its neighbours removable, so a work list
        // reaches what repeated scans from the head reach.
        std::vector<int> work(cs.size());
        for (int i = 0; i < static_cast<int>(cs.size()); ++i) work[i] = static_cast<int>(cs.size()) - 1 - i;
        while (!work.empty()) {
            const int i = work.back();
            work.pop_back();
            if (!alive[i] || !bad(i)) continue;
            alive[i] = 0;
            // Lowering the shared count lets pitches handled later see that this segment has lost
            // a holder.
            --holders[edgeKey(cs[i].pid, cs[i].qid)];
            for (int end : {cs[i].pid, cs[i].qid})
                for (int j : touching[end])
                    if (alive[j]) work.push_back(j);
        }
        std::vector<Segment> kept;
        for (int i = 0; i < static_cast<int>(cs.size()); ++i)
            if (alive[i]) kept.push_back(cs[i]);
        cs.swap(kept);
    }
    monitor_->meterEnd();
}

// Adds to pitch r the union of candidates that run straight on through a shared point, keeping the
// pieces. traceRidges refuses a step without a turn, so a side made of several pieces can be
// walked only as one segment. New segments are queued too: A-B, B-C and C-D yield A-C, B-D and
// A-D. Returns how many were added.
int HipRoofSolver::mergeStraightContinuations(int r, int at, int tag)
{
    PitchPlane& pl = planes[r];
    std::vector<Segment> all = pl.candidates;
    std::unordered_set<uint64_t> held;
    std::unordered_map<int, std::vector<int>> touching;
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        held.insert(edgeKey(all[i].pid, all[i].qid));
        touching[all[i].pid].push_back(i);
        touching[all[i].qid].push_back(i);
    }
    const int before = static_cast<int>(all.size());
    std::vector<int> work;
    for (int i = before - 1; i >= 0; --i) work.push_back(i);
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        for (int end : {all[i].pid, all[i].qid}) {
            const int far1 = all[i].pid == end ? all[i].qid : all[i].pid;
            const std::vector<int> near = touching[end];
            for (int j : near) {
                if (j == i) continue;
                const int far2 = all[j].pid == end ? all[j].qid : all[j].pid;
                if (far2 == far1) continue;
                const Pt u = sub(pool_[far1], pool_[end]), v = sub(pool_[far2], pool_[end]);
                const double nu = norm(u), nv = norm(v);
                if (nu == 0 || nv == 0) continue;
                // Rounding can push the cosine slightly past 1 or -1, where acos would give NaN,
                // so it is clamped. An angle of pi between the two far ends means the pieces form
                // one straight line.
                const double ang = std::acos(std::clamp(dot(u, v) / (nu * nv), -1.0, 1.0));
                if (std::fabs(ang - kPi) >= tol_) continue;
                // The set bars a segment already present in either direction. As there are only
                // finitely many pairs of ids, it also ends the loop.
                if (!held.insert(edgeKey(far1, far2)).second) continue;
                all.push_back({pool_[far1], pool_[far2], far1, far2, tag});
                const int k = static_cast<int>(all.size()) - 1;
                touching[far1].push_back(k);
                touching[far2].push_back(k);
                work.push_back(k);
            }
        }
    }
    const int added = static_cast<int>(all.size()) - before;
    if (added == 0) return 0;
    // New segments go in at index at, ahead of the old ones from there on; a negative at, or one
    // beyond the old count, puts them at the end. Position matters because tracing resolves equal
    // distances in list order.
    const int pos = at < 0 || at > before ? before : at;
    std::vector<Segment> out(all.begin(), all.begin() + pos);
    out.insert(out.end(), all.begin() + before, all.end());
    out.insert(out.end(), all.begin() + pos, all.begin() + before);
    pl.candidates.swap(out);
    return added;
}

// Looks at the chains of all pitches, the current one included. Pitches not yet traced contribute
// their eaves edge.
bool HipRoofSolver::crossesChains(const Pt& a, const Pt& b) const
{
    for (const PitchPlane& pl : planes)
        for (size_t i = 0; i + 1 < pl.chain.size(); ++i)
            if (properCross(a, b, pool_[pl.chain[i]], pool_[pl.chain[i + 1]])) return true;
    return false;
}

// Only closed chains count: at least four ids, with the last equal to e1, as in e1, e2, apex, e1.
// The pitch being traced is skipped.
bool HipRoofSolver::insideClosedPitch(const Pt& x, int r) const
{
    for (int i = 0; i < static_cast<int>(planes.size()); ++i) {
        const std::vector<int>& ch = planes[i].chain;
        if (i == r || ch.size() < 4 || ch.back() != planes[i].e1id) continue;
        bool inside = false;
        for (size_t k = 0; k + 1 < ch.size(); ++k) {
            const Pt& a = pool_[ch[k]];
            const Pt& b = pool_[ch[k + 1]];
            // Even-odd test with a ray towards +x. The strict comparison on one side and its
            // complement on the other make a corner at the height of the ray count once, and leave
            // out level edges, which would divide by zero.
            if ((a.y > x.y) != (b.y > x.y) && x.x < a.x + (x.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
        if (!inside) continue;
        // A point on the border belongs to the neighbouring pitch as well, so it counts as inside
        // only when farther than the tolerance from every side.
        double nearest = 1e300; // squared
        for (size_t k = 0; k + 1 < ch.size(); ++k) {
            const Pt& a = pool_[ch[k]];
            const Pt& b = pool_[ch[k + 1]];
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((x.x - a.x) * dx + (x.y - a.y) * dy) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x.x - a.x - t * dx, ey = x.y - a.y - t * dy;
            nearest = std::min(nearest, ex * ex + ey * ey);
        }
        if (nearest > tol_ * tol_) return true;
    }
    return false;
}

int HipRoofSolver::nextOpen(int after) const
{
    for (int i = after + 1; i < static_cast<int>(planes.size()); ++i)
        if (!planes[i].merged) return i;
    return -1;
}

// Compares signed areas: a 4 by 4 square is tiled by four triangles of area 4 each. A chain with
// zero or clockwise area fails at once. Callers must have closed the chains, since the last id is
// left out as a repeat of e1.
bool HipRoofSolver::pitchesTileOutline() const
{
    auto area = [this](const std::vector<int>& ids, size_t count) {
        double a = 0;
        for (size_t i = 0; i < count; ++i) {
            const Pt& p = pool_[ids[i]];
            const Pt& q = pool_[ids[(i + 1) % count]];
            a += p.x * q.y - q.x * p.y;
        }
        return a / 2;
    };
    double outline = 0, pitches = 0;
    for (const PitchPlane& pl : planes) {
        // Added before merged pitches are skipped, because their eaves edges are still part of the
        // outline.
        outline += pl.e1.x * pl.e2.y - pl.e2.x * pl.e1.y;
        if (pl.merged) continue;
        const double a = area(pl.chain, pl.chain.size() - 1);
        if (a <= 0) return false;
        pitches += a;
    }
    return std::fabs(outline / 2 - pitches) <= tol_ * 10.0;
}

// Starts on pitch r with its eaves edge as the first side. A failed area test returns false into
// the last closed pitch, which then tries its other ways round.
bool HipRoofSolver::traceFrom(int r)
{
    // Every chain closed: the pitches must cover the outline once, without a gap.
    if (r < 0) return pitchesTileOutline();
    return traceRidges(planes[r].e1id, planes[r].e2id, r, -1);
}

// Extends the chain of pitch r, whose last side runs from p to q, by depth-first search. Reaching
// e1 closes the chain and goes on to the next pitch inside the same recursion, so a dead end there
// reopens choices made here. On success the chains are kept; on failure each id pushed is popped
// again. arrival is the candidate that led to q, or -1 for the eaves edge.
bool HipRoofSolver::traceRidges(int p, int q, int r, int arrival)
{
    if (breakFlag || poll()) return false;
    PitchPlane& pl = planes[r];
    if (q == pl.e1id) return traceFrom(nextOpen(r));
    std::vector<int> touching;
    for (int i = 0; i < static_cast<int>(pl.candidates.size()); ++i) {
        const Segment& s = pl.candidates[i];
        if (i != arrival && s.pid != s.qid && (s.pid == q || s.qid == q)) touching.push_back(i);
    }
    // Too many branches abandon this point only: the message is sent, and callers may still try
    // other ways.
    if (static_cast<int>(touching.size()) > kMaxCandidatesAtPoint) {
        monitor_->message(kMsgTooManySegments);
        return false;
    }
    std::vector<char> dropped(touching.size(), 0);
    // These references last across the recursion because tracing adds no points to the pool.
    const Pt& P = pool_[p];
    const Pt& Q = pool_[q];
    for (;;) {
        int best = -1, bestFar = -1;
        double bestDist = 0;
        for (size_t k = 0; k < touching.size(); ++k) {
            if (dropped[k]) continue;
            const Segment& s = pl.candidates[touching[k]];
            const int far = s.pid == q ? s.qid : s.pid;
            // Candidates are tried by how close their far end is to e1, so short ways to close the
            // ring come first.
            const double d = dist3(pool_[far], pl.e1);
            if (best < 0 || d < bestDist) {
                best = static_cast<int>(k);
                bestFar = far;
                bestDist = d;
            }
        }
        if (best < 0) return false;
        dropped[best] = 1;
        const Pt& O = pool_[bestFar];
        // No point may be visited twice, except e1 at the front of the chain, which closes it.
        if (std::find(pl.chain.begin() + 1, pl.chain.end(), bestFar) != pl.chain.end()) continue;
        const Pt c = cross(sub(Q, P), sub(O, Q));
        // A cross product near zero means going straight on or turning back. Straight runs are
        // already offered as single segments.
        if (std::fabs(c.x) <= tol_ && std::fabs(c.y) <= tol_ && std::fabs(c.z) <= tol_) continue;
        if (crossesChains(Q, O)) continue;
        // Chains that do not cross may still overlap: an edge that runs into a pitch already
        // closed would give two pitches over one piece of plan.
        const Pt mid{(Q.x + O.x) / 2, (Q.y + O.y) / 2, (Q.z + O.z) / 2};
        if (insideClosedPitch(O, r) || insideClosedPitch(mid, r)) continue;
        pl.chain.push_back(bestFar);
        if (traceRidges(q, bestFar, r, touching[best])) return true;
        pl.chain.pop_back();
        if (breakFlag) return false;
    }
}

// Retries the trace with pitches on one eaves line treated as a single pitch, since parallel
// planes give no line to divide them. Returns 1 when solved, 0 when not and -1 on a break. Each
// group is undone before the next is tried, so groups are not combined. A failed trace restores
// the chains, so each attempt starts from the eaves edges alone.
int HipRoofSolver::solveAlignments()
{
    const int n = static_cast<int>(planes.size());
    auto collinear = [&](const PitchPlane& a, const PitchPlane& b) {
        const double len = dist2(a.e1, a.e2);
        if (len == 0) return false;
        return std::fabs(orient(a.e1, a.e2, b.e1)) / len <= tol_ && std::fabs(orient(a.e1, a.e2, b.e2)) / len <= tol_;
    };
    std::vector<std::vector<int>> groups;
    for (int i = 0; i < n; ++i) {
        bool known = false;
        for (const auto& g : groups) known = known || collinear(planes[g[0]], planes[i]);
        if (known) continue;
        if (static_cast<int>(groups.size()) == kMaxAlignmentGroups) return 0;
        std::vector<int> partners;
        for (int j = i + 1; j < n; ++j)
            if (collinear(planes[i], planes[j])) {
                partners.push_back(j);
                // A fifth pitch on the same line gives up here, before any candidate list has been
                // changed.
                if (partners.size() == 4) return 0;
            }
        if (partners.empty()) continue;
        // The partners go in from last to first, with i in third place or at the end. For i = 1
        // with partners 3 and 5 the group is 5, 3, 1; with partner 3 alone it is 3, 1. The first
        // entry absorbs the others.
        std::vector<int> g(partners.rbegin(), partners.rend());
        g.insert(g.begin() + std::min<size_t>(2, g.size()), i);
        groups.push_back(std::move(g));
    }
    // Joins pitch b to pitch a. The eaves edge of b becomes a candidate side of a, together with
    // those candidates of b that a lacks, and tracing then skips b. The tag marks what was added
    // so that takeOut can remove it.
    auto add = [&](int a, int b, int tag) {
        PitchPlane& A = planes[a];
        const int base = static_cast<int>(A.candidates.size());
        std::unordered_set<uint64_t> heldByA;
        for (const Segment& s : A.candidates) heldByA.insert(edgeKey(s.pid, s.qid));
        A.candidates.push_back({planes[b].e1, planes[b].e2, planes[b].e1id, planes[b].e2id, tag});
        for (const Segment& s : planes[b].candidates)
            if (!heldByA.count(edgeKey(s.pid, s.qid))) {
                Segment t = s;
                t.tag = tag;
                A.candidates.push_back(t);
            }
        planes[b].merged = true;
        mergeStraightContinuations(a, base, tag);
    };
    auto takeOut = [&](int a, int b, int tag) {
        auto& cs = planes[a].candidates;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [tag](const Segment& s) { return s.tag == tag; }), cs.end());
        planes[b].merged = false;
    };
    monitor_->meterStart("Soluzione allineamenti.", kMaxAlignmentGroups);
    int result = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        monitor_->meterPosition(static_cast<int>(gi));
        if (poll()) {
            result = -1;
            break;
        }
        const std::vector<int>& g = groups[gi];
        add(g[0], g[1], 1);
        if (traceFrom(firstOpen())) {
            result = 1;
            break;
        }
        if (breakFlag) {
            result = -1;
            break;
        }
        if (g.size() >= 3) {
            // With three or more in the group, the first is tried joined to the second, then to
            // the second and third, then to the third alone.
            add(g[0], g[2], 2);
            if (traceFrom(firstOpen())) {
                result = 1;
                break;
            }
            takeOut(g[0], g[1], 1);
            if (traceFrom(firstOpen())) {
                result = 1;
                break;
            }
            takeOut(g[0], g[2], 2);
        } else {
            takeOut(g[0], g[1], 1);
        }
        if (breakFlag) {
            result = -1;
            break;
        }
    }
    monitor_->meterEnd();
    return result;
}

// Runs the stages in the order each depends on and fills pitches only on success. Corners are used
// as given, without normalising them here, so tolerance is in their units; zero or less selects
// kEps. A null monitor is replaced by quiet_.
SolveOutcome HipRoofSolver::solve(const std::vector<Pt>& corners, double slope, double tolerance,
                                  SolverMonitor* monitor, std::vector<Pitch>& pitches)
{
    pitches.clear();
    freeSolverPlanes();
    breakFlag = false;
    tol_ = tolerance > 0 ? tolerance : kEps;
    slope_ = slope;
    monitor_ = monitor ? monitor : &quiet_;
    if (!buildPitchPlanes(corners, slope)) return SolveOutcome::ParallelPlane;
    computePlaneIntersections();
    initialChains();
    computeCandidateSegments();
    if (breakFlag) return SolveOutcome::Interrupted;
    filterCandidateSegments();
    // A pitch without candidates can never close its ring, so the search is not started.
    for (const PitchPlane& pl : planes)
        if (pl.candidates.empty()) return SolveOutcome::TooManyRemoved;
    // Joining comes after the filter, which would otherwise count the joined segments as ways on
    // from a free end.
    for (int r = 0; r < static_cast<int>(planes.size()); ++r) mergeStraightContinuations(r);
    bool solved = traceFrom(firstOpen());
    if (!solved && !breakFlag) {
        const int a = solveAlignments();
        solved = a == 1;
    }
    if (breakFlag) return SolveOutcome::Interrupted;
    if (!solved) return SolveOutcome::TooManyAlignments;
    for (const PitchPlane& pl : planes) {
        // A merged pitch has no ring of its own: its area is in the ring of the pitch that
        // absorbed it.
        if (pl.merged) continue;
        Pitch p;
        p.edge = pl.edge;
        // The closing repeat of e1 is left out, so a ring lists each corner once and its last
        // point joins back to the first.
        for (size_t i = 0; i + 1 < pl.chain.size(); ++i) p.ring.push_back(pool_[pl.chain[i]]);
        pitches.push_back(std::move(p));
    }
    return SolveOutcome::Solved;
}

} // namespace hiproof
