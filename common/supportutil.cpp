/*
 * Ties the callback-based file helpers to the host's own search and loads pictures from libraries
 * or bitmap files. The short overloads each pass hostFindFile to the helper of the same name. Both
 * picture loaders try two sources in turn and return null when neither has the picture, but in
 * opposite order: object pictures start with the library, material previews with the file.
 */
#include "common/supportutil.h"

#include "host/gced.h"
#include "win/winshell.h"

#include <optional>

namespace {

// A picture name is a name: never a path that could leave the folder it is looked up in.
bool isPlainName(std::string_view name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

HBITMAP bitmapFromLibrary(const std::string& library, const std::string& resource)
{
    // The platform's picture libraries are searched on the host's support path by the loader.
    HMODULE lib = AfxLoadLibrary(library);
    if (!lib) return nullptr;
    HBITMAP bmp = LoadBitmapW(lib, resource);
    // The bitmap is an object of its own and stays usable after the library is freed; its handle
    // passes to the caller.
    AfxFreeLibrary(lib); // never kept loaded
    return bmp;
}

} // namespace

FindFileFn hostFindFile()
{
    return [](const std::string& fileName, std::string& fullPath) {
        // A local receives the host's answer, so the caller's path changes only on success.
        std::string found;
        if (gcedFindFile(fileName.c_str(), found) != RTNORM) return false;
        fullPath = found;
        return true;
    };
}

int getVxdLstFolder(std::string& folder) { return getVxdLstFolder(hostFindFile(), folder); }

int getDconfigFolder(std::string& folder) { return getDconfigFolder(hostFindFile(), folder); }

int getDconfigInt(std::string_view key) { return getDconfigInt(hostFindFile(), key); }

int getDconfigString(std::string_view key, std::string& value)
{
    return getDconfigString(hostFindFile(), key, value) ? 1 : 0;
}

int findHatchPatternFile(const std::string& patternName, std::string& path, bool check)
{
    return findHatchPatternFile(hostFindFile(), patternName, path, check);
}

HBITMAP loadObjectBitmap(std::string_view filePrefix, std::string_view resourcePrefix, std::string_view name,
                         const char* library)
{
    if (!isPlainName(name)) return nullptr;
    const std::string lib = library && *library ? library : "edfxObjBmp.dll";
    if (HBITMAP b = bitmapFromLibrary(lib, std::string(resourcePrefix) + std::string(name))) return b;
    const std::string file = std::string(filePrefix) + std::string(name) + ".BMP";
    // Checked again because the prefix could bring in a separator that the name alone did not
    // have.
    if (!isPlainName(file)) return nullptr;
    std::string path;
    if (gcedFindFile(file.c_str(), path) != RTNORM) return nullptr;
    return LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
}

HBITMAP loadPovMaterialPreview(std::string_view folder, std::string_view material)
{
    if (!isPlainName(material)) return nullptr;
    std::string path(folder);
    // A backslash is used only when the folder has backslashes and no slash: "C:\work" leads to
    // "C:\work\edfxAnteprime\_NAME.BMP". A folder with both kinds, or with neither, gets a slash.
    char sep = path.find('\\') != std::string::npos && path.find('/') == std::string::npos ? '\\' : '/';
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += sep;
    path += "edfxAnteprime";
    // The picture's name as the engine wrote it, whatever the case of its extension.
    const std::optional<std::string> found = findInFolderNoCase(path, "_" + std::string(material) + ".BMP");
    path += sep;
    path += "_" + std::string(material) + ".BMP";
    if (HBITMAP b = LoadImageW(nullptr, found ? *found : path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)) return b;
    return bitmapFromLibrary("edfxPovTexture.dll", "IDB_" + std::string(material));
}
