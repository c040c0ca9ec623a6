// The module's exports.
#pragma once

class OdRxObject;

extern "C" {
// Host messages 1 to 5 (see EdfxEntryMessage); answers 0 to every message.
int gcrxEntryPoint(int msg, void* appId);
// The SDK's module object; its initialisation and uninitialisation send messages 1 and 2.
OdRxObject* odrxCreateModuleObject();
void edfxModuleInitApp(OdRxObject* module);
void edfxModuleUninitApp(OdRxObject* module);
void odrxGetAPIVersion(int* major, int* minor, int* majorBuild, int* minorBuild);
}
