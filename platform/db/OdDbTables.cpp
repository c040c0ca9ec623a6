// Symbol tables, their records and dictionaries.
#include <algorithm>
#include <cstring>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbFields.h"
#include "db/OdDbSymbolTable.h"

// Implements symbol tables, their records and dictionaries: lookup by name, adding, renaming, and
// filing in DXF and DWG form. Tables and dictionaries keep an ordered list and an index from
// folded name to position, so steps that shift positions or change names end in a rebuild. Record
// classes hand a static field table to the shared filer methods; hooks in it cover data that one
// code and one member cannot express, such as a linetype's dashes. DWG values go out without
// codes, so an Out hook and its In twin must keep the same order. A static constant at the end
// registers the classes at load.
ODRX_DEFINE_MEMBERS(OdDbSymbolTable, OdDbObject, "TABLE", "AcDbSymbolTable")
ODRX_DEFINE_MEMBERS(OdDbSymbolTableRecord, OdDbObject, "", "AcDbSymbolTableRecord")

#define ODDB_DEFINE_TABLE(Table, Record, Dxf)                                                                          \
    ODRX_DEFINE_MEMBERS(Table, OdDbSymbolTable, "TABLE", "")                                                           \
    ODRX_DEFINE_MEMBERS(Record, OdDbSymbolTableRecord, Dxf, "")                                                        \
    OdRxClass* Table::recordClass() const { return Record::desc(); }

ODDB_DEFINE_TABLE(OdDbLayerTable, OdDbLayerTableRecord, "LAYER")
ODDB_DEFINE_TABLE(OdDbLinetypeTable, OdDbLinetypeTableRecord, "LTYPE")
ODDB_DEFINE_TABLE(OdDbTextStyleTable, OdDbTextStyleTableRecord, "STYLE")
ODDB_DEFINE_TABLE(OdDbDimStyleTable, OdDbDimStyleTableRecord, "DIMSTYLE")
ODDB_DEFINE_TABLE(OdDbRegAppTable, OdDbRegAppTableRecord, "APPID")
ODDB_DEFINE_TABLE(OdDbBlockTable, OdDbBlockTableRecord, "BLOCK_RECORD")
ODDB_DEFINE_TABLE(OdDbViewportTable, OdDbViewportTableRecord, "VPORT")
ODDB_DEFINE_TABLE(OdDbUCSTable, OdDbUCSTableRecord, "UCS")
ODDB_DEFINE_TABLE(OdDbViewTable, OdDbViewTableRecord, "VIEW")
ODRX_DEFINE_MEMBERS_ABSTRACT(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, "")

OdRxClass* OdDbSymbolTable::recordClass() const { return OdDbSymbolTableRecord::desc(); }

// Named after the record class, because the table classes themselves share the DXF name "TABLE": a
// layer table gives "LAYER".
std::string OdDbSymbolTable::tableName() const { return recordClass() ? recordClass()->dxfName() : std::string(); }

namespace {
// Names may not hold these characters (the host's rule for symbol names).
bool validName(const std::string& n)
{
    if (n.empty()) return false;
    // The asterisk is allowed, since names such as *Model_Space need it. The cast keeps bytes
    // above 127, as in UTF-8 names, from turning negative where char is signed and being taken for
    // control characters.
    for (char c : n)
        if (std::strchr("<>/\\\":;?,=`|", c) || static_cast<unsigned char>(c) < 32) return false;
    return true;
}
// Looks at the raw object without opening it, so a record's name can be read whatever its open
// state. Callers test the result for null.
OdDbSymbolTableRecord* rec(const OdDbObjectId& id) { return odrxCastPtr<OdDbSymbolTableRecord>(id.rawObject()); }
} // namespace

// Tries the recent names, then the index, and, when the index leads to an erased record, the whole
// list. Every failure leaves id null, and setName relies on that.
OdResult OdDbSymbolTable::getAt(const std::string& name, OdDbObjectId& id, bool getErased) const
{
    assertReadEnabled();
    id = OdDbObjectId();
    if (getRecent(name, id)) return eOk;
    auto it = m_index.find(odFoldCase(name));
    if (it == m_index.end()) return eKeyNotFound;
    OdDbObjectId found = m_records[it->second];
    if (!found.isErased()) {
        // Round robin over the four slots. The name is kept as it was asked for, unfolded, with a
        // position that holds until forgetRecent is called.
        Recent& r = m_recent[m_recentNext++ % 4];
        r.name = name;
        r.at = it->second;
    }
    if (found.isErased() && !getErased) {
        // An erased record may share its name with a live one added later.
        for (const OdDbObjectId& r : m_records)
            if (!r.isErased())
                if (OdDbSymbolTableRecord* p = rec(r); p && odEqualNoCase(p->m_name, name)) {
                    id = r;
                    return eOk;
                }
        return eKeyNotFound;
    }
    // Reached with a live record or, when getErased is set, with an erased one.
    id = found;
    return eOk;
}

bool OdDbSymbolTable::has(const OdDbObjectId& id) const
{
    return std::find(m_records.begin(), m_records.end(), id) != m_records.end();
}

size_t OdDbSymbolTable::numRecords() const
{
    assertReadEnabled();
    size_t n = 0;
    for (auto& id : m_records)
        if (!id.isErased()) ++n;
    return n;
}

// The checks run before the record is touched, so a refused one keeps its database and owner. The
// table must itself be in a database, as the record joins that one.
OdResult OdDbSymbolTable::add(OdDbSymbolTableRecord* r, OdDbObjectId* idOut)
{
    if (!r) return eNullObjectPointer;
    // Each table takes its own record class: a layer table refuses a linetype record here.
    if (!r->isKindOf(recordClass())) return eWrongObjectType;
    if (!validName(r->m_name)) return eInvalidInput;
    OdDbDatabase* db = database();
    if (!db) return eNoDatabase;
    if (r->database() && r->database() != db) return eWrongDatabase;
    assertWriteEnabled();
    OdDbObjectId existing;
    // An erased record does not block its name, as getAt passes over it; the index entry then
    // moves to the new record.
    if (getAt(r->m_name, existing) == eOk) return eDuplicateRecordName;
    // A record already in this database keeps its id and just changes owner.
    OdDbObjectId id = r->database() ? r->objectId() : db->addOdDbObject(r, objectId());
    r->setOwnerId(objectId());
    // Taken before the push, so the size is the position that the new id will get: with three
    // records in the list it becomes 3.
    m_index[odFoldCase(r->m_name)] = m_records.size();
    m_records.push_back(id);
    forgetRecent();
    if (idOut) *idOut = id;
    return eOk;
}

// Makes none of the checks of add and leaves the owner alone. The name is passed in, so the record
// object is not looked at. When two live records share a name, both are listed and the first keeps
// the index entry.
void OdDbSymbolTable::dbAppendId(const OdDbObjectId& id, const std::string& name)
{
    std::string k = odFoldCase(name);
    // The count test has to come first: m_index[k] on a missing key would insert position 0 and
    // test the wrong record.
    if (!m_index.count(k) || m_records[m_index[k]].isErased()) m_index[k] = m_records.size();
    m_records.push_back(id);
    forgetRecent();
}

// Rebuilds the index from the names that the records hold now. An id that leads to no record
// object stays in the list but gets no index entry, so the table needs another reindex once the
// object is there.
void OdDbSymbolTable::reindex()
{
    forgetRecent();
    m_index.clear();
    for (size_t i = 0; i < m_records.size(); ++i)
        if (OdDbSymbolTableRecord* p = rec(m_records[i])) {
            std::string k = odFoldCase(p->m_name);
            // An erased record takes a name only while it is free, and a live one replaces it. An
            // erased record at 2 and a live one at 5 give 5, and with the places swapped the live
            // one at 2 stays.
            if (!m_index.count(k) || !m_records[i].isErased()) m_index[k] = i;
        }
}

// Writes the table's own groups, with a count of live records in 70. The records are not written
// here.
void OdDbSymbolTable::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("AcDbSymbolTable");
    f->wrInt16(70, static_cast<int16_t>(numRecords()));
}
OdResult OdDbSymbolTable::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    // The count is derived from the records; extra groups of a table are skipped.
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        // Code 0 opens the next object, which belongs to the caller, so it goes back to the filer.
        if (c == 0) {
            f->pushBackItem();
            break;
        }
        // Read to consume the text; the value is dropped.
        if (c == 100 || c == 2) f->rdString();
    }
    return f->filerStatus();
}
void OdDbSymbolTable::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    // Erased records are in the count because their ids are written too. The reader takes exactly
    // this number of ids.
    f->wrInt32(static_cast<int32_t>(m_records.size()));
    for (auto& id : m_records) f->wrHardOwnershipId(id);
}
OdResult OdDbSymbolTable::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    int32_t n = f->rdInt32();
    // Refuses a negative or absurd count (the limit is 67,108,864) before the list is built. The
    // status test in the loop also stops a count that is larger than the data.
    if (n < 0 || n > (1 << 26)) return eFilerError;
    std::vector<OdDbObjectId> ids;
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) ids.push_back(f->rdHardOwnershipId());
    // A copy does not take over the original's records. Their ids were still read above, so the
    // filer stands behind them for whatever comes next.
    if (f->filerType() != OdDb::kCopyFiler) {
        m_records = std::move(ids);
        reindex();
    }
    return f->filerStatus();
}

// Records.
OdResult OdDbSymbolTableRecord::setName(const std::string& name)
{
    if (!validName(name)) return eInvalidInput;
    assertWriteEnabled();
    // The owner is looked up as a table, so a record inside one is checked for uniqueness here,
    // while one without a table is simply renamed and gets that check in add.
    OdDbSymbolTable* t = odrxCastPtr<OdDbSymbolTable>(ownerId().rawObject());
    if (t) {
        OdDbObjectId other;
        bool wasOpen = t->isReadEnabled();
        // getAt asserts read access. A table that is not open is opened for the lookup and closed
        // again on both ways out.
        if (!wasOpen) t->dbOpen(OdDb::kForNotify, true);
        // The result code is not needed: a free name leaves other null.
        t->getAt(name, other);
        // Finding the record itself is no clash, which allows a change of case alone, such as
        // "walls" to "Walls".
        if (!other.isNull() && other != objectId()) {
            if (!wasOpen) t->close();
            return eDuplicateRecordName;
        }
        m_name = name;
        // The name must be stored first, because reindex reads it from the record.
        t->reindex();
        if (!wasOpen) t->close();
        return eOk;
    }
    m_name = name;
    return eOk;
}

// Has no fields; it stands for the base class level, so that its marker is written and expected on
// reading.
static const OdDbFieldTable kRecordBase{"AcDbSymbolTableRecord", {}};
// The filer methods test for null and then stop at the base level.
const OdDbFieldTable* OdDbSymbolTableRecord::fieldTable() const { return nullptr; }

// Records write the common part, the base marker, then their own table.
void OdDbSymbolTableRecord::dxfOutFields(OdDbDxfFiler* f) const
{
    assertReadEnabled();
    dxfOutCommon(f);
    odDbWriteFields(this, kRecordBase, f);
    if (const OdDbFieldTable* t = fieldTable()) odDbWriteFields(this, *t, f);
}
OdResult OdDbSymbolTableRecord::dxfInFields(OdDbDxfFiler* f)
{
    assertWriteEnabled();
    OdResult r = dxfInCommon(f);
    if (r != eOk) return r;
    // The same order in which dxfOutFields writes the levels.
    std::vector<const OdDbFieldTable*> levels{&kRecordBase};
    if (const OdDbFieldTable* t = fieldTable()) levels.push_back(t);
    // Taken before the fields are read, since those go straight into m_name.
    std::string before = m_name;
    r = odDbReadLevels(this, levels, f);
    // Runs even when reading failed, because the name may have changed before the error.
    reindexIfRenamed(before);
    return r;
}
// A name read back (a DXF record, an undo or redo restoring the record) moves the record in its
// table's index and recent names.
void OdDbSymbolTableRecord::reindexIfRenamed(const std::string& before)
{
    // The table is not opened for this; reindex asserts no access. A record without an owning
    // table has nothing to update.
    if (m_name != before)
        if (auto* t = odrxCastPtr<OdDbSymbolTable>(ownerId().rawObject())) t->reindex();
}
// Unlike the DXF form there is no base level here, as DWG carries no marker for it.
void OdDbSymbolTableRecord::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    if (const OdDbFieldTable* t = fieldTable()) odDbWriteFieldsDwg(this, *t, f);
}
OdResult OdDbSymbolTableRecord::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    std::string before = m_name;
    if (const OdDbFieldTable* t = fieldTable()) odDbReadFieldsDwg(this, *t, f);
    reindexIfRenamed(before);
    return f->filerStatus();
}

// LAYER
namespace {
// One hook for two groups: 62 goes out each time with the sign that means off, and 420 only when a
// true colour is set.
void layerColorOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    auto* l = static_cast<const OdDbLayerTableRecord*>(o);
    f->wrInt16(62, l->m_color62);
    if (l->m_trueColor >= 0) f->wrInt32(420, l->m_trueColor);
}
// True tells that the value was consumed. False means the code belongs to something else, and
// nothing was read.
bool layerColorIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* l = static_cast<OdDbLayerTableRecord*>(o);
    if (code == 62) {
        l->m_color62 = f->rdInt16();
        if (l->m_color62 == 0) l->m_color62 = 7;
        return true;
    }
    if (code == 420) {
        l->m_trueColor = f->rdInt32();
        return true;
    }
    return false;
}
void layerLtOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    auto* l = static_cast<const OdDbLayerTableRecord*>(o);
    OdDbSymbolTableRecord* r = rec(l->m_ltype);
    // DXF refers to the linetype by name, not by handle. An id that leads to no record is written
    // as Continuous.
    f->wrString(6, r ? r->m_name : std::string("Continuous"));
}
bool layerLtIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    if (code != 6) return false;
    auto* l = static_cast<OdDbLayerTableRecord*>(o);
    // Read before the database is looked for, so that the group is consumed even without one.
    std::string n = f->rdString();
    OdDbDatabase* db = f->database() ? f->database() : o->database();
    if (db) {
        OdDbObjectId id = db->getLinetypeId(n);
        // An unknown name becomes Continuous, so linetypes have to be in the database before the
        // layers that use them are read.
        l->m_ltype = id.isNull() ? db->getLinetypeContinuousId() : id;
    }
    return true;
}
// Carries the linetype id as well, which is why the linetype entry in kLayer has no DWG hooks.
void layerColorDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto* l = static_cast<const OdDbLayerTableRecord*>(o);
    f->wrInt16(l->m_color62);
    f->wrInt32(l->m_trueColor);
    f->wrSoftPointerId(l->m_ltype);
}
void layerColorDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto* l = static_cast<OdDbLayerTableRecord*>(o);
    l->m_color62 = f->rdInt16();
    l->m_trueColor = f->rdInt32();
    l->m_ltype = f->rdSoftPointerId();
}
} // namespace

// Each entry ties a group code to a member. The name and flags entries point into the base record,
// so record classes repeat them in their own tables instead of inheriting them.
static const OdDbFieldTable kLayer{
    "AcDbLayerTableRecord",
    {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0), ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0),
     ODHOOK(layerColorOut, layerColorIn, layerColorDwgOut, layerColorDwgIn),
     ODHOOK(layerLtOut, layerLtIn, nullptr, nullptr), ODFLDF(290, Bool, &OdDbLayerTableRecord::m_plot, kFfOptional, 1),
     ODFLD(370, Int16, &OdDbLayerTableRecord::m_lweight, -3),
     ODFLDF(390, Id, &OdDbLayerTableRecord::m_plotStyle, kFfOptional, 0)}};
const OdDbFieldTable* OdDbLayerTableRecord::fieldTable() const { return &kLayer; }
// These four overrides add nothing to the base versions; what is special to layers comes in
// through kLayer.
void OdDbLayerTableRecord::dxfOutFields(OdDbDxfFiler* f) const { OdDbSymbolTableRecord::dxfOutFields(f); }
OdResult OdDbLayerTableRecord::dxfInFields(OdDbDxfFiler* f) { return OdDbSymbolTableRecord::dxfInFields(f); }
OdResult OdDbLayerTableRecord::dwgInFields(OdDbDwgFiler* f) { return OdDbSymbolTableRecord::dwgInFields(f); }
void OdDbLayerTableRecord::dwgOutFields(OdDbDwgFiler* f) const { OdDbSymbolTableRecord::dwgOutFields(f); }

void OdDbLayerTableRecord::setIsOff(bool off)
{
    assertWriteEnabled();
    // The sign comes off first, so switching off twice does not switch the layer on again: -3
    // gives 3, which becomes -3 once more.
    int16_t c = m_color62 < 0 ? static_cast<int16_t>(-m_color62) : m_color62;
    m_color62 = off ? static_cast<int16_t>(-c) : c;
}
OdCmColor OdDbLayerTableRecord::color() const
{
    assertReadEnabled();
    OdCmColor c = OdCmColor::fromIndex(colorIndex());
    // The true colour goes over the indexed one. It unpacks from the high byte down: 0xFF8000
    // gives 255, 128, 0.
    if (m_trueColor >= 0) c.setRGB((m_trueColor >> 16) & 0xFF, (m_trueColor >> 8) & 0xFF, m_trueColor & 0xFF);
    return c;
}
void OdDbLayerTableRecord::setColor(const OdCmColor& c)
{
    assertWriteEnabled();
    // The off state lives in the sign, so it has to be saved before the index is replaced and put
    // back afterwards.
    bool off = m_color62 < 0;
    int16_t aci = c.colorIndex();
    // Indexes 0 and 256 mean ByBlock and ByLayer, which say nothing for a layer itself. Whatever
    // lies outside 1 to 255 becomes 7.
    if (aci <= 0 || aci >= 256) aci = 7;
    m_color62 = off ? static_cast<int16_t>(-aci) : aci;
    // A plain index also clears an earlier true colour, which would otherwise still win in
    // color().
    m_trueColor = c.isByColor() ? c.trueColor() : -1;
}
void OdDbLayerTableRecord::setColorIndex(int16_t aci) { setColor(OdCmColor::fromIndex(aci)); }

// LTYPE
namespace {
void ltDashesOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    auto* l = static_cast<const OdDbLinetypeTableRecord*>(o);
    f->wrInt16(72, l->m_align);
    f->wrInt16(73, static_cast<int16_t>(l->m_dashes.size()));
    f->wrDouble(40, l->m_patternLength);
    for (const auto& d : l->m_dashes) {
        f->wrDouble(49, d.length);
        f->wrInt16(74, d.shapeFlags);
        // Simple dashes end here. The groups below go out only for elements with an embedded shape
        // or text.
        if (d.shapeFlags) {
            f->wrInt16(75, d.shapeNumber);
            f->wrObjectId(340, d.style);
            f->wrDouble(46, d.scale);
            f->wrAngle(50, d.rotation);
            f->wrDouble(44, d.offX);
            f->wrDouble(45, d.offY);
            // Bit 2 marks an embedded text; other shapes are given by their number and have no
            // group 9.
            if (d.shapeFlags & 2) f->wrString(9, d.text);
        }
    }
}
// Group 49 opens an element, and the element codes after it fill the last one opened. The order of
// the groups therefore carries meaning: a 74 belongs to the 49 before it.
bool ltDashesIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* l = static_cast<OdDbLinetypeTableRecord*>(o);
    auto& ds = l->m_dashes;
    switch (code) {
    // A signal before the first group, not a group itself: it sets the flag, and nothing is read
    // from the filer.
    case kOdDbReadStart:
        l->m_readFresh = true;
        return false;
    case 72:
        l->m_align = f->rdInt16();
        return true;
    case 73:
        // The count is consumed and dropped, because the list grows with the 49 groups themselves.
        f->rdInt16();
        return true;
    case 40:
        l->m_patternLength = f->rdDouble();
        return true;
    case 49:
        // The old dashes go at the first 49, not at the start of the read, so data without any
        // dash leaves the pattern as it was.
        if (l->m_readFresh) {
            ds.clear();
            l->m_readFresh = false;
        }
        ds.emplace_back();
        ds.back().length = f->rdDouble();
        return true;
    default:
        break;
    }
    // With no element to fill, the codes below are refused unread.
    if (ds.empty()) return false;
    auto& d = ds.back();
    switch (code) {
    case 74:
        d.shapeFlags = f->rdInt16();
        return true;
    case 75:
        d.shapeNumber = f->rdInt16();
        return true;
    case 340:
        d.style = f->rdObjectId();
        return true;
    case 46:
        d.scale = f->rdDouble();
        return true;
    case 50:
        d.rotation = f->rdAngle();
        return true;
    case 44:
        d.offX = f->rdDouble();
        return true;
    case 45:
        d.offY = f->rdDouble();
        return true;
    case 9:
        d.text = f->rdString();
        return true;
    default:
        return false;
    }
}
// Every element goes out with all nine values whatever its flags, so the reader needs no
// conditions and can rely on a fixed layout.
void ltDashesDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto* l = static_cast<const OdDbLinetypeTableRecord*>(o);
    f->wrInt16(l->m_align);
    f->wrDouble(l->m_patternLength);
    f->wrInt32(static_cast<int32_t>(l->m_dashes.size()));
    for (const auto& d : l->m_dashes) {
        f->wrDouble(d.length);
        f->wrInt16(d.shapeFlags);
        f->wrInt16(d.shapeNumber);
        f->wrSoftPointerId(d.style);
        f->wrDouble(d.scale);
        f->wrDouble(d.rotation);
        f->wrDouble(d.offX);
        f->wrDouble(d.offY);
        f->wrString(d.text);
    }
}
void ltDashesDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto* l = static_cast<OdDbLinetypeTableRecord*>(o);
    l->m_align = f->rdInt16();
    l->m_patternLength = f->rdDouble();
    int32_t n = f->rdInt32();
    // The hook returns nothing, so the error goes into the filer's status, which dwgInFields
    // returns at its end. The old dashes are still in place at this point.
    if (n < 0 || n > 100000) {
        f->setFilerStatus(eFilerError);
        return;
    }
    // Replaces the old elements by n default ones, which the loop then fills in place.
    l->m_dashes.assign(n, {});
    for (auto& d : l->m_dashes) {
        d.length = f->rdDouble();
        d.shapeFlags = f->rdInt16();
        d.shapeNumber = f->rdInt16();
        d.style = f->rdSoftPointerId();
        d.scale = f->rdDouble();
        d.rotation = f->rdDouble();
        d.offX = f->rdDouble();
        d.offY = f->rdDouble();
        d.text = f->rdString();
    }
}
} // namespace

static const OdDbFieldTable kLtype{"AcDbLinetypeTableRecord",
                                   {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0),
                                    ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0),
                                    ODFLD(3, String, &OdDbLinetypeTableRecord::m_descr, 0),
                                    ODHOOK(ltDashesOut, ltDashesIn, ltDashesDwgOut, ltDashesDwgIn)}};
const OdDbFieldTable* OdDbLinetypeTableRecord::fieldTable() const { return &kLtype; }

// STYLE
static const OdDbFieldTable kStyle{"AcDbTextStyleTableRecord",
                                   {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0),
                                    ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0),
                                    ODFLD(40, Double, &OdDbTextStyleTableRecord::m_height, 0),
                                    ODFLD(41, Double, &OdDbTextStyleTableRecord::m_width, 1),
                                    ODFLD(50, Angle, &OdDbTextStyleTableRecord::m_oblique, 0),
                                    ODFLD(71, Int16, &OdDbTextStyleTableRecord::m_genFlags, 0),
                                    ODFLD(42, Double, &OdDbTextStyleTableRecord::m_lastHeight, 2.5),
                                    ODFLD(3, String, &OdDbTextStyleTableRecord::m_font, 0),
                                    ODFLD(4, String, &OdDbTextStyleTableRecord::m_bigFont, 0)}};
const OdDbFieldTable* OdDbTextStyleTableRecord::fieldTable() const { return &kStyle; }

// DIMSTYLE: the variables are kept as groups.
namespace {
// The kind of a value is worked out from its group code, not stored with it. dimVarsIn asks the
// same function, so both directions agree on the slot for a code.
void dimVarsOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    for (const auto& v : static_cast<const OdDbDimStyleTableRecord*>(o)->m_vars) {
        switch (odGroupValueKind(v.code)) {
        case kRbReal:
            f->wrDouble(v.code, v.real);
            break;
        case kRbShort:
            f->wrInt16(v.code, static_cast<int16_t>(v.integer));
            break;
        case kRbLong:
            f->wrInt32(v.code, v.integer);
            break;
        case kRbName:
            f->wrObjectId(v.code, v.id);
            break;
        default:
            f->wrString(v.code, v.text);
            break;
        }
    }
}
// Goes through the setters, so a repeated code overwrites the variable instead of adding a second
// one. Nothing is cleared first: variables that the data does not mention keep their values.
bool dimVarsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* d = static_cast<OdDbDimStyleTableRecord*>(o);
    switch (odGroupValueKind(code)) {
    case kRbReal:
        d->setReal(static_cast<int16_t>(code), f->rdDouble());
        return true;
    case kRbShort:
    case kRbLong:
        // Both integer kinds share one 32-bit slot; the writer chooses the width again from the
        // code.
        d->setInt(static_cast<int16_t>(code), f->rdInt32());
        return true;
    case kRbName:
        d->setId(static_cast<int16_t>(code), f->rdObjectId());
        return true;
    case kRbString:
        d->setText(static_cast<int16_t>(code), f->rdString());
        return true;
    default:
        return false;
    }
}
// Each variable goes out with its code and all value slots, used or not, so the reader need not
// work out the kind.
void dimVarsDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto& vs = static_cast<const OdDbDimStyleTableRecord*>(o)->m_vars;
    f->wrInt32(static_cast<int32_t>(vs.size()));
    for (const auto& v : vs) {
        f->wrInt16(v.code);
        f->wrDouble(v.real);
        f->wrInt32(v.integer);
        f->wrString(v.text);
        f->wrSoftPointerId(v.id);
    }
}
void dimVarsDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto& vs = static_cast<OdDbDimStyleTableRecord*>(o)->m_vars;
    int32_t n = f->rdInt32();
    if (n < 0 || n > 10000) {
        f->setFilerStatus(eFilerError);
        return;
    }
    // Cleared after the count has passed the check, so a bad count leaves the old variables alone.
    // Unlike the DXF hook, this one replaces the whole set.
    vs.clear();
    for (int32_t i = 0; i < n; ++i) {
        OdDbDimStyleTableRecord::Var v;
        v.code = f->rdInt16();
        v.real = f->rdDouble();
        v.integer = f->rdInt32();
        v.text = f->rdString();
        v.id = f->rdSoftPointerId();
        vs.push_back(v);
    }
}
} // namespace
static const OdDbFieldTable kDimStyle{"AcDbDimStyleTableRecord",
                                      {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0),
                                       ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0),
                                       ODHOOK(dimVarsOut, dimVarsIn, dimVarsDwgOut, dimVarsDwgIn)}};
const OdDbFieldTable* OdDbDimStyleTableRecord::fieldTable() const { return &kDimStyle; }
OdDbDimStyleTableRecord::Var* OdDbDimStyleTableRecord::find(int16_t code)
{
    for (auto& v : m_vars)
        if (v.code == code) return &v;
    return nullptr;
}
const OdDbDimStyleTableRecord::Var* OdDbDimStyleTableRecord::find(int16_t code) const
{
    for (auto& v : m_vars)
        if (v.code == code) return &v;
    return nullptr;
}
double OdDbDimStyleTableRecord::getReal(int16_t c, double def) const
{
    auto* v = find(c);
    return v ? v->real : def;
}
int32_t OdDbDimStyleTableRecord::getInt(int16_t c, int32_t def) const
{
    auto* v = find(c);
    return v ? v->integer : def;
}
std::string OdDbDimStyleTableRecord::getText(int16_t c) const
{
    auto* v = find(c);
    return v ? v->text : std::string();
}
OdDbObjectId OdDbDimStyleTableRecord::getId(int16_t c) const
{
    auto* v = find(c);
    return v ? v->id : OdDbObjectId();
}
namespace {
// Finds the variable or adds one with empty values, which keeps codes unique among variables set
// this way. The reference points into m_vars and may die with the next addition, so the setters
// use it at once.
OdDbDimStyleTableRecord::Var& slot(OdDbDimStyleTableRecord* d, int16_t c)
{
    if (auto* v = d->find(c)) return *v;
    d->m_vars.push_back({c, 0, 0, {}, {}});
    return d->m_vars.back();
}
} // namespace
// Fills the real slot alone, so the code should be of a real kind. After setReal(70, 2.5) the DXF
// writer would take the integer slot, which is 0 in a new variable.
void OdDbDimStyleTableRecord::setReal(int16_t c, double v)
{
    assertWriteEnabled();
    slot(this, c).real = v;
}
void OdDbDimStyleTableRecord::setInt(int16_t c, int32_t v)
{
    assertWriteEnabled();
    slot(this, c).integer = v;
}
void OdDbDimStyleTableRecord::setText(int16_t c, const std::string& v)
{
    assertWriteEnabled();
    slot(this, c).text = v;
}
void OdDbDimStyleTableRecord::setId(int16_t c, const OdDbObjectId& v)
{
    assertWriteEnabled();
    slot(this, c).id = v;
}

// APPID
static const OdDbFieldTable kAppid{
    "AcDbRegAppTableRecord",
    {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0), ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0)}};
const OdDbFieldTable* OdDbRegAppTableRecord::fieldTable() const { return &kAppid; }

// VPORT, VIEW, UCS
static const OdDbFieldTable kVport{"AcDbViewportTableRecord",
                                   {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0),
                                    ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0),
                                    ODFLD(10, Point2d, &OdDbViewportTableRecord::m_lowerLeft, 0),
                                    ODFLD(11, Point2d, &OdDbViewportTableRecord::m_upperRight, 1, 1),
                                    ODFLD(12, Point2d, &OdDbAbstractViewTableRecord::m_center, 0),
                                    ODFLD(13, Point2d, &OdDbViewportTableRecord::m_snapBase, 0),
                                    ODFLD(14, Point2d, &OdDbViewportTableRecord::m_snapSpacing, 10, 10),
                                    ODFLD(15, Point2d, &OdDbViewportTableRecord::m_gridSpacing, 10, 10),
                                    ODFLD(16, Vector3d, &OdDbAbstractViewTableRecord::m_viewDir, 0, 0, 1),
                                    ODFLD(17, Point3d, &OdDbAbstractViewTableRecord::m_target, 0),
                                    ODFLD(40, Double, &OdDbAbstractViewTableRecord::m_height, 1),
                                    ODFLD(41, Double, &OdDbAbstractViewTableRecord::m_aspect, 1),
                                    ODFLD(42, Double, &OdDbAbstractViewTableRecord::m_lens, 50),
                                    ODFLD(43, Double, &OdDbAbstractViewTableRecord::m_front, 0),
                                    ODFLD(44, Double, &OdDbAbstractViewTableRecord::m_back, 0),
                                    ODFLD(50, Angle, &OdDbViewportTableRecord::m_snapAngle, 0),
                                    ODFLD(51, Angle, &OdDbAbstractViewTableRecord::m_twist, 0),
                                    ODFLD(71, Int16, &OdDbAbstractViewTableRecord::m_viewMode, 0),
                                    ODFLD(72, Int16, &OdDbViewportTableRecord::m_circleSides, 1000),
                                    ODFLD(73, Int16, &OdDbViewportTableRecord::m_fastZoom, 1),
                                    ODFLD(74, Int16, &OdDbViewportTableRecord::m_ucsIcon, 3),
                                    ODFLD(75, Int16, &OdDbViewportTableRecord::m_snapOn, 0),
                                    ODFLD(76, Int16, &OdDbViewportTableRecord::m_gridOn, 0),
                                    ODFLD(77, Int16, &OdDbViewportTableRecord::m_snapStyle, 0),
                                    ODFLD(78, Int16, &OdDbViewportTableRecord::m_snapIsoPair, 0),
                                    ODFLD(281, Int16, &OdDbAbstractViewTableRecord::m_renderMode, 0)}};
const OdDbFieldTable* OdDbViewportTableRecord::fieldTable() const { return &kVport; }

// Uses members of the shared view base as kVport does, but with its own codes: the target is 12
// here and 17 there. Neither table can stand in for the other.
static const OdDbFieldTable kView{
    "AcDbViewTableRecord",
    {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0), ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0),
     ODFLD(40, Double, &OdDbAbstractViewTableRecord::m_height, 1),
     ODFLD(10, Point2d, &OdDbAbstractViewTableRecord::m_center, 0), ODFLD(41, Double, &OdDbViewTableRecord::m_width, 1),
     ODFLD(11, Vector3d, &OdDbAbstractViewTableRecord::m_viewDir, 0, 0, 1),
     ODFLD(12, Point3d, &OdDbAbstractViewTableRecord::m_target, 0),
     ODFLD(42, Double, &OdDbAbstractViewTableRecord::m_lens, 50),
     ODFLD(43, Double, &OdDbAbstractViewTableRecord::m_front, 0),
     ODFLD(44, Double, &OdDbAbstractViewTableRecord::m_back, 0),
     ODFLD(50, Angle, &OdDbAbstractViewTableRecord::m_twist, 0),
     ODFLD(71, Int16, &OdDbAbstractViewTableRecord::m_viewMode, 0),
     ODFLD(281, Int16, &OdDbAbstractViewTableRecord::m_renderMode, 0)}};
const OdDbFieldTable* OdDbViewTableRecord::fieldTable() const { return &kView; }

static const OdDbFieldTable kUcs{
    "AcDbUCSTableRecord",
    {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0), ODFLD(70, Int16, &OdDbSymbolTableRecord::m_flags70, 0),
     ODFLD(10, Point3d, &OdDbUCSTableRecord::m_origin, 0), ODFLD(11, Vector3d, &OdDbUCSTableRecord::m_xAxis, 1, 0, 0),
     ODFLD(12, Vector3d, &OdDbUCSTableRecord::m_yAxis, 0, 1, 0)}};
const OdDbFieldTable* OdDbUCSTableRecord::fieldTable() const { return &kUcs; }

// BLOCK_RECORD
static const OdDbFieldTable kBlockRecord{"AcDbBlockTableRecord",
                                         {ODFLD(2, String, &OdDbSymbolTableRecord::m_name, 0),
                                          ODFLD(340, Id, &OdDbBlockTableRecord::m_layout, 0),
                                          ODFLD(70, Int16, &OdDbBlockTableRecord::m_insertUnits, 0),
                                          ODFLD(280, Int16, &OdDbBlockTableRecord::m_explodable, 1),
                                          ODFLD(281, Int16, &OdDbBlockTableRecord::m_scaleUniformly, 0)}};
// Group 70 in this table is the insertion units, not the record flags as in the other records, so
// m_flags70 does not pass through it.
const OdDbFieldTable* OdDbBlockTableRecord::fieldTable() const { return &kBlockRecord; }

OdDbBlockTableRecord::OdDbBlockTableRecord() = default;

bool OdDbBlockTableRecord::isLayout() const
{
    // Both names are 12 characters long, and the cut lets numbered ones such as *Paper_Space3
    // count too. A shorter name is compared whole, as substr stops at its end.
    return odEqualNoCase(m_name.substr(0, 12), "*Model_Space") || odEqualNoCase(m_name.substr(0, 12), "*Paper_Space");
}
// Needs the whole name, while paper space goes by its first 12 characters because there can be
// several.
bool OdDbBlockTableRecord::isModelSpace() const { return odEqualNoCase(m_name, "*Model_Space"); }
bool OdDbBlockTableRecord::isPaperSpace() const { return odEqualNoCase(m_name.substr(0, 12), "*Paper_Space"); }

void OdDbBlockTableRecord::dbMakeBeginEnd()
{
    OdDbDatabase* db = database();
    // An existing begin entity ends the call, so calling again does not produce a second pair.
    if (!db || !m_begin.isNull()) return;
    OdSmartPtr<OdDbBlockBegin> b = OdDbBlockBegin::createObject();
    b->setLayer(db->getLayerZeroId());
    m_begin = db->addOdDbObject(b, objectId());
    // The object is still open after joining the database, so it is closed here, as is the end
    // entity below.
    b->close();
    OdSmartPtr<OdDbBlockEnd> e = OdDbBlockEnd::createObject();
    e->setLayer(db->getLayerZeroId());
    m_end = db->addOdDbObject(e, objectId());
    e->close();
}

OdResult OdDbBlockTableRecord::appendOdDbEntity(OdDbObjectId& id, OdDbEntity* ent)
{
    id = OdDbObjectId();
    if (!ent) return eNullObjectPointer;
    OdDbDatabase* db = database();
    if (!db) return eNoDatabase;
    // An entity has one owner, so one that is already in a database is refused, even when it is
    // this one.
    if (ent->database()) return eAlreadyInDb;
    assertWriteEnabled();
    ent->setOwnerId(objectId());
    // Missing layer or linetype ids are seen to before the entity joins the database.
    if (ent->layerId().isNull() || ent->linetypeId().isNull()) ent->setDatabaseDefaults(db);
    id = db->addOdDbObject(ent, objectId());
    m_entities.push_back(id);
    return eOk;
}

// Returns a list of its own in both cases, so a caller may append or remove entities while going
// through it.
OdDbObjectIdArray OdDbBlockTableRecord::entityIds(bool withErased) const
{
    assertReadEnabled();
    if (withErased) return m_entities;
    OdDbObjectIdArray r;
    r.reserve(m_entities.size());
    for (auto& id : m_entities)
        if (id.isValid() && !id.isErased()) r.push_back(id);
    return r;
}

// Examines the raw objects without opening them, passes over erased ones and stops at the first
// match.
bool OdDbBlockTableRecord::hasAttributeDefinitions() const
{
    for (auto& id : m_entities)
        if (OdDbObject* o = id.rawObject(); o && !o->isErased() && odrxCastPtr<OdDbAttributeDefinition>(o)) return true;
    return false;
}

// Takes the id off this list and does no more: the entity is not erased, and its owner id stays as
// it is.
OdResult OdDbBlockTableRecord::removeEntityId(const OdDbObjectId& id)
{
    assertWriteEnabled();
    auto it = std::find(m_entities.begin(), m_entities.end(), id);
    if (it == m_entities.end()) return eKeyNotFound;
    m_entities.erase(it);
    return eOk;
}

// Keeps to the order of a block, with begin first, then the entities and end last. Erased entities
// are included.
void OdDbBlockTableRecord::getOwnedIds(OdDbObjectIdArray& ids) const
{
    if (!m_begin.isNull()) ids.push_back(m_begin);
    ids.insert(ids.end(), m_entities.begin(), m_entities.end());
    if (!m_end.isNull()) ids.push_back(m_end);
}

// Dictionaries.
ODRX_DEFINE_MEMBERS(OdDbDictionary, OdDbObject, "DICTIONARY", "AcDbDictionary")
ODRX_DEFINE_MEMBERS(OdDbDictionaryWithDefault, OdDbDictionary, "ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault")
ODRX_DEFINE_MEMBERS(OdDbPlaceHolder, OdDbObject, "ACDBPLACEHOLDER", "")

OdDbDictionaryIterator::OdDbDictionaryIterator(const OdDbDictionary* d) : m_dict(d) { skipErased(); }
// Reads the dictionary's current entries, not a copy as OdDbObjectIdIterator does. Removing an
// entry during the walk moves the later ones: with entry 2 gone, position 2 shows what was entry
// 3.
void OdDbDictionaryIterator::skipErased()
{
    const auto& e = m_dict->entries();
    while (m_pos < e.size() && (e[m_pos].id.isNull() || e[m_pos].id.isErased())) ++m_pos;
}
bool OdDbDictionaryIterator::done() const { return m_pos >= m_dict->entries().size(); }
// The first live entry is current before any call, so a loop that begins with next() passes it by.
// The result tells whether an entry is current now.
bool OdDbDictionaryIterator::next()
{
    if (done()) return false;
    ++m_pos;
    skipErased();
    return !done();
}
std::string OdDbDictionaryIterator::name() const { return done() ? std::string() : m_dict->entries()[m_pos].key; }
OdDbObjectId OdDbDictionaryIterator::objectId() const { return done() ? OdDbObjectId() : m_dict->entries()[m_pos].id; }
OdResult OdDbDictionaryIterator::getObject(OdDbObject*& obj, OdDb::OpenMode mode) const
{
    return odOpenObject(obj, objectId(), mode);
}

// Pays no regard to erased objects, unlike the table's version; getAt deals with those.
void OdDbDictionary::reindex()
{
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) m_index[odFoldCase(m_entries[i].key)] = i;
}

OdResult OdDbDictionary::getAt(const std::string& key, OdDbObjectId& id) const
{
    assertReadEnabled();
    id = OdDbObjectId();
    auto it = m_index.find(odFoldCase(key));
    if (it == m_index.end()) return eKeyNotFound;
    const OdDbObjectId& found = m_entries[it->second].id;
    // Tells an erased object apart from an unknown key. id is null in both cases.
    if (found.isErased()) return eWasErased;
    id = found;
    return eOk;
}
OdResult OdDbDictionary::getAt(const std::string& key, OdDbObject*& obj, OdDb::OpenMode mode) const
{
    obj = nullptr;
    OdDbObjectId id;
    OdResult r = getAt(key, id);
    return r == eOk ? odOpenObject(obj, id, mode) : r;
}
bool OdDbDictionary::has(const std::string& key) const
{
    OdDbObjectId id;
    return getAt(key, id) == eOk;
}
bool OdDbDictionary::has(const OdDbObjectId& id) const
{
    assertReadEnabled();
    for (auto& e : m_entries)
        if (e.id == id) return !id.isErased();
    return false;
}
uint32_t OdDbDictionary::numEntries() const
{
    assertReadEnabled();
    uint32_t n = 0;
    for (auto& e : m_entries)
        if (!e.id.isErased()) ++n;
    return n;
}

// Adds an entry or puts another object under an existing key. A replaced entry keeps its position
// and its first spelling: with "Plans" stored, setting "PLANS" leaves the key as "Plans".
OdResult OdDbDictionary::setAt(const std::string& key, OdDbObject* obj, OdDbObjectId& id)
{
    id = OdDbObjectId();
    if (!obj) return eNullObjectPointer;
    if (key.empty()) return eInvalidKey;
    OdDbDatabase* db = database();
    if (!db) return eNoDatabase;
    if (obj->database() && obj->database() != db) return eWrongDatabase;
    if (obj == this) return eSelfReference;
    assertWriteEnabled();
    auto it = m_index.find(odFoldCase(key));
    if (it != m_index.end()) {
        Entry& e = m_entries[it->second];
        // Setting the same object again ends here; otherwise the step below would erase it as its
        // own predecessor.
        if (e.id.rawObject() == obj) {
            id = e.id;
            return eOk;
        }
        // The replaced object leaves: erased when this dictionary owned it.
        if (OdDbObject* old = e.id.rawObject(); old && old->ownerId() == objectId() && !old->isErased()) {
            OdDbObject* o = nullptr;
            if (odOpenObject(o, e.id, OdDb::kForWrite) == eOk) {
                o->erase();
                o->close();
            }
        }
    }
    // An object already in this database keeps its id and changes owner; a new one joins the
    // database first.
    OdDbObjectId oid = obj->database() ? obj->objectId() : db->addOdDbObject(obj, objectId());
    obj->setOwnerId(objectId());
    if (it != m_index.end()) {
        m_entries[it->second].id = oid;
    } else {
        m_index[odFoldCase(key)] = m_entries.size();
        m_entries.push_back({key, oid});
    }
    id = oid;
    return eOk;
}

// The direct way in for readers: no checks, no owner change, and an object replaced under a
// repeated key is not erased. The later id wins.
void OdDbDictionary::dbAddEntry(const std::string& key, const OdDbObjectId& id)
{
    auto it = m_index.find(odFoldCase(key));
    if (it != m_index.end()) {
        m_entries[it->second].id = id;
        return;
    }
    m_index[odFoldCase(key)] = m_entries.size();
    m_entries.push_back({key, id});
}

// Lets the object go without erasing it: the id is handed back, and the owner is cleared if it was
// this dictionary.
OdResult OdDbDictionary::remove(const std::string& key, OdDbObjectId& id)
{
    assertWriteEnabled();
    id = OdDbObjectId();
    auto it = m_index.find(odFoldCase(key));
    if (it == m_index.end()) return eKeyNotFound;
    size_t pos = it->second;
    // Copied out before the erase, which moves the following entries down by one. Their index
    // positions are then wrong until reindex has run.
    id = m_entries[pos].id;
    m_entries.erase(m_entries.begin() + static_cast<long>(pos));
    reindex();
    if (OdDbObject* o = id.rawObject(); o && o->ownerId() == objectId()) o->setOwnerId(OdDbObjectId());
    return eOk;
}
OdResult OdDbDictionary::remove(const std::string& key)
{
    OdDbObjectId id;
    return remove(key, id);
}
OdResult OdDbDictionary::remove(const OdDbObjectId& id)
{
    std::string k = nameAt(id);
    // setAt and setName refuse empty keys, so an empty name can serve as the sign that the id is
    // not here.
    if (k.empty()) return eKeyNotFound;
    return remove(k);
}
OdResult OdDbDictionary::setName(const std::string& oldKey, const std::string& newKey)
{
    assertWriteEnabled();
    if (newKey.empty()) return eInvalidKey;
    auto it = m_index.find(odFoldCase(oldKey));
    if (it == m_index.end()) return eKeyNotFound;
    auto other = m_index.find(odFoldCase(newKey));
    // Both keys may lead to the same entry, which allows a change of case alone.
    if (other != m_index.end() && other->second != it->second) return eDuplicateKey;
    m_entries[it->second].key = newKey;
    reindex();
    return eOk;
}
// Linear search. The first entry with the id answers, also when its object is erased.
std::string OdDbDictionary::nameAt(const OdDbObjectId& id) const
{
    assertReadEnabled();
    for (auto& e : m_entries)
        if (e.id == id) return e.key;
    return std::string();
}
// Leaves out objects that are merely listed here and owned elsewhere, so ownership goes by the
// object's owner id and not by the entry.
void OdDbDictionary::getOwnedIds(OdDbObjectIdArray& ids) const
{
    for (auto& e : m_entries)
        if (OdDbObject* o = e.id.rawObject(); o && o->ownerId() == objectId()) ids.push_back(e.id);
}

void OdDbDictionary::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("AcDbDictionary");
    if (m_hard) f->wrInt16(280, 1);
    f->wrInt16(281, m_merge);
    for (auto& e : m_entries) {
        // Skipped as a whole, so that a key does not go out without its id.
        if (e.id.isNull() || e.id.isErased()) continue;
        f->wrString(3, e.key);
        // The code follows the ownership kind, 360 for hard and 350 for soft. The reader accepts
        // either and takes the kind from group 280.
        f->wrObjectId(m_hard ? 360 : 350, e.id);
    }
}
OdResult OdDbDictionary::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    // A bag filer is read even without the subclass marker. For other filers a missing marker
    // means that there is nothing to read here, which is no error.
    if (!f->atSubclassData("AcDbDictionary") && f->filerType() != OdDb::kBagFiler) return eOk;
    std::string key;
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        // These codes open the next object, the next subclass or extended data. They go back to
        // the filer, so that whoever reads those parts finds them.
        if (c == 0 || c == 100 || c == -3 || c == 1001) {
            f->pushBackItem();
            break;
        }
        switch (c) {
        case 280:
            m_hard = f->rdInt16() != 0;
            break;
        case 281:
            m_merge = f->rdInt16();
            break;
        case 3:
            key = f->rdString();
            break;
        case 350:
        case 360: {
            OdDbObjectId id = f->rdObjectId();
            // A key counts for one id. It is cleared afterwards, so a second id without a key of
            // its own is ignored.
            if (!key.empty() && !id.isNull()) dbAddEntry(key, id);
            key.clear();
            break;
        }
        default:
            break;
        }
    }
    return f->filerStatus();
}
void OdDbDictionary::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    f->wrBool(m_hard);
    f->wrInt16(m_merge);
    // Counts null and erased entries too, as the loop writes them; the DXF form leaves both out.
    f->wrInt32(static_cast<int32_t>(m_entries.size()));
    for (auto& e : m_entries) {
        f->wrString(e.key);
        f->wrSoftOwnershipId(e.id);
    }
}
OdResult OdDbDictionary::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    m_hard = f->rdBool();
    m_merge = f->rdInt16();
    int32_t n = f->rdInt32();
    if (n < 0 || n > (1 << 26)) return eFilerError;
    // Gathered in a local list, so that a copy can read past the entries, which keeps the filer in
    // step, and then drop them.
    std::vector<Entry> es;
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) {
        Entry e;
        e.key = f->rdString();
        e.id = f->rdSoftOwnershipId();
        es.push_back(std::move(e));
    }
    // A copy does not share the original's entries.
    if (f->filerType() != OdDb::kCopyFiler) {
        m_entries = std::move(es);
        reindex();
    }
    return f->filerStatus();
}

void OdDbDictionaryWithDefault::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbDictionary::dxfOutFields(f);
    f->wrSubclassMarker("AcDbDictionaryWithDefault");
    f->wrObjectId(340, m_default);
}
OdResult OdDbDictionaryWithDefault::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbDictionary::dxfInFields(f);
    if (r != eOk) return r;
    // The base reader stops at a code 100 and pushes it back, which leaves this class's marker for
    // the test here.
    if (f->atSubclassData("AcDbDictionaryWithDefault") || f->filerType() == OdDb::kBagFiler) {
        for (;;) {
            int c = f->nextItem();
            if (c == OdDbDxfFiler::kEndOfFile) break;
            if (c == 340) {
                m_default = f->rdObjectId();
                continue;
            }
            // The first code other than 340 ends this section and goes back for the next reader.
            f->pushBackItem();
            break;
        }
    }
    return f->filerStatus();
}

OdSmartPtr<OdDbSymbolTable> odDbCreateSymbolTable(const std::string& n)
{
    // Folded first, so "layer" works as well. The comparisons below are in upper case and so
    // depend on odFoldCase folding upwards.
    std::string u = odFoldCase(n);
    if (u == "LAYER") return OdDbLayerTable::createObject();
    if (u == "LTYPE") return OdDbLinetypeTable::createObject();
    if (u == "STYLE") return OdDbTextStyleTable::createObject();
    if (u == "DIMSTYLE") return OdDbDimStyleTable::createObject();
    if (u == "APPID") return OdDbRegAppTable::createObject();
    if (u == "BLOCK_RECORD") return OdDbBlockTable::createObject();
    if (u == "VPORT") return OdDbViewportTable::createObject();
    if (u == "UCS") return OdDbUCSTable::createObject();
    if (u == "VIEW") return OdDbViewTable::createObject();
    return OdSmartPtr<OdDbSymbolTable>();
}

// Every class of the platform is registered at load, so lookups by name work at once.
void odDbRegisterClasses()
{
    // The calls to desc() are what matters; the array is not used afterwards, and the cast to void
    // below keeps the compiler quiet about it. A new class belongs in this list or in
    // odDbRegisterMoreClasses.
    OdRxClass* all[] = {OdRxObject::desc(),
                        OdRxClass::desc(),
                        OdGiDrawable::desc(),
                        OdDbObject::desc(),
                        OdDbEntity::desc(),
                        OdDbDatabase::desc(),
                        OdDbCurve::desc(),
                        OdDbLine::desc(),
                        OdDbPoint::desc(),
                        OdDbCircle::desc(),
                        OdDbArc::desc(),
                        OdDbPolyline::desc(),
                        OdDbText::desc(),
                        OdDbAttributeDefinition::desc(),
                        OdDbAttribute::desc(),
                        OdDbSequenceEnd::desc(),
                        OdDbBlockReference::desc(),
                        OdDbBlockBegin::desc(),
                        OdDbBlockEnd::desc(),
                        OdDbProxyObject::desc(),
                        OdDbProxyEntity::desc(),
                        OdDbSymbolTable::desc(),
                        OdDbSymbolTableRecord::desc(),
                        OdDbLayerTable::desc(),
                        OdDbLayerTableRecord::desc(),
                        OdDbLinetypeTable::desc(),
                        OdDbLinetypeTableRecord::desc(),
                        OdDbTextStyleTable::desc(),
                        OdDbTextStyleTableRecord::desc(),
                        OdDbDimStyleTable::desc(),
                        OdDbDimStyleTableRecord::desc(),
                        OdDbRegAppTable::desc(),
                        OdDbRegAppTableRecord::desc(),
                        OdDbBlockTable::desc(),
                        OdDbBlockTableRecord::desc(),
                        OdDbViewportTable::desc(),
                        OdDbViewportTableRecord::desc(),
                        OdDbUCSTable::desc(),
                        OdDbUCSTableRecord::desc(),
                        OdDbViewTable::desc(),
                        OdDbViewTableRecord::desc(),
                        OdDbAbstractViewTableRecord::desc(),
                        OdDbDictionary::desc(),
                        OdDbDictionaryWithDefault::desc(),
                        OdDbPlaceHolder::desc()};
    (void)all;
    odDbRegisterMoreClasses();
}
namespace {
// Setting this constant runs the registration during static initialisation, and the comma operator
// then yields true. The order of such initialisation between source files is not fixed, so code
// called from here must not count on the static objects of other files.
const bool s_registered = (odDbRegisterClasses(), true);
}
