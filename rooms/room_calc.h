// A room is measured on demand from the closed wall contour around a point (or from a closed
// polyline) and lives only as its label block. CCALCVANI is the working record of one room
// operation: the caller builds it on its stack, fills it from the settings, a label type and
// the user's fields (or from a stored label), measures, writes the label and lets it go.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/vertexlist.h"
#include "db/resbuf.h"
#include "ge/OdGePoint3d.h"
#include "parobj/context.h"
#include "rooms/label_types.h"
#include "rooms/room_tables.h"
#include "walls/facade/facciate.h"

inline constexpr const char* kMsgPointNotInRoom = "\nIl punto selezionato non è interno ad un vano chiuso";
inline constexpr const char* kAppRoomLabel = "EDFX5$_$ETICHETTEVANI-";
inline constexpr const char* kAppRoomPolyline = "EDFX5$_$POLILINE-";
inline constexpr const char* kAppOpeningSchedule = "EDFX6$_$ABINFISSI_OBJ-";
inline constexpr const char* kLabelLayerBase = "2DDATIVANI";

// Label variables with a meaning of their own.
enum : int {
    kVarRoomHeight = 70,
    kVarAreaSwitch = 71,
    kVarHeated = 73,
    kVarRoomUse = 75,
    kVarRoomNumber = 78,
    kVarTableName = 79,
};

// One roof plane over the storey: a x + b y + c z + d = 0, its outline in plan (z = 0).
struct RoofPlane {
    double a = 0.0, b = 0.0, c = 1.0, d = 0.0;
    std::vector<OdGePoint3d> outline;
    ads_name entity{0, 0};
    double heightAt(double x, double y) const { return -(a * x + b * y + d) / c; }
};

class CCALCVANI {
public:
    // Reads the leader, triangle and decimals settings and the two configuration keys.
    CCALCVANI();
    ~CCALCVANI();
    CCALCVANI(const CCALCVANI&) = delete;
    CCALCVANI& operator=(const CCALCVANI&) = delete;

    // ---- label type (".UA" file and UA_DEF.DLC) ----
    int readLabelTypeFile();
    bool readLabelFieldDefinitions();

    // ---- measuring ----
    // The room around the point in a graph built for the floor level (buildRoomGraph). 1, or 0
    // after telling the user why.
    int measureRoomAtPoint(const OdGePoint3d& point, CFACCIATE& graph);
    // The room bounded by a closed polyline: the one of contourHandle, else one the user picks.
    int measureRoomFromPolyline();
    // The room's contour polyline created or rewritten from the facades of the last
    // measurement (the graph's visited list).
    void updateContourPolyline(const VisitedFacade* facades);
    // Mean height, volume and plaster surface under the roof planes over the room polygon; the
    // triangle blocks when asked.
    void computeVolumeUnderRoofs(const std::vector<OdGePoint3d>& room);

    // ---- the label ----
    // Fills the label variables of the context from this record.
    void fillLabelVariables(ParObjContext& context) const;
    // The label of this record generated and written: asking for its insertion point (a new
    // label) or at labelPoint and labelRotation (a label replaced). 1, or 0 when nothing was made.
    // With `withRow` the room's table row follows when the type names a head and a row.
    int insertRoomLabel(bool askInsertionPoint, bool withRow = true);
    // The INSERT of the block just generated in `engine`, with its attributes and xdata.
    int writeRoomLabel();
    // The label rebuilt from its own data without measuring (see room_label.cpp).
    void regenerateRoomLabel(const ads_name label, const std::string* newTableName, const std::string* oldTableName,
                             int newRoomNumber, int rowNumber, bool highlight);
    // Reads a label's stored values back (regeneration, recomputation): false when the label
    // has no readable data. All values are taken; measured ones into their fields too.
    bool readLabelBack(const ads_name label, bool measuredValues);
    // Items of the last label read back after its label type: 25 values and the leader when whole.
    int labelItemsRead = 0;
    // The room height the last label read back stores (its variable 70), 0 when it has none.
    double storedHeight = 0.0;
    // The label dialog on a copy of the fields; true when the user confirmed.
    bool editLabelFields();
    // The room of an existing label measured again (in `graph`, built for the label's floor
    // level) and its label and row replaced; asking the user when `interactive`. Whenever it
    // stops, the drawing keeps the old label and row.
    void recomputeRoomLabel(const ads_name label, bool interactive, CFACCIATE& graph);

    // ---- the record ----
    bool areaImposed = false, lightingImposed = false, ventilationImposed = false;
    double imposedArea = 0.0, imposedLighting = 0.0, imposedVentilation = 0.0;
    bool flatCeiling = true;
    OdGePoint3d tablePoint;
    double tableRotation = 0.0;
    std::string tablePrompt;
    std::string roomUse;
    std::string extraText;
    double extraNumber = 0.0;
    std::array<double, 3> labelScale{1.0, 1.0, 1.0};
    int leaderLine = 0;
    int drawTriangles = 0;
    int decimals = 2;
    std::string labelLayer;
    std::string triangleLineLayer = "2DDISTRIANGOLI";
    std::string triangleNumberLayer = "2DDISTRIANGOLI_COD";
    std::string triangleValueLayer = "2DDISTRIANGOLI_VAL";
    std::string triangleBlockLayer = "DISTRIANGOLI";
    std::string labelType;
    std::string labelDefinition, tableHeadDefinition, tableRowDefinition, tableTotalDefinition;
    std::string tableName;
    int roomNumber = 0;
    int tableNumber = 0;
    double floorLevel = 0.0;
    double textHeight = 0.0;
    std::unique_ptr<ParObjContext> engine;
    std::vector<RoofPlane> roofPlanes;
    CArrayDefEti fields;
    double lightingSurface = 0.0, openingArea = 0.0, ventilatingSurface = 0.0, plasterDeductions = 0.0;
    double netArea = 0.0, otherArea = 0.0, perimeter = 0.0, wallPerimeter = 0.0;
    double averageHeight = 0.0, plasterSurface = 0.0;
    bool areaToNetArea = true;
    int extraTextVariable = -1, extraNumberVariable = -1;
    std::vector<EntityName> insertedRows;
    // The row of this label when the operation already knows it (a label it wrote itself): the
    // next row erasure takes that one.
    EntityName knownRow{0, 0};
    // The tables of the drawing as a command touching many labels indexed them; null: each
    // operation selects what it needs.
    RoomTableIndex* tables = nullptr;
    // Blocks of the generated INSERTs this operation erased: purged when it ends, unless an
    // INSERT (one brought back) still uses them.
    std::vector<std::string> replacedBlocks;
    bool fromPolyline = false;
    std::string contourHandle;
    ads_name contourEntity{0, 0};
    double polylineArea = 0.0, polylinePerimeter = 0.0;
    // Where the room and its label are: the point inside the room, the label's insertion point
    // and rotation (a label read back or replaced keeps them), and variable 46 of a
    // regeneration that highlights imposed values.
    OdGePoint3d roomPoint, labelPoint;
    double labelRotation = 0.0;
    bool highlightImposed = false;
    // The label written last.
    ads_name labelEntity{0, 0};

private:
    // The field's text read as a number ("%lf"); `fallback` when the type has no such field.
    double fieldNumber(int variable, double fallback) const;
};

// The graph of a floor level as the room operations build it: wall lines, pillar outlines,
// faces split at T junctions, functional lines. The storey height at the level is set.
void buildRoomGraph(CFACCIATE& graph, double level);

// The area inside a room contour that does not count as floor: marked deduction polylines,
// stair outlines and pillars of the floor level (as the settings ask), each drawn highlighted.
double computeRoomDeductions(const VertexNode* contour, double floorLevel);
// Lighting and ventilating surfaces of the roof windows (class 48) of the level over the room.
void sumRoofWindowSurfaces(const VertexNode* contour, double floorLevel, double& lighting, double& ventilating);
// The room's number and text (and the configured extra values) written into the opening's
// schedule data, on the side of the opening that faces `facade`.
void writeRoomIntoOpening(const AperturaTag* opening, const Facciata* facade, int roomNumber,
                          const std::string& roomText, int textWanted, int valueWanted, const std::string& text,
                          double value);
