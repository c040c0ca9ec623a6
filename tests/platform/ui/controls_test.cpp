// What the module's own controls need of the framework: subclassing an edit, a character
// filter before the edit sees keys, refusing the focus loss, Enter in an edit, the Delete key
// of a list box, a colour swatch, in-place cell editing of a list view.
#include <cstdlib>

#include "ui_fixture.h"

using namespace uitest;

namespace {

// A numeric edit in the style of the module's: filter, validation, focus kept on refusal.
class TestNumEdit : public CEdit {
public:
    // The default limits accept practically any number, and no decimals means that a point cannot
    // be typed. A dialog narrows them once the control is bound.
    double minV = -1e300, maxV = 1e300;
    int decimals = 0;
    bool zeroRefused = false;
    // Text that is empty or has no leading number reads as 0, so it is refused when 0 is refused
    // or lies outside the limits. The flag decides only whether the user is told, not the result.
    bool validate(bool show)
    {
        double v = std::atof(windowText().c_str());
        bool ok = v >= minV && v <= maxV && !(zeroRefused && v == 0);
        if (!ok && show) AfxMessageBox(loadResourceString(1015), MB_OK);
        return ok;
    }
    // Runs before the message is dispatched: TRUE swallows it, so the edit never sees the key, and
    // FALSE lets it go on.
    BOOL PreTranslateMessage(MSG* m) override
    {
        if (m->message == WM_CHAR) {
            UINT c = static_cast<UINT>(m->wParam);
            // The filter judges single characters and not their place in the text; the number as a
            // whole is judged by validate. A minus passes only when the minimum allows negative
            // values.
            if (c == '-' && minV < 0) return FALSE;
            if (c == '.' && decimals > 0) return FALSE;
            if ((c >= '0' && c <= '9') || c == VK_BACK) return FALSE;
            // Shortcuts such as Ctrl+C and Ctrl+V arrive as control characters, so whatever is
            // typed with Ctrl held must pass.
            return GetKeyState(VK_CONTROL) < 0 ? FALSE : TRUE;
        }
        // Both keys would move the focus or press the default button in the dialog, so the value
        // is checked before they get there. A refusal here keeps the focus in place and thus shows
        // one message, not a second one from OnKillFocus.
        if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_TAB)) {
            if (!validate(true)) {
                // With the whole text selected, the next character typed replaces the refused
                // value.
                SetSel(0, -1);
                return TRUE;
            }
            if (m->wParam == VK_RETURN) {
                // Zero in both parameters asks the dialog for the next control in tab order.
                // Returning TRUE afterwards keeps Enter from also pressing the default button. A
                // Tab with a valid value takes neither branch and is left to the base class.
                GetParent()->SendMessage(WM_NEXTDLGCTL, 0, 0);
                return TRUE;
            }
        }
        return CEdit::PreTranslateMessage(m);
    }
    void OnKillFocus(CWnd* nw) override
    {
        CEdit::OnKillFocus(nw);
        // No check is made when the focus leaves for no window, for a window outside this dialog
        // or for Cancel. Without the last exception a user with a wrong value could not leave the
        // dialog.
        if (!nw || nw->GetParent() != GetParent() || nw->GetDlgCtrlID() == IDCANCEL) return;
        if (!validate(true)) {
            // Taking the focus back from inside the loss also costs the button that was being
            // pressed its click.
            SetFocus();
            SetSel(0, -1);
        }
    }
};

// A list box whose Delete key removes the selected rows.
class TestAdvListBox : public CListBox {
public:
    int VKeyToItem(UINT key, UINT) override
    {
        // Deleting a row moves the following ones up, so the index steps back before the loop
        // advances it. With rows 1 and 2 selected, row 1 goes, the index returns to 1 and finds
        // the former row 2 there; without the step back it would be skipped.
        if (key == VK_DELETE)
            for (int i = 0; i < GetCount(); ++i)
                if (GetSel(i) > 0) DeleteString(static_cast<UINT>(i--));
        // -1 leaves the key to the list box's own handling, for Delete as for any other.
        return -1;
    }
};

class CDlgNum : public CDialog {
public:
    TestNumEdit num;
    TestAdvListBox list;
    int clicks = 0;
    double value = 0;
    CDlgNum() : CDialog(500)
    {
        // Counts the clicks that really arrive, so a test can tell a lost one.
        bindCommand(1010, [this] { ++clicks; });
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 1002, num);
        DDX_Control(dx, 1009, list);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs DoDataExchange, which binds the edit and the list to their windows.
        // Setting text or adding rows before it would find no window.
        CDialog::OnInitDialog();
        // A minimum of 0 with zero itself refused leaves the positive numbers.
        num.minV = 0;
        num.zeroRefused = true;
        num.SetWindowText("5");
        for (const char* s : {"2DMURI", "3DMURI", "PARETI", "SOLAI"}) list.AddString(s);
        return TRUE;
    }
    void OnOK() override
    {
        // The text is read while the edit still has its window. After DoModal the control is
        // unbound, so tests look at the stored value instead.
        value = std::atof(num.windowText().c_str());
        CDialog::OnOK();
    }
};

} // namespace

TEST_F(UiTest, SubclassedEditFiltersCharactersBeforeTheEditSeesThem)
{
    // The characters are typed one by one in place of the initial 5. The x is no digit and is
    // dropped too, so 3 and 5 remain.
    lines({"@set 1002 -3.5x", "@ok"});
    CDlgNum dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.value, 35); // '-' refused (minimum 0), '.' refused (no decimals)
    EXPECT_FALSE(dlg.num.m_hWnd);    // unbound when the dialog went
}

TEST_F(UiTest, RefusedFocusLossKeepsTheFocusAndLosesTheClick)
{
    std::string focusText;
    int selStart = -1, selEnd = -1;
    // The hook runs while DoModal is waiting, when the controls still exist. What it sees is kept
    // in locals, because the windows are gone by the time the expectations run.
    uiSetDialogHook([&](CWnd* w) {
        UiDialogDriver d(w);
        // Zero is a digit the filter lets through but a value that validate refuses. The click on
        // 1010 then tries to move the focus, which brings up the message, and the focus returns
        // with the one character selected, from 0 to 1.
        d.set(1002, "0");
        d.click(1010);
        CWnd* f = CWnd::GetFocus();
        focusText = f ? std::to_string(f->GetDlgCtrlID()) : "none";
        static_cast<CEdit*>(f)->GetSel(selStart, selEnd);
        d.cancel(); // Cancel takes no check
    });
    CDlgNum dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.clicks, 0);
    EXPECT_EQ(focusText, "1002");
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 1);
    // One message is the whole count: taking the focus back must not start a second check, and
    // neither must Cancel.
    ASSERT_EQ(uiMessageBoxLog().size(), 1u);
    EXPECT_EQ(uiMessageBoxLog()[0].text, "Valore non valido");
}

TEST_F(UiTest, EnterInAValidatingEditMovesToTheNextControl)
{
    std::string afterEnter;
    uiSetDialogHook([&](CWnd* w) {
        UiDialogDriver d(w);
        d.set(1002, "12");
        // 12 is valid, so Enter passes the focus on to 1003, the next control in tab order.
        d.key("ENTER");
        afterEnter = std::to_string(CWnd::GetFocus()->GetDlgCtrlID());
        d.set(1002, "0");
        d.key("TAB"); // refused: stays
        afterEnter += "," + std::to_string(CWnd::GetFocus()->GetDlgCtrlID());
        d.set(1002, "3");
        d.ok();
    });
    CDlgNum dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(afterEnter, "1003,1002");
    EXPECT_DOUBLE_EQ(dlg.value, 3);
}

TEST_F(UiTest, EnterInAPlainEditPressesTheDefaultButton)
{
    lines({"@set 1001 nome", "@key ENTER"});
    // The dialog uses the same template but binds no edit class, so nothing intercepts Enter and
    // it reaches the default button. The counter shows that OnOK runs once and not twice for one
    // key press.
    class CDlgEnter : public CDialog {
    public:
        int oks = 0;
        CDlgEnter() : CDialog(500) {}
        void OnOK() override
        {
            ++oks;
            CDialog::OnOK();
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.oks, 1);
}

TEST_F(UiTest, DeleteKeyRemovesAdjacentSelectedRows)
{
    std::vector<std::string> rows;
    uiSetDialogHook([&](CWnd* w) {
        UiDialogDriver d(w);
        // The two chosen rows are neighbours, the case in which a loop that does not step back
        // after a deletion leaves one behind.
        d.execute("@select 1009 3DMURI|PARETI");
        d.execute("@key DELETE");
        auto lb = static_cast<CListBox*>(w->GetDlgItem(1009));
        for (int i = 0; i < lb->GetCount(); ++i) {
            std::string t;
            lb->GetText(i, t);
            rows.push_back(t);
        }
        d.ok();
    });
    CDlgNum dlg;
    dlg.DoModal();
    EXPECT_EQ(rows, (std::vector<std::string>{"2DMURI", "SOLAI"}));
}

TEST_F(UiTest, ColourSwatchPaintsItsBrushAndKeepsItOnCancel)
{
    class Swatch : public CStatic {
    public:
        COLORREF color = GetSysColor(COLOR_BTNFACE);
        // The brush belongs to the swatch and must match the colour beside it; both change
        // together after a choice.
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        // The control answers for its own painting. The caller gets the brush without owning it,
        // so it has to stay alive for as long as the swatch may be drawn.
        HBRUSH CtlColor(CDC* dc, UINT) override
        {
            dc->SetBkColor(color);
            return brush;
        }
        void OnLButtonDown(UINT f, CPoint p) override
        {
            CColorDialog cd(color, CC_RGBINIT);
            // Cancel skips the whole block, so colour and brush stay as they were.
            if (cd.DoModal() == IDOK) {
                color = cd.GetColor();
                // The old brush is freed before its handle is overwritten, since nothing else
                // remembers it. The repaint is asked for only after the new one is in place.
                DeleteObject(brush);
                brush = CreateSolidBrush(color);
                Invalidate();
            }
            CStatic::OnLButtonDown(f, p);
        }
    };
    class CDlgSwatch : public CDialog {
    public:
        Swatch swatch;
        CDlgSwatch() : CDialog(501) {}
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 102, swatch); }
    } dlg;
    // The first click chooses red, the second is cancelled. The listing is taken after each, and
    // neither may show the starting colour.
    lines({"@click 102", "@color 255,0,0", "@show", "@click 102", "@cancel", "@show", "@ok"});
    dlg.DoModal();
    EXPECT_NE(output.find("102 picture (none) colour #FF0000\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("colour #F0F0F0"), std::string::npos);
    EXPECT_EQ(dlg.swatch.color, RGB(255, 0, 0));
}

TEST_F(UiTest, InPlaceCellEditReportsEveryKeystrokeToTheDialog)
{
    // A self-deleting edit over a list cell, as the module's cell editor is built.
    class CellEdit : public CEdit {
    public:
        // Whoever creates the edit must fill in the cell and the list before the first key,
        // because OnChar uses them to address its report.
        int row = 0, col = 0;
        CWnd* list = nullptr;
        void OnChar(UINT ch, UINT r, UINT f) override
        {
            if (ch == '\r' || ch == 27) {
                // Moving the focus makes OnKillFocus destroy the window, and that deletes this
                // object before SetFocus returns. The handler must therefore leave at once without
                // touching a member.
                list->SetFocus();
                return;
            }
            // The edit takes the character first, so the text read next already contains it:
            // typing 42 reports 4 and then 42.
            CEdit::OnChar(ch, r, f);
            std::string text = windowText();
            NMLVDISPINFO di;
            di.hdr.hwndFrom = list;
            di.hdr.code = LVN_ENDLABELEDITW;
            di.item.mask = LVIF_TEXT;
            di.item.iItem = row;
            di.item.iSubItem = col;
            // The pointer leads into a local string. That works because SendMessage returns only
            // after the dialog has handled the report and made its own copy; a posted message
            // would find the string gone.
            di.item.pszText = text.data();
            list->GetParent()->SendMessage(WM_APP + 1, static_cast<WPARAM>(list->GetDlgCtrlID()),
                                           reinterpret_cast<LPARAM>(&di));
        }
        BOOL PreTranslateMessage(MSG* m) override
        {
            // Enter and Escape would otherwise close the dialog. Translating the key here produces
            // the character message that OnChar waits for, and TRUE keeps the key itself from the
            // dialog.
            if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE)) {
                TranslateMessage(m);
                DispatchMessage(m);
                return TRUE;
            }
            return FALSE;
        }
        void OnKillFocus(CWnd* nw) override
        {
            CEdit::OnKillFocus(nw);
            // Losing the focus for whatever reason ends the edit. The base handler runs before
            // this, while the window still exists.
            DestroyWindow();
        }
        // This is the last call the window makes on its object, so deleting here is the point
        // where nothing follows. It requires that the edit was made with new.
        void PostNcDestroy() override { delete this; }
    };
    class CDlgCells : public CDialog {
    public:
        CListCtrl list;
        std::vector<std::string> reports;
        CPoint lastClick;
        int headerCount = 0;
        int headerSecondLeft = 0;
        CDlgCells() : CDialog(700)
        {
            bindNotify(NM_DBLCLK, 1300, [this](NMHDR* h, LRESULT*) {
                auto a = reinterpret_cast<NMITEMACTIVATE*>(h);
                DWORD pos = GetMessagePos();
                // The position packs two 16-bit screen coordinates. Going through short keeps the
                // sign, which matters on a screen to the left of or above the main one.
                lastClick = CPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
                list.ScreenToClient(&lastClick);
                CRect r;
                // A double click beside the rows carries item -1 and opens no editor.
                if (a->iItem < 0 || !list.GetSubItemRect(a->iItem, a->iSubItem, LVIR_BOUNDS, r)) return;
                // Nothing here keeps or deletes the pointer, as the edit frees itself when it
                // loses the focus.
                auto e = new CellEdit;
                e->row = a->iItem;
                e->col = a->iSubItem;
                e->list = &list;
                // The rectangle is in the list's client coordinates, so the list has to be the
                // parent for the edit to cover the cell.
                e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, &list, 1300);
                e->SetWindowText(list.GetItemText(a->iItem, a->iSubItem));
                e->SetFocus();
                // The old value is selected in full, so the first key replaces it: cell C starts
                // as 3 and the first report is 4, not 34.
                e->SetSel(0, -1);
            });
            // Runs inside the edit's key handler. Both the vector and the list must copy the text
            // before this returns, since it belongs to the sender.
            bindMessage(WM_APP + 1, [this](WPARAM, LPARAM l) -> LRESULT {
                auto di = reinterpret_cast<NMLVDISPINFO*>(l);
                reports.push_back(di->item.pszText);
                list.SetItemText(di->item.iItem, di->item.iSubItem, di->item.pszText);
                return 0;
            });
        }
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1300, list); }
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            list.InsertColumn(0, "Nome", LVCFMT_LEFT, 80);
            list.InsertColumn(1, "Valore", LVCFMT_LEFT, 60);
            for (auto [n, v] : {std::pair{"A", "1"}, {"B", "2"}, {"C", "3"}}) {
                int i = list.InsertItem(list.GetItemCount(), n);
                list.SetItemText(i, 1, v);
            }
            headerCount = list.GetHeaderCtrl()->GetItemCount();
            CRect r;
            list.GetHeaderCtrl()->GetItemRect(1, &r);
            headerSecondLeft = r.left;
            return TRUE;
        }
    } dlg;
    // Enter has to end only the cell edit; the dialog is still open for the closing line after it.
    lines({"@dblclick 1300 C 1", "@type 42", "@key ENTER", "@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.reports, (std::vector<std::string>{"4", "42"}));
    // Column 1 runs from 80 to 140, so its middle is 110. Downwards come 20 for the header, two
    // rows of 16 and half of the third, together 60.
    EXPECT_EQ(dlg.lastClick, CPoint(110, 20 + 2 * 16 + 8)); // centre of cell (C, 1)
    EXPECT_EQ(dlg.headerCount, 2);
    // The second header item starts where the first column, 80 wide, ends.
    EXPECT_EQ(dlg.headerSecondLeft, 80);
}

TEST_F(UiTest, ListViewTreeSliderAndScrollBarNotify)
{
    class CDlgListe : public CDialog {
    public:
        std::vector<std::string> log;
        CListCtrl list;
        CTreeCtrl tree;
        CSliderCtrl slider;
        CScrollBar bar;
        CDlgListe() : CDialog(700)
        {
            // The text is null when an edit is given up, so it is tested before use. The TRUE
            // result accepts the new label, which is how Alfa gets into the listing.
            bindNotify(LVN_ENDLABELEDITW, 1300, [this](NMHDR* h, LRESULT* r) {
                auto di = reinterpret_cast<NMLVDISPINFO*>(h);
                log.push_back(std::string("label ") + (di->item.pszText ? di->item.pszText : "(null)"));
                *r = TRUE;
            });
            bindNotify(TVN_SELCHANGEDW, 1301, [this](NMHDR* h, LRESULT*) {
                auto nm = reinterpret_cast<NMTREEVIEW*>(h);
                log.push_back("tree " + tree.GetItemText(nm->itemNew.hItem));
            });
            // Accepts a renamed tree label but logs nothing, so the rename shows only in the
            // listing.
            bindNotify(TVN_ENDLABELEDITW, 1301, [](NMHDR*, LRESULT* r) { *r = TRUE; });
            // The notification also comes when a row loses a state, so only a new state with the
            // selection in it is logged.
            bindNotify(LVN_ITEMCHANGED, 1300, [this](NMHDR* h, LRESULT*) {
                auto nm = reinterpret_cast<NMLISTVIEW*>(h);
                if (nm->uNewState & LVIS_SELECTED) log.push_back("row " + std::to_string(nm->iItem));
            });
        }
        void DoDataExchange(CDataExchange* dx) override
        {
            DDX_Control(dx, 1300, list);
            DDX_Control(dx, 1301, tree);
            DDX_Control(dx, 1302, slider);
            DDX_Control(dx, 1303, bar);
        }
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            list.InsertColumn(0, "Nome", LVCFMT_LEFT, 80);
            for (const char* n : {"A", "B", "C"}) list.InsertItem(list.GetItemCount(), n);
            HTREEITEM muri = tree.InsertItem("Muri");
            tree.InsertItem("Esterni", muri);
            tree.InsertItem("Interni", muri);
            slider.SetRange(0, 10);
            slider.SetPos(5);
            SCROLLINFO si;
            // The mask names the members that are to be applied. The page of 7 counts within the
            // range 0 to 20, so the last reachable position is 20 - 7 + 1 = 14.
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            si.nMax = 20;
            si.nPage = 7;
            bar.SetScrollInfo(&si);
            return TRUE;
        }
        void OnHScroll(UINT code, UINT pos, CScrollBar* b) override
        {
            // A slider sends the same scroll message as a scroll bar, and its pointer arrives
            // under the scroll bar type. Comparing addresses tells which control it is. Only the
            // final position is logged, so one move gives one entry.
            if (reinterpret_cast<CWnd*>(b) == &slider && code == TB_THUMBPOSITION)
                log.push_back("slider " + std::to_string(pos));
        }
        void OnVScroll(UINT code, UINT pos, CScrollBar* b) override
        {
            // The bar does not move by itself: the owner has to set each new position. A line down
            // takes it from 0 to 1, and the request for 30 then ends at 14.
            if (b != &bar) return;
            if (code == SB_LINEDOWN) bar.SetScrollPos(bar.GetScrollPos() + 1);
            if (code == SB_THUMBPOSITION) bar.SetScrollPos(static_cast<int>(pos));
        }
    } dlg;
    // Tree rows are named by their path of labels or by the label alone. The selection made before
    // the rename stays on Interni.
    lines({"@select 1300 B", "@edit 1300 A Alfa", "@select 1301 Muri/Interni", "@edit 1301 Esterni Perimetrali",
           "@set 1302 8", "@scroll 1303 LINEDOWN", "@scroll 1303 30", "@show", "@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> expected = {"row 1", "label Alfa", "tree Interni", "slider 8"};
    EXPECT_EQ(dlg.log, expected);
    EXPECT_NE(output.find("    | Nome |\n     Alfa\n    *B\n     C\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  1301 tree focus\n     Muri\n       Perimetrali\n      *Interni\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("1302 slider 8 (0..10)"), std::string::npos) << output;
    EXPECT_NE(output.find("1303 scrollbar 14 (0..20)"), std::string::npos) << output; // last page starts at 14
}

TEST_F(UiTest, WheelGoesUpToTheDialogAndHeaderDragNotifiesTheNewWidth)
{
    class CDlgColonne : public CDialog {
    public:
        std::vector<std::string> log;
        CHeaderCtrl header;
        CDlgColonne() : CDialog(701)
        {
            // The notification comes before the new width is applied, so GetItem still gives the
            // old one: 50 while the drag asks for 75. A non-zero result stops the drag, as with
            // 250 for column 0.
            bindNotify(HDN_TRACK, 1400, [this](NMHDR* h, LRESULT* r) {
                auto nm = reinterpret_cast<NMHEADER*>(h);
                HDITEM before{};
                before.mask = HDI_WIDTH;
                header.GetItem(nm->iItem, &before);
                log.push_back("track " + std::to_string(nm->iItem) + " " + std::to_string(before.cxy) + "->" +
                              std::to_string(nm->pitem->cxy));
                *r = nm->pitem->cxy > 200; // too wide: the drag stops
            });
        }
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1400, header); }
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            for (int w : {40, 50}) {
                HDITEM it{};
                it.mask = HDI_WIDTH;
                it.cxy = w;
                header.InsertItem(header.GetItemCount(), &it);
            }
            return TRUE;
        }
        BOOL OnMouseWheel(UINT, short delta, CPoint) override
        {
            log.push_back("wheel " + std::to_string(delta));
            // TRUE marks the wheel as handled, so it goes no further.
            return TRUE;
        }
        void OnOK() override
        {
            // The widths are read before the base call closes the dialog and show what the drags
            // really left behind.
            for (int i = 0; i < 2; ++i) {
                HDITEM it{};
                it.mask = HDI_WIDTH;
                header.GetItem(i, &it);
                log.push_back("width " + std::to_string(it.cxy));
            }
            CDialog::OnOK();
        }
    } dlg;
    // Bad lines are refused with a reason and change nothing.
    const std::pair<const char*, const char*> bad[] = {
        {"@wheel 1401 0", "wheel delta"},          {"@wheel 1401 x", "wheel delta"},
        {"@wheel 1499 120", "no control 1499"},    {"@track 1401 0 10", "is not a header"},
        {"@track 1400 2 10", "no column 2"},       {"@track 1400 0 -1", "not negative"},
        {"@track 1400 0", "track takes a column"},
    };
    // The good lines run first and the bad ones after them, while the dialog is still open. As the
    // expected log holds entries from the good lines and the widths alone, a bad line that reached
    // a handler would break the comparison.
    lines({"@wheel 1401 120", "@wheel 0 -240", "@track 1400 1 75", "@track 1400 0 250"});
    for (const auto& b : bad) lines({b.first});
    lines({"@ok"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The too wide drag of column 0 was stopped by its owner and left it at 40.
    std::vector<std::string> expected = {"wheel 120", "wheel -240", "track 1 50->75", "track 0 40->250", "width 40",
                                         "width 75"};
    EXPECT_EQ(dlg.log, expected);
    // The output repeats a refused line, followed by a colon and the reason.
    for (const auto& b : bad)
        EXPECT_NE(output.find(std::string(b.first) + ": "), std::string::npos) << b.first << "\n" << output;
    for (const auto& b : bad) EXPECT_NE(output.find(b.second), std::string::npos) << b.second;
}

TEST_F(UiTest, OwnerDrawnRowsAreDrawnThroughARecordingContext)
{
    class COwnerList : public CListCtrl {
    public:
        void DrawItem(LPDRAWITEMSTRUCT dis) override
        {
            // The wrapper only borrows the context for this call and is not to be deleted.
            CDC* dc = CDC::FromHandle(dis->hDC);
            bool sel = dis->itemState & ODS_SELECTED;
            dc->FillSolidRect(&dis->rcItem, GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            dc->SetTextColor(GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            // DrawText takes a rectangle it may change, so it works on a copy of the row's own.
            CRect r = dis->rcItem;
            // The name and the mark share one rectangle, one set to the left and the other to the
            // right. The listing shows them as two cells although the list has a single column.
            dc->DrawText(GetItemText(static_cast<int>(dis->itemID), 0), &r, DT_LEFT);
            dc->DrawText(sel ? "[x]" : "[ ]", &r, DT_RIGHT);
        }
    };
    class CDlgOwner : public CDialog {
    public:
        COwnerList owner;
        CDlgOwner() : CDialog(501) {}
        BOOL OnInitDialog() override
        {
            // The list is made in code, because the template has none, and the dialog window must
            // exist to be its parent. The owner-draw style is what sends each row to DrawItem.
            owner.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 100, 80), this, 1310);
            owner.InsertColumn(0, "Layer", LVCFMT_LEFT, 90);
            owner.InsertItem(0, "MURI");
            owner.InsertItem(1, "SOLAI");
            // The third argument limits the change to the selection bit and leaves the other
            // states alone.
            owner.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
            return CDialog::OnInitDialog();
        }
    } dlg;
    lines({"@show", "@ok"});
    dlg.DoModal();
    // The bracketed marks are no item text and exist only in the drawing calls, so finding them
    // shows that the rows were read from what DrawItem drew.
    EXPECT_NE(output.find("  1310 listview\n    | Layer |\n     MURI | [ ]\n    *SOLAI | [x]\n"), std::string::npos)
        << output;
}
