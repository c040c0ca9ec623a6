// The road from a definition drawing (red side LINEs and ARCs, one LINE per step) to a
// generated stair, shared by the stair commands.
#pragma once

#include "db/resbuf.h"

// Recognises the stair in the set (free LINEs and ARCs only) from its first step line, lets
// the user edit the options and the landings and, once confirmed, generates the stair and
// erases the definition entities. `made`, when given, receives the new stair INSERT (null
// name when none was made). True when the stair was generated.
bool createStairFromDefinition(const ads_name ss, const ads_name firstStep, ads_name made = nullptr);

inline constexpr const char* kMsgNotLinesAndArcs = "\nNella selezione vi sono entità diverse da archi e linee";
inline constexpr const char* kMsgSidesNotFound = "\nNon è possibile riconoscere i due lati delle scale";
inline constexpr const char* kMsgStepsOnlyLines = "\nLe entità che delimitano i gradini possono essere solo linee";
inline constexpr const char* kMsgTwoRisers = "\nLa scala deve avere almene due alzate";
inline constexpr const char* kMsgStepMissesSides =
    "\nLinee di gradino che non incontrano i due lati della scala, non considerate: %d";
