// Host commands on layers, views and files: -LAYER, VPLAYER, VPOINT, DDVPOINT, PLAN, UCS,
// MSPACE, PSPACE, -INSERT, SAVEAS, WBLOCK.
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

namespace gch::detail {
const GchDrawingWriter& drawingWriter();
const GchDrawingReader& drawingReader();
bool blockFromDrawing(OdDbDatabase* src, OdDbDatabase* dst, const std::string& name);
bool redefineBlockFromDrawing(OdDbDatabase* src, OdDbDatabase* dst, const std::string& name);
bool entitiesToDrawing(const std::vector<OdDbObjectId>& ids, OdDbDatabase* dst, const OdGePoint3d& base);
void setLastErased(const std::vector<OdDbObjectId>& ids);
} // namespace gch::detail

namespace {

std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : list + ",") {
        if (c == ',') {
            while (!cur.empty() && cur.back() == ' ') cur.pop_back();
            std::size_t b = cur.find_first_not_of(' ');
            if (b != std::string::npos) out.push_back(cur.substr(b));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

// Layers whose names match any of the patterns.
std::vector<OdDbObjectId> matchingLayers(OdDbDatabase* db, const std::string& list)
{
    std::vector<OdDbObjectId> out;
    OdDbObjectPointer<OdDbLayerTable> t(db->getLayerTableId(), OdDb::kForRead);
    if (!t.object()) return out;
    auto pats = splitNames(list);
    for (const OdDbObjectId& id : t->recordIds()) {
        if (!id.isValid() || id.isErased()) continue;
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForRead);
        if (!r.object()) continue;
        for (const std::string& p : pats)
            if (gcutWcMatch(r->getName().c_str(), p.c_str()) == RTNORM) {
                out.push_back(id);
                break;
            }
    }
    return out;
}

int colorOf(const std::string& text)
{
    static const char* const names[] = {"", "RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    std::string t = odFoldCase(text);
    for (int i = 1; i <= 7; ++i)
        if (t == names[i]) return i;
    long n = 0;
    if (gch::parseInt(text, n) && n >= 1 && n <= 255) return static_cast<int>(n);
    return 0;
}

int askNames(const char* prompt, std::string& names)
{
    int st = gcedGetString(1, prompt, names);
    return st == RTNORM ? RTNORM : RTCAN;
}

void forLayers(OdDbDatabase* db, const std::string& names, const std::function<void(OdDbLayerTableRecord*)>& f)
{
    for (const OdDbObjectId& id : matchingLayers(db, names)) {
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForWrite);
        if (r.object()) f(r.object());
    }
}

int cmdLayer()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    const char* kws = "? Make Set New ON OFF Color Ltype LWeight Freeze Thaw LOck Unlock _ "
                      "? Make Set New ON OFF Color Ltype LWeight Freeze Thaw LOck Unlock";
    for (;;) {
        gcedInitGet(0, kws);
        std::string kw;
        int st =
            gcedGetKword("\nEnter an option [?/Make/Set/New/ON/OFF/Color/Ltype/LWeight/Freeze/Thaw/LOck/Unlock]: ", kw);
        if (st == RTNONE) return RTNORM;
        if (st != RTNORM) return st;
        std::string names;
        if (kw == "Make" || kw == "Set") {
            if (gcedGetString(1,
                              kw == "Make" ? "\nEnter name for new layer (becomes the current layer) <0>: "
                                           : "\nEnter layer name to make current or <select object>: ",
                              names) != RTNORM)
                return RTCAN;
            if (names.empty()) continue;
            OdDbObjectId id = db->getLayerId(names);
            if (id.isNull()) {
                if (kw == "Set" || gcdbSNValid(names.c_str(), 0) != RTNORM) {
                    gch::hostWrite("\nCannot find layer \"" + names + "\".");
                    if (kw == "Make") return RTERROR;
                    continue;
                }
                id = db->getOrCreateLayer(names);
            }
            {
                OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForRead);
                if (r.object() && r->isFrozen()) {
                    gch::hostWrite("\nCannot set a frozen layer current.");
                    continue;
                }
            }
            db->setCLAYER(id);
        } else if (kw == "New") {
            if (askNames("\nEnter name list for new layer(s): ", names) != RTNORM) return RTCAN;
            for (const std::string& n : splitNames(names)) {
                if (gcdbSNValid(n.c_str(), 0) != RTNORM) {
                    gch::hostWrite("\nInvalid layer name: " + n);
                    continue;
                }
                db->getOrCreateLayer(n);
            }
        } else if (kw == "ON" || kw == "OFF" || kw == "Freeze" || kw == "Thaw" || kw == "LOck" || kw == "Unlock") {
            if (askNames("\nEnter name list of layer(s): ", names) != RTNORM) return RTCAN;
            OdDbObjectId cur = db->getCLAYER();
            forLayers(db, names, [&](OdDbLayerTableRecord* r) {
                if (kw == "ON")
                    r->setIsOff(false);
                else if (kw == "OFF")
                    r->setIsOff(true);
                else if (kw == "Freeze") {
                    if (r->objectId() == cur)
                        gch::hostWrite("\nCannot freeze layer \"" + r->getName() + "\".  It is the CURRENT layer.");
                    else
                        r->setIsFrozen(true);
                } else if (kw == "Thaw")
                    r->setIsFrozen(false);
                else if (kw == "LOck")
                    r->setIsLocked(true);
                else
                    r->setIsLocked(false);
            });
        } else if (kw == "Color") {
            std::string c;
            if (gcedGetString(0, "\nEnter color name or number (1-255): ", c) != RTNORM) return RTCAN;
            int aci = colorOf(c);
            if (!aci) {
                gch::hostWrite("\nInvalid color.");
                if (gch::isCommandActive()) return RTERROR;
                continue;
            }
            if (askNames("\nEnter name list of layer(s) for color: ", names) != RTNORM) return RTCAN;
            if (names.empty()) names = gch::sysVarString("CLAYER");
            forLayers(db, names, [&](OdDbLayerTableRecord* r) {
                bool off = r->isOff();
                r->setColorIndex(static_cast<int16_t>(aci));
                r->setIsOff(off);
            });
        } else if (kw == "Ltype") {
            std::string lt;
            if (gcedGetString(0, "\nEnter a loaded linetype name or [?] <Continuous>: ", lt) != RTNORM) return RTCAN;
            if (lt.empty()) lt = "Continuous";
            OdDbObjectId ltId = db->getLinetypeId(lt);
            if (ltId.isNull()) {
                gch::hostWrite("\nLinetype " + lt + " not found.");
                return RTERROR;
            }
            if (askNames("\nEnter name list of layer(s) for linetype: ", names) != RTNORM) return RTCAN;
            if (names.empty()) names = gch::sysVarString("CLAYER");
            forLayers(db, names, [&](OdDbLayerTableRecord* r) { r->setLinetypeObjectId(ltId); });
        } else if (kw == "LWeight") {
            std::string w;
            if (gcedGetString(0, "\nEnter lineweight (0.0mm - 2.11mm): ", w) != RTNORM) return RTCAN;
            double mm = 0;
            if (!gch::parseReal(w, mm) || mm < 0 || mm > 2.11) {
                gch::hostWrite("\nInvalid lineweight.");
                return RTERROR;
            }
            static const int weights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                          53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
            int want = static_cast<int>(std::lround(mm * 100)), best = 0;
            for (int v : weights)
                if (std::abs(v - want) < std::abs(best - want)) best = v;
            if (askNames("\nEnter name list of layers(s) for lineweight: ", names) != RTNORM) return RTCAN;
            if (names.empty()) names = gch::sysVarString("CLAYER");
            forLayers(db, names,
                      [&](OdDbLayerTableRecord* r) { r->setLineWeight(static_cast<OdDb::LineWeight>(best)); });
        } else if (kw == "?") {
            if (askNames("\nEnter layer name(s) to list <*>: ", names) != RTNORM) return RTCAN;
            for (const OdDbObjectId& id : matchingLayers(db, names.empty() ? "*" : names)) {
                OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForRead);
                if (r.object()) gch::hostWrite("\n" + r->getName());
            }
        }
    }
}

// The floating viewports of every layout (not the paper-space viewport of a layout itself).
std::vector<OdDbObjectId> floatingViewports(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> out;
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    if (!bt.object()) return out;
    for (const OdDbObjectId& bid : bt->recordIds()) {
        OdDbObjectPointer<OdDbBlockTableRecord> b(bid, OdDb::kForRead);
        if (!b.object() || b->isErased() || !b->isLayout() || b->isModelSpace()) continue;
        for (const OdDbObjectId& id : b->entityIds()) {
            OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
            if (vp.object() && vp->number() != 1) out.push_back(id);
        }
    }
    return out;
}

// The viewports a VPLAYER option applies to: all of them, those selected, or the current one.
int vplayerViewports(OdDbDatabase* db, const std::string& where, std::vector<OdDbObjectId>& out)
{
    out.clear();
    if (where == "All") {
        out = floatingViewports(db);
    } else if (where == "Select") {
        // Viewports are picked in paper space, as the host switches to it for the selection.
        std::vector<OdDbObjectId> picked;
        const int cvport = gch::sysVarInt("CVPORT");
        gch::setSysVarInt("CVPORT", 1);
        int st = gchSelectObjects(picked, "\nSelect objects: ");
        gch::setSysVarInt("CVPORT", cvport);
        if (st != RTNORM) return st;
        for (const OdDbObjectId& id : picked) {
            OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
            if (vp.object() && vp->number() != 1) out.push_back(id);
        }
    } else if (OdDbObjectId cur = gcedGetCurViewportObjectId(); !cur.isNull()) {
        out.push_back(cur);
    }
    if (out.empty()) gch::hostWrite("\nNo floating viewport for this option: nothing was changed.");
    return RTNORM;
}

int cmdVplayer()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    for (;;) {
        gcedInitGet(0, "? Freeze Thaw Reset Newfrz Vpvisdflt _ ? Freeze Thaw Reset Newfrz Vpvisdflt");
        std::string kw;
        int st = gcedGetKword("\nEnter an option [?/Freeze/Thaw/Reset/Newfrz/Vpvisdflt]: ", kw);
        if (st == RTNONE) return RTNORM;
        if (st != RTNORM) return st;
        std::string names;
        if (askNames(kw == "Freeze" ? "\nEnter layer name(s) to freeze or <select objects>: "
                                    : "\nEnter layer name(s): ",
                     names) != RTNORM)
            return RTCAN;
        if (kw != "Freeze" && kw != "Thaw" && kw != "Reset") continue;
        gcedInitGet(0, "All Select Current _ All Select Current");
        std::string where;
        st = gcedGetKword("\nEnter an option [All/Select/Current] <Current>: ", where);
        if (st == RTCAN) return RTCAN;
        std::vector<OdDbObjectId> viewports;
        if (st = vplayerViewports(db, st == RTNORM ? where : std::string("Current"), viewports); st != RTNORM)
            return st;
        // The frozen layers belong to the viewport entity, saved with it.
        const std::vector<OdDbObjectId> layers = matchingLayers(db, names);
        for (const OdDbObjectId& id : viewports) {
            OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForWrite);
            if (!vp.object()) continue;
            if (kw == "Freeze")
                vp->freezeLayersInViewport(layers);
            else
                vp->thawLayersInViewport(layers);
        }
    }
}

int cmdVpoint()
{
    double p[3];
    gcedInitGet(0, "Rotate _ Rotate");
    int st = gcedGetPoint(nullptr, "\nSpecify a view point or [Rotate] <display compass and tripod>: ", p);
    if (st == RTKWORD) {
        double a = 0, b = 0;
        if (gcedGetAngle(nullptr, "\nEnter angle in XY plane from X axis <270>: ", &a) == RTCAN ||
            gcedGetAngle(nullptr, "\nEnter angle from XY plane <90>: ", &b) == RTCAN)
            return RTCAN;
        p[0] = std::cos(b) * std::cos(a);
        p[1] = std::cos(b) * std::sin(a);
        p[2] = std::sin(b);
    } else if (st != RTNORM) {
        return st == RTNONE ? RTNORM : st;
    }
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return RTERROR;
    gch::setSysVarPoint("VIEWDIR", p);
    return RTNORM;
}

int cmdPlan()
{
    gcedInitGet(0, "Current Ucs World _ Current Ucs World");
    std::string kw;
    int st = gcedGetKword("\nEnter an option [Current ucs/Ucs/World] <Current>: ", kw);
    if (st == RTCAN) return st;
    const double top[3] = {0, 0, 1};
    gch::setSysVarPoint("VIEWDIR", top);
    return RTNORM;
}

int cmdUcs()
{
    gcedInitGet(0, "New Move orthoGraphic Prev Restore Save Del Apply ? World Origin _ "
                   "New Move orthoGraphic Prev Restore Save Del Apply ? World Origin");
    std::string kw;
    double p[3];
    int st = gcedGetPoint(
        nullptr, "\nSpecify origin of UCS or [Face/NAmed/OBject/Previous/View/World/X/Y/Z/ZAxis] <World>: ", p);
    if (st == RTCAN) return st;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    if (st == RTNORM) {
        gch::setSysVarPoint("UCSORG", p);
        gch::setSysVarInt("WORLDUCS", p[0] == 0 && p[1] == 0 && p[2] == 0 ? 1 : 0);
        return RTNORM;
    }
    if (st == RTKWORD) {
        gcedGetInput(kw);
        if (kw != "World") return RTNORM;
    }
    gch::setSysVarPoint("UCSORG", o);
    gch::setSysVarPoint("UCSXDIR", x);
    gch::setSysVarPoint("UCSYDIR", y);
    gch::setSysVarInt("WORLDUCS", 1);
    return RTNORM;
}

int cmdMspace()
{
    if (gch::sysVarInt("TILEMODE") != 0) {
        gch::hostWrite("\n** Command not allowed in Model Tab **");
        return RTERROR;
    }
    gch::setSysVarInt("CVPORT", 2);
    return RTNORM;
}

int cmdPspace()
{
    if (gch::sysVarInt("TILEMODE") != 0) {
        gch::hostWrite("\n** Command not allowed in Model Tab **");
        return RTERROR;
    }
    gch::setSysVarInt("CVPORT", 1);
    return RTNORM;
}

// ---- -INSERT -----------------------------------------------------------------------------------

// The block of an -INSERT answer: "name", "path", "name=path" (defined again from the file)
// or any of them after "*" (the pieces are inserted, not the block).
int insertBlockId(OdDbDatabase* db, std::string name, OdDbObjectId& btrId, bool& exploded)
{
    exploded = !name.empty() && name[0] == '*';
    if (exploded) name.erase(0, 1);
    std::string blockName = name;
    auto eq = name.find('=');
    const bool redefine = eq != std::string::npos;
    if (redefine) blockName = name.substr(0, eq);
    auto slash = blockName.find_last_of("/\\");
    if (slash != std::string::npos) blockName = blockName.substr(slash + 1);
    auto dot = blockName.rfind('.');
    if (dot != std::string::npos && dot > 0) blockName.resize(dot);
    if (blockName.empty() || gcdbSNValid(blockName.c_str(), 0) != RTNORM) {
        gch::hostWrite("\nInvalid block name.");
        return RTERROR;
    }
    btrId = redefine ? OdDbObjectId() : db->getBlockId(blockName);
    if (btrId.isNull()) {
        // A drawing file on the support path: its DXF file beside the name given.
        std::string file = redefine ? name.substr(eq + 1) : name;
        auto fdot = file.rfind('.');
        auto fslash = file.find_last_of("/\\");
        if (fdot == std::string::npos || (fslash != std::string::npos && fdot < fslash))
            file += ".dxf";
        else if (odEqualNoCase(file.substr(fdot), ".dwg"))
            file = file.substr(0, fdot) + ".dxf";
        std::string path;
        const GchDrawingReader& reader = gch::detail::drawingReader();
        if (gcedFindFile(file.c_str(), path) == RTNORM && reader) {
            OdDbDatabasePtr src;
            if (reader(path, src) && src &&
                (redefine ? gch::detail::redefineBlockFromDrawing(src.get(), db, blockName)
                          : gch::detail::blockFromDrawing(src.get(), db, blockName)))
                btrId = db->getBlockId(blockName);
        } else if (redefine) {
            gch::hostWrite("\nCannot find " + file + ".");
            return RTERROR;
        }
    }
    if (btrId.isNull()) {
        gch::hostWrite("\nBlock \"" + blockName + "\" not found.");
        return RTERROR;
    }
    return RTNORM;
}

// A scale answer; Enter gives the default.
int scaleFactor(const char* prompt, double def, double& out)
{
    int st = gcedGetReal(prompt, &out);
    if (st == RTNONE) out = def;
    return st == RTNONE ? RTNORM : st;
}

int cmdInsert()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    std::string name;
    if (gcedGetString(1, "\nEnter block name or [?]: ", name) != RTNORM || name.empty()) return RTCAN;
    OdDbObjectId btrId;
    bool exploded = false;
    if (int st = insertBlockId(db, name, btrId, exploded); st != RTNORM) return st;
    double p[3];
    if (gcedGetPoint(nullptr, "\nSpecify insertion point or [Basepoint/Scale/X/Y/Z/Rotate]: ", p) != RTNORM)
        return RTCAN;
    double sx = 1, sy = 1, sz = 1, rot = 0;
    int st;
    if (exploded) {
        if ((st = scaleFactor("\nSpecify scale factor for XYZ axes <1>: ", 1, sx)) != RTNORM) return st;
        sy = sz = sx;
    } else {
        gcedInitGet(0, "Corner XYZ");
        st = gcedGetReal("\nEnter X scale factor, specify opposite corner, or [Corner/XYZ] <1>: ", &sx);
        if (st == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            if (kw != "XYZ") {
                gch::hostWrite("\nOnly typed scale factors are accepted here.");
                return RTERROR;
            }
            if ((st = scaleFactor("\nSpecify X scale factor <1>: ", 1, sx)) != RTNORM ||
                (st = scaleFactor("\nSpecify Y scale factor <use X scale factor>: ", sx, sy)) != RTNORM ||
                (st = scaleFactor("\nSpecify Z scale factor <use X scale factor>: ", sx, sz)) != RTNORM)
                return st;
        } else {
            if (st == RTNONE)
                sx = 1;
            else if (st != RTNORM)
                return st;
            if ((st = scaleFactor("\nEnter Y scale factor <use X scale factor>: ", sx, sy)) != RTNORM) return st;
            sz = sx;
        }
    }
    st = gcedGetAngle(p, "\nSpecify rotation angle <0>: ", &rot);
    if (st == RTCAN || st == RTERROR) return st;
    if (st == RTNONE) rot = 0;
    if (sx == 0 || sy == 0 || sz == 0) {
        gch::hostWrite("\nA scale factor cannot be zero.");
        return RTERROR;
    }
    if (exploded) {
        OdSmartPtr<OdDbBlockReference> ref = OdDbBlockReference::createObject();
        ref->setBlockTableRecord(btrId);
        ref->setPosition(OdGePoint3d(p[0], p[1], p[2]));
        ref->setScaleFactors(OdGeVector3d(sx, sy, sz));
        ref->setRotation(rot);
        ref->setLayer(db->getCLAYER());
        // The reference is exploded as a member of the drawing, then erased.
        OdDbObjectPointer<OdDbBlockTableRecord> space(db->getModelSpaceId(), OdDb::kForWrite);
        OdDbObjectId rid;
        if (!space.object() || space->appendOdDbEntity(rid, ref.get()) != eOk) return RTERROR;
        std::vector<OdDbEntityPtr> pieces;
        const bool ok = ref->explode(pieces) == eOk;
        ref->erase(true);
        ref->close();
        if (!ok) return RTERROR;
        for (const OdDbEntityPtr& piece : pieces) {
            OdDbObjectId nid;
            if (space->appendOdDbEntity(nid, piece.get()) == eOk) piece->close();
        }
        return RTNORM;
    }
    OdSmartPtr<OdDbBlockReference> ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(btrId);
    ref->setPosition(OdGePoint3d(p[0], p[1], p[2]));
    ref->setScaleFactors(OdGeVector3d(sx, sy, sz));
    ref->setRotation(rot);
    ref->setLayer(db->getCLAYER());
    ref->setColor(db->getCECOLOR());
    // Attribute values: asked in order when ATTREQ is on, the defaults otherwise.
    std::vector<OdSmartPtr<OdDbAttribute>> atts;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> btr(btrId, OdDb::kForRead);
        if (!btr.object()) return RTERROR;
        OdGeMatrix3d xf = ref->blockTransform();
        for (const OdDbObjectId& id : btr->entityIds()) {
            OdDbObjectPointer<OdDbAttributeDefinition> def(id, OdDb::kForRead);
            if (!def.object() || def->isConstant()) continue;
            OdSmartPtr<OdDbAttribute> att = OdDbAttribute::createObject();
            att->setAttributeFromBlock(def.object(), xf);
            if (gch::sysVarInt("ATTREQ") != 0) {
                std::string value;
                std::string prompt =
                    "\n" + (def->prompt().empty() ? def->tag() : def->prompt()) + " <" + def->textString() + ">: ";
                if (gcedGetString(1, prompt.c_str(), value) != RTNORM) return RTCAN;
                if (!value.empty()) att->setTextString(value);
            }
            atts.push_back(att);
        }
    }
    OdDbObjectPointer<OdDbBlockTableRecord> space(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbObjectId rid;
    if (!space.object() || space->appendOdDbEntity(rid, ref.get()) != eOk) return RTERROR;
    for (auto& att : atts) {
        OdDbEntity saved;
        saved.setPropertiesFrom(att.get());
        OdDbObjectId aid;
        if (ref->appendAttribute(aid, att.get()) == eOk) {
            att->setPropertiesFrom(&saved);
            att->close();
        }
    }
    ref->close();
    return RTNORM;
}

// ---- SAVEAS and WBLOCK -----------------------------------------------------------------------------

int save(const std::string& path, OdDbDatabase* db, const std::string& format)
{
    const GchDrawingWriter& w = gch::detail::drawingWriter();
    if (!w) {
        gch::hostWrite("\nNo drawing writer is available.");
        return RTERROR;
    }
    if (!w(path, db, format)) {
        gch::hostWrite("\nCannot write " + path + ".");
        return RTERROR;
    }
    return RTNORM;
}

// An existing file is replaced only when the user says so (EXPERT 2 and more do not ask).
int confirmReplace(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || gch::sysVarInt("EXPERT") >= 2) return RTNORM;
    gcedInitGet(0, "Yes No");
    std::string kw;
    int st = gcedGetKword("\nA drawing with this name already exists.\nDo you want to replace it? [Yes/No] <N>: ", kw);
    if (st == RTNORM && kw == "Yes") return RTNORM;
    return st == RTNORM || st == RTNONE ? RTCAN : st;
}

int cmdSaveas()
{
    OdDbDatabase* db = gchWorkingDatabase();
    std::string fmt, ans, version, path;
    if (gcedGetString(0, "\nEnter file format [R14/2000/2004/2007/2010/2013/DXF/Template] <2013>: ", fmt) != RTNORM)
        return RTCAN;
    std::string f = fmt;
    if (!f.empty() && f[0] == '_') f.erase(0, 1);
    if (odEqualNoCase(f, "DXF")) {
        for (;;) {
            if (gcedGetString(0, "\nSpecify decimal places of accuracy (0 to 16) or [Binary/Version] <16>: ", ans) !=
                RTNORM)
                return RTCAN;
            std::string a = !ans.empty() && ans[0] == '_' ? ans.substr(1) : ans;
            if (odEqualNoCase(a, "V") || odEqualNoCase(a, "Version")) {
                if (gcedGetString(0, "\nEnter version [R12/2000/2004/2007/2010/2013] <2013>: ", version) != RTNORM)
                    return RTCAN;
                if (!version.empty() && version[0] == '_') version.erase(0, 1);
                continue;
            }
            break;
        }
        f = version.empty() ? "DXF" : "DXF " + version;
    }
    if (gcedGetString(1, "\nSave drawing as: ", path) != RTNORM || path.empty()) return RTCAN;
    // A name without an extension is a drawing file all the same.
    if (std::filesystem::path(path).extension().empty()) path += ".dxf";
    if (int st = confirmReplace(path); st != RTNORM) return st;
    return save(path, db, f);
}

int cmdWblock()
{
    OdDbDatabase* db = gchWorkingDatabase();
    std::string path, what;
    if (gcedGetString(1, "\nEnter name of output file: ", path) != RTNORM || path.empty()) return RTCAN;
    if (int st = confirmReplace(path); st != RTNORM) return st;
    if (gcedGetString(
            1, "\nEnter name of existing block or [= (block=output file)/* (whole drawing)] <define new drawing>: ",
            what) != RTNORM)
        return RTCAN;
    if (what == "*") return save(path, db, "DXF");
    // A new drawing of selected objects; the objects leave this one (OOPS brings them back).
    double base[3];
    OdDbDatabasePtr out = OdDbDatabase::createObject(true);
    if (what.empty()) {
        if (gcedGetPoint(nullptr, "\nSpecify insertion base point: ", base) != RTNORM) return RTCAN;
        std::vector<OdDbObjectId> ids;
        if (gchSelectObjects(ids) != RTNORM) return RTCAN;
        if (ids.empty()) {
            gch::hostWrite("\nNothing selected; no file written.");
            return RTERROR;
        }
        gch::detail::entitiesToDrawing(ids, out.get(), OdGePoint3d(base[0], base[1], base[2]));
        int st = save(path, out.get(), "DXF");
        if (st == RTNORM) {
            std::vector<OdDbObjectId> erased;
            for (const OdDbObjectId& id : ids) {
                OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
                if (e.object() && e->erase(true) == eOk) erased.push_back(id);
            }
            gch::detail::setLastErased(erased);
        }
        return st;
    }
    std::string blockName = what;
    if (what == "=") {
        blockName = path;
        auto slash = blockName.find_last_of("/\\");
        if (slash != std::string::npos) blockName = blockName.substr(slash + 1);
        auto dot = blockName.rfind('.');
        if (dot != std::string::npos && dot > 0) blockName.resize(dot);
    }
    OdDbObjectId bid = db->getBlockId(blockName);
    if (bid.isNull()) {
        gch::hostWrite("\nBlock \"" + blockName + "\" not found.");
        return RTERROR;
    }
    OdDbObjectPointer<OdDbBlockTableRecord> btr(bid, OdDb::kForRead);
    std::vector<OdDbObjectId> ids = btr->entityIds();
    OdGePoint3d origin = btr->m_origin;
    btr.close();
    gch::detail::entitiesToDrawing(ids, out.get(), origin);
    return save(path, out.get(), "DXF");
}

struct Installer {
    Installer()
    {
        gch::registerHostCommand("-LAYER", cmdLayer);
        gch::registerHostCommand("VPLAYER", cmdVplayer);
        gch::registerHostCommand("VPOINT", cmdVpoint);
        gch::registerHostCommand("DDVPOINT", cmdVpoint);
        gch::registerHostCommand("PLAN", cmdPlan);
        gch::registerHostCommand("UCS", cmdUcs);
        gch::registerHostCommand("MSPACE", cmdMspace);
        gch::registerHostCommand("PSPACE", cmdPspace);
        gch::registerHostCommand("-INSERT", cmdInsert);
        gch::registerHostCommand("SAVEAS", cmdSaveas);
        gch::registerHostCommand("WBLOCK", cmdWblock);
    }
};
const Installer gInstaller;

} // namespace

// Layers frozen in the floating viewport of that number (folded names, sorted).
std::vector<std::string> gchViewportFrozenLayers(int viewport)
{
    std::set<std::string> names;
    if (OdDbDatabase* db = gchWorkingDatabase())
        for (const OdDbObjectId& id : floatingViewports(db)) {
            OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
            if (!vp.object() || vp->number() != viewport) continue;
            for (const OdDbObjectId& l : vp->frozenLayers()) {
                OdDbObjectPointer<OdDbLayerTableRecord> r(l, OdDb::kForRead);
                if (r.object() && !r->isErased()) names.insert(odFoldCase(r->getName()));
            }
        }
    return std::vector<std::string>(names.begin(), names.end());
}
