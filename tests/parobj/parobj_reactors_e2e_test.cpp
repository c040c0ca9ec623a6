// The object reactors through the console host: a door erased, exploded, rotated or stretched
// by the host's own commands, and the walls of the saved drawing read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "projectdata/wallutil.h"
#include "db/OdDbDatabase.h"
#include "parobj_reactors_fixture.h"
#include "dxf/OdDxf.h"
#include "frame/command_table.h"
#include "frame/reactors.h"
#include "host/commands.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_reactors.h"
#include "parobj/varsection.h"
#include "roofs/falda_openings.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/wall_host_run.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/edits/wall_removal.h"

namespace {

using namespace reactortest;

// Through the console host: the drawing saved after the command and read by ezdxf.
TEST_F(DoorMaker, ThroughTheHostErasingTheDoorGivesBackTheOriginalLines)
{
    using wallhost_test::SavedLine;
    // The host draws the starting walls itself, so the faces and xdata used as the reference are
    // what its wall command writes, not hand-made lines.
    const std::string base = wallhost_test::runAndSave(
                                 "react_base", std::string(wallhost_test::kOuterWall30) +
                                                   "0,0\n600,0\n600,400\n0,400\nChiusura\n")
                                 .dxf;
    const std::vector<SavedLine> before = wallhost_test::savedLines(base, "EDFX2DMURI");
    // Both segments go through seg, which rounds to whole units and puts the smaller end first, so
    // a line drawn from 600,0 to 0,0 matches too. The result points into the vector passed in, or
    // is null when no line matches.
    auto find = [](const std::vector<SavedLine>& v, double ax, double ay, double bx, double by) -> const SavedLine* {
        for (const SavedLine& l : v)
            if (seg(l.x1, l.y1, l.x2, l.y2) == seg(ax, ay, bx, by)) return &l;
        return nullptr;
    };
    // With a thickness of 30 the outer face overshoots the inner one by 30 at each corner: 0..600
    // becomes -30..630.
    const SavedLine* inner = find(before, 0, 0, 600, 0);
    const SavedLine* outer = find(before, -30, -30, 630, -30);
    ASSERT_TRUE(inner && outer);

    savedlines::openSavedDrawing(base);
    gchSetSupportPath(dir.string());
    ads_name door;
    // The jambs at 260 and 350 make a door 90 wide, and makeDoor also cuts both faces there.
    makeDoor(260, 350, door);
    const std::string handle = handleOf(door);
    const std::string withDoor = wallhost_test::saveOpened("react_door");
    const std::vector<SavedLine> cut = wallhost_test::savedLines(withDoor, "EDFX2DMURI");
    // Each of the two faces is split into two pieces, hence two lines more than before.
    ASSERT_EQ(cut.size(), before.size() + 2);
    ASSERT_EQ(find(cut, 0, 0, 600, 0), nullptr);

    struct Case {
        const char* what;
        const char* file;
        std::string script;
        bool rejoined;
    };
    // The empty line in each script ends the selection. ROTATE turns the door by 180 degrees about
    // 305,0, the middle of 260..350, so its ends swap places and it still fills the cut.
    const Case cases[] = {
        {"ERASE", "react_erase", "ERASE\n#" + handle + "\n\n", true},
        {"_ERASE", "react_uerase", "_ERASE\n#" + handle + "\n\n", true},
        {"EXPLODE", "react_explode", "EXPLODE\n#" + handle + "\n\n", true},
        {"ROTATE", "react_rotate", "ROTATE\n#" + handle + "\n\n305,0\n180\n", false},
        {"STRETCH", "react_stretch", "STRETCH\nC\n300,-10\n310,10\n\n0,0\n10,0\n", false},
        {"ERASE and U", "react_undo", "ERASE\n#" + handle + "\n\nU\n", false},
    };
    for (const Case& k : cases) {
        // Every case starts again from the saved drawing with the door, so no case sees the result
        // of another and the handle stays the same.
        const wallhost_test::HostResult r = wallhost_test::runAndSave(k.file, k.script, withDoor);
        const std::vector<SavedLine> after = wallhost_test::savedLines(r.dxf, "EDFX2DMURI");
        EXPECT_EQ(after.size(), k.rejoined ? before.size() : cut.size()) << k.what << r.out;
        const SavedLine* i2 = find(after, 0, 0, 600, 0);
        const SavedLine* o2 = find(after, -30, -30, 630, -30);
        if (!k.rejoined) {
            // Either whole face alone would mean a repair had run. The loop must go on here, since
            // both pointers are null when the cut is kept.
            EXPECT_FALSE(i2 || o2) << k.what;
            continue;
        }
        // The original faces again, with every application's xdata they had.
        ASSERT_TRUE(i2 && o2) << k.what << r.out;
        EXPECT_EQ(i2->xdata, inner->xdata) << k.what;
        EXPECT_EQ(o2->xdata, outer->xdata) << k.what;
        EXPECT_EQ(i2->layer, inner->layer) << k.what;
    }
}

} // namespace
