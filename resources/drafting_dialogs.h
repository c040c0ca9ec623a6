// Dialog templates of the drafting commands: the wall-face hatch options "Opzioni tratteggio
// muro" (171), the floor and 3-D hatch options "Tratteggio" (170), and the dimension chain
// options "Opzioni quote esterne" (110), "Opzioni quote punto interno" (155) and "Preferenze
// comando Quota Vertici" (346), and the interior dimension options "Opzioni quote interne" (127).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddTratt = 170,
    kIddTMuro = 171,
    kIdcHatchAngle = 101,
    kIdcHatchPattern = 102,
    kIdcHatchLower = 103,
    kIdcHatchUpper = 104,
    kIdcHatchLayer = 107,
    kIdcHatchScale = 1026,
    kIdcHatchVariable = 1236,
    kIdcHatchPicture = 1374,
    kIdcHatchChoose = 6,
};

enum : int {
    kIddQe = 110,
    kIddQPunto = 155,
    kIddQV = 346,
    kIdcQIntersection = 3,
    kIdcQFacades = 4,
    kIdcQStyle = 1457,
    kIdcQLayer = 1143,
    kIdcQOrientFirst = 1002, // 1002..1004
    kIdcQPointsFirst = 1008, // 1008..1010
    kIdcQLinesFirst = 1011,  // 1011..1012
    kIdcQeOrientPicture = 1013,     // 1013..1015
    kIdcQePointsPicture = 1016,     // 1016..1018
    kIdcQPuntoOrientPicture = 1019, // 1019..1021
    kIdcQPuntoPointsPicture = 1022, // 1022..1024
};

enum : int {
    kIddQi = 127,
    kIdcQiDistance = 1003,
    kIdcQiDecimals = 1004,
    kIdcQiOpeningsFirst = 1005, // 1005 "Quotare aperture", 1006 "Intera parete"
    kIdcQiSymbolFirst = 1007,   // 1007, 1008, 1009, 1014
    kIdcQiSymbolPicture = 1010, // 1010..1013
    kIdcQiSkipFunctional = 1451,
};

// The resource module holding them (registered on first use).
HINSTANCE draftingResourceModule();
