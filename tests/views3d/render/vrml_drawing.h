// Drawings of this process for the VRML tests: 3DFACEs, light objects, and the world written
// with Enter at the camera prompt.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/views3d/render/render_drawing.h"
#include "views3d/render/vrml_out.h"

namespace vrmltest {

using pdtest::Groups;


// Counts overlapping matches too, since the search resumes one character after the last start:
// "aa" in "aaa" gives 2.
inline int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Needs at least four corners, as the size is not checked; a triangle repeats one. Corner i goes
// into group 10 + i, so 10 to 13.
inline void face(const std::string& layer, const std::vector<std::array<double, 3>>& c)
{
    Groups g;
    g.text(0, "3DFACE").text(8, layer);
    for (int i = 0; i < 4; ++i) g.point(10 + i, c[i][0], c[i][1], c[i][2]);
    ASSERT_EQ(g.make(), RTNORM);
}

inline void light(int kind, double x, double y, double z, double rotation, const std::vector<std::pair<int, double>>& params)
{
    pdtest::registerApp("EDFX5$_$PARAMETRI-");
    pdtest::registerApp("EDFX5$_$PARASPEC-");
    // A found table entry is a buffer chain to be released here; the empty block is made only when
    // the search finds none, so several lights can share it.
    if (resbuf* b = gcdbTblSearch("BLOCK", "OGGETTO", 0))
        odutRelRb(b);
    else
        pdtest::makeEmptyBlock("OGGETTO");
    Groups g;
    g.text(0, "INSERT").text(2, "OGGETTO").text(8, "0").point(10, x, y, z).real(50, rotation);
    g.xdata().text(1001, "EDFX5$_$PARAMETRI-").text(1000, "LUCE").text(1000, "Luce");
    g.shortValue(1070, 49).shortValue(1070, 1).point(1010, 0, 0, 0).shortValue(1070, 0).point(1010, 0, 0, 0);
    g.point(1010, 0, 0, 0);
    // Each parameter is its number followed by its value. They must come before the next 1001,
    // which starts another application's data; the kind goes there, as number 34.
    for (const auto& [n, v] : params) g.shortValue(1070, n).real(1040, v);
    g.text(1001, "EDFX5$_$PARASPEC-").shortValue(1070, 33).real(1040, 0).shortValue(1070, 34).real(1040, kind);
    ASSERT_EQ(g.make(), RTNORM);
}

class VrmlWorld : public RenderDrawing {
protected:
    std::string world()
    {
        // Queued before buildWorld, which takes its camera answer from the session.
        session->feed({""}); // Enter at the camera prompt
        CVrmlOut vrml;
        std::string text;
        EXPECT_TRUE(vrml.buildWorld(text));
        return text;
    }
    // The shape text that holds `point`.
    static std::string shapeWith(const std::string& text, const std::string& point)
    {
        const size_t at = text.find(point);
        if (at == std::string::npos) return {};
        // Cuts from the nearest "Shape {" before the first match up to, but without, the next
        // "solid FALSE".
        const size_t from = text.rfind("Shape {", at), to = text.find("solid FALSE", at);
        return text.substr(from, to - from);
    }
};

// The axis must have unit length. A quarter turn about (0,0,1) takes (1,0,0) to (0,1,0).
inline void rotate(const double axis[3], double angle, const double v[3], double r[3])
{
    // Rodrigues' formula.
    const double c = std::cos(angle), s = std::sin(angle);
    // The dot and cross products are finished before r is written, so r may be the same array as
    // v, but not as axis.
    const double d = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const double x[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2], axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i) r[i] = v[i] * c + x[i] * s + axis[i] * d * (1 - c);
}

} // namespace vrmltest
