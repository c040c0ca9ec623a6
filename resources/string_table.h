// The module's string table: texts by resource identifier.
#pragma once

// "\nNon è possibile definire %s": a LISP function could not be defined.
inline constexpr unsigned kIdsCannotDefine = 1040;

// The text of a string of the table, or "" for an identifier it does not hold.
const char* edfxResourceString(unsigned id);
