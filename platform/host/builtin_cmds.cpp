// Host commands that need no drawing database: REDRAW, REGEN, ZOOM, MSLIDE, CUILOAD.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/commands.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace gch::detail {
// Command handlers that each run a whole question-and-answer exchange in one call and return an RT
// status, from which the command machinery decides whether the command ended, was cancelled or
// failed. Their effects go through shared host state: the view lives in the VIEWCTR and VIEWSIZE
// system variables, and loaded customization groups in the menu group list. Answers are gathered
// before that state is changed, so a cancel halfway leaves it as it was. The handlers become
// reachable when the registration function at the end enters them in the host command table.
void regen();
} // namespace gch::detail

using gch::HostInput;

namespace {

int cmdRedraw()
{
    gch::clearTempVectors();
    return RTNORM;
}

int cmdRegen()
{
    gch::clearTempVectors();
    // Goes through the hook installed with setRegenHook and does nothing when none is set; the
    // message is printed either way.
    gch::detail::regen();
    gch::hostWrite("\nRegenerating model.");
    return RTNORM;
}

// The view centred on a box, high enough to show it (the console has no window shape: square).
void setView(const double* p, const double* q)
{
    // Corners may come in either order, since the midpoint and the absolute differences do not
    // depend on it. For (0,0) and (10,4) the centre is (5,2) and the height 10, the larger side.
    double c[3] = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, 0};
    double h = std::max(std::fabs(q[1] - p[1]), std::fabs(q[0] - p[0]));
    gch::setSysVarPoint("VIEWCTR", c);
    // A box without size moves the centre but keeps the old height, so VIEWSIZE is not set to zero
    // here.
    if (h > 0) gch::setSysVarReal("VIEWSIZE", h);
}

int cmdZoom()
{
    std::string kw;
    double n = 0;
    int kind = 0;
    for (;;) {
        gcedInitGet(0, "All Center Dynamic Extents Previous Scale Window Object");
        double p[3];
        int st = gcedGetPoint(nullptr,
                              "\nSpecify corner of window, enter a scale factor (nX or nXP), or\n"
                              "[All/Center/Dynamic/Extents/Previous/Scale/Window/Object] <real time>: ",
                              p);
        if (st == RTCAN || st == RTERROR) return st;
        // Enter ends the command normally with the view unchanged.
        if (st == RTNONE) return RTNORM;
        if (st == RTNORM) {
            double q[3];
            return gcedGetCorner(p, "\nSpecify opposite corner: ", q) == RTCAN ? RTCAN : RTNORM;
        }
        // The remaining statuses are taken as a keyword, which is fetched here and chosen on
        // below.
        gcedGetInput(kw);
        break;
    }
    double p[3], q[3];
    if (kw == "Window") {
        // Both corners must be given before setView reads them; Enter at either prompt counts as a
        // cancel here.
        if (gcedGetPoint(nullptr, "\nSpecify first corner: ", p) != RTNORM) return RTCAN;
        if (gcedGetCorner(p, "\nSpecify opposite corner: ", q) != RTNORM) return RTCAN;
        setView(p, q);
        return RTNORM;
    }
    if (kw == "Center") {
        if (gcedGetPoint(nullptr, "\nSpecify center point: ", p) != RTNORM) return RTCAN;
        // Starts from the current height, so an answer that leaves h alone still moves the centre.
        // The number is used as a height: 20 sets VIEWSIZE to 20.
        double h = gch::sysVarReal("VIEWSIZE");
        int st = gcedGetDist(nullptr, "\nEnter magnification or height: ", &h);
        if (st == RTCAN) return RTCAN;
        if (h > 0) {
            gch::setSysVarPoint("VIEWCTR", p);
            gch::setSysVarReal("VIEWSIZE", h);
        }
        return RTNORM;
    }
    if (kw == "Scale") {
        std::string s;
        return gcedGetString(0, "\nEnter a scale factor (nX or nXP): ", s) == RTCAN ? RTCAN : RTNORM;
    }
    if (kw == "Extents" || kw == "All") {
        // The drawing's extents; an empty drawing keeps the view.
        gch::sysVarPoint("EXTMIN", p);
        gch::sysVarPoint("EXTMAX", q);
        // Equal corners pass the test: a drawing that is a single point is centred at the present
        // height.
        if (p[0] <= q[0] && p[1] <= q[1]) setView(p, q);
    }
    (void)n;
    (void)kind;
    return RTNORM;
}

// A file name as the command line asks for it (FILEDIA 0) or through the file dialog.
int askFileName(const char* prompt, const char* title, const char* ext, int flags, std::string& name)
{
    if (gch::sysVarInt("FILEDIA") == 0) {
        int st = gcedGetString(1, prompt, name);
        if (st != RTNORM) return st;
        name = gch::trim(name);
        // The length test keeps a lone quote from matching itself as both ends, which would make
        // size() - 2 wrap around. A quoted pair with nothing inside becomes an empty name and
        // returns RTNONE.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        return name.empty() ? RTNONE : RTNORM;
    }
    resbuf rb{};
    int st = gcedGetFileD(title, "", ext, flags, &rb);
    if (st != RTNORM) return st;
    if (rb.restype != RTSTR) return RTNONE;
    name = rb.resval.rstring ? rb.resval.rstring : "";
    // The dialog's string belongs to this function and is released once copied into name; free
    // accepts null.
    std::free(rb.resval.rstring);
    return RTNORM;
}

int cmdMslide()
{
    std::string name;
    int st = askFileName("\nEnter name of slide file to create: ", "Create Slide File", "sld", 1, name);
    if (st == RTCAN) return RTCAN;
    return RTNORM; // accepted; no picture of the view is made here
}

int cmdCuiload()
{
    std::string name;
    int st = askFileName("\nEnter name of customization file to load: ", "Select Customization File", "cuix", 0, name);
    // No name given is a normal end, while a cancel or an error is passed on.
    if (st != RTNORM) return st == RTNONE ? RTNORM : st;
    std::string found;
    if (gcedFindFile(name.c_str(), found) != RTNORM) {
        gch::hostWrite("\nUnable to find the customization file \"" + name + "\".");
        return RTERROR;
    }
    // The menu group is the file's name without folder and extension.
    std::string base = name;
    auto slash = base.find_last_of("/\\");
    // The folder goes first so that a dot in it is not taken for the extension:
    // "my.menus/tools.cuix" gives "tools.cuix", then "tools", and the group is TOOLS.
    if (slash != std::string::npos) base.erase(0, slash + 1);
    auto dot = base.rfind('.');
    // A leading dot is kept as part of the name, so ".cuix" does not shrink to an empty group
    // name.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    // A group that is already loaded is left as it is, and the success message is still printed.
    gch::loadMenuGroup(gch::upperCase(base));
    gch::hostWrite("\nCustomization file loaded successfully. Customization Group: " + gch::upperCase(base));
    return RTNORM;
}

} // namespace

namespace gch::detail {

void registerBuiltinCommands()
{
    // Runs from inside the first hostCmds call. The transparent flag lets REDRAW and ZOOM be typed
    // with a leading apostrophe inside another command's prompt; the others are registered without
    // naming it.
    registerHostCommand("REDRAW", cmdRedraw, kCmdTransparent);
    registerHostCommand("REGEN", cmdRegen);
    registerHostCommand("ZOOM", cmdZoom, kCmdTransparent);
    registerHostCommand("MSLIDE", cmdMslide);
    registerHostCommand("CUILOAD", cmdCuiload);
}

} // namespace gch::detail
