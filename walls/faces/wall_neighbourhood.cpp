#include "walls/faces/wall_neighbourhood.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "common/box_grid.h"
#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLines.h"
#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"
#include "walls/faces/apertura.h"

void PlanBox::add(const GeomPoint& p)
{
    if (empty) {
        x0 = x1 = p[0];
        y0 = y1 = p[1];
        empty = false;
        return;
    }
    x0 = std::min(x0, p[0]);
    x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]);
    y1 = std::max(y1, p[1]);
}

void PlanBox::add(const PlanBox& b)
{
    if (b.empty) return;
    add(GeomPoint{b.x0, b.y0, 0.0});
    add(GeomPoint{b.x1, b.y1, 0.0});
}

void PlanBox::grow(double r)
{
    x0 -= r;
    y0 -= r;
    x1 += r;
    y1 += r;
}

bool PlanBox::contains(const PlanBox& b) const
{
    return !empty && (b.empty || (b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1));
}

double PlanBox::size() const { return empty ? 0.0 : std::max(x1 - x0, y1 - y0); }

double planReach(double length)
{
    // A point h off the middle of a segment of length L adds about 2h^2/L to the sum of its
    // distances to the ends.
    return std::sqrt(gTolerance * std::max(length, gTolerance)) + 4.0 * gTolerance + 1e-6;
}

namespace {

bool hasApp(const OdDbObject* o, const char* app)
{
    resbuf* x = o->xData(app);
    const bool has = x != nullptr;
    odutRelRb(x);
    return has;
}

// The points the wall code compares for an opening or a pillar; empty when none can be read.
PlanBox openingBox(const ads_name e)
{
    PlanBox b;
    if (AperturaTag* t = readAperturaTag(e)) {
        if (t->kind == kAperturaStraight || t->kind == kAperturaCorner) {
            for (const GeomPoint& p : {t->A, t->B, t->C, t->D}) b.add(p);
            if (t->kind == kAperturaCorner)
                for (const GeomPoint& p : {t->E, t->F}) b.add(p);
        } else {
            b.add(t->insertion);
        }
        for (const VertexNode* j : {t->jamb1, t->jamb2})
            for (const VertexNode* v = j; v; v = v->next) b.add(v->pt);
        freeAperturaTagList(t);
        return b;
    }
    VertexNode* outline = readPilastroOutline(e);
    for (const VertexNode* v = outline; v; v = v->next) b.add(v->pt);
    freeVertexList(outline);
    return b;
}

// Kept current from the drawing's notifications.
class NeighbourhoodIndex : public EntityChangeWatch {
public:
    explicit NeighbourhoodIndex(OdDbDatabase* db) : EntityChangeWatch(db)
    {
        // The faces from one walk over the layouts' entities, which sees those open for write
        // (held, as a later change holds them); the openings from the host's selections by
        // application, so that no face's xdata is read to find them.
        forEachLayoutEntity([this](const OdDbObjectId& id, const OdDbEntity* ent) { fileFace(id, ent, recordOf(ent)); },
                            [this](const OdDbObjectId& id) { hold(id); },
                            [this](size_t n) { lines_.reserve(n); }); // mostly faces
        for (const char* app : {kAperturaApp, kPilastroApp})
            forEachSelected(OdRbList(odutBuildList(-3, 1001, app, RTNONE)).get(),
                            [this](const OdDbObjectId& id, const ads_name e) {
                                OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
                                if (!ent.object()) return;
                                Record r = recordOf(ent.object());
                                ent.close(); // the opening's record is read through its entity list
                                r.box = openingBox(e);
                                openings_.file(id, r);
                            });
    }

    // Wall LINEs by their reach, or wall ARCs by their centre.
    EntityNames faces(bool arcs, const PlanBox& box, double level);
    EntityNames openings(const PlanBox& box);

private:
    struct Record {
        PlanBox box;
        LooseBoxGrid<OdDbObjectId>::Place place;
        bool boxed = false;
        uint8_t space = 1;
        double length = 0; // a LINE's, for its reach
        // A face's layer, and whether the entity is a plain LINE or ARC (then its type and layer
        // need no entity list).
        OdDbObjectId layer;
        bool plain = false;
    };
    using Kind = BoxedRecords<OdDbObjectId, Record>;

    // Open for write now: a candidate of every question until it can be looked at.
    void hold(const OdDbObjectId& id)
    {
        for (Kind* k : {&lines_, &arcs_, &openings_}) k->file(id, Record{});
    }
    void add(const OdDbObjectId& id, const ads_name e);
    // The space, layer and kind of an entity of model or paper space.
    Record recordOf(const OdDbEntity* ent) const;
    // Its record as a LINE or an ARC; nothing for other entities.
    void fileFace(const OdDbObjectId& id, const OdDbEntity* ent, Record r);
    void update();
    // The walk when it is made sees the entities open for write.
    bool fillsWhenMade() const override { return false; }
    // keep(name, record) for each record of the kind in the box, in the whole-drawing
    // selection's order.
    template <class Keep>
    EntityNames answer(const Kind& kind, const PlanBox& box, bool ownReach, Keep&& keep);

    Kind lines_, arcs_, openings_;
};

EntityWatches<NeighbourhoodIndex>& indexes()
{
    static EntityWatches<NeighbourhoodIndex> all;
    return all;
}

void NeighbourhoodIndex::update()
{
    for (const OdDbObjectId& id : takeChanged()) {
        for (Kind* k : {&lines_, &arcs_, &openings_}) k->remove(id);
        ads_name e;
        if (heldForWrite(id))
            hold(id);
        else if (!id.isNull() && !id.isErased() && gcdbGetAdsName(e, id) == eOk)
            add(id, e);
    }
}

NeighbourhoodIndex::Record NeighbourhoodIndex::recordOf(const OdDbEntity* ent) const
{
    Record r;
    r.space = ent->ownerId() == database()->getModelSpaceId() ? 1 : 2;
    r.layer = ent->layerId();
    r.plain = ent->isA() == OdDbLine::desc() || ent->isA() == OdDbArc::desc();
    return r;
}

void NeighbourhoodIndex::fileFace(const OdDbObjectId& id, const OdDbEntity* ent, Record r)
{
    if (ent->isKindOf(OdDbLine::desc())) {
        const auto* line = static_cast<const OdDbLine*>(ent);
        const OdGePoint3d a = line->startPoint(), b = line->endPoint();
        const GeomPoint pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
        r.box.add(pa);
        r.box.add(pb);
        r.length = getDistance3d(pa, pb);
        lines_.file(id, r);
    } else if (ent->isKindOf(OdDbArc::desc())) {
        const OdGePoint3d c = static_cast<const OdDbArc*>(ent)->center();
        r.box.add(GeomPoint{c.x, c.y, c.z});
        arcs_.file(id, r);
    }
}

void NeighbourhoodIndex::add(const OdDbObjectId& id, const ads_name e)
{
    // A LINE may carry an opening's data too: filed as both.
    for (Kind* k : {&lines_, &arcs_, &openings_}) k->remove(id);
    OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
    if (!ent.object()) {
        if (heldForWrite(id)) hold(id);
        return;
    }
    // What a whole-drawing selection sees: an entity of model or paper space.
    const OdDbObjectId owner = ent->ownerId();
    const OdDbDatabase* db = database();
    if (owner != db->getModelSpaceId() && owner != db->getPaperSpaceId()) return;
    Record r = recordOf(ent.object());
    fileFace(id, ent.object(), r);
    const bool opening = ent->hasXData() && (hasApp(ent.object(), kAperturaApp) || hasApp(ent.object(), kPilastroApp));
    ent.close(); // the opening's record is read through its entity list
    if (!opening) return;
    r.box = openingBox(e);
    openings_.file(id, r);
}

template <class Keep>
EntityNames NeighbourhoodIndex::answer(const Kind& kind, const PlanBox& box, bool ownReach, Keep&& keep)
{
    std::vector<std::tuple<uint8_t, OdDbObjectId, const Record*>> found;
    auto take = [&](const OdDbObjectId& id) {
        auto it = kind.records.find(id);
        if (it == kind.records.end()) return;
        const Record& r = it->second;
        if (r.boxed) {
            PlanBox b = r.box;
            if (ownReach) b.grow(planReach(r.length));
            if (b.x1 < box.x0 || b.x0 > box.x1 || b.y1 < box.y0 || b.y0 > box.y1) return;
        }
        found.emplace_back(r.space, id, &r);
    };
    // A line filed at a level may be longer than the cell (up to its diagonal), so its reach is
    // bounded by that of twice the cell size.
    kind.grid.query(box.x0, box.y0, box.x1, box.y1, [ownReach](double cs) { return ownReach ? planReach(2 * cs) : 0.0; },
                    take);
    for (const OdDbObjectId& id : kind.loose) take(id);
    // The whole-drawing selection's order: model space first, then by handle.
    auto order = [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
    };
    auto same = [](const auto& a, const auto& b) {
        return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b);
    };
    std::sort(found.begin(), found.end(), order);
    found.erase(std::unique(found.begin(), found.end(), same), found.end());
    EntityNames out;
    for (const auto& [space, id, record] : found) {
        ads_name e;
        if (!id.isErased() && gcdbGetAdsName(e, id) == eOk && keep(e, *record)) out.emplace_back(e[0], e[1]);
    }
    return out;
}

EntityNames NeighbourhoodIndex::faces(bool arcs, const PlanBox& box, double level)
{
    update();
    const char* type = arcs ? "ARC" : "LINE";
    const std::vector<std::string> layers = wallLayerNamesOfLevel(level);
    // Grouped by the first wall layer each matches, as the layer-by-layer selection joins them.
    std::vector<std::pair<size_t, std::pair<int64_t, int64_t>>> keyed;
    // The first wall layer a layer name matches (layers.size() for none).
    auto firstMatch = [&](const std::string& layer) {
        size_t k = 0;
        while (k < layers.size() && gcutWcMatch(layer.c_str(), layers[k].c_str()) != RTNORM) ++k;
        return k;
    };
    // Answers by layer for this question: a layer renamed since a face was filed keeps its id.
    std::unordered_map<OdDbObjectId, size_t> byLayer;
    answer(arcs ? arcs_ : lines_, box, !arcs, [&](const ads_name e, const Record& r) {
        size_t k = layers.size();
        if (r.plain && !r.layer.isNull()) {
            auto [it, fresh] = byLayer.try_emplace(r.layer, layers.size());
            if (fresh) {
                OdDbObjectPointer<OdDbSymbolTableRecord> layer(r.layer, OdDb::kForRead);
                it->second = layer.object() ? firstMatch(layer->getName()) : layers.size();
            }
            k = it->second;
        } else {
            OdRbList list(gcdbEntGet(e));
            std::string entityType, layer;
            for (const resbuf* p = list.get(); p; p = p->rbnext) {
                if (p->restype == 0 && p->resval.rstring) entityType = p->resval.rstring;
                if (p->restype == 8 && p->resval.rstring) layer = p->resval.rstring;
            }
            if (gcutWcMatch(entityType.c_str(), type) != RTNORM) return false;
            k = firstMatch(layer);
        }
        if (k < layers.size()) keyed.push_back({k, {e[0], e[1]}});
        return false;
    });
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EntityNames out;
    for (const auto& [k, name] : keyed) out.push_back(name);
    return out;
}

EntityNames NeighbourhoodIndex::openings(const PlanBox& box)
{
    update();
    return answer(openings_, box, false, [](const ads_name, const Record&) { return true; });
}

NeighbourhoodIndex* indexOfWorkingDrawing()
{
    OdDbDatabase* db = getWorkingDatabase();
    return db ? &indexes().of(db) : nullptr;
}

} // namespace

EntityNames wallLinesNear(double level, const PlanBox& box)
{
    NeighbourhoodIndex* index = box.empty ? nullptr : indexOfWorkingDrawing();
    return index ? index->faces(false, box, level) : EntityNames{};
}

EntityNames wallArcsCentredNear(double level, const PlanBox& box)
{
    NeighbourhoodIndex* index = box.empty ? nullptr : indexOfWorkingDrawing();
    return index ? index->faces(true, box, level) : EntityNames{};
}

EntityNames openingObjectsNear(const PlanBox& box)
{
    NeighbourhoodIndex* index = box.empty ? nullptr : indexOfWorkingDrawing();
    return index ? index->openings(box) : EntityNames{};
}
