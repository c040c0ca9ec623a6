// Storey layers made through the host, switched by storeys and view modes, saved as DXF and
// read back by the platform's reader and by ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "projectdata/layers.h"
#include "projectdata/storeys.h"
#include "projectdata/view_modes.h"
#include "tests/projectdata/storey_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

// Gives each test a scratch folder with a view list that the host can find through its support
// path.
class StoreyLayersFile : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        // The test's name is part of the folder, so tests running side by side do not share files.
        dir = std::filesystem::path(EDFX_TEST_SCRATCH) /
              ("edfx_storeydxf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        // Binary mode keeps the CR LF pairs exactly as written on every platform.
        std::ofstream(dir / "VXD.LST", std::ios::binary) << "V2D\r\nEDFX2D*\r\nV3D\r\nEDFX3D*\r\nEND\r\n";
        gchSetSupportPath(dir.string());
    }
    void TearDown() override
    {
        StoreyDrawing::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(StoreyLayersFile, SavedDrawingKeepsTheStoreyAndViewModeStates)
{
    AAR_LAYERC defs;
    // The third field is the colour, 1 and 3, which both readers must find again after saving.
    defs.parseLayercDef("2DMURI,2DMURI,1, ,Continuous,50\r\n3DMURI,3DMURI,3, ,Continuous,-3\r\n");
    for (double level : {0.0, 300.0})
        for (const char* base : {"2DMURI", "3DMURI"}) {
            std::string name = base;
            ASSERT_TRUE(ensureLayerExists(name, defs, true, level, false, nullptr));
        }
    AAR_PIANI t;
    // The third value is the on flag: storey 0 is on and storey 300 is off.
    t.push_back(AA_PIANO{0, 300, 1, 0, {}});
    t.push_back(AA_PIANO{300, 300, 0, 0, {}});
    // The two calls act on separate layer states: storeys freeze, view modes switch off.
    // EDFX3DMURI$300 is hit by both and must keep both.
    applyStoreyStatesToLayers(t);
    applyViewModeFromVxdList(1, 50);

    const std::string file = (dir / "storeys.dxf").string();
    ASSERT_EQ(odDxfWriteFile(db.get(), file), eOk);
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadFile(file, back), eOk);
    struct Expect {
        const char* name;
        bool frozen, off;
        int colour;
    };
    const Expect expected[] = {{"EDFX2DMURI$0", false, false, 1},
                               {"EDFX3DMURI$0", false, true, 3},
                               {"EDFX2DMURI$300", true, false, 1},
                               {"EDFX3DMURI$300", true, true, 3}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        OdDbObjectPointer<OdDbLayerTableRecord> r(back->getLayerId(e.name), OdDb::kForRead);
        // Stops before the record is used if the layer was lost in the file.
        ASSERT_TRUE(r.object());
        EXPECT_EQ(r->isFrozen(), e.frozen);
        EXPECT_EQ(r->isOff(), e.off);
        EXPECT_EQ(r->colorIndex(), e.colour);
    }

    // Placed after the platform's own check, so that part still runs where ezdxf is absent.
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const char* code = "import sys, ezdxf\n"
                       "doc = ezdxf.readfile(sys.argv[1])\n"
                       "for l in sorted(doc.layers, key=lambda l: l.dxf.name):\n"
                       "    if l.dxf.name.upper().startswith('EDFX'):\n"
                       "        print(l.dxf.name, int(l.is_frozen()), int(l.is_off()), l.color)\n";
    dxfcheck::Run run = dxfcheck::python({"-c", code, file});
    ASSERT_TRUE(run.ok()) << run.err;
    // Columns are frozen, off and colour, sorted by name. DXF marks an off layer with a negative
    // colour number; ezdxf's color property drops the sign, so 3 is expected for those too.
    EXPECT_EQ(run.out, "EDFX2DMURI$0 0 0 1\nEDFX2DMURI$300 1 0 1\nEDFX3DMURI$0 0 1 3\nEDFX3DMURI$300 1 1 3\n");
}

} // namespace
