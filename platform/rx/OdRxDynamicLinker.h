// The dynamic linker of the drawing-database library: modules asked for by name. The platform
// links its object enablers in (raster images among them), so loading one of those only hands
// back a module object; any other name is not found.
#pragma once
#include <string>

#include "rx/OdRxObject.h"

class OdRxModule : public OdRxObject {
public:
    explicit OdRxModule(std::string name) : m_name(std::move(name)) {}
    const std::string& moduleName() const { return m_name; }

private:
    std::string m_name;
};
typedef OdSmartPtr<OdRxModule> OdRxModulePtr;

class OdRxDynamicLinker {
public:
    // Null when no module of that name exists (silent: nothing is reported).
    OdRxModulePtr loadModule(const std::string& moduleName, bool silent = true);
};

OdRxDynamicLinker* odrxDynamicLinker();
