// Conversion of drawings made with the program's version 5, run at every drawing load: their
// settings, kept as "EDFX5$_$SETUP-" xdata on INSERTs, go into the settings objects; storey
// layers get the current form of their names ("." for the level's decimal point); the roof
// xdata loses its "3D" prefix. The legacy INSERTs are erased, so a drawing converts once.
#pragma once

#include <string>

inline constexpr const char* kAppVersion5Setup = "EDFX5$_$SETUP-";
inline constexpr const char* kAppQuantityDescriptions = "EDFX6$_$COMPUTODESC-";

void convertVersion5Drawing();
void renameVersion5StoreyLayers();
// EDFX<base>$300_5 -> EDFX<base>$300.5 in place; false when the name has no such form.
bool convertVersion5LayerName(std::string& name);
void stripVersion5RoofPrefix();
