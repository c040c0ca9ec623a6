// Parenthesised fields of a definition, (x y z), ($12), ("text"), cut out of its lines at the
// read cursor, and the parsers that turn a field into a point, a number or a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "parobj/context.h"

// Longest field and longest number (or variable number) inside a point field.
inline constexpr std::size_t kFieldChars = 259;
inline constexpr std::size_t kFieldNumberChars = 29;

// 5100 with the field text (the cursor just after its closing parenthesis), or -1.
int readDefinitionField(std::string& out, DefinitionFileLines& file);
// A '+' (flag 1) or '-' (flag 0), then a field.
int readSignedDefinitionField(int& flag, std::string& out, DefinitionFileLines& file);

// The index just after the third component and its blanks, or -1.
int parsePointField(std::string_view field, double* outPoint, const ParObjContext& context);
// 1 with a code after the point, 0 without (code 0), -1 on failure.
int parsePointWithCodeField(std::string_view field, double* outPoint, int& outCode, const ParObjContext& context);
// 1 or -1; in integer mode the integer part.
int parseNumberField(std::string_view field, bool integerMode, int& outInt, double& outReal,
                     const ParObjVariableList& variables);
// 1 or -1.
int parseTextField(std::string_view field, int decimals, std::string& outText, const ParObjContext& context);

// (x y z J) (style) (height) (rotation) from the context's definition: 1 or -1.
int readTextPlacementFields(double* outPoint, int& outJustification, std::string& outStyle, double& outHeight,
                            double& outRotation, ParObjContext& context);
// Two points and a field of four values: 1 or -1.
int readPointPairAndValues(double* outFirst, double* outSecond, double* outValues, ParObjContext& context);
// ("text"), ($N) or (*): 1 or -1.
int readDimensionTextField(std::string& outText, ParObjContext& context);

// A number as the host's real-to-text gives it in decimal mode with that many decimals (0 to
// 8), with DIMZIN 1 for the conversion.
std::string realToDecimalText(double value, int decimals);
