// The loadable module as the host opens it: its exports found by name, load and unload through
// them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/commands.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "rx/OdRxObject.h"

namespace {

int modulesCommands()
{
    int n = 0;
    for (const OdEdCommandEntry& e : odedRegCmds()->commands()) n += e.group == "EDFX7";
    return n;
}

int moduleClasses()
{
    int n = 0;
    for (OdRxClass* c : odrxAllClasses()) n += c->appName() == "EDFX7";
    return n;
}

} // namespace

TEST(ModuleLibrary, ExportsTheEntryPointAndTheGlueAndLoadsAndUnloads)
{
    gch::resetHost();
    gch::setQuiet(true);
    void* lib = dlopen(EDFX_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Entry = int (*)(int, void*);
    using Version = void (*)(int*, int*, int*, int*);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "gcrxEntryPoint"));
    auto version = reinterpret_cast<Version>(dlsym(lib, "odrxGetAPIVersion"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_NE(dlsym(lib, "odrxCreateModuleObject"), nullptr);
    int v[4] = {};
    version(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], 3500);

    int appId = 0;
    EXPECT_EQ(entry(1, &appId), 0);
    EXPECT_EQ(modulesCommands(), 207);
    EXPECT_EQ(moduleClasses(), 21);
    ASSERT_NE(odedRegCmds()->lookupCmd("EDFXMURO"), nullptr);
    EXPECT_EQ(entry(3, &appId), 0);
    EXPECT_EQ(entry(4, &appId), 0);
    EXPECT_EQ(entry(2, &appId), 0);
    EXPECT_EQ(modulesCommands(), 0);
    EXPECT_EQ(moduleClasses(), 0);
    // The drawings go before the library, as the host closes them: they may hold its objects.
    gch::setQuiet(false);
    gch::resetHost();
    dlclose(lib);
}
