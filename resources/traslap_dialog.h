// Dialog template of the storey chooser "Trasla piano" (2170) of TRASLAP and the storey
// preferences; it extends the module's own resources.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddTraslap1 = 2170,
    kIdcTraslap1List = 2171,
    kIdcTraslap1Label = 2172,
};

// The resource module holding it (registered on first use).
HINSTANCE traslapResourceModule();
