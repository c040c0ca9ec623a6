// Faces written to a drawing come back from the saved file with their invisible edges, and an
// independent reader audits the file clean.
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
#include "tests/common/faces_in_drawing.h"
#include "tests/tools/dxf_check.h"

namespace {

// Stores each vertex's index in pts, cast to a pointer, as its tag; the value is a plain number
// and must not be dereferenced. An empty pts gives null.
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
    // The expected flags come from the same list that is written, so the comparison below tests
    // the trip through drawing and file. The triangulation itself is checked only by the total
    // area.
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
    // Flags are compared by position later, so the faces must come back in the order of the
    // records.
    for (OdDbObjectId id : ms->entityIds()) {
        OdDbObjectPointer<OdDbFace> f(id, OdDb::kForRead);
        ASSERT_EQ(f.openStatus(), eOk);
        EXPECT_EQ(f->layer(), "3DSOLAI");
        EXPECT_EQ(f->colorIndex(), 256);
        // Bit e is set for a hidden edge e, so a face with only its third edge hidden gives 1 << 2
        // = 4.
        int word = 0;
        for (uint16_t e = 0; e < 4; ++e)
            if (!f->isEdgeVisibleAt(e)) word |= 1 << e;
        flags.push_back(word);
        OdGePoint3d a, b, c;
        f->getVertexAt(0, a);
        f->getVertexAt(1, b);
        f->getVertexAt(2, c);
        // Half the cross product in plan of the first three corners, which is the whole face only
        // because each one is a triangle. The L measures 4 x 1 + 1 x 2 = 6.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    // Must stop the test on a mismatch, since the loop indexes expected by the size of flags.
    ASSERT_EQ(flags.size(), expected.size());
    for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i], expected[i].flags) << i;
    EXPECT_NEAR(area, 6.0, 1e-9);
    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run r = dxfcheck::ezdxfCheck(file);
        EXPECT_TRUE(r.ok()) << r.err << r.out;
    }
}

} // namespace
