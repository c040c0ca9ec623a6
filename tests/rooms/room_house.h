// The example house of examples/casa.scr with what the room tests add to it (kHouseExtras),
// drawn by the console host once per test program: for end-to-end tests of the rooms and of
// what reads them.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cadhost/library_host_run.h"
#include "tests/rooms/room_fixture.h"
#include "tests/tools/test_files.h"

namespace roomtest {

// The module's label types and the object library on the host's support path.
inline std::vector<std::string> hostSupportArgs()
{
    std::vector<std::string> args = {"--support", source("support/tab")};
    const std::vector<std::string> library = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), library.begin(), library.end());
    return args;
}

// The example house drawn once per test program by the console host.
inline const std::string& houseDrawing()
{
    static const std::string dxf = [] {
        const std::string path = cadhost_test::scratchDir() + "/casa_vani_" + std::to_string(getpid()) + ".dxf";
        std::vector<std::string> extra = hostSupportArgs();
        extra.push_back("--save");
        extra.push_back(path);
        const cadhost_test::HostRun r = cadhost_test::runModuleScript(
            "casa_vani_" + std::to_string(getpid()), testfiles::exampleScript("casa.scr") + kHouseExtras, extra);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return path;
    }();
    return dxf;
}

} // namespace roomtest
