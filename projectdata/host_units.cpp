/*
 * Carries the module's drawing unit and print scale over to INSUNITS and the model layout's plot
 * scale. The unit factor is read first, because both the unit code and the plot scale are computed
 * from it. INSUNITS is set before the layout is opened, so a failure there leaves the unit already
 * updated.
 */
#include "projectdata/host_units.h"

#include <cmath>

#include "common/sysvars.h"
#include "db/OdDb.h"
#include "db/OdDbLayouts.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

namespace {

// The tolerance is relative, so 0.01 and 10 are held to the same precision.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

} // namespace

int insunitsOfUnitFactor(double unitsPerCm)
{
    static constexpr struct {
        double unitsPerCm;
        int code;
    } kUnits[] = {{1.0 / 2.54, 1}, {1.0 / 30.48, 2}, {10.0, 4}, {1.0, 5}, {0.01, 6}, {0.1, 14}};
    for (const auto& u : kUnits)
        if (near(unitsPerCm, u.unitsPerCm)) return u.code;
    return 0;
}

bool keepHostUnitsInStep()
{
    OdDbDatabase* db = settingsWorkingDatabase();
    double unitsPerCm = 0;
    if (!db || !getSetupReal(kSetupSFTMTCM, unitsPerCm) || !(unitsPerCm > 0)) return false;
    const int code = insunitsOfUnitFactor(unitsPerCm);
    if (sysVarInt("INSUNITS", -1) != code && !setSysVarInt("INSUNITS", code)) return false;
    int scale = 0;
    // Without a positive print scale the layout is left alone, and the call still succeeds.
    if (!getSetupShort(kSetupSFATSCALA, scale) || scale <= 0) return true;
    // One millimetre of paper at 1:scale is scale millimetres of the building.
    const double unitsPerPaperMm = scale * unitsPerCm / 10;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    if (!ms.object()) return false;
    OdDbObjectPointer<OdDbLayout> layout(ms->getLayoutId(), OdDb::kForRead);
    if (!layout.object()) return false;
    // At 1 unit per cm and 1:100, unitsPerPaperMm is 100 * 1 / 10 = 10, so the layout should show
    // 0.1 paper mm per unit.
    if (near(layout->plotPaperMmPerUnit(), 1 / unitsPerPaperMm)) return true;
    return layout->upgradeOpen() == eOk && layout->setPlotScale(1, unitsPerPaperMm) == eOk;
}
