// Other programs started by a test: without a shell, so file names are never read as
// commands, their output and exit status captured; python scripts all go to one interpreter
// of the test process (python()), which imports ezdxf once. Header-only; for tests in files
// named *_e2e_test.cpp.
#pragma once
#ifndef EDFX_E2E
#error "this test starts other programs: put it in a file named *_e2e_test.cpp (see tests/tools/README.md)"
#endif

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/test_files.h"

namespace dxfcheck {

struct Run {
    int exitCode = -1; // 124 when timeout stopped it; -1 when it could not start
    std::string out, err;
    bool ok() const { return exitCode == 0; }
};

// Runs argv[0] (looked up on PATH) with the arguments; stdout and stderr captured.
inline Run run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
{
    Run r;
    char outName[] = "/tmp/dxfcheck_outXXXXXX";
    char errName[] = "/tmp/dxfcheck_errXXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        int nul = open("/dev/null", O_RDONLY);
        if (nul >= 0) dup2(nul, 0);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    close(outFd);
    close(errFd);
    r.out = testfiles::readFile(outName);
    r.err = testfiles::readFile(errName);
    unlink(outName);
    unlink(errName);
    return r;
}

inline bool fileExists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The python interpreter of this test process (tests/tools/python_server.py), taken at the
// first check: a process forked for it by the server of the ctest run when one listens
// (EDFX_PYTHON_SOCKET), else one started for this process alone; it ends with the process.
// A script runs as its own program would: argv, exit status, output and errors of its own.
class PythonServer {
public:
    static PythonServer& instance()
    {
        static PythonServer server;
        return server;
    }
    // args: a script's path or "-c" and the code, then the script's arguments.
    Run run(const std::vector<std::string>& args)
    {
        Run r;
        if (args.empty()) {
            r.err = "python_server: no script given";
            return r;
        }
        if (fd_ < 0 && !start()) {
            r.err = "python_server: /usr/bin/python3 could not be started";
            return r;
        }
        std::string request = std::to_string(args.size()) + "\n";
        for (const std::string& a : args) request += std::to_string(a.size()) + "\n" + a;
        std::string header;
        if (!sendAll(request) || !readLine(header)) return lost(r);
        std::size_t outSize = 0, errSize = 0;
        if (std::sscanf(header.c_str(), "%d %zu %zu", &r.exitCode, &outSize, &errSize) != 3) return lost(r);
        if (!readBytes(outSize, r.out) || !readBytes(errSize, r.err)) return lost(r);
        return r;
    }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;
    ~PythonServer() { stop(); }

private:
    PythonServer() = default;
    // The server of the run, when it listens.
    bool connectToRun()
    {
#ifdef EDFX_PYTHON_SOCKET
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        const std::string path = EDFX_PYTHON_SOCKET;
        if (path.size() >= sizeof at.sun_path) return false;
        path.copy(at.sun_path, path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            close(fd);
            return false;
        }
        fd_ = fd;
        buffer_.clear();
        return true;
#else
        return false;
#endif
    }
    bool start()
    {
        if (connectToRun()) return true;
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
        const std::string server = std::string(EDFX_TEST_TOOLS) + "/python_server.py";
        const std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            int flags = fcntl(fds[1], F_GETFD);
            fcntl(fds[1], F_SETFD, flags & ~FD_CLOEXEC);
            int nul = open("/dev/null", O_RDONLY);
            if (nul >= 0) dup2(nul, 0);
            execl("/usr/bin/python3", "/usr/bin/python3", server.c_str(), fd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        fd_ = fds[0];
        buffer_.clear();
        return true;
    }
    void stop()
    {
        if (fd_ >= 0) close(fd_); // the server reads the end of its requests and exits
        fd_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The server died or answered garbage: this check fails, the next one starts a new server.
    Run lost(Run& r)
    {
        stop();
        r.exitCode = -1;
        r.err += "\npython_server: the interpreter ended before answering";
        return r;
    }
    bool sendAll(const std::string& s)
    {
        for (std::size_t at = 0; at < s.size();) {
            ssize_t n = send(fd_, s.data() + at, s.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool fill()
    {
        char chunk[65536];
        for (;;) {
            ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
    }
    bool readLine(std::string& line)
    {
        std::size_t nl;
        while ((nl = buffer_.find('\n')) == std::string::npos)
            if (!fill()) return false;
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
    }
    bool readBytes(std::size_t size, std::string& into)
    {
        while (buffer_.size() < size)
            if (!fill()) return false;
        into = buffer_.substr(0, size);
        buffer_.erase(0, size);
        return true;
    }
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

// A python check: python({"-c", code, file}) or python({scriptPath, file...}).
inline Run python(const std::vector<std::string>& args) { return PythonServer::instance().run(args); }

} // namespace dxfcheck
