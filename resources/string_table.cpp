#include "resources/string_table.h"

#include <iterator>

namespace {

struct StringEntry {
    unsigned id;
    const char* text;
};

// In identifier order.
constexpr StringEntry kStrings[] = {
    {kIdsCannotDefine, "\nNon è possibile definire %s"},
};

}  // namespace

const char* edfxResourceString(unsigned id)
{
    for (const StringEntry& s : kStrings)
        if (s.id == id) return s.text;
    return "";
}
