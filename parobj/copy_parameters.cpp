/*
 * Copies chosen parameter values from one parametric object to others. cmdAPROP picks the source,
 * whose user parameters go into a vector; the dialog marks entries of that same vector as chosen,
 * and each selected target is then made again with them. Source and target may follow different
 * definitions, so parameters are paired by description and not by variable number. A target whose
 * definition or record cannot be read is skipped and the next one is tried.
 */
#include "parobj/copy_parameters.h"

#include <memory>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/parobj_commands.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_modify.h"
#include "parobj/parobj_regen.h"
#include "parobj/parobj_replace.h"
#include "parobj/varsection.h"
#include "projectdata/setup_access.h"
#include "resources/parobj_dialogs.h"

namespace {

constexpr int kSetupSapriAuto = 7;

} // namespace

// Only one final colon is cut: "Larghezza:" becomes "Larghezza", while "Larghezza::" keeps one.
// Both sides of the comparison in applyToTarget pass through here, so a colon in just one
// definition does not prevent a match.
std::string parameterMatchText(const std::string& description)
{
    if (!description.empty() && description.back() == ':') return description.substr(0, description.size() - 1);
    return description;
}

// ---- the dialog ------------------------------------------------------------------------------------

CDLG_APROPPAR::CDLG_APROPPAR(CWnd* parent) : CDialog(kIddAPropPar, parent)
{
    bindCommand(kIdcAPropParAll, [this] {
        if (list_.GetCount() > 0) list_.SelItemRange(TRUE, 0, list_.GetCount() - 1);
    });
    bindCommand(kIdcAPropParNone, [this] {
        if (list_.GetCount() > 0) list_.SelItemRange(FALSE, 0, list_.GetCount() - 1);
    });
}

void CDLG_APROPPAR::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcAPropParList, list_);
}

BOOL CDLG_APROPPAR::OnInitDialog()
{
    CDialog::OnInitDialog();
    list_.ResetContent();
    if (sourceList)
        for (const ParObjVariable& v : *sourceList) list_.AddString(v.description);
    return TRUE;
}

void CDLG_APROPPAR::OnOK()
{
    // Entries of one description share the first line with that text.
    if (sourceList)
        for (ParObjVariable& v : *sourceList) {
            const int line = list_.FindString(-1, v.description);
            // GetSel gives a negative value on error, so only a result above 0 counts as selected.
            v.chosen = line >= 0 && list_.GetSel(line) > 0 ? 1 : 0;
        }
    cancelled = 0;
    EndDialog(IDOK);
}

void CDLG_APROPPAR::OnCancel()
{
    cancelled = 1;
    EndDialog(IDCANCEL);
}

// ---- the command -----------------------------------------------------------------------------------

namespace {

// In extended data a 1001 item opens each application's part, so this turns false at the next
// application as well as at the end of the list.
bool inApp(const resbuf* r) { return r && r->restype != 1001; }

// The parameter pairs of an object: from the ninth item after the definition name on.
const resbuf* parameterPairs(const resbuf* list)
{
    const resbuf* r = list;
    while (r && !(r->restype == 1001 && r->resval.rstring && equalsNoCase(r->resval.rstring, kAppParametri)))
        r = r->rbnext;
    if (!r) return nullptr;
    for (r = r->rbnext; inApp(r) && r->restype != 1000; r = r->rbnext) {}
    // Eight steps from the name reach the eighth item after it. A section that ends earlier, or
    // has no name, gives null, and the caller then finds no parameters.
    for (int k = 0; k < 8 && inApp(r); ++k) r = r->rbnext;
    return inApp(r) ? r : nullptr;
}

// The source object's user parameters (variable 1 left out) with their values; false after
// the message when its definition cannot be read.
bool readSourceParameters(const ads_name e, const std::string& name, std::vector<ParObjVariable>& out)
{
    // The definition supplies kind, type and description; the values come from the object's
    // extended data.
    auto c = createParObjContext(name);
    const int loaded = loadDefinitionFile(*c, name);
    if (loaded == 0) gcutPrintf("\n%s(.txt) !%s", name.c_str(), "Non trovo il file di definizione dell'oggetto");
    int bad = 0;
    if (loaded == 1 && (bad = readVarSection(false, *c)) != 0)
        gcutPrintf("\n%s: VAR(%d)", "Errore di sintassi nella sezione", bad);
    if (loaded != 1 || bad != 0) {
        freeParObjContext(c);
        return false;
    }
    OdRbList list(getEntityXdata(e, kAppParametri));
    // Items come in pairs, a 1070 variable number and its value, hence the step of two. Reading
    // stops at the first item that is not a number or has no value after it in the same section.
    for (const resbuf* r = parameterPairs(list.get()); r && r->restype == 1070 && inApp(r->rbnext);
         r = r->rbnext->rbnext) {
        const ParObjVariable* v = c->variables.find(r->resval.rint);
        if (!v || v->kind != kVarUser || v->number == 1) continue;
        ParObjVariable entry;
        entry.number = v->number;
        entry.kind = kVarUser;
        entry.type = v->type;
        entry.description = parameterMatchText(v->description);
        const resbuf* value = r->rbnext;
        if (value->restype == 1040) entry.value = value->resval.rreal;
        if (value->restype == 1000 && value->resval.rstring) entry.text = value->resval.rstring;
        out.push_back(entry);
    }
    freeParObjContext(c);
    return true;
}

bool pickSource(ads_name e, std::vector<ParObjVariable>& source)
{
    for (;;) {
        double at[3]{};
        const int rc = gcedEntSel("\nSelezionare oggetto parametrico da cui copiare i valori dei parametri:", e, at);
        if (rc == RTCAN) return false;
        if (rc != RTNORM) {
            if (sysVarInt("ERRNO") == 7) continue;
            return false;
        }
        std::string name;
        int objectClass = 0;
        if (!readParObjIdentity(e, name, objectClass)) {
            gcutPrintf("\n%s", "Entità non è un oggetto parametrico");
            continue;
        }
        if (equalsNoCase(name, kTempDefinitionName)) {
            gcutPrintf("\nL'oggetto selezionato non è un oggetto parametrico");
            continue;
        }
        source.clear();
        // A source that cannot be read leads back to the prompt instead of ending the command.
        if (readSourceParameters(e, name, source)) return true;
    }
}

// One target made again with the chosen values; left as it was when anything fails.
void applyToTarget(const ads_name e, const std::vector<ParObjVariable>& source, const AAR_LAYERC& layers,
                   bool sapriAuto)
{
    std::string name;
    int objectClass = 0;
    if (!readParObjIdentity(e, name, objectClass) || equalsNoCase(name, kTempDefinitionName)) return;
    auto c = createParObjContext(name);
    fillSystemVariables(*c);
    c->mode = 1;
    ParObjRecord record;
    if (loadDefinitionFile(*c, name) != 1 || readVarSection(false, *c) != 0) {
        freeParObjContext(c);
        return;
    }
    deriveObjectClass(*c);
    c->keepPlacement = 1;
    c->repeatInsertion = 0;
    // The target's own record is loaded before the chosen values are written below, so that it
    // cannot overwrite them.
    if (loadContextFromParObjInsert(*c, e, record, true) < 0) {
        freeParObjContext(c);
        return;
    }
    c->typologyName = kLastInsertionTypology;
    // The name is taken before generateParObj runs, because the purge after it needs the block
    // used until now.
    const std::string oldBlock = insertBlockName(e);
    if (refindHostAfterRemoval(*c, e) != 1) {
        freeParObjContext(c);
        return;
    }
    // The first user variable whose description matches, ignoring case and one final colon, takes
    // the value: a chosen "Larghezza" of 90 goes to "LARGHEZZA:". Number and text are copied
    // together, as the source value sits in one of them. A parameter the target lacks is passed
    // over.
    for (const ParObjVariable& s : source) {
        if (!s.chosen) continue;
        for (ParObjVariable& v : c->variables)
            if (v.kind == kVarUser && equalsNoCase(parameterMatchText(v.description), s.description)) {
                v.value = s.value;
                v.text = s.text;
                break;
            }
    }
    // Only a negative result counts as failure. The old block is purged just on the other path, so
    // the purge cannot take it away before a restore.
    if (generateParObj(*c, layers, nullptr) < 0)
        restoreObject(e, *c, sapriAuto);
    else
        purgeUnreferencedAnonymousBlock(oldBlock);
    freeParObjContext(c);
}

} // namespace

void cmdAPROP()
{
    ads_name picked;
    std::vector<ParObjVariable> source;
    if (!pickSource(picked, source)) return;
    {
        // The inner block ends the dialog and its resource scope before the selection prompt in
        // the drawing.
        CResourceScope scope(parObjResourceModule());
        CDLG_APROPPAR dlg;
        dlg.sourceList = &source;
        if (dlg.DoModal() != IDOK || dlg.cancelled) return;
    }
    std::vector<OdDbObjectId> targets;
    if (selectObjects(targets, "Selezionare oggetti parametrici ai quali applicare i nuovi valori dei parametri:",
                      "Selezionare gli oggetti che verranno rimossi dal set di selezione:") != RTNORM ||
        targets.empty())
        return;
    AAR_LAYERC layers;
    readSupportLayerDefs(layers);
    // This setting reaches only restoreObject, so it matters just for targets whose generation
    // fails.
    int16_t sapri = 1;
    getSetupShort(kSetupSapriAuto, sapri);
    for (const OdDbObjectId& id : targets) {
        // A break by the user stops between two targets and does not undo those already made
        // again.
        if (gcedUsrBrk()) break;
        ads_name e;
        // The erased test is made when each id's turn comes, because the loop changes the drawing
        // after the selection was made.
        if (gcdbGetAdsName(e, id) == eOk && !id.isErased()) applyToTarget(e, source, layers, sapri != 0);
    }
}
