// The rows of a table checked in one test, so that they share one interpreter or one host
// run: each row under a trace that names it, and a fatal failure ends its own row only.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testrows {

// The fatal failures the running test has reported so far: a row compares the count before
// and after a step that reports its failures without returning them.
inline int fatalFailures()
{
    const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).fatally_failed() ? 1 : 0;
    return n;
}

// check(row) for every row, traced with label(row); an ASSERT in check leaves that row only.
template <class Rows, class Label, class Check>
void forEachRow(const Rows& rows, Label label, Check check)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(label(row)));
        check(row);
    }
}

} // namespace testrows
