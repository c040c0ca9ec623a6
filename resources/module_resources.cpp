/*
 * Converts the string table into the framework's records and registers it under "edfx20" during
 * static initialisation, leaving the handle in gModuleResources.
 */
#include "resources/module_resources.h"

#include <vector>

namespace {

HINSTANCE registerModuleResources()
{
    std::size_t n = 0;
    const EdfxStringEntry* table = edfxStringTable(n);
    std::vector<StringResource> strings;
    strings.reserve(n);
    for (std::size_t i = 0; i < n; ++i) strings.push_back({table[i].id, table[i].text});
    // The framework keeps copies of the texts.
    return registerResourceModule("edfx20", nullptr, 0, strings.data(), strings.size());
}

} // namespace

// Initialised at run time, so static initialisers in other files may still find it null.
HINSTANCE gModuleResources = registerModuleResources();
