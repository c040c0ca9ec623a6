// Symbol tables and their records.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/OdDbObject.h"

// Keeps the named records of a drawing (layers, linetypes, styles, blocks and others) in tables
// that map a case-folded name to a position in an ordered list of ids. A lookup goes first to a
// few recent names, then to the index, so a change to the list or to a name has to refresh both;
// that is why a rename calls back into the owning table. Records hold plain members, which static
// field tables describe to the DXF and DWG filers. Many accessors check that the object is open
// before they touch a member. Iterators walk a list of ids taken beforehand and pass over erased
// objects.
class OdDbSymbolTableRecord;
typedef OdSmartPtr<OdDbSymbolTableRecord> OdDbSymbolTableRecordPtr;

class OdDbSymbolTable : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbSymbolTable);

public:
    // Lookup without regard to case; erased records are found only with getErased.
    OdResult getAt(const std::string& name, OdDbObjectId& id, bool getErased = false) const;
    // getAt's answer when the name is one of those last found; false when it is not.
    bool getRecent(std::string_view name, OdDbObjectId& id) const
    {
        // Names are compared exactly, case included, so no folded copy is built: with "Walls" held
        // here, a request for "WALLS" goes on to the index. An erased record is refused, which
        // leaves getAt to look for a live one of the same name.
        for (const Recent& r : m_recent)
            if (r.at < m_records.size() && r.name == name && !m_records[r.at].isErased()) {
                id = m_records[r.at];
                return true;
            }
        return false;
    }
    // Drops the result code: a name that is unknown, or known only for an erased record, comes
    // back as a null id.
    OdDbObjectId getAt(const std::string& name) const
    {
        OdDbObjectId id;
        getAt(name, id);
        return id;
    }
    bool has(const std::string& name) const { return !getAt(name).isNull(); }
    // Linear search by id. An erased record still counts as present, unlike in the lookup by name.
    bool has(const OdDbObjectId& id) const;
    // Adds a record (to the database too when it is not in one yet); the name must be
    // valid and new (eDuplicateRecordName). The record stays open for write when added here.
    OdResult add(OdDbSymbolTableRecord* rec, OdDbObjectId* id = nullptr);
    // Records in order (erased ones too; check isErased).
    const std::vector<OdDbObjectId>& recordIds() const
    {
        assertReadEnabled();
        // Refers to the live list, so adding a record may invalidate iterators and references into
        // it; newIterator works on a copy.
        return m_records;
    }
    // Records in order, erased ones skipped.
    OdSmartPtr<class OdDbObjectIdIterator> newIterator() const;
    // Walks the list on every call and counts live records, so the result can be smaller than
    // recordIds().size().
    size_t numRecords() const;
    // Internal: a record was renamed, or is read by a reader.
    void reindex();
    void dbAppendId(const OdDbObjectId& id, const std::string& name);
    // Appends to the array without clearing it, and includes erased records.
    void getOwnedIds(OdDbObjectIdArray& ids) const override
    {
        ids.insert(ids.end(), m_records.begin(), m_records.end());
    }
    // The DXF table name ("LAYER" ...).
    std::string tableName() const;
    // The record class of the table.
    virtual OdRxClass* recordClass() const;

    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;

protected:
    // In order of addition. m_index and m_recent store positions in this list, so taking out or
    // inserting an id in the middle calls for a reindex.
    std::vector<OdDbObjectId> m_records;
    // One position per folded name. When a live and an erased record share a name, indexing
    // prefers the live one.
    std::unordered_map<std::string, size_t> m_index; // folded name -> position
    // The names last found, as asked, with the positions the index gave for them: a drawing's
    // entities name their few layers over and over. Cleared whenever the index changes.
    struct Recent {
        std::string name;
        // SIZE_MAX marks an empty slot: it fails the bounds test in getRecent before the name is
        // looked at.
        size_t at = SIZE_MAX;
    };
    // Mutable because the const getAt fills them; even a lookup writes to the table object.
    mutable Recent m_recent[4];
    // Counts on without a reset and is taken modulo 4, so the fifth name found overwrites the
    // first. Wrapping does no harm, as 4 divides the range of unsigned.
    mutable unsigned m_recentNext = 0;
    // Resets positions and leaves the names standing; a slot without a valid position is not
    // compared.
    void forgetRecent() const
    {
        for (Recent& r : m_recent) r.at = SIZE_MAX;
    }
};

// Base of the table records. setName goes through the owning table, which keeps names unique and
// the index right. Code that writes m_name directly bypasses both and has to see to a reindex
// itself.
class OdDbSymbolTableRecord : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbSymbolTableRecord);

public:
    const std::string& getName() const
    {
        assertReadEnabled();
        return m_name;
    }
    // Returns a copy, whereas the reference from getName shows later renames.
    std::string name() const { return getName(); }
    OdResult setName(const std::string& name);
    // Bits of group 70. What a bit means can depend on the record class: 4 is locked on a layer
    // but an external reference on a block.
    int16_t flags() const
    {
        assertReadEnabled();
        return m_flags70;
    }
    void setFlags(int16_t f)
    {
        assertWriteEnabled();
        m_flags70 = f;
    }
    // In DXF, bit 16 marks a record that depends on an external reference and bit 32 that the
    // reference was resolved, so flags of 48 make both tests true.
    bool isDependent() const { return m_flags70 & 16; }
    bool isResolved() const { return m_flags70 & 32; }

    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;
    // Null means that the class has no groups of its own beyond the base marker.
    const OdDbFieldTable* fieldTable() const override;

private:
    void reindexIfRenamed(const std::string& before);

public:
    // The static field tables take pointers to these members, and the filer hooks are free
    // functions that use them directly; both need public access.
    std::string m_name;
    int16_t m_flags70 = 0;
};

// Declares the record class ahead, then a table class whose one own method is recordClass, the
// class that add checks records against. Each use needs a matching ODDB_DEFINE_TABLE, which
// supplies the method. The typedef pastes the name: OdDbLayerTable gives OdDbLayerTablePtr.
#define ODDB_DECLARE_TABLE(Table, Record)                                                                              \
    class Record;                                                                                                      \
    class Table : public OdDbSymbolTable {                                                                             \
        ODRX_DECLARE_MEMBERS(Table);                                                                                   \
                                                                                                                       \
    public:                                                                                                            \
        OdRxClass* recordClass() const override;                                                                       \
    };                                                                                                                 \
    typedef OdSmartPtr<Table> Table##Ptr

ODDB_DECLARE_TABLE(OdDbLayerTable, OdDbLayerTableRecord);
ODDB_DECLARE_TABLE(OdDbLinetypeTable, OdDbLinetypeTableRecord);
ODDB_DECLARE_TABLE(OdDbTextStyleTable, OdDbTextStyleTableRecord);
ODDB_DECLARE_TABLE(OdDbDimStyleTable, OdDbDimStyleTableRecord);
ODDB_DECLARE_TABLE(OdDbRegAppTable, OdDbRegAppTableRecord);
ODDB_DECLARE_TABLE(OdDbBlockTable, OdDbBlockTableRecord);
ODDB_DECLARE_TABLE(OdDbViewportTable, OdDbViewportTableRecord);
ODDB_DECLARE_TABLE(OdDbUCSTable, OdDbUCSTableRecord);
ODDB_DECLARE_TABLE(OdDbViewTable, OdDbViewTableRecord);

// Colour and on/off state share m_color62: 3 is colour 3 switched on, -3 the same colour switched
// off. Zero has no sign to carry, so setColor and the DXF reader turn it into 7.
class OdDbLayerTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbLayerTableRecord);

public:
    // Off is kept as a negative colour index, as files carry it.
    bool isOff() const
    {
        assertReadEnabled();
        return m_color62 < 0;
    }
    void setIsOff(bool off);
    bool isFrozen() const
    {
        assertReadEnabled();
        return m_flags70 & 1;
    }
    void setIsFrozen(bool v)
    {
        assertWriteEnabled();
        // Touches bit 1 alone, so the lock and reference bits survive: thawing a layer with flags
        // 5 leaves 4, still locked.
        v ? m_flags70 |= 1 : m_flags70 &= ~1;
    }
    bool isLocked() const
    {
        assertReadEnabled();
        return m_flags70 & 4;
    }
    void setIsLocked(bool v)
    {
        assertWriteEnabled();
        v ? m_flags70 |= 4 : m_flags70 &= ~4;
    }
    bool isPlottable() const
    {
        assertReadEnabled();
        return m_plot;
    }
    void setIsPlottable(bool v)
    {
        assertWriteEnabled();
        m_plot = v;
    }
    OdCmColor color() const;
    // Strips the sign that means off, so a layer switched off still reports its colour.
    int16_t colorIndex() const
    {
        assertReadEnabled();
        return m_color62 < 0 ? -m_color62 : m_color62;
    }
    void setColor(const OdCmColor& c);
    void setColorIndex(int16_t aci);
    OdDbObjectId linetypeObjectId() const
    {
        assertReadEnabled();
        return m_ltype;
    }
    void setLinetypeObjectId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_ltype = id;
    }
    OdDb::LineWeight lineWeight() const
    {
        assertReadEnabled();
        return static_cast<OdDb::LineWeight>(m_lweight);
    }
    void setLineWeight(OdDb::LineWeight w)
    {
        assertWriteEnabled();
        m_lweight = static_cast<int16_t>(w);
    }
    const OdDbFieldTable* fieldTable() const override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;

public:
    int16_t m_color62 = 7;
    // Packed as 0xRRGGBB. A negative value means that no true colour is set and the index alone
    // counts.
    int32_t m_trueColor = -1; // 420 when set
    OdDbObjectId m_ltype;     // written as the linetype name (6)
    // Kept as int16_t rather than as the enum, because the field table files it as an Int16.
    int16_t m_lweight = OdDb::kLnWtByLwDefault;
    bool m_plot = true;
    OdDbObjectId m_plotStyle; // 390
};

// A line pattern as a list of elements. The pattern length is stored on its own and not summed
// from the dashes, so a caller who changes dashes sets it as well.
class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbLinetypeTableRecord);

public:
    // One element of the pattern. The fields from shapeNumber on describe an embedded shape or
    // text, and the DXF writer leaves them out when shapeFlags is 0.
    struct Dash {
        // By DXF convention positive is a stroke, negative a gap and zero a dot.
        double length = 0;
        int16_t shapeFlags = 0;  // 74
        int16_t shapeNumber = 0; // 75
        OdDbObjectId style;      // 340
        double scale = 1, rotation = 0, offX = 0, offY = 0;
        std::string text; // 9
    };
    const std::string& comments() const
    {
        assertReadEnabled();
        return m_descr;
    }
    void setComments(const std::string& s)
    {
        assertWriteEnabled();
        m_descr = s;
    }
    double patternLength() const
    {
        assertReadEnabled();
        return m_patternLength;
    }
    void setPatternLength(double l)
    {
        assertWriteEnabled();
        m_patternLength = l;
    }
    int numDashes() const
    {
        assertReadEnabled();
        return static_cast<int>(m_dashes.size());
    }
    // Gives 0 for an index out of range, which looks the same as a dot; compare with numDashes to
    // tell them apart.
    double dashLengthAt(int i) const
    {
        assertReadEnabled();
        return i >= 0 && i < numDashes() ? m_dashes[i].length : 0;
    }
    // Growing adds default elements (length 0, scale 1), shrinking drops them from the end, and a
    // negative count empties the list.
    void setNumDashes(int n)
    {
        assertWriteEnabled();
        m_dashes.resize(n < 0 ? 0 : n);
    }
    // An index out of range is ignored without notice, so set the number of dashes first.
    void setDashLengthAt(int i, double l)
    {
        assertWriteEnabled();
        if (i >= 0 && i < numDashes()) m_dashes[i].length = l;
    }
    const OdDbFieldTable* fieldTable() const override;

public:
    std::string m_descr;
    int16_t m_align = 65;
    double m_patternLength = 0;
    std::vector<Dash> m_dashes;
    // True between the start of a DXF read and its first dash, which then replaces the old pattern
    // instead of adding to it.
    bool m_readFresh = false;
};

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbTextStyleTableRecord);

public:
    double textSize() const
    {
        assertReadEnabled();
        return m_height;
    }
    void setTextSize(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    double xScale() const
    {
        assertReadEnabled();
        return m_width;
    }
    void setXScale(double w)
    {
        assertWriteEnabled();
        m_width = w;
    }
    double obliquingAngle() const
    {
        assertReadEnabled();
        return m_oblique;
    }
    void setObliquingAngle(double a)
    {
        assertWriteEnabled();
        m_oblique = a;
    }
    const std::string& fileName() const
    {
        assertReadEnabled();
        return m_font;
    }
    void setFileName(const std::string& s)
    {
        assertWriteEnabled();
        m_font = s;
    }
    const std::string& bigFontFileName() const
    {
        assertReadEnabled();
        return m_bigFont;
    }
    void setBigFontFileName(const std::string& s)
    {
        assertWriteEnabled();
        m_bigFont = s;
    }
    const OdDbFieldTable* fieldTable() const override;

public:
    // A height of 0 means by DXF convention that the style fixes none. m_lastHeight is a value of
    // its own, which setTextSize does not change.
    double m_height = 0, m_width = 1, m_oblique = 0, m_lastHeight = 2.5;
    int16_t m_genFlags = 0;
    std::string m_font = "txt", m_bigFont;
};

// Dimension style: its variables kept as groups by code (DIMSCALE 40, DIMASZ 41 ...).
class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbDimStyleTableRecord);

public:
    // One variable. There is a slot for each kind of value, and the group code decides which of
    // them the DXF writer uses.
    struct Var {
        int16_t code;
        double real;
        int32_t integer;
        std::string text;
        OdDbObjectId id;
    };
    // The default comes back only when the code is not stored at all. Kinds are not converted: a
    // variable set through setInt reads as 0 here, not as def.
    double getReal(int16_t code, double def = 0) const;
    int32_t getInt(int16_t code, int32_t def = 0) const;
    std::string getText(int16_t code) const;
    OdDbObjectId getId(int16_t code) const;
    void setReal(int16_t code, double v);
    void setInt(int16_t code, int32_t v);
    void setText(int16_t code, const std::string& v);
    void setId(int16_t code, const OdDbObjectId& v);
    // The defaults in these three serve reading alone. Nothing is stored, so a missing variable
    // also stays out of the written file.
    double dimscale() const { return getReal(40, 1.0); }
    double dimtxt() const { return getReal(140, 2.5); }
    double dimasz() const { return getReal(41, 2.5); }
    const OdDbFieldTable* fieldTable() const override;
    // Points into m_vars, so a setter that adds a variable may leave the pointer dangling.
    Var* find(int16_t code);
    const Var* find(int16_t code) const;

public:
    std::vector<Var> m_vars;
};

class OdDbRegAppTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbRegAppTableRecord);

public:
    const OdDbFieldTable* fieldTable() const override;
};

// Viewport, UCS and view records: the fields of their DXF layouts.
class OdDbAbstractViewTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbAbstractViewTableRecord);

public:
    // Viewports and views share these members but file them under different codes: the centre is
    // 12 in a viewport and 10 in a view, the direction 16 and 11.
    OdGePoint2d m_center;
    OdGeVector3d m_viewDir{0, 0, 1};
    OdGePoint3d m_target;
    double m_height = 1, m_aspect = 1, m_lens = 50, m_front = 0, m_back = 0, m_twist = 0;
    int16_t m_viewMode = 0, m_renderMode = 0;
};

class OdDbViewportTableRecord : public OdDbAbstractViewTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbViewportTableRecord);

public:
    const OdDbFieldTable* fieldTable() const override;
    OdGePoint2d m_lowerLeft{0, 0}, m_upperRight{1, 1}, m_snapBase, m_snapSpacing{10, 10}, m_gridSpacing{10, 10};
    double m_snapAngle = 0;
    int16_t m_circleSides = 1000, m_fastZoom = 1, m_ucsIcon = 3, m_snapOn = 0, m_gridOn = 0, m_snapStyle = 0,
            m_snapIsoPair = 0;
};

class OdDbViewTableRecord : public OdDbAbstractViewTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbViewTableRecord);

public:
    const OdDbFieldTable* fieldTable() const override;
    // Filed under 41, the code that a viewport record uses for m_aspect.
    double m_width = 1;
};

class OdDbUCSTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbUCSTableRecord);

public:
    OdGePoint3d origin() const
    {
        assertReadEnabled();
        return m_origin;
    }
    OdGeVector3d xAxis() const
    {
        assertReadEnabled();
        return m_xAxis;
    }
    OdGeVector3d yAxis() const
    {
        assertReadEnabled();
        return m_yAxis;
    }
    void setOrigin(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_origin = p;
    }
    // Stored as given: it is not normalised or made square to the Y axis here, so that is up to
    // the caller.
    void setXAxis(const OdGeVector3d& v)
    {
        assertWriteEnabled();
        m_xAxis = v;
    }
    void setYAxis(const OdGeVector3d& v)
    {
        assertWriteEnabled();
        m_yAxis = v;
    }
    const OdDbFieldTable* fieldTable() const override;

public:
    OdGePoint3d m_origin;
    OdGeVector3d m_xAxis{1, 0, 0}, m_yAxis{0, 1, 0};
};

class OdDbBlockBegin;
class OdDbBlockEnd;

// A block definition or a layout's space: an ordered list of entities framed by a begin and an end
// entity. The record must be in a database before entities can be appended, and list order is the
// order in which they come back.
class OdDbBlockTableRecord : public OdDbSymbolTableRecord {
    ODRX_DECLARE_MEMBERS(OdDbBlockTableRecord);

public:
    OdDbBlockTableRecord();
    // Appends an entity (adding it to the database); it stays open for write until closed.
    OdResult appendOdDbEntity(OdDbObjectId& id, OdDbEntity* ent);
    // Drops the result code; a null id is the sign that the append failed.
    OdDbObjectId appendOdDbEntity(OdDbEntity* ent)
    {
        OdDbObjectId id;
        appendOdDbEntity(id, ent);
        return id;
    }
    // Entities in order; erased ones are skipped unless asked for.
    OdDbObjectIdArray entityIds(bool withErased = false) const;
    // Counts erased entities too; use entityIds().size() for the live ones.
    size_t numEntities() const { return m_entities.size(); }
    bool hasAttributeDefinitions() const;
    // Entities in order, erased ones skipped.
    OdSmartPtr<class OdDbObjectIdIterator> newIterator() const;
    // True by flag bit 1 or by a leading asterisk, as in *U12. The layout test keeps names such as
    // *Model_Space from counting as anonymous through their asterisk.
    bool isAnonymous() const { return (m_flags70 & 1) || (!m_name.empty() && m_name[0] == '*' && !isLayout()); }
    bool isLayout() const;
    bool isModelSpace() const;
    bool isPaperSpace() const;
    bool isFromExternalReference() const { return m_flags70 & 4; }
    OdGePoint3d origin() const
    {
        assertReadEnabled();
        return m_origin;
    }
    void setOrigin(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_origin = p;
    }
    const std::string& comments() const
    {
        assertReadEnabled();
        return m_descr;
    }
    void setComments(const std::string& s)
    {
        assertWriteEnabled();
        m_descr = s;
    }
    const std::string& pathName() const
    {
        assertReadEnabled();
        return m_xrefPath;
    }
    void setPathName(const std::string& s)
    {
        assertWriteEnabled();
        m_xrefPath = s;
    }
    OdDbObjectId getLayoutId() const
    {
        assertReadEnabled();
        return m_layout;
    }
    void setLayoutId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_layout = id;
    }
    // Null until dbMakeBeginEnd has run or a reader has set the pair.
    OdDbObjectId blockBeginId() const { return m_begin; }
    OdDbObjectId blockEndId() const { return m_end; }
    // The BLOCK and ENDBLK entities are made when the record joins a database.
    void dbMakeBeginEnd();
    // A pair set here also stops a later dbMakeBeginEnd from making its own, since that returns
    // early once m_begin is set.
    void dbSetBeginEnd(const OdDbObjectId& b, const OdDbObjectId& e)
    {
        m_begin = b;
        m_end = e;
    }
    // Internal: readers add entities read with their owner set already.
    void dbAppendEntityId(const OdDbObjectId& id) { m_entities.push_back(id); }
    OdResult removeEntityId(const OdDbObjectId& id);
    void getOwnedIds(OdDbObjectIdArray& ids) const override;
    const OdDbFieldTable* fieldTable() const override;

public:
    OdGePoint3d m_origin;
    std::string m_descr, m_xrefPath;
    OdDbObjectId m_layout;
    int16_t m_insertUnits = 0, m_explodable = 1, m_scaleUniformly = 0;
    // May hold erased ids, which entityIds filters out; removeEntityId takes an id off the list.
    std::vector<OdDbObjectId> m_entities;
    OdDbObjectId m_begin, m_end;
};
typedef OdSmartPtr<OdDbBlockTableRecord> OdDbBlockTableRecordPtr;
typedef OdSmartPtr<OdDbLayerTableRecord> OdDbLayerTableRecordPtr;
typedef OdSmartPtr<OdDbLinetypeTableRecord> OdDbLinetypeTableRecordPtr;
typedef OdSmartPtr<OdDbTextStyleTableRecord> OdDbTextStyleTableRecordPtr;
typedef OdSmartPtr<OdDbDimStyleTableRecord> OdDbDimStyleTableRecordPtr;
typedef OdSmartPtr<OdDbRegAppTableRecord> OdDbRegAppTableRecordPtr;
typedef OdSmartPtr<OdDbViewportTableRecord> OdDbViewportTableRecordPtr;
typedef OdSmartPtr<OdDbUCSTableRecord> OdDbUCSTableRecordPtr;
typedef OdSmartPtr<OdDbViewTableRecord> OdDbViewTableRecordPtr;

// A new, empty table of a DXF table name ("LAYER", "BLOCK_RECORD" ...); null for others.
OdSmartPtr<OdDbSymbolTable> odDbCreateSymbolTable(const std::string& dxfTableName);

// Walks ids in order, skipping erased objects: records of a table, entities of a block.
class OdDbObjectIdIterator : public OdRxObject {
public:
    // Owns its list of ids, so records added during the walk neither disturb it nor appear in it.
    // The skip puts it on the first live id, ready for use before any step.
    explicit OdDbObjectIdIterator(std::vector<OdDbObjectId> ids) : m_ids(std::move(ids)) { skip(); }
    // Skips again from the front, as the first objects may have been erased since the last walk.
    void start()
    {
        m_pos = 0;
        skip();
    }
    bool done() const { return m_pos >= m_ids.size(); }
    // Whether an object is erased is tested when the walk reaches it, not when the list is made. A
    // step past the end does nothing.
    void step()
    {
        if (!done()) {
            ++m_pos;
            skip();
        }
    }
    // Null at the end. An object erased since the last move still gives its id here.
    OdDbObjectId objectId() const { return done() ? OdDbObjectId() : m_ids[m_pos]; }
    OdDbObjectId getRecordId() const { return objectId(); }
    OdDbObjectId entityId() const { return objectId(); }
    OdResult getObject(OdDbObject*& obj, OdDb::OpenMode mode) const { return odOpenObject(obj, objectId(), mode); }

private:
    void skip()
    {
        while (m_pos < m_ids.size() && (!m_ids[m_pos].isValid() || m_ids[m_pos].isErased())) ++m_pos;
    }
    std::vector<OdDbObjectId> m_ids;
    size_t m_pos = 0;
};
typedef OdSmartPtr<OdDbObjectIdIterator> OdDbObjectIdIteratorPtr;
typedef OdDbObjectIdIterator OdDbSymbolTableIterator;
typedef OdDbObjectIdIterator OdDbBlockTableRecordIterator;
typedef OdDbObjectIdIteratorPtr OdDbSymbolTableIteratorPtr;
typedef OdDbObjectIdIteratorPtr OdDbBlockTableRecordIteratorPtr;

// Hands over the full list, erased records included, and leaves the filtering to the iterator.
inline OdDbObjectIdIteratorPtr odDbNewIterator(const OdDbSymbolTable* t)
{
    return OdDbObjectIdIteratorPtr(new OdDbObjectIdIterator(t->recordIds()));
}
// entityIds has dropped the erased entities already; the iterator's own test catches those erased
// during the walk.
inline OdDbObjectIdIteratorPtr odDbNewIterator(const OdDbBlockTableRecord* b)
{
    return OdDbObjectIdIteratorPtr(new OdDbObjectIdIterator(b->entityIds()));
}

// Defined down here because making an iterator needs its complete class, which is only declared
// ahead where newIterator is declared.
inline OdDbObjectIdIteratorPtr OdDbSymbolTable::newIterator() const { return odDbNewIterator(this); }
inline OdDbObjectIdIteratorPtr OdDbBlockTableRecord::newIterator() const { return odDbNewIterator(this); }
