/*
 * Redraws a placed parametric object by running its definition again and pointing its INSERT at
 * the block that results. The INSERT's entity list supplies the definition name, the stored class
 * point and the placement. These fill a context whose variables are evaluated before the DIS
 * section is interpreted. The same list, with its block name replaced, is then written back to the
 * drawing. The block named before is erased if nothing refers to it any more, which is decided
 * from reference counts kept between calls. With an export target the work stops after the DIS
 * section and the INSERT keeps its block.
 */
#include "parobj/parobj_regen.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "common/entutil.h"
#include "common/entity_change_watch.h"
#include "common/layerutil.h"
#include "common/textline.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "parobj/dis_aux.h"
#include "parobj/dis_interp.h"
#include "parobj/expr.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"
#include "projectdata/layers.h"
#include "projectdata/storey_layers.h"

// Returns 1 when the rotation lies inside a half-turn window, 0 when outside, and the reverse for
// a mirrored object. A rotation of 0.5 pi gives 1 for class 11 (window 0.24 pi to 1.24 pi) but 0
// for class 12 (0.75 pi to 1.75 pi). Both limits are exclusive and the angle is compared as given,
// without reducing it to one turn.
double sideFlag(int objectClass, double rotation, bool mirrored)
{
    // An object in a curved wall turns with the radius through its middle, a quarter turn from
    // the wall's run that the other classes turn with: both curved classes, or the flag its
    // placement gave it would flip at every regeneration.
    const bool curved = objectClass == 12 || objectClass == 16;
    const double low = curved ? 0.75 * M_PI : 0.24 * M_PI;
    const double high = curved ? 1.75 * M_PI : 1.24 * M_PI;
    const bool between = rotation > low && rotation < high;
    return between != mirrored ? 1.0 : 0.0;
}

namespace {

// ---- references to blocks ---------------------------------------------------------------------

// How many live block references name each block of one drawing, those inside block
// definitions included: counted once, then brought up to date from the entities the drawing
// reports changed, so that asking whether a block is still used does not read the drawing again.
class BlockReferenceWatch : public EntityChangeWatch {
public:
    explicit BlockReferenceWatch(OdDbDatabase* db) : EntityChangeWatch(db)
    {
        OdDbObjectPointer<OdDbBlockTable> table(db->getBlockTableId(), OdDb::kForRead);
        if (!table.object()) return;
        // Walks the contents of each block record, so references nested in definitions are counted
        // too.
        for (const OdDbObjectId& blockId : table->recordIds())
            for (const OdDbObjectId& id : entitiesOf(blockId)) add(id);
    }

    int references(const OdDbObjectId& block)
    {
        for (const OdDbObjectId& id : takeChanged()) {
            // The old entry goes first, because the entity may by now be erased or name another
            // block. A reference switched from block A to block B takes one from A and gives one
            // to B.
            remove(id);
            add(id);
        }
        auto it = m_count.find(block);
        // A block never counted and one whose count fell back to zero both answer 0.
        return it == m_count.end() ? 0 : it->second;
    }

private:
    void add(const OdDbObjectId& id)
    {
        if (id.isNull() || id.isErased()) return;
        OdDbObjectPointer<OdDbBlockReference> ref;
        if (!openToRead(ref, id)) return;
        // One open for write counts for the block it names now and is read again next time.
        if (ref->isWriteEnabled()) keepChanged(id);
        count(id, ref->blockTableRecord());
    }
    // The id must not be in m_refers yet: emplace would keep the old block while the count still
    // rose, and a later remove would then lower the wrong one. That is why references() removes
    // before it adds.
    void count(const OdDbObjectId& id, const OdDbObjectId& block)
    {
        m_refers.emplace(id, block);
        ++m_count[block];
    }
    // Goes by the remembered block and does not open the entity, so it works for erased ones. Ids
    // that were not block references have no entry and are ignored.
    void remove(const OdDbObjectId& id)
    {
        auto it = m_refers.find(id);
        if (it == m_refers.end()) return;
        --m_count[it->second];
        m_refers.erase(it);
    }

    std::unordered_map<OdDbObjectId, OdDbObjectId> m_refers; // reference -> its block
    std::unordered_map<OdDbObjectId, int> m_count;
};

// Built at the first call and kept for the rest of the run, so the counts survive from one
// regeneration to the next.
EntityWatches<BlockReferenceWatch>& watches()
{
    static EntityWatches<BlockReferenceWatch> w;
    return w;
}

BlockReferenceWatch& watchOf(OdDbDatabase* db) { return watches().of(db); }

// ---- regeneration -------------------------------------------------------------------------------

bool isOpening(int k) { return k == 11 || k == 12 || k == 18; }

// The items of an application in an entity list read with every application's xdata.
resbuf* appItems(resbuf* list, const char* app)
{
    for (resbuf* r = list; r; r = r->rbnext)
        if (r->restype == 1001 && r->resval.rstring && equalsNoCase(r->resval.rstring, app)) return r->rbnext;
    return nullptr;
}
// Stops at the -3 that opens the xdata, so the entity's own groups alone are searched; the first
// match wins.
resbuf* group(resbuf* list, int code)
{
    for (resbuf* r = list; r && r->restype != -3; r = r->rbnext)
        if (r->restype == code) return r;
    return nullptr;
}

// The stored class point (the seventh item after the definition name) of the parameters.
resbuf* classPointItem(resbuf* parametri)
{
    resbuf* r = parametri;
    while (r && r->restype != 1001 && r->restype != 1000) r = r->rbnext;
    for (int k = 0; k < 6 && r && r->restype != 1001; ++k) r = r->rbnext;
    return r && r->restype == 1010 ? r : nullptr;
}

// What the class makes of the class point: the opening's distances, the stair symbol's side,
// the turn of a roof accessory.
void applyClassPoint(ParObjContext& c, const double* classPoint, double rotation)
{
    const int k = c.objectClass;
    if (isOpening(k)) {
        // A definition that has variable 11008 takes its values under the numbers 11025 and 11027,
        // others under 25 and 27.
        const bool door = c.variables.find(11008) != nullptr;
        setReservedValue(c, door ? 11025 : 25, classPoint[1]);
        setReservedValue(c, door ? 11027 : 27, classPoint[0]);
    } else if (k == 14 || k == 15) {
        // All three flags are cleared first so that at most one is set: 1.7 truncates to 1 and
        // sets 11002, while 3 sets none.
        for (int n : {11001, 11002, 11003}) setReservedValue(c, n, 0);
        const int bit = static_cast<int>(std::trunc(classPoint[0]));
        if (bit >= 0 && bit <= 2) setReservedValue(c, 11001 + bit, 1);
    } else if (k == 19 || k == 47 || k == 48) {
        // The stored turn is added to the INSERT's rotation, and variable 30, which
        // prepareVariables has just set to that rotation, now holds the turn alone.
        c.rotation = rotation + classPoint[0];
        setReservedValue(c, 30, classPoint[0]);
    }
}

// Serves one INSERT for one run. The layer definitions are held by reference and must outlive it.
class Regeneration {
public:
    Regeneration(const ads_name e, const AAR_LAYERC& layers, DisExportTarget* target)
        : layers_(layers), target_(target)
    {
        entity_[0] = e[0];
        entity_[1] = e[1];
    }

    int run(const double* overridePoint, int overrideMode, const char* familyFilter);

private:
    // Reports the reason, drops the layers still pending in the context and resets the definition
    // file's changed mark, then returns the -1 that run() hands on.
    int fail(const char* reason)
    {
        gcutPrintf("\nOggetto %s non rigenerato: %s.", name_.c_str(), reason);
        if (context_) {
            context_->pendingLayers.clear();
            if (context_->definitionFile) context_->definitionFile->changed = 0;
        }
        return -1;
    }
    void prepareVariables(resbuf* list, const double* classPoint);

    ads_name entity_;
    const AAR_LAYERC& layers_;
    DisExportTarget* target_;
    std::string name_;
    std::unique_ptr<ParObjContext> context_;
};

// Returns 1 when done, 0 when the entity is passed over (filtered out, not parametric, a temporary
// name, an opening schedule) and -1 after a reported failure. The INSERT is not written until the
// new block has been drawn, so an earlier failure leaves it as it was.
int Regeneration::run(const double* overridePoint, int overrideMode, const char* familyFilter)
{
    std::string family;
    int scheduleNumber = 0;
    readOpeningScheduleXdata(entity_, family, scheduleNumber);
    // A null filter or "*" takes all objects; with another filter an object without a family is
    // skipped as well.
    if (familyFilter && std::strcmp(familyFilter, "*") != 0 && (family.empty() || !equalsNoCase(family, familyFilter)))
        return 0;

    // Asks for the xdata of all applications, since the parameters are looked up in this same
    // list.
    OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
    OdRbList list(gcdbEntGetX(entity_, apps.get()));
    if (!list) return 0;
    resbuf* parametri = appItems(list.get(), kAppParametri);
    if (!parametri) return 0;
    resbuf* r = parametri;
    while (r && r->restype != 1001 && r->restype != 1000) r = r->rbnext;
    if (!r || r->restype != 1000 || !r->resval.rstring) return 0;
    name_ = r->resval.rstring;
    if (name_.empty() || name_ == "$$TEMP$$__$$") return 0;
    const resbuf* cls = r->rbnext ? r->rbnext->rbnext : nullptr;
    if (cls && cls->restype == 1070 && cls->resval.rint == 22) return 0; // opening schedules stay as they are

    context_ = createParObjContext(name_);
    ParObjContext& c = *context_;
    c.askParametersAtPlacement = 0;
    c.repeatInsertion = 0;
    c.mode = 6;
    fillSystemVariables(c);
    const int loaded = loadDefinitionFile(c, name_);
    if (loaded == 0) return fail("file di definizione non trovato");
    if (loaded < 0) return fail("file di definizione non leggibile");
    if (readVarSection(false, c) != 0) return fail("errore nella sezione VAR");

    resbuf* classPoint = classPointItem(parametri);
    if (!classPoint) return fail("dati dell'oggetto incompleti");
    // Mode 0 replaces x, 1 replaces y and 2 both: point (5, 7) with mode 1 turns a stored (2, 3)
    // into (2, 7). The edit is made in the list, so gcdbEntMod stores it along with the new block
    // name.
    if (overridePoint) {
        if (overrideMode == 0 || overrideMode == 2) classPoint->resval.rpoint[0] = overridePoint[0];
        if (overrideMode == 1 || overrideMode == 2) classPoint->resval.rpoint[1] = overridePoint[1];
    }
    ParObjRecord record;
    if (loadContextFromParObjInsert(c, entity_, record, true) < 0) return fail("dati dell'oggetto incompleti");
    // The load above is given the entity and not the edited list, so an overriding point reaches
    // the variables through this call.
    prepareVariables(list.get(), classPoint->resval.rpoint);
    if (isOpening(c.objectClass)) setReservedValue(c, equalsNoCase(family, "FINESTRE") ? 11100 : 11101, scheduleNumber);
    if ((c.objectClass == 20 || c.objectClass == 27) && applyHandrailValuesSection(c) == 0)
        return fail("errore nella sezione dei corrimano");

    // Comes after the placement, class point and schedule values are set, so that formulas can
    // draw on them.
    if (!evaluateCalculatedVariables(c.variables, parObjUnitFactor()))
        return fail("errore nel calcolo delle variabili");
    if (!findDefinitionSection("DIS", *c.definitionFile, true)) return fail("la definizione non ha la sezione DIS");
    // The object's own layer line: the INSERT keeps the layer it has.
    std::string insertLayer;
    readDefinitionLine(insertLayer, kSectionHeaderChars, *c.definitionFile, false);
    const int drawn = interpretDisSection(c, layers_, target_);
    if (target_) return 1;
    if (drawn < 0 || c.blockName.empty()) return fail("errore nella sezione DIS");

    resbuf* blockName = group(list.get(), 2);
    if (!blockName) return fail("dati dell'oggetto incompleti");
    // Copied before the list item is overwritten, as the name is needed for the purge at the end.
    const std::string oldBlock = blockName->resval.rstring ? blockName->resval.rstring : "";
    odutSetRbString(blockName, c.blockName.c_str());
    if (gcdbEntMod(list.get()) != RTNORM) {
        // The INSERT did not take the new block, so that block would stay behind unused.
        purgeUnreferencedAnonymousBlock(c.blockName);
        return fail("l'oggetto non si può modificare");
    }
    // Has to follow the successful write: until then this INSERT itself still counts as a
    // reference to the old block. If other INSERTs share the block, it stays.
    purgeUnreferencedAnonymousBlock(oldBlock);
    return 1;
}

// Sets the values that depend on where the INSERT stands, over those loaded from the object.
// Rotation comes before the class point, because some classes add to it or replace variable 30.
void Regeneration::prepareVariables(resbuf* list, const double* classPoint)
{
    ParObjContext& c = *context_;
    // The placement as the INSERT stands, not where its fixed point lies.
    double rotation = 0.0;
    if (resbuf* g = group(list, 50)) rotation = g->resval.rreal;
    if (resbuf* g = group(list, 10)) std::copy(g->resval.rpoint, g->resval.rpoint + 3, c.insertionPoint);
    // The insertion height serves as base elevation unless the layer name yields a storey level,
    // which then takes precedence.
    c.baseElevation = c.insertionPoint[2];
    double level = 0.0;
    if (resbuf* g = group(list, 8); g && g->resval.rstring && parseStoreyLayerName(g->resval.rstring, level, nullptr))
        c.baseElevation = level;
    c.rotation = rotation;
    setReservedValue(c, 16, sideFlag(c.objectClass, rotation, c.mirrored));
    setReservedValue(c, 30, rotation);
    applyClassPoint(c, classPoint, rotation);
    if (c.objectClass == 14) {
        if (ParObjVariable* v = c.variables.find(5)) v->kind = kVarReserved;
    } else if (c.objectClass == 15) {
        if (ParObjVariable* v = c.variables.find(4)) v->kind = kVarReserved;
    }
    if (c.objectClass == 14 || c.objectClass == 15) updateStairSymbolValues(c);

    // The object's own layer for its storey.
    if (ParObjVariable* v = c.variables.find(11030); v && !v->text.empty() && v->text != "0") {
        std::string base;
        getBaseLayerName(v->text, base);
        std::string layer = base;
        // The variable takes the storey's layer name only if the layer could be provided;
        // otherwise its text stays.
        if (ensureLayerExists(layer, layers_, true, c.baseElevation, true, nullptr)) v->text = layer;
    }
}

} // namespace

// A null entity gives 0; otherwise the result is that of run(): 1 done, 0 passed over, -1 failed.
int regenerateParObjInsertChecked(const ads_name entity, const AAR_LAYERC& layerDefinitions, const double* overridePoint,
                                  int overrideMode, const char* familyFilter, DisExportTarget* exportTarget)
{
    if (!entity) return 0;
    Regeneration regen(entity, layerDefinitions, exportTarget);
    return regen.run(overridePoint, overrideMode, familyFilter);
}

void regenerateParObjInsert(const ads_name entity, const AAR_LAYERC& layerDefinitions, const double* overridePoint,
                            int overrideMode, const char* familyFilter, DisExportTarget* exportTarget)
{
    regenerateParObjInsertChecked(entity, layerDefinitions, overridePoint, overrideMode, familyFilter, exportTarget);
}

// Looks in the working database and returns true only if the block was really erased. Names
// without a leading '*' are refused at once. Layout blocks such as *Model_Space also begin with
// '*', hence the further test on the opened record.
bool purgeUnreferencedAnonymousBlock(const std::string& name)
{
    if (name.empty() || name[0] != '*') return false;
    OdDbDatabase* db = gcdbHostApplicationServices()->workingDatabase();
    if (!db) return false;
    const OdDbObjectId id = db->getBlockId(name);
    if (id.isNull() || id.isErased()) return false;
    // Asked before the block is opened for writing; the call also brings the counts up to date
    // with the latest changes.
    if (watchOf(db).references(id) > 0) return false;
    OdDbObjectPointer<OdDbBlockTableRecord> block(id, OdDb::kForWrite);
    if (!block.object() || !block->isAnonymous() || block->isLayout()) return false;
    return block->erase() == eOk;
}
