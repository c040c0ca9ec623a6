// Typed access to the settings items through the drawing.
#include <gtest/gtest.h>

#include "projectdata/setup_access.h"
#include "tests/projectdata/settings_fixture.h"

namespace {

// Adds a reader for the host's ELEVATION variable, the one effect of these setters that lies
// outside the settings object.
class SetupAccess : public SettingsDrawing {
protected:
    double elevation()
    {
        // Zeroed first, so a failed read returns 0.0 and also reports a failure.
        resbuf rb{};
        EXPECT_EQ(gcedGetVar("ELEVATION", &rb), RTNORM);
        return rb.resval.rreal;
    }
};

TEST_F(SetupAccess, NewDrawingReadsTheDefaultsAndCreatesTheObject)
{
    double unit = 0.0;
    EXPECT_TRUE(getSetupReal(5, unit));
    EXPECT_EQ(unit, 1.0);
    // Checked after a read and before any write, so the entry may not depend on a setter having
    // run.
    EXPECT_FALSE(nodEntry("EDIFEX_6").isNull());
    std::string text;
    EXPECT_TRUE(getSetupString(10, text));
    EXPECT_EQ(text, "BART");
    SetupPoint p;
    EXPECT_TRUE(getSetupPoint(267, p));
    EXPECT_EQ(p, (SetupPoint{0.7071067811865476, 0.7071067811865476, 0.7071067811865476}));
}

TEST_F(SetupAccess, BadIndexOrTypeFailsWithZeroedOutput)
{
    struct Case {
        int index;
        int kind; // 0 short, 1 real, 2 text, 3 point
    };
    // 373 is one past the last index. The in-range pairs ask for the wrong type: item 1 is a short
    // read as a real, item 10 a text read as a real, item 0 a real read as a point.
    const Case cases[] = {{373, 0}, {-1, 0}, {1, 1}, {0, 0}, {10, 1}, {5, 2}, {0, 3}, {400, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " kind " << c.kind);
        // Nonzero starting values make the reset on failure visible.
        int16_t s = 9;
        double r = 9.0;
        std::string t = "x";
        SetupPoint p{9, 9, 9};
        switch (c.kind) {
        case 0:
            EXPECT_FALSE(getSetupShort(c.index, s));
            EXPECT_EQ(s, 0);
            break;
        case 1:
            EXPECT_FALSE(getSetupReal(c.index, r));
            EXPECT_EQ(r, 0.0);
            break;
        case 2:
            EXPECT_FALSE(getSetupString(c.index, t));
            EXPECT_EQ(t, "");
            break;
        default:
            EXPECT_FALSE(getSetupPoint(c.index, p));
            // A failed point read leaves the caller's point alone, while the other three getters
            // reset their output.
            EXPECT_EQ(p, (SetupPoint{9, 9, 9}));
            break;
        }
    }
    EXPECT_TRUE(out().empty()); // no message
}

TEST_F(SetupAccess, WritersRefuseMismatchesWithoutEffect)
{
    // Items 0 and 5 are reals, 1 is a short and 10 a text, so the first four calls mismatch the
    // type; the next two miss the index range.
    EXPECT_FALSE(setSetupShort(0, 5));
    EXPECT_FALSE(setSetupReal(1, 2.0));
    EXPECT_FALSE(setSetupString(5, "x"));
    EXPECT_FALSE(setSetupPoint(10, {}));
    EXPECT_FALSE(setSetupReal(373, 1.0));
    EXPECT_FALSE(setSetupShort(-1, 1));
    double level = -1;
    EXPECT_TRUE(getSetupReal(0, level));
    EXPECT_EQ(level, 0.0);
    int16_t s = 0;
    EXPECT_TRUE(getSetupShort(1, s));
    EXPECT_EQ(s, 0);
    // A refused write leaves the object unmodified.
    EDFX_SETUP* setup = openSetupObject(true);
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(setup->isWriteEnabled());
    setup->close();
}

TEST_F(SetupAccess, FloorLevelAlsoSetsElevation)
{
    EXPECT_TRUE(setSetupReal(0, 300.0));
    EXPECT_EQ(elevation(), 300.0);
    double level = 0;
    EXPECT_TRUE(getSetupReal(0, level));
    EXPECT_EQ(level, 300.0);

    // Item 4 is also a real, yet only item 0 is tied to ELEVATION.
    EXPECT_TRUE(setSetupReal(4, 30.0));
    EXPECT_EQ(elevation(), 300.0);
    EXPECT_FALSE(setSetupReal(1, 50.0));
    EXPECT_EQ(elevation(), 300.0);
}

TEST_F(SetupAccess, TextReplacedSeveralTimesReadsTheLast)
{
    // The short and empty texts follow the 5000-character one, so any remainder of a longer value
    // would show.
    for (const std::string& name : std::vector<std::string>{"PIANO_A", std::string(5000, 'L'), "Città", ""}) {
        EXPECT_TRUE(setSetupString(124, name));
        std::string back;
        EXPECT_TRUE(getSetupString(124, back));
        EXPECT_EQ(back, name);
    }
    SetupPoint p{1, 2, 3};
    EXPECT_TRUE(setSetupPoint(267, p));
    SetupPoint q;
    EXPECT_TRUE(getSetupPoint(267, q));
    EXPECT_EQ(q, p);
    EXPECT_TRUE(setSetupShort(95, -100));
    int16_t s = 0;
    EXPECT_TRUE(getSetupShort(95, s));
    EXPECT_EQ(s, -100);
    // The int overload must keep the sign: -100 must not come back as 65436.
    int wide = 0;
    EXPECT_TRUE(getSetupShort(95, wide));
    EXPECT_EQ(wide, -100);
}

TEST_F(SetupAccess, NoDrawingFailsQuietly)
{
    gcDocManager->curDocument()->setDatabase(nullptr);
    double r = 5;
    EXPECT_FALSE(getSetupReal(5, r));
    EXPECT_EQ(r, 0.0);
    // The write has to fail before it reaches ELEVATION, which is a host variable and can still be
    // read without a database.
    EXPECT_FALSE(setSetupReal(0, 10.0));
    EXPECT_EQ(elevation(), 0.0);
}

} // namespace
