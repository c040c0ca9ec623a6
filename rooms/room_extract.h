// Room utilities: the extraction of every room label into a comma-separated file through the
// one-line template Edifex.DEX (ESTRAIV), the marking of closed polylines as areas the rooms
// around them deduct (DETRAIPOLI) and the area and volume of a storey from its outer walls
// (VPIANO).
#pragma once

#include <string>

#include "db/resbuf.h"

// A label value in units of measurement, `s` metres per drawing unit: areas (60, 61, 62, 64,
// 65, 69) by s², lengths (63, 67, 70) by s, the volume (68) by s³, any other unchanged.
double scaleLabelValue(int variable, double value, double s);
// The entity highlighted as a whole.
void highlightEntityByName(const ads_name entity);

// The extraction file asked with the host's file dialog ("Nome del file di estrazione", the
// drawing's name without its extension as default, unless `defaultName` gives another): false
// when the user gave none.
bool askExtractionFile(const char* extension, std::string& path, const char* defaultName = nullptr);
// UTF-8 text written as a text file of the host's platform (one byte a character, CR LF); false
// after saying so when it cannot be written.
bool writeHostTextFile(const std::string& path, const std::string& text);
