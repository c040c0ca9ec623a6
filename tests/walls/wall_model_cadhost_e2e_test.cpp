// ANTEMURI through the console host on the example house: the walls with their types,
// thicknesses, faces and the walls at their ends, a crossing wall splitting the partition, the
// refusals; the check leaves the wall faces as they were (it draws the strata, on their own layer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::readFile;
using cadhost_test::runModuleScript;
using cadhost_test::savedDrawingPart;

const std::string kHouse = testfiles::exampleScript("casa_muri.scr");
const std::string kCheck = "ANTEMURI\n0,100\n";
// A thick wall across the long partition, drawn as two walls that meet it from both sides.
const std::string kCrossing = "MURO\n@select 1001 Muro esterno 40\n@set 1066 40\n@focus 1067\n@click 1073\n"
                              "200,600\n495,600\n\nMURO\n@select 1001 Muro esterno 40\n@set 1066 40\n@focus 1067\n"
                              "@click 1073\n505,600\n800,600\n\n";

std::string report(const std::string& out)
{
    auto at = out.find("Muri riconosciuti");
    return at == std::string::npos ? std::string() : out.substr(at);
}

TEST(AntemuriCadhost, ExampleHouseWallsTypesThicknessesAndCorners)
{
    const auto run = runModuleScript("antemuri_casa", kHouse + kCheck, {});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Hand-checked: the outline is four walls of 30 mitred into a ring (face A outside), the
    // partitions of 10 stop on the faces they meet (no corner), the concrete wall stands alone.
    const std::string want =
        "Muri riconosciuti a quota pavimento 0.00: 7\n"
        "Muro 1: Muro in c.a. 30, priorità 4, spessore 30.00, aperture 0\n"
        "  faccia A 1100.00,185.00 - 1300.00,185.00; faccia B 1100.00,215.00 - 1300.00,215.00\n"
        "  all'inizio: nessuno; alla fine: nessuno\n"
        "Muro 2: Tramezzo 10, priorità 1, spessore 10.00, aperture 0\n"
        "  faccia A 0.00,395.00 - 495.00,395.00; faccia B 0.00,405.00 - 495.00,405.00\n"
        "  all'inizio: nessuno; alla fine: nessuno\n"
        "Muro 3: Tramezzo 10, priorità 1, spessore 10.00, aperture 0\n"
        "  faccia A 505.00,0.00 - 505.00,800.00; faccia B 495.00,0.00 - 495.00,800.00\n"
        "  all'inizio: nessuno; alla fine: nessuno\n"
        "Muro 4: Muro esterno 30, priorità 3, spessore 30.00, aperture 0\n"
        "  faccia A -30.00,830.00 - -30.00,-30.00; faccia B 0.00,800.00 - 0.00,0.00\n"
        "  all'inizio: muro 6; alla fine: muro 7\n"
        "Muro 5: Muro esterno 30, priorità 3, spessore 30.00, aperture 0\n"
        "  faccia A 1030.00,-30.00 - 1030.00,830.00; faccia B 1000.00,0.00 - 1000.00,800.00\n"
        "  all'inizio: muro 7; alla fine: muro 6\n"
        "Muro 6: Muro esterno 30, priorità 3, spessore 30.00, aperture 0\n"
        "  faccia A 1030.00,830.00 - -30.00,830.00; faccia B 1000.00,800.00 - 0.00,800.00\n"
        "  all'inizio: muro 5; alla fine: muro 4\n"
        "Muro 7: Muro esterno 30, priorità 3, spessore 30.00, aperture 0\n"
        "  faccia A -30.00,-30.00 - 1030.00,-30.00; faccia B 0.00,0.00 - 1000.00,0.00\n"
        "  all'inizio: muro 4; alla fine: muro 5\n"
        "Facciate senza muro: 0";
    EXPECT_EQ(report(run.out).substr(0, want.size()), want) << run.out;
    EXPECT_EQ(run.out.find("Angolo"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Incrocio"), std::string::npos) << run.out;
}

TEST(AntemuriCadhost, CrossingWallSplitsThePartitionOfLowerPriority)
{
    const auto run = runModuleScript("antemuri_incrocio", kHouse + kCrossing + kCheck, {});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string r = report(run.out);
    EXPECT_NE(r.find("Muri riconosciuti a quota pavimento 0.00: 9\n"), std::string::npos) << r;
    // The wall of 40 runs through, bridged across the partition; the partition is cut at its faces.
    for (const char* line : {"Muro 3: Muro esterno 40, priorità 3, spessore 40.00, aperture 0\n"
                             "  faccia A 200.00,580.00 - 800.00,580.00; faccia B 200.00,620.00 - 800.00,620.00\n",
                             "Muro 4: Tramezzo 10, priorità 1, spessore 10.00, aperture 0\n"
                             "  faccia A 495.00,0.00 - 495.00,580.00; faccia B 505.00,0.00 - 505.00,580.00\n",
                             "Muro 9: Tramezzo 10, priorità 0, spessore 10.00, aperture 0\n"
                             "  faccia A 495.00,620.00 - 495.00,800.00; faccia B 505.00,620.00 - 505.00,800.00\n",
                             "Incrocio in 500.00,600.00: muro 4 diviso dal muro 3, nuovo muro 9\n"})
        EXPECT_NE(r.find(line), std::string::npos) << line << "\n---\n" << r;
}

TEST(AntemuriCadhost, RefusalsAndTheFacesLeftAsTheyWere)
{
    struct Case {
        const char* name;
        std::string script, message;
    } cases[] = {
        {"antemuri_una_linea", "-LAYER\nMake\nEDFX2DMURI$0\n\nLINE\n0,0\n100,0\n\nANTEMURI\n50,0\n",
         "Numero linee muri insufficienti"},
        {"antemuri_senza_piano", "LINE\n0,500\n100,500\n\nANTEMURI\n50,500\n",
         "L'oggetto selezionato non individua un piano"},
    };
    for (const Case& c : cases) {
        const auto run = runModuleScript(c.name, c.script, {});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << ": " << run.out;
        EXPECT_EQ(run.out.find("Muri riconosciuti"), std::string::npos) << c.name;
    }
    const std::string dir = cadhost_test::scratchDir();
    const std::string before = dir + "/antemuri_prima.dxf", after = dir + "/antemuri_dopo.dxf";
    ASSERT_EQ(runModuleScript("antemuri_prima", kHouse + kCrossing, {"--save", before}).status, 0);
    ASSERT_EQ(runModuleScript("antemuri_dopo", kHouse + kCrossing + kCheck, {"--save", after}).status, 0);
    EXPECT_NE(savedDrawingPart(before), savedDrawingPart(after)); // the strata
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const dxfcheck::Run a = dxfcheck::ezdxfFacesWithXdata(before), b = dxfcheck::ezdxfFacesWithXdata(after);
    ASSERT_TRUE(a.ok() && b.ok()) << a.err << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("EDFX2DMURI"), std::string::npos);
}

} // namespace
