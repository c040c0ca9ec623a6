/*
 * Keeps the process-wide registry of run-time classes and answers type and extension queries with
 * it. Classes come in through odrxRegisterBuiltin, which returns an existing class of the same
 * name, or newOdRxClass, which throws on one. Type tests walk the parent pointers, so a class
 * registered under a parent name not yet known must wait for odrxBuildClassHierarchy before it
 * counts as derived. Making, reparenting or deleting a class raises a generation counter that
 * tells caches to start afresh.
 */
#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

#include "rx/OdRxObject.h"

const char* odResultText(OdResult r)
{
    switch (r) {
    case eOk:
        return "eOk";
    case eInvalidInput:
        return "eInvalidInput";
    case eKeyNotFound:
        return "eKeyNotFound";
    case eNullObjectId:
        return "eNullObjectId";
    case eNotOpenForRead:
        return "eNotOpenForRead";
    case eNotOpenForWrite:
        return "eNotOpenForWrite";
    case eNotThatKindOfClass:
        return "eNotThatKindOfClass";
    case eWasErased:
        return "eWasErased";
    case eWasOpenForRead:
        return "eWasOpenForRead";
    case eWasOpenForWrite:
        return "eWasOpenForWrite";
    case eWasOpenForNotify:
        return "eWasOpenForNotify";
    case eAlreadyInDb:
        return "eAlreadyInDb";
    case eHandleInUse:
        return "eHandleInUse";
    case eRegappIdNotFound:
        return "eRegappIdNotFound";
    case eHatchTooDense:
        return "eHatchTooDense";
    case eDuplicateKey:
        return "eDuplicateKey";
    case eDuplicateRecordName:
        return "eDuplicateRecordName";
    case eNoModeler:
        return "eNoModeler";
    case eFilerError:
        return "eFilerError";
    case eEndOfFile:
        return "eEndOfFile";
    default:
        return "OdError";
    }
}

namespace {
// The pointers are plain; the registering functions add the reference that keeps a class alive
// until deleteOdRxClass releases it.
struct Registry {
    std::unordered_map<std::string, OdRxClass*> byName;
    std::unordered_map<std::string, OdRxClass*> byDxf; // upper-case key
    std::vector<OdRxClass*> order;
};
Registry& reg()
{
    static Registry* r = new Registry(); // lives to process end: classes are used by static objects
    return *r;
}
std::string upper(const std::string& s)
{
    std::string u(s);
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can hold.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
void addToRegistry(OdRxClass* c)
{
    auto& r = reg();
    r.byName.emplace(c->name(), c);
    // emplace keeps the first entry, so when two classes share a DXF name regardless of case,
    // lookup finds the one registered first.
    if (!c->dxfName().empty()) r.byDxf.emplace(upper(c->dxfName()), c);
    r.order.push_back(c);
}
OdRxObjectPtr noCtor() { return OdRxObjectPtr(); }
uint64_t s_hierarchyGeneration = 1;
} // namespace

uint64_t OdRxClass::hierarchyGeneration() { return s_hierarchyGeneration; }
// p must not derive from this class: isDerivedFrom follows parents until null and would never end
// on a cycle.
void OdRxClass::setParent(OdRxClass* p)
{
    m_parent = p;
    ++s_hierarchyGeneration;
}

OdRxClass::OdRxClass(std::string name, OdRxClass* parent, OdPseudoConstructorType ctor, int dwgVer, int maintVer,
                     int proxyFlags, std::string dxfName, std::string appName)
    : m_name(std::move(name)), m_parent(parent), m_ctor(ctor), m_dwgVer(dwgVer), m_maintVer(maintVer),
      m_proxyFlags(proxyFlags), m_dxfName(std::move(dxfName)), m_appName(std::move(appName))
{
    (void)noCtor;
    ++s_hierarchyGeneration;
}

OdRxClass* OdRxObject::desc()
{
    static OdRxClass* c = odrxRegisterBuiltin("OdRxObject", nullptr, nullptr, nullptr);
    return c;
}
OdRxClass* OdRxObject::isA() const { return desc(); }
OdRxObject* OdRxObject::queryX(const OdRxClass* c) const { return odrxQueryXImpl(this, isA(), c); }
// Unlike queryX, this adds no reference and ignores protocol extensions; a null c gives false.
bool OdRxObject::isKindOf(const OdRxClass* c) const
{
    OdRxClass* k = isA();
    return k && c && k->isDerivedFrom(c);
}
OdRxObject* OdRxObject::x(const OdRxClass* c) const { return queryX(c); }
OdRxObjectPtr OdRxObject::cast(const OdRxObject* p) { return OdRxObjectPtr(const_cast<OdRxObject*>(p)); }

OdRxClass* OdRxClass::desc()
{
    // The argument OdRxObject::desc() is evaluated before the call, so the parent is registered
    // ahead of its child.
    static OdRxClass* c = odrxRegisterBuiltin("OdRxClass", OdRxObject::desc(), nullptr, nullptr);
    return c;
}
OdRxClass* OdRxClass::isA() const { return desc(); }

OdRxObjectPtr OdRxClass::addX(OdRxClass* pc, OdRxObject* ext)
{
    // A null ext just removes. Holding old also keeps the object alive when the same one is passed
    // in again.
    OdRxObjectPtr old = delX(pc);
    if (ext) m_x.emplace_back(pc, OdRxObjectPtr(ext));
    return old;
}
OdRxObjectPtr OdRxClass::delX(OdRxClass* pc)
{
    for (auto it = m_x.begin(); it != m_x.end(); ++it)
        if (it->first == pc) {
            // Copied before the erase, which drops the entry's own reference and could otherwise
            // free the object.
            OdRxObjectPtr o = it->second;
            m_x.erase(it);
            return o;
        }
    return OdRxObjectPtr();
}
// Looks at this class alone and adds no reference; odrxQueryXImpl climbs to the parents.
OdRxObject* OdRxClass::getX(const OdRxClass* pc) const
{
    for (auto& e : m_x)
        if (e.first == pc) return e.second.get();
    return nullptr;
}

OdRxObject* odrxQueryXImpl(const OdRxObject* self, const OdRxClass* own, const OdRxClass* c)
{
    if (!c) return nullptr;
    // The object itself wins over an extension. Both paths add a reference that the caller must
    // release or attach.
    if (own && own->isDerivedFrom(c)) {
        OdRxObject* me = const_cast<OdRxObject*>(self);
        me->addRef();
        return me;
    }
    // Starts at the object's own class, so an extension kept there hides one kept by a parent.
    for (const OdRxClass* k = own; k; k = k->myParent())
        if (OdRxObject* e = k->getX(c)) {
            e->addRef();
            return e;
        }
    return nullptr;
}

OdRxClass* odrxRegisterBuiltin(const char* name, OdRxClass* parent, OdPseudoConstructorType ctor, const char* dxfName)
{
    auto it = reg().byName.find(name);
    // For a name already known the other arguments are ignored.
    if (it != reg().byName.end()) return it->second;
    OdRxClass* c = new OdRxClass(name, parent, ctor, 0, 0, 0, dxfName ? dxfName : "", "");
    // Counts start at 0, so without this a smart pointer taken and dropped would delete the class.
    c->addRef();
    addToRegistry(c);
    return c;
}

OdRxClass* newOdRxClass(const char* name, OdRxClass* parent, OdPseudoConstructorType ctor, int dwgVer, int maintVer,
                        int proxyFlags, const char* dxfName, const char* appName)
{
    // Tested first because the lookup below builds a std::string from name, which must not be
    // null.
    if (!name || !*name) throw OdError(eInvalidInput);
    if (reg().byName.count(name)) throw OdError(eDuplicateKey);
    OdRxClass* c =
        new OdRxClass(name, parent, ctor, dwgVer, maintVer, proxyFlags, dxfName ? dxfName : "", appName ? appName : "");
    c->addRef(); // the registry's reference
    addToRegistry(c);
    return c;
}

OdRxClass* newOdRxClass(const char* name, const char* parentName, OdPseudoConstructorType ctor, int dwgVer,
                        int maintVer, int proxyFlags, const char* dxfName, const char* appName)
{
    OdRxClass* parent = parentName ? odrxClassByName(parentName) : nullptr;
    OdRxClass* c = newOdRxClass(name, parent, ctor, dwgVer, maintVer, proxyFlags, dxfName, appName);
    // Remembered only when the parent was not found, for odrxBuildClassHierarchy to resolve later.
    if (!parent && parentName) c->setParentName(parentName);
    return c;
}

void deleteOdRxClass(OdRxClass* c)
{
    if (!c) return;
    auto& r = reg();
    auto it = r.byName.find(c->name());
    // A class that is not registered, or whose name belongs to another one, is left alone and not
    // released.
    if (it == r.byName.end() || it->second != c) return;
    r.byName.erase(it);
    auto d = r.byDxf.find(upper(c->dxfName()));
    // The DXF entry may belong to another class that took the name first, so it goes only if it is
    // this one's.
    if (d != r.byDxf.end() && d->second == c) r.byDxf.erase(d);
    r.order.erase(std::remove(r.order.begin(), r.order.end(), c), r.order.end());
    // Children move up to the grandparent before the release, or their parent pointers would
    // dangle: with A, B under A and C under B, deleting B puts C under A.
    for (OdRxClass* k : r.order)
        if (k->myParent() == c) k->setParent(c->myParent());
    ++s_hierarchyGeneration;
    c->release();
}

void odrxBuildClassHierarchy()
{
    // Names still unknown are skipped, so this can be called again after more classes are
    // registered.
    for (OdRxClass* c : reg().order)
        if (!c->myParent() && !c->parentName().empty())
            if (OdRxClass* p = odrxClassByName(c->parentName())) c->setParent(p);
}

OdRxClass* odrxClassByName(const std::string& name)
{
    auto it = reg().byName.find(name);
    return it == reg().byName.end() ? nullptr : it->second;
}
OdRxClass* odrxClassByDxfName(const std::string& dxfName)
{
    auto it = reg().byDxf.find(upper(dxfName));
    return it == reg().byDxf.end() ? nullptr : it->second;
}
// Returns a copy in registration order, so registering classes while walking it does not disturb
// the walk.
std::vector<OdRxClass*> odrxAllClasses() { return reg().order; }
