// Delaunay triangulation of survey points in plan: the mesh with its adjacency (built by
// incremental insertion, the cavity of each point found by walking from the last triangle made,
// points taken in a space-filling order), edges forced into it, and the routine of plain arrays
// that the terrain model calls. Nothing here knows the drawing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace terrain {

// One point of the triangulation's input: x, y in plan, z carried along.
struct DelaunayPoint {
    double x, y, z;
};
// A triangle as three indices into the point array, counter-clockwise in plan.
struct DelaunayTriangle {
    int p1, p2, p3;
};

// Exact signs of the two predicates: > 0 when c lies left of a->b; > 0 when d lies inside the
// circle through the counter-clockwise a, b, c (0 on it).
int orient2dSign(double ax, double ay, double bx, double by, double cx, double cy);
int incircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// Incremental Delaunay triangulation with a point at infinity closing the convex hull, so that
// every triangle of the hull is found. A point on a circumcircle counts as inside it, the tie
// rule of the terrain routine. Points equal to one already inserted (exactly) are skipped.
class DelaunayMesh {
public:
    static constexpr int kInfinite = -1;

    // Triangulates pts (x, y used). False when fewer than three points do not all lie on a line.
    bool build(const std::vector<DelaunayPoint>& pts);
    // Makes a->b (indices into the points) a union of edges of the mesh, re-triangulating the
    // triangles it crosses with the constrained Delaunay rule; edges made this way are never
    // crossed again. False, with the mesh unchanged, when the segment would cross such an edge
    // or an index is not a vertex of the mesh.
    bool insertConstraint(int a, int b);
    // The finite triangles, counter-clockwise.
    std::vector<DelaunayTriangle> triangles() const;
    bool isVertex(int i) const { return i >= 0 && i < static_cast<int>(vertexTri_.size()) && vertexTri_[i] >= 0; }

private:
    struct Tri {
        int v[3]; // kInfinite for the point at infinity
        int n[3]; // neighbour across the edge opposite v[i]
        uint8_t fixed = 0; // bit i: the edge opposite v[i] is a forced edge
    };
    bool inConflict(int t, int p) const;
    int locate(int p, int start);
    void insert(int p, int start);
    int orient(int a, int b, int c) const;
    void setNeighbour(int t, int oldNb, int newNb);
    // Constrained Delaunay triangulation of the pseudo-polygon a, chain..., b on one side of a-b;
    // appends the triangles (counter-clockwise) to out.
    void triangulatePseudoPolygon(int a, int b, const std::vector<int>& chain, std::vector<std::array<int, 3>>& out) const;

    const std::vector<DelaunayPoint>* pts_ = nullptr;
    std::vector<Tri> tris_;
    std::vector<int> vertexTri_; // one triangle holding each vertex, -1 for none
    std::vector<int> stamp_;
    int stampNow_ = 0;
    std::vector<int> startOf_;
    uint32_t rng_ = 0x9e3779b9u;
    int last_ = 0; // the triangle made last: where the next walk starts
    // Scratch of insert(), kept between calls.
    std::vector<int> cavity_;
    struct Boundary {
        int a, b, outside;
    };
    std::vector<Boundary> boundary_;
};

// The Bowyer-Watson routine's interface on plain arrays: pts holds nv points sorted by x and
// three more slots (given the super-triangle's corners, kept for callers that read them);
// tris room for 3 nv triangles. 0 with *ntri triangles, else one of the codes below (*ntri 0).
enum DelaunayResult : int {
    kDelaunayOk = 0,
    kDelaunayNoFlags = 1,      // work storage could not be had
    kDelaunayNoEdges = 2,      // kept for the callers' table of codes
    kDelaunayEdgesGrow = 3,    // kept for the callers' table of codes
    kDelaunayTooManyTris = 4,  // more than 3 nv triangles would be needed
};
int triangulatePointsDelaunay(int nv, DelaunayPoint* pts, DelaunayTriangle* tris, int* ntri);

// Circumcentre and radius of the triangle, and whether (xp, yp) lies inside or on the circle
// (2^-23 of slack on the squared distance). False for three corners on one horizontal line.
bool circumcircleContains(double xp, double yp, double x1, double y1, double x2, double y2, double x3, double y3,
                          double& xc, double& yc, double& r);

// qsort-style order of the point array by x.
int compareX(const void* a, const void* b);

} // namespace terrain
