// Entity helpers over the host's entity lists: xdata of one application, readers of the
// simple entity kinds, type and colour, text boxes, parametric-object class codes, entity
// checks, selections by type and layer, erasing, appending to model space.
// Entity names identify entities; every list or set returned belongs to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/geom.h"
#include "db/resbuf.h"
#include "host/gcdb.h"

class OdDbEntity;
class OdDbObjectId;

// An entity name kept as a pair of its parts, as a key of hashed containers.
struct EntityNameHash {
    std::size_t operator()(const std::pair<int64_t, int64_t>& n) const noexcept
    {
        return std::hash<int64_t>()(n.first) * 0x9e3779b97f4a7c15ull ^ std::hash<int64_t>()(n.second);
    }
};

inline constexpr const char* kAppRectangLine = "EDFX13CAD$_$RECTANGLINE-";
inline constexpr const char* kAppParametri = "EDFX5$_$PARAMETRI-";

// The entity's list with the xdata of that one application; null (nothing to release) when
// the entity carries none of it.
resbuf* getEntityXdata(const ads_name ent, std::string_view appName);

// Registers the application name in the APPID table unless it is there already.
void registerAppIfMissing(const char* appName);

// Readers: 1 with the values copied, 0 (outputs untouched) when the entity cannot be read,
// has another type or lacks a group.
int readLineEntity(const ads_name ent, double* start, double* end);
// Centre and radius into the first two fields of `circle`.
int readCircleEntity(const ads_name ent, ArcRecord* circle);
// With `layer`, the face's layer name too.
int read3dFaceCorners(const ads_name ent, double corners[4][3], std::string* layer = nullptr);
// Centre, radius, start and end angle (radians, counter-clockwise in the arc's plane) and,
// when asked, the normal.
int readArcEntity(const ads_name ent, ArcRecord* arc, double* normal = nullptr);

// The type (group 0; empty when unreadable) and, when asked, the effective colour: |62|, 256
// when missing; BYLAYER resolved through the layer's |62| (0 without group 8, 256 for a layer
// missing from the table).
void getEntityTypeAndColor(const ads_name ent, std::string& type, int* color);
// Lower-left and upper-right corners of the unrotated text of a TEXT description (groups 1,
// 7 when the style exists, 40) at the origin, made on a temporary text entity. False when the
// text entity cannot be made.
bool getTextBoundingBox(const resbuf* textList, double* lowerLeft, double* upperRight);
// The class code of a parametric object's EDFX5$_$PARAMETRI- xdata (the 16-bit integer of the
// third item after the 1001); -1 without it or while its definition name is "$$TEMP$$__$$".
int getParametricObjectClassCode(const ads_name ent);
// What readers outside the object engine take of a parametric INSERT: its position (group 10)
// and rotation (group 50), the definition name (the first text of EDFX5$_$PARAMETRI-) and the
// user parameters, the pairs (1070 number, 1040 or 1000 value) after the eight fixed items,
// each value read as a real. False without the xdata or without group 10.
struct ParametricObjectData {
    double position[3] = {0, 0, 0};
    double rotation = 0.0;
    std::string definition;
    std::vector<std::pair<int, double>> parameters; // in the order stored
    bool isDefinition(std::string_view name) const; // without regard to case
    int count(int number) const;                    // pairs of that number
    double parameter(int number) const;             // the first pair's value; 0 when none
};
bool readParametricObjectData(const ads_name ent, ParametricObjectData& out);
// 1 when type and layer match without regard to case; else 0, with a message when asked.
int checkEntityTypeAndLayer(const ads_name ent, std::string_view type, std::string_view layer, bool print);
// Flag 0 highlights the whole entity, any other value removes its highlight; nothing when the
// entity cannot be opened. The platform draws nothing, so the state is kept here for the
// entity's lifetime in the drawing and can be asked with isEntityHighlighted.
void highlightEntity(const ads_name ent, int unhighlight);
bool isEntityHighlighted(const ads_name ent);
// Appends to the model space of the working drawing and closes the entity; the status of the
// database (0 = eOk).
int appendToModelSpace(OdDbEntity* entity, OdDbObjectId* id = nullptr);

// Selections of the whole drawing ("X"): 1 with a new set in `ss`, 0 and no set when nothing
// matched (with a message when asked).
int selectAllOfType(std::string_view type, bool print, ads_name ss);
// With `excludeConstructionLines` lines carrying EDFX13CAD$_$RECTANGLINE- are left out.
int selectAllOfTypeOnLayer(std::string_view type, std::string_view layer, bool print, ads_name ss,
                           bool excludeConstructionLines);
void eraseEntitiesOfTypeOnLayer(std::string_view type, std::string_view layer);
// The same for INSERTs, with the anonymous blocks they leave unreferenced.
void eraseInsertsOnLayerWithTheirBlocks(std::string_view layer);

// The block an INSERT names (its group 2); empty for any other entity.
std::string insertBlockName(const ads_name insert);
// Erases those of the named anonymous blocks (not layouts) that no block reference of the
// drawing names any more. One pass over the drawing serves all of them, so a regeneration that
// replaced many INSERTs purges their old blocks at the cost of one scan.
void purgeUnreferencedAnonymousBlocks(const std::vector<std::string>& blockNames);
// Calls fn(entity name) for every entity of a selection set in its order.
template <class Fn>
void forEachSetMember(const ads_name ss, Fn&& fn)
{
    int32_t n = 0;
    if (gcedSSLength(ss, &n) != RTNORM) return;
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) == RTNORM) fn(e);
    }
}
// The same, then frees the set.
template <class Fn>
void forEachInSelectionAndFree(ads_name ss, Fn&& fn)
{
    forEachSetMember(ss, fn);
    gcedSSFree(ss);
}
