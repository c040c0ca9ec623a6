// The space between a room's floor and the roof pitches over it: the room polygon clipped by
// every roof plane's outline, each piece cut into triangles, each triangle a prism up to the
// plane at its centroid (exact for a plane). Triangles may be drawn as small blocks carrying
// their data, which SREPTRIANG writes as a text report.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ge/OdGePoint3d.h"
#include "rooms/room_calc.h"

inline constexpr const char* kAppRoofTriangle = "EDFX13CAD$_$TRIANGSOTTOTETTO-";

// The planes of the roof elements above a floor level, the last selected first. Elements
// whose outline gives no usable plane are reported on the command line and left out.
std::vector<RoofPlane> collectRoofPlanes(double floorLevel);

// The parts of polygon P inside polygon Q (plan), each a ring; none when they do not meet.
std::vector<std::vector<OdGePoint3d>> clipPolygonInside(const std::vector<OdGePoint3d>& p,
                                                        const std::vector<OdGePoint3d>& q);

// A simple polygon cut into triangles (counter-clockwise corners); none below 3 vertices or
// when the user breaks off.
std::vector<std::array<OdGePoint3d, 3>> triangulatePolygonByEars(const std::vector<OdGePoint3d>& polygon);

// One triangle block's record, as the report reads it.
struct RoofTriangleRecord {
    std::string tableName;
    int roomNumber = 0;
    std::string roomUse;
    int number = 0;
    std::array<OdGePoint3d, 3> vertices; // relative to the centroid in plan, z the roof's height
    double centroidHeight = 0.0;         // absolute
    double area = 0.0, volume = 0.0;
};

// The report's text for these records (sorted here), lengths scaled by `ratio`, `decimals`
// decimals.
std::string formatTriangleReport(std::vector<RoofTriangleRecord> records, double ratio, int decimals);
// The records of every triangle block of the drawing.
std::vector<RoofTriangleRecord> readRoofTriangles();

void cmdSREPTRIANG();
