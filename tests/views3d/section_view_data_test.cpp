// The data of a regenerable view: written and read back for every kind of view, and refused
// when it is cut short, of the wrong kind or not a number.
#include <gtest/gtest.h>

#include <cmath>

#include "db/resbuf.h"
#include "views3d/sections/section_view.h"

using namespace sections;

namespace {

SectionViewData sample(int flags)
{
    SectionViewData d;
    d.flags = flags;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            d.V.m[i][j] = i == 3 ? (j == 3) : 0.25 * i + 0.5 * j - 1;
            d.W.m[i][j] = i == 3 ? (j == 3) : 2.0 * i - j;
        }
    d.shadows = true;
    d.pictureDistance = 120;
    d.fieldOfView = 0.75;
    d.boxMode = true;
    d.boxCorner = {900, 700, 0};
    d.stepDepth = -42;
    d.stepPoint = {1, 2, 3};
    return d;
}

// The data written, then cut short at item `drop` or with item `retype` given another kind
// (items counted after the 1001; -1 for neither).
OdRbList withItems(const SectionViewData& d, int drop, int retype)
{
    OdRbList l = buildViewXdata(d);
    int i = 0;
    resbuf* prev = l.get();
    for (resbuf* r = l.get()->rbnext; r; prev = r, r = r->rbnext, ++i) {
        if (i == retype && r->restype == 1010) {
            r->restype = 1011;
        } else if (i == retype && r->restype == 1040) {
            r->restype = 1041;
        } else if (i == retype) {
            r->restype = 1071;
        }
        if (i == drop) {
            // Cut the list here: this item and those after it are missing.
            prev->rbnext = nullptr;
            odutRelRb(r);
            break;
        }
    }
    return l;
}

TEST(SectionViewData, WrittenAndReadBackForEveryKindOfView)
{
    for (int flags : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(flags);
        const SectionViewData d = sample(flags);
        OdRbList l = buildViewXdata(d);
        int n = 0;
        for (const resbuf* r = l.get(); r; r = r->rbnext) ++n;
        EXPECT_EQ(n, 1 + 6 + (flags & 4 ? 4 : 0) + (flags & 1 ? 4 : 0) + (flags & 2 ? 2 : 0));
        SectionViewData back;
        ASSERT_TRUE(parseViewXdata(l.get(), back));
        EXPECT_EQ(back.flags, flags);
        EXPECT_TRUE(back.shadows);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(back.V.m[i][j], d.V.m[i][j]);
                if (flags & 1) {
                    EXPECT_EQ(back.W.m[i][j], d.W.m[i][j]);
                }
            }
        if (flags & 2) {
            EXPECT_EQ(back.stepDepth, -42);
            EXPECT_TRUE(back.stepPoint.isEqualTo({1, 2, 3}));
        }
        if (flags & 4) {
            EXPECT_EQ(back.pictureDistance, 120);
            EXPECT_EQ(back.fieldOfView, 0.75);
            EXPECT_TRUE(back.boxMode);
            EXPECT_TRUE(back.boxCorner.isEqualTo({900, 700, 0}));
        }
    }
}

TEST(SectionViewData, DamagedDataIsRefused)
{
    struct Case {
        const char* name;
        int flags, drop, retype;
        bool ok;
    };
    // Items after the 1001: 0 flags, 1-4 V, 5 shadows, then the groups.
    const std::vector<Case> cases = {
        {"flags 0 without the shadows item", 0, 5, -1, true},
        {"flags 2 without the shadows item", 2, 5, -1, false},
        {"no flags word", 0, 0, -1, false},
        {"V cut short", 0, 3, -1, false},
        {"a row of V of another kind", 0, -1, 2, false},
        {"axonometric without W", 1, 7, -1, false},
        {"stepped without its depth", 2, 6, -1, false},
        {"stepped without its point", 2, 7, -1, false},
        {"stepped depth of another kind", 2, -1, 6, false},
        {"perspective without its corner", 4, 9, -1, false},
        {"perspective box word of another kind", 4, -1, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdRbList l = withItems(sample(c.flags), c.drop, c.retype);
        SectionViewData back;
        EXPECT_EQ(parseViewXdata(l.get(), back), c.ok);
    }
    // A value that is no number.
    SectionViewData d = sample(0);
    d.V.m[1][3] = std::nan("");
    OdRbList l = buildViewXdata(d);
    SectionViewData back;
    EXPECT_FALSE(parseViewXdata(l.get(), back));
}

} // namespace
