// The host helpers against the real host interface: prompts answered from a queue, system
// variables of the host's table, the module's string table.
#include <gtest/gtest.h>

#include "common/hostutil.h"
#include "common_host_fixture.h"
#include "projectdata/setup_prompt.h"
#include "resources/module_resources.h"
#include "ui/afxwin.h"
#include "ui/uidriver.h"

namespace {

using HostUtil = CommonHostTest;

// The result has three values: 1 for yes, 0 for no and -1 for a cancelled prompt. An empty answer
// hands def back as it is, so a default of 7 returns 7, not 1.
TEST_F(HostUtil, AskYesNoAnswers)
{
    struct Case {
        const char* answer;
        int def;
        int expected;
    };
    const Case cases[] = {
        {"si", 0, 1},        {"Si", 0, 1}, {"No", 1, 0}, {"n", 1, 0},
        {"S", 0, 1},         {"", 0, 0},   {"", 1, 1},   {"", 7, 7}, // Enter keeps any default
        {"*cancel*", 1, -1},
    };
    for (const Case& c : cases) {
        // One answer is queued for each call, so every row starts with an empty queue once the
        // previous prompt has taken its own.
        feed({c.answer});
        EXPECT_EQ(askYesNo("Sovrascrivere il file?", c.def), c.expected) << c.answer;
    }
    EXPECT_NE(output().find("Sovrascrivere il file?"), std::string::npos);
}

TEST_F(HostUtil, DistanceWithSetupDefault)
{
    // This item sets the decimals of the default shown in the prompt: with 2, 140.0 prints as
    // 140.00. It has to be set before the call that builds the prompt.
    shorts[kSetupCIFRE_COMPUTO] = 2;
    reals[189] = 140.0;
    double d = 0;
    feed({""});
    // Enter returns RTNONE, not RTNORM, yet d already holds the default; a caller that accepts
    // only RTNORM would drop a valid choice.
    EXPECT_EQ(getDistanceWithSetupDefault(d, "\nAltezza costruzione", 189), RTNONE);
    EXPECT_DOUBLE_EQ(d, 140.0);
    EXPECT_NE(output().find("Altezza costruzione<140.00>:"), std::string::npos);

    feed({"25.5"});
    EXPECT_EQ(getDistanceWithSetupDefault(d, "\nAltezza", 189), RTNORM);
    EXPECT_DOUBLE_EQ(d, 25.5);

    feed({"*cancel*"});
    // d is cleared so that the 140.0 found after the cancel can only come from this call: the
    // default is stored even when RTCAN is returned, so callers must look at the code and not at
    // d.
    d = 0;
    EXPECT_EQ(getDistanceWithSetupDefault(d, "\nAltezza", 189), RTCAN);
    EXPECT_DOUBLE_EQ(d, 140.0);
    EXPECT_DOUBLE_EQ(reals[189], 140.0); // the item itself is never written
}

// The prompt text must not be used as a format string: %s and %d%% come out unchanged, and just
// the default, here with one decimal, is appended to them.
TEST_F(HostUtil, DistancePromptWithPercentPrintsAsWritten)
{
    shorts[kSetupCIFRE_COMPUTO] = 1;
    reals[190] = 2.0;
    double d = 0;
    feed({""});
    getDistanceWithSetupDefault(d, "\nPendenza %s %d%%", 190);
    EXPECT_NE(output().find("Pendenza %s %d%%<2.0>:"), std::string::npos) << output();
}

// Neither the number of decimals nor item 300 is given a value here. The default becomes 0,
// printed without decimals, and it replaces the 9 that d held.
TEST_F(HostUtil, DistanceWithUnreadableSettings)
{
    double d = 9;
    feed({""});
    EXPECT_EQ(getDistanceWithSetupDefault(d, "\nAltezza", 300), RTNONE);
    EXPECT_DOUBLE_EQ(d, 0.0);
    EXPECT_NE(output().find("Altezza<0>:"), std::string::npos);
}

TEST_F(HostUtil, SaveAndRestoreSystemVariables)
{
    // Each call returns the value from before it, so a save and a write take one call. As -1 means
    // read only, that value cannot be written through this helper.
    const int echo = getSetIntSysVar("CMDECHO", -1);
    EXPECT_EQ(getSetIntSysVar("CMDECHO", -1), echo); // -1 only reads
    EXPECT_EQ(getSetIntSysVar("CMDECHO", 0), echo);
    EXPECT_EQ(getSetIntSysVar("CMDECHO", -1), 0); // 0 is written
    getSetIntSysVar("CMDECHO", echo);
    EXPECT_EQ(getSetIntSysVar("CMDECHO", -1), echo);

    // The last argument decides whether the value is written: 300 goes in with 1, while 12 with 0
    // is ignored, as the third call still reads 300.
    EXPECT_DOUBLE_EQ(getSetRealSysVar("ELEVATION", 300.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(getSetRealSysVar("ELEVATION", 12.0, 0), 300.0);
    EXPECT_DOUBLE_EQ(getSetRealSysVar("ELEVATION", 0.0, 0), 300.0);

    std::string old = "untouched";
    // An empty new value only reads. The old value always comes back through the last argument,
    // which is why setting MURI still yields "0".
    EXPECT_EQ(getSetStringSysVar("CLAYER", "", old), RTNORM);
    EXPECT_EQ(old, "0");
    db()->getOrCreateLayer("MURI");
    EXPECT_EQ(getSetStringSysVar("CLAYER", "MURI", old), RTNORM);
    EXPECT_EQ(old, "0");
    EXPECT_EQ(getSetStringSysVar("CLAYER", "", old), RTNORM);
    EXPECT_EQ(old, "MURI");
    // The marker shows that a failed read leaves the caller's string alone instead of emptying it.
    old = "untouched";
    EXPECT_NE(getSetStringSysVar("NONESISTE", "x", old), RTNORM);
    EXPECT_EQ(old, "untouched");

    double dir[3] = {0, 0, 0};
    // A null new value makes this a plain read.
    EXPECT_EQ(getSetPointSysVar("VIEWDIR", nullptr, dir), RTNORM);
    EXPECT_DOUBLE_EQ(dir[2], 1.0);
    const double base[3] = {1, -1, 1};
    double before[3] = {9, 9, 9};
    getSetPointSysVar("INSBASE", base, before); // the old value is read first
    EXPECT_DOUBLE_EQ(before[0], 0.0);
    getSetPointSysVar("INSBASE", nullptr, dir);
    EXPECT_DOUBLE_EQ(dir[0], 1.0);
    EXPECT_DOUBLE_EQ(dir[1], -1.0);
}

TEST_F(HostUtil, ModuleStringsUnderTheModuleHandle)
{
    static const StringResource other[] = {{1015, "altro"}};
    HINSTANCE foreign = registerResourceModule("hostutil_test_other", nullptr, 0, other, 1);
    // Another module's resources are made current, with a string table of their own. The helpers
    // must still find this module's strings, and must put the foreign handle back afterwards.
    CResourceScope scope(foreign);

    std::string s;
    formatResourceString(s, IDS_NON_POSSIBILE_DEFINIRE, "EDFX2DMURI$300");
    EXPECT_EQ(s, "\nNon è possibile definire EDFX2DMURI$300");
    loadResourceString(s, IDS_VALORE_NON_VALIDO);
    EXPECT_EQ(s, "Valore non valido");
    // An unknown id empties the string; the text of the previous load must not survive in s.
    loadResourceString(s, 64999);
    EXPECT_EQ(s, "");
    EXPECT_EQ(AfxGetResourceHandle(), foreign); // restored

    // The log is cleared first so that the count of one below covers this box alone. The sink
    // swallows the box's output and is removed straight after the call.
    uiClearMessageBoxLog();
    uiSetOutputSink([](const std::string&) {});
    EXPECT_EQ(showResourceMessageBox(IDS_VALORE_NON_VALIDO, MB_OK), IDOK);
    uiSetOutputSink(nullptr);
    ASSERT_EQ(uiMessageBoxLog().size(), 1u);
    EXPECT_EQ(uiMessageBoxLog()[0].text, "Valore non valido");
    EXPECT_EQ(AfxGetResourceHandle(), foreign);
}

TEST_F(HostUtil, SmallHelpers)
{
    // The second argument is the last index, not the count: with 3 the cycle runs over 0, 1, 2 and
    // 3, so 2 goes to 3 and 3 wraps to 0.
    EXPECT_EQ(nextCyclicIndex(3, 3), 0);
    EXPECT_EQ(nextCyclicIndex(2, 3), 3);
    const std::vector<std::string> a{"Muri", "Pilastri", "Città"};
    // The whole string must match, without regard to case, accented letters included; a prefix
    // such as "Pil" gives -1.
    EXPECT_EQ(findStringInArray(a, "PILASTRI"), 1);
    EXPECT_EQ(findStringInArray(a, "CITTÀ"), 2);
    EXPECT_EQ(findStringInArray(a, "Pil"), -1);
    std::vector<std::string> b{"x"};
    copyStringArray(a, b);
    EXPECT_EQ(b, a);
    EXPECT_EQ(getWorkingDatabase(), db());
}

} // namespace
