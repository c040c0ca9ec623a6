// The entity kinds of the drawing database. Each kind keeps exactly the fields of its
// DXF groups (points of planar kinds in their object coordinate system, as files carry
// them); accessors give world coordinates where the library does.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// Table-driven classes: the tables of every level below OdDbObject, base first.
#define ODDB_TABLE_MEMBERS()                                                                                           \
public:                                                                                                                \
    OdResult dxfInFields(OdDbDxfFiler* f) override;                                                                    \
    void dxfOutFields(OdDbDxfFiler* f) const override;                                                                 \
    OdResult dwgInFields(OdDbDwgFiler* f) override;                                                                    \
    void dwgOutFields(OdDbDwgFiler* f) const override;                                                                 \
    static const std::vector<const OdDbFieldTable*>& levels()

class OdDbCurve : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbCurve);

public:
    virtual bool isClosed() const { return false; }
    virtual OdResult getStartPoint(OdGePoint3d&) const { return eNotApplicable; }
    virtual OdResult getEndPoint(OdGePoint3d&) const { return eNotApplicable; }
};

class OdDbLine : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbLine);
    ODDB_TABLE_MEMBERS();

public:
    OdDbLine() = default;
    OdDbLine(const OdGePoint3d& a, const OdGePoint3d& b) : m_start(a), m_end(b) {}
    OdGePoint3d startPoint() const
    {
        assertReadEnabled();
        return m_start;
    }
    OdGePoint3d endPoint() const
    {
        assertReadEnabled();
        return m_end;
    }
    void setStartPoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_start = p;
    }
    void setEndPoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_end = p;
    }
    double thickness() const
    {
        assertReadEnabled();
        return dbThickness();
    }
    void setThickness(double t)
    {
        assertWriteEnabled();
        dbSetThickness(t);
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return dbNormal();
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        dbSetNormal(n);
    }
    OdResult getStartPoint(OdGePoint3d& p) const override
    {
        p = startPoint();
        return eOk;
    }
    OdResult getEndPoint(OdGePoint3d& p) const override
    {
        p = endPoint();
        return eOk;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    // Thickness and normal live in the rare block: almost every LINE has the defaults.
    OdGePoint3d m_start, m_end;
};

class OdDbPoint : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbPoint);
    ODDB_TABLE_MEMBERS();

public:
    OdDbPoint() = default;
    explicit OdDbPoint(const OdGePoint3d& p) : m_pos(p) {}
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
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n;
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
    OdGePoint3d m_pos;
    double m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
    double m_xAngle = 0;
};

// CIRCLE; the centre is kept in object coordinates.
class OdDbCircle : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbCircle);
    ODDB_TABLE_MEMBERS();

public:
    OdDbCircle() = default;
    OdDbCircle(const OdGePoint3d& c, const OdGeVector3d& n, double r) { set(c, n, r); }
    void set(const OdGePoint3d& centerWcs, const OdGeVector3d& n, double r);
    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& p);
    double radius() const
    {
        assertReadEnabled();
        return m_radius;
    }
    OdResult setRadius(double r);
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n);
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
    bool isClosed() const override { return true; }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_center; // OCS
    double m_radius = 0;
    double m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
};

// ARC: angles in radians counter-clockwise about the normal from the OCS x axis.
class OdDbArc : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbArc);
    ODDB_TABLE_MEMBERS();

public:
    OdDbArc() = default;
    OdDbArc(const OdGePoint3d& c, const OdGeVector3d& n, double r, double a0, double a1) { set(c, n, r, a0, a1); }
    void set(const OdGePoint3d& centerWcs, const OdGeVector3d& n, double r, double a0, double a1);
    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& p);
    double radius() const
    {
        assertReadEnabled();
        return m_radius;
    }
    OdResult setRadius(double r);
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n);
    double startAngle() const
    {
        assertReadEnabled();
        return m_startAngle;
    }
    double endAngle() const
    {
        assertReadEnabled();
        return m_endAngle;
    }
    void setStartAngle(double a)
    {
        assertWriteEnabled();
        m_startAngle = a;
    }
    void setEndAngle(double a)
    {
        assertWriteEnabled();
        m_endAngle = a;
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
    OdResult getStartPoint(OdGePoint3d& p) const override;
    OdResult getEndPoint(OdGePoint3d& p) const override;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdGePoint3d m_center; // OCS
    double m_radius = 0;
    double m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
    double m_startAngle = 0, m_endAngle = 0;
};

// LWPOLYLINE: 2-D vertices in object coordinates at an elevation, with bulges and widths.
class OdDbPolyline : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbPolyline);
    ODDB_TABLE_MEMBERS();

public:
    struct Vertex {
        OdGePoint2d pt;
        double startWidth = 0, endWidth = 0, bulge = 0;
    };
    enum SegType { kLine, kArc, kCoincident, kPoint, kEmpty };
    unsigned numVerts() const
    {
        assertReadEnabled();
        return static_cast<unsigned>(m_verts.size());
    }
    // Inserts before index (index >= numVerts appends).
    void addVertexAt(unsigned index, const OdGePoint2d& pt, double bulge = 0, double startWidth = -1,
                     double endWidth = -1);
    OdResult removeVertexAt(unsigned index);
    OdResult getPointAt(unsigned i, OdGePoint2d& p) const;
    // World coordinates.
    OdResult getPointAt(unsigned i, OdGePoint3d& p) const;
    OdResult setPointAt(unsigned i, const OdGePoint2d& p);
    double getBulgeAt(unsigned i) const;
    OdResult setBulgeAt(unsigned i, double b);
    OdResult getWidthsAt(unsigned i, double& sw, double& ew) const;
    OdResult setWidthsAt(unsigned i, double sw, double ew);
    SegType segType(unsigned i) const;
    bool isClosed() const override
    {
        assertReadEnabled();
        return m_flags & 1;
    }
    void setClosed(bool c)
    {
        assertWriteEnabled();
        c ? m_flags |= 1 : m_flags &= ~1;
    }
    bool hasPlinegen() const
    {
        assertReadEnabled();
        return m_flags & 128;
    }
    void setPlinegen(bool v)
    {
        assertWriteEnabled();
        v ? m_flags |= 128 : m_flags &= ~128;
    }
    double elevation() const
    {
        assertReadEnabled();
        return m_elevation;
    }
    void setElevation(double e)
    {
        assertWriteEnabled();
        m_elevation = e;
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
    bool getConstantWidth(double& w) const;
    void setConstantWidth(double w);
    bool hasBulges() const;
    bool hasWidth() const;
    const std::vector<Vertex>& vertices() const
    {
        assertReadEnabled();
        return m_verts;
    }
    OdResult getStartPoint(OdGePoint3d& p) const override { return getPointAt(0, p); }
    OdResult getEndPoint(OdGePoint3d& p) const override;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    int16_t m_flags = 0;
    double m_constWidth = 0; // 43, as read; writers derive it from the vertices
    double m_elevation = 0, m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
    std::vector<Vertex> m_verts;
    bool m_readFresh = false; // the next vertex group read replaces the vertices
};

namespace OdDb {
enum TextHorzMode { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
} // namespace OdDb

// TEXT; positions in object coordinates.
class OdDbText : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbText);
    ODDB_TABLE_MEMBERS();

public:
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& p);
    OdGePoint3d alignmentPoint() const;
    void setAlignmentPoint(const OdGePoint3d& p);
    bool isDefaultAlignment() const
    {
        assertReadEnabled();
        return m_hmode == 0 && m_vmode == 0;
    }
    const std::string& textString() const
    {
        assertReadEnabled();
        return m_text;
    }
    void setTextString(const std::string& s)
    {
        assertWriteEnabled();
        m_text = s;
    }
    double height() const
    {
        assertReadEnabled();
        return m_height;
    }
    void setHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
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
    double widthFactor() const
    {
        assertReadEnabled();
        return m_widthFactor;
    }
    void setWidthFactor(double w)
    {
        assertWriteEnabled();
        m_widthFactor = w;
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
    OdDb::TextHorzMode horizontalMode() const
    {
        assertReadEnabled();
        return static_cast<OdDb::TextHorzMode>(m_hmode);
    }
    void setHorizontalMode(OdDb::TextHorzMode m)
    {
        assertWriteEnabled();
        m_hmode = static_cast<int16_t>(m);
    }
    OdDb::TextVertMode verticalMode() const
    {
        assertReadEnabled();
        return static_cast<OdDb::TextVertMode>(m_vmode);
    }
    void setVerticalMode(OdDb::TextVertMode m)
    {
        assertWriteEnabled();
        m_vmode = static_cast<int16_t>(m);
    }
    bool isMirroredInX() const
    {
        assertReadEnabled();
        return m_genFlags & 2;
    }
    bool isMirroredInY() const
    {
        assertReadEnabled();
        return m_genFlags & 4;
    }
    void mirrorInX(bool v)
    {
        assertWriteEnabled();
        v ? m_genFlags |= 2 : m_genFlags &= ~2;
    }
    void mirrorInY(bool v)
    {
        assertWriteEnabled();
        v ? m_genFlags |= 4 : m_genFlags &= ~4;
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
    double m_thickness = 0;
    OdGePoint3d m_position, m_alignment; // OCS
    double m_height = 2.5;
    std::string m_text;
    double m_rotation = 0, m_widthFactor = 1, m_oblique = 0;
    OdDbObjectId m_style;
    int16_t m_genFlags = 0, m_hmode = 0, m_vmode = 0;
    OdGeVector3d m_normal{0, 0, 1};
};

class OdDbAttributeDefinition : public OdDbText {
    ODRX_DECLARE_MEMBERS(OdDbAttributeDefinition);
    ODDB_TABLE_MEMBERS();

public:
    const std::string& tag() const
    {
        assertReadEnabled();
        return m_tag;
    }
    void setTag(const std::string& s)
    {
        assertWriteEnabled();
        m_tag = s;
    }
    const std::string& prompt() const
    {
        assertReadEnabled();
        return m_prompt;
    }
    void setPrompt(const std::string& s)
    {
        assertWriteEnabled();
        m_prompt = s;
    }
    bool isInvisible() const
    {
        assertReadEnabled();
        return m_attFlags & 1;
    }
    void setInvisible(bool v)
    {
        assertWriteEnabled();
        v ? m_attFlags |= 1 : m_attFlags &= ~1;
    }
    bool isConstant() const
    {
        assertReadEnabled();
        return m_attFlags & 2;
    }
    void setConstant(bool v)
    {
        assertWriteEnabled();
        v ? m_attFlags |= 2 : m_attFlags &= ~2;
    }
    bool isVerifiable() const
    {
        assertReadEnabled();
        return m_attFlags & 4;
    }
    bool isPreset() const
    {
        assertReadEnabled();
        return m_attFlags & 8;
    }
    int16_t attFlags() const
    {
        assertReadEnabled();
        return m_attFlags;
    }
    void setAttFlags(int16_t f)
    {
        assertWriteEnabled();
        m_attFlags = f;
    }

public:
    std::string m_prompt, m_tag;
    int16_t m_attFlags = 0, m_fieldLength = 0, m_lockPosition = 0, m_version = 0;
};

class OdDbAttribute : public OdDbText {
    ODRX_DECLARE_MEMBERS(OdDbAttribute);
    ODDB_TABLE_MEMBERS();

public:
    const std::string& tag() const
    {
        assertReadEnabled();
        return m_tag;
    }
    void setTag(const std::string& s)
    {
        assertWriteEnabled();
        m_tag = s;
    }
    bool isInvisible() const
    {
        assertReadEnabled();
        return m_attFlags & 1;
    }
    void setInvisible(bool v)
    {
        assertWriteEnabled();
        v ? m_attFlags |= 1 : m_attFlags &= ~1;
    }
    bool isConstant() const
    {
        assertReadEnabled();
        return m_attFlags & 2;
    }
    int16_t attFlags() const
    {
        assertReadEnabled();
        return m_attFlags;
    }
    void setAttFlags(int16_t f)
    {
        assertWriteEnabled();
        m_attFlags = f;
    }
    // Takes text, position and properties from a definition placed by a block transform.
    void setAttributeFromBlock(const OdDbAttributeDefinition* def, const OdGeMatrix3d& blockTransform);

public:
    std::string m_tag;
    int16_t m_attFlags = 0, m_fieldLength = 0, m_lockPosition = 0, m_version = 0;
};

// SEQEND: ends the sub-entities of a POLYLINE or INSERT.
class OdDbSequenceEnd : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbSequenceEnd);
    ODDB_TABLE_MEMBERS();
};

// INSERT; the position is in object coordinates.
class OdDbBlockReference : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbBlockReference);
    ODDB_TABLE_MEMBERS();

public:
    OdDbObjectId blockTableRecord() const
    {
        assertReadEnabled();
        return m_block;
    }
    void setBlockTableRecord(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_block = id;
    }
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& p);
    OdGeVector3d scaleFactors() const
    {
        assertReadEnabled();
        return {m_sx, m_sy, m_sz};
    }
    void setScaleFactors(const OdGeVector3d& s)
    {
        assertWriteEnabled();
        m_sx = s.x;
        m_sy = s.y;
        m_sz = s.z;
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
    // Block coordinates (less the block's origin) to world coordinates.
    OdGeMatrix3d blockTransform() const;
    OdResult setBlockTransform(const OdGeMatrix3d& m);
    // Attributes: appended ones are added to the database, owned by the reference, and stay
    // open for write until closed.
    OdResult appendAttribute(OdDbObjectId& id, OdDbAttribute* att);
    OdDbObjectId appendAttribute(OdDbAttribute* att)
    {
        OdDbObjectId id;
        appendAttribute(id, att);
        return id;
    }
    const OdDbObjectIdArray& attributeIds() const
    {
        assertReadEnabled();
        return m_attribs;
    }
    OdDbObjectId seqendId() const
    {
        assertReadEnabled();
        return m_seqend;
    }
    void getOwnedIds(OdDbObjectIdArray& ids) const override;
    // Internal: readers link sub-entities read after the INSERT.
    void dbAppendAttributeId(const OdDbObjectId& id) { m_attribs.push_back(id); }
    void dbSetSeqendId(const OdDbObjectId& id) { m_seqend = id; }
    bool dbAddSubEntity(const OdDbObjectId& id) override;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

public:
    OdDbObjectId m_block;
    OdGePoint3d m_position; // OCS
    double m_sx = 1, m_sy = 1, m_sz = 1;
    double m_rotation = 0;
    int16_t m_cols = 1, m_rows = 1;
    double m_colSpacing = 0, m_rowSpacing = 0;
    OdGeVector3d m_normal{0, 0, 1};
    OdDbObjectIdArray m_attribs;
    OdDbObjectId m_seqend;
};

// BLOCK and ENDBLK entities of a block table record; BLOCK's fields come from the record.
class OdDbBlockBegin : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbBlockBegin);

public:
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    // What a reader found, for the record to take.
    std::string m_name, m_xrefPath, m_descr;
    int16_t m_flags70 = 0;
    OdGePoint3d m_origin;
};
class OdDbBlockEnd : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbBlockEnd);

public:
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
};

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

// Objects and entities of classes that are not registered: the DXF type name, the class
// data and every group of their own data, written back unchanged.
class OdDbProxyObject : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbProxyObject);

public:
    std::string dxfTypeName() const override { return m_dxfName; }
    void setOriginalDxfName(const std::string& n) { m_dxfName = n; }
    const std::string& originalDxfName() const { return m_dxfName; }
    std::string m_dxfName, m_className, m_appName;
    int32_t m_proxyFlags = 0;
    std::vector<OdDbProxyGroup> m_groups;
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;
};

class OdDbProxyEntity : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbProxyEntity);

public:
    std::string dxfTypeName() const override { return m_dxfName; }
    void setOriginalDxfName(const std::string& n) { m_dxfName = n; }
    const std::string& originalDxfName() const { return m_dxfName; }
    std::string m_dxfName, m_className, m_appName;
    int32_t m_proxyFlags = 0;
    std::vector<OdDbProxyGroup> m_groups;
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;
};

// A new object for a DXF type name: a registered class by its DXF name, else a proxy
// (an entity proxy when isEntity). The caller feeds it through dxfInFields.
OdDbObjectPtr odDbCreateObjectForDxfName(const std::string& dxfName, bool isEntity);

typedef OdSmartPtr<OdDbLine> OdDbLinePtr;
typedef OdSmartPtr<OdDbPoint> OdDbPointPtr;
typedef OdSmartPtr<OdDbCircle> OdDbCirclePtr;
typedef OdSmartPtr<OdDbArc> OdDbArcPtr;
typedef OdSmartPtr<OdDbPolyline> OdDbPolylinePtr;
typedef OdSmartPtr<OdDbText> OdDbTextPtr;
typedef OdSmartPtr<OdDbAttributeDefinition> OdDbAttributeDefinitionPtr;
typedef OdSmartPtr<OdDbAttribute> OdDbAttributePtr;
typedef OdSmartPtr<OdDbBlockReference> OdDbBlockReferencePtr;
typedef OdSmartPtr<OdDbSequenceEnd> OdDbSequenceEndPtr;
typedef OdSmartPtr<OdDbProxyObject> OdDbProxyObjectPtr;
typedef OdSmartPtr<OdDbProxyEntity> OdDbProxyEntityPtr;

// Registers every class of the drawing database (done at load; safe to repeat).
void odDbRegisterClasses();
void odDbRegisterMoreClasses();
void odDbRegisterMoreClasses2();
