#include <gtest/gtest.h>

#include <cstring>

#include "db/resbuf.h"

TEST(Resbuf, BuildListTakesEachValueByItsGroupKind)
{
    double pt[3] = {1, 2, 3};
    int64_t name[2] = {7, 9};
    resbuf* rb = odutBuildList(-4, "<or", 8, "2DMURI", 10, pt, 40, 2.5, 70, 3, 90, 70000, -1, name, 1000, "testo", 1071,
                               12345, 0);
    ASSERT_NE(rb, nullptr);
    const resbuf* p = rb;
    EXPECT_EQ(p->restype, -4);
    EXPECT_STREQ(p->resval.rstring, "<or");
    p = p->rbnext;
    EXPECT_EQ(p->restype, 8);
    EXPECT_STREQ(p->resval.rstring, "2DMURI");
    p = p->rbnext;
    EXPECT_EQ(p->resval.rpoint[2], 3.0);
    p = p->rbnext;
    EXPECT_EQ(p->resval.rreal, 2.5);
    p = p->rbnext;
    EXPECT_EQ(p->resval.rint, 3);
    p = p->rbnext;
    EXPECT_EQ(p->resval.rlong, 70000);
    p = p->rbnext;
    EXPECT_EQ(p->resval.rlname[1], 9);
    p = p->rbnext;
    EXPECT_STREQ(p->resval.rstring, "testo");
    p = p->rbnext;
    EXPECT_EQ(p->resval.rlong, 12345);
    EXPECT_EQ(p->rbnext, nullptr);

    resbuf* copy = odutCopyList(rb);
    odutRelRb(rb);
    EXPECT_STREQ(copy->rbnext->resval.rstring, "2DMURI");
    odutSetRbString(copy->rbnext, "X2DMURI");
    EXPECT_STREQ(copy->rbnext->resval.rstring, "X2DMURI");
    odutRelRb(copy);
}

TEST(Resbuf, GroupKinds)
{
    struct Case {
        int code;
        OdGroupValueKind kind;
    } cases[] = {
        {0, kGvString},    {5, kGvString},     {8, kGvString},     {10, kGvPoint},  {38, kGvReal},
        {62, kGvShort},    {90, kGvLong},      {210, kGvPoint},    {330, kGvName},  {370, kGvShort},
        {1001, kGvString}, {1005, kGvString},  {1010, kGvPoint},   {1040, kGvReal}, {1070, kGvShort},
        {1071, kGvLong},   {RTSTR, kGvString}, {RTENAME, kGvName}, {RTLB, kGvNone}, {-3, kGvNone},
    };
    for (const Case& c : cases) EXPECT_EQ(odGroupValueKind(c.code), c.kind) << c.code;
}
