// VSSOVRA through the console host in a layout: in a floating viewport it freezes and thaws the
// models' layers in that viewport only (the layers themselves stay on and thawed); in paper
// space itself it refuses and changes nothing. Each drawing saved by the host and read by ezdxf.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/layout_drawing.h"
#include "tests/tools/dxf_check.h"

namespace {

std::string scratch(const std::string& name) { return cadhost_test::scratchDir() + "/vssovra_" + name + ".dxf"; }

// "VP <frozen layers, sorted>" for viewport 2, then "L <name> <on> <frozen>" for every layer.
std::string viewportAndLayers(const std::string& dxf)
{
    const char* code = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
problems = doc.audit()
if problems.errors: sys.exit("audit: " + str(problems.errors))
for layout in doc.layouts:
    if layout.name == "Model": continue
    for vp in layout.query("VIEWPORT"):
        if vp.dxf.id == 2: print("VP", " ".join(sorted(n.upper() for n in vp.frozen_layers)))
for l in sorted(doc.layers, key=lambda l: l.dxf.name):
    print("L", l.dxf.name, int(l.is_on()), int(l.is_frozen()))
)";
    dxfcheck::Run r = dxfcheck::python({"-c", code, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(StatoSovrappostoInALayout, VssovraFreezesTheOtherModelInTheCurrentViewportOnly)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    // One layer of each section of VLSSOVRA.LST, a common one, and one not listed.
    const std::string model = scratch("model");
    const cadhost_test::HostRun made = cadhost_test::runModuleScript(
        "vssovra_model",
        "-LAYER\nMake\n2DSSLINE_SA\nMake\n2DSSLINE_SP\nMake\n2DSSLINE_SS\nMake\n2DSSTRAT_SP\nMake\nALTRO\n"
        "Make\n0\n\n",
        {"--save", model});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::string layout = scratch("layout");
    ASSERT_TRUE(pdtest::writeWithLayoutViewport(model, layout));
    const std::string globalLayers = viewportAndLayers(layout).substr(viewportAndLayers(layout).find("\nL ") + 1);
    ASSERT_EQ(firstLine(viewportAndLayers(layout)), "VP ");

    struct Case {
        const char* name;
        std::string script;
        std::string frozen; // in viewport 2
        bool refused;
    };
    const Case cases[] = {
        {"demolizione", "MSPACE\nVSSOVRA\nDemolizione\n", "VP 2DSSLINE_SP 2DSSTRAT_SP", false},
        {"ricostruzione", "MSPACE\nVSSOVRA\nRicostruzione\n", "VP 2DSSLINE_SA", false},
        {"ricostruzione_dopo_demolizione", "MSPACE\nVSSOVRA\nDemolizione\nVSSOVRA\nRicostruzione\n", "VP 2DSSLINE_SA",
         false},
        {"entrambi", "MSPACE\nVSSOVRA\nDemolizione\nVSSOVRA\n\n", "VP ", false},
        {"spazio_carta", "MSPACE\nVSSOVRA\nDemolizione\nPSPACE\nVSSOVRA\n",
         "VP 2DSSLINE_SP 2DSSTRAT_SP", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = scratch(c.name);
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript("vssovra_" + std::string(c.name), c.script, {layout, "--save", out});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("Non trovo il File"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Non è possibile utilizzare questo comando nello spazio carta") != std::string::npos,
                  c.refused)
            << r.out;
        const std::string seen = viewportAndLayers(out);
        EXPECT_EQ(firstLine(seen), c.frozen) << seen;
        // Nothing switched off or frozen for the whole drawing.
        EXPECT_EQ(seen.substr(seen.find("\nL ") + 1), globalLayers);
    }
}

} // namespace
