// The headless driver: plays the user of dialogs from "@" lines of the host's input source
// (script, terminal, a test's queue), and the same through a C++ interface.
//
// Lines (controls named by their resource id; VALUE and ITEM run to the end of the line,
// surrounding double quotes removed):
//   @set ID VALUE        focus the control and type VALUE over its text (edits, combos with
//                        an edit); a slider or scroll bar moves to VALUE; a drop list selects
//   @type TEXT           type into the focused control
//   @key KEY [ID]        ENTER TAB ESC DELETE BACK SPACE UP DOWN LEFT RIGHT HOME END F2,
//                        CTRL+X; into ID (focused first) or the focused control
//   @check ID 0|1|2      set a check box (2 = indeterminate) or choose a radio button
//   @select ID ITEM[|ITEM...]  choose list/combo/list-view rows or a tree item (text or index)
//   @click ID            click a button, check box, radio button or clickable picture
//   @dblclick ID [ITEM [COLUMN]]  double click (a list row, a list-view cell)
//   @edit ID ITEM TEXT   edit the label of a list-view row or tree item in place
//   @scroll ID POS|LINEUP|LINEDOWN|PAGEUP|PAGEDOWN|TOP|BOTTOM
//   @wheel ID DELTA      turn the mouse wheel over ID (0: the dialog), DELTA 120 a notch away
//   @track ID COLUMN WIDTH  drag a header column's divider until the column is WIDTH pixels
//   @focus ID            move the focus (the control left gets its focus loss)
//   @page N|TITLE        property sheet: go to a page
//   @apply               property sheet: Apply
//   @timer ID            fire a timer of the dialog
//   @ok  @cancel  @close @show
//   @answer BUTTON       answer of the next message box (OK CANCEL YES NO SI ABORT RETRY IGNORE)
//   @file PATH  @folder PATH  @color N|R,G,B|#RRGGBB   answers of the choosers
//   @in "TITLE" LINE     a line for a modeless dialog, addressed by its title
// A modal dialog with no "@" line left for it is closed by its default button when another
// line follows, and cancelled when the input has ended.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/afxwin.h"

// The host hands its input lines to the driver through this interface.
class UiInputProvider {
public:
    virtual ~UiInputProvider() = default;
    virtual bool peekLine(std::string& line) = 0; // next line without taking it
    virtual bool takeLine(std::string& line) = 0;
    // True when a person types the lines as they are asked for (a terminal): a dialog is shown
    // and waits for its "@" lines instead of being accepted as it is.
    virtual bool interactive() const { return false; }
    // The answer of a chooser was refused (not a colour of it): the host fails the command.
    virtual void answerRefused() {}
};
void uiSetInputProvider(UiInputProvider* provider); // null: no input (dialogs accepted)
UiInputProvider* uiInputProvider();

// A queue of lines (tests; the host may use it for a script held in memory).
class UiLineQueue : public UiInputProvider {
public:
    UiLineQueue() = default;
    UiLineQueue(std::initializer_list<std::string> lines) : lines_(lines) {}
    void push(const std::string& line) { lines_.push_back(line); }
    bool peekLine(std::string& line) override;
    bool takeLine(std::string& line) override;
    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }

private:
    std::deque<std::string> lines_;
};

// Where the driver prints (@show, message boxes, driver errors). Default: stdout.
void uiSetOutputSink(std::function<void(const std::string&)> sink);
void uiPrint(const std::string& text);

// Called once a modal dialog or sheet is initialised, before any "@" line is read: a test
// can drive the dialog from C++ there (UiDialogDriver).
void uiSetDialogHook(std::function<void(CWnd* dialog)> hook);

// A message box as shown: the log lets tests assert texts and answers.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    int result = 0;
};
const std::vector<MessageBoxRecord>& uiMessageBoxLog();
void uiClearMessageBoxLog();
// Answers queued from C++ (taken before any "@answer" line).
void uiQueueMessageBoxAnswer(int answer);

// Modeless dialogs that are open.
std::vector<CWnd*> uiModelessDialogs();
CWnd* uiFindModeless(const std::string& title);
// A "@" line the host read outside any modal dialog: applied to a modeless dialog ("@in"
// lines, or any line when exactly one modeless dialog is open). False: not applied.
bool uiHandleLine(const std::string& line);
// Processes posted messages (the host calls it between commands).
void uiPumpMessages();
// Runs the modal loop of a dialog or sheet until it has ended (used by DoModal).
void uiRunModal(CWnd* dialog);

// The C++ interface of the driver. Each call acts as the user would and fires the
// notifications the real control fires; false (and lastError) when it cannot.
class UiDialogDriver {
public:
    explicit UiDialogDriver(CWnd* dialog) : dlg_(dialog) {}
    bool set(int id, const std::string& value);
    bool type(const std::string& text);
    bool key(const std::string& keyName, int id = 0);
    bool key(UINT vk, int id = 0, bool ctrl = false);
    bool check(int id, int state);
    bool select(int id, const std::vector<std::string>& items);
    bool select(int id, const std::string& item) { return select(id, std::vector<std::string>{item}); }
    bool click(int id);
    bool dblclick(int id, const std::string& item = {}, int column = 0);
    bool editLabel(int id, const std::string& item, const std::string& text);
    bool scroll(int id, const std::string& how);
    bool wheel(int id, int delta);
    bool track(int id, int item, int width);
    bool focus(int id);
    bool page(const std::string& indexOrTitle);
    bool apply();
    bool timer(UINT_PTR id);
    bool ok();
    bool cancel();
    bool close();
    std::string show();
    // One "@" line; "@answer"/chooser lines are refused here (they belong to their box).
    bool execute(const std::string& line);
    CWnd* control(int id) const; // active page first, then the dialog, then deeper
    // The text of the button that ok() presses (without its '&'); empty when there is none.
    std::string okButtonText() const;
    std::string lastError;

private:
    CWnd* dlg_;
    bool fail(const std::string& why);
    CWnd* need(int id);
    bool typeInto(CWnd* w, const std::string& text);
    bool mouseClick(CWnd* w, bool dbl);
    int findItem(CWnd* w, const std::string& item) const;
};

// @show text of one dialog (or page) and its controls.
std::string uiDescribe(CWnd* dialog);
