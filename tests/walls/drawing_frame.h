// A drawing made in a frame of its own: every typed point turned by the frame's angle and moved
// to its origin, every typed angle turned with it; what the drawing holds is brought back into
// the drawing's own coordinates to be compared with a hand computation made once. The example
// house (examples/casa.scr with the library's openings and structures) in such a frame.
#pragma once

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"

namespace drawing_frame {

inline constexpr double kPi = 3.14159265358979323846;

struct Pt {
    double x = 0, y = 0;
};

struct Frame {
    double ox = 0, oy = 0, deg = 0;

    Pt at(double x, double y) const
    {
        const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
        return {ox + c * x - s * y, oy + s * x + c * y};
    }
    // A point of the drawing in the house's coordinates.
    Pt back(double x, double y) const
    {
        const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
        const double dx = x - ox, dy = y - oy;
        return {c * dx + s * dy, -s * dx + c * dy};
    }
    // An angle of the drawing (degrees) in the house's coordinates, in [0, 360).
    double backAngle(double a) const
    {
        const double r = std::fmod(a - deg, 360.0);
        return r < 0 ? r + 360.0 : r;
    }
    std::string pt(double x, double y) const
    {
        const Pt p = at(x, y);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.12g,%.12g", p.x, p.y);
        return buf;
    }
    std::string angle(double a) const
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.12g", a + deg);
        return buf;
    }
    std::string name() const
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "origin %g,%g turned %g", ox, oy, deg);
        return buf;
    }
};

// The house where the example draws it, and elsewhere at angles that leave no face on an axis.
inline const std::vector<Frame>& frames()
{
    static const std::vector<Frame> f = {{0, 0, 0}, {2500, -1300, 30}, {-700, 4200, 135}};
    return f;
}

// examples/casa.scr in the frame: points and the angles typed for the arc of the curved wall,
// the pillar and the arched opening; chord, rise and distances stay as they are.
inline std::string houseScript(const Frame& f)
{
    static const std::regex point(R"(^(-?[0-9.]+),(-?[0-9.]+)$)");
    std::istringstream in(cadhost_test::readFile(std::string(EDFX_SOURCE_DIR) + "/examples/casa.scr"));
    std::string out, line, object;
    int afterArc = 0, afterPoint = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (line == "ARco") {
            afterArc = 1;
        } else if (afterArc > 0 && ++afterArc == 4) { // chord, rise, then the chord's angle
            line = f.angle(std::stod(line));
            afterArc = 0;
        } else if (std::regex_match(line, m, point)) {
            line = f.pt(std::stod(m[1]), std::stod(m[2]));
            afterPoint = 1;
            out += line + "\n";
            continue;
        } else if (afterPoint && object == "PILASTRO_R") {
            // The pillar's rotation, which Enter leaves at 0; typed, the insertion repeats and
            // Enter ends it.
            line = f.angle(line.empty() ? 0.0 : std::stod(line)) + "\n";
        } else if (afterPoint && object == "VANOARCO") {
            line = f.angle(std::stod(line)); // the opening's angle on its arc
        }
        if (line == "OGGETTO")
            object.clear();
        else if (object.empty() && afterPoint == 0 && !line.empty() && line[0] != '@')
            object = line;
        afterPoint = 0;
        out += line + "\n";
    }
    return out;
}

} // namespace drawing_frame
