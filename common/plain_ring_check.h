// Whether a ring's edges meet only at their shared ends, for the ear clipping's choice of the
// vertex test over the edge cells.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <tuple>
#include <vector>

#include "common/geom.h"

namespace plainring {

// Whether the ring's edges meet only where they share an end (or lie on each other end to end,
// as a bridge and its return do), found by a sweep from left to right that compares each edge
// with its neighbours above and below. Any contact elsewhere, and any orientation too near zero
// to be sure of, answers false.
class PlainRingCheck {
public:
    // The ring: edge i from pt(i) to pt(next[i]), for i below n.
    template <class Pt>
    bool run(int n, const std::vector<int>& next, Pt pt)
    {
        segs_.resize(n);
        runOf_.assign(n, -1);
        // Each vertex meets two edges, its own and the one before it.
        std::vector<int> prev(n, -1);
        for (int i = 0; i < n; ++i) {
            if (next[i] < 0 || next[i] >= n || prev[next[i]] >= 0) return false;
            prev[next[i]] = i;
        }
        // The vertices by place; at one place the ends of the edges by code, the segment for a
        // left end, n + the segment for a right end (left ends first): the order of every end
        // sorted by place and code, for half the sorting.
        struct Place {
            double x, y;
            int v;
            bool operator<(const Place& o) const { return std::tie(x, y, v) < std::tie(o.x, o.y, o.v); }
        };
        std::vector<Place> places(n);
        for (int i = 0; i < n; ++i) {
            const GeomPoint &p = pt(i), &q = pt(next[i]);
            End a{p[0], p[1]}, b{q[0], q[1]};
            if (same(a, b)) return false;
            segs_[i] = lexLess(a, b) ? Seg{a, b, i} : Seg{b, a, i};
            places[i] = {a.x, a.y, i};
        }
        std::sort(places.begin(), places.end());
        // An end with what it asks: a left end the edge sharing its vertex, which may be across
        // already.
        struct Event {
            int code, sharing;
        };
        std::vector<Event> group;
        // The vertices' edges lie all over segs_: each is asked for a few places ahead.
        const int ahead = 16;
        for (int g = 0; g < n;) {
            if (g + ahead < n) {
                const int v = places[g + ahead].v;
                __builtin_prefetch(&segs_[v]);
                __builtin_prefetch(&prev[v]);
                __builtin_prefetch(&runOf_[v]);
            }
            if (g + ahead / 2 < n) __builtin_prefetch(&segs_[prev[places[g + ahead / 2].v]]);
            const End at{places[g].x, places[g].y};
            group.clear();
            int h = g;
            for (; h < n && places[h].x == at.x && places[h].y == at.y; ++h) {
                const int v = places[h].v, u = prev[v];
                group.push_back(same(segs_[v].l, at) ? Event{v, u} : Event{n + v, -1});
                group.push_back(same(segs_[u].l, at) ? Event{u, v} : Event{n + u, -1});
            }
            if (group.size() == 2) {
                if (group[1].code < group[0].code) std::swap(group[0], group[1]);
            } else {
                std::sort(group.begin(), group.end(), [](const Event& x, const Event& y) { return x.code < y.code; });
            }
            for (const Event& ev : group) {
                if (ev.code >= n) {
                    if (!leave(segs_[ev.code - n])) return false;
                } else {
                    const Seg* sharing = runOf_[ev.sharing] >= 0 ? &segs_[ev.sharing] : nullptr;
                    if (!enter(segs_[ev.code], sharing)) return false;
                }
                if (unsure_) return false;
            }
            g = h;
        }
        return !unsure_;
    }

private:
    struct End {
        double x, y;
    };
    struct Seg {
        End l, r;
        int id;
    };
    static bool lexLess(End a, End b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
    static bool same(End a, End b) { return a.x == b.x && a.y == b.y; }

    // The sign of p q r, 0 exactly; unsure_ set where it is too small to trust.
    int side(End p, End q, End r)
    {
        const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
        const double t = ux * vy - uy * vx;
        if (t == 0.0) {
            if (!same(r, p) && !same(r, q)) unsure_ = true; // on the line, not at an end
            return 0;
        }
        if (t * t <= 1e-24 * ((ux * ux + uy * uy) * (vx * vx + vy * vy))) unsure_ = true;
        return t > 0.0 ? 1 : -1;
    }

    // a below b on the sweep line through the later left end.
    bool below(const Seg& sa, const Seg& sb)
    {
        if (sa.id == sb.id) return false;
        bool swap = lexLess(sa.l, sb.l);
        const Seg& base = swap ? sa : sb;
        const Seg& other = swap ? sb : sa;
        int o = side(base.l, base.r, other.l);
        if (o == 0) o = side(base.l, base.r, other.r);
        if (o == 0) return sa.id < sb.id;
        // o: other above (+) or below (-) base.
        return swap ? o > 0 : o < 0;
    }

    // A contact of two edges other than a shared end.
    bool meet(const Seg& sa, const Seg& sb)
    {
        if (same(sa.l, sb.l) || same(sa.l, sb.r) || same(sa.r, sb.l) || same(sa.r, sb.r)) return false;
        int o1 = side(sa.l, sa.r, sb.l), o2 = side(sa.l, sa.r, sb.r);
        int o3 = side(sb.l, sb.r, sa.l), o4 = side(sb.l, sb.r, sa.r);
        if (o1 * o2 < 0 && o3 * o4 < 0) return true;
        auto within = [](const Seg& s, End q) {
            return std::min(s.l.x, s.r.x) <= q.x && q.x <= std::max(s.l.x, s.r.x) && std::min(s.l.y, s.r.y) <= q.y &&
                   q.y <= std::max(s.l.y, s.r.y);
        };
        return (o1 == 0 && within(sa, sb.l)) || (o2 == 0 && within(sa, sb.r)) || (o3 == 0 && within(sb, sa.l)) ||
               (o4 == 0 && within(sb, sa.r));
    }

    // The edges across the sweep line, bottom to top, in short runs that hold their ends: a
    // search reads a few runs lying together, not a tree node per edge scattered over memory
    // (with tens of thousands of edges across, each step of a tree missed the cache). Each edge
    // across knows its run, so that it leaves without a search, and an edge entering beside the
    // edge it shares a vertex with goes in next to it, where the order is found to hold.
    // Where the edge after s goes: its place in the order of runs and the place in that run.
    std::pair<size_t, size_t> place(const Seg& s)
    {
        size_t lo = 0, hi = order_.size();
        while (lo < hi) {
            size_t m = (lo + hi) / 2;
            if (below(lasts_[m], s))
                lo = m + 1;
            else
                hi = m;
        }
        if (lo == order_.size()) return {lo - 1, runAt(lo - 1).size()};
        const std::vector<Seg>& run = runAt(lo);
        size_t a = 0, b = run.size() - 1; // the last is not below s
        while (a < b) {
            size_t m = (a + b) / 2;
            if (below(run[m], s))
                a = m + 1;
            else
                b = m;
        }
        return {lo, a};
    }
    // Where the edge id across is.
    std::pair<size_t, size_t> locate(int id) const
    {
        const int r = runOf_[id];
        const std::vector<Seg>& run = pool_[r];
        size_t k = 0;
        while (run[k].id != id) ++k;
        return {static_cast<size_t>(posOf_[r]), k};
    }
    std::vector<Seg>& runAt(size_t r) { return pool_[order_[r]]; }
    const std::vector<Seg>& runAt(size_t r) const { return pool_[order_[r]]; }
    const Seg* before(size_t r, size_t k) const
    {
        if (k > 0) return &runAt(r)[k - 1];
        return r > 0 ? &runAt(r - 1).back() : nullptr;
    }
    const Seg* after(size_t r, size_t k) const
    {
        if (k + 1 < runAt(r).size()) return &runAt(r)[k + 1];
        return r + 1 < order_.size() ? &runAt(r + 1).front() : nullptr;
    }
    // The place at (r, k) when it is s's in the order: the edge before it below s, the one at it not.
    bool fits(const Seg& s, size_t r, size_t k)
    {
        const std::vector<Seg>& run = runAt(r);
        const Seg* lo = k > 0 ? &run[k - 1] : r > 0 ? &runAt(r - 1).back() : nullptr;
        const Seg* hi = k < run.size() ? &run[k] : r + 1 < order_.size() ? &runAt(r + 1).front() : nullptr;
        return (!lo || below(*lo, s)) && (!hi || !below(*hi, s));
    }

    // The positions in order_ from r on have moved.
    void renumber(size_t r)
    {
        for (; r < order_.size(); ++r) posOf_[order_[r]] = static_cast<int>(r);
    }

    // Puts s among the edges across, beside the edge it shares a vertex with where one is across;
    // false where it meets the edge below or above.
    bool enter(const Seg& s, const Seg* sharing)
    {
        if (order_.empty()) {
            const int id = newRun();
            pool_[id].push_back(s);
            order_.push_back(id);
            lasts_.push_back(s);
            posOf_[id] = 0;
            runOf_[s.id] = id;
            return true;
        }
        size_t r = 0, k = 0;
        bool found = false;
        if (sharing) {
            auto [sr, sk] = locate(sharing->id);
            r = sr;
            k = below(*sharing, s) ? sk + 1 : sk;
            found = fits(s, r, k);
        }
        if (!found) std::tie(r, k) = place(s);
        std::vector<Seg>& run = runAt(r);
        run.insert(run.begin() + static_cast<std::ptrdiff_t>(k), s);
        runOf_[s.id] = order_[r];
        if (k + 1 == run.size()) lasts_[r] = s;
        const Seg *lo = before(r, k), *hi = after(r, k);
        if ((lo && meet(*lo, s)) || (hi && meet(*hi, s))) return false;
        if (run.size() >= 2 * kRun) {
            const int id = newRun();
            std::vector<Seg>& full = runAt(r);
            std::vector<Seg>& upper = pool_[id];
            upper.assign(full.begin() + kRun, full.end());
            full.resize(kRun);
            for (const Seg& u : upper) runOf_[u.id] = id;
            lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(r), full.back());
            order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(r) + 1, id);
            renumber(r + 1);
        }
        return true;
    }

    // Takes s out; false where the edges below and above it, neighbours now, meet.
    bool leave(const Seg& s)
    {
        if (runOf_[s.id] < 0) return false;
        auto [r, k] = locate(s.id);
        std::vector<Seg>& run = runAt(r);
        const Seg *lo = before(r, k), *hi = after(r, k);
        if (lo && hi && meet(*lo, *hi)) return false;
        run.erase(run.begin() + static_cast<std::ptrdiff_t>(k));
        runOf_[s.id] = -1;
        if (run.empty()) {
            free_.push_back(order_[r]);
            order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(r));
            lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(r));
            renumber(r);
        } else if (k == run.size()) {
            lasts_[r] = run.back();
        }
        return true;
    }

    int newRun()
    {
        if (!free_.empty()) {
            const int id = free_.back();
            free_.pop_back();
            return id;
        }
        pool_.emplace_back().reserve(2 * kRun);
        posOf_.push_back(-1);
        return static_cast<int>(pool_.size()) - 1;
    }

    static constexpr size_t kRun = 32;
    std::vector<Seg> segs_;
    std::vector<std::vector<Seg>> pool_; // the runs by id, the free ones empty
    std::vector<int> free_;              // ids of runs not in use
    std::vector<int> order_;             // the runs in use, bottom to top
    std::vector<int> posOf_;             // each run's place in order_
    std::vector<Seg> lasts_;             // each run's last edge, in order_, for finding the run
    std::vector<int> runOf_;             // the run of each edge across, -1 for one not across
    bool unsure_ = false;
};

template <class Pt>
bool meetsOnlyAtEnds(int n, const std::vector<int>& next, Pt pt)
{
    PlainRingCheck check;
    return check.run(n, next, pt);
}

} // namespace plainring
