// The 3DFACEs of a saved drawing as ezdxf reads them (after a clean audit).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/dxf_check.h"

namespace faces3d_test {

// Runs a Python dump script on a DXF and parses each printed line into a layer, flags and four
// corners, from which a face works out its shape and area.
struct Face {
    std::string layer;
    int flags = 0;
    double c[4][3]{};
    // True when the fourth corner repeats the first, not the third.
    bool triangle() const
    {
        return std::fabs(c[3][0] - c[0][0]) + std::fabs(c[3][1] - c[0][1]) + std::fabs(c[3][2] - c[0][2]) < 1e-9;
    }
    // Splits the face along the diagonal 0-2; a repeated third corner simply adds a second
    // triangle of zero area.
    double area() const
    {
        auto tri = [](const double* a, const double* b, const double* d) {
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
            return std::sqrt(x * x + y * y + z * z) / 2;
        };
        return tri(c[0], c[1], c[2]) + (triangle() ? 0.0 : tri(c[0], c[2], c[3]));
    }
};

inline std::vector<Face> savedFaces(const std::string& dxf)
{
    const dxfcheck::Run r =
        dxfcheck::python({std::string(EDFX_SOURCE_DIR) + "/tests/views3d/faces3d_dump.py", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<Face> v;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Face f;
        l >> f.layer >> f.flags;
        for (auto& p : f.c) l >> p[0] >> p[1] >> p[2];
        // A line with a missing or unreadable number leaves the stream failed and is skipped.
        if (l) v.push_back(f);
    }
    return v;
}

} // namespace faces3d_test
