// The bill of quantities of a drawing: items naming an article and three attributes, each with
// expression lines whose sum is its quantity. Every item is one INSERT of an empty anonymous
// block whose xdata holds it; one more such INSERT holds the four description lists the item
// dialog offers. CDDCOMP is the working state of one run of the quantities command, built on
// its stack: read, edited and measured into, written back.
#pragma once

#include <array>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/resbuf.h"
#include "host/gcdb.h"

inline constexpr const char* kAppQuantityItem = "EDFX5$_$COMPUTO-";
inline constexpr const char* kAppQuantityDescriptionLists = "EDFX6$_$COMPUTODESC-";
inline constexpr int kQuantityDescriptionLists = 4; // articles, attributes 1 to 3
// The longest text of an item's first value (price-list code, tab, article).
inline constexpr std::size_t kQuantityFirstTextLimit = 259;

enum VoceState : int {
    VOCE_LETTA = 0,
    VOCE_MODIFICATA = 1,
    VOCE_AZZERATA = 2,
    VOCE_NUOVA = 3,
    VOCE_CANCELLATA = 4,
};

struct AA_VOCECOMPUTO {
    int state = VOCE_NUOVA;
    ads_name entity{0, 0}; // the item's INSERT; null for a new item
    std::string article;
    std::string attribute1, attribute2, attribute3;
    bool priced = false;        // the stored article held a price-list code
    std::string priceListCode;  // meaningful when priced
    std::vector<std::string> expressions; // in order; a line beginning with "*" is a comment
};

class CFACCIATE;
class C_WALLMODELDEFMURI;
struct WallModelLevel;

class CDDCOMP {
public:
    // Reads SRAPPORTO_UM and CIFRE_COMPUTO from the drawing.
    CDDCOMP();
    virtual ~CDDCOMP();
    CDDCOMP(const CDDCOMP&) = delete;
    CDDCOMP& operator=(const CDDCOMP&) = delete;

    // ---- the items and their storage ----
    void readComputoItems();
    // Every item by its state, then the description lists when they changed. The number of
    // host failures met (each reported on the command line); the rest is written regardless.
    int writeComputoItems();
    // -3, the application and the item's values; the caller links it behind an entity list.
    static resbuf* buildComputoXdata(const AA_VOCECOMPUTO& item);
    void appendExpressionToCurrentItem(std::string_view text);

    // Item list edits with the state rules: a new item goes right before the first deleted
    // one; a deleted item moves to the tail.
    AA_VOCECOMPUTO& addItem(std::string article, std::string a1, std::string a2, std::string a3);
    void deleteItem(AA_VOCECOMPUTO& item);
    // Inserts into description list 0..3 (ascending, no duplicates without regard to case, no
    // empty text); false for any other list number.
    bool addDescription(int list, const std::string& text);

    // ---- expressions ----
    // 1 with the value, -1 after an error shown to the user (out: the value reached so far).
    int evaluateQuantityExpression(std::string_view text, double& out);
    double sumItemQuantity(const AA_VOCECOMPUTO& item, std::string* printed = nullptr);
    // The message of the last failed evaluation (also shown in the host's alert box).
    std::string lastExpressionError;

    // ---- the working state ----
    double unitFactor = 0.01;
    bool descriptionsChanged = false;
    bool drawDecomposition = false;
    ads_name descriptionInsert{0, 0};
    std::string quantityFormat = "%.2f";
    int quantityDecimals = 2;
    std::array<std::vector<std::string>, kQuantityDescriptionLists> descriptions;
    std::list<AA_VOCECOMPUTO> items;
    AA_VOCECOMPUTO* currentItem = nullptr;
    std::string exportFormat;
    std::array<std::string, 4> exportFilters;
    // Evaluator state.
    unsigned exprPosition = 0;
    int exprError = 0;
    unsigned exprDepth = 0;

    // ---- the building of one measuring session, built on first use for the floor level ----
    CFACCIATE* roomGraph(double level);
    WallModelLevel* wallModel(double level, C_WALLMODELDEFMURI** model);

    // A quantity number in the item format.
    std::string formatQuantity(double value) const;

private:
    enum Mode { TOP = 0, BRACKET = 1, TERM = 2 };
    double evaluateQuantityLevel(int mode, std::string_view text);
    double readQuantityNumber(std::string_view text);
    void expressionError(const char* message);

    std::unique_ptr<CFACCIATE> graph_;
    double graphLevel_ = 0.0;
    std::unique_ptr<C_WALLMODELDEFMURI> walls_;
    WallModelLevel* wallLevel_ = nullptr;
    bool wallsBuilt_ = false;
};

// Expression text helpers shared by the measurements.
// A deduction line from terms joined by "+": "-" before, every "+" made "-".
std::string toDeductionLine(std::string_view terms);
// Removes a trailing sign of `expression`, then appends the signed terms (without their leading
// "+" when the expression is empty).
void joinExpressions(std::string& expression, std::string_view terms);
// "%.Nf" of the value.
std::string formatFixed(double value, int decimals);
