// Faces written to a drawing come back from the saved file with their invisible edges, and a
// polyline picked in the drawing becomes its closed outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/faces3d.h"
#include "common/matrix4x4.h"
#include "common/triangulate.h"
#include "db/OdDb.h"
#include "dxf/OdDxf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/polyline_outline.h"
#include "tests/tools/dxf_check.h"

namespace {

class FacesInDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        db = OdDbDatabase::createObject();
        gcDocManager->curDocument()->setDatabase(db.get());
    }
    void TearDown() override
    {
        gcDocManager->curDocument()->setDatabase(nullptr);
        session.reset();
    }
    std::unique_ptr<gch::ScriptedSession> session;
    OdSmartPtr<OdDbDatabase> db;
};

VertexNode* numberedRing(const std::vector<std::array<double, 2>>& pts)
{
    VertexNode* head = nullptr;
    for (size_t i = 0; i < pts.size(); ++i)
        appendVertex(&head, pts[i][0], pts[i][1], 0.0, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)), 0);
    return head;
}

TEST_F(FacesInDrawing, InvisibleEdgesSurviveTheSavedDrawing)
{
    // An L-shaped outline: 4 faces, whose inner diagonals are invisible.
    Matrix4x4 I;
    setIdentityMatrix(&I);
    VertexNode* ring = numberedRing({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}});
    FaceListNode* faces = triangulateVertexListToFaceList(ring, 5, &I);
    ASSERT_NE(faces, nullptr);
    const std::vector<Face3dRecord> expected = faceListToRecords(faces);
    ASSERT_EQ(make3dFacesFromList("3DSOLAI", faces, 0), RTNORM);

    const std::filesystem::path dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "faces.dxf").string();
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadFile(file, back), eOk);

    std::vector<int> flags;
    double area = 0;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(back->getModelSpaceId(), OdDb::kForRead);
    for (OdDbObjectId id : ms->entityIds()) {
        OdDbObjectPointer<OdDbFace> f(id, OdDb::kForRead);
        ASSERT_EQ(f.openStatus(), eOk);
        EXPECT_EQ(f->layer(), "3DSOLAI");
        EXPECT_EQ(f->colorIndex(), 256);
        int word = 0;
        for (uint16_t e = 0; e < 4; ++e)
            if (!f->isEdgeVisibleAt(e)) word |= 1 << e;
        flags.push_back(word);
        OdGePoint3d a, b, c;
        f->getVertexAt(0, a);
        f->getVertexAt(1, b);
        f->getVertexAt(2, c);
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    ASSERT_EQ(flags.size(), expected.size());
    for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i], expected[i].flags) << i;
    EXPECT_NEAR(area, 6.0, 1e-9);
    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run r = dxfcheck::ezdxfCheck(file);
        EXPECT_TRUE(r.ok()) << r.err << r.out;
    }
}

TEST_F(FacesInDrawing, PickedPolylineGivesItsClosedOutline)
{
    // A 10 x 4 rectangle with its right side bulged outwards into a half circle.
    double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0}, p2[3] = {10, 4, 0}, p3[3] = {0, 4, 0};
    resbuf* list = odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 4, 70, 1, 10,
                                 p0, 42, 0.0, 10, p1, 42, 1.0, 10, p2, 42, 0.0, 10, p3, 42, 0.0, 0);
    ASSERT_EQ(gcdbEntMake(list), RTNORM);
    odutRelRb(list);
    ads_name pl;
    ASSERT_EQ(gcdbEntLast(pl), RTNORM);

    const double pick[3] = {5, 0, 0};
    VertexNode* outline = polylineToVertexList(pl, pick, 8);
    ASSERT_NE(outline, nullptr);
    int count = 0, onArc = 0;
    VertexNode* v = outline;
    do {
        ++count;
        const double r = std::hypot(v->x - 10, v->y - 2);
        if (v->x > 10 + 1e-9) {
            ++onArc;
            EXPECT_NEAR(r, 2.0, 1e-9);
        }
        v = v->next;
    } while (v && v != outline);
    EXPECT_EQ(onArc, 7); // eight parts: seven points strictly beyond the chord
    EXPECT_EQ(count, 4 + 7);
    freeVertexList(outline);

    ads_name notPolyline = {0, 0};
    EXPECT_EQ(polylineToVertexList(notPolyline, pick, 8), nullptr);
}

} // namespace
