// OPZAPER through the console host on doors and windows made in the test: the sheet filled from
// the script, the openings chosen, the saved drawing's special parameters read back by ezdxf.
#include <gtest/gtest.h>

#include <string>

#include "dxf/OdDxf.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/host_script_drawing.h"
#include "tests/projectdata/opening_options_fixture.h"

namespace {

using namespace opening_test;

// One line per INSERT: its x, then the option pairs that differ from the drawing's defaults
// (sorted), or "-" for none; and the line "TAIL x" when the text after the pairs is lost.
const char* const kReadBack =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "defaults = {11659: 2.5, 11658: 4, 11657: 5, 11656: 1.5, 11655: 6, 10006: 90, 11813: 8, 11812: 4,\n"
    "            11811: 15, 11648: 0.7, 11647: 6, 11646: 6, 11645: 5.5, 10004: 0, 11802: 4, 11801: 5,\n"
    "            11638: 0.7, 11637: 5.5, 11636: 6, 11635: 5, 11634: 1, 10001: 0, 10002: 0, 10003: 0,\n"
    "            10005: 0, 19: 12.5}\n"
    "for e in doc.modelspace().query('INSERT'):\n"
    "    x = int(round(e.dxf.insert[0]))\n"
    "    if not e.has_xdata('EDFX5$_$PARASPEC-'):\n"
    "        print(x, 'none'); continue\n"
    "    items = list(e.get_xdata('EDFX5$_$PARASPEC-'))\n"
    "    changed = []\n"
    "    k = 0\n"
    "    while k + 1 < len(items) and items[k][0] == 1070:\n"
    "        n, v = items[k][1], items[k + 1][1]\n"
    "        if defaults.get(n) != v: changed.append('%d=%g' % (n, v))\n"
    "        k += 2\n"
    "    if items[k:] != [(1000, 'coda')]: print('TAIL', x)\n"
    "    print(x, ' '.join(sorted(changed)) or '-')\n";

class OpeningOptionsThroughTheHost : public HostScriptDrawing {
protected:
    void SetUp() override
    {
        HostScriptDrawing::SetUp();
        SetUpScratch("opzaper_");
        if (IsSkipped()) return;
        for (Opening o : {Opening::Door, Opening::Window, Opening::FrenchWindow, Opening::Generic, Opening::Furniture})
            ASSERT_FALSE(makeOpening(o).empty());
        drawing = dir + "/aperture.dxf";
        ASSERT_EQ(odDxfWriteFile(db.get(), drawing), eOk);
    }
    std::string drawing;
};

// x of each kind: door 0, window 100, french window 200, generic opening 300, furniture 400.
TEST_F(OpeningOptionsThroughTheHost, EachPageOnItsOwnOpenings)
{
    struct Case {
        const char* script;
        const char* expected;
        const char* said = "";
    };
    const Case cases[] = {
        // "Applica" on "Porte": the doors' page variables only.
        {"OPZAPER\n@page 3\n@set 1542 45\n@set 1563 3\n@click 5\nALL\n\n",
         "0 10006=45 11659=3\n100 -\n200 -\n300 -\n400 -\n", "Aperture modificate: 1"},
        // "Salva e Applica" on "Finestre", outline box ticked: windows only, not french windows.
        {"OPZAPER\n@page 1\n@set 1551 7.5\n@check 1139 1\n@click 4\nALL\n\n",
         "0 -\n100 11634=0 11637=7.5\n200 -\n300 -\n400 -\n"},
        // "Applica" on "Porte finestre".
        {"OPZAPER\n@page 2\n@set 1559 12\n@check 1139 0\n@click 5\nALL\n\n",
         "0 -\n100 -\n200 10004=1 11813=12\n300 -\n400 -\n"},
        // "Applica" on "Comuni": every opening, the furniture passed over.
        {"OPZAPER\n@page 0\n@check 1138 0\n@check 1140 0\n@click 5\nALL\n\n",
         "0 10001=1 10003=1\n100 10001=1 10003=1\n200 10001=1 10003=1\n300 10001=1 10003=1\n400 -\n",
         "Aperture modificate: 4"},
        // Annulla, and Escape at the third opening: nothing changes.
        {"OPZAPER\n@page 3\n@set 1542 45\n@cancel\n", "0 -\n100 -\n200 -\n300 -\n400 -\n"},
        {"USRBRK\n3\nOPZAPER\n@page 0\n@check 1138 0\n@click 5\nALL\n\n", "0 -\n100 -\n200 -\n300 -\n400 -\n",
         "Modifica delle opzioni interrotta: le aperture restano come erano."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string out;
        EXPECT_EQ(runScript(drawing, c.script, kReadBack, &out), c.expected) << out;
        EXPECT_EQ(out.find("non disponibile"), std::string::npos) << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
    }
}

// The sheet opens on the page last saved or applied from, for the rest of the session; it has
// its own buttons.
TEST_F(OpeningOptionsThroughTheHost, TheSheetOpensOnTheLastPage)
{
    std::string out;
    runScript(drawing, "OPZAPER\n@show\n@page 2\n@click 6\nOPZAPER\n@show\n@page 3\n@cancel\nOPZAPER\n@show\n@cancel\n",
              kReadBack, &out);
    EXPECT_TRUE(cadhost_test::inOrder(out, {"page \"Comuni\"", "page \"Porte finestre\"", "page \"Porte finestre\""}))
        << out;
    EXPECT_EQ(out.find("page \"Porte\""), std::string::npos) << out;
    // The sheet's own buttons in place of OK and Apply.
    EXPECT_TRUE(cadhost_test::inOrder(
        out, {"2 button \"Annulla\"", "5 button \"Applica\"", "6 button \"Salva\"", "4 button \"Salva e Applica\""}))
        << out;
    EXPECT_EQ(out.find("button \"OK\""), std::string::npos) << out;
    EXPECT_EQ(out.find("button \"&Applica\""), std::string::npos) << out;
}

} // namespace
