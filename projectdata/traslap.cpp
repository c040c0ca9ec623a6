#include "projectdata/traslap.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "common/sysvars.h"
#include "projectdata/wallutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/storey_layer.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/panes.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_cmds.h"
#include "projectdata/storey_stairs.h"
#include "projectdata/storeys.h"
#include "resources/traslap_dialog.h"

namespace {

const char* const kNotOnStorey = "\nGli oggetti selezionati non appartengono ad un piano";
const char* const kNoStoreyFromObject = "\nNon è possibile ricavare un piano dall'oggetto selezionato";

bool askYesNo(const char* prompt)
{
    gcedInitGet(0, "Si No");
    std::string kw;
    return gcedGetKword(prompt, kw) == RTNORM && equalsNoCase(kw, "Si");
}

// The name of an entity's layer; false when the entity or its layer cannot be read.
bool layerNameOf(const OdDbObjectId& id, std::string& name)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (!e.object()) return false;
    OdDbObjectPointer<OdDbLayerTableRecord> layer(e->layerId(), OdDb::kForRead);
    if (!layer.object()) return false;
    name = layer->getName();
    return true;
}

bool floorLevelOf(const OdDbObjectId& id, double& level)
{
    ads_name name;
    gcdbGetAdsName(name, id);
    return (getEntityFloorLevel(name, level, nullptr, false) != 0);
}

// Entities of the layouts on storey layers whose level is `level` (within 2^-23).
std::vector<OdDbObjectId> entitiesOnStoreyLayers(double level)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return {};
    const bool qp = storeyLayerQp();
    std::set<OdDbObjectId> layers;
    for (const std::string& name : layerTableNames())
        if (isStoreyLayerOfLevel(name, level, qp)) layers.insert(db->getLayerId(name));
    return entitiesOnLayers(layers);
}

// Before a whole storey is deleted after its move: the layers that it alone lists by name (no
// level in the name, so the move did not take them) would lose their objects with it. Their
// objects go up with the storey and the destination storey lists them instead.
void carryListedLayers(AAR_PIANI& table, double sourceLevel, double destinationLevel)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    AA_PIANO* source = findStoreyAtLevel(table, sourceLevel);
    if (!db || !source) return;
    std::vector<std::string> carried, kept;
    std::set<OdDbObjectId> layers;
    for (const std::string& name : source->layers) {
        double owner = 0.0, l = 0.0;
        int count = 0;
        findStoreysOwningLayer(table, name, owner, count);
        const OdDbObjectId id = db->getLayerId(name);
        if ((count == 1 || count == -1) && !parseStoreyLayerName(name, l, nullptr, false) && !id.isNull()) {
            carried.push_back(name);
            layers.insert(id);
        } else {
            kept.push_back(name);
        }
    }
    if (carried.empty()) return;
    const OdGeMatrix3d up = OdGeMatrix3d::translation(OdGeVector3d(0, 0, destinationLevel - sourceLevel));
    for (const OdDbObjectId& id : entitiesOnLayers(layers)) {
        if (isStairEntity(id)) continue; // moved with the stairs
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (e.object()) e->transformBy(up);
    }
    AA_PIANO copy = *source;
    source->layers = kept;
    AA_PIANO* destination = findStoreyAtLevel(table, destinationLevel);
    if (!destination) {
        copy.level = destinationLevel;
        copy.layers.clear();
        table.push_back(copy);
        destination = &table.back();
    }
    std::string names;
    for (const std::string& name : carried) {
        bool listed = false;
        for (const std::string& d : destination->layers) listed = listed || equalsNoCase(d, name);
        if (!listed) destination->layers.push_back(name);
        names += (names.empty() ? "" : ", ") + name;
    }
    gcutPrintf("\nGli oggetti dei layer %s passano al piano a quota %s", names.c_str(),
               formatRealTrimmed(destinationLevel).c_str());
}

std::vector<OdDbObjectId> stairsOfDrawing() { return layoutEntitiesWhere(isStairEntity); }

bool hasStairs() { return !stairsOfDrawing().empty(); }

// Leaves a copy of the entity where it is: a dimension through the host's COPY, anything else
// made again from its list (an INSERT with attributes with each of them and its SEQEND).
void leaveCopy(const OdDbObjectId& id)
{
    ads_name name;
    gcdbGetAdsName(name, id);
    resbuf* list = gcdbEntGet(name);
    if (!list) return;
    std::string type;
    bool attributes = false;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == 0 && rb->resval.rstring) type = rb->resval.rstring;
        if (rb->restype == 66 && rb->resval.rint == 1) attributes = true;
    }
    if (equalsNoCase(type, "DIMENSION")) {
        odutRelRb(list);
        SysVarScope echo("CMDECHO", 0);
        const double origin[3] = {0, 0, 0};
        gcedCommand(RTSTR, "_COPY", RTENAME, name, RTSTR, "", RT3DPOINT, origin, RT3DPOINT, origin, RTNONE);
        return;
    }
    gcdbEntMake(list);
    odutRelRb(list);
    if (!attributes) return;
    ads_name sub = {name[0], name[1]};
    for (;;) {
        ads_name next;
        if (gcdbEntNext(sub, next) != RTNORM) break;
        resbuf* sl = gcdbEntGet(next);
        if (!sl) break;
        std::string subType;
        for (const resbuf* rb = sl; rb; rb = rb->rbnext)
            if (rb->restype == 0 && rb->resval.rstring) subType = rb->resval.rstring;
        const bool attrib = equalsNoCase(subType, "ATTRIB"), seqend = equalsNoCase(subType, "SEQEND");
        if (attrib || seqend) gcdbEntMake(sl);
        odutRelRb(sl);
        if (!attrib) break;
        sub[0] = next[0];
        sub[1] = next[1];
    }
    gcdbEntMake(nullptr); // nothing stays pending should the sequence be cut short
}

} // namespace

CDlgTraslap1::CDlgTraslap1(CWnd* parent) : CDialog(IDD, parent) {}

void CDlgTraslap1::setEntries(const std::vector<std::string>& texts, bool destination)
{
    m_texts = texts;
    m_destination = destination;
}

BOOL CDlgTraslap1::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    for (const std::string& t : m_texts) list->AddString(t);
    list->SetCurSel(0);
    if (m_destination) {
        SetWindowText("Portare sul piano");
        GetDlgItem(IDC_LABEL)->SetWindowText("Scegliere il piano destinazione:");
    }
    return TRUE;
}

void CDlgTraslap1::OnOK()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    int sel = list->GetCurSel();
    if (sel >= 0) list->GetText(sel, m_result);
    CDialog::OnOK();
}

bool chooseStoreyText(const std::vector<std::string>& texts, bool destination, std::string& chosen)
{
    CResourceScope scope(traslapResourceModule());
    CDlgTraslap1 dlg;
    dlg.setEntries(texts, destination);
    if (dlg.DoModal() != IDOK || dlg.result().empty()) return false;
    chosen = dlg.result();
    return true;
}

bool chooseStoreyWithObjects(std::string& levelText, double& level)
{
    std::vector<std::string> texts;
    const bool qp = storeyLayerQp();
    for (const std::string& name : layerTableNames()) {
        double l = 0.0;
        std::string suffix;
        if (!parseStoreyLayerName(name, l, &suffix, qp)) continue;
        bool repeat = false;
        for (const std::string& t : texts) repeat = repeat || equalsNoCase(t, suffix);
        if (!repeat) texts.push_back(suffix);
    }
    if (texts.empty()) {
        gcutPrintf("\nNon ci sono oggetti sui layer di piano");
        return false;
    }
    if (texts.size() == 1) {
        gcutPrintf("\nSolo il piano a quota pav. %s ha oggetti", texts[0].c_str());
        levelText = texts[0];
    } else if (!chooseStoreyText(texts, false, levelText)) {
        return false;
    }
    return std::sscanf(levelText.c_str(), "%lf", &level) == 1;
}

namespace {

constexpr int kPickMissed = 7; // ERRNO after a pick that hit nothing

// The objects to take and the stairs among them: the whole storey at the level, or those of
// the selection that lie on a storey; false (after the message) when there is nothing.
bool gatherStoreyObjects(bool wholeStorey, double sourceLevel, const std::vector<OdDbObjectId>& selection,
                         std::vector<OdDbObjectId>& objects, std::vector<OdDbObjectId>& stairs)
{
    if (wholeStorey) {
        objects = entitiesOnStoreyLayers(sourceLevel);
        for (const OdDbObjectId& id : stairsOfDrawing()) {
            double l = 0.0;
            if (floorLevelOfEntity(id, l, true) && std::fabs(l - sourceLevel) < gTolerance) stairs.push_back(id);
        }
        // Whether the drawing has stairs decides, as a storey of stairs alone is still a storey.
        if (objects.empty() && !hasStairs()) {
            gcutPrintf("%s", kNotOnStorey);
            return false;
        }
        return true;
    }
    for (const OdDbObjectId& id : selection) {
        double l = 0.0;
        if (isStairEntity(id))
            stairs.push_back(id);
        else if (floorLevelOf(id, l))
            objects.push_back(id);
    }
    if (objects.empty() && stairs.empty()) {
        gcutPrintf("%s", kNotOnStorey);
        return false;
    }
    return true;
}

// The destination asked of the user: a level typed, or the level of a picked object; false
// when the user leaves.
bool askDestinationLevel(double& destinationLevel)
{
    double value = 0.0;
    int st = gcedGetReal(
        "\nQuota pavimento dove traslare/copiare gli oggetti o Invio per selezionare piano di destinazione:", &value);
    if (st == RTNORM) {
        destinationLevel = value;
        return true;
    }
    if (st != RTNONE) return false;
    for (;;) {
        ads_name ent;
        double pt[3];
        st = gcedEntSel("\nSelezionare oggetto dal quale ricavare il piano di destinazione:", ent, pt);
        if (st == RTNORM) {
            if (floorLevelOfEntity(objectIdOf(ent), destinationLevel, true)) return true;
            gcutPrintf("%s", kNoStoreyFromObject);
            continue;
        }
        if (st == RTERROR && sysVarInt("ERRNO") == kPickMissed) continue;
        return false;
    }
}

// An object on a storey layer and the layer it goes to: the storey layer of its base name.
struct StoreyMove {
    OdDbObjectId id;
    double level = 0.0;
    std::string target;
};

// Every destination layer is checked before anything changes: a level whose layer names the
// host refuses moves nothing at all (false, after the message). `sourceKept` is set when an
// object stays on the source storey.
bool planStoreyMoves(const std::vector<OdDbObjectId>& objects, const std::vector<OdDbObjectId>& stairs,
                     const AAR_LAYERC& defs, double destinationLevel, std::vector<StoreyMove>& moves, bool& sourceKept)
{
    bool refused = false;
    for (const OdDbObjectId& id : objects) {
        double level = 0.0;
        if (isStairEntity(id)) continue;
        if (!floorLevelOf(id, level)) {
            sourceKept = true;
            continue;
        }
        std::string layer;
        if (!layerNameOf(id, layer)) continue;
        std::string base;
        getBaseLayerName(layer, base);
        if (base == layer) {
            sourceKept = true;
            continue;
        }
        std::string target = base;
        LayerSpec spec;
        if (!ensureLayerExists(target, defs, true, destinationLevel, false, &spec)) {
            refused = true;
            break;
        }
        moves.push_back({id, level, base});
    }
    for (const OdDbObjectId& id : stairs) {
        double level = 0.0;
        if (refused) break;
        if (floorLevelOfEntity(id, level, true) && !getOrSetStairFloorLevel(id, level, 2, destinationLevel))
            refused = true;
    }
    if (refused)
        gcutPrintf("\nNessun oggetto traslato: la quota %s non dà nomi di layer validi",
                   formatRealTrimmed(destinationLevel).c_str());
    return !refused;
}

// Each object onto its destination layer and up to the destination, a copy left behind first
// when copying.
void moveStoreyObjects(const std::vector<StoreyMove>& moves, const AAR_LAYERC& defs, bool wholeStorey, bool copying,
                       double sourceLevel, double destinationLevel, bool& sourceKept)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    const bool qp = storeyLayerQp();
    for (const StoreyMove& m : moves) {
        std::string target = m.target;
        if (!ensureLayerExists(target, defs, true, destinationLevel, false, nullptr)) {
            sourceKept = true;
            continue;
        }
        if (wholeStorey && isStoreyLayerOfLevel(target, sourceLevel, qp)) sourceKept = true;
        if (copying) leaveCopy(m.id);
        OdDbObjectPointer<OdDbEntity> e(m.id, OdDb::kForWrite);
        if (!e.object()) continue;
        e->setLayer(db->getLayerId(target));
        e->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, destinationLevel - m.level)));
    }
}

// Each stair with its parts and its stored levels up to the destination, a copy with its own
// block left behind first when copying.
void moveStoreyStairs(const std::vector<OdDbObjectId>& stairs, bool copying, double destinationLevel)
{
    for (const OdDbObjectId& id : stairs) {
        double level = 0.0;
        if (!floorLevelOfEntity(id, level, true)) continue;
        if (copying) duplicateStairInsert(id);
        getOrSetStairFloorLevel(id, level, 1, destinationLevel);
        const double dz = destinationLevel - level;
        {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
            if (e.object()) e->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, dz)));
        }
        shiftStairLevels(id, dz);
    }
}

// A storey moved whole leaves the table; the layers it alone listed go with it to the
// destination.
void deleteMovedStorey(double sourceLevel, double destinationLevel)
{
    EDFX_PIANI* piani = openPianiObject(false);
    if (!piani) return;
    // A storey missing from the table still loses its emptied layers.
    AAR_PIANI& table = piani->storeysForWrite();
    ensureStoreyAtLevel(table, sourceLevel);
    carryListedLayers(table, sourceLevel, destinationLevel);
    deleteStoreyAtLevel(table, sourceLevel);
    piani->close();
}

} // namespace

void copyOrMoveStoreyObjects(int mode, bool wholeStorey, double sourceLevel, double destinationLevel,
                             const std::string& sourceText, const std::vector<OdDbObjectId>& selection)
{
    (void)sourceText; // the storey is found by its level; its text may hold wildcard characters
    std::vector<OdDbObjectId> objects, stairs;
    if (!gatherStoreyObjects(wholeStorey, sourceLevel, selection, objects, stairs)) return;
    bool copying = mode == 1;
    if (mode == 2) {
        if (!askDestinationLevel(destinationLevel)) return;
        copying = !askYesNo("Cancello il piano con vecchia quota pavimento? <N>");
    }

    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (!storeyWorkingDatabase()) return;
    // The source storey is deleted after a whole move only when nothing of it stayed on its own
    // layers: a destination that names the same layers (the same level) would erase the storey.
    bool sourceKept = std::fabs(destinationLevel - sourceLevel) < gTolerance;
    std::vector<StoreyMove> moves;
    if (!planStoreyMoves(objects, stairs, defs, destinationLevel, moves, sourceKept)) return;
    moveStoreyObjects(moves, defs, wholeStorey, copying, sourceLevel, destinationLevel, sourceKept);
    moveStoreyStairs(stairs, copying, destinationLevel);
    if (wholeStorey && !copying && !sourceKept) deleteMovedStorey(sourceLevel, destinationLevel);
    if (mode == 2 && (!copying || askYesNo("Si desidera cambiare anche il piano corrente? <N>"))) {
        setSetupReal(kSetupSQPAV, destinationLevel);
        refreshStoreyStatusBarPanes();
    }
}

void cmdTRASLAP()
{
    if (storeyLayerQp()) {
        gcutPrintf("\nNon è possibile usare questo comando con il sistema multipiano disattivato");
        return;
    }
    gcutPrintf("\nInvio per traslare un intero piano oppure");
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids) != RTNORM) return;
    const bool whole = ids.empty();
    std::string text;
    double level = 0.0;
    if (whole && !chooseStoreyWithObjects(text, level)) return;
    copyOrMoveStoreyObjects(2, whole, level, 0.0, text, ids);
}

void cmdPSUPIANO()
{
    if (storeyLayerQp()) {
        gcutPrintf("\nNon è possibile usare questo comando con il sistema multipiano disattivato");
        return;
    }
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids, "Selezionare oggetti generici da associare ad un piano:",
                      "Selezionare gli oggetti che verranno rimossi dal set di selezione:") != RTNORM ||
        ids.empty())
        return;
    double level = 0.0;
    std::string text;
    for (;;) {
        ads_name ent;
        double pt[3];
        int st = gcedEntSel("\nSelezionare oggetto sul piano di destinazione o Invio per la lista:", ent, pt);
        if (st == RTNORM) {
            if (!floorLevelOfEntity(objectIdOf(ent), level, true)) {
                gcutPrintf("%s", kNoStoreyFromObject);
                return;
            }
            text = formatRealTrimmed(level);
            break;
        }
        if (st != RTERROR) return;
        const int err = sysVarInt("ERRNO");
        if (err == 7) continue;
        if (err != 52) return;
        std::vector<std::string> texts;
        if (EDFX_PIANI* piani = openPianiObject(true)) {
            for (const AA_PIANO& s : piani->storeys()) {
                std::string t = formatRealTrimmed(s.level);
                bool repeat = false;
                for (const std::string& x : texts) repeat = repeat || x == t;
                if (!repeat) texts.push_back(t);
            }
            piani->close();
        }
        if (!chooseStoreyText(texts, true, text) || std::sscanf(text.c_str(), "%lf", &level) != 1) return;
        break;
    }
    bool moveZ = false;
    if (std::fabs(level) > kStoreyLevelEpsilon) {
        const std::string prompt = "\nTraslare in Z gli oggetti di " + text + "? <N>";
        moveZ = askYesNo(prompt.c_str());
    }
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return;
    for (const OdDbObjectId& id : ids) {
        double l = 0.0;
        if (floorLevelOf(id, l)) continue; // already on a storey
        std::string layer;
        if (!layerNameOf(id, layer)) continue;
        if (!ensureLayerExists(layer, defs, true, level, false, nullptr)) continue;
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (!e.object()) continue;
        e->setLayer(db->getLayerId(layer));
        if (moveZ) e->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, level)));
    }
}
