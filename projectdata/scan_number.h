// Numbers read from the start of a text the way "%d" and "%lf" read them (leading white space,
// a sign, as many digits as form a number; what follows is ignored), without the C locale.
#pragma once

#include <string_view>

// False when no number starts the text. Values beyond the int range are clamped to it.
bool scanLeadingInt(std::string_view text, int& value);
// False when no number starts the text, or when it is not finite.
bool scanLeadingReal(std::string_view text, double& value);
