// The view engine's face builder and its consumer of the faceting: faces of four corners in
// view coordinates become scanned faces; the contours and facets of a 3DSOLID are projected
// into the view, cut at the section plane and handed to the same builder.
#pragma once

#include <string>

#include "common/face_clip.h"
#include "common/matrix4x4.h"
#include "views3d/faceting/solid_faceting.h"

class OdDbEntity;

namespace sections {

class CSezione;

// Faces of four corners (view coordinates) with their edge codes into the scanned-face list;
// a face with coinciding corners becomes the triangle of the others, or is dropped when none
// is left.
void addScanFaces(CSezione& engine, const FourCornerFace* faces, int count, const std::string& layer, int colour);

void projectPlanarSolidFace(CSezione& engine, const VertexNode* contour, const Matrix4x4& M,
                            const std::string& layer, int colour);
void projectCurvedSolidFacets(CSezione& engine, const faceting::SolidFacetList& facets, const Matrix4x4& M,
                              const std::string& layer, int colour);

// A top-level 3DSOLID into the scanned faces: nothing on a frozen layer; a solid or a face that
// cannot be read is left out with a message.
void addSolidFaces(CSezione& engine, const OdDbEntity& solid, const Matrix4x4& M);

} // namespace sections
