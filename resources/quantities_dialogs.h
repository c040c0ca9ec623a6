// Dialog templates of the bill of quantities: the items (208), an item's description (209),
// its expression lines with the measuring buttons (210) and the extraction to an estimating
// program (212).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddQuantityItems = 208,
    kIdcItemsList = 1092,
    kIdcItemsExpressions = 1095,
    kIdcItemsDelete = 1097,
    kIdcItemsClear = 1096,
    kIdcItemsDescription = 1093,
    kIdcItemsNew = 1098,
    kIdcItemsExtract = 1099,

    kIddQuantityDescription = 209,
    kIdcDescArticles = 1078,
    kIdcDescValues1 = 1079,
    kIdcDescValues2 = 1080,
    kIdcDescValues3 = 1081,
    kIdcDescArticle = 101,
    kIdcDescAttribute1 = 102,
    kIdcDescAttribute2 = 103,
    kIdcDescAttribute3 = 104,
    kIdcDescAddArticle = 1102,
    kIdcDescAdd1 = 1103,
    kIdcDescAdd2 = 1104,
    kIdcDescAdd3 = 1075,

    kIddQuantityExpressions = 210,
    kIdcExprLines = 1078,
    kIdcExprText = 101,
    kIdcExprTotal = 1105,
    kIdcExprDecomposition = 1142,
    kIdcExprDeleteLine = 1097,
    kIdcExprInsert = 1095,

    kIddQuantityExtraction = 212,
    kIdcExtractFormat = 1101,
    kIdcExtractArticles = 1097,
    kIdcExtractAttribute1 = 1098,
    kIdcExtractAttribute2 = 1099,
    kIdcExtractAttribute3 = 1100,
};

// The measuring buttons of the expressions dialog, by their choice code 1 to 10.
inline constexpr int kQuantityMeasureButtons[10] = {1084, 1094, 1079, 1080, 1082, 1083, 1028, 1075, 1081, 1076};

HINSTANCE quantitiesResourceModule();
