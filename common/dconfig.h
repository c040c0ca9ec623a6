// The configuration file edfxDconfig.cfg: lines "key=value". A key is matched at the start of a
// line exactly as written (case included) and directly followed by "="; the first line that
// gives a value wins.
#pragma once

#include <string>
#include <string_view>

#include "common/support_files.h"

inline constexpr const char* kDconfigFileName = "edfxDconfig.cfg";

// From the file's bytes: the integer of the first line "key=N" (N read as "%d" reads it:
// white space, sign, digits; what follows the digits is ignored), or -1 when no line gives one.
int getDconfigIntFromText(std::string_view fileBytes, std::string_view key);
// From the file's bytes: true and the rest of the first line "key=VALUE" (at least one
// character, to the end of the line); false and `value` untouched otherwise.
bool getDconfigStringFromText(std::string_view fileBytes, std::string_view key, std::string& value);

// The same on the edfxDconfig.cfg found on the support path; -1 / false when it is not found
// or cannot be read.
int getDconfigInt(const FindFileFn& find, std::string_view key);
bool getDconfigString(const FindFileFn& find, std::string_view key, std::string& value);
