// The objects a room measurement looks for inside a room: pillars, stair outlines deducted from
// floors, marked deduction polylines and roof windows. An index of each drawing keeps them by
// the plan box of the points the measurement tests (their group-10 points and the 1011 points
// of their application), filled once by a whole-drawing selection and kept current from the
// drawing's notifications; a room asks only for what may lie within its own box.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/vertexlist.h"
#include "db/resbuf.h"
#include "walls/faces/wall_neighbourhood.h"

inline constexpr const char* kAppDetraiPoligoni = "EDFX16$_$DETRAIPOLIGONI-";
inline constexpr const char* kAppPillar = "EDFX5$_$PILASTROSTR-";
inline constexpr const char* kAppStairDeduction = "EDFX7$_$DETCOMPSCALE-";
inline constexpr const char* kAppRoofOpening = "EDFX5$_$POLIGFALDA-";

enum class RoomObjectKind { Pillar, StairDeduction, DeductionPolygon, RoofOpening };

// The entities of that kind (model space first, then by handle, as a whole-drawing selection of
// the application gives them) whose points may lie in the box: a superset of those that do.
EntityNames roomObjectsNear(RoomObjectKind kind, const PlanBox& box);

// The polygon of the 1011 points of an application's data on the entity, at the level.
OwnedVertexList pointsOfApp(const ads_name e, const char* app, double level);
