// ESPORTASU and IMPORTASU typed in the console host. The example house with its 3-D walls is
// exported whole; Assimp (Debian's assimp-utils), which shares nothing with our writer, reads
// the document and finds the drawing's triangles, area and extent (in metres, y up); xmllint
// finds it well formed. IMPORTASU of that document and of one Assimp writes from an OBJ file
// gives a block whose faces have the source's area.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;

// Tests that run Assimp ask this first and skip when it is absent. The round trip of the house,
// the handwritten document and the error cases do without it.
bool haveAssimp() { return fs::exists("/usr/bin/assimp"); }

// Holds totals instead of the triangles themselves, so two meshes compare equal whatever order
// their triangles come in and wherever their corners are listed from.
struct Mesh {
    int triangles = 0;
    double area = 0;
    // The box starts inside out, so the first corner added sets both ends. A mesh without
    // triangles keeps lo above hi.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
};

// The area is half the length of the cross product of two edges, so the winding does not matter.
// For (0,0,0), (2,0,0), (0,1,0) the product is (0,0,2) and the area 1. A triangle without area
// still counts as one.
void add(Mesh& m, const double a[3], const double b[3], const double c[3])
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    m.area += std::sqrt(x * x + y * y + z * z) / 2;
    ++m.triangles;
    for (const double* p : {a, b, c})
        for (int k = 0; k < 3; ++k) {
            m.lo[k] = std::min(m.lo[k], p[k]);
            m.hi[k] = std::max(m.hi[k], p[k]);
        }
}

// The triangles of an OBJ file Assimp wrote (its faces triangulated by Assimp itself).
Mesh readObj(const std::string& path)
{
    Mesh m;
    std::ifstream in(path);
    std::vector<std::array<double, 3>> v;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "v") {
            std::array<double, 3> p{};
            s >> p[0] >> p[1] >> p[2];
            v.push_back(p);
        } else if (tag == "f") {
            std::vector<int> idx;
            // A word such as 5/2/7 holds position, texture and normal numbers, and only the first
            // is wanted. OBJ counts from 1, so this one gives index 4. In a word without a slash,
            // find returns npos and substr keeps the whole word.
            for (std::string w; s >> w;) idx.push_back(std::stoi(w.substr(0, w.find('/'))) - 1);
            // Fans the face out from its first corner: four corners give 0 1 2 and 0 2 3. Writing
            // the test as k + 1 < size keeps a face of fewer than three corners from wrapping the
            // unsigned size below zero.
            for (size_t k = 1; k + 1 < idx.size(); ++k) add(m, v[idx[0]].data(), v[idx[k]].data(), v[idx[k + 1]].data());
        }
    }
    return m;
}

// The 3DFACEs of model space, blocks expanded, as the export turns them into triangles: a
// repeated corner makes a triangle, four corners two; faces of four corners in a line none.
// Lengths in metres, y up (z of the drawing), as Assimp gives them.
Mesh drawingTriangles(const std::string& dxf, double unitsPerCm)
{
    // Nested blocks are followed to the bottom, and faces on frozen layers are left out. A corner
    // equal to the next one is dropped, the last compared with the first. Four corners split along
    // the diagonal from first to third. With one unit per centimetre k is 0.01, so (100, 200, 300)
    // prints as 1 3 -2; the sign on y keeps the turn a rotation and not a mirror image.
    static const char* code = R"(
import sys, ezdxf
from ezdxf.math import Vec3
doc = ezdxf.readfile(sys.argv[1])
k = 1.0 / (float(sys.argv[2]) * 100.0)
def faces(entities):
    for e in entities:
        t = e.dxftype()
        if t == "3DFACE":
            yield e
        elif t == "INSERT":
            yield from faces(e.virtual_entities())
for f in faces(doc.modelspace()):
    if doc.layers.has_entry(f.dxf.layer) and doc.layers.get(f.dxf.layer).is_frozen():
        continue
    c = [Vec3(f.dxf.vtx0), Vec3(f.dxf.vtx1), Vec3(f.dxf.vtx2), Vec3(f.dxf.vtx3)]
    d = [c[i] for i in range(4) if not c[i].isclose(c[(i + 1) % 4], abs_tol=1e-9)]
    if len(d) < 3 or all((d[i] - d[0]).cross(d[1] - d[0]).magnitude < 1e-9 for i in range(2, len(d))):
        continue
    tris = [(d[0], d[1], d[2])] if len(d) == 3 else [(d[0], d[1], d[2]), (d[2], d[3], d[0])]
    for t in tris:
        print(" ".join("%.9f %.9f %.9f" % (p.x * k, p.z * k, -p.y * k) for p in t))
)";
    const dxfcheck::Run r = dxfcheck::python({"-c", code, dxf, std::to_string(unitsPerCm)});
    EXPECT_TRUE(r.ok()) << r.err;
    Mesh m;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        double p[9];
        for (double& x : p) s >> x;
        // Each printed line is one triangle of nine numbers, so the corners start at 0, 3 and 6.
        add(m, p, p + 3, p + 6);
    }
    return m;
}

// The count must match exactly. The area may differ by a millionth of itself, since rounding grows
// with the model, while the extent is held to a micrometre on each axis.
void expectSameMesh(const Mesh& got, const Mesh& want)
{
    EXPECT_EQ(got.triangles, want.triangles);
    EXPECT_NEAR(got.area, want.area, 1e-6 * want.area);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got.lo[k], want.lo[k], 1e-6) << k;
        EXPECT_NEAR(got.hi[k], want.hi[k], 1e-6) << k;
    }
}

// Binary mode leaves line ends as they were written, which is why the searches in DXF text allow
// for \r before \n. A file that cannot be opened gives an empty string.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The INSERT of the imported block: its faces and their area (drawing units).
std::pair<int, double> importedBlock(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::ezdxfInserts(dxf);
    EXPECT_TRUE(r.ok()) << r.err;
    std::istringstream in(r.out);
    const std::regex faces("\"faces\": ([0-9]+)"), area("\"area\": ([-0-9.e+]+)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m, a;
        // Returns the first line that has a face count, an area and a layer name with 3DSU in it,
        // so other INSERTs are passed over. When a document is imported twice, the result is for
        // one block, not the sum.
        if (std::regex_search(line, m, faces) && std::regex_search(line, a, area) && line.find("3DSU") != std::string::npos)
            return {std::stoi(m[1]), std::stod(a[1])};
    }
    // Without a matching INSERT the zero area makes the callers' comparison fail, so they need no
    // check of their own.
    return {0, 0.0};
}

struct HouseExport {
    std::string dxf, dae;
    cadhost_test::HostRun run;
};

// The static local runs the host once, at the first call, and later callers in the process get the
// same result. Two tests read these files and either may run first or alone, so neither may change
// or delete them.
const HouseExport& houseExport()
{
    static const HouseExport e = [] {
        HouseExport h;
        const std::string dir = cadhost_test::scratchDir();
        h.dae = dir + "/casa_su_" + std::to_string(getpid()) + ".dae";
        // Any file left under this name goes first, so that finding it afterwards proves this run
        // wrote it.
        fs::remove(h.dae);
        // The empty line after ALL ends the selection, and the path answers the question for the
        // file. The command runs in the same session that has just built the walls with M3D.
        h.dxf = houserun::runOn("casa_su_" + std::to_string(getpid()),
                                houserun::exampleScript() + "M3D\n\nESPORTASU\nALL\n\n" + h.dae + "\n", "", &h.run);
        return h;
    }();
    return e;
}

TEST(SketchUpE2E, HouseExportedIsReadByAssimpWithTheDrawingsTrianglesAreaAndExtent)
{
    if (!haveAssimp()) GTEST_SKIP() << "assimp-utils not installed (./dev setup)";
    const HouseExport& h = houseExport();
    ASSERT_TRUE(fs::exists(h.dae)) << h.run.out << h.run.err;
    const std::string doc = read(h.dae);
    EXPECT_NE(doc.find("<library_nodes>"), std::string::npos); // the openings as components
    EXPECT_NE(doc.find("<hidden>"), std::string::npos);
    if (fs::exists("/usr/bin/xmllint")) {
        const dxfcheck::Run lint = dxfcheck::run({"/usr/bin/xmllint", "--noout", h.dae});
        EXPECT_TRUE(lint.ok()) << lint.err;
    }
    const std::string obj = h.dae + ".obj";
    const dxfcheck::Run ex = dxfcheck::run({"/usr/bin/assimp", "export", h.dae, obj, "-tri"});
    ASSERT_TRUE(ex.ok()) << ex.out << ex.err;
    const Mesh want = drawingTriangles(h.dxf, 1.0);
    // Two empty meshes would compare equal, so the reference must first prove to hold a real
    // house.
    ASSERT_GT(want.triangles, 200);
    expectSameMesh(readObj(obj), want);
    fs::remove(obj);
}

// Needs no Assimp: the document goes out and comes back through our own commands, and the
// reference is measured in the exported drawing by the Python script.
TEST(SketchUpE2E, ExportedHouseImportedBackGivesABlockOfTheSameArea)
{
    const HouseExport& h = houseExport();
    ASSERT_TRUE(fs::exists(h.dae));
    const std::string dxf = cadhost_test::scratchDir() + "/casa_su_back_" + std::to_string(getpid()) + ".dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "casa_su_back_" + std::to_string(getpid()), "IMPORTASU\n" + h.dae + "\n2000,0\n0\n" + cadhost_test::saveAs(dxf),
        {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::pair<int, double> got = importedBlock(dxf);
    const Mesh want = drawingTriangles(h.dxf, 1.0);
    // The number of faces is not compared, only the area, because a surface may come back divided
    // into faces in another way. Where the block is placed does not change its area either.
    EXPECT_GE(got.first, 1) << r.out;
    EXPECT_NEAR(got.second, want.area * 1e4, 1e-6 * want.area * 1e4); // m2 -> cm2
}

TEST(SketchUpE2E, DocumentAssimpWritesFromAnObjIsImportedWithItsAreaAndMaterials)
{
    if (!haveAssimp()) GTEST_SKIP() << "assimp-utils not installed (./dev setup)";
    const std::string dir = cadhost_test::scratchDir() + "/su_obj_" + std::to_string(getpid());
    fs::create_directories(dir);
    // A box of 2 x 1 x 0.5 with its top in a material of its own, and a triangle beside it.
    std::ofstream(dir + "/scatola.mtl") << "newmtl Mattone_2\nKd 0.8 0.3 0.2\nnewmtl Vetro\nKd 0.5 0.5 0.9\n";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Assimp reads it. The material file is named without a folder, which is why both are
    // written to a directory of their own. Corners 5 to 8 are the top at z 0.5, 9 to 11 the
    // separate triangle.
    std::ofstream(dir + "/scatola.obj") << "mtllib scatola.mtl\n"
                                           "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 0 0 0.5\nv 2 0 0.5\nv 2 1 0.5\n"
                                           "v 0 1 0.5\nv 3 0 0\nv 4 0 0\nv 3 1 0\n"
                                           "usemtl Mattone_2\nf 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"
                                           "usemtl Vetro\nf 5 6 7 8\nf 9 10 11\n";
    // The space in the name is deliberate: the block name checked below must come out without it.
    const std::string dae = dir + "/scatola assimp.dae";
    const dxfcheck::Run ex = dxfcheck::run({"/usr/bin/assimp", "export", dir + "/scatola.obj", dae});
    ASSERT_TRUE(ex.ok()) << ex.out << ex.err;
    const std::string dxf = dir + "/scatola.dxf";
    // The same document is imported twice in one session, at two points, so that the second block
    // meets a name already taken.
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "su_obj_" + std::to_string(getpid()),
        "IMPORTASU\n" + dae + "\n0,0\n0\nIMPORTASU\n" + dae + "\n500,0\n0\n" + cadhost_test::saveAs(dxf), {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const dxfcheck::Run ins = dxfcheck::ezdxfInserts(dxf);
    ASSERT_TRUE(ins.ok()) << ins.err;
    // The file's base name without its space; the second import numbers the name on.
    const std::string drawing = read(dxf);
    // The line ends on both sides make this match the whole name. Without them SUscatolaassimp0
    // would satisfy it as well.
    EXPECT_TRUE(std::regex_search(drawing, std::regex("\nSUscatolaassimp\r?\n")));
    EXPECT_TRUE(std::regex_search(drawing, std::regex("\nSUscatolaassimp0\r?\n")));
    EXPECT_EQ(houserun::occurrences(ins.out, "3DSUMattone2"), 2) << ins.out;
    EXPECT_NE(ins.out.find("3DSUMattone2"), std::string::npos) << ins.out;
    EXPECT_NE(ins.out.find("3DSUVetro"), std::string::npos) << ins.out;
    const std::pair<int, double> got = importedBlock(dxf);
    // Top and bottom give 4, the long sides 2, the short sides 1 and the triangle 0.5, in all 7.5
    // m2 or 75000 cm2. This is the area of one INSERT, as importedBlock stops at the first.
    const double area = 2 * 1 * 2 + 2 * 0.5 * 2 + 1 * 0.5 * 2 + 0.5; // m2
    EXPECT_NEAR(got.second, area * 1e4, 1e-6 * area * 1e4);
    fs::remove_all(dir);
}

// Our own document written by hand: a face with a hole, a component placed twice (once painted
// by its instance), a face in a group inside a group.
const char* kHandDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit meter="0.0254" name="inch"/><up_axis>Z_UP</up_axis></asset>
<library_materials><material id="m0" name="Brick_2"/><material id="m1" name="Rosso"/></library_materials>
<library_geometries>
<geometry id="tri"><mesh><source id="tp"><float_array>0 0 0 10 0 0 0 10 0</float_array></source>
<vertices id="tv"><input semantic="POSITION" source="#tp"/></vertices>
<polylist count="1" material="m0"><input semantic="VERTEX" source="#tv" offset="0"/><vcount>3</vcount><p>0 1 2</p></polylist>
</mesh></geometry>
<geometry id="plain"><mesh><source id="pp"><float_array>0 0 0 10 0 0 0 10 0</float_array></source>
<vertices id="pv"><input semantic="POSITION" source="#pp"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#pv" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry>
<geometry id="holed"><mesh><source id="hp"><float_array>0 0 0 100 0 0 100 100 0 0 100 0 40 40 0 60 40 0 60 60 0 40 60 0</float_array></source>
<vertices id="hv"><input semantic="POSITION" source="#hp"/></vertices>
<polygons count="1"><input semantic="VERTEX" source="#hv" offset="0"/><ph><p>0 1 2 3</p><h>4 7 6 5</h></ph></polygons>
</mesh></geometry>
</library_geometries>
<library_nodes><node id="cd0" name="Finestra"><instance_geometry url="#tri"><bind_material><technique_common>
<instance_material symbol="m0" target="#m0"/></technique_common></bind_material></instance_geometry></node></library_nodes>
<library_visual_scenes><visual_scene id="s"><node id="model"><instance_geometry url="#holed"/>
<node><matrix>1 0 0 200 0 1 0 0 0 0 1 0 0 0 0 1</matrix><instance_node url="#cd0"/></node>
<node><translate>300 0 0</translate><instance_node url="#cd0"/><extra><technique profile="edfx20"><material>1</material></technique></extra></node>
<node><translate>0 0 50</translate><node><translate>0 0 25</translate><instance_geometry url="#plain"/></node></node>
<extra><technique profile="edfx20"><model/></technique></extra></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

// The document is in inches and the drawing in centimetres, so lengths grow by 2.54 and areas by
// 6.4516. Faces without a material are expected on layer 3DSU0, the others on 3DSU followed by the
// material's name without its underscore.
TEST(SketchUpE2E, ImportFlattensComponentsAndGroupsAndHidesTheBridgesOfAHole)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string tag = std::to_string(getpid());
    const std::string dae = dir + "/su_hand_" + tag + ".dae", dxf = dir + "/su_hand_" + tag + ".dxf";
    std::ofstream(dae) << kHandDocument;
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "su_hand_" + tag, "IMPORTASU\n" + dae + "\n0,0\n0\n" + cadhost_test::saveAs(dxf), {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Per face: layer, area, whether each drawn edge lies on the square or on the hole, lowest z,
    // whether a triangle repeats its first corner.
    static const char* code = R"(
import sys, ezdxf
from ezdxf.math import Vec3
doc = ezdxf.readfile(sys.argv[1])
k = 2.54
sq = [Vec3(0, 0), Vec3(100, 0), Vec3(100, 100), Vec3(0, 100)]
hole = [Vec3(40, 40), Vec3(60, 40), Vec3(60, 60), Vec3(40, 60)]
segs = [(r[i] * k, r[(i + 1) % 4] * k) for r in (sq, hole) for i in range(4)]
def on(p, a, b):
    return abs((p - a).magnitude + (b - p).magnitude - (b - a).magnitude) < 1e-6
for b in doc.blocks:
    if not b.name.startswith("SU"):
        continue
    for f in b.query("3DFACE"):
        c = [Vec3(f.dxf.vtx0), Vec3(f.dxf.vtx1), Vec3(f.dxf.vtx2), Vec3(f.dxf.vtx3)]
        area = (c[1] - c[0]).cross(c[2] - c[0]).magnitude / 2 + (c[2] - c[0]).cross(c[3] - c[0]).magnitude / 2
        drawn = [i for i in range(4) if not f.dxf.get("invisible", 0) & (1 << i) and not c[i].isclose(c[(i + 1) % 4])]
        ok = all(any(on(c[i], a, e) and on(c[(i + 1) % 4], a, e) for a, e in segs) for i in drawn)
        print(f.dxf.layer, "%.6f" % area, int(ok), "%.6f" % min(p.z for p in c), int(c[3].isclose(c[0])))
)";
    // The script takes edge i as drawn when bit i of the invisible flags is clear and its ends
    // differ. An end lies on a boundary segment when its distances to the segment's two ends add
    // up to the segment's length. Both ends must lie on the same segment, so a bridge from square
    // to hole fails although each end touches a boundary.
    const dxfcheck::Run faces = dxfcheck::python({"-c", code, dxf});
    ASSERT_TRUE(faces.ok()) << faces.err;
    std::map<std::string, double> area;
    std::map<std::string, int> count;
    std::istringstream in(faces.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string layer;
        double a, z;
        int drawnOnBoundary, repeatsFirst;
        s >> layer >> a >> drawnOnBoundary >> z >> repeatsFirst;
        SCOPED_TRACE(line);
        area[layer] += a;
        ++count[layer];
        // Two things share this layer: the holed square at z 0 and the triangle in the nested
        // groups. The height tells them apart, since the groups lift the triangle by 50 + 25
        // inches, which is 190.5 cm.
        if (layer == "3DSU0" && z > 1) {
            EXPECT_NEAR(z, 75 * 2.54, 1e-9); // group in a group: both moves
            EXPECT_EQ(repeatsFirst, 1);
        } else if (layer == "3DSU0") {
            EXPECT_EQ(drawnOnBoundary, 1); // no bridge and no diagonal drawn
        }
    }
    const double in2 = 2.54 * 2.54;
    // The square less its hole is 10000 - 400, and the nested triangle adds 50: 9650 square
    // inches, or 62257.94 cm2. A hole filled in, or a bridge that covers area, would show here.
    EXPECT_NEAR(area["3DSU0"], (100 * 100 - 20 * 20 + 50) * in2, 1e-6);
    EXPECT_GT(count["3DSU0"], 4); // the holed face triangulated
    EXPECT_NEAR(area["3DSUBrick2"], 50 * in2, 1e-9); // the instance without a material keeps the definition's
    EXPECT_NEAR(area["3DSURosso"], 50 * in2, 1e-9);  // the painted instance
    // Checked on count and not on area, because reading area by a layer's name above adds that key
    // even when no face had it. Three layers mean that no face landed anywhere else.
    EXPECT_EQ(count.size(), 3u) << faces.out;
}

// A document of a few kilobytes asks for 1073741824 triangles, so the import has to give up by
// itself instead of expanding them all. The script answers nothing after the file name, because
// the command is expected to end there; the next line already saves the drawing.
TEST(SketchUpE2E, ComponentsDoubledAtEveryLevelStopTheImportWithoutABlock)
{
    // 30 levels of two instances each: 2^30 copies of one triangle.
    std::string doc = "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><asset><up_axis>Z_UP</up_axis></asset>"
                      "<library_geometries><geometry id=\"t\"><mesh><source id=\"p\"><float_array>0 0 0 1 0 0 0 1 0"
                      "</float_array></source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/>"
                      "</vertices><triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                      "<p>0 1 2</p></triangles></mesh></geometry></library_geometries><library_nodes>"
                      "<node id=\"d0\"><instance_geometry url=\"#t\"/></node>";
    // Each definition places the one before it twice, the second copy raised by 1. So d1 holds two
    // triangles, d2 four, and d30 2^30.
    for (int i = 1; i <= 30; ++i)
        doc += "<node id=\"d" + std::to_string(i) + "\"><node><instance_node url=\"#d" + std::to_string(i - 1) +
               "\"/></node><node><translate>0 0 1</translate><instance_node url=\"#d" + std::to_string(i - 1) +
               "\"/></node></node>";
    doc += "</library_nodes><library_visual_scenes><visual_scene><node><instance_node url=\"#d30\"/></node>"
           "</visual_scene></library_visual_scenes></COLLADA>";
    const std::string tag = std::to_string(getpid());
    const std::string dae = cadhost_test::scratchDir() + "/su_bomb_" + tag + ".dae";
    const std::string dxf = cadhost_test::scratchDir() + "/su_bomb_" + tag + ".dxf";
    std::ofstream(dae) << doc;
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "su_bomb_" + tag, "IMPORTASU\n" + dae + "\n" + cadhost_test::saveAs(dxf), {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Il modello ha troppe facce per essere importato."), std::string::npos) << r.out;
    // The block would be named after the file without its underscores, followed by the process
    // number, so the pattern is left open at its end.
    EXPECT_FALSE(std::regex_search(read(dxf), std::regex("\nSUsubomb")));
    fs::remove(dae);
}

TEST(SketchUpE2E, ABlockPlacedThreeTimesIsOneComponentWhereverItsBasePointLies)
{
    if (!haveAssimp()) GTEST_SKIP() << "assimp-utils not installed (./dev setup)";
    const std::string tag = std::to_string(getpid());
    const std::string dir = cadhost_test::scratchDir();
    const std::string src = dir + "/su_blocks_" + tag + ".dxf", dae = dir + "/su_blocks_" + tag + ".dae";
    // A window whose base point is off its origin, placed three times (once turned); a block of
    // lines only; a warped face; a line and a text; a face on a frozen layer, which stays out.
    static const char* make = R"(
import sys, ezdxf
doc = ezdxf.new("R2013")
msp = doc.modelspace()
w = doc.blocks.new("FINESTRA", base_point=(10, 10, 0))
w.add_3dface([(10, 10, 0), (30, 10, 0), (30, 10, 20), (10, 10, 20)], dxfattribs={"invisible": 4})
w.add_3dface([(10, 10, 0), (30, 10, 0), (30, 10, 0), (20, 10, -10)])
l = doc.blocks.new("SOLOLINEE")
l.add_line((0, 0), (5, 5))
msp.add_blockref("FINESTRA", (100, 0, 0))
msp.add_blockref("FINESTRA", (200, 50, 0), dxfattribs={"rotation": 90})
msp.add_blockref("finestra", (300, 0, 30))
msp.add_blockref("SOLOLINEE", (0, 0, 0))
msp.add_3dface([(0, 0, 0), (50, 0, 0), (50, 50, 10), (0, 50, 0)])
msp.add_line((0, 0), (400, 0))
msp.add_text("casa")
doc.layers.add("SPENTO").freeze()
msp.add_3dface([(0, 0, 500), (9, 0, 500), (9, 9, 500)], dxfattribs={"layer": "SPENTO"})
doc.saveas(sys.argv[1])
)";
    const dxfcheck::Run made = dxfcheck::python({"-c", make, src});
    ASSERT_TRUE(made.ok()) << made.err;
    fs::remove(dae);
    // The script's drawing is opened as the input. One of its INSERTs spells the block name in
    // lower case, and it must still count as a placement of the same block, hence one definition
    // and three instances below.
    const cadhost_test::HostRun r =
        cadhost_test::runModuleScript("su_blocks_" + tag, "ESPORTASU\nALL\n\n" + dae + "\n", {src});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(dae)) << r.out;
    const std::string doc = read(dae);
    EXPECT_EQ(houserun::occurrences(doc, "<node id=\"cd"), 1) << doc; // the block of lines makes none
    EXPECT_EQ(houserun::occurrences(doc, "<instance_node url=\"#cd0\"/>"), 3);
    EXPECT_EQ(doc.find("SPENTO"), std::string::npos);
    const std::string obj = dae + ".obj";
    const dxfcheck::Run ex = dxfcheck::run({"/usr/bin/assimp", "export", dae, obj, "-tri"});
    ASSERT_TRUE(ex.ok()) << ex.out << ex.err;
    const Mesh want = drawingTriangles(src, 1.0);
    // Tests the reference itself before it is used: 9 triangles from the windows and 2 from the
    // warped face make 11, so the frozen face and the lines have added none.
    EXPECT_EQ(want.triangles, 3 * 3 + 2); // a quad and a triangle per window, the warped face in two
    // The match also fixes the diagonal of the warped face. Split from first to third corner its
    // area is about 2549.51, along the other diagonal about 2549.04, and the difference is well
    // beyond the tolerance.
    expectSameMesh(readObj(obj), want);
    fs::remove(obj);
}

TEST(SketchUpE2E, UnitOfTheDrawingAndEscapeAtEachQuestion)
{
    if (!haveAssimp()) GTEST_SKIP() << "assimp-utils not installed (./dev setup)";
    const std::string tag = std::to_string(getpid());
    const std::string dir = cadhost_test::scratchDir();
    const std::string src = dir + "/su_units_" + tag + ".dxf";
    static const char* make = R"(
import sys, ezdxf
doc = ezdxf.new("R2013")
doc.modelspace().add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0)])
doc.saveas(sys.argv[1])
)";
    ASSERT_TRUE(dxfcheck::python({"-c", make, src}).ok());
    struct Row {
        const char* name;
        std::string before, answers; // before ESPORTASU; after its selection
        bool written;
        int lengthUnit;
        double size; // of the face in metres
    };
    // The face is 2 units wide. With the default unit that is 2 cm, so 0.02 m and unit code 3.
    // Setting SFTMTCM to 0.01 units per centimetre makes it 2 m and code 4. @FILE@ stands for the
    // path, which is only known inside the loop.
    const std::vector<Row> rows = {
        {"centimetres", "", "\n@FILE@\n", true, 3, 0.02},
        {"metres", "EDFXSETVAR\nSFTMTCM\n0.01\n", "\n@FILE@\n", true, 4, 2.0},
        {"escape at the selection", "", "*cancel*\n", false, 0, 0},
        {"escape at the file", "", "\n*cancel*\n", false, 0, 0},
        {"default name", "", "\n\n", true, 3, 0.02}, // the drawing's folder and name
    };
    int k = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool byDefault = row.name == std::string("default name");
        // The default row gives no name, so the file is looked for beside the drawing under the
        // drawing's own name. The other rows each get a numbered name, so no row finds another's
        // file.
        const std::string dae =
            byDefault ? dir + "/su_units_" + tag + ".dae" : dir + "/su_units_" + tag + "_" + std::to_string(k++) + ".dae";
        fs::remove(dae);
        std::string answers = row.answers;
        if (answers.find("@FILE@") != std::string::npos) answers.replace(answers.find("@FILE@"), 6, dae);
        // For this row ALL is left out, so that *cancel* answers the selection itself. In the
        // other rows ALL is followed by the empty line that begins their answers and ends the
        // selection.
        const std::string selection = row.name == std::string("escape at the selection") ? "" : "ALL\n";
        const cadhost_test::HostRun r = cadhost_test::runModuleScript(
            "su_units_" + tag, row.before + "ESPORTASU\n" + selection + answers, {src});
        EXPECT_EQ(fs::exists(dae), row.written) << r.out << r.err;
        if (!row.written) continue;
        EXPECT_NE(read(dae).find("key=\"LengthUnit\" value=\"" + std::to_string(row.lengthUnit) + "\""),
                  std::string::npos);
        const std::string obj = dae + ".obj";
        ASSERT_TRUE(dxfcheck::run({"/usr/bin/assimp", "export", dae, obj, "-tri"}).ok());
        const Mesh m = readObj(obj);
        EXPECT_NEAR(m.hi[0] - m.lo[0], row.size, 1e-9);
        EXPECT_NEAR(m.area, row.size * row.size, 1e-9);
        fs::remove(obj);
        fs::remove(dae);
    }
}

TEST(SketchUpE2E, NothingThreeDimensionalWritesNoFileAndABrokenDocumentIsSaid)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string dae = dir + "/su_nothing_" + std::to_string(getpid()) + ".dae";
    const std::string broken = dir + "/su_broken_" + std::to_string(getpid()) + ".dae";
    std::ofstream(broken) << "<COLLADA><library_geometries>";
    fs::remove(dae);
    // After the selection the script goes straight on to IMPORTASU, since an export with nothing
    // to write must end without asking for a file. If it did ask, it would take that word as the
    // name and the import would not run. The broken document likewise ends its command at the file
    // name.
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "su_nothing_" + std::to_string(getpid()),
        "LINE\n0,0\n100,0\n\nESPORTASU\nALL\n\nIMPORTASU\n" + broken + "\n", {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Non vi sono oggetti 3D da esportare"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dae));
    EXPECT_NE(r.out.find("Errore nell'apertura del file " + broken), std::string::npos) << r.out;
    fs::remove(broken);
}

} // namespace
