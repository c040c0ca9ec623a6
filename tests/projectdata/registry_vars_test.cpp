// Per-user variables over an in-memory registry.
#include <gtest/gtest.h>

#include <map>

#include "projectdata/registry_vars.h"

namespace {

// Replaces the user registry with a map so that the reading, writing and default rules of user
// variables can be checked without a registry file. The fixture installs the map before each test
// and removes it afterwards; tests either write through the functions and inspect the stored text,
// or plant text and read it back. Absence and refusal are steered by two switches, keyExists and
// readOnly.
class MemoryRegistry : public UserRegistry {
public:
    std::optional<std::string> readText(std::string_view key, std::string_view name) override
    {
        auto it = values.find({std::string(key), std::string(name)});
        // A missing key hides even planted values, so a test that fills the map directly must also
        // set keyExists.
        if (!keyExists || it == values.end()) return std::nullopt;
        return it->second;
    }
    bool writeText(std::string_view key, std::string_view name, std::string_view text) override
    {
        if (readOnly) return false;
        // The first accepted write creates the key.
        keyExists = true;
        values[{std::string(key), std::string(name)}] = std::string(text);
        return true;
    }
    std::string stored(const char* name) const
    {
        auto it = values.find({kUserVariablesKey, name});
        return it == values.end() ? std::string("<none>") : it->second;
    }

    bool keyExists = false;
    bool readOnly = false;
    std::map<std::pair<std::string, std::string>, std::string> values;
};

class UserVariables : public ::testing::Test {
protected:
    void SetUp() override { setUserRegistry(&reg); }
    // The registry is a member of the fixture, so the pointer to it must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { setUserRegistry(nullptr); }
    MemoryRegistry reg;
};

TEST_F(UserVariables, MissingKeyGivesTheBuiltInDefaults)
{
    struct Case {
        const char* name;
        int integer;
        double real;
    };
    // A -1 marks the output that must stay untouched: a default fills only the output of the
    // variable's own type. For povColSfondo the integer becomes 15540736 and the real stays -1.
    // The upper-case name shows that the default lookup ignores case.
    const Case cases[] = {{"povColSfondo", 15540736, -1}, {"POVCOLAMBIENTE", 9633776, -1},
                          {"povColZenit", 16159600, -1},  {"povColOrizzonte", 1065953, -1},
                          {"qualitaRadiosity", 2, -1},    {"prefQueryPalette", 0, -1},
                          {"povSenzaLuci", 0, -1},        {"povIntAmbiente", -1, 1.0},
                          {"povBrightness", -1, 0.0},     {"povGrayHold", -1, 0.0}};
    for (const Case& c : cases) {
        int i = -1;
        double r = -1;
        readUserVariable(c.name, &i, &r, nullptr);
        EXPECT_EQ(i, c.integer) << c.name;
        EXPECT_EQ(r, c.real) << c.name;
    }
    // Starts non-empty to show that the default overwrites the old text.
    std::string folder = "old";
    readUserVariable("povDirSupporto", nullptr, nullptr, &folder);
    EXPECT_EQ(folder, "");
}

TEST_F(UserVariables, RealsAreStoredWithSixDecimals)
{
    // 1.5 survives the six-decimal text exactly; a value with more decimals would come back
    // rounded.
    const double v = 1.5;
    writeUserVariable("povIntAmbiente", nullptr, &v, nullptr);
    EXPECT_EQ(reg.stored("povIntAmbiente"), "1.500000");
    double back = 0;
    readUserVariable("povIntAmbiente", nullptr, &back, nullptr);
    EXPECT_EQ(back, 1.5);
}

TEST_F(UserVariables, AnIntegerWinsOverARealAndARealOverAText)
{
    const int i = 255;
    const double r = 2.25;
    const std::string t = "C:\\pov";
    // Only one value is stored per call, and the first pointer given wins in the order integer,
    // real, text.
    writeUserVariable("povColSfondo", &i, &r, &t);
    EXPECT_EQ(reg.stored("povColSfondo"), "255");
    writeUserVariable("povBrightness", nullptr, &r, &t);
    EXPECT_EQ(reg.stored("povBrightness"), "2.250000");
    writeUserVariable("povDirSupporto", nullptr, nullptr, &t);
    std::string back;
    readUserVariable("povDirSupporto", nullptr, nullptr, &back);
    EXPECT_EQ(back, t);
}

TEST_F(UserVariables, UnreadableValuesKeepTheDefault)
{
    reg.keyExists = true;
    // Text without leading digits is no integer, so the default 2 is used instead of 0.
    reg.values[{kUserVariablesKey, "qualitaRadiosity"}] = "alta";
    int i = -1;
    readUserVariable("qualitaRadiosity", &i, nullptr, nullptr);
    EXPECT_EQ(i, 2);

    // Longer than the reader's buffer: not read.
    reg.values[{kUserVariablesKey, "povDirSupporto"}] = std::string(260, 'd');
    std::string folder = "x";
    readUserVariable("povDirSupporto", nullptr, nullptr, &folder);
    EXPECT_EQ(folder, "");
    // 259 characters is the longest text that is still read.
    reg.values[{kUserVariablesKey, "povDirSupporto"}] = std::string(259, 'd');
    readUserVariable("povDirSupporto", nullptr, nullptr, &folder);
    EXPECT_EQ(folder.size(), 259u);

    // An empty value is no value.
    reg.values[{kUserVariablesKey, "povColZenit"}] = "";
    readUserVariable("povColZenit", &i, nullptr, nullptr);
    EXPECT_EQ(i, 16159600);
}

TEST_F(UserVariables, UnknownNameWithoutValueLeavesTheOutputs)
{
    int i = 7;
    double r = 7;
    std::string t = "seven";
    // This name has no built-in default, so with nothing stored all three outputs keep what the
    // caller put there.
    readUserVariable("nonInTabella", &i, &r, &t);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(t, "seven");
    // With a stored value every output given is filled.
    reg.keyExists = true;
    // Each output parses the same text in its own way: the integer stops at the point, the real
    // stops at the x, and the text is taken whole.
    reg.values[{kUserVariablesKey, "nonInTabella"}] = "42.5x";
    readUserVariable("nonInTabella", &i, &r, &t);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(r, 42.5);
    EXPECT_EQ(t, "42.5x");
}

TEST_F(UserVariables, RefusedWriteIsSilent)
{
    reg.readOnly = true;
    const int i = 3;
    writeUserVariable("povSenzaLuci", &i, nullptr, nullptr);
    EXPECT_EQ(reg.stored("povSenzaLuci"), "<none>");
    // With no value given there is nothing to store, and the call must simply return.
    writeUserVariable("povSenzaLuci", nullptr, nullptr, nullptr);
}

} // namespace
