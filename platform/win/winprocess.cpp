/*
 * Starts programs with posix_spawn, finds them on PATH, converts between argument vectors and
 * Windows command lines, and offers Windows-shaped process handles on top. CreateProcessW splits
 * its command line, builds a request and passes it through startProcess, which calls either the
 * installed launcher or startProcessDirect. An unfinished child has one owner for its exit status:
 * a process handle or the detached list. CreateProcessW moves a pid from the list to a handle, and
 * CloseHandle moves it back if the child has not been seen to end. Listed pids are reaped at the
 * next direct start or handle close.
 */
#include "win/winprocess.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

DWORD gLastError = 0;
ProcessLauncher gLauncher;
std::vector<long> gDetached; // started without waiting and handle closed: reaped later

// Polls without blocking: 0 means the child still runs and stays listed, while an ended child, or
// a pid that can no longer be waited for, is dropped. After an erase the next pid slides into slot
// i, so i moves on only past a running child.
void reapDetached()
{
    for (size_t i = 0; i < gDetached.size();) {
        int st = 0;
        pid_t r = ::waitpid(static_cast<pid_t>(gDetached[i]), &st, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        gDetached.erase(gDetached.begin() + static_cast<long>(i));
    }
}

// A folder can carry the execute bit too, hence the test for a regular file.
bool isExecutableFile(const std::string& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Uses the shell convention for signals: a child ended by SIGKILL (9) gives 137, while a normal
// exit gives its own status, 0 to 255.
int statusToExitCode(int st)
{
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

DWORD errnoToError(int e)
{
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

} // namespace

DWORD GetLastError() { return gLastError; }
void SetLastError(DWORD code) { gLastError = code; }

// PATH is tried from left to right and the first executable regular file wins. The result is built
// from the PATH entry, so it is relative if that entry is.
std::string findProgram(const std::string& name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The test is <= so that an empty last entry still counts: with "/bin:" the second round
    // starts at 5, equal to the size, and looks in the current folder. After the last entry start
    // is size + 1, which ends the loop.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        // By Unix custom an empty PATH entry means the current folder.
        if (dir.empty()) dir = ".";
        std::string cand = dir + "/" + name;
        if (isExecutableFile(cand)) return cand;
        start = end + 1;
    }
    return {};
}

ProcessResult startProcessDirect(const ProcessRequest& request)
{
    reapDetached();
    ProcessResult res;
    std::string exe = findProgram(request.program);
    if (exe.empty()) {
        res.error = ERROR_FILE_NOT_FOUND;
        return res;
    }
    std::vector<std::string> argvStore;
    // argv[0] is the name as requested, not the path that findProgram resolved.
    argvStore.push_back(request.program);
    argvStore.insert(argvStore.end(), request.args.begin(), request.args.end());
    std::vector<char*> argv;
    // These pointers refer into argvStore, which must not change or go away before posix_spawn has
    // returned.
    for (std::string& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // No handle of the host is inherited beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    if (!request.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&fa, request.workingFolder.c_str());
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns the error number itself instead of setting errno, so rc is what gets
    // translated.
    if (rc != 0) {
        res.error = errnoToError(rc);
        return res;
    }
    res.started = true;
    res.pid = pid;
    if (request.wait && request.waitLimitMs >= 0) {
        // waitpid has no time limit of its own, so the child is polled every 10 ms against a
        // steady clock, which changes of the system time do not affect. A limit of 0 polls once
        // and then ends a child that is still running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.waitLimitMs);
        int st = 0;
        for (;;) {
            const pid_t r = ::waitpid(pid, &st, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR)) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                // Even a killed child has to be collected, or it would remain as a zombie. The
                // status read here makes the exit code 137 if the kill is what ended it.
                while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
                res.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        res.exitCode = statusToExitCode(st);
    } else if (request.wait) {
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
        res.exitCode = statusToExitCode(st);
        // posix_spawn reports a failed exec as exit 127 of the child.
    } else {
        // Nobody waits for this child here, so its pid is kept for reapDetached or for
        // CreateProcessW to claim.
        gDetached.push_back(pid);
    }
    return res;
}

// CreateProcessW comes through here as well, so a replaced launcher sees both kinds of start.
ProcessResult startProcess(const ProcessRequest& request)
{
    return gLauncher ? gLauncher(request) : startProcessDirect(request);
}

void setProcessLauncher(ProcessLauncher launcher) { gLauncher = std::move(launcher); }

std::vector<std::string> CommandLineToArgv(const std::string& cl)
{
    std::vector<std::string> out;
    size_t i = 0, n = cl.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Program name: quoted up to the next quote, else up to white space; no escapes.
    std::string prog;
    if (i < n && cl[i] == '"') {
        ++i;
        while (i < n && cl[i] != '"') prog += cl[i++];
        if (i < n) ++i;
    } else {
        while (i < n && !blank(cl[i])) prog += cl[i++];
    }
    out.push_back(prog);
    // Each round skips blanks and reads one argument. A quoted empty pair still yields an
    // argument, because the push happens even when no character was added.
    for (;;) {
        while (i < n && blank(cl[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(cl[i]))) {
            if (cl[i] == '\\') {
                size_t bs = 0;
                while (i < n && cl[i] == '\\') {
                    ++bs;
                    ++i;
                }
                // Backslashes are special only before a quote, where each pair gives one. Three
                // and a quote give one backslash and a literal quote; two and a quote give one
                // backslash, and the quote is left for the next round to open or close quoting.
                if (i < n && cl[i] == '"') {
                    arg.append(bs / 2, '\\');
                    if (bs % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(bs, '\\');
                }
                continue;
            }
            if (cl[i] == '"') {
                // Inside quotes a doubled quote stands for one literal quote and quoting goes on.
                if (quoted && i + 1 < n && cl[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += cl[i++];
        }
        out.push_back(arg);
    }
    return out;
}

// Arguments after the first are quoted only if they are empty or hold a blank, a tab or a quote.
// Backslashes are counted first and written once it is known what follows them.
std::string argvToCommandLine(const std::vector<std::string>& args)
{
    std::string out;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (k) out += ' ';
        if (k == 0) { // the program-name rule has no escapes
            out += '"' + a + '"';
            continue;
        }
        if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
            out += a;
            continue;
        }
        out += '"';
        size_t bs = 0;
        for (char c : a) {
            if (c == '\\') {
                ++bs;
                continue;
            }
            if (c == '"') {
                // Before a quote the backslashes are doubled and one more escapes the quote, so
                // one backslash and a quote become three backslashes and a quote.
                out.append(bs * 2 + 1, '\\');
                out += '"';
            } else {
                out.append(bs, '\\');
                out += c;
            }
            bs = 0;
        }
        out.append(bs * 2, '\\');
        out += '"';
    }
    return out;
}

// State behind a HANDLE. Once exited is set, exitCode is final and the pid must not be waited for
// again, since the system may reuse it.
struct ProcessHandleObject {
    long pid = 0;
    bool isThread = false;
    bool exited = false;
    int exitCode = 0;
};

BOOL CreateProcessW(const char* applicationName, const char* commandLine, const void*, const void*, BOOL, DWORD,
                    const void*, const char* currentDirectory, STARTUPINFOW*, PROCESS_INFORMATION* pi)
{
    std::vector<std::string> tokens = CommandLineToArgv(commandLine ? commandLine : "");
    ProcessRequest req;
    if (applicationName && *applicationName)
        req.program = applicationName;
    else
        req.program = tokens.empty() ? std::string() : tokens[0];
    if (req.program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The first token is dropped even when applicationName names the program, because it is only
    // argv[0].
    if (tokens.size() > 1) req.args.assign(tokens.begin() + 1, tokens.end());
    if (currentDirectory) req.workingFolder = currentDirectory;
    req.wait = false;
    ProcessResult r = startProcess(req);
    if (!r.started) {
        SetLastError(r.error ? r.error : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The pid was put on the detached list by the real launcher; the handle takes it back.
    for (size_t i = 0; i < gDetached.size(); ++i)
        if (gDetached[i] == r.pid) {
            // Left on the list, the pid could be reaped by a later start, and the handle would
            // then never learn the exit code.
            gDetached.erase(gDetached.begin() + static_cast<long>(i));
            break;
        }
    if (pi) {
        // A pid of 0 can come from a replaced launcher that ran no real process; the handle then
        // counts as ended from the outset, with a negative exit code turned into 0. The caller
        // releases both handles with CloseHandle.
        pi->hProcess = new ProcessHandleObject{r.pid, false, r.pid == 0, r.exitCode < 0 ? 0 : r.exitCode};
        pi->hThread = new ProcessHandleObject{r.pid, true, true, 0};
        pi->dwProcessId = static_cast<DWORD>(r.pid);
        pi->dwThreadId = static_cast<DWORD>(r.pid);
    } else if (r.pid > 0) {
        // With no handle to own it, the child goes back on the list to be reaped.
        gDetached.push_back(r.pid);
    }
    return TRUE;
}

// Thread handles and ended processes are signalled at once. INFINITE blocks in waitpid; other
// limits poll every 5 ms, and 0 makes a single check.
DWORD WaitForSingleObject(HANDLE h, DWORD ms)
{
    if (!h) return WAIT_FAILED;
    if (h->exited || h->isThread) return WAIT_OBJECT_0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int st = 0;
        pid_t r = ::waitpid(static_cast<pid_t>(h->pid), &st, ms == INFINITE ? 0 : WNOHANG);
        if (r == static_cast<pid_t>(h->pid)) {
            h->exited = true;
            h->exitCode = statusToExitCode(st);
            return WAIT_OBJECT_0;
        }
        if (r < 0 && errno != EINTR) return WAIT_FAILED;
        if (ms != INFINITE) {
            if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

BOOL GetExitCodeProcess(HANDLE h, DWORD* code)
{
    if (!h || !code) return FALSE;
    // A wait of 0 only refreshes the state, so the call does not block and a child that has just
    // ended reports its code instead of STILL_ACTIVE.
    if (!h->exited && !h->isThread) WaitForSingleObject(h, 0);
    *code = h->exited ? static_cast<DWORD>(h->exitCode) : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE h)
{
    if (!h) return FALSE;
    // Closing does not end the program. A child not yet seen to end is listed so that its status
    // is still collected later.
    if (!h->isThread && !h->exited && h->pid > 0) gDetached.push_back(h->pid);
    delete h;
    reapDetached();
    return TRUE;
}
