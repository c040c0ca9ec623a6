// Reading back what the IFC export wrote, as the tests compare it: the file's text, its data
// lines by entity number, the references of an attribute text, how often a text occurs.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ifctest {

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

// Entity name and the text between the line's outer parentheses, by entity number.
inline std::map<int, std::pair<std::string, std::string>> dataLines(const std::string& file)
{
    std::map<int, std::pair<std::string, std::string>> out;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '#') continue;
        const std::size_t eq = line.find(" = "), open = line.find('(');
        out[std::atoi(line.c_str() + 1)] = {line.substr(eq + 3, open - eq - 3),
                                            line.substr(open + 1, line.rfind(')') - open - 1)};
    }
    return out;
}

inline std::vector<int> refsIn(const std::string& s)
{
    std::vector<int> r;
    for (std::size_t i = s.find('#'); i != std::string::npos; i = s.find('#', i + 1)) r.push_back(std::atoi(s.c_str() + i + 1));
    return r;
}

inline int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace ifctest
