// Files of a test: its scratch folder, whole files read and written, and the parts of a saved
// drawing or of a program's output that tests compare. Starts nothing; for any test.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testfiles {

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

// The text of a script of examples/, as a user types it into the host.
inline std::string exampleScript(const std::string& name)
{
    return readFile(std::string(EDFX_SOURCE_DIR) + "/examples/" + name);
}
// The same, one input a line.
inline std::vector<std::string> exampleScriptLines(const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream in(exampleScript(name));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace testfiles
