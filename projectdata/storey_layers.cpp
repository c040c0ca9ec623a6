/*
 * Supplies the shared storey-layer naming rules with the drawing's own layer names and on/off
 * setting.
 */
#include "projectdata/storey_layers.h"

#include <vector>

#include "common/layerutil.h"
#include "common/storey_layer.h"
#include "projectdata/settings_link.h"

void getStoreyLayerName(std::string& name, double level)
{
    const bool off = storeyLayersOff();
    // Returning here keeps the base name and spares reading the layer table.
    if (off) return;
    std::vector<std::string> layers;
    getLayerNames(layers);
    name = getStoreyLayerName(name, level, off, layers);
}

int parseStoreyLayerName(std::string_view name, double& level, std::string* suffix)
{
    return parseStoreyLayerName(name, level, suffix, storeyLayersOff()) ? 1 : 0;
}
