/*
 * Shows the parameters of an object definition in a scrolling form of seven slots and writes the
 * edited values back to its context. fillFromContext must run before DoModal: it turns the context
 * into typologies, each a sorted list of rows, with the last insertion first. The chosen typology
 * is copied into shown_, of which the first offered_ rows can be reached and firstRow_ is the top
 * one. The fields are just a view of shown_, so code that repaints them later calls readRows
 * first. Buttons close the dialog through finish, which leaves a code in result_, and
 * applyToContext carries the changes into the context. A small second dialog shows a picture.
 */
#include "parobj/parobj_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/dimchain.h"
#include "common/supportutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/varsection.h"
#include "projectdata/setup_access.h"
#include "resources/parobj_dialogs.h"

namespace {

constexpr int kSlots = 7;
// Reals no further apart than this count as unchanged when applyToContext looks for edits to a
// typology's values.
constexpr double kChanged = 1.1920928955078125e-7; // 2^-23

// Where the parameter dialog was last closed, while the module is loaded.
WINDOWPLACEMENT gPlacement{};
// gPlacement is filled when a dialog is destroyed, so the first opening has nothing to restore.
bool gFirstTime = true;

} // namespace

// The comparison is exact and case-sensitive; among equal descriptions the first row wins, and -1
// means none.
int findParameterByDescription(const CArrayInfoParametri& rows, const std::string& d)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].description == d) return static_cast<int>(i);
    return -1;
}

int findTypology(const CArrayTipologie& t, const std::string& name)
{
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].name == name) return static_cast<int>(i);
    return -1;
}

// Fills the places 0 to n-1 by three rules in turn: the row whose position is that place, else the
// out-of-range row with the lowest variable number, else the first row left. Variables 30, 10 and
// 20 with positions 5, 0 and -1 come out as 10, 20, 30. Each place takes one untaken row, so none
// is lost or repeated.
void CTipologia::sortParameters(bool freeOpenings, bool codePrefix, int mode)
{
    // Mode 3 keeps both variables. In other modes variable 1 needs free openings, and 11098 goes
    // when the opening code prefix is on.
    if (mode != 3) {
        std::erase_if(rows, [&](const CInfoParametri& r) {
            return (!freeOpenings && r.variableNumber == 1) || (codePrefix && r.variableNumber == 11098);
        });
    }
    // Counted after the removal, so a position that was in range before may now be out of range.
    const int n = static_cast<int>(rows.size());
    std::vector<bool> taken(rows.size(), false);
    CArrayInfoParametri out;
    out.reserve(rows.size());
    for (int p = 0; p < n; ++p) {
        int pick = -1;
        for (int i = 0; i < n && pick < 0; ++i)
            if (!taken[i] && rows[i].position == p) pick = i;
        if (pick < 0)
            for (int i = 0; i < n; ++i)
                if (!taken[i] && (rows[i].position < 0 || rows[i].position >= n) &&
                    (pick < 0 || rows[i].variableNumber < rows[pick].variableNumber))
                    pick = i;
        // Reached when the rows left have positions in range but none for this place: two rows
        // both at position 0 leave the second one for place 1.
        if (pick < 0)
            for (int i = 0; i < n && pick < 0; ++i)
                if (!taken[i]) pick = i;
        taken[pick] = true;
        out.push_back(rows[pick]);
    }
    rows = std::move(out);
}

// Builds the last insertion from the user variables, then each named typology as a copy of it with
// the typology's own values laid over and flagged. Rows a typology does not set therefore keep the
// context's values. A typology value whose variable has no row, for instance one removed by
// sorting, is skipped.
CArrayTipologie buildTypologies(const ParObjContext& c, bool mark)
{
    std::string word;
    // The two variables have opposite senses: 1 means "esterno" in 11108 and "interno" in 11109.
    // When the variable is missing, the word is the same as for 0.
    if (const ParObjVariable* door = c.variables.find(11008); door) {
        const ParObjVariable* v = c.variables.find(11108);
        word = v && v->value >= 0.5 ? "esterno" : "interno";
    } else {
        const ParObjVariable* v = c.variables.find(11109);
        word = v && v->value > 0.5 ? "interno" : "esterno";
    }
    CTipologia first;
    first.name = kLastInsertionTypology;
    for (const ParObjVariable& v : c.variables) {
        if (v.kind != kVarUser) continue;
        CInfoParametri r;
        r.type = v.type;
        r.currentValue = r.newValue = v.value;
        r.currentText = r.newText = v.text;
        r.description = v.description;
        // Each "%" is replaced, so "Lato %" becomes "Lato interno"; the search goes on behind the
        // inserted word.
        for (std::size_t at = r.description.find('%'); at != std::string::npos;
             at = r.description.find('%', at + word.size()))
            r.description.replace(at, 1, word);
        r.main = v.main;
        r.position = v.position;
        r.variableNumber = v.number;
        first.rows.push_back(std::move(r));
    }
    const bool freeOpenings = c.freeOpenings != 0, codePrefix = c.openingCodePrefix != 0;
    first.sortParameters(freeOpenings, codePrefix, c.mode);
    CArrayTipologie out{first};
    for (const Typology& t : c.typologies) {
        CTipologia named = first;
        named.name = t.name;
        for (const ParObjVariable& value : t.values)
            for (CInfoParametri& r : named.rows)
                if (r.variableNumber == value.number) {
                    r.typologyFlag = 1;
                    r.currentValue = r.newValue = value.value;
                    r.currentText = r.newText = value.text;
                }
        named.sortParameters(freeOpenings, codePrefix, c.mode);
        // The tilde tells the typology's own values from those taken over from the last insertion.
        if (mark)
            for (CInfoParametri& r : named.rows)
                if (r.typologyFlag) r.description = "~" + r.description;
        out.push_back(std::move(named));
    }
    return out;
}

void readParameterTextFormat(int& luprec, int& unitDigits)
{
    luprec = sysVarInt("LUPREC", 4);
    double factor = 1.0;
    // A missing, zero, negative or NaN factor becomes 1, since the logarithm needs a positive
    // number.
    if (!getSetupReal(5, factor) || !(factor > 0)) factor = 1.0;
    // Cut toward zero: a factor of 1 gives 0, 0.005 gives 2.30 and so 2, and 10 gives -1.
    unitDigits = static_cast<int>(-std::log10(factor));
}

std::string currentValueText(const CInfoParametri& row, int luprec, int unitDigits)
{
    return row.type == 'S' ? row.currentText : parameterValueText(row.type, row.currentValue, luprec, unitDigits);
}

// Sets one of the two outputs, text for type S and value for the rest; the other keeps what it
// held. Text that does not start with a number reads as 0, and for B whatever is not "Si" means
// no.
void parseParameterText(char type, const std::string& typed, double& value, std::string& text)
{
    switch (type) {
    case 'S':
        text = typed;
        return;
    case 'B':
        value = equalsNoCase(typed, "Si") ? 1.0 : 0.0;
        return;
    case 'I':
        value = std::atoi(typed.c_str());
        return;
    default:
        value = std::atof(typed.c_str());
        return;
    }
}

std::string parameterValueText(char type, double value, int luprec, int unitDigits)
{
    char b[64];
    switch (type) {
    case 'I':
        // Cut toward zero, not rounded: 2.9 shows as 2.
        std::snprintf(b, sizeof b, "%d", static_cast<int>(value));
        return b;
    case 'B':
        return static_cast<int>(value) != 0 ? "Si" : "No";
    default:
        // Unit mode -1 makes the text follow the drawing's current linear units.
        gcdbRToS(value, -1, countNeededDecimals(value, luprec, unitDigits), b, sizeof b);
        return b;
    }
}

// Each handler captures its slot by value, as the bindings outlive the loop. The ids of one kind
// of control must stay consecutive in the resource, since slot s is addressed as the first id plus
// s.
CDlgParObj::CDlgParObj(CWnd* parent) : CDialog(kIddParObj, parent)
{
    for (int s = 0; s < kSlots; ++s) {
        bindControl(EN_SETFOCUS, kIdcParObjNew + s, [this, s] { onFocusSlot(s); });
        bindControl(BN_SETFOCUS, kIdcParObjNewCheck + s, [this, s] { onFocusSlot(s); });
        bindControl(EN_KILLFOCUS, kIdcParObjNew + s, [this, s] { readRow(s); });
        bindControl(BN_CLICKED, kIdcParObjNewCheck + s, [this, s] { readRow(s); });
    }
    bindControl(CBN_SELCHANGE, kIdcParObjTypologies, [this] { onTypologyChanged(); });
    bindCommand(kIdcParObjMainOnly, [this] { onMainOnlyChanged(); });
    // The number is what tells the buttons apart afterwards, because finish ends the dialog with
    // IDOK for each of them.
    bindCommand(kIdcParObjFromDrawing, [this] { finish(5); });
    bindCommand(kIdcParObjFromObject, [this] { finish(6); });
    bindCommand(kIdcParObjAll, [this] { finish(3); });
    bindCommand(kIdcParObjSelect, [this] { finish(2); });
    bindCommand(kIdcParObjApply, [this] { finish(4); });
    bindNotify(HDN_TRACK, kIdcParObjHeader, [this](NMHDR* n, LRESULT* r) {
        auto* h = reinterpret_cast<NMHEADER*>(n);
        // A header notice can come without item data; the zero result lets the drag go on.
        if (h->pitem) onHeaderTrack(h->iItem, h->pitem->cxy);
        *r = 0;
    });
}

// Replaces the base handler, so OK also reads the fields before closing.
void CDlgParObj::OnOK() { finish(1); }

INT_PTR CDlgParObj::DoModal()
{
    // The scope object lives until the modal call returns, so it is in force while the dialog is
    // created and while it runs.
    CResourceScope scope(parObjResourceModule());
    return CDialog::DoModal();
}

INT_PTR CDlgSlide::DoModal()
{
    CResourceScope scope(parObjResourceModule());
    return CDialog::DoModal();
}

// insertMode_ must be set before this call, as it chooses the title here.
void CDlgParObj::fillFromContext(const ParObjContext& c, int focusRow)
{
    typologies_ = buildTypologies(c);
    // An unknown typology name gives -1, which is raised to 0, the last insertion.
    selected_ = std::max(0, findTypology(typologies_, c.typologyName));
    focusRow_ = focusRow;
    mode_ = c.mode;
    title_ = std::string(insertMode_ ? "Inserimento oggetto:" : "Modifica oggetto:") + c.definitionName;
    int flag = mainOnly_;
    if (getSetupShort(115, flag)) mainOnly_ = flag != 0;
}

// CDialog::OnInitDialog comes through here, which attaches combo_ and scroll_ before the set-up
// code uses them.
void CDlgParObj::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcParObjTypologies, combo_);
    DDX_Control(dx, kIdcParObjScroll, scroll_);
    DDX_Check(dx, kIdcParObjMainOnly, mainOnly_);
}

// Main rows go first, each group in its sorted order; countOffered relies on that. The rows are
// copies, so edits do not reach typologies_.
void CDlgParObj::buildDisplayed(const CTipologia& t)
{
    shown_.clear();
    for (const CInfoParametri& r : t.rows)
        if (r.main) shown_.push_back(r);
    for (const CInfoParametri& r : t.rows)
        if (!r.main) shown_.push_back(r);
}

// With 10 rows of which 4 are main, the main-only choice offers 4 and the full list 10; the others
// stay in shown_ behind them.
void CDlgParObj::countOffered()
{
    offered_ = 0;
    if (mainOnly_)
        while (offered_ < static_cast<int>(shown_.size()) && shown_[offered_].main) ++offered_;
    else
        offered_ = static_cast<int>(shown_.size());
}

// The scroll position is the top row, so 10 offered rows give a range of 0 to 3.
void CDlgParObj::setUpScrollBar()
{
    const bool scrolls = offered_ > kSlots;
    scroll_.ShowWindow(scrolls ? SW_SHOW : SW_HIDE);
    if (scrolls) {
        scroll_.SetScrollRange(0, offered_ - kSlots);
        scroll_.SetScrollPos(firstRow_);
    }
}

BOOL CDlgParObj::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Stays 0 when the dialog is cancelled, as finish is what sets another code.
    result_ = 0;
    // Brings back position and width; the height is worked out anew further down.
    if (!gFirstTime) SetWindowPlacement(&gPlacement);
    gFirstTime = false;
    readParameterTextFormat(luprec_, unitDigits_);
    combo_.ResetContent();
    for (const CTipologia& t : typologies_) combo_.AddString(t.name);
    if (typologies_.empty()) return TRUE;
    combo_.SetCurSel(selected_);
    buildDisplayed(typologies_[selected_]);
    countOffered();
    // firstRow_ may come from an earlier opening, and the row count may have shrunk since.
    firstRow_ = std::clamp(firstRow_, 0, std::max(0, offered_ - kSlots));
    if (auto* header = static_cast<CHeaderCtrl*>(GetDlgItem(kIdcParObjHeader)); header && !header->GetItemCount()) {
        const char* names[] = {"Descrizione", "Attuale", "Nuovo"};
        const int widths[] = {182, 66, 58};
        for (int i = 0; i < 3; ++i) {
            HDITEM item{};
            item.mask = HDI_TEXT | HDI_WIDTH;
            item.pszText = const_cast<char*>(names[i]);
            item.cxy = widths[i];
            header->InsertItem(i, &item);
        }
    }
    setUpScrollBar();
    for (int s = 0; s < kSlots; ++s) {
        // Subclassing sends the field's keys through CEditParametri, which needs slot and owner to
        // move between rows.
        if (!edits_[s].m_hWnd) edits_[s].SubclassDlgItem(kIdcParObjNew + s, this);
        edits_[s].slot = s;
        edits_[s].owner = this;
    }
    if (HBITMAP picture = loadObjectBitmap("", "IDB_", pictureName_))
        static_cast<CStatic*>(GetDlgItem(kIdcParObjPicture))->SetBitmap(picture);
    if (insertMode_) {
        for (int id : {kIdcParObjSelect, kIdcParObjAll, kIdcParObjApply}) GetDlgItem(id)->ShowWindow(SW_HIDE);
        // GetWindowRect gives screen coordinates but MoveWindow takes client ones, hence the
        // conversions. OK and Cancel keep their left edges and take the height of the from-object
        // button.
        CRect line, ok, cancel;
        GetDlgItem(kIdcParObjFromObject)->GetWindowRect(&line);
        GetDlgItem(IDOK)->GetWindowRect(&ok);
        GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
        ScreenToClient(&line);
        ScreenToClient(&ok);
        ScreenToClient(&cancel);
        GetDlgItem(IDOK)->MoveWindow(ok.left, line.top, ok.Width(), ok.Height());
        GetDlgItem(IDCANCEL)->MoveWindow(cancel.left, line.top, cancel.Width(), cancel.Height());
    }
    CRect last, window;
    // Measured after the buttons have moved: the bottom of this one plus 40 becomes the window
    // height.
    GetDlgItem(insertMode_ ? IDCANCEL : kIdcParObjApply)->GetWindowRect(&last);
    ScreenToClient(&last);
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), last.bottom + 40, SWP_NOMOVE | SWP_NOZORDER);
    showRows();
    SetWindowText(title_);
    if (offered_ == 0) {
        GetDlgItem(kIdcParObjFromDrawing)->EnableWindow(FALSE);
        GetDlgItem(kIdcParObjFromObject)->EnableWindow(FALSE);
    } else {
        // Limited to slots that hold a row: with 3 offered rows and the first on top, a focusRow_
        // of 5 becomes 2.
        const int slot = std::clamp(focusRow_, 0, std::min(kSlots, offered_ - firstRow_) - 1);
        const CInfoParametri& r = shown_[firstRow_ + slot];
        // The focus passes through the row's field so that onFocusSlot notes the current row, and
        // then rests on OK.
        GotoDlgCtrl(GetDlgItem((r.type == 'B' ? kIdcParObjNewCheck : kIdcParObjNew) + slot));
        GotoDlgCtrl(GetDlgItem(IDOK));
    }
    // FALSE tells the dialog manager that the focus has been set here.
    return FALSE;
}

// Overwrites the fields from shown_, so typed text that has not been read by then is lost. The new
// side shows newValue, which keeps edits visible when a row scrolls out and back.
void CDlgParObj::showRows()
{
    for (int s = 0; s < kSlots; ++s) {
        const int row = firstRow_ + s;
        const bool shown = row < offered_;
        const int ids[] = {kIdcParObjDescription, kIdcParObjCurrent, kIdcParObjNew, kIdcParObjCurrentCheck,
                           kIdcParObjNewCheck};
        if (!shown) {
            for (int id : ids) GetDlgItem(id + s)->ShowWindow(SW_HIDE);
            continue;
        }
        const CInfoParametri& r = shown_[row];
        GetDlgItem(kIdcParObjDescription + s)->ShowWindow(SW_SHOW);
        SetDlgItemText(kIdcParObjDescription + s, r.description);
        // Each slot has a pair of text controls and a pair of check boxes; the row's type decides
        // which pair is visible.
        const bool boolean = r.type == 'B';
        for (int id : {kIdcParObjCurrent, kIdcParObjNew}) GetDlgItem(id + s)->ShowWindow(boolean ? SW_HIDE : SW_SHOW);
        for (int id : {kIdcParObjCurrentCheck, kIdcParObjNewCheck})
            GetDlgItem(id + s)->ShowWindow(boolean ? SW_SHOW : SW_HIDE);
        if (boolean) {
            CheckDlgButton(kIdcParObjCurrentCheck + s, r.currentValue != 0 ? 1 : 0);
            CheckDlgButton(kIdcParObjNewCheck + s, r.newValue != 0 ? 1 : 0);
        } else if (r.type == 'S') {
            SetDlgItemText(kIdcParObjCurrent + s, r.currentText);
            SetDlgItemText(kIdcParObjNew + s, r.newText);
        } else {
            SetDlgItemText(kIdcParObjCurrent + s, parameterValueText(r.type, r.currentValue, luprec_, unitDigits_));
            SetDlgItemText(kIdcParObjNew + s, parameterValueText(r.type, r.newValue, luprec_, unitDigits_));
        }
    }
}

// Slots without an offered row are skipped, because their hidden controls may still hold the
// content of an earlier row.
void CDlgParObj::readRow(int s)
{
    const int row = firstRow_ + s;
    if (!m_hWnd || s < 0 || s >= kSlots || row >= offered_ || row >= static_cast<int>(shown_.size())) return;
    CInfoParametri& r = shown_[row];
    if (r.type == 'B') {
        r.newValue = IsDlgButtonChecked(kIdcParObjNewCheck + s) ? 1.0 : 0.0;
        return;
    }
    std::string text;
    GetDlgItemText(kIdcParObjNew + s, text);
    parseParameterText(r.type, text, r.newValue, r.newText);
}

void CDlgParObj::readRows()
{
    for (int s = 0; s < kSlots; ++s) readRow(s);
}

// Reads first, because the fields go away with the window. If UpdateData fails, the dialog stays
// open and result_ is unchanged.
void CDlgParObj::finish(int code)
{
    readRows();
    if (!UpdateData(TRUE)) return;
    result_ = code;
    EndDialog(IDOK);
}

// currentRow_ counts in shown_, not in slots. Only types A, D and R enable the button that takes a
// value from the drawing; a slot past the last row is treated as S.
void CDlgParObj::onFocusSlot(int s)
{
    if (!m_hWnd) return;
    currentRow_ = firstRow_ + s;
    const char t = currentRow_ < offered_ ? shown_[currentRow_].type : 'S';
    GetDlgItem(kIdcParObjFromDrawing)->EnableWindow(t == 'A' || t == 'D' || t == 'R');
}

// Limits the top row so that the last page stays full, then repaints; the caller has to run
// readRows before.
void CDlgParObj::scrollTo(int first)
{
    firstRow_ = std::clamp(first, 0, std::max(0, offered_ - kSlots));
    if (offered_ > kSlots) scroll_.SetScrollPos(firstRow_);
    showRows();
}

void CDlgParObj::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    if (offered_ <= kSlots) return;
    readRows();
    int first = firstRow_;
    // Steps may overshoot, since scrollTo limits them: with 10 rows and row 2 on top, page down
    // asks for 9 and gets 3. Other codes, such as the end of a scroll, change nothing.
    switch (code) {
    case SB_LINEUP:
        --first;
        break;
    case SB_LINEDOWN:
        ++first;
        break;
    case SB_PAGEUP:
        first -= kSlots;
        break;
    case SB_PAGEDOWN:
        first += kSlots;
        break;
    case SB_TOP:
        first = 0;
        break;
    case SB_BOTTOM:
        first = offered_ - kSlots;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        first = static_cast<int>(pos);
        break;
    default:
        return;
    }
    scrollTo(first);
}

BOOL CDlgParObj::OnMouseWheel(UINT, short delta, CPoint)
{
    if (offered_ <= kSlots || delta == 0) return TRUE;
    readRows();
    // One row for each message whatever the size of delta; a positive delta goes up.
    scrollTo(firstRow_ + (delta > 0 ? -1 : 1));
    return TRUE;
}

// The header's three columns: the controls of each slot under them and the pixels they keep
// clear of the column's edges.
struct RowColumn {
    // Ids for slot 0, to which slot s adds s; a 0 marks a column with a single control per slot.
    int ids[2];
    int margin;
};
constexpr RowColumn kRowColumns[] = {{{kIdcParObjDescription, 0}, 4},
                                     {{kIdcParObjCurrent, kIdcParObjCurrentCheck}, 8},
                                     {{kIdcParObjNew, kIdcParObjNewCheck}, 4}};

// Follows a dragged column edge: the column's own controls take the new width, and those of the
// columns to its right shift by the difference. Widening the first column from 182 to 200 makes
// the descriptions 196 wide and shifts the rest by 18.
void CDlgParObj::onHeaderTrack(int column, int width)
{
    auto* header = static_cast<CHeaderCtrl*>(GetDlgItem(kIdcParObjHeader));
    if (!header || column < 0 || column >= static_cast<int>(std::size(kRowColumns))) return;
    HDITEM item{};
    item.mask = HDI_WIDTH;
    if (!header->GetItem(column, &item)) return;
    const int grow = width - item.cxy;
    for (int c = column; c < static_cast<int>(std::size(kRowColumns)); ++c) {
        HDITEM own{};
        own.mask = HDI_WIDTH;
        header->GetItem(c, &own);
        const RowColumn& rc = kRowColumns[c];
        for (int id : rc.ids) {
            if (!id) continue;
            for (int s = 0; s < kSlots; ++s) {
                CWnd* field = GetDlgItem(id + s);
                if (!field) continue;
                CRect r;
                field->GetWindowRect(&r);
                ScreenToClient(&r);
                if (c == column)
                    field->MoveWindow(r.left, r.top, std::max(0, width - rc.margin), 14);
                else
                    field->MoveWindow(r.left + grow, r.top, std::max(0, own.cxy + grow - rc.margin), r.Height());
            }
        }
    }
    // Stored at once, so the next notice measures from here: going on from 200 to 205 shifts by 5,
    // not by 23.
    item.cxy = width;
    header->SetItem(column, &item);
    if (CWnd* rows = GetDlgItem(kIdcParObjRows)) rows->Invalidate();
}

// Tab, Down and Up move between parameter rows instead of dialog controls, and Enter is swallowed
// so that it does not press the default button. Returning TRUE stops the key before normal
// handling.
BOOL CEditParametri::PreTranslateMessage(MSG* msg)
{
    if (owner && msg && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_TAB:
        case VK_DOWN:
            if (owner->offeredRows() > 1) owner->moveRowFocus(slot, 1);
            return TRUE;
        case VK_UP:
            owner->moveRowFocus(slot, -1);
            return TRUE;
        case VK_RETURN:
            return TRUE;
        default:
            break;
        }
    }
    return CEdit::PreTranslateMessage(msg);
}

// Moves within the visible slots and scrolls by one row at either edge. With 10 rows and row 0 on
// top, going down from slot 6 puts row 1 on top and stays in slot 6, which now shows row 7. Beyond
// the first or last row nothing moves.
void CDlgParObj::moveRowFocus(int slot, int step)
{
    readRows();
    const int visible = std::min(kSlots, offered_ - firstRow_);
    int target = slot + step;
    if (target >= visible) {
        if (firstRow_ + kSlots >= offered_) return;
        scrollTo(firstRow_ + 1);
        target = kSlots - 1;
    } else if (target < 0) {
        if (firstRow_ == 0) return;
        scrollTo(firstRow_ - 1);
        target = 0;
    }
    const CInfoParametri& r = shown_[firstRow_ + target];
    GotoDlgCtrl(GetDlgItem((r.type == 'B' ? kIdcParObjNewCheck : kIdcParObjNew) + target));
    // Called directly because after a scroll the same slot may already have the focus, and then no
    // focus notice comes.
    onFocusSlot(target);
}

void CDlgParObj::onTypologyChanged()
{
    readRows();
    const int sel = combo_.GetCurSel();
    if (sel < 0 || sel >= static_cast<int>(typologies_.size())) return;
    // A copy is needed, as buildDisplayed empties shown_.
    const CArrayInfoParametri before = shown_;
    selected_ = sel;
    buildDisplayed(typologies_[sel]);
    for (CInfoParametri& r : shown_) {
        // Values the new typology sets itself stay. Other rows take the current value shown
        // before, matched by variable number: a 90 shown earlier stays 90 under a typology that
        // does not set that variable.
        if (r.typologyFlag) continue;
        for (const CInfoParametri& b : before)
            if (b.variableNumber == r.variableNumber) {
                r.currentValue = r.newValue = b.currentValue;
                r.currentText = r.newText = b.currentText;
            }
    }
    countOffered();
    firstRow_ = 0;
    setUpScrollBar();
    showRows();
}

// shown_ is not rebuilt, so values typed in rows that drop out of the offer are kept and come back
// with them. While they are out, applyToContext passes them over.
void CDlgParObj::onMainOnlyChanged()
{
    readRows();
    mainOnly_ = IsDlgButtonChecked(kIdcParObjMainOnly) ? 1 : 0;
    countOffered();
    firstRow_ = 0;
    setUpScrollBar();
    showRows();
}

// Settles the typology name over the offered rows before writing a variable, since the name
// decides on the write-back. Changing a value the typology sets, say 90 to 100, turns the name
// into the last insertion; changing a row it leaves open does not.
int CDlgParObj::applyToContext(ParObjContext& c)
{
    std::string name = selected_ < static_cast<int>(typologies_.size()) ? typologies_[selected_].name
                                                                        : std::string(kLastInsertionTypology);
    if (!equalsNoCase(name, kLastInsertionTypology)) {
        for (int i = 0; i < offered_; ++i) {
            const CInfoParametri& r = shown_[i];
            // newValue has been read back from formatted text, so reals are compared with a
            // tolerance and strings exactly.
            const bool changed =
                r.type == 'S' ? r.newText != r.currentText : std::fabs(r.newValue - r.currentValue) > kChanged;
            if (r.typologyFlag && changed) {
                name = kLastInsertionTypology;
                break;
            }
        }
    }
    // New defaults go to the definition file just for the last insertion and in modes 0 and 5;
    // under a named typology the file's defaults stay as they are.
    const bool writeBack = equalsNoCase(name, kLastInsertionTypology) && (c.mode == 0 || c.mode == 5);
    c.typologyName = name;
    for (int i = 0; i < offered_; ++i) {
        const CInfoParametri& r = shown_[i];
        ParObjVariable* v = findVariable(r.variableNumber, c.variables);
        if (!v) continue;
        const bool differs = r.type == 'S' ? r.newText != v->text : r.newValue != v->value;
        if (!differs) continue;
        if (r.type == 'S')
            v->text = r.newText;
        else
            v->value = r.newValue;
        if (writeBack && c.definitionFile) writeVarDefaultBack(*c.definitionFile, *v);
    }
    setSetupShort(115, static_cast<int16_t>(mainOnly_));
    return 1;
}

// Gives the variable number of the focused row, or 0 past the end, and keeps its slot in
// focusRow_, where OnInitDialog looks for the row to start from.
int CDlgParObj::getFocusedParameter(int& row)
{
    focusRow_ = row = currentRow_ - firstRow_;
    return currentRow_ < static_cast<int>(shown_.size()) ? shown_[currentRow_].variableNumber : 0;
}

BOOL CDlgParObj::DestroyWindow()
{
    // Must come before the base call, while the window still exists.
    if (m_hWnd) GetWindowPlacement(&gPlacement);
    return CDialog::DestroyWindow();
}

CDlgSlide::CDlgSlide(CWnd* parent) : CDialog(kIddSlide, parent) {}

BOOL CDlgSlide::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (HBITMAP picture = loadObjectBitmap("", "IDB_", bitmapName_))
        static_cast<CStatic*>(GetDlgItem(kIdcParObjPicture))->SetBitmap(picture);
    // An empty title keeps the caption of the dialog template.
    if (title[0]) SetWindowText(title);
    return TRUE;
}
