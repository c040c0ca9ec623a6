/*
 * Locates files through a search callback and reduces the result to a folder or a pattern file
 * path. The folder getters share one helper that leaves the output untouched on failure. The hatch
 * look-up tries a file named after the pattern first, then falls back to the common pattern file
 * and, on request, reads its headers.
 */
#include "common/support_files.h"

#include <filesystem>
#include <system_error>

#include "common/pattern_file.h"
#include "common/textline.h"

FindFileFn makeFolderSearch(std::vector<std::string> folders)
{
    return [folders = std::move(folders)](const std::string& fileName, std::string& fullPath) {
        namespace fs = std::filesystem;
        if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos)
            return false;
        // Folder order outranks spelling: a match in another case in an earlier folder wins over
        // an exact match in a later one. The direct test comes first to spare the directory scan.
        for (const std::string& folder : folders) {
            std::error_code ec;
            fs::path exact = fs::path(folder) / fileName;
            if (fs::is_regular_file(exact, ec)) {
                fullPath = exact.string();
                return true;
            }
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                if (!it->is_regular_file(ec)) continue;
                if (equalsNoCase(it->path().filename().string(), fileName)) {
                    fullPath = it->path().string();
                    return true;
                }
            }
        }
        return false;
    };
}

std::string folderOfPath(std::string_view fullPath)
{
    size_t sep = fullPath.find_last_of("/\\");
    if (sep == std::string_view::npos) {
        // "C:file" keeps its drive.
        if (fullPath.size() >= 2 && fullPath[1] == ':') return std::string(fullPath.substr(0, 2));
        return {};
    }
    return std::string(fullPath.substr(0, sep + 1));
}

namespace {

int folderOf(const FindFileFn& find, const char* fileName, std::string& folder)
{
    std::string path;
    if (!find || !find(fileName, path)) return 0;
    folder = folderOfPath(path);
    return 1;
}

} // namespace

int getVxdLstFolder(const FindFileFn& find, std::string& folder) { return folderOf(find, "VXD.LST", folder); }

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // Unsigned, because where char is signed an accented letter's byte would be negative and fail
    // the test against 32.
    for (const unsigned char ch : name)
        if (ch < 32 || std::string_view("<>:\"/\\|?*").find(static_cast<char>(ch)) != std::string_view::npos)
            return false;
    // Windows drops trailing spaces and dots, so such a name would end up as a different file.
    return name.back() != ' ' && name.back() != '.';
}

int getDconfigFolder(const FindFileFn& find, std::string& folder) { return folderOf(find, "edfxDconfig.cfg", folder); }

int findHatchPatternFile(const FindFileFn& find, const std::string& patternName, std::string& path, bool check)
{
    if (!find) return 0;
    const bool plainName = !patternName.empty() && patternName.find_first_of("/\\:") == std::string::npos;
    std::string found;
    if (plainName && find(patternName + ".pat", found)) {
        path = found;
        return 1;
    }
    if (!find("gcadiso.pat", found)) return 0;
    // The path is set before the check, so a result of 0 can still come with the path of
    // gcadiso.pat. Callers must go by the return value.
    path = found;
    if (!check) return 1;
    if (!plainName) return 0;
    // The header's name must be the pattern's name, not merely begin with it.
    TextLineReader reader;
    if (!reader.open(found)) return 0;
    std::string line;
    while (reader.readTextLine(line))
        if (equalsNoCase(patternHeaderName(line), patternName)) return 1;
    return 0;
}
