// Plan boxes in a loose grid, one level per power of two of their size, each filed in the cell
// of its centre: the spatial part of the indexes that keep entity records of a drawing and
// answer "what may meet this box" while entities come and go.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

template <class Id>
class LooseBoxGrid {
public:
    // Boxes smaller than 2^smallestLevel are filed with that size: a grid of points is asked
    // about boxes much larger than they are, and its cells should not be much smaller.
    static constexpr int kMinLevel = -4, kMaxLevel = 60;
    explicit LooseBoxGrid(int smallestLevel = kMinLevel) : smallest_(std::max(smallestLevel, kMinLevel)) {}
    // The level whose cells are at least `size` wide.
    static int levelFor(double size) { return levelOf(size); }

    struct Place {
        int level = 0;
        uint64_t cell = 0;
    };
    // Boxes are given by their corners (x0 <= x1, y0 <= y1); only placeable ones.
    Place insert(const Id& id, double x0, double y0, double x1, double y1)
    {
        Place p;
        p.level = std::max(levelOf(std::max(x1 - x0, y1 - y0)), smallest_);
        const double cs = std::ldexp(1.0, p.level);
        p.cell = key(std::floor((x0 + x1) / 2 / cs), std::floor((y0 + y1) / 2 / cs));
        auto [level, made] = levels_.try_emplace(p.level);
        if (made && expected_) {
            // A fill of the whole drawing files most of its boxes at one level: room made once.
            level->second.reserve(std::exchange(expected_, 0));
        }
        std::vector<Id>& ids = level->second[p.cell];
        if (ids.empty()) ids.reserve(4); // a cell mostly holds a few: grown once, not three times
        ids.push_back(id);
        return p;
    }
    // Room for about n boxes at the next level made.
    void reserve(size_t n) { expected_ = n; }
    void erase(const Id& id, const Place& p)
    {
        auto lv = levels_.find(p.level);
        if (lv == levels_.end()) return;
        auto c = lv->second.find(p.cell);
        if (c == lv->second.end()) return;
        std::erase(c->second, id);
        if (c->second.empty()) lv->second.erase(c);
        if (lv->second.empty()) levels_.erase(lv);
    }
    // Every id whose cell may hold a box meeting the box grown by `reach(cell size)`.
    template <class Reach, class Fn>
    void query(double bx0, double by0, double bx1, double by1, Reach&& reach, Fn&& fn) const
    {
        for (const auto& [level, cells] : levels_) {
            const double cs = std::ldexp(1.0, level);
            const double r = cs / 2 + reach(cs);
            const double x0 = std::floor((bx0 - r) / cs), x1 = std::floor((bx1 + r) / cs);
            const double y0 = std::floor((by0 - r) / cs), y1 = std::floor((by1 + r) / cs);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4.0 * static_cast<double>(cells.size()) + 64.0) {
                for (const auto& [k, ids] : cells)
                    for (const Id& id : ids) fn(id);
                continue;
            }
            for (double x = x0; x <= x1; ++x)
                for (double y = y0; y <= y1; ++y)
                    if (auto c = cells.find(key(x, y)); c != cells.end())
                        for (const Id& id : c->second) fn(id);
        }
    }
    // Finite, not absurdly far or large: what the grid can file (others are kept loose).
    static bool placeable(double x0, double y0, double x1, double y1)
    {
        constexpr double kFar = 1e15;
        return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
               std::fabs(x0) < kFar && std::fabs(x1) < kFar && std::fabs(y0) < kFar && std::fabs(y1) < kFar &&
               levelOf(std::max(x1 - x0, y1 - y0)) <= kMaxLevel;
    }

private:
    static int levelOf(double size)
    {
        if (size <= std::ldexp(1.0, kMinLevel)) return kMinLevel;
        int e = 0;
        const double f = std::frexp(size, &e);
        return f == 0.5 ? e - 1 : e;
    }
    static uint64_t key(double ix, double iy)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int64_t>(ix))) << 32) |
               static_cast<uint32_t>(static_cast<int64_t>(iy));
    }
    int smallest_ = kMinLevel;
    size_t expected_ = 0;
    std::map<int, std::unordered_map<uint64_t, std::vector<Id>>> levels_;
};

// Records by id, each filed in the grid by its box (members box with x0, y0, x1, y1 and empty,
// place, boxed); a record without a box the grid can file stays loose, a candidate of every
// question.
template <class Id, class Record>
struct BoxedRecords {
    explicit BoxedRecords(int smallestLevel = LooseBoxGrid<Id>::kMinLevel) : grid(smallestLevel) {}
    std::unordered_map<Id, Record> records;
    LooseBoxGrid<Id> grid;
    std::unordered_set<Id> loose;

    // Room for n records, as a fill of the whole drawing knows it needs.
    void reserve(size_t n)
    {
        records.reserve(n);
        grid.reserve(n);
    }
    void remove(const Id& id)
    {
        auto it = records.find(id);
        if (it == records.end()) return;
        if (it->second.boxed)
            grid.erase(id, it->second.place);
        else
            loose.erase(id);
        records.erase(it);
    }
    void file(const Id& id, Record r)
    {
        const auto& b = r.box;
        r.boxed = !b.empty && LooseBoxGrid<Id>::placeable(b.x0, b.y0, b.x1, b.y1);
        if (r.boxed)
            r.place = grid.insert(id, b.x0, b.y0, b.x1, b.y1);
        else
            loose.insert(id);
        records.insert_or_assign(id, r);
    }
};
