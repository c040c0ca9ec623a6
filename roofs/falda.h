// Roof pitches, slabs, profile elements and joists: one element kind, an INSERT of an anonymous
// "*U" block of 3DFACEs (and plan LINEs) carrying the xdata EDFX5$_$VFALDA-:
//   1001 app, 1000 name, 1000 side key text, 1040 thickness, 1070 flag word, then per ring
//   (outline first) 1002 "{", per vertex 1011 point and 1070 code (edge code + 10 when the
//   vertex flag is set), 1002 "}".
// Ring vertices: edge = edge code, data = ring index (0 outline, 1.. holes), index = vertex flag.
#pragma once

#include <string>

#include "common/vertexlist.h"
#include "db/resbuf.h"
#include "walls/facade/functional_lines.h"
#include "walls/services/covering_planes_service.h"

inline constexpr const char* kAppVFalda = "EDFX5$_$VFALDA-";
inline constexpr const char* kAppPoligFalda = "EDFX5$_$POLIGFALDA-";
inline constexpr const char* kAppVBotte = "EDFX6$_$VBOTTE_OBJ-";
inline constexpr const char* kAppInfoScaleSt3d = "EDFX7$_$INFOSCALEST3D-";

// Side keys: which outline edges are drawn invisible.
enum FaldaSideKey { key_nes = 0, key_sup = 1, key_inf = 2, key_ent = 3 };

// Edge codes of ring vertices.
inline constexpr int kFaldaEdgeVisible = 1;
inline constexpr int kFaldaEdgeHidden = 0;
inline constexpr int kFaldaSmoothChord = 99;
inline constexpr int kFaldaArcChord = 101;

class CFALDA {
public:
    CFALDA() = default;
    ~CFALDA();
    CFALDA(const CFALDA&) = delete;
    CFALDA& operator=(const CFALDA&) = delete;

    int sideKey = key_nes;
    PolygonNode* rings = nullptr;
    double hatchBase[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int hatchMode = 0;
    ads_name hatchEntity = {0, 0};
    std::string hatchText;
    std::string patternName;
    std::string name;
    std::string sideLayer;
    std::string upperLayer;
    std::string lowerLayer;
    std::string planLayer;
    double thickness = 0.0;
    double hatchAngle = 0.0;
    double hatchScale = 0.0;
    double slope = 0.0; // degrees
    bool hatchOnCreation = false;
    bool smoothArcs = false;
    bool flag8 = false;  // ignored as a limit by walls of variable height
    bool flag1 = false;  // linked to the floor level (storey layer)
    bool flag2 = false;  // plan LINEs
    bool flag16 = false; // profile element
    bool flag4 = false;  // all faces on "3D" + name

    void decodeFlagWord(int word);
    int flagWord() const;
    // The height between the stored and the offset surface at a vertex without the vertex flag.
    double verticalThickness() const;

    void prepareLayers();
    void prepareLayersFromName();
    // Defines the block from the bridged contour (consumed) at `level`; the block's name in
    // `blockName` and the xdata from -3 on. Null, nothing defined, on user break or failure.
    // `upperRings` (the rings' copies vertex for vertex) in place of the offset surface.
    resbuf* buildElementBlock(std::string& blockName, PolygonNode* bridged, double level,
                              const PolygonNode* upperRings = nullptr);
    // The INSERT's block alone made again from the rings and the given upper rings; the xdata
    // stay as they are. False when the block cannot be made.
    bool replaceBlock(const ads_name insert, double level, const PolygonNode* upperRings);
    // 1 rewritten, 0 on user break or when the INSERT cannot be changed.
    int rewriteInsert(const ads_name insert, double level, const PolygonNode* replacementRings);
};

// Reading an element back (level out set to 0 first).
bool readFaldaFromInsert(const ads_name entity, CFALDA& element, double& level);
// The same from xdata already read (the list from the 1001 of the application); the layer is
// the INSERT's, for the storey level. False, with a message when `say`, on an element list that
// ends before the thickness.
bool readFaldaFromXdata(resbuf* xdata, const std::string& layer, CFALDA& element, double& level, bool say);

// Queries that read an element's xdata directly.
PolygonNode* readFaldaRings(resbuf* xdataList);
VertexNode* readFaldaOutlinePoints(const ads_name entity);
double getFaldaThickness(const ads_name entity);
bool ringsHaveCurveEdgeCodes(const PolygonNode* rings);
// Percent slope of the ring's plane; kind -1 none or vertical, 1 sloped, 2 horizontal (the
// result is then the plane's height).
double computeRingSlopePercent(const VertexNode* ring, int& kind);

// The two collectors over the whole drawing.
FaldaPlane* collectCoveringPlanesFromDrawing(double height, bool flatten, bool excludeBit8, bool excludeBit4,
                                             bool requireAbove);
FaldaPlane* collectRoofElementsAbove(double height);
// The plane of one roof or slab element with its outline (not flattened), naming the element;
// null when it carries no element data, its flag word is above 15 or its outline has no plane.
FaldaPlane* faldaPlaneOfElement(const ads_name element);
// The planes of a 3-D stair's rings that rise above `height` (flattened there when asked), each
// put at the head of the list.
FaldaPlane* pushStairPlanes(FaldaPlane* head, const ads_name stair, bool flatten, double height);
// The plane of a roof element (flag word at most 15) as a wall's limit: its underside, or for a
// lower limit its top face (raised by the vertical thickness); the outline at `baseHeight`.
FaldaPlane* pushLimitPlaneOfElement(FaldaPlane* head, const ads_name element, double baseHeight, bool lower);
// Where the unbounded line through p and q meets the plane of the element's outline; false when
// the element has no outline or plane, the plane is vertical or the line parallel to it.
bool lineMeetsPitchPlane(const ads_name element, const GeomPoint& p, const GeomPoint& q, GeomPoint& out);
// What the walls ask for covering planes: the collector over the whole drawing.
class CoveringPlanesServiceImpl final : public CoveringPlanesService {
public:
    FaldaPlane* collectCoveringPlanesAbove(double height, bool flatten, bool leaveOutBit8, bool leaveOutBit4,
                                           bool heightTest) override;
};

// A new element from its rings (copied): layers prepared, block built at level 0, INSERT made
// with the element's xdata and the IFC tag; the hatch when asked. True with its name.
bool createFaldaElement(CFALDA& element, ads_name insert);
// How a slab, profile element or pitch other than the default one is made: the INSERT at
// (0, 0, level) with the block built at that level, the IFC tag, the hatch mode and its layer
// argument (empty: the element's name), the layers from the name alone (profiles).
struct FaldaCreation {
    double level = 0.0;
    int ifcClass = 2;
    const char* ifcName = "Falda";
    int hatchMode = 1; // kHatchSlopedElement
    std::string hatchLayer;
    bool layersFromName = false;
};
bool createFaldaElement(CFALDA& element, const FaldaCreation& how, ads_name insert);

// Deep copy of rings, negative codes turned into 0 in the copy.
PolygonNode* copyFaldaRings(const PolygonNode* rings);
void renumberFaldaRings(PolygonNode* rings);
// Appends a ring to a list kept with its tail.
void appendRing(PolygonNode*& head, PolygonNode*& tail, VertexNode* ring);
inline int ringIndexOf(const VertexNode* v) { return static_cast<int>(reinterpret_cast<intptr_t>(v->data)); }
inline void setRingIndex(VertexNode* v, int ring) { v->data = reinterpret_cast<void*>(static_cast<intptr_t>(ring)); }
