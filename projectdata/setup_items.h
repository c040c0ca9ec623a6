// The 373 numbered settings items of the drawing's EDFX_SETUP object: the item value type, the
// fixed table of names, type codes and built-in defaults, and the rules that tie items to the
// drawing unit. Everything here works on plain arrays of items; opening the settings object in
// the drawing is the settings object's business.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr int kSetupItemCount = 373;
// Each name has a fixed slot of this many characters, terminator included.
inline constexpr int kSetupItemNameSlot = 22;

// Type codes of the items; they double as the xdata-style group codes of the DXF layout.
enum SetupTypeCode : int16_t {
    kSetupText = 1000,
    kSetupPoint = 1010,
    kSetupReal = 1040,
    kSetupShort = 1070,
};

// Indices that other code names directly.
enum SetupItemIndex : int {
    kSetupSQPAV = 0,         // current floor level
    kSetupCALC_INT_SEZ = 3,  // flag bits, partly reachable as "10001".."10006"
    kSetupDISCMURO = 4,      // largest distance between the two faces of one wall
    kSetupSFTMTCM = 5,       // drawing units per centimetre
    kSetupSRAPPORTO_UM = 13, // metres per drawing unit
    kSetupSCIFRE_QUOTE = 20, // decimals of dimensions
    kSetupCQUOTEPREC = 74,   // decimals of dimensions
    kSetupSFATSCALA = 95,    // current print-scale denominator
    kSetupLDEMOSUFFIX = 120,
    kSetupLDEMOCONCAT = 121,
    kSetupVXDSTATE = 123,    // view mode: '2', '3' or 'E'
    kSetupEDFXLAYERQP = 129, // non-zero switches the storey-layer level suffix off
};

struct SetupPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const SetupPoint&, const SetupPoint&) = default;
};

// One settings item: a type code and the value that the code calls for. An item read from a
// damaged file may carry another code; it then holds no value. The text is owned by the item
// and released as soon as it is replaced or the item changes type.
class SetupItem {
public:
    int16_t typeCode() const { return m_type; }

    const std::string& text() const { return m_text; } // empty unless a text item
    const SetupPoint& point() const { return m_point; }
    double real() const { return m_real; }
    int16_t shortValue() const { return m_short; }

    // Each setter makes the item of that type.
    void setText(std::string_view text);
    void setPoint(const SetupPoint& point);
    void setReal(double value);
    void setShort(int16_t value);
    // A code with no value of its own (as a reader finds it in a file); 1000 gives an empty text.
    void setTypeCode(int16_t code);

private:
    void dropText();

    int16_t m_type = 0;
    int16_t m_short = 0;
    double m_real = 0.0;
    SetupPoint m_point;
    std::string m_text;
};

// How a change of drawing unit treats an item (new factor f, r = f / old factor).
enum class SetupUnitRule : uint8_t {
    None,       // unchanged
    Length,     // multiplied by r
    Area,       // multiplied by r squared
    UnitRatio,  // set to 0.01 / f
    UnitFactor, // set to f
    Decimals,   // set to the number of decimals of the new unit
};

// One row of the item table.
struct SetupItemDef {
    int16_t index;
    const char* name; // fixed upper-case name
    int16_t typeCode;
    const char* textDefault; // text items
    double realDefault;      // real items
    int16_t shortDefault;    // 16-bit integer items
    SetupPoint pointDefault; // point items
    SetupUnitRule unitRule;
};

std::span<const SetupItemDef, kSetupItemCount> setupItemTable();

// The item names in index order, each in its fixed slot.
using SetupItemNameSlots = std::array<std::array<char, kSetupItemNameSlot>, kSetupItemCount>;
extern const SetupItemNameSlots setupItemNameTable;

// Name of an item, or nullptr for an index outside 0..372.
const char* setupItemName(int index);
// Index of the item with that name, compared without regard to case; -1 when there is none.
int findSetupItemIndex(std::string_view name);

// Gives every item its type code and default (texts as fresh copies).
void fillSetupDefaults(std::span<SetupItem, kSetupItemCount> items);

// Real items that keep their centimetre defaults when an older file lacks them.
std::span<const int16_t> setupItemsKeptUnscaled();

// After reading the first `itemsRead` items of an older binary file (the rest at their defaults):
// every missing real item is brought into the file's unit by multiplying it by item 5, except
// the items kept unscaled; a missing item 13 becomes 0.01 / item 5. Nothing is scaled when
// item 5 is not a positive real.
void scaleItemsMissingFromOlderFile(std::span<SetupItem, kSetupItemCount> items, int itemsRead);

// Item 13 for a unit factor: metres per drawing unit.
double setupUnitRatio(double unitFactor);
// Decimals of a unit: integer part of max(0, -log10 f) (0 cm and mm, 1 dm, 2 m).
int setupUnitDecimals(double unitFactor);

// A length or area times the unit ratio, rounded to 15 significant digits.
double scaleUnitValue(double value, double ratio);

// Converts the items to a new unit factor by the table's unit rules. Does nothing and returns
// nothing when the factor is below the tolerance (or not a number) or when item 5 is not a
// positive real; otherwise returns r, which the other settings objects need for their lengths.
std::optional<double> applyUnitChange(std::span<SetupItem, kSetupItemCount> items, double newFactor, double tolerance);

// Bits 1 to 6 of item 3 as the pseudo-variables "10001".."10006" (the name read as a decimal
// integer): the bit number, or 0 when the name is none of them.
int calcIntSezPseudoBit(std::string_view name);
// 0 or 1: whether that bit is set in the value of item 3.
int calcIntSezBit(int item3, int bit);
// The new value of item 3 after writing `value` to the pseudo-variable of `bit`: the bit set when
// value > 0, cleared otherwise, bit 0 and the other bits 1..6 kept, bits 7..15 cleared.
int16_t calcIntSezWithBit(int item3, int bit, int value);
