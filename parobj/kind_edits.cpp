/*
 * Changes placed objects through their extended data or by making their block again: dimension
 * text heights of openings, lighting deductions of windows, the plan view of stairs and
 * progressive labels. Where data is edited, the entity is read into one list with the data of all
 * applications, an item is changed in place and the list is written back with gcdbEntMod. Items of
 * the parameters are found by counting on from the definition name, so these offsets must match
 * the order in which they are stored. Regeneration follows a successful write, except for the
 * deductions, which leave the block as it is.
 */
#include "parobj/kind_edits.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "parobj/expr.h"
#include "parobj/parobj_commands.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_modify.h"
#include "parobj/parobj_regen.h"
#include "parobj/services/lighting_deductions_dialog_service.h"
#include "parobj/varsection.h"
#include "projectdata/layer_defs.h"
#include "projectdata/print_scale.h"
#include "projectdata/setup_access.h"
#include "resources/print_scale_dialogs.h"

namespace {

// Stands in the dialog where the windows disagree. It does not parse as a number, so left
// untouched it means that each window keeps its own value.
constexpr const char* kDifferent = "DIVERSI";
// About 1.2e-7: deductions closer than this count as equal.
constexpr double kSmall = 1.0 / (1 << 23);

// Each application's data opens with a 1001 item, so a walk guarded by this ends before it runs
// into the next application's.
bool inApp(const resbuf* r) { return r && r->restype != 1001; }

OdRbList entityWithAllXdata(const ads_name e)
{
    OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
    return OdRbList(gcdbEntGetX(e, apps.get()));
}

// The definition name item of the parameters (the first text after their 1001).
resbuf* definitionNameItem(resbuf* list)
{
    resbuf* r = findXdataApp(list, kAppParametri);
    // Starts behind the 1001 item itself; a missing application gives null from the first step.
    for (r = r ? r->rbnext : nullptr; inApp(r); r = r->rbnext)
        if (r->restype == 1000) return r;
    return nullptr;
}

resbuf* itemAfter(resbuf* from, int n)
{
    resbuf* r = from;
    // Stops early at the end of the application's data, so an offset that is too large gives null
    // and not an item of another application.
    for (int k = 0; k < n && inApp(r); ++k) r = r->rbnext;
    return inApp(r) ? r : nullptr;
}

// Name and class of an object as its parameters hold them; false without a name.
bool identity(resbuf* list, std::string& name, int& objectClass)
{
    const resbuf* n = definitionNameItem(list);
    if (!n || !n->resval.rstring || !*n->resval.rstring) return false;
    name = n->resval.rstring;
    // The class lies two items after the name. If it is missing or not an integer the class is 0,
    // and the object still counts as identified.
    const resbuf* c = itemAfter(const_cast<resbuf*>(n), 2);
    objectClass = c && c->restype == 1070 ? c->resval.rint : 0;
    return true;
}

std::vector<OdDbObjectId> selectWithPrompts(const char* prompt, const char* removePrompt, bool& ok)
{
    std::vector<OdDbObjectId> ids;
    // An empty selection counts as a failure too, so the commands end without changing anything.
    ok = selectObjects(ids, prompt, removePrompt) == RTNORM && !ids.empty();
    return ids;
}

bool adsNameOf(const OdDbObjectId& id, ads_name e) { return !id.isErased() && gcdbGetAdsName(e, id) == eOk; }

} // namespace

// ---- dimension-text height of openings ------------------------------------------------------------

void cmdATESTOQ()
{
    int scale = 0, useFactors = 0;
    double textHeight = 0.0;
    {
        CResourceScope scope(printScaleResourceModule());
        CDlgAtestoQuote dlg;
        if (dlg.DoModal() != IDOK) return;
        scale = dlg.chosenScale;
        useFactors = dlg.useScaleFactors;
        textHeight = dlg.height;
    }
    // Text height 2.5 at scale 50 with unit factor 1 gives 2.5 * 0.1 * 1 * 50 = 12.5; with unit
    // factor 0.01 it gives 0.125.
    const double height = textHeight * 0.1 * parObjUnitFactor() * scale;
    // Choosing the scale factors means that the objects lose their own height, and the one
    // computed above goes unused.
    const bool remove = useFactors != 0;
    bool ok = false;
    const std::vector<OdDbObjectId> ids =
        selectWithPrompts("\nSelezionare tutte le aperture alle quali assegnare una nuova altezza testo quote:",
                          "\nSelezionare oggetti da rimuovere dal set di selezione:", ok);
    if (!ok) return;
    // Extended data can only be attached under a registered application name, so this precedes the
    // first gcdbEntMod.
    registerAppIfMissing(kAppHTestoQuote);
    AAR_LAYERC layers;
    readSupportLayerDefs(layers);
    for (const OdDbObjectId& id : ids) {
        ads_name e;
        if (!adsNameOf(id, e)) continue;
        std::string family;
        int number = 0;
        readOpeningScheduleXdata(e, family, number);
        // An object without an opening family in its schedule data is passed over, whatever else
        // was selected.
        if (family.empty()) continue;
        OdRbList list = entityWithAllXdata(e);
        if (!list) continue;
        if (resbuf* app = findXdataApp(list.get(), kAppHTestoQuote)) {
            if (remove) {
                // The name alone: modifying drops the application's data.
                resbuf* end = app->rbnext;
                while (inApp(end)) end = end->rbnext;
                resbuf* data = app->rbnext;
                if (data != end) {
                    // The run is cut at its end before it is released, because odutRelRb frees the
                    // whole chain it is given. From A, 1040, B only the 1040 goes, and A is then
                    // linked to B.
                    resbuf* last = data;
                    while (last->rbnext != end) last = last->rbnext;
                    last->rbnext = nullptr;
                    odutRelRb(data);
                    app->rbnext = end;
                }
            } else {
                resbuf* r = app->rbnext;
                while (inApp(r) && r->restype != 1040) r = r->rbnext;
                // The first real in the data is taken as the height and overwritten. Without one,
                // a new item goes directly behind the name, ahead of whatever else the application
                // holds.
                if (inApp(r))
                    r->resval.rreal = height;
                else {
                    resbuf* v = odutBuildList(1040, height, RTNONE);
                    v->rbnext = app->rbnext;
                    app->rbnext = v;
                }
            }
        } else if (!remove) {
            list.append(odutBuildList(1001, kAppHTestoQuote, 1040, height, RTNONE));
        }
        // An object that can't be written is skipped without regenerating it; the rest of the
        // selection goes on.
        if (gcdbEntMod(list.get()) != RTNORM) continue;
        regenerateParObjInsert(e, layers, nullptr, 0, "*", nullptr);
    }
}

// ---- lighting deductions of windows -----------------------------------------------------------------

namespace {

std::string realText(double v)
{
    char buf[64] = {};
    // If the host can't format the number, plain "%f" with six decimals takes over, so the dialog
    // still gets a text.
    if (gcdbRToS(v, 2, -1, buf, sizeof buf) != RTNORM) std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

// A typed deduction: false for "DIVERSI" or anything that is no number.
bool parseDeduction(const std::string& text, double& value) { return std::sscanf(text.c_str(), "%lf", &value) == 1; }

// The flag point (y lower, z upper) of an object's parameters; null without one.
resbuf* flagPointItem(resbuf* list)
{
    resbuf* n = definitionNameItem(list);
    // The flag point is the seventh item after the name; anything but a 1010 there means that the
    // object has none.
    resbuf* r = n ? itemAfter(n, 7) : nullptr;
    return r && r->restype == 1010 ? r : nullptr;
}

double variableOr0(const ParObjContext& c, int number)
{
    const ParObjVariable* v = c.variables.find(number);
    return v ? v->value : 0.0;
}

// The n-th item (1 the first) after the application's name, null past its data.
resbuf* appItem(resbuf* list, const char* app, int n)
{
    resbuf* r = findXdataApp(list, app);
    return r ? itemAfter(r, n) : nullptr;
}

// One window with its new deductions; the block is not made again.
void applyDeductions(const ads_name e, bool setUpper, double upper, bool setLower, double lower)
{
    OdRbList list = entityWithAllXdata(e);
    std::string name;
    int objectClass = 0;
    // cmdDETLUCE also hands over entities that are no objects; they drop out here, as does the
    // temporary definition.
    if (!list || !identity(list.get(), name, objectClass) || equalsNoCase(name, kTempDefinitionName)) return;
    resbuf* flag = flagPointItem(list.get());
    if (!flag) return;
    auto c = createParObjContext(name);
    c->mode = 9;
    fillSystemVariables(*c);
    // If the definition or its variable section can't be read, the window is left as it was. The
    // context has to be freed on this way out as well as at the end.
    if (loadDefinitionFile(*c, name) != 1 || readVarSection(true, *c) != 0) {
        freeParObjContext(c);
        return;
    }
    // Taken before the point is overwritten below; a deduction the user did not set goes into the
    // variables with the window's own value.
    const double ownUpper = flag->resval.rpoint[2], ownLower = flag->resval.rpoint[1];
    setVariable(11010, kVarReserved, 0, 'R', "", setUpper ? upper : ownUpper, "", 0, 0, c->variables);
    setVariable(11011, kVarReserved, 0, 'R', "", setLower ? lower : ownLower, "", 0, 0, c->variables);
    // The object's own values, then its special ones, for the calculated variables.
    for (const resbuf* r = itemAfter(flag, 1); r && r->restype == 1070 && inApp(r->rbnext); r = r->rbnext->rbnext) {
        // The items behind the flag point come in pairs, a 1070 with the variable number and then
        // its value, text (1000) or real (1040). A value of another type is skipped, and the first
        // item that is no 1070 in number position ends the walk.
        const resbuf* v = r->rbnext;
        if (v->restype == 1000)
            setVariable(r->resval.rint, kVarUser, 0, 'S', "", 0.0, v->resval.rstring ? v->resval.rstring : "", 0, 0,
                        c->variables);
        else if (v->restype == 1040)
            setVariable(r->resval.rint, kVarUser, 0, 'R', "", v->resval.rreal, "", 0, 0, c->variables);
    }
    for (const resbuf* r = appItem(list.get(), kAppParaspec, 1); r && r->restype == 1070 && inApp(r->rbnext);
         r = r->rbnext->rbnext) {
        const resbuf* v = r->rbnext;
        const std::string text = v->restype == 1000 && v->resval.rstring ? v->resval.rstring : "";
        setVariable(r->resval.rint, kVarReserved, 0, v->restype == 1000 ? 'S' : 'R', "",
                    v->restype == 1040 ? v->resval.rreal : 0.0, text, 0, 0, c->variables);
    }
    // Must follow the settings above, since the calculated variables are worked out from the
    // deductions and the object's values.
    evaluateCalculatedVariables(c->variables, parObjUnitFactor());
    // Only the coordinate that was typed is replaced; the other deduction and the point's x stay
    // as stored.
    if (setLower) flag->resval.rpoint[1] = lower;
    if (setUpper) flag->resval.rpoint[2] = upper;
    if (resbuf* t = appItem(list.get(), kAppTag3dIstr, 4); t && t->restype == 1040) t->resval.rreal = variableOr0(*c, 11015);
    const int schedule[3][2] = {{13, 11015}, {14, 11010}, {15, 11011}};
    for (const auto& s : schedule)
        if (resbuf* t = appItem(list.get(), kAppAbInfissiObj, s[0]); t && t->restype == 1040)
            t->resval.rreal = variableOr0(*c, s[1]);
    gcdbEntMod(list.get());
    freeParObjContext(c);
}

} // namespace

void cmdDETLUCE()
{
    bool ok = false;
    std::vector<OdDbObjectId> ids =
        selectWithPrompts("Selezionare le finestre alle quali cambiare le detrazioni luce:",
                          "Selezionare le finestre che si vogliono rimuovere dalla selezione:", ok);
    if (!ok) return;
    std::string upperText, lowerText;
    double firstUpper = 0.0, firstLower = 0.0;
    int windows = 0;
    std::vector<OdDbObjectId> kept;
    for (const OdDbObjectId& id : ids) {
        ads_name e;
        if (!adsNameOf(id, e)) continue;
        OdRbList list = entityWithAllXdata(e);
        std::string name;
        int objectClass = 0;
        if (!list || !identity(list.get(), name, objectClass)) {
            kept.push_back(id); // not an object: passed over later
            continue;
        }
        // Of the identified objects only these three classes go on. One without a flag point is
        // still kept, but does not count as a window, and applyDeductions passes over it.
        if (objectClass != 11 && objectClass != 12 && objectClass != 18) continue;
        kept.push_back(id);
        const resbuf* flag = flagPointItem(list.get());
        if (!flag) continue;
        const double upper = flag->resval.rpoint[2], lower = flag->resval.rpoint[1];
        // The first window supplies the shown texts and the values the others are compared with.
        if (windows++ == 0) {
            firstUpper = upper;
            firstLower = lower;
            upperText = realText(upper);
            lowerText = realText(lower);
            continue;
        }
        // Upper deductions 0.6, 0.6 and 0.8 show "DIVERSI", because the third is 0.2 off the
        // first. Once set, the text is not turned back by later windows.
        if (std::fabs(upper - firstUpper) > kSmall) upperText = kDifferent;
        if (std::fabs(lower - firstLower) > kSmall) lowerText = kDifferent;
    }
    if (windows == 0) return;
    LightingDeductionsDialogService* dialog = findService<LightingDeductionsDialogService>();
    if (!dialog) {
        gcutPrintf("\nFinestra delle detrazioni luce non disponibile.");
        return;
    }
    if (!dialog->askDeductions(upperText, lowerText)) return;
    double upper = 0.0, lower = 0.0;
    // With "DIVERSI" left for the upper and "0.6" typed for the lower, every window processed
    // keeps its own upper value and gets 0.6 as lower.
    const bool setUpper = parseDeduction(upperText, upper), setLower = parseDeduction(lowerText, lower);
    for (const OdDbObjectId& id : kept) {
        // Breaking off here leaves the windows already written with their new values.
        if (gcedUsrBrk()) break;
        ads_name e;
        if (adsNameOf(id, e)) applyDeductions(e, setUpper, upper, setLower, lower);
    }
}

// ---- the plan view of stair symbols ---------------------------------------------------------------

void cmdSCALE2D()
{
    // Two keywords begin with S, so their capitals ask for two letters, SO or SE; P is enough for
    // the third.
    gcedInitGet(0, "SOvrapposte SEzione Prospetto");
    std::string kw;
    const int rc = gcedGetKword("Rappresentazione scale [SOvrapposte/SEzione/Prospetto]<Prospetto>:", kw);
    if (rc != RTNORM && rc != RTNONE) return;
    // Enter leaves kw empty and falls through to 1, the offered default.
    const double view = equalsNoCase(kw, "SEzione") ? 0.0 : equalsNoCase(kw, "SOvrapposte") ? 2.0 : 1.0;
    bool ok = false;
    const std::vector<OdDbObjectId> ids =
        selectWithPrompts("Selezionare le scale alle quali cambiare la rappresentazione 2D:",
                          "Selezionare le scale che si vogliono rimuovere dalla selezione:", ok);
    if (!ok) return;
    AAR_LAYERC layers;
    readSupportLayerDefs(layers);
    // The view number travels to the regeneration as the x of a point; no extended data is edited
    // here.
    const double point[3] = {view, 0.0, 0.0};
    for (const OdDbObjectId& id : ids) {
        if (gcedUsrBrk()) break;
        ads_name e;
        std::string name;
        int objectClass = 0;
        if (!adsNameOf(id, e) || !readParObjIdentity(e, name, objectClass)) continue;
        if (objectClass == 14 || objectClass == 15) regenerateParObjInsert(e, layers, point, 0, nullptr, nullptr);
    }
}

// ---- progressive labels ---------------------------------------------------------------------------

std::string progressiveLabelText(int counter, bool numbers)
{
    // Control characters and codes past the Unicode range can't serve as a letter, so their number
    // is written: 65 gives "A", but 31 gives "31" and 127 gives "127".
    if (numbers || counter < 32 || counter == 127 || counter > 0x10FFFF) return std::to_string(counter);
    std::string out;
    const auto cp = static_cast<unsigned>(counter);
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The code is spread over UTF-8 bytes, six bits in each trailing one. 232 (è) has 3 above
        // its low six bits and 40 in them, giving C3 A8.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

namespace {

// The code of the first character of UTF-8 text.
int firstCharacterCode(const std::string& s)
{
    // Reads past the end give 0, so a sequence cut short still yields a code without leaving the
    // string.
    const auto b = [&s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = b(0);
    if (c < 0x80) return static_cast<int>(c);
    // The reverse of progressiveLabelText: C3 A8 gives 3 * 64 + 40 = 232. Counting on from this
    // code is what yields the next letter.
    if ((c & 0xE0) == 0xC0) return static_cast<int>(((c & 0x1F) << 6) | (b(1) & 0x3F));
    if ((c & 0xF0) == 0xE0) return static_cast<int>(((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
    return static_cast<int>(((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F));
}

} // namespace

void cmdRINETI()
{
    gcedInitGet(1, nullptr);
    std::string start;
    if (gcedGetString(0, "\nNumero o lettera di partenza per etichette progressive:", start) != RTNORM || start.empty())
        return;
    int counter = 0;
    char rest = 0;
    // A leading number is enough: "12" and "12a" both start at 12. "B7" has none, so the labels
    // start with the letter B, code 66.
    const bool numbers = std::sscanf(start.c_str(), "%d%c", &counter, &rest) >= 1;
    if (!numbers) counter = firstCharacterCode(start);
    AAR_LAYERC layers;
    readSupportLayerDefs(layers);
    for (;;) {
        const std::string label = progressiveLabelText(counter, numbers);
        const std::string prompt = numbers ? "\nSelezionare l'etichetta alla quale assegnare il numero " + label +
                                                 " Invio per terminare:"
                                           : "\nSelezionare l'etichetta alla quale assegnare la lettera " + label +
                                                 " Invio per terminare:";
        ads_name e;
        double at[3]{};
        const int rc = gcedEntSel(prompt.c_str(), e, at);
        if (rc == RTCAN) return;
        if (rc != RTNORM) {
            // ERRNO 7 is a pick that hit nothing, so the same label is offered again. Other
            // failures, Enter among them, end the command.
            if (sysVarInt("ERRNO") == 7) continue;
            return;
        }
        OdRbList list = entityWithAllXdata(e);
        if (!list) return;
        resbuf* flag = flagPointItem(list.get());
        resbuf* value = nullptr;
        // Looks through the number and value pairs behind the flag point for variable 11034, which
        // marks an object as a label. Without it the user is asked again and the counter stays.
        for (resbuf* r = flag ? itemAfter(flag, 1) : nullptr; r && r->restype == 1070 && inApp(r->rbnext);
             r = r->rbnext->rbnext)
            if (r->resval.rint == 11034) {
                value = r->rbnext;
                break;
            }
        if (!value) {
            gcutPrintf("\nL'oggetto selezionato non è un'etichetta");
            continue;
        }
        // A real value takes the counter itself, for letters the character code (66 for B); a text
        // value takes the label as shown in the prompt.
        if (value->restype == 1040)
            value->resval.rreal = counter;
        else if (value->restype == 1000)
            odutSetRbString(value, label.c_str());
        if (gcdbEntMod(list.get()) != RTNORM) return;
        // Advances only after a successful write, so a wrong pick uses up no label. The block is
        // made again afterwards, when the entity already holds its new value.
        ++counter;
        regenerateParObjInsert(e, layers, nullptr, 0, nullptr, nullptr);
    }
}
