// Resources of a module as C++ data: dialog templates, the string table and numbered
// bitmaps, registered under a resource handle. Dialogs are created from the templates of
// the handle that is current when they are created.
#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "win/wingdi.h"
#include "win/wintypes.h"

enum class CtlKind {
    Dialog,
    Static,      // text
    Picture,     // static showing a bitmap (SS_BITMAP)
    Button,      // push button (BS_DEFPUSHBUTTON for the default one, BS_BITMAP for pictures)
    CheckBox,    // BS_AUTOCHECKBOX unless styled; BS_AUTO3STATE / BS_3STATE for three states
    RadioButton, // BS_AUTORADIOBUTTON unless styled; WS_GROUP on the first of a group
    GroupBox,
    Edit,
    ComboBox, // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST (+ CBS_SORT)
    ListBox,
    ListCtrl, // report view
    TreeCtrl,
    Slider,
    ScrollBar,
    Header,
};
const char* ctlKindName(CtlKind kind);

// Template control flags (defaults are visible, enabled, and a tab stop where a user can type
// or click).
constexpr unsigned CTLF_HIDDEN = 1;
constexpr unsigned CTLF_DISABLED = 2;
constexpr unsigned CTLF_NOTABSTOP = 4;

// One control of a template; the rectangle is in dialog units.
struct DlgControl {
    CtlKind kind;
    int id; // -1 for statics that nobody addresses
    const char* text;
    int x, y, cx, cy;
    DWORD style = 0; // kind-specific style bits (ES_*, BS_*, LBS_*, ...) and WS_GROUP etc.
    unsigned flags = 0;
};

struct DlgTemplate {
    int id;
    const char* caption;
    int cx, cy; // dialog units
    const DlgControl* controls;
    std::size_t count;
    DWORD style = 0;
};

template <std::size_t N>
constexpr DlgTemplate makeDlgTemplate(int id, const char* caption, int cx, int cy, const DlgControl (&controls)[N],
                                      DWORD style = 0)
{
    return DlgTemplate{id, caption, cx, cy, controls, N, style};
}

struct StringResource {
    UINT id;
    const char* text;
};

// A numbered bitmap of the module: a picture file found in the module's bitmap folder or on
// the support path.
struct BitmapResource {
    int id;
    const char* file;
};

struct ResourceModule {
    std::string name;
    std::map<int, const DlgTemplate*> dialogs;
    std::map<UINT, std::string> strings;
    std::map<int, std::string> bitmaps;
    std::string bitmapFolder; // where the numbered bitmap files are (empty: support path)
};
using HINSTANCE = ResourceModule*;

// Registers (or extends) the module `name`; arrays may be null with a zero count. The first
// module registered becomes the current resource handle when none is.
HINSTANCE registerResourceModule(const std::string& name, const DlgTemplate* dialogs, std::size_t dialogCount,
                                 const StringResource* strings, std::size_t stringCount,
                                 const BitmapResource* bitmaps = nullptr, std::size_t bitmapCount = 0);
template <std::size_t D, std::size_t S>
HINSTANCE registerResourceModule(const std::string& name, const DlgTemplate (&dialogs)[D],
                                 const StringResource (&strings)[S])
{
    return registerResourceModule(name, dialogs, D, strings, S);
}
HINSTANCE findResourceModule(const std::string& name);
void unregisterResourceModule(HINSTANCE module);

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle(); // the module whose resources were registered first

// The module-state switch: makes the module's resources current for a scope.
struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentResourceHandle = nullptr;
};
AFX_MODULE_STATE* AfxGetStaticModuleState();
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    HINSTANCE previous_;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _afxManageState(p)

// Makes `module` current for a scope and restores the previous handle.
class CResourceScope {
public:
    explicit CResourceScope(HINSTANCE module) : previous_(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }
    ~CResourceScope() { AfxSetResourceHandle(previous_); }
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;

private:
    HINSTANCE previous_;
};

const DlgTemplate* findDialogTemplate(HINSTANCE module, int id);

// String table. LoadString answers the length (0 when missing, `out` then empty).
int LoadString(HINSTANCE module, UINT id, std::string& out);
BOOL AfxLoadString(UINT id, std::string& out); // current resource handle
std::string loadResourceString(UINT id);       // current handle; "" when missing

// Numbered bitmap of a module (null when the module has no such id or the file is missing).
HBITMAP loadResourceBitmap(HINSTANCE module, int id);
