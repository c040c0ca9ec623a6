#include "frame/links.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "host/docman.h"
#include "host/gced.h"

extern char** environ;

namespace {

// Until the settings objects land SFTMTCM cannot be read: the tolerance takes its fallback.
bool unitFactorNotReadable(double&) { return false; }
void nothing() {}
int lispNotAvailable()
{
    // No value to hand back yet: the call answers nil.
    gcedRetNil();
    return RTERROR;
}

// Without the database half there is nothing to select: the clean-up finds nothing.
int noSelection(const char*, const void*, const void*, const resbuf*, ads_name) { return RTERROR; }

OdDbDatabase* currentDocumentDatabase()
{
    GcApDocument* doc = gcDocManager->curDocument();
    return doc ? doc->database() : nullptr;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string findOnPath(const std::string& name)
{
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    for (;;) {
        std::size_t end = folders.find(':');
        std::string_view folder = folders.substr(0, end);
        std::string candidate(folder.empty() ? std::string_view(".") : folder);
        candidate.append("/").append(name);
        if (isExecutableFile(candidate)) return candidate;
        if (end == std::string_view::npos) return std::string();
        folders.remove_prefix(end + 1);
    }
}

// Windows codes for the failures the help command can meet.
long windowsError(int err)
{
    switch (err) {
    case ENOENT: return 2;   // ERROR_FILE_NOT_FOUND
    case EACCES: return 5;   // ERROR_ACCESS_DENIED
    case ENOMEM: return 8;   // ERROR_NOT_ENOUGH_MEMORY
    default: return err;
    }
}

}  // namespace

EdfxProcessResult edfxSpawnProcess(const std::string& program, const std::vector<std::string>& args)
{
    EdfxProcessResult r;
    std::string path = findOnPath(program);
    if (path.empty()) {
        r.error = windowsError(ENOENT);
        return r;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int err = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        r.error = windowsError(err);
        return r;
    }
    // Not waited for: the viewer runs on its own and its exit status is not collected.
    r.started = true;
    return r;
}

EdfxLinks edfxDefaultLinks()
{
    EdfxLinks l{};
    l.readUnitFactor = &unitFactorNotReadable;
    l.addStatusBarPanes = &nothing;
    l.removeStatusBarPanes = &nothing;
    l.refreshStatusBarPanes = &nothing;
    l.convertOlderDrawing = &nothing;
    l.lispEdfxsetvar = &lispNotAvailable;
    l.lispEdfxgetvar = &lispNotAvailable;
    l.closeWallOptions3dDialog = &nothing;
    l.closeIfcObjectsDialog = &nothing;
    l.ssGet = &noSelection;
    l.ssLength = nullptr;
    l.ssName = nullptr;
    l.ssFree = nullptr;
    l.entGetX = nullptr;
    l.entMod = nullptr;
    l.workingDatabase = &currentDocumentDatabase;
    l.startProcess = &edfxSpawnProcess;
    return l;
}

EdfxLinks& edfxLinks()
{
    static EdfxLinks links = edfxDefaultLinks();
    return links;
}
