// The 3DFACEs of one facade of the wall-face graph: a straight facade as one planar polygon from
// its bottom profile to its top profile with the openings cut out, an arc facade as a strip of
// vertical quadrilaterals, one per chord, with the openings left out.
#pragma once

#include <string>

#include "common/matrix4x4.h"
#include "walls/facade/facciate.h"
#include "walls/facade/functional_lines.h"

namespace walls3d {

class FaceStore;

// Edge-visibility code of a face: 0 both horizontal edges drawn, 1 lower only, 2 upper only,
// anything else none.
inline int isLowerEdgeCodeVisible(int code) { return code == 0 || code == 1; }
inline int isEdgeCodeVisible(int code) { return code == 0 || code == 2; }

// out = inverse * (F p with its first coordinate decreased by tan(angle) times its second).
void skewPointInFrame(const GeomPoint& p, const Matrix4x4& F, const Matrix4x4& inverse, double angle, double* out);
// The intersection of the infinite line a-b with the plane; out untouched when parallel.
void intersectLineWithPlaneByNormal(const GeomPoint& a, const GeomPoint& b, const GeomPoint& planePoint,
                                    const GeomPoint& normal, double* out);

// Storey-wall faces of a straight facade; its wall faces are marked automatic type 1.
void buildStraightFacadeFaces(FaceStore& store, Facciata* facade, const std::string& layer, double floorLevel,
                              double storeyHeight);
// Faces whose top follows the lowest of the planes at each point (level + storey height where
// none covers); the facade's wall faces are marked automatic type 2.
void buildStraightFacadeFacesUnderPlanes(FaceStore& store, Facciata* facade, const std::string& layer,
                                         double floorLevel, double storeyHeight, const FaldaPlane* planes);
// Chord faces of an arc facade at storey height (mode 0, type 1). `invisibleChordEdges` hides
// the vertical edges between chords.
// Mode non-zero (type 2): the top of each chord whose face does not keep its height follows the
// planes.
void buildArcFacadeFaces(FaceStore& store, Facciata* facade, const std::string& layer, int mode, double chord,
                         bool invisibleChordEdges, double floorLevel, double storeyHeight,
                         const FaldaPlane* planes = nullptr);
// The chord p0-p1 from its bottom (the points' z) up to the lowest plane over each point (level +
// storey height where none covers), triangulated; the flags draw the bottom edge and the
// vertical edges at the chord's end and start.
void buildArcChordFaceUnderPlanes(FaceStore& store, const GeomPoint& p0, const GeomPoint& p1, int bottomFlag, int endFlag,
                                  int startFlag, const std::string& layer, double floorLevel, double storeyHeight,
                                  const FaldaPlane* planes);

// Writes the automatic 3-D type on every wall face of the facade that has an entity.
void markFacadeAutomatic3dType(const Facciata* facade, int type);

inline constexpr const char* kAuto3dTypeApp = "EDFX12CAD$_$TIPOM3DAUTOMATICO-";

} // namespace walls3d
