// Runs the module in cadhost over a script with the object library's openings on the support
// path and saves the drawing under the test area's scratch folder; the run must succeed and
// report no error.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"

namespace cadhost_test {

#ifdef EDFX_MODULE
// `drawing` empty: a new drawing. The saved file's path; the run itself into `run` when given.
inline std::string runWithOpeningLibrary(const std::string& name, const std::string& script,
                                         const std::string& drawing, HostRun* run = nullptr)
{
    const std::string dxf = scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> extra = {"--support", std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/APERTURE",
                                      "--save", dxf};
    if (!drawing.empty()) extra.push_back(drawing);
    const HostRun r = runModuleScript(name, script, extra);
    EXPECT_EQ(r.status, 0) << name << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << name << r.out;
    if (run) *run = r;
    return dxf;
}
#endif

} // namespace cadhost_test
