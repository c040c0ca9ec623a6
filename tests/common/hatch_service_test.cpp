// The hatch generators and the hatch record: what each generator makes (layer, plane, pattern,
// loops, record), what it refuses, how a record reads back and how a hatch is found by its
// outline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cadhost/svg_plot.h"
#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/hostutil.h"
#include "hatch_service_fixture.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "projectdata/hatch_service.h"
#include "projectdata/layer_defs.h"

namespace {

using namespace hatchtest;

constexpr double kPi = 3.14159265358979323846;

} // namespace

TEST_F(HatchServiceTest, DegenerateOutlinesMakeNothingAndSayNothing)
{
    struct Case {
        const char* what;
        std::vector<P3> outline;
    };
    const Case cases[] = {
        {"two vertices", {{0, 0, 0}, {10, 0, 0}}},
        {"collinear", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
        {"first edge below 2^-23", {{0, 0, 0}, {1e-8, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
    };
    double angle = 0, scale = 1, offset = 0;
    generatePatternHatch(nullptr, "2DMURI", angle, scale, offset, "ANSI31", 2, 0);
    generateFloorHatch(nullptr, "PAV", 0, 1, "ANSI31");
    for (const Case& c : cases) {
        Rings r(rings({c.outline}));
        generatePatternHatch(r.p, "2DMURI", angle, scale, offset, "ANSI31", 2, 0);
        generatePatternHatchAnonymousBlock(r.p, "2DMURI", angle, scale, "ANSI31", nullptr);
        if (c.outline.size() < 3) generateFloorHatch(r.p, "PAV", 0, 1, "ANSI31");
        EXPECT_TRUE(modelSpace().empty()) << c.what;
    }
    EXPECT_EQ(output(), "");
    // Names beyond 259 characters are refused with a message.
    Rings r(rings({kSquare}));
    const std::string longName(260, 'A');
    generatePatternHatch(r.p, longName, angle, scale, offset, "ANSI31", 2, 0);
    generatePatternHatchAnonymousBlock(r.p, "2DMURI", angle, scale, longName, nullptr);
    generateFloorHatch(r.p, longName, 0, 1, "ANSI31");
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_NE(output().find("Nome di layer o di tratteggio troppo lungo: tratteggio non creato"), std::string::npos);
}

// Layer by mode, record on the HATCH unless the mode is 4, pattern angle along the first edge.
TEST_F(HatchServiceTest, ModesGiveLayerRecordAndFrame)
{
    AAR_LAYERC defs;
    ASSERT_TRUE(defs.readLayercDefFile(std::string(EDFX_SOURCE_DIR) + "/support/LAYERC.DEF"));
    struct Case {
        int mode;
        const char* layer;
        std::string hatchLayer;
        bool record;
    };
    const Case cases[] = {
        {1, "EDFXTETTI$300", resolveLayerDefinition(defs, "3DTETTI_H").name, true},
        {2, "EDFX2DMURI$300", resolveLayerDefinition(defs, "3D2DMURI_H").name, true},
        {4, "EDFXTRATT3D$0", resolveLayerDefinition(defs, "TRATT3D").name, false},
        {6, "PROFILI", resolveLayerDefinition(defs, "PROFILI_H").name, true},
        {9, "EDFXSOLAI$120", resolveLayerDefinition(defs, "SOLAI").name, true},
    };
    // The first edge runs along +y: pattern angle 0 follows it, not the world x axis.
    const std::vector<P3> outline{{0, 0, 5}, {0, 50, 5}, {-30, 50, 5}, {-30, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        clearModelSpace();
        Rings r(rings({outline}));
        double angle = 30, scale = 2, offset = 0;
        generatePatternHatch(r.p, c.layer, angle, scale, offset, "ANSI31", c.mode, 0);
        auto ids = modelSpace("HATCH");
        ASSERT_EQ(ids.size(), 1u);
        OdDbObjectPointer<OdDbHatch> h(ids[0], OdDb::kForRead);
        EXPECT_EQ(h->layer(), c.hatchLayer);
        EXPECT_FALSE(db()->getLayerId(c.hatchLayer).isNull());
        EXPECT_EQ(h->patternName(), "ANSI31");
        EXPECT_EQ(h->patternType(), OdDbHatch::kPreDefined);
        EXPECT_NEAR(h->patternScale(), 2, 1e-12);
        EXPECT_NEAR(h->patternAngle(), (30 + 90) * kPi / 180, 1e-9);
        EXPECT_NEAR(h->elevation(), 5, 1e-9);
        EXPECT_FALSE(h->associative());
        EXPECT_FALSE(h->patternLines().empty());
        ads_name e;
        ASSERT_EQ(gcdbGetAdsName(e, ids[0]), eOk);
        int16_t mode = 0;
        double s = 0, a = 0, shift = -1, p1[3], p2[3], p3[3];
        std::string pattern, layer;
        Rings back(readHatchXdata(e, mode, s, a, pattern, p1, p2, p3, layer, shift));
        ASSERT_EQ(back.p != nullptr, c.record);
        if (!c.record) continue;
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(layer, c.layer); // as passed, not the HATCH's layer
        EXPECT_EQ(pattern, "ANSI31");
        EXPECT_DOUBLE_EQ(s, 2);
        EXPECT_DOUBLE_EQ(a, 30);
        EXPECT_DOUBLE_EQ(shift, 0);
        const double want1[3] = {0, 0, 5}, want2[3] = {0, 50, 5}, want3[3] = {-50, 0, 5};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p1[i], want1[i], 1e-9);
            EXPECT_NEAR(p2[i], want2[i], 1e-9);
            EXPECT_NEAR(p3[i], want3[i], 1e-9);
        }
        EXPECT_EQ(countListNodes(back.p), 1);
        EXPECT_EQ(countListNodes(back.p->head), 4);
    }
}

// A pitch: the HATCH lies in the polygon's plane with its island, the normal turned upwards.
TEST_F(HatchServiceTest, SlopedOutlineIsHatchedInItsPlane)
{
    // Plane z = y/2, given clockwise from above so that the raw normal points down.
    auto z = [](double y) { return y / 2; };
    std::vector<P3> outline{{0, 0, 0}, {0, 80, z(80)}, {100, 80, z(80)}, {100, 0, 0}};
    std::vector<P3> hole{{40, 30, z(30)}, {60, 30, z(30)}, {60, 50, z(50)}, {40, 50, z(50)}};
    Rings r(rings({outline, hole}));
    double angle = 0, scale = 1, offset = 0;
    generatePatternHatch(r.p, "TETTI", angle, scale, offset, "ANSI31", 1, 0);
    auto ids = modelSpace("HATCH");
    ASSERT_EQ(ids.size(), 1u);
    OdDbObjectPointer<OdDbHatch> h(ids[0], OdDb::kForRead);
    OdGeVector3d n = h->normal();
    EXPECT_NEAR(n.x, 0, 1e-9);
    EXPECT_NEAR(n.y, -1 / std::sqrt(5.0), 1e-9);
    EXPECT_NEAR(n.z, 2 / std::sqrt(5.0), 1e-9);
    ASSERT_EQ(h->numLoops(), 2);
    EXPECT_EQ(h->loopTypeAt(0) & OdDbHatch::kExternal, OdDbHatch::kExternal);
    EXPECT_EQ(h->loopTypeAt(1) & OdDbHatch::kExternal, 0);
    OdGeExtents3d ext;
    ASSERT_EQ(h->getGeomExtents(ext), eOk);
    EXPECT_NEAR(ext.minPoint().x, 0, 1e-9);
    EXPECT_NEAR(ext.maxPoint().y, 80, 1e-9);
    EXPECT_NEAR(ext.maxPoint().z, 40, 1e-9);
    EXPECT_NEAR(ext.minPoint().z, 0, 1e-9);
}

// The elevation offset moves the caller's vertices only when the hatch is made; a pattern too
// dense says so, makes nothing and leaves them as they were.
TEST_F(HatchServiceTest, ElevationOffsetAndTooDensePattern)
{
    struct Case {
        double offset, scale;
        bool made;
        double z0, z1; // z of the plain vertex and of the indexed one after the call
    };
    const Case cases[] = {
        {0.0, 1.0, true, 0, 0},    // no offset: nothing moves, whatever the normal offset
        {5.0, 1.0, true, 5, 7},    // plain +5 in z, indexed +7 along the normal
        {5.0, 1e-4, false, 0, 0},  // too dense: the rings stay where they were
        {0.0, 1e-4, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        clearModelSpace();
        const size_t mark = output().size();
        std::vector<P3> outline = kSquare;
        outline[2].index = 1;
        Rings r(rings({outline}));
        double angle = 0, elev = c.offset;
        generatePatternHatch(r.p, "SOLAI", angle, c.scale, elev, "ANSI31", 2, 7.0);
        EXPECT_EQ(modelSpace("HATCH").size(), c.made ? 1u : 0u);
        EXPECT_EQ(output().find("Tratteggio troppo denso, usare un fattore di scala maggiore", mark) != std::string::npos,
                  !c.made);
        EXPECT_DOUBLE_EQ(r.p->head->z, c.z0);
        EXPECT_DOUBLE_EQ(r.p->head->next->next->z, c.z1);
        EXPECT_DOUBLE_EQ(r.p->head->next->next->x, 100);
    }
}

// Wall faces: the block holds the visible edges and the HATCH; the INSERT carries the record of
// mode 3 with the shift and an edge flag per vertex. Too dense, the block and the INSERT are
// still made, without the HATCH.
TEST_F(HatchServiceTest, BlockHatchOfAWallFace)
{
    for (double scale : {1.0, 1e-4}) {
        SCOPED_TRACE(scale);
        clearModelSpace();
        // A vertical face: the foot edge (first) and the top edge hidden.
        std::vector<P3> face{{0, 0, 0, 1}, {200, 0, 0}, {200, 0, 300, 1}, {0, 0, 300}};
        Rings r(rings({face}));
        double angle = 0, shift = 12.5;
        generatePatternHatchAnonymousBlock(r.p, "EDFX3DMURIT$0", angle, scale, "PIETRA", &shift);
        auto ins = modelSpace("INSERT");
        ASSERT_EQ(ins.size(), 1u);
        EXPECT_TRUE(modelSpace("HATCH").empty());
        OdDbObjectPointer<OdDbBlockReference> ref(ins[0], OdDb::kForRead);
        EXPECT_EQ(ref->layer(), "EDFX3DMURIT$0");
        OdDbObjectPointer<OdDbBlockTableRecord> blk(ref->blockTableRecord(), OdDb::kForRead);
        EXPECT_TRUE(blk->isAnonymous());
        int lines = 0, hatches = 0;
        for (OdDbObjectId id : blk->entityIds()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (e->isA()->dxfName() == "LINE") {
                auto* l = static_cast<OdDbLine*>(e.object());
                ++lines;
                EXPECT_EQ(l->layer(), "3DMURIT_c");
                EXPECT_EQ(l->colorIndex(), 256);
            } else if (e->isA()->dxfName() == "HATCH") {
                auto* h = static_cast<OdDbHatch*>(e.object());
                ++hatches;
                EXPECT_EQ(h->layer(), "3DMURIT");
                EXPECT_NEAR(std::fabs(h->normal().y), 1, 1e-9); // the face's own plane
            }
        }
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(hatches, scale == 1.0 ? 1 : 0);
        ads_name e;
        ASSERT_EQ(gcdbGetAdsName(e, ins[0]), eOk);
        int16_t mode = 0;
        double s, a, sh = 0, p1[3], p2[3], p3[3];
        std::string pattern, layer;
        Rings back(readHatchXdata(e, mode, s, a, pattern, p1, p2, p3, layer, sh));
        ASSERT_TRUE(back.p);
        EXPECT_EQ(mode, 3);
        EXPECT_DOUBLE_EQ(sh, 12.5);
        EXPECT_EQ(pattern, "PIETRA");
        std::vector<int> flags;
        for (VertexNode* v = back.p->head; v; v = v->next) flags.push_back(v->edge);
        EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 0}));
    }
}

// Floors: world frame, elevation of the first vertex, no record; a custom pattern comes from
// its own .pat file on the support path.
TEST_F(HatchServiceTest, FloorHatchAndCustomPatternFile)
{
    std::ofstream(dir_ + "/MIOPAV.pat") << "; ours\r\n*MIOPAV, Pavimento di prova\r\n0, 0,0, 0,25\r\n90, 0,0, 0,25\r\n";
    std::vector<P3> floor = kSquare;
    for (auto& p : floor) p.z = 300;
    Rings r(rings({floor, kHole}));
    generateFloorHatch(r.p, "EDFXTRATTPAV$300", 15, 2, "MIOPAV");
    auto ids = modelSpace("HATCH");
    ASSERT_EQ(ids.size(), 1u);
    OdDbObjectPointer<OdDbHatch> h(ids[0], OdDb::kForRead);
    EXPECT_EQ(h->layer(), "EDFXTRATTPAV$300");
    EXPECT_EQ(h->patternType(), OdDbHatch::kCustomDefined);
    EXPECT_NEAR(h->patternAngle(), 15 * kPi / 180, 1e-12);
    EXPECT_NEAR(h->elevation(), 300, 1e-12);
    ASSERT_EQ(h->patternLines().size(), 2u);
    EXPECT_NEAR(std::hypot(h->patternLines()[0].offset.x, h->patternLines()[0].offset.y), 50, 1e-9);
    EXPECT_EQ(h->numLoops(), 2);
    EXPECT_EQ(h->xData(kAppTratteggi), nullptr);
}

// Inside a command the hatches read the support files once, yet a layer file changed on disk
// meanwhile is read again; a pattern file added between commands is found by the next one.
TEST_F(HatchServiceTest, SupportFilesReadForACommandFollowTheirChanges)
{
    const std::string own = dir_ + "/in_command";
    std::filesystem::remove_all(own);
    std::filesystem::create_directories(own);
    gchSetSupportPath(own + ";" + std::string(EDFX_SOURCE_DIR) + "/support");
    auto writeDefs = [&](const char* layer) {
        std::ofstream(own + "/LAYERC.DEF", std::ios::binary) << "3DTETTI_H," << layer << ",3, ,Continuous,9\r\n";
    };
    auto hatchOnce = [&](const char* pattern) -> std::pair<std::string, int> {
        clearModelSpace();
        Rings r(rings({kSquare}));
        double angle = 0, scale = 1, offset = 0;
        generatePatternHatch(r.p, "EDFXTETTI$300", angle, scale, offset, pattern, kHatchSlopedElement, 0);
        auto ids = modelSpace("HATCH");
        EXPECT_EQ(ids.size(), 1u);
        OdDbObjectPointer<OdDbHatch> h(ids.empty() ? OdDbObjectId() : ids[0], OdDb::kForRead);
        if (!h.object()) return {"", -1};
        return {h->layer(), static_cast<int>(h->patternType())};
    };
    writeDefs("FALDE_RETINO");
    hatchCommandStarted();
    EXPECT_EQ(hatchOnce("ANSI31").first, "FALDE_RETINO");
    EXPECT_EQ(hatchOnce("ANSI31").first, "FALDE_RETINO");
    writeDefs("FALDE_TRATTEGGIO_NUOVO"); // another size: read again
    EXPECT_EQ(hatchOnce("ANSI31").first, "FALDE_TRATTEGGIO_NUOVO");
    EXPECT_EQ(hatchOnce("NOSTRO").second, static_cast<int>(OdDbHatch::kPreDefined));
    hatchCommandOver();
    std::ofstream(own + "/NOSTRO.pat") << "*NOSTRO, di prova\r\n45, 0,0, 0,10\r\n";
    hatchCommandStarted();
    EXPECT_EQ(hatchOnce("NOSTRO").second, static_cast<int>(OdDbHatch::kCustomDefined));
    hatchCommandOver();
    // Outside a command nothing is kept.
    writeDefs("FALDE_FUORI");
    EXPECT_EQ(hatchOnce("ANSI31").first, "FALDE_FUORI");
    std::filesystem::remove_all(own);
}

namespace {

resbuf* pt(int code, double x, double y, double z)
{
    resbuf* rb = odutNewRb(code);
    rb->resval.rpoint[0] = x;
    rb->resval.rpoint[1] = y;
    rb->resval.rpoint[2] = z;
    return rb;
}

// A record from its items: "P" a point, "{" "}" braces, "E" an edge flag, "S" a text, "R" a
// real, "I" a 16-bit integer.
resbuf* record(const std::string& items)
{
    OdRbList l(odutBuildList(1001, kAppTratteggi, RTNONE));
    double k = 0;
    for (char c : items) {
        k += 1;
        switch (c) {
        case 'P':
            l.append(pt(1011, k, 2 * k, 0));
            break;
        case '{':
        case '}': {
            const char s[2] = {c, 0};
            l.append(odutBuildList(1002, s, RTNONE));
            break;
        }
        case 'E':
        case 'I':
            l.append(odutBuildList(1070, static_cast<short>(c == 'E' ? 1 : 2), RTNONE));
            break;
        case 'S':
            l.append(odutBuildList(1000, "ANSI31", RTNONE));
            break;
        case 'R':
            l.append(odutBuildList(1040, k, RTNONE));
            break;
        }
    }
    return l.release();
}

} // namespace

TEST(HatchRecord, ReadsByPositionAndRefusesDamagedRecords)
{
    struct Case {
        const char* what;
        std::string items;
        int rings;       // -1: refused
        int vertices;    // of the first ring
        double shift;
    };
    const Case cases[] = {
        {"with shift", "IRRSPPPSR{PPP}", 1, 3, 9},
        {"without shift", "IRRSPPPS{PPP}", 1, 3, 0},
        {"two rings, edge flags", "IRRSPPPSR{PEPEPE}{PP}", 2, 3, 9},
        {"no ring", "IRRSPPPSR", -1, 0, 0},
        {"fixed part cut short", "IRRSPP", -1, 0, 0},
        {"no 1070 at all", "RRSPPPS{PPP}", -1, 0, 0},
        {"a text where the scale goes", "ISRSPPPS{PPP}", -1, 0, 0},
        {"a real where a point goes", "IRRSPRPS{PPP}", -1, 0, 0},
        {"shift of the wrong kind", "IRRSPPPSS{PPP}", -1, 0, 0},
        {"a ring without points", "IRRSPPPSR{}", -1, 0, 0},
        {"a ring not closed", "IRRSPPPSR{PPP", -1, 0, 0},
        {"a ring opened twice", "IRRSPPPSR{PP{PP}", -1, 0, 0},
        {"a ring closed first", "IRRSPPPSR}PPP{", -1, 0, 0},
        {"a text inside a ring", "IRRSPPPSR{PSP}", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdRbList rec(record(c.items));
        HatchRecord r;
        r.pattern = "untouched";
        Rings got(parseHatchRecord(rec.get(), r));
        if (c.rings < 0) {
            EXPECT_EQ(got.p, nullptr);
            EXPECT_EQ(r.pattern, "untouched");
            continue;
        }
        ASSERT_NE(got.p, nullptr);
        EXPECT_EQ(countListNodes(got.p), c.rings);
        EXPECT_EQ(countListNodes(got.p->head), c.vertices);
        EXPECT_EQ(r.mode, 2);
        EXPECT_EQ(r.pattern, "ANSI31");
        EXPECT_DOUBLE_EQ(r.shift, c.shift);
    }
    // Items after the first 1070 are read by position, and the edge flags go to their vertices.
    OdRbList rec(record("IRRSPPPSR{PEPPE}"));
    HatchRecord r;
    Rings got(parseHatchRecord(rec.get(), r));
    ASSERT_NE(got.p, nullptr);
    EXPECT_DOUBLE_EQ(r.scale, 2);
    EXPECT_DOUBLE_EQ(r.angle, 3);
    EXPECT_DOUBLE_EQ(r.p1[0], 5);
    EXPECT_DOUBLE_EQ(r.p3[1], 14);
    std::vector<int> flags;
    for (VertexNode* v = got.p->head; v; v = v->next) flags.push_back(v->edge);
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 1}));
}

TEST_F(HatchServiceTest, FindsTheFirstHatchWhoseOutlineMatches)
{
    double angle = 0, offset = 0;
    auto make = [&](const std::vector<P3>& outline, double scale, const char* pattern) {
        Rings r(rings({outline}));
        generatePatternHatch(r.p, "TETTI", angle, scale, offset, pattern, 1, 0);
    };
    // The same square under two records, a triangle on its corners, a shifted square.
    make(kSquare, 3, "ANSI31");
    make(kSquare, 5, "ANSI37");
    make({{0, 0, 0}, {100, 0, 0}, {50, -80, 0}}, 7, "LINE");
    std::vector<P3> far = kSquare;
    for (auto& p : far) p.x += 1000;
    make(far, 9, "NET");
    ASSERT_EQ(modelSpace("HATCH").size(), 4u);

    struct Case {
        const char* what;
        std::vector<P3> outline;
        double tol;
        int mode;
        double scale;
    };
    const Case cases[] = {
        {"same square, other order, the first record", {{100, 100, 0}, {0, 0, 0}, {0, 100, 0}, {100, 0, 0}}, 0.1, 1, 3},
        {"within the tolerance", {{0.05, 0, 0}, {100, 0.05, 0}, {100, 100, 0}, {0, 100, 0}}, -0.1, 1, 3},
        {"just outside it", {{0.1, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, 0.1, 0, -1},
        {"the triangle", {{50, -80, 0}, {0, 0, 0}, {100, 0, 0}}, 0.1, 1, 7},
        {"four vertices on the triangle's corners", {{0, 0, 0}, {100, 0, 0}, {50, -80, 0}, {100, 0, 0}}, 0.1, 0, -1},
        {"four vertices on three of the square's", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 0, 0}}, 0.1, 1, 3},
        {"five vertices on the square's", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, 0.1, 0, -1},
        {"the far square", far, 0.1, 1, 9},
        {"two vertices", {{0, 0, 0}, {100, 0, 0}}, 0.1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rings r(rings({c.outline}));
        double scale = -1, a = -1, p1[3] = {-1, -1, -1}, p2[3], p3[3];
        std::string pattern = "-", layer = "-";
        ads_name e = {0, 0};
        EXPECT_EQ(findHatchByOutline(r.p->head, scale, a, pattern, p1, p2, p3, c.tol, e, layer), c.mode);
        EXPECT_DOUBLE_EQ(scale, c.scale);
        if (c.mode == 0) {
            EXPECT_EQ(pattern, "-");
            EXPECT_EQ(layer, "-");
            EXPECT_DOUBLE_EQ(p1[0], -1);
            EXPECT_EQ(e[0], 0);
        } else {
            EXPECT_EQ(layer, "TETTI");
            OdDbObjectPointer<OdDbHatch> h(objectIdOf(e), OdDb::kForRead);
            ASSERT_EQ(h.openStatus(), eOk);
            EXPECT_EQ(h->patternName(), pattern);
        }
    }
}

// A hatch open for write cannot be read, and closing it unchanged tells no one: the search
// after it is closed finds it, whether the search's index was made while it was held or before.
TEST_F(HatchServiceTest, AHatchHeldForWriteIsFoundOnceClosed)
{
    for (bool indexBefore : {false, true}) {
        SCOPED_TRACE(indexBefore ? "index made before" : "index made while it is held");
        forgetAllEntityWatches(db());
        clearModelSpace();
        Rings r(rings({kSquare}));
        double scale = -1, a = 0, p1[3], p2[3], p3[3];
        std::string pattern, layer;
        ads_name e = {0, 0};
        if (indexBefore) {
            EXPECT_EQ(findHatchByOutline(r.p->head, scale, a, pattern, p1, p2, p3, 0.1, e, layer), 0);
        }
        generatePatternHatch(r.p, "TETTI", 0, 3, 0, "ANSI31", 1, 0);
        const std::vector<OdDbObjectId> hatches = modelSpace("HATCH");
        ASSERT_EQ(hatches.size(), 1u);
        {
            OdDbObjectPointer<OdDbEntity> held(hatches[0], OdDb::kForWrite);
            ASSERT_EQ(held.openStatus(), eOk);
            EXPECT_EQ(findHatchByOutline(r.p->head, scale, a, pattern, p1, p2, p3, 0.1, e, layer), 0);
        } // closed unchanged
        EXPECT_EQ(findHatchByOutline(r.p->head, scale, a, pattern, p1, p2, p3, 0.1, e, layer), 1);
        EXPECT_EQ(objectIdOf(e), hatches[0]);
        EXPECT_DOUBLE_EQ(scale, 3);
    }
}
