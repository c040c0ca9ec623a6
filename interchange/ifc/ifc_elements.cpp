// Roofs and slabs as prisms of their rings with their holes as openings, stairs and other block
// references as the faces of their blocks, room labels as spaces with their quantities.
#include <cmath>
#include <map>
#include <tuple>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "interchange/ifc/ifc_export.h"
#include "projectdata/ifc_propertyset.h"
#include "roofs/falda.h"
#include "rooms/room_calc.h"
#include "views3d/sections/view_geometry.h"

// ---- roofs and slabs -----------------------------------------------------------------------------

int readSlabRings(const ads_name element, std::vector<IfcPolygon>& lower, std::vector<IfcPolygon>& upper,
                  double level)
{
    // Returns -1 with both lists empty when the entity yields no usable slab, 1 for a sloped one
    // and 0 otherwise. On success lower[i] and upper[i] hold the same vertices one above the
    // other; entry 0 is the outline and the rest are holes.
    lower.clear();
    upper.clear();
    OdRbList xd(getEntityXdata(element, kAppVFalda));
    resbuf* app = xd.get() ? findXdataApp(xd.get(), kAppVFalda) : nullptr;
    if (!app) return -1;
    int flagWord = -1;
    double thickness = -1.0;
    // The next 1001 starts another application's data. The first non-negative value of each type
    // is taken; a -1 left over marks it as missing, which the test below rejects.
    for (resbuf* r = app->rbnext; r && r->restype != 1001; r = r->rbnext) {
        if (flagWord < 0 && r->restype == 1070) flagWord = r->resval.rint;
        if (thickness < 0 && r->restype == 1040) thickness = r->resval.rreal;
    }
    if (flagWord < 0 || flagWord > 15 || thickness < gTolerance) return -1;
    PolygonNode* rings = readFaldaRings(app);
    if (!rings || !rings->head) {
        freePolygonList(rings);
        return -1;
    }
    int kind = 0;
    const double slope = computeRingSlopePercent(rings->head, kind);
    double vertical = thickness;
    int result = 0;
    if (kind == 1) {
        // The rings are lifted straight up, so a sloped slab needs its thickness converted to a
        // vertical height. The slope is a percentage: 100 gives atan(1), which is 45 degrees.
        vertical = getSlopeLength(thickness, std::atan(slope / 100.0) * 180.0 / gPi);
        result = 1;
    }
    for (const PolygonNode* r = rings; r; r = r->next) {
        IfcPolygon low;
        for (const VertexNode* v = r->head; v; v = v->next) low.emplace_back(v->x, v->y, v->z - level);
        // Short edges go before the vertices are counted, so a ring that shrinks to fewer than
        // three is dropped: a hole is skipped, a lost outline ends the whole slab. The upper ring
        // is copied afterwards and so keeps the same vertex count.
        removeShortEdges(low, gTolerance);
        if (low.size() < 3) {
            if (r == rings) { // no outline, no element
                freePolygonList(rings);
                lower.clear();
                return -1;
            }
            continue;
        }
        IfcPolygon up = low;
        for (OdGePoint3d& p : up) p.z += vertical;
        lower.push_back(std::move(low));
        upper.push_back(std::move(up));
    }
    freePolygonList(rings);
    return result;
}

void addSlab(CIfcFile& model, const ads_name element, IfcStoreyRec* storey, const char* predefinedType)
{
    std::vector<IfcPolygon> lower, upper;
    if (readSlabRings(element, lower, upper, storey ? storey->floorLevel : 0.0) < 0) return;
    std::string n, d, t;
    IfcPropertySetList sets;
    readIfcPropertySetXdata(element, model.propertySetTemplates, n, d, t, sets);
    model.addSlabRecord(storey, lower, upper, predefinedType, quoteIfcText(n), quoteIfcText(d), quoteIfcText(t), sets);
}

// ---- faces of blocks -----------------------------------------------------------------------------

namespace {

std::vector<MergeFace> blockFaces(const ads_name insert, double level, sections::InsertFaceMode mode)
{
    std::vector<MergeFace> out;
    for (const sections::InsertFace& f : sections::collectInsertFaces(insert, level, mode)) {
        MergeFace m;
        for (const sections::InsertFaceVertex& v : f) {
            m.points.push_back(v.point);
            m.visible.push_back(v.visible);
        }
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<IfcPolygon> polygonsOf(std::vector<MergeFace> faces)
{
    std::vector<IfcPolygon> out;
    out.reserve(faces.size());
    for (MergeFace& f : faces) out.push_back(std::move(f.points));
    return out;
}

// Sums over all edges, so collinear or concave corners do no harm. The length is twice the area: a
// counter-clockwise unit square at z = 0 gives (0, 0, 2), a degenerate polygon about zero.
OdGeVector3d newellNormal(const IfcPolygon& p)
{
    OdGeVector3d n(0, 0, 0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const OdGePoint3d& a = p[i];
        const OdGePoint3d& b = p[(i + 1) % p.size()];
        n += OdGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return n;
}

using PointKey = std::tuple<long long, long long, long long>;
PointKey keyOf(const OdGePoint3d& p)
{
    // Points are rounded to grid cells so that they can serve as exact map keys; the lower bound
    // keeps the division valid when the tolerance is zero.
    const double cell = std::max(gTolerance, 1e-9);
    return {std::llround(p.x / cell), std::llround(p.y / cell), std::llround(p.z / cell)};
}

} // namespace

// Joins coplanar faces that meet in an invisible edge into one outline: faces are turned to a
// common direction, their invisible edges indexed, then each surviving face absorbs neighbours by
// splicing in their vertices. Triangles p0 p1 p2 and p0 p2 p3 with the diagonal hidden become p0
// p1 p2 p3. Faces with almost no area get no normal and come out unmerged. The survivors keep
// their input order.
std::vector<MergeFace> mergeFacesAcrossSharedEdges(std::vector<MergeFace> faces)
{
    struct Live {
        MergeFace face;
        OdGeVector3d normal;
        double offset = 0.0;
        bool alive = true;
    };
    std::vector<Live> live;
    live.reserve(faces.size());
    for (MergeFace& f : faces) {
        Live l;
        l.face = std::move(f);
        OdGeVector3d n = newellNormal(l.face.points);
        const double len = n.length();
        if (len > 1.0 / 8388608.0) {
            n /= len;
            // One orientation for every face of a plane, so that two faces of it that share
            // an edge run along it in opposite directions.
            const double big = std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z) ? n.x
                               : std::fabs(n.y) >= std::fabs(n.z)                               ? n.y
                                                                                                : n.z;
            // The largest component decides because a small one could change sign through
            // rounding: (0, 0, -1) is flipped to (0, 0, 1).
            if (big < 0) {
                std::reverse(l.face.points.begin(), l.face.points.end());
                // visible[i] belongs to the edge i -> i+1; reversed, it belongs to i+1 -> i.
                std::vector<bool> v(l.face.visible.size());
                const std::size_t m = v.size();
                // With m = 4 the reversed points are p3 p2 p1 p0, and edge 0, p3 -> p2, takes the
                // flag of old edge 2, since (8 - 0 - 2) % 4 = 2.
                for (std::size_t i = 0; i < m; ++i) v[i] = l.face.visible[(2 * m - i - 2) % m];
                l.face.visible = std::move(v);
                n = -n;
            }
            l.normal = n;
            l.offset = n.dotProduct(l.face.points[0] - OdGePoint3d::kOrigin);
        }
        live.push_back(std::move(l));
    }
    // Invisible directed edges (start, end) -> face.
    std::map<std::pair<PointKey, PointKey>, std::size_t> edges;
    auto edgeKey = [](const MergeFace& f, std::size_t i) {
        return std::make_pair(keyOf(f.points[i]), keyOf(f.points[(i + 1) % f.points.size()]));
    };
    for (std::size_t fi = 0; fi < live.size(); ++fi)
        if (live[fi].normal.length() > 0)
            for (std::size_t i = 0; i < live[fi].face.points.size(); ++i)
                if (!live[fi].face.visible[i]) edges[edgeKey(live[fi].face, i)] = fi;
    // Each face takes in its coplanar neighbours edge by edge; what it took is never looked at
    // again, and no face is walked twice.
    for (std::size_t fi = 0; fi < live.size(); ++fi) {
        if (!live[fi].alive || live[fi].normal.length() == 0) continue;
        for (std::size_t i = 0; i < live[fi].face.points.size(); ++i) {
            MergeFace& f = live[fi].face;
            if (f.visible[i]) continue;
            const std::size_t n = f.points.size();
            // Copies, because the insertion below can move the point storage.
            const OdGePoint3d b = f.points[i], b2 = f.points[(i + 1) % n];
            auto it = edges.find({keyOf(b2), keyOf(b)});
            // The entry can point at f itself or at a face already absorbed; neither may be
            // spliced in.
            if (it == edges.end() || it->second == fi || !live[it->second].alive) continue;
            const std::size_t gi = it->second;
            Live& g = live[gi];
            if (g.normal.dotProduct(live[fi].normal) < 1 - 1e-9 || std::fabs(g.offset - live[fi].offset) > gTolerance)
                continue;
            // q -> q2 is G's edge b2 -> b; G's vertices after q2 around to before q go between b and b2.
            const std::size_t m = g.face.points.size();
            // The index holds only the face, so the edge's position is searched for in G, whose
            // vertices may have shifted through its own earlier merges.
            std::size_t q = 0;
            while (q < m && !(g.face.points[q].distanceTo(b2) <= gTolerance &&
                              g.face.points[(q + 1) % m].distanceTo(b) <= gTolerance && !g.face.visible[q]))
                ++q;
            if (q == m) continue;
            const std::size_t q2 = (q + 1) % m;
            edges.erase(edgeKey(f, i));
            edges.erase(edgeKey(g.face, q));
            IfcPolygon chain;
            std::vector<bool> chainVisible;
            // For the triangles p0 p1 p2 (i = 2) and p0 p2 p3 (q = 0, q2 = 1) the chain is just
            // p3, which goes in behind p2; p2 and p0 are already in F.
            for (std::size_t k = (q2 + 1) % m; k != q; k = (k + 1) % m) {
                chain.push_back(g.face.points[k]);
                chainVisible.push_back(g.face.visible[k]);
            }
            // G's remaining edges now belong to F.
            for (std::size_t k = q2; k != q; k = (k + 1) % m)
                if (!g.face.visible[k]) edges[edgeKey(g.face, k)] = fi;
            // The edge leaving b is now G's edge leaving q2, so its flag replaces that of the
            // vanished shared edge.
            f.visible[i] = g.face.visible[q2];
            f.points.insert(f.points.begin() + static_cast<long>(i) + 1, chain.begin(), chain.end());
            f.visible.insert(f.visible.begin() + static_cast<long>(i) + 1, chainVisible.begin(), chainVisible.end());
            g.alive = false;
            // At i = 0 this wraps to the largest size_t and the loop's ++i brings it back to 0,
            // which unsigned arithmetic guarantees.
            --i; // the edge leaving b changed: look at it again
        }
    }
    std::vector<MergeFace> out;
    for (Live& l : live)
        if (l.alive) out.push_back(std::move(l.face));
    return out;
}

// Merges coplanar faces before recording them, so hidden edges inside a flat surface do not turn
// into polygon sides; a block without faces adds nothing.
void addStair(CIfcFile& model, const ads_name insert, IfcStoreyRec* storey, bool symbol)
{
    const double level = storey ? storey->floorLevel : 0.0;
    (void)symbol; // symbols and stairs alike: every face, the blocks nested in theirs included
    std::vector<MergeFace> faces = blockFaces(insert, level, sections::InsertFaceMode::WithNested);
    if (faces.empty()) return;
    std::string n, d, t;
    IfcPropertySetList sets;
    readIfcPropertySetXdata(insert, model.propertySetTemplates, n, d, t, sets);
    model.addStairRecord(storey, polygonsOf(mergeFacesAcrossSharedEdges(std::move(faces))), quoteIfcText(n),
                         quoteIfcText(d), quoteIfcText(t), sets);
}

// The faces go out as the block gives them, without the merging done for stairs, so hidden edges
// between coplanar faces remain as polygon sides.
void addGenericElement(CIfcFile& model, const ads_name insert, IfcStoreyRec* storey)
{
    const double level = storey ? storey->floorLevel : 0.0;
    std::vector<MergeFace> faces = blockFaces(insert, level, sections::InsertFaceMode::WithNested);
    if (faces.empty()) return;
    std::string n, d, t;
    IfcPropertySetList sets;
    int code = readIfcPropertySetXdata(insert, model.propertySetTemplates, n, d, t, sets);
    if (code < 0 || code >= kIfcObjectClassCount) code = 0; // a code no list offers: the generic proxy
    model.addGenericRecord(storey, polygonsOf(std::move(faces)), code, quoteIfcText(n), quoteIfcText(d),
                           quoteIfcText(t), sets);
}

// ---- rooms ---------------------------------------------------------------------------------------

bool readRoomValues(const ads_name label, CIfcFile::RoomValues& room)
{
    // Values are known by their position behind the label type, not by their group code. False
    // leaves `room` untouched; on true, a list that ends early leaves the later fields as the
    // caller had them.
    OdRbList xd(getEntityXdata(label, kAppRoomLabel));
    resbuf* app = xd.get() ? findXdataApp(xd.get(), kAppRoomLabel) : nullptr;
    if (!app) return false;
    resbuf* r = app->rbnext;
    while (r && r->restype != 1000 && r->restype != 1001) r = r->rbnext; // the label type
    if (!r || r->restype != 1000) return false;
    r = r->rbnext;
    // The first value is item 60 and at most 25 are read, up to 84. Items without a case are still
    // counted, or the later ones would land in the wrong fields.
    int item = 60;
    for (; r && item <= 84; r = r->rbnext, ++item) {
        const bool isReal = r->restype == 1040, isText = r->restype == 1000;
        if (!isReal && !isText) break;
        const double v = isReal ? r->resval.rreal : 0.0;
        const std::string s = isText && r->resval.rstring ? r->resval.rstring : "";
        switch (item) {
        case 60: room.residentialArea = v; break;
        case 61: room.lightingSurface = v; break;
        case 63: room.perimeter = v; break;
        case 64: room.nonResidentialArea = v; break;
        case 65: room.ventilationSurface = v; break;
        case 68: room.volume = v; break;
        case 70: room.height = v; break;
        case 71: room.nonResidential = static_cast<int>(v) != 0; break;
        case 75: room.text75 = s; break;
        case 78: room.number = isReal ? std::to_string(static_cast<int>(v)) : s; break;
        case 79: room.text79 = s; break;
        default: break;
        }
    }
    // r stands at the group that ended the list. The flag is looked for there or one group
    // further; constantHeight keeps its value when neither is a 1070 or another application's data
    // begins at r.
    if (r && r->restype != 1001 && (r->restype == 1070 || (r->rbnext && r->rbnext->restype == 1070))) {
        const resbuf* flag = r->restype == 1070 ? r : r->rbnext;
        room.constantHeight = flag->resval.rint != 0;
    }
    return true;
}
