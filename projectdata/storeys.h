// Storeys: lookups in the storey table of EDFX_PIANI by floor level, which layers belong to a
// storey, storeys switched on and off through the freeze state of their layers, the table
// rebuilt from the layer table, and a storey deleted with its entities and layers.
// The table operations work on a table the caller has opened (openPianiObject) and closes.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbObjectId.h"
#include "projectdata/settings_objects.h"

// The first record whose level equals `level` exactly; null when none.
AA_PIANO* findStoreyAtLevel(AAR_PIANI& table, double level);
const AA_PIANO* findStoreyAtLevel(const AAR_PIANI& table, double level);
// The layer list of the storey at exactly `level`; `layers` is left alone without one.
void getStoreyLayers(const AAR_PIANI& table, double level, std::vector<std::string>& layers);
void setStoreyLayers(AAR_PIANI& table, double level, const std::vector<std::string>& layers);
// Counts the list entries naming `layer` (without regard to case). With an owner that is on,
// `level` is the last such owner's level and the count positive; with none on the count is
// negated and `level` the last owner's. False (count 0, level untouched) when no list has it.
bool findStoreysOwningLayer(const AAR_PIANI& table, std::string_view layer, double& level, int& count);
// The record at exactly `level`; when the table has none, one is appended as the rebuild from
// the layer table would add it (height SFTMTCM x 275, on), so that a storey known only from
// its layers can be switched off or deleted.
AA_PIANO& ensureStoreyAtLevel(AAR_PIANI& table, double level);
// Highest level first; exact duplicates dropped (the first kept).
void sortByLevelDescending(AAR_PIANI& table);

// Entities of model space and the layouts, not erased, that `keep` is true for, in drawing order.
std::vector<OdDbObjectId> layoutEntitiesWhere(const std::function<bool(const OdDbObjectId&)>& keep);
// Entities of model space and the layouts that lie on one of `layers`.
std::vector<OdDbObjectId> entitiesOnLayers(const std::set<OdDbObjectId>& layers);

// Whether a layer name is a storey layer of `level`: "EDFX" + base + "$" + a level within
// 2^-23 (at most). With `layerQp` every name reads as level 0.
bool isStoreyLayerOfLevel(std::string_view layerName, double level, bool layerQp);
// Whether the layer belongs to the storey: listed by it, or a storey layer of its level.
bool layerBelongsToStorey(const AA_PIANO& storey, std::string_view layerName, bool layerQp);

// True at the first visible layer of the storey at `level`: with `layerStateFlag` non-zero a
// layer not frozen, with 0 a layer not frozen in the current floating viewport.
bool isStoreyVisible(const AAR_PIANI& table, int layerStateFlag, double level);
void thawAllStoreyLayers(const AAR_PIANI& table);
// Makes the table agree with the layers: on flags from the freeze states, missing storeys
// appended (height SFTMTCM x 275) in the order their layers are met.
void rebuildFromLayerTable(AAR_PIANI& table);
// On flags to layer states: a layer of a storey that is on is thawed, of one that is off
// frozen (unless shared with another owner).
void applyStoreyStatesToLayers(const AAR_PIANI& table);
// Removes the storey at exactly `level` with the entities of its own layers and the storey
// layers of its level; layers still in use stay and are reported.
void deleteStoreyAtLevel(AAR_PIANI& table, double level);

// The height of the first storey within the drawing tolerance of `level`, else SFTMTCM x 275.
double getStoreyHeightAtLevel(double level);
// The marcapiano of the first storey within the drawing tolerance of `level`, else 0 (also
// when the drawing has no storeys; nothing is created).
int getStoreyMarcapianoAtLevel(double level);

// Settings read by these operations, with the defaults for an unreadable item.
bool storeyLayerQp();      // EDFXLAYERQP non-zero
double storeyUnitFactor(); // SFTMTCM, 1 when unreadable
// The height a storey takes when nothing gives it one: 275 cm in drawing units.
double defaultStoreyHeight();
