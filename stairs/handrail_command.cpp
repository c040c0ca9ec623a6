/*
 * Puts a handrail along one side of a picked stair. The dialog fills a record with the options,
 * the stair is read into two side profiles (tread edges with vertical steps between them), and the
 * side nearest the pick becomes a path of pieces with bottom levels and band heights. The path
 * stays a full-height panel or is turned into a thin rail, with bars below it if asked. The stages
 * share that record and overwrite fields that later ones read, so their order in the command
 * function matters. CCorrimano then offsets the path and writes the block, which is inserted at
 * the path's start.
 */
#include "stairs/handrail_command.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_regen.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_layers.h"
#include "projectdata/storey_stairs.h"
#include "resources/handrail_ramp_dialogs.h"
#include "stairs/handrail_band.h"
#include "stairs/stair_model.h"
#include "stairs/stair_record.h"

namespace {

namespace items {
inline constexpr int kBandLayer = 137, kType = 138, kBarSides = 139, kPosition = 140, kWidth = 141, kHeight = 142,
                     kMaxTread = 143, kThickness = 144, kBarSpacing = 145, kBarRadius = 146, kBarDrop = 147,
                     kBarLayer = 148, kBaseLayer = 149;
}

constexpr int kHandrailIfcClass = 18;
constexpr const char* kHandrailIfcName = "Corrimano";

constexpr const char* kPromptStair = "\nSelezionare la scala sul lato inserimento corrimano:";
constexpr const char* kPromptStart = "\nPunto di partenza del corrimano o Invio per lato completo:";
constexpr const char* kPromptEnd = "\nPunto finale del corrimano:";
constexpr const char* kMsgNotStair = "\nEntità selezionata non è una scala";
constexpr const char* kMsgNoSides = "\nNon riesco ad individuare i lati della scala";
constexpr const char* kMsgOffSide = "\nI punti selezionati non sono su un lato di una scala";
constexpr const char* kMsgNoPath = "\nErrore nel calcolo del corrimano";
constexpr const char* kMsgCannotOffset =
    "\nIl corrimano non può seguire questo lato (il percorso torna su se stesso): nessun corrimano creato";
constexpr const char* kMsgNoBarPlane =
    "\nI montanti della ringhiera non trovano il piano del corrimano: nessun corrimano creato";
constexpr const char* kMsgNotMade = "\nImpossibile creare il corrimano: il disegno non è stato modificato";
constexpr const char* kMsgBarSides = "Il numero dei lati della ringhiera deve essere maggiore di uno";

// The largest float, used as "no foot found yet". chooseSide compares against a tenth of it, so a
// distance that was really measured is told apart without testing for equality.
constexpr double kNoDistance = 3.4028234663852886e38;

double planDistance(const OdGePoint3d& a, const OdGePoint3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }
OdGePoint3d at(const OdGePoint3d& p, double h) { return OdGePoint3d(p.x, p.y, h); }

// The foot of the perpendicular from p on the segment's line, when it lies on the segment in plan.
bool footOnSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b, OdGePoint3d& foot)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    // Both ends meet in plan, as on a riser, so there is no direction to project on. The segment
    // then counts only when p stands on that very point, and the division by l2 is avoided.
    if (l2 < gTolerance * gTolerance) {
        foot = at(a, 0.0);
        return planDistance(p, a) < gTolerance;
    }
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    foot = OdGePoint3d(a.x + t * dx, a.y + t * dy, 0.0);
    // t runs from 0 to 1 along the segment, so the length tolerance is divided by the segment's
    // length to give the same slack in drawing units at both ends, whatever the length.
    const double tol = gTolerance / std::sqrt(l2);
    return t >= -tol && t <= 1 + tol;
}

bool onSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdGePoint3d foot;
    return footOnSegment(p, a, b, foot) && planDistance(foot, p) < gTolerance;
}

// Measured in plan between the two ends; heights play no part, so a sloping rail has the length of
// the tread below it.
double pieceLength(const HandrailBandPiece& p) { return planDistance(p.def.start, p.def.end); }

OdGeVector3d pieceDirection(const HandrailBandPiece& p)
{
    // A piece of no length gets the x axis as its direction, which keeps the division out of
    // trouble and the result a unit vector.
    const double l = pieceLength(p);
    return l > 0 ? OdGeVector3d((p.def.end.x - p.def.start.x) / l, (p.def.end.y - p.def.start.y) / l, 0.0)
                 : OdGeVector3d(1, 0, 0);
}

// A quarter turn clockwise from the piece's direction.
OdGeVector3d rightOf(const HandrailBandPiece& p)
{
    const OdGeVector3d u = pieceDirection(p);
    return OdGeVector3d(u.y, -u.x, 0.0);
}

// The runs of a path: the pieces up to one followed by a rise, and the rest.
std::vector<std::pair<std::size_t, std::size_t>> pathRuns(const HandrailPath& path)
{
    // Each pair holds the first and last index, both included. Three pieces with a rise after the
    // first alone give (0,0) and (1,2); the last piece closes its run even with no rise after it.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t first = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i].riseAfter != 0.0 || i + 1 == path.size()) {
            runs.emplace_back(first, i);
            first = i + 1;
        }
    return runs;
}

double runLength(const HandrailPath& path, std::size_t first, std::size_t last)
{
    double l = 0;
    for (std::size_t i = first; i <= last; ++i) l += pieceLength(path[i]);
    return l;
}

// The piece of the run in which the distance from the run's start falls, and the point there
// shifted sideways (to the right for a positive offset).
std::size_t pointAlongRun(const HandrailPath& path, std::size_t first, std::size_t last, double distance,
                          OdGePoint3d& point, double sideOffset)
{
    std::size_t i = first;
    // The walk stops at the last piece, so a distance beyond the run's end is carried on along
    // that piece instead of leaving the run. With pieces of 20 and 30, a distance of 25 lands 5
    // into the second.
    for (; i < last && distance > pieceLength(path[i]); ++i) distance -= pieceLength(path[i]);
    const HandrailBandPiece& p = path[i];
    const OdGeVector3d u = pieceDirection(p);
    point = at(p.def.start, 0.0) + u * distance + rightOf(p) * sideOffset;
    return i;
}

} // namespace

// ---- the record --------------------------------------------------------------------------------

CScalaCorriData::CScalaCorriData()
{
    getSetupReal(items::kWidth, width);
    getSetupReal(items::kHeight, railHeight);
    getSetupReal(items::kMaxTread, maxTread);
    getSetupReal(items::kThickness, railThickness);
    getSetupReal(items::kBarSpacing, barSpacing);
    getSetupReal(items::kBarRadius, barRadius);
    getSetupReal(items::kBarDrop, barDrop);
    getSetupString(items::kBandLayer, bandLayer);
    getSetupString(items::kBarLayer, barLayer);
    getSetupString(items::kBaseLayer, baseLayer);
    int v = 0;
    getSetupShort(items::kType, v);
    // A stored number outside 0 to 2 is brought to the nearest end before the cast, so the type is
    // one of the three the dialog has buttons for.
    railType = static_cast<HandrailType>(std::clamp(v, 0, 2));
    getSetupShort(items::kBarSides, barSides);
    getSetupShort(items::kPosition, v);
    position = v ? HandrailPosition::Over : HandrailPosition::Beside;
}

// Writes back what the dialog can change. The bar drop and the three layers have no field there,
// so they are read by the constructor but not stored.
void CScalaCorriData::storeOptions() const
{
    setSetupShort(items::kType, static_cast<int16_t>(railType));
    setSetupShort(items::kBarSides, static_cast<int16_t>(barSides));
    setSetupShort(items::kPosition, static_cast<int16_t>(position));
    setSetupReal(items::kWidth, width);
    setSetupReal(items::kHeight, railHeight);
    setSetupReal(items::kMaxTread, maxTread);
    setSetupReal(items::kThickness, railThickness);
    setSetupReal(items::kBarSpacing, barSpacing);
    setSetupReal(items::kBarRadius, barRadius);
}

// Picks the profile nearest the pick in plan and notes in sideFlag whether it is B. For a whole
// side the path's ends are the profile's ends; otherwise the two given points are moved to their
// nearest feet on that profile. Returns null when the profile is empty or a given point has no
// foot on it. The pointer leads into this record, so the profiles must stay unchanged while it is
// used.
const StairProfile* CScalaCorriData::chooseSide(bool wholeSide)
{
    auto nearest = [&](const StairProfile& profile) {
        double best = kNoDistance;
        for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
            OdGePoint3d foot;
            if (footOnSegment(pickPoint, profile[k], profile[k + 1], foot))
                best = std::min(best, planDistance(foot, pickPoint));
        }
        return best;
    };
    // The comparison is strict, so a tie goes to A, also when neither side has a foot for the
    // pick.
    const bool b = nearest(profileB) < nearest(profileA);
    const StairProfile& chosen = b ? profileB : profileA;
    sideFlag = b;
    if (chosen.empty()) return nullptr;
    if (wholeSide) {
        startPoint = chosen.front();
        endPoint = chosen.back();
        return &chosen;
    }
    double bestStart = kNoDistance, bestEnd = kNoDistance;
    // startPoint and endPoint are overwritten as nearer feet turn up, so every segment has to be
    // measured from these copies of the points as given.
    const OdGePoint3d givenStart = startPoint, givenEnd = endPoint;
    for (std::size_t k = 0; k + 1 < chosen.size(); ++k) {
        OdGePoint3d foot;
        if (footOnSegment(givenStart, chosen[k], chosen[k + 1], foot) && planDistance(foot, givenStart) < bestStart) {
            bestStart = planDistance(foot, givenStart);
            startPoint = at(foot, chosen[k].z);
        }
        if (footOnSegment(givenEnd, chosen[k], chosen[k + 1], foot) && planDistance(foot, givenEnd) < bestEnd) {
            bestEnd = planDistance(foot, givenEnd);
            endPoint = at(foot, chosen[k].z);
        }
    }
    if (bestStart > 3.4028234663852886e37 || bestEnd > 3.4028234663852886e37) return nullptr;
    return &chosen;
}

// Walks the chosen profile from startPoint to endPoint and turns each stretch with a plan length
// into a piece, each vertical step into riseAfter of the piece before it. It then sets the band
// heights so that the top edge runs on without steps from one run to the next. Both points must
// already lie on the profile, as chooseSide leaves them; if the start is on no segment the path
// stays empty.
void CScalaCorriData::buildPath(const StairProfile& profile)
{
    path.clear();
    meanTread = 0.0;
    bool started = false, ended = false;
    for (std::size_t k = 0; k + 1 < profile.size() && !ended; ++k) {
        // Segments before the one holding the start are skipped. The test is in plan only, so a
        // start on a corner is met at the first segment touching it, and the height is taken from
        // the profile, not from the point.
        if (!started && !onSegment(startPoint, profile[k], profile[k + 1])) continue;
        const OdGePoint3d s = started ? profile[k] : at(startPoint, profile[k].z);
        started = true;
        OdGePoint3d e = profile[k + 1];
        // Tested from s rather than from the profile point, so that on the first segment only the
        // part after the start can hold the end. The end tread closes the path, and a riser
        // standing at its far edge is not added.
        if (onSegment(endPoint, s, profile[k + 1])) {
            e = at(endPoint, profile[k + 1].z);
            ended = true;
        }
        // A step before the first piece is dropped, since there is no piece yet to carry it and
        // the path starts on the tread above.
        if (planDistance(s, e) < gTolerance) {
            // A riser: several in a row (winders meeting in one corner) add up.
            if (!path.empty()) path.back().riseAfter += e.z - s.z;
            continue;
        }
        HandrailBandPiece p;
        p.def.start = at(s, 0.0);
        p.def.end = at(e, 0.0);
        p.startBottom = s.z;
        p.endBottom = e.z;
        path.push_back(p);
    }
    if (path.empty()) return;

    // The mean tread: runs shorter than the longest tread.
    const auto runs = pathRuns(path);
    double sum = 0;
    int count = 0;
    for (const auto& [first, last] : runs) {
        const double l = runLength(path, first, last);
        // Runs as long as maxTread or longer are taken for landings and kept out of the mean. With
        // maxTread 40, runs of 30, 30 and 120 give a mean of 30; with landings only, the mean is 0
        // and landingRun falls back on maxTread.
        if (l < maxTread) {
            sum += l;
            ++count;
        }
    }
    meanTread = count ? std::min(sum / count, maxTread) : 0.0;

    // Heights run by run; a split landing adds a piece, so the runs are walked as they change.
    std::size_t first = 0;
    while (first < path.size()) {
        std::size_t last = first;
        while (last + 1 < path.size() && path[last].riseAfter == 0.0) ++last;
        // No rise follows, so this is the last run: there is nothing to climb to and the band
        // keeps railHeight to its end.
        if (path[last].riseAfter == 0.0) {
            for (std::size_t i = first; i <= last; ++i) path[i].startBandHeight = path[i].endBandHeight = railHeight;
            break;
        }
        const double L = runLength(path, first, last);
        if (L - maxTread > gTolerance) {
            // landingRun may insert a piece, which shifts the indices after it. That is why it
            // returns the run's new last index and why the runs listed above are not reused here.
            last = landingRun(first, last, meanTread);
        } else {
            double h = railHeight;
            for (std::size_t i = first; i <= last; ++i) {
                path[i].startBandHeight = h;
                // The height grows in proportion to the plan length until it has gained the whole
                // rise at the run's end. With railHeight 90, a tread of 30 and a rise of 17 it
                // goes from 90 to 107, which is the level of 90 above the next tread. A negative
                // rise makes it fall in the same way.
                h += pieceLength(path[i]) * path[last].riseAfter / L;
                path[i].endBandHeight = h;
            }
        }
        first = last + 1;
    }
}

// Gives a run longer than a tread its heights: level at railHeight first, then climbing over the
// last stretch, one tread long, to meet the next run. The piece in which the climb begins is split
// if need be. Returns the index of the run's last piece after any split.
std::size_t CScalaCorriData::landingRun(std::size_t first, std::size_t last, double tread)
{
    const double rise = path[last].riseAfter;
    const double L = runLength(path, first, last);
    // Without a tread to measure by (a path of landings only) the climb takes the longest tread.
    double climb = tread > gTolerance ? tread : maxTread;
    // The climb can't be longer than the run, and it is the whole run when no usable tread length
    // exists, so the division by climb below has a length to work with.
    climb = climb > gTolerance ? std::min(climb, L) : L;
    double left = L;
    std::size_t i = first;
    for (; i <= last; ++i) {
        const double l = pieceLength(path[i]);
        // `left` is the run length from the start of piece i. A piece stays level as long as what
        // follows it still has room for the climb. Pieces of 50 and 70 with a climb of 30: the
        // first leaves 70 and is level, the second would leave 0 and stops the walk.
        if (left - l < climb - gTolerance) break;
        path[i].startBandHeight = path[i].endBandHeight = railHeight;
        left -= l;
    }
    if (i > last) return last;
    // The climb begins inside piece i, `climb` before the end of the run.
    const double into = left - climb;
    // In that example `into` is 70 - 30 = 40, so the second piece becomes a level 40 and a
    // climbing 30. No split is made when a part would be shorter than the tolerance, as that would
    // leave a piece without a direction.
    if (into > gTolerance && pieceLength(path[i]) - into > gTolerance) {
        HandrailBandPiece& p = path[i];
        const double t = into / pieceLength(p);
        // The copy is taken before p is shortened, so `rest` keeps the far end and the rise after
        // it; p's own rise is then cleared, or the run would end at the split.
        HandrailBandPiece rest = p;
        const OdGePoint3d split = p.def.start + (p.def.end - p.def.start) * t;
        const double splitBottom = p.startBottom + t * (p.endBottom - p.startBottom);
        rest.def.start = split;
        rest.startBottom = splitBottom;
        p.def.end = split;
        p.endBottom = splitBottom;
        p.riseAfter = 0.0;
        p.startBandHeight = p.endBandHeight = railHeight;
        // The insertion may move the vector's storage, so p must not be used after it. `last` and
        // `i` both move up by one, which puts the climb on the new piece.
        path.insert(path.begin() + static_cast<long>(i) + 1, rest);
        ++last;
        ++i;
    }
    double h = railHeight;
    for (std::size_t k = i; k <= last; ++k) {
        path[k].startBandHeight = h;
        h += pieceLength(path[k]) * rise / climb;
        path[k].endBandHeight = h;
    }
    return last;
}

// Spreads the bars evenly along each run, on the centre line of the band, and keeps for each its
// ring of corners and the index of its piece. It needs the final path, because a later insertion
// would make those indices wrong, and the final sideFlag, because that decides on which side of
// the path the band lies.
void CScalaCorriData::placeBars()
{
    bars.clear();
    const double h = (sideFlag ? 1.0 : -1.0) * width / 2;
    const auto runs = pathRuns(path);
    std::size_t first = runs.empty() ? 0 : runs.front().first;
    for (const auto& run : runs) {
        const std::size_t last = run.second;
        const double b = runLength(path, first, last);
        // Too short for one bar. `first` is left where it is, so the next run starts from here and
        // takes this length in; a short run at the very end gets no bar.
        if (b < 2 * barRadius) continue; // measured with the next run
        // n = int(b / spacing), at least one; a spacing of nothing (a hostile value) gives one.
        const double q = barSpacing > 0 ? b / barSpacing : 1.0;
        // The quotient is capped before the cast, since a double too large for an int has no
        // defined result when converted.
        const int n = q >= 1.0 ? static_cast<int>(std::min(q, 100000.0)) : 1;
        for (int i = 0; i < n; ++i) {
            OdGePoint3d centre;
            // The run is cut in n equal parts with a bar in the middle of each. A run of 100 with
            // spacing 30 gives n = 3 and bars at 16.7, 50 and 83.3, so the real spacing is 33.3.
            const std::size_t piece = pointAlongRun(path, first, last, (i + 0.5) * b / n, centre, h);
            const OdGeVector3d u = pieceDirection(path[piece]);
            const double direction = std::atan2(u.y, u.x);
            HandrailBar bar;
            bar.piece = piece;
            for (int k = 0; k < barSides; ++k) {
                // Starting an eighth of a turn from the piece's direction sets a four-sided bar
                // with its faces along and across the rail.
                const double a = direction + gPi / 4 + k * 2 * gPi / barSides;
                bar.ring.push_back(OdGePoint3d(centre.x + barRadius * std::cos(a), centre.y + barRadius * std::sin(a), 0));
            }
            bars.push_back(bar);
        }
        first = last + 1;
    }
}

// Reduces the full-height band to a rail of railThickness under the same top edge. A tread at 17
// with heights from 90 to 107 and a thickness of 5 gets an underside from 102 to 119. It must run
// once only, as it works on the levels and heights it replaces.
void CScalaCorriData::turnIntoRail()
{
    for (HandrailBandPiece& p : path) {
        // Saved before startBottom is overwritten: buildBarFaces needs the tread's level for the
        // feet of the bars.
        p.baseLevel = p.startBottom;
        p.startBottom = p.startBottom + p.startBandHeight - railThickness;
        p.endBottom = p.endBottom + p.endBandHeight - railThickness;
        p.startBandHeight = p.endBandHeight = railThickness;
    }
    // A piece starting above the top of the one before would leave a gap in the rail, so its start
    // is lowered to that piece's underside. Smaller differences are left as they are.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (path[i + 1].startBottom > path[i].endBottom + path[i].endBandHeight) path[i + 1].startBottom = path[i].endBottom;
}

// Makes the upright faces of every bar, from its foot up to the sloping underside of the rail. It
// works with the levels left by turnIntoRail and the rings left by placeBars, so both must have
// run. One bar without a usable plane drops all faces and returns false.
bool CScalaCorriData::buildBarFaces()
{
    barFaces.clear();
    for (const HandrailBar& bar : bars) {
        const HandrailBandPiece& p = path[bar.piece];
        // Beside the stair the bars reach barDrop below the tread's level; over it they stand on
        // the tread.
        const double bottom = p.baseLevel - (position == HandrailPosition::Beside ? barDrop : 0.0);
        // The rail's underside: through the piece's start, the point `width` to its right and its end.
        const OdGePoint3d a = at(p.def.start, p.startBottom);
        const OdGePoint3d b = a + rightOf(p) * width;
        const OdGePoint3d c = at(p.def.end, p.endBottom);
        const OdGeVector3d n = (b - a).crossProduct(c - a);
        // A normal of no length means the three points lie on one line, as with a width of zero;
        // one with almost no z means an upright plane. Neither gives a height at a plan position,
        // and onPlane divides by n.z.
        if (n.length() < 1e-12 || std::fabs(n.z) < 1e-12 * n.length()) {
            barFaces.clear();
            return false;
        }
        auto onPlane = [&](const OdGePoint3d& q) {
            // Solves the plane's equation for the height at q. Each corner gets its own height, so
            // the bar's top follows the slope: with an underside from 102 to 119, a corner halfway
            // along comes to 110.5.
            return at(q, a.z - (n.x * (q.x - a.x) + n.y * (q.y - a.y)) / n.z);
        };
        const std::size_t m = bar.ring.size();
        // A ring of two corners is a flat bar: its second face would lie on the first, so one is
        // made.
        const std::size_t facesOfBar = barSides < 3 ? std::min<std::size_t>(1, m) : m;
        for (std::size_t k = 0; k < facesOfBar && m >= 2; ++k) {
            const OdGePoint3d& v = bar.ring[k];
            const OdGePoint3d& w = bar.ring[(k + 1) % m];
            barFaces.push_back({at(v, bottom), at(w, bottom), onPlane(w), onPlane(v)});
        }
    }
    return true;
}

// Moves the path and the bar faces in plan so that the first piece starts at the block's origin,
// and keeps that point for the insertion. Heights stay as they are, since insertHandrail adds the
// floor level through the insertion point. The rings in `bars` and the pieces' offsetDef are not
// moved, so the faces must be built before this and the offset computed after it.
void CScalaCorriData::moveToOrigin()
{
    if (path.empty()) return;
    origin = path.front().def.start;
    const OdGeVector3d by(-origin.x, -origin.y, 0.0);
    for (HandrailBandPiece& p : path) {
        p.def.start += by;
        if (!p.isArc()) p.def.end += by;
    }
    for (HandrailFace& f : barFaces)
        for (OdGePoint3d& c : f) c += by;
}

bool CScalaCorriData::insertHandrail(const std::string& blockName) const
{
    std::string layer = baseLayer;
    getStoreyLayerName(layer, floorLevel);
    // The address of x is handed over below as a three-number point, which counts on x, y and z
    // lying next to each other in OdGePoint3d.
    const OdGePoint3d point(origin.x, origin.y, floorLevel);
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, layer.c_str(), 10, &point.x, 50, 0.0,
                                  RTNONE));
    // Group -3 opens the extended data, so the property set must be appended after it and after
    // all the ordinary groups.
    insert.append(odutBuildList(-3, RTNONE));
    insert.append(buildIfcPropertySetXdata(kHandrailIfcClass, kHandrailIfcName, "", ""));
    return gcdbEntMake(insert.get()) == RTNORM;
}

// ---- stair objects -----------------------------------------------------------------------------

std::vector<StairObjectFlight> readStairObjectGroups(const resbuf* data)
{
    // Anything before the first "{" is skipped. From each brace group the reals fill r and the
    // points p1 to p4 in order of arrival, and the flight is kept only if it is complete.
    std::vector<StairObjectFlight> groups;
    const resbuf* rb = data;
    while (rb && !(rb->restype == 1002 && rb->resval.rstring && std::string(rb->resval.rstring) == "{")) rb = rb->rbnext;
    while (rb) {
        if (rb->restype == 1002 && rb->resval.rstring && std::string(rb->resval.rstring) == "{") {
            StairObjectFlight g;
            int reals = 0, points = 0;
            bool whole = false;
            for (rb = rb->rbnext; rb && rb->restype != 1002; rb = rb->rbnext) {
                if (rb->restype == 1040 || rb->restype == 1041 || rb->restype == 1042) {
                    if (reals < 6) g.r[reals] = rb->resval.rreal;
                    else if (reals == 6 && points == 1) g.r[6] = rb->resval.rreal;
                    ++reals;
                } else if (rb->restype >= 1010 && rb->restype <= 1013) {
                    OdGePoint3d* p[] = {&g.p1, &g.p2, &g.p3, &g.p4};
                    if (points < 4) *p[points] = OdGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
                    ++points;
                }
            }
            whole = reals >= 7 && points >= 4;
            if (whole) {
                g.spiral = g.r[5] >= gTolerance;
                // A negative r[5] carries the riser count, which replaces r[2]; a positive one
                // marks a spiral flight. Flights with a negative r[4] are left out altogether.
                if (g.r[5] < -gTolerance) g.r[2] = std::fabs(g.r[5]);
                if (!(g.r[4] < -gTolerance)) groups.push_back(g);
            }
            // rb stands on the brace that ended the group and is not advanced, because that brace
            // may itself open the next group.
            continue;
        }
        rb = rb->rbnext;
    }
    return groups;
}

// Builds the treads of a straight flight as pairs of points at one height, running from p2 towards
// p3. The distance between p2 and p3 gives only the direction; the tread depth is r[0]. Three
// risers of 17 with treads of 30 from level 0 give (0,17), (30,17), (30,34) and (60,34): one tread
// fewer than risers, with the steps as vertical segments that buildPath turns into rises.
StairProfile straightFlightProfile(const StairObjectFlight& g)
{
    StairProfile out;
    const int risers = static_cast<int>(g.r[2]);
    const double l = planDistance(g.p2, g.p3);
    if (risers < 2 || l < gTolerance) return out;
    const OdGeVector3d u((g.p3.x - g.p2.x) / l, (g.p3.y - g.p2.y) / l, 0.0);
    for (int i = 0; i <= risers - 2; ++i) {
        const double h = g.r[3] + (i + 1) * g.r[1];
        out.push_back(at(g.p2 + u * (i * g.r[0]), h));
        out.push_back(at(g.p2 + u * ((i + 1) * g.r[0]), h));
    }
    return out;
}

// The same for a spiral flight, around p4 from the angle of p3, turning by s at each tread. The
// points lie on the circle but the segments are chords, so the handrail follows straight pieces.
// Three risers give the angles t0, t0+s, t0+s and t0+2s at one, one, two and two rises. The sign
// of s sets the turning direction.
StairProfile spiralFlightProfile(const StairObjectFlight& g, double s)
{
    StairProfile out;
    const int risers = static_cast<int>(g.r[2]);
    const double r = std::fabs(g.r[4]);
    const double t0 = std::atan2(g.p3.y - g.p4.y, g.p3.x - g.p4.x);
    auto point = [&](double angle, double h) {
        return OdGePoint3d(g.p4.x + r * std::cos(angle), g.p4.y + r * std::sin(angle), h);
    };
    if (risers < 2) return out;
    out.push_back(point(t0, g.r[3] + g.r[1]));
    for (int i = 1; i <= risers - 2; ++i) {
        out.push_back(point(t0 + i * s, g.r[3] + i * g.r[1]));
        out.push_back(point(t0 + i * s, g.r[3] + (i + 1) * g.r[1]));
    }
    out.push_back(point(t0 + (risers - 1) * s, g.r[3] + (risers - 1) * g.r[1]));
    return out;
}

// Gives one side of a stair object as a single profile, empty when that side isn't found. The
// groups come by value because the chaining below uses them up.
StairProfile objectSideProfile(std::vector<StairObjectFlight> groups, int side)
{
    if (groups.empty()) return {};
    if (groups.front().spiral) {
        if (groups.size() < 2 || !groups[1].spiral) return {};
        const bool firstSmaller = std::fabs(groups[0].r[4]) <= std::fabs(groups[1].r[4]);
        // Side 1 is the flight with the smaller radius and side 0 the one with the larger; with
        // equal radii side 1 takes the first group.
        const StairObjectFlight& g = (side == 1) == firstSmaller ? groups[0] : groups[1];
        return spiralFlightProfile(g, -g.r[0]);
    }
    auto start = std::find_if(groups.begin(), groups.end(), [&](const StairObjectFlight& g) {
        // The first flight with r[4] other than zero starts side 1, the first with r[4] at zero
        // starts side 0. Only this starting flight is chosen by r[4]; the others are added because
        // their ends meet.
        return side == 1 ? std::fabs(g.r[4]) >= gTolerance : std::fabs(g.r[4]) < gTolerance;
    });
    if (start == groups.end()) return {};
    StairProfile profile = straightFlightProfile(*start);
    OdGePoint3d from = start->p2, to = start->p3;
    groups.erase(start);
    // Each round adds one flight, after the chain if its p2 meets the chain's end or before it if
    // its p3 meets the start, whatever their order in the data. Ends are compared in plan, so a
    // step in height between flights becomes a riser. Erasing makes the iterator invalid, hence
    // the break and the new scan; it ends when no flight fits.
    for (bool found = true; found;) {
        found = false;
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (planDistance(it->p2, to) < gTolerance) {
                to = it->p3;
                const StairProfile more = straightFlightProfile(*it);
                profile.insert(profile.end(), more.begin(), more.end());
            } else if (planDistance(it->p3, from) < gTolerance) {
                from = it->p2;
                const StairProfile more = straightFlightProfile(*it);
                profile.insert(profile.begin(), more.begin(), more.end());
            } else {
                continue;
            }
            groups.erase(it);
            found = true;
            break;
        }
    }
    return profile;
}

// ---- the dialog --------------------------------------------------------------------------------

CDLG_CORRIMANO::CDLG_CORRIMANO(CScalaCorriData& data) : CDialog(kIddCorrimano), data_(data)
{
    for (int id : {kIdcCorrPieno, kIdcCorrSoloCorrimano, kIdcCorrRinghiera})
        bindCommand(id, [this] { applyTypeRule(); });
}

void CDLG_CORRIMANO::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcCorrThickness, thickness_);
    DDX_Control(dx, kIdcCorrBarRadius, barRadius_);
    DDX_Control(dx, kIdcCorrBarSides, barSides_);
    DDX_Control(dx, kIdcCorrBarSpacing, barSpacing_);
    DDX_Control(dx, kIdcCorrWidth, width_);
    DDX_Control(dx, kIdcCorrHeight, height_);
    DDX_Control(dx, kIdcCorrMaxTread, maxTread_);
}

BOOL CDLG_CORRIMANO::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (CadvNumEdit* e : {&thickness_, &barRadius_, &barSpacing_, &width_, &height_, &maxTread_}) e->setDecimals(10);
    barSides_.setSignRules(0, 0);
    thickness_.setValue(data_.railThickness);
    barRadius_.setValue(data_.barRadius);
    barSides_.setValue(data_.barSides);
    barSpacing_.setValue(data_.barSpacing);
    width_.setValue(data_.width);
    height_.setValue(data_.railHeight);
    maxTread_.setValue(data_.maxTread);
    // Adding the type to the first button's id requires the three ids to be consecutive and in the
    // order of HandrailType; applyTypeRule and OnOK count back in the same way.
    CheckRadioButton(kIdcCorrPieno, kIdcCorrRinghiera, kIdcCorrPieno + static_cast<int>(data_.railType));
    CheckRadioButton(kIdcCorrLaterale, kIdcCorrInterna,
                     data_.position == HandrailPosition::Over ? kIdcCorrInterna : kIdcCorrLaterale);
    applyTypeRule();
    return TRUE;
}

// Enables the fields the chosen type uses: the thickness for the two types with a rail, the bar
// fields for the railing only. It runs at the start and at each click on a type button.
void CDLG_CORRIMANO::applyTypeRule()
{
    const int type = GetCheckedRadioButton(kIdcCorrPieno, kIdcCorrRinghiera) - kIdcCorrPieno;
    auto enable = [&](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    enable(kIdcCorrThickness, type >= 1);
    for (int id : {kIdcCorrBarSpacing, kIdcCorrBarRadius, kIdcCorrBarSides}) enable(id, type == 2);
}

// All fields are checked before the first is copied, so a refused entry leaves the dialog open and
// the record untouched. The disabled fields are checked too. One side is refused because a ring of
// a single corner gives no face.
void CDLG_CORRIMANO::OnOK()
{
    for (CadvNumEdit* e : {&thickness_, &barRadius_, &barSides_, &barSpacing_, &width_, &height_, &maxTread_})
        if (!e->validate(true)) return;
    const int sides = static_cast<int>(barSides_.getValue());
    if (sides <= 1) {
        MessageBox(kMsgBarSides, "", MB_OK);
        return;
    }
    const int type = GetCheckedRadioButton(kIdcCorrPieno, kIdcCorrRinghiera) - kIdcCorrPieno;
    data_.railType = static_cast<HandrailType>(std::clamp(type, 0, 2));
    data_.position = IsDlgButtonChecked(kIdcCorrInterna) ? HandrailPosition::Over : HandrailPosition::Beside;
    data_.railThickness = thickness_.getValue();
    data_.barRadius = barRadius_.getValue();
    data_.barSides = sides;
    data_.barSpacing = barSpacing_.getValue();
    data_.width = width_.getValue();
    data_.railHeight = height_.getValue();
    data_.maxTread = maxTread_.getValue();
    ok_ = true;
    CDialog::OnOK();
}

void CDLG_CORRIMANO::OnCancel()
{
    ok_ = false;
    CDialog::OnCancel();
}

// ---- the command -------------------------------------------------------------------------------

namespace {

enum class StairSource { Stair, Object };

// The stair picked on the side the handrail goes; false on cancel.
bool pickStair(ads_name ent, OdGePoint3d& pick, StairSource& source)
{
    for (;;) {
        double pt[3] = {0, 0, 0};
        const int rc = gcedEntSel(kPromptStair, ent, pt);
        if (rc == RTCAN) return false;
        // A click on nothing asks again; only a cancel or a stair leaves the loop.
        if (rc != RTNORM) continue;
        pick = OdGePoint3d(pt[0], pt[1], pt[2]);
        if (OdRbList x{getEntityXdata(ent, kAppModeScaleRecord)}) {
            source = StairSource::Stair;
            return true;
        }
        if (OdRbList x{getEntityXdata(ent, kAppDatiCManoScala)}) {
            source = StairSource::Object;
            return true;
        }
        gcutPrintf("%s", kMsgNotStair);
    }
}

// The two side profiles of the picked stair.
void readProfiles(const ads_name ent, StairSource source, CScalaCorriData& data)
{
    if (source == StairSource::Stair) {
        OdDbObjectId id;
        gcdbGetObjectId(id, ent);
        getOrSetStairFloorLevel(id, data.floorLevel, 0, 0.0);
        OdRbList entityData(getEntityXdata(ent, kAppModeScaleRecord));
        const resbuf* p = findResbufByCode(entityData.get(), 10);
        const resbuf* r = findResbufByCode(entityData.get(), 50);
        const OdGePoint3d insertion = p ? OdGePoint3d(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2])
                                        : OdGePoint3d::kOrigin;
        CSCALA stair;
        // On failure both profiles stay empty, which the command reports as sides not found.
        if (!stair.readModeScaleXdata(entityData.get(), insertion, r ? r->resval.rreal : 0.0, 0)) return;
        stair.treads = stair.buildTreadPolygons(stair.steps, 0, 0.0);
        data.profileA = collectSideProfile(stair.treads, kRingSide2);
        data.profileB = collectSideProfile(stair.treads, kRingSide1);
        return;
    }
    OdRbList entityData(getEntityXdata(ent, kAppDatiCManoScala));
    if (const resbuf* layer = findResbufByCode(entityData.get(), 8))
        parseStoreyLayerName(layer->resval.rstring ? layer->resval.rstring : "", data.floorLevel, nullptr);
    const std::vector<StairObjectFlight> groups = readStairObjectGroups(findXdataApp(entityData.get(), kAppDatiCManoScala));
    auto cleaned = [](StairProfile p) {
        StairProfile out;
        // Drops a point that repeats the one before it, as where two flights join. The distance is
        // measured in space, so the two ends of a riser, equal in plan but not in height, both
        // stay.
        for (const OdGePoint3d& q : p)
            if (out.empty() || out.back().distanceTo(q) >= gTolerance) out.push_back(q);
        return out;
    };
    data.profileA = cleaned(objectSideProfile(groups, 1));
    data.profileB = cleaned(objectSideProfile(groups, 0));
}

} // namespace

void cmdCORRIMANO()
{
    CScalaCorriData data;
    {
        CResourceScope scope(handrailRampResourceModule());
        CDLG_CORRIMANO dlg(data);
        dlg.DoModal();
        if (!dlg.confirmed()) return;
    }
    ads_name ent;
    StairSource source = StairSource::Stair;
    if (!pickStair(ent, data.pickPoint, source)) return;

    double pt[3] = {0, 0, 0};
    gcedInitGet(0, nullptr);
    int rc = gcedGetPoint(nullptr, kPromptStart, pt);
    if (rc == RTCAN) return;
    // Enter is allowed here and means the whole side; the end point that follows has to be given,
    // and anything else ends the command.
    const bool wholeSide = rc != RTNORM;
    if (!wholeSide) {
        data.startPoint = OdGePoint3d(pt[0], pt[1], pt[2]);
        gcedInitGet(RSG_NONULL, nullptr);
        if (gcedGetPoint(nullptr, kPromptEnd, pt) != RTNORM) return;
        data.endPoint = OdGePoint3d(pt[0], pt[1], pt[2]);
    }

    readProfiles(ent, source, data);
    if (data.profileA.empty() || data.profileB.empty()) {
        gcutPrintf("%s", kMsgNoSides);
        return;
    }
    const StairProfile* side = data.chooseSide(wholeSide);
    if (!side) {
        gcutPrintf("%s", kMsgOffSide);
        return;
    }
    data.buildPath(*side);
    if (data.path.empty()) {
        gcutPrintf("%s", kMsgNoPath);
        return;
    }
    // The band lies to the right of the path when sideFlag is set. Beside and Over lie on opposite
    // sides of the same edge, so the flag is turned here, after chooseSide has set it and before
    // placeBars and the offset read it.
    if (data.position == HandrailPosition::Beside) data.sideFlag = !data.sideFlag;
    // A panel keeps its full height from the tread up and has no bar faces, so it skips these
    // steps.
    if (data.railType != HandrailType::Panel) {
        if (data.railType == HandrailType::Railing) data.placeBars();
        data.turnIntoRail();
        if (data.railType == HandrailType::Railing && !data.buildBarFaces()) {
            gcutPrintf("%s", kMsgNoBarPlane);
            return;
        }
    }
    data.moveToOrigin();

    CCorrimano band;
    if (!band.offsetHandrailPath(data.path, false, data.bandLayer, data.width, data.sideFlag)) {
        gcutPrintf("%s", kMsgCannotOffset);
        return;
    }
    if (!band.buildHandrailBlock(data.path, data.barFaces, data.barLayer, false)) {
        gcutPrintf("%s", kMsgNotMade);
        return;
    }
    if (!data.insertHandrail(band.blockName)) {
        // The block is already in the drawing when the insertion fails; it is removed so that no
        // unused definition stays behind.
        purgeUnreferencedAnonymousBlock(band.blockName);
        gcutPrintf("%s", kMsgNotMade);
        return;
    }
    // Reached only when the handrail has been inserted, so a cancelled or failed run leaves the
    // stored options as they were.
    data.storeOptions();
}
