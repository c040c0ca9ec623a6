// The view-mode list files: VXD.LST (layer wildcards of the plan family after a "V2D" line and
// of the 3-D family after a "V3D" line, up to "END"), VLSOLAI.LST (slabs) and VLTETTI.LST
// (roofs), one wildcard per line. The wildcard match itself is the host's (gcutWcMatch) and is
// handed in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int kViewModePlan = 50; // '2'
inline constexpr int kViewMode3d = 51;   // '3'
inline constexpr int kViewModeBoth = 69; // 'E', "entrambe"

struct VxdList {
    bool hasV2d = false; // a line beginning "V2D" was found
    bool hasV3d = false;
    bool hasEnd = false; // the list ended with an "END" line
    std::vector<std::string> wildcards2d;
    std::vector<std::string> wildcards3d;
};

// Section lines are known by their first three characters, without regard to case; lines
// before the first "V2D" line are free text; blank lines are no wildcard; everything after
// "END" is ignored.
VxdList parseVxdList(std::string_view fileBytes);
// False when the file cannot be read.
bool readVxdListFile(const std::string& path, VxdList& list);

// VLSOLAI.LST / VLTETTI.LST: the wildcards, blank lines left out.
std::vector<std::string> parseLayerListFile(std::string_view fileBytes);
bool readLayerListFile(const std::string& path, std::vector<std::string>& wildcards);

// Whether the 2-D and the 3-D family are shown in a view mode (a mode other than 50, 51 and
// 69 hides both).
bool viewModeShows2d(int mode);
bool viewModeShows3d(int mode);

// The host's wildcard match of a name against one wildcard.
using WildcardMatchFn = std::function<bool(std::string_view name, std::string_view wildcard)>;

// The 2-D value when the name matches a V2D wildcard, the 3-D value for a V3D one (the first
// match in file order decides), -1 for none or a list without V2D line. With `ignoreCase`
// both sides are turned to upper case first (as the view mode is applied); without it they are
// compared as written (as per-viewport storey switching does).
int getLayerFamilyVisibility(const VxdList& list, std::string_view layerName, int value2d, int value3d,
                             const WildcardMatchFn& match, bool ignoreCase);

// The pure part of applyViewModeFromVxdList: for each wildcard of the V2D section and then of
// the V3D section, every layer of `layerNames` whose upper-cased name matches the upper-cased
// wildcard, with true to show it (mode 50 or 69 for the plan family, 51 or 69 for the 3-D
// family) or false to hide it; in that order, so a later entry for the same layer wins.
std::vector<std::pair<std::string, bool>>
planViewMode(const VxdList& list, int mode, const std::vector<std::string>& layerNames, const WildcardMatchFn& match);

// The layers of `layerNames` that a VLSOLAI.LST / VLTETTI.LST list names (upper-cased match),
// each once, in table order.
std::vector<std::string> layersMatchingList(const std::vector<std::string>& wildcards,
                                            const std::vector<std::string>& layerNames, const WildcardMatchFn& match);
