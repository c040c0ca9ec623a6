/*
 * Runs a catalogue of blocks kept in a folder: an index, catalog.ini, of groups of slots, and a
 * drawing for a slot once one has been made. cmdCATBLOCCHI reads the index, marks the slots that
 * have a drawing, then alternates between the selection dialog and the slot dialog until the user
 * inserts or ends. The dialogs only change the shared groups and CatalogState and leave a choice
 * or a flag, on which the command acts once they are closed. Drawings are written and inserted
 * through host commands, with system variables changed before and put back after. After either
 * ending, the index is written again and the last group and slot are remembered in the setup.
 */
#include "parobj/block_catalog.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/storey_layer.h"
#include "db/OdDbDatabase.h"
#include "common/hostutil.h"
#include "common/supportutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_layers.h"
#include "resources/parobj_dialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSetupFloorLevel = 0;
constexpr int kSetupLastGroup = 109;  // CAT_NGRUPPO
constexpr int kSetupLastSlot = 110;   // CAT_NBLOCCO
// About 1.2e-7; a typed scale factor must be greater than this, so zero and negative values are
// refused.
constexpr double kSmall = 1.0 / (1 << 23);
constexpr const char* kInvalidName = "Il nome del blocco non è valido";

// A button's position here is its slot number. The ids skip 1036, so an id cannot be computed from
// the slot: slot 15 is 1035, but slot 16 is 1037.
const int kSlotButtons[kCatalogSlots] = {1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029,
                                         1030, 1031, 1032, 1033, 1034, 1035, 1037, 1038, 1039, 1040};

std::string withoutLineEnds(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// One slot line: key=layer,rotation,x,y,z,explode,"description" and "1" for the storey flag.
bool parseSlotLine(const std::string& raw, CatalogSlot& s)
{
    // Example: SED3=ARREDI,?,R,R,R,N,"Sedia"1 gives key SED3, layer ARREDI, free rotation, the
    // mark R in the three scales, explode N, description Sedia and the storey flag set.
    const std::string line = withoutLineEnds(raw);
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    s.key = line.substr(0, eq);
    // The five text fields go straight into the slot. The sixth is caught in a local string,
    // because the slot keeps only its first character.
    std::string* fields[6] = {&s.layer, &s.rotation, &s.scaleX, &s.scaleY, &s.scaleZ, nullptr};
    std::string explode;
    fields[5] = &explode;
    std::size_t at = eq + 1;
    for (int k = 0; k < 6; ++k) {
        const auto comma = line.find(',', at);
        const std::string field = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // An empty field refuses the line, and with it the whole index, so whatever is written to
        // the slot must leave none of the six fields empty.
        if (field.empty()) return false;
        *fields[k] = field;
        // Only the sixth field may end the line. Then `at` is put at the end, which leaves the
        // slot without description and storey flag.
        if (comma == std::string::npos) {
            if (k < 5) return false;
            at = line.size();
        } else {
            at = comma + 1;
        }
    }
    s.explode = explode[0];
    s.description.clear();
    s.onStorey = false;
    if (at < line.size() && line[at] == '"') {
        const auto close = line.find('"', at + 1);
        // Without a closing quote the rest of the line is the description, and the storey flag
        // stays off.
        s.description = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
        // The flag counts only as a single 1 right after the closing quote, as the last character
        // of the line.
        s.onStorey = close != std::string::npos && line.size() >= 2 && line.back() == '1' && close == line.size() - 2;
    }
    return true;
}

bool isGroupLine(const std::string& line, std::string& name)
{
    // The name ends at the first blank, so "#=SEDIE interni" names the group SEDIE. `name` is
    // changed only when the line is a group line.
    const std::string l = withoutLineEnds(line);
    if (l.rfind("#=", 0) != 0) return false;
    std::string n = l.substr(2);
    const auto blank = n.find_first_of(" \t");
    if (blank != std::string::npos) n.resize(blank);
    if (n.empty()) return false;
    name = n;
    return true;
}

std::string scaleLabel(const CatalogSlot& s)
{
    // A mark in scaleX stands for all three axes; only when there is none are the three values
    // read as numbers.
    if (s.scaleX == "?") return "Fatt. di scala: Libero";
    if (s.scaleX == "R") return "Fatt. di scala: Reale";
    if (s.scaleX == "S") return "Fatt. di scala: Simbolico";
    char b[128];
    std::snprintf(b, sizeof b, "Fatt. di scala: (%.2f, %.2f, %.2f)", std::atof(s.scaleX.c_str()),
                  std::atof(s.scaleY.c_str()), std::atof(s.scaleZ.c_str()));
    return b;
}

std::string rotationLabel(const CatalogSlot& s)
{
    if (s.rotation == "?") return "Rotazione: Libero";
    if (s.rotation == "!") return "Rotazione: Ortogonale";
    return "Rotazione: " + s.rotation;
}

std::string fixed(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%f", v);
    return b;
}

HBITMAP slotPicture(const std::string& folder, const CatalogSlot& s)
{
    // Three cases: a slot with a drawing shows the bitmap beside it, or the "edfcatnos" picture
    // when that cannot be loaded; a slot without a drawing shows "edfcatlib".
    if (s.hasDrawing && isCatalogFileName(s.key)) {
        if (HBITMAP b = LoadImageW(nullptr, folder + "/" + s.key + ".bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)) return b;
        return loadObjectBitmap("", "", "edfcatnos");
    }
    return loadObjectBitmap("", "", "edfcatlib");
}

// The 0 makes the host refuse a vertical bar in the name, so layers that depend on an external
// reference are not accepted.
bool validLayerName(const std::string& name) { return gcdbSNValid(name.c_str(), 0) == RTNORM; }

// The drawing's layers to choose from.
class CDlgCatBlocchiLayer : public CDialog {
public:
    explicit CDlgCatBlocchiLayer(CWnd* parent) : CDialog(kIddCatLayer, parent) {}
    std::string chosen;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        names_ = layerTableNames();
        for (const std::string& n : names_) list_.AddString(n);
        // The first layer is preselected, so OK without a click still returns one. In an empty
        // list nothing is selected and `chosen` stays empty.
        if (!names_.empty()) list_.SetCurSel(0);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kIdcCatLayerList, list_);
    }
    void OnOK() override
    {
        const int sel = list_.GetCurSel();
        if (sel >= 0) list_.GetText(sel, chosen);
        CDialog::OnOK();
    }

private:
    std::vector<std::string> names_;
    CListBox list_;
};

// Returns true only when a layer was picked. On cancel or an empty pick `name` is left as it was,
// so callers can keep what they show.
bool chooseLayer(CWnd* parent, std::string& name)
{
    CDlgCatBlocchiLayer dlg(parent);
    if (dlg.DoModal() != IDOK || dlg.chosen.empty()) return false;
    name = dlg.chosen;
    return true;
}

} // namespace

CatalogGroup newCatalogGroup(const std::string& name)
{
    CatalogGroup g;
    g.name = name;
    // Keys are the group's name and the slot number, SEDIE0, SEDIE1 and so on. They also name the
    // drawing and picture files, which is why onAddGroup checks a new name as a file name.
    for (int k = 0; k < kCatalogSlots; ++k) g.slots[k].key = name + std::to_string(k);
    return g;
}

bool isCatalogFileName(const std::string& name) { return isPlainFileName(name); }

// All or nothing: a group with a missing or malformed slot line empties `groups` and fails.
// Reading ends without error at the first line after a full group that is not a group line.
bool parseCatalogLines(const std::vector<std::string>& lines, std::vector<CatalogGroup>& groups)
{
    groups.clear();
    std::size_t i = 0;
    while (i < lines.size() && !startsWithNoCase(lines[i], "[CATALOG]")) ++i;
    if (i == lines.size()) return false;
    std::string name;
    for (++i; i < lines.size() && isGroupLine(lines[i], name); ) {
        CatalogGroup g;
        g.name = name;
        ++i;
        for (int k = 0; k < kCatalogSlots; ++k, ++i)
            if (i >= lines.size() || !parseSlotLine(lines[i], g.slots[k])) {
                groups.clear();
                return false;
            }
        groups.push_back(std::move(g));
    }
    // Success means at least one group, which the command relies on when it indexes `groups` with
    // the stored or default group.
    return !groups.empty();
}

// The counterpart of parseCatalogLines: field order, quotes and the trailing 1 must match
// parseSlotLine, or the next start cannot read the index. Lines outside the parsed groups are not
// kept, since the file is built from `groups` alone.
std::vector<std::string> catalogLines(const std::vector<CatalogGroup>& groups)
{
    std::vector<std::string> out{"[CATALOG]"};
    for (const CatalogGroup& g : groups) {
        out.push_back("#=" + g.name);
        for (const CatalogSlot& s : g.slots)
            out.push_back(s.key + "=" + s.layer + "," + s.rotation + "," + s.scaleX + "," + s.scaleY + "," + s.scaleZ +
                          "," + std::string(1, s.explode) + ",\"" + s.description + "\"" + (s.onStorey ? "1" : ""));
    }
    return out;
}

bool catalogFolder(std::string& folder)
{
    std::string configured;
    // A configured path wins; otherwise the catalogue is the folder CAT below the configuration
    // folder. Trailing separators are then dropped, because callers append "/" and a file name
    // themselves.
    if (getDconfigString("PATHCATALOG", configured) && !configured.empty()) {
        folder = configured;
    } else {
        getDconfigFolder(folder);
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
        folder += "CAT";
    }
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    std::error_code ec;
    // Tested first because create_directories returns false for a folder that already exists,
    // which would look like a failure.
    if (fs::is_directory(folder, ec)) return true;
    return fs::create_directories(folder, ec) && !ec;
}

// Drawings are kept as DXF; the slot's block drawing is the DXF of its key.
std::string catalogDrawingPath(const std::string& folder, const std::string& key) { return folder + "/" + key + ".dxf"; }

// Sets hasDrawing from the disk as it is now. It has to run again after a slot's key changes,
// since the flag decides whether the insert buttons are enabled and which picture is shown.
void markCatalogDrawings(const std::string& folder, std::vector<CatalogGroup>& groups)
{
    std::error_code ec;
    for (CatalogGroup& g : groups)
        for (CatalogSlot& s : g.slots)
            s.hasDrawing = isCatalogFileName(s.key) && fs::is_regular_file(catalogDrawingPath(folder, s.key), ec);
}

// ---- the selection dialog ---------------------------------------------------------------------------

CDlgCatblocchiSel::CDlgCatblocchiSel(std::vector<CatalogGroup>& groups, CatalogState& state, std::string folder,
                                     CWnd* parent)
    : CDialog(kIddCatSel, parent), groups_(groups), state_(state), folder_(std::move(folder))
{
    // The handler takes k by value because it runs long after the loop has ended. A click only
    // moves the selection in the state and redraws.
    for (int k = 0; k < kCatalogSlots; ++k)
        bindCommand(static_cast<UINT>(kSlotButtons[k]), [this, k] {
            state_.slot = k;
            refresh();
        });
    bindControl(LBN_SELCHANGE, 1107, [this] { onGroup(); });
    bindCommand(1108, [this] { onAddGroup(false); });
    bindCommand(1109, [this] { onAddGroup(true); });
    bindCommand(1112, [this] { onLayer(); });
    bindCommand(6, [this] { onInsert(kInsert); });
    bindCommand(1118, [this] { onInsert(kMultiple); });
    // Editing closes this dialog: the command then runs the slot dialog and opens this one anew
    // with the same state.
    bindCommand(1115, [this] {
        choice = kEdit;
        EndDialog(IDOK);
    });
    // Id 2 is IDCANCEL, so Esc ends here too. Groups added or renamed until then are not undone;
    // the command writes them to the index all the same.
    bindCommand(2, [this] {
        choice = kEnd;
        EndDialog(IDCANCEL);
    });
}

void CDlgCatblocchiSel::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1107, list_);
}

BOOL CDlgCatblocchiSel::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const CatalogGroup& g : groups_) list_.AddString(g.name);
    // The list's rows are used as indexes into groups_, so the list box must keep the order in
    // which the names are added.
    list_.SetCurSel(state_.group);
    if (auto* frame = static_cast<CStatic*>(GetDlgItem(580)))
        if (HBITMAP b = loadObjectBitmap("", "", "edfcatsel")) frame->SetBitmap(b);
    refresh();
    return TRUE;
}

// Redraws all that depends on the chosen group and slot, from the state alone. Both indexes must
// be in range, so handlers set them before calling it.
void CDlgCatblocchiSel::refresh()
{
    const CatalogGroup& g = groups_[state_.group];
    for (int k = 0; k < kCatalogSlots; ++k)
        if (auto* b = static_cast<CButton*>(GetDlgItem(kSlotButtons[k])))
            if (HBITMAP p = slotPicture(folder_, g.slots[k])) b->SetBitmap(p);
    if (CWnd* frame = GetDlgItem(580)) {
        // Moves the marker over the chosen button in a grid of five columns and four rows. Slot 7
        // is column 2, row 1, so x is 218 and y 202; SWP_NOSIZE makes the two zero sizes ignored.
        const int xs[5] = {11, 115, 218, 322, 425}, ys[4] = {130, 202, 273, 345};
        frame->SetWindowPos(nullptr, xs[state_.slot % 5], ys[state_.slot / 5], 0, 0, SWP_NOSIZE);
    }
    const CatalogSlot& s = g.slots[state_.slot];
    SetDlgItemText(1093, "Descrizione: " + s.description);
    SetDlgItemText(1113, "Nome: " + s.key);
    SetDlgItemText(1046, scaleLabel(s));
    SetDlgItemText(1116, rotationLabel(s));
    CheckDlgButton(1110, s.explode == 'S' ? 1 : 0);
    CheckDlgButton(1111, state_.redefine ? 1 : 0);
    // A slot marked "?" shows an empty layer field, which onInsert turns into the drawing's
    // current layer.
    std::string layer = s.layer == "?" ? "" : s.layer;
    // A storey slot shows the layer for the current floor level: the name is first reduced to its
    // base name, or kept when there is none, and then turned into that of the level.
    if (s.onStorey && !layer.empty()) {
        double level = 0.0;
        getSetupReal(kSetupFloorLevel, level);
        std::string base;
        if (!getBaseLayerName(layer, base)) base = layer;
        layer = base;
        getStoreyLayerName(layer, level);
    }
    SetDlgItemText(1041, layer);
    if (CWnd* w = GetDlgItem(6)) w->EnableWindow(s.hasDrawing);
    if (CWnd* w = GetDlgItem(1118)) w->EnableWindow(s.hasDrawing);
}

void CDlgCatblocchiSel::onGroup()
{
    const int sel = list_.GetCurSel();
    // GetCurSel gives a negative value when no row is selected; the state then stays as it was.
    if (sel < 0 || sel >= static_cast<int>(groups_.size())) return;
    state_.group = sel;
    state_.slot = 0;
    refresh();
}

void CDlgCatblocchiSel::onAddGroup(bool rename)
{
    std::string name;
    GetDlgItemText(1114, name);
    if (name.empty()) {
        MessageBox("Il nome non può essere vuoto", {}, MB_OK);
        return;
    }
    // Names are compared without regard to case, in line with cmdCATBLOCCHI, which finds the last
    // used group again the same way.
    for (const CatalogGroup& g : groups_)
        if (equalsNoCase(g.name, name)) {
            MessageBox("Il gruppo che si vuole inserire esiste già", {}, MB_OK);
            return;
        }
    // Its slots' keys become file names in the catalogue folder.
    if (!isCatalogFileName(name) || name.find_first_of(" \t,=") != std::string::npos) {
        MessageBox("Il nome del gruppo non è valido", {}, MB_OK);
        return;
    }
    if (rename) {
        // Only the group's name changes. The slots keep their keys, because their drawings and
        // pictures on disk are named after these.
        groups_[state_.group].name = name;
        // Deleted and inserted again at the same row, so that rows and group indexes still agree.
        list_.DeleteString(state_.group);
        list_.InsertString(state_.group, name);
    } else {
        groups_.push_back(newCatalogGroup(name));
        list_.AddString(name);
        state_.group = static_cast<int>(groups_.size()) - 1;
        state_.slot = 0;
    }
    list_.SetCurSel(state_.group);
    refresh();
}

void CDlgCatblocchiSel::onLayer()
{
    std::string name;
    // Fills in the field only; the slot keeps its own layer, and the choice reaches the state when
    // onInsert reads the field.
    if (chooseLayer(this, name)) SetDlgItemText(1041, name);
}

void CDlgCatblocchiSel::onInsert(int how)
{
    std::string layer;
    GetDlgItemText(1041, layer);
    if (!layer.empty() && !validLayerName(layer)) {
        MessageBox("Il nome del layer non è valido", {}, MB_OK);
        return;
    }
    // Explode, redefine and layer go into the state and not the slot, so they hold for this
    // insertion without altering the catalogue.
    state_.explode = IsDlgButtonChecked(1110) ? 'S' : 'N';
    state_.redefine = IsDlgButtonChecked(1111) != 0;
    state_.layer = layer.empty() ? sysVarString("CLAYER") : layer;
    choice = how;
    EndDialog(IDOK);
}

// ---- the slot dialog ----------------------------------------------------------------------------------

CDlgcatblocchidef::CDlgcatblocchidef(CatalogSlot& slot, CatalogState& state, std::string folder, CWnd* parent)
    : CDialog(kIddCatDef, parent), slot_(slot), state_(state), folder_(std::move(folder))
{
    // Clicks on the scale, rotation and current layer controls have to update which input fields
    // are enabled.
    for (UINT id : {1117u, 1118u, 1119u, 1120u, 1125u, 1126u, 1127u, 1123u}) bindCommand(id, [this] { enableControls(); });
    // The dialog has to close so that the user can pick in the drawing. selectObjects tells the
    // command that this IDCANCEL is no real cancel.
    bindCommand(1115, [this] {
        readControls(false); // shown again as left when the objects are chosen
        selectObjects = true;
        EndDialog(IDCANCEL);
    });
    bindCommand(1124, [this] {
        std::string name;
        if (chooseLayer(this, name)) SetDlgItemText(107, name);
    });
}

BOOL CDlgcatblocchidef::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        SetDlgItemText(1128, slot_.key);
        SetDlgItemText(1129, slot_.description);
        CheckDlgButton(1110, slot_.explode == 'S');
        CheckDlgButton(1123, slot_.layer == "?");
        SetDlgItemText(107, slot_.layer == "?" ? "" : slot_.layer);
        CheckDlgButton(1148, slot_.onStorey);
        const std::string& x = slot_.scaleX;
        // The marks choose the radio button; anything else counts as three fixed factors, and only
        // then are the number fields filled.
        const int scale = x == "?" ? 1119 : x == "R" ? 1117 : x == "S" ? 1118 : 1120;
        CheckRadioButton(1117, 1120, scale);
        if (scale == 1120) {
            SetDlgItemText(1121, fixed(std::atof(slot_.scaleX.c_str())));
            SetDlgItemText(1122, fixed(std::atof(slot_.scaleY.c_str())));
            SetDlgItemText(105, fixed(std::atof(slot_.scaleZ.c_str())));
        }
        // The same scheme for the rotation: "!" is orthogonal, "?" free, and other text is an
        // angle shown as it stands.
        const int rotation = slot_.rotation == "!" ? 1126 : slot_.rotation == "?" ? 1125 : 1127;
        CheckRadioButton(1125, 1127, rotation);
        if (rotation == 1127) SetDlgItemText(106, slot_.rotation);
    }
    HBITMAP picture;
    if (isCatalogFileName(slot_.key))
        picture = LoadImageW(nullptr, folder_ + "/" + slot_.key + ".bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!picture) picture = loadObjectBitmap("", "", "edfcatnos");
    if (auto* p = static_cast<CStatic*>(GetDlgItem(1374)); p && picture) p->SetBitmap(picture);
    enableControls();
    return TRUE;
}

void CDlgcatblocchidef::enableControls()
{
    const bool fixedScale = IsDlgButtonChecked(1120) != 0, fixedRotation = IsDlgButtonChecked(1127) != 0;
    const bool currentLayer = IsDlgButtonChecked(1123) != 0;
    for (int id : {1121, 1122, 105})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(fixedScale);
    if (CWnd* w = GetDlgItem(106)) w->EnableWindow(fixedRotation);
    for (int id : {107, 1124, 1148})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!currentLayer);
}

// Moves the controls into the slot. With `check`, every test comes before the first write, so a
// refused input leaves the slot unchanged; without it, half-finished input is stored as is, to be
// shown again later.
bool CDlgcatblocchidef::readControls(bool check)
{
    std::string name, description, layer, sx, sy, sz, angle;
    GetDlgItemText(1128, name);
    GetDlgItemText(1129, description);
    GetDlgItemText(107, layer);
    GetDlgItemText(1121, sx);
    GetDlgItemText(1122, sy);
    GetDlgItemText(105, sz);
    GetDlgItemText(106, angle);
    const bool fixedScale = IsDlgButtonChecked(1120) != 0;
    const bool currentLayer = IsDlgButtonChecked(1123) != 0;
    // atof gives 0 for text that is no number, so such input fails the test for positive factors
    // below.
    const double x = std::atof(sx.c_str()), y = std::atof(sy.c_str()), z = std::atof(sz.c_str());
    if (check) {
        // Written as "not greater" so that a NaN is refused as well, which a plain "less or equal"
        // would let through.
        if (fixedScale && (!(x > kSmall) || !(y > kSmall) || !(z > kSmall))) {
            MessageBox("Non sono validi valori nulli o negativi per i fattori di scala", {}, MB_OK);
            return false;
        }
        if (!currentLayer && !validLayerName(layer)) {
            MessageBox("Il nome del layer non è valido", {}, MB_OK);
            return false;
        }
        // The name becomes the file name of the slot's drawing and picture.
        if (!isCatalogFileName(name) || name.find_first_of(",=") != std::string::npos) {
            MessageBox(kInvalidName, {}, MB_OK);
            return false;
        }
    }
    if (fixedScale) {
        slot_.scaleX = fixed(x);
        slot_.scaleY = fixed(y);
        slot_.scaleZ = fixed(z);
    } else {
        const char* k = IsDlgButtonChecked(1117) ? "R" : IsDlgButtonChecked(1118) ? "S" : "?";
        // The mark goes into all three scales, since the index needs each field filled.
        slot_.scaleX = slot_.scaleY = slot_.scaleZ = k;
    }
    slot_.key = name;
    slot_.description = description;
    slot_.explode = IsDlgButtonChecked(1110) ? 'S' : 'N';
    slot_.layer = currentLayer ? "?" : layer;
    // Only a confirmed dialog hands its layer on to the state; the interim read before choosing
    // objects does not.
    if (check && !currentLayer) state_.layer = layer;
    slot_.rotation = IsDlgButtonChecked(1125) ? "?" : IsDlgButtonChecked(1126) ? "!" : fixed(std::atof(angle.c_str()));
    // The storey flag needs a layer of the slot's own, so it is dropped when the current layer is
    // used.
    slot_.onStorey = !currentLayer && IsDlgButtonChecked(1148);
    return true;
}

void CDlgcatblocchidef::OnOK()
{
    if (readControls(true)) CDialog::OnOK();
}

// ---- objects, drawing and insertion ---------------------------------------------------------------------

namespace {

// Gets the objects and the base point of a new block drawing. On any cancel `ids` is left empty,
// which the command later reads as "no new drawing to write", so no result needs passing on.
bool selectCatalogBlockObjects(const std::string& folder, double* base, std::vector<OdDbObjectId>& ids)
{
    ids.clear();
    if (selectObjects(ids, "Selezionare gli oggetti del blocco:",
                      "Selezionare gli oggetti che si vogliono rimuovere dalla selezione:") != RTNORM ||
        ids.empty()) {
        ids.clear();
        return false;
    }
    // Flag 1 refuses an empty answer, so the point is either given or the request is cancelled.
    gcedInitGet(1, nullptr);
    if (gcedGetPoint(nullptr, "Punto di inserimento del blocco:", base) != RTNORM) {
        ids.clear();
        return false;
    }
    // Each call sets a variable and returns its former value, put back after the command. FILEDIA
    // 0 makes the host take the file name from the arguments and not from a file dialog.
    const int echo = getSetIntSysVar("CMDECHO", 0), filedia = getSetIntSysVar("FILEDIA", 0),
              expert = getSetIntSysVar("EXPERT", 2);
    const std::string slide = folder + "/A______A";
    gcedCommand(RTSTR, "_MSLIDE", RTSTR, slide.c_str(), RTNONE);
    getSetIntSysVar("EXPERT", expert);
    getSetIntSysVar("FILEDIA", filedia);
    getSetIntSysVar("CMDECHO", echo);
    return true;
}

// The selection written as the slot's drawing: first beside the old one, which is replaced only
// once the new one stands; the selected objects stay in the drawing.
bool writeCatalogBlockDrawing(const std::string& folder, const std::vector<OdDbObjectId>& ids, const double* base,
                              CatalogSlot& slot)
{
    if (ids.empty()) return false;
    if (!isCatalogFileName(slot.key)) {
        gcutPrintf("\n%s: %s", kInvalidName, slot.key.c_str());
        return false;
    }
    const std::string path = catalogDrawingPath(folder, slot.key);
    std::error_code ec;
    if (fs::exists(path, ec)) {
        const int yes = askYesNo("Sicuro di voler sostituire un blocco già esistente ?\nSi per confermare la sostituzione", 0);
        if (yes != 1) return false;
    }
    const std::string temporary = folder + "/" + slot.key + ".$nuovo$.dxf";
    // Removes what an earlier attempt may have left; otherwise the file test after the command
    // could take an old file for the new one.
    fs::remove(temporary, ec);
    ads_name ss;
    if (makeSelectionSet(ids, ss) != RTNORM) return false;
    const int echo = getSetIntSysVar("CMDECHO", 0), expert = getSetIntSysVar("EXPERT", 2);
    const double at[3] = {base[0], base[1], base[2]};
    // The empty name tells the command to write objects and not an existing block; then follow the
    // base point, the selection and an empty answer that ends the selecting.
    const int rc = gcedCommand(RTSTR, "_WBLOCK", RTSTR, temporary.c_str(), RTSTR, "", RT3DPOINT, at, RTPICKS, ss,
                               RTSTR, "", RTNONE);
    gcedSSFree(ss);
    getSetIntSysVar("EXPERT", expert);
    getSetIntSysVar("CMDECHO", echo);
    // The block writing takes the objects out of the drawing: exactly those come back.
    for (const OdDbObjectId& id : ids) {
        ads_name e;
        // gcdbEntDel toggles: it brings back an erased object but would erase a living one, hence
        // the test for isErased first.
        if (id.isErased() && gcdbGetAdsName(e, id) == eOk) gcdbEntDel(e);
    }
    // The command's result alone is not enough; the drawing counts as written only when the file
    // is there too.
    if (rc != RTNORM || !fs::is_regular_file(temporary, ec)) {
        fs::remove(temporary, ec);
        gcutPrintf("\nImpossibile scrivere il disegno del blocco %s", slot.key.c_str());
        return false;
    }
    // The rename replaces an existing drawing in one step. Should it fail, the old drawing is
    // still in place and only the temporary file goes.
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        gcutPrintf("\nImpossibile scrivere il disegno del blocco %s", slot.key.c_str());
        return false;
    }
    slot.hasDrawing = true;
    return true;
}

// 0 when a block was inserted.
int insertCatalogBlock(bool first, const CatalogState& state, const CatalogSlot& slot, const AAR_LAYERC& layers,
                       const std::string& folder)
{
    if (!isCatalogFileName(slot.key)) {
        gcutPrintf("\n%s: %s", kInvalidName, slot.key.c_str());
        return 1;
    }
    const double u = parObjUnitFactor();
    std::string layer;
    // The state may hold a layer name made for a storey, as the dialog shows it, so it is reduced
    // to its base name before ensureLayerExists gets it along with the level.
    if (!getBaseLayerName(state.layer, layer) || layer.empty()) layer = state.layer;
    double level = 0.0, elevation = 0.0;
    if (slot.onStorey)
        getSetupReal(kSetupFloorLevel, level);
    else {
        // Slots that do not follow the storey are placed with the elevation at 0. The old value is
        // put back on both ways out, through restoreElevation.
        elevation = sysVarReal("ELEVATION");
        setSysVarReal("ELEVATION", 0.0);
    }
    const std::string previousLayer = sysVarString("CLAYER");
    auto restoreElevation = [&] {
        if (!slot.onStorey) setSysVarReal("ELEVATION", elevation);
    };
    if (!layer.empty() && ensureLayerExists(layer, layers, slot.onStorey, level, true, nullptr))
        setSysVarString("CLAYER", layer);
    double p[3];
    // The first point must be given; for later ones Enter is allowed, returns something other than
    // RTNORM and so ends the repeated insertion.
    gcedInitGet(first ? 1 : 0, nullptr);
    if (gcedGetPoint(nullptr, "\nPunto di inserimento:", p) != RTNORM) {
        restoreElevation();
        setSysVarString("CLAYER", previousLayer);
        return 1;
    }
    // The picked height is replaced by the floor level, wherever the point was snapped.
    if (slot.onStorey) p[2] = level;
    const std::string path = folder + "/" + slot.key;
    std::string answer;
    OdDbDatabase* db = getWorkingDatabase();
    const bool defined = db && !db->getBlockId(slot.key).isNull();
    // A leading "*" inserts the drawing as separate objects. "SED3=folder/SED3" defines block SED3
    // from the file, needed when the drawing lacks it or the user asks to redefine; in a repeated
    // insertion that is done only for the first one.
    if (state.explode == 'S')
        answer = "*" + path;
    else if (!defined || (state.redefine && first))
        answer = slot.key + "=" + path;
    else
        answer = path;
    // Object snap is off while the point is passed, as it could otherwise pull the given point to
    // nearby geometry.
    const int echo = getSetIntSysVar("CMDECHO", 0), osmode = getSetIntSysVar("OSMODE", 0);
    // The command is left waiting at its scale prompt. The factors are worked out meanwhile, and
    // the calls below answer it in turn: scale, then rotation.
    int rc = gcedCommand(RTSTR, "_-INSERT", RTSTR, answer.c_str(), RT3DPOINT, p, RTNONE);
    getSetIntSysVar("OSMODE", osmode);
    restoreElevation();
    // Starts at the unit factor, which is what a slot marked "R" uses; the other kinds overwrite
    // it.
    double f[3] = {u, u, u};
    bool symbolic = false;
    if (rc == RTNORM) {
        if (slot.scaleX == "?") {
            const char* prompts[3] = {"\nFattore di scala X:", "\nFattore di scala Y:", "\nFattore di scala Z:"};
            for (int k = 0; k < 3 && rc == RTNORM; ++k) rc = gcedGetReal(prompts[k], &f[k]);
        } else if (slot.scaleX == "S") {
            f[0] = f[1] = f[2] = getPrintScaleFactor(5);
            symbolic = true;
        } else if (slot.scaleX != "R") {
            f[0] = std::atof(slot.scaleX.c_str());
            f[1] = std::atof(slot.scaleY.c_str());
            f[2] = std::atof(slot.scaleZ.c_str());
        }
    }
    if (rc == RTNORM)
        rc = state.explode == 'S' ? gcedCommand(RTREAL, f[0], RTNONE)
                                  : gcedCommand(RTSTR, "_XYZ", RTREAL, f[0], RTREAL, f[1], RTREAL, f[2], RTNONE);
    if (rc == RTNORM) {
        if (slot.rotation == "!" || slot.rotation == "?") {
            gcutPrintf("\nRotazione:");
            // "!" turns ortho mode on while the user shows the angle, "?" turns it off; the
            // backslash hands the prompt to the user.
            const int ortho = getSetIntSysVar("ORTHOMODE", slot.rotation == "!" ? 1 : 0);
            rc = gcedCommand(RTSTR, "\\", RTNONE);
            getSetIntSysVar("ORTHOMODE", ortho);
        } else {
            rc = gcedCommand(RTREAL, std::atof(slot.rotation.c_str()), RTNONE); // degrees, as typed
        }
    }
    if (rc != RTNORM) gcedCommand(RTNONE); // cancel what is pending
    setSysVarString("CLAYER", previousLayer);
    getSetIntSysVar("CMDECHO", echo);
    if (rc != RTNORM) return 1;
    // A symbolic block carries the factor it was inserted with as extended data on the newest
    // object. The application name has to be registered first, or the host refuses the data.
    if (symbolic) {
        ads_name last;
        if (gcdbEntLast(last) == RTNORM) {
            registerAppIfMissing(kAppSimboli);
            OdRbList list(gcdbEntGet(last));
            list.append(odutBuildList(-3, 1001, kAppSimboli, 1040, f[0], RTNONE));
            gcdbEntMod(list.get());
        }
    }
    return 0;
}

} // namespace

// ---- the command ------------------------------------------------------------------------------------

void cmdCATBLOCCHI()
{
    std::string folder;
    if (!catalogFolder(folder)) {
        gcedAlert("Non esiste e non è possibile creare il catalogo");
        return;
    }
    std::string index;
    if (gcedFindFile((folder + "/catalog.ini").c_str(), index) != RTNORM) {
        gcedAlert("Non trovo il file CATALOG.INI");
        return;
    }
    std::string bytes;
    std::vector<CatalogGroup> groups;
    if (!readFileBytes(index, bytes) || !parseCatalogLines(splitTextLines(bytes), groups)) {
        gcutPrintf("\nErrore durante la lettura dei gruppi");
        return;
    }
    markCatalogDrawings(folder, groups);
    CatalogState state;
    std::string last;
    getSetupString(kSetupLastGroup, last);
    // The last group is found by name and not by number, so it is still right after groups were
    // added; an unknown name leaves the state's default.
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (equalsNoCase(groups[g].name, last)) {
            state.group = static_cast<int>(g);
            break;
        }
    getSetupString(kSetupLastSlot, last);
    state.slot = std::atoi(last.c_str());
    // Text that is no number has become 0, and a number outside the group's slots is brought back
    // to 0 before it is used as an index.
    if (state.slot < 0 || state.slot >= kCatalogSlots) state.slot = 0;
    {
        const CatalogSlot& s = groups[state.group].slots[state.slot];
        state.layer = s.layer == "?" ? "" : s.layer;
    }
    int choice = CDlgCatblocchiSel::kEnd;
    for (;;) {
        {
            // The scope covers just the dialog and ends with the block, before any drawing work
            // starts.
            CResourceScope scope(parObjResourceModule());
            CDlgCatblocchiSel dlg(groups, state, folder);
            dlg.DoModal();
            choice = dlg.choice;
        }
        if (choice != CDlgCatblocchiSel::kEdit) break;
        CatalogSlot& slot = groups[state.group].slots[state.slot];
        // The slot dialog works on this copy, so a cancel leaves the catalogue's slot as it was,
        // even after objects were chosen.
        CatalogSlot shown = slot; // what the dialog shows, kept while objects are chosen
        std::vector<OdDbObjectId> ids;
        double base[3]{};
        // Runs once per opening of the slot dialog. `ids` and `base` live outside it, so a
        // selection made in one round is still there when the user confirms in a later one.
        for (;;) {
            int answer = IDCANCEL;
            bool select = false;
            {
                CResourceScope scope(parObjResourceModule());
                CDlgcatblocchidef def(shown, state, folder);
                answer = static_cast<int>(def.DoModal());
                select = def.selectObjects;
            }
            if (select) {
                selectCatalogBlockObjects(folder, base, ids);
                continue;
            }
            if (answer != IDOK) break;
            const std::string oldKey = slot.key;
            const bool written = !ids.empty() && writeCatalogBlockDrawing(folder, ids, base, shown);
            slot = shown;
            // When the new drawing was not written, the other settings are kept but the key goes
            // back. Renaming SED3 to SED4 and then declining to replace SED4's drawing leaves the
            // slot on SED3.
            if (!ids.empty() && !written) slot.key = oldKey;
            break;
        }
        // The slot's name may be another file now.
        markCatalogDrawings(folder, groups);
    }
    if (choice == CDlgCatblocchiSel::kInsert || choice == CDlgCatblocchiSel::kMultiple) {
        AAR_LAYERC layers;
        readSupportLayerDefs(layers);
        const CatalogSlot& slot = groups[state.group].slots[state.slot];
        // With ATTDIA at 1 the host asks for attribute values in a dialog and not at the prompt,
        // where they would mix with the answers passed to the command.
        const int attdia = getSetIntSysVar("ATTDIA", 1);
        // Repeats only after a successful first insertion, and ends at the first one that is
        // cancelled, left with Enter or fails.
        if (insertCatalogBlock(true, state, slot, layers, folder) == 0 && choice == CDlgCatblocchiSel::kMultiple)
            while (insertCatalogBlock(false, state, slot, layers, folder) == 0) {}
        getSetIntSysVar("ATTDIA", attdia);
    }
    if (!writeFileBytesAtomic(index, encodeTextLines(catalogLines(groups), true)))
        gcutPrintf("\nImpossibile scrivere il file CATALOG.INI");
    setSetupString(kSetupLastGroup, groups[state.group].name);
    setSetupString(kSetupLastSlot, std::to_string(state.slot));
}
