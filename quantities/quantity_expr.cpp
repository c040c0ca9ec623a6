// The quantity evaluator: decimal numbers, + - * /, brackets and blanks; * and / bind tighter,
// equal ranks group from the left, a leading sign takes 0 as its left operand. Each level of
// the recursion keeps an accumulator and the pending operator; a TERM level gathers one product
// for the sign before it and hands signs and closing brackets back to its caller.
//
// Unlike the object engine's evaluator, a closing bracket that closes nothing and a division by
// zero are errors here: a bill must never show a figure cut short or a silent 0.
#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/textline.h"
#include "host/gced.h"
#include "quantities/quantity_items.h"

namespace {

enum Pending { NONE = 0, MUL = 1, DIV = 2, OPERAND = 3 };

constexpr const char* kMsgMissingOperator = "Errore nell'espressione: manca operatore";
constexpr const char* kMsgInvalidCharacter = "Errore nell'espressione: carattere non valido";
constexpr const char* kMsgUnbalanced = "Errore nell'espressione: Parentesi non bilanciate";
constexpr const char* kMsgDivisionByZero = "Errore nell'espressione: divisione per zero";

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

} // namespace

void CDDCOMP::expressionError(const char* message)
{
    gcedAlert(message);
    lastExpressionError = message;
    exprError = 1;
}

double CDDCOMP::readQuantityNumber(std::string_view text)
{
    const std::size_t start = exprPosition;
    while (exprPosition < text.size() && isNumberChar(text[exprPosition])) ++exprPosition;
    const std::string copy(text.substr(start, exprPosition - start));
    std::size_t at = 0;
    double value = 0.0;
    if (copy.empty() || copy == "." || !scanCReal(copy, at, value)) {
        expressionError(kMsgInvalidCharacter);
        return 0.0;
    }
    return value;
}

double CDDCOMP::evaluateQuantityLevel(int mode, std::string_view text)
{
    double acc = 0.0;
    int pending = NONE;
    auto fold = [&](double value) {
        if (pending == DIV && std::fabs(value) < kGeomEpsilon) {
            expressionError(kMsgDivisionByZero);
            return;
        }
        applyPendingMulDiv(pending, acc, value);
    };
    while (exprPosition < text.size() && !exprError) {
        const char c = text[exprPosition];
        if (c == ' ') {
            ++exprPosition;
        } else if (c == '*' || c == '/') {
            pending = c == '*' ? MUL : DIV;
            ++exprPosition;
        } else if (c == '+' || c == '-') {
            if (mode == TERM) return acc;
            ++exprPosition;
            const double term = evaluateQuantityLevel(TERM, text);
            acc += c == '+' ? term : -term;
        } else if (c == '(') {
            if (pending == OPERAND) {
                expressionError(kMsgMissingOperator);
                break;
            }
            ++exprDepth;
            ++exprPosition;
            const double inner = evaluateQuantityLevel(BRACKET, text);
            fold(inner); // also after an error inside: the value reached is kept
        } else if (c == ')') {
            if (mode == TERM) return acc;
            if (mode == TOP || exprDepth == 0) {
                // Closes no bracket: the rest of the text would be lost.
                expressionError(kMsgUnbalanced);
                break;
            }
            ++exprPosition;
            --exprDepth;
            return acc;
        } else {
            if (pending == OPERAND) {
                expressionError(kMsgInvalidCharacter);
                break;
            }
            fold(readQuantityNumber(text));
        }
    }
    if (exprPosition >= text.size() && exprDepth != 0 && !exprError) expressionError(kMsgUnbalanced);
    return acc;
}

int CDDCOMP::evaluateQuantityExpression(std::string_view text, double& out)
{
    exprDepth = 0;
    exprError = 0;
    exprPosition = 0;
    lastExpressionError.clear();
    out = evaluateQuantityLevel(TOP, text);
    return exprError ? -1 : 1;
}

double CDDCOMP::sumItemQuantity(const AA_VOCECOMPUTO& item, std::string* printed)
{
    double sum = 0.0;
    for (const std::string& line : item.expressions) {
        if (!line.empty() && line[0] == '*') continue;
        double value = 0.0;
        evaluateQuantityExpression(line, value);
        sum += value;
    }
    if (printed) *printed = formatQuantity(sum);
    return sum;
}
