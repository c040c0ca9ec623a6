// The wall LINEs and ARCs and the opening and pillar objects of the working drawing near a place. The
// edits around one opening need only the faces and openings at its jambs; a whole-storey
// selection there makes every edit cost as much as the drawing is large. Each drawing keeps an
// index of plan boxes, one of its entity watches, brought up to date before each question, and
// the answers come in the order the whole-drawing selections give, so that a search taking the
// first match finds the one it found before.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/geom.h"
#include "db/resbuf.h"

using EntityNames = std::vector<std::pair<int64_t, int64_t>>;

struct PlanBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void add(const GeomPoint& p);
    void add(const PlanBox& b);
    void grow(double r);
    bool contains(const PlanBox& b) const;
    double size() const;
};

// How far from a segment of this length a point may lie and still be taken as on it by the
// geometry tests of the wall code (their tolerance is on the sum of distances), plus a margin.
double planReach(double length);

// The LINEs on the wall layers of the level that may meet the box (each taken with its own
// reach), in the order selectOnWallLayers gives them: a superset of those that meet it.
EntityNames wallLinesNear(double level, const PlanBox& box);
// The ARCs on the wall layers of the level whose centre lies in the box, in the same order.
EntityNames wallArcsCentredNear(double level, const PlanBox& box);
// The entities carrying the opening or the pillar application whose recorded points may lie in
// the box, in the order of the whole-drawing selection of those applications; entities without
// readable points are always among them.
EntityNames openingObjectsNear(const PlanBox& box);
