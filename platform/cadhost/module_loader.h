// The loadable module as the host drives it: dlopen, gcrxEntryPoint and its messages.
#pragma once

#include <string>

namespace cadhost {

// Messages of gcrxEntryPoint.
enum ModuleMessage {
    kInitAppMsg = 1,   // module loaded
    kUnloadAppMsg = 2, // module about to be unloaded
    kLoadDwgMsg = 3,   // a drawing was opened or created (it is the working database)
    kUnloadDwgMsg = 4, // a drawing is about to be closed
    kInvkSubrMsg = 5,  // a LISP function of the module is called
};

class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Opens the library, finds gcrxEntryPoint, installs it as the LISP dispatcher and sends
    // message 1. false with a message when any step fails (nothing stays loaded).
    bool load(const std::string& path, std::string& error);
    // Message 2, then removes whatever the module left registered and closes the library.
    void unload();
    bool isLoaded() const { return entry_ != nullptr; }
    // Sends a message to the module (nothing when none is loaded).
    int send(int message);
    const std::string& path() const { return path_; }

private:
    void* handle_ = nullptr;
    int (*entry_)(int, void*) = nullptr;
    std::string path_;
    int commandsBefore_ = 0;
};

// The module of this run (drawing open and close send their messages through it).
LoadedModule& theModule();

} // namespace cadhost
