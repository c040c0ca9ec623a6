/*
 * Turns what the user points at in the drawing into expression lines of the current item. Points
 * and chains of lines and arcs go through askMeasureKind and become an area, a length or a height
 * times a length; objects carry ready-made expressions in their xdata; roof elements are measured
 * in their own plane, with holes as deductions. Lengths are multiplied by `unitFactor` before they
 * are printed, so the rounded figures in the text are what later gets evaluated. Lines reach the
 * item through appendExpressionToCurrentItem, which ignores empty text and a missing current item.
 */
#include "quantities/quantity_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/box_grid.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "common/vertexinput.h"
#include "db/OdDbObjectId.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_insert.h"
#include "projectdata/setup_access.h"
#include "quantities/polygon_terms.h"
#include "roofs/falda.h"

namespace {

constexpr int kItemDescriptionToItem = 11; // DESCTOCOMP
constexpr int kItemDefaultHeight = 106;    // CCOMPHALT

std::string fmt(double v, int decimals) { return formatFixed(v, decimals); }

// The kind of measure: Enter or "Area" an area; false on cancel or error.
bool askMeasureKind(CDDCOMP& q, MeasureKind& kind, double& height)
{
    // `height` is set only for the height times length kind; the other two leave it as the caller
    // had it.
    gcedInitGet(0, "Harea Lunghezza Area");
    std::string kw;
    const int r = gcedGetKword("\nInvio per calcolare un area oppure opzioni [Harea/Lunghezza/Area]:", kw);
    if (r == RTNONE || (r == RTNORM && (kw.empty() || equalsNoCase(kw, "Area")))) {
        kind = MeasureKind::Area;
        return true;
    }
    if (r != RTNORM) return false;
    if (equalsNoCase(kw, "Lunghezza")) {
        kind = MeasureKind::Length;
        return true;
    }
    kind = MeasureKind::HeightTimesLength;
    // 200 serves only when the drawing holds no default. Enter keeps the height shown, while a
    // typed one is also stored and becomes the next default.
    height = 200.0;
    getSetupReal(kItemDefaultHeight, height);
    char prompt[80];
    std::snprintf(prompt, sizeof prompt, "\nAltezza della superficie<%.2f>:", height);
    gcedInitGet(2 + 4, nullptr); // neither zero nor negative
    double typed = 0.0;
    const int h = gcedGetReal(prompt, &typed);
    if (h == RTNORM) {
        height = typed;
        setSetupReal(kItemDefaultHeight, height);
    } else if (h != RTNONE) {
        return false;
    }
    (void)q;
    return true;
}

// The segment lengths of a path whose start vertex is marked `lineMark`, each followed by "+".
std::string segmentLengths(const VertexNode* path, int lineMark, double factor, int decimals)
{
    std::string s;
    // The mark belongs to the segment leaving a vertex, so segments marked otherwise, such as the
    // chord of an arc, add nothing. Lengths 300 and 400 at factor 0.01 give "3.00+4.00+"; the
    // caller removes the last sign.
    for (const VertexNode* v = path; v && v->next; v = v->next)
        if (v->edge == lineMark) s += fmt(getDistance2d(v->pt, v->next->pt) * factor, decimals) + "+";
    return s;
}

} // namespace

std::string toDeductionLine(std::string_view terms)
{
    // "3.00*4.00+1.00" becomes "-3.00*4.00-1.00".
    std::string s = "-";
    for (char c : terms) s += c == '+' ? '-' : c;
    return s;
}

void joinExpressions(std::string& expression, std::string_view terms)
{
    // No sign is put between the two parts, so `terms` must bring its own: "3.00+4.00+" with
    // "+2.00*1.571" gives "3.00+4.00+2.00*1.571". With empty terms the dangling sign is still
    // removed.
    if (!expression.empty() && (expression.back() == '+' || expression.back() == '-')) expression.pop_back();
    if (terms.empty()) return;
    if (!expression.empty())
        expression += terms;
    else
        expression = terms.front() == '+' ? std::string(terms.substr(1)) : std::string(terms);
}

// The deduction form of each polygon's terms, each line appended after one comment.
void appendDeductionPolygons(CDDCOMP& q, std::vector<VertexNode*>& polygons)
{
    // The comment line is written just before the first line that is really added, so polygons
    // that yield no terms leave no lone heading behind.
    bool first = true;
    for (VertexNode*& p : polygons) {
        std::string e;
        const bool ok = polygonToExpression(p, e, q.unitFactor, q.quantityDecimals, q.drawDecomposition,
                                            DecompositionMode::Deducted, kQuantityLineLimit);
        if (ok && e.empty()) continue;
        if (first) q.appendExpressionToCurrentItem(kDeductionComment);
        first = false;
        appendMeasuredLine(q, ok ? toDeductionLine(e) : std::string(kLineTooLong));
    }
}

void appendMeasuredLine(CDDCOMP& q, std::string_view line)
{
    // A line over the limit is replaced as a whole, since an expression cut short could still
    // evaluate, to another figure. A line of exactly the limit passes.
    if (line.size() > kQuantityLineLimit)
        q.appendExpressionToCurrentItem(kLineTooLong);
    else
        q.appendExpressionToCurrentItem(line);
}

std::string arcSegmentTerm(double radius, double sweep, double factor, int decimals)
{
    // The area between an arc and its chord is the sector, half of r squared times the sweep, less
    // the triangle on the chord, or plus it when the sweep exceeds a half turn. Radius 200, a
    // quarter turn, factor 0.01 and 2 decimals give "(0.5*4.00*1.57-2.00)", which is 1.14. At a
    // half turn the triangle vanishes and its term is left out.
    const double r = radius * factor, r2 = r * r;
    const double t = std::fabs(r2 * std::sin(sweep / 2) * std::cos(sweep / 2));
    const std::string head = "(0.5*" + fmt(r2, decimals) + "*" + fmt(sweep, decimals);
    if (std::fabs(gPi - sweep) < gTolerance) return head + ")";
    return head + (sweep < gPi ? "-" : "+") + fmt(t, decimals) + ")";
}

std::string arcLengthTerm(double radius, double sweep, double factor, int decimals)
{
    // The angle keeps at least three decimals, as its rounding error is multiplied by the radius:
    // radius 200 and a quarter turn give "2.00*1.571". The term has no sign; the caller puts one
    // before it.
    return fmt(radius * factor, decimals) + "*" + fmt(sweep, std::max(decimals, 3));
}

// ---- picked points -------------------------------------------------------------------------------

void measurePoints(CDDCOMP& q)
{
    MeasureKind kind;
    double height = 0.0;
    if (!askMeasureKind(q, kind, height)) return;
    VertexNode* head = nullptr;
    std::string keyword;
    unsigned char closed = 0;
    const int n = inputVertexList("", "\nIndicare il primo vertice del contorno o spezzata:", "[Annulla]Punto numero",
                                  keyword, &head, &closed, true, false);
    // The list is owned here only when points were entered. Otherwise the branch below frees it,
    // except after -1.
    OwnedVertexList points(n > 0 ? head : nullptr);
    if (n < 1) {
        if (n != -1) freeVertexList(head);
        return;
    }
    if (kind == MeasureKind::Area) {
        // The list is released from its owner because polygonToExpression takes it over: nothing
        // here frees it after the call.
        VertexNode* p = points.release();
        std::string e;
        if (!polygonToExpression(p, e, q.unitFactor, q.quantityDecimals, q.drawDecomposition,
                                 DecompositionMode::Counted, kQuantityLineLimit))
            q.appendExpressionToCurrentItem(kLineTooLong);
        else
            q.appendExpressionToCurrentItem(e);
        return;
    }
    std::string terms = segmentLengths(points.get(), kEdgeTypedPoint, q.unitFactor, q.quantityDecimals);
    if (terms.empty()) return;
    // Drops the "+" left by segmentLengths. A height of 200 over segments of 300 and 400 then
    // reads "2.00*(3.00+4.00)", the brackets making the height multiply every segment.
    terms.pop_back();
    if (kind == MeasureKind::HeightTimesLength)
        terms = fmt(height * q.unitFactor, q.quantityDecimals) + "*(" + terms + ")";
    appendMeasuredLine(q, terms);
}

// ---- chains of lines and arcs --------------------------------------------------------------------

VertexNode* pickContourChain(const char* prompt, bool closed, double factor, int decimals, std::string& arcText)
{
    // The result comes in two parts: the returned vertices carry the straight segments and the
    // chords, `arcText` the signed terms of the arcs. A null return with text is a circle; a null
    // return without text means there is nothing to measure.
    arcText.clear();
    ads_name picked;
    std::string type;
    // Misses and entities of the wrong type count as tries alike, so the loop ends even if no pick
    // ever succeeds.
    for (int tries = 0;; ++tries) {
        double at[3];
        const int r = gcedEntSel(prompt, picked, at);
        if (r == RTCAN || r == RTNONE || tries > 100) return nullptr;
        if (r != RTNORM) continue; // nothing under the pick box: asked again
        getEntityTypeAndColor(picked, type, nullptr);
        if (equalsNoCase(type, "LINE") || equalsNoCase(type, "ARC") || equalsNoCase(type, "CIRCLE")) break;
        gcutPrintf("%s", kMsgOnlyArcsCirclesLines);
    }
    if (equalsNoCase(type, "CIRCLE")) {
        ArcRecord c{};
        if (!readCircleEntity(picked, &c)) return nullptr;
        const std::string r = fmt(c.radius * factor, decimals);
        // A circle needs no chain. Radius 200 at factor 0.01 and 2 decimals gives
        // "+2.00*2.00*3.14" as an area and "+2.00*6.283" as a length.
        arcText = closed ? "+" + r + "*" + r + "*" + fmt(gPi, decimals) : "+" + arcLengthTerm(c.radius, 2 * gPi, factor, decimals);
        return nullptr;
    }

    // Every line and arc by its two ends, filed in a grid so that the chain finds its next piece
    // among the few near its end.
    struct Piece {
        ads_name name;
        bool arc;
        ArcRecord a;
        GeomPoint p[2];
        bool used = false;
    };
    std::vector<Piece> pieces;
    LooseBoxGrid<int> ends;
    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "LINE,ARC", RTNONE));
    int start = -1;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM) {
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            Piece pc{{e[0], e[1]}, false, {}, {}};
            if (readLineEntity(e, pc.p[0].data(), pc.p[1].data())) {
            } else if (readArcEntity(e, &pc.a)) {
                pc.arc = true;
                getArcEndPoints(pc.a, pc.p[0], pc.p[1]);
            } else {
                return;
            }
            // The index is taken before the push, so the grid entries and `start` match the
            // piece's place in `pieces`. Each piece is filed twice, once at each end.
            const int i = static_cast<int>(pieces.size());
            if (e[0] == picked[0] && e[1] == picked[1]) start = i;
            for (const auto& p : pc.p) ends.insert(i, p[0], p[1], p[0], p[1]);
            pieces.push_back(pc);
        });
    }
    // The picked entity did not turn up among the pieces, so the chain has no beginning.
    if (start < 0) return nullptr;

    struct Step {
        int piece;
        bool forward; // from p[0] to p[1]
    };
    std::vector<Step> chain{{start, true}};
    pieces[start].used = true;
    GeomPoint head = pieces[start].p[0], tail = pieces[start].p[1];
    std::vector<Step> front;
    auto findAt = [&](const GeomPoint& p, int& which, int& end) {
        which = -1;
        const double t = gTolerance;
        ends.query(p[0] - t, p[1] - t, p[0] + t, p[1] + t, [](double) { return 0.0; }, [&](int i) {
            // The first unused piece found wins and later hits are ignored, so at a fork one
            // branch is followed without going back. Skipping used pieces keeps the chain from
            // turning back over the piece it came from.
            if (which >= 0 || pieces[i].used) return;
            for (int k = 0; k < 2; ++k)
                if (arePointsCoincident(pieces[i].p[k], p, 0)) {
                    which = i;
                    end = k;
                    return;
                }
        });
        return which >= 0;
    };
    bool isClosed = false;
    for (;;) {
        // Tested before any search, so a chain that has met itself takes no further pieces.
        // Otherwise the tail grows as far as it can before the head does, and each pass uses up
        // one piece, which bounds the loop.
        if (arePointsCoincident(head, tail, 0)) {
            isClosed = true;
            break;
        }
        int i, end;
        if (findAt(tail, i, end)) {
            pieces[i].used = true;
            chain.push_back({i, end == 0});
            tail = pieces[i].p[1 - end];
        } else if (findAt(head, i, end)) {
            pieces[i].used = true;
            // At the head a piece runs forward when its second end touches, the opposite of the
            // tail's rule, because the path leaves the piece there.
            front.push_back({i, end == 1});
            head = pieces[i].p[1 - end];
        } else {
            break;
        }
    }
    // The pieces found at the head were collected going outwards, so they are reversed to stand in
    // path order before the start.
    std::vector<Step> all(front.rbegin(), front.rend());
    all.insert(all.end(), chain.begin(), chain.end());
    // Leaving before the arc terms are built keeps `arcText` empty, so the caller adds nothing for
    // an open contour.
    if (closed && !isClosed) {
        gcutPrintf("%s", kMsgContourNotClosed);
        return nullptr;
    }
    VertexNode* out = nullptr;
    for (const Step& s : all) {
        const Piece& pc = pieces[s.piece];
        // Each piece gives only the vertex where the path enters it, marked for the segment that
        // follows. Arcs get 0, so segmentLengths skips their chords and they count only through
        // `arcText`.
        appendVertex(&out, pc.p[s.forward ? 0 : 1], pc.arc ? 0 : kEdgeLineEnd, nullptr, 0);
    }
    // The last segment needs an end vertex. Four pieces in a closed contour give four vertices for
    // an area, and five for a length, where the first is repeated.
    if (!isClosed) {
        const Piece& last = pieces[all.back().piece];
        appendVertex(&out, last.p[all.back().forward ? 1 : 0], 0, nullptr, 0);
    } else if (!closed) {
        appendVertex(&out, out->pt, 0, nullptr, 0); // a closed contour as a path
    }
    // The arcs' terms: for an area signed by whether the arc bulges out of the chord polygon.
    for (const Step& s : all) {
        const Piece& pc = pieces[s.piece];
        if (!pc.arc) continue;
        const double sweep = getCcwSweep(pc.a.startAngle, pc.a.endAngle);
        if (!closed) {
            arcText += "+" + arcLengthTerm(pc.a.radius, sweep, factor, decimals);
            continue;
        }
        // The arc's middle point decides the sign: outside the chord polygon the segment adds to
        // its area, inside it is taken away.
        const double mid = pc.a.startAngle + sweep / 2;
        const double m[3] = {pc.a.center[0] + pc.a.radius * std::cos(mid), pc.a.center[1] + pc.a.radius * std::sin(mid), 0};
        const bool outside = pointInPolygon(m, out, 2) == 0;
        arcText += (outside ? "+" : "-") + arcSegmentTerm(pc.a.radius, sweep, factor, decimals);
    }
    return out;
}

void measureSegments(CDDCOMP& q)
{
    MeasureKind kind;
    double height = 0.0;
    if (!askMeasureKind(q, kind, height)) return;
    std::string arcs;
    const bool area = kind == MeasureKind::Area;
    VertexNode* chain =
        pickContourChain("\nSelezionare una linea o un arco del contorno:", area, q.unitFactor, q.quantityDecimals, arcs);
    if (area) {
        // A null chain goes on through here too, since a circle arrives as text only.
        chain = removeShortEdges(chain, gTolerance);
        std::string e;
        if (!polygonToExpression(chain, e, q.unitFactor, q.quantityDecimals, q.drawDecomposition,
                                 DecompositionMode::Counted, kQuantityLineLimit)) {
            // The arc terms are dropped along with the polygon's, as alone they would pass for the
            // whole area.
            q.appendExpressionToCurrentItem(kLineTooLong);
            return;
        }
        joinExpressions(e, arcs);
        if (!e.empty()) appendMeasuredLine(q, e);
        return;
    }
    OwnedVertexList path(chain);
    std::string terms = segmentLengths(path.get(), kEdgeLineEnd, q.unitFactor, q.quantityDecimals);
    // Also removes the "+" that segmentLengths leaves when there are no arcs.
    joinExpressions(terms, arcs);
    if (terms.empty()) return;
    if (kind == MeasureKind::HeightTimesLength) terms = fmt(height * q.unitFactor, q.quantityDecimals) + "*(" + terms + ")";
    appendMeasuredLine(q, terms);
}

// ---- objects with quantity data ------------------------------------------------------------------

void measureObjects(CDDCOMP& q, bool openings)
{
    // The article looked for is read from the current item, so there must be one.
    if (!q.currentItem) return;
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids, openings ? "\nSelezionare aperture e infissi da computare:"
                                    : "\nSelezionare oggetti parametrici generici con dati di computo:") != RTNORM)
        return;
    int withDescription = 0;
    getSetupShort(kItemDescriptionToItem, withDescription);
    const std::string wanted = openings ? std::string("EDFXINFISSI") : q.currentItem->article;
    for (const OdDbObjectId& id : ids) {
        ads_name e;
        if (gcdbGetAdsName(e, id) != eOk) continue;
        if (openings) {
            OdRbList tag(getEntityXdata(e, kAppTag3dIstr));
            if (!findXdataApp(tag.get(), kAppTag3dIstr)) continue;
        }
        OdRbList data(getEntityXdata(e, kAppTernaComp));
        const resbuf* app = findXdataApp(data.get(), kAppTernaComp);
        if (!app) continue;
        std::vector<std::string> texts;
        for (const resbuf* rb = app->rbnext; rb && rb->restype != 1001; rb = rb->rbnext)
            if (rb->restype == 1000) texts.emplace_back(rb->resval.rstring ? rb->resval.rstring : "");
        // The texts are read in threes: key, description, expression. An incomplete last group is
        // ignored, so seven texts make two groups, and only the first group with the wanted key
        // counts for each object.
        for (std::size_t k = 0; k + 2 < texts.size(); k += 3) {
            if (!equalsNoCase(texts[k], wanted)) continue;
            // The leading "*" makes the line a comment, which sumItemQuantity skips.
            if (!openings && withDescription) q.appendExpressionToCurrentItem("*" + texts[k + 1]);
            q.appendExpressionToCurrentItem(texts[k + 2]);
            break;
        }
    }
}

// ---- roof elements -------------------------------------------------------------------------------

void measureRoofElements(CDDCOMP& q)
{
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids, "\nSelezionare falde e solai da computare:") != RTNORM) return;
    // Starts from the whole selection and loses one for each element whose rings, plane or frame
    // could not be obtained.
    long counted = static_cast<long>(ids.size());
    for (const OdDbObjectId& id : ids) {
        ads_name e;
        bool done = false;
        if (gcdbGetAdsName(e, id) == eOk) {
            OdRbList data(getEntityXdata(e, kAppVFalda));
            resbuf* app = findXdataApp(data.get(), kAppVFalda);
            const resbuf* flags = app ? findResbufByCode(app->rbnext, 1070) : nullptr;
            PolygonNode* rings = flags && flags->resval.rint <= 15 ? readFaldaRings(app) : nullptr;
            double a, b, c, d;
            if (rings && rings->head && computePolygonPlane(rings->head, &a, &b, &c, &d)) {
                // The plane's own frame, with axes at right angles: x along the plane's fall line
                // in x, y across it in the plane; a vertical element in x and z.
                double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
                if (std::fabs(c) >= kGeomEpsilon) {
                    // The origin is where the plane crosses the z axis, and x, with its z part
                    // -a/c, is at right angles to the normal. The cross product of normal and x
                    // gives the second axis in the plane.
                    origin[2] = -d / c;
                    x[2] = -a / c;
                    const double n[3] = {a, b, c};
                    y[0] = n[1] * x[2] - n[2] * x[1];
                    y[1] = n[2] * x[0] - n[0] * x[2];
                    y[2] = n[0] * x[1] - n[1] * x[0];
                    // The sign of y[1] follows that of c, so without the flip the axis would
                    // depend on which way the normal points. For a=1, b=0, c=-1 the product is
                    // (0,-2,0), turned to (0,2,0).
                    if (y[1] < 0)
                        for (double& v : y) v = -v;
                }
                Matrix4x4 frame;
                if (setAxesMatrix(origin, x, y, &frame)) {
                    // Holes are moved with the frame of the outer ring, so that outline and
                    // deductions are measured in the same plane.
                    for (PolygonNode* r = rings; r; r = r->next)
                        for (VertexNode* v = r->head; v; v = v->next) {
                            double out[3];
                            transformPoint(&frame, v->pt.data(), out);
                            v->pt = GeomPoint(out);
                        }
                    std::string outline;
                    if (!polygonToExpression(rings->head, outline, q.unitFactor, q.quantityDecimals,
                                             q.drawDecomposition, DecompositionMode::Counted, kQuantityLineLimit))
                        outline = kLineTooLong;
                    if (!outline.empty()) q.appendExpressionToCurrentItem(outline);
                    std::vector<VertexNode*> holes;
                    for (PolygonNode* r = rings->next; r; r = r->next) {
                        holes.push_back(r->head);
                        // The hole passes to appendDeductionPolygons, so it is taken out of the
                        // ring list, which would otherwise free it a second time.
                        r->head = nullptr;
                    }
                    appendDeductionPolygons(q, holes);
                    done = true;
                }
            }
            freePolygonList(rings);
        }
        if (!done) --counted;
    }
    gcutPrintf("\n%ld elementi di copertura selezionati e computati", counted);
}
