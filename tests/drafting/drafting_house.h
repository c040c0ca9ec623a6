// The example house of examples/casa.scr built once per test by the console host, and
// scripts run on it with the library's openings and structures, the drawing saved and plotted;
// the python head that reads a saved drawing strictly and audits it clean.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"

namespace drafting_test {

// The drawing read strictly and audited clean, as `d`, before a check's own lines.
inline const std::string kAuditedDrawing = R"(
import sys, math, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.errors or a.fixes:
    print("AUDIT", len(a.errors), len(a.fixes)); sys.exit(1)
)";

// The house made for the running test (each test its own scratch folder).
inline const std::string& house()
{
    static std::string dxf, test;
    const std::string current = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (dxf.empty() || test != current) {
        const std::filesystem::path dir = cadhost_test::scratchDir() + "/house_" + current;
        cadhost_test::runExampleHouse(dir);
        dxf = (dir / "casa.dxf").string();
        test = current;
    }
    return dxf;
}

// The script run on the house, or on `drawing` when given; the saved drawing's path.
inline std::string runOnHouse(const std::string& name, const std::string& script, std::string* out = nullptr,
                              const std::string& drawing = "")
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", dxf, "--svg", cadhost_test::scratchDir() + "/" + name + ".svg",
                         drawing.empty() ? house() : drawing});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << r.out;
    if (out) *out = r.out;
    return dxf;
}

} // namespace drafting_test
