// The command stack, the command loop and command lists.
//
// A command sent with gcedCommand/gcedCmd runs on a stack of its own (a coroutine), so that it
// can wait for answers: when its list is used up while it still asks, it is suspended and the
// sender goes on; the sender's next command list answers its prompts, and when the sender's own
// command ends the user (the input source) answers the rest. Everything stays on one thread.
#include "host/commands.h"

#include <ucontext.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>

#include "host/cmdcontext.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"
#include "host/textutil.h"
#include "ui/uidriver.h"

namespace gch::detail {
// Turns typed lines, queued strings and command lists into running commands. A name goes through
// resolve, which looks in the registered command stack and then in the host table, and runResolved
// brackets the handler with hooks and reactor events and settles its final status. Command lists
// take the longer path through sendInputs, which gives the command a context with its own stack
// and answer queue, and control passes between sender and command with resume and yieldToSender.
// The shared state is gCurrent, the context now executing, and gAllRunning, the running commands
// across the contexts; both hold borrowed pointers, so contexts and running records must be
// unlinked before they go away.
void pushFeedLines(const std::vector<std::string>& lines, bool echo);
bool feedEmpty();
void clearFeed();
void registerBuiltinCommands();
} // namespace gch::detail

// ---- the command stack -------------------------------------------------------------------------

bool OdEdCommandStack::addCommand(const char* group, const char* globalName, const char* localName, int flags,
                                  OdEdCommandFunction handler, void*, int, void*)
{
    if (!group || !globalName || !*globalName || !handler) return false;
    std::string g = gch::trim(globalName);
    std::string l = localName && *localName ? gch::trim(localName) : g;
    if (g.empty() || l.empty()) return false;
    for (const auto& c : cmds_) {
        // The names are compared crosswise as well, and across groups. If a command has the global
        // name LINE, another with the local name LINE is refused, because lookupCmd tries global
        // names first and would not reach it.
        if (gch::equalsNoCase(c.globalName, g) || gch::equalsNoCase(c.localName, l) ||
            gch::equalsNoCase(c.globalName, l) || gch::equalsNoCase(c.localName, g))
            return false;
    }
    cmds_.push_back(OdEdCommandEntry{group, g, l, flags, handler});
    return true;
}

bool OdEdCommandStack::setAvailable(const char* group, const char* globalName, bool available)
{
    if (!group || !globalName) return false;
    for (auto& c : cmds_)
        if (gch::equalsNoCase(c.group, group) && gch::equalsNoCase(c.globalName, gch::trim(globalName))) {
            // The entry stays in the table and can still be started; runResolved turns its normal
            // end into a failure while this is false.
            c.available = available;
            return true;
        }
    return false;
}

int OdEdCommandStack::removeGroup(const char* group)
{
    if (!group) return 0;
    auto n = cmds_.size();
    std::erase_if(cmds_, [&](const OdEdCommandEntry& c) { return gch::equalsNoCase(c.group, group); });
    return static_cast<int>(n - cmds_.size());
}

bool OdEdCommandStack::removeCmd(const char* group, const char* globalName)
{
    if (!group || !globalName) return false;
    auto n = cmds_.size();
    std::erase_if(cmds_, [&](const OdEdCommandEntry& c) {
        return gch::equalsNoCase(c.group, group) && gch::equalsNoCase(c.globalName, globalName);
    });
    return n != cmds_.size();
}

const OdEdCommandEntry* OdEdCommandStack::lookupCmd(std::string_view name, bool globalOnly) const
{
    // Global names of the whole table are tried before local ones, so a global match wins whatever
    // the order of registration.
    for (const auto& c : cmds_)
        if (gch::equalsNoCase(c.globalName, name)) return &c;
    if (!globalOnly)
        for (const auto& c : cmds_)
            if (gch::equalsNoCase(c.localName, name)) return &c;
    return nullptr;
}

OdEdCommandStack* odedRegCmds()
{
    static OdEdCommandStack stack;
    return &stack;
}

namespace gch {

namespace {

struct HostCmd {
    std::string name;
    HostCommandFunction fn;
    int flags;
};

// The host command table, filled with the built-in commands on first use.
std::map<std::string, HostCmd>& hostCmds()
{
    static std::map<std::string, HostCmd> m;
    static bool builtins = false;
    if (!builtins) {
        // Set before registering, because registerHostCommand calls hostCmds again; with the flag
        // still false that would recurse without end.
        builtins = true;
        detail::registerBuiltinCommands();
    }
    return m;
}

// What a command name resolves to.
struct Resolved {
    std::string name;      // the global name, as CMDNAMES and the reactors show it
    std::string localName; // the name the user knows it by, as the undo steps show it
    int flags = 0;
    bool available = true;
    OdEdCommandFunction handler = nullptr;
    HostCommandFunction hostFn = nullptr;
    bool valid() const { return handler || hostFn; }
};

Resolved resolve(std::string_view typed)
{
    std::string t = trim(typed);
    bool globalOnly = false, hostOnly = false;
    // Prefixes may be combined in any order. "'_.zoom" sets both flags and leaves "zoom"; the dot
    // skips registered commands, so a host command hidden by a registered one of the same name can
    // still be reached.
    while (!t.empty() && (t[0] == '_' || t[0] == '.' || t[0] == '\'')) {
        if (t[0] == '_')
            globalOnly = true;
        else if (t[0] == '.')
            hostOnly = true;
        t.erase(0, 1);
    }
    Resolved r;
    // A line of prefixes alone gives an invalid result, which callers must test with valid().
    if (t.empty()) return r;
    if (!hostOnly) {
        if (const OdEdCommandEntry* e = odedRegCmds()->lookupCmd(t, globalOnly)) {
            r.name = upperCase(e->globalName);
            r.localName = upperCase(e->localName);
            r.flags = e->flags;
            r.available = e->available;
            r.handler = e->handler;
            return r;
        }
    }
    auto& m = hostCmds();
    auto it = m.find(upperCase(t));
    if (it != m.end()) {
        r.name = r.localName = it->second.name;
        r.flags = it->second.flags;
        r.hostFn = it->second.fn;
    }
    return r;
}

// One record for each runResolved call, living in that call's frame. The running lists point to it
// and drop it before the call returns normally.
struct RunningCmd {
    std::string name;
    bool cancelled = false;
    // Its handler could not do its work, or an answer it could not do without was refused.
    bool failed = false;
};

// An execution context: the main level or one sent command with the transparent commands run
// inside its prompts. It must stay at one address while in use, since uc_link and the sender's
// pendingChild point into or at it.
struct CmdContext {
    std::deque<HostInput> items;
    // feedFromSource means the sender is done and prompts may turn to the user once items is
    // empty; failed means a prompt refused an answer from the list.
    bool feedFromSource = false, finished = false, failed = false, started = false;
    int status = RTNORM;
    Resolved cmd;
    ucontext_t self{}, back{};
    std::unique_ptr<char[]> stack;
    std::vector<RunningCmd*> running; // commands running in this context, outermost first
    // The sent command that is suspended waiting for answers, owned by this context. One slot is
    // enough because sendInputs serves a waiting child before it starts another.
    CmdContext* pendingChild = nullptr;
};

CmdContext gMain;
CmdContext* gCurrent = &gMain;
// Hands the new context to coEntry, which takes no arguments.
CmdContext* gStarting = nullptr;
std::vector<RunningCmd*> gAllRunning; // every running command in start order (CMDNAMES)
PickfirstHooks gPickfirst;
UndoHooks gUndo;
CommandUndoHooks gCommandUndo;
void (*gRegen)() = nullptr;
int gUndoDepth = 0, gUndoMarks = 0;
std::vector<std::string> gMenuGroups;
const std::size_t kStackSize = 8u << 20; // reserved, touched only as used

void resume(CmdContext* co)
{
    // The sender is kept in this frame, so nested sends unwind in order: when the child yields or
    // finishes, gCurrent is again the context that resumed it.
    CmdContext* prev = gCurrent;
    gCurrent = co;
    // Saves this point in co->back. Both yieldToSender and the end of coEntry, through uc_link,
    // come back here.
    swapcontext(&co->back, &co->self);
    gCurrent = prev;
}

void yieldToSender(CmdContext* co) { swapcontext(&co->self, &co->back); }

void drainPending(CmdContext* ctx);

int runResolved(const Resolved& r)
{
    RunningCmd rc;
    rc.name = r.name;
    CmdContext* ctx = gCurrent;
    ctx->running.push_back(&rc);
    gAllRunning.push_back(&rc);
    if (gPickfirst.commandStarting) gPickfirst.commandStarting(r.flags);
    // The undo bracket opens before the start event and closes after the end event, so changes
    // made by reactors to those events fall inside it.
    if (gCommandUndo.commandStarting) gCommandUndo.commandStarting(r.localName.c_str(), true);
    odedEditor()->fireCommandWillStart(rc.name.c_str());
    int st = RTNORM;
    try {
        if (r.handler) {
            // A registered command reports nothing: it ends when its handler returns, also
            // after an Escape that the handler took care of.
            r.handler();
        } else {
            st = r.hostFn();
        }
    } catch (...) {
        hostWrite("\n*Error* in command " + rc.name + ".");
        st = RTERROR;
    }
    // A command this one sent and left waiting is finished by the user.
    drainPending(ctx);
    // This overrides a cancel too, unlike the availability test below, which touches a normal end
    // alone.
    if (ctx->failed || rc.failed) st = RTERROR; // an answer of its list, or of a chooser, was refused
    // A command that is not available yet fails whatever its handler returned; a cancel stays a
    // cancel.
    if (st == RTNORM && !r.available) st = RTERROR;
    if (st == RTNORM)
        odedEditor()->fireCommandEnded(rc.name.c_str());
    else if (st == RTCAN)
        odedEditor()->fireCommandCancelled(rc.name.c_str());
    else
        odedEditor()->fireCommandFailed(rc.name.c_str());
    if (gPickfirst.commandEnded) gPickfirst.commandEnded(r.flags);
    if (gCommandUndo.commandEnded) gCommandUndo.commandEnded();
    ctx->running.pop_back();
    // Removed by value because the record need not be last. If P has sent C, which waits, and the
    // user runs T transparently in P, the list is P, C, T; draining at the end of T finishes C
    // from the middle.
    std::erase(gAllRunning, &rc);
    return st;
}

void coEntry()
{
    // Read at once, before a nested send can put another context in gStarting.
    CmdContext* co = gStarting;
    // Nothing may leave this stack by an exception (a reactor's included).
    try {
        co->status = runResolved(co->cmd);
    } catch (...) {
        co->status = RTERROR;
    }
    if (co->failed && co->status != RTCAN && co->status != RTERROR) co->status = RTERROR;
    co->finished = true;
    // Returning resumes co->back through uc_link.
}

bool startContext(CmdContext* co)
{
    // The array is left uninitialised, so its pages are not touched up front. A failed allocation
    // is reported by the return value instead of an exception.
    co->stack.reset(new (std::nothrow) char[kStackSize]);
    if (!co->stack) return false;
    if (getcontext(&co->self) != 0) return false;
    co->self.uc_stack.ss_sp = co->stack.get();
    co->self.uc_stack.ss_size = kStackSize;
    // When coEntry returns, execution continues at the last resume. Without this link the end of
    // coEntry would end the thread.
    co->self.uc_link = &co->back;
    makecontext(&co->self, coEntry, 0);
    co->started = true;
    gStarting = co;
    // Runs the command until it finishes or first waits for an answer, so on return the caller
    // must look at finished.
    resume(co);
    return true;
}

void drainPending(CmdContext* ctx)
{
    while (CmdContext* child = ctx->pendingChild) {
        // Set before resuming: nextListAnswer then stops yielding when the queue is empty and
        // sends the prompt to the input source. Answers still queued are used first.
        child->feedFromSource = true;
        resume(child);
        if (child->finished) {
            // Unlinked before it is deleted, so the context does not keep a pointer to a freed
            // child.
            ctx->pendingChild = nullptr;
            delete child;
        }
    }
}

// Converts one record, or a whole RTLB to RTLE group, into one input. rb is advanced to the last
// record used, so the caller steps on with rbnext; ok becomes false for a type that cannot be an
// answer.
HostInput fromResbuf(const resbuf*& rb, bool& ok)
{
    HostInput in;
    in.restype = rb->restype;
    switch (rb->restype) {
    case RTSTR: {
        std::string s = rb->resval.rstring ? rb->resval.rstring : "";
        if (s.empty()) {
            // A null or empty string stands for pressing Enter.
            in.kind = HostInput::kEnter;
        } else {
            in.kind = HostInput::kText;
            in.text = s;
        }
        break;
    }
    case RTREAL:
    case RTANG:
    case RTORINT:
        in.kind = HostInput::kReal;
        in.real = rb->resval.rreal;
        break;
    case RTPOINT:
    case RT3DPOINT:
        in.kind = HostInput::kPoint;
        for (int i = 0; i < 3; ++i) in.pt[i] = rb->resval.rpoint[i];
        // A 2D point gets a zero height, whatever the third coordinate of the record holds.
        if (rb->restype == RTPOINT) in.pt[2] = 0;
        break;
    case RTSHORT:
        in.kind = HostInput::kInt;
        in.ival = rb->resval.rint;
        break;
    case RTLONG:
        in.kind = HostInput::kInt;
        in.ival = rb->resval.rlong;
        break;
    case RTENAME:
    case RTPICKS:
        in.kind = rb->restype == RTENAME ? HostInput::kName : HostInput::kPicks;
        in.name[0] = rb->resval.rlname[0];
        in.name[1] = rb->resval.rlname[1];
        break;
    case RTLB: {
        in.kind = HostInput::kList;
        rb = rb->rbnext;
        while (rb && rb->restype != RTLE) {
            // Nested groups recurse; on return rb stands at the inner RTLE, and the step below
            // moves past it.
            HostInput sub = fromResbuf(rb, ok);
            if (!ok) return in;
            in.items.push_back(std::move(sub));
            rb = rb->rbnext;
        }
        // The chain ran out before RTLE. rb is now null, so callers must not step on from it.
        if (!rb) ok = false;
        break;
    }
    default:
        ok = false;
        break;
    }
    return in;
}

} // namespace

// ---- links used by the prompts ---------------------------------------------------------------

namespace detail {

bool nextListAnswer(HostInput& out)
{
    CmdContext* co = gCurrent;
    // The main level has no answer list and no sender to yield to.
    if (co == &gMain) return false;
    for (;;) {
        if (!co->items.empty()) {
            out = std::move(co->items.front());
            co->items.pop_front();
            if (out.kind == HostInput::kText && out.text == "\\") return false; // a pause: the user answers this prompt
            return true;
        }
        if (co->feedFromSource) return false;
        // Control returns here with either new answers in the queue or feedFromSource set, and the
        // loop looks at both again.
        yieldToSender(co);
    }
}

void noteCancel()
{
    if (!gCurrent->running.empty()) gCurrent->running.back()->cancelled = true;
}

// Marks the context, not one command, so it also fails a command whose transparent command met the
// bad answer.
void noteListRejected() { gCurrent->failed = true; }

bool noteCommandFailed()
{
    // The command whose handler is running here: the innermost of this stack.
    if (gCurrent->running.empty()) return false;
    gCurrent->running.back()->failed = true;
    return true;
}

} // namespace detail

void failRunningCommands()
{
    // Reaches commands suspended in other contexts as well. The mark is read when their handlers
    // return, so they finish first and are then reported as failed.
    for (RunningCmd* rc : gAllRunning) rc->failed = true;
}

namespace detail {

bool runTransparent(std::string_view name, bool& handled)
{
    Resolved r = resolve(name);
    if (!r.valid()) return false;
    // Tells the caller that the name was recognised, even when the command is refused below and
    // the result is false.
    handled = true;
    if (!(r.flags & kCmdTransparent)) {
        hostWrite("\n** That command may not be invoked transparently **");
        return false;
    }
    // Runs in the current context, so its prompts draw on the same answer list as the command it
    // interrupts. Its status is not passed on.
    runResolved(r);
    return true;
}

} // namespace detail

// ---- host commands ------------------------------------------------------------------------------

void registerHostCommand(const char* name, HostCommandFunction fn, int flags)
{
    if (!name || !fn) return;
    std::string n = upperCase(trim(name));
    while (!n.empty() && (n[0] == '_' || n[0] == '.')) n.erase(0, 1);
    if (n.empty()) return;
    // The key is in upper case without prefixes, the form resolve looks for. A later registration
    // under the same name replaces the earlier one, where addCommand would refuse it.
    hostCmds()[n] = HostCmd{n, fn, flags};
}

int runHostOptions(const char* keywords, const char* prompt, const std::function<int(const std::string&)>& option)
{
    // Asks again after each option that returns RTNORM. Enter ends the round normally; a cancel,
    // an error or another status from option ends it with that status.
    for (;;) {
        gcedInitGet(0, keywords);
        std::string kw;
        int st = gcedGetKword(prompt, kw);
        if (st == RTNONE) return RTNORM;
        if (st != RTNORM) return st;
        if ((st = option(kw)) != RTNORM) return st;
    }
}

bool unregisterHostCommand(const char* name) { return name && hostCmds().erase(upperCase(trim(name))) > 0; }

std::vector<std::pair<std::string, int>> hostCommandNames()
{
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [key, c] : hostCmds()) out.emplace_back(c.name, c.flags);
    return out;
}

bool isHostCommand(std::string_view name) { return hostCmds().count(upperCase(trim(name))) > 0; }

HostCommandFunction hostCommandFunction(std::string_view name)
{
    auto it = hostCmds().find(upperCase(trim(name)));
    return it == hostCmds().end() ? nullptr : it->second.fn;
}

std::vector<std::string> runningCommands()
{
    std::vector<std::string> v;
    for (RunningCmd* r : gAllRunning) v.push_back(r->name);
    return v;
}

bool isCommandActive() { return !gAllRunning.empty(); }

bool hasPendingCommand() { return gCurrent->pendingChild != nullptr; }

void setPickfirstHooks(const PickfirstHooks& hooks) { gPickfirst = hooks; }
void setUndoHooks(const UndoHooks& hooks) { gUndo = hooks; }
void setCommandUndoHooks(const CommandUndoHooks& hooks) { gCommandUndo = hooks; }

void beginLockedChanges(const char* name)
{
    // Uses the same hook pair as a command, with false where runResolved passes true. The call
    // must be matched by endLockedChanges.
    if (gCommandUndo.commandStarting) gCommandUndo.commandStarting(name ? name : "", false);
}

void endLockedChanges()
{
    if (gCommandUndo.commandEnded) gCommandUndo.commandEnded();
}
int undoGroupDepth() { return gUndoDepth; }
int undoMarkCount() { return gUndoMarks; }
void setRegenHook(void (*regen)()) { gRegen = regen; }

bool isMenuGroupLoaded(std::string_view group)
{
    for (const auto& g : gMenuGroups)
        if (equalsNoCase(g, group)) return true;
    return false;
}

void loadMenuGroup(std::string_view group)
{
    // Empty names and names already present in another letter case are ignored, so the list holds
    // a group once.
    if (!group.empty() && !isMenuGroupLoaded(group)) gMenuGroups.emplace_back(group);
}

void resetCommandState()
{
    // Suspended commands of the main level are abandoned with their stacks (only between
    // commands: nothing runs on those stacks any more).
    while (CmdContext* child = gMain.pendingChild) {
        // The slot takes over the child's own waiting child before the delete, so a chain of
        // commands that sent one another is released from the outside in.
        gMain.pendingChild = child->pendingChild;
        delete child;
    }
    if (gCommandUndo.reset) gCommandUndo.reset();
    // These pointers lead into the stacks just released and must not outlive them.
    gAllRunning.clear();
    gMain.running.clear();
    gMain.failed = false;
    gUndoDepth = gUndoMarks = 0;
    gMenuGroups.clear();
    detail::clearFeed();
}

namespace detail {

// For the built-in commands.
void undoBegin()
{
    ++gUndoDepth;
    if (gUndo.begin) gUndo.begin();
}
bool undoEnd()
{
    // An end without an open group is refused before the hook is called, so the depth does not go
    // below zero.
    if (gUndoDepth == 0) return false;
    --gUndoDepth;
    if (gUndo.end) gUndo.end();
    return true;
}
void undoMark()
{
    ++gUndoMarks;
    if (gUndo.mark) gUndo.mark();
}
bool undoBack()
{
    // The hook is called even when no mark is counted; the result tells whether there was a mark
    // to take off.
    if (gUndo.back) gUndo.back();
    if (gUndoMarks > 0) {
        --gUndoMarks;
        return true;
    }
    return false;
}
void regen()
{
    if (gRegen) gRegen();
}

} // namespace detail

// ---- command lines ----------------------------------------------------------------------------------

int gchEvalLispLine(std::string_view line);

int executeCommandLine(std::string_view line)
{
    std::string t = trim(line);
    if (t.empty()) return RTNORM;
    if (t[0] == '(') {
        int st = gchEvalLispLine(t);
        // Lisp code can send commands without going through runResolved, so nothing else would
        // finish one it left waiting.
        drainPending(gCurrent); // a command the function sent and left open
        return st;
    }
    // A line for a modeless dialog: the dialog stays open while the command line goes on.
    if (t[0] == '@') return uiHandleLine(t) ? RTNORM : RTERROR;
    Resolved r = resolve(t);
    if (!r.valid()) {
        std::string n = t;
        while (!n.empty() && (n[0] == '_' || n[0] == '.' || n[0] == '\'')) n.erase(0, 1);
        hostWrite("\nUnknown command \"" + upperCase(n) + "\".");
        return RTERROR;
    }
    int st = runResolved(r);
    drainPending(gCurrent);
    uiPumpMessages();
    return st;
}

void runPendingStrings()
{
    // A running command must come to its end first; the strings stay queued until then.
    if (isCommandActive()) return;
    GcApDocument* doc = gcDocManager->curDocument();
    bool echo = true;
    while (!doc->pendingInput().empty() || !detail::feedEmpty()) {
        if (detail::feedEmpty()) {
            std::string s = std::move(doc->pendingInput().front());
            doc->pendingInput().pop_front();
            echo = true;
            // The echo flags form a queue parallel to the strings and are taken off in step. A
            // string without a flag is echoed.
            if (!doc->pendingEcho().empty()) {
                echo = doc->pendingEcho().front();
                doc->pendingEcho().pop_front();
            }
            std::vector<std::string> lines;
            std::size_t b = 0;
            while (b < s.size()) {
                std::size_t e = s.find_first_of("\r\n", b);
                if (e == std::string::npos) e = s.size();
                lines.push_back(s.substr(b, e - b));
                b = e + 1;
                // A CR LF pair counts as one break: "A\r\nB\n" gives A and B. Two line feeds in a
                // row give an empty line between them, and a break at the very end adds none.
                if (b < s.size() && s[b - 1] == '\r' && s[b] == '\n') ++b;
            }
            detail::pushFeedLines(lines, echo);
        }
        HostInput in = nextInput(echo ? "\nCommand: " : "");
        if (in.kind == HostInput::kText) executeCommandLine(in.text);
        // The command may have switched drawings, so the queue of the document that is now current
        // is looked at next.
        doc = gcDocManager->curDocument();
    }
}

int runCommandLoop()
{
    int n = 0;
    for (;;) {
        runPendingStrings();
        HostInput in = nextInput("\nCommand: ");
        if (in.kind == HostInput::kEnd) break;
        // Enter, a cancel and other input without text are passed over at the command prompt.
        if (in.kind != HostInput::kText) continue;
        executeCommandLine(in.text);
        // Counts the lines handed over, including those that fail.
        ++n;
    }
    runPendingStrings();
    hostWrite("\n");
    return n;
}

// ---- command lists ---------------------------------------------------------------------------------

static int sendInputs(std::deque<HostInput> items)
{
    CmdContext* me = gCurrent;
    int status = RTNORM;
    if (CmdContext* child = me->pendingChild) {
        if (items.empty()) {
            HostInput c;
            c.kind = HostInput::kCancel;
            items.push_back(c);
        } // an empty list cancels it
        for (auto& i : items) child->items.push_back(std::move(i));
        items.clear();
        resume(child);
        // Still asking: it has used up the list and keeps its place as pendingChild.
        if (!child->finished) return RTNORM;
        me->pendingChild = nullptr;
        status = child->status;
        items = std::move(child->items); // answers left over start the next command
        delete child;
        // A failed or cancelled command stops the list, and the answers left over are dropped
        // rather than run as commands.
        if (status != RTNORM) return status;
    }
    while (!items.empty()) {
        HostInput first = std::move(items.front());
        items.pop_front();
        if (first.kind == HostInput::kEnter) continue; // Enter at the command prompt
        if (first.kind != HostInput::kText) {
            hostWrite("\nInvalid command list: a command name is expected.");
            return RTERROR;
        }
        Resolved r = resolve(first.text);
        if (!r.valid()) {
            std::string n = first.text;
            while (!n.empty() && (n[0] == '_' || n[0] == '.' || n[0] == '\'')) n.erase(0, 1);
            hostWrite("\nUnknown command \"" + upperCase(n) + "\".");
            return RTERROR;
        }
        if (sysVarInt("CMDECHO") != 0) hostWrite("\nCommand: " + first.text);
        auto* child = new CmdContext;
        child->cmd = r;
        // The new command gets the whole rest of the list and gives back what it did not ask for.
        // With REDRAW and REGEN in one list, REDRAW asks nothing, so REGEN comes back and is
        // started in the next round.
        child->items = std::move(items);
        items.clear();
        if (!startContext(child)) {
            delete child;
            hostWrite("\nOut of memory for a command.");
            return RTERROR;
        }
        if (!child->finished) {
            me->pendingChild = child;
            return RTNORM;
        }
        status = child->status;
        items = std::move(child->items);
        delete child;
        if (status != RTNORM) return status;
    }
    return status;
}

int sendCommandList(const resbuf* list)
{
    std::deque<HostInput> items;
    for (const resbuf* rb = list; rb && rb->restype != RTNONE; rb = rb->rbnext) {
        bool ok = true;
        HostInput in = fromResbuf(rb, ok);
        // The whole list is converted before anything is sent, so a malformed record late in it
        // keeps the earlier ones from running. The null test also guards the loop's step to
        // rbnext.
        if (!ok || !rb) return RTERROR;
        in.fromList = true;
        items.push_back(std::move(in));
    }
    return sendInputs(std::move(items));
}

} // namespace gch

int gcedCmd(const resbuf* list) { return gch::sendCommandList(list); }

int gcedFailCommand() { return gch::detail::noteCommandFailed() ? RTNORM : RTERROR; }

int gcedCommand(int type, ...)
{
    va_list ap;
    va_start(ap, type);
    OdRbList list;
    bool ok = true;
    // Arguments are pairs of a type and its value, ended by RTNONE or 0. A list without the end
    // marker would read past the arguments.
    for (int t = type; t != RTNONE && t != 0; t = va_arg(ap, int)) {
        resbuf* rb = odutNewRb(t);
        if (!rb) {
            ok = false;
            break;
        }
        switch (t) {
        case RTSTR:
            odutSetRbString(rb, va_arg(ap, const char*));
            break;
        case RTREAL:
        case RTANG:
        case RTORINT:
            rb->resval.rreal = va_arg(ap, double);
            break;
        case RTPOINT:
        case RT3DPOINT: {
            const double* p = va_arg(ap, const double*);
            if (!p) {
                ok = false;
                break;
            }
            rb->resval.rpoint[0] = p[0];
            rb->resval.rpoint[1] = p[1];
            rb->resval.rpoint[2] = t == RT3DPOINT ? p[2] : 0.0;
            break;
        }
        case RTSHORT:
            // A short is passed as an int through a variable argument list and must be read as
            // one.
            rb->resval.rint = static_cast<short>(va_arg(ap, int));
            break;
        case RTLONG:
            rb->resval.rlong = va_arg(ap, int32_t);
            break;
        case RTENAME:
        case RTPICKS: {
            const int64_t* n = va_arg(ap, const int64_t*);
            if (!n) {
                ok = false;
                break;
            }
            rb->resval.rlname[0] = n[0];
            rb->resval.rlname[1] = n[1];
            break;
        }
        case RTLB:
        case RTLE:
        case RTDOTE:
        case RTT:
        case RTNIL:
            // These types carry no value, so no argument is read for them.
            break;
        default:
            // The size of the value after an unknown type is not known, so reading cannot go on.
            ok = false;
            break;
        }
        // Appended before the error test, so a refused record is in the list too and not left
        // outside it.
        list.append(rb);
        if (!ok) break;
    }
    va_end(ap);
    // Nothing is sent unless the whole argument list could be read.
    return ok ? gch::sendCommandList(list.get()) : RTERROR;
}

bool gcedIsMenuGroupLoaded(const char* groupName) { return groupName && gch::isMenuGroupLoaded(groupName); }
