// The modeler data of 3DSOLID, REGION and BODY read for their explode: the SAT text that DXF
// files of R2000-R2010 keep in the entity (plain, or as AutoCAD scrambles it there) and the SAB
// binary that R2013 files keep in their ACDSDATA section. What is read is the boundary of each
// face: planes and cones (cylinders among them) bounded by straight lines, circles and arcs,
// the faces an architect's solids have. A face on another surface, or bounded by another curve,
// is kept as unreadable so that the caller can say so; the rest of the solid still counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ge/OdGe.h"

namespace odacis {

enum class EdgeKind {
    Line,   // straight, from start to end
    Arc,    // a circle's arc, counter-clockwise about the normal from start to end
    Circle, // a whole circle
    Point,  // a degenerate edge (the apex of a cone)
};

struct BoundaryEdge {
    EdgeKind kind = EdgeKind::Line;
    OdGePoint3d start, end; // a point's position in start
    OdGePoint3d centre;
    OdGeVector3d normal = OdGeVector3d::kZAxis;
    double radius = 0.0;
};

enum class SurfaceKind { Plane, Cone, Other };

struct Face {
    SurfaceKind surface = SurfaceKind::Other;
    bool readable = false;
    // The boundary in the order of its loops and, in each, of its coedges; a cone's apex that
    // lies on the face is one Point edge where the loop meets it.
    std::vector<BoundaryEdge> edges;
};

struct Body {
    std::vector<Face> faces; // in the order of lumps, shells and faces
};

enum class ReadStatus { Ok, NoData, Unreadable };

// The SAT text of the entity's data lines (scrambled or plain).
ReadStatus readSat(const std::vector<std::string>& lines, Body& out, std::string& why);
// The SAB bytes ("ACIS BinaryFile" or "ASM BinaryFile4" header).
ReadStatus readSab(const std::string& bytes, Body& out, std::string& why);

// The SAT lines of the data as DXF files of R2000-R2010 keep them (the inverse of the scrambling
// AutoCAD applies there), or as they are when they are plain already.
std::vector<std::string> plainSatLines(const std::vector<std::string>& lines);

} // namespace odacis
