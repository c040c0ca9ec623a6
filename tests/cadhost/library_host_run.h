// The module in cadhost with folders of the object library on the support path: a script run
// and its drawing saved under the test area's scratch folder, and the example house of
// examples/casa.scr. A run must succeed and report no error.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"

namespace cadhost_test {

// A folder of support/LIBRERIA: "APERTURE" (doors, windows, openings), "STRUTTURE" (pillars) ...
inline std::string libraryFolder(const std::string& name)
{
    return std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/" + name;
}

// --support arguments for folders of the library, or for copies of them made in `copiesIn`
// (when not empty): a command may write a changed parameter back into a definition.
inline std::vector<std::string> librarySupport(std::initializer_list<const char*> folders,
                                               const std::filesystem::path& copiesIn = {})
{
    std::vector<std::string> args;
    for (const char* f : folders) {
        std::string folder = libraryFolder(f);
        if (!copiesIn.empty()) {
            const std::filesystem::path copy = copiesIn / f;
            std::filesystem::create_directories(copy);
            std::filesystem::copy(folder, copy,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
            folder = copy.string();
        }
        args.insert(args.end(), {"--support", folder});
    }
    return args;
}

#ifdef EDFX_MODULE
// `drawing` empty: a new drawing. The saved file's path; the run itself into `run` when given.
inline std::string runWithOpeningLibrary(const std::string& name, const std::string& script,
                                         const std::string& drawing, HostRun* run = nullptr)
{
    const std::string dxf = scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> extra = librarySupport({"APERTURE"});
    extra.insert(extra.end(), {"--save", dxf});
    if (!drawing.empty()) extra.push_back(drawing);
    const HostRun r = runModuleScript(name, script, extra);
    EXPECT_EQ(r.status, 0) << name << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << name << r.out;
    if (run) *run = r;
    return dxf;
}

// examples/casa.scr as the README runs it, with copies of the library's openings and
// structures made in `dir` (emptied first): the drawing saved as dir/casa.dxf, plotted to
// dir/casa.svg.
inline HostRun runExampleHouse(const std::filesystem::path& dir)
{
    std::filesystem::remove_all(dir);
    std::vector<std::string> args = {"--module", EDFX_MODULE, "--quiet"};
    const std::vector<std::string> support = librarySupport({"APERTURE", "STRUTTURE"}, dir);
    args.insert(args.end(), support.begin(), support.end());
    args.insert(args.end(), {"--script", std::string(EDFX_SOURCE_DIR) + "/examples/casa.scr", "--save",
                             (dir / "casa.dxf").string(), "--svg", (dir / "casa.svg").string()});
    const HostRun r = runCadhost(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << r.out;
    return r;
}
#endif

} // namespace cadhost_test
