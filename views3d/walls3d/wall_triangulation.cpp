#include "views3d/walls3d/wall_triangulation.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/triangulate.h"
#include "views3d/walls3d/face_store.h"

namespace walls3d {

PolygonNode* bridgeHolesIntoOutline(PolygonNode* rings)
{
    if (!rings || countListNodes(rings->head) < 3) return nullptr;
    PolygonNode* working = bridgeHolesIntoContour(rings);
    if (countListNodes(working) < 3) return freePolygonNodes(working);
    return working;
}

namespace {

struct RingPlace {
    int ring;
    const VertexNode* next; // successor in the ring, cyclic
};

// Twice the signed area of a triangle in plan.
double area2(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
}

} // namespace

int triangulatePolygonToFaces(FaceStore& store, const std::string& layer, const PolygonNode* rings,
                              PolygonNode* working, const Matrix4x4& M)
{
    std::vector<const VertexNode*> refs;
    for (const PolygonNode* r = working; r; r = r->next)
        if (r->head) refs.push_back(r->head);
    freePolygonNodes(working);
    const int n = static_cast<int>(refs.size());
    if (n < 3) return 0;

    std::unordered_map<const VertexNode*, RingPlace> place;
    int ringNo = 0;
    for (const PolygonNode* p = rings; p; p = p->next, ++ringNo)
        for (const VertexNode* v = p->head; v; v = v->next) place[v] = {ringNo, v->next ? v->next : p->head};

    // The shared ear clipper works in plan; the third coordinate carries each corner's position
    // in the working ring so that every triangle corner leads back to its ring vertex.
    VertexNode* list = nullptr;
    for (int k = 0; k < n; ++k) {
        auto it = place.find(refs[k]);
        appendVertex(&list, refs[k]->x, refs[k]->y, static_cast<double>(k), 0,
                     reinterpret_cast<void*>(static_cast<std::intptr_t>(k)), it == place.end() ? -1 : it->second.ring);
    }
    PolygonNode* faces = triangulateVertexListToFaceList(list, n - 1, nullptr);

    auto visible = [&](const VertexNode* x, const VertexNode* y) {
        auto px = place.find(x), py = place.find(y);
        if (px == place.end() || py == place.end() || px->second.ring != py->second.ring) return false;
        return (px->second.next == y && x->edge) || (py->second.next == x && y->edge);
    };
    // A triangle outside the outline or over a hole (the clipper's fallback on a ring it cannot
    // cut) is left out rather than drawn across an opening.
    auto inside = [&](const GeomPoint& p) {
        int k = 0;
        for (const PolygonNode* r = rings; r; r = r->next, ++k) {
            const int in = pointInPolygon(p, r->head, 0);
            if (k == 0 ? !in : in) return false;
        }
        return true;
    };

    int written = 0;
    for (PolygonNode* f = faces; f; f = f->next) {
        const VertexNode* c[3];
        int k = 0;
        bool ok = true;
        for (const VertexNode* v = f->head; v && k < 3; v = v->next, ++k) {
            const long i = std::lround(v->z);
            if (i < 0 || i >= n) ok = false;
            else c[k] = refs[i];
        }
        if (!ok || k < 3) continue;
        const double a2 = area2(c[0]->pt, c[1]->pt, c[2]->pt);
        if (std::fabs(a2) <= gTolerance * gTolerance) continue;
        const GeomPoint mid{(c[0]->x + c[1]->x + c[2]->x) / 3.0, (c[0]->y + c[1]->y + c[2]->y) / 3.0, 0.0};
        if (!inside(mid)) continue;
        double corner[4][3];
        for (int j = 0; j < 3; ++j) transformPoint(&M, c[j]->pt.data(), corner[j]);
        copyPoint(corner[3], corner[0]);
        const int flags = (visible(c[0], c[1]) ? 0 : 1) | (visible(c[1], c[2]) ? 0 : 2) |
                          (visible(c[2], c[0]) ? 0 : 4) | 8;
        if (store.write(layer, corner, flags)) ++written;
    }
    freePolygonList(faces);
    return written;
}

} // namespace walls3d
