// Starting outside programs. Never through a shell: a program gets exactly the argument
// vector it is given, so a typed name or path cannot run another command.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "win/wintypes.h"

struct ProcessRequest {
    std::string program;           // a path (contains '/'), or a name looked up on PATH
    std::vector<std::string> args; // argv[1..]
    bool wait = false;             // wait for the end and report the exit code
    long waitLimitMs = -1;         // with wait: at most this long, then the program is ended
    std::string workingFolder;     // empty: the current one
};

struct ProcessResult {
    bool started = false;
    DWORD error = 0;   // ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ... when not started
    int exitCode = -1; // when waited: the exit status (128 + signal when killed)
    bool timedOut = false; // the wait's limit passed: the program was ended
    long pid = 0;
};

// Where `name` is found: a name containing '/' as it is (when it exists and is executable),
// else the first executable match on PATH. Empty when not found.
std::string findProgram(const std::string& name);

// Starts a program; the launcher can be replaced (tests record requests or run fakes).
ProcessResult startProcess(const ProcessRequest& request);
using ProcessLauncher = std::function<ProcessResult(const ProcessRequest&)>;
void setProcessLauncher(ProcessLauncher launcher);               // empty: the real one
ProcessResult startProcessDirect(const ProcessRequest& request); // always the real one

// Splits a Windows command line the way the C runtime builds argv (quotes, backslashes):
// the first token follows the program-name rule.
std::vector<std::string> CommandLineToArgv(const std::string& commandLine);
// The reverse: one command line that CommandLineToArgv splits back into `args`.
std::string argvToCommandLine(const std::vector<std::string>& args);

// Windows-shaped process start over startProcess.
struct ProcessHandleObject;
using HANDLE = ProcessHandleObject*;
struct STARTUPINFOW {
    DWORD cb = 0;
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
};
using STARTUPINFO = STARTUPINFOW;
struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD STILL_ACTIVE = 259;

// applicationName: the program (may be null: then the first token of the command line);
// commandLine: split with CommandLineToArgv, its first token being argv[0].
BOOL CreateProcessW(const char* applicationName, const char* commandLine, const void* processAttributes,
                    const void* threadAttributes, BOOL inheritHandles, DWORD creationFlags, const void* environment,
                    const char* currentDirectory, STARTUPINFOW* startupInfo, PROCESS_INFORMATION* processInformation);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode);
BOOL CloseHandle(HANDLE handle);
