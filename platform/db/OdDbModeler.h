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
    // The SAT lines (as the entity's groups 1 and 3 hold them).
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
    // The SAB bytes that drawings of R2013 and later keep apart from the entity.
    const std::string& sabData() const
    {
        assertReadEnabled();
        return m_sab;
    }
    void setSabData(const std::string& bytes)
    {
        assertWriteEnabled();
        m_sab = bytes;
    }
    // A piece of an exploded body, given by its boundary curves (LINEs, ARCs, CIRCLEs and the
    // apex POINT of a cone): its explode gives copies of them. Other kinds are refused.
    OdResult setBoundaryCurves(const std::vector<OdDbEntityPtr>& curves);

    // A transform needs a modeler: eNoModeler.
    OdResult transformBy(const OdGeMatrix3d& m) override;
    // 3DSOLID and BODY: one piece per face read from the data, a REGION for a plane, a SURFACE
    // for a cone or cylinder, a BODY without pieces for a face on another surface or bounded by
    // another curve. REGION and SURFACE: their boundary curves. eNoModeler without data,
    // eInvalidInput when the data cannot be read.
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;

protected:
    int16_t m_version = 1;
    std::vector<std::string> m_data;
    std::string m_sab;
    // A piece's boundary (not filed: pieces of an explode live outside the drawing).
    bool m_piece = false;
    std::vector<OdDbEntityPtr> m_boundary;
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
