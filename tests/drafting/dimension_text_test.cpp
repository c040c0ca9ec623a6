// The text of a host dimension after a stretch: a rounded text with its height code is written
// again from the distance of the two measured points along the dimension's direction, the
// height after "\H" kept; every other dimension is left as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/rbutil.h"
#include "drafting/dimension_objects.h"
#include "host/gcdb.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/projectdata/storey_fixture.h"

namespace {

class DimensionText : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupSFTMTCM, 1.0);
    }
};

// The text the dimension holds after the refresh.
std::string refreshed(const char* style, double rotation, const double* p13, const double* p14, const char* text)
{
    const double at[3] = {0, -50, 0};
    OdRbList list(odutBuildList(RTDXF0, "DIMENSION", 8, "0", 10, at, 13, p13, 14, p14, 70, 32, 3, style, 1, text, 50,
                                rotation, RTNONE));
    if (gcdbEntMake(list.get()) != RTNORM) return "not made";
    ads_name e;
    if (gcdbEntLast(e) != RTNORM) return "not made";
    refreshDimensionTextOverride(e);
    OdRbList back(gcdbEntGet(e));
    const resbuf* t = findResbufByCode(back.get(), 1);
    return t && t->resval.rstring ? t->resval.rstring : "";
}

} // namespace

TEST_F(DimensionText, ARoundedTextFollowsTheMeasuredPointsAndKeepsItsHeightCode)
{
    const double o[3] = {0, 0, 0}, across[3] = {312.3, 50, 0}, up[3] = {30, 120.2, 0};
    struct Row {
        const char* name;
        const char* style;
        double rotation;
        const double* p14;
        const char* text;
        const char* want;
    } rows[] = {
        // Only the run along the direction counts: 312.3 is 312 and a half.
        {"horizontal", "Standard", 0.0, across, "100\\H0.5;\\S^", "312\\H0.500000;\\S5^"},
        {"vertical", "Standard", gPi / 2, up, "5\\H1.25;\\S5^", "120\\H1.250000;\\S^"},
        // The measured value and a text without a height code: as they were.
        {"the measured value", "Standard", 0.0, across, "<>", "<>"},
        {"a plain text", "Standard", 0.0, across, "100", "100"},
    };
    for (const Row& r : rows) EXPECT_EQ(refreshed(r.style, r.rotation, o, r.p14, r.text), r.want) << r.name;
}
