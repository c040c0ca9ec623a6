// Roof elements of a saved drawing as ezdxf reads them: each element INSERT with its layer, its
// rings from the xdata and the 3DFACEs of its block in world coordinates, by layer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace roofread {

struct P3 {
    double x = 0, y = 0, z = 0;
};

struct Element {
    std::string layer;
    std::vector<std::vector<P3>> rings; // outline first
    std::vector<std::vector<int>> codes; // the stored code of each ring vertex
    std::string handle;
    std::map<std::string, std::vector<std::vector<P3>>> faces; // by layer, world coordinates
};

// Each element INSERT: "E layer", its rings ("R" then "V x y z" lines) and its faces.
inline const char* kReadElements = R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("INSERT"):
    if not e.has_xdata("EDFX5$_$VFALDA-"):
        continue
    print("E", e.dxf.layer, e.dxf.handle)
    inside, point = False, None
    for t in e.get_xdata("EDFX5$_$VFALDA-"):
        if t.code == 1002:
            inside = t.value == "{"
            if inside:
                print("R")
        elif t.code == 1011:
            point = t.value
        elif t.code == 1070 and inside and point is not None:
            print("V", *point, t.value)
            point = None
    for f in e.virtual_entities():
        if f.dxftype() == "3DFACE":
            print("F", f.dxf.layer, *[c for v in f.wcs_vertices() for c in v])
)PY";

inline std::vector<Element> readElements(const std::string& dxf)
{
    const std::string py = cadhost_test::scratchDir() + "/roof_elements" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, kReadElements);
    const dxfcheck::Run r = dxfcheck::run({"/usr/bin/python3", py, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<Element> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string k;
        l >> k;
        if (k == "E") {
            out.emplace_back();
            l >> out.back().layer >> out.back().handle;
        } else if (k == "R") {
            out.back().rings.emplace_back();
            out.back().codes.emplace_back();
        } else if (k == "V") {
            P3 p;
            int code = 0;
            l >> p.x >> p.y >> p.z >> code;
            out.back().rings.back().push_back(p);
            out.back().codes.back().push_back(code);
        } else if (k == "F") {
            std::string layer;
            l >> layer;
            std::vector<P3> f(4);
            for (P3& p : f) l >> p.x >> p.y >> p.z;
            out.back().faces[layer].push_back(f);
        }
    }
    return out;
}

} // namespace roofread
