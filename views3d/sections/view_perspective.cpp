/*
 * Turns a camera object of the drawing into a view matrix and later maps the scanned geometry
 * through its lens. readCameraObject fills V, pictureDistance and fieldOfView of the engine before
 * the scan; applyPerspective reads the last two, moves the depths so that they count from the eye,
 * builds P and divides the points. projectPerspectivePoint works with S and P, so P has to be
 * filled before it is called. The engine's tolerances change along with the coordinates, so
 * whatever runs afterwards works in picture units.
 */
#include "views3d/sections/view_perspective.h"

#include <cmath>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "views3d/sections/section_input.h"
#include "views3d/sections/sezione.h"

namespace sections {

namespace {

constexpr const char* kPromptCamera = "\nSelezionare apparecchio fotografico:";
constexpr const char* kMsgNoChange = "\nNon è stato modificato l'apparecchio attuale";
constexpr const char* kMsgNoCamera = "\nOggetto non è un apparecchio fotografico";
constexpr const char* kMsgTooNear = "\nValore di distanza piano di sezione troppo piccola.";
constexpr const char* kMsgSmallW = "\nw minore di VALMIN";
constexpr int kErrnoNothingPicked = 7;

// The camera's four parameters, each given once.
bool cameraParameters(const ParametricObjectData& o, double& height, double& distance, double& fov, double& tilt)
{
    if (!o.isDefinition("TMS_PROS")) return false;
    // All four must be there exactly once before anything is written, so a refused object leaves
    // the outputs as they were; 40 and 41 are taken as degrees.
    for (int n : {35, 36, 40, 41})
        if (o.count(n) != 1) return false;
    height = o.parameter(35);
    distance = o.parameter(36);
    fov = o.parameter(40) * gPi / 180.0;
    tilt = o.parameter(41) * gPi / 180.0;
    return true;
}

} // namespace

bool readCameraObject(CSezione& e)
{
    ads_name ent;
    double pick[3];
    for (;;) {
        const int st = gcedEntSel(kPromptCamera, ent, pick);
        if (st == RTNORM) break;
        if (st != RTERROR) return false;
        // A pick that hit nothing asks again; any other RTERROR, such as Enter, goes on to the
        // last entity.
        if (sysVarInt("ERRNO") == kErrnoNothingPicked) continue;
        if (gcdbEntLast(ent) != RTNORM) {
            gcutPrintf("%s", kMsgNoChange);
            return false;
        }
        break;
    }
    ParametricObjectData camera;
    double height = 0, d = 0, fov = 0, tilt = 0;
    if (!readParametricObjectData(ent, camera) || !cameraParameters(camera, height, d, fov, tilt)) {
        gcutPrintf("%s", kMsgNoCamera);
        return false;
    }
    if (d < 10.0 * gTolerance) {
        gcutPrintf("%s", kMsgTooNear);
        return false;
    }
    // The camera looks along its rotation plus 90 degrees. With rotation 0, tilt 0, position (0,
    // 0), height 160 and d 100, axis is (0, 1, 0), Pa (0, 100, 160), Pb one unit along x from it,
    // Pc one unit up, and E (0, 99, 160) on the eye's side.
    const double r = camera.rotation, look = r + gPi / 2.0;
    const OdGePoint3d C(camera.position[0], camera.position[1], height);
    const OdGeVector3d axis(std::cos(tilt) * std::cos(look), std::cos(tilt) * std::sin(look), std::sin(tilt));
    OdGePoint3d Pa = C + axis * d;
    OdGePoint3d Pb(Pa.x + std::cos(r), Pa.y + std::sin(r), Pa.z);
    const OdGePoint3d Pc = Pa + OdGeVector3d(std::sin(tilt) * std::sin(r), -std::sin(tilt) * std::cos(r), std::cos(tilt));
    OdGePoint3d E = Pa - axis;
    if (!buildViewMatrixFromPoints(Pa, Pb, Pc, E, ViewMatrixMode::Points, e.V)) return false;
    e.pictureDistance = d;
    e.fieldOfView = fov;
    return true;
}

void projectPerspectivePoint(const CSezione& e, OdGePoint3d& p)
{
    OdGePoint3d s;
    transformPoint(&e.S, &p.x, &s.x);
    // (x, y, -z, 1) times P.
    const double x = s.x * e.P.m[0][0], y = s.y * e.P.m[1][1];
    // w comes out as the depth from the eye. With a field of view of 90 degrees f is 1, so x 100
    // at depth 200 becomes 0.5.
    const double z = s.z * e.P.m[2][2] + e.P.m[3][2], w = s.z * e.P.m[2][3];
    double d = w;
    if (std::fabs(w) < gTolerance) {
        // A point at the eye's depth is taken at the least depth told apart: left undivided
        // it would sit among the picture's points in units of the model.
        gcutPrintf("%s", kMsgSmallW);
        d = w < 0.0 ? -gTolerance : gTolerance;
    }
    p = OdGePoint3d(x / d, y / d, z / d);
}

void applyPerspective(CSezione& e)
{
    double zmin = 3.4028234663852886e38, zmax = -3.4028234663852886e38;
    auto shift = [&](OdGePoint3d& p) {
        p.z += e.pictureDistance;
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    };
    for (ScanFace& f : e.lists.scanFaces)
        for (int i = 0; i < f.cornerCount(); ++i) shift(f.corners[i]);
    for (ViewSegment& s : e.lists.extra) {
        shift(s.start);
        shift(s.end);
    }
    // The margins keep F - N above zero even when all points share one depth. With N 100 and F
    // 200, depth 100 gives 0, 150 gives 0.667 and 200 gives 1.
    const double N = zmin - 1000.0 * gTolerance, F = zmax + 1000.0 * gTolerance;
    const double f = 1.0 / std::tan(e.fieldOfView / 2.0);
    for (auto& row : e.P.m)
        for (double& v : row) v = 0.0;
    e.P.m[0][0] = e.P.m[1][1] = f;
    e.P.m[2][2] = -F / (F - N);
    e.P.m[2][3] = -1.0;
    e.P.m[3][2] = -F * N / (F - N);
    for (ScanFace& sf : e.lists.scanFaces)
        for (int i = 0; i < sf.cornerCount(); ++i) projectPerspectivePoint(e, sf.corners[i]);
    for (ViewSegment& s : e.lists.extra) {
        projectPerspectivePoint(e, s.start);
        projectPerspectivePoint(e, s.end);
    }
    e.distanceTolerance = 1e-7;
    e.parallelPointTolerance = e.parallelVectorTolerance = 1e-7;
    e.collinearCornerTolerance = 1e-6;
    e.cellSize = 0.005;
}

} // namespace sections
