// cadhost: the console host. It loads the module, opens or creates a drawing, takes the user's
// input from a script, from -c or from the terminal (GNU readline), runs the commands, and saves
// and plots the drawing at the end.
#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

#include <readline/history.h>
#include <readline/readline.h>

#include "cadhost/module_loader.h"
#include "cadhost/session.h"
#include "cadhost/svg_plot.h"
#include "cadhost/terminal_keys.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/statusbar.h"

extern "C" const char* gcplatformVersion();

namespace fs = std::filesystem;

namespace {

const char* kUsageText =
    "usage: cadhost [options] [DRAWING.dxf]\n"
    "  DRAWING.dxf          open this drawing (a new drawing when omitted)\n"
    "  --script FILE        take every input from FILE, then exit\n"
    "  -c TEXT              the same with the lines of TEXT\n"
    "  --save FILE.dxf      save the drawing after the script\n"
    "  --svg FILE.svg       plot model space in the current view after the script\n"
    "  --monochrome         plot in black only (with --svg)\n"
    "  --support DIR        put DIR first on the support search path (repeatable); after them come\n"
    "                       support/, its label types (support/tab), its library folders\n"
    "                       (support/LIBRERIA/*) and the drawing's folder\n"
    "  --module PATH        the module to load (default: the edfx20 built beside cadhost)\n"
    "  --no-module          load no module\n"
    "  --list-commands      print every registered command: group, global name, local name, flags,\n"
    "                       available or unavailable\n"
    "  --quiet              do not echo the prompts and the inputs\n"
    "  --version            print the version of the host\n"
    "  --help               print this text\n";

struct Options {
    std::string drawing, script, text, save, svg, module;
    bool monochrome = false;
    bool haveScript = false, haveText = false, version = false, help = false, noModule = false, listCommands = false,
         quiet = false;
    std::vector<std::string> support;
};

enum Exit { kOk = 0, kScriptFailed = 1, kBadUsage = 2, kModuleFailed = 3, kOutputFailed = 4 };

// ---- the command line's output ----------------------------------------------------------------
//
// Text reaches standard output as it comes, except the last piece: in quiet mode the last piece
// written before an input is read is that input's prompt and is dropped; at the terminal the part
// after the last line end becomes readline's prompt.

std::string gPending;
// Standard error instead when the drawing or the plot itself goes to standard output.
FILE* gOut = stdout;
bool gQuietPrompts = false;
bool gBuffered = false;
bool gAtLineStart = true;

void emit(std::string_view s)
{
    if (s.empty()) return;
    std::fwrite(s.data(), 1, s.size(), gOut);
    gAtLineStart = s.back() == '\n';
}

bool gDropEcho = false;
std::string gEcho;

// Messages begin with a line end; at the start of a line it is not needed.
void emitQuiet(std::string_view s)
{
    if (gAtLineStart && !s.empty() && s.front() == '\n') s.remove_prefix(1);
    emit(s);
}

void sink(std::string_view text)
{
    if (!gBuffered) {
        emit(text);
        return;
    }
    if (gQuietPrompts) {
        // The host echoes the line just read: not shown.
        if (gDropEcho) {
            gDropEcho = false;
            if (text == gEcho) return;
        }
        // The last piece written waits: when an input is read next, it was that input's prompt.
        emitQuiet(gPending);
        gPending.assign(text);
        return;
    }
    gPending.append(text);
    auto nl = gPending.rfind('\n');
    if (nl != std::string::npos) {
        emit(std::string_view(gPending).substr(0, nl + 1));
        gPending.erase(0, nl + 1);
    }
}

void flushOutput()
{
    if (gQuietPrompts)
        emitQuiet(gPending);
    else
        emit(gPending);
    gPending.clear();
    std::fflush(gOut);
}

std::string takePrompt()
{
    std::string p = std::move(gPending);
    gPending.clear();
    return p;
}

// ---- input ---------------------------------------------------------------------------------------

// Wraps the source to know which line is read and whether a prompt found the input used up.
class TrackedInput : public gch::InputSource {
public:
    TrackedInput(gch::InputSource& inner, bool quiet) : inner_(inner), quiet_(quiet) {}
    bool peekLine(std::string& line) override { return inner_.peekLine(line); }
    bool takeLine(std::string& line) override
    {
        if (quiet_) takePrompt(); // the prompt of this input is not shown
        return take(line);
    }
    bool takeLineUnprompted(std::string& line) override
    {
        if (quiet_) flushOutput(); // a message printed while a dialog waits stays
        return take(line);
    }
    bool echoesItself() const override { return inner_.echoesItself(); }
    bool ranDry() const { return ranDry_; }
    void skipLine()
    {
        std::string l;
        if (inner_.takeLine(l)) ++lineNo_;
    }
    void clearDry() { ranDry_ = false; }
    int lineNo() const { return lineNo_; }

private:
    bool take(std::string& line)
    {
        // A program driving the host through a pipe sees everything before it answers.
        std::fflush(gOut);
        if (!inner_.takeLine(line)) {
            ranDry_ = true;
            return false;
        }
        ++lineNo_;
        if (quiet_) {
            gDropEcho = true; // quiet: the echo of the line is not shown either
            gEcho = line;
        }
        return true;
    }

    gch::InputSource& inner_;
    bool quiet_;
    bool ranDry_ = false;
    int lineNo_ = 0;
};

// A script given with -c: its lines.
class TextInput : public gch::QueueInput {
public:
    explicit TextInput(const std::string& text)
    {
        std::size_t b = 0;
        while (b < text.size()) {
            std::size_t e = text.find('\n', b);
            if (e == std::string::npos) e = text.size();
            std::string l = text.substr(b, e - b);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            push(l);
            b = e + 1;
        }
        // Lines are separated by newlines: a final one leaves an empty line (Enter).
        if (!text.empty() && text.back() == '\n') push(std::string());
    }
};

// ---- the terminal -------------------------------------------------------------------------------

sigjmp_buf gReadlineJump;
volatile sig_atomic_t gInReadline = 0;

void onInterrupt(int)
{
    if (gInReadline) siglongjmp(gReadlineJump, 1);
    gch::requestUserBreak();
}

// Escape alone cancels what is being typed and the running command.
bool gEscaped = false;
int escapeCancels(int, int)
{
    gEscaped = true;
    rl_replace_line("*cancel*", 0);
    rl_point = rl_end;
    rl_done = 1;
    return 0;
}

bool readTerminalLine(std::string& line)
{
    std::string prompt = takePrompt();
    if (sigsetjmp(gReadlineJump, 1) != 0) {
        gInReadline = 0;
        rl_free_line_state();
        rl_cleanup_after_signal();
        std::fputs("\n*Cancel*\n", gOut);
        line = "*cancel*";
        return true;
    }
    gInReadline = 1;
    char* s = readline(prompt.c_str());
    gInReadline = 0;
    if (!s) {
        std::fputs("\n", gOut);
        return false; // Ctrl-D
    }
    line = s;
    if (gEscaped) {
        gEscaped = false;
        std::fputs("\n*Cancel*\n", gOut);
    } else if (!line.empty()) {
        add_history(s);
    }
    std::free(s);
    return true;
}

// Whether another byte of a key sequence is already on its way (a lone Escape has none).
bool moreKeyBytes()
{
    pollfd p{fileno(rl_instream ? rl_instream : stdin), POLLIN, 0};
    return ::poll(&p, 1, 50) > 0;
}

int terminalKey(FILE*)
{
    static cadhost::TerminalKeys keys([] { return rl_getc(rl_instream ? rl_instream : stdin); }, moreKeyBytes);
    return keys.get();
}

void setUpTerminal()
{
    rl_catch_signals = 0;
    rl_readline_name = "cadhost";
    using_history();
    rl_getc_function = terminalKey;
    rl_bind_key(cadhost::TerminalKeys::kLoneEscape, escapeCancels);
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    gch::terminalInput().setLineReader(readTerminalLine);
}

// ---- status bar ---------------------------------------------------------------------------------

std::map<const GcPane*, std::string> gPaneTexts;

// The progress meter as a script run goes: its label when it starts, then every quarter of
// its range.
void showProgress(const GcApStatusBar::Progress& p)
{
    static std::string label;
    static int shown = -1;
    if (!p.active) {
        label.clear();
        shown = -1;
        return;
    }
    const int range = std::max(1, p.maxPos - p.minPos), step = std::max(1, range / 4);
    const bool fresh = p.label != label;
    if (!fresh && (p.pos == shown || ((p.pos - p.minPos) % step != 0 && p.pos != p.maxPos))) return;
    label = p.label;
    shown = p.pos;
    gch::hostWrite("\n[barra di stato] " + p.label + " " + std::to_string(p.pos) + "/" + std::to_string(p.maxPos));
}

void watchStatusBar()
{
    GcApStatusBar* bar = gcedGetApplicationStatusBar();
    if (!bar) return;
    bar->setObserver([](const GcApStatusBar& b, const GcPane* pane) {
        if (!pane || b.GetIndex(pane) < 0) {
            std::erase_if(gPaneTexts, [&](const auto& kv) { return b.GetIndex(kv.first) < 0; });
            if (!pane) showProgress(b.progress());
            return;
        }
        const std::string& t = pane->GetText();
        auto it = gPaneTexts.find(pane);
        if (it != gPaneTexts.end() && it->second == t) return;
        gPaneTexts[pane] = t;
        if (!t.empty()) gch::hostWrite("\n[barra di stato] " + t);
    });
}

// ---- start-up -----------------------------------------------------------------------------------

bool parse(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == "--script") {
            if (!value(o.script)) return false;
            o.haveScript = true;
        } else if (a == "-c") {
            if (!value(o.text)) return false;
            o.haveText = true;
        } else if (a == "--save" || a == "--svg") {
            std::string& into = a == "--save" ? o.save : o.svg;
            if (!value(into)) return false;
            if (into.empty()) {
                error = a + " needs a file name (- for standard output)";
                return false;
            }
        } else if (a == "--support") {
            std::string d;
            if (!value(d)) return false;
            o.support.push_back(d);
        } else if (a == "--module") {
            if (!value(o.module)) return false;
        } else if (a == "--monochrome") {
            o.monochrome = true;
        } else if (a == "--no-module") {
            o.noModule = true;
        } else if (a == "--list-commands") {
            o.listCommands = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return false;
        } else if (o.drawing.empty()) {
            o.drawing = a;
        } else {
            error = "only one drawing can be opened";
            return false;
        }
    }
    if (o.haveScript && o.haveText) {
        error = "--script and -c cannot be used together";
        return false;
    }
    if (o.save == "-" && o.svg == "-") {
        error = "--save - and --svg - cannot both write to standard output";
        return false;
    }
    if (o.noModule && !o.module.empty()) {
        error = "--module and --no-module cannot be used together";
        return false;
    }
    return true;
}

std::string defaultModule()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = self.parent_path() / "edfx20.so";
        if (fs::is_regular_file(beside, ec)) return beside.string();
    }
    return EDFX_DEFAULT_MODULE;
}

void setSupportPath(const Options& o)
{
    std::string path;
    auto add = [&](const std::string& d) {
        if (d.empty()) return;
        if (!path.empty()) path += ";";
        path += fs::absolute(d).lexically_normal().string();
    };
    for (const auto& d : o.support) add(d);
    const fs::path support = fs::path(EDFX_SOURCE_DIR) / "support";
    add(support.string());
    add((support / "tab").string()); // the room label types and their table definitions
    // The object library's folders, so that a script inserts its objects without naming them;
    // the library folders of the drawing's settings are searched before the host's path.
    std::vector<fs::path> library;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(support / "LIBRERIA", ec))
        if (e.is_directory(ec)) library.push_back(e.path());
    std::sort(library.begin(), library.end());
    for (const auto& d : library) add(d.string());
    if (!o.drawing.empty()) add(fs::absolute(o.drawing).parent_path().string());
    gchSetSupportPath(path);
}

// The registered commands, then the host's own under the group HOST (one name serves both),
// each marked as available or not (a command registered before its work is there says so and
// fails).
void printCommands()
{
    for (const auto& c : odedRegCmds()->commands())
        std::printf("%s\t%s\t%s\t%d\t%s\n", c.group.c_str(), c.globalName.c_str(), c.localName.c_str(), c.flags,
                    c.available ? "available" : "unavailable");
    for (const auto& [name, flags] : gch::hostCommandNames())
        std::printf("HOST\t%s\t%s\t%d\tavailable\n", name.c_str(), name.c_str(), flags);
}

// Why a path cannot be opened as a drawing; empty when it can be tried.
std::string drawingFileProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a drawing file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return {};
}

void fail(const std::string& message)
{
    flushOutput();
    if (!gAtLineStart) std::fputs("\n", gOut);
    std::fflush(gOut);
    std::fprintf(stderr, "cadhost: %s\n", message.c_str());
}

// Runs the command lines of the source; the number of lines that failed. A script stops at
// its first failed line: the lines after it were written for a drawing that did not come about.
int runCommands(TrackedInput& in, bool script)
{
    int failures = 0;
    while (!cadhost::quitRequested()) {
        gch::runPendingStrings();
        gch::HostInput cmd = gch::nextInput("\nComando: ");
        if (cmd.kind == gch::HostInput::kEnd) break;
        if (cmd.kind != gch::HostInput::kText) continue;
        int line = in.lineNo();
        in.clearDry();
        int st = gch::executeCommandLine(cmd.text);
        if (!script) continue;
        if (in.ranDry()) {
            fail("line " + std::to_string(line) + ": the input ended inside \"" + cmd.text + "\"");
            return 1;
        }
        if (st == RTERROR) {
            fail("line " + std::to_string(line) + ": \"" + cmd.text + "\" failed; the script stops there");
            return 1;
        }
    }
    gch::runPendingStrings();
    // Blank lines after QUIT are harmless; anything else was not run.
    std::string rest;
    while (script && cadhost::quitRequested() && in.peekLine(rest)) {
        if (rest.find_first_not_of(" \t\r") != std::string::npos) {
            fail("line " + std::to_string(in.lineNo() + 1) + ": lines after QUIT were not run");
            ++failures;
            break;
        }
        in.skipLine();
    }
    gch::hostWrite("\n");
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG, which a save reports as it does a full
    // disk, instead of the host being killed halfway with its temporary left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "cadhost: %s\n%s", error.c_str(), kUsageText);
        return kBadUsage;
    }
    if (o.help) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    if (o.version) {
        std::printf("cadhost (%s)\n", gcplatformVersion());
        return kOk;
    }

    // The input, checked before anything is loaded.
    gch::ScriptInput scriptFile;
    std::unique_ptr<TextInput> textInput;
    gch::InputSource* source = nullptr;
    bool script = true;
    if (o.haveScript) {
        if (!scriptFile.open(o.script)) {
            std::fprintf(stderr, "cadhost: cannot read the script %s: %s\n", o.script.c_str(), scriptFile.error().c_str());
            return kBadUsage;
        }
        source = &scriptFile;
    } else if (o.haveText) {
        textInput = std::make_unique<TextInput>(o.text);
        source = textInput.get();
    } else if (!o.listCommands && isatty(STDIN_FILENO)) {
        script = false;
        source = &gch::terminalInput();
    } else {
        // Standard input that is no terminal is a script.
        if (!o.listCommands && !scriptFile.open("-")) {
            std::fprintf(stderr, "cadhost: cannot read standard input: %s\n", scriptFile.error().c_str());
            return kBadUsage;
        }
        source = &scriptFile;
    }
    if (!o.drawing.empty()) {
        std::string why = drawingFileProblem(o.drawing);
        if (!why.empty()) {
            std::fprintf(stderr, "cadhost: cannot open the drawing %s: %s\n", o.drawing.c_str(), why.c_str());
            return kBadUsage;
        }
    }

    if (o.save == "-" || o.svg == "-") gOut = stderr;
    TrackedInput tracked(*source, o.quiet && script);
    gQuietPrompts = o.quiet && script;
    gBuffered = gQuietPrompts || !script;
    gch::setOutputSink(sink);
    gch::setInputSource(&tracked);
    if (!script) setUpTerminal();
    setSupportPath(o);
    // Quiet runs and the command list show nothing of the start-up, nor the status bar.
    bool silentStart = o.quiet || o.listCommands;
    if (silentStart) gch::setQuiet(true);
    if (!o.quiet) watchStatusBar();
    cadhost::registerDrawingCommands();

    cadhost::LoadedModule& module = cadhost::theModule();
    if (!o.noModule) {
        std::string path = o.module.empty() ? defaultModule() : o.module;
        if (!module.load(path, error)) {
            fail(error);
            return kModuleFailed;
        }
    }
    if (!cadhost::openDrawing(o.drawing, error)) {
        fail(error);
        module.unload();
        flushOutput();
        return kBadUsage;
    }

    if (silentStart) gch::setQuiet(o.listCommands);

    int status = kOk;
    if (o.listCommands) {
        flushOutput();
        printCommands();
    } else {
        int failures = runCommands(tracked, script);
        if (!scriptFile.error().empty()) {
            fail("the script could not be read to its end: " + scriptFile.error());
            ++failures;
        }
        if (failures > 0) {
            status = kScriptFailed;
            if (!o.save.empty() || !o.svg.empty()) fail("the script failed: nothing was saved or plotted");
        } else {
            if (!o.save.empty() && !cadhost::saveDrawingAs(o.save, error)) {
                fail(error);
                status = kOutputFailed;
            }
            std::string leftOut;
            if (!o.svg.empty() && !cadhost::plotModelSpaceSvgFile(cadhost::workingDatabase(), o.svg, error, &leftOut,
                                                                         o.monochrome)) {
                fail(error);
                status = kOutputFailed;
            } else if (!leftOut.empty()) {
                fail(leftOut);
            }
        }
    }
    cadhost::closeDrawing();
    module.unload();
    flushOutput();
    gch::setInputSource(nullptr);
    gch::setOutputSink(nullptr);
    return status;
}
