// The objects behind the references of slapi.h; internal to the library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sketchup/slapi.h"

struct SUStringData {
    std::string text;
};

struct SUMaterialData {
    std::string name;
    double rgba[4] = {0.8, 0.8, 0.8, 1.0};
};

struct SULayerData {
    std::string name;
    bool owned = false;
};

struct SUDrawingElementData {
    SUMaterialData* material = nullptr; // the front material of a face
    virtual ~SUDrawingElementData() = default;
};

struct SUVertexData {
    SUPoint3D position;
};

struct SULoopData {
    std::vector<SUVertexData> vertices;
    std::vector<char> hidden; // of the edge leaving each vertex
};

struct SUFaceData : SUDrawingElementData {
    SULoopData outer;
    std::vector<SULoopData> inner;
    SULayerData* layer = nullptr;
    SUMaterialData* back = nullptr;
};

struct SUComponentDefinitionData;
struct SUComponentInstanceData;
struct SUGroupData;

// Welded positions of one entities collection, in cells of the weld distance.
struct SUWeldIndex {
    std::unordered_map<uint64_t, std::vector<SUPoint3D>> cells;
};

struct SUEntitiesData {
    std::vector<std::unique_ptr<SUFaceData>> faces;
    std::vector<std::unique_ptr<SUComponentInstanceData>> instances;
    std::vector<std::unique_ptr<SUGroupData>> groups;
    SUWeldIndex weld;
};

struct SUComponentDefinitionData {
    std::string name;
    SUEntitiesData entities;
    bool owned = false;
};

struct SUComponentInstanceData : SUDrawingElementData {
    SUComponentDefinitionData* definition = nullptr;
    SUTransformation transform = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::string name;
    bool owned = false;
};

struct SUGroupData {
    SUEntitiesData entities;
    SUTransformation transform = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::string name;
};

struct SUTypedValueData {
    int32_t value = 0;
    bool set = false;
};

struct SUOptionsProviderData {
    std::map<std::string, int32_t> values;
};

struct SUOptionsManagerData {
    std::map<std::string, SUOptionsProviderData> providers;
};

struct SUModelData {
    SUEntitiesData entities;
    std::vector<std::unique_ptr<SULayerData>> layers;
    std::vector<std::unique_ptr<SUComponentDefinitionData>> definitions;
    std::vector<std::unique_ptr<SUMaterialData>> materials;
    SUOptionsManagerData options;
};

struct SULoopInputData {
    std::vector<size_t> indices;
    std::vector<char> hidden;
};

struct SUGeometryInputData {
    struct Face {
        std::unique_ptr<SULoopInputData> loop;
        SULayerData* layer = nullptr;
    };
    std::vector<SUPoint3D> vertices;
    std::vector<Face> faces;
};

namespace sucollada {
// The document of a model; false (with nothing written) when the file cannot be made.
bool save(const SUModelData& model, const std::string& path);
// A model from a document; null when the file cannot be read or does not hold a sound model.
std::unique_ptr<SUModelData> load(const std::string& path);
} // namespace sucollada

namespace sumodel {
// Adds a face of the given loops (the welding of SUEntitiesFill applied when asked); false when
// it has fewer than three distinct corners or all of them in a line.
bool addFace(SUEntitiesData& e, SULoopData outer, std::vector<SULoopData> inner, SULayerData* layer,
             SUMaterialData* front, SUMaterialData* back, bool weld);
} // namespace sumodel
