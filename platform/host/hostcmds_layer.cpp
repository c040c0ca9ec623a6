// Host commands on layers: -LAYER and VPLAYER.
#include <cmath>
#include <functional>
#include <set>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

namespace {

// Carries out -LAYER and VPLAYER as loops over options, where each option asks its questions and
// then acts on the layers named. Name lists share one path: they are split at commas, matched as
// wildcard patterns against the layer table, and turned into object ids that are opened
// afterwards. The options of -LAYER change layer records or the current layer, while VPLAYER
// changes the lists of frozen layers held by viewport entities. The function at the end reads
// those lists back by viewport number.
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> out;
    std::string cur;
    // The added comma closes the last name, so no separate step is needed after the loop. "A, B
    // ,,C" gives A, B and C: outer blanks go, inner blanks stay, and empty names are dropped.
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
    // Ids are returned rather than open records: each record is closed again at the end of its
    // turn, so a caller can open it for writing. A list without names matches nothing.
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
                // Stops at the first pattern that fits, so a layer is listed once even if several
                // match, as A1 does for "A*,*1".
                break;
            }
    }
    return out;
}

// Gives the colour number of a name or of a number from 1 to 255, and 0 for anything else, which
// callers take as "no colour". The position in the table is the number, so GREEN gives 3; "300"
// gives 0.
int colorOf(const std::string& text)
{
    static const char* const names[] = {"", "RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    std::string t = odFoldCase(text);
    // Starts at 1 so that an empty answer cannot match the empty entry that only fills place 0.
    for (int i = 1; i <= 7; ++i)
        if (t == names[i]) return i;
    long n = 0;
    if (gch::parseInt(text, n) && n >= 1 && n <= 255) return static_cast<int>(n);
    return 0;
}

// Folds every failure into RTCAN, so callers have one status to test. An empty answer still counts
// as RTNORM, and each caller decides what it means.
int askNames(const char* prompt, std::string& names)
{
    int st = gcedGetString(1, prompt, names);
    return st == RTNORM ? RTNORM : RTCAN;
}

// Collects the ids first and only then opens the layers for writing, one at a time. The record
// handed to the callback is open only for that call, so it must not be kept; a layer that cannot
// be opened is skipped silently.
void forLayers(OdDbDatabase* db, const std::string& names, const std::function<void(OdDbLayerTableRecord*)>& f)
{
    for (const OdDbObjectId& id : matchingLayers(db, names)) {
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForWrite);
        if (r.object()) f(r.object());
    }
}

// Each option of -LAYER returns RTNORM to ask for the next option, or the command's status.

// Make (create when missing) or Set the current layer.
int layerMakeOrSet(OdDbDatabase* db, bool make)
{
    std::string name;
    if (gcedGetString(1,
                      make ? "\nEnter name for new layer (becomes the current layer) <0>: "
                           : "\nEnter layer name to make current or <select object>: ",
                      name) != RTNORM)
        return RTCAN;
    // Enter keeps the current layer and goes on to the next option.
    if (name.empty()) return RTNORM;
    OdDbObjectId id = db->getLayerId(name);
    if (id.isNull()) {
        // Only Make may create a layer, and only under a valid name. The status differs as well: a
        // failed Make ends the command, a failed Set asks for the next option.
        if (!make || gcdbSNValid(name.c_str(), 0) != RTNORM) {
            gch::hostWrite("\nCannot find layer \"" + name + "\".");
            return make ? RTERROR : RTNORM;
        }
        id = db->getOrCreateLayer(name);
    }
    {
        // Together with the Freeze branch of layerState this keeps the current layer from being
        // frozen. The inner block closes the record before the layer is made current.
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForRead);
        if (r.object() && r->isFrozen()) {
            gch::hostWrite("\nCannot set a frozen layer current.");
            return RTNORM;
        }
    }
    db->setCLAYER(id);
    return RTNORM;
}

int layerNew(OdDbDatabase* db)
{
    std::string names;
    if (askNames("\nEnter name list for new layer(s): ", names) != RTNORM) return RTCAN;
    // Each name stands alone: an invalid one is reported and skipped, and the rest are still
    // created. The current layer does not change, unlike with Make.
    for (const std::string& n : splitNames(names)) {
        if (gcdbSNValid(n.c_str(), 0) != RTNORM) {
            gch::hostWrite("\nInvalid layer name: " + n);
            continue;
        }
        db->getOrCreateLayer(n);
    }
    return RTNORM;
}

// ON, OFF, Freeze, Thaw, LOck, Unlock; the current layer is never frozen.
int layerState(OdDbDatabase* db, const std::string& kw)
{
    std::string names;
    if (askNames("\nEnter name list of layer(s): ", names) != RTNORM) return RTCAN;
    // Read once before the loop and compared by id, so the test for the current layer does not
    // depend on how its name is written.
    OdDbObjectId cur = db->getCLAYER();
    // The last branch takes whatever is left, which is Unlock as long as layerOption lets only its
    // six keywords through. A new state keyword needs its own branch, or it would unlock layers.
    forLayers(db, names, [&](OdDbLayerTableRecord* r) {
        if (kw == "ON")
            r->setIsOff(false);
        else if (kw == "OFF")
            r->setIsOff(true);
        else if (kw == "Freeze") {
            // With a pattern such as "*" only the current layer is refused; the others are still
            // frozen. Switching the current layer off is allowed.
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
    return RTNORM;
}

// The layers a property goes to; Enter names the current layer.
int askTargetLayers(const char* prompt, std::string& names)
{
    if (askNames(prompt, names) != RTNORM) return RTCAN;
    if (names.empty()) names = gch::sysVarString("CLAYER");
    return RTNORM;
}

int layerColor(OdDbDatabase* db)
{
    std::string c, names;
    if (gcedGetString(0, "\nEnter color name or number (1-255): ", c) != RTNORM) return RTCAN;
    int aci = colorOf(c);
    if (!aci) {
        gch::hostWrite("\nInvalid color.");
        // With a command active a bad colour gives an error status, otherwise the next option is
        // asked.
        return gch::isCommandActive() ? RTERROR : RTNORM;
    }
    if (askTargetLayers("\nEnter name list of layer(s) for color: ", names) != RTNORM) return RTCAN;
    forLayers(db, names, [&](OdDbLayerTableRecord* r) {
        // The off state is read before and written back after the colour change, so a layer that
        // is off stays off whatever the colour setter does to it.
        bool off = r->isOff();
        r->setColorIndex(static_cast<int16_t>(aci));
        r->setIsOff(off);
    });
    return RTNORM;
}

int layerLinetype(OdDbDatabase* db)
{
    std::string lt, names;
    if (gcedGetString(0, "\nEnter a loaded linetype name or [?] <Continuous>: ", lt) != RTNORM) return RTCAN;
    if (lt.empty()) lt = "Continuous";
    // The linetype must already be in the drawing; nothing is loaded from a file here. It is
    // looked up before the layers are asked, so a wrong name ends the command at once.
    OdDbObjectId ltId = db->getLinetypeId(lt);
    if (ltId.isNull()) {
        gch::hostWrite("\nLinetype " + lt + " not found.");
        return RTERROR;
    }
    if (askTargetLayers("\nEnter name list of layer(s) for linetype: ", names) != RTNORM) return RTCAN;
    forLayers(db, names, [&](OdDbLayerTableRecord* r) { r->setLinetypeObjectId(ltId); });
    return RTNORM;
}

// The standard lineweight nearest to a value in millimetres, in hundredths.
int nearestLineWeight(double mm)
{
    static const int weights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                  53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    // Rounding, not cutting, makes the whole number: 0.29 * 100 can come out just under 29 and
    // would otherwise become 28.
    int want = static_cast<int>(std::lround(mm * 100)), best = 0;
    // The strict comparison over a rising table keeps the thinner weight on a tie: 0.65 mm is 65,
    // equally far from 60 and 70, and gives 60. 0.27 mm gives 25.
    for (int v : weights)
        if (std::abs(v - want) < std::abs(best - want)) best = v;
    return best;
}

int layerLineWeight(OdDbDatabase* db)
{
    std::string w, names;
    if (gcedGetString(0, "\nEnter lineweight (0.0mm - 2.11mm): ", w) != RTNORM) return RTCAN;
    double mm = 0;
    // The limits are the two ends of the weight table, 0 and 211 hundredths, so a value outside is
    // refused instead of being pulled to the nearest end.
    if (!gch::parseReal(w, mm) || mm < 0 || mm > 2.11) {
        gch::hostWrite("\nInvalid lineweight.");
        return RTERROR;
    }
    const int weight = nearestLineWeight(mm);
    if (askTargetLayers("\nEnter name list of layers(s) for lineweight: ", names) != RTNORM) return RTCAN;
    // The cast relies on the lineweight enumeration using hundredths of a millimetre as its
    // values, the unit of the table.
    forLayers(db, names, [&](OdDbLayerTableRecord* r) { r->setLineWeight(static_cast<OdDb::LineWeight>(weight)); });
    return RTNORM;
}

int layerList(OdDbDatabase* db)
{
    std::string names;
    if (askNames("\nEnter layer name(s) to list <*>: ", names) != RTNORM) return RTCAN;
    // Enter has to be replaced by "*", since an empty list would match no layer.
    for (const OdDbObjectId& id : matchingLayers(db, names.empty() ? "*" : names)) {
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForRead);
        if (r.object()) gch::hostWrite("\n" + r->getName());
    }
    return RTNORM;
}

// Sends a keyword to its handler. The comparison is exact, capitals included, so the spellings
// must be those of the keyword list in cmdLayer; a keyword without a handler just leads to the
// next question.
int layerOption(OdDbDatabase* db, const std::string& kw)
{
    if (kw == "Make" || kw == "Set") return layerMakeOrSet(db, kw == "Make");
    if (kw == "New") return layerNew(db);
    if (kw == "ON" || kw == "OFF" || kw == "Freeze" || kw == "Thaw" || kw == "LOck" || kw == "Unlock")
        return layerState(db, kw);
    if (kw == "Color") return layerColor(db);
    if (kw == "Ltype") return layerLinetype(db);
    if (kw == "LWeight") return layerLineWeight(db);
    if (kw == "?") return layerList(db);
    return RTNORM;
}

int cmdLayer()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    // The keywords stand twice, local names before the underscore and global names after it, in
    // the same order. A new option goes into both halves and into layerOption.
    return gch::runHostOptions(
        "? Make Set New ON OFF Color Ltype LWeight Freeze Thaw LOck Unlock _ "
        "? Make Set New ON OFF Color Ltype LWeight Freeze Thaw LOck Unlock",
        "\nEnter an option [?/Make/Set/New/ON/OFF/Color/Ltype/LWeight/Freeze/Thaw/LOck/Unlock]: ",
        [db](const std::string& kw) { return layerOption(db, kw); });
}

// The floating viewports of every layout (not the paper-space viewport of a layout itself).
std::vector<OdDbObjectId> floatingViewports(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> out;
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    if (!bt.object()) return out;
    for (const OdDbObjectId& bid : bt->recordIds()) {
        OdDbObjectPointer<OdDbBlockTableRecord> b(bid, OdDb::kForRead);
        // Only paper-space layouts are searched: ordinary blocks and model space are passed over.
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
        // The current viewport is saved and put back before the status is looked at, so a
        // cancelled selection does not leave the user in paper space.
        const int cvport = gch::sysVarInt("CVPORT");
        gch::setSysVarInt("CVPORT", 1);
        int st = gchSelectObjects(picked, "\nSelect objects: ");
        gch::setSysVarInt("CVPORT", cvport);
        if (st != RTNORM) return st;
        for (const OdDbObjectId& id : picked) {
            OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
            // Picked objects that are not viewports give no object here and drop out, as does the
            // layout's own viewport.
            if (vp.object() && vp->number() != 1) out.push_back(id);
        }
    } else if (OdDbObjectId cur = gcedGetCurViewportObjectId(); !cur.isNull()) {
        // Reached for "Current"; a null id leaves the list empty.
        out.push_back(cur);
    }
    // An empty result is reported but is no failure: the caller then has nothing to loop over, and
    // the command goes on.
    if (out.empty()) gch::hostWrite("\nNo floating viewport for this option: nothing was changed.");
    return RTNORM;
}

// One VPLAYER option: Freeze, Thaw and Reset change the layers frozen in the viewports chosen.
int viewportLayers(OdDbDatabase* db, const std::string& kw)
{
    std::string names;
    if (askNames(kw == "Freeze" ? "\nEnter layer name(s) to freeze or <select objects>: " : "\nEnter layer name(s): ",
                 names) != RTNORM)
        return RTCAN;
    if (kw != "Freeze" && kw != "Thaw" && kw != "Reset") return RTNORM;
    // The keywords hold for the next input call only, so they are set after the names have been
    // asked.
    gcedInitGet(0, "All Select Current _ All Select Current");
    std::string where;
    int st = gcedGetKword("\nEnter an option [All/Select/Current] <Current>: ", where);
    if (st == RTCAN) return RTCAN;
    std::vector<OdDbObjectId> viewports;
    // Enter gives a status other than RTNORM, which is read as "Current"; only a cancel ended the
    // option above.
    if (st = vplayerViewports(db, st == RTNORM ? where : std::string("Current"), viewports); st != RTNORM) return st;
    // The frozen layers belong to the viewport entity, saved with it.
    const std::vector<OdDbObjectId> layers = matchingLayers(db, names);
    // The change is written to the viewport, not to the layer record, so the same layer keeps its
    // state in the other viewports.
    for (const OdDbObjectId& id : viewports) {
        OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForWrite);
        if (!vp.object()) continue;
        if (kw == "Freeze")
            vp->freezeLayersInViewport(layers);
        else
            vp->thawLayersInViewport(layers);
    }
    return RTNORM;
}

int cmdVplayer()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    return gch::runHostOptions("? Freeze Thaw Reset Newfrz Vpvisdflt _ ? Freeze Thaw Reset Newfrz Vpvisdflt",
                               "\nEnter an option [?/Freeze/Thaw/Reset/Newfrz/Vpvisdflt]: ",
                               [db](const std::string& kw) { return viewportLayers(db, kw); });
}

// One object registers both commands when it is constructed at static initialisation; the command
// functions are private to this file and reached through that registration.
struct Installer {
    Installer()
    {
        gch::registerHostCommand("-LAYER", cmdLayer);
        gch::registerHostCommand("VPLAYER", cmdVplayer);
    }
};
const Installer gInstaller;

} // namespace

// Layers frozen in the floating viewport of that number (folded names, sorted).
std::vector<std::string> gchViewportFrozenLayers(int viewport)
{
    // The set sorts the names and drops repeats. Viewports of all layouts are searched, so if
    // several carry the same number their layers are merged. Without a working drawing the result
    // is empty.
    std::set<std::string> names;
    if (OdDbDatabase* db = gchWorkingDatabase())
        for (const OdDbObjectId& id : floatingViewports(db)) {
            OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
            if (!vp.object() || vp->number() != viewport) continue;
            for (const OdDbObjectId& l : vp->frozenLayers()) {
                OdDbObjectPointer<OdDbLayerTableRecord> r(l, OdDb::kForRead);
                // A viewport may still list a layer that has been erased; such names are left out.
                if (r.object() && !r->isErased()) names.insert(odFoldCase(r->getName()));
            }
        }
    return std::vector<std::string>(names.begin(), names.end());
}
