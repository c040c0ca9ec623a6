// The host application services (the working database) and the exchange between the host's
// current view and the viewport table's "*Active" record, and the current floating viewport.
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities2.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/sysvars.h"

OdDbDatabase* GcDbHostApplicationServices::workingDatabase() const { return gchWorkingDatabase(); }

void GcDbHostApplicationServices::setWorkingDatabase(OdDbDatabase* db) { gchSetWorkingDatabase(db); }

GcDbHostApplicationServices* gcdbHostApplicationServices()
{
    static GcDbHostApplicationServices services;
    return &services;
}

namespace {

OdDbObjectId activeRecord(OdDbDatabase* db)
{
    return db ? db->getSymbolTableRecordId(db->getViewportTableId(), "*Active") : OdDbObjectId();
}

}  // namespace

int gcedVports2VportTableRecords()
{
    OdDbObjectPointer<OdDbViewportTableRecord> rec(activeRecord(gchWorkingDatabase()), OdDb::kForWrite);
    if (!rec.object())
        return RTERROR;
    double d[3], c[3], t[3];
    gch::sysVarPoint("VIEWDIR", d);
    gch::sysVarPoint("VIEWCTR", c);
    gch::sysVarPoint("TARGET", t);
    rec->m_viewDir = OdGeVector3d(d[0], d[1], d[2]);
    rec->m_center = OdGePoint2d(c[0], c[1]);
    rec->m_target = OdGePoint3d(t[0], t[1], t[2]);
    rec->m_height = gch::sysVarReal("VIEWSIZE");
    rec->m_lens = gch::sysVarReal("LENSLENGTH");
    rec->m_twist = gch::sysVarReal("VIEWTWIST");
    rec->m_viewMode = static_cast<int16_t>(gch::sysVarInt("VIEWMODE"));
    return RTNORM;
}

int gcedVportTableRecords2Vports()
{
    OdDbObjectPointer<OdDbViewportTableRecord> rec(activeRecord(gchWorkingDatabase()), OdDb::kForRead);
    if (!rec.object())
        return RTERROR;
    if (rec->m_viewDir.isZeroLength() || rec->m_height <= 0 || rec->m_lens <= 0) {
        rec.close();
        return RTERROR;  // a record no view can be made of
    }
    const double d[3] = {rec->m_viewDir.x, rec->m_viewDir.y, rec->m_viewDir.z};
    const double c[3] = {rec->m_center.x, rec->m_center.y, 0};
    const double t[3] = {rec->m_target.x, rec->m_target.y, rec->m_target.z};
    const double height = rec->m_height, lens = rec->m_lens, twist = rec->m_twist;
    const int mode = rec->m_viewMode;
    rec.close();
    gch::setSysVarPoint("VIEWDIR", d);
    gch::setSysVarPoint("VIEWCTR", c);
    gch::setSysVarPoint("TARGET", t);
    gch::setSysVarReal("VIEWSIZE", height);
    gch::setSysVarReal("LENSLENGTH", lens);
    gch::setSysVarReal("VIEWTWIST", twist);
    gch::setSysVarInt("VIEWMODE", mode);
    return RTNORM;
}

OdDbObjectId gcedGetCurViewportObjectId()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db || gch::sysVarInt("TILEMODE") != 0)
        return OdDbObjectId();
    const int cvport = gch::sysVarInt("CVPORT");
    OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForRead);
    if (!ps.object())
        return OdDbObjectId();
    for (const OdDbObjectId& id : ps->entityIds()) {
        OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
        if (vp.object() && vp->m_id == cvport)
            return id;
    }
    return OdDbObjectId();
}
