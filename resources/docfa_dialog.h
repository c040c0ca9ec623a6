// Dialog template of "Opzioni Docfa" (350), the options of the cadastral DXF export.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddDocfaModel = 350,
    kIdcDocfaModel = 1473,
    kIdcDocfaLayer = 1474,
    kIdcDocfaNoLayer = 1475,
    kIdcDocfaDoorsWithArc = 1495,
    kIdcDocfaDoorsWithoutArc = 1496,
    kIdcDocfaDoorsOpeningOnly = 1500,
    kIdcDocfaNoCentreLine = 1497,
    kIdcDocfaDescription = 1498,
    kIdcDocfaFloorHeight = 1499,
    kIdcDocfaWallThickness = 1493,
    kIdcDocfaFixtureThickness = 1494,
};

// The resource module holding it (registered on first use).
HINSTANCE docfaResourceModule();
