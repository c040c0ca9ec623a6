/*
 * Gives, removes and creates the number that ties the LINEs of one wall together, stored as a real
 * in the entity's xdata, and edits the wall-layer list. Assigning and rectangle drawing share one
 * counter in the settings: each reads it, writes it on the lines and stores the next value. Both
 * register the xdata application before writing under it. Removal works from the numbers found on
 * the picked lines, then clears the other lines holding the same numbers. Rectangle drawing
 * resolves its layer from a stored base name and the current floor level.
 */
#include "walls/faces/wall_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <array>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/textline.h"
#include "projectdata/wallutil.h"
#include "common/storey_layer.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/walls_dialogs.h"
#include "walls/faces/layer_pickers.h"
#include "walls/faces/wall_faces.h"

namespace {

constexpr const char* kSelectPrompt = "\nSelezionare le linee dei muri alle quali assegnare l'identificatore:";
constexpr const char* kRemoveFromSetPrompt = "\nSelezionare oggetti da rimuovere dal set di selezione:";
constexpr const char* kSelectRemovalPrompt = "\nSelezionare le linee dei muri alle quali rimuovere l'identificatore:";

// True as soon as the application has data on the entity, even without a 1040 value, whereas
// readWallIdentifier needs that value to succeed.
bool hasWallIdentifier(const ads_name e)
{
    OdRbList l(getEntityXdata(e, kWallIdentifierApp));
    return static_cast<bool>(l);
}

// The entity's list with `xdata` appended as one application's data (an application without
// data removes it), written back.
bool writeAppXdata(const ads_name e, resbuf* xdata)
{
    OdRbList list(gcdbEntGet(e));
    // Takes ownership of xdata before the null check, so the early return frees it too.
    OdRbList tail(xdata);
    if (!list) return false;
    resbuf* last = list.get();
    while (last->rbnext) last = last->rbnext;
    // The chain now belongs to list; without release() both owners would free the same nodes.
    last->rbnext = tail.release();
    return gcdbEntMod(list.get()) == RTNORM;
}

bool makeRectangleLine(const GeomPoint& a, const GeomPoint& b, const std::string& layer, const std::string& type, double id)
{
    // Colour 256 is BYLAYER, so the line follows its layer. Each 1001 opens one application's
    // section: the type goes in as a string (1000), the identifier as a real (1040).
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, a.data(), 11, b.data(), 62, 256, 39, 0.0, -3, 1001, kWallTypeApp,
                             1000, type.c_str(), 1001, kWallIdentifierApp, 1040, id, RTNONE));
    return gcdbEntMake(l.get()) == RTNORM;
}

std::string rectangleWallLayer(double level)
{
    std::string base;
    // Setting 124 holds the base name that MRET's Layer option stores; a missing or empty value
    // falls back to 2DMURI.
    if (!getSetupString(124, base) || base.empty()) base = "2DMURI";
    return ensureCommandLayer(base, true, level, false);
}

} // namespace

std::string ensureCommandLayer(const std::string& base, bool storeySuffix, double level, bool viewModeCheck)
{
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::string name = base;
    if (!ensureLayerExists(name, defs, storeySuffix, level, viewModeCheck, nullptr)) name = base;
    return name;
}

bool readWallIdentifier(const ads_name entity, double& id)
{
    OdRbList l(getEntityXdata(entity, kWallIdentifierApp));
    // Tracks whether the walk is inside this application's section, so that a 1040 belonging to
    // another application is not taken for the identifier. When nothing is found, id keeps the
    // caller's value.
    bool in = false;
    for (const resbuf* p = l.get(); p; p = p->rbnext) {
        if (p->restype == 1001)
            in = p->resval.rstring && equalsNoCase(p->resval.rstring, kWallIdentifierApp);
        else if (in && p->restype == 1040) {
            id = p->resval.rreal;
            return true;
        }
    }
    return false;
}

void cmdASSEGNAIDM()
{
    const char* const prompts[2] = {kSelectPrompt, kRemoveFromSetPrompt};
    ads_name ss;
    if (gcedSSGet(":$", prompts, nullptr, nullptr, ss) != RTNORM) return;
    // Names are gathered first and written after the whole set has passed, so a refusal leaves no
    // line changed.
    std::vector<std::array<int64_t, 2>> lines;
    double firstLevel = 0.0;
    // The callback cannot stop the iteration; once set, this flag makes the remaining calls return
    // at once, so one alert is shown.
    bool refused = false;
    forEachSetMember(ss, [&](const ads_name e) {
        if (refused) return;
        double level = 0.0;
        if (!checkWallEntity(e, "LINE", false, level, false, false)) return;
        if (hasWallIdentifier(e)) {
            highlightEntity(e, 0);
            gcedAlert("\nL'entità evidenziata ha già un identificatore muro. Rimuovere prima di assegnarne uno nuovo.");
            refused = true;
            return;
        }
        // The first accepted line sets the level for the rest. With lines at 0, 0 and 300, the
        // third is highlighted and the whole command is refused.
        if (lines.empty()) {
            firstLevel = level;
        } else if (std::fabs(level - firstLevel) > kStoreyLevelEpsilon) {
            highlightEntity(e, 0);
            char text[160];
            std::snprintf(text, sizeof text, "\nLa linea evidenziata è su una quota pavimento diversa da: %lf",
                          firstLevel);
            gcedAlert(text);
            refused = true;
            return;
        }
        lines.push_back({e[0], e[1]});
    });
    gcedSSFree(ss);
    if (refused) return;
    // Without a wall line no identifier is given, so none is used up.
    if (lines.empty()) {
        gcutPrintf("\nNessuna linea dei muri selezionata: nessun identificatore assegnato.");
        return;
    }
    // Xdata can be attached only under a registered application name, so this precedes the writes.
    gcdbRegApp(kWallIdentifierApp);
    // One value serves all the lines: with 12 stored, each gets 12 and 13 is stored for the next
    // wall. A missing setting starts at 0.
    const double n = getSetupRealOr(kSetupSETRECT_INCREMENT, 0.0);
    for (const auto& l : lines) {
        const ads_name e{l[0], l[1]};
        writeAppXdata(e, odutBuildList(-3, 1001, kWallIdentifierApp, 1040, n, RTNONE));
    }
    setSetupReal(kSetupSETRECT_INCREMENT, n + 1.0);
}

void cmdRIMUOVIIDM()
{
    OdRbList filter(odutBuildList(-3, 1001, kWallIdentifierApp, RTNONE));
    ads_name all;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), all) != RTNORM) {
        gcutPrintf("\nNon ci sono linee con codici muri");
        return;
    }
    // A mark drawn in XOR ink; drawing it again takes it away.
    auto toggleMark = [](const ads_name e) {
        GeomPoint a, b;
        if (readLineEntity(e, a.data(), b.data())) gcedGrDraw(a.data(), b.data(), -1, 0);
    };
    // Marks every identified line in the drawing before the user is asked to pick.
    forEachInSelectionAndFree(all, toggleMark);

    const char* const prompts[2] = {kSelectRemovalPrompt, kRemoveFromSetPrompt};
    ads_name ss;
    if (gcedSSGet(":$", prompts, nullptr, nullptr, ss) != RTNORM) return;
    auto removeFrom = [&](const ads_name e) {
        // The application name with no values after it makes the entity modification delete that
        // application's data.
        writeAppXdata(e, odutBuildList(-3, 1001, kWallIdentifierApp, RTNONE));
        toggleMark(e);
    };
    std::vector<double> removed;
    // Picked lines are cleared here and their numbers kept; lines without an identifier are
    // skipped. Two picked faces of one wall add the same number twice, which the search below
    // tolerates.
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        double id = 0.0;
        if (!readWallIdentifier(e, id)) return;
        removed.push_back(id);
        removeFrom(e);
    });
    if (!removed.empty()) {
        // The rest of each wall: one pass over the lines still identified.
        std::sort(removed.begin(), removed.end());
        ads_name rest;
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), rest) == RTNORM)
            forEachInSelectionAndFree(rest, [&](const ads_name e) {
                double id = 0.0;
                if (!readWallIdentifier(e, id)) return;
                // Reals are matched within half a unit. With 3 and 7 removed, id 7 searches from
                // 6.5, finds 7 and is cleared; id 5 searches from 4.5, also finds 7, but differs
                // by 2 and stays.
                auto it = std::lower_bound(removed.begin(), removed.end(), id - 0.5);
                if (it != removed.end() && std::fabs(*it - id) < 0.5) removeFrom(e);
            });
    }
    gcutPrintf("\nSono stati rimossi gli identificatori di muri alle entità evidenziate.");
}

void cmdMRET()
{
    double level = getSetupRealOr(kSetupSQPAV, 0.0);
    std::string type;
    if (!getSetupString(68, type) || type.empty()) type = kGenericWallType;
    // Counted locally while rectangles are drawn and stored once after the loop, which is left
    // only by break.
    double n = getSetupRealOr(kSetupSETRECT_INCREMENT, 0.0);
    std::string layer = rectangleWallLayer(level);
    gcdbRegApp(kWallIdentifierApp);
    gcdbRegApp(kWallTypeApp);

    for (;;) {
        double p[4][3]{};
        // Keywords set here apply to the next input call only, so they are set again on each turn.
        gcedInitGet(0, "Layer");
        int st = gcedGetPoint(nullptr, "\nPrimo punto estremo diagonale oppure [Layer]:", p[0]);
        if (st == RTKWORD) {
            CResourceScope scope(wallsResourceModule());
            CDlgSelezLayer picker;
            picker.planNames = 1;
            if (picker.DoModal() != IDOK) break;
            setSetupString(124, picker.chosenName);
            layer = rectangleWallLayer(level);
            continue;
        }
        if (st != RTNORM) break;
        gcedInitGet(RSG_NONULL, "Spessore");
        st = gcedGetCorner(p[0], "\nSecondo punto estremo diagonale oppure [Spessore]:", p[2]);
        if (st == RTNORM) {
            // Corners run round the outline: diagonal (0,0) to (4,3) gives p[1] = (0,3) and p[3] =
            // (4,0).
            p[1][0] = p[0][0];
            p[1][1] = p[2][1];
            p[3][0] = p[2][0];
            p[3][1] = p[0][1];
            for (auto& c : p) c[2] = level;
        } else if (st == RTKWORD) {
            double t = getSetupRealOr(kSetupSETLASTSPESSRECT, 30.0);
            char text[64] = "";
            gcdbRToS(t, 2, -1, text, sizeof text);
            char prompt[128];
            std::snprintf(prompt, sizeof prompt, "\nSpessore muro rettangolo <%s>:", text);
            // A wall of no thickness would lay two faces on one line.
            gcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
            double typed = 0.0;
            st = gcedGetDist(nullptr, prompt, &typed);
            // Enter returns RTNONE and keeps the stored thickness; any other result ends the
            // command.
            if (st == RTNORM)
                t = typed;
            else if (st != RTNONE)
                break;
            gcedInitGet(RSG_NONULL, nullptr);
            if (gcedGetPoint(p[0], "Secondo estremo della base del rettangolo:", p[1]) != RTNORM) break;
            const double a = gcutAngle(p[0], p[1]);
            // The thickness is laid to the left of the base direction: base (0,0) to (400,0) with
            // 30 gives (400,30) and (0,30).
            gcutPolar(p[1], a + gPi / 2.0, t, p[2]);
            gcutPolar(p[0], a + gPi / 2.0, t, p[3]);
            setSetupReal(kSetupSETLASTSPESSRECT, t);
        } else {
            break;
        }
        // Two adjacent sides are enough, since opposite sides are equal. A rejected rectangle uses
        // up no identifier.
        if (arePointsCoincident(p[0], p[1], 0) || arePointsCoincident(p[1], p[2], 0)) {
            gcutPrintf("\nIl rettangolo ha un lato di lunghezza nulla: nessun muro disegnato.");
            continue;
        }
        // The modulo closes the outline, joining p[3] back to p[0].
        for (int i = 0; i < 4; ++i) makeRectangleLine(p[i], p[(i + 1) % 4], layer, type, n);
        n += 1.0;
    }
    setSetupReal(kSetupSETRECT_INCREMENT, n);
}

void cmdLMURO()
{
    CResourceScope scope(wallsResourceModule());
    EDFX_LAYERMURI* obj = openLayerMuriObject();
    if (!obj) return;
    CDlgLstLayer dlg;
    dlg.setPathList(obj->list());
    // The list is opened for writing only on OK; cancelling leaves it as it was, and the object is
    // closed either way.
    if (dlg.DoModal() == IDOK) dlg.copyLayerNamesTo(obj->listForWrite());
    obj->close();
}
