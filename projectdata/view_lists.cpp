/*
 * Turns the text of wildcard list files into lists and matches layer names against them, without
 * touching a drawing. The read functions load the bytes and hand them to the parse functions; the
 * matching functions then take the parsed lists, the layer names and the caller's match function.
 * No state is kept between calls, and the results are values or names for the caller to act on.
 */
#include "projectdata/view_lists.h"

#include "common/textline.h"

namespace {

bool isBlank(std::string_view s)
{
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Compares three characters only, so a wildcard such as "ENDWALL*" inside a section counts as the
// END line.
bool isKeyword(std::string_view line, std::string_view keyword)
{
    return line.size() >= 3 && equalsNoCase(line.substr(0, 3), keyword);
}

} // namespace

VxdList parseVxdList(std::string_view fileBytes)
{
    VxdList list;
    TextLineReader reader(fileBytes);
    std::string line;
    // The state only moves forward. A "V3D" or "END" line before the first "V2D" is skipped as
    // free text, and a second "V2D" line is stored as a wildcard.
    enum { Before, In2d, In3d } state = Before;
    while (reader.readTextLine(line)) {
        if (state == Before) {
            if (isKeyword(line, "V2D")) {
                list.hasV2d = true;
                state = In2d;
            }
            continue;
        }
        if (isKeyword(line, "END")) {
            list.hasEnd = true;
            break;
        }
        if (state == In2d && isKeyword(line, "V3D")) {
            list.hasV3d = true;
            state = In3d;
            continue;
        }
        if (isBlank(line)) continue;
        (state == In2d ? list.wildcards2d : list.wildcards3d).push_back(line);
    }
    return list;
}

bool readVxdListFile(const std::string& path, VxdList& list)
{
    std::string bytes;
    if (!readFileBytes(path, bytes)) {
        // Resets the list so that a failed read leaves nothing from an earlier one.
        list = VxdList();
        return false;
    }
    list = parseVxdList(bytes);
    return true;
}

std::vector<std::string> parseLayerListFile(std::string_view fileBytes)
{
    std::vector<std::string> out;
    for (std::string& line : splitTextLines(fileBytes))
        if (!isBlank(line)) out.push_back(std::move(line));
    return out;
}

bool readLayerListFile(const std::string& path, std::vector<std::string>& wildcards)
{
    std::string bytes;
    wildcards.clear();
    if (!readFileBytes(path, bytes)) return false;
    wildcards = parseLayerListFile(bytes);
    return true;
}

bool viewModeShows2d(int mode) { return mode == kViewModePlan || mode == kViewModeBoth; }
bool viewModeShows3d(int mode) { return mode == kViewMode3d || mode == kViewModeBoth; }

int getLayerFamilyVisibility(const VxdList& list, std::string_view layerName, int value2d, int value3d,
                             const WildcardMatchFn& match, bool ignoreCase)
{
    // An empty std::function would throw when called, so it is treated like a list without
    // families.
    if (!list.hasV2d || !match) return -1;
    const std::string name = ignoreCase ? toUpperUtf8(layerName) : std::string(layerName);
    auto matches = [&](const std::string& wc) { return ignoreCase ? match(name, toUpperUtf8(wc)) : match(name, wc); };
    // The whole 2-D list is tried before the 3-D one, so a name matching both families gets
    // value2d.
    for (const std::string& wc : list.wildcards2d)
        if (matches(wc)) return value2d;
    for (const std::string& wc : list.wildcards3d)
        if (matches(wc)) return value3d;
    return -1;
}

std::vector<std::pair<std::string, bool>>
planViewMode(const VxdList& list, int mode, const std::vector<std::string>& layerNames, const WildcardMatchFn& match)
{
    std::vector<std::pair<std::string, bool>> plan;
    if (!list.hasV2d || !match) return plan;
    std::vector<std::string> upper;
    upper.reserve(layerNames.size());
    for (const std::string& n : layerNames) upper.push_back(toUpperUtf8(n));
    auto apply = [&](const std::vector<std::string>& wildcards, bool show) {
        // Wildcards form the outer loop to keep file order. In mode 50, a layer "WALLS" matching
        // "WALL*" under V2D and "*S" under V3D yields (WALLS, true), then (WALLS, false).
        for (const std::string& wc : wildcards) {
            const std::string w = toUpperUtf8(wc);
            for (size_t k = 0; k < layerNames.size(); ++k)
                if (match(upper[k], w)) plan.emplace_back(layerNames[k], show);
        }
    };
    apply(list.wildcards2d, viewModeShows2d(mode));
    apply(list.wildcards3d, viewModeShows3d(mode));
    return plan;
}

std::vector<std::string> layersMatchingList(const std::vector<std::string>& wildcards,
                                            const std::vector<std::string>& layerNames, const WildcardMatchFn& match)
{
    std::vector<std::string> out;
    if (!match) return out;
    std::vector<std::string> upper;
    upper.reserve(wildcards.size());
    for (const std::string& w : wildcards) upper.push_back(toUpperUtf8(w));
    for (const std::string& n : layerNames) {
        const std::string name = toUpperUtf8(n);
        for (const std::string& w : upper)
            if (match(name, w)) {
                out.push_back(n);
                // Stopping at the first match keeps a layer named by two wildcards from being
                // returned twice.
                break;
            }
    }
    return out;
}
