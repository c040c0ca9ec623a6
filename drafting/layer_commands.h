// Layer and property commands (LAYEROFF, LAYERFRZ, LAYERISO, CANCL, CAMBIAC, CAMBIAL, CAMBIAT,
// CAMBIATL, CLOGGETTO) and the two layer changes of CLOGGETTO.
#pragma once

#include <string>

#include "db/resbuf.h"
#include "projectdata/layer_defs.h"

// The object's layer-change record (kAppCambioLayer: pairs of generated and replacement layer,
// newest first, applied by the object engine when it rebuilds the object) told that its entities on `currentLayer` go to `newLayer`:
// the pair whose replacement is the current layer follows (and goes when the new layer is its
// generated one again), else a new pair comes first.
void recordLayerChange(const ads_name entity, const std::string& currentLayer, const std::string& newLayer);

// The entities of a plain INSERT's block on `oldLayer` moved to `newLayer` (and those of the
// blocks it nests, one level deep). `newLayer` is first resolved through the layer definitions
// (and created when missing): the caller's name becomes the layer used.
void changeBlockEntityLayers(const ads_name entity, const std::string& oldLayer, std::string& newLayer,
                             const AAR_LAYERC& table);
