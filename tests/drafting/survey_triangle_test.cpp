// The triangle rule of the survey tools: a side from its known neighbour and the two lengths.
#include <gtest/gtest.h>

#include "drafting/survey.h"

namespace {

TEST(SurveyTriangle, TheCandidatesLieAtTheMeasuredLengths)
{
    std::array<GeomPoint, 2> m;
    ASSERT_TRUE(solveSurveyTriangle({0, 0, 0}, 0, 5, 3, 4, m));
    EXPECT_NEAR(m[0][0], 1.8, 1e-12);
    EXPECT_NEAR(m[0][1], 2.4, 1e-12);
    EXPECT_NEAR(m[1][1], -2.4, 1e-12);
    EXPECT_FALSE(solveSurveyTriangle({0, 0, 0}, 0, 5, 3, 9, m)); // b + L < c
    EXPECT_FALSE(solveSurveyTriangle({0, 0, 0}, 0, 5, 0, 5, m)); // no side
    EXPECT_FALSE(solveSurveyTriangle({0, 0, 0}, 0, 5, 1, 1, m)); // too short to meet
}

} // namespace
