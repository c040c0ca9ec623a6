// Dialog templates of the sheet "Opzioni aperture": its pages "Comuni" (220), "Finestre" (368),
// "Porte finestre" (369) and "Porte" (370), and the sheet's caption. They extend the
// project-data resources.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddOpzAperComuni = 220,
    kIddOpzAperFinestre = 368,
    kIddOpzAperPfinestre = 369,
    kIddOpzAperPorte = 370,
    kIdsOpzioniAperture = 1013,

    // The sheet's own buttons.
    kIdcOpzAperSalvaApplica = 4,
    kIdcOpzAperApplica = 5,
    kIdcOpzAperSalva = 6,

    // "Comuni"
    kIdcOpzAperTesti = 1138,
    kIdcOpzAperDavanzale = 1141,
    kIdcOpzAperLineaQuota = 1142,
    kIdcOpzAperCodici = 1140,

    // "Finestre" and "Porte finestre": the outline check box of either page.
    kIdcOpzAperIngombri = 1139,
    kIdcFinSpessFisso = 1551,
    kIdcFinSpessMobile = 1552,
    kIdcFinLargMobile = 1553,
    kIdcFinAltSup = 1554,
    kIdcFinAltInf = 105, // also "Spessore anta:" of "Porte"
    kIdcPfinSpessFisso = 1560,
    kIdcPfinSpessMobile = 1561,
    kIdcPfinLargMobile = 1562,
    kIdcPfinAltSup = 1556,
    kIdcPfinAltInf = 1557,
    kIdcPfinAltTraversa = 1559,

    // "Porte"
    kIdcPorDistBattuta = 1563,
    kIdcPorLargCoprifilo = 1564,
    kIdcPorSpessMontante = 1565,
    kIdcPorLargBattuta = 1566,
    kIdcPorAngolo = 1542,
    kIdcPorSpessAnta = 105,
};

// The project-data resource module with these templates added (registered on first use).
HINSTANCE openingOptionsResourceModule();
