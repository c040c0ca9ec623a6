// The drawing database: handles, ids, tables, dictionaries, header variables.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/OdDbEntityIndex.h"
#include "db/OdDbObject.h"
#include "db/OdDbUndo.h"

class OdDbDatabase;
class OdDbDictionary;
class OdDbSymbolTable;
class OdDbBlockTableRecord;

class OdDbDatabaseReactor : public OdRxObject {
public:
    virtual void objectAppended(const OdDbDatabase*, const OdDbObject*) {}
    virtual void objectUnAppended(const OdDbDatabase*, const OdDbObject*) {}
    virtual void objectReAppended(const OdDbDatabase*, const OdDbObject*) {}
    virtual void objectOpenedForModify(const OdDbDatabase*, const OdDbObject*) {}
    virtual void objectModified(const OdDbDatabase*, const OdDbObject*) {}
    virtual void objectErased(const OdDbDatabase*, const OdDbObject*, bool /*erased*/) {}
    virtual void headerSysVarWillChange(const OdDbDatabase*, const std::string&) {}
    virtual void headerSysVarChanged(const OdDbDatabase*, const std::string&) {}
    virtual void goodbye(const OdDbDatabase*) {}
};

// One group of a header variable.
struct OdDbHeaderGroup {
    int16_t code = 0;
    double v[3] = {0, 0, 0}; // real or point
    int64_t i = 0;           // integer
    std::string s;           // text or handle
    static OdDbHeaderGroup real(int16_t c, double d)
    {
        OdDbHeaderGroup g;
        g.code = c;
        g.v[0] = d;
        return g;
    }
    static OdDbHeaderGroup integer(int16_t c, int64_t n)
    {
        OdDbHeaderGroup g;
        g.code = c;
        g.i = n;
        return g;
    }
    static OdDbHeaderGroup text(int16_t c, std::string t)
    {
        OdDbHeaderGroup g;
        g.code = c;
        g.s = std::move(t);
        return g;
    }
    static OdDbHeaderGroup point(int16_t c, const OdGePoint3d& p)
    {
        OdDbHeaderGroup g;
        g.code = c;
        g.v[0] = p.x;
        g.v[1] = p.y;
        g.v[2] = p.z;
        return g;
    }
};
typedef std::vector<OdDbHeaderGroup> OdDbHeaderValue;

class OdDbDatabase : public OdRxObject {
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    // A new database with the standard tables and records (or empty when initialize is false,
    // for a reader that brings its own).
    explicit OdDbDatabase(bool initialize = true);
    ~OdDbDatabase() override;
    static OdSmartPtr<OdDbDatabase> createObject(bool initialize = true);
    OdDbDatabase(const OdDbDatabase&) = delete;
    OdDbDatabase& operator=(const OdDbDatabase&) = delete;

    // Handles and ids.
    OdDbHandle handseed() const { return OdDbHandle(m_seed); }
    // Raises the seed (never lowers it: handles are never reused).
    void setHandseed(OdDbHandle h)
    {
        if (h.value() > m_seed) m_seed = h.value();
    }
    // The id of a handle; with createIfNotFound an empty stub is made (forward references).
    OdDbObjectId getOdDbObjectId(const OdDbHandle& h, bool createIfNotFound = false);
    // Adds an object (given a new handle, or the handle given, which must be unused);
    // it is open for write until closed.
    OdDbObjectId addOdDbObject(OdDbObject* obj, const OdDbObjectId& ownerId = OdDbObjectId::kNull,
                               const OdDbHandle& handle = OdDbHandle());
    // Objects in handle order (every stub with an object).
    void forEachObject(const std::function<void(const OdDbObjectId&)>& f) const;
    size_t numObjects() const { return m_numObjects; }
    bool ownsStub(const OdDbStub* s) const;

    // Tables and dictionaries.
    OdDbObjectId getBlockTableId() const { return m_blockTable; }
    OdDbObjectId getLayerTableId() const { return m_layerTable; }
    OdDbObjectId getLinetypeTableId() const { return m_ltypeTable; }
    OdDbObjectId getTextStyleTableId() const { return m_styleTable; }
    OdDbObjectId getDimStyleTableId() const { return m_dimstyleTable; }
    OdDbObjectId getRegAppTableId() const { return m_appidTable; }
    OdDbObjectId getViewportTableId() const { return m_vportTable; }
    OdDbObjectId getUCSTableId() const { return m_ucsTable; }
    OdDbObjectId getViewTableId() const { return m_viewTable; }
    OdDbObjectId getNamedObjectsDictionaryId() const { return m_nod; }
    OdDbObjectId getModelSpaceId() const { return m_modelSpace; }
    OdDbObjectId getPaperSpaceId() const { return m_paperSpace; }
    OdDbObjectId getLayerZeroId() const { return m_layer0; }
    OdDbObjectId getLinetypeByLayerId() const { return m_ltByLayer; }
    OdDbObjectId getLinetypeByBlockId() const { return m_ltByBlock; }
    OdDbObjectId getLinetypeContinuousId() const { return m_ltContinuous; }
    OdDbObjectId getTextStyleStandardId() const;
    OdDbObjectId getDimStyleStandardId() const;
    OdDbObjectId getRegAppAcadId() const;
    // The image dictionary ("ACAD_IMAGE_DICT" in the named-objects dictionary), made on demand.
    OdDbObjectId getImageDictionaryId(bool createIfNotFound = true);
    // Tables by their DXF name ("LAYER", "LTYPE", "BLOCK_RECORD" ...).
    OdDbObjectId getSymbolTableId(const std::string& dxfTableName) const;
    // Record lookup, without regard to case: null when absent.
    OdDbObjectId getSymbolTableRecordId(const OdDbObjectId& tableId, const std::string& name) const;
    OdDbObjectId getLayerId(const std::string& name) const { return getSymbolTableRecordId(m_layerTable, name); }
    OdDbObjectId getLinetypeId(const std::string& name) const { return getSymbolTableRecordId(m_ltypeTable, name); }
    OdDbObjectId getBlockId(const std::string& name) const { return getSymbolTableRecordId(m_blockTable, name); }
    OdDbObjectId getRegAppId(const std::string& name) const { return getSymbolTableRecordId(m_appidTable, name); }
    // Adds an APPID record when absent; its id.
    OdDbObjectId registerApp(const std::string& name);
    // A new layer with default properties when absent (as readers and entity lists do).
    OdDbObjectId getOrCreateLayer(const std::string& name);
    // Name of the next anonymous block of a kind: "*U" gives "*U1", "*U2" ... (a counter per
    // prefix, never reusing a name in the table).
    std::string nextAnonymousBlockName(const std::string& prefix);
    // Tables may be replaced by a reader that brings its own.
    void setTableIds(const std::string& dxfTableName, const OdDbObjectId& id);
    void setNamedObjectsDictionaryId(const OdDbObjectId& id) { m_nod = id; }
    void setModelSpaceId(const OdDbObjectId& id) { m_modelSpace = id; }
    void setPaperSpaceId(const OdDbObjectId& id) { m_paperSpace = id; }
    void resolveStandardIds();

    // Header variables, kept generically by name (without "$", upper case), in order.
    const OdDbHeaderValue* headerVar(const std::string& name) const;
    void setHeaderVar(const std::string& name, OdDbHeaderValue value);
    // Removes a variable (an undo of the step that made it); the change reactors are told.
    void removeHeaderVar(const std::string& name);
    const std::vector<std::string>& headerVarNames() const { return m_hdrOrder; }
    double getHeaderDouble(const std::string& name, double def = 0) const;
    int64_t getHeaderInt(const std::string& name, int64_t def = 0) const;
    std::string getHeaderString(const std::string& name, const std::string& def = "") const;
    OdGePoint3d getHeaderPoint(const std::string& name, const OdGePoint3d& def = OdGePoint3d()) const;
    void setHeaderDouble(const std::string& name, double v, int16_t code = 40);
    void setHeaderInt(const std::string& name, int64_t v, int16_t code = 70);
    void setHeaderString(const std::string& name, const std::string& v, int16_t code = 1);
    void setHeaderPoint(const std::string& name, const OdGePoint3d& p, int16_t code = 10);

    // The variables the module reads.
    int16_t getINSUNITS() const { return static_cast<int16_t>(getHeaderInt("INSUNITS", 4)); }
    void setINSUNITS(int16_t v) { setHeaderInt("INSUNITS", v); }
    OdGePoint3d getEXTMIN() const { return getHeaderPoint("EXTMIN"); }
    OdGePoint3d getEXTMAX() const { return getHeaderPoint("EXTMAX"); }
    void setEXTMIN(const OdGePoint3d& p) { setHeaderPoint("EXTMIN", p); }
    void setEXTMAX(const OdGePoint3d& p) { setHeaderPoint("EXTMAX", p); }
    int16_t getLUNITS() const { return static_cast<int16_t>(getHeaderInt("LUNITS", 2)); }
    int16_t getLUPREC() const { return static_cast<int16_t>(getHeaderInt("LUPREC", 4)); }
    int16_t getAUNITS() const { return static_cast<int16_t>(getHeaderInt("AUNITS", 0)); }
    int16_t getAUPREC() const { return static_cast<int16_t>(getHeaderInt("AUPREC", 0)); }
    double getANGBASE() const { return getHeaderDouble("ANGBASE", 0); }
    bool getANGDIR() const { return getHeaderInt("ANGDIR", 0) != 0; }
    bool getTILEMODE() const { return getHeaderInt("TILEMODE", 1) != 0; }
    void setTILEMODE(bool v) { setHeaderInt("TILEMODE", v ? 1 : 0); }
    double getLTSCALE() const { return getHeaderDouble("LTSCALE", 1.0); }
    double getTEXTSIZE() const { return getHeaderDouble("TEXTSIZE", 2.5); }
    double getELEVATION() const { return getHeaderDouble("ELEVATION", 0); }
    OdDbObjectId getCLAYER() const;
    OdResult setCLAYER(const OdDbObjectId& layer);
    OdDbObjectId clayer() const { return getCLAYER(); }
    OdDbObjectId getCELTYPE() const;
    OdCmColor getCECOLOR() const;
    OdDbObjectId getTEXTSTYLE() const;
    OdDbObjectId getDIMSTYLE() const;

    // Changes since load.
    bool isModified() const { return m_modified; }
    void setModified(bool v = true) { m_modified = v; }

    // The undo history of the drawing: U, UNDO and REDO of the host replay it.
    OdDbUndoHistory& undoHistory() { return *m_undo; }
    const OdDbUndoHistory& undoHistory() const { return *m_undo; }

    // Reactors.
    void addReactor(OdDbDatabaseReactor* r);
    void removeReactor(OdDbDatabaseReactor* r);
    // Internal: sent by objects.
    void fireObjectAppended(const OdDbObject* o);
    void fireObjectModified(const OdDbObject* o);
    void fireObjectOpenedForModify(const OdDbObject* o);
    void fireObjectErased(const OdDbObject* o, bool erased);
    void fireHeaderWillChange(const std::string& name);
    void fireHeaderChanged(const std::string& name);

    // The entities of model and paper space by type, layer and plan box.
    OdDbEntityIndex& entityIndex() { return *m_index; }

private:
    OdDbStub* stubFor(uint64_t h, bool create);
    void initialize();

    uint64_t m_seed = 1;
    size_t m_numObjects = 0;
    // Handle -> stub, the stubs themselves in pages of 1024 (stable addresses; a slot is in
    // use when its handle is set): dense handles cost the stub and nothing else.
    std::unordered_map<uint64_t, std::unique_ptr<OdDbStub[]>> m_pages;
    // The page last found: handles come mostly in runs.
    uint64_t m_lastPage = ~uint64_t(0);
    OdDbStub* m_lastPageStubs = nullptr;
    // The page before the last: a reader alternates between its objects' handles and their
    // owner's, which lie on another page.
    uint64_t m_otherPage = ~uint64_t(0);
    OdDbStub* m_otherPageStubs = nullptr;
    // What an added object needs (kAdd* bits) for the classes last added: a drawing mixes a few
    // kinds, whose classes then need not be asked again.
    struct AddKinds {
        const OdRxClass* cls = nullptr;
        uint64_t generation = 0;
        unsigned kinds = 0;
    };
    AddKinds m_addKinds[8];
    unsigned m_addNext = 0;
    // Whether the class of the table last looked in is a symbol table's.
    mutable const OdRxClass* m_lookupClass = nullptr;
    mutable uint64_t m_lookupGeneration = 0;
    mutable bool m_lookupIsTable = false;
    std::vector<OdDbDatabaseReactor*> m_reactors;
    std::unordered_map<std::string, OdDbHeaderValue> m_hdr;
    std::vector<std::string> m_hdrOrder;
    std::unordered_map<std::string, int> m_anonCounters;
    bool m_modified = false;
    std::unique_ptr<OdDbEntityIndex> m_index = std::make_unique<OdDbEntityIndex>(this);
    std::unique_ptr<OdDbUndoHistory> m_undo;
    OdDbObjectId m_blockTable, m_layerTable, m_ltypeTable, m_styleTable, m_dimstyleTable, m_appidTable, m_vportTable,
        m_ucsTable, m_viewTable, m_nod, m_modelSpace, m_paperSpace, m_layer0, m_ltByLayer, m_ltByBlock, m_ltContinuous;
};
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

// Text comparison without regard to case, folding accented Latin letters too.
std::string odFoldCase(const std::string& s);
bool odEqualNoCase(const std::string& a, const std::string& b);

// Copies entities into a block (of the same database or another): each through the
// binary filer, with its owned sub-entities (attributes, vertices, end markers). The
// copies are closed; newIds receives their ids in order. Entities that cannot be
// opened are skipped (eWasErased and the like is returned at the end).
OdResult odDbDeepCloneInto(const OdDbObjectIdArray& ids, const OdDbObjectId& ownerBlockId,
                           OdDbObjectIdArray* newIds = nullptr);
