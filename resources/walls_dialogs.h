// Dialog templates and strings of the wall dialogs: "Opzioni muro 2D" (145), the two
// "Layer del muro" pickers (176, 345), "Assegnazione tipi di muro 2D" (192) and "Opzioni
// disegno doppie linee" (196).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddCmdMuro = 145,
    kIddLstLayer = 176,
    kIddDefMuri = 192,
    kIddDMuri = 196,
    kIddSelezLayer = 345,
    kIdsLayerEsistente = 1047,
};

// The resource module holding them (registered on first use).
HINSTANCE wallsResourceModule();
