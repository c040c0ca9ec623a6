// INSERT with its attributes, SEQEND, and the BLOCK and ENDBLK entities of block records.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbTexts.h"
#include "db/OdDbObject.h"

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
    OdDbObjectId dbBlockId() const { return m_block; } // unopened, for a copy between drawings
    bool dbAddSubEntity(const OdDbObjectId& id) override;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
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

private:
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

// The sub-entities of a complex entity (INSERT's ATTRIBs, POLYLINE's VERTEXes): one appended to
// the owner's list with the owner's properties, the closing SEQEND made with the first; the ids
// the owner owns, its SEQEND last.
OdDbObjectId odDbAppendSubEntity(OdDbEntity* owner, OdDbEntity* sub, OdDbObjectIdArray& subs, OdDbObjectId& seqend);
void odDbOwnedSubEntities(OdDbObjectIdArray& ids, const OdDbObjectIdArray& subs, const OdDbObjectId& seqend);

// A piece exploded out of the block of a reference (INSERT, DIMENSION) takes the reference's
// layer when it is on layer 0, and its colour and linetype where it has BYBLOCK.
void odDbTakeReferenceProperties(OdDbEntity* piece, const OdDbEntity* reference);

typedef OdSmartPtr<OdDbBlockReference> OdDbBlockReferencePtr;
typedef OdSmartPtr<OdDbSequenceEnd> OdDbSequenceEndPtr;
