// Parameter values copied from the example house's door to its two windows through the console
// host: the chosen width makes both windows again, narrower, and their walls are cut anew; what
// is not chosen stays the windows' own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "house_expected.h"
#include "house_run.h"
#include "object_edits_reader.h"
#include "parobj/copy_parameters.h"

namespace {

using objedits::Object;

TEST(CopyParameters, DescriptionsMatchWithOrWithoutTheirColon)
{
    EXPECT_EQ(parameterMatchText("Superficie ventilante:"), "Superficie ventilante");
    EXPECT_EQ(parameterMatchText("Larghezza"), "Larghezza");
    EXPECT_EQ(parameterMatchText("::"), ":");
    EXPECT_EQ(parameterMatchText(""), "");
}

TEST(CopyParameters, TheDoorsWidthGoesToBothWindowsAndTheirWallsAreCutAgain)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string house = houserun::houseDrawing();
    const std::vector<Object> before = objedits::readObjects(house);
    const Object* door = objedits::byDefinition(before, "PORTA1A");
    const Object* w1 = objedits::byDefinition(before, "FINESTRA1", 0);
    const Object* w2 = objedits::byDefinition(before, "FINESTRA1", 1);
    ASSERT_TRUE(door && w1 && w2);
    ASSERT_EQ(w1->parameters.at(38), "100.0000");
    ASSERT_EQ(door->parameters.at(38), "80.0000");

    const std::string ext = "EDFX2DMURIEST$0";
    struct Case {
        const char* name;
        const char* dialog;
        bool targets;       // the objects asked for
        const char* width;  // of both windows afterwards
        bool regenerated;   // new blocks
        std::vector<std::string> lines; // wall faces that must be there
    };
    const Case cases[] = {
        {"aprop_larghezza", "@select 1232 Larghezza\n@ok\n", true, "80.0000", true,
         {"LINE " + ext + " 685,800 1000,800", "LINE " + ext + " 1000,230 1000,800"}},
        // Every line ticked, then none: OK makes the windows again with their own values.
        {"aprop_nessuno", "@click 1233\n@click 1234\n@ok\n", true, "100.0000", true,
         {"LINE " + ext + " 705,800 1000,800", "LINE " + ext + " 1000,250 1000,800"}},
        {"aprop_annulla", "@select 1232 Larghezza\n@cancel\n", false, "100.0000", false,
         {"LINE " + ext + " 705,800 1000,800"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A wall line first: no parametric object, asked again.
        std::string script = "APROP\n0,600\n#" + door->handle + "\n" + k.dialog;
        if (k.targets) script += "#" + w1->handle + "\n#" + w2->handle + "\n\n";
        cadhost_test::HostRun run;
        const std::string dxf = houserun::runOn(k.name, script, house, &run);
        EXPECT_NE(run.out.find("Entità non è un oggetto parametrico"), std::string::npos) << run.out;
        int audit = -1;
        const std::vector<Object> after = objedits::readObjects(dxf, &audit);
        EXPECT_EQ(audit, 0);
        ASSERT_EQ(after.size(), before.size());
        for (const Object* w : {w1, w2}) {
            const Object* a = objedits::byDefinition(after, "FINESTRA1", w == w1 ? 0 : 1);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->parameters.at(38), k.width);
            EXPECT_EQ(a->parameters.at(37), w->parameters.at(37)); // the height is not handed over
            EXPECT_EQ(a->block != w->block, k.regenerated);
        }
        EXPECT_EQ(objedits::byDefinition(after, "PORTA1A")->block, door->block);
        std::string error;
        const std::multiset<std::string> walls = house::readBack(dxf, cadhost_test::scratchDir(), error);
        ASSERT_TRUE(error.empty()) << error;
        for (const std::string& l : k.lines) EXPECT_EQ(walls.count(l), 1u) << l;
    }
}

} // namespace
