// Runs the console host as a subprocess and reads what it wrote: standard output, standard
// error, exit status, and the elements of an SVG plot.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace cadhost_test {

struct HostRun {
    int status = -1; // exit status, or -1 when the host did not exit normally
    std::string out, err;
};

inline std::string scratchDir()
{
    std::string d = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(d);
    return d;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// What an undo must give back of a saved DXF drawing: the header (without the handle seed,
// which never goes down), the tables, the blocks and the entities. The objects section is left
// out: the writer makes some of its objects at each save, with handles from the seed.
inline std::string savedDrawingPart(const std::string& path)
{
    std::string t = readFile(path);
    auto section = [&](const std::string& name) {
        auto a = t.find("\n" + name + "\n");
        auto b = a == std::string::npos ? a : t.find("\nENDSEC\n", a);
        return a == std::string::npos || b == std::string::npos ? std::string() : t.substr(a, b - a);
    };
    std::string header = section("HEADER");
    if (auto h = header.find("\n$HANDSEED\n"); h != std::string::npos) {
        auto end = h + 1;
        for (int line = 0; line < 3 && end != std::string::npos; ++line) end = header.find('\n', end + 1);
        header.erase(h, end == std::string::npos ? std::string::npos : end - h);
    }
    return header + section("TABLES") + section("BLOCKS") + section("ENTITIES");
}

// Whether the texts come in the output in this order.
inline bool inOrder(const std::string& out, const std::vector<std::string>& texts)
{
    std::size_t at = 0;
    for (const std::string& t : texts) {
        at = out.find(t, at);
        if (at == std::string::npos) return false;
        at += t.size();
    }
    return true;
}

// Written beside and renamed into place: tests run in parallel processes share the scratch
// folder, and one must never run a script another is halfway through rewriting.
inline void writeFile(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part" + std::to_string(::getpid());
    {
        std::ofstream f(part, std::ios::binary | std::ios::trunc);
        f << text;
    }
    std::filesystem::rename(part, path);
}

// Runs cadhost with the arguments; stdinText becomes its standard input (a file, no terminal).
// inChild runs in the host's process before it starts (a resource limit, say).
inline HostRun runCadhost(const std::vector<std::string>& args, const std::string& stdinText = "",
                          const std::map<std::string, std::string>& env = {}, const std::function<void()>& inChild = {})
{
    static int counter = 0;
    std::string base = scratchDir() + "/run" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::string in = base + ".in", out = base + ".out", err = base + ".err";
    writeFile(in, stdinText);
    pid_t pid = fork();
    if (pid == 0) {
        int fi = open(in.c_str(), O_RDONLY);
        int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fi, 0);
        dup2(fo, 1);
        dup2(fe, 2);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        if (inChild) inChild();
        std::vector<char*> argv;
        std::string exe = EDFX_CADHOST;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    HostRun r;
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

#ifdef EDFX_MODULE
// Runs the module in cadhost over a script file written from lines; extra goes before --script.
inline HostRun runModuleScript(const std::string& name, const std::string& lines, const std::vector<std::string>& extra,
                               const std::map<std::string, std::string>& env = {})
{
    const std::string scr = scratchDir() + "/" + name + ".scr";
    writeFile(scr, lines);
    std::vector<std::string> args = {"--module", EDFX_MODULE, "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("--script");
    args.push_back(scr);
    return runCadhost(args, "", env);
}
#endif

// One element of an SVG file with its attributes (and its text, for <text>).
struct SvgElement {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text;
    std::string attr(const std::string& k) const
    {
        auto it = attrs.find(k);
        return it == attrs.end() ? std::string() : it->second;
    }
};

inline std::vector<SvgElement> parseSvg(const std::string& svg)
{
    std::vector<SvgElement> out;
    std::regex tag(R"(<([a-zA-Z]+)((?:\s+[a-zA-Z:-]+="[^"]*")*)\s*(/?)>)");
    std::regex attr(R"(([a-zA-Z:-]+)="([^"]*)\")");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator(); ++it) {
        SvgElement e;
        e.name = (*it)[1];
        std::string a = (*it)[2];
        for (auto j = std::sregex_iterator(a.begin(), a.end(), attr); j != std::sregex_iterator(); ++j)
            e.attrs[(*j)[1]] = (*j)[2];
        if (e.name == "text" && (*it)[3] != "/") {
            auto from = static_cast<std::size_t>(it->position() + it->length());
            auto to = svg.find("</text>", from);
            e.text = svg.substr(from, to - from);
        }
        out.push_back(e);
    }
    return out;
}

inline std::vector<SvgElement> svgElements(const std::vector<SvgElement>& all, const std::string& name,
                                           const std::string& layer = std::string())
{
    std::vector<SvgElement> out;
    for (const auto& e : all)
        if (e.name == name && (layer.empty() || e.attr("data-layer") == layer)) out.push_back(e);
    return out;
}

// A host run that a test talks to while it runs: through a terminal (forkpty) or through two
// pipes, as a program driving the host would. Each wait reads on from where the last one found
// its text and gives up after a long silence rather than hang.
class Conversation {
public:
    Conversation(const std::vector<std::string>& args, bool terminal)
    {
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        std::string exe = EDFX_CADHOST;
        argv.push_back(exe.data());
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (terminal) {
            pid_ = forkpty(&readFd_, nullptr, nullptr, nullptr);
            if (pid_ == 0) {
                execv(exe.c_str(), argv.data());
                _exit(127);
            }
            writeFd_ = readFd_;
            return;
        }
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(in[1]);
            close(out[0]);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        writeFd_ = in[1];
        readFd_ = out[0];
    }
    ~Conversation()
    {
        if (pid_ > 0 && status_ == -2) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        closeInput();
        if (readFd_ >= 0) close(readFd_);
    }
    bool started() const { return pid_ > 0; }
    bool waitFor(const std::string& text)
    {
        char buf[4096];
        for (int idle = 0; out_.find(text, from_) == std::string::npos && idle < 200;) {
            pollfd p{readFd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                ++idle;
                continue;
            }
            ssize_t n = read(readFd_, buf, sizeof buf);
            if (n <= 0) return false;
            out_.append(buf, static_cast<std::size_t>(n));
        }
        auto at = out_.find(text, from_);
        if (at == std::string::npos) return false;
        from_ = at + text.size();
        return true;
    }
    bool type(const std::string& text)
    {
        return write(writeFd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Ends the host's standard input (pipes only; at a terminal type Ctrl-D).
    void closeInput()
    {
        if (writeFd_ >= 0 && writeFd_ != readFd_) close(writeFd_);
        if (writeFd_ != readFd_) writeFd_ = -1;
    }
    // Reads the rest of the output and the exit status (-1 when the host did not exit normally).
    int finish()
    {
        char buf[4096];
        for (;;) {
            ssize_t n = read(readFd_, buf, sizeof buf);
            if (n <= 0) break;
            out_.append(buf, static_cast<std::size_t>(n));
        }
        int st = 0;
        waitpid(pid_, &st, 0);
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return status_;
    }
    const std::string& output() const { return out_; }

private:
    pid_t pid_ = -1;
    int readFd_ = -1, writeFd_ = -1;
    int status_ = -2;
    std::string out_;
    std::size_t from_ = 0;
};

// Runs a shell command line (for process substitution and the like); its output and status.
inline HostRun runShell(const std::string& command)
{
    HostRun r;
    std::string cmd = "bash -c '" + command + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace cadhost_test
