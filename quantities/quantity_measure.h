// Measurements that write expression lines into the current item of the bill: picked points,
// chains of lines and arcs, openings and objects with quantity data, roof elements, and the
// building itself (floors, skirting and plaster of rooms, wall volumes and surfaces). They
// never compute a figure: they write lines an estimator can read and check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/vertexlist.h"
#include "quantities/quantity_items.h"

inline constexpr std::size_t kQuantityLineLimit = 250;
inline constexpr const char* kLineTooLong = "*Espressione troppo lunga";
inline constexpr const char* kDeductionComment = "*a detrarre";
inline constexpr const char* kMsgOnlyArcsCirclesLines = "\nSelezionare solo archi, cerchi o linee";
inline constexpr const char* kMsgContourNotClosed = "\nPoligono non definibile o contorno non chiuso";
inline constexpr const char* kMsgNotALabel = "\nOggetto selezionato non è un'etichetta vano";
inline constexpr const char* kMsgNotInClosedRoom = "\nIl punto o l'etichetta non sono all'interno di un vano chiuso";
inline constexpr const char* kMsgNoWalls = "\nNon è possibile riconoscere dei muri";

enum class MeasureKind { Area, HeightTimesLength, Length };
enum class RoomMeasure { Floor = 0, Skirting = 1, Plaster = 2 };
enum class WallMeasure { Volume, Surface };

// The line appended, or the comment line kLineTooLong in its place when it passes the limit.
void appendMeasuredLine(CDDCOMP& q, std::string_view line);

// Each polygon's terms as a deduction line, the first after the comment kDeductionComment;
// the polygons are consumed.
void appendDeductionPolygons(CDDCOMP& q, std::vector<VertexNode*>& polygons);

// The area between an arc and its chord in the item's form, the sweep counter-clockwise.
std::string arcSegmentTerm(double radius, double sweep, double factor, int decimals);
// An arc's length r*theta, theta with at least three decimals.
std::string arcLengthTerm(double radius, double sweep, double factor, int decimals);

void measurePoints(CDDCOMP& q);
void measureSegments(CDDCOMP& q);
void measureObjects(CDDCOMP& q, bool openings);
void measureRoofElements(CDDCOMP& q);
// A chain of LINEs and ARCs picked from one of them (or a CIRCLE): the vertices, a vertex's
// edge 1 when a line starts there, 0 for an arc's chord; the arc terms signed in `arcText`.
// Null with nothing picked, with a circle, or (closed) when the chain does not close.
VertexNode* pickContourChain(const char* prompt, bool closed, double factor, int decimals, std::string& arcText);

// 1 a room (its label or a point in it), 0 Enter, -1 cancel.
int pickRoomOrPoint(double* point, std::string& comment, double& height);
void measureRooms(CDDCOMP& q, RoomMeasure mode);
void measureWalls(CDDCOMP& q, WallMeasure mode);
// Pillars standing in the contour and deduction outlines crossing it, of the floor level.
PolygonNode* collectPillarOutlines(const VertexNode* contour, double level);
PolygonNode* collectDeductionPolygons(const VertexNode* contour, double level);
