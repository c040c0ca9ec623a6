/*
 * Exercises the database core through its public calls: lookup by name and handle, open modes,
 * xdata, dictionaries, reactors, erasing, header variables and the block pool behind object
 * allocation. The usual path is to create an object, append it, close it and reach it again by its
 * id, because a resident object refuses geometry access while closed. Change notifications are
 * counted after the close, so the reactor tests close or leave a scope before they look at the
 * counters. One test starts from an empty database and adds tables, stubs and objects in the order
 * a reader would. The pool test at the end needs no database, only threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

namespace {

// The test framework builds a new fixture for each test, so each one starts with its own database
// and no state passes between them.
struct Db : ::testing::Test {
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    // Appends e to model space and closes both, so the caller must reopen the entity through the
    // returned id. Model space must not be open elsewhere, or the open for write fails. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    OdDbObjectId addToModel(OdDbEntity* e)
    {
        OdDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite), eOk);
        OdDbObjectId id;
        EXPECT_EQ(ms->appendOdDbEntity(id, e), eOk);
        e->close();
        ms->close();
        return id;
    }
};

// The names are asked for in mixed case on purpose: standard records must be found however a file
// spells them.
TEST_F(Db, StandardTablesAndRecords)
{
    EXPECT_FALSE(db->getLayerZeroId().isNull());
    EXPECT_FALSE(db->getLinetypeId("continuous").isNull());
    EXPECT_FALSE(db->getLinetypeId("BYLAYER").isNull());
    EXPECT_FALSE(db->getLinetypeId("ByBlock").isNull());
    EXPECT_FALSE(db->getTextStyleStandardId().isNull());
    EXPECT_FALSE(db->getDimStyleStandardId().isNull());
    EXPECT_FALSE(db->getRegAppAcadId().isNull());
    EXPECT_FALSE(db->getBlockId("*model_space").isNull());
    EXPECT_FALSE(db->getBlockId("*Paper_Space").isNull());
    EXPECT_FALSE(db->getSymbolTableRecordId(db->getViewportTableId(), "*ACTIVE").isNull());
    EXPECT_FALSE(db->getUCSTableId().isNull());
    EXPECT_FALSE(db->getViewTableId().isNull());
    EXPECT_EQ(db->clayer(), db->getLayerZeroId());
    EXPECT_EQ(db->getINSUNITS(), 4);
}

// Layers found by name again and again, as a reader finds them, give what the table holds now:
// after a rename, an erase, a new layer of the old name, in any case, from more names than the
// few found last.
TEST_F(Db, RecordsFoundByNameAfterRenameEraseAndReAdd)
{
    auto layer = [&](const char* name) { return db->getOrCreateLayer(name); };
    // The record pointer closes on return, so the rename is complete before the next lookup.
    auto setName = [&](const OdDbObjectId& id, const char* name) {
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForWrite);
        return r->setName(name);
    };
    // The last argument of the open admits erased records; without it, erase(false) could not
    // reach the record it should bring back.
    auto erase = [&](const OdDbObjectId& id, bool erasing) {
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForWrite, true);
        return r->erase(erasing);
    };
    const OdDbObjectId muri = layer("Muri");
    // Six other names, each asked for twice in turn, come between making "Muri" and looking it up,
    // so its answer cannot simply be the latest one found.
    std::vector<OdDbObjectId> many;
    for (int i = 0; i < 6; ++i) many.push_back(layer(("L" + std::to_string(i)).c_str()));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(db->getLayerId("L" + std::to_string(i)), many[size_t(i)]);
    EXPECT_EQ(db->getLayerId("Muri"), muri);
    EXPECT_EQ(db->getLayerId("MURI"), muri);

    // The id stays with the record through the rename. Only the name changes: the old one must
    // miss at once and the new one must hit in either case.
    ASSERT_EQ(setName(muri, "Pareti"), eOk);
    EXPECT_TRUE(db->getLayerId("Muri").isNull());
    EXPECT_EQ(db->getLayerId("pareti"), muri);
    EXPECT_EQ(db->getLayerId("Pareti"), muri);

    ASSERT_EQ(erase(muri, true), eOk);
    EXPECT_TRUE(db->getLayerId("Pareti").isNull());
    // The erased record still exists under its id, but its name is free, so a second record is
    // made instead of the first being revived.
    const OdDbObjectId again = layer("Pareti");
    EXPECT_NE(again, muri);
    EXPECT_EQ(db->getLayerId("Pareti"), again);
    EXPECT_EQ(db->getLayerId("PARETI"), again);
    // The second record goes before the first comes back, so that "Pareti" has one live holder at
    // a time.
    ASSERT_EQ(erase(again, true), eOk);
    EXPECT_TRUE(db->getLayerId("PARETI").isNull());
    ASSERT_EQ(erase(muri, false), eOk);
    EXPECT_EQ(db->getLayerId("Pareti"), muri);
    EXPECT_EQ(db->getLayerId("PARETI"), muri);
}

// Each round erases its line before the next one is made, so a freed handle would be picked up
// again at once if erasing released it.
TEST_F(Db, HandlesAreNeverReusedAfterErase)
{
    std::vector<uint64_t> seen;
    for (int i = 0; i < 5; ++i) {
        OdDbLinePtr l = OdDbLine::createObject();
        OdDbObjectId id = addToModel(l);
        seen.push_back(id.handle().value());
        OdDbObject* o = nullptr;
        ASSERT_EQ(odOpenObject(o, id, OdDb::kForWrite), eOk);
        ASSERT_EQ(o->erase(), eOk);
        o->close();
        EXPECT_TRUE(id.isErased());
    }
    // Strictly growing values rule out both reuse and repetition.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    // An erased object keeps its handle and can be brought back.
    OdDbObjectId first = db->getOdDbObjectId(OdDbHandle(seen[0]));
    // Without the last argument an erased object refuses to open; with true it opens, which is the
    // way to erase(false).
    OdDbObject* o = nullptr;
    EXPECT_EQ(odOpenObject(o, first, OdDb::kForRead), eWasErased);
    ASSERT_EQ(odOpenObject(o, first, OdDb::kForWrite, true), eOk);
    EXPECT_EQ(o->erase(false), eOk);
    o->close();
    EXPECT_FALSE(first.isErased());
    // A handle given by a reader must be free.
    OdDbLinePtr dup = OdDbLine::createObject();
    // seen[1] belongs to a line that is still erased. Its handle counts as taken all the same, so
    // the call throws.
    EXPECT_THROW(db->addOdDbObject(dup, db->getModelSpaceId(), OdDbHandle(seen[1])), OdError);
}

// Text comes out in upper case without leading zeros and is read in either case. Text that is not
// hexadecimal, or empty, gives the null handle.
TEST_F(Db, HandleText)
{
    EXPECT_EQ(OdDbHandle(0x1fa).ascii(), "1FA");
    EXPECT_EQ(OdDbHandle("1fa").value(), 0x1FAu);
    EXPECT_EQ(OdDbHandle("1FA").value(), 0x1FAu);
    EXPECT_TRUE(OdDbHandle("xyz").isNull());
    EXPECT_TRUE(OdDbHandle("").isNull());
    // A forward reference makes a stub that the object fills later.
    OdDbObjectId fwd = db->getOdDbObjectId(OdDbHandle(0x5000), true);
    // A stub has an id that is not null but not valid either, until an object is added under its
    // handle.
    EXPECT_FALSE(fwd.isNull());
    EXPECT_FALSE(fwd.isValid());
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectId id = db->addOdDbObject(l, db->getModelSpaceId(), OdDbHandle(0x5000));
    l->close();
    // The object takes over the stub, so ids handed out before it existed now lead to it without
    // being changed.
    EXPECT_EQ(id, fwd);
    EXPECT_TRUE(fwd.isValid());
    // Adding an object at a given handle pushes the seed past it, which keeps later automatic
    // handles from colliding with 0x5000.
    EXPECT_GT(db->handseed().value(), 0x5000u);
}

// Handles looked up in any order over several pages of stubs (a reader goes back and forth
// between its objects and their owner): each finds its own object, none made by a question.
TEST_F(Db, HandlesOnSeveralPagesFoundInAnyOrder)
{
    // The values lie 0x400 or 0x401 apart. The first two agree in their low ten bits (0x10), so a
    // lookup that compared only those bits would take one for the other.
    const uint64_t handles[] = {0x6010, 0x6410, 0x6811, 0x6C12, 0x7013};
    std::vector<OdDbObjectId> ids;
    for (uint64_t h : handles) {
        OdDbLinePtr l = OdDbLine::createObject();
        ids.push_back(db->addOdDbObject(l, db->getModelSpaceId(), OdDbHandle(h)));
        l->close();
    }
    // Indices into handles. No index follows itself, and earlier ones keep coming back: 0, 1, 0
    // returns to a handle just left. Index 0 comes up four times, so a stub left behind by an
    // earlier question for 0x6011 would show on the next visit.
    const int order[] = {0, 1, 0, 2, 1, 0, 3, 4, 3, 2, 4, 0, 4, 1};
    for (int k : order) {
        SCOPED_TRACE(k);
        EXPECT_EQ(db->getOdDbObjectId(OdDbHandle(handles[k])), ids[k]);
        EXPECT_EQ(ids[k].handle().value(), handles[k]);
        // A free slot on the same page, and a page of its own, are no objects and stay free.
        EXPECT_TRUE(db->getOdDbObjectId(OdDbHandle(handles[k] + 1)).isNull());
        EXPECT_TRUE(db->getOdDbObjectId(OdDbHandle(0x90000 + handles[k])).isNull());
    }
    // A forward reference between them becomes the object added later.
    OdDbObjectId fwd = db->getOdDbObjectId(OdDbHandle(0x6415), true);
    // A lookup elsewhere comes between making the stub and filling it, so the stub must be found
    // again by its handle.
    EXPECT_EQ(db->getOdDbObjectId(OdDbHandle(handles[0])), ids[0]);
    OdDbLinePtr l = OdDbLine::createObject();
    EXPECT_EQ(db->addOdDbObject(l, db->getModelSpaceId(), OdDbHandle(0x6415)), fwd);
    l->close();
    EXPECT_EQ(db->getOdDbObjectId(OdDbHandle(handles[2])), ids[2]);
    EXPECT_EQ(db->getOdDbObjectId(OdDbHandle(0x6415)), fwd);
}

// Walks one line through the open states: one writer excludes everyone else, readers share, and
// going from read to write needs a single reader.
TEST_F(Db, OpenModes)
{
    OdDbLinePtr l = OdDbLine::createObject();
    // Not in a database: always readable and writable.
    l->setStartPoint(OdGePoint3d(1, 2, 3));
    // addToModel closes the line, so from here on its state is set by the opens below.
    OdDbObjectId id = addToModel(l);
    OdDbObject* a = nullptr;
    OdDbObject* b = nullptr;
    ASSERT_EQ(odOpenObject(a, id, OdDb::kForWrite), eOk);
    EXPECT_EQ(odOpenObject(b, id, OdDb::kForWrite), eWasOpenForWrite);
    EXPECT_EQ(odOpenObject(b, id, OdDb::kForRead), eWasOpenForWrite);
    a->close();
    ASSERT_EQ(odOpenObject(a, id, OdDb::kForRead), eOk);
    ASSERT_EQ(odOpenObject(b, id, OdDb::kForRead), eOk); // reads nest
    OdDbObject* w = nullptr;
    // Two readers hold the line, so the writer is refused, and the out pointer stays null.
    EXPECT_EQ(odOpenObject(w, id, OdDb::kForWrite), eWasOpenForRead);
    EXPECT_EQ(w, nullptr);
    // The same pointer as a, typed as a line, so it follows the open state that a is given below.
    auto* line = static_cast<OdDbLine*>(a);
    EXPECT_THROW(line->setEndPoint(OdGePoint3d(9, 9, 9)), OdError);
    try {
        line->setEndPoint(OdGePoint3d(9, 9, 9));
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eNotOpenForWrite);
    }
    EXPECT_EQ(a->upgradeOpen(), eWasOpenForRead); // two readers
    b->close();
    // b was the second reader. Once it is closed, a is alone and may become the writer.
    ASSERT_EQ(a->upgradeOpen(), eOk);
    line->setEndPoint(OdGePoint3d(9, 9, 9));
    // Back to reading: writing throws again, but the value set while the line was open for write
    // is kept.
    EXPECT_EQ(a->downgradeOpen(), eOk);
    EXPECT_THROW(line->setEndPoint(OdGePoint3d()), OdError);
    EXPECT_EQ(line->endPoint().x, 9);
    a->close();
    // A closed object in a database cannot be read.
    EXPECT_THROW(line->startPoint(), OdError);
    // Typed open of the wrong class.
    OdDbCircle* c = nullptr;
    // The typed open checks the class of the stored object and gives no pointer when it differs,
    // so a caller cannot use a line as a circle.
    EXPECT_EQ(odOpenObject(c, id, OdDb::kForRead), eNotThatKindOfClass);
    EXPECT_EQ(c, nullptr);
    OdDbObject* none = nullptr;
    EXPECT_EQ(odOpenObject(none, OdDbObjectId(), OdDb::kForRead), eNullObjectId);
    {
        // The inner scope closes the writer. Were it still open, the read below would fail with
        // eWasOpenForWrite.
        OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
        ASSERT_EQ(p.openStatus(), eOk);
        p->setThickness(2);
    }
    OdDbObjectPointer<OdDbLine> p(id, OdDb::kForRead);
    ASSERT_EQ(p.openStatus(), eOk);
    EXPECT_EQ(p->thickness(), 2);
}

// Notify opens look at an object that someone else holds open, the way a reactor or an index
// does; they end first and leave the other open as it was.
TEST_F(Db, NotifyOpenLooksAtAnObjectHeldElsewhere)
{
    struct R : OdDbDatabaseReactor {
        int modified = 0;
        void objectModified(const OdDbDatabase*, const OdDbObject*) override { ++modified; }
    } r;
    OdDbLinePtr made = OdDbLine::createObject();
    made->setStartPoint(OdGePoint3d(1, 2, 3));
    OdDbObjectId id = addToModel(made);
    // Registered after the line was changed and appended, so the counter starts at 0 for the loop.
    db->addReactor(&r);
    // The first round changes the line, so the holder's close brings modified from 0 to 1. The
    // second round holds it for read and changes nothing, so the count stays 1 and the same check
    // fits both.
    for (OdDb::OpenMode held : {OdDb::kForWrite, OdDb::kForRead}) {
        SCOPED_TRACE(held);
        OdDbObject* holder = nullptr;
        ASSERT_EQ(odOpenObject(holder, id, held), eOk);
        OdDbLine* look = nullptr;
        ASSERT_EQ(odOpenObject(look, id, OdDb::kForNotify), eOk);
        EXPECT_EQ(look->startPoint().y, 2);
        OdDbObject* again = nullptr;
        // Only one notify open is granted at a time, even though the holder's own open does not
        // stand in its way.
        EXPECT_EQ(odOpenObject(again, id, OdDb::kForNotify), eWasOpenForNotify);
        look->close();
        EXPECT_EQ(holder->isWriteEnabled(), held == OdDb::kForWrite);
        EXPECT_TRUE(holder->isReadEnabled());
        EXPECT_FALSE(holder->isNotifyEnabled());
        if (held == OdDb::kForWrite) {
            // The change is recorded but not yet announced: modified stays 0 until the holder
            // closes.
            static_cast<OdDbLine*>(holder)->setEndPoint(OdGePoint3d(7, 0, 0));
            EXPECT_EQ(r.modified, 0); // the look's close sent nothing
        }
        holder->close();
        EXPECT_EQ(r.modified, 1);
        EXPECT_THROW(look->startPoint(), OdError); // closed for good
    }
    // A closed object opens for notify as before.
    OdDbObject* alone = nullptr;
    ASSERT_EQ(odOpenObject(alone, id, OdDb::kForNotify), eOk);
    EXPECT_TRUE(alone->isNotifyEnabled());
    alone->close();
    EXPECT_FALSE(alone->isReadEnabled());
    ASSERT_EQ(odOpenObject(alone, id, OdDb::kForWrite), eOk);
    alone->close();
    // The reactor is a local of this test while the database belongs to the fixture and outlives
    // it, so it must be removed before it goes out of scope.
    db->removeReactor(&r);
}

// A 1001 group opens the section of one application, and the values after it belong to that
// application up to the next 1001. Names must be registered first, which is why registerApp comes
// before any setXData.
TEST_F(Db, XDataPerApplicationInOrder)
{
    db->registerApp("APP_A");
    db->registerApp("APP_B");
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectId id = addToModel(l);
    OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
    resbuf* rb = odutBuildList(1001, "APP_A", 1000, "one", 1070, 7, 1001, "APP_B", 1040, 2.5, 0);
    ASSERT_EQ(p->setXData(rb), eOk);
    odutRelRb(rb);
    // Unknown application: refused, nothing changed.
    rb = odutBuildList(1001, "APP_A", 1000, "changed", 1001, "NOPE", 1000, "x", 0);
    // The unregistered name comes second, behind a valid APP_A section, and still the whole list
    // is refused.
    EXPECT_EQ(p->setXData(rb), eRegappIdNotFound);
    odutRelRb(rb);
    // Replacing one application keeps the other and the order.
    rb = odutBuildList(1001, "app_a", 1000, "two", 0);
    ASSERT_EQ(p->setXData(rb), eOk);
    odutRelRb(rb);
    // "app_a" matched the section already there, which keeps its first spelling and its first
    // place.
    EXPECT_EQ(p->xDataApps(), (std::vector<std::string>{"APP_A", "APP_B"}));
    // The returned list belongs to the caller and is freed with odutRelRb. It holds the name and
    // then "two", so the old 1000 and 1070 values are gone.
    resbuf* a = p->xData("APP_A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->restype, 1001);
    ASSERT_NE(a->rbnext, nullptr);
    EXPECT_STREQ(a->rbnext->resval.rstring, "two");
    EXPECT_EQ(a->rbnext->rbnext, nullptr);
    odutRelRb(a);
    resbuf* all = p->xData();
    int n = 0;
    for (resbuf* q = all; q; q = q->rbnext) ++n;
    // Two groups for each application: APP_A with "two", APP_B with 2.5.
    EXPECT_EQ(n, 4);
    odutRelRb(all);
    // An application with no data after its name is removed.
    rb = odutBuildList(1001, "APP_A", 0);
    ASSERT_EQ(p->setXData(rb), eOk);
    odutRelRb(rb);
    EXPECT_EQ(p->xDataApps(), (std::vector<std::string>{"APP_B"}));
    // Unbalanced braces are refused.
    rb = odutBuildList(1001, "APP_A", 1002, "{", 0);
    EXPECT_EQ(p->setXData(rb), eInvalidXData);
    odutRelRb(rb);
}

// The packed xdata: every value kind, lengths past one byte, and the extension dictionary
// and reactors that share its block survive changes to the xdata.
TEST_F(Db, XDataOfEveryKindKeptExactlyBesideTheRareData)
{
    db->registerApp("APP_A");
    db->registerApp("APP_B");
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectId id = addToModel(l);
    OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
    // The extension dictionary and the reactor are set before the xdata, so each later change to
    // the xdata has them to preserve.
    ASSERT_EQ(p->createExtensionDictionary(), eOk);
    const OdDbObjectId xdict = p->extensionDictionary();
    p->addPersistentReactor(db->getLayerTableId());
    // 300 characters do not fit a length kept in one byte, which ends at 255.
    const std::string longText(300, 'z');
    // 1e300 is beyond the range of a float, so it comes back equal only if full doubles are kept.
    const double pt[3] = {1.5, -2, 1e300};
    resbuf* rb = odutBuildList(1001, "APP_A", 1000, longText.c_str(), 1002, "{", 1010, pt, 1040, -0.1, 1070, -7, 1071,
                               static_cast<int32_t>(-2000000000), 1002, "}", 1001, "APP_B", 1000, "", 0);
    // Made by hand and linked to the end of rb, it falls into the APP_B section. Its bytes start
    // with a 0 and wrap past 127, so the length must come from clen and not from a terminator.
    resbuf* bin = odutNewRb(1004);
    bin->resval.rbinary.clen = 200;
    bin->resval.rbinary.buf = static_cast<char*>(std::malloc(200));
    for (int i = 0; i < 200; ++i) bin->resval.rbinary.buf[i] = static_cast<char>(i * 7);
    resbuf* last = rb;
    while (last->rbnext) last = last->rbnext;
    last->rbnext = bin;
    ASSERT_EQ(p->setXData(rb), eOk);
    // The clone must carry the same xdata, so the loop below checks it in the same way as the line
    // itself.
    OdDbObjectPtr copy = p->clone();
    for (OdDbObject* o : {static_cast<OdDbObject*>(p.object()), copy.get()}) {
        resbuf* got = o->xData();
        const resbuf* a = got;
        // Walks the written list (b) and the returned one (a) side by side. If a runs out early it
        // stays null and ASSERT_NE stops the test; if it is too long, the check after the loop
        // finds a rest.
        for (const resbuf* b = rb; b; b = b->rbnext, a = a ? a->rbnext : nullptr) {
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->restype, b->restype);
            // resval is a union, so only the member that belongs to the group code may be
            // compared. Strings, names and braces end in the default case.
            switch (odGroupValueKind(b->restype)) {
            case kRbReal:
                EXPECT_EQ(a->resval.rreal, b->resval.rreal);
                break;
            case kRbPoint:
                for (int k = 0; k < 3; ++k) EXPECT_EQ(a->resval.rpoint[k], b->resval.rpoint[k]);
                break;
            case kRbShort:
                EXPECT_EQ(a->resval.rint, b->resval.rint);
                break;
            case kRbLong:
                EXPECT_EQ(a->resval.rlong, b->resval.rlong);
                break;
            case kRbBinary:
                // Asserted first, so that the comparison below does not run past a shorter buffer.
                ASSERT_EQ(a->resval.rbinary.clen, 200);
                EXPECT_EQ(std::memcmp(a->resval.rbinary.buf, b->resval.rbinary.buf, 200), 0);
                break;
            default:
                EXPECT_STREQ(a->resval.rstring, b->resval.rstring);
                break;
            }
        }
        EXPECT_EQ(a, nullptr);
        odutRelRb(got);
    }
    odutRelRb(rb);
    // Removing every application leaves the extension dictionary and the reactor.
    rb = odutBuildList(1001, "APP_A", 1001, "APP_B", 0);
    // Both names come without values, and a name without values removes its section.
    ASSERT_EQ(p->setXData(rb), eOk);
    odutRelRb(rb);
    EXPECT_FALSE(p->hasXData());
    EXPECT_EQ(p->xData(), nullptr);
    EXPECT_EQ(p->extensionDictionary(), xdict);
    EXPECT_TRUE(p->hasPersistentReactor(db->getLayerTableId()));
}

// Keys are compared without regard to case but handed back as they were written.
TEST_F(Db, DictionaryLookupWithoutRegardToCase)
{
    OdDbDictionary* nod = nullptr;
    ASSERT_EQ(odOpenObject(nod, db->getNamedObjectsDictionaryId(), OdDb::kForWrite), eOk);
    OdDbDictionaryPtr d = OdDbDictionary::createObject();
    OdDbObjectId did;
    // setAt puts the new object into the database and returns its id through did. The object is
    // still open afterwards, so the caller closes it.
    ASSERT_EQ(nod->setAt("EDIFEX_6", d, did), eOk);
    d->close();
    EXPECT_EQ(nod->getAt("edifex_6"), did);
    EXPECT_EQ(nod->getAt("Edifex_6"), did);
    EXPECT_TRUE(nod->has("ACAD_GROUP"));
    OdDbObjectId missing;
    EXPECT_EQ(nod->getAt("nothing", missing), eKeyNotFound);
    // Accented letters fold too.
    OdDbDictionaryPtr e = OdDbDictionary::createObject();
    OdDbObjectId eid;
    nod->setAt("CITTÀ", e, eid);
    e->close();
    EXPECT_EQ(nod->getAt("città"), eid);
    // Order of insertion is kept by the iterator.
    std::vector<std::string> keys;
    for (auto it = nod->newIterator(); !it->done(); it->next()) keys.push_back(it->name());
    // A new database already has entries such as ACAD_GROUP ahead of these, so only the last two
    // keys are compared.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], "EDIFEX_6");
    EXPECT_EQ(keys.back(), "CITTÀ");
    EXPECT_EQ(nod->remove("edifex_6"), eOk);
    EXPECT_FALSE(nod->has("EDIFEX_6"));
    EXPECT_EQ(nod->remove("edifex_6"), eKeyNotFound);
    // The entry inserted after the removed one must still be found under its key.
    EXPECT_EQ(nod->getAt("città"), eid);
    nod->close();
}

// Each prefix has its own counter: after *U1 and *U2, the first *D is still *D1.
TEST_F(Db, AnonymousBlockNames)
{
    EXPECT_EQ(db->nextAnonymousBlockName("*U"), "*U1");
    EXPECT_EQ(db->nextAnonymousBlockName("*U"), "*U2");
    EXPECT_EQ(db->nextAnonymousBlockName("*D"), "*D1");
    // A name already in the table is skipped.
    OdDbBlockTable* bt = nullptr;
    ASSERT_EQ(odOpenObject(bt, db->getBlockTableId(), OdDb::kForWrite), eOk);
    OdDbBlockTableRecordPtr r = OdDbBlockTableRecord::createObject();
    r->setName("*U3");
    ASSERT_EQ(bt->add(r), eOk);
    r->close();
    OdDbBlockTableRecordPtr dup = OdDbBlockTableRecord::createObject();
    dup->setName("*u3");
    // Block names also clash across case: "*u3" meets the "*U3" just added.
    EXPECT_EQ(bt->add(dup), eDuplicateRecordName);
    bt->close();
    // The counter for *U stood at 2, and 3 is taken by the record above, so the next free name is
    // *U4.
    EXPECT_EQ(db->nextAnonymousBlockName("*U"), "*U4");
    // A prefix given without the star gets one.
    EXPECT_EQ(db->nextAnonymousBlockName("X"), "*X1");
}

TEST_F(Db, LayerFlagsAndEntityProperties)
{
    OdDbObjectId lid = db->getOrCreateLayer("MURI");
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(lid, OdDb::kForWrite);
        ASSERT_EQ(l.openStatus(), eOk);
        l->setColorIndex(3);
        l->setIsOff(true);
        l->setIsFrozen(true);
        l->setIsLocked(true);
        // The off state is kept as the sign of the colour number: colour 3 turned off is stored as
        // -3. colorIndex() gives the number without the sign, and turning the layer on makes the
        // field 3 again. Code that reads m_color62 directly must allow for the negative value.
        EXPECT_EQ(l->m_color62, -3);
        EXPECT_EQ(l->colorIndex(), 3);
        EXPECT_TRUE(l->isOff() && l->isFrozen() && l->isLocked());
        l->setIsOff(false);
        EXPECT_EQ(l->m_color62, 3);
    }
    EXPECT_EQ(db->getLayerId("muri"), lid);
    OdDbCirclePtr c = OdDbCircle::createObject();
    c->set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, 2);
    OdDbObjectId cid = addToModel(c);
    OdDbObjectPointer<OdDbCircle> p(cid, OdDb::kForWrite);
    EXPECT_EQ(p->layerId(), db->getLayerZeroId());
    EXPECT_EQ(p->setLayer("MURI"), eOk);
    EXPECT_EQ(p->layer(), "MURI");
    // setLayer only looks the name up; it does not create a missing layer.
    EXPECT_EQ(p->setLayer("NOPE"), eKeyNotFound);
    // 256 stands for ByLayer, the colour of an entity that has none of its own. 300 lies above the
    // range and is refused.
    EXPECT_EQ(p->colorIndex(), 256);
    EXPECT_EQ(p->setColorIndex(300), eInvalidInput);
    OdCmColor tc;
    tc.setRGB(10, 20, 30);
    p->setColor(tc);
    EXPECT_TRUE(p->color().isByColor());
    // One byte per component with red highest: 10, 20 and 30 are 0A, 14 and 1E.
    EXPECT_EQ(p->color().trueColor(), 0x0A141E);
    EXPECT_EQ(p->setLinetypeScale(-1), eInvalidInput);
}

TEST_F(Db, DatabaseReactorSeesAppendModifyErase)
{
    struct R : OdDbDatabaseReactor {
        int appended = 0, modified = 0, erased = 0, unerased = 0;
        void objectAppended(const OdDbDatabase*, const OdDbObject*) override { ++appended; }
        void objectModified(const OdDbDatabase*, const OdDbObject*) override { ++modified; }
        // The flag is true for an erase and false for its reversal, so each is counted apart.
        void objectErased(const OdDbDatabase*, const OdDbObject*, bool e) override { e ? ++erased : ++unerased; }
    } r;
    db->addReactor(&r);
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectId id = addToModel(l);
    EXPECT_EQ(r.appended, 1);
    {
        OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
        p->setEndPoint(OdGePoint3d(1, 0, 0));
    }
    EXPECT_GE(r.modified, 1);
    // Kept so that the next block can show that opening for write and closing again without a
    // change adds nothing.
    int before = r.modified;
    {
        OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
    } // no change, no notification
    EXPECT_EQ(r.modified, before);
    {
        OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
        // Both calls happen within one open, yet each gives its own notification instead of
        // cancelling out.
        p->erase();
        p->erase(false);
    }
    EXPECT_EQ(r.erased, 1);
    EXPECT_EQ(r.unerased, 1);
    db->removeReactor(&r);
}

} // namespace

namespace {
// Checks the link between a layout and its block from both ends: the block's layout id must be the
// very entry that the layout dictionary holds under "Model".
TEST(DbLayouts, EachLayoutBlockHasItsLayout)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForRead);
    OdDbObjectPointer<OdDbDictionary> layouts(nod->getAt("ACAD_LAYOUT"), OdDb::kForRead);
    ASSERT_EQ(layouts.openStatus(), eOk);
    EXPECT_EQ(layouts->numEntries(), 2u);
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    EXPECT_EQ(ms->getLayoutId(), layouts->getAt("model"));
    EXPECT_TRUE(ms->isLayout());
    // The name starts with a star, as *U1 does, but that alone does not make the block anonymous.
    EXPECT_FALSE(ms->isAnonymous());
    OdDbObjectPointer<OdDbObject> lay(ms->getLayoutId(), OdDb::kForRead);
    EXPECT_EQ(lay->dxfTypeName(), "LAYOUT");
    EXPECT_FALSE(ms->blockBeginId().isNull());
    EXPECT_FALSE(ms->blockEndId().isNull());
}
} // namespace

namespace {
// What a reader does: an empty database, objects added with the handles of the file,
// references resolved through stubs made on demand.
TEST(DbReader, ObjectsWithGivenHandlesAndForwardReferences)
{
    // With false the database comes without the standard tables, so the test must bring each one
    // it needs and register it.
    OdDbDatabasePtr db = OdDbDatabase::createObject(false);
    OdSmartPtr<OdDbSymbolTable> lt = odDbCreateSymbolTable("layer");
    ASSERT_FALSE(lt.isNull());
    OdDbObjectId ltId = db->addOdDbObject(lt, OdDbObjectId(), OdDbHandle(0x2));
    lt->close();
    // Adding the table stores it as an object; this step tells the database that it is the layer
    // table.
    db->setTableIds("LAYER", ltId);
    OdSmartPtr<OdDbSymbolTable> bt = odDbCreateSymbolTable("BLOCK_RECORD");
    OdDbObjectId btId = db->addOdDbObject(bt, OdDbObjectId(), OdDbHandle(0x1));
    bt->close();
    db->setTableIds("BLOCK_RECORD", btId);
    // The layer's owner is known; a line refers to model space before it is read.
    OdDbLayerTableRecordPtr l0 = OdDbLayerTableRecord::createObject();
    l0->m_name = "0";
    OdDbObjectId l0id = db->addOdDbObject(l0, ltId, OdDbHandle(0x10));
    l0->close();
    // The table is closed, so it is reached through rawObject() without an open. The record
    // already has its owner and handle, and this step enters it in the table under its name.
    static_cast<OdDbSymbolTable*>(ltId.rawObject())->dbAppendId(l0id, "0");
    // The line below needs its owner now, while model space is added only later, so a stub for
    // 0x1F stands in for it.
    OdDbObjectId msFwd = db->getOdDbObjectId(OdDbHandle(0x1F), true);
    OdDbLinePtr line = OdDbLine::createObject();
    db->addOdDbObject(line, msFwd, OdDbHandle(0x30));
    line->close();
    OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::createObject();
    ms->m_name = "*Model_Space";
    // The block fills the stub, so its id equals the owner already stored in the line and nothing
    // needs to be rewritten.
    EXPECT_EQ(db->addOdDbObject(ms, btId, OdDbHandle(0x1F)), msFwd);
    EXPECT_TRUE(ms->blockBeginId().isNull()); // the reader brings its own BLOCK/ENDBLK
    // Giving the line its owner is separate from listing it in the block; a reader does both.
    ms->dbAppendEntityId(line->objectId());
    ms->close();
    static_cast<OdDbSymbolTable*>(btId.rawObject())->dbAppendId(msFwd, "*Model_Space");
    // Comes after the tables and their records are filled, because it is from these that the ids
    // of model space and layer "0" are taken.
    db->resolveStandardIds();
    EXPECT_EQ(db->getModelSpaceId(), msFwd);
    EXPECT_EQ(db->getLayerZeroId(), l0id);
    EXPECT_EQ(line->ownerId(), msFwd);
    EXPECT_GT(db->handseed().value(), 0x30u);
    // New objects never take a handle the file used.
    OdDbLinePtr more = OdDbLine::createObject();
    // No handle is passed, so the database picks one above the highest used so far, 0x30.
    OdDbObjectId mid = db->addOdDbObject(more, msFwd);
    more->close();
    EXPECT_GT(mid.handle().value(), 0x30u);
}

// Compares a reactor held by pointer with one held by id. The first is a plain object of the
// caller; the second is itself an object in the database.
TEST(DbReactors, ObjectAndPersistentReactors)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    struct R : OdDbObjectReactor {
        int nModified = 0, nErased = 0;
        void modified(const OdDbObject*) override { ++nModified; }
        void erased(const OdDbObject*, bool) override { ++nErased; }
    } r;
    struct Watcher : OdDbObject {
        int seen = 0;
        void modified(const OdDbObject*) override { ++seen; }
    };
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectId id;
    {
        // The scope closes model space but leaves the line open, so the reactors below can be
        // added without opening it again.
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        ms->appendOdDbEntity(id, l);
    }
    OdSmartPtr<Watcher> w(new Watcher());
    OdDbObjectId wid = db->addOdDbObject(w);
    w->close();
    l->addReactor(&r);
    l->addPersistentReactor(wid);
    l->close(); // adding the persistent reactor was itself a change
    EXPECT_EQ(r.nModified, 1);
    // The counters are cleared so that the next checks see only the thickness change.
    r.nModified = 0;
    w->seen = 0;
    {
        OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
        p->setThickness(1);
    }
    EXPECT_EQ(r.nModified, 1);
    EXPECT_EQ(w->seen, 1);
    {
        OdDbObjectPointer<OdDbLine> p(id, OdDb::kForWrite);
        p->erase();
    }
    EXPECT_EQ(r.nErased, 1);
    // The line is erased by now, so the open must ask for erased objects. The list of persistent
    // reactors survives the erase.
    OdDbObjectPointer<OdDbLine> p(id, OdDb::kForRead, true);
    EXPECT_EQ(p->getPersistentReactors(), OdDbObjectIdArray{wid});
    // r is destroyed before the database that holds the line, so its pointer must be taken off the
    // line first.
    p->removeReactor(&r);
}
} // namespace

namespace {
// Erasing a dictionary takes along the entries it owns and its extension dictionary, and hides its
// key in the parent. erase(false) brings the entry and the key back.
TEST(DbErase, OwnedObjectsFollowTheirOwner)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
    OdDbDictionaryPtr d = OdDbDictionary::createObject();
    OdDbObjectId did;
    nod->setAt("EDIFEX_6", d, did);
    OdDbDictionaryPtr inner = OdDbDictionary::createObject();
    OdDbObjectId iid;
    // d is already in the database through its parent, so inner becomes resident too and gets an
    // id that can be watched below.
    d->setAt("EDFX_SETUP", inner, iid);
    inner->close();
    ASSERT_EQ(d->createExtensionDictionary(), eOk);
    OdDbObjectId xd = d->extensionDictionary();
    ASSERT_EQ(d->erase(), eOk);
    EXPECT_TRUE(iid.isErased());
    EXPECT_TRUE(xd.isErased());
    EXPECT_FALSE(nod->has("EDIFEX_6"));
    ASSERT_EQ(d->erase(false), eOk);
    EXPECT_FALSE(iid.isErased());
    EXPECT_TRUE(nod->has("edifex_6"));
    d->close();
    // The standard objects stay.
    OdDbObjectPointer<OdDbObject> ms(db->getModelSpaceId(), OdDb::kForWrite);
    // The object is open for write, so the refusal comes from its being a standard object and not
    // from its open state.
    EXPECT_EQ(ms->erase(), eCannotBeErasedByCaller);
    OdDbObjectPointer<OdDbObject> lt(db->getLinetypeTableId(), OdDb::kForWrite);
    EXPECT_EQ(lt->erase(), eCannotBeErasedByCaller);
}
} // namespace

namespace {
// The middle layer of three is erased, so the walk has to pass over a gap and still keep the order
// of creation. "0" comes first because a new database already has it.
TEST(DbIterators, RecordsAndEntitiesInOrderWithoutErased)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    db->getOrCreateLayer("A");
    OdDbObjectId b = db->getOrCreateLayer("B");
    db->getOrCreateLayer("C");
    {
        OdDbObjectPointer<OdDbObject> lb(b, OdDb::kForWrite);
        lb->erase();
    }
    OdDbObjectPointer<OdDbLayerTable> t(db->getLayerTableId(), OdDb::kForRead);
    std::vector<std::string> names;
    for (auto it = t->newIterator(); !it->done(); it->step()) {
        OdDbObject* o = nullptr;
        ASSERT_EQ(it->getObject(o, OdDb::kForRead), eOk);
        names.push_back(static_cast<OdDbLayerTableRecord*>(o)->getName());
        o->close();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"0", "A", "C"}));
    EXPECT_FALSE(t->has("b"));
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    // Nothing was appended to model space, so its iterator is done from the start.
    EXPECT_TRUE(ms->newIterator()->done());
}
} // namespace

namespace {
TEST(DbHeader, VariablesKeptByNameIncludingUnknownOnes)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    struct R : OdDbDatabaseReactor {
        std::vector<std::string> changed;
        void headerSysVarChanged(const OdDbDatabase*, const std::string& n) override { changed.push_back(n); }
    } r;
    db->addReactor(&r);
    db->setINSUNITS(6);
    EXPECT_EQ(db->getINSUNITS(), 6);
    // The leading $ and the case of the letters make no difference to a lookup.
    EXPECT_EQ(db->getHeaderInt("$insunits"), 6);
    db->setHeaderVar("$MYVAR", {OdDbHeaderGroup::text(1, "x"), OdDbHeaderGroup::real(40, 2.5)});
    ASSERT_NE(db->headerVar("myvar"), nullptr);
    EXPECT_EQ(db->headerVar("MYVAR")->size(), 2u);
    // A new variable goes to the end of the list, under its name without the $.
    EXPECT_EQ(db->headerVarNames().back(), "MYVAR");
    OdDbObjectId muri = db->getOrCreateLayer("MURI");
    EXPECT_EQ(db->setCLAYER(muri), eOk);
    EXPECT_EQ(db->clayer(), muri);
    // Set by id, read back as the name of the layer.
    EXPECT_EQ(db->getHeaderString("CLAYER"), "MURI");
    EXPECT_EQ(db->setCLAYER(db->getLinetypeContinuousId()), eInvalidInput);
    // New entities take the current layer.
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    ms->appendOdDbEntity(l);
    // The layer was filled in by the append, from the layer current at that moment.
    EXPECT_EQ(l->layerId(), muri);
    l->close();
    OdDbTextPtr t = OdDbText::createObject();
    ms->appendOdDbEntity(t);
    EXPECT_EQ(t->textStyle(), db->getTextStyleStandardId());
    t->close();
    // Names arrive without the $ and in the order of the changes. The refused setCLAYER left no
    // entry.
    EXPECT_EQ(r.changed, (std::vector<std::string>{"INSUNITS", "MYVAR", "CLAYER"}));
    EXPECT_TRUE(db->getTILEMODE());
    EXPECT_EQ(db->getLUNITS(), 2);
    db->removeReactor(&r);
}
} // namespace

// Objects are made on several threads at once (workers of the host): no block of the shared pool
// may be handed out twice, whatever its size class, while the threads take and give back blocks.
TEST(DbPool, BlocksTakenOnSeveralThreadsAtOnceAreDistinct)
{
    constexpr int kThreads = 4, kRounds = 200, kHeld = 64;
    // Small and larger sizes, with pairs such as 128 and 136 close together, so that blocks of
    // many lengths are in use at the same time.
    const size_t sizes[] = {8, 24, 40, 128, 136, 512, 600};
    // Sized before the threads start, and each thread touches only held[t], so the lists need no
    // lock.
    std::vector<std::vector<std::pair<void*, size_t>>> held(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            std::vector<std::pair<void*, size_t>>& mine = held[t];
            for (int r = 0; r < kRounds; ++r) {
                for (int k = 0; k < kHeld; ++k) {
                    // Adding t shifts the sequence for each thread: at the first step thread 0
                    // asks for 8 bytes and thread 1 for 24.
                    size_t n = sizes[(r + k + t) % std::size(sizes)];
                    void* p = OdDbObject::operator new(n);
                    std::memset(p, t + 1, n); // a block shared by two threads would be overwritten
                    mine.push_back({p, n});
                }
                // Half is given back at once, the rest stays until the end.
                for (int k = 0; k < kHeld / 2; ++k) {
                    // The pair is copied out, so p and n stay usable after pop_back().
                    auto [p, n] = mine.back();
                    mine.pop_back();
                    for (size_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<unsigned char*>(p)[i], t + 1);
                    // The size must be the one the block was taken with, which is why it is kept
                    // beside the pointer.
                    OdDbObject::operator delete(p, n);
                }
            }
        });
    // The lists may be read from this thread only after each worker has ended.
    for (std::thread& w : workers) w.join();
    std::set<void*> seen;
    for (int t = 0; t < kThreads; ++t)
        for (auto [p, n] : held[t]) {
            // insert gives false for an address already in the set, which would mean that two
            // holders were given the same block.
            EXPECT_TRUE(seen.insert(p).second);
            for (size_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<unsigned char*>(p)[i], t + 1) << "thread " << t;
        }
    // Each round keeps 32 of its 64 blocks, so 4 threads with 200 rounds leave 25600.
    EXPECT_EQ(seen.size(), size_t(kThreads) * kRounds * kHeld / 2);
    for (auto& mine : held)
        for (auto [p, n] : mine) OdDbObject::operator delete(p, n);
}
