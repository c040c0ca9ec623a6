/*
 * Stores a parametric object as an INSERT with extended data and reads such an INSERT back into a
 * context. Each writer puts one application's items in front of the list it is given and returns
 * the new head, or the same list when it has nothing to store; writeParObjInsert hangs the
 * finished chain on the INSERT. The readers go by position and item type, so a change of order in
 * a writer needs the same change in its reader. The context's rotation and insertion point must be
 * final before writing, because block points are stored in drawing coordinates.
 * loadContextFromParObjInsert runs its loaders in an order they depend on.
 */
#include "parobj/parobj_insert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/layerutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/expr.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/storey_layers.h"

namespace {

// Text heights up to this value count as not set, both when writing and when reading.
constexpr double kSmallReal = 1.1920928955078125e-7; // 2^-23

// The x of the stored flag point is the sum of these flags: 3-D only, turned round ($5001) and
// the side flag ($16).
constexpr int kParObjFlagOnly3D = 4;
constexpr int kParObjFlagTurned = 2;
constexpr int kParObjFlagSide = 1;

// One application's items, in order.
class Items {
public:
    explicit Items(const char* app)
    {
        // The name must be in the APPID table before the entity is made, or the host refuses the
        // extended data.
        registerAppIfMissing(app);
        text(1001, app);
    }
    void text(int code, std::string_view t)
    {
        resbuf* r = odutNewRb(static_cast<short>(code));
        // The list frees its strings itself, so it needs a copy of its own.
        r->resval.rstring = odutStrDup(std::string(t).c_str());
        list_.append(r);
    }
    void text(std::string_view t) { text(1000, t); }
    void brace(bool open) { text(1002, open ? "{" : "}"); }
    void shortValue(int v)
    {
        resbuf* r = odutNewRb(1070);
        r->resval.rint = static_cast<short>(v);
        list_.append(r);
    }
    void real(double v)
    {
        resbuf* r = odutNewRb(1040);
        r->resval.rreal = v;
        list_.append(r);
    }
    void point(int code, const double* p)
    {
        resbuf* r = odutNewRb(static_cast<short>(code));
        std::copy(p, p + 3, r->resval.rpoint);
        list_.append(r);
    }
    // Its own items in front of the tail.
    resbuf* before(resbuf* tail)
    {
        // The tail becomes part of this chain and the whole is handed to the caller, who must from
        // then on hold only the returned head.
        list_.append(tail);
        return list_.release();
    }

private:
    OdRbList list_;
};

double value(const ParObjContext& c, int n)
{
    const ParObjVariable* v = c.variables.find(n);
    // An undeclared variable reads as 0; where that must differ from a stored 0, ask declared().
    return v ? v->value : 0.0;
}
std::string textOf(const ParObjContext& c, int n)
{
    const ParObjVariable* v = c.variables.find(n);
    return v ? v->text : std::string();
}
bool declared(const ParObjContext& c, int n) { return c.variables.find(n) != nullptr; }

// A point of the block placed in the drawing: rotated about z, then moved to the insertion point.
void worldPoint(const ParObjContext& c, const double* p, double* out)
{
    // With a rotation of 90 degrees and an insertion point (10,5,0), the block point (2,0,1) lands
    // at (10,7,1). The scale is not applied here.
    const double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
    out[0] = c.insertionPoint[0] + cs * p[0] - sn * p[1];
    out[1] = c.insertionPoint[1] + sn * p[0] + cs * p[1];
    out[2] = c.insertionPoint[2] + p[2];
}
void worldPoint(Items& items, const ParObjContext& c, const double* p)
{
    double w[3];
    worldPoint(c, p, w);
    // Code 1011 is a world position: the host moves, rotates and mirrors it along with the INSERT,
    // so the stored outline follows later edits.
    items.point(1011, w);
}

// A pair of a variable number and its value (text for S).
void pair(Items& items, const ParObjContext& c, int n, bool asText = false)
{
    // The number goes first, as a 1070, then the value; loadParameterValues and loadParaspecValues
    // step through the items two at a time and rely on this.
    items.shortValue(n);
    if (asText)
        items.text(textOf(c, n));
    else
        items.real(value(c, n));
}

bool isOpening(int k) { return k == 11 || k == 12 || k == 18; }

// The options every opening stores for its regeneration.
constexpr int kOpeningOptions[] = {11659, 11658, 11657, 11656, 11655, 10006, 11813, 11812, 11811, 11648, 11647,
                                   11646, 11645, 10004, 11802, 11801, 11638, 11637, 11636, 11635, 11634};

std::string familyOf(const ParObjContext& c) { return normaliseOpeningKindName(textOf(c, 11102)); }

// The items of one application of an entity, after its 1001 (null when absent).
const resbuf* appItems(const resbuf* list, std::string_view app)
{
    // Null also comes back when the application is there but is the last one and has no items;
    // hasApp tells the two cases apart.
    for (const resbuf* r = list; r; r = r->rbnext)
        if (r->restype == 1001 && r->resval.rstring && equalsNoCase(r->resval.rstring, app)) return r->rbnext;
    return nullptr;
}
bool hasApp(const resbuf* list, std::string_view app)
{
    for (const resbuf* r = list; r; r = r->rbnext)
        if (r->restype == 1001 && r->resval.rstring && equalsNoCase(r->resval.rstring, app)) return true;
    return false;
}
// The next 1001 starts another application, so it ends the current one just as the end of the list
// does.
bool inApp(const resbuf* r) { return r && r->restype != 1001; }
bool isNumber(const resbuf* r) { return r && (r->restype == 1040 || r->restype == 1070 || r->restype == 1071); }
double numberOf(const resbuf* r)
{
    if (r->restype == 1040) return r->resval.rreal;
    if (r->restype == 1071) return r->resval.rlong;
    return r->resval.rint;
}
bool isText(const resbuf* r) { return r && r->restype == 1000; }

OdRbList entityWithApp(const ads_name e, const char* app) { return OdRbList(getEntityXdata(e, app)); }

const resbuf* group(const resbuf* list, int code)
{
    // Stops at the -3 mark, so only the entity's own groups are searched, and the first match
    // wins.
    for (const resbuf* r = list; r && r->restype != -3; r = r->rbnext)
        if (r->restype == code) return r;
    return nullptr;
}

} // namespace

int16_t xdataShort(double v)
{
    // Casting a NaN or an infinity to an integer is undefined, so both become 0.
    if (!std::isfinite(v)) return 0;
    // Halves round away from zero: 2.5 gives 3. Clamping before the cast turns 40000 into 32767
    // instead of letting it wrap.
    const double r = std::round(v);
    return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

std::string normaliseOpeningKindName(std::string_view family)
{
    // Gives the three known names one spelling, so that "finestre" compares equal to "FINESTRE"
    // with a plain ==; other names pass unchanged.
    for (const char* k : {"FINESTRE", "PORTE", "APERTURE"})
        if (equalsNoCase(family, k)) return k;
    return std::string(family);
}

// ---- applications ---------------------------------------------------------------------------

resbuf* buildRoofOpeningXdata(ParObjContext& c, resbuf* tail)
{
    if (c.roofOpening.empty()) return tail;
    Items it(kAppPoligFalda);
    const int k = c.objectClass;
    // Cut off before xdataShort, which would round: 2.7 is stored as 2, not 3. Classes other than
    // 19 and 48 store 0 to keep the item's place.
    it.shortValue(k == 19 || k == 48 ? xdataShort(std::trunc(value(c, 31))) : 0);
    // The roofs read this ring back to front, so it is stored in the reverse of the polygon's
    // order: the list already runs that way (the section builds it at the head).
    for (const ParObjPoint& p : c.roofOpening) {
        it.shortValue(p.flag);
        worldPoint(it, c, p.point);
    }
    return it.before(tail);
}

resbuf* buildParametriXdata(ParObjContext& c, resbuf* tail)
{
    // The item order is a contract with loadNameTypologyAndClass, readStoredPlacement and
    // copyParametersFromObject: name, typology, class, fixed point index, fixed point, alignment,
    // class point, flag point, and the parameter pairs from the ninth item on.
    Items it(kAppParametri);
    it.text(c.definitionName);
    it.text(c.typologyName.empty() ? std::string(kLastInsertionTypology) : c.typologyName);
    it.shortValue(c.objectClass);
    it.shortValue(c.activeFixedPoint);
    double fixed[3]{};
    getActiveFixedPoint(c, fixed);
    // Stored already scaled, so that moveInsertionToFixedPoint only has to rotate it: x 2 in a
    // block with x scale -1 is stored as -2.
    for (int i = 0; i < 3; ++i) fixed[i] *= c.scale[i];
    // Code 1010 is a plain triple that the host leaves alone when the INSERT is moved or rotated,
    // which suits values relative to the block and the numbers packed below.
    it.point(1010, fixed);
    it.shortValue(c.wallAlignment);
    double cls[3]{};
    const int k = c.objectClass;
    // A definition that declares 11008 keeps these two values under 11027 and 11025 instead of 27
    // and 25; loadClassValues makes the same test to put them back.
    const bool door = declared(c, 11008);
    if (k == 11 || k == 12) {
        cls[0] = value(c, door ? 11027 : 27);
        cls[1] = value(c, door ? 11025 : 25);
        cls[2] = value(c, k == 11 ? 8 : 13);
    } else if (k == 14 || k == 15) {
        // Packs a choice of three into one number: 0 stands for 11001, 1 for 11002 and 2 for
        // 11003. With 11003 at 1 the result is 2, and loadClassValues sets 11001 + 2.
        cls[0] = value(c, 11002) + 2 * value(c, 11003);
    } else if (k == 18) {
        cls[0] = value(c, 27);
        cls[1] = value(c, 25);
    } else if (k == 19 || k == 47 || k == 48) {
        cls[0] = value(c, 30);
    }
    it.point(1010, cls);
    // A 3-D only object with $16 at 1 gives 4 + 1 = 5; loadFlagPoint takes the sum apart again.
    const double flags[3] = {kParObjFlagTurned * value(c, 5001) + kParObjFlagSide * value(c, 16) +
                                 (c.only3D ? kParObjFlagOnly3D : 0),
                             value(c, 11011), value(c, 11010)};
    it.point(1010, flags);
    std::vector<const ParObjVariable*> user;
    // Only user parameters are stored here; reserved and calculated variables that must survive go
    // through the class point, the flag point or writeParaspecXdata.
    for (const ParObjVariable& v : c.variables)
        if (v.kind == kVarUser) user.push_back(&v);
    for (auto v = user.rbegin(); v != user.rend(); ++v) pair(it, c, (*v)->number, (*v)->type == 'S');
    return it.before(tail);
}

resbuf* writeParaspecXdata(ParObjContext& c, resbuf* tail)
{
    Items it(kAppParaspec);
    // Variables the definition does not declare are still written, as 0, so a class stores the
    // same numbers whatever its definition declares.
    auto pairs = [&](std::initializer_list<int> ns) {
        for (int n : ns) pair(it, c, n);
    };
    auto options = [&] {
        for (int n : kOpeningOptions) pair(it, c, n);
    };
    switch (c.objectClass) {
    case 11:
        options();
        pairs({19, 18, 11109, 11108});
        break;
    case 12:
        options();
        pairs({13, 12, 11, 10, 11109, 11108});
        break;
    case 16:
        pairs({13, 12, 11, 10, 11109, 11108, 20});
        break;
    case 14:
    case 15:
    case 49:
        pairs({34});
        break;
    case 18:
        options();
        pairs({1, 23, 22, 21, 20});
        break;
    case 48:
        pairs({24, 23, 22, 21, 20, 11015, 11016});
        break;
    case 19:
    case 47:
        pairs({24, 23, 22, 21, 20});
        break;
    default:
        break;
    }
    // Common to all classes. 10004 is among the opening options too, so openings carry it twice
    // with the same value.
    pairs({10005, 10004, 10003, 10002, 10001});
    // These three are texts; loadParaspecValues recognises them by their 1000 code.
    for (int n : {11030, 11036, 11035}) pair(it, c, n, true);
    return it.before(tail);
}

resbuf* writeLayerChangeXdata(ParObjContext& c, resbuf* tail)
{
    if (c.layerChanges.empty()) return tail;
    Items it(kAppCambioLayer);
    for (auto p = c.layerChanges.rbegin(); p != c.layerChanges.rend(); ++p) {
        // The two texts of a replacement must stay next to each other, since the reader takes them
        // in twos.
        it.text(p->first);
        it.text(p->second);
    }
    return it.before(tail);
}

resbuf* writeStairPlanesXdata(ParObjContext& c, resbuf* tail)
{
    if (c.stairPlanes.empty()) return tail;
    Items it(kAppInfoScaleSt3d);
    for (auto plane = c.stairPlanes.rbegin(); plane != c.stairPlanes.rend(); ++plane) {
        // Braces keep the planes apart, as their number of points may vary.
        it.brace(true);
        for (auto p = plane->rbegin(); p != plane->rend(); ++p) worldPoint(it, c, p->point);
        it.brace(false);
    }
    return it.before(tail);
}

resbuf* writeIslandXdata(ParObjContext& c, resbuf* tail)
{
    if (c.islandOutline.empty()) return tail;
    Items it(kAppIsolTratt);
    for (auto p = c.islandOutline.rbegin(); p != c.islandOutline.rend(); ++p) worldPoint(it, c, p->point);
    return it.before(tail);
}

resbuf* writeQuantityItemsXdata(ParObjContext& c, resbuf* tail)
{
    if (c.comEntries.empty()) return tail;
    Items it(kAppTernaComp);
    for (auto e = c.comEntries.rbegin(); e != c.comEntries.rend(); ++e) {
        // Three texts per entry with no braces, so an entry is found by counting in threes.
        it.text(e->code);
        it.text(e->description);
        it.text(e->quantity);
    }
    return it.before(tail);
}

namespace {
// The points of a list built at its head, in file order.
void pointsInFileOrder(Items& it, const ParObjContext& c, const ParObjPointList& list, bool signs)
{
    for (auto p = list.rbegin(); p != list.rend(); ++p) {
        // Any non-zero flag is stored as 1, ahead of its point.
        if (signs) it.shortValue(p->flag ? 1 : 0);
        worldPoint(it, c, p->point);
    }
}
} // namespace

resbuf* writePillarXdata(ParObjContext& c, resbuf* tail)
{
    // tag2D also feeds writeOpeningTagXdata, so the class decides which application receives it.
    if (c.objectClass != 17 || c.tag2D.empty()) return tail;
    Items it(kAppPilastroStr);
    pointsInFileOrder(it, c, c.tag2D, false);
    return it.before(tail);
}

resbuf* writeDeductionXdata(ParObjContext& c, resbuf* tail)
{
    if (c.deductionOutline.empty()) return tail;
    Items it(kAppDetCompScale);
    pointsInFileOrder(it, c, c.deductionOutline, false);
    return it.before(tail);
}

resbuf* writeOpeningTagXdata(ParObjContext& c, resbuf* tail)
{
    if (!isOpening(c.objectClass)) return tail;
    Items it(kAppTag3dIstr);
    it.shortValue(c.objectClass);
    it.shortValue(xdataShort(value(c, 191)));
    it.real(value(c, 190));
    it.real(value(c, 11015));
    it.real(value(c, 192));
    it.shortValue(0);
    it.real(value(c, 1));
    double thickness = 0.0;
    // 11016 wins when declared. Otherwise, if 11015 is declared, the thickness is 190 times 191:
    // 0.3 and 2 give 0.6. With neither it stays 0.
    if (declared(c, 11016))
        thickness = value(c, 11016);
    else if (declared(c, 11015))
        thickness = value(c, 190) * value(c, 191);
    it.real(thickness);
    // The host points go in as they stand, without worldPoint, unlike the outlines below, which
    // are in block coordinates.
    it.point(1011, c.hostPoint1);
    it.point(1011, c.hostPoint2);
    const std::pair<const ParObjPointList*, bool> groups[] = {{&c.tag2D, false},         {&c.tag2D2, false},
                                                              {&c.tag3DInternal, true},  {&c.tag3DExternal, true},
                                                              {&c.tag3DInternal2, true}, {&c.tag3DExternal2, true}};
    for (const auto& [list, signs] : groups) {
        // An empty list writes no braces at all, so the number of groups varies from object to
        // object. Only the 3-D lists carry a flag before each point.
        if (list->empty()) continue;
        it.brace(true);
        pointsInFileOrder(it, c, *list, signs);
        it.brace(false);
    }
    return it.before(tail);
}

namespace {
void handrailValues(Items& it, const HandrailPiece& h)
{
    // value6 comes fourth, before value4 and value5; loadHandrailData reads them in this same
    // order.
    for (double v : {h.value1, h.value2, h.value3, h.value6, h.value4, h.value5}) it.real(v);
}
} // namespace

resbuf* writeHandrailXdata(ParObjContext& c, resbuf* tail)
{
    // Classes 20 and 27 store the values of the first piece only, without its points;
    // loadHandrailData takes the place from the INSERT.
    if ((c.objectClass != 20 && c.objectClass != 27) || c.handrailPieces.empty()) return tail;
    Items it(kAppDatiCMano);
    handrailValues(it, c.handrailPieces.front());
    return it.before(tail);
}

resbuf* writeStairHandrailXdata(ParObjContext& c, resbuf* tail)
{
    // Not tied to a class: an object of class 20 or 27 with pieces gets this application as well
    // as the one above.
    if (c.handrailPieces.empty()) return tail;
    Items it(kAppDatiCManoScala);
    for (auto h = c.handrailPieces.rbegin(); h != c.handrailPieces.rend(); ++h) {
        it.brace(true);
        handrailValues(it, *h);
        worldPoint(it, c, h->basePoint);
        it.real(h->rotation);
        worldPoint(it, c, h->point1);
        worldPoint(it, c, h->point2);
        worldPoint(it, c, h->point3);
        it.brace(false);
    }
    return it.before(tail);
}

resbuf* writeOpeningScheduleRefXdata(ParObjContext& c, resbuf* tail)
{
    if (c.objectClass != 22) return tail;
    Items it(kAppAbInfissiTab);
    it.text(textOf(c, 41));
    it.text(textOf(c, 79));
    it.shortValue(xdataShort(value(c, 40)));
    return it.before(tail);
}

resbuf* writeOpeningScheduleXdata(ParObjContext& c, resbuf* tail)
{
    if (!isOpening(c.objectClass)) return tail;
    Items it(kAppAbInfissiObj);
    const std::string family = familyOf(c);
    it.text(c.definitionName);
    // Must stay the second item, as the number below must stay the eighth:
    // readOpeningScheduleXdata finds both by counting.
    it.text(family);
    it.text(c.typologyName);
    it.text(textOf(c, 11105));
    it.text(textOf(c, 11099));
    it.real(value(c, 11106));
    it.text(textOf(c, 11098));
    // The family decides which variable holds the number; loadClassValues makes the same choice
    // when it puts the number back.
    const int16_t number = xdataShort(value(c, family == "FINESTRE" ? 11100 : 11101));
    it.shortValue(number);
    // For class 18 this item is the sum of two variables, so 1.0 and 1.2 give 2.2; the other
    // openings store variable 8.
    it.real(c.objectClass == 18 ? value(c, 40) + value(c, 41) : value(c, 8));
    it.real(value(c, 11103));
    it.real(value(c, 190));
    // Says whether 11015 is declared at all, since the value that follows is 0 in both cases.
    it.shortValue(declared(c, 11015) ? 1 : 0);
    for (int n : {11015, 11010, 11011}) it.real(value(c, n));
    // Four fixed items, 0 and empty text twice, that hold their places so the positions of the
    // later ones do not shift.
    it.shortValue(0);
    it.text("");
    it.shortValue(0);
    it.text("");
    it.text(textOf(c, 11104));
    it.real(value(c, 1));
    // Falls back on the number stored as the eighth item when 11107 is not declared.
    it.shortValue(declared(c, 11107) ? xdataShort(value(c, 11107)) : number);
    it.real(value(c, 11016));
    return it.before(tail);
}

resbuf* writeGenericTableXdata(ParObjContext& c, resbuf* tail)
{
    // A filled 11097 is what puts the object in this application.
    if (textOf(c, 11097).empty()) return tail;
    Items it(kAppAbGenericiObj);
    it.text(c.definitionName);
    it.text(textOf(c, 11097));
    it.text(c.typologyName);
    it.text(textOf(c, 11104));
    it.text(textOf(c, 14));
    it.real(value(c, 11103));
    for (int n : c.tableVariables) {
        const ParObjVariable* v = c.variables.find(n);
        // Undeclared numbers are left out here, rather than written as 0 as pair would do.
        if (v) pair(it, c, n, v->type == 'S');
    }
    return it.before(tail);
}

resbuf* writeDimensionTextXdata(ParObjContext& c, resbuf* tail)
{
    // Written as a negated comparison so that a NaN height is skipped as well.
    if (!(c.dimensionTextHeight > kSmallReal)) return tail;
    Items it(kAppHTestoQuote);
    it.real(c.dimensionTextHeight);
    return it.before(tail);
}

resbuf* writePropertySetXdata(ParObjContext& c, resbuf* tail)
{
    OdRbList own(
        buildIfcPropertySetXdata(xdataShort(value(c, 5002)), textOf(c, 5003), textOf(c, 5004), textOf(c, 5005)));
    // The tail is joined to the property set's own list and both leave together, as in
    // Items::before.
    own.append(tail);
    return own.release();
}

resbuf* buildObjectXdata(ParObjContext& c)
{
    // Built from the last application to the first, each in front of what follows it.
    resbuf* list = writePropertySetXdata(c, nullptr);
    // The finished chain runs in the reverse of this list, with the parameter specifications first
    // and the property set last. A new writer must return its tail even when it stores nothing, or
    // all that was built before it is lost.
    for (auto writer :
         {writeDimensionTextXdata, writeGenericTableXdata, writeOpeningScheduleXdata, writeOpeningScheduleRefXdata,
          writeStairHandrailXdata, writeHandrailXdata, writeOpeningTagXdata, writeDeductionXdata, writePillarXdata,
          writeQuantityItemsXdata, writeIslandXdata, writeStairPlanesXdata, writeLayerChangeXdata, writeParaspecXdata})
        list = writer(c, list);
    return list;
}

// ---- the INSERT -------------------------------------------------------------------------------

int writeParObjInsert(ParObjContext& c)
{
    const bool attributes = !c.attributeRecords.empty();
    // Group 66 at 1 tells the host that ATTRIB entities and a SEQEND follow. The trailing -3 opens
    // the extended data, so the application chain must be appended directly after it.
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, c.blockName.c_str(), 8, c.insertLayer.c_str(), 10,
                                  c.insertionPoint, 50, c.rotation, 41, c.scale[0], 42, c.scale[1], 43, c.scale[2], 66,
                                  attributes ? 1 : 0, 210, c.extrusion, -3, RTNONE));
    insert.append(buildRoofOpeningXdata(c, buildParametriXdata(c, buildObjectXdata(c))));
    if (gcdbEntMake(insert.get()) != RTNORM) {
        // A null call drops the entity the host may still have under construction, so that the
        // next one starts afresh.
        gcdbEntMake(nullptr);
        return -1;
    }
    if (!attributes) return 1;
    const double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
    for (const DisAttributeRecord& a : c.attributeRecords) {
        // Bit 2 marks a constant attribute, whose text belongs to the block definition and has no
        // ATTRIB of its own.
        if (a.flags & 2) continue;
        const double p[3] = {c.insertionPoint[0] + cs * a.point[0] - sn * a.point[1],
                             c.insertionPoint[1] + sn * a.point[0] + cs * a.point[1], a.point[2]};
        const double width = getTextStyleWidthFactor(a.style), oblique = getTextStyleObliqueAngle(a.style);
        // justification packs both DXF codes: 201 gives 1 for group 72, horizontal, and 2 for
        // group 74, vertical. Point 11 repeats point 10 because justified text is placed by its
        // alignment point.
        OdRbList attrib(odutBuildList(RTDXF0, "ATTRIB", 2, a.tag.c_str(), 1, a.value.c_str(), 8, a.layer.c_str(), 40,
                                      a.height, 10, p, 11, p, 50, a.rotation + c.rotation, 41, width, 51, oblique, 7,
                                      a.style.c_str(), 70, a.flags, 72, a.justification % 100, 74,
                                      a.justification / 100, RTNONE));
        if (gcdbEntMake(attrib.get()) != RTNORM) {
            gcdbEntMake(nullptr);
            return -1;
        }
    }
    // The host adds the INSERT with its attributes to the drawing only when the SEQEND arrives.
    OdRbList seqend(odutBuildList(RTDXF0, "SEQEND", RTNONE));
    if (gcdbEntMake(seqend.get()) != RTNORM) {
        gcdbEntMake(nullptr);
        return -1;
    }
    return 1;
}

// ---- reading back -----------------------------------------------------------------------------

void readOpeningScheduleXdata(const ads_name e, std::string& family, int& number)
{
    // Cleared first, so an object without this application gives an empty family and number 0.
    family.clear();
    number = 0;
    OdRbList list = entityWithApp(e, kAppAbInfissiObj);
    const resbuf* r = appItems(list.get(), kAppAbInfissiObj);
    for (int k = 1; inApp(r); r = r->rbnext, ++k) {
        if (k == 2 && isText(r)) family = normaliseOpeningKindName(r->resval.rstring);
        // Nothing after the eighth item is needed. If that item is no number, the 0 set above
        // stands.
        if (k == 8) {
            if (isNumber(r)) number = static_cast<int>(numberOf(r));
            return;
        }
    }
}

int loadParaspecValues(ParObjContext& c, const ads_name e)
{
    OdRbList list = entityWithApp(e, kAppParaspec);
    // -1 means that the application is absent; one that is there but empty still gives 1.
    if (!hasApp(list.get(), kAppParaspec)) return -1;
    const resbuf* r = appItems(list.get(), kAppParaspec);
    // Stops at the first item that is not a variable number, or at a number with no value after
    // it.
    for (; r && r->restype == 1070 && inApp(r->rbnext); r = r->rbnext->rbnext) {
        const int n = r->resval.rint;
        const resbuf* v = r->rbnext;
        const bool text = isText(v);
        std::string expression;
        const ParObjVariable* old = c.variables.find(n);
        // These two keep their calculated kind and the expression held in the old description;
        // setting them like the rest would leave a bare number that is no longer evaluated.
        const bool calculated = n == 11015 || n == 11016;
        if (calculated && old && old->kind == kVarCalculated) expression = old->description;
        setVariable(n, calculated ? kVarCalculated : kVarReserved, 0, text ? 'S' : 'R', calculated ? expression : "",
                    text || !isNumber(v) ? 0.0 : numberOf(v), text ? v->resval.rstring : "", 0, 0, c.variables);
    }
    return 1;
}

int loadHandrailData(ParObjContext& c, const ads_name e)
{
    OdRbList list = entityWithApp(e, kAppDatiCMano);
    if (!hasApp(list.get(), kAppDatiCMano)) return 0;
    const resbuf* r = appItems(list.get(), kAppDatiCMano);
    double v[6]{};
    // k advances only on numbers, so other items are skipped; values that are missing stay 0.
    for (int k = 0; k < 6 && inApp(r); r = r->rbnext)
        if (isNumber(r)) v[k++] = numberOf(r);
    c.handrailPieces.clear();
    HandrailPiece h;
    h.value1 = v[0];
    h.value2 = v[1];
    h.value3 = v[2];
    h.value6 = v[3];
    h.value4 = v[4];
    // Turned back into a switch: from gTolerance upwards it is 1, below it 0.
    h.value5 = v[5] >= gTolerance ? 1 : 0;
    // Place and rotation are not stored for these classes, so the context must already hold those
    // of the INSERT.
    std::copy(c.insertionPoint, c.insertionPoint + 3, h.basePoint);
    h.rotation = c.rotation;
    c.handrailPieces.push_back(h);
    return 1;
}

namespace {

// The items of the parameter application between the class and the parameter values.
struct StoredPlacement {
    int activeFixedPoint = 0, wallAlignment = 0;
    double fixedPoint[3]{}, classPoint[3]{}, flagPoint[3]{};
};

// Index, fixed point, alignment, class point and flag point, from `r` on and moving it past
// them; false when one is missing or of another kind.
bool readStoredPlacement(const resbuf*& r, StoredPlacement& p)
{
    const resbuf* items[5]{};
    for (int k = 0; k < 5; ++k, r = r->rbnext) {
        // Items 0 and 2 are the two integers, the others points. Nothing is copied until all five
        // have passed, so p stays untouched when false is returned, though r may have moved.
        if (!inApp(r) || r->restype != (k == 0 || k == 2 ? 1070 : 1010)) return false;
        items[k] = r;
    }
    p.activeFixedPoint = items[0]->resval.rint;
    copyPoint(p.fixedPoint, items[1]->resval.rpoint);
    p.wallAlignment = items[2]->resval.rint;
    copyPoint(p.classPoint, items[3]->resval.rpoint);
    copyPoint(p.flagPoint, items[4]->resval.rpoint);
    return true;
}

bool isStairSymbol(int k) { return k == 14 || k == 15; }
// Objects on a roof element: the INSERT has rotation 0, the class point holds the turn.
bool isRoofObject(int k) { return k == 19 || k == 47 || k == 48; }

// The object's class against the caller's (0 takes any class; the two stair classes stand for
// each other); false refuses the object.
bool takeObjectClass(ParObjContext& c, ParObjRecord& record, int objectClass)
{
    // The object's class replaces the one asked for: a caller wanting 14 who meets a 15 goes on
    // with 15, in the context and in the record. When the two are equal the context's class is
    // left alone, so the caller must have set it beforehand.
    if (record.objectClass == 0 ||
        (objectClass != record.objectClass && isStairSymbol(objectClass) && isStairSymbol(record.objectClass))) {
        c.objectClass = c.placementClass = record.objectClass = objectClass;
        return true;
    }
    return objectClass == record.objectClass;
}

// Definition name, typology and class, each taken as soon as it is read, from `r` on and moving
// it past them; false refuses the object.
bool loadNameTypologyAndClass(ParObjContext& c, const resbuf*& r, ParObjRecord& record, bool checkName)
{
    while (inApp(r) && !isText(r)) r = r->rbnext;
    if (!isText(r)) return false;
    const std::string name = r->resval.rstring;
    // With checkName the object has to match the definition already in the context; without it the
    // object's name is taken over.
    if (checkName && !equalsNoCase(name, c.definitionName)) return false;
    if (!checkName) c.definitionName = name;
    r = r->rbnext;
    if (!isText(r)) return false;
    c.typologyName = r->resval.rstring;
    r = r->rbnext;
    if (!inApp(r) || r->restype != 1070 || !takeObjectClass(c, record, r->resval.rint)) return false;
    r = r->rbnext;
    return true;
}

// The pairs of parameter number and value, for the numbers the definition declares.
void loadParameterValues(ParObjContext& c, const resbuf* r)
{
    for (; r && r->restype == 1070 && inApp(r->rbnext); r = r->rbnext->rbnext) {
        ParObjVariable* v = c.variables.find(r->resval.rint);
        // A number the definition does not declare is passed over together with its value.
        if (!v) continue;
        const resbuf* value = r->rbnext;
        // The value's own code decides, not the variable's type: a number clears the text and a
        // text sets the value to 0.
        v->value = isNumber(value) ? numberOf(value) : 0.0;
        v->text = isText(value) ? value->resval.rstring : "";
    }
}

// Rotation, insertion point, floor level, extrusion and scale of the INSERT itself.
void loadInsertPlacement(ParObjContext& c, const resbuf* list)
{
    if (const resbuf* g = group(list, 50)) c.rotation = g->resval.rreal;
    if (const resbuf* g = group(list, 10)) {
        std::copy(g->resval.rpoint, g->resval.rpoint + 3, c.insertionPoint);
        // The insertion height is only the first guess; a layer name that parses as a storey layer
        // replaces it with the storey's level below.
        c.baseElevation = c.insertionPoint[2];
    }
    double level = 0.0;
    if (const resbuf* g = group(list, 8); g && parseStoreyLayerName(g->resval.rstring, level, nullptr))
        c.baseElevation = level;
    if (const resbuf* g = group(list, 210)) std::copy(g->resval.rpoint, g->resval.rpoint + 3, c.extrusion);
    // Takes the INSERT's own point, before moveInsertionToFixedPoint shifts insertionPoint.
    if (c.objectClass == 11) std::copy(c.insertionPoint, c.insertionPoint + 3, c.pickPoint);
    for (int k = 0; k < 3; ++k) {
        // Groups 41, 42 and 43 are the x, y and z scales; an absent one means 1.
        const resbuf* g = group(list, 41 + k);
        c.scale[k] = g ? g->resval.rreal : 1.0;
    }
    // A negative x scale is how a mirrored object is recognised.
    c.mirrored = c.scale[0] < 0;
}

// The layer replacements and the dimension text height, from the object's other applications.
void loadLayerChangesAndTextHeight(ParObjContext& c, const ads_name e)
{
    // "*" asks for all applications at once, so both searches below work on one list.
    OdRbList all = entityWithApp(e, "*");
    c.layerChanges.clear();
    // The next 1001 is not a text, so the pairs end with their application; a text without a
    // partner is dropped.
    for (const resbuf* q = appItems(all.get(), kAppCambioLayer); isText(q) && isText(q->rbnext); q = q->rbnext->rbnext)
        c.layerChanges.emplace_back(q->resval.rstring, q->rbnext->resval.rstring);
    // Written from the last entry to the first: the list comes back in its own order.
    std::reverse(c.layerChanges.begin(), c.layerChanges.end());
    for (const resbuf* q = appItems(all.get(), kAppHTestoQuote); inApp(q); q = q->rbnext)
        if (q->restype == 1040) {
            // Only the first real counts. When it is too small, both the context's height and
            // variable 17 keep what they had.
            if (q->resval.rreal > kSmallReal) {
                c.dimensionTextHeight = q->resval.rreal;
                setVariable(17, kVarReserved, 0, 'R', "", q->resval.rreal, "", 0, 0, c.variables);
            }
            break;
        }
}

// The stored fixed point is scaled already; the insertion point becomes where it lies.
void moveInsertionToFixedPoint(ParObjContext& c, const StoredPlacement& o)
{
    // A roof object's turn lies in the class point. It is added only for this step, because
    // loadClassValues adds it to the context's rotation later; in the other order it would count
    // twice.
    const double w = c.rotation + (isRoofObject(c.objectClass) ? o.classPoint[0] : 0.0);
    // With w at 90 degrees, a stored point (2,0) moves the insertion point by 2 along y. The
    // height is left as it is.
    c.insertionPoint[0] += std::cos(w) * o.fixedPoint[0] - std::sin(w) * o.fixedPoint[1];
    c.insertionPoint[1] += std::cos(w) * o.fixedPoint[1] + std::sin(w) * o.fixedPoint[0];
}

// The flag point: $11010 and $11011 as they were, and the switches its x holds as a sum of
// flags, each bit taken when what is left reaches halfway to it. A flag that is absent leaves
// its variable as the system variables gave it.
void loadFlagPoint(ParObjContext& c, const double* flagPoint)
{
    setReservedValue(c, 11010, flagPoint[2]);
    setReservedValue(c, 11011, flagPoint[1]);
    double bits = flagPoint[0];
    auto take = [&bits](int flag) {
        // The largest flag has to be tried first. With 5: above 3.5, so 4 is taken and 1 is left;
        // 1 is not above 1.5, so the turned flag is absent; 1 is above 0.5, so the side flag is
        // set. The half allows for small errors in the stored real.
        if (bits <= flag - 0.5) return false;
        bits -= flag;
        return true;
    };
    // only3D is assigned either way, while the two variables below are only ever switched on.
    c.only3D = take(kParObjFlagOnly3D);
    if (take(kParObjFlagTurned)) setReservedValue(c, 5001, 1);
    if (take(kParObjFlagSide)) setReservedValue(c, 16, 1);
}

// What each class keeps in its own applications or in the class point.
void loadClassValues(ParObjContext& c, const ads_name e, const double* classPoint)
{
    const int k = c.objectClass;
    if (isOpening(k)) {
        std::string family;
        int number = 0;
        // The family has to be known before the number can go to 11100 or 11101.
        readOpeningScheduleXdata(e, family, number);
        const bool door = declared(c, 11008);
        setReservedValue(c, door ? 11025 : 25, classPoint[1]);
        setReservedValue(c, door ? 11027 : 27, classPoint[0]);
        setReservedValue(c, equalsNoCase(family, "FINESTRE") ? 11100 : 11101, number);
    } else if (isStairSymbol(k)) {
        // All three are cleared first, so that at most one ends up set. A stored value outside 0
        // to 2 leaves them all at 0.
        for (int n : {11001, 11002, 11003}) setReservedValue(c, n, 0);
        const int bit = static_cast<int>(classPoint[0]);
        if (bit >= 0 && bit <= 2) setReservedValue(c, 11001 + bit, 1);
        // Class 14 offers variable 4 to the user and class 15 variable 5. The kind decides what
        // promptTypologyName asks and what buildParametriXdata stores; loadParameterValues has
        // already run and takes values of either kind.
        if (ParObjVariable* v5 = c.variables.find(5)) v5->kind = k == 14 ? kVarReserved : kVarUser;
        if (ParObjVariable* v4 = c.variables.find(4)) v4->kind = k == 14 ? kVarUser : kVarReserved;
    } else if (isRoofObject(k)) {
        // From here on the context holds the real turn, although the INSERT itself has rotation 0.
        c.rotation += classPoint[0];
        setReservedValue(c, 30, classPoint[0]);
    } else if (k == 20 || k == 27) {
        loadHandrailData(c, e);
    } else if (k == 22) {
        OdRbList tab = entityWithApp(e, kAppAbInfissiTab);
        const resbuf* t = appItems(tab.get(), kAppAbInfissiTab);
        // The first text is the one writeOpeningScheduleRefXdata took from variable 41.
        if (isText(t)) setLabelVariables(c, t->resval.rstring);
    }
}

} // namespace

// Reads the stored parameters, the placement and the class's own values of an INSERT into the
// context.
int loadContextFromParObjInsert(ParObjContext& c, const ads_name e, ParObjRecord& record, bool checkName)
{
    OdRbList list = entityWithApp(e, kAppParametri);
    const resbuf* r = appItems(list.get(), kAppParametri);
    StoredPlacement stored;
    // On refusal no placement or parameter value has been touched yet, but the name, typology and
    // class may already have been replaced in the context.
    if (!loadNameTypologyAndClass(c, r, record, checkName) || !readStoredPlacement(r, stored)) return -1;
    c.activeFixedPoint = stored.activeFixedPoint;
    c.wallAlignment = stored.wallAlignment;
    loadParameterValues(c, r);
    // Needs the class, for class 11's pick point, and supplies the rotation and insertion point
    // that the fixed point shift and the handrail data use.
    loadInsertPlacement(c, list.get());
    loadLayerChangesAndTextHeight(c, e);
    // Must come after the INSERT's placement is loaded and before loadClassValues, which changes
    // the rotation of roof objects.
    moveInsertionToFixedPoint(c, stored);
    loadFlagPoint(c, stored.flagPoint);
    // The result is ignored on purpose of the flow: an object without this application keeps the
    // values already in the context.
    loadParaspecValues(c, e);
    loadClassValues(c, e, stored.classPoint);
    return 1;
}
