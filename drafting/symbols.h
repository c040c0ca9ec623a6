// Blocks inserted from drawing files with their attribute texts: EDFINS a library symbol at the
// print scale, marked with its scale, its texts from the symbol list (STF); EDFINB any block at
// the drawing unit; EDFRIQ the title block with the print scale and the drawing's name.
#pragma once

#include <string>

inline constexpr const char* kAppSimboli = "EDFX5$_$SIMBOLI-";
inline constexpr const char* kMsgFileNotFound = "Non trovo il File";
inline constexpr const char* kTitleBlockFile = "edfxriq.dwg";

// The working record of one insertion.
struct SymbolInsertState {
    std::string scaleText;
    int savedCmdecho = 0;
    int savedAttdia = 0;
    int reserved = 0;
    int hasAttributes = 0;
    double level = 0.0;
    bool storeyLevel = false;
    std::string attribute1, attribute3, attribute2;
    std::string layer;
};

void resetSymbolInsertState(SymbolInsertState& state);

// The three texts of `symbol` in the symbol list's bytes: the first line whose key word equals
// it without regard to case ("KEY text 1|text 2|text 3"); values a line leaves out keep what
// they had. False when no line matches.
bool findSymbolListEntry(const std::string& listBytes, const std::string& symbol, SymbolInsertState& state);

void cmdEDFINS();
void cmdEDFINB();
void cmdEDFRIQ();
