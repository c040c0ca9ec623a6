// Dialog templates of the project-data dialogs: "Modelli di tratteggio" (102), "Gestione layer da generare nel disegno"
// (134), "Gestione librerie" (135), "Personalizzazione colori e materiali dei layer" (178), "Tipo di linea" (177), "Spessore linea" (180), and the
// value-type chooser of the editable lists (365), the preferences page "Quotature" (142).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddHatch = 102,
    kIdcHatchList = 1001,
    kIdcHatchPrev = 3,
    kIdcHatchNext = 4,
    kIdcHatchFirstSlot = 1394, // 20 pictures, 1394..1413
    kIddGenGruppi = 134,
    kIddLibrerie = 135,
    kIdsPercorsoEsistente = 1048,
    kIddLayerc = 178,
    kIdcLayercTree = 1380,
    kIdcLayercList = 1381,
    kIdcLayercEdit = 1382,
    kIdcLayercAssegna = 1383,
    kIdcLayercAggiungi = 1384,
    kIdcLayercElimina = 1385,
    kIdcLayercAttacca = 1386,
    kIdcLayercStacca = 1387,
    kIdcLayercColore = 1388,
    kIdcLayercTipo = 1389,
    kIdcLayercSpessore = 1390,
    kIdcLayercLayerFile = 1391,
    kIdcLayercFileLayer = 1392,
    kIdsColNomeOriginario = 1401,
    kIdsColLayer = 1402,
    kIdsColColore = 1403,
    kIdsColMateriale = 1404,
    kIdsColTipoLinea = 1405,
    kIdsColSpessoreLinea = 1406,
    kIddTipoLinea = 177,
    kIddSpessLinea = 180,
    kIddComboTipo = 365,
    kIdcTipoLineaList = 1378,
    kIdcSpessLineaList = 1379,
    kIdcComboTipo = 1532,
    kIddPrefQuote = 142,
    kIdsPreferenze = 1016,
};

// The resource module holding them (registered on first use).
HINSTANCE projectDataResourceModule();
