#include "resources/module_resources.h"

#include <iterator>

namespace {
const StringResource kStrings[] = {
    {IDS_VALORE_NON_VALIDO, "Valore non valido"},
    {IDS_NON_POSSIBILE_DEFINIRE, "\nNon è possibile definire %s"},
};
}  // namespace

HINSTANCE gModuleInstance =
    registerResourceModule("edfx20", nullptr, 0, kStrings, std::size(kStrings));
