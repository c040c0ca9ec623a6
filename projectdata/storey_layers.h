// Storey layers of the working drawing: the naming rules of common/storey_layer.h under the
// drawing's EDFXLAYERQP setting and with its layer table.
#pragma once

#include <string>
#include <string_view>

// Turns the base name in `name` into the storey layer name for `level`, in place: unchanged
// with EDFXLAYERQP on; else the first layer of the drawing named "EDFX" + name + "$" + a level
// within 2^-23 of `level` (its own spelling), or "EDFX" + name + "$" + the trimmed level.
// The layer is not created here.
void getStoreyLayerName(std::string& name, double level);
// 1, the level and (when given) the text after "$" for a storey layer name; 0 otherwise.
// With EDFXLAYERQP on every name gives 1 and level 0.
int parseStoreyLayerName(std::string_view name, double& level, std::string* suffix);
