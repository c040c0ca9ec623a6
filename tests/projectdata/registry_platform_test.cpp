// Per-user variables live in the platform's registry file: written by one program, read by the
// next, under the current user's "Software\Corvatek\Variabili".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "projectdata/registry_vars.h"
#include "win/winreg.h"

// Checks that an integer, a real and a text written as user variables reach the registry file on
// disk and come back unchanged. The file is chosen first, then the writes are made, the raw file
// is searched for the program's key, and the variables are read back.
TEST(UserVariablesInTheRegistry, WrittenValuesAreReadBackFromTheRegistryFile)
{
    const std::filesystem::path dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "registro.reg").string();
    // A file left by an earlier run could otherwise satisfy the reads.
    std::filesystem::remove(file);
    setRegistryFile(file);
    // With no substitute registry installed, reads and writes go to the platform's own, here
    // backed by the file.
    setUserRegistry(nullptr);

    const int colour = 123456;
    const double brightness = 1.75;
    const std::string folder = "/home/utente/Documenti/POV-Ray è qui";
    writeUserVariable("povColSfondo", &colour, nullptr, nullptr);
    writeUserVariable("povBrightness", nullptr, &brightness, nullptr);
    writeUserVariable("povDirSupporto", nullptr, nullptr, &folder);

    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find("Corvatek"), std::string::npos) << all.str();

    int c = 0;
    double b = 0;
    std::string f;
    // Lower case on purpose: the name must still find povColSfondo. The built-in default is
    // 15540736, so 123456 can only be the written value.
    readUserVariable("povcolsfondo", &c, nullptr, nullptr);
    readUserVariable("povBrightness", nullptr, &b, nullptr);
    readUserVariable("povDirSupporto", nullptr, nullptr, &f);
    EXPECT_EQ(c, colour);
    EXPECT_DOUBLE_EQ(b, brightness);
    EXPECT_EQ(f, folder);

    // A name never written gives its built-in default.
    int zenit = 0;
    readUserVariable("povColZenit", &zenit, nullptr, nullptr);
    EXPECT_EQ(zenit, 16159600);
    setRegistryFile("");
}
