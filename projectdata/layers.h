// Layers over the drawing's layer table: creating a layer asked for by its generic name (with
// the storey suffix and the view-mode visibility), giving collected layers their properties in
// one pass.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "projectdata/layer_defs.h"

class OdDbDatabase;

// The database commands work on (the current document's); null when none is bound.
OdDbDatabase* storeyWorkingDatabase();

// Names of all layers in table order (empty without a database).
std::vector<std::string> layerTableNames();

// Resolves `name` through `table` (the caller's buffer takes the layer to use), adds the storey
// suffix for `level` when asked (unless EDFXLAYERQP is on) and, when the layer is missing,
// creates it through the host's -LAYER command, or only fills `spec` when one is given.
// False (with a message) when the name is not a valid symbol name.
bool ensureLayerExists(std::string& name, const AAR_LAYERC& table, bool storeySuffix, double level, bool viewModeCheck,
                       LayerSpec* spec);

// The host's linetype file the module's layers take their linetypes from.
inline constexpr const char* kLinetypeFile = "gcad.lin";
// True when the drawing has the linetype, loading it from the linetype file when missing
// (a message when it cannot).
bool loadLinetypeFromFile(const std::string& linetype);

// Gives every listed layer that exists its linetype (loaded from the linetype file when the
// drawing lacks it; kept as it is when that fails), colour, lineweight and off state.
void applyLayerSpecs(const std::vector<LayerSpec>& specs);

// The floating viewport that is current in a layout (TILEMODE 0, CVPORT not 1): the paper-space
// viewport entity whose number is CVPORT; null otherwise.
OdDbObjectId currentFloatingViewportId();
