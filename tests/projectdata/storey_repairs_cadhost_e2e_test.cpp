// Storeys, layers and view modes through the console host where a user used to lose data:
// dimensions and objects of listed layers across a storey move, the storey menu of the pane,
// layers whose linetype is not loaded yet, the view mode after VPOINT, refused levels and
// settings, and the storey example. Each saved drawing is read back by ezdxf (audit clean).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "projectdata/settings_objects.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/storey_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

// One line per layer "L name frozen off color linetype lineweight", per entity
// "E type layer z-of-first-point", then "H ELEVATION value" and "C current-layer frozen".
const char* const kDumpCode =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "out = []\n"
    "for l in doc.layers:\n"
    "    out.append('L %s %d %d %d %s %d' % (l.dxf.name, l.is_frozen(), l.is_off(), abs(l.dxf.color),\n"
    "               l.dxf.linetype, l.dxf.lineweight))\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    p = e.dxf.start if t == 'LINE' else e.dxf.defpoint if t == 'DIMENSION' else (0, 0, 0)\n"
    "    out.append('E %s %s %g' % (e.dxftype(), e.dxf.layer, p[2]))\n"
    "for d in doc.modelspace().query('DIMENSION'):\n"
    "    out.append('D %s %d' % (d.dxf.geometry, d.dxf.geometry in doc.blocks))\n"
    "out.append('T %s' % ' '.join(sorted(t.dxf.name.upper() for t in doc.linetypes)))\n"
    "out.append('H ELEVATION %g' % doc.header.get('$ELEVATION', 0))\n"
    "cl = doc.header.get('$CLAYER', '0')\n"
    "out.append('C %s %d' % (cl, doc.layers.get(cl).is_frozen()))\n"
    "print('\\n'.join(out))\n";

class StoreyRepairs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
        dir =
            cadhost_test::scratchDir() + "/repairs_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // Runs the script with --script and saves to `save`; extra arguments go before the drawing.
    HostRun run(const std::string& script, const std::string& save, std::vector<std::string> extra = {})
    {
        const std::string path = dir + "/script" + std::to_string(++scripts) + ".scr";
        cadhost_test::writeFile(path, script);
        std::vector<std::string> args{"--module", EDFX_MODULE, "--script", path, "--save", save};
        args.insert(args.end(), extra.begin(), extra.end());
        return cadhost_test::runCadhost(args);
    }
    std::string dump(const std::string& file)
    {
        dxfcheck::Run r = dxfcheck::python({"-c", kDumpCode, file});
        EXPECT_TRUE(r.ok()) << r.err;
        return r.out;
    }
    void expectAuditClean(const std::string& file)
    {
        dxfcheck::Run audit = dxfcheck::ezdxfAudit({file});
        EXPECT_TRUE(audit.ok()) << audit.out << audit.err;
    }
    static bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }
    std::string dir;
    int scripts = 0;
};

// Storeys 0 and 300 with a plan line each on their storey layers, the current layer back to 0.
const char* const kTwoStoreys = "-LAYER\nNew\nEDFX2DMURI$0,EDFX2DMURI$300,QUOTE\n"
                                "Set\nEDFX2DMURI$0\n\nLINE\n0,0,0\n500,0,0\n\n"
                                "-LAYER\nSet\nEDFX2DMURI$300\n\nLINE\n0,100,300\n500,100,300\n\n"
                                "-LAYER\nSet\n0\n\n";

TEST_F(StoreyRepairs, AWholeStoreyMoveKeepsTheBlocksOfDimensionsOnAnyLayer)
{
    const std::string file = dir + "/quote.dxf";
    HostRun r = run(std::string(kTwoStoreys) +
                        // A dimension on a plain layer and one on the storey that moves.
                        "-LAYER\nSet\nQUOTE\n\nDIM1\nHOR\n0,-50\n500,-50\n250,-80\n\n"
                        "-LAYER\nSet\nEDFX2DMURI$300\n\nDIM1\nHOR\n0,100,300\n500,100,300\n250,150,300\n\n"
                        "-LAYER\nSet\n0\n\n"
                        "EDFXTRASLAP\n\n@select 2171 300\n@ok\n600\nSi\n",
                    file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string d = dump(file);
    // Both dimensions still draw from their blocks; the moved one went up with its storey.
    EXPECT_TRUE(has(d, "E DIMENSION QUOTE ")) << d;
    EXPECT_TRUE(has(d, "E DIMENSION EDFX2DMURI$600 ")) << d;
    // Each names a block that the drawing holds.
    EXPECT_TRUE(has(d, "\nD ")) << d;
    for (std::size_t at = d.find("\nD "); at != std::string::npos; at = d.find("\nD ", at + 1))
        EXPECT_EQ(d.substr(d.find('\n', at + 1) - 1, 1), "1") << d;
    EXPECT_TRUE(has(d, "E LINE EDFX2DMURI$600 600")) << d;
    expectAuditClean(file);
}

// The input drawing of the listed-layer case, made here: storey 300 lists the layer ARREDI.
class ListedLayerDrawing : public StoreyDrawing {
public:
    void TestBody() override {}
    void make(const std::string& file)
    {
        SetUp();
        EDFX_PIANI* p = openPianiObject(false);
        AAR_PIANI& table = p->storeysForWrite();
        table.clear();
        table.push_back(AA_PIANO{0, 300, 1, 0, {}});
        table.push_back(AA_PIANO{300, 300, 1, 0, {"ARREDI"}});
        p->close();
        addLine("EDFX2DMURI$300", 100, 300);
        addLine("ARREDI", 120, 300);
        addLine("EDFX2DMURI$0", 0, 0);
        OdDxfError err;
        EXPECT_EQ(odDxfWriteFile(db.get(), file, &err), eOk) << err.message;
        TearDown();
    }

private:
    void addLine(const std::string& layer, double y, double z)
    {
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, y, z));
        line->setEndPoint(OdGePoint3d(500, y, z));
        line->setLayer(db->getOrCreateLayer(layer));
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        ms->appendOdDbEntity(line.get());
        line->close();
    }
};

TEST_F(StoreyRepairs, AWholeStoreyMoveTakesTheObjectsOfTheLayersItListsAlong)
{
    const std::string input = dir + "/elenco.dxf", file = dir + "/elenco_mosso.dxf";
    ListedLayerDrawing().make(input);
    HostRun r = run("EDFXTRASLAP\n\n@select 2171 300\n@ok\n600\nSi\n", file, {input});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Gli oggetti dei layer ARREDI passano al piano a quota 600")) << r.out;
    const std::string d = dump(file);
    EXPECT_TRUE(has(d, "E LINE EDFX2DMURI$600 600")) << d;
    EXPECT_TRUE(has(d, "E LINE ARREDI 600")) << d; // moved with the storey, not erased
    EXPECT_TRUE(has(d, "E LINE EDFX2DMURI$0 0")) << d;
    expectAuditClean(file);

    // The storey at 600 now owns ARREDI: moving it back takes the line along again.
    const std::string back = dir + "/elenco_indietro.dxf";
    HostRun again = run("EDFXTRASLAP\n\n@select 2171 600\n@ok\n300\nSi\n", back, {file});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(has(dump(back), "E LINE ARREDI 300")) << dump(back);
}

TEST_F(StoreyRepairs, TheStoreyMenuOfThePaneCarriesEachStoreysExactLevel)
{
    const std::string file = dir + "/menu.dxf";
    // Storey 333.333 prints as 333.3 with the decimals of centimetres.
    HostRun r = run("-LAYER\nNew\nEDFX2DMURI$0,EDFX2DMURI$333.333\n\n"
                    "PANECLICK\nQuota piano\nLeft\n333.3\n",
                    file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[barra di stato] Quota piano corrente:333.3")) << r.out;
    const std::string d = dump(file);
    // Shown alone: its layer thawed, storey 0 frozen; ELEVATION is the storey's own level.
    EXPECT_TRUE(has(d, "L EDFX2DMURI$333.333 0 ")) << d;
    EXPECT_TRUE(has(d, "L EDFX2DMURI$0 1 ")) << d;
    EXPECT_TRUE(has(d, "H ELEVATION 333.333\n")) << d;
    expectAuditClean(file);

    // Two storeys that round to the same text are both offered, each in full.
    const std::string both = dir + "/menu2.dxf";
    HostRun r2 = run("-LAYER\nNew\nEDFX2DMURI$0,EDFX2DMURI$333.333,EDFX2DMURI$333.32\n\n"
                     "PANECLICK\nQuota piano\nLeft\n333.32\n"
                     "PANECLICK\nQuota piano\nRight\n333.333\n",
                     both);
    ASSERT_EQ(r2.status, 0) << r2.out << r2.err;
    const std::string d2 = dump(both);
    EXPECT_TRUE(has(d2, "L EDFX2DMURI$333.32 0 ")) << d2;
    EXPECT_TRUE(has(d2, "L EDFX2DMURI$333.333 1 ")) << d2; // the right button only changes the level
    EXPECT_TRUE(has(d2, "H ELEVATION 333.333\n")) << d2;
    expectAuditClean(both);
}

TEST_F(StoreyRepairs, LayersWithALinetypeNotYetLoadedKeepTheirColourAndLineweight)
{
    const std::string file = dir + "/tipolinea.dxf";
    // A loose line on the generic layer 2DCONTORNI (HIDDEN, colour 6, 0.18 mm) put on storey 300.
    HostRun r = run(std::string(kTwoStoreys) + "-LAYER\nNew\n2DCONTORNI\nSet\n2DCONTORNI\n\n"
                                               "LINE\n0,300\n500,300\n\n-LAYER\nSet\n0\n\n"
                                               "EDFXPSUPIANO\n250,300\n\n250,100\nNo\n",
                    file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string d = dump(file);
    EXPECT_TRUE(has(d, "L EDFX2DCONTORNI$300 0 0 6 HIDDEN 18\n")) << d;
    EXPECT_TRUE(has(d, "E LINE EDFX2DCONTORNI$300 0")) << d;
    EXPECT_TRUE(has(d, " HIDDEN ")) << d;
    expectAuditClean(file);
}

TEST_F(StoreyRepairs, TheViewModeFollowsVpointWhenAskedTo)
{
    const std::string file = dir + "/vpoint.dxf";
    HostRun r = run("-LAYER\nNew\nEDFX2DMURI$0,EDFX3DMURI$0\n\n"
                    "VPOINT\n1,1,1\n" // not asked yet: nothing changes
                    "EDFXSETVAR\nSETMODVISTA\n1\n"
                    "VPOINT\n1,1,1\n"
                    "VPOINT\n0,0,1\n"
                    "VPOINT\n1,-1,1\n",
                    file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::size_t set = r.out.find("SETMODVISTA");
    ASSERT_NE(set, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(0, set).find("[barra di stato] VISTA:3D"), std::string::npos) << r.out;
    const std::size_t v3 = r.out.find("[barra di stato] VISTA:3D", set);
    const std::size_t v2 = r.out.find("[barra di stato] VISTA:2D", v3 == std::string::npos ? set : v3);
    ASSERT_NE(v3, std::string::npos) << r.out;
    ASSERT_NE(v2, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[barra di stato] VISTA:3D", v2), std::string::npos) << r.out;
    const std::string d = dump(file);
    // Last VPOINT looks from the side: the plan family is off.
    EXPECT_TRUE(has(d, "L EDFX2DMURI$0 0 1 ")) << d;
    EXPECT_TRUE(has(d, "L EDFX3DMURI$0 0 0 ")) << d;
    expectAuditClean(file);
}

TEST_F(StoreyRepairs, AMoveToALevelWithoutValidLayerNamesChangesNothing)
{
    const std::string file = dir + "/quota.dxf";
    // 1e300 gives layer names of over 300 characters, which the host refuses.
    HostRun r = run(std::string(kTwoStoreys) + "EDFXTRASLAP\n\n@select 2171 300\n@ok\n1e300\nSi\n", file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Nessun oggetto traslato")) << r.out;
    EXPECT_FALSE(has(r.out, "[barra di stato] Quota piano corrente:1")) << r.out;
    const std::string d = dump(file);
    EXPECT_TRUE(has(d, "E LINE EDFX2DMURI$300 300")) << d;
    EXPECT_TRUE(has(d, "L EDFX2DMURI$300 0 0")) << d;
    EXPECT_TRUE(has(d, "H ELEVATION 0\n")) << d;
    expectAuditClean(file);
}

TEST_F(StoreyRepairs, BadSettingsAndViewListsAreRefusedAndGoodOnesShowInThePanes)
{
    // A view list without its sections, and one of random bytes.
    const std::string empty = dir + "/vuoto", noise = dir + "/rumore";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(noise);
    cadhost_test::writeFile(empty + "/VXD.LST", "Solo un commento\r\n2D*\r\n3D*\r\n");
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251 + 1);
    cadhost_test::writeFile(noise + "/VXD.LST", bytes);
    for (const std::string& support : {empty, noise}) {
        const std::string file = support + "/vista.dxf";
        HostRun r = run("-LAYER\nNew\nEDFX2DMURI$0,EDFX3DMURI$0\n\nEDFXVXD\n2d\n", file, {"--support", support});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has(r.out, "VXD.LST non ha la sezione V2D")) << r.out;
        EXPECT_FALSE(has(r.out, "[barra di stato] VISTA:2D\n")) << r.out;
        EXPECT_TRUE(has(dump(file), "L EDFX3DMURI$0 0 0 ")) << dump(file);
        expectAuditClean(file);
    }

    const std::string file = dir + "/impostazioni.dxf";
    HostRun r = run("EDFXSETVAR\nSFTMTCM\n0\n"
                    "(edfxsetvar \"SFTMTCM\" -1.0)\n"
                    "EDFXSETVAR\nSQPAV\n300\n"
                    "(edfxsetvar \"SQPAV\" 612.5)\n"
                    "(edfxgetvar \"SFTMTCM\")\n"
                    "EDFXSETVAR\nVXDSTATE\n7\n"
                    "(edfxsetvar \"VXDSTATE\" 51)\n",
                    file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Valore <0> non valido per variabile <SFTMTCM>:")) << r.out;
    EXPECT_TRUE(has(r.out, "Valore <-1.0> non valido per variabile <SFTMTCM>:") ||
                has(r.out, "Valore <-1> non valido per variabile <SFTMTCM>:"))
        << r.out;
    EXPECT_TRUE(has(r.out, "Valore <7> non valido per variabile <VXDSTATE>:")) << r.out;
    EXPECT_TRUE(has(r.out, "[barra di stato] VISTA:3D")) << r.out;
    // The level texts keep the decimals of the unit, which did not change.
    EXPECT_TRUE(has(r.out, "[barra di stato] Quota piano corrente:300.0")) << r.out;
    EXPECT_TRUE(has(r.out, "[barra di stato] Quota piano corrente:612.5")) << r.out;
    EXPECT_TRUE(has(dump(file), "H ELEVATION 612.5\n")) << dump(file);
    expectAuditClean(file);
}

// The example a user runs: it ends with a current layer that is not frozen.
TEST_F(StoreyRepairs, TheStoreyExampleEndsOnACurrentLayerThatIsNotFrozen)
{
    const std::string file = dir + "/esempio.dxf";
    HostRun r = cadhost_test::runCadhost({"--module", EDFX_MODULE, "--quiet", "--script",
                                          std::string(EDFX_SOURCE_DIR) + "/examples/piani.scr", "--save", file});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string d = dump(file);
    const std::size_t c = d.find("\nC ");
    ASSERT_NE(c, std::string::npos) << d;
    EXPECT_EQ(d.substr(d.find('\n', c + 1) - 1, 1), "0") << d;
    expectAuditClean(file);
}

} // namespace
