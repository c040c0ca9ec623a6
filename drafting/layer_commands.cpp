// Layer and property commands: a layer switched off, frozen, isolated or emptied by name or by
// an entity picked in it (inside blocks too); colour, layer, text height or style and linetype
// of a selection, from a value typed or taken from a picked entity; the layer of the entities
// inside a block or a parametric object changed (CLOGGETTO). Entities are read and written with
// the xdata of every application, so a changed property never loses xdata.
#include "drafting/layer_commands.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbObject.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_regen.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"

namespace {

// A pick returns RTERROR both for empty space and for Enter, so ERRNO is what tells the two apart;
// 7 means nothing was under the cursor.
constexpr int kPickMissed = 7; // ERRNO of a pick that found nothing
constexpr std::size_t kNameChars = 260;

constexpr const char* kMsgInvalidLayer = "\nIl nome del layer non è valido per AutoCAD";
constexpr const char* kMsgNotText = "\nL'entità selezionata non è un testo.";

// Group `code` of an entity as text; `fallback` when it has none.
std::string entityText(const ads_name ent, int code, const char* fallback = "")
{
    // The result is a std::string copy, so it stays valid after l gives the list back on return.
    OdRbList l(gcdbEntGet(ent));
    const resbuf* r = findResbufByCode(l.get(), code);
    return r && r->resval.rstring ? std::string(r->resval.rstring) : std::string(fallback);
}

// The fallback matters for groups that are left out of the list when they hold their default, such
// as 62 for a colour BYLAYER.
int entityInt(const ads_name ent, int code, int fallback)
{
    OdRbList l(gcdbEntGet(ent));
    const resbuf* r = findResbufByCode(l.get(), code);
    return r ? r->resval.rint : fallback;
}

bool pickMissed(int status) { return status == RTERROR && sysVarInt("ERRNO") == kPickMissed; }

// A nested pick: the picked entity's own layer; the containers (innermost first) when asked.
int pickNested(const char* prompt, std::string& layer, std::vector<OdDbObjectId>* containers = nullptr,
               ads_name picked = nullptr)
{
    // The entity returned is the innermost one, so the layer is that of the line or text inside
    // the block, not that of the insert. For an entity outside any block refs stays null and
    // containers gets nothing. Ids are appended without clearing, so a caller that loops has to
    // empty the vector itself.
    ads_name ent;
    double pt[3] = {0, 0, 0}, xform[4][4];
    resbuf* refs = nullptr;
    const int st = gcedNEntSelP(prompt, ent, pt, 0, xform, &refs);
    if (st == RTNORM) {
        layer = entityText(ent, 8);
        if (picked) picked[0] = ent[0], picked[1] = ent[1];
        for (const resbuf* r = refs; containers && r; r = r->rbnext) {
            OdDbObjectId id;
            if (r->restype == RTENAME && gcdbGetObjectId(id, r->resval.rlname) == eOk) containers->push_back(id);
        }
    }
    // Released after both outcomes; a return added above this line would leak the chain.
    odutRelRb(refs);
    return st;
}

// A plain pick until an entity is found: RTNORM with it, anything else ends.
int pickEntity(const char* prompt, ads_name ent)
{
    double pt[3];
    for (;;) {
        const int st = gcedEntSel(prompt, ent, pt);
        // Only a miss asks again. Enter also comes back as RTERROR but with another ERRNO, so it
        // leaves the loop and callers treat it like Escape.
        if (!pickMissed(st)) return st;
    }
}

// Every selected entity read with all its xdata, changed by fn and written back.
template <class Fn>
void modifyEach(const std::vector<OdDbObjectId>& ids, Fn&& fn)
{
    // The "*" asks for the xdata of every registered application, and the one list serves all the
    // entities in the loop.
    OdRbList all(odutBuildList(RTSTR, "*", RTNONE));
    for (const OdDbObjectId& id : ids) {
        ads_name ent;
        if (gcdbGetAdsName(ent, id) != eOk) continue;
        OdRbList l(gcdbEntGetX(ent, all.get()));
        if (!l.get()) continue;
        // fn edits the list in place and its result decides the writing: false leaves the entity
        // as it was, which is how CAMBIAT passes over objects that are not texts.
        if (fn(l.get())) gcdbEntMod(l.get());
    }
}

// The user's selection; false (nothing to change) on Escape or when it is empty.
bool selectForChange(std::vector<OdDbObjectId>& ids, const char* prompt = nullptr, const char* removePrompt = nullptr)
{
    return selectObjects(ids, prompt, removePrompt) == RTNORM && !ids.empty();
}

// The 0 refuses names with a vertical bar, the form of names that come from an external reference.
// The empty test makes a bare Enter invalid, which CLOGGETTO relies on to ask again.
bool isValidName(const std::string& name) { return !name.empty() && gcdbSNValid(name.c_str(), 0) == RTNORM; }

// Picks a TEXT or MTEXT until one is found; false on Escape or an error.
bool pickText(const char* prompt, ads_name ent)
{
    for (;;) {
        if (pickEntity(prompt, ent) != RTNORM) return false;
        const std::string type = entityText(ent, 0);
        if (type == "TEXT" || type == "MTEXT") return true;
        gcutPrintf("%s", kMsgNotText);
    }
}

} // namespace

// ---- layers -------------------------------------------------------------------------------------

void cmdLAYEROFF()
{
    std::string layer;
    // Any result but a hit ends the command, a miss included; only LAYERISO asks again after one.
    if (pickNested("\nSelezionare un oggetto appartenente al layer da disattivare:", layer) != RTNORM) return;
    std::string current;
    sysVarString("CLAYER", current);
    if (layer == current) {
        gcutPrintf("\nErrore: tentativo di disattivare il layer corrente");
        return;
    }
    // The last argument selects the kind of hiding: 0 switches the layer off, 1, as in LAYERFRZ,
    // freezes it.
    setLayerVisibility(layer, false, 0);
}

void cmdLAYERFRZ()
{
    std::string layer;
    if (pickNested("\nSelezionare un oggetto appartenente al layer da congelare:", layer) != RTNORM) return;
    std::string current;
    sysVarString("CLAYER", current);
    if (layer == current) {
        gcutPrintf("\nErrore: tentativo di congelare il layer corrente");
        return;
    }
    // TILEMODE 1 is the model tab, where the layer is frozen for the whole drawing. In a layout
    // the freezing goes through VPLAYER and holds for the current viewport only.
    if (sysVarInt("TILEMODE", 1) == 1) {
        setLayerVisibility(layer, false, 1);
        return;
    }
    SysVarScope echo("CMDECHO", 0);
    // "_C" applies the freeze to the current viewport and the empty string is the Enter that
    // closes VPLAYER. The underscores keep the command and its options valid in a localised
    // program.
    gcedCommand(RTSTR, "_VPLAYER", RTSTR, "_F", RTSTR, layer.c_str(), RTSTR, "_C", RTSTR, "", RTNONE);
}

void cmdLAYERISO()
{
    std::vector<std::pair<std::string, int>> chosen; // layer, its colour before the marking
    auto restoreColours = [&chosen] {
        for (const auto& [layer, colour] : chosen) setLayerColorIndex(layer, colour);
    };
    for (;;) {
        std::string layer;
        const int st = pickNested("\nSelezionare oggetto del layer da isolare, Invio per terminare:", layer);
        // Escape puts the colours back and hides nothing, so the command leaves no trace; Enter
        // falls through to the break below and goes on to the hiding.
        if (st == RTCAN) {
            restoreColours();
            return;
        }
        if (pickMissed(st)) continue;
        if (st != RTNORM) break;
        bool known = false;
        for (const auto& c : chosen) known = known || equalsNoCase(c.first, layer);
        // A second entry for the same layer would save the marking colour as if it were the
        // original. With a layer of colour 3, the first pick stores 3 and a second would store 9;
        // restoring in order would set 3, then 9, and leave the layer marked.
        if (known) continue;
        // Colour 9 marks a chosen layer while picking (10 when it has 9 already).
        chosen.emplace_back(layer, setLayerColorIndex(layer, 9));
    }
    // The marking serves only during the picks, so the original colours return before the other
    // layers are switched off.
    restoreColours();
    std::vector<std::string> names;
    getLayerNames(names);
    for (const std::string& name : names) {
        bool keep = false;
        for (const auto& c : chosen) keep = keep || equalsNoCase(c.first, name);
        if (!keep) setLayerVisibility(name, false, 0);
    }
}

void cmdCANCL()
{
    char buf[kNameChars] = {};
    if (gcedGetString(0, "\nNome del layer da svuotare o Invio per selezionare:", buf, sizeof buf) != RTNORM) return;
    std::string layer = buf;
    if (layer.empty()) {
        ads_name ent;
        if (pickEntity("\nSelezionare l'oggetto dal quale ricavare il nome del layer:", ent) != RTNORM) return;
        layer = entityText(ent, 8);
    }
    bool unlocked = false;
    {
        OdDbObjectPointer<OdDbLayerTableRecord> rec;
        // Entities on a locked layer cannot be erased, so the lock is lifted first and remembered
        // in unlocked. The inner braces close the layer record before the selection and the
        // deletions begin.
        if (openLayer(layer, OdDb::kForWrite, rec) && rec->isLocked()) {
            rec->setIsLocked(false);
            unlocked = true;
        }
    }
    ads_name ss;
    OdRbList filter(odutBuildList(8, layer.c_str(), RTNONE));
    // "X" searches the whole drawing without asking the user, hidden entities included, but not
    // the contents of block definitions. The set exists only on RTNORM, and the helper frees it
    // after the loop.
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM)
        forEachInSelectionAndFree(ss, [](const ads_name e) { gcdbEntDel(e); });
    // Only a layer unlocked above is locked again; one that was open from the start stays open.
    if (unlocked) {
        OdDbObjectPointer<OdDbLayerTableRecord> rec;
        if (openLayer(layer, OdDb::kForWrite, rec)) rec->setIsLocked(true);
    }
}

// ---- properties of a selection --------------------------------------------------------------------

void cmdCAMBIAC()
{
    gcutPrintf("\nSelezionare gli oggetti ai quali cambiare colore");
    std::vector<OdDbObjectId> ids;
    if (!selectForChange(ids)) return;
    // 256 is BYLAYER. It is also the fallback for a picked entity without group 62, and the colour
    // the dialog starts from.
    int colour = 256;
    for (;;) {
        ads_name ent;
        double pt[3];
        const int st = gcedEntSel("\nSelezionare l'oggetto dal quale ricavare il colore o Invio per scelta colore:", ent, pt);
        if (st == RTCAN) return;
        if (st == RTNORM) {
            colour = entityInt(ent, 62, 256);
            break;
        }
        // An RTERROR that is not a miss is taken as Enter and opens the colour dialog; a miss goes
        // round the loop. Cancelling the dialog ends the command with nothing changed.
        if (st == RTERROR && sysVarInt("ERRNO") != kPickMissed) {
            if (!gcedSetColorDialog(colour, true, 7)) return;
            break;
        }
    }
    modifyEach(ids, [colour](resbuf* l) { return setResbufInt(l, 62, colour) != nullptr; });
}

void cmdCAMBIAL()
{
    gcutPrintf("\nSelezionare gli oggetti ai quali cambiare layer di appartenenza");
    std::vector<OdDbObjectId> ids;
    if (!selectForChange(ids)) return;
    char buf[kNameChars] = {};
    if (gcedGetString(0, "\nNome nuovo layer o Invio per selezionare oggetto:", buf, sizeof buf) != RTNORM) return;
    std::string layer = buf;
    if (layer.empty()) {
        ads_name ent;
        if (pickEntity("\nSelezionare l'oggetto dal quale ricavare il nome del layer:", ent) != RTNORM) return;
        layer = entityText(ent, 8);
    }
    // The check covers both sources, the typed name and the one read from the picked entity,
    // before any object is written.
    if (!isValidName(layer)) {
        gcutPrintf("%s", kMsgInvalidLayer);
        return;
    }
    modifyEach(ids, [&layer](resbuf* l) { return replaceResbufItem(l, 8, layer) != nullptr; });
}

void cmdCAMBIAT()
{
    enum class Change { kScale, kHeight, kStyle } change = Change::kScale;
    double value = 1.0;
    std::string style;
    // A factor of zero or below would leave texts without a height.
    gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, "STile Altezza");
    const int st = gcedGetReal("\nFattore di scala da applicare ai testi o [STile/Altezza]:", &value);
    if (st == RTKWORD) {
        std::string word;
        gcedGetInput(word);
        // The keyword list has two entries, so whatever is not Altezza is STile.
        change = word == "Altezza" ? Change::kHeight : Change::kStyle;
    } else if (st != RTNORM) {
        return;
    }
    if (change == Change::kHeight) {
        // RSG_NONULL is left out on purpose of the prompt: here Enter must return RTNONE, which
        // leads to copying the height from a picked text.
        gcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
        const int h = gcedGetDist(nullptr, "\nNuova altezza dei testi/Invio per selezionare un testo da cui copiare l'altezza:",
                                  &value);
        if (h == RTNONE) {
            ads_name ent;
            if (!pickText("\nSelezionare un testo da cui copiare il valore dell'altezza:", ent)) return;
            OdRbList l(gcdbEntGet(ent));
            const resbuf* r = findResbufByCode(l.get(), 40);
            if (!r) return;
            value = r->resval.rreal;
        } else if (h != RTNORM) {
            return;
        }
    } else if (change == Change::kStyle) {
        char buf[kNameChars] = {};
        // The 1 lets the input contain spaces, as style names may; only Enter ends it.
        if (gcedGetString(1, "\nNuovo stile da applicare ai testi/Invio per selezionare un testo da cui copiare lo stile:",
                          buf, sizeof buf) != RTNORM)
            return;
        style = buf;
        if (style.empty()) {
            ads_name ent;
            if (!pickText("\nSelezionare un testo da cui copiare nome dello stile:", ent)) return;
            style = entityText(ent, 7, "Standard");
        } else {
            // A typed style must already exist in the drawing. The check comes before the
            // selection, so a wrong name costs the user no picking.
            OdRbList found(gcdbTblSearch("STYLE", style.c_str(), 0));
            if (!found.get()) {
                gcutPrintf("\n%s: Stile testo non definito nel disegno", style.c_str());
                return;
            }
        }
    }
    std::vector<OdDbObjectId> ids;
    if (!selectForChange(ids)) return;
    modifyEach(ids, [&](resbuf* l) {
        const resbuf* type = findResbufByCode(l, 0);
        const std::string t = type && type->resval.rstring ? type->resval.rstring : "";
        if (t != "TEXT" && t != "MTEXT") return false;
        if (change == Change::kStyle) return replaceResbufItem(l, 7, style) != nullptr;
        resbuf* h = findResbufByCode(l, 40);
        if (!h) return false;
        // With a factor of 2 a text of height 2.5 becomes 5, and each text keeps its proportion to
        // the others; with kHeight and a value of 3 they all become 3.
        h->resval.rreal = change == Change::kScale ? h->resval.rreal * value : value;
        return true;
    });
}

void cmdCAMBIATL()
{
    gcutPrintf("\nSelezionare gli oggetti ai quali cambiare tipo di linea");
    std::vector<OdDbObjectId> ids;
    if (!selectForChange(ids)) return;
    char buf[kNameChars] = {};
    if (gcedGetString(0, "\nNome tipo linea oppure Invio per selezionare:", buf, sizeof buf) != RTNORM) return;
    std::string linetype = buf;
    if (linetype.empty()) {
        ads_name ent;
        if (pickEntity("\nSelezionare l'oggetto dal quale ricavare il nome del tipolinea:", ent) != RTNORM) return;
        // Group 6 is absent when the linetype follows the layer, hence the BYLAYER fallback.
        linetype = entityText(ent, 6, "BYLAYER");
    } else {
        if (!isValidName(linetype)) {
            gcutPrintf("\nIl nome del tipolinea non è valido");
            return;
        }
        // BYLAYER and BYBLOCK are not looked up in a file. Any other typed name must get through
        // loadLinetypeFromFile, otherwise the command stops before touching the selection.
        if (!equalsNoCase(linetype, "BYLAYER") && !equalsNoCase(linetype, "BYBLOCK") &&
            !loadLinetypeFromFile(linetype))
            return;
    }
    modifyEach(ids, [&linetype](resbuf* l) { return replaceResbufItem(l, 6, linetype) != nullptr; });
}

// ---- the layer of the entities of an object ----------------------------------------------------

void recordLayerChange(const ads_name entity, const std::string& currentLayer, const std::string& newLayer)
{
    std::vector<std::pair<std::string, std::string>> pairs; // generated layer, replacement
    {
        OdRbList x(getEntityXdata(entity, kAppCambioLayer));
        const resbuf* r = x.get() ? findXdataApp(x.get(), kAppCambioLayer) : nullptr;
        // The walk starts after the application name and takes strings two at a time. It stops at
        // the first node that is not a 1000 or at a string without a partner.
        for (r = r ? r->rbnext : nullptr; r && r->restype == 1000 && r->rbnext && r->rbnext->restype == 1000;
             r = r->rbnext->rbnext)
            pairs.emplace_back(r->resval.rstring ? r->resval.rstring : "",
                               r->rbnext->resval.rstring ? r->rbnext->resval.rstring : "");
    }
    bool matched = false;
    // The search compares the replacement, which is the layer the entities show now. Given the
    // pair (MURI, A) and a change from A to B, the pair becomes (MURI, B); a change from A to MURI
    // erases it.
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (!equalsNoCase(it->second, currentLayer)) continue;
        // Back to the layer of its definition: the pair has no more to say.
        if (equalsNoCase(newLayer, it->first)) pairs.erase(it);
        else it->second = newLayer;
        // Set after an erase too, otherwise a new pair would be inserted below. The break is
        // needed because erase invalidates the iterator.
        matched = true;
        break;
    }
    if (!matched) pairs.insert(pairs.begin(), {currentLayer, newLayer});
    // Read without xdata, so the list written back names a single application and the xdata of the
    // others stays untouched.
    OdRbList l(gcdbEntGet(entity));
    if (!l.get()) return;
    resbuf* tail = l.get();
    while (tail->rbnext) tail = tail->rbnext;
    // The application name is written even when pairs is empty: a name with no data after it
    // removes that application's xdata from the entity.
    tail->rbnext = odutBuildList(-3, 1001, kAppCambioLayer, RTNONE);
    for (tail = tail->rbnext; tail->rbnext;) tail = tail->rbnext;
    for (const auto& [generated, replacement] : pairs) {
        tail->rbnext = odutBuildList(1000, generated.c_str(), 1000, replacement.c_str(), RTNONE);
        // Two steps forward, onto the second string of the pair just added, which is the new end
        // of the chain.
        tail = tail->rbnext->rbnext;
    }
    gcdbEntMod(l.get());
}

namespace {

// The entities of a block definition on `oldLayer` moved to `newLayer`; the definitions of
// block references among them too when `nested`.
void changeDefinitionLayers(const OdDbObjectId& blockId, const std::string& oldLayer, const std::string& newLayer,
                            bool nested)
{
    OdDbObjectIdArray ids;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> block(blockId, OdDb::kForRead);
        if (!block.object()) return;
        // The ids are copied so that the block record is closed before its entities are opened for
        // writing.
        ids = block->entityIds();
    }
    OdDbDatabase* db = getWorkingDatabase();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectId inner;
        {
            OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForWrite);
            if (!ent.object()) continue;
            if (auto* ref = dynamic_cast<OdDbBlockReference*>(ent.object())) {
                // A nested reference keeps its own layer; only its definition is noted, and it is
                // visited after the reference has been closed.
                inner = ref->blockTableRecord();
            } else if (equalsNoCase(ent->layer(), oldLayer)) {
                ent->setLayer(newLayer, db);
            }
        }
        // Passing false stops the descent after one level: if A contains B and B contains C, a
        // call on A changes the entities of A and B but not those of C. A definition met twice
        // does no harm, since the second visit finds nothing left on oldLayer.
        if (nested && !inner.isNull()) changeDefinitionLayers(inner, oldLayer, newLayer, false);
    }
}

} // namespace

void changeBlockEntityLayers(const ads_name entity, const std::string& oldLayer, std::string& newLayer,
                             const AAR_LAYERC& table)
{
    if (entityText(entity, 0) != "INSERT") return;
    // The layer has to exist before entities can be assigned to it; on failure the definition is
    // left alone.
    if (!ensureLayerExists(newLayer, table, false, 0.0, false, nullptr)) return;
    OdDbObjectId blockId;
    {
        OdDbObjectId id;
        if (gcdbGetObjectId(id, entity) != eOk) return;
        OdDbObjectPointer<OdDbBlockReference> ref(id, OdDb::kForRead);
        if (!ref.object()) return;
        blockId = ref->blockTableRecord();
    }
    // The change is made in the shared definition, so it affects every insert of that block in the
    // drawing, not just the one passed in.
    changeDefinitionLayers(blockId, oldLayer, newLayer, true);
    gcdbEntUpd(entity);
}

void cmdCLOGGETTO()
{
    std::string current;
    std::vector<OdDbObjectId> containers;
    for (;;) {
        // pickNested appends, so ids from an earlier turn must not remain.
        containers.clear();
        if (pickNested("\nSelezionare l'entità di un oggetto da cui ricavare il nome del layer:", current, &containers) !=
            RTNORM)
            return;
        if (!containers.empty()) break;
        gcutPrintf("\nQuello selezionato non è un blocco");
    }
    // Containers run from the innermost outwards. An entity in B, inserted in A, gives {B, A} and
    // so A is taken; the one-level descent of changeDefinitionLayers then still reaches B. With a
    // single container that one is the object.
    const OdDbObjectId objectId = containers.size() >= 2 ? containers[1] : containers[0];
    ads_name object;
    if (gcdbGetAdsName(object, objectId) != eOk) return;
    // From here on each exit has to call highlightEntity with 1 to undo this, as the cancel branch
    // and the line after the selection do.
    highlightEntity(object, 0);
    const std::string prompt = "\nIl layer attuale è <" + current + ">. Indicare nuovo layer:";
    std::string layer;
    for (;;) {
        char buf[kNameChars] = {};
        if (gcedGetString(0, prompt.c_str(), buf, sizeof buf) != RTNORM) {
            highlightEntity(object, 1);
            return;
        }
        layer = buf;
        // Enter gives an empty name, which is invalid, so the prompt returns until a usable name
        // is typed or the input is cancelled.
        if (isValidName(layer)) break;
        gcutPrintf("%s", kMsgInvalidLayer);
    }
    std::vector<OdDbObjectId> ids;
    // The result is not tested because further objects are optional; the picked one is added below
    // in any case.
    selectObjects(ids, "Selezionare eventuali altri oggetti ai quali sostituire il nome del layer:",
                  "Selezionare gli oggetti che verranno rimossi dal set di selezione:");
    highlightEntity(object, 1);
    // The object must appear only once. Going from A to B, a first pass turns the pair (G, A) into
    // (G, B); a second would find no replacement equal to A and insert a stray (A, B).
    if (std::find(ids.begin(), ids.end(), objectId) == ids.end()) ids.insert(ids.begin(), objectId);
    // Xdata can be written only under a registered application name, so this precedes
    // recordLayerChange.
    registerAppIfMissing(kAppCambioLayer);
    AAR_LAYERC table;
    readSupportLayerDefs(table);
    for (const OdDbObjectId& id : ids) {
        ads_name ent;
        if (gcdbGetAdsName(ent, id) != eOk) continue;
        OdRbList params(getEntityXdata(ent, kAppParametri));
        // Objects with kAppParametri xdata get the change recorded on the insert and are then
        // regenerated, in that order, so the regeneration runs with the new pair in place. Plain
        // blocks have their definition edited directly.
        if (params.get()) {
            recordLayerChange(ent, current, layer);
            regenerateParObjInsert(ent, table, nullptr, 0, nullptr, nullptr);
        } else {
            changeBlockEntityLayers(ent, current, layer, table);
        }
        // A break by the user stops between two objects; those already handled keep their new
        // layer.
        if (gcedUsrBrk()) break;
    }
}
