// The R12 writer: AC1009 files in Windows-1252 with the older forms of the newer kinds, read
// back by the platform's reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "db/OdDbEntities.h"
#include "dxf/OdDxf.h"
#include "dxf_r12_fixture.h"
#include "host/gcdb.h"
#include "tests/tools/test_files.h"

namespace fs = std::filesystem;

namespace {

using namespace r12test;

struct Kinds {
    std::map<std::string, int> types; // type@layer -> count
    std::vector<std::string> texts;
};

Kinds kindsOf(OdDbDatabase* db, const OdDbObjectId& btrId)
{
    Kinds k;
    OdDbObjectPointer<OdDbBlockTableRecord> btr(btrId, OdDb::kForRead);
    for (const OdDbObjectId& id : btr->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        ++k.types[e->dxfTypeName() + "@" + e->layer()];
        if (auto* t = OdDbText::cast(e.object()).get()) k.texts.push_back(t->textString());
    }
    (void)db;
    return k;
}

TEST_F(DxfR12, FileIsAc1009InWindows1252WithoutLaterGroups)
{
    EXPECT_NE(text.find("$ACADVER\n  1\nAC1009\n"), std::string::npos);
    EXPECT_NE(text.find("$DWGCODEPAGE\n  3\nANSI_1252\n"), std::string::npos);
    EXPECT_NE(text.find("$HANDSEED\n"), std::string::npos);
    EXPECT_EQ(text.find("AcDb"), std::string::npos); // no subclass markers
    EXPECT_EQ(text.find("\n100\n"), std::string::npos);
    EXPECT_EQ(text.find("\n330\n"), std::string::npos);
    EXPECT_EQ(text.find("LWPOLYLINE"), std::string::npos);
    EXPECT_EQ(text.find("MTEXT"), std::string::npos);
    EXPECT_EQ(text.find("HATCH"), std::string::npos);
    EXPECT_EQ(text.find("OBJECTS"), std::string::npos);
    // Every real carries a decimal point, the exponent form too.
    EXPECT_NE(text.find("$EXTMIN\n 10\n"), std::string::npos);
    EXPECT_EQ(text.find("\n1e+"), std::string::npos);
    EXPECT_EQ(text.find("\n-2e-07\n"), std::string::npos);
    // Accented letters as single bytes: "Città" is C i t t 0xE0.
    EXPECT_NE(text.find("Citt\xE0"), std::string::npos);
    EXPECT_EQ(text.find("Citt\xC3\xA0"), std::string::npos);
}

TEST_F(DxfR12, PlatformReadsBackTheSameDrawing)
{
    OdDbDatabasePtr back;
    OdDxfError err;
    ASSERT_EQ(odDxfReadFile(path, back, &err), eOk) << err.message;
    Kinds a = kindsOf(db, db->getModelSpaceId()), b = kindsOf(back, back->getModelSpaceId());
    // What R12 has comes back as it was; the rest in its R12 form.
    std::map<std::string, int> expected;
    for (auto [k, n] : a.types) {
        std::string type = k.substr(0, k.find('@')), layer = k.substr(k.find('@'));
        if (type == "LWPOLYLINE")
            expected["POLYLINE" + layer] += n;
        else if (type == "MTEXT")
            expected["TEXT" + layer] += 2 * n;
        else if (type == "HATCH")
            expected["LINE" + layer] += 0; // lines, counted below
        else if (type == "LEADER")
            expected["LINE" + layer] += 2;
        else
            expected[k] += n;
    }
    EXPECT_GT(b.types["LINE@MURI"], expected["LINE@MURI"]); // the hatch's boundary and pattern lines
    b.types.erase("LINE@MURI");
    expected.erase("LINE@MURI");
    for (auto it = expected.begin(); it != expected.end();) it = it->second ? std::next(it) : expected.erase(it);
    EXPECT_EQ(b.types, expected);
    for (const char* t : {"Città e ^caret", "Perché più", "città é"})
        EXPECT_NE(std::find(b.texts.begin(), b.texts.end(), t), b.texts.end()) << t;
    // Layers and the xdata of a table record and of an entity.
    for (const char* l : {"0", "MURI", "Testi àè"}) EXPECT_FALSE(back->getLayerId(l).isNull()) << l;
    {
        OdDbObjectPointer<OdDbObject> muri(back->getLayerId("MURI"), OdDb::kForRead);
        resbuf* x = muri->xData("STRATI");
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(std::string(x->rbnext->resval.rstring), "pareti");
        odutRelRb(x);
    }
    // The bulged, widened and closed polyline keeps its vertices.
    OdDbObjectPointer<OdDbBlockTableRecord> ms(back->getModelSpaceId(), OdDb::kForRead);
    int polylines = 0;
    for (const OdDbObjectId& id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (auto* pl = OdDb2dPolyline::cast(e.object()).get()) {
            ++polylines;
            EXPECT_TRUE(pl->isClosed());
            EXPECT_DOUBLE_EQ(pl->elevation(), 3.0);
            ASSERT_EQ(pl->vertexIds().size(), 3u);
            OdDbObjectPointer<OdDb2dVertex> v1(pl->vertexIds()[1], OdDb::kForRead);
            EXPECT_DOUBLE_EQ(v1->bulge(), 0.5);
            OdDbObjectPointer<OdDb2dVertex> v2(pl->vertexIds()[2], OdDb::kForRead);
            EXPECT_DOUBLE_EQ(v2->startWidth(), 0.1);
            EXPECT_DOUBLE_EQ(v2->endWidth(), 0.2);
        }
        if (e->dxfTypeName() == "LINE" && e->layer() == "MURI") {
            if (resbuf* x = e->xData("EDFX")) {
                EXPECT_EQ(std::string(x->rbnext->resval.rstring), "muro");
                odutRelRb(x);
            }
        }
    }
    EXPECT_EQ(polylines, 1);
    // Paper space stays paper space; the dimension names its block.
    EXPECT_EQ(kindsOf(back, back->getPaperSpaceId()).types, kindsOf(db, db->getPaperSpaceId()).types);
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ps(back->getPaperSpaceId(), OdDb::kForRead);
        int viewports = 0;
        for (const OdDbObjectId& id : ps->entityIds()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (auto* vp = OdDbViewport::cast(e.object()).get()) {
                ++viewports;
                EXPECT_TRUE(vp->centerPoint().isEqualTo(OdGePoint3d(100, 80, 0)));
                EXPECT_DOUBLE_EQ(vp->width(), 297);
            }
        }
        EXPECT_EQ(viewports, 1);
    }
    int dimensions = 0, leaderXData = 0;
    for (const OdDbObjectId& id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (resbuf* x = e->xData("EDFX")) {
            leaderXData += std::string(x->rbnext->resval.rstring) == "richiamo";
            odutRelRb(x);
        }
        // The sample drawing has dimensions of its own; this one is told by its text.
        auto* d = OdDbDimension::cast(e.object()).get();
        if (d && d->dimensionText() == "<> cm") {
            ++dimensions;
            OdDbObjectPointer<OdDbBlockTableRecord> blk(d->dimBlockId(), OdDb::kForRead);
            ASSERT_EQ(blk.openStatus(), eOk);
            EXPECT_EQ(blk->getName(), "*D1");
        }
    }
    EXPECT_EQ(dimensions, 1);
    EXPECT_EQ(leaderXData, 1); // on the first of the leader's lines
}

// SAVEAS hands "DXF R12" to the host's drawing writer, which then writes AC1009.
TEST_F(DxfR12, HostWriterWritesR12WhenAsked)
{
    const std::string p12 = scratch("saveas_r12.dxf"), p13 = scratch("saveas_2013.dxf");
    ASSERT_TRUE(gchDxfDrawingWriter()(p12, db, "DXF R12"));
    ASSERT_TRUE(gchDxfDrawingWriter()(p13, db, "DXF"));
    EXPECT_NE(testfiles::readFile(p12).find("$ACADVER\n  1\nAC1009\n"), std::string::npos);
    EXPECT_NE(testfiles::readFile(p13).find("$ACADVER\n  1\nAC1027\n"), std::string::npos);
}

TEST(DxfR12Writer, CharactersWithoutAByteAndFailedWrites)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbTextPtr t = OdDbText::createObject();
    t->setTextString("a\xE2\x82\xAC b\xE2\x88\x91 c\xF0\x9F\x98\x80 d\xC3"); // euro, n-ary sum, emoji, cut sequence
    sample::add(db, db->getModelSpaceId(), t.get());
    const std::string path = scratch("simboli.dxf", "r12bytes");
    ASSERT_EQ(odDxfWriteFileR12(db, path, nullptr), eOk);
    const std::string text = testfiles::readFile(path);
    EXPECT_NE(text.find("\n  1\na\x80 b? c? d?\n"), std::string::npos);
    // A folder that is not there: an error and nothing written; an old file is left alone.
    OdDxfError err;
    EXPECT_NE(odDxfWriteFileR12(db, scratch("nessuna/x.dxf", "r12bytes"), &err), eOk);
    EXPECT_FALSE(err.message.empty());
    EXPECT_NE(odDxfWriteFileR12(nullptr, path, &err), eOk);
    EXPECT_EQ(testfiles::readFile(path), text);
    for (const auto& f : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(f.path().string().find(".tmp"), std::string::npos) << f.path();
}

} // namespace
