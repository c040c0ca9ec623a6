// EDFAUDIT through the console host on a drawing with wall lines, arcs, functional lines and a
// parametric object off their storey's level, and with overlapping wall lines and arcs: each
// kind repaired and reported, the union of the covered lengths kept exactly; a user break
// reports what was done; storey names switched off move nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "common/geom.h"
#include "dxf/OdDxf.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/projectdata/host_script_drawing.h"

namespace {

using pdtest::Groups;

const char* const kEntities =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "f = lambda v: '%g' % (round(v, 6) + 0.0)\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'LINE':\n"
    "        a, b = sorted([tuple(e.dxf.start), tuple(e.dxf.end)])\n"
    "        print(' '.join(['LINE', e.dxf.layer] + [f(c) for c in a + b]))\n"
    "    elif t == 'ARC':\n"
    "        print(' '.join(['ARC', e.dxf.layer] + [f(c) for c in e.dxf.center] +\n"
    "              [f(e.dxf.radius), f(e.dxf.start_angle), f(e.dxf.end_angle)]))\n"
    "    elif t == 'INSERT':\n"
    "        print(' '.join(['INSERT', e.dxf.layer, f(e.dxf.insert[2])]))\n";

void line(const char* layer, double x1, double y1, double z1, double x2, double y2, double z2,
          bool identified = false)
{
    Groups g;
    g.text(0, "LINE").text(8, layer).point(10, x1, y1, z1).point(11, x2, y2, z2);
    if (identified) g.xdata().text(1001, "EDFX13CAD$_$RECTANGLINE-").text(1000, "M1");
    g.make();
}

void arc(const char* layer, double cx, double cy, double cz, double r, double a1, double a2)
{
    Groups g;
    g.text(0, "ARC").text(8, layer).point(10, cx, cy, cz).real(40, r).real(50, a1 * gPi / 180).real(51, a2 * gPi / 180);
    g.make();
}

class Audit : public HostScriptDrawing {
protected:
    void SetUp() override
    {
        HostScriptDrawing::SetUp();
        SetUpScratch("audit_");
        if (IsSkipped()) return;
        setSetupReal(kSetupSFTMTCM, 1.0);
        pdtest::makeLayers("EDFX2DMURI$300,EDFX2DMURI$0,EDFX2DLFUN$300,EDFXOGGETTI$300,ALTRO");
        pdtest::registerApp("EDFX13CAD$_$RECTANGLINE-");
        pdtest::makeEmptyBlock("OGGETTO");
        const char* w = "EDFX2DMURI$300";
        line(w, 0, 0, 300, 100, 0, 300);        // overlapping pair: one line 0-150
        line(w, 50, 0, 300, 150, 0, 300);
        line(w, 200, 50, 300, 300, 50, 300);    // touching: two lines
        line(w, 300, 50, 300, 400, 50, 300);
        for (int i = 0; i < 3; ++i) line(w, 500, 100, 300, 600, 100, 300); // three copies: one
        line(w, 0, 300, 300, 100, 300, 300);    // a chain whose third line lies inside the first two
        line(w, 150, 300, 300, 50, 300, 300);
        line(w, 0, 300, 300, 120, 300, 300);
        line(w, 1000, 500, 0, 1100, 500, 0);    // off its level
        line(w, 0, 200, 300, 100, 200, 300, true); // identified copies are never merged
        line(w, 0, 200, 300, 100, 200, 300, true);
        line("EDFX2DMURI$0", 0, 0, 0, 100, 0, 0);  // another storey: not merged with 300
        line("ALTRO", 0, 0, 300, 100, 0, 300);
        arc(w, 1000, 1000, 300, 100, 0, 90);
        arc(w, 1000, 1000, 300, 100, 45, 135);
        arc(w, 3000, 0, 300, 40, 300, 30);     // across 0 degrees
        arc(w, 3000, 0, 300, 40, 0, 60);
        arc(w, 3000, 0, 300, 40, 90, 120);     // same circle, apart: stays
        arc(w, 2000, 0, 0, 50, 0, 180);        // off its level
        line("EDFX2DLFUN$300", 0, -50, 0, 100, -50, 300); // functional line off its level
        line("EDFX2DLFUN$300", 0, -100, 300, 100, -100, 300);
        line("EDFX2DLFUN$300", 50, -100, 300, 150, -100, 300);
        pdtest::makeParametricInsert("TMS_ARREDO", "EDFXOGGETTI$300", 10, 10, 290, 0, {});
    }
    std::string save()
    {
        const std::string f = dir + "/audit.dxf";
        EXPECT_EQ(odDxfWriteFile(db.get(), f), eOk);
        return f;
    }
    // The saved drawing's entities after the script, one text line each.
    std::multiset<std::string> run(const std::string& drawing, const std::string& script, std::string& out)
    {
        std::multiset<std::string> m;
        std::istringstream in(runScript(drawing, script, kEntities, &out));
        for (std::string l; std::getline(in, l);) m.insert(l);
        return m;
    }
};

TEST_F(Audit, RepairsEveryKindAndReportsIt)
{
    std::string out;
    const std::multiset<std::string> e = run(save(), "EDFAUDIT\n@ok\n", out);
    const std::multiset<std::string> expected = {
        "LINE EDFX2DMURI$300 0 0 300 150 0 300",
        "LINE EDFX2DMURI$300 200 50 300 300 50 300",
        "LINE EDFX2DMURI$300 300 50 300 400 50 300",
        "LINE EDFX2DMURI$300 500 100 300 600 100 300",
        "LINE EDFX2DMURI$300 0 300 300 150 300 300",
        "LINE EDFX2DMURI$300 1000 500 300 1100 500 300",
        "LINE EDFX2DMURI$300 0 200 300 100 200 300",
        "LINE EDFX2DMURI$300 0 200 300 100 200 300",
        "LINE EDFX2DMURI$0 0 0 0 100 0 0",
        "LINE ALTRO 0 0 300 100 0 300",
        "ARC EDFX2DMURI$300 1000 1000 300 100 0 135",
        "ARC EDFX2DMURI$300 2000 0 300 50 0 180",
        "ARC EDFX2DMURI$300 3000 0 300 40 300 60",
        "ARC EDFX2DMURI$300 3000 0 300 40 90 120",
        "LINE EDFX2DLFUN$300 0 -50 300 100 -50 300",
        "LINE EDFX2DLFUN$300 0 -100 300 150 -100 300",
        "INSERT EDFXOGGETTI$300 300",
    };
    EXPECT_EQ(e, expected) << out;
    const char* const reports[] = {
        "\nCorrette 1 linee funzionali che non erano sulla quota pavimento corretta",
        "\nCorrette 1 linee funzionali sovrapposte",
        "\nCorrette 2 linee/archi muri che non erano sulla quota pavimento corretta",
        "\nCorrette 7 linee/archi muri sovrapposte",
        "\nCorretti 1 oggetti parametrici che non erano sulla quota pavimento corretta",
    };
    std::size_t at = 0;
    for (const char* r : reports) {
        const std::size_t found = out.find(r, at);
        EXPECT_NE(found, std::string::npos) << r << "\n" << out;
        if (found != std::string::npos) at = found;
    }
    // The progress meters, as a script run prints them.
    for (const char* label : {"Quota pavimento linee funzionali 0/20", "Linee funzionali sovrapposte 0/100",
                              "Quota pavimento linee muri 0/20", "Quota pavimento archi muri 0/20",
                              "Linee sovrapposte 0/100", "Archi sovrapposti 0/100", "Quota pavimento oggetti 0/50"})
        EXPECT_NE(out.find(std::string("[barra di stato] ") + label), std::string::npos) << label << "\n" << out;
}

TEST_F(Audit, NothingCheckedNothingFound)
{
    std::string out;
    const std::string drawing = save();
    run(drawing, "EDFAUDIT\n@check 1007 0\n@check 1008 0\n@check 1009 0\n@check 1011 0\n@check 1012 0\n@ok\n", out);
    EXPECT_NE(out.find("\nNon sono stati rilevati errori"), std::string::npos) << out;
    // Cancelled: nothing at all.
    std::multiset<std::string> e = run(drawing, "EDFAUDIT\n@cancel\n", out);
    EXPECT_EQ(out.find("Non sono stati rilevati errori"), std::string::npos) << out;
    EXPECT_EQ(e.count("INSERT EDFXOGGETTI$300 290"), 1u);
}

TEST_F(Audit, UserBreakReportsWhatWasDone)
{
    std::string out;
    // The break comes while the wall lines are checked for their level: the functional line
    // was moved already, the parametric object is never reached.
    std::multiset<std::string> e = run(save(), "USRBRK\n30\nEDFAUDIT\n@ok\n", out);
    EXPECT_NE(out.find("\nCorrette 1 linee funzionali che non erano sulla quota pavimento corretta"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("oggetti parametrici"), std::string::npos) << out;
    EXPECT_EQ(e.count("INSERT EDFXOGGETTI$300 290"), 1u);
    EXPECT_EQ(e.count("LINE EDFX2DLFUN$300 0 -50 300 100 -50 300"), 1u);
}

TEST_F(Audit, StoreyNamesSwitchedOffMoveNoObject)
{
    setSetupShort(kSetupEDFXLAYERQP, 1);
    std::string out;
    std::multiset<std::string> e = run(save(), "EDFAUDIT\n@ok\n", out);
    // Nothing moved to z 0; the overlaps are still merged.
    EXPECT_EQ(e.count("INSERT EDFXOGGETTI$300 290"), 1u) << out;
    EXPECT_EQ(e.count("LINE EDFX2DLFUN$300 0 -50 0 100 -50 300"), 1u) << out;
    EXPECT_EQ(e.count("LINE EDFX2DMURI$300 1000 500 0 1100 500 0"), 1u) << out;
    EXPECT_EQ(out.find("quota pavimento corretta"), std::string::npos) << out;
    EXPECT_NE(out.find("\nCorrette 7 linee/archi muri sovrapposte"), std::string::npos) << out;
}

} // namespace
