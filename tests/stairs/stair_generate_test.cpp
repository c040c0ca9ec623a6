// Generation in the drawing: the faces of nosings and structures, the layers made, and what a
// refused stair leaves behind (nothing).
#include <gtest/gtest.h>

#include <algorithm>

#include "db/OdDbBlocks.h"
#include "projectdata/setup_access.h"
#include "stairs/stair_geom.h"
#include "tests/stairs/stair_fixture.h"

using namespace stairtest;

namespace {

// Builds stairs in a drawing and reads the result back from the database. A test hands a model to
// buildStairFromModel, takes the stair as the last entity, and follows its block name to the outer
// block and on to the main block, whose 3DFACEs come back as layer, corners and edge flags. Tests
// of refused stairs compare the counts of entities and blocks before and after instead, and the
// underside test runs CSCALA directly to look at its rings.
struct Face {
    std::string layer;
    OdGePoint3d c[4];
    int flags = 0;
};

class StairGenerate : public StairDrawing {
protected:
    // The 3DFACEs of the stair's main block (the outer block's first INSERT), in block
    // coordinates.
    std::vector<Face> mainFaces(const ads_name stair)
    {
        std::vector<Face> out;
        OdRbList l(gcdbEntGet(stair));
        const resbuf* name = findResbufByCode(l.get(), 2);
        if (!name) return out;
        const std::vector<OdDbObjectId> outer = blockEntities(name->resval.rstring);
        if (outer.empty()) return out;
        // Entity 0 has to be the INSERT of the main block; the second INSERT of a stair with an
        // arrival plan is not looked at.
        OdDbObjectPointer<OdDbBlockReference> inner(outer[0], OdDb::kForRead);
        OdDbObjectPointer<OdDbBlockTableRecord> main(inner->blockTableRecord(), OdDb::kForRead);
        for (const OdDbObjectId& id : main->entityIds()) {
            ads_name e;
            if (gcdbGetAdsName(e, id) != eOk) continue;
            OdRbList f(gcdbEntGet(e));
            if (std::string(findResbufByCode(f.get(), 0)->resval.rstring) != "3DFACE") continue;
            Face face;
            face.layer = findResbufByCode(f.get(), 8)->resval.rstring;
            for (int k = 0; k < 4; ++k) {
                const double* p = findResbufByCode(f.get(), 10 + k)->resval.rpoint;
                face.c[k] = OdGePoint3d(p[0], p[1], p[2]);
            }
            const resbuf* flags = findResbufByCode(f.get(), 70);
            // Group 70 has a bit for each hidden edge; when it is absent, 0 means that all four
            // are visible.
            face.flags = flags ? flags->resval.rint : 0;
            out.push_back(face);
        }
        return out;
    }
    std::vector<OdDbObjectId> blockEntities(const std::string& name)
    {
        OdDbObjectPointer<OdDbBlockTable> bt(db()->getBlockTableId(), OdDb::kForRead);
        OdDbObjectPointer<OdDbBlockTableRecord> rec(bt->getAt(name), OdDb::kForRead);
        return rec.object() ? rec->entityIds() : std::vector<OdDbObjectId>();
    }
    // What a refused stair must leave as it was: model space and the block table.
    std::pair<std::size_t, std::size_t> drawingSize()
    {
        OdDbObjectPointer<OdDbBlockTable> bt(db()->getBlockTableId(), OdDb::kForRead);
        std::size_t blocks = 0;
        // An undone block may stay in the table as an erased record, so live ones alone count.
        for (const auto& id : bt->recordIds())
            if (!id.isErased()) ++blocks;
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db()->getModelSpaceId(), OdDb::kForRead);
        return {ms->entityIds().size(), blocks};
    }
};

TEST_F(StairGenerate, ARoundedNosingOfRadiusTwoReachesFourBelowAndStandsOutOnePointNineOhTwo)
{
    StairModel m = straightFlight();
    m.noseType = 0;
    m.noseProjection = 2.0;
    ASSERT_TRUE(buildStairFromModel(m)) << output();
    ads_name stair;
    ASSERT_TRUE(lastEntity(stair));
    // The nosing of the first step line: tread 1 at 25, in front of y = 0 (out is -y).
    double low = 1e9, out = 0;
    int facets = 0;
    for (const Face& f : mainFaces(stair)) {
        if (f.layer != "3DSCALE_PE" || f.flags != 0) continue;
        bool first = true;
        // All four corners must lie in front of the step line and between 20 and 25. This drops
        // the tread's own face, which runs back past y = 0, and the nosings of higher steps.
        for (const OdGePoint3d& p : f.c) first = first && p.y <= 1e-9 && p.z <= 25 + 1e-9 && p.z >= 20;
        if (!first) continue;
        ++facets;
        for (const OdGePoint3d& p : f.c) {
            low = std::min(low, p.z);
            out = std::max(out, -p.y);
        }
    }
    EXPECT_EQ(facets, 5);
    EXPECT_NEAR(low, 25.0 - 4.0, 1e-9);
    // Five facets over a half circle turn 36 degrees each, so the farthest corners stand at 72
    // degrees, short of the full radius: 2 x 0.951 = 1.902. The tolerance tells this from the
    // unrounded 2 x sin 72 = 1.90211.
    EXPECT_NEAR(out, 1.902, 1e-9);
}

TEST_F(StairGenerate, ARectangularNosingOverhangsTheTreadWhileTheStructureFollowsTheSteps)
{
    StairModel m = straightFlight(); // rectangular nosing 2 deep, solid structure
    ASSERT_TRUE(buildStairFromModel(m)) << output();
    ads_name stair;
    ASSERT_TRUE(lastEntity(stair));
    double treadFront = 1e9, structureFront = 1e9;
    for (const Face& f : mainFaces(stair))
        for (const OdGePoint3d& p : f.c) {
            if (f.layer == "3DSCALE_PE" && std::fabs(p.z - 25.0) < 1e-9) treadFront = std::min(treadFront, p.y);
            if (f.layer == "3DSCALE") structureFront = std::min(structureFront, p.y);
        }
    EXPECT_NEAR(treadFront, -2.0, 1e-9);
    EXPECT_NEAR(structureFront, 0.0, 1e-9);
}

TEST_F(StairGenerate, TreadsOnlyMakeNoRiserAndNoRiserLayer)
{
    StairModel m = curvedFlight();
    // The riser slot gets a name of its own, so that the layer's presence can be tied to risers
    // and not to other faces.
    m.layers[1] = "3DSCALE_ALZATE_NUOVO";
    ASSERT_TRUE(buildStairFromModel(m)) << output();
    ads_name stair;
    ASSERT_TRUE(lastEntity(stair));
    const std::vector<Face> faces = mainFaces(stair);
    // none_of holds for an empty list, and mainFaces returns one when it finds no block, so this
    // has to be checked first.
    EXPECT_FALSE(faces.empty());
    EXPECT_TRUE(std::none_of(faces.begin(), faces.end(), [&](const Face& f) { return f.layer == m.layers[1]; }));
    auto hasLayer = [&](const std::string& name) {
        // The table is opened inside the lambda and closed on return, so it is not held open while
        // the second stair adds its layer.
        OdDbObjectPointer<OdDbLayerTable> lt(db()->getLayerTableId(), OdDb::kForRead);
        return lt->has(name);
    };
    EXPECT_FALSE(hasLayer(m.layers[1]));
    // The same stair with risers makes its layer.
    m.structureKind = 1;
    ASSERT_TRUE(buildStairFromModel(m)) << output();
    EXPECT_TRUE(hasLayer(m.layers[1]));
}

TEST_F(StairGenerate, UndersidesNeverLieBelowTheStartHeight)
{
    for (int kind : {1, 3}) {
        SCOPED_TRACE(kind);
        StairModel m = windersL();
        m.structureKind = kind;
        m.treadThickness = 60.0; // deeper than several risers
        OdRbList data(stairEntityData(m));
        CSCALA s;
        ASSERT_TRUE(s.readModeScaleXdata(data.get(), m.insertion, 0.0, 0));
        ASSERT_TRUE(s.generateBlockAndInsert(0.0)) << output();
        ASSERT_FALSE(s.rings3d.empty());
        for (const StairRing& r : s.rings3d)
            for (const StairVertex& v : r.v) EXPECT_GE(v.p.z, s.startHeight);
        // For kind 1 the first ring must take the start height itself, hence the comparison
        // without a tolerance.
        if (kind == 1)
            for (const StairVertex& v : s.rings3d.front().v) EXPECT_EQ(v.p.z, s.startHeight);
    }
}

TEST_F(StairGenerate, AnEmptyArrivalPlanGivesTheOuterBlockOneInsert)
{
    // An arrival at 0 is level with the start and gives no arrival plan, so the main INSERT stands
    // alone; 288 adds a second one.
    for (double arrival : {0.0, 288.0}) {
        StairModel m = landingFlight();
        m.arrivalLevel = arrival;
        ASSERT_TRUE(buildStairFromModel(m)) << output();
        ads_name stair;
        ASSERT_TRUE(lastEntity(stair));
        OdRbList l(gcdbEntGet(stair));
        EXPECT_EQ(blockEntities(findResbufByCode(l.get(), 2)->resval.rstring).size(), arrival > 0 ? 2u : 1u);
    }
}

TEST_F(StairGenerate, ARefusedStairLeavesTheDrawingAsItWas)
{
    struct Case {
        const char* what;
        const char* message;
        StairModel model;
    };
    StairModel cut = straightFlight();
    cut.steps.resize(1);
    cut.lastTreadAtFloor = 1; // no riser left: the rule would divide by zero
    StairModel missing = straightFlight();
    // The flight covers x from 0 to 100 and ends at y = 330, so this line reaches neither side,
    // even if prolonged.
    missing.steps.push_back(line(200, 400, 300, 400));
    StairModel badLayer = straightFlight();
    // Angle brackets are not allowed in layer names, so the refusal comes from the host and not
    // from a check of the geometry.
    badLayer.layers[2] = "3D<SCALE>";
    for (const Case& c : {Case{"riser count equal to its base", "Numero di alzate non valido", cut},
                          Case{"a step line that misses the flight", "non incontra il lato", missing},
                          Case{"a layer name the host refuses", "Impossibile creare la scala", badLayer}}) {
        SCOPED_TRACE(c.what);
        const auto before = drawingSize();
        // The cases share one session; without this, a message from an earlier case could satisfy
        // the search below.
        session->clearOutput();
        EXPECT_FALSE(buildStairFromModel(c.model));
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(drawingSize(), before);
    }
}

TEST_F(StairGenerate, AnEntityTheHostRefusesUndoesTheBlocksAlreadyMade)
{
    // The base layer is not resolved: a name the host refuses reaches the INSERTs, after the
    // arrival and main blocks are made.
    setSetupString(149, "SCALE<1>");
    const auto before = drawingSize();
    StairModel m = landingFlight();
    EXPECT_FALSE(buildStairFromModel(m));
    EXPECT_NE(output().find("Impossibile creare la scala: il disegno non è stato modificato"), std::string::npos)
        << output();
    EXPECT_EQ(drawingSize(), before);
    // And the drawing still takes a stair.
    setSetupString(149, "SCALE");
    // The same model passes once the name is valid, so the name was the cause and the undo left
    // nothing in the way.
    EXPECT_TRUE(buildStairFromModel(m)) << output();
}

} // namespace
