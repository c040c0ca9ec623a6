// Scenes of 3DFACEs for the view engine's tests: faces added to the current drawing on layer
// 3DPROVA, a box as its six faces.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/rbutil.h"
#include "ge/OdGePoint3d.h"
#include "host/gcdb.h"

namespace face_scenes {

struct Quad {
    std::array<OdGePoint3d, 4> c;
    int invisible = 0; // group 70: edge k invisible with bit k
};

inline void addFace(const Quad& q)
{
    OdRbList l(odutBuildList(RTDXF0, "3DFACE", 8, "3DPROVA", 10, &q.c[0].x, 11, &q.c[1].x, 12, &q.c[2].x, 13, &q.c[3].x,
                             70, q.invisible, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
}

// The six faces of a box.
inline std::vector<Quad> box(double x, double y, double z, double w, double d, double h)
{
    const OdGePoint3d p[8] = {{x, y, z},         {x + w, y, z},         {x + w, y + d, z},         {x, y + d, z},
                              {x, y, z + h},     {x + w, y, z + h},     {x + w, y + d, z + h},     {x, y + d, z + h}};
    return {{{p[0], p[1], p[2], p[3]}}, {{p[4], p[5], p[6], p[7]}}, {{p[0], p[1], p[5], p[4]}},
            {{p[1], p[2], p[6], p[5]}}, {{p[2], p[3], p[7], p[6]}}, {{p[3], p[0], p[4], p[7]}}};
}

} // namespace face_scenes
