/*
 * Gathers plan geometry in memory as lines, arcs, circles, texts and polylines, then rescales it
 * and places it on a sheet. Geometry comes from entity data of the drawing, from object
 * definitions drawn through DocfaExportTarget, and from stair outlines drawn through the stairs'
 * service, which finds the collector by the file-level pointer gStairCollector. These paths all
 * end in the add overloads. Once collecting is over, normaliseToMetres must run before fitToSheet,
 * which needs the extents it returns.
 */
#include "interchange/cadastral/docfa_collector.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/textline.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/dis_serie.h"
#include "parobj/expr.h"
#include "projectdata/program_vars.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "rooms/room_calc.h"
#include "stairs/stair_model.h"

namespace {

constexpr const char* kExclusion = "3D*";
constexpr const char* kMsgTextCut = "\nAttenzione, un testo di %d caratteri è stato ridotto a %d caratteri: \"%s...\"";

// The collector of the stair being added, for the stairs' collector service.
CdxfOutDocfa* gStairCollector = nullptr;

OdGePoint3d pointOf(const double* p) { return OdGePoint3d(p[0], p[1], p[2]); }

// The point is scaled axis by axis first and only then handed on with the rotation and insertion.
// With unequal scales the order matters: scaling after the turn would skew the symbol.
OdGePoint3d placed(const DocfaPlacement& o, const OdGePoint3d& p)
{
    const double in[3] = {p.x, p.y, p.z}, s[3] = {o.scale.x, o.scale.y, o.scale.z};
    double scaled[3], out[3];
    scalePoint(in, s, scaled);
    const double base[3] = {o.insertion.x, o.insertion.y, o.insertion.z}, none[3] = {0, 0, 0};
    transformSeriesPoint(base, base, o.rotation, 0, none, 0.0, none, scaled, out);
    return pointOf(out);
}

DocfaPlacement placementOf(const ParObjContext& c)
{
    DocfaPlacement o;
    o.rotation = c.rotation;
    o.insertion = pointOf(c.insertionPoint);
    o.scale = OdGeVector3d(c.scale[0], c.scale[1], c.scale[2]);
    return o;
}

// The result is in radians from -pi to pi, so an arc's end can come out smaller than its start
// when the arc crosses the negative x direction.
double directionOf(const OdGePoint3d& from, const OdGePoint3d& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Number of characters of UTF-8 text, and the byte length of its first n characters.
std::size_t utf8Chars(std::string_view s)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have 10 as their top bits; counting the other bytes counts
    // characters.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// Stops at the first byte of the character after the last one wanted, so a multi-byte character is
// not split. For "èa" and one character, bytes 0 and 1 belong to the è and the a at index 2 ends
// the search: the result is 2. Shorter text gives its full size.
std::size_t utf8PrefixBytes(std::string_view s, std::size_t chars)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) return i;
    return s.size();
}

// The first match wins, so a repeated code such as a polyline's 10 gives only its first value. The
// search ends at the xdata, whose groups must not be taken for geometry.
const resbuf* groupOf(const resbuf* list, int code)
{
    for (const resbuf* r = list; r; r = r->rbnext) {
        if (r->restype == -3) return nullptr; // xdata follows
        if (r->restype == code) return r;
    }
    return nullptr;
}
// The value is read as a real without a type check, so the code must be one that carries a real.
double realOf(const resbuf* list, int code, double fallback = 0.0)
{
    const resbuf* r = groupOf(list, code);
    return r ? r->resval.rreal : fallback;
}
int intOf(const resbuf* list, int code)
{
    const resbuf* r = groupOf(list, code);
    return r ? r->resval.rint : 0;
}
OdGePoint3d pointGroup(const resbuf* list, int code)
{
    const resbuf* r = groupOf(list, code);
    return r ? pointOf(r->resval.rpoint) : OdGePoint3d();
}
std::string textOf(const resbuf* list, int code)
{
    const resbuf* r = groupOf(list, code);
    return r && r->resval.rstring ? r->resval.rstring : "";
}

// The vertices of a lightweight polyline's entity data (z 0) with their bulges, reversed as
// the collector keeps them.
std::vector<DocfaVertex> reversedLwVertices(const resbuf* data)
{
    std::vector<std::pair<OdGePoint3d, double>> source;
    // Each 10 opens a vertex and a later 42 sets the bulge of the vertex last opened. Without a 42
    // the bulge stays 0, a straight segment.
    for (const resbuf* r = data; r && r->restype != -3; r = r->rbnext) {
        if (r->restype == 10)
            source.emplace_back(OdGePoint3d(r->resval.rpoint[0], r->resval.rpoint[1], 0.0), 0.0);
        else if (r->restype == 42 && !source.empty())
            source.back().second = r->resval.rreal;
    }
    std::vector<DocfaVertex> out;
    const std::size_t n = source.size();
    out.reserve(n);
    // Stored vertex j is source vertex n-1-j; its bulge is that of the segment it starts, which
    // is the source segment from the next stored vertex, walked backwards.
    for (std::size_t j = 0; j < n; ++j) {
        // For vertices A, B, C with bulges a (A to B), b (B to C) and c (C to A), the stored list
        // is C with -b, B with -a, A with -c. The sign changes because an arc walked backwards
        // bends to the other side; the modulo gives the last vertex the closing segment.
        const std::size_t next = (j + 1) % n;
        out.push_back({source[n - 1 - j].first, -source[n - 1 - next].second});
    }
    return out;
}

int shortItem(int index, int fallback)
{
    int v = fallback;
    return getSetupShort(index, v) ? v : fallback;
}

} // namespace

// The wall names must match in full, the stair and pillar names only at their start: "2DSCALE_1"
// is Stairs, while "2DMURI_1" falls to Zero. Case does not count.
DocfaLayer layerClassOfName(std::string_view layer)
{
    if (equalsNoCase(layer, "2DMURI") || equalsNoCase(layer, "2DPORTE_M") || equalsNoCase(layer, "2DFINESTRE_M"))
        return DocfaLayer::Walls;
    if (startsWithNoCase(layer, "2DSCALE")) return DocfaLayer::Stairs;
    if (startsWithNoCase(layer, "2DPILASTRI")) return DocfaLayer::Pillars;
    return DocfaLayer::Zero;
}

// ---- the collector ------------------------------------------------------------------------------

CdxfOutDocfa::CdxfOutDocfa()
{
    unitFactor = getSetupRealOr(5, 1.0);
    doorGraphics = shortItem(333, 1);
    // The stored value works inverted: 0, which is also the fallback, turns the centre line on.
    withCentreLine = shortItem(334, 0) == 0;
    floorDescription = getSetupStringOr(335, "Piano primo");
    // The clamp keeps a negative or huge setting away from the number formatting.
    const int decimals = std::clamp<int>(shortItem(16, 2), 0, 100);
    floorHeightText = formatCFixed(getSetupRealOr(336, 0.0), decimals);
    wallThickness = getSetupRealOr(337, 0.04);
    thinThickness = getSetupRealOr(338, 0.02);
    templatePath = getSetupStringOr(324, "A4_200");
    // Inverted as well, but here the fallback of 1 leaves the option off.
    useChosenLayer = shortItem(326, 1) == 0;
    layerNames = {"0", "MURI", "SCALE", "PILASTRI", ""};
    setIdentityMatrix(&stairPlacement);
    if (EDFX_GENGRUPPO* g = openGenGruppoObject()) {
        std::vector<std::string>& exclude = g->excludeForWrite();
        // The exclusion list belongs to a shared settings object. The entry is added only when
        // absent, and addedExclusion remembers that, so the destructor does not remove an entry
        // that was there before.
        if (findStringInArray(exclude, kExclusion) < 0) {
            exclude.push_back(kExclusion);
            addedExclusion = true;
        }
        g->close();
    }
}

CdxfOutDocfa::~CdxfOutDocfa()
{
    if (!addedExclusion) return;
    if (EDFX_GENGRUPPO* g = openGenGruppoObject()) {
        std::vector<std::string>& exclude = g->excludeForWrite();
        // The position is looked up again, because the list may have changed during the
        // collector's life.
        const int at = findStringInArray(exclude, kExclusion);
        if (at >= 0) exclude.erase(exclude.begin() + at);
        g->close();
    }
}

// Items should come in through the add overloads: pushing straight into a vector would leave
// entityCount behind.
void CdxfOutDocfa::add(DocfaLine l)
{
    lines.push_back(l);
    ++entityCount;
}
void CdxfOutDocfa::add(DocfaArc a)
{
    arcs.push_back(a);
    ++entityCount;
}
void CdxfOutDocfa::add(DocfaCircle c)
{
    circles.push_back(c);
    ++entityCount;
}
void CdxfOutDocfa::add(DocfaText t)
{
    // The length is counted in characters before the cut, so the message can report the original
    // length. Text at exactly the limit passes unchanged.
    const std::size_t chars = utf8Chars(t.text);
    if (chars > kDocfaMaxTextChars) {
        t.text.resize(utf8PrefixBytes(t.text, kDocfaMaxTextChars));
        const std::string head = t.text.substr(0, utf8PrefixBytes(t.text, 20));
        gcutPrintf(kMsgTextCut, static_cast<int>(chars), static_cast<int>(kDocfaMaxTextChars), head.c_str());
    }
    texts.push_back(std::move(t));
    ++entityCount;
}
void CdxfOutDocfa::add(DocfaPolyline p)
{
    if (p.vertices.empty()) return;
    // A polyline counts as its vertices plus two, so four vertices add 6. An empty one is dropped
    // before it can count.
    entityCount += static_cast<int>(p.vertices.size()) + 2;
    polylines.push_back(std::move(p));
}

// Adds the label's text and then, if the label links to one, the room's contour. The order of the
// exits matters: without a text or a print scale nothing is added, while a missing or unsuitable
// contour leaves the text in place.
void CdxfOutDocfa::addRoomLabel(const ads_name label)
{
    OdRbList data(getEntityXdata(label, kAppRoomLabel));
    if (!data) return;
    const resbuf* app = findXdataApp(data.get(), kAppRoomLabel);
    const resbuf* item = app ? app->rbnext : nullptr;
    while (item && item->restype != 1000 && item->restype != 1001) item = item->rbnext;
    // Sixteen steps from the first string lead to the seventeenth item. A 1001 opens another
    // application's data, so a list that is too short stops there and the label is skipped.
    for (int n = 1; item && item->restype != 1001 && n < 17; ++n) item = item->rbnext;
    if (!item || item->restype != 1000 || !item->resval.rstring) return;
    const std::string text = item->resval.rstring;

    // Zero, also the fallback for a missing setting, has to leave here because the scale is the
    // divisor of the text height.
    const int printScale = shortItem(95, 0);
    if (printScale == 0) return;
    // With a modelScale of 100, a factor of 20 and a print scale of 50, the height is 40.
    const double h = modelScale * getPrintScaleFactor(4) / printScale;
    OdGePoint3d at = pointGroup(data.get(), 10);
    // This list is only measured, not added to the drawing. It carries the final height, so the
    // width found is that of the text as exported.
    OdRbList box(gcutBuildList(1, text.c_str(), 7, "STANDARD", 40, h, 50, 0.0, 41, getTextStyleWidthFactor("STANDARD"),
                               51, getTextStyleObliqueAngle("STANDARD"), RTNONE));
    double lo[3]{}, hi[3]{};
    // A measured width of 8 takes 4 off x. If the measurement fails, the label's own point is
    // kept.
    if (box && getTextBoundingBox(box.get(), lo, hi)) at.x -= (hi[0] - lo[0]) / 2.0;
    DocfaText t;
    t.text = text;
    t.height = h;
    t.rotation = realOf(data.get(), 50);
    t.point = t.alignment = at;
    add(std::move(t));

    OdRbList contour(getEntityXdata(label, kAppRoomPolyline));
    const resbuf* c = contour ? findXdataApp(contour.get(), kAppRoomPolyline) : nullptr;
    bool has = false;
    std::string handle;
    // The last flag and the last handle before the next application count. The contour is followed
    // only if the flag is non-zero and the handle still finds an entity.
    for (const resbuf* r = c ? c->rbnext : nullptr; r && r->restype != 1001; r = r->rbnext) {
        if (r->restype == 1070) has = r->resval.rint != 0;
        if (r->restype == 1005 && r->resval.rstring) handle = r->resval.rstring;
    }
    ads_name poly{0, 0};
    if (!has || handle.empty() || gcdbHandEnt(handle.c_str(), poly) != RTNORM) return;
    OdRbList pdata(gcdbEntGet(poly));
    if (!pdata || !equalsNoCase(textOf(pdata.get(), 0), "LWPOLYLINE")) return;
    add(DocfaPolyline{reversedLwVertices(pdata.get()), DocfaPolylineKind::CadastralPolygon, DocfaLayer::Zero});
}

// The stair model is rebuilt from the xdata and draws its own outline, which comes back to this
// collector through the stairs' service. Unreadable stair data adds nothing.
void CdxfOutDocfa::addStairOutline(const ads_name stair)
{
    // The wildcard asks for the xdata of every application, which the plain entity call would
    // leave out.
    OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
    OdRbList data(gcdbEntGetX(stair, apps.get()));
    if (!data) return;
    const OdGePoint3d at = pointGroup(data.get(), 10);
    const double v[3] = {at.x, at.y, at.z};
    // Must be set before the model draws, since the service hands this matrix out. It holds the
    // translation only; the rotation goes to the model with the xdata.
    setTranslationMatrix(&stairPlacement, v);
    CSCALA model;
    if (!model.readModeScaleXdata(data.get(), at, realOf(data.get(), 50), -100)) return;
    struct Active {
        explicit Active(CdxfOutDocfa* c) { gStairCollector = c; }
        ~Active() { gStairCollector = nullptr; }
    } active(this);
    // The guard clears the pointer on leaving this function, even by an exception, so later
    // service calls do not reach a collector that may be gone. There is one pointer, so stairs
    // cannot be added nested.
    model.addPlanOutlineToCollector();
}

// Turns one entity's groups into a collector item. Points go through b when it is given, but
// lengths and angles are adjusted only by radiusScale and rotation, so the caller must take all
// three from the same block reference. Kinds not listed are passed over in silence, and so is a
// lightweight polyline when b is given.
void CdxfOutDocfa::addEntityList(const resbuf* data, DocfaLayer layer, const OdGeMatrix3d* b, double rotation,
                                 double radiusScale)
{
    const std::string kind = textOf(data, 0);
    auto at = [&](int code) {
        const OdGePoint3d p = pointGroup(data, code);
        return b ? *b * p : p;
    };
    if (equalsNoCase(kind, "LINE")) {
        add(DocfaLine{at(10), at(11), layer});
    } else if (equalsNoCase(kind, "ARC")) {
        add(DocfaArc{realOf(data, 40) * radiusScale, realOf(data, 50) + rotation, realOf(data, 51) + rotation, at(10),
                     layer});
    } else if (equalsNoCase(kind, "CIRCLE")) {
        add(DocfaCircle{realOf(data, 40) * radiusScale, at(10), layer});
    } else if (equalsNoCase(kind, "TEXT")) {
        DocfaText t;
        t.text = textOf(data, 1);
        t.point = at(10);
        // Without a second point the first serves for both, so scaling and moving keep the two
        // together.
        t.alignment = groupOf(data, 11) ? at(11) : t.point;
        t.height = realOf(data, 40) * radiusScale;
        // The fallback is 1 rather than 0, which would leave the text without width.
        t.widthFactor = realOf(data, 41, 1.0);
        t.rotation = realOf(data, 50) + rotation;
        t.oblique = realOf(data, 51);
        // Keeps only the backward (2) and upside-down (4) flags: a value of 7 becomes 6.
        t.generation = intOf(data, 71) & 6;
        t.horizontal = intOf(data, 72);
        t.vertical = intOf(data, 73);
        t.layer = layer;
        add(std::move(t));
    } else if (equalsNoCase(kind, "LWPOLYLINE") && !b) {
        add(DocfaPolyline{reversedLwVertices(data), DocfaPolylineKind::OnLayer, layer});
    }
}

// Flattens the block's entities into the collector at the place of the insert. The result is 1
// once the block could be opened, even if none of its entities was of a usable kind, and 0
// otherwise.
int CdxfOutDocfa::addNorthSymbol(const ads_name insert)
{
    OdDbObjectPointer<OdDbBlockReference> ref(objectIdOf(insert), OdDb::kForRead);
    if (!ref.object()) return 0;
    const OdGeMatrix3d b = ref->blockTransform();
    const double r = ref->rotation(), sx = ref->scaleFactors().x;
    OdDbObjectPointer<OdDbBlockTableRecord> block(ref->blockTableRecord(), OdDb::kForRead);
    // Transform, rotation and scale have been copied by now, so neither the reference nor, later,
    // the block stays open while the entities are read.
    ref.close();
    if (!block.object()) return 0;
    const OdDbObjectIdArray ids = block->entityIds();
    block.close();
    for (const OdDbObjectId& id : ids) {
        ads_name e{0, 0};
        // An entity that cannot be named is skipped and the rest are still taken.
        if (gcdbGetAdsName(e, id) != eOk) continue;
        OdRbList data(gcdbEntGet(e));
        if (data) addEntityList(data.get(), DocfaLayer::Zero, &b, r, sx);
    }
    return 1;
}

void CdxfOutDocfa::takeEntity(const ads_name entity, DocfaLayer layer)
{
    OdRbList data(gcdbEntGet(entity));
    if (data) addEntityList(data.get(), layer, nullptr, 0.0, 1.0);
}

void CdxfOutDocfa::takeWallLine(const ads_name entity)
{
    OdRbList data(gcdbEntGet(entity));
    // The Walls class is given whatever layer the entity lies on, so other kinds must be kept out
    // here.
    if (data && equalsNoCase(textOf(data.get(), 0), "LINE"))
        addEntityList(data.get(), DocfaLayer::Walls, nullptr, 0, 1);
}

void CdxfOutDocfa::takeWallArc(const ads_name entity)
{
    OdRbList data(gcdbEntGet(entity));
    if (data && equalsNoCase(textOf(data.get(), 0), "ARC")) addEntityList(data.get(), DocfaLayer::Walls, nullptr, 0, 1);
}

// Works in place and must run once, as a second call would scale again. With a unitFactor of 1 the
// factor is 0.01, so 250 becomes 2.5. Heights and radii are scaled with the points; angles need no
// change.
DocfaExtents CdxfOutDocfa::normaliseToMetres()
{
    const double f = 0.01 / unitFactor;
    constexpr double big = std::numeric_limits<float>::max();
    // The limits start inverted so that the first point replaces all four. If nothing was
    // collected they come back with the minimum above the maximum.
    DocfaExtents e{big, big, -big, -big};
    auto scale = [&](OdGePoint3d& p, bool extent) {
        p.x *= f;
        p.y *= f;
        p.z = 0.0;
        if (!extent) return;
        e.minX = std::min(e.minX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxX = std::max(e.maxX, p.x);
        e.maxY = std::max(e.maxY, p.y);
    };
    for (DocfaLine& l : lines) {
        scale(l.start, true);
        scale(l.end, true);
    }
    for (DocfaText& t : texts) {
        scale(t.point, true);
        // The alignment point is scaled but does not widen the extents, which follow the text's
        // first point.
        scale(t.alignment, false);
        t.height *= f;
    }
    for (DocfaArc& a : arcs) {
        scale(a.centre, true);
        a.radius *= f;
    }
    for (DocfaCircle& c : circles) {
        scale(c.centre, true);
        c.radius *= f;
    }
    // Bulges stay as they are: being ratios, they do not change under a uniform scale, nor under
    // the later turn.
    for (DocfaPolyline& p : polylines)
        for (DocfaVertex& v : p.vertices) scale(v.point, true);
    return e;
}

// Moves the centre of the extents to the origin, turns there, then moves to the middle of the
// sheet; it does not scale. For extents 0 to 10 by 0 to 4 and a quarter turn, the point (10, 2)
// becomes (5, 0), then (0, 5), and ends 5 above the sheet's centre.
void CdxfOutDocfa::fitToSheet(const DocfaExtents& e, double angle)
{
    const OdGeVector3d toOrigin(-(e.minX + e.maxX) / 2.0, -(e.minY + e.maxY) / 2.0, 0.0);
    const double c = std::cos(angle), s = std::sin(angle);
    auto move = [&](OdGePoint3d& p) {
        // Both old coordinates are taken before either is overwritten, since each new one depends
        // on both.
        const double x = p.x + toOrigin.x, y = p.y + toOrigin.y;
        p.x = c * x - s * y + sheetWidth / 2.0;
        p.y = s * x + c * y + sheetHeight / 2.0;
    };
    for (DocfaLine& l : lines) {
        move(l.start);
        move(l.end);
    }
    for (DocfaText& t : texts) {
        move(t.point);
        move(t.alignment);
        // Turning the points does not turn the lettering, so the angle is added here, as it is to
        // the arcs' angles below.
        t.rotation += angle;
    }
    for (DocfaArc& a : arcs) {
        move(a.centre);
        a.startAngle += angle;
        a.endAngle += angle;
    }
    for (DocfaCircle& ci : circles) move(ci.centre);
    for (DocfaPolyline& p : polylines)
        for (DocfaVertex& v : p.vertices) move(v.point);
}

// ---- the hooks ------------------------------------------------------------------------------------

void addDocfaLine(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object, const OdGePoint3d& a,
                  const OdGePoint3d& b)
{
    collector.add(DocfaLine{placed(object, a), placed(object, b), layerClassOfName(layer)});
}

void addDocfaArc(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                 const OdGePoint3d& centre, double radius, double startAngle, double endAngle)
{
    // The arc's ends are placed as points and their directions measured from the placed centre, so
    // rotation and mirroring come through without separate angle arithmetic.
    const OdGePoint3d from = centre + OdGeVector3d(std::cos(startAngle), std::sin(startAngle), 0) * radius;
    const OdGePoint3d to = centre + OdGeVector3d(std::cos(endAngle), std::sin(endAngle), 0) * radius;
    const OdGePoint3d c = placed(object, centre);
    // With an x scale of -1, an arc from 0 to 90 degrees gives directions 180 and 90. After the
    // swap it runs from 90 to 180, the same quarter counter-clockwise.
    double start = directionOf(c, placed(object, from)), end = directionOf(c, placed(object, to));
    // A mirrored symbol runs its arc the other way: swapped, it stays counter-clockwise.
    if (object.scale.x < 0) std::swap(start, end);
    collector.add(DocfaArc{radius, start, end, c, layerClassOfName(layer)});
}

void addDocfaCircle(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                    const OdGePoint3d& centre, double radius)
{
    collector.add(DocfaCircle{radius, placed(object, centre), layerClassOfName(layer)});
}

void addDocfaPolyline(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                      const std::vector<DisExportTarget::PolylineVertex>& vertices)
{
    const std::size_t n = vertices.size();
    if (n == 0) return;
    DocfaPolyline p;
    p.layer = layerClassOfName(layer);
    p.vertices.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        const DisExportTarget::PolylineVertex& v = vertices[n - 1 - j];
        // Same reversal as for lightweight polylines: the bulge comes from the source vertex that
        // starts the segment. With three vertices and j at 2 the index wraps to vertices[2], the
        // closing segment.
        const DisExportTarget::PolylineVertex& next = vertices[n - 1 - (j + 1) % n];
        p.vertices.push_back({placed(object, pointOf(v.point)), -next.bulge});
    }
    collector.add(std::move(p));
}

void addDocfaText(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                  const DisExportTarget::Text& text)
{
    DocfaText t;
    t.text = text.text;
    t.widthFactor = text.widthFactor;
    t.oblique = text.oblique;
    t.point = placed(object, pointOf(text.point));
    t.alignment = placed(object, pointOf(text.alignment));
    t.height = text.height;
    // The text's angle is relative to its object, so the object's rotation is added; the points
    // already carry it.
    t.rotation = text.rotation + object.rotation;
    t.generation = text.generation;
    t.horizontal = text.horizontal;
    t.vertical = text.vertical;
    t.layer = layerClassOfName(layer);
    collector.add(std::move(t));
}

// ---- the object engine's target and the stairs' service ------------------------------------------

void DocfaExportTarget::addLine(const std::string& layer, const ParObjContext& context, const double* start,
                                const double* end)
{
    // The placement is read from the context on each call, so a context that changes between calls
    // is followed.
    addDocfaLine(layer, collector_, placementOf(context), pointOf(start), pointOf(end));
}
void DocfaExportTarget::addArc(const std::string& layer, const ParObjContext& context, const double* centre,
                               double radius, double startAngle, double endAngle)
{
    addDocfaArc(layer, collector_, placementOf(context), pointOf(centre), radius, startAngle, endAngle);
}
void DocfaExportTarget::addCircle(const std::string& layer, const ParObjContext& context, const double* centre,
                                  double radius)
{
    addDocfaCircle(layer, collector_, placementOf(context), pointOf(centre), radius);
}
void DocfaExportTarget::addPolyline(const std::string& layer, const ParObjContext& context,
                                    const std::vector<PolylineVertex>& vertices)
{
    addDocfaPolyline(layer, collector_, placementOf(context), vertices);
}
void DocfaExportTarget::addText(const std::string& layer, const ParObjContext& context, const Text& text)
{
    addDocfaText(layer, collector_, placementOf(context), text);
}

namespace {
DocfaLayer serviceClass(int layerClass)
{
    // The range check keeps the cast within the enumeration; -1 or kDocfaLayerCount itself becomes
    // Zero.
    return layerClass >= 0 && layerClass < kDocfaLayerCount ? static_cast<DocfaLayer>(layerClass) : DocfaLayer::Zero;
}
} // namespace

Matrix4x4 DocfaStairCollectorService::transformation() const
{
    // Outside addStairOutline there is no collector, and the caller gets an identity matrix that
    // leaves its points unchanged.
    if (gStairCollector) return gStairCollector->stairPlacement;
    Matrix4x4 m;
    setIdentityMatrix(&m);
    return m;
}
void DocfaStairCollectorService::addCircle(const OdGePoint3d& centre, double radius, int layerClass)
{
    // Coordinates are stored as they arrive, without stairPlacement; the drawing side obtains that
    // through transformation(). With no active collector the item is dropped.
    if (gStairCollector) gStairCollector->add(DocfaCircle{radius, centre, serviceClass(layerClass)});
}
void DocfaStairCollectorService::addLine(const OdGePoint3d& from, const OdGePoint3d& to, int layerClass)
{
    if (gStairCollector) gStairCollector->add(DocfaLine{from, to, serviceClass(layerClass)});
}
void DocfaStairCollectorService::addArc(const OdGePoint3d& centre, double radius, double startAngle, double endAngle,
                                        int layerClass)
{
    if (gStairCollector) gStairCollector->add(DocfaArc{radius, startAngle, endAngle, centre, serviceClass(layerClass)});
}
