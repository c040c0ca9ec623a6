// Internal link between the prompts and the command machinery.
#pragma once

#include "host/hostinput.h"

namespace gch::detail {

// Answer from the command list of the running sent command. Returns true with the answer in
// out; false when the answer is the source's (no sent command, a "\\" pause, or the sender has
// let the command go on with the user). While the list is empty the command waits for the next
// gcedCommand call of its sender.
bool nextListAnswer(HostInput& out);
// The running command met a cancel (for commandCancelled).
void noteCancel();
// A list answer was rejected by a prompt: the sent command fails.
void noteListRejected();
// The running command's handler could not do its work (gcedFailCommand). False when none runs.
bool noteCommandFailed();
// Runs a transparent command typed as "'NAME" inside a prompt. False when there is no such
// command; prints why when it exists but may not run transparently.
bool runTransparent(std::string_view name, bool& handled);

} // namespace gch::detail
