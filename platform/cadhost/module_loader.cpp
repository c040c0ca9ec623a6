#include "cadhost/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/commands.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/statusbar.h"

namespace cadhost {

namespace {
// The application id the host hands to the module: the address of the loaded module object.
void* appIdOf(LoadedModule* m) { return m; }

std::set<std::string> commandKeys()
{
    std::set<std::string> keys;
    for (const auto& c : odedRegCmds()->commands()) keys.insert(c.group + "\n" + c.globalName);
    return keys;
}
std::set<std::string> gKnownBefore;
std::set<const GcPane*> gPanesBefore;

std::set<const GcPane*> currentPanes()
{
    std::set<const GcPane*> panes;
    if (GcApStatusBar* bar = gcedGetApplicationStatusBar())
        for (int i = 0; i < bar->GetPaneCount(); ++i) panes.insert(bar->GetPane(i));
    return panes;
}
} // namespace

LoadedModule& theModule()
{
    static LoadedModule m;
    return m;
}

LoadedModule::~LoadedModule() { unload(); }

bool LoadedModule::load(const std::string& path, std::string& error)
{
    unload();
    // The module is the file named: a bare name must not send dlopen searching the library path.
    std::error_code ec;
    std::string file = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        error = "cannot load the module " + path + ": no such file";
        return false;
    }
    dlerror();
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        error = "cannot load the module " + path + ": " + (e ? e : "unknown error");
        return false;
    }
    void* sym = dlsym(h, "gcrxEntryPoint");
    if (!sym) {
        dlclose(h);
        error = "the module " + path + " has no gcrxEntryPoint";
        return false;
    }
    handle_ = h;
    entry_ = reinterpret_cast<int (*)(int, void*)>(sym);
    path_ = file;
    gKnownBefore = commandKeys();
    gPanesBefore = currentPanes();
    gchSetLispDispatcher(entry_, appIdOf(this));
    int st = send(kInitAppMsg);
    if (st != 0) {
        // A module that refuses to load is unloaded at once, as the host does.
        error = "the module " + path + " refused to load (status " + std::to_string(st) + ")";
        unload();
        return false;
    }
    return true;
}

int LoadedModule::send(int message)
{
    if (!entry_) return 0;
    // An exception must not cross from the module into the host.
    try {
        return entry_(message, appIdOf(this));
    } catch (...) {
        gch::hostWrite("\ncadhost: the module failed on message " + std::to_string(message) + ".");
        return -1;
    }
}

void LoadedModule::unload()
{
    if (!entry_) return;
    send(kUnloadAppMsg);
    // Commands left behind would point into a closed library: report and remove them.
    auto now = commandKeys();
    int left = 0;
    for (const auto& k : now) {
        if (gKnownBefore.count(k)) continue;
        auto nl = k.find('\n');
        odedRegCmds()->removeCmd(k.substr(0, nl).c_str(), k.substr(nl + 1).c_str());
        ++left;
    }
    if (left)
        gch::hostWrite("\ncadhost: the module left " + std::to_string(left) +
                       " command(s) registered after unloading; removed.");
    gchSetLispDispatcher(nullptr, nullptr);
    // Panes the module did not remove would also outlive their code.
    if (GcApStatusBar* bar = gcedGetApplicationStatusBar()) {
        int panes = 0;
        for (int i = bar->GetPaneCount() - 1; i >= 0; --i)
            if (!gPanesBefore.count(bar->GetPane(i))) {
                bar->RemoveAt(i, false);
                ++panes;
            }
        if (panes)
            gch::hostWrite("\ncadhost: the module left " + std::to_string(panes) +
                           " status-bar pane(s) after unloading; removed.");
    }
    // Drawings may hold objects of the module's classes: every one is closed while their code
    // is still there, not by a static destructor after the library is gone.
    gcDocManager->closeAll();
    entry_ = nullptr;
    dlclose(handle_);
    handle_ = nullptr;
}

} // namespace cadhost
