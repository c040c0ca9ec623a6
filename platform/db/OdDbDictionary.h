// Dictionaries: ordered entries with keys looked up without regard to case.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "db/OdDbObject.h"

class OdDbDictionary;
typedef OdSmartPtr<OdDbDictionary> OdDbDictionaryPtr;

class OdDbDictionaryIterator : public OdRxObject {
public:
    OdDbDictionaryIterator(const OdDbDictionary* d);
    bool done() const;
    bool next();
    std::string name() const;
    OdDbObjectId objectId() const;
    OdResult getObject(OdDbObject*& obj, OdDb::OpenMode mode) const;

private:
    void skipErased();
    const OdDbDictionary* m_dict;
    size_t m_pos = 0;
};
typedef OdSmartPtr<OdDbDictionaryIterator> OdDbDictionaryIteratorPtr;

class OdDbDictionary : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbDictionary);

public:
    struct Entry {
        std::string key;
        OdDbObjectId id;
    };
    // eKeyNotFound when absent, eWasErased when the entry's object is erased.
    OdResult getAt(const std::string& key, OdDbObjectId& id) const;
    OdDbObjectId getAt(const std::string& key) const
    {
        OdDbObjectId id;
        getAt(key, id);
        return id;
    }
    OdResult getAt(const std::string& key, OdDbObject*& obj, OdDb::OpenMode mode) const;
    bool has(const std::string& key) const;
    bool has(const OdDbObjectId& id) const;
    // Adds or replaces the entry; an object not yet in the database is added to it, owned
    // by this dictionary (it is then open for write until closed). A replaced hard-owned
    // object is erased.
    OdResult setAt(const std::string& key, OdDbObject* obj, OdDbObjectId& id);
    OdDbObjectId setAt(const std::string& key, OdDbObject* obj)
    {
        OdDbObjectId id;
        setAt(key, obj, id);
        return id;
    }
    // Removes the entry (the object stays, without an owner); eKeyNotFound when absent.
    OdResult remove(const std::string& key);
    OdResult remove(const std::string& key, OdDbObjectId& id);
    OdResult remove(const OdDbObjectId& id);
    OdResult setName(const std::string& oldKey, const std::string& newKey);
    std::string nameAt(const OdDbObjectId& id) const;
    uint32_t numEntries() const;
    OdDbDictionaryIteratorPtr newIterator() const
    {
        return OdDbDictionaryIteratorPtr(new OdDbDictionaryIterator(this));
    }
    const std::vector<Entry>& entries() const
    {
        assertReadEnabled();
        return m_entries;
    }
    bool isTreatElementsAsHard() const
    {
        assertReadEnabled();
        return m_hard;
    }
    void setTreatElementsAsHard(bool v)
    {
        assertWriteEnabled();
        m_hard = v;
    }
    int16_t mergeStyle() const
    {
        assertReadEnabled();
        return m_merge;
    }
    void setMergeStyle(int16_t s)
    {
        assertWriteEnabled();
        m_merge = s;
    }
    void getOwnedIds(OdDbObjectIdArray& ids) const override;
    // Internal: a reader adds an entry whose object may not be read yet.
    void dbAddEntry(const std::string& key, const OdDbObjectId& id);

    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;
    OdResult dwgInFields(OdDbDwgFiler* f) override;
    void dwgOutFields(OdDbDwgFiler* f) const override;

private:
    void reindex();
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
    bool m_hard = false;
    int16_t m_merge = 1;
};

// The dictionary with a default entry (group 340), as the module's settings may use.
class OdDbDictionaryWithDefault : public OdDbDictionary {
    ODRX_DECLARE_MEMBERS(OdDbDictionaryWithDefault);

public:
    OdDbObjectId defaultId() const { return m_default; }
    void setDefaultId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_default = id;
    }
    OdResult dxfInFields(OdDbDxfFiler* f) override;
    void dxfOutFields(OdDbDxfFiler* f) const override;

private:
    OdDbObjectId m_default;
};

// An object of a class that is not registered: its type name, class data and every
// group of its own data as read, written back unchanged.
class OdDbProxyObject;

// ACDBPLACEHOLDER: an object with no data of its own (the "Normal" plot style).
class OdDbPlaceHolder : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbPlaceHolder);
};
typedef OdSmartPtr<OdDbPlaceHolder> OdDbPlaceHolderPtr;
