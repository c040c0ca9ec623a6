/*
 * Answers settings queries through replaceable reader callbacks; a reader that is unset or reports
 * failure gives a fixed default instead.
 */
#include "common/settings_link.h"

#include <utility>

namespace {
CommonSettingsReaders& readers()
{
    static CommonSettingsReaders r;
    return r;
}
}  // namespace

void setCommonSettingsReaders(CommonSettingsReaders r) { readers() = std::move(r); }

int16_t commonSetupShort(int index)
{
    int16_t v = 0;
    if (!readers().getShort || !readers().getShort(index, v)) return 0;
    return v;
}

double commonSetupReal(int index)
{
    double v = 0.0;
    if (!readers().getReal || !readers().getReal(index, v)) return 0.0;
    return v;
}

std::string commonSetupString(int index)
{
    std::string v;
    if (!readers().getString || !readers().getString(index, v)) return {};
    return v;
}

std::vector<std::string> commonWallLayers()
{
    std::vector<std::string> names;
    // An empty list from a reader that succeeds is passed on; the default covers failure only.
    if (readers().getWallLayers && readers().getWallLayers(names)) return names;
    return {"2DMURI"};
}

// An unreadable item counts as 0, which leaves the layers on.
bool storeyLayersOff() { return commonSetupShort(kSetupEDFXLAYERQPItem) != 0; }
