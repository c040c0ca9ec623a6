// DEMOMURO and RIPRIAPER through the console host on a door of the object library inserted by
// OGGETTO into the example house's short partition: the door demolished with its wall, or
// closed by itself, then restored. The restored door's block is the one the library gave the
// door when it was inserted, the demolished copy is purged, and the restore leaves every wall
// line as the demolition left it. Each drawing saved by the host and read by ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"

namespace {

const std::filesystem::path kSource = std::filesystem::path(EDFX_SOURCE_DIR);

using cadhost_test::runWithOpeningLibrary;

// The object INSERT of the drawing: its handle, block, demolition mark, and its block's entities
// one a line (kind, layer, geometry rounded to 1e-6), in the block's order; then every block
// name of the drawing.
struct SavedDoor {
    std::string handle, block, mark;
    std::vector<std::string> content;
    std::set<std::string> blocks;
};

SavedDoor savedDoor(const std::string& dxf)
{
    const char* code = R"PY(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
problems = doc.audit()
if problems.errors: sys.exit("audit: " + str(problems.errors))
def r(v):
    if isinstance(v, float): return "%.6f" % (v + 0.0)
    if hasattr(v, "x"): return "(%s)" % ",".join("%.6f" % (c + 0.0) for c in v)
    return str(v)
objs = [e for e in doc.modelspace().query("INSERT") if e.has_xdata("EDFX5$_$PARAMETRI-")]
if len(objs) != 1: sys.exit("objects: %d" % len(objs))
e = objs[0]
print(e.dxf.handle)
print(e.dxf.name)
print(e.get_xdata("EDFX6$_$XDEMOL-") if e.has_xdata("EDFX6$_$XDEMOL-") else "none")
for s in doc.blocks.get(e.dxf.name):
    a = s.dxfattribs()
    for k in ("handle", "owner"): a.pop(k, None)
    extra = ""
    if s.dxftype() == "LWPOLYLINE": extra = " ".join(r(c) for p in s.get_points() for c in p)
    if s.dxftype() == "POLYLINE": extra = " ".join(r(v.dxf.location) + r(v.dxf.get("vtx1", 0)) for v in s.vertices)
    print("E", s.dxftype(), " ".join("%s=%s" % (k, r(v)) for k, v in sorted(a.items())), extra)
for b in doc.blocks: print("B", b.name)
)PY";
    dxfcheck::Run run = dxfcheck::python({"-c", code, dxf});
    EXPECT_TRUE(run.ok()) << run.err;
    SavedDoor d;
    std::istringstream in(run.out);
    std::getline(in, d.handle);
    std::getline(in, d.block);
    std::getline(in, d.mark);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("E ", 0) == 0) d.content.push_back(line.substr(2));
        if (line.rfind("B ", 0) == 0) d.blocks.insert(line.substr(2));
    }
    return d;
}

std::multiset<std::string> wallLines(const std::string& dxf)
{
    std::multiset<std::string> v;
    for (const savedlines::SavedLine& l : savedlines::savedLines(dxf))
        if (l.layer.find("MURI") != std::string::npos || l.layer.find("TRAMEZZI") != std::string::npos)
            v.insert(l.layer + " " + savedlines::seg(l.x1, l.y1, l.x2, l.y2) + " " + l.xdata);
    return v;
}

int countStarting(const std::vector<std::string>& content, const std::string& text)
{
    int n = 0;
    for (const std::string& c : content) n += c.find(text) != std::string::npos;
    return n;
}

TEST(DemolitionOfALibraryDoorThroughHost, RestoredDoorIsRebuiltAsTheLibraryMakesIt)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    // PORTA1A 100 from the end of the short partition (faces at y 395 and 405).
    const std::string house = testfiles::exampleScript("casa_muri.scr");
    const std::string fresh = runWithOpeningLibrary("demol_lib_fresh", house + "OGGETTO\nPORTA1A\n200,395\n100\n", "");
    const SavedDoor inserted = savedDoor(fresh);
    ASSERT_FALSE(inserted.content.empty());
    ASSERT_EQ(inserted.mark, "none");
    ASSERT_GT(countStarting(inserted.content, "layer=3D"), 0) << "the library door has 3-D parts";

    struct Case {
        const char* name;
        std::string pick; // DEMOMURO's answers
    };
    const Case cases[] = {
        {"demol_lib_wall", "DEMOMURO\n50,395\n"},                            // the partition with its door
        {"demol_lib_door", "DEMOMURO\n#" + inserted.handle + "\n*cancel*\n"}, // the door closed by itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string demolished = runWithOpeningLibrary(std::string(c.name) + "_x", c.pick, fresh);
        const SavedDoor marked = savedDoor(demolished);
        ASSERT_EQ(marked.handle, inserted.handle);
        EXPECT_NE(marked.mark.find("1070, 1"), std::string::npos) << marked.mark;
        EXPECT_NE(marked.block, inserted.block);
        EXPECT_EQ(marked.blocks.count(inserted.block), 0u) << "the block it had is purged";
        EXPECT_EQ(countStarting(marked.content, "layer=3D"), 0);
        EXPECT_EQ(countStarting(marked.content, "layer=X"), static_cast<int>(marked.content.size()));
        EXPECT_NE(wallLines(demolished), wallLines(fresh));

        const std::string restored =
            runWithOpeningLibrary(std::string(c.name) + "_r", "RIPRIAPER\n#" + inserted.handle + "\n\n", demolished);
        const SavedDoor back = savedDoor(restored);
        EXPECT_EQ(back.handle, inserted.handle);
        EXPECT_EQ(back.mark, "none");
        EXPECT_NE(back.block, marked.block);
        EXPECT_EQ(back.blocks.count(marked.block), 0u) << "the demolished copy is purged";
        EXPECT_EQ(back.content, inserted.content);
        EXPECT_EQ(back.blocks.size(), inserted.blocks.size());
        // The restore rebuilds the object only: the walls stay as the demolition left them.
        EXPECT_EQ(wallLines(restored), wallLines(demolished));
    }
}

} // namespace
