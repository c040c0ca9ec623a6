#include "frame/unavailable_commands.h"

#include <iterator>
#include <string>

#include "frame/command_table.h"
#include "host/gced.h"

void edfxReportUnavailable(const char* globalName)
{
    gcutPrintf("\nComando %s non disponibile.", globalName ? globalName : "");
}

// The commands still without a handler, by local name. A subsystem that lands a handler
// removes its line here in the same change.
#define EDFX_UNAVAILABLE_COMMANDS(U)

#define EDFX_UNAVAILABLE_HANDLER(local)                                                                                \
    void cmd##local() { edfxReportUnavailable(edfxGlobalCommandName(#local).c_str()); }
EDFX_UNAVAILABLE_COMMANDS(EDFX_UNAVAILABLE_HANDLER)
#undef EDFX_UNAVAILABLE_HANDLER

namespace {

#define EDFX_UNAVAILABLE_NAME(local) #local,
// Ends in a null so that the array stays valid when the last command has landed.
constexpr const char* kUnavailable[] = {EDFX_UNAVAILABLE_COMMANDS(EDFX_UNAVAILABLE_NAME) nullptr};
#undef EDFX_UNAVAILABLE_NAME

} // namespace

std::span<const char* const> edfxUnavailableCommands()
{
    return std::span<const char* const>(kUnavailable, std::size(kUnavailable) - 1);
}
