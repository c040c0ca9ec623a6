// Commands whose handlers have not landed yet: each says so on the command line and returns.
#pragma once

#include <cstdarg>
#include <span>

// Where the module's command-line text goes until the host's printer is wired in: the host's
// printf-style printer takes this place then. Defaults to std::vprintf.
using EdfxPrintFn = int (*)(const char* format, std::va_list args);
extern EdfxPrintFn edfxPrintHook;

// Prints "\nComando <global name> non disponibile.".
void edfxReportUnavailable(const char* globalName);

// Local names of the commands that are still not available, in table order.
std::span<const char* const> edfxUnavailableCommands();
