// Setting up the current view to look into the building model: clipping planes (PRT, PRTOFF),
// a section view (SEZIONI) and a perspective from a camera object (PROSP). In model space they
// change the active viewport record, in a layout the current floating viewport.
#pragma once

#include <string>

#include "common/geom.h"
#include "db/resbuf.h"

// kind -1 clipping and perspective off; 0 front clipping at the eye; 1 as 0 with the back plane
// through the target; 3 perspective with the lens length; 4 as 3 with the front plane through
// the target. Any other kind changes nothing. False when no view could be changed.
bool setViewFromPoints(int kind, const GeomPoint& eye, const GeomPoint& target, double lensLength);

// The camera read from an INSERT whose EDFX5$_$PARAMETRI- names "TMS_PROS".
struct CameraView {
    int kind = 3;
    double eye[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    double lens = 0.0;
};
// 1 with the view, 0 for an entity that is no camera, -1 for an aperture that gives no lens.
int readCameraView(const ads_name ent, CameraView& view);

void cmdPRT();
void cmdPRTOFF();
void cmdPROSP();
void cmdSEZIONI();
