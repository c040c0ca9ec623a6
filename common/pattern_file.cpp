/*
 * Turns pattern text into named patterns in one pass: a header opens a pattern, and the number
 * lines after it join the last one opened. Comments and outer blanks are cut first, so blank and
 * comment-only lines vanish. Lines that cannot be used are kept with their number, and parsing
 * goes on. Each parse replaces the earlier results.
 */
#include "common/pattern_file.h"

#include "common/textline.h"

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A line without its comment.
std::string_view stripComment(std::string_view line)
{
    size_t semi = line.find(';');
    return semi == std::string_view::npos ? line : line.substr(0, semi);
}

bool parseFamily(std::string_view text, HatchPatternLine& out)
{
    std::vector<double> values;
    size_t i = 0;
    while (true) {
        double v = 0.0;
        if (!scanCReal(text, i, v)) return false;
        values.push_back(v);
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        if (text[i] != ',') return false;
        ++i;
    }
    if (values.size() < 5) return false;
    out.angle = values[0];
    out.baseX = values[1];
    out.baseY = values[2];
    out.offsetX = values[3];
    out.offsetY = values[4];
    // The size check above keeps begin() + 5 in range: five values leave dashes empty, seven give
    // two.
    out.dashes.assign(values.begin() + 5, values.end());
    return true;
}

} // namespace

std::string patternHeaderName(std::string_view line)
{
    if (line.empty() || line[0] != '*') return {};
    std::string_view rest = line.substr(1);
    // Cutting at the comma and then at ";" turns "*A;b, c" into "A".
    return std::string(trim(stripComment(rest.substr(0, rest.find(',')))));
}

void PatternFile::parse(std::string_view fileBytes)
{
    patterns_.clear();
    problems_.clear();
    TextLineReader reader(fileBytes);
    std::string line;
    while (reader.readTextLine(line)) {
        std::string_view body = trim(stripComment(line));
        if (body.empty()) continue;
        if (body[0] == '*') {
            HatchPattern p;
            p.name = patternHeaderName(body);
            size_t comma = body.find(',');
            if (comma != std::string_view::npos) p.description = trim(body.substr(comma + 1));
            if (p.name.empty())
                problems_.push_back({reader.lineNumber(), line});
            else
                patterns_.push_back(std::move(p));
            continue;
        }
        HatchPatternLine family;
        // A family needs an open pattern, since back() on an empty vector is undefined.
        if (patterns_.empty() || !parseFamily(body, family)) {
            problems_.push_back({reader.lineNumber(), line});
            continue;
        }
        patterns_.back().lines.push_back(std::move(family));
    }
}

bool PatternFile::read(const std::string& path)
{
    std::string bytes;
    if (!readFileBytes(path, bytes)) {
        // A failed read also drops the results of the previous file.
        patterns_.clear();
        problems_.clear();
        return false;
    }
    parse(bytes);
    return true;
}

const HatchPattern* PatternFile::find(std::string_view name) const
{
    // Of duplicate names the first wins; the pointer lasts until the next parse or read.
    for (const HatchPattern& p : patterns_)
        if (equalsNoCase(p.name, name)) return &p;
    return nullptr;
}
