// The example house through the console host written by WRLOUT as a VRML 2.0 world: Debian's
// tovrmlx3d (view3dscene) reads it without a word on stderr, and the vertices and faces of each
// of its shapes are what the saved drawing's 3DFACEs give when read by ezdxf and grouped by
// layer within each block reference (tests/tools/vrml_check.py). A pick on a wall is refused, a
// library camera gives a viewpoint, a plan view a valid orientation; Escape at the camera
// prompt and an output that cannot be created leave no file; a hostile LAYERVRML.DEF first on
// the support path still gives a readable world.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/programs.h"

namespace fs = std::filesystem;

namespace {

struct House {
    std::string dir, dxf;
};

const House& house()
{
    static const House h = [] {
        House r;
        r.dir = cadhost_test::scratchDir() + "/vrml_house" + std::to_string(::getpid());
        cadhost_test::runExampleHouse(r.dir);
        r.dxf = r.dir + "/casa.dxf";
        return r;
    }();
    return h;
}

std::string tool() { return std::string(EDFX_TEST_TOOLS) + "/vrml_check.py"; }
bool haveReader() { return fs::exists("/usr/bin/tovrmlx3d"); }

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A copy of the house in its own folder; the script's run with the library on the path and the
// drawing saved after it.
struct HouseRun {
    std::string work, saved, out;
    cadhost_test::HostRun host;
};

HouseRun runOnHouse(const std::string& name, const std::string& script, const std::vector<std::string>& support = {})
{
    HouseRun r;
    r.work = house().dir + "/" + name;
    fs::remove_all(r.work);
    fs::create_directories(r.work);
    const std::string drawing = r.work + "/casa.dxf";
    fs::copy_file(house().dxf, drawing);
    r.saved = r.work + "/salvata.dxf";
    std::vector<std::string> args;
    for (const std::string& s : support) args.insert(args.end(), {"--support", s});
    const std::vector<std::string> lib = cadhost_test::librarySupport({"APERTURE", "STRUTTURE", "SIMBOLI"});
    args.insert(args.end(), lib.begin(), lib.end());
    args.insert(args.end(), {drawing, "--save", r.saved});
    r.host = cadhost_test::runModuleScript("vrml_" + name + std::to_string(::getpid()), script, args,
                                           {{"HOME", r.work}, {"LC_ALL", "it_IT.UTF-8"}, {"DISPLAY", ""}});
    return r;
}

} // namespace

TEST(VrmlHouse, WorldOfTheHouseReadByTovrmlx3dWithTheShapesOfItsFaces)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    if (!haveReader()) GTEST_SKIP() << "view3dscene (tovrmlx3d) missing";
    ASSERT_TRUE(fs::exists(house().dxf));
    const std::string dir = house().dir + "/world";
    const std::string wrl = dir + "/casa.wrl";
    // The walls in 3-D, a camera of the library; then a pick on a wall (refused), the camera
    // and Enter.
    const HouseRun w = runOnHouse("world", "M3D\n\nOGGETTO\nTMS_PROS\n1000,2000\n\nVPOINT\n1,-1.5,0.8\nZOOM\nE\n"
                                      "WRLOUT\n" + wrl + "\n250,-30\n1000,2000\n\n");
    ASSERT_EQ(w.host.status, 0) << w.host.out << w.host.err;
    EXPECT_EQ(w.host.out.find("non disponibile"), std::string::npos) << w.host.out;
    EXPECT_NE(w.host.out.find("Oggetto non è un apparecchio fotografico"), std::string::npos) << w.host.out;
    ASSERT_TRUE(fs::exists(wrl)) << w.host.out;
    const std::string text = cadhost_test::readFile(wrl);
    EXPECT_EQ(text.rfind("#VRML V2.0 utf8\r\n#Elaborato con Edifex BIM versione 2020\r\n", 0), 0u);
    EXPECT_EQ(count(text, "\n"), count(text, "\r\n"));
    EXPECT_NE(text.find("description \"Default\"\r\n"), std::string::npos);
    // Picked second: the wall counted too.
    EXPECT_NE(text.find("fieldOfView 0.8727\r\n"), std::string::npos) << text.substr(0, 900);
    EXPECT_NE(text.find("position  1000.0000 2000.0000 160.0000 \r\n"), std::string::npos);
    EXPECT_NE(text.find("description \"Punto di vista2\"\r\n"), std::string::npos);
    // The walls' row of the shipped LAYERVRML.DEF: reflection 3, shininess 2.
    EXPECT_NE(text.find("ambientIntensity 0.3000\r\n"), std::string::npos);

    const dxfcheck::Run got = dxfcheck::python({tool(), "shapes", wrl});
    ASSERT_TRUE(got.ok()) << got.err;
    const dxfcheck::Run want = dxfcheck::python({tool(), "expect", w.saved});
    ASSERT_TRUE(want.ok()) << want.err;
    // "vertices faces" per shape, in file order, against "vertices faces name".
    std::string expected;
    int shapes = 0;
    for (size_t at = 0; at < want.out.size();) {
        size_t end = want.out.find('\n', at);
        if (end == std::string::npos) end = want.out.size();
        const std::string line = want.out.substr(at, end - at);
        const size_t second = line.find(' ', line.find(' ') + 1);
        if (!line.empty()) expected += line.substr(0, second) + "\n", ++shapes;
        at = end + 1;
    }
    EXPECT_GT(shapes, 5);
    EXPECT_NE(want.out.find(" 3DMURI\n"), std::string::npos) << want.out;
    EXPECT_EQ(got.out, expected + "viewpoints 2\nlights 0\n") << want.out;
}

TEST(VrmlHouse, PlanViewEscapeAndAnUncreatableFile)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    if (!haveReader()) GTEST_SKIP() << "view3dscene (tovrmlx3d) missing";
    const std::string dir = house().dir + "/plan";
    const std::string plan = dir + "/pianta.wrl", cancelled = dir + "/annullato.wrl";
    const std::string missing = dir + "/nessuna/cartella/x.wrl";
    const HouseRun r = runOnHouse("plan", "M3D\n\nVPOINT\n0,0,1\nWRLOUT\n" + plan + "\n\nWRLOUT\n" + cancelled +
                                         "\n*cancel*\nWRLOUT\n" + missing + "\n\n");
    ASSERT_EQ(r.host.status, 0) << r.host.out << r.host.err;
    EXPECT_FALSE(fs::exists(cancelled));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_NE(r.host.out.find("Non è possibile scrivere il file " + missing), std::string::npos) << r.host.out;
    ASSERT_TRUE(fs::exists(plan)) << r.host.out;
    const std::string text = cadhost_test::readFile(plan);
    // Straight down with y up on the screen: no rotation at all, never a zero axis.
    EXPECT_NE(text.find("orientation  1.0000 0.0000 0.0000 0.0000\r\n"), std::string::npos) << text.substr(0, 600);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    const dxfcheck::Run got = dxfcheck::python({tool(), "shapes", plan});
    EXPECT_TRUE(got.ok()) << got.err;
}

TEST(VrmlHouse, HostileLayerVrmlDefStillGivesAReadableWorld)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    if (!haveReader()) GTEST_SKIP() << "view3dscene (tovrmlx3d) missing";
    const std::string dir = house().dir + "/hostile";
    const std::string support = house().dir + "/hostile_support";
    fs::remove_all(support);
    fs::create_directories(support);
    // No comma, numbers out of range or not numbers, a colour past 32 bits, a negative one, a
    // line of 5000 characters, bytes that are not UTF-8, an empty line.
    cadhost_test::writeFile(support + "/LAYERVRML.DEF",
                            "3DMURI senza virgola\r\n3DMURI,999,-50,1000000,4294967296\r\nCieloAlto,a,b,c,d\r\n"
                            "CieloBasso,1,1,1,-1\r\n" + std::string(5000, 'X') + ",1,2,3,4\r\n\xff\xfe,1,1,1,1\r\n\r\n"
                            "ColoreBase,0,0,0,99999999999999999999\r\n3DMURI,20,30,40,3271557120\r\n");
    const std::string wrl = dir + "/ostile.wrl";
    const HouseRun r = runOnHouse("hostile", "M3D\n\nWRLOUT\n" + wrl + "\n\n", {support});
    ASSERT_EQ(r.host.status, 0) << r.host.out << r.host.err;
    ASSERT_TRUE(fs::exists(wrl)) << r.host.out;
    const std::string text = cadhost_test::readFile(wrl);
    // The first row of 3DMURI is the one without a comma: its name keeps no line end, so the
    // second row (its numbers refused: zeros) is the walls' material, within VRML's ranges.
    EXPECT_NE(text.find("ambientIntensity 0.0000\r\ndiffuseColor"), std::string::npos) << text.substr(0, 1500);
    EXPECT_EQ(text.find("ambientIntensity 2.0000"), std::string::npos);
    EXPECT_NE(text.find("skyColor [0.00 0.00 0.00, 0.00 0.00 0.00]\r\n"), std::string::npos);
    const dxfcheck::Run got = dxfcheck::python({tool(), "shapes", wrl});
    EXPECT_TRUE(got.ok()) << got.err;
}

namespace {

std::string supportWith(const std::string& name, const std::string& def)
{
    const std::string dir = house().dir + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    cadhost_test::writeFile(dir + "/LAYERVRML.DEF", def);
    return dir;
}

} // namespace

// WRLMAT on a copy of the table first on the support path: a slider and the colour dialog
// change every selected data row and leave the category row alone, OK writes the file back
// (the category as "**" plus its name and a comma) and the headlight into the drawing, which
// the next WRLOUT writes; Annulla writes nothing; an empty table opens without rows.
TEST(VrmlHouse, MaterialDialogEditsTheTableAndTheHeadlight)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string def = "**Muri,\r\n3DMURI,3,2,0,3258990656\r\nTETTI,2,3,0,3261087792\r\nCieloAlto,0,0,0,0\r\n";
    const std::string support = supportWith("matdlg_support", def);
    const std::string wrl = house().dir + "/matdlg/luce.wrl";
    // The category and both data rows: transparency 7 and pure red for the data rows only.
    const HouseRun r = runOnHouse("matdlg",
                                  "WRLMAT\n@select 1001 **Muri|3DMURI|TETTI\n@scroll 1389 7\n@click 8\n255,0,0\n"
                                  "@check 1391 1\n@ok\nWRLMAT\n@select 1001 TETTI\n@scroll 1387 9\n@cancel\nWRLOUT\n" +
                                      wrl + "\n\n",
                                  {support});
    ASSERT_EQ(r.host.status, 0) << r.host.out << r.host.err;
    EXPECT_EQ(r.host.out.find("non disponibile"), std::string::npos) << r.host.out;
    EXPECT_EQ(cadhost_test::readFile(support + "/LAYERVRML.DEF"),
              "**Muri,\r\n3DMURI,3,2,7,3271491584\r\nTETTI,2,3,7,3271491584\r\nCieloAlto,0,0,0,0\r\n");
    ASSERT_TRUE(fs::exists(wrl)) << r.host.out;
    EXPECT_NE(cadhost_test::readFile(wrl).find("headlight TRUE\r\n"), std::string::npos);

    const std::string empty = supportWith("matdlg_empty", "");
    const HouseRun e = runOnHouse("matdlg_empty", "WRLMAT\n@show\n@ok\n", {empty});
    ASSERT_EQ(e.host.status, 0) << e.host.out << e.host.err;
    EXPECT_NE(e.host.out.find("Attributi materiali WRLOUT"), std::string::npos) << e.host.out;
    EXPECT_EQ(cadhost_test::readFile(empty + "/LAYERVRML.DEF"), "");
}
