// Survey tools: TRIANG1 and TRIANG2 draw wall lines from a known side and two measured sides;
// PSUP covers a planar polygon given by points with 3DFACEs; LINV switches one edge of a
// 3DFACE between visible and invisible.
#pragma once

#include <array>

#include "common/geom.h"
#include "host/gcdb.h"

inline constexpr const char* kMsgNoTriangle = "\nPunto di intersezione non calcolabile";
inline constexpr const char* kMsgNotALineEntity = "\nEntità selezionata non è una linea";
inline constexpr const char* kMsgInvalidLayerName = "\nIl nome del layer non è valido per AutoCAD";
inline constexpr const char* kMsgTooFewSurfacePoints = "\nOccorre selezionare almeno tre punti";
inline constexpr const char* kMsgNoPlane = "\nNon è possibile definire il piano di definizione";
inline constexpr const char* kMsgNoEdgeMidpoint = "\nNon è possibile ricavare il punto medio dello spigolo";
inline constexpr const char* kMsgNotAFace = "\nEntità non è una superficie 3DFACCIA";

// The two candidate far ends of a side of length b from A making with the known side A-B
// (length L, direction alpha) the triangle whose third side is c: false when there is none.
bool solveSurveyTriangle(const GeomPoint& a, double alpha, double knownLength, double b, double c,
                         std::array<GeomPoint, 2>& candidates);

// Switches the edge of the 3DFACE that the mid point lies on (corners carried through the
// pick's block transform, rows of a 4x4 matrix) and writes the face back; the edge number.
int toggleFaceEdge(const ads_name face, const GeomPoint& midPoint, const double blockTransform[4][4]);

void cmdTRIANG1();
void cmdTRIANG2();
void cmdPSUP();
void cmdLINV();
