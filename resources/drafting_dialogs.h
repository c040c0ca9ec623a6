// Dialog templates of the hatching commands: the wall-face hatch options "Opzioni tratteggio
// muro" (171) and the floor and 3-D hatch options "Tratteggio" (170).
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

// The resource module holding them (registered on first use).
HINSTANCE draftingResourceModule();
