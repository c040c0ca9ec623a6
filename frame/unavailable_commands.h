// Commands whose handlers have not landed yet: each says so on the command line and returns.
#pragma once

#include <span>

// Prints on the host's command line "\nComando <global name> non disponibile.".
void edfxReportUnavailable(const char* globalName);

// Local names of the commands that are still not available, in table order.
std::span<const char* const> edfxUnavailableCommands();
