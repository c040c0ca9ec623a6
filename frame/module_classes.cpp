/*
 * Registers the module's own classes with the host's runtime and removes them again. One table
 * holds each class's functions in the order of registration, the other holds names in the order of
 * removal, and unregisterModuleClasses joins the two through findClass. A new class needs a row in
 * both tables and a higher kEdfxClassCount.
 */
#include "frame/module_classes.h"

#include <cstring>

#include "frame/preview_entities.h"
#include "interchange/ifc/ifc_setup.h"
#include "projectdata/settings_objects.h"
#include "rx/OdRxObject.h"

namespace {

// The fixed size turns a surplus row into a compile error. A missing row would compile and leave
// an entry with a null name, which findClass would pass to strcmp, so the count must match the
// rows exactly.
constexpr EdfxModuleClass kClasses[kEdfxClassCount] = {
    // Settings objects (projectdata/)
    {"EDFX_SETUP", &EDFX_SETUP::rxInit, &EDFX_SETUP::rxUninit},
    {"EDFX_LIBOBJOPT", &EDFX_LIBOBJOPT::rxInit, &EDFX_LIBOBJOPT::rxUninit},
    {"EDFX_FSCALA", &EDFX_FSCALA::rxInit, &EDFX_FSCALA::rxUninit},
    {"EDFX_GENGRUPPO", &EDFX_GENGRUPPO::rxInit, &EDFX_GENGRUPPO::rxUninit},
    {"EDFX_LAYEROMBRA", &EDFX_LAYEROMBRA::rxInit, &EDFX_LAYEROMBRA::rxUninit},
    {"EDFX_PIANI", &EDFX_PIANI::rxInit, &EDFX_PIANI::rxUninit},
    {"EDFX_LAYERMURI", &EDFX_LAYERMURI::rxInit, &EDFX_LAYERMURI::rxUninit},
    {"EDFX_SPESSMURI", &EDFX_SPESSMURI::rxInit, &EDFX_SPESSMURI::rxUninit},
    {"EDFX_MATPOV", &EDFX_MATPOV::rxInit, &EDFX_MATPOV::rxUninit},
    // IFC export settings (interchange/)
    {"EDFX_IFC_SETUP", &EDFX_IFC_SETUP::rxInit, &EDFX_IFC_SETUP::rxUninit},
    // User IFC property sets (projectdata/)
    {"EDFX_IFCPROPERTYSET", &EDFX_IFCPROPERTYSET::rxInit, &EDFX_IFCPROPERTYSET::rxUninit},
    // Preview entities, defined by their owners (frame/preview_entities.h)
    {"EDFX_MUROESTERNO", &EDFX_MUROESTERNO::rxInit, &EDFX_MUROESTERNO::rxUninit},          // walls/
    {"EDFX_ASSECORNICIONI", &EDFX_ASSECORNICIONI::rxInit, &EDFX_ASSECORNICIONI::rxUninit}, // roofs/
    {"EDFX_PRJTRAVE", &EDFX_PRJTRAVE::rxInit, &EDFX_PRJTRAVE::rxUninit},                   // parobj/
    {"EDFX_PRJ", &EDFX_PRJ::rxInit, &EDFX_PRJ::rxUninit},                                  // parobj/
    {"EDFX_SQUOTAENT", &EDFX_SQUOTAENT::rxInit, &EDFX_SQUOTAENT::rxUninit},                // parobj/
    {"EDFX_SPFISSIENT", &EDFX_SPFISSIENT::rxInit, &EDFX_SPFISSIENT::rxUninit},             // parobj/
    {"EDFX_COPJ", &EDFX_COPJ::rxInit, &EDFX_COPJ::rxUninit},                               // roofs/
    {"EDFX_MUROJ", &EDFX_MUROJ::rxInit, &EDFX_MUROJ::rxUninit},                            // walls/
    {"EDFX_OBJ_SCALAJ", &EDFX_OBJ_SCALAJ::rxInit, &EDFX_OBJ_SCALAJ::rxUninit},             // stairs/
    {"EDFX_EMUROENT", &EDFX_EMUROENT::rxInit, &EDFX_EMUROENT::rxUninit},                   // walls/
};

// Neither the registration order nor its reverse: EDFX_IFC_SETUP moves from tenth place to second
// and EDFX_IFCPROPERTYSET from eleventh to last, while the others keep their relative order.
constexpr const char* kUnloadOrder[kEdfxClassCount] = {
    "EDFX_SETUP",          "EDFX_IFC_SETUP",      "EDFX_LIBOBJOPT", "EDFX_FSCALA",     "EDFX_GENGRUPPO",
    "EDFX_LAYEROMBRA",     "EDFX_PIANI",          "EDFX_LAYERMURI", "EDFX_SPESSMURI",  "EDFX_MATPOV",
    "EDFX_MUROESTERNO",    "EDFX_ASSECORNICIONI", "EDFX_PRJTRAVE",  "EDFX_PRJ",        "EDFX_SQUOTAENT",
    "EDFX_SPFISSIENT",     "EDFX_COPJ",           "EDFX_MUROJ",     "EDFX_OBJ_SCALAJ", "EDFX_EMUROENT",
    "EDFX_IFCPROPERTYSET",
};

// The comparison is exact, letter case included. The result points into the constant table, so
// nobody has to free it.
const EdfxModuleClass* findClass(const char* name)
{
    for (const EdfxModuleClass& c : kClasses)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

} // namespace

std::span<const EdfxModuleClass, kEdfxClassCount> edfxModuleClasses()
{
    return std::span<const EdfxModuleClass, kEdfxClassCount>(kClasses);
}

std::span<const char* const, kEdfxClassCount> edfxClassUnloadOrder()
{
    return std::span<const char* const, kEdfxClassCount>(kUnloadOrder);
}

void registerModuleClasses()
{
    for (const EdfxModuleClass& c : kClasses)
        if (c.rxInit) c.rxInit();
    // Called once after the whole loop, because the runtime builds its class tree from the classes
    // initialised so far. A class initialised later would need another call.
    odrxBuildClassHierarchy();
}

void unregisterModuleClasses()
{
    for (const char* name : kUnloadOrder) {
        const EdfxModuleClass* c = findClass(name);
        // A name without a row is skipped without a message, so a misspelt entry in kUnloadOrder
        // would leave its class registered after the module is gone.
        if (c && c->rxUninit) c->rxUninit();
    }
}
