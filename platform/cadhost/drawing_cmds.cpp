// The host's own drawing commands: what a user needs to draw and look at a drawing from the
// command line. Prompts are in English, the host's language. A command that another part of
// the platform has registered already is left to it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cadhost/entity_text.h"
#include "cadhost/selection.h"
#include "cadhost/session.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace cadhost {

namespace {

using gch::hostWrite;

OdGePoint3d toPt(const double p[3]) { return OdGePoint3d(p[0], p[1], p[2]); }

void setLast(const OdGePoint3d& p)
{
    double d[3] = {p.x, p.y, p.z};
    gch::setLastPoint(d);
}

OdDbDatabase* needDb()
{
    OdDbDatabase* db = workingDatabase();
    if (!db)
        hostWrite("\nNo drawing is open.");
    return db;
}

// Adds an entity to model space on the current layer; the database owns it afterwards.
OdDbObjectId addToModelSpace(OdDbDatabase* db, OdDbEntity* e)
{
    e->setDatabaseDefaults(db);
    e->setLayer(currentLayerId(db));
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbObjectId id;
    if (!ms.object() || ms->appendOdDbEntity(id, e) != eOk) {
        delete e;
        return OdDbObjectId();
    }
    e->close();
    noteNewEntity(id);
    return id;
}

void eraseEntity(const OdDbObjectId& id)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
    if (e.object())
        e->erase();
}

// A point prompt with keywords; RTNORM, RTNONE (Enter), RTKWORD (kw set), RTCAN.
int pointOrKeyword(const double* base, const char* prompt, const char* keywords, OdGePoint3d& pt,
                   std::string& kw)
{
    gcedInitGet(0, keywords);
    double r[3];
    int st = gcedGetPoint(base, prompt, r);
    if (st == RTNORM)
        pt = toPt(r);
    else if (st == RTKWORD)
        gcedGetInput(kw);
    return st;
}

int cmdLine()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    double r[3];
    int st = gcedGetPoint(nullptr, "\nSpecify first point: ", r);
    if (st == RTNONE)
        return RTNORM;
    if (st != RTNORM)
        return RTCAN;
    std::vector<OdGePoint3d> pts{toPt(r)};
    std::vector<OdDbObjectId> segs;
    for (;;) {
        OdGePoint3d p;
        std::string kw;
        const char* prompt = segs.size() >= 2 ? "\nSpecify next point or [Close/Undo]: "
                                              : "\nSpecify next point or [Undo]: ";
        double base[3] = {pts.back().x, pts.back().y, pts.back().z};
        st = pointOrKeyword(base, prompt, segs.size() >= 2 ? "Close Undo" : "Undo", p, kw);
        if (st == RTNONE)
            return RTNORM;
        if (st == RTCAN)
            return RTCAN;
        if (st == RTKWORD && kw == "Undo") {
            if (segs.empty()) {
                hostWrite("\nAll segments already undone.");
                continue;
            }
            eraseEntity(segs.back());
            segs.pop_back();
            pts.pop_back();
            setLast(pts.back());
            continue;
        }
        if (st == RTKWORD && kw == "Close") {
            addToModelSpace(db, new OdDbLine(pts.back(), pts.front()));
            setLast(pts.front());
            return RTNORM;
        }
        if (st != RTNORM)
            return RTERROR;
        segs.push_back(addToModelSpace(db, new OdDbLine(pts.back(), p)));
        pts.push_back(p);
    }
}

int cmdCircle()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    double c[3], rad = 0;
    if (gcedGetPoint(nullptr, "\nSpecify center point for circle: ", c) != RTNORM)
        return RTCAN;
    gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    if (gcedGetDist(c, "\nSpecify radius of circle: ", &rad) != RTNORM)
        return RTCAN;
    addToModelSpace(db, new OdDbCircle(toPt(c), OdGeVector3d::kZAxis, rad));
    return RTNORM;
}

int cmdArc()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    double a[3], b[3], c[3];
    if (gcedGetPoint(nullptr, "\nSpecify start point of arc: ", a) != RTNORM)
        return RTCAN;
    if (gcedGetPoint(a, "\nSpecify second point of arc: ", b) != RTNORM)
        return RTCAN;
    if (gcedGetPoint(b, "\nSpecify end point of arc: ", c) != RTNORM)
        return RTCAN;
    // The circle through the three points, in plan.
    double ax = a[0], ay = a[1], bx = b[0], by = b[1], cx = c[0], cy = c[1];
    double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    double scale = std::max({std::fabs(ax - cx), std::fabs(ay - cy), std::fabs(bx - ax), std::fabs(by - ay), 1e-12});
    if (std::fabs(d) <= 1e-12 * scale * scale) {
        hostWrite("\nThe three points are on one line: no arc.");
        return RTERROR;
    }
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    double r = std::hypot(ax - ux, ay - uy);
    double sa = std::atan2(ay - uy, ax - ux), ea = std::atan2(cy - uy, cx - ux);
    // Counter-clockwise arcs: a clockwise pick order swaps the ends.
    if (d < 0)
        std::swap(sa, ea);
    auto norm = [](double t) {
        t = std::fmod(t, 2 * M_PI);
        return t < 0 ? t + 2 * M_PI : t;
    };
    addToModelSpace(db, new OdDbArc(OdGePoint3d(ux, uy, a[2]), OdGeVector3d::kZAxis, r, norm(sa), norm(ea)));
    return RTNORM;
}

int cmdPline()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    double r[3];
    int st = gcedGetPoint(nullptr, "\nSpecify start point: ", r);
    if (st == RTNONE)
        return RTNORM;
    if (st != RTNORM)
        return RTCAN;
    std::vector<OdGePoint3d> pts{toPt(r)};
    bool closed = false;
    for (;;) {
        OdGePoint3d p;
        std::string kw;
        double base[3] = {pts.back().x, pts.back().y, pts.back().z};
        st = pointOrKeyword(base, "\nSpecify next point or [Close/Undo]: ", "Close Undo", p, kw);
        if (st == RTNONE)
            break;
        if (st == RTCAN)
            return RTCAN;
        if (st == RTKWORD && kw == "Undo") {
            if (pts.size() > 1)
                pts.pop_back();
            setLast(pts.back());
            continue;
        }
        if (st == RTKWORD && kw == "Close") {
            if (pts.size() < 3) {
                hostWrite("\nA closed polyline needs at least three points.");
                continue;
            }
            closed = true;
            break;
        }
        if (st != RTNORM)
            return RTERROR;
        pts.push_back(p);
    }
    if (pts.size() < 2)
        return RTNORM;
    auto* pl = new OdDbPolyline();
    for (unsigned i = 0; i < pts.size(); ++i)
        pl->addVertexAt(i, OdGePoint2d(pts[i].x, pts[i].y));
    pl->setElevation(pts[0].z);
    pl->setClosed(closed);
    addToModelSpace(db, pl);
    return RTNORM;
}

int cmdText()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    double p[3];
    if (gcedGetPoint(nullptr, "\nSpecify start point of text: ", p) != RTNORM)
        return RTCAN;
    double h = gch::sysVarReal("TEXTSIZE");
    if (!(h > 0))
        h = db->getTEXTSIZE();
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "\nSpecify height <%g>: ", h);
    gcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    double v = 0;
    int st = gcedGetDist(p, prompt, &v);
    if (st == RTNORM)
        h = v;
    else if (st != RTNONE)
        return RTCAN;
    double rot = 0;
    st = gcedGetAngle(p, "\nSpecify rotation angle of text <0>: ", &rot);
    if (st != RTNORM && st != RTNONE)
        return RTCAN;
    if (st == RTNONE)
        rot = 0;
    std::string text;
    if (gcedGetString(1, "\nEnter text: ", text) != RTNORM)
        return RTCAN;
    if (text.empty())
        return RTNORM;
    auto* t = new OdDbText();
    t->setPosition(toPt(p));
    t->setHeight(h);
    t->setRotation(rot);
    t->setTextString(text);
    t->setTextStyle(db->getTextStyleStandardId());
    addToModelSpace(db, t);
    return RTNORM;
}

// Selection of the editing commands; RTNORM with at least one entity.
int select(std::vector<OdDbObjectId>& ids)
{
    int st = selectObjects(ids);
    if (st == RTNORM && ids.empty())
        return RTNONE;
    return st;
}

int cmdErase()
{
    if (!needDb())
        return RTERROR;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    if (st == RTNONE)
        return RTNORM;
    if (st != RTNORM)
        return st;
    for (auto& id : ids)
        eraseEntity(id);
    return RTNORM;
}

bool transformAll(const std::vector<OdDbObjectId>& ids, const OdGeMatrix3d& m)
{
    bool ok = true;
    for (auto& id : ids) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (!e.object() || e->transformBy(m) != eOk)
            ok = false;
    }
    return ok;
}

int basePoint(double base[3])
{
    return gcedGetPoint(nullptr, "\nSpecify base point: ", base) == RTNORM ? RTNORM : RTCAN;
}

int cmdMove()
{
    if (!needDb())
        return RTERROR;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    if (st == RTNONE)
        return RTNORM;
    if (st != RTNORM)
        return st;
    double b[3], t[3];
    if (basePoint(b) != RTNORM || gcedGetPoint(b, "\nSpecify second point: ", t) != RTNORM)
        return RTCAN;
    if (!transformAll(ids, OdGeMatrix3d::translation(toPt(t) - toPt(b)))) {
        hostWrite("\nSome objects could not be moved.");
        return RTERROR;
    }
    return RTNORM;
}

int cmdCopy()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    if (st == RTNONE)
        return RTNORM;
    if (st != RTNORM)
        return st;
    double b[3];
    if (basePoint(b) != RTNORM)
        return RTCAN;
    bool any = false;
    for (;;) {
        double t[3];
        st = gcedGetPoint(b, any ? "\nSpecify second point or <exit>: " : "\nSpecify second point: ", t);
        if (st == RTNONE && any)
            return RTNORM;
        if (st != RTNORM)
            return RTCAN;
        OdGeMatrix3d m = OdGeMatrix3d::translation(toPt(t) - toPt(b));
        for (auto& id : ids) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (!e.object())
                continue;
            OdDbEntityPtr copy;
            if (e->getTransformedCopy(m, copy) != eOk || !copy) {
                hostWrite("\nAn object could not be copied.");
                return RTERROR;
            }
            OdDbEntity* raw = copy.detach();
            OdDbObjectPointer<OdDbBlockTableRecord> owner(e->ownerId(), OdDb::kForWrite);
            OdDbObjectId nid;
            if (!owner.object() || owner->appendOdDbEntity(nid, raw) != eOk) {
                delete raw;
                return RTERROR;
            }
            raw->close();
            noteNewEntity(nid);
        }
        any = true;
    }
}

int cmdRotate()
{
    if (!needDb())
        return RTERROR;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    if (st == RTNONE)
        return RTNORM;
    if (st != RTNORM)
        return st;
    double b[3], a = 0;
    if (basePoint(b) != RTNORM || gcedGetAngle(b, "\nSpecify rotation angle: ", &a) != RTNORM)
        return RTCAN;
    if (!transformAll(ids, OdGeMatrix3d::rotation(a, OdGeVector3d::kZAxis, toPt(b)))) {
        hostWrite("\nSome objects could not be rotated.");
        return RTERROR;
    }
    return RTNORM;
}

// ---- -LAYER ------------------------------------------------------------------------------------

std::vector<std::string> splitNames(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t b = 0;
    while (b <= s.size()) {
        std::size_t e = s.find(',', b);
        if (e == std::string::npos)
            e = s.size();
        std::string n = gch::trim(s.substr(b, e - b));
        if (!n.empty())
            out.push_back(n);
        b = e + 1;
    }
    return out;
}

bool validLayerName(const std::string& n)
{
    return !n.empty() && n.find_first_of("<>/\\\":;?*|,=`") == std::string::npos;
}

OdDbObjectId makeLayer(OdDbDatabase* db, const std::string& name)
{
    OdDbObjectId id = db->getLayerId(name);
    if (!id.isNull())
        return id;
    return db->getOrCreateLayer(name);
}

int cmdLayer()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    for (;;) {
        gcedInitGet(0, "? Make Set New ON OFF Color Freeze Thaw");
        std::string kw;
        int st = gcedGetKword("\nEnter an option [?/Make/Set/New/ON/OFF/Color/Freeze/Thaw]: ", kw);
        if (st == RTNONE)
            return RTNORM;
        if (st != RTNORM)
            return st == RTCAN ? RTCAN : RTERROR;
        if (kw == "?") {
            OdDbObjectPointer<OdDbLayerTable> t(db->getLayerTableId(), OdDb::kForRead);
            for (auto& id : t->recordIds()) {
                OdDbObjectPointer<OdDbLayerTableRecord> l(id, OdDb::kForRead);
                if (!l.object())
                    continue;
                char line[256];
                std::snprintf(line, sizeof line, "\n%-24s %-3s %-6s %d", l->getName().c_str(), l->isOff() ? "off" : "on",
                              l->isFrozen() ? "frozen" : "thawed", l->colorIndex());
                hostWrite(line);
            }
            continue;
        }
        std::string names;
        const char* prompt = kw == "Make"  ? "\nEnter name for new layer (becomes the current layer): "
                             : kw == "Set" ? "\nEnter layer name to make current: "
                             : kw == "New" ? "\nEnter name list for new layer(s): "
                                           : "\nEnter name list of layer(s): ";
        int color = 0;
        if (kw == "Color") {
            std::string c;
            if (gcedGetString(0, "\nEnter color (1-255): ", c) != RTNORM)
                return RTCAN;
            long v = 0;
            if (!gch::parseInt(c, v) || v < 1 || v > 255) {
                hostWrite("\nInvalid color: " + c);
                return RTERROR;
            }
            color = static_cast<int>(v);
        }
        if (gcedGetString(1, prompt, names) != RTNORM)
            return RTCAN;
        auto list = splitNames(names);
        if (list.empty())
            continue;
        if ((kw == "Make" || kw == "Set") && list.size() != 1) {
            hostWrite("\nOne layer name is expected.");
            return RTERROR;
        }
        for (const auto& n : list) {
            if (kw == "Make" || kw == "New") {
                if (!validLayerName(n)) {
                    hostWrite("\nInvalid layer name: " + n);
                    return RTERROR;
                }
                OdDbObjectId id = makeLayer(db, n);
                if (kw == "Make") {
                    db->setCLAYER(id);
                    OdDbObjectPointer<OdDbLayerTableRecord> l(id, OdDb::kForRead);
                    gch::setSysVarString("CLAYER", l->getName());
                }
                continue;
            }
            OdDbObjectId id = db->getLayerId(n);
            if (id.isNull()) {
                hostWrite("\nLayer \"" + n + "\" not found.");
                if (kw == "Set")
                    return RTERROR;
                continue;
            }
            OdDbObjectPointer<OdDbLayerTableRecord> l(id, OdDb::kForWrite);
            if (kw == "Set") {
                if (l->isFrozen()) {
                    hostWrite("\nA frozen layer cannot be made current.");
                    return RTERROR;
                }
                db->setCLAYER(id);
                gch::setSysVarString("CLAYER", l->getName());
            } else if (kw == "ON" || kw == "OFF") {
                l->setIsOff(kw == "OFF");
            } else if (kw == "Freeze") {
                if (id == currentLayerId(db)) {
                    hostWrite("\nThe current layer cannot be frozen.");
                    continue;
                }
                l->setIsFrozen(true);
            } else if (kw == "Thaw") {
                l->setIsFrozen(false);
            } else if (kw == "Color") {
                bool off = l->isOff();
                l->setColorIndex(static_cast<int16_t>(color));
                l->setIsOff(off);
            }
        }
    }
}

// ---- -BLOCK and -INSERT ---------------------------------------------------------------------------

int cmdBlock()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    std::string name;
    if (gcedGetString(1, "\nEnter block name: ", name) != RTNORM)
        return RTCAN;
    name = gch::trim(name);
    if (!validLayerName(name)) {
        hostWrite("\nInvalid block name: " + name);
        return RTERROR;
    }
    if (!db->getBlockId(name).isNull()) {
        hostWrite("\nBlock \"" + name + "\" already exists.");
        return RTERROR;
    }
    double b[3];
    if (gcedGetPoint(nullptr, "\nSpecify insertion base point: ", b) != RTNORM)
        return RTCAN;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    if (st == RTNONE) {
        hostWrite("\nNo objects selected.");
        return RTERROR;
    }
    if (st != RTNORM)
        return st;
    auto* rec = new OdDbBlockTableRecord();
    rec->setName(name);
    rec->setOrigin(toPt(b));
    OdDbObjectId recId;
    {
        OdDbObjectPointer<OdDbBlockTable> t(db->getBlockTableId(), OdDb::kForWrite);
        if (!t.object() || t->add(rec, &recId) != eOk) {
            delete rec;
            hostWrite("\nThe block could not be made.");
            return RTERROR;
        }
    }
    // The objects move into the block: copies in the block, the originals erased.
    for (auto& id : ids) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (!e.object())
            continue;
        OdDbObjectPtr c = e->clone();
        OdDbEntity* copy = OdDbEntity::cast(c.get()).get();
        if (copy) {
            c.detach();
            OdDbObjectId nid;
            if (rec->appendOdDbEntity(nid, copy) == eOk)
                copy->close();
            else
                delete copy;
        }
        e->erase();
    }
    rec->close();
    return RTNORM;
}

int cmdInsert()
{
    OdDbDatabase* db = needDb();
    if (!db)
        return RTERROR;
    std::string name;
    if (gcedGetString(1, "\nEnter block name: ", name) != RTNORM)
        return RTCAN;
    name = gch::trim(name);
    OdDbObjectId blk = db->getBlockId(name);
    if (blk.isNull() || name.empty() || name[0] == '*') {
        hostWrite("\nBlock \"" + name + "\" not found.");
        return RTERROR;
    }
    double p[3];
    if (gcedGetPoint(nullptr, "\nSpecify insertion point: ", p) != RTNORM)
        return RTCAN;
    double sx = 1, sy, rot = 0;
    gcedInitGet(RSG_NOZERO, nullptr);
    int st = gcedGetReal("\nEnter X scale factor <1>: ", &sx);
    if (st == RTNONE)
        sx = 1;
    else if (st != RTNORM)
        return RTCAN;
    sy = sx;
    gcedInitGet(RSG_NOZERO, nullptr);
    st = gcedGetReal("\nEnter Y scale factor <use X scale factor>: ", &sy);
    if (st == RTNONE)
        sy = sx;
    else if (st != RTNORM)
        return RTCAN;
    st = gcedGetAngle(p, "\nSpecify rotation angle <0>: ", &rot);
    if (st == RTNONE)
        rot = 0;
    else if (st != RTNORM)
        return RTCAN;
    auto* ref = new OdDbBlockReference();
    ref->setBlockTableRecord(blk);
    ref->setPosition(toPt(p));
    ref->setScaleFactors(OdGeVector3d(sx, sy, sx));
    ref->setRotation(rot);
    addToModelSpace(db, ref);
    return RTNORM;
}

// ---- files, QUIT, LIST ---------------------------------------------------------------------------

bool isUnnamed(const std::string& path)
{
    std::string l = gch::foldCase(path);
    return path.empty() || l.size() < 4 || l.substr(l.size() - 4) != ".dxf";
}

int saveTo(const std::string& path)
{
    std::string err;
    if (!saveDrawingAs(path, err)) {
        hostWrite("\n" + err);
        return RTERROR;
    }
    gcDocManager->curDocument()->setFileName(path);
    hostWrite("\nSaved " + path + ".");
    return RTNORM;
}

int cmdSaveAs()
{
    if (!needDb())
        return RTERROR;
    std::string cur = gcDocManager->curDocument()->fileName();
    std::string prompt = isUnnamed(cur) ? "\nEnter file name: " : "\nEnter file name <" + cur + ">: ";
    std::string name;
    if (gcedGetString(1, prompt.c_str(), name) != RTNORM)
        return RTCAN;
    name = gch::trim(name);
    if (name.empty()) {
        if (isUnnamed(cur)) {
            hostWrite("\nA file name is needed.");
            return RTERROR;
        }
        name = cur;
    }
    if (isUnnamed(name))
        name += ".dxf";
    return saveTo(name);
}

int cmdSave()
{
    if (!needDb())
        return RTERROR;
    std::string cur = gcDocManager->curDocument()->fileName();
    if (isUnnamed(cur))
        return cmdSaveAs();
    return saveTo(cur);
}

int cmdQuit()
{
    requestQuit();
    return RTNORM;
}

int cmdList()
{
    if (!needDb())
        return RTERROR;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    if (st == RTNONE)
        return RTNORM;
    if (st != RTNORM)
        return st;
    for (auto& id : ids)
        hostWrite("\n" + entityListText(id));
    return RTNORM;
}

void registerIfAbsent(const char* name, gch::HostCommandFunction fn, int flags = 0)
{
    if (!gch::isHostCommand(name))
        gch::registerHostCommand(name, fn, flags);
}

}  // namespace

void registerDrawingCommands()
{
    registerIfAbsent("LINE", cmdLine);
    registerIfAbsent("CIRCLE", cmdCircle);
    registerIfAbsent("ARC", cmdArc);
    registerIfAbsent("PLINE", cmdPline);
    registerIfAbsent("TEXT", cmdText);
    registerIfAbsent("ERASE", cmdErase);
    registerIfAbsent("MOVE", cmdMove);
    registerIfAbsent("COPY", cmdCopy);
    registerIfAbsent("ROTATE", cmdRotate);
    registerIfAbsent("-LAYER", cmdLayer);
    registerIfAbsent("LAYER", cmdLayer);
    registerIfAbsent("-BLOCK", cmdBlock);
    registerIfAbsent("BLOCK", cmdBlock);
    registerIfAbsent("-INSERT", cmdInsert);
    registerIfAbsent("INSERT", cmdInsert);
    registerIfAbsent("SAVE", cmdSave);
    registerIfAbsent("QSAVE", cmdSave);
    registerIfAbsent("SAVEAS", cmdSaveAs);
    registerIfAbsent("QUIT", cmdQuit);
    registerIfAbsent("EXIT", cmdQuit);
    registerIfAbsent("LIST", cmdList);
}

}  // namespace cadhost
