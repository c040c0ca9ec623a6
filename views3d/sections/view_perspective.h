// The perspective of EDFXGENPROSP: the camera object (a parametric TMS_PROS) gives the view
// matrix with the picture plane at z = 0 and the eye at (0, 0, -d); after the scan every point
// is divided by its depth into normalised picture coordinates, nearer staying nearer.
#pragma once

#include "ge/OdGePoint3d.h"

namespace sections {

class CSezione;

// Asks for the camera object (Enter: the last entity of the drawing). True when V, the
// picture-plane distance and the field of view are set.
bool readCameraObject(CSezione& engine);
// The scanned faces and extra segments into the normalised space, with its tolerances.
void applyPerspective(CSezione& engine);
void projectPerspectivePoint(const CSezione& engine, OdGePoint3d& p);

} // namespace sections
