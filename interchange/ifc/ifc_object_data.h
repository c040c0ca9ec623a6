// The IFC data of one object as its xdata EDFX19IFC$_$PROPERTYSET- holds it: the head (class
// code, name, description, type text) and set groups, read through the templates and rewritten
// in place, the other applications' xdata left as they are.
#pragma once

#include <string>
#include <vector>

#include "db/resbuf.h"
#include "projectdata/ifc_propertyset.h"

struct IfcObjectData {
    int classCode = 0;
    std::string name, description, objectType;
    std::vector<std::string> setIds;  // the GlobalIds of its groups, empty ones left out
    IfcPropertySetList sets;          // the groups whose set the templates hold, with its values
};
// False when the entity carries no IFC data (no application or no class code).
bool readIfcObjectSets(const ads_name ent, const IfcPropertySetList& templates, IfcObjectData& out);
// The head replaced (or added), the groups kept.
void writeIfcObjectHead(const ads_name ent, int classCode, const std::string& name, const std::string& description,
                        const std::string& objectType);
// Every group replaced by one per set with its values, the set last in the list first.
void replaceIfcObjectSets(const ads_name ent, const IfcPropertySetList& sets);
// The first group of the set's GlobalId replaced by the set's values, at the end of the groups.
void updateIfcObjectSet(const ads_name ent, const IfcPropertySetNode& set);
