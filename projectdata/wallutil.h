// Storey levels of entities and the wall-face checks: the storey-layer rules applied to
// entities read through the host's entity lists, stairs whose parts lie inside their block,
// and the selections of the wall layers (EDFX_LAYERMURI).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/resbuf.h"

inline constexpr const char* kAppModeScale = "EDFX6$_$MODE_SCALE-";

// The level of an entity's storey layer (0 first). With `stair` an entity carrying
// EDFX6$_$MODE_SCALE- takes the level of its block's parts (suffix emptied, result 1).
// Otherwise the result of parseStoreyLayerName on its layer; 0 when it cannot be read.
int getEntityFloorLevel(const ads_name ent, double& level, std::string* suffix, bool stair);
// Mode 0: `level` receives the level of the first part of the stair's block on a storey layer
// (0 when none). Mode 1: every part on a storey layer of level e moves to the stair layer of
// level newLevel - level + e (made when missing). 0 when the entity carries no
// EDFX6$_$MODE_SCALE- xdata, else 1.
int getOrSetStairFloorLevel(const ads_name ent, double& level, int mode, double newLevel);

// Whether a picked entity is a wall face of the given type on a wall layer; see the rules in
// common/storey_layer.h (checkWallFaceData). Messages only with `print`.
int checkWallEntity(const ads_name ent, std::string_view type, bool print, double& level, bool levelCheck,
                    bool refuseConstructionLines);
// Keeps in the set only loose LINEs and ARCs that could become walls: other kinds, lines
// whose ends coincide in plan and existing wall faces are removed.
void keepFreeLinesAndArcs(const ads_name ss);
// The wall layers of a storey: the common wall layers, each under the storey's name unless
// storey layers are off.
std::vector<std::string> wallLayerNamesOfLevel(double level);
// 1 with a new set of every entity of the type on the wall layers of the level; 0 (no set)
// when there is none, with a message when asked.
int selectOnWallLayers(std::string_view type, ads_name ss, double level, bool print);
