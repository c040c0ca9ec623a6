// Bounded walks of the plot and the host: a block that inserts itself is refused when the
// drawing is read; long chains of nested blocks are measured and plotted without recursion
// running away; a runaway hatch pattern is cut; what a bound leaves out is said.
#include <gtest/gtest.h>

#include "cadhost_helpers.h"
#include "db/OdDb.h"
#include "db/OdDbBlockNesting.h"
#include "dxf/OdDxf.h"

using namespace cadhost_test;

namespace {

// Blocks B0..Bn-1, each a unit line at x = i and, per entry of links[i], a reference to that block;
// model space holds one reference to B0.
OdDbDatabasePtr blocks(int n, const std::function<std::vector<int>(int)>& links)
{
    // Works in two passes: the records are all added and their ids collected before any contents
    // are filled in. A block can therefore refer to one of higher index or to itself, which the
    // cycle tests need. n must be at least 1, because model space refers to ids[0].
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    std::vector<OdDbObjectId> ids(static_cast<std::size_t>(n));
    {
        OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
        for (int i = 0; i < n; ++i) {
            OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::createObject();
            b->setName("B" + std::to_string(i));
            bt->add(b, &ids[static_cast<std::size_t>(i)]);
            b->close();
        }
    }
    for (int i = 0; i < n; ++i) {
        OdDbObjectPointer<OdDbBlockTableRecord> b(ids[static_cast<std::size_t>(i)], OdDb::kForWrite);
        auto l = OdDbLine::createObject();
        l->setStartPoint({double(i), 0, 0});
        l->setEndPoint({double(i + 1), 0, 0});
        b->appendOdDbEntity(l);
        l->close();
        // The indices are not range-checked, so each must lie in 0..n-1; an index listed twice
        // yields two references. No insertion point is set, and the tests count on nested lines
        // keeping their own x.
        for (int to : links(i)) {
            auto r = OdDbBlockReference::createObject();
            r->setBlockTableRecord(ids[static_cast<std::size_t>(to)]);
            b->appendOdDbEntity(r);
            r->close();
        }
    }
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    auto top = OdDbBlockReference::createObject();
    top->setBlockTableRecord(ids[0]);
    ms->appendOdDbEntity(top);
    top->close();
    return db;
}

// Block i refers to block i + 1 and the last one to none. chain(3) has lines at x 0-1, 1-2 and
// 2-3, so the uncut extents run from 0 to n in x.
OdDbDatabasePtr chain(int n)
{
    return blocks(n, [n](int i) { return i + 1 < n ? std::vector<int>{i + 1} : std::vector<int>{}; });
}

OdGeExtents3d modelExtents(OdDbDatabase* db)
{
    OdGeExtents3d all;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    for (const OdDbObjectId& id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        OdGeExtents3d x;
        // An entity that yields no extents is skipped without failing the test.
        if (e->getGeomExtents(x) == eOk) all.addExt(x);
    }
    return all;
}

std::string save(OdDbDatabase* db, const std::string& name)
{
    std::string path = scratchDir() + "/" + name;
    // EXPECT is used because ASSERT needs a function returning void: a failed write is recorded
    // and the path is still returned.
    EXPECT_EQ(odDxfWriteFile(db, path), eOk);
    return path;
}

} // namespace

TEST(NestedBlocks, ADrawingWithABlockThatInsertsItselfIsRefused)
{
    struct Case {
        const char* what;
        int n;
        std::function<std::vector<int>(int)> links;
        // The expected path text, looked for in the finder's result, the reader's message and the
        // host's error stream.
        const char* cycle;
    };
    // Three references from B0 to itself still give the single path B0 -> B0. In the last case (i
    // + 1) % 3 leads from 0 to 1, 1 to 2 and 2 back to 0.
    const Case cases[] = {
        {"itself", 1, [](int) { return std::vector<int>{0}; }, "B0 -> B0"},
        {"three times itself", 1, [](int) { return std::vector<int>{0, 0, 0}; }, "B0 -> B0"},
        {"through two others", 3, [](int i) { return std::vector<int>{(i + 1) % 3}; }, "B0 -> B1 -> B2 -> B0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A cycle can be built in memory and written out; the refusal is expected when the file is
        // read.
        OdDbDatabasePtr db = blocks(c.n, c.links);
        EXPECT_EQ(odDbFindBlockCycle(db.get()), c.cycle);
        // The first two cases both have n = 1 and share cycle_1.dxf, which works because each case
        // saves the file before reading it.
        std::string dxf = save(db.get(), std::string("cycle_") + std::to_string(c.n) + ".dxf");
        OdDbDatabasePtr back;
        OdDxfError err;
        EXPECT_EQ(odDxfReadFile(dxf, back, &err), eSelfReference);
        EXPECT_NE(err.message.find(std::string("a block inserts itself: ") + c.cycle), std::string::npos)
            << err.message;
        const std::string svg = scratchDir() + "/cycle.svg";
        // The cases share this path, and a plot left from an earlier run would break the check
        // that a refused drawing yields none.
        std::filesystem::remove(svg);
        HostRun r = runCadhost({"--no-module", dxf, "-c", "ZOOM\nE\n", "--svg", svg});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.cycle), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(svg));
    }
}

TEST(NestedBlocks, ExtentsOfLongChainsCountEachBlockOnce)
{
    // Thirty levels: exact, at once (each level used to be measured twice: 2^30 walks).
    OdDbDatabasePtr thirty = chain(30);
    OdGeExtents3d e = modelExtents(thirty.get());
    ASSERT_TRUE(e.isValidExtents());
    EXPECT_DOUBLE_EQ(e.minPoint().x, 0);
    EXPECT_DOUBLE_EQ(e.maxPoint().x, 30);
    // Sixty thousand levels: no recursion, cut at the nesting bound.
    OdDbDatabasePtr deep = chain(60000);
    OdDbBlockExtentsMemo memo;
    OdDbObjectPointer<OdDbBlockTable> bt(deep->getBlockTableId(), OdDb::kForRead);
    const OdGeExtents3d& b0 = odDbBlockExtents(bt->getAt("B0"), memo);
    EXPECT_TRUE(memo.truncated);
    EXPECT_DOUBLE_EQ(b0.minPoint().x, 0);
    // Each level adds one unit in x, so the maximum x tells how many levels were measured. The
    // margin of one either way leaves open whether the bound counts the outermost block.
    EXPECT_LE(b0.maxPoint().x, kOdDbMaxBlockNesting + 1);
    EXPECT_GE(b0.maxPoint().x, kOdDbMaxBlockNesting - 1);
    OdGeExtents3d all = modelExtents(deep.get());
    EXPECT_TRUE(all.isValidExtents());
}

TEST(NestedBlocks, LongChainsAreZoomedSelectedAndPlottedThroughTheHost)
{
    struct Case {
        int n;
        bool cut;
    };
    for (const Case& c : {Case{30, false}, Case{60000, true}}) {
        SCOPED_TRACE(c.n);
        OdDbDatabasePtr db = chain(c.n);
        std::string dxf = save(db.get(), "chain" + std::to_string(c.n) + ".dxf");
        const std::string svg = scratchDir() + "/chain.svg";
        // The crossing window ends at x = 0.5, so it cuts B0's own line (0 to 1) and takes in the
        // top reference. STRETCH then moves by 0,0 to 0,0, which exercises the command without
        // changing the expected plot.
        HostRun r = runCadhost({"--no-module", "--quiet", dxf, "-c", "ZOOM\nE\nSELECT\nC\n-1,-1\n0.5,0.5\n\nSTRETCH\nC\n-1,-1\n0.5,0.5\n\n0,0\n0,0\n", "--svg", svg});
        EXPECT_EQ(r.status, 0) << r.err;
        auto lines = svgElements(parseSvg(readFile(svg)), "polyline");
        if (!c.cut) {
            EXPECT_EQ(lines.size(), 30u);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_LT(lines.size(), 100u);
            // The 2 matches the contents of one block of the chain, its line and its reference to
            // the next; the thousands of blocks below it are not in the count.
            EXPECT_NE(r.err.find("the plot left out 2 entities nested deeper than 64 levels of blocks"), std::string::npos)
                << r.err;
        }
    }
}

TEST(PlotBounds, AHatchOfTinyDashesFarFromTheOriginIsCutAndSaysSo)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    {
        OdDbHatchPtr h = OdDbHatch::createObject();
        ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
        // Neighbouring doubles near 1e12 are about 1.2e-4 apart, more than the length of one dash,
        // so stepping by dashes is at the limit of precision here.
        const double a = 1e12, b = a + 1000;
        ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, {{a, a}, {b, a}, {b, b}, {a, b}}, {0, 0, 0, 0}), eOk);
        OdDbHatch::PatternLine l;
        l.angle = 0.5;
        l.offset = {0, 0.5};
        l.dashes = {1e-4, -1e-4};
        // Replaces the lines that setPattern supplied but leaves the name, which is why the host's
        // message speaks of ANSI31.
        h->setPatternLines({l});
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        ms->appendOdDbEntity(h.get());
        h->close();
    }
    const std::string dxf = save(db.get(), "tiny_dashes.dxf"), svg = scratchDir() + "/tiny_dashes.svg";
    HostRun r = runCadhost({"--no-module", "--quiet", dxf, "-c", "", "--svg", svg});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the plot left out the pattern ANSI31 of a hatch beyond 200000 segments"), std::string::npos)
        << r.err;
    // 60 MB over 200000 segments allows about 300 bytes for each.
    EXPECT_LT(std::filesystem::file_size(svg), 60u * 1000 * 1000);
}

// A hatch read from a file with a pattern line whose base lies some 1e40 away (a 10 x 10 square,
// one family at 30 degrees): the plot ends and draws the family's lines across the square.
TEST(PlotBounds, AHatchWhosePatternBaseLiesFarAwayIsPlotted)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    {
        OdDbHatchPtr h = OdDbHatch::createObject();
        ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
        ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 0, 0, 0}), eOk);
        OdDbHatch::PatternLine l;
        l.angle = OdaPI / 6;
        // The base is about 5e39 from the square measured across the lines. At 1.23 a step that is
        // some 4e39 steps, too many to walk or to hold in a 64-bit integer.
        l.base = {-1e40, 0};
        l.offset = {1, 2};
        h->setPatternLines({l});
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        ms->appendOdDbEntity(h.get());
        h->close();
    }
    const std::string dxf = save(db.get(), "far_base.dxf"), svg = scratchDir() + "/far_base.svg";
    // Makes sure the far base really reached the file: group 43 is the x of a pattern line's base
    // point.
    ASSERT_NE(readFile(dxf).find("\n 43\n-1"), std::string::npos);
    HostRun r = runCadhost({"--no-module", "--quiet", dxf, "-c", "", "--svg", svg});
    EXPECT_EQ(r.status, 0) << r.err;
    // The family's lines, some 1.23 apart across the 13.7 the square spans at that angle.
    std::size_t lines = 0;
    for (const SvgElement& e : svgElements(parseSvg(readFile(svg)), "polyline")) {
        const std::string points = e.attr("points");
        // Points are separated by spaces, so one space means a two-point segment; this keeps an
        // outline with more points out of the count.
        lines += std::count(points.begin(), points.end(), ' ') == 1;
    }
    // 13.7 / 1.23 is about 11.1. The range is loose because doubles near 1e40 are too coarse to
    // fix where the first line falls in the square.
    EXPECT_GE(lines, 10u);
    EXPECT_LE(lines, 12u);
}
