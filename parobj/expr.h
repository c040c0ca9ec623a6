// The expression language of object definitions: numbers, $N variables, * / + -, parentheses,
// math functions, comparisons, the text functions e, h, j and the text width d, evaluated
// against the variables of one object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/geom.h"
#include "parobj/context.h"

// Longest numeric literal, variable number, quoted text of e/d and text result.
inline constexpr std::size_t kExprLiteralChars = 49;
inline constexpr std::size_t kExprVariableDigits = 19;
inline constexpr std::size_t kExprQuotedChars = 78;
inline constexpr std::size_t kExprTextChars = 255;
// Nesting of parentheses beyond this is refused, so that no input can exhaust the stack.
inline constexpr int kExprMaxDepth = 200;

// The evaluation state shared by the levels of one evaluation.
struct ExprCursor {
    std::string_view text;
    std::size_t pos = 0;
    bool error = false;
    int depth = 0;
    const ParObjVariableList* variables = nullptr;
    int seriesIndex = 0;
};

// 1, or -1 when an error was raised (the value is then what had been accumulated). The result
// is multiplied by unitFactor when `scaled`; outText receives the text result.
int evaluateExpression(bool scaled, double unitFactor, std::string_view expression, double& outValue,
                       std::string& outText, const ParObjVariableList& variables, int seriesIndex = 0);
// Mode 0 top level, 1 inside parentheses, 2 one additive term.
double evaluateSubExpression(int mode, ExprCursor& cur, std::string& levelText);
// Recomputes the calculated variables 20 and above 30 in list order; -1 at the first failure.
int evaluateCalculatedVariables(ParObjVariableList& variables, double unitFactor,
                                const ParObjVariableList* exclusions = nullptr);

// Group 50 of the STYLE record (0 without), group 41 (1 without).
double getTextStyleObliqueAngle(std::string_view styleName);
double getTextStyleWidthFactor(std::string_view styleName);
