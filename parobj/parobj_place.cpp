/*
 * Finds the host of a parametric object and works out from it the rotation, the base elevation and
 * the numbered variables that the object's geometry depends on. The pick functions ask for the
 * host and store its name and the picked geometry in the ParObjContext; the place functions read
 * them back from there, so a host must be in the context before they can settle a place. Corners
 * and roof elements do both in one call. In the picking and placing functions 1 means done, and
 * other values tell the caller to stop, to keep what it has or to replace the object. Facades
 * found for wall faces are remembered per database and forgotten when its entities or tables
 * change.
 */
#include "parobj/parobj_place.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/object_codes.h"
#include "parobj/parobj_input.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_regen.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "roofs/falda.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_neighbourhood.h"

namespace {

// Settings items read here.
constexpr int kItemSdistQuote = 21;
constexpr int kItemSposyQuote = 22;
constexpr int kItemSdistQuoteP = 23;
constexpr int kItemSposyQuoteP = 24;
constexpr int kItemSuffissoPorta = 116;
constexpr int kItemSuffissoFines = 117;
constexpr int kItemProgressivaNum = 201;
constexpr int kItemProgressivaLet = 235;
constexpr int kItemSetOriginAperQu = 322;

constexpr double kTiny = kGeomEpsilon; // 2^-23

constexpr const char* kMsgOverlapping = "\nCi sono linee sovrapposte, usare EDFAUDIT";
constexpr const char* kMsgNoOtherFace = "Non si riesce ad individuare l'altra facciata del muro";
constexpr const char* kMsgAlignment = "Selezionare la facciata di allineamento oppure Invio per mezzeria:";
constexpr const char* kMsgNoArcs = "\nNon ci sono archi validi nei layer dei muri";
constexpr const char* kMsgArcTooFine = "\nApprossimazione muro curvo troppo alta";
constexpr const char* kMsgNoHandrailData = "\nLa scala non ha informazioni sufficienti per il corrimano";
constexpr const char* kMsgNoStairSide = "\nDal punto selezionato non è possibile riconoscere un lato di una rampa";
constexpr const char* kMsgNoStairCorner = "\nLa scala selezionata non ha informazioni per creare l'angolo del corrimano";
constexpr const char* kMsgBadAccessoryHost = "\nOggetto selezionato non valido";
constexpr const char* kMsgCornerWallsMissing =
    "\nNell'angolo non si trovano le facce di entrambi i muri: oggetto non inserito";
constexpr const char* kMsgNoRoofElement = "\nL'oggetto selezionato non è un elemento di copertura";
constexpr const char* kMsgNotRoofElement = "\nL'elemento di copertura selezionato non ha dati validi";
constexpr const char* kMsgVerticalRoofPlane = "\nL'elemento di copertura selezionato è verticale: oggetto non inserito";

// The four texts of one picker: previous position, end of a repetition, plain, with keywords.
struct PickerPrompts {
    const char* confirm;
    const char* end;
    const char* plain;
    const char* withKeywords;
};

constexpr PickerPrompts kCurvedWallPrompts = {
    "\nSelezionare l'arco della facciata interna del muro curvo o Invio per confermare la posizione precedente:",
    "\nSelezionare l'arco della facciata interna del muro curvo oppure Invio per terminare:",
    "\nSelezionare l'arco della facciata interna del muro curvo:",
    "\nSelezionare l'arco della facciata interna del muro curvo o [Parametri/Sostituisci]:"};
constexpr PickerPrompts kCornerPrompts = {
    "\nSelezionare una delle due linee che forma l'angolo o Invio per confermare la posizione precedente:",
    "\nSelezionare una delle due linee che forma l'angolo oppure Invio per terminare:",
    "\nSelezionare una delle due linee che forma l'angolo:",
    "\nSelezionare una delle due linee che forma l'angolo o [Parametri/Sostituisci]:"};
constexpr PickerPrompts kStairSidePrompts = {
    "\nSelezionare il lato della rampa alla quale applicare il corrimano o Invio per confermare la posizione "
    "precedente:",
    "\nSelezionare il lato della rampa alla quale applicare il corrimano oppure Invio per terminare:",
    "\nSelezionare il lato della rampa alla quale applicare il corrimano:",
    "\nSelezionare il lato della rampa alla quale applicare il corrimano o [Parametri/Sostituisci]:"};
constexpr PickerPrompts kStairCornerPrompts = {
    "\nSelezionare l'angolo della scala dove inserire l'elemento ad angolo del corrimano o Invio per confermare la "
    "posizione precedente:",
    "\nSelezionare la scala dove inserire l'elemento ad angolo del corrimano oppure Invio per terminare:",
    "\nSelezionare la scala dove inserire l'elemento ad angolo del corrimano",
    "\nSelezionare la scala dove inserire l'elemento ad angolo del corrimano o [Parametri/Sostituisci]"};
constexpr PickerPrompts kRoofElementPrompts = {
    "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto o Invio per confermare la posizione "
    "precedente:",
    "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto oppure Invio per terminare:",
    "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto:",
    "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto oppure Invio per terminare o "
    "[Parametri/Sostituisci]:"};
constexpr PickerPrompts kAccessoryPrompts = {
    "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per non cambiare:",
    "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per terminare:",
    "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per inserimento libero:",
    "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per inserimento libero o "
    "[Parametri/Sostituisci]:"};

// The prompt tells the user what Enter will do, so it follows the same cases as emptyAnswer:
// confirm in modify mode, finish in a repetition. With repetitions counted from 0, keywordsAllowed
// is true exactly where the text with keywords is returned; change the two together, or the prompt
// offers words the input refuses.
const char* promptFor(const ParObjContext& c, int repetition, const PickerPrompts& p)
{
    if (c.mode != 0) return p.confirm;
    if (repetition > 0) return p.end;
    return c.askParametersAtPlacement ? p.withKeywords : p.plain;
}
bool keywordsAllowed(const ParObjContext& c, int repetition)
{
    return c.mode == 0 && repetition == 0 && c.askParametersAtPlacement;
}

// The host's ERRNO, reset for the next call.
int takeErrno()
{
    // Reading also clears the variable, so the cause of one failed pick cannot be mistaken for
    // that of a later one.
    const int e = sysVarInt("ERRNO");
    setSysVarInt("ERRNO", 0);
    return e;
}

enum class Pick { kEntity, kEmpty, kCancel, kReplace };

// One entity pick with the picker's prompt: a miss asks again, "Parametri" opens the
// parameter dialog and asks again, "Sostituisci" gives kReplace.
Pick pickHost(ParObjContext& c, int repetition, const PickerPrompts& prompts, ads_name entity, double* point)
{
    const char* prompt = promptFor(c, repetition, prompts);
    const bool keywords = keywordsAllowed(c, repetition);
    for (;;) {
        // gcedInitGet holds for the next input call alone, so it has to be repeated on each turn
        // of the loop, also after the parameter dialog has been opened.
        gcedInitGet(0, keywords ? kPlacementKeywords : nullptr);
        const int rc = gcedEntSel(prompt, entity, point);
        if (rc == RTNORM) {
            takeErrno();
            return Pick::kEntity;
        }
        if (rc == RTCAN) return Pick::kCancel;
        if (rc == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            if (placementKeywordEndsPick(c, kw)) return Pick::kReplace;
            continue;
        }
        // gcedEntSel does not tell a click on nothing from Enter by its return code; ERRNO 7 marks
        // the missed pick. Without this test a slip of the mouse would count as an empty answer
        // and could end the insertion.
        if (takeErrno() == 7) continue;
        return Pick::kEmpty;
    }
}

// What an empty answer means for the pickers that insist on a host the first time: 0 in
// modify mode, -1 in a repetition, and "ask again" (1) in the first insertion.
int emptyAnswer(const ParObjContext& c, int repetition)
{
    if (c.mode != 0) return 0;
    return repetition > 0 ? -1 : 1;
}

// A pick for the pickers that insist on a host the first time: 1 an entity picked, else the
// picker's answer (-1, 0 or kParObjReplaceChosen); Enter in the first insertion asks again.
int pickRequiredHost(ParObjContext& c, int repetition, const PickerPrompts& prompts, ads_name entity, double* point)
{
    for (;;) {
        const Pick p = pickHost(c, repetition, prompts, entity, point);
        if (p == Pick::kEntity) return 1;
        if (p == Pick::kCancel) return -1;
        if (p == Pick::kReplace) return kParObjReplaceChosen;
        const int e = emptyAnswer(c, repetition);
        if (e != 1) return e;
    }
}

// Two zeros stand for no entity. Names are therefore started at {0, 0}, and a search that finds
// nothing leaves them recognisable as empty.
bool hasEntity(const ads_name e) { return e[0] != 0 || e[1] != 0; }
bool sameEntity(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }
void copyName(ads_name to, const ads_name from)
{
    to[0] = from[0];
    to[1] = from[1];
}
bool sameName(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }

// Brings an angle into the range from 0 up to but not including a full turn. fmod keeps the sign
// of its argument, so -90 degrees stays -90 and becomes 270 by the addition. The last test catches
// a tiny negative angle whose sum with 2 pi rounds to 2 pi itself.
double normalAngle(double a)
{
    const double two = 2.0 * gPi;
    a = std::fmod(a, two);
    if (a < 0.0) a += two;
    if (a >= two) a -= two;
    return a;
}

// A number the definition does not declare is passed over without a message, so callers can offer
// values that only some definitions use.
void setIfDeclared(ParObjContext& c, int n, double v)
{
    if (ParObjVariable* var = findVariable(n, c.variables)) var->value = v;
}

double setupReal(int item)
{
    double v = 0.0;
    return getSetupReal(item, v) ? v : 0.0;
}

// The wall thickness into $1 and, by the digits of SETORIGIN_APERQU, into the dimension
// positions of windows (units) and doors (tens).
void applyThickness(ParObjContext& c, double thickness)
{
    // Without $1 the positions take no thickness.
    if (ParObjVariable* v = findVariable(1, c.variables))
        v->value = thickness;
    else
        thickness = 0.0;
    // With 10 the units digit is 0 and the tens digit 1, so only the door positions are set; 11
    // sets both pairs and 0 neither. For a thickness of 30 and a stored door position of 50,
    // $11025 becomes 80.
    int origin = 10;
    if (!getSetupShort(kItemSetOriginAperQu, origin)) origin = 10;
    if (origin % 10 != 0) {
        setIfDeclared(c, 25, setupReal(kItemSposyQuote) + thickness);
        setIfDeclared(c, 27, setupReal(kItemSdistQuote) + thickness);
    }
    if ((origin / 10) % 10 != 0) {
        setIfDeclared(c, 11025, setupReal(kItemSposyQuoteP) + thickness);
        setIfDeclared(c, 11027, setupReal(kItemSdistQuoteP) + thickness);
    }
}

// The selection of one entity type on the wall layers of a level, freed on scope exit.
class WallSelection {
public:
    WallSelection(const char* type, double level) { ok_ = selectOnWallLayers(type, ss_, level, true) == 1; }
    ~WallSelection()
    {
        if (ok_) gcedSSFree(ss_);
    }
    // The object owns its selection set; a copy would release the same set a second time.
    WallSelection(const WallSelection&) = delete;
    WallSelection& operator=(const WallSelection&) = delete;
    bool ok() const { return ok_; }
    void drop(const ads_name e)
    {
        if (ok_ && hasEntity(e)) gcedSSDel(e, ss_);
    }
    template <class Fn>
    void forEach(Fn&& fn) const
    {
        if (ok_) forEachSetMember(ss_, fn);
    }

private:
    ads_name ss_{0, 0};
    bool ok_ = false;
};

// The nearest of the LINEs crossed by the segment through `point` square to a-b, reaching
// `reach` on each side; its distance (infinity when none) and the crossing point. Ties go to the
// first met.
template <class Lines>
double nearestCrossingIn(Lines&& forEachLine, const GeomPoint& a, const GeomPoint& b, const GeomPoint& point, double reach,
                         ads_name found, double* crossing)
{
    const std::array<GeomPoint, 2> ends = offsetPointBothSides(a, b, point, reach);
    // Infinity is what the caller gets when nothing is crossed. `found` and `crossing` are then
    // left as they were, so the distance has to be tested before either is used.
    double best = HUGE_VAL;
    forEachLine([&](const ads_name e) {
        GeomPoint s, t, x;
        if (!readLineEntity(e, s.data(), t.data())) return;
        // The cut is made with a segment that reaches `reach` to each side of the point, so a LINE
        // farther away does not count as crossed. With LINEs at 30 and 45 the one at 30 is kept,
        // whatever the order they come in.
        if (!intersectLines2d(ends[0], ends[1], s, t, x, gGeTol, 1)) return;
        const double d = getDistance2d(point, x);
        if (d < best) {
            best = d;
            copyName(found, e);
            copyPoint(crossing, x);
        }
    });
    return best;
}

// The same among the wall LINEs of the level but the host. Those near the segment come in the
// storey selection's order, so they give its answer; only when none is crossed is the storey
// asked, for its answer and its message. -1 without wall LINEs at the level.
double nearestCrossingWallLine(const ads_name host, double level, const GeomPoint& a, const GeomPoint& b,
                               const GeomPoint& point, double reach, ads_name found, double* crossing)
{
    const std::array<GeomPoint, 2> ends = offsetPointBothSides(a, b, point, reach);
    PlanBox near;
    near.add(ends[0]);
    near.add(ends[1]);
    near.grow(planReach(0.0) + gGeTol[0]);
    const EntityNames names = wallLinesNear(level, near);
    const double best = nearestCrossingIn(
        [&](auto&& fn) {
            for (const auto& [n0, n1] : names) {
                const ads_name e{n0, n1};
                // The point lies on the host, so the host itself would be crossed at distance 0
                // and beat every real opposite face.
                if (!sameEntity(e, host)) fn(e);
            }
        },
        a, b, point, reach, found, crossing);
    if (best <= reach) return best;
    WallSelection lines("LINE", level);
    // Callers must test for a negative result first: it means there was nothing to search.
    // Infinity, which is above any reach, means there were LINEs but none was crossed.
    if (!lines.ok()) return -1;
    lines.drop(host);
    return nearestCrossingIn([&](auto&& fn) { lines.forEach(fn); }, a, b, point, reach, found, crossing);
}

// The facades found since the drawing's entities and tables last changed: the host's faces are
// asked for again when the place is settled, and a facade runs as far as its row of walls does.
// The settings objects that reading the storey's height opens for write change nothing the
// key does not hold.
class FacadeMemo final : public EntityChangeWatch {
public:
    explicit FacadeMemo(OdDbDatabase* db) : EntityChangeWatch(db) {}
    bool fillsWhenMade() const override { return false; }
    void objectAppended(const OdDbDatabase*, const OdDbObject* o) override { forgetFor(o); }
    void objectReAppended(const OdDbDatabase*, const OdDbObject* o) override { forgetFor(o); }
    void objectUnAppended(const OdDbDatabase*, const OdDbObject* o) override { forgetFor(o); }
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override { forgetFor(o); }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool) override { forgetFor(o); }

    // What the facade depends on besides the drawing's objects.
    struct Key {
        int64_t line[2];
        double level, storeyHeight, joinTolerance, tolerance;
        int marcapiano;
        std::vector<std::string> wallLayers;
        // The numbers are compared exactly. The slightest difference in a height or tolerance
        // gives a new search, which costs time but cannot return a facade built with other
        // settings.
        bool operator==(const Key&) const = default;
    };
    struct Found {
        Key key;
        // False is remembered as well, so a face without a facade is not searched again while the
        // drawing stays the same.
        bool facade;
        GeomPoint first, second;
        bool firstFace;
        double firstTaper;
    };
    // The pointer leads into the vector and is good only until the next keep() or drawing change;
    // facadeOfLine copies the entry at once.
    const Found* find(const Key& k) const
    {
        for (const Found& f : found_)
            if (f.key == k) return &f;
        return nullptr;
    }
    void keep(Found f)
    {
        // A place asks for the two faces of one wall; a few more cover a wall picked again.
        if (found_.size() >= 8) found_.erase(found_.begin());
        // The oldest entry has made room before this, so the list does not grow beyond eight.
        found_.push_back(std::move(f));
    }

private:
    void forgetFor(const OdDbObject* o)
    {
        // Everything is dropped, not just the entry of the changed line, because a facade depends
        // on the neighbouring walls too and a new one may lengthen it. Objects that are neither
        // entities nor table records leave the memo alone.
        if (o->isKindOf(OdDbEntity::desc()) || o->isKindOf(OdDbSymbolTableRecord::desc())) found_.clear();
    }
    std::vector<Found> found_;
};

EntityWatches<FacadeMemo>& facadeMemos()
{
    static EntityWatches<FacadeMemo> all;
    return all;
}

// The ends of the facade of a face LINE at a level, oriented like the face, and the
// inclination of its first face; false without a facade.
bool facadeOfLine(const ads_name line, double level, const GeomPoint& faceStart, const GeomPoint& faceEnd,
                  std::array<GeomPoint, 2>& ends, double& inclination)
{
    CFACCIATE graph;
    graph.floorLevel = level;
    // The storey data go into the graph first and from there into the key, so that the key holds
    // the very values the search works with.
    graph.storeyHeight = getStoreyHeightAtLevel(level);
    graph.marcapiano = getStoreyMarcapianoAtLevel(level);
    OdDbDatabase* db = getWorkingDatabase();
    FacadeMemo* memo = db ? &facadeMemos().of(db) : nullptr;
    FacadeMemo::Key key{};
    key.line[0] = line[0], key.line[1] = line[1];
    key.level = level, key.storeyHeight = graph.storeyHeight, key.joinTolerance = graph.joinTolerance;
    key.tolerance = gTolerance, key.marcapiano = graph.marcapiano;
    key.wallLayers = wallLayerNamesOfLevel(level);
    FacadeMemo::Found found{key, false, {}, {}, false, 0.0};
    if (const FacadeMemo::Found* known = memo ? memo->find(key) : nullptr) {
        found = *known;
    } else {
        if (Facciata* f = graph.buildFacadeOfLine(line)) {
            found.facade = true;
            found.first = f->first;
            found.second = f->second;
            found.firstFace = f->faces != nullptr;
            found.firstTaper = f->faces ? f->faces->taper : 0.0;
            // The list belongs to this function. The ends and the taper were copied out above, so
            // nothing refers to it once it is freed.
            freeFacciataList(f);
        }
        if (memo) memo->keep(found);
    }
    if (!found.facade) return false;
    ends = {found.first, found.second};
    // The facade may run against the face. A negative cosine means their directions differ by more
    // than 90 degrees, and swapping the ends makes them agree, which placeInStraightWall relies on
    // when it pairs the ends of both faces.
    if (std::cos(getAngleBetweenDirections(faceStart, faceEnd, ends[0], ends[1])) < 0.0) swapPoints(ends[0], ends[1]);
    inclination = 0.0;
    // The taper is a horizontal offset over the storey height: 10 over 300 gives asin(0.0333),
    // about 1.9 degrees. The clamp keeps asin defined when the taper exceeds the height; without a
    // face or a height the inclination stays 0.
    if (found.firstFace && graph.storeyHeight > 0.0)
        inclination = std::asin(std::clamp(found.firstTaper / graph.storeyHeight, -1.0, 1.0));
    return true;
}

// a-b turned so that the sweep from its direction to `angle` has a non-negative cosine.
void orientAlong(double (&a)[3], double (&b)[3], double angle)
{
    // A line running at 180 degrees with an angle of 10 gives a sweep of 190, whose cosine is
    // negative: the ends are swapped and the line runs at 0.
    if (std::cos(getCcwSweep(getAngle2d(a, b), angle)) < 0.0) std::swap(a, b);
}

// The items of an application in an entity's list, from its 1001.
const resbuf* appItems(resbuf* list, const char* app)
{
    const resbuf* r = findXdataApp(list, app);
    return r ? r->rbnext : nullptr;
}

// The stair's scale and rotation, and its handrail records in the order of the xdata.
struct StairData {
    GeomPoint scale{1.0, 1.0, 1.0};
    double rotation = 0.0;
    std::vector<HandrailPiece> pieces;
};

bool readStairData(const ads_name stair, StairData& out)
{
    OdRbList list(getEntityXdata(stair, kAppDatiCManoScala));
    if (!list) return false;
    // The entity's own groups come before the -3 that opens the xdata: 41 to 43 are the scales and
    // 50 the rotation. A group that is absent leaves the default, 1 for a scale and 0 for the
    // rotation.
    for (const resbuf* r = list.get(); r && r->restype != -3; r = r->rbnext) {
        if (r->restype == 41) out.scale[0] = r->resval.rreal;
        if (r->restype == 42) out.scale[1] = r->resval.rreal;
        if (r->restype == 43) out.scale[2] = r->resval.rreal;
        if (r->restype == 50) out.rotation = r->resval.rreal;
    }
    const resbuf* r = appItems(list.get(), kAppDatiCManoScala);
    if (!r) return false;
    while (r && r->restype != 1001) {
        if (!(r->restype == 1002 && r->resval.rstring && std::strcmp(r->resval.rstring, "{") == 0)) {
            r = r->rbnext;
            continue;
        }
        std::vector<double> reals;
        std::vector<GeomPoint> points;
        // Stops at any 1002, closing or opening, without stepping over it. The outer loop then
        // looks at that item again, so a brace opened inside a group starts a group of its own.
        for (r = r->rbnext; r && r->restype != 1001 && r->restype != 1002; r = r->rbnext) {
            if (r->restype == 1040) reals.push_back(r->resval.rreal);
            if (r->restype == 1010 || r->restype == 1011) points.push_back(r->resval.rpoint);
        }
        // A group short of its values is no side.
        if (reals.size() >= 7 && points.size() >= 4) {
            HandrailPiece h;
            h.value1 = reals[0];
            h.value2 = reals[1];
            h.value3 = reals[2];
            // The reals are not stored in the order of the field names: the fourth goes to value6,
            // the fifth to value4 and the sixth to value5.
            h.value6 = reals[3];
            h.value4 = reals[4];
            // Reduced to a flag that pointOnSide reads: 0 for a straight side, 1 for one tested by
            // its distance from point3.
            h.value5 = std::fabs(reals[5]) >= gTolerance ? 1.0 : 0.0;
            // A stair mirrored in X has a scale of -1 there, which turns a rotation of 0.5 into
            // -0.5.
            h.rotation = reals[6] * out.scale[0];
            copyPoint(h.basePoint, points[0]);
            // The three points are counted from the end of the group, the base point from its
            // start. With four points they are the second, third and fourth; with six, the last
            // three, and those between are skipped.
            copyPoint(h.point1, points[points.size() - 3]);
            copyPoint(h.point2, points[points.size() - 2]);
            copyPoint(h.point3, points[points.size() - 1]);
            out.pieces.push_back(h);
        }
    }
    return true;
}

// The stair picked with the picker's prompts: 1 with its data read, its scale taken into the
// context and the picked point; otherwise the picker's answer.
int pickStair(ParObjContext& c, int repetition, const PickerPrompts& prompts, double* pt, StairData& s)
{
    ads_name stair{0, 0};
    if (const int r = pickRequiredHost(c, repetition, prompts, stair, pt); r != 1) return r;
    if (!readStairData(stair, s)) {
        gcutPrintf("%s", kMsgNoHandrailData);
        return -1;
    }
    // The context is touched only after the stair's data were read, so a stair refused for lack of
    // data leaves the earlier host and scale in place.
    copyName(c.hostEntity, stair);
    copyPoint(c.scale, s.scale);
    c.mirrored = s.scale[0] < 0.0 ? 1 : 0;
    return 1;
}

// Whether the point (its z put on the side's plane) lies on the side.
bool pointOnSide(const HandrailPiece& h, const GeomPoint& picked)
{
    double a, b, cc, d;
    if (!getPlaneThroughPoints(h.point1, h.point2, h.point3, a, b, cc, d) || std::fabs(cc) < kTiny) return false;
    // The picked height is replaced by that of the side's plane, z = -(ax + by + d) / c, so only
    // the plan position decides. For the level plane 0, 0, 1, -10 this gives z = 10. A vertical
    // plane has no such height and was refused above.
    GeomPoint p{picked[0], picked[1], -(a * picked[0] + b * picked[1] + d) / cc};
    if (h.value5 == 0.0) return isPointOnSegment(p, h.point1, h.point2);
    return std::fabs(getDistance2d(p, h.point3) - std::fabs(h.value4)) < gTolerance;
}

} // namespace

// True only for "Sostituisci". "Parametri" runs the dialog, which works on the context, and
// returns false like an unknown word, so that the caller asks for its pick again.
bool placementKeywordEndsPick(ParObjContext& c, const std::string& keyword)
{
    if (equalsNoCase(keyword, "Sostituisci")) return true;
    if (equalsNoCase(keyword, "Parametri")) runParObjDialog(0, c);
    return false;
}

// ---- straight walls ---------------------------------------------------------------------------

int placeInStraightWall(ParObjContext& c, const double* point)
{
    const double unit = parObjUnitFactor();
    // The opposite face is looked for just once. The end of this function sets hostFacesKnown, and
    // a later call then works from the stored hostEntity2 and secondLine, without a search or a
    // question, and only derives the values again.
    if (!c.hostFacesKnown && hasEntity(c.hostEntity)) {
        ads_name other{0, 0};
        GeomPoint crossing;
        const double reach = 1000.0 * unit;
        const double best = nearestCrossingWallLine(c.hostEntity, c.baseElevation, c.hostLines[4], c.hostLines[5],
                                                    c.pickPoint, reach, other, crossing.data());
        if (best < 0) return -1;
        if (best > reach) {
            gcutPrintf("\n%s", kMsgNoOtherFace);
            return -1;
        }
        // A crossing at distance 0 is another LINE lying on the host. It would give a wall without
        // thickness and no direction across it, so the rotation below could not be found.
        if (best < kTiny) {
            gcutPrintf("%s", kMsgOverlapping);
            return -1;
        }
        copyName(c.hostEntity2, other);
        // The direction from the picked point to the other face, less a right angle, runs along
        // the wall. With the other face straight up, at 90 degrees, the rotation is 0.
        c.rotation = normalAngle(getAngle2d(c.pickPoint, crossing) - 0.5 * gPi);
        if (!readLineEntity(c.hostEntity2, c.secondLine[0], c.secondLine[1])) return -1;
        // The alignment matters only when the faces are not parallel: with a taper of 0 the three
        // choices further down give the same rotation and the same variables. A caller that passes
        // a point is not interrupted by the question.
        if (!point && !areSegmentsParallel(c.hostLines[4], c.hostLines[5], c.secondLine[0], c.secondLine[1])) {
            for (;;) {
                ads_name picked;
                GeomPoint pt;
                const int rc = gcedEntSel((std::string("\n") + kMsgAlignment).c_str(), picked, pt.data());
                if (rc == RTCAN) return -1;
                if (rc != RTNORM) {
                    if (takeErrno() == 7) continue;
                    // Enter chooses the middle between the faces. A click on nothing asks again,
                    // while picking an entity that is neither face leaves the alignment already in
                    // the context.
                    c.wallAlignment = 2;
                    break;
                }
                takeErrno();
                if (sameName(picked, c.hostEntity2))
                    c.wallAlignment = 1;
                else if (sameName(picked, c.hostEntity))
                    c.wallAlignment = 0;
                break;
            }
        }
    }
    if (!hasEntity(c.hostEntity) || !hasEntity(c.hostEntity2)) return 0;

    // Cuts the second face with the square to the host through the picked point, so that the
    // rotation follows the stored faces also when the search above was skipped. If the two lines
    // do not meet, the rotation stays as it is.
    const std::array<GeomPoint, 2> ends = offsetPointBothSides(c.hostLines[4], c.hostLines[5], c.pickPoint, 100.0);
    GeomPoint foot;
    if (intersectInfiniteLines(ends[0], ends[1], c.secondLine[0], c.secondLine[1], foot))
        c.rotation = normalAngle(getAngle2d(c.pickPoint, foot) - 0.5 * gPi);

    // Both faces must run the same way before the angle between them is measured; two parallel
    // faces drawn in opposite directions would otherwise show a taper of half a turn instead of 0.
    orientAlong(c.hostLines[4], c.hostLines[5], c.rotation);
    orientAlong(c.secondLine[0], c.secondLine[1], c.rotation);
    double taper = getAngleBetweenDirections(c.hostLines[4], c.hostLines[5], c.secondLine[0], c.secondLine[1]);
    // Makes the taper a signed angle: 350 degrees becomes -10.
    if (taper > 0.5 * gPi) taper -= 2.0 * gPi;

    double hostLean = 0.0, otherLean = 0.0;
    std::array<GeomPoint, 2> facade;
    // The facade can run farther than the picked LINE, along the whole row of walls. Where none is
    // found, the face's own ends serve and its inclination is 0.
    if (facadeOfLine(c.hostEntity, c.baseElevation, c.hostLines[4], c.hostLines[5], facade, hostLean)) {
        copyPoint(c.hostLines[0], facade[0]);
        copyPoint(c.hostLines[1], facade[1]);
    } else {
        copyPoint(c.hostLines[0], c.hostLines[4]);
        copyPoint(c.hostLines[1], c.hostLines[5]);
        hostLean = 0.0;
    }
    if (facadeOfLine(c.hostEntity2, c.baseElevation, c.secondLine[0], c.secondLine[1], facade, otherLean)) {
        copyPoint(c.hostLines[2], facade[0]);
        copyPoint(c.hostLines[3], facade[1]);
    } else {
        copyPoint(c.hostLines[2], c.secondLine[0]);
        copyPoint(c.hostLines[3], c.secondLine[1]);
        otherLean = 0.0;
    }
    setReservedValue(c, 10018, hostLean);
    setReservedValue(c, 10019, otherLean);

    // The sign goes only into the object's variables, since mirroring reverses the sense of angles
    // inside the object. The rotation belongs to the drawing and takes the taper as measured.
    const double s = c.mirrored ? -1.0 : 1.0;
    // Shares the taper between $18 and $19 and turns the object to match. For 4 degrees,
    // unmirrored: alignment 0 gives 4 and 0 with the rotation unchanged, 1 gives 0 and 4 with the
    // rotation 4 more, and the middle gives 2 and 2 with the rotation 2 more.
    switch (c.wallAlignment) {
    case 0:
        setReservedValue(c, 18, s * taper);
        setReservedValue(c, 19, 0.0);
        break;
    case 1:
        setReservedValue(c, 18, 0.0);
        setReservedValue(c, 19, s * taper);
        c.rotation += taper;
        break;
    default:
        setReservedValue(c, 18, s * taper / 2.0);
        setReservedValue(c, 19, s * taper / 2.0);
        c.rotation += taper / 2.0;
        break;
    }

    // The thickness is measured square to the final rotation, so this has to follow the switch.
    // The 100 only fixes a direction, because the lines are treated as infinite.
    const GeomPoint towards = getPolarPoint(c.pickPoint, c.rotation + 0.5 * gPi, 100.0);
    if (intersectInfiniteLines(c.pickPoint, towards, c.secondLine[0], c.secondLine[1], foot))
        applyThickness(c, getDistance2d(c.pickPoint, foot));

    c.rotation = normalAngle(c.rotation);
    setReservedValue(c, 16, sideFlag(11, c.rotation, c.mirrored != 0));
    c.hostFacesKnown = 1;
    return 1;
}

// ---- curved walls -----------------------------------------------------------------------------

int pickCurvedWallHost(ParObjContext& c, int repetition)
{
    const char* prompt = promptFor(c, repetition, kCurvedWallPrompts);
    const bool keywords = keywordsAllowed(c, repetition);
    ads_name host{0, 0};
    double level = 0.0, picked[3] = {0, 0, 0};
    for (;;) {
        std::string kw;
        const int rc = pickWallFaceNearPoint("ARC", prompt, host, level, false, keywords ? kPlacementKeywords : nullptr,
                                             picked, &kw);
        // The answers as used here: 1 a wall arc, -2 the end of the command, -1 a keyword, -3
        // Enter. Other values fall through and ask again, as Enter does in a first insertion.
        if (rc == 1) break;
        if (rc == -2) return -1;
        if (rc == -1) {
            if (placementKeywordEndsPick(c, kw)) return kParObjReplaceChosen;
            continue;
        }
        if (rc == -3) {
            const int e = emptyAnswer(c, repetition);
            if (e != 1) return e;
        }
        // Not a wall arc: ask again.
    }
    ArcRecord hostArc;
    if (!readArcEntity(host, &hostArc)) return -1;
    copyName(c.hostEntity, host);
    c.baseElevation = level;
    copyPoint(c.pickPoint, picked);
    // The object is inserted at the centre of the arc, and its place along the wall is given by
    // the rotation alone.
    copyPoint(c.insertionPoint, hostArc.center);

    ads_name best{0, 0};
    double bestDiff = HUGE_VAL;
    auto consider = [&](const ads_name e) {
        ArcRecord a;
        if (!readArcEntity(e, &a)) return;
        // The pick is the inner face, so the other one must share its centre and have at least its
        // radius. It must also pass the picked direction, and the nearest wins: for a host of 500
        // with arcs of 530 and 560, the one of 530.
        if (!arePointsCoincident(a.center, hostArc.center, 1) || a.radius < hostArc.radius) return;
        if (!isPointOnArc(picked, a, 0)) return;
        const double diff = a.radius - hostArc.radius;
        if (diff < bestDiff) {
            bestDiff = diff;
            copyName(best, e);
        }
    };
    // The other face shares the centre: the ARCs centred there come in the storey selection's
    // order and give its answer. Only without one is the storey asked, for its message.
    PlanBox near;
    near.add(hostArc.center);
    near.grow(planReach(0.0));
    for (const auto& [n0, n1] : wallArcsCentredNear(level, near)) {
        const ads_name e{n0, n1};
        if (!sameEntity(e, host)) consider(e);
    }
    if (!hasEntity(best)) {
        WallSelection arcs("ARC", level);
        if (!arcs.ok()) return -1;
        arcs.drop(host);
        arcs.forEach(consider);
    }
    if (!hasEntity(best)) {
        gcutPrintf("%s", kMsgNoArcs);
        return -1;
    }
    copyName(c.hostEntity2, best);
    return 1;
}

int placeInCurvedWall(ParObjContext& c)
{
    if (!hasEntity(c.hostEntity) || !hasEntity(c.hostEntity2)) return 0;
    ArcRecord host, other;
    if (!readArcEntity(c.hostEntity, &host) || !readArcEntity(c.hostEntity2, &other)) return 0;
    const double r = host.radius;
    applyThickness(c, other.radius - r);

    const double chord = getPrintScaleFactor(0);
    // The angle whose chord at the host's radius has the given length: a chord of 10 at a radius
    // of 500 gives about 0.02 radians. The clamp covers a chord longer than the diameter.
    const double d = r > 0.0 ? 2.0 * std::asin(std::clamp(chord / (2.0 * r), -1.0, 1.0)) : 0.0;
    // Written as a negation so that a step that is not a number is refused too. The loops below
    // advance by d and would not end with a step of 0.
    if (!(d >= gTolerance)) {
        gcutPrintf("%s", kMsgArcTooFine);
        return 0;
    }
    double a1 = 0.0, a2 = 0.0;
    if (c.objectClass == 16) {
        CFACCIATE graph;
        graph.floorLevel = c.baseElevation;
        graph.storeyHeight = getStoreyHeightAtLevel(c.baseElevation);
        graph.marcapiano = getStoreyMarcapianoAtLevel(c.baseElevation);
        if (Facciata* f = graph.buildFacadeOfArc(c.hostEntity2)) {
            const ArcRecord fa = f->arc();
            const double sweep = getCcwSweep(fa.startAngle, fa.endAngle);
            // The middle of the facade becomes the rotation. From 350 to 30 degrees the sweep is
            // 40 and the rotation 370, brought back to 10 at the end.
            c.rotation = fa.startAngle + sweep / 2.0;
            setReservedValue(c, 20, sweep);
            setReservedValue(c, 13, fa.radius);
            a1 = fa.startAngle;
            a2 = fa.endAngle;
            freeFacciataList(f);
        }
    } else {
        const ParObjVariable* width = findVariable(8, c.variables);
        if (!width || !(r > 0.0)) return 0;
        // The width in $8 is a straight chord of the host's arc. For a width of 100 at a radius of
        // 500 each half covers asin(0.1), about 0.1 radians on either side of the rotation.
        const double half = std::asin(std::clamp(width->value / (2.0 * r), -1.0, 1.0));
        a1 = c.rotation - half;
        a2 = c.rotation + half;
        setReservedValue(c, 13, r);
    }
    // The object must span at least two steps of the grid: with d = 0.02 a sweep below 0.04 is
    // refused.
    if (2.0 * d > getCcwSweep(a1, a2)) {
        gcutPrintf("%s", kMsgArcTooFine);
        return 0;
    }
    // The grid starts at angle 0 of the drawing, so that openings of one wall share its chords.
    const double limit = 2.0 * gPi + 2.0 * d;
    // The first grid angle at or just after a1. With d = 0.02 and a1 = 0.105, the angle 0.10 lies
    // before a1 and is almost a full turn away counter-clockwise, so the loop goes on to 0.12.
    double g1 = 0.0;
    while (g1 < limit && !(getCcwSweep(a1, g1) < d)) g1 += d;
    // Steps on until the grid has just passed a2, then takes the step before. With a2 = 0.305, t
    // stops at 0.32 and g2 is 0.30, so both grid angles lie inside the object.
    double t = g1 + d;
    while (t < g1 + limit && getCcwSweep(a2, t) >= d) t += d;
    const double g2 = t - d;
    // Stored relative to the rotation, so that the chords turn with the object. With the rotation
    // at 0.205, the angles 0.12 and 0.30 become -0.085 and 0.095.
    setReservedValue(c, 10, g1 - c.rotation);
    setReservedValue(c, 11, g2 - c.rotation);
    setReservedValue(c, 12, d);

    c.rotation = normalAngle(c.rotation);
    setReservedValue(c, 16, sideFlag(12, c.rotation, c.mirrored != 0));
    return 1;
}

// ---- corners ----------------------------------------------------------------------------------

int pickCornerHost(ParObjContext& c, int repetition)
{
    ads_name host{0, 0};
    double picked[3] = {0, 0, 0}, level = 0.0;
    for (;;) {
        GeomPoint pt{0, 0, 0};
        if (const int r = pickRequiredHost(c, repetition, kCornerPrompts, host, pt.data()); r != 1) return r;
        // An entity that is not a wall LINE, or a point that cannot be snapped onto one, leads
        // back to the pick. The check also supplies the level, which becomes the base elevation.
        if (!checkWallEntity(host, "LINE", true, level, false, false)) continue;
        if (gcedOsnap(pt.data(), "_NEAR", picked) != RTNORM) continue;
        break;
    }
    GeomPoint a, b;
    if (!readLineEntity(host, a.data(), b.data())) return -1;
    copyName(c.hostEntity, host);
    c.baseElevation = level;
    copyPoint(c.pickPoint, picked);
    copyPoint(c.hostLines[4], a);
    copyPoint(c.hostLines[5], b);
    // The end of the host nearer to the pick is the corner: a LINE from 0 to 400 picked at 90
    // gives the end at 0. placeAtWallCorner measures everything from this point.
    copyPoint(c.insertionPoint, getNearerPoint(picked, a, b));

    ads_name other{0, 0};
    GeomPoint crossing;
    const double reach = 1000.0 * parObjUnitFactor();
    const double best = nearestCrossingWallLine(host, level, a, b, picked, reach, other, crossing.data());
    if (best < 0) return -1;
    if (best > reach) {
        gcutPrintf("\n%s", kMsgNoOtherFace);
        return -1;
    }
    copyName(c.hostEntity2, other);
    readLineEntity(other, c.secondLine[0], c.secondLine[1]);
    c.wallAlignment = 2;
    return placeAtWallCorner(c);
}

int placeAtWallCorner(ParObjContext& c)
{
    if (!hasEntity(c.hostEntity) || !hasEntity(c.hostEntity2)) return -1;
    // The first pair is the host, the second the face opposite it, the third and fourth the faces
    // that meet these two at the corner. After the swaps each runs away from the corner, with its
    // near end at index 0.
    GeomPoint seg[4][2];
    if (!readLineEntity(c.hostEntity, seg[0][0].data(), seg[0][1].data()) ||
        !readLineEntity(c.hostEntity2, seg[1][0].data(), seg[1][1].data()))
        return -1;
    const GeomPoint corner = c.insertionPoint;
    for (int k = 0; k < 2; ++k)
        if (getDistance2d(corner, seg[k][1]) < getDistance2d(corner, seg[k][0])) swapPoints(seg[k][0], seg[k][1]);
    const GeomPoint& A0 = seg[0][0];
    const GeomPoint& B0 = seg[1][0];

    bool foundA = false, foundB = false;
    auto consider = [&](const ads_name e) {
        if (foundA && foundB) return;
        GeomPoint s, t;
        if (!readLineEntity(e, s.data(), t.data())) return;
        const bool atA = arePointsCoincident(s, A0, 1) || arePointsCoincident(t, A0, 1);
        const bool atB = arePointsCoincident(s, B0, 1) || arePointsCoincident(t, B0, 1);
        // The first LINE met at each point is kept. One that touches both points counts for A0
        // first, and for B0 only when A0 already has its face.
        if (atA && !foundA) {
            seg[2][0] = s;
            seg[2][1] = t;
            foundA = true;
        } else if (atB && !foundB) {
            seg[3][0] = s;
            seg[3][1] = t;
            foundB = true;
        }
    };
    // The faces ending at the two corners are near them; only when they are not is the storey
    // asked, for its answer and its message.
    PlanBox near;
    near.add(A0);
    near.add(B0);
    near.grow(planReach(0.0));
    for (const auto& [n0, n1] : wallLinesNear(c.baseElevation, near)) {
        const ads_name e{n0, n1};
        if (!sameEntity(e, c.hostEntity) && !sameEntity(e, c.hostEntity2)) consider(e);
    }
    if (!foundA || !foundB) {
        // Both are searched afresh, so that a face found nearby is not paired with one chosen in
        // the order of the storey selection.
        foundA = foundB = false;
        WallSelection lines("LINE", c.baseElevation);
        if (!lines.ok()) return -1;
        lines.drop(c.hostEntity);
        lines.drop(c.hostEntity2);
        lines.forEach(consider);
    }
    if (!foundA || !foundB) {
        gcutPrintf("%s", kMsgCornerWallsMissing);
        return -1;
    }
    // The distance across the corner, from point to point. Two walls of 30 meeting at a right
    // angle give about 42.4, not 30.
    setIfDeclared(c, 1, getDistance2d(corner, B0));
    c.rotation = getAngle2d(A0, B0);
    // The two faces just found are turned as the first two were; otherwise an angle below could be
    // half a turn off, depending on how the LINE was drawn.
    for (int k = 2; k < 4; ++k)
        if (getDistance2d(corner, seg[k][1]) < getDistance2d(corner, seg[k][0])) swapPoints(seg[k][0], seg[k][1]);
    double theta[4];
    for (int k = 0; k < 4; ++k) theta[k] = getAngleBetweenDirections(B0, A0, seg[k][0], seg[k][1]);
    static constexpr int kFirst[4] = {2, 3, 1, 0}, kSecond[4] = {0, 1, 3, 2};
    // Makes $20 to $23 independent of which wall was picked. With 225 degrees for the host and 135
    // for its neighbour, the first order puts 135 in $20 and 225 in $23; picking the other wall
    // exchanges the two angles, the second order applies, and the result is the same.
    const int* order = theta[0] > theta[2] ? kFirst : kSecond;
    for (int k = 0; k < 4; ++k) setReservedValue(c, 20 + k, theta[order[k]]);
    copyPoint(c.hostPoint1, B0);
    copyPoint(c.hostPoint2, corner);
    c.rotation = normalAngle(c.rotation);
    // Mirrored, it faces the other way, as its regeneration takes it.
    setReservedValue(c, 16, sideFlag(18, c.rotation, c.mirrored != 0));
    return 1;
}

// ---- roof elements ----------------------------------------------------------------------------

namespace {

// A roof element's VFALDA items: its kind (the first 1070, none when `hasKind` is false) and
// the first thickness before it.
struct RoofElementItems {
    OdRbList list;
    // Points into `list` and is usable only while that is alive, which is why both travel in one
    // structure.
    resbuf* app = nullptr;
    bool hasKind = false;
    int kind = -1;
    double thickness = 0.0;
};

RoofElementItems readRoofElementItems(const ads_name e)
{
    RoofElementItems out;
    out.list = OdRbList(getEntityXdata(e, kAppVFalda));
    out.app = out.list ? findXdataApp(out.list.get(), kAppVFalda) : nullptr;
    for (const resbuf* r = out.app ? out.app->rbnext : nullptr; r && r->restype != 1001; r = r->rbnext) {
        // A 0.0 counts as not yet found: 0.0 followed by 25.0 gives 25.0. Values after the first
        // 1070 are not reached.
        if (r->restype == 1040 && out.thickness == 0.0) out.thickness = r->resval.rreal;
        if (r->restype == 1070) {
            out.hasKind = true;
            out.kind = r->resval.rint;
            break;
        }
    }
    return out;
}

// The plane and the thickness of a roof element of a kind below 16 into $20..$24.
int placeOnRoofElementItems(ParObjContext& c, const RoofElementItems& items)
{
    double a = 0.0, b = 0.0, cc = 1.0, d = 0.0;
    if (items.kind < 0) {
        gcutPrintf("%s", kMsgNotRoofElement);
        return -1;
    }
    PolygonNode* rings = readFaldaRings(items.app);
    if (!rings || !rings->head) {
        freePolygonList(rings);
        gcutPrintf("%s", kMsgNotRoofElement);
        return -1;
    }
    int code = -1;
    const double slope = computeRingSlopePercent(rings->head, code);
    const double t = items.thickness;
    // The slope is in percent and getSlopeLength is given degrees: 100 percent is atan(1), or 45
    // degrees. Slope code 2 takes the stored thickness as it stands.
    const double thickness = code == 2 ? t : getSlopeLength(t, std::atan(slope / 100.0) * 180.0 / gPi);
    const int ok = computePolygonPlane(rings->head, &a, &b, &cc, &d);
    // Freed before the result is tested, so the returns below have nothing left to release; the
    // rings are not used after this.
    freePolygonList(rings);
    if (!ok) {
        gcutPrintf("%s", kMsgNotRoofElement);
        return -1;
    }
    // With c at 0 the plane cannot be solved for a height, z = -(ax + by + d) / c.
    if (std::fabs(cc) < kTiny) {
        gcutPrintf("%s", kMsgVerticalRoofPlane);
        return -1;
    }
    setReservedValue(c, 20, a);
    setReservedValue(c, 21, b);
    setReservedValue(c, 22, cc);
    setReservedValue(c, 23, d);
    setReservedValue(c, 24, thickness);
    return 1;
}

} // namespace

int placeOnRoofPlane(ParObjContext& c)
{
    if (!hasEntity(c.hostEntity)) {
        // Without a host the object gets the level plane z = 0 and no thickness, and that counts
        // as success: a roof object may be placed freely.
        setReservedValue(c, 20, 0.0);
        setReservedValue(c, 21, 0.0);
        setReservedValue(c, 22, 1.0);
        setReservedValue(c, 23, 0.0);
        setReservedValue(c, 24, 0.0);
        return 1;
    }
    const RoofElementItems items = readRoofElementItems(c.hostEntity);
    if (!items.app || !items.hasKind) {
        gcutPrintf("%s", kMsgNotRoofElement);
        return -1;
    }
    if (items.kind > 15) return -1;
    return placeOnRoofElementItems(c, items);
}

int placeOnRoofElement(ParObjContext& c, int repetition)
{
    for (;;) {
        ads_name e{0, 0};
        GeomPoint pt{};
        if (const int r = pickRequiredHost(c, repetition, kRoofElementPrompts, e, pt.data()); r != 1) return r;
        const RoofElementItems items = readRoofElementItems(e);
        // Something that is no roof element of a usable kind asks for another pick. Once the kind
        // is accepted, bad rings or a vertical plane end the call with -1 instead.
        if (!items.app || !items.hasKind || items.kind > 15) {
            gcutPrintf("%s", kMsgNoRoofElement);
            continue;
        }
        copyName(c.hostEntity, e);
        return placeOnRoofElementItems(c, items);
    }
}

// ---- stairs -----------------------------------------------------------------------------------

int pickStairSide(ParObjContext& c, int repetition)
{
    GeomPoint pt{0, 0, 0};
    StairData s;
    if (const int rc = pickStair(c, repetition, kStairSidePrompts, pt.data(), s); rc != 1) return rc;
    // Pieces with a negative value4 are corners, which pickStairCorner takes; the rest are the
    // sides of the flights.
    std::vector<HandrailPiece> sides;
    for (const HandrailPiece& h : s.pieces)
        if (!(h.value4 < 0.0)) sides.push_back(h);
    // Only the point is asked again after a miss. The stair and its pieces stay, so the user need
    // not pick it twice.
    for (;;) {
        GeomPoint snapped;
        if (gcedOsnap(pt.data(), "_NEAR", snapped.data()) == RTNORM) pt = snapped;
        auto hit = std::find_if(sides.begin(), sides.end(), [&](const HandrailPiece& h) { return pointOnSide(h, pt); });
        if (hit != sides.end()) {
            // Brings the side that was hit to the front and keeps the cyclic order of the others:
            // with A, B, C, D and a hit on C the list becomes C, D, A, B. The stair's rotation is
            // then added to that first piece alone.
            std::rotate(sides.begin(), hit, sides.end());
            sides.front().rotation += s.rotation;
            c.handrailPieces.assign(sides.begin(), sides.end());
            return 1;
        }
        gcutPrintf("%s", kMsgNoStairSide);
        // Enter is refused here, so the answer is either a point or the end of the pick.
        gcedInitGet(RSG_NONULL, nullptr);
        if (gcedGetPoint(nullptr, kStairSidePrompts.plain, pt.data()) != RTNORM) return -1;
    }
}

int pickStairCorner(ParObjContext& c, int repetition)
{
    GeomPoint pt{0, 0, 0};
    StairData s;
    if (const int rc = pickStair(c, repetition, kStairCornerPrompts, pt.data(), s); rc != 1) return rc;
    auto corner = std::find_if(s.pieces.begin(), s.pieces.end(), [](const HandrailPiece& h) { return h.value4 < 0.0; });
    if (corner == s.pieces.end()) {
        gcutPrintf("%s", kMsgNoStairCorner);
        return -1;
    }
    corner->rotation += s.rotation;
    // The list is replaced by this single piece, so no sides of an earlier pick remain in the
    // context.
    c.handrailPieces.assign(1, *corner);
    return 1;
}

// ---- accessories ------------------------------------------------------------------------------

int pickAccessoryHost(ParObjContext& c, int repetition)
{
    for (;;) {
        ads_name host{0, 0};
        GeomPoint pt{0, 0, 0}, snapped;
        const Pick p = pickHost(c, repetition, kAccessoryPrompts, host, pt.data());
        if (p == Pick::kCancel) return -1;
        if (p == Pick::kReplace) return kParObjReplaceChosen;
        // Here Enter is a valid first answer, the free insertion, so pickHost is used directly;
        // pickRequiredHost would ask again. It gives 0 there and in modify mode, and -1 to finish
        // a repetition.
        if (p == Pick::kEmpty) return c.mode != 0 || repetition == 0 ? 0 : -1;
        // The accessory goes exactly on an end point of the host. When the snap finds none, the
        // pick is repeated and the context stays as it was.
        if (gcedOsnap(pt.data(), "_END", snapped.data()) != RTNORM) continue;
        OdRbList list(getEntityXdata(host, kAppParametri));
        if (!list) {
            gcutPrintf("%s", kMsgBadAccessoryHost);
            continue;
        }
        double rotation = 0.0;
        if (const resbuf* r = findResbufByCode(list.get(), 50)) rotation = r->resval.rreal;
        copyName(c.hostEntity, host);
        c.rotation = rotation;
        copyPoint(c.insertionPoint, snapped);
        // The level comes from the height of the snapped point, not from a storey.
        c.baseElevation = snapped[2];
        return 1;
    }
}

// ---- codes and counters -----------------------------------------------------------------------

bool existsObjectWithCode(const char* code)
{
    const std::vector<OdDbObjectId> hits = objectsWithCode(code ? code : "");
    for (const OdDbObjectId& id : hits) {
        ads_name e;
        // More than a test: each object found is also handed to highlightEntity before the answer
        // is given.
        if (gcdbGetAdsName(e, id) == eOk) highlightEntity(e, 0);
    }
    return !hits.empty();
}

void advanceOpeningCounters(ParObjContext& c, int labelFlag)
{
    // The setting holds the last number given out: from a stored 4 it stores and returns 5. Each
    // call uses up a number, so it must not be called before it is certain that the value is
    // needed.
    auto next = [](int item) {
        int v = 0;
        getSetupShort(item, v);
        ++v;
        setSetupShort(item, static_cast<int16_t>(v));
        return v;
    };
    if (labelFlag) {
        ParObjVariable* label = findVariable(11034, c.variables);
        // Leaves before the counter moves, so a definition without $11034 uses up no number.
        if (!label) return;
        if (label->type == 'S') {
            const int letter = next(kItemProgressivaLet);
            // The letter counter is a character code: a stored 65 moves to 66, and the label
            // becomes B.
            label->text = std::string(1, static_cast<char>(letter));
        } else {
            label->value = next(kItemProgressivaNum);
        }
        return;
    }
    const ParObjVariable* family = findVariable(11102, c.variables);
    // Openings of the family "FINESTRE" count in $11100. Everything else, also a definition
    // without $11102, takes the door counter in $11101.
    if (family && equalsNoCase(family->text, "FINESTRE"))
        setReservedValue(c, 11100, next(kItemSuffissoFines));
    else
        setReservedValue(c, 11101, next(kItemSuffissoPorta));
}
