// U, UNDO and REDO: the working drawing's undo history, one step per command or UNDO group.
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/textutil.h"

namespace gch::detail {
// These work without a database: cmdUndo and undoBack below call them whether or not there is a
// history, and then the matching history method if there is one.
void undoBegin();
bool undoEnd();
void undoMark();
bool undoBack();
} // namespace gch::detail

using gch::HostInput;

namespace {

const char* const kDisabled = "\nUNDO has been disabled. Use UNDO Control All to turn it on.";

// Null when no database is working; callers must test it before use. The pointer belongs to the
// database, so it is fetched anew for each command.
OdDbUndoHistory* history()
{
    OdDbDatabase* db = gchWorkingDatabase();
    return db ? &db->undoHistory() : nullptr;
}

// False when there is no history at all, so a missing database is not reported as disabled undo
// and callers still have to check h.
bool disabled(const OdDbUndoHistory* h) { return h && h->control() == OdDbUndoHistory::kControlNone; }

// The names of the steps undone or redone, on one line.
void writeSteps(const std::vector<std::string>& names)
{
    if (names.empty()) return;
    std::string line = "\n";
    for (size_t i = 0; i < names.size(); ++i) line += (i ? " " : "") + names[i];
    gch::hostWrite(line);
}

// Shared by U and by UNDO with a number or Enter. When the history reports fewer steps than asked,
// say 3 of 5, the three names are written, then the message, and the result is still RTNORM.
int undoSteps(int n)
{
    OdDbUndoHistory* h = history();
    if (disabled(h)) {
        gch::hostWrite(kDisabled);
        return RTERROR;
    }
    std::vector<std::string> names;
    int done = h ? h->undo(n, &names) : 0;
    writeSteps(names);
    if (done < n) gch::hostWrite("\nEverything has been undone");
    return RTNORM;
}

// One answer that is a keyword of the list, a number, or Enter. kind: 0 keyword, 1 number,
// 2 Enter; returns RTNORM or RTCAN.
int optionOrNumber(const char* prompt, const char* keywords, std::string& keyword, double& number, int& kind)
{
    auto kws = gch::parseKeywordList(keywords);
    for (;;) {
        HostInput in = gch::nextInput(prompt);
        // The end of the input counts as a cancel; asking again would get no answer and the loop
        // would not finish.
        if (in.kind == HostInput::kCancel || in.kind == HostInput::kEnd) return RTCAN;
        if (in.kind == HostInput::kEnter) {
            kind = 2;
            return RTNORM;
        }
        if (in.kind == HostInput::kReal || in.kind == HostInput::kInt) {
            // Whole numbers are widened to double here; cmdUndo does the range check for both
            // kinds.
            number = in.kind == HostInput::kReal ? in.real : static_cast<double>(in.ival);
            kind = 1;
            return RTNORM;
        }
        if (in.kind == HostInput::kText) {
            // Keywords are tried before numbers, so text that could be read as both is taken as
            // the keyword.
            if (gch::matchKeyword(kws, in.text, keyword)) {
                kind = 0;
                return RTNORM;
            }
            if (gch::parseReal(in.text, number)) {
                kind = 1;
                return RTNORM;
            }
        }
        gch::hostWrite("\nInvalid option keyword.");
        // True gives up as if cancelled; false goes round the loop and asks the same question
        // again.
        if (gch::rejectListAnswer(in)) return RTCAN;
    }
}

int undoBack(OdDbUndoHistory* h)
{
    if (disabled(h)) {
        gch::hostWrite(kDisabled);
        return RTERROR;
    }
    // Without a mark, going back would undo the whole history, so the user confirms first. Enter
    // counts as Yes; No leaves before either side has changed. The host's own mark count is
    // consulted when there is no history.
    if (h ? h->markCount() == 0 : gch::undoMarkCount() == 0) {
        gcedInitGet(0, "Yes No");
        std::string yn;
        int s = gcedGetKword("\nThis will undo everything. OK? <Y>: ", yn);
        if (s == RTCAN) return RTCAN;
        if (s == RTNORM && yn == "No") return RTNORM;
    }
    gch::detail::undoBack();
    std::vector<std::string> names;
    bool found = h && h->undoBack(&names);
    writeSteps(names);
    gch::hostWrite(found ? "\nMark encountered" : "\nEverything has been undone");
    return RTNORM;
}

int undoControl(OdDbUndoHistory* h)
{
    gcedInitGet(0, "All None One Combine Layer");
    std::string sub;
    int s = gcedGetKword("\nEnter an UNDO control option [All/None/One/Combine/Layer] <All>: ", sub);
    if (s == RTCAN) return RTCAN;
    if (s == RTNONE || sub.empty()) sub = "All";
    if (h) {
        if (sub == "All") h->setControl(OdDbUndoHistory::kControlAll);
        if (sub == "None") h->setControl(OdDbUndoHistory::kControlNone);
        if (sub == "One") h->setControl(OdDbUndoHistory::kControlOne);
    }
    return RTNORM;
}

int cmdUndo()
{
    std::string kw;
    double n = 1;
    int kind = 0;
    int st = optionOrNumber("\nEnter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: ",
                            "Auto Control BEgin End Mark Back", kw, n, kind);
    if (st != RTNORM) return st;
    OdDbUndoHistory* h = history();
    if (kind != 0) {
        // Refuses 0 and negatives, fractions (2.5 differs from its truncated value 2) and anything
        // above 1e9, which keeps the later cast to int in range.
        if (kind == 1 && (n < 1 || n != static_cast<double>(static_cast<long>(n)) || n > 1e9)) {
            gch::hostWrite("\nRequires a positive integer.");
            return RTERROR;
        }
        return undoSteps(kind == 2 ? 1 : static_cast<int>(n));
    }
    // The comparisons from here on are exact, so they rely on kw being spelt as in the list,
    // "BEgin" with its two capitals included.
    if (kw == "BEgin") {
        gch::detail::undoBegin();
        if (h) h->beginGroup();
        return RTNORM;
    }
    if (kw == "End") {
        // Goes first because its result tells whether a group is open; on false the history's
        // endGroup is not called.
        if (!gch::detail::undoEnd()) {
            gch::hostWrite("\nNo UNDO group is open.");
            return RTERROR;
        }
        if (h) h->endGroup();
        return RTNORM;
    }
    if (kw == "Mark") {
        if (disabled(h)) {
            gch::hostWrite(kDisabled);
            return RTERROR;
        }
        gch::detail::undoMark();
        if (h) h->mark();
        return RTNORM;
    }
    if (kw == "Back") return undoBack(h);
    if (kw == "Auto") {
        std::string sub;
        gcedInitGet(0, "ON OFF");
        int s = gcedGetKword("\nEnter UNDO Auto mode [ON/OFF] <On>: ", sub);
        return s == RTCAN ? RTCAN : RTNORM;
    }
    // What remains is Control. It is reached without a disabled check, since this is the way to
    // turn undo on again.
    return undoControl(h);
}

int cmdU() { return undoSteps(1); }

int cmdRedo()
{
    OdDbUndoHistory* h = history();
    if (disabled(h)) {
        gch::hostWrite(kDisabled);
        return RTERROR;
    }
    std::vector<std::string> names;
    if (!h || !h->redo(&names)) {
        gch::hostWrite("\nNothing to redo.");
        return RTNORM;
    }
    writeSteps(names);
    return RTNORM;
}

// Each command opens a step on the database that is working when it starts (and keeps that
// database alive until it ends), a step even when it changes nothing; U, UNDO and REDO change
// the history rather than adding to it.
struct Frame {
    OdDbDatabasePtr db;
    // True when beginCommand was called on db, so an endCommand or abandonOpenSteps is still owed
    // to it.
    bool began = false;
};
// A stack with the innermost running command at the back. The function-local static is built on
// first use, so it does not depend on the order of static initialisation.
std::vector<Frame>& frames()
{
    static std::vector<Frame> f;
    return f;
}

bool changesHistory(const std::string& name) { return name == "U" || name == "UNDO" || name == "REDO"; }
// Saving or leaving writes the drawing out and changes nothing in it: U after a save undoes the
// command before it.
bool onlyWritesOut(const std::string& name)
{
    return name == "SAVE" || name == "SAVEAS" || name == "QSAVE" || name == "QUIT" || name == "EXIT";
}

void commandStarting(const char* name, bool command)
{
    // A null name becomes empty. Prefix characters are then stripped so the exact comparisons
    // above match: "_.undo" turns into "_.UNDO" and then "UNDO".
    std::string n = gch::upperCase(name ? name : "");
    while (!n.empty() && (n[0] == '_' || n[0] == '.' || n[0] == '\'')) n.erase(0, 1);
    Frame f;
    f.db = gchWorkingDatabase();
    f.began = f.db && !changesHistory(n);
    // A save or exit still opens a step, with the flag false, so that commandEnded can close it
    // like the others.
    if (f.began) f.db->undoHistory().beginCommand(n, command && !onlyWritesOut(n));
    // Pushed even when no step began; otherwise the end of U or UNDO would pop the frame of an
    // outer command.
    frames().push_back(std::move(f));
}

void commandEnded()
{
    // After abandonCommands has cleared the stack, an end that still arrives finds nothing to
    // close.
    if (frames().empty()) return;
    Frame f = std::move(frames().back());
    frames().pop_back();
    if (f.began) f.db->undoHistory().endCommand();
}

void abandonCommands()
{
    // Frames may belong to different databases, so each one's history is told. Nested commands on
    // one database make the call repeat on the same history.
    for (Frame& f : frames())
        if (f.began) f.db->undoHistory().abandonOpenSteps();
    frames().clear();
    // The working database may have no frame on the stack, so it is handled separately.
    if (OdDbUndoHistory* h = history()) h->abandonOpenSteps();
}

struct Installer {
    Installer()
    {
        gch::registerHostCommand("UNDO", cmdUndo);
        gch::registerHostCommand("U", cmdU);
        gch::registerHostCommand("REDO", cmdRedo);
        gch::setCommandUndoHooks({commandStarting, commandEnded, abandonCommands});
    }
};
const Installer gInstaller;

} // namespace
