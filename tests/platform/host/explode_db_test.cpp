// EXPLODE keeps what its pieces inherit: layer, colour and linetype for every kind that explodes,
// thickness and normal where the kind has them.
#include <functional>
#include <set>
#include <utility>

#include "db_fixture.h"

namespace {

// Explodes one entity of each kind through gcedCommand and compares the pieces with the properties
// of the original. SetUp makes the layer and linetype that dress() puts on the entity, a case's
// make function appends that entity to model space and returns its id, and the test then sends the
// command. Pieces are found by difference: the ids in model space after the command, less those
// taken just before it. The cases share one drawing, so pieces of earlier cases stay there and
// drop out of that difference.
const OdGeVector3d kTilted = OdGeVector3d(0, 0.6, 0.8);

class ExplodeTest : public DbHostTest {
public:
    void SetUp() override
    {
        DbHostTest::SetUp();
        // New makes the layer without making it current, so a piece that merely took the current
        // layer would fail the layer check.
        ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_N", RTSTR, "PEZZI", RTSTR, "", RTNONE), RTNORM);
        layer = db()->getLayerId("PEZZI");
        OdDbObjectPointer<OdDbLinetypeTable> lts(db()->getLinetypeTableId(), OdDb::kForWrite);
        auto lt = OdDbLinetypeTableRecord::createObject();
        lt->setName("TRATTEGGIO");
        // add() gives the id that dress() and the checks use; the record is closed afterwards so
        // that the command can open it.
        ASSERT_EQ(lts->add(lt.get(), &linetype), eOk);
        lt->close();
    }
    // A null block id means model space. The block is open for write only during this call; the
    // caller still holds the entity open and has to close it.
    OdDbObjectId append(OdDbEntity* e, const OdDbObjectId& block = OdDbObjectId())
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(block.isNull() ? db()->getModelSpaceId() : block, OdDb::kForWrite);
        OdDbObjectId id;
        EXPECT_EQ(b->appendOdDbEntity(id, e), eOk);
        return id;
    }
    // The entity carries the properties the pieces must keep.
    void dress(OdDbEntity* e)
    {
        e->setLayer(layer);
        e->setColorIndex(3);
        e->setLinetype(linetype);
    }
    // A block of a line and an arc on layer 0 with BYBLOCK colour and linetype.
    OdDbObjectId block(const char* name)
    {
        OdDbObjectPointer<OdDbBlockTable> bt(db()->getBlockTableId(), OdDb::kForWrite);
        auto rec = OdDbBlockTableRecord::createObject();
        rec->setName(name);
        OdDbObjectId id;
        EXPECT_EQ(bt->add(rec.get(), &id), eOk);
        // The record and the table are closed before the entities are added, because append()
        // opens the same record again by its id for write.
        rec->close();
        bt.close();
        auto l = OdDbLine::createObject();
        l->setStartPoint({0, 0, 0});
        l->setEndPoint({4, 0, 0});
        l->setThickness(2.5);
        auto a = OdDbArc::createObject();
        a->set({0, 0, 0}, OdGeVector3d::kZAxis, 2, 0, 1.5);
        a->setThickness(2.5);
        for (OdDbEntity* e : {static_cast<OdDbEntity*>(l.get()), static_cast<OdDbEntity*>(a.get())}) {
            // Colour 0 is BYBLOCK, so the pieces come out with colour 3 only if the explosion
            // resolves it against the entity that shows the block. The linetype set next works the
            // same way.
            e->setColorIndex(0);
            e->setLinetype(db()->getLinetypeByBlockId());
            append(e, id);
            e->close();
        }
        return id;
    }
    std::set<OdDbObjectId> modelSpace()
    {
        // The id list may still hold erased entities, such as the originals of earlier cases, so
        // these are left out.
        std::set<OdDbObjectId> ids;
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db()->getModelSpaceId(), OdDb::kForRead);
        for (const OdDbObjectId& id : ms->entityIds())
            if (!id.isErased()) ids.insert(id);
        return ids;
    }
    OdDbObjectId layer, linetype;
};

// Vertices of a kind appended to a polyline; the first one's bulge given.
template <class Vertex>
void addVertices(OdDb2dPolyline* p, std::initializer_list<OdGePoint3d> points, double firstBulge = 0)
{
    double bulge = firstBulge;
    for (const OdGePoint3d& pt : points) {
        auto v = Vertex::createObject();
        v->setPosition(pt);
        // The exchange hands out the first bulge once and zero from then on: with 0.5 and three
        // points the vertices get 0.5, 0 and 0.
        v->setBulge(std::exchange(bulge, 0.0));
        OdDbObjectId vid;
        EXPECT_EQ(p->appendVertex(vid, v.get()), eOk);
        v->close();
    }
}

// make() must leave the entity closed, otherwise the command could not open it for write.
struct ExplodeCase {
    const char* kind;
    std::function<OdDbObjectId(ExplodeTest&)> make;
    size_t pieces;
    bool planar; // the pieces keep thickness 2.5 and the tilted normal
};

TEST_F(ExplodeTest, PiecesKeepLayerColourLinetypeThicknessAndNormal)
{
    const ExplodeCase cases[] = {
        {"LWPOLYLINE",
         [](ExplodeTest& t) {
             auto p = OdDbPolyline::createObject();
             // The bulge turns the first segment into an arc and the second stays straight, so the
             // open polyline gives two pieces, one of each type that the planar check knows.
             p->addVertexAt(0, {0, 0}, 0.5);
             p->addVertexAt(1, {4, 0});
             p->addVertexAt(2, {4, 3});
             p->setElevation(1);
             p->setNormal(kTilted);
             p->setThickness(2.5);
             t.dress(p.get());
             OdDbObjectId id = t.append(p.get());
             p->close();
             return id;
         },
         2, true},
        {"POLYLINE 2-D",
         [](ExplodeTest& t) {
             auto p = OdDb2dPolyline::createObject();
             p->setElevation(1);
             p->setNormal(kTilted);
             p->setThickness(2.5);
             t.dress(p.get());
             OdDbObjectId id = t.append(p.get());
             addVertices<OdDb2dVertex>(p.get(), {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, 0.5);
             p->close();
             return id;
         },
         2, true},
        {"POLYLINE 3-D",
         [](ExplodeTest& t) {
             auto p = OdDb3dPolyline::createObject();
             t.dress(p.get());
             OdDbObjectId id = t.append(p.get());
             // The vertices lie at different heights. A 3-D polyline has no thickness or normal to
             // pass on, hence the false below.
             addVertices<OdDb3dPolylineVertex>(p.get(), {{0, 0, 0}, {4, 0, 1}, {4, 3, 2}});
             p->close();
             return id;
         },
         2, false},
        {"POLYLINE polyface mesh",
         [](ExplodeTest& t) {
             auto m = OdDbPolyFaceMesh::createObject();
             t.dress(m.get());
             OdDbObjectId id = t.append(m.get());
             addVertices<OdDbPolyFaceMeshVertex>(m.get(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
             auto f = OdDbFaceRecord::createObject();
             // Face records count the mesh's vertices from 1, so the loop stores 1, 2 and 3. The
             // fourth corner is not set, which makes a triangle and one piece.
             for (int i = 0; i < 3; ++i) f->setVertexAt(i, static_cast<int16_t>(i + 1));
             OdDbObjectId fid;
             m->appendVertex(fid, f.get());
             f->close();
             m->close();
             return id;
         },
         1, false},
        {"INSERT",
         [](ExplodeTest& t) {
             auto r = OdDbBlockReference::createObject();
             r->setBlockTableRecord(t.block("PEZZO"));
             r->setPosition({5, 5, 0});
             // The block's line and arc have the Z axis as normal; placing them with the
             // reference's normal must tilt them to kTilted. The scale stays 1, so thickness 2.5
             // is expected unchanged.
             r->setNormal(kTilted);
             t.dress(r.get());
             OdDbObjectId id = t.append(r.get());
             r->close();
             return id;
         },
         2, true},
        {"DIMENSION",
         [](ExplodeTest& t) {
             auto d = OdDbAlignedDimension::createObject();
             d->setDimBlockId(t.block("*D1"));
             t.dress(d.get());
             OdDbObjectId id = t.append(d.get());
             d->close();
             return id;
         },
         2, false},
    };
    for (const ExplodeCase& c : cases) {
        SCOPED_TRACE(c.kind);
        OdDbObjectId id = c.make(*this);
        // Taken after make(), so the original is in the set and cannot be mistaken for a piece.
        std::set<OdDbObjectId> before = modelSpace();
        ads_name n;
        gchIdToName(id, n);
        ASSERT_EQ(gcedCommand(RTSTR, "_EXPLODE", RTENAME, n, RTSTR, "", RTNONE), RTNORM);
        EXPECT_TRUE(id.isErased());
        size_t pieces = 0;
        for (const OdDbObjectId& pid : modelSpace()) {
            if (before.count(pid)) continue;
            ++pieces;
            OdDbObjectPointer<OdDbEntity> e(pid, OdDb::kForRead);
            ASSERT_TRUE(e.object());
            SCOPED_TRACE(e->isA()->name());
            EXPECT_EQ(e->layerId(), layer);
            EXPECT_EQ(e->colorIndex(), 3);
            EXPECT_EQ(e->linetypeId(), linetype);
            if (!c.planar) continue;
            double thickness = 0;
            OdGeVector3d normal;
            // The pointer from the cast is used after its temporary smart pointer is gone; e keeps
            // the entity open meanwhile.
            if (auto* l = OdDbLine::cast(e.object()).get()) {
                thickness = l->thickness();
                normal = l->normal();
            } else if (auto* a = OdDbArc::cast(e.object()).get()) {
                thickness = a->thickness();
                normal = a->normal();
            } else {
                ADD_FAILURE() << "not a line or an arc";
            }
            EXPECT_NEAR(thickness, 2.5, 1e-12);
            EXPECT_TRUE(normal.isEqualTo(kTilted)) << normal.x << "," << normal.y << "," << normal.z;
        }
        // Without this count an explosion that left nothing would pass, since the loop would have
        // had nothing to check.
        EXPECT_EQ(pieces, c.pieces);
    }
}

} // namespace
