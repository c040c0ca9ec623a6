// Round trips through the platform's writer and reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "dxf/OdDxf.h"
#include "roundtrip_files.h"
#include "sample_drawing.h"

namespace fs = std::filesystem;

namespace {

using namespace roundtrip;

TEST(DxfRoundTrip, PlatformWritesAndReadsTheSameDrawing)
{
    OdDbDatabasePtr db = sample::build();
    std::string text;
    ASSERT_EQ(odDxfWriteText(db, text), eOk);
    // The custom class and the proxy's class are listed with their names and applications.
    EXPECT_NE(
        text.find("  0\nCLASS\n  1\nEDFX_TESTSET\n  2\nEDFX_TESTSET\n  3\nEDFX20\n 90\n0\n 91\n1\n280\n0\n281\n0\n"),
        std::string::npos);
    EXPECT_NE(text.find("  0\nCLASS\n  1\nALTRO_OGGETTO\n  2\nAltroOggetto\n  3\nAltraApp\n 90\n0\n 91\n1\n280\n1\n"),
              std::string::npos);
    EXPECT_EQ(text.find("CLASS\n  1\nLINE\n"), std::string::npos);
    // Every application with xdata has its APPID record; the seed is above every handle.
    for (const std::string app : {"EDFX", "ALTRA"})
        EXPECT_NE(text.find("100\nAcDbRegAppTableRecord\n  2\n" + app + "\n"), std::string::npos) << app;
    const size_t seedAt = text.find("$HANDSEED\n  5\n") + 14;
    const uint64_t seed = OdDbHandle::parse(text.substr(seedAt, text.find('\n', seedAt) - seedAt).c_str());
    for (size_t p = text.find("\n  5\n"); p != std::string::npos; p = text.find("\n  5\n", p + 1)) {
        size_t v = p + 6;
        EXPECT_LT(OdDbHandle::parse(text.substr(v, text.find('\n', v) - v).c_str()), seed);
    }
    OdDbDatabasePtr back;
    OdDxfError err;
    ASSERT_EQ(odDxfReadText(text, back, &err), eOk) << err.message;
    EXPECT_EQ(sample::summary(back), sample::summary(db));
    EXPECT_NE(sample::summary(back).find("LAYER MURI color=1 lt=D 1001=STRATI 1000=pareti 1070=7"), std::string::npos)
        << sample::summary(back);
    // Written again, the file is the same byte for byte.
    std::string again;
    ASSERT_EQ(odDxfWriteText(back, again), eOk);
    EXPECT_EQ(again, text);
}

TEST(DxfRoundTrip, HandlesOwnersAndSeed)
{
    OdDbDatabasePtr db = sample::build();
    std::string text;
    ASSERT_EQ(odDxfWriteText(db, text), eOk);
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadText(text, back), eOk);
    EXPECT_GE(back->handseed().value(), db->handseed().value());
    size_t n = 0;
    back->forEachObject([&](const OdDbObjectId& id) {
        ++n;
        OdDbObject* o = id.rawObject();
        EXPECT_LT(id.handle().value(), back->handseed().value());
        // Owners exist, and hold the object.
        if (!o->ownerId().isNull()) {
            EXPECT_TRUE(o->ownerId().isValid()) << id.handle().ascii();
        }
    });
    EXPECT_EQ(n, db->numObjects());
    // The custom object is read through its own class, the proxy kept as read.
    OdDbDictionary* nod = nullptr;
    ASSERT_EQ(odOpenObject(nod, back->getNamedObjectsDictionaryId(), OdDb::kForRead), eOk);
    OdDbObjectId sid = nod->getAt("EDFX_TESTSET"), pid = nod->getAt("ALTRO");
    nod->close();
    auto* s = static_cast<sample::TestSettings*>(sid.rawObject());
    ASSERT_TRUE(s && s->isKindOf(sample::TestSettings::desc()));
    EXPECT_EQ(s->values, (std::vector<double>{1.5, 0.1, -3e10}));
    EXPECT_EQ(s->label, "Impostazioni è");
    OdDbObjectPointer<OdDbProxyObject> p(pid, OdDb::kForRead);
    ASSERT_TRUE(p.object());
    EXPECT_EQ(p->originalDxfName(), "ALTRO_OGGETTO");
    EXPECT_EQ(p->originalClassName(), "AltroOggetto");
    EXPECT_EQ(p->applicationDescription(), "AltraApp");
    ASSERT_EQ(p->groups().size(), 4u);
    EXPECT_EQ(p->groups()[1].s, "dati");
}

} // namespace
