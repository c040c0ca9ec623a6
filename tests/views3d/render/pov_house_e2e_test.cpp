// The example house through the console host: its 3-D walls (M3D), a roof (T3D) and its library
// objects written as a POV-Ray scene by POVRAYD beside the drawing, in an Italian locale. The
// scene's polygons are what the faces of the saved drawing give, read by ezdxf and counted by
// the rules here (a warped face two, a collinear one or one on a frozen layer none), the
// include folder gets the project's files, and Debian's povray parses and renders the scene to
// a small PNG without an error. POVRAYF writes where the file dialog says; Escape at the camera
// prompt writes nothing, a pick on something else than a camera asks again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/programs.h"

namespace fs = std::filesystem;

namespace {

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The polygons the faces of a drawing give, by the writer's rules; nested block references
// included, frozen layers left out.
const char* kCountPolygons = R"PY(
import sys, math
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
tol = 0.001
frozen = {l.dxf.name.upper() for l in doc.layers if l.is_frozen()}
def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
def collinear(a, b, c):
    n = cross(sub(b, a), sub(c, a))
    return all(abs(x) <= tol for x in n)
def same(a, b): return all(abs(a[i] - b[i]) <= tol for i in range(3))
def polygons(c):
    if all(collinear(*t) for t in ((c[0], c[1], c[2]), (c[0], c[1], c[3]), (c[0], c[2], c[3]), (c[1], c[2], c[3]))):
        return 0
    if any(same(c[i], c[(i + 1) % 4]) for i in range(4)):
        return 1
    n = cross(sub(c[1], c[0]), sub(c[2], c[0]))
    l = math.sqrt(sum(x * x for x in n))
    off = abs(sum(n[i] * (c[3][i] - c[0][i]) for i in range(3))) / l if l > 0 else 0
    return 2 if off > 2.220446049250313e-16 else 1
total = 0
def walk(entities, depth):
    global total
    for e in entities:
        t = e.dxftype()
        if t == "3DFACE":
            if e.dxf.layer.upper() in frozen: continue
            total += polygons([tuple(v) for v in e.wcs_vertices(close=False)][:4] if hasattr(e, "wcs_vertices") else [tuple(e[i]) for i in range(4)])
        elif t == "INSERT" and depth < 20:
            walk(list(e.virtual_entities()), depth + 1)
walk(doc.modelspace(), 0)
print(total)
)PY";

struct House {
    std::string dir, dxf;
};

const House& house()
{
    static const House h = [] {
        House r;
        r.dir = cadhost_test::scratchDir() + "/pov_house" + std::to_string(::getpid());
        cadhost_test::runExampleHouse(r.dir);
        r.dxf = r.dir + "/casa.dxf";
        return r;
    }();
    return h;
}

std::map<std::string, std::string> environment(const std::string& dir)
{
    fs::create_directories(dir + "/home");
    return {{"HOME", dir + "/home"},
            {"XDG_CONFIG_HOME", dir + "/config"},
            {"EDFX_REGISTRY_FILE", dir + "/registry.reg"},
            {"LC_ALL", "it_IT.UTF-8"},
            {"LANG", "it_IT.UTF-8"},
            {"DISPLAY", ""}};
}

const char* kRoof = "T3D\n@set 107 TETTI\n@check 1027 1\n@check 1028 1\n@set 104 45\n@ok\n"
                    "-30,-30\n1030,-30\n1030,830\n-30,830\n\n\n\n\n";

} // namespace

TEST(PovHouse, SceneOfTheHouseWithRoofParsesAndRenders)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    if (!fs::exists("/usr/bin/povray")) GTEST_SKIP() << "povray missing";
    const House& h = house();
    ASSERT_TRUE(fs::exists(h.dxf));
    const std::string work = h.dir + "/render";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string drawing = work + "/casa.dxf";
    fs::copy_file(h.dxf, drawing);
    const std::string saved = work + "/casa_salvata.dxf";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {drawing, "--save", saved});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "pov_house", std::string("M3D\n\n") + kRoof + "VPOINT\n1,-1.5,0.8\nZOOM\nE\nPOVRAYD\n\n", args, environment(work));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("non disponibile"), std::string::npos) << r.out;
    const std::string scene = work + "/casa$.pov";
    ASSERT_TRUE(fs::exists(scene)) << r.out;
    const std::string text = cadhost_test::readFile(scene);

    // Written in the C format whatever the locale: no decimal commas inside a point.
    EXPECT_EQ(text.find(",0000"), std::string::npos);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_NE(text.find("camera { \r\northographic"), std::string::npos);
    // Materials by layer: the walls' plaster and the roof's tiles of the shipped LAYERPOV.DEF.
    EXPECT_GT(count(text, "Edfx_Intonaco"), 0);
    EXPECT_GT(count(text, "Edfx_Coppi"), 0);

    const std::string py = work + "/count.py";
    cadhost_test::writeFile(py, kCountPolygons);
    const dxfcheck::Run c = dxfcheck::python({py, saved});
    ASSERT_TRUE(c.ok()) << c.err;
    const int expected = std::stoi(c.out);
    EXPECT_GT(expected, 100);
    EXPECT_EQ(count(text, "polygon {"), expected);

    // The include folder of the user got the project's files.
    const std::string include = work + "/home/Documents/POV-Ray/v3.7/include";
    for (const char* f : {"edifox.inc", "edifoxUser2.inc"}) EXPECT_TRUE(fs::exists(include + "/" + f)) << f;

    // povray itself, small and without a display, from the scene's folder.
    const std::string png = work + "/prova.png";
    const dxfcheck::Run pov = dxfcheck::run({"/usr/bin/env", "-C", work, "/usr/bin/povray", "+I" + scene, "+O" + png,
                                             "+FN", "-D", "-V", "+W80", "+H60", "+WT2", "+L" + include});
    EXPECT_EQ(pov.exitCode, 0) << pov.err;
    // POV-Ray 3.7 warns of a scene without #version ("Possible Parse Error"); no error proper.
    EXPECT_EQ(pov.err.find("\nParse Error"), std::string::npos) << pov.err;
    EXPECT_TRUE(fs::exists(png)) << pov.err;
    EXPECT_GT(fs::file_size(png), 100u);
}

TEST(PovHouse, PovrayfWritesWhereTheDialogSaysEscapeWritesNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const House& h = house();
    const std::string work = h.dir + "/file";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string drawing = work + "/casa.dxf";
    fs::copy_file(h.dxf, drawing);
    const std::string chosen = work + "/scelta.pov";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.push_back(drawing);
    // Escape at the camera prompt; then a pick on a wall (not a camera: asked again) and Enter.
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "pov_file", "POVRAYD\n*cancel*\nPOVRAYF\n250,-30\n\n" + chosen + "\n", args, environment(work));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(work + "/casa$.pov"));
    EXPECT_NE(r.out.find("Oggetto non è un apparecchio fotografico"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(chosen)) << r.out;
    EXPECT_NE(cadhost_test::readFile(chosen).find("#include \"edifoxUser2.inc\""), std::string::npos);
}

TEST(PovHouse, MaterialPreviewRenderedByTheEngine)
{
    if (!fs::exists("/usr/bin/povray")) GTEST_SKIP() << "povray missing";
    const std::string work = cadhost_test::scratchDir() + "/pov_preview" + std::to_string(::getpid());
    fs::remove_all(work);
    fs::create_directories(work);
    // Annulla: the shipped support files are not written back.
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "pov_preview", "DEFMATPOV\n@select 1407 \u2022Marmo rosa\n@scroll 1417 10\n@click 1448\n@cancel\n", {},
        environment(work));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string bmp = work + "/home/Documents/POV-Ray/v3.7/include/edfxAnteprime/_MarmoRosa.bmp";
    ASSERT_TRUE(fs::exists(bmp)) << r.out << r.err;
    const std::string bytes = cadhost_test::readFile(bmp);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // 160 x 120, little-endian in the header.
    EXPECT_EQ(static_cast<unsigned char>(bytes[18]) | static_cast<unsigned char>(bytes[19]) << 8, 160);
    EXPECT_EQ(static_cast<unsigned char>(bytes[22]) | static_cast<unsigned char>(bytes[23]) << 8, 120);
}

TEST(PovHouse, CameraObjectPlacedAndPickedGivesItsView)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const House& h = house();
    const std::string work = h.dir + "/camera";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string drawing = work + "/casa.dxf";
    fs::copy_file(h.dxf, drawing);
    const std::string chosen = work + "/camera.pov";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE", "SIMBOLI"});
    args.push_back(drawing);
    // The library's camera at 1000,2000 turned 0: eye 160 high, target 500 ahead, 50 degrees.
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "pov_camera", "OGGETTO\nTMS_PROS\n1000,2000\n\nPOVRAYF\n1000,2000\n" + chosen + "\n", args, environment(work));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(fs::exists(chosen)) << r.out;
    const std::string text = cadhost_test::readFile(chosen);
    EXPECT_NE(text.find("camera { \r\nperspective   sky  <0, 0, 1>\r\nright     <-1.33, 0, 0>\r\nangle     50.00\r\n"
                        "location  <1000.00, 2000.00, 160.00>\r\nlook_at   <1000.00, 2500.00, 160.00>\r\n}\r\n"),
              std::string::npos)
        << text.substr(0, 600);
}
