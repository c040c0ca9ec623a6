// The context menu of block references: five items that run the commands for parametric
// objects, roofs and stairs on the objects picked.
#pragma once

#include <string>
#include <vector>

#include "host/gced.h"

struct EdfxMenuItem {
    unsigned int id;  // 0 for a separator
    std::string text; // empty for a separator
};

// A popup menu as the host shows it.
struct EdfxPopupMenu {
    std::vector<EdfxMenuItem> items;
};

class EDFXUI_MODOBJ : public OdEdUIContext {
public:
    EDFXUI_MODOBJ();
    ~EDFXUI_MODOBJ() override;
    EDFXUI_MODOBJ(const EDFXUI_MODOBJ&) = delete;
    EDFXUI_MODOBJ& operator=(const EDFXUI_MODOBJ&) = delete;

    // A pointer to the stored menu handle (an EdfxPopupMenu*), whatever the class and ids.
    void* getMenuContext(const OdRxClass* cls, const std::vector<OdDbObjectId>& ids) override;
    // Runs the item's command in the current document under a write lock, then one redraw.
    void onCommand(unsigned int itemId) override;

    const EdfxPopupMenu* menu() const { return m_hMenu; }

private:
    EdfxPopupMenu* m_hMenu;
};

// The local name of the command an item stands for, or null.
const char* edfxContextMenuCommand(unsigned int itemId);
