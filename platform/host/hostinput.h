// The host's input source and command-line output, and the "next input" of every prompt.
//
// Input comes one answer per line from a source: the interactive terminal, a script file or a
// test's queue. A prompt function asks nextInput() for its answer; inside a host command that
// was sent with gcedCommand/gcedCmd the answers come from that command list first ("\\" in the
// list hands one prompt to the source). The database half of the host builds entity picks, object selection
// and jig drags on nextInput(), the keyword matcher and the point parser declared here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gch {

// ---- input sources -------------------------------------------------------------------------

class InputSource {
public:
    virtual ~InputSource();
    // The next line without taking it; false at the end of the input.
    virtual bool peekLine(std::string& line) = 0;
    // Takes the next line (without its line end); false at the end of the input.
    virtual bool takeLine(std::string& line) = 0;
    // True when the source shows the typed text itself (a terminal), so the host does not echo.
    virtual bool echoesItself() const { return false; }
    // Takes the next line for a reader that printed no prompt for it (a dialog's "@" lines):
    // what was printed last is a message, not this line's prompt.
    virtual bool takeLineUnprompted(std::string& line) { return takeLine(line); }
};

// A test's queue of lines.
class QueueInput : public InputSource {
public:
    QueueInput() = default;
    QueueInput(std::initializer_list<std::string> lines);
    void push(std::string line);
    void push(std::initializer_list<std::string> lines);
    std::size_t remaining() const { return lines_.size(); }
    void clear() { lines_.clear(); }
    bool peekLine(std::string& line) override;
    bool takeLine(std::string& line) override;

private:
    std::deque<std::string> lines_;
};

// A script read as a stream, one line when it is asked for (CR LF or LF; a UTF-8 byte-order mark
// is skipped): a file, a pipe, "-" for standard input, /dev/stdin or a process substitution. A
// program can drive the host through a pipe, since no line is read before it is needed.
class ScriptInput : public InputSource {
public:
    ScriptInput() = default;
    ~ScriptInput() override;
    ScriptInput(const ScriptInput&) = delete;
    ScriptInput& operator=(const ScriptInput&) = delete;
    // False with the reason in error() when the script cannot be read.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    bool peekLine(std::string& line) override;
    bool takeLine(std::string& line) override;
    // Why the script could not be opened or why reading it stopped early; empty otherwise.
    const std::string& error() const { return error_; }

private:
    bool fill();
    void close();
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    bool first_ = true;
    bool havePeek_ = false;
    bool eof_ = false;
    std::string peek_;
    std::string error_;
};

// The interactive terminal. The line reader is replaceable (GNU readline in the console host);
// the default reads standard input.
class TerminalInput : public InputSource {
public:
    using LineReader = std::function<bool(std::string& line)>;
    TerminalInput();
    // A new reader starts afresh (a previous end of input is forgotten).
    void setLineReader(LineReader reader)
    {
        reader_ = std::move(reader);
        havePeek_ = eof_ = false;
    }
    bool peekLine(std::string& line) override;
    bool takeLine(std::string& line) override;
    bool echoesItself() const override { return true; }

private:
    bool fill();
    LineReader reader_;
    bool havePeek_ = false, eof_ = false;
    std::string peek_;
};

// The source prompts read from; null restores the terminal. The source is not owned.
void setInputSource(InputSource* source);
InputSource* inputSource();
// The host's terminal (to give it another line reader).
TerminalInput& terminalInput();

// For the dialog driver: lines of the source (those beginning with "@" are its own).
bool peekInputLine(std::string& line);
bool takeInputLine(std::string& line);
bool takeInputLineUnprompted(std::string& line);

// ---- command-line output -------------------------------------------------------------------

using OutputSink = std::function<void(std::string_view)>;
// Where the command line is written; an empty sink means standard output.
void setOutputSink(OutputSink sink);
// Quiet: nothing is written at all.
void setQuiet(bool quiet);
bool isQuiet();
// Writes text to the command line (prompts, echoes, messages of gcutPrintf).
void hostWrite(std::string_view text);

// ---- one answer ------------------------------------------------------------------------------

struct HostInput {
    enum Kind {
        kText,   // a typed line or an RTSTR of a command list
        kEnter,  // empty line, "" in a list
        kCancel, // "*cancel*" (Escape)
        kPoint,  // RTPOINT / RT3DPOINT of a list
        kReal,   // RTREAL / RTANG / RTORINT of a list (angles in radians)
        kInt,    // RTSHORT / RTLONG of a list
        kName,   // RTENAME of a list
        kPicks,  // RTPICKS (selection set) of a list
        kList,   // RTLB ... RTLE of a list (an entity-and-point pick)
        kEnd,    // the source has no more lines: prompts treat it as a cancel
    };
    Kind kind = kEnd;
    std::string text;
    double pt[3] = {0, 0, 0};
    double real = 0;
    long ival = 0;
    int64_t name[2] = {0, 0};
    short restype = 0;            // the list item's type; 0 for typed lines
    std::vector<HostInput> items; // kList
    bool fromList = false;        // came from a command list, not from the source
};

// Text of an answer as the command line shows it.
std::string describeInput(const HostInput& in);

// The next answer for a prompt. Prints the prompt (not for list answers while CMDECHO is 0),
// echoes the answer, and runs a transparent command typed as "'NAME" before asking again.
HostInput nextInput(std::string_view prompt);

// Marks the running command-list answer as rejected: the host command sent with gcedCommand
// fails (RTERROR) instead of asking again. Returns true when the answer came from a list.
bool rejectListAnswer(const HostInput& in);

// A script's answer was refused where nobody can be asked again (a chooser): every running
// command ends as failed (RTERROR), so that the run counts its line as failed.
void failRunningCommands();

// ---- restrictions of gcedInitGet -------------------------------------------------------------

struct Keyword {
    std::string local;  // as written in the list ("ANnulla")
    std::string global; // the global form ("_" section), equal to local when none is given
    std::string abbrev; // the letters that must be typed at least
    std::string globalAbbrev;
};

struct InitGet {
    int flags = 0;
    std::vector<Keyword> keywords;
};

// Parses a keyword list in the host's syntax: blank-separated; capitals are the abbreviation;
// "Keyword,Abbrev" gives it explicitly; a "_" word separates local from global keywords.
std::vector<Keyword> parseKeywordList(std::string_view list);
// Matches typed text against a keyword list: the full keyword or a prefix at least as long as
// its abbreviation, case-insensitive; "_Word" matches a global keyword. Returns the global form.
bool matchKeyword(const std::vector<Keyword>& keywords, std::string_view typed, std::string& keyword);

// The restrictions set by gcedInitGet for the next input call; taking them clears them.
InitGet takeInitGet();
const InitGet& currentInitGet();

// The text gcedGetInput returns: the keyword (or arbitrary input) of the last input call; the database half
// sets it to the name of a new anonymous block after the ENDBLK of an entity make.
void setLastInput(std::string text);
const std::string& lastInput();

// ---- parsers ---------------------------------------------------------------------------------

// A number as typed ("12", "-3.5", "1e3", ".5"); the whole text must be the number.
bool parseReal(std::string_view text, double& value);
bool parseInt(std::string_view text, long& value);

// A typed angle in radians as the user means it: in AUNITS when it has no unit mark; "d", "'",
// '"' (degrees, minutes, seconds), "g" (grads), "r" (radians) marks are read in any unit mode.
// A surveyor's bearing ("N45d30'E", "N", "E") is an absolute direction: absolute is set.
bool parseAngle(std::string_view text, double& radians, bool& absolute);
// Direction in the drawing (counter-clockwise from the x axis) of a typed angle: ANGBASE and
// ANGDIR applied.
double userAngleToDirection(double radians, bool absolute);

// A typed point: "x,y", "x,y,z", "@dx,dy[,dz]", "@", "d<angle", "@d<angle" ("*" before a
// coordinate is accepted; the world and user systems coincide here). A 2-D absolute point takes
// its z from ELEVATION; relative points are relative to LASTPOINT.
bool parsePoint(std::string_view text, double out[3]);

// Point of an answer: typed text or a list point. Updates nothing. Text that is not a point
// goes to the point hook when one is installed.
bool inputToPoint(const HostInput& in, double out[3]);

// The database half's object snaps: called with an answer of a point prompt that is not a point (such as
// "_NEAR", "_MID" followed by the pick, which the hook reads with nextInput). Returns true with
// the point when it took the answer.
using PointInputHook = bool (*)(const HostInput& in, double out[3]);
void setPointInputHook(PointInputHook hook);

// Sets LASTPOINT.
void setLastPoint(const double pt[3]);

// A pending Escape for gcedUsrBrk (the console host sets it from its interrupt handler).
void requestUserBreak();

// ---- tests ------------------------------------------------------------------------------------

// Back to a fresh host: no running or waiting command, one new document, default variables,
// no keyword restrictions, no temporary vectors, the terminal as source and standard output.
// Registered commands, host commands and reactors stay.
void resetHost();

// For tests: a queue as the input source and a string as the command line while it lives.
class ScriptedSession {
public:
    ScriptedSession();
    ~ScriptedSession();
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;
    QueueInput& input() { return input_; }
    void feed(std::initializer_list<std::string> lines) { input_.push(lines); }
    const std::string& output() const { return output_; }
    void clearOutput() { output_.clear(); }

private:
    QueueInput input_;
    std::string output_;
    InputSource* previous_;
};

// ---- temporary vectors (gcedGrDraw), cleared by a redraw -------------------------------------

struct TempVector {
    double from[3], to[3];
    int color, highlight;
};
const std::vector<TempVector>& tempVectors();
void clearTempVectors();

} // namespace gch
