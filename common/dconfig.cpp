/*
 * Looks up "key=value" settings by scanning the text line by line from the top. The variants
 * taking a FindFileFn locate and read the whole file again on each call, keep nothing between
 * calls, and pass the bytes to the text variants.
 */
#include "common/dconfig.h"

#include "common/textline.h"

namespace {

// The text after "key=" on a line that starts with it, or npos.
size_t valueStart(std::string_view line, std::string_view key)
{
    // The size test comes before line[key.size()] to keep that index inside the line. Key "ab" on
    // "ab=5" gives 3, where "5" starts.
    if (key.empty() || line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != '=')
        return std::string_view::npos;
    return key.size() + 1;
}

bool readConfig(const FindFileFn& find, std::string& bytes)
{
    std::string path;
    if (!find || !find(kDconfigFileName, path)) return false;
    return readFileBytes(path, bytes);
}

} // namespace

int getDconfigIntFromText(std::string_view fileBytes, std::string_view key)
{
    TextLineReader reader(fileBytes);
    std::string line;
    while (reader.readTextLine(line)) {
        size_t i = valueStart(line, key);
        int v = 0;
        // A matching line without a readable integer does not end the search; a later one may
        // still answer.
        if (i != std::string_view::npos && scanCInt(line, i, v)) return v;
    }
    return -1;
}

bool getDconfigStringFromText(std::string_view fileBytes, std::string_view key, std::string& value)
{
    TextLineReader reader(fileBytes);
    std::string line;
    while (reader.readTextLine(line)) {
        size_t i = valueStart(line, key);
        // "key=" with nothing after it is passed over in the same way.
        if (i == std::string_view::npos || i >= line.size()) continue;
        value = line.substr(i);
        return true;
    }
    return false;
}

int getDconfigInt(const FindFileFn& find, std::string_view key)
{
    std::string bytes;
    if (!readConfig(find, bytes)) return -1;
    return getDconfigIntFromText(bytes, key);
}

bool getDconfigString(const FindFileFn& find, std::string_view key, std::string& value)
{
    std::string bytes;
    if (!readConfig(find, bytes)) return false;
    return getDconfigStringFromText(bytes, key, value);
}
