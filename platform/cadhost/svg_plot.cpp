#include "cadhost/svg_plot.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <unordered_map>
#include <vector>

#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "host/gced.h"
#include "win/atomicfile.h"

namespace cadhost {

namespace {

struct LayerInfo {
    std::string name;
    bool hidden = false; // frozen or off
    bool frozen = false;
    uint32_t rgb = 0;
};

std::string num(double v)
{
    if (!std::isfinite(v)) v = 0;
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", v);
    std::string s = b;
    auto dot = s.find('.');
    if (dot != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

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
    char b[8];
    std::snprintf(b, sizeof b, "#%06x", rgb & 0xFFFFFF);
    return b;
}

uint32_t aciRgb(int aci)
{
    if (aci < 1 || aci > 255) aci = 7;
    return gcedGetRGB(aci);
}

struct Plot {
    std::unordered_map<OdDbStub*, LayerInfo> layers;
    OdGeExtents3d ext;

    const LayerInfo* layer(const OdDbObjectId& id) const
    {
        auto it = layers.find(id.stub());
        return it == layers.end() ? nullptr : &it->second;
    }

    uint32_t colorOf(const OdGiPrimitive& p) const
    {
        if (p.trueColor >= 0) return static_cast<uint32_t>(p.trueColor);
        if (p.color == 256 || p.color < 0) {
            const LayerInfo* l = layer(p.layer);
            return l ? l->rgb : aciRgb(7);
        }
        return aciRgb(p.color == 0 ? 7 : p.color);
    }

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
            double len = p.height * p.width * 0.6 * static_cast<double>(p.text.size());
            ext.addPoint(p.center);
            ext.addPoint(p.center + d * len);
            ext.addPoint(p.center + up * p.height);
            ext.addPoint(p.center + d * len + up * p.height);
            break;
        }
        case OdGiPrimitive::kXline:
        case OdGiPrimitive::kRay:
            ext.addPoint(p.points[0]);
            break;
        default:
            for (const auto& q : p.points) ext.addPoint(q);
        }
    }
};

std::string pt(const OdGePoint3d& p) { return num(p.x) + "," + num(-p.y); }

void writePrimitive(std::ostream& o, const Plot& plot, const OdGiPrimitive& p, double viewDiag)
{
    const LayerInfo* l = plot.layer(p.layer);
    std::string color = hexColor(plot.colorOf(p));
    std::string attrs = " data-layer=\"" + xmlText(l ? l->name : std::string("0")) + "\"";
    std::string stroke = " fill=\"none\" stroke=\"" + color + "\"";
    std::string fill = " fill=\"" + color + "\" stroke=\"none\"";
    switch (p.kind) {
    case OdGiPrimitive::kPolyline:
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
        if (std::fabs(sweep) >= 2 * M_PI - 1e-12) {
            o << "<circle cx=\"" << num(p.center.x) << "\" cy=\"" << num(-p.center.y) << "\" r=\"" << num(p.radius)
              << "\"" << stroke << attrs << "/>\n";
            return;
        }
        OdGePoint3d s(p.center.x + p.radius * std::cos(a0), p.center.y + p.radius * std::sin(a0), 0);
        OdGePoint3d e(p.center.x + p.radius * std::cos(a0 + sweep), p.center.y + p.radius * std::sin(a0 + sweep), 0);
        // y is flipped: a counter-clockwise arc of the drawing runs clockwise on the page.
        o << "<path d=\"M" << pt(s) << " A" << num(p.radius) << "," << num(p.radius) << " 0 "
          << (std::fabs(sweep) > M_PI ? 1 : 0) << "," << (sweep > 0 ? 0 : 1) << " " << pt(e);
        if (p.arcType == kOdGiArcSector)
            o << " L" << pt(p.center) << " Z";
        else if (p.arcType == kOdGiArcChord)
            o << " Z";
        o << "\"" << (p.filled && p.arcType != kOdGiArcSimple ? fill : stroke) << attrs << "/>\n";
        return;
    }
    case OdGiPrimitive::kText: {
        double deg = std::atan2(p.startVector.y, p.startVector.x) * 180 / M_PI;
        o << "<text x=\"" << num(p.center.x) << "\" y=\"" << num(-p.center.y) << "\" font-size=\"" << num(p.height)
          << "\" font-family=\"sans-serif\" fill=\"" << color << "\"";
        if (std::fabs(deg) > 1e-9)
            o << " transform=\"rotate(" << num(-deg) << " " << num(p.center.x) << " " << num(-p.center.y) << ")\"";
        o << attrs << ">" << xmlText(p.text) << "</text>\n";
        return;
    }
    case OdGiPrimitive::kShell: {
        // Each face: its vertex count (negative for a hole), then its vertex indices.
        const auto& f = p.faces;
        std::size_t i = 0;
        std::string d;
        while (i < f.size()) {
            int n = std::abs(f[i++]);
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
        int rows = p.faces.size() == 2 ? p.faces[0] : 0, cols = p.faces.size() == 2 ? p.faces[1] : 0;
        if (rows <= 0 || cols <= 0 || static_cast<std::size_t>(rows * cols) > p.points.size()) return;
        std::string d;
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
        OdGeVector3d dir = p.points[1] - p.points[0];
        if (dir.isZeroLength()) return;
        dir = dir.normal() * (viewDiag * 2);
        OdGePoint3d a = p.kind == OdGiPrimitive::kXline ? p.points[0] - dir : p.points[0];
        OdGePoint3d b = p.points[0] + dir;
        o << "<polyline points=\"" << pt(a) << " " << pt(b) << "\"" << stroke << attrs << "/>\n";
        return;
    }
    }
}

} // namespace

bool plotModelSpaceSvg(OdDbDatabase* db, std::ostream& out, std::string& error)
{
    if (!db) {
        error = "no drawing to plot";
        return false;
    }
    Plot plot;
    {
        OdDbObjectPointer<OdDbLayerTable> t(db->getLayerTableId(), OdDb::kForRead);
        if (t.object())
            for (const auto& id : t->recordIds()) {
                OdDbObjectPointer<OdDbLayerTableRecord> l(id, OdDb::kForRead);
                if (!l.object()) continue;
                LayerInfo info;
                info.name = l->getName();
                info.frozen = l->isFrozen();
                info.hidden = l->isFrozen() || l->isOff() || l->isErased();
                info.rgb = l->m_trueColor >= 0 ? static_cast<uint32_t>(l->m_trueColor) : aciRgb(l->colorIndex());
                plot.layers[id.stub()] = info;
            }
    }
    OdGiRecordingWorldDraw wd;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
        if (!ms.object()) {
            error = "the drawing has no model space";
            return false;
        }
        for (const auto& id : ms->entityIds()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (!e.object() || e->visibility() == OdDb::kInvisible) continue;
            const LayerInfo* l = plot.layer(e->layerId());
            if (l && l->frozen) continue;
            try {
                wd.drawEntity(e.object());
            } catch (...) {
                // An entity that cannot draw itself is left out of the picture, not the plot.
            }
        }
    }
    std::vector<const OdGiPrimitive*> shown;
    for (const auto& p : wd.primitives()) {
        const LayerInfo* l = plot.layer(p.layer);
        if (l && l->hidden) continue;
        shown.push_back(&p);
        plot.addExtents(p);
    }
    double x0 = 0, y0 = 0, x1 = 100, y1 = 100;
    if (plot.ext.isValidExtents()) {
        x0 = plot.ext.minPoint().x;
        y0 = plot.ext.minPoint().y;
        x1 = plot.ext.maxPoint().x;
        y1 = plot.ext.maxPoint().y;
    }
    double w = x1 - x0, h = y1 - y0;
    if (!std::isfinite(w) || !std::isfinite(h) || std::fabs(x0) > 1e150 || std::fabs(y0) > 1e150 ||
        std::fabs(x1) > 1e150 || std::fabs(y1) > 1e150) {
        error = "the drawing is too large to plot";
        return false;
    }
    double size = std::max({w, h, 1e-6});
    double m = size * 0.05; // margin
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
    double pxW = 1000, pxH = std::max(1.0, std::round(1000 * h / w));
    if (h > w) {
        pxH = 1000;
        pxW = std::max(1.0, std::round(1000 * w / h));
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(pxW) << "\" height=\"" << num(pxH)
        << "\" viewBox=\"" << num(x0) << " " << num(-y1) << " " << num(w) << " " << num(h) << "\">\n"
        << "<rect x=\"" << num(x0) << "\" y=\"" << num(-y1) << "\" width=\"" << num(w) << "\" height=\"" << num(h)
        << "\" fill=\"#ffffff\"/>\n"
        // Lines about one pixel wide at the page's size, whatever the drawing's units.
        << "<g stroke-width=\"" << num(std::max(w / pxW, h / pxH))
        << "\" stroke-linecap=\"round\" "
           "stroke-linejoin=\"round\">\n";
    for (const OdGiPrimitive* p : shown) writePrimitive(out, plot, *p, diag);
    out << "</g>\n</svg>\n";
    if (!out) {
        error = "the plot could not be written";
        return false;
    }
    return true;
}

bool plotModelSpaceSvgFile(OdDbDatabase* db, const std::string& path, std::string& error)
{
    if (path == "-") {
        if (!plotModelSpaceSvg(db, std::cout, error)) return false;
        std::cout.flush();
        if (!std::cout) {
            error = "cannot write the plot to standard output";
            return false;
        }
        return true;
    }
    return writeFileAtomically(
        path, StreamWriter([&](std::ostream& out, std::string& why) { return plotModelSpaceSvg(db, out, why); }),
        error);
}

} // namespace cadhost
