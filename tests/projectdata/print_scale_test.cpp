// The print-scale updates in-process: hatches remade at the factor of their kind through the real
// hatch service, the wall strata of every storey through a stand-in service (the floor level
// moved and given back, the 3-D wall faces kept at every scale), the temporary "3D*" exclusion
// of the object regeneration, and the services not yet there skipped without loss.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/service_registry.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "projectdata/hatch_service.h"
#include "projectdata/print_scale.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/services/wall_strata_service.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/projectdata/settings_fixture.h"

namespace {

// Fixture for calling the updates directly, without the dialog. Its helpers build small marked
// objects and read the results back from the drawing database, so the tests check what was stored
// and not what a call returned.
class PrintScaleUpdate : public SettingsDrawing {
protected:
    void SetUp() override
    {
        SettingsDrawing::SetUp();
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    }
    // A failed ASSERT returns from this helper only: the test is marked as failed but goes on with
    // the previous scale.
    void setScale(int scale) { ASSERT_TRUE(setSetupShort(kSetupSFATSCALA, static_cast<int16_t>(scale))); }

    // A 100 by 100 square with its lower left corner at x0, 0. The caller owns the polygon and
    // releases it with freePolygonList.
    static PolygonNode* square(double x0)
    {
        VertexNode* v = nullptr;
        for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
            appendVertex(&v, x0 + x, y, 0.0, 0, nullptr, 0);
        return newPolygonNode(v);
    }
    // The kind and pattern scale of every record in the drawing, in drawing order.
    static std::vector<std::pair<int, double>> records()
    {
        std::vector<std::pair<int, double>> out;
        resbuf* filter = odutBuildList(-3, 1001, kAppTratteggi, RTNONE);
        ads_name ss;
        const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
        odutRelRb(filter);
        // No selection set exists when the search finds nothing, so this return skips gcedSSFree.
        if (st != RTNORM) return out;
        int32_t n = 0;
        gcedSSLength(ss, &n);
        for (int32_t i = 0; i < n; ++i) {
            ads_name e;
            gcedSSName(ss, i, e);
            int16_t mode = 0;
            double s = 0, a = 0, shift = 0, p1[3], p2[3], p3[3];
            std::string pattern, layer;
            // Fills the mode and scale by reference and also returns the boundary polygon, which
            // is not needed here and must be freed for each record.
            PolygonNode* r = readHatchXdata(e, mode, s, a, pattern, p1, p2, p3, layer, shift);
            freePolygonList(r);
            out.emplace_back(mode, s);
        }
        gcedSSFree(ss);
        return out;
    }
    static int countOf(const char* app)
    {
        resbuf* filter = odutBuildList(-3, 1001, app, RTNONE);
        ads_name ss;
        const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
        odutRelRb(filter);
        int32_t n = 0;
        if (st == RTNORM) {
            gcedSSLength(ss, &n);
            gcedSSFree(ss);
        }
        return n;
    }
    // Makes the least object an update can find: a line whose extended data carries the
    // application name. The name is registered first because an entity cannot hold data of an
    // unregistered application.
    static void lineWithApp(const char* app, const char* layer = "0")
    {
        gcdbRegApp(app);
        const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
        resbuf* list = odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, -3, 1001, app, 1000, "x", 0);
        ASSERT_EQ(gcdbEntMake(list), RTNORM);
        odutRelRb(list);
    }
};

TEST_F(PrintScaleUpdate, EachHatchKindIsRemadeAtItsOwnFactorAndNoOther)
{
    setScale(100); // factors 6, 7, 8 of 1:100: 4, 10, 4
    struct Case {
        int kind;
        std::vector<std::pair<int, double>> want; // roof, slab, wall records after the update
    };
    // The cases build on each other, and a remade hatch moves to the end of the drawing order.
    // From 7, 7, 7 the walls become 4 and are last already, then the slab goes to the end at 10,
    // then the roof at 4. The order thus shows which hatch was made again, and the values that the
    // others were not touched.
    const std::vector<Case> cases = {
        {3, {{1, 7}, {2, 7}, {3, 4}}},
        {2, {{1, 7}, {3, 4}, {2, 10}}},
        {1, {{3, 4}, {2, 10}, {1, 4}}},
        {5, {{3, 4}, {2, 10}, {1, 4}}}, // no such kind: nothing touched
    };
    PolygonNode* roof = square(0);
    PolygonNode* slab = square(200);
    PolygonNode* wall = square(400);
    generatePatternHatch(roof, "2DTETTI", 0.0, 7.0, 0.0, "ANSI31", 1, 0.0);
    generatePatternHatch(slab, "2DSOLAI", 0.0, 7.0, 0.0, "ANSI31", 2, 0.0);
    // No kind is passed here; the record of a hatch made this way reads back as kind 3.
    generatePatternHatchAnonymousBlock(wall, "2DMURI", 0.0, 7.0, "ANSI31", nullptr);
    freePolygonList(roof);
    freePolygonList(slab);
    freePolygonList(wall);
    ASSERT_EQ(records().size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        regenerateHatchesOfKind(c.kind);
        EXPECT_EQ(records(), c.want);
    }
}

// Notes the floor level stored in the setup at the moment of each call, which shows that it is
// moved before the storey is drawn and not after.
struct RecordingStrata : WallStrataService {
    std::vector<std::pair<double, double>> drawn; // level asked, SQPAV at that moment
    int begun = 0, ended = 0;
    void begin() override { ++begun; }
    bool drawStoreyStrata(double level) override
    {
        // Stays at -1 if the level cannot be read, which matches neither of the expected levels.
        double current = -1;
        getSetupReal(kSetupSQPAV, current);
        drawn.emplace_back(level, current);
        return true;
    }
    void end() override { ++ended; }
};

TEST_F(PrintScaleUpdate, WallStrataOfEveryStoreyAndTheThreeDFacesStayAtEveryScale)
{
    {
        EDFX_PIANI* p = openPianiObject(false);
        ASSERT_NE(p, nullptr);
        AA_PIANO s;
        s.height = 300;
        p->storeysForWrite().clear();
        for (double level : {0.0, 300.0}) {
            s.level = level;
            p->storeysForWrite().push_back(s);
        }
        p->close();
    }
    // Three corners are enough, as the third is repeated for the fourth. There is one face per
    // storey, hence the 2 expected later.
    const double c[3][3] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 300}};
    for (const char* layer : {"EDFX3DMURI$0", "EDFX3DMURI$300"}) {
        resbuf* face = odutBuildList(RTDXF0, "3DFACE", 8, layer, 10, c[0], 11, c[1], 12, c[2], 13, c[2], 0);
        ASSERT_EQ(gcdbEntMake(face), RTNORM);
        odutRelRb(face);
    }
    auto faces = [] {
        ads_name ss;
        int32_t n = 0;
        if (selectAllOfType("3DFACE", false, ss)) {
            gcedSSLength(ss, &n);
            gcedSSFree(ss);
        }
        return n;
    };
    RecordingStrata strata;
    // Held in an optional so that the service can be withdrawn halfway through the test with
    // reset().
    std::optional<ScopedService<WallStrataService>> walls(&strata);
    // The values lie on both sides of 200, the scale from which object regeneration leaves out the
    // 3-D layers. The wall faces must not follow that rule.
    for (int scale : {100, 198, 199, 200}) {
        SCOPED_TRACE(scale);
        setScale(scale);
        // 150 is the level of neither storey, so a floor level that is not given back would be
        // noticed.
        ASSERT_TRUE(setSetupReal(kSetupSQPAV, 150.0));
        strata.drawn.clear();
        rebuildWallStrata();
        const std::vector<std::pair<double, double>> want = {{0, 0}, {300, 300}};
        EXPECT_EQ(strata.drawn, want);
        double after = 0;
        getSetupReal(kSetupSQPAV, after);
        EXPECT_EQ(after, 150.0);
        EXPECT_EQ(faces(), 2);
    }
    // One begin and one end for each of the four updates, not for each of the eight storeys drawn.
    EXPECT_EQ(strata.begun, 4);
    EXPECT_EQ(strata.ended, 4);
    walls.reset();
    // With the service gone the update must report that and return.
    rebuildWallStrata();
    EXPECT_NE(out().find("Disegno delle stratigrafie dei muri non disponibile."), std::string::npos);
}

// The layers excluded from generation while each object is regenerated.
struct RecordingExcluded final : ParObjRegenerationService {
    std::vector<std::vector<std::string>> excluded;
    std::vector<std::string> families;
    void regenerateParObjInsert(const ads_name, const AAR_LAYERC&, std::string_view family) override
    {
        // Reads the exclusion list while the update is under way, since it is put back before the
        // caller could look. If the object cannot be opened an empty list is recorded, which no
        // case expects.
        EDFX_GENGRUPPO* g = openGenGruppoObject(true);
        excluded.push_back(g ? g->exclude() : std::vector<std::string>{});
        if (g) g->close();
        families.emplace_back(family);
    }
};

TEST_F(PrintScaleUpdate, ObjectsAt200AndAboveAreRegeneratedWithoutTheirThreeDLayers)
{
    lineWithApp("EDFX5$_$TAG3DISTR-");
    RecordingExcluded engine;
    ScopedService<ParObjRegenerationService> regeneration(&engine);
    struct Case {
        int scale;
        std::vector<std::string> before, during;
    };
    // 200 is the first scale that adds "3D*" and 199 the last that does not. "X3D*" contains the
    // same text but is another entry, so it neither counts as already there nor gets lost when the
    // addition is taken out.
    const std::vector<Case> cases = {
        {200, {"X3D*"}, {"X3D*", "3D*"}},
        {199, {"X3D*"}, {"X3D*"}},
        {500, {"3d*"}, {"3d*"}}, // already there in another case: not added, not removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        setScale(c.scale);
        EDFX_GENGRUPPO* g = openGenGruppoObject();
        ASSERT_NE(g, nullptr);
        g->excludeForWrite() = c.before;
        g->close();
        engine.excluded.clear();
        engine.families.clear();
        regenerateParametricObjectsByApp("EDFX5$_$TAG3DISTR-", "PORTE");
        // One marked line means one regeneration; the assertion also guards the [0] below.
        ASSERT_EQ(engine.excluded.size(), 1u);
        EXPECT_EQ(engine.excluded[0], c.during);
        EXPECT_EQ(engine.families, std::vector<std::string>{"PORTE"});
        g = openGenGruppoObject(true);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->exclude(), c.before);
        g->close();
    }
}

TEST_F(PrintScaleUpdate, ServicesNotThereLeaveTheirObjectsAndSaySoOnce)
{
    for (const char* app : {"EDFX5$_$ETICHETTEVANI-", "EDFX5$_$TABELLEVANI-", "EDFX6$_$ABINFISSI_TAB-", "EDFX6$_$QUOTEINT-"})
        lineWithApp(app);
    rebuildRoomAnnotations();
    rebuildInternalDimensionSymbols();
    const std::string rooms = "Servizi dei vani non disponibili";
    const std::string dims = "Simboli delle quote interne non rigenerabili";
    // First and last position are equal when the message occurs once, but also when it is missing,
    // so the next line is needed as well.
    EXPECT_EQ(out().find(rooms), out().rfind(rooms));
    EXPECT_NE(out().find(rooms), std::string::npos);
    EXPECT_NE(out().find(dims), std::string::npos);
    // Each marked line must still be there: an update that erased first and then found no service
    // would leave 0.
    for (const char* app : {"EDFX5$_$ETICHETTEVANI-", "EDFX5$_$TABELLEVANI-", "EDFX6$_$ABINFISSI_TAB-", "EDFX6$_$QUOTEINT-"})
        EXPECT_EQ(countOf(app), 1) << app;
}

} // namespace
