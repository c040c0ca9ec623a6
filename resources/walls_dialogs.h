// Dialog templates and strings of the wall dialogs: "Opzioni muro 2D" (145), the two
// "Layer del muro" pickers (176, 345), "Assegnazione tipi di muro 2D" (192), "Opzioni
// disegno doppie linee" (196), "Opzioni generazione muri 3D" (156) and the wall-type editor
// (160 "Stratificazione muro", 161 "Muro", 162 "Strato").
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddCmdMuro = 145,
    kIddLstLayer = 176,
    kIddDefMuri = 192,
    kIddDMuri = 196,
    kIddSelezLayer = 345,
    kIddDDMuro = 156,
    kIddStrati = 160,
    kIddMuro = 161,
    kIddStrato = 162,
    kIdsLayerEsistente = 1047,
    kIdsMuroPresente = 1036,
    kIdsScalaPresente = 1037,
    kIdsCopia = 1038,
};

// The resource module holding them (registered on first use).
HINSTANCE wallsResourceModule();
