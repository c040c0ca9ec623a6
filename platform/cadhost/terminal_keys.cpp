#include "cadhost/terminal_keys.h"

#include <string>

namespace cadhost {

namespace {

constexpr int kEsc = 0x1B;

// Sequences readline binds (arrows, Home, End, Insert, Delete, Page Up/Down, with modifiers).
bool readlineKnows(char intro, const std::string& params, int final)
{
    if (final == 'A' || final == 'B' || final == 'C' || final == 'D' || final == 'H' || final == 'F') return true;
    if (intro != '[' || final != '~') return false;
    std::string first = params.substr(0, params.find(';'));
    return first.size() == 1 && first[0] >= '1' && first[0] <= '8';
}

} // namespace

int TerminalKeys::get()
{
    for (;;) {
        if (!queued_.empty()) {
            int c = queued_.front();
            queued_.pop_front();
            return c;
        }
        int c = next_();
        if (c != kEsc) return c;
        if (!moreWaiting_()) return kLoneEscape;
        int intro = next_();
        if (intro < 0) return kLoneEscape;
        if (intro != '[' && intro != 'O') {
            queued_.push_back(intro); // Meta + key
            return kEsc;
        }
        // CSI: parameters and intermediates, then one final byte; SS3: one final byte.
        std::string params;
        int b = next_();
        if (intro == '[')
            while (b >= 0x20 && b <= 0x3F && params.size() < 16) {
                params.push_back(static_cast<char>(b));
                b = next_();
            }
        if (b < 0) return kLoneEscape;
        if (readlineKnows(static_cast<char>(intro), params, b)) {
            queued_.push_back(intro);
            for (char p : params) queued_.push_back(static_cast<unsigned char>(p));
            queued_.push_back(b);
            return kEsc;
        }
        // A function key: nothing is bound to it.
    }
}

} // namespace cadhost
