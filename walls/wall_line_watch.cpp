/*
 * Finds and deletes zero-length LINEs on wall layers without scanning the whole drawing at each
 * request. The first request for a list of layer patterns runs the caller's full sweep and marks
 * that list as swept; later requests with the same list examine only the LINEs that the database
 * reactor has noted since. Each database has one watch, created at its first request and dropped
 * when the drawing closes or a forget function is called.
 */
#include "wall_line_watch.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "walls/wall_faces.h"

namespace {

constexpr double kTiny = kWallTiny; // the whole sweep's measure

class LineWatch : public OdDbDatabaseReactor {
public:
    explicit LineWatch(OdDbDatabase* db) : m_db(db) { db->addReactor(this); }
    ~LineWatch() override
    {
        if (m_db) m_db->removeReactor(this);
    }

    void objectAppended(const OdDbDatabase*, const OdDbObject* o) override { note(o); }
    void objectReAppended(const OdDbDatabase*, const OdDbObject* o) override { note(o); }
    void objectOpenedForModify(const OdDbDatabase*, const OdDbObject* o) override
    {
        if (auto* r = odrxCastPtr<OdDbLayerTableRecord>(o)) m_layerNames[o->objectId()] = r->getName();
    }
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override
    {
        // Only a renamed layer can bring LINEs that did not change onto wall layers.
        if (auto* r = odrxCastPtr<OdDbLayerTableRecord>(o)) {
            // A layer edit that keeps the name, such as a colour change, leaves the swept lists
            // valid. A new name, or one with no remembered predecessor, clears them, so the next
            // request for each list runs a full sweep again.
            auto was = m_layerNames.find(o->objectId());
            if (was == m_layerNames.end() || was->second != r->getName()) m_swept.clear();
            if (was != m_layerNames.end()) m_layerNames.erase(was);
            return;
        }
        note(o);
    }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool erased) override
    {
        // An erased LINE needs no check, but one brought back by undo does: its id may have been
        // dropped as gone in the meantime.
        if (!erased) note(o);
    }
    void goodbye(const OdDbDatabase* db) override;

    bool swept(const std::vector<std::string>& layers) const
    {
        return std::find(m_swept.begin(), m_swept.end(), layers) != m_swept.end();
    }
    void markSwept(const std::vector<std::string>& layers)
    {
        if (!swept(layers)) m_swept.push_back(layers);
    }
    void sweepChanged(const std::vector<std::string>& layers);

private:
    void note(const OdDbObject* o)
    {
        if (o->isKindOf(OdDbLine::desc())) m_changed.insert(o->objectId());
    }

    OdDbDatabase* m_db;
    std::unordered_set<OdDbObjectId> m_changed;
    // Lists compare element by element, so the same patterns in another order count as a new list
    // and get their own full sweep.
    std::vector<std::vector<std::string>> m_swept;
    std::unordered_map<OdDbObjectId, std::string> m_layerNames; // open for write: the name before
};

std::unordered_map<const OdDbDatabase*, std::unique_ptr<LineWatch>>& watches()
{
    static std::unordered_map<const OdDbDatabase*, std::unique_ptr<LineWatch>> w;
    return w;
}

void LineWatch::goodbye(const OdDbDatabase* db)
{
    m_db = nullptr; // the drawing is going: nothing to remove ourselves from
    // The map owns this object, so the erase destroys it: no member may be used afterwards.
    watches().erase(db);
}

bool matchesAny(const std::string& name, const std::vector<std::string>& patterns)
{
    for (const std::string& p : patterns)
        if (gcutWcMatch(name.c_str(), p.c_str()) == RTNORM) return true;
    return false;
}

enum class Seen { kGone, kLine };

// What a selection of every LINE would see of this object: a LINE of model or paper space
// with its layer name and ends; anything else is gone for good.
Seen readLine(const OdDbObjectId& id, std::string& layer, OdGePoint3d& a, OdGePoint3d& b)
{
    if (id.isNull() || id.isErased()) return Seen::kGone;
    OdDbObjectPointer<OdDbLine> line(id, OdDb::kForRead);
    if (!line.object()) return Seen::kGone;
    OdDbObjectPointer<OdDbBlockTableRecord> owner(line->ownerId(), OdDb::kForRead);
    if (!owner.object() || !owner->isLayout()) return Seen::kGone;
    layer = line->layer();
    a = line->startPoint();
    b = line->endPoint();
    return Seen::kLine;
}

void LineWatch::sweepChanged(const std::vector<std::string>& layers)
{
    std::vector<OdDbObjectId> ids(m_changed.begin(), m_changed.end());
    std::sort(ids.begin(), ids.end());
    // Emptied before the deletions below, so that whatever they cause to be noted goes into the
    // next round.
    m_changed.clear();
    std::vector<OdDbObjectId> keep, zero;
    for (const OdDbObjectId& id : ids) {
        std::string layer;
        OdGePoint3d a, b;
        if (readLine(id, layer, a, b) == Seen::kGone) continue;
        if (matchesAny(layer, layers)) {
            if (a.distanceTo(b) < kTiny) zero.push_back(id);
            // A LINE with length is dropped here; a later change to it notes it again.
            continue;
        }
        // Another swept storey's line waits for that storey's sweep.
        for (const auto& other : m_swept)
            if (other != layers && matchesAny(layer, other)) {
                keep.push_back(id);
                break;
            }
    }
    m_changed.insert(keep.begin(), keep.end());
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
    auto& w = watches()[db];
    // The watch must exist before the full sweep runs, so that LINEs changed during that sweep are
    // noted.
    if (!w) w = std::make_unique<LineWatch>(db);
    if (w->swept(layerPatterns)) {
        w->sweepChanged(layerPatterns);
        return;
    }
    fullSweep();
    w->markSwept(layerPatterns);
}

// The watch's destructor detaches it from the drawing, so the drawing must still exist here. The
// next request starts over with a full sweep.
void forgetLineWatch(OdDbDatabase* db) { watches().erase(db); }

void forgetAllLineWatches() { watches().clear(); }
