/*
 * Prepares the folder from which POV-Ray reads the project's include files, finds the engine and
 * starts it on a job. startPovEngine ties the parts together: it sets the include folder up, turns
 * the job and that folder into an argument vector and hands both to startProcess. The set-up
 * copies files only while its marker file is missing from the include folder. The per-user
 * variables povDirSupporto and povEngine take precedence over the defaults.
 */
#include "views3d/render/pov_include.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/supportutil.h"
#include "host/gced.h"
#include "projectdata/registry_vars.h"
#include "ui/afxwin.h"
#include "win/winprocess.h"
#include "win/winshell.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreviewsName = "edfxAnteprime";

// Copies every file of `from` whose name is longer than four characters into `to`, replacing
// files of the same name; false when `from` has no entry. A copy that fails is skipped.
bool copyEntries(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    bool any = false;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        any = true;
        const std::string name = it->path().filename().string();
        // The iterator does not go into subfolders, and they are skipped here, so the previews
        // need a call of their own. By length, "a.inc" with 5 characters is copied and "a.in" with
        // 4 is not.
        if (name.size() <= 4 || !it->is_regular_file(ec)) continue;
        std::error_code copy;
        fs::copy_file(it->path(), to / name, fs::copy_options::overwrite_existing, copy);
    }
    return any;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

} // namespace

std::string povIncludeFolder()
{
    std::string docs;
    if (!SHGetSpecialFolderPathW(nullptr, docs, CSIDL_PERSONAL, FALSE) || docs.empty()) return {};
    return docs + "/POV-Ray/v3.7/include/";
}

void setUpPovIncludeFolder(std::string* folder)
{
    const std::string include = povIncludeFolder();
    if (include.empty()) return;
    // Handed over before the steps that can fail, so the caller gets the folder even when nothing
    // is copied.
    if (folder) *folder = include;
    std::error_code ec;
    fs::create_directories(include, ec);
    if (fs::exists(fs::path(include) / "edifoxUser2.inc", ec)) return;
    std::string support;
    if (!getVxdLstFolder(support)) return;
    const fs::path previews = fs::path(include) / kPreviewsName;
    if (fs::exists(previews, ec)) {
        // The copy kept from the set-up before goes, so that the set-up can always run again.
        const fs::path bak = previews.string() + "Bak";
        fs::remove_all(bak, ec);
        fs::rename(previews, bak, ec);
    }
    // create_directory also returns false for a folder that is already there, so a rename that
    // failed above ends here with the message instead of mixing old and new pictures.
    if (!fs::create_directory(previews, ec) || ec) {
        char msg[1024];
        std::snprintf(msg, sizeof msg, kMsgPreviewsFolder, previews.string().c_str());
        AfxMessageBox(msg, MB_OK);
        return;
    }
    const fs::path source = fs::path(support) / "POV-Ray";
    if (!copyEntries(source, include)) return;
    copyEntries(source / kPreviewsName, previews);
}

std::string povSupportFolder()
{
    std::string folder;
    readUserVariable("povDirSupporto", nullptr, nullptr, &folder);
    if (folder.empty()) {
        setUpPovIncludeFolder(&folder);
        if (!folder.empty()) writeUserVariable("povDirSupporto", nullptr, nullptr, &folder);
    }
    // Only the returned text is trimmed: ".../include/" comes back as ".../include". A lone "/"
    // stays whole.
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string povEnginePath()
{
    std::string engine;
    readUserVariable("povEngine", nullptr, nullptr, &engine);
    if (engine.empty()) engine = kDefaultPovEngine;
    return findProgram(engine);
}

std::vector<std::string> povEngineArguments(const PovRenderJob& job, const std::string& includeFolder)
{
    std::vector<std::string> args;
    if (job.width > 0 && job.height > 0) {
        args.push_back("+W" + std::to_string(job.width));
        args.push_back("+H" + std::to_string(job.height));
    }
    // No shell strips these quotes: they reach POV-Ray as part of the argument, which is why a
    // path must not hold a quote itself.
    args.push_back("+I" + quoted(job.scene));
    args.push_back("+O" + quoted(job.picture));
    args.push_back(job.bitmap ? "+FB" : "+FN");
    args.push_back(job.display ? "+D" : "-D");
    args.push_back("-V");
    if (!includeFolder.empty()) args.push_back("+L" + quoted(includeFolder));
    return args;
}

PovEngineRun startPovEngine(const std::string& engine, const PovRenderJob& job, int waitSeconds)
{
    ProcessRequest request;
    request.program = engine;
    std::string include;
    setUpPovIncludeFolder(&include);
    request.args = povEngineArguments(job, include);
    // POV-Ray writes only below its working folder: the scene's.
    request.workingFolder = fs::path(job.scene).parent_path().string();
    request.wait = waitSeconds >= 0;
    // 20 seconds become a limit of 20000 ms; a negative value gives no wait and -1. With 0 the
    // request still waits, with a limit of 0.
    request.waitLimitMs = waitSeconds >= 0 ? waitSeconds * 1000L : -1;
    const ProcessResult r = startProcess(request);
    PovEngineRun run;
    run.started = r.started;
    run.error = static_cast<long>(r.error);
    run.timedOut = r.timedOut;
    run.exitCode = r.exitCode;
    return run;
}
