/*
 * Checks the command table as data, then runs the handlers listed as unavailable. The first tests
 * pin the flag and subsystem counts, the name sets behind the flags and the rule that derives a
 * global name from a local one. The lookup test then requires both spellings to lead to the same
 * table entry. The last tests swap the host's output for a string, so they need no drawing and
 * compare the printed message exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "frame/command_table.h"
#include "frame/unavailable_commands.h"
#include "host/hostinput.h"

namespace {

// Returning a set makes the comparison independent of the table's order. The predicate is a plain
// function pointer, so only lambdas without captures can be passed.
std::set<std::string> localNamesWhere(bool (*pred)(const EdfxCommand&))
{
    std::set<std::string> out;
    for (const EdfxCommand& c : edfxCommandTable())
        if (pred(c)) out.insert(c.localName);
    return out;
}

// The host's command line collected in a string while it lives.
struct CapturedPrint {
    std::string text;
    CapturedPrint()
    {
        // The sink keeps a pointer to this object, so the object must stay where it was built
        // until the destructor removes the sink.
        gch::setOutputSink([this](std::string_view s) { text.append(s); });
        // Not at the start of a line, where the host drops a leading line end.
        gch::hostWrite("|");
        text.clear();
    }
    // Puts back no sink at all, not an earlier one, so two captures must not overlap.
    ~CapturedPrint() { gch::setOutputSink(nullptr); }
};

} // namespace

TEST(CommandTable, CountsByFlagAndBySubsystem)
{
    auto table = edfxCommandTable();
    ASSERT_EQ(table.size(), 207u);
    std::map<int32_t, int> byFlags;
    std::map<int, int> bySubsystem;
    for (const EdfxCommand& c : table) {
        ++byFlags[c.flags];
        ++bySubsystem[static_cast<int>(c.subsystem)];
    }
    // The flags are bits that combine: 6 is 2 and 4 together. Both maps must add up to the table's
    // size, so a new command changes the 207 and one count in each.
    EXPECT_EQ(byFlags, (std::map<int32_t, int>{{0, 164}, {1, 21}, {2, 7}, {4, 10}, {6, 5}}));
    EXPECT_EQ(
        bySubsystem,
        (std::map<int, int>{{1, 1}, {2, 20}, {3, 32}, {4, 25}, {5, 21}, {6, 6}, {7, 26}, {8, 44}, {9, 21}, {10, 11}}));
}

TEST(CommandTable, TransparentAndPickFirstCommands)
{
    EXPECT_EQ(localNamesWhere([](const EdfxCommand& c) { return c.flags == kEdfxCmdTransparent; }),
              (std::set<std::string>{"VXD",        "VSOLAI",    "VTETTI",    "EDFXSETVAR", "SNAPR",   "PFISSION",
                                     "PFISSIOFF",  "CLOGGETTO", "POVRAYD",   "POVRAYF",    "POVMAT",  "WRLOUT",
                                     "WRLMAT",     "PREFPOV",   "DEFMATPOV", "U3F",        "VSSOVRA", "MLMURI",
                                     "SREPTRIANG", "SETPFISSO", "DETRAIPOLI"}));
    // A bit test, unlike the equality used for the other two sets: it takes the 7 commands with
    // flag 2 and the 5 with flag 6, hence 12 names.
    EXPECT_EQ(localNamesWhere([](const EdfxCommand& c) { return (c.flags & kEdfxCmdUsePickSet) != 0; }),
              (std::set<std::string>{"EMURO", "SSOVRA", "PREFSSOVRA", "ECOP", "ECOPP", "EPROFZ", "ESCALA", "PSUPIANO",
                                     "LNMURO", "EPERP", "PROPOGGETTO", "CREAIFC"}));
    // Equality leaves out the 5 commands with flag 6, so 10 names remain.
    EXPECT_EQ(localNamesWhere([](const EdfxCommand& c) { return c.flags == kEdfxCmdRedraw; }),
              (std::set<std::string>{"DDMURO", "DDFMURO", "MODIFICA", "COPIAOGG", "OGGETTOSOST", "NLUNG", "RTLINEA",
                                     "RTPUNTI", "RPLINEA", "ROLINEA"}));
}

// A leading EDF becomes EDFX, a name already starting with EDFX stays, and anything else gets EDFX
// in front. EDF further inside, as in CMD_EDF_S, does not count.
TEST(CommandTable, GlobalNamesFollowTheNamingRule)
{
    struct Case {
        const char* local;
        const char* global;
    } cases[] = {
        {"MURO", "EDFXMURO"},    {"CMD_EDF_S", "EDFXCMD_EDF_S"}, {"T", "EDFXT"},
        {"EDFHELP", "EDFXHELP"}, {"EDFPREF", "EDFXPREF"},        {"EDFAUDIT", "EDFXAUDIT"},
        {"EDFINB", "EDFXINB"},   {"EDFINS", "EDFXINS"},          {"EDFRIQ", "EDFXRIQ"},
        {"EDFIMNU", "EDFXIMNU"}, {"EDFXSETVAR", "EDFXSETVAR"},   {"PSUPIANO", "EDFXPSUPIANO"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edfxGlobalCommandName(c.local), c.global);
        const EdfxCommand* cmd = edfxFindCommand(c.local);
        ASSERT_NE(cmd, nullptr) << c.local;
        EXPECT_STREQ(cmd->globalName, c.global);
    }
    int edfPrefixed = 0;
    for (const EdfxCommand& c : edfxCommandTable()) {
        EXPECT_EQ(edfxGlobalCommandName(c.localName), c.globalName);
        edfPrefixed += std::string(c.localName).starts_with("EDF");
    }
    EXPECT_EQ(edfPrefixed, 8); // the seven EDF* names and EDFXSETVAR
}

TEST(CommandTable, EveryNameReachesItsOwnCommandOnly)
{
    std::set<std::string> names;
    std::set<EdfxCommandHandler> handlers;
    for (const EdfxCommand& c : edfxCommandTable()) {
        ASSERT_NE(c.handler, nullptr) << c.localName;
        handlers.insert(c.handler);
        names.insert(c.globalName);
        if (std::string(c.globalName) != c.localName) names.insert(c.localName);
        EXPECT_EQ(edfxFindCommand(c.globalName), &c) << c.globalName;
        EXPECT_EQ(edfxFindCommand(c.localName), &c) << c.localName;
    }
    EXPECT_EQ(handlers.size(), 207u);
    // A name shared by two commands would collapse in the set and make the total fall short of
    // 413.
    EXPECT_EQ(names.size(), 207u + 206u); // EDFXSETVAR has one spelling

    EXPECT_EQ(edfxFindCommand("edfxhelp"), edfxFindCommand("EDFHELP"));
    EXPECT_EQ(edfxFindCommand("muro"), edfxFindCommand("EDFXMURO"));
    // Near misses of the naming rule: a doubled prefix, EDF widened where EDFX already stood, and
    // EDFX put before EDF.
    EXPECT_EQ(edfxFindCommand("EDFXEDFXSETVAR"), nullptr);
    EXPECT_EQ(edfxFindCommand("EDFXXSETVAR"), nullptr);
    EXPECT_EQ(edfxFindCommand("EDFXEDFHELP"), nullptr);
    EXPECT_EQ(edfxFindCommand(""), nullptr);
}

TEST(UnavailableCommands, EachListedHandlerReportsItsGlobalName)
{
    auto missing = edfxUnavailableCommands();
    std::set<std::string> seen;
    CapturedPrint capture;
    for (const char* local : missing) {
        ASSERT_TRUE(seen.insert(local).second) << "listed twice: " << local;
        const EdfxCommand* cmd = edfxFindCommand(local);
        ASSERT_NE(cmd, nullptr) << local << " is not in the command table";
        // The lookup also accepts global names and other letter case, so this holds the list to
        // the exact local spelling.
        ASSERT_STREQ(cmd->localName, local);
        capture.text.clear();
        cmd->handler();
        EXPECT_EQ(capture.text, std::string("\nComando ") + cmd->globalName + " non disponibile.");
    }
}

TEST(UnavailableCommands, PrintsOnTheHostCommandLine)
{
    CapturedPrint capture;
    edfxReportUnavailable("EDFXMURO");
    // A null name prints as empty text, which leaves two spaces in the message.
    edfxReportUnavailable(nullptr);
    EXPECT_EQ(capture.text, "\nComando EDFXMURO non disponibile.\nComando  non disponibile.");
    // The help command has its handler.
    for (const char* local : edfxUnavailableCommands()) EXPECT_STRNE(local, "EDFHELP");
}
