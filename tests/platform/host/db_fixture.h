// A host bound to a drawing, with helpers for lists and entities.
#pragma once

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host_fixture.h"

using RbPtr = std::unique_ptr<resbuf, void (*)(resbuf*)>;
// The deleter is odutRelRb, so the list is released when the pointer leaves scope; a null list is
// held without calling it. A list may have one owner, so never wrap a pointer borrowed from inside
// another list.
inline RbPtr owned(resbuf* r) { return RbPtr(r, odutRelRb); }

// The count drops when a code matches, not at every item: with nth = 1 on codes 10, 11, 10 the
// first 10 uses up the 1 and the second 10 is returned. A null list or too few matches give null.
inline const resbuf* group(const resbuf* l, int code, int nth = 0)
{
    for (; l; l = l->rbnext)
        if (l->restype == code && nth-- == 0) return l;
    return nullptr;
}

// A list as text, without its entity name, for comparisons.
inline std::string listText(const resbuf* l)
{
    // The stream's default precision is six significant digits, so reals that differ beyond that
    // compare as equal.
    std::ostringstream o;
    for (; l; l = l->rbnext) {
        if (l->restype == -1) continue;
        o << "(" << l->restype << " ";
        // The group code decides which member of the value union may be read.
        switch (odGroupValueKind(l->restype)) {
        case kGvReal:
            o << l->resval.rreal;
            break;
        case kGvPoint:
            o << l->resval.rpoint[0] << "," << l->resval.rpoint[1] << "," << l->resval.rpoint[2];
            break;
        case kGvShort:
            o << l->resval.rint;
            break;
        case kGvLong:
            o << l->resval.rlong;
            break;
        case kGvString:
            o << (l->resval.rstring ? l->resval.rstring : "null");
            break;
        case kGvName:
            o << "<name " << l->resval.rlname[0] << ">";
            break;
        default:
            break;
        }
        o << ")";
    }
    return o.str();
}

class DbHostTest : public HostTest {
protected:
    OdDbDatabase* db() { return gchWorkingDatabase(); }

    // Makes an entity and returns its name (zero when the make failed).
    OdDbObjectId make(resbuf* list)
    {
        // Ownership is taken before anything can return, so the list is released on the failure
        // paths too and the caller must not touch it again.
        RbPtr l = owned(list);
        if (gcdbEntMake(l.get()) != RTNORM) return OdDbObjectId();
        ads_name n;
        // The name comes from asking for the last entity, so the new entity must land in the space
        // that gcdbEntLast looks at.
        if (gcdbEntLast(n) != RTNORM) return OdDbObjectId();
        return gchNameToId(n);
    }
    OdDbObjectId line(double x0, double y0, double x1, double y1, const char* layer = "0")
    {
        double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        // The bare 0 ends the argument list, which is why the entity type is introduced by RTDXF0
        // and not by 0.
        return make(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, 0));
    }
    OdDbObjectId circle(double x, double y, double r, const char* layer = "0", int color = 256)
    {
        double c[3] = {x, y, 0};
        return make(odutBuildList(RTDXF0, "CIRCLE", 8, layer, 10, c, 40, r, 62, color, 0));
    }
    RbPtr get(const OdDbObjectId& id, const char* app = nullptr)
    {
        ads_name n;
        gchIdToName(id, n);
        if (!app) return owned(gcdbEntGet(n));
        // The application name may be a wildcard pattern such as "EDFX_*"; it selects which xdata
        // comes back with the list.
        RbPtr apps = owned(odutBuildList(RTSTR, app, 0));
        return owned(gcdbEntGetX(n, apps.get()));
    }
    std::string handleOf(const OdDbObjectId& id) { return "#" + id.handle().ascii(); }
    // A block of one LINE from a to b, its base point at the origin; false when a make failed.
    bool lineBlock(const char* name, const double* a, const double* b)
    {
        double o[3] = {0, 0, 0};
        RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, name, 70, 0, 10, o, 0));
        RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, 0));
        RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
        // The && chain keeps the order BLOCK, LINE, ENDBLK and stops at the first failure, so
        // ENDBLK is not sent after a refused LINE.
        return gcdbEntMake(blk.get()) == RTNORM && gcdbEntMake(l.get()) == RTNORM && gcdbEntMake(end.get()) == RTNORM;
    }
    int count(const ads_name ss)
    {
        // The return code is dropped, so -1 is what sets a call that wrote no length apart from an
        // empty set.
        int32_t n = -1;
        gcedSSLength(ss, &n);
        return n;
    }
    void SetUp() override
    {
        HostTest::SetUp();
        // With no working database set, db() gives the database of the current document, so a
        // choice made by an earlier test does not carry over.
        gchSetWorkingDatabase(nullptr);
        gchInstallObjectSnaps();
        gcedSSSetFirst(nullptr, nullptr);
    }
};
