// TDTM: the 3-D terrain from the survey points, the contour lines (outer boundary and holes)
// and the constraint lines: a surface of triangles through the points with edges along every
// constraint and hole edge, and, under a soil thickness, side faces down from the outer contour
// and a flat bottom. PIANADTM hides the edges between coplanar triangles of the model.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/geom.h"
#include "common/triangulate.h"
#include "db/OdDbObjectId.h"
#include "db/resbuf.h"
#include "rx/OdResult.h"

class OdDbAttribute;

namespace terrain {

inline constexpr int kSetupSETSPESSTERRENO = 278; // soil thickness under the terrain
inline constexpr const char* kSurfaceLayer = "EDFXPUNTODTM"; // generic names of LAYERC.DEF
inline constexpr const char* kSideLayer = "3DMODELLODTM_L";
inline constexpr const char* kBottomLayer = "3DMODELLODTM_I";
inline constexpr const char* kModelLayers = "3DMODELLODTM*";

// A survey point: the insertion point in plan, the attribute's elevation as z.
using SurveyPoints = std::vector<GeomPoint>;
// A ring or a segment as positions in the survey points.
using Ring = std::vector<int>;

// What the model is computed from, checked: rings[0] the outer contour, the holes after it.
struct TerrainInput {
    SurveyPoints points;
    std::vector<Ring> rings;
    std::vector<std::pair<int, int>> constraints;
    double thickness = 0.0;
};

struct TerrainFaces {
    std::vector<Face3dRecord> surface, sides, bottom;
    int unenforced = 0; // constraint segments left out: they cross one forced before
    bool triangulated = false;
};

// The faces of the model (no drawing involved). triangulated false when the points left
// inside the outer contour cannot be triangulated (fewer than three, or all on one line).
TerrainFaces buildTerrainFaces(const TerrainInput& in);

// The survey points of the drawing on the survey layer, in the order the model takes them;
// nullopt (said so) when there are fewer than three inserts.
std::optional<SurveyPoints> collectSurveyPoints(const std::string& surveyLayer);
// The first pair of points that coincide in plan within the drawing tolerance, the first in
// list order first; found through a grid of the tolerance's size.
std::optional<std::pair<int, int>> findCoincidentSurveyPoints(const SurveyPoints& points);
// The closed rings of the contour lines, each vertex a survey point; nullopt (said so) when
// there are no lines or a line does not end on survey points.
std::optional<std::vector<Ring>> chainContourLines(const SurveyPoints& points, const std::string& layer);
// The rings with the outer contour first; nullopt (said so) when none holds the others.
std::optional<std::vector<Ring>> findOuterContour(std::vector<Ring> rings, const SurveyPoints& points);
// The constraint lines as pairs of survey points; nullopt when there are none or a line does
// not end on survey points (then said so).
std::optional<std::vector<std::pair<int, int>>> collectConstraintSegments(const SurveyPoints& points,
                                                                          const std::string& layer);

// Opens the object as an attribute: eOk with it open, eNotThatKindOfClass (closed again) for
// another class, eNullObjectId for a null id, the open error otherwise.
OdResult getAttributeOfId(OdDbAttribute*& attribute, const OdDbObjectId& id, OdDb::OpenMode openMode);

// The invisible-edge bits to add for a shared edge of a triangle written P0, P1, P2, P0.
int sharedEdgeBit(int edge, int bits);

} // namespace terrain

void cmdTDTM();
void cmdPIANADTM();
