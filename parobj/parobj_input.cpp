/*
 * Collects an object's user parameter values, through the dialog or on the command line, into the
 * one ParObjContext that the functions here share. askParObjParameters chooses between the two
 * ways, and both reach promptParameterValue, which picks an asker by the variable's type letter.
 * The askers turn the host's status codes into one scheme: 1 goes on to the next parameter, 2 ends
 * the questions, a negative number cancels. Each asker also takes ">" and then calls
 * copyParametersFromObject. Answers go straight into the context, so cancelling a later question
 * does not undo the earlier ones.
 */
#include "parobj/parobj_input.h"

#include <cmath>
#include <cstdio>

#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_dialog.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"
#include "projectdata/setup_access.h"

namespace {

// Shared by askInteger and askDistance. Only askDistance acts on dx, dy and dz; askInteger accepts
// them but just asks again, as both do for "?".
constexpr const char* kParameterKeywords = "> ? . dx dy dz";

void writeBack(ParObjContext& c, const ParObjVariable& v)
{
    // Without a definition file the new value lives in the context alone.
    if (c.definitionFile) writeVarDefaultBack(*c.definitionFile, v);
}

std::string realText(double value)
{
    char b[64];
    // -1 for both mode and precision takes the current LUNITS and LUPREC settings, so the default
    // reads like the user's other lengths.
    gcdbRToS(value, -1, -1, b, sizeof b);
    return b;
}

// The shown description: a trailing ':' is left out of the prompt, not out of the definition.
std::string shownDescription(const ParObjVariable& v)
{
    std::string d = v.description;
    if (!d.empty() && d.back() == ':') d.pop_back();
    return d;
}

std::string promptOf(const ParObjVariable& v)
{
    char number[64];
    switch (v.type) {
    case 'B':
    case 'I':
        // Integers and switches are held as doubles too; without decimals a stored 3.0 is shown as
        // 3.
        std::snprintf(number, sizeof number, "%.0lf", v.value);
        return "\n" + shownDescription(v) + "<" + number + ">:";
    case 'S':
        return "\n" + shownDescription(v) + "<" + v.text + ">:";
    default:
        return "\n" + shownDescription(v) + "<" + realText(v.value) + ">:";
    }
}

std::string keyword()
{
    std::string k;
    // Call it right after RTKWORD: the host keeps the keyword only until the next input request.
    gcedGetInput(k);
    return k;
}

int askReal(ParObjVariable& v, ParObjContext& c)
{
    for (;;) {
        double value = 0.0;
        const int rc = inputRealWithFilters(promptOf(v), c.baseElevation, value);
        if (rc == RTNORM) {
            v.value = value;
            writeBack(c, v);
            return 1;
        }
        // Enter and "." both leave the value as it is and go on to the next parameter.
        if (rc == RTNONE || rc == kInputKeep) return 1;
        // A copy sets the other parameters as well, hence 2 to end the questions. A "?" or a copy
        // that came to nothing matches none of these tests and the loop asks again.
        if (rc == kInputCopy && copyParametersFromObject(c)) return 2;
        if (rc == RTCAN) return -3;
        if (rc == RTERROR) return -3;
    }
}

int askInteger(ParObjVariable& v, ParObjContext& c)
{
    const bool boolean = v.type == 'B';
    for (;;) {
        gcedInitGet(0, kParameterKeywords);
        double value = 0.0;
        int integer = 0;
        const std::string prompt = promptOf(v);
        // A switch is read as a real so that an answer such as 0.5 reaches the test below and is
        // refused with its own message.
        const int rc = boolean ? gcedGetReal(prompt.c_str(), &value) : gcedGetInt(prompt.c_str(), &integer);
        if (rc == RTNORM) {
            if (boolean && value != 0.0 && value != 1.0) {
                gcutPrintf("\nI valori per i parametri Booleani possono essere solo 0 o 1");
                continue;
            }
            v.value = boolean ? value : integer;
            writeBack(c, v);
            return 1;
        }
        if (rc == RTNONE) return 1;
        if (rc == RTKWORD) {
            const std::string k = keyword();
            if (k == ".") return 2;
            if (k == ">" && copyParametersFromObject(c)) return 2;
            continue;
        }
        // Cancel and every status not handled above end here.
        return -2;
    }
}

int askDistance(ParObjVariable& v, ParObjContext& c)
{
    for (;;) {
        gcedInitGet(0, kParameterKeywords);
        double value = 0.0;
        // With no base point the user can type a length or pick two points. The value is kept in
        // the variable only; unlike the other askers, this one does not write it back to the
        // definition.
        const int rc = gcedGetDist(nullptr, promptOf(v).c_str(), &value);
        if (rc == RTNORM) {
            v.value = value;
            return 1;
        }
        if (rc == RTNONE) return 1;
        if (rc == RTKWORD) {
            const std::string k = keyword();
            const int axis = equalsNoCase(k, "dx") ? 0 : equalsNoCase(k, "dy") ? 1 : equalsNoCase(k, "dz") ? 2 : -1;
            if (axis >= 0) {
                // A failed pick leaves the value alone and returns to the question.
                if (pickDistanceComponent(v, axis)) return 2;
                continue;
            }
            if (k == ".") return 2;
            if (k == ">" && copyParametersFromObject(c)) return 2;
            continue;
        }
        return -1;
    }
}

int askText(ParObjVariable& v, ParObjContext& c)
{
    for (;;) {
        std::string answer;
        // The 1 lets the answer contain spaces, which would otherwise end the input.
        const int rc = gcedGetString(1, promptOf(v).c_str(), answer);
        if (rc != RTNORM && rc != RTNONE) return -5;
        // Only "." keeps the text shown in the prompt.
        if (answer == ".") return 1;
        if (answer == ">") {
            if (copyParametersFromObject(c)) return 2;
            continue;
        }
        v.text = answer;
        writeBack(c, v);
        return 1;
    }
}

} // namespace

int inputRealWithFilters(const std::string& prompt, double baseElevation, double& outValue)
{
    for (;;) {
        std::string answer;
        // Read as a string so that a number, the one-character commands and the filters can share
        // one prompt; here a space ends the input.
        const int rc = gcedGetString(0, prompt.c_str(), answer);
        if (rc == RTCAN) return RTCAN;
        if (rc != RTNORM && rc != RTNONE) return RTERROR;
        if (answer.empty()) return RTNONE;
        if (answer == "?") return kInputQuestion;
        if (answer == ".") return kInputKeep;
        if (answer == ">") return kInputCopy;
        // Two characters starting with a dot may still be a number: ".5" has no axis letter, so it
        // drops through to the conversion below and gives 0.5, while ".z" or ".Z" asks for a
        // point.
        if (answer.size() == 2 && answer[0] == '.') {
            const char axis = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[1])));
            if (axis == 'X' || axis == 'Y' || axis == 'Z') {
                const std::string ask = std::string("\nPunto dal quale filtrare la coordinata ") + axis + ":";
                double p[3]{};
                gcedInitGet(RSG_GETZ, nullptr);
                if (gcedGetPoint(nullptr, ask.c_str(), p) != RTNORM) return RTERROR;
                // Heights count from the base elevation: a point at z 3.2 with a base of 3.0 gives
                // 0.2. X and Y are taken as picked.
                outValue = axis == 'X' ? p[0] : axis == 'Y' ? p[1] : p[2] - baseElevation;
                return RTNORM;
            }
        }
        double v = 0.0;
        int used = 0;
        // "%n" does not add to sscanf's count, so one number read gives 1. "%lf" also reads "inf"
        // and "nan", which isfinite turns away.
        if (std::sscanf(answer.c_str(), "%lf%n", &v, &used) == 1 && std::isfinite(v)) {
            outValue = v;
            return RTNORM;
        }
        gcutPrintf("\nValore immesso non valido");
    }
}

bool pickDistanceComponent(ParObjVariable& v, int axis)
{
    double a[3]{}, b[3]{};
    gcedInitGet(RSG_GETZ, nullptr);
    if (gcedGetPoint(nullptr, "\nDal punto:", a) != RTNORM) return false;
    gcedInitGet(RSG_GETZ, nullptr);
    if (gcedGetPoint(a, "\nAl punto:", b) != RTNORM) return false;
    // From (1,2,0) to (4,6,0), axis 1 gives 4, whichever point is picked first. The variable
    // changes only after both points are given.
    v.value = std::fabs(b[axis] - a[axis]);
    return true;
}

bool copyParametersFromObject(ParObjContext& c)
{
    for (;;) {
        ads_name e{};
        double at[3]{};
        const int rc = gcedEntSel("\nSelezionare oggetto dal quale copiare i valori dei parametri:", e, at);
        if (rc == RTCAN) return false;
        if (rc != RTNORM) {
            // ERRNO 7 means that the pick hit nothing, so the user may try again; Enter gives
            // another value and ends the copy.
            if (sysVarInt("ERRNO") == 7) continue;
            return false;
        }
        ParObjContext probe;
        ParObjRecord record;
        std::string name;
        {
            OdRbList list(getEntityXdata(e, kAppParametri));
            const resbuf* r = list.get();
            while (r && r->restype != 1001) r = r->rbnext;
            // The first text of the application is the definition name. Meeting the next 1001
            // first means there is none.
            for (r = r ? r->rbnext : nullptr; r && r->restype != 1001 && r->restype != 1000;) r = r->rbnext;
            if (!r || r->restype != 1000) {
                gcutPrintf("\nL'oggetto selezionato non è un oggetto parametrico");
                continue;
            }
            name = r->resval.rstring;
            // Parameters are matched by number, and the numbers have a meaning only within one
            // definition.
            if (!equalsNoCase(name, c.definitionName)) {
                gcutPrintf("\nL'oggetto selezionato non è lo stesso che si sta inserendo o modificando");
                continue;
            }
            // Typology, then the pairs from the ninth item.
            r = r->rbnext;
            if (r && r->restype == 1000) c.typologyName = r->resval.rstring;
            // r stands on the second item, the typology; seven steps pass the class, fixed point
            // index, fixed point, alignment, class point and flag point and reach the ninth. The
            // count must follow the layout written by buildParametriXdata.
            for (int k = 2; r && r->restype != 1001 && k < 9; ++k) r = r->rbnext;
            while (r && r->restype == 1070) {
                ParObjVariable* v = c.variables.find(r->resval.rint);
                const resbuf* value = r->rbnext;
                if (v) {
                    const int wanted = v->type == 'S' ? 1000 : 1040;
                    if (!value || (value->restype != wanted && !(wanted == 1040 && value->restype == 1070)))
                        return false;
                    if (v->type == 'S')
                        v->text = value->resval.rstring;
                    else
                        v->value = value->restype == 1040 ? value->resval.rreal : value->resval.rint;
                }
                // On to the next number after the value.
                r = value;
                while (r && r->restype != 1070 && r->restype != 1001) r = r->rbnext;
            }
        }
        return true;
    }
}

int promptParameterValue(ParObjVariable* v, ParObjContext& c)
{
    // Variable 1 is never asked; it counts as answered, so a run through the parameters goes on
    // past it.
    if (!v || v->number == 1) return 1;
    switch (v->type) {
    case 'A':
    case 'R':
        return askReal(*v, c);
    case 'B':
    case 'I':
        return askInteger(*v, c);
    case 'D':
        return askDistance(*v, c);
    case 'S':
        return askText(*v, c);
    default:
        return -4;
    }
}

bool promptParameterByNumber(int number, ParObjContext& c)
{
    ParObjVariable* v = c.variables.find(number);
    return v && promptParameterValue(v, c) != 0;
}

int promptTypologyName(ParObjContext& c)
{
    std::string name;
    const int rc = gcedGetString(1, "\nNome della tipologia o Invio per assegnazione parametri:", name);
    if (rc != RTNORM && rc != RTNONE) return -1;
    if (name.empty()) {
        c.typologyName = kLastInsertionTypology;
        for (ParObjVariable& v : c.variables) {
            if (v.kind != kVarUser) continue;
            const int r = promptParameterValue(&v, c);
            // Ending the questions early still counts as success: the parameters not reached keep
            // their values.
            if (r == 2) break;
            if (r < 0) return -1;
        }
        return 1;
    }
    // The name is stored only once the typology has been applied, so an unknown name leaves the
    // previous one in the context.
    if (applyNamedTypology(c, name) == 1) {
        c.typologyName = name;
        return 1;
    }
    gcutPrintf("\nTipologia indicata non è definita dall'oggetto");
    return -1;
}

int runParObjDialog(int reduced, ParObjContext& c)
{
    CDlgParObj dialog(nullptr);
    dialog.setInsertMode(reduced == 0 ? 1 : 0);
    int focusRow = 0;
    for (;;) {
        // Refilled on each turn, because the cases below that stay in the loop change the context
        // between two showings.
        dialog.fillFromContext(c, focusRow);
        dialog.setPictureName(c.definitionName);
        if (dialog.DoModal() != IDOK) return -1;
        const int result = dialog.getResult();
        switch (result) {
        case 0:
            return -1;
        case 1:
            dialog.applyToContext(c);
            return 0;
        case 2:
        case 3:
        case 4:
            dialog.applyToContext(c);
            return result + 1;
        case 5: {
            // What was typed in the dialog goes into the context first; otherwise the refill on
            // the next turn would lose it.
            dialog.applyToContext(c);
            const int number = dialog.getFocusedParameter(focusRow);
            if (promptParameterByNumber(number, c)) c.typologyName = kLastInsertionTypology;
            break;
        }
        case 6:
            dialog.applyToContext(c);
            dialog.getFocusedParameter(focusRow);
            copyParametersFromObject(c);
            break;
        default:
            return result;
        }
    }
}

int askParObjParameters(ParObjContext& c)
{
    // Stays 1, the dialog, if the setup value cannot be read and the variable is left untouched.
    int dialog = 1;
    getSetupShort(9, dialog);
    // Only 0, a plain OK, counts as done; the 3, 4 and 5 of the other buttons give -1 here just as
    // a cancel does.
    if (dialog != 0) return runParObjDialog(0, c) == 0 ? 1 : -1;
    return promptTypologyName(c);
}
