// Pattern hatches of the whole module: roof and slab elements, profiles, wall faces, floors
// and free 3-D polygons are filled with a named pattern in the polygon's own plane. The record
// EDFX5$_$TRATTEGGI- keeps what is needed to make a hatch again: hatches are never edited,
// the caller erases one and calls a generator again with the stored data.
#pragma once

#include <cstdint>
#include <string>

#include "common/vertexlist.h"
#include "db/OdDbDatabase.h"
#include "db/resbuf.h"

inline constexpr const char* kAppTratteggi = "EDFX5$_$TRATTEGGI-";
// Pattern and layer names are kept to this many characters (".pat" is appended to a pattern).
inline constexpr std::size_t kHatchNameMax = 259;

// Modes of the record: they decide the layer of the HATCH and how it is made again.
inline constexpr int kHatchSlopedElement = 1;     // "3D<base>_H", record on the HATCH
inline constexpr int kHatchHorizontalElement = 2; // "3D<base>_H", record on the HATCH
inline constexpr int kHatchWallFace = 3;          // block hatch, record on the INSERT
inline constexpr int kHatchFree3d = 4;            // base name, no record
inline constexpr int kHatchProfile = 6;           // "<base>_H", record on the HATCH

// The first node's ring is the outline, every further ring an island. Vertex fields used: x, y,
// z; edge (1 = the edge to the next vertex gets no outline line); index (non-zero: the vertex
// moves along the plane normal by normalOffset when an elevation offset applies).
//
// A HATCH in model space in the plane of the outline, pattern angle 0 along its lowest edge,
// with the record unless the mode is 4. When |elevationOffset| > 2^-23 the vertices are moved
// (indexed ones by normalOffset along the upward normal, the others by elevationOffset in z);
// the caller's polygons take the move only when the hatch is made. Degenerate input makes
// nothing and says nothing; a pattern too dense says so and makes nothing.
void generatePatternHatch(PolygonNode* polygons, const std::string& layer, const double& angle, const double& scale,
                          const double& elevationOffset, const std::string& pattern, int mode, double normalOffset);

// Wall faces: an anonymous block with the visible outline edges (layer "<base>_c") and the
// HATCH (layer <base>), placed at the origin by an INSERT on `layer` carrying the record of
// mode 3 with an edge flag after every vertex. shift (null for 0) moves the pattern origin back
// along the lowest edge. A pattern too dense still makes the block with its lines and the
// INSERT, so that a later try at a larger scale can succeed.
void generatePatternHatchAnonymousBlock(const PolygonNode* polygons, const std::string& layer, const double& angle,
                                        const double& scale, const std::string& pattern, const double* shift);

// Floors: a horizontal HATCH in world coordinates at the outline's first z, angle 0 along the
// world x axis, on `layer` as given (the caller makes it), without a record.
void generateFloorHatch(const PolygonNode* polygons, const std::string& layer, double angle, double scale,
                        const std::string& pattern);

// What a record holds besides its rings.
struct HatchRecord {
    int16_t mode = 0;
    double scale = 0.0, angle = 0.0, shift = 0.0;
    std::string pattern, layer;
    double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0}, p3[3] = {0, 0, 0};
};

// The rings of the entity's record (the caller frees them) and its values; null, with the
// outputs untouched, when the entity has no record, the record has no ring, or the record is
// damaged (items missing or of the wrong kind, a ring without points, an unclosed ring).
PolygonNode* readHatchXdata(const ads_name entity, int16_t& mode, double& scale, double& angle, std::string& pattern,
                            double* p1, double* p2, double* p3, std::string& layer, double& shift);
// The same from a record's items (starting at its 1001 item, or the item after it).
PolygonNode* parseHatchRecord(const resbuf* record, HatchRecord& out);

// The first hatch (in drawing order) whose stored outline has as many vertices as `outline` and
// has a vertex closer than |tolerance| to each of its vertices: its stored mode, its name in
// `entity` and its values in the outputs. 0 and the outputs untouched when none matches.
// The records are indexed per drawing on the first search and kept up to date by a watch on the
// drawing, so a search costs about as much whatever the number of hatches.
int findHatchByOutline(const VertexNode* outline, double& scale, double& angle, std::string& pattern, double* p1,
                       double* p2, double* p3, double tolerance, ads_name entity, std::string& layer);

// The support files a hatch reads (LAYERC.DEF and the pattern files on the support path) are
// read once per command: the frame tells the service when a command starts and when it is
// over (ended, cancelled or failed), nested ones included. Outside a command every hatch
// reads them again.
// Whether the support path has the file PATTERN.pat (a custom pattern): looked for once per
// command, as the other support files.
bool hasPatternFile(const std::string& pattern);

void hatchCommandStarted();
void hatchCommandOver();
