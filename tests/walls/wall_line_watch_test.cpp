// The zero-length sweep after each wall command: after the first whole sweep of a set of
// layers, a sweep reads only the LINEs changed since, and still erases exactly what a whole
// sweep would.
#include <memory>
#include <set>

#include "common/entity_change_watch.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "tests/walls/walls_fixture.h"
#include "walls/faces/wall_line_watch.h"

namespace {

class ZeroLengthSweep : public WallsDrawing {
protected:
    void TearDown() override
    {
        forgetAllEntityWatches();
        WallsDrawing::TearDown();
    }
    static void line(const char* layer, double x0, double y0, double x1, double y1, ads_name out)
    {
        const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        resbuf* l = odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, 0);
        ASSERT_EQ(gcdbEntMake(l), RTNORM);
        odutRelRb(l);
        gcdbEntLast(out);
    }
    static void setEnd(const ads_name e, double x, double y)
    {
        resbuf* l = gcdbEntGet(e);
        for (resbuf* p = l; p; p = p->rbnext)
            if (p->restype == 11) p->resval.rpoint[0] = x, p->resval.rpoint[1] = y;
        EXPECT_EQ(gcdbEntMod(l), RTNORM);
        odutRelRb(l);
    }
    static void setLayer(const ads_name e, const char* layer)
    {
        resbuf* l = gcdbEntGet(e);
        for (resbuf* p = l; p; p = p->rbnext)
            if (p->restype == 8) {
                free(p->resval.rstring);
                p->resval.rstring = strdup(layer);
            }
        EXPECT_EQ(gcdbEntMod(l), RTNORM);
        odutRelRb(l);
    }
    // What the whole sweep leaves: every live entity but the zero-length LINEs on the layers.
    static std::multiset<std::string> survivorsOfWholeSweep(const std::vector<std::string>& layers)
    {
        std::multiset<std::string> s;
        for (const EntityData& d : all()) {
            bool on = false;
            for (const auto& p : layers) on = on || gcutWcMatch(d.layer.c_str(), p.c_str()) == RTNORM;
            const bool zero = d.type == "LINE" && d.p10[0] == d.p11[0] && d.p10[1] == d.p11[1];
            if (!(on && zero)) s.insert(d.type + "@" + d.layer + "@" + std::to_string(d.p10[0]));
        }
        return s;
    }
    static std::multiset<std::string> survivors()
    {
        std::multiset<std::string> s;
        for (const EntityData& d : all()) s.insert(d.type + "@" + d.layer + "@" + std::to_string(d.p10[0]));
        return s;
    }
    // A sweep whose whole form counts its calls and does what the wall command's does.
    void sweep(const std::vector<std::string>& layers)
    {
        const auto expected = survivorsOfWholeSweep(layers);
        sweepZeroLengthLines(layers, [&] {
            ++wholeSweeps;
            ads_name e{0, 0}, n;
            bool first = true;
            std::vector<std::pair<int64_t, int64_t>> doomed;
            while (gcdbEntNext(first ? nullptr : e, n) == RTNORM) {
                first = false;
                e[0] = n[0], e[1] = n[1];
                EntityData d = read(e);
                bool on = false;
                for (const auto& p : layers) on = on || gcutWcMatch(d.layer.c_str(), p.c_str()) == RTNORM;
                if (d.type == "LINE" && on && d.p10[0] == d.p11[0] && d.p10[1] == d.p11[1])
                    doomed.emplace_back(e[0], e[1]);
            }
            for (auto& [a, b] : doomed) {
                ads_name x{a, b};
                gcdbEntDel(x);
            }
        });
        EXPECT_EQ(survivors(), expected);
    }
    int wholeSweeps = 0;
};

TEST_F(ZeroLengthSweep, LaterSweepsReadOnlyChangedLinesAndEraseWhatAWholeSweepWould)
{
    const std::vector<std::string> storeyA = {"MA", "MB*"};
    ads_name keepOn0, zeroA, wall, z2, moved;
    line("0", 5, 5, 5, 5, keepOn0); // not a wall layer: kept by every sweep
    line("MA", 1, 1, 1, 1, zeroA);
    line("MBX", 0, 0, 100, 0, wall);
    sweep(storeyA);
    EXPECT_EQ(wholeSweeps, 1);
    EXPECT_TRUE(read(zeroA).erased);

    line("MBX", 7, 7, 7, 7, z2); // a new zero-length line
    sweep(storeyA);
    EXPECT_TRUE(read(z2).erased);

    setEnd(wall, 0, 0); // a wall line shortened to nothing
    sweep(storeyA);
    EXPECT_TRUE(read(wall).erased);

    setLayer(keepOn0, "MA"); // moved onto a wall layer
    sweep(storeyA);
    EXPECT_TRUE(read(keepOn0).erased);

    gcdbEntDel(zeroA); // brought back, as an undo would
    ASSERT_FALSE(read(zeroA).erased);
    sweep(storeyA);
    EXPECT_TRUE(read(zeroA).erased);

    line("Z", 9, 9, 9, 9, moved);
    sweep(storeyA);
    EXPECT_FALSE(read(moved).erased);
    EXPECT_EQ(wholeSweeps, 1);

    // A layer renamed onto the wall layers changes no LINE: the next sweep is whole again.
    {
        OdDbObjectPointer<OdDbLayerTable> t(db->getLayerTableId(), OdDb::kForRead);
        OdDbObjectPointer<OdDbLayerTableRecord> r(t->getAt("Z"), OdDb::kForWrite);
        ASSERT_TRUE(r.object());
        ASSERT_EQ(r->setName("MB2"), eOk);
    }
    sweep(storeyA);
    EXPECT_EQ(wholeSweeps, 2);
    EXPECT_TRUE(read(moved).erased);
}

TEST_F(ZeroLengthSweep, AnotherStoreysChangedLineWaitsForThatStoreysSweep)
{
    const std::vector<std::string> storeyA = {"MA"}, storeyB = {"MB"};
    ads_name a, b;
    line("MA", 0, 0, 10, 0, a);
    line("MB", 0, 0, 10, 0, b);
    sweep(storeyA);
    sweep(storeyB);
    EXPECT_EQ(wholeSweeps, 2);
    setEnd(b, 0, 0);
    setEnd(a, 0, 0);
    sweep(storeyA);
    EXPECT_TRUE(read(a).erased);
    EXPECT_FALSE(read(b).erased);
    sweep(storeyB);
    EXPECT_TRUE(read(b).erased);
    EXPECT_EQ(wholeSweeps, 2);

    // A drawing closed and opened again is swept whole.
    forgetAllEntityWatches(db);
    sweep(storeyA);
    EXPECT_EQ(wholeSweeps, 3);
}

// A LINE open for write cannot be read by any sweep, and closing it unchanged tells no one: the
// sweep after it is closed still erases it, wherever the watch stood when it was held.
TEST_F(ZeroLengthSweep, ALineHeldForWriteDuringASweepIsSweptOnceClosed)
{
    // Held: an existing zero-length LINE open for write; appended: one new, still open after its
    // space was closed.
    struct Case {
        const char* what;
        bool appended;
        int sweepsBefore;      // of the case's layers, before the one that meets the held LINE
        bool otherLayersSwept; // the watch already made, for another storey
    };
    const Case cases[] = {
        {"held while the watch is made", false, 0, false},
        {"appended while the watch is made", true, 0, false},
        {"held at the first sweep of another storey", false, 0, true},
        {"appended at the first sweep of another storey", true, 0, true},
        {"held at a later sweep", false, 1, false},
        {"appended before a later sweep", true, 1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetAllEntityWatches(db);
        const std::vector<std::string> storey = {"H" + std::to_string(n++)};
        if (c.otherLayersSwept) sweep({"OTHER"});
        for (int i = 0; i < c.sweepsBefore; ++i) sweep(storey);
        ads_name keep;
        line(storey[0].c_str(), 0, 0, 10, 0, keep);
        OdDbObjectId held;
        OdDbLinePtr added;
        std::unique_ptr<OdDbObjectPointer<OdDbLine>> open;
        if (c.appended) {
            added = OdDbLine::createObject();
            ASSERT_EQ(added->setLayer(storey[0], db), eOk);
            OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
            ASSERT_EQ(ms->appendOdDbEntity(held, added.get()), eOk);
        } else {
            ads_name e;
            line(storey[0].c_str(), 3, 3, 3, 3, e);
            ASSERT_EQ(gcdbGetObjectId(held, e), eOk);
            open = std::make_unique<OdDbObjectPointer<OdDbLine>>(held, OdDb::kForWrite);
            ASSERT_EQ(open->openStatus(), eOk);
        }
        sweep(storey);
        EXPECT_FALSE(held.isErased());
        if (added) added->close();
        open.reset(); // closed unchanged
        const int whole = wholeSweeps;
        sweep(storey);
        EXPECT_TRUE(held.isErased());
        EXPECT_FALSE(read(keep).erased);
        EXPECT_EQ(wholeSweeps, whole);
    }
}

} // namespace
