// Run-time classes: reference-counted objects, class descriptors with a registry
// by name and by DXF name, and the intrusive smart pointer.
#pragma once
#include <cstdint>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "rx/OdResult.h"

class OdRxClass;
class OdRxObject;

enum OdRxObjMod { kOdRxObjAttach };

template <class T>
class OdSmartPtr {
public:
    OdSmartPtr() = default;
    OdSmartPtr(std::nullptr_t) {}
    OdSmartPtr(T* p) : m_p(p)
    {
        if (m_p) m_p->addRef();
    }
    OdSmartPtr(T* p, OdRxObjMod) : m_p(p) {}
    OdSmartPtr(const OdSmartPtr& o) : m_p(o.m_p)
    {
        if (m_p) m_p->addRef();
    }
    OdSmartPtr(OdSmartPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OdSmartPtr(const OdSmartPtr<U>& o) : m_p(o.get())
    {
        if (m_p) m_p->addRef();
    }
    // Conversion from an unrelated type checks the run-time class and throws on a mismatch.
    template <class U, class = std::enable_if_t<!std::is_convertible_v<U*, T*>>, class = void>
    explicit OdSmartPtr(const OdSmartPtr<U>& o)
    {
        assignChecked(o.get());
    }
    ~OdSmartPtr()
    {
        if (m_p) m_p->release();
    }
    OdSmartPtr& operator=(const OdSmartPtr& o)
    {
        OdSmartPtr(o).swap(*this);
        return *this;
    }
    OdSmartPtr& operator=(OdSmartPtr&& o) noexcept
    {
        OdSmartPtr(std::move(o)).swap(*this);
        return *this;
    }
    OdSmartPtr& operator=(T* p)
    {
        OdSmartPtr(p).swap(*this);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OdSmartPtr& operator=(const OdSmartPtr<U>& o)
    {
        OdSmartPtr(o.get()).swap(*this);
        return *this;
    }
    // Assignment from an unrelated type checks the run-time class and throws on a mismatch.
    template <class U, class = std::enable_if_t<!std::is_convertible_v<U*, T*>>, class = void>
    OdSmartPtr& operator=(const OdSmartPtr<U>& o)
    {
        OdSmartPtr(o).swap(*this);
        return *this;
    }
    OdSmartPtr& operator=(std::nullptr_t)
    {
        release();
        return *this;
    }
    void swap(OdSmartPtr& o) noexcept { std::swap(m_p, o.m_p); }
    void release()
    {
        if (m_p) {
            T* p = m_p;
            m_p = nullptr;
            p->release();
        }
    }
    void attach(T* p)
    {
        release();
        m_p = p;
    }
    T* detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }
    bool isNull() const { return m_p == nullptr; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    void assignChecked(OdRxObject* o);
    T* m_p = nullptr;
};

typedef OdRxObject* (*OdPseudoConstructorRaw)();
class OdRxObject {
public:
    OdRxObject() = default;
    OdRxObject(const OdRxObject&) : m_refs(0) {}
    OdRxObject& operator=(const OdRxObject&) { return *this; }
    virtual ~OdRxObject() = default;

    void addRef() { ++m_refs; }
    void release()
    {
        if (--m_refs <= 0) delete this;
    }
    long numRefs() const { return m_refs; }

    static OdRxClass* desc();
    virtual OdRxClass* isA() const;
    // The object itself when it is of class c (reference added), else the protocol
    // extension that c keeps for this object's class, else null.
    virtual OdRxObject* queryX(const OdRxClass* c) const;
    bool isKindOf(const OdRxClass* c) const;
    OdRxObject* x(const OdRxClass* c) const;
    static OdSmartPtr<OdRxObject> cast(const OdRxObject* p);

protected:
    int32_t m_refs = 0;
};

typedef OdSmartPtr<OdRxObject> OdRxObjectPtr;
typedef OdRxObjectPtr (*OdPseudoConstructorType)();

class OdRxClass : public OdRxObject {
public:
    OdRxClass(std::string name, OdRxClass* parent, OdPseudoConstructorType ctor, int dwgVer, int maintVer,
              int proxyFlags, std::string dxfName, std::string appName);
    static OdRxClass* desc();
    OdRxClass* isA() const override;

    const std::string& name() const { return m_name; }
    OdRxClass* myParent() const { return m_parent; }
    const std::string& dxfName() const { return m_dxfName; }
    const std::string& appName() const { return m_appName; }
    int getClassVersion(int* maintVer = nullptr) const
    {
        if (maintVer) *maintVer = m_maintVer;
        return m_dwgVer;
    }
    int dwgVersion() const { return m_dwgVer; }
    int maintenanceVersion() const { return m_maintVer; }
    int proxyFlags() const { return m_proxyFlags; }
    OdPseudoConstructorType constructor() const { return m_ctor; }
    // A new object of the class, or null when it has no pseudo-constructor.
    OdRxObjectPtr create() const { return m_ctor ? m_ctor() : OdRxObjectPtr(); }
    bool isDerivedFrom(const OdRxClass* c) const
    {
        for (const OdRxClass* k = this; k; k = k->m_parent)
            if (k == c) return true;
        return false;
    }
    // Protocol extensions: an object kept per class, found by queryX on its instances.
    OdRxObjectPtr addX(OdRxClass* protocolClass, OdRxObject* ext);
    OdRxObjectPtr delX(OdRxClass* protocolClass);
    OdRxObject* getX(const OdRxClass* protocolClass) const;
    void setParent(OdRxClass* p);
    // Changes whenever a class is made, freed or given another parent: what a cache learnt of
    // classes under one value holds while it lasts.
    static uint64_t hierarchyGeneration();
    void setConstructor(OdPseudoConstructorType c) { m_ctor = c; }
    const std::string& parentName() const { return m_parentName; }
    void setParentName(std::string n) { m_parentName = std::move(n); }

private:
    std::string m_name;
    OdRxClass* m_parent;
    OdPseudoConstructorType m_ctor;
    int m_dwgVer, m_maintVer, m_proxyFlags;
    std::string m_dxfName, m_appName, m_parentName;
    std::vector<std::pair<OdRxClass*, OdRxObjectPtr>> m_x;
};

// Registers a class; a name already registered throws OdError(eDuplicateKey) (313) and
// registers nothing.
OdRxClass* newOdRxClass(const char* name, OdRxClass* parent, OdPseudoConstructorType ctor = nullptr, int dwgVer = 0,
                        int maintVer = 0, int proxyFlags = 0, const char* dxfName = nullptr,
                        const char* appName = nullptr);
// Same with the parent given by name (resolved now or by odrxBuildClassHierarchy).
OdRxClass* newOdRxClass(const char* name, const char* parentName, OdPseudoConstructorType ctor = nullptr,
                        int dwgVer = 0, int maintVer = 0, int proxyFlags = 0, const char* dxfName = nullptr,
                        const char* appName = nullptr);
// Unregisters and frees a class made by newOdRxClass; null is ignored.
void deleteOdRxClass(OdRxClass* c);
// Links classes registered with a parent name to their parent.
void odrxBuildClassHierarchy();
OdRxClass* odrxClassByName(const std::string& name);
// Lookup by DXF name, without regard to case.
OdRxClass* odrxClassByDxfName(const std::string& dxfName);
std::vector<OdRxClass*> odrxAllClasses();

template <class T>
void OdSmartPtr<T>::assignChecked(OdRxObject* o)
{
    if (!o) return;
    OdRxObject* q = o->queryX(T::desc());
    if (!q) throw OdError_NotThatKindOfClass();
    m_p = static_cast<T*>(q);
}

// Members that a platform class declares: desc, isA, queryX, cast, createObject.
#define ODRX_DECLARE_MEMBERS(ClassName)                                                                                \
public:                                                                                                                \
    static OdRxClass* desc();                                                                                          \
    OdRxClass* isA() const override;                                                                                   \
    OdRxObject* queryX(const OdRxClass* c) const override;                                                             \
    static OdSmartPtr<ClassName> cast(const OdRxObject* p)                                                             \
    {                                                                                                                  \
        if (!p) return OdSmartPtr<ClassName>();                                                                        \
        return OdSmartPtr<ClassName>(static_cast<ClassName*>(p->queryX(desc())), kOdRxObjAttach);                      \
    }                                                                                                                  \
    static OdSmartPtr<ClassName> createObject();                                                                       \
    static OdRxObjectPtr pseudoConstructor()

// Definition for a class of the platform registered at library start.
#define ODRX_DEFINE_MEMBERS(ClassName, ParentName, DxfName, SubclassName)                                              \
    OdRxClass* ClassName::desc()                                                                                       \
    {                                                                                                                  \
        static OdRxClass* c =                                                                                          \
            odrxRegisterBuiltin(#ClassName, ParentName::desc(), &ClassName::pseudoConstructor, DxfName);               \
        return c;                                                                                                      \
    }                                                                                                                  \
    OdRxClass* ClassName::isA() const { return desc(); }                                                               \
    OdRxObject* ClassName::queryX(const OdRxClass* c) const { return odrxQueryXImpl(this, desc(), c); }                \
    OdSmartPtr<ClassName> ClassName::createObject() { return OdSmartPtr<ClassName>(new ClassName()); }                 \
    OdRxObjectPtr ClassName::pseudoConstructor() { return OdRxObjectPtr(new ClassName()); }

#define ODRX_DEFINE_MEMBERS_ABSTRACT(ClassName, ParentName, DxfName)                                                   \
    OdRxClass* ClassName::desc()                                                                                       \
    {                                                                                                                  \
        static OdRxClass* c = odrxRegisterBuiltin(#ClassName, ParentName::desc(), nullptr, DxfName);                   \
        return c;                                                                                                      \
    }                                                                                                                  \
    OdRxClass* ClassName::isA() const { return desc(); }                                                               \
    OdRxObject* ClassName::queryX(const OdRxClass* c) const { return odrxQueryXImpl(this, desc(), c); }

// The object as a T when it is of class T, without touching its reference count (safe
// for objects on the stack and during construction); null otherwise.
template <class T>
T* odrxCastPtr(const OdRxObject* p)
{
    return p && p->isKindOf(T::desc()) ? static_cast<T*>(const_cast<OdRxObject*>(p)) : nullptr;
}

OdRxClass* odrxRegisterBuiltin(const char* name, OdRxClass* parent, OdPseudoConstructorType ctor, const char* dxfName);
// queryX for a class whose descriptor is own: itself if own derives from c, else the
// extension kept by the classes, else null.
OdRxObject* odrxQueryXImpl(const OdRxObject* self, const OdRxClass* own, const OdRxClass* c);
