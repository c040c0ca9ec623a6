/*
 * Changes the parameters of one picked object through a dialog and carries the altered values to a
 * set of objects of the same definition. ModifyDriver loads the picked object into the caller's
 * context, takes a snapshot of its user variables, runs the dialog, gathers the set and
 * regenerates its objects one by one. One context serves them all, so the order matters: changes
 * are marked and the variables saved before the first object is loaded over them. An object whose
 * generation fails is put back by restoreObject.
 */
#include "parobj/parobj_modify.h"

#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/textline.h"
#include "db/OdDbObjectId.h"
#include "host/gced.h"
#include "parobj/dis_aux.h"
#include "parobj/expr.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_input.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_regen.h"
#include "parobj/parobj_replace.h"
#include "parobj/varsection.h"
#include "projectdata/setup_access.h"
#include "roofs/falda_openings.h"
#include "walls/cuts/wall_cuts.h"

namespace {

constexpr int kSetupSapriAuto = 7;
constexpr int kSetupScheduleLabel = 118; // NOMEFILEOA
constexpr const char* kSyntaxError = "Errore di sintassi nella sezione";

// Dialog answers.
constexpr int kAnswerCancel = -1, kAnswerOk = 0, kAnswerSelect = 3, kAnswerAll = 4, kAnswerApply = 5;

// One user parameter of the picked object as the dialog found it.
struct SnapshotEntry {
    int number = 0;
    double value = 0.0;
    std::string text;
    // Set by markChanges after the dialog; modifyOne writes the entries that carry it and leaves
    // the others as the object has them.
    bool changed = false;
};

// Whether the loader would take the object for the driver's definition and class; checked
// first, so that a refused object never leaves part of itself in the context.
bool acceptable(const ads_name e, const ParObjContext& c, int firstClass)
{
    std::string name;
    int objectClass = 0;
    if (!readParObjIdentity(e, name, objectClass) || !equalsNoCase(name, c.definitionName)) return false;
    // Classes 14 and 15 may stand for each other: with a picked object of class 14, one of class
    // 15 is taken. Other classes must match exactly, so 12 against 11 is refused.
    const auto stair = [](int k) { return k == 14 || k == 15; };
    return objectClass == firstClass || (stair(objectClass) && stair(firstClass));
}

std::string blockNameOf(const ads_name e)
{
    OdRbList list(gcdbEntGet(e));
    for (const resbuf* r = list.get(); r; r = r->rbnext)
        if (r->restype == 2 && r->resval.rstring) return r->resval.rstring;
    return {};
}

} // namespace

void restoreObject(const ads_name e, ParObjContext& c, bool sapriAuto)
{
    OdDbObjectId id;
    // gcdbEntDel toggles the erased state, so it is called only on an object found erased; on a
    // living one it would erase it.
    if (gcdbGetObjectId(id, e) == eOk && id.isErased()) gcdbEntDel(e); // unerase
    const int k = c.placementClass;
    // For classes 11, 12 and 18 the cuts depend on the setting and are left out for 3D-only
    // objects; class 17 below depends on the setting alone.
    if ((k == 11 || k == 12 || k == 18) && sapriAuto && !c.only3D) cutWallsAtObject(e, c.baseElevation, false);
    if (k == 17 && sapriAuto) cutWallsAtObject(e, c.baseElevation, false);
    if ((k == 14 || k == 15 || k == 19 || k == 48) && (c.hostEntity[0] || c.hostEntity[1]))
        applyOpeningToFalda(e, c.hostEntity);
}

namespace {

class ModifyDriver {
public:
    ModifyDriver(ParObjContext& c, const ads_name e) : c_(c)
    {
        picked_[0] = e[0];
        picked_[1] = e[1];
    }
    ~ModifyDriver()
    {
        // haveSet_ is true only after a successful selection call, so the set is released once on
        // every way out of run(), and nothing is released when none was obtained.
        if (haveSet_) gcedSSFree(set_);
    }
    void run();

private:
    bool prepare();
    bool chooseObjects(int answer);
    void markChanges();
    void modifyOne(const ads_name e);

    ParObjContext& c_;
    ads_name picked_;
    AAR_LAYERC layers_;
    bool sapriAuto_ = true;
    int firstClass_ = 0;
    // The typology name as loaded until markChanges; from then on the name chosen in the dialog,
    // which modifyOne gives to each object when it has changed.
    std::string savedTypology_;
    bool typologyChanged_ = false;
    std::vector<SnapshotEntry> snapshot_;
    ParObjVariableList baseVariables_;
    ads_name set_{0, 0};
    bool haveSet_ = false;
    int refused_ = 0, failed_ = 0;
};

bool ModifyDriver::prepare()
{
    loadLayerDefinitions(c_, layers_);
    int16_t sapri = 1;
    getSetupShort(kSetupSapriAuto, sapri);
    sapriAuto_ = sapri != 0;

    if (!loadDefinitionSections(c_, true)) return false;
    c_.repeatInsertion = 0;
    if (c_.objectClass == 22) {
        std::string label;
        getSetupString(kSetupScheduleLabel, label);
        setLabelVariables(c_, label);
        c_.pointPrompt = "\nPunto di inserimento dell'abaco infissi:";
        c_.pointJigFlag = 0;
    }
    ParObjRecord record;
    if (loadContextFromParObjInsert(c_, picked_, record, true) < 0) {
        gcutPrintf("\nL'oggetto selezionato non è un oggetto %s leggibile", c_.definitionName.c_str());
        return false;
    }
    firstClass_ = record.objectClass;
    savedTypology_ = c_.typologyName;
    if (!evaluateCalculatedVariables(c_.variables, parObjUnitFactor())) return false;
    // For a 3D-only object $1 stays out of the snapshot, so a change to it is not marked and not
    // written onto the objects.
    for (const ParObjVariable& v : c_.variables)
        if (v.kind == kVarUser && !(c_.only3D && v.number == 1)) snapshot_.push_back({v.number, v.value, v.text, false});
    if (readPfissiSection(c_, false) < 0) {
        gcutPrintf("\n%s: PFISSI", kSyntaxError);
        return false;
    }
    return true;
}

// Turns the dialog's answer into a selection set: the picked object alone, a set chosen by the
// user, or every entity of the drawing with this application's xdata. The last two may hold other
// definitions; modifyOne refuses those.
bool ModifyDriver::chooseObjects(int answer)
{
    if (answer == kAnswerOk || answer == kAnswerApply) {
        haveSet_ = gcedSSAdd(picked_, nullptr, set_) == RTNORM;
        return haveSet_;
    }
    if (answer == kAnswerSelect) {
        gcutPrintf("\n%s", "Selezionare gli oggetti da modificare");
        const char* const prompts[2] = {"\nSelezionare oggetti:", "\nRimuovere oggetti:"};
        haveSet_ = gcedSSGet(":$", prompts, nullptr, nullptr, set_) == RTNORM;
        return haveSet_;
    }
    OdRbList filter(odutBuildList(-3, 1001, kAppParametri, RTNONE));
    haveSet_ = gcedSSGet("X", nullptr, nullptr, filter.get(), set_) == RTNORM;
    return haveSet_;
}

// Compares the context with the snapshot and stores the new values in it. If the picked object had
// $8 = 90 and $9 = 210 and the dialog made $9 220, only $9 is marked, and an object with $8 = 120
// is not forced to 90. A new typology marks every variable still present, equal or not.
void ModifyDriver::markChanges()
{
    if (c_.typologyName != savedTypology_) {
        typologyChanged_ = true;
        savedTypology_ = c_.typologyName;
    }
    for (SnapshotEntry& s : snapshot_) {
        const ParObjVariable* v = c_.variables.find(s.number);
        s.changed = v && (typologyChanged_ || v->value != s.value || v->text != s.text);
        if (s.changed) {
            s.value = v->value;
            s.text = v->text;
        }
    }
}

void ModifyDriver::modifyOne(const ads_name e)
{
    if (!acceptable(e, c_, firstClass_)) {
        ++refused_;
        return;
    }
    // Each object starts from the picked one's values: nothing of an object before it stays.
    c_.variables = baseVariables_;
    ParObjRecord record;
    record.objectClass = firstClass_;
    if (loadContextFromParObjInsert(c_, e, record, true) < 0) {
        ++refused_;
        return;
    }
    if (typologyChanged_) c_.typologyName = savedTypology_;
    const std::string oldBlock = blockNameOf(e);
    // Without its host found again the object is left standing where it was.
    if (refindHostAfterRemoval(c_, e) != 1) {
        ++failed_;
        return;
    }
    // The new values go in after refindHostAfterRemoval, which therefore still sees the variables
    // as this object was loaded with them.
    for (const SnapshotEntry& s : snapshot_) {
        if (!s.changed) continue;
        if (ParObjVariable* v = c_.variables.find(s.number)) {
            v->value = s.value;
            v->text = s.text;
        }
    }
    if (generateParObj(c_, layers_, nullptr) != 1) {
        restoreObject(e, c_, sapriAuto_);
        ++failed_;
        return;
    }
    // Reached only after a successful generation: a restored object still needs its old block.
    purgeUnreferencedAnonymousBlock(oldBlock);
}

void ModifyDriver::run()
{
    if (!prepare()) return;
    const int answer = c_.askParametersAtPlacement ? kAnswerOk : runParObjDialog(1, c_);
    c_.keepPlacement = 1;
    if (answer == kAnswerCancel) return;
    // OK is the one answer that goes on with keepPlacement at 0, and it is also assumed when the
    // dialog is skipped.
    if (answer == kAnswerOk) c_.keepPlacement = 0;
    if (answer != kAnswerOk && answer != kAnswerSelect && answer != kAnswerAll && answer != kAnswerApply) return;
    if (!chooseObjects(answer)) return;
    markChanges();
    baseVariables_ = c_.variables;
    int32_t n = 0;
    gcedSSLength(set_, &n);
    for (int32_t i = 0; i < n; ++i) {
        // A user break stops between two objects; those already done keep their changes and the
        // tallies are still printed.
        if (gcedUsrBrk()) break;
        ads_name e;
        if (gcedSSName(set_, i, e) != RTNORM) continue;
        modifyOne(e);
    }
    if (refused_ > 0)
        gcutPrintf("\n%d oggetti non modificati: non sono oggetti %s della stessa classe.", refused_,
                   c_.definitionName.c_str());
    if (failed_ > 0) gcutPrintf("\n%d oggetti non modificati: lasciati come erano.", failed_);
}

} // namespace

bool readParObjIdentity(const ads_name e, std::string& name, int& objectClass)
{
    OdRbList list(getEntityXdata(e, kAppParametri));
    const resbuf* r = list.get();
    while (r && r->restype != 1001) r = r->rbnext;
    if (!r) return false;
    for (r = r->rbnext; r && r->restype != 1001 && r->restype != 1000; r = r->rbnext) {}
    if (!r || r->restype != 1000 || !r->resval.rstring || !*r->resval.rstring) return false;
    name = r->resval.rstring;
    // The class is two items after the name: 1000 name, one item of whatever type, 1070 with 11
    // gives class 11. Without a 1070 there it is 0, and the name still counts as found.
    const resbuf* c = r->rbnext ? r->rbnext->rbnext : nullptr;
    objectClass = c && c->restype == 1070 ? c->resval.rint : 0;
    return true;
}

void modifyParObjs(ParObjContext& context, const ads_name entity)
{
    if (!entity) return;
    ModifyDriver driver(context, entity);
    driver.run();
}
