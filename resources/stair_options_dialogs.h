// Dialog templates of the stair options: "Opzioni generazione scala" (226) and its
// "Opzioni avanzate scale" (252).
#pragma once

#include "ui/uiresource.h"

// Numbers the stair options dialog, its advanced dialog and the controls in both, as the link
// between the templates and the code that reads or fills them. The numbers do not follow the order
// on screen.
enum : int {
    kIddStairOptions = 226,
    kIdcStairRiserCount = 1160,
    kIdcStairStartHeight = 1159,
    kIdcStairSpecifyRiser = 1166,
    kIdcStairFloorToFloor = 1158,
    kIdcStairRiser = 1157,
    kIdcStairLastTreadAtFloor = 1187,
    kIdcStairNoseRound = 1163,
    kIdcStairNoseRect = 1164,
    kIdcStairNoseRadius = 1167,
    kIdcStairNoseProjection = 1168,
    kIdcStairNoseThickness = 1169,
    kIdcStairSolid = 1170,
    kIdcStairStepped = 1171,
    kIdcStairRamp = 1172,
    // Lies apart from the other three structure radios (1170 to 1172); a range from the first of
    // them up to this one would also take in edit boxes such as 1173.
    kIdcStairTreadsOnly = 1189,
    kIdcStairTreadThickness = 1173,
    kIdcStairRiserThickness = 1174,
    kIdcStairFlightThickness = 1175,
    kIdcStairLandingThickness = 1176,
    kIdcStairPickLandings = 1177,
    kIdcStairHeadroom = 1161,
    kIdcStairSlabThickness = 1162,
    kIdcStairStartLevel = 1179,
    kIdcStairStartPlan0 = 1181,
    kIdcStairStartPlan1 = 1182,
    kIdcStairStartPlan2 = 1183,
    kIdcStairArrivalLevel = 1180,
    kIdcStairArrivalPlan0 = 1184,
    kIdcStairArrivalPlan1 = 1185,
    kIdcStairArrivalPlan2 = 1186,
    kIdcStairSectionHeight = 1188,
    kIdcStairAdvanced = 1207,
    kIdcStairHelp = 1178,

    kIddStairAdvanced = 252,
    kIdcStairRiserSetback = 1208,
    kIdcStairTreadLowering = 1209,
    // This radio set counts downwards, from 1221 here to 1219 for the circle, so an id range over
    // it has to start at the circle.
    kIdcStairWalkNone = 1221,
    kIdcStairWalkLines = 1220,
    kIdcStairWalkCircle = 1219,
    kIdcStairWalkMarkSize = 1215,
    kIdcStairArrowSize = 1211,
    kIdcStairSectionSpacing = 1222,
    kIdcStairSectionAngle = 1223,
    kIdcStairStartParapetLeft = 1347,
    kIdcStairStartParapetRight = 1348,
    kIdcStairArrivalParapetLeft = 1351,
    kIdcStairArrivalParapetRight = 1352,
};

// The resource module holding them (registered on first use).
HINSTANCE stairOptionsResourceModule();
