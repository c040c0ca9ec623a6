/*
 * Checks the evaluator of quantity expressions in three ways. A table fixes the result, the value
 * left behind and the message for chosen texts, faults included. Random well-formed expressions
 * are then read both by the evaluator and by a small recursive reader written apart from it, and
 * the two must agree on the value or on there being none. Last, an item's lines are summed to show
 * that comments do not count and how the total is printed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "quantities/quantity_items.h"

namespace {

// Compared in full with lastExpressionError, so a change of wording in the evaluator must be
// repeated here.
constexpr const char* kMissingOperator = "Errore nell'espressione: manca operatore";
constexpr const char* kInvalid = "Errore nell'espressione: carattere non valido";
constexpr const char* kUnbalanced = "Errore nell'espressione: Parentesi non bilanciate";
constexpr const char* kDivision = "Errore nell'espressione: divisione per zero";

// An independent reader of the same grammar, by the textbook: expr = ['+'|'-'] term {('+'|'-')
// term}; term = factor {('*'|'/') factor}; factor = number | '(' expr ')'. No value on any
// fault, a division by zero included.
class Reference {
public:
    explicit Reference(std::string s) : s_(std::move(s)) {}
    std::optional<double> value()
    {
        auto v = expr();
        skip();
        // Text left over is a fault too: "2)" reads a good 2 but stops before the end.
        if (!v || i_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    void skip()
    {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    std::optional<double> expr()
    {
        skip();
        double sign = 1.0;
        std::optional<double> acc;
        if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) {
            // The sign is not consumed here: the loop below takes it as an operator after 0, so
            // "-3+5" is read as 0-3+5 = 2 and "-2*3" as 0-(2*3).
            acc = 0.0;
        } else {
            acc = term();
            if (!acc) return acc;
        }
        for (;;) {
            skip();
            if (i_ >= s_.size() || (s_[i_] != '+' && s_[i_] != '-')) return acc;
            sign = s_[i_++] == '+' ? 1.0 : -1.0;
            auto t = term();
            if (!t) return t;
            *acc += sign * *t;
        }
    }
    std::optional<double> term()
    {
        auto acc = factor();
        for (;;) {
            if (!acc) return acc;
            skip();
            if (i_ >= s_.size() || (s_[i_] != '*' && s_[i_] != '/')) return acc;
            const char op = s_[i_++];
            auto f = factor();
            if (!f) return f;
            // A divisor this close to zero counts as zero. 0.0000001 lies below the limit, which
            // is why the table expects "4/0.0000001" to be a division by zero.
            if (op == '/' && std::fabs(*f) < 1.1920928955078125e-7) return std::nullopt;
            acc = op == '*' ? *acc * *f : *acc / *f;
        }
    }
    // A sign is accepted only through the brackets, where expr() reads it: "2*(-3)" has a value,
    // "2*-3" has none.
    std::optional<double> factor()
    {
        skip();
        if (i_ < s_.size() && s_[i_] == '(') {
            ++i_;
            auto v = expr();
            skip();
            if (!v || i_ >= s_.size() || s_[i_] != ')') return std::nullopt;
            ++i_;
            return v;
        }
        const std::size_t start = i_;
        while (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.')) ++i_;
        if (i_ == start) return std::nullopt;
        // Relies on a run with at least one digit and at most one point, as randomExpression makes
        // them: stod throws on a lone "." and would stop at a second point.
        return std::stod(s_.substr(start, i_ - start));
    }
    std::string s_;
    std::size_t i_ = 0;
};

// result is 1 for a good text and -1 for a fault. value is checked in both cases: on a fault it is
// what had been worked out up to there, so "(1+2" leaves 3 and "4/0" leaves 4.
struct Case {
    const char* text;
    int result;
    double value;
    const char* message;
};

TEST(QuantityExpression, CasesOfTheGrammarAndItsErrors)
{
    // In "4/1e-7" the number ends at the 1, so 4/1 = 4 is left and the "e" is the invalid
    // character. The empty text is no fault and gives 0.
    const Case cases[] = {
        {"2.5*4", 1, 10, ""},
        {"1+2*3", 1, 7, ""},
        {"(1+2)*3", 1, 9, ""},
        {"10-2-3", 1, 5, ""},
        {"8/2/2", 1, 2, ""},
        {"-3+5", 1, 2, ""},
        {"2*(-3)", 1, -6, ""},
        {"1 + 2", 1, 3, ""},
        {"(4.20*3.10)+(1.00*2.00)/2", 1, 14.02, ""},
        {"5.", 1, 5, ""},
        {"", 1, 0, ""},
        {"2(3)", -1, 2, kMissingOperator},
        {"2 3", -1, 2, kInvalid},
        {"2x", -1, 2, kInvalid},
        {".", -1, 0, kInvalid},
        {"(1+2", -1, 3, kUnbalanced},
        // Changed from the lenient reading: a bracket that closes nothing no longer drops the
        // rest of the line, a division by zero no longer gives 0.
        {"2)+5", -1, 2, kUnbalanced},
        {"(1))*100", -1, 1, kUnbalanced},
        {"4/0", -1, 4, kDivision},
        {"4/1e-7", -1, 4, kInvalid},
        {"4/0.0000001", -1, 4, kDivision},
        {"3*(2-2)/(1-1)", -1, 0, kDivision},
    };
    CDDCOMP c;
    for (const Case& k : cases) {
        // A value no case expects, so a call that leaves v untouched is noticed.
        double v = -99.0;
        EXPECT_EQ(c.evaluateQuantityExpression(k.text, v), k.result) << k.text;
        EXPECT_NEAR(v, k.value, 1e-12) << k.text;
        EXPECT_EQ(c.lastExpressionError, k.message) << k.text;
    }
}

// A random expression of the grammar: numbers with up to two decimals, the four operators,
// brackets and blanks, a leading sign only at the start or after "(".
std::string randomExpression(std::mt19937& rng, int depth)
{
    std::uniform_int_distribution<int> pick(0, 99);
    auto number = [&] {
        const int whole = pick(rng) * (pick(rng) < 20 ? 10 : 1);
        std::string s = std::to_string(whole);
        // The decimals are not padded: a 5 gives ".5", not ".05".
        if (pick(rng) < 50) s += "." + std::to_string(pick(rng));
        return s;
    };
    auto blank = [&] { return pick(rng) < 15 ? std::string(" ") : std::string(); };
    std::string s;
    if (pick(rng) < 15) s += pick(rng) < 50 ? "-" : "+";
    const int operands = 1 + pick(rng) % 4;
    for (int k = 0; k < operands; ++k) {
        if (k) s += blank() + "+-*/"[pick(rng) % 4] + blank();
        // Brackets nest at most three deep, which bounds the recursion.
        if (depth < 3 && pick(rng) < 25)
            s += "(" + randomExpression(rng, depth + 1) + ")";
        else
            s += number();
    }
    return s;
}

TEST(QuantityExpression, AgreesWithAnIndependentReaderOnRandomExpressions)
{
    // The fixed seed repeats the same expressions on each run with one standard library; another
    // may draw different numbers from the same seed.
    std::mt19937 rng(20261228);
    CDDCOMP c;
    int failures = 0, errors = 0;
    for (int k = 0; k < 10000; ++k) {
        const std::string e = randomExpression(rng, 0);
        const std::optional<double> expected = Reference(e).value();
        double v = 0.0;
        const int r = c.evaluateQuantityExpression(e, v);
        // The generator writes only well-formed text, so a missing value here means a divisor that
        // is zero or nearly so.
        if (!expected) {
            ++errors;
            // All failures are counted but only the first nine are printed.
            if (r != -1 && ++failures < 10) ADD_FAILURE() << e << " should fail, gives " << v;
            continue;
        }
        // The tolerance is relative above 1 and absolute below it, since large products carry
        // larger rounding errors.
        if (r != 1 || std::fabs(v - *expected) > 1e-9 * std::max(1.0, std::fabs(*expected))) {
            if (++failures < 10) ADD_FAILURE() << e << " gives " << v << " (" << r << "), expected " << *expected;
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(errors, 0); // the divisions by zero were met too
}

TEST(QuantityExpression, AnItemSumsItsLinesAndSkipsComments)
{
    CDDCOMP c;
    AA_VOCECOMPUTO item;
    // 6 + 4 = 10; the 99 inside the comment must not be added.
    item.expressions = {"2*3", "*a comment 99", "4"};
    std::string printed;
    EXPECT_DOUBLE_EQ(c.sumItemQuantity(item, &printed), 10.0);
    EXPECT_EQ(printed, "10.00");
    AA_VOCECOMPUTO empty;
    // The same string is passed again, so "0.00" shows that an item without lines overwrites the
    // earlier "10.00".
    EXPECT_DOUBLE_EQ(c.sumItemQuantity(empty, &printed), 0.0);
    EXPECT_EQ(printed, "0.00");
}

} // namespace
