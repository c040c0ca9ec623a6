// The VAR section (user parameters, constants and calculated variables), the TIPO section
// (typologies: named presets of user-parameter values), the write-back of a changed default,
// and the object class that $3 selects with what depends on it.
#pragma once

#include <string>
#include <string_view>

#include "parobj/context.h"

// 0 the section ended at its end line; -1 no VAR section, an unreadable number or the end of
// the file first; otherwise the number of the variable whose line is wrong.
int readVarSection(bool takeDefaults, ParObjContext& context);
// The default of the user parameter in its VAR line becomes the variable's value; the file is
// marked changed. The number is written so that it reads back as the same value.
void writeVarDefaultBack(DefinitionFileLines& file, const ParObjVariable& variable);
// The text a default is written as: at least two decimals, as many more as reading it back
// (times the unit factor for D and R) needs to give the same value.
std::string formatVarDefault(const ParObjVariable& variable, double unitFactor);

// 1 read (or no TIPO section), -1 on any error.
int readTipoSection(ParObjContext& context);
// 1 when a typology of that name exists and all its values were copied; 0 otherwise.
int applyNamedTypology(ParObjContext& context, std::string_view name);
// Rewrites the TIPO section from the context's typologies (every value of each, the typology
// "Parametri dell'ultimo inserimento" left out) and marks the file changed; a file without the
// section gets it at its end. False when there is no loaded file.
bool writeTipoSectionBack(ParObjContext& context);

// What the object class decides.
enum class ClassPlacement {
    GenericJig,
    WallOpeningJig,   // inner wall face, then the wall-opening jig
    CurvedWallJig,    // curved-wall pick, then the arc-angle jig
    CurvedWallPick,   // curved-wall pick, no jig
    None,             // block only
    Corner,           // corner of two wall lines
    RoofElement,      // roof element pick, then the generic jig
    StairSide,        // stair-side placement
    PointAndAngleJig, // point and angle jig
    Origin,           // (0,0,0), rotation 0
    LabelPointJig,    // point jig of a progressive label
    ObjectAccessory,  // on another object
};

struct ObjectClassInfo {
    int objectClass;
    const char* object;
    ClassPlacement placement;
    bool cutsWalls;       // wall cut after insertion
    bool blockOnly;       // the generator stops after the drawing section
    bool roofOpening;     // the ring is applied to the host roof element
    const char* pointPrompt; // the point jig's own prompt, or null
};

// The row of a class, null for a number that is no class.
const ObjectClassInfo* objectClassInfo(int objectClass);
// Only classes 11, 12 and 18 keep the 3-D-only switch.
bool classKeepsOnly3D(int objectClass);

// Class, placement class and the switches of $0, $29 and the stair symbols.
void deriveObjectClass(ParObjContext& context);
// $6, $4 and $5 of a stair symbol.
void updateStairSymbolValues(ParObjContext& context);
