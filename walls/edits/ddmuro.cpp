/*
 * Runs a modeless dialog that shows and edits the 3-D options stored as xdata on wall LINEs and
 * ARCs. cmdDDMURO creates the single dialog, gives it the layer rules and then the picked set, and
 * opens the window before filling it. refreshFromSelection merges the values of all faces into the
 * fields, and applyToSelection writes back only the fields that hold a definite value. A changed
 * pick-first set comes in through ddmuroPickfirstModified, which replaces the selection and
 * refreshes. The dialog owns its selection set and deletes itself when its window is destroyed.
 */
#include "walls/edits/ddmuro.h"

#include <cmath>
#include <strings.h>

#include "common/hostutil.h"
#include "common/pickfirst.h"
#include "common/textline.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/settings_link.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "resources/walls_dialogs.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_thresholds.h"

// The open dialog, or null. It is cleared when the dialog goes, so code outside must test it
// before each use and not keep a copy.
CDlgDDMuro* gDlgDDMuro = nullptr;

namespace {

enum : int {
    kIdHeight = 1036,
    kIdFromStorey = 1228,
    kIdBase = 1002,
    kIdKeepHeight = 1201,
    kIdTaper = 1003,
    kIdEdgesBoth = 1030,
    kIdApply = 1230,
    kIdPerimeter = 1231,
    kIdClose = 1229,
};
// The pictures beside the radio buttons, in the order of the values they choose.
constexpr int kEdgePictures[4] = {1031, 1032, 1033, 1019};

bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Every button that changes or reads entities holds the current document for writing.
struct DocumentLock : DocumentWriteLock {
    DocumentLock() : DocumentWriteLock("EDFXDDMURO") {}
};

// Missing strings become "", so callers can compare or copy without a null test.
const char* textOf(const resbuf* rb) { return rb && rb->resval.rstring ? rb->resval.rstring : ""; }

// The items of the 3-D options group of an entity list (after its 1001), up to the next group.
std::vector<resbuf*> optionItems(resbuf* list, resbuf** appItem = nullptr)
{
    // Skips to the -3 mark, then to the 1001 item with the application's name, and collects up to
    // the next 1001. The pointers lead into the caller's list and are valid only until it is
    // released. Without the group the result is empty and *appItem null; a null list is allowed.
    std::vector<resbuf*> items;
    resbuf* rb = list;
    while (rb && rb->restype != -3) rb = rb->rbnext;
    for (; rb; rb = rb->rbnext)
        if (rb->restype == 1001 && equalNoCase(textOf(rb), kWall3dOptionsApp)) break;
    if (appItem) *appItem = rb;
    if (!rb) return items;
    for (resbuf* it = rb->rbnext; it && it->restype != 1001; it = it->rbnext) items.push_back(it);
    return items;
}

resbuf* entityWithOptions(const ads_name ent)
{
    // Asks for this one application's xdata only. The caller has to release the list.
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>(kWall3dOptionsApp);
    return gcdbEntGetX(ent, &apps);
}

// One value over the faces of the set: none seen, all equal, or different.
template <class T>
struct Agreement {
    // Moves only from kNone to kEqual to kDifferent. Seeing 3.0, 3.0 and 2.5 ends in kDifferent,
    // while `value` keeps the first one, 3.0. Numbers are compared exactly.
    enum State { kNone, kEqual, kDifferent } state = kNone;
    T value{};
    void see(T v)
    {
        if (state == kNone) {
            state = kEqual;
            value = v;
        } else if (state == kEqual && !(value == v)) {
            state = kDifferent;
        }
    }
};

std::string formatValue(double v)
{
    // Starts empty, so a failed conversion leaves an empty text.
    char buf[64] = "";
    gcdbRToS(v, 2, -1, buf, sizeof buf);
    return buf;
}

// The text as exactly one number (blanks around it allowed).
bool readOneNumber(const std::string& text, double& v)
{
    // scanCReal leaves i behind the number, and the rest must be blank: "3.0 " passes, "3.0 m"
    // does not. In the second case v has already been set, so callers must go by the result.
    size_t i = 0;
    if (!scanCReal(text, i, v)) return false;
    return isBlankText(std::string_view(text).substr(i));
}

// A value the user gave, or the face's own one (the dialog showed "DIVERSI").
struct Given {
    bool given = false;
    double value = 0.0;
};

resbuf* newReal(double v)
{
    // Not linked to anything yet; once put into an entity list it is released with that list.
    resbuf* rb = odutNewRb(1040);
    rb->resval.rreal = v;
    return rb;
}

resbuf* newShort(int v)
{
    resbuf* rb = odutNewRb(1070);
    rb->resval.rint = static_cast<int16_t>(v);
    return rb;
}

resbuf* lastOf(resbuf* rb)
{
    while (rb && rb->rbnext) rb = rb->rbnext;
    return rb;
}

} // namespace

bool isDDMuroWallFace(const std::string& entityType, const std::string& layer,
                      const std::vector<std::string>& wallLayers, bool storeyLayers)
{
    if (!equalNoCase(entityType, "LINE") && !equalNoCase(entityType, "ARC")) return false;
    std::string name = layer;
    // With storey layers the part from the first '$' on is dropped and the wall layer gets the
    // EDFX prefix: "EDFXMURI$2" matches the list entry "MURI". Otherwise the whole name is
    // compared.
    if (storeyLayers) {
        if (auto d = name.find('$'); d != std::string::npos) name.resize(d);
    }
    if (name.size() > 259) return false;
    for (const std::string& w : wallLayers)
        if (equalNoCase(name, storeyLayers ? "EDFX" + w : w)) return true;
    return false;
}

CDlgDDMuro::CDlgDDMuro() : CDialog(kIddDDMuro)
{
    bindCommand(kIdApply, [this] { applyToSelection(); });
    bindCommand(kIdPerimeter, [this] { selectPerimeter(); });
    bindCommand(kIdClose, [this] { close(); });
    bindCommand(kIdFromStorey, [this] { onFromStoreyClicked(); });
    bindControl(EN_CHANGE, kIdHeight, [this] { onHeightChanged(); });
    // A click on picture i chooses value i, as its radio button would.
    for (int i = 0; i < 4; ++i)
        bindControl(STN_CLICKED, kEdgePictures[i], [this, i] {
            // Reads all fields first; otherwise writing them back below would undo text typed
            // since the last exchange.
            UpdateData(TRUE);
            edgeVisibility = i;
            UpdateData(FALSE);
        });
    // The host asks whether the dialog keeps the focus while it is open: it does.
    bindMessage(0x7101, [](WPARAM, LPARAM) -> LRESULT { return TRUE; });
}

CDlgDDMuro::~CDlgDDMuro()
{
    freeSelection();
    if (gDlgDDMuro == this) gDlgDDMuro = nullptr;
}

void CDlgDDMuro::freeSelection()
{
    // The name is zeroed after freeing, so close() and then the destructor can both call this.
    if (hasSet(selection)) gcedSSFree(selection);
    selection[0] = selection[1] = 0;
}

// Needs wallLayers and storeyLayers to be set, as the answer depends on them.
bool CDlgDDMuro::isWallFaceEntity(const ads_name entity) const
{
    resbuf* list = gcdbEntGet(entity);
    if (!list) return false;
    std::string type, layer;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == 0) type = textOf(rb);
        if (rb->restype == 8) layer = textOf(rb);
    }
    // Type and layer were copied into strings, so the list can go before they are used.
    odutRelRb(list);
    return isDDMuroWallFace(type, layer, wallLayers, storeyLayers);
}

// Takes over the set: non-wall entities are removed from it and the dialog frees it later. It must
// not be the dialog's own `selection`, which is freed and zeroed first. An empty name just leaves
// the dialog without faces.
void CDlgDDMuro::takeSelection(const ads_name set)
{
    freeSelection();
    if (!hasSet(set)) return;
    // The count is read again after every removal.
    int32_t n = 0;
    // The index moves on only when a face is kept. If the entity at 1 is removed, the one that was
    // at 2 is now at 1 and must still be tested.
    for (int32_t i = 0; gcedSSLength(set, &n) == RTNORM && i < n;) {
        ads_name e;
        if (gcedSSName(set, i, e) != RTNORM) break;
        if (isWallFaceEntity(e))
            ++i;
        else
            gcedSSDel(e, set);
    }
    selection[0] = set[0];
    selection[1] = set[1];
}

// The numbers are exchanged as plain text, so that a field can also be empty or hold the "DIVERSI"
// mark; applyToSelection does the parsing.
void CDlgDDMuro::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdBase, baseText);
    DDX_Text(dx, kIdTaper, taperText);
    DDX_Text(dx, kIdHeight, heightText);
    DDX_Radio(dx, kIdEdgesBoth, edgeVisibility);
    DDX_Check(dx, kIdKeepHeight, keepHeight);
    DDX_Check(dx, kIdFromStorey, fromStorey);
}

BOOL CDlgDDMuro::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

// Sets the defaults first and then overrides them with what the faces hold. An empty height with
// the storey box checked stands for the storey's own height.
void CDlgDDMuro::refreshFromSelection()
{
    taperText = baseText = "0.0";
    heightText.clear();
    edgeVisibility = 0;
    keepHeight = 0;
    fromStorey = 1;
    int32_t n = 0;
    if (!hasSet(selection) || gcedSSLength(selection, &n) != RTNORM || n == 0) return;
    Agreement<double> height, base, taper;
    Agreement<int> edges, keep;
    {
        DocumentLock lock;
        for (int32_t i = 0; i < n; ++i) {
            ads_name e;
            if (gcedSSName(selection, i, e) != RTNORM) continue;
            resbuf* list = entityWithOptions(e);
            std::vector<resbuf*> items = optionItems(list);
            // Height is the first real; base, edges and keep-height follow it.
            size_t h = 0;
            while (h < items.size() && items[h]->restype != 1040) ++h;
            // A face without the group adds nothing here, so the fields follow the faces that have
            // one.
            if (h < items.size()) {
                height.see(items[h]->resval.rreal);
                if (h + 1 < items.size()) base.see(items[h + 1]->resval.rreal);
                if (h + 2 < items.size()) edges.see(items[h + 2]->resval.rint);
                if (h + 3 < items.size()) keep.see(static_cast<int>(items[h + 3]->resval.rreal));
                // The taper is looked up at index 5 of the group, not relative to the height; a
                // group without it counts as 0.0.
                taper.see(items.size() > 5 && items[5]->restype == 1040 ? items[5]->resval.rreal : 0.0);
            }
            odutRelRb(list);
        }
    }
    // When no face gave a value, the text keeps the default set above.
    auto text = [](const Agreement<double>& a, std::string& out) {
        if (a.state == Agreement<double>::kDifferent)
            out = kDDMuroDifferent;
        else if (a.state == Agreement<double>::kEqual)
            out = formatValue(a.value);
    };
    text(base, baseText);
    text(taper, taperText);
    // A stored height of 0 means the storey's height, so it leaves the field empty and the box
    // checked. Differing heights uncheck the box, which keeps applyToSelection from setting them
    // all to 0.
    if (height.state == Agreement<double>::kDifferent) {
        heightText = kDDMuroDifferent;
        fromStorey = 0;
    } else if (height.state == Agreement<double>::kEqual && height.value != 0.0) {
        heightText = formatValue(height.value);
        fromStorey = 0;
    }
    // -1 selects no radio button, and 2 below is the undetermined state of the check box.
    // applyToSelection treats both as not given.
    if (edges.state == Agreement<int>::kDifferent)
        edgeVisibility = -1;
    else if (edges.state == Agreement<int>::kEqual)
        edgeVisibility = edges.value;
    if (keep.state == Agreement<int>::kDifferent)
        keepHeight = 2;
    else if (keep.state == Agreement<int>::kEqual)
        keepHeight = keep.value != 0 ? 1 : 0;
    if (m_hWnd) UpdateData(FALSE);
}

void CDlgDDMuro::onFromStoreyClicked()
{
    UpdateData(TRUE);
    // Checking the box empties the height; unchecking it leaves the text alone.
    if (fromStorey) heightText.clear();
    UpdateData(FALSE);
}

void CDlgDDMuro::onHeightChanged()
{
    std::string t;
    // Works on the controls directly, so the text being typed is not written back. The members
    // catch up at the next UpdateData(TRUE).
    GetDlgItemText(kIdHeight, t);
    CheckDlgButton(kIdFromStorey, isBlankText(t) ? 1 : 0);
}

// Parses every field before touching an entity, so a bad text stops the whole action with nothing
// changed. Each face then has its group edited in place, or gets a new one.
void CDlgDDMuro::applyToSelection()
{
    if (!UpdateData(TRUE)) return;
    Given height, base, taper, edges, keep;
    if (fromStorey) {
        height = {true, 0.0};
    } else if (!equalNoCase(heightText, kDDMuroDifferent)) {
        // A typed 0 is refused because a stored 0 means the storey's height, which has its own
        // check box.
        if (!readOneNumber(heightText, height.value) || height.value == 0.0) {
            AfxMessageBox(kDDMuroBadHeight);
            return;
        }
        height.given = true;
    }
    if (!equalNoCase(taperText, kDDMuroDifferent)) {
        if (!readOneNumber(taperText, taper.value)) {
            AfxMessageBox(kDDMuroBadTaper);
            return;
        }
        taper.given = true;
    }
    if (!equalNoCase(baseText, kDDMuroDifferent)) {
        if (!readOneNumber(baseText, base.value)) {
            AfxMessageBox(kDDMuroBadBase);
            return;
        }
        base.given = true;
    }
    // Values outside these ranges mean the faces differ and the user chose nothing, so each face
    // keeps its own.
    if (edgeVisibility >= 0 && edgeVisibility <= 3) edges = {true, static_cast<double>(edgeVisibility)};
    if (keepHeight == 0 || keepHeight == 1) keep = {true, static_cast<double>(keepHeight)};
    int32_t n = 0;
    if (!hasSet(selection) || gcedSSLength(selection, &n) != RTNORM || n == 0) return;

    DocumentLock lock;
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(selection, i, e) != RTNORM) continue;
        resbuf* list = entityWithOptions(e);
        if (!list) continue;
        resbuf* app = nullptr;
        // `app` tells a face with an empty group, which is filled up, from a face with no group at
        // all.
        std::vector<resbuf*> items = optionItems(list, &app);
        if (app) {
            // A group cut short gets its missing items first, as the readers default them.
            static const short kKinds[5] = {1040, 1040, 1070, 1040, 1070};
            // Each new item goes right behind the last one, or behind the 1001 item when the group
            // is empty, so whatever follows stays linked. A group with only height and base gets a
            // 1070, a 1040 and a 1070.
            for (size_t k = items.size(); k < 5; ++k) {
                resbuf* at = items.empty() ? app : items.back();
                resbuf* rb = kKinds[k] == 1040 ? newReal(0.0) : newShort(0);
                rb->rbnext = at->rbnext;
                at->rbnext = rb;
                items.push_back(rb);
            }
            // In place: the given values only; item 5 is never touched.
            auto setReal = [&](size_t k, const Given& g) {
                // An item of another type at that place is left as it is.
                if (g.given && k < items.size() && items[k]->restype == 1040) items[k]->resval.rreal = g.value;
            };
            setReal(0, height);
            setReal(1, base);
            // Edge visibility is a 16-bit integer item, so it cannot go through setReal.
            if (edges.given && items.size() > 2 && items[2]->restype == 1070)
                items[2]->resval.rint = static_cast<int16_t>(edges.value);
            setReal(3, keep);
            // The taper is the sixth item, at index 5. If no real stands there, one is put in
            // behind items[4], which exists because of the filling above.
            if (taper.given) {
                if (items.size() > 5 && items[5]->restype == 1040) {
                    items[5]->resval.rreal = taper.value;
                } else {
                    resbuf* t = newReal(taper.value);
                    t->rbnext = items[4]->rbnext;
                    items[4]->rbnext = t;
                }
            }
        } else {
            // A face without the group reads as the storey's height, no base, the storey's edge
            // visibility, no keep-height and no taper: what the dialog showed as "DIVERSI"
            // stays so.
            double level = 0.0;
            getEntityFloorLevel(e, level, nullptr, false);
            // Used only when the dialog gives no edge value.
            const int ownEdges = getStoreyMarcapianoAtLevel(level);
            resbuf* head = odutBuildList(1001, kWall3dOptionsApp, RTNONE);
            resbuf* tail = head;
            auto add = [&](resbuf* rb) {
                tail->rbnext = rb;
                tail = rb;
            };
            // Same order as refreshFromSelection reads: height, base, edges, keep-height, a short
            // left at 0, taper.
            add(newReal(height.given ? height.value : 0.0));
            add(newReal(base.given ? base.value : 0.0));
            add(newShort(edges.given ? static_cast<int>(edges.value) : ownEdges));
            add(newReal(keep.given ? keep.value : 0.0));
            add(newShort(0));
            add(newReal(taper.given ? taper.value : 0.0));
            // Found before the new items are attached, so it is the true end of the entity list.
            resbuf* end = lastOf(list);
            bool hasXdata = false;
            for (const resbuf* rb = list; rb; rb = rb->rbnext) hasXdata = hasXdata || rb->restype == -3;
            // Xdata must follow a -3 mark, so one is put in front when the list has none.
            if (!hasXdata) {
                resbuf* mark = odutNewRb(-3);
                mark->rbnext = head;
                head = mark;
            }
            end->rbnext = head;
        }
        gcdbEntMod(list);
        // Also releases the items linked in above.
        odutRelRb(list);
    }
}

// Lets the user pick one wall face, builds the wall graph of its level and traces the contour from
// there. A closed contour adds its faces to the selection; an open one is only highlighted.
void CDlgDDMuro::selectPerimeter()
{
    ads_name picked = {0, 0};
    double level = 0.0;
    {
        DocumentLock lock;
        for (;;) {
            GeomPoint pt{0, 0, 0};
            const int rc = gcedEntSel(kDDMuroPerimeterPrompt, picked, pt.data());
            // Any result other than a picked entity ends the command with the selection unchanged.
            if (rc != RTNORM) return;
            // Both calls write the level of the accepted face into `level`, which the graph
            // settings below use.
            if (checkWallEntity(picked, "LINE", false, level, false, false) ||
                checkWallEntity(picked, "ARC", false, level, false, false))
                break;
            gcutPrintf("%s", kDDMuroNotAWallFace);
        }
    }
    DocumentLock lock;
    CFACCIATE graph;
    graph.floorLevel = level;
    graph.storeyHeight = getStoreyHeightAtLevel(level);
    graph.marcapiano = getStoreyMarcapianoAtLevel(level);
    graph.joinTolerance = wallJoinTolerance();
    graph.buildFromWallLines(false, false);
    graph.insertPilastroOutlines();
    Facciata* facade = graph.findFacadeOfEntity(picked);
    // The picked entity may pass the wall check and still belong to no facade of the graph.
    if (!facade) {
        gcutPrintf("%s", kDDMuroNotAWallFace);
        return;
    }
    double correction = 0.0;
    bool closed = false;
    VertexNode* contour = graph.traceContourFromFacade(facade, correction, 0, false, -1, &closed);
    if (closed && graph.holding) {
        // An existing set is extended, not replaced. All faces are added before it becomes the
        // pick-first set, because the dialog's own set may be exchanged from then on.
        if (!hasSet(selection)) makeSelectionSet({}, selection);
        for (Facciata* f = graph.holding; f; f = f->next) {
            for (FacciataSegment* s = f->faces; s; s = s->next) gcedSSAdd(s->entity, selection, nullptr);
            for (FacciataArc* a = f->arcs; a; a = a->next) gcedSSAdd(a->entity, selection, nullptr);
        }
        // The reactor hands the dialog the new pick-first set and refreshes it.
        gcedSSSetFirst(selection, nullptr);
    } else {
        drawContourHighlight(contour, 1, true);
    }
    // The contour is freed on both paths; the return above comes before it exists.
    freeVertexList(contour);
}

// The base version would only end a modal dialog and leave this window undestroyed.
void CDlgDDMuro::OnCancel() { close(); }

// Destroying the window leads to PostNcDestroy and `delete this`, so no member may be used after
// that call.
void CDlgDDMuro::close()
{
    freeSelection();
    DestroyWindow();
}

void CDlgDDMuro::PostNcDestroy()
{
    if (gDlgDDMuro == this) gDlgDDMuro = nullptr;
    // Requires the dialog to come from `new`, as in cmdDDMURO.
    delete this;
}

void cmdDDMURO()
{
    if (gDlgDDMuro) {
        gcutPrintf("%s", kDDMuroSecondDialog);
        return;
    }
    // Xdata can be written only for a registered application name. The record found is needed just
    // as proof and is released at once.
    if (resbuf* rec = gcdbTblSearch("APPID", kWall3dOptionsApp, 0))
        odutRelRb(rec);
    else
        gcdbRegApp(kWall3dOptionsApp);
    ads_name picks;
    if (takePickfirstSet(picks) != RTNORM) return;
    CResourceScope scope(wallsResourceModule());
    auto* dlg = new CDlgDDMuro;
    gDlgDDMuro = dlg;
    // The layer rules must be in place before takeSelection, which filters by them. They are read
    // once here and also serve for later selections.
    dlg->storeyLayers = !storeyLayersOff();
    dlg->wallLayers = currentWallLayerList();
    dlg->takeSelection(picks);
    if (!dlg->Create(kIddDDMuro)) {
        gDlgDDMuro = nullptr;
        // The dialog already owns the picked set, and its destructor frees it.
        delete dlg;
        return;
    }
    dlg->ShowWindow(SW_SHOW);
    // Comes after Create, because only then are there controls to fill.
    dlg->refreshFromSelection();
}

void closeDDMuroDialog()
{
    if (gDlgDDMuro) gDlgDDMuro->close();
}

void ddmuroPickfirstModified()
{
    if (!gDlgDDMuro) return;
    ads_name picks;
    // No pick-first set: the dialog keeps the faces it has.
    if (takePickfirstSet(picks) != RTNORM || !hasSet(picks)) return;
    // Replaces the old faces, and the refresh overwrites field entries not yet applied.
    gDlgDDMuro->takeSelection(picks);
    gDlgDDMuro->refreshFromSelection();
}
