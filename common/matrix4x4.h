// 4x4 affine matrices: row-major (m[row][column]), points transformed as columns (x, y, z, 1),
// translation in column 3. A plain value type.
#pragma once

#include "ge/OdGeMatrix3d.h"

struct VertexNode;

struct Matrix4x4 {
    double m[4][4];
};

void setIdentityMatrix(Matrix4x4* M);
void setTranslationMatrix(Matrix4x4* M, const double* v);
void setScaleMatrix(Matrix4x4* M, const double* s);
void setRotationZMatrix(Matrix4x4* M, double angle);
// Rows x^, y^, x^ x y^; column 3 = -origin (subtracted after the rotation). 0 for a short axis.
int setAxesMatrix(const double* origin, const double* xAxis, const double* yAxis, Matrix4x4* M);
// out = A * B; out must be neither A nor B.
void multiplyMatrix4(const Matrix4x4* A, const Matrix4x4* B, Matrix4x4* out);
// 0 (out unusable) when |det| < 2^-23.
int invertMatrix4(const Matrix4x4* M, Matrix4x4* out);
void transformPoint(const Matrix4x4* M, const double* point, double* out);
void transformByMatrix(const Matrix4x4* M, const double* v, int withTranslation, double* out);
void scalePoint(const double* point, const double* s, double* out);

// Frame of the vertical plane through three points (local y = world Z) and its inverse.
int getVerticalPlaneMatrices(const double* p1, const double* p2, const double* p3, double* a, double* b, double* c,
                             double* d, Matrix4x4* M, Matrix4x4* inverse);

// Frame of a polygon's plane, as the transformation from the frame to the world: origin the
// first vertex, x along the first edge, z the normal turned upwards.
void setPolygonCoordSystem(const VertexNode* polygon, Matrix4x4* out, double nx, double ny, double nz);
// Frame of a sloped face with x along its lowest edge (frame to world). shift may be null.
void setFaceCoordSystemFromLowestEdge(const VertexNode* face, Matrix4x4* out, double a, double b, double c, double d,
                                      double* outEdgeStart, double* outEdgeEnd, double* outUpSlope,
                                      const double* shift);

// The same matrix in the geometry library's type (same layout) and back.
OdGeMatrix3d toGeMatrix(const Matrix4x4& m);
Matrix4x4 toMatrix4x4(const OdGeMatrix3d& m);
