// The world-to-view matrix of sections, elevations and the tools that look at the model along
// a plane: view x to the right, y up, z the depth growing away from the observer, the plane of
// the view at z = 0. The frame (x, y, z = y x x) is left-handed, so that looking along +z from
// the observer x is to the right: the view is never mirrored while the observer has z <= 0.
#pragma once

#include "common/matrix4x4.h"
#include "ge/OdGePoint3d.h"

enum class ViewMatrixMode {
    Points = 0, // the plane through the origin, seen from the observer's side
    Vista = 1,  // the plane in front of a reference (the drawing's extents): nothing is cut
    Prt = 2,    // the plane a given distance in front of a reference point
};

// Where the Vista and Prt modes put the plane: `distance` in front of `point` along the view.
struct ViewPlaneReference {
    OdGePoint3d point;
    double distance = 0.0;
};

// x along origin -> xPoint, y along origin -> yPoint, z = y x x. The Vista and Prt modes write
// the reference point into xPoint, move the origin to reference - distance z and the observer to
// origin - z. An observer that the frame puts at z > 0 turns z round (z = x x y). False when
// xPoint or yPoint coincides with the origin or the two directions are parallel.
bool buildViewMatrixFromPoints(OdGePoint3d& origin, OdGePoint3d& xPoint, const OdGePoint3d& yPoint,
                               OdGePoint3d& observer, ViewMatrixMode mode, const ViewPlaneReference& reference,
                               Matrix4x4& out);
