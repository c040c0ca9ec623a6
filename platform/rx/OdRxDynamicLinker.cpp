#include "rx/OdRxDynamicLinker.h"

#include <cctype>

namespace {

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The object enablers built into the platform, by the names hosts give their modules.
bool isBuiltIn(const std::string& name)
{
    const std::string n = lower(name);
    return n.size() > 4 && n.compare(n.size() - 4, 4, ".dbx") == 0 && n.rfind("acismobj", 0) == 0;
}

} // namespace

OdRxModulePtr OdRxDynamicLinker::loadModule(const std::string& moduleName, bool)
{
    if (!isBuiltIn(moduleName)) return OdRxModulePtr();
    return OdRxModulePtr(new OdRxModule(moduleName));
}

OdRxDynamicLinker* odrxDynamicLinker()
{
    static OdRxDynamicLinker linker;
    return &linker;
}
