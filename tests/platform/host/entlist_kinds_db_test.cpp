// Entity lists of the other kinds the module makes or reads: the groups given come back, a list
// read back applies unchanged, and one changed group is applied.
#include <cstdlib>
#include <cstring>

#include "db_fixture.h"

namespace {

class EntKindTest : public DbHostTest {};

double Q0[3] = {1, 2, 0}, Q1[3] = {11, 7, 0}, Q2[3] = {5, 5, 0}, Q3[3] = {8, 1, 0};

struct KindCase {
    const char* name;
    std::function<resbuf*()> list;
    int modCode;
    double modValue;     // new real value, or first coordinate of a point
    int ignored = -9999; // a group the kind does not have: accepted by the make, not kept
};

TEST_F(EntKindTest, MoreKindsRoundTripThroughMakeGetAndMod)
{
    // The picture block a dimension names.
    RbPtr b = owned(odutBuildList(RTDXF0, "BLOCK", 2, "QUOTA1", 70, 0, 10, Q0, 0));
    ASSERT_EQ(gcdbEntMake(b.get()), RTNORM);
    RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, Q0, 11, Q1, 0));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    RbPtr e = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
    ASSERT_EQ(gcdbEntMake(e.get()), RTNORM);
    const KindCase cases[] = {
        {"MTEXT",
         [] { return odutBuildList(RTDXF0, "MTEXT", 8, "TESTI", 10, Q0, 40, 2.5, 1, "Soggiorno", 7, "Standard", 0); },
         40, 3.5},
        {"ATTDEF",
         [] {
             return odutBuildList(RTDXF0, "ATTDEF", 8, "0", 10, Q0, 40, 1.0, 1, "0.00", 2, "QUOTA", 3, "Quota", 70, 0,
                                  0);
         },
         40, 2},
        {"SOLID", [] { return odutBuildList(RTDXF0, "SOLID", 10, Q0, 11, Q1, 12, Q2, 13, Q3, 0); }, 13, 9},
        {"DIMENSION", // aligned, as the module writes one into a block
         [] {
             return odutBuildList(RTDXF0, "DIMENSION", 2, "QUOTA1", 3, "Standard", 8, "0", 10, Q0, 11, Q2, 13, Q0, 14,
                                  Q1, 15, Q2, 70, 1, 0);
         },
         14, 12, 15},
        {"DIMENSION", // angular by two lines
         [] {
             return odutBuildList(RTDXF0, "DIMENSION", 2, "QUOTA1", 3, "Standard", 8, "0", 10, Q2, 11, Q1, 13, Q0, 14,
                                  Q1, 16, Q3, 70, 2, 0);
         },
         16, 7},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        RbPtr in = owned(c.list());
        ASSERT_EQ(gcdbEntMake(in.get()), RTNORM) << out;
        ads_name n;
        ASSERT_EQ(gcdbEntLast(n), RTNORM);
        RbPtr got = owned(gcdbEntGet(n));
        ASSERT_TRUE(got);
        EXPECT_STREQ(group(got.get(), 0)->resval.rstring, c.name);
        for (const resbuf* g = in.get(); g; g = g->rbnext) {
            if (g->restype == c.ignored) {
                EXPECT_FALSE(group(got.get(), g->restype));
                continue;
            }
            const resbuf* o = group(got.get(), g->restype);
            ASSERT_TRUE(o) << "group " << g->restype;
            if (g->restype == 70 && std::string(c.name) == "DIMENSION") {
                EXPECT_EQ(o->resval.rint & 7, g->resval.rint); // the block-only bits may be added
                continue;
            }
            EXPECT_EQ(listText(owned(odutCopyRb(g, false)).get()), listText(owned(odutCopyRb(o, false)).get()));
        }
        EXPECT_EQ(gcdbEntMod(got.get()), RTNORM);
        EXPECT_EQ(listText(owned(gcdbEntGet(n)).get()), listText(got.get()));
        resbuf* m = const_cast<resbuf*>(group(got.get(), c.modCode));
        ASSERT_TRUE(m);
        if (odGroupValueKind(c.modCode) == kGvPoint)
            m->resval.rpoint[0] = c.modValue;
        else
            m->resval.rreal = c.modValue;
        ASSERT_EQ(gcdbEntMod(got.get()), RTNORM);
        RbPtr after = owned(gcdbEntGet(n));
        const resbuf* g = group(after.get(), c.modCode);
        ASSERT_TRUE(g);
        EXPECT_DOUBLE_EQ(odGroupValueKind(c.modCode) == kGvPoint ? g->resval.rpoint[0] : g->resval.rreal, c.modValue);
    }
    // A dimension naming a block that does not exist is refused.
    RbPtr bad = owned(odutBuildList(RTDXF0, "DIMENSION", 2, "NESSUNO", 10, Q0, 13, Q0, 14, Q1, 70, 1, 0));
    EXPECT_EQ(gcdbEntMake(bad.get()), RTERROR);
    // And a mod to such a name changes nothing.
    ads_name n;
    ASSERT_EQ(gcdbEntLast(n), RTNORM);
    RbPtr last = owned(gcdbEntGet(n));
    const std::string before = listText(last.get());
    resbuf* name = const_cast<resbuf*>(group(last.get(), 2));
    ASSERT_TRUE(name);
    std::free(name->resval.rstring);
    name->resval.rstring = strdup("NESSUNO");
    EXPECT_EQ(gcdbEntMod(last.get()), RTERROR);
    EXPECT_EQ(listText(owned(gcdbEntGet(n)).get()), before);
}

} // namespace
