/*
 * Reads a number off the front of a text. The integer is gathered digit by digit and clamped here,
 * while the real is left to scanCReal, started at position 0.
 */
#include "projectdata/scan_number.h"

#include "common/textline.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

size_t skipSpace(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    return i;
}

} // namespace

bool scanLeadingInt(std::string_view text, int& value)
{
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    long long v = 0;
    // One past the int maximum, so -2147483648 is gathered exactly. Once v reaches it, further
    // digits are passed over, which keeps v below 21474836480 and the multiplication from
    // overflowing.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < kLimit) v = v * 10 + (text[i] - '0');
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    value = static_cast<int>(v);
    return true;
}

bool scanLeadingReal(std::string_view text, double& value)
{
    size_t i = 0;
    return scanCReal(text, i, value);
}
