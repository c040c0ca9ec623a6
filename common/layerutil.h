// The drawing side of storey layers and the small layer-table helpers: the pure naming rules
// of common/storey_layer.h applied to the working drawing's layer table and settings
// (EDFXLAYERQP, read through common/settings_link.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/storey_layer.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"

// "%f" without trailing zeros and point, into `out`.
void formatRealTrimmed(double value, std::string& out);

// Turns the base name in `name` into the storey layer name for `level`, in place: unchanged
// with EDFXLAYERQP on; else the first layer of the drawing named "EDFX" + name + "$" + a level
// within 2^-23 of `level` (its own spelling), or "EDFX" + name + "$" + the trimmed level.
// The layer is not created here.
void getStoreyLayerName(std::string& name, double level);
// 1, the level and (when given) the text after "$" for a storey layer name; 0 otherwise.
// With EDFXLAYERQP on every name gives 1 and level 0.
int parseStoreyLayerName(std::string_view name, double& level, std::string* suffix);

// Opens a layer of the working drawing; false when it or the table cannot be opened.
bool openLayer(std::string_view layer, OdDb::OpenMode mode, OdDbObjectPointer<OdDbLayerTableRecord>& rec);

// Layer table of the working drawing, opened and closed per call.
// False only when the layer exists and is frozen or off.
bool isLayerVisible(std::string_view layer);
// show: mode 0 on, 1 thaw, 2 both; hide: 0 off, 1 freeze, 2 both. Nothing for a missing layer.
void setLayerVisibility(std::string_view layer, bool show, int mode);
// Sets the colour index, or index + 1 when the layer has it already; the previous index, or 7
// for a missing layer.
int setLayerColorIndex(std::string_view layer, int colorIndex);
// The names of all layers in table order (the array is emptied first).
void getLayerNames(std::vector<std::string>& names);
