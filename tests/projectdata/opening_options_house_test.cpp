// OPZAPER on the example house: its walls drawn with MURO, a library door and a window inserted
// through the insertion driver as a user answers it, then the doors' page applied to both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/entutil.h"
#include "host/commands.h"
#include "parobj/parobj_generate.h"
#include "projectdata/opening_options.h"
#include "projectdata/settings_objects.h"
#include "tests/parobj/house_fixture.h"
#include "tests/projectdata/opening_options_fixture.h"
#include "walls/faces/wall_drawing.h"

void cmdOPZAPER();

namespace {

class OpeningOptionsHouse : public HouseDrawing {
protected:
    OpeningOptionsHouse() : HouseDrawing({"APERTURE"}) {}
    // The handles of the openings of a definition.
    static std::vector<std::string> openingsOf(const char* definition)
    {
        std::vector<std::string> out;
        ads_name e{0, 0}, n;
        for (bool first = true; gcdbEntNext(first ? nullptr : e, n) == RTNORM; first = false) {
            e[0] = n[0];
            e[1] = n[1];
            OdRbList l(getEntityXdata(e, "EDFX5$_$PARAMETRI-"));
            const resbuf* a = findXdataApp(l.get(), "EDFX5$_$PARAMETRI-");
            if (a && a->rbnext && a->rbnext->restype == 1000 && std::string(a->rbnext->resval.rstring) == definition)
                out.push_back(opening_test::handleOf(e));
        }
        return out;
    }
};

TEST_F(OpeningOptionsHouse, DoorsPageOnALibraryDoorAndWindowInsertedIntoWalls)
{
    drawWalls();
    run({"INSOGGETTO", "PORTA1A", "200,0", "100", "INSOGGETTO", "FINESTRA1", "700,800", "100"});
    const auto doors = openingsOf("PORTA1A"), windows = openingsOf("FINESTRA1");
    ASSERT_EQ(doors.size(), 1u) << output();
    ASSERT_EQ(windows.size(), 1u) << output();
    ASSERT_EQ(opening_test::specialPairs(doors[0]).at(10006), 90.0);
    session->input().push("@page 3");
    session->input().push("@set 1542 45");
    session->input().push("@click 5");
    session->input().push("ALL");
    session->input().push("");
    cmdOPZAPER();
    EXPECT_NE(output().find("Aperture modificate: 1"), std::string::npos) << output();
    EXPECT_EQ(opening_test::specialPairs(doors[0]).at(10006), 45.0);
    EXPECT_EQ(opening_test::specialPairs(windows[0]).at(10006), 90.0);
}

} // namespace
