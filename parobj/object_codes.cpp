/*
 * Answers which generic schedule objects of the working drawing carry a given code, through an
 * index held for each drawing. The index is filled from a selection when it is constructed; each
 * question then applies the changes noted since before it looks the code up. Codes are folded to
 * one case both when stored and when asked for, so the two sides meet on the same key.
 */
#include "parobj/object_codes.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "common/entutil.h"
#include "common/entity_change_watch.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_insert.h"

namespace {

// The fifth text of the schedule application (the unique code); false without the application.
bool readObjectCode(const ads_name e, std::string& code)
{
    OdRbList list(getEntityXdata(e, kAppAbGenericiObj));
    if (!list) return false;
    const resbuf* item = findXdataApp(list.get(), kAppAbGenericiObj);
    if (!item) return false;
    // Fewer than five texts still give true, with an empty code, so such an object is indexed
    // under the empty key.
    int texts = 0;
    code.clear();
    for (item = item->rbnext; item && item->restype != 1001; item = item->rbnext)
        if (item->restype == 1000 && ++texts == 5) {
            code = item->resval.rstring ? item->resval.rstring : "";
            break;
        }
    return true;
}

class ObjectCodeIndex : public EntityChangeWatch {
public:
    explicit ObjectCodeIndex(OdDbDatabase* db) : EntityChangeWatch(db)
    {
        OdRbList filter(odutBuildList(-3, 1001, kAppAbGenericiObj, RTNONE));
        forEachSelected(filter.get(), [&](const OdDbObjectId& id, const ads_name e) { add(id, e); });
    }

    std::vector<OdDbObjectId> find(std::string_view code)
    {
        refresh();
        auto it = m_byCode.find(foldCaseUtf8(code));
        if (it == m_byCode.end()) return {};
        return {it->second.begin(), it->second.end()};
    }

private:
    void remove(const OdDbObjectId& id)
    {
        // The old key comes from m_codeOf and not from the entity, which may be erased by now or
        // hold another code.
        auto it = m_codeOf.find(id);
        if (it == m_codeOf.end()) return;
        auto set = m_byCode.find(it->second);
        set->second.erase(id);
        if (set->second.empty()) m_byCode.erase(set);
        m_codeOf.erase(it);
    }
    void add(const OdDbObjectId& id, const ads_name e)
    {
        std::string code;
        if (!readObjectCode(e, code)) return;
        std::string key = foldCaseUtf8(code);
        m_byCode[key].insert(id);
        m_codeOf[id] = std::move(key);
    }
    void refresh()
    {
        applyChanges([&](const OdDbObjectId& id) { remove(id); },
                     [&](const OdDbObjectId& id, const ads_name e) { add(id, e); });
    }

    // The two maps mirror each other: an id here stands in the m_byCode set of its key. remove()
    // relies on that, so add() must write both.
    std::unordered_map<OdDbObjectId, std::string> m_codeOf;
    std::map<std::string, std::set<OdDbObjectId>> m_byCode;
};

EntityWatches<ObjectCodeIndex>& codeIndexes()
{
    static EntityWatches<ObjectCodeIndex> indexes;
    return indexes;
}

} // namespace

std::vector<OdDbObjectId> objectsWithCode(std::string_view code)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return {};
    return codeIndexes().of(db).find(code);
}
