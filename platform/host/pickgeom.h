// Geometry of entities as picks, windows and object snaps see it: what an entity draws,
// as segments and arcs in world coordinates. Internal to the host.
#pragma once

#include <utility>
#include <vector>

#include "db/OdDbObjectId.h"
#include "ge/OdGe.h"

class OdDbEntity;

namespace gch::detail {

struct PickArc {
    OdGePoint3d center;
    double radius = 0;
    OdGeVector3d normal{0, 0, 1}, start{1, 0, 0};
    double sweep = 0;               // 2 pi for circles
    OdGePoint3d at(double t) const; // t in [0, 1] along the sweep
};

struct PickGeometry {
    std::vector<OdGePoint3d> ends; // end points and vertices
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> segments;
    std::vector<PickArc> arcs;
    std::vector<OdGePoint3d> inserts; // insertion points (INSERT, TEXT)
    std::vector<OdGePoint3d> nodes;   // POINT
    // Segments approximating everything (arcs split finely), for windows and picks.
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> outline() const;
    bool empty() const { return segments.empty() && arcs.empty() && nodes.empty() && inserts.empty(); }
};

PickGeometry pickGeometry(const OdDbEntity* ent);
// The plan box the entity index keeps of an entity: what it draws, its insertion point and its
// geometric extents, found without drawing a hatch's pattern or an unchanged block again (the
// index's kept block boxes are current once it has answered a question). drawnPickBox draws it.
bool pickBox(const OdDbEntity* ent, OdGeExtents3d& ext);
bool drawnPickBox(const OdDbEntity* ent, OdGeExtents3d& ext);
// Plan distance from a point to the geometry.
double planDistance(const PickGeometry& g, const OdGePoint3d& p);
// No more than planDistance(pickGeometry(ent), p), found without drawing the entity: a pick or
// a snap passes over an entity farther than it reaches at this price (0 when nothing is known).
double planDistanceAtLeast(const OdDbEntity* ent, const OdGePoint3d& p);
// Entities of the current space that picks and windows may take (visible layers), in order.
std::vector<OdDbObjectId> selectableEntities(bool includeOffLayers = false);
// Those of them whose plan box may meet the rectangle of the two corners (a superset of those
// that meet it), from the database's index.
std::vector<OdDbObjectId> selectableEntitiesNear(const OdGePoint3d& c1, const OdGePoint3d& c2,
                                                 bool includeOffLayers = false);
bool entityOnVisibleLayer(const OdDbEntity* ent, bool includeOff);

enum class WindowMode { kInside, kCrossing };
bool inWindow(const OdDbObjectId& id, const OdGePoint3d& c1, const OdGePoint3d& c2, WindowMode mode);
bool inPolygon(const OdDbObjectId& id, const std::vector<OdGePoint3d>& poly, WindowMode mode);
// The windows made during the last interactive object selection (corner pairs).
std::vector<std::pair<OdGePoint3d, OdGePoint3d>> selectionWindows();

} // namespace gch::detail
