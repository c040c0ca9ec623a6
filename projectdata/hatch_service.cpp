/*
 * Creates pattern hatches from polygon rings, as entities in model space or inside anonymous
 * blocks, and finds them again by their outline. A generator checks the outline and names, builds
 * the hatch flat in the frame of the outline's plane and transforms it to the world; most kinds
 * also carry an xdata record of their parameters and rings. The reading side parses that record,
 * and an index per drawing, refreshed from a change watch before each search, looks hatches up by
 * vertex position. Support file lookups are kept while a command runs, so hatchCommandStarted and
 * hatchCommandOver must be called in pairs.
 */
#include "projectdata/hatch_service.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/file_cache.h"
#include "common/hostutil.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbHatch.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"

namespace {

constexpr double kTiny = 1.1920928955078125e-7; // 2^-23
constexpr const char* kTooDense = "\nTratteggio troppo denso, usare un fattore di scala maggiore";

// The coefficients as computePolygonPlane gives them; applyElevationOffset scales the normal to
// unit length itself.
struct Plane {
    double a = 0, b = 0, c = 0, d = 0;
};

// What a hatch reads of the support files: the layer definitions and whether a pattern has a
// file of its own. Kept from the start of a command to its end; a layer file changed on disk
// meanwhile is read again.
struct SupportFiles {
    int commands = 0; // running, the outermost included
    // The drawing the answers were found for: the current drawing's folder is searched first.
    const OdDbDatabase* db = nullptr;
    // Set after a failed search as well, so a missing file is looked for once per command.
    bool layerDefsRead = false;
    std::string layerPath;
    FileStamp layerStamp;
    AAR_LAYERC layerDefs;
    std::unordered_map<std::string, bool> patternFiles;

    void forget()
    {
        db = nullptr;
        layerDefsRead = false;
        layerPath.clear();
        layerDefs.clear();
        patternFiles.clear();
    }
};

// Switching drawings clears the answers but keeps the count of running commands, which
// hatchCommandOver still has to bring down to zero.
SupportFiles& supportFiles()
{
    static SupportFiles files;
    // A command of another drawing (one waiting while this one runs) finds its own files.
    if (files.commands > 0 && files.db != getWorkingDatabase()) {
        files.forget();
        files.db = getWorkingDatabase();
    }
    return files;
}

// The layer definitions of LAYERC.DEF on the support path; `fresh` holds them outside a command.
const AAR_LAYERC& supportLayerDefs(AAR_LAYERC& fresh)
{
    SupportFiles& f = supportFiles();
    // Outside a command nothing would clear the kept answers, so the file is read anew into the
    // caller's object, which must outlive the returned reference.
    if (f.commands == 0) {
        readSupportLayerDefs(fresh);
        return fresh;
    }
    if (f.layerDefsRead) {
        FileStamp now;
        // An empty path means that the earlier search gave no usable file, and its result stands
        // until the command ends.
        if (f.layerPath.empty() || (stampOfFile(f.layerPath, now) && now == f.layerStamp)) return f.layerDefs;
    }
    f.layerDefs.clear();
    f.layerPath.clear();
    std::string path;
    // The stamp is taken before the file is read, so a change made in between shows up as a
    // difference at the next call. The path is set only when both steps succeed.
    if (gcedFindFile("LAYERC.DEF", path) == RTNORM && stampOfFile(path, f.layerStamp) &&
        readLayercDefFileCached(path, f.layerDefs))
        f.layerPath = path;
    f.layerDefsRead = true;
    return f.layerDefs;
}

} // namespace

// Decides in makeHatch between a custom and a predefined pattern. Within a command a negative
// answer is remembered like a positive one.
bool hasPatternFile(const std::string& pattern)
{
    std::string found;
    SupportFiles& f = supportFiles();
    if (f.commands == 0) return gcedFindFile((pattern + ".pat").c_str(), found) == RTNORM;
    auto [it, fresh] = f.patternFiles.try_emplace(pattern, false);
    if (fresh) it->second = gcedFindFile((pattern + ".pat").c_str(), found) == RTNORM;
    return it->second;
}

namespace {


// The guards every generator shares: an outline of three vertices or more, in a plane, whose
// first edge is not too short.
bool usableOutline(const PolygonNode* polygons, Plane* plane)
{
    if (!polygons || countListNodes(polygons->head) < 3) return false;
    const VertexNode* v = polygons->head;
    // Callers that hatch in world x and y pass null and skip the tests for the plane and the first
    // edge.
    if (plane) {
        if (!computePolygonPlane(v, &plane->a, &plane->b, &plane->c, &plane->d)) return false;
        const VertexNode* w = v->next;
        if (std::sqrt((w->x - v->x) * (w->x - v->x) + (w->y - v->y) * (w->y - v->y) + (w->z - v->z) * (w->z - v->z)) <
            kTiny)
            return false;
    }
    return true;
}

// parseHatchRecord applies the same limit to both names, so a longer one would give a record that
// could not be read back. An empty pattern is refused too, an empty layer is not.
bool namesFit(const std::string& layer, const std::string& pattern)
{
    if (layer.size() <= kHatchNameMax && pattern.size() <= kHatchNameMax && !pattern.empty()) return true;
    gcutPrintf("\nNome di layer o di tratteggio troppo lungo: tratteggio non creato");
    return false;
}

// A HATCH off the database with the rings as polyline loops, in the frame given by toFrame
// (world x and y when null); null with the message when the pattern is too dense.
OdSmartPtr<OdDbHatch> makeHatch(const PolygonNode* rings, const Matrix4x4* toFrame, const std::string& layer,
                                double angle, double scale, const std::string& pattern)
{
    OdSmartPtr<OdDbHatch> h = OdDbHatch::createObject();
    OdDbDatabase* db = getWorkingDatabase();
    h->setDatabaseDefaults(db);
    // A layer the caller did not make is made here: a hatch never lands on another layer.
    if (db && db->getLayerId(layer).isNull()) db->getOrCreateLayer(layer);
    h->setLayer(layer, db);
    // The loops are plain points rather than boundary entities, so the hatch has nothing to
    // follow.
    h->setAssociative(false);
    h->setHatchStyle(OdDbHatch::kNormal);
    // A zero, negative or non-finite scale falls back to 1.
    h->setPatternScale(scale > 0 && std::isfinite(scale) ? scale : 1.0);
    h->setPatternAngle(angle * OdaPI / 180.0);
    const bool custom = hasPatternFile(pattern);
    h->setPattern(custom ? OdDbHatch::kCustomDefined : OdDbHatch::kPreDefined, pattern);
    // The first ring with points is the outer boundary and the later ones are inner loops, which
    // the normal style leaves out or fills by nesting. Ring order therefore matters.
    bool outline = true;
    for (const PolygonNode* p = rings; p; p = p->next) {
        std::vector<OdGePoint2d> pts;
        for (const VertexNode* v = p->head; v; v = v->next) {
            GeomPoint q{v->x, v->y, v->z};
            // In the frame the rings lie flat, so the third coordinate can be dropped; the caller
            // brings the hatch back with the opposite matrix.
            if (toFrame) transformPoint(toFrame, v->pt.data(), q.data());
            pts.push_back({q[0], q[1]});
        }
        if (pts.empty()) continue;
        // The rings do not repeat their first vertex, so the loop is closed here.
        pts.push_back(pts.front());
        h->appendLoop(outline ? OdDbHatch::kExternal : OdDbHatch::kDefault, pts, {});
        outline = false;
    }
    if (h->evaluateHatch() == eHatchTooDense) {
        gcutPrintf("%s", kTooDense);
        return {};
    }
    return h;
}

// The frame of the outline's plane (frame to world) with its stored points.
struct HatchFrame {
    // Inverse of each other: toFrame flattens the rings for makeHatch, toWorld puts the finished
    // hatch in place.
    Matrix4x4 toWorld, toFrame;
    GeomPoint p1, p2, p3;
};
bool hatchFrame(const VertexNode* outline, const Plane& pl, const double* shift, HatchFrame& f)
{
    setFaceCoordSystemFromLowestEdge(outline, &f.toWorld, pl.a, pl.b, pl.c, pl.d, f.p1.data(), f.p2.data(), f.p3.data(),
                                     shift);
    // A matrix that cannot be inverted gives false, and the callers then make no hatch.
    return invertMatrix4(&f.toWorld, &f.toFrame) != 0;
}

// The node passes to the list, which frees it. The code tells the use: 10 and 11 for entity
// points, 1011 for points in the record.
void appendPoint(OdRbList& list, int code, const GeomPoint& p)
{
    resbuf* rb = odutNewRb(code);
    for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = p[i];
    list.append(rb);
}

// The record's items from its 1001 on.
resbuf* buildRecord(int mode, double scale, double angle, const std::string& pattern, const HatchFrame& f,
                    const std::string& layer, double shift, const PolygonNode* rings, bool edgeFlags)
{
    // parseHatchRecord reads the items by position, so the order must stay: mode, scale, angle,
    // pattern, three points, layer, shift, then the rings in braces. The host transforms 1011
    // points together with their entity, so the stored rings follow a moved hatch.
    OdRbList r(odutBuildList(1001, kAppTratteggi, 1070, static_cast<short>(mode), 1040, scale, 1040, angle, 1000,
                             pattern.c_str(), RTNONE));
    appendPoint(r, 1011, f.p1);
    appendPoint(r, 1011, f.p2);
    appendPoint(r, 1011, f.p3);
    r.append(odutBuildList(1000, layer.c_str(), 1040, shift, RTNONE));
    for (const PolygonNode* p = rings; p; p = p->next) {
        r.append(odutBuildList(1002, "{", RTNONE));
        for (const VertexNode* v = p->head; v; v = v->next) {
            appendPoint(r, 1011, v->pt);
            // The flag must directly follow its point, as the reader gives it to the vertex just
            // before.
            if (edgeFlags) r.append(odutBuildList(1070, static_cast<short>(v->edge), RTNONE));
        }
        r.append(odutBuildList(1002, "}", RTNONE));
    }
    // The caller takes over the list and has to free it or append it to another.
    return r.release();
}

// Xdata is accepted only under an application name registered in the drawing, so this comes before
// a record is attached.
void registerApp()
{
    OdRbList known(gcdbTblSearch("APPID", kAppTratteggi, 0));
    if (!known) gcdbRegApp(kAppTratteggi);
}

// The given name is first reduced to its base. With a base of MURI, a profile hatch goes to
// MURI_H, a sloped or horizontal element to 3DMURI_H, and other modes to MURI.
std::string hatchLayerFor(const std::string& layer, int mode)
{
    std::string base;
    getBaseLayerName(layer, base);
    if (mode == kHatchSlopedElement || mode == kHatchHorizontalElement) return "3D" + base + "_H";
    if (mode == kHatchProfile) return base + "_H";
    return base;
}

// Moves the vertices for an elevation offset: indexed ones along the upward normal.
void applyElevationOffset(PolygonNode* rings, const Plane& pl, double elevationOffset, double normalOffset)
{
    GeomPoint n{pl.a, pl.b, pl.c};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        for (double& x : n) x /= len;
    // The sense of the normal depends on the direction in which the outline was drawn; turning it
    // upward makes a positive offset raise the vertices either way. A normal of (0, 0, -2) becomes
    // (0, 0, 1).
    if (n[2] < 0)
        for (double& x : n) x = -x;
    for (PolygonNode* p = rings; p; p = p->next)
        for (VertexNode* v = p->head; v; v = v->next) {
            // Vertices with index 0 move straight up by elevationOffset, the others along the
            // normal by normalOffset.
            if (v->index != 0)
                for (int i = 0; i < 3; ++i) v->pt[i] += n[i] * normalOffset;
            else
                v->z += elevationOffset;
        }
}

// Keeps the number and order of rings and vertices, on which generatePatternHatch relies when it
// copies coordinates back. The caller frees the result.
PolygonNode* copyRings(const PolygonNode* rings)
{
    PolygonNode* head = nullptr;
    PolygonNode** tail = &head;
    for (const PolygonNode* p = rings; p; p = p->next) {
        *tail = newPolygonNode(copyVertexList(p->head));
        tail = &(*tail)->next;
    }
    return head;
}

} // namespace

// Checks, builds, records and stores in that order, so a failure on the way leaves the caller's
// polygons as they were and adds no hatch to the model space.
void generatePatternHatch(PolygonNode* polygons, const std::string& layer, const double& angle, const double& scale,
                          const double& elevationOffset, const std::string& pattern, int mode, double normalOffset)
{
    Plane pl;
    if (!usableOutline(polygons, &pl) || !namesFit(layer, pattern)) return;
    std::string hatchLayer = hatchLayerFor(layer, mode);
    AAR_LAYERC fresh;
    if (!ensureLayerExists(hatchLayer, supportLayerDefs(fresh), false, 0.0, true, nullptr)) return;

    // The caller's rings move only once the hatch is made.
    const bool offset = std::fabs(elevationOffset) > kTiny;
    // The elevation offset alone decides whether there is a copy; without one normalOffset has no
    // effect either.
    PolygonNode* moved = offset ? copyRings(polygons) : nullptr;
    if (moved) applyElevationOffset(moved, pl, elevationOffset, normalOffset);
    const PolygonNode* rings = moved ? moved : polygons;

    HatchFrame f;
    OdSmartPtr<OdDbHatch> h;
    // The hatch stays null when the frame cannot be inverted or the pattern is too dense, and only
    // the copy is left to free.
    if (hatchFrame(rings->head, pl, nullptr, f)) h = makeHatch(rings, &f.toFrame, hatchLayer, angle, scale, pattern);
    if (h) {
        h->transformBy(toGeMatrix(f.toWorld));
        bool stored = true;
        // Free 3D hatches get no record, so readHatchXdata and findHatchByOutline do not know
        // them.
        if (mode != kHatchFree3d) {
            registerApp();
            // The record takes the moved rings, so a later search must use the new positions. It
            // names the caller's layer, not the derived one the hatch lies on.
            OdRbList record(buildRecord(mode, scale, angle, pattern, f, layer, 0.0, rings, false));
            stored = h->setXData(record.get()) == eOk;
        }
        // The record is attached before the hatch enters the drawing; if that fails, the hatch is
        // dropped instead of being stored without its data.
        if (stored && appendToModelSpace(h.get()) == eOk && moved) {
            // Same shape: copy the moved coordinates back node by node.
            PolygonNode* q = moved;
            for (PolygonNode* p = polygons; p && q; p = p->next, q = q->next)
                for (VertexNode *v = p->head, *w = q->head; v && w; v = v->next, w = w->next)
                    for (int i = 0; i < 3; ++i) v->pt[i] = w->pt[i];
        }
    }
    freePolygonList(moved);
}

// Builds a block of edge lines with entmake, adds the hatch to it through the database, and
// inserts it with the record on the insert. If no hatch can be made, the block with its lines is
// still inserted.
void generatePatternHatchAnonymousBlock(const PolygonNode* polygons, const std::string& layer, const double& angle,
                                        const double& scale, const std::string& pattern, const double* shift)
{
    Plane pl;
    if (!usableOutline(polygons, &pl) || !namesFit(layer, pattern)) return;
    std::string base;
    getBaseLayerName(layer, base);
    const std::string edgeLayer = base + "_c";

    // The host completes the name *U with a number of its own; the final name is known only once
    // ENDBLK is accepted.
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<short>(1), RTNONE));
    const GeomPoint origin{0, 0, 0};
    appendPoint(block, 10, origin);
    if (gcdbEntMake(block.get()) != RTNORM) return;
    for (const PolygonNode* p = polygons; p; p = p->next)
        for (const VertexNode* v = p->head; v; v = v->next) {
            // A nonzero flag marks an edge that is not drawn. The flag belongs to the edge
            // starting at v, and the last vertex leads back to the first.
            if (v->edge != 0) continue;
            const VertexNode* w = v->next ? v->next : p->head;
            OdRbList line(
                odutBuildList(RTDXF0, "LINE", 8, edgeLayer.c_str(), 62, static_cast<short>(256), 39, 0.0, RTNONE));
            appendPoint(line, 10, v->pt);
            appendPoint(line, 11, w->pt);
            gcdbEntMake(line.get());
        }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    std::string blockName;
    // After ENDBLK the host hands over the name it gave the block, which the lookup and the insert
    // below need.
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(blockName) != RTNORM || blockName.empty()) {
        // Called without data, entmake abandons a block definition still under construction.
        gcdbEntMake(nullptr);
        return;
    }

    HatchFrame f;
    if (hatchFrame(polygons->head, pl, shift, f)) {
        if (OdSmartPtr<OdDbHatch> h = makeHatch(polygons, &f.toFrame, base, angle, scale, pattern)) {
            h->transformBy(toGeMatrix(f.toWorld));
            OdDbDatabase* db = getWorkingDatabase();
            OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
            OdDbObjectId recId = bt.openStatus() == eOk ? bt->getAt(blockName) : OdDbObjectId();
            OdDbObjectPointer<OdDbBlockTableRecord> rec(recId, OdDb::kForWrite);
            OdDbObjectId hid;
            // Once appended, the hatch belongs to the database and must be closed to be usable by
            // others.
            if (rec.openStatus() == eOk && rec->appendOdDbEntity(hid, h.get()) == eOk) h->close();
        }
    }

    registerApp();
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, layer.c_str(), RTNONE));
    // The block holds world coordinates, so inserting it at the origin leaves its contents where
    // the polygons are.
    appendPoint(insert, 10, origin);
    insert.append(odutBuildList(50, 0.0, -3, RTNONE));
    // Here the edge flags go into the record, so a reader gets back which edges were hidden.
    insert.append(buildRecord(kHatchWallFace, scale, angle, pattern, f, layer, shift ? *shift : 0.0, polygons, true));
    gcdbEntMake(insert.get());
}

// Uses world x and y directly and the height of the first vertex for the whole hatch, so the rings
// should be level. No record is attached, and the search by outline does not find it.
void generateFloorHatch(const PolygonNode* polygons, const std::string& layer, double angle, double scale,
                        const std::string& pattern)
{
    if (!usableOutline(polygons, nullptr) || !namesFit(layer, pattern)) return;
    OdSmartPtr<OdDbHatch> h = makeHatch(polygons, nullptr, layer, angle, scale, pattern);
    if (!h) return;
    h->setElevation(polygons->head->z);
    appendToModelSpace(h.get());
}

namespace {

// Compares the kind of value rather than the exact code, so different codes for reals or points
// are accepted alike.
bool isKind(const resbuf* rb, OdGroupValueKind kind) { return rb && odGroupValueKind(rb->restype) == kind; }
bool isBrace(const resbuf* rb, const char* brace)
{
    return rb && rb->restype == 1002 && rb->resval.rstring && std::string_view(rb->resval.rstring) == brace;
}
bool fittingText(const resbuf* rb)
{
    return isKind(rb, kGvString) && rb->resval.rstring && std::strlen(rb->resval.rstring) <= kHatchNameMax;
}

} // namespace

// Reads back what buildRecord writes, starting at or after the 1001. The output is assigned only
// on success; any refusal returns null and frees what was read. The caller owns the returned
// rings.
PolygonNode* parseHatchRecord(const resbuf* rb, HatchRecord& out)
{
    if (rb && rb->restype == 1001) rb = rb->rbnext;
    while (rb && rb->restype != 1070) {
        if (rb->restype == 1001) return nullptr; // another application's data
        rb = rb->rbnext;
    }
    if (!rb) return nullptr;
    HatchRecord r;
    r.mode = rb->resval.rint;
    // Seven items must follow the mode: scale, angle, pattern, three points and layer. They are
    // collected first and checked together before a value is used.
    const resbuf* item[7];
    for (auto& it : item) {
        rb = rb->rbnext;
        if (!rb || rb->restype == 1001) return nullptr;
        it = rb;
    }
    if (!isKind(item[0], kGvReal) || !isKind(item[1], kGvReal) || !fittingText(item[2]) || !isKind(item[3], kGvPoint) ||
        !isKind(item[4], kGvPoint) || !isKind(item[5], kGvPoint) || !fittingText(item[6]))
        return nullptr;
    r.scale = item[0]->resval.rreal;
    r.angle = item[1]->resval.rreal;
    r.pattern = item[2]->resval.rstring;
    std::copy_n(item[3]->resval.rpoint, 3, r.p1);
    std::copy_n(item[4]->resval.rpoint, 3, r.p2);
    std::copy_n(item[5]->resval.rpoint, 3, r.p3);
    r.layer = item[6]->resval.rstring;
    rb = rb->rbnext;
    // The shift may be absent, with the rings or the end following at once; r.shift then keeps its
    // initial value.
    if (rb && rb->restype != 1002 && rb->restype != 1001) {
        if (!isKind(rb, kGvReal)) return nullptr;
        r.shift = rb->resval.rreal;
        rb = rb->rbnext;
    }

    PolygonNode* head = nullptr;
    PolygonNode** tail = &head;
    // Frees the finished rings only; one still being read is not linked yet and must be freed
    // before this is called.
    auto refuse = [&head]() {
        freePolygonList(head);
        return nullptr;
    };
    for (;;) {
        while (rb && rb->restype != 1002 && rb->restype != 1001) rb = rb->rbnext;
        if (!rb || rb->restype == 1001) break;
        if (!isBrace(rb, "{")) return refuse();
        VertexNode* ring = nullptr;
        VertexNode* last = nullptr;
        for (rb = rb->rbnext; rb && rb->restype != 1002 && rb->restype != 1001; rb = rb->rbnext) {
            if (!isKind(rb, kGvPoint)) {
                freeVertexList(ring);
                return refuse();
            }
            VertexNode* v =
                newVertexNode(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2], 0, nullptr, 0, 0);
            // The edge flag is optional, so records written with and without flags are both read;
            // without one the vertex keeps 0.
            if (rb->rbnext && rb->rbnext->restype == 1070) {
                rb = rb->rbnext;
                v->edge = rb->resval.rint;
            }
            (last ? last->next : ring) = v;
            last = v;
        }
        // A ring ends at its "}" and holds a point at least.
        if (!ring || !isBrace(rb, "}")) {
            freeVertexList(ring);
            return refuse();
        }
        *tail = newPolygonNode(ring);
        tail = &(*tail)->next;
        rb = rb->rbnext;
    }
    // A record without rings is refused as well, so a non-null result has at least one vertex in
    // its first ring.
    if (!head) return nullptr;
    out = r;
    return head;
}

namespace {

// The record of an entity and its rings; null when it has none or it is refused.
PolygonNode* entityRecord(const ads_name entity, HatchRecord& r)
{
    OdRbList list(getEntityXdata(entity, kAppTratteggi));
    const resbuf* app = list ? findXdataApp(list.get(), kAppTratteggi) : nullptr;
    return app ? parseHatchRecord(app, r) : nullptr;
}

// The values both readers give their callers (the mode and the shift apart).
void giveValues(const HatchRecord& r, double& scale, double& angle, std::string& pattern, double* p1, double* p2,
                double* p3, std::string& layer)
{
    scale = r.scale;
    angle = r.angle;
    pattern = r.pattern;
    layer = r.layer;
    if (p1) std::copy_n(r.p1, 3, p1);
    if (p2) std::copy_n(r.p2, 3, p2);
    if (p3) std::copy_n(r.p3, 3, p3);
}

} // namespace

// When null is returned, no output has been touched. The points p1 to p3 may be passed as null if
// not wanted, and the caller frees the returned rings.
PolygonNode* readHatchXdata(const ads_name entity, int16_t& mode, double& scale, double& angle, std::string& pattern,
                            double* p1, double* p2, double* p3, std::string& layer, double& shift)
{
    HatchRecord r;
    PolygonNode* rings = entityRecord(entity, r);
    if (!rings) return nullptr;
    mode = r.mode;
    shift = r.shift;
    giveValues(r, scale, angle, pattern, p1, p2, p3, layer);
    return rings;
}

namespace {

struct Box {
    // Starts inside out, so the first point added sets both corners.
    GeomPoint lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void add(const GeomPoint& p)
    {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    // Whether every point of `inner` can lie within tol of a point in this box.
    bool holds(const Box& inner, double tol) const
    {
        // A quick rejection only: passing it does not prove a match, which everyVertexNear
        // decides.
        for (int i = 0; i < 3; ++i)
            if (inner.lo[i] <= lo[i] - tol || inner.hi[i] >= hi[i] + tol) return false;
        return true;
    }
};

// Every vertex of `given` lies strictly within tol of some vertex of `stored`: the stored
// vertices sorted by x, each given vertex looked up in its x window.
bool everyVertexNear(const VertexNode* given, const VertexNode* stored, double tol)
{
    std::vector<const GeomPoint*> pts;
    for (const VertexNode* v = stored; v; v = v->next) pts.push_back(&v->pt);
    std::sort(pts.begin(), pts.end(), [](const GeomPoint* a, const GeomPoint* b) { return (*a)[0] < (*b)[0]; });
    for (const VertexNode* v = given; v; v = v->next) {
        // With a tolerance of 0.1 and x = 5, only stored vertices with x from 4.9 to 5.1 are
        // measured. Neither the starting vertex nor the direction of the outline matters.
        auto it = std::lower_bound(pts.begin(), pts.end(), v->x - tol,
                                   [](const GeomPoint* p, double x) { return (*p)[0] < x; });
        bool near = false;
        for (; it != pts.end() && (**it)[0] <= v->x + tol && !near; ++it) {
            const GeomPoint& p = **it;
            double d = std::sqrt((p[0] - v->x) * (p[0] - v->x) + (p[1] - v->y) * (p[1] - v->y) +
                                 (p[2] - v->z) * (p[2] - v->z));
            near = d < tol;
        }
        if (!near) return false;
    }
    return true;
}

// The hatch records of one drawing by the x of their outline vertices, kept up to date by a
// watch on the drawing: a search reads only the records with a vertex near the outline's first
// one instead of every record of the drawing.
class HatchIndex : public EntityChangeWatch {
public:
    struct Entry {
        OdDbObjectId id;
        uint64_t order = 0; // drawing order: the whole search took the first match
        int count = 0;
        Box box;
        HatchRecord record;
        PolygonNode* rings = nullptr;
        // The entry's own places in m_byX, so that remove can erase them without searching.
        std::vector<std::multimap<double, const Entry*>::iterator> at;
    };

    explicit HatchIndex(OdDbDatabase* db) : EntityChangeWatch(db)
    {
        OdRbList filter(odutBuildList(-3, 1001, kAppTratteggi, RTNONE));
        forEachSelected(filter.get(), [&](const OdDbObjectId& id, const ads_name e) { add(id, e); });
    }
    ~HatchIndex() override
    {
        for (auto& [id, entry] : m_entries) freePolygonList(entry.rings);
    }

    // Returns the earliest matching record in drawing order, or null. The pointer is good only
    // until the index next changes, so its values should be copied at once.
    const Entry* find(const VertexNode* outline, int n, double tol)
    {
        refresh();
        Box given;
        for (const VertexNode* v = outline; v; v = v->next) given.add(v->pt);
        const Entry* best = nullptr;
        const GeomPoint& p = outline->pt;
        // In a match the first vertex must lie near a stored one, so records without a vertex in
        // this x window cannot qualify.
        for (auto it = m_byX.lower_bound(p[0] - tol); it != m_byX.end() && it->first <= p[0] + tol; ++it) {
            const Entry* e = it->second;
            // The cheap tests come first. An entry appears once per vertex, and the order test
            // also skips it when met again as the current best. Mode 0 is passed over because
            // findHatchByOutline returns 0 for no match.
            if (e->count != n || (best && best->order <= e->order) || e->record.mode == 0) continue;
            if (e->box.holds(given, tol) && everyVertexNear(outline, e->rings->head, tol)) best = e;
        }
        return best;
    }

private:
    void remove(const OdDbObjectId& id)
    {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) return;
        // The keys go first, since they point to the entry that is erased below. m_orders is left
        // alone so that a changed entity keeps its rank.
        for (auto at : it->second.at) m_byX.erase(at);
        freePolygonList(it->second.rings);
        m_entries.erase(it);
    }
    // What the whole-drawing selection would see: an entity of a layout with a record.
    void add(const OdDbObjectId& id, const ads_name e)
    {
        if (!isLayoutEntity(id)) return;
        HatchRecord r;
        PolygonNode* rings = entityRecord(e, r);
        if (!rings) return;
        // m_byX keeps pointers to this entry, which stay valid because an unordered_map does not
        // move its elements when it grows. An earlier entry of the same id must have been removed,
        // as the vertex count and keys accumulate.
        Entry& entry = m_entries[id];
        entry.id = id;
        entry.order = ++m_order;
        if (auto was = m_orders.find(id); was != m_orders.end())
            entry.order = was->second;
        else
            m_orders[id] = entry.order;
        entry.record = r;
        entry.rings = rings;
        // Only the outer ring is indexed and counted; holes play no part in the search.
        for (const VertexNode* v = rings->head; v; v = v->next) {
            ++entry.count;
            entry.box.add(v->pt);
            entry.at.push_back(m_byX.emplace(v->x, &entry));
        }
    }
    void refresh()
    {
        applyChanges([&](const OdDbObjectId& id) { remove(id); },
                     [&](const OdDbObjectId& id, const ads_name e) { add(id, e); });
    }

    std::unordered_map<OdDbObjectId, Entry> m_entries;
    std::unordered_map<OdDbObjectId, uint64_t> m_orders; // kept across changes of one entity
    std::multimap<double, const Entry*> m_byX;
    uint64_t m_order = 0;
};

// One index per drawing, kept between calls so that later searches only have to apply the changes.
EntityWatches<HatchIndex>& hatchIndexes()
{
    static EntityWatches<HatchIndex> indexes;
    return indexes;
}

} // namespace

// Returns the mode of the hatch found, or 0 for none. The outline needs at least three vertices.
// The sign of the tolerance is ignored, and as the comparisons are strict, a tolerance of 0
// matches nothing.
int findHatchByOutline(const VertexNode* outline, double& scale, double& angle, std::string& pattern, double* p1,
                       double* p2, double* p3, double tolerance, ads_name entity, std::string& layer)
{
    const int n = countListNodes(outline);
    if (n <= 2) return 0;
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return 0;
    const double tol = std::fabs(tolerance);
    const HatchIndex::Entry* hit = hatchIndexes().of(db).find(outline, n, tol);
    if (!hit) return 0;
    giveValues(hit->record, scale, angle, pattern, p1, p2, p3, layer);
    ads_name e;
    if (gcdbGetAdsName(e, hit->id) != eOk) return 0;
    entity[0] = e[0];
    entity[1] = e[1];
    return hit->record.mode;
}

void hatchCommandStarted()
{
    SupportFiles& f = supportFiles();
    // A command on its own starts afresh, whatever an unbalanced one before left.
    if (sysVarString("CMDNAMES").find('\'') == std::string::npos) {
        f.forget();
        f.commands = 0;
    }
    ++f.commands;
}

void hatchCommandOver()
{
    SupportFiles& f = supportFiles();
    // A nested command only lowers the count; the answers go when the outermost ends. A call
    // without a matching start finds zero and does nothing.
    if (f.commands > 0 && --f.commands == 0) f.forget();
}
