// The labels of the structural grid's axes, as the grid numbers them.
#include <gtest/gtest.h>

#include "drafting/grid.h"

namespace {

TEST(GridLabels, LettersRunPastZAndDigitsPastNine)
{
    struct Row {
        const char* prefix;
        int code, index;
        const char* want;
    };
    // Letters count without a zero: 26 single ones, then 26 * 26 pairs, so index 701 is ZZ and 702
    // is AAA. A start at Y counts from 24, so index 2 gives AA. Code 0 leaves the prefix alone.
    const Row rows[] = {
        {"", 'A', 0, "A"},   {"", 'A', 25, "Z"},    {"", 'A', 26, "AA"},  {"", 'A', 29, "AD"},
        {"", 'A', 701, "ZZ"}, {"", 'A', 702, "AAA"}, {"", 'Y', 2, "AA"},  {"", 'a', 27, "ab"},
        {"", '9', 0, "9"},   {"", '9', 2, "11"},    {"P", '1', 3, "P4"},  {"X", 0, 5, "X"},
        {"", '#', 1, "$"},
    };
    for (const Row& r : rows) EXPECT_EQ(gridAxisLabel(r.prefix, r.code, r.index), r.want) << r.code << "+" << r.index;
}

} // namespace
