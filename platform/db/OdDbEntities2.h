// More entity kinds: faces, solids, rays, multiline text, modeler bodies, images,
// viewports, leaders, old-style polylines, dimensions and hatches.
#pragma once
#include "db/OdDbEntities.h"

// 3DFACE: four corners (the fourth equal to the third for a triangle), invisible edges.
class OdDbFace : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbFace);
    ODDB_TABLE_MEMBERS();

public:
    OdDbFace() = default;
    OdDbFace(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, bool e1 = true,
             bool e2 = true, bool e3 = true, bool e4 = true);
    OdResult getVertexAt(uint16_t i, OdGePoint3d& p) const;
    OdResult setVertexAt(uint16_t i, const OdGePoint3d& p);
    bool isEdgeVisibleAt(uint16_t i) const
    {
        assertReadEnabled();
        return i < 4 && !(m_invis & (1 << i));
    }
    OdResult makeEdgeInvisibleAt(uint16_t i);
    OdResult makeEdgeVisibleAt(uint16_t i);
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_p0, m_p1, m_p2, m_p3;
    int16_t m_invis = 0; // 70: bit i hides edge i
};

// SOLID: four corners in object coordinates (drawn in the order 1, 2, 4, 3).
class OdDbSolid : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbSolid);
    ODDB_TABLE_MEMBERS();

public:
    OdResult getPointAt(uint16_t i, OdGePoint3d& p) const;
    OdResult setPointAt(uint16_t i, const OdGePoint3d& p);
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    double thickness() const
    {
        assertReadEnabled();
        return m_thickness;
    }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_p0, m_p1, m_p2, m_p3; // OCS
    double m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
};

class OdDbRay : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbRay);
    ODDB_TABLE_MEMBERS();

public:
    OdGePoint3d basePoint() const
    {
        assertReadEnabled();
        return m_base;
    }
    void setBasePoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_base = p;
    }
    OdGeVector3d unitDir() const
    {
        assertReadEnabled();
        return m_dir;
    }
    void setUnitDir(const OdGeVector3d& v)
    {
        assertWriteEnabled();
        m_dir = v.normal();
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override
    {
        e = OdGeExtents3d();
        return eInvalidExtents;
    }

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_base;
    OdGeVector3d m_dir{1, 0, 0};
};

class OdDbXline : public OdDbRay {
    ODRX_DECLARE_MEMBERS(OdDbXline);
    ODDB_TABLE_MEMBERS();

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// MTEXT: the contents with their formatting codes, kept as written.
class OdDbMText : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbMText);
    ODDB_TABLE_MEMBERS();

public:
    enum AttachmentPoint {
        kTopLeft = 1,
        kTopCenter,
        kTopRight,
        kMiddleLeft,
        kMiddleCenter,
        kMiddleRight,
        kBottomLeft,
        kBottomCenter,
        kBottomRight
    };
    OdGePoint3d location() const
    {
        assertReadEnabled();
        return m_location;
    }
    void setLocation(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_location = p;
    }
    const std::string& contents() const
    {
        assertReadEnabled();
        return m_contents;
    }
    void setContents(const std::string& s)
    {
        assertWriteEnabled();
        m_contents = s;
    }
    double textHeight() const
    {
        assertReadEnabled();
        return m_height;
    }
    void setTextHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    double width() const
    {
        assertReadEnabled();
        return m_width;
    }
    void setWidth(double w)
    {
        assertWriteEnabled();
        m_width = w;
    }
    double rotation() const;
    void setRotation(double a);
    AttachmentPoint attachment() const
    {
        assertReadEnabled();
        return static_cast<AttachmentPoint>(m_attach);
    }
    void setAttachment(AttachmentPoint a)
    {
        assertWriteEnabled();
        m_attach = static_cast<int16_t>(a);
    }
    OdDbObjectId textStyle() const
    {
        assertReadEnabled();
        return m_style;
    }
    void setTextStyle(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_style = id;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    // The text without formatting codes.
    std::string text() const;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_location; // WCS
    double m_height = 2.5, m_width = 0, m_refHeight = 0;
    int16_t m_attach = 1, m_direction = 1, m_spacingStyle = 1;
    std::string m_contents;
    OdDbObjectId m_style;
    OdGeVector3d m_normal{0, 0, 1};
    OdGeVector3d m_xdir{1, 0, 0}; // 11, WCS
    double m_spacingFactor = 1;
};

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

public:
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

public:
    int16_t m_uIsolines = 0, m_vIsolines = 0;
};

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

public:
    int32_t m_classVersion = 0;
    OdGePoint3d m_origin;
    OdGeVector3d m_u{1, 0, 0}, m_v{0, 1, 0};
    OdGePoint2d m_size{1, 1};
    OdDbObjectId m_def, m_reactor;
    int16_t m_display = 7, m_clipping = 0, m_brightness = 50, m_contrast = 50, m_fade = 0, m_clipType = 1;
    std::vector<OdGePoint2d> m_clip;
};

// VIEWPORT of a layout.
class OdDbViewport : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbViewport);
    ODDB_TABLE_MEMBERS();

public:
    OdGePoint3d centerPoint() const
    {
        assertReadEnabled();
        return m_center;
    }
    void setCenterPoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_center = p;
    }
    double width() const
    {
        assertReadEnabled();
        return m_width;
    }
    double height() const
    {
        assertReadEnabled();
        return m_height;
    }
    void setWidth(double w)
    {
        assertWriteEnabled();
        m_width = w;
    }
    void setHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    OdGePoint2d viewCenter() const
    {
        assertReadEnabled();
        return m_viewCenter;
    }
    void setViewCenter(const OdGePoint2d& p)
    {
        assertWriteEnabled();
        m_viewCenter = p;
    }
    double viewHeight() const
    {
        assertReadEnabled();
        return m_viewHeight;
    }
    void setViewHeight(double h)
    {
        assertWriteEnabled();
        m_viewHeight = h;
    }
    // Paper units per model unit: height / view height.
    double customScale() const;
    OdResult setCustomScale(double s);
    OdGeVector3d viewDirection() const
    {
        assertReadEnabled();
        return m_viewDir;
    }
    void setViewDirection(const OdGeVector3d& v)
    {
        assertWriteEnabled();
        m_viewDir = v;
    }
    OdGePoint3d viewTarget() const
    {
        assertReadEnabled();
        return m_target;
    }
    void setViewTarget(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_target = p;
    }
    double twistAngle() const
    {
        assertReadEnabled();
        return m_twist;
    }
    void setTwistAngle(double a)
    {
        assertWriteEnabled();
        m_twist = a;
    }
    bool isOn() const
    {
        assertReadEnabled();
        return m_status >= 0 && !(m_flags & 0x20000);
    }
    void setOn()
    {
        assertWriteEnabled();
        m_flags &= ~0x20000;
        if (m_status < 0) m_status = -m_status;
    }
    void setOff()
    {
        assertWriteEnabled();
        m_flags |= 0x20000;
    }
    bool isLocked() const
    {
        assertReadEnabled();
        return m_flags & 0x4000;
    }
    void setLocked(bool v)
    {
        assertWriteEnabled();
        v ? m_flags |= 0x4000 : m_flags &= ~0x4000;
    }
    // Layers frozen in this viewport only.
    const OdDbObjectIdArray& frozenLayers() const
    {
        assertReadEnabled();
        return m_frozen;
    }
    void freezeLayersInViewport(const OdDbObjectIdArray& ids);
    void thawLayersInViewport(const OdDbObjectIdArray& ids);
    bool isLayerFrozenInViewport(const OdDbObjectId& id) const;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_center;
    double m_width = 297, m_height = 210;
    int16_t m_status = 1, m_id = 2;
    OdGePoint2d m_viewCenter, m_snapBase, m_snapSpacing{10, 10}, m_gridSpacing{10, 10};
    OdGeVector3d m_viewDir{0, 0, 1};
    OdGePoint3d m_target;
    double m_lens = 50, m_front = 0, m_back = 0, m_viewHeight = 210, m_snapAngle = 0, m_twist = 0;
    int16_t m_circleSides = 1000;
    OdDbObjectIdArray m_frozen;
    bool m_readFresh = false;
    int32_t m_flags = 32864;
    OdDbObjectId m_clip;
    std::string m_plotStyleSheet;
    int16_t m_renderMode = 0, m_ucsPerViewport = 0, m_ucsIcon = 0, m_orthoType = 0;
    OdGePoint3d m_ucsOrigin;
    OdGeVector3d m_ucsX{1, 0, 0}, m_ucsY{0, 1, 0};
    double m_elevation = 0;
    int16_t m_shadePlot = 0, m_gridMajor = 5;
};

// LEADER
class OdDbLeader : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbLeader);
    ODDB_TABLE_MEMBERS();

public:
    int numVertices() const
    {
        assertReadEnabled();
        return static_cast<int>(m_points.size());
    }
    OdGePoint3d vertexAt(int i) const
    {
        assertReadEnabled();
        return i >= 0 && i < numVertices() ? m_points[i] : OdGePoint3d();
    }
    void appendVertex(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_points.push_back(p);
    }
    OdResult setVertexAt(int i, const OdGePoint3d& p);
    bool hasArrowHead() const
    {
        assertReadEnabled();
        return m_arrow != 0;
    }
    void enableArrowHead()
    {
        assertWriteEnabled();
        m_arrow = 1;
    }
    void disableArrowHead()
    {
        assertWriteEnabled();
        m_arrow = 0;
    }
    OdDbObjectId dimensionStyle() const
    {
        assertReadEnabled();
        return m_dimstyle;
    }
    void setDimensionStyle(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_dimstyle = id;
    }
    OdDbObjectId annotationObjId() const
    {
        assertReadEnabled();
        return m_annotation;
    }
    void attachAnnotation(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_annotation = id;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdDbObjectId m_dimstyle;
    int16_t m_arrow = 1, m_pathType = 0, m_creation = 3, m_hookDir = 0, m_hook = 0;
    double m_textHeight = 0, m_textWidth = 0;
    std::vector<OdGePoint3d> m_points;
    bool m_readFresh = false;
    OdDbObjectId m_annotation;
    OdGeVector3d m_normal{0, 0, 1}, m_horizDir{1, 0, 0}, m_blockOffset, m_annoOffset;
};

typedef OdSmartPtr<OdDbFace> OdDbFacePtr;
typedef OdSmartPtr<OdDbSolid> OdDbSolidPtr;
typedef OdSmartPtr<OdDbRay> OdDbRayPtr;
typedef OdSmartPtr<OdDbXline> OdDbXlinePtr;
typedef OdSmartPtr<OdDbMText> OdDbMTextPtr;
typedef OdSmartPtr<OdDb3dSolid> OdDb3dSolidPtr;
typedef OdSmartPtr<OdDbRegion> OdDbRegionPtr;
typedef OdSmartPtr<OdDbBody> OdDbBodyPtr;
typedef OdSmartPtr<OdDbSurface> OdDbSurfacePtr;
typedef OdSmartPtr<OdDbRasterImageDef> OdDbRasterImageDefPtr;
typedef OdSmartPtr<OdDbRasterImageDefReactor> OdDbRasterImageDefReactorPtr;
typedef OdSmartPtr<OdDbRasterImage> OdDbRasterImagePtr;
typedef OdSmartPtr<OdDbViewport> OdDbViewportPtr;
typedef OdSmartPtr<OdDbLeader> OdDbLeaderPtr;

// VERTEX: one class for every kind, told apart by its flags (32 of a 3-D polyline,
// 64|128 of a polyface mesh, 128 alone a face record). 2-D vertices are in the object
// coordinates of their polyline, the others in world coordinates.
class OdDb2dVertex : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDb2dVertex);
    ODDB_TABLE_MEMBERS();

public:
    OdGePoint3d position() const
    {
        assertReadEnabled();
        return m_pos;
    }
    void setPosition(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_pos = p;
    }
    double bulge() const
    {
        assertReadEnabled();
        return m_bulge;
    }
    void setBulge(double b)
    {
        assertWriteEnabled();
        m_bulge = b;
    }
    double startWidth() const
    {
        assertReadEnabled();
        return m_sw;
    }
    double endWidth() const
    {
        assertReadEnabled();
        return m_ew;
    }
    void setStartWidth(double w)
    {
        assertWriteEnabled();
        m_sw = w;
    }
    void setEndWidth(double w)
    {
        assertWriteEnabled();
        m_ew = w;
    }
    int16_t vertexFlags() const
    {
        assertReadEnabled();
        return m_flags70;
    }
    void setVertexFlags(int16_t f)
    {
        assertWriteEnabled();
        m_flags70 = f;
    }
    bool isFaceRecord() const { return (m_flags70 & 128) && !(m_flags70 & 64); }
    // Face records: 1-based vertex indices, negative for an invisible edge.
    int16_t getVertexAt(int i) const
    {
        assertReadEnabled();
        return i >= 0 && i < 4 ? m_face[i] : 0;
    }
    OdResult setVertexAt(int i, int16_t index);
    OdResult transformBy(const OdGeMatrix3d& m) override;

public:
    OdGePoint3d m_pos;
    double m_sw = 0, m_ew = 0, m_bulge = 0;
    int16_t m_flags70 = 0;
    double m_tangent = 0;
    int16_t m_face[4] = {0, 0, 0, 0};
    int32_t m_vid = 0;
};
class OdDb3dPolylineVertex : public OdDb2dVertex {
    ODRX_DECLARE_MEMBERS(OdDb3dPolylineVertex);

public:
    OdDb3dPolylineVertex() { m_flags70 = 32; }
};
class OdDbPolyFaceMeshVertex : public OdDb2dVertex {
    ODRX_DECLARE_MEMBERS(OdDbPolyFaceMeshVertex);

public:
    OdDbPolyFaceMeshVertex() { m_flags70 = 64 | 128; }
};
class OdDbFaceRecord : public OdDb2dVertex {
    ODRX_DECLARE_MEMBERS(OdDbFaceRecord);

public:
    OdDbFaceRecord() { m_flags70 = 128; }
};

// POLYLINE: one class for 2-D, 3-D and polyface meshes, told apart by its flags
// (8 a 3-D polyline, 16 a polygon mesh, 64 a polyface mesh). It owns its VERTEX
// entities and a SEQEND.
class OdDb2dPolyline : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDb2dPolyline);
    ODDB_TABLE_MEMBERS();

public:
    enum Kind { k2d, k3d, kPolyFace, kPolygonMesh };
    Kind kind() const
    {
        assertReadEnabled();
        return (m_flags70 & 64) ? kPolyFace : (m_flags70 & 16) ? kPolygonMesh : (m_flags70 & 8) ? k3d : k2d;
    }
    bool isClosed() const override
    {
        assertReadEnabled();
        return m_flags70 & 1;
    }
    void setClosed(bool c)
    {
        assertWriteEnabled();
        c ? m_flags70 |= 1 : m_flags70 &= ~1;
    }
    double elevation() const
    {
        assertReadEnabled();
        return m_elev.z;
    }
    void setElevation(double e)
    {
        assertWriteEnabled();
        m_elev.z = e;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    // Appends a vertex (added to the database, owned by the polyline; open for write until
    // closed); its flags are set for the polyline's kind.
    OdResult appendVertex(OdDbObjectId& id, OdDb2dVertex* v);
    const OdDbObjectIdArray& vertexIds() const
    {
        assertReadEnabled();
        return m_vertices;
    }
    OdDbObjectId seqendId() const
    {
        assertReadEnabled();
        return m_seqend;
    }
    void getOwnedIds(OdDbObjectIdArray& ids) const override;
    void dbAppendVertexId(const OdDbObjectId& id) { m_vertices.push_back(id); }
    void dbSetSeqendId(const OdDbObjectId& id) { m_seqend = id; }
    bool dbAddSubEntity(const OdDbObjectId& id) override;
    // Positions of the vertices in world coordinates (face records left out).
    OdResult getVertexPoints(std::vector<OdGePoint3d>& pts, std::vector<double>* bulges = nullptr) const;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_elev; // 10: (0, 0, elevation)
    double m_thickness = 0, m_sw = 0, m_ew = 0;
    int16_t m_flags70 = 0, m_m71 = 0, m_n72 = 0, m_m73 = 0, m_n74 = 0, m_curve75 = 0;
    OdGeVector3d m_normal{0, 0, 1};
    OdDbObjectIdArray m_vertices;
    OdDbObjectId m_seqend;
};
class OdDb3dPolyline : public OdDb2dPolyline {
    ODRX_DECLARE_MEMBERS(OdDb3dPolyline);

public:
    OdDb3dPolyline() { m_flags70 = 8; }
};
class OdDbPolyFaceMesh : public OdDb2dPolyline {
    ODRX_DECLARE_MEMBERS(OdDbPolyFaceMesh);

public:
    OdDbPolyFaceMesh() { m_flags70 = 64; }
    int16_t numVertices() const
    {
        assertReadEnabled();
        return m_m71;
    }
    int16_t numFaces() const
    {
        assertReadEnabled();
        return m_n72;
    }
};

// DIMENSION: one class for the kinds the module makes, told apart by the type in its
// flags (0 rotated, 1 aligned, 2 angular by two lines, 3 diameter, 4 radius, 5 angular by
// three points, 6 ordinate). Its picture is the anonymous block it names.
class OdDbDimension : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbDimension);
    ODDB_TABLE_MEMBERS();

public:
    int dimType() const
    {
        assertReadEnabled();
        return m_flags70 & 7;
    }
    OdDbObjectId dimBlockId() const
    {
        assertReadEnabled();
        return m_block;
    }
    void setDimBlockId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_block = id;
    }
    OdDbObjectId dimensionStyle() const
    {
        assertReadEnabled();
        return m_dimstyle;
    }
    void setDimensionStyle(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_dimstyle = id;
    }
    const std::string& dimensionText() const
    {
        assertReadEnabled();
        return m_text;
    }
    void setDimensionText(const std::string& s)
    {
        assertWriteEnabled();
        m_text = s;
    }
    OdGePoint3d textPosition() const;
    void setTextPosition(const OdGePoint3d& p);
    double measurement() const
    {
        assertReadEnabled();
        return m_measurement;
    }
    void setMeasurement(double m)
    {
        assertWriteEnabled();
        m_measurement = m;
    }
    double textRotation() const
    {
        assertReadEnabled();
        return m_textRotation;
    }
    void setTextRotation(double a)
    {
        assertWriteEnabled();
        m_textRotation = a;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    // Points of the kinds: definition point (10), and 13, 14, 15, 16 by kind.
    OdGePoint3d dimLinePoint() const
    {
        assertReadEnabled();
        return m_def;
    }
    void setDimLinePoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_def = p;
    }
    OdGePoint3d xLine1Point() const
    {
        assertReadEnabled();
        return m_p13;
    }
    OdGePoint3d xLine2Point() const
    {
        assertReadEnabled();
        return m_p14;
    }
    void setXLine1Point(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p13 = p;
    }
    void setXLine2Point(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p14 = p;
    }
    OdGePoint3d point15() const
    {
        assertReadEnabled();
        return m_p15;
    }
    void setPoint15(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p15 = p;
    }
    OdGePoint3d point16() const
    {
        assertReadEnabled();
        return m_p16;
    }
    void setPoint16(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p16 = p;
    }
    double rotation() const
    {
        assertReadEnabled();
        return m_rotation;
    }
    void setRotation(double a)
    {
        assertWriteEnabled();
        m_rotation = a;
    }
    double oblique() const
    {
        assertReadEnabled();
        return m_oblique;
    }
    void setOblique(double a)
    {
        assertWriteEnabled();
        m_oblique = a;
    }
    bool isUsingXAxis() const
    {
        assertReadEnabled();
        return m_flags70 & 64;
    }
    void setUsingXAxis(bool v)
    {
        assertWriteEnabled();
        v ? m_flags70 |= 64 : m_flags70 &= ~64;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdDbObjectId m_block;
    OdGePoint3d m_def, m_textPos, m_clone12; // 10 WCS, 11 and 12 OCS
    int16_t m_flags70 = 32, m_attach = 5, m_spacingStyle = 1;
    double m_spacingFactor = 1, m_measurement = 0;
    std::string m_text;
    double m_textRotation = 0, m_horizDir = 0;
    OdGeVector3d m_normal{0, 0, 1};
    OdDbObjectId m_dimstyle;
    OdGePoint3d m_p13, m_p14, m_p15, m_p16;
    double m_rotation = 0, m_oblique = 0, m_leader40 = 0;
};
#define ODDB_DECLARE_DIM(Name, Type)                                                                                   \
    class Name : public OdDbDimension {                                                                                \
        ODRX_DECLARE_MEMBERS(Name);                                                                                    \
                                                                                                                       \
    public:                                                                                                            \
        Name() { m_flags70 = static_cast<int16_t>(32 | (Type)); }                                                      \
    };                                                                                                                 \
    typedef OdSmartPtr<Name> Name##Ptr
ODDB_DECLARE_DIM(OdDbRotatedDimension, 0);
ODDB_DECLARE_DIM(OdDbAlignedDimension, 1);
ODDB_DECLARE_DIM(OdDb2LineAngularDimension, 2);
ODDB_DECLARE_DIM(OdDbDiametricDimension, 3);
ODDB_DECLARE_DIM(OdDbRadialDimension, 4);
ODDB_DECLARE_DIM(OdDb3PointAngularDimension, 5);
ODDB_DECLARE_DIM(OdDbOrdinateDimension, 6);

// HATCH: loops of polylines or edges in object coordinates, pattern by name with its
// definition lines, seed points.
class OdDbHatch : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbHatch);
    ODDB_TABLE_MEMBERS();

public:
    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchLoopType { kDefault = 0, kExternal = 1, kPolyline = 2, kDerived = 4, kTextbox = 8, kOutermost = 16 };
    enum EdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };
    struct Edge {
        int16_t type = kLine;
        OdGePoint2d a, b;          // line ends; arc/ellipse centre in a, ellipse major axis end in b
        double radius = 0;         // arc radius; ellipse minor/major ratio
        double start = 0, end = 0; // angles in radians
        bool ccw = true;
        // Spline.
        int32_t degree = 3;
        bool rational = false, periodic = false;
        std::vector<double> knots, weights;
        std::vector<OdGePoint2d> ctrl, fit;
        OdGeVector2d startTangent, endTangent;
    };
    struct Loop {
        int32_t type = kDefault;
        // Polyline loops.
        std::vector<OdGePoint2d> pts;
        std::vector<double> bulges;
        bool closed = true;
        // Edge loops.
        std::vector<Edge> edges;
        OdDbObjectIdArray sources;
        bool isPolyline() const { return type & kPolyline; }
    };
    struct PatternLine {
        double angle = 0;
        OdGePoint2d base;
        OdGeVector2d offset;
        std::vector<double> dashes;
    };

    int numLoops() const
    {
        assertReadEnabled();
        return static_cast<int>(m_loops.size());
    }
    int32_t loopTypeAt(int i) const;
    OdResult getLoopAt(int i, std::vector<OdGePoint2d>& pts, std::vector<double>& bulges) const;
    const Loop& loopAt(int i) const
    {
        assertReadEnabled();
        return m_loops.at(i);
    }
    OdResult appendLoop(int32_t type, const std::vector<OdGePoint2d>& pts, const std::vector<double>& bulges);
    OdResult appendLoop(int32_t type, const std::vector<Edge>& edges);
    OdResult removeLoopAt(int i);
    const std::string& patternName() const
    {
        assertReadEnabled();
        return m_pattern;
    }
    HatchPatternType patternType() const
    {
        assertReadEnabled();
        return static_cast<HatchPatternType>(m_patternType);
    }
    // Sets the pattern by name; "SOLID" is a solid fill. Predefined patterns the platform
    // knows get their definition lines.
    OdResult setPattern(HatchPatternType type, const std::string& name);
    double patternScale() const
    {
        assertReadEnabled();
        return m_scale;
    }
    OdResult setPatternScale(double s);
    double patternAngle() const
    {
        assertReadEnabled();
        return m_angle;
    }
    void setPatternAngle(double a);
    double patternSpace() const
    {
        assertReadEnabled();
        return m_space;
    }
    void setPatternSpace(double s)
    {
        assertWriteEnabled();
        m_space = s;
    }
    bool patternDouble() const
    {
        assertReadEnabled();
        return m_double;
    }
    void setPatternDouble(bool d)
    {
        assertWriteEnabled();
        m_double = d;
    }
    bool isSolidFill() const
    {
        assertReadEnabled();
        return m_solid;
    }
    bool associative() const
    {
        assertReadEnabled();
        return m_assoc;
    }
    void setAssociative(bool a)
    {
        assertWriteEnabled();
        m_assoc = a;
    }
    HatchStyle hatchStyle() const
    {
        assertReadEnabled();
        return static_cast<HatchStyle>(m_style);
    }
    void setHatchStyle(HatchStyle s)
    {
        assertWriteEnabled();
        m_style = static_cast<int16_t>(s);
    }
    double elevation() const
    {
        assertReadEnabled();
        return m_elev.z;
    }
    void setElevation(double e)
    {
        assertWriteEnabled();
        m_elev.z = e;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    const std::vector<PatternLine>& patternLines() const
    {
        assertReadEnabled();
        return m_lines;
    }
    void setPatternLines(const std::vector<PatternLine>& l)
    {
        assertWriteEnabled();
        m_lines = l;
    }
    int numSeedPoints() const
    {
        assertReadEnabled();
        return static_cast<int>(m_seeds.size());
    }
    OdGePoint2d getSeedPointAt(int i) const
    {
        assertReadEnabled();
        return m_seeds.at(i);
    }
    void appendSeedPoint(const OdGePoint2d& p)
    {
        assertWriteEnabled();
        m_seeds.push_back(p);
    }
    // Pattern lines from the pattern's definition at the current scale and angle
    // (user-defined: one or two line families at the spacing).
    OdResult evaluateHatch();
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_elev;
    OdGeVector3d m_normal{0, 0, 1};
    std::string m_pattern = "SOLID";
    bool m_solid = true, m_assoc = false, m_double = false;
    std::vector<Loop> m_loops;
    int16_t m_style = 0, m_patternType = 1;
    double m_angle = 0, m_scale = 1, m_space = 1, m_pixel = 0;
    std::vector<PatternLine> m_lines;
    std::vector<OdGePoint2d> m_seeds;
};

typedef OdSmartPtr<OdDb2dVertex> OdDb2dVertexPtr;
typedef OdSmartPtr<OdDb3dPolylineVertex> OdDb3dPolylineVertexPtr;
typedef OdSmartPtr<OdDbPolyFaceMeshVertex> OdDbPolyFaceMeshVertexPtr;
typedef OdSmartPtr<OdDbFaceRecord> OdDbFaceRecordPtr;
typedef OdSmartPtr<OdDb2dPolyline> OdDb2dPolylinePtr;
typedef OdSmartPtr<OdDb3dPolyline> OdDb3dPolylinePtr;
typedef OdSmartPtr<OdDbPolyFaceMesh> OdDbPolyFaceMeshPtr;
typedef OdSmartPtr<OdDbDimension> OdDbDimensionPtr;
typedef OdSmartPtr<OdDbHatch> OdDbHatchPtr;

// LAYOUT with its plot settings: one per layout block (*Model_Space, *Paper_Space ...),
// kept in the ACAD_LAYOUT dictionary.
class OdDbLayout : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbLayout);
    ODDB_TABLE_MEMBERS();

public:
    const std::string& getLayoutName() const
    {
        assertReadEnabled();
        return m_name;
    }
    void setLayoutName(const std::string& n)
    {
        assertWriteEnabled();
        m_name = n;
    }
    OdDbObjectId getBlockTableRecordId() const
    {
        assertReadEnabled();
        return m_block;
    }
    void setBlockTableRecordId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_block = id;
    }
    int16_t getTabOrder() const
    {
        assertReadEnabled();
        return m_tab;
    }
    void setTabOrder(int16_t t)
    {
        assertWriteEnabled();
        m_tab = t;
    }

public:
    // Plot settings.
    std::string m_pageSetup, m_printer = "none_device", m_paper = "ISO_A4_(297.00_x_210.00_MM)", m_plotView,
                             m_styleSheet;
    double m_margin0 = 0, m_margin1 = 0, m_margin2 = 0, m_margin3 = 0;
    double m_paperW = 297, m_paperH = 210;
    double m_originX = 0, m_originY = 0, m_winMinX = 0, m_winMinY = 0, m_winMaxX = 0, m_winMaxY = 0;
    double m_scaleNum = 1, m_scaleDen = 1;
    int16_t m_plotFlags = 688, m_plotUnits = 1, m_plotRotation = 0, m_plotType = 5, m_stdScale = 16, m_shadeMode = 0,
            m_shadeRes = 0, m_shadeDpi = 300;
    double m_stdScaleFactor = 1;
    double m_imageOriginX = 0, m_imageOriginY = 0;
    // The layout.
    std::string m_name;
    int16_t m_layoutFlags = 1, m_tab = 0, m_ucsType = 1;
    OdGePoint2d m_limMin, m_limMax{420, 297};
    OdGePoint3d m_insBase, m_extMin{1e20, 1e20, 1e20}, m_extMax{-1e20, -1e20, -1e20}, m_ucsOrigin;
    double m_elevation = 0;
    OdGeVector3d m_ucsX{1, 0, 0}, m_ucsY{0, 1, 0};
    OdDbObjectId m_block, m_lastViewport;
};
typedef OdSmartPtr<OdDbLayout> OdDbLayoutPtr;
