// The SketchUp model interface the exporter and importer call, as our own small library: the
// model lives in memory and is saved and loaded as a COLLADA 1.4 document (.dae), the open form
// SketchUp itself reads and writes. Component definitions, instances, groups, materials and
// faces map onto COLLADA's nodes and meshes; layers and hidden edges, which COLLADA has no
// place for, travel in <extra> elements of profile "edfx20" that our loader reads back.
// No .skp file is written or read here.
//
// Every call answers a status; references are plain pointers (null is "no object"). Objects
// made by a Create call belong to the caller until they are added to a model or entities
// collection; lengths are inches; texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

enum SUResult {
    SU_ERROR_NONE = 0,
    SU_ERROR_NULL_POINTER_INPUT,  // a reference or pointer argument is null
    SU_ERROR_NULL_POINTER_OUTPUT, // the place for the answer is null
    SU_ERROR_INVALID_INPUT,       // a reference of the wrong state (already owned, released)
    SU_ERROR_OUT_OF_RANGE,        // an index past the end
    SU_ERROR_NO_DATA,             // the object has none of what was asked (no material)
    SU_ERROR_SERIALIZATION,       // the file could not be written or read
    SU_ERROR_UNINITIALIZED,       // SUInitialize has not been called
};

struct SUPoint3D {
    double x, y, z;
};
// 16 values column by column: values[4 * c + r] is row r of column c; the translation is
// values[12..14].
struct SUTransformation {
    double values[16];
};

struct SUModelData;
struct SUEntitiesData;
struct SULayerData;
struct SUMaterialData;
struct SUComponentDefinitionData;
struct SUComponentInstanceData;
struct SUGroupData;
struct SUFaceData;
struct SULoopData;
struct SUVertexData;
struct SUGeometryInputData;
struct SULoopInputData;
struct SUStringData;
struct SUOptionsManagerData;
struct SUOptionsProviderData;
struct SUTypedValueData;

using SUModelRef = SUModelData*;
using SUEntitiesRef = SUEntitiesData*;
using SULayerRef = SULayerData*;
using SUMaterialRef = SUMaterialData*;
using SUComponentDefinitionRef = SUComponentDefinitionData*;
using SUComponentInstanceRef = SUComponentInstanceData*;
using SUGroupRef = SUGroupData*;
using SUFaceRef = SUFaceData*;
using SULoopRef = SULoopData*;
using SUVertexRef = SUVertexData*;
using SUGeometryInputRef = SUGeometryInputData*;
using SULoopInputRef = SULoopInputData*;
using SUStringRef = SUStringData*;
using SUOptionsManagerRef = SUOptionsManagerData*;
using SUOptionsProviderRef = SUOptionsProviderData*;
using SUTypedValueRef = SUTypedValueData*;
// An instance or a face seen as something that can carry a material.
struct SUDrawingElementData;
using SUDrawingElementRef = SUDrawingElementData*;

// ---- library ---------------------------------------------------------------------------------
// Counted: each SUInitialize is matched by one SUTerminate.
void SUInitialize();
void SUTerminate();

// ---- model -----------------------------------------------------------------------------------
SUResult SUModelCreate(SUModelRef* model);
// Reads a COLLADA document written by us or by another program; SU_ERROR_SERIALIZATION when the
// file is missing, not well formed or refers to what it does not hold.
SUResult SUModelCreateFromFile(SUModelRef* model, const char* path);
SUResult SUModelRelease(SUModelRef* model);
SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* entities);
SUResult SUModelAddLayers(SUModelRef model, size_t count, const SULayerRef* layers);
SUResult SUModelAddComponentDefinitions(SUModelRef model, size_t count, const SUComponentDefinitionRef* definitions);
SUResult SUModelGetNumComponentDefinitions(SUModelRef model, size_t* count);
SUResult SUModelGetComponentDefinitions(SUModelRef model, size_t len, SUComponentDefinitionRef* definitions,
                                        size_t* count);
SUResult SUModelGetOptionsManager(SUModelRef model, SUOptionsManagerRef* manager);
// Joins, in every entities collection, two faces of one layer and material that lie in one
// plane and share exactly one edge, that edge being hidden in both: the shared edge goes and
// the two loops become one. Faces with inner loops are left as they are.
SUResult SUModelMergeCoplanarFaces(SUModelRef model);
// Writes the document beside the path and renames it into place: a failed save leaves no
// half-written file.
SUResult SUModelSaveToFile(SUModelRef model, const char* path);

// ---- options ---------------------------------------------------------------------------------
SUResult SUOptionsManagerGetOptionsProviderByName(SUOptionsManagerRef manager, const char* name,
                                                  SUOptionsProviderRef* provider);
SUResult SUOptionsProviderSetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef value);
SUResult SUOptionsProviderGetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef* value);
SUResult SUTypedValueCreate(SUTypedValueRef* value);
SUResult SUTypedValueRelease(SUTypedValueRef* value);
SUResult SUTypedValueSetInt32(SUTypedValueRef value, int32_t v);
SUResult SUTypedValueGetInt32(SUTypedValueRef value, int32_t* v);

// ---- layers and materials --------------------------------------------------------------------
SUResult SULayerCreate(SULayerRef* layer);
SUResult SULayerRelease(SULayerRef* layer); // only one that no model holds
SUResult SULayerSetName(SULayerRef layer, const char* name);
SUResult SUMaterialGetName(SUMaterialRef material, SUStringRef* name);

// ---- strings ---------------------------------------------------------------------------------
SUResult SUStringCreate(SUStringRef* s);
SUResult SUStringRelease(SUStringRef* s);
// Length in bytes, without a terminating zero.
SUResult SUStringGetUTF8Length(SUStringRef s, size_t* length);
// Copies at most `size` bytes, the last one a zero; *copied counts the bytes without it.
SUResult SUStringGetUTF8(SUStringRef s, size_t size, char* out, size_t* copied);

// ---- component definitions, instances and groups ---------------------------------------------
SUResult SUComponentDefinitionCreate(SUComponentDefinitionRef* definition);
SUResult SUComponentDefinitionRelease(SUComponentDefinitionRef* definition); // only one no model holds
SUResult SUComponentDefinitionSetName(SUComponentDefinitionRef definition, const char* name);
SUResult SUComponentDefinitionGetName(SUComponentDefinitionRef definition, SUStringRef* name);
SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef definition, SUEntitiesRef* entities);
SUResult SUComponentDefinitionCreateInstance(SUComponentDefinitionRef definition, SUComponentInstanceRef* instance);
SUResult SUComponentInstanceRelease(SUComponentInstanceRef* instance); // only one no entities holds
SUResult SUComponentInstanceGetDefinition(SUComponentInstanceRef instance, SUComponentDefinitionRef* definition);
SUResult SUComponentInstanceSetTransform(SUComponentInstanceRef instance, const SUTransformation* transform);
SUResult SUComponentInstanceGetTransform(SUComponentInstanceRef instance, SUTransformation* transform);
SUDrawingElementRef SUComponentInstanceToDrawingElement(SUComponentInstanceRef instance);
SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face);
SUResult SUDrawingElementGetMaterial(SUDrawingElementRef element, SUMaterialRef* material);
SUResult SUGroupGetEntities(SUGroupRef group, SUEntitiesRef* entities);
SUResult SUGroupGetTransform(SUGroupRef group, SUTransformation* transform);

// ---- entities --------------------------------------------------------------------------------
// name may be null.
SUResult SUEntitiesAddInstance(SUEntitiesRef entities, SUComponentInstanceRef instance, SUStringRef* name);
SUResult SUEntitiesGetNumInstances(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetInstances(SUEntitiesRef entities, size_t len, SUComponentInstanceRef* instances, size_t* count);
SUResult SUEntitiesGetNumGroups(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetGroups(SUEntitiesRef entities, size_t len, SUGroupRef* groups, size_t* count);
SUResult SUEntitiesGetNumFaces(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetFaces(SUEntitiesRef entities, size_t len, SUFaceRef* faces, size_t* count);
// Adds the faces of the input. With weld, a vertex within 0.001 inch of one already in this
// collection takes that vertex's position, so that neighbouring faces share their edges
// exactly. A face left with fewer than three distinct corners, or all of them in a line, is not
// added; SU_ERROR_INVALID_INPUT then tells that not every face went in (the others did).
SUResult SUEntitiesFill(SUEntitiesRef entities, SUGeometryInputRef input, bool weld);

// ---- faces, loops and vertices ---------------------------------------------------------------
SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* loop);
SUResult SUFaceGetNumInnerLoops(SUFaceRef face, size_t* count);
SUResult SUFaceGetInnerLoops(SUFaceRef face, size_t len, SULoopRef* loops, size_t* count);
SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* material);
SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* material);
SUResult SULoopGetNumVertices(SULoopRef loop, size_t* count);
SUResult SULoopGetVertices(SULoopRef loop, size_t len, SUVertexRef* vertices, size_t* count);
SUResult SUVertexGetPosition(SUVertexRef vertex, SUPoint3D* position);

// ---- geometry input --------------------------------------------------------------------------
SUResult SUGeometryInputCreate(SUGeometryInputRef* input);
SUResult SUGeometryInputRelease(SUGeometryInputRef* input);
SUResult SUGeometryInputAddVertex(SUGeometryInputRef input, const SUPoint3D* point);
SUResult SULoopInputCreate(SULoopInputRef* loop);
SUResult SULoopInputRelease(SULoopInputRef* loop);
SUResult SULoopInputAddVertexIndex(SULoopInputRef loop, size_t index);
// The edge from the loop's i-th vertex to the next one.
SUResult SULoopInputEdgeSetHidden(SULoopInputRef loop, size_t edgeIndex, bool hidden);
// Takes the loop over (*loop becomes null) as the outer loop of a new face.
SUResult SUGeometryInputAddFace(SUGeometryInputRef input, SULoopInputRef* outerLoop, size_t* faceIndex);
SUResult SUGeometryInputFaceSetLayer(SUGeometryInputRef input, size_t faceIndex, SULayerRef layer);
