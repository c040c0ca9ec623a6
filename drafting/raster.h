// Raster images attached to the drawing (CRASTER) and the custom scale of paper-space
// viewports (SCALAF).
#pragma once

#include <string>

#include "db/OdDbObjectId.h"
#include "ge/OdGe.h"

// The definition of the picture at `path` stored under `fileName` in the image dictionary,
// after the insertion point and the width were asked; false (with its message) otherwise,
// nothing left in the drawing. scale: drawing units per pixel.
bool createImageDefinition(const std::string& path, const std::string& fileName, OdDbObjectId& defId, double& scale,
                           OdGePoint3d& insertionPoint);
// The image of the definition in model space, scaled about the origin and moved to the point.
bool createRasterImage(OdDbObjectId& imageId, const OdDbObjectId& defId, const OdGePoint3d& insertionPoint,
                       double scale);
// The reactor owned by the image, a persistent reactor of the definition.
bool linkImageReactor(OdDbObjectId& reactorId, const OdDbObjectId& defId, const OdDbObjectId& imageId);

void cmdCRASTER();
void cmdSCALAF();
