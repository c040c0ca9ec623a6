// A drawing with every settings object saved as a DXF file, as an independent reader (ezdxf)
// sees it.
#include <gtest/gtest.h>

#include <filesystem>

#include "dxf/OdDxf.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/settings_dxf_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

TEST_F(SettingsDxfFile, AnIndependentReaderSeesTheDictionariesAndObjects)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const std::filesystem::path dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    // What ezdxf thinks of the settings objects can only be asked once it opens a drawing
    // of the platform without them.
    const std::string empty = (dir / "settings_baseline.dxf").string();
    ASSERT_EQ(odDxfWriteFile(db.get(), empty), eOk);
    if (dxfcheck::Run base = dxfcheck::ezdxfCheck(empty); !base.ok())
        GTEST_SKIP() << "ezdxf refuses the platform's drawing without settings: " << base.err;
    fillDrawing();
    const std::string file = (dir / "settings_ezdxf.dxf").string();
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    dxfcheck::Run r = dxfcheck::ezdxfCheck(file);
    ASSERT_TRUE(r.ok()) << r.err << r.out;
    for (const char* name :
         {"EDIFEX_6", "EDIFEX_IFC2019", "EDFX_SETUP", "EDFX_FSCALA", "EDFX_GENGRUPPO", "EDFX_IFCPROPERTYSET",
          "EDFX_LAYERMURI", "EDFX_LAYEROMBRA", "EDFX_LIBOBJOPT", "EDFX_MATPOV", "EDFX_PIANI", "EDFX_SPESSMURI"})
        EXPECT_NE(r.out.find(std::string("\"") + name + "\""), std::string::npos) << name;
}

} // namespace
