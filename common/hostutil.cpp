/*
 * Wraps host calls for commands: strings from the module's resources, prompts, system variables,
 * entity names and selection sets. Text loading runs inside a CResourceScope, so the module's
 * resources are current while a string is fetched. The system-variable wrappers read the old value
 * before they write, which lets a command save a setting and later restore it with the same
 * function. Selection helpers convert between the host's sets and lists of object ids.
 */
#include "common/hostutil.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/entutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "resources/module_resources.h"
#include "ui/afxwin.h"
#include "host/gcdb.h"

int showResourceMessageBox(UINT stringId, UINT type, UINT helpId)
{
    // The scope lasts until the function returns, so the module's resources stay current while the
    // box is open too.
    CResourceScope scope(gModuleResources);
    std::string text = ::loadResourceString(stringId);
    return AfxMessageBox(text, type, helpId);
}

// The further arguments must not point into out, which is cleared before they are formatted.
void formatResourceString(std::string& out, UINT stringId, ...)
{
    std::string format;
    {
        CResourceScope scope(gModuleResources);
        format = ::loadResourceString(stringId);
    }
    va_list args;
    va_start(args, stringId);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // real pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format.c_str(), copy);
    va_end(copy);
    out.clear();
    if (n > 0) {
        // n leaves out the terminating zero that vsnprintf also writes. "%d rows" with 12 gives n
        // = 7, a buffer of 8 and a final size of 7.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format.c_str(), args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
}

void loadResourceString(std::string& out, UINT stringId)
{
    CResourceScope scope(gModuleResources);
    out = ::loadResourceString(stringId);
}

int askYesNo(std::string_view question, int defaultAnswer)
{
    gcedInitGet(0, "Si No");
    std::string prompt = "\n";
    prompt += question;
    std::string answer;
    int status = gcedGetKword(prompt.c_str(), answer);
    if (status == RTNONE) return defaultAnswer;
    if (status == RTNORM) return equalsNoCase(answer, "Si") ? 1 : 0;
    return -1;
}

int getSetIntSysVar(const char* name, int newValue)
{
    const int old = sysVarInt(name);
    // Negative numbers mean read only, so this function cannot write one.
    if (newValue >= 0) setSysVarInt(name, newValue);
    return old;
}

// outPoint is filled before newPoint is written, so the two must be different arrays.
int getSetPointSysVar(const char* name, const double* newPoint, double* outPoint)
{
    double old[3];
    short type = RT3DPOINT;
    if (!sysVarPoint(name, old, &type)) return RTERROR;
    if (outPoint)
        for (int i = 0; i < 3; ++i) outPoint[i] = old[i];
    if (newPoint) setSysVarPoint(name, newPoint, type);
    return RTNORM;
}

// A separate flag decides on writing because a negative or zero real may be a real setting.
double getSetRealSysVar(const char* name, double newValue, int write)
{
    const double old = sysVarReal(name);
    if (write) setSysVarReal(name, newValue);
    return old;
}

int getSetStringSysVar(const char* name, std::string_view newText, std::string& out)
{
    std::string old;
    if (!sysVarString(name, old)) return RTERROR;
    // newText is used before out is replaced, so it may be a view of out. An empty text only
    // reads.
    if (!newText.empty()) setSysVarString(name, std::string(newText));
    out = std::move(old);
    return RTNORM;
}

OdDbDatabase* getWorkingDatabase()
{
    // The host binds documents to their drawings (and may lend another one for a while).
    return gcdbHostApplicationServices()->workingDatabase();
}

OdDbObjectId objectIdOf(const ads_name ent)
{
    OdDbObjectId id;
    gcdbGetObjectId(id, ent);
    return id;
}

int selectObjects(std::vector<OdDbObjectId>& ids, const char* prompt, const char* removePrompt)
{
    ids.clear();
    const char* const prompts[2] = {prompt, removePrompt};
    ads_name ss;
    // The ":$" mode hands over both prompts, even when one of them is null.
    const int st = prompt || removePrompt ? gcedSSGet(":$", prompts, nullptr, nullptr, ss)
                                          : gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (st == RTCAN) return RTCAN;
    if (st != RTNORM) return RTNORM; // without a filter, only an empty selection fails
    forEachInSelectionAndFree(ss, [&ids](const ads_name ent) {
        OdDbObjectId id;
        // Entities that yield no object id are left out without an error.
        if (gcdbGetObjectId(id, ent) == eOk) ids.push_back(id);
    });
    return RTNORM;
}

int makeSelectionSet(const std::vector<OdDbObjectId>& ids, ads_name ss)
{
    // With two null names the host creates an empty set in ss; the later calls add to that set in
    // place.
    int st = gcedSSAdd(nullptr, nullptr, ss);
    for (const OdDbObjectId& id : ids) {
        ads_name ent;
        if (st != RTNORM) break;
        // An id without an entity name is skipped, while a failed add ends the loop and becomes
        // the result.
        if (gcdbGetAdsName(ent, id) == eOk) st = gcedSSAdd(ent, ss, nullptr);
    }
    return st;
}

int findStringInArray(const std::vector<std::string>& array, std::string_view text)
{
    for (size_t i = 0; i < array.size(); ++i)
        if (equalsNoCase(array[i], text)) return static_cast<int>(i);
    return -1;
}

void copyStringArray(const std::vector<std::string>& source, std::vector<std::string>& target)
{
    // assign must not be given iterators into the vector it is changing.
    if (&source == &target) return;
    target.assign(source.begin(), source.end());
}

int nextCyclicIndex(int i, int last) { return i == last ? 0 : i + 1; }

// ---- the host ----

namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The first four characters of text equal one of the candidates, without regard to case.
template <std::size_t N>
bool firstFourIn(const std::string& text, const char* const (&candidates)[N])
{
    // Shorter texts never match, and each candidate needs at least four characters. "19.1s"
    // matches "19.1".
    if (text.size() < 4) return false;
    for (const char* c : candidates) {
        bool same = true;
        for (std::size_t i = 0; i < 4 && same; ++i) same = upperAscii(text[i]) == upperAscii(c[i]);
        if (same) return true;
    }
    return false;
}

} // namespace

int hostVersionFlagFor(const std::string* acadver, const std::string* version)
{
    static const char* const kAcadVersions[] = {"18.1", "18.2", "19.0", "19.1", "20.0", "20.1", "21.0", "22.0", "23.0"};
    static const char* const kYears[] = {"2011", "2012", "2013", "2014", "2015"};
    // A readable ACADVER decides alone: if it matches nothing the result is 0, whatever VERSION
    // says.
    if (acadver) return firstFourIn(*acadver, kAcadVersions) ? 1 : 0;
    if (version) return firstFourIn(*version, kYears) ? 1 : 0;
    return 0;
}

int hostVersionFlag()
{
    std::string acadver, version;
    if (sysVarString("ACADVER", acadver)) return hostVersionFlagFor(&acadver, nullptr);
    if (sysVarString("VERSION", version)) return hostVersionFlagFor(nullptr, &version);
    return 0;
}
