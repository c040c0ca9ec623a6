// What the tests of the wall-editing commands compare through the console host: the faces of
// the example house saved, and every live entity of the drawing in this process.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/gcdb.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/walls/drawing_state.h"
#include "tests/walls/saved_lines_helpers.h"

namespace walledit_test {

using cadhost_test::saveAs;

// Runs the script in the console host (on `drawing` when given) from scratch files named
// prefix + name, saving the drawing to prefix + name + ".dxf"; the host must succeed.
inline cadhost_test::HostRun runScript(const std::string& prefix, const std::string& name, const std::string& script,
                                       const std::string& drawing)
{
    const std::string base = cadhost_test::scratchDir() + "/" + prefix + name;
    cadhost_test::writeFile(base + ".scr", script);
    std::vector<std::string> args = {"--quiet", "--script", base + ".scr", "--save", base + ".dxf"};
    if (!drawing.empty()) args.push_back(drawing);
    cadhost_test::HostRun r = cadhost_test::runCadhost(args);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
    return r;
}

inline const std::string kExt = "EDFX2DMURIEST$0", kPart = "EDFX2DTRAMEZZI$0";

// The script that draws the example house.
inline std::string house()
{
    return testfiles::exampleScript("casa_muri.scr");
}

using Face = savedlines::SavedLine;

inline bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }
inline bool sameSegment(const Face& f, const Face& g)
{
    return f.layer == g.layer && ((near(f.x1, g.x1) && near(f.y1, g.y1) && near(f.x2, g.x2) && near(f.y2, g.y2)) ||
                                  (near(f.x1, g.x2) && near(f.y1, g.y2) && near(f.x2, g.x1) && near(f.y2, g.y1)));
}

inline std::string describe(const std::vector<Face>& v)
{
    std::ostringstream s;
    s.precision(10);
    for (const Face& f : v) s << "  " << f.layer << " " << f.x1 << "," << f.y1 << " " << f.x2 << "," << f.y2 << "\n";
    return s.str();
}

// Exactly the faces wanted on the wall layers (either direction), each with the xdata of a face
// of its layer before the command.
inline void expectFaces(const std::vector<Face>& all, const std::vector<Face>& want, const std::vector<Face>& before,
                        const std::string& name)
{
    std::vector<Face> got;
    for (const Face& f : all)
        if (f.layer.rfind("EDFX", 0) == 0) got.push_back(f);
    std::vector<bool> used(got.size(), false);
    for (const Face& w : want) {
        bool found = false;
        for (size_t i = 0; i < got.size() && !found; ++i)
            if (!used[i] && sameSegment(got[i], w)) used[i] = found = true;
        EXPECT_TRUE(found) << name << ": no face " << describe({w}) << "in\n" << describe(got);
    }
    EXPECT_EQ(got.size(), want.size()) << name << ":\n" << describe(got);
    for (const Face& g : got) {
        bool sameXdata = false;
        for (const Face& b : before) sameXdata = sameXdata || (b.layer == g.layer && b.xdata == g.xdata);
        EXPECT_TRUE(sameXdata && g.xdata.find("DATITIPOMURO") != std::string::npos) << name << ": " << g.xdata;
    }
}

// The faces of the example house, less those named, plus those given.
inline std::vector<Face> houseWith(const std::vector<Face>& gone, const std::vector<Face>& added)
{
    std::vector<Face> all = {
        {kExt, -30, -30, 1030, -30},
        {kExt, 1030, -30, 1030, 830},
        {kExt, 1030, 830, -30, 830},
        {kExt, -30, 830, -30, -30},
        {kExt, 0, 0, 495, 0},
        {kExt, 505, 0, 1000, 0},
        {kExt, 1000, 0, 1000, 800},
        {kExt, 1000, 800, 505, 800},
        {kExt, 495, 800, 0, 800},
        {kExt, 0, 800, 0, 405},
        {kExt, 0, 395, 0, 0},
        {kPart, 505, 0, 505, 800},
        {kPart, 495, 0, 495, 395},
        {kPart, 495, 405, 495, 800},
        {kPart, 0, 395, 495, 395},
        {kPart, 0, 405, 495, 405},
        {"EDFX2DMURICA$0", 1100, 185, 1300, 185},
        {"EDFX2DMURICA$0", 1100, 215, 1300, 215},
    };
    std::vector<Face> out;
    for (const Face& f : all) {
        bool drop = false;
        for (const Face& g : gone) drop = drop || sameSegment(f, g);
        if (!drop) out.push_back(f);
    }
    out.insert(out.end(), added.begin(), added.end());
    return out;
}

} // namespace walledit_test
