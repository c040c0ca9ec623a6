// A drawing bound to the current document, with the settings classes registered, and helpers
// that build binary and group-coded object data by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbFiler.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"

// The support files of these tests.
inline const std::string kProjectFixtures = std::string(EDFX_SOURCE_DIR) + "/tests/projectdata/fixtures";

class SettingsDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        db = OdDbDatabase::createObject();
        gcDocManager->curDocument()->setDatabase(db.get());
        gchSetSupportPath("");
    }
    void TearDown() override
    {
        gcDocManager->curDocument()->setDatabase(nullptr);
        gchSetSupportPath("");
        session.reset();
    }

    // Id of an entry of the named-objects dictionary (null when absent).
    OdDbObjectId nodEntry(const char* key) const
    {
        OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForRead);
        return nod->has(key) ? nod->getAt(key) : OdDbObjectId();
    }
    // Keys of a sub-dictionary of the named-objects dictionary, in order.
    std::vector<std::string> subKeys(const char* key) const
    {
        std::vector<std::string> keys;
        OdDbObjectId id = nodEntry(key);
        if (id.isNull()) return keys;
        OdDbObjectPointer<OdDbDictionary> sub(id, OdDb::kForRead);
        for (const auto& e : sub->entries()) keys.push_back(e.key);
        return keys;
    }
    const std::string& out() const { return session->output(); }

    std::unique_ptr<gch::ScriptedSession> session;
    OdSmartPtr<OdDbDatabase> db;
};

// Binary object data: the platform's common part, then what `fields` writes; ready to read.
template <class T, class Fields>
void makeDwgData(OdDbMemDwgFiler& filer, Fields fields)
{
    OdSmartPtr<T> proto = T::createObject();
    proto->OdDbObject::dwgOutFields(&filer);
    fields(filer);
    filer.rewind();
}

// Group-coded object data built the same way; the caller releases the list.
template <class T, class Fields>
resbuf* makeDxfData(OdDbDatabase* db, Fields fields)
{
    OdSmartPtr<T> proto = T::createObject();
    OdDbResbufDxfFiler w(db);
    proto->OdDbObject::dxfOutFields(&w);
    fields(w);
    return w.takeList();
}

// Reads a list into a new object.
template <class T>
OdSmartPtr<T> readDxf(OdDbDatabase* db, const resbuf* list, OdResult* status = nullptr)
{
    OdSmartPtr<T> obj = T::createObject();
    OdDbResbufDxfFiler r(db);
    r.setReadList(list);
    OdResult s = obj->dxfInFields(&r);
    if (status) *status = s;
    return obj;
}

// An object written and read back through the group-coded filer.
template <class T>
OdSmartPtr<T> dxfRoundTrip(OdDbDatabase* db, const T* source)
{
    OdDbResbufDxfFiler w(db);
    source->dxfOutFields(&w);
    resbuf* list = w.takeList();
    OdSmartPtr<T> copy = readDxf<T>(db, list);
    odutRelRb(list);
    return copy;
}

// The same through the binary filer.
template <class T>
OdSmartPtr<T> dwgRoundTrip(const T* source, OdResult* status = nullptr)
{
    OdDbMemDwgFiler f;
    source->dwgOutFields(&f);
    f.rewind();
    OdSmartPtr<T> copy = T::createObject();
    OdResult s = copy->dwgInFields(&f);
    if (status) *status = s;
    return copy;
}
