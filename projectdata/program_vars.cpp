/*
 * Reads and writes the drawing's settings by name, for a command, two LISP functions and callers
 * that need a print-scale factor. A name is matched against three forms: a factor of a print
 * scale, an item of the setup object, or a pseudo-variable that is one bit of an integer item.
 * Values are checked against the item's type and range before they are stored. After an item is
 * stored and the setup object closed, the host elevation, the status-bar panes and the host units
 * are updated where that item affects them.
 */
#include "projectdata/program_vars.h"

#include <cmath>
#include <limits>

#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/host_units.h"
#include "projectdata/panes.h"
#include "projectdata/registry_vars.h"
#include "projectdata/scan_number.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

namespace {

// These names serve twice: the refusals print them, and the setters compare them as strings to
// tell a wrong type from a bad value.
constexpr const char* kTypeText = "TESTO";
constexpr const char* kTypeReal = "REALE";
constexpr const char* kTypeInteger = "INTERO";
constexpr const char* kTypeUnknown = "IGNOTO";
// Point items cannot be set by name; this names their type in the refusal.
constexpr const char* kTypePoint = "PUNTO";

bool isScaleName(std::string_view name) { return startsWithNoCase(name, "SCALE$"); }

// The name must already have passed isScaleName, because the first six characters are cut off
// unchecked: "SCALE$100" leaves "100".
bool scaleOfName(std::string_view name, int& scale) { return scanLeadingInt(name.substr(6), scale); }

// Integer items hold 16 bits: 32767 passes, 32768 does not. The test comes before any narrowing
// cast, which would store a different number without notice.
bool fitsShort(long long v)
{
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

const char* itemTypeName(int16_t code)
{
    switch (code) {
    case kSetupText:
        return kTypeText;
    case kSetupReal:
        return kTypeReal;
    case kSetupShort:
        return kTypeInteger;
    case kSetupPoint:
        return kTypePoint;
    default:
        return kTypeUnknown;
    }
}

void printNoSuchVariable(std::string_view name)
{
    gcutPrintf("\nNon esiste una variabile di nome %.*s", static_cast<int>(name.size()), name.data());
}

void printTypeMismatch(const char* itemType, const char* valueType)
{
    gcutPrintf("\nLa variabile è di tipo %s non si può assegnare un valore di tipo %s", itemType, valueType);
}

void printBadValue(std::string_view value, std::string_view name)
{
    gcutPrintf("\nValore <%.*s> non valido per variabile <%.*s>:", static_cast<int>(value.size()), value.data(),
               static_cast<int>(name.size()), name.data());
}

// A real that cannot be right for its item: not finite, or a drawing-unit factor that is no
// length (its logarithm gives the decimals of every level text).
bool realRefused(int index, double value)
{
    // Zero is refused along with negative factors; the other real items take any finite value.
    return !std::isfinite(value) || (index == kSetupSFTMTCM && !(value > 0.0));
}

// An integer that cannot be right for its item: a view mode other than plan, 3-D or both.
bool shortRefused(int index, long long value)
{
    return !fitsShort(value) || (index == kSetupVXDSTATE && value != 50 && value != 51 && value != 69);
}

// What follows a stored item: the host's ELEVATION and the status-bar panes show it.
void afterItemStored(int index, double real)
{
    // The real argument counts for kSetupSQPAV alone; callers pass 0.0 when the item is not a
    // real.
    if (index == kSetupSQPAV) setHostElevation(real);
    if (index == kSetupSQPAV || index == kSetupSFTMTCM || index == kSetupVXDSTATE) refreshStoreyStatusBarPanes();
    if (index == kSetupSFTMTCM || index == kSetupSFATSCALA) keepHostUnitsInStep();
}

// Changes one bit of the item kSetupCALC_INT_SEZ and writes the whole integer back, so the other
// pseudo-variables packed in it must be read first. An item that is not an integer counts as 0.
// False means the setup object could not be opened.
bool setPseudoBit(int bit, int value)
{
    EDFX_SETUP* setup = openSetupObject(false);
    if (!setup) return false;
    SetupItem* item = setup->itemForWrite(kSetupCALC_INT_SEZ);
    const int current = item->typeCode() == kSetupShort ? item->shortValue() : 0;
    item->setShort(calcIntSezWithBit(current, bit, value));
    setup->close();
    return true;
}

// The integer and real values of a LISP argument.
bool lispInteger(const resbuf* rb, long long& v)
{
    // Null counts as no integer, so callers can pass rbnext unchecked. On false, v keeps its old
    // value.
    if (!rb) return false;
    if (rb->restype == RTSHORT)
        v = rb->resval.rint;
    else if (rb->restype == RTLONG)
        v = rb->resval.rlong;
    else
        return false;
    return true;
}

// Turns a refused LISP value into the text quoted by printBadValue: 70000 gives "70000", 0.5 gives
// "0.5". A null argument or a type without a case here gives an empty text.
std::string lispValueText(const resbuf* rb)
{
    long long i = 0;
    if (lispInteger(rb, i)) return std::to_string(i);
    if (rb && rb->restype == RTREAL) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", rb->resval.rreal);
        return buf;
    }
    if (rb && rb->restype == RTSTR && rb->resval.rstring) return rb->resval.rstring;
    return std::string();
}

// A LISP call refused: the message (when any) on the command line, nil to the caller.
int refuseCall(const char* message = nullptr)
{
    if (message) gcutPrintf("%s", message);
    gcedRetNil();
    return RTERROR;
}

} // namespace

// Works on the first row whose scale matches. When writing, value is the input and stays as passed
// on success, but a failure overwrites it with 0.0, so a caller that still needs the number must
// keep its own copy.
bool accessPrintScaleFactor(int scale, int factorIndex, double& value, bool set)
{
    if (factorIndex < 0 || factorIndex > 9) {
        value = 0.0;
        return false;
    }
    EDFX_FSCALA* table = openFscalaObject(!set);
    if (!table) {
        value = 0.0;
        return false;
    }
    const AAR_FSCALA& rows = table->table();
    bool found = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].scale != scale) continue;
        found = true;
        if (set) {
            // Writing needs the table open for write. If the upgrade fails, the row is treated as
            // not found, so the caller gets false and does not take the factor for stored.
            if (!table->isWriteEnabled() && table->upgradeOpen() != eOk) {
                found = false;
                break;
            }
            table->tableForWrite()[i].factors[factorIndex] = value;
        } else {
            value = rows[i].factors[factorIndex];
        }
        break;
    }
    // Each path that opened the table comes through here, the failed upgrade included; that is why
    // the loop breaks and does not return.
    table->close();
    if (!found) value = 0.0;
    return found;
}

// Tries the name as a scale factor, then as a setup item, then as a pseudo-variable. The returned
// kind tells which of text, integer and real holds the answer. factorIndex matters for the scale
// form alone, so callers with other names pass -1.
int lookupSetupVariable(std::string_view name, int factorIndex, std::string& text, int& integer, double& real)
{
    if (isScaleName(name)) {
        int scale = 0;
        // "SCALE$100" with index 4 puts factor 4 of the row for scale 100 into real. A name
        // without a number stops before the table is opened.
        if (!scaleOfName(name, scale) || !accessPrintScaleFactor(scale, factorIndex, real, false)) {
            gcutPrintf("\nFattore di scala inesistente o indice non valido: (edfxgetvar "
                       "scale$<fscala> <0..9>)");
            return kSetupVarNone;
        }
        return kSetupVarReal;
    }
    const int index = findSetupItemIndex(name);
    if (index >= 0) {
        EDFX_SETUP* setup = openSetupObject(true);
        // The one failure with its own code, kSetupVarNoObject; it is negative like kSetupVarNone,
        // so a test for a negative kind catches both.
        if (!setup) return kSetupVarNoObject;
        const SetupItem* item = setup->item(index);
        int result = kSetupVarNone;
        switch (item->typeCode()) {
        case kSetupText:
            text = item->text();
            result = kSetupVarText;
            break;
        case kSetupReal:
            real = item->real();
            result = kSetupVarReal;
            break;
        case kSetupShort:
            integer = item->shortValue();
            result = kSetupVarInteger;
            break;
        default:
            break;
        }
        setup->close();
        return result;
    }
    const int bit = calcIntSezPseudoBit(name);
    if (bit == 0) {
        printNoSuchVariable(name);
        return kSetupVarNone;
    }
    EDFX_SETUP* setup = openSetupObject(true);
    if (!setup) return kSetupVarNone;
    const SetupItem* item = setup->item(kSetupCALC_INT_SEZ);
    // A pseudo-variable reads as 0 when the item that carries the bits is not an integer, the same
    // fallback setPseudoBit starts from.
    integer = item->typeCode() == kSetupShort ? calcIntSezBit(item->shortValue(), bit) : 0;
    setup->close();
    return kSetupVarInteger;
}

// Stores a value already converted to valueType. The text argument has two uses: it is the new
// content of a text item, and it is what the message quotes when a real is refused, so callers
// pass the answer as typed even for numbers. Scale names are not handled here.
bool assignSetupVariable(int valueType, std::string_view name, std::string_view text, int integer, double real)
{
    const int index = findSetupItemIndex(name);
    if (index < 0) {
        const int bit = calcIntSezPseudoBit(name);
        // A pseudo-variable takes integers alone; with another kind of value the name is reported
        // as unknown.
        if (bit == 0 || valueType != kSetupVarInteger) {
            printNoSuchVariable(name);
            return false;
        }
        return setPseudoBit(bit, integer);
    }
    EDFX_SETUP* setup = openSetupObject(false);
    if (!setup) return false;
    SetupItem* item = setup->itemForWrite(index);
    const int16_t itemType = item->typeCode();
    const char* valueName = valueType == kSetupVarText      ? kTypeText
                            : valueType == kSetupVarReal    ? kTypeReal
                            : valueType == kSetupVarInteger ? kTypeInteger
                                                            : kTypeUnknown;
    bool stored = false, refused = false;
    if (itemType == kSetupText && valueType == kSetupVarText) {
        item->setText(text);
        stored = true;
    } else if (itemType == kSetupReal && (valueType == kSetupVarReal || valueType == kSetupVarInteger)) {
        // A real item also accepts an integer: 5 is stored as 5.0. The value's type name becomes
        // REALE as well, so that a refusal below is reported as a bad value and not as a type
        // mismatch.
        const double v = valueType == kSetupVarReal ? real : static_cast<double>(integer);
        valueName = kTypeReal;
        refused = realRefused(index, v);
        if (!refused) {
            item->setReal(v);
            stored = true;
        }
    } else if (itemType == kSetupShort && valueType == kSetupVarInteger) {
        if (!shortRefused(index, integer)) {
            item->setShort(static_cast<int16_t>(integer));
            stored = true;
        }
    }
    // Taken while the setup object is still open, because the follow-up work runs after the close
    // and needs the new elevation.
    const double level = item->typeCode() == kSetupReal ? item->real() : 0.0;
    setup->close();
    if (stored) afterItemStored(index, level);
    // A wrong type is reported first. With equal types, a refused real quotes the typed text and a
    // refused integer its number, so 40000 for an integer item is shown as <40000>.
    if (std::string_view(itemTypeName(itemType)) != valueName)
        printTypeMismatch(itemTypeName(itemType), valueName);
    else if (refused)
        printBadValue(text, name);
    else if (!stored)
        printBadValue(std::to_string(integer), name);
    return stored;
}

// Expects args to start at the name, which the caller has checked with isScaleName. The list
// ("SCALE$50" 2 1.5) stores 1.5 as factor 2 of scale 50; an integer value is widened to a real. A
// missing or mistyped argument gives false with no message, so the caller must report it.
bool setScaleFactorFromLisp(const resbuf* args)
{
    if (!args || args->restype != RTSTR || !args->resval.rstring) return false;
    int scale = 0;
    if (!scaleOfName(args->resval.rstring, scale)) return false;
    const resbuf* indexArg = args->rbnext;
    long long index = 0;
    if (!lispInteger(indexArg, index)) return false;
    // indexArg cannot be null here, since lispInteger has already refused a null argument.
    const resbuf* valueArg = indexArg->rbnext;
    double value = 0.0;
    long long asInt = 0;
    if (lispInteger(valueArg, asInt))
        value = static_cast<double>(asInt);
    else if (valueArg && valueArg->restype == RTREAL)
        value = valueArg->resval.rreal;
    else
        return false;
    // Must precede the cast to 16 bits, which would turn 65536 into 0, a valid index.
    if (!fitsShort(index)) return false;
    return accessPrintScaleFactor(scale, static_cast<int16_t>(index), value, true);
}

// Takes the drawing unit and the current scale from the setup object, closes it, then looks the
// factor up in the scale table. Since 0.0 also stands for any failure, callers cannot tell a
// stored zero from a missing scale.
double getPrintScaleFactor(int factorIndex)
{
    if (factorIndex < 0 || factorIndex > 9) return 0.0;
    EDFX_SETUP* setup = openSetupObject(true);
    if (!setup) return 0.0;
    const SetupItem* unitItem = setup->item(kSetupSFTMTCM);
    const SetupItem* scaleItem = setup->item(kSetupSFATSCALA);
    // A unit item that is not a real gives 0.0, which makes factors 1 and 4 come out as 0.0 while
    // the others are unaffected.
    const double unit = unitItem->typeCode() == kSetupReal ? unitItem->real() : 0.0;
    const bool haveScale = scaleItem->typeCode() == kSetupShort;
    const int scale = haveScale ? scaleItem->shortValue() : 0;
    setup->close();
    if (!haveScale) return 0.0;
    double factor = 0.0;
    if (!accessPrintScaleFactor(scale, factorIndex, factor, false)) return 0.0;
    // The 0.1 turns paper millimetres into centimetres, unit turns those into drawing units, and
    // scale enlarges paper to real size. A factor of 2.5 at scale 100 gives 2.5 * 0.1 * 1.0 * 100
    // = 25 with unit 1.0, and 0.25 with unit 0.01.
    if (factorIndex == 1 || factorIndex == 4) return factor * 0.1 * unit * scale;
    return factor;
}

// Returns the value in the LISP type that matches its kind. A failed lookup still ends in RTNORM
// with nil; RTERROR is kept for a call without a name or with a name that is not a string.
int handleLispEdfxgetvar()
{
    const OdRbList args(gcedGetArgs()); // released on every way out
    const resbuf* first = args.get();
    if (!first) {
        return refuseCall("\nLa funzione non ha parametri sufficienti:(edfxgetvar <nome>) oppure "
                          "(edfxgetvar scale$<fscala> <0..9>)");
    }
    if (first->restype != RTSTR || !first->resval.rstring) {
        return refuseCall("\nL'argomento deve essere una stringa:(edfxgetvar <nome>) oppure "
                          "(edfxgetvar scale$<fscala> <0..9>)");
    }
    // This view points into the argument list, so it must not outlive args.
    const std::string_view name = first->resval.rstring;
    std::string text;
    int integer = 0;
    double real = 0.0;
    if (isScaleName(name)) {
        long long index = -1;
        // A missing, non-integer or too large index becomes -1, which accessPrintScaleFactor
        // refuses, so the lookup prints its usage message.
        if (!lispInteger(first->rbnext, index) || !fitsShort(index)) index = -1;
        if (lookupSetupVariable(name, static_cast<int>(index), text, integer, real) == kSetupVarReal)
            gcedRetReal(real);
        else
            gcedRetNil();
        return RTNORM;
    }
    switch (lookupSetupVariable(name, -1, text, integer, real)) {
    case kSetupVarText:
        gcedRetStr(text.c_str());
        break;
    case kSetupVarReal:
        gcedRetReal(real);
        break;
    case kSetupVarInteger:
        gcedRetInt(integer);
        break;
    default:
        gcedRetNil();
        break;
    }
    return RTNORM;
}

// Tries the library-folder name "$LIBOPT$", then the scale form, then setup items and
// pseudo-variables. LISP receives nil on success and failure alike; the outcome shows in the
// return code and in the messages.
int handleLispEdfxsetvar()
{
    const OdRbList args(gcedGetArgs()); // released on every way out
    const resbuf* first = args.get();
    if (!first || !first->rbnext) {
        return refuseCall("\nLa funzione non ha parametri sufficienti:(edfxsetvar <nome> <valore>) "
                          "oppure (edfxsetvar scale$<fscala> <0..9> <valore>)");
    }
    if (first->restype != RTSTR || !first->resval.rstring) {
        return refuseCall("\nIl primo argomento deve essere una stringa:(edfxsetvar <nome> <valore>) "
                          "oppure (edfxsetvar scale$<fscala> <0..9> <valore>");
    }
    const std::string_view name = first->resval.rstring;
    const resbuf* value = first->rbnext;

    if (equalsNoCase(name, "$LIBOPT$")) {
        if (value->restype == RTSTR && value->resval.rstring) {
            EDFX_LIBOBJOPT* lib = openLibObjOptObject();
            if (!lib) return refuseCall();
            // The folder as the list holds it: named by the user, it is the user's own.
            std::string folder = value->resval.rstring;
            // The search ignores letter case and takes over the spelling already in the list. The
            // registry list compares exactly, so passing on the typed spelling could add the same
            // folder there twice.
            bool present = false;
            for (const std::string& f : lib->list())
                if (equalsNoCase(f, folder)) {
                    present = true;
                    folder = f;
                    break;
                }
            if (!present) lib->listForWrite().push_back(folder);
            lib->close();
            rememberUserListedLibraryFolders({folder});
        }
        gcedRetNil();
        return RTNORM;
    }

    if (isScaleName(name)) {
        gcedRetNil();
        if (setScaleFactorFromLisp(first)) return RTNORM;
        // A factor that was not stored is no success.
        gcutPrintf("\nFattore di scala inesistente, indice o valore non valido: (edfxsetvar "
                   "scale$<fscala> <0..9> <valore>)");
        return RTERROR;
    }

    const int index = findSetupItemIndex(name);
    long long integer = 0;
    const bool isInteger = lispInteger(value, integer);
    if (index < 0) {
        const int bit = calcIntSezPseudoBit(name);
        if (bit != 0 && isInteger) {
            // Any positive number sets the bit; zero and negative numbers clear it.
            gcedRetNil();
            return setPseudoBit(bit, integer > 0 ? 1 : 0) ? RTNORM : RTERROR;
        }
        printNoSuchVariable(name);
        gcedRetNil();
        return RTERROR;
    }

    EDFX_SETUP* setup = openSetupObject(false);
    if (!setup) return refuseCall();
    SetupItem* item = setup->itemForWrite(index);
    const int16_t itemType = item->typeCode();
    const char* valueName = value->restype == RTSTR    ? kTypeText
                            : value->restype == RTREAL ? kTypeReal
                            : isInteger                ? kTypeInteger
                                                       : kTypeUnknown;
    bool stored = false;
    // Tells a value of the right type but outside its range from a wrong type: for an integer
    // item, 70000 is reported as a bad value and 2.5 as a type mismatch.
    bool outOfRange = false;
    if (itemType == kSetupText && value->restype == RTSTR) {
        item->setText(value->resval.rstring ? value->resval.rstring : "");
        stored = true;
    } else if (itemType == kSetupReal && (value->restype == RTREAL || isInteger)) {
        const double v = value->restype == RTREAL ? value->resval.rreal : static_cast<double>(integer);
        valueName = kTypeReal;
        if (realRefused(index, v)) {
            outOfRange = true;
        } else {
            item->setReal(v);
            stored = true;
        }
    } else if (itemType == kSetupShort && isInteger) {
        if (!shortRefused(index, integer)) {
            item->setShort(static_cast<int16_t>(integer));
            stored = true;
        } else {
            outOfRange = true;
        }
    }
    const double level = item->typeCode() == kSetupReal ? item->real() : 0.0;
    setup->close();
    if (stored) afterItemStored(index, level);
    gcedRetNil();
    if (stored) return RTNORM;
    if (outOfRange)
        printBadValue(lispValueText(value), name);
    else
        printTypeMismatch(itemTypeName(itemType), valueName);
    return RTERROR;
}

// Looks the variable up first, so that the prompt can show the current value and the answer can be
// converted to the same kind before assignSetupVariable stores it. Scale names end at the lookup,
// because -1 is no valid factor index.
void cmdEDFXSETVAR()
{
    std::string name;
    if (gcedGetString(0, "\nNome della variabile:", name) != RTNORM) return;
    std::string text;
    int integer = 0;
    double real = 0.0;
    const int kind = lookupSetupVariable(name, -1, text, integer, real);
    if (kind < 0) return;

    std::string current;
    if (kind == kSetupVarText) {
        current = text;
    } else if (kind == kSetupVarReal) {
        char buf[64] = "";
        // The two -1 arguments format the number in the drawing's current units and precision, so
        // the prompt may show a rounded value.
        gcdbRToS(real, -1, -1, buf, sizeof buf);
        current = buf;
    } else {
        current = std::to_string(integer);
    }

    const std::string prompt = "\nNuovo valore per la variabile " + name + " <" + current + ">:";
    std::string answer;
    // An empty answer keeps the current value, so a text variable cannot be emptied by this
    // command.
    if (gcedGetString(1, prompt.c_str(), answer) != RTNORM || answer.empty()) return;

    int newInteger = 0;
    double newReal = 0.0;
    if (kind == kSetupVarReal) {
        if (!scanLeadingReal(answer, newReal)) {
            printBadValue(answer, name);
            return;
        }
    } else if (kind == kSetupVarInteger) {
        // Only the pseudo-variables take any integer; items are 16-bit.
        const bool pseudo = findSetupItemIndex(name) < 0;
        if (!scanLeadingInt(answer, newInteger) || (!pseudo && !fitsShort(newInteger))) {
            printBadValue(answer, name);
            return;
        }
    }
    assignSetupVariable(kind, name, answer, newInteger, newReal);
}
