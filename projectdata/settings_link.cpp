/*
 * Gives the common helpers one place to read settings from: a shared set of reader functions,
 * filled on first use with ones that read the drawing. Each helper calls the current reader and
 * falls back to a fixed value when it is empty or reports failure.
 */
#include "projectdata/settings_link.h"

#include <utility>

#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

namespace {

// The drawing's own settings objects.
CommonSettingsReaders drawingReaders()
{
    CommonSettingsReaders r;
    r.getShort = [](int i, int16_t& v) { return getSetupShort(i, v); };
    r.getReal = [](int i, double& v) { return getSetupReal(i, v); };
    r.getString = [](int i, std::string& v) { return getSetupString(i, v); };
    r.getWallLayers = [](std::vector<std::string>& names) {
        // This opener opens for write and creates a missing object, so even asking for the names
        // can add one to the drawing. The object must be closed again.
        EDFX_LAYERMURI* o = openLayerMuriObject();
        if (!o) return false;
        names = o->list();
        o->close();
        return true;
    };
    return r;
}

CommonSettingsReaders& readers()
{
    static CommonSettingsReaders r = drawingReaders();
    return r;
}

} // namespace

void setCommonSettingsReaders(CommonSettingsReaders r)
{
    // Gaps are filled before the set is stored, so passing an empty struct brings back the
    // drawing's readers.
    CommonSettingsReaders d = drawingReaders();
    if (!r.getShort) r.getShort = d.getShort;
    if (!r.getReal) r.getReal = d.getReal;
    if (!r.getString) r.getString = d.getString;
    if (!r.getWallLayers) r.getWallLayers = d.getWallLayers;
    readers() = std::move(r);
}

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
    if (readers().getWallLayers && readers().getWallLayers(names)) return names;
    return {"2DMURI"};
}

bool storeyLayersOff() { return commonSetupShort(kSetupEDFXLAYERQPItem) != 0; }
