// Hatch pattern files (.pat): "*NAME, description" header lines, each followed by its line
// families "angle, x, y, dx, dy [, dash ...]"; ";" starts a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HatchPatternLine {
    double angle = 0.0; // degrees
    double baseX = 0.0, baseY = 0.0;
    double offsetX = 0.0, offsetY = 0.0;
    std::vector<double> dashes; // positive dash, negative gap, 0 dot
};

struct HatchPattern {
    std::string name;        // as written in the header
    std::string description; // text after the first comma, trimmed
    std::vector<HatchPatternLine> lines;
};

struct PatternFileProblem {
    int line = 0; // 1-based
    std::string text;
};

class PatternFile {
public:
    // Reads the file's bytes (Windows-1252); line families that do not read as numbers are
    // left out and listed in problems().
    void parse(std::string_view fileBytes);
    bool read(const std::string& path);

    const std::vector<HatchPattern>& patterns() const { return patterns_; }
    const std::vector<PatternFileProblem>& problems() const { return problems_; }

    // The pattern of exactly this name, compared without regard to case (ANSI3 does not find
    // ANSI31); null when the file has none.
    const HatchPattern* find(std::string_view name) const;

private:
    std::vector<HatchPattern> patterns_;
    std::vector<PatternFileProblem> problems_;
};

// The name of a header line ("*ANSI31, ANSI Iron" gives "ANSI31"); empty for other lines.
std::string patternHeaderName(std::string_view line);
