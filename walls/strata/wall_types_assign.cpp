/*
 * Records on the LINEs of walls which wall type they have and whether they are on the external
 * side, both in one xdata record per LINE written by writeWallTypeXdata. Both commands build their
 * lists of faces or facades first and show them through a preview entity that only borrows those
 * lists, so the preview has to go before the lists are freed or rearranged. cmdATTMURI then marks
 * facades from a pick, while cmdDEFMURI loops over dialog, assignment and a newly built level
 * until the user draws the strata or closes the dialog.
 */
#include "walls/strata/wall_types_assign.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/supportutil.h"
#include "common/textline.h"
#include "common/vertexlist.h"
#include "db/OdDbDatabase.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"
#include "resources/walls_dialogs.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_faces.h"
#include "walls/model/wall_model.h"
#include "walls/strata/wall_strata.h"

namespace {

constexpr int kIdcTypeList = 1078;
constexpr int kIdcPicture = 1374;
constexpr int kIdcAssign = 4;
constexpr int kIdcDraw = 1061;

constexpr const char* kPromptExternalSide =
    "\nSelezionare il lato esterno o [Elimina definizioni esterni/Perimetro esterno]:";
constexpr const char* kPromptPerimeter = "\nSelezionare il lato esterno del perimetro:";
constexpr const char* kMsgNotAWallLine = "\nOggetto selezionato non è una linea di muro sulla quota pavimento corrente";
constexpr const char* kGenericPicture = "GENMURO";

// The dialog's window placement, kept while the module is loaded.
WINDOWPLACEMENT gDefMuriPlacement;
// True until finish() has stored a placement; before that gDefMuriPlacement holds nothing that
// OnInitDialog could apply. Closing the dialog without Assign or Draw stores none.
bool gDefMuriFirstOpening = true;

void drawSegment(OdGiWorldDraw* wd, const GeomPoint& a, const GeomPoint& b)
{
    OdGePoint3d pts[2] = {OdGePoint3d(a[0], a[1], a[2]), OdGePoint3d(b[0], b[1], b[2])};
    wd->geometry().polyline(2, pts);
}

void drawModelFace(OdGiWorldDraw* wd, const WallModelFace* f)
{
    if (!f) return;
    wd->subEntityTraits().setColor(static_cast<int16_t>(f->colour));
    drawSegment(wd, f->start, f->end);
}

// One flagged segment is enough to make the whole facade external.
bool isExternal(const Facciata* f)
{
    for (const FacciataSegment* s = f->faces; s; s = s->next)
        if (s->externalSide) return true;
    return false;
}

// The item after the application's 1001 in an xdata list; null at the end of the list or of
// the application's items.
resbuf* itemAfter(resbuf* p) { return p && p->rbnext && p->rbnext->restype != 1001 ? p->rbnext : nullptr; }

// Links the item in front of whatever followed `at`, so the rest of the chain is kept, and returns
// it as the place for a further insertion.
resbuf* insertAfter(resbuf* at, resbuf* item)
{
    item->rbnext = at->rbnext;
    at->rbnext = item;
    return item;
}

resbuf* newText(const char* text)
{
    resbuf* r = odutNewRb(1000);
    odutSetRbString(r, text);
    return r;
}

resbuf* newShort(int v)
{
    resbuf* r = odutNewRb(1070);
    r->resval.rint = static_cast<int16_t>(v);
    return r;
}

// The wall-type colour of each wall-model face (of its first LINE), 7 when the library lacks it.
void colourFacesByWallType(WallModelLevel* level, const CListMuri& library)
{
    for (WallModelFace* f = level->faces; f; f = f->next) {
        auto t = f->segments ? library.findByName(f->segments->wallType) : library.end();
        f->colour = t != library.end() ? t->colour : 7;
    }
}

// Takes each level off the model before freeing it, so model.levels never points at a freed one.
// Pointers to a level held by the caller are no longer valid afterwards.
void freeModelLevels(C_WALLMODELDEFMURI& model)
{
    while (WallModelLevel* l = model.levels) {
        model.levels = l->next;
        l->next = nullptr;
        freeWallModelLevel(l);
    }
}

} // namespace

// ---- the preview entity ---------------------------------------------------------------------

EDFX_DEFINE_MODULE_CLASS(EDFX_MUROESTERNO, OdDbEntity)

EDFX_MUROESTERNO::~EDFX_MUROESTERNO() = default;

// Draws straight external facades in colour 8, then the faces in their own colours, both those
// still loose and those already in walls. Returning true tells the graphics system that no drawing
// per viewport is needed.
bool EDFX_MUROESTERNO::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return true;
    wd->subEntityTraits().setColor(8);
    for (const Facciata* f = facades; f; f = f->next)
        if (f->straight() && isExternal(f)) drawSegment(wd, f->first, f->second);
    for (const WallModelFace* f = faces; f; f = f->next) drawModelFace(wd, f);
    for (const MuroRec* w = walls; w; w = w->next) {
        drawModelFace(wd, w->faceA);
        drawModelFace(wd, w->faceB);
    }
    return true;
}

// On success the object is open for write and the caller has to close it; on any failure `out`
// stays null. An object of another class is closed again before returning, so that it is not left
// open.
int openMuroEsternoForWrite(const OdDbObjectId& id, EDFX_MUROESTERNO*& out)
{
    out = nullptr;
    if (id.isNull()) return eNullObjectId;
    try {
        OdDbObject* o = nullptr;
        OdResult r = odOpenObject(o, id, OdDb::kForWrite);
        if (r != eOk) return r;
        if (!EDFX_MUROESTERNO::desc() || !o->isKindOf(EDFX_MUROESTERNO::desc())) {
            o->close();
            return eNotThatKindOfClass;
        }
        out = static_cast<EDFX_MUROESTERNO*>(o);
        return eOk;
    } catch (const OdError& e) {
        return e.code();
    }
}

// Puts up a new preview in place of the one before. The entity keeps the three pointers as they
// are, without copying the lists, so these have to live until erase(). False means that the class
// is not registered or the entity could not be added, and id_ then stays null.
bool MuroEsternoPreview::show(const Facciata* facades, const WallModelFace* faces, const MuroRec* walls)
{
    erase();
    if (!EDFX_MUROESTERNO::desc()) return false;
    OdSmartPtr<EDFX_MUROESTERNO> e = EDFX_MUROESTERNO::createObject();
    e->facades = facades;
    e->faces = faces;
    e->walls = walls;
    OdDbObjectId id;
    if (appendToModelSpace(e.get(), &id) != eOk) return false;
    id_ = id;
    gcedRedraw(nullptr, 1);
    return true;
}

void MuroEsternoPreview::erase()
{
    if (id_.isNull()) return;
    EDFX_MUROESTERNO* e = nullptr;
    if (openMuroEsternoForWrite(id_, e) == eOk) {
        // The lists it points at go away with the command: nothing may draw them later.
        e->facades = nullptr;
        e->faces = nullptr;
        e->walls = nullptr;
        // Erasing only marks the object, which remains in the database, so clearing the pointers
        // first is what really cuts it off from the lists.
        e->erase();
        e->close();
    }
    // Forgotten even when the entity could not be opened, so a second call does nothing.
    id_ = OdDbObjectId();
}

// ---- the xdata of faces -----------------------------------------------------------------------

bool writeWallTypeXdata(const ads_name face, const char* wallType, int flag, bool create)
{
    OdRbList list(getEntityXdata(face, kWallTypeApp));
    if (!list) {
        if (!create) return true;
        // The entity's own list is fetched without xdata, so a new -3 group is hung on its end,
        // where xdata belongs.
        list.reset(gcdbEntGet(face));
        if (!list) return false;
        resbuf* last = list.get();
        while (last->rbnext) last = last->rbnext;
        last->rbnext = odutBuildList(-3, 1001, kWallTypeApp, 1000, wallType ? wallType : kGenericWallType, 1070,
                                     flag > 0 ? 1 : 0, RTNONE);
    } else {
        resbuf* app = findXdataApp(list.get(), kWallTypeApp);
        if (!app) return false;
        resbuf* name = itemAfter(app);
        if (wallType) {
            // An item that is missing is inserted in its place instead of building the record
            // anew, so other items of the application are kept.
            if (name && name->restype == 1000)
                odutSetRbString(name, wallType);
            else
                name = insertAfter(app, newText(wallType));
        }
        if (flag >= 0) {
            resbuf* at = name ? name : app;
            resbuf* item2 = itemAfter(at);
            if (item2 && item2->restype == 1070)
                item2->resval.rint = static_cast<int16_t>(flag);
            else
                insertAfter(at, newShort(flag));
        }
    }
    // gcdbEntMod accepts xdata only for a registered application, so this has to come before it.
    if (!ensureWallTypeAppRegistered()) return false;
    return gcdbEntMod(list.get()) == RTNORM;
}

void setExternalFlagOfFacade(const Facciata* facade, int flag)
{
    if (!facade) return;
    // Segments with a zero entity name have no LINE to write to. A record is created only when
    // setting the flag; clearing it on a LINE without one would add nothing.
    for (const FacciataSegment* s = facade->faces; s; s = s->next)
        if (s->entity[0] != 0 || s->entity[1] != 0) writeWallTypeXdata(s->entity, nullptr, flag, flag == 1);
}

bool assignWallTypeToSelectedLines(const std::string& wallType, double level)
{
    gcutPrintf("\nSelezionare le linee alle quali associare:%s", wallType.c_str());
    ads_name ss;
    if (gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != RTNORM) return false;
    std::vector<std::array<int64_t, 2>> lines;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        // Each LINE is checked starting from the storey's level, whatever the check did with `at`
        // for the one before.
        double at = level;
        if (checkWallEntity(e, "LINE", false, at, true, false)) lines.push_back({e[0], e[1]});
    });
    if (lines.empty()) return false;
    // Writing starts only when the selection has been gone through and freed. The result tells
    // that at least one LINE qualified, not that each write succeeded.
    for (const auto& l : lines) {
        ads_name e = {l[0], l[1]};
        writeWallTypeXdata(e, wallType.c_str(), -1, true);
    }
    return true;
}

// ---- the external side -----------------------------------------------------------------------

void pickExternalSide(CFACCIATE& graph)
{
    ads_name e{0, 0};
    double level = graph.floorLevel;
    std::string keyword;
    int r = pickWallFaceNearPoint("LINE", kPromptExternalSide, e, level, true, "Elimina Perimetro", nullptr, &keyword);
    if (r == 1) {
        setExternalFlagOfFacade(graph.findFacadeOfEntity(e), 1);
        return;
    }
    if (r == -1 && equalsNoCase(keyword, "Elimina")) {
        for (const Facciata* f = graph.facades; f; f = f->next) setExternalFlagOfFacade(f, 0);
        return;
    }
    if (r == -1 && equalsNoCase(keyword, "Perimetro")) {
        r = pickWallFaceNearPoint("LINE", kPromptPerimeter, e, level, true, nullptr, nullptr);
        if (r == 1) {
            Facciata* f = graph.findFacadeOfEntity(e);
            if (!f) return;
            double correction = 0.0;
            bool closed = false;
            VertexNode* contour = graph.traceContourFromFacade(f, correction, 0, false, -1.0, &closed);
            // The outline is highlighted even when it is open, so the user sees how far the
            // tracing got. The contour belongs to this function and is freed right after.
            drawContourHighlight(contour, closed ? 0 : 1, true);
            freeVertexList(contour);
            // An open outline has no outside: nothing is marked.
            if (closed)
                for (const Facciata* h = graph.holding; h; h = h->next) setExternalFlagOfFacade(h, 1);
            return;
        }
    }
    if (r == 0) gcutPrintf("%s", kMsgNotAWallLine);
}

void cmdATTMURI()
{
    CFACCIATE graph;
    graph.buildFromWallLines(true, false);
    // Declared after the graph: erased before the lists it draws are freed.
    MuroEsternoPreview preview;
    if (preview.show(graph.facades, nullptr, nullptr)) pickExternalSide(graph);
}

// ---- the dialog ---------------------------------------------------------------------------------

void CDefMuriListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int row = static_cast<int>(dis->itemID);
    const bool selected = dis->itemState & ODS_SELECTED;
    CRect r(dis->rcItem);
    dc->FillSolidRect(&r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&r);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    for (int c = 0; c < 3; ++c) {
        CRect cell;
        GetSubItemRect(row, c, LVIR_BOUNDS, cell);
        if (c == 1) {
            // The swatch's frame contrasts with the background colour 7 stands for.
            dc->FillSolidRect(&cell, gcedGetRGB(7) == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
            CRect inner(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
            // The cell's text is the colour index itself, such as 245, so the swatch needs no
            // lookup in the library.
            dc->FillSolidRect(&inner, gcedGetRGB(std::atoi(GetItemText(row, 1).c_str())));
            continue;
        }
        CRect text(cell.left + 2, cell.top, cell.right - 4, cell.bottom);
        dc->DrawText(GetItemText(row, c), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

CDlgDefMuri::CDlgDefMuri(const CListMuri& library, std::string preselect, CWnd* parent)
    : CDialog(kIddDefMuri, parent), wallTypeName(std::move(preselect)), wallTypes(library)
{
    bindNotify(LVN_ITEMCHANGED, kIdcTypeList, [this](NMHDR*, LRESULT*) { onSelectionChanged(); });
    bindCommand(kIdcAssign, [this] { finish(kAssign); });
    bindCommand(kIdcDraw, [this] { finish(kDraw); });
}

void CDlgDefMuri::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcTypeList, list);
}

// Row 0 is always the generic type, with the library's colour and priority or else 245 and 0; the
// library's own generic entry is skipped below so that it does not appear twice. rowTypes_ runs
// parallel to the rows and points into wallTypes, with null for row 0, so rows have to be appended
// to both together and never sorted in the list alone.
void CDlgDefMuri::fillRows()
{
    list.DeleteAllItems();
    rowTypes_.clear();
    auto addRow = [this](const std::string& name, const std::string& colour, const std::string& priority,
                         const CMuro* type) {
        const int row = list.InsertItem(list.GetItemCount(), name);
        list.SetItemText(row, 1, colour);
        list.SetItemText(row, 2, priority);
        rowTypes_.push_back(type);
    };
    auto generic = wallTypes.findByName(kGenericWallType);
    if (generic != wallTypes.end())
        addRow(kGenericWallType, std::to_string(generic->colour), std::to_string(generic->priority), nullptr);
    else
        addRow(kGenericWallType, "245", "0", nullptr);
    for (const CMuro& t : wallTypes)
        if (!equalsNoCase(t.name, kGenericWallType))
            addRow(t.name, std::to_string(t.colour), std::to_string(t.priority), &t);
    rowCount = list.GetItemCount();
}

std::string CDlgDefMuri::pictureOfRow(int row) const
{
    // Row 0, a row out of range and a row without a type all fall back to the generic picture.
    if (row <= 0 || row >= static_cast<int>(rowTypes_.size()) || !rowTypes_[static_cast<size_t>(row)])
        return kGenericPicture;
    return rowTypes_[static_cast<size_t>(row)]->storedFileName;
}

BOOL CDlgDefMuri::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!gDefMuriFirstOpening) SetWindowPlacement(&gDefMuriPlacement);
    list.InsertColumn(0, "Descrizione muro", LVCFMT_LEFT, 180);
    list.InsertColumn(1, "Colore", LVCFMT_LEFT, 30);
    list.InsertColumn(2, "Priorità", LVCFMT_LEFT, 20);
    fillRows();
    // A name that is not in the list leaves row 0 selected, and onSelectionChanged below then sets
    // wallTypeName to the generic type.
    int sel = 0;
    for (int i = 0; i < rowCount; ++i)
        if (list.GetItemText(i, 0) == wallTypeName) {
            sel = i;
            break;
        }
    list.SetItemState(sel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(sel, FALSE);
    onSelectionChanged();
    return TRUE;
}

void CDlgDefMuri::onSelectionChanged()
{
    CListCtrl::POSITION pos = list.GetFirstSelectedItemPosition();
    // The notification also comes when a row loses its selection. With nothing selected, the last
    // name and picture stay.
    if (!pos) return;
    const int row = list.GetNextSelectedItem(pos);
    wallTypeName = row == 0 ? std::string(kGenericWallType) : list.GetItemText(row, 0);
    // If no bitmap can be loaded, the picture shown before stays.
    if (HBITMAP bmp = loadObjectBitmap("", "IDB_", pictureOfRow(row)))
        if (auto* pic = static_cast<CStatic*>(GetDlgItem(kIdcPicture))) pic->SetBitmap(bmp);
}

void CDlgDefMuri::finish(int chosen)
{
    // Taken before EndDialog, while the window is still up. Closing the dialog by other means does
    // not come through here, so cmdDEFMURI keeps its action at kNone.
    GetWindowPlacement(&gDefMuriPlacement);
    gDefMuriFirstOpening = false;
    action = chosen;
    EndDialog(IDOK);
}

// ---- DEFMURI ------------------------------------------------------------------------------------

void cmdDEFMURI()
{
    C_WALLMODELDEFMURI model;
    model.readDrawingSettings();
    const double level = model.floorLevel;
    std::string name = kGenericWallType;
    for (;;) {
        WallModelLevel* lv = addFloorLevelWithFaces(model, level);
        if (!lv) return;
        // The preview reads the colours from the faces when it is drawn, so they have to be set
        // before it is shown.
        colourFacesByWallType(lv, model.wallTypes);
        MuroEsternoPreview preview;
        if (!preview.show(nullptr, lv->faces, lv->walls)) return;
        int action = CDlgDefMuri::kNone;
        {
            // Has to stay in force for the dialog's whole life, so that its resources are found in
            // the walls module.
            CResourceScope scope(wallsResourceModule());
            CDlgDefMuri dlg(model.wallTypes, name);
            if (dlg.DoModal() == IDOK) {
                name = dlg.wallTypeName;
                action = dlg.action;
            }
        }
        // Pairing moves the faces the preview draws into walls: it goes first.
        preview.erase();
        if (action == CDlgDefMuri::kAssign) {
            // The level was read before the assignment and would show the old types. Freeing it is
            // possible here because the preview no longer points at its faces; lv must not be used
            // after this.
            freeModelLevels(model);
            assignWallTypeToSelectedLines(name, level);
            continue;
        }
        if (action == CDlgDefMuri::kDraw) {
            model.pairFacesIntoWalls(level);
            drawWallModelStrata(model, *lv); // the strata drawing of the paired level
        }
        return;
    }
}
