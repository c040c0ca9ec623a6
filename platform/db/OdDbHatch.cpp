// HATCH: its loops, patterns and the drawing of pattern lines.
#include <algorithm>
#include <cmath>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "db/OdDbHatch.h"
#include "db/OdDbCurves.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// HATCH
ODRX_DEFINE_MEMBERS(OdDbHatch, OdDbEntity, "HATCH", "AcDbHatch")

template <>
struct OdDbFiling<OdDbHatch> {
    using Hatch = OdDbHatch;

    // Writes the pattern name and the solid and associative flags as groups 2, 70 and 71.
    // hatchNameIn reads them back one group at a time, so a code changed here must change there
    // and in the code list of kHatch.
    static void hatchNameOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* h = static_cast<const Hatch*>(o);
        f->wrString(2, h->m_pattern);
        f->wrInt16(70, h->m_solid ? 1 : 0);
        f->wrInt16(71, h->m_assoc ? 1 : 0);
    }
    // Called with one group code at a time. False means that the code belongs to something else,
    // and in that case the value has not been read from the filer, so it is still there for
    // another reader.
    static bool hatchNameIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* h = static_cast<Hatch*>(o);
        if (code == 2) {
            h->m_pattern = f->rdString();
            return true;
        }
        if (code == 70) {
            h->m_solid = f->rdInt16() != 0;
            return true;
        }
        if (code == 71) {
            h->m_assoc = f->rdInt16() != 0;
            return true;
        }
        return false;
    }

    // The order of groups matters to edgeIn. Group 72 comes first because loopsIn needs the type
    // before it can hand the edge over, and the fields that follow depend on that type. An unknown
    // type writes its 72 and nothing more.
    static void edgeOut(const Hatch::Edge& e, OdDbDxfFiler* f)
    {
        f->wrInt16(72, e.type);
        switch (e.type) {
        case Hatch::kLine:
            f->wrPoint2d(10, e.a);
            f->wrPoint2d(11, e.b);
            break;
        case Hatch::kCirArc:
            f->wrPoint2d(10, e.a);
            f->wrDouble(40, e.radius);
            f->wrAngle(50, e.start);
            f->wrAngle(51, e.end);
            // This must stay the last group of an arc: edgeIn returns as soon as it has read the
            // 73, so a field written after it would not reach the edge.
            f->wrInt16(73, e.ccw ? 1 : 0);
            break;
        case Hatch::kEllArc:
            f->wrPoint2d(10, e.a);
            f->wrPoint2d(11, e.b);
            f->wrDouble(40, e.radius);
            f->wrAngle(50, e.start);
            f->wrAngle(51, e.end);
            f->wrInt16(73, e.ccw ? 1 : 0);
            break;
        case Hatch::kSpline:
            f->wrInt32(94, e.degree);
            f->wrInt16(73, e.rational ? 1 : 0);
            f->wrInt16(74, e.periodic ? 1 : 0);
            f->wrInt32(95, static_cast<int32_t>(e.knots.size()));
            f->wrInt32(96, static_cast<int32_t>(e.ctrl.size()));
            for (double k : e.knots) f->wrDouble(40, k);
            // A weight directly follows its control point. When a rational spline has fewer
            // weights than control points, the remaining points are written without a 42 group.
            for (size_t i = 0; i < e.ctrl.size(); ++i) {
                f->wrPoint2d(10, e.ctrl[i]);
                if (e.rational && i < e.weights.size()) f->wrDouble(42, e.weights[i]);
            }
            f->wrInt32(97, static_cast<int32_t>(e.fit.size()));
            for (auto& p : e.fit) f->wrPoint2d(11, p);
            // End tangents go with fit points; a spline given by control points and knots alone
            // leaves groups 12 and 13 out.
            if (!e.fit.empty()) {
                f->wrPoint2d(12, OdGePoint2d(e.startTangent.x, e.startTangent.y));
                f->wrPoint2d(13, OdGePoint2d(e.endTangent.x, e.endTangent.y));
            }
            break;
        default:
            break;
        }
    }

    static void loopsOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* h = static_cast<const Hatch*>(o);
        // Codes change meaning with the kind of loop: in a polyline 72 says whether bulges follow
        // and 93 counts vertices, while in an edge loop 93 counts edges and 72 starts each of
        // them. The type in 92 therefore has to be written first.
        f->wrInt32(91, static_cast<int32_t>(h->m_loops.size()));
        for (const auto& l : h->m_loops) {
            f->wrInt32(92, l.type);
            if (l.isPolyline()) {
                // When no bulge differs from zero the 42 groups are dropped altogether, and
                // loopsIn fills in 0.0 for each vertex. One curved segment is enough to give every
                // vertex a 42.
                bool hasBulge = std::any_of(l.bulges.begin(), l.bulges.end(), [](double b) { return b != 0; });
                f->wrInt16(72, hasBulge ? 1 : 0);
                f->wrInt16(73, l.closed ? 1 : 0);
                f->wrInt32(93, static_cast<int32_t>(l.pts.size()));
                for (size_t i = 0; i < l.pts.size(); ++i) {
                    f->wrPoint2d(10, l.pts[i]);
                    if (hasBulge) f->wrDouble(42, i < l.bulges.size() ? l.bulges[i] : 0.0);
                }
            } else {
                f->wrInt32(93, static_cast<int32_t>(l.edges.size()));
                for (const auto& e : l.edges) edgeOut(e, f);
            }
            f->wrInt32(97, static_cast<int32_t>(l.sources.size()));
            for (auto& id : l.sources) f->wrObjectId(330, id);
        }
    }

    // Reads the item after the current one when it has the code, else leaves it.
    static bool take(OdDbDxfFiler* f, int code)
    {
        int c = f->nextItem();
        if (c == code) return true;
        // At the end of the file no item was fetched, so there is none to push back.
        if (c != OdDbDxfFiler::kEndOfFile) f->pushBackItem();
        return false;
    }

    // The caller must set e.type beforehand, since it decides which codes are accepted. The first
    // foreign code is pushed back for the caller, so the 72 of the next edge is still there for
    // loopsIn. With an unknown type the very first item is pushed back and the edge keeps its
    // initial fields.
    static void edgeIn(Hatch::Edge& e, OdDbDxfFiler* f)
    {
        // The edge's groups follow its 72 in order; anything else ends it.
        for (;;) {
            int c = f->nextItem();
            if (c == OdDbDxfFiler::kEndOfFile) return;
            bool used = true;
            switch (e.type) {
            case Hatch::kLine:
                if (c == 10)
                    e.a = f->rdPoint2d();
                else if (c == 11)
                    e.b = f->rdPoint2d();
                else
                    used = false;
                break;
            case Hatch::kCirArc:
            case Hatch::kEllArc:
                if (c == 10)
                    e.a = f->rdPoint2d();
                else if (c == 11 && e.type == Hatch::kEllArc)
                    e.b = f->rdPoint2d();
                else if (c == 40)
                    e.radius = f->rdDouble();
                else if (c == 50)
                    e.start = f->rdAngle();
                else if (c == 51)
                    e.end = f->rdAngle();
                else if (c == 73) {
                    e.ccw = f->rdInt16() != 0;
                    f->nextItem();
                    f->pushBackItem();
                    return;
                } else
                    used = false;
                break;
            case Hatch::kSpline:
                // Knots, control points, weights and fit points grow by one with each group of
                // their code. The counts in 95 and 96 are read and dropped, so the lengths follow
                // the data and not the announced numbers.
                if (c == 94)
                    e.degree = f->rdInt32();
                else if (c == 73)
                    e.rational = f->rdInt16() != 0;
                else if (c == 74)
                    e.periodic = f->rdInt16() != 0;
                else if (c == 95 || c == 96)
                    f->rdInt32();
                else if (c == 40)
                    e.knots.push_back(f->rdDouble());
                else if (c == 10)
                    e.ctrl.push_back(f->rdPoint2d());
                else if (c == 42)
                    e.weights.push_back(f->rdDouble());
                else if (c == 97)
                    f->rdInt32();
                else if (c == 11)
                    e.fit.push_back(f->rdPoint2d());
                else if (c == 12) {
                    OdGePoint2d p = f->rdPoint2d();
                    e.startTangent = {p.x, p.y};
                } else if (c == 13) {
                    OdGePoint2d p = f->rdPoint2d();
                    e.endTangent = {p.x, p.y};
                } else
                    used = false;
                break;
            default:
                used = false;
                break;
            }
            if (!used) {
                f->pushBackItem();
                return;
            }
        }
    }

    // Handles the whole boundary from the single code 91: the nested groups are fetched here with
    // take, in the order in which loopsOut writes them. The old loops are cleared first, so
    // reading replaces them.
    static bool loopsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        if (code != 91) return false;
        auto* h = static_cast<Hatch*>(o);
        int32_t n = f->rdInt32();
        h->m_loops.clear();
        // Loops and edges are read in place: a moved edge would copy its vectors' headers.
        h->m_loops.reserve(static_cast<size_t>(std::clamp(n, 0, 8)));
        // The stated count is only an upper limit. Reading stops at the first item that is not a
        // 92, a negative count runs no round at all, and 1 << 20 (1048576) caps the number of
        // loops.
        for (int32_t li = 0; li < n && li < (1 << 20); ++li) {
            if (!take(f, 92)) break;
            // This reference points into m_loops and holds only until the next emplace_back, which
            // may move the loops. It is used within this round alone.
            Hatch::Loop& l = h->m_loops.emplace_back();
            l.type = f->rdInt32();
            if (l.isPolyline()) {
                bool hasBulge = false;
                if (take(f, 72)) hasBulge = f->rdInt16() != 0;
                if (take(f, 73)) l.closed = f->rdInt16() != 0;
                int32_t nv = take(f, 93) ? f->rdInt32() : 0;
                for (int32_t i = 0; i < nv && i < (1 << 24); ++i) {
                    if (!take(f, 10)) break;
                    l.pts.push_back(f->rdPoint2d());
                    // Each point gets exactly one bulge, 0.0 when the flag is off or its 42 is
                    // absent, which keeps bulges as long as pts and lets index i name the same
                    // vertex in both.
                    l.bulges.push_back(hasBulge && take(f, 42) ? f->rdDouble() : 0.0);
                }
            } else {
                int32_t ne = take(f, 93) ? f->rdInt32() : 0;
                // The clamp comes before the cast, so a negative count becomes 0 and not a huge
                // unsigned number. A count of 1000 reserves 8 and the vector grows from there as
                // edges really turn up.
                l.edges.reserve(static_cast<size_t>(std::clamp(ne, 0, 8)));
                for (int32_t i = 0; i < ne && i < (1 << 24); ++i) {
                    if (!take(f, 72)) break;
                    Hatch::Edge& e = l.edges.emplace_back();
                    e.type = f->rdInt16();
                    edgeIn(e, f);
                }
            }
            if (take(f, 97)) {
                int32_t ns = f->rdInt32();
                for (int32_t i = 0; i < ns && take(f, 330); ++i) l.sources.push_back(f->rdObjectId());
            }
        }
        return true;
    }

    // A solid hatch ends after the style and pattern type. Otherwise angle, scale, the double flag
    // and the evaluated lines follow; these are the finished lines of m_lines, not the definition
    // they came from.
    static void styleOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* h = static_cast<const Hatch*>(o);
        f->wrInt16(75, h->m_style);
        f->wrInt16(76, h->m_patternType);
        if (h->m_solid) return;
        f->wrAngle(52, h->m_angle);
        f->wrDouble(41, h->m_scale);
        f->wrInt16(77, h->m_double ? 1 : 0);
        f->wrInt16(78, static_cast<int16_t>(h->m_lines.size()));
        for (const auto& l : h->m_lines) {
            // Group 53 opens each pattern line, and styleIn relies on it to tell where a new line
            // begins.
            f->wrAngle(53, l.angle);
            f->wrDouble(43, l.base.x);
            f->wrDouble(44, l.base.y);
            f->wrDouble(45, l.offset.x);
            f->wrDouble(46, l.offset.y);
            f->wrInt16(79, static_cast<int16_t>(l.dashes.size()));
            for (double d : l.dashes) f->wrDouble(49, d);
        }
    }
    static bool styleIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* h = static_cast<Hatch*>(o);
        switch (code) {
        case 75:
            h->m_style = f->rdInt16();
            return true;
        case 76:
            h->m_patternType = f->rdInt16();
            return true;
        case 52:
            h->m_angle = f->rdAngle();
            return true;
        case 41:
            h->m_scale = f->rdDouble();
            return true;
        case 77:
            h->m_double = f->rdInt16() != 0;
            return true;
        // The groups of the pattern lines (53, 43 to 46, 79 and 49) are used up here, which is why
        // they are not in the code list of kHatch. A missing 43 to 46 leaves that value as the new
        // line was constructed, and a missing 79 means no dashes.
        case 78: {
            int n = f->rdInt16();
            h->m_lines.clear();
            for (int i = 0; i < n && take(f, 53); ++i) {
                Hatch::PatternLine l;
                l.angle = f->rdAngle();
                if (take(f, 43)) l.base.x = f->rdDouble();
                if (take(f, 44)) l.base.y = f->rdDouble();
                if (take(f, 45)) l.offset.x = f->rdDouble();
                if (take(f, 46)) l.offset.y = f->rdDouble();
                int nd = take(f, 79) ? f->rdInt16() : 0;
                // The count is tested before take is called, so a 49 group beyond the announced
                // number is left unread instead of being swallowed.
                for (int k = 0; k < nd && take(f, 49); ++k) l.dashes.push_back(f->rdDouble());
                h->m_lines.push_back(std::move(l));
            }
            return true;
        }
        // The pixel size is read here although seedsOut writes it, just before the 98 group.
        // seedsIn accepts nothing but 98, so this case is what brings the value back.
        case 47:
            h->m_pixel = f->rdDouble();
            return true;
        default:
            return false;
        }
    }
    static void seedsOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* h = static_cast<const Hatch*>(o);
        if (h->m_pixel != 0) f->wrDouble(47, h->m_pixel);
        f->wrInt32(98, static_cast<int32_t>(h->m_seeds.size()));
        for (auto& p : h->m_seeds) f->wrPoint2d(10, p);
    }
    static bool seedsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        if (code != 98) return false;
        auto* h = static_cast<Hatch*>(o);
        int32_t n = f->rdInt32();
        h->m_seeds.clear();
        // The seed points have to be fetched right here: their code 10 is also the code of m_elev
        // in kHatch, and a point left for the table would be read as the elevation.
        for (int32_t i = 0; i < n && take(f, 10); ++i) h->m_seeds.push_back(f->rdPoint2d());
        return true;
    }

    // Gradient fills: kind, colours with their places, angle, name.
    static void gradientOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* h = static_cast<const Hatch*>(o);
        // A hatch without a gradient writes none of these groups. Otherwise the number of colours
        // goes out before the colours, because gradientIn empties its list when it meets 453.
        if (!h->m_gradient) return;
        f->wrInt32(450, 1);
        f->wrInt32(451, 0);
        f->wrInt32(452, h->m_gradColors.size() == 1 ? 1 : 0);
        f->wrInt32(453, static_cast<int32_t>(h->m_gradColors.size()));
        f->wrDouble(460, h->m_gradAngle);
        f->wrDouble(461, h->m_gradShift);
        f->wrDouble(462, h->m_gradTint);
        for (const auto& c : h->m_gradColors) {
            f->wrDouble(463, c.value);
            f->wrInt16(63, c.colorIndex);
            // A negative rgb stands for a colour given by its index alone, so no 421 is written;
            // gradientIn starts each colour at -1 and gets the same state back.
            if (c.rgb >= 0) f->wrInt32(421, c.rgb);
        }
        f->wrString(470, h->m_gradName);
    }
    static bool gradientIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* h = static_cast<Hatch*>(o);
        switch (code) {
        case 450:
            h->m_gradient = f->rdInt32() != 0;
            return true;
        // These values are read and dropped. Whether the gradient has a single colour is worked
        // out again from the length of m_gradColors when it is written.
        case 451:
        case 452:
            f->rdInt32();
            return true;
        // This only empties the list and makes room for 0, 1 or 2 colours; the entries themselves
        // are added by the 463 groups that follow. A count outside that range reserves nothing.
        case 453: {
            const int32_t n = f->rdInt32();
            h->m_gradColors.clear();
            if (n < 0 || n > 2) return true;
            h->m_gradColors.reserve(static_cast<size_t>(n));
            return true;
        }
        case 460:
            h->m_gradAngle = f->rdDouble();
            return true;
        case 461:
            h->m_gradShift = f->rdDouble();
            return true;
        case 462:
            h->m_gradTint = f->rdDouble();
            return true;
        case 463:
            // A 463 group opens a new colour with index 7 and no rgb. The 63 and 421 groups after
            // it fill in the last entry, so they depend on coming after their 463.
            h->m_gradColors.push_back({f->rdDouble(), 7, -1});
            return true;
        case 63:
            if (!h->m_gradColors.empty()) h->m_gradColors.back().colorIndex = f->rdInt16();
            else f->rdInt16();
            return true;
        case 421:
            // The mask keeps the low 24 bits, so 0x01FF8000 becomes 0xFF8000. The result cannot be
            // negative and thus cannot be mistaken for the -1 that means no rgb.
            if (!h->m_gradColors.empty()) h->m_gradColors.back().rgb = f->rdInt32() & 0xFFFFFF;
            else f->rdInt32();
            return true;
        case 470:
            h->m_gradName = f->rdString();
            return true;
        default:
            return false;
        }
    }

    // The binary layout: everything in order.
    static void hatchDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* h = static_cast<const Hatch*>(o);
        // No codes are stored, so position alone tells what a value is. A field added, removed or
        // moved here needs the same change at the same place in hatchDwgIn, and data already
        // written keeps the old order. m_space and m_gradType travel here as well, though the DXF
        // hooks do not write them.
        f->wrString(h->m_pattern);
        f->wrBool(h->m_solid);
        f->wrBool(h->m_assoc);
        f->wrBool(h->m_double);
        f->wrInt16(h->m_style);
        f->wrInt16(h->m_patternType);
        f->wrDouble(h->m_angle);
        f->wrDouble(h->m_scale);
        f->wrDouble(h->m_space);
        f->wrDouble(h->m_pixel);
        f->wrInt32(static_cast<int32_t>(h->m_loops.size()));
        for (const auto& l : h->m_loops) {
            f->wrInt32(l.type);
            f->wrBool(l.closed);
            // Points and edges are both written for any kind of loop, the unused list as a count
            // of 0. The reader can then go through both without looking at the type.
            f->wrInt32(static_cast<int32_t>(l.pts.size()));
            for (size_t i = 0; i < l.pts.size(); ++i) {
                f->wrPoint2d(l.pts[i]);
                f->wrDouble(i < l.bulges.size() ? l.bulges[i] : 0.0);
            }
            f->wrInt32(static_cast<int32_t>(l.edges.size()));
            for (const auto& e : l.edges) {
                f->wrInt16(e.type);
                f->wrPoint2d(e.a);
                f->wrPoint2d(e.b);
                f->wrDouble(e.radius);
                f->wrDouble(e.start);
                f->wrDouble(e.end);
                f->wrBool(e.ccw);
                f->wrInt32(e.degree);
                f->wrBool(e.rational);
                f->wrBool(e.periodic);
                f->wrInt32(static_cast<int32_t>(e.knots.size()));
                for (double k : e.knots) f->wrDouble(k);
                // Weights carry their own count here, unlike in edgeOut, where each one follows
                // its control point. Their number may therefore differ from the number of control
                // points.
                f->wrInt32(static_cast<int32_t>(e.weights.size()));
                for (double k : e.weights) f->wrDouble(k);
                f->wrInt32(static_cast<int32_t>(e.ctrl.size()));
                for (auto& p : e.ctrl) f->wrPoint2d(p);
                f->wrInt32(static_cast<int32_t>(e.fit.size()));
                for (auto& p : e.fit) f->wrPoint2d(p);
                f->wrVector2d(e.startTangent);
                f->wrVector2d(e.endTangent);
            }
            f->wrInt32(static_cast<int32_t>(l.sources.size()));
            for (auto& id : l.sources) f->wrSoftPointerId(id);
        }
        f->wrInt32(static_cast<int32_t>(h->m_lines.size()));
        for (const auto& l : h->m_lines) {
            f->wrDouble(l.angle);
            f->wrPoint2d(l.base);
            f->wrVector2d(l.offset);
            f->wrInt32(static_cast<int32_t>(l.dashes.size()));
            for (double d : l.dashes) f->wrDouble(d);
        }
        f->wrInt32(static_cast<int32_t>(h->m_seeds.size()));
        for (auto& p : h->m_seeds) f->wrPoint2d(p);
        f->wrBool(h->m_gradient);
        f->wrInt32(h->m_gradType);
        f->wrString(h->m_gradName);
        f->wrDouble(h->m_gradAngle);
        f->wrDouble(h->m_gradShift);
        f->wrDouble(h->m_gradTint);
        f->wrInt32(static_cast<int32_t>(h->m_gradColors.size()));
        for (const auto& c : h->m_gradColors) {
            f->wrDouble(c.value);
            f->wrInt16(c.colorIndex);
            f->wrInt32(c.rgb);
        }
    }
    // Reads a length that is about to size a list. It must lie in 0 to 16777216, and the filer
    // must still be in order after the read; otherwise the status becomes eFilerError. Callers
    // return at once on false, which leaves the hatch filled up to that point.
    static bool count(OdDbDwgFiler* f, int32_t& n)
    {
        n = f->rdInt32();
        if (n < 0 || n > (1 << 24) || f->filerStatus() != eOk) {
            f->setFilerStatus(eFilerError);
            return false;
        }
        return true;
    }
    static void hatchDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* h = static_cast<Hatch*>(o);
        h->m_pattern = f->rdString();
        h->m_solid = f->rdBool();
        h->m_assoc = f->rdBool();
        h->m_double = f->rdBool();
        h->m_style = f->rdInt16();
        h->m_patternType = f->rdInt16();
        h->m_angle = f->rdDouble();
        h->m_scale = f->rdDouble();
        h->m_space = f->rdDouble();
        h->m_pixel = f->rdDouble();
        int32_t n;
        if (!count(f, n)) return;
        // All loops are made before the first is filled, so the references of the range loop stay
        // valid. The assign also throws away former loops, which is why the push_back calls below
        // start from empty lists.
        h->m_loops.assign(n, {});
        for (auto& l : h->m_loops) {
            int32_t k;
            l.type = f->rdInt32();
            l.closed = f->rdBool();
            if (!count(f, k)) return;
            for (int32_t i = 0; i < k; ++i) {
                l.pts.push_back(f->rdPoint2d());
                l.bulges.push_back(f->rdDouble());
            }
            if (!count(f, k)) return;
            l.edges.assign(k, {});
            for (auto& e : l.edges) {
                int32_t m;
                e.type = f->rdInt16();
                e.a = f->rdPoint2d();
                e.b = f->rdPoint2d();
                e.radius = f->rdDouble();
                e.start = f->rdDouble();
                e.end = f->rdDouble();
                e.ccw = f->rdBool();
                e.degree = f->rdInt32();
                e.rational = f->rdBool();
                e.periodic = f->rdBool();
                if (!count(f, m)) return;
                for (int32_t i = 0; i < m; ++i) e.knots.push_back(f->rdDouble());
                if (!count(f, m)) return;
                for (int32_t i = 0; i < m; ++i) e.weights.push_back(f->rdDouble());
                if (!count(f, m)) return;
                for (int32_t i = 0; i < m; ++i) e.ctrl.push_back(f->rdPoint2d());
                if (!count(f, m)) return;
                for (int32_t i = 0; i < m; ++i) e.fit.push_back(f->rdPoint2d());
                e.startTangent = f->rdVector2d();
                e.endTangent = f->rdVector2d();
            }
            if (!count(f, k)) return;
            for (int32_t i = 0; i < k; ++i) l.sources.push_back(f->rdSoftPointerId());
        }
        if (!count(f, n)) return;
        h->m_lines.assign(n, {});
        for (auto& l : h->m_lines) {
            int32_t m;
            l.angle = f->rdDouble();
            l.base = f->rdPoint2d();
            l.offset = f->rdVector2d();
            if (!count(f, m)) return;
            for (int32_t i = 0; i < m; ++i) l.dashes.push_back(f->rdDouble());
        }
        if (!count(f, n)) return;
        // Seeds are appended one by one rather than assigned, so the old ones have to be cleared
        // first.
        h->m_seeds.clear();
        for (int32_t i = 0; i < n; ++i) h->m_seeds.push_back(f->rdPoint2d());
        h->m_gradient = f->rdBool();
        h->m_gradType = f->rdInt32();
        h->m_gradName = f->rdString();
        h->m_gradAngle = f->rdDouble();
        h->m_gradShift = f->rdDouble();
        h->m_gradTint = f->rdDouble();
        if (!count(f, n)) return;
        h->m_gradColors.assign(static_cast<size_t>(n), {});
        for (auto& c : h->m_gradColors) {
            c.value = f->rdDouble();
            c.colorIndex = f->rdInt16();
            c.rgb = f->rdInt32();
        }
    }
    // Only the first hook has binary functions: hatchDwgOut and hatchDwgIn cover the fields of all
    // five hooks, and the others pass nullptr. The numbers at the end of each hook are the codes
    // that its reader accepts, so a new case in a reader needs its code added here. Groups that a
    // reader fetches itself with take, such as 92 or 93, are not listed.
    static inline const OdDbFieldTable kHatch{
        "AcDbHatch",
        {ODFLD(10, Point3d, &OdDbHatch::m_elev, 0), ODFLD(210, Vector3d, &OdDbHatch::m_normal, 0, 0, 1),
         ODHOOKC(hatchNameOut, hatchNameIn, hatchDwgOut, hatchDwgIn, 2, 70, 71), ODHOOKC(loopsOut, loopsIn, nullptr, nullptr, 91),
         ODHOOKC(styleOut, styleIn, nullptr, nullptr, 75, 76, 52, 41, 77, 78, 47), ODHOOKC(seedsOut, seedsIn, nullptr, nullptr, 98),
         ODHOOKC(gradientOut, gradientIn, nullptr, nullptr, 450, 451, 452, 453, 460, 461, 462, 463, 63, 421, 470)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbHatch, &OdDbEntity::entityTable(), &OdDbFiling<OdDbHatch>::kHatch)

int32_t OdDbHatch::loopTypeAt(int i) const
{
    assertReadEnabled();
    // An index out of range gives 0, which a loop may also have as its type; compare with
    // numLoops() where the difference matters.
    return i >= 0 && i < numLoops() ? m_loops[i].type : 0;
}
// Works for polyline loops only; a loop made of edges gives eNotApplicable. On an error both
// output lists are left untouched, and on success bulges has exactly one entry for each point.
OdResult OdDbHatch::getLoopAt(int i, std::vector<OdGePoint2d>& pts, std::vector<double>& bulges) const
{
    assertReadEnabled();
    if (i < 0 || i >= numLoops()) return eInvalidIndex;
    const Loop& l = m_loops[i];
    if (!l.isPolyline()) return eNotApplicable;
    pts = l.pts;
    bulges = l.bulges;
    bulges.resize(pts.size(), 0.0);
    return eOk;
}
OdResult OdDbHatch::appendLoop(int32_t type, const std::vector<OdGePoint2d>& pts, const std::vector<double>& bulges)
{
    // All input is checked before assertWriteEnabled, so a refused loop leaves the hatch as it
    // was.
    if (pts.size() < 2) return eInvalidInput;
    // No file carries a coordinate or a bulge that is no number; neither does a loop.
    const auto finite = [](double d) { return std::isfinite(d); };
    if (!std::all_of(bulges.begin(), bulges.end(), finite) ||
        !std::all_of(pts.begin(), pts.end(), [&](const OdGePoint2d& p) { return finite(p.x) && finite(p.y); }))
        return eInvalidInput;
    assertWriteEnabled();
    Loop l;
    l.type = type | kPolyline;
    l.pts = pts;
    l.bulges = bulges;
    // Fits the list to the points: {0.5} with four points becomes {0.5, 0, 0, 0}, and surplus
    // bulges are cut off.
    l.bulges.resize(pts.size(), 0.0);
    // A closing vertex equal to the first is implied by the closed flag.
    if (l.pts.size() > 2 && l.pts.front().isEqualTo(l.pts.back())) {
        // Both lists lose their last entry together, so bulge i still belongs to the segment that
        // leaves point i. A square given as five points, the first repeated at the end, is stored
        // as four.
        l.pts.pop_back();
        l.bulges.pop_back();
    }
    // The pattern lines are not evaluated again here. Their density against the loops is tested in
    // evaluateHatch, which skips that test as long as there are no loops.
    m_loops.push_back(std::move(l));
    return eOk;
}
OdResult OdDbHatch::appendLoop(int32_t type, const std::vector<Edge>& edges)
{
    // A type with the polyline bit is refused, because the loop would then be read through its
    // points, which are empty, and its edges would be passed over.
    if (edges.empty() || (type & kPolyline)) return eInvalidInput;
    assertWriteEnabled();
    Loop l;
    l.type = type;
    l.edges = edges;
    m_loops.push_back(std::move(l));
    return eOk;
}
OdResult OdDbHatch::removeLoopAt(int i)
{
    if (i < 0 || i >= static_cast<int>(m_loops.size())) return eInvalidIndex;
    assertWriteEnabled();
    // The loops behind the removed one move down, so indexes above i that a caller still holds now
    // name a different loop.
    m_loops.erase(m_loops.begin() + i);
    return eOk;
}

namespace {
using DefLine = OdDbHatch::PatternDefLine;
// The few predefined patterns the platform carries when no pattern library is found.
const std::vector<DefLine>* builtinPattern(const std::string& name)
{
    // Each family is an angle in degrees, a base point, an offset to the next line in the line's
    // own frame, and dashes: positive drawn, negative a gap, zero a dot. DASH repeats every 6.35
    // (3.175 drawn, 3.175 empty) and shifts each line by 3.175, half a period, so dashes stand
    // over the gaps of the line below.
    static const std::vector<std::pair<const char*, std::vector<DefLine>>> pats = {
        {"ANSI31", {{45, 0, 0, 0, 3.175, {}}}},
        {"ANSI32", {{45, 0, 0, 0, 9.525, {}}, {45, 4.49013, 0, 0, 9.525, {}}}},
        {"ANSI37", {{45, 0, 0, 0, 3.175, {}}, {135, 0, 0, 0, 3.175, {}}}},
        {"LINE", {{0, 0, 0, 0, 3.175, {}}}},
        {"NET", {{0, 0, 0, 0, 3.175, {}}, {90, 0, 0, 0, 3.175, {}}}},
        {"DOTS", {{0, 0, 0, 0.79375, 1.5875, {0, -1.5875}}}},
        {"DASH", {{0, 0, 0, 3.175, 3.175, {3.175, -3.175}}}},
        {"AR-CONC", {{50, 0, 0, 4.12, -10.04, {0.75, -8.3}}}},
        {"EARTH", {{0, 0, 0, 6.35, 6.35, {6.35, -6.35}}, {90, 0.6, 0, 6.35, 6.35, {6.35, -6.35}}}},
    };
    // The table names are compared as they stand with the folded name, so a new entry must be
    // spelled the way odFoldCase returns it. The pointer returned leads into the static table and
    // stays valid.
    std::string u = odFoldCase(name);
    for (auto& p : pats)
        if (u == p.first) return &p.second;
    return nullptr;
}

// While no finder is set, patternFromFile fails at once: predefined patterns then come from the
// built-in table alone, and custom ones are not found.
OdDbHatch::PatternFileFinder g_patternFinder = nullptr;

// Returns a view into the text passed in, so that text must outlive the result. Removing '\r' lets
// lines that end in CR LF be split at '\n' alone.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "angle, x, y, dx, dy [, dash ...]": every field a finite number, at least five of them.
bool readFamily(std::string_view text, DefLine& out)
{
    std::vector<double> v;
    while (true) {
        size_t comma = text.find(',');
        std::string field(trimmed(text.substr(0, comma)));
        if (field.empty()) return false;
        // std::from_chars does not accept a leading plus sign, so it is stepped over. The function
        // ignores the locale, and the decimal mark is a point everywhere.
        const char* first = field.c_str() + (field[0] == '+' ? 1 : 0);
        double x = 0;
        auto [end, ec] = std::from_chars(first, field.c_str() + field.size(), x);
        // The number must fill the whole field, so "12abc" is refused. The isfinite test is needed
        // as well, because from_chars accepts "inf" and "nan".
        if (ec != std::errc() || end != field.c_str() + field.size() || !std::isfinite(x)) return false;
        v.push_back(x);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (v.size() < 5) return false;
    out = {v[0], v[1], v[2], v[3], v[4], std::vector<double>(v.begin() + 5, v.end())};
    return true;
}

bool readFileText(const std::string& path, std::string& bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Pattern files as last read, with the patterns asked of each: a file is read again only when
// its size or time of change on disk differs.
struct PatternFile {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    // The text is kept so that another pattern name can be looked up later without reading the
    // file again.
    std::string bytes;
    // Folded pattern name -> its families (none: not in the file).
    std::unordered_map<std::string, std::optional<std::vector<DefLine>>> patterns;
};

// The error_code overloads report a missing or unreadable file as false instead of throwing.
bool fileStamp(const std::string& path, std::uintmax_t& size, std::filesystem::file_time_type& time)
{
    std::error_code ec;
    size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    time = std::filesystem::last_write_time(path, ec);
    return !ec;
}

// Guards g_patternFiles, entries included. patternFromFile holds it while it reads and parses, and
// copies the families out before letting go, so no caller keeps a reference into the cache.
std::mutex g_patternFilesLock;
std::unordered_map<std::string, PatternFile> g_patternFiles;

// The pattern `name` of the pattern file `fileName` found on the support path.
bool patternFromFile(const std::string& fileName, const std::string& name, std::vector<DefLine>& lines)
{
    lines.clear();
    std::string path;
    if (!g_patternFinder || !g_patternFinder(fileName, path)) return false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    // Taken after the finder has run, so the finder's own work does not happen under this lock.
    std::lock_guard<std::mutex> lock(g_patternFilesLock);
    if (!fileStamp(path, size, time)) {
        g_patternFiles.erase(path);
        return false;
    }
    auto it = g_patternFiles.find(path);
    if (it == g_patternFiles.end() || it->second.size != size || it->second.time != time) {
        PatternFile f;
        if (!readFileText(path, f.bytes)) {
            g_patternFiles.erase(path);
            return false;
        }
        // The stamp was taken before the text was read. Should the file change in between, the
        // stored stamp is the older one, the next call sees a difference and the file is read
        // again. Replacing the entry also drops the patterns parsed from the old text.
        f.size = size;
        f.time = time;
        it = g_patternFiles.insert_or_assign(path, std::move(f)).first;
    }
    // A new entry starts out empty, and fresh says that this name has not been asked of this text
    // before. A failed search leaves the entry empty, so an unknown name is remembered too and the
    // text is not searched for it again.
    auto [pat, fresh] = it->second.patterns.try_emplace(odFoldCase(std::string(trimmed(name))));
    if (fresh) {
        std::vector<DefLine> found;
        if (OdDbHatch::readPatternDefinition(it->second.bytes, name, found)) pat->second = std::move(found);
    }
    if (!pat->second) return false;
    lines = *pat->second;
    return true;
}
} // namespace

void OdDbHatch::setPatternFileFinder(PatternFileFinder finder) { g_patternFinder = finder; }
OdDbHatch::PatternFileFinder OdDbHatch::patternFileFinder() { return g_patternFinder; }

// Walks through the text line by line. A line such as "*BRICK, wall" opens a pattern whose name
// ends at the comma, and the lines after it are its families up to the next '*'. Names are
// compared trimmed and without regard to case.
bool OdDbHatch::readPatternDefinition(std::string_view bytes, std::string_view name, std::vector<PatternDefLine>& lines)
{
    lines.clear();
    bool inside = false, found = false;
    const std::string wanted = odFoldCase(std::string(trimmed(name)));
    while (!bytes.empty()) {
        size_t nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
        // Everything from the first ';' on is a comment. Without one, find returns npos and the
        // whole line stays.
        line = trimmed(line.substr(0, line.find(';')));
        if (line.empty()) continue;
        if (line.front() == '*') {
            // The search ends at the next header once the pattern was met, so the first definition
            // of a name counts and later ones are not looked at.
            if (found) break;
            std::string_view header = line.substr(1);
            inside = odFoldCase(std::string(trimmed(header.substr(0, header.find(','))))) == wanted;
            found = inside;
            continue;
        }
        DefLine d;
        // A family line that does not parse is skipped and the others are kept. The result tells
        // whether the header was found, so it can be true with no lines at all.
        if (inside && readFamily(line, d)) lines.push_back(std::move(d));
    }
    return found;
}

bool OdDbHatch::resolveDefinition()
{
    // Only success is remembered; after a failure the next call searches again. A custom pattern
    // comes from a file named after itself, with no built-in fallback, and a user-defined one has
    // no definition to look up, so it gives false.
    if (m_defFound) return true;
    m_def.clear();
    if (m_patternType == kCustomDefined) {
        m_defFound = patternFromFile(m_pattern + ".pat", m_pattern, m_def);
    } else if (m_patternType == kPreDefined) {
        m_defFound = patternFromFile("gcadiso.pat", m_pattern, m_def);
        if (!m_defFound)
            if (const auto* b = builtinPattern(m_pattern)) {
                m_def = *b;
                m_defFound = true;
            }
    }
    return m_defFound;
}

OdResult OdDbHatch::setPattern(HatchPatternType type, const std::string& name)
{
    if (name.empty()) return eInvalidInput;
    assertWriteEnabled();
    m_patternType = static_cast<int16_t>(type);
    m_pattern = name;
    // The name alone makes the hatch solid, whatever type was passed.
    m_solid = odEqualNoCase(name, "SOLID");
    m_lines.clear();
    m_def.clear();
    // The old definition has to be forgotten before evaluateHatch runs, or resolveDefinition would
    // return at once with the families of the previous pattern.
    m_defFound = false;
    // The outcome is not passed on: eOk says that the name was taken. For an unknown or too dense
    // pattern m_lines is simply empty, and a caller who needs to know can call evaluateHatch
    // itself.
    if (!m_solid) evaluateHatch();
    return eOk;
}
void OdDbHatch::setHatchObjectType(HatchObjectType t)
{
    assertWriteEnabled();
    m_gradient = t == kGradientObject;
    // A gradient is kept as a solid hatch, so it has no pattern lines. Switching back to the other
    // type clears the flag but leaves the pattern at SOLID until setPattern is called.
    if (m_gradient) setPattern(kPreDefined, "SOLID");
}

OdResult OdDbHatch::setGradient(GradientPatternType type, const std::string& name)
{
    assertWriteEnabled();
    if (name.empty()) return eInvalidInput;
    m_gradType = type;
    m_gradName = name;
    return eOk;
}

void OdDbHatch::setGradientAngle(double radians)
{
    assertWriteEnabled();
    // An angle that is infinite or not a number is stored as 0.
    m_gradAngle = std::isfinite(radians) ? radians : 0.0;
}

OdResult OdDbHatch::setGradientColors(const std::vector<GradientColor>& colors)
{
    assertWriteEnabled();
    if (colors.empty() || colors.size() > 2) return eInvalidInput;
    // Every colour is checked before the list is stored, so one bad entry leaves the old colours
    // in place. Indexes from 0 to 256 are accepted.
    for (const GradientColor& c : colors)
        if (!std::isfinite(c.value) || c.colorIndex < 0 || c.colorIndex > 256) return eInvalidInput;
    m_gradColors = colors;
    return eOk;
}

OdResult OdDbHatch::setPatternScale(double s)
{
    // Written as !(s > 0) so that not-a-number is refused along with zero and negative scales.
    if (!(s > 0) || !std::isfinite(s)) return eInvalidInput;
    assertWriteEnabled();
    m_scale = s;
    // Lines are made anew from the unscaled definition, so scales do not pile up: setting 2 and
    // then 3 gives 3, not 6.
    if (!m_solid) evaluateHatch();
    return eOk;
}
void OdDbHatch::setPatternAngle(double a)
{
    assertWriteEnabled();
    m_angle = a;
    if (!m_solid) evaluateHatch();
}

// A loop flattened in the hatch's own plane: bulges and arcs as chords of 10 degrees at most.
static std::vector<OdGePoint2d> flattenHatchLoop(const OdDbHatch::Loop& l);

// An estimate from above of the segments the families make over the loops: lines across the
// loops' extent times dashes along it, or the dashes that fit in the loops' area when fewer.
// Infinite for a family without spacing.
static double patternSegmentBound(const std::vector<OdDbHatch::Loop>& loops,
                                  const std::vector<OdDbHatch::PatternLine>& families)
{
    std::vector<OdGePoint2d> pts;
    // The area the lines run through (islands counted as well): a long thin band crosses many
    // lines of a family but holds few pieces of each.
    double area = 0;
    for (const auto& l : loops) {
        std::vector<OdGePoint2d> f = flattenHatchLoop(l);
        double a = 0;
        for (size_t i = 0; i < f.size(); ++i) {
            const OdGePoint2d& p = f[i];
            const OdGePoint2d& q = f[(i + 1) % f.size()];
            // Sums the cross products around the loop, which gives twice its signed area. The sign
            // depends on the direction of the loop, hence fabs for each loop: a square of side 10
            // sums to 200 or -200 and adds 100 either way.
            a += p.x * q.y - q.x * p.y;
        }
        area += std::fabs(a) / 2;
        pts.insert(pts.end(), f.begin(), f.end());
    }
    if (pts.empty()) return 0;
    double total = 0;
    for (const auto& f : families) {
        const double ca = std::cos(f.angle), sa = std::sin(f.angle);
        // The part of the offset that is square to the line, the true distance between neighbours.
        // For a line at 45 degrees with offset (-2.245, 2.245) it is about 3.175.
        const double dv = std::fabs(-f.offset.x * sa + f.offset.y * ca);
        if (!(dv > 1e-12) || !std::isfinite(dv)) return HUGE_VAL;
        double umin = HUGE_VAL, umax = -HUGE_VAL, vmin = HUGE_VAL, vmax = -HUGE_VAL;
        for (const auto& p : pts) {
            double u = p.x * ca + p.y * sa, v = -p.x * sa + p.y * ca;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
        // With an extent of 10 across and a spacing of 3.175 this is floor(3.15) + 1 = 4 lines.
        double lines = std::floor((vmax - vmin) / dv) + 1;
        double period = 0, pieces = 0;
        for (double d : f.dashes) {
            period += std::fabs(d);
            // Dashes and dots make segments, gaps do not, but gaps do lengthen the period.
            if (d >= 0) ++pieces;
        }
        double segments = lines;
        if (!f.dashes.empty()) {
            if (!(period > 0)) return HUGE_VAL;
            // The two extra periods allow for cut ones at both ends of a line. In a 10 by 10
            // square, four lines with a period of 6.35 and one dash give 4 * (1 + 2) = 12. By area
            // it is 100 / 3.175 / 6.35 + 8, about 12.96, so 12 is taken.
            const double acrossBox = lines * (std::floor((umax - umin) / period) + 2) * pieces;
            const double inArea = (area / dv / period + 2 * lines) * pieces;
            segments = std::min(acrossBox, inArea);
        }
        total += segments;
        if (!std::isfinite(total)) return HUGE_VAL;
    }
    return total;
}

OdResult OdDbHatch::evaluateHatch()
{
    assertWriteEnabled();
    if (m_solid) {
        m_lines.clear();
        return eOk;
    }
    std::vector<DefLine> def;
    if (m_patternType == kUserDefined) {
        // A user-defined pattern is one family spaced by m_space, crossed at 90 degrees when
        // m_double is set. The spacing is already a real length, so m_scale is not applied to it
        // below.
        def.push_back({0, 0, 0, 0, m_space, {}});
        if (m_double) def.push_back({90, 0, 0, 0, m_space, {}});
    } else if (resolveDefinition()) {
        def = m_def;
    } else {
        // Lines read from a drawing stay as they are.
        return m_lines.empty() ? eKeyNotFound : eOk;
    }
    double s = m_patternType == kUserDefined ? 1.0 : m_scale;
    std::vector<PatternLine> lines;
    for (const auto& d : def) {
        PatternLine l;
        // Definitions hold degrees while m_angle is in radians.
        double a = d.angle * OdaPI / 180 + m_angle;
        l.angle = normAngle(a);
        double c = std::cos(m_angle), sn = std::sin(m_angle);
        // The base turns with the hatch angle only, not with the angle of its line. The second
        // family of ANSI32 has its base at (4.49013, 0); with a hatch angle of 90 degrees and
        // scale 2 it lands at (0, 8.98026).
        l.base = {(d.baseX * c - d.baseY * sn) * s, (d.baseX * sn + d.baseY * c) * s};
        // The offset is given in the line's own frame.
        double ca = std::cos(a), sa = std::sin(a);
        l.offset = {(d.offsetX * ca - d.offsetY * sa) * s, (d.offsetX * sa + d.offsetY * ca) * s};
        for (double x : d.dashes) l.dashes.push_back(x * s);
        lines.push_back(std::move(l));
    }
    // Cleared before the density test, so a pattern that is refused leaves no lines, not the
    // former ones. The negated comparison refuses a bound that is infinite or not a number as
    // well.
    m_lines.clear();
    if (!m_loops.empty() && !(patternSegmentBound(m_loops, lines) <= kMaxPatternSegments)) return eHatchTooDense;
    m_lines = std::move(lines);
    return eOk;
}

OdResult OdDbHatch::transformBy(const OdGeMatrix3d& m)
{
    // Arcs must stay circular, and one factor has to serve radii, spacings and dashes alike, so a
    // matrix that scales unevenly is refused before anything is changed.
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    // The old normal and elevation are saved because m_normal is replaced a few lines below, while
    // map still needs the old plane to bring points into world coordinates.
    OdGeVector3d oldN = m_normal;
    double elev = m_elev.z;
    bool mirrored = m.det() < 0;
    double s = m.scale();
    double dummy = 0;
    transformNormalThickness(m, m_normal, dummy);
    auto map = [&](const OdGePoint2d& p) {
        OdGePoint3d w = m * toWcs(oldN, OdGePoint3d(p.x, p.y, elev));
        OdGePoint3d o = toOcs(m_normal, w);
        return OdGePoint2d(o.x, o.y);
    };
    // The image of the x axis tells the rotation in the new plane.
    OdGePoint2d o0 = map({0, 0}), o1 = map({1, 0});
    double rot = std::atan2(o1.y - o0.y, o1.x - o0.x);
    for (auto& l : m_loops) {
        for (auto& p : l.pts) p = map(p);
        // A bulge's sign gives its turning direction, which a mirror reverses. The new normal
        // follows the image of the old one, so a negative determinant shows up as a reflection
        // within the plane.
        if (mirrored)
            for (auto& b : l.bulges) b = -b;
        for (auto& e : l.edges) {
            switch (e.type) {
            case kLine:
                e.a = map(e.a);
                e.b = map(e.b);
                break;
            case kCirArc: {
                e.a = map(e.a);
                e.radius *= s;
                if (mirrored) {
                    double a0 = e.start;
                    e.start = normAngle(OdaPI - e.end);
                    e.end = normAngle(OdaPI - a0);
                    e.ccw = !e.ccw;
                }
                e.start = normAngle(e.start + rot);
                e.end = normAngle(e.end + rot);
                break;
            }
            case kEllArc: {
                OdGePoint2d c = map(e.a);
                // e.b is a vector from the centre, not a point. The tip of the axis is mapped and
                // the new centre subtracted, so that the translation does not get into it.
                OdGePoint2d tip = map({e.a.x + e.b.x, e.a.y + e.b.y});
                e.a = c;
                e.b = {tip.x - c.x, tip.y - c.y};
                // Start and end are parameters counted from the axis, so a rotation leaves them
                // alone. A mirror turns parameter t into -t, and since clockwise edges are drawn
                // with negated angles, changing the flag is enough.
                if (mirrored) e.ccw = !e.ccw;
                break;
            }
            case kSpline:
                for (auto& p : e.ctrl) p = map(p);
                for (auto& p : e.fit) p = map(p);
                break;
            default:
                break;
            }
        }
    }
    for (auto& p : m_seeds) p = map(p);
    // The new elevation is the height of the mapped plane origin over the new plane.
    OdGePoint3d e0 = toOcs(m_normal, m * toWcs(oldN, OdGePoint3d(0, 0, elev)));
    m_elev.z = e0.z;
    // evaluateHatch reads m_scale and m_space again on its next run, so the size change has to go
    // into them as well as into the lines below.
    m_scale *= s;
    m_space *= s;
    m_angle = normAngle(m_angle + rot);
    for (auto& l : m_lines) {
        l.base = map(l.base);
        l.angle = normAngle(l.angle + rot);
        OdGeVector2d o = l.offset;
        double c = std::cos(rot), sn = std::sin(rot);
        l.offset = {(o.x * c - o.y * sn) * s, (o.x * sn + o.y * c) * s};
        for (double& d : l.dashes) d *= s;
    }
    return eOk;
}

OdResult OdDbHatch::getGeomExtents(OdGeExtents3d& ext) const
{
    assertReadEnabled();
    ext = OdGeExtents3d();
    for (const auto& l : m_loops) {
        size_t n = l.pts.size();
        for (size_t i = 0; i < n; ++i) {
            ext.addPoint(toWcs(m_normal, OdGePoint3d(l.pts[i].x, l.pts[i].y, m_elev.z)));
            double b = i < l.bulges.size() ? l.bulges[i] : 0;
            // A straight segment lies in the box of its two ends, which are added anyway. The last
            // point starts a segment only if the loop is closed.
            if (b == 0 || (i + 1 == n && !l.closed)) continue;
            const OdGePoint2d& q = l.pts[(i + 1) % n];
            // Equal points have a chord of zero, by which bulgeArc would divide.
            if (q.isEqualTo(l.pts[i])) continue;
            OdGePoint2d c;
            double r, a0, sw;
            bulgeArc(l.pts[i], q, b, c, r, a0, sw);
            // arcExtents runs counter-clockwise from its first angle to its second, so a negative
            // sweep swaps the ends: a0 = 0 with a sweep of -90 degrees is passed as -90 to 0.
            ext.addExt(arcExtents(m_normal, OdGePoint3d(c.x, c.y, m_elev.z), r, sw >= 0 ? a0 : a0 + sw,
                                  sw >= 0 ? a0 + sw : a0));
        }
        for (const auto& e : l.edges) {
            switch (e.type) {
            case kLine:
                ext.addPoint(toWcs(m_normal, OdGePoint3d(e.a.x, e.a.y, m_elev.z)));
                ext.addPoint(toWcs(m_normal, OdGePoint3d(e.b.x, e.b.y, m_elev.z)));
                break;
            case kCirArc: {
                // Clockwise arcs hold their angles negated. One from 0 to 90 degrees therefore
                // covers -90 to 0, which is the order arcExtents expects.
                double a0 = e.ccw ? e.start : -e.end, a1 = e.ccw ? e.end : -e.start;
                ext.addExt(arcExtents(m_normal, OdGePoint3d(e.a.x, e.a.y, m_elev.z), e.radius, a0, a1));
                break;
            }
            case kEllArc: {
                double major = std::hypot(e.b.x, e.b.y);
                // Uses the circle over the longer half axis instead of the ellipse, so the box can
                // be larger than the curve but encloses it as long as the axis ratio is at most 1.
                ext.addExt(circleExtents(toWcs(m_normal, OdGePoint3d(e.a.x, e.a.y, m_elev.z)), m_normal, major));
                break;
            }
            case kSpline:
                for (auto& p : e.ctrl) ext.addPoint(toWcs(m_normal, OdGePoint3d(p.x, p.y, m_elev.z)));
                break;
            default:
                break;
            }
        }
    }
    return ext.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbHatch::getDrawnExtents(OdGeExtents3d& ext) const
{
    // This call resets ext, so it must come first. Its result is not needed: validity is judged at
    // the end, after the drawn points were added.
    getGeomExtents(ext);
    bool drawn = false;
    for (const auto& l : m_loops) {
        std::vector<OdGePoint2d> pts = flattenHatchLoop(l);
        // A loop of one point draws nothing.
        if (pts.size() < 2) continue;
        drawn = true;
        for (const auto& p : pts) ext.addPoint(toWcs(m_normal, OdGePoint3d(p.x, p.y, m_elev.z)));
    }
    return drawn && ext.isValidExtents() ? eOk : eInvalidExtents;
}

// The result is a ring without a repeated first point; those who use it join the last point to the
// first. For polylines each vertex is pushed along with the points inside its arc, and the arc's
// end comes in as the next vertex.
static std::vector<OdGePoint2d> flattenHatchLoop(const OdDbHatch::Loop& l)
{
    std::vector<OdGePoint2d> pts;
    size_t n = l.pts.size();
    for (size_t i = 0; i < n; ++i) {
        pts.push_back(l.pts[i]);
        double b = i < l.bulges.size() ? l.bulges[i] : 0;
        if (b == 0 || (i + 1 == n && !l.closed)) continue;
        const OdGePoint2d& q = l.pts[(i + 1) % n];
        if (q.isEqualTo(l.pts[i])) continue;
        OdGePoint2d c;
        double r, a0, sw;
        bulgeArc(l.pts[i], q, b, c, r, a0, sw);
        // A bulge of 0.1 sweeps about 22.8 degrees, so k is 3 and two points are put between the
        // vertices. Even the flattest arc gets one point in the middle.
        int k = std::max(2, static_cast<int>(std::ceil(std::fabs(sw) / (OdaPI / 18))));
        for (int j = 1; j < k; ++j) {
            double t = a0 + sw * j / k;
            pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
        }
    }
    for (const auto& e : l.edges) {
        if (e.type == OdDbHatch::kLine) {
            // An edge adds its start and not its end, which the next edge supplies. Edges must
            // therefore follow one another end to end, and the last must lead back to the first.
            pts.push_back(e.a);
        } else if (e.type == OdDbHatch::kCirArc) {
            // Equal start and end give a full turn, not an empty arc. The number of points is
            // fixed at 18, so a quarter circle goes in steps of 5 degrees and a full one in steps
            // of 20.
            double sw = sweepOf(e.start, e.end);
            for (int j = 0; j < 18; ++j) {
                double t = e.ccw ? e.start + sw * j / 18 : -(e.start + sw * j / 18);
                pts.push_back({e.a.x + e.radius * std::cos(t), e.a.y + e.radius * std::sin(t)});
            }
        } else if (e.type == OdDbHatch::kEllArc) {
            // Angles are the ellipse's parameters; clockwise edges keep them negated, as arcs do.
            double sw = sweepOf(e.start, e.end);
            // The second half axis is the first turned by 90 degrees and multiplied by the ratio
            // in e.radius: (4, 0) with 0.5 gives (0, 2).
            const double mx = e.b.x, my = e.b.y;
            const double nx = -e.b.y * e.radius, ny = e.b.x * e.radius;
            for (int j = 0; j < 18; ++j) {
                double t = e.ccw ? e.start + sw * j / 18 : -(e.start + sw * j / 18);
                double c = std::cos(t), s = std::sin(t);
                pts.push_back({e.a.x + mx * c + nx * s, e.a.y + my * c + ny * s});
            }
        } else if (e.type == OdDbHatch::kSpline) {
            // The curve itself (its control polygon can reach far outside it); the next edge
            // starts where it ends.
            std::vector<OdGePoint3d> ctrl, curve;
            ctrl.reserve(e.ctrl.size());
            for (const auto& p : e.ctrl) ctrl.emplace_back(p.x, p.y, 0);
            if (sampleSpline(e.degree, ctrl, e.knots, e.weights, curve)) {
                for (size_t j = 0; j + 1 < curve.size(); ++j) pts.push_back({curve[j].x, curve[j].y});
            } else {
                // When the curve cannot be sampled, its fit points stand in for it, or its control
                // points if there are none.
                for (const auto& p : e.fit.empty() ? e.ctrl : e.fit) pts.push_back(p);
            }
        }
    }
    return pts;
}

namespace {

// A sum of doubles held exactly as its terms: differences and products split with their
// rounding errors, so that a remainder of the whole can be taken however large its terms are.
class ExactSum {
public:
    void addDifference(double a, double b, double times)
    {
        // s plus err equals a - b exactly. With a = 1e16 and b = 1 the difference rounds to 1e16
        // and err holds the lost -1. The order of these operations matters, so they must not be
        // simplified or compiled with floating-point reassociation.
        const double s = a - b;
        const double bb = s - a;
        const double err = (a - (s - bb)) - (b + bb);
        addProduct(s, times);
        addProduct(err, times);
    }
    void addProduct(double a, double b)
    {
        const double p = a * b;
        m_terms.push_back(p);
        // std::fma rounds once, so this is the rounding error of p, and the two terms together
        // give the exact product.
        m_terms.push_back(std::fma(a, b, -p));
    }
    bool finite() const
    {
        return std::all_of(m_terms.begin(), m_terms.end(), [](double t) { return std::isfinite(t); });
    }
    // An ordinary rounded sum, good enough to find which whole line number is meant but not for
    // the remainder itself.
    double approx() const
    {
        double s = 0;
        for (double t : m_terms) s += t;
        return s;
    }
    // The sum modulo m (m > 0), in [0, m): each term's remainder is exact, so only the few
    // remainders added together round.
    double remainder(double m) const
    {
        double r = 0;
        for (double t : m_terms) r += std::fmod(t, m);
        // The remainders added up may exceed m again, so they are reduced once more. fmod keeps
        // the sign of its first argument, so a negative result is lifted by m.
        r = std::fmod(r, m);
        if (r < 0) r += m;
        // Adding m to a tiny negative number can round to m itself, as with -1e-20 and 3. That is
        // returned as 0 to stay below m.
        return r < m ? r : 0;
    }

private:
    std::vector<double> m_terms;
};

} // namespace

// The pattern lines of one family that fall inside the loops (even-odd), dashes applied, in
// the hatch's plane. The family is taken in the boundary's own frame: its base is reduced
// modulo the family's spacing (and its dash period along the lines) to a point next to the
// boundary, exactly however far the base or the boundary lies from the origin, so line numbers
// stay small. Families so dense that they would give more lines than a plot can show are drawn
// with as many lines as the limit allows, evenly spread; no more than `budget` segments are
// added, and cut is set when some were left out.
static void hatchFamilySegments(const std::vector<std::vector<OdGePoint2d>>& loops, const OdDbHatch::PatternLine& f,
                                std::vector<std::pair<OdGePoint2d, OdGePoint2d>>& out, std::size_t budget, bool& cut)
{
    if (loops.empty() || loops.front().empty()) return;
    const double ca = std::cos(f.angle), sa = std::sin(f.angle);
    const double du = f.offset.x * ca + f.offset.y * sa;  // shift along a line per step
    const double dv = -f.offset.x * sa + f.offset.y * ca; // spacing across
    if (!(std::fabs(dv) > 1e-12) || !std::isfinite(du) || !std::isfinite(dv)) return;
    double dashLen = 0;
    for (double d : f.dashes) dashLen += std::fabs(d);
    if (!std::isfinite(dashLen)) return;
    // Dashes whose lengths are all zero count as no dashes, and the lines are drawn unbroken.
    const bool dashed = !f.dashes.empty() && dashLen > 0;
    const double step = std::fabs(dv);
    // The base next to the boundary: the same family, numbered from there. Across, the line
    // nearest the reference point; along, where that line's dashes begin.
    const OdGePoint2d& ref = loops.front().front();
    ExactSum across, along;
    across.addDifference(f.base.x, ref.x, -sa);
    across.addDifference(f.base.y, ref.y, ca);
    along.addDifference(f.base.x, ref.x, ca);
    along.addDifference(f.base.y, ref.y, sa);
    if (!across.finite() || !along.finite()) return;
    // In [0, step): how far the next line of the family lies from the reference point.
    const double acrossBase = across.remainder(step);
    double alongBase = 0;
    if (dashed) {
        // The family's line through the new base is its line number n from the given base.
        const double n = std::round((acrossBase - across.approx()) / dv);
        if (!std::isfinite(n)) return;
        along.addProduct(n, du);
        if (!along.finite()) return;
        alongBase = along.remainder(dashLen);
    }
    const OdGePoint2d base(ref.x - acrossBase * sa + alongBase * ca, ref.y + acrossBase * ca + alongBase * sa);
    auto toU = [&](const OdGePoint2d& p) { return (p.x - base.x) * ca + (p.y - base.y) * sa; };
    auto toV = [&](const OdGePoint2d& p) { return -(p.x - base.x) * sa + (p.y - base.y) * ca; };
    double vmin = 1e300, vmax = -1e300;
    for (const auto& l : loops)
        for (const auto& p : l) {
            double v = toV(p);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    if (!(vmin <= vmax)) return;
    // The first and last line numbers within the extent. With a step of 3 and v from -4 to 7 they
    // are -1 and 2, for lines at -3, 0, 3 and 6.
    const double k0 = std::ceil(vmin / step), k1 = std::floor(vmax / step);
    if (!std::isfinite(k0) || !std::isfinite(k1) || k1 < k0) return;
    constexpr double kMaxLines = 5000;
    // For 12000 lines the stride is 3, so every third one is drawn, 4000 in all.
    const double stride = std::max(1.0, std::ceil((k1 - k0 + 1) / kMaxLines));
    // Counted, not stepped: far from zero a step can be too small to change k.
    const auto count = static_cast<std::size_t>(std::min(kMaxLines + 1, std::floor((k1 - k0) / stride) + 1));
    std::vector<double> xs;
    for (std::size_t li = 0; li < count; ++li) {
        const double k = k0 + static_cast<double>(li) * stride;
        const double v = k * step;
        const double line = dv > 0 ? k : -k; // the line's number along the offset, from the base
        xs.clear();
        for (const auto& l : loops) {
            size_t n = l.size();
            for (size_t i = 0; i < n; ++i) {
                const OdGePoint2d& a = l[i];
                const OdGePoint2d& b = l[(i + 1) % n];
                double va = toV(a), vb = toV(b);
                // An end on the line counts as below it, so a corner there gives either one
                // crossing or a pair, and each closed loop is crossed an even number of times.
                // Edges along the line are skipped too, which keeps the division below from being
                // by zero.
                if ((va > v) == (vb > v)) continue;
                double t = (v - va) / (vb - va);
                xs.push_back(toU(a) + t * (toU(b) - toU(a)));
            }
        }
        // Crossings of all loops are sorted together and taken in pairs, which gives the even-odd
        // rule. Crossings at 0, 3, 6 and 10 draw 0 to 3 and 6 to 10, leaving the island between
        // them empty.
        std::sort(xs.begin(), xs.end());
        auto at = [&](double u) { return OdGePoint2d(base.x + u * ca - v * sa, base.y + u * sa + v * ca); };
        auto add = [&](double a, double b) {
            // The budget is compared with the whole of out, so families that add to the same list
            // share it.
            if (out.size() >= budget) {
                cut = true;
                return false;
            }
            out.push_back({at(a), at(b)});
            return true;
        };
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            double u0 = xs[i], u1 = xs[i + 1];
            if (!dashed) {
                if (!add(u0, u1)) return;
                continue;
            }
            // Dashes start where the line's own origin falls, shifted by its number.
            double origin = std::fmod(line * du, dashLen);
            // Goes back to the last period that begins at or before the interval. With a period of
            // 6.35, origin 0 and u0 = 10, it starts at 6.35.
            double start = origin + std::floor((u0 - origin) / dashLen) * dashLen;
            if (!std::isfinite(start)) continue;
            // Dashes too small to advance at this distance, or more rounds than segments allowed,
            // are not drawn one by one.
            std::size_t rounds = 0;
            for (double u = start; u < u1;) {
                if (u + dashLen == u || ++rounds > 2 * budget) {
                    cut = true;
                    return;
                }
                for (double d : f.dashes) {
                    double len = std::fabs(d);
                    // Cuts the dash to the interval. Between 10 and 20, with dashes of 3.175 every
                    // 6.35, the one from 6.35 to 9.525 falls out, 12.7 to 15.875 stays whole, and
                    // 19.05 to 22.225 ends at 20.
                    double a = std::max(u, u0), b = std::min(u + len, u1);
                    if (d >= 0 && b > a) {
                        if (!add(a, len == 0 ? a : b)) return;
                    } else if (d >= 0 && len == 0 && u >= u0 && u <= u1) {
                        if (!add(u, u)) return; // a dot
                    }
                    u += len;
                    if (u >= u1) break;
                }
            }
        }
    }
}

// A hatch draws at most this many pattern segments: a plot cannot show more, and tiny dashes
// over a large boundary would otherwise run out of memory.
static constexpr std::size_t kMaxDrawnSegments = 200000;

// Gives the segments in the hatch's own plane, not in world coordinates, with starts[i] belonging
// to ends[i]. On eHatchTooDense the lists still hold the segments made up to the limit. A hatch
// without usable loops gives eOk and empty lists.
OdResult OdDbHatch::getHatchLinesData(std::vector<OdGePoint2d>& starts, std::vector<OdGePoint2d>& ends) const
{
    assertReadEnabled();
    starts.clear();
    ends.clear();
    if (m_solid) return eNotApplicable;
    std::vector<std::vector<OdGePoint2d>> loops;
    for (const auto& l : m_loops) {
        std::vector<OdGePoint2d> pts = flattenHatchLoop(l);
        if (pts.size() >= 2) loops.push_back(std::move(pts));
    }
    if (loops.empty()) return eOk;
    std::vector<std::pair<OdGePoint2d, OdGePoint2d>> segs;
    bool cut = false;
    for (const auto& f : m_lines) hatchFamilySegments(loops, f, segs, kMaxDrawnSegments, cut);
    starts.reserve(segs.size());
    ends.reserve(segs.size());
    for (const auto& s : segs) {
        starts.push_back(s.first);
        ends.push_back(s.second);
    }
    return cut ? eHatchTooDense : eOk;
}

bool OdDbHatch::subWorldDraw(OdGiWorldDraw* wd) const
{
    std::vector<std::vector<OdGePoint2d>> loops;
    for (const auto& l : m_loops) {
        std::vector<OdGePoint2d> pts = flattenHatchLoop(l);
        if (pts.size() < 2) continue;
        std::vector<OdGePoint3d> w;
        w.reserve(pts.size() + 1);
        for (const auto& p : pts) w.push_back(toWcs(m_normal, OdGePoint3d(p.x, p.y, m_elev.z)));
        if (m_solid) {
            // The fill type belongs to the drawing context and is shared with whatever is drawn
            // next, so it is put back after each polygon.
            OdGiFillType old = wd->subEntityTraits().fillType();
            wd->subEntityTraits().setFillType(kOdGiFillAlways);
            wd->geometry().polygon(static_cast<int32_t>(w.size()), w.data());
            wd->subEntityTraits().setFillType(old);
        } else {
            // The polyline is closed by repeating its first point, so the outline of a patterned
            // hatch is drawn in full even for a loop not marked as closed.
            w.push_back(w.front());
            wd->geometry().polyline(static_cast<int32_t>(w.size()), w.data(), &m_normal);
        }
        // The plane points are kept for the pattern lines, which are cut in two dimensions and
        // lifted into world coordinates only when drawn. They are moved, so this has to come after
        // the last use of pts.
        loops.push_back(std::move(pts));
    }
    if (m_solid || loops.empty()) return true;
    constexpr std::size_t kMaxSegments = kMaxDrawnSegments;
    std::vector<std::pair<OdGePoint2d, OdGePoint2d>> segs;
    bool cut = false;
    // All families add to one list, so the limit applies to the hatch as a whole: a dense first
    // family can use up the room of those after it.
    for (const auto& f : m_lines) hatchFamilySegments(loops, f, segs, kMaxSegments, cut);
    if (cut)
        wd->leftOut("the pattern " + m_pattern + " of a hatch beyond " + std::to_string(kMaxSegments) + " segments");
    for (const auto& s : segs) {
        OdGePoint3d p[2] = {toWcs(m_normal, OdGePoint3d(s.first.x, s.first.y, m_elev.z)),
                            toWcs(m_normal, OdGePoint3d(s.second.x, s.second.y, m_elev.z))};
        wd->geometry().polyline(2, p, &m_normal);
    }
    return true;
}
