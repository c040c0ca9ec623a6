/*
 * Moves walls and openings into the demolished state of a drawing and back again. Demolishing
 * loops on picks: a wall line goes to the removal engine, which leaves the ends of the stretch for
 * drawDemolishedStretch, while an opening has its walls rejoined and its INSERT pointed at a
 * private copy of its block. Restoring walks a selection, renaming the layers of lines and handing
 * the other objects to the regeneration service. Both commands hold one CommandSetupScope, through
 * which the helpers share a single reading of mark and layer definitions. A replaced block is
 * purged last, once its INSERT names another one.
 */
#include "walls/edits/demolition.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/wallutil.h"
#include "walls/faces/apertura.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/edits/wall_removal.h"
#include "walls/services/anonymous_block_purge_service.h"
#include "walls/services/layer_generation_filter_service.h"

namespace {

// Every application's xdata.
resbuf* entityWithAllXdata(const ads_name e)
{
    // The request list is a single item on the stack, so it is never released; "*" is a wildcard
    // that matches each application name.
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>("*");
    return gcdbEntGetX(e, &apps);
}

// A missing group and a null string both give "", so callers can compare the result directly. The
// code must be one that holds a string, since rstring is read without looking at the type.
std::string textOf(resbuf* list, int code)
{
    const resbuf* g = findResbufByCode(list, code);
    return g && g->resval.rstring ? g->resval.rstring : "";
}

bool isSet(const ads_name e) { return e[0] || e[1]; }

// Sub-entities follow the decision taken for their parent.
bool isSubEntity(const std::string& type) { return type == "ATTRIB" || type == "VERTEX" || type == "SEQEND"; }

// What each demolition step reads first: the drawing's mark and the layer definitions.
struct DemolitionSetup {
    DemolitionSetup()
    {
        readDemolitionMark(mark, suffix);
        readSupportLayerDefs(defs);
    }
    std::string mark;
    bool suffix = false;
    AAR_LAYERC defs;
};

// A command that marks many objects (DEMOMURO through the removal engine's callback) reads the
// setup once; a mark asked for outside such a command reads its own.
const DemolitionSetup* gCommandSetup = nullptr;

// The global points into this object, which is why copying is deleted. The earlier pointer is put
// back on the way out, so a nested scope leaves the outer command's setup in force, and an early
// return from a command leaves no dangling pointer.
class CommandSetupScope {
public:
    CommandSetupScope() : m_previous(gCommandSetup) { gCommandSetup = &m_setup; }
    ~CommandSetupScope() { gCommandSetup = m_previous; }
    CommandSetupScope(const CommandSetupScope&) = delete;
    CommandSetupScope& operator=(const CommandSetupScope&) = delete;
    const DemolitionSetup& setup() const { return m_setup; }

private:
    DemolitionSetup m_setup;
    const DemolitionSetup* m_previous;
};

// The caller lends the storage: `own` is filled only when no command scope is open, and the
// returned reference must not outlive it.
const DemolitionSetup& currentSetup(std::optional<DemolitionSetup>& own)
{
    return gCommandSetup ? *gCommandSetup : own.emplace();
}

// Without the object engine every layer passes its filter.
bool isLayerGenerated(const std::string& layer)
{
    auto* engine = findService<LayerGenerationFilterService>();
    return !engine || engine->isLayerGenerated(layer);
}

} // namespace

// The two parts are joined with no separator: "MURI" with mark "X" gives "XMURI", or "MURIX" as a
// suffix.
std::string demolitionLayerName(const std::string& layer, const std::string& mark, bool suffix)
{
    return suffix ? layer + mark : mark + layer;
}

// With mark "X" in front, "XMURI" gives "MURI", while "X" alone is refused because nothing would
// remain. Case counts in the comparison, and `restored` keeps its old value when the answer is
// false.
bool restoredLayerName(const std::string& layer, const std::string& mark, bool suffix, std::string& restored)
{
    if (mark.empty() || layer.size() <= mark.size()) return false;
    if (suffix) {
        if (layer.compare(layer.size() - mark.size(), mark.size(), mark) != 0) return false;
        restored = layer.substr(0, layer.size() - mark.size());
    } else {
        if (layer.compare(0, mark.size(), mark) != 0) return false;
        restored = layer.substr(mark.size());
    }
    return true;
}

void readDemolitionMark(std::string& mark, bool& suffix)
{
    if (!getSetupString(kSetupLDEMOCONCAT, mark) || mark.empty()) mark.assign(1, 'X');
    int s = 0;
    // A drawing without this setting gets the mark in front of the layer name.
    suffix = getSetupShort(kSetupLDEMOSUFFIX, s) && s != 0;
}

bool isMarkedDemolished(const ads_name entity)
{
    OdRbList l(entityWithAllXdata(entity));
    return l.get() && findXdataApp(l.get(), kAppDemolished);
}

void purgeBlockIfUnreferenced(const std::string& blockName)
{
    // Anonymous blocks have names starting with "*", such as "*U12". A named block is kept even
    // when nothing inserts it.
    if (blockName.empty() || blockName[0] != '*') return;
    // The engine keeps the references counted; the scan is for a drawing without it.
    if (auto* engine = findService<AnonymousBlockPurgeService>()) {
        engine->purgeUnreferencedAnonymousBlock(blockName);
        return;
    }
    purgeUnreferencedAnonymousBlocks({blockName});
}

void markObjectDemolished(const ads_name object)
{
    OdRbList insert(entityWithAllXdata(object));
    if (!insert.get() || textOf(insert.get(), 0) != "INSERT") return;
    // Marking twice would copy a block that is already a demolition copy and put the mark on its
    // layers again, "XMURI" becoming "XXMURI".
    if (findXdataApp(insert.get(), kAppDemolished)) return;
    std::optional<DemolitionSetup> own;
    const DemolitionSetup& setup = currentSetup(own);
    const std::string oldBlock = textOf(insert.get(), 2);
    OdRbList record(gcdbTblSearch("BLOCK", oldBlock.c_str(), 0));
    const resbuf* first = record.get() ? findResbufByCode(record.get(), -2) : nullptr;
    if (!record.get()) return;

    // The copies are prepared before the block is begun: nothing is left half-made when one
    // cannot be read.
    std::vector<OdRbList> copies;
    std::vector<LayerSpec> pending;
    // Holds the decision on the last main entity, so the vertices or attributes that follow it are
    // kept or dropped with it.
    bool parentKept = false;
    ads_name e{0, 0};
    if (first) {
        e[0] = first->resval.rlname[0];
        e[1] = first->resval.rlname[1];
    }
    for (bool more = first != nullptr; more; more = gcdbEntNext(e, e) == RTNORM) {
        OdRbList l(entityWithAllXdata(e));
        if (!l.get()) continue;
        const std::string type = textOf(l.get(), 0);
        // The walk ends here or when no next entity is given, so the copies hold the contents
        // alone and a new ENDBLK is made below.
        if (type == "ENDBLK") break;
        std::string layer = demolitionLayerName(textOf(l.get(), 8), setup.mark, setup.suffix);
        if (isSubEntity(type)) {
            if (!parentKept) continue;
        } else {
            LayerSpec spec;
            parentKept = isLayerGenerated(layer) && ensureLayerExists(layer, setup.defs, false, 0.0, false, &spec);
            if (!parentKept) continue;
            // Layers still to be created are gathered and applied after the INSERT has been
            // changed; an earlier return applies none of them.
            if (spec.needsCreating) pending.push_back(spec);
        }
        OdRbList copy = copyListWithoutIdentity(l.get());
        replaceResbufItem(copy.get(), 8, layer);
        copies.push_back(std::move(copy));
    }

    const GeomPoint origin{0.0, 0.0, 0.0};
    // "*U" lets the host choose the number of the anonymous block. Flag 65 is 64 + 1: referenced
    // and anonymous.
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<short>(65), 10, origin.data(), RTNONE));
    if (gcdbEntMake(block.get()) != RTNORM) return;
    for (const OdRbList& c : copies)
        if (gcdbEntMake(c.get()) != RTNORM) {
            // A null list abandons the block definition in progress; without it the next entity
            // made would still go into the half-built block.
            gcdbEntMake(nullptr);
            return;
        }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    std::string name;
    // The chosen name is known only once ENDBLK is accepted, and the host hands it over through
    // gcedGetInput.
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(name) != RTNORM || name.empty()) {
        gcdbEntMake(nullptr);
        return;
    }
    replaceResbufItem(insert.get(), 2, name);
    gcdbRegApp(kAppDemolished);
    resbuf* tail = insert.get();
    bool hasXdata = false;
    // Finds the last item and whether a -3 group exists. A list has one -3 that opens all its
    // xdata, so the mark either joins the existing section or starts it.
    for (resbuf* p = tail; p; p = p->rbnext) {
        hasXdata = hasXdata || p->restype == -3;
        tail = p;
    }
    tail->rbnext = hasXdata ? odutBuildList(1001, kAppDemolished, 1070, static_cast<short>(1), RTNONE)
                            : odutBuildList(-3, 1001, kAppDemolished, 1070, static_cast<short>(1), RTNONE);
    if (gcdbEntMod(insert.get()) != RTNORM) {
        // The INSERT kept its old block, so the new copy has no user and is taken away again.
        purgeBlockIfUnreferenced(name);
        return;
    }
    applyLayerSpecs(pending);
    purgeBlockIfUnreferenced(oldBlock);
}

int drawDemolishedStretch(const CCANCMURO& engine)
{
    std::optional<DemolitionSetup> own;
    const DemolitionSetup& setup = currentSetup(own);
    int made = 0;
    const std::string* layers[2] = {&engine.pickedLayer, &engine.oppositeLayer};
    const double(*ends[2])[3] = {engine.demolishedPicked, engine.demolishedOpposite};
    // Each side stands alone: a facade without a layer, or a stretch no longer than gTolerance, is
    // passed over while the other is still drawn. The result is therefore 0, 1 or 2.
    for (int side = 0; side < 2; ++side) {
        if (layers[side]->empty()) continue;
        if (getDistance2d(ends[side][0], ends[side][1]) <= gTolerance) continue;
        std::string layer = demolitionLayerName(*layers[side], setup.mark, setup.suffix);
        if (!ensureLayerExists(layer, setup.defs, false, 0.0, false, nullptr)) continue;
        OdRbList line(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, ends[side][0], 11, ends[side][1], RTNONE));
        if (gcdbEntMake(line.get()) == RTNORM) ++made;
    }
    return made;
}

void cmdDEMOMURO()
{
    const CommandSetupScope once;
    CCANCMURO engine(kWallRemovalDemolish);
    for (;;) {
        ads_name picked{0, 0};
        GeomPoint pt{0, 0, 0};
        const int r = gcedEntSel(kMsgPickDemolition, picked, pt.data());
        if (r == RTCAN) return;
        if (r != RTNORM) {
            // ERRNO 7 is a pick that hit nothing, so the question is asked again; Enter ends the
            // command.
            if (sysVarInt("ERRNO") == 7) continue;
            return;
        }
        OdRbList l(gcdbEntGet(picked));
        const std::string type = l.get() ? textOf(l.get(), 0) : "";
        double level = 0.0;
        if (type == "LINE" && checkWallEntity(picked, "LINE", false, level, false, false)) {
            GeomPoint s;
            if (gcedOsnap(pt.data(), "_NEAR", s.data()) != RTNORM) continue;
            engine.buildGraph(level);
            // The removal looks for the wall across the picked face, from a point on it.
            const resbuf* a = findResbufByCode(l.get(), 10);
            const resbuf* b = findResbufByCode(l.get(), 11);
            // Brings the snapped point onto the line in plan. A line of no length has no direction
            // to project on, so the snapped point is then used as it is.
            if (a && b && getDistance2d(a->resval.rpoint, b->resval.rpoint) > 0.0)
                s = projectPointOnLine2d(s, a->resval.rpoint, b->resval.rpoint);
            if (engine.removeWall(picked, s)) drawDemolishedStretch(engine);
            return;
        }
        // Openings keep the loop going, so several can be closed in one run, whereas a wall
        // removal ends it. The walls are rejoined before the mark is set, and an opening already
        // marked skips both steps.
        if (AperturaTag* tag = readAperturaTag(picked)) {
            if (!isMarkedDemolished(picked)) {
                if (tag->kind == kAperturaStraight)
                    rejoinWallLinesAtErasedAperture(tag);
                else if (tag->kind == kAperturaArc)
                    rejoinArcWallsAtErasedAperture(tag);
                else if (tag->kind == kAperturaCorner)
                    rejoinWallLinesAtErasedCornerAperture(tag);
                markObjectDemolished(picked);
            }
            freeAperturaTagList(tag);
            continue;
        }
        gcutPrintf("%s", kMsgNeitherWallNorOpening);
    }
}

void cmdRIPRIAPER()
{
    gcutPrintf("%s", kMsgSelectToRestore);
    ads_name ss{0, 0};
    if (gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != RTNORM) return;
    const CommandSetupScope once;
    const DemolitionSetup& setup = once.setup();
    int32_t n = 0;
    if (gcedSSLength(ss, &n) != RTNORM) n = 0;
    for (int32_t i = 0; i < n; ++i) {
        ads_name e{0, 0};
        if (gcedSSName(ss, i, e) != RTNORM || !isSet(e)) continue;
        OdRbList l(entityWithAllXdata(e));
        if (!l.get()) continue;
        if (textOf(l.get(), 0) != "LINE") {
            // Remembered before regeneration, which may give the INSERT another block and leave
            // this one without a user.
            const std::string demolishedBlock = textOf(l.get(), 2);
            if (resbuf* app = findXdataApp(l.get(), kAppDemolished)) {
                // An application item with nothing after it drops that application's xdata.
                resbuf* after = app->rbnext;
                while (after && after->restype != 1001) after = after->rbnext;
                resbuf* own = app->rbnext;
                // Cuts out the items between our 1001 and the next one, or the end of the list.
                // From 1001 ours, 1070 1, 1001 other, the 1070 is released and 1001 ours, 1001
                // other remain.
                if (own != after) {
                    resbuf* p = own;
                    while (p->rbnext != after) p = p->rbnext;
                    p->rbnext = nullptr;
                    odutRelRb(own);
                }
                app->rbnext = after;
                gcdbEntMod(l.get());
            }
            if (auto* engine = findService<ParObjRegenerationService>())
                engine->regenerateParObjInsert(e, setup.defs, {});
            // The entity is read afresh because `l` still holds the block name from before. If
            // nothing was regenerated the name is the same and the block stays.
            OdRbList now(gcdbEntGet(e));
            if (now.get() && textOf(now.get(), 2) != demolishedBlock) purgeBlockIfUnreferenced(demolishedBlock);
            continue;
        }
        std::string restored;
        if (!restoredLayerName(textOf(l.get(), 8), setup.mark, setup.suffix, restored)) continue;
        // When the filter refuses the original layer, the line stays on its demolition layer.
        if (!isLayerGenerated(restored)) continue;
        replaceResbufItem(l.get(), 8, restored);
        gcdbEntMod(l.get());
    }
    gcedSSFree(ss);
}
