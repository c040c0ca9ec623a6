// Hatching an existing roof element again (TCOP) and points on a pitch's plane joined by lines
// on the construction layer (TPFALDA).
#include <cmath>
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_layers.h"
#include "roofs/falda.h"
#include "roofs/falda_xdata.h"

// Renews the pattern hatch of a roof element and finds where lines through picked points pierce a
// pitch's plane. Both commands pick an entity with pickEntity and read its xdata header with
// headerOf, asking again until the header fits. The hatch command takes the settings stored with
// the element, or chooses defaults by its flags and shape, and hands them to generatePatternHatch.
// The other calls lineMeetsPitchPlane for each pair of points and joins successive results with
// LINE entities.
void cmdTCOP();
void cmdTPFALDA();

namespace {

constexpr const char* kMsgNotRoof = "\nL'oggetto selezionato non è un elemento di copertura";

// Asks until an entity is picked (a missed pick asks again); false on cancel or error.
bool pickEntity(const char* prompt, ads_name e)
{
    for (;;) {
        double pt[3];
        const int rc = gcedEntSel(prompt, e, pt);
        if (rc == RTNORM) return true;
        if (rc == RTCAN || sysVarInt("ERRNO") != 7) return false;
    }
}

// The xdata chain passes to x and is freed with the caller's variable; an element without this
// application's data gives a default header.
FaldaHeader headerOf(const ads_name e, OdRbList& x)
{
    x.reset(getEntityXdata(e, kAppVFalda));
    return x ? readFaldaHeader(findXdataApp(x.get(), kAppVFalda)) : FaldaHeader{};
}

} // namespace

// Puts p + t (q - p) into the plane's equation and solves for t. With the plane z = 3 (a = b = 0,
// c = 1, d = -3), p at z 0 and q straight above at z 1, den is 1 and t is 3. The result then lies
// beyond q: t is not held to 0..1, nor the point to the outline.
bool lineMeetsPitchPlane(const ads_name element, const GeomPoint& p, const GeomPoint& q, GeomPoint& out)
{
    OwnedVertexList outline(readFaldaOutlinePoints(element));
    double a, b, c, d;
    if (!outline || !computePolygonPlane(outline.get(), &a, &b, &c, &d) || std::fabs(c) < kGeomEpsilon) return false;
    const GeomPoint u{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double den = a * u[0] + b * u[1] + c * u[2];
    // Near zero, the line runs parallel to the plane or p and q coincide, and t cannot be
    // computed; out is left unchanged.
    if (std::fabs(den) < kGeomEpsilon) return false;
    const double t = -(a * p[0] + b * p[1] + c * p[2] + d) / den;
    out = {p[0] + t * u[0], p[1] + t * u[1], p[2] + t * u[2]};
    return true;
}

void cmdTCOP()
{
    ads_name e;
    CFALDA f;
    double level = 0;
    for (;;) {
        if (!pickEntity("\nSelezionare elemento copertura o profilo a cui applicare il tratteggio:", e)) return;
        OdRbList x;
        if (headerOf(e, x).hasName && readFaldaFromInsert(e, f, level)) break;
        gcutPrintf("%s", kMsgNotRoof);
    }
    if (!f.rings || countListNodes(f.rings->head) <= 2) return;
    std::string layer = f.hatchText, pattern = f.patternName;
    double angle = f.hatchAngle, scale = f.hatchScale;
    int kind = f.hatchMode;
    // A nonzero mode means the element carries its own hatch settings. They are used again, and
    // the old hatch is erased first so that the new one does not lie over it.
    if (kind != 0) {
        if (f.hatchEntity[0] || f.hatchEntity[1]) gcdbEntDel(f.hatchEntity);
    } else {
        bool sloped = false;
        for (const VertexNode* v = f.rings->head; v; v = v->next)
            sloped = sloped || std::fabs(v->z - f.rings->head->z) > kGeomEpsilon;
        // This flag is tested before the slope, so it decides even when the heights of the
        // vertices differ.
        if (f.flag16) {
            kind = kHatchProfile;
            layer = getSetupStringOr(300, "3DMPIEDI");
            pattern = getSetupStringOr(303, "AR-HBONE");
            angle = getSetupRealOr(306, 0.0);
            scale = getSetupRealOr(307, 0.1);
        } else if (sloped) {
            kind = kHatchSlopedElement;
            layer = getSetupStringOr(40, "TETTI");
            pattern = getSetupStringOr(39, "COPPO");
            angle = getSetupRealOr(43, 0.0);
            scale = getPrintScaleFactor(8);
        } else {
            kind = kHatchHorizontalElement;
            layer = getSetupStringOr(31, "SOLAI");
            if (f.flag1) getStoreyLayerName(layer, level);
            pattern = getSetupStringOr(34, "ANGLE");
            angle = getSetupRealOr(35, 0.0);
            scale = getPrintScaleFactor(7);
        }
    }
    generatePatternHatch(f.rings, layer, angle, scale, f.verticalThickness(), pattern, kind, f.thickness);
}

void cmdTPFALDA()
{
    std::string layer = getSetupStringOr(188, "LCOSTRUZIONE");
    ads_name e;
    for (;;) {
        if (!pickEntity("\nSelezionare falda sulla quale trovare i punti e disegnare le linee:", e)) return;
        OdRbList x;
        const FaldaHeader h = headerOf(e, x);
        // The flag word must be present here, and values of 16 or more are refused.
        if (h.hasName && h.hasFlagWord && h.flagWord < 16) break;
        gcutPrintf("%s", kMsgNotRoof);
    }
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (!ensureLayerExists(layer, defs, false, 0.0, true, nullptr)) return;
    bool havePrevious = false;
    GeomPoint previous{0, 0, 0};
    for (;;) {
        double a[3], b[3];
        int rc = gcedGetPoint(nullptr, "\nSelezione primo punto:", a);
        if (rc == RTNONE || rc == RTCAN) return;
        if (rc != RTNORM) continue;
        for (;;) {
            // Set before every request, because it holds for the next one only.
            gcedInitGet(RSG_NONULL, nullptr);
            rc = gcedGetPoint(a, "\nSelezione secondo punto:", b);
            if (rc == RTCAN) return;
            if (rc != RTNORM) continue;
            if (!arePointsCoincident({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, 1)) break;
            gcutPrintf("\nIl secondo punto non può essere coincidente con il primo:");
        }
        GeomPoint at;
        if (!lineMeetsPitchPlane(e, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}, at)) {
            gcutPrintf("\nIl segmento non individua un punto sulla falda!");
            // The previous point stays as it was, so the next good point is joined to the last
            // good one.
            continue;
        }
        // The first point found is only remembered; three good points give two lines.
        if (havePrevious) {
            OdRbList line(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, static_cast<short>(256), 39, 0.0, 10,
                                        previous.data(), 11, at.data(), RTNONE));
            gcdbEntMake(line.get());
        }
        previous = at;
        havePrevious = true;
    }
}
