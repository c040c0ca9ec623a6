// Setting an object's user parameters: the parameter dialog shown in a loop that acts on its
// buttons, or the command line (a typology name, or each parameter in turn), with values typed,
// measured in the drawing or copied from another object of the same definition.
#pragma once

#include <string>
#include <string_view>

#include "parobj/context.h"

// Results of inputRealWithFilters besides the host's status codes.
inline constexpr int kInputQuestion = 100; // "?"
inline constexpr int kInputKeep = 101;     // "."
inline constexpr int kInputCopy = 102;     // ">"

// 0 after OK; 3, 4, 5 after "&Seleziona", "T&utti", "A&pplica"; -1 after cancel.
int runParObjDialog(int reduced, ParObjContext& context);
// 1 done, -1 cancelled or a typology the definition lacks.
int promptTypologyName(ParObjContext& context);
// 1 next parameter, 2 stop asking; negative when cancelled (-1 D, -2 B and I, -3 A and R, -5 S,
// -4 other types).
int promptParameterValue(ParObjVariable* variable, ParObjContext& context);
// A number typed, or a coordinate of a picked point with ".X", ".Y", ".Z" (less baseElevation
// for z).
int inputRealWithFilters(const std::string& prompt, double baseElevation, double& outValue);
// The absolute difference of one coordinate (0 x, 1 y, 2 z) of two picked points.
bool pickDistanceComponent(ParObjVariable& variable, int axis);
// The parameter values and typology of a picked object of the same definition.
bool copyParametersFromObject(ParObjContext& context);
// The command-line question of one declared variable: true when it is declared and the
// question gave any non-zero result.
bool promptParameterByNumber(int number, ParObjContext& context);
// The question or the dialog, as DLGOGGETTO asks: 1 done, negative when cancelled.
int askParObjParameters(ParObjContext& context);
