/*
 * Builds samples of many entity kinds in a drawing database and checks how they write, read,
 * clone, explode and transform. The Kinds fixture supplies the database; its append puts an entity
 * into a block, and roundTrip sends one through DXF groups and, when it owns nothing, through the
 * binary form too. Filer output is a linked list of resbuf groups, which the tests walk by group
 * code. Order matters within a test: an object is closed before it is opened again through its id,
 * and changes are made while it is still open. The last three tests do without the fixture and
 * cover object sizes, cloning between two databases, and picture sizes read from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"

namespace {

// Googletest constructs a new fixture for each test, so no test sees the blocks, layers or
// dictionaries of another. Expected values such as the block name "*D1" depend on that fresh
// start.
struct Kinds : ::testing::Test {
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    // A null block id means model space. Only the block record is closed here: e stays open, so
    // the caller can go on changing it and must close it. The checks are EXPECT because a
    // googletest ASSERT cannot be used in a function that returns a value.
    OdDbObjectId append(OdDbEntity* e, OdDbObjectId block = OdDbObjectId())
    {
        OdDbBlockTableRecord* b = nullptr;
        EXPECT_EQ(odOpenObject(b, block.isNull() ? db->getModelSpaceId() : block, OdDb::kForWrite), eOk);
        OdDbObjectId id;
        EXPECT_EQ(b->appendOdDbEntity(id, e), eOk);
        b->close();
        return id;
    }
    // Entity list out, into a fresh object of the same class, out again: same groups.
    void roundTrip(OdDbEntity* e)
    {
        // takeList hands the groups over to this function, so list is released by hand below,
        // while the groups of w2 are only borrowed through list().
        OdDbResbufDxfFiler w(db.get(), OdDb::kBagFiler);
        e->dxfOutFields(&w);
        resbuf* list = w.takeList();
        OdRxObjectPtr fresh = e->isA()->create();
        // f is a plain pointer into the object that fresh holds, so fresh has to stay in scope as
        // long as f is used.
        auto* f = OdDbEntity::cast(fresh.get()).get();
        // An ASSERT that fails in this helper returns from the helper only; the calling test
        // carries on with its next statement.
        ASSERT_NE(f, nullptr);
        OdDbResbufDxfFiler r(db.get(), OdDb::kBagFiler);
        r.setReadList(list);
        ASSERT_EQ(f->dxfInFields(&r), eOk);
        OdDbResbufDxfFiler w2(db.get(), OdDb::kBagFiler);
        f->dxfOutFields(&w2);
        const resbuf* a = list;
        const resbuf* b = w2.list();
        int n = 0;
        // The walk stops at the end of the shorter list, and the two null checks after it catch a
        // group that is missing or extra at the tail. Group codes must agree in order; values are
        // compared for reals only, so a changed string or integer with the same code passes here.
        for (; a && b; a = a->rbnext, b = b->rbnext, ++n) {
            ASSERT_EQ(a->restype, b->restype) << "group " << n;
            if (odGroupValueKind(a->restype) == kRbReal) {
                EXPECT_DOUBLE_EQ(a->resval.rreal, b->resval.rreal);
            }
        }
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        // Released only after the walk, since both the reader r and the pointer a go through these
        // same nodes.
        odutRelRb(list);
        // And through the binary filer (a copy does not share its owner's sub-entities).
        OdDbObjectPtr c = e->clone();
        ASSERT_FALSE(c.isNull());
        OdDbObjectIdArray owned;
        e->getOwnedIds(owned);
        // Entities that own others, such as a polyline with vertices, leave here and are checked
        // by their DXF groups alone.
        if (!owned.empty()) return;
        OdDbMemDwgFiler x(db.get()), y(db.get());
        e->dwgOutFields(&x);
        // The buffers are compared whole, so the clone gets the same owner as the source before it
        // is written.
        c->setOwnerId(e->ownerId());
        c->dwgOutFields(&y);
        EXPECT_EQ(x.buffer(), y.buffer());
    }
};

TEST_F(Kinds, FaceSolidRayXlineMText)
{
    OdDbFacePtr f = OdDbFace::createObject();
    f->setVertexAt(0, {0, 0, 0});
    f->setVertexAt(1, {1, 0, 0});
    // Corners 2 and 3 coincide, which makes the face a triangle.
    f->setVertexAt(2, {1, 1, 1});
    f->setVertexAt(3, {1, 1, 1});
    EXPECT_EQ(f->makeEdgeInvisibleAt(1), eOk);
    // A face has edges 0 to 3, so index 7 is refused with an error.
    EXPECT_EQ(f->makeEdgeInvisibleAt(7), eInvalidIndex);
    EXPECT_FALSE(f->isEdgeVisibleAt(1));
    roundTrip(f);
    OdDbSolidPtr s = OdDbSolid::createObject();
    s->setPointAt(1, {2, 0, 0});
    s->setPointAt(2, {0, 2, 0});
    s->setPointAt(3, {2, 2, 0});
    roundTrip(s);
    OdDbXlinePtr x = OdDbXline::createObject();
    // The direction is normalised on the way in: a length of 3 along y is stored as 1.
    x->setUnitDir({0, 3, 0});
    EXPECT_NEAR(x->unitDir().y, 1, 1e-12);
    roundTrip(x);
    OdDbMTextPtr m = OdDbMText::createObject();
    std::string longText(600, 'a');
    // The contents mix a font override in braces, a paragraph break and a long tail, 25 + 600 =
    // 625 characters in all. text() drops the font code and turns the break into a newline, so its
    // first 14 characters are "Primo", the newline and "Secondo ".
    m->setContents("{\\fArial;Primo}\\PSecondo " + longText);
    m->setRotation(OdaPI / 2);
    EXPECT_NEAR(m->rotation(), OdaPI / 2, 1e-12);
    EXPECT_EQ(m->text().substr(0, 14), "Primo\nSecondo ");
    roundTrip(m);
    // A file carries long contents in 250-byte pieces, the last in group 1.
    OdDbResbufDxfFiler w(db.get(), OdDb::kFileFiler);
    m->dxfOutFields(&w);
    int threes = 0;
    std::string joined;
    for (const resbuf* p = w.list(); p; p = p->rbnext)
        if (p->restype == 3 || p->restype == 1) {
            threes += p->restype == 3;
            joined += p->resval.rstring;
        }
    // 625 characters split into 250 + 250 + 125: two pieces in group 3 and the rest in group 1.
    // Joined in list order they must give the contents back exactly.
    EXPECT_EQ(threes, 2);
    EXPECT_EQ(joined, m->contents());
    auto back = OdDbMText::createObject();
    OdDbResbufDxfFiler r(db.get(), OdDb::kFileFiler);
    // The reader borrows the list that w still holds, so w must outlive the read.
    r.setReadList(w.list());
    ASSERT_EQ(back->dxfInFields(&r), eOk);
    EXPECT_EQ(back->contents(), m->contents());
}

TEST_F(Kinds, PolylinesOwnVerticesAndSeqend)
{
    OdDb2dPolylinePtr p = OdDb2dPolyline::createObject();
    OdDbObjectId pid = append(p);
    for (auto pt : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0)}) {
        OdDb2dVertexPtr v = OdDb2dVertex::createObject();
        v->setPosition(pt);
        OdDbObjectId vid;
        ASSERT_EQ(p->appendVertex(vid, v), eOk);
        v->close();
    }
    {
        // The vertices were closed after appending, so the first is opened again through its id.
        // Its bulge shapes the segment that starts at it, from (0,0) to (2,0).
        OdDb2dVertex* v0 = nullptr;
        ASSERT_EQ(odOpenObject(v0, p->vertexIds()[0], OdDb::kForWrite), eOk);
        v0->setBulge(1);
        v0->close();
    }
    p->setElevation(5);
    EXPECT_EQ(p->vertexIds().size(), 3u);
    EXPECT_FALSE(p->seqendId().isNull());
    OdGeExtents3d e;
    ASSERT_EQ(p->getGeomExtents(e), eOk);
    // Bulge 1 is a half circle, here with centre (1,0) and radius 1. A positive bulge runs
    // counterclockwise, so the arc dips below the chord to y = -1, which the vertices alone would
    // not show.
    EXPECT_NEAR(e.minPoint().y, -1, 1e-9);
    EXPECT_NEAR(e.minPoint().z, 5, 1e-9);
    std::vector<OdDbEntityPtr> pieces;
    ASSERT_EQ(p->explode(pieces), eOk);
    // Three vertices of an open polyline give two segments: the bulged one becomes an arc and
    // comes first.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(OdDbArc::cast(pieces[0].get()).isNull());
    ASSERT_EQ(p->transformBy(OdGeMatrix3d::translation({0, 0, 1})), eOk);
    // Moving the polyline by 1 along z has to show in its elevation: 5 + 1 = 6.
    EXPECT_NEAR(p->elevation(), 6, 1e-9);
    roundTrip(p);
    p->close();

    // A polyface mesh: two triangles over four vertices, one edge hidden.
    OdDbPolyFaceMeshPtr m = OdDbPolyFaceMesh::createObject();
    append(m);
    for (auto pt : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)}) {
        OdDbPolyFaceMeshVertexPtr v = OdDbPolyFaceMeshVertex::createObject();
        v->setPosition(pt);
        OdDbObjectId vid;
        m->appendVertex(vid, v);
        v->close();
    }
    // Face records number the mesh vertices from 1, and a negative number hides the edge that
    // starts at that corner. In {1, 2, -3} the third corner is negative, so edge 2 of the first
    // exploded face is hidden and edge 0 stays visible.
    for (auto face : {std::array<int16_t, 3>{1, 2, -3}, std::array<int16_t, 3>{1, 3, 4}}) {
        OdDbFaceRecordPtr fr = OdDbFaceRecord::createObject();
        for (int i = 0; i < 3; ++i) fr->setVertexAt(i, face[i]);
        OdDbObjectId fid;
        m->appendVertex(fid, fr);
        fr->close();
    }
    // Vertices and face records both go in through appendVertex, yet they are counted apart: 4 and
    // 2.
    EXPECT_EQ(m->numVertices(), 4);
    EXPECT_EQ(m->numFaces(), 2);
    pieces.clear();
    ASSERT_EQ(m->explode(pieces), eOk);
    ASSERT_EQ(pieces.size(), 2u);
    auto* f0 = static_cast<OdDbFace*>(pieces[0].get());
    EXPECT_FALSE(f0->isEdgeVisibleAt(2));
    EXPECT_TRUE(f0->isEdgeVisibleAt(0));
    roundTrip(m);
    m->close();
    // Erasing the polyline erases what it owns.
    OdDbObjectPointer<OdDb2dPolyline> pp(pid, OdDb::kForWrite);
    ASSERT_EQ(pp->erase(), eOk);
    for (auto& id : pp->vertexIds()) EXPECT_TRUE(id.isErased());
}

TEST_F(Kinds, HatchLoopsPatternAndSeeds)
{
    OdDbHatchPtr h = OdDbHatch::createObject();
    ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
    EXPECT_FALSE(h->isSolidFill());
    ASSERT_EQ(h->patternLines().size(), 1u);
    EXPECT_NEAR(h->patternLines()[0].angle, OdaPI / 4, 1e-12);
    ASSERT_EQ(h->setPatternScale(2), eOk);
    // ANSI31 has one family of lines at 45 degrees, 3.175 apart at scale 1, so scale 2 gives 6.35.
    // A scale of 0 is refused.
    EXPECT_NEAR(h->patternLines()[0].offset.length(), 6.35, 1e-9);
    EXPECT_EQ(h->setPatternScale(0), eInvalidInput);
    h->setAssociative(true);
    // The last argument holds one bulge per vertex. The 0.5 belongs to the side from (10,0) to
    // (10,10) and pushes its middle out by 0.5 * 5 = 2.5, to x = 12.5.
    ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 0.5, 0, 0}), eOk);
    OdDbHatch::Edge line, arc;
    line.type = OdDbHatch::kLine;
    line.a = {2, 2};
    line.b = {4, 2};
    arc.type = OdDbHatch::kCirArc;
    arc.a = {3, 2};
    arc.radius = 1;
    arc.start = 0;
    // Edge angles are in radians. The arc runs from (4,2) over the top to (2,2), where the line
    // began, so the two edges close the loop.
    arc.end = OdaPI;
    ASSERT_EQ(h->appendLoop(OdDbHatch::kDefault, {line, arc}), eOk);
    h->appendSeedPoint({5, 5});
    EXPECT_EQ(h->numLoops(), 2);
    OdGeExtents3d e;
    ASSERT_EQ(h->getGeomExtents(e), eOk);
    EXPECT_GT(e.maxPoint().x, 10); // the bulged side bows out
    append(h);
    roundTrip(h);
    // The DXF file layout carries degrees in pattern lines and edges.
    OdDbResbufDxfFiler w(db.get(), OdDb::kBagFiler);
    h->dxfOutFields(&w);
    // Starting at -1 makes a missing group fail the check instead of passing for a count of zero.
    int loops = -1, seeds = -1;
    for (const resbuf* p = w.list(); p; p = p->rbnext) {
        if (p->restype == 91) loops = p->resval.rlong;
        if (p->restype == 98) seeds = p->resval.rlong;
    }
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(seeds, 1);
    ASSERT_EQ(h->transformBy(OdGeMatrix3d::rotation(OdaPI / 2, OdGeVector3d::kZAxis)), eOk);
    // Rotating the hatch turns the pattern as well as the loops: the angle goes from 0 to 90
    // degrees, and the vertex (10,0) lands on (0,10).
    EXPECT_NEAR(h->patternAngle(), OdaPI / 2, 1e-12);
    std::vector<OdGePoint2d> pts;
    std::vector<double> b;
    ASSERT_EQ(h->getLoopAt(0, pts, b), eOk);
    EXPECT_NEAR(pts[1].x, 0, 1e-9);
    EXPECT_NEAR(pts[1].y, 10, 1e-9);
    // Points and bulges exist only for a loop given as a polyline. Loop 1 was built from edges, so
    // it answers with a different error than an index past the end.
    EXPECT_EQ(h->getLoopAt(1, pts, b), eNotApplicable);
    EXPECT_EQ(h->getLoopAt(5, pts, b), eInvalidIndex);
    h->close();
}

TEST_F(Kinds, DimensionWithItsBlock)
{
    OdDbBlockTable* bt = nullptr;
    ASSERT_EQ(odOpenObject(bt, db->getBlockTableId(), OdDb::kForWrite), eOk);
    OdDbBlockTableRecordPtr blk = OdDbBlockTableRecord::createObject();
    // The anonymous name takes the next free number, so in this new database it becomes "*D1", as
    // the group 2 check expects.
    blk->setName(db->nextAnonymousBlockName("*D"));
    OdDbObjectId bid;
    ASSERT_EQ(bt->add(blk, &bid), eOk);
    bt->close();
    OdDbLinePtr l = OdDbLine::createObject();
    l->setStartPoint({0, 5, 0});
    l->setEndPoint({10, 5, 0});
    // This line is the picture of the dimension. It is drawn at y = 5, the height of the dimension
    // line, which is also the top of the extents checked further on.
    blk->appendOdDbEntity(l);
    l->close();
    blk->close();
    OdDbRotatedDimensionPtr d = OdDbRotatedDimension::createObject();
    EXPECT_EQ(d->dimType(), 0);
    d->setDimBlockId(bid);
    d->setXLine1Point({0, 0, 0});
    d->setXLine2Point({10, 0, 0});
    d->setDimLinePoint({10, 5, 0});
    // The measurement is set by hand to the distance between the two extension line points, 10 - 0
    // = 10.
    d->setMeasurement(10);
    d->setDimensionStyle(db->getDimStyleStandardId());
    append(d);
    EXPECT_TRUE(d->isKindOf(OdDbDimension::desc()));
    roundTrip(d);
    OdGeExtents3d e;
    ASSERT_EQ(d->getGeomExtents(e), eOk);
    EXPECT_NEAR(e.maxPoint().y, 5, 1e-9);
    OdDbResbufDxfFiler w(db.get(), OdDb::kBagFiler);
    d->dxfOutFields(&w);
    std::vector<std::string> markers;
    std::string block;
    for (const resbuf* p = w.list(); p; p = p->rbnext) {
        if (p->restype == 100) markers.push_back(p->resval.rstring);
        if (p->restype == 2) block = p->resval.rstring;
    }
    // A reader of the format relies on the order of these subclass markers, from the general to
    // the specific, so the whole sequence is compared and not just its members.
    EXPECT_EQ(markers, (std::vector<std::string>{"AcDbEntity", "AcDbDimension", "AcDbAlignedDimension",
                                                 "AcDbRotatedDimension"}));
    EXPECT_EQ(block, "*D1");
    ASSERT_EQ(d->transformBy(OdGeMatrix3d::translation({0, 1, 0})), eOk);
    EXPECT_NEAR(d->xLine1Point().y, 1, 1e-12);
    d->close();
    // The block's line moved with it.
    OdDbObjectPointer<OdDbBlockTableRecord> b(bid, OdDb::kForRead);
    OdDbObjectPointer<OdDbLine> bl(b->entityIds()[0], OdDb::kForRead);
    EXPECT_NEAR(bl->startPoint().y, 6, 1e-12);
}

TEST_F(Kinds, ImageViewportLeaderAndBodies)
{
    OdDbRasterImageDefPtr def = OdDbRasterImageDef::createObject();
    EXPECT_EQ(def->setSourceFileName("/nonexistent/file.png"), eInvalidInput);
    // With no picture file to read, the size is given by hand.
    def->setSize(640, 480);
    OdDbObjectId dictId = db->getImageDictionaryId();
    ASSERT_FALSE(dictId.isNull());
    OdDbObjectId defId;
    {
        OdDbObjectPointer<OdDbDictionary> dict(dictId, OdDb::kForWrite);
        ASSERT_EQ(dict->setAt("PIANTA", def, defId), eOk);
        def->close();
    }
    // Asking with false returns the dictionary that the first call gave.
    EXPECT_EQ(db->getImageDictionaryId(false), dictId);
    OdDbRasterImagePtr img = OdDbRasterImage::createObject();
    ASSERT_EQ(img->setImageDefId(defId), eOk);
    ASSERT_EQ(img->setOrientation({0, 0, 0}, {64, 0, 0}, {0, 48, 0}), eOk);
    // Parallel u and v vectors span no area, so they are refused and the earlier orientation
    // stays. The extents below confirm it: the width of 64 scaled by 2 gives 128.
    EXPECT_EQ(img->setOrientation({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), eInvalidInput);
    ASSERT_EQ(img->transformBy(OdGeMatrix3d::scaling(2)), eOk);
    OdGeExtents3d e;
    img->getGeomExtents(e);
    EXPECT_NEAR(e.maxPoint().x, 128, 1e-9);
    append(img);
    roundTrip(img);
    img->close();

    OdDbViewportPtr vp = OdDbViewport::createObject();
    vp->setHeight(100);
    ASSERT_EQ(vp->setCustomScale(0.01), eOk);
    // The view height is the paper height divided by the scale: 100 / 0.01 = 10000. A negative
    // scale is refused.
    EXPECT_NEAR(vp->viewHeight(), 10000, 1e-9);
    EXPECT_EQ(vp->setCustomScale(-1), eInvalidInput);
    OdDbObjectId layer = db->getOrCreateLayer("NASCOSTO");
    // The same layer passed twice is stored once.
    vp->freezeLayersInViewport({layer, layer});
    EXPECT_EQ(vp->frozenLayers().size(), 1u);
    EXPECT_TRUE(vp->isLayerFrozenInViewport(layer));
    // The viewport goes into the paper space block, and the group 67 check below depends on that
    // owner.
    append(vp, db->getPaperSpaceId());
    roundTrip(vp);
    // Paper space entities say so in files.
    OdDbResbufDxfFiler w(db.get(), OdDb::kFileFiler);
    vp->dxfOutFields(&w);
    bool ps = false;
    for (const resbuf* p = w.list(); p; p = p->rbnext) ps |= p->restype == 67 && p->resval.rint == 1;
    EXPECT_TRUE(ps);
    vp->thawLayersInViewport({layer});
    EXPECT_FALSE(vp->isLayerFrozenInViewport(layer));
    vp->close();

    OdDbLeaderPtr ld = OdDbLeader::createObject();
    ld->appendVertex({0, 0, 0});
    ld->appendVertex({5, 5, 0});
    ld->setDimensionStyle(db->getDimStyleStandardId());
    append(ld);
    roundTrip(ld);
    ld->close();

    OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    solid->setAcisData({"21200 115 2 26", std::string(400, 'x')});
    std::vector<OdDbEntityPtr> pieces;
    // The explode reads the data: these lines are no body.
    EXPECT_EQ(solid->explode(pieces), eInvalidInput);
    // Moving or scaling a body needs a modeler, so the call reports that there is none. The stored
    // text is carried through files as it is, and the 400-character line checks that a long one
    // comes back whole.
    EXPECT_EQ(solid->transformBy(OdGeMatrix3d::scaling(2)), eNoModeler);
    append(solid);
    roundTrip(solid);
    OdDbResbufDxfFiler sw(db.get(), OdDb::kFileFiler);
    solid->dxfOutFields(&sw);
    auto back = OdDb3dSolid::createObject();
    OdDbResbufDxfFiler sr(db.get(), OdDb::kFileFiler);
    sr.setReadList(sw.list());
    ASSERT_EQ(back->dxfInFields(&sr), eOk);
    EXPECT_EQ(back->acisData(), solid->acisData());
    solid->close();
}

TEST_F(Kinds, DeepCloneIntoBlockKeepsAttributes)
{
    OdDbBlockTable* bt = nullptr;
    ASSERT_EQ(odOpenObject(bt, db->getBlockTableId(), OdDb::kForWrite), eOk);
    OdDbBlockTableRecordPtr blk = OdDbBlockTableRecord::createObject();
    blk->setName("*U1");
    OdDbObjectId bid;
    ASSERT_EQ(bt->add(blk, &bid), eOk);
    blk->close();
    bt->close();
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(bid);
    OdDbObjectId rid = append(ref);
    OdDbAttributePtr att = OdDbAttribute::createObject();
    att->setTag("TAG3DI");
    att->setTextString("MURO");
    ref->appendAttribute(att);
    att->close();
    ref->close();
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectId lid = append(l);
    l->close();

    OdDbObjectIdArray out;
    // The new ids come back in the order of the sources, so out[0] is the reference and out[1] the
    // line. Both sources were closed before the call.
    ASSERT_EQ(odDbDeepCloneInto({rid, lid}, bid, &out), eOk);
    ASSERT_EQ(out.size(), 2u);
    OdDbObjectPointer<OdDbBlockReference> c(out[0], OdDb::kForRead);
    ASSERT_EQ(c.openStatus(), eOk);
    EXPECT_EQ(c->ownerId(), bid);
    ASSERT_EQ(c->attributeIds().size(), 1u);
    // The attribute must be a new object owned by the cloned reference, not a shared link to the
    // original. It belongs to the reference and not to the block, so the block lists just two
    // entities at the end.
    EXPECT_NE(c->attributeIds()[0], att->objectId());
    OdDbObjectPointer<OdDbAttribute> ca(c->attributeIds()[0], OdDb::kForRead);
    EXPECT_EQ(ca->tag(), "TAG3DI");
    EXPECT_EQ(ca->ownerId(), out[0]);
    EXPECT_FALSE(c->seqendId().isNull());
    OdDbObjectPointer<OdDbBlockTableRecord> b(bid, OdDb::kForRead);
    EXPECT_EQ(b->entityIds().size(), 2u);
}

TEST(KindsMemory, SmallLineLayout)
{
    // A million lines must stay lean: the object itself well under 200 bytes.
    EXPECT_LE(sizeof(OdDbLine), 112u);
    EXPECT_LE(sizeof(OdDbStub), 24u);
}

} // namespace

namespace {
// Ids belong to one database, so a clone cannot keep those of its source. Layers, blocks and text
// styles are matched by name in the target, and brought over when the name is not there yet.
TEST(DeepClone, IntoAnotherDatabaseBringsBlocksAndLayersByName)
{
    OdDbDatabasePtr src = OdDbDatabase::createObject();
    OdDbDatabasePtr dst = OdDbDatabase::createObject();
    OdDbObjectId muri = src->getOrCreateLayer("MURI");
    OdDbObjectId bid;
    {
        OdDbObjectPointer<OdDbBlockTable> bt(src->getBlockTableId(), OdDb::kForWrite);
        OdDbBlockTableRecordPtr blk = OdDbBlockTableRecord::createObject();
        blk->setName("FINESTRA");
        bt->add(blk, &bid);
        auto l = OdDbLine::createObject();
        l->setEndPoint({1, 0, 0});
        l->setLayer(muri);
        blk->appendOdDbEntity(l);
        l->close();
        blk->close();
    }
    OdDbObjectId rid, tid;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(src->getModelSpaceId(), OdDb::kForWrite);
        auto ref = OdDbBlockReference::createObject();
        ref->setBlockTableRecord(bid);
        ref->setLayer(muri);
        ms->appendOdDbEntity(rid, ref);
        ref->close();
        auto t = OdDbText::createObject();
        t->setTextStyle(src->getTextStyleStandardId());
        ms->appendOdDbEntity(tid, t);
        t->close();
    }
    OdDbObjectIdArray out;
    // Only the reference and the text are passed in. The block FINESTRA comes along because the
    // reference needs it, and the layer MURI because the reference and the line inside the block
    // use it.
    ASSERT_EQ(odDbDeepCloneInto({rid, tid}, dst->getModelSpaceId(), &out), eOk);
    ASSERT_EQ(out.size(), 2u);
    OdDbObjectPointer<OdDbBlockReference> r(out[0], OdDb::kForRead);
    EXPECT_EQ(r->layer(), "MURI");
    // The name alone would also match if the id still pointed into the source, so the database
    // behind the id is checked too.
    EXPECT_EQ(r->layerId().database(), dst.get());
    OdDbObjectId newBlock = dst->getBlockId("FINESTRA");
    ASSERT_FALSE(newBlock.isNull());
    EXPECT_EQ(r->blockTableRecord(), newBlock);
    OdDbObjectPointer<OdDbBlockTableRecord> nb(newBlock, OdDb::kForRead);
    ASSERT_EQ(nb->entityIds().size(), 1u);
    OdDbObjectPointer<OdDbLine> nl(nb->entityIds()[0], OdDb::kForRead);
    EXPECT_EQ(nl->layerId(), dst->getLayerId("MURI"));
    OdDbObjectPointer<OdDbText> t(out[1], OdDb::kForRead);
    // The standard text style exists in both databases, so the text is tied to the one already in
    // the target.
    EXPECT_EQ(t->textStyle(), dst->getTextStyleStandardId());
    // Only the one definition was brought over.
    OdDbObjectPointer<OdDbBlockTable> bt(dst->getBlockTableId(), OdDb::kForRead);
    // Model space, paper space and FINESTRA make three.
    EXPECT_EQ(bt->numRecords(), 3u);
}
} // namespace

namespace {
TEST(Images, DefinitionReadsPictureSizes)
{
    const std::string dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    // A PNG header of 640 x 480 and a BMP header of 3 x 2 are enough to tell the sizes.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 13, 10, 26,  10, 0, 0, 0,   13, 'I',
                                 'H',  'D', 'R', 0,   0,  2,  128, 0,  0, 1, 224, 8,  2};
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the definition reads it.
    std::ofstream(dir + "/p.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    // Bytes without an initializer are zero, so only the low byte of each size has to be set.
    unsigned char bmp[54] = {'B', 'M'};
    bmp[18] = 3;
    bmp[22] = 2;
    std::ofstream(dir + "/p.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    OdDbRasterImageDefPtr d = OdDbRasterImageDef::createObject();
    ASSERT_EQ(d->setSourceFileName(dir + "/p.png"), eOk);
    EXPECT_EQ(d->size().x, 640);
    EXPECT_EQ(d->size().y, 480);
    EXPECT_TRUE(d->isLoaded());
    ASSERT_EQ(d->setSourceFileName(dir + "/p.bmp"), eOk);
    EXPECT_EQ(d->size().x, 3);
    EXPECT_EQ(d->size().y, 2);
    EXPECT_EQ(d->setSourceFileName(dir + "/missing.jpg"), eInvalidInput);
    // A failed call leaves the definition on the last file that loaded.
    EXPECT_EQ(d->sourceFileName(), dir + "/p.bmp");
}
} // namespace
