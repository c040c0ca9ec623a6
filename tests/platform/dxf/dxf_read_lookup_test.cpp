// Names an entity gives in a file (its type, its layer) resolve as the drawing's records say,
// however often and in whatever order they come.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/OdDb.h"
#include "dxf/OdDxf.h"

namespace {

// Builds small DXF texts in memory, reads them with odDxfReadText and asks the resulting database
// what the names and groups in them became. The helpers nest: group() makes one code and value
// pair, layerRecord() and entityText() join pairs into objects, and drawing() wraps those in
// sections. Handles tie text to checks, since the number written in hex into the text is the one
// looked up afterwards. The three tests share no state, as each reads into a database of its own.
std::string group(int code, const std::string& v) { return std::to_string(code) + "\n" + v + "\n"; }

// Handles stand in a DXF file as upper-case hex without a prefix, so 0x2A is written "2A". The
// buffer has room for the eight digits of a 32-bit int and the terminator.
std::string hex(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

// The owner "3" is the handle drawing() gives the LAYER table, so the two must change together.
// The name goes in exactly as passed, which lets an escape reach the reader undecoded.
std::string layerRecord(const std::string& handle, const std::string& name)
{
    return group(0, "LAYER") + group(5, handle) + group(330, "3") + group(100, "AcDbSymbolTableRecord") +
           group(100, "AcDbLayerTableRecord") + group(2, name) + group(70, "0") + group(62, "7") +
           group(6, "CONTINUOUS");
}

// One entity of each kind: handle, type, layer as spelt in the file.
struct Placed {
    int handle;
    const char* type;
    const char* layer;
};

// The owner "2" is the model space record of drawing(). The type is compared exactly, so "line"
// and "Lwpolyline" match no branch and get just their common groups; that is enough here, because
// their class and layer are what the test checks.
std::string entityText(const Placed& p)
{
    std::string s = group(0, p.type) + group(5, hex(p.handle)) + group(330, "2") +
                    group(100, "AcDbEntity") + group(8, p.layer);
    const std::string t = p.type;
    if (t == "LINE")
        s += group(100, "AcDbLine") + group(10, "0") + group(20, "0") + group(30, "0") + group(11, "1") +
             group(21, "1") + group(31, "0");
    else if (t == "CIRCLE" || t == "ARC")
        s += group(100, "AcDbCircle") + group(10, "1") + group(20, "2") + group(30, "0") + group(40, "3") +
             (t == "ARC" ? group(100, "AcDbArc") + group(50, "0") + group(51, "90") : "");
    else if (t == "POINT")
        s += group(100, "AcDbPoint") + group(10, "4") + group(20, "5") + group(30, "0");
    else if (t == "TEXT")
        s += group(100, "AcDbText") + group(10, "0") + group(20, "0") + group(30, "0") + group(40, "1") +
             group(1, "testo") + group(100, "AcDbText");
    else if (t == "LWPOLYLINE")
        s += group(100, "AcDbPolyline") + group(90, "2") + group(70, "0") + group(10, "0") + group(20, "0") +
             group(10, "1") + group(20, "0");
    return s;
}

// Handles 1, 2, 3 and A0 to A2 are used up here, so the entities passed in need others. An empty
// list gives an empty ENTITIES section, into which the polyline test puts its own text.
std::string drawing(const std::string& version, const std::vector<Placed>& entities)
{
    std::string s = group(0, "SECTION") + group(2, "HEADER") + group(9, "$ACADVER") + group(1, version) +
                    group(0, "ENDSEC");
    s += group(0, "SECTION") + group(2, "TABLES");
    s += group(0, "TABLE") + group(2, "BLOCK_RECORD") + group(5, "1") + group(330, "0") +
         group(100, "AcDbSymbolTable") + group(70, "1");
    s += group(0, "BLOCK_RECORD") + group(5, "2") + group(330, "1") + group(100, "AcDbSymbolTableRecord") +
         group(100, "AcDbBlockTableRecord") + group(2, "*Model_Space");
    s += group(0, "ENDTAB");
    s += group(0, "TABLE") + group(2, "LAYER") + group(5, "3") + group(330, "0") + group(100, "AcDbSymbolTable") +
         group(70, "3");
    // The third name holds an escape for the letter à. Whether the record ends up as "Città" or
    // keeps the escape depends on the version passed in, so both readings come from the same table
    // text.
    s += layerRecord("A0", "0") + layerRecord("A1", "Muri") + layerRecord("A2", "Citt\\U+00E0");
    s += group(0, "ENDTAB") + group(0, "ENDSEC");
    s += group(0, "SECTION") + group(2, "ENTITIES");
    for (const Placed& p : entities) s += entityText(p);
    s += group(0, "ENDSEC") + group(0, "EOF");
    return s;
}

std::string layerName(const OdDbObjectId& id)
{
    OdDbObjectPointer<OdDbLayerTableRecord> l(id, OdDb::kForRead);
    return l.object() ? l->getName() : std::string("<none>");
}

} // namespace

// Six types in turn (more than the reader keeps at hand) on layers spelt in other cases, escaped,
// unknown to the table and empty: each entity gets its type and the one record its name means.
TEST(DxfReadLookups, TypesAndLayersInTurnResolveAsTheirNamesSay)
{
    const std::vector<Placed> placed = {
        {0x20, "LINE", "Muri"},       {0x21, "CIRCLE", "muri"},  {0x22, "TEXT", "MURI"},
        {0x23, "POINT", "Nuovo"},     {0x24, "ARC", "nuovo"},    {0x25, "LWPOLYLINE", "Citt\\U+00E0"},
        {0x26, "LINE", "Città"},      {0x27, "CIRCLE", "0"},     {0x28, "line", "Muri"},
        {0x29, "Lwpolyline", "Nuovo"}, {0x2A, "POINT", "Muri"},  {0x2B, "LINE", "Citt\\U+00E0"},
        {0x2C, "TEXT", "Muri"},       {0x2D, "ARC", "0"},        {0x2E, "LINE", "Nuovo"},
    };
    // The layer here is the record's spelling, not the entity's: "muri" and "MURI" both expect
    // "Muri". For a layer missing from the table the first spelling met wins, so 0x24 with "nuovo"
    // expects the "Nuovo" that 0x23 brought in.
    const struct {
        int handle;
        const char* cls;
        const char* layer;
    } expected[] = {
        {0x20, "OdDbLine", "Muri"},   {0x21, "OdDbCircle", "Muri"},   {0x22, "OdDbText", "Muri"},
        {0x23, "OdDbPoint", "Nuovo"}, {0x24, "OdDbArc", "Nuovo"},     {0x25, "OdDbPolyline", "Città"},
        {0x26, "OdDbLine", "Città"},  {0x27, "OdDbCircle", "0"},      {0x28, "OdDbLine", "Muri"},
        {0x29, "OdDbPolyline", "Nuovo"}, {0x2A, "OdDbPoint", "Muri"}, {0x2B, "OdDbLine", "Città"},
        {0x2C, "OdDbText", "Muri"},   {0x2D, "OdDbArc", "0"},         {0x2E, "OdDbLine", "Nuovo"},
    };
    for (const char* version : {"AC1015", "AC1027"}) {
        SCOPED_TRACE(version);
        // An R2000 file decodes the escaped spelling to the record's name; a 2007 file is UTF-8
        // and keeps escapes as they are (another layer).
        const bool utf8 = std::string(version) >= "AC1021";
        OdDbDatabasePtr db;
        OdDxfError err;
        ASSERT_EQ(odDxfReadText(drawing(version, placed), db, &err), eOk) << err.message;
        for (const auto& e : expected) {
            SCOPED_TRACE(e.handle);
            OdDbObjectPointer<OdDbEntity> ent(db->getOdDbObjectId(OdDbHandle(static_cast<uint64_t>(e.handle))),
                                              OdDb::kForRead);
            ASSERT_TRUE(ent.object());
            EXPECT_EQ(ent->isA()->name(), e.cls);
            const std::string got = layerName(ent->layerId());
            // "Città" is expected of three entities. 0x26 spells the letter itself and reads the
            // same in both versions, while 0x25 and 0x2B spell the escape, so their answer changes
            // with the version.
            if (std::string(e.layer) != "Città")
                EXPECT_EQ(got, e.layer);
            else if (e.handle != 0x26)
                EXPECT_EQ(got, utf8 ? "Citt\\U+00E0" : "Città"); // escapes belong to the old files
            else
                EXPECT_EQ(got, "Città");
            // Looking the name up must lead back to the same id; a second record with an equal
            // name would show here.
            EXPECT_EQ(ent->layerId(), db->getLayerId(got));
        }
        // Each unknown name made one layer, not one per spelling.
        int records = 0;
        OdDbObjectPointer<OdDbLayerTable> t(db->getLayerTableId(), OdDb::kForRead);
        std::string names;
        for (const OdDbObjectId& id : t->recordIds())
            if (!id.isErased()) ++records, names += layerName(id) + ";";
        // Both versions have "0", "Muri", "Nuovo" and the table's third record. In the UTF-8 file
        // that record keeps its escape, so the plain "Città" of 0x26 makes a fifth layer; in the
        // old file the two are one.
        EXPECT_EQ(records, utf8 ? 5 : 4) << names;
    }
}

// The entity index kept nothing during the read; its first question finds every entity read, and
// it follows the changes made after it.
TEST(DxfReadLookups, TheIndexKnowsEveryEntityReadAndFollowsLaterChanges)
{
    std::vector<Placed> placed;
    // Odd i go on "Muri", which is 20 of 40. Every third i from 0 to 39 is a CIRCLE, which is 14.
    // Handles run from 0x100 to 0x127.
    for (int i = 0; i < 40; ++i) placed.push_back({0x100 + i, i % 3 ? "LINE" : "CIRCLE", i % 2 ? "Muri" : "0"});
    OdDbDatabasePtr db;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(drawing("AC1027", placed), db, &err), eOk) << err.message;
    const OdDbObjectId muri = db->getLayerId("Muri");
    // A null filter sets no condition, so this counts lines and circles alike. It asks the index
    // anew at every call, which is why the same lambda serves before and after the changes.
    auto onMuri = [&]() {
        return db->entityIndex().byTypeAndLayer(OdDbEntityIndex::kModel, nullptr,
                                                [&](const OdDbObjectId& l) { return l == muri; });
    };
    EXPECT_EQ(onMuri().size(), 20u);
    EXPECT_EQ(db->entityIndex().byTypeAndLayer(OdDbEntityIndex::kModel,
                                               [](const std::string& t) { return t == "CIRCLE"; }, nullptr)
                  .size(),
              14u);
    {
        // Entity 0x100 is i = 0 and starts on layer "0", so this adds one to "Muri"; erasing
        // 0x101, which is on "Muri", takes one away. The braces close each entity before the index
        // is asked again.
        OdDbObjectPointer<OdDbEntity> e(db->getOdDbObjectId(OdDbHandle(0x100)), OdDb::kForWrite);
        ASSERT_TRUE(e.object());
        e->setLayer(muri);
    }
    {
        OdDbObjectPointer<OdDbEntity> e(db->getOdDbObjectId(OdDbHandle(0x101)), OdDb::kForWrite);
        ASSERT_TRUE(e.object());
        ASSERT_EQ(e->erase(), eOk);
    }
    const std::vector<OdDbObjectId> after = onMuri();
    EXPECT_EQ(after.size(), 20u);
    // The size is 20 before and after, so it would not show an index that missed both changes. The
    // first id does: 0x100 was not on "Muri" until it was moved.
    EXPECT_EQ(after.front(), db->getOdDbObjectId(OdDbHandle(0x100)));
}

// A light polyline's vertices read as one run: widths and bulges stay with their vertex, groups
// between vertices (ids, a constant width) and after them (the normal, xdata) keep their meaning.
TEST(DxfReadLookups, PolylineVertexRunsKeepEachGroupWithItsVertex)
{
    // Group 90 announces three vertices for every polyline, yet "33" holds two and is expected to
    // have two: the vertices found count, not the number announced.
    auto poly = [](const std::string& handle, const std::string& body, const std::string& after) {
        return group(0, "LWPOLYLINE") + group(5, handle) + group(330, "2") + group(100, "AcDbEntity") +
               group(8, "Muri") + group(100, "AcDbPolyline") + group(90, "3") + group(70, "1") + body + after;
    };
    const std::string v1 = group(10, "1") + group(20, "2") + group(40, "0.5") + group(41, "0.25") + group(42, "1");
    // The id in group 91 stands between the point and its bulge, so the reader must go on with the
    // same vertex after it.
    const std::string v2 = group(10, "3") + group(20, "4") + group(91, "7") + group(42, "-0.5");
    const std::string v3 = group(10, "5") + group(20, "6") + group(41, "2");
    std::string s = drawing("AC1027", {});
    const std::string ents =
        poly("30", v1 + v2 + v3, group(210, "0") + group(220, "0") + group(230, "-1")) +
        poly("31", v1 + v2 + v3, group(1001, "ACAD") + group(1000, "nota")) + poly("32", v1 + v2 + v3, "") +
        poly("33", v1 + group(43, "3") + v2, "");
    // This text matches the ENDSEC that is followed by EOF, the end of ENTITIES, so the polylines
    // land inside that section and not in an earlier one.
    s.insert(s.find("0\nENDSEC\n0\nEOF"), ents);
    OdDbDatabasePtr db;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(s, db, &err), eOk) << err.message;
    // In "33" the constant width 3 comes after the first vertex's own widths of 0.5 and 0.25 and
    // still replaces them, and it holds for the vertex after it too. Widths and bulges not given
    // are 0.
    const struct {
        const char* handle;
        unsigned n;
        double sw[3], ew[3], bulge[3];
        double nz;
        bool xdata;
    } cases[] = {
        {"30", 3, {0.5, 0, 0}, {0.25, 0, 2}, {1, -0.5, 0}, -1, false},
        {"31", 3, {0.5, 0, 0}, {0.25, 0, 2}, {1, -0.5, 0}, 1, true},
        {"32", 3, {0.5, 0, 0}, {0.25, 0, 2}, {1, -0.5, 0}, 1, false},
        {"33", 2, {3, 3, 0}, {3, 3, 0}, {1, -0.5, 0}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        OdDbObjectPointer<OdDbPolyline> pl(db->getOdDbObjectId(OdDbHandle(c.handle)), OdDb::kForRead);
        ASSERT_TRUE(pl.object());
        ASSERT_EQ(pl->numVerts(), c.n);
        for (unsigned i = 0; i < c.n; ++i) {
            SCOPED_TRACE(i);
            OdGePoint2d p;
            ASSERT_EQ(pl->getPointAt(i, p), eOk);
            EXPECT_EQ(p, OdGePoint2d(1 + 2.0 * i, 2 + 2.0 * i));
            // No case expects -1, so a width the call left unset would fail the comparison.
            double sw = -1, ew = -1;
            ASSERT_EQ(pl->getWidthsAt(i, sw, ew), eOk);
            EXPECT_EQ(sw, c.sw[i]);
            EXPECT_EQ(ew, c.ew[i]);
            EXPECT_EQ(pl->getBulgeAt(i), c.bulge[i]);
        }
        EXPECT_EQ(pl->normal().z, c.nz);
        EXPECT_EQ(pl->hasXData(), c.xdata);
        EXPECT_EQ(layerName(pl->layerId()), "Muri");
    }
}
