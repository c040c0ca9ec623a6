/*
 * Reads image menus from a list file, lets the user pick an entry in a paged dialog and sends that
 * entry's words to the host as a command. The file's lines are cut to a fixed length and parsed
 * into menus, and the menu of the asked name goes to the dialog by pointer. In the dialog the row
 * number of the list equals the entry index, and a picture slot is that index less pageStart_. The
 * chosen entry comes back as a pointer into the same menus, so they must live until it has run.
 */
#include "parobj/image_menus.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/supportutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "resources/parobj_dialogs.h"

namespace {

constexpr std::size_t kLineChars = 258;
constexpr const char* kPictureLibrary = "edfImnu.dll";

bool isMenuLine(const std::string& line) { return line.rfind("**", 0) == 0; }

// The entry of one line: the bracketed picture and label, then the words, each ended by a
// blank or by ';' (which ends the line). A word the line ends without a separator is dropped.
bool parseEntry(const std::string& line, ImageMenuEntry& e)
{
    // "[door,Front door]_INSERT d1;x" gives picture "door", label "Front door" and the words
    // "_INSERT" and "d1"; what follows the ';' is not read.
    std::size_t i = 0;
    bool inLabel = false, closed = false, hasLabel = false;
    for (; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '\r' || ch == '\n' || ch == '[') continue;
        if (ch == ']') {
            // "[]" is refused, but "[,x]" passes with an empty picture, because the comma has
            // already switched to the label.
            if (!inLabel && e.picture.empty()) return false;
            closed = true;
            ++i;
            break;
        }
        // Only the first comma separates; later ones belong to the label.
        if (ch == ',' && !inLabel) {
            inLabel = hasLabel = true;
            continue;
        }
        (inLabel ? e.label : e.picture) += ch;
    }
    // The list box shows labels, so "[door]" and "[door,]" both take "door" as their label.
    if (!hasLabel || e.label.empty()) e.label = e.picture;
    // Without a ']' the whole line has become the picture and the entry keeps no words, so running
    // it does nothing.
    if (!closed) return true;
    std::string word;
    for (; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '\r' || ch == '\n') continue;
        if (ch == ' ' || ch == '\t' || ch == ';') {
            // Runs of blanks add no empty word; runEntry relies on this when it looks at the first
            // character of the first word.
            if (!word.empty()) e.words.push_back(word);
            word.clear();
            if (ch == ';') break;
            continue;
        }
        word += ch;
    }
    return true;
}

} // namespace

bool parseImageMenuLines(const std::vector<std::string>& lines, std::vector<ImageMenu>& menus, int& errorLine)
{
    menus.clear();
    std::size_t i = 0;
    while (i < lines.size() && !isMenuLine(lines[i])) ++i;
    if (i == lines.size()) {
        errorLine = static_cast<int>(lines.size());
        return false;
    }
    // Takes a zero-based index and reports it 1-based. Clearing the menus keeps a caller from
    // using those read before the error.
    auto fail = [&](std::size_t index) {
        errorLine = static_cast<int>(index) + 1;
        menus.clear();
        return false;
    };
    // At the top of each round i stands on a "**" line: the search above and the entry loop below
    // both stop there or at the end.
    while (i < lines.size()) {
        ImageMenu m;
        const std::string& head = lines[i];
        std::size_t p = 2;
        while (p < head.size() && (head[p] == ' ' || head[p] == '\t')) ++p;
        while (p < head.size() && head[p] != ' ' && head[p] != '\t' && head[p] != '\r' && head[p] != '\n')
            m.name += head[p++];
        if (m.name.empty()) return fail(i);
        // A name on the last line has no title after it; for a file of 5 lines the number reported
        // is then 6.
        if (++i >= lines.size()) return fail(i);
        // The line after the name is taken as the title whatever it starts with. Brackets are
        // dropped and text after ']' still counts, so "[Doors] A" becomes "Doors A".
        for (const char ch : lines[i]) {
            if (ch == ']' && m.title.empty()) return fail(i);
            if (ch != '\r' && ch != '\n' && ch != '[' && ch != ']') m.title += ch;
        }
        if (m.title.empty()) return fail(i);
        for (++i; i < lines.size() && !isMenuLine(lines[i]); ++i) {
            ImageMenuEntry e;
            if (!parseEntry(lines[i], e)) return fail(i);
            m.entries.push_back(std::move(e));
        }
        menus.push_back(std::move(m));
    }
    return true;
}

bool readImageMenuFile(std::vector<ImageMenu>& menus)
{
    menus.clear();
    std::string path;
    std::vector<std::string> fileLines;
    if (gcedFindFile("EDFIMNU.LST", path) != RTNORM || !readTextFileLines(path, fileLines)) {
        gcutPrintf("\n%s:EDFIMNU.LST\n", "Non trovo il File");
        return false;
    }
    // A line longer than the reader takes goes on as further lines.
    std::vector<std::string> lines;
    for (const std::string& l : fileLines) {
        std::string_view rest = l;
        // The test comes last so that an empty line still yields one piece and keeps its place in
        // the count. Error numbers count pieces, which run ahead of the file's own lines after a
        // long one.
        do {
            const std::string_view piece = firstChars(rest, kLineChars);
            lines.emplace_back(piece);
            rest.remove_prefix(piece.size());
        } while (!rest.empty());
    }
    int errorLine = 0;
    if (!parseImageMenuLines(lines, menus, errorLine)) {
        gcutPrintf("\nERRORE lettura file EDFIMNU.LST Riga.%d", errorLine);
        return false;
    }
    return !menus.empty();
}

const ImageMenu* findImageMenu(const std::vector<ImageMenu>& menus, const std::string& name)
{
    // Searching from the back lets a later definition override an earlier one. The pointer
    // returned is good only while the vector is left unchanged.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if (equalsNoCase(it->name, name)) return &*it;
    return nullptr;
}

// ---- the dialog --------------------------------------------------------------------------------------

CDlAddMnu::CDlAddMnu(CWnd* parent) : CDialog(kIddAddMnu, parent)
{
    bindCommand(3, [this] { onPrevious(); });
    bindCommand(4, [this] { onNext(); });
    bindControl(LBN_SELCHANGE, kIdcAddMnuList, [this] { onSelChange(); });
    // The picture controls must have consecutive ids from the first one; k is captured by value so
    // that each handler keeps its own slot.
    for (int k = 0; k < kImageMenuSlots; ++k)
        bindControl(STN_CLICKED, static_cast<UINT>(kIdcAddMnuFirstPicture + k), [this, k] { clickSlot(k); });
}

void CDlAddMnu::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcAddMnuList, list_);
}

BOOL CDlAddMnu::OnInitDialog()
{
    // Must run before the list is touched: the base class does the data exchange that attaches
    // list_ to its control.
    CDialog::OnInitDialog();
    // Preselected so that OK without any click runs the first entry; null for an empty menu.
    chosen = count() > 0 ? &menu->entries[0] : nullptr;
    list_.ResetContent();
    if (menu) {
        SetWindowText(menu->title);
        for (const ImageMenuEntry& e : menu->entries) list_.AddString(e.label);
    }
    if (count() > 0) list_.SetCurSel(0);
    pageStart_ = 0;
    highlightPage_ = 0;
    paintPage();
    clickSlot(0);
    enableButtons();
    return TRUE;
}

void CDlAddMnu::enableButtons()
{
    // With 45 entries the pages start at 0, 20 and 40. Next is enabled at 0 and 20 (40 < 45) and
    // disabled at 40 (60 is past the end).
    if (CWnd* next = GetDlgItem(4)) next->EnableWindow(pageStart_ + kImageMenuSlots < count());
    if (CWnd* previous = GetDlgItem(3)) previous->EnableWindow(pageStart_ > 0);
}

namespace {

void setSlotPicture(CWnd* dialog, int slot, const HBITMAP& picture)
{
    if (!picture) return; // the slot keeps what it showed
    if (auto* s = static_cast<CStatic*>(dialog->GetDlgItem(kIdcAddMnuFirstPicture + slot))) s->SetBitmap(picture);
}

HBITMAP normalPicture(const std::string& name)
{
    if (HBITMAP b = loadObjectBitmap("", "IDB_", name, kPictureLibrary)) return b;
    return loadObjectBitmap("", "IDB___", "NONDISPO");
}

} // namespace

void CDlAddMnu::showNormal(int slot) { setSlotPicture(this, slot, normalPicture(menu->entries[pageStart_ + slot].picture)); }

void CDlAddMnu::paintPage()
{
    if (!menu) return;
    int i = 0;
    for (; i < kImageMenuSlots && pageStart_ + i < count(); ++i) {
        const std::string& name = menu->entries[pageStart_ + i].picture;
        HBITMAP picture;
        if (i == highlighted_ && highlightPage_ == pageStart_)
            picture = loadObjectBitmap("_", "IDB__", name, kPictureLibrary);
        if (!picture) picture = normalPicture(name);
        setSlotPicture(this, i, picture);
    }
    // Slots past the last entry are overwritten, or they would go on showing the previous page's
    // pictures.
    for (; i < kImageMenuSlots; ++i) setSlotPicture(this, i, loadObjectBitmap("", "IDB___", "VUOTO"));
}

void CDlAddMnu::clickSlot(int slot)
{
    if (!menu) return;
    const int at = pageStart_ + slot;
    // A slot without an entry falls back to the first entry, while the list keeps its selection.
    chosen = at < count() ? &menu->entries[at] : count() > 0 ? &menu->entries[0] : nullptr;
    // The old highlight is undone only if its page is the one shown; on another page that slot
    // holds a different entry. This comes before the new highlight is drawn, since both may be the
    // same slot.
    if (highlighted_ >= 0 && highlightPage_ == pageStart_ && pageStart_ + highlighted_ < count())
        showNormal(highlighted_);
    if (at < list_.GetCount()) {
        list_.SetCurSel(at);
        pictureName_ = menu->entries[at].picture;
        setSlotPicture(this, slot, loadObjectBitmap("_", "IDB__", pictureName_, kPictureLibrary));
        highlighted_ = slot;
        highlightPage_ = pageStart_;
    } else {
        highlighted_ = -1;
    }
}

void CDlAddMnu::onPrevious()
{
    if (pageStart_ == 0) return;
    // Paging leaves chosen, the list selection and highlightPage_ alone, so the highlight is drawn
    // again when its page returns.
    pageStart_ -= kImageMenuSlots;
    enableButtons();
    paintPage();
}

void CDlAddMnu::onNext()
{
    if (pageStart_ + kImageMenuSlots >= count()) return;
    pageStart_ += kImageMenuSlots;
    enableButtons();
    paintPage();
}

void CDlAddMnu::onSelChange()
{
    const int n = list_.GetCurSel();
    if (n < 0 || !menu) return;
    // Row 47 of 60 seen from the first page moves pageStart_ to 40, and the click below then goes
    // to slot 7.
    chosen = n < count() ? &menu->entries[n] : count() > 0 ? &menu->entries[0] : nullptr;
    while (n >= pageStart_ + kImageMenuSlots) pageStart_ += kImageMenuSlots;
    while (n < pageStart_) pageStart_ -= kImageMenuSlots;
    enableButtons();
    paintPage();
    clickSlot(n - pageStart_);
}

// ---- the command -------------------------------------------------------------------------------------

namespace {

bool lastEntity(ads_name e) { return gcdbEntLast(e) == RTNORM; }

// The chosen entry's words sent to the host; a starred one inserts at a point the user gives
// and explodes what it inserted (only when something was inserted).
void runEntry(const ImageMenuEntry& entry)
{
    if (entry.words.empty()) return;
    const int echo = getSetIntSysVar("CMDECHO", 0);
    const std::string& first = entry.words[0];
    if (first[0] != '*') {
        OdRbList list;
        for (const std::string& w : entry.words) list.append(odutBuildList(RTSTR, w.c_str(), RTNONE));
        gcedCmd(list.get());
    } else if (entry.words.size() > 1) {
        ads_name before{0, 0}, after{0, 0};
        const bool hadLast = lastEntity(before);
        // The star is cut off the command name. The backslash pauses for the user's point, then
        // come both scales 1 and rotation 0.
        gcedCommand(RTSTR, first.c_str() + 1, RTSTR, entry.words[1].c_str(), RTSTR, "\\", RTREAL, 1.0, RTREAL, 1.0,
                    RTREAL, 0.0, RTNONE);
        // If the insertion was cancelled the last entity is still the old one, and exploding it
        // would break up an unrelated object. An empty drawing has no entity to compare with, so
        // there any last entity is new.
        if (lastEntity(after) && (!hadLast || after[0] != before[0] || after[1] != before[1]))
            gcedCommand(RTSTR, "_EXPLODE", RTENAME, after, RTSTR, "", RTNONE);
    }
    getSetIntSysVar("CMDECHO", echo);
}

} // namespace

void cmdEDFIMNU()
{
    std::string name;
    if (gcedGetString(0, "\nNome menù immagini:", name) != RTNORM || name.empty()) return;
    // The name is swapped before the lookup, so the message for an undefined menu shows the
    // swapped one.
    if (std::fabs(parObjUnitFactor() - 0.01) < gTolerance) {
        if (equalsNoCase(name, "edfxgenrs")) name = "edfxgenrsmt";
        if (equalsNoCase(name, "edfxTegoleCoppi")) name = "edfxTegoleCoppimt";
    }
    std::vector<ImageMenu> menus;
    if (!readImageMenuFile(menus)) return;
    const ImageMenu* menu = findImageMenu(menus, name);
    if (!menu) {
        gcutPrintf("\nIl seguente menù immagini non è definito: %s", name.c_str());
        return;
    }
    const ImageMenuEntry* chosen = nullptr;
    {
        // The block ends the resource scope and the dialog before the command runs; chosen stays
        // valid because it points into menus, not into the dialog.
        CResourceScope scope(parObjResourceModule());
        CDlAddMnu dlg;
        dlg.menu = menu;
        if (dlg.DoModal() != IDOK) return;
        chosen = dlg.chosen;
    }
    if (chosen) runEntry(*chosen);
}
