// Finding and changing items of entity lists built with the host's list builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/rbutil.h"

namespace {

const double kP1[3] = {0, 0, 0};
const double kP2[3] = {100, 0, 0};

// The list as the host reads an entity; its head, group 0, cannot go through the builder
// (0 ends the builder's arguments).
resbuf* lineList(bool xdata)
{
    resbuf* head = odutNewRb(0);
    odutSetRbString(head, "LINE");
    head->rbnext = xdata ? odutBuildList(8, "EDFX2DMURI$0", 10, kP1, 11, kP2, -3, 1001, "EDFX5$_$DATITIPOMURO-", 1000,
                                         "M30", RTNONE)
                         : odutBuildList(8, "EDFX2DMURI$0", 10, kP1, 11, kP2, RTNONE);
    return head;
}

std::vector<int> codes(const resbuf* rb)
{
    std::vector<int> out;
    for (; rb; rb = rb->rbnext) out.push_back(rb->restype);
    return out;
}

struct ListOwner {
    resbuf* rb;
    ~ListOwner() { odutRelRb(rb); }
};

TEST(RbUtil, Searches)
{
    EXPECT_EQ(findResbufByCode(nullptr, 8), nullptr);
    ListOwner plain{lineList(false)};
    EXPECT_EQ(findResbufByCode(plain.rb, 1001), nullptr);
    EXPECT_STREQ(findResbufByCode(plain.rb, 8)->resval.rstring, "EDFX2DMURI$0");
    ListOwner x{lineList(true)};
    resbuf* app = findXdataApp(x.rb, "edfx5$_$datitipomuro-");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->restype, 1001);
    EXPECT_EQ(findXdataApp(x.rb, "EDFX5$_$DATITIPOMURO"), nullptr);
    EXPECT_EQ(findXdataApp(nullptr, "A"), nullptr);
    // From any item on.
    EXPECT_EQ(findResbufByCode(app, 8), nullptr);
}

TEST(RbUtil, SettersInsertBeforeXdata)
{
    ListOwner plain{lineList(false)};
    resbuf* r = setResbufReal(plain.rb, 40, 2.5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(codes(plain.rb), (std::vector<int>{0, 8, 10, 11, 40}));
    EXPECT_DOUBLE_EQ(findResbufByCode(plain.rb, 40)->resval.rreal, 2.5);

    ListOwner x{lineList(true)};
    setResbufReal(x.rb, 40, 2.5);
    setResbufInt(x.rb, 62, 3);
    const double p[3] = {1, 2, 3};
    setResbufPoint(x.rb, 10, p); // existing: set in place
    EXPECT_EQ(codes(x.rb), (std::vector<int>{0, 8, 10, 11, 40, 62, -3, 1001, 1000}));
    EXPECT_EQ(findResbufByCode(x.rb, 62)->resval.rint, 3);
    EXPECT_DOUBLE_EQ(findResbufByCode(x.rb, 10)->resval.rpoint[2], 3.0);
    EXPECT_EQ(setResbufInt(x.rb, 62, 256), findResbufByCode(x.rb, 62));
    EXPECT_EQ(findResbufByCode(x.rb, 62)->resval.rint, 256);
    EXPECT_EQ(setResbufReal(nullptr, 40, 1.0), nullptr);

    // A list read from the drawing begins with the entity's name: a missing group goes with the
    // entity's own groups, after its type, not between its name and its type.
    resbuf* name = odutNewRb(-1);
    name->rbnext = lineList(true);
    ListOwner read{name};
    setResbufReal(read.rb, 50, 0.5);
    EXPECT_EQ(codes(read.rb), (std::vector<int>{-1, 0, 8, 10, 11, 50, -3, 1001, 1000}));
}

TEST(RbUtil, ReplaceTextItem)
{
    resbuf* alone = replaceResbufItem(nullptr, 8, "MURI");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->rbnext, nullptr);
    EXPECT_STREQ(alone->resval.rstring, "MURI");
    odutRelRb(alone);

    ListOwner x{lineList(true)};
    resbuf* head = x.rb;
    EXPECT_EQ(replaceResbufItem(x.rb, 8, "EDFX2DMURI$300"), head);
    EXPECT_EQ(codes(x.rb), (std::vector<int>{0, 8, 10, 11, -3, 1001, 1000}));
    EXPECT_STREQ(findResbufByCode(x.rb, 8)->resval.rstring, "EDFX2DMURI$300");
    // The head is never replaced: a second type item goes before the xdata.
    replaceResbufItem(x.rb, 0, "ARC");
    EXPECT_STREQ(x.rb->resval.rstring, "LINE");
    EXPECT_EQ(codes(x.rb), (std::vector<int>{0, 8, 10, 11, 0, -3, 1001, 1000}));
    // A code of the xdata part is not looked for there.
    replaceResbufItem(x.rb, 1000, "nuovo");
    EXPECT_EQ(codes(x.rb), (std::vector<int>{0, 8, 10, 11, 0, 1000, -3, 1001, 1000}));
    EXPECT_STREQ(findResbufByCode(findXdataApp(x.rb, "EDFX5$_$DATITIPOMURO-"), 1000)->resval.rstring, "M30");

    ListOwner plain{lineList(false)};
    replaceResbufItem(plain.rb, 7, "STANDARD");
    EXPECT_EQ(codes(plain.rb), (std::vector<int>{0, 8, 10, 11, 7}));
}

} // namespace
