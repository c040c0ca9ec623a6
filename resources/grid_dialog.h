// Dialog template of the structural grid: "Opzione disegno maglia" (270).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddMaglia = 270,
    kIdcMagliaVerticalInterval = 1259,
    kIdcMagliaRows = 1260,
    kIdcMagliaHorizontalInterval = 1261,
    kIdcMagliaColumns = 1262,
    kIdcMagliaFloorLevel = 1263,
    kIdcMagliaTextStyle = 1264,
    kIdcMagliaTextHeight = 1265,
    kIdcMagliaColumnPrefix = 1266,
    kIdcMagliaRowPrefix = 1267,
    kIdcMagliaRowStart = 1268,
    kIdcMagliaColumnStart = 1269,
    kIdcMagliaSwatch = 1295,
    kIdcMagliaColour = 1296,
    kIdcMagliaLeft = 1310,
    kIdcMagliaRight = 1311,
    kIdcMagliaBelow = 1312,
    kIdcMagliaAbove = 1313,
};

// The resource module holding it (registered on first use).
HINSTANCE gridResourceModule();
