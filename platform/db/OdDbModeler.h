// 3DSOLID, REGION, BODY and SURFACE.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// 3DSOLID, REGION and BODY: the modeler's data kept as it came (no solid modeler here).
class OdDbModelerEntity : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbModelerEntity);

public:
    const std::vector<std::string>& acisData() const
    {
        assertReadEnabled();
        return m_data;
    }
    void setAcisData(const std::vector<std::string>& d)
    {
        assertWriteEnabled();
        m_data = d;
    }
    // Transforms and explodes need a modeler: eNoModeler.
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;

protected:
    int16_t m_version = 1;
    std::vector<std::string> m_data;
    OdDbObjectId m_history; // 3DSOLID's 350
};
class OdDb3dSolid : public OdDbModelerEntity {
    ODRX_DECLARE_MEMBERS(OdDb3dSolid);
};
class OdDbRegion : public OdDbModelerEntity {
    ODRX_DECLARE_MEMBERS(OdDbRegion);
};
class OdDbBody : public OdDbModelerEntity {
    ODRX_DECLARE_MEMBERS(OdDbBody);
};
class OdDbSurface : public OdDbModelerEntity {
    ODRX_DECLARE_MEMBERS(OdDbSurface);

private:
    // The modeler level's filer functions read and write the surface's own groups.
    friend class OdDbModelerEntity;
    int16_t m_uIsolines = 0, m_vIsolines = 0;
};

typedef OdSmartPtr<OdDb3dSolid> OdDb3dSolidPtr;
typedef OdSmartPtr<OdDbRegion> OdDbRegionPtr;
typedef OdSmartPtr<OdDbBody> OdDbBodyPtr;
typedef OdSmartPtr<OdDbSurface> OdDbSurfacePtr;
