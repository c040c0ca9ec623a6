/*
 * Puts the floor-level pane and the view-mode pane in the host's status bar and runs their popup
 * menus. A click builds a list of entries, hands it to a replaceable chooser, acts on the returned
 * id under a write lock and then refreshes the pane. The refresh functions take nothing from the
 * click: they read the drawing's settings again, so a choice shows up only once it is stored
 * there. The two global pointers double as the mark that a pane is in the bar, and add, remove and
 * refresh all test them.
 */
#include "projectdata/panes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>

#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/docman.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_cmds.h"
#include "projectdata/storeys.h"
#include "projectdata/view_modes.h"

CPaneQpav* gPaneQpav = nullptr;
CPaneVista* gPaneVista = nullptr;

namespace {

// Built on first use, so a chooser may be set during start-up of another module. An empty function
// here selects defaultChooser.
PaneMenuChooser& chooserSlot()
{
    static PaneMenuChooser chooser;
    return chooser;
}

// The 1 lets the typed line contain blanks, which texts such as "Disattiva piano" need. Separators
// are skipped, otherwise an empty line would match their empty text and return their id instead of
// 0.
int defaultChooser(const std::vector<PaneMenuItem>& items)
{
    std::string line;
    if (gcedGetString(1, "", line) != RTNORM) return 0;
    for (const PaneMenuItem& item : items)
        if (!item.separator && (equalsNoCase(item.text, line) || std::to_string(item.id) == line)) return item.id;
    return 0;
}

int choose(const std::vector<PaneMenuItem>& items)
{
    return chooserSlot() ? chooserSlot()(items) : defaultChooser(items);
}

void redrawStatusBar()
{
    if (GcApStatusBar* bar = gcedGetApplicationStatusBar()) bar->Update();
}

// The text is queued as if typed at the command line, so callers end it with a newline to make the
// command run.
void sendToDocument(const char* text) { gcDocManager->sendStringToExecute(gcDocManager->curDocument(), text); }

std::string formatLevel(double level, int decimals)
{
    // The largest double has 309 digits before the point, so 400 bytes leave room for sign, point
    // and decimals; snprintf cuts anything longer.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, level);
    return buf;
}

// The shortest text that reads back as the same double.
std::string formatRealShortest(double v)
{
    char buf[64];
    // Seventeen significant digits are enough for every finite double, so the last pass matches at
    // the latest. 270.5 fails with one to three digits and stops at four.
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Write lock held for a scope, released on early returns too. The current document is looked up
// again at release, so it must not change while the lock lives.
struct DocumentLock {
    DocumentLock() { gcDocManager->lockDocument(gcDocManager->curDocument(), GcAp::kWrite); }
    ~DocumentLock() { gcDocManager->unlockDocument(gcDocManager->curDocument()); }
};

} // namespace

void setPaneMenuChooser(PaneMenuChooser chooser) { chooserSlot() = std::move(chooser); }

int levelTextDecimals(double unitFactor)
{
    // A factor that is no length (0, negative, not finite) reads as the default 0.1.
    if (!(unitFactor > 0) || !std::isfinite(unitFactor)) unitFactor = 0.1;
    const double l = std::log10(unitFactor);
    // The cast drops the fraction towards zero: factor 0.1 gives 1 - (-1) = 2 decimals, while 0.5
    // has logarithm -0.3, which becomes 0 and gives 1.
    return l > 0 ? 1 : 1 - static_cast<int>(l);
}

std::string paneQpavText(double level, double unitFactor)
{
    return "Quota piano corrente:" + formatLevel(level, levelTextDecimals(unitFactor));
}

std::string paneVistaText(int vxdState)
{
    const char* mode = vxdState == kViewModePlan ? "2D" : vxdState == kViewMode3d ? "3D" : "2D+3D";
    return std::string("VISTA:") + mode;
}

CPaneQpav::CPaneQpav()
{
    SetToolTipText("Selezione e visualizzazione piani");
    SetStyle(2);
    SetText("Piano corrente:");
}
CPaneQpav::~CPaneQpav() = default;

CPaneVista::CPaneVista()
{
    SetToolTipText("Visualizzazione rappresentazione 2D/3D");
    SetStyle(2);
    SetText("2D+3D");
}
CPaneVista::~CPaneVista() = default;

void addPaneQpavToStatusBar()
{
    GcApStatusBar* bar = gcedGetApplicationStatusBar();
    if (!bar || gPaneQpav) return;
    gPaneQpav = new CPaneQpav();
    bar->Insert(1, gPaneQpav);
}

void addPaneVistaToStatusBar()
{
    GcApStatusBar* bar = gcedGetApplicationStatusBar();
    if (!bar || gPaneVista) return;
    gPaneVista = new CPaneVista();
    bar->Insert(0, gPaneVista, true);
}

// The pane objects are the host's once inserted: the bar deletes them when they are removed.
void removePaneQpavFromStatusBar()
{
    // The pointer is cleared even when there is no bar, so a later add creates a new pane and a
    // refresh never touches a deleted one.
    if (GcApStatusBar* bar = gcedGetApplicationStatusBar(); bar && gPaneQpav) bar->Remove(gPaneQpav, true);
    gPaneQpav = nullptr;
}

void removePaneVistaFromStatusBar()
{
    if (GcApStatusBar* bar = gcedGetApplicationStatusBar(); bar && gPaneVista) bar->Remove(gPaneVista, true);
    gPaneVista = nullptr;
}

void refreshPaneQpavText()
{
    if (!gPaneQpav) return;
    double level = 0.0, factor = 0.0;
    // Unreadable settings fall back to level 0 and factor 0.1, which shows as "0.00".
    if (!getSetupReal(kSetupSQPAV, level)) level = 0.0;
    if (!getSetupReal(kSetupSFTMTCM, factor)) factor = 0.1;
    gPaneQpav->SetText(paneQpavText(level, factor));
    redrawStatusBar();
}

void refreshPaneVistaText()
{
    if (!gPaneVista) return;
    int state = kViewModeBoth;
    if (!getSetupShort(kSetupVXDSTATE, state)) state = kViewModeBoth;
    gPaneVista->SetText(paneVistaText(state));
    redrawStatusBar();
}

void addStoreyStatusBarPanes()
{
    addPaneQpavToStatusBar();
    addPaneVistaToStatusBar();
}

void removeStoreyStatusBarPanes()
{
    removePaneQpavFromStatusBar();
    removePaneVistaFromStatusBar();
}

void refreshStoreyStatusBarPanes()
{
    refreshPaneQpavText();
    refreshPaneVistaText();
}

// Opens the storey object for writing although it only lists, because the table is rebuilt from
// the layers first. The list is empty when the object cannot be opened. After that point the
// object has to be closed by hand; the lock goes by itself.
std::vector<StoreyMenuEntry> buildStoreyLevelMenuList()
{
    double current = 0.0, factor = 0.0;
    getSetupReal(kSetupSQPAV, current);
    if (!getSetupReal(kSetupSFTMTCM, factor)) factor = 0.1;
    const int decimals = levelTextDecimals(factor);
    std::vector<StoreyMenuEntry> entries;
    DocumentLock lock;
    EDFX_PIANI* piani = openPianiObject(false);
    if (!piani) return entries;
    AAR_PIANI& table = piani->storeysForWrite();
    rebuildFromLayerTable(table);
    std::vector<double> levels; // one per storey level (within 2^-23)
    for (const AA_PIANO& s : table) {
        bool seen = false;
        // Compared with every level kept so far, so the first storey of a group of equal levels
        // supplies the entry's value.
        for (double l : levels) seen = seen || std::fabs(l - s.level) <= kStoreyLevelEpsilon;
        if (!seen) levels.push_back(s.level);
    }
    std::map<std::string, int> uses;
    // Texts are counted before any is built, since a clash concerns both entries: with two
    // decimals, 2.701 and 2.704 both read "2.70" and are then listed as 2.701 and 2.704.
    for (double l : levels) ++uses[formatLevel(l, decimals)];
    for (double l : levels) {
        std::string text = formatLevel(l, decimals);
        if (uses[text] > 1) text = formatRealShortest(l);
        // Goes in before the first greater text. The order is by characters and not by value, so
        // "10.00" comes ahead of "3.00".
        auto at = std::find_if(entries.begin(), entries.end(), [&](const StoreyMenuEntry& e) { return text < e.text; });
        entries.insert(at, {text, std::fabs(l - current) < kStoreyLevelEpsilon, l});
    }
    piani->close();
    return entries;
}

void CPaneQpav::OnLButtonDown(unsigned int, GcPoint) { showMenu(true); }
void CPaneQpav::OnRButtonDown(unsigned int, GcPoint) { showMenu(false); }

// Both buttons show the same menu and store a picked level as current; the left one also switches
// on the storeys at that level and switches off the others.
void CPaneQpav::showMenu(bool leftButton)
{
    std::vector<PaneMenuItem> items = {
        {1, "Attiva tutti i piani"}, {2, "Seleziona piano corrente"}, {3, "Disattiva piano"}, {4, "", false, true}};
    const std::vector<StoreyMenuEntry> levels = buildStoreyLevelMenuList();
    // Ids 1 to 4 are the fixed entries, so a level's id less 5 is its index in `levels`. The range
    // test below relies on this.
    for (size_t i = 0; i < levels.size(); ++i)
        items.push_back({static_cast<int>(5 + i), levels[i].text, levels[i].checked});
    const int choice = choose(items);
    {
        DocumentLock lock;
        const bool modelSpace = sysVarInt("TILEMODE") != 0;
        if (choice == 1) {
            if (EDFX_PIANI* piani = openPianiObject(false)) {
                AAR_PIANI& table = piani->storeysForWrite();
                for (AA_PIANO& s : table) s.on = 1;
                // In model space the states go to the layers, in a layout to the current viewport,
                // storey by storey.
                if (modelSpace) {
                    applyStoreyStatesToLayers(table);
                    sendToDocument("_REGEN\n");
                } else {
                    for (const AA_PIANO& s : table) applyToCurrentViewport(s, table);
                }
                piani->close();
            }
        } else if (choice == 2) {
            makeStoreyCurrentFromPick();
            sendToDocument("_REDRAW\n");
        } else if (choice == 3) {
            switchStoreyOffFromPick();
            sendToDocument("_REDRAW\n");
        } else if (choice >= 5 && choice < static_cast<int>(5 + levels.size())) {
            // The entry's own level: its text is rounded to the unit's decimals.
            const double level = levels[choice - 5].level;
            {
                setSetupReal(kSetupSQPAV, level);
                if (leftButton) {
                    if (EDFX_PIANI* piani = openPianiObject(false)) {
                        AAR_PIANI& table = piani->storeysForWrite();
                        // In a layout the new flags serve only to set the viewport. The old ones
                        // are then put back by index, so the table keeps the states it had.
                        std::vector<uint8_t> before;
                        for (AA_PIANO& s : table) {
                            before.push_back(s.on);
                            s.on = std::fabs(s.level - level) < kStoreyLevelEpsilon ? 1 : 0;
                        }
                        if (modelSpace) {
                            applyStoreyStatesToLayers(table);
                        } else {
                            for (const AA_PIANO& s : table) applyToCurrentViewport(s, table);
                            for (size_t i = 0; i < table.size(); ++i) table[i].on = before[i];
                        }
                        sendToDocument("_REGEN\n");
                        piani->close();
                    }
                }
            }
        }
    }
    // Runs for every choice, including a dismissed menu, because the pick functions may have
    // changed the level too.
    refreshPaneQpavText();
}

void CPaneVista::OnLButtonDown(unsigned int, GcPoint)
{
    int state = kViewModeBoth;
    getSetupShort(kSetupVXDSTATE, state);
    const std::vector<PaneMenuItem> items = {{1, "Tridimensionale (3D)", state == kViewMode3d},
                                             {2, "Bidimensionale (2D)", state == kViewModePlan},
                                             {3, "Entrambe (2D+3D)", state == kViewModeBoth}};
    const int choice = choose(items);
    // A dismissed menu gives 0 and keeps the present state, which is then applied again.
    const int mode = choice == 1 ? kViewMode3d : choice == 2 ? kViewModePlan : choice == 3 ? kViewModeBoth : state;
    {
        DocumentLock lock;
        const int tilemode = sysVarInt("TILEMODE");
        // The mode is stored only when it could be applied and TILEMODE is not 0. In a layout the
        // pane therefore goes on showing the stored mode.
        if (applyViewModeFromVxdList(tilemode, mode) && tilemode) storeViewMode(mode);
        sendToDocument("_REGEN\n");
    }
    refreshPaneVistaText();
}
