// A library door inserted by OGGETTO into a wall through the console host, then the host's
// ERASE of the door: its reactor gives the wall back its original faces. Each drawing saved by
// the host and read by ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"

namespace {

using savedlines::SavedLine;
using savedlines::seg;

// The search matches only at position 0, so a layer counts when its name begins with EDFX2DMURI,
// whatever suffix follows.
std::vector<SavedLine> wallFaces(const std::string& dxf)
{
    std::vector<SavedLine> v;
    for (const SavedLine& l : savedlines::savedLines(dxf))
        if (l.layer.rfind("EDFX2DMURI", 0) == 0) v.push_back(l);
    return v;
}

// The segment is compared both ways round, so the direction a face was drawn in does not matter.
// The pointer leads into v, which must outlive it; null means no such face.
const SavedLine* findFace(const std::vector<SavedLine>& v, double ax, double ay, double bx, double by)
{
    for (const SavedLine& l : v)
        if (seg(l.x1, l.y1, l.x2, l.y2) == seg(ax, ay, bx, by) || seg(l.x2, l.y2, l.x1, l.y1) == seg(ax, ay, bx, by))
            return &l;
    return nullptr;
}

// The handles of the drawing's object INSERTs.
std::vector<std::string> objectHandles(const std::string& dxf)
{
    // The reader script prints one handle per line, for INSERTs in model space carrying the
    // parameters xdata; other blocks are left out.
    const std::string reader = cadhost_test::scratchDir() + "/reactor_insert_handles.py";
    cadhost_test::writeFile(reader, "import sys, ezdxf\n"
                                    "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
                                    "    if e.dxftype() == 'INSERT' and e.has_xdata('EDFX5$_$PARAMETRI-'):\n"
                                    "        print(e.dxf.handle)\n");
    const dxfcheck::Run r = dxfcheck::python({reader, dxf});
    // A failed run is reported but does not stop the function, so callers still check how many
    // handles came back.
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<std::string> handles;
    std::string h;
    // A handle is stored when its newline arrives, and empty lines are skipped: "2A\n2B\n" gives
    // two handles.
    for (char c : r.out) {
        if (c != '\n') {
            h += c;
        } else if (!h.empty()) {
            handles.push_back(h);
            h.clear();
        }
    }
    return handles;
}

// The drawings form a chain: the walls alone, then those walls with the door, and from that one a
// separate result for each case.
TEST(LibraryDoorReactor, ErasingADoorInsertedByOggettoRejoinsTheWall)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string base = cadhost_test::runWithOpeningLibrary("reactor_insert_base",
                                        "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n"
                                        "@click 1072\n0,0\n600,0\n600,400\n0,400\nChiusura\n",
                                        "");
    // The vector has to live to the end of the test, because inner and outer point into it and are
    // compared in the loop.
    const std::vector<SavedLine> before = wallFaces(base);
    const SavedLine* inner = findFace(before, 0, 0, 600, 0);
    const SavedLine* outer = findFace(before, -30, -30, 630, -30);
    ASSERT_TRUE(inner && outer);

    // The door of 80 with its jamb typed 100 from the wall's end at x = 0: both faces cut at
    // x = 100 and 180.
    const std::string withDoor = cadhost_test::runWithOpeningLibrary("reactor_insert_door", "OGGETTO\nPORTA1A\n200,0\n100\n", base);
    const std::vector<SavedLine> cut = wallFaces(withDoor);
    ASSERT_EQ(cut.size(), before.size() + 2);
    EXPECT_EQ(findFace(cut, 0, 0, 600, 0), nullptr);
    // The first element is spelled as a tuple so that the plain braces after it take the same
    // type. The outer pieces start at -30 and end at 630, but their cut ends share x = 100 and 180
    // with the inner ones.
    for (const auto& [ax, ay, bx, by] : {std::tuple{0., 0., 100., 0.}, {180., 0., 600., 0.},
                                         {-30., -30., 100., -30.}, {180., -30., 630., -30.}})
        EXPECT_NE(findFace(cut, ax, ay, bx, by), nullptr) << ax << "," << ay << " " << bx << "," << by;
    const std::vector<std::string> handles = objectHandles(withDoor);
    // The scripts below use handles[0], so the test stops here unless exactly one object was
    // found.
    ASSERT_EQ(handles.size(), 1u);

    struct Case {
        const char* what;
        std::string script;
        bool rejoined;
    };
    // U takes back the erase together with its repair, so the door returns and the faces are in
    // pieces again.
    const Case cases[] = {
        {"ERASE", "ERASE\n#" + handles[0] + "\n\n", true},
        {"ERASE and U", "ERASE\n#" + handles[0] + "\n\nU\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // k is a reference into the array, so the subtraction gives its index, 0 or 1, and each
        // case saves under its own name.
        const std::string dxf = cadhost_test::runWithOpeningLibrary("reactor_insert_" + std::to_string(&k - cases), k.script, withDoor);
        const std::vector<SavedLine> after = wallFaces(dxf);
        EXPECT_EQ(objectHandles(dxf).size(), k.rejoined ? 0u : 1u);
        if (!k.rejoined) {
            EXPECT_EQ(after.size(), cut.size());
            EXPECT_EQ(findFace(after, 0, 0, 600, 0), nullptr);
            continue;
        }
        // The original faces again, each with its layer and every application's xdata.
        EXPECT_EQ(after.size(), before.size());
        // The rejoined faces are compared with those of the drawing that never had a door, so data
        // lost in either the cut or the repair would show.
        const SavedLine* i2 = findFace(after, 0, 0, 600, 0);
        const SavedLine* o2 = findFace(after, -30, -30, 630, -30);
        ASSERT_TRUE(i2 && o2);
        EXPECT_EQ(i2->xdata, inner->xdata);
        EXPECT_EQ(o2->xdata, outer->xdata);
        EXPECT_EQ(i2->layer, inner->layer);
        EXPECT_EQ(o2->layer, outer->layer);
    }
}

} // namespace
