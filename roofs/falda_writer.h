// The pieces of the roof element writer that the openings and the tests use.
#pragma once

#include <string>

#include "db/resbuf.h"
#include "roofs/falda.h"

// One 3DFACE of the block being defined, z less the level; nothing on an empty layer.
void writeFaldaFace(const std::string& layer, const double* p1, const double* p2, const double* p3, const double* p4,
                    int flags, double level);
// The invisible-edge words of the lower and upper face of triangle a, b, c (bits 1 a-b, 2 b-c,
// 4 c-a, 8 the repeated corner).
void computeFaceEdgeFlags(int& lower, int& upper, int lowerBit, int upperBit, VertexNode* a, VertexNode* b,
                          VertexNode* c, const PolygonNode* rings);
// The element's xdata from -3 on.
resbuf* buildFaldaXdata(const CFALDA& element);
// The INSERT's layer: the name, or its storey layer at `level` with flag 1.
std::string faldaInsertLayer(const CFALDA& element, double level);
