// User-defined openings through the console host: a window drawn in elevation, its components
// labelled, written into USERLIB and inserted into a wall of the example house, where its faces
// cover what its regions give; names that would leave USERLIB are refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;

// A configuration folder of its own (the wall types and the configuration file beside the
// USERLIB folder with its default picture), so that the definitions are written there.
std::string configFolder(const std::string& name)
{
    const std::string dir = cadhost_test::scratchDir() + "/" + name + "_" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir + "/USERLIB");
    for (const auto& e : fs::directory_iterator(houserun::source("support")))
        if (e.path().extension() == ".mxt" || e.path().filename() == "edfxDconfig.cfg")
            fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
    fs::copy_file(houserun::source("support/USERLIB/DEFAULTUSERLIB.bmp"), dir + "/USERLIB/DEFAULTUSERLIB.bmp");
    return dir;
}

// A window of 100 x 150 whose hole is the polyline of its outline: a frame 10 wide around two
// panes of glass parted by a mullion line. The frame is 6 thick at 10 from the face, the glass
// has no thickness; a label on the mullion line stands in no region.
const char* kWindow = "PLINE\n0,0\n100,0\n100,150\n0,150\nC\n"
                      "LINE\n10,10\n90,10\n90,140\n10,140\nC\n"
                      "LINE\n50,10\n50,140\n\n"
                      "ETINF\n@set 1258 3DFINESTRE\n@set 1030 6\n@set 1249 10\n@ok\n5,75\n-50,75\n\n"
                      "ETINF\n@set 1258 3DFINESTRE_V\n@set 1030 0\n@ok\n30,75\n30,200\n70,75\n70,200\n\n"
                      "ETINF\n@set 1258 3DPORTE\n@set 1030 4\n@ok\n50,75\n50,-50\n\n";

// Per component layer of the object's block (the storey's prefix and suffix taken off), the
// area of its 3DFACEs and of its polyface meshes; the audit first.
const char* kAreas = R"PY(
import sys, ezdxf
from ezdxf.math import Vec3
doc = ezdxf.readfile(sys.argv[1])
print(len(doc.audit().errors))
def area(points):
    s = Vec3()
    for i in range(len(points)):
        s += Vec3(points[i]).cross(Vec3(points[(i + 1) % len(points)]))
    return s.magnitude / 2
def base(layer):
    layer = layer.upper()
    if layer.startswith("EDFX"): layer = layer[4:]
    return layer.split("$")[0]
target = None
for e in doc.modelspace().query("INSERT"):
    if e.has_xdata("EDFX5$_$PARAMETRI-"):
        names = [v.value for v in e.get_xdata("EDFX5$_$PARAMETRI-") if v.code == 1000]
        if names and str(names[0]).upper().startswith("FINPROVA"): target = e
if target is None:
    print("none"); sys.exit(0)
totals = {}
for f in doc.blocks[target.dxf.name]:
    if f.dxftype() == "3DFACE":
        pts = [f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2, f.dxf.vtx3]
        if Vec3(pts[3]).isclose(Vec3(pts[2])) or Vec3(pts[3]).isclose(Vec3(pts[0])): pts = pts[:3]
        a = area(pts)
    elif f.dxftype() == "POLYLINE" and f.is_poly_face_mesh:
        a = sum(area([v.dxf.location for v in face[:-1]]) for face in f.faces())
    else:
        continue
    totals[base(f.dxf.layer)] = totals.get(base(f.dxf.layer), 0) + a
for k in sorted(totals): print(k, "%.1f" % totals[k])
)PY";

using Ring = std::vector<std::array<double, 2>>;
Ring box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
// Shoelace area and perimeter of a region.
double area(const Ring& r)
{
    double a = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i)
        a += r[i][0] * r[(i + 1) % r.size()][1] - r[(i + 1) % r.size()][0] * r[i][1];
    return std::fabs(a) / 2.0;
}
double perimeter(const Ring& r)
{
    double p = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i)
        p += std::hypot(r[(i + 1) % r.size()][0] - r[i][0], r[(i + 1) % r.size()][1] - r[i][1]);
    return p;
}

std::string areaScript()
{
    const std::string py = cadhost_test::scratchDir() + "/definf_aree_" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, kAreas);
    return py;
}

// The script run on the example house with the configuration folder and its USERLIB first on
// the support path.
std::string placeInHouse(const std::string& config, const std::string& script, cadhost_test::HostRun& r)
{
    const std::string dxf = config + "/casa.dxf";
    std::vector<std::string> extra = {"--support", config, "--support", config + "/USERLIB"};
    for (const std::string& a : houserun::librarySupport()) extra.push_back(a);
    extra.insert(extra.end(), {"--save", dxf, houserun::houseDrawing()});
    r = cadhost_test::runModuleScript("definf_casa", script, extra);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return dxf;
}

TEST(UserOpenings, DrawnLabelledWrittenAndInsertedIntoAWallOfTheHouse)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string config = configFolder("definf");
    const std::string drawn = config + "/finestra.dxf";
    const std::string script = std::string(kWindow) +
                               "DEFINF\n@set 1001 FINPROVA\n@set 1255 FINESTRE\n@check 1256 1\n@check 1257 0\n@ok\n"
                               "100,30\n\n";
    cadhost_test::HostRun r =
        cadhost_test::runModuleScript("definf_draw", script, {"--support", config, "--save", drawn});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const dxfcheck::Run check = dxfcheck::ezdxfCheck(drawn);
    EXPECT_TRUE(check.ok()) << check.err;
    const std::string def = config + "/USERLIB/FINPROVA.txt";
    ASSERT_TRUE(fs::exists(def)) << r.out;
    EXPECT_TRUE(fs::exists(config + "/USERLIB/FINPROVA.bmp"));
    const std::string text = cadhost_test::readFile(def);
    EXPECT_EQ(text.rfind("DIS\nFINESTRE\nPFACE\n3DAPERTURE_M\n8 4\n", 0), 0u) << text;
    EXPECT_NE(text.find("$5003 = \"Finestra\"C\n"), std::string::npos);
    EXPECT_NE(text.find("$190 = 15000.000000*$7*$7\n"), std::string::npos);
    EXPECT_EQ(text.find("3DPORTE"), std::string::npos) << "the label on the mullion stands in no region";

    // Into the top wall of the house (30 thick). The frame: front and back of its outline less
    // its hole (both panes, joined), and its sides round both, 6 deep; the glass: each pane's
    // front alone; the reveal of the hole round its outline through the wall, its lowest face
    // included (a sill).
    const Ring outline = box(0, 0, 100, 150), left = box(10, 10, 50, 140), right = box(50, 10, 90, 140),
               panes = box(10, 10, 90, 140);
    const double frame = 2 * (area(outline) - area(left) - area(right)) + 6 * (perimeter(outline) + perimeter(panes));
    const double glass = area(left) + area(right), reveal = 30 * perimeter(outline);
    const std::string placed = placeInHouse(config, "OGGETTO\nFINPROVA\n300,800\n100\n", r);
    const dxfcheck::Run areas = dxfcheck::python({areaScript(), placed});
    ASSERT_TRUE(areas.ok()) << areas.err << r.out;
    char expected[200];
    std::snprintf(expected, sizeof expected, "0\n3DAPERTURE_M %.1f\n3DFINESTRE %.1f\n3DFINESTRE_V %.1f\n", reveal,
                  frame, glass);
    EXPECT_EQ(areas.out, expected) << r.out;
}

TEST(UserOpenings, ANameThatWouldLeaveUserlibIsRefused)
{
    const std::string config = configFolder("definf_nomi");
    const std::string script = "PLINE\n0,0\n100,0\n100,150\n0,150\nC\n"
                               "DEFINF\n@set 1001 ../x\n@ok\n@set 1001 a/b\n@ok\n@set 1001 c\\d\n@ok\n"
                               "@set 1001 prova.TxT\n@ok\n@cancel\n";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("definf_nomi", script, {"--support", config});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(houserun::occurrences(r.out, "Nome del file non valido"), 3) << r.out;
    EXPECT_EQ(houserun::occurrences(r.out, "Non aggiungere l'estensione .TXT al nome del file"), 1) << r.out;
    EXPECT_FALSE(fs::exists(config + "/x.txt"));
    EXPECT_FALSE(fs::exists(config + "/USERLIB/a"));
    // Only the default picture is in USERLIB.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(config + "/USERLIB")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

struct AbortCase {
    const char* what;
    const char* answers; // after the dialog
    const char* message; // printed, or empty
};

// A window outline and a line beside it; each case ends the command before anything is written.
TEST(UserOpenings, EscapeAWrongPickOrNoContourWriteNothing)
{
    const std::string config = configFolder("definf_fine");
    const AbortCase cases[] = {
        {"Escape at the inner contour", "*cancel*\n", ""},
        {"no inner contour", "\n", "Oggetto selezionato non valido"},
        {"a line, then Escape", "250,0\n*cancel*\n", "Selezionare una polilinea o un cerchio"},
        {"text instead of a pick, then Escape", "abc\n*cancel*\n", ""},
        {"Escape at the outer contour", "100,30\n*cancel*\n", ""},
        {"a line as outer contour, then Escape", "100,30\n250,0\n*cancel*\n", "Selezionare una polilinea o un cerchio"},
    };
    for (const AbortCase& c : cases) {
        const std::string script = std::string("PLINE\n0,0\n100,0\n100,150\n0,150\nC\nLINE\n200,0\n300,0\n\n") +
                                   "DEFINF\n@set 1001 FINE\n@ok\n" + c.answers;
        const cadhost_test::HostRun r = cadhost_test::runModuleScript("definf_fine", script, {"--support", config});
        ASSERT_EQ(r.status, 0) << c.what << r.out << r.err;
        if (*c.message) EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_FALSE(fs::exists(config + "/USERLIB/FINE.txt")) << c.what << "\n" << r.out;
        EXPECT_FALSE(fs::exists(config + "/USERLIB/FINE.bmp")) << c.what;
    }
}

// Writing over a definition asks first; the picture the user made for it stays.
TEST(UserOpenings, OverwritingAsksAndKeepsThePicture)
{
    const std::string config = configFolder("definf_sovr");
    const std::string def = config + "/USERLIB/CERCHIO.txt", picture = config + "/USERLIB/CERCHIO.bmp";
    cadhost_test::writeFile(def, "vecchia\n");
    cadhost_test::writeFile(picture, "mia\n");
    // A round hole: a circle as contour.
    const std::string drawing = "CIRCLE\n50,50\n40\nDEFINF\n@set 1001 CERCHIO\n";
    cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "definf_sovr", drawing + "@ok\n@answer No\n@cancel\n", {"--support", config});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(cadhost_test::readFile(def), "vecchia\n");
    r = cadhost_test::runModuleScript("definf_sovr", drawing + "@ok\n@answer Sì\n90,50\n\n", {"--support", config});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string text = cadhost_test::readFile(def);
    EXPECT_EQ(text.rfind("DIS\n", 0), 0u) << r.out;
    EXPECT_NE(text.find("TAG3DI\n"), std::string::npos);
    EXPECT_EQ(cadhost_test::readFile(picture), "mia\n");
}

} // namespace
