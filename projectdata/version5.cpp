/*
 * Turns the settings that a version 5 drawing keeps as xdata on INSERT entities into the current
 * settings objects. convertVersion5Drawing drives it: with the setup object open it renames
 * layers, trims roof texts, copies the records out, erases their inserts and then converts each
 * copy. A record is a fixed run of items taken by position, mapped to settings by a table,
 * followed by named sections with print scales, storeys, generation lists and descriptions.
 * Descriptions from all records gather in one structure and are written last, on a carrier insert.
 */
#include "projectdata/version5.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/carrier_insert.h"
#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/scan_number.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

namespace {

const char* const kAppRoofPitch = "EDFX5$_$VFALDA-";
constexpr int kFixedItems = 112;

// How an item of the fixed part is read.
enum class Src : uint8_t { Unused, Real, Text, TextInt, Short, Point };

// The row's place in the table is the item's number less one, so a row may not be dropped or moved
// even when it is unused. The second target serves an item that feeds two settings, as item 47
// does with 69 and 70.
struct FixedItem {
    Src src;
    int target; // settings item; -1 none (items 1, 2, 49 are taken by the conversion itself)
    int target2 = -1;
};

// Items 1 to 112 of the legacy record, in order.
constexpr std::array<FixedItem, kFixedItems> kFixed = {{
    {Src::Real, -1},         {Src::Real, -1},        {Src::Unused, -1},       {Src::TextInt, 6},   // 1-4
    {Src::TextInt, 7},       {Src::Text, 10},        {Src::TextInt, 11},      {Src::TextInt, 12},  // 5-8
    {Src::Real, 13},         {Src::Real, 5},         {Src::Real, 14},         {Src::Real, 15},     // 9-12
    {Src::Short, 20},        {Src::Real, 21},        {Src::TextInt, 95},      {Src::Text, 99},     // 13-16
    {Src::Unused, -1},       {Src::Real, 32},        {Src::Real, 41},         {Src::Real, 33},     // 17-20
    {Src::TextInt, 37},      {Src::TextInt, 38},     {Src::Text, 34},         {Src::Text, 39},     // 21-24
    {Src::Unused, -1},       {Src::TextInt, 8},      {Src::TextInt, 42},      {Src::Real, 35},     // 25-28
    {Src::Real, 43},         {Src::Real, 44},        {Src::Real, 45},         {Src::Real, 46},     // 29-32
    {Src::Unused, -1},       {Src::Text, 56},        {Src::Unused, -1},       {Src::Unused, -1},   // 33-36
    {Src::Text, 68},         {Src::Unused, -1},      {Src::Unused, -1},       {Src::Unused, -1},   // 37-40
    {Src::Unused, -1},       {Src::Real, 106},       {Src::Real, 72},         {Src::Text, 73},     // 41-44
    {Src::Short, 74},        {Src::Unused, -1},      {Src::Real, 69, 70},     {Src::TextInt, 71},  // 45-48
    {Src::Real, -1},         {Src::TextInt, 78},     {Src::TextInt, 79},      {Src::Short, 80},    // 49-52
    {Src::Text, 19},         {Src::Text, 101},       {Src::Short, 102},       {Src::Real, 104},    // 53-56
    {Src::Real, 105},        {Src::Short, 16},       {Src::Real, 107},        {Src::Text, 100},    // 57-60
    {Src::Unused, -1},       {Src::Real, 108},       {Src::Real, 58},         {Src::Real, 59},     // 61-64
    {Src::Text, 57},         {Src::Text, 60},        {Src::Real, 61},         {Src::Real, 62},     // 65-68
    {Src::Real, 63},         {Src::Unused, -1},      {Src::Real, 29},         {Src::Unused, -1},   // 69-72
    {Src::Real, 30},         {Src::Real, 84},        {Src::Real, 4},          {Src::Real, 85},     // 73-76
    {Src::Real, 86},         {Src::Unused, -1},      {Src::Real, 22},         {Src::TextInt, 9},   // 77-80
    {Src::Real, 17},         {Src::Real, 18},        {Src::Real, 50},         {Src::TextInt, 51},  // 81-84
    {Src::TextInt, 52},      {Src::Real, 53},        {Src::Real, 54},         {Src::Real, 55},     // 85-88
    {Src::TextInt, 36},      {Src::Point, 96},       {Src::Real, 97},         {Src::Unused, -1},   // 89-92
    {Src::Unused, -1},       {Src::Real, 26},        {Src::Real, 27},         {Src::Real, 28},     // 93-96
    {Src::Point, 103},       {Src::Text, 98},        {Src::Text, 109},        {Src::Short, 110},   // 97-100
    {Src::Text, 64},         {Src::Text, 65},        {Src::Real, 66},         {Src::Real, 67},     // 101-104
    {Src::Real, 87},         {Src::Real, 88},        {Src::Real, 89},         {Src::Real, 90},     // 105-108
    {Src::Real, 91},         {Src::Text, 92},        {Src::Short, 93},        {Src::Short, 3},     // 109-112
}};

// Unused accepts every type, so such an item holds its place without ending the valid run. Text
// and TextInt test alike: the conversion to a number is chosen later, from the type of the
// setting.
bool hasSourceType(const resbuf* rb, Src src)
{
    switch (src) {
    case Src::Unused:
        return true;
    case Src::Real:
        return rb->restype == 1040;
    case Src::Text:
    case Src::TextInt:
        return rb->restype == 1000;
    case Src::Short:
        return rb->restype == 1070;
    case Src::Point:
        return rb->restype == 1010;
    }
    return false;
}

// A string item may hold a null pointer; it then reads as empty text, so callers can compare and
// scan it directly.
const char* textOf(const resbuf* rb) { return rb->resval.rstring ? rb->resval.rstring : ""; }

// Text without a leading number counts as 0, which for a print scale means that the row is not
// added.
int leadingInt(const char* text)
{
    int v = 0;
    return scanLeadingInt(text, v) ? v : 0;
}

// An item stored with the type its settings item has, whatever the legacy record used for it:
// a text becomes its leading number where the item is an integer, an integer its decimal text
// where the item is a text.
void storeItem(EDFX_SETUP* setup, int target, const resbuf* rb)
{
    SetupItem* item = setup->itemForWrite(target);
    if (!item) return;
    // A pairing without a branch, such as a text for a real setting, leaves the setting at its
    // present value. Numbers bound for a short are clamped before the cast, so the text "40000" is
    // stored as 32767 instead of wrapping to a negative value.
    switch (item->typeCode()) {
    case kSetupShort:
        if (rb->restype == 1000)
            item->setShort(static_cast<int16_t>(std::clamp(leadingInt(textOf(rb)), -32768, 32767)));
        else if (rb->restype == 1070)
            item->setShort(rb->resval.rint);
        else if (rb->restype == 1040)
            item->setShort(static_cast<int16_t>(std::clamp(rb->resval.rreal, -32768.0, 32767.0)));
        break;
    case kSetupReal:
        if (rb->restype == 1040)
            item->setReal(rb->resval.rreal);
        else if (rb->restype == 1070)
            item->setReal(rb->resval.rint);
        break;
    case kSetupText:
        if (rb->restype == 1000)
            item->setText(textOf(rb));
        else if (rb->restype == 1070)
            item->setText(std::to_string(rb->resval.rint));
        break;
    case kSetupPoint:
        if (rb->restype == 1010)
            item->setPoint(SetupPoint{rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]});
        break;
    default:
        break;
    }
}

// The storey at exactly `level` takes the height; otherwise one is appended.
void setStoreyHeight(double level, double height)
{
    // The table is opened and closed within each call, so callers must not hold it open
    // themselves. An existing storey changes only its height and keeps its layers and on flag; a
    // new one starts switched on with no marcapiano. The comparison is exact: levels 270 and
    // 270.001 are two storeys.
    EDFX_PIANI* piani = openPianiObject(false);
    if (!piani) return;
    AAR_PIANI& storeys = piani->storeysForWrite();
    auto it = std::find_if(storeys.begin(), storeys.end(), [&](const AA_PIANO& s) { return s.level == level; });
    if (it != storeys.end()) {
        it->height = height;
    } else {
        AA_PIANO s;
        s.level = level;
        s.height = height;
        s.on = 1;
        s.marcapiano = 0;
        storeys.push_back(s);
    }
    piani->close();
}

// Length of the number "%lf" reads at the start of the text (0 when none).
std::size_t numberLength(std::string_view t)
{
    // Needed because scanLeadingReal reports the value but not where it stopped. For "270 300" the
    // result is 3; leading blanks and the sign are counted in.
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t digitsFrom = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i < t.size() && t[i] == '.') ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == digitsFrom) return 0;
    // An exponent belongs to the number only when a digit follows it: "2e+3 5" gives 4, while "2e+
    // 5" gives 1 and leaves the "e" outside.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
            while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
            i = j;
        }
    }
    return i;
}

// "%lf %lf": a level and a height.
bool readTwoNumbers(std::string_view text, double& a, double& b)
{
    // In "270 300" the second scan starts at the blank after 270. On false the first output may
    // already be written, so callers must look at the result before using either value.
    if (!scanLeadingReal(text, a)) return false;
    const std::size_t n = numberLength(text);
    return n > 0 && scanLeadingReal(text.substr(n), b);
}

// The values index the marker names in sectionNamed and set the order in which they are tried.
// kNone has to be -1 so that a search "after" it starts with the first name.
enum Section { kNone = -1, kScale, kStoreys, kGenerate, kExclude, kDescriptions };

// Compares only the start of the text, because a marker may carry a number directly behind its
// name. Only sections later than `after` are tried, so after kDescriptions nothing can match. A
// null item or one that is not text gives kNone.
Section sectionNamed(const resbuf* rb, Section after)
{
    static const char* const names[] = {"___FFSS_INIT", "___INIT_APIANI", "___INIT_GRGEN", "___INIT_GRNOGEN",
                                        "___COMP_INITART"};
    if (!rb || rb->restype != 1000) return kNone;
    const std::string_view t = textOf(rb);
    for (int s = after + 1; s <= kDescriptions; ++s) {
        const std::string_view n = names[s];
        if (t.size() >= n.size() && equalsNoCase(t.substr(0, n.size()), n)) return static_cast<Section>(s);
    }
    return kNone;
}

// Unlike the section markers, end markers must match over their whole length, though still without
// regard to case.
bool isText(const resbuf* rb, std::string_view text)
{
    return rb && rb->restype == 1000 && equalsNoCase(textOf(rb), text);
}

// Opens and closes the object for each text. A text already found in the chosen list is not added
// again, so several records may name the same group.
void addGenGruppo(bool generate, const char* text)
{
    EDFX_GENGRUPPO* g = openGenGruppoObject();
    if (!g) return;
    std::vector<std::string>& list = generate ? g->generateForWrite() : g->excludeForWrite();
    if (findStringInArray(list, text) < 0) list.emplace_back(text);
    g->close();
}

// Maps the seven reals of a scale section onto the ten factors of a row. Item 49 fills both
// factors 2 and 3, and factor 7 is computed: scale 50 with unit 1 gives 50 x 0.1 x 1 = 5. A row of
// the same scale is replaced whole, so the last one read wins.
void addScaleRow(int scale, const double r[7], double item49, double unit)
{
    EDFX_FSCALA* f = openFscalaObject(false);
    if (!f) return;
    AA_FSCALA row;
    row.scale = scale;
    row.factors = {r[6], r[0], item49, item49, r[1], r[2], r[3], scale * 0.1 * unit, r[5], unit};
    AAR_FSCALA& table = f->tableForWrite();
    auto it = std::find_if(table.begin(), table.end(), [&](const AA_FSCALA& s) { return s.scale == scale; });
    if (it != table.end())
        *it = row;
    else
        table.push_back(row);
    f->close();
}

// One list for each description number from 0 to 3. The texts are copied into strings, so they
// stay valid after the record lists are released.
struct Descriptions {
    std::array<std::vector<std::string>, 4> lists;
    bool empty() const
    {
        return std::all_of(lists.begin(), lists.end(), [](const auto& l) { return l.empty(); });
    }
};

// Walks the sections after the fixed part; `rb` is the first item after item 112.
void readSections(const resbuf* rb, double item49, double unit, Descriptions& descriptions)
{
    // An item that opens no known section is stepped over, so foreign data between sections does
    // not stop the walk.
    while (rb) {
        Section s = sectionNamed(rb, kNone);
        if (s == kNone) {
            rb = rb->rbnext;
            continue;
        }
        // Each section ends at some item; the walk goes on from there, trying the sections that
        // come later in the table first.
        for (;;) {
            const resbuf* name = rb;
            switch (s) {
            case kScale: {
                // The scale stands directly behind the marker: "___FFSS_INIT50" gives 50. Stepping
                // past the marker's length stays inside the text because sectionNamed has matched
                // that many characters.
                const int n = leadingInt(textOf(name) + std::strlen("___FFSS_INIT"));
                rb = name->rbnext;
                double r[7];
                int got = 0;
                while (got < 7 && rb && rb->restype == 1040) {
                    r[got++] = rb->resval.rreal;
                    rb = rb->rbnext;
                }
                // A section with fewer than seven reals in a row, or without a scale number, adds
                // nothing; `rb` then rests on the first item that was not taken.
                if (got == 7 && n != 0) addScaleRow(n, r, item49, unit);
                break;
            }
            case kStoreys:
                for (rb = name->rbnext; rb && rb->restype == 1000; rb = rb->rbnext) {
                    double level = 0.0, height = 0.0;
                    // The list has no end marker of its own here: the first text that is not two
                    // numbers ends it and stays current, so that it can be tried as the next
                    // section's name. A text "270 300" sets the storey at 270 to height 300.
                    if (!readTwoNumbers(textOf(rb), level, height)) break;
                    setStoreyHeight(level, height);
                }
                break;
            case kGenerate:
            case kExclude: {
                // Until the end marker each text counts as an entry, even one that looks like a
                // section name. An item of another type or the end of the list also stops the
                // loop.
                const char* end = s == kGenerate ? "END___INIT_GRGEN" : "END___INIT_GRNOGEN";
                for (rb = name->rbnext; rb && rb->restype == 1000 && !isText(rb, end); rb = rb->rbnext)
                    addGenGruppo(s == kGenerate, textOf(rb));
                break;
            }
            case kDescriptions: {
                int k = -1;
                // The number behind the marker picks the list, so "___COMP_INITART2" fills list 2.
                // With no number, or one outside 0 to 3, the texts are still walked over but none
                // is kept; empty texts are dropped too.
                if (!scanLeadingInt(textOf(name) + std::strlen("___COMP_INITART"), k)) k = -1;
                for (rb = name->rbnext; rb && rb->restype == 1000 && !isText(rb, "END___COMP_INITART");
                     rb = rb->rbnext)
                    if (k >= 0 && k <= 3 && *textOf(rb))
                        descriptions.lists[k].emplace_back(textOf(rb));
                if (rb && isText(rb, "END___COMP_INITART")) rb = rb->rbnext;
                break;
            }
            default:
                break;
            }
            s = sectionNamed(rb, s);
            if (s == kNone) break;
        }
        if (rb) rb = rb->rbnext;
    }
}

// One legacy record: the fixed part into EDFX_SETUP (open for write) and the storey of item 1,
// then its sections.
void convertRecord(EDFX_SETUP* setup, const resbuf* app, Descriptions& descriptions)
{
    // Indexed from 1 to agree with the item numbers of the table, so entry 0 stays null. When the
    // loop ends with all 112 items read, `rb` is the first item of the sections.
    std::array<const resbuf*, kFixedItems + 1> at{};
    const resbuf* rb = app->rbnext;
    int count = 0;
    for (; rb && count < kFixedItems; rb = rb->rbnext) at[++count] = rb;
    // Items are taken by position until one has an unexpected type or the record ends.
    int valid = 0;
    while (valid < count && hasSourceType(at[valid + 1], kFixed[valid].src)) ++valid;
    // `valid` counts the leading items of the expected type. If item 6 has the wrong type it is 5:
    // items 4 and 5 are still stored and all later settings keep their values. Level and height
    // are therefore read only when `valid` reaches them.
    if (valid >= 1) {
        const double level = at[1]->resval.rreal;
        if (SetupItem* sqpav = setup->itemForWrite(kSetupSQPAV)) sqpav->setReal(level);
        setHostElevation(level);
        if (valid >= 2) setStoreyHeight(level, at[2]->resval.rreal);
    }
    // Starts at 4 because items 1 and 2 are handled above and item 3 is unused. Rows without a
    // target, item 49 among them, are skipped here.
    for (int n = 4; n <= valid; ++n) {
        const FixedItem& f = kFixed[n - 1];
        if (f.target < 0) continue;
        storeItem(setup, f.target, at[n]);
        if (f.target2 >= 0) storeItem(setup, f.target2, at[n]);
    }
    // Tests the number of items present, not the valid run: a wrong type in the fixed part does
    // not keep the sections from being read, but a record too short to reach them ends here.
    if (count < kFixedItems) return;
    const double item49 = valid >= 49 ? at[49]->resval.rreal : 0.0;
    // Item 10 is used only when the valid run reaches it; otherwise the unit already held in the
    // settings is taken, and 0 remains when that item is missing.
    double unit = 0.0;
    if (valid >= 10)
        unit = at[10]->resval.rreal;
    else if (const SetupItem* u = setup->item(kSetupSFTMTCM))
        unit = u->real();
    readSections(rb, item49, unit, descriptions);
}

// The application name has to be registered before xdata can be attached under it. The search
// result serves only as proof that the name exists and is released at once.
void writeDescriptions(const Descriptions& d)
{
    if (resbuf* found = gcdbTblSearch("APPID", kAppQuantityDescriptions, 0))
        odutRelRb(found);
    else
        gcdbRegApp(kAppQuantityDescriptions);
    resbuf* xdata = odutBuildList(1001, kAppQuantityDescriptions, RTNONE);
    resbuf* tail = xdata;
    auto add = [&](resbuf* rb) {
        tail->rbnext = rb;
        tail = rb;
    };
    // Writes the lists from 3 down to 0, each as its number followed by its texts from last to
    // first. With "A" and "B" in list 0 and the others empty, the items are 3, 2, 1, 0, "B", "A".
    // An empty list still leaves its number.
    for (int k = 3; k >= 0; --k) {
        resbuf* n = odutNewRb(1070);
        n->resval.rint = static_cast<int16_t>(k);
        add(n);
        for (auto it = d.lists[k].rbegin(); it != d.lists[k].rend(); ++it) {
            resbuf* t = odutNewRb(1000);
            odutSetRbString(t, it->c_str());
            add(t);
        }
    }
    makeXdataCarrierInsert(xdata);
}

} // namespace

// Restores the decimal point in the level part of a name: "EDFXA_B$270_5" becomes "EDFXA_B$270.5".
// Only the first underscore after the dollar sign changes, and on false the name is untouched.
bool convertVersion5LayerName(std::string& name)
{
    if (name.size() < 5 || !equalsNoCase(std::string_view(name).substr(0, 4), "EDFX")) return false;
    const std::size_t dollar = name.find('$', 4);
    if (dollar == std::string::npos) return false;
    const std::size_t underscore = name.find('_', dollar);
    if (underscore == std::string::npos) return false;
    name[underscore] = '.';
    return true;
}

void renameVersion5StoreyLayers()
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    OdDbObjectPointer<OdDbSymbolTable> table(db->getLayerTableId(), OdDb::kForWrite);
    if (!table.object()) return;
    // The ids are collected before the first rename, so the loop does not depend on the table's
    // order while names change.
    const std::vector<OdDbObjectId> ids = table->recordIds();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbSymbolTableRecord> layer(id, OdDb::kForRead);
        if (!layer.object()) continue;
        std::string name = layer->getName().substr(0, 260);
        // When a layer with the converted name already exists, the old layer keeps its name.
        // Layers are opened for read and upgraded only here, so the others are never opened for
        // write.
        if (!convertVersion5LayerName(name) || table->has(name)) continue;
        layer->upgradeOpen();
        layer->setName(name);
    }
}

void stripVersion5RoofPrefix()
{
    resbuf* filter = odutBuildList(-3, 1001, kAppRoofPitch, RTNONE);
    ads_name ss;
    const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
    odutRelRb(filter);
    if (st != RTNORM) return;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    resbuf* all = odutBuildList(1001, "*", RTNONE);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM) continue;
        resbuf* list = gcdbEntGetX(e, all);
        resbuf* app = findXdataApp(list, kAppRoofPitch);
        resbuf* first = app ? app->rbnext : nullptr;
        if (first && first->restype == 1000 && first->resval.rstring) {
            const std::string text = first->resval.rstring;
            // Needs at least one character behind the prefix: "3DX" becomes "X", while "3D" alone
            // stays. Only the first item after the application name is looked at.
            if (text.size() > 2 && equalsNoCase(std::string_view(text).substr(0, 2), "3D")) {
                odutSetRbString(first, text.substr(2).c_str());
                // Until this call the new text exists only in the fetched list; the entity itself
                // changes here.
                gcdbEntMod(list);
            }
        }
        odutRelRb(list);
    }
    odutRelRb(all);
    gcedSSFree(ss);
}

void convertVersion5Drawing()
{
    resbuf* filter = odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppVersion5Setup, RTNONE);
    ads_name ss;
    const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
    odutRelRb(filter);
    if (st != RTNORM) return;
    // Opened before anything is changed: when it fails, layers, roof texts and legacy inserts all
    // stay as they were, and the conversion can be tried again.
    EDFX_SETUP* setup = openSetupObject(false);
    if (!setup) {
        gcedSSFree(ss);
        return;
    }
    gcutPrintf("\nConversione del disegno da Edifex versione 5");
    renameVersion5StoreyLayers();
    stripVersion5RoofPrefix();

    // Every legacy record is kept, in selection order: a later one's settings win, the sections
    // of all of them are added.
    std::vector<resbuf*> records;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM) continue;
        // The xdata list is owned here from now on, so it outlives the erasing of its insert and
        // is released after the conversion.
        if (resbuf* x = getEntityXdata(e, kAppVersion5Setup)) records.push_back(x);
    }
    // Erases every selected insert, including one whose record could not be read, so that a later
    // run does not convert the same drawing twice.
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) == RTNORM) gcdbEntDel(e);
    }
    gcedSSFree(ss);

    Descriptions descriptions;
    for (resbuf* record : records)
        if (const resbuf* app = findXdataApp(record, kAppVersion5Setup)) convertRecord(setup, app, descriptions);
    // Closed only after the last record, because convertRecord writes through this pointer. The
    // storey, scale and group tables are opened separately by their helpers.
    setup->close();
    for (resbuf* record : records) odutRelRb(record);
    // Writing once for all records gives a single set of lists; with no texts gathered, no insert
    // is made.
    if (!descriptions.empty()) writeDescriptions(descriptions);
}
