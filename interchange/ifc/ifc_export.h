// What the IFC export reads from the drawing: walls of the wall model with their openings, doors
// and windows; roof and slab elements; stairs; room labels; every other block reference; and the
// two commands IFCOUT (the whole drawing) and CREAIFC (a selection).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/resbuf.h"
#include "interchange/ifc/ifc_model.h"
#include "walls/model/wall_model.h"

// The unit vector in plan that a tapered face leans along, away from the wall's other face.
OdGeVector3d prepareTaperedFace(const WallModelFace& face, const WallModelFace& other);

// The roof, slab, vault and stair planes over a storey, collected once for all its walls when
// the first face that rises to them asks.
struct FaldaPlane;
class StoreyCoveringPlanes {
public:
    explicit StoreyCoveringPlanes(double level) : level_(level) {}
    ~StoreyCoveringPlanes();
    StoreyCoveringPlanes(const StoreyCoveringPlanes&) = delete;
    StoreyCoveringPlanes& operator=(const StoreyCoveringPlanes&) = delete;
    const FaldaPlane* get();

private:
    double level_;
    FaldaPlane* planes_ = nullptr;
    bool made_ = false;
};

// The outline of a face in world coordinates: its lower edge from end to start, then its upper
// edge from start to end. The edges follow the roof elements the face's lines carry as limits,
// else the lines' own bottoms and tops; a face that rises to the covering planes follows them.
// It leans by its taper above the floor and its ends lie on the planes of the faces joined to
// them. Empty for a face of no length.
IfcPolygon buildWallFacePolygon(const WallModelFace& face, const OdGeVector3d& lean, double floorLevel,
                                double storeyHeight, StoreyCoveringPlanes& covering);

// Vertices closer than `distance` to the one before (cyclically) removed, then those on the
// segment joining their neighbours while more than three remain.
void removeShortEdges(IfcPolygon& polygon, double distance);
void removeVerticesOnSegments(IfcPolygon& polygon);

// A wall of the wall model with its openings (kinds 11 and 18), doors and windows; `filled`
// holds the openings whose door or window is written already.
using OpeningKey = std::pair<std::int64_t, std::int64_t>;
void addWall(CIfcFile& model, IfcStoreyRec& storey, const MuroRec& wall, double floorLevel, double storeyHeight,
             std::set<OpeningKey>& filled, StoreyCoveringPlanes& covering);
// The INSERT of an opening of the wall model: its own, or the corner opening a half comes from.
const std::int64_t* openingEntity(const AperturaTag& t);

// Roof and slab rings, z relative to the floor level: -1 when the element cannot be exported,
// 1 sloped, 0 flat. The lower rings (outline first, then holes) and the upper ones, raised by
// the vertical thickness.
int readSlabRings(const ads_name element, std::vector<IfcPolygon>& lower, std::vector<IfcPolygon>& upper,
                  double floorLevel);
void addSlab(CIfcFile& model, const ads_name element, IfcStoreyRec* storey, const char* predefinedType);

// A face of a block with the visibility of the edge leaving each vertex.
struct MergeFace {
    IfcPolygon points;
    std::vector<bool> visible;
};
// Coplanar faces sharing an edge that both draw invisible joined into one polygon; each pair
// of faces is looked up through an index of their edges, never by starting over.
std::vector<MergeFace> mergeFacesAcrossSharedEdges(std::vector<MergeFace> faces);

void addStair(CIfcFile& model, const ads_name insert, IfcStoreyRec* storey, bool symbol);
// The values of a room label's data (EDFX5$_$ETICHETTEVANI-); false without it.
bool readRoomValues(const ads_name label, CIfcFile::RoomValues& room);
void addGenericElement(CIfcFile& model, const ads_name insert, IfcStoreyRec* storey);

inline constexpr const char* kMsgIfcWritten = "\nScrittura file <%s> terminato";
inline constexpr const char* kMsgIfcCannotOpen = "\nFile non apribile:<%s>";
inline constexpr const char* kMsgIfcWriteFailed = "\nErrore nella scrittura del file <%s>: file non scritto";
inline constexpr const char* kMsgIfcCancelled = "\nEsportazione IFC interrotta: nessun file scritto";
inline constexpr const char* kMsgIfcProgress = "Analisi disegno e scrittura IFC";

void cmdIFCOUT();
void cmdCREAIFC();
