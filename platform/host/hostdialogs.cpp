// The host's own dialogs (file and colour choosers), answered from the input source.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "host/gced.h"
#include "host/hostinput.h"
#include "host/textutil.h"

namespace fs = std::filesystem;
using gch::HostInput;

namespace {

// Answers file and colour choosers from prompt input, one line per question. A file chooser loops
// over askFile, which turns an answer into a name, a cancel or a request to type, and
// resolveChosen, which turns the name into a path; a file not found is reported and asked for
// again. The colour choosers share colorDialog, which works on one packed value whose top byte
// gives the kind: 0xC0 by layer, 0xC1 by block, 0xC2 red-green-blue, 0xC3 index. The folder map
// behind the navigation chooser lasts as long as the program. gcedGetRGB stands apart and computes
// an index's colour.
std::map<std::string, std::string>& rememberedFolders()
{
    static std::map<std::string, std::string> m;
    return m;
}

std::string slashes(std::string s)
{
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// The error_code overload makes an unreadable path count as absent instead of throwing. A folder
// does not count as existing here.
bool exists(const std::string& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// A colon in second place counts as a drive, so "C:plan" is absolute too. Expects forward slashes,
// so callers run slashes() first.
bool isAbsolute(const std::string& p) { return !p.empty() && (p[0] == '/' || (p.size() > 1 && p[1] == ':')); }

// Only the part after the last slash is searched for a dot: "a.b/plan" with "dwg" becomes
// "a.b/plan.dwg", while "a/plan.bak" stays. An empty or "*" extension adds nothing.
std::string withExtension(std::string name, const std::string& ext)
{
    if (ext.empty() || ext == "*") return name;
    auto slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.find('.') == std::string::npos) name += "." + ext;
    return name;
}

enum class FileAnswer { kName, kCancel, kTypeIt };

// "@set CONTROL VALUE" and "@select CONTROL ITEM" of the dialog driver's syntax give the value.
bool driverValue(const std::string& t, std::string& value)
{
    auto words = gch::splitWords(t);
    if (words.size() < 3 || !(gch::equalsNoCase(words[0], "@set") || gch::equalsNoCase(words[0], "@select")))
        return false;
    // The search starts behind the first word, so a control name that also occurs inside "@set" is
    // not found there. The value is cut from the line itself, not from the words, which keeps its
    // inner blanks.
    auto pos = t.find(words[1], t.find(words[0]) + words[0].size());
    value = gch::trim(std::string_view(t).substr(pos + words[1].size()));
    return true;
}

// "@color VALUE", the dialog driver's answer of a colour chooser, gives the value.
bool colorLine(const std::string& t, std::string& value)
{
    auto words = gch::splitWords(t);
    if (words.size() < 2 || !gch::equalsNoCase(words[0], "@color")) return false;
    value = gch::trim(std::string_view(t).substr(t.find(words[0]) + words[0].size()));
    // The length test keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return true;
}

// One answer of a file dialog: the name, Enter for the default, "@ok", "@cancel", "@type".
FileAnswer askFile(const std::string& title, const std::string& shown, bool allowType, std::string& name)
{
    std::string prompt = "\n" + (title.empty() ? std::string("Select file") : title);
    if (!shown.empty()) prompt += " <" + shown + ">";
    prompt += ": ";
    HostInput in = gch::nextInput(prompt);
    switch (in.kind) {
    case HostInput::kCancel:
    case HostInput::kEnd:
        return FileAnswer::kCancel;
    case HostInput::kEnter:
        // Enter takes the default shown in the prompt; with no default there is nothing to choose,
        // so it cancels.
        name = shown;
        return name.empty() ? FileAnswer::kCancel : FileAnswer::kName;
    case HostInput::kText:
        break;
    default:
        // A command list may supply a number or another non-text item; its displayed text then
        // serves as the file name, without the "@" handling below.
        name = gch::describeInput(in);
        return FileAnswer::kName;
    }
    std::string t = gch::trim(in.text);
    if (gch::equalsNoCase(t, "@cancel")) return FileAnswer::kCancel;
    if (gch::equalsNoCase(t, "@ok")) {
        name = shown;
        return name.empty() ? FileAnswer::kCancel : FileAnswer::kName;
    }
    // When typing is not allowed, "@type" is not special and goes on as an ordinary file name.
    if (gch::equalsNoCase(t, "@type") && allowType) return FileAnswer::kTypeIt;
    std::string v;
    if (driverValue(t, v)) t = v;
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    name = t;
    return FileAnswer::kName;
}

// Resolves a chosen name to a path: new files relative to the folder, existing ones through the
// folder and then the host's file search. Empty when an existing file is wanted and not found.
std::string resolveChosen(const std::string& chosen, const std::string& folder, bool newFile, bool bareIfSupport)
{
    std::string name = slashes(chosen);
    // A new file need not exist, so its absolute path is returned untested. An absolute path never
    // falls back to the folder or the search.
    if (isAbsolute(name)) return newFile || exists(name) ? name : std::string();
    std::string inFolder = folder.empty() ? name : (fs::path(folder) / name).string();
    if (newFile) return inFolder;
    // The folder wins over the search, so a file of the same name on the search path does not hide
    // the one beside the default. Without a folder, only the search decides.
    if (!folder.empty() && exists(inFolder)) return inFolder;
    std::string found;
    if (gcedFindFile(name.c_str(), found) == RTNORM) {
        // With bareIfSupport the search result only proves that the file can be found; the caller
        // gets the name without a path. A file found in the folder above still comes back with its
        // path.
        if (bareIfSupport && name.find('/') == std::string::npos) return name;
        return found;
    }
    return std::string();
}

// The copy comes from malloc and includes the terminating zero. Nothing here keeps the pointer, so
// it belongs to whoever receives it; null means no memory.
char* dupText(const std::string& s)
{
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

} // namespace

// Flag bits as used here: 1 wants a new file, 2 refuses "@type", 8 allows a bare name, 16 makes
// the default a folder. The result is filled only when RTNORM is returned; a cancel leaves it
// untouched.
int gcedGetFileD(const char* title, const char* defaultName, const char* ext, int flags, resbuf* result)
{
    if (!result) return RTERROR;
    std::string def = slashes(defaultName ? defaultName : "");
    std::string extension = ext ? ext : "";
    bool newFile = flags & 1;
    std::string folder, shown = def;
    if (flags & 16) { // the default names a folder
        folder = def;
        shown.clear();
    } else if (auto slash = def.find_last_of('/'); slash != std::string::npos) {
        folder = def.substr(0, slash);
    }
    // Each round takes a fresh answer. The end of the input counts as a cancel in askFile, so a
    // script that runs out of lines cannot keep this loop going.
    for (;;) {
        std::string name;
        FileAnswer a = askFile(title ? title : "", shown, !(flags & 2), name);
        if (a == FileAnswer::kCancel) return RTCAN;
        if (a == FileAnswer::kTypeIt) {
            // A short of 1 in place of a string tells the caller that the user wants to type the
            // name at the command line.
            result->restype = RTSHORT;
            result->resval.rint = 1;
            return RTNORM;
        }
        name = withExtension(slashes(name), (flags & 4) && name.find('.') != std::string::npos ? "" : extension);
        // A name with a slash already carries its folder. For the default "proj/plan.dwg" the
        // folder is "proj" and Enter returns the full default; joining both would give
        // "proj/proj/plan.dwg".
        std::string path = resolveChosen(name, isAbsolute(name) || name.find('/') != std::string::npos ? "" : folder,
                                         newFile, flags & 8);
        if (!path.empty()) {
            char* s = dupText(path);
            if (!s) return RTERROR;
            result->restype = RTSTR;
            result->resval.rstring = s;
            return RTNORM;
        }
        gch::hostWrite("\nCannot find the file \"" + name + "\".");
    }
}

int gcedGetFileNavDialog(const char* title, const char* defaultName, const char* extensions, const char* dialogName,
                         int flags, resbuf** result)
{
    if (!result) return RTERROR;
    *result = nullptr;
    std::string exts = extensions ? extensions : "";
    // For "dwg;dxf" this gives "dwg". Without a semicolon find returns npos, and substr then takes
    // the whole list.
    std::string firstExt = exts.substr(0, exts.find(';'));
    std::string key = dialogName ? dialogName : "";
    // A dialog name seen for the first time gets an empty entry, meaning no folder. The entry of
    // the empty key stays empty, because the store below skips it.
    std::string folder = rememberedFolders()[key];
    std::string def = slashes(defaultName ? defaultName : "");
    std::error_code ec;
    if (!def.empty() && fs::is_directory(def, ec)) { // a folder to start in, no name
        folder = def;
        def.clear();
    }
    bool newFile = flags & 1;
    for (;;) {
        std::string name;
        FileAnswer a = askFile(title ? title : "", def, false, name);
        // "@type" was not allowed in the call, so anything but a name is a cancel.
        if (a != FileAnswer::kName) return RTCAN;
        name = withExtension(slashes(name), firstExt);
        std::string base = isAbsolute(name) ? "" : folder;
        std::string path = resolveChosen(name, base, newFile, false);
        if (path.empty()) {
            gch::hostWrite("\nCannot find the file \"" + name + "\".");
            continue;
        }
        auto slash = path.find_last_of('/');
        // Stored only once a path is accepted, so cancelled or failed attempts do not move the
        // folder. The next chooser with the same dialog name starts here.
        if (slash != std::string::npos && !key.empty()) rememberedFolders()[key] = path.substr(0, slash);
        resbuf* rb = odutNewRb(RTSTR);
        if (!rb) return RTERROR;
        odutSetRbString(rb, path.c_str());
        *result = rb;
        return RTNORM;
    }
}

namespace {

// A colour answer; returns 1 chosen, 0 keep, -1 cancel, -2 invalid.
int readColorAnswer(const std::string& prompt, bool allowMeta, bool trueColor, uint32_t& packed)
{
    HostInput in = gch::nextInput(prompt);
    if (in.kind == HostInput::kCancel || in.kind == HostInput::kEnd) return -1;
    if (in.kind == HostInput::kEnter) return 0;
    std::string t = in.kind == HostInput::kText ? gch::trim(in.text) : gch::describeInput(in);
    std::string v;
    // Both driver forms are unwrapped to the bare value, so "@color 3" and "3" take the same way
    // through the tests below.
    if (driverValue(t, v) || colorLine(t, v)) t = v;
    std::string u = gch::upperCase(t);
    if (u == "@CANCEL") return -1;
    if (u == "@OK") return 0;
    if (u.size() == 7 && u[0] == '#' && trueColor) {
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(u.c_str() + 1, &end, 16);
        if (!end || *end) return -2;
        // Example: "#FF8000" gives 0xC2FF8000.
        packed = 0xC2000000u | static_cast<uint32_t>(rgb);
        return 1;
    }
    static const char* names[] = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    for (int i = 0; i < 7; ++i)
        if (u == names[i]) {
            // The names are in index order from 1: "BLUE" sits at position 4, hence index 5 and
            // 0xC3000005.
            packed = 0xC3000000u | static_cast<uint32_t>(i + 1);
            return 1;
        }
    if (u == "BYLAYER" || u == "BYBLOCK") {
        if (!allowMeta) return -2;
        packed = u == "BYLAYER" ? 0xC0000000u : 0xC1000000u;
        return 1;
    }
    if (u.compare(0, 4, "RGB:") == 0) u.erase(0, 4);
    if (u.find(',') != std::string::npos) {
        if (!trueColor) return -2;
        double c[3];
        std::size_t b = 0;
        for (int i = 0; i < 3; ++i) {
            std::size_t e = u.find(',', b);
            std::string part = u.substr(b, e == std::string::npos ? std::string::npos : e - b);
            // The range is tested before the cast to int, so the cast only sees values from 0 to
            // 255; fractions such as 1.5 are refused.
            if (!gch::parseReal(part, c[i]) || c[i] < 0 || c[i] > 255 || c[i] != static_cast<int>(c[i])) return -2;
            // A comma must follow the first two parts and none the third: "1,2" fails at the
            // second part, "1,2,3,4" at the third. This also means b is not used after the last
            // part.
            if ((e == std::string::npos) != (i == 2)) return -2;
            b = e + 1;
        }
        // Example: "255,128,0" gives 0xC2FF8000, the same value as "#FF8000".
        packed = 0xC2000000u | (static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) |
                 static_cast<uint32_t>(c[2]);
        return 1;
    }
    long n;
    if (!gch::parseInt(u, n)) return -2;
    if (n >= 1 && n <= 255) {
        packed = 0xC3000000u | static_cast<uint32_t>(n);
        return 1;
    }
    // 0 and 256 are the numeric forms of by block and by layer, so they need the same permission
    // as the words.
    if (allowMeta && (n == 0 || n == 256)) {
        packed = n == 256 ? 0xC0000000u : 0xC1000000u;
        return 1;
    }
    return -2;
}

// Writes the current colour in a form readColorAnswer can read back: 0xC2FF8000 becomes
// "255,128,0", 0xC3000005 becomes "5".
std::string colorText(uint32_t packed)
{
    switch (packed >> 24) {
    case 0xC0:
        return "BYLAYER";
    case 0xC1:
        return "BYBLOCK";
    case 0xC2:
        return std::to_string((packed >> 16) & 255) + "," + std::to_string((packed >> 8) & 255) + "," +
               std::to_string(packed & 255);
    default:
        return std::to_string(packed & 0xFFFFFF);
    }
}

bool colorDialog(uint32_t& packed, bool allowMeta, bool trueColor)
{
    for (;;) {
        // Works on a copy, so packed changes only on success. When the answer keeps the default, v
        // still holds the old value and storing it is harmless.
        uint32_t v = packed;
        int r = readColorAnswer("\nSelect color <" + colorText(packed) + ">: ", allowMeta, trueColor, v);
        if (r == -1) return false;
        if (r >= 0) {
            packed = v;
            return true;
        }
        gch::hostWrite("\nInvalid color.");
        // A person types again; a script has given its answer, and the lines after it are
        // not this chooser's.
        if (!gch::inputSource()->echoesItself()) {
            gch::failRunningCommands();
            return false;
        }
    }
}

} // namespace

bool gcedSetColorDialog(int& color, bool allowMetaColor, int currentLayerColor)
{
    (void)currentLayerColor;
    uint32_t packed = color == 256 ? 0xC0000000u
                      : color == 0 ? 0xC1000000u
                                   : 0xC3000000u | static_cast<uint32_t>(color & 255);
    // True colours are switched off, so only the kinds 0xC0, 0xC1 and 0xC3 can come back and the
    // conversion below covers them.
    if (!colorDialog(packed, allowMetaColor, false)) return false;
    uint32_t m = packed >> 24;
    color = m == 0xC0 ? 256 : m == 0xC1 ? 0 : static_cast<int>(packed & 255);
    return true;
}

bool gcedSetColorDialogTrueColor(uint32_t& color, bool allowMetaColor, uint32_t currentLayerColor, int tabs)
{
    (void)currentLayerColor;
    (void)tabs;
    uint32_t packed = color;
    // A value without a known kind byte, such as a plain 5, is replaced by index 7 as the default
    // shown.
    if ((packed >> 24) < 0xC0 || (packed >> 24) > 0xC3) packed = 0xC3000000u | 7;
    if (!colorDialog(packed, allowMetaColor, true)) return false;
    color = packed;
    return true;
}

uint32_t gcedGetRGB(int colorIndex)
{
    static const uint32_t basic[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                       0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    if (colorIndex <= 0) return 0x000000;
    if (colorIndex < 10) return basic[colorIndex];
    if (colorIndex >= 250) {
        static const uint32_t greys[6] = {51, 91, 132, 173, 214, 255};
        // Tested before the table is read, which keeps the grey position between 0 and 5.
        if (colorIndex > 255) return 0xFFFFFF;
        uint32_t g = greys[colorIndex - 250];
        return (g << 16) | (g << 8) | g;
    }
    // 24 hues of 15 degrees, five values, full and half saturation in turn.
    int hue = (colorIndex - 10) / 10;
    // The last digit picks the shade: its half selects one of five values, and an odd digit raises
    // the lowest channel to half the value.
    int k = colorIndex % 10;
    static const int values[5] = {255, 204, 153, 127, 76};
    int v = values[k / 2];
    int lo = (k % 2) ? v / 2 : 0;
    double h = hue * 15.0;
    int sector = static_cast<int>(h / 60.0);
    double f = (h - sector * 60.0) / 60.0;
    // Example: index 34 has hue 2 (30 degrees), value 153, lo 0 and f 0.5, so up is 76 and the
    // colour is 153,76,0. Index 35 has lo 76 and gives 153,114,76.
    int up = lo + static_cast<int>((v - lo) * f);
    int down = lo + static_cast<int>((v - lo) * (1.0 - f));
    int r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = v, g = up, b = lo;
        break;
    case 1:
        r = down, g = v, b = lo;
        break;
    case 2:
        r = lo, g = v, b = up;
        break;
    case 3:
        r = lo, g = down, b = v;
        break;
    case 4:
        r = up, g = lo, b = v;
        break;
    // Sector 5, since hue 23 at 345 degrees is the largest that indexes up to 249 reach.
    default:
        r = v, g = lo, b = down;
        break;
    }
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
