/*
 * Rounds view points to integer boxes and fills the two lookup structures, the hash of segment
 * ends and the plan grid. The grid's init has to run before the inserts and queries, because it
 * sets the cell size and empties the cells. Inserts and queries share the margin and the clamping
 * of col and row, so what lies outside the grid's box is still found, in the border cells.
 */
#include "views3d/sections/view_data.h"

#include <limits>

namespace sections {

namespace {

// NaN fails both comparisons' plain forms, so the negated tests send it to the low limit instead
// of into an undefined cast. With half the int range on each side, even the difference of two
// results fits an int.
int clampToInt(double v)
{
    constexpr double lo = std::numeric_limits<int>::min() / 2, hi = std::numeric_limits<int>::max() / 2;
    if (!(v > lo)) return static_cast<int>(lo);
    if (!(v < hi)) return static_cast<int>(hi);
    return static_cast<int>(v);
}

} // namespace

IntBox integerBox(const OdGePoint3d* points, int count, double quantum)
{
    IntBox box;
    if (count <= 0) return box;
    for (int k = 0; k < 3; ++k) {
        double lo = points[0][k], hi = points[0][k];
        for (int i = 1; i < count; ++i) {
            lo = std::min(lo, points[i][k]);
            hi = std::max(hi, points[i][k]);
        }
        // Rounding outwards keeps boxes that touch overlapping: with quantum 10, 12.5 to 27
        // becomes 1 to 3.
        box.lo[k] = clampToInt(std::floor(lo / quantum));
        box.hi[k] = clampToInt(std::ceil(hi / quantum));
    }
    return box;
}

// The point must still fall in the cell it was added under, so call this before the end is moved.
// The last id fills the gap, which changes the order.
void SegmentEnds::remove(int bucket, int id, const OdGePoint3d& p)
{
    const auto at = cells_.find(key(bucket, p));
    if (at == cells_.end()) return;
    std::vector<int>& ids = at->second;
    for (size_t k = 0; k < ids.size(); ++k)
        if (ids[k] == id) {
            ids[k] = ids.back();
            ids.pop_back();
            return;
        }
}

void PlanGrid::init(double minx, double miny, double maxx, double maxy, size_t expected)
{
    if (!(minx <= maxx) || !(miny <= maxy)) minx = miny = maxx = maxy = 0.0;
    const double w = std::max(maxx - minx, 1e-9), h = std::max(maxy - miny, 1e-9);
    const double cells = std::max(1.0, static_cast<double>(expected) / 2.0);
    double size = std::sqrt(w * h / cells);
    if (!(size > 0.0)) size = std::max(w, h);
    // Square cells whatever the box's shape (a long elevation gets many columns and few rows),
    // no more of them than the records call for.
    const double most = std::max(4.0 * cells, 16.0);
    // For a 100 x 50 box and 100 expected records, cells is 50 and size 10, giving 11 columns and
    // 6 rows.
    nx_ = static_cast<int>(std::clamp(w / size + 1, 1.0, most));
    ny_ = static_cast<int>(std::clamp(h / size + 1, 1.0, std::max(1.0, most / nx_)));
    cw_ = w / nx_;
    ch_ = h / ny_;
    minx_ = minx;
    miny_ = miny;
    // Records grow by a little after they are registered (merged ends move within the distance
    // tolerance): the margin covers that.
    margin_ = std::max(cw_, ch_) * 1e-3;
    cells_.assign(static_cast<size_t>(nx_) * ny_, {});
    stamp_.clear();
    tick_ = 0;
}

int PlanGrid::col(double x) const
{
    const double c = (x - minx_) / cw_;
    if (!(c >= 0.0)) return 0;
    if (c >= nx_) return nx_ - 1;
    return static_cast<int>(c);
}

int PlanGrid::row(double y) const
{
    const double c = (y - miny_) / ch_;
    if (!(c >= 0.0)) return 0;
    if (c >= ny_) return ny_ - 1;
    return static_cast<int>(c);
}

void PlanGrid::insertBox(int id, double minx, double miny, double maxx, double maxy)
{
    const int x0 = col(minx - margin_), x1 = col(maxx + margin_), y0 = row(miny - margin_), y1 = row(maxy + margin_);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y) * nx_ + x].push_back(id);
}

void PlanGrid::insertSegment(int id, const OdGePoint3d& a, const OdGePoint3d& b)
{
    forSegmentCells(a, b, [&](size_t c) { cells_[c].push_back(id); });
}

void PlanGrid::nextTick()
{
    // After the counter wraps, old stamps could equal a new tick and hide ids, so they are wiped;
    // 0 stays reserved for ids not yet visited.
    if (++tick_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        tick_ = 1;
    }
}

} // namespace sections
