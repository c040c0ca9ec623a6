// Change of the drawing unit over the four settings objects of a drawing.
#include "projectdata/unit_change.h"

#include "common/geom.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/settings_fixture.h"

namespace {

// Holds copies of the contents of the four settings objects, so it stays as it was taken while the
// objects are converted again.
struct Snapshot {
    std::vector<SetupItem> items;
    AAR_FSCALA fscala;
    AAR_PIANI piani;
    std::array<double, 5> thick{};
};

class UnitChange : public SettingsDrawing {
protected:
    void SetUp() override
    {
        SettingsDrawing::SetUp();
        // The tolerance lives outside the drawing, so it is set to 1.0 both here and in TearDown;
        // otherwise a value left by one test would reach the next.
        setGeometricTolerance(1.0);
        if (EDFX_PIANI* p = openPianiObject(false)) {
            AAR_PIANI& storeys = p->storeysForWrite();
            storeys.clear();
            storeys.push_back({0.0, 275.0, 1, 0, {}});
            storeys.push_back({300.0, 312.5, 1, 0, {}});
            p->close();
        }
        // Values entered by hand that binary fractions do not hold exactly.
        setSetupReal(4, 27.3);
        setSetupReal(14, 0.7);
    }
    void TearDown() override
    {
        setGeometricTolerance(1.0);
        SettingsDrawing::TearDown();
    }
    static Snapshot take()
    {
        Snapshot s;
        EDFX_SETUP* setup = openSetupObject(true);
        s.items.assign(setup->items().begin(), setup->items().end());
        setup->close();
        EDFX_FSCALA* f = openFscalaObject(true);
        s.fscala = f->table();
        f->close();
        EDFX_PIANI* p = openPianiObject(true);
        s.piani = p->storeys();
        p->close();
        EDFX_SPESSMURI* m = openSpessMuriObject();
        s.thick = m->thicknesses();
        m->close();
        return s;
    }
    static void expectSame(const Snapshot& a, const Snapshot& b)
    {
        // Reals are compared with EXPECT_EQ on purpose: a unit change and its reverse must give
        // the same bits, not nearly the same value. A failed ASSERT returns from this helper only,
        // and the calling test goes on.
        for (int i = 0; i < kSetupItemCount; ++i) {
            ASSERT_EQ(a.items[i].typeCode(), b.items[i].typeCode()) << i;
            EXPECT_EQ(a.items[i].real(), b.items[i].real()) << i;
            EXPECT_EQ(a.items[i].shortValue(), b.items[i].shortValue()) << i;
        }
        EXPECT_EQ(a.fscala, b.fscala);
        EXPECT_EQ(a.piani, b.piani);
        EXPECT_EQ(a.thick, b.thick);
    }
    static double item(int i)
    {
        double v = 0;
        getSetupReal(i, v);
        return v;
    }
};

TEST_F(UnitChange, CentimetresToMillimetresConvertsEveryObject)
{
    ASSERT_TRUE(changeDrawingUnit(10.0));
    Snapshot s = take();
    EXPECT_DOUBLE_EQ(item(4), 273.0);
    // This item scales with the square of the factor: 0.7 x 10 x 10 = 70, while item 4 above
    // scales once, 27.3 to 273.
    EXPECT_DOUBLE_EQ(item(14), 70.0);
    // Goes the opposite way to the factor: 0.001 at factor 10 here, and 1.0 at factor 0.01 in the
    // next test.
    EXPECT_DOUBLE_EQ(item(13), 0.001);
    EXPECT_DOUBLE_EQ(item(5), 10.0);
    int d = -1;
    getSetupShort(20, d);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(s.thick, (std::array<double, 5>{300, 100, 150, 200, 400}));
    EXPECT_DOUBLE_EQ(s.piani[0].height, 2750.0);
    EXPECT_DOUBLE_EQ(s.piani[1].level, 300.0); // levels name the storey layers
    for (const AA_FSCALA& row : s.fscala)
        if (row.scale == 50) {
            EXPECT_DOUBLE_EQ(row.factors[5], 400.0);
            EXPECT_DOUBLE_EQ(row.factors[1], 3.0);
        }
}

TEST_F(UnitChange, ThereAndBackGivesEveryValueExactly)
{
    ASSERT_TRUE(changeDrawingUnit(1.0)); // the decimals items take the unit's own
    const Snapshot before = take();
    // Factors are absolute, not relative to the unit in force: 1.0 returns from any of them. The
    // snapshot is taken once before the loop, so a rounding error that built up over the rounds
    // would show.
    for (double f : {10.0, 0.01, 0.1, 2.54, 1000.0}) {
        ASSERT_TRUE(changeDrawingUnit(f)) << f;
        ASSERT_TRUE(changeDrawingUnit(1.0)) << f;
        expectSame(take(), before);
    }
    ASSERT_TRUE(changeDrawingUnit(0.01));
    int d = -1;
    getSetupShort(74, d);
    EXPECT_EQ(d, 2);
    EXPECT_DOUBLE_EQ(item(13), 1.0);
}

TEST_F(UnitChange, RefusedOrStoppedChangesLeaveEverythingAsItWas)
{
    const Snapshot before = take();
    // Zero and negative factors are refused, and so is 0.0001, which is positive but too small;
    // 0.01 is accepted in the test above.
    for (double f : {0.0, -10.0, 0.0001}) {
        EXPECT_FALSE(changeDrawingUnit(f)) << f;
        expectSame(take(), before);
    }
    // The wall thicknesses are held open elsewhere: the items before them stay unconverted.
    EDFX_SPESSMURI* held = openSpessMuriObject();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(changeDrawingUnit(10.0));
    // Closed before the snapshot, since take() opens the same object and uses the pointer without
    // checking it.
    held->close();
    expectSame(take(), before);
}

} // namespace
