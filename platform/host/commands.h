// The command stack of registered commands, the host's own commands, the command loop and the
// machinery behind gcedCommand/gcedCmd.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/resbuf.h"

// Command flags of the command stack.
enum {
    kCmdModal = 0,
    kCmdTransparent = 1, // may start inside another command ("'NAME")
    kCmdUsePickSet = 2,  // the pick-first set is handed to the command
    kCmdRedraw = 4,      // the pick-first set and grips are kept when the command starts
};

typedef void (*OdEdCommandFunction)();

struct OdEdCommandEntry {
    std::string group, globalName, localName;
    int flags;
    OdEdCommandFunction handler;
    bool available = true;
};

class OdEdCommandStack {
public:
    // Adds a command. Names are compared without regard to case; a global or local name already
    // used by another command of any group is refused (false).
    // The user-interface context, function code and resource handle of the host's interface are
    // accepted and not used.
    bool addCommand(const char* group, const char* globalName, const char* localName, int flags,
                    OdEdCommandFunction handler, void* uiContext = nullptr, int funcCode = -1,
                    void* resourceHandle = nullptr);
    // Removes every command of a group; returns how many were removed.
    int removeGroup(const char* group);
    bool removeCmd(const char* group, const char* globalName);
    // Marks a command of the group as not yet available (or available again): it keeps its names
    // and its handler, which says so to the user, but every run of it fails, and the host's list
    // of commands shows the mark. False when the group has no command of that global name.
    bool setAvailable(const char* group, const char* globalName, bool available);
    // Looks a command up by its global name, or by its local name unless globalOnly.
    const OdEdCommandEntry* lookupCmd(std::string_view name, bool globalOnly = false) const;
    int count() const { return static_cast<int>(cmds_.size()); }
    const std::vector<OdEdCommandEntry>& commands() const { return cmds_; }

private:
    std::vector<OdEdCommandEntry> cmds_;
};

OdEdCommandStack* odedRegCmds();

namespace gch {

// A command of the host itself (UNDO, REDRAW, -LAYER ...): it reads its options with the prompt
// functions and returns RTNORM when done, RTCAN when cancelled, RTERROR when it failed.
typedef int (*HostCommandFunction)();

// Registers a host command under its global (English) name, e.g. "-LAYER" or "UNDO".
// An existing registration of that name is replaced.
void registerHostCommand(const char* name, HostCommandFunction fn, int flags = 0);
bool unregisterHostCommand(const char* name);
bool isHostCommand(std::string_view name);
// The function of a host command (null when there is none), e.g. to give it a second name.
HostCommandFunction hostCommandFunction(std::string_view name);
// The option loop of commands such as -LAYER: asks for an option (initget keywords, prompt)
// until Enter (RTNORM) or cancel; each option runs `option`, which returns RTNORM to ask for
// the next one or the status that ends the command.
int runHostOptions(const char* keywords, const char* prompt, const std::function<int(const std::string&)>& option);
// The host's own commands by name, with their flags.
std::vector<std::pair<std::string, int>> hostCommandNames();

// Runs one line typed at the "Command:" prompt: a command name ("_" global, "." host command,
// "'" transparent prefixes), or a LISP expression "(...)". Further answers come from the input
// source. Returns the command's status (RTNORM, RTCAN, RTERROR for an unknown command).
int executeCommandLine(std::string_view line);
// Reads command lines from the input source until it ends: the console host's command loop.
// Strings sent to the current document run first. Returns how many lines were executed.
int runCommandLoop();
// Runs the strings sent to the current document with sendStringToExecute.
void runPendingStrings();

// Sends a command list as gcedCmd does (a resbuf chain of command names and answers).
int sendCommandList(const resbuf* list);

// The running commands, outermost first (CMDNAMES joins them with "'").
std::vector<std::string> runningCommands();
bool isCommandActive();
// A command sent with gcedCommand that is waiting for more answers.
bool hasPendingCommand();

// Pick-first hooks of the database half: called when a command starts (clear unless the flags keep the
// set) and when it ends.
struct PickfirstHooks {
    void (*commandStarting)(int flags) = nullptr;
    void (*commandEnded)(int flags) = nullptr;
};
void setPickfirstHooks(const PickfirstHooks& hooks);

// Undo steps of the database half: a command starts (its name; command false for changes under
// a document lock outside any command) and ends; a host reset abandons the commands that were
// running.
struct CommandUndoHooks {
    void (*commandStarting)(const char* name, bool command) = nullptr;
    void (*commandEnded)() = nullptr;
    void (*reset)() = nullptr;
};
void setCommandUndoHooks(const CommandUndoHooks& hooks);
// A write lock of a document taken outside any command (a modeless dialog's button) makes
// what changes under it one undo step, as a command's changes are (none when nothing changed).
void beginLockedChanges(const char* name);
void endLockedChanges();

// UNDO groups of the UNDO command, counted here; observers may install hooks.
struct UndoHooks {
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
    void (*mark)() = nullptr;
    void (*back)() = nullptr;
};
void setUndoHooks(const UndoHooks& hooks);
int undoGroupDepth();
int undoMarkCount();

// Regeneration hook (REGEN), installed by the database half.
void setRegenHook(void (*regen)());

// The menu groups loaded by CUILOAD.
bool isMenuGroupLoaded(std::string_view group);
void loadMenuGroup(std::string_view group);

// Back to the state at start-up: no running command, no pending list, UNDO groups closed, no
// menu groups; registered commands and host commands stay.
void resetCommandState();

} // namespace gch
