// The small layer-table helpers of the working drawing. The storey-layer names that depend on
// the drawing's settings are in projectdata/storey_layers.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/storey_layer.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"

// "%f" without trailing zeros and point, into `out`.
void formatRealTrimmed(double value, std::string& out);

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
