// Spatial look-ups of the wall-face graph: end points hashed by cell, segments in a uniform
// grid. Every search of the graph that the plain algorithm does by scanning a list in order
// asks one of these for the few candidates near a point and then applies the list's order to
// them, so the results are those of the scan.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/geomindex.h"
#include "walls/facade/facciate.h"

namespace walls_index {

// The cell of a hash of end points: a few tolerances, so that ends that coincide share a cell or
// lie in neighbouring ones, and never below a millionth, so that a drawing without tolerance
// still hashes.
inline double endPointCell() { return std::max(gTolerance * 4.0, 1e-6); }

// Ids by the cells of their points, in one open-addressing table (no allocation per cell); a
// point near a cell border is found from every cell its search square meets.
class PointHash {
public:
    explicit PointHash(double cell = 1.0) { reset(cell); }
    void reset(double cell)
    {
        cell_ = cell > 1e-9 ? cell : 1e-9;
        slots_.assign(64, Slot{});
        entries_.clear();
        free_ = -1;
        used_ = 0;
    }
    void insert(int id, const GeomPoint& p)
    {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        const uint64_t k = key(coord(p[0]), coord(p[1]));
        Slot& s = slots_[find(k)];
        if (!s.used) {
            s.used = true;
            s.key = k;
            s.head = -1;
            ++used_;
        }
        int e = free_;
        if (e >= 0) {
            free_ = entries_[e].next;
            entries_[e] = {id, s.head};
        } else {
            e = static_cast<int>(entries_.size());
            entries_.push_back({id, s.head});
        }
        s.head = e;
    }
    // The entry leaves its chain and is reused: chains and the list of entries keep only what
    // is live, however many ends a long edit moves.
    void erase(int id, const GeomPoint& p)
    {
        Slot& s = slots_[find(key(coord(p[0]), coord(p[1])))];
        if (!s.used) return;
        for (int* link = &s.head; *link >= 0; link = &entries_[*link].next)
            if (entries_[*link].id == id) {
                const int e = *link;
                *link = entries_[e].next;
                entries_[e] = {-1, free_};
                free_ = e;
                return;
            }
    }
    // The ids registered in the cells within r of p, sorted and without repeats.
    void near(const GeomPoint& p, double r, std::vector<int>& out) const
    {
        out.clear();
        const int64_t x0 = coord(p[0] - r), x1 = coord(p[0] + r), y0 = coord(p[1] - r), y1 = coord(p[1] + r);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) { // a search wider than the cells: every id
            for (const Entry& e : entries_)
                if (e.id >= 0) out.push_back(e.id);
        } else {
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y) {
                    const Slot& s = slots_[find(key(x, y))];
                    if (!s.used) continue;
                    for (int e = s.head; e >= 0; e = entries_[e].next)
                        if (entries_[e].id >= 0) out.push_back(entries_[e].id);
                }
        }
        if (out.size() > 1) {
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
        }
    }

private:
    struct Slot {
        uint64_t key = 0;
        int head = -1;
        bool used = false;
    };
    struct Entry {
        int id, next;
    };
    int64_t coord(double v) const
    {
        const double c = std::floor(v / cell_);
        if (!(c > -1e15)) return -1000000000000000LL;
        if (c > 1e15) return 1000000000000000LL;
        return static_cast<int64_t>(c);
    }
    static uint64_t key(int64_t x, int64_t y)
    {
        uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(y) + 0x632BE59BD9B4E019ULL);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        return h ^ (h >> 32);
    }
    size_t find(uint64_t k) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t i = k & mask;; i = (i + 1) & mask)
            if (!slots_[i].used || slots_[i].key == k) return i;
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.used) slots_[find(s.key)] = s;
    }
    double cell_ = 1.0;
    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
    int free_ = -1; // erased entries, linked through next
    size_t used_ = 0;
};

// Segments by id in a grid over their common extent; queries answer sorted ids.
class SegmentIndex {
public:
    template <class GetEnds>
    void build(int count, GetEnds&& ends, double margin)
    {
        count_ = count;
        geomindex::Box box;
        bool first = true;
        for (int i = 0; i < count; ++i) {
            const GeomPoint *a, *b;
            if (!ends(i, a, b)) continue;
            if (first) {
                box.reset((*a)[0], (*a)[1]);
                first = false;
            }
            box.add((*a)[0], (*a)[1]);
            box.add((*b)[0], (*b)[1]);
        }
        if (first) box.reset(0, 0);
        grid_.init(box, std::max(count, 1), margin);
        for (int i = 0; i < count; ++i) {
            const GeomPoint *a, *b;
            if (ends(i, a, b)) grid_.insert(i, *a, *b);
        }
    }
    void insert(int id, const GeomPoint& a, const GeomPoint& b)
    {
        grid_.insert(id, a, b);
        count_ = std::max(count_, id + 1);
    }
    void erase(int id, const GeomPoint& a, const GeomPoint& b) { grid_.erase(id, a, b); }
    void along(const GeomPoint& a, const GeomPoint& b, std::vector<int>& out)
    {
        out.clear();
        grid_.query(a, b, [&](int id) {
            out.push_back(id);
            return false;
        });
        std::sort(out.begin(), out.end());
    }
    void around(const GeomPoint& p, double r, std::vector<int>& out)
    {
        out.clear();
        grid_.queryRadius(p, r, [&](int id) { out.push_back(id); });
        std::sort(out.begin(), out.end());
    }
    double extent() const { return grid_.extent(); }
    double cellSize() const { return grid_.cellSize(); }

private:
    geomindex::SegmentGrid grid_;
    int count_ = 0;
};

} // namespace walls_index

// The straight facades of a list in a segment index, by their positions in the list.
inline void indexStraightFacades(walls_index::SegmentIndex& index, const std::vector<Facciata*>& list, double margin)
{
    index.build(
        static_cast<int>(list.size()),
        [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
            if (!list[i]->straight()) return false;
            a = &list[i]->first;
            b = &list[i]->second;
            return true;
        },
        margin);
}

// The facade list of a graph by position, its end points and its straight facades.

class FacadeIndex {
public:
    explicit FacadeIndex(CFACCIATE& g) : ends(walls_index::endPointCell())
    {
        for (Facciata* f = g.facades; f; f = f->next) list.push_back(f);
        order.reserve(list.size() * 2);
        for (size_t i = 0; i < list.size(); ++i) {
            Facciata* f = list[i];
            order[f] = static_cast<int>(i);
            GeomPoint p1, p2;
            endPoints(f, p1, p2);
            ends.insert(static_cast<int>(i), p1);
            ends.insert(static_cast<int>(i), p2);
        }
        indexStraightFacades(segments, list, gTolerance * 2.0);
    }
    static void endPoints(const Facciata* f, GeomPoint& p1, GeomPoint& p2)
    {
        if (f->straight()) {
            p1 = f->first;
            p2 = f->second;
        } else {
            getArcEndPoints(f->arc(), p1, p2);
        }
    }
    std::vector<Facciata*> list;
    std::unordered_map<const Facciata*, int> order;
    walls_index::PointHash ends;
    walls_index::SegmentIndex segments;
    std::vector<int> scratch;
};

