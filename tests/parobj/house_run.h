// The example house of examples/casa.scr drawn once per test program by the console host, with
// the library's openings and structures on the support path, and further scripts run on it
// (or on a drawing made from it) the same way, each saved under the test area's scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"

namespace houserun {

inline std::string source(const std::string& rel) { return std::string(EDFX_SOURCE_DIR) + "/" + rel; }

inline std::vector<std::string> librarySupport()
{
    return {"--support", source("support/LIBRERIA/APERTURE"), "--support", source("support/LIBRERIA/STRUTTURE")};
}

inline std::string exampleScript()
{
    std::ifstream in(source("examples/casa.scr"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `script` on `drawing` (empty: a new drawing) and saves it as `name`.dxf; the run itself
// into `run` when given. The host must end well unless `mayFail`.
inline std::string runOn(const std::string& name, const std::string& script, const std::string& drawing,
                         cadhost_test::HostRun* run = nullptr, bool mayFail = false)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> extra = librarySupport();
    extra.insert(extra.end(), {"--save", dxf});
    if (!drawing.empty()) extra.push_back(drawing);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, extra);
    if (!mayFail) {
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
    }
    if (run) *run = r;
    return dxf;
}

// The example house, saved once by each test process (ctest runs the tests of a program in
// processes of their own, at once: each needs a file of its own).
inline const std::string& houseDrawing()
{
    static const std::string dxf = runOn("casa_base_" + std::to_string(::getpid()), exampleScript(), "");
    return dxf;
}

// How often the text comes in the output.
inline int occurrences(const std::string& out, const std::string& text)
{
    int n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++n;
    return n;
}

} // namespace houserun
