/*
 * Rescales the lengths held in four settings objects by one common ratio. applyUnitChange converts
 * the setup items and yields that ratio; the scale rows, storey heights and wall thicknesses then
 * follow it. The tolerance and the host units change only after the objects are closed, and only
 * when a ratio came back.
 */
#include "projectdata/unit_change.h"

#include <optional>

#include "common/geom.h"
#include "projectdata/host_units.h"
#include "projectdata/settings_objects.h"

namespace {

// Factors 1 and 4 of a print scale are ratios without unit.
constexpr bool kFscalaFactorIsLength[10] = {true, false, true, true, false, true, true, true, true, true};

// Takes null because the chain of opens stops at the first failure and leaves the later pointers
// null.
template <class T>
void closeIfOpen(T* obj)
{
    if (obj) obj->close();
}

} // namespace

bool changeDrawingUnit(double newFactor)
{
    // The negated comparison refuses NaN as well.
    if (!(newFactor >= gTolerance)) return false;
    EDFX_SETUP* setup = openSetupObject(false);
    EDFX_FSCALA* fscala = setup ? openFscalaObject(false) : nullptr;
    EDFX_PIANI* piani = fscala ? openPianiObject(false) : nullptr;
    EDFX_SPESSMURI* spess = piani ? openSpessMuriObject() : nullptr;
    if (!spess) {
        // Nothing converted yet: a half-converted drawing would mix two units.
        closeIfOpen(piani);
        closeIfOpen(fscala);
        closeIfOpen(setup);
        return false;
    }
    // Without a ratio the other three tables stay as they were and the result is false.
    std::optional<double> ratio = applyUnitChange(setup->itemsForWrite(), newFactor, gTolerance);
    if (ratio) {
        const double r = *ratio;
        for (AA_FSCALA& row : fscala->tableForWrite())
            for (int k = 0; k < 10; ++k)
                if (kFscalaFactorIsLength[k]) row.factors[k] = scaleUnitValue(row.factors[k], r);
        for (AA_PIANO& storey : piani->storeysForWrite()) storey.height = scaleUnitValue(storey.height, r);
        for (double& t : spess->thicknessesForWrite()) t = scaleUnitValue(t, r);
    }
    spess->close();
    piani->close();
    fscala->close();
    setup->close();
    // Lengths compared from now on are in the new unit.
    if (ratio) {
        setGeometricTolerance(newFactor);
        keepHostUnitsInStep();
    }
    return ratio.has_value();
}
