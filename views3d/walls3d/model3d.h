// The 3-D face model of the walls of a storey: the commands that generate it and the services
// that rebuild a facade's faces after the walls, the objects or the storey table changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "projectdata/layer_defs.h"
#include "projectdata/services/floor_facades3d_service.h"
#include "views3d/walls3d/face_store.h"
#include "walls/facade/facciate.h"
#include "walls/facade/functional_lines.h"
#include "walls/services/facade3d_service.h"

namespace walls3d {

// The wall layer's 3-D name: "3D" in front, a leading "2D" dropped first; "3DMURI" for an index
// outside the list.
std::string getWall3dLayerName(int index, const std::vector<std::string>& wallLayers);

// What one command or service call works with: the settings read afresh, the layer
// definitions, the drawing's 3DFACEs and the graphs of the levels it touched (one per level).
struct Model3dContext {
    bool layerFrom2d = false;
    bool invisibleChordEdges = false;
    bool pillars = true;
    bool closure = false;
    int closureColour = 1;
    bool automatic = true;
    double chord = 0.0;
    AAR_LAYERC layerDefs;
    std::vector<std::string> wallLayers;
    FaceStore store;

    // Reads the settings, LAYERC.DEF (reported when missing), the wall layers and the faces.
    void load();
    // The graph of the level (built on first use); height and marcapiano of the storey table
    // unless given.
    CFACCIATE& graph(double level, const double* height = nullptr, const int* marcapiano = nullptr);
    // The storey layer of the facade's faces.
    std::string facadeLayer(const Facciata* facade, double level);

private:
    std::vector<std::unique_ptr<CFACCIATE>> graphs_;
};

// The whole storey as M3D makes it: the old model erased, every facade (and the pillars and the
// top closure when set) built.
// With planes the walls rise to the lowest plane over each point instead (no top closure).
void generateStorey(Model3dContext& ctx, double level, const FaldaPlane* planes = nullptr);
// A straight facade under the planes, or at storey height when there are none or one of its
// faces keeps its height under roofs.
void buildStraightFacade(FaceStore& store, Facciata* facade, const std::string& layer, double level,
                         double storeyHeight, const FaldaPlane* planes);

void eraseFacadeFaces(Model3dContext& ctx, const Facciata* facade, double level);
void eraseArcFacadeFaces(Model3dContext& ctx, const ArcRecord& arc, double level);
// Erases and rebuilds the facade's faces the way its automatic type says.
void regenerateFacadeFaces(Model3dContext& ctx, Facciata* facade, CFACCIATE& graph);
// Rebuilds the facade of the wall face as a storey wall.
void regenerateFacadeOfEntity(Model3dContext& ctx, const ads_name entity, double level);
void buildTopClosureFaces(Model3dContext& ctx, const std::string& layer, int colour, double level,
                          double storeyHeight);

// Asks for wall faces one by one until Enter, a cancel or a pick that is no wall face (said
// so); `each` gets the facade's entity and level and may end the loop by returning false.
void forEachPickedFacade(const std::function<bool(Model3dContext&, const ads_name, double)>& each);

// Services of the walls, the objects and the storey table.
// Where the graph of an edit's facades comes from: the walls around each edited face, or the
// whole storey (what a bounded place cannot settle falls back to it).
enum class EditGraph { kAroundFaces, kWholeStorey };
void regenerateFacadeFacesAfterEdit(const ads_name e1, const ads_name e2, double level, const ads_name e3,
                                    const ads_name e4, EditGraph from = EditGraph::kAroundFaces);
// The same for the faces of one edit, in their order.
void regenerateFacadeFacesAfterEdit(std::vector<const int64_t*> edited, double level,
                                    EditGraph from = EditGraph::kAroundFaces);
void regenerateFacadeFacesForPendingEdit(const AperturaTag* opening);
void regenerateFloorFacadeFaces(double level, double storeyHeight, int marcapiano);

// The same as the walls, the objects and the storey page ask for them (registered at load).
class Facade3dServiceImpl final : public Facade3dService {
public:
    void eraseFacadeFaces(const Facciata& facade, double floorLevel) override;
    void regenerateFacadeFacesAfterEdit(const ads_name face, double floorLevel) override;
    void regenerateFacadeFacesAfterEdits(const std::vector<const int64_t*>& faces, double floorLevel) override;
};
class FloorFacades3dServiceImpl final : public FloorFacades3dService {
public:
    void regenerateFloorFacadeFaces(double floorLevel, double storeyHeight, int marcapiano) override;
};

} // namespace walls3d

void cmdM3D();
void cmdM3DF();
void cmdST3D();
