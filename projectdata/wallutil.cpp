/*
 * Answers questions about storey levels and wall faces by reading entity lists and passing type,
 * layer name and xdata to the storey-layer rules. checkWallEntity and keepFreeLinesAndArcs use the
 * same rule from opposite sides: the first accepts a wall face, the second throws it out of the
 * set. wallLayerNamesOfLevel turns the common wall layers into those of one storey, and
 * selectOnWallLayers gathers entities over these names.
 */
#include "projectdata/wallutil.h"

#include <string>
#include <utility>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/settings_link.h"
#include "projectdata/storey_layers.h"
#include "projectdata/storey_stairs.h"

namespace {

// A missing group and a null string both come back as empty text. The result is a copy and
// outlives the list.
std::string textOf(resbuf* list, int code)
{
    resbuf* rb = findResbufByCode(list, code);
    return rb && rb->resval.rstring ? rb->resval.rstring : std::string();
}

bool hasXdata(const ads_name ent, const char* app)
{
    OdRbList l(getEntityXdata(ent, app));
    return static_cast<bool>(l);
}

// The application list that asks for the xdata of every application.
OdRbList allApps()
{
    OdRbList all(odutNewRb(1001));
    odutSetRbString(all.get(), "*");
    return all;
}

} // namespace

int getEntityFloorLevel(const ads_name ent, double& level, std::string* suffix, bool stair)
{
    level = 0.0;
    // A stair is recognised by its xdata, and its level comes from the parts of its block instead
    // of its own layer. The result is 1 even when no part lies on a storey layer; `level` is then
    // 0.
    if (stair && hasXdata(ent, kAppModeScale)) {
        getOrSetStairFloorLevel(ent, level, 0, 0.0);
        if (suffix) suffix->clear();
        return 1;
    }
    OdRbList l(gcdbEntGet(ent));
    if (!l) return 0;
    return parseStoreyLayerName(textOf(l.get(), 8), level, suffix);
}

int getOrSetStairFloorLevel(const ads_name ent, double& level, int mode, double newLevel)
{
    // The stair's parts move to layers made from the layer definitions, as every storey layer.
    return getOrSetStairFloorLevel(objectIdOf(ent), level, mode, newLevel) ? 1 : 0;
}

int checkWallEntity(const ads_name ent, std::string_view type, bool print, double& level, bool levelCheck,
                    bool refuseConstructionLines)
{
    // The xdata has to be asked for, since the construction-line mark looked up below is found
    // there.
    OdRbList l(gcdbEntGetX(ent, allApps().get()));
    if (!l) return 0;
    const bool construction = findXdataApp(l.get(), kAppRectangLine) != nullptr;
    WallFaceCheck c =
        checkWallFaceData(textOf(l.get(), 0), type, textOf(l.get(), 8), construction, refuseConstructionLines,
                          levelCheck, level, storeyLayersOff(), commonWallLayers());
    level = c.level;
    if (!c.ok && print && !c.message.empty()) gcutPrintf("%s", c.message.c_str());
    return c.ok ? 1 : 0;
}

void keepFreeLinesAndArcs(const ads_name ss)
{
    // The settings are read once for the whole set, and each entity's list once.
    const bool off = storeyLayersOff();
    const std::vector<std::string> wallLayers = commonWallLayers();
    const OdRbList all = allApps();
    std::vector<std::pair<int64_t, int64_t>> drop;
    forEachSetMember(ss, [&](const ads_name e) {
        // An entity whose list cannot be read gets an empty type, fails both type tests and leaves
        // the set.
        OdRbList l(gcdbEntGetX(e, all.get()));
        const std::string type = l ? textOf(l.get(), 0) : std::string();
        const bool isLine = equalsNoCase(type, "LINE");
        bool keep = isLine || equalsNoCase(type, "ARC");
        if (keep && isLine) {
            resbuf* a = findResbufByCode(l.get(), 10);
            resbuf* b = findResbufByCode(l.get(), 11);
            keep = a && b && !arePointsCoincident(a->resval.rpoint, b->resval.rpoint, 0);
        }
        if (keep) {
            const bool construction = findXdataApp(l.get(), kAppRectangLine) != nullptr;
            // The entity's own type is also passed as the wanted one, so the type cannot cause a
            // refusal. The level check is off too: a wall face of whatever storey is dropped.
            keep =
                !checkWallFaceData(type, type, textOf(l.get(), 8), construction, false, false, 0.0, off, wallLayers).ok;
        }
        // Removals wait until the walk is over, so the set does not change while it is being read.
        if (!keep) drop.push_back({e[0], e[1]});
    });
    for (const auto& d : drop) {
        ads_name e = {d.first, d.second};
        gcedSSDel(e, ss);
    }
}

std::vector<std::string> wallLayerNamesOfLevel(double level)
{
    std::vector<std::string> names = commonWallLayers();
    if (!storeyLayersOff())
        for (std::string& layer : names) getStoreyLayerName(layer, level);
    return names;
}

int selectOnWallLayers(std::string_view type, ads_name ss, double level, bool print)
{
    if (gcedSSAdd(nullptr, nullptr, ss) != RTNORM) return 0;
    for (const std::string& layer : wallLayerNamesOfLevel(level)) {
        ads_name part;
        if (!selectAllOfTypeOnLayer(type, layer, false, part, false)) continue;
        // The entities move into the caller's set and the partial set is freed here.
        forEachInSelectionAndFree(part, [ss](const ads_name e) { gcedSSAdd(e, ss, ss); });
    }
    int32_t total = 0;
    gcedSSLength(ss, &total);
    if (total > 0) return 1;
    // The empty set is freed before returning 0, so the caller has a set to free only after a 1.
    gcedSSFree(ss);
    if (print) {
        const std::string msg = "\nNon ci sono entita " + std::string(type) + " sui layer dei muri";
        gcutPrintf("%s", msg.c_str());
    }
    return 0;
}
