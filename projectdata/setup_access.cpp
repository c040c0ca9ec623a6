/*
 * Reads or writes one typed item of the drawing's setup object at a time and carries certain
 * writes on to the host. The public functions hand a small lambda to readItem or writeItem, which
 * check the index, open the object, compare the type code, run the lambda and close the object
 * again. Host variables are touched after the item has been written and the object closed, so a
 * refused item write leaves the host as it was.
 */
#include "projectdata/setup_access.h"

#include "common/sysvars.h"
#include "projectdata/host_units.h"
#include "projectdata/settings_objects.h"

namespace {

bool validIndex(int index) { return index >= 0 && index < kSetupItemCount; }

// Runs read on the item when it has the type; the object is closed before returning.
template <class Read>
bool readItem(int index, int16_t type, Read read)
{
    if (!validIndex(index)) return false;
    EDFX_SETUP* setup = openSetupObject(true);
    if (!setup) return false;
    const SetupItem* item = setup->item(index);
    const bool ok = item && item->typeCode() == type;
    // The lambda gets a reference into the open object, so it must copy the value out before
    // close.
    if (ok) read(*item);
    setup->close();
    return ok;
}

template <class Write>
bool writeItem(int index, int16_t type, Write write)
{
    if (!validIndex(index)) return false;
    EDFX_SETUP* setup = openSetupObject(true);
    if (!setup) return false;
    const SetupItem* current = setup->item(index);
    // SetupItem's setters also set the type code, so without this test a setShort on a real item
    // would turn it into a short one.
    if (!current || current->typeCode() != type) {
        setup->close();
        return false;
    }
    // Opened for read first so that a refused write leaves the drawing unmodified.
    if (!setup->isWriteEnabled() && setup->upgradeOpen() != eOk) {
        setup->close();
        return false;
    }
    write(*setup->itemForWrite(index));
    setup->close();
    return true;
}

} // namespace

bool getSetupShort(int index, int16_t& value)
{
    value = 0;
    return readItem(index, kSetupShort, [&](const SetupItem& i) { value = i.shortValue(); });
}

bool getSetupShort(int index, int& value)
{
    value = 0;
    return readItem(index, kSetupShort, [&](const SetupItem& i) { value = i.shortValue(); });
}

bool getSetupReal(int index, double& value)
{
    value = 0.0;
    return readItem(index, kSetupReal, [&](const SetupItem& i) { value = i.real(); });
}

bool getSetupPoint(int index, SetupPoint& value)
{
    return readItem(index, kSetupPoint, [&](const SetupItem& i) { value = i.point(); });
}

bool getSetupString(int index, std::string& value)
{
    value.clear();
    return readItem(index, kSetupText, [&](const SetupItem& i) { value = i.text(); });
}

bool setSetupShort(int index, int16_t value)
{
    if (!writeItem(index, kSetupShort, [&](SetupItem& i) { i.setShort(value); })) return false;
    if (index == kSetupSFATSCALA) keepHostUnitsInStep();
    return true;
}

bool setSetupReal(int index, double value)
{
    if (!writeItem(index, kSetupReal, [&](SetupItem& i) { i.setReal(value); })) return false;
    // The return value speaks for the item alone; whether the host took ELEVATION is not passed
    // on.
    if (index == kSetupSQPAV) setHostElevation(value);
    if (index == kSetupSFTMTCM) keepHostUnitsInStep();
    return true;
}

bool setSetupPoint(int index, const SetupPoint& value)
{
    return writeItem(index, kSetupPoint, [&](SetupItem& i) { i.setPoint(value); });
}

bool setSetupString(int index, std::string_view value)
{
    return writeItem(index, kSetupText, [&](SetupItem& i) { i.setText(value); });
}

bool setHostElevation(double level) { return setSysVarReal("ELEVATION", level); }

double getSetupRealOr(int index, double fallback)
{
    double v = 0.0;
    // A stored 0.0 is a successful read and is returned as such, not replaced by the fallback.
    return getSetupReal(index, v) ? v : fallback;
}

std::string getSetupStringOr(int index, std::string_view fallback)
{
    std::string v;
    return getSetupString(index, v) ? v : std::string(fallback);
}
