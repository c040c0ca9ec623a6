// Host commands of dimensions and attributes: DIM and DIM1 (HOR, VER, ALI, ROT, ANG, EXIT), TEDIT,
// -DIMSTYLE (Save, Restore), DDATTE.
#include <algorithm>
#include <cmath>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/entparts.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

namespace {

// Carries out the dimension commands and the attribute editor, asking its questions through the
// gced input calls. A new dimension is made in two stages: its lines and text go into an anonymous
// block, which is closed, and then a dimension entity pointing to that block is added to model
// space. Linear pictures come from one routine, used both for new dimensions and when an existing
// one is redrawn. Text height and style are taken from the dimension system variables, which the
// style command saves to and restores from style records. A static object registers the commands
// with the host before they can be called.
std::string word(std::string s)
{
    if (!s.empty() && s[0] == '_') s.erase(0, 1);
    return odFoldCase(s);
}

bool getPt(const double* base, const char* prompt, OdGePoint3d& p)
{
    double v[3];
    // Enter and keywords fail here just like a cancel, and p is then left untouched.
    if (gcedGetPoint(base, prompt, v) != RTNORM) return false;
    p = OdGePoint3d(v[0], v[1], v[2]);
    return true;
}

// Appends a new entity to a block record open for write.
void addTo(OdDbBlockTableRecord* btr, OdDbEntity* e, const OdDbObjectId& layer)
{
    e->setLayer(layer);
    OdDbObjectId id;
    // The entity is closed only after the block has accepted it. If the append fails, it stays
    // with the caller's smart pointer and the picture is built without it.
    if (btr->appendOdDbEntity(id, e) == eOk) e->close();
}

// The style of new dimensions (DIMSTYLE, else Standard) and the height of their text.
struct DimSettings {
    OdDbObjectId style;
    // In drawing units, with the overall scale already applied.
    double textHeight;
};
DimSettings dimSettings(OdDbDatabase* db)
{
    DimSettings s;
    s.style = db->getSymbolTableRecordId(db->getDimStyleTableId(), gch::sysVarString("DIMSTYLE"));
    // A DIMSTYLE name that is not in the table falls back to Standard, so a new dimension is not
    // given a null style from a stale name.
    if (s.style.isNull()) s.style = db->getDimStyleStandardId();
    // Zero or negative settings are replaced, by 1 for the scale and 2.5 for the text, so the
    // height stays positive. DIMTXT 2.5 with DIMSCALE 4 gives 10.
    double scale = gch::sysVarReal("DIMSCALE") > 0 ? gch::sysVarReal("DIMSCALE") : 1;
    s.textHeight = (gch::sysVarReal("DIMTXT") > 0 ? gch::sysVarReal("DIMTXT") : 2.5) * scale;
    return s;
}

// The text shown: the measured value, or the text given with "<>" standing for it.
std::string shownText(const std::string& text, const char* meas)
{
    std::string shown = text.empty() ? std::string(meas) : text;
    // Only the first "<>" is replaced: "<> mm" with a measure of 25.4 shows "25.4 mm". A text
    // without the mark hides the measured value altogether.
    if (auto at = shown.find("<>"); at != std::string::npos) shown.replace(at, 2, meas);
    return shown;
}

// A new anonymous "*D" block for a dimension's picture, added to the drawing; null when the
// block table refuses it.
OdSmartPtr<OdDbBlockTableRecord> newPicture(OdDbDatabase* db, OdDbObjectId& picId)
{
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
    if (!bt.object()) return OdSmartPtr<OdDbBlockTableRecord>();
    OdSmartPtr<OdDbBlockTableRecord> pic = OdDbBlockTableRecord::createObject();
    pic->m_name = db->nextAnonymousBlockName("*D");
    pic->m_flags70 = 1;
    // The block must be in the table before entities are appended to it, and picId is what the
    // dimension later refers to. The record is handed back open; the caller closes it when the
    // picture is complete.
    if (bt->add(pic.get(), &picId) != eOk) return OdSmartPtr<OdDbBlockTableRecord>();
    return pic;
}

// The picture's text, centred on its point.
void addPictureText(OdDbDatabase* db, OdDbBlockTableRecord* pic, const OdGePoint3d& at, double height, double rotation,
                    const std::string& shown, const OdDbObjectId& layer)
{
    OdSmartPtr<OdDbText> t = OdDbText::createObject();
    t->setPosition(at);
    // Centred text is anchored by its alignment point rather than its position, so both are set to
    // the same place.
    t->setAlignmentPoint(at);
    t->setHorizontalMode(OdDb::kTextCenter);
    t->setHeight(height);
    t->setRotation(rotation);
    t->setTextString(shown);
    t->setTextStyle(db->getTEXTSTYLE());
    addTo(pic, t.get(), layer);
}

int appendToModelSpace(OdDbDatabase* db, OdDbEntity* e)
{
    // New dimensions go to model space whichever space is current. The entity is closed only on
    // success; otherwise the caller's pointer still holds it.
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbObjectId id;
    if (!ms.object() || ms->appendOdDbEntity(id, e) != eOk) return RTERROR;
    e->close();
    return RTNORM;
}

// A linear dimension's picture in `pic`: the dimension line through the location point along
// the direction, the extension lines and the text; the measured length is handed back.
double fillLinearPicture(OdDbDatabase* db, OdDbBlockTableRecord* pic, const OdGePoint3d& p1, const OdGePoint3d& p2,
                         const OdGePoint3d& line, double angle, const std::string& text, const OdDbObjectId& layer,
                         double textHeight, OdGePoint3d& d2, OdGePoint3d& mid)
{
    // Two unit vectors: dir runs along the dimension line and perp is dir turned a quarter
    // counter-clockwise.
    OdGeVector3d dir(std::cos(angle), std::sin(angle), 0), perp(-dir.y, dir.x, 0);
    // Moves a point along perp until it lies on the dimension line. For a horizontal dimension
    // located at (5,10), the origin (0,0) goes to (0,10), the end of its extension line.
    auto onLine = [&](const OdGePoint3d& p) { return p + perp * (line - p).dotProduct(perp); };
    const OdGePoint3d d1 = onLine(p1);
    d2 = onLine(p2);
    mid = d1 + (d2 - d1) * 0.5;
    // Only the part of the distance along the direction counts: from (0,0) to (30,40) it is 30
    // horizontally, 40 vertically and 50 aligned.
    const double measured = std::fabs((p2 - p1).dotProduct(dir));
    char meas[64];
    // DIMLFAC scales only the number shown, with 0 taken as 1. With a factor of 2 a length of 30
    // is written as 60, while 30 is what the function returns.
    gcdbRToS(measured * (gch::sysVarReal("DIMLFAC") != 0 ? gch::sysVarReal("DIMLFAC") : 1), 2, gch::sysVarInt("DIMDEC"),
             meas, sizeof meas);
    for (auto [a, b] : {std::pair{d1, d2}, std::pair{p1, d1}, std::pair{p2, d2}}) {
        // An extension line has no length when its origin already lies on the dimension line, and
        // no line is drawn for it.
        if (a.isEqualTo(b)) continue;
        OdSmartPtr<OdDbLine> l = OdDbLine::createObject();
        l->setStartPoint(a);
        l->setEndPoint(b);
        addTo(pic, l.get(), layer);
    }
    // Centred just above the dimension line.
    addPictureText(db, pic, mid + perp * (textHeight * 0.5), textHeight, angle, shownText(text, meas), layer);
    return measured;
}

// A linear dimension: the DIMENSION entity and its picture, an anonymous "*D" block with the
// dimension line, the extension lines and the text.
int makeLinear(OdDbDatabase* db, const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& line, double angle,
               bool aligned, const std::string& text)
{
    const DimSettings set = dimSettings(db);
    OdDbObjectId layer = db->getCLAYER();
    OdDbObjectId picId;
    OdSmartPtr<OdDbBlockTableRecord> pic = newPicture(db, picId);
    if (!pic) return RTERROR;
    OdGePoint3d d2, mid;
    const double measured = fillLinearPicture(db, pic.get(), p1, p2, line, angle, text, layer, set.textHeight, d2, mid);
    // The picture is finished and closed before the dimension that names it enters the drawing.
    pic->close();

    OdDbDimensionPtr dim;
    if (aligned)
        dim = OdDbAlignedDimension::createObject();
    else
        dim = OdDbRotatedDimension::createObject();
    dim->setDimBlockId(picId);
    // The stored point is the foot of the second extension line, not the point picked, though both
    // lie on the same dimension line.
    dim->setDimLinePoint(d2);
    dim->setTextPosition(mid);
    dim->setMeasurement(measured);
    // The text is stored as typed, with any "<>" still in it, so a later redraw can put a new
    // measure in its place.
    dim->setDimensionText(text);
    dim->setDimensionStyle(set.style);
    dim->setXLine1Point(p1);
    dim->setXLine2Point(p2);
    // An aligned dimension takes its direction from its two origins, so no angle is stored for it;
    // redrawing works it out again.
    dim->setRotation(aligned ? 0 : angle);
    dim->setLayer(layer);
    return appendToModelSpace(db, dim.get());
}

double normAngle(double a)
{
    // std::fmod keeps the sign of its argument, so a negative remainder needs one more turn: -pi/2
    // becomes 3pi/2.
    a = std::fmod(a, 2 * OdaPI);
    return a < 0 ? a + 2 * OdaPI : a;
}

// An angular dimension by three points: the vertex, the two ends and a point of the arc, which
// picks the angle that contains it. Its picture: the extension lines, the arc as a chain of
// short lines, and the text at the middle of the arc.
int angularDimension(OdDbDatabase* db)
{
    double v[3];
    int st = gcedGetPoint(nullptr, "\nSelect arc, circle, line, or <specify vertex>: ", v);
    if (st == RTCAN) return RTCAN;
    // Enter is the answer that leads on to the vertex form; any other answer except a cancel gets
    // the message and an error.
    if (st != RTNONE) {
        gch::hostWrite("\nOnly the vertex form of an angular dimension is drawn here.");
        return RTERROR;
    }
    OdGePoint3d c, a, b, loc;
    if (!getPt(nullptr, "\nSpecify angle vertex: ", c)) return RTCAN;
    // The vertex serves as base point for the next three prompts.
    double cb[3] = {c.x, c.y, c.z};
    if (!getPt(cb, "\nSpecify first angle endpoint: ", a) || !getPt(cb, "\nSpecify second angle endpoint: ", b) ||
        !getPt(cb, "\nSpecify dimension arc line location: ", loc))
        return RTCAN;
    // A point on the vertex has no direction, so no angle could be measured from it.
    if (a.isEqualTo(c) || b.isEqualTo(c) || loc.isEqualTo(c)) {
        gch::hostWrite("\nThe points do not make an angle.");
        return RTERROR;
    }
    double a1 = std::atan2(a.y - c.y, a.x - c.x), a2 = std::atan2(b.y - c.y, b.x - c.x);
    double sweep = normAngle(a2 - a1);
    // With ends at 0 and 90 degrees, a location at 45 keeps the sweep of 90. One at 200 is beyond
    // it, so the start becomes 90 and the sweep 270, which covers the location.
    if (normAngle(std::atan2(loc.y - c.y, loc.x - c.x) - a1) > sweep) {
        std::swap(a1, a2); // the location lies in the other angle
        sweep = 2 * OdaPI - sweep;
    }
    char meas[64];
    // Degrees are used here whatever AUNITS says, with DIMDEC as the number of decimals.
    gcdbAngToS(sweep, 0, gch::sysVarInt("DIMDEC"), meas, sizeof meas);
    std::string text;
    std::string prompt = std::string("\nDimension text <") + meas + ">: ";
    if (gcedGetString(1, prompt.c_str(), text) != RTNORM) return RTCAN;
    double tl[3];
    st = gcedGetPoint(nullptr, "\nEnter text location (or press ENTER): ", tl);
    if (st == RTCAN) return RTCAN;
    // The radius is the distance from vertex to location, so the location sets how far out the arc
    // runs; mida is the direction of the arc's middle.
    const double r = (loc - c).length(), mida = a1 + sweep / 2;
    OdGePoint3d textAt =
        st == RTNORM ? OdGePoint3d(tl[0], tl[1], tl[2]) : c + OdGeVector3d(std::cos(mida), std::sin(mida), 0) * r;
    const DimSettings set = dimSettings(db);
    OdDbObjectId layer = db->getCLAYER();

    OdDbObjectId picId;
    OdSmartPtr<OdDbBlockTableRecord> pic = newPicture(db, picId);
    if (!pic) return RTERROR;
    auto onArc = [&](double t) { return c + OdGeVector3d(std::cos(t), std::sin(t), 0) * r; };
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> pieces{{a, onArc(a1)}, {b, onArc(a1 + sweep)}};
    // Each piece spans at most pi/32, or 5.625 degrees, and there are at least two. A sweep of 60
    // degrees takes 11 pieces.
    const int steps = std::max(2, static_cast<int>(std::ceil(sweep / (OdaPI / 32))));
    for (int i = 0; i < steps; ++i)
        pieces.emplace_back(onArc(a1 + sweep * i / steps), onArc(a1 + sweep * (i + 1) / steps));
    for (auto [p, q] : pieces) {
        if (p.isEqualTo(q)) continue;
        OdSmartPtr<OdDbLine> l = OdDbLine::createObject();
        l->setStartPoint(p);
        l->setEndPoint(q);
        addTo(pic.get(), l.get(), layer);
    }
    // A quarter turn less than the middle direction lays the text along the arc: at the top, where
    // mida is 90 degrees, the text is level.
    addPictureText(db, pic.get(), textAt, set.textHeight, normAngle(mida - OdaPI / 2), shownText(text, meas), layer);
    pic->close();

    OdDb3PointAngularDimensionPtr dim = OdDb3PointAngularDimension::createObject();
    dim->setDimBlockId(picId);
    dim->setDimLinePoint(loc);
    dim->setTextPosition(textAt);
    // The measurement is stored in radians; only the text is in degrees.
    dim->setMeasurement(sweep);
    dim->setDimensionText(text);
    dim->setDimensionStyle(set.style);
    dim->setXLine1Point(a);
    dim->setXLine2Point(b);
    // The vertex is kept separately from the two ends, which went into the extension line points.
    dim->setPoint15(c);
    dim->setLayer(layer);
    return appendToModelSpace(db, dim.get());
}

// One dimension of DIM; RTNORM, RTCAN, or RTERROR for a kind this host does not draw.
int oneDimension(OdDbDatabase* db, const std::string& kind)
{
    double angle = 0;
    bool aligned = false;
    if (kind == "HOR" || kind == "HORIZONTAL") {
        angle = 0;
    } else if (kind == "VER" || kind == "VERTICAL") {
        angle = OdaPI / 2;
    } else if (kind == "ALI" || kind == "ALIGNED") {
        aligned = true;
    } else if (kind == "ANG" || kind == "ANGULAR") {
        return angularDimension(db);
    } else if (kind == "ROT" || kind == "ROTATED") {
        // The angle was set to 0 above as the default offered in the prompt, and only a cancel
        // ends the command here.
        if (gcedGetAngle(nullptr, "\nDimension line angle <0>: ", &angle) == RTCAN) return RTCAN;
    } else {
        gch::hostWrite("\nUnknown dimensioning command.");
        return RTERROR;
    }
    OdGePoint3d p1, p2, loc;
    if (!getPt(nullptr, "\nSpecify first extension line origin or <select object>: ", p1)) return RTCAN;
    double b[3] = {p1.x, p1.y, p1.z};
    if (!getPt(b, "\nSpecify second extension line origin: ", p2) ||
        !getPt(nullptr, "\nSpecify dimension line location: ", loc))
        return RTCAN;
    if (aligned) {
        OdGeVector3d d = p2 - p1;
        // Two equal origins give no direction for an aligned dimension.
        if (d.isZeroLength()) return RTERROR;
        angle = std::atan2(d.y, d.x);
    }
    std::string text;
    char meas[64];
    // This text only fills the prompt, in the units and precision of LUNITS and LUPREC; the
    // picture formats its own number.
    gcdbRToS(std::fabs((p2 - p1).dotProduct(OdGeVector3d(std::cos(angle), std::sin(angle), 0))), -1, -1, meas,
             sizeof meas);
    std::string prompt = std::string("\nDimension text <") + meas + ">: ";
    // The whole line is read, so the text may contain blanks. An empty answer leaves the measured
    // value to be shown.
    if (gcedGetString(1, prompt.c_str(), text) != RTNORM) return RTCAN;
    return makeLinear(db, p1, p2, loc, angle, aligned, text);
}

// Declared ahead because the dimension loop calls it.
int cmdTedit();

int dimLoop(bool once)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    for (;;) {
        std::string kw;
        // The answer ends at the first blank, so a command word and the answers to it can stand on
        // one line.
        if (gcedGetString(0, "\nDim: ", kw) != RTNORM) return RTCAN;
        std::string k = word(kw);
        // An empty answer repeats the prompt, in the single-command form as well.
        if (k.empty()) continue;
        if (k == "EXIT" || k == "E") return RTNORM;
        // Moving the text of a dimension just drawn is one of dimension mode's own commands.
        int st = k == "TEDIT" ? cmdTedit() : oneDimension(db, k);
        // A cancel inside a dimension also leaves dimension mode, whereas an error only returns to
        // the prompt unless a single command was asked for.
        if (st == RTCAN) return st;
        if (once) return st;
    }
}

int cmdDim() { return dimLoop(false); }
int cmdDim1() { return dimLoop(true); }

// TEDIT: the text of a dimension moved to a new point (group 11).
int cmdTedit()
{
    ads_name en;
    double p[3];
    int st = gcedEntSel("\nSelect dimension: ", en, p);
    // A failed pick is reported as a cancel, so RTERROR from this command means that something was
    // picked or changed without success.
    if (st != RTNORM) return st == RTERROR ? RTCAN : st;
    // The same list serves the type check, takes the new point and is then written back.
    OdRbList l(gcdbEntGet(en));
    bool isDim = false;
    for (resbuf* g = l.get(); g; g = g->rbnext)
        if (g->restype == 0 && g->resval.rstring && odEqualNoCase(g->resval.rstring, "DIMENSION")) isDim = true;
    if (!isDim) {
        gch::hostWrite("\nObject selected is not a dimension.");
        return RTERROR;
    }
    double to[3];
    gcedInitGet(0, "Left Right Center Home Angle _ Left Right Center Home Angle");
    st = gcedGetPoint(nullptr, "\nSpecify new location for dimension text or [Left/Right/Center/Home/Angle]: ", to);
    if (st == RTKWORD) return RTNORM;
    if (st != RTNORM) return RTCAN;
    for (resbuf* g = l.get(); g; g = g->rbnext)
        if (g->restype == 11) std::copy(to, to + 3, g->resval.rpoint);
    st = gcdbEntMod(l.get());
    if (st != RTNORM) return st;
    // The picture's text follows.
    OdDbObjectPointer<OdDbDimension> dim(gchNameToId(en), OdDb::kForRead);
    if (!dim.object()) return st;
    OdDbObjectPointer<OdDbBlockTableRecord> pic(dim->dimBlockId(), OdDb::kForRead);
    if (!pic.object()) return st;
    for (const OdDbObjectId& id : pic->entityIds()) {
        // Opening as text yields nothing for the lines of the picture, which therefore stay where
        // they are; each text in the block moves to the new point.
        OdDbObjectPointer<OdDbText> t(id, OdDb::kForWrite);
        if (t.object()) {
            t->setPosition(OdGePoint3d(to[0], to[1], to[2]));
            t->setAlignmentPoint(t->position());
        }
    }
    return st;
}

// Dimension variables kept in a style record, by group code.
struct DimVar {
    const char* name;
    int16_t code;
    // Chooses between the real and the integer accessors, both in the record and in the system
    // variables.
    bool real;
};
// Saving and restoring both walk this table, so a row added here takes part in both directions.
const DimVar kDimVars[] = {{"DIMSCALE", 40, true},
                           {"DIMTXT", 140, true},
                           {"DIMLFAC", 144, true},
                           {"DIMDEC", 271, false},
                           {"DIMZIN", 78, false}};

int cmdDimstyle()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    gcedInitGet(0,
                "ANnotative Save Restore STatus Variables Apply ? _ ANnotative Save Restore STatus Variables Apply ?");
    std::string kw;
    int st = gcedGetKword(
        "\nEnter a dimension style option [ANnotative/Save/Restore/STatus/Variables/Apply/?] <Restore>: ", kw);
    if (st == RTCAN) return st;
    // Enter takes the default shown in the prompt.
    if (st == RTNONE) kw = "Restore";
    if (kw == "STatus" || kw == "Apply" || kw == "ANnotative") return RTNORM;
    std::string name;
    if (gcedGetString(1,
                      kw == "Save" ? "\nEnter name for new dimension style or [?]: "
                                   : "\nEnter a dimension style name, [?] or <select dimension>: ",
                      name) != RTNORM)
        return RTCAN;
    if (kw == "?" || kw == "Variables" || name.empty()) return RTNORM;
    // One lookup serves both branches: saving treats a null id as a new style, restoring treats it
    // as an error.
    OdDbObjectId id = db->getSymbolTableRecordId(db->getDimStyleTableId(), name);
    if (kw == "Save") {
        if (gcdbSNValid(name.c_str(), 0) != RTNORM) return RTERROR;
        // A record is created only for an unknown name; saving under an existing name overwrites
        // the values of that style.
        if (id.isNull()) {
            OdDbObjectPointer<OdDbDimStyleTable> t(db->getDimStyleTableId(), OdDb::kForWrite);
            OdSmartPtr<OdDbDimStyleTableRecord> rec = OdDbDimStyleTableRecord::createObject();
            rec->m_name = name;
            if (!t.object() || t->add(rec.get(), &id) != eOk) return RTERROR;
            // Closed here so that new and existing styles alike can be opened for write below.
            rec->close();
        }
        OdDbObjectPointer<OdDbDimStyleTableRecord> rec(id, OdDb::kForWrite);
        if (!rec.object()) return RTERROR;
        for (const DimVar& v : kDimVars) {
            if (v.real)
                rec->setReal(v.code, gch::sysVarReal(v.name));
            else
                rec->setInt(v.code, gch::sysVarInt(v.name));
        }
        // Saving also makes the style current.
        gch::setSysVarString("DIMSTYLE", rec->getName());
        return RTNORM;
    }
    // Restore: the style becomes current with its variables.
    if (id.isNull()) {
        gch::hostWrite("\nDimension style " + name + " not found.");
        return RTERROR;
    }
    OdDbObjectPointer<OdDbDimStyleTableRecord> rec(id, OdDb::kForRead);
    if (!rec.object()) return RTERROR;
    for (const DimVar& v : kDimVars) {
        // A variable the record does not hold keeps its present value.
        if (!rec->find(v.code)) continue;
        if (v.real)
            gch::setSysVarReal(v.name, rec->getReal(v.code));
        else
            gch::setSysVarInt(v.name, rec->getInt(v.code));
    }
    gch::setSysVarString("DIMSTYLE", rec->getName());
    return RTNORM;
}

// DDATTE: the attribute editor's values from the dialog driver's lines ("@set TAG VALUE",
// "@ok", "@cancel"); without such lines the values are kept as shown.
int cmdDdatte()
{
    ads_name en;
    double p[3];
    int st = gcedEntSel("\nSelect block reference: ", en, p);
    if (st != RTNORM) return st == RTERROR ? RTCAN : st;
    OdDbObjectPointer<OdDbBlockReference> ref(gchNameToId(en), OdDb::kForRead);
    if (!ref.object()) {
        gch::hostWrite("\nObject selected is not a block reference.");
        return RTERROR;
    }
    std::vector<OdDbObjectId> atts = ref->attributeIds();
    // The ids have been copied, so the reference can be closed before its attributes are opened
    // for write.
    ref.close();
    if (atts.empty()) {
        gch::hostWrite("\nBlock has no editable attributes.");
        return RTERROR;
    }
    std::vector<std::pair<std::string, std::string>> changes;
    std::string line;
    // Each line is looked at before it is taken, so one that does not start with "@" stays in the
    // input for whatever reads next.
    while (gch::peekInputLine(line) && !line.empty() && line[0] == '@') {
        gch::takeInputLine(line);
        // Changes have only been collected so far, so a cancel leaves the attributes as they were.
        if (line == "@cancel") return RTCAN;
        if (line == "@ok") break;
        if (line.rfind("@set ", 0) == 0) {
            std::string rest = line.substr(5);
            // Only the first blank separates tag from value: "@set NAME John Smith" gives NAME and
            // "John Smith". Without a blank the value is empty, which clears the attribute.
            auto sp = rest.find(' ');
            changes.emplace_back(rest.substr(0, sp), sp == std::string::npos ? "" : rest.substr(sp + 1));
        }
    }
    for (const OdDbObjectId& id : atts) {
        OdDbObjectPointer<OdDbAttribute> a(id, OdDb::kForWrite);
        // Constant attributes are passed over even when a line names their tag.
        if (!a.object() || a->isConstant()) continue;
        // Changes are applied in the order given, so the last one for a tag wins, and attributes
        // sharing a tag all receive it.
        for (const auto& [tag, value] : changes)
            if (odEqualNoCase(tag, a->tag())) a->setTextString(value);
    }
    return RTNORM;
}

// The constructor runs during static initialization, so the host's command registry has to accept
// entries that early.
struct Installer {
    Installer()
    {
        gch::registerHostCommand("DIM", cmdDim);
        gch::registerHostCommand("DIM1", cmdDim1);
        gch::registerHostCommand("TEDIT", cmdTedit);
        gch::registerHostCommand("-DIMSTYLE", cmdDimstyle);
        gch::registerHostCommand("DIMSTYLE", cmdDimstyle);
        gch::registerHostCommand("DDATTE", cmdDdatte);
    }
};
const Installer gInstaller;

} // namespace

namespace gch::detail {

// Rebuilds the picture of a rotated or aligned dimension from its stored points, in the block it
// already has. The caller must hold the dimension open for write, since its points and measurement
// are updated. False means that it was null, of another type, outside a database or without a
// block that could be opened.
bool redrawLinearDimension(OdDbDimension* dim)
{
    const int type = dim ? dim->dimType() : -1;
    if (type != 0 && type != 1) return false;
    OdDbDatabase* db = dim->database();
    if (!db) return false;
    OdDbObjectPointer<OdDbBlockTableRecord> pic(dim->dimBlockId(), OdDb::kForWrite);
    if (!pic.object()) return false;
    // The loop runs over a copy of the id list, so erasing entities cannot disturb it.
    for (const OdDbObjectId& id : std::vector<OdDbObjectId>(pic->m_entities)) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (e.object()) e->erase(true);
    }
    const OdGePoint3d p1 = dim->xLine1Point(), p2 = dim->xLine2Point();
    // An aligned dimension runs along its two points; a rotated one keeps its direction.
    const double angle = type == 1 ? std::atan2(p2.y - p1.y, p2.x - p1.x) : dim->rotation();
    // The text as high as the dimension's own style makes it.
    double height = dimSettings(db).textHeight;
    OdDbObjectPointer<OdDbDimStyleTableRecord> style(dim->dimensionStyle(), OdDb::kForRead);
    // The style's own height wins over the current settings when it is positive: a text of 3 with
    // a scale of 2 gives 6.
    if (style.object() && style->dimtxt() > 0) height = style->dimtxt() * (style->dimscale() > 0 ? style->dimscale() : 1);
    OdGePoint3d d2, mid;
    const double measured = fillLinearPicture(db, pic.object(), p1, p2, dim->dimLinePoint(), angle, dim->dimensionText(),
                                              dim->layerId(), height, d2, mid);
    dim->setDimLinePoint(d2);
    // The text goes back to the middle of the dimension line, wherever it stood before.
    dim->setTextPosition(mid);
    dim->setMeasurement(measured);
    return true;
}

} // namespace gch::detail
