/*
 * Pins down how a storey's level goes into a layer name and comes back out: "EDFX", the base name,
 * '$' and the level, as in EDFX2DMURI$300. The cases go from printing the number, through building
 * and parsing names, to recognising wall layers and checking a wall face, which rests on the same
 * name rules. Layer lists are passed in as plain vectors, so no drawing is needed. Where a case
 * has a table, a new rule is tested by adding a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/storey_layer.h"

TEST(StoreyLayer, FormatRealTrimmed)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {300.0, "300"},   {12.5, "12.5"},          {-50.0, "-50"},    {0.0, "0"},
        {-0.5, "-0.5"},   {100.0, "100"},          {1000.0, "1000"},  {0.125, "0.125"},
        {2.0000004, "2"}, {1.0000006, "1.000001"}, {-0.0000001, "0"}, {-0.0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatRealTrimmed(c.value), c.text) << c.value;
}

// A listed layer is reused when its base matches as a whole, regardless of case, and its level
// matches as a number. The result then keeps the listed spelling; otherwise a new name is
// composed.
TEST(StoreyLayer, NameReusesAMatchingLayerInItsOwnSpelling)
{
    const std::vector<std::string> none;
    EXPECT_EQ(getStoreyLayerName("2DMURI", 300.0, false, none), "EDFX2DMURI$300");
    EXPECT_EQ(getStoreyLayerName("2DMURI", 12.5, false, none), "EDFX2DMURI$12.5");
    EXPECT_EQ(getStoreyLayerName("2DMURI", -50.0, false, none), "EDFX2DMURI$-50");
    // With the flag set the base name comes back bare and the level is ignored.
    EXPECT_EQ(getStoreyLayerName("2DMURI", 300.0, true, none), "2DMURI");

    struct Case {
        std::vector<std::string> layers;
        // The tolerance of 2^-23 is about 0.00000012. A listed 300.0000001 is 0.0000001 away and
        // is reused, while 300.000001 is 0.000001 away and leads to a new name.
        double level;
        const char* expected;
    } cases[] = {
        {{"0", "edfx2dmuri$300.0"}, 300.0, "edfx2dmuri$300.0"},
        {{"EDFX2DMURIX$300"}, 300.0, "EDFX2DMURI$300"}, // another base
        {{"EDFX2DMUR$300"}, 300.0, "EDFX2DMURI$300"},
        {{"EDFX2DMURI$300.5"}, 300.0, "EDFX2DMURI$300"},               // another level
        {{"EDFX2DMURI$300.0000001"}, 300.0, "EDFX2DMURI$300.0000001"}, // within 2^-23
        {{"EDFX2DMURI$300.000001"}, 300.0, "EDFX2DMURI$300"},          // beyond it
        {{"EDFX2DMURI$30", "EDFX2DMURI$300"}, 300.0, "EDFX2DMURI$300"},
        {{"EDFX2DMURI$300a"}, 300.0, "EDFX2DMURI$300"},
        {{"2DMURI$300"}, 300.0, "EDFX2DMURI$300"},
        // A storey below ground finds its layer too.
        {{"EDFX2DMURI$-50.0"}, -50.0, "EDFX2DMURI$-50.0"},
        {{"EDFX2DMURI$-50.0"}, 50.0, "EDFX2DMURI$50"},
        {{"EDFX2DMURI$300", "edfx2dmuri$300"}, 300.0, "EDFX2DMURI$300"}, // the first wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(getStoreyLayerName("2DMURI", c.level, false, c.layers), c.expected) << c.layers.front();
}

TEST(StoreyLayer, ParseReadsTheLevelBack)
{
    struct Case {
        const char* name;
        bool ok;
        double level;
        const char* suffix;
    } cases[] = {
        {"EDFX2DMURI$-12.5", true, -12.5, "-12.5"},
        {"EDFX2DMURI$300", true, 300.0, "300"},
        {"edfx3dmuri$0", true, 0.0, "0"},
        {"EDFX$300", true, 300.0, "300"},
        {"EDFX2DMURI$1.2.3", true, 1.2, "1.2.3"}, // "%lf" reads what it can
        {"2DMURI", false, 0.0, ""},
        {"EDFX2DMURI$", false, 0.0, ""},
        {"EDFX2DMURI$.", false, 0.0, ""},
        {"EDFX2DMURI$--5", false, 0.0, ""},
        {"EDFX2DMURI300", false, 0.0, ""},
        {"EDFX2DMURI$300x", false, 0.0, ""},
        {"-300", false, 0.0, ""},
        {"EDF", false, 0.0, ""},
        {"", false, 0.0, ""},
    };
    for (const Case& c : cases) {
        // No row expects these start values, so they prove that both outputs are overwritten, with
        // 0 and an empty text, even when parsing fails.
        double level = 99.0;
        std::string suffix = "x";
        EXPECT_EQ(parseStoreyLayerName(c.name, level, &suffix, false), c.ok) << c.name;
        EXPECT_EQ(level, c.level) << c.name;
        EXPECT_EQ(suffix, c.suffix) << c.name;
    }
    // With the last argument true any name is accepted and the level is 0, even for a name ending
    // in $300. The suffix pointer may be null.
    double level = 5.0;
    EXPECT_TRUE(parseStoreyLayerName("QUALSIASI", level, nullptr, true));
    EXPECT_EQ(level, 0.0);
    EXPECT_TRUE(parseStoreyLayerName("EDFX2DMURI$300", level, nullptr, true));
    EXPECT_EQ(level, 0.0);
}

TEST(StoreyLayer, BaseNamesAndXrefPrefixes)
{
    std::string out;
    EXPECT_TRUE(getBaseLayerName("EDFX3DMURI$0", out));
    EXPECT_EQ(out, "3DMURI");
    // On false the output still receives the full input name.
    EXPECT_FALSE(getBaseLayerName("2DMURI", out));
    EXPECT_EQ(out, "2DMURI");
    EXPECT_FALSE(getBaseLayerName("EDFX2DMURI", out));
    EXPECT_EQ(out, "EDFX2DMURI");
    // The base ends at the first '$', so "B" is dropped together with the level.
    EXPECT_TRUE(getBaseLayerName("edfxA$B$300", out));
    EXPECT_EQ(out, "A");

    // Cuts at the first '|' only, so nested prefixes come off one at a time. A name with nothing
    // after the bar is left whole.
    EXPECT_TRUE(stripXrefPrefix("PLAN|2DMURI", out));
    EXPECT_EQ(out, "2DMURI");
    EXPECT_FALSE(stripXrefPrefix("2DMURI|", out));
    EXPECT_EQ(out, "2DMURI|");
    EXPECT_TRUE(stripXrefPrefix("A|B|C", out));
    EXPECT_EQ(out, "B|C");
    EXPECT_FALSE(stripXrefPrefix("2DMURI", out));
}

TEST(StoreyLayer, WallLayerNames)
{
    // The base must equal a list entry: 2DMURIX is no wall although it begins with 2DMURI. The
    // last argument switches from storey names to bare names, and each mode refuses the other
    // form.
    const std::vector<std::string> walls = {"2DMURI", "2DMURIEST"};
    EXPECT_TRUE(isWallLayerName("EDFX2DMURI$300", walls, false));
    EXPECT_TRUE(isWallLayerName("edfx2dmuriest$0", walls, false));
    EXPECT_FALSE(isWallLayerName("EDFX2DMURIX$300", walls, false));
    EXPECT_FALSE(isWallLayerName("2DMURI", walls, false));
    EXPECT_TRUE(isWallLayerName("2DMURI", walls, true));
    EXPECT_FALSE(isWallLayerName("EDFX2DMURI$300", walls, true));
    EXPECT_EQ(storeyLayerPrefix("EDFX2DMURI$300", false), "EDFX2DMURI");
}

TEST(StoreyLayer, WallFaceCheck)
{
    const std::vector<std::string> walls = {"2DMURI"};
    const char* notValid = "\nEntità non è su un layer valido";
    struct Case {
        const char* type;
        const char* layer;
        // rectangLine leads to a refusal only together with refuse, as the two rows with the flag
        // set show.
        bool rectangLine, refuse, levelCheck;
        // Level handed in by the caller. It is compared only when levelCheck is set, and without
        // the tolerance used for finding names, so 300.0000001 does not fit $300. A refused layer
        // returns it unchanged, but with qp set the level comes out as 0 even on refusal.
        double level;
        bool qp;
        bool ok;
        double levelOut;
        const char* message;
    } cases[] = {
        {"LINE", "EDFX2DMURI$300", false, false, false, 0.0, false, true, 300.0, ""},
        {"line", "edfx2dmuri$300", false, false, true, 300.0, false, true, 300.0, ""},
        // Exact comparison of the levels.
        {"LINE", "EDFX2DMURI$300", false, false, true, 300.0000001, false, false, 300.0000001,
         "\nEntità selezionata non è sulla quota pavimento valida"},
        {"ARC", "EDFX2DMURI$300", false, false, false, 0.0, false, false, 0.0, "\nEntità non è una LINE"},
        {"LINE", "EDFX2DMURI$300", true, true, false, 0.0, false, false, 0.0, notValid},
        {"LINE", "EDFX2DMURI$300", true, false, false, 0.0, false, true, 300.0, ""},
        {"LINE", "MURI", false, false, false, 5.0, false, false, 5.0, notValid},
        {"LINE", "EDFX2DLFUN$300", false, false, false, 5.0, false, false, 5.0, ""}, // silent
        {"LINE", "2DMURI", false, false, false, 5.0, true, true, 0.0, ""},
        {"LINE", "EDFX2DMURI$0", false, false, false, 5.0, true, false, 0.0, ""},
    };
    for (const Case& c : cases) {
        // Only the ARC row asks for a type other than its own, which triggers the type message.
        const char* wanted = std::string(c.type) == "ARC" ? "LINE" : c.type;
        WallFaceCheck r =
            checkWallFaceData(c.type, wanted, c.layer, c.rectangLine, c.refuse, c.levelCheck, c.level, c.qp, walls);
        EXPECT_EQ(r.ok, c.ok) << c.layer;
        EXPECT_EQ(r.level, c.levelOut) << c.layer;
        EXPECT_EQ(r.message, c.message) << c.layer;
    }
}
