// IMPORTAIFC: the physical objects of an IFC file brought into the drawing, each as an INSERT of
// an anonymous block of 3DFACEs on "IFC_OGGETTI" with its IFC class, texts and property sets.
// The reader keeps the DATA section as records over the file's text, indexed by entity number,
// so that every reference is found in constant time whatever the size of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/matrix4x4.h"
#include "projectdata/ifc_propertyset.h"

namespace walls3d {
class FaceStore;
}

// Kinds of the records kept: a row of gIfcImportEntityNames, or 100 + an object class code.
enum IfcImportKind : int {
    kIfcProject = 0,
    kIfcOwnerHistory,
    kIfcPersonAndOrganization,
    kIfcPerson,
    kIfcOrganization,
    kIfcApplication,
    kIfcUnitAssignment,
    kIfcSiUnit,
    kIfcAxis2Placement3d,
    kIfcAxis2Placement2d,
    kIfcLocalPlacement,
    kIfcCartesianPoint,
    kIfcDirection,
    kIfcGeometricRepresentationContext,
    kIfcGeometricRepresentationSubContext,
    kIfcProductDefinitionShape,
    kIfcShapeRepresentation,
    kIfcRelAggregates,
    kIfcRelContainedInSpatialStructure,
    kIfcSite,
    kIfcBuilding,
    kIfcBuildingStorey,
    kIfcPolyline,
    kIfcFacetedBrep,
    kIfcClosedShell,
    kIfcOpenShell,
    kIfcFace,
    kIfcFaceOuterBound,
    kIfcFaceBound,
    kIfcPolyLoop,
    kIfcFaceBasedSurfaceModel,
    kIfcShellBasedSurfaceModel,
    kIfcConnectedFaceSet,
    kIfcRelDefinesByProperties,
    kIfcPropertySet,
    kIfcPropertySingleValue,
    kIfcRelVoidsElement,
    kIfcRelFillsElement,
    kIfcImportEntityNameCount,
    kIfcObjectKindBase = 100,
};
extern const char* const gIfcImportEntityNames[kIfcImportEntityNameCount];

struct IfcEntityRecord {
    int number = 0;
    int kind = 0;
    // From the first character after the opening parenthesis (and the blanks after it) to the
    // closing parenthesis and the semicolon, within the reader's copy of the file.
    std::string_view arguments;
    bool consumed = false; // a part of an aggregate already imported with it
};

// One attribute value as read.
struct IfcAttribute {
    enum class Kind { End, Unset, Reference, Text, List, Enumeration, Number, Typed, Other };
    Kind kind = Kind::End;
    int reference = 0;
    std::string text;            // a string (decoded to UTF-8), an enumeration, the type name of a typed value
    std::vector<int> references; // a list of references, in the file's order
    std::vector<double> reals;   // a list of numbers, or the one number of a bare or typed number
    // The value inside a typed value: a string, an enumeration or a number.
    Kind innerKind = Kind::End;
    std::string innerText;
};

// A STEP string's characters, the apostrophes excluded, decoded to UTF-8: a doubled apostrophe,
// a doubled backslash, \X\hh, \X2\...\X0\, \X4\...\X0\, \S\c; bytes that are not UTF-8 read as Latin-1.
std::string decodeStepString(std::string_view raw);

class CIfcLettura {
public:
    enum class ReadResult { Ok, NoData, Malformed, Truncated };

    explicit CIfcLettura(double unitFactor = 1.0) : unitFactor_(unitFactor) {}

    // The DATA section of a whole file; an instance may span lines, and a line beginning with
    // anything but "#" between instances is passed over.
    ReadResult readText(std::string text);

    // The attribute at `pos` of an arguments text into `out`; returns the position of the next
    // attribute, or the end of the text when there is none. Never reads past the text.
    static std::size_t readAttribute(std::string_view args, std::size_t pos, IfcAttribute& out);
    // The attribute of that index (0 first) of a record.
    static IfcAttribute attribute(const IfcEntityRecord& rec, int index);

    // The length unit of the (last) project: true and the length factor set when it is a metre
    // with or without an SI prefix.
    bool readLengthUnit();

    const IfcEntityRecord* find(int number) const;
    IfcEntityRecord* find(int number);
    const std::vector<IfcEntityRecord>& records() const { return records_; }
    std::vector<IfcEntityRecord>& records() { return records_; }
    double lengthFactor() const { return lengthFactor_; }
    double unitFactor() const { return unitFactor_; }

    // The placement chain of an object multiplied out, the local frames in the length factor;
    // false for a missing record or a chain that returns to a placement already followed.
    bool placementMatrix(int placement, Matrix4x4& out) const;

    // The property sets of an object, in the order of the file's relations; the relations are
    // indexed by object once.
    struct ImportedProperty {
        std::string name, description;
        int type = kIfcText; // the drawing's value type
        int intValue = 0;
        double realValue = 0.0;
        std::string textValue;
    };
    struct ImportedPropertySet {
        std::string globalId, name, description;
        std::vector<ImportedProperty> properties;
    };
    std::vector<ImportedPropertySet> readObjectPropertySets(int object);
    std::vector<ImportedProperty> readSetProperties(const std::vector<int>& references) const;

    // Object classes that the import brings in: every class but the walls.
    static bool isImportableKind(int kind);

    // ---- into the drawing (the host's entity functions) ----
    // The aggregates first, each one block of the faces of all its parts; then every other
    // importable object. Returns the number of objects inserted.
    int importObjects(bool aggregatePass);
    struct ObjectTexts {
        std::string name, description, objectType;
    };
    // The faces of an object's Brep and surface-model bodies written into the open block; true
    // when it wrote a face. With `consume` the record is marked as imported (a part).
    bool importObjectGeometry(int number, const Matrix4x4& base, bool consume, ObjectTexts& texts);
    bool importFacetedBrep(const IfcEntityRecord& brep, const Matrix4x4& M);
    bool importSurfaceModel(const IfcEntityRecord& model, const Matrix4x4& M);
    bool importShellFaces(const IfcEntityRecord& shell, const Matrix4x4& M);
    // "IFC" and the name without blanks and the characters a layer name cannot hold, at most 20
    // characters in all.
    void setObjectLayerName(std::string_view name);
    const std::string& layerName() const { return layerName_; }
    // The INSERT of a block on "IFC_OGGETTI" with the object's data, placed by the user; false
    // when it was not inserted (the user cancelled, or the templates could not be opened).
    bool insertImportedObject(const std::string& blockName, int classCode, const ObjectTexts& texts,
                              const std::vector<ImportedPropertySet>& sets);

private:
    void advanceProgress();
    walls3d::FaceStore* faces_ = nullptr; // the faces of the block under way
    int facesWritten_ = 0;
    int progressCount_ = 0, progressPosition_ = 0;
    std::string layerName_ = "IFC";

    bool point(int number, double out[3]) const;
    bool direction(int number, double out[3]) const;

    double unitFactor_ = 1.0;
    double lengthFactor_ = 1.0;
    std::string text_;
    std::vector<IfcEntityRecord> records_; // in the order of the file
    std::unordered_map<int, std::uint32_t> index_;
    std::unordered_map<int, std::vector<int>> setsOfObject_; // set records by object, file order
    bool setsIndexed_ = false;
};

// File units in one centimetre for an SI prefix of the metre; an empty or unknown prefix is the
// metre itself.
double ifcPrefixFactor(std::string_view prefix);

void cmdIMPORTAIFC();
