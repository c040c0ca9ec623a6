// The storey page "Piani e sezioni" through the console host (PREFPIANI): storeys created,
// raised, copied, moved and deleted at once, attributes and the current storey taken on OK,
// the refusals of the buttons, and Annulla; saved drawings read back by the module and ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/layout_drawing.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

bool shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// Storeys 0, 300 and 600, a plan line each (y 0, 100, 200) on its storey layer, and a plain layer.
const char* const kThreeStoreys = "-LAYER\nNew\nEDFX2DMURI$0,EDFX2DMURI$300,EDFX2DMURI$600,QUOTE\n"
                                  "Set\nEDFX2DMURI$0\n\nLINE\n0,0,0\n500,0,0\n\n"
                                  "-LAYER\nSet\nEDFX2DMURI$300\n\nLINE\n0,100,300\n500,100,300\n\n"
                                  "-LAYER\nSet\nEDFX2DMURI$600\n\nLINE\n0,200,600\n500,200,600\n\n"
                                  "-LAYER\nSet\nQUOTE\n\n";

// Layers (name frozen) and lines (layer y z) of a DXF file as ezdxf reads them, sorted.
const char* const kDumpCode = "import sys, ezdxf\n"
                              "doc = ezdxf.readfile(sys.argv[1])\n"
                              "out = ['L %s %d' % (l.dxf.name, l.is_frozen()) for l in doc.layers\n"
                              "       if l.dxf.name.startswith('EDFX')]\n"
                              "out += ['E %s %g %g' % (e.dxf.layer, e.dxf.start[1], e.dxf.start[2])\n"
                              "        for e in doc.modelspace().query('LINE')]\n"
                              "print(' / '.join(sorted(out)))\n";

std::string dumpDrawing(const std::string& file)
{
    dxfcheck::Run run = dxfcheck::python({"-c", kDumpCode, file});
    EXPECT_TRUE(run.ok()) << run.err;
    return run.out;
}

// The rows of the last storey list shown, "level | height | state | marcapiano".
std::vector<std::string> lastRows(const std::string& out)
{
    std::vector<std::string> rows;
    size_t at = out.rfind("| Quota Pav. | Alt. Piano | Stato | Marcapiano |");
    if (at == std::string::npos) return rows;
    at = out.find('\n', at) + 1;
    for (size_t end; (end = out.find('\n', at)) != std::string::npos && out.compare(at, 6, "      ") == 0; at = end + 1)
        rows.push_back(out.substr(at + 6, end - at - 6));
    return rows;
}

class StoreyPageThroughTheHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        dxf =
            cadhost_test::scratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dxf";
        std::filesystem::remove(dxf);
    }
    std::string dxf;
};

TEST_F(StoreyPageThroughTheHost, StoreysChangeAtOnceAndTheirAttributesOnOk)
{
    // New 450 goes between 600 and 300; a second 300 is refused. Storey 300 grows by 20 and the
    // storeys above rise with it. 620 takes marcapiano "Sopra", 300 becomes current, 0 is hidden.
    HostRun set = cadhost_test::runModuleScript(
        "piani_set",
        std::string(kThreeStoreys) +
            "PREFPIANI\n@show\n@click 1303\n@set 1330 450\n@ok\n@show\n@click 1303\n@set 1330 300\n@ok\n"
            "@select 1300 300\n@set 1306 295\n@focus 1300\n@answer YES\n@show\n"
            "@select 1300 620\n@click 1310\n@select 1300 300\n@click 1301\n@select 1300 0\n@click 1307\n@ok\n",
        {"--save", dxf});
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    // The table is rebuilt from the layers and listed highest first.
    EXPECT_TRUE(shows(set.out, "       600 | 275 | ON | 0\n       300 | 275 | ON | 0\n      *0 | 275 | ON | 0 *\n"))
        << set.out;
    EXPECT_TRUE(shows(set.out, "       600 | 275 | ON | 0\n      *450 | 275.00 | ON | 0\n       300 | 275 | ON | 0\n"))
        << set.out;
    EXPECT_TRUE(shows(set.out, "Quota pavimento presente!")) << set.out;
    EXPECT_TRUE(shows(set.out, "Desideri traslare quota pavimento anche a tutti i piani sovrastanti?")) << set.out;
    EXPECT_TRUE(shows(set.out, "      *620 | 275 | ON | 0\n      *470 | 275.00 | ON | 0\n      *300 | 295 | ON | 0\n"))
        << set.out;

    HostRun get =
        cadhost_test::runModuleScript("piani_get", "(edfxgetvar \"SQPAV\")\nPREFPIANI\n@show\n@cancel\n", {dxf});
    ASSERT_EQ(get.status, 0) << get.out << get.err;
    EXPECT_EQ(get.out.substr(0, 5), "300.0") << get.out; // the sheet's print follows on that line
    // 470 has no objects: it is off by its (missing) layers, as any such storey.
    EXPECT_EQ(lastRows(get.out), (std::vector<std::string>{" 620 | 275 | ON | 2", " 470 | 275 | OFF | 0",
                                                           "*300 | 295 | ON | 0 *", " 0 | 275 | OFF | 0"}))
        << get.out;
    if (dxfcheck::haveEzdxf()) {
        EXPECT_EQ(dumpDrawing(dxf), "E EDFX2DMURI$0 0 0 / E EDFX2DMURI$300 100 300 / E EDFX2DMURI$620 200 620 / "
                                    "L EDFX2DMURI$0 1 / L EDFX2DMURI$300 0 / L EDFX2DMURI$620 0\n");
    }
}

TEST_F(StoreyPageThroughTheHost, TheCurrentStoreyRisesWithTheStoreysBelowIt)
{
    // 600 made current and taken on OK; raising storey 300 by 20 carries it to 620, which stays current.
    HostRun r = cadhost_test::runModuleScript(
        "piani_current",
        std::string(kThreeStoreys) + "PREFPIANI\n@select 1300 600\n@click 1301\n@ok\n(edfxgetvar \"SQPAV\")\n"
                                     "PREFPIANI\n@select 1300 300\n@set 1306 295\n@focus 1300\n@answer YES\n@ok\n"
                                     "(edfxgetvar \"SQPAV\")\n",
        {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The first value runs into the question that follows it.
    ASSERT_EQ(r.out.rfind("600.0", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n620.0\n"), std::string::npos) << r.out;
}

TEST_F(StoreyPageThroughTheHost, ButtonsThatNeedOneStoreySaySoAndTheRestActs)
{
    HostRun set = cadhost_test::runModuleScript(
        "piani_buttons",
        std::string(kThreeStoreys) + "PREFPIANI\n"
                                     // The current storey 0 stays, 300 goes.
                                     "@select 1300 0|300\n@click 1302\n"
                                     "@select 1300 0|600\n@click 1304\n@click 1305\n@click 1301\n@click 1312\n"
                                     // Copying 600 onto the existing 0 asks first; No copies nothing.
                                     "@select 1300 600\n@click 1304\n@set 1330 0\n@ok\n@answer NO\n"
                                     // Moving 600 to 900.
                                     "@click 1305\n@set 1330 900\n@ok\n"
                                     "@select 1300 0|900\n@click 1302\n@show\n@ok\n",
        {"--save", dxf});
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    for (const char* message :
         {"Il piano corrente non è eliminabile", "Selezionare solo un piano da copiare",
          "Selezionare solo un piano da traslare", "Solo un piano può essere quello corrente",
          "Selezionare solo un piano [OK]",
          "Esiste già un piano a QP=0 si vuole comunque copiare l'intero piano da QP=600 ?", "Piano non eliminabile"})
        EXPECT_TRUE(shows(set.out, message)) << message << "\n" << set.out;
    EXPECT_EQ(lastRows(set.out), (std::vector<std::string>{"*900 | 275 | ON | 0", "*0 | 275 | ON | 0 *"})) << set.out;
    if (dxfcheck::haveEzdxf()) {
        EXPECT_EQ(dumpDrawing(dxf),
                  "E EDFX2DMURI$0 0 0 / E EDFX2DMURI$900 200 900 / L EDFX2DMURI$0 0 / L EDFX2DMURI$900 0\n");
    }
}

TEST_F(StoreyPageThroughTheHost, LayersOfAStoreyAndAnnulla)
{
    // QUOTE joins storey 300 through "Visibilità Layer"; the edits after it are cancelled.
    HostRun set = cadhost_test::runModuleScript(
        "piani_layers",
        std::string(kThreeStoreys) +
            "PREFPIANI\n@select 1300 300\n@click 1312\n@select 1332 QUOTE\n@click 1333\n@ok\n@ok\n"
            "PREFPIANI\n@select 1300 300\n@click 1312\n@show\n@cancel\n"
            "@click 1309\n@click 1307\n@set 1306 410\n@select 1300 600\n@answer NO\n@click 1301\n@check 1316 "
            "1\n@cancel\n"
            "(edfxgetvar \"SQPAV\")\n(edfxgetvar \"CALC_INT_SEZ\")\n",
        {"--save", dxf});
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    EXPECT_TRUE(shows(set.out, "1331 listbox [\"QUOTE\"]")) << set.out;
    EXPECT_TRUE(shows(set.out, "\n0.0\n0\n")) << set.out;

    HostRun get = cadhost_test::runModuleScript("piani_layers_get", "PREFPIANI\n@show\n@cancel\n", {dxf});
    ASSERT_EQ(get.status, 0) << get.out << get.err;
    EXPECT_EQ(lastRows(get.out),
              (std::vector<std::string>{" 600 | 275 | ON | 0", " 300 | 275 | ON | 0", "*0 | 275 | ON | 0 *"}))
        << get.out;
}

TEST_F(StoreyPageThroughTheHost, InALayoutAStoreySwitchedOffIsFrozenInTheViewportOnly)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string model = dxf + ".model.dxf", layout = dxf + ".layout.dxf";
    HostRun made = cadhost_test::runModuleScript("piani_model", kThreeStoreys, {"--save", model});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    // The same drawing with a layout current that holds floating viewport 2.
    ASSERT_TRUE(pdtest::writeWithLayoutViewport(model, layout));
    HostRun r = cadhost_test::runModuleScript("piani_layout", "MSPACE\nPREFPIANI\n@select 1300 300\n@click 1307\n@ok\n",
                                              {"--save", dxf, layout});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const char* const code =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "t = [x.value for x in [o for o in doc.objects if o.dxftype() == 'EDFX_PIANI'][0]\n"
        "     .xtags.subclasses[-1]][1:]\n"
        "on, k = [], 1\n"
        "for _ in range(t[0]):\n"
        "    on.append('%g:%d' % (t[k], t[k + 2])); k += 5 + t[k + 3]\n"
        "print(doc.layers.get('EDFX2DMURI$300').is_frozen(), sorted(on),\n"
        "      [sorted(v.frozen_layers) for v in doc.layout('Layout1').query('VIEWPORT') if v.dxf.id == 2])\n";
    dxfcheck::Run dump = dxfcheck::python({"-c", code, dxf});
    ASSERT_TRUE(dump.ok()) << dump.err;
    // The table keeps the model-space state: 300 is still on there.
    EXPECT_EQ(dump.out, "False ['0:1', '300:1', '600:1'] [['EDFX2DMURI$300']]\n");
}

} // namespace
