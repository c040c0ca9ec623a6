// A measured area is never written as one number: the polygon is cut into rectangles, as large
// as possible, then into triangles, and the area is written as the sum of their terms,
// (width*depth) and (base*height)/2, so that an estimator can check it by hand. The cut lines
// can be drawn on a layer of their own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/vertexlist.h"

struct PolygonTerm {
    bool triangle = false;
    double width = 0.0; // rectangle: |A'B'|; triangle: the base |AB|
    double depth = 0.0; // rectangle: |B'B|; triangle: the height over AB
    // Rectangle A', B', B, A; triangle A, B, C (the fourth repeats A).
    std::array<std::array<double, 3>, 4> corners{};
    double area() const { return triangle ? width * depth / 2.0 : width * depth; }
};

struct PolygonDecomposition {
    std::vector<PolygonTerm> terms; // in the order cut
    bool complete = true;           // false: a remainder with no ear ("Poligono non scomponibile")
};

// Removes spikes (a vertex whose second successor is itself) and vertices on straight runs,
// pass after pass, until nothing changes or fewer than three vertices remain.
VertexNode* removePolygonSpikes(VertexNode* head);

// The geometric decomposition of a closed polygon (x and y; the list is consumed): cleaned,
// turned counter-clockwise, rectangles cut largest first (the last edge in list order wins a
// tie), then ears from the first vertex on.
PolygonDecomposition decomposePolygon(VertexNode*& polygon);

enum class DecompositionMode { Counted = 0, Deducted = 1 };

// The terms of the polygon appended to an emptied `expression`, lengths times `factor` with
// `decimals` decimals; with `draw` the cut lines go to the layer resolved from
// "decomposizioni" (mode Deducted: "decomposizioni-") of the polygon's storey. The polygon is
// consumed. A text that would pass `limit` is not written in part: false, the expression
// empty, a message printed; true otherwise (nothing to write included).
bool polygonToExpression(VertexNode*& polygon, std::string& expression, double factor, int decimals, bool draw,
                         DecompositionMode mode, std::size_t limit);

// The text of the terms of a decomposition (no limit).
std::string formatDecomposition(const PolygonDecomposition& d, double factor, int decimals);

inline constexpr const char* kMsgTermsTooLong = "\nEspressione della superficie troppo lunga: non scritta";
inline constexpr const char* kMsgNotDecomposable = "\nPoligono non scomponibile";
