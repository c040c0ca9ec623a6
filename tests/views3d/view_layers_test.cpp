// View layer names: the lines of EDFXFLU.LST, the mapping of a layer name into its view form,
// and the view-layer list of an engine that found the file on the support path.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "tests/tools/test_files.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_layers.h"

using namespace sections;

namespace {

TEST(ViewLayers, FluLinesAsTheFormatReadsThem)
{
    const std::vector<FluLayerPair> pairs = parseFluLayerPairs({
        "3DTETTO,3DCOPERTURA",
        "A,B C",          // the view name ends at the first blank
        " SPAZIO ,  VISTA", // blanks before the view name skipped, those of the source kept
        "SENZAVIRGOLA",
        ",SENZAORIGINE",
        "VUOTO,",
        "VUOTO2,   ",
        "X,Y,Z",          // the view name is all after the first comma up to a blank
        "",
        "3dtetto,ALTRA",  // a later line for the same source
    });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"3DTETTO", "3DCOPERTURA"}, {"A", "B"}, {" SPAZIO ", "VISTA"}, {"X", "Y,Z"}, {"3dtetto", "ALTRA"}};
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].sourceLayer, expected[i].first);
        EXPECT_EQ(pairs[i].viewLayer, expected[i].second);
    }
}

TEST(ViewLayers, NamesMappedIntoTheirViewForm)
{
    ViewLayerMap map;
    map.setPairs(parseFluLayerPairs({"3DTETTO,3DCOPERTURA", "EDFX3DSOLAI$300,SOLAIO", "3DTETTO,TETTO"}));
    map.setWallLayers({"2DMURI", "2DTRAMEZZI"}, false);
    struct Case {
        const char* name;
        const char* viewName;
        int result;
    };
    const std::vector<Case> cases = {
        {"XREF1|3DMURI", "3DMURI", 1},
        {"3dtetto", "TETTO", 1},               // the later pair, without regard to case
        {"PIANTA|3DTETTO", "TETTO", 1},
        {"EDFX3DMURI$300", "EDFX3DMURI$300", -1},
        {"edfx3dtramezzi$-50", "edfx3dtramezzi$-50", -1},
        {"EDFX3DSOLAI$300", "SOLAIO", 1},      // replaced through a pair: not tested further
        {"EDFX3DSCALE$300", "EDFX3DSCALE$300", 1},
        {"EDFX3DMURI", "EDFX3DMURI", 1},       // no storey level: no storey layer
        {"EDFX2DMURI$0", "EDFX2DMURI$0", 1},
        {"3DMURI", "3DMURI", 1},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(map.mapViewLayerName(name), c.result) << c.name;
        EXPECT_EQ(name, c.viewName);
    }
    // With storey layers off every name reads as a storey layer; base names do not begin with
    // EDFX3D, so they stay ordinary layers unless a pair replaces them.
    map.setWallLayers({"2DMURI"}, true);
    for (const char* n : {"3DMURI", "EDFX3DMURI$300", "EDFX3DMURI"}) {
        std::string name = n;
        EXPECT_EQ(map.mapViewLayerName(name), std::string(n) == "3DMURI" ? 1 : -1) << n;
    }
}

class EngineLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        oldPath = gchSupportPath();
    }
    void TearDown() override
    {
        gchSetSupportPath(oldPath);
        session.reset();
    }
    std::unique_ptr<gch::ScriptedSession> session;
    std::string oldPath;
};

TEST_F(EngineLayers, FileFromTheSupportPathAndNumbersByFirstAppearance)
{
    const std::string dir = testfiles::scratchDir() + "/flu_support";
    std::filesystem::create_directories(dir);
    testfiles::writeFile(dir + "/EDFXFLU.LST", "3DTETTO,3DCOPERTURA\r\nSENZA\r\n\xC8" "3D,VISTA\xC8\r\n");
    gchSetSupportPath(dir);
    if (EDFX_LAYERMURI* walls = openLayerMuriObject()) {
        walls->listForWrite() = {"2DMURI", "2DTRAMEZZI"};
        walls->close();
    }
    CSezione engine(nullptr);
    ASSERT_EQ(engine.layerMap().pairs().size(), 2u);
    EXPECT_EQ(engine.layerMap().pairs()[1].sourceLayer, "È3D"); // one byte per character
    struct Step {
        const char* layer;
        int number;
    };
    const std::vector<Step> steps = {
        {"3DTETTO", 0},          {"EDFX3DMURI$0", -1}, {"3dcopertura", 0}, // the view name already listed
        {"X|EDFX3DMURI$0", -1},  {"3DSOLAI", 2},       {"EDFX3DTRAMEZZI$0", -3},
        {"è3d", 4},              {"3DTETTO", 0},
    };
    for (const Step& s : steps) EXPECT_EQ(engine.viewLayerNumber(s.layer), s.number) << s.layer;
    const std::vector<std::string> names = {"3DCOPERTURA", "EDFX3DMURI$0", "3DSOLAI", "EDFX3DTRAMEZZI$0", "VISTAÈ"};
    ASSERT_EQ(engine.viewLayers().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(engine.viewLayers()[i].name, names[i]);
    // Without the file: no pairs, silently.
    gchSetSupportPath(testfiles::scratchDir() + "/no_such_folder");
    CSezione bare(nullptr);
    EXPECT_TRUE(bare.layerMap().pairs().empty());
    EXPECT_EQ(session->output(), "");
}

} // namespace
