/*
 * Checks how database entities react to matrix transforms, what extents they report, how a bulged
 * polyline explodes, and how a block insert is measured and drawn. Small factories build simple
 * entities whose results can be worked out by hand, and tables pair them with a matrix and the
 * expected outcome. A loop then transforms or measures the entity and compares the result within a
 * tolerance. The block insert test instead goes through a database, where the block definition has
 * to be registered before a reference can point at its id.
 */
#include <gtest/gtest.h>

#include <functional>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"

namespace {

// Absolute tolerance, used alike for coordinates, lengths, bulges and angles in radians.
constexpr double kTol = 1e-9;

// Uses EXPECT rather than ASSERT, so a mismatch in x still lets y and z be reported. Failures are
// located inside this helper, which is why table loops set a SCOPED_TRACE with the case name.
void near3(const OdGePoint3d& a, const OdGePoint3d& b)
{
    EXPECT_NEAR(a.x, b.x, kTol);
    EXPECT_NEAR(a.y, b.y, kTol);
    EXPECT_NEAR(a.z, b.z, kTol);
}

// Counter-clockwise about the origin, so (1,0,0) goes to (0,1,0). Entities placed at x = 1
// therefore show both a moved position and a changed direction.
OdGeMatrix3d rot90() { return OdGeMatrix3d::rotation(OdaPI / 2, OdGeVector3d::kZAxis); }
OdGeMatrix3d move123() { return OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)); }
OdGeMatrix3d scale2() { return OdGeMatrix3d::scaling(2); }
// The vector is the normal of the mirror plane, not a line to mirror across: x changes sign, so
// (1,0,0) becomes (-1,0,0). This reverses orientation, which matters for arcs, bulges and block
// scales.
OdGeMatrix3d mirrorX() { return OdGeMatrix3d::mirroring(OdGeVector3d::kXAxis); }
// The one non-uniform matrix here: y grows by 3 while x and z stay. It separates entities that can
// absorb unequal scaling from those that must answer eCannotScaleNonUniformly.
OdGeMatrix3d stretchY()
{
    OdGeMatrix3d m;
    return m.setToScaling(OdGeVector3d(1, 3, 1));
}

// One row of the transform table. The entity comes from a factory rather than a stored object, so
// a row starts from a fresh entity and cannot see changes made by another.
struct Case {
    const char* name;
    std::function<OdDbEntityPtr()> make;
    OdGeMatrix3d m;
    OdResult result;
    // Runs after the transform whatever it returned, so for a refused transform it can verify that
    // the entity was left as it was. It casts without a check, so it must match the type that make
    // builds.
    std::function<void(OdDbEntity*)> check;
};

OdDbEntityPtr line()
{
    auto l = OdDbLine::createObject();
    l->setStartPoint({0, 0, 0});
    l->setEndPoint({1, 0, 0});
    return l;
}
OdDbEntityPtr circle()
{
    auto c = OdDbCircle::createObject();
    // The centre lies off the origin so that rotation and scaling move it; at the origin an error
    // in the centre would go unnoticed.
    c->set({1, 0, 0}, OdGeVector3d::kZAxis, 1);
    return c;
}
OdDbEntityPtr quarterArc()
{
    auto a = OdDbArc::createObject();
    a->set({0, 0, 0}, OdGeVector3d::kZAxis, 1, 0, OdaPI / 2);
    return a;
}
// An open chord from (0,0) to (2,0). Bulge is the tangent of a quarter of the included angle, so 1
// gives a half circle of radius 1 about (1,0), running counter-clockwise below the chord; -1 puts
// it above, and 0 leaves a straight segment.
OdDbEntityPtr halfPline(double bulge)
{
    auto p = OdDbPolyline::createObject();
    p->addVertexAt(0, {0, 0}, bulge);
    p->addVertexAt(1, {2, 0});
    return p;
}
OdDbEntityPtr text()
{
    auto t = OdDbText::createObject();
    t->setPosition({1, 0, 0});
    t->setHeight(1);
    t->setTextString("A");
    return t;
}
OdDbEntityPtr point()
{
    auto p = OdDbPoint::createObject();
    p->setPosition({1, 1, 0});
    return p;
}

OdDbEntityPtr face()
{
    auto f = OdDbFace::createObject();
    f->setVertexAt(1, {1, 0, 0});
    f->setVertexAt(2, {1, 1, 0});
    f->setVertexAt(3, {0, 1, 0});
    return f;
}
OdDbEntityPtr solid()
{
    auto s = OdDbSolid::createObject();
    s->setPointAt(0, {1, 0, 0});
    return s;
}
OdDbEntityPtr ray()
{
    auto r = OdDbRay::createObject();
    // The direction is not set. The ray and xline rows count on a new entity pointing along +x,
    // since they expect (0,1,0) after the quarter turn and (1,0,0) after scaling.
    r->setBasePoint({1, 0, 0});
    return r;
}
OdDbEntityPtr xline()
{
    auto r = OdDbXline::createObject();
    r->setBasePoint({1, 0, 0});
    return r;
}
OdDbEntityPtr mtext()
{
    auto m = OdDbMText::createObject();
    m->setLocation({1, 0, 0});
    m->setTextHeight(1);
    m->setWidth(10);
    return m;
}
OdDbEntityPtr leader()
{
    auto l = OdDbLeader::createObject();
    l->appendVertex({0, 0, 0});
    l->appendVertex({1, 0, 0});
    return l;
}
OdDbEntityPtr viewport()
{
    auto v = OdDbViewport::createObject();
    v->setCenterPoint({1, 0, 0});
    v->setWidth(4);
    v->setHeight(2);
    return v;
}
OdDbEntityPtr attdef()
{
    auto a = OdDbAttributeDefinition::createObject();
    a->setPosition({1, 0, 0});
    a->setHeight(1);
    return a;
}

// Shorthand for the check lambdas. These are unchecked static casts, so using one on a row whose
// factory builds another kind is undefined behaviour rather than a test failure.
OdDbLine* L(OdDbEntity* e) { return static_cast<OdDbLine*>(e); }
OdDbCircle* C(OdDbEntity* e) { return static_cast<OdDbCircle*>(e); }
OdDbArc* A(OdDbEntity* e) { return static_cast<OdDbArc*>(e); }
OdDbPolyline* P(OdDbEntity* e) { return static_cast<OdDbPolyline*>(e); }
// Also used for the attribute definition row, which relies on that class deriving from OdDbText.
OdDbText* T(OdDbEntity* e) { return static_cast<OdDbText*>(e); }

TEST(Geometry, TransformByPerKind)
{
    const Case cases[] = {
        {"line move", line, move123(), eOk,
         [](OdDbEntity* e) {
             near3(L(e)->startPoint(), {1, 2, 3});
             near3(L(e)->endPoint(), {2, 2, 3});
         }},
        {"line rotate", line, rot90(), eOk,
         [](OdDbEntity* e) {
             near3(L(e)->endPoint(), {0, 1, 0});
         }},
        {"line scale", line, scale2(), eOk,
         [](OdDbEntity* e) {
             near3(L(e)->endPoint(), {2, 0, 0});
         }},
        {"line mirror", line, mirrorX(), eOk,
         [](OdDbEntity* e) {
             near3(L(e)->endPoint(), {-1, 0, 0});
         }},
        {"line stretch", line, stretchY(), eOk,
         [](OdDbEntity* e) {
             // The end point lies on the x axis, so a factor of 3 in y leaves it alone. What the
             // row adds is that a line accepts unequal scaling with eOk.
             near3(L(e)->endPoint(), {1, 0, 0});
         }},
        {"point move", point, move123(), eOk,
         [](OdDbEntity* e) {
             near3(static_cast<OdDbPoint*>(e)->position(), {2, 3, 3});
         }},
        {"circle rotate", circle, rot90(), eOk,
         [](OdDbEntity* e) {
             near3(C(e)->center(), {0, 1, 0});
             EXPECT_NEAR(C(e)->radius(), 1, kTol);
         }},
        {"circle scale", circle, scale2(), eOk,
         [](OdDbEntity* e) {
             near3(C(e)->center(), {2, 0, 0});
             EXPECT_NEAR(C(e)->radius(), 2, kTol);
         }},
        {"circle stretch", circle, stretchY(), eCannotScaleNonUniformly,
         [](OdDbEntity* e) { EXPECT_NEAR(C(e)->radius(), 1, kTol); }},
        {"arc rotate", quarterArc, rot90(), eOk,
         [](OdDbEntity* e) {
             EXPECT_NEAR(A(e)->startAngle(), OdaPI / 2, kTol);
             EXPECT_NEAR(A(e)->endAngle(), OdaPI, kTol);
         }},
        {"arc mirror", quarterArc, mirrorX(), eOk,
         [](OdDbEntity* e) {
             // (1,0)-(0,1) becomes (0,1)-(-1,0) travelled counter-clockwise.
             EXPECT_NEAR(A(e)->startAngle(), OdaPI / 2, kTol);
             EXPECT_NEAR(A(e)->endAngle(), OdaPI, kTol);
             // The normal stays +z, so the mirror has to show up in the angles: a point at angle t
             // goes to pi - t, turning 0 and pi/2 into pi and pi/2, and start and end swap to keep
             // the arc counter-clockwise.
             EXPECT_NEAR(A(e)->normal().z, 1, kTol);
         }},
        {"arc scale about point", quarterArc, OdGeMatrix3d::scaling(2, OdGePoint3d(1, 0, 0)), eOk,
         [](OdDbEntity* e) {
             // Scaling about (1,0,0) moves the centre too: 1 + 2 * (0 - 1) = -1. The angles do not
             // change.
             near3(A(e)->center(), {-1, 0, 0});
             EXPECT_NEAR(A(e)->radius(), 2, kTol);
             EXPECT_NEAR(A(e)->endAngle(), OdaPI / 2, kTol);
         }},
        {"pline mirror", [] { return halfPline(1); }, mirrorX(), eOk,
         [](OdDbEntity* e) {
             OdGePoint3d p;
             P(e)->getPointAt(1, p);
             near3(p, {-2, 0, 0});
             // Vertex order is kept, (2,0) still being index 1 at (-2,0), so the reversed turning
             // direction must be carried by the sign of the bulge.
             EXPECT_NEAR(P(e)->getBulgeAt(0), -1, kTol);
         }},
        {"pline rotate", [] { return halfPline(1); }, rot90(), eOk,
         [](OdDbEntity* e) {
             OdGePoint3d p;
             P(e)->getPointAt(1, p);
             near3(p, {0, 2, 0});
             EXPECT_NEAR(P(e)->getBulgeAt(0), 1, kTol);
         }},
        {"pline move up", [] { return halfPline(0); }, move123(), eOk,
         [](OdDbEntity* e) { EXPECT_NEAR(P(e)->elevation(), 3, kTol); }},
        {"pline stretch with bulge", [] { return halfPline(1); }, stretchY(), eCannotScaleNonUniformly,
         [](OdDbEntity*) {}},
        {"pline stretch straight", [] { return halfPline(0); }, stretchY(), eOk, [](OdDbEntity*) {}},
        {"text rotate", text, rot90(), eOk,
         [](OdDbEntity* e) {
             near3(T(e)->position(), {0, 1, 0});
             EXPECT_NEAR(T(e)->rotation(), OdaPI / 2, kTol);
         }},
        {"text scale", text, scale2(), eOk,
         [](OdDbEntity* e) {
             near3(T(e)->position(), {2, 0, 0});
             EXPECT_NEAR(T(e)->height(), 2, kTol);
         }},
        {"text stretch", text, stretchY(), eOk,
         [](OdDbEntity* e) {
             EXPECT_NEAR(T(e)->height(), 3, kTol);
             // Width factor is relative to height. The height grows from 1 to 3 but x is not
             // stretched, so the factor drops to 1/3 to keep the letters as wide as before: 3 *
             // 1/3 = 1.
             EXPECT_NEAR(T(e)->widthFactor(), 1.0 / 3, kTol);
         }},
        {"attdef rotate", attdef, rot90(), eOk,
         [](OdDbEntity* e) {
             near3(T(e)->position(), {0, 1, 0});
             EXPECT_NEAR(T(e)->rotation(), OdaPI / 2, kTol);
         }},
        {"face rotate", face, rot90(), eOk,
         [](OdDbEntity* e) {
             OdGePoint3d p;
             static_cast<OdDbFace*>(e)->getVertexAt(1, p);
             near3(p, {0, 1, 0});
         }},
        {"solid move", solid, move123(), eOk,
         [](OdDbEntity* e) {
             OdGePoint3d p;
             static_cast<OdDbSolid*>(e)->getPointAt(0, p);
             near3(p, {2, 2, 3});
         }},
        {"ray rotate", ray, rot90(), eOk,
         [](OdDbEntity* e) {
             near3(static_cast<OdDbRay*>(e)->basePoint(), {0, 1, 0});
             // Adding the direction to the origin turns the vector into a point, so near3 can
             // compare it.
             near3(OdGePoint3d::kOrigin + static_cast<OdDbRay*>(e)->unitDir(), {0, 1, 0});
         }},
        {"xline scale", xline, scale2(), eOk,
         [](OdDbEntity* e) {
             near3(static_cast<OdDbRay*>(e)->basePoint(), {2, 0, 0});
             // The direction must stay a unit vector: scaling by 2 moves the base point but must
             // not double the direction's length.
             near3(OdGePoint3d::kOrigin + static_cast<OdDbRay*>(e)->unitDir(), {1, 0, 0});
         }},
        {"mtext rotate", mtext, rot90(), eOk,
         [](OdDbEntity* e) {
             near3(static_cast<OdDbMText*>(e)->location(), {0, 1, 0});
             EXPECT_NEAR(static_cast<OdDbMText*>(e)->rotation(), OdaPI / 2, kTol);
         }},
        {"mtext scale", mtext, scale2(), eOk,
         [](OdDbEntity* e) {
             EXPECT_NEAR(static_cast<OdDbMText*>(e)->textHeight(), 2, kTol);
             // The wrapping width scales with the text height, 10 to 20, so that lines keep
             // breaking at the same places.
             EXPECT_NEAR(static_cast<OdDbMText*>(e)->width(), 20, kTol);
         }},
        {"mtext stretch", mtext, stretchY(), eCannotScaleNonUniformly, [](OdDbEntity*) {}},
        {"leader mirror", leader, mirrorX(), eOk,
         [](OdDbEntity* e) {
             near3(static_cast<OdDbLeader*>(e)->vertexAt(1), {-1, 0, 0});
         }},
        {"viewport scale", viewport, scale2(), eOk,
         [](OdDbEntity* e) {
             auto* v = static_cast<OdDbViewport*>(e);
             near3(v->centerPoint(), {2, 0, 0});
             EXPECT_NEAR(v->width(), 8, kTol);
             EXPECT_NEAR(v->height(), 4, kTol);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbEntityPtr e = c.make();
        // EXPECT rather than ASSERT, so a wrong result code does not stop the row's check or the
        // rows after it.
        EXPECT_EQ(e->transformBy(c.m), c.result);
        c.check(e.get());
    }
}

TEST(Geometry, BlockReferenceTransform)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    const struct {
        const char* name;
        OdGeMatrix3d m;
        OdGePoint3d pos;
        double rot;
        // Rotation and scale together must reproduce the matrix. For the mirror, a half turn gives
        // diag(-1,-1,1), and multiplying by the scale (1,-1,1) gives diag(-1,1,1), which is the x
        // mirror.
        OdGeVector3d scale;
    } cases[] = {
        {"rotate", rot90(), {0, 1, 0}, OdaPI / 2, {1, 1, 1}},
        {"scale", scale2(), {2, 0, 0}, 0, {2, 2, 2}},
        {"mirror", mirrorX(), {-1, 0, 0}, OdaPI, {1, -1, 1}},
        {"move", move123(), {2, 2, 3}, 0, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbBlockReferencePtr r = OdDbBlockReference::createObject();
        r->setPosition({1, 0, 0});
        ASSERT_EQ(r->transformBy(c.m), eOk);
        near3(r->position(), c.pos);
        EXPECT_NEAR(r->rotation(), c.rot, kTol);
        EXPECT_NEAR(r->scaleFactors().x, c.scale.x, kTol);
        EXPECT_NEAR(r->scaleFactors().y, c.scale.y, kTol);
        EXPECT_NEAR(r->scaleFactors().z, c.scale.z, kTol);
        // The stored form gives back the matrix it came from.
        OdGeMatrix3d expect = c.m * OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0));
        EXPECT_TRUE(r->blockTransform().isEqualTo(expect, OdGeTol(1e-9)));
    }
    // Shear cannot be kept by a block reference.
    OdDbBlockReferencePtr r = OdDbBlockReference::createObject();
    r->setRotation(OdaPI / 4);
    // At 45 degrees the block axes run along (1,1) and (-1,1). Stretched, they become (1,3) and
    // (-1,3), whose dot product is 8, so they are no longer perpendicular and no rotation with
    // per-axis scales can describe them.
    EXPECT_EQ(r->transformBy(stretchY()), eCannotScaleNonUniformly);
}

TEST(Geometry, ExtentsOfArcsAndBulgedPolylines)
{
    const struct {
        const char* name;
        // Start and end angles, travelled counter-clockwise. An end below the start wraps through
        // zero: 3pi/2 to pi/2 is the right half, and 0.1 to 0.05 passes all four axis points. The
        // box must include such points, not just the ends: "top" reaches y = 1 although its ends
        // lie at sqrt(0.5).
        double a0, a1;
        OdGePoint3d mn, mx;
    } arcs[] = {
        {"first quadrant", 0, OdaPI / 2, {0, 0, 0}, {1, 1, 0}},
        {"top", OdaPI / 4, 3 * OdaPI / 4, {-std::sqrt(0.5), std::sqrt(0.5), 0}, {std::sqrt(0.5), 1, 0}},
        {"through zero", 3 * OdaPI / 2, OdaPI / 2, {0, -1, 0}, {1, 1, 0}},
        {"almost full", 0.1, 0.05, {-1, -1, 0}, {1, 1, 0}},
    };
    for (const auto& c : arcs) {
        SCOPED_TRACE(c.name);
        OdDbArc a({0, 0, 0}, OdGeVector3d::kZAxis, 1, c.a0, c.a1);
        OdGeExtents3d e;
        ASSERT_EQ(a.getGeomExtents(e), eOk);
        near3(e.minPoint(), c.mn);
        near3(e.maxPoint(), c.mx);
    }
    const struct {
        const char* name;
        double bulge;
        OdGePoint3d mn, mx;
    } plines[] = {
        {"ccw half below", 1, {0, -1, 0}, {2, 0, 0}},
        {"cw half above", -1, {0, 0, 0}, {2, 1, 0}},
        {"straight", 0, {0, 0, 0}, {2, 0, 0}},
        // Bulge tan(pi/8): a quarter circle of radius sqrt(2) centred at (1,1), dipping to y = 1 - sqrt(2).
        {"quarter", std::tan(OdaPI / 8), {0, 1 - std::sqrt(2.0), 0}, {2, 0, 0}},
    };
    for (const auto& c : plines) {
        SCOPED_TRACE(c.name);
        OdDbEntityPtr p = halfPline(c.bulge);
        OdGeExtents3d e;
        ASSERT_EQ(p->getGeomExtents(e), eOk);
        near3(e.minPoint(), c.mn);
        near3(e.maxPoint(), c.mx);
    }
    // A circle standing on the x axis.
    OdDbCircle c({0, 0, 0}, OdGeVector3d::kXAxis, 1);
    OdGeExtents3d e;
    c.getGeomExtents(e);
    // With its normal along x the circle lies in the yz plane, so the box has no thickness in x
    // and spans the radius in y and z.
    near3(e.minPoint(), {0, -1, -1});
    near3(e.maxPoint(), {0, 1, 1});
}

TEST(Geometry, ExplodeBulgedPolylineAndDraw)
{
    OdDbEntityPtr p = halfPline(1);
    std::vector<OdDbEntityPtr> pieces;
    ASSERT_EQ(p->explode(pieces), eOk);
    ASSERT_EQ(pieces.size(), 1u);
    // A raw pointer that owns nothing; pieces keeps the arc alive and has to outlive it.
    auto* arc = OdDbArc::cast(pieces[0].get()).get();
    ASSERT_NE(arc, nullptr);
    near3(arc->center(), {1, 0, 0});
    EXPECT_NEAR(arc->radius(), 1, kTol);
    OdGePoint3d s, en;
    arc->getStartPoint(s);
    arc->getEndPoint(en);
    // The arc runs clockwise-free from (2,0) back to (0,0) below the chord.
    EXPECT_NEAR(std::min(s.x, en.x), 0, kTol);
    // Taking the minimum and maximum of both ends keeps the check independent of which end the arc
    // starts from.
    EXPECT_NEAR(std::max(s.x, en.x), 2, kTol);
    OdGiRecordingWorldDraw wd;
    wd.drawEntity(arc);
    ASSERT_EQ(wd.primitives().size(), 1u);
    EXPECT_EQ(wd.primitives()[0].kind, OdGiPrimitive::kArc);
    // A bulge of 1 means an included angle of 4 * atan(1) = pi, so the drawn arc sweeps a half
    // circle.
    EXPECT_NEAR(wd.primitives()[0].sweep, OdaPI, kTol);
}

TEST(Geometry, InsertDrawsBlockContentsTransformed)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbBlockTable* bt = nullptr;
    ASSERT_EQ(odOpenObject(bt, db->getBlockTableId(), OdDb::kForWrite), eOk);
    OdDbBlockTableRecordPtr blk = OdDbBlockTableRecord::createObject();
    blk->setName("PORTA");
    OdDbObjectId bid;
    // Registering the record in the block table yields the id that the reference later uses to
    // find its contents.
    ASSERT_EQ(bt->add(blk, &bid), eOk);
    bt->close();
    auto l = OdDbLine::createObject();
    l->setStartPoint({0, 0, 0});
    l->setEndPoint({1, 0, 0});
    blk->appendOdDbEntity(l);
    l->close();
    auto def = OdDbAttributeDefinition::createObject();
    def->setTag("NOME");
    def->setTextString("P1");
    blk->appendOdDbEntity(def);
    def->close();
    EXPECT_TRUE(blk->hasAttributeDefinitions());
    blk->close();

    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(bid);
    ref->setPosition({10, 0, 0});
    ref->setRotation(OdaPI / 2);
    OdDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite), eOk);
    OdDbObjectId rid = ms->appendOdDbEntity(ref);
    ms->close();
    OdDbAttributePtr att = OdDbAttribute::createObject();
    att->setTag("NOME");
    att->setTextString("P1");
    att->setInvisible(true); // left out of extents and drawing
    // The reference is already in model space here, so the attribute can receive a database id of
    // its own, checked just below.
    OdDbObjectId aid = ref->appendAttribute(att);
    ASSERT_FALSE(aid.isNull());
    EXPECT_EQ(aid, att->objectId());
    att->close();
    EXPECT_EQ(ref->attributeIds().size(), 1u);
    // Holding an attribute gives the reference an end marker, which the erase at the end must also
    // remove.
    EXPECT_FALSE(ref->seqendId().isNull());
    OdGeExtents3d e;
    ASSERT_EQ(ref->getGeomExtents(e), eOk);
    // The block's line ends at (1,0,0); the quarter turn takes it to (0,1,0) and the insertion
    // point to (10,1,0), so the top of the box is y = 1.
    EXPECT_NEAR(e.maxPoint().y, 1, kTol);
    OdGiRecordingWorldDraw wd;
    wd.drawEntity(ref.get());
    ASSERT_EQ(wd.primitives().size(), 1u); // the attribute definition is not drawn
    near3(wd.primitives()[0].points[1], {10, 1, 0});
    // Erasing the reference erases its attributes and end marker.
    ASSERT_EQ(ref->erase(), eOk);
    // The attribute was closed earlier and is not erased directly; its id must show as erased
    // because its owner was.
    EXPECT_TRUE(att->objectId().isErased());
    EXPECT_TRUE(ref->seqendId().isErased());
    ref->close();
    (void)rid;
}

} // namespace
