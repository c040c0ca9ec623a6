// Runs the console host as a subprocess and reads what it wrote: standard output, standard
// error, exit status, and the elements of an SVG plot.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// Runs cadhost with the arguments; stdinText becomes its standard input (a file, no terminal).
inline HostRun runCadhost(const std::vector<std::string>& args, const std::string& stdinText = "",
                          const std::map<std::string, std::string>& env = {})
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

} // namespace cadhost_test
