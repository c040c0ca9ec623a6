// What a view is made of between the scan and the LINEs: the scanned faces, the view faces and
// segments sorted into the 26 buckets of the 5 x 5 cell grid (bucket 0 for what spans several
// cells), the extra segments of LINEs and hatches and the visible segments.
//
// Lists keep the order the engine gives them: a record "put at the head" of a list is appended
// to its vector, so a list read from its head runs from the back of the vector to the front.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ge/OdGePoint3d.h"

namespace sections {

inline constexpr int kBucketCount = 26;
// Kind of the segments made along the section cut (drawn in colour 256 on the cut-line layer).
inline constexpr int kCutKind = -256;
inline constexpr int kByLayer = 256;

// Box of points in whole multiples of a quantum: floor of the minimum, ceiling of the maximum.
struct IntBox {
    std::array<int, 3> lo{}, hi{};
};
IntBox integerBox(const OdGePoint3d* points, int count, double quantum);
inline bool overlapXY(const IntBox& a, const IntBox& b)
{
    return a.lo[0] <= b.hi[0] && b.lo[0] <= a.hi[0] && a.lo[1] <= b.hi[1] && b.lo[1] <= a.hi[1];
}
inline bool overlap3(const IntBox& a, const IntBox& b) { return overlapXY(a, b) && a.lo[2] <= b.hi[2] && b.lo[2] <= a.hi[2]; }

inline double planDistance(const OdGePoint3d& a, const OdGePoint3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }
// Equal in x and in y within t.
inline bool equalInPlan(const OdGePoint3d& p, const OdGePoint3d& q, double t)
{
    return std::fabs(p.x - q.x) <= t && std::fabs(p.y - q.y) <= t;
}

// One face read by the scan, in view coordinates.
struct ScanFace {
    std::array<OdGePoint3d, 4> corners{};
    // 1 drawn edge, 0 invisible, -1 made by a cut; code k belongs to the edge from corner k on.
    std::array<int, 4> codes{};
    double a = 0, b = 0, c = 0, d = 0; // plane ax + by + cz + d = 0, its normal towards the observer
    int colour = kByLayer;
    std::string layer; // the source layer, as spelt in the drawing
    bool triangle = true;
    int cornerCount() const { return triangle ? 3 : 4; }
};

// A face that may hide segments.
struct ViewFace {
    std::array<OdGePoint3d, 4> corners{};
    bool triangle = true;
    double a = 0, b = 0, c = 0, d = 0;
    IntBox box;
    int source = 0; // the number of the scanned face
    int bucket = 0;
    int cornerCount() const { return triangle ? 3 : 4; }
    // The depth of the face's plane over the plan point (x, y).
    double depthAt(double x, double y) const { return -(a * x + b * y + d) / c; }
};

// A projected line (kind = colour index or 256) or a cut line (kind < 0, drawn in -kind; the
// clean-up takes kind 0 as a cut line too).
struct ViewSegment {
    int kind = kByLayer;
    int layer = -1; // position in the view-layer list; -1 for LINEs and hatches
    OdGePoint3d start, end;
    IntBox box;
    int source = -1; // the scanned face whose edge it is
    int bucket = -1;
    bool alive = true;
    double depthSum() const { return start.z + end.z; }
};

// Where the segments of each bucket end, for finding a segment with the same ends: a hash of
// plan cells of one quantum (far larger than the distance tolerance).
class SegmentEnds {
public:
    void init(double quantum) { inv_ = quantum > 0.0 ? 1.0 / quantum : 1.0; cells_.clear(); }
    void add(int bucket, int id, const OdGePoint3d& p) { cells_[key(bucket, p)].push_back(id); }
    void remove(int bucket, int id, const OdGePoint3d& p);
    // Each id with an end in a cell next to p's (ids may repeat).
    template <class F>
    void near(int bucket, const OdGePoint3d& p, F&& f) const
    {
        const int64_t cx = cell(p.x), cy = cell(p.y);
        for (int64_t y = cy - 1; y <= cy + 1; ++y)
            for (int64_t x = cx - 1; x <= cx + 1; ++x) {
                const auto at = cells_.find(pack(bucket, x, y));
                if (at != cells_.end())
                    for (int id : at->second) f(id);
            }
    }

private:
    int64_t cell(double v) const
    {
        const double c = std::floor(v * inv_);
        return c > -1e15 && c < 1e15 ? static_cast<int64_t>(c) : 0;
    }
    static uint64_t pack(int bucket, int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(bucket) << 58) ^ (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
    }
    uint64_t key(int bucket, const OdGePoint3d& p) const { return pack(bucket, cell(p.x), cell(p.y)); }
    double inv_ = 1.0;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
};

// The cut lines of one view layer that touch each other, for the outlines of cut parts.
struct CutLineGroup {
    int layer = -1;    // position in the view-layer list
    bool wall = false; // a layer of the storeys' 3-D walls ("EDFX3DMURI...")
    std::vector<ViewSegment> lines;
    std::vector<unsigned char> used; // one use mark per line
};

// The integer box follows the segment's ends.
inline void setSegmentBox(ViewSegment& s, double quantum)
{
    const OdGePoint3d p[2] = {s.start, s.end};
    s.box = integerBox(p, 2, quantum);
}

struct ViewLists {
    std::vector<ScanFace> scanFaces; // head = back
    std::vector<ViewFace> faces;
    std::array<std::vector<int>, kBucketCount> faceBuckets; // face numbers, head = back
    std::vector<ViewSegment> segments;
    std::array<std::vector<int>, kBucketCount> segmentBuckets; // head = back
    std::vector<ViewSegment> extra;                            // head = back
    std::vector<int> visible;                                  // head = back
    std::vector<CutLineGroup> cutGroups;
    // Closed outlines of cut parts (view coordinates until the view's lines are placed).
    std::vector<std::vector<OdGePoint3d>> cutLoops;
};

// The buckets a record of bucket k meets: every bucket for 0, else 0 and k (in that order).
template <class F>
void forMetBuckets(int k, F&& f)
{
    if (k == 0) {
        for (int b = 0; b < kBucketCount; ++b) f(b);
        return;
    }
    f(0);
    f(k);
}
// The position of bucket b in the order forMetBuckets(k) visits it.
inline int metBucketRank(int k, int b) { return k == 0 ? b : (b == 0 ? 0 : 1); }
inline bool bucketsMeet(int k, int b) { return k == 0 || b == 0 || k == b; }

// A uniform grid of cells over a plan box for finding records near a box or a segment. Records
// are registered once; a record that later shrinks stays where it was registered, so a query
// gives a superset that the caller checks against the record as it is.
class PlanGrid {
public:
    void init(double minx, double miny, double maxx, double maxy, size_t expected);
    // Registers id in every cell the box (grown by the margin) covers.
    void insertBox(int id, double minx, double miny, double maxx, double maxy);
    // Registers id in the cells along a segment (grown by the margin).
    void insertSegment(int id, const OdGePoint3d& a, const OdGePoint3d& b);
    // Each id registered in a cell the box covers, once.
    template <class F>
    void queryBox(double minx, double miny, double maxx, double maxy, F&& f)
    {
        const int x0 = col(minx - margin_), x1 = col(maxx + margin_), y0 = row(miny - margin_), y1 = row(maxy + margin_);
        nextTick();
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) visit(static_cast<size_t>(y) * nx_ + x, f);
    }
    // Each id registered in a cell along the segment, once.
    template <class F>
    void querySegment(const OdGePoint3d& a, const OdGePoint3d& b, F&& f)
    {
        nextTick();
        forSegmentCells(a, b, [&](size_t c) { visit(c, f); });
    }
    double margin() const { return margin_; }

private:
    int col(double x) const;
    int row(double y) const;
    template <class F>
    void visit(size_t c, F& f)
    {
        for (int id : cells_[c]) {
            if (static_cast<size_t>(id) >= stamp_.size()) stamp_.resize(static_cast<size_t>(id) + 1, 0);
            if (stamp_[id] == tick_) continue;
            stamp_[id] = tick_;
            f(id);
        }
    }
    // The cells along a-b grown by the margin, column by column (row by row for a steep one), so
    // that a long segment costs its length, not its box.
    template <class F>
    void forSegmentCells(const OdGePoint3d& a, const OdGePoint3d& b, F&& f) const
    {
        const bool byColumn = std::fabs(b.x - a.x) * ch_ >= std::fabs(b.y - a.y) * cw_;
        const double ak = byColumn ? a.x : a.y, bk = byColumn ? b.x : b.y;
        const double ao = byColumn ? a.y : a.x, bo = byColumn ? b.y : b.x;
        const double lo = byColumn ? minx_ : miny_, size = byColumn ? cw_ : ch_;
        const int u0 = byColumn ? col(std::min(ak, bk) - margin_) : row(std::min(ak, bk) - margin_);
        const int u1 = byColumn ? col(std::max(ak, bk) + margin_) : row(std::max(ak, bk) + margin_);
        const double dk = bk - ak;
        for (int u = u0; u <= u1; ++u) {
            double o0 = std::min(ao, bo), o1 = std::max(ao, bo);
            if (std::fabs(dk) > 0.0) {
                const double s0 = lo + u * size - margin_, s1 = lo + (u + 1) * size + margin_;
                const double t0 = std::clamp((s0 - ak) / dk, 0.0, 1.0), t1 = std::clamp((s1 - ak) / dk, 0.0, 1.0);
                const double v0 = ao + t0 * (bo - ao), v1 = ao + t1 * (bo - ao);
                o0 = std::min(v0, v1);
                o1 = std::max(v0, v1);
            }
            const int c0 = byColumn ? row(o0 - margin_) : col(o0 - margin_);
            const int c1 = byColumn ? row(o1 + margin_) : col(o1 + margin_);
            for (int c = c0; c <= c1; ++c)
                f(byColumn ? static_cast<size_t>(c) * nx_ + u : static_cast<size_t>(u) * nx_ + c);
        }
    }
    void nextTick();

    double minx_ = 0, miny_ = 0, cw_ = 1, ch_ = 1, margin_ = 0;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<uint32_t> stamp_;
    uint32_t tick_ = 0;
};

} // namespace sections
