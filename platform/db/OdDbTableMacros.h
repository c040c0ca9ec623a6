// Definition of the table-driven filer members of an entity kind.
#pragma once
#include "db/OdDbFields.h"

// Generates the filer members of an entity class from a list of field tables. levels() builds the
// list once, on first use, and the readers and writers share it, so a table added there takes part
// in DXF and DWG alike. DXF reading takes the common part first and then hands all levels to
// odDbReadLevels together, while the other three go table by table after the base class. DWG
// values carry no group codes, so the order of the tables is part of the data format. The class
// must declare levels() static: the const writers call it, and its definition is not const.
#define ODDB_DEFINE_TABLE_MEMBERS(Class, ...)                                                                          \
    const std::vector<const OdDbFieldTable*>& Class::levels()                                                          \
    {                                                                                                                  \
        static const std::vector<const OdDbFieldTable*> l{__VA_ARGS__};                                                \
        return l;                                                                                                      \
    }                                                                                                                  \
    OdResult Class::dxfInFields(OdDbDxfFiler* f)                                                                       \
    {                                                                                                                  \
        assertWriteEnabled();                                                                                          \
        OdResult r = dxfInCommon(f);                                                                                   \
        if (r != eOk) return r;                                                                                        \
        return odDbReadLevels(this, levels(), f);                                                                      \
    }                                                                                                                  \
    void Class::dxfOutFields(OdDbDxfFiler* f) const                                                                    \
    {                                                                                                                  \
        OdDbObject::dxfOutFields(f);                                                                                   \
        for (const OdDbFieldTable* t : levels()) odDbWriteFields(this, *t, f);                                         \
    }                                                                                                                  \
    OdResult Class::dwgInFields(OdDbDwgFiler* f)                                                                       \
    {                                                                                                                  \
        OdResult r = OdDbObject::dwgInFields(f);                                                                       \
        if (r != eOk) return r;                                                                                        \
        for (const OdDbFieldTable* t : levels()) odDbReadFieldsDwg(this, *t, f);                                       \
        return f->filerStatus();                                                                                       \
    }                                                                                                                  \
    void Class::dwgOutFields(OdDbDwgFiler* f) const                                                                    \
    {                                                                                                                  \
        OdDbObject::dwgOutFields(f);                                                                                   \
        for (const OdDbFieldTable* t : levels()) odDbWriteFieldsDwg(this, *t, f);                                      \
    }
