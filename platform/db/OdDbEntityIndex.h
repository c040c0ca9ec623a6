// Index of the entities of model and paper space, by type and layer and by plan extents.
// The database tells it of every append, change and erase (the same points that undo
// replays through); it brings itself up to date when asked, so that a reader appending a
// million objects pays nothing until the first selection.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/OdDbObjectId.h"
#include "ge/OdGe.h"

class OdDbDatabase;
class OdDbEntity;
class OdDbObject;

class OdDbEntityIndex {
public:
    enum Space { kModel = 1, kPaper = 2, kBoth = 3 };
    explicit OdDbEntityIndex(OdDbDatabase* db);
    ~OdDbEntityIndex();
    OdDbEntityIndex(const OdDbEntityIndex&) = delete;
    OdDbEntityIndex& operator=(const OdDbEntityIndex&) = delete;

    // Sent by the database for every object appended, modified or erased (or unerased). Before
    // the first question nothing is kept: a read pays no call per object.
    void touch(const OdDbObject* o)
    {
        if (m_built) touchBuilt(o);
    }

    // Entities of the spaces whose type name and layer pass the tests (a null test passes
    // everything), in handle order, model space first. Entities that cannot be looked at now
    // (open for write) are included: the caller tests them in full.
    std::vector<OdDbObjectId> byTypeAndLayer(int spaces, const std::function<bool(const std::string&)>& type,
                                             const std::function<bool(const OdDbObjectId&)>& layer);
    // Entities of the spaces with xdata of an application that passes the test, in the same order.
    std::vector<OdDbObjectId> withXData(int spaces, const std::function<bool(const std::string&)>& app);
    // Entities of one space whose plan box may meet the rectangle, in handle order: a superset of
    // those that meet it; entities without a box are always in.
    std::vector<OdDbObjectId> nearBox(Space space, double x0, double y0, double x1, double y1);

    // The plan box of an entity as the index keeps it: false when the entity has none (it is
    // then a candidate of every query). The host may widen the box to what picks see.
    using BoundsFn = std::function<bool(const OdDbEntity*, OdGeExtents3d&)>;
    static void setBoundsFunction(BoundsFn f);
    // A block's box as `compute` gives it (false: none), kept until one of the block's entities,
    // the block itself or a block it shows changes. For bounds functions, which the index calls
    // while it places entities: an insert of an unchanged block need not draw it again.
    using BlockBoundsFn = bool (*)(const OdDbObjectId& block, OdGeExtents3d&);
    bool blockBounds(const OdDbObjectId& block, BlockBoundsFn compute, OdGeExtents3d& ext);

    // Number of entities indexed and of entries waiting to be looked at (for tests).
    size_t size();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    bool m_built = false; // as the index's own: set with it by refresh
    void touchBuilt(const OdDbObject* o);
    void refresh();
};
