// Chains of architectural dimensions: the picked points ordered along the dimension line, the
// chain sent to the host's DIM command (short dimensions with their text pushed aside, an
// optional overall dimension), and the rounded texts whose half or quarter of a unit is written
// as a small raised number.
#pragma once

#include <string>

#include "common/vertexlist.h"

// Orders the picked points in `*points` along the line a-b (direction `lineAngle`): sorted from
// the far end on the side given by `outAngle` (the perpendicular towards the first point off
// the line), with points whose projections coincide reduced to the nearer one. `*points` then
// holds the projections numbered 0, 1, ... in their data fields; the result is a new list of
// the points as picked with the same numbers, highest first. `length` scales the far point.
VertexNode* orderDimensionPoints(VertexNode** points, double length, const double* a, const double* b,
                                 double lineAngle, double* outAngle);

// The number kept in a node's data field by orderDimensionPoints.
int dimensionPointNumber(const VertexNode* node);

// Draws the chain through the host's DIM command. `style` names the dimension style; when the
// drawing lacks it the current style is used and its name handed back in `style`. `kind` is
// "_HOR", "_VER" or "_ALI"; `picked` (from orderDimensionPoints) is needed for the associative
// "EDFXASSOC..." styles. Host variables are restored at the end.
void drawDimensionChain(std::string& style, const std::string& layer, const double* dimensionLinePoint,
                        const VertexNode* projected, const VertexNode* picked, const char* kind, double angle,
                        double elevation, double textDistance, double minLength);

// A length rounded to halves (quarters with ARROTUNQUARTO) of the drawing's centimetre: the
// whole count times SFTMTCM, and the superscript "5" ("25", "5", "75") or "".
void roundDimensionValue(double length, double& rounded, std::string& superscript);

// The dimension text "<number>\H<height>;\S<superscript>^". A negative superscript height is
// DIMSCALE x text height x 0.714.
void formatDimensionText(double textHeight, double value, const std::string& superscript, std::string& out,
                         double superscriptHeight);

// Decimals up to the last non-zero digit of the value printed with extra + 4 decimals, at least
// `minimum`.
int countNeededDecimals(double value, int minimum, int extra);
