/*
 * Holds the numbered variables and fixed points of one parametric object's working record and
 * governs that record's life. createParObjContext makes it, fillSystemVariables and
 * setLabelVariables turn drawing settings into reserved variables through setVariable, and
 * freeParObjContext applies what is pending and destroys it. Each of the two fills takes its
 * settings items from one SetupSnapshot. The fixed-point functions share the record's linked list
 * and its 1-based activeFixedPoint.
 */
#include "parobj/context.h"

#include <array>
#include <cmath>
#include <ctime>
#include <numbers>

#include "common/geom.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

ParObjVariable* ParObjVariableList::find(int number)
{
    auto it = index_.find(number);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

const ParObjVariable* ParObjVariableList::find(int number) const
{
    auto it = index_.find(number);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

// The index entry is the position the new node is about to get, so it is written before the node
// is added. A number already present would have its entry moved to the new node while the old node
// stayed in the walk; setVariable therefore looks the number up first.
ParObjVariable& ParObjVariableList::append(int number)
{
    index_[number] = nodes_.size();
    ParObjVariable& v = nodes_.emplace_back();
    v.number = number;
    return v;
}

void ParObjVariableList::clear()
{
    nodes_.clear();
    index_.clear();
}

ParObjContext::~ParObjContext() { freeVertexList(fixedPoints); }

namespace {

// The settings items as one open of EDFX_SETUP gives them; the built-in defaults without a
// drawing.
class SetupSnapshot {
public:
    SetupSnapshot()
    {
        // The defaults go in first and the object's items over them, so an item the object lacks
        // keeps its built-in value.
        fillSetupDefaults(items_);
        if (EDFX_SETUP* setup = openSetupObject(true)) {
            for (int i = 0; i < kSetupItemCount; ++i)
                if (const SetupItem* item = setup->item(i)) items_[static_cast<std::size_t>(i)] = *item;
            setup->close();
        }
    }
    // Integer and real items as a number.
    double number(int index) const
    {
        const SetupItem& item = items_[static_cast<std::size_t>(index)];
        if (item.typeCode() == kSetupShort) return item.shortValue();
        if (item.typeCode() == kSetupReal) return item.real();
        return 0.0;
    }
    int integer(int index) const { return static_cast<int>(number(index)); }
    const std::string& text(int index) const { return items_[static_cast<std::size_t>(index)].text(); }

private:
    std::array<SetupItem, kSetupItemCount> items_;
};

bool readSetupFlag(int index)
{
    int16_t v = 0;
    return getSetupShort(index, v) && v > 0;
}

void reservedNumber(ParObjContext& c, int number, double value, uint8_t scaled = 0)
{
    setVariable(number, kVarReserved, 0, 'R', {}, value, {}, scaled, 0, c.variables);
}

void reservedText(ParObjContext& c, int number, std::string_view text)
{
    setVariable(number, kVarReserved, 0, 'S', {}, 0.0, text, 0, 0, c.variables);
}

std::string todayText()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y", &tm);
    return buf;
}

} // namespace

double parObjUnitFactor()
{
    double f = 1.0;
    // The form !(f > 0.0) also catches a NaN, which f <= 0.0 would let through.
    if (!getSetupReal(kSetupSFTMTCM, f) || !(f > 0.0)) f = 1.0;
    return f;
}

std::unique_ptr<ParObjContext> createParObjContext(std::string_view definitionName)
{
    auto c = std::make_unique<ParObjContext>();
    c->definitionName = std::string(definitionName);
    if (startsWithNoCase(definitionName, "TC")) c->layerDefinitionFile = "TCLAYERC.DEF";
    c->only3D = readSetupFlag(134);
    c->freeOpenings = readSetupFlag(279);
    c->openingCodePrefix = readSetupFlag(280);
    return c;
}

// Pending layers are applied and the file is closed while the record still owns them. The caller's
// pointer is null afterwards even when the result is false, so a failed write cannot be tried
// again through it.
bool freeParObjContext(std::unique_ptr<ParObjContext>& context)
{
    if (!context) return true;
    if (!context->pendingLayers.empty()) applyLayerSpecs(context->pendingLayers);
    bool ok = true;
    if (context->definitionFile) ok = closeDefinitionFile(*context->definitionFile);
    context.reset();
    return ok;
}

void setReservedValue(ParObjContext& context, int number, double value)
{
    // An existing variable gets only the new number; its text and scaled flag stay, whereas
    // setVariable would rewrite them.
    if (ParObjVariable* v = context.variables.find(number))
        v->value = value;
    else
        setVariable(number, kVarReserved, 0, 'R', {}, value, {}, 0, 0, context.variables);
}

ParObjVariable& setVariable(int number, int16_t kind, uint8_t main, char type, std::string_view description,
                            double value, std::string_view text, uint8_t scaled, uint8_t traced,
                            ParObjVariableList& list)
{
    // A known number is overwritten in place and keeps its rank in the walk, so filling twice adds
    // no duplicates. A new one goes to the end, which makes the order of the calls the order of
    // the list.
    ParObjVariable* v = list.find(number);
    if (!v) v = &list.append(number);
    v->kind = kind;
    v->main = main;
    v->type = type;
    v->description = std::string(description);
    v->value = value;
    v->text = std::string(text);
    v->scaled = scaled;
    v->traced = traced;
    v->sourceNumber = -1;
    return *v;
}

const ParObjVariable* getVariableValue(int number, double& outValue, std::string& outText,
                                       const ParObjVariableList& list)
{
    const ParObjVariable* v = list.find(number);
    // Both outputs are written even for a missing variable, so only the returned pointer tells it
    // from one that holds 0 and an empty text.
    outValue = v ? v->value : 0.0;
    outText = v ? v->text : std::string();
    return v;
}

ParObjVariable* findVariable(int number, ParObjVariableList& list) { return list.find(number); }
const ParObjVariable* findVariable(int number, const ParObjVariableList& list) { return list.find(number); }
void freeVariableList(ParObjVariableList& list) { list.clear(); }

void fillSystemVariables(ParObjContext& c)
{
    reservedText(c, 11031, sysVarString("DWGNAME"));
    reservedText(c, 11033, sysVarString("DWGPREFIX"));
    reservedText(c, 11032, todayText());

    const SetupSnapshot s;
    reservedText(c, 10009, s.text(342));
    reservedText(c, 2, s.text(111));
    reservedNumber(c, 7, s.number(kSetupSFTMTCM));
    // One item carries two values: 21 gives variable 9 the last digit, 1, and variable 11009 the
    // rest, 2.
    const int align = s.integer(25);
    reservedNumber(c, 9, align % 10);
    reservedNumber(c, 11009, align / 10);
    reservedNumber(c, 15, std::numbers::pi);
    for (int n : {28, 16, 30, 5001, 5555}) reservedNumber(c, n, 0.0);
    reservedNumber(c, 32, s.number(20));
    reservedNumber(c, 10000, s.number(kSetupSFATSCALA));
    const int sections = s.integer(kSetupCALC_INT_SEZ);
    // Each tested bit becomes a 0 or 1 variable of its own. With sections = 20, which is 16 + 4,
    // variables 10002 and 10004 become 1 and 10001, 10003 and 10005 become 0.
    const int bits[5] = {2, 4, 8, 16, 64};
    for (int i = 0; i < 5; ++i) reservedNumber(c, 10001 + i, (sections & bits[i]) ? 1.0 : 0.0);
    // Variable number, settings item, scaled.
    struct FromItem {
        int number, item;
        uint8_t scaled;
    };
    static constexpr FromItem kItems[] = {
        {11010, 18, 0},  {11011, 17, 0},  {25, 22, 0},     {11025, 24, 0},   {27, 21, 0},
        {11027, 23, 0},  {-1, -1, 0},     {11028, 178, 0}, {11100, 117, 0},  {11101, 116, 0},
        {11108, 294, 0}, {11109, 295, 0}, {11634, 367, 0}, {11635, 351, 0},  {11636, 350, 0},
        {11637, 349, 0}, {11638, 354, 1}, {11801, 353, 0}, {11802, 352, 0},  {11645, 357, 0},
        {11646, 356, 0}, {11647, 355, 0}, {11648, 361, 1}, {11811, 360, 0},  {11812, 358, 0},
        {11813, 359, 0}, {10006, 341, 0}, {11655, 363, 0}, {11656, 365, 1},  {11657, 364, 0},
        {11658, 366, 0}, {11659, 362, 0}, {10011, 368, 0},
    };
    for (const FromItem& f : kItems) {
        // The row with -1 puts text variable 11030 between 11027 and 11028. This test must precede
        // the item lookup, since -1 would index outside the items array.
        if (f.number < 0) {
            reservedText(c, 11030, "0"); // its place in the order
            continue;
        }
        reservedNumber(c, f.number, s.number(f.item), f.scaled);
    }
    reservedNumber(c, 17, getPrintScaleFactor(1));
    reservedNumber(c, 26, getPrintScaleFactor(3));
    reservedNumber(c, 11026, getPrintScaleFactor(2));
    reservedText(c, 11035, formatRealTrimmed(s.number(kSetupSQPAV)));
}

void setLabelVariables(ParObjContext& c, std::string_view labelText)
{
    const SetupSnapshot s;
    reservedText(c, 41, labelText);
    reservedNumber(c, 45, s.number(16));
    reservedNumber(c, 47, s.number(kSetupSRAPPORTO_UM));
    reservedNumber(c, 48, getPrintScaleFactor(4));
    reservedText(c, 49, s.text(113));
    reservedText(c, 50, s.text(114));
}

// A position of 1 or below gives the first point. Kind 0 is also a real kind, so the result alone
// does not show whether a point was found.
int getActiveFixedPoint(const ParObjContext& c, double* outPoint)
{
    const VertexNode* n = c.fixedPoints;
    for (int i = 1; n && i < c.activeFixedPoint; ++i) n = n->next;
    if (!n) {
        outPoint[0] = outPoint[1] = outPoint[2] = 0.0;
        return 0;
    }
    outPoint[0] = n->x;
    outPoint[1] = n->y;
    outPoint[2] = n->z;
    return n->index;
}

void cycleFixedPoint(const double* currentPoint, ParObjContext& c, double* outPoint, int family)
{
    // Starting from a copy of the current point means that, when no other point qualifies, the
    // caller stays where it is and activeFixedPoint does not change.
    outPoint[0] = currentPoint[0];
    outPoint[1] = currentPoint[1];
    outPoint[2] = currentPoint[2];
    const int count = countListNodes(c.fixedPoints);
    if (count == 0) return;
    // A family below 2 steps through kinds 0 and 1, any other through kinds 2 and 3.
    auto accepted = [family](int kind) { return family < 2 ? (kind == 0 || kind == 1) : (kind == 2 || kind == 3); };
    const int active = c.activeFixedPoint < 1 ? 1 : c.activeFixedPoint;
    // Positions after the active one, then once more from the first.
    int start = active >= count ? 1 : active + 1;
    std::vector<const VertexNode*> nodes;
    for (const VertexNode* n = c.fixedPoints; n; n = n->next) nodes.push_back(n);
    // With 4 points and position 3 active, start is 4 and the positions tried are 4, 1, 2, 3. Each
    // position is tried once, so the loop ends even when none is accepted.
    for (int step = 0; step < count; ++step) {
        const int pos = (start - 1 + step) % count + 1;
        const VertexNode* n = nodes[static_cast<std::size_t>(pos - 1)];
        if (!accepted(n->index)) continue;
        const bool same = std::fabs(n->x - currentPoint[0]) < gTolerance && std::fabs(n->y - currentPoint[1]) < gTolerance &&
                          std::fabs(n->z - currentPoint[2]) < gTolerance;
        // A point on the current one within gTolerance on all three axes is passed over, as
        // choosing it would move nothing.
        if (same) continue;
        c.activeFixedPoint = pos;
        outPoint[0] = n->x;
        outPoint[1] = n->y;
        outPoint[2] = n->z;
        return;
    }
}

// Requests 1 and 2 look for kinds 3 and 0 and answer with the other of the two when there is none;
// outPoint and the active position are written only when a point is found. Requests 0 and 3 give 1
// and 2 without looking at the list.
int selectFixedPointByKind(ParObjContext& c, double* outPoint, int request)
{
    auto firstOfKind = [&](int kind) -> bool {
        int pos = 1;
        for (const VertexNode* n = c.fixedPoints; n; n = n->next, ++pos) {
            if (n->index != kind) continue;
            outPoint[0] = n->x;
            outPoint[1] = n->y;
            outPoint[2] = n->z;
            c.activeFixedPoint = pos;
            return true;
        }
        return false;
    };
    switch (request) {
    case 0:
        return 1;
    case 1:
        return firstOfKind(3) ? 3 : 0;
    case 2:
        return firstOfKind(0) ? 0 : 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}
