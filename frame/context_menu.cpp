/*
 * Builds the popup menu for block references and turns a chosen item into a command run. The
 * constructor fills the menu, getMenuContext hands it to the host, and onCommand maps the item id
 * to a local name, finds that name in the command table and calls its handler directly. The ids in
 * the constructor and in the switch must agree.
 */
#include "frame/context_menu.h"

#include "frame/command_table.h"

EDFXUI_MODOBJ::EDFXUI_MODOBJ() : m_hMenu(new EdfxPopupMenu)
{
    m_hMenu->items = {
        {0, ""},
        {1, "Modifica oggetto parametrico"},
        {2, "Copia oggetto parametrico"},
        {3, "Modifica copertura"},
        {4, "Modifica vertici falda"},
        {5, "Modifica scala"},
        {0, ""},
    };
}

EDFXUI_MODOBJ::~EDFXUI_MODOBJ() { delete m_hMenu; }

// The result points into this object, so the object has to outlive its registration with the host.
void* EDFXUI_MODOBJ::getMenuContext(const OdRxClass*, const std::vector<OdDbObjectId>&) { return &m_hMenu; }

const char* edfxContextMenuCommand(unsigned int itemId)
{
    switch (itemId) {
    case 1:
        return "MODIFICA";
    case 2:
        return "COPIAOGG";
    case 3:
        return "ECOP";
    case 4:
        return "ECOPP";
    case 5:
        return "ESCALA";
    default:
        return nullptr;
    }
}

void EDFXUI_MODOBJ::onCommand(unsigned int itemId)
{
    GcApDocument* doc = gcDocManager->curDocument();
    // Outside any command: nothing runs unless the drawing can be locked for writing.
    if (!doc || gcDocManager->lockDocument(doc, GcAp::kWrite, nullptr, nullptr, true) != 0) return;
    // An id without a command, such as a separator's 0, skips the handler but still reaches the
    // redraw and the unlock.
    if (const char* local = edfxContextMenuCommand(itemId))
        if (const EdfxCommand* cmd = edfxFindCommand(local)) cmd->handler();
    gcDocManager->sendStringToExecute(doc, "_REDRAW\n", true, false, false);
    gcDocManager->unlockDocument(doc);
}
