/*
 * Reads, selects and erases entities by two routes: group-code lists from the host, and database
 * objects opened by id. Lists are held in OdRbList and objects in OdDbObjectPointer, so early
 * returns release them. The list readers look up groups and test that they are present before
 * copying. The erasers run a filtered selection and walk it with forEachInSelectionAndFree; the
 * one for INSERTs also gathers block names, which purgeUnreferencedAnonymousBlocks then checks in
 * a single scan. Highlighting touches no entity: it is a static set of keys, shared by
 * highlightEntity and isEntityHighlighted.
 */
#include "common/entutil.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <set>
#include <utility>

#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"

namespace {

// The type of a list: its group 0.
bool hasType(resbuf* list, std::string_view type)
{
    resbuf* t = findResbufByCode(list, 0);
    return t && t->resval.rstring && equalsNoCase(t->resval.rstring, type);
}

// Returns whether the group exists, even with a null `out`, where nothing is copied.
bool copyPointOf(resbuf* list, int code, double* out)
{
    resbuf* rb = findResbufByCode(list, code);
    if (!rb || !out) return rb != nullptr;
    for (int i = 0; i < 3; ++i) out[i] = rb->resval.rpoint[i];
    return true;
}

// Highlighted entities by drawing and handle: a key is never dereferenced, so entries of a
// drawing that was closed meanwhile are harmless.
using HighlightKey = std::pair<const OdDbDatabase*, uint64_t>;
std::set<HighlightKey>& highlighted()
{
    static std::set<HighlightKey> keys;
    return keys;
}
// Handles are unique only within one drawing, so the database pointer is part of the key.
HighlightKey highlightKey(const OdDbObjectId& id) { return {id.database(), id.handle().value()}; }

// Prints a text as written: a message never serves as a format.
void printText(const std::string& text) { gcutPrintf("%s", text.c_str()); }

} // namespace

resbuf* getEntityXdata(const ads_name ent, std::string_view appName)
{
    const std::string app(appName);
    OdRbList apps(odutNewRb(1001));
    odutSetRbString(apps.get(), app.c_str());
    OdRbList list(gcdbEntGetX(ent, apps.get()));
    // A list without a 1001 group is freed here by its owner; otherwise release() hands it to the
    // caller, who must free it.
    if (!list || !findResbufByCode(list.get(), 1001)) return nullptr;
    return list.release();
}

int readLineEntity(const ads_name ent, double* start, double* end)
{
    OdRbList l(gcdbEntGet(ent));
    if (!l || !hasType(l.get(), "LINE")) return 0;
    // Both points are checked before either is copied, so a line lacking one leaves both outputs
    // as they were.
    if (!findResbufByCode(l.get(), 10) || !findResbufByCode(l.get(), 11)) return 0;
    copyPointOf(l.get(), 10, start);
    copyPointOf(l.get(), 11, end);
    return 1;
}

int readCircleEntity(const ads_name ent, ArcRecord* circle)
{
    OdRbList l(gcdbEntGet(ent));
    if (!l || !hasType(l.get(), "CIRCLE")) return 0;
    resbuf* r = findResbufByCode(l.get(), 40);
    if (!findResbufByCode(l.get(), 10) || !r) return 0;
    // With a null `circle` the call only tells whether the entity is a readable circle.
    if (circle) {
        copyPointOf(l.get(), 10, circle->center.data());
        circle->radius = r->resval.rreal;
    }
    return 1;
}

int read3dFaceCorners(const ads_name ent, double corners[4][3], std::string* layer)
{
    // Read from the face itself: the 3-D model reads thousands of them, and an entity list
    // of each costs ten times the corners.
    OdDbObjectId id;
    if (gcdbGetObjectId(id, ent) != eOk) return 0;
    OdDbObjectPointer<OdDbFace> f(id, OdDb::kForRead); // closed on every path
    // Leaves before any corner or the layer is written, which keeps the outputs untouched on
    // failure.
    if (f.openStatus() != eOk) return 0;
    for (uint16_t c = 0; c < 4; ++c) {
        OdGePoint3d p;
        f->getVertexAt(c, p);
        corners[c][0] = p.x, corners[c][1] = p.y, corners[c][2] = p.z;
    }
    if (layer) *layer = f->layer();
    return 1;
}

int readArcEntity(const ads_name ent, ArcRecord* arc, double* normal)
{
    OdDbObjectId id;
    if (gcdbGetObjectId(id, ent) != eOk) return 0;
    OdDbObjectPointer<OdDbArc> a(id, OdDb::kForRead); // closed on every path
    if (a.openStatus() != eOk) return 0;
    if (arc) {
        OdGePoint3d c = a->center();
        arc->center[0] = c.x, arc->center[1] = c.y, arc->center[2] = c.z;
        arc->radius = a->radius();
        arc->startAngle = a->startAngle();
        arc->endAngle = a->endAngle();
    }
    if (normal) {
        OdGeVector3d n = a->normal();
        normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
    }
    return 1;
}

// An unreadable entity leaves `type` empty and `*color` unwritten, so a caller should set the
// colour beforehand if it reads it regardless.
void getEntityTypeAndColor(const ads_name ent, std::string& type, int* color)
{
    type.clear();
    OdRbList l(gcdbEntGet(ent));
    if (!l) return;
    if (resbuf* t = findResbufByCode(l.get(), 0); t && t->resval.rstring) type = t->resval.rstring;
    if (!color) return;
    // The sign is dropped: a group 62 of -5 gives 5 and ends here. A missing group and a stored
    // 256 both go on to the layer.
    resbuf* c = findResbufByCode(l.get(), 62);
    *color = c ? std::abs(static_cast<int>(c->resval.rint)) : 256;
    if (*color != 256) return;
    resbuf* layer = findResbufByCode(l.get(), 8);
    if (!layer || !layer->resval.rstring) {
        *color = 0;
        return;
    }
    OdRbList rec(gcdbTblSearch("LAYER", layer->resval.rstring, 0));
    if (!rec) return; // not in the table: stays BYLAYER
    // A layer that is switched off stores its colour negated, hence the absolute value: -7 gives
    // 7.
    if (resbuf* lc = findResbufByCode(rec.get(), 62)) *color = std::abs(static_cast<int>(lc->resval.rint));
}

bool getTextBoundingBox(const resbuf* textList, double* lowerLeft, double* upperRight)
{
    OdDbDatabase* db = getWorkingDatabase();
    // This text is never appended to a drawing. Each group is optional, and a missing one leaves
    // the value that the defaults gave.
    OdSmartPtr<OdDbText> text = OdDbText::createObject();
    if (!text) return false;
    text->setDatabaseDefaults(db);
    resbuf* list = const_cast<resbuf*>(textList);
    if (resbuf* s = findResbufByCode(list, 1); s && s->resval.rstring) text->setTextString(s->resval.rstring);
    if (resbuf* st = findResbufByCode(list, 7); st && st->resval.rstring && db) {
        // A style name missing from the table gives a null id, and the text then keeps its default
        // style.
        OdDbObjectId sid = db->getSymbolTableRecordId(db->getTextStyleTableId(), st->resval.rstring);
        if (!sid.isNull()) text->setTextStyle(sid);
    }
    if (resbuf* h = findResbufByCode(list, 40)) text->setHeight(h->resval.rreal);
    OdGeExtents3d ext;
    // The corners are written only after the extents succeed; either pointer may be null.
    if (text->getGeomExtents(ext) != eOk) return false;
    const OdGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
    if (lowerLeft) lowerLeft[0] = lo.x, lowerLeft[1] = lo.y, lowerLeft[2] = lo.z;
    if (upperRight) upperRight[0] = hi.x, upperRight[1] = hi.y, upperRight[2] = hi.z;
    return true; // the temporary text goes with its smart pointer
}

int getParametricObjectClassCode(const ads_name ent)
{
    OdRbList l(getEntityXdata(ent, kAppParametri));
    if (!l) return -1;
    resbuf* app = findXdataApp(l.get(), kAppParametri);
    if (!app) return -1;
    resbuf* name = app->rbnext;
    if (!name) return -1;
    if (name->restype == 1000 && name->resval.rstring && equalsNoCase(name->resval.rstring, "$$TEMP$$__$$")) return -1;
    // Counts items by position after the 1001: with a name, one further item and then a 1070
    // holding 12, the result is 12. A shorter chain or another type in third place gives -1.
    resbuf* third = name->rbnext ? name->rbnext->rbnext : nullptr;
    if (!third || third->restype != 1070) return -1;
    return third->resval.rint;
}

void registerAppIfMissing(const char* appName)
{
    // The temporary list owns the record that was found and frees it at once; only its presence
    // matters.
    if (!OdRbList(gcdbTblSearch("APPID", appName, 0))) gcdbRegApp(appName);
}

bool ParametricObjectData::isDefinition(std::string_view name) const { return equalsNoCase(definition, name); }

int ParametricObjectData::count(int number) const
{
    int n = 0;
    // The comparison adds 1 or 0, so a number stored twice counts as 2.
    for (const auto& p : parameters) n += p.first == number;
    return n;
}

// A stored 0 and a missing number look alike here; count() tells them apart.
double ParametricObjectData::parameter(int number) const
{
    for (const auto& [n, v] : parameters)
        if (n == number) return v;
    return 0.0;
}

bool readParametricObjectData(const ads_name ent, ParametricObjectData& out)
{
    // Reset first, so a false return leaves the defaults and nothing from an earlier entity.
    out = ParametricObjectData();
    OdRbList l(getEntityXdata(ent, kAppParametri));
    resbuf* app = l ? findXdataApp(l.get(), kAppParametri) : nullptr;
    if (!app || !copyPointOf(l.get(), 10, out.position)) return false;
    if (const resbuf* r = findResbufByCode(l.get(), 50)) out.rotation = r->resval.rreal;
    const resbuf* rb = findResbufByCode(app->rbnext, 1000);
    // Xdata without any text still succeeds, with an empty definition and no parameters.
    if (!rb) return true;
    out.definition = rb->resval.rstring ? rb->resval.rstring : "";
    // `rb` starts on the definition name, which is the first of the eight fixed items, so eight
    // steps land on the ninth item, the first parameter number.
    for (int i = 0; rb && i < 8; ++i) rb = rb->rbnext;
    // Advances by whole pairs and stops at the first item that is not a 1070 or has no value after
    // it. A pair whose value is neither 1040 nor 1000 is skipped and the walk goes on.
    for (; rb && rb->restype == 1070 && rb->rbnext; rb = rb->rbnext->rbnext) {
        const resbuf* v = rb->rbnext;
        if (v->restype == 1040) {
            out.parameters.emplace_back(rb->resval.rint, v->resval.rreal);
        } else if (v->restype == 1000) {
            double d = 0.0;
            size_t at = 0;
            // A text that does not scan as a number is kept as 0, so count() still includes its
            // pair.
            if (!v->resval.rstring || !scanCReal(v->resval.rstring, at, d)) d = 0.0;
            out.parameters.emplace_back(rb->resval.rint, d);
        }
    }
    return true;
}

int checkEntityTypeAndLayer(const ads_name ent, std::string_view type, std::string_view layer, bool print)
{
    OdRbList l(gcdbEntGet(ent));
    if (!l || !hasType(l.get(), type)) {
        if (print) printText("\nEntità non è una " + std::string(type));
        return 0;
    }
    resbuf* lay = findResbufByCode(l.get(), 8);
    // A missing layer group counts as a wrong layer. The type was tested first, so at most one
    // message is printed.
    if (!lay || !lay->resval.rstring || !equalsNoCase(lay->resval.rstring, layer)) {
        if (print) printText("\nEntità non è su un layer valido");
        return 0;
    }
    return 1;
}

void highlightEntity(const ads_name ent, int unhighlight)
{
    OdDbObjectId id;
    if (gcdbGetObjectId(id, ent) != eOk) return;
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (e.openStatus() != eOk) return;
    // Calls do not nest: highlighting twice stores one key, and a single removal clears it.
    if (unhighlight == 0)
        highlighted().insert(highlightKey(id));
    else
        highlighted().erase(highlightKey(id));
}

bool isEntityHighlighted(const ads_name ent)
{
    OdDbObjectId id;
    // Erasing an entity leaves its key in the set, so an entity brought back by undo is
    // highlighted again.
    if (gcdbGetObjectId(id, ent) != eOk || id.isErased()) return false;
    return highlighted().count(highlightKey(id)) != 0;
}

// On any failure the entity is neither closed nor deleted here and stays the caller's concern.
// After a successful append the database owns it, and closing it ends the write open so that
// others can open it.
int appendToModelSpace(OdDbEntity* entity, OdDbObjectId* id)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return eNoDatabase;
    if (!entity) return eNullObjectPointer;
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    if (bt.openStatus() != eOk) return bt.openStatus();
    OdDbObjectId msId;
    OdResult r = bt->getAt("*Model_Space", msId);
    if (r != eOk) return r;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(msId, OdDb::kForWrite);
    if (ms.openStatus() != eOk) return ms.openStatus();
    OdDbObjectId newId;
    r = ms->appendOdDbEntity(newId, entity);
    if (r != eOk) return r;
    if (id) *id = newId;
    entity->close();
    return eOk;
}

int selectAllOfType(std::string_view type, bool print, ads_name ss)
{
    // A string_view need not end in a null character, which the list builder's C strings require.
    const std::string t(type);
    OdRbList filter(odutBuildList(RTDXF0, t.c_str(), RTNONE));
    int st = gcedSSGet("X", nullptr, nullptr, filter.get(), ss);
    if (st == RTNORM) return 1;
    if (print) printText("\nNon esistono " + t + " nel disegno");
    return 0;
}

int selectAllOfTypeOnLayer(std::string_view type, std::string_view layer, bool print, ads_name ss,
                           bool excludeConstructionLines)
{
    // Texts of any length: the filter holds copies, no fixed buffers.
    const std::string t(type), l(layer);
    // The -4 items are bracketing operators, and each opening one needs its closing partner. The
    // "<not" pair encloses only the xdata test, so type and layer must still match.
    OdRbList filter(excludeConstructionLines
                        ? odutBuildList(-4, "<and", -4, "<not", -3, 1001, kAppRectangLine, -4, "not>", RTDXF0,
                                        t.c_str(), 8, l.c_str(), -4, "and>", RTNONE)
                        : odutBuildList(-4, "<and", RTDXF0, t.c_str(), 8, l.c_str(), -4, "and>", RTNONE));
    int st = gcedSSGet("X", nullptr, nullptr, filter.get(), ss);
    if (st == RTNORM) return 1;
    if (print) printText("\nNon esistono " + t + " sul layer " + l);
    return 0;
}

void eraseEntitiesOfTypeOnLayer(std::string_view type, std::string_view layer)
{
    ads_name ss;
    // A result of 0 means there is no set, so nothing is walked or freed.
    if (selectAllOfTypeOnLayer(type, layer, false, ss, false))
        forEachInSelectionAndFree(ss, [](const ads_name e) { gcdbEntDel(e); });
}

void eraseInsertsOnLayerWithTheirBlocks(std::string_view layer)
{
    ads_name ss;
    if (!selectAllOfTypeOnLayer("INSERT", layer, false, ss, false)) return;
    std::vector<std::string> blocks;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        // The name is taken while the INSERT still exists. Repeated names do no harm, as the purge
        // gathers block ids in a set.
        blocks.push_back(insertBlockName(e));
        gcdbEntDel(e);
    });
    // Runs after all the deletions, so the erased INSERTs no longer count as references to their
    // blocks.
    purgeUnreferencedAnonymousBlocks(blocks);
}

std::string insertBlockName(const ads_name insert)
{
    OdRbList list(gcdbEntGet(insert));
    const resbuf* type = findResbufByCode(list.get(), 0);
    // The type is tested first because group 2 means something else in other entities, such as the
    // tag of an attribute definition.
    if (!type || !type->resval.rstring || std::string(type->resval.rstring) != "INSERT") return {};
    const resbuf* name = findResbufByCode(list.get(), 2);
    return name && name->resval.rstring ? name->resval.rstring : std::string();
}

// Starts with every named block as a candidate, strikes out those that a live block reference
// still uses, and erases the rest.
void purgeUnreferencedAnonymousBlocks(const std::vector<std::string>& blockNames)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    std::set<OdDbObjectId> candidates;
    std::vector<OdDbObjectId> blocks;
    {
        // The inner scope closes the block table before the records are opened; only copied ids
        // leave it.
        OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
        if (bt.openStatus() != eOk) return;
        for (const std::string& name : blockNames) {
            // The names of layout blocks such as *Model_Space pass this test too; isLayout() holds
            // them back before the erase.
            if (name.empty() || name[0] != '*') continue;
            const OdDbObjectId id = bt->getAt(name);
            if (!id.isNull() && !id.isErased()) candidates.insert(id);
        }
        if (candidates.empty()) return;
        blocks = bt->recordIds();
    }
    // Any block reference of any block (the spaces and nested blocks alike) keeps its block.
    for (const OdDbObjectId& bid : blocks) {
        if (bid.isErased()) continue;
        OdDbObjectPointer<OdDbBlockTableRecord> rec(bid, OdDb::kForRead);
        if (!rec.object()) continue;
        const OdDbObjectIdArray ents = rec->entityIds();
        rec.close();
        for (const OdDbObjectId& eid : ents) {
            if (eid.isErased()) continue;
            OdDbObjectPointer<OdDbBlockReference> ref(eid, OdDb::kForRead);
            // An entity of another kind yields no object through this typed pointer, so only block
            // references strike out candidates.
            if (ref.object()) candidates.erase(ref->blockTableRecord());
        }
        // Stops the scan as soon as every candidate has proved to be in use.
        if (candidates.empty()) return;
    }
    for (const OdDbObjectId& id : candidates) {
        OdDbObjectPointer<OdDbBlockTableRecord> rec(id, OdDb::kForWrite);
        // References inside the candidates themselves counted in the scan: if *U1 holds the only
        // INSERT of *U2, this call erases *U1 and keeps *U2.
        if (rec.object() && rec->isAnonymous() && !rec->isLayout()) rec->erase();
    }
}
