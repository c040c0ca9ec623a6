/*
 * Cuts each wall of a paired floor level into bands from face A to face B, following the strata of
 * its wall type, and draws them as lines and hatches. buildWallCrossSections sorts the sections
 * along face A; buildStrataOfWall takes them two by two as solid stretches, places the boundaries
 * by the thickness expressions and closes the regions. drawStratificationBlocks draws the records
 * and frees them wall by wall. Expression faults travel in the model's errorFlag, which every
 * evaluation clears at its start, so it has to be read before the next one. pairFacesIntoWalls
 * must have run on the level beforehand.
 */
#include "walls/strata/wall_strata.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/polygon.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "projectdata/wallutil.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbHatch.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"
#include "projectdata/layers.h"
#include "projectdata/storey_layers.h"
#include "walls/model/wall_model.h"
#include "walls/types/walltype_library.h"

namespace {

constexpr const char* kTooDense = "\nTratteggio troppo denso, usare un fattore di scala maggiore";
constexpr const char* kUndefinedLayer = "ldadefinire";

// ---- thickness expressions ------------------------------------------------------------------

// One evaluation of a stratum's expression, with the strata it refers to remembered by number:
// a stratum's value does not depend on where it is referred from, only whether the nesting
// still fits does, so each is worked out once however often it is named.
struct ThicknessEvaluation {
    C_WALLMODELDEFMURI& model;
    const CListStrati& strata;
    double x;
    // Points into the strings of `strata`, which has to stay alive and unchanged during the
    // evaluation.
    std::vector<const std::string*> texts;
    struct Known {
        double value;
        int height; // nesting levels below the stratum's own evaluation
    };
    std::vector<std::optional<Known>> known;
    // Deepest nesting level reached so far. stratum() restarts it for a while to measure a single
    // stratum.
    int deepest = 0;

    ThicknessEvaluation(C_WALLMODELDEFMURI& m, const CListStrati& s, double wallThickness)
        : model(m), strata(s), x(wallThickness)
    {
        for (const CStrato& st : strata) texts.push_back(&st.thickness);
        known.resize(texts.size());
    }

    // Serves as `return fail()`. The 0 says nothing by itself, since `$-$` also gives 0: callers
    // have to test errorFlag.
    double fail()
    {
        model.errorFlag = 1;
        return 0.0;
    }

    // Gives the value of stratum n, counted from 1, and evaluates its text only the first time.
    // The remembered height repeats the depth test: a stratum first met at depth 1 whose
    // references reached depth 3 has height 2, so naming it again at depth 14 fails, 14 + 2 being
    // over 15. A stratum that refers to itself, directly or in a ring, is not yet in `known` when
    // it is met again, and recurses until the depth test in evaluate stops it.
    double stratum(std::size_t n, int depth)
    {
        if (n < 1 || n > texts.size()) return fail();
        // The constructor gives `known` its full size, so this reference stays valid through the
        // recursion below.
        std::optional<Known>& k = known[n - 1];
        if (!k) {
            // `deepest` restarts from this depth so that the difference taken afterwards measures
            // this stratum alone; then the larger of the two values is put back.
            const int outer = deepest;
            deepest = depth;
            std::size_t pos = 0;
            const double v = evaluate(false, depth, pos, *texts[n - 1]);
            if (model.errorFlag) return 0.0;
            k = Known{v, deepest - depth};
            deepest = std::max(outer, deepest);
        } else {
            // Nested as often as the first time, from here.
            if (depth + k->height > kStrataMaxDepth) return fail();
            deepest = std::max(deepest, depth + k->height);
        }
        // A stratum of about zero thickness is an error wherever it is referred to, which also
        // keeps it from becoming a divisor.
        if (std::fabs(k->value) < kGeomEpsilon) return fail();
        return k->value;
    }

    // Reads a sum of products from left to right. At a sign the outer call has a nested call read
    // the term that follows; the nested call returns at the next sign without consuming it,
    // leaving it to the outer loop. With x = 30 and unitFactor 1, `$-2*3` takes 30, the nested
    // call gives 2 * 3 = 6 and the result is 24. A leading sign works as well, because value
    // starts at 0.
    double evaluate(bool nested, int depth, std::size_t& pos, std::string_view text)
    {
        model.errorFlag = 0;
        if (depth > kStrataMaxDepth) return fail();
        deepest = std::max(deepest, depth);
        double value = 0.0;
        int state = 0; // pending operator: 0 none, 1 multiply, 2 divide, 3 an operand seen
        bool scaling = true;
        auto operand = [&](double v) {
            // Refuses two operands with no operator between them, such as `2 3`.
            if (state == 3) return false;
            applyPendingMulDiv(state, value, v);
            return true;
        };
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == ' ') {
                ++pos;
            } else if (c == '$') {
                ++pos;
                if (!operand(x)) return fail();
            } else if ((c >= '0' && c <= '9') || c == '.') {
                const std::size_t from = pos;
                while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.')) ++pos;
                double v = 0.0;
                auto [end, ec] = std::from_chars(text.data() + from, text.data() + pos, v);
                // from_chars stops at a second point, so `1.2.3` would be read as 1.2; comparing
                // the end refuses it instead.
                if (ec != std::errc() || end != text.data() + pos) return fail();
                // Within a term only a number before the first * or / is a length. With unitFactor
                // 10, `2*3` gives 20 * 3 = 60, not 600.
                if (scaling) v *= model.unitFactor;
                if (!operand(v)) return fail();
            } else if (c == 's') {
                const std::size_t from = ++pos;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
                std::size_t n = 0;
                auto [end, ec] = std::from_chars(text.data() + from, text.data() + pos, n);
                if (pos == from || ec != std::errc() || end != text.data() + pos) return fail();
                const double v = stratum(n, depth + 1);
                if (model.errorFlag) return 0.0;
                model.errorFlag = 0;
                if (!operand(v)) return fail();
            } else if (c == '*' || c == '/') {
                state = c == '*' ? 1 : 2;
                scaling = false;
                ++pos;
            } else if (c == '+' || c == '-') {
                if (nested) return value;
                ++pos;
                const double term = evaluate(true, depth, pos, text);
                if (model.errorFlag) return 0.0;
                value += c == '+' ? term : -term;
                scaling = true;
            } else {
                return fail();
            }
        }
        return value;
    }
};

// ---- geometry -------------------------------------------------------------------------------

// Where the infinite line p-q crosses the segment u-v (ends included within the tolerance).
bool crossSegment(const GeomPoint& u, const GeomPoint& v, const GeomPoint& p, const GeomPoint& q, double level,
                  GeomPoint& out)
{
    // Solves by cross products for t, the crossing's place along u-v as a fraction. For u (0,0), v
    // (0,30) and the line through (-5,10) and (5,10), den is -300 and t is -100 / -300 = 1/3, so
    // the crossing is (0,10).
    const double dx = v[0] - u[0], dy = v[1] - u[1];
    const double lx = q[0] - p[0], ly = q[1] - p[1];
    const double den = dx * ly - dy * lx;
    const double len = std::hypot(dx, dy);
    // den is the two lengths times the sine of the angle between them, so the test for parallels
    // does not depend on how long they are. The negated comparison also refuses a length that is
    // NaN.
    if (!(len > 0.0) || std::fabs(den) < kGeomEpsilon * len * std::hypot(lx, ly)) return false;
    const double t = ((p[0] - u[0]) * ly - (p[1] - u[1]) * lx) / den;
    // Multiplying by len turns the overshoot beyond either end into drawing units, which is what
    // gTolerance is compared with.
    if (t * len < -gTolerance || (t - 1.0) * len > gTolerance) return false;
    out[0] = u[0] + t * dx;
    out[1] = u[1] + t * dy;
    out[2] = level;
    return true;
}

struct Boundary {
    const GeomPoint& p;
    const GeomPoint& q;
};

enum class Crossing { Near, Far, EdgeEnd };

// The band between two boundaries on one cross section: walked from face A, the crossing with
// `near`, the edge ends after it and the crossing with `far`. `add` puts one in the region.
template <class Add>
void walkSection(const VertexNode* section, Boundary near, Boundary far, double level, Add&& add)
{
    bool started = false;
    for (const VertexNode* u = section; u && u->next; u = u->next) {
        const VertexNode* v = u->next;
        GeomPoint x;
        if (!started) {
            if (!crossSegment(u->pt, v->pt, near.p, near.q, level, x)) continue;
            add(x, Crossing::Near);
            started = true;
        }
        // The edge that crossed `near` is tested for `far` too, since on a straight section both
        // lie on one edge. If no edge crosses `far`, the walk ends at the section's last vertex;
        // if none crosses `near`, nothing is added.
        if (crossSegment(u->pt, v->pt, far.p, far.q, level, x)) {
            add(x, Crossing::Far);
            return;
        }
        const GeomPoint end{v->x, v->y, level};
        add(end, Crossing::EdgeEnd);
    }
}

// One region of a stratum across a solid stretch: section `first` walked with its vertices put
// in front, `second` with its vertices appended, so that the region runs round the band; the
// edge leaving the first crossing with `near` is the boundary line drawn when `drawNear`.
VertexNode* buildRegion(const VertexNode* first, const VertexNode* second, Boundary near, Boundary far, double level,
                        bool drawNear)
{
    // With sections at x = 0 and x = 100, `near` at y = 5 and `far` at y = 15, the first walk
    // leaves (0,15), (0,5) and the second appends (100,5), (100,15). The edge leaving (0,5)
    // therefore runs along `near`, which is why the mark goes on the first section's near
    // crossing.
    VertexNode* head = nullptr;
    VertexNode* tail = nullptr;
    walkSection(first, near, far, level, [&](const GeomPoint& p, Crossing c) {
        // An edge end lying on the point just added would make an edge of no length. The crossings
        // themselves are kept.
        if (c == Crossing::EdgeEnd && head && arePointsCoincident(p, head->pt, 1)) return;
        VertexNode* n =
            newVertexNode(p[0], p[1], p[2], c == Crossing::Near && drawNear ? kEdgeDrawn : 0, nullptr, 0, 0);
        n->next = head;
        head = n;
        if (!tail) tail = n;
    });
    walkSection(second, near, far, level, [&](const GeomPoint& p, Crossing c) {
        if (c == Crossing::EdgeEnd && tail && arePointsCoincident(p, tail->pt, 1)) return;
        VertexNode* n = newVertexNode(p[0], p[1], p[2], 0, nullptr, 0, 0);
        (tail ? tail->next : head) = n;
        tail = n;
    });
    return head;
}

// Two cross sections at the same place: the solid stretch between them is empty (a corner
// window's jamb on the wall's own end), and a band there would be a loop of no area.
bool sameSection(const VertexNode* s1, const VertexNode* s2)
{
    const VertexNode* e1 = s1;
    const VertexNode* e2 = s2;
    while (e1->next) e1 = e1->next;
    while (e2->next) e2 = e2->next;
    return arePointsCoincident(s1->pt, s2->pt, 0) && arePointsCoincident(e1->pt, e2->pt, 0);
}

double distanceFromLine2d(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    const double l = getDistance2d(a, b);
    if (!(l > 0.0)) return getDistance2d(a, p);
    return std::fabs((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) / l;
}

bool onFace(const GeomPoint& p, const WallModelFace* f) { return isPointOnSegment2d(p, f->start, f->end, gTolerance); }
bool pairOnOneFace(const GeomPoint& p, const GeomPoint& q, const WallModelFace* a, const WallModelFace* b)
{
    return (onFace(p, a) && onFace(q, a)) || (onFace(p, b) && onFace(q, b));
}

// A jamb across the wall, from face A to face B: its outline, which runs between that jamb's
// own points on the two faces. The points A to D are no guide: chaining the faces reorders each
// face's pair along its face, so that A and C may belong to different jambs.
VertexNode* jambSection(const VertexNode* outline, const WallModelFace* faceA, double level, int tag)
{
    VertexNode* s = nullptr;
    for (const VertexNode* v = outline; v; v = v->next) appendVertex(&s, v->x, v->y, level, 0, nullptr, tag);
    VertexNode* end = s;
    while (end->next) end = end->next;
    // Each vertex carries the tag, so head->index holds it for buildStrataOfWall whichever end
    // becomes the head.
    if (distanceFromLine2d(end->pt, faceA->start, faceA->end) < distanceFromLine2d(s->pt, faceA->start, faceA->end))
        s = reverseVertexList(s);
    return s;
}

VertexNode* twoPointSection(const GeomPoint& a, const GeomPoint& b, double level, int tag)
{
    VertexNode* s = nullptr;
    appendVertex(&s, a[0], a[1], level, 0, nullptr, tag);
    appendVertex(&s, b[0], b[1], level, 0, nullptr, tag);
    return s;
}

// ---- drawing --------------------------------------------------------------------------------

void appendPoint(OdRbList& list, int code, const GeomPoint& p)
{
    resbuf* rb = odutNewRb(code);
    for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = p[i];
    list.append(rb);
}

void makeLine(const GeomPoint& a, const GeomPoint& b, const std::string& layer)
{
    // Colour 256 is ByLayer. Between BLOCK and ENDBLK gcdbEntMake adds the LINE to the block being
    // defined, otherwise to the drawing itself, so the same code serves both ways of drawing.
    OdRbList line(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, static_cast<short>(256), RTNONE));
    appendPoint(line, 10, a);
    appendPoint(line, 11, b);
    line.append(odutBuildList(39, 0.0, RTNONE));
    gcdbEntMake(line.get());
}

void drawBoundaryLines(const StratumRecord* records, const std::string* layer)
{
    for (const StratumRecord* r = records; r; r = r->next)
        for (const PolygonNode* g = r->regions; g; g = g->next)
            for (const VertexNode* v = g->head; v; v = v->next)
                if (v->edge == kEdgeDrawn)
                    makeLine(v->pt, v->next ? v->next->pt : g->head->pt, layer ? *layer : r->layer);
}

// One region with fewer than three vertices rules out the hatch of the whole stratum, its other
// regions included.
bool hatchable(const StratumRecord& r)
{
    if (r.pattern == "0" || !r.regions) return false;
    for (const PolygonNode* g = r.regions; g; g = g->next)
        if (countListNodes(g->head) < 3) return false;
    return true;
}

// The stratum's HATCH, one loop per region at z 0, raised to the floor level; null when it
// has no loop or is too dense (with the message).
OdSmartPtr<OdDbHatch> makeStratumHatch(const StratumRecord& r, double level)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db || r.pattern.size() > kHatchNameMax || r.layer.size() > kHatchNameMax) return {};
    OdSmartPtr<OdDbHatch> h = OdDbHatch::createObject();
    h->setDatabaseDefaults(db);
    if (db->getLayerId(r.layer).isNull()) db->getOrCreateLayer(r.layer);
    h->setLayer(r.layer, db);
    h->setAssociative(false);
    h->setHatchStyle(OdDbHatch::kNormal);
    h->setPatternScale(r.scale > 0 && std::isfinite(r.scale) ? r.scale : 1.0);
    h->setPatternAngle(std::isfinite(r.angle) ? r.angle : 0.0);
    const bool custom = hasPatternFile(r.pattern);
    h->setPattern(custom ? OdDbHatch::kCustomDefined : OdDbHatch::kPreDefined, r.pattern);
    int loops = 0;
    for (const PolygonNode* g = r.regions; g; g = g->next) {
        // Thins a copy, so the region keeps its vertices and their edge marks. A ring left with
        // fewer than three points is skipped without giving up the other loops.
        VertexNode* ring = removeMiddleCollinearVertices(copyVertexList(g->head));
        std::vector<OdGePoint2d> pts;
        for (const VertexNode* v = ring; v; v = v->next) pts.push_back({v->x, v->y});
        freeVertexList(ring);
        if (pts.size() < 3) continue;
        pts.push_back(pts.front());
        if (h->appendLoop(OdDbHatch::kExternal, pts, {}) == eOk) ++loops;
    }
    if (!loops) return {};
    if (h->evaluateHatch() == eHatchTooDense) {
        gcutPrintf("%s", kTooDense);
        return {};
    }
    // The loops are plain 2-D points, so the height can only come from this move.
    h->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, level)));
    return h;
}

void appendToBlock(const std::string& blockName, OdDbHatch* h)
{
    OdDbDatabase* db = getWorkingDatabase();
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    // A name missing from the table leaves the id null; the record then does not open and the
    // hatch is not added.
    const OdDbObjectId recId = bt.openStatus() == eOk ? bt->getAt(blockName) : OdDbObjectId();
    OdDbObjectPointer<OdDbBlockTableRecord> rec(recId, OdDb::kForWrite);
    OdDbObjectId id;
    if (rec.openStatus() == eOk && rec->appendOdDbEntity(id, h) == eOk) h->close();
}

// One wall's strata as an anonymous block of lines and hatches, inserted on the strata layer.
void drawStrataBlock(const StratumRecord* records, const std::string& strataLayer, double level)
{
    const GeomPoint origin{0.0, 0.0, 0.0};
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<short>(1), RTNONE));
    appendPoint(block, 10, origin);
    if (gcdbEntMake(block.get()) != RTNORM) return;
    drawBoundaryLines(records, nullptr);
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    std::string name;
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(name) != RTNORM || name.empty()) {
        // Drops a definition that ENDBLK did not close, so that entities made later do not end up
        // in it.
        gcdbEntMake(nullptr);
        return;
    }
    for (const StratumRecord* r = records; r; r = r->next)
        if (hatchable(*r))
            if (OdSmartPtr<OdDbHatch> h = makeStratumHatch(*r, level)) appendToBlock(name, h.get());
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, name.c_str(), 8, strataLayer.c_str(), RTNONE));
    appendPoint(insert, 10, origin);
    insert.append(odutBuildList(50, 0.0, RTNONE));
    gcdbEntMake(insert.get());
}

} // namespace

StratumRecord* freeStratumRecords(StratumRecord* head) { return freeVertexList(head); }

double evaluateThicknessExpression(C_WALLMODELDEFMURI& model, bool nested, int depth, std::size_t& pos,
                                   std::string_view text, const CListStrati& strata, double wallThickness)
{
    // The remembered stratum values hold for one wall thickness only, so each call starts a new
    // evaluation.
    ThicknessEvaluation ev(model, strata, wallThickness);
    const double v = ev.evaluate(nested, depth, pos, text);
    return model.errorFlag ? 0.0 : v;
}

// The list begins with the start section and always has an even count: the wall's two ends plus
// two jambs per accepted opening. For a wall 400 long with jambs at 100 and 190 it is 0, 100, 190,
// 400 with the tags -2, 1, 1, -1, so taking it two by two gives the solid stretches 0-100 and
// 190-400.
PolygonNode* buildWallCrossSections(const MuroRec& wall, double floorLevel)
{
    const WallModelFace* a = wall.faceA;
    const WallModelFace* b = wall.faceB;
    if (!a || !b) return nullptr;
    PolygonNode* start = newPolygonNode(twoPointSection(a->start, b->start, floorLevel, kSectionStart));
    start->next = newPolygonNode(twoPointSection(a->end, b->end, floorLevel, kSectionEnd));
    auto insert = [&](VertexNode* s) {
        const double d = getDistance2d(a->start, s->pt);
        // The search starts on the start section, so nothing goes in front of it. It stops at the
        // first later section that is not nearer, so a jamb level with the wall's end goes before
        // the end section.
        PolygonNode* before = start;
        while (before->next && getDistance2d(a->start, before->next->head->pt) < d) before = before->next;
        PolygonNode* n = newPolygonNode(s);
        n->next = before->next;
        before->next = n;
    };
    int number = 0;
    for (const AperturaTag* t = wall.openings; t; t = t->next) {
        // An opening that fails a test adds neither jamb; a single one would shift the pairs that
        // buildStrataOfWall takes.
        if (!t->jamb1 || !t->jamb2 || !pairOnOneFace(t->A, t->B, a, b) || !pairOnOneFace(t->C, t->D, a, b)) continue;
        ++number;
        insert(jambSection(t->jamb1, a, floorLevel, number));
        insert(jambSection(t->jamb2, a, floorLevel, number));
    }
    return start;
}

StratumRecord* buildStrataOfWall(C_WALLMODELDEFMURI& model, const MuroRec& wall, double floorLevel)
{
    auto type = model.wallTypes.findByName(wall.wallType);
    if (type == model.wallTypes.end()) {
        gcutPrintf(kMsgStrataNoWallType, wall.wallType.c_str());
        return nullptr;
    }
    auto scale = type->scales.findByScale(model.printScale);
    if (scale == type->scales.end()) {
        gcutPrintf(kMsgStrataNoScale, model.printScale, wall.wallType.c_str());
        return nullptr;
    }
    PolygonNode* sections = buildWallCrossSections(wall, floorLevel);
    if (!sections) return nullptr;
    const WallModelFace* fa = wall.faceA;
    const WallModelFace* fb = wall.faceB;

    double alpha = getAngleBetweenDirections(fa->start, fa->end, fb->start, fb->end);
    // Keeps the turn between the faces small, so that d runs midway between their directions. An
    // angle of 356 degrees becomes -4 and turns d by 2 degrees from face A instead of by 178.
    if (alpha > gPi / 2.0) alpha -= 2.0 * gPi;
    const double d = getAngle2d(fa->start, fa->end) + alpha / 2.0;
    // Thickness at each end of face A, across the wall to face B's line.
    auto across = [&](const GeomPoint& from, GeomPoint& at) {
        // The 100.0 only gives the line a second point; its length does not matter, since both
        // lines are taken as infinite.
        return intersectInfiniteLines(from, getPolarPoint(from, d + gPi / 2.0, 100.0), fb->start, fb->end, at) != 0;
    };
    GeomPoint x0, x1;
    if (!across(fa->start, x0) || !across(fa->end, x1)) {
        freePolygonList(sections);
        return nullptr;
    }
    const double t0 = getDistance2d(fa->start, x0), t1 = getDistance2d(fa->end, x1);
    // Both thicknesses are measured square to d, so one direction serves to offset both ends of a
    // boundary.
    const double e = getAngle2d(fa->start, x0);

    const CListStrati& strata = scale->strata;
    const int count = static_cast<int>(strata.size());
    // p-q is the boundary nearer face A and moves towards face B with each stratum placed.
    GeomPoint p = fa->start;
    GeomPoint q = fa->end;
    StratumRecord* result = nullptr;
    int n = 0;
    for (const CStrato& st : strata) {
        ++n;
        GeomPoint g, h;
        // The last stratum ends on face B itself and its expression is not evaluated, so it takes
        // up whatever is left. In a wall of 30 with strata `2`, `$-4`, `2` and unitFactor 1, the
        // boundaries lie at 2, at 2 + 26 = 28 and on face B. Where the wall widens to 40, the
        // second stratum is 36 thick at that end.
        if (n == count) {
            g = fb->start;
            h = fb->end;
        } else {
            // Both ends must read: a fault at either leaves the stratum out.
            std::size_t pos = 0;
            const double s0 = evaluateThicknessExpression(model, false, 0, pos, st.thickness, strata, t0);
            // Has to be kept here, because the second evaluation clears the flag.
            const bool bad0 = model.errorFlag != 0;
            pos = 0;
            const double s1 = evaluateThicknessExpression(model, false, 0, pos, st.thickness, strata, t1);
            if (bad0 || model.errorFlag) {
                model.errorFlag = 1;
                gcutPrintf("%s", kMsgStrataExpressionError);
                // p and q stay where they were, so the next stratum starts at the boundary this
                // one should have started from.
                continue;
            }
            g = getPolarPoint(p, e, s0);
            h = getPolarPoint(q, e, s1);
        }
        auto* rec = new StratumRecord;
        rec->layer = st.layer;
        // A leading `-` is taken off the name and makes the hatch follow the wall: `-ANSI31`
        // becomes ANSI31 turned by d. Without it the angle stays 0.
        if (!st.hatchPattern.empty() && st.hatchPattern[0] == '-') {
            rec->pattern = st.hatchPattern.substr(1);
            rec->angle = std::fabs(d) < kGeomEpsilon ? 0.0 : d;
        } else {
            rec->pattern = st.hatchPattern;
        }
        rec->scale = model.unitFactor * st.hatchScale;
        // Pushing in front leaves the stratum next to face B at the head, where
        // drawStratificationBlocks reads the layer that decides how to draw.
        rec->next = result;
        result = rec;

        // The near boundary is face A, the wall's own LINE, until a stratum has been placed.
        const bool drawNear = result->next != nullptr;
        const Boundary near{p, q}, far{g, h};
        // Steps over two sections at a time, each pair bounding a solid stretch. With opening 2
        // inside opening 1 the tags run start, 1, 2, 2, 1, end; the middle pair has equal tags and
        // is passed over.
        for (PolygonNode* s1 = sections; s1 && s1->next; s1 = s1->next->next) {
            PolygonNode* s2 = s1->next;
            if (s1->head->index == s2->head->index) continue; // an opening
            if (sameSection(s1->head, s2->head)) continue;
            PolygonNode* region = newPolygonNode(buildRegion(s1->head, s2->head, near, far, floorLevel, drawNear));
            region->next = rec->regions;
            rec->regions = region;
        }
        p = g;
        q = h;
    }
    freePolygonList(sections);
    return result;
}

bool drawStratificationBlocks(C_WALLMODELDEFMURI& model, WallModelLevel& level)
{
    std::string strataLayer = kStrataBlockLayerBase;
    getStoreyLayerName(strataLayer, level.floorLevel);
    // Returns before anything is erased, so a level without recognised walls keeps the strata
    // already drawn on its layer.
    if (!level.walls) {
        gcutPrintf("%s", kMsgStrataNoWalls);
        return false;
    }
    // The blocks of the strata drawn before go with their INSERTs: a redraw leaves no block
    // that nothing inserts.
    eraseInsertsOnLayerWithTheirBlocks(strataLayer);
    // LINEs directly on this layer come from walls drawn without a block.
    eraseEntitiesOfTypeOnLayer("LINE", strataLayer);
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);

    for (const MuroRec* w = level.walls; w; w = w->next) {
        StratumRecord* records = buildStrataOfWall(model, *w, level.floorLevel);
        if (!records) continue;
        // At print scale 200 a wall whose stratum next to face B is on that layer gets bare lines;
        // at 100 it gets a block.
        const bool blockMode = !(model.printScale >= 199 && equalsNoCase(records->layer, kUndefinedLayer));
        if (blockMode) {
            // The layers are made from the support definitions before anything is drawn on them;
            // makeStratumHatch creates a layer only if it is still missing.
            for (StratumRecord* r = records; r; r = r->next)
                ensureLayerExists(r->layer, defs, false, 0.0, false, nullptr);
            drawStrataBlock(records, strataLayer, level.floorLevel);
        } else {
            drawBoundaryLines(records, &strataLayer);
        }
        freeStratumRecords(records);
    }
    return true;
}

bool drawWallModelStrata(C_WALLMODELDEFMURI& model, WallModelLevel& level)
{
    return drawStratificationBlocks(model, level);
}

void cmdANTEMURI()
{
    ads_name e;
    double pt[3];
    int st;
    // A pick that hits nothing sets ERRNO to 7 and asks again; every other outcome leaves the
    // loop.
    do {
        st = gcedEntSel("\nSelezionare il piano da verificare:", e, pt);
    } while (st == RTERROR && sysVarInt("ERRNO") == 7);
    if (st != RTNORM) return;
    double level = 0.0;
    if (!getEntityFloorLevel(e, level, nullptr, true)) {
        gcutPrintf("\nL'oggetto selezionato non individua un piano");
        return;
    }
    C_WALLMODELDEFMURI model;
    model.readDrawingSettings();
    WallModelLevel* lv = addFloorLevelWithFaces(model, level);
    if (!lv) return;
    WallModelJournal journal;
    model.pairFacesIntoWalls(level, &journal);
    reportWallModelLevel(*lv, journal);
    drawWallModelStrata(model, *lv);
}

// Both are defined here, where C_WALLMODELDEFMURI is a complete type, as the unique_ptr member
// needs.
WallStrataServiceImpl::WallStrataServiceImpl() = default;
WallStrataServiceImpl::~WallStrataServiceImpl() = default;

// Reads the drawing settings once for all the storeys that follow, so they have to be up to date
// before this call. Calling it again starts with a new model.
void WallStrataServiceImpl::begin()
{
    model_ = std::make_unique<C_WALLMODELDEFMURI>();
    model_->readDrawingSettings();
}

// Needs begin() first and gives false without it. The levels added here belong to the shared model
// until end() releases it.
bool WallStrataServiceImpl::drawStoreyStrata(double level)
{
    if (!model_) return false;
    model_->floorLevel = level;
    // A storey without walls: nothing to draw, nothing said.
    WallModelLevel* lv = addFloorLevelWithFaces(*model_, level, true);
    if (!lv) return false;
    model_->pairFacesIntoWalls(level);
    return drawWallModelStrata(*model_, *lv);
}

void WallStrataServiceImpl::end() { model_.reset(); }
