// The working record of one parametric object (ParObjContext) and its numbered variables.
// Variables keep the order in which they were declared; an index by number serves the lookups
// of the expression evaluator and the section readers.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/vertexlist.h"
#include "db/resbuf.h"
#include "parobj/deffile.h"
#include "projectdata/layer_defs.h"

// Kinds of a variable.
inline constexpr int16_t kVarReserved = 0; // reserved variable or text constant
inline constexpr int16_t kVarCalculated = 1;
inline constexpr int16_t kVarUser = 2;

// The answer of a placement when the user chose "Sostituisci" (the replace driver follows).
inline constexpr int kParObjReplaceChosen = 1000;

inline constexpr const char* kLastInsertionTypology = "Parametri dell'ultimo inserimento";

struct ParObjVariable {
    int number = 0;
    int position = -1;
    int sourceNumber = -1;
    int16_t kind = kVarReserved;
    uint8_t main = 0;
    char type = 'D';         // 'A', 'B', 'D', 'I', 'R', 'S'
    std::string description; // a calculated variable's expression
    double value = 0.0;
    std::string text;
    uint8_t scaled = 0;
    uint8_t traced = 0;
    uint8_t chosen = 0;
};

// The variables of one object in declaration order, found by number without a walk.
class ParObjVariableList {
public:
    ParObjVariable* find(int number);
    const ParObjVariable* find(int number) const;
    // A new node at the end (the number must not be there yet).
    ParObjVariable& append(int number);
    void clear();
    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
    auto begin() { return nodes_.begin(); }
    auto end() { return nodes_.end(); }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    std::deque<ParObjVariable> nodes_; // stable addresses
    std::unordered_map<int, std::size_t> index_;
};

struct Typology {
    std::string name;
    ParObjVariableList values;
};

// A HATCH record of the drawing section, built once the object's block is closed.
struct DisDeferredHatch {
    std::string layer;
    std::string pattern;
    double angle = 0.0; // radians
    double scale = 1.0;
    std::vector<std::array<double, 3>> boundary;
};

// An ATTDEF record of the drawing section; the object's INSERT gets one ATTRIB per record.
struct DisAttributeRecord {
    std::string layer;
    int flags = 0;
    std::string tag;
    std::string prompt;
    std::string style;
    std::string value;
    double height = 0.0;
    double point[3]{};
    double rotation = 0.0;
    int16_t justification = 0;
};

// A point of an auxiliary section with its flag (a kind, a sign or a ring kind).
struct ParObjPoint {
    double point[3]{};
    int flag = 0;
};
// Lists that the sections build at their head hold their points in reverse file order.
using ParObjPointList = std::deque<ParObjPoint>;

// A handrail piece of DCMANOSCALA (or of the stair-side placement).
struct HandrailPiece {
    double value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0;
    double rotation = 0;
    double basePoint[3]{};
    double point1[3]{}, point2[3]{}, point3[3]{};
};

// A bill-of-quantities item of COM.
struct ComEntry {
    std::string code, description, quantity;
};

struct ParObjContext {
    ParObjContext() = default;
    ParObjContext(const ParObjContext&) = delete;
    ParObjContext& operator=(const ParObjContext&) = delete;
    ~ParObjContext();

    std::string layerDefinitionFile = "LAYERC.DEF";
    std::vector<LayerSpec> pendingLayers;
    int mode = 0;
    int objectClass = 10;
    int placementClass = 10;
    int wallAlignment = 2;
    uint8_t repeatInsertion = 0;
    uint8_t only3D = 0;
    uint8_t only2D = 0;
    uint8_t freeOpenings = 0;
    uint8_t openingCodePrefix = 0;
    std::string insertLayer;
    std::string definitionName;
    std::string blockName;
    std::string typologyName = kLastInsertionTypology;
    uint8_t mirrored = 0;
    uint8_t askParametersAtPlacement = 0;
    ParObjVariableList variables;
    uint8_t baseFromFloorLevel = 0;
    double baseElevation = 0.0;
    double rotation = 0.0;
    double insertionPoint[3]{};
    double scale[3]{1.0, 1.0, 1.0};
    double extrusion[3]{0.0, 0.0, 1.0};
    std::vector<std::pair<std::string, std::string>> layerChanges;
    std::vector<Typology> typologies;
    int activeFixedPoint = 1;
    VertexNode* fixedPoints = nullptr; // kind 0..3 in `index`
    std::unique_ptr<DefinitionFileLines> definitionFile;
    std::vector<int> tableVariables;
    // Placement in a host element: the picked face (or roof element, stair, object) and the
    // opposite face; hostLines 1-2 the facade of the picked face, 3-4 that of the other face,
    // 5-6 the picked face LINE; secondLine the other face LINE.
    ads_name hostEntity{0, 0};
    ads_name hostEntity2{0, 0};
    // An object this one is placed again for (moved or copied by the host): the new place may
    // take the place it had.
    ads_name standsFor{0, 0};
    uint8_t hostFacesKnown = 0;
    double hostLines[6][3]{};
    double secondLine[2][3]{};
    double hostPoint1[3]{};
    double hostPoint2[3]{};
    double pickPoint[3]{};
    std::string pointPrompt;
    uint8_t pointJigFlag = 0;
    uint8_t keepPlacement = 0;
    double pointJigBasePoint[3]{};
    double dimensionTextHeight = 0.0;
    double lightingArea = 0.0;
    // Newest first: the hatches are built in the reverse of their records' order.
    std::deque<DisDeferredHatch> deferredHatches;
    std::vector<DisAttributeRecord> attributeRecords;
    // The auxiliary sections.
    std::vector<std::array<double, 3>> dragEdges; // two points per edge
    ParObjPointList islandOutline;
    ParObjPointList roofOpening; // flag 1, or -2 for a ring that only cuts
    ParObjPointList deductionOutline;
    ParObjPointList tag3DExternal, tag3DInternal, tag3DExternal2, tag3DInternal2; // flag: the sign
    ParObjPointList tag2D, tag2D2;
    std::deque<ParObjPointList> stairPlanes;
    std::deque<HandrailPiece> handrailPieces;
    std::deque<ComEntry> comEntries;
};

// A new context for a definition name; reads items 134, 279 and 280.
std::unique_ptr<ParObjContext> createParObjContext(std::string_view definitionName);
// Applies the pending layers and closes the definition file (writing it back when changed).
// False when a changed definition could not be written (reported on the command line).
bool freeParObjContext(std::unique_ptr<ParObjContext>& context);

ParObjVariable& setVariable(int number, int16_t kind, uint8_t main, char type, std::string_view description,
                            double value, std::string_view text, uint8_t scaled, uint8_t traced,
                            ParObjVariableList& list);
// A value given to a variable: a declared one keeps its kind and type, a missing one is made as
// a reserved number.
void setReservedValue(ParObjContext& context, int number, double value);
// The node or null; value and text copied (0 and empty when absent).
const ParObjVariable* getVariableValue(int number, double& outValue, std::string& outText,
                                       const ParObjVariableList& list);
ParObjVariable* findVariable(int number, ParObjVariableList& list);
const ParObjVariable* findVariable(int number, const ParObjVariableList& list);
void freeVariableList(ParObjVariableList& list);

// The reserved variables taken from the drawing's settings and the host.
void fillSystemVariables(ParObjContext& context);
void setLabelVariables(ParObjContext& context, std::string_view labelText);

// The drawing's unit factor (item 5), 1 when it cannot be read or is not positive.
double parObjUnitFactor();

// Fixed points: the kind of the active one and its point (kind 0 and the origin past the list).
int getActiveFixedPoint(const ParObjContext& context, double* outPoint);
void cycleFixedPoint(const double* currentPoint, ParObjContext& context, double* outPoint, int family);
int selectFixedPointByKind(ParObjContext& context, double* outPoint, int request);
