// The hip roof over a closed eaves polygon: every eaves edge carries one pitch of the same slope;
// the ridges, hips and valleys are pieces of the lines where two pitch planes meet. Candidates
// are generated per plane, filtered, and a depth-first search with backtracking traces each
// plane's polygon from the end of its eaves edge back to its start. When the search fails,
// collinear eaves edges are merged into one pitch and the search runs again.
//
// The solver works on value types only and talks to the host through a monitor (user break,
// progress meter, messages), so that it runs the same inside a command and in a test.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hiproof {

struct Pt {
    double x = 0, y = 0, z = 0;
};

// What the solver asks of its surroundings; the defaults: no break, no meter, no messages.
class SolverMonitor {
public:
    virtual ~SolverMonitor() = default;
    virtual bool pollUserBreak() { return false; }
    virtual void meterStart(const char* /*label*/, int /*range*/) {}
    virtual void meterPosition(int /*position*/) {}
    virtual void meterEnd() {}
    virtual void message(const char* /*text*/) {}
};

inline constexpr const char* kMsgParallelPlane = "Trovato piano parallelo ad un piano coordinato!";
inline constexpr const char* kMsgTooManySegments = "Numero segmenti eccessivo!";
inline constexpr const char* kMsgRoofInterrupted = "Generazione tetto interrotta!";
inline constexpr const char* kMsgTooManyRemoved = "Tetto non costruibile! Eliminato troppi segmenti.";
inline constexpr const char* kMsgTooManyAlignments = "Tetto non costruibile! Troppi allineamenti.";

inline constexpr int kMaxCandidatesAtPoint = 29;
inline constexpr int kMaxAlignmentGroups = 10;

enum class SolveOutcome {
    Solved,
    ParallelPlane,     // a pitch plane parallel to a coordinate plane (message already given)
    Interrupted,       // user break
    TooManyRemoved,    // a plane lost every candidate in the filter
    TooManyAlignments, // neither the tracing nor the alignment solution closed every pitch
};

struct Plane {
    double a = 0, b = 0, c = 0, d = 0; // a x + b y + c z + d = 0, (a, b, c) of unit length
};

struct Segment {
    Pt p, q;
    int pid = -1, qid = -1; // indices of the coincident-point pool
    int tag = 0;            // 0 the plane's own; 1, 2 added by a step of the alignment solution
};

struct Line3 {
    Pt origin, dir;
};

struct PitchPlane {
    bool merged = false;
    Plane plane;
    Pt e1, e2;
    int e1id = -1, e2id = -1;
    int edge = 0; // index of the eaves edge in the corner table (e1 = corner[edge])
    double beta1 = 0, beta2 = 0;
    double eavesAngle = 0; // direction e1 -> e2
    std::vector<Line3> lines;
    std::vector<Segment> candidates; // in list order (the head first)
    std::vector<int> chain;          // point ids, oldest first (e1, e2, ...)
};

// One pitch of the solved roof: the eaves edge, its end, then the traced chain to the start.
struct Pitch {
    int edge = 0;
    std::vector<Pt> ring;
};

// The eaves polygon moved so that its corner nearest the origin (in plan) lies there, the first
// corner's height at 0, and scaled to a plan diameter of 10; back() undoes it.
struct Normalisation {
    double x0 = 0, y0 = 0, z0 = 0, k = 1;
    Pt back(const Pt& p) const { return {p.x / k + x0, p.y / k + y0, p.z / k + z0}; }
};
Normalisation normaliseEavesPolygon(std::vector<Pt>& corners);

class HipRoofSolver {
public:
    // The plane list runs from the last eaves edge to the first.
    std::vector<PitchPlane> planes;
    bool breakFlag = false;

    // The whole sequence of the hip-roof command over the normalised eaves polygon
    // (counter-clockwise, one height); the pitches in the plane list's order when solved.
    SolveOutcome solve(const std::vector<Pt>& corners, double slopePercent, double tolerance,
                       SolverMonitor* monitor, std::vector<Pitch>& pitches);

    bool buildPitchPlanes(const std::vector<Pt>& corners, double slopePercent);
    void computePlaneIntersections();
    void initialChains();
    void computeCandidateSegments();
    // Nonzero reason (1 to 10) when the candidate (x, y) of plane r, whose neighbours are n1
    // (sharing e2) and n2 (sharing e1), is refused; else 0 with the points' pool ids.
    int rejectCandidateSegment(const Pt& x, const Pt& y, int r, int n1, int n2, int& xid, int& yid);
    void filterCandidateSegments();
    // Joined segments, tagged `tag`, inserted at `at` (the end by default); the number added.
    int mergeStraightContinuations(int r, int at = -1, int tag = 0);
    bool traceRidges(int p, int q, int r, int arrival);
    int solveAlignments();
    void freeSolverPlanes();

    const Pt& point(int id) const { return pool_[id]; }

private:
    int pointId(const Pt& p);
    bool coincident(const Pt& a, const Pt& b) const;
    bool coincident2d(const Pt& a, const Pt& b) const;
    bool crossesEaves(const Pt& a, const Pt& b, int r, int except) const;
    bool crossesChains(const Pt& a, const Pt& b) const;
    bool insideClosedPitch(const Pt& x, int r) const;
    bool pitchesTileOutline() const;
    bool traceFrom(int r);
    int nextOpen(int after) const;
    int firstOpen() const { return nextOpen(-1); }
    void rebuildSegmentIds(PitchPlane& pl);
    bool poll();

    double tol_ = 1e-4;
    double slope_ = 0;
    SolverMonitor* monitor_ = nullptr;
    SolverMonitor quiet_;
    std::vector<Pt> pool_;
    std::unordered_map<uint64_t, std::vector<int>> grid_; // the pool's points by cell
    std::unordered_set<uint64_t> held_;                   // (p, q) of the plane being filled
};

} // namespace hiproof
