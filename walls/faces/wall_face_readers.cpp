/*
 * Turns the LINE and ARC entities on a level's wall layers, or a given set of them, into linked
 * lists of face records. A list reader gathers the storey's data once, then walks the entities,
 * fetches each one's groups with all xdata and hands them to a record reader. That group list is
 * released right after its entity, so a record must copy whatever it keeps. New records go to the
 * front, which leaves the result in reverse order of the walk. Reading LINEs for the graph also
 * changes the drawing, because lines that are too short are erased.
 */
#include "walls/faces/wall_face_readers.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"

namespace {

const resbuf* findGroup(const resbuf* rb, int code)
{
    for (; rb; rb = rb->rbnext)
        if (rb->restype == code) return rb;
    return nullptr;
}

// The first `maxChars` characters of a UTF-8 text.
std::string firstChars(const std::string& text, std::size_t maxChars)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut never splits
    // one. With "éa" (C3 A9 61) and a limit of 1, C3 counts, A9 is skipped and 61 stops the loop
    // at i = 2, which keeps both bytes of "é".
    std::size_t i = 0, count = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == maxChars) break;
        ++count;
    }
    return text.substr(0, i);
}

resbuf* entityWithAllXdata(const ads_name e)
{
    // The application name "*" asks for the xdata of every application; without such a request the
    // list would hold no -3 part and the faces would all read as defaults.
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>("*");
    return gcdbEntGetX(e, &apps);
}

// The wall layers of the level as one selection; the callback sees each entity's list.
template <class Fn>
void forEachFace(const char* type, double floorLevel, Fn&& fn)
{
    ads_name ss;
    if (!selectOnWallLayers(type, ss, floorLevel, false)) return;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM) continue;
        resbuf* list = entityWithAllXdata(e);
        if (!list) continue;
        fn(e, list);
        odutRelRb(list);
    }
    gcedSSFree(ss);
}

// The same for the named entities only, in their order.
template <class Fn>
void forEachListed(const std::vector<std::pair<int64_t, int64_t>>& names, Fn&& fn)
{
    for (const auto& [n0, n1] : names) {
        ads_name e{n0, n1};
        resbuf* list = entityWithAllXdata(e);
        if (!list) continue;
        fn(e, list);
        odutRelRb(list);
    }
}

// One LINE face read for `reader` and put in front of the list.
void readLineFaceInto(const ads_name e, const resbuf* list, const WallFaceLevel& level, WallFaceReader reader,
                      FacciataSegment*& head)
{
    auto* rec = new FacciataSegment();
    if (!readLineFaceRecord(list, level, reader, *rec)) {
        delete rec;
        // A zero-length line is no face: the graph clears it from the drawing.
        if (reader == WallFaceReader::kGraph) {
            // The reader also refuses a line whose end points are missing from the list, so the
            // length is measured again here and only a line proved too short is erased.
            const resbuf* p10 = findGroup(list, 10);
            const resbuf* p11 = findGroup(list, 11);
            if (p10 && p11 && getDistance3d(p10->resval.rpoint, p11->resval.rpoint) < kWallTiny) gcdbEntDel(e);
        }
        return;
    }
    rec->entity[0] = e[0];
    rec->entity[1] = e[1];
    // Putting the record in front needs no walk to the tail; lines read as A, B, C come out as C,
    // B, A.
    rec->next = head;
    head = rec;
}

void readArcFaceInto(const ads_name e, const resbuf* list, const WallFaceLevel& level, FacciataArc*& head)
{
    // Unlike a line, an arc is never refused, whatever its radius or angles.
    auto* rec = new FacciataArc();
    readArcFaceRecord(list, level, *rec);
    rec->entity[0] = e[0];
    rec->entity[1] = e[1];
    rec->next = head;
    head = rec;
}

} // namespace

// Height and flag are each optional but must come in this order, because every test looks only at
// the current item. After the application name, 1040 = 250, 1070 = 1 and two 1000 strings give
// height 250, flag 1 and two handles. Without the 1040 the flag is still read and the height stays
// 0; with the flag placed before the height, the height is not read and no handles are collected.
WallFaceLimit readWallFaceLimit(const resbuf* list, const char* app)
{
    WallFaceLimit limit;
    const resbuf* it = list;
    for (; it; it = it->rbnext)
        if (it->restype == 1001 && it->resval.rstring && strcasecmp(it->resval.rstring, app) == 0) break;
    if (!it) return limit;
    it = it->rbnext;
    if (it && it->restype == 1040) {
        limit.height = it->resval.rreal;
        it = it->rbnext;
    }
    if (it && it->restype == 1070) {
        limit.flag = it->resval.rint;
        it = it->rbnext;
    }
    // The handles run up to the first item of another group.
    for (; it && it->restype == 1000; it = it->rbnext)
        limit.handles.push_back(it->resval.rstring ? it->resval.rstring : "");
    return limit;
}

WallFaceLevel wallFaceLevel(double floorLevel)
{
    WallFaceLevel l;
    l.floorLevel = floorLevel;
    l.storeyHeight = getStoreyHeightAtLevel(floorLevel);
    l.edgeVisibility = getStoreyMarcapianoAtLevel(floorLevel);
    l.wallLayers = currentWallLayerList();
    return l;
}

bool readLineFaceRecord(const resbuf* list, const WallFaceLevel& level, WallFaceReader reader, FacciataSegment& rec)
{
    const bool graph = reader == WallFaceReader::kGraph;
    const resbuf* p10 = findGroup(list, 10);
    const resbuf* p11 = findGroup(list, 11);
    if (!p10 || !p11) return false;
    const double length = getDistance3d(p10->resval.rpoint, p11->resval.rpoint);
    if (length < (graph ? kWallTiny : gTolerance)) return false;
    // Nothing is written to the record before this point, so a refusal above leaves it as it was.
    rec.start = p10->resval.rpoint;
    rec.end = p11->resval.rpoint;

    const WallFaceXdata x = readWallFaceXdata(list, level.edgeVisibility);
    rec.edgeVisibility = graph ? x.edgeVisibility : -1;
    // The base counts downwards from the floor level and the height upwards from it, not from the
    // bottom. At floor level 300 with base 20 and height 0 in a storey 270 high, the face runs
    // from 280 to 570, since a height of 0 means the storey's own.
    rec.bottom = level.floorLevel - x.base;
    rec.top = level.floorLevel + (x.height != 0.0 ? x.height : level.storeyHeight);
    rec.keepHeight = x.keepHeight;
    rec.taper = x.taper;
    rec.wallType = firstChars(x.wallType, 259);
    // The 3-D options' flag is the graph's starting value; the wall type's overrides it.
    rec.externalSide = x.typeExternalGiven ? x.externalSide : graph ? x.ddmuroExternal : 0;
    rec.wallId = x.wallId;
    rec.auto3dType = x.auto3dType;
    rec.wallLayerIndex = -1;
    if (graph)
        if (const resbuf* layer = findGroup(list, 8); layer && layer->resval.rstring)
            rec.wallLayerIndex = wallLayerIndexOf(layer->resval.rstring, level.wallLayers);

    // The search for the limits starts at the -3 group; a line without xdata gives null here, and
    // both limits then stay at zero with no handles.
    const resbuf* xd = findGroup(list, -3);
    WallFaceLimit up = readWallFaceLimit(xd, kWallUpperLimitApp), down = readWallFaceLimit(xd, kWallLowerLimitApp);
    rec.upperLimit = up.height;
    rec.upperLimitFlag = up.flag;
    rec.lowerLimit = down.height;
    rec.lowerLimitFlag = down.flag;
    // Handles from an earlier reading are released first, so filling the same record twice does
    // not mix the two sets.
    rec.upperHandles = freeStringList(rec.upperHandles);
    rec.lowerHandles = freeStringList(rec.lowerHandles);
    for (const std::string& h : up.handles) rec.upperHandles = appendStringNode(h, rec.upperHandles, 0);
    for (const std::string& h : down.handles) rec.lowerHandles = appendStringNode(h, rec.lowerHandles, 0);
    return true;
}

void readArcFaceRecord(const resbuf* list, const WallFaceLevel& level, FacciataArc& rec)
{
    // A group missing from the list leaves the record's present value, and the angles are taken
    // over without conversion.
    if (const resbuf* c = findGroup(list, 10)) rec.arc.center = c->resval.rpoint;
    if (const resbuf* r = findGroup(list, 40)) rec.arc.radius = r->resval.rreal;
    if (const resbuf* a = findGroup(list, 50)) rec.arc.startAngle = a->resval.rreal;
    if (const resbuf* a = findGroup(list, 51)) rec.arc.endAngle = a->resval.rreal;
    const WallFaceXdata x = readWallFaceXdata(list, level.edgeVisibility);
    rec.edgeVisibility = x.edgeVisibility;
    rec.bottom = level.floorLevel - x.base;
    // Top and bottom follow the same rule as for a line: a height of 0 stands for the storey
    // height.
    rec.top = level.floorLevel + (x.height != 0.0 ? x.height : level.storeyHeight);
    rec.keepHeight = x.keepHeight;
    rec.wallType = firstChars(x.wallType, 59);
    rec.externalSide = x.ddmuroExternal; // an arc's wall-type flag is not read
    rec.auto3dType = x.auto3dType;
    rec.wallLayerIndex = -1;
    if (const resbuf* layer = findGroup(list, 8); layer && layer->resval.rstring)
        rec.wallLayerIndex = wallLayerIndexOf(layer->resval.rstring, level.wallLayers);
}

FacciataSegment* readLineFaces(double floorLevel, WallFaceReader reader)
{
    const WallFaceLevel level = wallFaceLevel(floorLevel);
    FacciataSegment* head = nullptr;
    forEachFace("LINE", floorLevel,
                [&](const ads_name e, const resbuf* list) { readLineFaceInto(e, list, level, reader, head); });
    return head;
}

// The lines are taken as given, with no layer or level test here, so the caller must pass wall
// lines of this level. The first pair ends up last in the returned list.
FacciataSegment* readLineFacesOf(const std::vector<std::pair<int64_t, int64_t>>& lines, double floorLevel,
                                 WallFaceReader reader)
{
    const WallFaceLevel level = wallFaceLevel(floorLevel);
    FacciataSegment* head = nullptr;
    forEachListed(lines, [&](const ads_name e, const resbuf* list) { readLineFaceInto(e, list, level, reader, head); });
    return head;
}

FacciataArc* readArcFaces(double floorLevel)
{
    const WallFaceLevel level = wallFaceLevel(floorLevel);
    FacciataArc* head = nullptr;
    forEachFace("ARC", floorLevel,
                [&](const ads_name e, const resbuf* list) { readArcFaceInto(e, list, level, head); });
    return head;
}

// Pairs whose entity yields no list are skipped, so the result can be shorter than the input.
FacciataArc* readArcFacesOf(const std::vector<std::pair<int64_t, int64_t>>& arcs, double floorLevel)
{
    const WallFaceLevel level = wallFaceLevel(floorLevel);
    FacciataArc* head = nullptr;
    forEachListed(arcs, [&](const ads_name e, const resbuf* list) { readArcFaceInto(e, list, level, head); });
    return head;
}

// Each segment's destructor releases its two handle lists, so a caller must not free them
// separately and leave the pointers set.
void freeFacciataSegments(FacciataSegment* head) { freeVertexList(head); }

void freeFacciataArcs(FacciataArc* head) { freeVertexList(head); }
