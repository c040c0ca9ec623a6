/*
 * Plots the model space of a drawing as an SVG picture. plotModelSpaceSvg first loads layers and
 * linetypes into a Plot, records what the entities draw, and projects the primitives when the
 * current view is not the plan view. It then gathers extents, derives the page and the paper scale
 * from them, and only after that writes elements, because stroke widths and dash lengths depend on
 * that scale. Coordinates stay in drawing units with y negated, and the viewBox maps them to the
 * page. The file variant runs the same plot into standard output or an atomically written file.
 */
#include "cadhost/svg_plot.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "db/OdDbEntities.h"
#include "db/OdDbLayouts.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "host/gced.h"
#include "win/atomicfile.h"

namespace cadhost {

namespace {

// The two flags act at different stages: frozen skips an entity before it draws, while hidden
// drops single primitives after drawing.
struct LayerInfo {
    std::string name;
    bool hidden = false; // frozen or off
    bool frozen = false;
    uint32_t rgb = 0;
    int lineWeight = -3; // 1/100 mm; -3 the default
    OdDbStub* linetype = nullptr;
};

// The lineweight of "Default", in 1/100 mm.
constexpr int kDefaultLineWeight = 25;

// Where a text's first line starts (left end of its baseline) along its direction d and across
// it (up), from its justification; and how long its longest line is.
struct TextPlace {
    double along = 0, across = 0, length = 0, lineStep = 0;
    int lines = 1;
};

// Used both for the extents and for writing, so the page has room for the text where it is placed.
TextPlace placeText(const OdGiPrimitive& p)
{
    TextPlace t;
    std::size_t longest = 0, cur = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and are passed
    // over, so a two-byte letter counts once.
    for (char c : p.text) {
        if (c == '\n') {
            ++t.lines;
            cur = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            longest = std::max(longest, ++cur);
        }
    }
    // An estimate without font metrics: four characters of height 2.5 and width 1 give 2.5 * 0.6 *
    // 4 = 6.
    t.length = p.height * p.width * 0.6 * static_cast<double>(longest);
    t.lineStep = p.height * 5.0 / 3.0;
    // These two justifications fit the text between two given points, so their distance replaces
    // the estimate.
    if (p.hAlign == 3 || p.hAlign == 5) t.length = (p.alignEnd - p.center).length();
    if (p.hAlign == 1 || p.hAlign == 4)
        t.along = -t.length / 2;
    else if (p.hAlign == 2)
        t.along = -t.length;
    // From the last baseline to the top of the first line. Three lines of height 3 step by 5, so
    // the block is 13: vAlign 1 puts the first baseline 10 above the point and the last one on it,
    // vAlign 2 puts the first 3.5 above, and vAlign 3 puts it 3 below.
    const double block = p.height + (t.lines - 1) * t.lineStep;
    // Across: from the given point up to the first baseline.
    if (p.vAlign == 3)
        t.across = -p.height;
    else if (p.vAlign == 2 || p.hAlign == 4)
        t.across = block / 2 - p.height;
    else if (p.vAlign == 1)
        t.across = block - p.height;
    return t;
}

// Prints six decimals and trims them: 2.500000 becomes 2.5, and a tiny negative value that rounds
// to -0 becomes 0. Infinite and NaN values become 0, since SVG has no spelling for them.
std::string num(double v)
{
    if (!std::isfinite(v)) v = 0;
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", v);
    std::string s = b;
    // Trimming is tied to the dot, so 100.000000 ends as 100 and keeps its own zeros.
    auto dot = s.find('.');
    if (dot != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// Escapes quotes as well as markup, so the result fits attribute values and element content alike.
// Bytes of multi-byte UTF-8 characters pass unchanged.
std::string xmlText(const std::string& s)
{
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&':
            o += "&amp;";
            break;
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '"':
            o += "&quot;";
            break;
        case '\'':
            o += "&apos;";
            break;
        default:
            // Control characters have no place in XML text.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                o += ' ';
            else
                o += c;
        }
    }
    return o;
}

std::string hexColor(uint32_t rgb)
{
    // White would vanish on the white background.
    if ((rgb & 0xFFFFFF) == 0xFFFFFF) rgb = 0;
    // Room for '#', six digits and the terminating zero; the mask below keeps the number to six
    // digits.
    char b[8];
    std::snprintf(b, sizeof b, "#%06x", rgb & 0xFFFFFF);
    return b;
}

// Indexes outside 1 to 255 fall back to 7. The by-layer and by-block values are resolved in
// colorOf before they get here.
uint32_t aciRgb(int aci)
{
    if (aci < 1 || aci > 255) aci = 7;
    return gcedGetRGB(aci);
}

// Tables and scales shared by the measuring and writing passes. The layer table must be filled
// before entities are drawn, and unitsPerMm and unitsPerPatternUnit must be set before the first
// writePrimitive call.
struct Plot {
    std::unordered_map<OdDbStub*, LayerInfo> layers;
    // The dash patterns of the linetypes that have one: dashes positive, gaps negative, dots 0.
    std::unordered_map<OdDbStub*, std::vector<double>> dashes;
    // Marker linetypes, compared by stub: byLayer sends the lookup to the layer, byBlock is drawn
    // solid.
    OdDbStub* byLayer = nullptr;
    OdDbStub* byBlock = nullptr;
    double ltscale = 1;
    OdGeExtents3d ext;
    bool monochrome = false;
    double unitsPerMm = 1; // drawing units per millimetre of the page
    // Linetype lengths are millimetres on paper when the drawing plots at a scale, drawing units
    // when it is fitted to the page.
    double unitsPerPatternUnit = 1;

    // The SVG dash array of a primitive's linetype, with its offset; empty for a solid line.
    std::string dashAttrs(const OdGiPrimitive& p) const
    {
        OdDbStub* lt = p.linetype.stub();
        if (!lt || lt == byLayer) {
            const LayerInfo* l = layer(p.layer);
            lt = l ? l->linetype : nullptr;
        }
        if (!lt || lt == byBlock) return {};
        // The table holds linetypes with dashes and no others, so a missing entry means a
        // continuous line.
        auto it = dashes.find(lt);
        if (it == dashes.end()) return {};
        // Scale factors multiply; a primitive scale that is not positive counts as 1.
        const double k = ltscale * (p.linetypeScale > 0 ? p.linetypeScale : 1) * unitsPerPatternUnit;
        // SVG alternates dash and gap, from a dash: runs of one kind are joined, a leading gap
        // goes to the end with the offset that starts the line where the pattern starts.
        std::vector<double> runs;
        // With k = 1 the pattern 12, -3, 0, -3 becomes the runs 12 3 0 3. The zero-length dash
        // shows as a dot because the enclosing group sets round line caps.
        bool dash = true;
        for (double d : it->second) {
            const bool isDash = d >= 0;
            const double len = std::fabs(d) * k;
            if (!runs.empty() && isDash == dash)
                runs.back() += len;
            else
                runs.push_back(len);
            dash = isDash;
        }
        if (runs.empty()) return {};
        double offset = 0;
        // For the pattern -3, 12 the runs 3 12 turn into 12 3 with offset 3. The total is 15, so
        // the dash offset written is 12, and the line starts in the gap as the pattern does.
        if (it->second.front() < 0) {
            offset = runs.front();
            runs.erase(runs.begin());
            runs.push_back(offset);
        }
        // SVG doubles a list of odd length, which would swap dashes and gaps in the second round.
        // For 5, -2, 3 the added zero gap gives 5 2 3 0.
        if (runs.size() % 2) runs.push_back(0);
        double total = 0;
        for (double r : runs) total += r;
        // A pattern with no length or an unbounded one is drawn solid; the negated test also
        // catches NaN.
        if (!(total > 0) || !std::isfinite(total)) return {};
        std::string a = " stroke-dasharray=\"";
        for (std::size_t i = 0; i < runs.size(); ++i) a += (i ? " " : "") + num(runs[i]);
        a += "\"";
        if (offset > 0) a += " stroke-dashoffset=\"" + num(total - offset) + "\"";
        return a;
    }

    // The stroke width of a primitive in drawing units: its lineweight, by layer or the default.
    double strokeWidth(const OdGiPrimitive& p) const
    {
        int lw = p.lineWeight;
        // Minus one means by layer; a value still negative after that, including an unknown
        // layer's, takes the default.
        if (lw == -1) {
            const LayerInfo* l = layer(p.layer);
            lw = l ? l->lineWeight : -3;
        }
        if (lw < 0) lw = kDefaultLineWeight;
        // A zero weight is the thinnest line a device draws.
        return std::max(lw, 5) / 100.0 * unitsPerMm;
    }

    // Null for an id that is not in the table, so callers need a fallback.
    const LayerInfo* layer(const OdDbObjectId& id) const
    {
        auto it = layers.find(id.stub());
        return it == layers.end() ? nullptr : &it->second;
    }

    // The first match decides: monochrome, then the primitive's true colour, then the layer's
    // colour, then the index. Index 0, by block, is drawn as 7.
    uint32_t colorOf(const OdGiPrimitive& p) const
    {
        if (monochrome) return 0;
        if (p.trueColor >= 0) return static_cast<uint32_t>(p.trueColor);
        if (p.color == 256 || p.color < 0) {
            const LayerInfo* l = layer(p.layer);
            return l ? l->rgb : aciRgb(7);
        }
        return aciRgb(p.color == 0 ? 7 : p.color);
    }

    // Samples 33 points, both ends included. Steps of a full turn are 11.25 degrees, so the box
    // falls short of the true curve by at most about half a percent of the radius.
    void addArcExtents(const OdGiPrimitive& p, bool full)
    {
        double a0 = std::atan2(p.startVector.y, p.startVector.x);
        double sweep = full ? 2 * M_PI : (p.normal.z < 0 ? -p.sweep : p.sweep);
        int n = 32;
        for (int i = 0; i <= n; ++i) {
            double a = a0 + sweep * i / n;
            ext.addPoint(OdGePoint3d(p.center.x + p.radius * std::cos(a), p.center.y + p.radius * std::sin(a), 0));
        }
    }

    void addExtents(const OdGiPrimitive& p)
    {
        switch (p.kind) {
        case OdGiPrimitive::kCircle:
            ext.addPoint(OdGePoint3d(p.center.x - p.radius, p.center.y - p.radius, 0));
            ext.addPoint(OdGePoint3d(p.center.x + p.radius, p.center.y + p.radius, 0));
            break;
        case OdGiPrimitive::kArc:
            addArcExtents(p, false);
            break;
        case OdGiPrimitive::kText: {
            OdGeVector3d d = p.startVector;
            OdGeVector3d up(-d.y, d.x, 0);
            TextPlace t = placeText(p);
            // The box reaches from one text height above the first baseline down to the last
            // baseline, and its corners turn with the text direction.
            OdGePoint3d first = p.center + d * t.along + up * t.across;
            OdGePoint3d lowest = first - up * ((t.lines - 1) * t.lineStep);
            ext.addPoint(first + up * p.height);
            ext.addPoint(first + d * t.length + up * p.height);
            ext.addPoint(lowest);
            ext.addPoint(lowest + d * t.length);
            break;
        }
        case OdGiPrimitive::kXline:
        case OdGiPrimitive::kRay:
            // An infinite line adds its base point alone; its true extent would leave the page
            // without bounds.
            ext.addPoint(p.points[0]);
            break;
        default:
            for (const auto& q : p.points) ext.addPoint(q);
        }
    }
};

// SVG's y grows downwards, so y is negated here and wherever a coordinate is written singly.
std::string pt(const OdGePoint3d& p) { return num(p.x) + "," + num(-p.y); }

// The axes of the current view: x to the right and y up on the page for the view direction
// VIEWDIR (from the target towards the viewer). False for the plan view.
struct ViewAxes {
    OdGeVector3d x, y;
};

bool currentViewAxes(ViewAxes& v)
{
    resbuf rb;
    // Without a usable VIEWDIR the plot falls back to the plan view.
    if (gcedGetVar("VIEWDIR", &rb) != RTNORM || rb.restype != RT3DPOINT) return false;
    OdGeVector3d d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
    const double len = d.length();
    // Directions within 1e-12 of straight down onto the plan also count as plan. Looking up from
    // below does not, since d.z must be positive.
    if (!(len > 0) || (std::fabs(d.x) < 1e-12 * len && std::fabs(d.y) < 1e-12 * len && d.z > 0)) return false;
    d = d / len;
    // Z cross d is horizontal and points right, and d cross x points up. For VIEWDIR (0,-1,0) this
    // gives x = (1,0,0) and y = (0,0,1), a front view.
    OdGeVector3d x = OdGeVector3d(0, 0, 1).crossProduct(d);
    // Seen from straight below, d is parallel to Z and the cross product vanishes, so the world X
    // axis is used.
    if (x.length() < 1e-12) x = OdGeVector3d(1, 0, 0);
    x = x / x.length();
    v.x = x;
    v.y = d.crossProduct(x);
    return true;
}

// Depth is dropped, so everything after the projection can work in plan.
OdGePoint3d projectPoint(const OdGePoint3d& p, const ViewAxes& v)
{
    const OdGeVector3d w(p.x, p.y, p.z);
    return OdGePoint3d(w.dotProduct(v.x), w.dotProduct(v.y), 0);
}

// The primitive in view coordinates: circles and arcs as polylines of their points in space.
OdGiPrimitive projectPrimitive(const OdGiPrimitive& p, const ViewAxes& v)
{
    OdGiPrimitive q = p;
    // Seen at an angle a circle becomes an ellipse, which the later steps have no kind for; hence
    // the polyline.
    if (p.kind == OdGiPrimitive::kCircle || p.kind == OdGiPrimitive::kArc) {
        OdGeVector3d n = p.normal.length() > 0 ? p.normal / p.normal.length() : OdGeVector3d(0, 0, 1);
        OdGeVector3d s = p.kind == OdGiPrimitive::kArc ? p.startVector : OdGeVector3d(1, 0, 0);
        // Removes the part along the normal, so that s and t span the plane of the circle.
        s = s - n * s.dotProduct(n);
        // With nothing left, a perpendicular to the normal is built from world X, or from world Y
        // when the normal lies close to X and that product would be nearly zero.
        if (s.length() < 1e-12) s = std::fabs(n.x) < 0.9 ? OdGeVector3d(1, 0, 0).crossProduct(n) : OdGeVector3d(0, 1, 0).crossProduct(n);
        s = s / s.length();
        const OdGeVector3d t = n.crossProduct(s);
        // No sign change for a downward normal here: t is taken from the normal and already
        // carries the direction of turning.
        const double sweep = p.kind == OdGiPrimitive::kArc ? p.sweep : 2 * M_PI;
        // A full turn takes 72 steps of 5 degrees and a quarter arc 18; short arcs still get 8.
        const int steps = std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * M_PI) * 72)));
        q.points.clear();
        for (int i = 0; i <= steps; ++i) {
            const double a = sweep * i / steps;
            const OdGeVector3d r = (s * std::cos(a) + t * std::sin(a)) * p.radius;
            q.points.push_back(projectPoint(OdGePoint3d(p.center.x + r.x, p.center.y + r.y, p.center.z + r.z), v));
        }
        // A filled circle must become a polygon, because a polyline is written with a stroke and
        // no fill.
        q.kind = p.filled && p.kind == OdGiPrimitive::kCircle ? OdGiPrimitive::kPolygon : OdGiPrimitive::kPolyline;
        return q;
    }
    for (auto& pt3 : q.points) pt3 = projectPoint(pt3, v);
    q.center = projectPoint(p.center, v);
    q.alignEnd = projectPoint(p.alignEnd, v);
    const OdGeVector3d sv = p.startVector;
    q.startVector = OdGeVector3d(sv.dotProduct(v.x), sv.dotProduct(v.y), 0);
    q.normal = OdGeVector3d(0, 0, 1);
    return q;
}

// Writes at most one element per primitive, and none for degenerate input. viewDiag sizes what has
// no size of its own: point marks and infinite lines.
void writePrimitive(std::ostream& o, const Plot& plot, const OdGiPrimitive& p, double viewDiag)
{
    const LayerInfo* l = plot.layer(p.layer);
    std::string color = hexColor(plot.colorOf(p));
    // A primitive whose layer is not in the table is labelled "0".
    std::string attrs = " data-layer=\"" + xmlText(l ? l->name : std::string("0")) + "\"";
    std::string stroke = " fill=\"none\" stroke=\"" + color + "\" stroke-width=\"" + num(plot.strokeWidth(p)) + "\"" +
                         plot.dashAttrs(p);
    std::string fill = " fill=\"" + color + "\" stroke=\"none\"";
    switch (p.kind) {
    case OdGiPrimitive::kPolyline:
        // A polyline of one point has no line to stroke, so a filled dot stands for it; a picture
        // diagonal of 1000 gives radius 1.
        if (p.points.size() == 1) {
            o << "<circle cx=\"" << num(p.points[0].x) << "\" cy=\"" << num(-p.points[0].y) << "\" r=\""
              << num(viewDiag * 0.001) << "\"" << fill << attrs << "/>\n";
            return;
        }
        [[fallthrough]];
    case OdGiPrimitive::kPolygon: {
        bool closed = p.kind == OdGiPrimitive::kPolygon;
        o << (closed ? "<polygon" : "<polyline") << " points=\"";
        for (std::size_t i = 0; i < p.points.size(); ++i) o << (i ? " " : "") << pt(p.points[i]);
        o << "\"" << (closed && p.filled ? fill : stroke) << attrs << "/>\n";
        return;
    }
    case OdGiPrimitive::kCircle:
        o << "<circle cx=\"" << num(p.center.x) << "\" cy=\"" << num(-p.center.y) << "\" r=\"" << num(p.radius) << "\""
          << (p.filled ? fill : stroke) << attrs << "/>\n";
        return;
    case OdGiPrimitive::kArc: {
        double a0 = std::atan2(p.startVector.y, p.startVector.x);
        double sweep = p.normal.z < 0 ? -p.sweep : p.sweep;
        // An SVG arc that ends where it starts is not drawn, so a full turn has to be a circle
        // element.
        if (std::fabs(sweep) >= 2 * M_PI - 1e-12) {
            o << "<circle cx=\"" << num(p.center.x) << "\" cy=\"" << num(-p.center.y) << "\" r=\"" << num(p.radius)
              << "\"" << stroke << attrs << "/>\n";
            return;
        }
        OdGePoint3d s(p.center.x + p.radius * std::cos(a0), p.center.y + p.radius * std::sin(a0), 0);
        // A quarter arc of radius 10 about the origin, from 0 to 90 degrees, is written as M10,0
        // A10,10 0 0,0 0,-10. The first flag becomes 1 when the sweep exceeds half a turn.
        OdGePoint3d e(p.center.x + p.radius * std::cos(a0 + sweep), p.center.y + p.radius * std::sin(a0 + sweep), 0);
        // y is flipped: a counter-clockwise arc of the drawing runs clockwise on the page.
        o << "<path d=\"M" << pt(s) << " A" << num(p.radius) << "," << num(p.radius) << " 0 "
          << (std::fabs(sweep) > M_PI ? 1 : 0) << "," << (sweep > 0 ? 0 : 1) << " " << pt(e);
        // A sector closes through the centre and a chord straight back to the start; a simple arc
        // stays open and is stroked even when marked filled.
        if (p.arcType == kOdGiArcSector)
            o << " L" << pt(p.center) << " Z";
        else if (p.arcType == kOdGiArcChord)
            o << " Z";
        o << "\"" << (p.filled && p.arcType != kOdGiArcSimple ? fill : stroke) << attrs << "/>\n";
        return;
    }
    case OdGiPrimitive::kText: {
        // Placed in the page's frame turned by the text's angle about its justification point:
        // the anchor gives the horizontal justification, the first baseline the vertical one.
        double deg = std::atan2(p.startVector.y, p.startVector.x) * 180 / M_PI;
        TextPlace t = placeText(p);
        const bool between = p.hAlign == 3 || p.hAlign == 5;
        // The viewer does the horizontal shift from the anchor, using its real font widths, so the
        // estimated t.along is not applied here.
        const char* anchor = between || p.hAlign == 0 ? "start" : p.hAlign == 2 ? "end" : "middle";
        // Moving up on the page means a smaller y, so across is subtracted; the rotation below
        // then turns the shifted text about the unshifted point.
        const double x = p.center.x, y = -p.center.y - t.across;
        o << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\" font-size=\"" << num(p.height)
          << "\" font-family=\"sans-serif\" fill=\"" << color << "\"";
        if (std::string(anchor) != "start") o << " text-anchor=\"" << anchor << "\"";
        // Stretches the glyphs to the distance between the two points, which suits a single line
        // but not separate tspans.
        if (between && t.length > 0 && t.lines == 1)
            o << " textLength=\"" << num(t.length) << "\" lengthAdjust=\"spacingAndGlyphs\"";
        // SVG turns clockwise for positive angles, so the drawing's angle is negated.
        if (std::fabs(deg) > 1e-9)
            o << " transform=\"rotate(" << num(-deg) << " " << num(p.center.x) << " " << num(-p.center.y) << ")\"";
        o << attrs << ">";
        if (t.lines == 1) {
            o << xmlText(p.text);
        } else {
            // Each paragraph on its own line.
            std::size_t b = 0;
            for (int i = 0; i < t.lines; ++i) {
                // t.lines is the number of line breaks plus one, so the last round finds no break
                // and takes the rest of the text. A trailing break gives an empty last line.
                std::size_t e = p.text.find('\n', b);
                if (e == std::string::npos) e = p.text.size();
                o << "<tspan x=\"" << num(x) << "\" y=\"" << num(y + i * t.lineStep) << "\">"
                  << xmlText(p.text.substr(b, e - b)) << "</tspan>";
                b = e + 1;
            }
        }
        o << "</text>\n";
        return;
    }
    case OdGiPrimitive::kShell: {
        // Each face: its vertex count (negative for a hole), then its vertex indices.
        const auto& f = p.faces;
        std::size_t i = 0;
        std::string d;
        while (i < f.size()) {
            // The list 4, 0, 1, 2, 3 is one face with four vertices. A hole is traced like a face;
            // the even-odd rule cuts it out when the path is filled.
            int n = std::abs(f[i++]);
            // A zero count or one that runs past the end of the list stops the reading; faces
            // collected before it are still drawn.
            if (n == 0 || i + n > f.size()) break;
            d += "M";
            for (int k = 0; k < n; ++k) {
                int idx = f[i + k];
                if (idx < 0 || static_cast<std::size_t>(idx) >= p.points.size()) continue;
                d += (k ? " L" : "") + pt(p.points[idx]);
            }
            d += " Z ";
            i += n;
        }
        if (!d.empty())
            o << "<path d=\"" << d << "\"" << (p.filled ? fill + " fill-rule=\"evenodd\"" : stroke) << attrs << "/>\n";
        return;
    }
    case OdGiPrimitive::kMesh: {
        // For a mesh the face list holds just the row and column counts; another length leaves
        // both at 0 and nothing is drawn.
        int rows = p.faces.size() == 2 ? p.faces[0] : 0, cols = p.faces.size() == 2 ? p.faces[1] : 0;
        if (rows <= 0 || cols <= 0 || static_cast<std::size_t>(rows * cols) > p.points.size()) return;
        std::string d;
        // Points are stored row by row: with 4 columns, row 2 and column 1 is point 2 * 4 + 1 = 9.
        // This loop draws lines along the rows, the next one along the columns.
        for (int r = 0; r < rows; ++r) {
            d += "M";
            for (int c = 0; c < cols; ++c) d += (c ? " L" : "") + pt(p.points[r * cols + c]);
            d += " ";
        }
        for (int c = 0; c < cols; ++c) {
            d += "M";
            for (int r = 0; r < rows; ++r) d += (r ? " L" : "") + pt(p.points[r * cols + c]);
            d += " ";
        }
        o << "<path d=\"" << d << "\"" << stroke << attrs << "/>\n";
        return;
    }
    case OdGiPrimitive::kXline:
    case OdGiPrimitive::kRay: {
        // The second point gives the direction alone. A line seen exactly end on projects to zero
        // length and is left out.
        OdGeVector3d dir = p.points[1] - p.points[0];
        if (dir.isZeroLength()) return;
        // Twice the page diagonal reaches past the page edge from a base point within the extents;
        // the viewBox clips the rest.
        dir = dir.normal() * (viewDiag * 2);
        OdGePoint3d a = p.kind == OdGiPrimitive::kXline ? p.points[0] - dir : p.points[0];
        OdGePoint3d b = p.points[0] + dir;
        o << "<polyline points=\"" << pt(a) << " " << pt(b) << "\"" << stroke << attrs << "/>\n";
        return;
    }
    }
}

} // namespace

bool plotModelSpaceSvg(OdDbDatabase* db, std::ostream& out, std::string& error, std::string* leftOut,
                       bool monochrome)
{
    // Cleared before the first failure return, so the caller does not see notes from an earlier
    // plot.
    if (leftOut) leftOut->clear();
    if (!db) {
        error = "no drawing to plot";
        return false;
    }
    Plot plot;
    plot.monochrome = monochrome;
    {
        OdDbObjectPointer<OdDbLayerTable> t(db->getLayerTableId(), OdDb::kForRead);
        if (t.object())
            for (const auto& id : t->recordIds()) {
                OdDbObjectPointer<OdDbLayerTableRecord> l(id, OdDb::kForRead);
                if (!l.object()) continue;
                LayerInfo info;
                info.name = l->getName();
                info.frozen = l->isFrozen();
                // Defpoints holds the definition points of dimensions: never plotted.
                info.hidden = l->isFrozen() || l->isOff() || l->isErased() || 
                              odFoldCase(info.name) == odFoldCase("Defpoints");
                info.lineWeight = static_cast<int>(l->lineWeight());
                info.linetype = l->linetypeObjectId().stub();
                // A layer's true colour takes precedence over its colour index.
                info.rgb = l->m_trueColor >= 0 ? static_cast<uint32_t>(l->m_trueColor) : aciRgb(l->colorIndex());
                plot.layers[id.stub()] = info;
            }
    }
    {
        OdDbObjectPointer<OdDbLinetypeTable> t(db->getLinetypeTableId(), OdDb::kForRead);
        if (t.object())
            for (const auto& id : t->recordIds()) {
                OdDbObjectPointer<OdDbLinetypeTableRecord> lt(id, OdDb::kForRead);
                // Leaving out linetypes without dashes is what lets dashAttrs treat a missing
                // entry as solid.
                if (!lt.object() || lt->numDashes() == 0) continue;
                std::vector<double>& d = plot.dashes[id.stub()];
                for (int i = 0; i < lt->numDashes(); ++i) d.push_back(lt->dashLengthAt(i));
            }
        plot.byLayer = db->getLinetypeByLayerId().stub();
        plot.byBlock = db->getLinetypeByBlockId().stub();
        const double s = db->getLTSCALE();
        plot.ltscale = s > 0 && std::isfinite(s) ? s : 1;
    }
    // The scale the drawing plots at; none: fitted to a page of 1000 pixels.
    double paperMmPerUnit = 0;
    // Declared outside the block because the list of shown primitives later points into it.
    OdGiRecordingWorldDraw wd;
    std::size_t failed = 0;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
        if (!ms.object()) {
            error = "the drawing has no model space";
            return false;
        }
        OdDbObjectPointer<OdDbLayout> layout(ms->getLayoutId(), OdDb::kForRead);
        if (layout.object()) paperMmPerUnit = layout->plotPaperMmPerUnit();
        for (const auto& id : ms->entityIds()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (!e.object() || e->visibility() == OdDb::kInvisible) continue;
            const LayerInfo* l = plot.layer(e->layerId());
            // A frozen layer removes the entity with everything it would draw. An entity on a
            // layer that is merely off still draws, since parts of it may lie on visible layers.
            if (l && l->frozen) continue;
            try {
                wd.drawEntity(e.object());
            } catch (const OdError&) {
                // An entity that cannot draw itself is left out of the picture, not the plot.
                ++failed;
            } catch (const std::bad_alloc&) {
                error = "out of memory while drawing the plot; nothing was plotted";
                return false;
            }
        }
    }
    if (leftOut) {
        std::string& n = *leftOut;
        // Joins the notes with "; "; the sentence opening is added at the end, and only when there
        // is a note.
        auto add = [&](const std::string& what) { n += (n.empty() ? "" : "; ") + what; };
        if (wd.nestingCut())
            add(std::to_string(wd.nestingCut()) + " entities nested deeper than " +
                std::to_string(OdGiRecordingWorldDraw::kMaxDepth) + " levels of blocks");
        if (wd.limitReached()) add("everything after " + std::to_string(wd.primitives().size()) + " drawn elements");
        if (failed) add(std::to_string(failed) + " entities that could not be drawn");
        for (const std::string& what : wd.leftOutNotes()) add(what);
        if (!n.empty()) n = "the plot left out " + n;
    }
    // Away from the plan view every primitive is projected parallel to the view direction, as
    // a host's plot of the current view draws it.
    ViewAxes view;
    const bool projected = currentViewAxes(view);
    // Owns the projected copies. It must be complete before pointers into it are collected, since
    // growth would move the elements.
    std::vector<OdGiPrimitive> flat;
    if (projected) {
        flat.reserve(wd.primitives().size());
        for (const auto& p : wd.primitives()) {
            const LayerInfo* l = plot.layer(p.layer);
            if (!(l && l->hidden)) flat.push_back(projectPrimitive(p, view));
        }
    }
    std::vector<const OdGiPrimitive*> shown;
    for (const auto& p : projected ? flat : wd.primitives()) {
        const LayerInfo* l = plot.layer(p.layer);
        if (l && l->hidden) continue;
        shown.push_back(&p);
        plot.addExtents(p);
    }
    // With nothing to show, the page covers a blank area of 100 by 100 units.
    double x0 = 0, y0 = 0, x1 = 100, y1 = 100;
    if (plot.ext.isValidExtents()) {
        x0 = plot.ext.minPoint().x;
        y0 = plot.ext.minPoint().y;
        x1 = plot.ext.maxPoint().x;
        y1 = plot.ext.maxPoint().y;
    }
    double w = x1 - x0, h = y1 - y0;
    // Stops infinite, NaN and extreme extents before the page arithmetic and before anything is
    // written.
    if (!std::isfinite(w) || !std::isfinite(h) || std::fabs(x0) > 1e150 || std::fabs(y0) > 1e150 ||
        std::fabs(x1) > 1e150 || std::fabs(y1) > 1e150) {
        error = "the drawing is too large to plot";
        return false;
    }
    // The floor gives a drawing of one point a page of some size, so the divisions below are not
    // by zero.
    double size = std::max({w, h, 1e-6});
    double m = size * 0.05; // margin
    // Opens up a side that is almost flat. A horizontal line of length 100 has height 0, gets 50
    // above and below, and with margins of 5 the page is 110 by 110.
    if (w < size * 1e-3) {
        x0 -= size / 2;
        x1 += size / 2;
    }
    if (h < size * 1e-3) {
        y0 -= size / 2;
        y1 += size / 2;
    }
    x0 -= m;
    y0 -= m;
    x1 += m;
    y1 += m;
    w = x1 - x0;
    h = y1 - y0;
    double diag = std::hypot(w, h);
    // The longer side gets 1000 pixels and the shorter one its share, at least 1: 200 by 100 units
    // gives 1000 by 500.
    double pxW = 1000, pxH = std::max(1.0, std::round(1000 * h / w));
    if (h > w) {
        pxH = 1000;
        pxW = std::max(1.0, std::round(1000 * w / h));
    }
    // Plain numbers are pixels in SVG; a drawing with a plot scale replaces them with millimetres
    // below.
    std::string pageW = num(pxW), pageH = num(pxH);
    // At 0.5 mm per unit there are two units to the millimetre, so a picture 400 units wide makes
    // a page of 200 mm and a weight of 25 becomes 0.5 units.
    if (paperMmPerUnit > 0) {
        // At the drawing's scale the page measures in millimetres what the paper does.
        plot.unitsPerMm = 1 / paperMmPerUnit;
        plot.unitsPerPatternUnit = plot.unitsPerMm;
        pageW = num(w * paperMmPerUnit) + "mm";
        pageH = num(h * paperMmPerUnit) + "mm";
    } else {
        // The page is the picture at 96 pixels to the inch: lineweights in millimetres of it.
        plot.unitsPerMm = std::max(w / pxW, h / pxH) * 96 / 25.4;
    }
    // The viewBox starts at -y1, because negating y turns the top of the drawing into the smallest
    // y. The white rectangle comes first so that it lies beneath everything.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pageW << "\" height=\"" << pageH
        << "\" viewBox=\"" << num(x0) << " " << num(-y1) << " " << num(w) << " " << num(h) << "\">\n"
        << "<rect x=\"" << num(x0) << "\" y=\"" << num(-y1) << "\" width=\"" << num(w) << "\" height=\"" << num(h)
        << "\" fill=\"#ffffff\"/>\n"
        // Lines about one pixel wide at the page's size, whatever the drawing's units.
        << "<g stroke-width=\"" << num(std::max(w / pxW, h / pxH))
        << "\" stroke-linecap=\"round\" "
           "stroke-linejoin=\"round\">\n";
    // Elements go out in recorded order, and later ones cover earlier ones.
    for (const OdGiPrimitive* p : shown) writePrimitive(out, plot, *p, diag);
    out << "</g>\n</svg>\n";
    // A failed write leaves the stream in a failed state, so one test at the end covers the writes
    // before it.
    if (!out) {
        error = "the plot could not be written";
        return false;
    }
    return true;
}

bool plotModelSpaceSvgFile(OdDbDatabase* db, const std::string& path, std::string& error, std::string* leftOut,
                           bool monochrome)
{
    if (path == "-") {
        if (!plotModelSpaceSvg(db, std::cout, error, leftOut, monochrome)) return false;
        // Buffered output can fail as late as the flush, so the state is tested after it.
        std::cout.flush();
        if (!std::cout) {
            error = "cannot write the plot to standard output";
            return false;
        }
        return true;
    }
    // The callback reports through its own why, and it captures locals by reference, so it must
    // not be kept beyond this call.
    return writeFileAtomically(path, StreamWriter([&](std::ostream& out, std::string& why) {
                                   return plotModelSpaceSvg(db, out, why, leftOut, monochrome);
                               }),
                               error);
}

} // namespace cadhost
