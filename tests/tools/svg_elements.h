// The elements of an SVG plot with their attributes, as the console host writes them.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace testfiles {

// One element of an SVG file with its attributes (and its text, for <text>).
struct SvgElement {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text;
    // A missing attribute gives an empty string, the same as one written with an empty value.
    std::string attr(const std::string& k) const
    {
        auto it = attrs.find(k);
        return it == attrs.end() ? std::string() : it->second;
    }
};

// Gives a flat list in file order: nesting is lost, and closing tags do not match because a letter
// must follow the bracket.
inline std::vector<SvgElement> parseSvg(const std::string& svg)
{
    std::vector<SvgElement> out;
    // A tag matches only if all its attributes have double-quoted values and names of letters,
    // colons and hyphens; otherwise the whole element is skipped.
    std::regex tag(R"(<([a-zA-Z]+)((?:\s+[a-zA-Z:-]+="[^"]*")*)\s*(/?)>)");
    std::regex attr(R"(([a-zA-Z:-]+)="([^"]*)\")");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator(); ++it) {
        SvgElement e;
        e.name = (*it)[1];
        // A named copy, since the iterator below keeps pointing into the string it searches.
        std::string a = (*it)[2];
        for (auto j = std::sregex_iterator(a.begin(), a.end(), attr); j != std::sregex_iterator(); ++j)
            e.attrs[(*j)[1]] = (*j)[2];
        if (e.name == "text" && (*it)[3] != "/") {
            auto from = static_cast<std::size_t>(it->position() + it->length());
            auto to = svg.find("</text>", from);
            // The text stays raw, entities undecoded; without a closing tag the length is clamped
            // to the end of the file.
            e.text = svg.substr(from, to - from);
        }
        out.push_back(e);
    }
    return out;
}

// An empty layer selects elements of every layer, including those without a data-layer.
inline std::vector<SvgElement> svgElements(const std::vector<SvgElement>& all, const std::string& name,
                                           const std::string& layer = std::string())
{
    std::vector<SvgElement> out;
    for (const auto& e : all)
        if (e.name == name && (layer.empty() || e.attr("data-layer") == layer)) out.push_back(e);
    return out;
}

} // namespace testfiles
