#include "wall_line_watch.h"

#include <algorithm>
#include <unordered_map>

#include "common/entity_change_watch.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "walls/faces/wall_faces.h"

namespace {

constexpr double kTiny = kWallTiny; // the whole sweep's measure

class LineWatch : public EntityChangeWatch {
public:
    explicit LineWatch(OdDbDatabase* db) : EntityChangeWatch(db) {}

    void objectOpenedForModify(const OdDbDatabase*, const OdDbObject* o) override
    {
        if (auto* r = odrxCastPtr<OdDbLayerTableRecord>(o)) m_layerNames[o->objectId()] = r->getName();
    }
    void objectModified(const OdDbDatabase* db, const OdDbObject* o) override
    {
        // Only a renamed layer can bring LINEs that did not change onto wall layers.
        if (auto* r = odrxCastPtr<OdDbLayerTableRecord>(o)) {
            auto was = m_layerNames.find(o->objectId());
            if (was == m_layerNames.end() || was->second != r->getName()) m_swept.clear();
            if (was != m_layerNames.end()) m_layerNames.erase(was);
            return;
        }
        EntityChangeWatch::objectModified(db, o);
    }

    bool swept(const std::vector<std::string>& layers) const
    {
        return std::find(m_swept.begin(), m_swept.end(), layers) != m_swept.end();
    }
    // The whole sweep of these layers has run: the LINEs it could not read (open for write)
    // are looked at by the next sweep. A watch made for this sweep noted them when it was made.
    void markSwept(const std::vector<std::string>& layers, bool made)
    {
        if (swept(layers)) return;
        if (!made) noteHeldForWrite();
        m_swept.push_back(layers);
    }
    void sweepChanged(const std::vector<std::string>& layers);

private:
    bool watched(const OdDbObject* o) const override { return o->isKindOf(OdDbLine::desc()); }
    static bool readLine(const OdDbObjectId& id, std::string& layer, OdGePoint3d& a, OdGePoint3d& b);

    std::vector<std::vector<std::string>> m_swept;
    std::unordered_map<OdDbObjectId, std::string> m_layerNames; // open for write: the name before
};

EntityWatches<LineWatch>& watches()
{
    static EntityWatches<LineWatch> w;
    return w;
}

bool matchesAny(const std::string& name, const std::vector<std::string>& patterns)
{
    for (const std::string& p : patterns)
        if (gcutWcMatch(name.c_str(), p.c_str()) == RTNORM) return true;
    return false;
}

// What a selection of every LINE would see of this object: a LINE of model or paper space
// with its layer name and ends; false for anything else, gone for good.
bool LineWatch::readLine(const OdDbObjectId& id, std::string& layer, OdGePoint3d& a, OdGePoint3d& b)
{
    if (!isLayoutEntity(id)) return false;
    OdDbObjectPointer<OdDbLine> line(id, OdDb::kForRead);
    if (!line.object()) return false;
    layer = line->layer();
    a = line->startPoint();
    b = line->endPoint();
    return true;
}

void LineWatch::sweepChanged(const std::vector<std::string>& layers)
{
    std::vector<OdDbObjectId> zero;
    for (const OdDbObjectId& id : takeChanged()) {
        std::string layer;
        OdGePoint3d a, b;
        if (heldForWrite(id) || !readLine(id, layer, a, b)) continue;
        if (matchesAny(layer, layers)) {
            if (a.distanceTo(b) < kTiny) zero.push_back(id);
            continue;
        }
        // Another swept storey's line waits for that storey's sweep.
        for (const auto& other : m_swept)
            if (other != layers && matchesAny(layer, other)) {
                keepChanged(id);
                break;
            }
    }
    for (const OdDbObjectId& id : zero) {
        ads_name e;
        if (gcdbGetAdsName(e, id) == eOk) gcdbEntDel(e);
    }
}

} // namespace

void sweepZeroLengthLines(const std::vector<std::string>& layerPatterns, const std::function<void()>& fullSweep)
{
    OdDbDatabase* db = gcdbHostApplicationServices()->workingDatabase();
    if (!db) return;
    const bool made = !watches().has(db);
    LineWatch& w = watches().of(db);
    if (w.swept(layerPatterns)) {
        w.sweepChanged(layerPatterns);
        return;
    }
    fullSweep();
    w.markSwept(layerPatterns, made);
}
