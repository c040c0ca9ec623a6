// The module's commands: one table of all of them, as the host's command stack takes them
// (group, global name, local name, flags, handler), with the subsystem that owns each handler.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr const char* kEdfxCommandGroup = "EDFX7";
inline constexpr int kEdfxCommandCount = 207;

// Host command flags used by the table.
enum EdfxCommandFlag : int32_t {
    kEdfxCmdModal = 0,       // ordinary modal command
    kEdfxCmdTransparent = 1, // may start while another command runs
    kEdfxCmdUsePickSet = 2,  // gets the objects selected before it starts
    kEdfxCmdRedraw = 4,      // keeps the pick-first set and grips when it starts
};

// Subsystems by their number, each with its folder.
enum class EdfxSubsystem : int {
    Frame = 1,             // frame/, common/
    ProjectData = 2,       // projectdata/
    Walls = 3,             // walls/
    ParametricObjects = 4, // parobj/
    Roofs = 5,             // roofs/
    Stairs = 6,            // stairs/
    Rooms = 7,             // rooms/
    Drafting = 8,          // drafting/
    Views3d = 9,           // views3d/
    Interchange = 10,      // interchange/
};

using EdfxCommandHandler = void (*)();

struct EdfxCommand {
    const char* globalName;
    const char* localName;
    int32_t flags;
    EdfxCommandHandler handler; // cmd + local name
    EdfxSubsystem subsystem;
};

// All commands, grouped by subsystem in the order of registration.
std::span<const EdfxCommand, kEdfxCommandCount> edfxCommandTable();

// "EDFX" + local name; a local name that begins with "EDF" drops it, and EDFXSETVAR is its own
// global name.
std::string edfxGlobalCommandName(std::string_view localName);

// The command with that global or local name (letter case ignored), or nullptr.
const EdfxCommand* edfxFindCommand(std::string_view name);
