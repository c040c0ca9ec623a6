// MFORO: a hole of any outline through a wall, written as a one-off opening definition and
// inserted through the object engine.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/contour.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/supportutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/program_vars.h"
#include "walls/edits/demolition.h"
#include "walls/faces/wall_thresholds.h"
#include "walls/services/parobj_insertion_service.h"

namespace {

using Point = GeomPoint;

// The application whose first xdata item, a 1000 string, is compared with the name of the hole
// definition after the insertion.
inline constexpr const char* kAppParametri = "EDFX5$_$PARAMETRI-";

std::string textOf(resbuf* list, int code)
{
    const resbuf* g = findResbufByCode(list, code);
    return g && g->resval.rstring ? g->resval.rstring : "";
}

// The points of an arc from its start angle to its end angle (counter-clockwise), both ends
// included; the chord when it cannot be divided (said once).
std::vector<Point> arcPoints(const GeomPoint& centre, double radius, double start, double end, double maxChord)
{
    std::vector<Point> out;
    // A maxChord of 0 skips the division and falls to the two end points. A quarter arc of radius
    // 10 about the origin then becomes (10,0) and (0,10).
    VertexNode* chords =
        maxChord > 0.0 ? approximateArcByChords(maxChord, centre, radius, start, end, nullptr, 1, std::nullopt) : nullptr;
    if (!chords) {
        gcutPrintf("%s", kMsgArcTooFine);
        out.push_back({centre[0] + radius * std::cos(start), centre[1] + radius * std::sin(start), centre[2]});
        out.push_back({centre[0] + radius * std::cos(end), centre[1] + radius * std::sin(end), centre[2]});
        return out;
    }
    for (VertexNode* v = chords; v; v = v->next) out.push_back({v->x, v->y, v->z});
    freeVertexList(chords);
    return out;
}

// The points of a polyline segment from p to q with its bulge, q included, p not.
void appendBulgeSegment(std::vector<Point>& out, const Point& p, const Point& q, double bulge, double maxChord)
{
    const double d = std::hypot(q[0] - p[0], q[1] - p[1]);
    // A bulge of zero is a straight segment. The length test also protects the divisions by d
    // below when p and q coincide.
    if (std::fabs(bulge) < 1e-12 || d <= kGeomEpsilon) {
        out.push_back(q);
        return;
    }
    // The bulge is the tangent of a quarter of the swept angle, and h is the signed distance from
    // the chord's midpoint to the centre, positive to the left of p to q. For p (0,0), q (2,0) and
    // bulge 0.4142, a quarter turn, h is 1, the centre (1,1) and the radius 1.414. A bulge above 1
    // sweeps more than half a turn, h turns negative and the centre changes side.
    const double h = d / 2.0 * (1.0 - bulge * bulge) / (2.0 * bulge);
    const double centre[3] = {(p[0] + q[0]) / 2.0 - h * (q[1] - p[1]) / d, (p[1] + q[1]) / 2.0 + h * (q[0] - p[0]) / d,
                              p[2]};
    const double radius = std::hypot(p[0] - centre[0], p[1] - centre[1]);
    const double a = std::atan2(p[1] - centre[1], p[0] - centre[0]);
    const double b = std::atan2(q[1] - centre[1], q[0] - centre[0]);
    // arcPoints runs counter-clockwise. A negative bulge goes clockwise from p to q, so that arc
    // is taken from q to p and then turned round.
    std::vector<Point> arc =
        bulge > 0 ? arcPoints(centre, radius, a, b, maxChord) : arcPoints(centre, radius, b, a, maxChord);
    if (bulge < 0) std::reverse(arc.begin(), arc.end());
    // The computed end is replaced by q itself, so rounding leaves no gap before the next segment.
    // The first point is skipped because `out` already ends with p.
    arc.back() = q;
    out.insert(out.end(), arc.begin() + 1, arc.end());
}

std::vector<Point> polylinePoints(resbuf* list, double maxChord)
{
    std::vector<Point> v;
    std::vector<double> bulges;
    double elevation = 0.0;
    int flags = 0;
    // A 42 belongs to the vertex (10) read before it, so each vertex starts with bulge 0 and a
    // following 42 overwrites it. The walk stops at -3, where the xdata begins.
    for (resbuf* p = list; p && p->restype != -3; p = p->rbnext) {
        if (p->restype == 10) {
            v.push_back({p->resval.rpoint[0], p->resval.rpoint[1], 0.0});
            bulges.push_back(0.0);
        } else if (p->restype == 42 && !bulges.empty()) {
            bulges.back() = p->resval.rreal;
        } else if (p->restype == 38) {
            elevation = p->resval.rreal;
        } else if (p->restype == 70) {
            flags = p->resval.rint;
        }
    }
    if (v.empty()) return {};
    for (Point& p : v) p[2] = elevation;
    std::vector<Point> out{v[0]};
    // bulges[i] bends the segment from vertex i to i + 1, which leaves the last bulge for the
    // closing segment.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) appendBulgeSegment(out, v[i], v[i + 1], bulges[i], maxChord);
    const bool closed = (flags & 1) != 0;
    // A closed square of 4 vertices gives 5 points, the last equal to the first. If the last
    // vertex already lies on the first, no segment is added and its point is just made identical.
    if (closed && getDistance2d(v.back(), v.front()) > gTolerance)
        appendBulgeSegment(out, v.back(), v.front(), bulges.back(), maxChord);
    else if (closed)
        out.back() = v.front();
    return out;
}

// One LINE or ARC of a chain: its points from start to end.
struct ChainPiece {
    ads_name entity{0, 0};
    std::vector<Point> points;
};

// On false the piece may be partly filled and must be dropped, as both uses in chainPoints do. On
// true it has at least two points, so its front and back can serve as joints.
bool readChainPiece(const ads_name e, double maxChord, ChainPiece& piece)
{
    OdRbList l(gcdbEntGet(e));
    if (!l.get()) return false;
    const std::string type = textOf(l.get(), 0);
    piece.entity[0] = e[0];
    piece.entity[1] = e[1];
    if (type == "LINE") {
        const resbuf* a = findResbufByCode(l.get(), 10);
        const resbuf* b = findResbufByCode(l.get(), 11);
        if (!a || !b) return false;
        piece.points = {{a->resval.rpoint[0], a->resval.rpoint[1], a->resval.rpoint[2]},
                        {b->resval.rpoint[0], b->resval.rpoint[1], b->resval.rpoint[2]}};
        // A line this short would have both ends at one joint and add nothing to a chain.
        return getDistance2d(a->resval.rpoint, b->resval.rpoint) > gTolerance;
    }
    if (type == "ARC") {
        const resbuf* c = findResbufByCode(l.get(), 10);
        const resbuf* r = findResbufByCode(l.get(), 40);
        const resbuf* s = findResbufByCode(l.get(), 50);
        const resbuf* t = findResbufByCode(l.get(), 51);
        if (!c || !r || !s || !t) return false;
        piece.points = arcPoints(c->resval.rpoint, r->resval.rreal, s->resval.rreal, t->resval.rreal, maxChord);
        return piece.points.size() >= 2;
    }
    return false;
}

// End points filed by cells of the joining tolerance, so that each step of the chain looks at
// the few pieces near its end only.
class EndIndex {
public:
    // The cell is as wide as the joining tolerance, so two points within it lie in the same or in
    // neighbouring cells. With 0.5, x 1.4 falls in cell 2 and x 1.6 in cell 3. The fallback keeps
    // key() from dividing by zero.
    explicit EndIndex(double cell) : cell_(cell > 0 ? cell : 1e-6) {}
    void add(const Point& p, int piece) { cells_[key(p)].push_back(piece); }
    // Candidates are rough: a piece can be visited twice, once for each end, and may lie beyond
    // the tolerance. The visitor has to check the distance and whether the piece is used.
    template <class F>
    void near(const Point& p, F visit) const
    {
        const auto [kx, ky] = key(p);
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                if (auto it = cells_.find({kx + dx, ky + dy}); it != cells_.end())
                    for (int i : it->second) visit(i);
    }

private:
    std::pair<long, long> key(const Point& p) const
    {
        // floor, not truncation, keeps the cells around zero as wide as the others: -0.3 of a cell
        // goes to -1, not to 0.
        return {static_cast<long>(std::floor(p[0] / cell_)), static_cast<long>(std::floor(p[1] / cell_))};
    }
    double cell_;
    std::map<std::pair<long, long>, std::vector<int>> cells_;
};

// The chain of LINEs and ARCs through the picked one: followed forward from its end, and when it
// does not come back to its start, backward from its start.
std::vector<Point> chainPoints(const ads_name picked, double maxChord)
{
    ChainPiece first;
    if (!readChainPiece(picked, maxChord, first)) return {};
    std::vector<ChainPiece> pieces;
    OdRbList filter(odutBuildList(0, "LINE,ARC", RTNONE));
    ads_name ss{0, 0};
    const double join = wallJoinTolerance();
    EndIndex index(join);
    // "X" searches the whole drawing without asking the user. The picked entity is left out below
    // because it already starts the chain.
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM) {
        int32_t n = 0;
        if (gcedSSLength(ss, &n) != RTNORM) n = 0;
        for (int32_t i = 0; i < n; ++i) {
            ads_name e{0, 0};
            ChainPiece p;
            if (gcedSSName(ss, i, e) != RTNORM || (e[0] == picked[0] && e[1] == picked[1])) continue;
            if (!readChainPiece(e, maxChord, p)) continue;
            // Both ends are filed before the piece is stored, while pieces.size() is still the
            // index it is about to get.
            index.add(p.points.front(), static_cast<int>(pieces.size()));
            index.add(p.points.back(), static_cast<int>(pieces.size()));
            pieces.push_back(std::move(p));
        }
        gcedSSFree(ss);
    }
    std::vector<bool> used(pieces.size(), false);
    auto same = [&](const Point& a, const Point& b) { return getDistance2d(a, b) <= join; };
    // Points appended after `at`, following unused pieces; true when it came back to `home`.
    auto follow = [&](std::vector<Point>& out, const Point& home) {
        for (;;) {
            // More than two points are required, so a single picked line shorter than the joining
            // tolerance does not count as a closed ring.
            if (out.size() > 2 && same(out.back(), home)) return true;
            int next = -1;
            bool reversed = false;
            index.near(out.back(), [&](int i) {
                // The first unused piece that fits is taken. At a branch the others stay unused
                // and the walk does not go back to try them.
                if (next >= 0 || used[i]) return;
                if (same(pieces[i].points.front(), out.back())) {
                    next = i;
                } else if (same(pieces[i].points.back(), out.back())) {
                    next = i;
                    reversed = true;
                }
            });
            if (next < 0) return false;
            // Each round uses up one piece, so the loop ends even when the chain never returns to
            // `home`.
            used[next] = true;
            std::vector<Point> pts = pieces[next].points;
            if (reversed) std::reverse(pts.begin(), pts.end());
            // The first point of the piece is dropped because the end of the chain stands for it,
            // which absorbs a gap up to the joining tolerance.
            out.insert(out.end(), pts.begin() + 1, pts.end());
        }
    };
    std::vector<Point> forward = first.points;
    if (follow(forward, first.points.front())) {
        // The end may be off by up to the joining tolerance; making it equal to the start lets
        // setProfile recognise the outline as closed.
        forward.back() = forward.front();
        return forward;
    }
    // Collected outward from the start, then reversed in front of the forward part, whose first
    // point is skipped as shared. With A-B picked, D joined at A and C at B, the backward walk
    // gives A, D and the result is D, A, B, C. `used` is shared, so no piece is taken in both
    // directions.
    std::vector<Point> backward{first.points.front()};
    follow(backward, forward.back());
    std::vector<Point> out(backward.rbegin(), backward.rend());
    out.insert(out.end(), forward.begin() + 1, forward.end());
    return out;
}

// Callers put the folder directly before this name, so the folder must already end with a
// separator.
std::string holeFileName(const std::string& name) { return name + ".TXT"; }

// A name of this run's own: no other run's definition is overwritten.
std::string uniqueHoleName(const std::string& folder)
{
    // The process number separates programs running at the same time, and the counter separates
    // holes within one run.
    static unsigned counter = 0;
    for (;;) {
        const std::string name =
            std::string(kHoleDefinitionName) + std::to_string(getpid()) + "_" + std::to_string(++counter);
        std::error_code ec;
        // An error while looking counts as absent; the exclusive open in writeHoleDefinitionFile
        // still refuses a name that exists.
        if (!std::filesystem::exists(folder + holeFileName(name), ec)) return name;
    }
}

// After the insertion the object names the common temporary definition, which regeneration
// leaves alone: this run's file is gone. Only what the insertion made is looked at.
void renameInsertedDefinition(const std::string& unique, const ads_name lastBefore)
{
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>(kAppParametri);
    ads_name e{lastBefore[0], lastBefore[1]};
    // A null name means there was no entity before the insertion, so the walk begins at the first
    // entity of the drawing.
    const bool fromStart = !e[0] && !e[1];
    for (bool more = gcdbEntNext(fromStart ? nullptr : e, e) == RTNORM; more; more = gcdbEntNext(e, e) == RTNORM) {
        OdRbList l(gcdbEntGetX(e, &apps));
        resbuf* app = l.get() ? findXdataApp(l.get(), kAppParametri) : nullptr;
        resbuf* name = app ? app->rbnext : nullptr;
        // The name must match this run's own, so other parametric objects met on the walk are left
        // as they are.
        if (!name || name->restype != 1000 || !name->resval.rstring || unique != name->resval.rstring) continue;
        // The new item is linked in place of the old one, which is cut loose before its release;
        // otherwise odutRelRb would free the rest of the list with it.
        resbuf* common = odutBuildList(1000, kHoleDefinitionName, RTNONE);
        common->rbnext = name->rbnext;
        app->rbnext = common;
        name->rbnext = nullptr;
        odutRelRb(name);
        gcdbEntMod(l.get());
    }
}

} // namespace

// The object owns its vertex list, which is why copying is deleted: two copies would free the same
// list.
CFOROMURO::~CFOROMURO() { freeVertexList(ring); }

void CFOROMURO::setProfile(const std::vector<Point>& picked, const GeomPoint& insertion)
{
    freeVertexList(ring);
    ring = nullptr;
    closed = 0;
    std::vector<Point> v = picked;
    // A square picked as 5 points keeps 4 and is closed. An open chain keeps its points and
    // `closed` stays 0.
    if (v.size() > 1 && getDistance2d(v.front(), v.back()) <= gTolerance) {
        v.erase(v.begin());
        closed = 1;
    }
    // The outline is drawn flat: x, measured from the insertion point, becomes the position along
    // the opening, and y becomes the height in the definition.
    for (const Point& p : v) appendVertex(&ring, p[0] - insertion[0], p[1] - insertion[1], 0.0, 0, nullptr, 0);
    ring = removeVerticesOnSegments(ring);
    if (closed) {
        ring = forcePolygonWinding(1, ring, nullptr);
    } else if (getPolygonWinding(ring) == 1) {
        // Turned end for end, so that the side left open is still the one between its ends.
        ring = reverseVertexList(ring);
    }
}

// Counts what is left after setProfile has cleaned the ring, which can be fewer than the points
// picked.
int CFOROMURO::vertexCount() const
{
    int n = 0;
    for (const VertexNode* v = ring; v; v = v->next) ++n;
    return n;
}

// The text refers to vertices by numbered variables: for vertex i, counted from 0, $1000+i is x
// and $2000+i is y, and the 3000, 4000, 6000 and 7000 series are depths across the wall. The
// geometry sections come first and the VAR section gives the values.
std::string CFOROMURO::holeDefinitionText() const
{
    std::vector<const VertexNode*> v;
    for (const VertexNode* p = ring; p; p = p->next) v.push_back(p);
    const int n = static_cast<int>(v.size());
    int imin = 0, imax = 0;
    // The strict comparisons keep the first vertex on a tie, so a rectangle with two leftmost
    // vertices uses the earlier one in the ring.
    for (int i = 1; i < n; ++i) {
        if (v[i]->x < v[imin]->x) imin = i;
        if (v[i]->x > v[imax]->x) imax = i;
    }
    // A closed ring has one side for each vertex; an open one lacks the side between its ends, so
    // 4 open vertices give 3 faces.
    const int faces = closed ? n : n - 1;
    std::string out;
    char b[256];
    auto line = [&](const char* fmt, auto... args) {
        std::snprintf(b, sizeof b, fmt, args...);
        out += b;
        out += "\r\n";
    };
    auto text = [&](const char* t) { line("%s", t); };
    text("DIS");
    text("APERTURE");
    // At the leftmost and the rightmost vertex a plan line runs across the wall, from the 4000
    // depth to the 3000 depth.
    for (int i : {imin, imax}) {
        text("LINE");
        text("2DAPERTURE_M");
        line("($%d $%d 0)", 1000 + i, 4000 + i);
        line("($%d $%d 0)", 1000 + i, 3000 + i);
    }
    text("PFACE");
    text("3DAPERTURE_M");
    line("%d %d", 2 * n, faces);
    // Vertices 1 to n are the outline at the 7000 depths, and n + 1 to 2n the same outline at the
    // 6000 depths.
    for (int i = 0; i < n; ++i) line("($%d $%d $%d)", 1000 + i, 7000 + i, 2000 + i);
    for (int i = 0; i < n; ++i) line("($%d $%d $%d)", 1000 + i, 6000 + i, 2000 + i);
    // Faces count vertices from 1 and join each side of one outline to the same side of the other.
    // With n = 4, k = 1 gives (1 2 6 5), and k = 4 wraps round to (4 1 5 8). An open ring stops at
    // k = n - 1 and never wraps.
    for (int k = 1; k <= faces; ++k) {
        if (k == n)
            line("(%d %d %d %d)", n, 1, n + 1, 2 * n);
        else
            line("(%d %d %d %d)", k, k + 1, n + k + 1, n + k);
    }
    text("END");
    text("VAR");
    text("$0 = 1");
    line("$1 =%cSpessore muro:%cD30.00", '"', '"');
    text("$3 = 11");
    for (int i = 0; i < n; ++i) line("$%d = %f", 1000 + i, v[i]->x);
    for (int i = 0; i < n; ++i) line("$%d = %f", 2000 + i, v[i]->y);
    // Depths are written as formulas, not numbers, so the thickness $1 is not fixed here: vertex 2
    // gives "$3002 = $1+$1002*t($18)".
    for (int i = 0; i < n; ++i) line("$%d = $1+$%d*t($18)", 3000 + i, 1000 + i);
    for (int i = 0; i < n; ++i) line("$%d = -$%d*t($19)", 4000 + i, 1000 + i);
    // These two series repeat the 3000 and 4000 formulas with a further term in the vertex height,
    // so the faces can differ in depth from top to bottom.
    for (int i = 0; i < n; ++i) line("$%d = $1+$%d*t($18)-$%d*t($10019)", 7000 + i, 1000 + i, 2000 + i);
    for (int i = 0; i < n; ++i) line("$%d = -$%d*t($19)+$%d*t($10018)", 6000 + i, 1000 + i, 2000 + i);
    text("END_VAR");
    for (const char* tag : {"3DE", "3DI"}) {
        line("TAG%s", tag);
        line("%d", n);
        const int side = tag[2] == 'E' ? 3000 : 4000;
        for (int i = 0; i < n; ++i) line("+($%d $%d $%d)", 1000 + i, side + i, 2000 + i);
        line("ENDTAG%s", tag);
    }
    text("TAG2D");
    for (int i : {imin, imax}) {
        text("2");
        line("($%d $%d 0)", 1000 + i, 4000 + i);
        line("($%d $%d 0)", 1000 + i, 3000 + i);
    }
    text("ENDTAG2D");
    text("DRAG");
    text("4 4");
    // The corners go round the plan rectangle between the extreme vertices, so the pairs (1 2) (2
    // 3) (3 4) (4 1) trace its outline.
    line("($%d $%d 0)", 1000 + imin, 4000 + imin);
    line("($%d $%d 0)", 1000 + imin, 3000 + imin);
    line("($%d $%d 0)", 1000 + imax, 3000 + imax);
    line("($%d $%d 0)", 1000 + imax, 4000 + imax);
    text("(1 2) (2 3) (3 4) (4 1)");
    return out;
}

int CFOROMURO::writeHoleDefinitionFile(const std::string& folder, const std::string& name) const
{
    const std::string path = folder + holeFileName(name);
    const std::string bytes = holeDefinitionText();
    // Made exclusively: an existing file is never written over.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) return 254;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as much as that of
    // the write. On either failure the partial file is removed.
    const bool closedOk = std::fclose(f) == 0;
    if (!written || !closedOk) {
        std::remove(path.c_str());
        return 254;
    }
    return 0;
}

int CFOROMURO::writeHoleDefinition()
{
    std::string folder;
    if (!getDconfigFolder(folder)) {
        gcutPrintf("%s", kMsgNoConfigurationFolder);
        return 255;
    }
    // Folder and engine are both checked before a file is written, so these early returns leave
    // nothing to clean up.
    ParObjInsertionService* engine = findService<ParObjInsertionService>();
    if (!engine) {
        gcutPrintf("%s", kMsgNoObjectEngine);
        return 253;
    }
    const std::string name = uniqueHoleName(folder);
    if (writeHoleDefinitionFile(folder, name) != 0) {
        gcutPrintf(kMsgHoleNotWritten, (folder + holeFileName(name)).c_str());
        return 254;
    }
    // Marks the end of the drawing before the insertion; renameInsertedDefinition starts after it.
    // It must be read before the engine adds anything.
    ads_name lastBefore{0, 0};
    if (gcdbEntLast(lastBefore) != RTNORM) lastBefore[0] = lastBefore[1] = 0;
    engine->insertParObjByName(name);
    std::remove((folder + holeFileName(name)).c_str());
    renameInsertedDefinition(name, lastBefore);
    return 0;
}

std::vector<Point> pickHoleProfileOutline(const char* prompt, int chordMode, int minVertices)
{
    // Any chord mode but 0 gives a maxChord of 0, which makes arcPoints return the end points
    // alone.
    const double maxChord = chordMode == 0 ? getPrintScaleFactor(0) : 0.0;
    for (;;) {
        ads_name e{0, 0};
        GeomPoint pt{0, 0, 0};
        const int r = gcedEntSel(prompt, e, pt.data());
        if (r != RTNORM) {
            if (r != RTCAN && sysVarInt("ERRNO") == 7) continue;
            return {};
        }
        OdRbList l(gcdbEntGet(e));
        const std::string type = l.get() ? textOf(l.get(), 0) : "";
        std::vector<Point> out;
        if (type == "LWPOLYLINE") {
            out = polylinePoints(l.get(), maxChord);
        } else if (type == "CIRCLE") {
            const resbuf* c = findResbufByCode(l.get(), 10);
            const resbuf* rr = findResbufByCode(l.get(), 40);
            if (c && rr) {
                // Two halves: a whole turn has no sweep between equal angles.
                out = arcPoints(c->resval.rpoint, rr->resval.rreal, 0.0, gPi, maxChord);
                // The second half runs counter-clockwise from pi on to 0 and skips the point at pi
                // that both halves share. With radius 5 about the origin the points go (5,0),
                // (-5,0), (5,0), so the outline ends where it began.
                std::vector<Point> half = arcPoints(c->resval.rpoint, rr->resval.rreal, gPi, 0.0, maxChord);
                out.insert(out.end(), half.begin() + 1, half.end());
            }
        } else if (type == "LINE" || type == "ARC") {
            out = chainPoints(e, maxChord);
        }
        // The repeated closing point is counted here, so a closed triangle has 4. An entity of
        // another type leaves `out` empty and, with a minimum above 0, is refused and asked for
        // again.
        if (static_cast<int>(out.size()) >= minVertices) return out;
        gcutPrintf("%s", kMsgContourNotClosed);
    }
}

void cmdMFORO()
{
    const std::vector<Point> outline = pickHoleProfileOutline(kMsgPickHoleProfile, 0, 3);
    if (outline.empty()) return;
    GeomPoint p{0, 0, 0};
    // Bit 1 refuses an empty answer, so Enter does not pass for a point.
    gcedInitGet(1, nullptr);
    if (gcedGetPoint(nullptr, kMsgPickHolePoint, p.data()) != RTNORM) return;
    CFOROMURO hole;
    hole.setProfile(outline, p);
    // Counted again because cleaning can shrink the outline: three points on one straight line
    // pass the pick but do not leave three vertices.
    if (hole.vertexCount() < 3) {
        gcutPrintf("%s", kMsgHoleTooFewVertices);
        return;
    }
    hole.writeHoleDefinition();
}
