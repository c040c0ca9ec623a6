/*
 * Checks the fixed table of 373 settings items and the functions that fill an item array from it,
 * look names up and convert values between drawing units. Most tests take a fresh array of
 * defaults, change a few items, run one function and compare the result with an untouched copy.
 * Item 5, the unit factor, links the conversions: its stored value scales items missing from an
 * older file and is the old unit in a unit change. Items 13, 20 and 74 are derived from the new
 * factor, while lengths and areas are multiplied. The last test covers the bit flags packed into
 * item 3.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "projectdata/setup_items.h"

namespace {

using Items = std::array<SetupItem, kSetupItemCount>;

// Returned by value, so a test can damage its own array without touching a baseline taken by
// another call.
Items defaults()
{
    Items items;
    fillSetupDefaults(items);
    return items;
}

std::string upper(std::string s)
{
    // The cast to unsigned char is required: toupper has undefined behaviour for a negative char,
    // which UTF-8 bytes can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(SetupItemTable, ShapeOfTheTable)
{
    auto table = setupItemTable();
    std::map<int, int> byType;
    std::map<SetupUnitRule, int> byRule;
    std::set<std::string> folded;
    size_t longest = 0;
    for (int i = 0; i < kSetupItemCount; ++i) {
        const SetupItemDef& d = table[i];
        // Position and stored index must agree, because callers reach a definition with table[i]
        // and also report d.index.
        EXPECT_EQ(d.index, i);
        std::string name = d.name;
        EXPECT_EQ(name, upper(name)) << i;
        // Lookup ignores case, so two names that differ only in case would make it ambiguous.
        EXPECT_TRUE(folded.insert(upper(name)).second) << "repeated name " << name;
        longest = std::max(longest, name.size());
        ++byType[d.typeCode];
        ++byRule[d.unitRule];
        EXPECT_STREQ(setupItemNameTable[i].data(), d.name);
        EXPECT_EQ(setupItemName(i), d.name);
        // An empty default must still be a real string, as for item 101, because the defaults test
        // compares the pointer's text with a std::string.
        if (d.typeCode == kSetupText) {
            EXPECT_NE(d.textDefault, nullptr) << i;
        }
    }
    EXPECT_EQ(longest, 20u);
    // The four counts add up to 373, and comparing whole maps also fails if a fifth type code
    // appears.
    EXPECT_EQ(byType, (std::map<int, int>{{1000, 74}, {1010, 3}, {1040, 154}, {1070, 142}}));
    EXPECT_EQ(byRule[SetupUnitRule::Length], 120);
    EXPECT_EQ(byRule[SetupUnitRule::Area], 2);
    EXPECT_EQ(byRule[SetupUnitRule::UnitRatio], 1);
    EXPECT_EQ(byRule[SetupUnitRule::UnitFactor], 1);
    EXPECT_EQ(byRule[SetupUnitRule::Decimals], 2);
    EXPECT_EQ(setupItemName(-1), nullptr);
    EXPECT_EQ(setupItemName(373), nullptr);
}

// The lengths converted with the unit, written out as ranges independently of the table.
TEST(SetupItemTable, LengthItemsAreTheConvertedOnes)
{
    // Both ends of a pair are included, so {21, 24} stands for 21, 22, 23 and 24. Together the
    // pairs give the 120 lengths counted in the shape test; adding a length item means changing
    // both places.
    const std::vector<std::pair<int, int>> ranges = {
        {4, 4},     {17, 18},   {21, 24},   {26, 30},   {32, 33},   {41, 41},   {45, 46},   {53, 55},   {58, 58},
        {62, 63},   {67, 67},   {69, 70},   {72, 72},   {84, 91},   {104, 107}, {141, 147}, {151, 151}, {162, 169},
        {171, 174}, {178, 178}, {184, 186}, {189, 190}, {192, 193}, {196, 197}, {202, 203}, {208, 208}, {211, 212},
        {219, 220}, {223, 224}, {236, 237}, {240, 240}, {243, 244}, {251, 251}, {256, 257}, {259, 260}, {274, 274},
        {278, 278}, {284, 287}, {290, 290}, {292, 293}, {298, 299}, {307, 307}, {321, 321}, {323, 323}, {329, 332},
        {336, 336}, {343, 344}, {349, 353}, {355, 357}, {359, 360}, {369, 369},
    };
    std::set<int> expected;
    for (auto [a, b] : ranges)
        for (int i = a; i <= b; ++i) expected.insert(i);
    std::set<int> lengths;
    for (const SetupItemDef& d : setupItemTable()) {
        if (d.unitRule == SetupUnitRule::Length) lengths.insert(d.index);
        // The rule fixes the type: a count of decimals is a short, while lengths, areas, the ratio
        // and the factor are reals. A rule on an item of another type would have no value to
        // convert.
        switch (d.unitRule) {
        case SetupUnitRule::None:
            break;
        case SetupUnitRule::Decimals:
            EXPECT_EQ(d.typeCode, kSetupShort) << d.index;
            break;
        default:
            EXPECT_EQ(d.typeCode, kSetupReal) << d.index;
            break;
        }
    }
    EXPECT_EQ(lengths, expected);
    auto table = setupItemTable();
    EXPECT_EQ(table[14].unitRule, SetupUnitRule::Area);
    EXPECT_EQ(table[15].unitRule, SetupUnitRule::Area);
    EXPECT_EQ(table[13].unitRule, SetupUnitRule::UnitRatio);
    EXPECT_EQ(table[5].unitRule, SetupUnitRule::UnitFactor);
    EXPECT_EQ(table[20].unitRule, SetupUnitRule::Decimals);
    EXPECT_EQ(table[74].unitRule, SetupUnitRule::Decimals);
}

TEST(SetupItemTable, SampleItemsAndTheirDefaults)
{
    Items items = defaults();
    struct Real {
        int i;
        const char* name;
        double value;
    } reals[] = {
        {0, "SQPAV", 0.0},
        {4, "DISCMURO", 60.0},
        {5, "SFTMTCM", 1.0},
        {13, "SRAPPORTO_UM", 0.01},
        {195, "SETCRO_ANGOLO", 180.0},
        {288, "SETSCA_AINLSEZ", 0.17},
        {290, "SFTMATSCALA", 0.5},
        {337, "SETDOCFAATESTOMURI", 0.04},
        {366, "SETOP_SPESSANTA", 4.0},
        {369, "SETCON_APPARCPROF", 4.0},
    };
    for (const Real& r : reals) {
        EXPECT_STREQ(setupItemName(r.i), r.name);
        EXPECT_EQ(items[r.i].typeCode(), kSetupReal) << r.name;
        // Exact comparison works here because the defaults are plain constants with no arithmetic
        // behind them.
        EXPECT_EQ(items[r.i].real(), r.value) << r.name;
    }
    // Some shorts hold a letter as its character code: 'E' is 69 and 'A' is 65.
    struct Short {
        int i;
        const char* name;
        int value;
    } shorts[] = {
        {1, "ETIDIRETTRICE", 0},
        {2, "ALLINMURO", 1},
        {95, "SFATSCALA", 50},
        {123, "VXDSTATE", 'E'},
        {129, "EDFXLAYERQP", 0},
        {235, "PROGRESSIVALET", 98},
        {249, "SETMAGLIA_ETIINDORI", 'A'},
        {371, "SETCON_GENCHIUSURA", 1},
        {372, "SETPAR_COLINDEX", 1},
    };
    for (const Short& s : shorts) {
        EXPECT_STREQ(setupItemName(s.i), s.name);
        EXPECT_EQ(items[s.i].typeCode(), kSetupShort) << s.name;
        EXPECT_EQ(items[s.i].shortValue(), s.value) << s.name;
    }
    struct Text {
        int i;
        const char* name;
        const char* value;
    } texts[] = {
        {10, "SFILEARTICOLI", "BART"},
        {68, "ULTIMOTMURO", "Muro Generico"},
        {101, "ULTIMORIFTAB", ""},
        {121, "LDEMOCONCAT", "X"},
        {124, "ULAYERMURO", "2DMURI"},
        {248, "SETMAGLIA_ETISTILE", "Standard"},
        {335, "SETDOCFADESCPIANO", "Piano primo"},
        {342, "MODHATCHPILASTRI", "AR-CONC"},
    };
    for (const Text& t : texts) {
        EXPECT_STREQ(setupItemName(t.i), t.name);
        EXPECT_EQ(items[t.i].typeCode(), kSetupText) << t.name;
        EXPECT_EQ(items[t.i].text(), t.value) << t.name;
    }
    // The point items; 267 is deliberately not a unit vector.
    EXPECT_EQ(items[96].typeCode(), kSetupPoint);
    EXPECT_EQ(items[96].point(), (SetupPoint{0, 0, 0}));
    EXPECT_EQ(items[103].typeCode(), kSetupPoint);
    EXPECT_STREQ(setupItemName(267), "SETOMBRE_DIRLUCE");
    // Each component squared is 0.5, so the length is the square root of 1.5, about 1.22.
    // Normalizing the default would fail here.
    EXPECT_EQ(items[267].point(), (SetupPoint{0.7071067811865476, 0.7071067811865476, 0.7071067811865476}));
}

TEST(SetupItemTable, DefaultsFollowTheTableAndReplaceWhateverWasThere)
{
    Items items;
    // Four items get a type other than their own, one of them a code that has no value, so the
    // fill must replace both type and value.
    items[4].setText("non un numero");
    items[10].setReal(3.0);
    items[267].setShort(7);
    items[300].setTypeCode(1071);
    fillSetupDefaults(items);
    auto table = setupItemTable();
    for (int i = 0; i < kSetupItemCount; ++i) {
        const SetupItemDef& d = table[i];
        const SetupItem& it = items[i];
        // Stops here on a wrong type, because the getter picked below would then read a value the
        // item does not hold.
        ASSERT_EQ(it.typeCode(), d.typeCode) << i;
        switch (d.typeCode) {
        case kSetupText:
            EXPECT_EQ(it.text(), d.textDefault) << i;
            break;
        case kSetupPoint:
            EXPECT_EQ(it.point(), d.pointDefault) << i;
            break;
        case kSetupReal:
            EXPECT_EQ(it.real(), d.realDefault) << i;
            break;
        default:
            EXPECT_EQ(it.shortValue(), d.shortDefault) << i;
            break;
        }
        // Text left from before the fill, such as the one put in item 4, must be gone once the
        // item is a number.
        if (d.typeCode != kSetupText) {
            EXPECT_TRUE(it.text().empty()) << i;
        }
    }
    EXPECT_EQ(items[300].text(), "3DMPIEDI");
}

TEST(SetupItem, TextIsReleasedWhenTheItemChanges)
{
    SetupItem item;
    // A new item has type code 0, which is none of the four value types.
    EXPECT_EQ(item.typeCode(), 0);
    item.setText(std::string(1000, 'x'));
    item.setText("2DMURI_NUOVO");
    EXPECT_EQ(item.text(), "2DMURI_NUOVO");
    item.setReal(2.5);
    EXPECT_EQ(item.typeCode(), kSetupReal);
    EXPECT_TRUE(item.text().empty());
    // Equal capacity shows that the storage was given up and not merely emptied; a cleared string
    // could still hold the 1000 characters reserved earlier.
    EXPECT_EQ(item.text().capacity(), std::string().capacity());
    item.setText("città"); // UTF-8 text is kept byte for byte
    EXPECT_EQ(item.text(), "città");
    item.setTypeCode(1071); // a code without a value of its own
    EXPECT_EQ(item.typeCode(), 1071);
    EXPECT_TRUE(item.text().empty());
    // Going back to the text type starts from an empty text; "città" was dropped when the type
    // changed to 1071.
    item.setTypeCode(kSetupText);
    EXPECT_EQ(item.typeCode(), kSetupText);
    EXPECT_TRUE(item.text().empty());
}

TEST(SetupItemNames, LookupIgnoresCase)
{
    for (int i = 0; i < kSetupItemCount; ++i) {
        // Going from index to name and back must return the same index, which also relies on the
        // names being unique.
        ASSERT_EQ(findSetupItemIndex(setupItemName(i)), i);
    }
    // Only a whole name matches: a prefix, an extra letter or a leading space gives -1. "10001" is
    // a pseudo-variable of item 3, handled by calcIntSezPseudoBit, and has no table entry.
    struct Case {
        const char* name;
        int index;
    } cases[] = {
        {"sqpav", 0},  {"SfTmTcM", 5}, {"setpar_colindex", 372}, {"VXDSTATE", 123}, {"", -1},
        {"SQPA", -1},  {"SQPAVX", -1}, {" SQPAV", -1},           {"10001", -1},     {"SCALE$50", -1},
        {"SQPÀV", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(findSetupItemIndex(c.name), c.index) << c.name;
}

TEST(SetupOlderFile, MissingItemsComeInTheFileUnit)
{
    const auto kept = setupItemsKeptUnscaled();
    // These reals keep their default whatever the unit is. Item 290 is among them although a unit
    // change converts it as a length.
    EXPECT_EQ(std::set<int>(kept.begin(), kept.end()), (std::set<int>{195, 288, 290, 337, 338, 341, 354, 361}));
    Items base = defaults();
    for (int i : kept) EXPECT_EQ(base[i].typeCode(), kSetupReal) << i;

    // A millimetre drawing whose file held 300 items.
    Items items = defaults();
    items[5].setReal(10.0);
    items[4].setReal(600.0);
    // The count says that items 0 to 299 came from the file, so only those from 300 on are scaled.
    // The factor is read from item 5, which must already hold the file's value.
    scaleItemsMissingFromOlderFile(items, 300);
    EXPECT_EQ(items[4].real(), 600.0); // read from the file
    EXPECT_EQ(items[290].real(), 0.5); // read from the file
    EXPECT_EQ(items[307].real(), 1.0); // 0.1 x 10
    EXPECT_EQ(items[321].real(), 300.0);
    // Items 358 and 362 have no length rule and stay put in a unit change, but here they are
    // scaled, 4 to 40 and 2.5 to 25. This step takes the missing reals outside the kept list, not
    // the unit rule.
    EXPECT_EQ(items[358].real(), 40.0);
    EXPECT_EQ(items[362].real(), 25.0);
    for (int i : {337, 338, 341, 354, 361}) EXPECT_EQ(items[i].real(), base[i].real()) << i;
    for (int i = 0; i < kSetupItemCount; ++i) {
        // Items 4 and 5 were set by hand above and so differ from the defaults.
        if (i == 5 || i == 4) continue;
        if (i < 300 || base[i].typeCode() != kSetupReal) {
            EXPECT_TRUE(items[i].typeCode() == base[i].typeCode() && items[i].real() == base[i].real() &&
                        items[i].text() == base[i].text() && items[i].shortValue() == base[i].shortValue())
                << i;
        }
    }

    // A very old file that stops before item 13: metres per unit follows the unit.
    items = defaults();
    items[5].setReal(10.0);
    scaleItemsMissingFromOlderFile(items, 6);
    // Item 13 moves against the factor: 0.01 / 10 gives 0.001, where plain scaling would give 0.1.
    EXPECT_DOUBLE_EQ(items[13].real(), 0.001);
    EXPECT_EQ(items[21].real(), 700.0);
    EXPECT_EQ(items[5].real(), 10.0);
    EXPECT_EQ(items[195].real(), 180.0);
}

TEST(SetupOlderFile, NothingScaledWithoutAUsableUnit)
{
    const Items base = defaults();
    // Item 5 is left out because the cases below overwrite it, and a NaN there would never compare
    // equal.
    auto unchanged = [&](const Items& items) {
        for (int i = 0; i < kSetupItemCount; ++i)
            if (i != 5 && items[i].real() != base[i].real()) return false;
        return true;
    };
    Items items = defaults();
    // The default factor is 1.0, so even with all items missing the values stay as they are.
    scaleItemsMissingFromOlderFile(items, 0); // centimetres: defaults stand
    EXPECT_TRUE(unchanged(items));
    scaleItemsMissingFromOlderFile(items, -4);
    EXPECT_TRUE(unchanged(items));
    items[5].setReal(10.0);
    scaleItemsMissingFromOlderFile(items, 373); // a complete file
    EXPECT_TRUE(unchanged(items));
    // Zero, negative, NaN and infinite factors must be rejected before any multiplication, or they
    // would spread through the missing items.
    for (double bad : {0.0, -10.0, std::nan(""), HUGE_VAL}) {
        items = defaults();
        items[5].setReal(bad);
        scaleItemsMissingFromOlderFile(items, 6);
        EXPECT_TRUE(unchanged(items)) << bad;
    }
    items = defaults();
    // The value 10 would be usable, but as a short it is not accepted as the unit factor.
    items[5].setShort(10); // damaged type
    scaleItemsMissingFromOlderFile(items, 6);
    EXPECT_TRUE(unchanged(items));
}

TEST(SetupUnit, RatioAndDecimals)
{
    // The ratio is 0.01 divided by the factor: 0.01 / 10 is 0.001, and 0.01 / 0.01 is 1.
    EXPECT_DOUBLE_EQ(setupUnitRatio(1.0), 0.01);
    EXPECT_DOUBLE_EQ(setupUnitRatio(10.0), 0.001);
    EXPECT_DOUBLE_EQ(setupUnitRatio(0.01), 1.0);
    // The decimals follow the power of ten below one without rounding up: for 0.02 the negative
    // logarithm is about 1.7 and the result is 1. Factors of one or more, and those not above
    // zero, give 0.
    struct Case {
        double f;
        int decimals;
    } cases[] = {
        {1.0, 0}, {10.0, 0}, {0.1, 1}, {0.01, 2}, {0.001, 3}, {2.54, 0}, {0.02, 1}, {0.0, 0}, {-1.0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(setupUnitDecimals(c.f), c.decimals) << c.f;
}

TEST(SetupUnit, CentimetresToMillimetresAndBack)
{
    Items items = defaults();
    // The two areas get known nonzero values before the copy is taken, so both the scaling and the
    // way back can be checked on them.
    items[14].setReal(2.0);
    items[15].setReal(0.5);
    const Items before = items;

    auto r = applyUnitChange(items, 10.0, 0.001);
    ASSERT_TRUE(r.has_value());
    // The result is the new factor over the one stored in item 5, here 10 / 1. Lengths are
    // multiplied by it once and areas twice, so 60 becomes 600 and 0.5 becomes 50.
    EXPECT_DOUBLE_EQ(*r, 10.0);
    EXPECT_DOUBLE_EQ(items[4].real(), 600.0);
    EXPECT_DOUBLE_EQ(items[14].real(), 200.0);
    EXPECT_DOUBLE_EQ(items[15].real(), 50.0);
    EXPECT_DOUBLE_EQ(items[13].real(), 0.001);
    EXPECT_EQ(items[5].real(), 10.0);
    EXPECT_EQ(items[20].shortValue(), 0);
    EXPECT_EQ(items[74].shortValue(), 0);
    // Items the unit leaves alone.
    for (int i : {0, 35, 44, 195, 288, 358, 362, 363, 364, 365, 366}) EXPECT_EQ(items[i].real(), before[i].real()) << i;
    EXPECT_EQ(items[96].point(), before[96].point());
    EXPECT_EQ(items[95].shortValue(), 50);

    r = applyUnitChange(items, 1.0, 0.01);
    ASSERT_TRUE(r.has_value());
    // Item 5 now holds 10, so going back to 1.0 gives 1 / 10. Each change starts from the stored
    // factor and not from the defaults.
    EXPECT_DOUBLE_EQ(*r, 0.1);
    for (int i = 0; i < kSetupItemCount; ++i) {
        ASSERT_EQ(items[i].typeCode(), before[i].typeCode());
        // The tolerance is relative, so an item that was zero must come back as exactly zero.
        EXPECT_NEAR(items[i].real(), before[i].real(), 1e-9 * std::abs(before[i].real())) << i;
    }
    EXPECT_EQ(items[74].shortValue(), 0); // decimals of the unit, not the old default

    r = applyUnitChange(items, 0.01, 0.001);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(items[20].shortValue(), 2);
    EXPECT_EQ(items[74].shortValue(), 2);
    // Derived from the new factor, 0.01 / 0.01, and not copied from the 0.001 passed as the last
    // argument.
    EXPECT_DOUBLE_EQ(items[13].real(), 1.0);
    EXPECT_DOUBLE_EQ(items[4].real(), 0.6);
}

TEST(SetupUnit, RefusedChangesTouchNothing)
{
    const Items base = defaults();
    auto same = [&](const Items& items) {
        for (int i = 0; i < kSetupItemCount; ++i)
            if (items[i].real() != base[i].real() || items[i].shortValue() != base[i].shortValue()) return false;
        return true;
    };
    for (double f : {0.0, -10.0, 0.0005, std::nan(""), HUGE_VAL}) {
        // A fresh array for each factor keeps a change made by one case from carrying over to the
        // next.
        Items items = defaults();
        EXPECT_FALSE(applyUnitChange(items, f, 0.001).has_value()) << f;
        EXPECT_TRUE(same(items)) << f;
    }
    Items items = defaults();
    items[5].setReal(0.0); // a damaged unit factor would make r infinite
    EXPECT_FALSE(applyUnitChange(items, 10.0, 0.001).has_value());
    EXPECT_EQ(items[4].real(), 60.0);

    items = defaults();
    items[4].setText("60"); // a damaged item keeps what it has
    // One item of the wrong type does not refuse the whole change: item 4 is skipped while item 21
    // still goes from 70 to 700.
    ASSERT_TRUE(applyUnitChange(items, 10.0, 0.001).has_value());
    EXPECT_EQ(items[4].text(), "60");
    EXPECT_DOUBLE_EQ(items[21].real(), 700.0);
}

TEST(SetupFlags, PseudoVariablesOfItem3)
{
    // Names 10001 to 10006 give bits 1 to 6, and 0 means no pseudo-variable. A leading space, a
    // plus sign and trailing letters are tolerated; a number outside the range, however long,
    // gives 0.
    struct Name {
        const char* name;
        int bit;
    } names[] = {
        {"10001", 1},
        {"10006", 6},
        {" 10003", 3},
        {"+10004", 4},
        {"10002abc", 2},
        {"10000", 0},
        {"10007", 0},
        {"-10001", 0},
        {"abc", 0},
        {"", 0},
        {"99999999999999999999", 0},
    };
    for (const Name& n : names) EXPECT_EQ(calcIntSezPseudoBit(n.name), n.bit) << n.name;

    EXPECT_EQ(calcIntSezBit(0b1000, 3), 1);
    EXPECT_EQ(calcIntSezBit(0b1000, 2), 0);
    EXPECT_EQ(calcIntSezBit(0x7F, 0), 0); // bit 0 is no pseudo-variable
    // A positive value sets the bit, while zero or a negative one clears it. Only the low seven
    // bits survive: 0xFF85 is cut to 0x05, and setting bit 3 gives 0x0D. Bit 9 is out of range, so
    // 0x10 comes back unchanged.
    struct Write {
        int item3;
        int bit;
        int value;
        int expected;
    } writes[] = {
        {0, 2, 1, 0x04},      {0x01, 1, 5, 0x03}, {0x7F, 2, 0, 0x7B}, {0x7F, 6, -1, 0x3F},
        {0xFF85, 3, 1, 0x0D}, {-1, 5, 0, 0x5F},   {0x20, 5, 1, 0x20}, {0x10, 9, 1, 0x10},
    };
    for (const Write& w : writes)
        EXPECT_EQ(calcIntSezWithBit(w.item3, w.bit, w.value), w.expected)
            << w.item3 << " bit " << w.bit << " value " << w.value;
}
