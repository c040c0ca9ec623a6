// Per-user variables of the rendering export, kept as texts under the current user's registry key
// "Software\Corvatek\Variabili". Registry errors are silent: a reader keeps the defaults, a
// writer writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kUserVariablesKey = "Software\\Corvatek\\Variabili";
// The reader takes values of at most this many characters.
inline constexpr size_t kUserVariableMaxChars = 259;

// Where the values live. The default is the platform's registry of the current user.
class UserRegistry {
public:
    virtual ~UserRegistry() = default;
    // The text of the value under the key; nothing when the key or the value is missing.
    virtual std::optional<std::string> readText(std::string_view key, std::string_view name) = 0;
    // Creates or opens the key and sets the value as a text; false on failure.
    virtual bool writeText(std::string_view key, std::string_view name, std::string_view text) = 0;
};
// Another store (tests); null goes back to the platform's registry.
void setUserRegistry(UserRegistry* registry);

// Fills each output given: first the built-in default of a known name (compared without regard to
// case), then the stored value when there is one that fits (the text as is, the real read with
// "%lf", the integer with "%d"; an output that cannot be read keeps what it had).
void readUserVariable(std::string_view name, int* integer, double* real, std::string* text);
// Stores the integer ("%d"), else the real ("%f"), else the text.
void writeUserVariable(std::string_view name, const int* integer, const double* real, const std::string* text);

// The library folders the user listed (added in the library dialog or named to
// (edfxsetvar "$LIBOPT$" ...)), kept for the user across drawings, one a line in one value. A
// drawing's list can hold folders the user never listed: those are searched, never written into.
std::vector<std::string> userListedLibraryFolders();
// Adds the folders the list does not hold yet (folders compared as written).
void rememberUserListedLibraryFolders(const std::vector<std::string>& folders);
