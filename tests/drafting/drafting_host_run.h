// A script run by the console host with the module, on a drawing (empty: a new one), the drawing
// saved as name.dxf in the test program's scratch folder (and plotted as name.svg when asked);
// the host must end well and report no error. For *_e2e_test.cpp of tests/drafting.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"

namespace drafting_test {

inline std::string runScript(const std::string& name, const std::string& script, std::string* out = nullptr,
                             const std::string& drawing = "", bool plot = false)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> args = {"--save", dxf};
    if (plot) args.insert(args.end(), {"--svg", cadhost_test::scratchDir() + "/" + name + ".svg"});
    if (!drawing.empty()) args.push_back(drawing);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << r.out;
    if (out) *out = r.out;
    return dxf;
}

} // namespace drafting_test
