/*
 * Recognises wall faces by entity type, layer and xdata, and lets the user pick one. The xdata
 * reader starts from defaults and overwrites only the items it finds with the expected type. The
 * entity check gathers type, layer and wall identifier from the drawing and leaves the verdict to
 * checkWallFaceData. The interactive pick runs that check on the entity hit and, if it fails, on
 * the entities in a small window around the point.
 */
#include "walls/faces/wall_faces.h"

#include <cstring>
#include <strings.h>

#include "common/geom.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

namespace {

// A pick that misses a wall face looks for one this far around it, in centimetres.
constexpr double kPickWindowReach = 5.0;

// The sizes are compared first, so a mere prefix does not match, and the bounded compare suits
// views that need not end in a null byte.
bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

const resbuf* findGroup(const resbuf* rb, int code)
{
    for (; rb; rb = rb->rbnext)
        if (rb->restype == code) return rb;
    return nullptr;
}

// The items of one application in an xdata list: the item after its 1001, or null.
const resbuf* appItems(const resbuf* rb, const char* app)
{
    // The returned item can already be the 1001 of the next application when this one has no
    // items, so callers must test its type before using it.
    for (; rb; rb = rb->rbnext)
        if (rb->restype == 1001 && rb->resval.rstring && equalNoCase(rb->resval.rstring, app)) return rb->rbnext;
    return nullptr;
}

} // namespace

int wallLayerIndexOf(std::string_view layerName, const std::vector<std::string>& wallLayers)
{
    // "EDFX2DMURI$A" loses its first four characters and everything from the "$", which leaves
    // "2DMURI"; with the list {"2DMURI"} the result is 0. A name without either part is compared
    // whole.
    std::string_view base = layerName;
    if (base.size() >= 4 && equalNoCase(base.substr(0, 4), "EDFX")) base.remove_prefix(4);
    if (auto d = base.find('$'); d != std::string_view::npos) base = base.substr(0, d);
    if (base.size() > 259) return -1;
    for (std::size_t i = 0; i < wallLayers.size(); ++i)
        if (equalNoCase(base, wallLayers[i])) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> currentWallLayerList() { return commonWallLayers(); }

int wallLayerIndexOfName(std::string_view layerName) { return wallLayerIndexOf(layerName, currentWallLayerList()); }

bool ensureWallTypeAppRegistered()
{
    // An application must be in the APPID table before xdata can be stored under its name. The
    // search hands back a list that has to be released even though only its existence matters.
    if (resbuf* rec = gcdbTblSearch("APPID", kWallTypeApp, 0)) {
        odutRelRb(rec);
        return true;
    }
    return gcdbRegApp(kWallTypeApp) == RTNORM;
}

WallFaceXdata readWallFaceXdata(const resbuf* list, int defaultEdgeVisibility)
{
    WallFaceXdata x;
    x.edgeVisibility = defaultEdgeVisibility;
    const resbuf* xd = findGroup(list, -3);
    if (!xd) return x;
    if (const resbuf* it = appItems(xd, kWall3dOptionsApp)) {
        x.hasDdmuro = true;
        // Items in order; the list ends at the next application.
        const resbuf* items[6] = {};
        int n = 0;
        for (; it && it->restype != 1001 && n < 6; it = it->rbnext) items[n++] = it;
        // Items are known by position and checked by type. One of the wrong type leaves its own
        // default and does not shift the others, and a short list such as 1040, 1040, 1070 sets
        // height, base and edge visibility only.
        if (n > 0 && items[0]->restype == 1040) x.height = items[0]->resval.rreal;
        if (n > 1 && items[1]->restype == 1040) x.base = items[1]->resval.rreal;
        if (n > 2 && items[2]->restype == 1070) x.edgeVisibility = items[2]->resval.rint;
        if (n > 3 && items[3]->restype == 1040) x.keepHeight = items[3]->resval.rreal;
        if (n > 4 && items[4]->restype == 1070) x.ddmuroExternal = items[4]->resval.rint;
        if (n > 5 && items[5]->restype == 1040) x.taper = items[5]->resval.rreal;
        // This must come before the wall-type application is read, whose own flag, when present,
        // replaces the value.
        x.externalSide = x.ddmuroExternal;
    }
    if (const resbuf* it = appItems(xd, kWallTypeApp); it && it->restype == 1000) {
        x.wallType = it->resval.rstring ? it->resval.rstring : "";
        // The flag counts only directly behind the type name; otherwise typeExternalGiven stays
        // false and callers can fall back on another source.
        if (it->rbnext && it->rbnext->restype == 1070) {
            x.externalSide = it->rbnext->resval.rint;
            x.typeExternalGiven = true;
        }
    }
    if (const resbuf* it = appItems(xd, kWallIdentifierApp); it && it->restype == 1040) x.wallId = it->resval.rreal;
    if (const resbuf* it = appItems(xd, "EDFX12CAD$_$TIPOM3DAUTOMATICO-"); it && it->restype == 1070)
        x.auto3dType = it->resval.rint;
    return x;
}

bool isWallFaceEntity(const ads_name entity, const char* kind, bool levelCheck, double& level, bool refuseIdentified,
                      bool printMessage)
{
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>(kWallIdentifierApp);
    resbuf* list = gcdbEntGetX(entity, &apps);
    if (!list) return false;
    const resbuf* type = findGroup(list, 0);
    const resbuf* layer = findGroup(list, 8);
    // Only the identifier application was requested, so no other xdata is in the list. It counts
    // as present when at least one item follows its name.
    bool identified = appItems(findGroup(list, -3), kWallIdentifierApp) != nullptr;
    WallFaceCheck c = checkWallFaceData(type && type->resval.rstring ? type->resval.rstring : "", kind,
                                        layer && layer->resval.rstring ? layer->resval.rstring : "", identified,
                                        refuseIdentified, levelCheck, level, storeyLayersOff(), currentWallLayerList());
    // The type and layer pointers lead into this list, so they are used up before it is released;
    // from here on only the check's result is read.
    odutRelRb(list);
    if (!c.ok && printMessage && !c.message.empty()) gcutPrintf("%s", c.message.c_str());
    // The level is written only on success, so a failed LINE test leaves it intact for the ARC
    // test that may follow.
    if (c.ok) level = c.level;
    return c.ok;
}

void crossingWindowAround(const GeomPoint& point, double reach, GeomPoint& upperLeft, GeomPoint& lowerRight)
{
    // The corners lie at 135 and -45 degrees. A reach of 5 moves each about 3.54 along both axes,
    // so the square's side is about 7.07.
    upperLeft = getPolarPoint(point, 0.75 * gPi, reach);
    lowerRight = getPolarPoint(point, -0.25 * gPi, reach);
}

int pickWallFaceNearPoint(const char* kind, const char* prompt, ads_name entity, double& level, bool levelCheck,
                          const char* keywords, double* pickedPoint, std::string* keyword)
{
    const bool all = std::strcmp(kind, "TUTTO") == 0;
    auto passes = [&](const ads_name e) {
        if (all)
            return isWallFaceEntity(e, "LINE", levelCheck, level, false) ||
                   isWallFaceEntity(e, "ARC", levelCheck, level, false);
        return isWallFaceEntity(e, kind, levelCheck, level, false);
    };
    for (;;) {
        // The keywords hold for the next input call only and are set again on every turn of the
        // loop.
        gcedInitGet(0, keywords);
        GeomPoint pt{0, 0, 0};
        int rc = gcedEntSel(prompt, entity, pt.data());
        if (rc == RTERROR) {
            // This is the only way back to the prompt; any other RTERROR ends the pick with -3.
            if (sysVarInt("ERRNO") == 7) continue;
            return -3;
        }
        if (rc == RTKWORD) {
            std::string text;
            gcedGetInput(text);
            if (text.size() > 259) text.resize(259);
            if (keyword) *keyword = text;
            return -1;
        }
        if (rc == RTCAN) return -2;
        if (rc != RTNORM) return -3;
        GeomPoint snapped;
        if (gcedOsnap(pt.data(), "_NEAR", snapped.data()) == RTNORM) pt = snapped;
        // The point is handed out before the entity is checked, so the caller has it even when the
        // result is 0. If the snap fails it is the raw pick.
        if (pickedPoint) copyPoint(pickedPoint, pt);
        if (passes(entity)) return 1;
        // The reach is scaled by the drawing's factor; 0.01 gives a reach of 0.05. A missing, zero
        // or negative factor falls back to 1, so the window cannot collapse to a point.
        double unit = 1.0;
        if (!getSetupReal(kSetupSFTMTCM, unit) || !(unit > 0.0)) unit = 1.0;
        GeomPoint c1, c2;
        crossingWindowAround(pt, kPickWindowReach * unit, c1, c2);
        ads_name ss;
        if (gcedSSGet("_C", c1.data(), c2.data(), nullptr, ss) != RTNORM) return 0;
        int32_t n = 0;
        gcedSSLength(ss, &n);
        int found = 0;
        for (int32_t i = 0; i < n && !found; ++i) {
            ads_name e;
            if (gcedSSName(ss, i, e) == RTNORM && passes(e)) {
                // The pick left the refused entity in the output; the first face in the window
                // that passes replaces it. When none passes, the refused one stays there, so the
                // entity is meaningful only with a result of 1.
                entity[0] = e[0];
                entity[1] = e[1];
                found = 1;
            }
        }
        gcedSSFree(ss);
        return found;
    }
}
