// LWPOLYLINE, and POLYLINE (2-D, 3-D, polyface mesh) with its VERTEX entities.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbLines.h"
#include "db/OdDbObject.h"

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
    OdResult getArea(double& area) const override;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    int16_t m_flags = 0;
    double m_constWidth = 0; // 43, as read; writers derive it from the vertices
    double m_elevation = 0, m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
    std::vector<Vertex> m_verts;
    bool m_readFresh = false; // the next vertex group read replaces the vertices
};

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

protected:
    friend class OdDb2dPolyline; // the polyline owns, moves and reads its vertices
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

private:
    // The vertex points in world coordinates, or for a 2-D polyline in its object coordinates.
    void collectVertexPoints(std::vector<OdGePoint3d>& pts, std::vector<double>* bulges, bool inOcs) const;

public:
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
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

typedef OdSmartPtr<OdDbPolyline> OdDbPolylinePtr;
typedef OdSmartPtr<OdDb2dVertex> OdDb2dVertexPtr;
typedef OdSmartPtr<OdDb3dPolylineVertex> OdDb3dPolylineVertexPtr;
typedef OdSmartPtr<OdDbPolyFaceMeshVertex> OdDbPolyFaceMeshVertexPtr;
typedef OdSmartPtr<OdDbFaceRecord> OdDbFaceRecordPtr;
typedef OdSmartPtr<OdDb2dPolyline> OdDb2dPolylinePtr;
typedef OdSmartPtr<OdDb3dPolyline> OdDb3dPolylinePtr;
typedef OdSmartPtr<OdDbPolyFaceMesh> OdDbPolyFaceMeshPtr;
