// EDFXHELP: the help file in the HTML Help viewer.
#include "frame/help.h"

#include <string>
#include <vector>

#include "host/gced.h"
#include "win/winprocess.h"

namespace {

constexpr const char* kHelpFile = "Edifex.chm";
constexpr const char* kHelpViewer = "HH.EXE";

// The viewer's line as the user reads it in the failure message: the path quoted when it
// holds blanks or quotes, so that it reads as one argument.
std::string displayCommandLine(const std::string& program, const std::string& arg)
{
    if (arg.find_first_of(" \t\"") == std::string::npos && !arg.empty()) return program + " " + arg;
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return program + " " + quoted + "\"";
}

} // namespace

bool openHelpFile()
{
    char found[260] = {};
    if (gcedFindFile(kHelpFile, found, sizeof found) != RTNORM) {
        gcutPrintf("\nNon trovo il file di aiuto %s", kHelpFile);
        return false;
    }
    // The path goes to the viewer as one argument, never through a shell: blanks and shell
    // characters in it stay part of the name.
    ProcessRequest viewer;
    viewer.program = kHelpViewer;
    viewer.args = {found};
    const ProcessResult r = startProcess(viewer);
    if (!r.started) {
        gcutPrintf("%s ERROR:%ld", displayCommandLine(kHelpViewer, viewer.args[0]).c_str(), static_cast<long>(r.error));
        return false;
    }
    return true;
}

void cmdEDFHELP()
{
    // Without the help on screen the command did not do its work (a script stops there).
    if (!openHelpFile()) gcedFailCommand();
}
