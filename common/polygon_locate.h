// Point location of many points against one ring, for the polygon operations. Internal to
// common/.
#pragma once

#include <array>
#include <vector>

#include "common/geomindex.h"

// Answers 1 inside, 0 outside, onBoundaryAnswer on the boundary (by default as pointInPolygon
// mode 2). The
// crossing count runs over a segment tree of the edges' y spans, each node's
// edges sorted by x, so that a query costs the edges near the point, not every edge that the
// horizontal line through it crosses; the boundary test looks only at the grid cells around
// the point.
class RingPointLocator {
public:
    // What counts as on an edge: pointInPolygon's test (the sum of the distances to the ends
    // exceeds the edge's length by at most tol, which passes points up to sqrt(tol L / 2) off
    // an edge of length L), or a distance to the edge of at most tol.
    enum class Boundary { AsPointInPolygon, WithinTolerance };

    RingPointLocator(std::vector<std::array<double, 2>> ring, double tol,
                     Boundary boundary = Boundary::AsPointInPolygon);
    int locate(const GeomPoint& p, int onBoundaryAnswer = 0) const;

private:
    struct Entry {
        double maxx;      // of the edge
        double minx;      // of the edge
        double suffixMin; // least minx of this entry and those after it in the node
        int edge;
    };
    bool onBoundary(const GeomPoint& p) const;
    int crossingParity(const GeomPoint& p) const;
    bool crossesLeftOf(int edge, const GeomPoint& p) const;

    std::vector<std::array<double, 2>> r_;
    double tol_ = 0.0, margin_ = 0.0, slack_ = 0.0;
    Boundary boundary_ = Boundary::AsPointInPolygon;
    std::vector<double> ys_;     // distinct vertex ordinates, ascending
    int leaves_ = 0;             // elementary spans (ys_[i], ys_[i + 1]]
    std::vector<int> nodeStart_; // entries of node k: [nodeStart_[k], nodeStart_[k + 1])
    std::vector<Entry> entries_;
    mutable geomindex::SegmentGrid grid_;
};
