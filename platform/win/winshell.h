// Special folders, the temporary folder, GUIDs, and the support search path that the
// picture libraries are looked up on (owned by the host, which sets it).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/wintypes.h"

// --- special folders --------------------------------------------------------------------
constexpr int CSIDL_PERSONAL = 0x0005; // the Documents folder
constexpr int CSIDL_MYDOCUMENTS = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROGRAM_FILESX86 = 0x002A;

// XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents. No trailing separator.
std::string getDocumentsFolder();
// $TMPDIR, else /tmp; with a trailing separator, as GetTempPath gives it.
std::string getTempFolder();
// $EDFX_PROGRAM_FILES, else /opt. No trailing separator.
std::string getProgramFilesFolder();
// The per-user configuration folder ($XDG_CONFIG_HOME/edfx20, else ~/.config/edfx20).
std::string getUserConfigFolder();

class CWnd;
BOOL SHGetSpecialFolderPathW(CWnd* owner, std::string& path, int csidl, BOOL create);
DWORD GetTempPathW(std::string& path);

// --- GUID ------------------------------------------------------------------------------
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
    bool operator==(const GUID&) const = default;
};
// Random version-4 GUID (variant 10xx). A replaceable source makes identifiers reproducible.
HRESULT CoCreateGuid(GUID* guid);
using GuidSource = std::function<GUID()>;
void setGuidSource(GuidSource source); // empty: random
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" upper case.
std::string guidToString(const GUID& g);

// --- support search path ---------------------------------------------------------------
// The host's support folders, searched in order. A provider (the host) or a fixed list.
void setSupportSearchPath(std::vector<std::string> folders);
void setSupportPathProvider(std::function<std::vector<std::string>()> provider);
std::vector<std::string> supportSearchPath();
// First file or folder named `name` (compared without regard to case) in the support
// folders; a name with a folder part is tried as it is first.
std::optional<std::string> findOnSupportPath(const std::string& name);
// A file in `folder` whose name equals `name` without regard to case.
std::optional<std::string> findInFolderNoCase(const std::string& folder, const std::string& name);
