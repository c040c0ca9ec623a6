// The modeless room-properties dialog "Proprietà vano" over the thermal model built when it
// opens: one room picked by its label, its elements listed, an element's outline shown when
// it is chosen.
#include <memory>
#include <string>

#include "common/entutil.h"
#include "common/polygon.h"
#include "host/docman.h"
#include "host/gced.h"
#include "quantities/quantity_items.h"
#include "resources/rooms_dialogs.h"
#include "rooms/thermal_export.h"
#include "ui/afxwin.h"
#include "walls/facade/facciate.h"

namespace {

const char* const kMsgDialogOpen =
    "\nNon è possibile avviare la finestra Informazioni, la finestra di dialogo è già aperta.";
const char* const kMsgPickLabel = "\nSelezionare l'etichetta del vano di cui visualizzare le informazioni:";
const char* const kMsgNotALabel =
    "\nOggetto selezionato non è un'etichetta vano oppure errore nel calcolo vano";

// The drawing is the user's while the dialog is open: every handler that reads or marks it
// holds the current document for itself.
class DocumentLock {
public:
    // Without a document manager or a current document nothing is locked and the handler still
    // goes on. The lock counts as held only when lockDocument returned 0, and only then does the
    // destructor release it.
    DocumentLock() : doc_(gcDocManager ? gcDocManager->curDocument() : nullptr)
    {
        if (doc_) locked_ = gcDocManager->lockDocument(doc_) == 0;
    }
    ~DocumentLock()
    {
        if (locked_) gcDocManager->unlockDocument(doc_);
    }
    // A copy would unlock the same document a second time when it is destroyed.
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

private:
    GcApDocument* doc_ = nullptr;
    bool locked_ = false;
};

// The ring is copied into a temporary vertex list for the highlight and the list is freed here, so
// the caller's points are untouched. A ring of fewer than two points draws nothing.
void drawRing(const std::vector<GeomPoint>& ring, int colour)
{
    if (ring.size() < 2) return;
    VertexNode* head = nullptr;
    for (const GeomPoint& p : ring) appendVertex(&head, p, 0, nullptr, 0);
    drawContourHighlight(head, -colour, false);
    freeVertexList(head);
}

class CDlgInfoVani;
// The one open dialog, or null. cmdINFOTERMO sets it before the model is built, so that a second
// call during the pick is refused too.
CDlgInfoVani* gInfoVaniDialog = nullptr;

// Lives on the heap and deletes itself once its window is gone. The model is built and the first
// room picked before the window is created, and later picks replace `current` without rebuilding,
// so the lists show the drawing as it was when the command started.
class CDlgInfoVani : public CDialog {
public:
    CDlgInfoVani() : CDialog(kIddThermalRoom)
    {
        bindCommand(kIdcThermalPick, [this] { OnSeleziona(); });
        // LVN_ITEMCHANGED follows a selection moved by the keyboard, NM_CLICK a click on the row
        // that is already selected.
        bindNotify(NM_CLICK, kIdcThermalElements, [this](NMHDR*, LRESULT*) { OnClickElementList(); });
        bindNotify(LVN_ITEMCHANGED, kIdcThermalElements, [this](NMHDR*, LRESULT*) { OnClickElementList(); });
    }

    std::unique_ptr<CDEFVANI> model = std::make_unique<CDEFVANI>();
    // Points into the rooms of `model`, so it has to be cleared before the model goes.
    const VanoRec* current = nullptr;

    // The room of a picked label; null after saying why.
    const VanoRec* pickRoomLabel()
    {
        DocumentLock lock;
        ads_name e;
        double at[3];
        // A cancelled or empty pick gives null without a message; the message is for a picked
        // entity that no room of the model came from.
        if (gcedEntSel(kMsgPickLabel, e, at) != RTNORM) return nullptr;
        const VanoRec* room = model->findRoomOfLabel(e);
        if (!room) gcutPrintf("%s", kMsgNotALabel);
        return room;
    }

    void showContours(const VanoRec& room)
    {
        // A room that matched no level of the model has no gross contour, so neither outline is
        // drawn.
        if (room.level < 0) return;
        drawRing(room.net, 3);
        drawRing(room.gross, 4);
    }

    BOOL OnInitDialog() override
    {
        // The base call attaches the list controls through DoDataExchange; the columns cannot be
        // inserted before it.
        CDialog::OnInitDialog();
        const char* heads[] = {"Tipo", "Lunghezza/Struttura", "Esposizione", "Area Lorda", "Superficie", "A detrarre",
                               "Area Netta"};
        const int widths[] = {100, 90, 90, 70, 100, 70, 70};
        const bool right[] = {false, true, false, true, true, true, true};
        for (int i = 0; i < 7; ++i) elements_.InsertColumn(i, heads[i], right[i] ? LVCFMT_RIGHT : LVCFMT_LEFT, widths[i]);
        openings_.InsertColumn(0, "Tipo", LVCFMT_LEFT, 80);
        openings_.InsertColumn(1, "Codice infisso", LVCFMT_RIGHT, 100);
        openings_.InsertColumn(2, "Area foratura", LVCFMT_RIGHT, 120);
        fillRoomLists();
        return TRUE;
    }

    // Rows are numbered in the order walls, roof pieces, ceilings, floors, and the number is
    // stored in the record it shows, where OnClickElementList looks it up. Four walls, one ceiling
    // and two floors take rows 0 to 3, 4, and 5 to 6.
    void fillRoomLists()
    {
        elements_.DeleteAllItems();
        if (!current) return;
        DocumentLock lock;
        const VanoRec& room = *current;
        int row = 0;
        auto add = [&](const std::vector<std::string>& cells) {
            elements_.InsertItem(row, cells[0]);
            for (std::size_t c = 1; c < cells.size(); ++c) elements_.SetItemText(row, static_cast<int>(c), cells[c]);
            ++row;
        };
        CDDCOMP evaluator;
        for (const PareteRec& w : room.walls) {
            double deducted = 0.0;
            bool valid = true;
            // The deduction is a sum as text: an area of 12.50 with "1.89+2.10" leaves 8.51. An
            // empty one deducts nothing.
            if (!w.deduction.empty() && evaluator.evaluateQuantityExpression(w.deduction, deducted) < 0) {
                // The evaluator has told the user; no net area from the part read before the fault.
                valid = false;
            }
            double area = 0.0;
            std::size_t i = 0;
            scanCReal(w.area, i, area);
            w.row = row;
            add({w.type, w.length, w.exposure, w.area, w.surface, w.deduction,
                 valid ? model->format(area - deducted) : std::string()});
        }
        for (const SolaioRec& s : room.slabs)
            if (s.kind == SlabKind::Roof)
                for (const CoperturaRec& p : s.pieces) {
                    p.row = row;
                    add({"Tetto", p.structure, s.exposure, p.area});
                }
        for (SlabKind kind : {SlabKind::Ceiling, SlabKind::Floor})
            for (const SolaioRec& s : room.slabs)
                if (s.kind == kind) {
                    s.row = row;
                    add({kind == SlabKind::Ceiling ? "Soffitto" : "Pavimento", s.structure, s.exposure, s.area});
                }
        description_ = room.description;
        netArea_ = room.netArea;
        grossArea_ = room.grossArea;
        netHeight_ = room.netHeight;
        grossHeight_ = room.grossHeight;
        storey_ = room.storey;
        netVolume_ = room.netVolume;
        grossVolume_ = room.grossVolume;
        int heated = 0;
        std::size_t i = 0;
        // The check box is set for a number other than 0; a text that is no number leaves it
        // clear.
        heated_ = scanCInt(room.heated, i, heated) && heated != 0 ? 1 : 0;
        openings_.DeleteAllItems();
        UpdateData(FALSE);
    }

    void OnClickElementList()
    {
        // The fields are read into the members first, so that UpdateData(FALSE) below puts back
        // what they show now.
        UpdateData(TRUE);
        DocumentLock lock;
        if (elements_.GetSelectedCount() == 1 && current) {
            const int row = elements_.GetNextItem(-1, LVNI_SELECTED);
            openings_.DeleteAllItems();
            // A wall has its openings listed and returns before the redraw, so no outline is drawn
            // for it.
            for (const PareteRec& w : current->walls)
                if (w.row == row) {
                    int k = 0;
                    for (const ForaturaRec& o : w.openings) {
                        openings_.InsertItem(k, o.kind);
                        openings_.SetItemText(k, 1, o.number);
                        openings_.SetItemText(k, 2, o.area);
                        ++k;
                    }
                    UpdateData(FALSE);
                    return;
                }
            // Redrawing first removes the outline of the element chosen before.
            gcedRedraw(nullptr, 1);
            for (const SolaioRec& s : current->slabs) {
                if (s.row == row) drawRing(s.ring, 6);
                for (const CoperturaRec& p : s.pieces)
                    if (p.row == row) drawRing(p.ring, 4);
            }
        }
        UpdateData(FALSE);
    }

    void OnSeleziona()
    {
        const VanoRec* room = pickRoomLabel();
        // A failed pick leaves the room and the lists as they are.
        if (!room) return;
        gcedRedraw(nullptr, 1);
        showContours(*room);
        current = room;
        fillRoomLists();
        SetFocus();
    }

    // A modeless dialog must not reach CDialog::OnCancel, which ends a modal one. `current` is
    // cleared before the model it points into, and DestroyWindow comes last because it leads to
    // PostNcDestroy, which deletes this object.
    void OnCancel() override
    {
        {
            DocumentLock lock;
            gcedRedraw(nullptr, 1);
            current = nullptr;
            model.reset();
        }
        DestroyWindow();
    }

    void PostNcDestroy() override
    {
        if (gInfoVaniDialog == this) gInfoVaniDialog = nullptr;
        delete this;
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kIdcThermalElements, elements_);
        DDX_Control(dx, kIdcThermalOpenings, openings_);
        DDX_Text(dx, kIdcThermalUse, description_);
        DDX_Text(dx, kIdcThermalNetArea, netArea_);
        DDX_Text(dx, kIdcThermalGrossArea, grossArea_);
        DDX_Text(dx, kIdcThermalNetVolume, netVolume_);
        DDX_Text(dx, kIdcThermalGrossVolume, grossVolume_);
        DDX_Text(dx, kIdcThermalNetHeight, netHeight_);
        DDX_Text(dx, kIdcThermalGrossHeight, grossHeight_);
        DDX_Text(dx, kIdcThermalStorey, storey_);
        DDX_Check(dx, kIdcThermalHeated, heated_);
    }

private:
    CListCtrl elements_, openings_;
    std::string description_, netArea_, grossArea_, netVolume_, grossVolume_, netHeight_, grossHeight_, storey_;
    int heated_ = 0;
};

} // namespace

void cmdINFOTERMO()
{
    if (gInfoVaniDialog) {
        gcutPrintf("%s", kMsgDialogOpen);
        return;
    }
    CResourceScope scope(roomsResourceModule());
    auto* dlg = new CDlgInfoVani;
    gInfoVaniDialog = dlg;
    if (!dlg->model->build()) {
        // No window exists yet, so PostNcDestroy will not run: the pointer is cleared and the
        // object deleted here.
        gInfoVaniDialog = nullptr;
        delete dlg;
        return;
    }
    const VanoRec* room = dlg->pickRoomLabel();
    if (!room) {
        gInfoVaniDialog = nullptr;
        delete dlg;
        return;
    }
    dlg->showContours(*room);
    // Set before Create, because OnInitDialog fills the lists from it.
    dlg->current = room;
    if (!dlg->Create(kIddThermalRoom)) {
        gInfoVaniDialog = nullptr;
        delete dlg;
        return;
    }
    dlg->ShowWindow(SW_SHOW);
}

void closeThermalRoomDialog()
{
    if (gInfoVaniDialog) gInfoVaniDialog->OnCancel();
}
