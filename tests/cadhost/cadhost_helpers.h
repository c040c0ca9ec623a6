// Runs the console host as a subprocess and reads what it wrote: standard output, standard
// error, exit status; talks to it through a terminal or pipes. For files named *_e2e_test.cpp.
#pragma once
#ifndef EDFX_E2E
#error "this test starts the console host: put it in a file named *_e2e_test.cpp (see tests/tools/README.md)"
#endif

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/dxf_check.h"
#include "tests/tools/svg_elements.h"
#include "tests/tools/test_files.h"

namespace cadhost_test {

using testfiles::inOrder;
using testfiles::parseSvg;
using testfiles::readFile;
using testfiles::savedDrawingPart;
using testfiles::scratchDir;
using testfiles::SvgElement;
using testfiles::svgElements;
using testfiles::writeFile;

struct HostRun {
    int status = -1; // exit status, or -1 when the host did not exit normally
    std::string out, err;
};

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
    // The sanitizer's notice of the host's context switches is no output of the host's.
    for (std::size_t at; (at = r.err.find("WARNING: ASan doesn't fully support makecontext")) != std::string::npos;) {
        const std::size_t nl = r.err.rfind('\n', at);
        const std::size_t begin = nl == std::string::npos ? 0 : nl + 1;
        const std::size_t end = r.err.find('\n', at);
        r.err.erase(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// The script lines that save the drawing as it stands in the middle of a script (an old file of
// that name removed first, so that SAVEAS asks nothing more).
inline std::string saveAs(const std::string& file)
{
    std::filesystem::remove(file);
    return "SAVEAS\nDXF\n16\n" + file + "\n";
}

// ezdxf's summary of a DXF file (tests/cadhost/fixtures/dxf_summary.py): the audit's errors, the
// layers, one line per model-space entity; what the reader wrote on its errors comes last.
inline std::vector<std::string> dxfSummary(const std::string& path)
{
    const dxfcheck::Run r =
        dxfcheck::python({std::string(EDFX_SOURCE_DIR) + "/tests/cadhost/fixtures/dxf_summary.py", path});
    std::vector<std::string> lines;
    std::istringstream in(r.out + r.err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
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

// The plot of a view from VPOINT 1,-1,1 against the 3-D corners it shows: every point of every
// polygon and polyline drawn on a layer that begins with `layerPrefix` must be the parallel
// projection of one of `corners`, to within 1 / `grid` (and a cell either side).
struct ProjectedPlot {
    int drawn = 0;                    // polygons and polylines on the layers
    std::vector<std::string> strays;  // plotted points that project no corner
};
inline ProjectedPlot checkPlotAgainstCorners(const std::string& svgPath, const std::string& layerPrefix,
                                             const std::vector<std::array<double, 3>>& corners, double grid)
{
    const double s2 = std::sqrt(2.0), s6 = std::sqrt(6.0);
    std::set<std::pair<long, long>> projected;
    for (const auto& p : corners)
        projected.insert({std::lround((p[0] + p[1]) / s2 * grid), std::lround((-p[0] + p[1] + 2 * p[2]) / s6 * grid)});
    ProjectedPlot out;
    for (const auto& e : parseSvg(readFile(svgPath))) {
        if ((e.name != "polygon" && e.name != "polyline") || e.attr("data-layer").rfind(layerPrefix, 0) != 0) continue;
        ++out.drawn;
        std::istringstream pts(e.attr("points"));
        for (std::string xy; pts >> xy;) {
            const auto comma = xy.find(',');
            const double x = std::stod(xy.substr(0, comma)), y = -std::stod(xy.substr(comma + 1));
            bool found = false;
            for (long dx : {-1L, 0L, 1L})
                for (long dy : {-1L, 0L, 1L})
                    found = found || projected.count({std::lround(x * grid) + dx, std::lround(y * grid) + dy});
            if (!found) out.strays.push_back(xy);
        }
    }
    return out;
}

} // namespace cadhost_test
