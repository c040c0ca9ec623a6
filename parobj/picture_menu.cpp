/*
 * Shows a grid of object pictures given by a menu macro and carries out the action chosen for the
 * selected one. cmdCMD_EDF_S reads rows, columns, names and caption, runs CDlgMenuObj, and starts
 * typology editing, insertion or replacement only after the dialog has closed. The dialog itself
 * just records an action and an index. Each operation gets a fresh context, created, configured
 * and freed here.
 */
#include "parobj/picture_menu.h"

#include <algorithm>
#include <memory>

#include "common/supportutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "parobj/dlg_typology.h"
#include "parobj/parobj_commands.h"
#include "parobj/parobj_dialog.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_replace.h"
#include "projectdata/setup_access.h"
#include "resources/parobj_dialogs.h"

namespace {

constexpr int kSetupLastObjectName = 98; // ULTIMO_FMASTER
constexpr int kFrameId = 580;
// Keeps the button row inside narrow grids: half of 375 is 187, so the leftmost button, at offset
// -185, starts at x = 2.
constexpr int kMinimumWidth = 375;

} // namespace

CDlgMenuObj::CDlgMenuObj(CWnd* parent) : CDialog(kIddMenuObj, parent)
{
    bindCommand(4, [this] {
        action = kTypologies;
        EndDialog(IDOK);
    });
    bindCommand(5, [this] {
        action = kParameters;
        EndDialog(IDOK);
    });
    bindCommand(6, [this] {
        action = kInsert;
        EndDialog(IDOK);
    });
    bindCommand(3, [this] {
        action = kReplace;
        EndDialog(IDOK);
    });
    // Bound for every possible slot because the names are not known yet; onPicture ignores slots
    // without a picture.
    for (int k = 0; k < kMenuObjMaxPictures; ++k)
        bindControl(STN_CLICKED, static_cast<UINT>(pictureId(k)), [this, k] { onPicture(k); });
}

CDlgMenuObj::~CDlgMenuObj() = default;

// Must be called before DoModal, since OnInitDialog lays out the grid from these values.
void CDlgMenuObj::setup(const std::string& caption, int rows, int columns, const std::vector<std::string>& names)
{
    caption_ = caption;
    rows_ = rows;
    columns_ = columns;
    names_ = names;
    pictureWidth_ = 230;
    pictureHeight_ = 140;
    gapX_ = gapY_ = 6;
}

std::string CDlgMenuObj::getSelectedName() const
{
    // An index out of range gives an empty name, which the command treats as nothing chosen.
    return selectedIndex >= 0 && selectedIndex < static_cast<int>(names_.size()) ? names_[selectedIndex] : std::string();
}

// Repeats the sizes and gap set in setup, so the two must change together. For 2 rows and 3
// columns: 3*230 + 2*6 + 26 = 728 wide and 2*140 + 6 + 78 = 364 high. A single column would need
// 256 and is widened to the minimum.
void CDlgMenuObj::windowSize(int rows, int columns, int& width, int& height)
{
    width = std::max(kMinimumWidth, columns * 230 + (columns - 1) * 6 + 26);
    height = rows * 140 + (rows - 1) * 6 + 78;
}

BOOL CDlgMenuObj::OnInitDialog()
{
    CDialog::OnInitDialog();
    const int count = std::min(static_cast<int>(names_.size()), kMenuObjMaxPictures);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const int k = r * columns_ + c;
            // Slots are filled row by row without holes, so k is also the index in pictures_ and
            // rects_.
            if (k >= count) break;
            RECT& rc = rects_[k];
            rc.left = 10 + c * (pictureWidth_ + gapX_);
            rc.top = 10 + r * (pictureHeight_ + gapY_);
            rc.right = rc.left + pictureWidth_;
            rc.bottom = rc.top + pictureHeight_;
            auto picture = std::make_unique<CStatic>();
            picture->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY | SS_REALSIZEIMAGE, rc, this,
                            static_cast<UINT>(pictureId(k)));
            // A name without a bitmap still gets its control, which stays empty but can be
            // clicked.
            if (HBITMAP b = loadObjectBitmap("_", "IDB__", names_[k])) picture->SetBitmap(b);
            pictures_.push_back(std::move(picture));
        }
    int width = 0, height = 0;
    windowSize(rows_, columns_, width, height);
    CRect at;
    GetWindowRect(&at);
    MoveWindow(at.left, at.top, width, height);
    // Buttons are placed by offsets from the middle. In a two-row grid y is 364 - 65 = 299, just
    // below the last picture's bottom edge at 296.
    const int w = width / 2, y = height - 65;
    const int buttons[5][2] = {{3, -185}, {6, -110}, {5, -35}, {4, 40}, {2, 115}};
    for (const auto& b : buttons)
        if (CWnd* button = GetDlgItem(b[0])) button->SetWindowPos(nullptr, w + b[1], y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowText(caption_);
    frame_ = std::make_unique<CStatic>();
    // Eight pixels wider than a picture and shifted four to the left by moveFrame, so it shows on
    // both sides.
    frame_->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, pictureWidth_ + 8, pictureHeight_), this,
                   kFrameId);
    if (selectedIndex < static_cast<int>(pictures_.size())) {
        if (HBITMAP b = loadObjectBitmap("", "IDB_", "BORDOSEL")) frame_->SetBitmap(b);
        moveFrame();
    }
    return TRUE;
}

void CDlgMenuObj::moveFrame()
{
    if (!frame_ || selectedIndex < 0 || selectedIndex >= static_cast<int>(pictures_.size())) return;
    const RECT& rc = rects_[selectedIndex];
    // SWP_NOZORDER is absent here: the null window then means the top of the z-order, so the frame
    // is also raised.
    frame_->SetWindowPos(nullptr, rc.left - 4, rc.top, 0, 0, SWP_NOSIZE);
}

// A click on another picture selects it; a click on the one already selected opens the preview.
void CDlgMenuObj::onPicture(int k)
{
    if (k >= static_cast<int>(pictures_.size())) return;
    if (k != selectedIndex) {
        selectedIndex = k;
        moveFrame();
        return;
    }
    CDlgSlide preview(this);
    preview.setBitmapName(names_[k]);
    const std::string title = "Anteprima di: " + toUpperUtf8(names_[k]);
    std::string_view cut = firstChars(title, sizeof preview.title - 1);
    // Limits the title by bytes and leaves room for the terminating zero.
    cut = cut.substr(0, std::min(cut.size(), sizeof preview.title - 1));
    std::copy(cut.begin(), cut.end(), preview.title);
    preview.title[cut.size()] = 0;
    preview.DoModal();
}

// ---- the command ----------------------------------------------------------------------------------

namespace {

// The modes used here are 0 to insert and 2 to replace; both settings are made before the system
// variables are filled.
std::unique_ptr<ParObjContext> contextFor(const std::string& name, int mode, bool askAtPlacement)
{
    auto c = createParObjContext(name);
    c->askParametersAtPlacement = askAtPlacement;
    c->mode = mode;
    fillSystemVariables(*c);
    return c;
}

void insertByName(const std::string& name, bool askAtPlacement, const std::string& typology = {})
{
    auto c = contextFor(name, 0, askAtPlacement);
    if (!typology.empty()) c->typologyName = typology;
    // Stored before the insertion runs, so the name is remembered even if the insertion is then
    // cancelled.
    setSetupString(kSetupLastObjectName, c->definitionName);
    const int result = insertParObj(*c, nullptr, nullptr, true);
    freeParObjContext(c);
    if (result != kParObjReplaceChosen) return;
    // The insertion can end with a request to replace instead. That needs a new context in mode 2,
    // as the first one has been freed.
    c = contextFor(name, 2, false);
    replaceParObjs(*c);
    freeParObjContext(c);
}

// The grid and its names as the menu macro gives them; false after the syntax message.
bool readMenuInput(int rows, int& columns, std::vector<std::string>& names, std::string& caption)
{
    auto fail = [] {
        gcutPrintf("\n%s: CMD_EDF_S", "Errore di sintassi nella funzione EDFS");
        return false;
    };
    if (gcedGetInt("", &columns) != RTNORM) return fail();
    // The product is limited to the number of picture slots, which also bounds the names read
    // next.
    if (rows < 1 || columns < 1 || rows * columns > kMenuObjMaxPictures) return fail();
    for (int k = 0; k < rows * columns; ++k) {
        std::string word;
        if (gcedGetString(0, "", word) != RTNORM) return fail();
        if (word.size() > kMaxDefinitionNameChars) word.resize(kMaxDefinitionNameChars);
        names.push_back(word);
    }
    // The flag 1 lets the caption contain spaces; names are read with 0, where a space ends the
    // word.
    if (gcedGetString(1, "", caption) != RTNORM) return fail();
    return true;
}

} // namespace

void cmdCMD_EDF_S()
{
    int rows = 0;
    const std::string prompt = std::string("\n") + "Invio per inserire l'ultimo oggetto inserito:";
    const int rc = gcedGetInt(prompt.c_str(), &rows);
    // Enter alone repeats the last object without reading a grid; with no name stored the command
    // just ends.
    if (rc == RTNONE) {
        std::string last;
        getSetupString(kSetupLastObjectName, last);
        if (last.empty()) return;
        auto c = contextFor(last, 0, true);
        insertParObj(*c, nullptr, nullptr, true);
        freeParObjContext(c);
        return;
    }
    if (rc != RTNORM) return;
    int columns = 0;
    std::vector<std::string> names;
    std::string caption;
    if (!readMenuInput(rows, columns, names, caption)) return;

    int action = CDlgMenuObj::kNone;
    std::string name;
    {
        // The inner block destroys the dialog and ends the resource scope before any drawing work
        // starts.
        CResourceScope scope(parObjResourceModule());
        CDlgMenuObj dlg;
        dlg.setup(caption, rows, columns, names);
        dlg.DoModal();
        action = dlg.action;
        name = dlg.getSelectedName();
    }
    if (action == CDlgMenuObj::kNone || name.empty()) return;
    switch (action) {
    case CDlgMenuObj::kTypologies: {
        auto c = createParObjContext(name);
        c->mode = 3;
        const int insert = editTypologies(*c);
        // Copied before the context is freed, because the insertion below builds its own and needs
        // the chosen typology.
        const std::string typology = c->typologyName;
        freeParObjContext(c);
        if (insert) insertByName(name, true, typology);
        break;
    }
    case CDlgMenuObj::kParameters:
        // Differs from kInsert only in the flag: parameters are not left to be asked at placement.
        insertByName(name, false);
        break;
    case CDlgMenuObj::kInsert:
        insertByName(name, true);
        break;
    case CDlgMenuObj::kReplace: {
        auto c = contextFor(name, 2, false);
        replaceParObjs(*c);
        freeParObjContext(c);
        break;
    }
    default:
        break;
    }
}
