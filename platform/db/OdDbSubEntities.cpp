// Sub-entities handed over by file readers.
#include "db/OdDbEntities.h"

// Sorts the sub-entities that a reader hands over into their owner: attributes or vertices are
// appended in call order, and a sequence end replaces the one held. An unresolved id or any other
// class gives false, and nothing is stored.
bool OdDbBlockReference::dbAddSubEntity(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    if (!o) return false;
    if (OdDbAttribute::cast(o)) {
        m_attribs.push_back(id);
        return true;
    }
    if (OdDbSequenceEnd::cast(o)) {
        m_seqend = id;
        return true;
    }
    return false;
}

bool OdDb2dPolyline::dbAddSubEntity(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    if (!o) return false;
    if (OdDb2dVertex::cast(o)) {
        m_vertices.push_back(id);
        return true;
    }
    if (OdDbSequenceEnd::cast(o)) {
        m_seqend = id;
        return true;
    }
    return false;
}
