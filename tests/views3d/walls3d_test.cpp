// The triangulation of faces with holes and the storey services, in the test's own drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/service_registry.h"
#include "db/OdDbFaces.h"
#include "db/OdDbSymbolTable.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "tests/walls/walls_fixture.h"
#include "views3d/walls3d/facade_faces.h"
#include "views3d/walls3d/face_store.h"
#include "views3d/walls3d/model3d.h"
#include "views3d/walls3d/wall_triangulation.h"
#include "walls/faces/wall_faces.h"
#include "walls/services/covering_planes_service.h"

using namespace walls3d;

namespace {

// A copy of one 3DFACE as stored in the drawing, so that the tests can compare faces after the
// entities have been erased or replaced.
struct SavedFace {
    std::string layer;
    double c[4][3];
    int flags;
};

// Reads the drawing anew on each call; the result does not follow later changes, so the tests call
// it again after every step. A drawing without faces gives an empty list.
std::vector<SavedFace> drawingFaces()
{
    std::vector<SavedFace> v;
    ads_name ss;
    if (!selectAllOfType("3DFACE", false, ss)) return v;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        // Zeroed first, so a face whose list has no group 70 reads as having all its edges
        // visible.
        SavedFace f{};
        read3dFaceCorners(e, f.c);
        OdRbList l(gcdbEntGet(e));
        for (resbuf* p = l.get(); p; p = p->rbnext) {
            if (p->restype == 8) f.layer = p->resval.rstring;
            if (p->restype == 70) f.flags = p->resval.rint;
        }
        v.push_back(f);
    });
    return v;
}

// Half the cross product of the two edges leaving the first corner, in plan. It ignores z and the
// fourth corner, which is enough for the flat triangles of the table; the absolute value makes the
// winding irrelevant.
double triangleArea(const SavedFace& f)
{
    const double ux = f.c[1][0] - f.c[0][0], uy = f.c[1][1] - f.c[0][1], vx = f.c[2][0] - f.c[0][0],
                 vy = f.c[2][1] - f.c[0][1];
    return std::fabs(ux * vy - uy * vx) / 2;
}

// Without flags every edge is marked as drawn. Flags, when given, need one entry per point, since
// they are read by the same index.
VertexNode* ring(const std::vector<std::array<double, 2>>& pts, const std::vector<int>& flags = {})
{
    VertexNode* head = nullptr;
    for (size_t i = 0; i < pts.size(); ++i)
        appendVertex(&head, pts[i][0], pts[i][1], 0.0, flags.empty() ? 1 : flags[i], nullptr, 0);
    return head;
}

class Walls3d : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
    }
};

// The expected counts follow from the shape. A ring of n corners gives n - 2 triangles, and a hole
// adds its own corners plus 2: 4 + 4 + 2 - 2 = 8. Only edges of the outline or the hole are
// visible, here 4 + 4 = 8; diagonals and bridges are hidden.
struct TriCase {
    const char* name;
    std::vector<std::array<double, 2>> outline;
    std::vector<int> flags;
    std::vector<std::array<double, 2>> hole;
    int faces;
    double area;
    int visibleEdges;
};

} // namespace

TEST_F(Walls3d, TriangulationTable)
{
    const std::vector<TriCase> cases = {
        {"rectangle with a hole", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, {}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}, 8, 56, 8},
        {"clockwise outline", {{0, 0}, {0, 6}, {10, 6}, {10, 0}}, {}, {}, 2, 60, 4},
        {"bottom edge not drawn", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, {0, 1, 1, 1}, {}, 2, 60, 3},
        {"L shape", {{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 6}, {0, 6}}, {}, {}, 4, 42, 6},
        {"two vertices", {{0, 0}, {10, 0}}, {}, {}, 0, 0, 0},
    };
    for (const TriCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty drawing, because drawingFaces collects every face there is.
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        FaceStore store;
        store.load();
        PolygonNode* rings = newPolygonNode(ring(c.outline, c.flags));
        // Only the hole has its winding forced; the outline goes in as the case gives it,
        // clockwise in the second one.
        if (!c.hole.empty()) rings->next = newPolygonNode(forcePolygonWinding(1, ring(c.hole), nullptr));
        Matrix4x4 M;
        setIdentityMatrix(&M);
        // No working polygon counts as zero faces. The original rings are still passed to the
        // triangulation beside the bridged one, so they are freed only after it.
        PolygonNode* working = bridgeHolesIntoOutline(rings);
        const int n = working ? triangulatePolygonToFaces(store, "T", rings, working, M) : 0;
        freePolygonList(rings);
        EXPECT_EQ(n, c.faces);
        const std::vector<SavedFace> faces = drawingFaces();
        ASSERT_EQ(static_cast<int>(faces.size()), c.faces);
        double area = 0;
        int visible = 0;
        for (const SavedFace& f : faces) {
            area += triangleArea(f);
            // The fourth edge must be hidden on every triangle; the loop below counts the other
            // three. A plain rectangle has 2 * 3 = 6 such edges, less the diagonal hidden on both
            // sides, which leaves 4.
            EXPECT_TRUE(f.flags & 8);
            for (int k = 0; k < 3; ++k) visible += !(f.flags & (1 << k));
        }
        EXPECT_NEAR(area, c.area, 1e-9);
        EXPECT_EQ(visible, c.visibleEdges);
    }
}

TEST_F(Walls3d, StoreyRegenerationObeysTheSwitchAndStoreysWithoutSuffixesStayApart)
{
    ads_name wall;
    const double a[3] = {0, 0, 0}, b[3] = {500, 0, 0};
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    // Taken before the storey is generated, while the wall line is still the last entity.
    gcdbEntLast(wall);
    {
        Model3dContext ctx;
        ctx.load();
        generateStorey(ctx, 0.0);
    }
    // The highest corner of all faces, or -1 when there are none, so the check for h0 > 0 also
    // fails if nothing was generated.
    auto top = [] {
        double z = -1;
        for (const SavedFace& f : drawingFaces())
            for (const auto& p : f.c) z = std::max(z, p[2]);
        return z;
    };
    const double h0 = top();
    ASSERT_GT(h0, 0);
    OdRbList x(getEntityXdata(wall, kAuto3dTypeApp));
    ASSERT_TRUE(x);

    // The storey dialog stores the new height, then asks for the regeneration. Switch off: it
    // rebuilds nothing; on: the new height.
    {
        EDFX_PIANI* p = openPianiObject(false);
        ASSERT_NE(p, nullptr);
        // The height is written through the returned reference, and the object is closed before
        // the regeneration is asked for.
        ensureStoreyAtLevel(p->storeysForWrite(), 0.0).height = h0 + 100;
        p->close();
    }
    ASSERT_TRUE(setSetupShort(296, 0));
    regenerateFloorFacadeFaces(0.0, h0 + 100, 0);
    EXPECT_DOUBLE_EQ(top(), h0);
    ASSERT_TRUE(setSetupShort(296, 1));
    regenerateFloorFacadeFaces(0.0, h0 + 100, 0);
    EXPECT_DOUBLE_EQ(top(), h0 + 100);
    // Still two faces: the regeneration replaced the earlier ones instead of adding to them.
    EXPECT_EQ(drawingFaces().size(), 2u);

    // Without storey suffixes the faces of the storey above share the layer: M3D of the ground
    // floor replaces its own faces and leaves those alone.
    ASSERT_TRUE(setSetupShort(129, 1));
    // Two faces made by hand on the shared layer, over the same wall line in plan: this one from z
    // = 1000 to 1200 stands for the storey above, the next, from 0 to 50, for an outdated face of
    // the ground floor.
    const double up[4][3] = {{0, 0, 1000}, {500, 0, 1000}, {500, 0, 1200}, {0, 0, 1200}};
    OdRbList f(odutBuildList(RTDXF0, "3DFACE", 8, "3DMURI", 10, up[0], 11, up[1], 12, up[2], 13, up[3], RTNONE));
    ASSERT_EQ(gcdbEntMake(f.get()), RTNORM);
    const double old[4][3] = {{0, 0, 0}, {500, 0, 0}, {500, 0, 50}, {0, 0, 50}};
    OdRbList g(odutBuildList(RTDXF0, "3DFACE", 8, "3DMURI", 10, old[0], 11, old[1], 12, old[2], 13, old[3], RTNONE));
    ASSERT_EQ(gcdbEntMake(g.get()), RTNORM);
    {
        Model3dContext ctx;
        ctx.load();
        generateStorey(ctx, 0.0);
    }
    int above = 0, low = 0;
    for (const SavedFace& s : drawingFaces()) {
        if (s.layer != "3DMURI") continue;
        if (s.c[0][2] >= 1000) ++above;
        // The third corner of the outdated face lies at z = 50, which tells it from the newly
        // generated ones.
        if (std::fabs(s.c[2][2] - 50) < 1e-9) ++low;
    }
    EXPECT_EQ(above, 1);
    EXPECT_EQ(low, 0);
}

namespace {

// One unbounded plane z = 400 + 0.1 x as the drawing's only covering element.
class OnePlane : public CoveringPlanesService {
public:
    // Allocates a new list on each call, which the caller frees with freeFaldaPlaneList. The
    // arguments are ignored, so any level gets the same plane.
    FaldaPlane* collectCoveringPlanesAbove(double, bool, bool, bool, bool) override
    {
        auto* p = new FaldaPlane;
        // The plane is a x + b y + c z + d = 0; with c = -1 it solves to z = 400 + 0.1 x, that is
        // 400 at the start of the wall and 450 at x = 500.
        p->a = 0.1, p->c = -1.0, p->d = 400.0;
        return p;
    }
};

} // namespace

// A facade raised to the roof planes is regenerated under them after the storey changes, not
// at the storey height.
TEST_F(Walls3d, FacadeUnderPlanesIsRegeneratedUnderThem)
{
    const double a[3] = {0, 0, 0}, b[3] = {500, 0, 0};
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    OnePlane source;
    // Registered until the end of the test, so the regeneration, which is handed no planes, can
    // ask for them. The source is declared first and so outlives the registration.
    ScopedService<CoveringPlanesService> roofs(&source);
    // Corners at z = 0 are the foot of the wall and are skipped; all others must lie on the plane.
    // Counting them keeps the check from passing on a drawing without faces.
    auto expectOnPlane = [] {
        int tops = 0;
        for (const SavedFace& f : drawingFaces())
            for (const auto& p : f.c)
                if (p[2] > 1e-9) {
                    ++tops;
                    EXPECT_NEAR(p[2], 400 + 0.1 * p[0], 1e-9);
                }
        EXPECT_GT(tops, 0);
    };
    {
        Model3dContext ctx;
        ctx.load();
        FaldaPlane* planes = source.collectCoveringPlanesAbove(0.0, true, true, false, true);
        generateStorey(ctx, 0.0, planes);
        freeFaldaPlaneList(planes);
    }
    expectOnPlane();
    ASSERT_TRUE(setSetupShort(296, 1));
    // 250 lies below the plane along the whole wall, so faces built to the storey height would
    // fail the check.
    regenerateFloorFacadeFaces(0.0, 250.0, 0);
    expectOnPlane();
}

// A store reading the drawing's 3DFACEs on demand, whose drawing index is first made while a
// face is open for write (held after it was made, or appended and not yet closed), finds that
// face once it is closed unchanged: the first erase takes only the face of its own place, a
// later one the held face.
TEST_F(Walls3d, FacesOpenForWriteWhenTheStoreFirstReadsAreFoundOnceClosed)
{
    for (const bool appended : {false, true}) {
        SCOPED_TRACE(appended);
        // Both passes use the same database; without this the second could meet watches left by
        // the first, and its index would not be first made while the face is open.
        forgetAllEntityWatches(db);
        auto square = [](double x, double corner[4][3]) {
            const double c[4][3] = {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 0, 10}, {x, 0, 10}};
            std::copy(&c[0][0], &c[0][0] + 12, &corner[0][0]);
        };
        double c[4][3];
        square(0, c);
        ASSERT_TRUE(FaceStore().write("3DMURI", c, 0));
        OdDbObjectId held;
        // This and the pointer below live outside the inner blocks, so the second face stays open
        // for write while the first store reads the drawing.
        std::unique_ptr<OdDbObjectPointer<OdDbEntity>> open;
        OdSmartPtr<OdDbFace> added;
        square(1000, c);
        if (appended) {
            added = OdDbFace::createObject();
            for (uint16_t k = 0; k < 4; ++k) added->setVertexAt(k, OdGePoint3d(c[k][0], c[k][1], c[k][2]));
            ASSERT_EQ(added->setLayer("3DMURI", db), eOk);
            OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
            // Appending leaves the new face open until its own close, although the block table
            // record is closed at the end of this branch.
            ASSERT_EQ(ms->appendOdDbEntity(held, added.get()), eOk);
        } else {
            ASSERT_TRUE(FaceStore().write("3DMURI", c, 0));
            ads_name e;
            ASSERT_EQ(gcdbEntLast(e), RTNORM);
            ASSERT_EQ(gcdbGetObjectId(held, e), eOk);
            open = std::make_unique<OdDbObjectPointer<OdDbEntity>>(held, OdDb::kForWrite);
            ASSERT_EQ(open->openStatus(), eOk);
        }
        // Accepts every face, so the box alone decides what is erased.
        auto all = [](const StoredFace&, const std::string&) { return true; };
        {
            FaceStore store;
            store.loadOnDemand();
            // The box spans x from -1 to 11 and y from -1 to 1, which holds the face at 0 to 10
            // but not the one at 1000.
            EXPECT_EQ(store.eraseIn(-1, -1, 11, 1, all), 1);
            EXPECT_EQ(store.eraseIn(999, -1, 1011, 1, all), 0); // cannot be read yet
        }
        // Only one of the two is set in each pass; resetting the empty pointer does nothing.
        if (added) added->close();
        open.reset(); // closed unchanged
        FaceStore store;
        store.loadOnDemand();
        EXPECT_EQ(store.eraseIn(999, -1, 1011, 1, all), 1);
        EXPECT_TRUE(drawingFaces().empty());
    }
}
