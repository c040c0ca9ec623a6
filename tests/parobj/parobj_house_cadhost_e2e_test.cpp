// The example house with its openings, examples/casa.scr, run by the console host with the
// library on the support path: the saved drawing holds what the hand computation says and the
// plot draws the objects.
#include <gtest/gtest.h>

#include <filesystem>

#include "house_expected.h"
#include "tests/cadhost/library_host_run.h"

namespace {

TEST(ExampleHouseWithOpenings, ThroughTheConsoleHost)
{
    const std::filesystem::path dir = std::filesystem::path(cadhost_test::scratchDir()) / "casa_aperture";
    const cadhost_test::HostRun run = cadhost_test::runExampleHouse(dir);
    ASSERT_EQ(run.status, 0);
    const std::string dxf = (dir / "casa.dxf").string(), svg = (dir / "casa.svg").string();

    if (dxfcheck::haveEzdxf()) {
        std::string error;
        EXPECT_EQ(house::readBack(dxf, dir, error), house::expected()) << error;
    }
    // The plot draws the doors' and windows' plan lines and the pillar.
    const auto elements = cadhost_test::parseSvg(cadhost_test::readFile(svg));
    std::size_t objects = 0;
    for (const auto& e : elements) {
        const std::string layer = e.attr("data-layer");
        objects += layer.find("2DPORTE") != std::string::npos || layer.find("2DFINESTRE") != std::string::npos ||
                   layer.find("2DPILASTRI") != std::string::npos;
    }
    EXPECT_GT(objects, 10u);
}

// The command of the README, without a support folder: the library's own folders are on the
// host's default path, and the house comes out the same.
TEST(ExampleHouseWithOpenings, TheLibraryIsOnTheDefaultPath)
{
    const std::filesystem::path dir = std::filesystem::path(cadhost_test::scratchDir()) / "casa_senza_cartelle";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string dxf = (dir / "casa.dxf").string();
    const cadhost_test::HostRun run = cadhost_test::runCadhost(
        {"--module", EDFX_MODULE, "--quiet", "--script", (std::filesystem::path(EDFX_SOURCE_DIR) / "examples" / "casa.scr").string(), "--save", dxf});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    if (dxfcheck::haveEzdxf()) {
        std::string error;
        EXPECT_EQ(house::readBack(dxf, dir, error), house::expected()) << error;
    }
}

} // namespace
