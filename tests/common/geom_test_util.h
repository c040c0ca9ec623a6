// Small helpers shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"

// Turns short lists of coordinates into the linked vertex lists the geometry code takes, and back
// again, so a test can build input and compare results as plain points. Both list builders append
// in the order given, and the caller frees the result.
struct P3 {
    double x, y, z;
};

inline VertexNode* makeList(std::initializer_list<P3> pts, int edge = 0)
{
    VertexNode* head = nullptr;
    for (const P3& p : pts) {
        GeomPoint q{p.x, p.y, p.z};
        appendVertex(&head, q, edge, nullptr, 0);
    }
    return head;
}

inline VertexNode* makeList(const std::vector<P3>& pts, int edge = 0)
{
    VertexNode* head = nullptr;
    for (const P3& p : pts) {
        GeomPoint q{p.x, p.y, p.z};
        appendVertex(&head, q, edge, nullptr, 0);
    }
    return head;
}

inline std::vector<P3> points(const VertexNode* head)
{
    std::vector<P3> out;
    for (; head; head = head->next) out.push_back({head->x, head->y, head->z});
    return out;
}

// Positive for a counter-clockwise ring, negative for a clockwise one: (0,0) (1,0) (1,1) (0,1)
// sums 0+1+1+0 = 2 and gives 1. An empty ring gives 0, as the loop with its modulo never runs.
inline double shoelace(const std::vector<P3>& p)
{
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const P3& a = p[i];
        const P3& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2.0;
}

// The tests use the tolerance of a centimetre drawing (unit factor 1: gTolerance 0.001).
class GeomTest : public ::testing::Test {
protected:
    void SetUp() override { setGeometricTolerance(1.0); }
    void TearDown() override { setGeometricTolerance(kDefaultUnitFactor); }
};

inline void expectPoint(const GeomPoint& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p[0], x, eps);
    EXPECT_NEAR(p[1], y, eps);
    EXPECT_NEAR(p[2], z, eps);
}
