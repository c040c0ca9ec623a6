// Entities of the generated drawings of the benchmarks, made through the host's entity list.
#pragma once

#include "host/gcdb.h"

namespace benchdrawing {

inline constexpr const char* kWallLayer = "EDFX2DMURI$0";

inline void make(resbuf* list)
{
    gcdbEntMake(list);
    odutRelRb(list);
}

// A wall face on the wall layer of level 0.
inline void line(double x0, double y0, double x1, double y1)
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    make(odutBuildList(RTDXF0, "LINE", 8, kWallLayer, 10, a, 11, b, RTNONE));
}

inline resbuf* tailOf(resbuf* r)
{
    while (r->rbnext) r = r->rbnext;
    return r;
}

// A block of one LINE, for INSERTs that need one.
inline void block(const char* name)
{
    const double o[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    make(odutBuildList(RTDXF0, "BLOCK", 2, name, 70, 0, 10, o, RTNONE));
    make(odutBuildList(RTDXF0, "LINE", 10, o, 11, b, RTNONE));
    make(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
}

} // namespace benchdrawing
