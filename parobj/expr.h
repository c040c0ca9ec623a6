// The expression language of object definitions: numbers, $N variables, * / + -, parentheses,
// math functions, comparisons, the text functions e, h, j and the text width d, evaluated
// against the variables of one object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "parobj/context.h"

// Longest numeric literal, variable number, quoted text of e/d and text result.
inline constexpr std::size_t kExprLiteralChars = 49;
inline constexpr std::size_t kExprVariableDigits = 19;
inline constexpr std::size_t kExprQuotedChars = 78;
inline constexpr std::size_t kExprTextChars = 255;
// Nesting of parentheses beyond this is refused, so that no input can exhaust the stack.
inline constexpr int kExprMaxDepth = 200;

// Why an evaluation stopped.
enum class ExprErrorCode {
    MissingOperator,       // an operand right after another
    InvalidCharacter,      // after an operand, a character that is no operator
    UnbalancedParentheses, // the text ends inside a parenthesis
    InvalidVariable,       // '$' without a variable number
    InvalidLiteral,        // a number that cannot be read
    InvalidTextOperand,    // the text of e, or the style of d, is neither "text" nor $N
    InvalidTextWidth,      // the text of d is neither, or its style is empty
    TooDeep,               // parentheses nested beyond kExprMaxDepth
    InvalidComparison,     // a comparison without two declared variables (no message)
    InvalidCharCode,       // j without $N (no message)
};

// One error of an evaluation: where in the expression it was found and the line the user is
// shown for it (empty for the failures that have none).
struct ExprError {
    ExprErrorCode code;
    std::size_t position;
    std::string message;
};
// The first error stops the evaluation; the operand being read when an operator was missing
// may still add its own.
using ExprErrors = std::vector<ExprError>;

// The evaluation state shared by the levels of one evaluation.
struct ExprCursor {
    std::string_view text;
    std::size_t pos = 0;
    ExprErrors errors;
    int depth = 0;
    const ParObjVariableList* variables = nullptr;
    int seriesIndex = 0;
    bool failed() const { return !errors.empty(); }
};

// False when an error was raised (the value is then what had been accumulated; `errors`
// says why). The result is multiplied by unitFactor when `scaled`; outText receives the text
// result. Nothing is printed: the caller shows the errors (printExprErrors).
bool evaluateExpression(bool scaled, double unitFactor, std::string_view expression, double& outValue,
                        std::string& outText, ExprErrors& errors, const ParObjVariableList& variables,
                        int seriesIndex = 0);
// The messages of the errors on the command line, one a line, in the order they were found.
void printExprErrors(const ExprErrors& errors);
// What one level of the evaluation reads: the whole expression, up to its closing parenthesis,
// or one additive term (it stops before the next '+', '-' or ')').
enum class ExprLevel { kTop, kParenthesis, kTerm };
double evaluateSubExpression(ExprLevel level, ExprCursor& cur, std::string& levelText);
// Recomputes the calculated variables 20 and above 30 in list order; false at the first
// failure, whose errors are printed with the failing expression.
bool evaluateCalculatedVariables(ParObjVariableList& variables, double unitFactor,
                                 const ParObjVariableList* exclusions = nullptr);

// Group 50 of the STYLE record (0 without), group 41 (1 without).
double getTextStyleObliqueAngle(std::string_view styleName);
double getTextStyleWidthFactor(std::string_view styleName);
