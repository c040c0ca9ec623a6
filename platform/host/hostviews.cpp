// The host application services (the working database); the exchange between the host's
// current view and the viewport table's "*Active" record; the current floating viewport; the
// named views of -VIEW.
#include <cmath>
#include <map>
#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

// Moves the view between three places: the host's view variables, the "*Active" viewport record
// and the named records of the view table. ViewValues is the common form on the way from a record
// to the variables, and storeCurrentView goes the other way directly. The exchange functions and
// the -VIEW command act on the working database, while takeSavedView fills the variables of a
// given document from a given database. Records are read into a copy and closed before the
// variables are set.
OdDbDatabase* GcDbHostApplicationServices::workingDatabase() const { return gchWorkingDatabase(); }

void GcDbHostApplicationServices::setWorkingDatabase(OdDbDatabase* db) { gchSetWorkingDatabase(db); }

// One object is created on the first call and shared by all later ones; callers must not delete
// it.
GcDbHostApplicationServices* gcdbHostApplicationServices()
{
    static GcDbHostApplicationServices services;
    return &services;
}

namespace {

// The values of a view: of a view or viewport record, or the host's current one.
struct ViewValues {
    double dir[3], center[3], target[3];
    double height, lens, twist;
    int mode;
};

// A record's view (a lens of 0 is the default 50).
ViewValues viewOf(const OdDbAbstractViewTableRecord* rec)
{
    // Record centres are flat, so the third number is set to 0 for the point variable. A negative
    // lens is replaced by 50 as well, not only 0.
    return {{rec->m_viewDir.x, rec->m_viewDir.y, rec->m_viewDir.z},
            {rec->m_center.x, rec->m_center.y, 0},
            {rec->m_target.x, rec->m_target.y, rec->m_target.z},
            rec->m_height,
            rec->m_lens > 0 ? rec->m_lens : 50,
            rec->m_twist,
            rec->m_viewMode};
}

// Takes plain values rather than a record, so that callers can close theirs first.
void setCurrentView(const ViewValues& v)
{
    gch::setSysVarPoint("VIEWDIR", v.dir);
    gch::setSysVarPoint("VIEWCTR", v.center);
    gch::setSysVarPoint("TARGET", v.target);
    gch::setSysVarReal("VIEWSIZE", v.height);
    gch::setSysVarReal("LENSLENGTH", v.lens);
    gch::setSysVarReal("VIEWTWIST", v.twist);
    gch::setSysVarInt("VIEWMODE", v.mode);
}

// The host's current view into a record open for write.
void storeCurrentView(OdDbAbstractViewTableRecord* rec)
{
    // The record gets only the x and y of VIEWCTR. Its width is not touched here; the Save option
    // sets that itself.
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
}

// Without a database this gives a null id. Opening that yields no object, so callers need just one
// test for both a missing database and a missing record.
OdDbObjectId activeRecord(OdDbDatabase* db)
{
    return db ? db->getSymbolTableRecordId(db->getViewportTableId(), "*Active") : OdDbObjectId();
}

// One infinite or not-a-number coordinate is enough to refuse the point; takeSavedView uses these
// to keep such values out of the variables.
bool allFinite(const OdGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool allFinite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool allFinite(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

namespace gch::detail {

void takeSavedView(GcApDocument* doc, OdDbDatabase* db)
{
    static const char* const kViewNames[] = {"VIEWDIR",    "VIEWCTR",   "TARGET",  "VIEWSIZE",
                                             "LENSLENGTH", "VIEWTWIST", "VIEWMODE"};
    // The document's own map is changed, not the current variables through their setters, because
    // the document is passed in and need not be the current one.
    std::map<std::string, gch::SysVarValue>& vars = doc->sysVarValues();
    for (const char* n : kViewNames) vars.erase(n); // the host's default view, unless the drawing has one
    OdDbObjectPointer<OdDbViewportTableRecord> rec(activeRecord(db), OdDb::kForRead);
    if (!rec.object()) return;
    // A record no view can be made of (a hostile file's among them) leaves the default.
    if (rec->m_viewDir.isZeroLength() || !(rec->m_height > 0) || !std::isfinite(rec->m_height) ||
        !allFinite(rec->m_viewDir) || !allFinite(rec->m_center) || !allFinite(rec->m_target) ||
        !std::isfinite(rec->m_lens) || !std::isfinite(rec->m_twist))
        return;
    const ViewValues v = viewOf(rec.object());
    rec.close();
    // Stores under the name and type of the variable's definition, so the entry matches what the
    // definition declares. Unknown names are skipped, and numbers not given become 0.
    auto put = [&](const char* name, double a, double b = 0, double c = 0) {
        const gch::SysVarDef* def = gch::findSysVar(name);
        if (!def) return;
        gch::SysVarValue value;
        value.type = def->type;
        value.num[0] = a, value.num[1] = b, value.num[2] = c;
        vars[def->name] = value;
    };
    put("VIEWDIR", v.dir[0], v.dir[1], v.dir[2]);
    put("VIEWCTR", v.center[0], v.center[1]);
    put("TARGET", v.target[0], v.target[1], v.target[2]);
    put("VIEWSIZE", v.height);
    put("LENSLENGTH", v.lens);
    put("VIEWTWIST", v.twist);
    // Keeps the lowest seven bits of the mode: 129 would be stored as 1.
    put("VIEWMODE", v.mode & 127);
}

} // namespace gch::detail

int gcedVports2VportTableRecords()
{
    // Opened for write because storeCurrentView assigns its fields. A missing database, a missing
    // record and a failed open all end as RTERROR below.
    OdDbObjectPointer<OdDbViewportTableRecord> rec(activeRecord(gchWorkingDatabase()), OdDb::kForWrite);
    if (!rec.object()) return RTERROR;
    storeCurrentView(rec.object());
    return RTNORM;
}

int gcedVportTableRecords2Vports()
{
    OdDbObjectPointer<OdDbViewportTableRecord> rec(activeRecord(gchWorkingDatabase()), OdDb::kForRead);
    if (!rec.object()) return RTERROR;
    // Stricter than the other readers: a lens of 0 is refused here, so the 50 that viewOf puts in
    // its place does not come into play.
    if (rec->m_viewDir.isZeroLength() || rec->m_height <= 0 || rec->m_lens <= 0) {
        rec.close();
        return RTERROR; // a record no view can be made of
    }
    // Closed before the variables change: they may write this record.
    const ViewValues v = viewOf(rec.object());
    rec.close();
    setCurrentView(v);
    return RTNORM;
}

OdDbObjectId gcedGetCurViewportObjectId()
{
    OdDbDatabase* db = gchWorkingDatabase();
    // Floating viewports are looked for only while TILEMODE is 0; otherwise the null id means
    // there is none.
    if (!db || gch::sysVarInt("TILEMODE") != 0) return OdDbObjectId();
    const int cvport = gch::sysVarInt("CVPORT");
    OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForRead);
    if (!ps.object()) return OdDbObjectId();
    for (const OdDbObjectId& id : ps->entityIds()) {
        OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
        // Entities that are not viewports give no object and are passed over. The first viewport
        // whose number equals CVPORT wins; no match ends in a null id.
        if (vp.object() && vp->number() == cvport) return id;
    }
    return OdDbObjectId();
}

// ---- -VIEW: named views of the VIEW table ----------------------------------------------------

namespace {

int cmdView()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    gcedInitGet(0, "? Delete Restore Save");
    std::string kw;
    int st = gcedGetKword("\nEnter an option [?/Delete/Restore/Save]: ", kw);
    // Enter without an option is a normal end with nothing done; a cancel or an error is passed on
    // as it came.
    if (st != RTNORM) return st == RTNONE ? RTNORM : st;
    if (kw == "?") {
        OdDbObjectPointer<OdDbSymbolTable> t(db->getViewTableId(), OdDb::kForRead);
        if (t.object())
            for (const OdDbObjectId& id : t->recordIds()) {
                OdDbObjectPointer<OdDbSymbolTableRecord> r(id, OdDb::kForRead);
                if (r.object()) gch::hostWrite("\n" + r->getName());
            }
        return RTNORM;
    }
    std::string name;
    if (gcedGetString(1, kw == "Save" ? "\nEnter view name to save: " : "\nEnter view name: ", name) != RTNORM ||
        name.empty())
        return RTCAN;
    // Looked up once for all three remaining options: Save takes a null id as a new view, Delete
    // and Restore as an error.
    OdDbObjectId id = db->getSymbolTableRecordId(db->getViewTableId(), name);
    if (kw == "Save") {
        // Only Save can put a new name into the table, so only Save checks its spelling.
        if (gcdbSNValid(name.c_str(), 0) != RTNORM) {
            gch::hostWrite("\nInvalid view name.");
            return RTERROR;
        }
        if (id.isNull()) {
            OdDbObjectPointer<OdDbSymbolTable> t(db->getViewTableId(), OdDb::kForWrite);
            OdSmartPtr<OdDbViewTableRecord> rec = OdDbViewTableRecord::createObject();
            rec->m_name = name;
            // add fills id, which the code below uses to open the record again. The table is
            // tested first so that add is not called without one.
            if (!t.object() || t->add(rec.get(), &id) != eOk) return RTERROR;
            // Closed so that the open for write below can succeed. New and existing views then
            // share the same code, and saving under an existing name overwrites that view.
            rec->close();
        }
        OdDbObjectPointer<OdDbViewTableRecord> rec(id, OdDb::kForWrite);
        if (!rec.object()) return RTERROR;
        storeCurrentView(rec.object());
        // The view variables used here hold a height but no width, so the saved view is made
        // square.
        rec->m_width = rec->m_height;
        return RTNORM;
    }
    if (id.isNull()) {
        gch::hostWrite("\nView \"" + name + "\" not found.");
        return RTERROR;
    }
    if (kw == "Delete") {
        OdDbObjectPointer<OdDbViewTableRecord> rec(id, OdDb::kForWrite);
        return rec.object() && rec->erase(true) == eOk ? RTNORM : RTERROR;
    }
    // Restore is the only option left at this point. The lens is not tested, since viewOf replaces
    // 0 with 50.
    OdDbObjectPointer<OdDbViewTableRecord> rec(id, OdDb::kForRead);
    if (!rec.object() || rec->m_viewDir.isZeroLength() || rec->m_height <= 0) return RTERROR;
    const ViewValues v = viewOf(rec.object());
    // Closed before the variables change, for the same reason as in gcedVportTableRecords2Vports.
    rec.close();
    setCurrentView(v);
    return RTNORM;
}

// The constructor does the registration, so creating the one object below makes both command names
// known during static initialization, before any explicit call. Both names run the same function.
struct Installer {
    Installer()
    {
        gch::registerHostCommand("-VIEW", cmdView);
        gch::registerHostCommand("VIEW", cmdView);
    }
};
const Installer gInstaller;

} // namespace
