/*
 * Offers a drawing setting as the default of a distance prompt and falls back on it when the user
 * gives no distance.
 */
#include "projectdata/setup_prompt.h"

#include <cstdio>
#include <string>

#include "host/gced.h"
#include "projectdata/settings_link.h"

int getDistanceWithSetupDefault(double& distance, std::string_view prompt, int setupIndex)
{
    // Bounded to 0..15: a stored -2 prints 140.00 as "140", a stored 20 prints it with 15
    // decimals.
    int decimals = commonSetupShort(kSetupCIFRE_COMPUTO);
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    const double def = commonSetupReal(setupIndex);
    // The caller's prompt is text, never a format: only the default is formatted.
    char value[400];
    std::snprintf(value, sizeof value, "%.*f", decimals, def);
    std::string text(prompt);
    text += "<";
    text += value;
    text += ">:";
    gcedInitGet(0, nullptr);
    double d = 0.0;
    int status = gcedGetDist(nullptr, text.c_str(), &d);
    distance = status == RTNORM ? d : def;
    return status;
}
