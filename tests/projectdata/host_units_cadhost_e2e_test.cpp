// The drawing unit and the print scale as other programs see them: $INSUNITS and the model
// layout's plot scale follow the module's settings from the new drawing on, through a change of
// unit and of print scale; read back by ezdxf, and the host's plot measured on paper.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

const char* kReadBack = "import sys, ezdxf\n"
                        "d = ezdxf.readfile(sys.argv[1])\n"
                        "l = d.modelspace().dxf_layout.dxf\n"
                        "print(d.header['$INSUNITS'], '%g %g' % (l.scale_numerator, l.scale_denominator),\n"
                        "      'standard' if l.plot_layout_flags & 16 else 'own', l.plot_paper_units)\n";

} // namespace

TEST(HostUnitsThroughTheHost, InsunitsAndThePlotScaleFollowTheUnitAndThePrintScale)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    struct Case {
        const char* name;
        const char* lines;   // after a line 1000 units long
        const char* header;  // INSUNITS, paper mm for drawing units, the scale the layout's own, mm
        const char* measure; // the line on paper, its width
    };
    const Case cases[] = {
        // A new drawing: centimetres at the default 1:50.
        {"unita_nuovo", "", "5 1 5 own 1", "0 polyline 200 0.25"},
        // 1:100 chosen in FSCALA: the wall of 10 m measures 100 mm.
        {"unita_fscala", "FSCALA\n@select 1047 100\n@ok\n", "5 1 10 own 1", "0 polyline 100 0.25"},
        // Metres through the preferences: the same 1:50, the line now 1000 m long.
        {"unita_metri", "EDFPREF\n@page 3\n@set 1016 0.01\n@apply\n@ok\n", "6 1 0.05 own 1", "0 polyline 20000 0.25"},
        // Millimetres set by name.
        {"unita_mm", "(edfxsetvar \"SFTMTCM\" 10.0)\n", "4 1 50 own 1", "0 polyline 20 0.25"},
    };
    for (const Case& c : cases) {
        const std::string dir = cadhost_test::scratchDir();
        const std::string dxf = dir + "/" + c.name + ".dxf", svg = dir + "/" + c.name + ".svg";
        std::filesystem::remove(dxf);
        HostRun r = cadhost_test::runModuleScript(c.name, std::string("LINE\n0,0\n1000,0\n\n") + c.lines,
                                                  {"--save", dxf, "--svg", svg});
        ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
        const std::string py = dir + "/" + c.name + ".py";
        cadhost_test::writeFile(py, kReadBack);
        dxfcheck::Run back = dxfcheck::run({"/usr/bin/python3", py, dxf});
        EXPECT_EQ(back.out, std::string(c.header) + "\n") << c.name << back.err;
        dxfcheck::Run measured =
            dxfcheck::run({"/usr/bin/python3", std::string(EDFX_TEST_TOOLS) + "/svg_measure.py", svg});
        EXPECT_NE(measured.out.find(std::string("\n") + c.measure + "\n"), std::string::npos)
            << c.name << measured.out << measured.err;
        dxfcheck::Run check = dxfcheck::ezdxfCheck(dxf);
        EXPECT_TRUE(check.ok()) << c.name << check.err << check.out;
    }
}
