// The drawing scan of a view: the entities selected (the whole drawing or the user's choice)
// are taken into view coordinates through the block matrices and V, cut at the section plane
// (two levels for a stepped section) and handed on: faces as scanned faces, LINEs and hatch
// lines as extra segments, the points of EDFXP$_$PUNTIQUOTE- as level points. The scanned faces
// are then cleaned, measured into the view box and turned into view faces and segments.
#pragma once

#include <string>

#include "common/matrix4x4.h"
#include "views3d/sections/view_stages.h"

class OdDbBlockReference;
class OdDbEntity;
class OdDbFace;
class OdDbHatch;
class OdDbLine;
class OdDbObjectId;

namespace sections {

class CSezione;

void scanDrawing(CSezione& engine, SelectionMode mode);
void scanLine(CSezione& engine, const OdDbLine& line, const Matrix4x4& M);
void scanHatch(CSezione& engine, const OdDbHatch& hatch, const Matrix4x4& M);
void scanFace(CSezione& engine, const OdDbFace& face, const Matrix4x4& M);
void scanFaceStepped(CSezione& engine, const OdDbFace& face, const Matrix4x4& M);
// parent: the matrix of the block holding the reference, null at the top level.
void scanBlockReference(CSezione& engine, const OdDbBlockReference& insert, const Matrix4x4* parent);

// What the scan takes of an entity's layer.
struct ScanLayer {
    bool readable = false;
    bool frozen = false;
    bool threeD = false; // "EDFX3D..." or "3D..." (LINEs and hatches are scanned only there)
    std::string name;
    int colour = 256; // the layer's colour index with SETSEZ_COLLAYER, else 256
};
ScanLayer scanLayerOf(const CSezione& engine, const OdDbObjectId& layer);

// The part of the segment a-b beyond the section plane (z >= 0): false when nothing is left.
bool cutSegmentAtPlane(OdGePoint3d& a, OdGePoint3d& b, double t);

} // namespace sections
