// The preview picture of a library object: the plan its block draws (every layer but the 3-D
// ones, texts left out), fitted into the picture with a margin, dark lines on white.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "db/OdDbBlocks.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "win/wingdi.h"

namespace objpicture {

// The size the object pictures are shown at (the object grid's cell).
inline constexpr int kWidth = 230;
inline constexpr int kHeight = 140;
inline constexpr int kMargin = 8;
inline constexpr std::uint32_t kPaper = 0xFFFFFFFF;
inline constexpr std::uint32_t kInk = 0xFF000000;

struct Segment {
    double x1, y1, x2, y2;
};

inline bool isPlanLayer(const OdDbObjectId& layer)
{
    OdDbObjectPointer<OdDbLayerTableRecord> l(layer, OdDb::kForRead);
    if (!l.object()) return true;
    const std::string name = l->getName();
    return !(name.size() >= 2 && name[0] == '3' && (name[1] == 'D' || name[1] == 'd'));
}

// The plan of the primitives as segments; arcs and circles in pieces of at most 5 degrees.
inline std::vector<Segment> planSegments(const std::vector<OdGiPrimitive>& primitives)
{
    std::vector<Segment> out;
    auto chain = [&](const std::vector<OdGePoint3d>& pts, bool closed) {
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.push_back({pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y});
        if (closed && pts.size() > 2) out.push_back({pts.back().x, pts.back().y, pts.front().x, pts.front().y});
    };
    auto arc = [&](const OdGePoint3d& c, double r, double from, double sweep) {
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (5.0 * std::numbers::pi / 180.0))));
        std::vector<OdGePoint3d> pts;
        for (int i = 0; i <= n; ++i) {
            const double a = from + sweep * i / n;
            pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a), 0.0);
        }
        chain(pts, false);
    };
    for (const OdGiPrimitive& p : primitives) {
        if (!isPlanLayer(p.layer)) continue;
        switch (p.kind) {
        case OdGiPrimitive::kPolyline:
            chain(p.points, false);
            break;
        case OdGiPrimitive::kPolygon:
            chain(p.points, true);
            break;
        case OdGiPrimitive::kCircle:
            arc(p.center, p.radius, 0.0, 2.0 * std::numbers::pi);
            break;
        case OdGiPrimitive::kArc: {
            const double sweep = p.normal.z < 0 ? -p.sweep : p.sweep;
            arc(p.center, p.radius, std::atan2(p.startVector.y, p.startVector.x), sweep);
            break;
        }
        default: // texts, faces and construction lines are not part of the plan picture
            break;
        }
    }
    return out;
}

// The segments fitted into the picture, y upwards, drawn one pixel wide; an empty plan gives a
// blank picture.
inline Bitmap drawPicture(const std::vector<Segment>& segments)
{
    Bitmap b;
    b.width = kWidth;
    b.height = kHeight;
    b.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, kPaper);
    if (segments.empty()) return b;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const Segment& s : segments) {
        x0 = std::min({x0, s.x1, s.x2}), x1 = std::max({x1, s.x1, s.x2});
        y0 = std::min({y0, s.y1, s.y2}), y1 = std::max({y1, s.y1, s.y2});
    }
    const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
    const double scale = std::min((kWidth - 1 - 2 * kMargin) / w, (kHeight - 1 - 2 * kMargin) / h);
    const double ox = (kWidth - 1 - w * scale) / 2.0, oy = (kHeight - 1 - h * scale) / 2.0;
    auto px = [&](double x) { return static_cast<int>(std::lround(ox + (x - x0) * scale)); };
    auto py = [&](double y) { return static_cast<int>(std::lround(kHeight - 1 - oy - (y - y0) * scale)); };
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) b.pixels[static_cast<std::size_t>(y) * kWidth + x] = kInk;
    };
    for (const Segment& s : segments) {
        int ax = px(s.x1), ay = py(s.y1);
        const int bx = px(s.x2), by = py(s.y2);
        const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
        const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
        for (int err = dx + dy;;) {
            plot(ax, ay);
            if (ax == bx && ay == by) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, ax += sx;
            if (e2 <= dx) err += dx, ay += sy;
        }
    }
    return b;
}

// Writes the picture as a two-colour BMP (paper and ink, row 0 at the bottom as BMP rows go):
// the object pictures are line drawings, and a few kilobytes each.
inline bool writeTwoColourBmp(const std::string& path, const Bitmap& b)
{
    const int rowBytes = ((b.width + 31) / 32) * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes) * b.height;
    const std::uint32_t offset = 14 + 40 + 8;
    std::vector<unsigned char> out;
    auto u16 = [&](std::uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    out.push_back('B'), out.push_back('M');
    u32(offset + pixelBytes), u32(0), u32(offset);
    u32(40), u32(static_cast<std::uint32_t>(b.width)), u32(static_cast<std::uint32_t>(b.height)), u16(1), u16(1);
    u32(0), u32(pixelBytes), u32(2835), u32(2835), u32(2), u32(2);
    for (std::uint32_t c : {kPaper, kInk}) out.push_back(c & 0xFF), out.push_back((c >> 8) & 0xFF), out.push_back((c >> 16) & 0xFF), out.push_back(0);
    for (int y = b.height - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < b.width; ++x)
            if ((b.pixel(x, y) & 0xFFFFFF) != (kPaper & 0xFFFFFF)) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// Pixels that differ between two pictures of the same size; every pixel when the sizes differ.
inline int differingPixels(const Bitmap& a, const Bitmap& b)
{
    if (a.width != b.width || a.height != b.height) return std::max(a.width * a.height, b.width * b.height);
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if ((a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF)) ++n;
    return n;
}

} // namespace objpicture
