/*
 * Joins separately drawn walls by rewriting the LINEs of their faces where they meet. For the
 * three joint commands, runJointCommand builds one object for the mode, selectJointLines sorts the
 * picked lines into the most nearly parallel pair and the rest, and a solver reads them again
 * through readJoint, works out new ends in memory and writes them back. Selection has to run
 * first, because the solvers know the lines only by the entity names it stores. The wall-end
 * command stands apart: it picks two lines itself and uses the same line record without the class.
 */
#include "walls/cuts/wall_joints.h"

#include <cmath>
#include <utility>

#include "common/geom.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"
#include "walls/faces/wall_faces.h"

namespace {

// A name of two zeros means no entity; readJoint ends its list at the first such name.
bool named(const ads_name e) { return e[0] != 0 || e[1] != 0; }

void copyName(ads_name to, const ads_name from)
{
    to[0] = from[0];
    to[1] = from[1];
}

// One wall LINE as read for a joint: its list with every application's xdata and the ends
// it will be written back with.
struct JointLine {
    ads_name name{0, 0};
    OdRbList list;
    GeomPoint start{}, end{};

    // Keeps the whole entity list, because write() and makeCopy() replace only the end points and
    // pass the rest on as read. False when the entity has no start or end point.
    bool read(const ads_name e, const resbuf* apps)
    {
        copyName(name, e);
        list.reset(gcdbEntGetX(e, apps));
        const resbuf* a = findResbufByCode(list.get(), 10);
        const resbuf* b = findResbufByCode(list.get(), 11);
        if (!a || !b) return false;
        start = a->resval.rpoint;
        end = b->resval.rpoint;
        return true;
    }
    void set(const GeomPoint& a, const GeomPoint& b)
    {
        // Copies first, since a and b may refer to this line's own ends: startNear calls
        // set(l.end, l.start), and without the copies both ends would become the old end.
        GeomPoint s = a;
        GeomPoint t = b;
        start = s;
        end = t;
    }
    // Ends changed with set() stay in memory until this puts them into the list and hands it to
    // the drawing.
    bool write()
    {
        setResbufPoint(list.get(), 10, start.data());
        setResbufPoint(list.get(), 11, end.data());
        return gcdbEntMod(list.get()) == RTNORM;
    }
    // A new LINE of the same groups and xdata, without the identity of this one.
    bool makeCopy(const GeomPoint& a, const GeomPoint& b) const
    {
        OdRbList copy = copyListWithoutIdentity(list.get());
        setResbufPoint(copy.get(), 10, a.data());
        setResbufPoint(copy.get(), 11, b.data());
        return gcdbEntMake(copy.get()) == RTNORM;
    }
};

// The host's line intersection: of the lines extended, or (segments) a point on both. The
// point takes the level of the first line.
bool crossing(const JointLine& p, const JointLine& q, bool segments, GeomPoint& out)
{
    // Segment mode needs the lines to meet where they are drawn; the other mode also gives corners
    // beyond their ends.
    const int found = segments ? intersectLines2d(p.start, p.end, q.start, q.end, out, gGeTol, 1)
                               : intersectInfiniteLines(p.start, p.end, q.start, q.end, out);
    if (!found) return false;
    out[2] = p.start[2];
    return true;
}

bool onLine(const GeomPoint& x, const JointLine& l) { return isPointOnSegment(x, l.start, l.end) != 0; }

GeomPoint nearer(const GeomPoint& ref, const GeomPoint& p, const GeomPoint& q)
{
    // Equal distances give q, here and in farther().
    return getDistance3d(ref, p) < getDistance3d(ref, q) ? p : q;
}
GeomPoint farther(const GeomPoint& ref, const GeomPoint& p, const GeomPoint& q)
{
    return getDistance3d(ref, p) > getDistance3d(ref, q) ? p : q;
}

// The line starts at the end of it nearer `ref` (turned round when needed).
void startNear(JointLine& l, const GeomPoint& ref)
{
    if (getDistance3d(ref, l.end) < getDistance3d(ref, l.start)) l.set(l.end, l.start);
}

// Cuts the gap between two points out of a line: it runs from its start to the cut point
// nearer its start, and a copy from its end to the one nearer its end. A piece that would have
// no length is not made (a face ending on the other wall keeps no stub there).
bool cutBetween(JointLine& l, const GeomPoint& c1, const GeomPoint& c2)
{
    GeomPoint start, end, toStart, toEnd;
    start = l.start;
    end = l.end;
    // With a line from 0 to 10 and cuts at 6 and 4, toStart is 4 and toEnd is 6 whatever order the
    // cuts come in; the copy then covers 10 to 6 and the line itself 0 to 4.
    toStart = nearer(start, c1, c2);
    toEnd = nearer(end, c1, c2);
    bool ok = getDistance3d(end, toEnd) < kWallTiny || l.makeCopy(end, toEnd);
    // Nothing remains on the start side, so the original is deleted and the copy, if one was made,
    // is all that stays.
    if (getDistance3d(start, toStart) < kWallTiny) return gcdbEntDel(l.name) == RTNORM && ok;
    l.set(start, toStart);
    return l.write() && ok;
}

struct ReadJoint {
    JointLine lines[4];
    int count = 0;
};

bool readJoint(const GESTINNESTO& j, ReadJoint& r)
{
    // This order fixes the places the solvers rely on: lines[0] and lines[1] are the parallel
    // pair, lines[2] and lines[3] the others.
    const int64_t* names[4] = {j.pairFirst, j.pairSecond, j.otherFirst, j.otherSecond};
    r.count = 0;
    for (const int64_t* n : names) {
        if (!named(n)) break;
        if (!r.lines[r.count].read(n, &j.xdataRequest)) return false;
        ++r.count;
    }
    // Three lines are enough only for a T against a single face; the corner and crossing solvers
    // ask for four themselves.
    return r.count >= 3;
}

} // namespace

GESTINNESTO::GESTINNESTO(int32_t jointMode) : mode(jointMode), xdataRequest{nullptr, 1001, {}}
{
    xdataRequest.resval.rstring = const_cast<char*>("*");
}

// Filters the picked entities down to wall LINEs, then finds the pair by comparing directions. Old
// names are cleared first, so a failed run leaves none from an earlier one.
bool GESTINNESTO::selectJointLines()
{
    degenerate_.clear();
    pairFirst[0] = pairFirst[1] = pairSecond[0] = pairSecond[1] = 0;
    otherFirst[0] = otherFirst[1] = otherSecond[0] = otherSecond[1] = 0;
    ads_name ss;
    if (gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != RTNORM) return false;
    struct Picked {
        ads_name name;
        double dir[2];
    };
    std::vector<Picked> lines;
    bool levelKnown = false;
    double level = 0.0;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM) continue;
        // A working copy: only the first accepted line passes its level on to `level`, and later
        // lines are checked against that.
        double l = level;
        if (!checkWallEntity(e, "LINE", false, l, levelKnown, false)) continue;
        GeomPoint a, b;
        OdRbList list(gcdbEntGet(e));
        const resbuf* p = findResbufByCode(list.get(), 10);
        const resbuf* q = findResbufByCode(list.get(), 11);
        if (!p || !q) continue;
        a = p->resval.rpoint;
        b = q->resval.rpoint;
        const double len = getDistance3d(a, b);
        // A line without length has no direction and would make the division below fail. It is set
        // aside before it can fix the level or count as a joint line.
        if (len < kWallTiny) {
            degenerate_.push_back({e[0], e[1]});
            continue;
        }
        if (!levelKnown) level = l;
        levelKnown = true;
        Picked k;
        copyName(k.name, e);
        k.dir[0] = (b[0] - a[0]) / len;
        k.dir[1] = (b[1] - a[1]) / len;
        lines.push_back(k);
    }
    // Freed before the count checks, so the returns below need no cleanup.
    gcedSSFree(ss);
    const long count = static_cast<long>(lines.size());
    if (count >= 5) {
        gcutPrintf(kMsgTooManyJointLines, count);
        return false;
    }
    if (count < (mode == kTee ? 3 : 4)) {
        gcutPrintf(kMsgTooFewJointLines, count);
        return false;
    }
    int bi = -1, bj = -1;
    double best = 0.0;
    for (int i = 0; i < count; ++i)
        for (int k = i + 1; k < count; ++k) {
            // Absolute cosine of the angle in plan, so the drawing direction does not matter:
            // (1,0) with (-1,0) gives 1, (1,0) with (0,1) gives 0. On an exact tie the pair found
            // first stays.
            const double c = std::fabs(lines[i].dir[0] * lines[k].dir[0] + lines[i].dir[1] * lines[k].dir[1]);
            if (c > best) best = c, bi = i, bj = k;
        }
    // Reached when every product is 0, for instance with lines that run straight up and have the
    // plan direction (0,0).
    if (bi < 0) {
        gcutPrintf(kMsgJointLinesError);
        return false;
    }
    copyName(pairFirst, lines[bi].name);
    copyName(pairSecond, lines[bj].name);
    int64_t* others[2] = {otherFirst, otherSecond};
    int o = 0;
    // At most four lines got here, so at most two are left for the two places. With three,
    // otherSecond stays zero.
    for (int i = 0; i < count; ++i)
        if (i != bi && i != bj) copyName(others[o++], lines[i].name);
    return true;
}

void GESTINNESTO::eraseDegenerateLines()
{
    for (const auto& d : degenerate_) {
        ads_name e{d[0], d[1]};
        gcdbEntDel(e);
    }
    degenerate_.clear();
}

// Example: faces y=0 and y=1 run right to x=10, faces x=0 and x=1 run up to y=10. All four first
// start at their farthest corner, which is (0,0) for y=0 and x=0, (0,1) for y=1 and (1,0) for x=1.
// Of the crossings only (1,1) is not the start of a face, so y=1 and x=1 are shortened to it.
bool GESTINNESTO::solveCornerJoint()
{
    ReadJoint r;
    if (!readJoint(*this, r) || r.count != 4) return false;
    JointLine* a[2] = {&r.lines[0], &r.lines[1]};
    JointLine* b[2] = {&r.lines[2], &r.lines[3]};
    GeomPoint x[2][2];
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
            if (!crossing(*a[i], *b[k], false, x[i][k])) return false;
    // Each line first runs from its far end to the farther of its two corners.
    auto toFarCorner = [](JointLine& l, const GeomPoint& c1, const GeomPoint& c2) {
        // The end farther from the middle of the two corners is the one that stays; the other end
        // is moved.
        const GeomPoint mid = getMidpoint(c1, c2);
        const GeomPoint far = farther(mid, l.start, l.end);
        l.set(farther(far, c1, c2), far);
    };
    for (int i = 0; i < 2; ++i) toFarCorner(*a[i], x[i][0], x[i][1]);
    for (int k = 0; k < 2; ++k) toFarCorner(*b[k], x[0][k], x[1][k]);
    // The inner faces cross short of those corners: they start at their crossing instead.
    JointLine *innerA = nullptr, *innerB = nullptr;
    GeomPoint inner;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            GeomPoint p;
            if (!crossing(*a[i], *b[k], true, p)) continue;
            // A crossing at the start of either face is a corner already made by the step above,
            // not the inner one.
            if (arePointsCoincident(p, a[i]->start, 1) || arePointsCoincident(p, b[k]->start, 1)) continue;
            innerA = a[i];
            innerB = b[k];
            inner = p;
        }
    if (innerA) {
        innerA->set(inner, innerA->end);
        innerB->set(inner, innerB->end);
    }
    bool ok = true;
    // write() stands before `&& ok`, so a failure on one line does not keep the next from being
    // written.
    for (JointLine& l : r.lines) ok = l.write() && ok;
    return ok;
}

// Opens both walls where they cross: every face loses the stretch between its two crossings, so
// four lines become up to eight.
bool GESTINNESTO::solveCrossJoint()
{
    ReadJoint r;
    if (!readJoint(*this, r) || r.count != 4) return false;
    // All four crossings are taken before any cut, because cutBetween shortens the line in memory
    // and a later segment test could miss. If one is absent, nothing has been changed yet.
    GeomPoint x[2][2];
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
            if (!crossing(r.lines[i], r.lines[2 + k], true, x[i][k])) return false;
    bool ok = true;
    for (int i = 0; i < 2; ++i) ok = cutBetween(r.lines[i], x[i][0], x[i][1]) && ok;
    for (int k = 0; k < 2; ++k) ok = cutBetween(r.lines[2 + k], x[0][k], x[1][k]) && ok;
    return ok;
}

// Ends one wall against another: a1 and a2 are the faces of the ending wall, c and d those of the
// wall it meets, with d null when only three lines were picked.
bool GESTINNESTO::solveTeeJoint()
{
    ReadJoint r;
    if (!readJoint(*this, r)) return false;
    JointLine* a1 = &r.lines[0];
    JointLine* a2 = &r.lines[1];
    JointLine* c = &r.lines[2];
    JointLine* d = r.count == 4 ? &r.lines[3] : nullptr;
    if (d) {
        // Which pair is the wall that ends against the other?
        GeomPoint p[4];
        if (!crossing(*a1, *c, false, p[0]) || !crossing(*a2, *c, false, p[1]) || !crossing(*a1, *d, false, p[2]) ||
            !crossing(*a2, *d, false, p[3]))
            return false;
        // `t` holds when all crossings lie on c and d, so the pair is the ending wall; `u` holds
        // when they lie on the pair, and the roles are swapped. If both hold, the swap wins.
        const bool t = onLine(p[0], *c) && onLine(p[1], *c) && onLine(p[2], *d) && onLine(p[3], *d);
        const bool u = onLine(p[0], *a1) && onLine(p[1], *a2) && onLine(p[2], *a1) && onLine(p[3], *a2);
        if (u) {
            std::swap(a1, c);
            std::swap(a2, d);
        } else if (!t) {
            return false;
        }
    }
    GeomPoint b, dd;
    // Computed again because the swap may have changed which lines a1, a2 and c are.
    if (!crossing(*a1, *c, false, b) || !crossing(*a2, *c, false, dd)) return false;
    if (!onLine(b, *c) || !onLine(dd, *c)) return false;
    JointLine* cut = c;
    GeomPoint cut1 = b;
    GeomPoint cut2 = dd;
    if (d) {
        GeomPoint e1, e2, m;
        if (!crossing(*a1, *d, false, e1) || !crossing(*a2, *d, false, e2)) return false;
        m = getMidpoint(b, e1);
        // Both faces are turned to start at the joint, since the distances below and the final
        // set() take `end` as the far end.
        startNear(*a1, m);
        startNear(*a2, m);
        // The face to open is the one nearer the ending wall. With c at y=0, d at y=1 and a far
        // end at y=10, the distances are 10 and 9, so d is cut.
        const bool dNear = getDistance3d(b, a1->end) > getDistance3d(e1, a1->end) &&
                           getDistance3d(dd, a2->end) > getDistance3d(e2, a2->end);
        if (dNear) {
            cut = d;
            cut1 = e1;
            cut2 = e2;
        }
    } else {
        startNear(*a1, b);
        startNear(*a2, dd);
    }
    a1->set(cut1, a1->end);
    a2->set(cut2, a2->end);
    const bool ok = a1->write() && a2->write();
    // Only the near face is opened between the two ends; the far face of that wall stays whole.
    return cutBetween(*cut, cut1, cut2) && ok;
}

void runJointCommand(int32_t mode)
{
    GESTINNESTO joint(mode);
    if (!joint.selectJointLines()) return;
    const bool made = mode == GESTINNESTO::kCorner ? joint.solveCornerJoint()
                      : mode == GESTINNESTO::kTee  ? joint.solveTeeJoint()
                                                   : joint.solveCrossJoint();
    // Zero-length lines are kept when the joint failed.
    if (made) joint.eraseDegenerateLines();
}

void cmdANGOLO() { runJointCommand(GESTINNESTO::kCorner); }
void cmdT() { runJointCommand(GESTINNESTO::kTee); }
void cmdCROCE() { runJointCommand(GESTINNESTO::kCross); }

namespace {

// A wall LINE picked at the prompt, at `level` when levelCheck; false on cancel or error.
// The first line, when given, cannot be picked again.
bool pickCapLine(const char* prompt, ads_name e, double* pt, double& level, bool levelCheck,
                 const int64_t* first = nullptr)
{
    // Asks again after a repeated line, an entity that is no suitable wall LINE, or an RTERROR
    // with ERRNO at 7; other results end the pick.
    for (;;) {
        const int rc = gcedEntSel(prompt, e, pt);
        if (rc == RTNORM) {
            if (first && e[0] == first[0] && e[1] == first[1]) {
                gcutPrintf(kMsgCapSameLine);
                continue;
            }
            if (checkWallEntity(e, "LINE", true, level, levelCheck, false)) return true;
            continue;
        }
        if (rc == RTERROR && sysVarInt("ERRNO") == 7) continue;
        return false;
    }
}

} // namespace

// Closes a wall end square to the first line. Example: first line (0,0)-(10,0) picked near its
// right end, second (0,1)-(8,1). Then p is (10,0), q is (10,1), the second line is stretched to
// (10,1) and a cap is drawn from p to q. The first line is not changed.
void cmdCTESTA()
{
    ads_name first, second;
    GeomPoint pick{0, 0, 0}, pick2{0, 0, 0};
    double level = 0.0;
    if (!pickCapLine(kMsgCapFirstLine, first, pick.data(), level, false)) return;
    if (!pickCapLine(kMsgCapSecondLine, second, pick2.data(), level, true, first)) return;
    resbuf apps{nullptr, 1001, {}};
    apps.resval.rstring = const_cast<char*>("*");
    JointLine l1, l2;
    if (!l1.read(first, &apps) || !l2.read(second, &apps)) return;
    GeomPoint p, towards, q;
    p = getDistance2d(pick, l1.start) <= getDistance2d(pick, l1.end) ? l1.start : l1.end;
    // The length 10 only gives a direction, as the intersection treats both lines as endless.
    towards = getPolarPoint(p, getAngle2d(l1.start, l1.end) + gPi / 2.0, 10.0);
    // Fails when the second line runs at right angles to the first, being then parallel to the
    // cap.
    if (!intersectInfiniteLines(p, towards, l2.start, l2.end, q)) {
        gcutPrintf(kMsgCapNotOrthogonal);
        return;
    }
    q[2] = l2.start[2];
    // The end nearer q moves there, which lengthens or trims the line.
    if (getDistance3d(l2.start, q) < getDistance3d(l2.end, q))
        l2.set(q, l2.end);
    else
        l2.set(l2.start, q);
    // The cap is a copy of the second line, so it takes that line's layer and xdata; it is drawn
    // only if the line itself could be updated.
    if (l2.write()) l2.makeCopy(p, q);
}
