/*
 * Corrects a drawing in two ways: it moves functional lines, wall lines and arcs, and parametric
 * objects to the level given by their storey layer name, and it merges lines or arcs that overlap.
 * cmdEDFAUDIT turns the dialog's boxes into a bit mask and runs the chosen checks, levels before
 * overlaps for each kind, so that the merging meets entities already on their level. The overlap
 * checks copy entities into records, group those that could touch, and keep drawing and records in
 * step at each merge. The counts gathered on the way are reported at the end, also after a user
 * break.
 */
#include "projectdata/audit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/layerutil.h"
#include "common/textline.h"
#include "projectdata/storey_layers.h"
#include "projectdata/wallutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/audit_dialog.h"

namespace {

struct CheckBit {
    int id, bit;
};
// One table serves both directions: OnInitDialog ticks the boxes from the mask and OnOK builds the
// mask from the boxes, so a new check needs its row only here.
const CheckBit kChecks[] = {{CDlgAudit::IDC_WALL_LEVEL, kAuditWallLevel},
                            {CDlgAudit::IDC_WALL_OVERLAP, kAuditWallOverlap},
                            {CDlgAudit::IDC_FUNCTIONAL_LEVEL, kAuditFunctionalLevel},
                            {CDlgAudit::IDC_FUNCTIONAL_OVERLAP, kAuditFunctionalOverlap},
                            {CDlgAudit::IDC_OBJECT_LEVEL, kAuditObjectLevel}};

// Follows "EDFX" in the layer name: the level check uses the two as a prefix, the overlap check as
// the pattern "EDFX2DLFUN$*".
const char* const kFunctionalBase = "2DLFUN";

// An entity list read with all applications' xdata, released at the end of the scope.
struct EntityList : OdRbList {
    explicit EntityList(const ads_name ent) : OdRbList(withAllXdata(ent)) {}
    // Gives "" when there is no layer group, so callers need no null test. The pointer leads into
    // the list and must not outlive it.
    const char* layer() const
    {
        const resbuf* l = findResbufByCode(get(), 8);
        return l && l->resval.rstring ? l->resval.rstring : "";
    }

private:
    static resbuf* withAllXdata(const ads_name ent)
    {
        resbuf apps{};
        apps.restype = 1001;
        apps.resval.rstring = const_cast<char*>("*");
        return gcdbEntGetX(ent, &apps);
    }
};

bool storeyLevel(const char* layer, double& level) { return parseStoreyLayerName(layer, level, nullptr) != 0; }

// Sets the z of the points of these groups to the level; true when one changed.
bool levelPoints(resbuf* list, std::initializer_list<int> codes, double level)
{
    // Changes only the list in memory: the caller must still pass it to gcdbEntMod. Missing groups
    // are skipped, x and y are kept, and a difference within kGeomEpsilon counts as no change, so
    // that correct entities are neither rewritten nor counted.
    bool changed = false;
    for (int code : codes)
        if (resbuf* p = findResbufByCode(list, code); p && std::fabs(p->resval.rpoint[2] - level) > kGeomEpsilon) {
            p->resval.rpoint[2] = level;
            changed = true;
        }
    return changed;
}

bool sameLevel(double a, double b) { return std::fabs(a - b) <= kGeomEpsilon; }

// An ads_name is an array of two values and cannot be assigned as a whole.
void copyName(ads_name to, const ads_name from)
{
    to[0] = from[0];
    to[1] = from[1];
}

// Progress of the pair checks: 0..100, starting again after 100.
class PairProgress {
public:
    explicit PairProgress(const char* label) { gcedSetStatusBarProgressMeter(label, 0, 100); }
    // Done in the destructor so that the status bar comes back on every return path of the merge
    // functions, a user break included.
    ~PairProgress() { gcedRestoreStatusBar(); }
    void step()
    {
        gcedSetStatusBarProgressMeterPos(pos_);
        if (++pos_ > 100) pos_ = 0;
    }

private:
    int pos_ = 0;
};

// Groups of records that can touch: the same storey, direction and line (for lines), centre
// and radius (for arcs), found by sorting on rounded keys. Neighbouring cells are joined by
// merging runs whose keys differ by at most one step.
template <class Key>
std::vector<std::vector<std::size_t>> groupByKeys(const std::vector<Key>& keys)
{
    // Indexes are sorted instead of the keys, so that the groups refer to the caller's records by
    // position.
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Each key is compared only with the one before it, so runs can chain: line offsets of 0,
        // 8 and 16 times gTolerance form one group though the ends are not near each other. A
        // group is therefore only a set of candidates, and the merge functions test each pair
        // again.
        if (i == 0 || !keys[order[i - 1]].near(keys[order[i]]))
            groups.emplace_back();
        groups.back().push_back(order[i]);
    }
    return groups;
}

// The offset is the signed distance of the infinite line from the origin: a horizontal line at y =
// 3 has direction (1, 0) and offset 3. Sorting compares exactly, as std::sort needs a consistent
// order, while near() allows a tolerance on level and offset. Angles can be compared for equality
// because mergeLineRecords rounds them.
struct LineKey {
    double level, angle, offset;
    bool operator<(const LineKey& o) const
    {
        if (level != o.level) return level < o.level;
        if (angle != o.angle) return angle < o.angle;
        return offset < o.offset;
    }
    bool near(const LineKey& o) const
    {
        return sameLevel(level, o.level) && angle == o.angle && std::fabs(offset - o.offset) < 10.0 * gTolerance;
    }
};

struct ArcKey {
    double level, x, y, radius;
    bool operator<(const ArcKey& o) const
    {
        if (level != o.level) return level < o.level;
        if (x != o.x) return x < o.x;
        if (y != o.y) return y < o.y;
        return radius < o.radius;
    }
    // The radius is left out, so concentric arcs of different radius may share a group;
    // mergeOverlappingArcs tells them apart.
    bool near(const ArcKey& o) const
    {
        return sameLevel(level, o.level) && std::fabs(x - o.x) <= gTolerance && std::fabs(y - o.y) <= gTolerance;
    }
};

// Reads the entity afresh and changes only its two end points, so its other groups go back as they
// were. False when a point is missing or the drawing refuses the change.
bool rewriteLine(const ads_name ent, const GeomPoint& start, const GeomPoint& end)
{
    EntityList l(ent);
    resbuf* s = findResbufByCode(l.get(), 10);
    resbuf* e = findResbufByCode(l.get(), 11);
    if (!s || !e) return false;
    copyPoint(s->resval.rpoint, start);
    copyPoint(e->resval.rpoint, end);
    return gcdbEntMod(l.get()) == RTNORM;
}

// The level comes from the layer name, not from the z of the points. False for a layer that names
// no storey; r may then be partly filled and must be dropped.
bool readLineRecord(const ads_name ent, AuditLine& r)
{
    EntityList l(ent);
    const resbuf* s = findResbufByCode(l.get(), 10);
    const resbuf* e = findResbufByCode(l.get(), 11);
    if (!s || !e || !storeyLevel(l.layer(), r.level)) return false;
    copyPoint(r.start, s->resval.rpoint);
    copyPoint(r.end, e->resval.rpoint);
    copyName(r.ent, ent);
    return true;
}

bool readArcRecord(const ads_name ent, AuditArc& r)
{
    EntityList l(ent);
    if (!storeyLevel(l.layer(), r.level)) return false;
    if (!readArcEntity(ent, &r.arc)) return false;
    copyName(r.ent, ent);
    return true;
}

// Owns a selection set and frees it at the end of the scope; copying is barred because two owners
// would free the same set. Whoever fills ss must also set valid: without it size() gives 0 and
// nothing is freed.
class Selection {
public:
    Selection() = default;
    ~Selection()
    {
        if (valid) gcedSSFree(ss);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    int32_t size() const
    {
        int32_t n = 0;
        if (valid) gcedSSLength(ss, &n);
        return n;
    }
    bool name(int32_t i, ads_name e) const { return gcedSSName(ss, i, e) == RTNORM; }
    ads_name ss{};
    bool valid = false;
};

// Wall lines and wall arcs share the wall counts, as the messages in report() speak of both
// together.
struct Counters {
    int functionalMoved = 0, functionalMerged = 0, wallMoved = 0, wallMerged = 0, objectsMoved = 0;
};

void report(const Counters& c)
{
    if (c.functionalMoved)
        gcutPrintf("\nCorrette %d linee funzionali che non erano sulla quota pavimento corretta", c.functionalMoved);
    if (c.functionalMerged) gcutPrintf("\nCorrette %d linee funzionali sovrapposte", c.functionalMerged);
    if (c.wallMoved)
        gcutPrintf("\nCorrette %d linee/archi muri che non erano sulla quota pavimento corretta", c.wallMoved);
    if (c.wallMerged) gcutPrintf("\nCorrette %d linee/archi muri sovrapposte", c.wallMerged);
    if (c.objectsMoved)
        gcutPrintf("\nCorretti %d oggetti parametrici che non erano sulla quota pavimento corretta", c.objectsMoved);
    if (!c.functionalMoved && !c.functionalMerged && !c.wallMoved && !c.wallMerged && !c.objectsMoved)
        gcutPrintf("\nNon sono stati rilevati errori");
}

// Each entity of the selection through `fix`, with the progress meter over `steps`; false on a
// user break.
template <class Fix>
bool fixEach(const Selection& s, const char* label, int steps, int& count, Fix fix)
{
    const int32_t n = s.size();
    // Returns before the meter is shown, as there would be nothing to restore.
    if (n == 0) return true;
    gcedSetStatusBarProgressMeter(label, 0, steps);
    // Entities per meter step, at least 1 to avoid dividing by zero: 100 entities in 20 steps give
    // 5, while 7 entities give 7 / 20 = 0, raised to 1.
    const int32_t per = std::max<int32_t>(1, n / steps);
    bool ok = true;
    for (int32_t i = 0; i < n; ++i) {
        gcedSetStatusBarProgressMeterPos(static_cast<int>(i / per));
        ads_name e;
        if (s.name(i, e) && fix(e)) ++count;
        // Asked after the entity is done and counted, so a break never leaves a correction out of
        // the report.
        if (gcedUsrBrk()) {
            ok = false;
            break;
        }
    }
    gcedRestoreStatusBar();
    return ok;
}

// Takes lines whatever their layer; the fix functions pick out their own by layer name.
void selectLines(Selection& s) { s.valid = selectAllOfType("LINE", false, s.ss) != 0; }

// The names are copied before the object is closed. When it cannot be opened the list is empty,
// and the wall checks then find no layer to work on.
std::vector<std::string> wallLayerList()
{
    std::vector<std::string> names;
    if (EDFX_LAYERMURI* l = openLayerMuriObject()) {
        names = l->list();
        l->close();
    }
    return names;
}

// Appends to out, so that several wall layers can be gathered in one list; their lines are then
// compared across layers too.
void collectLines(const std::string& pattern, bool excludeIdentified, std::vector<AuditLine>& out)
{
    Selection s;
    s.valid = selectAllOfTypeOnLayer("LINE", pattern, false, s.ss, excludeIdentified) != 0;
    for (int32_t i = 0, n = s.size(); i < n; ++i) {
        ads_name e;
        AuditLine r;
        if (s.name(i, e) && readLineRecord(e, r)) out.push_back(r);
    }
}

// A setting that cannot be read counts as off, which leaves the level checks on.
bool layerQpOn()
{
    int v = 0;
    return getSetupShort(kSetupEDFXLAYERQP, v) && v != 0;
}

} // namespace

CDlgAudit::CDlgAudit(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CDlgAudit::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const CheckBit& c : kChecks) CheckDlgButton(c.id, (m_mask & c.bit) ? 1 : 0);
    return TRUE;
}

void CDlgAudit::OnOK()
{
    // Rebuilt from the boxes alone, so bits set before the dialog opened do not survive. On Cancel
    // this is not reached and m_mask keeps its value.
    m_mask = 0;
    for (const CheckBit& c : kChecks)
        if (IsDlgButtonChecked(c.id)) m_mask += c.bit;
    CDialog::OnOK();
}

bool fixFunctionalLineLevel(const ads_name ent)
{
    EntityList l(ent);
    const std::string layer = l.layer();
    double level = 0.0;
    const std::string prefix = std::string("EDFX") + kFunctionalBase;
    if (!l || !startsWithNoCase(layer, prefix) || !storeyLevel(layer.c_str(), level)) return false;
    // False also means that the line was already on its level, so fixEach counts only real
    // corrections.
    if (!levelPoints(l.get(), {10, 11}, level)) return false;
    return gcdbEntMod(l.get()) == RTNORM;
}

bool fixWallEntityLevel(const std::vector<std::string>& wallLayers, const ads_name ent, bool isArc)
{
    EntityList l(ent);
    const std::string layer = l.layer();
    double level = 0.0;
    if (!l || !storeyLevel(layer.c_str(), level)) return false;
    const bool onWallLayer = std::any_of(wallLayers.begin(), wallLayers.end(), [&](const std::string& name) {
        return startsWithNoCase(layer, "EDFX" + name);
    });
    if (!onWallLayer) return false;
    // An arc has just its centre in group 10; a line has its two ends in 10 and 11.
    const bool changed = isArc ? levelPoints(l.get(), {10}, level) : levelPoints(l.get(), {10, 11}, level);
    return changed && gcdbEntMod(l.get()) == RTNORM;
}

// Joins b into a when both lie on one line and share a stretch. On success a spans both in the
// drawing and in its record, and b is erased and marked removed; on false neither has changed.
bool mergeOverlappingLines(AuditLine& a, AuditLine& b)
{
    if (!sameLevel(a.level, b.level)) return false;
    if (!areFourPointsCollinear(a.start, a.end, b.start, b.end, gTolerance)) return false;
    const std::array<GeomPoint, 2> pq = findFarthestPairOfFour(a.start, a.end, b.start, b.end);
    // Negative when the lines overlap: 0..10 and 6..15 span 15, and 15 - 10 - 9 = -4. Lines that
    // only touch, 0..10 and 10..15, give 0 and stay separate; a gap gives a positive value.
    const double overlap = getDistance3d(pq[0], pq[1]) - getDistance3d(a.start, a.end) - getDistance3d(b.start, b.end);
    if (!(overlap < -kGeomEpsilon)) return false;
    // The longer line is written before b is deleted, so a refused change loses nothing.
    if (!rewriteLine(a.ent, pq[0], pq[1])) return false;
    gcdbEntDel(b.ent);
    b.removed = true;
    // The record must follow the drawing, as a may be merged again with a later line.
    copyPoint(a.start, pq[0]);
    copyPoint(a.end, pq[1]);
    return true;
}

bool mergeOverlappingArcs(AuditArc& a, AuditArc& b)
{
    if (!sameLevel(a.level, b.level)) return false;
    if (!arePointsCoincident(a.arc.center, b.arc.center, 1)) return false;
    if (std::fabs(a.arc.radius - b.arc.radius) > kGeomEpsilon) return false;
    const double sweepA = getCcwSweep(a.arc.startAngle, a.arc.endAngle);
    // The middle of a is handed on as a point to join through, because two end angles alone do not
    // tell which way round the circle the arc runs.
    GeomPoint mid = getPolarPoint(a.arc.center, a.arc.startAngle + sweepA / 2.0, a.arc.radius);
    ArcRecord joined{};
    if (!joinArcsThroughPoint(mid, a.arc, b.arc, joined)) return false;
    const double sweepB = getCcwSweep(b.arc.startAngle, b.arc.endAngle);
    // The sweeps must add up to more than the joined arc: 0..90 and 60..150 degrees give 90 + 90 =
    // 180 against 150 and merge, while 0..90 and 90..150 give 150 against 150 and do not.
    if (!(sweepA + sweepB > getCcwSweep(joined.startAngle, joined.endAngle))) return false;
    EntityList l(a.ent);
    resbuf* s = findResbufByCode(l.get(), 50);
    resbuf* e = findResbufByCode(l.get(), 51);
    if (!s || !e) return false;
    // Groups 50 and 51 hold an arc's start and end angle; centre and radius stay those of a.
    s->resval.rreal = joined.startAngle;
    e->resval.rreal = joined.endAngle;
    if (gcdbEntMod(l.get()) != RTNORM) return false;
    gcdbEntDel(b.ent);
    b.removed = true;
    a.arc.startAngle = joined.startAngle;
    a.arc.endAngle = joined.endAngle;
    return true;
}

bool mergeLineRecords(std::vector<AuditLine>& lines, const char* label, int& merged)
{
    if (lines.empty()) return true;
    PairProgress progress(label);
    // Lines can only merge with lines of their storey on the same infinite line: those are
    // grouped by a sort, and each group is swept along its direction, so that every line meets
    // only the lines whose extent reaches it.
    std::vector<LineKey> keys;
    std::vector<double> from(lines.size()), to(lines.size());
    keys.reserve(lines.size());
    for (const AuditLine& l : lines) {
        double dx = l.end[0] - l.start[0], dy = l.end[1] - l.start[1];
        double len = std::hypot(dx, dy);
        // A line without length in plan has no direction; it is taken as horizontal to avoid
        // dividing by zero.
        if (len < kGeomEpsilon) {
            dx = 1.0;
            dy = 0.0;
            len = 1.0;
        }
        dx /= len;
        dy /= len;
        // Turns opposite directions into one, so that a line drawn from right to left gets the
        // same key as its copy drawn from left to right. Vertical lines are made to point up: (0,
        // -1) becomes (0, 1).
        if (dx < -kGeomEpsilon || (std::fabs(dx) <= kGeomEpsilon && dy < 0)) {
            dx = -dx;
            dy = -dy;
        }
        // Directions rounded to a micro-radian, so that one line's copies share a key.
        keys.push_back({l.level, std::round(std::atan2(dy, dx) * 1e6) / 1e6, dx * l.start[1] - dy * l.start[0]});
    }
    for (const std::vector<std::size_t>& group : groupByKeys(keys)) {
        const double angle = keys[group.front()].angle;
        const double ux = std::cos(angle), uy = std::sin(angle);
        // Position along the group's direction; it turns each line into an interval from[i]..to[i]
        // that can be compared as plain numbers.
        auto along = [&](const GeomPoint& p) { return p[0] * ux + p[1] * uy; };
        std::vector<std::size_t> order = group;
        for (std::size_t i : order) {
            from[i] = std::min(along(lines[i].start), along(lines[i].end));
            to[i] = std::max(along(lines[i].start), along(lines[i].end));
        }
        // In list order where they start together, so that the earlier record takes the later.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return from[a] < from[b] || (from[a] == from[b] && a < b);
        });
        // Of the lines swept so far, current is the one that reaches farthest. As starts only
        // grow, a line that begins beyond its end cannot overlap it.
        std::size_t current = order.front();
        progress.step();
        for (std::size_t k = 1; k < order.size(); ++k) {
            const std::size_t next = order[k];
            progress.step();
            if (from[next] < to[current] - kGeomEpsilon) {
                // The lower index is the one kept, whichever line starts first, so the result
                // follows list order and not position.
                AuditLine& a = lines[std::min(current, next)];
                AuditLine& b = lines[std::max(current, next)];
                const bool ok = mergeOverlappingLines(a, b);
                if (ok) {
                    ++merged;
                    const std::size_t kept = std::min(current, next);
                    // The interval grows with the merge: 0..10 and 6..15 become 0..15, so that a
                    // following line from 12 is still compared. The index that was dropped is not
                    // visited again, hence no test of removed here.
                    to[kept] = std::max(to[current], to[next]);
                    from[kept] = std::min(from[current], from[next]);
                    current = kept;
                }
                if (gcedUsrBrk()) return false;
                // After a merge current already covers both lines. Without one, the next line
                // takes over only if it reaches farther, as the line below decides.
                if (ok) continue;
            }
            if (to[next] > to[current]) current = next;
        }
    }
    return true;
}

bool mergeArcRecords(std::vector<AuditArc>& arcs, const char* label, int& merged)
{
    if (arcs.empty()) return true;
    PairProgress progress(label);
    std::vector<ArcKey> keys;
    keys.reserve(arcs.size());
    for (const AuditArc& a : arcs) keys.push_back({a.level, a.arc.center[0], a.arc.center[1], a.arc.radius});
    // Arcs of one circle are few: within a group every pair is compared, in list order, until
    // nothing merges any more.
    for (std::vector<std::size_t> group : groupByKeys(keys)) {
        // Grouping left the indexes in key order; list order makes the earlier arc take in the
        // later one.
        std::sort(group.begin(), group.end());
        // A merged arc may now reach one it missed before: with 0..30, 60..90 and 20..70 degrees,
        // the first takes the third and becomes 0..70, and only the next pass joins 60..90. The
        // loop ends because each further pass needs a merge, and each merge removes an arc.
        for (bool again = true; again;) {
            again = false;
            for (std::size_t i = 0; i < group.size(); ++i) {
                AuditArc& a = arcs[group[i]];
                if (a.removed) continue;
                progress.step();
                for (std::size_t j = i + 1; j < group.size(); ++j) {
                    AuditArc& b = arcs[group[j]];
                    if (b.removed) continue;
                    if (mergeOverlappingArcs(a, b)) {
                        ++merged;
                        again = true;
                    }
                    if (gcedUsrBrk()) return false;
                }
            }
        }
    }
    return true;
}

void cmdEDFAUDIT()
{
    int mask = kAuditAll;
    {
        // The inner block ends the resource scope and the dialog before the checks start; only the
        // mask is carried out of it.
        CResourceScope scope(auditResourceModule());
        CDlgAudit dlg;
        dlg.m_mask = mask;
        // Anything but OK leaves the drawing untouched.
        if (dlg.DoModal() != IDOK) return;
        mask = dlg.m_mask;
    }
    // With storey layer names switched off every layer reads as level 0: the level checks would
    // drop the whole drawing to z 0, so only the overlap checks run.
    if (layerQpOn()) mask &= ~(kAuditFunctionalLevel | kAuditWallLevel | kAuditObjectLevel);
    Counters c;
    // A user break ends the checks; what was corrected up to then is reported.
    auto run = [&]() -> bool {
        if (mask & kAuditFunctionalLevel) {
            Selection s;
            selectLines(s);
            if (!fixEach(s, "Quota pavimento linee funzionali", 20, c.functionalMoved,
                         [](const ads_name e) { return fixFunctionalLineLevel(e); }))
                return false;
        }
        if (mask & kAuditFunctionalOverlap) {
            std::vector<AuditLine> lines;
            collectLines(std::string("EDFX") + kFunctionalBase + "$*", false, lines);
            if (!mergeLineRecords(lines, "Linee funzionali sovrapposte", c.functionalMerged)) return false;
        }
        if (mask & kAuditWallLevel) {
            const std::vector<std::string> walls = wallLayerList();
            Selection lines;
            selectLines(lines);
            if (!fixEach(lines, "Quota pavimento linee muri", 20, c.wallMoved,
                         [&](const ads_name e) { return fixWallEntityLevel(walls, e, false); }))
                return false;
            // Arcs are a second pass with the same layer list, adding to the same count as the
            // lines.
            Selection arcs;
            arcs.valid = selectAllOfType("ARC", false, arcs.ss) != 0;
            if (!fixEach(arcs, "Quota pavimento archi muri", 20, c.wallMoved,
                         [&](const ads_name e) { return fixWallEntityLevel(walls, e, true); }))
                return false;
        }
        if (mask & kAuditWallOverlap) {
            // Read again here because this check can be ticked without the level check.
            const std::vector<std::string> walls = wallLayerList();
            std::vector<AuditLine> lines;
            for (const std::string& name : walls) collectLines("EDFX" + name + "$*", true, lines);
            if (!mergeLineRecords(lines, "Linee sovrapposte", c.wallMerged)) return false;
            std::vector<AuditArc> arcs;
            for (const std::string& name : walls) {
                Selection s;
                s.valid = selectAllOfTypeOnLayer("ARC", "EDFX" + name + "$*", false, s.ss, false) != 0;
                for (int32_t i = 0, n = s.size(); i < n; ++i) {
                    ads_name e;
                    AuditArc r;
                    if (s.name(i, e) && readArcRecord(e, r)) arcs.push_back(r);
                }
            }
            if (!mergeArcRecords(arcs, "Archi sovrapposti", c.wallMerged)) return false;
        }
        if (mask & kAuditObjectLevel) {
            Selection s;
            // Selects by attached data instead of entity type: anything that carries xdata of the
            // application kAppParametri. The list is needed only for the call and is released
            // right after it.
            resbuf* filter = odutBuildList(-3, 1001, kAppParametri, RTNONE);
            s.valid = gcedSSGet("X", nullptr, nullptr, filter, s.ss) == RTNORM;
            odutRelRb(filter);
            fixEach(s, "Quota pavimento oggetti", 50, c.objectsMoved, [](const ads_name e) {
                EntityList l(e);
                double level = 0.0;
                resbuf* at = findResbufByCode(l.get(), 10);
                if (!at || !storeyLevel(l.layer(), level)) return false;
                // The distance to move along z, with its sign: level 3.0 and an insertion z of 0.5
                // give 2.5 upwards.
                const double d = level - at->resval.rpoint[2];
                if (std::fabs(d) <= kGeomEpsilon) return false;
                const GeomPoint base{0, 0, 0}, to{0, 0, d};
                // The MOVE command shifts the whole object, where rewriting group 10 would change
                // just that point. The empty string ends the command's object selection, and the
                // two points give the displacement (0, 0, d).
                return gcedCommand(RTSTR, "_MOVE", RTENAME, e, RTSTR, "", RT3DPOINT, base.data(), RT3DPOINT, to.data(), RTNONE) ==
                       RTNORM;
            });
        }
        return true;
    };
    // The result is not needed, since the report follows in either case.
    run();
    report(c);
}
