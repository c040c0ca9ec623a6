// Layers over the drawing's layer table: creating a layer asked for by its generic name (with
// the storey suffix and the view-mode visibility), giving collected layers their properties in
// one pass, and the small visibility helpers.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "projectdata/layer_defs.h"

class OdDbDatabase;

// The database commands work on (the current document's); null when none is bound.
OdDbDatabase* storeyWorkingDatabase();

// Names of all layers in table order (empty without a database).
std::vector<std::string> getLayerNames();

// Resolves `name` through `table` (the caller's buffer takes the layer to use), adds the storey
// suffix for `level` when asked (unless EDFXLAYERQP is on) and, when the layer is missing,
// creates it through the host's -LAYER command, or only fills `spec` when one is given.
// False (with a message) when the name is not a valid symbol name.
bool ensureLayerExists(std::string& name, const AAR_LAYERC& table, bool storeySuffix, double level,
                       bool viewModeCheck, LayerSpec* spec);

// Gives every listed layer that exists its linetype, colour, lineweight and off state; a
// layer whose linetype the drawing lacks keeps what it has.
void applyLayerSpecs(const std::vector<LayerSpec>& specs);

// False only when the layer exists and is frozen or off.
bool isLayerVisible(const std::string& name);
// mode 0 on/off, 1 thaw/freeze, 2 both; nothing when the layer does not exist.
void setLayerVisibility(const std::string& name, bool show, int mode);
// The index the layer had (7 when missing); the new one is `index`, or index + 1 when the
// layer already has it, so that the change always shows.
int setLayerColorIndex(const std::string& name, int index);

// The floating viewport that is current in a layout (TILEMODE 0, CVPORT not 1): the paper-space
// viewport entity whose number is CVPORT; null otherwise.
OdDbObjectId currentFloatingViewportId();
