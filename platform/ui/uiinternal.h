// Shared state of the framework's translation units (not for module code).
#pragma once
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "ui/afxwin.h"

namespace uiint {

struct PostedMessage {
    CWnd* target;
    UINT msg;
    WPARAM w;
    LPARAM l;
};

extern CWnd* gFocus;
extern std::set<const CWnd*> gLive;
extern std::deque<PostedMessage> gPosted;
extern std::deque<MSG> gInput;                        // keyboard messages waiting for dispatch
extern std::vector<std::unique_ptr<CWnd>> gGraveyard; // framework-owned windows destroyed
extern POINT gMessagePos;
extern int gDispatchDepth; // messages being handled (nested)

void emptyGraveyard();
void registerModeless(CWnd* dlg);
void unregisterModeless(CWnd* dlg);
// Tab-stop controls of a top-level window, pages included, in tab order.
std::vector<CWnd*> tabOrder(CWnd* top);
CWnd* makeControlObject(CtlKind kind);
// Position of a code point index in a UTF-8 text; number of code points.
size_t byteOffset(const std::string& s, int cp);
int codePoints(const std::string& s);
std::string utf8(unsigned cp);
// Radio buttons of the group `radio` belongs to (in order).
std::vector<CWnd*> radioGroup(CWnd* radio);
// Full processing of one keyboard message: pre-translation from the target up to its top-level
// window, the dialog manager, translation into characters, dispatch.
void processKeyboard(MSG msg);
void processInputQueue();
// A modal window is going: the focus leaves it (to the window that had it before, or to no
// window), so its focused control sees its focus loss as on Windows.
void releaseFocusFrom(CWnd* top, CWnd* previous);
// Label editing of list views and trees.
CEdit* beginLabelEdit(CWnd* owner, int item, TreeNode* node);

} // namespace uiint
