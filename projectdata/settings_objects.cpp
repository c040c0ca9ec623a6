/*
 * Keeps the module's settings as custom objects in dictionaries of the drawing and files them to
 * DWG and DXF. An opener finds the object through openOrCreate, or makes it with defaults, and the
 * caller reads or changes it through its accessors and closes it. On saving, the out methods write
 * counts followed by values; on loading, the in methods read the same order back, keeping what was
 * complete before the data broke off. Reader and writer of a class must therefore change together.
 * The classes have to be registered before the openers are used.
 */
#include "projectdata/settings_objects.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "host/gced.h"
#include "projectdata/storeys.h"

// Null when there is no document manager or no current document. openOrCreate then returns null as
// well, so the callers of the openers must expect a null object.
OdDbDatabase* settingsWorkingDatabase()
{
    GcApDocument* doc = gcDocManager ? gcDocManager->curDocument() : nullptr;
    return doc ? doc->database() : nullptr;
}

// ---- run-time class boilerplate ---------------------------------------------------------------

// Registered with DWG version 1; an object of a class not registered still answers as an
// OdDbObject.
#define EDFX_SETTINGS_CLASS_DEFINE(ClassName)                                                                          \
    EDFX_DEFINE_MODULE_CLASS_BASICS(ClassName, OdDbObject, 1)                                                          \
    OdRxObject* ClassName::queryX(const OdRxClass* c) const                                                            \
    {                                                                                                                  \
        if (OdRxObject* r = desc() ? odrxQueryXImpl(this, desc(), c) : nullptr) return r;                              \
        return OdDbObject::queryX(c);                                                                                  \
    }

EDFX_SETTINGS_CLASS_DEFINE(EDFX_SETUP)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_FSCALA)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_GENGRUPPO)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_IFCPROPERTYSET)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_LAYERMURI)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_LAYEROMBRA)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_LIBOBJOPT)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_MATPOV)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_PIANI)
EDFX_SETTINGS_CLASS_DEFINE(EDFX_SPESSMURI)

void registerSettingsClasses()
{
    // openOrCreate takes the dictionary key from the class descriptor and gives up when desc() is
    // null, so a class left out here could not be opened or created.
    EDFX_SETUP::rxInit();
    EDFX_LIBOBJOPT::rxInit();
    EDFX_FSCALA::rxInit();
    EDFX_GENGRUPPO::rxInit();
    EDFX_LAYEROMBRA::rxInit();
    EDFX_PIANI::rxInit();
    EDFX_LAYERMURI::rxInit();
    EDFX_SPESSMURI::rxInit();
    EDFX_MATPOV::rxInit();
    EDFX_IFCPROPERTYSET::rxInit();
}

void unregisterSettingsClasses()
{
    EDFX_SETUP::rxUninit();
    EDFX_LIBOBJOPT::rxUninit();
    EDFX_FSCALA::rxUninit();
    EDFX_GENGRUPPO::rxUninit();
    EDFX_LAYEROMBRA::rxUninit();
    EDFX_PIANI::rxUninit();
    EDFX_LAYERMURI::rxUninit();
    EDFX_SPESSMURI::rxUninit();
    EDFX_MATPOV::rxUninit();
    EDFX_IFCPROPERTYSET::rxUninit();
}

// ---- filing helpers ---------------------------------------------------------------------------

namespace {

// The group codes shared by the classes here: 170 for counts and short integers, 140 for reals,
// 300 for texts. EDFX_SETUP differs, as it uses the type code of each item as its group code.
constexpr int kDxfInt = 170;
constexpr int kDxfReal = 140;
constexpr int kDxfText = 300;

bool ok(OdDbDwgFiler* f) { return f->filerStatus() == eOk; }
bool ok(OdDbDxfFiler* f) { return f->filerStatus() == eOk; }

// Counts are 16-bit: a longer list is saved cut rather than with a count that wrapped.
int16_t savedCount(size_t n) { return static_cast<int16_t>(std::min<size_t>(n, kSettingsMaxCount)); }

// The count goes first because the reader has nothing else to tell it where the list ends. Count
// and loop use the same cut number, so a list over the limit still leaves the following fields at
// their place.
void wrStrings(OdDbDwgFiler* f, const std::vector<std::string>& list)
{
    const int16_t n = savedCount(list.size());
    f->wrInt16(n);
    for (int16_t i = 0; i < n; ++i) f->wrString(list[i]);
}

// Calls add for each string read; stops at a failing read.
template <class Add>
void rdStrings(OdDbDwgFiler* f, Add add)
{
    // A zero or negative count reads nothing. The status is tested again after each string, so a
    // text that came from a failed read never reaches add, while the strings before it have
    // already been delivered.
    const int16_t n = f->rdInt16();
    for (int16_t i = 0; i < n && ok(f); ++i) {
        std::string s = f->rdString();
        if (!ok(f)) break;
        add(std::move(s));
    }
}

// The next group when it has that code; anything else is given back.
bool nextIs(OdDbDxfFiler* f, int code)
{
    // Giving the group back lets the caller try another layout or leave it to whoever reads next.
    // The end of the file is not a group, so nothing is pushed back for it.
    const int c = f->nextItem();
    if (c == code) return true;
    if (c != OdDbDxfFiler::kEndOfFile) f->pushBackItem();
    return false;
}

// False covers both a group of another code and a failed read. In the first case v keeps what it
// had and the group is still there to be read; in the second the group has been taken.
bool rdDxfInt(OdDbDxfFiler* f, int16_t& v)
{
    if (!nextIs(f, kDxfInt)) return false;
    v = f->rdInt16();
    return ok(f);
}

bool rdDxfReal(OdDbDxfFiler* f, double& v)
{
    if (!nextIs(f, kDxfReal)) return false;
    v = f->rdDouble();
    return ok(f);
}

bool rdDxfText(OdDbDxfFiler* f, std::string& v)
{
    if (!nextIs(f, kDxfText)) return false;
    v = f->rdString();
    return ok(f);
}

// The value of the next group as text, whatever its code.
bool rdDxfAnyText(OdDbDxfFiler* f, std::string& v)
{
    const int c = f->nextItem();
    if (c == OdDbDxfFiler::kEndOfFile) return false;
    // The value has to be fetched with the call that suits its group, then turned into text: an
    // integer 5 becomes "5". Seventeen significant digits are enough to get the same double back,
    // at the price of long texts such as 0.10000000000000001 for 0.1.
    switch (odGroupValueKind(c)) {
    case kGvShort:
    case kGvLong:
        v = std::to_string(f->rdInt32());
        break;
    case kGvReal: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", f->rdDouble());
        v = buf;
        break;
    }
    default:
        v = f->rdString();
        break;
    }
    return ok(f);
}

// Reads up to count 300 groups into add, stopping at the first other group. False when it
// stopped early.
template <class Add>
bool rdDxfStrings(OdDbDxfFiler* f, int count, Add add)
{
    // A count of zero or less succeeds without touching the filer. When the loop stops early, the
    // strings already passed to add stay there; the caller decides whether the owner of the list
    // is kept.
    for (int i = 0; i < count; ++i) {
        std::string s;
        if (!rdDxfText(f, s)) return false;
        add(std::move(s));
    }
    return true;
}

// The list {"A", "B"} becomes a 170 group with 2, then two 300 groups with A and B. The count must
// match the texts, since rdDxfStrings stops at the first group of another code.
void wrDxfStrings(OdDbDxfFiler* f, const std::vector<std::string>& list)
{
    const int16_t n = savedCount(list.size());
    f->wrInt16(kDxfInt, n);
    for (int16_t i = 0; i < n; ++i) f->wrString(kDxfText, list[i]);
}

// The wall-layer list after reading: "2DMURI" first, then each stored name once.
class WallLayerMerge {
public:
    // Building the merge already empties the target list and seeds it, so it must be made after
    // the base class has been read successfully. A file with no names then still yields a usable
    // list.
    explicit WallLayerMerge(std::vector<std::string>& list) : m_list(list)
    {
        m_list.assign(1, "2DMURI");
        m_seen.insert(foldCaseUtf8("2DMURI"));
    }
    void operator()(std::string name)
    {
        // Names are compared by their folded form but stored as written. With "Muri", "MURI" and
        // "2dmuri" in the file, just "Muri" is added: the second repeats it and the third matches
        // the seeded name.
        if (m_seen.insert(foldCaseUtf8(name)).second) m_list.push_back(std::move(name));
    }

private:
    std::vector<std::string>& m_list;
    std::unordered_set<std::string> m_seen;
};

// The material rows after reading: the rows of LAYERPOV.DEF, each stored row replacing the first
// row of its layer or appended.
class MaterialRowMerge {
public:
    explicit MaterialRowMerge(AAR_LAYERPOV& rows) : m_rows(rows)
    {
        // The definition rows must be in place before the index is built over them. emplace does
        // not overwrite, so when two rows name the same layer the index keeps the earlier one, and
        // that is the row a stored row replaces.
        m_rows.readLayerPovDefFile();
        for (size_t i = 0; i < m_rows.size(); ++i) m_first.emplace(foldCaseUtf8(m_rows[i].layerName), i);
    }
    void operator()(AA_LAYERPOV row)
    {
        // The size before the append is the index the new row will get: with 3 rows present, an
        // unknown layer is entered as 3 and then pushed to position 3. For a known layer emplace
        // changes nothing and returns the existing index. A layer stored twice in the file thus
        // ends with its later row.
        auto [it, added] = m_first.emplace(foldCaseUtf8(row.layerName), m_rows.size());
        if (added)
            m_rows.push_back(std::move(row));
        else
            m_rows[it->second] = std::move(row);
    }

private:
    AAR_LAYERPOV& m_rows;
    std::unordered_map<std::string, size_t> m_first;
};

} // namespace

// ---- EDFX_SETUP -------------------------------------------------------------------------------

EDFX_SETUP::EDFX_SETUP() { fillSetupDefaults(m_items); }

void EDFX_SETUP::setDefaults()
{
    assertWriteEnabled();
    fillSetupDefaults(m_items);
}

const SetupItem* EDFX_SETUP::item(int index) const
{
    // A bad index gives null rather than an item, so callers have to test the pointer. The
    // returned address points into this object and is meant for use while it is open.
    assertReadEnabled();
    if (index < 0 || index >= kSetupItemCount) return nullptr;
    return &m_items[index];
}

SetupItem* EDFX_SETUP::itemForWrite(int index)
{
    // The range is tested before write access is asserted, so a bad index returns null without the
    // object being marked as changed.
    if (index < 0 || index >= kSetupItemCount) return nullptr;
    assertWriteEnabled();
    return &m_items[index];
}

std::span<const SetupItem, kSetupItemCount> EDFX_SETUP::items() const
{
    assertReadEnabled();
    return std::span<const SetupItem, kSetupItemCount>(m_items);
}

std::span<SetupItem, kSetupItemCount> EDFX_SETUP::itemsForWrite()
{
    assertWriteEnabled();
    return std::span<SetupItem, kSetupItemCount>(m_items);
}

namespace {

} // namespace

// Reads the value that follows a type code. With a null item the value is still taken from the
// filer and dropped, which is how items beyond the known count are passed over. An unknown code
// has no value in the file, so nothing is read for it; the code itself is kept in the item.
bool rdSetupValue(OdDbDwgFiler* f, int16_t code, SetupItem* item)
{
    switch (code) {
    case kSetupText: {
        std::string s = f->rdString();
        if (!ok(f)) return false;
        if (item) item->setText(s);
        return true;
    }
    case kSetupPoint: {
        OdGePoint3d p = f->rdPoint3d();
        if (!ok(f)) return false;
        if (item) item->setPoint({p.x, p.y, p.z});
        return true;
    }
    case kSetupReal: {
        double v = f->rdDouble();
        if (!ok(f)) return false;
        if (item) item->setReal(v);
        return true;
    }
    case kSetupShort: {
        int16_t v = f->rdInt16();
        if (!ok(f)) return false;
        if (item) item->setShort(v);
        return true;
    }
    default:
        if (item) item->setTypeCode(code);
        return true;
    }
}

// Writes the value alone; the caller has written the type code just before. The unknown case must
// stay empty to match rdSetupValue, which reads nothing there. Any value written for it would be
// taken as the next item's code.
void wrSetupValue(OdDbDwgFiler* f, const SetupItem& item)
{
    switch (item.typeCode()) {
    case kSetupText:
        f->wrString(item.text());
        break;
    case kSetupPoint:
        f->wrPoint3d({item.point().x, item.point().y, item.point().z});
        break;
    case kSetupReal:
        f->wrDouble(item.real());
        break;
    case kSetupShort:
        f->wrInt16(item.shortValue());
        break;
    default:
        break;
    }
}

// The group code doubles as the type of the item, so the file decides the type and not the default
// that was there. False means either a failed read or a foreign group; the foreign group is given
// back for the next reader.
bool rdDxfSetupItem(OdDbDxfFiler* f, SetupItem& item)
{
    const int code = f->nextItem();
    if (code == kSetupText) {
        std::string s = f->rdString();
        if (!ok(f)) return false;
        item.setText(s);
    } else if (code == kSetupPoint) {
        OdGePoint3d p = f->rdPoint3d();
        if (!ok(f)) return false;
        item.setPoint({p.x, p.y, p.z});
    } else if (code == kSetupReal) {
        double v = f->rdDouble();
        if (!ok(f)) return false;
        item.setReal(v);
    } else if (code == kSetupShort) {
        int16_t v = f->rdInt16();
        if (!ok(f)) return false;
        item.setShort(v);
    } else {
        // Not an item: the object's data ends here.
        if (code != OdDbDxfFiler::kEndOfFile) f->pushBackItem();
        return false;
    }
    return true;
}

OdResult EDFX_SETUP::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    // The defaults go in before any item is read, so a file with fewer items, or one that breaks
    // off, leaves valid values in the rest.
    fillSetupDefaults(m_items);
    f->rdInt16(); // version
    const int16_t n = f->rdInt16();
    int read = 0;
    // read counts the items taken over completely, and it is also the index of the first one that
    // was not. If a file holds 100 items and all are read, items 0 to 99 come from the file and
    // scaleItemsMissingFromOlderFile is told to start from 100.
    for (int i = 0; i < n && i < kSetupItemCount && ok(f); ++i) {
        const int16_t code = f->rdInt16();
        if (!ok(f) || !rdSetupValue(f, code, &m_items[i])) break;
        ++read;
    }
    // Items the file does not hold come in the file's unit.
    scaleItemsMissingFromOlderFile(m_items, read);
    // A file may hold more items than this table. Their values have different lengths, so they are
    // read one by one by type and thrown away. If the first loop broke off on a failed filer, this
    // loop does not run.
    for (int i = kSetupItemCount; i < n && ok(f); ++i) {
        const int16_t code = f->rdInt16();
        if (!ok(f) || !rdSetupValue(f, code, nullptr)) break;
    }
    return f->filerStatus();
}

void EDFX_SETUP::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    f->wrInt16(kSettingsDwgVersion);
    f->wrInt16(kSetupItemCount);
    // The position in the array is the only link between an item and its meaning, since no index
    // is written. Items must keep their order, and new ones can go in only at the end.
    for (const SetupItem& item : m_items) {
        f->wrInt16(item.typeCode());
        wrSetupValue(f, item);
    }
}

OdResult EDFX_SETUP::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_SETUP")) return f->filerStatus();
    fillSetupDefaults(m_items);
    // There is no count in DXF: the first group belongs to item 0, the next to item 1, and so on.
    // The first group that is no item ends the reading, and the items from there on keep their
    // defaults.
    for (SetupItem& item : m_items)
        if (!rdDxfSetupItem(f, item)) break;
    return f->filerStatus();
}

void EDFX_SETUP::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("EDFX_SETUP");
    // The table is indexed like m_items and is used just for items whose type code is none of the
    // four known ones.
    const auto table = setupItemTable();
    for (int i = 0; i < kSetupItemCount; ++i) {
        const SetupItem& item = m_items[i];
        switch (item.typeCode()) {
        case kSetupText:
            f->wrString(kSetupText, item.text());
            break;
        case kSetupPoint:
            f->wrPoint3d(kSetupPoint, {item.point().x, item.point().y, item.point().z});
            break;
        case kSetupReal:
            f->wrDouble(kSetupReal, item.real());
            break;
        case kSetupShort:
            f->wrInt16(kSetupShort, item.shortValue());
            break;
        default: {
            // A damaged item has no group of its own; its default keeps every later item
            // at its index when the file is read back.
            const SetupItemDef& d = table[i];
            switch (d.typeCode) {
            case kSetupText:
                f->wrString(kSetupText, d.textDefault ? d.textDefault : "");
                break;
            case kSetupPoint:
                f->wrPoint3d(kSetupPoint, {d.pointDefault.x, d.pointDefault.y, d.pointDefault.z});
                break;
            case kSetupReal:
                f->wrDouble(kSetupReal, d.realDefault);
                break;
            default:
                f->wrInt16(kSetupShort, d.shortDefault);
                break;
            }
        }
        }
    }
}

// ---- EDFX_FSCALA ------------------------------------------------------------------------------

void EDFX_FSCALA::setDefaults()
{
    assertWriteEnabled();
    // Two rows, for scales 50 and 100. The first five factors are the same in both; the last five
    // double with the scale, as 40, 2, 5, 2, 50 against 80, 4, 10, 4, 100.
    m_table = {
        {50, {15, 3, 15, 20, 3.5, 40, 2, 5, 2, 50}},
        {100, {15, 3, 15, 20, 3.5, 80, 4, 10, 4, 100}},
    };
}

const AAR_FSCALA& EDFX_FSCALA::table() const
{
    assertReadEnabled();
    return m_table;
}

AAR_FSCALA& EDFX_FSCALA::tableForWrite()
{
    assertWriteEnabled();
    return m_table;
}

OdResult EDFX_FSCALA::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    f->rdInt16(); // version
    const int16_t n = f->rdInt16();
    // The status is tested before the table is cleared, so a file that fails in its head leaves
    // the earlier rows in place.
    if (!ok(f)) return f->filerStatus();
    m_table.clear();
    for (int i = 0; i < n && ok(f); ++i) {
        AA_FSCALA row;
        row.scale = f->rdInt16();
        // The loop runs over the size of the factors array, so that size is part of the file
        // format. The row is added after its last factor, and a row cut short is dropped.
        for (double& v : row.factors) v = f->rdDouble();
        if (ok(f)) m_table.push_back(row);
    }
    return f->filerStatus();
}

void EDFX_FSCALA::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    f->wrInt16(kSettingsDwgVersion);
    const int16_t n = savedCount(m_table.size());
    f->wrInt16(n);
    for (int i = 0; i < n; ++i) {
        f->wrInt16(static_cast<int16_t>(m_table[i].scale));
        for (double v : m_table[i].factors) f->wrDouble(v);
    }
}

OdResult EDFX_FSCALA::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_FSCALA")) return f->filerStatus();
    int16_t n = 0;
    // Without a count group the table is left as it was. Once the count is known the old rows go,
    // and what follows replaces them even if it breaks off.
    if (!rdDxfInt(f, n)) return f->filerStatus();
    m_table.clear();
    for (int i = 0; i < n; ++i) {
        AA_FSCALA row;
        int16_t scale = 0;
        if (!rdDxfInt(f, scale)) break;
        row.scale = scale;
        // A break inside the factor loop leaves just that loop. The flag carries the failure out,
        // so that a row with some factors missing is not added and the row loop ends too.
        bool complete = true;
        for (double& v : row.factors)
            if (!rdDxfReal(f, v)) {
                complete = false;
                break;
            }
        if (!complete) break;
        m_table.push_back(row);
    }
    return f->filerStatus();
}

void EDFX_FSCALA::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("EDFX_FSCALA");
    const int16_t n = savedCount(m_table.size());
    f->wrInt16(kDxfInt, n);
    for (int i = 0; i < n; ++i) {
        f->wrInt16(kDxfInt, static_cast<int16_t>(m_table[i].scale));
        for (double v : m_table[i].factors) f->wrDouble(kDxfReal, v);
    }
}

// ---- EDFX_GENGRUPPO ---------------------------------------------------------------------------

void EDFX_GENGRUPPO::setDefaults()
{
    assertWriteEnabled();
    m_generate = {"*"};
    m_exclude = {"X3D*"};
}

const std::vector<std::string>& EDFX_GENGRUPPO::generate() const
{
    assertReadEnabled();
    return m_generate;
}

const std::vector<std::string>& EDFX_GENGRUPPO::exclude() const
{
    assertReadEnabled();
    return m_exclude;
}

std::vector<std::string>& EDFX_GENGRUPPO::generateForWrite()
{
    assertWriteEnabled();
    return m_generate;
}

std::vector<std::string>& EDFX_GENGRUPPO::excludeForWrite()
{
    assertWriteEnabled();
    return m_exclude;
}

OdResult EDFX_GENGRUPPO::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    f->rdInt16(); // version
    // The two lists follow each other without a marker, so their order is fixed: generate, then
    // exclude. Both are cleared on the way, and if the first breaks off the second is left empty.
    m_generate.clear();
    rdStrings(f, [this](std::string s) { m_generate.push_back(std::move(s)); });
    m_exclude.clear();
    rdStrings(f, [this](std::string s) { m_exclude.push_back(std::move(s)); });
    return f->filerStatus();
}

void EDFX_GENGRUPPO::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    f->wrInt16(kSettingsDwgVersion);
    wrStrings(f, m_generate);
    wrStrings(f, m_exclude);
}

OdResult EDFX_GENGRUPPO::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_GENGRUPPO")) return f->filerStatus();
    int16_t n1 = 0;
    if (!rdDxfInt(f, n1)) return f->filerStatus();
    m_generate.clear();
    // A first list that ends early stops the reading here, because the next group is then not the
    // second count. The exclude list keeps its earlier content in that case, unlike in the DWG
    // reader.
    if (!rdDxfStrings(f, n1, [this](std::string s) { m_generate.push_back(std::move(s)); })) return f->filerStatus();
    int16_t n2 = 0;
    if (!rdDxfInt(f, n2)) return f->filerStatus();
    m_exclude.clear();
    rdDxfStrings(f, n2, [this](std::string s) { m_exclude.push_back(std::move(s)); });
    return f->filerStatus();
}

void EDFX_GENGRUPPO::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("EDFX_GENGRUPPO");
    wrDxfStrings(f, m_generate);
    wrDxfStrings(f, m_exclude);
}

// ---- EDFX_IFCPROPERTYSET ----------------------------------------------------------------------

void EDFX_IFCPROPERTYSET::setDefaults()
{
    assertWriteEnabled();
    m_sets.clear();
}

const IfcPropertySetList& EDFX_IFCPROPERTYSET::sets() const
{
    assertReadEnabled();
    return m_sets;
}

IfcPropertySetList& EDFX_IFCPROPERTYSET::setsForWrite()
{
    assertWriteEnabled();
    return m_sets;
}

OdResult EDFX_IFCPROPERTYSET::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    f->rdInt16(); // version
    m_sets.clear();
    const int16_t nSets = f->rdInt16();
    for (int s = 0; s < nSets && ok(f); ++s) {
        IfcPropertySetNode set;
        set.globalId = f->rdString();
        set.name = f->rdString();
        set.description = f->rdString();
        const int16_t nProps = f->rdInt16();
        for (int p = 0; p < nProps && ok(f); ++p) {
            IfcPropertyNode prop;
            prop.globalId = f->rdString();
            prop.name = f->rdString();
            prop.description = f->rdString();
            prop.type = f->rdInt16();
            // The type just read decides the width of the value: integers and logicals are 16-bit,
            // reals are doubles, and any other type is a text. A new type with another kind of
            // value needs a branch here and in the three other filing methods, or the fields after
            // it are misread.
            if (prop.type == kIfcInteger || prop.type == kIfcLogical)
                prop.intValue = f->rdInt16();
            else if (prop.type == kIfcReal)
                prop.realValue = f->rdDouble();
            else
                prop.textValue = f->rdString();
            if (ok(f)) set.properties.push_back(std::move(prop));
        }
        // A set cut short by damaged data is dropped; the sets before it stay.
        if (ok(f)) m_sets.push_back(std::move(set));
    }
    return f->filerStatus();
}

void EDFX_IFCPROPERTYSET::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    // This class has a version number of its own, apart from the one the other settings objects
    // write.
    f->wrInt16(kIfcPropertySetDwgVersion);
    const int16_t nSets = savedCount(m_sets.size());
    f->wrInt16(nSets);
    for (int s = 0; s < nSets; ++s) {
        const IfcPropertySetNode& set = m_sets[s];
        f->wrString(set.globalId);
        f->wrString(set.name);
        f->wrString(set.description);
        const int16_t nProps = savedCount(set.properties.size());
        f->wrInt16(nProps);
        for (int p = 0; p < nProps; ++p) {
            const IfcPropertyNode& prop = set.properties[p];
            f->wrString(prop.globalId);
            f->wrString(prop.name);
            f->wrString(prop.description);
            f->wrInt16(static_cast<int16_t>(prop.type));
            if (prop.type == kIfcInteger || prop.type == kIfcLogical)
                f->wrInt16(static_cast<int16_t>(prop.intValue));
            else if (prop.type == kIfcReal)
                f->wrDouble(prop.realValue);
            else
                f->wrString(prop.textValue);
        }
    }
}

OdResult EDFX_IFCPROPERTYSET::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_IFCPROPERTYSET")) return f->filerStatus();
    // Here the version is a group of its own before the set count, which the other classes do not
    // have in DXF. Both are 170 groups, so leaving out the first read would take the version for
    // the number of sets.
    int16_t version = 0, nSets = 0;
    if (!rdDxfInt(f, version) || !rdDxfInt(f, nSets)) return f->filerStatus();
    m_sets.clear();
    for (int s = 0; s < nSets; ++s) {
        IfcPropertySetNode set;
        int16_t nProps = 0;
        // The tests run from left to right, which is the order of the groups in the file. Leaving
        // at any of them drops the set being built, while the finished sets are already in m_sets.
        // The texts are taken from groups of any code, but the count must be a 170 group.
        if (!rdDxfAnyText(f, set.globalId) || !rdDxfAnyText(f, set.name) || !rdDxfAnyText(f, set.description) ||
            !rdDxfInt(f, nProps))
            return f->filerStatus();
        for (int p = 0; p < nProps; ++p) {
            IfcPropertyNode prop;
            int16_t type = 0;
            if (!rdDxfAnyText(f, prop.globalId) || !rdDxfAnyText(f, prop.name) || !rdDxfAnyText(f, prop.description) ||
                !rdDxfInt(f, type))
                return f->filerStatus();
            prop.type = type;
            // The value must arrive in the group that suits the type: 170 for integers and
            // logicals, 140 for reals. A text may come in any group. A property without its value
            // ends the reading, and the set it belongs to is not added.
            bool valueRead = false;
            if (type == kIfcInteger || type == kIfcLogical) {
                int16_t v = 0;
                valueRead = rdDxfInt(f, v);
                prop.intValue = v;
            } else if (type == kIfcReal) {
                valueRead = rdDxfReal(f, prop.realValue);
            } else {
                valueRead = rdDxfAnyText(f, prop.textValue);
            }
            if (!valueRead) return f->filerStatus();
            set.properties.push_back(std::move(prop));
        }
        m_sets.push_back(std::move(set));
    }
    return f->filerStatus();
}

void EDFX_IFCPROPERTYSET::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("EDFX_IFCPROPERTYSET");
    f->wrInt16(kDxfInt, kIfcPropertySetDwgVersion);
    const int16_t nSets = savedCount(m_sets.size());
    f->wrInt16(kDxfInt, nSets);
    for (int s = 0; s < nSets; ++s) {
        const IfcPropertySetNode& set = m_sets[s];
        f->wrString(kDxfText, set.globalId);
        f->wrString(kDxfText, set.name);
        f->wrString(kDxfText, set.description);
        const int16_t nProps = savedCount(set.properties.size());
        f->wrInt16(kDxfInt, nProps);
        for (int p = 0; p < nProps; ++p) {
            const IfcPropertyNode& prop = set.properties[p];
            f->wrString(kDxfText, prop.globalId);
            f->wrString(kDxfText, prop.name);
            f->wrString(kDxfText, prop.description);
            f->wrInt16(kDxfInt, static_cast<int16_t>(prop.type));
            if (prop.type == kIfcInteger || prop.type == kIfcLogical)
                f->wrInt16(kDxfInt, static_cast<int16_t>(prop.intValue));
            else if (prop.type == kIfcReal)
                f->wrDouble(kDxfReal, prop.realValue);
            else
                f->wrString(kDxfText, prop.textValue);
        }
    }
}

// ---- the three string lists ---------------------------------------------------------------------

#define EDFX_STRING_LIST_ACCESS(ClassName)                                                                             \
    const std::vector<std::string>& ClassName::list() const                                                            \
    {                                                                                                                  \
        assertReadEnabled();                                                                                           \
        return m_list;                                                                                                 \
    }                                                                                                                  \
    std::vector<std::string>& ClassName::listForWrite()                                                                \
    {                                                                                                                  \
        assertWriteEnabled();                                                                                          \
        return m_list;                                                                                                 \
    }                                                                                                                  \
    void ClassName::dwgOutFields(OdDbDwgFiler* f) const                                                                \
    {                                                                                                                  \
        OdDbObject::dwgOutFields(f);                                                                                   \
        f->wrInt16(kSettingsDwgVersion);                                                                               \
        wrStrings(f, m_list);                                                                                          \
    }                                                                                                                  \
    void ClassName::dxfOutFields(OdDbDxfFiler* f) const                                                                \
    {                                                                                                                  \
        OdDbObject::dxfOutFields(f);                                                                                   \
        f->wrSubclassMarker(#ClassName);                                                                               \
        wrDxfStrings(f, m_list);                                                                                       \
    }

// The accessors and the writers are alike for the three list classes and come from the macro.
// Reading stays outside it, because EDFX_LAYERMURI merges the stored names while the other two
// take them as they are.
EDFX_STRING_LIST_ACCESS(EDFX_LAYERMURI)
EDFX_STRING_LIST_ACCESS(EDFX_LAYEROMBRA)
EDFX_STRING_LIST_ACCESS(EDFX_LIBOBJOPT)

void EDFX_LAYERMURI::setDefaults()
{
    assertWriteEnabled();
    m_list = {"2DMURI"};
}

void EDFX_LAYEROMBRA::setDefaults()
{
    assertWriteEnabled();
    m_list = {"3dfinestre_s*", "3dring_*", "3dbalconi_*", "3d*_ma*"};
}

void EDFX_LIBOBJOPT::setDefaults()
{
    assertWriteEnabled();
    m_list.clear();
}

OdResult EDFX_LAYERMURI::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    f->rdInt16(); // version
    // From here the old names are gone and the list holds the seed. The version is read before the
    // list because it comes first in the file, though its value is not used.
    WallLayerMerge merge(m_list);
    rdStrings(f, [&merge](std::string s) { merge(std::move(s)); });
    return f->filerStatus();
}

OdResult EDFX_LAYERMURI::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_LAYERMURI")) return f->filerStatus();
    // The merge is made before the count is read, so a missing count leaves the seed alone in the
    // list and not the earlier names. The plain lists do the opposite and keep what they had.
    WallLayerMerge merge(m_list);
    int16_t n = 0;
    if (!rdDxfInt(f, n)) return f->filerStatus();
    rdDxfStrings(f, n, [&merge](std::string s) { merge(std::move(s)); });
    return f->filerStatus();
}

namespace {

// Shared by the lists that need no merging. The base class is named in the call so that its own
// method runs: a plain obj->dwgInFields(f) would reach the override that called this function, and
// recurse without end.
template <class T>
OdResult readPlainListDwg(T* obj, OdDbDwgFiler* f, std::vector<std::string>& list)
{
    OdResult r = obj->OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    f->rdInt16(); // version
    list.clear();
    rdStrings(f, [&list](std::string s) { list.push_back(std::move(s)); });
    return f->filerStatus();
}

// marker is the class name that the macro's writer puts out with #ClassName, and the two must be
// the same text. The list is cleared after the count has been read, so a file without it changes
// nothing.
template <class T>
OdResult readPlainListDxf(T* obj, OdDbDxfFiler* f, std::vector<std::string>& list, const char* marker)
{
    OdResult r = obj->OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData(marker)) return f->filerStatus();
    int16_t n = 0;
    if (!rdDxfInt(f, n)) return f->filerStatus();
    list.clear();
    rdDxfStrings(f, n, [&list](std::string s) { list.push_back(std::move(s)); });
    return f->filerStatus();
}

} // namespace

OdResult EDFX_LAYEROMBRA::dwgInFields(OdDbDwgFiler* f) { return readPlainListDwg(this, f, m_list); }
OdResult EDFX_LAYEROMBRA::dxfInFields(OdDbDxfFiler* f) { return readPlainListDxf(this, f, m_list, "EDFX_LAYEROMBRA"); }
OdResult EDFX_LIBOBJOPT::dwgInFields(OdDbDwgFiler* f) { return readPlainListDwg(this, f, m_list); }
OdResult EDFX_LIBOBJOPT::dxfInFields(OdDbDxfFiler* f) { return readPlainListDxf(this, f, m_list, "EDFX_LIBOBJOPT"); }

// ---- EDFX_MATPOV ------------------------------------------------------------------------------

void EDFX_MATPOV::setDefaults()
{
    assertWriteEnabled();
    m_rows.readLayerPovDefFile();
}

const AAR_LAYERPOV& EDFX_MATPOV::rows() const
{
    assertReadEnabled();
    return m_rows;
}

AAR_LAYERPOV& EDFX_MATPOV::rowsForWrite()
{
    assertWriteEnabled();
    return m_rows;
}

OdResult EDFX_MATPOV::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    // The rows of the definition file are loaded first and the stored ones laid over them. Layers
    // that the definition file has and the drawing lacks therefore appear after loading, and would
    // be saved with the drawing next time.
    MaterialRowMerge merge(m_rows);
    f->rdInt16(); // version
    const int16_t n = f->rdInt16();
    for (int i = 0; i < n && ok(f); ++i) {
        AA_LAYERPOV row;
        row.category = f->rdString();
        row.layerName = f->rdString();
        row.materialName = f->rdString();
        row.scale = f->rdDouble();
        row.mappingType = f->rdInt16();
        // The status is tested once for all five fields, since a failure in any of them shows
        // here. A partial row must not reach the merge, where it could replace a good row of the
        // definition file.
        if (ok(f)) merge(std::move(row));
    }
    return f->filerStatus();
}

void EDFX_MATPOV::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    f->wrInt16(kSettingsDwgVersion);
    const int16_t n = savedCount(m_rows.size());
    f->wrInt16(n);
    for (int i = 0; i < n; ++i) {
        const AA_LAYERPOV& row = m_rows[i];
        f->wrString(row.category);
        f->wrString(row.layerName);
        f->wrString(row.materialName);
        f->wrDouble(row.scale);
        f->wrInt16(static_cast<int16_t>(row.mappingType));
    }
}

OdResult EDFX_MATPOV::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_MATPOV")) return f->filerStatus();
    MaterialRowMerge merge(m_rows);
    int16_t n = 0;
    if (!rdDxfInt(f, n)) return f->filerStatus();
    for (int i = 0; i < n; ++i) {
        AA_LAYERPOV row;
        int16_t type = 0;
        // The five groups are read in the order dxfOutFields writes them. At the first one missing
        // the loop ends, and the rows merged so far stay together with those of the definition
        // file.
        if (!rdDxfText(f, row.category) || !rdDxfText(f, row.layerName) || !rdDxfText(f, row.materialName) ||
            !rdDxfReal(f, row.scale) || !rdDxfInt(f, type))
            break;
        row.mappingType = type;
        merge(std::move(row));
    }
    return f->filerStatus();
}

void EDFX_MATPOV::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("EDFX_MATPOV");
    const int16_t n = savedCount(m_rows.size());
    f->wrInt16(kDxfInt, n);
    for (int i = 0; i < n; ++i) {
        const AA_LAYERPOV& row = m_rows[i];
        f->wrString(kDxfText, row.category);
        f->wrString(kDxfText, row.layerName);
        f->wrString(kDxfText, row.materialName);
        f->wrDouble(kDxfReal, row.scale);
        f->wrInt16(kDxfInt, static_cast<int16_t>(row.mappingType));
    }
}

// ---- EDFX_PIANI -------------------------------------------------------------------------------

void EDFX_PIANI::setDefaults()
{
    assertWriteEnabled();
    m_storeys.clear();
    AA_PIANO first;
    // The height every lookup falls back to, so that a new drawing's walls stand a storey high.
    first.height = defaultStoreyHeight();
    m_storeys.push_back(first);
}

const AAR_PIANI& EDFX_PIANI::storeys() const
{
    assertReadEnabled();
    return m_storeys;
}

AAR_PIANI& EDFX_PIANI::storeysForWrite()
{
    assertWriteEnabled();
    return m_storeys;
}

OdResult EDFX_PIANI::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    // The version is kept here because it decides whether a storey holds a marcapiano field. Any
    // version other than the current one is read without it, so raising kSettingsDwgVersion also
    // changes how files of today's version are read.
    const int16_t version = f->rdInt16();
    const int16_t n = f->rdInt16();
    m_storeys.clear();
    for (int i = 0; i < n && ok(f); ++i) {
        AA_PIANO s;
        s.level = f->rdDouble();
        s.height = f->rdDouble();
        s.on = f->rdInt16() != 0 ? 1 : 0;
        // Releases before version 8 had no marcapiano.
        s.marcapiano = version == kSettingsDwgVersion ? f->rdInt16() : 0;
        // The layer list has its own count and sits inside the storey record. It has to be read to
        // its end even when the names do not matter, or the next level would be read from the
        // middle of a text.
        rdStrings(f, [&s](std::string name) { s.layers.push_back(std::move(name)); });
        if (ok(f)) m_storeys.push_back(std::move(s));
    }
    return f->filerStatus();
}

void EDFX_PIANI::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    f->wrInt16(kSettingsDwgVersion);
    const int16_t n = savedCount(m_storeys.size());
    f->wrInt16(n);
    for (int i = 0; i < n; ++i) {
        const AA_PIANO& s = m_storeys[i];
        f->wrDouble(s.level);
        f->wrDouble(s.height);
        f->wrInt16(s.on ? 1 : 0);
        f->wrInt16(static_cast<int16_t>(s.marcapiano));
        wrStrings(f, s.layers);
    }
}

OdResult EDFX_PIANI::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_PIANI")) return f->filerStatus();
    int16_t n = 0;
    if (!rdDxfInt(f, n)) return f->filerStatus();
    m_storeys.clear();
    for (int i = 0; i < n; ++i) {
        AA_PIANO s;
        int16_t on = 0, m = 0;
        // m is the number of layer names, and it comes before the marcapiano, not directly before
        // the names. Level and height are both 140 groups, so their order alone tells them apart.
        if (!rdDxfReal(f, s.level) || !rdDxfReal(f, s.height) || !rdDxfInt(f, on) || !rdDxfInt(f, m)) break;
        s.on = on != 0 ? 1 : 0;
        // Earlier releases wrote no marcapiano group after the layer count.
        int names = m;
        // The next group tells the layouts apart. A 170 group is the marcapiano. A 300 group is
        // already the first name of the older layout: with m = 2 it is stored at once and names
        // drops to 1, so one more is read below. Any other group is given back, and a storey that
        // expects no names is then complete, with its marcapiano at the initial value.
        const int code = f->nextItem();
        if (code == kDxfInt) {
            s.marcapiano = f->rdInt16();
            if (!ok(f)) break;
        } else if (code == kDxfText && m > 0) {
            std::string first = f->rdString();
            if (!ok(f)) break;
            s.layers.push_back(std::move(first));
            --names;
        } else if (code != OdDbDxfFiler::kEndOfFile) {
            f->pushBackItem();
            if (m > 0) break; // a storey whose names are missing is dropped
        } else if (m > 0) {
            break;
        }
        // With names at 0 this reads nothing and succeeds, so a storey without layers is still
        // added. If a name is missing, the storey and those after it are dropped.
        if (!rdDxfStrings(f, names, [&s](std::string name) { s.layers.push_back(std::move(name)); })) break;
        m_storeys.push_back(std::move(s));
    }
    return f->filerStatus();
}

void EDFX_PIANI::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("EDFX_PIANI");
    const int16_t n = savedCount(m_storeys.size());
    f->wrInt16(kDxfInt, n);
    for (int i = 0; i < n; ++i) {
        const AA_PIANO& s = m_storeys[i];
        const int16_t m = savedCount(s.layers.size());
        f->wrDouble(kDxfReal, s.level);
        f->wrDouble(kDxfReal, s.height);
        f->wrInt16(kDxfInt, s.on ? 1 : 0);
        // The layer count must stay ahead of the marcapiano and the names last, as the reader
        // tells the older layout by the group that follows the count. It is the cut count, used
        // again for the loop.
        f->wrInt16(kDxfInt, m);
        f->wrInt16(kDxfInt, static_cast<int16_t>(s.marcapiano));
        for (int k = 0; k < m; ++k) f->wrString(kDxfText, s.layers[k]);
    }
}

// ---- EDFX_SPESSMURI ---------------------------------------------------------------------------

namespace {
// The five starting values, shared by the constructor and setDefaults so that a new object and a
// reset one agree.
constexpr std::array<double, 5> kDefaultThicknesses = {30, 10, 15, 20, 40};
}

// Thicknesses that a short file does not hold keep usable values rather than zero.
EDFX_SPESSMURI::EDFX_SPESSMURI() : m_thick(kDefaultThicknesses) {}

void EDFX_SPESSMURI::setDefaults()
{
    assertWriteEnabled();
    m_thick = kDefaultThicknesses;
}

const std::array<double, 5>& EDFX_SPESSMURI::thicknesses() const
{
    assertReadEnabled();
    return m_thick;
}

std::array<double, 5>& EDFX_SPESSMURI::thicknessesForWrite()
{
    assertWriteEnabled();
    return m_thick;
}

OdResult EDFX_SPESSMURI::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    f->rdInt16(); // version
    for (double& t : m_thick) {
        // The value goes through a local so that a failed read does not overwrite the thickness
        // already there. If the third read fails, the first two are from the file and the last
        // three keep their values.
        double v = f->rdDouble();
        if (!ok(f)) break;
        t = v;
    }
    return f->filerStatus();
}

void EDFX_SPESSMURI::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    f->wrInt16(kSettingsDwgVersion);
    for (double t : m_thick) f->wrDouble(t);
}

OdResult EDFX_SPESSMURI::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("EDFX_SPESSMURI")) return f->filerStatus();
    // No count is written, as the number of thicknesses is fixed. The first group that is not a
    // 140 ends the loop, and the remaining entries stay as they were.
    for (double& t : m_thick) {
        double v = 0.0;
        if (!rdDxfReal(f, v)) break;
        t = v;
    }
    return f->filerStatus();
}

void EDFX_SPESSMURI::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker("EDFX_SPESSMURI");
    for (double t : m_thick) f->wrDouble(kDxfReal, t);
}

// ---- open-or-create ---------------------------------------------------------------------------

namespace {

// What an accessor wants when the drawing has no such object: a new one with defaults, or null
// with the drawing left unchanged.
enum class Missing { Create, Null };

// The steps every accessor takes: the sub-dictionary made when missing (unless nothing would be
// created), the first entry whose key equals the class name without regard to case opened in
// the mode, else a new object with its defaults added under the class name.
template <class T>
T* openOrCreate(const char* dictKey, bool forRead, bool markModified, Missing missing)
{
    // Everything works on the current document's database. Null means failure or, for
    // Missing::Null, absence; a returned object is open and the caller has to close it.
    OdDbDatabase* db = settingsWorkingDatabase();
    OdRxClass* cls = T::desc();
    if (!db || !cls) return nullptr;
    const OdDb::OpenMode mode = forRead ? OdDb::kForRead : OdDb::kForWrite;

    OdDbDictionary* nod = nullptr;
    if (odOpenObject(nod, db->getNamedObjectsDictionaryId(), mode) != eOk) return nullptr;
    OdDbObjectId subId;
    OdDbDictionary* sub = nullptr;
    if (nod->getAt(dictKey, subId) == eOk) {
        if (odOpenObject(sub, subId, mode) != eOk) {
            nod->close();
            return nullptr;
        }
    } else {
        // Adding the sub-dictionary changes the parent, which was opened for read when forRead is
        // set and must be upgraded first. With Missing::Null the function leaves before that, so a
        // pure query does not alter the drawing.
        if (missing == Missing::Null || (forRead && nod->upgradeOpen() != eOk)) {
            nod->close();
            return nullptr;
        }
        OdDbDictionaryPtr made = OdDbDictionary::createObject();
        if (nod->setAt(dictKey, made.get(), subId) != eOk) {
            nod->close();
            return nullptr;
        }
        sub = made.get(); // open for write as added
    }
    nod->close();

    T* found = nullptr;
    bool keyTaken = false;
    // The keys are walked one by one so that a key differing from the class name in case alone is
    // found too. The search ends at the first match, even when that entry cannot be opened.
    for (OdDbDictionaryIteratorPtr it = sub->newIterator(); !it->done(); it->next()) {
        if (!equalsNoCase(it->name(), cls->name())) continue;
        keyTaken = true;
        if (odOpenObject(found, it->objectId(), mode) != eOk) found = nullptr;
        break;
    }
    sub->close();
    if (found) {
        // Asserting write access straight away counts the object as changed from the moment it is
        // handed out, whether or not the caller then edits it.
        if (markModified) found->assertWriteEnabled();
        return found;
    }
    // An entry that cannot be opened as this class is never replaced by a second object.
    if (keyTaken || missing == Missing::Null) return nullptr;

    OdSmartPtr<T> obj = T::createObject();
    // The defaults are set before the object enters the dictionary, so it is never found there
    // half filled.
    obj->setDefaults();
    // The sub-dictionary was closed after the search and may have been open for read, so it is
    // opened again for write. If that fails, the new object was never added and the smart pointer
    // lets it go.
    if (odOpenObject(sub, subId, OdDb::kForWrite) != eOk) return nullptr;
    OdResult added = sub->setAt(cls->name(), obj.get(), subId);
    sub->close();
    return added == eOk ? obj.get() : nullptr; // the database holds it now
}

} // namespace

// Creates the object even when asked for reading, so a drawing without settings gets the defaults
// on first access. Opening for write does not by itself mark the object as changed here.
EDFX_SETUP* openSetupObject(bool forRead)
{
    return openOrCreate<EDFX_SETUP>(kSettingsDictionaryKey, forRead, false, Missing::Create);
}

EDFX_FSCALA* openFscalaObject(bool forRead)
{
    return openOrCreate<EDFX_FSCALA>(kSettingsDictionaryKey, forRead, false, Missing::Create);
}

// Reading does not create anything: null tells the caller that the drawing has no storey list yet.
// Opening for write creates the default list when needed and counts as a change at once.
EDFX_PIANI* openPianiObject(bool forRead)
{
    return openOrCreate<EDFX_PIANI>(kSettingsDictionaryKey, forRead, !forRead,
                                    forRead ? Missing::Null : Missing::Create);
}

EDFX_GENGRUPPO* openGenGruppoObject()
{
    return openOrCreate<EDFX_GENGRUPPO>(kSettingsDictionaryKey, false, true, Missing::Create);
}

// The form to use for a mere look: with forRead set it returns null for a missing object and
// leaves the drawing as it is. The form without an argument always opens for write and creates.
EDFX_GENGRUPPO* openGenGruppoObject(bool forRead)
{
    if (!forRead) return openGenGruppoObject();
    return openOrCreate<EDFX_GENGRUPPO>(kSettingsDictionaryKey, true, false, Missing::Null);
}

// This object lives in a dictionary of its own, apart from the one that holds the other settings.
EDFX_IFCPROPERTYSET* openIfcPropertySetObject()
{
    return openOrCreate<EDFX_IFCPROPERTYSET>(kIfcSettingsDictionaryKey, false, true, Missing::Create);
}

// There is no read form of this opener. Even a caller that just wants the names gets the object
// open for write and counted as changed, and should close it soon.
EDFX_LAYERMURI* openLayerMuriObject()
{
    return openOrCreate<EDFX_LAYERMURI>(kSettingsDictionaryKey, false, true, Missing::Create);
}

EDFX_LAYEROMBRA* openLayerOmbraObject()
{
    return openOrCreate<EDFX_LAYEROMBRA>(kSettingsDictionaryKey, false, true, Missing::Create);
}

EDFX_LIBOBJOPT* openLibObjOptObject()
{
    return openOrCreate<EDFX_LIBOBJOPT>(kSettingsDictionaryKey, false, true, Missing::Create);
}

// Works as the GENGRUPPO pair does. A null result in read mode can be taken as an empty list,
// since an empty list is also what setDefaults gives.
EDFX_LIBOBJOPT* openLibObjOptObject(bool forRead)
{
    if (!forRead) return openLibObjOptObject();
    return openOrCreate<EDFX_LIBOBJOPT>(kSettingsDictionaryKey, true, false, Missing::Null);
}

// Creating the object runs setDefaults, which reads the definition file, so the first call in a
// drawing also depends on that file.
EDFX_MATPOV* openMatPovObject()
{
    return openOrCreate<EDFX_MATPOV>(kSettingsDictionaryKey, false, true, Missing::Create);
}

EDFX_SPESSMURI* openSpessMuriObject()
{
    return openOrCreate<EDFX_SPESSMURI>(kSettingsDictionaryKey, false, true, Missing::Create);
}
