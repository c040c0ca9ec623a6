// The sections of a definition besides VAR, TIPO and DIS: fixed insertion points (PFISSI), the
// preview outline (DRAG), quantities (COM), table variables (TABELLE), the outlines that walls,
// rooms and openings read back (TAG2D, TAG3DE, TAG3DI), the ring cut into roofs (POLIG,
// POLIGARC), the room deduction (DETPOLIG), stair planes (ST3DPLANE), handrail pieces
// (DCMANOSCALA, DCCORRIMANO) and the island kept free of hatching (ISOLTRATT). Each reader
// fills its list of the context afresh; 1 on success (also without its section), -1 on error.
#pragma once

#include <string>
#include <string_view>

#include "parobj/context.h"

inline constexpr int kMaxDragPoints = 70;
// A POLIGARC divides each arc into at most this many parts.
inline constexpr int kMaxPoligarcParts = 10000;

int readPfissiSection(ParObjContext& context, bool resetIndex);
int readDragSection(ParObjContext& context);
int readComSection(ParObjContext& context);
// 1, or 0 when a referenced variable is not declared.
int substituteComVariables(std::string_view line, std::string& output, const ParObjContext& context);
int readTabelleSection(ParObjContext& context);
int readTagSections(ParObjContext& context);
int readPoligSection(ParObjContext& context);
int readDetpoligSection(ParObjContext& context);
int readSt3dplaneSection(ParObjContext& context);
// 0 done, -1 error.
int readSeriesBlock(ParObjContext& context);
int readHandrailPieceSection(ParObjContext& context);
// 0 without a handrail piece (when the section is there) or with a wrong variable line; 1
// otherwise, also when there is no section.
int applyHandrailValuesSection(ParObjContext& context);
int readIsoltrattSection(ParObjContext& context);
