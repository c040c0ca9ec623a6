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
        // By place, left ends before right ends at one place, then by segment.
        struct Event {
            double x, y;
            int end, seg; // end: 0 the segment's left end, 1 its right end
            bool operator<(const Event& e) const { return std::tie(x, y, end, seg) < std::tie(e.x, e.y, e.end, e.seg); }
        };
        std::vector<Event> events;
        events.reserve(2 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const GeomPoint &p = pt(i), &q = pt(next[i]);
            End a{p[0], p[1]}, b{q[0], q[1]};
            if (same(a, b)) return false;
            segs_[i] = lexLess(a, b) ? Seg{a, b, i} : Seg{b, a, i};
            events.push_back({segs_[i].l.x, segs_[i].l.y, 0, i});
            events.push_back({segs_[i].r.x, segs_[i].r.y, 1, i});
        }
        std::sort(events.begin(), events.end());
        // The events' edges lie all over segs_: each is asked for a few events ahead.
        const size_t ahead = 16;
        for (size_t e = 0; e < events.size(); ++e) {
            if (e + ahead < events.size()) __builtin_prefetch(&segs_[events[e + ahead].seg]);
            const Event& ev = events[e];
            if (!(ev.end == 0 ? enter(segs_[ev.seg]) : leave(segs_[ev.seg]))) return false;
            if (unsure_) return false;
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
    // (with tens of thousands of edges across, each step of a tree missed the cache).
    // Where the edge after s goes, or where s is: its run and the place in it.
    std::pair<size_t, size_t> place(const Seg& s)
    {
        size_t lo = 0, hi = runs_.size();
        while (lo < hi) {
            size_t m = (lo + hi) / 2;
            if (below(lasts_[m], s))
                lo = m + 1;
            else
                hi = m;
        }
        if (lo == runs_.size()) return {lo - 1, runs_[lo - 1].size()};
        const std::vector<Seg>& run = runs_[lo];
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
    const Seg* before(size_t r, size_t k) const
    {
        if (k > 0) return &runs_[r][k - 1];
        return r > 0 ? &runs_[r - 1].back() : nullptr;
    }
    const Seg* after(size_t r, size_t k) const
    {
        if (k + 1 < runs_[r].size()) return &runs_[r][k + 1];
        return r + 1 < runs_.size() ? &runs_[r + 1].front() : nullptr;
    }

    bool findNear(int id, size_t& r, size_t& k) const
    {
        for (size_t q = r > 0 ? r - 1 : 0; q <= r + 1 && q < runs_.size(); ++q)
            for (size_t j = 0; j < runs_[q].size(); ++j)
                if (runs_[q][j].id == id) {
                    r = q;
                    k = j;
                    return true;
                }
        return false;
    }

    // Puts s among the edges across; false where it meets the edge below or above.
    bool enter(const Seg& s)
    {
        if (runs_.empty()) {
            runs_.emplace_back().push_back(s);
            lasts_.push_back(s);
            return true;
        }
        auto [r, k] = place(s);
        std::vector<Seg>& run = runs_[r];
        run.insert(run.begin() + static_cast<std::ptrdiff_t>(k), s);
        if (k + 1 == run.size()) lasts_[r] = s;
        const Seg *lo = before(r, k), *hi = after(r, k);
        if ((lo && meet(*lo, s)) || (hi && meet(*hi, s))) return false;
        if (run.size() >= 2 * kRun) {
            std::vector<Seg> upper(run.begin() + kRun, run.end());
            run.resize(kRun);
            lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(r), run.back());
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(upper));
        }
        return true;
    }

    // Takes s out; false where the edges below and above it, neighbours now, meet, or where s
    // is not found in its place (the order is not to be trusted).
    bool leave(const Seg& s)
    {
        if (runs_.empty()) return false;
        auto [r, k] = place(s);
        if (k == runs_[r].size() || runs_[r][k].id != s.id) {
            // Edges on one line (a bridge and its return) rank by id where the places tie, and
            // the search may land beside s: s is looked for in its run and the runs beside it,
            // and taken out from where it is, as from a tree by its node.
            if (!findNear(s.id, r, k)) return false;
        }
        std::vector<Seg>& run = runs_[r];
        const Seg *lo = before(r, k), *hi = after(r, k);
        if (lo && hi && meet(*lo, *hi)) return false;
        run.erase(run.begin() + static_cast<std::ptrdiff_t>(k));
        if (run.empty()) {
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
            lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(r));
        } else if (k == run.size()) {
            lasts_[r] = run.back();
        }
        return true;
    }

    static constexpr size_t kRun = 32;
    std::vector<Seg> segs_;
    std::vector<std::vector<Seg>> runs_;
    std::vector<Seg> lasts_; // each run's last edge, for finding the run without reading them all
    bool unsure_ = false;
};

template <class Pt>
bool meetsOnlyAtEnds(int n, const std::vector<int>& next, Pt pt)
{
    PlainRingCheck check;
    return check.run(n, next, pt);
}

} // namespace plainring
