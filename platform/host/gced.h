// The host's C-style programming interface: prompts and user input, system variables, command
// lists, LISP functions, host file search and dialogs, geometry and text utilities.
// Every function returns the host's status codes (RTNORM, RTNONE, RTCAN, RTERROR, RTKWORD ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/resbuf.h"
#include "host/commands.h"
#include "host/docman.h"

class OdRxClass;
class OdDbObjectId;

// ---- prompts and input ---------------------------------------------------------------------

// Bits of gcedInitGet.
enum {
    RSG_NONULL = 1,  // Enter is refused
    RSG_NOZERO = 2,  // zero is refused
    RSG_NONEG = 4,   // negative values are refused
    RSG_NOLIM = 8,   // drawing limits not checked
    RSG_GETZ = 16,   // 3-D points
    RSG_DASH = 32,   // dashed rubber band
    RSG_2D = 64,     // distances in plan (z ignored)
    RSG_OTHER = 128, // arbitrary input is returned as RTKWORD
};

// Restrictions and keywords for the next input call only; gcedInitGet(0, nullptr) clears them.
int gcedInitGet(int flags, const char* keywordList);

// Points are in the user's coordinate system (here the world's); a 2-D point takes ELEVATION
// as z. RTNORM, RTNONE (Enter), RTCAN, RTKWORD (the keyword through gcedGetInput).
int gcedGetPoint(const double* basePoint, const char* prompt, double* result);
int gcedGetCorner(const double* basePoint, const char* prompt, double* result);
// A typed distance or two points (one point after a base point).
int gcedGetDist(const double* basePoint, const char* prompt, double* result);
// An angle in radians, relative to ANGBASE counter-clockwise; typed values in AUNITS with ANGDIR.
int gcedGetAngle(const double* basePoint, const char* prompt, double* result);
// An absolute direction in radians (counter-clockwise from the x axis).
int gcedGetOrient(const double* basePoint, const char* prompt, double* result);
int gcedGetReal(const char* prompt, double* result);
int gcedGetInt(const char* prompt, int* result);
// cronly 0: the answer ends at the first blank; otherwise the whole line. The text is cut to
// fit the buffer and RTINPUTTRUNCATED returned when it did not fit.
int gcedGetString(int cronly, const char* prompt, char* result, std::size_t size = 2049);
int gcedGetString(int cronly, const char* prompt, std::string& result);
// A keyword of the gcedInitGet list (its full, global form).
int gcedGetKword(const char* prompt, char* result, std::size_t size = 30);
int gcedGetKword(const char* prompt, std::string& result);
// The keyword or arbitrary text of the last input call (and the name of the last anonymous
// block made with an entity make).
int gcedGetInput(char* result, std::size_t size = 260);
int gcedGetInput(std::string& result);
// 1 when Escape is pending (set by the console host's interrupt), 0 otherwise; taking it clears it.
int gcedUsrBrk();
// A message for the user: printed on the command line here.
int gcedAlert(const char* message);
int gcedPrompt(const char* text);
int gcutPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Temporary vectors, gone at the next redraw.
int gcedGrDraw(const double* from, const double* to, int color, int highlight);
int gcedRedraw(const int64_t* entity, int mode);

// ---- host dialogs, answered from the input source --------------------------------------------

// File dialog: one line with the file name (empty: the default; "*cancel*" or "@cancel":
// cancel; "@type" when flags allow typing: RTNORM with an RTSHORT result). A name without an
// extension gets ext. flags: 1 new file, 4 any extension, 8 search the support path (a name
// found there comes back without its folder), 16 the default is a folder.
int gcedGetFileD(const char* title, const char* defaultName, const char* ext, int flags, resbuf* result);
// Same, with "ext1;ext2" extensions and a dialog name that keeps the last folder; result is a new
// list of RTSTR paths (release with odutRelRb).
int gcedGetFileNavDialog(const char* title, const char* defaultName, const char* extensions, const char* dialogName,
                         int flags, resbuf** result);
// Colour index dialog: one line "1".."255", a colour name ("red" .. "white"), "BYLAYER"/"BYBLOCK"
// (256 and 0, when metacolours are allowed); Enter or "@ok" keeps the colour shown; "*cancel*" or
// "@cancel" cancels. true when a colour was chosen (OK), false when cancelled.
bool gcedSetColorDialog(int& color, bool allowMetaColor, int currentLayerColor);
// True-colour dialog on a packed colour value (method byte 0xC0 by layer, 0xC1 by block, 0xC2
// RGB, 0xC3 colour index, then 24 bits), as the database's colour class packs it; also "r,g,b"
// answers. true on OK.
bool gcedSetColorDialogTrueColor(uint32_t& color, bool allowMetaColor, uint32_t currentLayerColor, int tabs = 7);
// RGB (0xRRGGBB) of a colour index of the host's palette; 0 and 256 give black and white.
uint32_t gcedGetRGB(int colorIndex);

// Progress meter of the status bar; pos -1 advances by one.
int gcedSetStatusBarProgressMeter(const char* label, int minPos, int maxPos);
int gcedSetStatusBarProgressMeterPos(int pos);
void gcedRestoreStatusBar();

// ---- system variables --------------------------------------------------------------------------

// A string value is a copy that the caller frees with free().
int gcedGetVar(const char* name, resbuf* result);
int gcedSetVar(const char* name, const resbuf* value);

// ---- commands ------------------------------------------------------------------------------------

// Typed values ended by RTNONE (or 0): RTSTR const char*, RTREAL/RTANG/RTORINT double,
// RTPOINT/RT3DPOINT const double*, RTSHORT int, RTLONG int32_t, RTENAME/RTPICKS const int64_t*,
// RTLB/RTLE no value. "" answers Enter, "\\" leaves one answer to the user.
int gcedCommand(int type, ...);
int gcedCmd(const resbuf* list);
bool gcedIsMenuGroupLoaded(const char* groupName);
// Called by the handler of a command that could not do its work and has said why: when the
// handler returns, the host ends the command as failed (the editor's reactors hear
// commandFailed, a command list that started it answers RTERROR, a script stops at its line).
// RTERROR when no command is running.
int gcedFailCommand();

// ---- LISP functions ------------------------------------------------------------------------------

// The dispatcher of the module: the host calls it with message 5 when a defined function runs
// (the module's gcrxEntryPoint). The console host installs it; tests install their own.
typedef int (*GcLispDispatcher)(int message, void* appId);
void gchSetLispDispatcher(GcLispDispatcher dispatcher, void* appId = nullptr);

int gcedDefun(const char* name, int funcCode);
int gcedUndef(const char* name, int funcCode);
// The code of the function being run, or -1 outside a call.
int gcedGetFunCode();
// The arguments of the running call: a new list the caller releases with odutRelRb.
resbuf* gcedGetArgs();
int gcedRetReal(double value);
int gcedRetInt(int value);
int gcedRetStr(const char* value);
int gcedRetPoint(const double* point);
int gcedRetName(const int64_t* name, int type);
int gcedRetNil();
int gcedRetT();
int gcedRetVoid();
int gcedRetList(const resbuf* list);
// Evaluates "(name args...)" as typed on the command line: numbers, strings, points as lists,
// nil and T. The result is printed and, when wanted, handed back as a new list.
int gchEvalLisp(const char* expression, resbuf** result = nullptr);

// ---- the module's registration with the host ----------------------------------------------------

int unlockApplication(void* appId);
int registerAppMDIAware(void* appId);
bool isApplicationUnlockable(void* appId);
bool isApplicationMDIAware(void* appId);

// Context menu for objects of a class.
class OdEdUIContext {
public:
    virtual ~OdEdUIContext();
    // The menu handle (a host menu) for the selected objects of the class.
    virtual void* getMenuContext(const OdRxClass* cls, const std::vector<OdDbObjectId>& ids)
    {
        (void)cls;
        (void)ids;
        return nullptr;
    }
    virtual void onCommand(unsigned int itemId) { (void)itemId; }
    virtual void OnUpdateMenu() {}
};
bool gcedAddObjectContextMenu(const OdRxClass* cls, OdEdUIContext* context, const void* appId);
bool gcedRemoveObjectContextMenu(const OdRxClass* cls, OdEdUIContext* context);
// The context attached to a class (the database half matches a picked entity's class), or null.
OdEdUIContext* gchObjectContextMenu(const OdRxClass* cls);

// ---- files ---------------------------------------------------------------------------------------

// The drawing's folder, then the support path folders in order; an absolute path as given.
// When no name matches exactly, a name that differs only by case is taken.
int gcedFindFile(const char* fileName, char* result, std::size_t size = 260);
int gcedFindFile(const char* fileName, std::string& result);
void gchSetSupportPath(const std::string& folders); // separated by ";"
std::string gchSupportPath();

// ---- geometry and text utilities ------------------------------------------------------------------

void gcutPolar(const double* point, double angle, double distance, double* result);
double gcutAngle(const double* from, const double* to);    // plan angle in [0, 2pi)
double gcutDistance(const double* from, const double* to); // 3-D
// RTNORM when the text matches the pattern: "*" "?" "#" digit "@" letter "." not alphanumeric,
// "[...]" "[~...]" sets, "~" not, "`" escape, "," alternatives; without regard to case.
// RTERROR for null arguments, RTNONE for no match.
int gcutWcMatch(const char* text, const char* pattern);
// Real to text in units 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional,
// -1 LUNITS; precision -1 LUPREC. DIMZIN 8 drops trailing zeros, 4 the leading zero.
int gcdbRToS(double value, int unit, int precision, char* result, std::size_t size = 64);
// Angle to text in units 0 degrees, 1 d/m/s, 2 grads, 3 radians, 4 surveyor, -1 AUNITS.
int gcdbAngToS(double radians, int unit, int precision, char* result, std::size_t size = 64);
