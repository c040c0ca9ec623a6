/*
 * Turns the scanned faces of one section view into shadow polygons and those polygons into
 * hatches. runShadowStage groups the faces by plane, has the groups' shadows computed along the
 * light and leaves the result and the light's angle in the view; addShadowFills reads both later,
 * so it must run after the stage. A user break during the stage sets the view's cancelled flag and
 * returns before the stored shadows are replaced.
 */
#include "views3d/shadows/shadow_stage.h"

#include <cmath>

#include "common/geom.h"
#include "common/hostutil.h"
#include "common/matrix4x4.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbHatch.h"
#include "host/gced.h"
#include "common/textline.h"
#include "projectdata/hatch_service.h"
#include "projectdata/layer_defs.h"
#include "projectdata/settings_objects.h"
#include "views3d/sections/sezione.h"
#include "views3d/shadows/shadow_planes.h"
#include "views3d/shadows/shadow_projection.h"

namespace sections {

namespace {

std::vector<std::string> excludedShadowLayers()
{
    std::vector<std::string> out;
    if (EDFX_LAYEROMBRA* o = openLayerOmbraObject()) {
        out = o->list();
        // The names are already copied into out, since o must not be used once it is closed.
        o->close();
    }
    return out;
}

// The colour LAYERC.DEF gives the layer (read afresh), 8 when it defines none. The fill layer
// already carries the name the definitions give it, so a definition's layer name counts as well
// as its generic name.
int definedLayerColour(const std::string& layer)
{
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    // The whole table is searched by generic name first, so a generic match further down wins over
    // a layer-name match higher up.
    for (const AA_LAYERC& d : defs)
        if (!d.isCategoryLine() && equalsNoCase(d.genericName, layer)) return d.colour;
    for (const AA_LAYERC& d : defs)
        if (!d.isCategoryLine() && !d.layerName.empty() && equalsNoCase(d.layerName, layer)) return d.colour;
    return 8;
}

OdDbHatch::GradientColor gradientColour(double value, int index)
{
    // Index 0 becomes 255 and anything else outside 1..255 becomes 7, so 300 and -3 both give 7.
    if (index < 1 || index > 255) index = index == 0 ? 255 : 7;
    return {value, static_cast<int16_t>(index), static_cast<int32_t>(gcedGetRGB(index) & 0xFFFFFF)};
}

} // namespace

void runShadowStage(CSezione& e)
{
    std::vector<ShadowPlaneGroup> groups = buildShadowPlaneGroups(e.lists.scanFaces, excludedShadowLayers());
    // The grouping takes no meter, so a break made during it is picked up here.
    if (gcedUsrBrk()) {
        e.cancelled = true;
        return;
    }
    const ShadowMeter meter = [&e](const char* label, int position) {
        if (label) e.startProgress(label);
        return e.setProgress(position) && !e.cancelled;
    };
    ShadowResult r = computeShadows(groups, e.V, e.settings.lightDirection, meter);
    // Restored before the cancelled test, so both ways out leave the status bar as it was.
    e.restoreStatusBar();
    if (r.cancelled) {
        e.cancelled = true;
        return;
    }
    e.shadowGroups = std::move(r.groups);
    // transformPoint moves points, not directions, so the origin goes through V as well: a
    // translation in V shifts both ends alike and drops out of the angle from o to l.
    const double origin[3] = {0, 0, 0};
    const double light[3] = {e.settings.lightDirection.x, e.settings.lightDirection.y, e.settings.lightDirection.z};
    double o[3], l[3];
    transformPoint(&e.V, origin, o);
    transformPoint(&e.V, light, l);
    e.lightAngle = gcutAngle(o, l);
}

void addShadowFill(const std::string& blockName, const std::vector<ShadowVertex>& polygon, const std::string& layer,
                   const std::string& pattern, double scale, double angleDegrees, int colour, ShadowColouring colouring,
                   ShadowFillKind kind, double gradientAngle, int firstGradientColour)
{
    if (polygon.size() < 3) return;
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    // With colouring by plane the group number arrives here, so groups numbered above 255 share
    // colour 255.
    if (colour <= 0 || colour > 255) colour = 255;
    OdSmartPtr<OdDbHatch> h = OdDbHatch::createObject();
    h->setDatabaseDefaults(db);
    if (db->getLayerId(layer).isNull()) db->getOrCreateLayer(layer);
    h->setLayer(layer, db);
    h->setAssociative(false);
    h->setElevation(0.0);
    if (kind == ShadowFillKind::Gradient) {
        h->setHatchObjectType(OdDbHatch::kGradientObject);
        h->setGradient(OdDbHatch::kPreDefinedGradient, "LINEAR");
        h->setGradientAngle(gradientAngle);
        // Gradient stops carry explicit colours and cannot follow the layer, so colouring by layer
        // looks the layer's colour up in the definitions.
        const int last = colouring == ShadowColouring::ByPlane ? colour : definedLayerColour(layer);
        h->setGradientColors({gradientColour(0.0, firstGradientColour), gradientColour(1.0, last)});
    } else {
        h->setPatternScale(scale > 0.0 && std::isfinite(scale) ? scale : 1.0);
        h->setPatternAngle(std::isfinite(angleDegrees) ? angleDegrees * gPi / 180.0 : 0.0);
        h->setHatchStyle(OdDbHatch::kNormal);
        h->setPattern(hasPatternFile(pattern) ? OdDbHatch::kCustomDefined : OdDbHatch::kPreDefined, pattern);
        if (colouring == ShadowColouring::ByPlane) h->setColorIndex(static_cast<int16_t>(colour));
    }
    std::vector<OdGePoint2d> pts;
    for (const ShadowVertex& v : polygon) pts.push_back({v.x, v.y});
    // The first point is repeated to close the loop. Bridge edges stay in: the outline runs in and
    // out along them, which keeps holes unfilled.
    pts.push_back(pts.front());
    if (h->appendLoop(OdDbHatch::kExternal, pts, {}) != eOk || h->evaluateHatch() != eOk) return;
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    // An unknown block name ends in an id that cannot be opened, and then nothing is appended.
    const OdDbObjectId recId = bt.openStatus() == eOk ? bt->getAt(blockName) : OdDbObjectId();
    OdDbObjectPointer<OdDbBlockTableRecord> rec(recId, OdDb::kForWrite);
    OdDbObjectId id;
    if (rec.openStatus() == eOk && rec->appendOdDbEntity(id, h.get()) == eOk) h->close();
}

void addShadowFills(CSezione& e, const std::string& blockName)
{
    if (!e.shadows || !e.settings.shadowFills) return;
    const SectionSettings& s = e.settings;
    // One hatch for each polygon; the polygons of a group share its number as colour index.
    for (const ShadowGroup& g : e.shadowGroups)
        for (const ShadowPolygon& p : g.polygons)
            addShadowFill(blockName, p.vertices, e.shadowFillLayer, s.shadowPattern, s.shadowPatternScale,
                          s.shadowPatternAngle, g.number, s.shadowColour ? ShadowColouring::ByPlane : ShadowColouring::Layer,
                          s.shadowGradient ? ShadowFillKind::Gradient : ShadowFillKind::Pattern, e.lightAngle,
                          s.shadowSecondColour);
}

} // namespace sections
