// OdDbEntity: common properties, their field table and the default geometry operations.
#include <cmath>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"

namespace {
// Gives the name of the symbol table record behind an id. A null id, an id with no object, or an
// object of another kind gives an empty string, which outLinetype takes as nothing to write.
std::string recName(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    auto* r = o ? odrxCastPtr<OdDbSymbolTableRecord>(o) : nullptr;
    return r ? r->m_name : std::string();
}
} // namespace

// Each DXF read hook tests the group code before it touches the filer: false means the value is
// still unread, true means it was consumed, even when it is then dropped.
template <>
struct OdDbFiling<OdDbEntity> {
    static void outPaperSpace(const OdDbObject* o, OdDbDxfFiler* f)
    {
        // An entity without a database of its own is judged by its owner's database.
        OdDbDatabase* db = o->database() ? o->database() : o->ownerId().database();
        if (db && !o->ownerId().isNull() && o->ownerId() == db->getPaperSpaceId()) f->wrInt16(67, 1);
    }
    static bool inPaperSpace(OdDbObject*, OdDbDxfFiler* f, int code)
    {
        if (code != 67) return false;
        // The value is read only to move the filer past it; outPaperSpace works the flag out from
        // the owner again on writing.
        f->rdInt16(); // the owner tells the space
        return true;
    }

    static void outLinetype(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* e = static_cast<const OdDbEntity*>(o);
        if (e->m_ltype.isNull()) return;
        std::string n = recName(e->m_ltype);
        // ByLayer is expressed by leaving group 6 out, as are a null linetype and one whose record
        // has no name to give.
        if (!n.empty() && !odEqualNoCase(n, "ByLayer")) f->wrString(6, n);
    }
    static bool inLinetype(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        if (code != 6) return false;
        auto* e = static_cast<OdDbEntity*>(o);
        std::string n = f->rdString();
        OdDbDatabase* db = f->database() ? f->database() : o->database();
        if (db) {
            OdDbObjectId id = db->getLinetypeId(n);
            // A name the database doesn't know leaves the linetype as it was, and the group still
            // counts as handled.
            if (!id.isNull()) e->m_ltype = id;
        }
        return true;
    }

    static void outColor(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* e = static_cast<const OdDbEntity*>(o);
        int16_t aci = e->m_color.colorIndex();
        // 256 is ByLayer in DXF, so a missing group 62 stands for it. A true colour adds group 420
        // beside the index and doesn't replace it.
        if (aci != 256) f->wrInt16(62, aci);
        if (e->m_color.isByColor()) f->wrInt32(420, e->m_color.trueColor());
    }
    static bool inColor(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* e = static_cast<OdDbEntity*>(o);
        if (code == 62) {
            int16_t aci = f->rdInt16();
            // Groups 62 and 420 may come in either order. If 420 came first, the RGB is saved, the
            // index set, and the RGB put back, so the index doesn't cost the entity its true
            // colour.
            if (e->m_color.isByColor()) {
                OdCmColor c = e->m_color;
                e->m_color.setColorIndex(aci);
                e->m_color.setRGB(c.red(), c.green(), c.blue());
            } else {
                // Without a true colour only the magnitude counts: -7 is stored as 7.
                e->m_color.setColorIndex(aci < 0 ? static_cast<int16_t>(-aci) : aci);
            }
            return true;
        }
        if (code == 420) {
            int32_t rgb = f->rdInt32();
            // The value is packed as 0xRRGGBB: 0x112233 gives red 17, green 34 and blue 51. Bits
            // above the low 24 are ignored.
            e->m_color.setRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
            return true;
        }
        return false;
    }

    static void outVisibility(const OdDbObject* o, OdDbDxfFiler* f)
    {
        if (static_cast<const OdDbEntity*>(o)->dbInvisible()) f->wrInt16(60, 1);
    }
    static bool inVisibility(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        if (code != 60) return false;
        auto* e = static_cast<OdDbEntity*>(o);
        e->dbSetInvisible(f->rdInt16() != 0);
        return true;
    }
    static void outLtscale(const OdDbObject* o, OdDbDxfFiler* f)
    {
        double s = static_cast<const OdDbEntity*>(o)->dbLinetypeScale();
        // A scale of 1.0 is left out of DXF, while dwgOutLtscale writes it every time, because DWG
        // fields are read back by position and not by code.
        if (s != 1.0) f->wrDouble(48, s);
    }
    static bool inLtscale(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        if (code != 48) return false;
        static_cast<OdDbEntity*>(o)->dbSetLinetypeScale(f->rdDouble());
        return true;
    }
    static void dwgOutLtscale(const OdDbObject* o, OdDbDwgFiler* f)
    {
        f->wrDouble(static_cast<const OdDbEntity*>(o)->dbLinetypeScale());
    }
    static void dwgInLtscale(OdDbObject* o, OdDbDwgFiler* f)
    {
        static_cast<OdDbEntity*>(o)->dbSetLinetypeScale(f->rdDouble());
    }
    // Carries visibility and linetype along with the colour, since their own rows have no DWG
    // hooks. The order and widths here must match dwgInEntityExtra exactly, or every later field
    // is read from the wrong place.
    static void dwgOutEntityExtra(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* e = static_cast<const OdDbEntity*>(o);
        f->wrInt32(static_cast<int32_t>(e->m_color.raw()));
        f->wrInt16(e->m_color.colorIndex());
        f->wrInt8(e->dbInvisible() ? 1 : 0);
        f->wrSoftPointerId(e->m_ltype);
    }
    static void dwgInEntityExtra(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* e = static_cast<OdDbEntity*>(o);
        uint32_t raw = static_cast<uint32_t>(f->rdInt32());
        int16_t aci = f->rdInt16();
        e->m_color.setColorIndex(aci);
        // The top byte of the raw value tells the colour method. For a true colour the index is
        // set first and the RGB laid over it; any other method is restored from the raw value
        // whole.
        if ((raw >> 24) == OdCmColor::kByColor)
            e->m_color.setRGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
        else
            e->m_color.setRaw(raw);
        // Only the lowest bit is the invisible flag; the other bits are dropped.
        e->dbSetInvisible(f->rdInt8() & 1);
        e->m_ltype = f->rdSoftPointerId();
    }
    // Built on first use, as the other kinds' levels are.
    static const OdDbFieldTable& table()
    {
        // A hook row lists DXF write, DXF read, DWG write and DWG read, then its group codes.
        // Paper space has no DWG hooks because it follows from the owner.
        static const OdDbFieldTable t{"AcDbEntity",
                                      {
                                          ODHOOKC(outPaperSpace, inPaperSpace, nullptr, nullptr, 67),
                                          ODFLD(8, Name, &OdDbEntity::m_layer, kTblLayer),
                                          ODHOOKC(outLinetype, inLinetype, nullptr, nullptr, 6),
                                          ODHOOKC(outColor, inColor, dwgOutEntityExtra, dwgInEntityExtra, 62, 420),
                                          ODFLDF(370, Int16, &OdDbEntity::m_lweight, kFfOptional, -1),
                                          ODHOOKC(outLtscale, inLtscale, dwgOutLtscale, dwgInLtscale, 48),
                                          ODHOOKC(outVisibility, inVisibility, nullptr, nullptr, 60),
                                      }};
        return t;
    }
};

const OdDbFieldTable& OdDbEntity::entityTable() { return OdDbFiling<OdDbEntity>::table(); }
const OdDbFieldTable* OdDbEntity::fieldTable() const { return &entityTable(); }

std::string OdDbEntity::layer() const
{
    assertReadEnabled();
    return recName(m_layer);
}
std::string OdDbEntity::linetype() const
{
    assertReadEnabled();
    return recName(m_ltype);
}

// All checks come before assertWriteEnabled, so a refused id leaves the entity untouched.
OdResult OdDbEntity::setLayer(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    if (!o || !odrxCastPtr<OdDbLayerTableRecord>(o)) return eInvalidInput;
    // An entity that is in a database takes layers of that database only; one not yet in a
    // database has nothing to compare with and skips this test.
    if (database() && id.database() != database()) return eInvalidInput;
    if (o->isErased()) return eWasErased;
    assertWriteEnabled();
    m_layer = id;
    return eOk;
}
// Looks the name up in db, or in the entity's own database when db is null, then passes the id
// through the checks of the other overload. A layer found in a database other than the entity's is
// therefore still refused.
OdResult OdDbEntity::setLayer(const std::string& name, OdDbDatabase* db)
{
    if (!db) db = database();
    if (!db) return eNoDatabase;
    OdDbObjectId id = db->getLayerId(name);
    if (id.isNull()) return eKeyNotFound;
    return setLayer(id);
}
OdResult OdDbEntity::setColor(const OdCmColor& c)
{
    assertWriteEnabled();
    m_color = c;
    return eOk;
}
OdResult OdDbEntity::setColorIndex(int16_t aci)
{
    // Both ends are allowed: 0 is ByBlock and 256 is ByLayer, while -1 and 257 are refused.
    if (aci < 0 || aci > 256) return eInvalidInput;
    assertWriteEnabled();
    m_color.setColorIndex(aci);
    return eOk;
}
OdResult OdDbEntity::setLinetype(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    if (!o || !odrxCastPtr<OdDbLinetypeTableRecord>(o)) return eInvalidInput;
    if (o->isErased()) return eWasErased;
    assertWriteEnabled();
    m_ltype = id;
    return eOk;
}
OdResult OdDbEntity::setLinetype(const std::string& name, OdDbDatabase* db)
{
    if (!db) db = database();
    if (!db) return eNoDatabase;
    OdDbObjectId id = db->getLinetypeId(name);
    if (id.isNull()) return eKeyNotFound;
    return setLinetype(id);
}
OdResult OdDbEntity::setLinetypeScale(double s)
{
    // Written as !(s > 0) so that NaN fails too, since a comparison with NaN is false; isfinite
    // then stops infinity.
    if (!(s > 0) || !std::isfinite(s)) return eInvalidInput;
    assertWriteEnabled();
    dbSetLinetypeScale(s);
    return eOk;
}
OdResult OdDbEntity::setLineWeight(OdDb::LineWeight w)
{
    assertWriteEnabled();
    m_lweight = static_cast<int16_t>(w);
    return eOk;
}
OdResult OdDbEntity::setVisibility(OdDb::Visibility v)
{
    assertWriteEnabled();
    dbSetInvisible(v == OdDb::kInvisible);
    return eOk;
}
// A null source returns before the write check and changes nothing.
void OdDbEntity::setPropertiesFrom(const OdDbEntity* o)
{
    if (!o) return;
    assertWriteEnabled();
    m_layer = o->m_layer;
    m_ltype = o->m_ltype;
    m_color = o->m_color;
    dbSetLinetypeScale(o->dbLinetypeScale());
    m_lweight = o->m_lweight;
    dbSetInvisible(o->dbInvisible());
}
// Fills in only what is still null, so a layer or linetype chosen earlier survives. With no
// database given and none of its own, the entity stays as it is.
void OdDbEntity::setDatabaseDefaults(OdDbDatabase* db)
{
    if (!db) db = database();
    if (!db) return;
    if (m_layer.isNull()) m_layer = db->getCLAYER();
    if (m_ltype.isNull()) m_ltype = db->getCELTYPE();
}

// The base has no geometry to move. A type that can be transformed must override this, or
// getTransformedCopy fails for it as well.
OdResult OdDbEntity::transformBy(const OdGeMatrix3d&) { return eNotApplicable; }
// Works on a clone, so this entity isn't changed. The copy argument is assigned only when
// transformBy succeeds; on failure it keeps what the caller had in it.
OdResult OdDbEntity::getTransformedCopy(const OdGeMatrix3d& m, OdDbEntityPtr& copy) const
{
    OdDbObjectPtr c = clone();
    OdDbEntityPtr e = OdDbEntity::cast(c.get());
    if (!e) return eNotApplicable;
    OdResult r = e->transformBy(m);
    if (r == eOk) copy = e;
    return r;
}
// With the entity index's default bounds, this result files the entity as unbounded, which makes
// it a candidate of every nearBox query on its space.
OdResult OdDbEntity::getGeomExtents(OdGeExtents3d&) const { return eInvalidExtents; }
OdResult OdDbEntity::explode(std::vector<OdDbEntityPtr>&) const { return eNotApplicable; }

OdResult OdDbEntity::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    // Names entityTable() and not fieldTable(), so this step handles the common properties
    // whatever table fieldTable() gives for a derived type.
    return odDbReadFields(this, entityTable(), f);
}
void OdDbEntity::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    odDbWriteFields(this, entityTable(), f);
}
OdResult OdDbEntity::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    odDbReadFieldsDwg(this, entityTable(), f);
    // The DWG field reader's outcome is taken from the filer's status, so a read that failed part
    // way is reported here, with the fields before it possibly already changed.
    return f->filerStatus();
}
// The parent's fields go first, in the same order as dwgInFields reads them.
void OdDbEntity::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    odDbWriteFieldsDwg(this, entityTable(), f);
}
