// A polyline picked in the drawing becomes its closed outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/faces3d.h"
#include "common/matrix4x4.h"
#include "common/triangulate.h"
#include "db/OdDb.h"
#include "dxf/OdDxf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/polyline_outline.h"
#include "tests/common/faces_in_drawing.h"

namespace {

TEST_F(FacesInDrawing, PickedPolylineGivesItsClosedOutline)
{
    // A 10 x 4 rectangle with its right side bulged outwards into a half circle.
    double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0}, p2[3] = {10, 4, 0}, p3[3] = {0, 4, 0};
    resbuf* list = odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 4, 70, 1, 10,
                                 p0, 42, 0.0, 10, p1, 42, 1.0, 10, p2, 42, 0.0, 10, p3, 42, 0.0, 0);
    ASSERT_EQ(gcdbEntMake(list), RTNORM);
    odutRelRb(list);
    ads_name pl;
    ASSERT_EQ(gcdbEntLast(pl), RTNORM);

    const double pick[3] = {5, 0, 0};
    VertexNode* outline = polylineToVertexList(pl, pick, 8);
    ASSERT_NE(outline, nullptr);
    int count = 0, onArc = 0;
    VertexNode* v = outline;
    do {
        ++count;
        const double r = std::hypot(v->x - 10, v->y - 2);
        if (v->x > 10 + 1e-9) {
            ++onArc;
            EXPECT_NEAR(r, 2.0, 1e-9);
        }
        v = v->next;
    } while (v && v != outline);
    EXPECT_EQ(onArc, 7); // eight parts: seven points strictly beyond the chord
    EXPECT_EQ(count, 4 + 7);
    freeVertexList(outline);

    ads_name notPolyline = {0, 0};
    EXPECT_EQ(polylineToVertexList(notPolyline, pick, 8), nullptr);
}

} // namespace
