// Demolition layers, the demolished copy of an object's block and its restore, and the hole
// definition written for MFORO (the object engine replaced by a recorder that reads the file
// while it exists).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "parobj/parobj_regen.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/tools/test_files.h"
#include "tests/walls/walls_fixture.h"
#include "walls/edits/demolition.h"
#include "walls/services/anonymous_block_purge_service.h"
#include "walls/services/layer_generation_filter_service.h"
#include "walls/services/parobj_insertion_service.h"

namespace {

using Point = GeomPoint;

TEST(DemolitionLayers, MarkBeforeOrAfterAndBack)
{
    struct Case {
        const char* layer;
        const char* mark;
        bool suffix;
        const char* demolished;
    } cases[] = {
        {"EDFX2DMURI$0", "X", false, "XEDFX2DMURI$0"},
        {"EDFX2DMURI$0", "X", true, "EDFX2DMURI$0X"},
        {"2DPORTE", "DEM_", false, "DEM_2DPORTE"},
        {"2DPORTE", "_DEM", true, "2DPORTE_DEM"},
    };
    for (const Case& c : cases) {
        const std::string d = demolitionLayerName(c.layer, c.mark, c.suffix);
        EXPECT_EQ(d, c.demolished);
        std::string back;
        ASSERT_TRUE(restoredLayerName(d, c.mark, c.suffix, back)) << d;
        EXPECT_EQ(back, c.layer);
        // The mark on the other side is not a demolition name of this drawing.
        EXPECT_FALSE(restoredLayerName(d, c.mark, !c.suffix, back) && back + c.mark != d && c.mark + back != d) << d;
    }
    std::string back = "unchanged";
    EXPECT_FALSE(restoredLayerName("X", "X", false, back)); // no longer than the mark
    EXPECT_FALSE(restoredLayerName("MURI", "X", false, back));
    EXPECT_FALSE(restoredLayerName("MURI", "X", true, back));
    EXPECT_FALSE(restoredLayerName("XMURI", "", false, back));
    EXPECT_EQ(back, "unchanged");
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> v;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos) break;
        v.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return v;
}

TEST(HoleDefinition, ClosedTriangleLineByLine)
{
    // Picked in world coordinates and closed on its first vertex, which is dropped; inserted at
    // (10, 5): vertices (100, 0), (50, 80), (0, 0), the smallest x at 2, the largest at 0.
    CFOROMURO hole;
    hole.setProfile({{10, 5, 0}, {110, 5, 0}, {60, 85, 0}, {10, 5, 0}}, GeomPoint{10, 5, 0});
    EXPECT_EQ(hole.closed, 1);
    ASSERT_EQ(hole.vertexCount(), 3);
    // clang-format off: the items grouped as the file lays them out
    const std::vector<std::string> want = {
        "DIS",
        "APERTURE",
        "LINE",
        "2DAPERTURE_M",
        "($1002 $4002 0)",
        "($1002 $3002 0)",
        "LINE",
        "2DAPERTURE_M",
        "($1000 $4000 0)",
        "($1000 $3000 0)",
        "PFACE",
        "3DAPERTURE_M",
        "6 3",
        "($1000 $7000 $2000)",
        "($1001 $7001 $2001)",
        "($1002 $7002 $2002)",
        "($1000 $6000 $2000)",
        "($1001 $6001 $2001)",
        "($1002 $6002 $2002)",
        "(1 2 5 4)",
        "(2 3 6 5)",
        "(3 1 4 6)",
        "END",
        "VAR",
        "$0 = 1",
        "$1 =\"Spessore muro:\"D30.00",
        "$3 = 11",
        "$1000 = 100.000000",
        "$1001 = 50.000000",
        "$1002 = 0.000000",
        "$2000 = 0.000000",
        "$2001 = 80.000000",
        "$2002 = 0.000000",
        "$3000 = $1+$1000*t($18)",
        "$3001 = $1+$1001*t($18)",
        "$3002 = $1+$1002*t($18)",
        "$4000 = -$1000*t($19)",
        "$4001 = -$1001*t($19)",
        "$4002 = -$1002*t($19)",
        "$7000 = $1+$1000*t($18)-$2000*t($10019)",
        "$7001 = $1+$1001*t($18)-$2001*t($10019)",
        "$7002 = $1+$1002*t($18)-$2002*t($10019)",
        "$6000 = -$1000*t($19)+$2000*t($10018)",
        "$6001 = -$1001*t($19)+$2001*t($10018)",
        "$6002 = -$1002*t($19)+$2002*t($10018)",
        "END_VAR",
        "TAG3DE",
        "3",
        "+($1000 $3000 $2000)",
        "+($1001 $3001 $2001)",
        "+($1002 $3002 $2002)",
        "ENDTAG3DE",
        "TAG3DI",
        "3",
        "+($1000 $4000 $2000)",
        "+($1001 $4001 $2001)",
        "+($1002 $4002 $2002)",
        "ENDTAG3DI",
        "TAG2D",
        "2",
        "($1002 $4002 0)",
        "($1002 $3002 0)",
        "2",
        "($1000 $4000 0)",
        "($1000 $3000 0)",
        "ENDTAG2D",
        "DRAG",
        "4 4",
        "($1002 $4002 0)",
        "($1002 $3002 0)",
        "($1000 $3000 0)",
        "($1000 $4000 0)",
        "(1 2) (2 3) (3 4) (4 1)",
    };
    // clang-format on
    EXPECT_EQ(linesOf(hole.holeDefinitionText()), want);
}

TEST(HoleDefinition, OpenChainsFlatVerticesAndWinding)
{
    auto line = [](const CFOROMURO& h, const std::string& head) {
        const std::vector<std::string> v = linesOf(h.holeDefinitionText());
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            if (v[i] == head) return v[i + 1];
        return std::string();
    };
    auto faceRows = [](const CFOROMURO& h) {
        std::vector<std::string> rows;
        for (const std::string& l : linesOf(h.holeDefinitionText()))
            if (l.size() > 2 && l[0] == '(' && l[1] != '$' && l.find(") (") == std::string::npos) rows.push_back(l);
        return rows;
    };
    const GeomPoint origin{0, 0, 0};
    struct Case {
        const char* name;
        std::vector<Point> picked;
        int vertices, closed;
        const char* pface;
        std::vector<std::string> rows;
        const char* firstJamb; // the first LINE's first point: the smallest x
    } cases[] = {
        // An arch-like chain that does not come back, picked clockwise: turned end for end, so
        // the side between its ends stays the open one; the smallest x is shared by vertices
        // 3 and 4 and taken at the first of them.
        {"open",
         {{0, 0, 0}, {0, 200, 0}, {100, 250, 0}, {200, 200, 0}, {200, 0, 0}},
         5,
         0,
         "10 4",
         {"(1 2 7 6)", "(2 3 8 7)", "(3 4 9 8)", "(4 5 10 9)"},
         "($1003 $4003 0)"},
        // A square with a midpoint on one side and a repeated first vertex: four vertices left,
        // the closing row is N, 1, N+1, 2N.
        {"square",
         {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}},
         4,
         1,
         "8 4",
         {"(1 2 6 5)", "(2 3 7 6)", "(3 4 8 7)", "(4 1 5 8)"},
         "($1002 $4002 0)"},
        // Clockwise as picked: turned counter-clockwise from its first vertex, so the smallest
        // x shared by vertices 0 and 1 is taken at the first of them.
        {"clockwise",
         {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}},
         4,
         1,
         "8 4",
         {"(1 2 6 5)", "(2 3 7 6)", "(3 4 8 7)", "(4 1 5 8)"},
         "($1000 $4000 0)"},
    };
    for (const Case& c : cases) {
        CFOROMURO h;
        h.setProfile(c.picked, origin);
        EXPECT_EQ(h.vertexCount(), c.vertices) << c.name;
        EXPECT_EQ(h.closed, c.closed) << c.name;
        EXPECT_EQ(line(h, "3DAPERTURE_M"), c.pface) << c.name;
        EXPECT_EQ(faceRows(h), c.rows) << c.name;
        EXPECT_EQ(line(h, "2DAPERTURE_M"), c.firstJamb) << c.name;
        EXPECT_GT(signedPolygonArea(h.ring), 0.0) << c.name;
    }
    // The open chain picked the other way round gives the same definition.
    CFOROMURO open, ccw;
    open.setProfile(cases[0].picked, origin);
    ccw.setProfile({{200, 0, 0}, {200, 200, 0}, {100, 250, 0}, {0, 200, 0}, {0, 0, 0}}, origin);
    EXPECT_EQ(open.holeDefinitionText(), ccw.holeDefinitionText());
    // The clockwise square keeps its first vertex (0, 100) and runs on to (0, 0).
    CFOROMURO cw;
    cw.setProfile(cases[2].picked, origin);
    const std::vector<std::string> v = linesOf(cw.holeDefinitionText());
    for (const char* want : {"$1000 = 0.000000", "$2000 = 100.000000", "$1001 = 0.000000", "$2001 = 0.000000",
                             "$1002 = 100.000000", "$2002 = 0.000000"})
        EXPECT_NE(std::find(v.begin(), v.end(), want), v.end()) << want;
}

TEST(HoleDefinition, FileIsMadeWholeAndNeverOverAnother)
{
    const std::string dir = testfiles::scratchDir() + "/demol_hole_files/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CFOROMURO h;
    const GeomPoint origin{0, 0, 0};
    h.setProfile({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, origin);
    ASSERT_EQ(h.writeHoleDefinitionFile(dir, "A"), 0);
    EXPECT_EQ(testfiles::readFile(dir + "A.TXT"), h.holeDefinitionText());
    // An existing file is left as it is.
    testfiles::writeFile(dir + "B.TXT", "someone else's");
    EXPECT_EQ(h.writeHoleDefinitionFile(dir, "B"), 254);
    EXPECT_EQ(testfiles::readFile(dir + "B.TXT"), "someone else's");
    EXPECT_EQ(h.writeHoleDefinitionFile(dir + "missing/", "C"), 254);
    EXPECT_FALSE(std::filesystem::exists(dir + "missing/C.TXT"));
}

// ---- through the command handlers in this process ----

struct InsertCall {
    std::string name, text;
};
std::vector<InsertCall> gInserted;
std::string gConfigFolder;
std::vector<std::string> gRegenerated;

// The object engine as demolition sees it: insertions and regenerations recorded, the layer
// groups at their default (nothing of "X3D*").
struct RecordingEngine final : ParObjInsertionService, ParObjRegenerationService, LayerGenerationFilterService {
    void insertParObjByName(const std::string& name) override
    {
        gInserted.push_back({name, testfiles::readFile(gConfigFolder + name + ".TXT")});
    }
    void regenerateParObjInsert(const ads_name e, const AAR_LAYERC&, std::string_view) override
    {
        resbuf* l = gcdbEntGet(e);
        const resbuf* h = findResbufByCode(l, 5);
        gRegenerated.push_back(h && h->resval.rstring ? h->resval.rstring : "");
        odutRelRb(l);
    }
    bool isLayerGenerated(const std::string& layer) override { return layer.rfind("X3D", 0) != 0; }
};

class DemolitionInProcess : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
        gConfigFolder = testfiles::scratchDir() + "/demol_config_" + std::to_string(getpid()) + "/";
        std::filesystem::remove_all(gConfigFolder);
        std::filesystem::create_directories(gConfigFolder);
        testfiles::writeFile(gConfigFolder + "edfxDconfig.cfg", "; test\r\n");
        gchSetSupportPath(gConfigFolder.substr(0, gConfigFolder.size() - 1) + ";" + std::string(EDFX_SOURCE_DIR) +
                          "/support");
        gInserted.clear();
        gRegenerated.clear();
        insertion_.emplace(&engine_);
        regeneration_.emplace(&engine_);
        layerFilter_.emplace(&engine_);
    }
    void TearDown() override
    {
        layerFilter_.reset();
        regeneration_.reset();
        insertion_.reset();
        gchSetSupportPath("");
        std::error_code ec;
        std::filesystem::remove_all(gConfigFolder, ec);
        WallsDrawing::TearDown();
    }
    RecordingEngine engine_;
    std::optional<ScopedService<ParObjInsertionService>> insertion_;
    std::optional<ScopedService<ParObjRegenerationService>> regeneration_;
    std::optional<ScopedService<LayerGenerationFilterService>> layerFilter_;
    static std::string handle(const ads_name e)
    {
        resbuf* l = gcdbEntGet(e);
        const resbuf* h = findResbufByCode(l, 5);
        std::string s = h && h->resval.rstring ? h->resval.rstring : "";
        odutRelRb(l);
        return s;
    }
    static std::vector<std::string> configFiles()
    {
        std::vector<std::string> v;
        for (const auto& f : std::filesystem::directory_iterator(gConfigFolder)) v.push_back(f.path().filename());
        return v;
    }
};

TEST_F(DemolitionInProcess, HoleFromAClosedPolylineAndFromAChain)
{
    // A 100 x 200 rectangle as a closed LWPOLYLINE and the same as a chain of four LINEs.
    const GeomPoint p0{500, 0, 0}, p1{600, 0, 0}, p2{600, 200, 0}, p3{500, 200, 0};
    resbuf* pl = odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 4, 70, 1, 10,
                               p0.data(), 10, p1.data(), 10, p2.data(), 10, p3.data(), 0);
    ASSERT_EQ(gcdbEntMake(pl), RTNORM);
    odutRelRb(pl);
    ads_name e;
    ASSERT_EQ(gcdbEntLast(e), RTNORM);
    const std::string polyline = "#" + handle(e);
    const double q[4][3] = {{1000, 0, 0}, {1100, 0, 0}, {1100, 200, 0}, {1000, 200, 0}};
    for (int i : {2, 0, 3, 1}) { // not in chain order
        resbuf* l = odutBuildList(RTDXF0, "LINE", 8, "0", 10, q[i], 11, q[(i + 1) % 4], RTNONE);
        ASSERT_EQ(gcdbEntMake(l), RTNORM);
        odutRelRb(l);
    }
    CFOROMURO expected;
    const GeomPoint at{0, 0, 0};
    expected.setProfile({{0, 0, 0}, {100, 0, 0}, {100, 200, 0}, {0, 200, 0}, {0, 0, 0}}, at);

    session->input().push({polyline, "500,0"});
    cmdMFORO();
    session->input().push({"1050,0", "1000,0"});
    cmdMFORO();
    ASSERT_EQ(gInserted.size(), 2u) << session->output();
    for (const InsertCall& c : gInserted) {
        EXPECT_EQ(c.name.rfind(kHoleDefinitionName, 0), 0u) << c.name;
        EXPECT_EQ(c.text, expected.holeDefinitionText()) << c.name;
    }
    // A name of each run's own, and nothing left behind.
    EXPECT_NE(gInserted[0].name, gInserted[1].name);
    EXPECT_EQ(configFiles(), std::vector<std::string>{"edfxDconfig.cfg"});

    // Escape at the profile or at the point: nothing inserted.
    gInserted.clear();
    session->input().push({"*cancel*"});
    cmdMFORO();
    session->input().push({polyline, "*cancel*"});
    cmdMFORO();
    EXPECT_TRUE(gInserted.empty());
}

TEST_F(DemolitionInProcess, HoleRefusalsAreToldAndInsertNothing)
{
    const GeomPoint p0{0, 0, 0}, p1{100, 0, 0}, p2{100, 200, 0};
    resbuf* pl = odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 3, 70, 1, 10,
                               p0.data(), 10, p1.data(), 10, p2.data(), 0);
    ASSERT_EQ(gcdbEntMake(pl), RTNORM);
    odutRelRb(pl);
    ads_name e;
    ASSERT_EQ(gcdbEntLast(e), RTNORM);
    const std::string pick = "#" + handle(e);

    // No configuration folder on the support path.
    gchSetSupportPath(std::string(EDFX_TEST_SCRATCH));
    std::filesystem::remove(std::string(EDFX_TEST_SCRATCH) + "/edfxDconfig.cfg");
    session->input().push({pick, "0,0"});
    cmdMFORO();
    EXPECT_NE(session->output().find(kMsgNoConfigurationFolder + 1), std::string::npos) << session->output();
    EXPECT_TRUE(gInserted.empty());

    // No object engine to insert the hole.
    gchSetSupportPath(gConfigFolder.substr(0, gConfigFolder.size() - 1));
    ScopedService<ParObjInsertionService> noEngine(nullptr);
    session->input().push({pick, "0,0"});
    cmdMFORO();
    EXPECT_NE(session->output().find(kMsgNoObjectEngine + 1), std::string::npos) << session->output();
    EXPECT_EQ(configFiles(), std::vector<std::string>{"edfxDconfig.cfg"});
}

// An object INSERT of an anonymous block with a 2-D and a 3-D line.
void makeObject(ads_name out, std::string& blockName)
{
    const GeomPoint o{0, 0, 0}, a{10, 0, 0}, b{0, 10, 0};
    resbuf* blk = odutBuildList(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, o.data(), RTNONE);
    ASSERT_EQ(gcdbEntMake(blk), RTNORM);
    odutRelRb(blk);
    for (const char* layer : {"2DPORTE$0", "3DPORTE$0"}) {
        resbuf* l = odutBuildList(RTDXF0, "LINE", 8, layer, 10, o.data(), 11, (layer[0] == '2' ? a : b).data(), RTNONE);
        ASSERT_EQ(gcdbEntMake(l), RTNORM);
        odutRelRb(l);
    }
    resbuf* end = odutBuildList(RTDXF0, "ENDBLK", RTNONE);
    ASSERT_EQ(gcdbEntMake(end), RTNORM);
    odutRelRb(end);
    ASSERT_EQ(gcedGetInput(blockName), RTNORM);
    gcdbRegApp("EDFX5$_$PARAMETRI-");
    resbuf* ins = odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DPORTE$0", 2, blockName.c_str(), 10, o.data(), -3, 1001,
                                "EDFX5$_$PARAMETRI-", 1000, "PORTA", 1000, "Tipo", 1070, 11, RTNONE);
    ASSERT_EQ(gcdbEntMake(ins), RTNORM);
    odutRelRb(ins);
    ASSERT_EQ(gcdbEntLast(out), RTNORM);
}

std::string groupText(const ads_name e, int code)
{
    resbuf* l = gcdbEntGet(e);
    const resbuf* g = findResbufByCode(l, code);
    std::string s = g && g->resval.rstring ? g->resval.rstring : "";
    odutRelRb(l);
    return s;
}

std::vector<std::string> blockLayers(const std::string& name)
{
    std::vector<std::string> v;
    resbuf* rec = gcdbTblSearch("BLOCK", name.c_str(), 0);
    const resbuf* first = rec ? findResbufByCode(rec, -2) : nullptr;
    ads_name e{0, 0};
    if (first) {
        e[0] = first->resval.rlname[0];
        e[1] = first->resval.rlname[1];
        do v.push_back(groupText(e, 8));
        while (gcdbEntNext(e, e) == RTNORM);
    }
    odutRelRb(rec);
    return v;
}

bool blockExists(const std::string& name)
{
    resbuf* rec = gcdbTblSearch("BLOCK", name.c_str(), 0);
    odutRelRb(rec);
    return rec != nullptr;
}

// A second INSERT of the same block.
void insertAgain(const ads_name e)
{
    resbuf* l = gcdbEntGet(e);
    OdRbList copy = copyListWithoutIdentity(l);
    odutRelRb(l);
    ASSERT_EQ(gcdbEntMake(copy.get()), RTNORM);
}

TEST_F(DemolitionInProcess, DemolishedCopyMarkPurgeAndRestore)
{
    ads_name object, twin;
    std::string block, twinBlock;
    makeObject(object, block);
    makeObject(twin, twinBlock);
    // A second INSERT of the twin's block keeps that block alive.
    insertAgain(twin);

    markObjectDemolished(object);
    const std::string demolished = groupText(object, 2);
    EXPECT_NE(demolished, block);
    EXPECT_EQ(blockLayers(demolished), std::vector<std::string>{"X2DPORTE$0"}); // X3D* is not generated
    EXPECT_TRUE(isMarkedDemolished(object));
    EXPECT_FALSE(blockExists(block)) << "the old block is purged";
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>(kAppDemolished);
    resbuf* x = gcdbEntGetX(object, &apps);
    resbuf* app = findXdataApp(x, kAppDemolished);
    ASSERT_TRUE(app && app->rbnext);
    EXPECT_EQ(app->rbnext->restype, 1070);
    EXPECT_EQ(app->rbnext->resval.rint, 1);
    EXPECT_EQ(app->rbnext->rbnext, nullptr);
    odutRelRb(x);

    // Marked twice: nothing changes.
    markObjectDemolished(object);
    EXPECT_EQ(groupText(object, 2), demolished);

    markObjectDemolished(twin);
    EXPECT_TRUE(blockExists(twinBlock)) << "still inserted by the copy";

    // With the mark as a suffix the copy's layers take it at their end.
    setSetupShort(kSetupLDEMOSUFFIX, static_cast<int16_t>(1));
    setSetupString(kSetupLDEMOCONCAT, "_D");
    ads_name third;
    std::string thirdBlock;
    makeObject(third, thirdBlock);
    markObjectDemolished(third);
    EXPECT_EQ(blockLayers(groupText(third, 2)), (std::vector<std::string>{"2DPORTE$0_D", "3DPORTE$0_D"}));

    // RIPRIAPER: the mark goes and the object is regenerated from its own data.
    session->input().push({"#" + handle(object), ""});
    cmdRIPRIAPER();
    EXPECT_FALSE(isMarkedDemolished(object));
    EXPECT_EQ(gRegenerated, std::vector<std::string>{handle(object)});
    resbuf params{nullptr, RTSTR, {}};
    params.resval.rstring = const_cast<char*>("EDFX5$_$PARAMETRI-");
    resbuf* p = gcdbEntGetX(object, &params);
    EXPECT_NE(findXdataApp(p, "EDFX5$_$PARAMETRI-"), nullptr) << "other xdata stays";
    odutRelRb(p);
}

} // namespace

namespace {

// The engine's own counted purge, with the names it was asked for.
struct RecordingPurge final : AnonymousBlockPurgeService {
    std::vector<std::string> asked;
    bool purgeUnreferencedAnonymousBlock(const std::string& name) override
    {
        asked.push_back(name);
        return ::purgeUnreferencedAnonymousBlock(name);
    }
};

TEST_F(DemolitionInProcess, TheEnginesCountedPurgeServesWhenAvailable)
{
    RecordingPurge purge;
    ScopedService<AnonymousBlockPurgeService> engine(&purge);
    ads_name object, twin;
    std::string block, twinBlock;
    makeObject(object, block);
    makeObject(twin, twinBlock);
    insertAgain(twin);

    markObjectDemolished(object);
    markObjectDemolished(twin);
    EXPECT_EQ(purge.asked, (std::vector<std::string>{block, twinBlock}));
    EXPECT_FALSE(blockExists(block));
    EXPECT_TRUE(blockExists(twinBlock)) << "still inserted by the copy";

    // The restore hands the demolished copy to the same count once the object has its own
    // block again (the recording regenerator leaves the block as it is: nothing to purge).
    session->input().push({"#" + handle(object), ""});
    cmdRIPRIAPER();
    EXPECT_EQ(purge.asked.size(), 2u);
}

} // namespace
