/*
 * Ties roof elements and 3-D stairs to wall LINEs as height limits and turns those ties into
 * planes for the wall geometry. The ties are extended data on each LINE, under one application
 * name for the upper limit and another for the lower. The dialog's buttons select lines and then
 * write, remove or show that data through the free functions here. Its lasting state is the list
 * of highlighted handles, cleared before each new operation. The plane functions start from wall
 * segments that already hold the limits and handles: planes are collected into one list, which
 * then serves to pick a plane or to split a segment.
 */
#include "roofs/wall_limits.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>

#include "common/entutil.h"
#include "common/polygon.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"
#include "roofs/falda.h"
#include "roofs/falda_xdata.h"
#include "walls/facade/plane_profile.h"

CDlgDDFMuro* gDlgDDFMuro = nullptr;

namespace {

constexpr UINT kKeepFocus = 0x7101;

// One number and nothing else.
bool readNumber(const std::string& text, double& value)
{
    const char* s = text.c_str();
    char* end = nullptr;
    value = std::strtod(s, &end);
    // strtod leaves `end` at the start when it converts nothing. Without this test an empty field
    // would pass as the number 0.
    if (end == s) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Blanks may follow the number, other text may not: "2.5 " gives 2.5 and "2.5m" is refused.
    // strtod also accepts "inf" and "nan", which isfinite turns away. `value` is overwritten even
    // when the result is false.
    return *end == '\0' && std::isfinite(value);
}

// Six decimals, then the trailing zeros are cut down to one after the point: 2.5 goes from
// "2.500000" to "2.5", and 3 ends as "3.0".
std::string numberText(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", v);
    std::string s = b;
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

// The handle must resolve and the entity must still give its data list; a handle that resolves is
// not enough by itself. On true, `e` names the entity.
bool entityExists(const std::string& handle, ads_name e)
{
    if (gcdbHandEnt(handle.c_str(), e) != RTNORM) return false;
    OdRbList l(gcdbEntGet(e));
    return static_cast<bool>(l);
}

// The items of `app` after its 1001: the group ends at the first item of another kind.
bool isGroupItem(const resbuf* rb) { return rb->restype == 1000 || rb->restype == 1040 || rb->restype == 1070; }

// Write lock on the current document for the life of the object. The dialog is modeless, so its
// buttons run outside a command and must take the lock themselves before they change the drawing.
class DocumentLock {
public:
    DocumentLock() : doc_(gcDocManager ? gcDocManager->curDocument() : nullptr)
    {
        // With no manager, no document or a refused lock, `locked_` stays false and the destructor
        // unlocks nothing. `doc_` is kept so that the unlock goes to the document that was locked,
        // even if another one is current by then.
        locked_ = doc_ && gcDocManager->lockDocument(doc_, GcAp::kWrite) == 0;
    }
    ~DocumentLock()
    {
        if (locked_) gcDocManager->unlockDocument(doc_);
    }

private:
    GcApDocument* doc_;
    bool locked_ = false;
};

} // namespace

bool selectWallLinesForLimits(std::vector<OdDbObjectId>& lines, bool associate)
{
    std::vector<OdDbObjectId> ids;
    const char* prompt = associate ? "Selezionare le linee dei muri alle quali associare falde e scale:"
                                   : "Selezionare le linee dei muri dalle quali staccare falde e scale:";
    if (selectObjects(ids, prompt, "Selezionare gli oggetti che verranno rimossi dal set di selezione:") != RTNORM)
        return false;
    // Cleared only once the selection has succeeded: after a cancel the caller's vector still
    // holds what it had.
    lines.clear();
    for (const OdDbObjectId& id : ids) {
        ads_name e;
        double level = 0;
        // Whatever is not a wall LINE is left out without a message, so the result can be shorter
        // than the selection.
        if (gcdbGetAdsName(e, id) == eOk && checkWallEntity(e, "LINE", false, level, false, false)) lines.push_back(id);
    }
    return true;
}

bool selectLimitElements(std::vector<std::string>& handles)
{
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids, "Selezionare elementi di copertura e scale da associare alle linee:",
                      "Selezionare gli oggetti che verranno rimossi dal set di selezione:") != RTNORM)
        return false;
    for (const OdDbObjectId& id : ids) {
        ads_name e;
        if (gcdbGetAdsName(e, id) != eOk) continue;
        bool counts = false;
        if (OdRbList x(getEntityXdata(e, kAppVFalda)); x) {
            // The flag word is the first 1070 of the roof data. The search stops at the next 1001,
            // so a 1070 of another application is not taken for it; an element without one is left
            // out.
            const resbuf* rb = findXdataApp(x.get(), kAppVFalda);
            for (rb = rb->rbnext; rb && rb->restype != 1001 && rb->restype != 1070; rb = rb->rbnext) {}
            counts = rb && rb->restype == 1070 && rb->resval.rint <= 15;
        } else {
            // Stair data is tried only when there is no roof data at all. A roof element refused
            // for its flag word gets no second chance here.
            OdRbList s(getEntityXdata(e, kAppInfoScaleSt3d));
            counts = static_cast<bool>(s);
        }
        if (!counts) continue;
        OdRbList l(gcdbEntGet(e));
        // Group 5 is the handle. It is what gets stored, because it survives saving and reopening
        // the drawing, while an ads_name holds for the session only.
        if (const resbuf* h = findResbufByCode(l.get(), 5)) handles.push_back(h->resval.rstring);
    }
    return true;
}

bool readLimitAssociation(const ads_name entity, const char* app, std::vector<std::string>& handles, double& height,
                          int& flag)
{
    OdRbList x(getEntityXdata(entity, app));
    const resbuf* rb = x ? findXdataApp(x.get(), app) : nullptr;
    if (!rb) return false;
    // The height and the flag are optional but have a fixed order. A missing one leaves the
    // caller's variable untouched, so callers set defaults first. Handles are appended to the
    // vector, not put in place of its content.
    rb = rb->rbnext;
    if (rb && rb->restype == 1040) {
        height = rb->resval.rreal;
        rb = rb->rbnext;
    }
    if (rb && rb->restype == 1070) {
        flag = rb->resval.rint;
        rb = rb->rbnext;
    }
    for (; rb && isGroupItem(rb); rb = rb->rbnext)
        if (rb->restype == 1000 && rb->resval.rstring) handles.push_back(rb->resval.rstring);
    return true;
}

void writeLimitAssociation(const std::vector<OdDbObjectId>& lines, const char* app, double height, int flag,
                           const std::vector<std::string>& handles)
{
    // An entity can carry data only under an application name that is registered in the drawing.
    gcdbRegApp(app);
    for (const OdDbObjectId& id : lines) {
        ads_name e;
        if (gcdbGetAdsName(e, id) != eOk) continue;
        OdRbList l(gcdbEntGet(e));
        if (!l) continue;
        // The entity list carries only the application given: the others stay as they are.
        l.append(odutBuildList(-3, 1001, app, 1040, height, 1070, static_cast<short>(flag), RTNONE));
        // These items follow the 1070 and so belong to the same group. A selection A, B, C is
        // stored as C, B, A. With no handles the record still goes in, with the height and the
        // flag alone.
        for (auto h = handles.rbegin(); h != handles.rend(); ++h) l.append(odutBuildList(1000, h->c_str(), RTNONE));
        gcdbEntMod(l.get());
    }
}

void removeLimitAssociation(const std::vector<OdDbObjectId>& lines, const char* app)
{
    for (const OdDbObjectId& id : lines) {
        ads_name e;
        if (gcdbGetAdsName(e, id) != eOk) continue;
        OdRbList x(getEntityXdata(e, app));
        if (!x) continue;
        OdRbList l(gcdbEntGet(e));
        l.append(odutBuildList(-3, 1001, app, RTNONE)); // the application alone: its data goes
        gcdbEntMod(l.get());
    }
}

bool highlightLimitElements(std::vector<std::string>& handles, bool on)
{
    bool all = true;
    for (const std::string& h : handles) {
        ads_name e;
        // A missing element does not end the loop: the others still change state, and the result
        // reports the gap.
        if (!entityExists(h, e)) {
            all = false;
            continue;
        }
        highlightEntity(e, on ? 0 : 1);
    }
    // Switching on keeps the handles, since the later switch-off needs them. Switching off empties
    // the vector and returns true even if some elements are gone.
    if (on) return all;
    handles.clear();
    return true;
}

FaldaPlane* collectAssociatedLimitPlanes(const FacciataSegment* segments, double baseHeight, bool& overlapFlag,
                                         double& constantHeight, bool upper)
{
    FaldaPlane* head = nullptr;
    // A handle on several lines of the wall gives one record: the same plane twice would change
    // no choice.
    std::set<std::string> seen;
    for (const FacciataSegment* s = segments; s; s = s->next) {
        const double h = upper ? s->upperLimit : s->lowerLimit;
        // Later segments overwrite earlier ones. An upper 0 stands for the storey height and is
        // passed over, while a lower 0 is a real height: 3.2, 0, 0 gives 3.2 as upper limits and 0
        // as lower ones.
        if (!upper || h != 0.0) constantHeight = h;
        const int flag = upper ? s->upperLimitFlag : s->lowerLimitFlag;
        // Three states: 0 is no choice and leaves the caller's value, a positive flag sets true
        // and a negative one false. The caller must therefore initialise `overlapFlag`.
        if (flag != 0) overlapFlag = flag > 0;
        for (const StringListNode* n = upper ? s->upperHandles : s->lowerHandles; n; n = n->next) {
            ads_name e;
            if (!seen.insert(n->text).second || gcdbHandEnt(n->text.c_str(), e) != RTNORM) continue;
            OdRbList x(getEntityXdata(e, kAppVFalda));
            // Both calls take the list so far and return its head. An entity without roof data is
            // handed on as a stair, with no further test here.
            if (x)
                head = pushLimitPlaneOfElement(head, e, baseHeight, !upper);
            else
                head = pushStairPlanes(head, e, true, baseHeight);
        }
    }
    return head;
}

const FaldaPlane* pickFaldaPlaneAtMidpoint(const FaldaPlane* planes, const GeomPoint& p, const GeomPoint& q,
                                           bool lowest, bool invert)
{
    const GeomPoint m = getMidpoint(p, q);
    const bool searchLowest = lowest != invert;
    const FaldaPlane* best = nullptr;
    // The search starts beyond any real height, so the first plane that qualifies is taken.
    double bestZ = searchLowest ? 3.4028234663852886e38 : -3.4028234663852886e38;
    for (const FaldaPlane* r = planes; r; r = r->next) {
        // Fewer than three vertices enclose nothing. A plane with `c` near 0 is vertical: it has
        // no single height over a point, and the division below would fail.
        if (countListNodes(r->outline) < 3 || std::fabs(r->c) < kGeomEpsilon) continue;
        if (!isPointInsideByInsertion(m, r->outline, 1)) continue;
        // The plane equation a*x + b*y + c*z + d = 0 solved for z. With a = 0, b = -1, c = 1, d =
        // -3 and a midpoint at y = 4 the height is 7.
        const double z = -(r->a * m[0] + r->b * m[1] + r->d) / r->c;
        if (searchLowest ? z < bestZ : z > bestZ) {
            bestZ = z;
            best = r;
        }
    }
    // Points into the caller's list, so it must not be used after that list is freed.
    return best;
}

VertexNode* splitSegmentAtFaldaEdges(const GeomPoint& p, const GeomPoint& q, const FaldaPlane* planes)
{
    // The crossings as the wall model finds them, from P to Q; the list runs from Q to P.
    const std::vector<double> ts = walls3d::splitSegmentAtFaldaEdges(p, q, planes);
    VertexNode* head = nullptr;
    // Each vertex goes in front of the last, which reverses the order: parameters 0, 0.4, 1 give a
    // list of 1, 0.4, 0. The z is interpolated too, so a vertex lies on P-Q and not on the roof
    // plane.
    for (double t : ts) {
        VertexNode* v = newVertexNode(p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]), p[2] + t * (q[2] - p[2]),
                                      kFaldaEdgeVisible, nullptr, 0, 0);
        v->next = head;
        head = v;
    }
    return head;
}

int dropMissingLimitElements(const ads_name line, const char* app)
{
    std::vector<std::string> handles, kept;
    double height = 0;
    int flag = 0;
    if (!readLimitAssociation(line, app, handles, height, flag)) return 0;
    for (const std::string& h : handles) {
        ads_name e;
        if (entityExists(h, e)) kept.push_back(h);
    }
    const int dropped = static_cast<int>(handles.size() - kept.size());
    // With nothing to drop the line is not modified.
    if (dropped == 0) return 0;
    OdDbObjectId id;
    if (gcdbGetObjectId(id, line) != eOk) return 0;
    // Stored newest first: written back in reverse, the list goes in as it was read.
    std::vector<std::string> selectionOrder(kept.rbegin(), kept.rend());
    // Stored C, B, A with B missing leaves C, A; reversed to A, C it is stored as C, A again. The
    // height and the flag go back as read, and the record stays even when no handle is left.
    writeLimitAssociation({id}, app, height, flag, selectionOrder);
    return dropped;
}

CDlgDDFMuro::CDlgDDFMuro()
{
    bindCommand(kIdcDDFMuroUpperAssociate, [this] { associate(true); });
    bindCommand(kIdcDDFMuroLowerAssociate, [this] { associate(false); });
    bindCommand(kIdcDDFMuroUpperDetach, [this] { detachAll(true); });
    bindCommand(kIdcDDFMuroLowerDetach, [this] { detachAll(false); });
    bindCommand(kIdcDDFMuroUpperShow, [this] { showAssociated(true); });
    bindCommand(kIdcDDFMuroLowerShow, [this] { showAssociated(false); });
    bindCommand(kIdcDDFMuroClose, [this] { OnCancel(); });
    // The box and the upper height follow each other. Ticking empties the field, and the EN_CHANGE
    // handler below ticks the box for an empty field and unticks it otherwise. That handler also
    // runs when code sets the text, so code that sets both must make them agree.
    bindCommand(kIdcDDFMuroFromStorey, [this] {
        if (IsDlgButtonChecked(kIdcDDFMuroFromStorey)) SetDlgItemText(kIdcDDFMuroUpperHeight, "");
    });
    bindControl(EN_CHANGE, kIdcDDFMuroUpperHeight, [this] {
        std::string t;
        GetDlgItemText(kIdcDDFMuroUpperHeight, t);
        CheckDlgButton(kIdcDDFMuroFromStorey, t.empty() ? BST_CHECKED : BST_UNCHECKED);
    });
    bindMessage(kKeepFocus, [](WPARAM, LPARAM) -> LRESULT { return TRUE; });
}

BOOL CDlgDDFMuro::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kIdcDDFMuroUpperHeight, "");
    CheckDlgButton(kIdcDDFMuroFromStorey, BST_CHECKED);
    SetDlgItemText(kIdcDDFMuroLowerHeight, "0.0");
    CheckDlgButton(kIdcDDFMuroUpperOverlap, BST_UNCHECKED);
    CheckDlgButton(kIdcDDFMuroLowerOverlap, BST_UNCHECKED);
    return TRUE;
}

void CDlgDDFMuro::clearHighlight() { highlightLimitElements(highlighted, false); }

void CDlgDDFMuro::OnCancel()
{
    clearHighlight();
    // DestroyWindow leads to PostNcDestroy, which deletes the object: no member may be touched
    // after this line, and the highlight has to go before it.
    DestroyWindow();
}

void CDlgDDFMuro::PostNcDestroy()
{
    // Cleared before the delete so that the command can open a new dialog. The object was made
    // with `new` in cmdDDFMURO and owns itself from then on.
    if (gDlgDDFMuro == this) gDlgDDFMuro = nullptr;
    delete this;
}

void CDlgDDFMuro::associate(bool upper)
{
    double height = 0.0;
    std::string text;
    GetDlgItemText(upper ? kIdcDDFMuroUpperHeight : kIdcDDFMuroLowerHeight, text);
    const bool fromStorey = upper && IsDlgButtonChecked(kIdcDDFMuroFromStorey);
    // A typed upper 0 is refused because a stored 0 means the storey height; a lower 0 is an
    // ordinary value. An unticked box with an empty field fails here too.
    if (!fromStorey && (!readNumber(text, height) || (upper && height == 0.0))) {
        AfxMessageBox("Valore non ammesso per Quota costante", MB_OK | MB_ICONERROR);
        return;
    }
    if (fromStorey) height = 0.0;
    const int flag = IsDlgButtonChecked(upper ? kIdcDDFMuroUpperOverlap : kIdcDDFMuroLowerOverlap) ? 1 : 0;
    clearHighlight();
    DocumentLock lock;
    std::vector<OdDbObjectId> lines;
    std::vector<std::string> handles;
    // Nothing is written unless both selections succeed. An empty set of elements is no cancel:
    // the lines then carry just the height and the flag.
    if (selectWallLinesForLimits(lines, true) && selectLimitElements(handles))
        writeLimitAssociation(lines, upper ? kAppAssocFaldeSup : kAppAssocFaldeInf, height, flag, handles);
}

void CDlgDDFMuro::detachAll(bool upper)
{
    clearHighlight();
    {
        DocumentLock lock;
        std::vector<OdDbObjectId> lines;
        // A cancel also leaves the dialog's controls as they were.
        if (!selectWallLinesForLimits(lines, false)) return;
        removeLimitAssociation(lines, upper ? kAppAssocFaldeSup : kAppAssocFaldeInf);
    }
    if (upper) {
        SetDlgItemText(kIdcDDFMuroUpperHeight, "");
        CheckDlgButton(kIdcDDFMuroUpperOverlap, BST_UNCHECKED);
        CheckDlgButton(kIdcDDFMuroFromStorey, BST_CHECKED);
    } else {
        SetDlgItemText(kIdcDDFMuroLowerHeight, "0.0");
        CheckDlgButton(kIdcDDFMuroLowerOverlap, BST_UNCHECKED);
    }
}

void CDlgDDFMuro::showAssociated(bool upper)
{
    // Empties `highlighted` as well, which matters because readLimitAssociation appends to it.
    clearHighlight();
    DocumentLock lock;
    ads_name line;
    for (;;) {
        double pt[3];
        const int st = gcedEntSel("\nSelezionare una linea di cui visualizzare le associazioni:", line, pt);
        double level = 0;
        if (st == RTNORM && checkWallEntity(line, "LINE", false, level, false, false)) break;
        if (st == RTCAN) return;
        if (st != RTNORM) {
            resbuf rb{};
            // ERRNO 7 is a pick that hit nothing, and the prompt comes again. Another error, or an
            // ERRNO that cannot be read, ends the command.
            if (gcedGetVar("ERRNO", &rb) != RTNORM || rb.restype != RTSHORT || rb.resval.rint != 7) return;
        }
        gcutPrintf("\nL'entità selezionata non è ne una linea ne un arco di un muro");
    }
    const char* app = upper ? kAppAssocFaldeSup : kAppAssocFaldeInf;
    // Reset before reading, so that a line without data does not show the previous line's choice.
    CheckDlgButton(upper ? kIdcDDFMuroUpperOverlap : kIdcDDFMuroLowerOverlap, BST_UNCHECKED);
    if (upper) {
        SetDlgItemText(kIdcDDFMuroUpperHeight, "");
        CheckDlgButton(kIdcDDFMuroFromStorey, BST_CHECKED);
    }
    double height = 0;
    int flag = 0;
    if (!readLimitAssociation(line, app, highlighted, height, flag)) {
        AfxMessageBox("La linea selezionata non ha dati associati!", MB_OK | MB_ICONINFORMATION);
        return;
    }
    CheckDlgButton(upper ? kIdcDDFMuroUpperOverlap : kIdcDDFMuroLowerOverlap, flag ? BST_CHECKED : BST_UNCHECKED);
    if (!highlightLimitElements(highlighted, true)) {
        // Handles of erased elements would stay until the next association: drop them now.
        dropMissingLimitElements(line, app);
        AfxMessageBox("Una o più falda o scala associate alla linea sono state cancellate!", MB_OK | MB_ICONWARNING);
    }
    if (upper) {
        // The reverse of what associate stores: 0 comes back as an empty field with the box
        // ticked.
        SetDlgItemText(kIdcDDFMuroUpperHeight, height == 0.0 ? "" : numberText(height));
        CheckDlgButton(kIdcDDFMuroFromStorey, height == 0.0 ? BST_CHECKED : BST_UNCHECKED);
    } else {
        SetDlgItemText(kIdcDDFMuroLowerHeight, numberText(height));
    }
}

void closeDDFMuroDialog()
{
    // Goes through OnCancel so that the highlight is removed as well.
    if (gDlgDDFMuro) gDlgDDFMuro->OnCancel();
}

void cmdDDFMURO()
{
    if (gDlgDDFMuro) {
        gcutPrintf("\nComando già attivo");
        return;
    }
    CResourceScope scope(roofsResourceModule());
    auto* dlg = new CDlgDDFMuro();
    // Set before Create, so the pointer is valid while the dialog initialises. A failed Create
    // takes it back and deletes the object here.
    gDlgDDFMuro = dlg;
    if (!dlg->Create(kIddDDFMuro)) {
        gDlgDDFMuro = nullptr;
        delete dlg;
    }
}
