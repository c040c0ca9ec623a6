// USRBRK N: the N-th break check from now reports Escape (scripts cannot press it while a
// command runs).
#include "host/userbreak.h"

#include "host/commands.h"
#include "host/gced.h"
#include "host/hostinput.h"

namespace gch {
namespace {
int gChecksLeft = 0;
} // namespace

void scheduleUserBreak(int checks) { gChecksLeft = checks > 0 ? checks : 0; }

bool scheduledUserBreakDue()
{
    if (gChecksLeft <= 0) return false;
    return --gChecksLeft == 0;
}

} // namespace gch

namespace {

int cmdUsrbrk()
{
    int n = 0;
    int st = gcedGetInt("\nBreak at check number <1>: ", &n);
    if (st == RTCAN) return st;
    if (st == RTNONE) n = 1;
    gch::scheduleUserBreak(n);
    return RTNORM;
}

struct Installer {
    Installer() { gch::registerHostCommand("USRBRK", cmdUsrbrk); }
};
const Installer gInstaller;

} // namespace
