// Host commands on views and viewports: VPOINT, DDVPOINT, PLAN, UCS, MSPACE, PSPACE.
#include <cmath>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

namespace {

// Turns the user's answers into system variables: the view direction, the origin and axes of the
// UCS, or the current viewport. No entity is touched and no state is kept here between commands. A
// cancelled question returns before anything is written, so earlier settings remain.
int cmdVpoint()
{
    double p[3];
    gcedInitGet(0, "Rotate _ Rotate");
    int st = gcedGetPoint(nullptr, "\nSpecify a view point or [Rotate] <display compass and tripod>: ", p);
    if (st == RTKWORD) {
        double a = 0, b = 0;
        if (gcedGetAngle(nullptr, "\nEnter angle in XY plane from X axis <270>: ", &a) == RTCAN ||
            gcedGetAngle(nullptr, "\nEnter angle from XY plane <90>: ", &b) == RTCAN)
            return RTCAN;
        // Unit vector from the angle in the XY plane (a) and the height above it (b), both in
        // radians: 45 and 30 degrees give about (0.61, 0.61, 0.5).
        p[0] = std::cos(b) * std::cos(a);
        p[1] = std::cos(b) * std::sin(a);
        p[2] = std::sin(b);
    } else if (st != RTNORM) {
        // Enter ends the command normally and leaves the view as it is.
        return st == RTNONE ? RTNORM : st;
    }
    // A zero vector has no direction to look from.
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return RTERROR;
    gch::setSysVarPoint("VIEWDIR", p);
    return RTNORM;
}

int cmdPlan()
{
    gcedInitGet(0, "Current Ucs World _ Current Ucs World");
    std::string kw;
    int st = gcedGetKword("\nEnter an option [Current ucs/Ucs/World] <Current>: ", kw);
    if (st == RTCAN) return st;
    // The direction points from the target towards the viewer, so this looks straight down the Z
    // axis.
    const double top[3] = {0, 0, 1};
    gch::setSysVarPoint("VIEWDIR", top);
    return RTNORM;
}

int cmdUcs()
{
    gcedInitGet(0, "New Move orthoGraphic Prev Restore Save Del Apply ? World Origin _ "
                   "New Move orthoGraphic Prev Restore Save Del Apply ? World Origin");
    std::string kw;
    double p[3];
    int st = gcedGetPoint(
        nullptr, "\nSpecify origin of UCS or [Face/NAmed/OBject/Previous/View/World/X/Y/Z/ZAxis] <World>: ", p);
    if (st == RTCAN) return st;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    if (st == RTNORM) {
        gch::setSysVarPoint("UCSORG", p);
        gch::setSysVarInt("WORLDUCS", p[0] == 0 && p[1] == 0 && p[2] == 0 ? 1 : 0);
        return RTNORM;
    }
    if (st == RTKWORD) {
        gcedGetInput(kw);
        if (kw != "World") return RTNORM;
    }
    // Enter comes here as well as World. Origin, both axes and the flag are written together so
    // that they agree.
    gch::setSysVarPoint("UCSORG", o);
    gch::setSysVarPoint("UCSXDIR", x);
    gch::setSysVarPoint("UCSYDIR", y);
    gch::setSysVarInt("WORLDUCS", 1);
    return RTNORM;
}

// MSPACE and PSPACE on a layout: the floating viewport (2) or the paper (1).
int enterSpace(int cvport)
{
    // Nonzero TILEMODE means the model tab is active, where there is no paper space to switch to.
    if (gch::sysVarInt("TILEMODE") != 0) {
        gch::hostWrite("\n** Command not allowed in Model Tab **");
        return RTERROR;
    }
    gch::setSysVarInt("CVPORT", cvport);
    return RTNORM;
}

int cmdMspace() { return enterSpace(2); }
int cmdPspace() { return enterSpace(1); }

struct Installer {
    Installer()
    {
        // Both names share one handler, so a change to it affects both.
        gch::registerHostCommand("VPOINT", cmdVpoint);
        gch::registerHostCommand("DDVPOINT", cmdVpoint);
        gch::registerHostCommand("PLAN", cmdPlan);
        gch::registerHostCommand("UCS", cmdUcs);
        gch::registerHostCommand("MSPACE", cmdMspace);
        gch::registerHostCommand("PSPACE", cmdPspace);
    }
};
const Installer gInstaller;

} // namespace
