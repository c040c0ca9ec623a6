// The example house drawn by the console host for the rooms, and what ezdxf reads of a drawing
// with rooms: every room label with its values and attributes, the openings' room items, the
// contour polylines, the under-roof triangles, the room tables' heads, rows and totals with their
// attributes; the audit's findings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/library_host_run.h"
#include "tests/rooms/room_fixture.h"
#include "tests/rooms/room_house.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/test_files.h"

namespace roomtest {

// For every room label: its values; for its attributes tag and text; for every opening the
// room items of its schedule data; for every contour polyline its area with its arcs.
inline constexpr const char* kRoomFacts = R"PY(
import sys, math
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
def v(x):
    if isinstance(x, float):
        return repr(x)
    return ("S:" + x.replace(" ", "_")) if isinstance(x, str) else str(x)
msp = doc.modelspace()
for e in msp.query("INSERT"):
    if e.has_xdata("EDFX5$_$ETICHETTEVANI-"):
        items = [t.value for t in e.get_xdata("EDFX5$_$ETICHETTEVANI-")]
        print("LABEL", e.dxf.handle, e.dxf.layer, len(items), " ".join(v(x) for x in items[1:28]))
        for a in e.attribs:
            print("ATTRIB", e.dxf.handle, a.dxf.tag, v(a.dxf.text))
            print("HEIGHT", e.dxf.handle, repr(a.dxf.height))
        if e.has_xdata("EDFX5$_$POLILINE-"):
            p = [t.value for t in e.get_xdata("EDFX5$_$POLILINE-")]
            print("LINK", e.dxf.handle, p[0], p[1])
    for app, kind in (("EDFX5$_$TABELLEVANI-", "HEAD"), ("EDFX5$_$RECORDVANI-", "ROW"), ("EDFX5$_$TOTABVANI-", "TOTAL")):
        if e.has_xdata(app):
            items = [t.value for t in e.get_xdata(app)]
            print(kind, e.dxf.handle, e.dxf.layer, " ".join(v(x) for x in items), "|",
                  " ".join(a.dxf.tag + "=" + a.dxf.text.replace(" ", "_") for a in e.attribs))
    if e.has_xdata("EDFX6$_$ABINFISSI_OBJ-"):
        items = [t.value for t in e.get_xdata("EDFX6$_$ABINFISSI_OBJ-")]
        print("OPENING", e.dxf.handle, " ".join(v(x) for x in items[15:19]))
    if e.has_xdata("EDFX13CAD$_$TRIANGSOTTOTETTO-"):
        items = [t.value for t in e.get_xdata("EDFX13CAD$_$TRIANGSOTTOTETTO-")]
        print("TRIANGLE", items[1], items[3], repr(items[8]), repr(items[9]))
for e in msp.query("LWPOLYLINE"):
    pts = list(e.get_points("xyb"))
    s = 0.0
    for i in range(len(pts)):
        x1, y1, b = pts[i]
        x2, y2, _ = pts[(i + 1) % len(pts)]
        s += x1 * y2 - x2 * y1
        if b:
            c = math.hypot(x2 - x1, y2 - y1)
            t = 4 * math.atan(abs(b))
            r = c / (2 * math.sin(t / 2))
            s += 2 * math.copysign(r * r * (t - math.sin(t)) / 2, b)
    print("CONTOUR", e.dxf.handle, e.dxf.layer, repr(abs(s) / 2))
)PY";

// Filled from several output lines: LABEL creates it, and the ATTRIB, HEIGHT and LINK lines after
// it add to the newest one.
struct Label {
    std::string handle, layer;
    // Counts all the xdata items of the label, so it can exceed the size of values, which the
    // script cuts to items 1 to 27.
    int items = 0;
    std::vector<std::string> values; // variables 60 ... 84, leader, ceiling
    std::map<std::string, std::string> attribs;
    // Each attribute's height overwrites the one before, so the last attribute counts. It stays 0
    // for a label without attributes.
    double textHeight = 0;
    // Stays empty when the label carries no polyline link.
    std::string contour;
    // The script leaves out item 0, so variable 60 is at index 0 here. For numbers only: a text
    // begins with "S:" and makes stod throw.
    double value(int variable) const { return std::stod(values.at(static_cast<std::size_t>(variable - 60))); }
    // For texts only: it cuts the two characters "S:". Spaces arrive as underscores, so "a b"
    // reads "a_b".
    std::string text(int variable) const { return values.at(static_cast<std::size_t>(variable - 60)).substr(2); }
};
// A room table's head, row or total: its xdata items after the application and its attributes.
struct TablePart {
    std::string handle, layer;
    // Texts keep their "S:" here, while the attributes below are stored without it.
    std::vector<std::string> items;
    std::map<std::string, std::string> attribs;
};
struct Facts {
    std::string audit;
    std::vector<TablePart> heads, rows, totals;
    std::vector<Label> labels;
    std::map<std::string, std::string> openings; // handle -> items 17 .. 20
    std::map<std::string, double> contours;      // handle -> area
    std::vector<std::string> triangles;
};

// Runs the script on the file and sorts its output line by line into the lists. The callback gets
// the first word as the tag and the rest as a stream, and relies on the order in which the script
// prints.
inline Facts readFacts(const std::string& dxf)
{
    Facts f;
    f.audit = dxfcheck::ezdxfFacts(kRoomFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        std::string handle;
        if (tag == "LABEL") {
            Label l;
            w >> l.handle >> l.layer >> l.items;
            // Reading word by word works because the script replaces the spaces inside a text, so
            // each value is exactly one word.
            for (std::string x; w >> x;) l.values.push_back(x);
            f.labels.push_back(l);
        }
        // The script prints attributes right after their label, so the last label is the owner.
        // The check guards back(), which is undefined on an empty vector.
        if (tag == "ATTRIB" && !f.labels.empty()) {
            std::string t, value;
            w >> handle >> t >> value;
            // An empty attribute arrives as "S:" alone and is stored as an empty string.
            f.labels.back().attribs[t] = value.substr(0, 2) == "S:" ? value.substr(2) : value;
        }
        if (tag == "HEIGHT" && !f.labels.empty()) w >> handle >> f.labels.back().textHeight;
        if (tag == "LINK" && !f.labels.empty()) {
            std::string fromPolyline;
            // The first link item is read only to reach the second.
            w >> handle >> fromPolyline >> f.labels.back().contour;
        }
        if (tag == "OPENING") {
            w >> handle;
            std::string rest;
            std::getline(w, rest);
            // The four items stay together as one string, without the blank that getline leaves in
            // front.
            f.openings[handle] = rest.substr(rest.find_first_not_of(' '));
        }
        if (tag == "CONTOUR") {
            std::string layer;
            double area;
            w >> handle >> layer >> area;
            // The script adds the arc segments to the polygon's area and takes the absolute value,
            // so the drawing direction does not matter.
            f.contours[handle] = area;
        }
        if (tag == "TRIANGLE") {
            std::string rest;
            std::getline(w, rest);
            // The rest still begins with its blank, so adding the tag restores the whole printed
            // line.
            f.triangles.push_back(tag + rest);
        }
        if (tag == "HEAD" || tag == "ROW" || tag == "TOTAL") {
            TablePart t;
            w >> t.handle >> t.layer;
            bool attributes = false;
            for (std::string x; w >> x;) {
                // The bar parts the items from the attributes. A text item equal to "|" cannot be
                // mistaken for it, as it would arrive as "S:|".
                if (x == "|") {
                    attributes = true;
                } else if (!attributes) {
                    t.items.push_back(x);
                } else if (const std::size_t eq = x.find('='); eq != std::string::npos) {
                    t.attribs[x.substr(0, eq)] = x.substr(eq + 1);
                }
            }
            (tag == "HEAD" ? f.heads : tag == "ROW" ? f.rows : f.totals).push_back(t);
        }
    });
    return f;
}

} // namespace roomtest
