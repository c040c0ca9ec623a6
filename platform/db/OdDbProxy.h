// Proxies: objects and entities of classes that are not registered.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// A group kept whole by a proxy.
struct OdDbProxyGroup {
    int16_t code = 0;
    uint8_t kind = 0; // OdRbValueKind
    double v[3] = {0, 0, 0};
    int64_t i = 0;
    std::string s; // text, or the bytes of a binary chunk
    OdDbObjectId id;
    bool operator==(const OdDbProxyGroup& o) const
    {
        return code == o.code && kind == o.kind && v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && i == o.i &&
               s == o.s && id == o.id;
    }
};

// The members both proxy classes carry: the DXF type name, the class record (C++ class name,
// application, proxy flags) and every group of their own data, written back unchanged. The
// class record reads without opening, as the DXF name does: the writers list the classes of
// unopened proxies.
#define ODDB_PROXY_MEMBERS()                                                                                           \
public:                                                                                                                \
    std::string dxfTypeName() const override { return m_dxfName; }                                                     \
    void setOriginalDxfName(const std::string& n) { m_dxfName = n; }                                                   \
    const std::string& originalDxfName() const { return m_dxfName; }                                                   \
    const std::string& originalClassName() const { return m_className; }                                               \
    const std::string& applicationDescription() const { return m_appName; }                                            \
    int32_t proxyFlags() const { return m_proxyFlags; }                                                                \
    void setClassRecord(const std::string& className, const std::string& appName, int32_t flags)                       \
    {                                                                                                                  \
        assertWriteEnabled();                                                                                          \
        m_className = className;                                                                                       \
        m_appName = appName;                                                                                           \
        m_proxyFlags = flags;                                                                                          \
    }                                                                                                                  \
    const std::vector<OdDbProxyGroup>& groups() const                                                                  \
    {                                                                                                                  \
        assertReadEnabled();                                                                                           \
        return m_groups;                                                                                               \
    }                                                                                                                  \
    void setGroups(std::vector<OdDbProxyGroup> g)                                                                      \
    {                                                                                                                  \
        assertWriteEnabled();                                                                                          \
        m_groups = std::move(g);                                                                                       \
    }                                                                                                                  \
    OdResult dxfInFields(OdDbDxfFiler* f) override;                                                                    \
    void dxfOutFields(OdDbDxfFiler* f) const override;                                                                 \
    OdResult dwgInFields(OdDbDwgFiler* f) override;                                                                    \
    void dwgOutFields(OdDbDwgFiler* f) const override;                                                                 \
                                                                                                                       \
private:                                                                                                               \
    std::string m_dxfName, m_className, m_appName;                                                                     \
    int32_t m_proxyFlags = 0;                                                                                          \
    std::vector<OdDbProxyGroup> m_groups

// Objects and entities of classes that are not registered.
class OdDbProxyObject : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbProxyObject);
    ODDB_PROXY_MEMBERS();
};

class OdDbProxyEntity : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbProxyEntity);
    ODDB_PROXY_MEMBERS();
};

// A new object for a DXF type name: a registered class by its DXF name, else a proxy
// (an entity proxy when isEntity). The caller feeds it through dxfInFields.
OdDbObjectPtr odDbCreateObjectForDxfName(const std::string& dxfName, bool isEntity);

typedef OdSmartPtr<OdDbProxyObject> OdDbProxyObjectPtr;
typedef OdSmartPtr<OdDbProxyEntity> OdDbProxyEntityPtr;
