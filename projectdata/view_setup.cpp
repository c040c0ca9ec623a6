/*
 * Turns picked points, camera and section symbols and stored clipping distances into an eye and a
 * target, and sets the current view from them. The commands PRT, PRTOFF, PROSP and SEZIONI lead to
 * setViewFromPoints, which checks the request, packs it into a ViewChange and hands it to the
 * model-space or the layout routine. Both routines copy their view into a ViewFields, let
 * applyChange edit it and write it back, so the meaning of a kind is kept in one place. While
 * paper space itself is active the commands print a message and stop.
 */
#include "projectdata/view_setup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"

namespace {

// Bits of the view mode (VPORT group 71, viewport status group 90).
constexpr int kPerspective = 1, kFrontClip = 2, kBackClip = 4, kFrontNotAtEye = 16;

// Layer that cmdPROSP switches on so that cameras can be picked, and switches off once a camera
// has been read.
const char* const kCameraLayer = "PROSP_SEZ";
const char* const kPaperSpaceLayout = "\nIl comando non può essere usato nello spazio carta";

// With TILEMODE at 0, a CVPORT of 1 is the sheet itself. A floating viewport has 2 or more and
// gives false here, so the commands go on there.
bool paperSpaceActive() { return sysVarInt("TILEMODE") == 0 && sysVarInt("CVPORT") == 1; }

// `dir` runs from the target to the eye, so its length is the viewing distance. `lens` is read by
// kinds 3 and 4 only; callers with another kind pass 0.
struct ViewChange {
    int kind;
    OdGeVector3d dir;
    OdGePoint3d target;
    double lens;
};

// The fields a view change touches, as the viewport record and the floating viewport hold them.
struct ViewFields {
    OdGeVector3d dir;
    OdGePoint3d target;
    double lens, front, back, height;
    int mode;
};

// `aspect` is the height over the width of the view being changed.
void applyChange(const ViewChange& c, ViewFields& v, double aspect)
{
    // A kind sets or clears just the bits it names and the others keep their state, so kind 3
    // leaves in place any clipping that is already on.
    switch (c.kind) {
    case -1:
        v.mode &= ~(kPerspective | kFrontClip | kBackClip | kFrontNotAtEye);
        break;
    case 0:
    case 1:
        v.dir = c.dir;
        v.target = c.target;
        v.mode |= kFrontClip;
        v.mode &= ~kFrontNotAtEye;
        // Clip distances are measured from the target towards the eye. With the eye 10 away from
        // the target the front plane lies at 10, and the 0 that kind 1 stores for the back plane
        // puts it through the target.
        v.front = c.dir.length();
        if (c.kind == 1) {
            v.mode |= kBackClip;
            v.back = 0.0;
        }
        break;
    case 3:
    case 4:
        v.dir = c.dir;
        v.target = c.target;
        v.lens = c.lens;
        v.mode |= kPerspective;
        // The view height follows from lens, distance and proportions: lens 50, distance 100 and
        // aspect 0.5 give 18 / 50 * 100 * 0.5 = 18. The division relies on setViewFromPoints
        // having refused a lens that is not positive.
        v.height = 18.0 / c.lens * c.dir.length() * aspect;
        if (c.kind == 4) {
            // Without kFrontNotAtEye the front plane would stay at the camera and the distance of
            // 0 would have no effect.
            v.mode |= kFrontClip | kFrontNotAtEye;
            v.front = 0.0;
        }
        break;
    default:
        break;
    }
}

bool changeModelSpaceView(const ViewChange& c)
{
    OdDbDatabase* db = getWorkingDatabase();
    // The live viewports go into the table records first, so that the edit starts from what is on
    // screen; the last call of this method brings the edited record back.
    if (!db || gcedVports2VportTableRecords() != RTNORM) return false;
    OdDbObjectId id = db->getSymbolTableRecordId(db->getViewportTableId(), "*Active");
    OdDbObjectPointer<OdDbViewportTableRecord> rec(id, OdDb::kForWrite);
    if (!rec.object()) return false;
    ViewFields v{rec->m_viewDir, rec->m_target, rec->m_lens, rec->m_front, rec->m_back, rec->m_height, rec->m_viewMode};
    // m_aspect is width over height while applyChange wants height over width, so 1.6 becomes
    // 0.625. A record without a positive aspect is treated as square.
    applyChange(c, v, rec->m_aspect > 0.0 ? 1.0 / rec->m_aspect : 1.0);
    rec->m_viewDir = v.dir;
    rec->m_target = v.target;
    rec->m_lens = v.lens;
    rec->m_front = v.front;
    rec->m_back = v.back;
    rec->m_height = v.height;
    rec->m_viewMode = static_cast<int16_t>(v.mode);
    // The centre is in display coordinates, whose origin is the target, so 0,0 keeps the target in
    // the middle of the picture.
    if (c.kind == 3 || c.kind == 4) rec->m_center = OdGePoint2d(0.0, 0.0);
    // The record has to be closed before the viewports are rebuilt from the table.
    rec.close();
    return gcedVportTableRecords2Vports() == RTNORM;
}

bool changeLayoutView(const ViewChange& c)
{
    OdDbObjectPointer<OdDbViewport> vp(gcedGetCurViewportObjectId(), OdDb::kForWrite);
    if (!vp.object()) return false;
    // A floating viewport has switches instead of a bit mask. They are gathered here into the bits
    // applyChange works on and spread out again below; the at-eye switch is the inverse of
    // kFrontNotAtEye.
    const int mode = (vp->isPerspectiveOn() ? kPerspective : 0) | (vp->isFrontClipOn() ? kFrontClip : 0) |
                     (vp->isBackClipOn() ? kBackClip : 0) | (vp->isFrontClipAtEyeOn() ? 0 : kFrontNotAtEye);
    ViewFields v{vp->viewDirection(), vp->viewTarget(),      vp->lensLength(), vp->frontClipDistance(),
                 vp->backClipDistance(), vp->viewHeight(), mode};
    applyChange(c, v, vp->width() > 0.0 ? vp->height() / vp->width() : 1.0);
    vp->setViewDirection(v.dir);
    vp->setViewTarget(v.target);
    vp->setLensLength(v.lens);
    vp->setFrontClipDistance(v.front);
    vp->setBackClipDistance(v.back);
    vp->setViewHeight(v.height);
    (v.mode & kPerspective) ? vp->setPerspectiveOn() : vp->setPerspectiveOff();
    (v.mode & kFrontClip) ? vp->setFrontClipOn() : vp->setFrontClipOff();
    (v.mode & kBackClip) ? vp->setBackClipOn() : vp->setBackClipOff();
    (v.mode & kFrontNotAtEye) ? vp->setFrontClipAtEyeOff() : vp->setFrontClipAtEyeOn();
    // In a layout, switching clipping off also returns the viewport's UCS to world;
    // changeModelSpaceView has no such step.
    if (c.kind == -1) vp->setUcsToWorld();
    if (c.kind == 3 || c.kind == 4) vp->setViewCenter(OdGePoint2d(0.0, 0.0));
    return true;
}

// Whether the layer is switched on; nullopt when it does not exist.
std::optional<bool> layerOn(const char* name)
{
    resbuf* rec = gcdbTblSearch("LAYER", name, 0);
    if (!rec) return std::nullopt;
    const resbuf* color = findResbufByCode(rec, 62);
    // A layer that is off has its colour number stored negative. A record without a colour counts
    // as on.
    const bool on = !color || color->resval.rint >= 0;
    odutRelRb(rec);
    return on;
}

std::string realText(double v)
{
    char buf[64];
    // -1 for unit and precision takes LUNITS and LUPREC, so the prompts show numbers in the
    // drawing's own format.
    gcdbRToS(v, -1, -1, buf, sizeof buf);
    return buf;
}

// A section symbol picked until one is found: true with its position and direction.
bool pickSectionSymbol(double* at, double& direction)
{
    for (;;) {
        ads_name ent;
        GeomPoint pt;
        const int st = gcedEntSel("\nSelezionare oggetto sezione:", ent, pt.data());
        // A missed pick and an empty answer ask again.
        if (st == RTERROR && (sysVarInt("ERRNO") == 7 || sysVarInt("ERRNO") == 52)) continue;
        if (st != RTNORM) return false;
        ParametricObjectData x;
        if (!readParametricObjectData(ent, x) || !x.isDefinition("TMS_SEZ")) {
            gcutPrintf("\nOggetto non è un simbolo sezione");
            continue;
        }
        copyPoint(at, x.position);
        // The viewing direction is a quarter turn ahead of the symbol's rotation: a symbol at 0
        // looks along 90 degrees.
        direction = x.rotation + gPi / 2.0;
        return true;
    }
}

void sectionFromSymbol()
{
    double q[3], h = 0.0;
    if (!pickSectionSymbol(q, h)) return;
    double distance = 0.0;
    const int st =
        gcedGetDist(q, "\nIndicare la distanza per un eventuale piano di sezione posteriore o Invio:", &distance);
    if (st == RTCAN) return;
    int kind = 1;
    // A distance puts the back plane there, through the target (kind 1). Enter or 0 means no back
    // plane (kind 0), and the distance of 1 then only serves to give eye and target a direction,
    // since setViewFromPoints refuses coincident points.
    if (st != RTNORM || distance == 0.0) {
        kind = 0;
        distance = 1.0;
    }
    GeomPoint t = getPolarPoint(q, h, distance);
    setViewFromPoints(kind, q, t, 0.0);
}

void sectionFromLine(const GeomPoint& p1)
{
    GeomPoint p2;
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(p1.data(), "\nSecondo punto della retta di sezione:", p2.data()) != RTNORM) return;
    // This line is only drawn on the screen, so each way out of the method below redraws to remove
    // it.
    gcedGrDraw(p1.data(), p2.data(), -1, 1);
    GeomPoint q;
    for (;;) {
        gcedInitGet(RSG_NONULL, nullptr);
        if (gcedGetPoint(nullptr, "\nPunto di osservazione della sezione:", q.data()) != RTNORM) {
            gcedRedraw(nullptr, 1);
            return;
        }
        // An observer on the section line would coincide with its own foot on that line and leave
        // no side to look from.
        if (!arePointsCollinear2d(p1, p2, q, gTolerance)) break;
        gcutPrintf("Punto non valido, è sulla retta di sezione");
    }
    gcedRedraw(nullptr, 1);
    GeomPoint m, f, t;
    // The eye is the middle of the line and the target lies 1 further on, away from the observer.
    // For a line from (0,0) to (10,0) and an observer at (3,-5) the foot is (3,0), the angle 90
    // degrees, the eye (5,0) and the target (5,1), so the front plane stands on the line.
    m = getMidpoint(p1, p2);
    f = projectPointOnLine2d(q, p1, p2);
    f[2] = q[2];
    t = getPolarPoint(m, getAngle2d(q, f), 1.0);
    setViewFromPoints(0, m, t, 0.0);
}

// The last camera of the drawing (the one placed most recently), for an Enter at the pick.
bool lastCamera(ads_name ent)
{
    // The filter only narrows the search to inserts with parameter xdata. Other parametric objects
    // pass it too, hence the check of the definition name in the loop.
    resbuf* filter = odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppParametri, RTNONE);
    ads_name ss;
    const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
    odutRelRb(filter);
    if (st != RTNORM) return false;
    bool found = false;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    for (int32_t i = n - 1; i >= 0 && !found; --i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM) continue;
        ParametricObjectData x;
        if (readParametricObjectData(e, x) && x.isDefinition("TMS_PROS")) {
            ent[0] = e[0];
            ent[1] = e[1];
            found = true;
        }
    }
    gcedSSFree(ss);
    return found;
}

} // namespace

bool setViewFromPoints(int kind, const GeomPoint& eye, const GeomPoint& target, double lensLength)
{
    if (kind != -1 && kind != 0 && kind != 1 && kind != 3 && kind != 4) return false;
    // Written as a negation so that a lens that is not a number is refused along with zero and
    // negative ones.
    if ((kind == 3 || kind == 4) && !(lensLength > 0.0)) return false;
    ViewChange c{kind, OdGeVector3d(eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]),
                 OdGePoint3d(target[0], target[1], target[2]), lensLength};
    // Kind -1 uses neither direction nor target, which is why cmdPRTOFF may pass the same point
    // twice.
    if (kind != -1 && c.dir.isZeroLength()) return false;
    const bool modelSpace = sysVarInt("TILEMODE") != 0;
    if (!(modelSpace ? changeModelSpaceView(c) : changeLayoutView(c))) return false;
    // Kinds 0 and 1 leave the height and centre of the view alone, so a zoom to the extents brings
    // the model into the picture. Kinds 3 and 4 have set both themselves, and a zoom would undo
    // that.
    if (kind == 0 || kind == 1) {
        SysVarScope echo("CMDECHO", 0);
        gcedCommand(RTSTR, "_ZOOM", RTSTR, "_E", RTNONE);
        // The zoom changed the live viewport, so the table records are brought up to date again.
        if (modelSpace) gcedVports2VportTableRecords();
    }
    return true;
}

int readCameraView(const ads_name ent, CameraView& view)
{
    ParametricObjectData p;
    if (!readParametricObjectData(ent, p) || !p.isDefinition("TMS_PROS")) return 0;
    // A camera must carry each of these four parameters exactly once; otherwise the entity counts
    // as no camera.
    for (int n : {35, 36, 40, 41})
        if (p.count(n) != 1) return 0;
    view.eye[0] = p.position[0];
    view.eye[1] = p.position[1];
    view.eye[2] = p.parameter(35);
    const double h = p.rotation + gPi / 2.0;
    double d = p.parameter(36);
    view.kind = 4;
    // A distance under 1e-4 means that no front plane is wanted. The target then goes 100 setup
    // units away, with 1 as the unit when the setup has none, because a direction still needs a
    // length.
    if (d < 1e-4) {
        double unit = 0.0;
        if (!getSetupReal(kSetupSFTMTCM, unit)) unit = 1.0;
        d = unit * 100.0;
        view.kind = 3;
    }
    // Half the aperture gives the lens: 90 degrees has a tangent of 1 and a lens of 18, 60 degrees
    // about 0.577 and 31.2. An aperture of 0 has no lens and ends in -1.
    const double half = std::tan(gPi * p.parameter(40) / 180.0 / 2.0);
    if (!(std::fabs(half) >= gTolerance)) return -1;
    view.lens = 18.0 / half;
    // The distance is split by the tilt: 100 at 30 degrees reaches 86.6 in plan and 50 in height.
    // When nothing is left in plan the target stays straight above or below the eye.
    const double b = gPi * p.parameter(41) / 180.0, r = std::cos(b) * d;
    if (r < gTolerance) {
        view.target[0] = view.eye[0];
        view.target[1] = view.eye[1];
    } else {
        copyPoint(view.target, getPolarPoint(view.eye, h, r));
    }
    view.target[2] = std::sin(b) * d + view.eye[2];
    return 1;
}

void cmdPRT()
{
    if (paperSpaceActive()) {
        gcutPrintf("Non è possibile utilizzare questo comando nello spazio carta");
        return;
    }
    SetupPoint origin;
    getSetupPoint(103, origin);
    GeomPoint o{origin.x, origin.y, origin.z};
    const std::string prompt = "\nOrigine per le distanze dei piani di ritaglio<" + realText(o[0]) + "," +
                               realText(o[1]) + "," + realText(o[2]) + ">:";
    GeomPoint picked;
    const int st = gcedGetPoint(nullptr, prompt.c_str(), picked.data());
    if (st == RTNORM) {
        o = picked;
        // Each answer is stored at once, so cancelling a later prompt keeps the ones already given
        // as defaults for the next run.
        setSetupPoint(103, SetupPoint{o[0], o[1], o[2]});
    } else if (st != RTNONE) {
        return;
    }
    double d[2] = {0.0, 150.0};
    const char* const prompts[2] = {"\nDistanza +/- del primo piano di ritaglio<%s>:",
                                    "\nDistanza +/- del secondo piano di ritaglio<%s>:"};
    for (int i = 0; i < 2; ++i) {
        const int item = 104 + i;
        getSetupReal(item, d[i]);
        char text[256];
        std::snprintf(text, sizeof text, prompts[i], realText(d[i]).c_str());
        double value = 0.0;
        const int s = gcedGetReal(text, &value);
        if (s == RTCAN) return;
        if (s == RTNORM) {
            d[i] = value;
            setSetupReal(item, value);
        }
    }
    GeomPoint u{0, 0, 1};
    sysVarPoint("VIEWDIR", u.data());
    const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (len < kGeomEpsilon) return;
    GeomPoint p1, p2;
    for (int k = 0; k < 3; ++k) {
        // Both planes are set off from the origin along the unit view direction, positive towards
        // the viewer. Looking from above with 0 and 150 gives p1 at height 0 and p2 at height 150.
        p1[k] = o[k] + d[0] * u[k] / len;
        p2[k] = o[k] + d[1] * u[k] / len;
    }
    // p2 must be the plane nearer to the viewer because it becomes the eye; unswapped, the view
    // would turn round. Equal distances give coincident points, and setViewFromPoints then changes
    // nothing.
    if (d[0] > d[1]) swapPoints(p1, p2);
    setViewFromPoints(1, p2, p1, 0.0);
}

void cmdPRTOFF()
{
    if (paperSpaceActive()) {
        gcutPrintf("Non è possibile utilizzare questo comando nello spazio carta");
        return;
    }
    const GeomPoint origin{0, 0, 0};
    setViewFromPoints(-1, origin, origin, 0.0);
}

void cmdPROSP()
{
    if (paperSpaceActive()) {
        gcutPrintf("%s", kPaperSpaceLayout);
        return;
    }
    // Whatever ends the command early gives the layer back its state.
    const std::optional<bool> wasOn = layerOn(kCameraLayer);
    // Only a layer that existed and was off is switched off again.
    auto giveBack = [&] {
        if (wasOn && !*wasOn) setLayerVisibility(kCameraLayer, false, 0);
    };
    setLayerVisibility(kCameraLayer, true, 0);
    ads_name ent;
    for (;;) {
        GeomPoint pt;
        const int st = gcedEntSel("\nSelezionare apparecchio fotografico:", ent, pt.data());
        if (st == RTNORM) break;
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st == RTNONE || (st == RTERROR && sysVarInt("ERRNO") == 52)) {
            if (lastCamera(ent)) break;
            // Enter takes the last camera; without one, what the last entity would have met.
            ads_name last;
            gcutPrintf(gcdbEntLast(last) == RTNORM ? "\nOggetto non è un apparecchio fotografico"
                                                   : "\nNon è stato modificato l'apparecchio attuale");
        }
        giveBack();
        return;
    }
    CameraView view;
    const int r = readCameraView(ent, view);
    if (r <= 0) {
        gcutPrintf(r == 0 ? "\nOggetto non è un apparecchio fotografico" : "\nValore angolo apertura non valido");
        giveBack();
        return;
    }
    setViewFromPoints(view.kind, view.eye, view.target, view.lens);
    // After a camera has been read its layer goes off whatever its state was before, so that the
    // symbols do not show in the perspective.
    setLayerVisibility(kCameraLayer, false, 0);
}

void cmdSEZIONI()
{
    if (paperSpaceActive()) {
        gcutPrintf("%s", kPaperSpaceLayout);
        return;
    }
    // No flag forbids an empty answer, so Enter arrives as RTNONE and leads to the symbol pick
    // just like the keyword.
    gcedInitGet(0, "Selezione");
    GeomPoint p1;
    const int st = gcedGetPoint(nullptr, "\nPrimo punto della retta di sezione o [Selezionare oggetto sezione]:", p1.data());
    if (st == RTNONE || st == RTKWORD)
        sectionFromSymbol();
    else if (st == RTNORM)
        sectionFromLine(p1);
}
