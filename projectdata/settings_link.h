// How the common helpers read the drawing's settings: the items of EDFX_SETUP by number and
// the wall-layer list of EDFX_LAYERMURI, from the working drawing's settings objects. Tests
// may put readers of their own in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CommonSettingsReaders {
    std::function<bool(int index, int16_t& value)> getShort;
    std::function<bool(int index, double& value)> getReal;
    std::function<bool(int index, std::string& value)> getString;
    std::function<bool(std::vector<std::string>& names)> getWallLayers;
};
// Replaces the readers; an empty member reads the drawing's settings again.
void setCommonSettingsReaders(CommonSettingsReaders readers);

// Item numbers the common helpers read.
inline constexpr int kSetupCIFRE_COMPUTO = 16;     // decimals of measured quantities
inline constexpr int kSetupEDFXLAYERQPItem = 129;  // non-zero: no level suffix on layers
inline constexpr int kSetupSETSCA_LAYERBASE = 149; // base layer of stair parts

// 0 / 0.0 when the item cannot be read.
int16_t commonSetupShort(int index);
double commonSetupReal(int index);
std::string commonSetupString(int index); // empty when unreadable
// EDFX_LAYERMURI; {"2DMURI"} when it cannot be read.
std::vector<std::string> commonWallLayers();
// EDFXLAYERQP is on: storey layers keep their base names.
bool storeyLayersOff();
