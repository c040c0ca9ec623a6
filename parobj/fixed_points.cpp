/*
 * Shows, hides and changes the fixed points of parametric INSERTs, and sets where the dimension of
 * an opening goes. The commands work from the parameters an INSERT carries in its xdata, found by
 * counting items from the definition name. cmdPFISSION draws crossed squares into the block
 * definitions and cmdPFISSIOFF erases them by layer; both record the state in the setup, which
 * cmdSETPFISSO reads so as to hide the marks while it works. That command and cmdSQUOTA drag a
 * temporary marker entity in a jig, then apply the outcome to the picked object and to others
 * selected afterwards.
 */
#include "parobj/fixed_points.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLines.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGiWorldDraw.h"
#include "host/gced.h"
#include "host/jig.h"
#include "parobj/context.h"
#include "parobj/dis_aux.h"
#include "parobj/expr.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_regen.h"
#include "parobj/varsection.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"

namespace {

// Two decimal digits in one number: cmdSQUOTA takes the tens for doors and the units for the other
// openings.
constexpr int kSetupDimensionTextAlignment = 25; // SALLINTXTQ
constexpr int kSetupMarkSide = 256;              // SET_DIMQPFISSO
// Written as 1 by cmdPFISSION and 0 by cmdPFISSIOFF; cmdSETPFISSO relies on it to know whether
// marks have to be put back.
constexpr int kSetupMarksShown = 261;            // SET_PFISSOATTIVO

void drawSegment(OdGiWorldDraw* wd, const OdGePoint3d& a, const OdGePoint3d& b)
{
    const OdGePoint3d p[2] = {a, b};
    wd->geometry().polyline(2, p);
}

// The angle is in radians and the shift stays in the XY plane, so z is carried over unchanged.
OdGePoint3d movedBy(const OdGePoint3d& p, double distance, double angle)
{
    return OdGePoint3d(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z);
}

} // namespace

// ---- the markers -------------------------------------------------------------------------------

EDFX_DEFINE_MODULE_CLASS_BASICS(EDFX_SPFISSIENT, OdDbEntity, 1)
OdRxObject* EDFX_SPFISSIENT::queryX(const OdRxClass* c) const { return odrxQueryXImpl(this, g_pDesc, c); }
EDFX_DEFINE_MODULE_CLASS_BASICS(EDFX_SQUOTAENT, OdDbEntity, 1)
OdRxObject* EDFX_SQUOTAENT::queryX(const OdRxClass* c) const { return odrxQueryXImpl(this, g_pDesc, c); }

// The side stays at 10 unless the setup holds a finite, positive number, since any other value
// would leave a marker that cannot be seen.
EDFX_SPFISSIENT::EDFX_SPFISSIENT()
{
    double s = 10.0;
    if (getSetupReal(kSetupMarkSide, s) && std::isfinite(s) && s > 0.0) side = s;
}

EDFX_SPFISSIENT::~EDFX_SPFISSIENT() = default;

// Drawing uses the corners and not the centre, so this must be called after each change of centre
// or side. Centre (100, 50) with side 10 gives corners from (95, 45) to (105, 55),
// counter-clockwise from the lower left.
void EDFX_SPFISSIENT::placeCorners()
{
    const double h = side / 2.0;
    corners[0] = OdGePoint3d(centreX - h, centreY - h, 0.0);
    corners[1] = OdGePoint3d(centreX + h, centreY - h, 0.0);
    corners[2] = OdGePoint3d(centreX + h, centreY + h, 0.0);
    corners[3] = OdGePoint3d(centreX - h, centreY + h, 0.0);
}

bool EDFX_SPFISSIENT::subWorldDraw(OdGiWorldDraw* wd) const
{
    wd->subEntityTraits().setColor(2);
    // The modulo joins the last corner to the first; the two diagonals that follow complete the
    // crossed square.
    for (int k = 0; k < 4; ++k) drawSegment(wd, corners[k], corners[(k + 1) % 4]);
    drawSegment(wd, corners[0], corners[2]);
    drawSegment(wd, corners[1], corners[3]);
    // Returning true tells the host that the drawing is complete and needs no separate pass for
    // each viewport.
    return true;
}

// The size follows the print scale, so that the triangles keep the same size on paper.
EDFX_SQUOTAENT::EDFX_SQUOTAENT() { size = getPrintScaleFactor(1); }

EDFX_SQUOTAENT::~EDFX_SQUOTAENT() = default;

bool EDFX_SQUOTAENT::subWorldDraw(OdGiWorldDraw* wd) const
{
    wd->subEntityTraits().setColor(2);
    for (int k = 0; k < 3; ++k) drawSegment(wd, first[k], first[(k + 1) % 3]);
    if (hasSecond)
        for (int k = 0; k < 3; ++k) drawSegment(wd, second[k], second[(k + 1) % 3]);
    return true;
}

// Triangles have a base of twice the size and a height of one size, pointed along angle `a`. With
// p at the origin, size 1 and a = 0, alignment 0 gives (0,-1), (0,1), (1,0) with the tip ahead,
// and 2 puts the tip at (-1,0). Alignment 1 draws two triangles whose tips meet at p. Any other
// value returns false and leaves the marker as it was.
bool placeDimensionMarker(EDFX_SQUOTAENT& m, const OdGePoint3d& p, double a, int alignment)
{
    const double s = m.size, q = M_PI / 2.0;
    switch (alignment) {
    case 0:
        m.first[0] = movedBy(p, s, a - q);
        m.first[1] = movedBy(p, s, a + q);
        m.first[2] = movedBy(p, s, a);
        m.hasSecond = 0;
        return true;
    case 1: {
        // The bases lie one size ahead of p and one size behind it, so both tips fall on p itself.
        const OdGePoint3d q1 = movedBy(p, s, a), q2 = movedBy(p, s, a - M_PI);
        m.first[0] = movedBy(q1, s, a - q);
        m.first[1] = movedBy(q1, s, a + q);
        m.first[2] = p;
        m.second[0] = movedBy(q2, s, a - q);
        m.second[1] = movedBy(q2, s, a + q);
        m.second[2] = p;
        m.hasSecond = 1;
        return true;
    }
    case 2:
        m.first[0] = movedBy(p, s, a - q);
        m.first[1] = movedBy(p, s, a + q);
        m.first[2] = movedBy(p, s, a + M_PI);
        m.hasSecond = 0;
        return true;
    default:
        return false;
    }
}

// ---- shared pieces -----------------------------------------------------------------------------

namespace {

// A 1001 item opens the data of the next application, so it ends the walk just as the end of the
// list does.
bool inApp(const resbuf* r) { return r && r->restype != 1001; }

// The definition name item of the parameters (the first text after the 1001).
resbuf* definitionNameItem(resbuf* list)
{
    resbuf* r = findXdataApp(list, kAppParametri);
    if (!r) return nullptr;
    // The result points into the caller's list: it is valid only as long as that list lives, and a
    // change made through it changes the list.
    for (r = r->rbnext; inApp(r); r = r->rbnext)
        if (r->restype == 1000) return r;
    return nullptr;
}

// The item `n` places after the definition name, null past the application.
resbuf* itemAfterName(resbuf* name, int n)
{
    // The positions used here, counted from the name: 2 the object class, 3 the index of the
    // active fixed point, 4 its coordinates, 6 the class point. Both the loop and the return test
    // for the application's end, so a short record gives null and not an item of another
    // application.
    resbuf* r = name;
    for (int k = 0; k < n && inApp(r); ++k) r = r->rbnext;
    return inApp(r) ? r : nullptr;
}

OdRbList entityWithAllXdata(const ads_name e)
{
    // The "*" asks for the xdata of every application; without the application list the host
    // returns the entity's own groups alone.
    OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
    return OdRbList(gcdbEntGetX(e, apps.get()));
}

// Every parametric INSERT of the drawing.
std::vector<OdDbObjectId> allParametricInserts()
{
    std::vector<OdDbObjectId> out;
    // The -3 group restricts the search to INSERTs with xdata of the parameters' application, so
    // ordinary blocks are not visited.
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppParametri, RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return out;
    forEachInSelectionAndFree(ss, [&out](const ads_name e) {
        OdDbObjectId id;
        if (gcdbGetObjectId(id, e) == eOk) out.push_back(id);
    });
    return out;
}

void regenWithoutEcho()
{
    // The call that switches the echo off also gives the former value, which is put back once the
    // regeneration is done.
    const int echo = getSetIntSysVar("CMDECHO", 0);
    gcedCommand(RTSTR, "_REGEN", RTNONE);
    getSetIntSysVar("CMDECHO", echo);
}

// The block of an INSERT and its active fixed point as its parameters record them; false for
// an object without a definition name or a block.
bool blockAndFixedPoint(const OdDbObjectId& id, std::string& block, double* point)
{
    ads_name e;
    if (gcdbGetAdsName(e, id) != eOk) return false;
    OdRbList list = entityWithAllXdata(e);
    resbuf* name = definitionNameItem(list.get());
    if (!name || !name->resval.rstring || !*name->resval.rstring) return false;
    // The type is checked before the point is read, because the result value is a union and
    // another kind of item would be read as coordinates.
    const resbuf* fp = itemAfterName(name, 4);
    if (!fp || fp->restype != 1010) return false;
    for (int k = 0; k < 3; ++k) point[k] = fp->resval.rpoint[k];
    // The first group 2 of an INSERT is its block name; the xdata that follows uses codes from
    // 1000 up and cannot be mistaken for it.
    const resbuf* b = findResbufByCode(list.get(), 2);
    if (!b || !b->resval.rstring) return false;
    block = b->resval.rstring;
    return !block.empty();
}

// Adds four sides and two diagonals as separate lines in the block's own coordinates, at z 0
// whatever the height of the point. The record must be open for write.
void appendMark(OdDbBlockTableRecord& block, OdDbDatabase* db, const std::string& layer, const double* p, double side)
{
    const double h = side / 2.0, x = p[0], y = p[1];
    const OdGePoint3d c[4] = {{x - h, y - h, 0.0}, {x + h, y - h, 0.0}, {x + h, y + h, 0.0}, {x - h, y + h, 0.0}};
    // Pairs of corner indices: the first four go round the square, the last two cross it.
    const int ends[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    for (const auto& e : ends) {
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setDatabaseDefaults(db);
        line->setStartPoint(c[e[0]]);
        line->setEndPoint(c[e[1]]);
        line->setLayer(layer, db);
        OdDbObjectId made;
        // Only a line that the block has taken is in the database and has to be closed; a refused
        // one is left to its smart pointer.
        if (block.appendOdDbEntity(made, line.get()) == eOk) line->close();
    }
}

// The layer the marks go on: the generic name as the layer definitions map it.
std::string markLayer(const AAR_LAYERC& defs) { return resolveLayerDefinition(defs, kFixedPointMarkLayer).name; }

} // namespace

// ---- showing and hiding the fixed points ------------------------------------------------------

void cmdPFISSION()
{
    double side = 10.0;
    getSetupReal(kSetupMarkSide, side);
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::string layer = kFixedPointMarkLayer;
    OdDbDatabase* db = getWorkingDatabase();
    if (!db || !ensureLayerExists(layer, defs, false, 0.0, false, nullptr) || db->getLayerId(layer).isNull()) return;
    const std::vector<OdDbObjectId> objects = allParametricInserts();
    if (objects.empty()) return;
    // Copies of an object share its block: one mark per block.
    std::set<std::string> done;
    for (const OdDbObjectId& id : objects) {
        std::string block;
        double p[3];
        // The name goes into the set only after the parameters have been read, so an INSERT with
        // unusable data does not keep another INSERT of the same block from supplying the point.
        if (!blockAndFixedPoint(id, block, p) || !done.insert(block).second) continue;
        OdDbObjectPointer<OdDbBlockTableRecord> rec(db->getBlockId(block), OdDb::kForWrite);
        if (!rec.object()) continue;
        appendMark(*rec.object(), db, layer, p, side);
    }
    // The lines were added to block definitions, and INSERTs already on screen show them only
    // after a regeneration.
    regenWithoutEcho();
    setSetupShort(kSetupMarksShown, static_cast<int16_t>(1));
}

void cmdPFISSIOFF()
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    const std::vector<OdDbObjectId> objects = allParametricInserts();
    if (objects.empty()) return;
    // The marks are on the mapped layer when the layer definitions map the generic name.
    AAR_LAYERC defs;
    // Both names are needed below: marks may lie on the generic layer if they were drawn while no
    // mapping applied.
    readSupportLayerDefs(defs);
    const std::string mapped = markLayer(defs);
    std::set<std::string> done;
    for (const OdDbObjectId& id : objects) {
        std::string block;
        double p[3];
        if (!blockAndFixedPoint(id, block, p) || !done.insert(block).second) continue;
        const OdDbObjectId blockId = db->getBlockId(block);
        if (blockId.isNull()) continue;
        OdDbObjectPointer<OdDbBlockTableRecord> rec(blockId, OdDb::kForRead);
        if (!rec.object()) continue;
        // The ids are collected and the record closed first, so that no walk over the block is
        // under way while its entities are being erased.
        const OdDbObjectIdArray ids = rec->entityIds();
        rec.close();
        for (const OdDbObjectId& eid : ids) {
            OdDbObjectPointer<OdDbEntity> ent(eid, OdDb::kForWrite);
            if (!ent.object()) continue;
            const std::string l = ent->layer();
            // The layer is the only test, so anything else a block holds on either layer is erased
            // with the marks; nothing but marks should be put there.
            if (equalsNoCase(l, kFixedPointMarkLayer) || equalsNoCase(l, mapped)) ent->erase();
        }
    }
    regenWithoutEcho();
    setSetupShort(kSetupMarksShown, static_cast<int16_t>(0));
}

// ---- changing the fixed point -------------------------------------------------------------------

namespace {

class AJIG_SPFISSI : public GcEdJig {
public:
    DragStatus sampler() override
    {
        // Enter has to be accepted as a null response, since cmdSETPFISSO takes it as the
        // confirmation.
        setUserInputControls(kAccept3dCoordinates | kNullResponseAccepted);
        // The only keyword, so choosing it comes back from the drag as kKW1.
        setKeywordList("Cambia");
        OdGePoint3d p;
        // The point is read only to keep the drag going and is then dropped.
        return acquirePoint(p); // the marker stays where the fixed point is
    }
    bool update() override
    {
        marker->placeCorners();
        return true;
    }
    OdDbEntity* entity() const override { return marker.get(); }

    OdSmartPtr<EDFX_SPFISSIENT> marker = EDFX_SPFISSIENT::createObject();
};

// Where a point of the block lies in the drawing: turned by the INSERT's rotation and moved to
// its insertion point (the fixed points are read scaled already).
OdGePoint3d placedPoint(const double* p, const double* at, double rotation)
{
    // With rotation 90 degrees and insertion point (100, 50, 0), the block point (10, 0, 0) lands
    // at (100, 60, 0).
    const double c = std::cos(rotation), s = std::sin(rotation);
    return OdGePoint3d(at[0] + c * p[0] - s * p[1], at[1] + s * p[0] + c * p[1], at[2] + p[2]);
}

// The picked object's definition name, or false after a cancel or an error that is no miss.
bool pickParametricObject(const char* prompt, ads_name e, std::string& name)
{
    for (;;) {
        double at[3]{};
        const int rc = gcedEntSel(prompt, e, at);
        if (rc == RTCAN) return false;
        if (rc != RTNORM) {
            // ERRNO 7 means that the pick hit nothing, so the user may try again; other errors, an
            // empty answer among them, end the command.
            if (sysVarInt("ERRNO") == 7) continue;
            return false;
        }
        OdRbList list = entityWithAllXdata(e);
        const resbuf* n = definitionNameItem(list.get());
        if (n && n->resval.rstring) {
            name = n->resval.rstring;
            return true;
        }
        gcutPrintf("\nL'oggetto selezionato non è un oggetto parametrico");
    }
}

// Index and point written into the object's parameters; false when the entity does not take them.
bool writeFixedPoint(const ads_name e, int index, const double* point)
{
    OdRbList list = entityWithAllXdata(e);
    resbuf* name = definitionNameItem(list.get());
    resbuf* idx = name ? itemAfterName(name, 3) : nullptr;
    resbuf* fp = idx ? itemAfterName(idx, 1) : nullptr;
    // Both items are checked before either is changed, so index and coordinates are written
    // together or not at all.
    if (!idx || idx->restype != 1070 || !fp || fp->restype != 1010) return false;
    // The edits go straight into the list just read, which gcdbEntMod then writes back whole; the
    // other parameters return unchanged.
    idx->resval.rint = static_cast<int16_t>(index);
    for (int k = 0; k < 3; ++k) fp->resval.rpoint[k] = point[k];
    return gcdbEntMod(list.get()) == RTNORM;
}

// The INSERT's point, rotation and scale.
void insertPlacement(const ads_name e, double* at, double& rotation, double* scale)
{
    OdRbList list(gcdbEntGet(e));
    // The defaults stand for groups missing from the list: origin, no rotation, scale 1.
    at[0] = at[1] = at[2] = 0.0;
    rotation = 0.0;
    scale[0] = scale[1] = scale[2] = 1.0;
    for (const resbuf* r = list.get(); r; r = r->rbnext) {
        if (r->restype == 10)
            for (int k = 0; k < 3; ++k) at[k] = r->resval.rpoint[k];
        else if (r->restype == 50)
            rotation = r->resval.rreal;
        else if (r->restype >= 41 && r->restype <= 43)
            scale[r->restype - 41] = r->resval.rreal;
    }
}

// The fixed points of the object as its definition and its own values give them, the active
// one as recorded; false (after the message for a missing definition) ends the command.
bool loadFixedPoints(ParObjContext& c, const ads_name e)
{
    // The steps depend on one another: the definition declares the variables, the INSERT then
    // supplies its own values, and the calculated variables are worked out from those before the
    // fixed points are read. A missing definition gives 0 and is the only load result with a
    // message here.
    const int loaded = loadDefinitionFile(c, c.definitionName);
    if (loaded == 0) gcutPrintf("\nNon riesco a trovare l'oggetto:%s", c.definitionName.c_str());
    if (loaded <= 0 || readVarSection(false, c) != 0) return false;
    fillSystemVariables(c);
    ParObjRecord record;
    if (loadContextFromParObjInsert(c, e, record, true) < 0) return false; // the INSERT's scale too
    if (!evaluateCalculatedVariables(c.variables, parObjUnitFactor())) return false;
    // The active index recorded in the INSERT is kept aside and put back, so that reading the
    // definition's section cannot replace it.
    const int active = c.activeFixedPoint;
    if (readPfissiSection(c, false) < 0) return false;
    c.activeFixedPoint = active;
    // The index counts from 1, so 0 or a number beyond the list means that the record and the
    // definition do not match.
    return active >= 1 && countListNodes(c.fixedPoints) >= active;
}

} // namespace

void cmdSETPFISSO()
{
    ads_name first;
    std::string name;
    if (!pickParametricObject("Selezionare un oggetto al quale cambiare il punto fisso:", first, name)) return;
    auto c = createParObjContext(name);
    if (!loadFixedPoints(*c, first)) {
        freeParObjContext(c);
        return;
    }
    double at[3], rotation, scale[3];
    insertPlacement(first, at, rotation, scale);
    double fp[3];
    // The family found for the starting point is passed to each cycling step below, so it is read
    // once, before the point changes.
    const int family = getActiveFixedPoint(*c, fp);

    AJIG_SPFISSI jig;
    // Turns a block point into drawing coordinates and rebuilds the corners at once, because the
    // marker draws from its corners.
    auto centreOn = [&](const double* p) {
        const OdGePoint3d w = placedPoint(p, at, rotation);
        jig.marker->centreX = w.x;
        jig.marker->centreY = w.y;
        jig.marker->placeCorners();
    };
    centreOn(fp);
    int16_t shown = 0;
    getSetupShort(kSetupMarksShown, shown);
    // Marks lie in the block definitions at the old point; they are taken away now and drawn
    // afresh at the end, also after a cancel, so that they match what the parameters then say.
    if (shown) cmdPFISSIOFF();

    bool confirmed = false;
    for (;;) {
        jig.setDispPrompt("\nInvio per terminare[Cambia punto fisso]:");
        const GcEdJig::DragStatus s = jig.drag();
        // Cancel leaves without writing anything, Enter confirms, and the keyword moves to the
        // next point and drags again. Any other status, such as a click, just asks again.
        if (s == GcEdJig::kCancel) break;
        if (s == GcEdJig::kKW1) {
            double next[3];
            cycleFixedPoint(fp, *c, next, family);
            // The next point becomes the current one, from which a further step goes on.
            for (int k = 0; k < 3; ++k) fp[k] = next[k];
            centreOn(fp);
            continue;
        }
        if (s == GcEdJig::kNull) {
            confirmed = true;
            break;
        }
    }
    // Other objects are offered only when the first has really taken the change.
    if (confirmed && writeFixedPoint(first, c->activeFixedPoint, fp)) {
        gcutPrintf("\nSelezionare altri oggetti con lo stesso nome a cui assegnare il medesimo punto fisso:");
        std::vector<OdDbObjectId> others;
        if (selectObjects(others) == RTNORM) {
            int foreign = 0;
            for (const OdDbObjectId& id : others) {
                ads_name e;
                if (gcdbGetAdsName(e, id) != eOk) continue;
                OdRbList list = entityWithAllXdata(e);
                const resbuf* n = definitionNameItem(list.get());
                // Objects without parameters are passed over silently; only parametric ones with
                // another definition are counted for the closing message. Names are compared
                // without regard to case.
                if (!n || !n->resval.rstring) continue;
                if (!equalsNoCase(n->resval.rstring, name)) {
                    ++foreign;
                    continue;
                }
                writeFixedPoint(e, c->activeFixedPoint, fp);
            }
            if (foreign)
                gcutPrintf("\nNumero %d oggetti non avevano lo stesso nome (%s) dell'oggetto inizialmente selezionato.",
                           foreign, name.c_str());
        }
    }
    freeParObjContext(c);
    // This comes after the writes because cmdPFISSION reads each point back from the parameters.
    if (shown) cmdPFISSION();
}

// ---- the dimension of an opening -----------------------------------------------------------------

namespace {

class AJIG_SQUOTA : public GcEdJig {
public:
    DragStatus sampler() override
    {
        setUserInputControls(kAccept3dCoordinates);
        setKeywordList(insideSide == 1 ? "Interno" : "Esterno");
        const double saved = sysVarReal("ELEVATION");
        // The distance is picked at the height of the opening, not at the user's current
        // elevation. The old value is put back before the status is looked at, so a cancel
        // restores it too.
        setSysVarReal("ELEVATION", elevation);
        double d = distance;
        const DragStatus s = acquireDist(d, base);
        setSysVarReal("ELEVATION", saved);
        // On a cancel or a keyword the last good distance is kept, and the next drag goes on from
        // it.
        if (s != kNormal) return s;
        distance = d;
        // An unchanged distance is reported as such, which spares a redraw of the marker.
        if (distance == previous) return kNoChange;
        previous = distance;
        return kNormal;
    }
    bool update() override
    {
        // The other side is reached by going the opposite way from the base, while the triangles
        // keep their orientation; the distance itself stays as it was acquired.
        const double along = insideSide == 1 ? direction : direction + M_PI;
        placeDimensionMarker(*marker, movedBy(base, distance, along), direction, alignment);
        return true;
    }
    OdDbEntity* entity() const override { return marker.get(); }

    int insideSide = 1;
    int alignment = 0;
    double elevation = 0.0;
    double distance = 0.0, previous = 0.0;
    double direction = 0.0;
    OdGePoint3d base, classPoint;
    OdSmartPtr<EDFX_SQUOTAENT> marker = EDFX_SQUOTAENT::createObject();
};

// The opening picked, its class and its stored class point; false ends the command.
bool pickOpening(ads_name e, std::string& name, int& objectClass, double* classPoint)
{
    for (;;) {
        double at[3]{};
        const int rc = gcedEntSel("\nSelezionare un'apertura:", e, at);
        if (rc == RTCAN) return false;
        if (rc != RTNORM) {
            if (sysVarInt("ERRNO") == 7) continue;
            return false;
        }
        OdRbList list = entityWithAllXdata(e);
        resbuf* n = definitionNameItem(list.get());
        if (!n || !n->resval.rstring) {
            gcutPrintf("\nOggetto selezionato non è una apertura");
            continue;
        }
        // An item of another type leaves class 0, which the test below refuses. Only classes 11
        // and 12 with a class point are accepted, and a refused pick asks again.
        const resbuf* cls = itemAfterName(n, 2);
        objectClass = cls && cls->restype == 1070 ? cls->resval.rint : 0;
        const resbuf* cp = itemAfterName(n, 6);
        if ((objectClass != 11 && objectClass != 12) || !cp || cp->restype != 1010) {
            gcutPrintf("\nTipo apertura selezionata non è valido");
            continue;
        }
        name = n->resval.rstring;
        for (int k = 0; k < 3; ++k) classPoint[k] = cp->resval.rpoint[k];
        return true;
    }
}

} // namespace

void cmdSQUOTA()
{
    gcedInitGet(0, "TUtto TEsto Linea");
    std::string kw;
    const int rc = gcedGetKword("Invio per spostare solo il testo quota oppure [TUtto/Linea/TEsto]:", kw);
    // Enter gives RTNONE with no keyword and falls through to mode 0, the text alone.
    if (rc != RTNORM && rc != RTNONE) return;
    const int mode = equalsNoCase(kw, "Linea") ? 1 : equalsNoCase(kw, "TUtto") ? 2 : 0;

    ads_name e;
    std::string name;
    int objectClass = 0;
    double classPoint[3];
    if (!pickOpening(e, name, objectClass, classPoint)) return;
    auto c = createParObjContext(name);
    const int loaded = loadDefinitionFile(*c, name);
    if (loaded == 0) gcutPrintf("\nNon riesco a trovare l'oggetto:%s", name.c_str());
    if (loaded <= 0 || readVarSection(false, *c) != 0) {
        freeParObjContext(c);
        return;
    }
    // Whether variable 11008 is declared is all that is needed from the definition, so the context
    // is freed straight after.
    const bool door = c->variables.find(11008) != nullptr;
    freeParObjContext(c);

    // The default 11 gives alignment 1 in both cases. A setting of 20 would give 2 for a door and
    // 0 for any other opening.
    int16_t alignmentSetting = 11;
    getSetupShort(kSetupDimensionTextAlignment, alignmentSetting);
    AJIG_SQUOTA jig;
    jig.alignment = door ? alignmentSetting / 10 : alignmentSetting % 10;
    double at[3], rotation, scale[3];
    insertPlacement(e, at, rotation, scale);
    jig.direction = rotation;
    jig.elevation = at[2];
    // Class 12 shifts the base by the whole third component of the class point, class 11 by half
    // of it.
    const double shift = objectClass == 12 ? classPoint[2] : classPoint[2] / 2.0;
    jig.base = movedBy(OdGePoint3d(at[0], at[1], at[2]), shift, rotation);
    // The turn comes after the base has been placed, because the base lies along the INSERT and
    // the distance of class 11 runs across it. With the INSERT at the origin, rotation 0 and third
    // component 90, the base is (45, 0), and a distance of 20 puts the marker at (45, 20).
    if (objectClass == 11) jig.direction += M_PI / 2.0;

    for (;;) {
        jig.setDispPrompt(jig.insideSide == 1 ? "\nDistanza dalla linea interna o [Interno]:"
                                              : "\nDistanza dalla linea interna o [Esterno]:");
        const GcEdJig::DragStatus s = jig.drag();
        if (s == GcEdJig::kCancel) return;
        if (s == GcEdJig::kKW1) {
            // The distance is not reset, so the marker changes side at the same distance.
            jig.insideSide = jig.insideSide == 1 ? 0 : 1;
            continue;
        }
        break;
    }
    // The side becomes the sign: 20 on the other side is stored as -20.
    const double distance = jig.insideSide == 0 ? -jig.distance : jig.distance;
    // The first component holds the text position and the second the line position; mode 2 sets
    // both to the same distance, and a component not chosen keeps the value read from the opening.
    if (mode == 0 || mode == 2) classPoint[0] = distance;
    if (mode == 1 || mode == 2) classPoint[1] = distance;

    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    // The picked opening is regenerated before others are asked for, so it keeps its new position
    // even if that selection is cancelled.
    regenerateParObjInsert(e, defs, classPoint, mode, nullptr, nullptr);
    std::vector<OdDbObjectId> others;
    gcutPrintf("\nSelezionare le aperture alle quali assegnare le stesse posizioni o Invio per terminare:");
    if (selectObjects(others) != RTNORM) return;
    for (const OdDbObjectId& id : others) {
        // Lets the user stop a long run between two openings; those already regenerated stay
        // changed.
        if (gcedUsrBrk()) break;
        ads_name o;
        if (gcdbGetAdsName(o, id) == eOk) regenerateParObjInsert(o, defs, classPoint, mode, nullptr, nullptr);
    }
}
