// IFCOUT and CREAIFC: the model built from the drawing storey by storey, then written once.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "projectdata/wallutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "interchange/ifc/ifc_export.h"
#include "interchange/ifc/ifc_setup.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "roofs/falda.h"
#include "rooms/room_calc.h"
#include "stairs/stair_record.h"
#include "walls/facade/facciate.h"

namespace {

using EntityKey = std::pair<std::int64_t, std::int64_t>;
EntityKey keyOf(const ads_name e) { return {e[0], e[1]}; }
struct EntityKeyHash {
    std::size_t operator()(const EntityKey& k) const
    {
        return std::hash<std::int64_t>()(k.first) ^ (std::hash<std::int64_t>()(k.second) * 0x9E3779B97F4A7C15ull);
    }
};

// The block references no specialised pass has taken: in drawing order, taken out in O(1).
class InsertPool {
public:
    InsertPool()
    {
        ads_name ss;
        if (!selectAllOfType("INSERT", false, ss)) return;
        forEachInSelectionAndFree(ss, [&](const ads_name e) { order_.push_back(keyOf(e)); });
        left_.insert(order_.begin(), order_.end());
    }
    const std::vector<EntityKey>& all() const { return order_; }
    bool has(const ads_name e) const { return left_.count(keyOf(e)) != 0; }
    void take(const ads_name e) { left_.erase(keyOf(e)); }
    template <class Fn>
    void forEachLeft(Fn&& fn) const
    {
        for (const EntityKey& k : order_)
            if (left_.count(k)) {
                ads_name e = {k.first, k.second};
                fn(e);
            }
    }

private:
    std::vector<EntityKey> order_;
    std::unordered_set<EntityKey, EntityKeyHash> left_;
};

// The meter of the status bar, cycling 1..20 while the work goes on.
class Progress {
public:
    Progress() { gcedSetStatusBarProgressMeter(kMsgIfcProgress, 0, 20); }
    ~Progress() { gcedRestoreStatusBar(); }
    // True once the user broke off: nothing is written after that.
    bool step()
    {
        pos_ = pos_ >= 20 ? 1 : pos_ + 1;
        gcedSetStatusBarProgressMeterPos(pos_);
        if (!cancelled && gcedUsrBrk()) cancelled = true;
        return cancelled;
    }
    void reset() { pos_ = 1; }
    bool cancelled = false;

private:
    int pos_ = 0;
};

bool hasXdata(const ads_name e, const char* app)
{
    OdRbList xd(getEntityXdata(e, app));
    return xd.get() && findXdataApp(xd.get(), app);
}

// The drawing's storeys brought up to date from the layers (a storey a layer names is added);
// the export takes them highest first, levels within the tolerance as one storey. The table
// itself is only added to: sorting it would drop a storey whose level another one has.
AAR_PIANI updatedStoreys()
{
    AAR_PIANI copy;
    if (EDFX_PIANI* p = openPianiObject(false)) {
        AAR_PIANI& t = p->storeysForWrite();
        rebuildFromLayerTable(t);
        copy = t;
        p->close();
    }
    std::stable_sort(copy.begin(), copy.end(), [](const AA_PIANO& a, const AA_PIANO& b) { return a.level > b.level; });
    AAR_PIANI merged;
    for (const AA_PIANO& s : copy)
        if (merged.empty() || !isNearlyEqual(merged.back().level, s.level, gTolerance)) merged.push_back(s);
    return merged;
}

// The storey of an entity's floor level, or none.
IfcStoreyRec* storeyOf(CIfcFile& model, const ads_name e, bool stairRule)
{
    double level = 0.0;
    if (!getEntityFloorLevel(e, level, nullptr, stairRule)) return nullptr;
    return model.findStorey(level);
}

bool writeModel(const CIfcFile& model, const std::string& path, bool selectionOnly)
{
    const CIfcFile::OpenFailure r = model.writeFile(path, selectionOnly);
    if (r == CIfcFile::OpenFailure::Open) {
        gcutPrintf(kMsgIfcCannotOpen, path.c_str());
        return false;
    }
    if (r == CIfcFile::OpenFailure::Write) {
        gcutPrintf(kMsgIfcWriteFailed, path.c_str());
        return false;
    }
    gcutPrintf(kMsgIfcWritten, path.c_str());
    return true;
}

// Where the file goes when the settings give no path: the user chooses, starting from the
// drawing's folder and name.
bool askOutputPath(std::string& path)
{
    std::string def = sysVarString("DWGPREFIX") + sysVarString("DWGNAME");
    if (def.size() > 4 && def[def.size() - 4] == '.') def.resize(def.size() - 4);
    resbuf* chosen = nullptr;
    const int r = gcedGetFileNavDialog("File IFC", def.c_str(), "IFC", "Export ifc", 1, &chosen);
    bool ok = r == RTNORM && chosen && chosen->restype == RTSTR && chosen->resval.rstring;
    if (ok) path = chosen->resval.rstring;
    if (chosen) odutRelRb(chosen);
    return ok && !path.empty();
}

// The settings (the defaults kept when they cannot be read) and the storeys.
void startModel(CIfcFile& model, AAR_PIANI& storeys)
{
    (void)model.loadSettings();
    storeys = updatedStoreys();
}

void exportWholeDrawing(CIfcFile& model, const AAR_PIANI& storeys, Progress& progress)
{
    InsertPool pool;

    C_WALLMODELDEFMURI walls;
    walls.readDrawingSettings();
    for (const AA_PIANO& s : storeys) {
        progress.step();
        if (addFloorLevelWithFaces(walls, s.level, true)) walls.pairFacesIntoWalls(s.level);
        model.addStorey(s.level, s.height);
    }
    std::set<OpeningKey> filled;
    for (IfcStoreyRec& storey : model.storeys) {
        progress.step();
        WallModelLevel* level = walls.findLevel(storey.floorLevel);
        if (!level) continue;
        StoreyCoveringPlanes covering(storey.floorLevel);
        for (const MuroRec* w = level->walls; w; w = w->next) {
            if (!w->faceA || w->faceA->kind != 1) continue; // arc walls are not exported
            addWall(model, storey, *w, storey.floorLevel, storey.storeyHeight, filled, covering);
            for (const AperturaTag* t = w->openings; t; t = t->next)
                if (t->kind != kAperturaArc) pool.take(openingEntity(*t));
        }
    }

    if (progress.cancelled) return;
    // Roofs and slabs.
    pool.forEachLeft([&](const ads_name e) {
        if (!hasXdata(e, kAppVFalda)) return;
        progress.step();
        pool.take(e);
        double level = 0.0;
        if (getEntityFloorLevel(e, level, nullptr, false)) addSlab(model, e, model.findStorey(level), "FLOOR");
        else addSlab(model, e, nullptr, "ROOF");
    });
    // Stair symbols, then stairs.
    pool.forEachLeft([&](const ads_name e) {
        const int cls = getParametricObjectClassCode(e);
        if (cls != 14 && cls != 15) return;
        double level = 0.0;
        if (!getEntityFloorLevel(e, level, nullptr, false)) return;
        progress.step();
        pool.take(e);
        addStair(model, e, model.findStorey(level), true);
    });
    pool.forEachLeft([&](const ads_name e) {
        if (!hasXdata(e, kAppModeScaleRecord)) return;
        double level = 0.0;
        if (!getEntityFloorLevel(e, level, nullptr, true)) return;
        progress.step();
        pool.take(e);
        // A stair whose level is no storey's stands in the building.
        addStair(model, e, model.findStorey(level), false);
    });

    if (progress.cancelled) return;
    // Rooms: the labels of each storey around their contours.
    std::vector<std::pair<EntityKey, double>> labels; // with the floor level of their layer
    pool.forEachLeft([&](const ads_name e) {
        double level = 0.0;
        if (hasXdata(e, kAppRoomLabel) && getEntityFloorLevel(e, level, nullptr, false))
            labels.emplace_back(keyOf(e), level);
    });
    if (!labels.empty()) {
        for (const AA_PIANO& s : storeys) {
            progress.step();
            IfcStoreyRec* storey = model.findStorey(s.level);
            if (!storey) continue;
            CFACCIATE graph;
            bool built = false;
            for (const auto& [k, level] : labels) {
                ads_name e = {k.first, k.second};
                // Labels of this storey within the tolerance, as every level comparison is made.
                if (!pool.has(e) || !isNearlyEqual(level, s.level, gTolerance)) continue;
                CIfcFile::RoomValues room;
                if (!readRoomValues(e, room)) continue;
                OdRbList data(gcdbEntGet(e));
                const resbuf* p = findResbufByCode(data.get(), 10);
                if (!p) continue;
                pool.take(e);
                if (!built) {
                    graph.joinTolerance = 100 * gTolerance;
                    buildRoomGraph(graph, s.level);
                    graph.storeyHeight = s.height;
                    built = true;
                }
                const double at[3] = {p->resval.rpoint[0], p->resval.rpoint[1], s.level};
                VertexNode* contour = graph.findContourAroundPoint(at);
                for (VertexNode* v = contour; v; v = v->next) room.contour.emplace_back(v->x, v->y, 0.0);
                freeVertexList(contour);
                if (room.contour.size() < 3) continue; // no closed contour: no footprint to show
                model.addSpaceRecord(*storey, room);
            }
        }
    }

    if (progress.cancelled) return;
    pool.forEachLeft([&](const ads_name e) {
        if (!progress.step()) addGenericElement(model, e, storeyOf(model, e, true));
    });
}

} // namespace

void cmdIFCOUT()
{
    gIfcEntityCounter = 0;
    CIfcFile model;
    AAR_PIANI storeys;
    startModel(model, storeys);
    std::string path = model.header.outputPath;
    Progress progress;
    exportWholeDrawing(model, storeys, progress);
    if (progress.cancelled) {
        gcutPrintf("%s", kMsgIfcCancelled);
        return;
    }
    if (path.empty()) {
        if (!askOutputPath(path)) return;
        model.header.fileName = splitIfcPath(path).name;
    }
    writeModel(model, path, false);
}

void cmdCREAIFC()
{
    std::vector<OdDbObjectId> chosen;
    if (selectObjects(chosen, "\nSelezionare oggetti da esportare:",
                      "\nSelezionare oggetti da rimuovere dal set di selezione:") != RTNORM ||
        chosen.empty())
        return;
    std::string path;
    if (!askOutputPath(path)) return;
    gIfcEntityCounter = 0;
    CIfcFile model;
    AAR_PIANI storeys;
    startModel(model, storeys);
    model.header.outputPath = path;
    model.header.fileName = splitIfcPath(path).name;
    Progress progress;
    for (const AA_PIANO& s : storeys) model.addStorey(s.level, s.height);
    progress.reset();
    for (const OdDbObjectId& id : chosen) {
        ads_name e;
        if (gcdbGetAdsName(e, id) != eOk) continue;
        if (progress.step()) {
            gcutPrintf("%s", kMsgIfcCancelled);
            return;
        }
        addGenericElement(model, e, storeyOf(model, e, true));
    }
    writeModel(model, path, true);
}
