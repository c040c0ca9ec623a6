// 3DSOLID, REGION, BODY and SURFACE: the modeler's data kept as it came.
#include <cmath>

#include "db/OdDbModeler.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// Modeler bodies.
ODRX_DEFINE_MEMBERS_ABSTRACT(OdDbModelerEntity, OdDbEntity, "")
ODRX_DEFINE_MEMBERS(OdDb3dSolid, OdDbModelerEntity, "3DSOLID", "AcDb3dSolid")
ODRX_DEFINE_MEMBERS(OdDbRegion, OdDbModelerEntity, "REGION", "")
ODRX_DEFINE_MEMBERS(OdDbBody, OdDbModelerEntity, "BODY", "")
ODRX_DEFINE_MEMBERS(OdDbSurface, OdDbModelerEntity, "SURFACE", "AcDbSurface")

OdResult OdDbModelerEntity::transformBy(const OdGeMatrix3d&) { return eNoModeler; }
OdResult OdDbModelerEntity::explode(std::vector<OdDbEntityPtr>&) const { return eNoModeler; }
void OdDbModelerEntity::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    f->wrSubclassMarker("AcDbModelerGeometry");
    f->wrInt16(70, m_version);
    for (size_t i = 0; i < m_data.size(); ++i) {
        // Lines longer than a group takes continue in group 3.
        const std::string& s = m_data[i];
        if (s.size() <= 255) {
            f->wrString(1, s);
            continue;
        }
        f->wrString(1, s.substr(0, 255));
        for (size_t p = 255; p < s.size(); p += 255) f->wrString(3, s.substr(p, 255));
    }
    if (odrxCastPtr<OdDb3dSolid>(this)) {
        f->wrSubclassMarker("AcDb3dSolid");
        f->wrObjectId(350, m_history);
    } else if (auto* s = odrxCastPtr<OdDbSurface>(this)) {
        f->wrSubclassMarker("AcDbSurface");
        f->wrInt16(71, s->m_uIsolines);
        f->wrInt16(72, s->m_vIsolines);
    }
}
OdResult OdDbModelerEntity::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    m_data.clear();
    auto* surf = odrxCastPtr<OdDbSurface>(this);
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        if (c == 0 || c == -3 || c == 1001) {
            f->pushBackItem();
            break;
        }
        switch (c) {
        case 100:
            f->rdString();
            break;
        case 70:
            m_version = f->rdInt16();
            break;
        case 1:
            m_data.push_back(f->rdString());
            break;
        case 3:
            if (m_data.empty()) m_data.emplace_back();
            m_data.back() += f->rdString();
            break;
        case 350:
            m_history = f->rdObjectId();
            break;
        case 71:
            if (surf) surf->m_uIsolines = f->rdInt16();
            break;
        case 72:
            if (surf) surf->m_vIsolines = f->rdInt16();
            break;
        default:
            break;
        }
    }
    return f->filerStatus();
}
void OdDbModelerEntity::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbEntity::dwgOutFields(f);
    f->wrInt16(m_version);
    f->wrInt32(static_cast<int32_t>(m_data.size()));
    for (auto& s : m_data) f->wrString(s);
    f->wrSoftPointerId(m_history);
}
OdResult OdDbModelerEntity::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbEntity::dwgInFields(f);
    if (r != eOk) return r;
    m_version = f->rdInt16();
    int32_t n = f->rdInt32();
    if (n < 0 || n > (1 << 26)) return eFilerError;
    m_data.clear();
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) m_data.push_back(f->rdString());
    m_history = f->rdSoftPointerId();
    return f->filerStatus();
}
