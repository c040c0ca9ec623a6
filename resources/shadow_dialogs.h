// Dialog template and strings of the shadow options, "Opzioni Ombra" (288).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddShadowOptions = 288,
    kIdcShadowFills = 1320,
    kIdcShadowGradient = 1329,
    kIdcShadowColours = 1319,
    kIdcShadowAngle = 1327,
    kIdcShadowScale = 1328,
    kIdcShadowPatternButton = 1321,
    kIdcShadowPattern = 105,
    kIdcShadowPreview = 1374,
    kIdcShadowNote = 1352,
    kIdcShadowAzimuth = 1325,
    kIdcShadowElevation = 1326,
    kIdcShadowLayers = 1318,
    kIdcShadowNewLayer = 1323,
    kIdcShadowAddLayer = 1324,
    kIdsShadowLayerExists = 1047,
};

// The resource module holding them (registered on first use).
HINSTANCE shadowResourceModule();
