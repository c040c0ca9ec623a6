// Dialog templates of the print scales: "Fattori di scala stampa" (136) and "Altezza testo quote
// aperture" (351), with their two messages.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddFScala = 136,
    kIdcFsList = 1047,
    kIdcFsNewScale = 1046,
    kIdcFsAdd = 5,
    kIdcFsDelete = 1052,
    kIdcFsSelectAll = 3,
    kIdcFsWalls = 1044,
    kIdcFsObjects = 1045,
    kIddAtestoQuote = 351,
    kIdcAqList = 1047,
    kIdcAqHeight = 1050,
    kIdcAqUseFactors = 1474,
    kIdsScalaPresente = 1026,
    kIdsAlmenoUnaScala = 1025,
};

// The factor edit boxes (factors 0..9) and the update boxes of factors 1..9 (0: none).
inline constexpr int kFsFactorEdit[10] = {1049, 1050, 108, 109, 103, 104, 105, 106, 107, 110};
inline constexpr int kFsFactorUpdate[10] = {0, 1038, 1048, 1051, 1039, 1040, 1041, 1042, 1043, 1053};

// The resource module holding them (registered on first use).
HINSTANCE printScaleResourceModule();
