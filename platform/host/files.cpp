// The support search path and the host's file search.
#include "win/winshell.h"
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "db/OdDbHatch.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/textutil.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& supportFolders()
{
    static std::vector<std::string> v;
    return v;
}

bool isFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool isDir(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A folder's entries by folded name (the first of each in the folder's order), kept while the
// folder's modification time stays: adding, removing or renaming an entry changes it. Support
// files are looked up for every command and every hatch, and the drawing's folder, searched
// first, may be large.
struct FolderListing {
    fs::file_time_type modified{};
    std::unordered_map<std::string, std::string> byFoldedName;
};

// A folder changed within this much of its listing may change again within its clock's tick
// unseen: such a listing is not kept.
constexpr auto kFolderClockSlack = std::chrono::seconds(2);

// The entry of a folder whose name equals name without regard to case.
bool findNoCase(const fs::path& folder, const std::string& name, fs::path& found)
{
    static std::mutex lock; // the hatch patterns' finder may ask from a plot's workers
    static std::unordered_map<std::string, FolderListing> listings;
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(dir, ec);
    if (ec) return false;
    const std::string key = dir.string();
    std::lock_guard<std::mutex> guard(lock);
    auto it = listings.find(key);
    FolderListing fresh;
    const FolderListing* listing = it != listings.end() && it->second.modified == modified ? &it->second : nullptr;
    if (!listing) {
        fresh.modified = modified;
        fs::directory_iterator entry(dir, ec), end;
        if (ec) return false;
        for (; entry != end; entry.increment(ec)) {
            if (ec) return false;
            std::string n = entry->path().filename().string();
            fresh.byFoldedName.try_emplace(gch::foldCase(n), n);
        }
        if (fs::file_time_type::clock::now() - modified < kFolderClockSlack) {
            if (it != listings.end()) listings.erase(it);
            listing = &fresh;
        } else {
            listing = &(listings[key] = std::move(fresh));
        }
    }
    auto hit = listing->byFoldedName.find(gch::foldCase(name));
    if (hit == listing->byFoldedName.end()) return false;
    found = folder.empty() ? fs::path(hit->second) : folder / hit->second;
    return true;
}

// A relative (or absolute) path resolved under base, each part matched exactly or else by case.
bool resolveIn(const fs::path& base, const fs::path& rel, fs::path& out)
{
    fs::path exact = base.empty() ? rel : base / rel;
    if (isFile(exact)) {
        out = exact;
        return true;
    }
    fs::path cur = base;
    std::vector<fs::path> parts(rel.begin(), rel.end());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const fs::path& part = parts[i];
        std::string ps = part.string();
        if (ps.empty()) continue;
        if (part == "/" && i == 0 && cur.empty()) {
            cur = "/";
            continue;
        }
        fs::path next = cur.empty() ? part : cur / part;
        bool last = i + 1 == parts.size();
        if (last ? isFile(next) : isDir(next)) {
            cur = next;
            continue;
        }
        fs::path f;
        if (ps == "." || ps == ".." || !findNoCase(cur, ps, f) || (last ? !isFile(f) : !isDir(f))) return false;
        cur = f;
    }
    if (!isFile(cur)) return false;
    out = cur;
    return true;
}

std::string toSlashes(std::string s)
{
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

} // namespace

void gchSetSupportPath(const std::string& folders)
{
    auto& v = supportFolders();
    v.clear();
    std::size_t b = 0;
    while (b <= folders.size()) {
        std::size_t e = folders.find(';', b);
        if (e == std::string::npos) e = folders.size();
        std::string f = gch::trim(std::string_view(folders).substr(b, e - b));
        if (!f.empty()) v.push_back(toSlashes(f));
        b = e + 1;
    }
    // Picture libraries and other Windows-side look-ups search the same folders.
    setSupportSearchPath(v);
}

std::string gchSupportPath()
{
    std::string s;
    for (const auto& f : supportFolders()) s += (s.empty() ? "" : ";") + f;
    return s;
}

namespace {
int findFileExact(const std::string& name, std::string& result)
{
    fs::path p(name);
    fs::path found;
    bool absolute = p.is_absolute() || (name.size() > 1 && name[1] == ':');
    if (absolute) {
        if (!resolveIn(fs::path(), p, found)) return RTERROR;
    } else {
        bool ok = false;
        std::string docFolder = gcDocManager->curDocument()->folder();
        std::vector<std::string> folders;
        if (!docFolder.empty()) folders.push_back(toSlashes(docFolder));
        for (const auto& f : supportFolders()) folders.push_back(f);
        for (const auto& f : folders)
            if ((ok = resolveIn(fs::path(f), p, found))) break;
        if (!ok) return RTERROR;
    }
    std::error_code ec;
    fs::path full = fs::absolute(found, ec);
    result = (ec ? found : full).lexically_normal().string();
    return RTNORM;
}
} // namespace

int gcedFindFile(const char* fileName, std::string& result)
{
    if (!fileName) return RTERROR;
    std::string name = toSlashes(gch::trim(fileName));
    if (name.empty()) return RTERROR;
    if (findFileExact(name, result) == RTNORM) return RTNORM;
    // Drawings are kept as DXF: a .dwg asked for is found as the .dxf of that name.
    if (name.size() > 4 && gch::equalsNoCase(std::string_view(name).substr(name.size() - 4), ".dwg"))
        return findFileExact(name.substr(0, name.size() - 4) + ".dxf", result);
    return RTERROR;
}

int gcedFindFile(const char* fileName, char* result, std::size_t size)
{
    std::string s;
    int st = gcedFindFile(fileName, s);
    if (st != RTNORM) return st;
    if (!result || size == 0) return RTERROR;
    // A path cut to fit would name another file: refuse it instead.
    return gch::copyToBuffer(s, result, size) ? RTNORM : RTERROR;
}

namespace {
// Pattern files for the drawing library: as gcedFindFile looks, but no document is opened just
// to look in its folder.
bool findPatternFile(const std::string& name, std::string& path)
{
    if (gcDocManager->documentCount() > 0) return gcedFindFile(name.c_str(), path) == RTNORM;
    if (name.find_first_of("/\\:") != std::string::npos) return false;
    for (const auto& f : supportFolders()) {
        fs::path found;
        if (resolveIn(fs::path(f), fs::path(name), found)) {
            path = found.string();
            return true;
        }
    }
    return false;
}
const bool kPatternFinderSet = (OdDbHatch::setPatternFileFinder(findPatternFile), true);
} // namespace
