// GRUPPIG and LIBRERIA through the console host: the dialogs changed from a script, the lists
// found in the drawing after saving and reopening (and in an independent reader); Annulla
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

bool shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(LayerGroupsThroughTheHost, ChangedListsTravelWithTheDrawingAndAnnullaKeepsThem)
{
    const std::string dxf = cadhost_test::scratchDir() + "/gruppi.dxf";
    std::filesystem::remove(dxf);
    // The user's registry, where the folders the user adds are kept.
    const std::string registry = cadhost_test::scratchDir() + "/gruppi.reg";
    std::filesystem::remove(registry);
    const std::map<std::string, std::string> env = {{"EDFX_REGISTRY_FILE", registry}};
    HostRun set = cadhost_test::runModuleScript("gruppi_set",
                            "GRUPPIG\n@set 101 PARAM*\n@click 3\n@set 101 PARAM*\n@click 3\n"
                            "@select 1034 X3D*\n@key DELETE 1034\n@set 102 NASCOSTI*\n@click 5\n@ok\n"
                            "LIBRERIA\n@set 1036 /lib/Arredi\n@click 1035\n@set 1036 /LIB/arredi\n@click 1035\n"
                            "@set 1036 /lib/Bagni\n@click 1035\n@ok\n",
                            {"--save", dxf}, env);
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    EXPECT_TRUE(shows(set.out, "Percorso esistente")) << set.out;

    EXPECT_TRUE(shows(cadhost_test::readFile(registry), "\"librerieUtente\"=sz:\"/lib/Arredi\\n/lib/Bagni\""))
        << cadhost_test::readFile(registry);
    // The folders a drawing brings are not the user's, though the dialog showed them.
    std::filesystem::remove(registry);
    HostRun look = cadhost_test::runModuleScript("gruppi_look",
                             "GRUPPIG\n@set 101 ALTRO*\n@click 3\n@show\n@cancel\nLIBRERIA\n@show\n@cancel\n"
                             "GRUPPIG\n@show\n@cancel\nLIBRERIA\n@ok\n",
                             {dxf}, env);
    ASSERT_EQ(look.status, 0) << look.out << look.err;
    EXPECT_FALSE(shows(cadhost_test::readFile(registry), "/lib/")) << cadhost_test::readFile(registry);
    // After the cancelled edit the second GRUPPIG shows the saved lists again.
    const size_t last = look.out.rfind("Gestione layer");
    ASSERT_NE(last, std::string::npos) << look.out;
    const std::string second = look.out.substr(last);
    EXPECT_TRUE(shows(second, "PARAM*")) << look.out;
    EXPECT_TRUE(shows(second, "NASCOSTI*")) << look.out;
    EXPECT_FALSE(shows(second, "ALTRO*")) << look.out;
    EXPECT_FALSE(shows(second, "X3D*")) << look.out;
    EXPECT_TRUE(shows(look.out, "/lib/Arredi")) << look.out;
    EXPECT_TRUE(shows(look.out, "/lib/Bagni")) << look.out;
    EXPECT_FALSE(shows(look.out, "/LIB/arredi")) << look.out;

    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run check = dxfcheck::ezdxfCheck(dxf);
        ASSERT_TRUE(check.ok()) << check.err << check.out;
        // One PARAM* only, though it was added twice.
        size_t n = 0;
        for (size_t at = check.out.find("PARAM*"); at != std::string::npos; at = check.out.find("PARAM*", at + 1)) ++n;
        EXPECT_EQ(n, 1u) << check.out;
        EXPECT_TRUE(shows(check.out, "NASCOSTI*"));
        EXPECT_TRUE(shows(check.out, "/lib/Bagni"));
    }
}

// The regeneration itself is the object engine's (tests/parobj, on the example house).
TEST(LayerGroupsThroughTheHost, RigeneraWritesTheListsAndRegenerates)
{
    HostRun r = cadhost_test::runModuleScript("gruppi_rigenera", "GRUPPIG\n@click 1085\nGRUPPIG\n@show\n@cancel\n", {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(shows(r.out, "non disponibile")) << r.out;
    EXPECT_TRUE(shows(r.out, "X3D*")) << r.out;
}

} // namespace
