// The registry of the current user, kept in a text file (one per user) and written
// atomically. Names are UTF-8; REG_SZ data is UTF-8 text with its terminating NUL.
//
// File: $EDFX_REGISTRY_FILE, else $XDG_CONFIG_HOME/edfx20/registry.reg, else
// ~/.config/edfx20/registry.reg. setRegistryFile() overrides both (tests, host option).
#pragma once
#include <string>

#include "win/wintypes.h"

struct RegKeyObject;
using HKEY = RegKeyObject*;
using REGSAM = DWORD;
using PHKEY = HKEY*;

HKEY regPredefinedKey(int which);
#define HKEY_CLASSES_ROOT (regPredefinedKey(0))
#define HKEY_CURRENT_USER (regPredefinedKey(1))
#define HKEY_LOCAL_MACHINE (regPredefinedKey(2))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Where the registry file is. An empty path goes back to the default location.
void setRegistryFile(const std::string& path);
std::string registryFile();

LONG RegOpenKeyExW(HKEY key, const char* subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyExW(HKEY key, const char* subKey, DWORD reserved, const char* className, DWORD options, REGSAM sam,
                     const void* security, PHKEY result, DWORD* disposition);
// Windows semantics: data null asks only for type/size; a too small buffer gives
// ERROR_MORE_DATA with *cbData set to the size needed.
LONG RegQueryValueExW(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData);
LONG RegSetValueExW(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValueW(HKEY key, const char* valueName);
LONG RegCloseKey(HKEY key);

// The narrow forms are the same functions (text is UTF-8 either way).
inline LONG RegOpenKeyExA(HKEY k, const char* s, DWORD o, REGSAM m, PHKEY r) { return RegOpenKeyExW(k, s, o, m, r); }
inline LONG RegCreateKeyExA(HKEY k, const char* s, DWORD rs, const char* c, DWORD o, REGSAM m, const void* sec, PHKEY r,
                            DWORD* d)
{
    return RegCreateKeyExW(k, s, rs, c, o, m, sec, r, d);
}
inline LONG RegQueryValueExA(HKEY k, const char* n, DWORD* rs, DWORD* t, BYTE* d, DWORD* cb)
{
    return RegQueryValueExW(k, n, rs, t, d, cb);
}
inline LONG RegSetValueExA(HKEY k, const char* n, DWORD rs, DWORD t, const BYTE* d, DWORD cb)
{
    return RegSetValueExW(k, n, rs, t, d, cb);
}
