// Raster images: IMAGEDEF, IMAGEDEF_REACTOR and IMAGE.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// IMAGEDEF: the picture file of raster images, kept in the image dictionary.
class OdDbRasterImageDef : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbRasterImageDef);
    ODDB_TABLE_MEMBERS();

public:
    const std::string& sourceFileName() const
    {
        assertReadEnabled();
        return m_file;
    }
    // The file must exist; eInvalidInput otherwise (the definition is left unchanged).
    OdResult setSourceFileName(const std::string& path);
    OdGePoint2d size() const
    {
        assertReadEnabled();
        return m_size;
    }
    void setSize(double w, double h)
    {
        assertWriteEnabled();
        m_size = {w, h};
    }
    bool isLoaded() const
    {
        assertReadEnabled();
        return m_loaded;
    }
    OdResult load();

public:
    int32_t m_classVersion = 0;
    std::string m_file;
    OdGePoint2d m_size{1, 1};      // pixels
    OdGePoint2d m_pixelSize{1, 1}; // units per pixel
    bool m_loaded = false;
    int16_t m_resUnits = 0;
};

class OdDbRasterImageDefReactor : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbRasterImageDefReactor);
    ODDB_TABLE_MEMBERS();

public:
    // Notifications of the image definitions are switched off while the module links them.
    static void setEnable(bool enable);
    static bool isEnabled();
    void erased(const OdDbObject*, bool) override {}
    int32_t m_classVersion = 2;
};

// IMAGE
class OdDbRasterImage : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbRasterImage);
    ODDB_TABLE_MEMBERS();

public:
    OdDbObjectId imageDefId() const
    {
        assertReadEnabled();
        return m_def;
    }
    OdResult setImageDefId(const OdDbObjectId& id);
    OdDbObjectId reactorId() const
    {
        assertReadEnabled();
        return m_reactor;
    }
    void setReactorId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_reactor = id;
    }
    // Corner, and the vectors of one pixel along the width and the height.
    void getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const;
    OdResult setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v);
    OdGePoint2d imageSize() const
    {
        assertReadEnabled();
        return m_size;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    int32_t m_classVersion = 0;
    OdGePoint3d m_origin;
    OdGeVector3d m_u{1, 0, 0}, m_v{0, 1, 0};
    OdGePoint2d m_size{1, 1};
    OdDbObjectId m_def, m_reactor;
    int16_t m_display = 7, m_clipping = 0, m_brightness = 50, m_contrast = 50, m_fade = 0, m_clipType = 1;
    std::vector<OdGePoint2d> m_clip;
};

typedef OdSmartPtr<OdDbRasterImageDef> OdDbRasterImageDefPtr;
typedef OdSmartPtr<OdDbRasterImageDefReactor> OdDbRasterImageDefReactorPtr;
typedef OdSmartPtr<OdDbRasterImage> OdDbRasterImagePtr;
