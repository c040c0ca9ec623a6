// What the readers and writers of roof elements share of the xdata layout.
#pragma once

#include <string>

#include "db/resbuf.h"
#include "roofs/falda.h"

// The head items of EDFX5$_$VFALDA- as they were found, taken by position after the name.
struct FaldaHeader {
    bool hasName = false;
    std::string name;
    int sideKey = -1; // -1: a text that names no side key
    bool hasThickness = false;
    double thickness = 0.0;
    bool hasFlagWord = false;
    int flagWord = 0;
    resbuf* rest = nullptr; // the first item after the head (the rings)
};
// From the application's 1001 item (or the item after it).
FaldaHeader readFaldaHeader(resbuf* app);
const char* faldaSideKeyText(int key);
// Slope, smooth-arc flag and hatch, derived from the rings.
void fillDerivedFaldaFields(CFALDA& element);

#include "roofs/falda_openings.h"
