// Bad input gives a status, never a crash.
#include <gtest/gtest.h>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

namespace {

// Builds one object of each class under test, none of them in a database. Those with lists or
// strings get a few entries, so that streams cut short end inside counts, points and names; the
// viewport, dictionary and image go in as created.
std::vector<OdDbObjectPtr> samples()
{
    std::vector<OdDbObjectPtr> v;
    auto p = OdDbPolyline::createObject();
    p->addVertexAt(0, {0, 0}, 0.5);
    p->addVertexAt(1, {1, 0});
    v.push_back(p);
    auto h = OdDbHatch::createObject();
    h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {1, 0}, {1, 1}}, {});
    // The second loop is given by edges, the first by vertices, so both forms of loop reach the
    // stream. Four knots over two control points fit a spline of degree 1 (2 + 1 + 1).
    OdDbHatch::Edge e;
    e.type = OdDbHatch::kSpline;
    e.knots = {0, 0, 1, 1};
    e.ctrl = {{0, 0}, {1, 1}};
    h->appendLoop(OdDbHatch::kDefault, {e});
    v.push_back(h);
    auto t = OdDbText::createObject();
    t->setTextString("testo");
    v.push_back(t);
    auto m = OdDbMText::createObject();
    m->setContents("abc");
    v.push_back(m);
    auto l = OdDbLeader::createObject();
    l->appendVertex({1, 2, 3});
    v.push_back(l);
    auto vp = OdDbViewport::createObject();
    v.push_back(vp);
    auto s = OdDb3dSolid::createObject();
    s->setAcisData({"a", "b"});
    v.push_back(s);
    auto d = OdDbDictionary::createObject();
    v.push_back(d);
    auto lay = OdDbLayerTableRecord::createObject();
    lay->m_name = "X";
    v.push_back(lay);
    auto lt = OdDbLinetypeTableRecord::createObject();
    lt->m_name = "DASHED";
    lt->setNumDashes(2);
    v.push_back(lt);
    auto ds = OdDbDimStyleTableRecord::createObject();
    ds->m_name = "D";
    ds->setReal(40, 2);
    v.push_back(ds);
    auto img = OdDbRasterImage::createObject();
    v.push_back(img);
    auto pr = OdDbProxyObject::createObject();
    pr->setOriginalDxfName("X");
    pr->setGroups({OdDbProxyGroup{}});
    v.push_back(pr);
    return v;
}

// Writes each sample whole, then reads back prefixes of that stream and expects a status other
// than eOk from each. The complete stream is not among them, because n stays below bytes.size().
TEST(BadInput, TruncatedBinaryStreamsOfEveryKind)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    for (auto& o : samples()) {
        SCOPED_TRACE(o->isA()->name());
        OdDbMemDwgFiler full(db.get());
        o->dwgOutFields(&full);
        const auto& bytes = full.buffer();
        // Gives about 40 cuts for a long stream and a cut at every byte for a short one: 400 bytes
        // are cut at 0, 10, ... 390, while 30 bytes use step 1, since 30 / 40 is 0.
        size_t step = std::max<size_t>(1, bytes.size() / 40);
        for (size_t n = 0; n < bytes.size(); n += step) {
            OdDbMemDwgFiler cut(db.get());
            cut.buffer().assign(bytes.begin(), bytes.begin() + static_cast<long>(n));
            cut.rewind();
            // A new object of the same class for each cut, so that nothing a failed read left
            // behind can help the next one.
            OdDbObjectPtr fresh = OdDbObject::cast(o->isA()->create().get());
            ASSERT_FALSE(fresh.isNull());
            EXPECT_NE(fresh->dwgInFields(&cut), eOk) << n << " of " << bytes.size();
        }
        // Garbage: large counts are refused, not allocated.
        OdDbMemDwgFiler junk(db.get());
        // 0x7FFFFFF0 is 2147483632, so a 32-bit count read from here asks for over two billion
        // items. The status is not compared below; the test only needs the read to come back.
        for (int i = 0; i < 64; ++i) junk.wrInt32(0x7FFFFFF0);
        junk.rewind();
        OdDbObjectPtr fresh = OdDbObject::cast(o->isA()->create().get());
        fresh->dwgInFields(&junk);
    }
}

// Reads entities from hand-made group lists. The 0 at the end of odutBuildList closes its variable
// arguments, and the test frees each list itself once the read is over.
TEST(BadInput, OddEntityLists)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    // Unknown groups are skipped; a radius alone makes a circle at the origin.
    resbuf* list = odutBuildList(8, "0", 999, "comment", 1, "stray", 40, 1.5, 0);
    auto c = OdDbCircle::createObject();
    OdDbResbufDxfFiler r(db.get(), OdDb::kBagFiler);
    r.setReadList(list);
    EXPECT_EQ(c->dxfInFields(&r), eOk);
    EXPECT_EQ(c->radius(), 1.5);
    odutRelRb(list);
    // A text group whose string is null reads as empty.
    resbuf* bad = odutNewRb(1);
    auto t = OdDbText::createObject();
    OdDbResbufDxfFiler r2(db.get(), OdDb::kBagFiler);
    r2.setReadList(bad);
    EXPECT_EQ(t->dxfInFields(&r2), eOk);
    EXPECT_EQ(t->textString(), "");
    odutRelRb(bad);
    // Hatch loop counts that lie: what is there is read, nothing more.
    resbuf* h = odutBuildList(91, 1000000, 92, 2, 93, 50000, 0);
    // Group 91 announces a million loops and 93 fifty thousand items, but the list stops there.
    // The single 92 opens one loop, hence the count of 1.
    auto hatch = OdDbHatch::createObject();
    OdDbResbufDxfFiler r3(db.get(), OdDb::kBagFiler);
    r3.setReadList(h);
    EXPECT_EQ(hatch->dxfInFields(&r3), eOk);
    EXPECT_EQ(hatch->numLoops(), 1);
    odutRelRb(h);
    // An empty list changes nothing.
    auto l = OdDbLine::createObject();
    // Set before the read, so that z still being 1 afterwards shows the fields were not reset.
    l->setEndPoint({1, 1, 1});
    OdDbResbufDxfFiler r4(db.get(), OdDb::kBagFiler);
    r4.setReadList(nullptr);
    EXPECT_EQ(l->dxfInFields(&r4), eOk);
    EXPECT_EQ(l->endPoint().z, 1);
}

// Each call here breaks one precondition and is matched with its own status, so that a caller can
// tell the reasons apart.
TEST(BadInput, IdsHandlesAndNames)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    EXPECT_TRUE(db->getOdDbObjectId(OdDbHandle(0xFFFFFFFFull)).isNull());
    EXPECT_TRUE(db->getOdDbObjectId(OdDbHandle()).isNull());
    // With true, an unknown handle gets a stub instead of a null id. Opening it fails because no
    // object fills it, yet it does not count as erased.
    OdDbObjectId fwd = db->getOdDbObjectId(OdDbHandle(0x9999), true);
    OdDbObject* o = nullptr;
    EXPECT_EQ(odOpenObject(o, fwd, OdDb::kForRead), ePermanentlyErased);
    EXPECT_FALSE(fwd.isErased());
    OdDbObjectPointer<OdDbSymbolTable> layers(db->getLayerTableId(), OdDb::kForWrite);
    OdDbLayerTableRecordPtr bad = OdDbLayerTableRecord::createObject();
    EXPECT_EQ(bad->setName("a<b"), eInvalidInput);
    EXPECT_EQ(bad->setName(""), eInvalidInput);
    EXPECT_EQ(layers->add(bad), eInvalidInput); // no name
    OdDbLinetypeTableRecordPtr wrongKind = OdDbLinetypeTableRecord::createObject();
    // The name is valid, so the class of the record is the one reason left for the refusal.
    wrongKind->setName("X");
    EXPECT_EQ(layers->add(wrongKind), eWrongObjectType);
    EXPECT_EQ(layers->add(nullptr), eNullObjectPointer);
    OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
    OdDbObjectId id;
    EXPECT_EQ(nod->setAt("", OdDbDictionary::createObject(), id), eInvalidKey);
    EXPECT_EQ(nod->setAt("X", nullptr, id), eNullObjectPointer);
    // The reference is in no database and points to no block, which is why attributes, exploding
    // and extents each fail below.
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    OdDbAttributePtr att = OdDbAttribute::createObject();
    EXPECT_EQ(ref->appendAttribute(id, att), eNoDatabase);
    std::vector<OdDbEntityPtr> pieces;
    EXPECT_EQ(ref->explode(pieces), eNullObjectId); // no block
    OdGeExtents3d e;
    EXPECT_EQ(ref->getGeomExtents(e), eInvalidExtents);
    // A 1000 string comes before any 1001 application name, so the value belongs to no
    // application.
    resbuf* xd = odutBuildList(1000, "no app first", 0);
    OdDbLinePtr l = OdDbLine::createObject();
    EXPECT_EQ(l->setXData(xd), eInvalidXData);
    odutRelRb(xd);
    EXPECT_EQ(l->setXData(nullptr), eOk);
    EXPECT_EQ(l->erase(), eNotInDatabase);
}

} // namespace
