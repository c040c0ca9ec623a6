// The module's 21 run-time classes: eleven settings objects and ten preview entities, each
// registered by its owner's rxInit under application "EDFX7".
#pragma once

#include <span>

inline constexpr int kEdfxClassCount = 21;

struct EdfxModuleClass {
    const char* name;
    // The owner's registration and removal; null while the owner's class has not landed.
    void (*rxInit)();
    void (*rxUninit)();
};

// In registration order.
std::span<const EdfxModuleClass, kEdfxClassCount> edfxModuleClasses();
// Class names in the order their descriptions are deleted at unload.
std::span<const char* const, kEdfxClassCount> edfxClassUnloadOrder();

// Registers every class that has landed, in order, then rebuilds the class hierarchy. The
// database library's OdError 313 of a class already registered passes through.
void registerModuleClasses();
// Deletes the descriptions in unload order.
void unregisterModuleClasses();
