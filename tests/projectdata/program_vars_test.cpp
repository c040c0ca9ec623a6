// Settings by name: the LISP functions, EDFXSETVAR and the print-scale factors.
#include <gtest/gtest.h>

#include <filesystem>

#include "projectdata/program_vars.h"
#include "projectdata/registry_vars.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/settings_fixture.h"
#include "win/winreg.h"

namespace {

// Drives settings by name through LISP expressions, the typed command and direct calls, then
// checks the stored items and the printed messages. An expression given to lisp() reaches
// dispatch, which runs the get or set handler and leaves its status in gLastStatus; lisp() copies
// that status and the returned value into a LispResult. The fixture registers the dispatcher and
// both function codes before each test and removes the dispatcher afterwards. Tests that write
// nothing first rely on the drawing's starting values, such as 60 for DISCMURO.
int gLastStatus = 0;

int dispatch(int message, void*)
{
    // Requests other than 5 run no handler and leave gLastStatus as it was.
    if (message != 5) return 0;
    // Code 1 is the one SetUp gives edfxsetvar; every other code falls to the getter, so a third
    // function would need its own branch here.
    gLastStatus = gcedGetFunCode() == 1 ? handleLispEdfxsetvar() : handleLispEdfxgetvar();
    // The caller learns only 1 or 0, so the exact handler status survives only in gLastStatus.
    return gLastStatus == RTNORM ? 1 : 0;
}

// What a LISP call gave back: its result type and value.
struct LispResult {
    int status = 0;
    short type = 0;
    double real = 0;
    // Takes both RTSHORT and RTLONG values; look at type to tell them apart.
    int integer = 0;
    std::string text;
};

class ProgramVars : public SettingsDrawing {
protected:
    void SetUp() override
    {
        SettingsDrawing::SetUp();
        gchSetLispDispatcher(&dispatch);
        gcedDefun("edfxgetvar", 0);
        gcedDefun("edfxsetvar", 1);
    }
    void TearDown() override
    {
        gchSetLispDispatcher(nullptr);
        SettingsDrawing::TearDown();
    }

    LispResult lisp(const std::string& expression)
    {
        // Cleared so that a call that never reaches a handler cannot pass with the status of the
        // previous one.
        gLastStatus = 0;
        resbuf* rb = nullptr;
        // The evaluation is expected to succeed even when the handler refuses; a refusal shows in
        // status, not here.
        EXPECT_EQ(gchEvalLisp(expression.c_str(), &rb), RTNORM) << expression;
        LispResult r;
        r.status = gLastStatus;
        // Without a result buffer type stays 0, which is not RTNIL, so a missing result and a nil
        // one remain distinct.
        if (rb) {
            r.type = rb->restype;
            if (rb->restype == RTREAL) r.real = rb->resval.rreal;
            if (rb->restype == RTSHORT) r.integer = rb->resval.rint;
            if (rb->restype == RTLONG) r.integer = rb->resval.rlong;
            if (rb->restype == RTSTR) r.text = rb->resval.rstring;
        }
        // The text above is copied into a std::string first, because releasing the buffer ends the
        // life of rstring.
        odutRelRb(rb);
        return r;
    }
    bool saysNoVariable(const std::string& name) const
    {
        return out().find("Non esiste una variabile di nome " + name) != std::string::npos;
    }
    int16_t item3()
    {
        int16_t v = 0;
        EXPECT_TRUE(getSetupShort(3, v));
        return v;
    }
};

TEST_F(ProgramVars, GetvarReadsItemsByNameInAnyCase)
{
    setSetupReal(0, 125.5);
    LispResult r = lisp("(edfxgetvar \"sqpav\")");
    EXPECT_EQ(r.status, RTNORM);
    EXPECT_EQ(r.type, RTREAL);
    EXPECT_EQ(r.real, 125.5);

    r = lisp("(edfxgetvar \"SfAtScAlA\")");
    EXPECT_EQ(r.type, RTSHORT);
    EXPECT_EQ(r.integer, 50);

    r = lisp("(edfxgetvar \"SFILEARTICOLI\")");
    EXPECT_EQ(r.type, RTSTR);
    EXPECT_EQ(r.text, "BART");
}

TEST_F(ProgramVars, GetvarReachesPrintScaleFactors)
{
    LispResult r = lisp("(edfxgetvar \"scale$100\" 5)");
    EXPECT_EQ(r.status, RTNORM);
    EXPECT_EQ(r.type, RTREAL);
    EXPECT_EQ(r.real, 80.0);

    const std::string message = "Fattore di scala inesistente o indice non valido: (edfxgetvar scale$<fscala> <0..9>)";
    // In turn: a scale with no table, an index past 9, no index, a real index and a scale that is
    // not a number. The getter answers each with nil and RTNORM, whereas the setter reports
    // RTERROR for a bad factor.
    for (const char* bad :
         {"(edfxgetvar \"SCALE$75\" 5)", "(edfxgetvar \"SCALE$100\" 10)", "(edfxgetvar \"SCALE$100\")",
          "(edfxgetvar \"SCALE$100\" 2.0)", "(edfxgetvar \"SCALE$abc\" 1)"}) {
        session->clearOutput();
        r = lisp(bad);
        EXPECT_EQ(r.status, RTNORM) << bad;
        EXPECT_EQ(r.type, RTNIL) << bad;
        EXPECT_NE(out().find(message), std::string::npos) << bad;
    }
}

TEST_F(ProgramVars, GetvarReadsFlagBitsAsPseudoVariables)
{
    // A name of 10000 + n reads bit n of item 3. The value 9 has bits 3 and 0 set, so 10003 gives
    // 1 and 10002 gives 0, while 10007 is outside the accepted names.
    setSetupShort(3, 8 | 1);
    EXPECT_EQ(lisp("(edfxgetvar \"10003\")").integer, 1);
    EXPECT_EQ(lisp("(edfxgetvar \"10002\")").integer, 0);
    LispResult r = lisp("(edfxgetvar \"10007\")");
    EXPECT_EQ(r.type, RTNIL);
    EXPECT_TRUE(saysNoVariable("10007"));
}

TEST_F(ProgramVars, GetvarRefusesMissingOrNonTextArguments)
{
    LispResult r = lisp("(edfxgetvar)");
    EXPECT_EQ(r.status, RTERROR);
    EXPECT_NE(out().find("La funzione non ha parametri sufficienti:(edfxgetvar <nome>) oppure "
                         "(edfxgetvar scale$<fscala> <0..9>)"),
              std::string::npos);
    r = lisp("(edfxgetvar 12)");
    EXPECT_EQ(r.status, RTERROR);
    EXPECT_NE(out().find("L'argomento deve essere una stringa:(edfxgetvar <nome>)"), std::string::npos);
    // A point item cannot be read by name.
    r = lisp("(edfxgetvar \"" + std::string(setupItemName(267)) + "\")");
    EXPECT_EQ(r.status, RTNORM);
    EXPECT_EQ(r.type, RTNIL);
}

TEST_F(ProgramVars, SetvarStoresByTheItemsType)
{
    // An integer is widened for a real item; the mismatch test shows that a real is not narrowed
    // for an integer item.
    EXPECT_EQ(lisp("(edfxsetvar \"DISCMURO\" 50)").status, RTNORM);
    double r = 0;
    getSetupReal(4, r);
    EXPECT_EQ(r, 50.0);

    // Storing SQPAV also moves the drawing's ELEVATION, so the check reads the system variable
    // instead of the item.
    EXPECT_EQ(lisp("(edfxsetvar \"sqpav\" 280.5)").status, RTNORM);
    resbuf elev{};
    gcedGetVar("ELEVATION", &elev);
    EXPECT_EQ(elev.resval.rreal, 280.5);

    EXPECT_EQ(lisp("(edfxsetvar \"SFILEARTICOLI\" \"ALTRO\")").status, RTNORM);
    std::string t;
    getSetupString(10, t);
    EXPECT_EQ(t, "ALTRO");

    EXPECT_EQ(lisp("(edfxsetvar \"ALLINMURO\" 0)").status, RTNORM);
    // Starts at 9 so that the expected 0 can only come from the item.
    int16_t s = 9;
    getSetupShort(2, s);
    EXPECT_EQ(s, 0);
}

TEST_F(ProgramVars, SetvarTypeMismatchStoresNothing)
{
    struct Case {
        const char* expression;
        const char* itemType;
        const char* valueType;
    };
    // Each pair names the item's type and then the value's type as the message prints them; nil
    // counts as IGNOTO.
    const Case cases[] = {
        {"(edfxsetvar \"ALLINMURO\" 1.0)", "INTERO", "REALE"},
        {"(edfxsetvar \"ALLINMURO\" \"1\")", "INTERO", "TESTO"},
        {"(edfxsetvar \"DISCMURO\" \"1\")", "REALE", "TESTO"},
        {"(edfxsetvar \"SFILEARTICOLI\" 3)", "TESTO", "INTERO"},
        {"(edfxsetvar \"SFILEARTICOLI\" nil)", "TESTO", "IGNOTO"},
    };
    for (const Case& c : cases) {
        session->clearOutput();
        LispResult r = lisp(c.expression);
        EXPECT_EQ(r.status, RTERROR) << c.expression;
        EXPECT_EQ(r.type, RTNIL) << c.expression;
        EXPECT_NE(out().find(std::string("La variabile è di tipo ") + c.itemType +
                             " non si può assegnare un valore di tipo " + c.valueType),
                  std::string::npos)
            << c.expression << out();
    }
    // One read for each item type proves that the refused calls left the starting values in place.
    int16_t s = 0;
    getSetupShort(2, s);
    EXPECT_EQ(s, 1);
    double d = 0;
    getSetupReal(4, d);
    EXPECT_EQ(d, 60.0);
    std::string t;
    getSetupString(10, t);
    EXPECT_EQ(t, "BART");
}

TEST_F(ProgramVars, SetvarRefusesAnIntegerBeyondSixteenBits)
{
    // The item holds 16 bits, at most 32767. Cutting 70000 down would store 4464, so the value
    // must be refused before it is converted.
    LispResult r = lisp("(edfxsetvar \"ALLINMURO\" 70000)");
    EXPECT_EQ(r.status, RTERROR);
    EXPECT_NE(out().find("Valore <70000> non valido per variabile <ALLINMURO>:"), std::string::npos);
    int16_t s = 0;
    getSetupShort(2, s);
    EXPECT_EQ(s, 1);
}

TEST_F(ProgramVars, SetvarWritesFlagBits)
{
    // Starts at 0x7F09. Setting bit 2 gives 13, which shows that a flag write also drops the high
    // 0x7F00 bits; clearing bit 3 then leaves 5.
    setSetupShort(3, static_cast<int16_t>(0x7F01 | 8));
    EXPECT_EQ(lisp("(edfxsetvar \"10002\" 1)").status, RTNORM);
    EXPECT_EQ(item3(), 1 | 4 | 8);
    EXPECT_EQ(lisp("(edfxsetvar \"10003\" 0)").status, RTNORM);
    EXPECT_EQ(item3(), 1 | 4);

    // A flag takes no real value, and the refusal uses the unknown-name message instead of the
    // type-mismatch one.
    LispResult r = lisp("(edfxsetvar \"10002\" 1.0)");
    EXPECT_EQ(r.status, RTERROR);
    EXPECT_TRUE(saysNoVariable("10002"));
    EXPECT_EQ(item3(), 1 | 4);
}

TEST_F(ProgramVars, SetvarAddsALibraryFolderOnce)
{
    // The folder named is the user's own, kept in the user's registry (here the test's).
    const std::string registry = std::string(EDFX_TEST_SCRATCH) + "/setvar_libopt.reg";
    std::filesystem::remove(registry);
    // Must come before the first call, since adding a folder also writes to the user's registry.
    setRegistryFile(registry);
    EXPECT_EQ(lisp("(edfxsetvar \"$libopt$\" \"C:\\\\Lib\\\\Uno\")").status, RTNORM);
    // The same folder in other letter case is a duplicate: the call succeeds and the first
    // spelling stays.
    EXPECT_EQ(lisp("(edfxsetvar \"$LIBOPT$\" \"c:\\\\lib\\\\uno\")").status, RTNORM);
    // A value that is not a text adds nothing, yet the call still reports success.
    EXPECT_EQ(lisp("(edfxsetvar \"$LIBOPT$\" 3)").status, RTNORM);
    EDFX_LIBOBJOPT* lib = openLibObjOptObject();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->list(), std::vector<std::string>{"C:\\Lib\\Uno"});
    lib->close();
    EXPECT_EQ(userListedLibraryFolders(), std::vector<std::string>{"C:\\Lib\\Uno"});
    setRegistryFile("");
}

TEST_F(ProgramVars, SetvarOfAScaleFactorReportsFailure)
{
    // The factor may be given as an integer and reads back as a real; the index, by contrast, must
    // be an integer, as the 1.0 case below shows.
    EXPECT_EQ(lisp("(edfxsetvar \"SCALE$50\" 5 45)").status, RTNORM);
    EXPECT_EQ(lisp("(edfxgetvar \"SCALE$50\" 5)").real, 45.0);
    EXPECT_EQ(lisp("(edfxsetvar \"scale$50\" 1 2.5)").status, RTNORM);
    EXPECT_EQ(lisp("(edfxgetvar \"SCALE$50\" 1)").real, 2.5);

    const std::string message = "Fattore di scala inesistente, indice o valore non valido: "
                                "(edfxsetvar scale$<fscala> <0..9> <valore>)";
    for (const char* bad :
         {"(edfxsetvar \"SCALE$75\" 1 2.0)", "(edfxsetvar \"SCALE$50\" 10 2.0)", "(edfxsetvar \"SCALE$50\" 1)",
          "(edfxsetvar \"SCALE$50\" 1 \"2\")", "(edfxsetvar \"SCALE$50\" 1.0 2.0)"}) {
        session->clearOutput();
        LispResult r = lisp(bad);
        // Not stored, so not a success.
        EXPECT_EQ(r.status, RTERROR) << bad;
        EXPECT_NE(out().find(message), std::string::npos) << bad;
    }
    // Several of the refused calls aimed at index 1, so the earlier 2.5 proves that none of them
    // wrote.
    EXPECT_EQ(lisp("(edfxgetvar \"SCALE$50\" 1)").real, 2.5);
}

TEST_F(ProgramVars, SetvarRefusesMissingArguments)
{
    LispResult r = lisp("(edfxsetvar \"SQPAV\")");
    EXPECT_EQ(r.status, RTERROR);
    EXPECT_NE(out().find("La funzione non ha parametri sufficienti:(edfxsetvar <nome> <valore>) "
                         "oppure (edfxsetvar scale$<fscala> <0..9> <valore>)"),
              std::string::npos);
    r = lisp("(edfxsetvar 1 2)");
    EXPECT_EQ(r.status, RTERROR);
    EXPECT_NE(out().find("Il primo argomento deve essere una stringa:"), std::string::npos);
    r = lisp("(edfxsetvar \"NONESISTE\" 2)");
    EXPECT_EQ(r.status, RTERROR);
    EXPECT_TRUE(saysNoVariable("NONESISTE"));
}

TEST_F(ProgramVars, PrintScaleFactorConvertsPaperMillimetres)
{
    // Factor 1 of 1:50 is 3 mm on paper: 15 drawing units in centimetres.
    EXPECT_DOUBLE_EQ(getPrintScaleFactor(1), 15.0);
    EXPECT_DOUBLE_EQ(getPrintScaleFactor(4), 3.5 * 0.1 * 50);
    // Factor 5 comes back as its table holds it, without the paper conversion: below, at 1:100
    // with item 5 at 10, it is 80, the same value edfxgetvar gives.
    EXPECT_DOUBLE_EQ(getPrintScaleFactor(5), 40.0);
    setSetupReal(5, 10.0);
    setSetupShort(95, 100);
    // Item 5 multiplies the conversion and item 95 picks the scale: 3 * 0.1 * 10 * 100 = 300.
    EXPECT_DOUBLE_EQ(getPrintScaleFactor(1), 3 * 0.1 * 10 * 100);
    EXPECT_DOUBLE_EQ(getPrintScaleFactor(5), 80.0);
    EXPECT_EQ(getPrintScaleFactor(10), 0.0);
    EXPECT_EQ(getPrintScaleFactor(-1), 0.0);
    // There is no table for 1:75, so the result is 0, as for an index outside 0 to 9.
    setSetupShort(95, 75);
    EXPECT_EQ(getPrintScaleFactor(5), 0.0);
}

TEST_F(ProgramVars, CommandSetsAnItemTypedAtThePrompt)
{
    // The answers are consumed in prompt order, name and then value. Leading digits are enough for
    // an integer, so 12abc stores 12.
    session->feed({"ALLINMURO", "12abc"});
    cmdEDFXSETVAR();
    int16_t s = 0;
    getSetupShort(2, s);
    EXPECT_EQ(s, 12);
    EXPECT_NE(out().find("Nome della variabile:"), std::string::npos);
    EXPECT_NE(out().find("Nuovo valore per la variabile ALLINMURO <1>:"), std::string::npos);

    session->clearOutput();
    // With no leading digit the answer is refused and the 12 from the first run stays.
    session->feed({"ALLINMURO", "abc"});
    cmdEDFXSETVAR();
    getSetupShort(2, s);
    EXPECT_EQ(s, 12);
    EXPECT_NE(out().find("Valore <abc> non valido per variabile <ALLINMURO>:"), std::string::npos);
}

TEST_F(ProgramVars, CommandTakesTextsWholeAndKeepsOnEmptyAnswer)
{
    session->feed({"sfilearticoli", "Nome con spazi"});
    cmdEDFXSETVAR();
    std::string t;
    getSetupString(10, t);
    EXPECT_EQ(t, "Nome con spazi");

    // An empty answer keeps the current text, so the prompt cannot be used to blank a text item.
    session->feed({"SFILEARTICOLI", ""});
    cmdEDFXSETVAR();
    getSetupString(10, t);
    EXPECT_EQ(t, "Nome con spazi");

    session->feed({"DISCMURO", "75.25"});
    cmdEDFXSETVAR();
    double r = 0;
    getSetupReal(4, r);
    EXPECT_EQ(r, 75.25);

    // Flag names work at the prompt too: 10004 sets bit 4, which is 16.
    session->feed({"10004", "1"});
    cmdEDFXSETVAR();
    EXPECT_EQ(item3() & 16, 16);

    // A scale name ends at the lookup, as no factor index is asked.
    session->clearOutput();
    session->feed({"SCALE$50", "3"});
    cmdEDFXSETVAR();
    EXPECT_NE(out().find("Fattore di scala inesistente"), std::string::npos);
    EXPECT_EQ(out().find("Nuovo valore"), std::string::npos);
}

TEST_F(ProgramVars, CommandEndsOnCancel)
{
    // Cancelling at the value prompt leaves the item at its starting 60.
    session->feed({"DISCMURO", "*cancel*"});
    cmdEDFXSETVAR();
    double r = 0;
    getSetupReal(4, r);
    EXPECT_EQ(r, 60.0);
}

} // namespace
