// Wall identifiers (one number shared by the faces of one wall, EDFX13CAD$_$RECTANGLINE-) and
// the wall-layer list: ASSEGNAIDM and RIMUOVIIDM give and take identifiers, MRET draws a
// rectangular wall whose four lines share a new identifier, LMURO edits EDFX_LAYERMURI.
#pragma once

#include <string>

#include "db/resbuf.h"

// Settings items of the identifiers and of the rectangle wall.
inline constexpr int kSetupSETRECT_INCREMENT = 227; // the next wall identifier (real)
inline constexpr int kSetupSETLASTSPESSRECT = 321;  // the last rectangle thickness

// The layer a module command draws on: `base` resolved through LAYERC.DEF, with the storey
// suffix of `level` when asked, created when missing (off when the view-mode rule says so and
// `viewModeCheck` is set). The base itself when the name cannot be made.
std::string ensureCommandLayer(const std::string& base, bool storeySuffix, double level, bool viewModeCheck);

// The identifier of a face (its 1040 after EDFX13CAD$_$RECTANGLINE-); false without one.
bool readWallIdentifier(const ads_name entity, double& id);

void cmdASSEGNAIDM();
void cmdRIMUOVIIDM();
void cmdMRET();
void cmdLMURO();
