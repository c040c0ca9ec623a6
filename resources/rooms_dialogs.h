// Dialog templates of the rooms: the label entry dialog "Descrizione vano" (139) with the
// material of its rows (20 captions, 20 edits, 20 drop-down lists) that the dialog places at run
// time, the two special check boxes, the leader switch and the imposed surfaces; the room data
// display (221); the lighting deductions (140); the label-type editor's three dialogs (143, 137,
// 138).
#pragma once

#include <array>

#include "ui/uiresource.h"

enum : int {
    kIddLabelEntry = 139,
    kIdcLabelNonResidential = 1151,
    kIdcLabelHeated = 1207,
    kIdcLabelLeader = 1206,
    kIdcLabelFixArea = 1365,
    kIdcLabelFixLighting = 1366,
    kIdcLabelFixVentilation = 1367,
    kIdcLabelArea = 1368,
    kIdcLabelLighting = 1369,
    kIdcLabelVentilation = 1370,
    kIdcLabelDetails = 1371,
};

enum : int {
    kIddRoomInfo = 221,
    kIdcInfoFloor = 1155,
    kIdcInfoPerimeter = 1156,
    kIdcInfoOpenings = 1157,
    kIdcInfoLighting = 1158,
    kIdcInfoRatio = 1159,
    kIdcInfoVentilating = 1161,

    kIddLightingDeductions = 140,
    kIdcDeductionUpper = 1025,
    kIdcDeductionLower = 1026,
    kIdcDeductionOk = 1106,

    kIddLabelTypes = 143,
    kIdcLabelTypeList = 1001,
    kIdcLabelTypePicture = 1374,
    kIdcLabelTypeAdd = 5,
    kIdcLabelTypeCopy = 1065,
    kIdcLabelTypeModify = 1053,
    kIdcLabelTypeDelete = 1052,

    kIddLabelType = 137,
    kIdcLabelFieldList = 1001,
    kIdcLabelTypeName = 102,
    kIdcLabelTypeHeader = 101,
    kIdcLabelFieldAdd = 5,
    kIdcLabelFieldDelete = 1052,
    kIdcLabelFieldModify = 1053,
    kIdcLabelFieldTry = 1054,

    kIddLabelField = 138,
    kIdcFieldCode = 1059,
    kIdcFieldPrompt = 1056,
    kIdcFieldIsList = 1057,
    kIdcFieldChoices = 1001,
    kIdcFieldNewChoice = 101,
    kIdcFieldAddChoice = 5,
};

// The modeless room-properties dialog of the thermal model.
enum : int {
    kIddThermalRoom = 354,
    kIdcThermalOpenings = 1481,
    kIdcThermalNetArea = 1482,
    kIdcThermalUse = 1483,
    kIdcThermalGrossArea = 1484,
    kIdcThermalNetVolume = 1485,
    kIdcThermalNetHeight = 1486,
    kIdcThermalStorey = 1487,
    kIdcThermalElements = 1488,
    kIdcThermalGrossVolume = 1489,
    kIdcThermalPick = 1490,
    kIdcThermalGrossHeight = 1491,
    kIdcThermalHeated = 1492,
};

// Strings of the label-type editor.
enum : UINT {
    kIdsFieldColumnVariable = 1028,
    kIdsFieldColumnPrompt = 1029,
    kIdsFieldColumnList = 1030,
    kIdsNoLabelTypes = 1031,
    kIdsLabelTypeExists = 1032,
    kIdsVariableUsed = 1027,
};

inline constexpr int kLabelRows = 20;
inline constexpr std::array<int, kLabelRows> kLabelCaptionIds = {1060, 1061, 1062, 1064, 1065, 1066, 1067,
                                                                 1068, 1069, 1070, 1071, 1072, 1073, 1074,
                                                                 1075, 1076, 1077, 1078, 1079, 1080};
inline constexpr std::array<int, kLabelRows> kLabelEditIds = {153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
                                                              163, 164, 165, 166, 167, 168, 169, 170, 171, 172};
inline constexpr std::array<int, kLabelRows> kLabelListIds = {1063, 1081, 1082, 1091, 1092, 1093, 1094,
                                                              1095, 1096, 1097, 1083, 1084, 1085, 1098,
                                                              1099, 1100, 1101, 1102, 1103, 1104};

// The resource module holding it (registered on first use).
HINSTANCE roomsResourceModule();
