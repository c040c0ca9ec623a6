// Proxies: objects and entities of classes that are not registered.
#include <cstring>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"

// Carries data of unregistered classes through DXF and DWG as a list of code, kind and value
// groups, without interpreting it. In each direction the base class handles its own fields first,
// then the shared helpers in the anonymous namespace handle the groups. DXF carries only the
// groups here, while DWG also carries the DXF name, class name, application and proxy flags. The
// factory at the end picks a registered class by DXF name and falls back to a proxy that remembers
// the name.
ODRX_DEFINE_MEMBERS(OdDbProxyObject, OdDbObject, "ACAD_PROXY_OBJECT", "")
ODRX_DEFINE_MEMBERS(OdDbProxyEntity, OdDbEntity, "ACAD_PROXY_ENTITY", "")

namespace {
// Collects groups until the data of this object ends. Each value is read with the call matching
// its kind, and the kind is stored so that writeGroups can choose the matching output call.
void readGroups(std::vector<OdDbProxyGroup>& out, OdDbDxfFiler* f)
{
    out.clear();
    for (;;) {
        int code = f->nextItem();
        if (code == OdDbDxfFiler::kEndOfFile) break;
        // Code 0 starts the next record, and -3 or 1001 starts extended data. None of them belongs
        // to the proxy's own groups, so the item is pushed back for the next reader.
        if (code == 0 || code == -3 || code == 1001) {
            f->pushBackItem();
            break;
        }
        OdDbProxyGroup g;
        g.code = static_cast<int16_t>(code);
        g.kind = static_cast<uint8_t>(odGroupValueKind(code));
        switch (g.kind) {
        case kRbReal:
            g.v[0] = f->rdDouble();
            break;
        case kRbPoint: {
            OdGePoint3d p = f->rdPoint3d();
            g.v[0] = p.x;
            g.v[1] = p.y;
            g.v[2] = p.z;
            break;
        }
        case kRbShort:
            g.i = f->rdInt16();
            break;
        case kRbLong:
            g.i = f->rdInt32();
            break;
        case kRbName:
            g.id = f->rdObjectId();
            break;
        case kRbBinary: {
            auto b = f->rdBinaryChunk();
            // The string serves as a byte buffer: the explicit length keeps zero bytes inside the
            // chunk.
            g.s.assign(reinterpret_cast<const char*>(b.data()), b.size());
            break;
        }
        default:
            g.s = f->rdString();
            break;
        }
        out.push_back(std::move(g));
    }
}

void writeGroups(const std::vector<OdDbProxyGroup>& gs, OdDbDxfFiler* f)
{
    for (const auto& g : gs) {
        switch (g.kind) {
        case kRbReal:
            f->wrDouble(g.code, g.v[0]);
            break;
        case kRbPoint:
            f->wrPoint3d(g.code, OdGePoint3d(g.v[0], g.v[1], g.v[2]));
            break;
        case kRbShort:
            f->wrInt16(g.code, static_cast<int16_t>(g.i));
            break;
        case kRbLong:
            f->wrInt32(g.code, static_cast<int32_t>(g.i));
            break;
        case kRbName:
            f->wrObjectId(g.code, g.id);
            break;
        case kRbBinary:
            f->wrBinaryChunk(g.code, reinterpret_cast<const uint8_t*>(g.s.data()), static_cast<uint32_t>(g.s.size()));
            break;
        default:
            f->wrString(g.code, g.s);
            break;
        }
    }
}

// The order of fields here is the format dwgInGroups expects, so both must change together. The
// count comes before the groups, and each group's kind byte before its value, since the reader
// needs it to choose the value's type.
void dwgOutGroups(const std::string& dxf, const std::string& cls, const std::string& app, int32_t flags,
                  const std::vector<OdDbProxyGroup>& gs, OdDbDwgFiler* f)
{
    f->wrString(dxf);
    f->wrString(cls);
    f->wrString(app);
    f->wrInt32(flags);
    f->wrInt32(static_cast<int32_t>(gs.size()));
    for (const auto& g : gs) {
        f->wrInt16(g.code);
        f->wrUInt8(g.kind);
        switch (g.kind) {
        case kRbReal:
            f->wrDouble(g.v[0]);
            break;
        case kRbPoint:
            f->wrDouble(g.v[0]);
            f->wrDouble(g.v[1]);
            f->wrDouble(g.v[2]);
            break;
        case kRbShort:
        // Both integer kinds are stored as 64 bits; the kind byte still tells them apart, so a
        // later DXF write restores the 16- or 32-bit form.
        case kRbLong:
            f->wrInt64(g.i);
            break;
        case kRbName:
            f->wrSoftPointerId(g.id);
            break;
        default:
            f->wrString(g.s);
            break;
        }
    }
}

OdResult dwgInGroups(std::string& dxf, std::string& cls, std::string& app, int32_t& flags,
                     std::vector<OdDbProxyGroup>& gs, OdDbDwgFiler* f)
{
    dxf = f->rdString();
    cls = f->rdString();
    app = f->rdString();
    flags = f->rdInt32();
    int32_t n = f->rdInt32();
    // The status is checked before the count is used, because a failed read leaves n meaningless.
    if (f->filerStatus() != eOk) return f->filerStatus();
    // Bounds the loop against a corrupt count: negative values and those above 67108864 (1 << 26)
    // are refused before the old groups are cleared.
    if (n < 0 || n > (1 << 26)) return eFilerError;
    gs.clear();
    // Stops at the first filer failure. The list may then be incomplete, so callers must go by the
    // returned status.
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) {
        OdDbProxyGroup g;
        g.code = f->rdInt16();
        g.kind = f->rdUInt8();
        switch (g.kind) {
        case kRbReal:
            g.v[0] = f->rdDouble();
            break;
        case kRbPoint:
            g.v[0] = f->rdDouble();
            g.v[1] = f->rdDouble();
            g.v[2] = f->rdDouble();
            break;
        case kRbShort:
        case kRbLong:
            g.i = f->rdInt64();
            break;
        case kRbName:
            g.id = f->rdSoftPointerId();
            break;
        default:
            g.s = f->rdString();
            break;
        }
        gs.push_back(std::move(g));
    }
    return f->filerStatus();
}
} // namespace

OdResult OdDbProxyObject::dxfInFields(OdDbDxfFiler* f)
{
    assertWriteEnabled();
    OdResult r = dxfInCommon(f);
    if (r != eOk) return r;
    // Takes whatever follows the common object data; if that part failed, the existing groups stay
    // untouched.
    readGroups(m_groups, f);
    return f->filerStatus();
}
void OdDbProxyObject::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    writeGroups(m_groups, f);
}
OdResult OdDbProxyObject::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    return dwgInGroups(m_dxfName, m_className, m_appName, m_proxyFlags, m_groups, f);
}
void OdDbProxyObject::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    dwgOutGroups(m_dxfName, m_className, m_appName, m_proxyFlags, m_groups, f);
}

OdResult OdDbProxyEntity::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    readGroups(m_groups, f);
    return f->filerStatus();
}
void OdDbProxyEntity::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    writeGroups(m_groups, f);
}
OdResult OdDbProxyEntity::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbEntity::dwgInFields(f);
    if (r != eOk) return r;
    return dwgInGroups(m_dxfName, m_className, m_appName, m_proxyFlags, m_groups, f);
}
void OdDbProxyEntity::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbEntity::dwgOutFields(f);
    dwgOutGroups(m_dxfName, m_className, m_appName, m_proxyFlags, m_groups, f);
}

OdDbObjectPtr odDbCreateObjectForDxfName(const std::string& dxfName, bool isEntity)
{
    if (OdRxClass* c = odrxClassByDxfName(dxfName)) {
        // The proxy classes are themselves registered, so they are excluded here: a request for
        // "ACAD_PROXY_ENTITY" with isEntity set goes on to the branch below, where the name is
        // recorded and dbSetProxy is called.
        if (c->isDerivedFrom(OdDbObject::desc()) && c != OdDbProxyObject::desc() && c != OdDbProxyEntity::desc()) {
            OdDbObjectPtr o = OdDbObject::cast(c->create().get());
            if (o) return o;
        }
    }
    if (isEntity) {
        OdDbProxyEntityPtr p = OdDbProxyEntity::createObject();
        // dxfTypeName returns this name, so the proxy reports the type it stands in for rather
        // than its own class.
        p->setOriginalDxfName(dxfName);
        p->dbSetProxy();
        return p;
    }
    OdDbProxyObjectPtr p = OdDbProxyObject::createObject();
    p->setOriginalDxfName(dxfName);
    p->dbSetProxy();
    return p;
}
