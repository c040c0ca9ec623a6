// The hip-roof solver's reported failures and its user break, on outlines that show each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roofs/hip_solver.h"

namespace {

using hiproof::HipRoofSolver;
using hiproof::Pitch;
using hiproof::Pt;
using hiproof::SolveOutcome;

// A monitor that breaks at the n-th poll and keeps the messages.
class Recorder : public hiproof::SolverMonitor {
public:
    explicit Recorder(int breakAt = 0) : breakAt_(breakAt) {}
    bool pollUserBreak() override { return ++polls_ >= breakAt_ && breakAt_ > 0; }
    void message(const char* text) override { messages.push_back(text); }
    std::vector<std::string> messages;
    int polls() const { return polls_; }

private:
    int breakAt_ = 0, polls_ = 0;
};

std::vector<Pt> rect(double w, double h) { return {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}; }

TEST(HipRoofSolverFailures, ReportedFailures)
{
    struct Case {
        const char* name;
        std::vector<Pt> corners;
        double slope;
        SolveOutcome outcome;
        const char* message; // given by the solver itself, or null
    };
    const std::vector<Case> cases = {
        {"zero-length eaves edge", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 30,
         SolveOutcome::ParallelPlane, hiproof::kMsgParallelPlane},
        {"flat pitches", rect(10, 5), 0, SolveOutcome::ParallelPlane, hiproof::kMsgParallelPlane},
        {"a corner between collinear edges", {{0, 0, 0}, {4, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 30,
         SolveOutcome::TooManyRemoved, nullptr},
        {"rectangle", rect(10, 5), 30, SolveOutcome::Solved, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HipRoofSolver s;
        Recorder m;
        std::vector<Pitch> pitches;
        EXPECT_EQ(static_cast<int>(s.solve(c.corners, c.slope, 1e-3, &m, pitches)), static_cast<int>(c.outcome));
        EXPECT_EQ(pitches.empty(), c.outcome != SolveOutcome::Solved);
        if (c.message) {
            ASSERT_EQ(m.messages.size(), 1u);
            EXPECT_EQ(m.messages[0], c.message);
        } else {
            EXPECT_TRUE(m.messages.empty());
        }
    }
}

// A break at any poll (during the candidates, the filter or the tracing) leaves the flag set
// and no pitch at all.
TEST(HipRoofSolverFailures, UserBreakGivesNoPitch)
{
    const std::vector<Pt> l = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}};
    Recorder count;
    {
        HipRoofSolver s;
        std::vector<Pitch> pitches;
        ASSERT_EQ(s.solve(l, 30, 1e-3, &count, pitches), SolveOutcome::Solved);
    }
    ASSERT_GT(count.polls(), 3);
    for (int at : {1, count.polls() / 2, count.polls()}) {
        SCOPED_TRACE(at);
        HipRoofSolver s;
        Recorder m(at);
        std::vector<Pitch> pitches;
        EXPECT_EQ(s.solve(l, 30, 1e-3, &m, pitches), SolveOutcome::Interrupted);
        EXPECT_TRUE(s.breakFlag);
        EXPECT_TRUE(pitches.empty());
    }
}

// Four planes collinear with a fifth leave the alignment solution without an answer.
TEST(HipRoofSolverFailures, AFourthCollinearPartnerIsTooMany)
{
    // A comb of five teeth: six base edges on the line y = 5.
    std::vector<Pt> comb = {{0, 0, 0}, {27, 0, 0}, {27, 5, 0}};
    double x = 27;
    for (int t = 0; t < 5; ++t) {
        x -= 2;
        comb.push_back({x, 5, 0});
        comb.push_back({x, 11, 0});
        x -= 3;
        comb.push_back({x, 11, 0});
        comb.push_back({x, 5, 0});
    }
    comb.push_back({0, 5, 0});
    HipRoofSolver s;
    std::vector<Pitch> pitches;
    s.solve(comb, 100, 1e-3, nullptr, pitches);
    // The grouping stops at the fourth partner, before any tracing.
    EXPECT_EQ(s.solveAlignments(), 0);
}

} // namespace
