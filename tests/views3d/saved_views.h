// The views of a saved drawing as ezdxf reads them (strictly, audited): the INSERTs of model
// space with their xdata, the anonymous blocks with their entity counts and every LINE with its
// owner ("*" for model space).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ge/OdGePoint3d.h"
#include "tests/tools/dxf_check.h"

// Runs a Python dump script on a DXF and sorts its lines, by their leading word, into inserts,
// block counts, lines and hatches. The order of the output matters: XDATA belongs to the INSERT
// read last, GRADIENT and FILLCOLOUR to the HATCH read last. Tests then pick lines and hatches by
// owner.
struct SavedInsert {
    std::string block;
    OdGePoint3d at;
    std::map<std::string, std::vector<std::pair<int, std::vector<double>>>> xdata;
};
struct SavedLine {
    std::string owner, layer;
    int colour = 0;
    OdGePoint3d a, b;
};
struct SavedHatch {
    std::string owner, layer, pattern;
    int type = 0, loops = 0;
    bool closed = false;
    double scale = 0, angle = 0;
    std::vector<OdGePoint3d> outline; // the first loop, z 0
    // A gradient fill: its name ("" for none), rotation in degrees and two colour indexes.
    std::string gradient;
    double gradientRotation = 0;
    // Stays -1 while no GRADIENT line has been read for the hatch.
    int gradientColours[2] = {-1, -1};
    // 256 is the DXF index for ByLayer, kept unless a FILLCOLOUR line follows.
    int colour = 256;
};
struct SavedViews {
    std::vector<SavedInsert> inserts;
    std::map<std::string, int> blocks; // anonymous blocks and their entity counts
    std::vector<SavedLine> lines;
    std::vector<SavedHatch> hatches;
    // Returns copies in file order, and an empty list for an unknown owner.
    std::vector<SavedHatch> hatchesOf(const std::string& owner) const
    {
        std::vector<SavedHatch> v;
        for (const SavedHatch& h : hatches)
            if (h.owner == owner) v.push_back(h);
        return v;
    }
    std::vector<SavedLine> linesOf(const std::string& owner) const
    {
        std::vector<SavedLine> v;
        for (const SavedLine& l : lines)
            if (l.owner == owner) v.push_back(l);
        return v;
    }
};

inline SavedViews readSavedViews(const std::string& dxf)
{
    const dxfcheck::Run r =
        dxfcheck::python({std::string(EDFX_SOURCE_DIR) + "/tests/views3d/views_dump.py", dxf});
    // A failed run is reported but does not stop the parsing, so the caller may get partial or
    // empty lists.
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    SavedViews v;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string kind;
        l >> kind;
        if (kind == "INSERT") {
            SavedInsert s;
            l >> s.block >> s.at.x >> s.at.y >> s.at.z;
            v.inserts.push_back(s);
        } else if (kind == "XDATA" && !v.inserts.empty()) {
            std::string app;
            int code = 0;
            l >> app >> code;
            std::vector<double> values;
            // Reads numbers until the line ends or a field is not a number; a text value therefore
            // leaves an empty list beside its code.
            for (double d; l >> d;) values.push_back(d);
            // Entries of one application are appended, so their order and repeated codes are
            // preserved.
            v.inserts.back().xdata[app].emplace_back(code, values);
        } else if (kind == "BLOCK") {
            std::string n;
            int count = 0;
            l >> n >> count;
            v.blocks[n] = count;
        } else if (kind == "LINE") {
            SavedLine s;
            l >> s.owner >> s.layer >> s.colour >> s.a.x >> s.a.y >> s.a.z >> s.b.x >> s.b.y >> s.b.z;
            v.lines.push_back(s);
        } else if (kind == "GRADIENT" && !v.hatches.empty()) {
            // A reference, so the values land in the stored hatch and not in a copy.
            SavedHatch& h = v.hatches.back();
            l >> h.gradient >> h.gradientRotation >> h.gradientColours[0] >> h.gradientColours[1];
        } else if (kind == "FILLCOLOUR" && !v.hatches.empty()) {
            l >> v.hatches.back().colour;
        } else if (kind == "HATCH") {
            SavedHatch h;
            int n = 0, closed = 0;
            l >> h.owner >> h.layer >> h.pattern >> h.type >> h.scale >> h.angle >> h.loops >> closed >> n;
            h.closed = closed != 0;
            // The count n comes just before the points, each given as x and y only, so z keeps its
            // default.
            for (int i = 0; i < n; ++i) {
                OdGePoint3d p;
                l >> p.x >> p.y;
                h.outline.push_back(p);
            }
            v.hatches.push_back(h);
        }
    }
    return v;
}
