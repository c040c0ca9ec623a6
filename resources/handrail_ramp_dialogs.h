// Dialog templates of the stair handrail ("Opzioni corrimano scala", 238) and of the ramps
// ("Generazione scivolo", 363).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddCorrimano = 238,
    kIdcCorrPieno = 1192,
    kIdcCorrSoloCorrimano = 1193,
    kIdcCorrRinghiera = 1194,
    kIdcCorrThickness = 1030,
    kIdcCorrBarRadius = 1035,
    kIdcCorrBarSides = 1036,
    kIdcCorrBarSpacing = 1037,
    kIdcCorrLaterale = 1188,
    kIdcCorrInterna = 1189,
    kIdcCorrWidth = 1195,
    kIdcCorrHeight = 1031,
    kIdcCorrMaxTread = 1034,
};

enum : int {
    kIddGenScivolo = 363,
    kIdcScivoloStart = 1159,
    kIdcScivoloArrival = 1526,
    kIdcScivoloThickness = 1524,
    kIdcScivoloParts = 1525,
    kIdcScivoloLayer = 1527,
    kIdcScivolo2d = 1523,
};

// The resource module holding them (registered on first use).
HINSTANCE handrailRampResourceModule();
