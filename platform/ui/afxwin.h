// The dialog framework: windows, dialogs and controls as objects, messages dispatched to
// virtual handlers and to bound callbacks, data exchange, message boxes. Headless: the
// driver (uidriver.h) plays the user.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/uiresource.h"
#include "win/wingdi.h"
#include "win/wintypes.h"

// The handle types are plain object pointers: an HWND is a CWnd* and an HDC a CDC*. Converting
// between handle and object therefore costs nothing, but a handle dangles once its object is
// deleted, which is why the handle-style functions at the end of the header ask CWnd::isAlive
// before they dereference one.
class CWnd;
class CDC;
class CScrollBar;
class CImageList;
class CDataExchange;
using HWND = CWnd*;
using HDC = CDC*;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;

// ---------------------------------------------------------------------------------------
// Geometry
struct POINT {
    LONG x = 0, y = 0;
};
struct SIZE {
    LONG cx = 0, cy = 0;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Adds no data to POINT, so slicing back to a POINT loses nothing. The constructor from POINT is
// implicit, which lets a raw POINT stand where a CPoint is expected.
class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(LONG px, LONG py) { x = px, y = py; }
    CPoint(const POINT& p) { x = p.x, y = p.y; }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(const POINT& p) const { return CPoint(x - p.x, y - p.y); }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};
class CSize : public SIZE {
public:
    CSize() = default;
    CSize(LONG w, LONG h) { cx = w, cy = h; }
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};
// The rectangle is half-open: left and top belong to it, right and bottom lie one past the last
// pixel. Nothing here normalises it, so swapped edges stay swapped and give a negative Width or
// Height.
class CRect : public RECT {
public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) { left = l, top = t, right = r, bottom = b; }
    CRect(const RECT& r) { left = r.left, top = r.top, right = r.right, bottom = r.bottom; }
    // The size is added to the origin: point (10, 20) with size (30, 40) gives right 40 and bottom
    // 60.
    CRect(POINT p, SIZE s) { left = p.x, top = p.y, right = p.x + s.cx, bottom = p.y + s.cy; }
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates toward zero, so edges 0 and 5 have their centre at 2, and edges
    // -5 and 0 at -2. The sum is formed before halving and has to fit in a LONG.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // With left 0 and right 10, x = 9 is inside and x = 10 is not, so two rectangles sharing an
    // edge do not both claim a point on it. An empty or inverted rectangle contains no point.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l, top = t, right = r, bottom = b; }
    void OffsetRect(LONG dx, LONG dy) { left += dx, right += dx, top += dy, bottom += dy; }
    // Each side moves by dx or dy, so the extent changes by twice that: left 10 and right 20 with
    // dx = 3 become 7 and 23, a width of 16. A negative amount shrinks the rectangle and may
    // invert it, since there is no clamp.
    void InflateRect(LONG dx, LONG dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
    // Lets a CRect be passed directly to functions that fill or read a RECT. The const version
    // yields just an LPCRECT, so a const rectangle cannot be handed over to be filled.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// ---------------------------------------------------------------------------------------
// Messages, notifications, styles
constexpr UINT WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005, WM_SETFOCUS = 0x0007,
               WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_PAINT = 0x000F,
               WM_CLOSE = 0x0010, WM_SHOWWINDOW = 0x0018, WM_NEXTDLGCTL = 0x0028, WM_DRAWITEM = 0x002B,
               WM_VKEYTOITEM = 0x002E, WM_NOTIFY = 0x004E, WM_HELP = 0x0053, WM_NCDESTROY = 0x0082,
               WM_GETDLGCODE = 0x0087, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_INITDIALOG = 0x0110,
               WM_COMMAND = 0x0111, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
               WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134, WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136,
               WM_CTLCOLORSTATIC = 0x0138, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
               WM_RBUTTONDOWN = 0x0204, WM_MOUSEWHEEL = 0x020A, WM_USER = 0x0400, WM_APP = 0x8000;
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5;
// Comes to 0x46C. Numbers from WM_USER upwards are private to a window class, so the same value
// sent to another kind of window may mean something else.
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
// Each code is its WM_CTLCOLOR message minus 0x132: WM_CTLCOLOREDIT 0x133 gives 1,
// WM_CTLCOLORSTATIC 0x138 gives 6. The gap at 5 has to stay for that subtraction to hold.
constexpr UINT CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4, CTLCOLOR_STATIC = 6;

constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDCLOSE = 8,
              IDHELP = 9;
// By convention many labels of one dialog share this id, so a lookup by it cannot tell them apart.
// Give a static its own id when code has to reach it.
constexpr int IDC_STATIC = -1;
constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr UINT ID_HELP = 0xE146;

// Command notifications (HIWORD of wParam of WM_COMMAND).
constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7;
constexpr UINT STN_CLICKED = 0, STN_DBLCLK = 1;
constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501;
// Codes are unique within one kind of control but not between kinds: 1 is LBN_SELCHANGE,
// CBN_SELCHANGE and STN_DBLCLK, and 5 is LBN_KILLFOCUS, CBN_EDITCHANGE and BN_DOUBLECLICKED. A
// notification is therefore identified by its code together with the control id.
constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
               CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
// WM_NOTIFY codes.
constexpr UINT NM_CLICK = 0u - 2u, NM_DBLCLK = 0u - 3u, NM_RETURN = 0u - 4u, NM_RCLICK = 0u - 5u, NM_SETFOCUS = 0u - 7u,
               NM_KILLFOCUS = 0u - 8u;
// The codes are negative numbers held as unsigned, matching the type of NMHDR::code: 0u - 100u
// wraps to 0xFFFFFF9C. Unsigned wrap-around is well defined, and comparing with an unsigned code
// needs no cast.
constexpr UINT LVN_ITEMCHANGING = 0u - 100u, LVN_ITEMCHANGED = 0u - 101u, LVN_COLUMNCLICK = 0u - 108u,
               LVN_KEYDOWN = 0u - 155u, LVN_BEGINLABELEDITW = 0u - 175u, LVN_ENDLABELEDITW = 0u - 176u,
               LVN_GETDISPINFOW = 0u - 177u;
// The plain names equal the W names, so one switch cannot list both as case labels.
constexpr UINT LVN_BEGINLABELEDIT = LVN_BEGINLABELEDITW, LVN_ENDLABELEDIT = LVN_ENDLABELEDITW,
               LVN_GETDISPINFO = LVN_GETDISPINFOW;
constexpr UINT TVN_SELCHANGINGW = 0u - 450u, TVN_SELCHANGEDW = 0u - 451u, TVN_BEGINLABELEDITW = 0u - 459u,
               TVN_ENDLABELEDITW = 0u - 460u, TVN_KEYDOWN = 0u - 412u, TVN_ITEMEXPANDEDW = 0u - 455u;
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGW, TVN_SELCHANGED = TVN_SELCHANGEDW,
               TVN_BEGINLABELEDIT = TVN_BEGINLABELEDITW, TVN_ENDLABELEDIT = TVN_ENDLABELEDITW;
// Header controls: a column's divider dragged (NMHEADER, pitem->cxy the new width); a
// non-zero result stops the drag before the item takes that width.
constexpr UINT HDN_TRACK = 0u - 308u;
// WM_MOUSEWHEEL: the signed delta is the high word of wParam, one notch is WHEEL_DELTA.
constexpr int WHEEL_DELTA = 120;
// The cast to short brings the sign back: a high word of 0xFF88 is 65416 as an unsigned number and
// -120 as a short, one notch the other way. Without it a backward turn would look like a huge
// forward one.
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<short>(HIWORD(w)); }
// Scroll codes.
constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
               SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;
// Slider codes have the same values as the matching SB_ codes, from 0 for a line up to 8 for the
// end of a drag, so one OnHScroll or OnVScroll switch can serve both sliders and scroll bars.
constexpr UINT TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5,
               TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0, WS_TABSTOP = 0x00010000, WS_GROUP = 0x00020000, WS_THICKFRAME = 0x00040000,
                WS_SYSMENU = 0x00080000, WS_HSCROLL = 0x00100000, WS_VSCROLL = 0x00200000, WS_DLGFRAME = 0x00400000,
                WS_BORDER = 0x00800000, WS_CAPTION = 0x00C00000, WS_DISABLED = 0x08000000, WS_VISIBLE = 0x10000000,
                WS_POPUP = 0x80000000, WS_CHILD = 0x40000000;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400, WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_UPPERCASE = 8, ES_LOWERCASE = 0x10,
                ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800,
                ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;
// The low four bits are a number, not a set of flags, so a type is tested with (style &
// BS_TYPEMASK) == value. BS_CHECKBOX 2 with BS_DEFPUSHBUTTON 1 added would read as 3,
// BS_AUTOCHECKBOX; clear the old type before setting a new one. From BS_ICON upwards the values
// are single bits.
constexpr DWORD BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3, BS_RADIOBUTTON = 4,
                BS_3STATE = 5, BS_AUTO3STATE = 6, BS_GROUPBOX = 7, BS_AUTORADIOBUTTON = 9, BS_OWNERDRAW = 0xB,
                BS_TYPEMASK = 0xF, BS_BITMAP = 0x80, BS_ICON = 0x40, BS_NOTIFY = 0x4000, BS_PUSHLIKE = 0x1000;
// As with buttons, the low bits under SS_TYPEMASK are a number: SS_ICON 3 has the bits of
// SS_CENTER and SS_RIGHT, so testing one bit would take an icon for a centred label.
constexpr DWORD SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ICON = 3, SS_BLACKFRAME = 7, SS_BITMAP = 0xE,
                SS_TYPEMASK = 0x1F, SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200, SS_REALSIZEIMAGE = 0x800,
                SS_SUNKEN = 0x1000;
// The first three values form a number in the low two bits. CBS_DROPDOWNLIST 3 contains both
// others, so mask with 3 and compare for equality.
constexpr DWORD CBS_SIMPLE = 1, CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3, CBS_OWNERDRAWFIXED = 0x10,
                CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;
// LBS_STANDARD is LBS_NOTIFY, LBS_SORT, WS_VSCROLL and WS_BORDER together: 1 + 2 + 0x200000 +
// 0x800000 = 0xA00003. A list made with it therefore sorts.
constexpr DWORD LBS_NOTIFY = 1, LBS_SORT = 2, LBS_MULTIPLESEL = 8, LBS_OWNERDRAWFIXED = 0x10, LBS_HASSTRINGS = 0x40,
                LBS_USETABSTOPS = 0x80, LBS_WANTKEYBOARDINPUT = 0x400, LBS_EXTENDEDSEL = 0x800, LBS_NOSEL = 0x4000,
                LBS_STANDARD = 0xA00003;
constexpr DWORD LVS_ICON = 0, LVS_REPORT = 1, LVS_SMALLICON = 2, LVS_LIST = 3, LVS_TYPEMASK = 3, LVS_SINGLESEL = 4,
                LVS_SHOWSELALWAYS = 8, LVS_EDITLABELS = 0x200, LVS_OWNERDATA = 0x1000, LVS_OWNERDRAWFIXED = 0x400,
                LVS_NOCOLUMNHEADER = 0x4000, LVS_NOSORTHEADER = 0x8000;
// These belong to the list's own extended style (SetExtendedStyle, WndData::lvExStyle), not to the
// window style or WndData::exStyle. The numbers overlap: LVS_EX_GRIDLINES and LVS_REPORT are both
// 1, so passing one to the wrong call compiles and changes something else.
constexpr DWORD LVS_EX_GRIDLINES = 1, LVS_EX_CHECKBOXES = 4, LVS_EX_FULLROWSELECT = 0x20;
constexpr DWORD TVS_HASBUTTONS = 1, TVS_HASLINES = 2, TVS_LINESATROOT = 4, TVS_EDITLABELS = 8, TVS_SHOWSELALWAYS = 0x20;
constexpr DWORD TBS_HORZ = 0, TBS_AUTOTICKS = 1, TBS_VERT = 2, TBS_NOTICKS = 0x10;
constexpr DWORD SBS_HORZ = 0, SBS_VERT = 1;

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8;
// The NO flags tell SetWindowPos which of its arguments to ignore, so a pure move passes
// SWP_NOSIZE and any values for the width and height.
constexpr UINT SWP_NOSIZE = 1, SWP_NOMOVE = 2, SWP_NOZORDER = 4, SWP_NOACTIVATE = 0x10, SWP_SHOWWINDOW = 0x40,
               SWP_HIDEWINDOW = 0x80;

constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
               VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
               VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
               VK_F1 = 0x70, VK_F2 = 0x71;
// High bit set while the key is held down, low bit its toggle state.
short GetKeyState(int vk);
// The counterpart of GetKeyState for a session without a keyboard. A modifier set as down has to
// be set up again, or later key handling would still see it held.
void uiSetKeyState(int vk, bool down);

// DLGC_WANTALLKEYS and DLGC_WANTMESSAGE are the same bit. A control adds bits in OnGetDlgCode to
// receive keys that dialog navigation would otherwise use, such as Tab or the arrows.
constexpr UINT DLGC_WANTARROWS = 1, DLGC_WANTTAB = 2, DLGC_WANTALLKEYS = 4, DLGC_WANTMESSAGE = 4, DLGC_HASSETSEL = 8,
               DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80,
               DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;

constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;
// Errors are -1 because 0 is a valid first index. Test a result against the error value or for
// being negative, not for being zero.
constexpr int LB_ERR = -1, CB_ERR = -1, LB_OKAY = 0;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT pt;
};
using LPMSG = MSG*;
BOOL TranslateMessage(const MSG* msg); // a key-down of a character key queues its WM_CHAR
LRESULT DispatchMessage(const MSG* msg);

// Screen position of the last mouse message (driver clicks set it).
DWORD GetMessagePos();
BOOL GetCursorPos(LPPOINT point);

constexpr UINT WPF_SETMINPOSITION = 1;
// The rectangle is in screen coordinates also for a child window, while WndData::rect is relative
// to the parent, so the two cannot be copied into each other without conversion.
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 1;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition; // screen coordinates
};

// Stands first in each notification record below. Handlers receive an NMHDR*, look at code and
// cast to the larger record, which works because the address of the first member is the address of
// the whole.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

// ---------------------------------------------------------------------------------------
// Device context that records what is drawn into it.
class CFont {
public:
    BOOL CreatePointFont(int pointSize, const char* face, CDC* dc = nullptr);
    // The font is just its two fields, so there is nothing to release, and the object can still be
    // used afterwards.
    BOOL DeleteObject() { return TRUE; }
    int pointSize = 8;
    std::string face = "MS Shell Dlg";
};
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF c) { CreateSolidBrush(c); }
    BOOL CreateSolidBrush(COLORREF c);
    BOOL DeleteObject();
    operator HBRUSH() const { return m_hObject; }
    HBRUSH GetSafeHandle() const { return m_hObject; }
    HBRUSH m_hObject;
};
class CBitmap {
public:
    BOOL LoadBitmap(UINT id); // numbered bitmap of the current resource handle
    BOOL Attach(HBITMAP bitmap);
    HBITMAP Detach();
    BOOL DeleteObject();
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return m_hObject; }
    HBITMAP GetSafeHandle() const { return m_hObject; }
    HBITMAP m_hObject;
};
class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF c) { CreatePen(style, width, c); }
    // Style and width are ignored and only the colour is kept; a recorded operation has no field
    // for either.
    BOOL CreatePen(int, int, COLORREF c)
    {
        color = c;
        return TRUE;
    }
    COLORREF color = 0;
};

constexpr UINT DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_SINGLELINE = 0x20, DT_NOPREFIX = 0x800,
               DT_END_ELLIPSIS = 0x8000, DT_CALCRECT = 0x400;
constexpr int TRANSPARENT = 1, OPAQUE = 2;

// Stands in for a drawing surface: drawing calls are recorded as entries of ops, which the caller
// can inspect afterwards. Colours, mode, font, brush and pen are current state that the next calls
// work with.
class CDC {
public:
    // kind tells which of the other fields carry meaning. index starts at -1 so that an operation
    // without an image is not taken for one that drew image 0.
    struct Op {
        std::string kind; // "fill", "text", "focus", "image", "rect", "line"
        CRect rect;
        std::string text;
        COLORREF color = 0;
        int index = -1;
    };
    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetTextColor() const { return textColor; }
    COLORREF GetBkColor() const { return bkColor; }
    int SetBkMode(int mode);
    void FillSolidRect(LPCRECT r, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    int FillRect(LPCRECT r, CBrush* brush);
    void DrawFocusRect(LPCRECT r);
    BOOL Rectangle(LPCRECT r);
    BOOL MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    int DrawText(const std::string& text, LPRECT r, UINT format);
    BOOL TextOut(int x, int y, const std::string& text);
    CSize GetTextExtent(const std::string& text) const;
    // The overload is picked by pointer type, so a bare nullptr is ambiguous and needs a cast. The
    // context holds the selected object as a raw pointer and does not own it; the object has to
    // live as long as the context uses it.
    CFont* SelectObject(CFont* font);
    CBrush* SelectObject(CBrush* brush);
    CPen* SelectObject(CPen* pen);
    // Nothing is saved, and RestoreDC puts nothing back: colours, font and selected objects
    // changed between the two calls keep their new values. Code that needs the old ones has to set
    // them again itself.
    int SaveDC() { return 1; }
    BOOL RestoreDC(int) { return TRUE; }
    static CDC* FromHandle(HDC dc) { return dc; }
    HDC GetSafeHdc() { return this; }
    std::vector<std::string> texts() const; // texts drawn, in order
    std::vector<Op> ops;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    CFont* font = nullptr;
    // The context is its own handle. The pointer is taken at construction, so hand the context on
    // by pointer or reference; a copy would carry the address of its source.
    HDC m_hDC = this;

private:
    POINT cur_;
    CBrush* brush_ = nullptr;
    CPen* pen_ = nullptr;
};
// The window argument is unused. The object starts with empty ops and default colours, and what is
// drawn into it is gone when it goes out of scope.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd*) {}
};
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd*) {}
};

constexpr UINT ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5, ODT_LISTVIEW = 102;
constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
constexpr UINT ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 0x10;
// Handed by pointer to DrawItem. hDC is a CDC*, so a handler draws by calling it directly. Compare
// itemState bit by bit: a selected row with the focus has 1 + 0x10 = 0x11, which equals neither
// flag alone.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// ---------------------------------------------------------------------------------------
// Image lists: images kept as indices into the strips they were cut from.
constexpr UINT ILC_COLOR = 0, ILC_MASK = 1, ILC_COLOR4 = 4, ILC_COLOR8 = 8, ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20;
constexpr UINT ILD_NORMAL = 0, ILD_TRANSPARENT = 1, ILD_SELECTED = 4;
// The three list kinds match the three slots of WndData::images; a tree's normal list has the same
// number as slot 0.
constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2, TVSIL_NORMAL = 0;
// A strip is cut into pictures cx wide, so a 64 pixel strip with cx = 16 adds four. Items refer to
// a picture by its index alone, as in LvRow::image, so the order of the pictures is part of the
// contract with the code that fills lists and trees.
class CImageList {
public:
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(CBitmap* bitmap, CBitmap* mask);
    int GetImageCount() const { return static_cast<int>(images.size()); }
    // The pictures behind the removed one move down by one: after removing index 1 of three, the
    // former picture 2 is picture 1. Indices already stored in rows or nodes are plain numbers and
    // do not follow.
    BOOL Remove(int index);
    BOOL Draw(CDC* dc, int index, POINT p, UINT style);
    BOOL DeleteImageList();
    HBITMAP image(int index) const; // the cut-out picture (transparent where the mask colour was)
    int cx = 16, cy = 16;
    UINT flags = 0;
    bool created = false;
    std::vector<HBITMAP> images;
};

// ---------------------------------------------------------------------------------------
// Lists, trees, headers: item records.
constexpr UINT LVIF_TEXT = 1, LVIF_IMAGE = 2, LVIF_PARAM = 4, LVIF_STATE = 8;
constexpr UINT LVIS_FOCUSED = 1, LVIS_SELECTED = 2, LVIS_CUT = 4, LVIS_DROPHILITED = 8;
constexpr UINT LVNI_ALL = 0, LVNI_FOCUSED = 1, LVNI_SELECTED = 2;
constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3;
constexpr UINT LVCF_FMT = 1, LVCF_WIDTH = 2, LVCF_TEXT = 4, LVCF_SUBITEM = 8;
constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2;
// LVHT_ONITEM is LVHT_ONITEMICON and LVHT_ONITEMLABEL together (2 + 4), so test flags &
// LVHT_ONITEM rather than equality; a hit sets just the part that was struck.
constexpr UINT LVHT_NOWHERE = 1, LVHT_ONITEMICON = 2, LVHT_ONITEMLABEL = 4, LVHT_ONITEM = 6, LVHT_ABOVE = 8,
               LVHT_BELOW = 0x10;
constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
// mask says which fields are meant; the others are ignored. state needs stateMask too, which
// selects the bits to change: state 0 with stateMask LVIS_SELECTED deselects a row and leaves its
// focus bit alone. When text is read, the caller supplies pszText and its capacity in cchTextMax.
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};
using LVITEMW = LVITEM;
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};
// Carries questions as well as news: on LVN_GETDISPINFO the handler fills in the fields that
// item.mask asks for. After a label edit, a null item.pszText means the edit was cancelled.
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
using NMLVDISPINFOW = NMLVDISPINFO;
// A change is found by comparing both states. With uOldState 1 (focused) and uNewState 3 (focused
// and selected), uNewState & ~uOldState is 2, so the row has just become selected. Without this
// test a handler would also react to mere focus changes.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};
// Repeats the fields of NMLISTVIEW in the same order and appends uKeyFlags. Keep the two in step,
// since handlers of clicks and of changes read the same leading fields.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};
struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};
struct LVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

struct TreeNode;
using HTREEITEM = TreeNode*;
// These are markers, not nodes: their addresses lie at the very top of the address space and must
// be compared, not dereferenced. They are macros because a reinterpret_cast is not allowed in a
// constexpr.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD)))
constexpr UINT TVIF_TEXT = 1, TVIF_IMAGE = 2, TVIF_PARAM = 4, TVIF_STATE = 8, TVIF_HANDLE = 0x10,
               TVIF_SELECTEDIMAGE = 0x20, TVIF_CHILDREN = 0x40;
constexpr UINT TVIS_SELECTED = 2, TVIS_EXPANDED = 0x20, TVIS_BOLD = 0x10;
// TVE_TOGGLE 3 contains the bits of the other two, so compare the code for equality.
constexpr UINT TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3;
constexpr UINT TVGN_ROOT = 0, TVGN_NEXT = 1, TVGN_PREVIOUS = 2, TVGN_PARENT = 3, TVGN_CHILD = 4, TVGN_CARET = 9;
constexpr UINT TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2;
struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
// A selection change fills both items; itemOld.hItem is null when nothing was selected before. For
// an expansion, action tells which way it went.
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};

constexpr UINT HDI_WIDTH = 1, HDI_TEXT = 2, HDI_FORMAT = 4;
struct HDITEM {
    UINT mask = 0;
    int cxy = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int fmt = 0;
};

// pitem points to a record of the sender, and just the fields named in pitem->mask are meaningful.
// Copy what is needed instead of keeping the pointer beyond the handler.
struct NMHEADER {
    NMHDR hdr;
    int iItem = 0;
    int iButton = 0;
    HDITEM* pitem = nullptr;
};
using LPNMHEADER = NMHEADER*;

// fMask chooses the fields a call reads or writes. Setting the position alone takes SIF_POS; with
// SIF_ALL the zeros left in the other fields would overwrite range and page as well.
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
constexpr UINT SIF_RANGE = 1, SIF_PAGE = 2, SIF_POS = 4, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17;

// ---------------------------------------------------------------------------------------
// Window state (moved as a whole when a C++ object subclasses a control).
struct ListEntry {
    std::string text;
    DWORD_PTR data = 0;
    bool selected = false;
};
struct LvColumnData {
    std::string title;
    int fmt = LVCFMT_LEFT;
    int width = 60;
};
// texts is indexed by subitem, with the row's label at 0. An image of -1 stands for none, whereas
// a TreeNode starts with image 0.
struct LvRow {
    std::vector<std::string> texts;
    int image = -1;
    UINT state = 0;
    DWORD_PTR data = 0;
};
// A node is owned by its parent's children vector, and HTREEITEM is its raw address. Inserting or
// sorting siblings moves the unique_ptrs and not the nodes, so handles stay valid; removing a node
// destroys its whole subtree and every handle into it.
struct TreeNode {
    std::string text;
    int image = 0, selImage = 0;
    DWORD_PTR data = 0;
    UINT state = 0;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
};

// One record serves all control kinds, and kind tells which groups of fields are in use. CWnd
// reaches it through a unique_ptr, so handing it to another object moves a pointer: the address of
// root, and with it any parent pointer to root, does not change.
struct WndData {
    CtlKind kind = CtlKind::Dialog;
    int id = 0;
    std::string text;
    CRect rect; // in the parent's client coordinates (screen for top-level windows)
    DWORD style = 0;
    DWORD exStyle = 0;
    CWnd* parent = nullptr;
    // Holds children of both origins without owning them, while owned below holds just those the
    // framework made. A control that is a member of a dialog class must not be put into owned, or
    // it would be destroyed twice.
    std::vector<CWnd*> children;              // z-order = tab order
    std::vector<std::unique_ptr<CWnd>> owned; // children made from the template or by the framework
    // edit
    int selStart = 0, selEnd = 0; // code points
    int limit = 0;
    // The code points of `text` when it had textCpBytes bytes: typing counts on from there, so a
    // long text is not recounted at every keystroke. Any other change of the text resets it.
    int textCp = 0;
    // The largest size_t means "not counted", as no real text has that length.
    std::size_t textCpBytes = std::size_t(-1);
    // Text changes have to come through here or reset textCpBytes themselves. The byte length
    // alone cannot reveal a change: replacing a single accented letter of two UTF-8 bytes by "ab"
    // leaves two bytes but makes one code point two, and the old count would be taken as still
    // right.
    void setText(std::string t)
    {
        text = std::move(t);
        textCpBytes = std::size_t(-1);
    }
    bool modified = false;
    // buttons and statics
    int check = 0;
    bool pressed = false;
    HBITMAP bitmap;
    bool painted = false;
    COLORREF paintBack = 0, paintText = 0;
    bool paintBrush = false;
    // list box and combo box
    std::vector<ListEntry> items;
    // -1 means no selection, the same value as LB_ERR and CB_ERR. Lists with multiple selection
    // need ListEntry::selected instead, since one index cannot describe several rows.
    int curSel = -1;
    int caret = 0;
    int topIndex = 0;
    // list control and header
    std::vector<LvColumnData> columns;
    std::vector<LvRow> rows;
    // The row count of a list with LVS_OWNERDATA. Such a list keeps no texts of its own and asks
    // its parent through LVN_GETDISPINFO, so its count cannot be taken from rows.
    int ownerDataCount = 0;
    DWORD lvExStyle = 0;
    int hScroll = 0;
    // Not owned: an image list has to outlive the controls that show it.
    CImageList* images[3] = {nullptr, nullptr, nullptr};
    // The edit box of a label being edited, null otherwise. What it belongs to is labelItem for a
    // list and labelNode for a tree.
    CWnd* labelEdit = nullptr;
    int labelItem = -1;
    TreeNode* labelNode = nullptr;
    std::vector<std::string> paintedRows; // owner-drawn rows' texts at the last paint
    // tree
    TreeNode root;
    // Points into the nodes under root, so it must be moved or cleared before the node it names is
    // destroyed.
    TreeNode* treeSel = nullptr;
    // slider and scroll bar
    int rangeMin = 0, rangeMax = 100, pos = 0, page = 0, lineSize = 1, ticFreq = 1;
    // timers
    std::map<UINT_PTR, UINT> timers;
    // dialog
    CWnd* lastFocus = nullptr;
    // Kept apart from result because 0 is a legitimate result and could not also mean "still
    // running".
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    int templateId = 0;
    int defId = IDOK;
};

// ---------------------------------------------------------------------------------------
class CWnd {
public:
    CWnd();
    // Virtual because children in WndData::owned are destroyed through CWnd pointers, whatever
    // control class they are.
    virtual ~CWnd();
    // A window cannot be copied: its handle is its own address, and parents, children and messages
    // refer to it by that address.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr; // this while the window exists
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Yields null while no window exists, unlike &wnd, which is an address in any case. Pass the
    // object itself to handle-style functions, so that they see a missing window as null.
    operator HWND() const { return m_hWnd; }
    static CWnd* FromHandle(HWND h) { return h; }

    // Creation and destruction.
    BOOL CreateControl(CtlKind kind, const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();
    // Puts this object in the place of an existing control. The WndData moves over as a whole, so
    // text, items and selection set earlier survive. The handle does change, because it is the
    // object's address; pointers to the control fetched before this call have to be fetched again.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND wnd);
    HWND UnsubclassWindow();

    // Identity and state.
    CtlKind kind() const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(const std::string& text);
    void GetWindowText(std::string& text) const;
    std::string windowText() const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const; // this and every parent visible
    BOOL IsWindow() const { return m_hWnd != nullptr; }
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    void GetWindowRect(LPRECT rect) const; // screen coordinates
    void GetClientRect(LPRECT rect) const;
    void ScreenToClient(LPPOINT p) const;
    void ScreenToClient(LPRECT r) const;
    void ClientToScreen(LPPOINT p) const;
    void ClientToScreen(LPRECT r) const;
    void MapDialogRect(LPRECT r) const; // dialog units to pixels
    CWnd* GetParent() const;
    CWnd* GetOwner() const { return GetParent(); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;
    CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const;
    std::vector<CWnd*> childWindows() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void Invalidate(BOOL erase = TRUE);
    // The rectangle is ignored and the whole window is invalidated.
    void InvalidateRect(LPCRECT, BOOL erase = TRUE) { Invalidate(erase); }
    void UpdateWindow() {}
    void RedrawWindow() { Invalidate(); }
    // Does nothing: updates are not held back between SetRedraw(FALSE) and SetRedraw(TRUE).
    void SetRedraw(BOOL) {}
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0);
    // Queues the message and returns before it is handled, whereas SendMessage returns the
    // handler's result. Do not pass a pointer to a local variable in a posted message, as it may
    // be gone by the time of dispatch.
    BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0);
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM w = 0, LPARAM l = 0);
    // Timers are kept in a map by id, so a window has at most one per id and starting an id again
    // replaces its interval instead of adding a second timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    void SetDlgItemText(int id, const std::string& text);
    int GetDlgItemText(int id, std::string& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // Text that is no number gives 0, the same as a real zero; pass translated to tell them apart.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    int MessageBox(const std::string& text, const std::string& caption = {}, UINT type = 0);
    // Creates a CDataExchange for the given direction and runs DoDataExchange. TRUE, the default,
    // copies controls into members and FALSE copies members into controls, so a bare UpdateData()
    // overwrites members. Check the result before using the values, as it is false when a
    // conversion or a range check failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // One override describes both directions, since each DDX call looks at m_bSaveAndValidate
    // itself. Call the base version first and keep this function free of other side effects: it
    // runs on each UpdateData.
    virtual void DoDataExchange(CDataExchange* dx);

    // Messages.
    virtual LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l); // the control's own behaviour
    // Sees a message before it is translated and dispatched; returning TRUE consumes it, so
    // neither the target window nor dialog navigation gets it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM w, LPARAM l);
    // Two answers are given: the return value says whether the notification was handled, and
    // *result is what the sending control receives, for example non-zero to veto a change.
    virtual BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result);
    virtual BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
    virtual UINT OnGetDlgCode();
    // The last call for a window. A dialog created with new and run modeless usually deletes
    // itself here; nothing may touch the object after that.
    virtual void PostNcDestroy() {}

    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    // Unhandled, the wheel goes on to the parent of a child window.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual void OnEnable(BOOL enable);
    virtual void OnDestroy();
    virtual void OnTimer(UINT_PTR id);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnClose();
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor); // reflected to the control itself
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);     // reflected owner draw
    virtual int VKeyToItem(UINT key, UINT index);    // reflected WM_VKEYTOITEM

    // Bound handlers (the message map): registered by the window's class, usually in its
    // constructor; they run before the virtual defaults.
    using Handler = std::function<void()>;
    // A click is code 0 for buttons and statics alike (BN_CLICKED, STN_CLICKED), so this also fits
    // a static that notifies its parent.
    void bindCommand(UINT id, Handler h) { bindControl(BN_CLICKED, id, std::move(h)); }
    void bindControl(UINT code, UINT id, Handler h);
    // The id that fired is passed on, so one handler can serve a row of controls, for instance by
    // using id - first as an index. The ids must be consecutive, and both ends count.
    void bindControlRange(UINT code, UINT first, UINT last, std::function<void(UINT)> h);
    void bindNotify(UINT code, UINT id, std::function<void(NMHDR*, LRESULT*)> h);
    void bindNotifyRange(UINT code, UINT first, UINT last, std::function<void(UINT, NMHDR*, LRESULT*)> h);
    // Handlers are stored in a map by message number, so a window has room for one per message.
    // Commands and notifications sit in vectors instead, as they are matched by code and id range.
    void bindMessage(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> h);
    // ON_CONTROL_REFLECT_EX: the control sees its own notification first; true stops it.
    void bindReflect(UINT code, std::function<BOOL()> h);

    // Framework internals used by the driver and the controls.
    WndData* data() const { return d_.get(); }
    // Packs the notification into WM_COMMAND with the code in the high word and the control id in
    // the low word: EN_CHANGE from control 5 arrives as 0x03000005.
    void notifyParent(UINT code);
    LRESULT notifyParent(NMHDR* hdr);
    void setCheckState(int state);
    int checkState() const;
    void paint(); // lets owner-drawn and coloured controls draw into a recording context
    bool isDialogWindow() const;
    // Static, so that it can be asked about a pointer that is null or whose object is already
    // gone. An implementation must look the address up and not dereference it.
    static bool isAlive(const CWnd* w);
    void dialogNavigate(CWnd* from, bool previous); // Tab / Shift+Tab from `from`

protected:
    // Null until a window is created and again after it is released or taken over by another
    // object, so data() has to be checked where the window may be missing.
    std::unique_ptr<WndData> d_;
    bool ownedByParent_ = false;

    void createData(CtlKind kind, const std::string& text, DWORD style, const CRect& rect, CWnd* parent, int id);
    void releaseWindow();
    friend class CDialog;
    friend class CPropertySheet;
    friend class CPropertyPage;
    friend class UiDialogDriver;
    friend CWnd* uiCreateFromTemplate(CWnd* parent, const DlgControl& c);

private:
    // A single control is the range with first equal to last. Handlers without a parameter have to
    // be wrapped in a function that takes the id, so lookup deals with one form.
    struct CommandBinding {
        UINT code, first, last;
        std::function<void(UINT)> fn;
    };
    struct NotifyBinding {
        UINT code, first, last;
        std::function<void(UINT, NMHDR*, LRESULT*)> fn;
    };
    // Bindings and font_ belong to the C++ object and not to WndData. They therefore do not travel
    // along when another object subclasses the control; the new object brings its own.
    std::vector<CommandBinding> commands_;
    std::vector<NotifyBinding> notifies_;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> messages_;
    std::map<UINT, std::function<BOOL()>> reflects_;
    CFont* font_ = nullptr;
    LRESULT controlDefault(UINT msg, WPARAM w, LPARAM l);
};

// Builds the child control described by a template entry (pixel rectangle already mapped).
CWnd* uiCreateFromTemplate(CWnd* parent, const DlgControl& c);

// ---------------------------------------------------------------------------------------
// Controls
class CStatic : public CWnd {
public:
    // The default id 0xFFFF is IDC_STATIC, -1, cut to 16 bits.
    BOOL Create(const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP bitmap); // returns the previous one
    HBITMAP GetBitmap() const;
};

class CButton : public CWnd {
public:
    BOOL Create(const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Positions are code points, not bytes. By the usual convention 0 and -1 select the whole
    // text, and a start of -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    // Takes the start in the low word and the end in the high word: 0x00050002 selects from 2 to
    // 5. Neither can exceed 65535, so longer texts need the version with two integers, which
    // SetSel(0, -1) picks.
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;
    void ReplaceSel(const std::string& text, BOOL canUndo = FALSE);
    void Clear();
    void SetLimitText(UINT max);
    void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    int GetLineCount() const;
    int LineLength(int line = -1) const;
};

class CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Returns the index where the text ended up. In a list with LBS_SORT that need not be the end,
    // so use the returned value, not GetCount() - 1, when attaching item data.
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int SelItemRange(BOOL select, int first, int last);
    int GetSelCount() const;
    int GetSelItems(int max, int* indexes) const;
    int GetText(int index, std::string& text) const;
    int GetTextLen(int index) const;
    // The search begins behind startAfter and wraps round, so -1 starts at the first entry. The
    // match is on the beginning of the text; FindStringExact compares the whole of it.
    int FindString(int startAfter, const std::string& prefix) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& prefix);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetCaretIndex() const;
    int SetCaretIndex(int index, BOOL scroll = TRUE);
};

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, const std::string& prefix) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& prefix);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL LimitText(int max);
    void ShowDropDown(BOOL show = TRUE);
    // The drop-down part is not tracked as open, so this is FALSE even right after
    // ShowDropDown(TRUE).
    BOOL GetDroppedState() const { return FALSE; }
};

class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
    void ShowScrollBar(BOOL show = TRUE) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    // Only 3, both arrows disabled, disables the bar. Disabling a single arrow, 1 or 2, leaves the
    // whole bar enabled.
    BOOL EnableScrollBar(UINT arrows = 0) { return EnableWindow(arrows != 3); }
};

class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
    void SetRangeMin(int minPos, BOOL redraw = FALSE);
    void SetRangeMax(int maxPos, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void GetRange(int& minPos, int& maxPos) const;
    int GetPos() const;
    void SetPos(int pos);
    void SetTicFreq(int freq);
    int SetPageSize(int size);
    int SetLineSize(int size);
};

class CHeaderCtrl : public CWnd {
public:
    // The header of a list view shows that list's columns.
    void attachToList(CWnd* list) { list_ = list; }

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetItemCount() const;
    int InsertItem(int pos, const HDITEM* item);
    BOOL DeleteItem(int pos);
    BOOL GetItem(int pos, HDITEM* item) const;
    BOOL SetItem(int pos, const HDITEM* item);
    BOOL GetItemRect(int pos, LPRECT rect) const;

private:
    // Not owned; it must be set again or cleared if the list goes away first.
    CWnd* list_ = nullptr;
    // Picks the record to work on: the attached list's, else the header's own. Header and list
    // thus share one set of columns, and a width set through either is seen by both without
    // copying. The result is null while that window does not exist.
    WndData* hd() const { return list_ ? list_->data() : d_.get(); }
};

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertColumn(int col, const std::string& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int col);
    BOOL GetColumn(int col, LVCOLUMN* column) const;
    int GetColumnWidth(int col) const;
    BOOL SetColumnWidth(int col, int width);
    CHeaderCtrl* GetHeaderCtrl();
    int InsertItem(int item, const std::string& text, int image = -1);
    int InsertItem(const LVITEM* item);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemCount(int count); // owner data
    BOOL SetItemCountEx(int count, DWORD flags = 0)
    {
        (void)flags;
        return SetItemCount(count);
    }
    BOOL SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, char* buffer, int size) const;
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    // The search starts behind start, so -1 begins at row 0 and -1 comes back when nothing is
    // left. For a loop over selected rows, feed each result in again with LVNI_SELECTED.
    int GetNextItem(int start, UINT flags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int item);
    CImageList* SetImageList(CImageList* list, int type);
    CImageList* GetImageList(int type) const;
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
    BOOL EnsureVisible(int item, BOOL partialOK);
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
    int GetTopIndex() const;
    int GetCountPerPage() const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;
    BOOL Scroll(CSize size);
    BOOL RedrawItems(int first, int last);
    BOOL Update(int item);
    CEdit* EditLabel(int item);
    CEdit* GetEditControl() const;
    // POSITION-style iteration over selected rows: 0 = none, else row + 1.
    using POSITION = std::intptr_t;
    POSITION GetFirstSelectedItemPosition() const;
    // Returns the row pos stands for and moves pos to the next selected one. With rows 0 and 4
    // selected, pos starts at 1; the first call returns 0 and sets pos to 5, the second returns 4
    // and sets it to 0, which ends the loop. The offset of one keeps row 0 distinct from the end.
    int GetNextSelectedItem(POSITION& pos) const;

    // Layout is fixed in pixels. Code that computes item rectangles and code that tests hits has
    // to use the same two values, or a click would land on a neighbouring row.
    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 16;

private:
    // Part of the list, so a pointer from GetHeaderCtrl is valid just as long as the list and must
    // not be deleted.
    CHeaderCtrl header_;
};

class CTreeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // Literal zeros in the second and third place choose this overload, as images, because they
    // are integers; a parent or sibling has to be passed as an HTREEITEM or nullptr.
    HTREEITEM InsertItem(const std::string& text, int image, int selImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    // The children go with the item. When deleting in a loop, fetch the next sibling before the
    // call, since the handle cannot be asked afterwards.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetSelectedItem() const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    std::string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const std::string& text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL SelectItem(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT code);
    // Has no effect: it neither scrolls nor expands the parents of the item.
    BOOL EnsureVisible(HTREEITEM) { return TRUE; }
    BOOL SortChildren(HTREEITEM item);
    UINT GetCount() const;
    CImageList* SetImageList(CImageList* list, int type);
    CImageList* GetImageList(int type) const;
    CEdit* EditLabel(HTREEITEM item);
    CEdit* GetEditControl() const;
    HTREEITEM findItem(const std::string& textOrPath) const; // "a/b/c" or a label
};

// ---------------------------------------------------------------------------------------
// Dialogs
class CDialog : public CWnd {
public:
    // For modeless use: construct, then call Create with the template. The other constructor takes
    // the template up front for DoModal.
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr); // modeless
    // Runs when the controls exist, so this is the place to fill them; in the constructor there
    // are none yet. Return TRUE to let the framework set the initial focus, FALSE if the handler
    // has set it.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Marks the dialog as finished with a result and returns to the caller, so the rest of the
    // handler still runs and the controls are still there to be read. It is meant for modal
    // dialogs; a modeless one is closed with DestroyWindow.
    void EndDialog(int result);
    BOOL DestroyWindow() override;
    void GotoDlgCtrl(CWnd* ctl);
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    bool isModal() const;
    bool hasEnded() const;
    UINT templateId() const { return m_lpszTemplateName; }
    CWnd* ownerWindow() const { return m_pParentWnd; }
    UINT m_nIDHelp = 0;

protected:
    UINT m_lpszTemplateName = 0;
    CWnd* m_pParentWnd = nullptr;
    // Builds the window and its controls from the template of the current resource handle.
    bool buildFromTemplate(UINT templateId, CWnd* parent, bool child);
    void runInitDialog();
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override;
    BOOL OnCommand(WPARAM w, LPARAM l) override;
};

// ---------------------------------------------------------------------------------------
// Data exchange
class CDataExchange {
public:
    CDataExchange(CWnd* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
    // Each DDX function starts with this or PrepareEditCtrl, which note the control in
    // m_idLastControl and m_bEditLastControl. Fail relies on that note, so a DDV check has to
    // follow directly after the DDX call for the same control, or the focus would go to the wrong
    // one.
    CWnd* PrepareCtrl(int id);
    CWnd* PrepareEditCtrl(int id);
    void Fail(); // shows nothing itself; marks the exchange failed and focuses the control
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
    // Carries a failure out of the exchange so that UpdateData can report it.
    bool m_bFailed = false;
};
// Attaches the member object to the control by subclassing it. List these calls before other
// exchanges that use the member, since until then it has no window.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// The value is bound by non-const reference, so its type must match an overload exactly; a bool or
// an enum needs a temporary variable of a listed type.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The value is the position within the group and not an id: the second button gives 1, and -1
// means that none is checked. The buttons must follow each other in tab order, with WS_GROUP
// marking where a group begins.
void DDX_Radio(CDataExchange* dx, int id, int& value); // id: first radio of the group
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_CBStringExact(CDataExchange* dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, std::string& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDX_Scroll(CDataExchange* dx, int id, int& value);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count);

// ---------------------------------------------------------------------------------------
// Message boxes
constexpr UINT MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
               MB_RETRYCANCEL = 5, MB_TYPEMASK = 0xF;
// Several names share a value, and the icon is a number within MB_ICONMASK: MB_ICONWARNING 0x30
// contains the bits of 0x10 and 0x20, so mask and compare. A type of 0x124 splits into MB_YESNO 4,
// MB_ICONQUESTION 0x20 and MB_DEFBUTTON2 0x100.
constexpr UINT MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
               MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
               MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000,
               MB_TOPMOST = 0x40000;

int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
// Takes the number of a string resource. An integer argument picks this overload and a text picks
// the other, so a numeric value meant as text has to be converted first.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = UINT(-1));
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
// Caption of message boxes without their own (the host's name).
void uiSetApplicationTitle(const std::string& title);

// Handle-style calls of the window functions.
inline LRESULT SendMessage(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // A null or dead handle gives 0, which looks the same as a handler that returned 0; use
    // IsWindow where the difference matters. The check is made once, before the call, and the
    // handler may itself destroy the window.
    return CWnd::isAlive(w) ? w->SendMessage(m, wp, lp) : 0;
}
inline BOOL PostMessage(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return CWnd::isAlive(w) ? w->PostMessage(m, wp, lp) : FALSE;
}
// A missing window yields null instead of a crash, so calls can be chained: if the control does
// not exist, SetFocus(GetDlgItem(w, id)) does nothing and returns null.
inline HWND GetDlgItem(HWND w, int id) { return CWnd::isAlive(w) ? w->GetDlgItem(id) : nullptr; }
inline BOOL IsWindow(HWND w) { return CWnd::isAlive(w) ? TRUE : FALSE; }
inline HWND GetParent(HWND w) { return CWnd::isAlive(w) ? w->GetParent() : nullptr; }
inline HWND GetFocus() { return CWnd::GetFocus(); }
inline HWND SetFocus(HWND w) { return CWnd::isAlive(w) ? w->SetFocus() : nullptr; }
inline BOOL EnableWindow(HWND w, BOOL e) { return CWnd::isAlive(w) ? w->EnableWindow(e) : FALSE; }
inline BOOL ShowWindow(HWND w, int cmd) { return CWnd::isAlive(w) ? w->ShowWindow(cmd) : FALSE; }
inline int GetDlgCtrlID(HWND w) { return CWnd::isAlive(w) ? w->GetDlgCtrlID() : 0; }
// Makes a new solid brush at each call instead of handing out a shared one, so keep the result if
// it is needed repeatedly.
inline HBRUSH GetSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }
// The host's main window (owner of dialogs created without a parent); none here.
inline CWnd* AfxGetMainWnd() { return nullptr; }

// Case folding used by sorted lists and exact searches (ASCII and accented Latin letters).
std::string uiFoldCase(const std::string& utf8);
// Gives the order in the manner of strcmp: negative, zero or positive. Zero means equal apart from
// case, so "Abc" and "aBC" count as the same entry.
int uiCompareNoCase(const std::string& a, const std::string& b);
