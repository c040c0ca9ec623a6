// Dialog templates of the project-data dialogs: "Gestione layer da generare nel disegno"
// (134), "Gestione librerie" (135), "Tipo di linea" (177), "Spessore linea" (180), and the
// value-type chooser of the editable lists (365).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddGenGruppi = 134,
    kIddLibrerie = 135,
    kIdsPercorsoEsistente = 1048,
    kIddTipoLinea = 177,
    kIddSpessLinea = 180,
    kIddComboTipo = 365,
    kIdcTipoLineaList = 1378,
    kIdcSpessLineaList = 1379,
    kIdcComboTipo = 1532,
};

// The resource module holding them (registered on first use).
HINSTANCE projectDataResourceModule();
