// Boost.Geometry's overlay leaves locals that g++ cannot prove set.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "views3d/shadows/shadow_geometry.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

namespace sections::shadowgeom {

namespace {

// Takes an open ring and repeats its first point at the end, as the closed ring type requires. The
// z of the points is dropped, and an empty ring stays empty.
void appendRing(bg::model::ring<Pt, false, true>& r, const ShadowRing& pts)
{
    for (const auto& p : pts) r.push_back(Pt(p[0], p[1]));
    if (!r.empty()) r.push_back(r.front());
}

} // namespace

Poly planPolygon(const ShadowRing& outer, const std::vector<ShadowRing>* holes)
{
    Poly p;
    appendRing(p.outer(), outer);
    if (holes)
        for (const ShadowRing& h : *holes) {
            p.inners().emplace_back();
            appendRing(p.inners().back(), h);
        }
    // The rings may come in either direction; this turns the outer one and the holes the way the
    // polygon type expects.
    bg::correct(p);
    return p;
}

Multi intersect(const Multi& a, const Multi& b)
{
    Multi out;
    try {
        bg::intersection(a, b, out);
    } catch (const std::exception&) {
        // A refusal counts as no common area, and anything written before the exception is
        // discarded. This differs from subtract, which then gives back its first operand whole.
        out.clear();
    }
    return out;
}

Multi subtract(const Multi& a, const Multi& b)
{
    Multi out;
    try {
        bg::difference(a, b, out);
    } catch (const std::exception&) {
        return a;
    }
    return out;
}

namespace {

// The union of parts whose boxes chain together, merged pairwise.
Multi unionCluster(std::vector<Multi> parts)
{
    if (parts.empty()) return {};
    // Each round halves the number of parts, an odd one being carried over: 5 become 3, then 2,
    // then 1.
    while (parts.size() > 1) {
        std::vector<Multi> next;
        next.reserve(parts.size() / 2 + 1);
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            Multi u;
            bool united = true;
            try {
                bg::union_(parts[i], parts[i + 1], u);
            } catch (const std::exception&) {
                united = false;
            }
            // On a ring with a spike of no width the library answers with less than one operand
            // covered alone; both are kept then rather than a shadow lost.
            const double least = std::max(std::fabs(bg::area(parts[i])), std::fabs(bg::area(parts[i + 1])));
            // A union cannot be smaller than its larger operand: for areas 10 and 6 a result of 6
            // is rejected and both operands are kept side by side. The result may then hold
            // polygons that overlap.
            if (!united || std::fabs(bg::area(u)) < least * (1.0 - 1e-9)) {
                u = parts[i];
                u.insert(u.end(), parts[i + 1].begin(), parts[i + 1].end());
            }
            next.push_back(std::move(u));
        }
        if (parts.size() % 2) next.push_back(std::move(parts.back()));
        parts = std::move(next);
    }
    return std::move(parts.front());
}

} // namespace

Multi unionAll(std::vector<Multi> parts)
{
    // Parts apart from each other are only gathered: the library's union compares every ring of
    // one operand with every ring of the other, so only parts whose boxes meet go in together.
    const size_t n = parts.size();
    if (n <= 1) return n ? std::move(parts.front()) : Multi{};
    std::vector<BoxEntry> boxes;
    boxes.reserve(n);
    for (size_t i = 0; i < n; ++i) boxes.emplace_back(bg::return_envelope<Box>(parts[i]), static_cast<int>(i));
    const BoxTree tree(boxes.begin(), boxes.end());
    std::vector<int> parent(n);
    for (size_t i = 0; i < n; ++i) parent[i] = static_cast<int>(i);
    // Finds the representative of a cluster, shortening the chain of parents on the way.
    auto find = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<BoxEntry> hits;
    for (size_t i = 0; i < n; ++i) {
        hits.clear();
        tree.query(bgi::intersects(boxes[i].first), std::back_inserter(hits));
        // Clusters grow through chains: if A meets B and B meets C, all three are united together
        // even where A and C are apart. A box also finds itself, which changes nothing.
        for (const BoxEntry& h : hits) parent[find(h.second)] = find(static_cast<int>(i));
    }
    std::vector<std::vector<Multi>> clusters(n);
    // The parts are moved out here, so their boxes had to be taken beforehand.
    for (size_t i = 0; i < n; ++i) clusters[find(static_cast<int>(i))].push_back(std::move(parts[i]));
    Multi out;
    for (std::vector<Multi>& c : clusters) {
        if (c.empty()) continue;
        Multi u = unionCluster(std::move(c));
        out.insert(out.end(), std::make_move_iterator(u.begin()), std::make_move_iterator(u.end()));
    }
    return out;
}

Poly halfPlaneInBox(const Box& box, double alpha, double beta, double gamma)
{
    const double x0 = box.min_corner().x(), y0 = box.min_corner().y();
    const double x1 = box.max_corner().x(), y1 = box.max_corner().y();
    const std::array<Pt, 4> corners{Pt(x0, y0), Pt(x1, y0), Pt(x1, y1), Pt(x0, y1)};
    auto f = [&](const Pt& p) { return alpha * p.x() + beta * p.y() + gamma; };
    Poly out;
    // Walks the box's edges, keeping corners with f > 0 and adding a point where the sign changes.
    // For a box from 0 to 10 and x - 4 > 0, the bottom edge has f = -4 and 6, so t = 0.4 gives (4,
    // 0). A corner with f = 0 counts as outside, and since the point is added only when the signs
    // differ, fp - fq is never zero.
    for (size_t i = 0; i < 4; ++i) {
        const Pt& p = corners[i];
        const Pt& q = corners[(i + 1) % 4];
        const double fp = f(p), fq = f(q);
        if (fp > 0.0) out.outer().push_back(p);
        if ((fp > 0.0) != (fq > 0.0)) {
            const double t = fp / (fp - fq);
            out.outer().push_back(Pt(p.x() + t * (q.x() - p.x()), p.y() + t * (q.y() - p.y())));
        }
    }
    if (out.outer().size() < 3) return Poly();
    out.outer().push_back(out.outer().front());
    bg::correct(out);
    return out;
}

void dropSlivers(Multi& m, double minArea)
{
    Multi kept;
    for (Poly& p : m) {
        // A polygon's area is net of its holes, so one almost filled by them goes too. Removing a
        // tiny hole from a kept polygon fills it.
        if (std::fabs(bg::area(p)) < minArea) continue;
        auto& in = p.inners();
        in.erase(std::remove_if(in.begin(), in.end(), [&](const auto& r) { return std::fabs(bg::area(r)) < minArea; }),
                 in.end());
        kept.push_back(std::move(p));
    }
    m = std::move(kept);
}

} // namespace sections::shadowgeom
