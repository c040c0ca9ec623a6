/*
 * Exercises the ways database objects are written and read back: the binary memory stream, the
 * linked list of result buffers and DXF text. The usual pattern is to build an object, write it
 * through one filer, read it into a new object or database and compare the two. The Filers fixture
 * registers a custom class for its whole suite, while an object of an unregistered class is
 * expected to come back as a proxy. Further tests cover modification lists and the line values
 * kept apart from the object. Lists made by odutBuildList or handed over by takeList are freed by
 * the tests once they have been read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"

namespace {

// A settings object as the module defines them: version, a count and strings.
class TestSettings : public OdDbObject {
public:
    // Shared by the whole suite: the Filers fixture sets it before its first test and clears it
    // after the last. isA() returns it, so objects of this class have a null class outside that
    // span.
    static OdRxClass* g_desc;
    static OdRxClass* desc() { return g_desc; }
    OdRxClass* isA() const override { return g_desc; }
    OdRxObject* queryX(const OdRxClass* c) const override { return odrxQueryXImpl(this, g_desc, c); }
    static OdRxObjectPtr pseudo() { return OdRxObjectPtr(new TestSettings()); }
    std::vector<std::string> items;
    double scale = 0;

    // The stream has no field tags, so dwgInFields must read the same types in the same order:
    // base fields, version, count, strings, scale. A change on one side needs the same change on
    // the other.
    void dwgOutFields(OdDbDwgFiler* f) const override
    {
        OdDbObject::dwgOutFields(f);
        f->wrInt16(8);
        f->wrInt16(static_cast<int16_t>(items.size()));
        for (auto& s : items) f->wrString(s);
        f->wrDouble(scale);
    }
    OdResult dwgInFields(OdDbDwgFiler* f) override
    {
        OdResult r = OdDbObject::dwgInFields(f);
        if (r != eOk) return r;
        // The version is read to move past it; its value does not affect how the rest is read.
        f->rdInt16();
        int n = f->rdInt16();
        items.clear();
        // The status test ends the loop once the stream runs out, so a count larger than the data
        // does not go on adding strings. A negative count adds none.
        for (int i = 0; i < n && f->filerStatus() == eOk; ++i) items.push_back(f->rdString());
        scale = f->rdDouble();
        return f->filerStatus();
    }
    void dxfOutFields(OdDbDxfFiler* f) const override
    {
        OdDbObject::dxfOutFields(f);
        f->wrSubclassMarker("TEST_SETTINGS");
        f->wrInt16(170, static_cast<int16_t>(items.size()));
        for (auto& s : items) f->wrString(300, s);
        f->wrDouble(140, scale);
    }
    // Groups may come in varying order after the marker, since each is picked by its code. Codes
    // not handled here are passed over by the next call of nextItem().
    OdResult dxfInFields(OdDbDxfFiler* f) override
    {
        OdResult r = OdDbObject::dxfInFields(f);
        if (r != eOk) return r;
        // Without this class's marker the object keeps its items and scale, and the filer's status
        // is the result.
        if (!f->atSubclassData("TEST_SETTINGS")) return f->filerStatus();
        // Cleared once the marker is found, so that reading into an object already filled replaces
        // its strings instead of adding to them.
        items.clear();
        while (!f->atEOF()) {
            int c = f->nextItem();
            // The strings are counted by their own groups. The count in group 170 is read and
            // dropped, so a wrong count does no harm to the list.
            if (c == 300)
                items.push_back(f->rdString());
            else if (c == 140)
                scale = f->rdDouble();
            else if (c == 170)
                f->rdInt16();
        }
        return f->filerStatus();
    }
};
OdRxClass* TestSettings::g_desc = nullptr;

struct Filers : ::testing::Test {
    static void SetUpTestSuite()
    {
        TestSettings::g_desc =
            newOdRxClass("TEST_SETTINGS", OdDbObject::desc(), &TestSettings::pseudo, 1, 0, 0, "TEST_SETTINGS", "EDFX7");
    }
    static void TearDownTestSuite()
    {
        // The class goes before the pointer is cleared, because deleteOdRxClass needs the pointer.
        deleteOdRxClass(TestSettings::g_desc);
        TestSettings::g_desc = nullptr;
    }
    // The test framework builds a new fixture for each test, so layers, applications and objects
    // added by one test are not seen by the next.
    OdDbDatabasePtr db = OdDbDatabase::createObject();
};

TEST_F(Filers, RegisteredCustomObjectSurvivesBinaryCopy)
{
    OdSmartPtr<TestSettings> s(new TestSettings());
    s->items = {"MURI", "SOLAI", "àèé"};
    s->scale = 0.01;
    OdDbDictionary* nod = nullptr;
    ASSERT_EQ(odOpenObject(nod, db->getNamedObjectsDictionaryId(), OdDb::kForWrite), eOk);
    OdDbObjectId id;
    ASSERT_EQ(nod->setAt("TEST_SETTINGS", s, id), eOk);
    // The application name is registered before setXData uses it in group 1001.
    db->registerApp("EDFX7");
    // Arguments go in pairs of group code and value, and the closing 0 ends the list: this makes
    // three buffers, 1001, 1000 and 1071.
    resbuf* xd = odutBuildList(1001, "EDFX7", 1000, "tag", 1071, 42, 0);
    ASSERT_EQ(s->setXData(xd), eOk);
    odutRelRb(xd);
    // Both write opens end here, before the same id is opened for read below.
    s->close();
    nod->close();

    OdDbObjectPointer<> p(id, OdDb::kForRead);
    OdDbObjectPtr copy = p->clone();
    ASSERT_FALSE(copy.isNull());
    auto* c = static_cast<TestSettings*>(copy.get());
    EXPECT_EQ(c->isA(), TestSettings::desc());
    EXPECT_EQ(c->items, s->items);
    EXPECT_EQ(c->scale, 0.01);
    resbuf* cx = c->xData("EDFX7");
    // The first buffer is the application name, so the string tag is one step on and the number 42
    // two steps on.
    ASSERT_NE(cx, nullptr);
    EXPECT_STREQ(cx->rbnext->resval.rstring, "tag");
    EXPECT_EQ(cx->rbnext->rbnext->resval.rlong, 42);
    odutRelRb(cx);
    // Byte for byte: writing the copy gives the same stream (less the owner, which a copy drops).
    OdDbMemDwgFiler a(db.get()), b(db.get());
    p->dwgOutFields(&a);
    copy->setOwnerId(p->ownerId());
    copy->dwgOutFields(&b);
    EXPECT_EQ(a.buffer(), b.buffer());
}

TEST_F(Filers, UnregisteredObjectIsKeptWholeAsProxy)
{
    // Groups as a reader hands them for a class nobody registered.
    // Groups in the xdata range belong to the object up to the first application name.
    db->registerApp("EDFX7");
    // Seven groups stand before 1001: 100, 170, 300 twice, 140, 10 and 1040. The 1040 counts as
    // the object's own because no application name has come yet.
    resbuf* in = odutBuildList(100, "UNKNOWN_CLASS", 170, 3, 300, "a", 300, "b", 140, 1.5, 10,
                               (const double[]){1, 2, 3}, 1040, 2.5, 1001, "EDFX7", 1000, "x", 0);
    OdDbObjectPtr o = odDbCreateObjectForDxfName("UNKNOWN_THING", false);
    ASSERT_TRUE(o->isProxy());
    EXPECT_EQ(o->dxfTypeName(), "UNKNOWN_THING");
    OdDbResbufDxfFiler rd(db.get(), OdDb::kFileFiler);
    rd.setReadList(in);
    ASSERT_EQ(o->dxfInFields(&rd), eOk);
    // Goes on with the same filer after dxfInFields, which must have stopped at 1001 for the
    // application to be found here.
    ASSERT_EQ(o->dxfInXData(&rd), eOk);
    auto* proxy = static_cast<OdDbProxyObject*>(o.get());
    EXPECT_EQ(proxy->groups().size(), 7u);
    EXPECT_EQ(proxy->xDataApps(), std::vector<std::string>{"EDFX7"});
    // Through the binary filer and back unchanged.
    OdDbObjectPtr copy = o->clone();
    ASSERT_FALSE(copy.isNull());
    auto* pc = static_cast<OdDbProxyObject*>(copy.get());
    EXPECT_EQ(pc->originalDxfName(), "UNKNOWN_THING");
    EXPECT_TRUE(pc->groups() == proxy->groups());
    // Written back: the same groups after the common ones.
    OdDbResbufDxfFiler wr(db.get(), OdDb::kFileFiler);
    copy->dxfOutFields(&wr);
    const resbuf* out = wr.list();
    while (out && out->restype != 100) out = out->rbnext;
    // Both lists now stand at a group 100: out at the first one written, q at the head of the
    // input.
    const resbuf* q = in;
    int n = 0;
    // The lists are stepped together and out stays null once it ends, so a short output fails the
    // check inside instead of being read past. Group codes are compared here; the values were
    // compared through groups() above.
    for (; q && q->restype != 1001; q = q->rbnext, out = out ? out->rbnext : nullptr, ++n) {
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->restype, q->restype);
    }
    EXPECT_EQ(n, 7);
    odutRelRb(in);
}

TEST_F(Filers, BinaryFilerReadsPastEndSafely)
{
    OdDbMemDwgFiler f(db.get());
    f.wrInt16(5);
    f.rewind();
    EXPECT_EQ(f.rdInt16(), 5);
    // The two bytes written are used up by the first read, so a 32-bit read finds nothing left: it
    // gives 0 and sets the status, which callers must check to tell this from a stored 0.
    EXPECT_EQ(f.rdInt32(), 0);
    EXPECT_EQ(f.filerStatus(), eEndOfFile);
    EXPECT_EQ(f.rdString(), "");
    // A damaged stream for a line: read fails with a status, no crash.
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbMemDwgFiler g(db.get());
    g.wrInt32(1);
    g.rewind();
    EXPECT_NE(l->dwgInFields(&g), eOk);
}

// The entities are given values that differ from one another where they can, such as 1, 2, 3 and
// 4, 5, 6 for the line's ends, so that swapped coordinates or groups show up.
TEST_F(Filers, EntityListRoundTripPerKind)
{
    // Each kind written to an entity list and read into a fresh object gives the same list.
    std::vector<OdDbEntityPtr> ents;
    {
        auto l = OdDbLine::createObject();
        l->setStartPoint({1, 2, 3});
        l->setEndPoint({4, 5, 6});
        l->setThickness(2);
        ents.push_back(l);
        auto c = OdDbCircle::createObject();
        // The normal is off the Z axis, so the circle's list has to carry its direction as well as
        // centre and radius.
        c->set({1, 1, 0}, OdGeVector3d(0, 1, 1), 5);
        ents.push_back(c);
        auto a = OdDbArc::createObject();
        a->set({0, 0, 0}, OdGeVector3d::kZAxis, 2, 0.5, 2.5);
        ents.push_back(a);
        auto p = OdDbPolyline::createObject();
        p->addVertexAt(0, {0, 0}, 0.5, 1, 2);
        p->addVertexAt(1, {10, 0}, 0, 2, 1);
        p->addVertexAt(2, {10, 10});
        p->setClosed(true);
        p->setElevation(3);
        ents.push_back(p);
        auto t = OdDbText::createObject();
        t->setTextString("Piano terra");
        t->setPosition({1, 2, 0});
        t->setRotation(OdaPI / 6);
        t->setHorizontalMode(OdDb::kTextCenter);
        t->setAlignmentPoint({3, 2, 0});
        ents.push_back(t);
        auto pt = OdDbPoint::createObject();
        pt->setPosition({7, 8, 9});
        ents.push_back(pt);
    }
    for (auto& e : ents) {
        SCOPED_TRACE(e->isA()->name());
        OdDbObjectId id;
        {
            OdDbBlockTableRecord* ms = nullptr;
            ASSERT_EQ(odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite), eOk);
            // The entity joins the database before it is written, while the object read back below
            // stays outside it.
            ASSERT_EQ(ms->appendOdDbEntity(id, e), eOk);
            ms->close();
        }
        OdDbResbufDxfFiler w(db.get(), OdDb::kBagFiler);
        e->dxfOutFields(&w);
        e->close();
        // takeList hands the list to the test, which frees it at the end of the round; the list
        // from w2.list() below stays with its filer.
        resbuf* list = w.takeList();
        OdRxObjectPtr fresh = e->isA()->create();
        // f is a plain pointer into the object that fresh holds, so fresh must stay alive while f
        // is used.
        auto* f = OdDbEntity::cast(fresh.get()).get();
        OdDbResbufDxfFiler r(db.get(), OdDb::kBagFiler);
        r.setReadList(list);
        ASSERT_EQ(f->dxfInFields(&r), eOk);
        OdDbResbufDxfFiler w2(db.get(), OdDb::kBagFiler);
        f->dxfOutFields(&w2);
        const resbuf* a = list;
        const resbuf* b = w2.list();
        for (; a && b; a = a->rbnext, b = b->rbnext) {
            ASSERT_EQ(a->restype, b->restype);
            // The kind of the code says which member of the value union is valid, so it is worked
            // out before a value is touched. Kinds without a branch below are compared by code
            // alone.
            int k = odGroupValueKind(a->restype);
            if (k == kRbReal) {
                EXPECT_DOUBLE_EQ(a->resval.rreal, b->resval.rreal) << a->restype;
            } else if (k == kRbPoint) {
                for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(a->resval.rpoint[i], b->resval.rpoint[i]) << a->restype;
            } else if (k == kRbString && a->restype != 5) {
                // Group 5 is the handle, which an object outside the database cannot share with
                // the entity, so its value is left out.
                EXPECT_STREQ(a->resval.rstring, b->resval.rstring);
            } else if (k == kRbShort) {
                EXPECT_EQ(a->resval.rint, b->resval.rint);
            }
        }
        // The loop ends with the shorter list; both pointers must be null, or one list had extra
        // groups at its end.
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        odutRelRb(list);
    }
}

TEST_F(Filers, EntityListCarriesAnglesInRadiansAndLayerByName)
{
    db->getOrCreateLayer("QUOTE");
    auto a = OdDbArc::createObject();
    a->set({0, 0, 0}, OdGeVector3d::kZAxis, 2, OdaPI / 2, OdaPI);
    OdDbResbufDxfFiler w(db.get(), OdDb::kBagFiler);
    a->setLayer("QUOTE", db.get());
    a->dxfOutFields(&w);
    // The flags prove the groups were met. Without them a list lacking group 50 or 8 would skip
    // the checks inside the loop and pass.
    bool sawAngle = false, sawLayer = false, sawMarker = false;
    for (const resbuf* p = w.list(); p; p = p->rbnext) {
        if (p->restype == 50) {
            // The list holds the angle as the object does, about 1.5708, where a DXF file would
            // hold 90 degrees.
            EXPECT_DOUBLE_EQ(p->resval.rreal, OdaPI / 2);
            sawAngle = true;
        }
        if (p->restype == 8) {
            EXPECT_STREQ(p->resval.rstring, "QUOTE");
            sawLayer = true;
        }
        if (p->restype == 100 && !std::strcmp(p->resval.rstring, "AcDbArc")) sawMarker = true;
    }
    EXPECT_TRUE(sawAngle && sawLayer && sawMarker);
    // An entity list without markers and in another order still reads; a new layer is made.
    double c[3] = {5, 6, 0};
    // The end angle, 51, comes before the start angle, 50, and the centre after the radius, so a
    // reader relying on order would mix them up.
    resbuf* in = odutBuildList(8, "NUOVO", 40, 3.0, 10, c, 51, 1.0, 50, 0.5, 0);
    auto b = OdDbArc::createObject();
    OdDbResbufDxfFiler r(db.get(), OdDb::kBagFiler);
    r.setReadList(in);
    ASSERT_EQ(b->dxfInFields(&r), eOk);
    EXPECT_EQ(b->radius(), 3.0);
    EXPECT_EQ(b->startAngle(), 0.5);
    EXPECT_EQ(b->endAngle(), 1.0);
    EXPECT_EQ(b->center().x, 5);
    EXPECT_EQ(b->layer(), "NUOVO");
    // Looked up in lower case although the list says NUOVO: layer names are matched without regard
    // to case.
    EXPECT_FALSE(db->getLayerId("nuovo").isNull());
    odutRelRb(in);
}

TEST_F(Filers, BuildListAndNames)
{
    double p[3] = {1, 2, 3};
    resbuf* rb = odutBuildList(RTSTR, "x", RTREAL, 2.5, RT3DPOINT, p, RTSHORT, 4, RTLONG, 100000, RTLB, RTLE, 0);
    int n = 0;
    for (resbuf* q = rb; q; q = q->rbnext) ++n;
    // RTLB and RTLE take no value after them, so the arguments make seven buffers: five with
    // values and the two list marks.
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(rb->resval.rstring, "x");
    EXPECT_EQ(rb->rbnext->resval.rreal, 2.5);
    EXPECT_EQ(rb->rbnext->rbnext->resval.rpoint[2], 3);
    EXPECT_EQ(rb->rbnext->rbnext->rbnext->resval.rint, 4);
    EXPECT_EQ(rb->rbnext->rbnext->rbnext->rbnext->resval.rlong, 100000);
    odutRelRb(rb);
    // Tests choose the union member to compare by this result, so a code put in the wrong kind
    // would make them read the wrong one. The codes are samples from different ranges, with 38, 39
    // and 40 as neighbours of one kind.
    EXPECT_EQ(odGroupValueKind(8), kRbString);
    EXPECT_EQ(odGroupValueKind(10), kRbPoint);
    EXPECT_EQ(odGroupValueKind(40), kRbReal);
    EXPECT_EQ(odGroupValueKind(39), kRbReal);
    EXPECT_EQ(odGroupValueKind(38), kRbReal);
    EXPECT_EQ(odGroupValueKind(210), kRbPoint);
    EXPECT_EQ(odGroupValueKind(62), kRbShort);
    EXPECT_EQ(odGroupValueKind(90), kRbLong);
    EXPECT_EQ(odGroupValueKind(330), kRbName);
    EXPECT_EQ(odGroupValueKind(-1), kRbName);
    EXPECT_EQ(odGroupValueKind(310), kRbBinary);
    EXPECT_EQ(odGroupValueKind(1005), kRbString);
    EXPECT_EQ(odGroupValueKind(1071), kRbLong);
    // Entity names: a stale or forged name gives a null id.
    int64_t name[2];
    // A name is a pair of 64-bit numbers; turning it back must give the very id it was made from.
    odIdToName(db->getLayerZeroId(), name);
    EXPECT_EQ(odNameToId(name), db->getLayerZeroId());
    int64_t forged[2] = {0x7777777, 12345};
    EXPECT_TRUE(odNameToId(forged).isNull());
}

} // namespace

namespace {
TEST(FilersModify, ListReplacesRepeatedGroups)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    auto p = OdDbPolyline::createObject();
    for (int i = 0; i < 4; ++i) p->addVertexAt(i, OdGePoint2d(i, 0));
    // A modification list with two vertices replaces the four, as entity lists do.
    double a[3] = {5, 5, 0}, b[3] = {6, 6, 0};
    // Group 42 follows the second 10 and so belongs to vertex 1, which is why the bulge 0.5 is
    // looked for at index 1. The vertices 5,5 and 6,6 take the place of the four.
    resbuf* mod = odutBuildList(90, 2, 10, a, 10, b, 42, 0.5, 0);
    OdDbResbufDxfFiler r(db.get(), OdDb::kBagFiler);
    r.setReadList(mod);
    ASSERT_EQ(p->dxfInFields(&r), eOk);
    ASSERT_EQ(p->numVerts(), 2u);
    EXPECT_EQ(p->getBulgeAt(1), 0.5);
    odutRelRb(mod);
    // A list without vertices leaves them alone.
    resbuf* flags = odutBuildList(70, 1, 0);
    OdDbResbufDxfFiler r2(db.get(), OdDb::kBagFiler);
    r2.setReadList(flags);
    ASSERT_EQ(p->dxfInFields(&r2), eOk);
    EXPECT_EQ(p->numVerts(), 2u);
    EXPECT_TRUE(p->isClosed());
    odutRelRb(flags);
}
} // namespace

namespace {
// LINE keeps thickness, normal and linetype scale outside the object; every copy path must
// still carry them.
struct LineExtras : ::testing::Test {
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    // Returns a value, so it uses EXPECT checks: the ASSERT forms return from a void function and
    // would not compile here. The entity is closed on return and must be opened again through the
    // id.
    OdDbObjectId add(const OdDbEntityPtr& e)
    {
        OdDbObjectId id;
        OdDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite), eOk);
        EXPECT_EQ(ms->appendOdDbEntity(id, e), eOk);
        ms->close();
        e->close();
        return id;
    }
    static OdDbLinePtr tilted()
    {
        auto l = OdDbLine::createObject();
        l->setStartPoint({1, 2, 3});
        l->setEndPoint({4, 5, 6});
        l->setThickness(2.5);
        // The vector has length 1, as 0.36 + 0.64 = 1, so bringing it to unit length would not
        // change the values compared later.
        l->setNormal(OdGeVector3d(0, 0.6, 0.8));
        l->setLinetypeScale(0.5);
        return l;
    }
    static void expectTilted(const OdDbLine* l)
    {
        EXPECT_DOUBLE_EQ(l->thickness(), 2.5);
        OdGeVector3d n = l->normal();
        EXPECT_DOUBLE_EQ(n.x, 0);
        EXPECT_DOUBLE_EQ(n.y, 0.6);
        EXPECT_DOUBLE_EQ(n.z, 0.8);
        EXPECT_EQ(l->endPoint(), OdGePoint3d(4, 5, 6));
        EXPECT_DOUBLE_EQ(l->linetypeScale(), 0.5);
    }
    // Gives a null id when model space holds no line; callers then see it as a failed
    // openStatus().
    static OdDbObjectId firstLine(OdDbDatabase* d)
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(d->getModelSpaceId(), OdDb::kForRead);
        for (const OdDbObjectId& id : ms->m_entities)
            if (odrxCastPtr<OdDbLine>(id.rawObject())) return id;
        return OdDbObjectId();
    }
};

TEST_F(LineExtras, ThicknessAndNormalSurviveFileListAndBinaryCopy)
{
    OdDbObjectId id = add(tilted());
    {
        // Text file.
        std::string text;
        ASSERT_EQ(odDxfWriteText(db.get(), text), eOk);
        // The text is read into a database of its own, so the line found there comes from the text
        // and not from the object written.
        OdDbDatabasePtr back;
        OdDxfError err;
        ASSERT_EQ(odDxfReadText(text, back, &err), eOk) << err.message;
        OdDbObjectPointer<OdDbLine> l(firstLine(back.get()), OdDb::kForRead);
        ASSERT_EQ(l.openStatus(), eOk);
        expectTilted(l);
    }
    OdDbObjectPointer<OdDbLine> line(id, OdDb::kForRead);
    ASSERT_EQ(line.openStatus(), eOk);
    {
        // Entity list, in the same place as a plain optional field.
        OdDbResbufDxfFiler w(db.get(), OdDb::kBagFiler);
        line->dxfOutFields(&w);
        resbuf* list = w.takeList();
        std::vector<int> codes;
        for (const resbuf* p = list; p; p = p->rbnext)
            if (p->restype == 39 || p->restype == 10 || p->restype == 11 || p->restype == 210)
                codes.push_back(p->restype);
        // Thickness must come before the two points and the normal after them; the filter above
        // drops other groups, so just this order is fixed.
        EXPECT_EQ(codes, (std::vector<int>{39, 10, 11, 210}));
        auto fresh = OdDbLine::createObject();
        OdDbResbufDxfFiler r(db.get(), OdDb::kBagFiler);
        r.setReadList(list);
        ASSERT_EQ(fresh->dxfInFields(&r), eOk);
        expectTilted(fresh.get());
        odutRelRb(list);
    }
    {
        // Binary copy.
        OdDbObjectPtr copy = line->clone();
        auto* l = odrxCastPtr<OdDbLine>(copy.get());
        ASSERT_NE(l, nullptr);
        expectTilted(l);
    }
}

TEST_F(LineExtras, DefaultLineCarriesNoExtraBlock)
{
    auto l = OdDbLine::createObject();
    l->setStartPoint({0, 0, 0});
    l->setEndPoint({1, 0, 0});
    // Setting the defaults explicitly allocates nothing either.
    l->setThickness(0);
    l->setNormal(OdGeVector3d(0, 0, 1));
    // Each value set here equals the default: thickness 0, normal along Z, linetype scale 1. A
    // setter that stored it regardless would fail the check below.
    ASSERT_EQ(l->setLinetypeScale(1.0), eOk);
    EXPECT_FALSE(l->dbHasExtra());
    OdDbObjectId id = add(l);
    std::string text;
    ASSERT_EQ(odDxfWriteText(db.get(), text), eOk);
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadText(text, back), eOk);
    OdDbObjectPointer<OdDbLine> read(firstLine(back.get()), OdDb::kForRead);
    ASSERT_EQ(read.openStatus(), eOk);
    // A file without these groups must not make the reader create the block, and the copy below
    // must not create it either.
    EXPECT_FALSE(read->dbHasExtra());
    OdDbObjectPointer<OdDbLine> line(id, OdDb::kForRead);
    OdDbObjectPtr copy = line->clone();
    EXPECT_FALSE(copy->dbHasExtra());
    // The default writes neither group.
    OdDbResbufDxfFiler w(db.get(), OdDb::kBagFiler);
    line->dxfOutFields(&w);
    // Group 48 is the linetype scale, so the three values kept outside the object are checked
    // together with their codes 39, 210 and 48.
    for (const resbuf* p = w.list(); p; p = p->rbnext)
        EXPECT_TRUE(p->restype != 39 && p->restype != 210 && p->restype != 48) << p->restype;
}
} // namespace
