// Dialog template of the superimposed-state options "Opzioni stato sovrapposto".
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddOpzSovrap = 199,
    kIdcSsEseguiTratteggio = 1101,
    kIdcSsScegliTratteggio = 1102,
    kIdcSsModello = 1103,
    kIdcSsAnteprima = 1104,
    kIdcSsScala = 1105,
    kIdcSsSpessoreMassimo = 1106,
    kIdcSsMantieniOpzioni = 1107,
    kIdcSsNoInfissi = 1108,
};

// The resource module holding it (registered on first use).
HINSTANCE ssovraResourceModule();
