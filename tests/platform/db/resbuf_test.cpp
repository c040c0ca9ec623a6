/*
 * Checks chains of resbuf items: how odutBuildList turns pairs of code and value into typed items,
 * how odGroupValueKind sorts group codes into value kinds, and how OdRbList owns a chain. The
 * builder returns a raw pointer, which has to end in odutRelRb or in an OdRbList. The owner tests
 * compare chains through codesOf, which keeps just the restype sequence, so they check order and
 * membership rather than values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "db/resbuf.h"

TEST(Resbuf, BuildListTakesEachValueByItsGroupKind)
{
    double pt[3] = {1, 2, 3};
    int64_t name[2] = {7, 9};
    // The type of each value has to suit its code: three doubles behind a pointer for 10, a double
    // for 40, two int64_t for -1. The lone 0 ends the list, so 1071 is the last item.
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
    // 70000 does not fit in 16 bits, so it is read from rlong, while the 3 under code 70 is in
    // rint.
    EXPECT_EQ(p->resval.rlong, 70000);
    p = p->rbnext;
    EXPECT_EQ(p->resval.rlname[1], 9);
    p = p->rbnext;
    EXPECT_STREQ(p->resval.rstring, "testo");
    p = p->rbnext;
    EXPECT_EQ(p->resval.rlong, 12345);
    EXPECT_EQ(p->rbnext, nullptr);

    resbuf* copy = odutCopyList(rb);
    // The original is released first, so the reads below hold only if the copy has strings of its
    // own.
    odutRelRb(rb);
    EXPECT_STREQ(copy->rbnext->resval.rstring, "2DMURI");
    odutSetRbString(copy->rbnext, "X2DMURI");
    EXPECT_STREQ(copy->rbnext->resval.rstring, "X2DMURI");
    odutRelRb(copy);
}

TEST(Resbuf, GroupKinds)
{
    // Code 0 is a string kind here, although in a code's place it ends an odutBuildList call.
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

namespace {

// A null list gives an empty vector.
std::vector<int> codesOf(const resbuf* rb)
{
    std::vector<int> out;
    for (; rb; rb = rb->rbnext) out.push_back(rb->restype);
    return out;
}

} // namespace

TEST(ResbufOwner, AppendsItemsAndChainsInOrder)
{
    OdRbList list;
    EXPECT_FALSE(list);
    list.append(nullptr);
    list.append(odutNewRb(8));
    // Two items arrive in one call, so the next append must link after 40, not after 10.
    list.append(odutBuildList(10, std::array<double, 3>{1, 2, 3}.data(), 40, 1.5, 0));
    list.append(odutNewRb(70));
    ASSERT_TRUE(list);
    EXPECT_EQ(codesOf(list.get()), (std::vector<int>{8, 10, 40, 70}));
    // An owner made from a list continues after its last item.
    OdRbList more(odutBuildList(1, "a", 2, "b", 0));
    more.append(odutNewRb(3));
    EXPECT_EQ(codesOf(more.get()), (std::vector<int>{1, 2, 3}));
}

TEST(ResbufOwner, MoveReleaseAndResetKeepOneOwner)
{
    OdRbList a(odutBuildList(1, "a", 0));
    OdRbList b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(codesOf(b.get()), (std::vector<int>{1}));
    a = std::move(b);
    EXPECT_FALSE(b);
    a.append(odutNewRb(2));
    EXPECT_EQ(codesOf(a.get()), (std::vector<int>{1, 2}));
    resbuf* given = a.release();
    EXPECT_FALSE(a);
    a.append(odutNewRb(5)); // a released owner starts a new list
    EXPECT_EQ(codesOf(a.get()), (std::vector<int>{5}));
    // The owner held {5}; taking back the released chain replaces it.
    a.reset(given);
    EXPECT_EQ(codesOf(a.get()), (std::vector<int>{1, 2}));
    a.reset();
    EXPECT_FALSE(a);
}

TEST(ResbufOwner, RemoveIfDropsMatchingItemsAnywhere)
{
    // The cases drop nothing, the head, the tail, a run in the middle, and the whole list.
    struct Case {
        std::vector<int> drop, left;
    } cases[] = {
        {{}, {1, 2, 3, 4}}, {{1}, {2, 3, 4}}, {{4}, {1, 2, 3}}, {{2, 3}, {1, 4}}, {{1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        OdRbList list(odutBuildList(1, "a", 2, "b", 3, "c", 4, "d", 0));
        list.removeIf(
            [&](const resbuf* p) { return std::find(c.drop.begin(), c.drop.end(), p->restype) != c.drop.end(); });
        EXPECT_EQ(codesOf(list.get()), c.left);
        // Appending after a removal at the end still links behind the last item left.
        list.append(odutNewRb(9));
        std::vector<int> want = c.left;
        want.push_back(9);
        EXPECT_EQ(codesOf(list.get()), want);
    }
}
