/*
 * Builds the thermal model: for the room labels it can read, the contours, walls, openings, slabs,
 * areas and volumes, most figures kept as printed texts. build() reads north, labels, slabs,
 * storeys and walls, then makes three passes: buildRoomFromLabel traces net contours,
 * buildRoomWalls makes the gross ones, buildRoomSlabs compares these between levels and settles
 * heights and volumes. A pass ends for all rooms before the next begins, because rooms look at
 * their neighbours' results. Levels run from the highest down, index 0 lying under the roofs.
 * Geometry stays in drawing units until `ratio` scales it for printing.
 */
#include "rooms/thermal_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/box_grid.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "quantities/opening_schedule.h"
#include "roofs/falda.h"
#include "rooms/roof_volume.h"
#include "rooms/room_calc.h"
#include "walls/facade/facciate.h"
#include "walls/facade/plane_profile.h"
#include "walls/model/wall_model.h"

namespace {

constexpr int kItemDecimals = 16; // CIFRE_COMPUTO
constexpr int kFirstLabelVariable = 60;
constexpr int kLastLabelVariable = 85;

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first point sets all four sides, so the zeros of a new box do not pull it to the origin.
    // An empty range leaves the zeros.
    void add(const GeomPoint& p, bool first)
    {
        if (first) {
            x0 = x1 = p[0];
            y0 = y1 = p[1];
            return;
        }
        x0 = std::min(x0, p[0]);
        y0 = std::min(y0, p[1]);
        x1 = std::max(x1, p[0]);
        y1 = std::max(y1, p[1]);
    }
    template <class It>
    static Box of(It begin, It end)
    {
        Box b;
        bool first = true;
        for (It i = begin; i != end; ++i, first = false) b.add(*i, first);
        return b;
    }
};

// Items filed by plan box; a question gives the candidates in filing order, each once.
class PlanIndex {
public:
    // A box the grid cannot take goes to loose_, which every question returns. A question may
    // therefore give too many candidates, and callers test each one exactly.
    void add(int id, const Box& b)
    {
        if (LooseBoxGrid<int>::placeable(b.x0, b.y0, b.x1, b.y1))
            grid_.insert(id, b.x0, b.y0, b.x1, b.y1);
        else
            loose_.push_back(id);
    }
    std::vector<int> near(const Box& b, double margin) const
    {
        std::vector<int> out(loose_);
        grid_.query(b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin, [](double) { return 0.0; },
                    [&](int id) { out.push_back(id); });
        // Sorted by id, so the first match a caller takes does not depend on the grid's order; a
        // box reported more than once is kept once.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    LooseBoxGrid<int> grid_;
    std::vector<int> loose_;
};

std::string printNumber(double v, int decimals) { return formatCFixed(v, std::clamp(decimals, 0, 100)); }

// A text read as "%lf" reads it; 0 when it does not read.
double textNumber(const std::string& s)
{
    double v = 0.0;
    std::size_t i = 0;
    return scanCReal(s, i, v) ? v : 0.0;
}
int textInt(const std::string& s)
{
    int v = 0;
    std::size_t i = 0;
    return scanCInt(s, i, v) ? v : 0;
}

VertexNode* ringToList(const std::vector<GeomPoint>& ring, double z)
{
    VertexNode* head = nullptr;
    for (const GeomPoint& p : ring) appendVertex(&head, p[0], p[1], z, 0, nullptr, 0);
    return head;
}
std::vector<GeomPoint> listToRing(const VertexNode* head)
{
    std::vector<GeomPoint> out;
    for (const VertexNode* v = head; v; v = v->next) out.push_back(v->pt);
    return out;
}

double ringArea(const std::vector<GeomPoint>& ring)
{
    if (ring.size() < 3) return 0.0;
    OwnedVertexList l(ringToList(ring, 0.0));
    // A negative result means the polygon could not be measured and counts as no area.
    return std::max(0.0, computePolygonAreaByEars(l.get()));
}

// Positive for a counter-clockwise ring: (0,0), (4,0), (4,3), (0,3) sums to 24 and gives 12.
double signedArea(const std::vector<GeomPoint>& ring)
{
    double s = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const GeomPoint& a = ring[i];
        const GeomPoint& b = ring[(i + 1) % ring.size()];
        s += a[0] * b[1] - b[0] * a[1];
    }
    return s / 2;
}

void makeCounterClockwise(std::vector<GeomPoint>& ring)
{
    if (signedArea(ring) < 0) std::reverse(ring.begin(), ring.end());
}

std::vector<GeomPoint> withoutShortEdges(const std::vector<GeomPoint>& ring)
{
    if (ring.empty()) return {};
    OwnedVertexList l(removeShortEdges(ringToList(ring, ring.front()[2]), gTolerance));
    return listToRing(l.get());
}

// Whether every vertex of a lies inside b or on its boundary.
bool ringInsideRing(const std::vector<GeomPoint>& a, const std::vector<GeomPoint>& b)
{
    if (a.size() < 3 || b.size() < 3) return false;
    OwnedVertexList lb(ringToList(b, 0.0));
    for (const GeomPoint& p : a)
        if (pointInPolygon(p, lb.get(), 1) == 0) return false;
    return true;
}

// The parameter of p's projection along a->b (0 at a, |ab| at b).
double along(const GeomPoint& a, const GeomPoint& b, const GeomPoint& p)
{
    // Not limited to the segment: from (0,0) to (10,0) the point (3,5) gives 3 and (-2,5) gives
    // -2. A segment without length gives 0.
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l = std::hypot(dx, dy);
    if (l <= 0) return 0;
    return ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l;
}

double distanceToLine(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l = std::hypot(dx, dy);
    if (l <= 0) return getDistance2d(p, a);
    return std::fabs((p[0] - a[0]) * dy - (p[1] - a[1]) * dx) / l;
}

bool onSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    return isPointOnSegment2d(p, a, b, gTolerance) != 0;
}
bool collinear(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d)
{
    return areFourPointsCollinear2d(a, b, c, d, gTolerance) != 0;
}
// On a-b and farther than `margin` from both its ends.
bool onSegmentAway(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b, double margin)
{
    return onSegment(p, a, b) && getDistance2d(p, a) > margin && getDistance2d(p, b) > margin;
}

struct Vertex {
    GeomPoint p;
    // Set when the edge from this vertex to the next is not a wall of the room; the vertex itself
    // still belongs to the contour.
    bool skip = false;
};

Box boxOfSegment(const GeomPoint& a, const GeomPoint& b)
{
    Box x;
    x.add(a, true);
    x.add(b, false);
    return x;
}

} // namespace

// ---- free functions ---------------------------------------------------------------------------

std::string getCompassExposure(double angle, double north)
{
    // The sweep runs counter-clockwise from north, so west comes at 90 degrees: c = 2d gives "W".
    // On a limit two tests hold and the later one wins, as at 22.5 degrees, where "N" is replaced
    // by "NW".
    const double c = getCcwSweep(north, angle);
    const double d = gPi / 4;
    std::string r;
    if (c >= 7.5 * d || c <= 0.5 * d) r = "N";
    if (c >= 6.5 * d && c <= 7.5 * d) r = "NE";
    if (c >= 5.5 * d && c <= 6.5 * d) r = "E";
    if (c >= 4.5 * d && c <= 5.5 * d) r = "SE";
    if (c >= 3.5 * d && c <= 4.5 * d) r = "S";
    if (c >= 2.5 * d && c <= 3.5 * d) r = "SW";
    if (c >= 1.5 * d && c <= 2.5 * d) r = "W";
    if (c >= 0.5 * d && c <= 1.5 * d) r = "NW";
    return r;
}

std::string formatPerimeterExpression(const std::vector<GeomPoint>& ring, double ratio, int decimals)
{
    std::string s;
    // The closing edge is included. A ring of 400 by 300 with ratio 0.01 and two decimals gives
    // "4.00+3.00+4.00+3.00".
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (!s.empty()) s += "+";
        s += printNumber(getDistance2d(ring[i], ring[(i + 1) % ring.size()]) * ratio, decimals);
    }
    return s;
}

// Draws the wall's face as a polygon whose top follows the lowest roof over each stretch, or the
// height h where there is none, and measures it. A wall 400 long whose top rises from 270 to 330
// above the floor has area 120000 and mean height 300. `h` is in drawing units, the floor is p's
// height, and a wall without length leaves both results at 0.
void computeWallAreaUnderRoofs(double h, const GeomPoint& p, const GeomPoint& q, const FaldaPlane* roofs,
                               double& area, double& meanHeight)
{
    const double floor = p[2];
    const double length = getDistance2d(p, q);
    area = 0.0;
    meanHeight = 0.0;
    if (length <= 0) return;
    // Roof edges crossing the wall cut it, so that one plane covers a whole stretch and its two
    // end heights describe it.
    std::vector<double> ts = walls3d::splitSegmentAtFaldaEdges(p, q, roofs);
    if (ts.size() < 2) ts = {0.0, 1.0};
    auto at = [&](double t) { return GeomPoint(p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, floor); };
    // The outline in the wall's own plane: distance along p-q, height.
    std::vector<std::array<double, 2>> outline;
    for (std::size_t i = 0; i + 1 < ts.size(); ++i) {
        const GeomPoint a = at(ts[i]), b = at(ts[i + 1]);
        const FaldaPlane* plane = walls3d::findLowestFaldaPlaneAtMidpoint(a, b, roofs);
        double za = floor + h, zb = floor + h;
        // A vertical plane has no height over a point, so h stays.
        if (plane && std::fabs(plane->c) > kGeomEpsilon) {
            za = -(plane->a * a[0] + plane->b * a[1] + plane->d) / plane->c;
            zb = -(plane->a * b[0] + plane->b * b[1] + plane->d) / plane->c;
            // A roof that meets the floor is lifted a little, so that the outline keeps some
            // height there.
            if (std::fabs(za - floor) < gTolerance) za += 3 * gTolerance;
            if (std::fabs(zb - floor) < gTolerance) zb += 3 * gTolerance;
        }
        // Both ends of each stretch are added, so a step between two roofs becomes a vertical
        // side.
        outline.push_back({ts[i] * length, za});
        outline.push_back({ts[i + 1] * length, zb});
    }
    outline.push_back({length, floor});
    outline.push_back({0.0, floor});
    double s = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        s += a[0] * b[1] - b[0] * a[1];
    }
    area = std::fabs(s) / 2;
    meanHeight = area / length;
}

// The name is made from the kind, the level and the thickness in drawing units: with two decimals
// a level slab at 300 with thickness 30 gives "Solaio300.00_30.00", or "Solaio_30.00" when its
// level cannot be read. A null element counts as a slab of thickness 0, and a kind other than 1 or
// 2 stays "ASSENTE". `thickness` is what buildRoomSlabs adds to heights.
std::string getSlabStructureName(const ads_name element, int decimals, double& thickness)
{
    thickness = 0.0;
    if (!element || (element[0] == 0 && element[1] == 0)) return "Solaio_" + printNumber(0.0, decimals);
    std::string name = "ASSENTE";
    const double t = getFaldaThickness(element);
    thickness = t;
    OwnedVertexList outline(readFaldaOutlinePoints(element));
    int kind = 2;
    double percent = 0.0;
    if (outline) percent = computeRingSlopePercent(outline.get(), kind);
    if (kind == 1) {
        name = "Falda_" + printNumber(t, decimals);
        // The name keeps the slab's own thickness; the result goes through the slope, because it
        // is added to heights. A slope of 100 percent is atan(1), 45 degrees.
        thickness = getSlopeLength(t, std::atan(std::fabs(percent) / 100.0) * 180.0 / gPi);
    } else if (kind == 2) {
        double level = 0.0;
        if (getEntityFloorLevel(element, level, nullptr, false))
            name = "Solaio" + printNumber(level, decimals) + "_" + printNumber(t, decimals);
        else
            name = "Solaio_" + printNumber(t, decimals);
    }
    return name;
}

// ---- the model --------------------------------------------------------------------------------

struct CDEFVANI::Impl {
    // Per level: its walls in model order and their index; the rooms on it.
    struct LevelIndex {
        std::vector<const MuroRec*> walls;
        PlanIndex wallIndex;
        // Positions in rooms_. The indexes of this struct hold positions in `walls` or in this
        // list, not in rooms_.
        std::vector<std::size_t> rooms;
        PlanIndex netIndex;   // by room position in `rooms`
        PlanIndex grossIndex; // the same, after the walls
    };
    std::vector<LevelIndex> levels;
    std::map<double, std::unique_ptr<CFACCIATE>> graphs;
    OpeningScheduleServiceImpl schedules;

    std::vector<int> wallsNear(int level, const GeomPoint& a, const GeomPoint& b, double margin) const
    {
        return levels[level].wallIndex.near(boxOfSegment(a, b), margin + 2 * gTolerance);
    }
};

CDEFVANI::CDEFVANI() : impl_(std::make_unique<Impl>())
{
    ratio = getSetupRealOr(kSetupSRAPPORTO_UM, 0.01);
    int n = 2;
    decimals = getSetupShort(kItemDecimals, n) ? n : 2;
    wallMargin = getSetupRealOr(kSetupDISCMURO, 60.0);
    minPieceArea = 1000.0 * gTolerance;
}

CDEFVANI::~CDEFVANI() { clear(); }

void CDEFVANI::clear()
{
    rooms_.clear();
    // The roof lists are owned here and freed before the levels that point to them go.
    for (ThermalLevel& l : levels_) freeFaldaPlaneList(l.roofs);
    levels_.clear();
    // levels_ and the indexes in impl_ point to walls of this model, so they are thrown away with
    // it.
    wallModel_.reset();
    impl_ = std::make_unique<Impl>();
    northAngle = 0.0;
}

std::string CDEFVANI::format(double value) const { return printNumber(value, decimals); }

const VanoRec* CDEFVANI::findRoomOfLabel(const ads_name label) const
{
    for (const VanoRec& r : rooms_)
        if (r.label.first == label[0] && r.label.second == label[1]) return &r;
    return nullptr;
}

// 1, or 0 after telling the user that north, labels or slabs fail. A label that cannot be read
// costs only its own room, and a storey with too few wall lines is passed over while the others go
// on.
int CDEFVANI::build()
{
    clear();
    // North.
    {
        ads_name ss;
        OdRbList filter(odutBuildList(RTDXF0, "INSERT", 2, "NORD*", RTNONE));
        std::vector<double> rotations;
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM)
            forEachInSelectionAndFree(ss, [&](const ads_name e) {
                OdRbList data(gcdbEntGet(e));
                const resbuf* r = findResbufByCode(data.get(), 50);
                rotations.push_back(r ? r->resval.rreal : 0.0);
            });
        // Exactly one north block is needed, since its rotation alone sets the compass exposures.
        if (rotations.empty()) {
            gcutPrintf("%s", kMsgNoNorth);
            return 0;
        }
        if (rotations.size() > 1) {
            gcutPrintf("%s", kMsgManyNorth);
            return 0;
        }
        // The unrotated block points along the Y axis, which is a quarter turn from X.
        northAngle = rotations.front() + gPi / 2;
    }
    std::vector<ThermalEntity> labels, elements;
    auto select = [](const char* app, std::vector<ThermalEntity>& out) {
        ads_name ss;
        OdRbList filter(odutBuildList(-3, 1001, app, RTNONE));
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM)
            forEachInSelectionAndFree(ss, [&](const ads_name e) { out.emplace_back(e[0], e[1]); });
    };
    select(kAppRoomLabel, labels);
    if (labels.empty()) {
        gcutPrintf("%s", kMsgNoRoomLabels);
        return 0;
    }
    select(kAppVFalda, elements);
    if (elements.empty()) {
        gcutPrintf("%s", kMsgNoSlabs);
        return 0;
    }
    // The storey table agrees with the layers and stays sorted in the drawing.
    AAR_PIANI storeys;
    // The table is copied and the object closed before the entities are read. Without the object
    // there are no storeys, and rooms then keep only what their labels give.
    if (EDFX_PIANI* piani = openPianiObject(false)) {
        AAR_PIANI& table = piani->storeysForWrite();
        rebuildFromLayerTable(table);
        sortByLevelDescending(table);
        storeys = table;
        piani->close();
    }
    // The levels, highest first, with their walls.
    wallModel_ = std::make_unique<C_WALLMODELDEFMURI>();
    wallModel_->readDrawingSettings();
    wallMargin = wallModel_->maxWallDistance;
    for (const AA_PIANO& s : storeys) {
        // Two storeys at one height would otherwise make two levels out of the same walls.
        if (wallModel_->findLevel(s.level)) continue;
        if (!addFloorLevelWithFaces(*wallModel_, s.level, true)) {
            gcutPrintf(kMsgFewWallLines, s.level);
            continue;
        }
        wallModel_->pairFacesIntoWalls(s.level);
        ThermalLevel l;
        l.level = s.level;
        l.walls = wallModel_->findLevel(s.level);
        // Roofs are gathered for the highest storey only; the list is freed by clear.
        if (levels_.empty() && &s == &storeys.front()) l.roofs = collectRoofElementsAbove(s.level);
        levels_.push_back(l);
    }
    impl_->levels.resize(levels_.size());
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        Impl::LevelIndex& x = impl_->levels[i];
        for (const MuroRec* w = levels_[i].walls ? levels_[i].walls->walls : nullptr; w; w = w->next) {
            // A wall lacking a face is left out, so later code can use both faces untested.
            if (!w->faceA || !w->faceB) continue;
            const GeomPoint pts[4] = {w->faceA->start, w->faceA->end, w->faceB->start, w->faceB->end};
            x.wallIndex.add(static_cast<int>(x.walls.size()), Box::of(std::begin(pts), std::end(pts)));
            x.walls.push_back(w);
        }
    }
    // Slabs by storey: the floor of its own level and the ceiling of the level below.
    for (const ThermalEntity& e : elements) {
        const ads_name n{e.first, e.second};
        double at = 0.0;
        if (!getEntityFloorLevel(n, at, nullptr, false)) continue;
        for (std::size_t m = 0; m < levels_.size(); ++m)
            if (std::fabs(levels_[m].level - at) < gTolerance) {
                levels_[m].floorSlab = e;
                // Levels run downwards, so m + 1 is the storey below: with 600, 300 and 0 the slab
                // at 300 is the floor of level 1 and the ceiling of level 2.
                if (m + 1 < levels_.size()) levels_[m + 1].ceilingSlab = e;
            }
    }
    // Rooms, newest first.
    for (const ThermalEntity& e : labels) {
        const ads_name n{e.first, e.second};
        VanoRec room;
        std::string why;
        if (!buildRoomFromLabel(n, room, why)) {
            OdRbList data(gcdbEntGet(n));
            const resbuf* h = findResbufByCode(data.get(), 5);
            gcutPrintf(kMsgUnreadableLabel, h && h->resval.rstring ? h->resval.rstring : "?", why.c_str());
            continue;
        }
        room.label = e;
        rooms_.push_back(std::move(room));
    }
    // Done before any index is filled, because the indexes lead back to positions in rooms_.
    std::reverse(rooms_.begin(), rooms_.end());
    for (std::size_t i = 0; i < rooms_.size(); ++i) {
        VanoRec& r = rooms_[i];
        // A room whose height matches no level keeps a negative level and gets no walls, slabs or
        // gross figures.
        for (std::size_t m = 0; m < levels_.size() && r.level < 0; ++m)
            if (std::fabs(levels_[m].level - r.floorLevel) < gTolerance) r.level = static_cast<int>(m);
        if (r.level < 0) continue;
        Impl::LevelIndex& x = impl_->levels[r.level];
        x.netIndex.add(static_cast<int>(x.rooms.size()), Box::of(r.net.begin(), r.net.end()));
        x.rooms.push_back(i);
    }
    // All rooms need their net contours by now, as a wall looks for the room behind it.
    for (std::size_t i = 0; i < rooms_.size(); ++i)
        if (rooms_[i].level >= 0) buildRoomWalls(i);
    // The gross contours exist only after the walls, and the slabs look them up on the levels
    // above and below.
    for (Impl::LevelIndex& x : impl_->levels)
        for (std::size_t k = 0; k < x.rooms.size(); ++k) {
            const VanoRec& r = rooms_[x.rooms[k]];
            x.grossIndex.add(static_cast<int>(k), Box::of(r.gross.begin(), r.gross.end()));
        }
    for (std::size_t i = 0; i < rooms_.size(); ++i)
        if (rooms_[i].level >= 0) buildRoomSlabs(i);
    impl_->graphs.clear();
    return 1;
}

// Reads the label's variables and inner point, then traces the contour around that point. On false
// `why` holds the reason, and the room may be half filled; build throws it away.
bool CDEFVANI::buildRoomFromLabel(const ads_name label, VanoRec& room, std::string& why)
{
    double level = 0.0;
    if (!getEntityFloorLevel(label, level, nullptr, false)) {
        why = "senza piano";
        return false;
    }
    room.floorLevel = level;
    room.storey = format(level);
    OdRbList data(getEntityXdata(label, kAppRoomLabel));
    const resbuf* app = findXdataApp(data.get(), kAppRoomLabel);
    if (!app || !app->rbnext || app->rbnext->restype != 1000) {
        why = "dati mancanti";
        return false;
    }
    int heated = 0;
    bool havePoint = false;
    GeomPoint inner{};
    int n = kFirstLabelVariable;
    // Items are counted from 60 after the leading string. The first point ends the reading; items
    // past variable 85 are passed over, but the search for the point goes on.
    for (const resbuf* r = app->rbnext->rbnext; r && r->restype != 1001; r = r->rbnext) {
        if (r->restype == 1011) {
            inner = GeomPoint(r->resval.rpoint);
            havePoint = true;
            break;
        }
        if (n > kLastLabelVariable) continue;
        const bool real = r->restype == 1040 || r->restype == 1070;
        const double v = r->restype == 1040 ? r->resval.rreal : r->restype == 1070 ? r->resval.rint : 0.0;
        if (n == kVarRoomUse && r->restype == 1000) room.description = r->resval.rstring ? r->resval.rstring : "";
        if (n == kVarHeated && real) heated = static_cast<int>(v);
        if (n == kVarRoomNumber && real) {
            room.code = std::to_string(static_cast<int>(v));
        }
        ++n;
    }
    // A label without a number keeps an empty code, which the export refuses.
    room.heated = std::to_string(heated);
    if (!havePoint) {
        why = "senza punto interno";
        return false;
    }
    std::unique_ptr<CFACCIATE>& graph = impl_->graphs[level];
    if (!graph) {
        graph = std::make_unique<CFACCIATE>();
        buildRoomGraph(*graph, level);
    }
    double direction = 0.0;
    Facciata* first = graph->findNearestFacadeFromPoint(inner, direction);
    if (!first) {
        why = "punto fuori dai vani";
        return false;
    }
    double correction = 0.0;
    OwnedVertexList contour(graph->traceContourFromFace(direction, first, correction, 1));
    if (!graph->visited) {
        drawContourHighlight(contour.get(), 1, true);
        why = "contorno non chiuso";
        return false;
    }
    // Ownership is given up before the call and taken back on the result; otherwise the old list
    // could be freed twice.
    VertexNode* cleaned = removeShortEdges(contour.release(), gTolerance);
    contour.reset(cleaned);
    const double a = computePolygonAreaByEars(contour.get());
    if (a < 0.0) {
        why = "contorno non valido";
        return false;
    }
    room.net = listToRing(contour.get());
    for (GeomPoint& p : room.net) p[2] = level;
    const double h = getStoreyHeightAtLevel(level);
    const double f = ratio;
    // The ratio goes in once for heights, twice for areas, three times for volumes: with 0.01, a
    // height of 270 and an area of 200000 give 2.70, 20.00 and a volume of 54.00.
    room.netHeight = room.grossHeight = format(f * h);
    room.netArea = format(a * f * f);
    room.netVolume = format(a * h * f * f * f);
    // Filled in by buildRoomWalls and buildRoomSlabs. A room on no level keeps "0", which the
    // export refuses.
    room.grossArea = "0";
    room.grossVolume = "0";
    return true;
}

// Turns the net contour into walls and a gross contour. Edges are first split where two walls join
// or a wall abuts from outside, since describeWallSegment needs one wall per edge; it then moves
// the ends of each edge outwards in `gross`. buildRoomSlabs must not have run yet, because this
// code reads the storey height from netHeight and grossHeight, which that method overwrites.
void CDEFVANI::buildRoomWalls(std::size_t index)
{
    VanoRec& room = rooms_[index];
    const int lv = room.level;
    const Impl::LevelIndex& x = impl_->levels[lv];
    const double margin = wallMargin;
    // Counter-clockwise keeps the room on the left, so that the exposure can be taken a quarter
    // turn to the right.
    makeCounterClockwise(room.net);
    std::vector<Vertex> ring;
    for (const GeomPoint& p : room.net) ring.push_back({p, false});

    // Joints of two walls along one edge: the edge is split where they meet.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (ring[i].skip) continue;
        const GeomPoint p = ring[i].p, q = ring[(i + 1) % ring.size()].p;
        const std::vector<int> near = impl_->wallsNear(lv, p, q, 0.0);
        bool split = false;
        for (std::size_t k = 0; k < near.size() && !split; ++k) {
            const MuroRec* w = x.walls[near[k]];
            for (const WallModelFace* face : {w->faceA, w->faceB}) {
                if (split || !collinear(p, q, face->start, face->end)) continue;
                for (const GeomPoint& e : {face->start, face->end}) {
                    if (split || !onSegmentAway(e, p, q, margin)) continue;
                    // It ends there: does a later wall go on from that point?
                    for (std::size_t k2 = k + 1; k2 < near.size() && !split; ++k2) {
                        const MuroRec* w2 = x.walls[near[k2]];
                        for (const WallModelFace* f2 : {w2->faceA, w2->faceB})
                            if (!split && collinear(p, q, f2->start, f2->end) &&
                                (arePointsCoincident(f2->start, e, 0) || arePointsCoincident(f2->end, e, 0))) {
                                // The joint enters twice: the edge between the twins has no length
                                // and is skipped. Each twin can then be moved by its own wall,
                                // which lets the gross contour step between walls of different
                                // thickness.
                                ring.insert(ring.begin() + i + 1, {{e, true}, {e, false}});
                                split = true;
                            }
                    }
                }
            }
        }
        // At i = 0 the index wraps round and ++i brings it back to 0.
        if (split) --i; // the shortened edge again
    }

    // Walls that abut the far side of the wall along an edge.
    std::vector<bool> used(x.walls.size(), false);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (ring[i].skip) continue;
        const bool closing = i + 1 == ring.size();
        const GeomPoint p = ring[i].p, q = ring[(i + 1) % ring.size()].p;
        if (!closing && getDistance2d(p, q) < margin) continue;
        const std::vector<int> near = impl_->wallsNear(lv, p, q, 0.0);
        const MuroRec* wall = nullptr;
        const WallModelFace* farFace = nullptr;
        // The wall is the first with a face that carries the whole edge; its other face is the far
        // side.
        for (int k : near) {
            const MuroRec* w = x.walls[k];
            for (int s = 0; s < 2 && !wall; ++s) {
                const WallModelFace* o = s == 0 ? w->faceA : w->faceB;
                if (collinear(p, q, o->start, o->end) && onSegment(p, o->start, o->end) &&
                    onSegment(q, o->start, o->end)) {
                    wall = w;
                    farFace = s == 0 ? w->faceB : w->faceA;
                }
            }
            if (wall) break;
        }
        if (!wall) continue;
        bool inserted = false;
        for (int k : impl_->wallsNear(lv, farFace->start, farFace->end, 0.0)) {
            const MuroRec* other = x.walls[k];
            if (other == wall || used[k]) continue;
            // An end of a wall is the line between the matching ends of its two faces. If it lies
            // on the far face, away from the corners, the wall abuts there.
            const std::array<GeomPoint, 2> caps[2] = {{other->faceA->start, other->faceB->start},
                                                      {other->faceA->end, other->faceB->end}};
            for (const auto& cap : caps) {
                if (!collinear(cap[0], cap[1], farFace->start, farFace->end)) continue;
                if (!onSegmentAway(cap[0], farFace->start, farFace->end, margin) ||
                    !onSegmentAway(cap[1], farFace->start, farFace->end, margin))
                    continue;
                GeomPoint j1 = projectPointOnLine2d(cap[0], p, q), j2 = projectPointOnLine2d(cap[1], p, q);
                j1[2] = j2[2] = p[2];
                if (!onSegmentAway(j1, p, q, margin) || !onSegmentAway(j2, p, q, margin)) continue;
                if (getDistance2d(p, j2) < getDistance2d(p, j1)) std::swap(j1, j2);
                // A wall counts once per room, so the shortened edges do not find it again.
                used[k] = true;
                // On an edge of 400 a wall 30 thick abutting at 150 leaves walls of 150 and 220,
                // and the 30 between j1 and j2 is skipped.
                ring.insert(ring.begin() + i + 1, {{j1, true}, {j2, false}});
                inserted = true;
                break;
            }
            if (inserted) break;
        }
        if (inserted) --i;
    }

    // Same size and order as `ring`, so one index serves both. A corner is moved by the edge
    // before it and by the edge after: a room of 400 by 300 with outer walls of 30 becomes 460 by
    // 360.
    std::vector<Vertex> gross = ring;
    const bool underRoofs = lv == 0;
    const double f = ratio;
    std::vector<PareteRec> walls;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (ring[i].skip) continue;
        const std::size_t j = (i + 1) % ring.size();
        const GeomPoint p = ring[i].p, q = ring[j].p;
        PareteRec wall;
        wall.length = format(f * getDistance2d(p, q));
        bool found = false;
        describeWallSegment(index, p, q, gross[i].p, gross[j].p, wall, found);
        // An edge without a wall is left out of the list and does not move its ends; a
        // neighbouring edge still may.
        if (!found) continue;
        if (underRoofs) {
            double area = 0.0, mean = 0.0;
            // netHeight is still the storey height here and stands in where no roof covers the
            // wall; dividing by f brings it back to drawing units.
            computeWallAreaUnderRoofs(textNumber(room.netHeight) / f, p, q, levels_[lv].roofs, area, mean);
            wall.surface = wall.length + "*" + format(f * mean);
            wall.area = format(area * f * f);
        } else {
            // grossHeight does not yet hold the half slabs added by buildRoomSlabs. A wall of 4.00
            // under 2.70 gives area 10.80 and surface "4.00*2.70".
            const double g = textNumber(room.grossHeight);
            wall.area = format(g * f * getDistance2d(p, q));
            wall.surface = wall.length + "*" + room.grossHeight;
        }
        walls.push_back(std::move(wall));
    }
    std::reverse(walls.begin(), walls.end());
    room.walls = std::move(walls);
    std::vector<GeomPoint> g;
    for (const Vertex& v : gross) g.push_back(v.p);
    std::vector<GeomPoint> net;
    for (const Vertex& v : ring) net.push_back(v.p);
    room.net = withoutShortEdges(net);
    room.gross = withoutShortEdges(g);
    room.grossArea = format(ringArea(room.gross) * f * f);
}

// Fills in the wall behind the edge p-q and moves pg and qg, the same edge of the gross contour,
// by the room's share of the thickness. When no wall carries the whole edge, `found` is false and
// nothing else changes.
void CDEFVANI::describeWallSegment(std::size_t index, const GeomPoint& p, const GeomPoint& q, GeomPoint& pg,
                                   GeomPoint& qg, PareteRec& out, bool& found)
{
    const VanoRec& room = rooms_[index];
    const int lv = room.level;
    const Impl::LevelIndex& x = impl_->levels[lv];
    found = false;
    const MuroRec* wall = nullptr;
    const WallModelFace* farFace = nullptr;
    for (int k : impl_->wallsNear(lv, p, q, 0.0)) {
        const MuroRec* w = x.walls[k];
        for (int s = 0; s < 2 && !wall; ++s) {
            const WallModelFace* o = s == 0 ? w->faceA : w->faceB;
            if (collinear(p, q, o->start, o->end) && onSegment(p, o->start, o->end) && onSegment(q, o->start, o->end)) {
                wall = w;
                farFace = s == 0 ? w->faceB : w->faceA;
            }
        }
        if (wall) break;
    }
    if (!wall) return;
    found = true;
    out.type = wall->wallType;

    // The room beyond: one of the same storey whose contour runs along the far face over more
    // than the wall margin of this segment.
    const VanoRec* beyond = nullptr;
    {
        const GeomPoint& a = farFace->start;
        const GeomPoint& b = farFace->end;
        const double pa = along(a, b, p), qa = along(a, b, q);
        Box box = boxOfSegment(p, q);
        box.add(a, false);
        box.add(b, false);
        for (int k : x.netIndex.near(box, 2 * gTolerance)) {
            const std::size_t other = x.rooms[k];
            if (other == index) continue;
            const std::vector<GeomPoint>& c = rooms_[other].net;
            for (std::size_t e = 0; e < c.size() && !beyond; ++e) {
                const GeomPoint& c0 = c[e];
                const GeomPoint& c1 = c[(e + 1) % c.size()];
                if (!collinear(a, b, c0, c1)) continue;
                const double r0 = along(a, b, c0), r1 = along(a, b, c1);
                // Two stretches overlap by the sum of their lengths less their common span. With 0
                // to 400 and 300 to 700 that is 800 - 700 = 100, more than a margin of 60.
                // Minimum, maximum and absolute values make the direction of either contour
                // irrelevant.
                const double span = std::max({pa, qa, r0, r1}) - std::min({pa, qa, r0, r1});
                if (span < std::fabs(qa - pa) + std::fabs(r1 - r0) - wallMargin) beyond = &rooms_[other];
            }
            if (beyond) break;
        }
    }
    const double f = ratio;
    std::string deduction;
    // An opening belongs to the edge when one of its two sides lies wholly on it; a corner opening
    // needs a full share.
    for (const AperturaTag* o = wall->openings; o; o = o->next) {
        bool on = false;
        if (o->kind == kAperturaCorner)
            on = apertureShareOnFace(o, p, q) >= 1.0;
        else
            on = (onSegment(o->A, p, q) && onSegment(o->B, p, q)) || (onSegment(o->C, p, q) && onSegment(o->D, p, q));
        if (!on) continue;
        ForaturaRec hole;
        // An opening without an entity of its own has its schedule data read from the one named by
        // cornerOf.
        const bool own = o->entity[0] != 0 || o->entity[1] != 0;
        const ads_name e{own ? o->entity[0] : o->cornerOf[0], own ? o->entity[1] : o->cornerOf[1]};
        int number = 0;
        std::string kind;
        if (!impl_->schedules.readOpeningScheduleXdata(e, number, kind)) {
            kind.clear();
            number = 0;
        }
        hole.kind = kind;
        hole.number = std::to_string(number);
        hole.area = format(o->value2 * f * f);
        if (!deduction.empty()) deduction += "+";
        deduction += hole.area;
        out.openings.push_back(std::move(hole));
    }
    out.deduction = deduction;

    // The share of the wall the room takes.
    const double t = wallThickness(wall);
    // An outer wall counts in full, as does one of a heated room. Between two unheated rooms each
    // takes half, 15 of 30, and an unheated room beside a heated one takes nothing.
    double s = t;
    if (beyond) {
        const int a = textInt(room.heated), b = textInt(beyond->heated);
        if (a != 0)
            s = t;
        else if (b == 0)
            s = t / 2;
        else
            s = 0.0;
    }
    if (s > gTolerance) {
        // The offset is made to both sides and the point nearer the far face kept, so the side
        // does not hang on the edge's direction.
        const auto pp = offsetPointBothSides(pg, qg, pg, s);
        const auto qq = offsetPointBothSides(pg, qg, qg, s);
        const GeomPoint& a = farFace->start;
        const GeomPoint& b = farFace->end;
        const GeomPoint np = distanceToLine(pp[0], a, b) < distanceToLine(pp[1], a, b) ? pp[0] : pp[1];
        const GeomPoint nq = distanceToLine(qq[0], a, b) < distanceToLine(qq[1], a, b) ? qq[0] : qq[1];
        pg = GeomPoint(np[0], np[1], pg[2]);
        qg = GeomPoint(nq[0], nq[1], qg[2]);
    }
    // A room beyond gives its code and description, as in "V3_Cucina". Otherwise the outward
    // direction counts: an edge running east faces south, and with north at 90 degrees the sweep
    // of 180 gives "S".
    if (beyond)
        out.exposure = "V" + beyond->code + "_" + beyond->description;
    else
        out.exposure = getCompassExposure(getAngle2d(p, q) - gPi / 2, northAngle);
}

namespace {

// The common pieces of two room contours in plan, counter-clockwise.
std::vector<std::vector<GeomPoint>> intersectRoomContours(const std::vector<GeomPoint>& a,
                                                          const std::vector<GeomPoint>& b)
{
    if (a.size() < 3 || b.size() < 3) return {};
    // When one room lies wholly within the other, the inner contour is the whole answer and no
    // clipping is needed.
    if (ringInsideRing(a, b)) return {a};
    if (ringInsideRing(b, a)) return {b};
    VertexNode* la = ringToList(a, 0.0);
    VertexNode* lb = ringToList(b, 0.0);
    la = forcePolygonWinding(1, la, nullptr);
    lb = forcePolygonWinding(1, lb, nullptr);
    PolygonNode* pieces = intersectPolygons(&la, &lb);
    freeVertexList(la);
    freeVertexList(lb);
    std::vector<std::vector<GeomPoint>> out;
    for (PolygonNode* n = pieces; n; n = n->next) out.push_back(listToRing(n->head));
    freeVertexList(pieces);
    return out;
}

void removeContainedDuplicates(std::vector<SolaioRec>& slabs)
{
    // The search starts over after each removal, since the positions have moved. Of two equal
    // rings the earlier goes and the later stays.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::size_t i = 0; i < slabs.size() && !removed; ++i)
            for (std::size_t j = 0; j < slabs.size() && !removed; ++j) {
                if (i == j || slabs[i].ring.empty() || slabs[j].ring.empty()) continue;
                // Rings at different heights are left alone, which keeps a floor from cancelling
                // the ceiling above it.
                if (std::fabs(slabs[i].ring.front()[2] - slabs[j].ring.front()[2]) >= gTolerance) continue;
                if (ringInsideRing(slabs[i].ring, slabs[j].ring)) {
                    slabs.erase(slabs.begin() + i);
                    removed = true;
                }
            }
    }
}

std::vector<GeomPoint> atHeight(std::vector<GeomPoint> ring, double z)
{
    for (GeomPoint& p : ring) p[2] = z;
    return ring;
}

} // namespace

// Floors are matched with the rooms below, ceilings with the rooms above and, on the top level,
// roof planes are cut to the gross contour. On the way the final gross height and volume are set
// where a ceiling or roof is worked out, and under roofs the net ones as well. The gross contours
// of all rooms must be ready.
void CDEFVANI::buildRoomSlabs(std::size_t index)
{
    VanoRec& room = rooms_[index];
    const int lv = room.level;
    const ThermalLevel& level = levels_[lv];
    const double f = ratio;
    std::vector<SolaioRec> slabs; // in the order pushed

    // The pieces shared with the rooms of another level.
    auto shared = [&](int other, const std::string& structure, SlabKind kind, double z) {
        const Impl::LevelIndex& x = impl_->levels[other];
        for (int k : x.grossIndex.near(Box::of(room.gross.begin(), room.gross.end()), 2 * gTolerance)) {
            const VanoRec& r = rooms_[x.rooms[k]];
            for (std::vector<GeomPoint>& piece : intersectRoomContours(room.gross, r.gross)) {
                const double area = ringArea(piece);
                if (area <= minPieceArea) continue;
                SolaioRec s;
                s.structure = structure;
                s.area = format(area * f * f);
                s.exposure = "V" + r.code + "_" + r.description;
                s.perimeter = formatPerimeterExpression(piece, f, decimals);
                // The piece is moved away here, so area and perimeter are taken before.
                s.ring = atHeight(std::move(piece), z);
                s.kind = kind;
                slabs.push_back(std::move(s));
            }
        }
    };
    double floorThickness = 0.0, ceilingThickness = 0.0;
    const ads_name floorSlab{level.floorSlab.first, level.floorSlab.second};
    const ads_name ceilingSlab{level.ceilingSlab.first, level.ceilingSlab.second};
    const std::string floorName = getSlabStructureName(floorSlab, decimals, floorThickness);
    // A part of the floor with no room beneath it is not listed.
    if (lv + 1 < static_cast<int>(levels_.size())) {
        shared(lv + 1, floorName, SlabKind::Floor, room.floorLevel);
        removeContainedDuplicates(slabs);
    } else {
        SolaioRec s;
        s.structure = floorName;
        s.area = room.grossArea;
        s.exposure = "FONDO";
        s.perimeter = formatPerimeterExpression(room.gross, f, decimals);
        s.ring = atHeight(room.gross, room.floorLevel);
        s.kind = SlabKind::Floor;
        slabs.push_back(std::move(s));
    }
    if (lv > 0) {
        const std::string ceilingName = getSlabStructureName(ceilingSlab, decimals, ceilingThickness);
        // Half of each slab is added: 2.70 with slabs of 30 and 20 and ratio 0.01 gives 2.70 +
        // 0.25 = 2.95.
        const double g = textNumber(room.grossHeight) + f * (floorThickness + ceilingThickness) / 2;
        room.grossHeight = format(g);
        // Worked from the printed texts, so that the volume follows from the height and area
        // shown.
        room.grossVolume = format(textNumber(room.grossHeight) * textNumber(room.grossArea));
        shared(lv - 1, ceilingName, SlabKind::Ceiling, levels_[lv - 1].level);
        removeContainedDuplicates(slabs);
    } else {
        SolaioRec roof;
        roof.exposure = "ESTERNO";
        roof.kind = SlabKind::Roof;
        double volume = 0.0, grossVolume = 0.0;
        if (room.gross.size() >= 3) {
            for (const FaldaPlane* e = level.roofs; e; e = e->next) {
                if (std::fabs(e->c) <= kGeomEpsilon) continue;
                std::vector<OdGePoint3d> outline, contour;
                for (const VertexNode* v = e->outline; v; v = v->next) outline.emplace_back(v->x, v->y, room.floorLevel);
                std::vector<GeomPoint> o;
                for (const OdGePoint3d& pt : outline) o.emplace_back(pt);
                if (signedArea(o) < 0) std::reverse(outline.begin(), outline.end());
                for (const GeomPoint& p : room.gross) contour.emplace_back(p[0], p[1], room.floorLevel);
                const ads_name element{e->entity[0], e->entity[1]};
                double t = 0.0;
                const std::string structure = getSlabStructureName(element, decimals, t);
                auto heightAt = [&](double px, double py) { return -(e->a * px + e->b * py + e->d) / e->c; };
                for (std::vector<OdGePoint3d>& part : clipPolygonInside(outline, contour)) {
                    CoperturaRec piece;
                    piece.structure = structure;
                    for (OdGePoint3d& pt : part) pt.z = heightAt(pt.x, pt.y);
                    // The true area on the plane: the plan area over the cosine of its slope.
                    const double stretch = std::sqrt(e->a * e->a + e->b * e->b + e->c * e->c) / std::fabs(e->c);
                    double sloped = 0.0, v = 0.0, gv = 0.0;
                    for (const auto& tri : triangulatePolygonByEars(part)) {
                        const double plan = std::fabs((tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) -
                                                      (tri[2].x - tri[0].x) * (tri[1].y - tri[0].y)) /
                                            2;
                        const double cx = (tri[0].x + tri[1].x + tri[2].x) / 3, cy = (tri[0].y + tri[1].y + tri[2].y) / 3;
                        // The height at the centroid is the mean over the triangle because the
                        // roof is flat, so height times plan area is the exact volume below it.
                        const double h = heightAt(cx, cy) - room.floorLevel;
                        v += h * plan;
                        gv += (h + t) * plan;
                        sloped += plan * stretch;
                    }
                    if (sloped <= 0.0) continue;
                    for (const OdGePoint3d& pt : part) piece.ring.emplace_back(pt);
                    piece.area = format(sloped * f * f);
                    piece.volume = format(v * f * f * f);
                    piece.perimeter = formatPerimeterExpression(piece.ring, f, decimals);
                    volume += v;
                    grossVolume += gv;
                    roof.pieces.push_back(std::move(piece));
                }
            }
        }
        const double plan = ringArea(room.gross);
        // Both are averaged over the whole gross contour, so a part without a roof counts with
        // height 0. A volume of 60000000 over 200000 gives 300.
        const double mean = plan > 0 ? volume / plan : 0.0, grossMean = plan > 0 ? grossVolume / plan : 0.0;
        room.netHeight = format(mean * f);
        room.grossHeight = format(grossMean * f);
        // netArea is already scaled and mean is not, so one ratio is enough.
        room.netVolume = format(f * textNumber(room.netArea) * mean);
        room.grossVolume = format(textNumber(room.grossHeight) * textNumber(room.grossArea));
        slabs.push_back(std::move(roof));
    }
    // Puts the ceilings or the roof before the floors.
    std::reverse(slabs.begin(), slabs.end());
    room.slabs = std::move(slabs);
}
