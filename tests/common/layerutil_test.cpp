// Storey layers and the layer-table helpers on the layer table of a test drawing.
#include <gtest/gtest.h>

#include "common/layerutil.h"
#include "common_host_fixture.h"
#include "db/OdDbSymbolTable.h"
#include "projectdata/storey_layers.h"

namespace {

// Layer states are set and read here through the table records themselves, so the helpers under
// test are never checked by means of each other.
class LayerUtil : public CommonHostTest {
protected:
    struct State {
        int color;
        bool off, frozen;
    };
    State state(const std::string& name)
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db()->getLayerId(name), OdDb::kForRead);
        EXPECT_EQ(l.openStatus(), eOk) << name;
        // The failed expectation is already recorded; returning a neutral state avoids using a
        // record that did not open.
        if (l.openStatus() != eOk) return {0, false, false};
        return {l->colorIndex(), l->isOff(), l->isFrozen()};
    }
    void setState(const std::string& name, int color, bool off, bool frozen)
    {
        // A layer is made if missing and otherwise reset, so one name can serve many rows. A
        // failed ASSERT leaves only this function, not the test that called it.
        OdDbObjectPointer<OdDbLayerTableRecord> l(db()->getOrCreateLayer(name), OdDb::kForWrite);
        ASSERT_EQ(l.openStatus(), eOk);
        l->setColorIndex(static_cast<int16_t>(color));
        l->setIsOff(off);
        l->setIsFrozen(frozen);
    }
};

TEST_F(LayerUtil, StoreyLayerNameReusesTheDrawingsOwnSpelling)
{
    // This name begins like the wanted one but has a longer base, so a search by prefix would
    // wrongly take it for 2DMURI.
    db()->getOrCreateLayer("EDFX2DMURIX$300");
    db()->getOrCreateLayer("edfx2dmuri$300.0");
    db()->getOrCreateLayer("EDFX2DMURI$-50");
    struct Case {
        const char* base;
        double level;
        const char* expected;
    };
    // Levels are compared as numbers: 300 finds the layer ending in 300.0, and so does
    // 300.00000005, as 5e-8 is below 2^-23, about 1.2e-7. 300.001 is too far off and gets a new
    // name.
    const Case cases[] = {
        {"2DMURI", 300, "edfx2dmuri$300.0"},
        {"2DMURI", 300.00000005, "edfx2dmuri$300.0"}, // within 2^-23
        {"2DMURI", 300.001, "EDFX2DMURI$300.001"},
        {"2DMURI", -50, "EDFX2DMURI$-50"}, // the back scan stops at '-': a new name
        {"2DMUR", 300, "EDFX2DMUR$300"},
        {"3DMURI", 12.5, "EDFX3DMURI$12.5"},
    };
    for (const Case& c : cases) {
        std::string name = c.base;
        // The string goes in as the base and comes out as the full layer name, so it has to be
        // filled again before each call.
        getStoreyLayerName(name, c.level);
        EXPECT_EQ(name, c.expected) << c.base << " " << c.level;
    }
    // A layer made during the command is found by the next call.
    db()->getOrCreateLayer("Edfx3dMuri$12.50");
    std::string name = "3DMURI";
    // The same base and level gave EDFX3DMURI$12.5 above; now the drawing's spelling wins, with
    // its own case and trailing zero.
    getStoreyLayerName(name, 12.5);
    EXPECT_EQ(name, "Edfx3dMuri$12.50");
}

TEST_F(LayerUtil, StoreyLayersSwitchedOff)
{
    // With this item at 1 names carry no level: the base comes back bare, and parsing accepts any
    // name with level 0, even one without a '$'. The 9 put in level shows that the 0 is really
    // written.
    shorts[kSetupEDFXLAYERQPItem] = 1;
    std::string name = "2DMURI";
    getStoreyLayerName(name, 300);
    EXPECT_EQ(name, "2DMURI");
    double level = 9;
    std::string suffix = "x";
    EXPECT_EQ(parseStoreyLayerName("EDFX2DMURI$300", level, &suffix), 1);
    EXPECT_EQ(level, 0.0);
    EXPECT_EQ(parseStoreyLayerName("qualunque", level, nullptr), 1);

    // With the item back at 0 a name needs a '$' followed by a number; a missing '$' and an empty
    // suffix both return 0. The suffix pointer may be null.
    shorts[kSetupEDFXLAYERQPItem] = 0;
    EXPECT_EQ(parseStoreyLayerName("EDFX2DMURI$-12.5", level, &suffix), 1);
    EXPECT_EQ(level, -12.5);
    EXPECT_EQ(suffix, "-12.5");
    EXPECT_EQ(parseStoreyLayerName("2DMURI", level, &suffix), 0);
    EXPECT_EQ(parseStoreyLayerName("EDFX2DMURI$", level, nullptr), 0);

    std::string text;
    // Zeros are trimmed only after the decimal point, so 100 stays 100.
    formatRealTrimmed(-0.5, text);
    EXPECT_EQ(text, "-0.5");
    formatRealTrimmed(100, text);
    EXPECT_EQ(text, "100");
}

TEST_F(LayerUtil, Visibility)
{
    setState("A", 3, false, false);
    setState("SPENTO", 3, true, false);
    setState("GELATO", 3, false, true);
    EXPECT_TRUE(isLayerVisible("A"));
    EXPECT_FALSE(isLayerVisible("spento"));
    EXPECT_FALSE(isLayerVisible("GELATO"));
    // A layer that does not exist counts as visible.
    EXPECT_TRUE(isLayerVisible("MANCA"));

    struct Case {
        bool show;
        int mode;
        bool startOff, startFrozen, off, frozen;
    };
    // Mode 0 acts on the off flag, 1 on the frozen flag and 2 on both. Rows start from the
    // opposite state, so a flag the mode should leave alone shows up: showing with mode 0 from off
    // and frozen ends on but still frozen.
    const Case cases[] = {
        {false, 0, false, false, true, false}, {false, 1, false, false, false, true},
        {false, 2, false, false, true, true},  {true, 0, true, true, false, true},
        {true, 1, true, true, true, false},    {true, 2, true, true, false, false},
    };
    for (const Case& c : cases) {
        setState("B", 5, c.startOff, c.startFrozen);
        setLayerVisibility("B", c.show, c.mode);
        State s = state("B");
        EXPECT_EQ(s.off, c.off) << c.show << c.mode;
        EXPECT_EQ(s.frozen, c.frozen) << c.show << c.mode;
        // Switching a layer must not disturb its colour.
        EXPECT_EQ(s.color, 5);
    }
    setLayerVisibility("MANCA", false, 2);
    EXPECT_TRUE(db()->getLayerId("MANCA").isNull()); // not made by the helper
}

TEST_F(LayerUtil, ColourChangeIsAlwaysVisible)
{
    setState("X", 1, false, false);
    // The return value is the previous colour. Asking for the colour the layer already has would
    // change nothing on screen, so 1 over 1 stores 2 instead.
    EXPECT_EQ(setLayerColorIndex("X", 1), 1);
    EXPECT_EQ(state("X").color, 2);
    // The 2 returned here is that substitute, and the lower-case name reaches the same layer.
    EXPECT_EQ(setLayerColorIndex("x", 4), 2);
    EXPECT_EQ(state("X").color, 4);
    setState("OFF", 5, true, false);
    EXPECT_EQ(setLayerColorIndex("OFF", 3), 5);
    EXPECT_EQ(state("OFF").color, 3);
    EXPECT_TRUE(state("OFF").off); // a layer that was off stays off
    // A missing layer reports colour 7.
    EXPECT_EQ(setLayerColorIndex("MANCA", 3), 7);
}

TEST_F(LayerUtil, LayerNamesInTableOrder)
{
    db()->getOrCreateLayer("ZETA");
    db()->getOrCreateLayer("ALFA");
    // The old entry must go: "0" is expected in first place, so the list is replaced, not
    // extended.
    std::vector<std::string> names{"vecchio"};
    getLayerNames(names);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "0");
    // ZETA stays ahead of ALFA because the order is that of creation, not of the alphabet.
    // Counting from the end allows for other layers in the drawing.
    EXPECT_EQ(names[names.size() - 2], "ZETA");
    EXPECT_EQ(names.back(), "ALFA");
}

} // namespace
