// The picture menu of objects as a menu macro drives it, on the example house through the
// console host: the grid read from the command line, a picture chosen with @ lines, the object
// inserted into a wall; grids too large refused before any dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "house_run.h"
#include "object_edits_reader.h"
#include "parobj/picture_menu.h"

namespace {

TEST(PictureMenu, TheWindowFitsTheGridAndNeverGetsNarrowerThanItsButtons)
{
    struct Case {
        int rows, columns, width, height;
    };
    for (const Case& k : {Case{1, 1, 375, 218}, Case{1, 2, 492, 218}, Case{4, 5, 1200, 656}, Case{2, 1, 375, 364}}) {
        int w = 0, h = 0;
        CDlgMenuObj::windowSize(k.rows, k.columns, w, h);
        EXPECT_EQ(w, k.width) << k.rows << "x" << k.columns;
        EXPECT_EQ(h, k.height) << k.rows << "x" << k.columns;
    }
    EXPECT_EQ(CDlgMenuObj::pictureId(0), 101);
    EXPECT_EQ(CDlgMenuObj::pictureId(18), 119);
    EXPECT_EQ(CDlgMenuObj::pictureId(19), 121);
}

TEST(PictureMenu, TheSecondPictureChosenInsertsADoorIntoAWallOfTheHouse)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<objedits::Object> before = objedits::readObjects(houserun::houseDrawing());
    struct Case {
        const char* name;
        const char* dialog;
        int doors; // PORTA1A objects afterwards
    };
    const Case cases[] = {
        // A first click selects the picture (a second one would show it enlarged).
        {"menu_porta", "@click 102\n@show\n@click 6\n300,800\n100\n", 2},
        // Opened with the first picture selected: "&Inserire" at once takes the window.
        {"menu_finestra", "@click 6\n300,800\n100\n", 1},
        {"menu_annulla", "@click 102\n@cancel\n", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cadhost_test::HostRun run;
        const std::string dxf = houserun::runOn(
            k.name, std::string("CMD_EDF_S\n1\n2\nFINESTRA1\nPORTA1A\nFinestre e porte\n") + k.dialog,
            houserun::houseDrawing(), &run);
        EXPECT_EQ(run.out.find("non disponibile"), std::string::npos) << run.out;
        int audit = -1;
        const std::vector<objedits::Object> after = objedits::readObjects(dxf, &audit);
        EXPECT_EQ(audit, 0);
        int doors = 0, windows = 0;
        for (const objedits::Object& o : after) {
            doors += o.definition == "PORTA1A";
            windows += o.definition == "FINESTRA1";
        }
        EXPECT_EQ(doors, k.doors);
        EXPECT_EQ(after.size(), before.size() + (k.doors == 2 || std::string(k.name) == "menu_finestra" ? 1 : 0));
        if (std::string(k.name) == "menu_finestra") EXPECT_EQ(windows, 3);
        if (std::string(k.name) == "menu_porta") {
            EXPECT_NE(run.out.find("\"Finestre e porte\" (105)"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("102 picture \"IDB__PORTA1A\""), std::string::npos) << run.out;
        }
    }
}

TEST(PictureMenu, GridsOfMoreThanTwentyAndBrokenInputAreRefused)
{
    struct Case {
        const char* name;
        const char* script;
    };
    // 21 pictures; a non-number for the columns.
    for (const Case& k : {Case{"menu_21", "CMD_EDF_S\n3\n7\n"}, Case{"menu_colonne", "CMD_EDF_S\n2\nabc\n"}}) {
        SCOPED_TRACE(k.name);
        cadhost_test::HostRun run;
        houserun::runOn(k.name, k.script, houserun::houseDrawing(), &run, true);
        EXPECT_NE(run.out.find("Errore di sintassi nella funzione EDFS: CMD_EDF_S"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("(105)"), std::string::npos) << run.out;
    }
}

} // namespace
