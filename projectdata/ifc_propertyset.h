// The drawing's IFC property-set templates in memory: sets with their typed properties, as the
// settings object EDFX_IFCPROPERTYSET holds them and the object xdata refers to them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/resbuf.h"

// Value types of a property; the code is what the records and the files store.
enum IfcValueType : int {
    kIfcInteger = 0, // "INTERO"
    kIfcReal = 1,    // "REALE"
    kIfcText = 2,    // "TESTO"
    kIfcLogical = 3, // "LOGICO"
};

// "INTERO", "REALE", "TESTO", "LOGICO"; nullptr for any other code.
const char* ifcValueTypeName(int type);
// The code of a type text (compared without regard to case), or -1.
int ifcValueTypeFromName(std::string_view name);

struct IfcPropertyNode {
    std::string globalId;
    std::string name;
    std::string description;
    int type = kIfcInteger;
    int intValue = 0;
    double realValue = 0.0;
    std::string textValue; // empty unless the type is "TESTO"

    friend bool operator==(const IfcPropertyNode&, const IfcPropertyNode&) = default;
};

// A set owns its properties; copies are deep. Lists keep their order.
struct IfcPropertySetNode {
    std::string globalId;
    std::string name;
    std::string description;
    std::vector<IfcPropertyNode> properties;

    friend bool operator==(const IfcPropertySetNode&, const IfcPropertySetNode&) = default;
};

using IfcPropertySetList = std::vector<IfcPropertySetNode>;

// Fills a set with the three texts; no properties.
void initIfcPropertySetNode(IfcPropertySetNode& set, std::string_view globalId, std::string_view name,
                            std::string_view description);
// Fills a property with the texts and both numbers; the caller sets the type.
void initIfcPropertyNode(IfcPropertyNode& property, std::string_view globalId, std::string_view name,
                         std::string_view description, int intValue, double realValue, std::string_view textValue);
// Releases the set's texts and its whole property list.
void freeIfcPropertySetNode(IfcPropertySetNode& set);

// Name and description replaced; then by the type text: "TESTO" takes the value text, the other
// three empty the text value and read the number ("%d" or "%lf"; a value that is no number keeps
// the previous one). A type text that is none of the four leaves type and value alone.
void setIfcPropertyFromTexts(IfcPropertyNode& property, std::string_view name, std::string_view description,
                             std::string_view valueText, std::string_view typeText);

// ---- the element xdata "EDFX19IFC$_$PROPERTYSET-" ----------------------------------------------

inline constexpr const char* kAppIfcPropertySet = "EDFX19IFC$_$PROPERTYSET-";

// The head of a new element's xdata: (1001 application) (1070 class) (1000 text 1..3). The
// application is registered when the drawing lacks it. The caller owns the list.
resbuf* buildIfcPropertySetXdata(int classCode, std::string_view text1, std::string_view text2,
                                 std::string_view text3);

// Reads an element's xdata back: the class code (0 when the element has none), its three texts
// ("$" for an empty one) and its property sets, each a copy of its template in `templates`
// (matched by GlobalId without regard to case) with the stored values. Sets come in stored
// order, the properties of a set in the reverse of theirs; what the templates lack is dropped.
int readIfcPropertySetXdata(const ads_name ent, const IfcPropertySetList& templates, std::string& text1,
                            std::string& text2, std::string& text3, IfcPropertySetList& sets);
