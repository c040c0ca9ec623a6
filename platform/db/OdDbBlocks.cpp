// INSERT, SEQEND, and the BLOCK and ENDBLK entities of block records.
#include <cmath>

#include "db/OdDbBlocks.h"
#include "db/OdDbBlockNesting.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// SEQEND
ODRX_DEFINE_MEMBERS(OdDbSequenceEnd, OdDbEntity, "SEQEND", "")
ODDB_DEFINE_TABLE_MEMBERS(OdDbSequenceEnd, &OdDbEntity::entityTable())

// BLOCK and ENDBLK
ODRX_DEFINE_MEMBERS(OdDbBlockBegin, OdDbEntity, "BLOCK", "AcDbBlockBegin")
ODRX_DEFINE_MEMBERS(OdDbBlockEnd, OdDbEntity, "ENDBLK", "AcDbBlockEnd")

void OdDbBlockBegin::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    f->wrSubclassMarker("AcDbBlockBegin");
    // While the owner is a block record, its values are written; the entity's own members serve
    // only when there is none.
    auto* btr = odrxCastPtr<OdDbBlockTableRecord>(ownerId().rawObject());
    std::string name = btr ? btr->m_name : m_name;
    int16_t flags = btr ? btr->m_flags70 : m_flags70;
    // The bits are added to a local copy, and the record's stored flags stay as they are: stored
    // flags of 0 on an anonymous block with attribute definitions are written as 3. Layout blocks
    // do not get bit 1 here.
    if (btr && btr->isAnonymous() && !btr->isLayout()) flags |= 1;
    if (btr && btr->hasAttributeDefinitions()) flags |= 2;
    f->wrString(2, name);
    f->wrInt16(70, flags);
    f->wrPoint3d(10, btr ? btr->m_origin : m_origin);
    f->wrString(3, name);
    f->wrString(1, btr ? btr->m_xrefPath : m_xrefPath);
    if (btr && !btr->m_descr.empty()) f->wrString(4, btr->m_descr);
}
OdResult OdDbBlockBegin::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    // Without the subclass marker, reading ends successfully and the record below is not touched;
    // a bag filer is read on regardless.
    if (!f->atSubclassData("AcDbBlockBegin") && f->filerType() != OdDb::kBagFiler) return eOk;
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        // These codes begin the next entity, the next subclass or extended data, so the item is
        // put back for whoever reads that.
        if (c == 0 || c == 100 || c == -3 || c == 1001) {
            f->pushBackItem();
            break;
        }
        switch (c) {
        case 2:
            m_name = f->rdString();
            break;
        case 3:
            // Group 3 repeats the name and counts only while no name has been read; a group 2 that
            // comes later still replaces it.
            if (m_name.empty()) m_name = f->rdString();
            break;
        case 70:
            m_flags70 = f->rdInt16();
            break;
        case 10:
            m_origin = f->rdPoint3d();
            break;
        case 1:
            m_xrefPath = f->rdString();
            break;
        case 4:
            m_descr = f->rdString();
            break;
        default:
            break;
        }
    }
    // The record takes what the BLOCK entity carries.
    if (auto* btr = odrxCastPtr<OdDbBlockTableRecord>(ownerId().rawObject())) {
        // A name the record already has is kept, while flags, origin and xref path are overwritten
        // even if their groups were absent. An empty description does not erase the record's.
        if (btr->m_name.empty()) btr->m_name = m_name;
        btr->m_flags70 = m_flags70;
        btr->m_origin = m_origin;
        btr->m_xrefPath = m_xrefPath;
        if (!m_descr.empty()) btr->m_descr = m_descr;
    }
    return f->filerStatus();
}
void OdDbBlockEnd::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    f->wrSubclassMarker("AcDbBlockEnd");
}
OdResult OdDbBlockEnd::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    // ENDBLK has no fields of its own, so a missing marker is not an error and the result is
    // ignored.
    f->atSubclassData("AcDbBlockEnd");
    return f->filerStatus();
}

// INSERT
ODRX_DEFINE_MEMBERS(OdDbBlockReference, OdDbEntity, "INSERT", "AcDbBlockReference")

template <>
struct OdDbFiling<OdDbBlockReference> {
    static void insAttribsFollowOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        // Group 66 announces that attribute entities follow the INSERT, so it is left out when
        // there are none.
        if (!static_cast<const OdDbBlockReference*>(o)->m_attribs.empty()) f->wrInt16(66, 1);
    }
    static void insSubDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* r = static_cast<const OdDbBlockReference*>(o);
        odDbWriteSubEntitiesDwg(f, r->m_attribs, r->m_seqend);
    }
    static void insSubDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* r = static_cast<OdDbBlockReference*>(o);
        odDbReadSubEntitiesDwg(f, r->m_attribs, r->m_seqend, 1 << 24);
    }
    static inline const OdDbFieldTable kInsert{
        "AcDbBlockReference",
        {ODHOOKC(insAttribsFollowOut, odDbSkipEntitiesFollow, insSubDwgOut, insSubDwgIn, 66),
         ODFLD(2, Name, &OdDbBlockReference::m_block, kTblBlock),
         ODFLD(10, Point3d, &OdDbBlockReference::m_position, 0),
         ODFLDF(41, Double, &OdDbBlockReference::m_sx, kFfOptional, 1),
         ODFLDF(42, Double, &OdDbBlockReference::m_sy, kFfOptional, 1),
         ODFLDF(43, Double, &OdDbBlockReference::m_sz, kFfOptional, 1),
         ODFLDF(50, Angle, &OdDbBlockReference::m_rotation, kFfOptional, 0),
         ODFLDF(70, Int16, &OdDbBlockReference::m_cols, kFfOptional, 1),
         ODFLDF(71, Int16, &OdDbBlockReference::m_rows, kFfOptional, 1),
         ODFLDF(44, Double, &OdDbBlockReference::m_colSpacing, kFfOptional, 0),
         ODFLDF(45, Double, &OdDbBlockReference::m_rowSpacing, kFfOptional, 0),
         ODFLDF(210, Vector3d, &OdDbBlockReference::m_normal, kFfOptional, 0, 0, 1)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbBlockReference, &OdDbEntity::entityTable(), &OdDbFiling<OdDbBlockReference>::kInsert)

OdGePoint3d OdDbBlockReference::position() const
{
    assertReadEnabled();
    // The insertion point is stored in the coordinate system of m_normal, not in world
    // coordinates. Changing the normal without converting m_position therefore moves the
    // reference.
    return toWcs(m_normal, m_position);
}
void OdDbBlockReference::setPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_position = toOcs(m_normal, p);
}

OdGeMatrix3d OdDbBlockReference::blockTransform() const
{
    assertReadEnabled();
    OdGePoint3d origin;
    if (auto* btr = odrxCastPtr<OdDbBlockTableRecord>(m_block.rawObject())) origin = btr->m_origin;
    OdGeMatrix3d s;
    s.setToScaling(OdGeVector3d(m_sx, m_sy, m_sz));
    // Read from right to left: the block's base point goes to zero, then come scale, rotation, the
    // turn into the plane of the normal and the move to the position. With base point (1,0,0),
    // scale 2, no rotation, normal Z and position (10,0,0), block point (3,0,0) becomes (2,0,0),
    // (4,0,0) and finally (14,0,0). Rows and columns play no part.
    return OdGeMatrix3d::translation(toWcs(m_normal, m_position).asVector()) * OdGeMatrix3d::planeToWorld(m_normal) *
           OdGeMatrix3d::rotation(m_rotation, OdGeVector3d::kZAxis) * s * OdGeMatrix3d::translation(-origin.asVector());
}

// Splits a matrix into the fields that blockTransform multiplies together. A matrix with shear or
// a collapsed axis cannot be expressed by them and is refused before any member changes.
OdResult OdDbBlockReference::setBlockTransform(const OdGeMatrix3d& m)
{
    OdGePoint3d origin;
    if (auto* btr = odrxCastPtr<OdDbBlockTableRecord>(m_block.rawObject())) origin = btr->m_origin;
    // m = T(pos) * P2W(n) * Rz(rot) * S * T(-origin): take the linear part apart.
    OdGeVector3d c0(m(0, 0), m(1, 0), m(2, 0)), c1(m(0, 1), m(1, 1), m(2, 1)), c2(m(0, 2), m(1, 2), m(2, 2));
    // A length is never negative, so a flip along the block's z axis shows up as a reversed normal
    // instead of a negative z scale.
    double sz = c2.length();
    if (sz < 1e-300) return eCannotScaleNonUniformly;
    OdGeVector3d n = c2 / sz;
    OdGeMatrix3d w2p = OdGeMatrix3d::worldToPlane(n);
    // With the plane turn removed, what must remain is v0 = (sx cos rot, sx sin rot, 0) and v1 =
    // (-sy sin rot, sy cos rot, 0); the checks below test exactly this form.
    OdGeVector3d v0 = w2p * c0, v1 = w2p * c1;
    double sx = std::hypot(v0.x, v0.y);
    if (sx < 1e-300 || std::fabs(v0.z) > 1e-9 * sx) return eCannotScaleNonUniformly;
    double rot = std::atan2(v0.y, v0.x);
    // Projecting on the rotated y axis keeps the sign, which a length would lose: v0 = (0,2,0) and
    // v1 = (3,0,0) give a rotation of 90 degrees, sx = 2 and sy = -3, a mirrored reference.
    double sy = -std::sin(rot) * v1.x + std::cos(rot) * v1.y;
    // What remains must be the y axis itself: no shear.
    if (std::fabs(std::cos(rot) * v1.x + std::sin(rot) * v1.y) > 1e-9 * std::fabs(sy) + 1e-12 ||
        std::fabs(v1.z) > 1e-9 * std::fabs(sy) + 1e-12 || std::fabs(sy) < 1e-300)
        return eCannotScaleNonUniformly;
    // A negative determinant lands in sy; a block reference mirrored in x keeps that form.
    assertWriteEnabled();
    m_normal = n;
    m_rotation = normAngle(rot);
    m_sx = sx;
    m_sy = sy;
    m_sz = sz;
    // The base point is the one point that scale and rotation leave at zero, so its image is the
    // insertion point. The conversion needs the new normal, which is why m_normal is set first.
    OdGePoint3d pos = m * origin;
    m_position = toOcs(m_normal, pos);
    return eOk;
}

OdResult OdDbBlockReference::appendAttribute(OdDbObjectId& id, OdDbAttribute* att)
{
    if (!att) return eNullObjectPointer;
    // The attribute must not belong to a database yet, and the reference must already be in one,
    // since the attribute is added to that database with the reference as owner.
    if (att->database()) return eAlreadyInDb;
    assertWriteEnabled();
    OdDbDatabase* db = database();
    if (!db) return eNoDatabase;
    att->setOwnerId(objectId());
    id = odDbAppendSubEntity(this, att, m_attribs, m_seqend);
    return eOk;
}

OdDbObjectId odDbAppendSubEntity(OdDbEntity* owner, OdDbEntity* sub, OdDbObjectIdArray& subs, OdDbObjectId& seqend)
{
    OdDbDatabase* db = owner->database();
    // The sub-entity takes over the owner's properties, replacing what the caller had set there.
    // It is not closed here, unlike the SEQEND.
    sub->setPropertiesFrom(owner);
    OdDbObjectId id = db->addOdDbObject(sub, owner->objectId());
    subs.push_back(id);
    // One SEQEND serves the whole list: it is created with the first sub-entity and kept for later
    // ones. The owner must be in a database, as db is used without a check.
    if (seqend.isNull()) {
        OdDbSequenceEndPtr se = OdDbSequenceEnd::createObject();
        se->setPropertiesFrom(owner);
        seqend = db->addOdDbObject(se, owner->objectId());
        se->close();
    }
    return id;
}

void odDbOwnedSubEntities(OdDbObjectIdArray& ids, const OdDbObjectIdArray& subs, const OdDbObjectId& seqend)
{
    // The ids are appended to what the array already holds, with the SEQEND last, as it ends the
    // sequence.
    ids.insert(ids.end(), subs.begin(), subs.end());
    if (!seqend.isNull()) ids.push_back(seqend);
}

void OdDbBlockReference::getOwnedIds(OdDbObjectIdArray& ids) const { odDbOwnedSubEntities(ids, m_attribs, m_seqend); }

OdResult OdDbBlockReference::transformBy(const OdGeMatrix3d& m)
{
    OdGeMatrix3d nm = m * blockTransform();
    // The new matrix is taken apart in a temporary reference, so a refused transform leaves this
    // one and its attributes unchanged. The temporary needs m_block because the position depends
    // on that block's base point.
    OdDbBlockReference copy;
    copy.m_block = m_block;
    OdResult r = copy.setBlockTransform(nm);
    if (r != eOk) return r;
    assertWriteEnabled();
    m_normal = copy.m_normal;
    m_rotation = copy.m_rotation;
    m_sx = copy.m_sx;
    m_sy = copy.m_sy;
    m_sz = copy.m_sz;
    m_position = copy.m_position;
    m_colSpacing *= m.scale();
    m_rowSpacing *= m.scale();
    for (const OdDbObjectId& id : m_attribs) {
        OdDbEntity* a = nullptr;
        if (odOpenObject(a, id, OdDb::kForWrite) == eOk) {
            // Attributes have their own place in the world and do not follow the reference's
            // matrix, so they must be moved by m as well.
            a->transformBy(m);
            a->close();
        }
    }
    return eOk;
}

OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    OdDbBlockTableRecord* btr = nullptr;
    if (odOpenObject(btr, m_block, OdDb::kForRead) != eOk) return eInvalidExtents;
    OdGeMatrix3d xf = blockTransform();
    // Nested references count each block once, in the block's own frame.
    OdDbBlockExtentsMemo memo;
    for (const OdDbObjectId& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        OdGeExtents3d ee;
        if (auto* nested = odrxCastPtr<OdDbBlockReference>(ent)) {
            // A direct reference of the block to itself gets an empty box; longer loops are cut
            // inside odDbBlockExtents.
            OdGeExtents3d be = nested->blockTableRecord() == m_block
                                   ? OdGeExtents3d()
                                   : odDbBlockExtents(nested->blockTableRecord(), memo);
            // Two steps lead to the world: the nested reference's transform into this block's
            // coordinates, then xf. The nested attributes below are already in this block's
            // coordinates and need xf alone.
            if (be.isValidExtents()) e.addExt(be.transformBy(xf * nested->blockTransform()));
            for (const OdDbObjectId& aid : nested->attributeIds()) {
                OdDbAttribute* a = nullptr;
                if (odOpenObject(a, aid, OdDb::kForRead) != eOk) continue;
                OdGeExtents3d ae;
                if (!a->isInvisible() && a->getGeomExtents(ae) == eOk) e.addExt(ae.transformBy(xf));
                a->close();
            }
        } else if (!odrxCastPtr<OdDbAttributeDefinition>(ent) && ent->getGeomExtents(ee) == eOk) {
            // Exact for what transforms exactly; a box of the transformed box otherwise.
            OdDbEntityPtr moved;
            // A circle of radius 1 turned by 45 degrees still spans 2, while the box around its
            // turned box spans about 2.83; hence the copy is tried first.
            if (ent->getTransformedCopy(xf, moved) == eOk && moved && moved->getGeomExtents(ee) == eOk)
                e.addExt(ee);
            else
                e.addExt(ee.transformBy(xf));
        }
        ent->close();
    }
    btr->close();
    for (const OdDbObjectId& id : m_attribs) {
        OdDbEntity* a = nullptr;
        if (odOpenObject(a, id, OdDb::kForRead) != eOk) continue;
        OdGeExtents3d ee;
        // The reference's own attributes are in world coordinates already, so xf is not applied.
        // The cast relies on m_attribs holding nothing but attributes.
        if (!(static_cast<OdDbAttribute*>(a)->isInvisible()) && a->getGeomExtents(ee) == eOk) e.addExt(ee);
        a->close();
    }
    return e.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbBlockReference::explode(std::vector<OdDbEntityPtr>& pieces) const
{
    assertReadEnabled();
    OdDbBlockTableRecord* btr = nullptr;
    OdResult r = odOpenObject(btr, m_block, OdDb::kForRead);
    if (r != eOk) return r;
    OdGeMatrix3d xf = blockTransform();
    // Pieces gather here and reach the caller only when every copy succeeded, so a failure leaves
    // the caller's list as it was. Only one level is taken apart: a nested reference comes out as
    // a reference.
    std::vector<OdDbEntityPtr> out;
    for (const OdDbObjectId& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        if (!odrxCastPtr<OdDbAttributeDefinition>(ent)) {
            OdDbEntityPtr moved;
            r = ent->getTransformedCopy(xf, moved);
            if (r == eOk && moved) {
                // Outside the block, layer 0 and ByBlock no longer point to this reference, so
                // they are settled while it is at hand.
                odDbTakeReferenceProperties(moved.get(), this);
                out.push_back(moved);
            }
        }
        ent->close();
        // The loop is left only after the entity is closed; an entity that merely fails to open is
        // skipped and does not stop the explode.
        if (r != eOk) break;
    }
    btr->close();
    if (r != eOk) return r;
    pieces.insert(pieces.end(), out.begin(), out.end());
    return eOk;
}

void odDbTakeReferenceProperties(OdDbEntity* piece, const OdDbEntity* reference)
{
    OdDbDatabase* db = reference->database();
    if (!db) return;
    // Only values that defer to the reference are replaced. From a red reference on layer WALLS, a
    // ByBlock piece on layer 0 becomes red on WALLS, while a green piece on layer DOORS keeps
    // both.
    if (piece->layerId() == db->getLayerZeroId()) piece->setLayer(reference->layerId());
    if (piece->color().isByBlock()) piece->setColor(reference->color());
    if (piece->linetypeId() == db->getLinetypeByBlockId()) piece->setLinetype(reference->linetypeId());
}

bool OdDbBlockReference::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdDbBlockTableRecord* btr = nullptr;
    if (odOpenObject(btr, m_block, OdDb::kForRead) != eOk) return true;
    // The push comes after the block has opened, so the early return leaves no transform behind;
    // each push needs the pop below.
    wd->geometry().pushModelTransform(blockTransform());
    for (const OdDbObjectId& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        if (!odrxCastPtr<OdDbAttributeDefinition>(ent)) wd->geometry().draw(ent);
        ent->close();
    }
    // The transform must be gone before the attributes are drawn, or it would be applied to their
    // world coordinates.
    wd->geometry().popModelTransform();
    btr->close();
    for (const OdDbObjectId& id : m_attribs) {
        OdDbEntity* a = nullptr;
        if (odOpenObject(a, id, OdDb::kForRead) != eOk) continue;
        if (!(static_cast<OdDbAttribute*>(a)->isInvisible())) wd->geometry().draw(a);
        a->close();
    }
    return true;
}
