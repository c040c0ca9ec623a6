// The strata of walls in plan: for every recognised wall of a floor level, the band of each
// stratum of its wall type (at the drawing's print scale) between face A and face B, the lines
// between adjacent strata and a hatch per band. Everything drawn for a level lies on the
// storey layer of BLOCCHI_DI_STRAT, so that drawing again first removes the old drawing.
//
// Entry point for the commands: drawStratificationBlocks(model, level) on a level that the
// wall model has paired (C_WALLMODELDEFMURI::pairFacesIntoWalls). The model gives the unit
// factor, the print scale, the wall-type list and the strata layer name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/vertexlist.h"
#include "projectdata/services/wall_strata_service.h"

class C_WALLMODELDEFMURI;
class CListStrati;
struct WallModelLevel;
struct MuroRec;

inline constexpr const char* kMsgStrataNoWalls = "\nNon è possibile riconoscere dei muri";
inline constexpr const char* kMsgStrataExpressionError = "\nErrore nelle espressione degli spessori strati";
inline constexpr const char* kMsgStrataNoWallType = "\nNon trovo la definizione del muro: %s";
inline constexpr const char* kMsgStrataNoScale = "\nNon trovo la definizione del fattore di scala: %d del muro: %s";
// A thickness expression that refers to other strata nests at most this deep.
inline constexpr int kStrataMaxDepth = 15;

// Tags of the first vertex of a cross section: the wall's start and end; an opening's jambs
// carry the opening's number (1, 2, ...).
inline constexpr int kSectionStart = -2;
inline constexpr int kSectionEnd = -1;

// One drawn stratum of one wall. Regions are closed vertex lists; a vertex whose `edge` is
// kEdgeDrawn gets a LINE on the edge leaving it (to the next vertex, the last to the first).
struct StratumRecord {
    std::string layer;
    std::string pattern; // "0": no hatch
    double angle = 0.0;  // radians
    double scale = 1.0;
    PolygonNode* regions = nullptr; // owned
    StratumRecord* next = nullptr;

    StratumRecord() = default;
    StratumRecord(const StratumRecord&) = delete;
    StratumRecord& operator=(const StratumRecord&) = delete;
    ~StratumRecord() { freePolygonList(regions); }
};
StratumRecord* freeStratumRecords(StratumRecord* head);

// Draws the strata of every wall of the level: erases the INSERTs and LINEs of the strata
// layer, then per wall an anonymous block of lines and hatches inserted on that layer (or, at
// print scale 199 and above with "ldadefinire" next to face B, the lines alone on that layer).
// False, with a message, when the level has no wall.
bool drawStratificationBlocks(C_WALLMODELDEFMURI& model, WallModelLevel& level);

// Where a checked level hands over to the strata drawing: ANTEMURI calls it after pairing as
// the check's visible result: drawStratificationBlocks, false when the level has no wall.
bool drawWallModelStrata(C_WALLMODELDEFMURI& model, WallModelLevel& level);

// The strata of one wall, newest (the one next to face B) first; null when its wall type or
// the scale entry is missing (with a message) or it has no cross section.
StratumRecord* buildStrataOfWall(C_WALLMODELDEFMURI& model, const MuroRec& wall, double floorLevel);

// The cross sections across the wall in order along face A, each a list from face A to face
// B at z = floorLevel, the first vertex's `index` carrying the section's tag. Free it with
// freePolygonList.
PolygonNode* buildWallCrossSections(const MuroRec& wall, double floorLevel);

// Evaluates a thickness expression from `pos` for a wall thickness x ("$"): numbers are lengths
// in centimetres (times the model's unit factor) except right after "*" or "/", "sN" is the
// value of stratum N of `strata`. On error the model's error flag is set and 0 returned.
// Call with nested false and depth 0; pos is left after what was read.
double evaluateThicknessExpression(C_WALLMODELDEFMURI& model, bool nested, int depth, std::size_t& pos,
                                   std::string_view text, const CListStrati& strata, double wallThickness);

// ANTEMURI: the wall model of the picked storey checked, reported and drawn as strata.
void cmdANTEMURI();

// The strata of every storey drawn again by the print-scale update: one wall model and one
// load of the wall-type library serve every storey of an update.
class WallStrataServiceImpl final : public WallStrataService {
public:
    WallStrataServiceImpl();
    ~WallStrataServiceImpl() override;
    void begin() override;
    bool drawStoreyStrata(double level) override;
    void end() override;

private:
    std::unique_ptr<C_WALLMODELDEFMURI> model_;
};
