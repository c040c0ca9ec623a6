// DEMOMURO, RIPRIAPER and MFORO through the console host on the example house, the saved
// drawings read by ezdxf: a wall stretch demolished (removed, healed, drawn again on the
// demolition layer) and restored; a door closed (faces continuous across it, the object kept on
// demolition layers with its mark) and restored; a hole asked for without leaving files behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/rbutil.h"
#include "host/gced.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "walls/edits/demolition.h"

using namespace wallgraph_test;

namespace {

const std::string kExt = "EDFX2DMURIEST$0", kPart = "EDFX2DTRAMEZZI$0";

std::string house()
{
    return testfiles::exampleScript("casa_muri.scr");
}

std::string path(const std::string& name) { return cadhost_test::scratchDir() + "/demol_" + name + ".dxf"; }

using cadhost_test::saveAs;

cadhost_test::HostRun run(const std::string& name, const std::string& script, const std::string& drawing = "",
                          const std::vector<std::string>& extra = {})
{
    const std::string scr = cadhost_test::scratchDir() + "/demol_" + name + ".scr";
    cadhost_test::writeFile(scr, script);
    std::vector<std::string> args = extra;
    for (const char* a : {"--quiet", "--script"}) args.push_back(a);
    args.push_back(scr);
    args.push_back("--save");
    args.push_back(path(name));
    if (!drawing.empty()) args.push_back(drawing);
    cadhost_test::HostRun r = cadhost_test::runCadhost(args);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
    return r;
}

using Segments = std::multiset<std::string>;
Segments on(const std::string& dxf, const std::string& layer) { return savedlines::linesOnLayer(dxf, layer, true); }
std::string seg(double x1, double y1, double x2, double y2) { return savedlines::seg(x1, y1, x2, y2); }

// The block, mark and block layers of an INSERT as ezdxf reads them, and whether a block exists.
struct SavedObject {
    std::string block, layers, xdemol;
    bool found = false;
};
SavedObject savedObject(const std::string& dxf, const std::string& handle)
{
    const char* code = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
problems = doc.audit()
if problems.errors: sys.exit("audit: " + str(problems.errors))
e = doc.entitydb.get(sys.argv[2])
if e is None or e.is_alive is False: sys.exit(0)
print(e.dxf.name)
print(",".join(x.dxf.layer for x in doc.blocks.get(e.dxf.name)))
print(e.get_xdata("EDFX6$_$XDEMOL-") if e.has_xdata("EDFX6$_$XDEMOL-") else "none")
)";
    dxfcheck::Run r = dxfcheck::python({"-c", code, dxf, handle});
    EXPECT_TRUE(r.ok()) << r.err;
    SavedObject o;
    std::istringstream in(r.out);
    o.found = static_cast<bool>(std::getline(in, o.block));
    std::getline(in, o.layers);
    std::getline(in, o.xdemol);
    return o;
}
bool savedBlockExists(const std::string& dxf, const std::string& name)
{
    dxfcheck::Run r =
        dxfcheck::python({"-c",
                       "import sys, ezdxf\nprint(sys.argv[2] in ezdxf.readfile(sys.argv[1]).blocks)", dxf, name});
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out.find("True") != std::string::npos;
}

std::string handleOf(const ads_name e)
{
    resbuf* l = gcdbEntGet(e);
    std::string h;
    for (resbuf* p = l; p; p = p->rbnext)
        if (p->restype == 5) h = p->resval.rstring;
    odutRelRb(l);
    return h;
}

} // namespace

TEST(DemolitionThroughHost, WallStretchDemolishedAndRestored)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    // The short partition (T at both ends) demolished, then its two lines restored by a
    // crossing selection.
    const std::string before = path("wall_before"), demolished = path("wall_demolished");
    run("wall_restored",
        house() + saveAs(before) + "DEMOMURO\n200,395\n" + saveAs(demolished) + "RIPRIAPER\nC\n100,390\n300,410\n\n");
    const std::string restored = path("wall_restored");

    // As CMURO leaves it: the partition's faces gone, the through faces one LINE again.
    Segments part = on(before, kPart), ext = on(before, kExt);
    for (const std::string& s :
         {seg(0, 395, 495, 395), seg(0, 405, 495, 405), seg(495, 0, 495, 395), seg(495, 405, 495, 800)})
        ASSERT_EQ(part.erase(s), 1u) << s;
    part.insert(seg(495, 0, 495, 800));
    ASSERT_EQ(ext.erase(seg(0, 0, 0, 395)), 1u);
    ASSERT_EQ(ext.erase(seg(0, 405, 0, 800)), 1u);
    ext.insert(seg(0, 0, 0, 800));
    EXPECT_EQ(on(demolished, kPart), part);
    EXPECT_EQ(on(demolished, kExt), ext);
    // The stretch drawn again on the demolition layer, plain lines without wall data.
    const Segments stretch = {seg(0, 395, 495, 395), seg(0, 405, 495, 405)};
    EXPECT_EQ(on(demolished, "X" + kPart), stretch);
    for (const savedlines::SavedLine& l : savedlines::savedLines(demolished)) {
        if (l.layer == "X" + kPart) {
            EXPECT_EQ(l.xdata.find("EDFX"), std::string::npos) << l.xdata;
        }
    }

    // Restored: the two lines back on the partition layer, nothing left on the other.
    Segments back = part;
    back.insert(stretch.begin(), stretch.end());
    EXPECT_EQ(on(restored, kPart), back);
    EXPECT_TRUE(on(restored, "X" + kPart).empty());
    EXPECT_EQ(on(restored, kExt), ext);
}

TEST(DemolitionThroughHost, MarkAsSuffixAndPicksThatAreNeither)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    // Mark "_DEM" after the name; a pick on nothing asks again, a LINE that is no wall is
    // refused with the message, then the wall.
    cadhost_test::HostRun r =
        run("suffix", house() + "EDFXSETVAR\nLDEMOSUFFIX\n1\nEDFXSETVAR\nLDEMOCONCAT\n_DEM\n-LAYER\nMake\nALTRO\n\n"
                                "LINE\n2000,0\n2100,0\n\nDEMOMURO\n5000,5000\n2050,0\n200,395\n");
    EXPECT_NE(r.out.find(kMsgNeitherWallNorOpening + 1), std::string::npos) << r.out;
    EXPECT_EQ(on(path("suffix"), kPart + "_DEM"), (Segments{seg(0, 395, 495, 395), seg(0, 405, 495, 405)}));
    EXPECT_EQ(on(path("suffix"), "ALTRO"), Segments{seg(2000, 0, 2100, 0)});
}

// The example house with a door in the short partition (jambs at x 200 and 280) whose block is
// an anonymous one with a plan and a 3-D part, as the engine makes them; saved for the host.
struct DoorDrawing {
    std::string dxf, handle, block;
};
DoorDrawing doorDrawing()
{
    // Two tests make it at once, each in a process of its own: each saves under its own names.
    const std::string own = std::to_string(getpid());
    DoorDrawing d;
    run("door_base_" + own, house());
    savedlines::openSavedDrawing(path("door_base_" + own));
    const double o[3] = {0, 0, 0}, a[3] = {80, 0, 0}, b[3] = {0, 0, 210};
    resbuf* blk = odutBuildList(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, o, RTNONE);
    EXPECT_EQ(gcdbEntMake(blk), RTNORM);
    odutRelRb(blk);
    for (const char* layer : {"2DPORTE$0", "3DPORTE$0"}) {
        resbuf* l = odutBuildList(RTDXF0, "LINE", 8, layer, 10, o, 11, layer[0] == '2' ? a : b, RTNONE);
        EXPECT_EQ(gcdbEntMake(l), RTNORM);
        odutRelRb(l);
    }
    resbuf* end = odutBuildList(RTDXF0, "ENDBLK", RTNONE);
    EXPECT_EQ(gcdbEntMake(end), RTNORM);
    odutRelRb(end);
    EXPECT_EQ(gcedGetInput(d.block), RTNORM);
    ads_name door;
    EXPECT_TRUE(opening(straightOpening(200, 280, 395, 405), door));
    addClassCode(door, kAperturaStraight);
    resbuf* l = gcdbEntGet(door);
    l = replaceResbufItem(l, 2, d.block);
    EXPECT_EQ(gcdbEntMod(l), RTNORM);
    odutRelRb(l);
    d.handle = handleOf(door);
    d.dxf = path("door_in_" + own);
    savedlines::saveCurrentDrawing(d.dxf);
    return d;
}

TEST(DemolitionThroughHost, DoorClosedAndRestored)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const DoorDrawing dd = doorDrawing();
    const std::string in = dd.dxf, doorH = dd.handle, block = dd.block;
    const std::string cut = path("door_cut"), closed = path("door_closed");
    run("door_restored",
        "INTERROMPI\nTutto\n" + saveAs(cut) + "DEMOMURO\n#" + doorH + "\n*cancel*\n" + saveAs(closed) + "RIPRIAPER\n#" +
            doorH + "\n\n",
        in);
    // Cut at the door first, continuous across it once closed.
    EXPECT_EQ(on(cut, kPart).count(seg(0, 395, 200, 395)), 1u);
    const Segments whole = on(path("door_base_" + std::to_string(getpid())), kPart);
    EXPECT_EQ(on(closed, kPart), whole);
    // The object stays, on a private block of its demolition layers (3-D left out by the layer
    // groups), marked; the block it had is purged.
    const SavedObject c = savedObject(closed, doorH);
    ASSERT_TRUE(c.found);
    EXPECT_NE(c.block, block);
    EXPECT_EQ(c.layers, "X2DPORTE$0");
    EXPECT_NE(c.xdemol.find("1070, 1"), std::string::npos) << c.xdemol;
    EXPECT_FALSE(savedBlockExists(closed, block));
    // Restored: the mark is gone and the walls stay whole.
    const SavedObject r = savedObject(path("door_restored"), doorH);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.xdemol, "none");
    EXPECT_EQ(on(path("door_restored"), kPart), whole);
}

TEST(DemolitionThroughHost, HoleFromAProfileCutIntoTheWall)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    // A configuration folder of the test's own (with the wall types) first on the support path;
    // the profile a closed chain of four LINEs, 50 wide and 80 high; the hole placed by the
    // object engine on the inner face of the outer wall, 100 from its reference end.
    const std::string config = cadhost_test::scratchDir() + "/demol_hole_config";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    for (const auto& f : std::filesystem::directory_iterator(std::string(EDFX_SOURCE_DIR) + "/support")) {
        const std::string n = f.path().filename();
        if (n == "edfxDconfig.cfg" || f.path().extension() == ".mxt")
            std::filesystem::copy_file(f.path(), config + "/" + n);
    }
    cadhost_test::HostRun r = run("hole",
                                  house() + "LINE\n2000,0\n2050,0\n2050,80\n2000,80\n2000,0\n\nMFORO\n2025,0\n"
                                            "2000,0\n300,0\n100\n",
                                  "", {"--support", config});
    // This run's definition is gone again; nothing else was written there.
    for (const auto& f : std::filesystem::directory_iterator(config)) {
        const std::string n = f.path().filename();
        EXPECT_TRUE(n == "edfxDconfig.cfg" || f.path().extension() == ".mxt") << n;
    }
    EXPECT_EQ(r.out.find("non trovata"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Impossibile"), std::string::npos) << r.out;

    const char* code = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
problems = doc.audit()
if problems.errors: sys.exit("audit: " + str(problems.errors))
for e in doc.modelspace().query("INSERT"):
    x = e.get_xdata("EDFX5$_$PARAMETRI-") if e.has_xdata("EDFX5$_$PARAMETRI-") else []
    if not x: continue
    faces = [f for f in doc.blocks.get(e.dxf.name) if f.dxftype() == "3DFACE"]
    print(x[0].value, x[2].value, len(faces), e.dxf.layer)
)";
    dxfcheck::Run d = dxfcheck::python({"-c", code, path("hole")});
    ASSERT_TRUE(d.ok()) << d.err;
    // One opening object of class 11 naming the common temporary definition, with one side face
    // per side of the closed profile.
    EXPECT_EQ(d.out, std::string(kHoleDefinitionName) + " 11 4 EDFXAPERTURE$0\n") << r.out;
    // Both faces of the wall cut over the profile's width.
    const Segments ext = on(path("hole"), kExt);
    EXPECT_EQ(ext.count(seg(0, 0, 345, 0)), 1u);
    EXPECT_EQ(ext.count(seg(395, 0, 495, 0)), 1u);
    EXPECT_EQ(ext.count(seg(-30, -30, 345, -30)), 1u);
    EXPECT_EQ(ext.count(seg(395, -30, 1030, -30)), 1u);
}

TEST(DemolitionThroughHost, WallWithADoorDemolishedThenUndone)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    // The removal engine meets the door in the stretch and marks it instead of erasing it; the
    // faces it had cut go with the wall; the stretch is drawn again across the door's place.
    const DoorDrawing dd = doorDrawing();
    const std::string cut = path("wall_door_cut"), demolished = path("wall_door_demolished");
    run("wall_door_undone", "INTERROMPI\nTutto\n" + saveAs(cut) + "DEMOMURO\n100,395\n" + saveAs(demolished) + "U\n",
        dd.dxf);
    EXPECT_EQ(on(demolished, "X" + kPart), (Segments{seg(0, 395, 495, 395), seg(0, 405, 495, 405)}));
    Segments part = on(demolished, kPart);
    EXPECT_EQ(part.count(seg(495, 0, 495, 800)), 1u);
    for (const std::string& s : part) EXPECT_EQ(s.find(",395.000000 "), std::string::npos) << s;
    const SavedObject o = savedObject(demolished, dd.handle);
    ASSERT_TRUE(o.found) << "the door stays";
    EXPECT_EQ(o.layers, "X2DPORTE$0");
    EXPECT_NE(o.xdemol.find("1070, 1"), std::string::npos) << o.xdemol;
    // One undo gives the drawing back.
    EXPECT_TRUE(cadhost_test::savedDrawingPart(path("wall_door_undone")) == cadhost_test::savedDrawingPart(cut))
        << "U did not give the drawing back";
}
