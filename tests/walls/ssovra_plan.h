// Two versions of one small plan for the superimposed state: a room of 600 x 400 with walls
// of 30 and a partition of 10, two windows in the lower wall. The design moves the partition
// from x 250 to x 350 and walls up the second window; the first window stays. The LINEs are
// drawn on a wall layer in plan coordinates plus the state's offset, the windows as the object
// engine's parametric INSERTs.
#pragma once

#include <array>
#include <vector>

#include "tests/walls/wall_graph_helpers.h"

namespace ssovra_test {

// One wall line: horizontal (y = c, from lo to hi) or vertical (x = c).
struct PlanLine {
    bool horizontal;
    double c, lo, hi;
};

inline std::vector<PlanLine> existingPlan()
{
    return {
        {true, 0, 0, 100},     {true, 0, 180, 420},   {true, 0, 500, 600},   {false, 600, 0, 400},
        {true, 400, 0, 600},   {false, 0, 0, 400},    {true, 30, 30, 100},   {true, 30, 180, 245},
        {true, 30, 255, 420},  {true, 30, 500, 570},  {false, 570, 30, 370}, {true, 370, 30, 245},
        {true, 370, 255, 570}, {false, 30, 30, 370},  {false, 245, 30, 370}, {false, 255, 30, 370},
    };
}

inline std::vector<PlanLine> designPlan()
{
    return {
        {true, 0, 0, 100},     {true, 0, 180, 600},  {false, 600, 0, 400},  {true, 400, 0, 600},
        {false, 0, 0, 400},    {true, 30, 30, 100},  {true, 30, 180, 345},  {true, 30, 355, 570},
        {false, 570, 30, 370}, {true, 370, 30, 345}, {true, 370, 355, 570}, {false, 30, 30, 370},
        {false, 345, 30, 370}, {false, 355, 30, 370},
    };
}

inline constexpr double kDesignOffset = 2000.0;
inline constexpr const char* kWallLayer = "EDFX2DMURI$0";

// The state's lines and windows, offset in x.
inline void drawState(bool design)
{
    using wallgraph_test::P;
    const double dx = design ? kDesignOffset : 0.0;
    ads_name e;
    for (const PlanLine& l : design ? designPlan() : existingPlan()) {
        const P a = l.horizontal ? P{l.lo + dx, l.c, 0} : P{l.c + dx, l.lo, 0};
        const P b = l.horizontal ? P{l.hi + dx, l.c, 0} : P{l.c + dx, l.hi, 0};
        wallgraph_test::line(a, b, e, kWallLayer);
    }
    wallgraph_test::opening(wallgraph_test::straightOpening(100 + dx, 180 + dx, 0, 30), e);
    wallgraph_test::addClassCode(e, 11);
    if (design) return;
    wallgraph_test::opening(wallgraph_test::straightOpening(420, 500, 0, 30), e);
    wallgraph_test::addClassCode(e, 11);
}

} // namespace ssovra_test
