// Run-time class members of the module's own classes. Unlike the platform's built-in classes,
// these are registered by rxInit at module load under application "EDFX7" and deleted at
// unload, so desc() is null while the module is not loaded.
#pragma once

#include "rx/OdRxObject.h"

// The application name given to newOdRxClass for each class defined with the macros below, so
// those classes are all registered under one application.
inline constexpr const char* kEdfxClassAppName = "EDFX7";

// Goes inside the class body and is closed with a semicolon by the user, since it ends in an
// unfinished member declaration. It leaves private access in force, so public members that follow
// need their own access label. The class must derive from OdRxObject, and isA and queryX override
// its virtual functions. cast gives a null pointer for a null object or while the class is not
// registered; otherwise it asks queryX and attaches the result, taking over the reference that
// queryX returned instead of adding another.
#define EDFX_DECLARE_MODULE_CLASS(ClassName)                                                                           \
public:                                                                                                                \
    static OdRxClass* desc();                                                                                          \
    OdRxClass* isA() const override;                                                                                   \
    OdRxObject* queryX(const OdRxClass* c) const override;                                                             \
    static OdSmartPtr<ClassName> cast(const OdRxObject* p)                                                             \
    {                                                                                                                  \
        if (!p || !desc()) return OdSmartPtr<ClassName>();                                                             \
        return OdSmartPtr<ClassName>(static_cast<ClassName*>(p->queryX(desc())), kOdRxObjAttach);                      \
    }                                                                                                                  \
    static OdSmartPtr<ClassName> createObject();                                                                       \
    static OdRxObjectPtr pseudoConstructor();                                                                          \
    /* Registers the class (name = DXF name); OdError 313 when already registered. */                                  \
    static void rxInit();                                                                                              \
    /* Deletes the class description; nothing when not registered. */                                                  \
    static void rxUninit();                                                                                            \
                                                                                                                       \
private:                                                                                                               \
    static OdRxClass* g_pDesc

// The members every module class defines alike; `DwgVersion` is the one its class description
// carries.
#define EDFX_DEFINE_MODULE_CLASS_BASICS(ClassName, ParentName, DwgVersion)                                             \
    OdRxClass* ClassName::g_pDesc = nullptr;                                                                           \
    OdRxClass* ClassName::desc() { return g_pDesc; }                                                                   \
    OdRxClass* ClassName::isA() const { return g_pDesc; }                                                              \
    OdSmartPtr<ClassName> ClassName::createObject() { return OdSmartPtr<ClassName>(new ClassName()); }                 \
    OdRxObjectPtr ClassName::pseudoConstructor() { return OdRxObjectPtr(new ClassName()); }                            \
    void ClassName::rxInit()                                                                                           \
    {                                                                                                                  \
        g_pDesc = newOdRxClass(#ClassName, ParentName::desc(), &ClassName::pseudoConstructor, DwgVersion, 0, 0,        \
                               #ClassName, kEdfxClassAppName);                                                         \
    }                                                                                                                  \
    void ClassName::rxUninit()                                                                                         \
    {                                                                                                                  \
        deleteOdRxClass(g_pDesc);                                                                                      \
        g_pDesc = nullptr;                                                                                             \
    }

// Defines everything the declaring macro announces, with 0 as the version in the class
// description. Use it once per class, in a single source file, because it defines the static
// g_pDesc. A class that needs another version or its own queryX uses the BASICS macro and writes
// queryX itself. rxInit passes the parent's desc() along, so a parent from this module has to be
// registered before its children. The class name is turned into text for both name arguments: a
// class Foo is registered as "Foo", so renaming the class changes its registered name too. A
// default constructor is required, since createObject and pseudoConstructor both use it.
#define EDFX_DEFINE_MODULE_CLASS(ClassName, ParentName)                                                                \
    EDFX_DEFINE_MODULE_CLASS_BASICS(ClassName, ParentName, 0)                                                          \
    OdRxObject* ClassName::queryX(const OdRxClass* c) const { return odrxQueryXImpl(this, g_pDesc, c); }
