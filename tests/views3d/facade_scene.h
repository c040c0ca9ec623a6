// A generated facade for the shadow stage, seen from the south (view (x, z, y)): a wall at
// y = 0, ten openings a storey, each window a frame standing out of the wall and a balcony
// under it, or a canopy over it.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "common/matrix4x4.h"
#include "views3d/sections/view_data.h"

namespace facade_scene {

inline Matrix4x4 southElevation()
{
    Matrix4x4 V{};
    V.m[0][0] = 1, V.m[1][2] = 1, V.m[2][1] = 1, V.m[3][3] = 1;
    return V;
}

// A face of world corners, its plane's normal towards the observer.
inline sections::ScanFace face(const char* layer, std::initializer_list<std::array<double, 3>> world)
{
    sections::ScanFace f;
    f.layer = layer;
    f.triangle = false;
    int i = 0;
    for (const auto& w : world) {
        f.corners[i] = OdGePoint3d(w[0], w[2], w[1]);
        f.codes[i++] = 1;
    }
    const OdGePoint3d &a = f.corners[0], &b = f.corners[1], &c = f.corners[2];
    double n[3] = {(b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y), (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z),
                   (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)};
    if (n[2] > 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    f.a = n[0], f.b = n[1], f.c = n[2], f.d = -(n[0] * a.x + n[1] * a.y + n[2] * a.z);
    return f;
}

// The five faces of a box against the wall (none on the wall itself).
inline void box(std::vector<sections::ScanFace>& out, const char* layer, double x0, double y0, double z0, double x1,
                double y1, double z1)
{
    out.push_back(face(layer, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}));
    out.push_back(face(layer, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}));
    out.push_back(face(layer, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}));
    out.push_back(face(layer, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}));
    out.push_back(face(layer, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}));
}

struct Layout {
    double frameDepth = 10;
    double balconyDepth = 60;
    bool canopy = false; // the slab over the window instead of under it
};

// Openings 80 x 120 every 200 along a storey of 300.
inline std::vector<sections::ScanFace> facade(int windows, const Layout& l = {})
{
    const int perRow = 10, rows = (windows + perRow - 1) / perRow;
    std::vector<sections::ScanFace> faces;
    faces.push_back(face("MURO", {{0, 0, 0}, {perRow * 200.0, 0, 0}, {perRow * 200.0, 0, rows * 300.0 + 100}, {0, 0, rows * 300.0 + 100}}));
    for (int i = 0; i < windows; ++i) {
        const double x = 60 + (i % perRow) * 200.0, z = 100 + (i / perRow) * 300.0;
        box(faces, "FINESTRE", x, -l.frameDepth, z, x + 80, 0, z + 120);
        const double slab = l.canopy ? z + 130 : z - 20;
        box(faces, "BALCONI", x - 20, -l.balconyDepth, slab, x + 100, 0, slab + 10);
    }
    return faces;
}

} // namespace facade_scene
