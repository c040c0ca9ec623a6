// Typed access to the settings items of the drawing, one open-read-close of EDFX_SETUP per call.
// A bad index (outside 0..372), an item of another type or a settings object that cannot be
// opened fail without effect: readers return false with their output zeroed (a point is left alone), writers change
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "projectdata/setup_items.h"

bool getSetupShort(int index, int16_t& value);
bool getSetupShort(int index, int& value); // the 16-bit value widened with its sign
bool getSetupReal(int index, double& value);
// On failure the point is left as it was.
bool getSetupPoint(int index, SetupPoint& value);
// Texts of any length; the output is emptied on failure.
bool getSetupString(int index, std::string& value);
// The item's value, or `fallback` when it cannot be read.
double getSetupRealOr(int index, double fallback);
std::string getSetupStringOr(int index, std::string_view fallback);

bool setSetupShort(int index, int16_t value);
// Writing item 0 (the current floor level) also sets the host variable ELEVATION.
bool setSetupReal(int index, double value);
bool setSetupPoint(int index, const SetupPoint& value);
bool setSetupString(int index, std::string_view value);

// ELEVATION given the floor level; false when the host refuses it.
bool setHostElevation(double level);
