/*
 * Implements the modelling interface over plain heap objects, where a reference is a raw pointer
 * to one of the structs of su_data.h. Geometry is gathered in a geometry input, then
 * SUEntitiesFill turns it into faces through sumodel::addFace, which welds corners and cleans
 * loops before storing them. Layers, definitions and instances start out owned by the caller;
 * adding them to a model or a collection sets their owned flag and passes the deletion on.
 * SUModelMergeCoplanarFaces later joins neighbouring faces across hidden edges. Creating or
 * loading a model needs an earlier SUInitialize.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "sketchup/su_data.h"

namespace {

// Calls of SUInitialize not yet matched by SUTerminate. Only the two functions that make a model
// look at it.
int gInitCount = 0;

// Serves both as the cell size of the weld index and as the tolerance of near(). weldPoint
// searches one cell to each side, which is enough only while the tolerance is no larger than a
// cell. mergeCoplanar also takes it as the largest offset between two planes.
constexpr double kWeld = 0.001; // inch

// Returns from the function that uses it. The do/while makes it a single statement, so it can
// stand before an else.
#define SU_NEED(p)                                                                                                     \
    do {                                                                                                               \
        if (!(p)) return SU_ERROR_NULL_POINTER_INPUT;                                                                  \
    } while (0)
#define SU_OUT(p)                                                                                                      \
    do {                                                                                                               \
        if (!(p)) return SU_ERROR_NULL_POINTER_OUTPUT;                                                                 \
    } while (0)

// Mixes the three cell numbers into one key. Different cells may share a key; that costs only
// time, as weldPoint compares the real positions of what it finds. The casts to unsigned make
// negative cells and overflow wrap in a defined way.
uint64_t cellKey(int64_t x, int64_t y, int64_t z)
{
    const uint64_t a = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    const uint64_t b = static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    const uint64_t c = static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    return a ^ (b >> 1) ^ (c << 1) ^ (static_cast<uint64_t>(z) * 31);
}

int64_t cellOf(double v) { return static_cast<int64_t>(std::floor(v / kWeld)); }

// Compares axis by axis, so the tolerance is a box: two points 0.001 apart on all three axes still
// count as near, though about 0.0017 apart in a straight line.
bool near(const SUPoint3D& a, const SUPoint3D& b)
{
    return std::fabs(a.x - b.x) <= kWeld && std::fabs(a.y - b.y) <= kWeld && std::fabs(a.z - b.z) <= kWeld;
}

// The welded position: a point already in the collection within the weld distance, else this one,
// which joins the index.
SUPoint3D weldPoint(SUWeldIndex& index, const SUPoint3D& p)
{
    // A near point can lie across a cell border: 0.0009 is in cell 0 and 0.0011 in cell 1. Hence
    // the search through all 27 cells around the point.
    const int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
                auto it = index.cells.find(cellKey(cx + dx, cy + dy, cz + dz));
                if (it == index.cells.end()) continue;
                // The first near point found wins, not the nearest one.
                for (const SUPoint3D& q : it->second)
                    if (near(p, q)) return q;
            }
    // Only a point with no near neighbour is added, and indexed points never move, so a chain of
    // close points cannot drag a corner along step by step.
    index.cells[cellKey(cx, cy, cz)].push_back(p);
    return p;
}

// Exact comparison is enough after welding, because welded corners are copies of the same indexed
// point.
bool sameSpot(const SUPoint3D& a, const SUPoint3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Newell's normal, not normalised.
void loopNormal(const SULoopData& l, double n[3])
{
    // The length of the result is twice the area of the loop and its direction follows the
    // winding. The square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives (0,0,2); walked the other way
    // round it gives (0,0,-2).
    n[0] = n[1] = n[2] = 0;
    const size_t k = l.vertices.size();
    for (size_t i = 0; i < k; ++i) {
        const SUPoint3D& a = l.vertices[i].position;
        const SUPoint3D& b = l.vertices[(i + 1) % k].position;
        n[0] += (a.y - b.y) * (a.z + b.z);
        n[1] += (a.z - b.z) * (a.x + b.x);
        n[2] += (a.x - b.x) * (a.y + b.y);
    }
}

// Drops repeated consecutive corners; false when fewer than three remain or they lie in a line.
bool cleanLoop(SULoopData& l)
{
    // The result is built aside, so the corners of the loop are untouched when it is refused.
    SULoopData out;
    const size_t k = l.vertices.size();
    // A flag list that does not match the corners is replaced as a whole: every edge becomes
    // visible.
    if (l.hidden.size() != k) l.hidden.assign(k, 0);
    for (size_t i = 0; i < k; ++i) {
        const SUPoint3D& p = l.vertices[i].position;
        // One infinite or NaN coordinate refuses the whole loop; it would spoil the comparisons
        // and the normal below.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        if (!out.vertices.empty() && sameSpot(out.vertices.back().position, p)) {
            out.hidden.back() = l.hidden[i]; // the edge that leaves the repeated corner is the one that stays
            continue;
        }
        out.vertices.push_back(l.vertices[i]);
        out.hidden.push_back(l.hidden[i]);
    }
    // The loop closes by itself, so a last corner equal to the first is a repeat too. Its flag
    // belongs to an edge of no length and goes with it; the edge before it keeps its own flag and
    // now ends at the first corner.
    while (out.vertices.size() > 1 && sameSpot(out.vertices.back().position, out.vertices.front().position)) {
        out.vertices.pop_back();
        out.hidden.pop_back();
    }
    if (out.vertices.size() < 3) return false;
    double n[3];
    loopNormal(out, n);
    // The largest offset from the first corner along one axis, as a measure of the loop's size.
    double span = 0;
    for (const SUVertexData& v : out.vertices)
        span = std::max({span, std::fabs(v.position.x - out.vertices[0].position.x),
                         std::fabs(v.position.y - out.vertices[0].position.y),
                         std::fabs(v.position.z - out.vertices[0].position.z)});
    // The normal's length grows with the square of the size, so the limit does as well: a span of
    // 100 needs more than 1e-8, a span of 1 or less more than 1e-12. Written as a negated
    // comparison so that NaN is refused too.
    if (!(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) > 1e-12 * std::max(1.0, span * span))) return false;
    l = std::move(out);
    return true;
}

// ---- coplanar merge --------------------------------------------------------------------------

struct PointHash {
    // Hashes the bits of the coordinates; memcpy reads them without breaking the aliasing rules.
    size_t operator()(const SUPoint3D& p) const
    {
        uint64_t a, b, c;
        std::memcpy(&a, &p.x, 8);
        std::memcpy(&b, &p.y, 8);
        std::memcpy(&c, &p.z, 8);
        return static_cast<size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C15ull) * 0xC2B2AE3D27D4EB4Full ^ (c << 7));
    }
};
// No tolerance here: corners that are close but not equal get different ids in mergeCoplanar, so
// faces join only along edges whose ends coincide exactly.
struct PointEq {
    bool operator()(const SUPoint3D& a, const SUPoint3D& b) const { return sameSpot(a, b); }
};

// False when the loop has no usable direction; n is then left unnormalised and must not be used as
// a unit vector.
bool unitNormal(const SULoopData& l, double n[3])
{
    loopNormal(l, n);
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0)) return false;
    n[0] /= len, n[1] /= len, n[2] /= len;
    return true;
}

// The faces' loops as rings of nodes, so that joining two faces splices two rings in constant
// time; every edge is found by its two vertex ids, every face's current owner by a union-find.
void mergeCoplanar(SUEntitiesData& e)
{
    const size_t n = e.faces.size();
    if (n < 2) return;
    std::unordered_map<SUPoint3D, uint32_t, PointHash, PointEq> ids;
    std::vector<uint32_t> next, prev, vid, face;
    std::vector<char> hidden, dead;
    std::vector<SUVertexData> pos;
    std::vector<uint32_t> head(n), size(n);
    std::vector<std::array<double, 3>> normal(n);
    std::vector<char> flat(n, 0);
    // Each corner becomes a node, and node m also stands for the edge from it to next[m], with
    // hidden[m] as that edge's flag. A triangle whose first node is 4 gets next = 5, 6, 4 and prev
    // = 6, 4, 5.
    for (uint32_t f = 0; f < n; ++f) {
        const SULoopData& l = e.faces[f]->outer;
        const uint32_t first = static_cast<uint32_t>(next.size()), k = static_cast<uint32_t>(l.vertices.size());
        head[f] = first;
        size[f] = k;
        for (uint32_t i = 0; i < k; ++i) {
            next.push_back(first + (i + 1) % k);
            // k is added before subtracting 1 because the arithmetic is unsigned: for i = 0 and k
            // = 3 this gives 2.
            prev.push_back(first + (i + k - 1) % k);
            // emplace keeps the id of a position already seen, so corners of different faces at
            // one spot share an id; a new position gets the next free number.
            vid.push_back(ids.emplace(l.vertices[i].position, static_cast<uint32_t>(ids.size())).first->second);
            face.push_back(f);
            hidden.push_back(l.hidden[i]);
            dead.push_back(0);
            pos.push_back(l.vertices[i]);
        }
        double nn[3];
        // A face without a direction stays unflagged, and mergeable then refuses it before its
        // normal is read.
        flat[f] = unitNormal(l, nn) ? 1 : 0;
        normal[f] = {nn[0], nn[1], nn[2]};
    }
    // The direction is part of the key: (1,2) and (2,1) differ. Two neighbours wound the same way
    // run along their common edge in opposite directions, which is how a partner is found below.
    auto key = [](uint32_t u, uint32_t v) { return (static_cast<uint64_t>(u) << 32) | v; };
    std::unordered_map<uint64_t, uint32_t> edge; // directed edge -> the node it leaves
    // Counts the outer loops' edges between the same two ids in the same direction. The edge map
    // keeps just the first node of such a group, so it can be relied on only where the count is 1.
    std::unordered_map<uint64_t, int> uses;
    for (uint32_t m = 0; m < next.size(); ++m) {
        const uint64_t k = key(vid[m], vid[next[m]]);
        edge.emplace(k, m);
        ++uses[k];
    }
    // These lists are not updated when nodes die or change owner; a reader has to check dead and
    // find() for each entry.
    std::vector<std::vector<uint32_t>> at(ids.size()); // the nodes at each vertex
    for (uint32_t m = 0; m < vid.size(); ++m) at[vid[m]].push_back(m);
    std::vector<uint32_t> parent(n);
    for (uint32_t i = 0; i < n; ++i) parent[i] = i;
    // Follows parents to the surviving face and shortens the path on the way, so that long chains
    // of merges stay cheap to look up.
    auto find = [&](uint32_t f) {
        while (parent[f] != f) f = parent[f] = parent[parent[f]];
        return f;
    };
    std::vector<char> alive(n, 1);
    // Face b may join a only without holes, with the same layer and both materials, and in the
    // same plane facing the same way. The plane is that of a's original loop; it is not recomputed
    // as a grows.
    auto mergeable = [&](uint32_t a, uint32_t b) {
        const SUFaceData &A = *e.faces[a], &B = *e.faces[b];
        if (!B.inner.empty() || B.layer != A.layer || B.material != A.material || B.back != A.back) return false;
        if (!flat[a] || !flat[b]) return false;
        const auto& na = normal[a];
        const auto& nb = normal[b];
        // The product is the cosine of the angle between the normals, so this allows about 0.00004
        // radians. Faces back to back give -1 and are refused.
        if (na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] < 1.0 - 1e-9) return false;
        const SUPoint3D& o = pos[head[a]].position;
        const SUPoint3D& q = pos[head[b]].position;
        // Parallel planes may still lie apart: this is the distance of one corner of b from a's
        // plane.
        return std::fabs((q.x - o.x) * na[0] + (q.y - o.y) * na[1] + (q.z - o.z) * na[2]) <= kWeld;
    };
    // True when a corner of the one face, other than the ends of the shared edge, is a corner of
    // the other: joining them would pinch the loop. The smaller face is walked.
    auto touchesElsewhere = [&](uint32_t a, uint32_t b, uint32_t u, uint32_t v) {
        // Two squares with one common edge share just its two ends and pass. Faces that share two
        // edges in a row also share the corner between them, and so are left apart.
        const uint32_t small = size[a] <= size[b] ? a : b, other = small == a ? b : a;
        uint32_t m = head[small];
        for (uint32_t k = 0; k < size[small]; ++k, m = next[m]) {
            if (vid[m] == u || vid[m] == v) continue;
            for (uint32_t x : at[vid[m]])
                if (!dead[x] && find(face[x]) == other) return true;
        }
        return false;
    };
    for (uint32_t a = 0; a < n; ++a) {
        // A face with holes neither grows nor, by mergeable, is absorbed.
        if (!alive[a] || !e.faces[a]->inner.empty()) continue;
        // Edges of a still to be tried, each given by the node it leaves. Absorbing a face adds
        // that face's edges, so a spreads outwards until none is left.
        std::vector<uint32_t> work;
        uint32_t m0 = head[a];
        for (uint32_t k = 0; k < size[a]; ++k, m0 = next[m0]) work.push_back(m0);
        while (!work.empty()) {
            const uint32_t na = work.back();
            work.pop_back();
            // A visible edge stays as a border between faces.
            if (dead[na] || find(face[na]) != a || !hidden[na]) continue;
            const uint32_t u = vid[na], v = vid[next[na]];
            // Exactly one face must run along the edge in each direction. An edge at the rim has 0
            // for the reverse direction; where three faces meet, one direction has at least 2.
            // Both cases are left alone.
            if (uses[key(u, v)] != 1 || uses[key(v, u)] != 1) continue;
            auto it = edge.find(key(v, u));
            if (it == edge.end()) continue;
            const uint32_t nb = it->second;
            // The flag is kept per face, so the edge must be hidden on both sides.
            if (dead[nb] || !hidden[nb]) continue;
            const uint32_t b = find(face[nb]);
            if (b == a || !alive[b] || !mergeable(a, b) || touchesElsewhere(a, b, u, v)) continue;
            // A: p -> na(u) -> na2(v); B: q -> nb(v) -> nb2(u) -> r. The result runs
            // na(u) -> r ... q -> na2(v): B's copies of u and v go.
            const uint32_t na2 = next[na], nb2 = next[nb], r = next[nb2], q = prev[nb];
            // With triangles u, v, p and v, u, w, both r and q are w, and the joined ring runs u,
            // w, v, p.
            next[na] = r;
            prev[r] = na;
            next[q] = na2;
            prev[na2] = q;
            // The edge that leaves na is now the one that left nb2, so it takes over that flag.
            hidden[na] = hidden[nb2];
            dead[nb] = dead[nb2] = 1;
            // The shared edge no longer exists in either direction and must not be found again.
            uses.erase(key(u, v));
            uses.erase(key(v, u));
            edge.erase(key(u, v));
            edge.erase(key(v, u));
            // The edge from u to r belonged to nb2, now dead. Without this its other neighbour
            // would look it up, meet a dead node and never merge.
            edge[key(u, vid[r])] = na;
            // Two of b's corners are gone: two squares give 4 + 4 - 2 = 6. The ends of the shared
            // edge stay as corners even where they now lie on a straight side.
            size[a] += size[b] - 2;
            // The face being grown always becomes the root. Its own nodes do not die while it
            // grows, so head[a] remains a valid start for walking the ring.
            parent[b] = a;
            alive[b] = 0;
            head[b] = na;
            // na goes back on the list because it now stands for another edge; the loop after it
            // adds the rest of b's edges, up to the one that ends at na2.
            work.push_back(na);
            for (uint32_t x = r; x != na2; x = next[x]) work.push_back(x);
        }
    }
    std::vector<std::unique_ptr<SUFaceData>> kept;
    for (uint32_t f = 0; f < n; ++f) {
        if (!alive[f]) continue;
        SULoopData l;
        uint32_t m = head[f];
        for (uint32_t k = 0; k < size[f]; ++k, m = next[m]) {
            l.vertices.push_back(pos[m]);
            l.hidden.push_back(hidden[m]);
        }
        // The loop gets new vertex storage, so vertex references taken from it before the merge
        // are no longer valid.
        e.faces[f]->outer = std::move(l);
        kept.push_back(std::move(e.faces[f]));
    }
    // Survivors keep their order. Absorbed faces are destroyed here, and references to them with
    // them.
    e.faces = std::move(kept);
}

// Groups hold their own entities, so they are followed to any depth. Instances are not: their
// definitions are shared and are merged through the model's list.
void mergeAll(SUEntitiesData& e)
{
    mergeCoplanar(e);
    for (auto& g : e.groups) mergeAll(g->entities);
}

// Hands out up to len pointers and sets count to the number written, not the number there are:
// with 5 items and len 3 it is 3. A null array is accepted for len 0. The objects stay with their
// container.
template <class T, class U>
SUResult listOut(const std::vector<std::unique_ptr<T>>& from, size_t len, U** out, size_t* count)
{
    SU_OUT(count);
    if (len && !out) return SU_ERROR_NULL_POINTER_OUTPUT;
    size_t k = 0;
    for (; k < len && k < from.size(); ++k) out[k] = from[k].get();
    *count = k;
    return SU_ERROR_NONE;
}

// Replaces the text of a string the caller has already created; none is made here.
SUResult stringOut(const std::string& text, SUStringRef* out)
{
    SU_OUT(out);
    if (!*out) return SU_ERROR_INVALID_INPUT; // made by SUStringCreate
    (*out)->text = text;
    return SU_ERROR_NONE;
}

} // namespace

namespace sumodel {

// Takes its loops by value, and stores the face only once the outer loop has passed. Points of a
// refused face may still have joined the weld index.
bool addFace(SUEntitiesData& e, SULoopData outer, std::vector<SULoopData> inner, SULayerData* layer,
             SUMaterialData* front, SUMaterialData* back, bool weld)
{
    // Welding comes first because it can make neighbouring corners equal, and cleanLoop then has
    // to drop them. A face smaller than the weld distance collapses and is refused this way.
    auto welded = [&](SULoopData& l) {
        if (weld)
            for (SUVertexData& v : l.vertices) {
                // A coordinate that is not finite has no cell, and converting it to an integer
                // would be undefined. It is passed on as it is, for cleanLoop to refuse.
                if (std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z))
                    v.position = weldPoint(e.weld, v.position);
            }
        return cleanLoop(l);
    };
    if (!welded(outer)) return false;
    auto face = std::make_unique<SUFaceData>();
    face->outer = std::move(outer);
    // A hole that does not pass is left out; the face is still added without it.
    for (SULoopData& l : inner)
        if (welded(l)) face->inner.push_back(std::move(l));
    face->layer = layer;
    face->material = front;
    face->back = back;
    e.faces.push_back(std::move(face));
    return true;
}

} // namespace sumodel

void SUInitialize() { ++gInitCount; }
void SUTerminate()
{
    // A surplus call has no effect, so the count never goes below zero.
    if (gInitCount > 0) --gInitCount;
}

SUResult SUModelCreate(SUModelRef* model)
{
    SU_OUT(model);
    // The caller's reference is written only on success.
    if (gInitCount <= 0) return SU_ERROR_UNINITIALIZED;
    *model = new SUModelData();
    return SU_ERROR_NONE;
}

SUResult SUModelCreateFromFile(SUModelRef* model, const char* path)
{
    SU_OUT(model);
    SU_NEED(path);
    if (gInitCount <= 0) return SU_ERROR_UNINITIALIZED;
    std::unique_ptr<SUModelData> m = sucollada::load(path);
    if (!m) return SU_ERROR_SERIALIZATION;
    *model = m.release();
    return SU_ERROR_NONE;
}

SUResult SUModelRelease(SUModelRef* model)
{
    SU_NEED(model);
    SU_NEED(*model);
    // Takes everything the model owns with it: entities, layers, definitions, materials and
    // options. References obtained from the model end here.
    delete *model;
    *model = nullptr;
    return SU_ERROR_NONE;
}

SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* entities)
{
    SU_NEED(model);
    // Points into the model, so there is nothing to release and it lives as long as the model
    // does.
    SU_OUT(entities);
    *entities = &model->entities;
    return SU_ERROR_NONE;
}

SUResult SUModelAddLayers(SUModelRef model, size_t count, const SULayerRef* layers)
{
    SU_NEED(model);
    if (count && !layers) return SU_ERROR_NULL_POINTER_INPUT;
    // The whole list is checked before any layer is taken, so a refused call leaves the model
    // unchanged.
    for (size_t i = 0; i < count; ++i)
        if (!layers[i] || layers[i]->owned) return SU_ERROR_INVALID_INPUT;
    for (size_t i = 0; i < count; ++i) {
        // From here on the model deletes the layer. The caller's reference stays usable, but
        // SULayerRelease refuses it.
        layers[i]->owned = true;
        model->layers.emplace_back(layers[i]);
    }
    return SU_ERROR_NONE;
}

SUResult SUModelAddComponentDefinitions(SUModelRef model, size_t count, const SUComponentDefinitionRef* definitions)
{
    SU_NEED(model);
    if (count && !definitions) return SU_ERROR_NULL_POINTER_INPUT;
    // Checked in full before anything is taken, as for layers.
    for (size_t i = 0; i < count; ++i)
        if (!definitions[i] || definitions[i]->owned) return SU_ERROR_INVALID_INPUT;
    for (size_t i = 0; i < count; ++i) {
        definitions[i]->owned = true;
        model->definitions.emplace_back(definitions[i]);
    }
    return SU_ERROR_NONE;
}

SUResult SUModelGetNumComponentDefinitions(SUModelRef model, size_t* count)
{
    SU_NEED(model);
    SU_OUT(count);
    *count = model->definitions.size();
    return SU_ERROR_NONE;
}

SUResult SUModelGetComponentDefinitions(SUModelRef model, size_t len, SUComponentDefinitionRef* definitions,
                                        size_t* count)
{
    SU_NEED(model);
    return listOut(model->definitions, len, definitions, count);
}

SUResult SUModelGetOptionsManager(SUModelRef model, SUOptionsManagerRef* manager)
{
    SU_NEED(model);
    SU_OUT(manager);
    *manager = &model->options;
    return SU_ERROR_NONE;
}

SUResult SUModelMergeCoplanarFaces(SUModelRef model)
{
    SU_NEED(model);
    mergeAll(model->entities);
    // Each definition is merged once, and all its instances show the result because they only
    // point to it.
    for (auto& d : model->definitions) mergeAll(d->entities);
    return SU_ERROR_NONE;
}

SUResult SUModelSaveToFile(SUModelRef model, const char* path)
{
    SU_NEED(model);
    SU_NEED(path);
    if (!*path) return SU_ERROR_INVALID_INPUT;
    return sucollada::save(*model, path) ? SU_ERROR_NONE : SU_ERROR_SERIALIZATION;
}

SUResult SUOptionsManagerGetOptionsProviderByName(SUOptionsManagerRef manager, const char* name,
                                                  SUOptionsProviderRef* provider)
{
    SU_NEED(manager);
    SU_NEED(name);
    SU_OUT(provider);
    // The one provider known here. Its entry is made on first request, and a map does not move its
    // entries, so the reference stays valid while the model lives.
    if (std::strcmp(name, "UnitsOptions") != 0) return SU_ERROR_INVALID_INPUT;
    *provider = &manager->providers[name];
    return SU_ERROR_NONE;
}

SUResult SUOptionsProviderSetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef value)
{
    SU_NEED(provider);
    SU_NEED(key);
    SU_NEED(value);
    // A value that was never set is refused, so the provider holds only real numbers. Any key that
    // is not empty is accepted, and setting it again replaces the old value.
    if (!value->set || !*key) return SU_ERROR_INVALID_INPUT;
    provider->values[key] = value->value;
    return SU_ERROR_NONE;
}

SUResult SUOptionsProviderGetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef* value)
{
    SU_NEED(provider);
    SU_NEED(key);
    SU_OUT(value);
    // The value object must already exist; a missing key leaves its content as it was.
    if (!*value) return SU_ERROR_INVALID_INPUT;
    auto it = provider->values.find(key);
    if (it == provider->values.end()) return SU_ERROR_NO_DATA;
    (*value)->value = it->second;
    (*value)->set = true;
    return SU_ERROR_NONE;
}

SUResult SUTypedValueCreate(SUTypedValueRef* value)
{
    SU_OUT(value);
    *value = new SUTypedValueData();
    return SU_ERROR_NONE;
}

SUResult SUTypedValueRelease(SUTypedValueRef* value)
{
    SU_NEED(value);
    SU_NEED(*value);
    delete *value;
    *value = nullptr;
    return SU_ERROR_NONE;
}

SUResult SUTypedValueSetInt32(SUTypedValueRef value, int32_t v)
{
    SU_NEED(value);
    value->value = v;
    value->set = true;
    return SU_ERROR_NONE;
}

SUResult SUTypedValueGetInt32(SUTypedValueRef value, int32_t* v)
{
    SU_NEED(value);
    SU_OUT(v);
    // Tells a value never set apart from a stored 0.
    if (!value->set) return SU_ERROR_NO_DATA;
    *v = value->value;
    return SU_ERROR_NONE;
}

SUResult SULayerCreate(SULayerRef* layer)
{
    SU_OUT(layer);
    *layer = new SULayerData();
    return SU_ERROR_NONE;
}

SUResult SULayerRelease(SULayerRef* layer)
{
    SU_NEED(layer);
    SU_NEED(*layer);
    // The model deletes an owned layer; deleting it here too would free it twice.
    if ((*layer)->owned) return SU_ERROR_INVALID_INPUT;
    // Faces and geometry inputs keep plain pointers to layers, so none that is still in use may
    // refer to this one.
    delete *layer;
    *layer = nullptr;
    return SU_ERROR_NONE;
}

SUResult SULayerSetName(SULayerRef layer, const char* name)
{
    SU_NEED(layer);
    SU_NEED(name);
    layer->name = name;
    return SU_ERROR_NONE;
}

SUResult SUMaterialGetName(SUMaterialRef material, SUStringRef* name)
{
    SU_NEED(material);
    return stringOut(material->name, name);
}

SUResult SUStringCreate(SUStringRef* s)
{
    SU_OUT(s);
    *s = new SUStringData();
    return SU_ERROR_NONE;
}

SUResult SUStringRelease(SUStringRef* s)
{
    SU_NEED(s);
    SU_NEED(*s);
    delete *s;
    *s = nullptr;
    return SU_ERROR_NONE;
}

SUResult SUStringGetUTF8Length(SUStringRef s, size_t* length)
{
    // The length is in bytes and leaves out the closing zero; SUStringGetUTF8 needs a buffer one
    // byte larger to return the whole text.
    SU_NEED(s);
    SU_OUT(length);
    *length = s->text.size();
    return SU_ERROR_NONE;
}

SUResult SUStringGetUTF8(SUStringRef s, size_t size, char* out, size_t* copied)
{
    SU_NEED(s);
    SU_OUT(out);
    SU_OUT(copied);
    // Even an empty text needs room for the closing zero.
    if (size == 0) return SU_ERROR_OUT_OF_RANGE;
    // One byte is kept for the closing zero. With "aé", three bytes long, and size 3, n starts at
    // 2, which would split the é; the loop steps back to 1 and only "a" is copied.
    size_t n = std::min(size - 1, s->text.size());
    // Never a character cut in two.
    while (n > 0 && n < s->text.size() && (static_cast<unsigned char>(s->text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, s->text.data(), n);
    out[n] = 0;
    *copied = n;
    return SU_ERROR_NONE;
}

SUResult SUComponentDefinitionCreate(SUComponentDefinitionRef* definition)
{
    SU_OUT(definition);
    *definition = new SUComponentDefinitionData();
    return SU_ERROR_NONE;
}

SUResult SUComponentDefinitionRelease(SUComponentDefinitionRef* definition)
{
    SU_NEED(definition);
    SU_NEED(*definition);
    // An owned definition is deleted with its model.
    if ((*definition)->owned) return SU_ERROR_INVALID_INPUT;
    delete *definition;
    *definition = nullptr;
    return SU_ERROR_NONE;
}

SUResult SUComponentDefinitionSetName(SUComponentDefinitionRef definition, const char* name)
{
    SU_NEED(definition);
    SU_NEED(name);
    definition->name = name;
    return SU_ERROR_NONE;
}

SUResult SUComponentDefinitionGetName(SUComponentDefinitionRef definition, SUStringRef* name)
{
    SU_NEED(definition);
    return stringOut(definition->name, name);
}

SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef definition, SUEntitiesRef* entities)
{
    SU_NEED(definition);
    SU_OUT(entities);
    *entities = &definition->entities;
    return SU_ERROR_NONE;
}

SUResult SUComponentDefinitionCreateInstance(SUComponentDefinitionRef definition, SUComponentInstanceRef* instance)
{
    // The instance only points to the definition, which must therefore outlive its use. The
    // instance itself belongs to the caller until SUEntitiesAddInstance takes it.
    SU_NEED(definition);
    SU_OUT(instance);
    *instance = new SUComponentInstanceData();
    (*instance)->definition = definition;
    return SU_ERROR_NONE;
}

SUResult SUComponentInstanceRelease(SUComponentInstanceRef* instance)
{
    SU_NEED(instance);
    SU_NEED(*instance);
    if ((*instance)->owned) return SU_ERROR_INVALID_INPUT;
    delete *instance;
    *instance = nullptr;
    return SU_ERROR_NONE;
}

SUResult SUComponentInstanceGetDefinition(SUComponentInstanceRef instance, SUComponentDefinitionRef* definition)
{
    SU_NEED(instance);
    SU_OUT(definition);
    if (!instance->definition) return SU_ERROR_NO_DATA;
    *definition = instance->definition;
    return SU_ERROR_NONE;
}

SUResult SUComponentInstanceSetTransform(SUComponentInstanceRef instance, const SUTransformation* transform)
{
    SU_NEED(instance);
    SU_NEED(transform);
    // One infinite or NaN entry refuses the whole matrix, and the old one stays in place.
    for (double v : transform->values)
        if (!std::isfinite(v)) return SU_ERROR_INVALID_INPUT;
    instance->transform = *transform;
    return SU_ERROR_NONE;
}

SUResult SUComponentInstanceGetTransform(SUComponentInstanceRef instance, SUTransformation* transform)
{
    SU_NEED(instance);
    SU_OUT(transform);
    *transform = instance->transform;
    return SU_ERROR_NONE;
}

// The same object seen through its base type, so there is no second reference to release.
SUDrawingElementRef SUComponentInstanceToDrawingElement(SUComponentInstanceRef instance) { return instance; }
SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face) { return face; }

SUResult SUDrawingElementGetMaterial(SUDrawingElementRef element, SUMaterialRef* material)
{
    SU_NEED(element);
    SU_OUT(material);
    if (!element->material) return SU_ERROR_NO_DATA;
    *material = element->material;
    return SU_ERROR_NONE;
}

SUResult SUGroupGetEntities(SUGroupRef group, SUEntitiesRef* entities)
{
    SU_NEED(group);
    SU_OUT(entities);
    *entities = &group->entities;
    return SU_ERROR_NONE;
}

SUResult SUGroupGetTransform(SUGroupRef group, SUTransformation* transform)
{
    SU_NEED(group);
    SU_OUT(transform);
    *transform = group->transform;
    return SU_ERROR_NONE;
}

SUResult SUEntitiesAddInstance(SUEntitiesRef entities, SUComponentInstanceRef instance, SUStringRef* name)
{
    SU_NEED(entities);
    SU_NEED(instance);
    // An instance lives in one collection at most, as that collection deletes it.
    if (instance->owned) return SU_ERROR_INVALID_INPUT;
    // The name is optional. Its text is copied, and the string remains the caller's to release.
    if (name && *name) instance->name = (*name)->text;
    instance->owned = true;
    entities->instances.emplace_back(instance);
    return SU_ERROR_NONE;
}

SUResult SUEntitiesGetNumInstances(SUEntitiesRef entities, size_t* count)
{
    SU_NEED(entities);
    SU_OUT(count);
    *count = entities->instances.size();
    return SU_ERROR_NONE;
}

SUResult SUEntitiesGetInstances(SUEntitiesRef entities, size_t len, SUComponentInstanceRef* instances, size_t* count)
{
    SU_NEED(entities);
    return listOut(entities->instances, len, instances, count);
}

SUResult SUEntitiesGetNumGroups(SUEntitiesRef entities, size_t* count)
{
    SU_NEED(entities);
    SU_OUT(count);
    *count = entities->groups.size();
    return SU_ERROR_NONE;
}

SUResult SUEntitiesGetGroups(SUEntitiesRef entities, size_t len, SUGroupRef* groups, size_t* count)
{
    SU_NEED(entities);
    return listOut(entities->groups, len, groups, count);
}

SUResult SUEntitiesGetNumFaces(SUEntitiesRef entities, size_t* count)
{
    SU_NEED(entities);
    SU_OUT(count);
    *count = entities->faces.size();
    return SU_ERROR_NONE;
}

SUResult SUEntitiesGetFaces(SUEntitiesRef entities, size_t len, SUFaceRef* faces, size_t* count)
{
    SU_NEED(entities);
    return listOut(entities->faces, len, faces, count);
}

SUResult SUEntitiesFill(SUEntitiesRef entities, SUGeometryInputRef input, bool weld)
{
    SU_NEED(entities);
    SU_NEED(input);
    // A face that addFace refuses does not stop the others; it only turns the final result into an
    // error.
    bool all = true;
    for (const SUGeometryInputData::Face& f : input->faces) {
        SULoopData loop;
        bool inRange = true;
        for (size_t i = 0; i < f.loop->indices.size(); ++i) {
            const size_t at = f.loop->indices[i];
            if (at >= input->vertices.size()) {
                inRange = false;
                break;
            }
            loop.vertices.push_back({input->vertices[at]});
            loop.hidden.push_back(f.loop->hidden[i]);
        }
        // Ends the fill at once, but the faces added before this one stay in the collection.
        if (!inRange) return SU_ERROR_OUT_OF_RANGE;
        // The weld index belongs to the collection, so welded corners also match those of earlier
        // fills. The input is only read and can be used again.
        if (!sumodel::addFace(*entities, std::move(loop), {}, f.layer, nullptr, nullptr, weld)) all = false;
    }
    return all ? SU_ERROR_NONE : SU_ERROR_INVALID_INPUT;
}

SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* loop)
{
    SU_NEED(face);
    SU_OUT(loop);
    *loop = &face->outer;
    return SU_ERROR_NONE;
}

SUResult SUFaceGetNumInnerLoops(SUFaceRef face, size_t* count)
{
    SU_NEED(face);
    SU_OUT(count);
    *count = face->inner.size();
    return SU_ERROR_NONE;
}

SUResult SUFaceGetInnerLoops(SUFaceRef face, size_t len, SULoopRef* loops, size_t* count)
{
    SU_NEED(face);
    SU_OUT(count);
    if (len && !loops) return SU_ERROR_NULL_POINTER_OUTPUT;
    size_t k = 0;
    // These point into the face's own list and are not to be released.
    for (; k < len && k < face->inner.size(); ++k) loops[k] = &face->inner[k];
    *count = k;
    return SU_ERROR_NONE;
}

SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* material)
{
    SU_NEED(face);
    SU_OUT(material);
    if (!face->material) return SU_ERROR_NO_DATA;
    *material = face->material;
    return SU_ERROR_NONE;
}

SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* material)
{
    SU_NEED(face);
    SU_OUT(material);
    if (!face->back) return SU_ERROR_NO_DATA;
    *material = face->back;
    return SU_ERROR_NONE;
}

SUResult SULoopGetNumVertices(SULoopRef loop, size_t* count)
{
    SU_NEED(loop);
    SU_OUT(count);
    *count = loop->vertices.size();
    return SU_ERROR_NONE;
}

SUResult SULoopGetVertices(SULoopRef loop, size_t len, SUVertexRef* vertices, size_t* count)
{
    SU_NEED(loop);
    SU_OUT(count);
    if (len && !vertices) return SU_ERROR_NULL_POINTER_OUTPUT;
    size_t k = 0;
    // Pointers into the loop's storage, valid until the loop is replaced, as
    // SUModelMergeCoplanarFaces does.
    for (; k < len && k < loop->vertices.size(); ++k) vertices[k] = &loop->vertices[k];
    *count = k;
    return SU_ERROR_NONE;
}

SUResult SUVertexGetPosition(SUVertexRef vertex, SUPoint3D* position)
{
    SU_NEED(vertex);
    SU_OUT(position);
    *position = vertex->position;
    return SU_ERROR_NONE;
}

SUResult SUGeometryInputCreate(SUGeometryInputRef* input)
{
    SU_OUT(input);
    *input = new SUGeometryInputData();
    return SU_ERROR_NONE;
}

SUResult SUGeometryInputRelease(SUGeometryInputRef* input)
{
    SU_NEED(input);
    SU_NEED(*input);
    // Also deletes the loops that SUGeometryInputAddFace took over.
    delete *input;
    *input = nullptr;
    return SU_ERROR_NONE;
}

SUResult SUGeometryInputAddVertex(SUGeometryInputRef input, const SUPoint3D* point)
{
    SU_NEED(input);
    SU_NEED(point);
    // Loops refer to vertices by their order of adding, counted from 0.
    input->vertices.push_back(*point);
    return SU_ERROR_NONE;
}

SUResult SULoopInputCreate(SULoopInputRef* loop)
{
    SU_OUT(loop);
    *loop = new SULoopInputData();
    return SU_ERROR_NONE;
}

SUResult SULoopInputRelease(SULoopInputRef* loop)
{
    SU_NEED(loop);
    SU_NEED(*loop);
    delete *loop;
    *loop = nullptr;
    return SU_ERROR_NONE;
}

SUResult SULoopInputAddVertexIndex(SULoopInputRef loop, size_t index)
{
    SU_NEED(loop);
    // Both lists grow together, so there is one flag per corner, and an edge is visible until set
    // otherwise.
    loop->indices.push_back(index);
    loop->hidden.push_back(0);
    return SU_ERROR_NONE;
}

SUResult SULoopInputEdgeSetHidden(SULoopInputRef loop, size_t edgeIndex, bool hidden)
{
    SU_NEED(loop);
    // Edge i leaves corner i, so that corner must have been added first. In a triangle, edge 2
    // runs from the third corner back to the first.
    if (edgeIndex >= loop->hidden.size()) return SU_ERROR_OUT_OF_RANGE;
    loop->hidden[edgeIndex] = hidden ? 1 : 0;
    return SU_ERROR_NONE;
}

SUResult SUGeometryInputAddFace(SUGeometryInputRef input, SULoopInputRef* outerLoop, size_t* faceIndex)
{
    SU_NEED(input);
    SU_NEED(outerLoop);
    SU_NEED(*outerLoop);
    // A refused loop stays with the caller. Its indices are not compared with the vertices until
    // SUEntitiesFill, so vertices may also be added after the face.
    if ((*outerLoop)->indices.size() < 3) return SU_ERROR_INVALID_INPUT;
    // The input now owns the loop, and the caller's reference is cleared so that it cannot be
    // released a second time.
    input->faces.push_back({std::unique_ptr<SULoopInputData>(*outerLoop), nullptr});
    *outerLoop = nullptr;
    if (faceIndex) *faceIndex = input->faces.size() - 1;
    return SU_ERROR_NONE;
}

SUResult SUGeometryInputFaceSetLayer(SUGeometryInputRef input, size_t faceIndex, SULayerRef layer)
{
    SU_NEED(input);
    SU_NEED(layer);
    if (faceIndex >= input->faces.size()) return SU_ERROR_OUT_OF_RANGE;
    // Only a pointer is kept, and the layer must still exist when the faces made from it are used.
    // A face given no layer keeps a null one.
    input->faces[faceIndex].layer = layer;
    return SU_ERROR_NONE;
}
