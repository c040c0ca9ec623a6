// The example house in this process: the project's support files and copies of the object
// library's folders on the library list, MURO and the insertion driver as host commands that
// a script line starts, and the walls of examples/casa_muri.scr drawn as a user types them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/gced.h"
#include "parobj/parobj_generate.h"
#include "parobj_fixture.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "tests/tools/test_files.h"
#include "walls/faces/wall_drawing.h"

namespace house {

inline int runMuro()
{
    cmdMURO();
    return RTNORM;
}
// Asks for a definition name and inserts it as the object commands will.
inline int runInsertion()
{
    std::string name;
    if (gcedGetString(0, "\nNome dell'oggetto:", name) == RTNORM && !name.empty()) insertParObjByName(name);
    return RTNORM;
}

} // namespace house

class HouseDrawing : public ParObjTest {
protected:
    // The library folders put on the list, each copied into the test's folder: an insertion
    // may write a changed parameter back into its definition.
    explicit HouseDrawing(std::initializer_list<const char*> folders = {"APERTURE", "STRUTTURE"})
        : folders_(folders)
    {
    }
    void SetUp() override
    {
        ParObjTest::SetUp();
        const std::filesystem::path source = EDFX_SOURCE_DIR;
        gchSetSupportPath((source / "support").string());
        setSetupShort(261, 0); // no fixed-point marker
        EDFX_LIBOBJOPT* lib = openLibObjOptObject(false);
        ASSERT_TRUE(lib);
        lib->listForWrite().clear();
        for (const char* f : folders_) {
            const std::filesystem::path copy = dir / "LIBRERIA" / f;
            std::filesystem::create_directories(copy);
            std::filesystem::copy(source / "support" / "LIBRERIA" / f, copy,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
            lib->listForWrite().push_back(copy.string());
        }
        lib->close();
        addCommand("MURO", &house::runMuro);
        addCommand("INSOGGETTO", &house::runInsertion);
    }
    void TearDown() override
    {
        for (const std::string& c : commands_) gch::unregisterHostCommand(c.c_str());
        commands_.clear();
        ParObjTest::TearDown();
    }
    // A host command of the test, removed again at the end.
    void addCommand(const char* name, int (*fn)())
    {
        gch::registerHostCommand(name, fn);
        commands_.push_back(name);
    }
    // Lines as typed at the command line, run until the input is used up.
    void run(const std::vector<std::string>& lines)
    {
        for (const auto& l : lines) session->input().push(l);
        gch::runCommandLoop();
    }
    // The walls of the example house, examples/casa_muri.scr.
    void drawWalls() { run(testfiles::exampleScriptLines("casa_muri.scr")); }

private:
    std::vector<const char*> folders_;
    std::vector<std::string> commands_;
};
