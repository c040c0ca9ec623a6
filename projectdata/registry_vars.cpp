/*
 * Keeps per-user variables and the user's list of library folders as texts in the registry,
 * reached through an interface that can be replaced. Reading a variable first fills in its
 * built-in default, then lets a usable stored text override it; writing turns one value into text.
 * The folder list is a single value under the same key, one folder per line, and is rewritten
 * whole when a folder is added.
 */
#include "projectdata/registry_vars.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "common/textline.h"
#include "projectdata/scan_number.h"

#include "win/winreg.h"

namespace {

enum class Kind { Text, Integer, Real };

// The kind decides which default counts; the fields of the other kinds are fillers. A text
// variable has the empty text as its default.
struct UserVariableDef {
    const char* name;
    Kind kind;
    int integerDefault;
    double realDefault;
};

constexpr UserVariableDef kVariables[] = {
    {"povDirSupporto", Kind::Text, 0, 0.0},        {"povColAmbiente", Kind::Integer, 9633776, 0.0},
    {"povIntAmbiente", Kind::Real, 0, 1.0},        {"povColSfondo", Kind::Integer, 15540736, 0.0},
    {"povColZenit", Kind::Integer, 16159600, 0.0}, {"povColOrizzonte", Kind::Integer, 1065953, 0.0},
    {"prefQueryPalette", Kind::Integer, 0, 0.0},   {"qualitaRadiosity", Kind::Integer, 2, 0.0},
    {"povBrightness", Kind::Real, 0, 0.0},         {"povGrayHold", Kind::Real, 0, 0.0},
    {"povSenzaLuci", Kind::Integer, 0, 0.0},
};

class PlatformRegistry : public UserRegistry {
public:
    std::optional<std::string> readText(std::string_view key, std::string_view name) override
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, std::string(key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return std::nullopt;
        const std::string valueName(name);
        DWORD type = 0, size = 0;
        std::optional<std::string> result;
        // The first query asks for type and size alone. Should the value grow before the second
        // query, that one fails and the value counts as absent.
        if (RegQueryValueExW(k, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ)) {
            std::string data(size, '\0');
            if (RegQueryValueExW(k, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
                ERROR_SUCCESS) {
                // The size reported may include the terminating NUL, or the data may have none, so
                // the text is cut at the first NUL found.
                data.resize(std::min<size_t>(size, data.size()));
                if (auto nul = data.find('\0'); nul != std::string::npos) data.resize(nul);
                result = std::move(data);
            }
        }
        RegCloseKey(k);
        return result;
    }
    bool writeText(std::string_view key, std::string_view name, std::string_view text) override
    {
        HKEY k = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, std::string(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
            return false;
        std::string data(text);
        // The size includes the terminating NUL, which a REG_SZ value is expected to carry.
        const LONG r = RegSetValueExW(k, std::string(name).c_str(), 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
        RegCloseKey(k);
        return r == ERROR_SUCCESS;
    }
};

// Replacement for the platform registry, not owned: it must live until another is set. Setting
// null brings the platform registry back.
UserRegistry* gRegistry = nullptr;

UserRegistry& registry()
{
    static PlatformRegistry platform;
    return gRegistry ? *gRegistry : platform;
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes: "è" is C3 A8, and A8 is
// skipped, so the result is 1.
size_t utf8Length(std::string_view s)
{
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

void setUserRegistry(UserRegistry* r) { gRegistry = r; }

// Fills whichever outputs are not null. A name missing from the table has no default, so without a
// usable stored value the caller's variables stay as they were; callers should initialise them.
void readUserVariable(std::string_view name, int* integer, double* real, std::string* text)
{
    for (const UserVariableDef& d : kVariables) {
        if (!equalsNoCase(name, d.name)) continue;
        switch (d.kind) {
        case Kind::Text:
            if (text) text->clear();
            break;
        case Kind::Integer:
            if (integer) *integer = d.integerDefault;
            break;
        case Kind::Real:
            if (real) *real = d.realDefault;
            break;
        }
        break;
    }
    std::optional<std::string> stored = registry().readText(kUserVariablesKey, name);
    // What does not fit the reader's buffer is not read.
    if (!stored || stored->empty() || utf8Length(*stored) > kUserVariableMaxChars) return;
    if (text) *text = *stored;
    if (real) {
        double v = 0.0;
        // A stored text that is no number leaves the default in place.
        if (scanLeadingReal(*stored, v)) *real = v;
    }
    if (integer) {
        int v = 0;
        if (scanLeadingInt(*stored, v)) *integer = v;
    }
}

// Writes the first value that is not null, in the order integer, real, text, and does nothing when
// all are null.
void writeUserVariable(std::string_view name, const int* integer, const double* real, const std::string* text)
{
    std::string value;
    if (integer) {
        value = std::to_string(*integer);
    } else if (real) {
        char buf[400];
        // Six fixed decimals, so 1.5 becomes "1.500000", with a point whatever the locale. The
        // largest double needs 309 digits before the point, which the buffer holds.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *real, std::chars_format::fixed, 6);
        if (ec != std::errc()) return;
        value.assign(buf, end);
    } else if (text) {
        value = *text;
    } else {
        return;
    }
    registry().writeText(kUserVariablesKey, name, value);
}

namespace {
constexpr const char* kListedLibrariesValue = "librerieUtente";
}

// Splits the stored text at line feeds and skips empty lines. It reads the registry directly, so
// the length limit of readUserVariable does not apply to the list.
std::vector<std::string> userListedLibraryFolders()
{
    std::vector<std::string> folders;
    const std::optional<std::string> stored = registry().readText(kUserVariablesKey, kListedLibrariesValue);
    if (!stored) return folders;
    std::size_t from = 0;
    while (from < stored->size()) {
        std::size_t end = stored->find('\n', from);
        if (end == std::string::npos) end = stored->size();
        if (end > from) folders.emplace_back(stored->substr(from, end - from));
        from = end + 1;
    }
    return folders;
}

void rememberUserListedLibraryFolders(const std::vector<std::string>& folders)
{
    std::vector<std::string> listed = userListedLibraryFolders();
    bool added = false;
    for (const std::string& f : folders) {
        // A line end would split the folder in two.
        if (f.empty() || f.find_first_of("\r\n") != std::string::npos) continue;
        // The comparison is exact, letter case included. It also catches a folder given twice in
        // one call, since accepted ones join the list at once.
        if (std::find(listed.begin(), listed.end(), f) != listed.end()) continue;
        listed.push_back(f);
        added = true;
    }
    // Nothing new means no write to the registry.
    if (!added) return;
    std::string text;
    for (const std::string& f : listed) text += (text.empty() ? "" : "\n") + f;
    registry().writeText(kUserVariablesKey, kListedLibrariesValue, text);
}
