/*
 * Converts IFC property sets between texts, nodes in memory and the xdata of an element. The
 * reader walks the resbuf list once with a single cursor: class code, up to three texts, then one
 * brace group per set holding an id followed by id and value pairs. Names, descriptions and types
 * come from the templates, while the xdata supplies ids and values. Sets are handed back as
 * copies, so they stay valid after the list is released.
 */
#include "projectdata/ifc_propertyset.h"

#include <cstring>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "projectdata/scan_number.h"

namespace {

// The position of a name is its IfcValueType code, so the order here must follow the enum.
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

// The type field is not touched: a node that is filled again keeps its former type until the
// caller sets one.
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

// Swapping with empty temporaries gives the memory back at once, whereas clear() would keep the
// capacity.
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
        // The type has already changed here, so a text that is no number leaves the new type with
        // the old number: realValue 2.5 stays 2.5 after "abc".
        if (scanLeadingReal(valueText, v)) property.realValue = v;
    } else {
        int v = 0;
        if (scanLeadingInt(valueText, v)) property.intValue = v;
    }
}

resbuf* buildIfcPropertySetXdata(int classCode, std::string_view text1, std::string_view text2,
                                 std::string_view text3)
{
    // A successful search returns a list that belongs to this function, so it is released even
    // though only its existence matters.
    if (resbuf* found = gcdbTblSearch("APPID", kAppIfcPropertySet, 0))
        odutRelRb(found);
    else
        gcdbRegApp(kAppIfcPropertySet);
    // A string_view need not end in a null character, so the texts are copied to get C strings for
    // the list builder.
    const std::string t1(text1), t2(text2), t3(text3);
    return odutBuildList(1001, kAppIfcPropertySet, 1070, classCode, 1000, t1.c_str(), 1000, t2.c_str(), 1000,
                         t3.c_str(), RTNONE);
}

namespace {

// The first match wins when ids repeat. The pointer refers into the templates and is valid only
// while that list is unchanged.
const IfcPropertySetNode* findTemplateSet(const IfcPropertySetList& templates, std::string_view id)
{
    for (const IfcPropertySetNode& s : templates)
        if (equalsNoCase(s.globalId, id)) return &s;
    return nullptr;
}

const IfcPropertyNode* findTemplateProperty(const IfcPropertySetNode& set, std::string_view id)
{
    for (const IfcPropertyNode& p : set.properties)
        if (equalsNoCase(p.globalId, id)) return &p;
    return nullptr;
}

// Accepts null and returns false for it, so callers can test the cursor at the end of the list.
bool isBrace(const resbuf* rb, const char* brace)
{
    return rb && rb->restype == 1002 && rb->resval.rstring && std::strcmp(rb->resval.rstring, brace) == 0;
}

// The stored value as the template's type reads it; a value of another kind keeps the template's.
void takeStoredValue(IfcPropertyNode& p, const resbuf* value)
{
    switch (p.type) {
    case kIfcInteger:
    // Logical values are stored like integers, in a 1070 item.
    case kIfcLogical:
        if (value->restype == 1070) p.intValue = value->resval.rint;
        break;
    case kIfcReal:
        if (value->restype == 1040) p.realValue = value->resval.rreal;
        break;
    case kIfcText:
        if (value->restype == 1000 && value->resval.rstring) p.textValue = value->resval.rstring;
        break;
    default:
        break;
    }
}

} // namespace

int readIfcPropertySetXdata(const ads_name ent, const IfcPropertySetList& templates, std::string& text1,
                            std::string& text2, std::string& text3, IfcPropertySetList& sets)
{
    // The defaults are set before the first return, so an element without xdata still gives "$"
    // texts and no sets.
    text1 = text2 = text3 = "$";
    sets.clear();
    resbuf* list = getEntityXdata(ent, kAppIfcPropertySet);
    if (!list) return 0;
    resbuf* rb = findXdataApp(list, kAppIfcPropertySet);
    resbuf* code = rb ? findResbufByCode(rb->rbnext, 1070) : nullptr;
    if (!code) {
        odutRelRb(list);
        return 0;
    }
    const int classCode = code->resval.rint;
    std::string* texts[] = {&text1, &text2, &text3};
    rb = code->rbnext;
    for (std::string* t : texts) {
        // A missing text stops the reading without consuming the item, so a brace found here is
        // still seen by the loop over the sets.
        if (!rb || rb->restype != 1000) break;
        if (rb->resval.rstring && *rb->resval.rstring) *t = rb->resval.rstring;
        rb = rb->rbnext;
    }
    for (; rb; rb = rb->rbnext) {
        if (!isBrace(rb, "{")) continue;
        // The item after the opening brace is the set's GlobalId.
        rb = rb->rbnext;
        const IfcPropertySetNode* tmpl =
            rb && rb->restype == 1000 && rb->resval.rstring ? findTemplateSet(templates, rb->resval.rstring) : nullptr;
        // A set without a template is skipped up to its closing brace, so its content is not taken
        // for another set. The outer loop then steps past that brace.
        if (!tmpl) {
            while (rb && !isBrace(rb, "}")) rb = rb->rbnext;
            // The list ended inside the group; continuing would make the loop header read rbnext
            // of a null pointer.
            if (!rb) break;
            continue;
        }
        IfcPropertySetNode set;
        initIfcPropertySetNode(set, tmpl->globalId, tmpl->name, tmpl->description);
        std::vector<IfcPropertyNode> reversed;
        // Each round takes two items: the body moves from the id to its value, and the loop header
        // moves past the value.
        for (rb = rb->rbnext; rb && !isBrace(rb, "}"); rb = rb->rbnext) {
            const resbuf* id = rb;
            const resbuf* value = rb->rbnext;
            // An id with no value ends the set. The properties read so far are kept, and the outer
            // loop goes on from the id.
            if (!value || isBrace(value, "}")) break;
            // The cursor moves to the value before any test can skip the pair; otherwise the value
            // would be read as the next id.
            rb = rb->rbnext;
            if (id->restype != 1000 || !id->resval.rstring) continue;
            const IfcPropertyNode* pt = findTemplateProperty(*tmpl, id->resval.rstring);
            if (!pt) continue;
            // The copy brings the template's type, which decides how the stored value is read, and
            // its default for a value of another kind.
            IfcPropertyNode p = *pt;
            takeStoredValue(p, value);
            reversed.push_back(std::move(p));
        }
        // Ids stored as A, B, C come out as C, B, A.
        set.properties.assign(reversed.rbegin(), reversed.rend());
        sets.push_back(std::move(set));
        // A set without its closing brace is still kept, but the cursor is null and must not be
        // advanced.
        if (!rb) break;
    }
    odutRelRb(list);
    return classCode;
}
