// The headless driver: modal loops, the keyboard pipeline, message boxes, choosers and the
// "@" line language.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "ui/afxdlgs.h"
#include "ui/uidriver.h"
#include "ui/uiinternal.h"

using namespace uiint;

namespace {
// The registered reader of input lines, held as a plain pointer and never deleted here, so the
// caller must keep it alive while it is set. Null means no input at all, in which case message
// boxes and choosers fall back to their defaults.
UiInputProvider* gProvider = nullptr;
std::function<void(const std::string&)> gSink;
std::function<void(CWnd*)> gHook;
std::vector<MessageBoxRecord> gBoxLog;
// Answers queued by the program. Each message box takes one from the front before it looks at the
// input, and an answer that is not one of its buttons is used up all the same.
std::deque<int> gQueuedAnswers;
// Open modeless dialogs in the order they registered. The pointers are not owned, and a dialog
// must be unregistered before it goes away, because uiFindModeless reads through each entry
// without asking whether it is alive.
std::vector<CWnd*> gModeless;
std::string gAppTitle = "cadhost";

// Leading blanks and tabs are skipped, so "  @ok" counts as an "@" line. An empty or blank line
// does not.
bool isAtLine(const std::string& l)
{
    size_t i = l.find_first_not_of(" \t");
    return i != std::string::npos && l[i] == '@';
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Removes one pair of quotes, and only when both ends have one. The length test keeps a lone quote
// from being taken as both the opening and the closing one. Blanks inside the quotes survive,
// since the trim comes first.
std::string unquote(std::string s)
{
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// Splits off the first word (a quoted word may hold blanks).
std::string firstWord(const std::string& s, std::string& rest)
{
    std::string t = trim(s);
    if (t.empty()) {
        rest.clear();
        return {};
    }
    // For the text "a b" 3 with its quotes, the word is a b and the rest is 3. When the closing
    // quote is missing, everything after the opening one is the word and the rest is empty.
    if (t[0] == '"') {
        size_t e = t.find('"', 1);
        if (e == std::string::npos) {
            rest.clear();
            return t.substr(1);
        }
        rest = trim(t.substr(e + 1));
        return t.substr(1, e - 1);
    }
    size_t e = t.find_first_of(" \t");
    if (e == std::string::npos) {
        rest.clear();
        return t;
    }
    rest = trim(t.substr(e + 1));
    return t.substr(0, e);
}

// Changes ASCII letters alone, so the bytes of accented UTF-8 letters pass through unaltered
// whatever the locale.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Accepts a decimal number only if it fills the string to its end and fits 32 bits, so callers can
// cast the result to int without loss even where long is wider. "12" passes, while "12a" and ""
// fail. On failure out is left as it was.
bool parseInt(const std::string& s, long& out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (!end || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = v;
    return true;
}

// The window that stands for a message box or chooser while it is up: the focus leaves the
// dialog for it, as it does on Windows.
class CPopupStandIn : public CWnd {
public:
    CPopupStandIn() { createData(CtlKind::Dialog, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1, 1), nullptr, 0); }
};

// Runs f while a temporary window holds the focus, then hands the focus back. The result of f is
// stored before the focus is restored, so f must return a value.
template <class F>
auto withPopupFocus(F&& f)
{
    CWnd* before = CWnd::GetFocus();
    CPopupStandIn popup;
    popup.SetFocus();
    auto r = f();
    // The window that had the focus may have been destroyed in the meantime, so it is asked for
    // before use. If there is nothing to go back to, gFocus is cleared, because popup lives on the
    // stack and the pointer would outlast it.
    if (before && CWnd::isAlive(before))
        before->SetFocus();
    else if (CWnd::GetFocus() == &popup)
        gFocus = nullptr;
    popup.DestroyWindow();
    return r;
}

// Looks at the next line and takes it only if its verb matches, so a caller can try several verbs
// in turn on the same line. The verb passed in must be lower case, because the line's own verb is
// lowered first. On false both the line and arg are untouched.
bool takeAnswerLine(const char* verb, std::string& arg)
{
    std::string line;
    if (!gProvider || !gProvider->peekLine(line) || !isAtLine(line)) return false;
    std::string rest;
    std::string w = lower(firstWord(trim(line).substr(1), rest));
    if (w != verb) return false;
    gProvider->takeLine(line);
    arg = unquote(rest);
    return true;
}

// The labels stand in the same order as the ids from buttonIds. The two switches must be changed
// together, or the printed buttons will not match the answers that are accepted.
const char* buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return "OK/Annulla";
    case MB_ABORTRETRYIGNORE:
        return "Interrompi/Riprova/Ignora";
    case MB_YESNOCANCEL:
        return "Sì/No/Annulla";
    case MB_YESNO:
        return "Sì/No";
    case MB_RETRYCANCEL:
        return "Riprova/Annulla";
    default:
        return "OK";
    }
}

// The order matters: MessageBox uses the default-button number from the type as an index into this
// list.
std::vector<int> buttonIds(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

// Turns the text of an "@answer" line into a button id, from English or Italian names or from the
// number itself, so "6" gives IDYES. Unknown text gives 0, which is in none of the lists from
// buttonIds and therefore makes MessageBox take its default.
int answerId(const std::string& a)
{
    std::string s = lower(a);
    if (s == "ok") return IDOK;
    if (s == "cancel" || s == "annulla") return IDCANCEL;
    if (s == "yes" || s == "si" || s == "sì" || s == "s") return IDYES;
    if (s == "no" || s == "n") return IDNO;
    if (s == "abort" || s == "interrompi") return IDABORT;
    if (s == "retry" || s == "riprova") return IDRETRY;
    if (s == "ignore" || s == "ignora") return IDIGNORE;
    long v;
    if (parseInt(s, v)) return static_cast<int>(v);
    return 0;
}

const char* answerName(int id)
{
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Annulla";
    case IDYES:
        return "Sì";
    case IDNO:
        return "No";
    case IDABORT:
        return "Interrompi";
    case IDRETRY:
        return "Riprova";
    case IDIGNORE:
        return "Ignora";
    default:
        return "?";
    }
}

// Writes red first, although a COLORREF keeps red in its lowest byte. This is the same "#RRGGBB"
// form that uiChooseTrueColor reads, so a printed colour can be given back as an answer.
std::string colorText(COLORREF c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

void describeInto(CWnd* w, std::string& out, int depth);

} // namespace

// ---------------------------------------------------------------------------------------
bool UiLineQueue::peekLine(std::string& line)
{
    // False with the line untouched is the sign for the end of the input. The modal loops and
    // inputEndedAt rely on it.
    if (lines_.empty()) return false;
    line = lines_.front();
    return true;
}
// Gives the same line as the peek before it and removes it. At the end of the input it returns
// false and changes nothing.
bool UiLineQueue::takeLine(std::string& line)
{
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
}

void uiSetInputProvider(UiInputProvider* p) { gProvider = p; }
UiInputProvider* uiInputProvider() { return gProvider; }
void uiSetOutputSink(std::function<void(const std::string&)> sink) { gSink = std::move(sink); }
void uiPrint(const std::string& text)
{
    // A sink gets the text exactly as given. On the console a line end is added if the text lacks
    // one, and the flush makes the text visible before the program goes on to wait for input.
    if (gSink)
        gSink(text);
    else {
        std::cout << text;
        if (text.empty() || text.back() != '\n') std::cout << '\n';
        std::cout.flush();
    }
}
void uiSetDialogHook(std::function<void(CWnd*)> hook) { gHook = std::move(hook); }
const std::vector<MessageBoxRecord>& uiMessageBoxLog() { return gBoxLog; }
void uiClearMessageBoxLog() { gBoxLog.clear(); }
void uiQueueMessageBoxAnswer(int a) { gQueuedAnswers.push_back(a); }
void uiSetApplicationTitle(const std::string& t) { gAppTitle = t; }

namespace uiint {
void registerModeless(CWnd* d)
{
    // A dialog that registers twice is kept once. Otherwise uiHandleLine would count two open
    // dialogs and refuse a line that does not name its target.
    if (std::find(gModeless.begin(), gModeless.end(), d) == gModeless.end()) gModeless.push_back(d);
}
void unregisterModeless(CWnd* d)
{
    gModeless.erase(std::remove(gModeless.begin(), gModeless.end(), d), gModeless.end());
}
} // namespace uiint

std::vector<CWnd*> uiModelessDialogs() { return gModeless; }
// Tries an exact title in all dialogs first, then a title that differs in case, and last a number
// as the dialog id. A dialog titled "12" is therefore found before one whose id is 12. Returns
// null when nothing fits.
CWnd* uiFindModeless(const std::string& title)
{
    for (CWnd* d : gModeless)
        if (d->windowText() == title) return d;
    for (CWnd* d : gModeless)
        if (uiCompareNoCase(d->windowText(), title) == 0) return d;
    long id;
    if (parseInt(title, id))
        for (CWnd* d : gModeless)
            if (d->GetDlgCtrlID() == id) return d;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
int MessageBox(HWND, const std::string& text, const std::string& caption, UINT type)
{
    std::vector<int> ids = buttonIds(type);
    // The default-button bits hold a zero-based index once shifted. MB_YESNO with MB_DEFBUTTON2
    // gives 0x100 >> 8 = 1, so ids[1], IDNO, is the default. An index past the end of the list
    // falls back to the first button.
    size_t def = ((type & MB_DEFMASK) >> 8);
    int result = ids[def < ids.size() ? def : 0];
    std::string arg;
    // Queued answers come before the input: while one is waiting, an "@answer" line stays unread.
    // With neither, the default button is the result and a line for some other purpose is left for
    // its own reader.
    if (!gQueuedAnswers.empty()) {
        int a = gQueuedAnswers.front();
        gQueuedAnswers.pop_front();
        if (std::find(ids.begin(), ids.end(), a) != ids.end()) result = a;
    } else if (takeAnswerLine("answer", arg)) {
        int a = answerId(arg);
        if (std::find(ids.begin(), ids.end(), a) != ids.end())
            result = a;
        else
            uiPrint("@answer " + arg + ": not a button of this message box, default taken");
    }
    std::string cap = caption.empty() ? gAppTitle : caption;
    withPopupFocus([&] {
        uiPrint("[" + cap + "] " + text + " [" + buttonsOf(type) + "] -> " + answerName(result));
        return 0;
    });
    // The log keeps the caption as it was shown, with the application title filled in for an empty
    // one, and the button that was really taken.
    gBoxLog.push_back({text, cap, type, result});
    return result;
}

int AfxMessageBox(const std::string& text, UINT type, UINT) { return MessageBox(nullptr, text, "", type); }
int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    return AfxMessageBox(loadResourceString(stringId), type, helpId);
}

// ---------------------------------------------------------------------------------------
namespace {

// A chooser the input ended at: nobody chose, so it is cancelled, and the reader is asked for
// the line that is not there (the host counts the command as cut short).
bool inputEndedAt(const std::string& title)
{
    std::string line;
    // Without a provider there is no input that could end, so the chooser carries on with its
    // default. A line that can still be peeked, of whatever kind, also means that the input goes
    // on.
    if (!gProvider || gProvider->peekLine(line)) return false;
    uiPrint("[" + title + "] -> annullato: the input ended");
    gProvider->takeLine(line);
    return true;
}

// Tells both the output and the provider that an answer was no good. The choosers then return
// IDCANCEL rather than going on with their initial value.
void refused(const std::string& why)
{
    uiPrint(why);
    if (gProvider) gProvider->answerRefused();
}

} // namespace

int uiChooseFile(const FileChooserRequest& rq, std::string& chosen)
{
    std::string arg;
    std::string answer;
    bool cancelled = false;
    std::string line;
    std::string title = rq.title.empty() ? std::string(rq.folder ? "Cartella" : "File") : rq.title;
    // This must come before the default is considered. An ended input would otherwise look like a
    // line that is not an answer, and the default name would be accepted though nobody chose it.
    if (inputEndedAt(title)) return IDCANCEL;
    // Only the verb that fits the request is taken, "folder" for a folder chooser and "file" for
    // the rest. If the next line is none of the chooser's verbs, it stays in the input and the
    // default name is used, just as with "@ok".
    if (takeAnswerLine(rq.folder ? "folder" : "file", arg))
        answer = arg;
    else if (takeAnswerLine("cancel", arg))
        cancelled = true;
    else if (takeAnswerLine("ok", arg))
        answer = rq.defaultName;
    else
        answer = rq.defaultName;
    // An empty answer counts as a cancel, and so does an empty default name. In both cases chosen
    // keeps the caller's value.
    if (cancelled || answer.empty()) {
        uiPrint("[" + title + "] -> annullato");
        return IDCANCEL;
    }
    namespace fs = std::filesystem;
    // A relative answer is placed in the initial folder, and the default extension is added when
    // the name has none. With folder "/tmp" and extension "txt", "plan" becomes /tmp/plan.txt,
    // while "plan.v2" keeps its own ending. The dot is added here, so the default extension must
    // come without one.
    fs::path p(answer);
    if (p.is_relative() && !rq.initialFolder.empty()) p = fs::path(rq.initialFolder) / p;
    if (!rq.folder && !rq.defaultExtension.empty() && !p.has_extension()) p += "." + rq.defaultExtension;
    chosen = p.string();
    uiPrint("[" + title + "] -> " + chosen);
    return IDOK;
}

// Picks a colour number from 0 to 256, where 0 stands for by block and 256 for by layer. When
// those two are not allowed the range is 1 to 255. With no "@color" line the initial value is
// accepted as it is, without a range check.
int uiChooseAciColor(int initial, bool allowByLayerBlock, int& chosen)
{
    std::string arg;
    if (inputEndedAt("Colore")) return IDCANCEL;
    if (takeAnswerLine("cancel", arg)) return IDCANCEL;
    int c = initial;
    if (takeAnswerLine("color", arg)) {
        std::string a = lower(arg);
        long v;
        if (a == "bylayer" || a == "daLayer")
            v = 256;
        else if (a == "byblock" || a == "dablocco")
            v = 0;
        else if (!parseInt(a, v))
            v = -1;
        // Text that is not a number has been turned into -1 above, so this one test refuses both
        // bad text and numbers out of range.
        if (v < 0 || v > 256 || (!allowByLayerBlock && (v == 0 || v == 256))) {
            refused("@color " + arg + ": not a colour of this chooser");
            return IDCANCEL;
        }
        c = static_cast<int>(v);
    }
    chosen = c;
    uiPrint("[Colore] -> " + std::to_string(c));
    return IDOK;
}

int uiChooseTrueColor(COLORREF initial, COLORREF& chosen)
{
    std::string arg;
    if (inputEndedAt("Colore")) return IDCANCEL;
    if (takeAnswerLine("cancel", arg)) return IDCANCEL;
    COLORREF c = initial;
    if (takeAnswerLine("color", arg)) {
        int r, g, b;
        unsigned hex;
        char tail;
        // The extra %c catches leftover text: a count of 1, or of 3 in the second form, means that
        // nothing followed the colour. The length of 7 asks for all six digits, so "#FFF" is
        // refused. "#FF8000" and "255,128,0" both give red 255, green 128, blue 0.
        if (std::sscanf(arg.c_str(), "#%6x%c", &hex, &tail) == 1 && arg.size() == 7)
            c = RGB((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
        else if (std::sscanf(arg.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) == 3 && r >= 0 && r < 256 && g >= 0 &&
                 g < 256 && b >= 0 && b < 256)
            c = RGB(r, g, b);
        else {
            refused("@color " + arg + ": not a colour");
            return IDCANCEL;
        }
    }
    chosen = c;
    uiPrint("[Colore] -> " + colorText(c));
    return IDOK;
}

CFileDialog::CFileDialog(BOOL open, const std::string& ext, const std::string& name, DWORD flags,
                         const std::string& filter, CWnd*)
    : open_(open != FALSE), ext_(ext), name_(name), filter_(filter)
{
    m_ofn.Flags = flags;
}
INT_PTR CFileDialog::DoModal()
{
    FileChooserRequest rq;
    rq.title = m_ofn.lpstrTitle;
    rq.defaultName = name_;
    rq.defaultExtension = ext_;
    rq.filter = filter_;
    rq.initialFolder = m_ofn.lpstrInitialDir;
    rq.save = !open_;
    std::string chosen;
    int r = uiChooseFile(rq, chosen);
    // The existence test applies to open dialogs with OFN_FILEMUSTEXIST. A missing file ends in a
    // message box and IDCANCEL, and path_ keeps what it held before. The message box may itself
    // take an "@answer" line or a queued answer.
    if (r == IDOK && open_ && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !std::filesystem::exists(chosen)) {
        AfxMessageBox(chosen + "\nFile non trovato.", MB_OK | MB_ICONEXCLAMATION);
        return IDCANCEL;
    }
    if (r == IDOK) path_ = chosen;
    return r;
}
std::string CFileDialog::GetFileName() const { return std::filesystem::path(path_).filename().string(); }
// The library returns the extension with its dot, which is dropped here: "a/b.txt" gives "txt". An
// empty extension must be returned before substr(1), which would throw on an empty string.
std::string CFileDialog::GetFileExt() const
{
    std::string e = std::filesystem::path(path_).extension().string();
    return e.empty() ? e : e.substr(1);
}
std::string CFileDialog::GetFileTitle() const { return std::filesystem::path(path_).stem().string(); }
std::string CFileDialog::GetFolderPath() const { return std::filesystem::path(path_).parent_path().string(); }

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd*)
{
    m_cc.rgbResult = initial;
    m_cc.Flags = flags;
}
INT_PTR CColorDialog::DoModal()
{
    COLORREF c = m_cc.rgbResult;
    // The same variable serves as input and output. That works because the initial colour is
    // passed by value. The stored result changes only on IDOK, so a cancelled dialog keeps its
    // earlier colour.
    int r = uiChooseTrueColor(c, c);
    if (r == IDOK) m_cc.rgbResult = c;
    return r;
}

// ---------------------------------------------------------------------------------------
// Keyboard pipeline.
namespace uiint {

namespace {
// Handles Tab, Enter and Escape for a control inside a dialog. True means that the key is used up
// and processInputQueue must not dispatch it. Other messages, and keys sent to a window whose
// top-level parent is no dialog, return false and go on to the window itself.
bool dialogManager(const MSG& m)
{
    if (m.message != WM_KEYDOWN || !CWnd::isAlive(m.hwnd)) return false;
    CWnd* target = m.hwnd;
    CWnd* top = target->GetTopLevelParent();
    if (!top || !top->isDialogWindow()) return false;
    UINT code = target->OnGetDlgCode();
    // A control that wants all keys gets even Enter and Escape itself. One that asks for Tab alone
    // keeps only that key, as tested below.
    if (code & DLGC_WANTALLKEYS) return false;
    switch (m.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        top->dialogNavigate(target, GetKeyState(VK_SHIFT) < 0);
        return true;
    case VK_RETURN: {
        // Enter on a focused button presses that button, not the dialog's default one.
        if (target->kind() == CtlKind::Button && target != top) {
            target->notifyParent(BN_CLICKED);
            return true;
        }
        int def = IDOK;
        if (auto dlg = dynamic_cast<CDialog*>(top)) def = LOWORD(dlg->GetDefID());
        CWnd* btn = nullptr;
        // The default button is looked for in the tab order first, where the last match wins, and
        // then among the dialog's direct items. It may still be null, and the command is sent all
        // the same so that a dialog without such a button can react to Enter.
        for (CWnd* w : tabOrder(top))
            if (w->GetDlgCtrlID() == def) btn = w;
        if (!btn) btn = top->GetDlgItem(def);
        // A disabled default button swallows Enter: the key counts as handled, but no command is
        // sent.
        if (btn && !btn->IsWindowEnabled()) return true;
        top->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(def), BN_CLICKED), reinterpret_cast<LPARAM>(btn));
        return true;
    }
    case VK_ESCAPE: {
        // Escape sends IDCANCEL even when the dialog has no such control. A disabled one blocks
        // it, which means a dialog can stay open after this key.
        CWnd* btn = top->GetDlgItem(IDCANCEL);
        if (btn && !btn->IsWindowEnabled()) return true;
        top->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(btn));
        return true;
    }
    default:
        return false;
    }
}

bool walkPreTranslate(MSG& m)
{
    // Offers the message to the target first and then to each parent in turn, until one of them
    // takes it. If a handler destroyed the target without claiming the message, it is treated as
    // taken, since nobody is left to receive it.
    for (CWnd* w = m.hwnd; w && CWnd::isAlive(w); w = w->data()->parent) {
        if (w->PreTranslateMessage(&m)) return true;
        if (!CWnd::isAlive(m.hwnd)) return true;
    }
    return false;
}
} // namespace

// The message goes to the back of the queue, so keys that a handler has already queued are handled
// before it. The queue is worked off before this returns.
void processKeyboard(MSG m)
{
    gInput.push_back(m);
    processInputQueue();
}

void processInputQueue()
{
    // Each message is taken off before it is handled, so a handler that starts this loop again
    // will not see it twice. The window is checked once more after the pre-translate step, which
    // may have destroyed it. The dialog keys come before TranslateMessage, so a key the dialog
    // used does not also become a character.
    while (!gInput.empty()) {
        MSG m = gInput.front();
        gInput.pop_front();
        if (!CWnd::isAlive(m.hwnd)) continue;
        if (walkPreTranslate(m)) continue;
        if (!CWnd::isAlive(m.hwnd)) continue;
        if (dialogManager(m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

} // namespace uiint

// ---------------------------------------------------------------------------------------
void uiPumpMessages()
{
    processInputQueue();
    // Posted messages follow the pending keys. The limit of 10000 stops a handler that keeps
    // posting to itself from holding the loop forever, and whatever is left stays queued for the
    // next call. Messages for windows that are gone are dropped.
    for (int guard = 0; guard < 10000 && !gPosted.empty(); ++guard) {
        PostedMessage p = gPosted.front();
        gPosted.pop_front();
        if (CWnd::isAlive(p.target)) p.target->SendMessage(p.msg, p.w, p.l);
    }
    emptyGraveyard();
}

namespace {
// The order of the two tests matters: the data of a destroyed window must not be read, so a dead
// dialog counts as ended straight away.
bool ended(CWnd* d) { return !CWnd::isAlive(d) || d->data()->ended; }
} // namespace

namespace {

std::string qtext(const std::string& s);

const char* kDialogLines =
    "@set ID TEXT, @select ID ITEM, @check ID 0|1, @click ID, @wheel ID DELTA, @track ID COLUMN WIDTH, @show, @ok, "
    "@cancel";

// At a terminal the dialog is shown and waits for its "@" lines; Escape or the end of the input
// cancels it.
void runModalAtTerminal(CWnd* dlg)
{
    UiDialogDriver(dlg).show();
    while (!ended(dlg)) {
        uiPumpMessages();
        // The messages just pumped may have closed the dialog, and in that case no further line
        // must be asked for.
        if (ended(dlg)) break;
        uiPrint("\n@ lines for dialog " + qtext(dlg->windowText()) + " (" + kDialogLines + "): ");
        std::string line;
        if (!gProvider->peekLine(line)) {
            uiPrint("\ndialog " + qtext(dlg->windowText()) + " cancelled: the input ended");
            UiDialogDriver(dlg).cancel();
            continue;
        }
        // The line leaves the input before it is carried out. A command can open a message box or
        // chooser, which then has to find its own answer as the next line.
        gProvider->takeLine(line);
        UiDialogDriver drv(dlg);
        if (isAtLine(line)) {
            if (!drv.execute(line)) uiPrint("\n" + trim(line) + ": " + drv.lastError);
        } else if (lower(trim(line)) == "*cancel*") {
            drv.cancel();
        } else {
            uiPrint("\nonly @ lines answer the dialog; @ok or @cancel closes it");
        }
    }
    uiPumpMessages();
}

// Drops each "&" marker and keeps the character after it: "&OK" gives "OK" and "A&&B" gives "A&B".
// An "&" at the very end is kept.
std::string withoutMnemonic(const std::string& s)
{
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        r += s[i];
    }
    return r;
}

} // namespace

std::string UiDialogDriver::okButtonText() const
{
    // Prefers a visible button with the id IDOK and otherwise asks the dialog for its default
    // button. An empty result means that no such button was found, and uiRunModal then reports
    // Enter instead.
    CWnd* b = control(IDOK);
    if (!(b && b->IsWindowVisible() && b->kind() == CtlKind::Button))
        if (auto d = dynamic_cast<CDialog*>(dlg_)) b = control(static_cast<int>(LOWORD(d->GetDefID())));
    return b && b->kind() == CtlKind::Button ? withoutMnemonic(b->windowText()) : std::string();
}

void uiRunModal(CWnd* dlg)
{
    // The hook is copied before the call, so it can install another hook while it runs without
    // destroying the function being executed.
    if (gHook) {
        auto hook = gHook;
        hook(dlg);
    }
    if (gProvider && gProvider->interactive()) {
        runModalAtTerminal(dlg);
        return;
    }
    // Counts the attempts to close the dialog without an "@" line: 0 presses OK, 1 cancels, and
    // from 2 on the dialog is ended by force. A dialog that refuses OK, for instance after a
    // failed check, thus still comes to an end. Lines carried out in between do not reset the
    // count.
    int implicit = 0;
    bool inputEnded = false;
    while (!ended(dlg)) {
        uiPumpMessages();
        if (ended(dlg)) break;
        std::string line;
        // A line that does not start with "@" is only looked at. It stays in the input for whoever
        // reads after the dialog has closed.
        const bool more = gProvider && gProvider->peekLine(line);
        if (more && isAtLine(line)) {
            // Taken before it is executed, so that a message box or chooser opened by the command
            // finds its own answer next in the input.
            gProvider->takeLine(line);
            UiDialogDriver drv(dlg);
            if (!drv.execute(line)) uiPrint(trim(line) + ": " + drv.lastError);
            continue;
        }
        UiDialogDriver drv(dlg);
        if (gProvider && !more && !inputEnded) {
            // The input ended with the dialog open: nobody accepted it, so it is cancelled, and
            // the reader is told that the input ran out in the middle of a command.
            inputEnded = true;
            uiPrint("\ndialog " + qtext(dlg->windowText()) + " cancelled: the input ended");
            // There is no line left to take. The call is what tells the provider that a line was
            // wanted, and inputEnded makes sure this happens once per dialog. With implicit at 2,
            // a dialog that survives the cancel is ended by force on the next pass, without OK
            // being tried.
            gProvider->takeLine(line);
            drv.cancel();
            implicit = 2;
            continue;
        }
        // The next line is not the dialog's: the user accepts it as shown; when it refuses, cancels.
        if (implicit == 0) {
            // The button text is read and printed before ok() runs, since pressing the button may
            // destroy the dialog. With no provider the dialog is accepted without this message.
            std::string button = drv.okButtonText();
            if (gProvider)
                uiPrint("\ndialog " + qtext(dlg->windowText()) + ": no @ line closed it, closed with " +
                        (button.empty() ? std::string("Enter") : "its default button " + qtext(button)));
            drv.ok();
        } else if (implicit == 1)
            drv.cancel();
        else {
            uiPrint("dialog \"" + dlg->windowText() + "\" closed by the driver");
            // EndDialog skips the button handlers that may have refused the two earlier attempts.
            // Dialogs and property sheets each have their own version, hence the two casts.
            if (auto d = dynamic_cast<CDialog*>(dlg))
                d->EndDialog(IDCANCEL);
            else if (auto s = dynamic_cast<CPropertySheet*>(dlg))
                s->EndDialog(IDCANCEL);
        }
        ++implicit;
    }
    uiPumpMessages();
}

bool uiHandleLine(const std::string& line)
{
    // False without a message means that the line is no "@" line and belongs to someone else. The
    // other failures below print their reason first.
    if (!isAtLine(line)) return false;
    std::string rest;
    std::string verb = lower(firstWord(trim(line).substr(1), rest));
    CWnd* target = nullptr;
    std::string sub = line;
    // A line such as @in "Layers" click 5 names its dialog: the title is Layers and the command
    // becomes "@click 5". The inner command is written without an "@" of its own, because one is
    // added here.
    if (verb == "in") {
        std::string after;
        std::string title = firstWord(rest, after);
        target = uiFindModeless(title);
        if (!target) {
            uiPrint(trim(line) + ": no open dialog \"" + title + "\"");
            return false;
        }
        // Without "@in" the line needs exactly one open modeless dialog. With none or several the
        // target would be unclear, so the line is refused.
        sub = "@" + after;
    } else if (gModeless.size() == 1) {
        target = gModeless.front();
    } else {
        uiPrint(trim(line) + ": no dialog is open for it");
        return false;
    }
    UiDialogDriver drv(target);
    bool ok = drv.execute(sub);
    if (!ok) uiPrint(trim(line) + ": " + drv.lastError);
    uiPumpMessages();
    return ok;
}

// ---------------------------------------------------------------------------------------
bool UiDialogDriver::fail(const std::string& why)
{
    // Returning false here lets the commands report and leave in one step with "return fail(...)".
    lastError = why;
    return false;
}

CWnd* UiDialogDriver::control(int id) const
{
    if (!CWnd::isAlive(dlg_)) return nullptr;
    // In a property sheet the active page is searched first, so an id used on several pages means
    // the one on show. The page needs a window for this, hence the test of m_hWnd.
    if (auto s = dynamic_cast<CPropertySheet*>(dlg_)) {
        CPropertyPage* p = s->GetActivePage();
        if (p && p->m_hWnd)
            if (CWnd* c = p->GetDlgItem(id)) return c;
    }
    if (CWnd* c = dlg_->GetDlgItem(id)) return c;
    // The last resort is a search through all descendants, depth first. Nested dialogs are
    // searched but are not returned themselves, because their ids are not control ids. A
    // std::function is used since the lambda has to call itself.
    std::function<CWnd*(CWnd*)> deep = [&](CWnd* w) -> CWnd* {
        for (CWnd* c : w->childWindows()) {
            if (c->GetDlgCtrlID() == id && c->kind() != CtlKind::Dialog) return c;
            if (CWnd* f = deep(c)) return f;
        }
        return nullptr;
    };
    return deep(dlg_);
}

// Finds a control that a user could work with now. It returns null with lastError set when the
// control is missing, hidden or disabled, so callers can simply return false.
CWnd* UiDialogDriver::need(int id)
{
    if (id == IDC_STATIC) {
        lastError = "static texts without an id cannot be addressed";
        return nullptr;
    }
    CWnd* c = control(id);
    if (!c) {
        lastError = "no control " + std::to_string(id);
        return nullptr;
    }
    if (!c->IsWindowVisible()) {
        lastError = "control " + std::to_string(id) + " is hidden";
        return nullptr;
    }
    if (!c->IsWindowEnabled()) {
        lastError = "control " + std::to_string(id) + " is disabled";
        return nullptr;
    }
    return c;
}

bool UiDialogDriver::typeInto(CWnd* w, const std::string& text)
{
    // Sends the text as one WM_CHAR per code point, decoding UTF-8 on the way. "è" is the bytes C3
    // A8: C3 & 1F = 3, then (3 << 6) | 28 hex = E8 hex, which is sent as a single character while
    // i moves on by 2. The loop stops once the window is destroyed.
    for (size_t i = 0; i < text.size() && CWnd::isAlive(w);) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 3 < text.size() + 0)
            n = 4, cp = c & 0x07;
        else if (c >= 0xE0)
            n = 3, cp = c & 0x0F;
        else if (c >= 0xC0)
            n = 2, cp = c & 0x1F;
        // The bound on i + k keeps a sequence that is cut off at the end of the text from being
        // read past its end.
        for (size_t k = 1; k < n && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        if (cp == '\r') continue; // a line end of the value is typed as Enter ('\n')
        // The focus is looked up again for each character, because a handler may move it while the
        // text is being typed. The rest then goes to the new control, as it does with a real
        // keyboard.
        CWnd* target = CWnd::GetFocus() ? CWnd::GetFocus() : w;
        MSG m;
        m.hwnd = target;
        m.message = WM_CHAR;
        // Enter reaches a window as the character '\r', so '\n' is turned into it. Together with
        // the skipped '\r' above, "\r\n" gives one Enter and not two.
        m.wParam = cp == '\n' ? '\r' : cp;
        processKeyboard(m);
    }
    return true;
}

bool UiDialogDriver::mouseClick(CWnd* w, bool dbl)
{
    CRect r;
    w->GetClientRect(&r);
    CPoint c = r.CenterPoint();
    CPoint s = c;
    w->ClientToScreen(&s);
    // Mouse button messages carry client coordinates, while gMessagePos holds the same point on
    // the screen. It is set before sending so that handlers can already read it.
    gMessagePos = s;
    LPARAM lp = static_cast<LPARAM>(MAKELONG(static_cast<unsigned>(c.x), static_cast<unsigned>(c.y)));
    w->SendMessage(WM_LBUTTONDOWN, 0, lp);
    // Any of these messages can close the dialog, so the window is checked before each further
    // one. A double click is sent in the order down, up, double click, up, as Windows does.
    if (CWnd::isAlive(w)) w->SendMessage(WM_LBUTTONUP, 0, lp);
    if (dbl && CWnd::isAlive(w)) {
        w->SendMessage(WM_LBUTTONDBLCLK, 0, lp);
        if (CWnd::isAlive(w)) w->SendMessage(WM_LBUTTONUP, 0, lp);
    }
    uiPumpMessages();
    return true;
}

// Returns the row for an item given as text or number, or -1. Exact text wins over text that
// differs in case, and only then is the item read as a zero-based index, with or without "#". In a
// list that holds the text "3", the item "3" is that row, while "#3" usually reaches row 3. List
// controls are compared by their first column.
int UiDialogDriver::findItem(CWnd* w, const std::string& item) const
{
    WndData* d = w->data();
    std::vector<std::string> texts;
    if (w->kind() == CtlKind::ListCtrl) {
        auto lc = static_cast<CListCtrl*>(w);
        for (int i = 0; i < lc->GetItemCount(); ++i) texts.push_back(lc->GetItemText(i, 0));
    } else {
        for (auto& e : d->items) texts.push_back(e.text);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == item) return static_cast<int>(i);
    for (size_t i = 0; i < texts.size(); ++i)
        if (uiCompareNoCase(texts[i], item) == 0) return static_cast<int>(i);
    std::string idx = item;
    if (!idx.empty() && idx[0] == '#') idx = idx.substr(1);
    long v;
    if (parseInt(idx, v) && v >= 0 && v < static_cast<long>(texts.size())) return static_cast<int>(v);
    return -1;
}

bool UiDialogDriver::focus(int id)
{
    CWnd* c = need(id);
    if (!c) return false;
    if (c->kind() == CtlKind::Static || c->kind() == CtlKind::Picture || c->kind() == CtlKind::GroupBox)
        return fail("control " + std::to_string(id) + " does not take the focus");
    if (CWnd::GetFocus() == c) return true; // already there: the text keeps its selection
    // Inside a dialog GotoDlgCtrl is used rather than plain SetFocus, because it also selects the
    // text of an edit control, as moving there with Tab would.
    if (auto d = dynamic_cast<CDialog*>(c->GetParent()))
        d->GotoDlgCtrl(c);
    else
        c->SetFocus();
    uiPumpMessages();
    // The control that lost the focus may take it back, for example after a failed check of its
    // value. The test therefore comes after the messages have been handled.
    if (CWnd::GetFocus() != c) return fail("control " + std::to_string(id) + " did not take the focus");
    return true;
}

bool UiDialogDriver::set(int id, const std::string& value)
{
    CWnd* c = need(id);
    if (!c) return false;
    switch (c->kind()) {
    case CtlKind::Edit:
    case CtlKind::ComboBox: {
        // The lowest two style bits hold the kind of combo box. A pure drop-down list has no text
        // field, so the value must be one of its items and the work is passed to select.
        if (c->kind() == CtlKind::ComboBox && (c->GetStyle() & 3) == CBS_DROPDOWNLIST) return select(id, {value});
        if (c->kind() == CtlKind::Edit && (c->GetStyle() & ES_READONLY))
            return fail("control " + std::to_string(id) + " is read-only");
        if (!focus(id)) return false;
        WndData* d = c->data();
        // Selects the whole old text, so the first typed character replaces it. The end is counted
        // in code points, not bytes: "è" counts as 1.
        d->selStart = 0;
        d->selEnd = codePoints(d->text);
        // An empty value has no characters to type, so the selected text is removed with the
        // Delete key. If the field is already empty no key is sent.
        if (value.empty()) {
            if (d->selEnd > 0) key(VK_DELETE);
        } else
            typeInto(c, value);
        return true;
    }
    case CtlKind::Slider:
    case CtlKind::ScrollBar:
        return scroll(id, value);
    case CtlKind::CheckBox:
    case CtlKind::RadioButton: {
        long v;
        if (!parseInt(value, v)) return fail("a check box takes 0, 1 or 2");
        return check(id, static_cast<int>(v));
    }
    case CtlKind::ListBox:
    case CtlKind::ListCtrl:
    case CtlKind::TreeCtrl:
        return select(id, {value});
    default:
        return fail("control " + std::to_string(id) + " cannot be typed into");
    }
}

bool UiDialogDriver::type(const std::string& text)
{
    CWnd* f = CWnd::GetFocus();
    if (!f) return fail("no control has the focus");
    return typeInto(f, text);
}

bool UiDialogDriver::key(UINT vk, int id, bool ctrl)
{
    // An id of 0 means the control that has the focus now. Any other id must first be able to take
    // the focus.
    if (id && !focus(id)) return false;
    CWnd* f = CWnd::GetFocus();
    if (!f) return fail("no control has the focus");
    // Ctrl is held just while the key is processed, so handlers that ask for the key state see it
    // down. It is released before the posted messages run.
    if (ctrl) uiSetKeyState(VK_CONTROL, true);
    MSG m;
    m.hwnd = f;
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    processKeyboard(m);
    if (ctrl) {
        uiSetKeyState(VK_CONTROL, false);
    }
    uiPumpMessages();
    return true;
}

bool UiDialogDriver::key(const std::string& name, int id)
{
    std::string n = lower(name);
    bool ctrl = false;
    // "ctrl+" is looked for before "shift+". The named keys become key-down messages, and a single
    // character without Ctrl is typed as text.
    if (n.rfind("ctrl+", 0) == 0) {
        ctrl = true;
        n = n.substr(5);
    }
    if (n.rfind("shift+", 0) == 0) {
        // Shift stays down for the whole nested call, so "shift+tab" reaches dialogManager with
        // Shift held and moves backwards.
        uiSetKeyState(VK_SHIFT, true);
        bool r = key(n.substr(6), id);
        uiSetKeyState(VK_SHIFT, false);
        return r;
    }
    static const std::pair<const char*, UINT> names[] = {
        {"enter", VK_RETURN},   {"return", VK_RETURN}, {"tab", VK_TAB},    {"esc", VK_ESCAPE},
        {"escape", VK_ESCAPE},  {"delete", VK_DELETE}, {"del", VK_DELETE}, {"back", VK_BACK},
        {"backspace", VK_BACK}, {"space", VK_SPACE},   {"up", VK_UP},      {"down", VK_DOWN},
        {"left", VK_LEFT},      {"right", VK_RIGHT},   {"home", VK_HOME},  {"end", VK_END},
        {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT}, {"f1", VK_F1},      {"f2", VK_F2}};
    for (auto& [k, v] : names)
        if (n == k) return key(v, id, ctrl);
    if (n.size() == 1) {
        if (ctrl) {
            if (id && !focus(id)) return false;
            CWnd* f = CWnd::GetFocus();
            if (!f) return fail("no control has the focus");
            uiSetKeyState(VK_CONTROL, true);
            MSG m;
            m.hwnd = f;
            m.message = WM_CHAR;
            // Ctrl with a letter arrives as a control character: for "ctrl+c", 'C' - 'A' + 1 = 3.
            m.wParam = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(n[0]))) - 'A' + 1;
            processKeyboard(m);
            uiSetKeyState(VK_CONTROL, false);
            uiPumpMessages();
            return true;
        }
        if (id && !focus(id)) return false;
        return type(n);
    }
    return fail("unknown key " + name);
}

bool UiDialogDriver::check(int id, int state)
{
    CWnd* c = need(id);
    if (!c) return false;
    if (c->kind() != CtlKind::CheckBox && c->kind() != CtlKind::RadioButton)
        return fail("control " + std::to_string(id) + " is not a check box or radio button");
    if (state < 0 || state > 2) return fail("state must be 0, 1 or 2");
    // The third state exists only on three-state boxes. Refusing it here avoids pointless clicks
    // on a box that cannot reach it.
    if (state == 2) {
        UINT t = c->GetStyle() & BS_TYPEMASK;
        if (t != BS_AUTO3STATE && t != BS_3STATE) return fail("control " + std::to_string(id) + " has two states");
    }
    if (c->kind() == CtlKind::RadioButton) {
        if (state == 0) return fail("a radio button is unchosen by choosing another");
        // A chosen radio button is not clicked again, so its handler does not run for a state that
        // is already there.
        if (c->checkState() == 1) return true;
        return mouseClick(c, false);
    }
    UINT t = c->GetStyle() & BS_TYPEMASK;
    bool automatic = t == BS_AUTOCHECKBOX || t == BS_AUTO3STATE;
    // Click until it shows the state: an automatic box cycles; a manual one is set by its
    // handler, so one click is all a user can do.
    for (int guard = 0; guard < 3 && CWnd::isAlive(c) && c->checkState() != state; ++guard) {
        mouseClick(c, false);
        if (!automatic) break;
    }
    // The state is read back from the control, because its handler may have refused or undone the
    // click.
    if (CWnd::isAlive(c) && c->checkState() != state)
        return fail("check box " + std::to_string(id) + " stayed at " + std::to_string(c->checkState()));
    return true;
}

bool UiDialogDriver::select(int id, const std::vector<std::string>& items)
{
    CWnd* c = need(id);
    if (!c) return false;
    WndData* d = c->data();
    switch (c->kind()) {
    case CtlKind::ListBox: {
        // All items are looked up before anything changes, so one unknown name leaves the
        // selection as it was. The other list kinds below follow the same rule.
        std::vector<int> rows;
        for (const std::string& it : items) {
            int r = findItem(c, it);
            if (r < 0) return fail("no item \"" + it + "\" in list " + std::to_string(id));
            rows.push_back(r);
        }
        bool multi = d->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
        if (rows.size() > 1 && !multi) return fail("list " + std::to_string(id) + " takes one item");
        c->SetFocus();
        // Moving the focus can run handlers that refuse it or close the dialog, so both are
        // checked and the data pointer is fetched anew before it is used.
        if (!CWnd::isAlive(c) || CWnd::GetFocus() != c)
            return fail("list " + std::to_string(id) + " did not take the focus");
        d = c->data();
        if (multi) {
            for (auto& e : d->items) e.selected = false;
            for (int r : rows) d->items[static_cast<size_t>(r)].selected = true;
        }
        // The last item named becomes the current one, also in a multiple selection. With no items
        // curSel is -1, while the caret stays at row 0 or above.
        d->curSel = rows.empty() ? -1 : rows.back();
        d->caret = std::max(0, d->curSel);
        // The parent hears of the change only if the list has LBS_NOTIFY, as on Windows.
        if (d->style & LBS_NOTIFY) c->notifyParent(LBN_SELCHANGE);
        uiPumpMessages();
        return true;
    }
    case CtlKind::ComboBox: {
        if (items.size() != 1) return fail("a combo box takes one item");
        int r = findItem(c, items[0]);
        if (r < 0) return fail("no item \"" + items[0] + "\" in combo " + std::to_string(id));
        c->SetFocus();
        if (!CWnd::isAlive(c)) return true;
        d = c->data();
        // A simple combo box has its list open all the time, so it sends no drop-down or close-up
        // messages. The others send CBN_DROPDOWN, then CBN_SELENDOK, CBN_CLOSEUP and
        // CBN_SELCHANGE. Any handler may close the dialog, hence the repeated checks.
        bool drop = (d->style & 3) != CBS_SIMPLE;
        if (drop) c->notifyParent(CBN_DROPDOWN);
        if (!CWnd::isAlive(c)) return true;
        // The data is fetched again after the drop-down message, whose handler had a chance to
        // change the control. The new selection is stored before the remaining messages so that
        // their handlers read the new item.
        d = c->data();
        d->curSel = r;
        // Combo boxes with a text field also take over the item's text. For a drop-down list the
        // index alone is set.
        if ((d->style & 3) != CBS_DROPDOWNLIST) d->text = d->items[static_cast<size_t>(r)].text;
        if (drop) c->notifyParent(CBN_SELENDOK);
        if (drop && CWnd::isAlive(c)) c->notifyParent(CBN_CLOSEUP);
        if (CWnd::isAlive(c)) c->notifyParent(CBN_SELCHANGE);
        uiPumpMessages();
        return true;
    }
    case CtlKind::ListCtrl: {
        auto lc = static_cast<CListCtrl*>(c);
        std::vector<int> rows;
        for (const std::string& it : items) {
            int r = findItem(c, it);
            if (r < 0) return fail("no row \"" + it + "\" in list " + std::to_string(id));
            rows.push_back(r);
        }
        if (rows.size() > 1 && (d->style & LVS_SINGLESEL)) return fail("list " + std::to_string(id) + " takes one row");
        c->SetFocus();
        // Visits every row, not just the wanted ones, so rows selected earlier are cleared too.
        // The last row named also gets the focus mark.
        for (int i = 0; i < lc->GetItemCount() && CWnd::isAlive(c); ++i) {
            bool want = std::find(rows.begin(), rows.end(), i) != rows.end();
            UINT st = want ? LVIS_SELECTED : 0;
            if (!rows.empty() && i == rows.back()) st |= LVIS_FOCUSED;
            // Rows that already have the wanted state are passed over, so the owner gets no
            // messages for a change that did not happen.
            if (lc->GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED) == st) continue;
            NMLISTVIEW nm;
            nm.hdr.code = LVN_ITEMCHANGING;
            nm.iItem = i;
            nm.uOldState = lc->GetItemState(i, ~0u);
            // Replaces just the selected and focused bits and keeps the row's other state bits,
            // such as a check image.
            nm.uNewState = (nm.uOldState & ~(LVIS_SELECTED | LVIS_FOCUSED)) | st;
            nm.uChanged = LVIF_STATE;
            // A nonzero answer to LVN_ITEMCHANGING refuses the change for this row, and the loop
            // goes on with the next. The state is stored before LVN_ITEMCHANGED, so that handler
            // already sees the new selection.
            if (lc->notifyParent(&nm.hdr)) continue;
            if (!CWnd::isAlive(c)) break;
            c->data()->rows[static_cast<size_t>(i)].state = nm.uNewState;
            nm.hdr.code = LVN_ITEMCHANGED;
            lc->notifyParent(&nm.hdr);
        }
        // After the state changes the owner also gets a click on the last row, since a user would
        // have selected it with the mouse. The point is the middle of the row's label, in client
        // coordinates, with its screen position in gMessagePos.
        if (CWnd::isAlive(c) && !rows.empty()) {
            NMITEMACTIVATE nm;
            nm.hdr.code = NM_CLICK;
            nm.iItem = rows.back();
            CRect r;
            lc->GetItemRect(rows.back(), &r, LVIR_LABEL);
            nm.ptAction = r.CenterPoint();
            CPoint s = nm.ptAction;
            c->ClientToScreen(&s);
            gMessagePos = s;
            lc->notifyParent(&nm.hdr);
        }
        uiPumpMessages();
        return true;
    }
    case CtlKind::TreeCtrl: {
        if (items.size() != 1) return fail("a tree takes one item");
        auto t = static_cast<CTreeCtrl*>(c);
        HTREEITEM h = t->findItem(items[0]);
        if (!h) return fail("no item \"" + items[0] + "\" in tree " + std::to_string(id));
        c->SetFocus();
        if (!CWnd::isAlive(c)) return true;
        NMTREEVIEW nm;
        nm.action = TVC_BYMOUSE;
        WndData* td = c->data();
        nm.itemOld.hItem = td->treeSel;
        nm.itemNew.hItem = h;
        nm.itemNew.lParam = static_cast<LPARAM>(h->data);
        nm.hdr.code = TVN_SELCHANGING;
        // The owner may refuse the new item by returning nonzero. The old selection then stays,
        // yet the command counts as done, because the click itself took place.
        if (t->notifyParent(&nm.hdr) || !CWnd::isAlive(c)) return true;
        td = c->data();
        // The old item loses its mark before treeSel moves on, so two items are never marked by
        // this step. TVN_SELCHANGED follows when both are in place.
        if (td->treeSel) td->treeSel->state &= ~TVIS_SELECTED;
        td->treeSel = h;
        h->state |= TVIS_SELECTED;
        nm.hdr.code = TVN_SELCHANGED;
        t->notifyParent(&nm.hdr);
        uiPumpMessages();
        return true;
    }
    default:
        return fail("control " + std::to_string(id) + " has no items");
    }
}

bool UiDialogDriver::click(int id)
{
    CWnd* c = need(id);
    if (!c) return false;
    switch (c->kind()) {
    case CtlKind::Button:
    case CtlKind::CheckBox:
    case CtlKind::RadioButton:
    case CtlKind::Static:
    case CtlKind::Picture:
        return mouseClick(c, false);
    case CtlKind::ListCtrl:
    case CtlKind::TreeCtrl:
    case CtlKind::ListBox:
    case CtlKind::ComboBox:
        return fail("a list is clicked on an item: @select or @dblclick with the item");
    default:
        return fail("control " + std::to_string(id) + " cannot be clicked");
    }
}

bool UiDialogDriver::dblclick(int id, const std::string& item, int column)
{
    CWnd* c = need(id);
    if (!c) return false;
    bool list = c->kind() == CtlKind::ListBox || c->kind() == CtlKind::ListCtrl || c->kind() == CtlKind::TreeCtrl;
    // A list needs an item, since a double click in its middle would hit an arbitrary row. Other
    // controls without an item are double-clicked at their centre.
    if (item.empty() && list) return fail("a list is double-clicked on an item");
    if (item.empty()) return mouseClick(c, true);
    if (c->kind() == CtlKind::ListBox) {
        if (!select(id, {item})) return false;
        // Selecting stands for the first click of the pair, and its handler may have closed the
        // dialog, so the list is checked before the second message goes out.
        if (CWnd::isAlive(c) && (c->GetStyle() & LBS_NOTIFY)) c->notifyParent(LBN_DBLCLK);
        uiPumpMessages();
        return true;
    }
    if (c->kind() == CtlKind::ListCtrl) {
        auto lc = static_cast<CListCtrl*>(c);
        int row = findItem(c, item);
        if (row < 0) return fail("no row \"" + item + "\" in list " + std::to_string(id));
        CRect r;
        // Asks for the cell's rectangle, so a column that does not exist is reported before any
        // message is sent. Columns count from 0.
        if (!lc->GetSubItemRect(row, column, LVIR_BOUNDS, r)) return fail("no column " + std::to_string(column));
        CPoint p = r.CenterPoint();
        CPoint s = p;
        c->ClientToScreen(&s);
        gMessagePos = s;
        // Each coordinate is cut to 16 bits before packing. Without the mask a negative x would
        // not fit its half of the value: -5 is stored as FFFB hex.
        LPARAM lp =
            static_cast<LPARAM>(MAKELONG(static_cast<unsigned>(p.x) & 0xFFFF, static_cast<unsigned>(p.y) & 0xFFFF));
        c->SendMessage(WM_LBUTTONDOWN, 0, lp);
        if (CWnd::isAlive(c)) c->SendMessage(WM_LBUTTONUP, 0, lp);
        // The mouse messages alone do not stand for a double click here, so NM_DBLCLK is sent to
        // the owner separately, with the row and column that were hit.
        if (CWnd::isAlive(c)) {
            NMITEMACTIVATE nm;
            nm.hdr.code = NM_DBLCLK;
            nm.iItem = row;
            nm.iSubItem = column;
            nm.ptAction = p;
            lc->notifyParent(&nm.hdr);
        }
        uiPumpMessages();
        return true;
    }
    if (c->kind() == CtlKind::TreeCtrl) {
        if (!select(id, {item})) return false;
        NMHDR h;
        h.code = NM_DBLCLK;
        if (CWnd::isAlive(c)) c->notifyParent(&h);
        uiPumpMessages();
        return true;
    }
    return mouseClick(c, true);
}

bool UiDialogDriver::editLabel(int id, const std::string& item, const std::string& text)
{
    CWnd* c = need(id);
    if (!c) return false;
    CEdit* e = nullptr;
    if (c->kind() == CtlKind::ListCtrl) {
        if (!(c->GetStyle() & LVS_EDITLABELS)) return fail("list " + std::to_string(id) + " has no label editing");
        int row = findItem(c, item);
        if (row < 0) return fail("no row \"" + item + "\"");
        e = static_cast<CListCtrl*>(c)->EditLabel(row);
    } else if (c->kind() == CtlKind::TreeCtrl) {
        if (!(c->GetStyle() & TVS_EDITLABELS)) return fail("tree " + std::to_string(id) + " has no label editing");
        HTREEITEM h = static_cast<CTreeCtrl*>(c)->findItem(item);
        if (!h) return fail("no item \"" + item + "\"");
        e = static_cast<CTreeCtrl*>(c)->EditLabel(h);
    } else
        return fail("control " + std::to_string(id) + " has no labels");
    // EditLabel gives null when no edit field was opened, and there is nothing to type into.
    if (!e) return fail("the dialog refused the label edit");
    // Selects the whole old label, so the typed text replaces it instead of being inserted.
    e->data()->selStart = 0;
    e->data()->selEnd = codePoints(e->windowText());
    typeInto(e, text);
    // Enter finishes the edit. The field may already be gone, since a line end within the text is
    // typed as Enter too.
    if (CWnd::isAlive(e)) key(VK_RETURN);
    uiPumpMessages();
    return true;
}

bool UiDialogDriver::scroll(int id, const std::string& how)
{
    CWnd* c = need(id);
    if (!c) return false;
    if (c->kind() != CtlKind::Slider && c->kind() != CtlKind::ScrollBar)
        return fail("control " + std::to_string(id) + " does not scroll");
    WndData* d = c->data();
    std::string h = lower(how);
    long pos = d->pos;
    UINT code;
    bool track = false;
    // A control without a page size moves by 10 on PAGEUP and PAGEDOWN.
    int page = d->page > 0 ? d->page : 10;
    if (h == "lineup" || h == "left" || h == "up")
        code = SB_LINEUP, pos -= d->lineSize;
    else if (h == "linedown" || h == "right" || h == "down")
        code = SB_LINEDOWN, pos += d->lineSize;
    else if (h == "pageup")
        code = SB_PAGEUP, pos -= page;
    else if (h == "pagedown")
        code = SB_PAGEDOWN, pos += page;
    else if (h == "top")
        code = SB_TOP, pos = d->rangeMin;
    else if (h == "bottom")
        code = SB_BOTTOM, pos = d->rangeMax;
    else if (parseInt(h, pos))
        code = SB_THUMBPOSITION, track = true;
    else
        return fail("scroll takes a position or LINEUP LINEDOWN PAGEUP PAGEDOWN TOP BOTTOM");
    // A scroll bar stops where its last page begins: with a range of 0 to 100 and a page of 10 the
    // highest position is 100 - 9 = 91. A slider can reach the end of its range.
    int maxPos = d->kind == CtlKind::ScrollBar ? d->rangeMax - std::max(0, d->page - 1) : d->rangeMax;
    // The inner max keeps the upper bound from dropping below the lower one when the page is
    // larger than the range. std::clamp requires that order.
    pos = std::clamp<long>(pos, d->rangeMin, std::max(d->rangeMin, maxPos));
    CWnd* p = c->GetParent();
    bool vert = c->kind() == CtlKind::Slider ? (d->style & TBS_VERT) != 0 : (d->style & SBS_VERT) != 0;
    UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
    // A slider moves itself; a scroll bar leaves it to its owner.
    if (c->kind() == CtlKind::Slider) d->pos = static_cast<int>(pos);
    auto send = [&](UINT code2, long ps) {
        // The control is checked before each message, because the owner may close the dialog while
        // handling the one before. The position travels in 16 bits. For a slider, the full value
        // is already in its data by then.
        if (p && CWnd::isAlive(c))
            p->SendMessage(msg, MAKEWPARAM(code2, static_cast<unsigned>(ps) & 0xFFFF), reinterpret_cast<LPARAM>(c));
    };
    // A plain number acts like dragging the thumb: a track message comes first, then the final
    // position. The other moves send their own code, and all of them finish with SB_ENDSCROLL.
    if (track) send(SB_THUMBTRACK, pos);
    send(code, pos);
    send(SB_ENDSCROLL, pos);
    uiPumpMessages();
    return true;
}

bool UiDialogDriver::wheel(int id, int delta)
{
    // An id of 0 turns the wheel over the dialog itself and skips the checks for hidden and
    // disabled controls.
    CWnd* c = id == 0 ? dlg_ : need(id);
    if (!c) return false;
    // The delta travels as a signed 16-bit half of wParam, which sets these limits. One notch of a
    // usual wheel is 120.
    if (delta == 0 || delta < -32768 || delta > 32767) return fail("a wheel delta from -32768 to 32767, not 0");
    CRect r;
    c->GetWindowRect(&r);
    gMessagePos = r.CenterPoint();
    // Unlike the button messages, a wheel message carries screen coordinates in lParam.
    c->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(delta) & 0xFFFF),
                   static_cast<LPARAM>(MAKELONG(static_cast<unsigned>(gMessagePos.x) & 0xFFFF,
                                                static_cast<unsigned>(gMessagePos.y) & 0xFFFF)));
    uiPumpMessages();
    return true;
}

bool UiDialogDriver::track(int id, int item, int width)
{
    CWnd* c = need(id);
    if (!c) return false;
    if (c->kind() != CtlKind::Header) return fail("control " + std::to_string(id) + " is not a header");
    auto h = static_cast<CHeaderCtrl*>(c);
    if (item < 0 || item >= h->GetItemCount()) return fail("no column " + std::to_string(item));
    if (width < 0) return fail("a column width is not negative");
    HDITEM it{};
    it.mask = HDI_WIDTH;
    it.cxy = width;
    NMHEADER nm;
    nm.hdr.code = HDN_TRACK;
    nm.iItem = item;
    nm.pitem = &it;
    // The drag ends with the column at that width unless the owner stopped it.
    if (!h->notifyParent(&nm.hdr) && CWnd::isAlive(c)) {
        // The width is set again because the owner was handed a pointer to this structure and may
        // have changed it in the notification.
        it.cxy = width;
        h->SetItem(item, &it);
    }
    uiPumpMessages();
    return true;
}

bool UiDialogDriver::page(const std::string& which)
{
    auto s = dynamic_cast<CPropertySheet*>(dlg_);
    if (!s) return fail("not a property sheet");
    long idx;
    int target = -1;
    // A number is taken as a zero-based page index, so a page whose caption is itself a number
    // cannot be reached by that caption. Other text is compared with the captions without regard
    // to case, and the last match wins.
    if (parseInt(which, idx))
        target = static_cast<int>(idx);
    else
        for (int i = 0; i < s->GetPageCount(); ++i)
            if (uiCompareNoCase(s->GetPage(i)->caption(), which) == 0) target = i;
    if (target < 0 || target >= s->GetPageCount()) return fail("no page " + which);
    if (!s->SetActivePage(target)) return fail("the page did not let the focus go");
    uiPumpMessages();
    // The active page is checked again after the pending messages, since one of them may have
    // switched back.
    return s->GetActiveIndex() == target ? true : fail("the page did not let the focus go");
}

bool UiDialogDriver::apply()
{
    auto s = dynamic_cast<CPropertySheet*>(dlg_);
    if (!s) return fail("not a property sheet");
    // Looks on the sheet itself and not through control(), which would search the active page
    // first.
    CWnd* a = s->GetDlgItem(static_cast<int>(ID_APPLY_NOW));
    if (!a || !a->IsWindowVisible()) return fail("the sheet has no Apply button");
    if (!a->IsWindowEnabled()) return fail("Apply is disabled (nothing changed)");
    return mouseClick(a, false);
}

bool UiDialogDriver::timer(UINT_PTR id)
{
    if (!CWnd::isAlive(dlg_)) return fail("the dialog is closed");
    // The timer message is sent straight away, so a script does not depend on real time passing.
    dlg_->SendMessage(WM_TIMER, id);
    uiPumpMessages();
    return true;
}

bool UiDialogDriver::ok()
{
    if (!CWnd::isAlive(dlg_)) return fail("the dialog is closed");
    CWnd* b = control(IDOK);
    if (b && b->IsWindowVisible() && b->kind() == CtlKind::Button) {
        // A visible but disabled OK button is an error and is not got round with Enter. uiRunModal
        // goes on to cancel on its next attempt.
        if (!b->IsWindowEnabled()) return fail("OK is disabled");
        return mouseClick(b, false);
    }
    // No OK button: Enter.
    CWnd* f = CWnd::GetFocus();
    // When the focus lies outside this dialog, Enter would reach some other window, so the command
    // is sent directly instead. Otherwise the key takes the normal route through dialogManager,
    // which may press the focused button rather than the default one.
    if (!f || f->GetTopLevelParent() != dlg_) {
        dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        uiPumpMessages();
        return true;
    }
    return key(VK_RETURN);
}

bool UiDialogDriver::cancel()
{
    if (!CWnd::isAlive(dlg_)) return fail("the dialog is closed");
    CWnd* b = control(IDCANCEL);
    // A hidden or disabled Cancel button is passed over in favour of Escape or the bare command.
    // True means that the attempt was made, not that the dialog closed, so the modal loops check
    // for that themselves.
    if (b && b->IsWindowVisible() && b->IsWindowEnabled() && b->kind() == CtlKind::Button) return mouseClick(b, false);
    CWnd* f = CWnd::GetFocus();
    if (f && f->GetTopLevelParent() == dlg_) return key(VK_ESCAPE);
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    uiPumpMessages();
    return true;
}

bool UiDialogDriver::close()
{
    if (!CWnd::isAlive(dlg_)) return fail("the dialog is closed");
    dlg_->SendMessage(WM_CLOSE);
    uiPumpMessages();
    return true;
}

std::string UiDialogDriver::show()
{
    std::string s = uiDescribe(dlg_);
    uiPrint(s);
    return s;
}

bool UiDialogDriver::execute(const std::string& line)
{
    lastError.clear();
    std::string t = trim(line);
    if (t.empty() || t[0] != '@') return fail("not a dialog line");
    std::string rest;
    std::string verb = lower(firstWord(t.substr(1), rest));
    // Reads the control id and leaves the other arguments in after. INT32_MIN marks a failure,
    // with lastError already set.
    auto idArg = [&](std::string& after) -> int {
        std::string w = firstWord(rest, after);
        long v;
        if (!parseInt(w, v)) {
            lastError = "a control id is expected, not \"" + w + "\"";
            return INT32_MIN;
        }
        return static_cast<int>(v);
    };
    std::string after;
    if (verb == "ok") return ok();
    if (verb == "cancel") return cancel();
    if (verb == "close") return close();
    if (verb == "show") {
        show();
        return true;
    }
    if (verb == "apply") return apply();
    if (verb == "page") return page(unquote(rest));
    if (verb == "type") return type(unquote(rest));
    // These lines belong to message boxes and choosers, which take them from the input when they
    // open. If one arrives here, nothing was open to receive it. An answer must therefore follow
    // the line that opens its box.
    if (verb == "answer" || verb == "file" || verb == "folder" || verb == "color")
        return fail("no " + std::string(verb == "answer" ? "message box" : "chooser") + " is waiting for this answer");
    if (verb == "in") {
        std::string title = firstWord(rest, after);
        CWnd* m = uiFindModeless(title);
        if (!m) return fail("no open dialog \"" + title + "\"");
        // The named dialog gets a driver of its own, so its error text has to be copied back for
        // the caller to print.
        UiDialogDriver sub(m);
        bool r = sub.execute("@" + after);
        lastError = sub.lastError;
        return r;
    }
    if (verb == "timer") {
        long v;
        if (!parseInt(trim(rest), v)) return fail("a timer id is expected");
        return timer(static_cast<UINT_PTR>(v));
    }
    if (verb == "key") {
        std::string k = firstWord(rest, after);
        int id = 0;
        if (!after.empty()) {
            long v;
            if (!parseInt(after, v)) return fail("a control id is expected");
            id = static_cast<int>(v);
        }
        return key(k, id);
    }
    static const char* const idVerbs[] = {"set",      "check", "select", "click", "focus",
                                          "scroll",   "dblclick", "edit", "wheel", "track"};
    // The verb is checked before the id is read, so a misspelt command is reported as such and not
    // as a missing id. A new verb with an id must be added both to this list and to the branches
    // below.
    if (std::none_of(std::begin(idVerbs), std::end(idVerbs), [&](const char* v) { return verb == v; }))
        return fail("unknown dialog command @" + verb);
    int id = idArg(after);
    if (id == INT32_MIN) return false;
    if (verb == "set") return set(id, unquote(after));
    if (verb == "check") {
        long v;
        if (!parseInt(trim(after), v)) return fail("check takes 0, 1 or 2");
        return check(id, static_cast<int>(v));
    }
    if (verb == "select") {
        std::vector<std::string> items;
        // Several items are separated by "|", with one pair of quotes round the whole: "a|b"
        // selects a and b. There is no way to write a "|" inside an item. Empty text still gives
        // one item, the empty one.
        std::string a = unquote(after);
        size_t start = 0;
        for (;;) {
            size_t bar = a.find('|', start);
            items.push_back(a.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        return select(id, items);
    }
    if (verb == "click") return click(id);
    if (verb == "focus") return focus(id);
    if (verb == "scroll") return scroll(id, trim(after));
    if (verb == "wheel") {
        long delta;
        if (!parseInt(trim(after), delta)) return fail("a wheel delta is expected");
        return wheel(id, static_cast<int>(delta));
    }
    if (verb == "track") {
        std::string more;
        long item, width;
        if (!parseInt(firstWord(after, more), item) || !parseInt(trim(more), width))
            return fail("track takes a column and its new width");
        return track(id, static_cast<int>(item), static_cast<int>(width));
    }
    if (verb == "dblclick") {
        std::string more;
        // The item comes as the first word, so one that contains blanks needs quotes. The column
        // after it may be left out and is then 0.
        std::string item = firstWord(after, more);
        long col = 0;
        if (!more.empty() && !parseInt(more, col)) return fail("a column number is expected");
        return dblclick(id, item, static_cast<int>(col));
    }
    if (verb == "edit") {
        std::string more;
        std::string item = firstWord(after, more);
        return editLabel(id, item, unquote(more));
    }
    return fail("unknown dialog command @" + verb);
}

// ---------------------------------------------------------------------------------------
namespace {

// Keeps a text on one line of the description: a line feed becomes \n, a carriage return is
// dropped and a quote gets a backslash.
std::string qtext(const std::string& s)
{
    std::string r = "\"";
    for (char c : s) {
        if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            continue;
        else if (c == '"')
            r += "\\\"";
        else
            r += c;
    }
    return r + "\"";
}

void describeInto(CWnd* w, std::string& out, int depth)
{
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    for (CWnd* c : w->childWindows()) {
        if (!CWnd::isAlive(c)) continue;
        WndData* d = c->data();
        // A nested dialog is a page. Hidden pages are left out entirely, so of a property sheet
        // only the visible page is listed, whereas a hidden control is still shown and marked as
        // hidden.
        if (d->kind == CtlKind::Dialog) {
            if (!(d->style & WS_VISIBLE)) continue;
            out += pad + "page " + qtext(d->text) + "\n";
            describeInto(c, out, depth + 1);
            continue;
        }
        std::string line = pad + std::to_string(d->id) + " " + ctlKindName(d->kind);
        switch (d->kind) {
        case CtlKind::CheckBox:
        case CtlKind::RadioButton:
            line += " " + qtext(d->text) + " = " + std::to_string(d->check);
            break;
        case CtlKind::Edit:
            line += " " + qtext(d->text);
            break;
        case CtlKind::Picture:
            line += d->bitmap ? " " + qtext(d->bitmap->name) + " " + std::to_string(d->bitmap->width) + "x" +
                                    std::to_string(d->bitmap->height)
                              : " (none)";
            break;
        case CtlKind::ComboBox:
        case CtlKind::ListBox: {
            if (d->kind == CtlKind::ComboBox) line += " " + qtext(c->windowText());
            bool multi = d->kind == CtlKind::ListBox && (d->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
            line += " [";
            for (size_t i = 0; i < d->items.size(); ++i) {
                // A list box with multiple selection keeps a mark on each item. The other lists
                // and the combo boxes have a single current index. A star stands before each
                // selected item.
                bool sel = multi ? d->items[i].selected : static_cast<int>(i) == d->curSel;
                line += (i ? ", " : "") + std::string(sel ? "*" : "") + qtext(d->items[i].text);
            }
            line += "]";
            break;
        }
        case CtlKind::Slider:
        case CtlKind::ScrollBar:
            line += " " + std::to_string(d->pos) + " (" + std::to_string(d->rangeMin) + ".." +
                    std::to_string(d->rangeMax) + ")";
            break;
        default:
            if (!d->text.empty()) line += " " + qtext(d->text);
            break;
        }
        if (d->painted && d->paintBrush) line += " colour " + colorText(d->paintBack);
        if (!(d->style & WS_VISIBLE)) line += " hidden";
        if (d->style & WS_DISABLED) line += " disabled";
        if (CWnd::GetFocus() == c) line += " focus";
        out += line + "\n";
        if (d->kind == CtlKind::ListCtrl) {
            auto lc = static_cast<CListCtrl*>(c);
            std::string head = pad + "  |";
            for (auto& col : d->columns) head += " " + col.title + " |";
            out += head + "\n";
            int n = lc->GetItemCount();
            for (int i = 0; i < n; ++i) {
                std::string row = pad + "  " + (lc->GetItemState(i, LVIS_SELECTED) ? "*" : " ");
                // Rows that the owner draws are shown as the text it painted, because the stored
                // item text may not be what a user sees. Rows beyond those painted fall back to
                // their column texts.
                if ((d->style & LVS_OWNERDRAWFIXED) && i < static_cast<int>(d->paintedRows.size()))
                    row += d->paintedRows[static_cast<size_t>(i)];
                else
                    for (size_t k = 0; k < std::max<size_t>(1, d->columns.size()); ++k)
                        row += (k ? " | " : "") + lc->GetItemText(i, static_cast<int>(k));
                out += row + "\n";
            }
        } else if (d->kind == CtlKind::TreeCtrl) {
            // Walks the tree depth first, indenting two more blanks per level, and marks the
            // selected node with a star. The root itself is not printed, since only its children
            // are items.
            std::function<void(const TreeNode&, int)> walk = [&](const TreeNode& n, int lvl) {
                for (auto& k : n.children) {
                    out += pad + std::string(static_cast<size_t>(lvl) * 2 + 2, ' ') +
                           (k.get() == d->treeSel ? "*" : " ") + k->text + "\n";
                    walk(*k, lvl + 1);
                }
            };
            walk(d->root, 0);
        }
        if (!d->children.empty()) describeInto(c, out, depth + 1);
    }
}

} // namespace

std::string uiDescribe(CWnd* dlg)
{
    if (!CWnd::isAlive(dlg)) return "(no dialog)\n";
    // Painting has to come first: describeInto reads the painted colours and rows, which would
    // otherwise be missing or out of date.
    dlg->paint();
    std::string out = "dialog " + qtext(dlg->windowText());
    if (dlg->data()->templateId) out += " (" + std::to_string(dlg->data()->templateId) + ")";
    out += "\n";
    describeInto(dlg, out, 1);
    return out;
}
