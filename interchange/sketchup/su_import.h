// IMPORTASU: the faces of a SketchUp model as 3DFACEs of one new block, which the user then
// inserts. Instances and groups are flattened into model coordinates, faces with holes bridged
// and triangulated, each face on a layer named after its material; lengths from inches.
#pragma once

#include <string>
#include <vector>

#include "ge/OdGe.h"
#include "sketchup/slapi.h"

// One face: its outer contour first, then its holes, all of one material.
struct SuFaceGroup {
    std::vector<std::vector<OdGePoint3d>> polygons;
    int material = 0;
};

struct SuDefinitionRecord {
    std::string name;
    std::vector<SuFaceGroup> groups;
};

// A text of the model library as UTF-8, at most 259 bytes, never cut inside a character; empty
// when the name cannot be read.
bool suStringToText(SUStringRef s, std::string& out);

// The layer of a material's faces: "3DSU" and the material name's ASCII letters and digits.
std::string suMaterialLayerName(const std::string& material);
// The block of a file: "SU" and the ASCII letters and digits of its base name ("SU_" when that is
// no valid name), numbered on from 0 while the drawing already has a block of that name.
std::string suImportBlockName(const std::string& path);

class CEDFLOADSKP {
public:
    explicit CEDFLOADSKP(double unitFactor);
    ~CEDFLOADSKP();
    CEDFLOADSKP(const CEDFLOADSKP&) = delete;
    CEDFLOADSKP& operator=(const CEDFLOADSKP&) = delete;

    // The model's faces into `groups`; false (said once) when a call of the library fails.
    bool load(SUModelRef model);
    bool traverseEntities(SUEntitiesRef entities, const OdGeMatrix3d* parent);
    // One group as 3DFACEs of the block being defined; the number of faces made.
    int emitFaceGroup(const SuFaceGroup& group) const;

    std::vector<std::pair<std::string, int>> materials; // name, index
    int materialCount = 0;
    std::vector<SuFaceGroup> groups;                // newest last
    std::vector<SuDefinitionRecord> definitions;
    double scale = 2.54;

private:
    int materialIndex(const std::string& name, bool add);
    bool failed(SUResult r, const char* call);
    bool withinLimit(const SuFaceGroup& g);
    bool reported_ = false;
    size_t vertexCount_ = 0;
};

void cmdIMPORTASU();
