// The IFC2X3 model of one export, built whole in memory and then written once as an ISO 10303-21
// file. Every record holds its entity number, taken when it is built, and its attribute values
// as ready-made texts; the writers only print them (ifc_writer.cpp), in a fixed order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ge/OdGePoint3d.h"
#include "projectdata/ifc_propertyset.h"
#include "win/winshell.h"

// ---- numbers, identifiers and texts -------------------------------------------------------------

// The entity counter of the export under way; the commands set it to 0 before they build a model.
extern int gIfcEntityCounter;
int nextIfcEntityNumber();

// The published 22-digit compression of a GUID; empty for the null GUID or when a number does not
// fit its digits.
std::string compressIfcGuid(const GUID& guid);
// A new GlobalId from the system's GUIDs; a null GUID is asked again, so no file gets one.
std::string makeIfcGlobalId();
// The GUID a GlobalId stands for, for checks: false when it is not 22 digits of the alphabet.
bool expandIfcGlobalId(std::string_view id, GUID& out);

// A text between apostrophes as the file holds it: apostrophes and backslashes doubled, the
// upper half of Latin-1 in the \X\ form and any character beyond Latin-1 in the \X2\ form, so
// that the file holds printable ASCII only.
std::string stepQuoted(std::string_view utf8);
// "$" for a text equal to "$" (or empty); otherwise stepQuoted.
std::string quoteIfcText(std::string_view utf8);

// Reals: `digits` significant digits (the context's precision), more for large values so that
// the precision stays absolute (123456 is written 123456.); always with a decimal point.
std::string formatIfcReal(double value, int digits);
// A decimal point before the exponent or at the end when the number text has none.
std::string forceDecimalPoint(std::string text);
// "%d-%02d-%02dT%02d:%02d:%02d" of the local time now.
std::string makeIfcTimestamp();

// ---- records -------------------------------------------------------------------------------------

struct IfcPointRec {
    int number = 0;
    std::string x, y, z;
};

struct IfcDirectionRec {
    int number = 0;
    std::string c[3];
};

struct IfcAxisPlacementRec {
    int number = 0;
    IfcPointRec location;
    std::optional<IfcDirectionRec> axis;
    std::optional<IfcDirectionRec> refDirection;
};

struct IfcLocalPlacementRec {
    int number = 0;
    int relativeTo = 0; // placement number, 0 for none
    std::optional<IfcAxisPlacementRec> own;
    int shared = 0; // the world placement, used when there is no own one
};

struct IfcFaceRec {
    int number = 0;
    int boundNumber = 0;
    int loopNumber = 0;
    bool outer = true;
    std::vector<IfcPointRec> points;
};

enum class IfcItemKind { Polyline, FacetedBrep, SurfaceModel };

struct IfcShapeItem {
    IfcItemKind kind = IfcItemKind::Polyline;
    int number = 0;
    int setNumber = 0; // the closed shell of a brep, the connected face set of a surface model
    std::vector<IfcPointRec> points; // polyline (x and y written)
    std::vector<IfcFaceRec> faces;
};

struct IfcShapeRepRec {
    int number = 0;
    int context = 0;
    std::string identifier; // "Body", "Axis", "FootPrint"
    std::string type;       // "Brep", "SurfaceModel", "Curve2D"
    std::vector<IfcShapeItem> items;
};

struct IfcShapeRec {
    int number = 0;
    std::vector<IfcShapeRepRec> reps;
};

// Aggregation, containment, voids and fills relations; name and description in written form.
struct IfcRelationRec {
    int number = 0;
    std::string globalId;
    std::string name = "$", description = "$";
    int relating = 0;
    std::vector<int> related;
};

enum class IfcNominalKind { Integer = 0, Real = 2, Text = 8, Logical = 10 };

struct IfcSingleValueRec {
    int number = 0;
    std::string name, description; // written form
    IfcNominalKind kind = IfcNominalKind::Text;
    int intValue = 0;
    double realValue = 0.0;
    std::string textValue; // written form
};

struct IfcPropertySetRec {
    int relNumber = 0;
    std::string relGlobalId;
    int setNumber = 0;
    std::string setGlobalId;
    std::string name, description; // written form
    int relatedElement = 0;
    std::vector<IfcSingleValueRec> values;
};

enum class IfcQuantityKind { Length = 0, Area = 1, Volume = 2 };

struct IfcQuantityRec {
    int number = 0;
    IfcQuantityKind kind = IfcQuantityKind::Length;
    std::string name, description;
    double value = 0.0; // in the output unit
};

struct IfcElementQuantityRec {
    int number = 0;
    std::string globalId;
    std::string name, description;
    std::vector<IfcQuantityRec> quantities;
    int relNumber = 0;
    std::string relGlobalId;
};

// The head every element shares; name, description and object type in written form.
struct IfcElementRec {
    int number = 0;
    std::string globalId;
    std::string name = "$", description = "$", objectType = "$";
    IfcLocalPlacementRec placement;
    IfcShapeRec shape;
};

struct IfcDoorWindowRec : IfcElementRec {
    std::string height, width;
    IfcRelationRec fills;
    std::vector<IfcPropertySetRec> propertySets;
};

struct IfcOpeningRec : IfcElementRec {
    IfcRelationRec voids;
    std::unique_ptr<IfcDoorWindowRec> window;
    std::unique_ptr<IfcDoorWindowRec> door;
};

struct IfcWallRec : IfcElementRec {
    std::vector<IfcOpeningRec> openings;
};

struct IfcSlabRec : IfcElementRec {
    std::string predefinedType; // "FLOOR" or "ROOF"
    std::vector<IfcOpeningRec> openings;
    std::vector<IfcPropertySetRec> propertySets;
};

struct IfcStairRec : IfcElementRec {
    std::vector<IfcPropertySetRec> propertySets;
};

struct IfcSpaceRec : IfcElementRec {
    std::string spaceName, spaceDescription; // put between apostrophes by the line
    std::string longName;
    std::string elevation;
    IfcElementQuantityRec quantity;
};

struct IfcGenericElementRec : IfcElementRec {
    int classCode = 0;
    std::vector<IfcPropertySetRec> propertySets;
};

struct IfcStoreyRec {
    double floorLevel = 0.0, storeyHeight = 0.0;
    int number = 0;
    std::string globalId;
    std::string name, description;
    std::string elevation;
    IfcLocalPlacementRec placement;
    IfcRelationRec aggregation; // the spaces
    IfcRelationRec containment; // walls, doors, windows, slabs, stairs, generic elements
};

// One IFC object class: the entity name and what its line writes after the representation.
struct IfcObjectClass {
    const char* entity;
    const char* description;
    const char* tail;
};
inline constexpr int kIfcObjectClassCount = 34;
extern const IfcObjectClass gIfcObjectClasses[kIfcObjectClassCount];

// The STEP header.
struct IfcHeader {
    std::string description = "('ViewDefinition [CoordinationView]'), '2;1'";
    std::string outputPath; // empty: the commands ask the user
    std::string fileName = "test1.ifc";
    std::string timestamp;
    std::string author = "Nome utente";
    std::string organisation = "Nome organizzazione";
    std::string preprocessor = "Edifex BIM 2020";
    std::string originatingSystem = "Edifex BIM 2020";
    std::string authorisation = "Nome autorizzante";
};

// A closed polygon in drawing units.
using IfcPolygon = std::vector<OdGePoint3d>;

// ---- the model -----------------------------------------------------------------------------------

class CIfcFile {
public:
    // The fixed frame (numbers 1 to 24), the unit factor of the drawing, the property-set templates.
    CIfcFile();
    CIfcFile(const CIfcFile&) = delete;
    CIfcFile& operator=(const CIfcFile&) = delete;

    // The export settings of the drawing (EDFX_IFC_SETUP, made when missing); false when the
    // object cannot be opened, the defaults kept.
    bool loadSettings();
    // Applies one unit code (0 mm, 1 cm, 2 m; others change nothing) to lengths, areas or volumes.
    void setLengthUnit(int code);
    void setAreaUnit(int code);
    void setVolumeUnit(int code);

    IfcStoreyRec& addStorey(double floorLevel, double storeyHeight);
    // The storey whose floor level is within the drawing tolerance of `level`, first in order.
    IfcStoreyRec* findStorey(double level);

    // ---- element builders on geometry already in drawing units, z relative to the storey ----
    // A prism between two face outlines of equal vertex count (the caller pairs them).
    IfcWallRec& addWallRecord(IfcStoreyRec& storey, const OdGePoint3d& axisStart, const OdGePoint3d& axisEnd,
                              const IfcPolygon& faceA, const IfcPolygon& faceB, std::string_view wallType);
    // Null when the two outlines differ in vertex count or have fewer than three vertices.
    IfcOpeningRec* addOpeningRecord(IfcElementRec& host, std::vector<IfcOpeningRec>& into, const IfcPolygon& first,
                                    const IfcPolygon& second);
    enum class FillKind { Window, Door };
    // The texts from the object's IFC data; faces as collected from its block.
    IfcDoorWindowRec* addDoorOrWindowRecord(IfcStoreyRec& storey, IfcOpeningRec& opening, FillKind kind,
                                            const std::vector<IfcPolygon>& faces, double height, double width,
                                            const std::string& name, const std::string& description,
                                            const std::string& objectType, const IfcPropertySetList& sets);
    IfcSlabRec* addSlabRecord(IfcStoreyRec* storey, const std::vector<IfcPolygon>& lower,
                              const std::vector<IfcPolygon>& upper, std::string_view predefinedType,
                              const std::string& name, const std::string& description, const std::string& objectType,
                              const IfcPropertySetList& sets);
    IfcStairRec* addStairRecord(IfcStoreyRec* storey, const std::vector<IfcPolygon>& faces, const std::string& name,
                                const std::string& description, const std::string& objectType,
                                const IfcPropertySetList& sets);
    IfcGenericElementRec* addGenericRecord(IfcStoreyRec* storey, const std::vector<IfcPolygon>& faces, int classCode,
                                           const std::string& name, const std::string& description,
                                           const std::string& objectType, const IfcPropertySetList& sets);

    struct RoomValues {
        bool nonResidential = false;
        bool constantHeight = false;
        double residentialArea = 0, lightingSurface = 0, perimeter = 0, nonResidentialArea = 0,
               ventilationSurface = 0, volume = 0, height = 0;
        std::string text75, number, text79;
        IfcPolygon contour;
    };
    IfcSpaceRec& addSpaceRecord(IfcStoreyRec& storey, const RoomValues& room);

    // ---- writing ----
    // Header, data section, trailer; the selection export writes no walls, slabs, stairs or
    // spaces. False when the file cannot be opened or a write fails (no file is left then).
    enum class OpenFailure { None, Open, Write };
    OpenFailure writeFile(const std::string& path, bool selectionOnly) const;
    // The same into a text (CR LF line ends), for tests and the benchmark.
    std::string writeToString(bool selectionOnly) const;

    double unitFactor = 1.0; // SFTMTCM
    int realDigits = 5;      // from the context's precision "1.000E-5"
    double lengthFactor = 1.0, areaFactor = 1.0, volumeFactor = 1.0;
    IfcHeader header;

    // The fixed frame.
    struct Person {
        int number = 0;
        std::string id = "Codice persona", family = "Cognome", given = "Nome", prefix = "Titolo";
    };
    struct Organisation {
        int number = 0;
        std::string id = "$", name, description;
    };
    struct Unit {
        int number = 0;
        std::string type, name, prefix = "$";
    };
    int projectNumber = 0, ownerHistory = 0, personAndOrganisation = 0, application = 0, unitAssignment = 0;
    int context = 0;
    std::string projectGlobalId;
    std::string projectName = "Nome progetto", projectDescription = "Descrizione breve", projectPhase = "Progettazione";
    long long creationDate = 0;
    Person person;
    Organisation organisation{0, "$", "Nome", "Descrizione"};
    Organisation developer{0, "$", "Corvatek", "Sviluppatore Edifex"};
    Unit units[4];
    IfcAxisPlacementRec contextPlacement;
    IfcRelationRec projectAggregation;
    IfcAxisPlacementRec worldPlacement;
    int buildingNumber = 0;
    std::string buildingGlobalId;
    std::string buildingName = "Nome costruzione", buildingDescription = "Descrizione costruzione";
    IfcLocalPlacementRec buildingPlacement;
    IfcRelationRec buildingAggregation;
    IfcRelationRec buildingContainment;

    std::deque<IfcStoreyRec> storeys;
    std::deque<IfcWallRec> walls;
    std::deque<IfcSlabRec> slabs;
    std::deque<IfcStairRec> stairs;
    std::deque<IfcSpaceRec> spaces;
    std::deque<IfcGenericElementRec> genericElements;
    IfcPropertySetList propertySetTemplates;

    // ---- what the builders share ----
    IfcPointRec formatIfcPoint(const OdGePoint3d& p, double factor) const;
    IfcFaceRec makeIfcFace(const IfcPolygon& polygon) const;
    std::string real(double value) const { return formatIfcReal(value, realDigits); }
    std::vector<IfcPropertySetRec> makePropertySets(const IfcPropertySetList& sets, int element) const;
    IfcLocalPlacementRec relativePlacement(int relativeTo) const;
    IfcRelationRec newRelation(std::string name, std::string description, int relating) const;
    // The containment of the storey, or the building's without one.
    IfcRelationRec& containmentOf(IfcStoreyRec* storey);
    int placementOf(IfcStoreyRec* storey) const;
    // Product shape with one representation of one item of the faces (more than two vertices each).
    IfcShapeRec bodyShape(IfcItemKind kind, const std::vector<IfcPolygon>& faces) const;
};

// Faces of a prism between two outlines of equal count: for every vertex i the side face
// a[i], a[i+1], b[i+1], b[i] (without a vertex on the line of its neighbours), and the two
// outlines before or after them; every face turned outwards, so the shell is closed and
// oriented whatever the outlines' direction.
enum class PrismCaps { First, Last };
std::vector<IfcPolygon> prismFaces(const IfcPolygon& a, const IfcPolygon& b, PrismCaps caps);
