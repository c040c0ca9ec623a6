// Everyday plan drafting: distances with running totals (ADIST), breaks at a point or between
// two (BREAKA, BREAKX), every wall line crossed by a path broken there (SLA), offsets onto the
// current layer (OFFSETCL), a rectangle of wall lines (RETTANGL), the snap angle from a line
// (SNAPR), rotation by reference angles (ROTUGUALE) and two lines joined into one (ULINEE).
#include "drafting/geometric_tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/vertexinput.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/wallutil.h"

namespace {

// The ERRNO value that tells a click on nothing from other failed picks: the commands below then
// ask again instead of ending.
constexpr int kPickMissed = 7;
// Settings items by number. Their readers below supply the fallbacks: level 0, distance 10 and
// layer "2DMURI".
constexpr int kFloorLevelItem = 0;   // SQPAV
constexpr int kOffsetItem = 107;     // OFFSETCLVAL
constexpr int kWallLayerItem = 124;  // ULAYERMURO
constexpr const char* kMsgCannotBreak = "\nOggetto selezionato non può essere spezzato";
constexpr const char* kMsgCannotOffset = "\nImpossibile eseguire l'offset di questo oggetto";
constexpr const char* kMsgNotALine = "\nEntità selezionata non è una linea";

// Empty when no type can be read, so comparisons in the callers fail and the entity is treated as
// an unsupported kind.
std::string entityType(const ads_name ent)
{
    OdRbList l(gcdbEntGet(ent));
    const resbuf* r = findResbufByCode(l.get(), 0);
    return r && r->resval.rstring ? r->resval.rstring : "";
}

bool sameEntity(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }

// One static node shared by all calls. It points at a string literal and lives as long as the
// program, so it must never be released or written to.
resbuf* allApps()
{
    static resbuf apps = [] {
        resbuf r{};
        r.restype = RTSTR;
        r.resval.rstring = const_cast<char*>("*");
        return r;
    }();
    return &apps;
}

// The entity list with every application's xdata; a copy made from it keeps them.
OdRbList fullList(const ads_name ent) { return OdRbList(gcdbEntGetX(ent, allApps())); }

// Picks until a breakable object: RTNORM with it, RTCAN (or another end) otherwise.
int pickBreakable(ads_name ent, double* pt)
{
    for (;;) {
        const int st = gcedEntSel("\nSelezionare l'oggetto da spezzare:", ent, pt);
        if (st == RTCAN) return RTCAN;
        if (st != RTNORM) continue; // a failed pick asks again
        if (isBreakableCurve(ent)) return RTNORM;
        gcutPrintf("%s", kMsgCannotBreak);
    }
}

// Pieces of a LINE or an ARC split at the given points (on it, away from its ends and from
// each other): the entity keeps the first piece, copies with all its data take the others.
void splitLine(const ads_name ent, std::vector<GeomPoint> points)
{
    OdRbList l(fullList(ent));
    resbuf* s = findResbufByCode(l.get(), 10);
    resbuf* e = findResbufByCode(l.get(), 11);
    if (!s || !e) return;
    const GeomPoint a(s->resval.rpoint), b(e->resval.rpoint);
    const double length = getDistance3d(a, b);
    std::vector<double> at;
    for (const GeomPoint& p : points) {
        const double t = getDistance2d(a, p);
        // Cuts are kept as fractions of the length. A point within tolerance of an end is dropped,
        // since it would leave a piece of no length.
        if (t > gTolerance && t < length - gTolerance) at.push_back(t / length);
    }
    std::sort(at.begin(), at.end());
    // Works on sorted values only. Two path segments that meet on the line report the same
    // crossing twice, and a second cut there would make an empty piece.
    at.erase(std::unique(at.begin(), at.end(), [&](double x, double y) { return (y - x) * length <= gTolerance; }),
             at.end());
    if (at.empty()) return;
    auto pointAt = [&](double t) { return GeomPoint{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t}; };
    OdRbList piece(copyListWithoutIdentity(l.get()));
    // A line from 0 to 10 cut at 3 and 7 has fractions 0.3 and 0.7: the copies become 3 to 7 and 7
    // to 10, the last one ending at b. One list serves for all copies, as only codes 10 and 11
    // change.
    for (std::size_t i = 0; i < at.size(); ++i) {
        copyPoint(findResbufByCode(piece.get(), 10)->resval.rpoint, pointAt(at[i]));
        copyPoint(findResbufByCode(piece.get(), 11)->resval.rpoint, i + 1 < at.size() ? pointAt(at[i + 1]) : b);
        gcdbEntMake(piece.get());
    }
    // The original is shortened last and keeps its identity with the first piece, 0 to 3 in that
    // example.
    copyPoint(e->resval.rpoint, pointAt(at[0]));
    gcdbEntMod(l.get());
}

// The counterpart of splitLine for arcs: cuts are angles measured counterclockwise from the start,
// so they sort correctly even when the arc passes through angle 0. An arc from 350 to 80 degrees
// sweeps 90, and a point at 20 degrees lies 30 along it.
void splitArc(const ads_name ent, const ArcRecord& arc, const std::vector<GeomPoint>& points)
{
    OdRbList l(fullList(ent));
    resbuf* r50 = findResbufByCode(l.get(), 50);
    resbuf* r51 = findResbufByCode(l.get(), 51);
    if (!r50 || !r51) return;
    const double sweep = getCcwSweep(arc.startAngle, arc.endAngle);
    // The length tolerance turned into an angle at this radius, so that arcs of different sizes
    // drop pieces of the same length.
    const double angleTolerance = arc.radius > 0 ? gTolerance / arc.radius : 0;
    std::vector<double> at; // ccw from the start
    for (const GeomPoint& p : points) {
        const double d = getCcwSweep(arc.startAngle, getAngle2d(arc.center, p));
        if (d > angleTolerance && d < sweep - angleTolerance) at.push_back(d);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end(), [&](double x, double y) { return y - x <= angleTolerance; }), at.end());
    if (at.empty()) return;
    OdRbList piece(copyListWithoutIdentity(l.get()));
    for (std::size_t i = 0; i < at.size(); ++i) {
        findResbufByCode(piece.get(), 50)->resval.rreal = arc.startAngle + at[i];
        // Each copy runs to the next cut and the last one to the arc's own end; the original keeps
        // the stretch from its start to the first cut.
        findResbufByCode(piece.get(), 51)->resval.rreal = i + 1 < at.size() ? arc.startAngle + at[i + 1] : arc.endAngle;
        gcdbEntMake(piece.get());
    }
    r51->resval.rreal = arc.startAngle + at[0];
    gcdbEntMod(l.get());
}

// The host command _BREAK on the object at (or named with) the first point, up to the second.
void sendBreak(const double* first, const double* second, const ads_name named = nullptr)
{
    SysVarScope echo("CMDECHO", 0);
    if (named) {
        // The entity name and the point must reach the command as one pick, so they are linked
        // between RTLB and RTLE. The pick's point also serves as the first break point.
        resbuf* pick = odutBuildList(RTENAME, named, RTPOINT, first, RTNONE);
        OdRbList list(odutBuildList(RTSTR, "_BREAK", RTLB, RTNONE));
        resbuf* tail = list.get();
        while (tail->rbnext) tail = tail->rbnext;
        // Once linked, these nodes belong to the chain that list owns and go with it; pick must
        // not be released on its own.
        tail->rbnext = pick;
        while (tail->rbnext) tail = tail->rbnext;
        tail->rbnext = odutBuildList(RTLE, RTPOINT, second, RTNONE);
        gcedCmd(list.get());
        return;
    }
    gcedCommand(RTSTR, "_BREAK", RTPOINT, first, RTPOINT, second, RTNONE);
}

} // namespace

// The type must match exactly. Texts, inserts, hatches and other kinds are refused before a break
// is attempted.
bool isBreakableCurve(const ads_name entity)
{
    static const char* const kTypes[] = {"LINE", "ARC", "CIRCLE", "POLYLINE", "LWPOLYLINE", "ELLIPSE", "SPLINE",
                                         "XLINE", "RAY"};
    const std::string type = entityType(entity);
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return type == t; });
}

// Gives the ends of the picked segment in the order that leads away from the pick, so the pick
// decides the direction. The highlight call made here is answered by cmdSNAPR with the opposite
// one, whether or not points were found.
int getLineDirectionPoints(const ads_name entity, const double xform[4][4], bool nested, const GeomPoint& pickPoint,
                           GeomPoint& first, GeomPoint& second)
{
    highlightEntity(entity, 0);
    OdRbList l(gcdbEntGet(entity));
    const std::string type = entityType(entity);
    auto point = [&](const resbuf* list, int code, GeomPoint& out) {
        const resbuf* r = findResbufByCode(const_cast<resbuf*>(list), code);
        if (!r) return false;
        out = GeomPoint(r->resval.rpoint);
        return true;
    };
    if (type == "LINE" || type == "TRACE") {
        if (!point(l.get(), 10, first) || !point(l.get(), 11, second)) return RTERROR;
    } else if (type == "VERTEX") {
        // A vertex stands for the segment that starts at it, so the other end is the next vertex.
        // After the last vertex comes SEQEND, and the closing segment runs back to the first.
        if (!point(l.get(), 10, first)) return RTERROR;
        ads_name next;
        if (gcdbEntNext(entity, next) != RTNORM) return RTERROR;
        if (entityType(next) == "SEQEND") {
            // Back to the polyline's first vertex: the SEQEND names its polyline (-2).
            OdRbList seq(gcdbEntGet(next));
            const resbuf* owner = findResbufByCode(seq.get(), -2);
            if (!owner || gcdbEntNext(owner->resval.rlname, next) != RTNORM) return RTERROR;
        }
        OdRbList n(gcdbEntGet(next));
        if (!point(n.get(), 10, second)) return RTERROR;
    } else if (type == "ARC") {
        ArcRecord arc;
        if (!readArcEntity(entity, &arc)) return RTERROR;
        getArcEndPoints(arc, first, second);
    } else {
        return RTERROR;
    }
    // Points read from an object inside a block are in the block's coordinates. They go through
    // xform before the comparison with the pick; without nesting xform isn't used.
    if (nested) {
        for (GeomPoint* p : {&first, &second}) {
            // The old point is kept whole, because each new coordinate needs all three old ones.
            const GeomPoint q = *p;
            for (int i = 0; i < 3; ++i)
                (*p)[i] = xform[i][0] * q[0] + xform[i][1] * q[1] + xform[i][2] * q[2] + xform[i][3];
        }
    }
    // A line from (0,0) to (10,0) picked at x = 8 comes back as (10,0) then (0,0), which makes its
    // angle 180 degrees instead of 0.
    if (getDistance3d(pickPoint, second) < getDistance3d(pickPoint, first)) swapPoints(first, second);
    return RTNORM;
}

// With "Origine" each distance starts at the first point; with "Multiplo" it starts at the
// previous one. For points at 3 and 5 along a line, the first prints 3 and 5 with a sum of 8, the
// second 3 and 2 with a sum of 5.
void cmdADIST()
{
    gcedInitGet(0, "Origine Multiplo");
    std::string kind = "Origine";
    const int k = gcedGetKword("\nTipo di misurazione [Origine/Multiplo]<Origine>:", kind);
    if (k == RTNONE) kind = "Origine";
    else if (k != RTNORM) return;
    double p[3];
    // Enter is refused for the first point only. Later on, Enter or Escape ends the loop and leads
    // to the totals.
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(nullptr, "\nDal punto:", p) != RTNORM) return;
    double total[4] = {0, 0, 0, 0};
    int count = 0;
    for (;;) {
        double q[3];
        if (gcedGetPoint(p, "\nAl punto:", q) != RTNORM) break;
        const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        gcutPrintf("\nDistanza:%.4lf   dx:%.4lf    dy:%.4lf    dz:%.4lf", d, dx, dy, dz);
        // The distances add up as lengths but dx, dy and dz keep their signs: going 5 forward and
        // 5 back totals 10 with a dx of 0.
        total[0] += d, total[1] += dx, total[2] += dy, total[3] += dz;
        ++count;
        if (kind == "Multiplo") copyPoint(p, GeomPoint(q));
    }
    if (count > 1) {
        gcutPrintf("\nLa somma delle %d distanze è:", count);
        gcutPrintf("\nTot. Dist:%.4lf  Tot. dx:%.4lf   Tot. dy:%.4lf   Tot. dz:%.4lf", total[0], total[1], total[2],
                   total[3]);
    }
}

void cmdBREAKA()
{
    ads_name ent;
    double pt[3];
    if (pickBreakable(ent, pt) != RTNORM) return;
    double p[3];
    if (gcedGetPoint(nullptr, "\nSelezionare il punto di interruzione:", p) != RTNORM) return;
    // The same point given twice makes the command split the curve without removing anything.
    sendBreak(p, p);
}

// The entity name goes along with the first point, so the break stays on the picked object even
// where others pass through that point.
void cmdBREAKX()
{
    ads_name ent;
    double pt[3];
    if (pickBreakable(ent, pt) != RTNORM) return;
    double p1[3], p2[3];
    if (gcedGetPoint(nullptr, "\nSelezionare il punto di inizio taglio:", p1) != RTNORM) return;
    if (gcedGetPoint(p1, "\nSelezionare il punto di fine taglio:", p2) != RTNORM) return;
    // One break of the picked object from the first point to the second.
    sendBreak(p1, p2, ent);
}

// Collects the crossings of each entity with all the segments of the path, then passes them on in
// one call, since the first split already shortens the entity it works on.
void cmdSLA()
{
    std::string keyword;
    VertexNode* head = nullptr;
    unsigned char closed = 0;
    const int n = inputVertexList("Annulla", "\nIndicare il primo della sequenza di punti:", "[Annulla]Punto numero",
                                  keyword, &head, &closed, false, false);
    std::vector<GeomPoint> path;
    const double level = getSetupRealOr(kFloorLevelItem, 0.0);
    // The path is brought to the current floor level, whatever elevation the points were picked
    // at.
    for (const VertexNode* v = head; v; v = v->next) path.push_back({v->x, v->y, level});
    // The points are copied by now, so the list can go before any early return.
    freeVertexList(head);
    if (n < 2 || path.size() < 2) return;
    SysVarScope osmode("OSMODE", 0);
    // Every crossing of each wall line and arc first, then each split once at all of them.
    ads_name ss;
    if (selectOnWallLayers("LINE", ss, level, false)) {
        // The selection is made before any cut, so the pieces created in the loop are not visited
        // again; they already have all their cuts.
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            double a[3], b[3];
            if (!readLineEntity(e, a, b)) return;
            std::vector<GeomPoint> crossings;
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                GeomPoint x;
                if (intersectLines2d(path[i], path[i + 1], GeomPoint(a), GeomPoint(b), x, gGeTol, 1)) crossings.push_back(x);
            }
            if (!crossings.empty()) splitLine(e, crossings);
        });
    }
    if (selectOnWallLayers("ARC", ss, level, false)) {
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            ArcRecord arc;
            if (!readArcEntity(e, &arc)) return;
            std::vector<GeomPoint> crossings;
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                GeomPoint x1, x2;
                // Both crossings of the segment's line with the circle (one twice when it touches).
                if (!intersectLineCircle2d(path[i], path[i + 1], arc.center, arc.radius, x1, x2)) continue;
                // The intersection is with the endless line and the full circle, so each point
                // must also lie on the segment and on the arc. A segment that ends inside the
                // circle keeps only one of the two.
                if (isPointOnSegment2d(x1, path[i], path[i + 1], gTolerance) && isPointOnArc(x1, arc, 0))
                    crossings.push_back(x1);
                // For a touching line x2 equals x1, and the distance test keeps it from being
                // added twice.
                if (getDistance2d(x1, x2) > gTolerance && isPointOnSegment2d(x2, path[i], path[i + 1], gTolerance) &&
                    isPointOnArc(x2, arc, 0))
                    crossings.push_back(x2);
            }
            if (!crossings.empty()) splitArc(e, arc, crossings);
        });
    }
}

void cmdOFFSETCL()
{
    double distance = getSetupRealOr(kOffsetItem, 10.0);
    char prompt[128];
    std::snprintf(prompt, sizeof prompt, "\nSpecificare distanza dello sfalsamento<%.2f>:", distance);
    // Zero and negative values are refused but Enter is not: it returns RTNONE and keeps the
    // distance shown in the prompt.
    gcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    double typed = 0;
    const int st = gcedGetDist(nullptr, prompt, &typed);
    if (st == RTNORM) {
        distance = typed;
        // A typed distance is stored and becomes the default the next time.
        setSetupReal(kOffsetItem, distance);
    } else if (st != RTNONE) {
        return;
    }
    std::string layer;
    sysVarString("CLAYER", layer);
    for (;;) {
        ads_name ent;
        double pt[3];
        const int pick = gcedEntSel(nullptr, ent, pt);
        if (pick == RTERROR && sysVarInt("ERRNO") == kPickMissed) continue;
        if (pick != RTNORM) return;
        double side[3];
        if (gcedGetPoint(nullptr, "\nSpecificare un punto sul lato da sfalsare:", side) != RTNORM) return;
        const std::string type = entityType(ent);
        OdRbList l(fullList(ent));
        // The offset is made on a copy without the entity's identity, so the picked object itself
        // stays unchanged.
        OdRbList copy(copyListWithoutIdentity(l.get()));
        if (type == "ARC" || type == "CIRCLE") {
            ArcRecord c;
            if (!(type == "ARC" ? readArcEntity(ent, &c) : readCircleEntity(ent, &c))) continue;
            // A side point inside the circle shrinks it, one outside or exactly on it enlarges it.
            // With radius 50 and distance 10, a point 30 from the centre gives 40, one at 70 gives
            // 60.
            const double r = c.radius > getDistance2d(GeomPoint(side), c.center) ? c.radius - distance : c.radius + distance;
            // Shrinking by the whole radius or more leaves no curve to draw.
            if (r <= kGeomEpsilon) {
                gcutPrintf("%s", kMsgCannotOffset);
                continue;
            }
            setResbufReal(copy.get(), 40, r);
        } else if (type == "LINE") {
            double a[3], b[3];
            if (!readLineEntity(ent, a, b)) continue;
            const double alpha = getAngle2d(GeomPoint(a), GeomPoint(b));
            // One trial point on each side of the line's start. They mirror each other across the
            // line, so the one nearer to the side point tells the side, wherever along the line
            // that point was picked.
            const GeomPoint right = getPolarPoint(GeomPoint(a), alpha - gPi / 2, distance);
            const GeomPoint left = getPolarPoint(GeomPoint(a), alpha + gPi / 2, distance);
            // For a line from (0,0) to (100,0), distance 10 and side point (50,3), the left trial
            // (0,10) is about 50.5 away and the right one 51.7, so the copy goes left. A point on
            // the line itself also gives left.
            const double turn = getDistance3d(GeomPoint(side), left) > getDistance3d(GeomPoint(side), right) ? -gPi / 2 : gPi / 2;
            const GeomPoint a2 = getPolarPoint(GeomPoint(a), alpha + turn, distance);
            const GeomPoint b2 = getPolarPoint(GeomPoint(b), alpha + turn, distance);
            setResbufPoint(copy.get(), 10, a2.data());
            setResbufPoint(copy.get(), 11, b2.data());
        } else {
            gcutPrintf("%s", kMsgCannotOffset);
            continue;
        }
        // Code 8 is the layer: the copy goes to the one that was current when the command started,
        // not to that of the source object.
        copy.reset(replaceResbufItem(copy.release(), 8, layer));
        gcdbEntMake(copy.get());
    }
}

void cmdRETTANGL()
{
    const double level = getSetupRealOr(kFloorLevelItem, 0.0);
    std::string layer = getSetupStringOr(kWallLayerItem, "2DMURI");
    AAR_LAYERC table;
    readSupportLayerDefs(table);
    // The layer is made ready before the corners are asked for, so a failure costs the user no
    // input.
    if (!ensureLayerExists(layer, table, true, level, false, nullptr)) return;
    double p1[3], p2[3];
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(nullptr, "\nPrimo punto estremo diagonale:", p1) != RTNORM) return;
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetCorner(p1, "\nSecondo punto estremo diagonale:", p2) != RTNORM) return;
    // The fifth corner repeats the first, so that each line can run from corner i to i + 1 and the
    // last closes the shape. All corners lie on the floor level; only x and y come from the picks.
    const GeomPoint corners[5] = {{p1[0], p1[1], level}, {p1[0], p2[1], level}, {p2[0], p2[1], level},
                                  {p2[0], p1[1], level}, {p1[0], p1[1], level}};
    for (int i = 0; i < 4; ++i) {
        // Colour 256 is BYLAYER, so the lines take the colour of the wall layer.
        OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, static_cast<short>(256), 10, corners[i].data(),
                                 11, corners[i + 1].data(), 39, 0.0, RTNONE));
        gcdbEntMake(l.get());
    }
}

// Enter skips the angle calculation and goes on with 0, which is how the snap rotation is reset;
// Escape leaves the settings as they were.
void cmdSNAPR()
{
    // Saved before the pick can change it, and put back at the end so that relative input still
    // starts from the user's last point.
    double last[3] = {0, 0, 0};
    const bool haveLast = sysVarPoint("LASTPOINT", last);
    double angle = 0;
    for (;;) {
        ads_name ent;
        double pt[3] = {0, 0, 0}, xform[4][4];
        resbuf* refs = nullptr;
        const int st = gcedNEntSelP("\nSelezionare la linea di riferimento o Invio per rimettere a zero:", ent, pt, 0,
                                    xform, &refs);
        // Only the presence of containing blocks matters, so the list is released at once, before
        // any of the exits.
        const bool nested = refs != nullptr;
        odutRelRb(refs);
        if (st == RTCAN) return;
        if (st == RTERROR && sysVarInt("ERRNO") == kPickMissed) continue;
        if (st != RTNORM) break; // Enter: the angle back to 0
        GeomPoint first, second;
        const int found = getLineDirectionPoints(ent, xform, nested, GeomPoint(pt), first, second);
        highlightEntity(ent, 1);
        if (found != RTNORM) {
            gcutPrintf("\nL'oggetto selezionato non consente di ricavare un angolo");
            return;
        }
        angle = getAngle2d(first, second);
        break;
    }
    setSysVarReal("SNAPANG", angle);
    // The new angle is set with grid snapping turned off and the snap base moved to the origin.
    setSysVarInt("SNAPMODE", 0);
    const double origin[3] = {0, 0, 0};
    setSysVarPoint("SNAPBASE", origin, RTPOINT);
    if (haveLast) setSysVarPoint("LASTPOINT", last);
}

void cmdROTUGUALE()
{
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids) != RTNORM || ids.empty()) return;
    double c[3], a1 = 0, a2 = 0;
    if (gcedGetPoint(nullptr, "\nCentro di rotazione:", c) != RTNORM) return;
    if (gcedGetAngle(c, "\nAngolo originale di riferimento:", &a1) != RTNORM) return;
    if (gcedGetAngle(c, "\nNuovo angolo:", &a2) != RTNORM) return;
    ads_name ss;
    // The set is made after all the questions, so a cancelled prompt has no selection to free.
    if (makeSelectionSet(ids, ss) != RTNORM) return;
    {
        // gcedGetAngle returns radians while the command reads numbers in the current angle units;
        // 3 makes those radians until the block ends.
        SysVarScope units("AUNITS", 3);
        SysVarScope echo("CMDECHO", 0);
        // The empty string closes the object selection. With the reference option the objects turn
        // by the difference: from 30 to 75 degrees makes 45.
        gcedCommand(RTSTR, "_ROTATE", RTPICKS, ss, RTSTR, "", RTPOINT, c, RTSTR, "_R", RTREAL, a1, RTREAL, a2, RTNONE);
    }
    gcedSSFree(ss);
}

// The first line is stretched over both and keeps its layer and other data; the second is deleted.
// The command repeats until Enter or Escape, and a refused pair starts again from the first line.
void cmdULINEE()
{
    for (;;) {
        ads_name first;
        double pt[3];
        int st = gcedEntSel("\nSelezionare prima linea da unire o Invio per terminare:", first, pt);
        if (st == RTCAN) return;
        if (st == RTERROR && sysVarInt("ERRNO") == kPickMissed) continue;
        if (st != RTNORM) return;
        if (entityType(first) != "LINE") {
            gcutPrintf("%s", kMsgNotALine);
            continue;
        }
        highlightEntity(first, 0);
        ads_name second;
        for (;;) {
            st = gcedEntSel("\nSelezionare seconda linea da unire:", second, pt);
            if (st == RTERROR && sysVarInt("ERRNO") == kPickMissed) continue;
            if (st != RTNORM) {
                // Leaving here must also undo the highlight of the first line, as the normal path
                // does after the inner loop.
                highlightEntity(first, 1);
                return;
            }
            if (entityType(second) != "LINE") {
                gcutPrintf("%s", kMsgNotALine);
                continue;
            }
            // Joining a line with itself would end with deleting the only line there is.
            if (sameEntity(first, second)) {
                gcutPrintf("\nLa prima linea non può essere selezionata una seconda volta");
                continue;
            }
            break;
        }
        highlightEntity(first, 1);
        double a[3], b[3], c[3], d[3];
        if (!readLineEntity(first, a, b) || !readLineEntity(second, c, d)) continue;
        // Parallel lines side by side are two lines, not one cut in two: joining them would
        // draw a diagonal across the gap.
        const double ux = b[0] - a[0], uy = b[1] - a[1], vx = d[0] - c[0], vy = d[1] - c[1];
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        // The cross product grows with both lengths, so the limit is scaled by them and depends on
        // the angle alone. A line without length has no direction and skips the test.
        if (lu > 0 && lv > 0 && std::fabs(ux * vy - uy * vx) <= kGeomEpsilon * lu * lv) {
            // The cross product divided by the length of the first line is the distance from its
            // axis: for (0,0) to (4,0), an end at (6,3) gives 12 / 4 = 3. Both ends of the second
            // line must lie on the axis.
            const double offC = std::fabs(ux * (c[1] - a[1]) - uy * (c[0] - a[0])) / lu;
            const double offD = std::fabs(ux * (d[1] - a[1]) - uy * (d[0] - a[0])) / lu;
            if (offC > gTolerance || offD > gTolerance) {
                gcutPrintf("\nLe linee sono parallele ma non allineate: non possono essere unite");
                continue;
            }
        }
        // The two ends farthest apart span both lines, whatever their directions and with or
        // without a gap: (0,0) to (4,0) and (10,0) to (6,0) become (0,0) to (10,0).
        const std::array<GeomPoint, 2> far = findFarthestPairOfFour(GeomPoint(a), GeomPoint(b), GeomPoint(c), GeomPoint(d));
        OdRbList l(fullList(first));
        setResbufPoint(l.get(), 10, far[0].data());
        setResbufPoint(l.get(), 11, far[1].data());
        gcdbEntMod(l.get());
        gcdbEntDel(second);
    }
}
