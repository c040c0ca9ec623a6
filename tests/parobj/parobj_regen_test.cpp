// Regenerating parametric INSERTs from their own xdata: an unchanged object comes back the same
// but for its block's name, the old block goes when nothing else uses it, failures say why and
// change nothing, and the stored placement decides the side flag, the 3-D-only switch, the
// class point and which family is rebuilt.
#include <cmath>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/entity_change_watch.h"
#include "parobj_commands_fixture.h"
#include "parobj/parobj_place.h"
#include "parobj/parobj_regen.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_items.h"
#include "tests/walls/wall_graph_helpers.h"

namespace {

// An opening of class 11 whose one LINE shows $5, the side flag and $5001, and whose second
// LINE (on a 2-D layer) is left out for a 3-D-only object.
std::string definition(int objectClass, const std::string& family = "FINESTRE", const std::string& extra = "")
{
    return "VAR\n$3 = " + std::to_string(objectClass) + "\n$5=\"Larghezza\"0D80\n$11102 = \"" + family + "\"C\n" +
           extra + "END_VAR\nDIS\nAPERTURE\nLINE\n3DINFISSI\n(0 0 0) ($5 $16 $5001)\nLINE\n2DINFISSI\n(0 0 0) ($25 $27 0)\nEND\n";
}

class ParObjRegenTest : public ParObjPlacedTest {
protected:
    // The object at (500, 300) with the class point (9, 7).
    void place(const std::string& name, const std::string& text, double rotation, bool mirrored, ads_name e,
               double flagBits = 0)
    {
        placeObject(name, text, {500, 300, rotation, mirrored, flagBits}, e, [](ParObjContext& c) {
            setVariable(25, kVarReserved, 0, 'R', "", 7, "", 0, 0, c.variables);
            setVariable(27, kVarReserved, 0, 'R', "", 9, "", 0, 0, c.variables);
        });
    }

    static std::string text(const resbuf* r)
    {
        std::ostringstream s;
        s << r->restype << "=";
        switch (odGroupValueKind(r->restype)) {
        case kGvPoint:
            s << r->resval.rpoint[0] << "," << r->resval.rpoint[1] << "," << r->resval.rpoint[2];
            break;
        case kGvReal:
            s << r->resval.rreal;
            break;
        case kGvShort:
            s << r->resval.rint;
            break;
        case kGvLong:
            s << r->resval.rlong;
            break;
        case kGvString:
            s << (r->resval.rstring ? r->resval.rstring : "");
            break;
        default:
            break;
        }
        return s.str();
    }
    // The entity with every application's xdata, one item a line, without the groups named.
    static std::string listOf(const ads_name e, std::initializer_list<int> without)
    {
        OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
        OdRbList l(gcdbEntGetX(e, apps.get()));
        std::string out;
        for (const resbuf* r = l.get(); r; r = r->rbnext) {
            bool skip = false;
            for (int w : without) skip = skip || r->restype == w;
            if (!skip) out += text(r) + "\n";
        }
        return out;
    }
    static std::string blockOf(const ads_name e)
    {
        OdRbList l(gcdbEntGet(e));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 2) return r->resval.rstring;
        return {};
    }
    // The block's entities, their identity left out.
    static std::string contentOf(const std::string& block)
    {
        std::string out;
        OdDbObjectIdArray ids;
        {
            OdDbObjectPointer<OdDbBlockTableRecord> b(database()->getBlockId(block), OdDb::kForRead);
            if (!b.object()) return "<none>";
            ids = b->entityIds();
        }
        for (const OdDbObjectId& id : ids) {
            ads_name n;
            gcdbGetAdsName(n, id);
            out += listOf(n, {-1, 5, 330}) + "--\n";
        }
        return out;
    }
    // The end of the block's first LINE: ($5, side flag, $5001).
    static std::vector<double> firstLineEnd(const std::string& block)
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(database()->getBlockId(block), OdDb::kForRead);
        if (!b.object() || b->entityIds().empty()) return {};
        OdDbObjectPointer<OdDbLine> l(b->entityIds()[0], OdDb::kForRead);
        if (!l.object()) return {};
        return {l->endPoint().x, l->endPoint().y, l->endPoint().z};
    }
    static int lineCount(const std::string& block)
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(database()->getBlockId(block), OdDb::kForRead);
        return b.object() ? static_cast<int>(b->entityIds().size()) : -1;
    }
    bool liveBlock(const std::string& name) const
    {
        const OdDbObjectId id = database()->getBlockId(name);
        return !id.isNull() && !id.isErased();
    }
    void expectUnchangedRegeneration(const ads_name e);
    int regen(const ads_name e, const double* point = nullptr, int mode = 0, const char* family = nullptr)
    {
        return regenerateParObjInsertChecked(e, layers, point, mode, family, nullptr);
    }
};

TEST_F(ParObjRegenTest, UnchangedObjectComesBackTheSameInANewBlockAndTheOldOneGoes)
{
    ads_name e;
    place("finestra", definition(11), 0.3, false, e);
    expectUnchangedRegeneration(e);
}

TEST_F(ParObjRegenTest, UnchangedLibraryDoorComesBackTheSame)
{
    std::ifstream in(std::filesystem::path(EDFX_SOURCE_DIR) / "support/LIBRERIA/APERTURE/PORTA1A.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ads_name e;
    place("PORTA1A", text.str(), M_PI, true, e);
    expectUnchangedRegeneration(e);
}

void ParObjRegenTest::expectUnchangedRegeneration(const ads_name e)
{
    const std::string before = listOf(e, {2}), oldBlock = blockOf(e), oldContent = contentOf(oldBlock);
    const int blocks = blockCount();
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(regen(e), 1) << output();
        EXPECT_EQ(listOf(e, {2}), before);
        EXPECT_NE(blockOf(e), oldBlock);
        EXPECT_EQ(contentOf(blockOf(e)), oldContent);
        EXPECT_EQ(blockCount(), blocks) << "round " << round; // the drawing does not grow
    }
    EXPECT_FALSE(liveBlock(oldBlock));
    EXPECT_EQ(output().find("non rigenerato"), std::string::npos) << output();
}

TEST_F(ParObjRegenTest, OldBlockStaysWhileAnotherReferenceUsesIt)
{
    ads_name e, copy;
    place("finestra", definition(11), 0, false, e);
    const std::string oldBlock = blockOf(e);
    // A copy of the INSERT (as the host's COPY makes one) shares the block.
    OdRbList c(odutBuildList(RTDXF0, "INSERT", 2, oldBlock.c_str(), 8, "0", 10, std::vector<double>{0, 0, 0}.data(),
                             RTNONE));
    ASSERT_EQ(gcdbEntMake(c.get()), RTNORM);
    ASSERT_EQ(gcdbEntLast(copy), RTNORM);
    ASSERT_EQ(regen(e), 1) << output();
    EXPECT_TRUE(liveBlock(oldBlock));
    // Once the copy is erased, the object's next old block goes; the first one, no longer the
    // object's, is left to whoever made the copy.
    ASSERT_EQ(gcdbEntDel(copy), RTNORM);
    const std::string second = blockOf(e);
    ASSERT_EQ(regen(e), 1) << output();
    EXPECT_FALSE(liveBlock(second));
    EXPECT_TRUE(liveBlock(oldBlock));
}

// A reference open for write cannot be read, and closing it unchanged tells no one: its block
// is still counted as used, whether the count was made while it was held or it changed since.
TEST_F(ParObjRegenTest, ABlockStaysWhileAReferenceHeldForWriteUsesIt)
{
    ads_name e, first, second;
    place("finestra", definition(11), 0, false, e);
    const std::string oldBlock = blockOf(e);
    auto insert = [&](ads_name out) {
        OdRbList c(odutBuildList(RTDXF0, "INSERT", 2, oldBlock.c_str(), 8, "0", 10, std::vector<double>{0, 0, 0}.data(),
                                 RTNONE));
        ASSERT_EQ(gcdbEntMake(c.get()), RTNORM);
        ASSERT_EQ(gcdbEntLast(out), RTNORM);
    };
    insert(first);
    ASSERT_EQ(regen(e), 1) << output(); // the old block now shown by the copy alone
    auto hold = [](const ads_name x) {
        OdDbObjectId id;
        EXPECT_EQ(gcdbGetObjectId(id, x), eOk);
        auto held = std::make_unique<OdDbObjectPointer<OdDbEntity>>(id, OdDb::kForWrite);
        EXPECT_EQ(held->openStatus(), eOk);
        return held;
    };

    forgetAllEntityWatches(database()); // counted afresh while the copy is held
    auto held = hold(first);
    EXPECT_FALSE(purgeUnreferencedAnonymousBlock(oldBlock));
    held.reset();
    EXPECT_FALSE(purgeUnreferencedAnonymousBlock(oldBlock));
    EXPECT_TRUE(liveBlock(oldBlock));

    insert(second); // a new copy held while the first goes
    held = hold(second);
    ASSERT_EQ(gcdbEntDel(first), RTNORM);
    EXPECT_FALSE(purgeUnreferencedAnonymousBlock(oldBlock));
    held.reset();
    EXPECT_FALSE(purgeUnreferencedAnonymousBlock(oldBlock));
    EXPECT_TRUE(liveBlock(oldBlock));
    ASSERT_EQ(gcdbEntDel(second), RTNORM);
    EXPECT_TRUE(purgeUnreferencedAnonymousBlock(oldBlock));
    EXPECT_FALSE(liveBlock(oldBlock));
}

TEST_F(ParObjRegenTest, FailuresSayWhyAndLeaveTheObjectAsItWas)
{
    // How the definition is spoiled after placing, and the reason printed.
    struct Case {
        std::string spoiled;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"", "file di definizione non trovato"},
        {"VAR\n$3 = 11\n$5=\"Larghezza\"0D80\n", "errore nella sezione VAR"},
        {"VAR\n$3 = 11\n$5=\"Larghezza\"0D80\n$40 = $5/(\nEND_VAR\nDIS\nEND\n", "errore nel calcolo delle variabili"},
        {"VAR\n$3 = 11\n$5=\"Larghezza\"0D80\nEND_VAR\n", "la definizione non ha la sezione DIS"},
        {"VAR\n$3 = 11\n$5=\"Larghezza\"0D80\nEND_VAR\nDIS\nAPERTURE\nLINE\n0\n(0 0 0) (1 1 1)\n", "errore nella sezione DIS"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reason);
        ads_name e;
        place("guasta", definition(11), 0, false, e);
        const std::string before = listOf(e, {}), block = blockOf(e), content = contentOf(block);
        const int blocks = blockCount();
        if (k.spoiled.empty())
            std::filesystem::remove(dir / "guasta.txt");
        else
            writeFile("guasta.txt", k.spoiled);
        clearOutput();
        EXPECT_EQ(regen(e), -1);
        EXPECT_NE(output().find("Oggetto guasta non rigenerato: " + k.reason + "."), std::string::npos) << output();
        EXPECT_EQ(listOf(e, {}), before);
        EXPECT_EQ(contentOf(block), content);
        EXPECT_EQ(blockCount(), blocks);
    }
}

TEST_F(ParObjRegenTest, SideFlagFromTheRotationAndTheMirror)
{
    // Class, rotation, mirrored -> the side flag the regenerated block shows.
    struct Case {
        int objectClass;
        double rotation;
        bool mirrored;
        double side;
    };
    const std::vector<Case> cases = {
        {11, 0, false, 0},          {11, M_PI, false, 1},         {11, M_PI, true, 0},
        {11, 0, true, 1},           {11, 0.24 * M_PI, false, 0},  {11, 0.25 * M_PI, false, 1},
        {11, 1.24 * M_PI, false, 0}, {12, M_PI / 2, false, 0},    {12, M_PI, false, 1},
        {12, 1.7 * M_PI, false, 1}, {17, M_PI, false, 1},         {17, 1.5 * M_PI, false, 0},
        {16, M_PI / 2, false, 0},    {16, 1.5 * M_PI, false, 1},   {16, 1.5 * M_PI, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.objectClass) + " " + std::to_string(k.rotation) + (k.mirrored ? " m" : ""));
        ads_name e;
        place("lato", definition(k.objectClass), k.rotation, k.mirrored, e);
        ASSERT_EQ(regen(e), 1) << output();
        const auto end = firstLineEnd(blockOf(e));
        ASSERT_EQ(end.size(), 3u);
        EXPECT_EQ(end[1], k.side);
    }
}

// A corner opening placed in an L of two walls 30 thick (inner corner at (500, 300), the L
// turned by `turn`), plain or mirrored: regeneration gives it the side flag and the block its
// placement gave it.
TEST_F(ParObjRegenTest, CornerOpeningKeepsTheSideFlagOfItsPlacementWhenRegenerated)
{
    struct Case {
        double turn;
        bool mirrored;
        double rotation, side;
    };
    const std::vector<Case> cases = {
        {0, false, 1.25 * M_PI, 0},
        {0, true, 1.25 * M_PI, 1},
        {M_PI, false, 0.25 * M_PI, 1},
        {M_PI, true, 0.25 * M_PI, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.turn) + (k.mirrored ? " mirrored" : ""));
        const double c = std::cos(k.turn), sn = std::sin(k.turn);
        auto at = [&](double x, double y) { return GeomPoint{500 + c * x - sn * y, 300 + sn * x + c * y, 0}; };
        ads_name inner, outer, e;
        ASSERT_TRUE(wallgraph_test::line(at(0, 0), at(470, 0), inner));
        ASSERT_TRUE(wallgraph_test::line(at(-30, -30), at(470, -30), outer));
        ASSERT_TRUE(wallgraph_test::line(at(0, 370), at(0, 0), e));
        ASSERT_TRUE(wallgraph_test::line(at(-30, -30), at(-30, 370), e));
        place("angolo", definition(18), k.rotation, k.mirrored, e);
        // Placed again in its corner, as a replacement does, with the mirror it stands with.
        placeObject("angolo", "", {500, 300, k.rotation, k.mirrored}, e, [&](ParObjContext& ctx) {
            ctx.mirrored = k.mirrored;
            for (int n = 0; n < 2; ++n) {
                ctx.hostEntity[n] = inner[n];
                ctx.hostEntity2[n] = outer[n];
            }
            ctx.insertionPoint[0] = 500;
            ctx.insertionPoint[1] = 300;
            ctx.baseElevation = 0;
            ASSERT_EQ(placeAtWallCorner(ctx), 1) << output();
            EXPECT_NEAR(ctx.rotation, k.rotation, 1e-12);
        });
        const auto end = firstLineEnd(blockOf(e));
        ASSERT_EQ(end.size(), 3u);
        EXPECT_EQ(end[1], k.side);
        expectUnchangedRegeneration(e);
    }
}

// An object over the whole facade of a curved wall 30 thick, a wall of its own for each case,
// the facade turned so that its middle lies at `middle`: it turns with the radius through that middle, and
// regeneration keeps the side flag and the block its placement gave it.
TEST_F(ParObjRegenTest, CurvedWallObjectKeepsTheSideFlagOfItsPlacementWhenRegenerated)
{
    int scale = 0;
    ASSERT_TRUE(getSetupShort(kSetupSFATSCALA, scale));
    double chord = 20.0;
    ASSERT_TRUE(accessPrintScaleFactor(scale, 0, chord, true));
    struct Case {
        double middle; // degrees
        bool mirrored;
        double side;
    };
    const std::vector<Case> cases = {
        {90, false, 0}, {90, true, 1},   {150, false, 1}, {180, false, 1},
        {180, true, 0}, {270, false, 1}, {270, true, 0},  {320, false, 0},
    };
    double x = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.middle) + (k.mirrored ? " mirrored" : ""));
        x += 2000;
        ads_name inner, outer, e;
        ASSERT_TRUE(wallgraph_test::arc({x, 300, 0}, 300, k.middle - 60, k.middle + 60, inner));
        ASSERT_TRUE(wallgraph_test::arc({x, 300, 0}, 330, k.middle - 60, k.middle + 60, outer));
        const double rotation = k.middle * M_PI / 180.0;
        placeObject("curvo", definition(16), {x, 300, rotation, k.mirrored}, e, [&](ParObjContext& ctx) {
            ctx.mirrored = k.mirrored;
            for (int n = 0; n < 2; ++n) {
                ctx.hostEntity[n] = inner[n];
                ctx.hostEntity2[n] = outer[n];
            }
            ctx.insertionPoint[0] = x;
            ctx.insertionPoint[1] = 300;
            ctx.baseElevation = 0;
            ASSERT_EQ(placeInCurvedWall(ctx), 1) << output();
            EXPECT_NEAR(ctx.rotation, rotation, 1e-9);
        });
        const auto end = firstLineEnd(blockOf(e));
        ASSERT_EQ(end.size(), 3u);
        EXPECT_EQ(end[1], k.side);
        expectUnchangedRegeneration(e);
    }
}

TEST_F(ParObjRegenTest, StoredFlagPointGivesTheThreeDimensionalSwitches)
{
    // Flag bits at placement -> $5001 and whether the 2-D LINE is drawn.
    struct Case {
        double bits;
        double v5001;
        int lines;
    };
    for (const Case& k : {Case{0, 0, 2}, Case{2, 1, 2}, Case{4, 0, 1}, Case{6, 1, 1}}) {
        SCOPED_TRACE(k.bits);
        ads_name e;
        place("piatta", definition(11), 0, false, e, k.bits);
        ASSERT_EQ(regen(e), 1) << output();
        EXPECT_EQ(firstLineEnd(blockOf(e)).at(2), k.v5001);
        EXPECT_EQ(lineCount(blockOf(e)), k.lines);
    }
}

TEST_F(ParObjRegenTest, ClassPointOverrideChangesOnlyWhatIsAsked)
{
    // Mode -> the class point stored afterwards (x is $27 = 9, y is $25 = 7 at placement).
    struct Case {
        int mode;
        double x, y;
    };
    for (const Case& k : {Case{0, 40, 7}, Case{1, 9, 50}, Case{2, 40, 50}}) {
        SCOPED_TRACE(k.mode);
        ads_name e;
        place("punto", definition(11), 0, false, e);
        const double p[3] = {40, 50, 60};
        ASSERT_EQ(regen(e, p, k.mode), 1) << output();
        OdRbList l(getEntityXdata(e, kAppParametri));
        const resbuf* r = l.get();
        while (r && r->restype != 1001) r = r->rbnext;
        int n = 0;
        for (r = r->rbnext; r && n < 6; r = r->rbnext) ++n; // name .. wall alignment
        ASSERT_TRUE(r && r->restype == 1010);
        EXPECT_EQ(r->resval.rpoint[0], k.x);
        EXPECT_EQ(r->resval.rpoint[1], k.y);
        // The new class point reaches the drawing: the 2-D LINE ends at ($25, $27).
        OdDbObjectPointer<OdDbBlockTableRecord> b(database()->getBlockId(blockOf(e)), OdDb::kForRead);
        OdDbObjectPointer<OdDbLine> line(b->entityIds()[1], OdDb::kForRead);
        EXPECT_EQ(line->endPoint().x, k.y);
        EXPECT_EQ(line->endPoint().y, k.x);
    }
}

TEST_F(ParObjRegenTest, WhatIsLeftAlone)
{
    ads_name door, window, pillar, schedule, plain;
    place("porta", definition(11, "PORTE"), 0, false, door);
    place("finestra", definition(11, "FINESTRE"), 0, false, window);
    place("pilastro", definition(17, ""), 0, false, pillar);
    place("abaco", definition(22, ""), 0, false, schedule);
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    OdRbList line(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, RTNONE));
    ASSERT_EQ(gcdbEntMake(line.get()), RTNORM);
    ASSERT_EQ(gcdbEntLast(plain), RTNORM);
    // Entity, family filter -> the outcome.
    struct Case {
        const int64_t* e;
        const char* filter;
        int result;
    };
    const std::vector<Case> cases = {
        {door, "porte", 1},  {window, "PORTE", 0}, {pillar, "PORTE", 0}, {window, "FINESTRE", 1},
        {window, "*", 1},    {pillar, "*", 1},     {pillar, nullptr, 1},  {schedule, nullptr, 0},
        {plain, nullptr, 0},
    };
    for (const Case& k : cases) {
        const std::string block = blockOf(k.e);
        EXPECT_EQ(regen(k.e, nullptr, 0, k.filter), k.result) << (k.filter ? k.filter : "null");
        EXPECT_EQ(blockOf(k.e) == block, k.result == 0);
    }
    EXPECT_EQ(output().find("non rigenerato"), std::string::npos) << output();
}

} // namespace
