// A user break that a script or a test asks for ahead of time: the host's break check
// (gcedUsrBrk) answers yes at the n-th check from now, as if Escape had been pressed while a
// long command ran.
#pragma once

namespace gch {

// n >= 1: the n-th check from now reports a break; 0 or less withdraws a pending request.
void scheduleUserBreak(int checks);
// Counts one check; true when it is the one asked for.
bool scheduledUserBreakDue();

} // namespace gch
