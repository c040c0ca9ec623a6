// File-backed registry. The file is re-read at every call so that a value written by one
// process is seen by the next call of another; writes take a lock file, re-read, change and
// replace the file through a temporary file and rename (never half-written).
#include "win/winreg.h"

#include "win/atomicfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

// What an HKEY points to: only a root index and a path, no values. Each call looks the path up
// again in the freshly read file, so an open handle neither caches a key nor keeps it in
// existence.
struct RegKeyObject {
    int root = 1;
    std::string path; // sub-key path under the root, '\' separated, no leading/trailing '\'
    bool predefined = false;
    bool open = true;
};

namespace {

// Indexed by RegKeyObject::root, so the order must match gRoots and the numbers that
// regPredefinedKey takes.
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
// Static objects that are compared by address and must never be deleted. Their empty path stands
// for the root itself.
RegKeyObject gRoots[3] = {{0, "", true, true}, {1, "", true, true}, {2, "", true, true}};
std::string gRegistryFile;

// Data is kept as the caller's bytes: texts include their NUL and a DWORD is in the byte order of
// the machine.
struct RegValue {
    std::string name;
    DWORD type = REG_NONE;
    std::string data; // raw bytes
};
struct RegKeyData {
    std::string path; // "HKEY_CURRENT_USER\Software\..." as first written
    std::vector<RegValue> values;
};
using RegStore = std::map<std::string, RegKeyData>; // by folded full path

// Folds A to Z only. Other bytes, such as those of UTF-8 letters, stay as they are, so names that
// differ in the case of an accented letter are different names.
std::string fold(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Accepts both slashes, joins repeated ones and trims the ends: "/Software//Foo/" becomes
// Software\Foo. Null gives an empty path, which means the key itself.
std::string normalisePath(const char* sub)
{
    std::string out;
    if (!sub) return out;
    for (const char* p = sub; *p; ++p) {
        char c = *p == '/' ? '\\' : *p;
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::string fullPath(int root, const std::string& path)
{
    std::string r = kRootNames[root];
    if (!path.empty()) r += "\\" + path;
    return r;
}

// Keeps a value name or text on one line of the file, because loadStore reads line by line. Bytes
// from 0x80 up pass unchanged, so UTF-8 stays readable; a byte 0x01 is written as \x01. readQuoted
// undoes all of this.
std::string escape(const std::string& s)
{
    std::string r;
    for (unsigned char c : s) {
        if (c == '\\')
            r += "\\\\";
        else if (c == '"')
            r += "\\\"";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else if (c == '\t')
            r += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            r += buf;
        } else
            r += static_cast<char>(c);
    }
    return r;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted, escaped text starting at s[i] == '"'; i ends after the closing quote.
bool readQuoted(const std::string& s, size_t& i, std::string& out)
{
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out.clear();
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= s.size()) return false;
        char e = s[i++];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Both hex digits must be present: s[i] and s[i + 1] are read next.
            if (i + 1 >= s.size()) return false;
            int h = hexDigit(s[i]), l = hexDigit(s[i + 1]);
            if (h < 0 || l < 0) return false;
            out += static_cast<char>(h * 16 + l);
            i += 2;
            break;
        }
        // Covers the escaped backslash and quote; an unknown escape yields its own character.
        default:
            out += e;
            break;
        }
    }
    // The text ended without a closing quote. What was read so far is in out, but callers discard
    // it.
    return false;
}

// A file that cannot be opened gives an empty store, which is how a first run begins. Comments and
// lines that do not parse are skipped, and since saveStore writes only what is in the store, the
// next save drops them.
RegStore loadStore(const std::string& file)
{
    RegStore store;
    std::ifstream in(file, std::ios::binary);
    if (!in) return store;
    std::string line;
    RegKeyData* cur = nullptr;
    while (std::getline(in, line)) {
        // getline leaves the CR of a CRLF line ending, which would otherwise end up in the parsed
        // text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t end = line.rfind(']');
            if (end == std::string::npos || end < 1) {
                // Values below a broken header must not fall into the key before it, so they are
                // skipped until the next good header.
                cur = nullptr;
                continue;
            }
            std::string path = line.substr(1, end - 1);
            // Sections whose paths differ only in case are merged, and the first spelling is the
            // one kept. The pointer to the entry stays valid because inserting into a std::map
            // does not move its elements.
            RegKeyData& k = store[fold(path)];
            if (k.path.empty()) k.path = path;
            cur = &k;
            continue;
        }
        if (!cur || line[0] != '"') continue;
        size_t i = 0;
        RegValue v;
        if (!readQuoted(line, i, v.name) || i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string rest = line.substr(i);
        if (rest.rfind("sz:", 0) == 0) {
            size_t j = 3;
            std::string text;
            if (!readQuoted(rest, j, text)) continue;
            v.type = REG_SZ;
            // The file omits the terminating NUL, so it is put back here as part of the data.
            v.data = text + '\0';
        } else if (rest.rfind("dword:", 0) == 0) {
            // Eight hex digits as saveStore writes them: dword:0000000a is 10, stored as its four
            // bytes in memory order.
            unsigned long n = std::strtoul(rest.c_str() + 6, nullptr, 16);
            DWORD d = static_cast<DWORD>(n);
            v.type = REG_DWORD;
            v.data.assign(reinterpret_cast<const char*>(&d), sizeof d);
        } else if (rest.rfind("hex(", 0) == 0) {
            size_t close = rest.find("):");
            if (close == std::string::npos) continue;
            // The type in the brackets is decimal and the bytes after the colon are hex:
            // hex(3):01,ff is type 3 with two bytes. Nothing after the colon is a valid empty
            // value.
            v.type = static_cast<DWORD>(std::strtoul(rest.c_str() + 4, nullptr, 10));
            bool ok = true;
            for (size_t j = close + 2; j < rest.size();) {
                if (rest[j] == ',') {
                    ++j;
                    continue;
                }
                if (j + 1 >= rest.size()) {
                    ok = false;
                    break;
                }
                int h = hexDigit(rest[j]), l = hexDigit(rest[j + 1]);
                if (h < 0 || l < 0) {
                    ok = false;
                    break;
                }
                v.data += static_cast<char>(h * 16 + l);
                j += 2;
            }
            // One bad digit or a lone half byte rejects the whole value rather than storing part
            // of it.
            if (!ok) continue;
        } else
            continue;
        // For a name that occurs twice in a key, the later line wins but keeps the earlier place.
        bool replaced = false;
        for (RegValue& old : cur->values)
            if (fold(old.name) == fold(v.name)) {
                old = v;
                replaced = true;
            }
        if (!replaced) cur->values.push_back(v);
    }
    return store;
}

// Sections come out in the order of their folded paths. A key without values still gets its
// header, which is what makes an empty key last.
bool saveStore(const std::string& file, const RegStore& store)
{
    std::ostringstream out;
    out << "; edfx20 registry of the current user\n";
    for (const auto& [key, k] : store) {
        out << '[' << k.path << "]\n";
        for (const RegValue& v : k.values) {
            out << '"' << escape(v.name) << "\"=";
            // The short text form is used only for a REG_SZ whose single NUL is its last byte,
            // since loading adds exactly one. Other texts, such as one with a NUL in the middle,
            // and REG_EXPAND_SZ take the hex form, which keeps type and bytes exactly.
            if (v.type == REG_SZ && !v.data.empty() && v.data.back() == '\0' &&
                v.data.find('\0') == v.data.size() - 1) {
                out << "sz:\"" << escape(v.data.substr(0, v.data.size() - 1)) << "\"\n";
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                // Copied out with memcpy because the string's bytes need not be aligned for a
                // DWORD. A REG_DWORD that is not four bytes long goes to the hex form.
                DWORD d;
                std::memcpy(&d, v.data.data(), 4);
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08x", d);
                out << "dword:" << buf << '\n';
            } else {
                out << "hex(" << v.type << "):";
                for (size_t i = 0; i < v.data.size(); ++i) {
                    char buf[4];
                    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(v.data[i]));
                    if (i) out << ',';
                    out << buf;
                }
                out << '\n';
            }
        }
    }
    std::error_code ec;
    fs::path p(file);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::string error;
    // Mode 0600 lets only the owner read and write the file.
    return writeFileAtomically(file, out.str(), error, 0600);
}

// Exclusive lock for a read-change-write cycle across processes.
class FileLock {
public:
    // The lock is taken on a separate .lock file, because the registry file is replaced by rename
    // and a lock on the old file would not hold off a process that opens the new one. flock waits
    // until the present holder lets go.
    explicit FileLock(const std::string& file)
    {
        std::error_code ec;
        fs::path p(file);
        if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// The roots are recognised by address first. Any other non-null key is read through, so it must
// come from an open or create call and not have been closed yet.
bool validKey(HKEY key)
{
    if (!key) return false;
    for (auto& r : gRoots)
        if (key == &r) return true;
    return key->open && key->root >= 0 && key->root < 3;
}

// Square brackets are refused because they delimit the key headers in the file. Null passes and
// means the key itself.
bool validSubKey(const char* sub)
{
    // Key names are kept one per line of the file: no control characters.
    for (const char* p = sub; p && *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == ']' || *p == '[') return false;
    return true;
}

std::string joinPath(HKEY key, const char* subKey)
{
    std::string sub = normalisePath(subKey);
    if (key->path.empty()) return sub;
    if (sub.empty()) return key->path;
    return key->path + "\\" + sub;
}

// The backslash added to both sides makes whole names match: looking for Soft finds Soft and
// Soft\A but not Software.
bool keyExists(const RegStore& store, int root, const std::string& path)
{
    if (path.empty()) return true; // the roots always exist
    std::string want = fold(fullPath(root, path)) + "\\";
    for (const auto& [k, v] : store) {
        if (k + "\\" == want) return true;
        if (k.rfind(want, 0) == 0) return true; // a sub-key implies its parents
    }
    return false;
}

} // namespace

HKEY regPredefinedKey(int which)
{
    if (which < 0 || which > 2) return nullptr;
    return &gRoots[which];
}

// An empty path goes back to the choice from the environment.
void setRegistryFile(const std::string& path) { gRegistryFile = path; }

// The order is the path that was set, then EDFX_REGISTRY_FILE, then the user's configuration
// folder, with /tmp as last resort. It is worked out anew at each call, and variables that are set
// but empty count as unset.
std::string registryFile()
{
    if (!gRegistryFile.empty()) return gRegistryFile;
    if (const char* f = std::getenv("EDFX_REGISTRY_FILE"); f && *f) return f;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = "/tmp";
    return base + "/edfx20/registry.reg";
}

// Only looks: a missing key is reported, not created. No lock is needed to read, because writers
// replace the file as a whole. The new handle belongs to the caller, who gives it back with
// RegCloseKey.
LONG RegOpenKeyExW(HKEY key, const char* subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!validKey(key)) return ERROR_INVALID_HANDLE;
    if (!validSubKey(subKey)) return ERROR_INVALID_PARAMETER;
    std::string path = joinPath(key, subKey);
    RegStore store = loadStore(registryFile());
    if (!keyExists(store, key->root, path)) return ERROR_FILE_NOT_FOUND;
    *result = new RegKeyObject{key->root, path, false, true};
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, const char* subKey, DWORD, const char*, DWORD, REGSAM, const void*, PHKEY result,
                     DWORD* disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!validKey(key)) return ERROR_INVALID_HANDLE;
    if (!validSubKey(subKey)) return ERROR_INVALID_PARAMETER;
    std::string path = joinPath(key, subKey);
    const std::string file = registryFile();
    // Locked before loading and held until return. If the file were read first, a change saved by
    // another process in between would be overwritten.
    FileLock lock(file);
    RegStore store = loadStore(file);
    bool existed = keyExists(store, key->root, path);
    if (!existed) {
        std::string full = fullPath(key->root, path);
        // Only the deepest key gets a section. Creating A\B writes no section for A, yet keyExists
        // finds A through it.
        store[fold(full)].path = full;
        if (!saveStore(file, store)) return ERROR_WRITE_FAULT;
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = new RegKeyObject{key->root, path, false, true};
    return ERROR_SUCCESS;
}

// With null data it reports just the type and size, so a caller can ask first and then allocate. A
// buffer that is too small is left untouched and gets ERROR_MORE_DATA with the size needed. A null
// name means the value with the empty name.
LONG RegQueryValueExW(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* cbData)
{
    if (!validKey(key)) return ERROR_INVALID_HANDLE;
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    RegStore store = loadStore(registryFile());
    auto it = store.find(fold(fullPath(key->root, key->path)));
    // A parent that exists only through its sub-keys has no section and so no values; the answer
    // is the same as for a missing value.
    if (it == store.end()) return ERROR_FILE_NOT_FOUND;
    std::string name = fold(valueName ? valueName : "");
    for (const RegValue& v : it->second.values) {
        if (fold(v.name) != name) continue;
        if (type) *type = v.type;
        DWORD need = static_cast<DWORD>(v.data.size());
        if (!data) {
            if (cbData) *cbData = need;
            return ERROR_SUCCESS;
        }
        if (*cbData < need) {
            *cbData = need;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v.data.data(), need);
        *cbData = need;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExW(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    if (!validKey(key)) return ERROR_INVALID_HANDLE;
    if (!data && cbData) return ERROR_INVALID_PARAMETER;
    RegValue v;
    v.name = valueName ? valueName : "";
    v.type = type;
    if (data) v.data.assign(reinterpret_cast<const char*>(data), cbData);
    // A text without its terminating NUL is stored with one, as Windows readers expect.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (v.data.empty() || v.data.back() != '\0')) v.data += '\0';
    // A REG_SZ ends at its first NUL: the five bytes "ab", NUL, "cd" are cut to three. The step
    // above has made sure that there is a NUL, so find cannot fail.
    if (type == REG_SZ) {
        size_t nul = v.data.find('\0');
        v.data.resize(nul + 1);
    }
    const std::string file = registryFile();
    FileLock lock(file);
    RegStore store = loadStore(file);
    std::string full = fullPath(key->root, key->path);
    // The key may have gone from the file since the handle was opened; setting a value does not
    // bring it back.
    if (!keyExists(store, key->root, key->path)) return ERROR_FILE_NOT_FOUND;
    RegKeyData& k = store[fold(full)];
    // The path is empty when the lookup has just made the entry, as for a parent known only
    // through its sub-keys. It now gets a section of its own.
    if (k.path.empty()) k.path = full;
    bool replaced = false;
    for (RegValue& old : k.values)
        if (fold(old.name) == fold(v.name)) {
            old = v;
            replaced = true;
        }
    if (!replaced) k.values.push_back(v);
    return saveStore(file, store) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Removes a single value; the key stays even when this was its last one. The file is rewritten
// only if the value was found.
LONG RegDeleteValueW(HKEY key, const char* valueName)
{
    if (!validKey(key)) return ERROR_INVALID_HANDLE;
    const std::string file = registryFile();
    FileLock lock(file);
    RegStore store = loadStore(file);
    auto it = store.find(fold(fullPath(key->root, key->path)));
    if (it == store.end()) return ERROR_FILE_NOT_FOUND;
    std::string name = fold(valueName ? valueName : "");
    auto& vals = it->second.values;
    for (auto v = vals.begin(); v != vals.end(); ++v)
        if (fold(v->name) == name) {
            vals.erase(v);
            // The erase has made v invalid, so the loop must not go on.
            return saveStore(file, store) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
        }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY key)
{
    if (!key) return ERROR_INVALID_HANDLE;
    // Closing a root succeeds and does nothing, so callers can close any key they hold without
    // telling the kinds apart.
    for (auto& r : gRoots)
        if (key == &r) return ERROR_SUCCESS;
    if (!key->open) return ERROR_INVALID_HANDLE;
    key->open = false;
    delete key;
    return ERROR_SUCCESS;
}
