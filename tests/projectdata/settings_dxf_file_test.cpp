// A drawing with every settings object saved as a DXF file and read back. Needs the platform's
// DXF reader and writer.
#include <gtest/gtest.h>

#if __has_include("dxf/OdDxf.h")

#include <filesystem>

#include "dxf/OdDxf.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/settings_dxf_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Writes a filled drawing to a DXF file, reads it into a second database and checks that every
// settings object holds the same values. The open functions work on the document's current
// database, so the test switches the document between the two drawings to choose which one they
// reach. Setup items are compared pair by pair; the other objects are checked against the values
// that fillDrawing gave them.
TEST_F(SettingsDxfFile, EverySettingComesBackFromTheFile)
{
    fillDrawing();
    const std::filesystem::path dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "settings.dxf").string();
    OdDxfError err;
    ASSERT_EQ(odDxfWriteFile(db.get(), file, &err), eOk) << err.message;

    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadFile(file, back, &err), eOk) << err.message;
    // Keeps the filled drawing at hand so that it can be made current again after the switch.
    OdSmartPtr<OdDbDatabase> original = db;
    gcDocManager->curDocument()->setDatabase(back.get());

    EDFX_SETUP* a = nullptr;
    {
        // Object a must come from the original drawing and b from the one read back. Without this
        // switch both would come from the same drawing and the comparison would prove nothing.
        gcDocManager->curDocument()->setDatabase(original.get());
        a = openSetupObject(true);
        gcDocManager->curDocument()->setDatabase(back.get());
    }
    EDFX_SETUP* b = openSetupObject(true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < kSetupItemCount; ++i) {
        // Stops at the first differing type, after which the value checks below would mean little.
        ASSERT_EQ(a->item(i)->typeCode(), b->item(i)->typeCode()) << i;
        EXPECT_EQ(a->item(i)->text(), b->item(i)->text()) << i;
        EXPECT_EQ(a->item(i)->point(), b->item(i)->point()) << i;
        EXPECT_EQ(a->item(i)->real(), b->item(i)->real()) << i;
        EXPECT_EQ(a->item(i)->shortValue(), b->item(i)->shortValue()) << i;
    }
    a->close();
    b->close();

    double v = 0;
    // The last argument false reads the factor, where fillDrawing passes true to store it; v
    // starts at 0, so 12.5 must come from the file.
    EXPECT_TRUE(accessPrintScaleFactor(100, 3, v, false));
    EXPECT_EQ(v, 12.5);
    EDFX_GENGRUPPO* gg = openGenGruppoObject();
    EXPECT_EQ(gg->generate(), (Strings{"*", "PIANO*"}));
    gg->close();
    EDFX_IFCPROPERTYSET* ps = openIfcPropertySetObject();
    ASSERT_EQ(ps->sets().size(), 1u);
    EXPECT_EQ(ps->sets()[0].properties[0].textValue, "valore");
    ps->close();
    EDFX_LAYERMURI* lm = openLayerMuriObject();
    EXPECT_EQ(lm->list(), (Strings{"2DMURI", "MURI_B"}));
    lm->close();
    EDFX_LAYEROMBRA* lo = openLayerOmbraObject();
    EXPECT_EQ(lo->list(), Strings{"OMBRA*"});
    lo->close();
    EDFX_LIBOBJOPT* lib = openLibObjOptObject();
    EXPECT_EQ(lib->list(), Strings{"C:\\Lib"});
    lib->close();
    EDFX_MATPOV* mp = openMatPovObject();
    ASSERT_EQ(mp->rows().size(), 1u);
    EXPECT_EQ(mp->rows()[0], (AA_LAYERPOV{"", "LAYER_X", "Mat", 1.5, 2}));
    mp->close();
    EDFX_PIANI* pi = openPianiObject(true);
    ASSERT_NE(pi, nullptr);
    // The starting storey plus the one fillDrawing appended, which is why the check looks at index
    // 1.
    ASSERT_EQ(pi->storeys().size(), 2u);
    EXPECT_EQ(pi->storeys()[1], (AA_PIANO{300, 280, 0, 3, {"A", "B"}}));
    pi->close();
    EDFX_SPESSMURI* sp = openSpessMuriObject();
    EXPECT_EQ(sp->thicknesses()[4], 45.0);
    sp->close();
    // The database read back belongs to this test, so the document must stop using it before the
    // test ends.
    gcDocManager->curDocument()->setDatabase(nullptr);
}

} // namespace

#endif
