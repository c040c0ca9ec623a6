// The entity records of the drawing section: each reads its fields after the record frame and
// makes its entities in the object's block (or hands plan geometry to the export target).
// Every reader returns 5100 (done or skipped) or its record's negative code.
#pragma once

#include <functional>
#include <string>

#include "common/matrix4x4.h"
#include "parobj/dis_interp.h"

// Record codes.
inline constexpr int kDisLineError = -5;
inline constexpr int kDisCircleError = -6;
inline constexpr int kDisArcError = -7;
inline constexpr int kDisTextError = -8;
inline constexpr int kDisHatchError = -9;
inline constexpr int kDisDimError = -10;
inline constexpr int kDisAttdefError = -11;
inline constexpr int kDisTextnsError = -12;
inline constexpr int kDisPlineError = -13;
inline constexpr int kDisLwplineError = -14;
inline constexpr int kDisSpoligError = -14;
inline constexpr int kDisPfaceError = -3;
inline constexpr int kDis3dFaceError = -4;

int readDisLineRecord(DisRun& run);
int readDisArcRecord(DisRun& run);
int readDisCircleRecord(DisRun& run);
int readDisTextRecord(DisRun& run);
int readDisTextnsRecord(DisRun& run);
int readDisPlineRecord(DisRun& run);
int readDisLwplineRecord(DisRun& run);
int readDis3dFaceRecord(DisRun& run);
int readDisPfaceRecord(DisRun& run);
int readDisSpoligRecord(DisRun& run);
int readDisHatchRecord(DisRun& run);
int readDisDimRecord(DisRun& run);
int readDisAttdefRecord(DisRun& run);

// Three 3DFACEs per segment (side, bottom cap, top cap) of a cylinder of n segments around
// `normal`, from the centre up to the thickness. RTNORM or the first failing status.
int makeCylinderFaces(const std::string& layer, const double* centre, const double* normal, double radius,
                      double thickness, int segments);
// Negative vertex numbers made positive; group 70 with bit k set for a negative k-th number.
int faceEdgeFlagsFromSigns(int* vertices);

// A 3DFACE on the layer (colour BYLAYER); its lighting area is added when the record's layer
// line read "3DFINESTRE_V". Collinear corners make nothing when `checkCollinear`.
int makeDisFace(DisRun& run, const std::string& layer, const std::string& writtenLayer, const double corners[4][3],
                int flags, bool checkCollinear, bool countLighting);
bool isLightingLayer(const std::string& writtenLayer);

// A vertex-count line "n m" (leading blanks allowed): false when it holds no two integers or a
// negative one. The cursor moves to the next line.
bool readCountPair(DefinitionFileLines& file, int& n, int& m);
// The fields of one point and its parse: 1 read, 0 missing field, -1 unreadable.
int readPointField(DisRun& run, double* point);
// (a b c d) of four integers.
bool parseFourIntegers(const std::string& field, int* out);

// The net area of a four-corner face inside the lighting band ($11011 up to $36 + $37 - $11010).
double getFaceLightingArea(const ParObjContext& context, const double corners[4][3]);

// A CIRCLE record's layer makes a faceted cylinder.
bool isCylinderLayer(const std::string& layer);
// The centre of a circle or arc converted from the user system to the normal's object system.
void toObjectSystem(const double* point, const double* normal, double* out);

// ---- what the records and the SERIE and RUOTA blocks share ------------------------------------

// A LINE, or the line to the export target.
int makeDisLine(DisRun& run, const std::string& layer, const double* start, const double* end);
// A circle's centre is converted to the normal's object system; on a cylinder layer the circle
// is a faceted cylinder instead (9 segments when the radius exceeds 5 x $7, else 6), which an
// export target does not take.
int makeDisCircle(DisRun& run, const std::string& layer, const double* centre, const double* normal, double radius,
                  double thickness);
int makeDisArc(DisRun& run, const std::string& layer, const double* centre, const double* normal, double radius,
               double thickness, double startAngle, double endAngle);

struct DisTextFields {
    double point[3]{};
    int justification = 0; // vertical x 100 + horizontal
    std::string style, text;
    double height = 0.0, rotation = 0.0;
};
// The TEXT fields (with `parts`, the TEXTNS ones): 1 or -1.
int readDisTextFields(DisRun& run, DisTextFields& text, bool parts);
// TEXT with group 71 = `generation`.
int makeDisText(DisRun& run, const std::string& layer, const DisTextFields& text, int generation);

// The ATTDEF fields into a record (layer left empty): 1 or -1.
int readDisAttdefFields(DisRun& run, DisAttributeRecord& record);
// Appends the record to the context and makes the ATTDEF (group 50 only `withRotation`).
int makeDisAttdef(DisRun& run, const DisAttributeRecord& record, bool withRotation);

// An aligned (3 points) or angular (4 points) dimension drawn by the host, copied into the block.
int makeDisDimension(const std::string& layer, const std::string& style, bool aligned, const double points[4][3],
                     const std::string& text);

// The codes and limits of a face mesh where it is read.
struct PfaceRules {
    int countLine = -1, vertexMissing = -1, vertexBad = -1, faceMissing = -1, faceBad = -1;
    int maxVertices = 0, maxFaces = 0; // 0: no limit
    bool checkCollinear = true, countLighting = true;
    std::function<void(const double*, double*)> place; // empty: points as written
};
// The lines after a PFACE layer line: "n m", the points, the faces; the faces are made once all
// are read.
int readDisPfaceBody(DisRun& run, const DisRecordFrame& frame, const PfaceRules& rules);

// World to the frame of origin o with axes x and y (normalised, z their cross product).
bool planeFrameMatrix(const double* o, const double* x, const double* y, Matrix4x4* toFrame);
