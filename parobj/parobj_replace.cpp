/*
 * Replaces selected parametric objects with another definition of the same class. replaceParObjs
 * loads the new and the old definition, lets the user match parameters in a dialog, then for each
 * object copies its placement, erases it, looks up its wall or roof again, sets the values and
 * generates the new one. The same two contexts serve all the objects, so ContextState snapshots
 * reset them at the start of each pass. What is stored on the old entity has to be read before it
 * is erased. Journals take back the drawing changes of a pass that fails.
 */
#include "parobj/parobj_replace.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "common/drawing_journal.h"
#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/service_registry.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "host/gced.h"
#include "parobj/dlg_replace.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_place.h"
#include "parobj/parobj_regen.h"
#include "parobj/varsection.h"
#include "roofs/falda_openings.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/services/facade3d_service.h"

namespace {

// Dimension text heights up to this count as not set, so variable 17 then keeps what the new
// definition gave it.
constexpr double kSmallReal = 1.1920928955078125e-7; // 2^-23
constexpr const char* kSyntaxError = "Errore di sintassi nella sezione";

// Two zeros stand for no entity: the refind functions start their names that way and test them
// after the erase.
bool isSet(const ads_name e) { return e[0] != 0 || e[1] != 0; }

// ads_name is an array type and cannot be assigned, hence the copy by element.
void copyName(ads_name to, const ads_name from)
{
    to[0] = from[0];
    to[1] = from[1];
}

std::string handleOf(const ads_name e)
{
    // Group 5 holds the handle; the "?" fallback lets a message be printed even for an entity
    // without one.
    OdRbList list(gcdbEntGet(e));
    for (const resbuf* r = list.get(); r; r = r->rbnext)
        if (r->restype == 5) return r->resval.rstring;
    return "?";
}

// The block an INSERT draws; empty when it has none.
std::string blockNameOf(const ads_name e)
{
    OdRbList list(gcdbEntGet(e));
    for (const resbuf* r = list.get(); r; r = r->rbnext)
        if (r->restype == 2 && r->resval.rstring) return r->resval.rstring;
    return {};
}

// The definition name of a parametric object; empty when it is none.
std::string definitionNameOf(const ads_name e)
{
    OdRbList list(getEntityXdata(e, kAppParametri));
    const resbuf* r = list.get();
    while (r && r->restype != 1001) r = r->rbnext;
    // The search runs from the application's 1001 marker to the next one, so a string stored under
    // another application is not taken for the name.
    for (r = r ? r->rbnext : nullptr; r && r->restype != 1001; r = r->rbnext)
        if (r->restype == 1000) return r->resval.rstring;
    return {};
}

// What loading an object or placing it writes into a context: kept as the context stood before
// the first object, so that each object starts from it and a refused one leaves nothing behind.
struct ContextState {
    std::string definitionName, typologyName;
    int objectClass = 0, placementClass = 0, wallAlignment = 0, activeFixedPoint = 0;
    uint8_t only3D = 0, mirrored = 0, hostFacesKnown = 0, keepPlacement = 0;
    ParObjVariableList variables;
    double baseElevation = 0, rotation = 0, dimensionTextHeight = 0;
    double insertionPoint[3]{}, scale[3]{}, extrusion[3]{}, pickPoint[3]{};
    double hostLines[6][3]{}, secondLine[2][3]{}, hostPoint1[3]{}, hostPoint2[3]{};
    ads_name hostEntity{0, 0}, hostEntity2{0, 0};
    std::vector<std::pair<std::string, std::string>> layerChanges;
    std::deque<HandrailPiece> handrailPieces;

    explicit ContextState(const ParObjContext& c) { copy(c, *this); }
    void restore(ParObjContext& c) const { copy(*this, c); }

private:
    // One template serves both capture and restore, so the two cannot cover different fields. A
    // field added to the snapshot must be added here too, under the same name and, for arrays,
    // with the same size as in ParObjContext.
    template <class From, class To>
    static void copy(const From& f, To& t)
    {
        t.definitionName = f.definitionName;
        t.typologyName = f.typologyName;
        t.objectClass = f.objectClass;
        t.placementClass = f.placementClass;
        t.wallAlignment = f.wallAlignment;
        t.activeFixedPoint = f.activeFixedPoint;
        t.only3D = f.only3D;
        t.mirrored = f.mirrored;
        t.hostFacesKnown = f.hostFacesKnown;
        t.keepPlacement = f.keepPlacement;
        t.variables = f.variables;
        t.baseElevation = f.baseElevation;
        t.rotation = f.rotation;
        t.dimensionTextHeight = f.dimensionTextHeight;
        std::memcpy(t.insertionPoint, f.insertionPoint, sizeof t.insertionPoint);
        std::memcpy(t.scale, f.scale, sizeof t.scale);
        std::memcpy(t.extrusion, f.extrusion, sizeof t.extrusion);
        std::memcpy(t.pickPoint, f.pickPoint, sizeof t.pickPoint);
        std::memcpy(t.hostLines, f.hostLines, sizeof t.hostLines);
        std::memcpy(t.secondLine, f.secondLine, sizeof t.secondLine);
        std::memcpy(t.hostPoint1, f.hostPoint1, sizeof t.hostPoint1);
        std::memcpy(t.hostPoint2, f.hostPoint2, sizeof t.hostPoint2);
        copyName(t.hostEntity, f.hostEntity);
        copyName(t.hostEntity2, f.hostEntity2);
        t.layerChanges = f.layerChanges;
        t.handrailPieces = f.handrailPieces;
    }
};

// A variable already declared keeps its kind, type and description and only gets the new value and
// text; a missing one is added as reserved, type 'R'. Calling it without a text clears the text
// the variable had.
void setOrDeclare(ParObjContext& c, int number, double value, const std::string& text = {})
{
    if (ParObjVariable* v = c.variables.find(number)) {
        v->value = value;
        v->text = text;
    } else {
        setVariable(number, kVarReserved, 0, 'R', "", value, text, 0, 0, c.variables);
    }
}

// When the source lacks the variable, the destination is left alone and keeps its own value.
void copyVariable(ParObjContext& to, const ParObjContext& from, int number)
{
    if (const ParObjVariable* v = from.variables.find(number)) setOrDeclare(to, number, v->value, v->text);
}

double valueOf(const ParObjContext& c, int number)
{
    const ParObjVariable* v = c.variables.find(number);
    return v ? v->value : 0.0;
}

// The side word of the old object's descriptions, as the parameter dialog chooses it.
double sideSwitch(const ParObjContext& c)
{
    // With 11008 declared the answer is the inverse of 11108: a value of 1 gives 0, while 0 or a
    // missing 11108 gives 1. Otherwise 11109 is returned as it stands.
    if (c.variables.find(11008)) return valueOf(c, 11108) >= 0.5 ? 0.0 : 1.0;
    return valueOf(c, 11109);
}

// Distance in plan to the unbounded line through a and b: cross product over length, z ignored.
// For a = (0,0), b = (10,0), p = (3,4) it is |3*0 - 4*10| / 10 = 4. When a and b coincide in plan,
// the distance to a is used, which avoids a division by zero.
double distanceToLine2d(const double* p, const double* a, const double* b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len = std::hypot(dx, dy);
    if (len <= 0) return std::hypot(p[0] - a[0], p[1] - a[1]);
    return std::fabs((p[0] - a[0]) * dy - (p[1] - a[1]) * dx) / len;
}

// Does nothing when no facade service is registered or the face was not found, so callers may pass
// a name still at zero.
void regenerateFacade(const ads_name face, double level)
{
    if (Facade3dService* s = findService<Facade3dService>(); s && isSet(face))
        s->regenerateFacadeFacesAfterEdit(face, level);
}

// Class 11: the face the opening is measured on (the one nearer the pick point) becomes the host.
bool refindStraightWall(ParObjContext& c, const ads_name object)
{
    ads_name cd{0, 0}, ab{0, 0};
    // The opening goes first: only the rejoined lines, handed back in cd and ab, have the end
    // points that are measured below. On a false return the caller's journal restores the wall.
    eraseApertureAndRejoinWallLines(object, cd, ab);
    regenerateFacade(cd, c.baseElevation);
    regenerateFacade(ab, c.baseElevation);
    double p[2][3], q[2][3];
    const bool found = isSet(cd) && isSet(ab) && readLineEntity(cd, p[0], q[0]) && readLineEntity(ab, p[1], q[1]);
    if (!found) {
        gcutPrintf("\nNon riesco più a trovare le linee delle facciate");
        return false;
    }
    // Index 0 is cd and 1 is ab. The comparison is strict, so a pick point equally far from both
    // keeps cd as the host.
    const int host = distanceToLine2d(c.pickPoint, p[1], q[1]) < distanceToLine2d(c.pickPoint, p[0], q[0]) ? 1 : 0;
    copyName(c.hostEntity, host ? ab : cd);
    copyName(c.hostEntity2, host ? cd : ab);
    // The host's end points go into slots 4 and 5 of hostLines, those of the opposite face into
    // secondLine; 1 - host is the index of the other face.
    std::memcpy(c.hostLines[4], p[host], sizeof c.hostLines[4]);
    std::memcpy(c.hostLines[5], q[host], sizeof c.hostLines[5]);
    std::memcpy(c.secondLine[0], p[1 - host], sizeof c.secondLine[0]);
    std::memcpy(c.secondLine[1], q[1 - host], sizeof c.secondLine[1]);
    // placeInStraightWall receives only the context and a point, so the faces and this flag must
    // be stored before the call.
    c.hostFacesKnown = 1;
    return placeInStraightWall(c, c.pickPoint) >= 1;
}

// Unlike the straight wall there is no choice by distance: the inner arc is the host and the outer
// one the second face.
bool refindCurvedWall(ParObjContext& c, const ads_name object)
{
    ads_name inner{0, 0}, outer{0, 0};
    eraseApertureAndRejoinArcWalls(object, inner, outer);
    regenerateFacade(inner, c.baseElevation);
    regenerateFacade(outer, c.baseElevation);
    if (!isSet(inner) || !isSet(outer)) {
        gcutPrintf("\nNon riesco più a trovare entrambi gli archi delle facciate");
        return false;
    }
    copyName(c.hostEntity, inner);
    copyName(c.hostEntity2, outer);
    c.hostFacesKnown = 1;
    return placeInCurvedWall(c) >= 1;
}

// Class 18: the two faces of the wall whose end the object stands at (its inner or its outer
// corner) are the host and the other face.
bool refindCorner(ParObjContext& c, const ads_name object)
{
    ads_name faces[4]{}; // D, A, C, F
    eraseCornerApertureAndRejoinWallLines(object, faces);
    for (const ads_name& f : faces) regenerateFacade(f, c.baseElevation);
    double p[2][3], q[2][3];
    // The order is swapped on purpose: index 0 reads faces[1] (A) and index 1 reads faces[0] (D).
    // The choice of host below relies on this pairing.
    const bool found = isSet(faces[0]) && isSet(faces[1]) && readLineEntity(faces[1], p[0], q[0]) &&
                       readLineEntity(faces[0], p[1], q[1]);
    if (!found) {
        gcutPrintf("\nNon riesco più a trovare le linee delle facciate");
        return false;
    }
    // Distance in space from the insertion point to the closer end of face k.
    auto nearEnd = [&](int k) {
        return std::min(getDistance3d(c.insertionPoint, p[k]), getDistance3d(c.insertionPoint, q[k]));
    };
    const int host = nearEnd(1) < nearEnd(0) ? 1 : 0; // 0: the inner face A
    // Host 0 therefore maps to faces[1] and host 1 to faces[0]; equal distances fall to the inner
    // face. C and F only had their facades regenerated.
    copyName(c.hostEntity, faces[host ? 0 : 1]);
    copyName(c.hostEntity2, faces[host ? 1 : 0]);
    return placeAtWallCorner(c) >= 1;
}

// A missing element and a failed placement on it give the same message and the same false, and the
// caller rolls back in both cases.
bool refindRoofElement(ParObjContext& c, const ads_name object)
{
    ads_name element{0, 0};
    eraseFaldaOpeningObject(object, element);
    if (!isSet(element)) {
        gcutPrintf("\nNon riesco più a trovare l'elemento di copertura");
        return false;
    }
    copyName(c.hostEntity, element);
    if (placeOnRoofPlane(c) >= 1) return true;
    gcutPrintf("\nNon riesco più a trovare l'elemento di copertura");
    return false;
}

// Erases an object that the class's own erase left standing.
void eraseIfAlive(const ads_name object)
{
    OdDbObjectId id;
    OdDbObject* o = nullptr;
    if (gcdbGetObjectId(id, object) != eOk || id.openObject(o, OdDb::kForRead) != eOk || !o) return;
    // gcdbEntDel toggles: called on an entity already erased, it would bring it back. The object
    // is also closed before the call, since an entity still open for reading cannot be erased.
    const bool alive = !o->isErased();
    o->close();
    if (alive) gcdbEntDel(object);
}

} // namespace

namespace {

// The order is fixed: file, VAR, class, TIPO, with the class derived once the variables have been
// read. Contexts that already hold a definition file skip the loading, so the sections can be read
// again from it.
bool readDefinitionSections(ParObjContext& c, bool takeDefaults, SectionErrorWording wording)
{
    const char* name = c.definitionName.c_str();
    const bool nameFirst = wording == SectionErrorWording::kNameFirst;
    if (!c.definitionFile) {
        const int loaded = loadDefinitionFile(c, c.definitionName);
        // Only a result of 0 is reported here as a file not found; other results than 1 fail
        // without a message from this function.
        if (loaded == 0) gcutPrintf("\n%s(.txt) !%s", name, "Non trovo il file di definizione dell'oggetto");
        if (loaded != 1) return false;
    }
    // A nonzero result is the number shown in brackets after VAR in the message.
    if (const int n = readVarSection(takeDefaults, c); n != 0) {
        if (nameFirst)
            gcutPrintf("\n%s: VAR(%d) %s", name, n, kSyntaxError);
        else
            gcutPrintf("\n%s: VAR(%d)", kSyntaxError, n);
        return false;
    }
    deriveObjectClass(c);
    // Read again, the section replaces what an earlier reading left.
    c.typologies.clear();
    if (readTipoSection(c) == -1) {
        if (nameFirst)
            gcutPrintf("\n%s: TIPO %s", name, kSyntaxError);
        else
            gcutPrintf("\n%s: TIPO", kSyntaxError);
        return false;
    }
    return true;
}

} // namespace

bool loadDefinitionSections(ParObjContext& c, bool takeDefaults, SectionErrorWording wording)
{
    if (readDefinitionSections(c, takeDefaults, wording)) return true;
    // Without a usable definition the command cannot do its work (a script stops there).
    gcedFailCommand();
    return false;
}

// The class decides which erase function is called, because each one repairs its own kind of host.
// The function has its own journal, so a failed search is undone here and the caller has no
// rollback to do.
int refindHostAfterRemoval(ParObjContext& c, const ads_name entity)
{
    DrawingJournal journal;
    bool found = true;
    switch (c.objectClass) {
    case 11:
        found = refindStraightWall(c, entity);
        break;
    case 12:
        found = refindCurvedWall(c, entity);
        break;
    case 14:
    case 15: {
        // The symbol values are updated while the object still stands. The element returned by the
        // erase is not used, so these classes cannot fail for want of a host.
        updateStairSymbolValues(c);
        ads_name element{0, 0};
        eraseFaldaOpeningObject(entity, element);
        break;
    }
    case 17:
        erasePilastroAndRejoinWallLines(entity);
        break;
    case 18:
        found = refindCorner(c, entity);
        break;
    case 19:
    case 48:
        found = refindRoofElement(c, entity);
        break;
    default:
        break;
    }
    if (!found) {
        // The object stands again in walls and roofs as they were.
        journal.rollback();
        return 0;
    }
    // Classes that fall to the default branch have erased nothing so far, so it is this call that
    // removes their object.
    eraseIfAlive(entity);
    return 1;
}

// Must run while the old entity still exists: the schedule, handrail and other stored data are
// read from it. The old context is changed as well, since its handrail pieces are moved out;
// replaceParObjs restores it before the next object.
void copyPlacementToNewContext(ParObjContext& n, ParObjContext& o, const ads_name entity)
{
    n.only3D = o.only3D;
    n.mirrored = o.mirrored;
    n.baseElevation = o.baseElevation;
    n.rotation = o.rotation;
    std::memcpy(n.extrusion, o.extrusion, sizeof n.extrusion);
    std::memcpy(n.insertionPoint, o.insertionPoint, sizeof n.insertionPoint);
    std::memcpy(n.scale, o.scale, sizeof n.scale);
    n.activeFixedPoint = o.activeFixedPoint;
    n.dimensionTextHeight = o.dimensionTextHeight;
    n.wallAlignment = o.wallAlignment;
    std::memcpy(n.pickPoint, o.pickPoint, sizeof n.pickPoint);
    n.handrailPieces = std::move(o.handrailPieces);
    o.handrailPieces.clear();

    // Variable 16 is 1 strictly between 0.24 and 1.24 pi, that is 43.2 and 223.2 degrees: a
    // rotation of 90 degrees gives 1, while 0 and 225 degrees give 0.
    setOrDeclare(n, 16, n.rotation > 0.24 * M_PI && n.rotation < 1.24 * M_PI ? 1.0 : 0.0);
    if (n.dimensionTextHeight > kSmallReal) setOrDeclare(n, 17, n.dimensionTextHeight);
    loadParaspecValues(n, entity);

    switch (n.objectClass) {
    case 11:
    case 12:
    case 18: {
        std::string family;
        int number = 0;
        readOpeningScheduleXdata(entity, family, number);
        // The family stored on the entity picks which three variables pass from the old object.
        // The comparison ignores case, and an empty or different family takes the second set.
        static constexpr int kWindow[] = {25, 27, 11100}, kOther[] = {11025, 11027, 11101};
        for (int v : equalsNoCase(family, "FINESTRE") ? kWindow : kOther) copyVariable(n, o, v);
        break;
    }
    case 14:
    case 15:
        for (int v : {11001, 11002, 11003}) copyVariable(n, o, v);
        break;
    case 19:
    case 47:
    case 48: {
        // The old variable 30 is kept and also added to the rotation: 0.5 with a turn of 0.25
        // becomes 0.75. A missing variable counts as 0 and leaves the rotation alone. Variable 16
        // was set above from the rotation without this turn.
        const double turn = valueOf(o, 30);
        setOrDeclare(n, 30, turn);
        n.rotation += turn;
        break;
    }
    case 20:
    case 27:
        loadHandrailData(n, entity);
        break;
    default:
        break;
    }
}

void replaceParObjs(ParObjContext& nc)
{
    AAR_LAYERC layers;
    loadLayerDefinitions(nc, layers);
    if (!loadDefinitionSections(nc, true)) return;
    const int newClass = nc.objectClass;
    nc.repeatInsertion = 0;

    gcutPrintf("\n%s", "Selezionare oggetti da sostituire");
    std::vector<OdDbObjectId> selected;
    if (selectObjects(selected) != RTNORM) return;
    std::vector<OdDbObjectId> objects;
    for (const OdDbObjectId& id : selected) {
        ads_name e;
        // Entities without a definition name in their xdata are dropped silently, so a loose
        // selection window does no harm.
        if (gcdbGetAdsName(e, id) == eOk && !definitionNameOf(e).empty()) objects.push_back(id);
    }
    if (objects.empty()) return;

    ads_name first;
    gcdbGetAdsName(first, objects.front());
    // The first object sets the old definition for the whole selection: its parameters fill the
    // dialog and the same context then loads every object.
    std::unique_ptr<ParObjContext> old = createParObjContext(definitionNameOf(first));
    old->askParametersAtPlacement = 0;
    old->mode = 2;
    fillSystemVariables(*old);
    if (!loadDefinitionSections(*old, false)) {
        freeParObjContext(old);
        return;
    }
    // Compared before the dialog and before the first erase, so a mismatch leaves the selected
    // objects as they were.
    if (old->objectClass != newClass) {
        freeParObjContext(old);
        gcutPrintf("\n%s", "Gli oggetti devono appartenere alla stessa classe");
        return;
    }
    // Taken before the first object is loaded, otherwise that object's values would show through
    // wherever a later one stores none.
    const ContextState oldClean(*old);
    ParObjRecord firstRecord;
    firstRecord.objectClass = 0;
    if (loadContextFromParObjInsert(*old, first, firstRecord, false) != 1) {
        gcutPrintf("\nOggetto %s non leggibile: nessun oggetto sostituito", handleOf(first).c_str());
        freeParObjContext(old);
        return;
    }
    // Taken from the snapshot because *old has meanwhile been written by the load.
    const std::string oldName = oldClean.definitionName;
    // Stair symbols keep the class they were inserted with.
    if (firstRecord.objectClass != nc.objectClass && (firstRecord.objectClass == 14 || firstRecord.objectClass == 15)) {
        nc.objectClass = nc.placementClass = firstRecord.objectClass;
        // Class 14 makes variable 4 a user parameter and reserves 5; class 15 does the reverse.
        // This has to precede the dialog, which is filled from nc, and the newClean snapshot.
        if (ParObjVariable* v5 = nc.variables.find(5)) v5->kind = firstRecord.objectClass == 14 ? kVarReserved : kVarUser;
        if (ParObjVariable* v4 = nc.variables.find(4)) v4->kind = firstRecord.objectClass == 14 ? kVarUser : kVarReserved;
    }

    ReplaceParameterRecord record;
    record.side = sideSwitch(*old);
    // Only user variables enter the record, so reserved ones are not offered as old parameters.
    for (const ParObjVariable& v : old->variables)
        if (v.kind == kVarUser)
            setVariable(v.number, kVarUser, v.main, v.type, v.description, v.value, v.text, 0, 0, record.variables);
    {
        CDlgSostituisci dlg;
        dlg.setNames(nc.definitionName, oldName);
        dlg.fillNewParameters(nc);
        dlg.fillOldParameters(record);
        if (dlg.DoModal() != IDOK) {
            freeParObjContext(old);
            return;
        }
        dlg.returnToRecord(record);
    }
    if (record.typologyChosen) nc.typologyName = record.typologyName;
    // Taken after the typology and the stair class are settled, so that each restore brings them
    // back too.
    const ContextState newClean(nc);

    int replaced = 0, refused = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The break is asked for from the second object on; objects already replaced stay
        // replaced.
        if (i > 0 && gcedUsrBrk()) break;
        ads_name e;
        if (gcdbGetAdsName(e, objects[i]) != eOk) continue;
        // Read now because the messages below may come after the entity has been erased; the same
        // holds for the block name.
        const std::string handle = handleOf(e);
        oldClean.restore(*old);
        newClean.restore(nc);
        ParObjRecord rec;
        // The first object's class is passed in here, where the first load started from 0; an
        // object the loader refuses is counted and left alone.
        rec.objectClass = firstRecord.objectClass;
        if (loadContextFromParObjInsert(*old, e, rec, false) != 1) {
            gcutPrintf("\nOggetto %s non sostituito: di un'altra classe o con dati illeggibili", handle.c_str());
            ++refused;
            continue;
        }
        old->definitionName = oldName;

        const std::string oldBlock = blockNameOf(e);
        // Opened before the removal, so the rollback after a failed generation brings back the old
        // object and its host as well as removing what was half drawn.
        DrawingJournal journal;
        copyPlacementToNewContext(nc, *old, e);
        if (refindHostAfterRemoval(nc, e) == 0) {
            gcutPrintf("\nOggetto %s non sostituito", handle.c_str());
            ++refused;
            continue;
        }
        // Applied after the host search, so the values chosen in the dialog win over those set by
        // the placement. A source number of -1 means the value in the record, the same for all
        // objects; any other number takes the value from the object at hand, so a node 25 with
        // source 27 gets that object's own variable 27. With no such source the target is
        // unchanged.
        for (const ParObjVariable& node : record.variables) {
            ParObjVariable* target = nc.variables.find(node.number);
            if (!target) continue;
            if (node.sourceNumber == -1) {
                target->value = node.value;
                target->text = node.text;
            } else if (const ParObjVariable* source = old->variables.find(node.sourceNumber)) {
                target->value = source->value;
                target->text = source->text;
            }
        }
        nc.keepPlacement = 1;
        double at[3];
        // Copied out so that the point passed to generateParObj does not alias the context it is
        // free to modify.
        std::memcpy(at, nc.pickPoint, sizeof at);
        if (generateParObj(nc, layers, at) != 1) {
            journal.rollback();
            gcutPrintf("\nOggetto %s non sostituito: il nuovo oggetto non si può generare, resta quello di prima",
                       handle.c_str());
            ++refused;
            continue;
        }
        // Only the old object drew its anonymous block: nothing else will ever erase it.
        purgeUnreferencedAnonymousBlock(oldBlock);
        ++replaced;
    }
    // The totals are printed only when at least one object was refused.
    if (refused) gcutPrintf("\nOggetti sostituiti: %d, non sostituiti: %d", replaced, refused);
    freeParObjContext(old);
}
