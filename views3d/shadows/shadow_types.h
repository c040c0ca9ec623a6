// The records of cast shadows in a view: the plane groups (coplanar faces of one layer merged
// into outlines), and per receiving plane the shadow polygons that the view draws and fills.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sections {

struct ShadowVertex {
    double x = 0, y = 0, z = 0;
    // The edge to the next vertex is the bridge of a hole joined into the outline: not drawn.
    bool bridge = false;
};

// One closed outline; holes are bridged into it.
struct ShadowPolygon {
    std::vector<ShadowVertex> vertices;
};

// The shadows on one receiving plane; number 1..n, the colour index with differentiated
// colouring.
struct ShadowGroup {
    int number = 0;
    std::vector<ShadowPolygon> polygons;
};

// A plane ax + by + cz + d = 0 with a unit normal.
struct ShadowPlane {
    double a = 0, b = 0, c = 0, d = 0;
    double depthAt(double x, double y) const { return -(a * x + b * y + d) / c; }
    double distance(double x, double y, double z) const { return a * x + b * y + c * z + d; }
};

// A ring of points (x, y, z) counter-clockwise in plan.
using ShadowRing = std::vector<std::array<double, 3>>;

// An outline of a plane group, in view coordinates: the outer ring and its holes.
struct PlaneGroupOutline {
    ShadowRing outer;
    std::vector<ShadowRing> holes;
};

// Coplanar faces of one layer.
struct ShadowPlaneGroup {
    std::string layer;
    ShadowPlane plane; // view coordinates, normal towards the observer
    int number = 0;
    std::vector<PlaneGroupOutline> outlines;
};

} // namespace sections
