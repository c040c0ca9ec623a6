// The host's own drawing commands: what a user needs to draw and look at a drawing from the
// command line. Prompts are in English, the host's language. A command that another part of
// the platform has registered already is left to it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cadhost/entity_text.h"
#include "host/gcdb.h"
#include "cadhost/session.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/statusbar.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace cadhost {

namespace {

using gch::hostWrite;

OdGePoint3d toPt(const double p[3]) { return OdGePoint3d(p[0], p[1], p[2]); }

// Needed after Undo and Close, where the end of the line moves without a point being picked.
void setLast(const OdGePoint3d& p)
{
    double d[3] = {p.x, p.y, p.z};
    gch::setLastPoint(d);
}

// Reports the missing drawing itself, so callers just return RTERROR.
OdDbDatabase* needDb()
{
    OdDbDatabase* db = workingDatabase();
    if (!db) hostWrite("\nNo drawing is open.");
    return db;
}

// Adds an entity to model space on the current layer; the database owns it afterwards.
OdDbObjectId addToModelSpace(OdDbDatabase* db, OdDbEntity* e)
{
    // The database defaults go first, so that the current layer set after them stands.
    e->setDatabaseDefaults(db);
    e->setLayer(currentLayerId(db));
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbObjectId id;
    // A failed append leaves the entity with the caller, so it is deleted here and a null id is
    // returned.
    if (!ms.object() || ms->appendOdDbEntity(id, e) != eOk) {
        delete e;
        return OdDbObjectId();
    }
    // The entity has to be closed before it can be opened again for writing, as eraseEntity does
    // on Undo.
    e->close();
    noteNewEntity(id);
    return id;
}

void eraseEntity(const OdDbObjectId& id)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
    // A null id, as addToModelSpace returns on failure, opens nothing and is passed over.
    if (e.object()) e->erase();
}

// A point prompt with keywords; RTNORM, RTNONE (Enter), RTKWORD (kw set), RTCAN.
int pointOrKeyword(const double* base, const char* prompt, const char* keywords, OdGePoint3d& pt, std::string& kw)
{
    // The keywords hold for the next input call only, so they are set again for each prompt. The
    // flags are 0, which lets Enter through as RTNONE.
    gcedInitGet(0, keywords);
    double r[3];
    int st = gcedGetPoint(base, prompt, r);
    // `pt` changes only on RTNORM and `kw` only on RTKWORD; callers must look at the status before
    // using either.
    if (st == RTNORM)
        pt = toPt(r);
    else if (st == RTKWORD)
        gcedGetInput(kw);
    return st;
}

// Each segment is an entity of its own and is drawn at once, so Enter and Cancel both keep what
// has been drawn. `pts` holds one point more than `segs` holds segments.
int cmdLine()
{
    OdDbDatabase* db = needDb();
    if (!db) return RTERROR;
    double r[3];
    int st = gcedGetPoint(nullptr, "\nSpecify first point: ", r);
    if (st == RTNONE) return RTNORM;
    if (st != RTNORM) return RTCAN;
    std::vector<OdGePoint3d> pts{toPt(r)};
    std::vector<OdDbObjectId> segs;
    for (;;) {
        OdGePoint3d p;
        std::string kw;
        // Close needs two segments, since with one it would draw back over the same line.
        const char* prompt =
            segs.size() >= 2 ? "\nSpecify next point or [Close/Undo]: " : "\nSpecify next point or [Undo]: ";
        double base[3] = {pts.back().x, pts.back().y, pts.back().z};
        st = pointOrKeyword(base, prompt, segs.size() >= 2 ? "Close Undo" : "Undo", p, kw);
        if (st == RTNONE) return RTNORM;
        if (st == RTCAN) return RTCAN;
        if (st == RTKWORD && kw == "Undo") {
            if (segs.empty()) {
                hostWrite("\nAll segments already undone.");
                continue;
            }
            // The start point stays in `pts` after the last segment has gone, so pts.back() is
            // valid and the line goes on from there.
            eraseEntity(segs.back());
            segs.pop_back();
            pts.pop_back();
            setLast(pts.back());
            continue;
        }
        if (st == RTKWORD && kw == "Close") {
            // The closing segment is not recorded, because the command ends here and no Undo can
            // follow.
            addToModelSpace(db, new OdDbLine(pts.back(), pts.front()));
            setLast(pts.front());
            return RTNORM;
        }
        if (st != RTNORM) return RTERROR;
        segs.push_back(addToModelSpace(db, new OdDbLine(pts.back(), p)));
        pts.push_back(p);
    }
}

int cmdCircle()
{
    OdDbDatabase* db = needDb();
    if (!db) return RTERROR;
    double c[3], rad = 0;
    if (gcedGetPoint(nullptr, "\nSpecify center point for circle: ", c) != RTNORM) return RTCAN;
    // Enter, zero and negative values are refused at the prompt, so the radius that arrives is
    // greater than zero.
    gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    if (gcedGetDist(c, "\nSpecify radius of circle: ", &rad) != RTNORM) return RTCAN;
    addToModelSpace(db, new OdDbCircle(toPt(c), OdGeVector3d::kZAxis, rad));
    return RTNORM;
}

int cmdArc()
{
    OdDbDatabase* db = needDb();
    if (!db) return RTERROR;
    double a[3], b[3], c[3];
    if (gcedGetPoint(nullptr, "\nSpecify start point of arc: ", a) != RTNORM) return RTCAN;
    if (gcedGetPoint(a, "\nSpecify second point of arc: ", b) != RTNORM) return RTCAN;
    if (gcedGetPoint(b, "\nSpecify end point of arc: ", c) != RTNORM) return RTCAN;
    // The circle through the three points, in plan.
    double ax = a[0], ay = a[1], bx = b[0], by = b[1], cx = c[0], cy = c[1];
    // Four times the signed area of the triangle: positive when the points run counter-clockwise,
    // zero when they are on one line. For (1,0), (0,1), (-1,0) it is 4, and the formulas below
    // give the centre (0,0) and radius 1.
    double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    // The limit grows with the square of the points' spread, as `d` is an area, so the test works
    // alike for tiny and huge drawings. The floor of 1e-12 keeps the scale above zero when all
    // three points coincide.
    double scale = std::max({std::fabs(ax - cx), std::fabs(ay - cy), std::fabs(bx - ax), std::fabs(by - ay), 1e-12});
    if (std::fabs(d) <= 1e-12 * scale * scale) {
        hostWrite("\nThe three points are on one line: no arc.");
        return RTERROR;
    }
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    double r = std::hypot(ax - ux, ay - uy);
    // The second point is needed only for the centre and the direction; the arc's ends come from
    // the first and the third.
    double sa = std::atan2(ay - uy, ax - ux), ea = std::atan2(cy - uy, cx - ux);
    // Counter-clockwise arcs: a clockwise pick order swaps the ends.
    if (d < 0) std::swap(sa, ea);
    // atan2 returns angles from -pi to pi, and this moves them into 0 up to 2 pi: -pi/2 becomes 3
    // pi/2.
    auto norm = [](double t) {
        t = std::fmod(t, 2 * M_PI);
        return t < 0 ? t + 2 * M_PI : t;
    };
    // The arc lies flat at the height of the first point; the heights of the other two are not
    // used.
    addToModelSpace(db, new OdDbArc(OdGePoint3d(ux, uy, a[2]), OdGeVector3d::kZAxis, r, norm(sa), norm(ea)));
    return RTNORM;
}

// Unlike LINE, nothing is added to the drawing until the input ends, so Cancel discards all the
// points.
int cmdPline()
{
    OdDbDatabase* db = needDb();
    if (!db) return RTERROR;
    double r[3];
    int st = gcedGetPoint(nullptr, "\nSpecify start point: ", r);
    if (st == RTNONE) return RTNORM;
    if (st != RTNORM) return RTCAN;
    std::vector<OdGePoint3d> pts{toPt(r)};
    bool closed = false;
    for (;;) {
        OdGePoint3d p;
        std::string kw;
        double base[3] = {pts.back().x, pts.back().y, pts.back().z};
        st = pointOrKeyword(base, "\nSpecify next point or [Close/Undo]: ", "Close Undo", p, kw);
        if (st == RTNONE) break;
        if (st == RTCAN) return RTCAN;
        if (st == RTKWORD && kw == "Undo") {
            // The start point is not removed, so `pts` is never empty and pts.back() stays valid.
            if (pts.size() > 1) pts.pop_back();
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
        if (st != RTNORM) return RTERROR;
        pts.push_back(p);
    }
    // Enter straight after the start point ends the command without an entity.
    if (pts.size() < 2) return RTNORM;
    auto* pl = new OdDbPolyline();
    // The vertices are plane points; the height comes from the start point alone, through the
    // elevation set below.
    for (unsigned i = 0; i < pts.size(); ++i) pl->addVertexAt(i, OdGePoint2d(pts[i].x, pts[i].y));
    pl->setElevation(pts[0].z);
    pl->setClosed(closed);
    addToModelSpace(db, pl);
    return RTNORM;
}

int cmdText()
{
    OdDbDatabase* db = needDb();
    if (!db) return RTERROR;
    double p[3];
    if (gcedGetPoint(nullptr, "\nSpecify start point of text: ", p) != RTNORM) return RTCAN;
    double h = gch::sysVarReal("TEXTSIZE");
    // Written as a negation so that a NaN also falls back to the drawing's own TEXTSIZE.
    if (!(h > 0)) h = db->getTEXTSIZE();
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "\nSpecify height <%g>: ", h);
    // Enter is not refused here: it returns RTNONE and keeps the height shown in the prompt.
    gcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    double v = 0;
    int st = gcedGetDist(p, prompt, &v);
    if (st == RTNORM)
        h = v;
    else if (st != RTNONE)
        return RTCAN;
    double rot = 0;
    st = gcedGetAngle(p, "\nSpecify rotation angle of text <0>: ", &rot);
    if (st != RTNORM && st != RTNONE) return RTCAN;
    if (st == RTNONE) rot = 0;
    std::string text;
    // The flag 1 lets the text contain spaces; without it a space would end the input.
    if (gcedGetString(1, "\nEnter text: ", text) != RTNORM) return RTCAN;
    if (text.empty()) return RTNORM;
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
    int st = gchSelectObjects(ids);
    if (st == RTNORM && ids.empty()) return RTNONE;
    return st;
}

// ---- -BLOCK ---------------------------------------------------------------------------

int cmdBlock()
{
    // Name, base point and selection are all asked for before the block record is made, so a
    // cancelled prompt leaves the drawing as it was.
    OdDbDatabase* db = needDb();
    if (!db) return RTERROR;
    std::string name;
    if (gcedGetString(1, "\nEnter block name: ", name) != RTNORM) return RTCAN;
    name = gch::trim(name);
    if (gcdbSNValid(name.c_str(), 0) != RTNORM) {
        hostWrite("\nInvalid block name: " + name);
        return RTERROR;
    }
    // An existing block is not redefined, so its references keep their content.
    if (!db->getBlockId(name).isNull()) {
        hostWrite("\nBlock \"" + name + "\" already exists.");
        return RTERROR;
    }
    double b[3];
    if (gcedGetPoint(nullptr, "\nSpecify insertion base point: ", b) != RTNORM) return RTCAN;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    if (st == RTNONE) {
        hostWrite("\nNo objects selected.");
        return RTERROR;
    }
    if (st != RTNORM) return st;
    auto* rec = new OdDbBlockTableRecord();
    rec->setName(name);
    rec->setOrigin(toPt(b));
    OdDbObjectId recId;
    {
        // The inner scope closes the block table before the objects are moved. The record itself
        // stays open for the appends and is closed at the end.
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
        if (!e.object()) continue;
        // An entity already belongs to model space or another block, so a copy is what the new
        // block receives.
        OdDbObjectPtr c = e->clone();
        OdDbEntity* copy = OdDbEntity::cast(c.get()).get();
        if (copy) {
            // The block takes its own reference; ours goes with `c` (a failed append frees the copy).
            OdDbObjectId nid;
            if (rec->appendOdDbEntity(nid, copy) == eOk) copy->close();
        }
        e->erase();
    }
    rec->close();
    return RTNORM;
}

int saveTo(const std::string& path)
{
    std::string err;
    if (!saveDrawingAs(path, err)) {
        hostWrite("\n" + err);
        return RTERROR;
    }
    // The document takes the new name only after the file was written; a failed save leaves the
    // old one.
    gcDocManager->curDocument()->setFileName(path);
    hostWrite("\nSaved " + path + ".");
    return RTNORM;
}

// Every name that does not end in .dxf counts as unnamed, in upper or lower case alike, so a
// drawing opened as plan.dwg is asked for a name on SAVE.
bool isUnnamed(const std::string& path)
{
    std::string l = gch::foldCase(path);
    return path.empty() || l.size() < 4 || l.substr(l.size() - 4) != ".dxf";
}

// SAVE of a drawing that has no file yet asks for one.
int saveUnnamed()
{
    if (!needDb()) return RTERROR;
    std::string cur = gcDocManager->curDocument()->fileName();
    std::string prompt = isUnnamed(cur) ? "\nEnter file name: " : "\nEnter file name <" + cur + ">: ";
    std::string name;
    if (gcedGetString(1, prompt.c_str(), name) != RTNORM) return RTCAN;
    name = gch::trim(name);
    if (name.empty()) {
        if (isUnnamed(cur)) {
            hostWrite("\nA file name is needed.");
            return RTERROR;
        }
        name = cur;
    }
    // The extension is added, not exchanged: plan becomes plan.dxf, and plan.dwg becomes
    // plan.dwg.dxf.
    if (isUnnamed(name)) name += ".dxf";
    return saveTo(name);
}

int cmdSave()
{
    if (!needDb()) return RTERROR;
    std::string cur = gcDocManager->curDocument()->fileName();
    if (isUnnamed(cur)) return saveUnnamed();
    return saveTo(cur);
}

int cmdQuit()
{
    requestQuit();
    return RTNORM;
}

int cmdList()
{
    if (!needDb()) return RTERROR;
    std::vector<OdDbObjectId> ids;
    int st = select(ids);
    // Nothing selected ends LIST quietly, whereas -BLOCK treats it as an error.
    if (st == RTNONE) return RTNORM;
    if (st != RTNORM) return st;
    for (auto& id : ids) hostWrite("\n" + entityListText(id));
    return RTNORM;
}

// A click on a status-bar pane, as the mouse gives one in a windowed host: the pane by its
// index or by the start of its text or tooltip (without regard to case), then the button.
int cmdPaneClick()
{
    GcApStatusBar* bar = gcedGetApplicationStatusBar();
    if (!bar || bar->GetPaneCount() == 0) {
        hostWrite("\nThe status bar has no panes.");
        return RTERROR;
    }
    std::string which;
    if (gcedGetString(1, "\nPane text or index: ", which) != RTNORM) return RTCAN;
    which = gch::trim(which);
    GcPane* pane = nullptr;
    const std::string want = gch::upperCase(which);
    // The first pane that matches wins, so for the input 1 a pane 0 whose text is 1:100 comes
    // before the pane with index 1.
    for (int i = 0; i < bar->GetPaneCount() && !pane; ++i) {
        GcPane* p = bar->GetPane(i);
        if (!p) continue;
        // The digits are tested first, because stoi throws on a text that does not begin with a
        // number.
        const bool byIndex =
            !which.empty() && std::all_of(which.begin(), which.end(), ::isdigit) && std::stoi(which) == i;
        // rfind from position 0 tests for a prefix. The empty input is excluded, as it would be a
        // prefix of every text.
        const bool byText = !want.empty() && (gch::upperCase(p->GetText()).rfind(want, 0) == 0 ||
                                              gch::upperCase(p->GetToolTipText()).rfind(want, 0) == 0);
        if (byIndex || byText) pane = p;
    }
    if (!pane) {
        hostWrite("\nNo pane \"" + which + "\".");
        return RTERROR;
    }
    // The names before the underscore are the local keywords and those after it the global ones,
    // here the same.
    gcedInitGet(0, "Left Right Double _ Left Right Double");
    std::string kw;
    int st = gcedGetKword("\nButton [Left/Right/Double] <Left>: ", kw);
    if (st != RTNORM && st != RTNONE) return st;
    if (st == RTNONE) kw = "Left";
    // A typed command has no mouse position, so the handlers receive (0,0) and no key flags.
    const GcPoint at{0, 0};
    if (kw == "Right")
        pane->OnRButtonDown(0, at);
    else if (kw == "Double")
        pane->OnLButtonDblClk(0, at);
    else
        pane->OnLButtonDown(0, at);
    return RTNORM;
}

// Makes the order of start-up matter: a command registered before this call keeps its function.
void registerIfAbsent(const char* name, gch::HostCommandFunction fn, int flags = 0)
{
    if (!gch::isHostCommand(name)) gch::registerHostCommand(name, fn, flags);
}

} // namespace

void registerDrawingCommands()
{
    registerIfAbsent("LINE", cmdLine);
    registerIfAbsent("CIRCLE", cmdCircle);
    registerIfAbsent("ARC", cmdArc);
    registerIfAbsent("PLINE", cmdPline);
    registerIfAbsent("TEXT", cmdText);
    // The host's own commands under their dialog names, which answer at the command line here.
    registerIfAbsent("LAYER", gch::hostCommandFunction("-LAYER"));
    // Both spellings are tested separately, so one may stay with another part of the platform
    // while the other comes here.
    registerIfAbsent("-BLOCK", cmdBlock);
    registerIfAbsent("BLOCK", cmdBlock);
    // The function is looked up at this moment, so INSERT gets what stands under -INSERT when the
    // commands are registered.
    registerIfAbsent("INSERT", gch::hostCommandFunction("-INSERT"));
    registerIfAbsent("SAVE", cmdSave);
    registerIfAbsent("QSAVE", cmdSave);
    registerIfAbsent("QUIT", cmdQuit);
    registerIfAbsent("EXIT", cmdQuit);
    registerIfAbsent("LIST", cmdList);
    registerIfAbsent("PANECLICK", cmdPaneClick);
}

} // namespace cadhost
