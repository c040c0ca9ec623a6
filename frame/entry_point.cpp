// The module's exports: the host's entry point and the SDK's module glue.
#include "frame/entry_point.h"
#include "frame/lifecycle.h"
#include "rx/OdRxObject.h"

#define EDFX_EXPORT extern "C" __attribute__((visibility("default")))

// Answers 0 to every message; unknown messages do nothing.
EDFX_EXPORT int gcrxEntryPoint(int msg, void* appId)
{
    switch (msg) {
    case kEdfxInitAppMsg:
        edfxLoadModule(appId);
        break;
    case kEdfxUnloadAppMsg:
        edfxUnloadModule();
        break;
    case kEdfxLoadDwgMsg:
        edfxLoadDrawing();
        break;
    case kEdfxUnloadDwgMsg:
        edfxUnloadDrawing();
        break;
    case kEdfxInvkSubrMsg:
        invokeLispFunction();
        break;
    default:
        break;
    }
    return 0;
}

namespace {

// The module object of the SDK's glue: its initialisation and uninitialisation are messages
// 1 and 2 of the entry point.
class EdfxModuleObject : public OdRxObject {
public:
    void initApp() { gcrxEntryPoint(kEdfxInitAppMsg, this); }
    void uninitApp() { gcrxEntryPoint(kEdfxUnloadAppMsg, this); }
};

} // namespace

// A new module object (reference held by the caller), and the calls it forwards.
EDFX_EXPORT OdRxObject* odrxCreateModuleObject()
{
    OdRxObject* m = new EdfxModuleObject;
    m->addRef();
    return m;
}

EDFX_EXPORT void edfxModuleInitApp(OdRxObject* module)
{
    if (auto* m = dynamic_cast<EdfxModuleObject*>(module)) m->initApp();
}

EDFX_EXPORT void edfxModuleUninitApp(OdRxObject* module)
{
    if (auto* m = dynamic_cast<EdfxModuleObject*>(module)) m->uninitApp();
}

// API version 3.5.0.0.
EDFX_EXPORT void odrxGetAPIVersion(int* major, int* minor, int* majorBuild, int* minorBuild)
{
    if (major) *major = 3;
    if (minor) *minor = 5;
    if (majorBuild) *majorBuild = 0;
    if (minorBuild) *minorBuild = 0;
}
