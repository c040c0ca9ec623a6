// Commands over the parametric objects' layer groups and library folders.
#include "common/hostutil.h"
#include "host/gced.h"
#include "projectdata/layer_defs_dialog.h"
#include "projectdata/layer_group_dialogs.h"

void cmdGRUPPIG()
{
    // Regenerating the parametric objects comes with the object subsystem's regeneration.
    if (runGenGruppiDialog()) gcutPrintf("\nRigenerazione degli oggetti parametrici non disponibile.");
}

void cmdLIBRERIA() { runLibrerieDialog(); }

void cmdDDLCOLOR() { runLayercDialog(hostVersionFlag()); }
