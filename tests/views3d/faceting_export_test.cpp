// The faceting's POV-Ray and SketchUp consumers: polygons with their point counts, the first
// point again at the end and flat faces kept flat; face records with the edge flags of their
// contours, warped facets split along c0-c2, corners in inches; one component per solid, named
// after the count of solids, with its instance in the top record and its layer's base name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "db/OdDbLines.h"
#include "db/OdDbModeler.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "views3d/faceting/export_solid_faces.h"

using namespace faceting;

namespace {

// Stands in for the material source: it notes the layer of each request, so a test can compare the
// number of requests with the number of polygons, and returns a text made from the plane it was
// handed.
struct Materials final : PovMaterialWriter {
    std::vector<std::string> layers;
    std::string materialText(const double plane[4], const std::string& layer) override
    {
        layers.push_back(layer);
        std::ostringstream s;
        // The leading space sets the text off from the last point, and the ending ")\n" keeps it
        // out of the count of "}\n", which is to count only closed polygons.
        s << " M(" << plane[2] << ")\n";
        return s.str();
    }
};

// Occurrences may overlap, since the search resumes one character after each hit.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A 10 x 10 square in z = 0 whose edges all carry the given flag. The caller owns the list and
// releases it with freeVertexList.
VertexNode* squareContour(int edge)
{
    const double p[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    VertexNode* head = nullptr;
    // Each node is put in front of the head, so going from 3 down to 0 leaves (0, 0, 0) first and
    // the corners counter-clockwise seen from +z. That order is what gives the normal of +1 in z
    // expected below.
    for (int i = 3; i >= 0; --i) {
        VertexNode* v = newVertexNode(p[i][0], p[i][1], p[i][2], edge, nullptr, 0, 0);
        v->next = head;
        head = v;
    }
    return head;
}

// kFlat lies wholly in y = 0; kWarped has its third corner moved to y = 5, far outside the
// tolerance, so no single plane holds its four corners.
const SolidFacet kFlat{{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}};
const SolidFacet kWarped{{{0, 0, 0}, {10, 0, 0}, {10, 5, 10}, {0, 0, 10}}};

Matrix4x4 identity()
{
    Matrix4x4 m;
    setIdentityMatrix(&m);
    return m;
}

class ExportFaces : public ::testing::Test {
protected:
    // The tolerance is global state, so it is set before each test rather than left to whichever
    // ran earlier.
    void SetUp() override { setGeometricTolerance(1.0); }
};

} // namespace

TEST_F(ExportFaces, PovRayPolygonsCloseOnTheirFirstPointAndStayFlat)
{
    struct Case {
        const char* name;
        SolidFacetList facets;
        // Expected counts of polygons, and of those listing four and five points. The closing
        // point is included: a triangle lists 3 + 1 = 4, a flat quadrilateral 4 + 1 = 5, and a
        // warped one becomes two triangles of 4.
        int polygons, fourPoints, fivePoints;
    };
    const std::vector<Case> cases = {
        {"flat quadrilateral", {kFlat}, 1, 0, 1},
        {"warped quadrilateral", {kWarped}, 2, 2, 0},
        {"triangle", {SolidFacet{{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}}}, 1, 1, 0},
        {"two vertices", {SolidFacet{{{0, 0, 0}, {10, 0, 0}}}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        Materials m;
        writeCurvedSolidFacets(out, c.facets, identity(), "3DTETTI", m);
        const std::string s = out.str();
        EXPECT_EQ(count(s, "polygon {\n"), c.polygons);
        EXPECT_EQ(count(s, "   4,"), c.fourPoints);
        EXPECT_EQ(count(s, "   5,"), c.fivePoints);
        EXPECT_EQ(count(s, "}\n"), c.polygons);
        // One material request per polygon, each with the layer passed in; for the two-vertex
        // facet the list must stay empty.
        EXPECT_EQ(m.layers, std::vector<std::string>(c.polygons, "3DTETTI"));
    }
    // A flat quadrilateral: its four corners and the first again, the last exactly in the plane.
    std::ostringstream out;
    Materials m;
    writeCurvedSolidFacets(out, {kFlat}, identity(), "L", m);
    EXPECT_NE(out.str().find("   5, <0.0000000000000000, 0.0000000000000000, 0.0000000000000000> <10.0000000000000000, "
                             "0.0000000000000000, 0.0000000000000000> <10.0000000000000000, 0.0000000000000000, "
                             "10.0000000000000000> <0.0000000000000000, 0.0000000000000000, 10.0000000000000000> "
                             "<0.0000000000000000, 0.0000000000000000, 0.0000000000000000> M("),
              std::string::npos)
        << out.str();
    // A square region: two triangles, each of four points.
    std::ostringstream square;
    VertexNode* contour = squareContour(0);
    // The contour is still the caller's after the call, hence the release on the next line.
    writePlanarSolidFace(square, contour, identity(), "L", m);
    freeVertexList(contour);
    EXPECT_EQ(count(square.str(), "   4,"), 2);
}

TEST_F(ExportFaces, SketchUpRecordsKeepTheContourFlagsAndSplitWarpedFacetsAlongTheirFirstDiagonal)
{
    for (int edge : {0, 1}) {
        VertexNode* c = squareContour(edge);
        const SuFaceRecord r = newSuFaceFromContour(c, 7, 2.0);
        // Released before the assertions, because a failing ASSERT leaves the test at once; the
        // record is read afterwards and so has to hold its own copies of the corners.
        freeVertexList(c);
        ASSERT_EQ(r.corners.size(), 4u);
        for (const SuCorner& k : r.corners) EXPECT_EQ(k.edge, edge);
        EXPECT_EQ(r.corners[2].point, OdGePoint3d(20, 20, 0)); // in the export's units
        EXPECT_EQ(r.layer, 7);
        EXPECT_DOUBLE_EQ(r.plane[2], 1.0);
        EXPECT_DOUBLE_EQ(r.plane[3], 0.0); // the plane of the corners before scaling
    }
    const std::vector<SuFaceRecord> w = newSuFacesFromFacets({kWarped}, 1, 1.0);
    ASSERT_EQ(w.size(), 2u);
    // The last made first: (c0, c2, c3), then (c0, c1, c2).
    EXPECT_EQ(w[0].corners[1].point, kWarped.vertices[2]);
    EXPECT_EQ(w[0].corners[2].point, kWarped.vertices[3]);
    EXPECT_EQ(w[1].corners[1].point, kWarped.vertices[1]);
    // All three edges of both triangles are flagged 1, the shared diagonal c0-c2 included.
    for (const SuFaceRecord& r : w)
        for (const SuCorner& k : r.corners) EXPECT_EQ(k.edge, 1);
    EXPECT_EQ(newSuFacesFromFacets({kFlat}, 1, 1.0).size(), 1u);
}

TEST_F(ExportFaces, EachSolidIsAComponentNamedByTheCountWithItsInstanceInTheTopRecord)
{
    gch::resetHost();
    gch::ScriptedSession session;
    setGeometricTolerance(1.0);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    // The LINE itself is not exported: it brings its layer into the drawing, so that setLayer can
    // find it by name for the solids.
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "EDFX3DTETTI$300", 10, a, 11, b, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    // Returns the id of the new solid. The checks inside are EXPECT, since ASSERT needs a function
    // returning void.
    auto solidWithDisc = [&]() {
        // A 3DSOLID whose data is one disc: its explode gives a region of one circle.
        OdDb3dSolidPtr s = OdDb3dSolid::createObject();
        // After three header lines the records count from 0 (body), and $n refers to record n, $-1
        // to none. The chain runs body, lump 1, shell 2, face 3, loop 4, coedge 6, edge 7. The
        // coedge is its own next and previous, and the edge starts and ends on vertex 8 with
        // parameters 0 to 2 pi, which makes the ellipse of ratio 1 a full circle of radius 50.
        s->setAcisData({"700 0 1 0", "8 edfxtest 11 ACIS 7.0 NT 24 Thu Jan 01 00:00:00 2026",
                        "1 9.9999999999999995e-007 1e-010", "body $-1 $1 $-1 $-1 #", "lump $-1 $-1 $2 $0 #",
                        "shell $-1 $-1 $-1 $3 $-1 $1 #", "face $-1 $-1 $4 $2 $-1 $5 forward single #",
                        "loop $-1 $-1 $6 $3 #", "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #",
                        "coedge $-1 $6 $6 $-1 $7 forward $4 $-1 #",
                        "edge $-1 $8 0 $8 6.2831853071795862 $6 $10 forward @7 unknown #", "vertex $-1 $7 $9 #",
                        "point $-1 50 0 0 #", "ellipse-curve $-1 0 0 0 0 0 1 50 0 0 1 I I #", "End-of-ACIS-data"});
        EXPECT_EQ(s->setLayer("EDFX3DTETTI$300", getWorkingDatabase()), eOk);
        OdDbObjectId id;
        EXPECT_EQ(appendToModelSpace(s.get(), &id), 0);
        return id;
    };
    // One state serves both exports; layers, records and the count of solids build up in it.
    SuSolidExport state;
    state.scale = 1.0 / 2.54;
    for (int k = 0; k < 2; ++k) {
        OdDbObjectPointer<OdDbEntity> s(solidWithDisc(), OdDb::kForRead);
        ASSERT_NE(s.object(), nullptr);
        const FacetingReport r = exportSolidFaces(state, *s.object(), 40.0);
        EXPECT_EQ(r.explode, eOk);
        EXPECT_EQ(r.faces, 1);
    }
    // Both solids are on the same layer, so it is entered once, its name cut from EDFX3DTETTI$300
    // to 3DTETTI.
    ASSERT_EQ(state.layers.size(), 1u);
    EXPECT_EQ(state.layers[0].name, "3DTETTI");
    EXPECT_EQ(state.solidCount, 2);
    // The top record at index 0 and one per solid. Names use the count before it is raised, so
    // they end at 3dSolid1 while the count is 2.
    ASSERT_EQ(state.records.size(), 3u);
    EXPECT_EQ(state.records[1].name, "3dSolid0");
    EXPECT_EQ(state.records[2].name, "3dSolid1");
    ASSERT_EQ(state.records[1].faces.size(), 1u);
    // Wherever the division of the circle starts, its vertices lie on it, so the distance from the
    // centre is checked instead of a position: 50 / 2.54 = 19.685.
    EXPECT_NEAR(state.records[1].faces[0].corners[0].point.distanceTo(OdGePoint3d(0, 0, 0)), 50 / 2.54, 1e-9);
    ASSERT_EQ(state.records[0].instances.size(), 2u);
    EXPECT_EQ(state.records[0].instances[1].component, "3dSolid1");
    EXPECT_EQ(state.records[0].instances[0].transform[15], 1.0);
}
