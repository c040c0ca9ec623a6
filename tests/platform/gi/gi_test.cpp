/*
 * Records what entities draw and checks the resulting primitives. An entity sets traits and then
 * issues geometry; the recording draw context stores each primitive with the colour in force and
 * its geometry in world coordinates. The first test uses a hand-written entity, the second sends a
 * circle through two nested block references to check transforms and inherited colour.
 */
#include <gtest/gtest.h>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"

namespace {

// A preview entity as the module writes them: only its drawing is its own.
class Preview : public OdDbEntity {
public:
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        // A trait must be set before the geometry it is meant for: the polygon is recorded with
        // colour 1, the circle after the next change with 3.
        wd->subEntityTraits().setColor(1);
        OdGePoint3d p[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        wd->geometry().polygon(3, p);
        wd->subEntityTraits().setColor(3);
        // Three points on the circle, not a centre and radius: all lie at distance 1 from (1,0,0),
        // which is the centre the test expects.
        wd->geometry().circle(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(1, 1, 0));
        // Start, a point on the way, end: the half circle above the origin, hence a sweep of pi.
        wd->geometry().circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
        // A face is its vertex count followed by that many indices, so one triangle takes four
        // entries, and 4 is the length passed to shell.
        int32_t faces[] = {3, 0, 1, 2};
        wd->geometry().shell(3, p, 4, faces);
        return true;
    }
};

TEST(Gi, RecordsPrimitivesWithTraits)
{
    Preview pv;
    OdGiRecordingWorldDraw wd;
    wd.setDragging(true);
    ASSERT_TRUE(wd.drawEntity(&pv));
    const auto& p = wd.primitives();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].kind, OdGiPrimitive::kPolygon);
    EXPECT_EQ(p[0].color, 1);
    EXPECT_EQ(p[1].kind, OdGiPrimitive::kCircle);
    EXPECT_EQ(p[1].color, 3);
    EXPECT_NEAR(p[1].center.x, 1, 1e-12);
    EXPECT_NEAR(p[1].radius, 1, 1e-12);
    EXPECT_EQ(p[2].kind, OdGiPrimitive::kArc);
    EXPECT_NEAR(p[2].sweep, OdaPI, 1e-12);
    EXPECT_NEAR(p[2].center.x, 0, 1e-12);
    EXPECT_EQ(p[3].kind, OdGiPrimitive::kShell);
    EXPECT_EQ(p[3].faces.size(), 4u);
    EXPECT_EQ(p[0].source, &pv);
}

TEST(Gi, NestedBlocksTakeTransformsAndByBlockColour)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbObjectId inner, outer;
    {
        OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
        OdDbBlockTableRecordPtr a = OdDbBlockTableRecord::createObject();
        a->setName("INNER");
        // Adding the record yields the id that the reference in OUTER needs, so INNER has to be
        // added first.
        bt->add(a, &inner);
        auto c = OdDbCircle::createObject();
        c->set({1, 0, 0}, OdGeVector3d::kZAxis, 1);
        c->setColorIndex(0); // BYBLOCK
        a->appendOdDbEntity(c);
        c->close();
        a->close();
        OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::createObject();
        b->setName("OUTER");
        bt->add(b, &outer);
        auto r = OdDbBlockReference::createObject();
        r->setBlockTableRecord(inner);
        r->setPosition({10, 0, 0});
        r->setColorIndex(0);
        b->appendOdDbEntity(r);
        r->close();
        b->close();
    }
    auto top = OdDbBlockReference::createObject();
    top->setBlockTableRecord(outer);
    top->setScaleFactors({2, 2, 2});
    top->setColorIndex(5);
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        ms->appendOdDbEntity(top);
    }
    OdGiRecordingWorldDraw wd;
    wd.drawEntity(top);
    top->close();
    // Only the circle is recorded; the two references add no primitives of their own.
    ASSERT_EQ(wd.primitives().size(), 1u);
    const auto& c = wd.primitives()[0];
    EXPECT_EQ(c.kind, OdGiPrimitive::kCircle);
    EXPECT_NEAR(c.center.x, 22, 1e-12); // (1 + 10) * 2
    EXPECT_NEAR(c.radius, 2, 1e-12);
    EXPECT_EQ(c.color, 5);    // BYBLOCK through two levels
    EXPECT_EQ(wd.color(), 5); // nested draws restore the traits of the entity around them
}

} // namespace
