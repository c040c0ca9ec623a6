// The thermal envelope of every labelled room, as a thermal calculation asks for it: the room's
// figures, the wall segments of its contour with their exposure (a compass sector outside, the
// room beyond a partition) and openings, the floors and ceilings it shares with the rooms below
// and above, the roof pieces over the highest storey with the volume under each. Built from the
// drawing by INFOTERMO and XTERMO, read, and discarded; only the storey table is rewritten.
// Every figure is kept as the text the dialog shows and the export writes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/geom.h"
#include "db/resbuf.h"

class C_WALLMODELDEFMURI;
struct WallModelLevel;
struct FaldaPlane;

inline constexpr const char* kMsgNoNorth =
    "\nNon esiste alcun riferimento Nord sul layer NORD. Non è possibile procedere.";
inline constexpr const char* kMsgManyNorth =
    "\nVi sono più riferimenti Nord sul layer NORD del disegno. Non è possibile procedere.";
inline constexpr const char* kMsgNoRoomLabels = "\nNon ci sono etichette vani nel disegno";
inline constexpr const char* kMsgNoSlabs = "\nNon ci sono solai e coperture nel disegno.";
inline constexpr const char* kMsgFewWallLines = "\nNumero linee muri insufficienti sul piano %.2lf";
inline constexpr const char* kMsgUnreadableLabel =
    "\nEtichetta vano %s non leggibile (%s): il vano non entra nel modello termico";

using ThermalEntity = std::pair<int64_t, int64_t>;

struct ForaturaRec {
    std::string kind;   // FINESTRE, PORTE, APERTURE, or empty without schedule data
    std::string number; // schedule number
    std::string area;
};

struct PareteRec {
    std::string type, length, area, exposure, surface, deduction;
    mutable int row = -1; // of the dialog's element list
    std::vector<ForaturaRec> openings;
};

struct CoperturaRec {
    std::string structure, area, volume, perimeter;
    mutable int row = -1;
    std::vector<GeomPoint> ring; // on the roof element's plane
};

enum class SlabKind { Floor = 0, Ceiling = 1, Roof = 2 };

struct SolaioRec {
    std::string structure, area, exposure, perimeter;
    std::vector<GeomPoint> ring; // at the element's height; empty for a roof element
    std::vector<CoperturaRec> pieces; // roof elements only
    SlabKind kind = SlabKind::Floor;
    mutable int row = -1;
};

struct VanoRec {
    ThermalEntity label{0, 0};
    std::string code, description, storey, netHeight, grossHeight, grossArea, netArea, grossVolume, netVolume,
        heated;
    double floorLevel = 0.0; // from the label's layer: the storey is never read back from text
    int level = -1;          // index of its storey in the model's levels, -1 when it has none
    std::vector<PareteRec> walls;  // newest first
    std::vector<SolaioRec> slabs;  // newest first
    std::vector<GeomPoint> net;    // counter-clockwise inner boundary
    std::vector<GeomPoint> gross;  // pushed out by the wall shares
};

// One storey of the model with what the thermal model adds to the wall model's level.
struct ThermalLevel {
    double level = 0.0;
    WallModelLevel* walls = nullptr; // owned by the wall model
    ThermalEntity floorSlab{0, 0}, ceilingSlab{0, 0};
    FaldaPlane* roofs = nullptr; // owned; the highest storey only
};

class CDEFVANI {
public:
    // Reads the output ratio, the decimals, the wall margin and the tolerance of pieces.
    CDEFVANI();
    virtual ~CDEFVANI();
    CDEFVANI(const CDEFVANI&) = delete;
    CDEFVANI& operator=(const CDEFVANI&) = delete;

    // 1 when built (the room list may be empty), 0 after the refusal's message.
    int build();
    void clear();

    // Newest first, as the labels were read.
    const std::vector<VanoRec>& rooms() const { return rooms_; }
    const std::vector<ThermalLevel>& levels() const { return levels_; }
    const VanoRec* findRoomOfLabel(const ads_name label) const;
    // A figure in the number format.
    std::string format(double value) const;

    double ratio = 0.01; // metres per drawing unit
    int decimals = 2;
    double northAngle = 0.0;
    double minPieceArea = 0.0;
    double wallMargin = 60.0; // DISCMURO

private:
    struct Impl;
    bool buildRoomFromLabel(const ads_name label, VanoRec& room, std::string& why);
    void buildRoomWalls(std::size_t room);
    void describeWallSegment(std::size_t room, const GeomPoint& p, const GeomPoint& q, GeomPoint& pg, GeomPoint& qg,
                             PareteRec& wall, bool& found);
    void buildRoomSlabs(std::size_t room);

    std::vector<VanoRec> rooms_;
    std::vector<ThermalLevel> levels_; // highest first
    std::unique_ptr<C_WALLMODELDEFMURI> wallModel_;
    std::unique_ptr<Impl> impl_;
};

// The compass sector of a direction given the north direction (radians, counter-clockwise).
std::string getCompassExposure(double angle, double north);
// The plan lengths of the ring's edges, closing edge last, scaled and joined by "+".
std::string formatPerimeterExpression(const std::vector<GeomPoint>& ring, double ratio, int decimals);
// Where a wall of height h along p-q meets the roof elements over it: the area of its outline
// (drawing units²) and its mean height.
void computeWallAreaUnderRoofs(double h, const GeomPoint& p, const GeomPoint& q, const FaldaPlane* roofs,
                               double& area, double& meanHeight);
// The name of a slab or roof element's structure and its vertical thickness; a null entity (no
// slab in that role) gives "Solaio_" and a thickness of 0.
std::string getSlabStructureName(const ads_name element, int decimals, double& thickness);
