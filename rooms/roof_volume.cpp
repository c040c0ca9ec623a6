/*
 * Measures the space between a room's floor and the roof planes over it, and reports the triangles
 * it was measured with. computeVolumeUnderRoofs clips each roof outline to the room, cuts the
 * pieces into triangles and adds up one prism per triangle, along with the wall surface under each
 * piece. Each triangle can be drawn as a block whose extended data holds its figures;
 * readRoofTriangles later reads them from the drawing for formatTriangleReport. Writer and readers
 * share no structure for that data, only the order of its items, so they have to change together.
 */
#include "rooms/roof_volume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "common/entutil.h"
#include "common/geomindex.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "common/triangulate.h"
#include "projectdata/wallutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/expr.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "roofs/falda.h"
#include "rooms/room_extract.h"

namespace {

enum : int {
    kItemRatio = 13,    // SRAPPORTO_UM
    kItemDecimals = 16, // CIFRE_COMPUTO
};

// The points' own heights are dropped: every vertex gets the z passed in.
OwnedVertexList toList(const std::vector<OdGePoint3d>& points, double z)
{
    VertexNode* head = nullptr;
    for (const OdGePoint3d& p : points) appendVertex(&head, p.x, p.y, z, 0, nullptr, 0);
    return OwnedVertexList(head);
}

std::vector<OdGePoint3d> toPoints(const VertexNode* list)
{
    std::vector<OdGePoint3d> out;
    for (const VertexNode* v = list; v; v = v->next) out.emplace_back(v->x, v->y, v->z);
    return out;
}

// The polygon counter-clockwise (mode 1), short edges gone.
std::vector<OdGePoint3d> counterClockwise(const std::vector<OdGePoint3d>& points, double z)
{
    // The list is released first because forcePolygonWinding returns the head to use from then on;
    // that head is then given an owner again.
    VertexNode* list = toList(points, z).release();
    list = forcePolygonWinding(1, list, nullptr);
    OwnedVertexList owned(list);
    return toPoints(owned.get());
}

double polygonArea(const std::vector<OdGePoint3d>& points)
{
    OwnedVertexList list = toList(points, 0.0);
    return computePolygonAreaByEars(list.get());
}

std::string handleOf(const ads_name e)
{
    OdRbList list(gcdbEntGet(e));
    const resbuf* h = findResbufByCode(list.get(), 5);
    return h && h->resval.rstring ? h->resval.rstring : std::string();
}

int setupShortOr(int item, int fallback)
{
    int v = fallback;
    // On failure the fallback itself is returned, whatever the call may have left in v.
    return getSetupShort(item, v) ? v : fallback;
}

// Width-padded fields of the report's C formats.
std::string padLeft(std::string s, std::size_t width)
{
    // Longer text is not cut, so a number wider than its column pushes the rest of its row to the
    // right.
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}
std::string real(double v, int width, int decimals) { return padLeft(formatCFixed(v, decimals), width); }

} // namespace

// ---- roof planes ------------------------------------------------------------------------------

std::vector<RoofPlane> collectRoofPlanes(double floorLevel)
{
    std::vector<RoofPlane> planes;
    ads_name ss;
    // Group -3 with 1001 limits the selection to block inserts that carry this application's
    // extended data.
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppVFalda, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return planes;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        OdRbList data(getEntityXdata(e, kAppVFalda));
        const resbuf* app = findXdataApp(data.get(), kAppVFalda);
        // Only the first 1070 of this application's data decides; a 1001 would begin the data of
        // another application. An element without any 1070 is kept.
        for (const resbuf* r = app ? app->rbnext : nullptr; r && r->restype != 1001; r = r->rbnext)
            if (r->restype == 1070) {
                int w = r->resval.rint;
                if (w >= 16) return;
                // Values 8 to 15 are treated as 0 to 7, and of these only those below 4 pass: 9
                // becomes 1 and is kept, 13 becomes 5 and is left out.
                if (w > 7) w -= 8;
                if (w >= 4) return;
                break;
            }
        OwnedVertexList outline(readFaldaOutlinePoints(e));
        bool above = false;
        // One vertex higher than the floor by more than the tolerance is enough to keep the
        // element.
        for (const VertexNode* v = outline.get(); v && !above; v = v->next) above = v->z > floorLevel + kGeomEpsilon;
        if (!above) return;
        RoofPlane plane;
        // A plane with c near zero is vertical and gives no single height over a point of the
        // floor, so it cannot take part in the volume.
        if (!computePolygonPlane(outline.get(), &plane.a, &plane.b, &plane.c, &plane.d) ||
            std::fabs(plane.c) < kGeomEpsilon) {
            gcutPrintf("\nL'elemento di copertura %s non ha un piano utilizzabile: escluso dal volume",
                       handleOf(e).c_str());
            return;
        }
        // The outline is kept flat, for clipping in plan; heights are later taken from the plane's
        // coefficients.
        for (const VertexNode* v = outline.get(); v; v = v->next) plane.outline.emplace_back(v->x, v->y, 0.0);
        plane.entity[0] = e[0];
        plane.entity[1] = e[1];
        planes.push_back(std::move(plane));
    });
    // The planes are returned in the reverse of the selection's order.
    std::reverse(planes.begin(), planes.end());
    return planes;
}

// ---- clipping and triangles -------------------------------------------------------------------

std::vector<std::vector<OdGePoint3d>> clipPolygonInside(const std::vector<OdGePoint3d>& p,
                                                        const std::vector<OdGePoint3d>& q)
{
    std::vector<std::vector<OdGePoint3d>> pieces;
    if (p.size() < 3 || q.size() < 3) return pieces;
    // Both rings are laid at the height of q, so the intersection is worked out in plan only.
    const double z = q.front().z;
    VertexNode* a = toList(p, z).release();
    VertexNode* b = toList(q, z).release();
    // The call gets the addresses of both heads, which is why the rings were released from their
    // owners. Afterwards only the result list is freed here.
    PolygonNode* common = intersectPolygons(&a, &b);
    // Shared parts with fewer than three vertices, such as a mere touch along an edge, enclose
    // nothing and are left out.
    for (const PolygonNode* r = common; r; r = r->next)
        if (countListNodes(r->head) >= 3) pieces.push_back(toPoints(r->head));
    freePolygonList(common);
    return pieces;
}

std::vector<std::array<OdGePoint3d, 3>> triangulatePolygonByEars(const std::vector<OdGePoint3d>& polygon)
{
    std::vector<std::array<OdGePoint3d, 3>> out;
    if (polygon.size() < 3) return out;
    VertexNode* list = toList(polygon, polygon.front().z).release();
    // The winding is set before the vertices are numbered, because the numbers must follow the
    // final list and the list may have become shorter.
    list = forcePolygonWinding(1, list, nullptr);
    int order = 0;
    // Each vertex carries its place in the ring, from 0, in the pointer-sized data field. The
    // triangulation gets the last of these numbers, so 3 for a quadrilateral.
    for (VertexNode* v = list; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<intptr_t>(order++));
    if (order < 3) {
        // On this early way out the list is still owned here and has to be freed by hand.
        freeVertexList(list);
        return out;
    }
    PolygonNode* faces = triangulateVertexListToFaceList(list, order - 1, nullptr);
    for (const PolygonNode* f = faces; f; f = f->next) {
        const VertexNode* v = f->head;
        if (countListNodes(v) < 3) continue;
        // The first three vertices of each face are copied out, so the result stays valid once the
        // face list is freed.
        out.push_back({OdGePoint3d(v->x, v->y, v->z), OdGePoint3d(v->next->x, v->next->y, v->next->z),
                       OdGePoint3d(v->next->next->x, v->next->next->y, v->next->next->z)});
    }
    freePolygonList(faces);
    return out;
}

// ---- the volume -------------------------------------------------------------------------------

namespace {

// The triangle blocks of an earlier measurement of the same room, which a new one replaces.
void eraseEarlierTriangles(const CCALCVANI& room, const std::vector<OdGePoint3d>& polygon)
{
    OwnedVertexList ring = toList(polygon, room.floorLevel);
    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppRoofTriangle, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return;
    // The blocks are noted first and deleted after the walk, so the drawing does not change while
    // the selection is being gone through.
    std::vector<std::pair<int64_t, int64_t>> erase;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        OdRbList list(getEntityXdata(e, kAppRoofTriangle));
        const resbuf* at = findResbufByCode(list.get(), 10);
        const resbuf* app = findXdataApp(list.get(), kAppRoofTriangle);
        const resbuf* table = app ? app->rbnext : nullptr;
        const resbuf* number = table ? table->rbnext : nullptr;
        // Relies on writeTriangleBlock putting the table name and then the room number first in
        // the data. A block that does not begin this way is left alone.
        if (!at || !table || table->restype != 1000 || !number || number->restype != 1070) return;
        if (!equalsNoCase(table->resval.rstring ? table->resval.rstring : "", room.tableName) ||
            number->resval.rint != room.roomNumber)
            return;
        // The insertion point is the triangle's centroid at floor height, so it tells whether the
        // block belongs to this floor and lies in this room. Blocks with the same table and number
        // elsewhere stay.
        if (std::fabs(at->resval.rpoint[2] - room.floorLevel) > kGeomEpsilon ||
            !pointInPolygon(at->resval.rpoint, ring.get(), 1))
            return;
        erase.emplace_back(e[0], e[1]);
    });
    for (const auto& [n0, n1] : erase) {
        const ads_name e{n0, n1};
        gcdbEntDel(e);
    }
}

struct TriangleLayers {
    std::string block, lines, values, numbers;
};

// Makes one anonymous block, with three sides and two texts, and inserts it at the centroid with
// the triangle's figures attached. The entities must be made in the order BLOCK, contents, ENDBLK,
// INSERT; false means that no insert was made.
bool writeTriangleBlock(const CCALCVANI& room, const TriangleLayers& layers, const RoofPlane& plane,
                        const std::array<OdGePoint3d, 3>& t, double xc, double yc, double zc, double area,
                        double volume, int number)
{
    const double origin[3] = {0, 0, 0};
    OdRbList head(odutBuildList(RTDXF0, "BLOCK", 8, "0", 70, 1, 2, "*U", 10, origin, RTNONE));
    if (gcdbEntMake(head.get()) != RTNORM) return false;
    auto fail = [] {
        // A call with null abandons the block definition under construction. Without it the next
        // entities made would still go into the open block.
        gcdbEntMake(nullptr);
        return false;
    };
    for (int k = 0; k < 3; ++k) {
        const OdGePoint3d& a = t[k];
        const OdGePoint3d& b = t[(k + 1) % 3];
        // Block coordinates are relative to the centroid, where the block is inserted: with the
        // centroid at (4, 3) the vertex (6, 3) becomes (2, 0).
        const double pa[3] = {a.x - xc, a.y - yc, 0}, pb[3] = {b.x - xc, b.y - yc, 0};
        OdRbList line(odutBuildList(RTDXF0, "LINE", 8, layers.lines.c_str(), 62, 256, 39, 0.0, 10, pa, 11, pb, RTNONE));
        if (gcdbEntMake(line.get()) != RTNORM) return fail();
    }
    const double at[3] = {0, 0, zc};
    const double width = getTextStyleWidthFactor("STANDARD"), oblique = getTextStyleObliqueAngle("STANDARD");
    const std::string value =
        "sup=" + formatCFixed(area, room.decimals) + "/h=" + formatCFixed(zc - room.floorLevel, room.decimals);
    // The height in the text is measured from the floor: with zc 5.7 and the floor at 3.0, two
    // decimals give "h=2.70".
    const std::string numberText = std::to_string(number);
    // Code 72 with value 4 centres the text on its alignment point, which is read from group 11,
    // so the same point is given in both 10 and 11.
    for (const auto& [layer, text] : {std::pair{layers.values, value}, std::pair{layers.numbers, numberText}}) {
        OdRbList list(odutBuildList(RTDXF0, "TEXT", 8, layer.c_str(), 7, "STANDARD", 41, width, 51, oblique, 40,
                                    room.textHeight, 50, 0.0, 72, 4, 10, at, 11, at, 1, text.c_str(), RTNONE));
        if (gcdbEntMake(list.get()) != RTNORM) return fail();
    }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    if (gcdbEntMake(end.get()) != RTNORM) return false;
    std::string block;
    // "*U" asks for a generated name, and this call is how the name is obtained after ENDBLK. It
    // has to come before anything else replaces that result.
    gcedGetInput(block);
    if (block.empty()) return false;

    // The application name must be registered in the drawing before an entity can carry extended
    // data under it.
    gcdbRegApp(kAppRoofTriangle);
    const double insertion[3] = {xc, yc, room.floorLevel};
    // The order of these items is the record's format: table, room number, use, triangle number,
    // three points, then height, area and volume. readRoofTriangles takes them strictly in turn,
    // and eraseEarlierTriangles depends on the first two.
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, block.c_str(), 8, layers.block.c_str(), 10, insertion, 50, 0.0,
                                  -3, 1001, kAppRoofTriangle, 1000, room.tableName.c_str(), 1070, room.roomNumber,
                                  1000, room.roomUse.c_str(), 1070, number, RTNONE));
    for (const OdGePoint3d& v : t) {
        // In the stored points x and y are relative to the centroid, but z is the height of the
        // roof plane itself, not the height above the floor.
        const double rel[3] = {v.x - xc, v.y - yc, plane.heightAt(v.x, v.y)};
        insert.append(odutBuildList(1010, rel, RTNONE));
    }
    insert.append(odutBuildList(1040, zc, 1040, area, 1040, volume, RTNONE));
    return gcdbEntMake(insert.get()) == RTNORM;
}

} // namespace

void CCALCVANI::computeVolumeUnderRoofs(const std::vector<OdGePoint3d>& roomPolygon)
{
    // Both results are zeroed before any check, so a room with fewer than three usable vertices
    // leaves them at 0 and not at the figures of an earlier run.
    averageHeight = plasterSurface = 0.0;
    if (roomPolygon.size() < 3) return;
    const std::vector<OdGePoint3d> room = counterClockwise(roomPolygon, floorLevel);
    if (room.size() < 3) return;
    // Earlier blocks are removed even when drawing is switched off, so no figures from an older
    // measurement stay in the drawing for the report.
    eraseEarlierTriangles(*this, room);

    TriangleLayers layers{triangleBlockLayer, triangleLineLayer, triangleValueLayer, triangleNumberLayer};
    // A layer that cannot be made ready only stops the drawing; volume, average height and wall
    // surface are still worked out. After the first failure the remaining layers are not tried.
    bool canDraw = drawTriangles != 0;
    if (canDraw) {
        AAR_LAYERC defs;
        readSupportLayerDefs(defs);
        canDraw = ensureLayerExists(layers.block, defs, true, floorLevel, false, nullptr);
        for (std::string* l : {&layers.lines, &layers.values, &layers.numbers})
            canDraw = canDraw && ensureLayerExists(*l, defs, false, floorLevel, false, nullptr);
    }

    // The room's edges, for the walls under each piece.
    geomindex::Box box;
    box.reset(room[0].x, room[0].y);
    for (const OdGePoint3d& p : room) box.add(p.x, p.y);
    geomindex::SegmentGrid edges;
    const int n = static_cast<int>(room.size());
    edges.init(box, n, gTolerance * 2.0);
    // Edge i runs from vertex i to the next one, and the modulo closes the ring. The query below
    // relies on the same numbering.
    for (int i = 0; i < n; ++i) edges.insert(i, room[i], room[(i + 1) % n]);

    double volume = 0.0;
    int number = 1;
    for (const RoofPlane& plane : roofPlanes) {
        const std::vector<OdGePoint3d> outline = counterClockwise(plane.outline, floorLevel);
        for (std::vector<OdGePoint3d> piece : clipPolygonInside(outline, room)) {
            // The loop works on its own copy of the piece, so its heights can be set to the floor
            // before it is cut into triangles.
            for (OdGePoint3d& v : piece) v.z = floorLevel;
            for (const auto& t : triangulatePolygonByEars(piece)) {
                const double xc = (t[0].x + t[1].x + t[2].x) / 3, yc = (t[0].y + t[1].y + t[2].y) / 3;
                // Over a triangle a plane's mean height is its height at the centroid, so height
                // times area is the exact volume. The triangle (0,0), (4,0), (0,3) has area 6;
                // with roof heights of 3, 3 and 6 above the floor the centroid is at 4 and the
                // prism is 24.
                const double zc = plane.heightAt(xc, yc);
                const double area = std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) -
                                              (t[2].x - t[0].x) * (t[1].y - t[0].y)) /
                                    2.0;
                const double prism = (zc - floorLevel) * area;
                volume += prism;
                // The number moves on only when a block was written, so the numbers in the drawing
                // have no gaps. The volume is counted either way.
                if (canDraw && writeTriangleBlock(*this, layers, plane, t, xc, yc, zc, area, prism, number)) ++number;
            }
            // The walls of the room under this piece.
            const int m = static_cast<int>(piece.size());
            // An edge of the piece is under a wall when both its ends lie on the same edge of the
            // room. Edges inside the room, where one roof plane meets another, are not counted.
            for (int i = 0; i < m; ++i) {
                const OdGePoint3d& v = piece[i];
                const OdGePoint3d& w = piece[(i + 1) % m];
                // n is no valid edge index, so it stands for "none found"; among several matches
                // the lowest index is kept.
                int first = n;
                edges.query(v, w, [&](int id) {
                    if (id < first && isPointOnSegment2d(v, room[id], room[(id + 1) % n], gTolerance) &&
                        isPointOnSegment2d(w, room[id], room[(id + 1) % n], gTolerance))
                        first = id;
                    return false;
                });
                if (first == n) continue;
                // The wall's top edge is straight, so its height at the middle times its length
                // gives the surface. A wall 4 long, rising from 2 to 3, counts 2.5 * 4 = 10.
                const double h = plane.heightAt((v.x + w.x) / 2, (v.y + w.y) / 2) - floorLevel;
                plasterSurface += getDistance2d(v, w) * h;
            }
        }
    }
    const double area = polygonArea(room);
    // The divisor is the area of the whole room, not only of the part under roof planes: a volume
    // of 50 over an area of 20 gives 2.5. A room without area gets 0.
    averageHeight = area > 0.0 ? volume / area : 0.0;
}

// ---- the report -------------------------------------------------------------------------------

std::vector<RoofTriangleRecord> readRoofTriangles()
{
    std::vector<RoofTriangleRecord> out;
    ads_name ss;
    // No entity type is asked for here: whatever carries this application's data is considered,
    // and the strict reading below decides.
    OdRbList filter(odutBuildList(-3, 1001, kAppRoofTriangle, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return out;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        OdRbList list(getEntityXdata(e, kAppRoofTriangle));
        const resbuf* r = findXdataApp(list.get(), kAppRoofTriangle);
        RoofTriangleRecord t;
        // Steps to the next item and returns it only if it has the expected code. Once the list
        // has run out each further call gives null.
        auto take = [&](short code) {
            r = r ? r->rbnext : nullptr;
            return r && r->restype == code ? r : nullptr;
        };
        // The four calls run from left to right, as the initialisers of one declaration do, and
        // each moves the shared position on. Reordering them would read the wrong items.
        const resbuf *table = take(1000), *room = take(1070), *use = take(1000), *number = take(1070);
        if (!table || !room || !use || !number) return;
        t.tableName = table->resval.rstring ? table->resval.rstring : "";
        t.roomNumber = room->resval.rint;
        t.roomUse = use->resval.rstring ? use->resval.rstring : "";
        t.number = number->resval.rint;
        for (OdGePoint3d& v : t.vertices) {
            const resbuf* p = take(1010);
            // Leaves only this entity out; the walk goes on with the next one.
            if (!p) return;
            v = OdGePoint3d(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]);
        }
        const resbuf *zc = take(1040), *area = take(1040), *volume = take(1040);
        if (!zc || !area || !volume) return;
        t.centroidHeight = zc->resval.rreal;
        t.area = area->resval.rreal;
        t.volume = volume->resval.rreal;
        out.push_back(std::move(t));
    });
    return out;
}

// Takes the records by value because it sorts them. Lengths are multiplied by s, and p is the
// number of decimals.
std::string formatTriangleReport(std::vector<RoofTriangleRecord> records, double s, int p)
{
    std::stable_sort(records.begin(), records.end(), [](const RoofTriangleRecord& a, const RoofTriangleRecord& b) {
        // Names are compared with case folded, in keeping with the equalsNoCase test below.
        // Records of one room must end up next to each other, or the room would get several
        // headings and totals.
        const std::string fa = foldCaseUtf8(a.tableName), fb = foldCaseUtf8(b.tableName);
        if (fa != fb) return fa < fb;
        if (a.roomNumber != b.roomNumber) return a.roomNumber < b.roomNumber;
        return a.number < b.number;
    });
    const std::string dashes = std::string(115, '-') + "\n";
    std::string out;
    double sumArea = 0.0, sumVolume = 0.0;
    auto total = [&] {
        // The 81 blanks span the number column and the six columns for sides and heights, 15 + 6 *
        // 11, so the sums stand under their own columns. The average is the summed volume over the
        // summed area, not a mean of the rows.
        out += dashes + std::string(81, ' ') + "|" + real(sumArea, 10, p) + "|" +
               real(sumArea > 0.0 ? sumVolume / sumArea : 0.0, 11, p) + "|" + real(sumVolume, 10, p) + "|\n\n";
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const RoofTriangleRecord& t = records[i];
        const bool newRoom = i == 0 || !equalsNoCase(t.tableName, records[i - 1].tableName) ||
                             t.roomNumber != records[i - 1].roomNumber;
        if (newRoom) {
            // The previous room's total is written just before a new heading; the last room has no
            // successor and gets its total after the loop.
            if (i > 0) total();
            sumArea = sumVolume = 0.0;
            out += dashes + "Unità immobiliare:" + t.tableName + "\t\tVano numero:" + std::to_string(t.roomNumber) +
                   "\n" + dashes +
                   "|Num. triangolo|    Lato 1|    Lato 2|    Lato 3|   Quota 1|   Quota 2|   Quota 3|   Sup. 2D| Alt. "
                   "Media|    Volume|\n" +
                   dashes;
        }
        const auto& v = t.vertices;
        // A triangle number of 0 leaves the column blank.
        out += "|" + padLeft(t.number == 0 ? std::string() : std::to_string(t.number), 14);
        // The sides are lengths in plan. The stored x and y are relative to the centroid, which
        // does not change the distances between vertices.
        for (int k = 0; k < 3; ++k) out += "|" + real(getDistance2d(v[k], v[(k + 1) % 3]) * s, 10, p);
        for (int k = 0; k < 3; ++k) out += "|" + real(v[k].z * s, 10, p);
        // Area scales with the square of s and volume with its cube: with s = 0.01 an area of
        // 60000 becomes 6. The sums add the scaled values, so they need no further conversion.
        const double area = t.area * s * s, volume = t.volume * s * s * s;
        out += "|" + real(area, 10, p) + "|" + real(t.centroidHeight * s, 11, p) + "|" + real(volume, 10, p) + "|\n";
        sumArea += area;
        sumVolume += volume;
    }
    if (!records.empty()) total();
    return out;
}

void cmdSREPTRIANG()
{
    std::string path;
    if (!askExtractionFile("txt", path)) return;
    const std::vector<RoofTriangleRecord> records = readRoofTriangles();
    std::string text;
    if (!records.empty()) {
        int decimals = setupShortOr(kItemDecimals, 2);
        double ratio = 1.0;
        // The ratio is set back to 1 in case the failed call changed it, so lengths then stay in
        // drawing units.
        if (!getSetupReal(kItemRatio, ratio)) ratio = 1.0;
        text = formatTriangleReport(records, ratio, decimals);
    }
    // The file is written even when no triangles were found, and is then empty. If writing fails,
    // no count is shown.
    if (!writeHostTextFile(path, text)) return;
    if (records.empty()) {
        gcutPrintf("\n%d record dei vani estratti", 0);
        return;
    }
    gcutPrintf("\n%d triangoli estratti", static_cast<int>(records.size()));
}
