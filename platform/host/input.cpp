/*
 * Turns lines of text into answers to prompts and writes the prompts, echoes and messages around
 * them. nextInput asks for a list answer first, then takes a line queued with pushFeedLines, then
 * one from the current InputSource, and returns it as a HostInput. The parsers further down turn
 * the text of such an answer into a keyword, number, angle or point, with system variables
 * supplying units and defaults. Source, sink, line position and pending settings are file-level
 * variables shared by the whole host, so ScriptedSession swaps source and sink for its lifetime
 * and resetHost clears the state of past commands.
 */
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "host/cmdcontext.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/hostinput.h"
#include "host/jig.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace gch {

// ---- sources ---------------------------------------------------------------------------------

InputSource::~InputSource() = default;

QueueInput::QueueInput(std::initializer_list<std::string> lines) : lines_(lines) {}

void QueueInput::push(std::string line) { lines_.push_back(std::move(line)); }

void QueueInput::push(std::initializer_list<std::string> lines)
{
    // The elements of an initializer_list are const, so they are copied here rather than moved.
    for (const auto& l : lines) lines_.push_back(l);
}

// Copies the front line and leaves it queued, so a following takeLine returns the same text. On an
// empty queue `line` keeps its old value.
bool QueueInput::peekLine(std::string& line)
{
    if (lines_.empty()) return false;
    line = lines_.front();
    return true;
}

bool QueueInput::takeLine(std::string& line)
{
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

ScriptInput::~ScriptInput() { close(); }

// Closes only a file that open() itself opened: stdin is borrowed and stays usable for the rest of
// the process. With file_ null afterwards a second call does nothing, so open() and the destructor
// can both call it.
void ScriptInput::close()
{
    if (file_ && ownsFile_) std::fclose(file_);
    file_ = nullptr;
    ownsFile_ = false;
}

// Makes the object ready for a new script, dropping the old file, the peeked line and the old
// error first. On failure file_ stays null, so later reads report the end of input, and error_
// holds the reason.
bool ScriptInput::open(const std::string& path)
{
    close();
    first_ = true;
    havePeek_ = eof_ = false;
    peek_.clear();
    error_.clear();
    if (path == "-") {
        // ownsFile_ is still false from close(), which keeps stdin from being closed later.
        file_ = stdin;
        return true;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    // On POSIX systems fopen can open a folder for reading and only the read then fails, so a
    // folder is turned away here with a clear message.
    if (S_ISDIR(st.st_mode)) {
        error_ = "it is a folder";
        return false;
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        error_ = std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

// Makes sure one line waits in peek_. Both peekLine and takeLine go through here, and havePeek_
// keeps a second peek from reading further into the file.
bool ScriptInput::fill()
{
    if (havePeek_) return true;
    if (eof_ || !file_) return false;
    peek_.clear();
    int c;
    bool any = false;
    while ((c = std::getc(file_)) != EOF) {
        any = true;
        if (c == '\n') break;
        peek_.push_back(static_cast<char>(c));
    }
    // A last line without a line end still counts: "a\nb" gives "a", then "b" with eof_ already
    // set, then false. A file ending in '\n' gives no extra empty line, because nothing was read
    // before EOF. After a read error the part already read is delivered too, with the reason in
    // error_.
    if (c == EOF) {
        if (std::ferror(file_)) error_ = std::string("reading stopped: ") + std::strerror(errno);
        eof_ = true;
        if (!any) return false;
    }
    // The file is opened in binary mode, so the '\r' of a CRLF line end is still there and would
    // become part of the answer.
    if (!peek_.empty() && peek_.back() == '\r') peek_.pop_back();
    // A UTF-8 byte order mark can stand only at the start of the file. compare() clamps its
    // length, so a first line shorter than three bytes simply doesn't match.
    if (first_ && peek_.compare(0, 3, "\xEF\xBB\xBF") == 0) peek_.erase(0, 3);
    first_ = false;
    havePeek_ = true;
    return true;
}

bool ScriptInput::peekLine(std::string& line)
{
    if (!fill()) return false;
    line = peek_;
    return true;
}

bool ScriptInput::takeLine(std::string& line)
{
    if (!fill()) return false;
    line = std::move(peek_);
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    peek_.clear();
    havePeek_ = false;
    return true;
}

TerminalInput::TerminalInput()
{
    // The default reader takes a line from std::cin and drops a trailing '\r'; its false result
    // means the input has ended.
    reader_ = [](std::string& line) {
        if (!std::getline(std::cin, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
}

// Reads one line ahead, as ScriptInput does. The first failure sets eof_, and the reader is not
// asked again after that.
bool TerminalInput::fill()
{
    if (havePeek_) return true;
    if (eof_) return false;
    // A prompt usually has no line end, so it could still sit in the stdout buffer while the read
    // below blocks.
    std::fflush(stdout);
    if (!reader_ || !reader_(peek_)) {
        eof_ = true;
        return false;
    }
    havePeek_ = true;
    return true;
}

bool TerminalInput::peekLine(std::string& line)
{
    if (!fill()) return false;
    line = peek_;
    return true;
}

bool TerminalInput::takeLine(std::string& line)
{
    if (!fill()) return false;
    line = std::move(peek_);
    havePeek_ = false;
    return true;
}

namespace {

// Borrowed, not owned: whoever sets a source must keep it alive until another is set. Null selects
// the terminal.
InputSource* gSource = nullptr;

// Built on first use, so it doesn't depend on the order in which static objects of different files
// are initialized.
TerminalInput& terminal()
{
    static TerminalInput t;
    return t;
}

InputSource& source() { return gSource ? *gSource : static_cast<InputSource&>(terminal()); }

OutputSink gSink;
bool gQuiet = false;
// True while the output stands at the start of a line; hostWrite uses it to avoid blank lines.
bool gLineStart = true;
// An answer was just echoed after its prompt: what is written next starts on a line of its own.
bool gAfterEcho = false;
std::string gLastInput;
bool gUserBreak = false;
InitGet gInitGet;
std::vector<TempVector> gTempVectors;

} // namespace

void setInputSource(InputSource* s) { gSource = s; }
TerminalInput& terminalInput() { return terminal(); }
InputSource* inputSource() { return &source(); }
// This and the two functions below go straight to the current source; lines waiting in gFeed are
// taken by readSourceAnswer instead.
bool peekInputLine(std::string& line) { return source().peekLine(line); }
bool takeInputLine(std::string& line) { return source().takeLine(line); }
bool takeInputLineUnprompted(std::string& line) { return source().takeLineUnprompted(line); }

// ---- output ----------------------------------------------------------------------------------

void setOutputSink(OutputSink sink)
{
    gSink = std::move(sink);
    gLineStart = true; // a new sink starts on a fresh line
    gAfterEcho = false;
}
void setQuiet(bool quiet) { gQuiet = quiet; }
bool isQuiet() { return gQuiet; }

namespace {

// Needs non-empty text, since back() on an empty view is undefined. Both callers, echoAnswer and
// hostWrite, check this first.
void write(std::string_view text)
{
    if (gSink)
        gSink(text);
    else
        std::fwrite(text.data(), 1, text.size(), stdout);
    gLineStart = text.back() == '\n';
}

// The answer to a prompt as the user would have typed it there; the next text starts a line.
void echoAnswer(std::string_view answer)
{
    if (gQuiet) return;
    // An empty answer prints nothing but still sets gAfterEcho, so the next message moves off the
    // prompt's line.
    if (!answer.empty()) write(answer);
    gAfterEcho = true;
}

} // namespace

// Keeps messages on lines of their own whether or not they begin with '\n'. At a line start
// "\nPoint: " is written as "Point: ", so no blank line appears. After an echoed answer "5",
// "Done" becomes "\nDone", while "\nDone" is written as it stands.
void hostWrite(std::string_view text)
{
    if (gQuiet || text.empty()) return;
    // After a line typed at a terminal the cursor is already at the start of a line.
    if (gLineStart && text.front() == '\n') text.remove_prefix(1);
    // A lone '\n' at a line start is used up by the step above, and write() must not get an empty
    // text.
    if (text.empty()) return;
    // A prompt or message written without a line end of its own after an answer would run on
    // from the answer's line.
    const bool ownLine = gAfterEcho && !gLineStart && text.front() != '\n';
    gAfterEcho = false;
    if (ownLine)
        write("\n" + std::string(text));
    else
        write(text);
}

// ---- answers ---------------------------------------------------------------------------------

static std::string fmtNum(double v)
{
    char buf[64];
    // Ten significant digits without trailing zeros: 2.5 gives "2.5" and 1/3 gives "0.3333333333".
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Gives the text echoed for an answer that wasn't typed. A point (1, 2.5, 0) becomes "1,2.5,0";
// lists recurse, so the integer 1 and the text a become "(1 a)", without quotes. Enter gives an
// empty string.
std::string describeInput(const HostInput& in)
{
    switch (in.kind) {
    case HostInput::kText:
        return in.text;
    case HostInput::kEnter:
        return std::string();
    case HostInput::kCancel:
    case HostInput::kEnd:
        return "*Cancel*";
    case HostInput::kPoint:
        return fmtNum(in.pt[0]) + "," + fmtNum(in.pt[1]) + "," + fmtNum(in.pt[2]);
    case HostInput::kReal:
        return fmtNum(in.real);
    case HostInput::kInt:
        return std::to_string(in.ival);
    case HostInput::kName:
        return "<Entity name: " + std::to_string(in.name[0]) + ">";
    case HostInput::kPicks:
        return "<Selection set: " + std::to_string(in.name[0]) + ">";
    case HostInput::kList: {
        std::string s = "(";
        for (std::size_t i = 0; i < in.items.size(); ++i) s += (i ? " " : "") + describeInput(in.items[i]);
        return s + ")";
    }
    }
    return std::string();
}

namespace {
std::deque<std::string> gFeed; // lines of a string sent to the document, taken before the source
bool gFeedEcho = true;
} // namespace

namespace detail {
// Appends behind lines still waiting. The echo flag is one value for the whole queue, so the
// latest call also decides it for lines queued earlier.
void pushFeedLines(const std::vector<std::string>& lines, bool echo)
{
    for (const auto& l : lines) gFeed.push_back(l);
    gFeedEcho = echo;
}
bool feedEmpty() { return gFeed.empty(); }
void clearFeed() { gFeed.clear(); }
} // namespace detail

// Takes one line, from the feed if it has one and otherwise from the source, and sorts it by its
// trimmed text: blank is Enter, "*cancel*" in any case is a cancel, the rest is text. The echo
// uses the line before trimming.
static HostInput readSourceAnswer()
{
    HostInput in;
    std::string line;
    InputSource& src = source();
    if (!gFeed.empty()) {
        line = std::move(gFeed.front());
        gFeed.pop_front();
        if (gFeedEcho) echoAnswer(line);
    } else if (!src.takeLine(line)) {
        // No line at all is kEnd, which is distinct from the kEnter of a blank line.
        in.kind = HostInput::kEnd;
        return in;
    } else if (src.echoesItself())
        gLineStart = true;
    else
        echoAnswer(line);
    std::string t = trim(line);
    if (t.empty()) {
        in.kind = HostInput::kEnter;
    } else if (equalsNoCase(t, "*cancel*")) {
        in.kind = HostInput::kCancel;
        if (!src.echoesItself()) hostWrite("\n*Cancel*");
    } else {
        in.kind = HostInput::kText;
        in.text = t;
    }
    return in;
}

// Delivers the next answer for a prompt. Loops only after a transparent command, so the prompt is
// shown again once that has run. Keywords and numbers are not interpreted here; the caller gets
// plain text.
HostInput nextInput(std::string_view prompt)
{
    for (;;) {
        HostInput in;
        if (detail::nextListAnswer(in)) {
            // The mark lets rejectListAnswer tell this answer from a typed one. For list answers
            // the prompt and echo depend on CMDECHO; for the others the prompt is passed to
            // hostWrite regardless.
            in.fromList = true;
            if (sysVarInt("CMDECHO") != 0) {
                hostWrite(prompt);
                echoAnswer(describeInput(in));
            }
        } else {
            hostWrite(prompt);
            in = readSourceAnswer();
            // Text such as 'NAME asks for a transparent command and is passed on without its
            // apostrophe. A lone apostrophe is ordinary text.
            if (in.kind == HostInput::kText && in.text.size() > 1 && in.text[0] == '\'') {
                bool handled = false;
                // Either a true result or `handled` means the line was used up. Otherwise it is
                // returned as a normal answer, apostrophe included.
                if (detail::runTransparent(std::string_view(in.text).substr(1), handled) || handled) {
                    if (isCommandActive()) hostWrite("\nResuming command.");
                    continue;
                }
            }
        }
        if (in.kind == HostInput::kEnd && isCommandActive())
            hostWrite("\n*Cancel*"); // the input ended inside a command
        // Cancel and end of input are both reported, whether the answer came from a list, the feed
        // or the source.
        if (in.kind == HostInput::kCancel || in.kind == HostInput::kEnd) detail::noteCancel();
        return in;
    }
}

// For callers that refuse an answer. True means it came from a list, so the caller should give up
// instead of prompting again; false means a new prompt makes sense.
bool rejectListAnswer(const HostInput& in)
{
    if (!in.fromList) return false;
    detail::noteListRejected();
    return true;
}

// ---- keywords ----------------------------------------------------------------------------------

static Keyword makeKeyword(std::string word)
{
    // Splits off the part that must be typed: "LType,LT" gives LT after the comma, "eXit" gives X
    // from its capitals. The global name starts out equal to the local one until parseKeywordList
    // pairs them.
    Keyword k;
    std::string abbrev;
    auto comma = word.find(',');
    if (comma != std::string::npos) {
        abbrev = word.substr(comma + 1);
        word.resize(comma);
    } else {
        // The capital letters; a keyword written without capitals must be typed whole.
        std::u32string cps = utf8Decode(word);
        // A character counts as a capital only if folding changes it, which keeps digits and
        // hyphens out of the abbreviation.
        std::u32string caps;
        for (char32_t c : cps)
            if (upperCase(c) == c && foldCase(c) != c) caps.push_back(c);
        abbrev = caps.empty() ? word : utf8Encode(caps);
    }
    k.local = word;
    k.global = word;
    k.abbrev = abbrev;
    k.globalAbbrev = abbrev;
    return k;
}

// Words before a lone "_" are what the user types, words after it the global names, paired by
// position: "Ja Nein _ Yes No" makes Ja answer Yes. A local word without a partner keeps its own
// name as global, and surplus global words are dropped.
std::vector<Keyword> parseKeywordList(std::string_view list)
{
    std::vector<Keyword> local, global;
    bool inGlobal = false;
    for (std::string& w : splitWords(list)) {
        if (w == "_") {
            inGlobal = true;
            continue;
        }
        (inGlobal ? global : local).push_back(makeKeyword(std::move(w)));
    }
    if (inGlobal) {
        for (std::size_t i = 0; i < local.size() && i < global.size(); ++i) {
            local[i].global = global[i].local;
            local[i].globalAbbrev = global[i].abbrev;
        }
    }
    return local;
}

// Typed text stands for a keyword: the whole keyword, or a prefix that holds its abbreviation.
static bool typedMatches(std::string_view typed, const std::string& word, const std::string& abbrev)
{
    // Compared as folded code points, so the lengths below count characters and a prefix can't end
    // inside a multi-byte one.
    std::u32string t = utf8Decode(foldCase(typed)), w = utf8Decode(foldCase(word)), a = utf8Decode(foldCase(abbrev));
    if (t.empty()) return false;
    // The abbreviation itself matches even when it isn't at the start: for "eXit" both "x" and
    // "exit" match but "ex" doesn't. For "LAyer", "la" and "lay" match and "l" doesn't.
    if (t == w || t == a) return true;
    // Leading abbreviation ("ANnulla"): any prefix of the word at least as long as it.
    bool leading = a.size() <= w.size() && w.compare(0, a.size(), a) == 0;
    return leading && t.size() >= a.size() && t.size() <= w.size() && w.compare(0, t.size(), t) == 0;
}

// Looks for a typed word and returns the global name of its keyword, whichever form was typed.
// `keyword` is left alone when nothing matches.
bool matchKeyword(const std::vector<Keyword>& keywords, std::string_view typed, std::string& keyword)
{
    std::string t = trim(typed);
    if (t.empty()) return false;
    // A leading underscore selects the global names, with no fallback to the local ones.
    if (t[0] == '_' && t.size() > 1) {
        std::string_view g = std::string_view(t).substr(1);
        for (const Keyword& k : keywords)
            if (equalsNoCase(g, k.global)) {
                keyword = k.global;
                return true;
            }
        for (const Keyword& k : keywords)
            if (typedMatches(g, k.global, k.globalAbbrev)) {
                keyword = k.global;
                return true;
            }
        return false;
    }
    // Whole words are tried over the entire list before abbreviations. With "Lines Line", typing
    // "line" gives Line; a single pass would stop at Lines, of which it is a valid prefix.
    for (const Keyword& k : keywords)
        if (equalsNoCase(t, k.local)) {
            keyword = k.global;
            return true;
        }
    for (const Keyword& k : keywords)
        if (typedMatches(t, k.local, k.abbrev)) {
            keyword = k.global;
            return true;
        }
    return false;
}

// Hands over the settings and resets them, so they serve one request. The fresh InitGet is needed
// because moving doesn't clear plain fields such as the flags.
InitGet takeInitGet()
{
    InitGet g = std::move(gInitGet);
    gInitGet = InitGet();
    return g;
}

const InitGet& currentInitGet() { return gInitGet; }

namespace detail {
void setInitGet(int flags, std::string_view keywords)
{
    gInitGet.flags = flags;
    gInitGet.keywords = parseKeywordList(keywords);
}
} // namespace detail

void setLastInput(std::string text) { gLastInput = std::move(text); }
const std::string& lastInput() { return gLastInput; }

// ---- parsers -----------------------------------------------------------------------------------

bool parseReal(std::string_view text, double& value)
{
    std::string t = trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // std::from_chars doesn't accept a leading '+', so it is skipped by hand; a '+' with nothing
    // after it is refused.
    if (*b == '+') ++b;
    if (b == e) return false;
    double v = 0;
    auto r = std::from_chars(b, e, v);
    // The whole text must be a number, so "12abc" fails, as does an overflow such as "1e999".
    // from_chars also reads "inf" and "nan", which the finite test refuses. `value` changes only
    // on success.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parseInt(std::string_view text, long& value)
{
    std::string t = trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+') ++b;
    long v = 0;
    auto r = std::from_chars(b, e, v);
    // "2.5" fails because the point is left unread, and a number too large for long is reported
    // through ec.
    if (r.ec != std::errc() || r.ptr != e) return false;
    value = v;
    return true;
}

static const double kPi = 3.14159265358979323846;

// Degrees, minutes and seconds: "45d30'15\"", "45d", "45.5".
static bool parseDms(std::string_view t, double& degrees)
{
    std::string s(t);
    double total = 0;
    bool any = false;
    std::size_t pos = 0;
    // Factors that turn degrees, minutes and seconds into degrees, indexed by `which` below.
    // "45d30'15\"" adds 45 + 0.5 + 0.0041667.
    const double scale[3] = {1.0, 1.0 / 60.0, 1.0 / 3600.0};
    int next = 0;
    // The sign is set aside and applied to the finished sum, so "-45d30'" is -45.5 and not -44.5.
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        pos = 1;
    }
    while (pos < s.size()) {
        std::size_t end = pos;
        while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
        if (end == pos) return false;
        double v;
        if (!parseReal(std::string_view(s).substr(pos, end - pos), v)) return false;
        int which = -1;
        if (end == s.size()) {
            // Thus "45d30" reads the 30 as minutes.
            which = next; // a number without mark takes the next unit
        } else {
            char m = static_cast<char>(std::tolower(static_cast<unsigned char>(s[end])));
            if (m == 'd' || static_cast<unsigned char>(s[end]) == 0xC2)
                which = 0;
            else if (m == '\'')
                which = 1;
            else if (m == '"')
                which = 2;
            else
                return false;
            if (static_cast<unsigned char>(s[end]) == 0xC2) { // the degree sign, UTF-8 C2 B0
                if (end + 1 >= s.size() || static_cast<unsigned char>(s[end + 1]) != 0xB0) return false;
                ++end;
            }
            ++end;
        }
        // Units must come in falling order, at most once: "30'45d" is refused, and so is a bare
        // number after the seconds, where `which` would be 3.
        if (which < next || which > 2) return false;
        total += v * scale[which];
        next = which + 1;
        any = true;
        pos = end;
    }
    if (!any) return false;
    degrees = neg ? -total : total;
    return true;
}

// Tries bearings, then an r or g suffix, then a plain number in AUNITS, then degrees with marks.
// The result is in radians. `absolute` is true for bearings, which already are directions; other
// results still need userAngleToDirection to apply ANGBASE and ANGDIR.
bool parseAngle(std::string_view text, double& radians, bool& absolute)
{
    std::string t = trim(text);
    absolute = false;
    if (t.empty()) return false;
    std::string u = upperCase(t);
    // Surveyor's bearings.
    if (u == "N" || u == "S" || u == "E" || u == "W") {
        absolute = true;
        radians = u == "E" ? 0 : u == "N" ? kPi / 2 : u == "W" ? kPi : 3 * kPi / 2;
        return true;
    }
    // The angle between the two letters runs from 0 to 90. N45E gives 90 - 45 = 45 degrees, and
    // S30W gives 270 - 30 = 240.
    if (u.size() >= 3 && (u[0] == 'N' || u[0] == 'S') && (u.back() == 'E' || u.back() == 'W')) {
        double deg;
        if (!parseDms(std::string_view(t).substr(1, t.size() - 2), deg) || deg < 0 || deg > 90) return false;
        double a = deg * kPi / 180.0;
        bool north = u[0] == 'N', east = u.back() == 'E';
        double base = north ? kPi / 2 : 3 * kPi / 2;
        // From north or south, turned toward east or west.
        double dir = north ? (east ? base - a : base + a) : (east ? base + a : base - a);
        absolute = true;
        radians = dir;
        return true;
    }
    char last = static_cast<char>(std::tolower(static_cast<unsigned char>(t.back())));
    double v;
    // The suffix overrides AUNITS: "50g" is 50 * pi / 200, or pi / 4. Text ending in r or g
    // without a number before it fails here.
    if (last == 'r' || last == 'g') {
        if (!parseReal(std::string_view(t).substr(0, t.size() - 1), v)) return false;
        radians = last == 'r' ? v : v * kPi / 200.0;
        return true;
    }
    // Comes before parseDms, which would also accept a bare number but read it as degrees whatever
    // AUNITS says.
    if (parseReal(t, v)) {
        switch (sysVarInt("AUNITS")) {
        case 2:
            radians = v * kPi / 200.0;
            break;
        case 3:
            radians = v;
            break;
        default:
            radians = v * kPi / 180.0;
            break;
        }
        return true;
    }
    double deg;
    if (!parseDms(t, deg)) return false;
    radians = deg * kPi / 180.0;
    return true;
}

// Turns a typed angle into a direction. With ANGBASE at 90 degrees, 30 degrees becomes 120, or 60
// when ANGDIR is nonzero.
double userAngleToDirection(double radians, bool absolute)
{
    if (absolute) return radians;
    double base = sysVarReal("ANGBASE");
    return sysVarInt("ANGDIR") ? base - radians : base + radians;
}

static bool parseCoords(std::string_view t, double out[3], int& count)
{
    count = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t comma = t.find(',', pos);
        std::string_view part = t.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        // The count is tested before out[count] is used, so a fourth number fails instead of being
        // stored past the array. An empty part, as in "1,,2", fails in parseReal.
        if (count == 3 || !parseReal(part, out[count])) return false;
        ++count;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return count >= 2;
}

// Reads "x,y", "x,y,z" or "distance<angle", each relative to LASTPOINT after '@'. `out` is written
// only on success, so a caller may try something else with it.
bool parsePoint(std::string_view text, double out[3])
{
    std::string t = trim(text);
    if (t.empty()) return false;
    bool relative = false;
    if (t[0] == '@') {
        relative = true;
        t.erase(0, 1);
    }
    if (!t.empty() && t[0] == '*') t.erase(0, 1);
    t = trim(t);
    double last[3];
    sysVarPoint("LASTPOINT", last);
    // A lone "@" stands for the last point itself.
    if (relative && t.empty()) {
        out[0] = last[0], out[1] = last[1], out[2] = last[2];
        return true;
    }
    auto lt = t.find('<');
    if (lt != std::string::npos) {
        double dist, ang;
        bool absolute;
        if (!parseReal(std::string_view(t).substr(0, lt), dist) ||
            !parseAngle(std::string_view(t).substr(lt + 1), ang, absolute))
            return false;
        double dir = userAngleToDirection(ang, absolute);
        // Polar input starts from the last point or the origin. From (1, 2), "@5<90" gives (1, 7)
        // with AUNITS in degrees and ANGBASE and ANGDIR at 0.
        double ox = relative ? last[0] : 0, oy = relative ? last[1] : 0;
        out[0] = ox + dist * std::cos(dir);
        out[1] = oy + dist * std::sin(dir);
        out[2] = relative ? last[2] : sysVarReal("ELEVATION");
        return true;
    }
    double c[3] = {0, 0, 0};
    int n = 0;
    if (!parseCoords(t, c, n)) return false;
    if (relative) {
        out[0] = last[0] + c[0];
        out[1] = last[1] + c[1];
        // A missing z means no change in height for a relative point, and ELEVATION for one that
        // isn't relative: from (10, 10, 3), "@1,2" gives (11, 12, 3).
        out[2] = last[2] + (n == 3 ? c[2] : 0.0);
    } else {
        out[0] = c[0];
        out[1] = c[1];
        out[2] = n == 3 ? c[2] : sysVarReal("ELEVATION");
    }
    return true;
}

namespace {
PointInputHook gPointHook = nullptr;
}

void setPointInputHook(PointInputHook hook) { gPointHook = hook; }

// Tries a ready point, then typed coordinates, then the hook, which also sees kinds other than
// text. Without a hook those are refused.
bool inputToPoint(const HostInput& in, double out[3])
{
    if (in.kind == HostInput::kPoint) {
        out[0] = in.pt[0];
        out[1] = in.pt[1];
        // An RTPOINT answer takes its z from ELEVATION; the z in pt is ignored for it.
        out[2] = in.restype == RTPOINT ? sysVarReal("ELEVATION") : in.pt[2];
        return true;
    }
    if (in.kind == HostInput::kText && parsePoint(in.text, out)) return true;
    return gPointHook && gPointHook(in, out);
}

void setLastPoint(const double pt[3]) { setSysVarPoint("LASTPOINT", pt); }

void requestUserBreak() { gUserBreak = true; }

namespace detail {
// Reads and clears the flag together, so one request causes one break.
bool takeUserBreak()
{
    bool b = gUserBreak;
    gUserBreak = false;
    return b;
}
void addTempVector(const TempVector& v) { gTempVectors.push_back(v); }
} // namespace detail

// previous_ is saved in the initializer, before the body replaces gSource. The sink captures
// `this`, so the session must stay at its address while it is installed.
ScriptedSession::ScriptedSession() : previous_(gSource)
{
    setInputSource(&input_);
    setOutputSink([this](std::string_view t) { output_.append(t); });
}

// Runs before input_ and output_ are destroyed, so neither the source nor the sink refers to them
// afterwards. A null previous_ brings back the terminal, and the empty sink sends output to
// stdout.
ScriptedSession::~ScriptedSession()
{
    setInputSource(previous_);
    setOutputSink(nullptr);
}

// Returns commands, documents, system variables and pending input to a fresh state. The body
// doesn't touch the input source, the sink, the quiet setting or the point hook.
void resetHost()
{
    resetCommandState();
    gcDocManager->closeAll();
    resetSysVars();
    gInitGet = InitGet();
    gTempVectors.clear();
    clearJigRedraws();
    gLastInput.clear();
    gUserBreak = false;
    detail::clearFeed();
    gcDocManager->curDocument();
}

const std::vector<TempVector>& tempVectors() { return gTempVectors; }
void clearTempVectors() { gTempVectors.clear(); }

} // namespace gch
