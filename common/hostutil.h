// Small helpers every command uses to talk to the host: module strings and message boxes,
// prompts, yes/no questions and the read-and-set wrappers of system variables.
// Wrappers of host calls pass the host's status codes back unchanged.
//
// Save and restore: old = getSetIntSysVar("CMDECHO", 0); ...; getSetIntSysVar("CMDECHO", old);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbObjectId.h"
#include "db/resbuf.h"
#include "win/wintypes.h"

class OdDbDatabase;

// ---- the host ----------------------------------------------------------------------------------

// 1 when the host is one of the versions whose layer-definition dialog has no material column:
// by its ACADVER text, or, when ACADVER cannot be read (null), its VERSION text (null when
// neither can be read: 0). Only the first four characters count.
int hostVersionFlagFor(const std::string* acadver, const std::string* version);
// The flag of the running host (ACADVER, then VERSION).
int hostVersionFlag();

// ---- module strings and message boxes (the module's resources current for the call) --------

// The string of that id in a message box; the button pressed.
int showResourceMessageBox(UINT stringId, UINT type, UINT helpId = 0);
// The string of that id used as a printf format for the further arguments.
void formatResourceString(std::string& out, UINT stringId, ...);
// The string of that id; empty when the id does not exist.
void loadResourceString(std::string& out, UINT stringId);

// ---- prompts ----------------------------------------------------------------------------------

// "\n" + question with the keywords "Si No": 1 yes, 0 no, `defaultAnswer` on Enter, -1 on
// cancel or error.
int askYesNo(std::string_view question, int defaultAnswer);

// ---- system variables ----------------------------------------------------------------------
// (Wrappers of common/sysvars.h in the shape the commands call them.)

// The current value; `newValue` 0 or more is then written (RTSHORT). -1 only reads.
int getSetIntSysVar(const char* name, int newValue);
// Copies the current point to `outPoint` when given; writes `newPoint` when given, with the
// type the host answered on reading. Returns the host's status of the read.
int getSetPointSysVar(const char* name, const double* newPoint, double* outPoint);
// The current value; `newValue` is written (RTREAL) when `write` is non-zero.
double getSetRealSysVar(const char* name, double newValue, int write);
// The old text in `out` and RTNORM; a non-empty `newText` is then written (RTSTR). When the
// variable cannot be read: the host's status, `out` untouched, nothing written.
int getSetStringSysVar(const char* name, std::string_view newText, std::string& out);

// ---- other small helpers --------------------------------------------------------------------

// The drawing commands act on; null when the host has none.
OdDbDatabase* getWorkingDatabase();
// The object an entity name names; null when it names none.
OdDbObjectId objectIdOf(const ads_name ent);
// Index of the first element equal to text without regard to case, or -1.
int findStringInArray(const std::vector<std::string>& array, std::string_view text);
void copyStringArray(const std::vector<std::string>& source, std::vector<std::string>& target);
// i + 1, or 0 when i is the last index.
int nextCyclicIndex(int i, int last);

// ---- object selection -----------------------------------------------------------------------

// Objects chosen as at "Select objects:" (the prompts given, when given), in the order chosen:
// RTNORM, with no ids when nothing was chosen; RTCAN on Escape.
int selectObjects(std::vector<OdDbObjectId>& ids, const char* prompt = nullptr, const char* removePrompt = nullptr);
// A new selection set of the ids (empty ones too), for a command list; the caller frees it.
int makeSelectionSet(const std::vector<OdDbObjectId>& ids, ads_name ss);
