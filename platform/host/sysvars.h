// The host's system variables: one table of every variable the module reads or writes, with its
// type, default, whether the user may write it, and where its value lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/resbuf.h"

class GcApDocument;

namespace gch {

enum class SysVarStorage {
    kProcess,  // one value for the session (registry-like settings, CMDNAMES)
    kDocument, // one value per open document, not saved (CMDECHO, ERRNO, LASTPOINT)
    kHeader,   // saved in the drawing's header; kept per document until the database half binds it
};

struct SysVarDef {
    std::string name;    // upper case
    short type;          // RTSHORT, RTREAL, RTPOINT (2-D), RT3DPOINT, RTSTR
    std::string defText; // RTSTR default
    double defReal[3];   // RTREAL default in [0], points in [0..2], RTSHORT as a whole number
    bool readOnly;
    SysVarStorage storage;
    int minValue, maxValue; // RTSHORT range (min > max: the whole 16-bit range)
};

// A value of one variable.
struct SysVarValue {
    short type = RTNONE;
    double num[3] = {0, 0, 0}; // RTSHORT in num[0]
    std::string text;
};

// Storage of the header variables, installed by the database half when it binds documents to their
// databases. get fills the value and returns true when the database holds it; set stores it
// (already checked against the table) and returns true. Without hooks, or when a hook returns
// false, the value is kept per document.
struct HeaderVarHooks {
    bool (*get)(GcApDocument* doc, const SysVarDef& def, SysVarValue& value) = nullptr;
    bool (*set)(GcApDocument* doc, const SysVarDef& def, const SysVarValue& value) = nullptr;
    // Optional: false refuses a value the drawing cannot take (CLAYER naming no layer): RTERROR.
    bool (*accept)(GcApDocument* doc, const SysVarDef& def, const SysVarValue& value) = nullptr;
};
void setHeaderVarHooks(const HeaderVarHooks& hooks);

const SysVarDef* findSysVar(std::string_view name);
const std::vector<SysVarDef>& sysVarTable();
// Adds a variable to the table (the database half: variables only the database knows); false if present.
bool registerSysVar(const SysVarDef& def);

// Reads a variable of the current document; false when the name is unknown.
bool getSysVar(std::string_view name, SysVarValue& value);
// Writes a variable, as gcedSetVar does (type and range checked, read-only refused unless
// internal), with the editor's sysVarWillChange/sysVarChanged. Returns RTNORM or RTERROR.
int setSysVar(std::string_view name, const SysVarValue& value, bool internal = false);

// Typed shortcuts for the host's own code (internal writes: read-only variables too).
int sysVarInt(std::string_view name);
double sysVarReal(std::string_view name);
void sysVarPoint(std::string_view name, double out[3]);
std::string sysVarString(std::string_view name);
void setSysVarInt(std::string_view name, int value);
void setSysVarReal(std::string_view name, double value);
void setSysVarPoint(std::string_view name, const double pt[3]);
void setSysVarString(std::string_view name, std::string_view value);

// Back to the defaults: every process value, and the values of every document.
void resetSysVars();

} // namespace gch
