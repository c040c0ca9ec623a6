/*
 * Draws an interior dimension as a generated block insert, and rewrites the text of a host
 * dimension after its points have moved. insertDimensionObject loads an engine context with
 * length, decimals and unit factor, generates the block while the floor level setting holds the
 * wanted level, then writes the INSERT with its arguments as xdata. readDimensionObjectRecord
 * walks that xdata by position, so the order of the items must stay the same in both.
 * refreshDimensionTextOverride shares nothing with them: it measures the DIMENSION again and
 * modifies it only when the text differs. The service classes just forward to the free functions.
 */
#include "drafting/dimension_objects.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "parobj/parobj_generate.h"
#include "projectdata/dimchain_draw.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "rooms/room_tables.h"

namespace {

// The reserved variables a dimension definition draws from.
constexpr int kVarLength = 12040, kVarDecimals = 12041, kVarLengthFactor = 12042;
// The engine's mode for an object whose INSERT its caller writes.
constexpr int kDimensionObjectMode = 8;

void setReal(ParObjContext& c, int number, double value)
{
    setVariable(number, kVarReserved, 0, 'R', {}, value, {}, 0, 0, c.variables);
}

// The floor level setting held at a value while the object is generated, then given back.
class FloorLevelScope {
public:
    // held_ stays false when the setting can't be read or written; the destructor then leaves it
    // alone instead of writing back an old_ that was never read.
    explicit FloorLevelScope(double level)
    {
        held_ = getSetupReal(kSetupSQPAV, old_) && setSetupReal(kSetupSQPAV, level);
    }
    ~FloorLevelScope()
    {
        if (held_) setSetupReal(kSetupSQPAV, old_);
    }
    // Not copyable: a copy would give the level back while the original scope still relies on it.
    FloorLevelScope(const FloorLevelScope&) = delete;
    FloorLevelScope& operator=(const FloorLevelScope&) = delete;

private:
    double old_ = 0.0;
    bool held_ = false;
};

bool hasHeightCode(std::string_view text) { return text.find("\\H") != std::string_view::npos; }

} // namespace

// The symbol counts from 0 and the definitions from 1: symbol 0 gives "key_qd1", symbol 3 gives
// "key_qd4".
std::string dimensionDefinitionName(int symbol)
{
    char name[32];
    std::snprintf(name, sizeof name, "key_qd%d", symbol + 1);
    return name;
}

bool insertDimensionObject(const OdGePoint3d& point, double angle, double length, int decimals,
                           const std::string& definitionName, double level, int16_t style)
{
    std::unique_ptr<ParObjContext> engine = createParObjContext(definitionName);
    ParObjContext& c = *engine;
    c.askParametersAtPlacement = 1; // everything comes from the caller
    c.mode = kDimensionObjectMode;
    fillSystemVariables(c);
    setReal(c, kVarLength, length);
    setReal(c, kVarDecimals, decimals);
    // A factor of zero, or one that is not finite, would spoil the displayed length, so 1 takes
    // its place.
    const double factor = sysVarReal("DIMLFAC", 1.0);
    setReal(c, kVarLengthFactor, std::isfinite(factor) && factor != 0.0 ? factor : 1.0);
    c.pointPrompt.clear();
    c.insertionPoint[0] = point.x;
    c.insertionPoint[1] = point.y;
    c.insertionPoint[2] = point.z;
    c.rotation = angle;
    {
        // The inner block ends the scope right after generation, so the setting is back before the
        // INSERT is written or an error returns.
        FloorLevelScope floor(level);
        insertParObj(c, nullptr, nullptr, true);
    }
    // An empty block name is the sign that nothing was generated. The context is freed on each way
    // out.
    if (c.blockName.empty()) {
        freeParObjContext(engine);
        gcutPrintf(kMsgDimensionObjectFailed, definitionName.c_str());
        return false;
    }
    // The host accepts xdata only under a registered application name, so this comes before the
    // INSERT is written.
    gcdbRegApp(kAppQuoteInt);
    const double at[3] = {point.x, point.y, point.z};
    // The engine may have moved its own copy of the place: the object stands where it was asked.
    c.insertionPoint[0] = point.x;
    c.insertionPoint[1] = point.y;
    c.insertionPoint[2] = point.z;
    c.rotation = angle;
    resbuf* record = odutBuildList(1001, kAppQuoteInt, 1011, at, 1040, angle, 1040, length, 1070,
                                   static_cast<int16_t>(decimals), 1000, definitionName.c_str(), 1040, level, 1070,
                                   style, RTNONE);
    const std::string layer = c.insertLayer;
    const int written = writeGeneratedInsert(c, layer, record);
    freeParObjContext(engine);
    if (!written) {
        gcutPrintf(kMsgDimensionObjectFailed, definitionName.c_str());
        return false;
    }
    return true;
}

bool readDimensionObjectRecord(const ads_name entity, DimensionObjectRecord& r)
{
    OdRbList xd(getEntityXdata(entity, kAppQuoteInt));
    const resbuf* rb = findXdataApp(xd.get(), kAppQuoteInt);
    while (rb && rb->restype != 1011) rb = rb->rbnext;
    if (!rb) return false;
    // Cleared only once the point is found: without one, the caller's record is left untouched.
    r = {};
    r.point = OdGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
    // The items by their place after the point; a record cut short keeps what it has.
    static constexpr int kCodes[] = {1040, 1040, 1070, 1000, 1040, 1070};
    int step = 0;
    for (rb = rb->rbnext; rb && rb->restype != 1001 && step < 6; rb = rb->rbnext, ++step) {
        // An item of the wrong type ends the reading. At step 5 only the style is lacking, so the
        // record still counts; earlier it does not.
        if (rb->restype != kCodes[step]) return step >= 5;
        switch (step) {
        case 0: r.angle = rb->resval.rreal; break;
        case 1: r.length = rb->resval.rreal; break;
        case 2: r.decimals = rb->resval.rint; break;
        case 3: r.definitionName = rb->resval.rstring ? rb->resval.rstring : ""; break;
        case 4: r.level = rb->resval.rreal; break;
        case 5: r.style = rb->resval.rint; break;
        }
    }
    // A record that stops after the level leaves step at 5 and is valid with an empty style; one
    // that stops after the name leaves 4 and is refused.
    return step >= 5;
}

void refreshDimensionTextOverride(const ads_name dimension)
{
    OdRbList apps(odutBuildList(1001, "*", RTNONE));
    OdRbList list(gcdbEntGetX(dimension, apps.get()));
    resbuf* head = list.get();
    const resbuf* type = findResbufByCode(head, 0);
    if (!type || !type->resval.rstring || !equalsNoCase(type->resval.rstring, "DIMENSION")) return;
    const resbuf* p13 = findResbufByCode(head, 13);
    const resbuf* p14 = findResbufByCode(head, 14);
    const resbuf* styleName = findResbufByCode(head, 3);
    const resbuf* text = findResbufByCode(head, 1);
    if (!p13 || !p14 || !styleName || !styleName->resval.rstring || !text || !text->resval.rstring) return;
    const std::string override = text->resval.rstring;
    // An empty text or "<>" shows the measured value by itself, so it needs no rewriting. The
    // height code test also ensures that the find below has a match.
    if (override.empty() || equalsNoCase(override, "<>") || !hasHeightCode(override)) return;
    double superscriptHeight = 0.0;
    // Reads the number right after the first "\H": "\H2.5;" gives 2.5. Without a number the text
    // stays as it is.
    if (std::sscanf(override.c_str() + override.find("\\H"), "\\H%lf", &superscriptHeight) != 1) return;

    OdRbList style(gcdbTblSearch("DIMSTYLE", styleName->resval.rstring, 0));
    const resbuf* dimtxt = findResbufByCode(style.get(), 140);
    if (!dimtxt) return;
    const resbuf* dimscale = findResbufByCode(style.get(), 40);
    const double scale = dimscale ? dimscale->resval.rreal : 1.0;

    const resbuf* rotation = findResbufByCode(head, 50);
    if (!rotation) return;
    const double a = rotation->resval.rreal;
    const GeomPoint origin{0.0, 0.0, 0.0}, along{std::cos(a), std::sin(a), 0.0};
    // Both points are projected on the dimension's direction, because a rotated dimension measures
    // along it: at angle 0, points (1,5) and (4,9) give 3, not their distance of 5.
    const GeomPoint q1 = projectPointOnLine2d({p13->resval.rpoint[0], p13->resval.rpoint[1], 0.0}, origin, along);
    const GeomPoint q2 = projectPointOnLine2d({p14->resval.rpoint[0], p14->resval.rpoint[1], 0.0}, origin, along);
    double rounded = 0.0;
    std::string superscript, fresh;
    roundDimensionValue(getDistance2d(q1, q2), rounded, superscript);
    formatDimensionText(dimtxt->resval.rreal * scale, rounded, superscript, fresh, superscriptHeight);
    if (fresh == override) return;
    // release hands the list over to the replacement, and the list that comes back is owned again.
    list = OdRbList(replaceResbufItem(list.release(), 1, fresh));
    gcdbEntMod(list.get());
}

void DimensionTextServiceImpl::refreshDimensionTextOverride(const ads_name dimension)
{
    ::refreshDimensionTextOverride(dimension);
}

bool InternalDimensionServiceImpl::insertDimensionObject(const OdGePoint3d& point, double angle, double length,
                                                         int16_t decimals, const std::string& name, double level,
                                                         int16_t style)
{
    return ::insertDimensionObject(point, angle, length, decimals, name, level, style);
}
