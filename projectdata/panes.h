// The two status-bar panes: the current floor level (with its storey menu) and the view mode
// (with its mode menu).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/statusbar.h"

// One entry of a pane's popup menu; id 0 is never an entry.
struct PaneMenuItem {
    int id = 0;
    std::string text;
    bool checked = false;
    bool separator = false;
};
// Shows a popup menu and gives the chosen id, 0 when dismissed. The default takes one input
// line: an entry's text (without regard to case) or its id; anything else dismisses.
using PaneMenuChooser = std::function<int(const std::vector<PaneMenuItem>&)>;
void setPaneMenuChooser(PaneMenuChooser chooser); // empty: the default

class CPaneQpav : public GcPane {
public:
    CPaneQpav();
    ~CPaneQpav() override;
    void OnLButtonDown(unsigned int flags, GcPoint point) override;
    void OnRButtonDown(unsigned int flags, GcPoint point) override;
    void OnLButtonDblClk(unsigned int, GcPoint) override {}
    void setValue1(int v) { m_value1 = v; }
    int getValue1() const { return m_value1; }
    void setValue2(int v) { m_value2 = v; }
    int getValue2() const { return m_value2; }

private:
    void showMenu(bool leftButton);
    int m_value1 = 0, m_value2 = 0;
};

class CPaneVista : public GcPane {
public:
    CPaneVista();
    ~CPaneVista() override;
    void OnLButtonDown(unsigned int flags, GcPoint point) override;
    void OnRButtonDown(unsigned int, GcPoint) override {}
    void OnLButtonDblClk(unsigned int, GcPoint) override {}
    void setValue1(int v) { m_value1 = v; }
    int getValue1() const { return m_value1; }
    void setValue2(int v) { m_value2 = v; }
    int getValue2() const { return m_value2; }

private:
    int m_value1 = 0, m_value2 = 0;
};

extern CPaneQpav* gPaneQpav;
extern CPaneVista* gPaneVista;

void addPaneQpavToStatusBar();
void addPaneVistaToStatusBar();
void removePaneQpavFromStatusBar();
void removePaneVistaFromStatusBar();
void refreshPaneQpavText();
void refreshPaneVistaText();
// Both, in the order the module loads them.
void addStoreyStatusBarPanes();
void removeStoreyStatusBarPanes();
void refreshStoreyStatusBarPanes();

// Decimals of a level text for a drawing-unit factor: 1 when log10(f) > 0, else
// 1 - int(log10 f) (centimetres 1, decimetres 2, metres 3).
int levelTextDecimals(double unitFactor);
std::string paneQpavText(double level, double unitFactor);
std::string paneVistaText(int vxdState);

struct StoreyMenuEntry {
    std::string text;
    bool checked = false;
    double level = 0.0; // the storey's own level: the text may round it
};
// The storey table rebuilt from the layers, each level as a text (ascending character order,
// no repeats), checked when within 2^-23 of the current floor level. Two storeys whose
// rounded texts coincide are both printed in full, so that each keeps an entry.
std::vector<StoreyMenuEntry> buildStoreyLevelMenuList();
