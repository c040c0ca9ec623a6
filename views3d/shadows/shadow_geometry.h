// Plan polygons of the shadow stage on Boost.Geometry: intersections, differences and unions
// of outlines with holes, and a tree of boxes for finding the pairs worth comparing.
#pragma once

#include <array>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "views3d/shadows/shadow_types.h"

namespace sections::shadowgeom {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Pt = bg::model::d2::point_xy<double>;
using Poly = bg::model::polygon<Pt, false, true>; // counter-clockwise, closed
using Multi = bg::model::multi_polygon<Poly>;
using Box = bg::model::box<Pt>;
using BoxEntry = std::pair<Box, int>;
using BoxTree = bgi::rtree<BoxEntry, bgi::rstar<16>>;

// The plan polygon of a ring of 3-D points (x and y), closed and oriented.
Poly planPolygon(const ShadowRing& outer, const std::vector<ShadowRing>* holes = nullptr);
// The polygons of a union of many, combined pairwise so that each step merges similar sizes.
Multi unionAll(std::vector<Multi> parts);
// The boolean operations, the first operand kept when the library refuses the input.
Multi intersect(const Multi& a, const Multi& b);
Multi subtract(const Multi& a, const Multi& b);
// The part of a box where alpha x + beta y + gamma > 0, as a polygon (empty when none).
Poly halfPlaneInBox(const Box& box, double alpha, double beta, double gamma);
// The polygons without the pieces of no area (below minArea).
void dropSlivers(Multi& m, double minArea);

} // namespace sections::shadowgeom
