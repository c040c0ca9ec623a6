// The keys of the interactive command line as readline gets them. Escape alone cancels; the
// escape sequences of the function keys are swallowed whole, so F1 or F5 is neither a cancel nor
// stray letters; cursor and editing keys go on to readline as the terminal sent them.
#pragma once

#include <deque>
#include <functional>

namespace cadhost {

class TerminalKeys {
public:
    // The code given to readline for a lone Escape (bound there to the cancel).
    static constexpr int kLoneEscape = 0x1C;
    // next: the next byte (-1 at the end); moreWaiting: whether another byte follows at once.
    TerminalKeys(std::function<int()> next, std::function<bool()> moreWaiting)
        : next_(std::move(next)), moreWaiting_(std::move(moreWaiting))
    {
    }
    // The next key code for readline.
    int get();

private:
    std::function<int()> next_;
    std::function<bool()> moreWaiting_;
    std::deque<int> queued_;
};

} // namespace cadhost
