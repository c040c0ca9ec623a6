// Prompts whose default is a settings item of the drawing.
#pragma once

#include <string_view>

// Asks a distance with the real settings item `setupIndex` as default, shown after the
// prompt as "<140.00>:" with the decimals of CIFRE_COMPUTO. Anything but RTNORM leaves the
// default in `distance`; the status is returned unchanged. The prompt is printed as written.
int getDistanceWithSetupDefault(double& distance, std::string_view prompt, int setupIndex);
