// Settings by name: the command EDFXSETVAR, the LISP functions edfxgetvar and edfxsetvar, the
// print-scale factors reached as "SCALE$<scale>" and the print-scale factor of the drawing.
#pragma once

#include <string>
#include <string_view>

struct resbuf;

// Result codes of a lookup.
enum SetupVariableKind : int {
    kSetupVarText = 1000,
    kSetupVarReal = 1040,
    kSetupVarInteger = 1070,
    kSetupVarNone = -1, // nothing readable by that name (a message was printed, except for
                        // point items)
    kSetupVarNoObject = -5001,
};

// Reads a variable: a "SCALE$" name (factorIndex 0..9), an item name (any letter case) or one
// of the pseudo-variables "10001".."10006". Texts of any length.
int lookupSetupVariable(std::string_view name, int factorIndex, std::string& text, int& integer, double& real);
// Writes a variable of the kind found by the lookup; messages on a type mismatch or an unknown
// name. True when a value was stored.
bool assignSetupVariable(int valueType, std::string_view name, std::string_view text, int integer, double real);

// Factor factorIndex (0..9) of the print scale 1:scale, read or written. False, with value 0.0,
// when the index is bad, the table cannot be opened or has no such scale.
bool accessPrintScaleFactor(int scale, int factorIndex, double& value, bool set);
// The "SCALE$" form of edfxsetvar: (name index value).
bool setScaleFactorFromLisp(const resbuf* args);
// Factor factorIndex of the current print scale (item 95); factors 1 and 4, given in paper
// millimetres, in drawing units. 0.0 when anything is missing.
double getPrintScaleFactor(int factorIndex);

// The two LISP functions; RTNORM or RTERROR.
int handleLispEdfxgetvar();
int handleLispEdfxsetvar();

// The command EDFXSETVAR.
void cmdEDFXSETVAR();
