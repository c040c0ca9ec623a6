// Dialog templates of the preferences sheet's pages "Piani e sezioni" (147), "Aperture e Muri 2D/3D" (262),
// "Parametrico/Layer scale" (146), "Computo" (141), and of the two small dialogs of the storey page, "Nuovo
// piano/impalcato" (148) and "Gestione layer associati ai piani" (149). They extend the project-data resources.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddPrefPiani = 147,
    kIddPrefM3d = 262,
    kIddPrefParam = 146,
    kIddPrefComputi = 141,
    kIddNuovaQpav = 148,
    kIddLayerPiano = 149,

    // "Piani e sezioni"
    kIdcPianiList = 1300,
    kIdcPianiCorrente = 1301,
    kIdcPianiElimina = 1302,
    kIdcPianiNuovo = 1303,
    kIdcPianiCopia = 1304,
    kIdcPianiTrasla = 1305,
    kIdcPianiAltezza = 1306,
    kIdcPianiVisibile = 1307,
    kIdcPianiMarcaFirst = 1308, // four radios, 1308..1311
    kIdcPianiLayer = 1312,
    kIdcSezBlocco = 1313,
    kIdcSezColore = 1314,
    kIdcSezTratteggi = 1315,
    kIdcSezIntersezioni = 1316,
    kIdcSezVolumi = 1317,
    kIdcSezTrattSez = 1318,
    kIdcSezSporgenza = 1319,
    kIdcSezApprox = 1320,
    kIdcSezScalaHatch = 1321,
    kIdcSezTratteggio = 1322,
    kIdcSezModello = 1323,
    kIdcSezPicture = 1324,

    // "Nuovo piano/impalcato" and "Gestione layer associati ai piani"
    kIdcNuovaQuota = 1330,
    kIdcLayerPianoAssociati = 1331,
    kIdcLayerPianoTutti = 1332,
    kIdcLayerPianoAssocia = 1333,
    kIdcLayerPianoDisassocia = 1334,

    // "Aperture e Muri 2D/3D"
    kIdcM3dVista = 1200,
    kIdcM3dSpessore = 1201,
    kIdcM3dOsnapMuri = 1202,
    kIdcM3dOsnapAperture = 1203,
    kIdcM3dInterruzione = 1204,
    kIdcM3dLibero = 1205,
    kIdcM3dSolo3d = 1206,
    kIdcM3dPrefisso = 1207,
    kIdcM3dPrefGeneriche = 1208,
    kIdcM3dPrefFinestre = 1209,
    kIdcM3dPrefPorte = 1210,
    kIdcM3dChiusura = 1211,
    kIdcM3dColore = 1212,
    kIdcM3dSwatch = 1213,
    kIdcM3dSpigoli = 1214,
    kIdcM3dLayerDip = 1215,
    kIdcM3dAuto = 1216,
    kIdcM3dPorte = 1217,
    kIdcM3dFinestre = 1218,

    // Strings of the storey page.
    kIdsPianoNonEliminabile = 1017,
    kIdsQuotaPresente = 1019,
    kIdsSoloUnCorrente = 1020,
    kIdsSoloUnPiano = 1021,
};

// The project-data resource module with these templates added (registered on first use).
HINSTANCE preferencesResourceModule();
