#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "frame/command_table.h"
#include "frame/unavailable_commands.h"

namespace {

std::set<std::string> localNamesWhere(bool (*pred)(const EdfxCommand&))
{
    std::set<std::string> out;
    for (const EdfxCommand& c : edfxCommandTable())
        if (pred(c)) out.insert(c.localName);
    return out;
}

std::string gCaptured;

int capturePrint(const char* format, std::va_list args)
{
    char buf[512];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    gCaptured += buf;
    return n;
}

// Routes the module's printing into gCaptured for the life of the object.
struct CapturedPrint {
    EdfxPrintFn saved = edfxPrintHook;
    CapturedPrint()
    {
        gCaptured.clear();
        edfxPrintHook = &capturePrint;
    }
    ~CapturedPrint() { edfxPrintHook = saved; }
};

}  // namespace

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
    EXPECT_EQ(byFlags, (std::map<int32_t, int>{{0, 164}, {1, 21}, {2, 7}, {4, 10}, {6, 5}}));
    EXPECT_EQ(bySubsystem, (std::map<int, int>{{1, 1}, {2, 20}, {3, 32}, {4, 25}, {5, 21},
                                               {6, 6}, {7, 26}, {8, 44}, {9, 21}, {10, 11}}));
}

TEST(CommandTable, TransparentAndPickFirstCommands)
{
    EXPECT_EQ(localNamesWhere([](const EdfxCommand& c) { return c.flags == kEdfxCmdTransparent; }),
              (std::set<std::string>{"VXD", "VSOLAI", "VTETTI", "EDFXSETVAR", "SNAPR", "PFISSION",
                                     "PFISSIOFF", "CLOGGETTO", "POVRAYD", "POVRAYF", "POVMAT",
                                     "WRLOUT", "WRLMAT", "PREFPOV", "DEFMATPOV", "U3F", "VSSOVRA",
                                     "MLMURI", "SREPTRIANG", "SETPFISSO", "DETRAIPOLI"}));
    EXPECT_EQ(localNamesWhere([](const EdfxCommand& c) { return (c.flags & kEdfxCmdUsePickSet) != 0; }),
              (std::set<std::string>{"EMURO", "SSOVRA", "PREFSSOVRA", "ECOP", "ECOPP", "EPROFZ",
                                     "ESCALA", "PSUPIANO", "LNMURO", "EPERP", "PROPOGGETTO",
                                     "CREAIFC"}));
    EXPECT_EQ(localNamesWhere([](const EdfxCommand& c) { return c.flags == kEdfxCmdRedraw; }),
              (std::set<std::string>{"DDMURO", "DDFMURO", "MODIFICA", "COPIAOGG", "OGGETTOSOST",
                                     "NLUNG", "RTLINEA", "RTPUNTI", "RPLINEA", "ROLINEA"}));
}

TEST(CommandTable, GlobalNamesFollowTheNamingRule)
{
    struct Case {
        const char* local;
        const char* global;
    } cases[] = {
        {"MURO", "EDFXMURO"},         {"CMD_EDF_S", "EDFXCMD_EDF_S"}, {"T", "EDFXT"},
        {"EDFHELP", "EDFXHELP"},      {"EDFPREF", "EDFXPREF"},        {"EDFAUDIT", "EDFXAUDIT"},
        {"EDFINB", "EDFXINB"},        {"EDFINS", "EDFXINS"},          {"EDFRIQ", "EDFXRIQ"},
        {"EDFIMNU", "EDFXIMNU"},      {"EDFXSETVAR", "EDFXSETVAR"},   {"PSUPIANO", "EDFXPSUPIANO"},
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
    EXPECT_EQ(edfPrefixed, 8);  // the seven EDF* names and EDFXSETVAR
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
    EXPECT_EQ(names.size(), 207u + 206u);  // EDFXSETVAR has one spelling

    EXPECT_EQ(edfxFindCommand("edfxhelp"), edfxFindCommand("EDFHELP"));
    EXPECT_EQ(edfxFindCommand("muro"), edfxFindCommand("EDFXMURO"));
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
        ASSERT_STREQ(cmd->localName, local);
        gCaptured.clear();
        cmd->handler();
        EXPECT_EQ(gCaptured, std::string("\nComando ") + cmd->globalName + " non disponibile.");
    }
}

TEST(UnavailableCommands, PrintsToStandardOutputByDefault)
{
    EXPECT_EQ(edfxPrintHook, &std::vprintf);
    testing::internal::CaptureStdout();
    edfxReportUnavailable("EDFXHELP");
    edfxReportUnavailable(nullptr);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nComando EDFXHELP non disponibile.\nComando  non disponibile.");
}
