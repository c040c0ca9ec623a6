// Uniform grids over segments for the polygon operations: they keep crossing searches and
// point location near linear on polygons of thousands of vertices; the wall-face graph's
// segment look-ups use the same grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/geom.h"

namespace geomindex {

struct Box {
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    void reset(double x, double y)
    {
        minx = maxx = x;
        miny = maxy = y;
    }
    void add(double x, double y)
    {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
    }
};

// A uniform division of a box into cells, and the cells a segment (grown by a margin) meets.
class CellLayout {
public:
    // multiply: cells found by multiplying with the inverse sizes, not dividing by the sizes, and
    // a segment within one column or row taken by its box; faster, and the same cells but where
    // a coordinate lies within rounding of a cell's side.
    void init(const Box& box, int expected, double margin, bool multiply = false)
    {
        multiply_ = multiply;
        margin_ = margin;
        minx_ = box.minx - margin;
        miny_ = box.miny - margin;
        double w = std::max(box.maxx - box.minx + 2 * margin, 1e-9);
        double h = std::max(box.maxy - box.miny + 2 * margin, 1e-9);
        double cells = std::max(1.0, static_cast<double>(expected));
        double size = std::sqrt(w * h / cells);
        if (!(size > 0.0)) size = std::max(w, h);
        nx_ = std::clamp(static_cast<int>(w / size) + 1, 1, 1024);
        ny_ = std::clamp(static_cast<int>(h / size) + 1, 1, 1024);
        cw_ = w / nx_;
        ch_ = h / ny_;
        iw_ = 1.0 / cw_;
        ih_ = 1.0 / ch_;
    }

    size_t cellCount() const { return static_cast<size_t>(nx_) * ny_; }
    double cellSize() const { return std::max(cw_, ch_); }
    double cellSide() const { return std::min(cw_, ch_); }
    double extent() const { return std::max(cw_ * nx_, ch_ * ny_); }

    // Visits the cells met by the segment a-b grown by the margin, column by column (or row by
    // row for steep segments), so that a long segment costs its length, not its bounding box.
    // f(cell index) returns true to stop; forCells returns whether it was stopped.
    template <class F>
    bool forCells(const GeomPoint& a, const GeomPoint& b, F&& f) const
    {
        int x0, y0, x1, y1;
        range(a, b, x0, y0, x1, y1);
        if (multiply_ && (x0 == x1 || y0 == y1)) {
            // Over its one column (row) the segment spans its box.
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (f(static_cast<size_t>(y) * nx_ + x)) return true;
            return false;
        }
        bool byColumn = (x1 - x0) >= (y1 - y0);
        int u0 = byColumn ? x0 : y0, u1 = byColumn ? x1 : y1;
        int k = byColumn ? 0 : 1, o = 1 - k; // k: the stepping axis, o: the other one
        double lo = byColumn ? minx_ : miny_, size = byColumn ? cw_ : ch_;
        double olo = byColumn ? miny_ : minx_, osize = byColumn ? ch_ : cw_, oinv = byColumn ? ih_ : iw_;
        int on = byColumn ? ny_ : nx_;
        double d = b[k] - a[k], invd = multiply_ && std::fabs(d) >= 1e-300 ? 1.0 / d : 0.0;
        for (int u = u0; u <= u1; ++u) {
            // The part of the segment over this column (its span grown by the margin).
            double s0 = lo + u * size - margin_, s1 = lo + (u + 1) * size + margin_;
            double ov0, ov1;
            if (std::fabs(d) < 1e-300) {
                ov0 = std::min(a[o], b[o]);
                ov1 = std::max(a[o], b[o]);
            } else {
                double t0 = multiply_ ? (s0 - a[k]) * invd : (s0 - a[k]) / d;
                double t1 = multiply_ ? (s1 - a[k]) * invd : (s1 - a[k]) / d;
                t0 = std::clamp(t0, 0.0, 1.0);
                t1 = std::clamp(t1, 0.0, 1.0);
                double v0 = a[o] + t0 * (b[o] - a[o]), v1 = a[o] + t1 * (b[o] - a[o]);
                ov0 = std::min(v0, v1);
                ov1 = std::max(v0, v1);
            }
            int c0 = cell(ov0 - margin_, olo, osize, oinv, on), c1 = cell(ov1 + margin_, olo, osize, oinv, on);
            for (int c = c0; c <= c1; ++c) {
                size_t idx = byColumn ? static_cast<size_t>(c) * nx_ + u : static_cast<size_t>(u) * nx_ + c;
                if (f(idx)) return true;
            }
        }
        return false;
    }

    // Visits each cell met by the triangle p q r grown by the margin once, row by row: over each
    // row (grown by the margin) the triangle spans the x of its sides on the row's lines, each
    // line held within the triangle's height, and of its middle corner when the row holds it. A
    // row's cells lie side by side in the cell numbering: f(first, last) gets them as one run
    // and returns true to stop.
    template <class F>
    bool forTriangleRows(const GeomPoint& p, const GeomPoint& q, const GeomPoint& r, F&& f) const
    {
        // The corners from the lowest up: the side a-c spans the triangle's height, and so does
        // the path a-b-c.
        const GeomPoint* v[3] = {&p, &q, &r};
        if ((*v[1])[1] < (*v[0])[1]) std::swap(v[0], v[1]);
        if ((*v[2])[1] < (*v[1])[1]) std::swap(v[1], v[2]);
        if ((*v[1])[1] < (*v[0])[1]) std::swap(v[0], v[1]);
        const double ax = (*v[0])[0], ay = (*v[0])[1], bx = (*v[1])[0], by = (*v[1])[1];
        const double cx = (*v[2])[0], cy = (*v[2])[1];
        const int y0 = cell(ay - margin_, miny_, ch_, ih_, ny_), y1 = cell(cy + margin_, miny_, ch_, ih_, ny_);
        // x per unit of y along each side; none for a side across no height, whose far corner the
        // other sides or the middle corner's test take.
        auto slope = [](double x0, double y0, double x1, double y1) { return y1 - y0 > 1e-300 ? (x1 - x0) / (y1 - y0) : 0.0; };
        const double kac = slope(ax, ay, cx, cy), kab = slope(ax, ay, bx, by), kbc = slope(bx, by, cx, cy);
        const bool level = !(cy - ay > 1e-300);
        double lo = std::min({ax, bx, cx}), hi = std::max({ax, bx, cx});
        for (int y = y0; y <= y1; ++y) {
            if (!level) {
                const double s0 = std::clamp(miny_ + y * ch_ - margin_, ay, cy);
                const double s1 = std::clamp(miny_ + (y + 1) * ch_ + margin_, ay, cy);
                auto path = [&](double s) { return s <= by ? ax + (s - ay) * kab : bx + (s - by) * kbc; };
                const double l0 = ax + (s0 - ay) * kac, l1 = ax + (s1 - ay) * kac, p0 = path(s0), p1 = path(s1);
                lo = std::min({l0, l1, p0, p1});
                hi = std::max({l0, l1, p0, p1});
                if (s0 <= by && by <= s1) {
                    lo = std::min(lo, bx);
                    hi = std::max(hi, bx);
                }
            }
            const size_t row = static_cast<size_t>(y) * nx_;
            if (f(row + cell(lo - margin_, minx_, cw_, iw_, nx_), row + cell(hi + margin_, minx_, cw_, iw_, nx_)))
                return true;
        }
        return false;
    }

    // Visits the cells met by the segment a-b grown by the margin row by row: over each row
    // (grown by the margin) the segment spans the x of its part within the row's height. A row's
    // cells come as one run, f(first, last), which returns true to stop. A level segment reads
    // long runs in few rows, where forCells reads it cell by cell.
    template <class F>
    bool forSegmentRows(const GeomPoint& a, const GeomPoint& b, F&& f) const
    {
        const bool up = a[1] <= b[1];
        const double ax = up ? a[0] : b[0], ay = up ? a[1] : b[1], bx = up ? b[0] : a[0], by = up ? b[1] : a[1];
        const int y0 = cell(ay - margin_, miny_, ch_, ih_, ny_), y1 = cell(by + margin_, miny_, ch_, ih_, ny_);
        // Along the segment by its share of the height, which no slope can overflow.
        const bool level = !(by - ay > 1e-300);
        const double perHeight = level ? 0.0 : 1.0 / (by - ay), dx = bx - ax;
        double lo = std::min(ax, bx), hi = std::max(ax, bx);
        for (int y = y0; y <= y1; ++y) {
            if (!level) {
                const double t0 = std::clamp((miny_ + y * ch_ - margin_ - ay) * perHeight, 0.0, 1.0);
                const double t1 = std::clamp((miny_ + (y + 1) * ch_ + margin_ - ay) * perHeight, 0.0, 1.0);
                lo = ax + t0 * dx;
                hi = ax + t1 * dx;
                if (hi < lo) std::swap(lo, hi);
            }
            const size_t row = static_cast<size_t>(y) * nx_;
            if (f(row + cell(lo - margin_, minx_, cw_, iw_, nx_), row + cell(hi + margin_, minx_, cw_, iw_, nx_)))
                return true;
        }
        return false;
    }

    // The cells of forTriangleRows one at a time.
    template <class F>
    bool forTriangleCells(const GeomPoint& p, const GeomPoint& q, const GeomPoint& r, F&& f) const
    {
        return forTriangleRows(p, q, r, [&](size_t first, size_t last) {
            for (size_t c = first; c <= last; ++c)
                if (f(c)) return true;
            return false;
        });
    }

    // The one cell a point falls in (clamped to the grid); forCellsAround(q, r) visits it for
    // every point within r of q along each axis.
    size_t cellOf(const GeomPoint& p) const
    {
        return static_cast<size_t>(cell(p[1], miny_, ch_, ih_, ny_)) * nx_ + cell(p[0], minx_, cw_, iw_, nx_);
    }

    // The cells around a point within a radius (grown by the margin), row by row.
    template <class F>
    void forCellsAround(const GeomPoint& p, double r, F&& f) const
    {
        int x0 = cell(p[0] - r - margin_, minx_, cw_, iw_, nx_), x1 = cell(p[0] + r + margin_, minx_, cw_, iw_, nx_);
        int y0 = cell(p[1] - r - margin_, miny_, ch_, ih_, ny_), y1 = cell(p[1] + r + margin_, miny_, ch_, ih_, ny_);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) f(static_cast<size_t>(y) * nx_ + x);
    }

private:
    void range(const GeomPoint& a, const GeomPoint& b, int& x0, int& y0, int& x1, int& y1) const
    {
        double lx = std::min(a[0], b[0]) - margin_, hx = std::max(a[0], b[0]) + margin_;
        double ly = std::min(a[1], b[1]) - margin_, hy = std::max(a[1], b[1]) + margin_;
        x0 = cell(lx, minx_, cw_, iw_, nx_);
        x1 = cell(hx, minx_, cw_, iw_, nx_);
        y0 = cell(ly, miny_, ch_, ih_, ny_);
        y1 = cell(hy, miny_, ch_, ih_, ny_);
    }
    int cell(double v, double lo, double size, double inv, int n) const
    {
        // Truncation is the floor from 0 up, and cheaper.
        double c = multiply_ ? (v - lo) * inv : (v - lo) / size;
        if (!(c >= 0.0)) return 0; // also NaN
        if (c >= n) return n - 1;
        return static_cast<int>(c);
    }

    double margin_ = 0, minx_ = 0, miny_ = 0, cw_ = 1, ch_ = 1, iw_ = 1, ih_ = 1;
    int nx_ = 1, ny_ = 1;
    bool multiply_ = false;
};

// Segments (by integer id) registered in the cells their bounding boxes cover.
class SegmentGrid {
public:
    void init(const Box& box, int expected, double margin)
    {
        layout_.init(box, expected, margin);
        cells_.assign(layout_.cellCount(), {});
        stamp_.clear();
        tick_ = 0;
    }

    void insert(int id, const GeomPoint& a, const GeomPoint& b)
    {
        layout_.forCells(a, b, [&](size_t c) {
            cells_[c].push_back(id);
            return false;
        });
        if (id >= static_cast<int>(stamp_.size())) stamp_.resize(id + 1, 0);
    }

    // Registers a segment under an id that may already be registered (an edge that changed
    // its end): cells that hold the id already are left as they are.
    void insertOnce(int id, const GeomPoint& a, const GeomPoint& b)
    {
        layout_.forCells(a, b, [&](size_t c) {
            std::vector<int>& cell = cells_[c];
            if (std::find(cell.begin(), cell.end(), id) == cell.end()) cell.push_back(id);
            return false;
        });
    }

    // Registers a segment under an id whose cells were left behind when its edge changed
    // (readers check each id's current edge): a cell whose last entry is the id already
    // keeps one, which is enough where one id's edge keeps moving.
    void insertUnlessLast(int id, const GeomPoint& a, const GeomPoint& b)
    {
        layout_.forCells(a, b, [&](size_t c) {
            std::vector<int>& cell = cells_[c];
            if (cell.empty() || cell.back() != id) cell.push_back(id);
            return false;
        });
    }

    // Takes a segment out again; a and b must be the ends it was inserted with.
    void erase(int id, const GeomPoint& a, const GeomPoint& b)
    {
        layout_.forCells(a, b, [&](size_t c) {
            std::vector<int>& cell = cells_[c];
            for (size_t k = 0; k < cell.size(); ++k)
                if (cell[k] == id) {
                    cell[k] = cell.back();
                    cell.pop_back();
                    break;
                }
            return false;
        });
    }

    // Calls f(id) once for every segment that may meet the box of a-b (grown by the margin).
    // f returns true to stop the search early; query returns whether it was stopped.
    template <class F>
    bool query(const GeomPoint& a, const GeomPoint& b, F&& f)
    {
        nextTick();
        return layout_.forCells(a, b, [&](size_t c) {
            for (int id : cells_[c]) {
                if (stamp_[id] == tick_) continue;
                stamp_[id] = tick_;
                if (f(id)) return true;
            }
            return false;
        });
    }

    // Ids in the cells around a point within a radius (duplicates possible across calls).
    template <class F>
    void queryRadius(const GeomPoint& p, double r, F&& f)
    {
        nextTick();
        layout_.forCellsAround(p, r, [&](size_t c) {
            for (int id : cells_[c]) {
                if (stamp_[id] == tick_) continue;
                stamp_[id] = tick_;
                f(id);
            }
        });
    }

    double cellSize() const { return layout_.cellSize(); }
    double extent() const { return layout_.extent(); }

private:
    void nextTick()
    {
        if (++tick_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0u);
            tick_ = 1;
        }
    }

    CellLayout layout_;
    std::vector<std::vector<int>> cells_;
    std::vector<unsigned> stamp_;
    unsigned tick_ = 0;
};

} // namespace geomindex
