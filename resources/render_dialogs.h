// Dialog templates of the POV-Ray export: "Preferenze Render POV-RAY" (333), "Associazione
// materiali per rendering (POV-Ray)" (318).
#pragma once

#include "ui/uiresource.h"

// Numbers are unique inside each of the two dialogs but not across resources: 1385 and 1386 name
// layer buttons in the project-data dialogs and the layer list and scale box here. Handle an id
// only in the dialog it belongs to.
enum : int {
    kIddPrefPovRay = 333,
    kIdcPovPhotoOn = 1395,
    kIdcPovPhotoFile = 1396,
    kIdcPovPhotoBrowse = 1397,
    kIdcPovPhotoDistance = 1398,
    kIdcPovNoLights = 1399,
    kIdcPovSupportFolder = 1432,
    kIdcPovAmbientButton = 1433,
    kIdcPovAmbientSwatch = 1434,
    kIdcPovAmbientSlider = 1436,
    kIdcPovBackgroundButton = 1437,
    kIdcPovSkyOn = 1438,
    kIdcPovBackgroundSwatch = 1439,
    kIdcPovZenithButton = 1440,
    kIdcPovHorizonButton = 1441,
    kIdcPovZenithSwatch = 1442,
    kIdcPovHorizonSwatch = 1443,
    kIdcPovGroundHeight = 1444,
    kIdcPovAmbientText = 1445,
    kIdcPovGroundOn = 1446,
    kIdcPovSupportBrowse = 1447,
    kIdcPovBrightnessSlider = 1448,
    kIdcPovGraySlider = 1450,
    kIdcPovBrightnessText = 1451,
    kIdcPovGrayText = 1452,
    kIdcPovQuality = 1458,

    kIddPovRayMat = 318,
    // A low number next to the standard ids 1 for OK and 2 for Annulla, which must stay free for
    // those buttons.
    kIdcPovMatAttach = 5,
    kIdcPovMatList = 1002,
    kIdcPovMatLayerTree = 1021,
    kIdcPovMatPicture = 1358,
    kIdcPovMatLayers = 1385,
    kIdcPovMatScale = 1386,
    kIdcPovMatCatalogueTree = 1403,
    kIdcPovMatNewLayer = 1404,
    kIdcPovMatAddLayer = 1405,
    kIdcPovMatDeleteLayer = 1406,
    kIdcPovMatExport = 1465,
    kIdcPovMatImport = 1466,
    // A bitmap id, not a control id. The templates write the same number as the text "329", so
    // changing it here alone would leave them on the old picture.
    kIdbPovMatPicture = 329,
};

// The resource module holding them (registered on first use).
HINSTANCE renderResourceModule();
