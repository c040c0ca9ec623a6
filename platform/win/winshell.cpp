/*
 * Answers questions about special folders, new GUIDs and support files from environment variables,
 * the user's user-dirs.dirs file and three variables private to this file. The folder functions
 * read the environment afresh at each call and fall back to fixed defaults;
 * SHGetSpecialFolderPathW only picks one of them by number. The setters replace the GUID source or
 * the search folders, which CoCreateGuid and supportSearchPath consult at their next call.
 * findOnSupportPath walks those folders through findInFolderNoCase, so names need not match in
 * case.
 */
#include "win/winshell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

std::string homeFolder()
{
    const char* h = std::getenv("HOME");
    return h && *h ? std::string(h) : std::string("/tmp");
}

// An XDG_CONFIG_HOME that is set but empty counts as unset.
std::string configHome()
{
    const char* x = std::getenv("XDG_CONFIG_HOME");
    if (x && *x) return x;
    return homeFolder() + "/.config";
}

GuidSource gGuidSource;
std::vector<std::string> gSupportPath;
std::function<std::vector<std::string>()> gSupportProvider;

// Changes A to Z only; the bytes of multi-byte UTF-8 letters pass unchanged, so "È" and "è" stay
// different.
std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::string getDocumentsFolder()
{
    // user-dirs.dirs lines: XDG_DOCUMENTS_DIR="$HOME/Documenti"
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // The key must stand at the line start, so lines commented out with # are passed over.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = homeFolder() + v.substr(5);
        // With HOME=/home/u the value "$HOME/Documenti" has become /home/u/Documenti here; a
        // relative or empty value is ignored and reading goes on.
        if (!v.empty() && v[0] == '/') {
            while (v.size() > 1 && v.back() == '/') v.pop_back();
            return v;
        }
    }
    return homeFolder() + "/Documents";
}

std::string getTempFolder()
{
    const char* t = std::getenv("TMPDIR");
    std::string r = t && *t ? t : "/tmp";
    if (r.back() != '/') r += '/';
    return r;
}

std::string getProgramFilesFolder()
{
    const char* p = std::getenv("EDFX_PROGRAM_FILES");
    std::string r = p && *p ? p : "/opt";
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

std::string getUserConfigFolder() { return configHome() + "/edfx20"; }

BOOL SHGetSpecialFolderPathW(CWnd*, std::string& path, int csidl, BOOL create)
{
    switch (csidl) {
    case CSIDL_PERSONAL:
        path = getDocumentsFolder();
        break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        path = getUserConfigFolder();
        break;
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86:
        path = getProgramFilesFolder();
        break;
    default:
        return FALSE;
    }
    // A failed creation lands in ec and does not alter the result: TRUE means that csidl is known,
    // not that the folder exists.
    if (create) {
        std::error_code ec;
        fs::create_directories(path, ec);
    }
    return TRUE;
}

DWORD GetTempPathW(std::string& path)
{
    path = getTempFolder();
    return static_cast<DWORD>(path.size());
}

HRESULT CoCreateGuid(GUID* g)
{
    if (!g) return E_POINTER;
    if (gGuidSource) {
        *g = gGuidSource();
        return S_OK;
    }
    static std::random_device rd;
    std::uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
        std::uint32_t r = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    // Only the top bits are fixed, the rest stay random: 0xAB becomes 0x4B here, and 0xFF becomes
    // 0xBF in the next line.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // variant 10xx
    // Bytes are joined high byte first, so that the 4 set in b[6] becomes the first digit of the
    // third printed group.
    g->Data1 = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    g->Data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    g->Data3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
    for (int k = 0; k < 8; ++k) g->Data4[k] = b[8 + k];
    return S_OK;
}

void setGuidSource(GuidSource source) { gGuidSource = std::move(source); }

std::string guidToString(const GUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

void setSupportSearchPath(std::vector<std::string> folders)
{
    gSupportPath = std::move(folders);
    // A provider left in place would win over the new list in supportSearchPath.
    gSupportProvider = nullptr;
}

void setSupportPathProvider(std::function<std::vector<std::string>()> provider)
{
    gSupportProvider = std::move(provider);
}

std::vector<std::string> supportSearchPath() { return gSupportProvider ? gSupportProvider() : gSupportPath; }

std::optional<std::string> findInFolderNoCase(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    fs::path exact = fs::path(folder) / name;
    if (fs::exists(exact, ec)) return exact.string();
    const std::string want = lowerAscii(name);
    // An unreadable folder sets ec, which ends the loop and gives nullopt instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (lowerAscii(it->path().filename().string()) == want) return it->path().string();
    return std::nullopt;
}

std::optional<std::string> findOnSupportPath(const std::string& name)
{
    if (name.empty()) return std::nullopt;
    std::string n = name;
    for (char& c : n)
        if (c == '\\') c = '/';
    std::error_code ec;
    if (n.find('/') != std::string::npos && fs::exists(n, ec)) return n;
    // Only the last part is looked up in the folders: "C:\lib\Door.dwg" is searched as "Door.dwg".
    std::string base = fs::path(n).filename().string();
    for (const std::string& dir : supportSearchPath())
        if (auto f = findInFolderNoCase(dir, base)) return f;
    return std::nullopt;
}
