// Chains of architectural dimensions drawn through the host's DIM command (short dimensions
// with their text pushed aside, an optional overall dimension), and the rounded texts whose
// half or quarter of a unit is written as a small raised number; all follow the drawing's
// settings. The points are ordered by common/dimchain.h.
#pragma once

#include <string>

#include "common/vertexlist.h"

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
