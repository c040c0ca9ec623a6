#include "projectdata/ifc_propertyset.h"

#include "common/textline.h"
#include "projectdata/scan_number.h"

namespace {

constexpr const char* kTypeNames[] = {"INTERO", "REALE", "TESTO", "LOGICO"};

} // namespace

const char* ifcValueTypeName(int type)
{
    if (type < 0 || type > 3) return nullptr;
    return kTypeNames[type];
}

int ifcValueTypeFromName(std::string_view name)
{
    for (int i = 0; i < 4; ++i)
        if (equalsNoCase(name, kTypeNames[i])) return i;
    return -1;
}

void initIfcPropertySetNode(IfcPropertySetNode& set, std::string_view globalId, std::string_view name,
                            std::string_view description)
{
    set.globalId.assign(globalId);
    set.name.assign(name);
    set.description.assign(description);
    set.properties.clear();
}

void initIfcPropertyNode(IfcPropertyNode& property, std::string_view globalId, std::string_view name,
                         std::string_view description, int intValue, double realValue, std::string_view textValue)
{
    property.globalId.assign(globalId);
    property.name.assign(name);
    property.description.assign(description);
    property.intValue = intValue;
    property.realValue = realValue;
    property.textValue.assign(textValue);
}

void freeIfcPropertySetNode(IfcPropertySetNode& set)
{
    std::string().swap(set.globalId);
    std::string().swap(set.name);
    std::string().swap(set.description);
    std::vector<IfcPropertyNode>().swap(set.properties);
}

void setIfcPropertyFromTexts(IfcPropertyNode& property, std::string_view name, std::string_view description,
                             std::string_view valueText, std::string_view typeText)
{
    property.name.assign(name);
    property.description.assign(description);
    int type = ifcValueTypeFromName(typeText);
    if (type == kIfcText) {
        property.type = kIfcText;
        property.textValue.assign(valueText);
        return;
    }
    property.textValue.clear();
    if (type < 0) return;
    property.type = type;
    if (type == kIfcReal) {
        double v = 0.0;
        if (scanLeadingReal(valueText, v)) property.realValue = v;
    } else {
        int v = 0;
        if (scanLeadingInt(valueText, v)) property.intValue = v;
    }
}
