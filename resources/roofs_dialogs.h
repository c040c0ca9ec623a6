// Dialog templates of the roofs: "Assegnazione limiti" (310) of DDFMURO, the options of the
// single pitch (118), the hip roof (109), the gable roof (151), the slab (152), the profile elements (315)
// the parapets (149), the cross vaults (223),
// the railings (261) and the cornices (232).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddDDFMuro = 310,
    kIdcDDFMuroUpperHeight = 1357,
    kIdcDDFMuroFromStorey = 1228,
    kIdcDDFMuroUpperOverlap = 1356,
    kIdcDDFMuroUpperAssociate = 1353,
    kIdcDDFMuroUpperDetach = 1354,
    kIdcDDFMuroUpperShow = 1355,
    kIdcDDFMuroLowerHeight = 1362,
    kIdcDDFMuroLowerOverlap = 1361,
    kIdcDDFMuroLowerAssociate = 1358,
    kIdcDDFMuroLowerDetach = 1359,
    kIdcDDFMuroLowerShow = 1360,
    kIdcDDFMuroClose = 1229,
};

// Controls shared by the roof, slab and profile option dialogs.
enum : int {
    kIddT3D = 118,
    kIddTPAD = 109,
    kIddSolaio = 152,
    kIddSimilSolaio = 315,
    kIdcRoofPatternButton = 6,
    kIdcRoofAngle = 101,
    kIdcRoofPattern = 102,
    kIdcRoofThickness = 103,
    kIdcRoofSlope = 104,
    kIdcRoofOverhang = 105,
    kIdcRoofHeight = 106,
    kIdcRoofLayer = 107,
    kIdcRoofHatch = 1023,
    kIdcRoofSmoothArcs = 1025,
    kIdcRoofSnap = 1026,    // T3D, slabs; TPAD: 1025
    kIdcRoofImposed = 1027, // T3D; slabs: the link to the floor level; TPAD: radio "&Muro"
    kIdcRoofDegrees = 1028, // T3D; TPAD: 1033
    kIdcRoofPlan2d = 1031,
    kIdcRoofPicture = 1374,
    kIdcRoofScale = 1362,
    kIdcRoofPoints = 4,
    kIdcRoofOuter = 3,
    kIdcRoofContour = 1022,
    kIdcTPADEavesRadio = 1026,
    kIdcTPADWallRadio = 1027,
    kIdcTPADSnap = 1025,
    kIdcTPADDegrees = 1033,
};

// "Copertura a capanna" (151): the gable roof with its optional front pitches.
enum : int {
    kIddTCAP = 151,
    kIdcTCAPOverhang = 1028,
    kIdcTCAPFrontOverhang = 109,
    kIdcTCAPEavesRadio = 1026,
    kIdcTCAPWallRadio = 1027,
    kIdcTCAPSnap = 1025,
    kIdcTCAPFrontPitches = 1029,
    kIdcTCAPImposeWidth = 1030,
    kIdcTCAPFrontWidth = 110,
    kIdcTCAPFrontHeight = 111,
    kIdcTCAPFrontSlope = 112,
    kIdcTCAPDegrees = 1033,
};

// "Modifiche alle coperture" (157) and "Modifiche elementi profili" (316): roof element editing.
enum : int {
    kIddEcop = 157,
    kIddEProfz = 316,
    kIdcEcopBoth = 1030,
    kIdcEcopLower = 1029,
    kIdcEcopUpper = 1028,
    kIdcEcopNone = 1011,
    kIdcEcopPictureFirst = 1038, // 1038..1041 select the radios in turn
    kIdcEcopInvisibleSides = 3,
    kIdcEcopSlope = 1043,
    kIdcEcopHeight = 1042,
    kIdcEcopThickness = 1044,
    kIdcEcopName = 107,
    kIdcEcopChangeSlope = 4,
    kIdcEcopSmooth = 1046,
    kIdcEcopFloorLink = 1027,
    kIdcEcopPlan2d = 1031,
    kIdcEcopIgnoreWalls = 1203,
    kIdcEcopMove2d = 5,
    kIdcEcopMove3d = 6,
    kIdcEcopDeleteVertex = 7,
    kIdcEcopAddVertex = 8,
    kIdcEcopDeleteHole = 11,
    kIdcEcopAddHole = 12,
    kIdcEcopJoin = 1469,
};

// "Opzioni travetti" (265): joists, boards and battens under a pitch.
enum : int {
    kIddTravetti = 265,
    kIdcTravInitial = 1239,
    kIdcTravFinal = 1240,
    kIdcTravNumber = 1241,
    kIdcTravDistance = 1242,
    kIdcTravHeight = 1243,
    kIdcTravWidth = 1244,
    kIdcTravRotate = 1245,
    kIdcTravPicture = 1246,
    kIdcTravLayer = 1247,
    kIdcTravPlan2d = 1248,
    kIdcTravSetback = 1249,
    kIdcTravBoards = 1545,
    kIdcTravSpace = 1546,
    kIdcTravFixedNumber = 1547,
    kIdcTravSpacing = 1548,
    kIdcTravIgnore3d = 1550,
};

// "Opzioni tegole 3D" (352): roof tiles and ridge pieces.
enum : int {
    kIddTegole = 352,
    kIdcStepD = 1478,
    kIdcRidgeHeight = 1480,
    kIdcRidgeBlock = 1114,
    kIdcStepH = 1476,
    kIdcStepV = 1477,
    kIdcTileBlock = 1479,
};

// "Parapetti" (149): a parapet's segments one by one, then stored on the path or generated.
enum : int {
    kIddParapetto = 149,
    kIdcParaLayer = 1039,
    kIdcParaThickness = 1030,
    kIdcParaHeightStart = 1036,
    kIdcParaHeightEnd = 1035,
    kIdcParaBaseStart = 1038,
    kIdcParaBaseEnd = 1037,
    kIdcParaInvisible = 1034,
    kIdcParaGen2d = 1040,
    kIdcParaFloorLink = 1041,
    kIdcParaRight = 1042,
    kIdcParaNext = 5,
    kIdcParaStore = 1187,
    kIdcParaGenerate = 3,
    kIdcParaHelp = 4,
};

// "Parametri generazione volta a crociera" (223).
enum : int {
    kIddVcrociera = 223,
    kIdcVcrocieraHeight = 1152,
    kIdcVcrocieraRise = 1153,
    kIdcVcrocieraAngle = 1154,
};

// "Opzioni generazione ringhiere" (261).
enum : int {
    kIddGenRs = 261,
    kIdcGenRsChord = 1223,
    kIdcGenRsLayer = 1224,
    kIdcGenRsDistance = 1225,
    kIdcGenRsSpacing = 1226,
    kIdcGenRsBlock = 1113,
    kIdcGenRsFloorLink = 1227,
};

// "Opzioni generazione cornicioni e profili" (232).
enum : int {
    kIddCornicioni = 232,
    kIdcCornChordGeneratrix = 1186,
    kIdcCornChordProfile = 1188,
    kIdcCornOffset = 1017,
    kIdcCornLayer = 107,
    kIdcCornVerticalAxis = 1204,
    kIdcCornFloorLink = 1187,
    kIdcCornClosure = 1184,
    kIdcCornGeneratrix = 1185,
    kIdcCornPoints = 1094,
    kIdcCornPerimeter = 1156,
};

// The resource module holding them (registered on first use).
HINSTANCE roofsResourceModule();
