// Entity picks (gcedEntSel, gcedNEntSelP) and object snaps at point prompts.
#include <cmath>
#include <cstring>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/pickgeom.h"
#include "host/sysvars.h"

using gch::HostInput;
using gch::detail::PickArc;
using gch::detail::PickGeometry;

namespace {

// Screen height in pixels that the view size spans: pick box and aperture sizes in pixels
// become drawing units through it.
constexpr double kScreenPixels = 800;

// With a VIEWSIZE of 400, 10 pixels are 10 * 400 / 800 = 5 drawing units, so zooming in makes the
// same box cover less of the drawing.
double pixelsToUnits(double px)
{
    double size = gch::sysVarReal("VIEWSIZE");
    // Written as a negated test so that NaN takes the fallback as well as zero and negative sizes.
    if (!(size > 0)) size = 297;
    return px * size / kScreenPixels;
}

double apertureRadius()
{
    int ap = gch::sysVarInt("APERTURE");
    return pixelsToUnits(ap > 0 ? ap : 10);
}

// The nearest of the entities within a radius of a point.
OdDbObjectId nearestOf(const std::vector<OdDbObjectId>& ids, const OdGePoint3d& p, double radius,
                       double* distance = nullptr)
{
    OdDbObjectId best;
    // Starts at the radius and shrinks with each hit, so one variable serves as both the
    // acceptance limit and the best distance so far.
    double bestD = radius;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (!e.object()) continue;
        OdGeExtents3d ext;
        // Cheap rejection by the bounding box grown by the radius, in x and y only. An entity
        // without usable extents is not rejected here and goes on to the distance tests.
        if (e->getGeomExtents(ext) == eOk && ext.isValidExtents()) {
            const OdGePoint3d &mn = ext.minPoint(), &mx = ext.maxPoint();
            if (p.x < mn.x - radius || p.x > mx.x + radius || p.y < mn.y - radius || p.y > mx.y + radius) continue;
        }
        // Avoids building the full geometry when a lower bound already rules the entity out. The
        // bound must not exceed the true distance, and an equal one has to pass, or the tie rule
        // below would lose entities.
        if (gch::detail::planDistanceAtLeast(e.object(), p) > bestD) continue;
        double d = gch::detail::planDistance(gch::detail::pickGeometry(e.object()), p);
        // The later of equally near entities is on top.
        if (d <= bestD) {
            bestD = d;
            best = id;
        }
    }
    // With nothing found this is the radius itself, so the returned id, not the distance, tells
    // whether there was a hit.
    if (distance) *distance = bestD;
    return best;
}

bool answerPoint(const HostInput& in, double out[3])
{
    if (in.kind == HostInput::kPoint) {
        std::copy(in.pt, in.pt + 3, out);
        return true;
    }
    return gch::inputToPoint(in, out);
}

enum class PickResult { kEntity, kMiss, kEnter, kCancel, kKeyword };

// One pick answer: an entity name, "#handle", a point, Enter, Escape or a keyword.
PickResult readPick(const char* prompt, OdDbObjectId& id, double pt[3])
{
    // Taken once before the loop, so a repeated prompt after a wrong answer still honours the same
    // keywords and flags.
    gch::InitGet ig = gch::takeInitGet();
    for (;;) {
        HostInput in = gch::nextInput(prompt);
        switch (in.kind) {
        case HostInput::kCancel:
        // The end of input counts as a cancel; asking again would not get an answer.
        case HostInput::kEnd:
            return PickResult::kCancel;
        case HostInput::kEnter:
            return PickResult::kEnter;
        case HostInput::kName:
            id = gchNameToId(in.name);
            // A bare name carries no pick point, so zeros are reported.
            pt[0] = pt[1] = pt[2] = 0;
            return id.isValid() && !id.isErased() ? PickResult::kEntity : PickResult::kMiss;
        case HostInput::kList:
            // Accepts an entity name followed by an optional point. A list that starts with
            // anything else drops out of the switch and is tried as a point.
            if (!in.items.empty() && in.items[0].kind == HostInput::kName) {
                id = gchNameToId(in.items[0].name);
                pt[0] = pt[1] = pt[2] = 0;
                if (in.items.size() > 1 && in.items[1].kind == HostInput::kPoint)
                    std::copy(in.items[1].pt, in.items[1].pt + 3, pt);
                return id.isValid() && !id.isErased() ? PickResult::kEntity : PickResult::kMiss;
            }
            break;
        case HostInput::kText: {
            std::string kw;
            // Keywords are tried before handles and points, so a keyword wins where a text could
            // be read in several ways. The matched keyword, not the typed text, is stored for the
            // caller.
            if (!ig.keywords.empty() && gch::matchKeyword(ig.keywords, in.text, kw)) {
                gch::setLastInput(kw);
                return PickResult::kKeyword;
            }
            if (!in.text.empty() && in.text[0] == '#') {
                ads_name n;
                pt[0] = pt[1] = pt[2] = 0;
                // For "#2A" the handle looked up is "2A". An unknown handle is a miss and ends the
                // prompt instead of repeating it.
                if (gcdbHandEnt(in.text.c_str() + 1, n) != RTNORM) return PickResult::kMiss;
                id = gchNameToId(n);
                if (id.isErased()) return PickResult::kMiss;
                // A pick by handle answers with a point on the entity.
                OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
                if (!e.object()) return PickResult::kMiss;
                PickGeometry g = gch::detail::pickGeometry(e.object());
                // Copies three doubles starting at x, which relies on x, y and z lying next to
                // each other. Geometry without ends leaves the point at zero.
                if (!g.ends.empty()) std::memcpy(pt, &g.ends[0].x, sizeof(double) * 3);
                return PickResult::kEntity;
            }
            break;
        }
        default:
            break;
        }
        if (answerPoint(in, pt)) {
            // The last point moves even if nothing lies under the pick.
            gch::setLastPoint(pt);
            id = gchPickEntity(pt);
            return id.isNull() ? PickResult::kMiss : PickResult::kEntity;
        }
        // Free text is accepted only here, after it has failed as a keyword, a handle and a point.
        if ((ig.flags & RSG_OTHER) && in.kind == HostInput::kText) {
            gch::setLastInput(in.text);
            return PickResult::kKeyword;
        }
        gch::hostWrite("\nInvalid point.");
        // Either ends the prompt as cancelled or lets the loop ask again.
        if (gch::rejectListAnswer(in)) return PickResult::kCancel;
    }
}

// Enter and a miss both return RTERROR, and ERRNO tells them apart: 52 for Enter, 7 for a miss.
// Success resets it to 0, while cancel and keyword leave it as it was.
int pickStatus(PickResult r)
{
    switch (r) {
    case PickResult::kCancel:
        return RTCAN;
    case PickResult::kKeyword:
        return RTKWORD;
    case PickResult::kEnter:
        gch::setSysVarInt("ERRNO", 52);
        return RTERROR;
    case PickResult::kMiss:
        gch::setSysVarInt("ERRNO", 7);
        return RTERROR;
    default:
        gch::setSysVarInt("ERRNO", 0);
        return RTNORM;
    }
}

// ---- object snaps --------------------------------------------------------------------------------

enum SnapBits {
    // Each mode is a separate bit so that a list of modes fits one mask: "end,mid" is 1 | 2 = 3.
    kEnd = 1,
    kMid = 2,
    kCen = 4,
    kNod = 8,
    kQua = 16,
    kInt = 32,
    kIns = 64,
    kPer = 128,
    kNea = 512,
    kNon = 1 << 14
};

// "_end" loses its underscore, becomes END and matches the start of ENDPOINT. Returns 0 for
// anything unknown.
int snapBit(std::string m)
{
    if (!m.empty() && m[0] == '_') m = m.substr(1);
    for (char& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Three letters are the least that tell the names apart: INT and INS share their first two, as
    // do NEA and NEAREST's neighbours in the table no longer at three.
    if (m.size() < 3) return 0;
    // The mode's name or a start of it of three letters or more.
    static const struct {
        const char* name;
        int bit;
    } kModes[] = {{"ENDPOINT", kEnd}, {"MIDPOINT", kMid},     {"CENTER", kCen},    {"NODE", kNod},
                  {"QUADRANT", kQua}, {"INTERSECTION", kInt}, {"INSERTION", kIns}, {"PERPENDICULAR", kPer},
                  {"NEAREST", kNea},  {"NONE", kNon}};
    for (const auto& md : kModes)
        if (std::string(md.name).compare(0, m.size(), m) == 0) return md.bit;
    return 0;
}

// Returns the mask, or -1 as soon as one word is unknown, so "end,foo" fails as a whole. Empty
// words are skipped, and an empty string gives 0.
int snapBits(const char* modes)
{
    int bits = 0;
    std::string cur;
    for (const char* c = modes;; ++c) {
        // The terminator is handled like a comma, so the last word is processed before the loop
        // ends.
        if (!*c || *c == ',') {
            while (!cur.empty() && cur.back() == ' ') cur.pop_back();
            while (!cur.empty() && cur.front() == ' ') cur.erase(0, 1);
            int b = snapBit(cur);
            if (!b && !cur.empty()) return -1;
            bits |= b;
            cur.clear();
            if (!*c) break;
        } else {
            cur += *c;
        }
    }
    return bits;
}

double plan(const OdGePoint3d& a, const OdGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Tests whether direction v from the centre falls within the arc, and gives t as the fraction of
// the sweep. On an arc of 180 degrees, a direction 45 degrees past the start gives 0.25 and one at
// 270 degrees is refused. A full circle accepts every direction.
bool angleOnArc(const PickArc& a, const OdGeVector3d& v, double& t)
{
    double ang = a.start.angleTo(v, a.normal);
    if (a.sweep >= Oda2PI - 1e-12) {
        t = ang / Oda2PI;
        return true;
    }
    if (ang > std::fabs(a.sweep) + 1e-12) return false;
    // An arc without sweep would divide by zero, so its fraction is 0.
    t = a.sweep != 0 ? ang / std::fabs(a.sweep) : 0;
    return true;
}

// The fraction is found in plan and then applied in 3D, so z follows the segment. For (3,4)
// against (0,0)-(10,0), t is 0.3 and the result (3,0); beyond an end it is clamped to that end. A
// segment with no length in plan gives a.
OdGePoint3d nearestOnSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    return a + (b - a) * t;
}

// Adds the snap points of one entity to out without judging their distance. Intersections are
// missing here because they need pairs of entities; gcedOsnap adds them. The pick serves the
// nearest mode, the last point the perpendicular one.
void candidates(const PickGeometry& g, int bits, const OdGePoint3d& pick, const OdGePoint3d& last,
                std::vector<OdGePoint3d>& out)
{
    if (bits & kEnd) out.insert(out.end(), g.ends.begin(), g.ends.end());
    if (bits & kMid) {
        for (const auto& [a, b] : g.segments) out.push_back(a + (b - a) * 0.5);
        // A full circle has no middle and is left out.
        for (const PickArc& a : g.arcs)
            if (a.sweep < Oda2PI - 1e-12) out.push_back(a.at(0.5));
    }
    if (bits & kCen)
        for (const PickArc& a : g.arcs) out.push_back(a.center);
    if (bits & kQua)
        for (const PickArc& a : g.arcs)
            for (int q = 0; q < 4; ++q) {
                // The four directions follow the x and y axes, not the start of the arc: q = 1
                // gives (0,1,0). Those outside the sweep are dropped.
                OdGeVector3d v(std::cos(q * OdaPI / 2), std::sin(q * OdaPI / 2), 0);
                double t;
                if (angleOnArc(a, v, t)) out.push_back(a.center + v * a.radius);
            }
    if (bits & kNod) out.insert(out.end(), g.nodes.begin(), g.nodes.end());
    if (bits & kIns) out.insert(out.end(), g.inserts.begin(), g.inserts.end());
    if (bits & kNea) {
        for (const auto& [a, b] : g.segments) out.push_back(nearestOnSegment(pick, a, b));
        for (const PickArc& a : g.arcs) {
            OdGeVector3d v = OdGePoint3d(pick.x, pick.y, a.center.z) - a.center;
            // Removes the part along the normal, leaving a direction in the plane of the arc. At
            // the centre itself nothing remains, hence the zero-length test before normalizing.
            v -= a.normal * v.dotProduct(a.normal);
            double t;
            if (!v.isZeroLength() && angleOnArc(a, v, t)) out.push_back(a.center + v.normal() * a.radius);
            // The ends are added unconditionally, so a pick facing the open side of an arc still
            // has a nearest point; the caller keeps the closest candidate.
            out.push_back(a.at(0));
            out.push_back(a.at(1));
        }
        out.insert(out.end(), g.nodes.begin(), g.nodes.end());
    }
    if (bits & kPer) {
        for (const auto& [a, b] : g.segments) {
            double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            if (l2 <= 0) continue;
            double t = ((last.x - a.x) * dx + (last.y - a.y) * dy) / l2;
            // Not clamped, unlike the nearest mode: a foot beyond the segment is not perpendicular
            // to it. On (0,0)-(10,0), last point (4,7) gives t = 0.4 and (4,0), while (12,7) gives
            // 1.2 and no candidate.
            if (t >= -1e-12 && t <= 1 + 1e-12) out.push_back(a + (b - a) * t);
        }
        for (const PickArc& a : g.arcs) {
            OdGeVector3d v = OdGePoint3d(last.x, last.y, a.center.z) - a.center;
            double t;
            if (v.isZeroLength()) continue;
            // A line from the last point through the centre meets the circle on both sides, so
            // both points are offered if the arc covers them.
            for (double s : {1.0, -1.0}) {
                OdGeVector3d w = v.normal() * s;
                if (angleOnArc(a, w, t)) out.push_back(a.center + w * a.radius);
            }
        }
    }
}

// Solves for the fractions t on a-b and u on c-d in plan. For (0,0)-(4,4) and (0,4)-(4,0), den is
// -32 and both fractions are 0.5, giving (2,2). The z of the result comes from a-b alone.
bool segIntersect(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d,
                  OdGePoint3d& r)
{
    double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    double den = rx * sy - ry * sx;
    // Parallel segments, including overlapping ones, have no single crossing and are refused
    // before the division.
    if (std::fabs(den) < 1e-15) return false;
    double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den, u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    // The small tolerance lets segments that merely touch at an end count as crossing.
    if (t < -1e-9 || t > 1 + 1e-9 || u < -1e-9 || u > 1 + 1e-9) return false;
    r = a + (b - a) * t;
    return true;
}

} // namespace

double gchPickRadius()
{
    int box = gch::sysVarInt("PICKBOX");
    return pixelsToUnits(box > 0 ? box : 3);
}

// Returns a null id for a null point or when nothing lies within the pick radius.
OdDbObjectId gchPickEntity(const double* pt)
{
    if (!pt) return OdDbObjectId();
    OdGePoint3d p(pt[0], pt[1], pt[2]);
    double r = gchPickRadius();
    OdGeVector3d d(r, r, 0);
    return nearestOf(gch::detail::selectableEntitiesNear(p - d, p + d), p, r);
}

int gcedEntSel(const char* prompt, ads_name ent, double* pt)
{
    if (!ent) return RTERROR;
    OdDbObjectId id;
    double p[3] = {0, 0, 0};
    PickResult r = readPick(prompt ? prompt : "\nSelect object: ", id, p);
    int st = pickStatus(r);
    // ent and pt are written only on success; on a miss, cancel or keyword the caller's values
    // stay.
    if (st == RTNORM) {
        gchIdToName(id, ent);
        if (pt) std::copy(p, p + 3, pt);
    }
    return st;
}

int gcedNEntSelP(const char* prompt, ads_name ent, double* pt, int pickflag, double xform[4][4], resbuf** refstkres)
{
    if (!ent) return RTERROR;
    if (refstkres) *refstkres = nullptr;
    OdDbObjectId id;
    double p[3] = {0, 0, 0};
    PickResult r;
    // With pickflag set, pt is input and no prompt appears; otherwise pt is only an output.
    if (pickflag && pt) {
        std::copy(pt, pt + 3, p);
        id = gchPickEntity(p);
        r = id.isNull() ? PickResult::kMiss : PickResult::kEntity;
    } else {
        r = readPick(prompt ? prompt : "\nSelect object: ", id, p);
    }
    int st = pickStatus(r);
    if (st != RTNORM) return st;
    OdGeMatrix3d toWorld;
    std::vector<OdDbObjectId> refs;
    OdGePoint3d wp(p[0], p[1], p[2]);
    double radius = gchPickRadius();
    // Into the blocks: the attributes of an insert first, then its block's entities.
    for (int depth = 0; depth < 64; ++depth) {
        OdDbObjectPointer<OdDbBlockReference> ref(id, OdDb::kForRead);
        // The descent stops at the first entity that does not open as a block reference, which is
        // the usual way out for a plain entity.
        if (!ref.object()) break;
        OdDbObjectId inner = nearestOf(ref->attributeIds(), wp, radius);
        if (!inner.isNull()) {
            // An attribute belongs to the insert and not to its block's contents, so the insert
            // joins refs but its transform is not added to toWorld.
            refs.insert(refs.begin(), id);
            id = inner;
            break;
        }
        OdGeMatrix3d m = toWorld * ref->blockTransform();
        // The block's entities are stored in block coordinates, so the pick is brought into them
        // instead of transforming each entity.
        OdGePoint3d local = m.inverse() * wp;
        double scale = m.scale();
        OdDbObjectPointer<OdDbBlockTableRecord> btr(ref->blockTableRecord(), OdDb::kForRead);
        if (!btr.object()) break;
        std::vector<OdDbObjectId> ids;
        for (const OdDbObjectId& e : btr->m_entities)
            if (e.isValid() && !e.isErased()) ids.push_back(e);
        // The radius has to shrink with the scale to cover the same area in the drawing: at scale
        // 2, a radius of 3 becomes 1.5 inside the block.
        inner = nearestOf(ids, local, scale > 0 ? radius / scale : radius);
        if (inner.isNull()) break;
        // Nothing is committed before an inner entity is found, so a fruitless search leaves the
        // insert itself as the answer with its matching transform. The old id must be stored
        // before it is overwritten; inserting at the front keeps the innermost insert first.
        refs.insert(refs.begin(), id);
        toWorld = m;
        id = inner;
    }
    gchIdToName(id, ent);
    if (pt) std::copy(p, p + 3, pt);
    if (xform)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) xform[i][j] = toWorld(i, j);
    // For an entity outside any block the output stays null. Otherwise the caller receives the
    // chain and owns it.
    if (refstkres && !refs.empty()) {
        OdRbList stack;
        for (const OdDbObjectId& r2 : refs) {
            resbuf* rb = odutNewRb(RTENAME);
            gchIdToName(r2, rb->resval.rlname);
            stack.append(rb);
        }
        *refstkres = stack.release();
    }
    return RTNORM;
}

int gcedOsnap(const double* pt, const char* mode, double* result)
{
    if (!pt || !mode || !result) return RTERROR;
    int bits = snapBits(mode);
    if (bits < 0) return RTERROR;
    OdGePoint3d pick(pt[0], pt[1], pt[2]);
    // None overrides the other modes in the list and returns the point unchanged.
    if (bits & kNon) {
        std::copy(pt, pt + 3, result);
        return RTNORM;
    }
    double last[3];
    gch::sysVarPoint("LASTPOINT", last);
    OdGePoint3d lp(last[0], last[1], last[2]);
    double ap = apertureRadius();
    std::vector<OdGePoint3d> cands;
    std::vector<PickGeometry> near;
    OdGeVector3d reach(ap, ap, 0);
    for (const OdDbObjectId& id : gch::detail::selectableEntitiesNear(pick - reach, pick + reach)) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (!e.object() || gch::detail::planDistanceAtLeast(e.object(), pick) > ap) continue;
        PickGeometry g = gch::detail::pickGeometry(e.object());
        // Only the entity has to lie within the aperture, not its snap points: picking a long line
        // near one end can still give its distant midpoint.
        if (gch::detail::planDistance(g, pick) > ap) continue;
        candidates(g, bits, pick, lp, cands);
        // Moved only after candidates has read it; the geometry is kept because crossings are
        // searched between entities once all are gathered.
        if (bits & kInt) near.push_back(std::move(g));
    }
    if (bits & kInt) {
        std::vector<std::pair<OdGePoint3d, OdGePoint3d>> segs;
        for (const PickGeometry& g : near)
            for (const auto& s : g.outline())
                if (std::min(plan(s.first, pick), plan(s.second, pick)) <= ap ||
                    plan(nearestOnSegment(pick, s.first, s.second), pick) <= ap)
                    segs.push_back(s);
        // Each pair is tried once, including pairs from the same outline. The filter above keeps
        // this quadratic step to pieces near the pick.
        for (size_t i = 0; i < segs.size(); ++i)
            for (size_t j = i + 1; j < segs.size(); ++j) {
                OdGePoint3d r;
                // Neighbouring pieces of one outline meet at their shared end: that is no crossing.
                if (segs[i].second.isEqualTo(segs[j].first) || segs[i].first.isEqualTo(segs[j].second)) continue;
                if (segIntersect(segs[i].first, segs[i].second, segs[j].first, segs[j].second, r)) cands.push_back(r);
            }
    }
    const OdGePoint3d* best = nullptr;
    double bestD = 1e300;
    for (const OdGePoint3d& c : cands) {
        double d = plan(c, pick);
        // The strict comparison keeps the earlier of equally distant candidates. best points into
        // cands, which must not grow from here on.
        if (d < bestD) {
            bestD = d;
            best = &c;
        }
    }
    if (!best) return RTERROR;
    result[0] = best->x, result[1] = best->y, result[2] = best->z;
    return RTNORM;
}

namespace {

// "_END" and the like at a point prompt: the next answer is the point the snap works from.
bool snapHook(const HostInput& in, double out[3])
{
    // Returning false means the text is not taken as a snap answer. Lists with a comma are refused
    // too, so only a single mode is accepted at a point prompt.
    if (in.kind != HostInput::kText) return false;
    int bits = snapBits(in.text.c_str());
    if (bits <= 0 || in.text.find(',') != std::string::npos) return false;
    HostInput p = gch::nextInput("of ");
    double q[3];
    if (!answerPoint(p, q)) return false;
    if (gcedOsnap(q, in.text.c_str(), out) != RTNORM) {
        gch::hostWrite("\nNo snap point found for the specified point.");
        return false;
    }
    return true;
}

} // namespace

void gchInstallObjectSnaps() { gch::setPointInputHook(snapHook); }

namespace {

// Installs the hook and registers APERTURE from a constructor, so no explicit start-up call is
// needed. The initial 10 agrees with the fallback in apertureRadius.
struct SnapInstaller {
    SnapInstaller()
    {
        gchInstallObjectSnaps();
        gch::SysVarDef ap{"APERTURE", RTSHORT, "", {10, 0, 0}, false, gch::SysVarStorage::kProcess, 1, 50};
        gch::registerSysVar(ap);
    }
};
// Runs during static initialization, in no fixed order against statics of other files, so the hook
// and the variable registry must already be usable then.
const SnapInstaller gSnapInstaller;

} // namespace
