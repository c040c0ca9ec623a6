/*
 * Collects hatch pattern names from .pat files and runs a dialog that offers them as a list beside
 * pages of preview pictures. A list row, an index into names and firstIndex plus a slot all stand
 * for the same pattern, so the list box has to keep the order in which it is filled. Paging
 * redraws the slots and leaves the choice alone, while a picture click or a list selection goes
 * through highlight, which brings the list, chosenPattern and the highlighted slot into step.
 */
#include "common/hatch_picker.h"

#include <filesystem>

#include "common/supportutil.h"
#include "common/textline.h"
#include "resources/projectdata_dialogs.h"

namespace {

constexpr size_t kPatMaxLine = 254;

// The patterns a .pat file defines: the name of each "*NAME, description" line, up to the comma,
// trailing blanks removed.
void appendPatternsOf(const std::string& path, std::vector<std::string>& names)
{
    std::vector<std::string> lines;
    if (!readTextFileLines(path, lines)) return;
    for (std::string& line : lines) {
        if (line.empty() || line[0] != '*') continue;
        // The cut comes before the comma search, so a comma further along is not seen and the name
        // then runs up to the cut.
        if (line.size() > kPatMaxLine) line.resize(kPatMaxLine);
        // In "*ANSI31, lines" the comma is at index 7, so 6 characters from index 1 give "ANSI31".
        std::string name = line.substr(1, line.find(',') == std::string::npos ? std::string::npos : line.find(',') - 1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        names.push_back(name);
    }
}

// The patterns of the .pat files of a folder, in the order the folder lists them; the host's
// file, already read, is not read again when it lies there.
void appendPatFilesOf(const std::string& folder, const std::string& isoFile, std::vector<std::string>& names,
                      bool& found)
{
    std::error_code ec;
    // With ec passed, a folder that cannot be opened yields an empty range and adds no names.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        if (!entry.is_regular_file(ec) || !equalsNoCase(p.extension().string(), ".pat")) continue;
        // Set before the host's file is skipped, so a folder holding just that file still gets its
        // "pat" subfolder searched.
        found = true;
        std::error_code same;
        // Compares the files themselves, not the spelling of their paths; an error counts as
        // different, and the file is read.
        if (!isoFile.empty() && std::filesystem::equivalent(p, isoFile, same)) continue;
        appendPatternsOf(p.string(), names);
    }
}

} // namespace

void listHatchPatterns(std::vector<std::string>& names)
{
    names.clear();
    std::string iso;
    if (hostFindFile()("gcadiso.pat", iso))
        appendPatternsOf(iso, names);
    else
        iso.clear();
    // Without the support folder the searches would read whatever folder the process is in.
    std::string folder;
    if (!getVxdLstFolder(folder)) return;
    bool found = false;
    appendPatFilesOf(folder, iso, names, found);
    if (found) {
        bool more = false;
        appendPatFilesOf(folder + "pat/", iso, names, more);
    }
}

CDlgHatch::CDlgHatch(CWnd* parent) : CDialog(kIddHatch, parent)
{
    bindCommand(kIdcHatchPrev, [this] { onPrevious(); });
    bindCommand(kIdcHatchNext, [this] { onNext(); });
    bindControl(LBN_SELCHANGE, kIdcHatchList, [this] { onListSelection(); });
    // The slot is the offset from the first id, so the picture controls need consecutive ids.
    bindControlRange(STN_CLICKED, kIdcHatchFirstSlot, kIdcHatchFirstSlot + kSlots - 1,
                     [this](UINT id) { highlight(static_cast<int>(id) - kIdcHatchFirstSlot); });
}

void CDlgHatch::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcHatchList, listBox);
    if (dx->m_bSaveAndValidate) {
        int i = listBox.GetCurSel();
        chosenPattern.clear();
        if (i >= 0) listBox.GetText(i, chosenPattern);
    } else {
        // Without a match this is -1, which clears the list's selection.
        int i = listBox.FindStringExact(-1, chosenPattern);
        listBox.SetCurSel(i);
    }
}

void CDlgHatch::showPicture(int slot, const std::string& filePrefix, const std::string& resourcePrefix,
                            const std::string& name, bool keepWhenMissing)
{
    auto* pic = static_cast<CStatic*>(GetDlgItem(kIdcHatchFirstSlot + slot));
    if (!pic) return;
    HBITMAP bmp = loadObjectBitmap(filePrefix, resourcePrefix, name);
    if (!bmp && keepWhenMissing) return;
    pic->SetBitmap(bmp);
}

void CDlgHatch::showPage()
{
    int k = 0;
    for (; k < kSlots && firstIndex + k < nameCount; ++k) {
        const std::string& name = names[static_cast<size_t>(firstIndex + k)];
        // highlightedPage is the firstIndex at which the slot was highlighted: the same slot on
        // another page stays plain, and paging back shows the highlight again.
        if (k == highlightedSlot && highlightedPage == firstIndex) {
            showPicture(k, "_", "IDB__", name, true);
        } else if (loadObjectBitmap("", "IDB_", name)) {
            showPicture(k, "", "IDB_", name, false);
        } else {
            showPicture(k, "", "IDB___", "NONDISPO", false);
        }
    }
    for (; k < kSlots; ++k) showPicture(k, "", "IDB___", "VUOTO", false);
}

void CDlgHatch::highlight(int slot)
{
    // Restores the old slot's plain picture only while its page is showing; after paging, that
    // slot belongs to another pattern.
    if (highlightedSlot >= 0 && highlightedPage == firstIndex && firstIndex + highlightedSlot < nameCount)
        showPicture(highlightedSlot, "", "IDB_", names[static_cast<size_t>(firstIndex + highlightedSlot)], true);
    if (slot >= 0 && firstIndex + slot < listBox.GetCount()) {
        listBox.SetCurSel(firstIndex + slot);
        chosenPattern = names[static_cast<size_t>(firstIndex + slot)];
        showPicture(slot, "_", "IDB__", chosenPattern, true);
        highlightedSlot = slot;
        highlightedPage = firstIndex;
    } else {
        // A slot past the last name drops the highlight but keeps chosenPattern, which the
        // UpdateData below selects in the list again.
        highlightedSlot = -1;
    }
    UpdateData(FALSE);
}

void CDlgHatch::updatePageButtons()
{
    GetDlgItem(kIdcHatchNext)->EnableWindow(firstIndex + kSlots < nameCount);
    GetDlgItem(kIdcHatchPrev)->EnableWindow(firstIndex > 0);
}

BOOL CDlgHatch::OnInitDialog()
{
    // Must come first: it runs DoDataExchange, which attaches listBox to its control before rows
    // are added.
    CDialog::OnInitDialog();
    listHatchPatterns(names);
    for (const std::string& n : names) listBox.AddString(n);
    nameCount = static_cast<int32_t>(names.size());
    int row = chosenPattern.empty() ? -1 : listBox.FindStringExact(-1, chosenPattern);
    if (row < 0) {
        listBox.SetCurSel(0);
        firstIndex = 0;
        highlightedPage = 0;
        showPage();
        highlight(0);
    } else {
        listBox.SetCurSel(row);
        // Rounds down to the page start: row 47 gives firstIndex 40 and slot 7.
        firstIndex = row / kSlots * kSlots;
        highlightedPage = firstIndex;
        showPage();
        highlight(row % kSlots);
    }
    updatePageButtons();
    return TRUE;
}

void CDlgHatch::onPrevious()
{
    firstIndex -= kSlots;
    if (firstIndex < 0) firstIndex = 0;
    updatePageButtons();
    showPage();
}

void CDlgHatch::onNext()
{
    // With 45 names the last page starts at 40, and 40 + 20 >= 45 stops here.
    if (firstIndex + kSlots >= nameCount) return;
    firstIndex += kSlots;
    updatePageButtons();
    showPage();
}

void CDlgHatch::onListSelection()
{
    // Moves by whole pages until the row is showing, so firstIndex stays a multiple of kSlots.
    const int a = listBox.GetCurSel();
    if (a < 0) return;
    while (a >= firstIndex + kSlots) firstIndex += kSlots;
    while (a < firstIndex) firstIndex -= kSlots;
    updatePageButtons();
    showPage();
    highlight(a - firstIndex);
}

void CDlgHatch::OnOK()
{
    // Reads the list directly; with no row selected the caller gets an empty name.
    int i = listBox.GetCurSel();
    chosenPattern.clear();
    if (i >= 0) listBox.GetText(i, chosenPattern);
    EndDialog(IDOK);
}
