/*
 * Exercises the host's command machinery from inside the process: name lookup, prompts, lists sent
 * with gcedCommand, queued strings, hooks and LISP calls. The fixture registers small commands and
 * a reactor; both write to shared globals, so a test can compare the exact order of starts,
 * answers and ends. Input queued with feed plays the user, while items in a sent list answer
 * prompts without the user. A command whose list runs out stays pending until a later list or the
 * user completes it.
 */
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <vector>

#include "host_fixture.h"

namespace {

// The reactor and the command bodies append to this one log, which is what makes their relative
// order testable.
std::vector<std::string> gEvents;
// One entry for each completed TWOPTS, as "x,y x,y" in whole numbers; a cancelled or failed run
// leaves nothing here.
std::vector<std::string> gPoints;

// A host command that asks for two points, as host commands read their options.
double gAngle = -1;
// Passes the status of the prompt straight on as the command's result; the angle arrives in gAngle
// in radians.
int cmdAngle()
{
    double base[3] = {0, 0, 0};
    return gcedGetAngle(base, "\nAngle: ", &gAngle);
}

// Cancel is kept apart from other failures because the host reports them through different reactor
// calls, commandCancelled and commandFailed. The points are logged only after both prompts
// succeed.
int cmdTwoPoints()
{
    double a[3], b[3];
    int st = gcedGetPoint(nullptr, "\nFirst point: ", a);
    if (st != RTNORM) return st == RTCAN ? RTCAN : RTERROR;
    st = gcedGetPoint(a, "\nSecond point: ", b);
    if (st != RTNORM) return st == RTCAN ? RTCAN : RTERROR;
    gPoints.push_back(std::to_string(int(a[0])) + "," + std::to_string(int(a[1])) + " " + std::to_string(int(b[0])) +
                      "," + std::to_string(int(b[1])));
    return RTNORM;
}

// Writes each notification as a verb and the global command name, so a test can compare the whole
// sequence at once.
struct Recorder : OdEditorReactor {
    void commandWillStart(const char* n) override { gEvents.push_back(std::string("start ") + n); }
    void commandEnded(const char* n) override { gEvents.push_back(std::string("end ") + n); }
    void commandCancelled(const char* n) override { gEvents.push_back(std::string("cancel ") + n); }
    void commandFailed(const char* n) override { gEvents.push_back(std::string("fail ") + n); }
    void sysVarChanged(const char* n, bool) override
    {
        if (std::string(n) != "LASTPOINT") // every point answer moves it
            gEvents.push_back(std::string("var ") + n);
    }
};

// Taken while the command body is still running, since CMDNAMES changes again once the commands
// end.
std::string gCmdNamesSeen;
int gSendStatus = 0;

void cmdRiq()
{
    // A module command that leaves a host command open for the user to finish.
    double p[3] = {1, 2, 0};
    // Only the first of the two points is supplied, so TWOPTS is still open when this call
    // returns. The status says that the list was accepted, not that the command has finished.
    gSendStatus = gcedCommand(RTSTR, "_TWOPTS", RTPOINT, p, RTNONE);
    gCmdNamesSeen = gch::sysVarString("CMDNAMES");
}

// Logs the prompt's status instead of the point; success shows up in the tests as "ask 5100".
void cmdAsk()
{
    double p[3];
    gEvents.push_back("ask " + std::to_string(gcedGetPoint(nullptr, "\nPunto:", p)));
}

void cmdTransparent() { gEvents.push_back("transparent ran"); }

// Sets up the same two host commands and three module commands for each test. The command stack
// and the host registry outlive a test, so whatever is registered here is taken out again in
// TearDown.
class CommandTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        gEvents.clear();
        gPoints.clear();
        gch::registerHostCommand("TWOPTS", cmdTwoPoints);
        gch::registerHostCommand("ANG", cmdAngle);
        // addCommand refuses a name that is already taken, so leftovers of the group have to go
        // before the names are added again.
        odedRegCmds()->removeGroup("TEST");
        ASSERT_TRUE(odedRegCmds()->addCommand("TEST", "EDFXRIQ", "EDFRIQ", 0, cmdRiq));
        ASSERT_TRUE(odedRegCmds()->addCommand("TEST", "EDFXASK", "ASK", 0, cmdAsk));
        // The transparent flag is what lets VXD run inside another command's prompt; EDFXASK has
        // no such flag and is refused there.
        ASSERT_TRUE(odedRegCmds()->addCommand("TEST", "EDFXVXD", "VXD", kCmdTransparent, cmdTransparent));
        odedEditor()->addReactor(&rec);
    }
    void TearDown() override
    {
        // The reactor is a member of the fixture, so the editor must let go of its address before
        // the fixture is destroyed.
        odedEditor()->removeReactor(&rec);
        odedRegCmds()->removeGroup("TEST");
        gch::unregisterHostCommand("TWOPTS");
        gch::unregisterHostCommand("ANG");
        HostTest::TearDown();
    }
    Recorder rec;
};

} // namespace

TEST_F(CommandTest, StackLooksUpGlobalAndLocalNamesWithoutCase)
{
    OdEdCommandStack* s = odedRegCmds();
    // Names are unique across groups, and neither the other group nor the other case makes this
    // one free.
    EXPECT_FALSE(s->addCommand("OTHER", "edfxask", "X", 0, cmdAsk)); // name taken
    EXPECT_FALSE(s->addCommand("OTHER", "NEW", "ask", 0, cmdAsk));
    EXPECT_FALSE(s->addCommand("OTHER", "NEW", "NEW", 0, nullptr));
    ASSERT_NE(s->lookupCmd("edfrIQ"), nullptr);
    EXPECT_EQ(s->lookupCmd("edfriq")->globalName, "EDFXRIQ");
    // With true the lookup considers global names only, and EDFRIQ is a local one.
    EXPECT_EQ(s->lookupCmd("EDFRIQ", true), nullptr);
    EXPECT_EQ(s->removeGroup("test"), 3);
    EXPECT_EQ(s->lookupCmd("EDFXRIQ"), nullptr);
    // "_" takes global names only: the local name is not found that way.
    ASSERT_TRUE(s->addCommand("TEST", "EDFXASK", "ASK", 0, cmdAsk));
    feed({"1,1"});
    EXPECT_EQ(gch::executeCommandLine("_ASK"), RTERROR);
    EXPECT_NE(out.find("Unknown command \"ASK\""), std::string::npos);
    EXPECT_EQ(gch::executeCommandLine("_edfxask"), RTNORM);
}

TEST_F(CommandTest, CommandLoopRunsCommandsWithReactorCalls)
{
    // ASK takes "3,4". The first TWOPTS takes "0,0" and is cancelled at its second prompt; the
    // second run gets both points.
    feed({"ask", "3,4", "NOSUCH", "_TWOPTS", "0,0", "*cancel*", "twopts", "0,0", "5,5", ""});
    // The count is one higher than the three commands that start, so it is not a count of commands
    // run.
    EXPECT_EQ(gch::runCommandLoop(), 4);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start EDFXASK", "ask 5100", "end EDFXASK", "start TWOPTS",
                                                 "cancel TWOPTS", "start TWOPTS", "end TWOPTS"}));
    EXPECT_EQ(gPoints, (std::vector<std::string>{"0,0 5,5"}));
    EXPECT_NE(out.find("Command: ask\nPunto:3,4"), std::string::npos);
    EXPECT_NE(out.find("Unknown command \"NOSUCH\"."), std::string::npos);
    EXPECT_EQ(out.find("F1"), std::string::npos); // no key is named that does nothing
}

TEST_F(CommandTest, UndoGroupsNestAndAnUnbalancedEndFails)
{
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_BEGIN", RTNONE), RTNORM);
    // Abbreviated options count as the full word: this opens a second group inside the first, and
    // "_E" below closes one like "_END".
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_BE", RTNONE), RTNORM);
    EXPECT_EQ(gch::undoGroupDepth(), 2);
    // One list, two commands: REDRAW takes nothing, UNDO END closes the inner group.
    double from[3] = {0, 0, 0}, to[3] = {1, 1, 0};
    // A temporary vector gives REDRAW something to clear, so its effect can be seen.
    gcedGrDraw(from, to, 1, 0);
    EXPECT_EQ(gcedCommand(RTSTR, "_REDRAW", RTSTR, "_UNDO", RTSTR, "_END", RTNONE), RTNORM);
    EXPECT_TRUE(gch::tempVectors().empty());
    EXPECT_EQ(gch::undoGroupDepth(), 1);
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_E", RTNONE), RTNORM);
    // The depth is already 0 here: END fails and the depth does not go negative.
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_END", RTNONE), RTERROR);
    EXPECT_EQ(gch::undoGroupDepth(), 0);
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_MARK", RTNONE), RTNORM);
    // BACK uses up the mark set just before, which brings the count back to 0.
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_BACK", RTNONE), RTNORM);
    EXPECT_EQ(gch::undoMarkCount(), 0);
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSHORT, 3, RTNONE), RTNORM);
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), "fail UNDO"), gEvents.end());
    EXPECT_EQ(gcedCommand(RTSTR, "_NOSUCH", RTNONE), RTERROR);
    EXPECT_NE(out.find("Unknown command \"NOSUCH\""), std::string::npos);
    EXPECT_EQ(gcedCommand(RTREAL, 1.0, RTNONE), RTERROR); // a list must start with a name
    EXPECT_EQ(gcedCommand(77777, RTNONE), RTERROR);       // a type the host does not know
}

TEST_F(CommandTest, SentCommandWaitsForTheNextListAndCmdnamesShowsIt)
{
    // Without echo, an empty output shows that answers taken from a list leave no trace on the
    // command line.
    gch::setSysVarInt("CMDECHO", 0);
    double p1[3] = {1, 2, 0}, p2[3] = {3, 4, 0};
    EXPECT_EQ(gcedCommand(RTSTR, "_TWOPTS", RTPOINT, p1, RTNONE), RTNORM);
    EXPECT_TRUE(gch::hasPendingCommand());
    EXPECT_EQ(gch::sysVarString("CMDNAMES"), "TWOPTS");
    EXPECT_TRUE(gPoints.empty());
    // A list may begin with an answer only because a command is waiting for one; its second point
    // completes TWOPTS.
    EXPECT_EQ(gcedCommand(RTPOINT, p2, RTNONE), RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    EXPECT_EQ(gch::sysVarString("CMDNAMES"), "");
    EXPECT_EQ(gPoints, (std::vector<std::string>{"1,2 3,4"}));
    EXPECT_EQ(out, ""); // CMDECHO 0: answers from the list are not echoed

    // A pause leaves one prompt to the user; with CMDECHO 1 the command line shows it all.
    gch::setSysVarInt("CMDECHO", 1);
    feed({"7,8"});
    // The string is a single backslash, the pause sign: the first prompt takes "7,8" from the user
    // and the second goes back to the list.
    EXPECT_EQ(gcedCommand(RTSTR, "_TWOPTS", RTSTR, "\\", RT3DPOINT, p2, RTNONE), RTNORM);
    EXPECT_EQ(gPoints.back(), "7,8 3,4");
    // The typed answer appears as it was typed, while the point from the list is written out with
    // its z value.
    EXPECT_EQ(out, "Command: _TWOPTS\nFirst point: 7,8\nSecond point: 3,4,0");

    // An empty list cancels a waiting command.
    EXPECT_EQ(gcedCommand(RTSTR, "_TWOPTS", RTNONE), RTNORM);
    EXPECT_TRUE(gch::hasPendingCommand());
    EXPECT_EQ(gcedCommand(RTNONE), RTCAN);
    EXPECT_FALSE(gch::hasPendingCommand());
}

TEST_F(CommandTest, RejectedAnswerFailsTheSentCommand)
{
    // The text cannot be read as a point, so the prompt fails and TWOPTS returns RTERROR. The
    // command ends there instead of staying pending.
    EXPECT_EQ(gcedCommand(RTSTR, "_TWOPTS", RTSTR, "non un punto", RTNONE), RTERROR);
    EXPECT_FALSE(gch::hasPendingCommand());
    EXPECT_TRUE(gPoints.empty());
    EXPECT_EQ(gEvents.back(), "fail TWOPTS");
    // Answers through gcedCmd, as a list built in advance.
    double p[3] = {5, 6, 0};
    resbuf* list = odutBuildList(RTSTR, "_TWOPTS", RTPOINT, p, RTPOINT, p, RTNONE);
    EXPECT_EQ(gcedCmd(list), RTNORM);
    // gcedCmd only reads the list; releasing it remains the caller's job.
    odutRelRb(list);
    EXPECT_EQ(gPoints, (std::vector<std::string>{"5,6 5,6"}));
}

TEST_F(CommandTest, CommandLeftOpenByAModuleCommandIsFinishedByTheUser)
{
    gch::setSysVarInt("CMDECHO", 0);
    // "9,9" goes to the second prompt of TWOPTS, which EDFXRIQ left open.
    feed({"EDFRIQ", "9,9", ""});
    gch::runCommandLoop();
    EXPECT_EQ(gSendStatus, RTNORM);
    // The outer command comes first and the one it sent follows after an apostrophe.
    EXPECT_EQ(gCmdNamesSeen, "EDFXRIQ'TWOPTS");
    EXPECT_EQ(gPoints, (std::vector<std::string>{"1,2 9,9"}));
    // TWOPTS ends before EDFXRIQ does: the host finishes the open command before it reports the
    // end of the one that sent it. The variable change comes first because the test sets CMDECHO
    // before the loop.
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"var CMDECHO", "start EDFXRIQ", "start TWOPTS", "end TWOPTS", "end EDFXRIQ"}));
    EXPECT_NE(out.find("Second point: 9,9"), std::string::npos);
}

TEST_F(CommandTest, TransparentCommandsRunInsideAPrompt)
{
    // All three lines arrive at the point prompt of EDFXASK. VXD runs and the prompt resumes,
    // EDFXASK is refused, and "2,2" finally answers the prompt.
    feed({"'VXD", "'EDFXASK", "2,2"});
    EXPECT_EQ(gch::executeCommandLine("EDFXASK"), RTNORM);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start EDFXASK", "start EDFXVXD", "transparent ran", "end EDFXVXD",
                                                 "ask 5100", "end EDFXASK"}));
    EXPECT_NE(out.find("** That command may not be invoked transparently **"), std::string::npos);
    EXPECT_NE(out.find("Resuming command."), std::string::npos);
}

TEST_F(CommandTest, StringsSentToTheDocumentRunAfterTheCommand)
{
    GcApDocument* doc = gcDocManager->curDocument();
    EXPECT_EQ(gcDocManager->sendStringToExecute(doc, "_REDRAW\n"), 0);
    // Each newline ends one line of input, so a single string can carry a command and its answers.
    // Sending only queues the text; it runs in order in runPendingStrings.
    EXPECT_EQ(gcDocManager->sendStringToExecute(doc, "_TWOPTS\n1,1\n2,2\n"), 0);
    EXPECT_NE(gcDocManager->sendStringToExecute(nullptr, "_REDRAW\n"), 0);
    gch::runPendingStrings();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start REDRAW", "end REDRAW", "start TWOPTS", "end TWOPTS"}));
    EXPECT_EQ(gPoints, (std::vector<std::string>{"1,1 2,2"}));
}

TEST_F(CommandTest, CuiloadRecordsTheMenuGroup)
{
    namespace fs = std::filesystem;
    std::string dir = std::string(EDFX_TEST_SCRATCH) + "/support";
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // CUILOAD looks for it.
    std::ofstream(dir + "/edifex.cuix") << "menu";
    // Lets the bare file name be found; the path is host-wide and is therefore reset at the end of
    // the test.
    gchSetSupportPath(dir);
    gch::setSysVarInt("FILEDIA", 0);
    EXPECT_FALSE(gcedIsMenuGroupLoaded("EDIFEX"));
    EXPECT_EQ(gcedCommand(RTSTR, "_CUILOAD", RTSTR, "EDIFEX.CUIX", RTNONE), RTNORM);
    // The file holds nothing but the word "menu", so the group name comes from the file name, and
    // it is matched without case.
    EXPECT_TRUE(gcedIsMenuGroupLoaded("edifex"));
    EXPECT_EQ(gcedCommand(RTSTR, "_CUILOAD", RTSTR, "MISSING.CUIX", RTNONE), RTERROR);
    EXPECT_FALSE(gcedIsMenuGroupLoaded("MISSING"));
    EXPECT_EQ(gcedCommand(RTSTR, "_ZOOM", RTSTR, "_E", RTNONE), RTNORM);
    EXPECT_EQ(gcedCommand(RTSTR, "_MSLIDE", RTSTR, "/tmp/A______A", RTNONE), RTNORM);
    EXPECT_EQ(gcedCommand(RTSTR, "_REGEN", RTNONE), RTNORM);
    gchSetSupportPath("");
}

namespace {
std::vector<int> gHookFlags;
void hookStart(int flags) { gHookFlags.push_back(flags); }
// Maps the end call to a negative number so that it differs from the start call even for flags of
// 0, which would give 0 and then -1.
void hookEnd(int flags) { gHookFlags.push_back(-flags - 1); }
} // namespace

TEST_F(CommandTest, PickfirstHooksSeeTheCommandFlags)
{
    ASSERT_TRUE(odedRegCmds()->addCommand("TEST", "EDFXEMURO", "EMURO", kCmdUsePickSet, cmdTransparent));
    gch::PickfirstHooks h;
    h.commandStarting = hookStart;
    h.commandEnded = hookEnd;
    gch::setPickfirstHooks(h);
    gch::executeCommandLine("EMURO");
    // The hooks are host-wide, so an empty set replaces them before the next command can call
    // them.
    gch::setPickfirstHooks(gch::PickfirstHooks());
    EXPECT_EQ(gHookFlags, (std::vector<int>{kCmdUsePickSet, -kCmdUsePickSet - 1}));
}

// ---- LISP -----------------------------------------------------------------------------------------

namespace {
std::string gArgsSeen;
// Starts at a value that differs from the codes 0 to 2 and from the -1 that gcedGetFunCode returns
// outside a call.
int gCodeSeen = -2;
// Answers according to the function code: 0 returns twice the second argument as a real, or -1 if
// it is not a short; 1 returns a string with quotes in it; 2 returns a list. The argument list
// belongs to this function, which releases it after the last use.
int lispDispatch(int msg, void*)
{
    if (msg != 5) return 0;
    gCodeSeen = gcedGetFunCode();
    resbuf* args = gcedGetArgs();
    gArgsSeen.clear();
    for (resbuf* p = args; p; p = p->rbnext) gArgsSeen += std::to_string(p->restype) + " ";
    if (gCodeSeen == 0) {
        gcedRetReal(args && args->rbnext && args->rbnext->restype == RTSHORT ? args->rbnext->resval.rint * 2.0 : -1);
    } else if (gCodeSeen == 1) {
        gcedRetStr("valore \"citato\"");
    } else if (gCodeSeen == 2) {
        double p[3] = {1, 2, 3};
        resbuf* l = odutBuildList(RTSHORT, 1, RT3DPOINT, p, RTSTR, "x", RTNONE);
        gcedRetList(l);
        odutRelRb(l);
    }
    odutRelRb(args);
    return 0;
}
} // namespace

TEST_F(CommandTest, LispCallsReachTheDispatcherWithTheirArguments)
{
    gchSetLispDispatcher(lispDispatch);
    // The codes given here select the branches in lispDispatch.
    ASSERT_EQ(gcedDefun("edfxsetvar", 0), RTNORM);
    ASSERT_EQ(gcedDefun("edfxgetvar", 1), RTNORM);
    ASSERT_EQ(gcedDefun("lista", 2), RTNORM);
    EXPECT_EQ(gcedDefun("bad name", 3), RTERROR);
    resbuf* res = nullptr;
    ASSERT_EQ(gchEvalLisp("(EDFXSETVAR \"SQPAV\" 150 2.5 '(1 2) (1 2 3) (\"a\" 1) nil T)", &res), RTNORM);
    EXPECT_EQ(gCodeSeen, 0);
    // In order: string, short, real, a list of two numbers as a 2D point, one of three as a 3D
    // point, then the mixed list as begin, string, short, end, and finally nil and T.
    EXPECT_EQ(gArgsSeen, "5005 5003 5001 5002 5009 5016 5005 5003 5017 5019 5021 ");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->restype, RTREAL);
    // The second argument, 150, doubled by the dispatcher.
    EXPECT_EQ(res->resval.rreal, 300);
    odutRelRb(res);
    EXPECT_EQ(out, "300.0");
    out.clear();
    // One line each for a string result, a list result, an undefined function and an expression
    // that is never closed.
    feed({"(edfxgetvar \"X\")", "(lista)", "(nessuna 1)", "(edfxgetvar \"aperta"});
    gch::runCommandLoop();
    EXPECT_NE(out.find("\"valore \\\"citato\\\"\""), std::string::npos);
    EXPECT_NE(out.find("(1 (1.0 2.0 3.0) \"x\")"), std::string::npos);
    EXPECT_NE(out.find("; error: no function definition: NESSUNA"), std::string::npos);
    EXPECT_NE(out.find("; error: malformed"), std::string::npos);
    EXPECT_EQ(gcedGetFunCode(), -1);
    // The code has to match the one given at definition; otherwise the function stays defined, as
    // the next call shows.
    EXPECT_EQ(gcedUndef("edfxsetvar", 1), RTERROR); // wrong code
    EXPECT_EQ(gcedUndef("edfxsetvar", 0), RTNORM);
    EXPECT_EQ(gchEvalLisp("(edfxsetvar 1)"), RTERROR);
    std::string deep = "(edfxgetvar " + std::string(100000, '(') + std::string(100000, ')') + ")";
    EXPECT_EQ(gchEvalLisp(deep.c_str()), RTERROR); // refused, not a stack overflow
    EXPECT_NE(out.find("nested too deeply"), std::string::npos);
    gcedUndef("edfxgetvar", 1);
    gcedUndef("lista", 2);
    // The dispatcher is host-wide state that TearDown does not reset.
    gchSetLispDispatcher(nullptr);
}

namespace {
void cmdQueuesRedraw()
{
    // As the context menu does: the redraw runs once this command has ended.
    gcDocManager->sendStringToExecute(gcDocManager->curDocument(), "_REDRAW\n", true, false, false);
    gEvents.push_back("queued");
}
} // namespace

TEST_F(CommandTest, StringSentDuringACommandWaitsForItsEnd)
{
    ASSERT_TRUE(odedRegCmds()->addCommand("TEST", "EDFXMENU", "MENU", 0, cmdQueuesRedraw));
    // "ASK" is already waiting as input when MENU queues its string, yet the queued REDRAW runs
    // first, right after MENU has ended.
    feed({"MENU", "ASK", "1,1"});
    gch::runCommandLoop();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start EDFXMENU", "queued", "end EDFXMENU", "start REDRAW",
                                                 "end REDRAW", "start EDFXASK", "ask 5100", "end EDFXASK"}));
    EXPECT_EQ(out.find("_REDRAW"), std::string::npos); // sent without echo
}

TEST_F(CommandTest, NumbersOfAListAreAnglesInAunits)
{
    // AUNITS 3 means radians, so the number passes through unchanged; with 0 the same kind of item
    // is read as degrees and 90 becomes pi/2.
    gch::setSysVarInt("AUNITS", 3);
    const double a = 1.2345678901234567;
    EXPECT_EQ(gcedCommand(RTSTR, "_ANG", RTREAL, a, RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(gAngle, a); // no precision lost on the way
    gch::setSysVarInt("AUNITS", 0);
    EXPECT_EQ(gcedCommand(RTSTR, "_ANG", RTSHORT, 90, RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(gAngle, 3.14159265358979323846 / 2);
    // An RTANG item is in radians whatever AUNITS says, so 0.5 stays 0.5 although the unit is
    // still degrees.
    EXPECT_EQ(gcedCommand(RTSTR, "_ANG", RTANG, 0.5, RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(gAngle, 0.5);
}

namespace {
// The exception must not leave the host: the caller sees RTERROR and the reactor a failed command.
int cmdThrows() { throw std::runtime_error("guasto"); }
// A host command that sends another one and answers part of it itself.
int cmdOuter()
{
    double p[3] = {4, 4, 0};
    // Returns normally with TWOPTS still waiting for its second point.
    int st = gcedCommand(RTSTR, "_TWOPTS", RTPOINT, p, RTNONE);
    gCmdNamesSeen = gch::sysVarString("CMDNAMES");
    return st;
}
} // namespace

TEST_F(CommandTest, NestedSentCommandsAndFailingHostCommands)
{
    gch::registerHostCommand("THROWS", cmdThrows);
    gch::registerHostCommand("OUTER", cmdOuter);
    EXPECT_EQ(gcedCommand(RTSTR, "THROWS", RTNONE), RTERROR);
    EXPECT_EQ(gEvents.back(), "fail THROWS");
    EXPECT_FALSE(gch::isCommandActive());
    // OUTER runs on its own stack and leaves TWOPTS waiting inside it; when OUTER's handler
    // returns, the user answers the second point.
    gch::setSysVarInt("CMDECHO", 0);
    // Drops the events of THROWS and of the CMDECHO change, so the comparison below starts with
    // OUTER.
    gEvents.clear();
    feed({"6,6"});
    EXPECT_EQ(gcedCommand(RTSTR, "_OUTER", RTNONE), RTNORM);
    EXPECT_EQ(gCmdNamesSeen, "OUTER'TWOPTS");
    EXPECT_EQ(gPoints, (std::vector<std::string>{"4,4 6,6"}));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start OUTER", "start TWOPTS", "end TWOPTS", "end OUTER"}));
    // A registered command sent in a list runs as well, with its answers from the list.
    gEvents.clear();
    double p[3] = {1, 1, 0};
    EXPECT_EQ(gcedCommand(RTSTR, "EDFXASK", RTPOINT, p, RTNONE), RTNORM);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start EDFXASK", "ask 5100", "end EDFXASK"}));
    // The fixture only unregisters its own two host commands, so these have to be removed here.
    gch::unregisterHostCommand("THROWS");
    gch::unregisterHostCommand("OUTER");
}
