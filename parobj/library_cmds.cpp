// Commands over the parametric objects' layer groups and library folders.
#include "common/entutil.h"
#include "common/hostutil.h"
#include "host/gced.h"
#include "projectdata/layer_defs_dialog.h"
#include "projectdata/layer_group_dialogs.h"
#include "projectdata/print_scale.h"

void cmdGRUPPIG()
{
    // The groups decide which layers an object's block gets when it is made: the objects
    // already drawn follow a change only when they are made again.
    if (runGenGruppiDialog()) regenerateParametricObjectsByApp(kAppParametri, nullptr);
}

void cmdLIBRERIA() { runLibrerieDialog(); }

void cmdDDLCOLOR() { runLayercDialog(hostVersionFlag()); }
