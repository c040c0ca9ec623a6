/*
 * Gathers points to dimension from facades, openings, crossed lines or picks, and hands them on as
 * one ordered chain. The commands cmdQE, cmdQPUNTO and cmdQV fill a ChainRequest, make sure its
 * layer exists, collect points in their own way and end in drawChain. Dialogs and commands
 * exchange their choices through numbered setup items, which the commands read back after the
 * dialog has stored them. Walks along facades step from end to end through FacadeEnds, an index
 * taken from a CFACCIATE graph once its facades have been split.
 */
#include "drafting/dimension_chains.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "common/dimchain.h"
#include "common/entutil.h"
#include "common/layerutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/vertexinput.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/dimchain_draw.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "resources/drafting_dialogs.h"

namespace {

constexpr const char* kPromptDimensionLinePoint = "\nIndicare un punto sulla linea di quota:";
// Limit on sine and cosine, about 1.2e-7, below which cmdQV takes an angle as horizontal or
// vertical.
constexpr double kFloatSlack = 1.0 / 8388608.0; // 2^-23

// The points of a chain kept once each (points closer than the tolerance are one).
class PointSet {
public:
    void add(const GeomPoint& p)
    {
        // Two points count as one when all three rounded coordinates agree: with gTolerance 0.01
        // the cell is 0.04, and x = 0.03 and x = 0.05 both give 1. The floor of 1e-9 keeps the
        // division off zero.
        const double cell = std::max(gTolerance, 1e-9) * 4.0;
        const auto key = std::make_tuple(std::llround(p[0] / cell), std::llround(p[1] / cell), std::llround(p[2] / cell));
        // The first point of a cell stays and later ones are dropped, so points keeps the order of
        // insertion.
        if (seen_.insert(key).second) points.push_back(p);
    }
    std::vector<GeomPoint> points;

private:
    std::set<std::tuple<long long, long long, long long>> seen_;
};

// What a dialog's orientation choice turns into: the code, the kind passed to drawDimensionChain
// and the angle in radians. orientationOf sets the three together.
struct Orientation {
    int code = 1;
    const char* kind = "_VER";
    double angle = 0.0;
};

// 0 horizontal, 1 vertical, 2 aligned (the angle asked); false when the user cancels.
bool orientationOf(int code, Orientation& o)
{
    o.code = code;
    if (code == 0) {
        o.kind = "_HOR";
        o.angle = 0.0;
        return true;
    }
    if (code == 2) {
        o.kind = "_ALI";
        return askDimensionLineAngle(o.angle, false) == 1;
    }
    // Codes other than 0 and 2 end here and are rewritten to 1, because the commands derive
    // ChainRequest::vertical from o.code == 1.
    o.code = 1;
    o.kind = "_VER";
    o.angle = gPi / 2.0;
    return true;
}

// The layer definitions are read anew on each call. The callers draw nothing when this returns
// false.
bool ensureDimensionLayer(std::string& layer, double level)
{
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    return ensureLayerExists(layer, defs, true, level, false, nullptr);
}

// What a command hands to drawChain. The angle is that of the dimension line in radians, unit
// scales the reach of that line, and level replaces the z of each point.
struct ChainRequest {
    std::string style, layer;
    const char* kind = "_VER";
    bool vertical = true; // the chain direction is the side of the points
    double angle = 0.0, unit = 1.0, level = 0.0, extension = 0.0, minLength = 0.0;
    bool moveProjections = true; // QE and QV; QPUNTO leaves them on the line at P
};

// Orders the points on the line through P, then hands the chain to the host.
void drawChain(const std::vector<GeomPoint>& pts, const GeomPoint& P, double far, ChainRequest rq)
{
    // The dimension line as a segment centred on P: far 1000 and unit 1 make it 2000 long, with A
    // ahead of P and B behind it.
    const GeomPoint A = getPolarPoint(P, rq.angle, far * rq.unit);
    const GeomPoint B = getPolarPoint(P, rq.angle + gPi, far * rq.unit);
    VertexNode* points = nullptr;
    for (const GeomPoint& p : pts) appendVertex(&points, p[0], p[1], rq.level, 1, nullptr, 0);
    double d = 0.0;
    // The list goes in by address, so no pointer taken into it earlier may be used afterwards. d
    // comes back as the angle along which the points are shifted below.
    VertexNode* picked = points ? orderDimensionPoints(&points, rq.unit, B, A, rq.angle, &d) : nullptr;
    // Counted on the list that the ordering leaves, since one distance needs two points. Both
    // lists are freed on either way out.
    if (countListNodes(points) < 2) {
        gcutPrintf("%s", kMsgChainIncoherent);
        freeVertexList(points);
        freeVertexList(picked);
        return;
    }
    GeomPoint location = P;
    if (rq.moveProjections) {
        // Taken before the loop moves the points, so location is the first ordered point without
        // the extension, which is passed on separately.
        location = points->pt;
        for (VertexNode* v = points; v; v = v->next) {
            // With extension 30 and d = pi/2 a point moves by (0, 30).
            v->x += rq.extension * std::cos(d);
            v->y += rq.extension * std::sin(d);
        }
    }
    // Chains that are not vertical get the opposite direction: for d = pi/2 they pass 3pi/2.
    const double direction = rq.vertical ? d : d + gPi;
    drawDimensionChain(rq.style, rq.layer, location.data(), points, picked, rq.kind, direction, rq.level,
                       rq.moveProjections ? rq.extension : 0.0, rq.minLength);
    freeVertexList(points);
    freeVertexList(picked);
}

// A straight facade stores its ends, while those of an arc are worked out by getArcEndPoints.
// Going through this function and facadeEnd lets the walks treat both alike.
GeomPoint facadeStart(const Facciata* f)
{
    if (f->straight()) return f->first;
    GeomPoint s, e;
    getArcEndPoints(f->arc(), s, e);
    return s;
}
GeomPoint facadeEnd(const Facciata* f)
{
    if (f->straight()) return f->second;
    GeomPoint s, e;
    getArcEndPoints(f->arc(), s, e);
    return e;
}

// The point of a jamb (from its far face to this one) that lies on the facade's line.
GeomPoint jambOnFacade(const GeomPoint& a, const GeomPoint& c, const Facciata* f)
{
    // A curved facade has no line to project on, so the first argument is returned and the
    // caller's order decides.
    if (!f->straight()) return a;
    const GeomPoint pa = projectPointOnLine2d(a, f->first, f->second), pc = projectPointOnLine2d(c, f->first, f->second);
    // The point nearer its own projection wins and a tie goes to a. For a facade along y = 0 and
    // jambs at y = 30 and y = 0, the second is returned.
    return getDistance2d(a, pa) <= getDistance2d(c, pc) ? a : c;
}

GeomPoint midpoint(const GeomPoint& a, const GeomPoint& b)
{
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// Repeats the prompt while the host reports an error with ERRNO 7. Any other status, a cancel
// included, goes back to the caller.
int pickEntity(const char* prompt, ads_name e, double* at)
{
    for (;;) {
        const int st = gcedEntSel(prompt, e, at);
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        return st;
    }
}

} // namespace

// Each facade enters twice, once per end, with a flag for which end it is. Sorting on x lets find
// use a binary search. The entries copy the end points and keep pointers to the facades, so the
// graph must stay alive and unchanged while the index is in use.
FacadeEnds::FacadeEnds(const CFACCIATE& graph)
{
    for (Facciata* f = graph.facades; f; f = f->next) {
        ends_.push_back({facadeStart(f), f, true});
        ends_.push_back({facadeEnd(f), f, false});
    }
    std::sort(ends_.begin(), ends_.end(), [](const End& a, const End& b) { return a.p[0] < b.p[0]; });
}

// Scans the entries whose x lies within t of p and returns the first facade that accept agrees to,
// or null. With p[0] = 100 and t = 0.01 only x from 99.99 to 100.01 is looked at. accept also
// receives the facade's opposite end.
template <class Fn>
Facciata* FacadeEnds::find(const GeomPoint& p, Fn&& accept) const
{
    const double t = std::max(gTolerance, 1e-9);
    auto it = std::lower_bound(ends_.begin(), ends_.end(), p[0] - t, [](const End& e, double x) { return e.p[0] < x; });
    for (; it != ends_.end() && it->p[0] <= p[0] + t; ++it) {
        // A matching x says nothing about y, so each candidate still needs the full comparison.
        if (!arePointsCoincident(it->p, p, 1)) continue;
        const GeomPoint other = it->start ? facadeEnd(it->f) : facadeStart(it->f);
        if (accept(it->f, other)) return it->f;
    }
    return nullptr;
}

// One step of a walk: finds a facade that ends at p, apart from the skipped ones, and sets next to
// its far end. next is left untouched when nothing is found.
Facciata* FacadeEnds::at(const GeomPoint& p, const Facciata* skip1, const Facciata* skip2, GeomPoint& next) const
{
    return find(p, [&](Facciata* f, const GeomPoint& other) {
        if (f == skip1 || f == skip2) return false;
        next = other;
        return true;
    });
}

// Finds a straight facade joining p and q in either direction, since both its ends are indexed. An
// arc between the same points is passed over.
Facciata* FacadeEnds::between(const GeomPoint& p, const GeomPoint& q) const
{
    return find(p, [&](Facciata* f, const GeomPoint& other) { return f->straight() && arePointsCoincident(other, q, 1); });
}

// Writes j1 and j2 only when it returns true. A straight opening gives the jamb point nearer the
// facade's line on each side, a corner opening the ends of its first leg collinear with the
// facade. A null tag, a curved facade or another kind gives false.
bool openingJambsOnFacade(const AperturaTag* t, const Facciata* facade, GeomPoint& j1, GeomPoint& j2)
{
    if (!t || !facade->straight()) return false;
    if (t->kind == kAperturaStraight) {
        j1 = jambOnFacade(t->A, t->C, facade);
        j2 = jambOnFacade(t->B, t->D, facade);
        return true;
    }
    if (t->kind != kAperturaCorner) return false;
    // The leg that runs along this facade: its jamb and the corner.
    for (const auto& [jamb, corner] : {std::pair{t->A, t->B}, std::pair{t->D, t->E}, std::pair{t->C, t->B},
                                       std::pair{t->F, t->E}})
        if (areFourPointsCollinear(jamb, corner, facade->first, facade->second, gTolerance)) {
            j1 = jamb;
            j2 = corner;
            return true;
        }
    return false;
}

// Adds the facade's ends and, unless only walls are wanted, points of its openings. The set is
// first refilled from out, so that calls along a walk merge shared corners: two straight facades
// meeting at a corner give three points, not four.
void addFacadeDimensionPoints(std::vector<GeomPoint>& out, const Facciata* facade, FacadePoints mode, double angle)
{
    PointSet set;
    for (const GeomPoint& p : out) set.add(p);
    set.add(facadeStart(facade));
    set.add(facadeEnd(facade));
    if (mode != FacadePoints::kWallsOnly) {
        for (const AperturaLink* l = facade->openings; l; l = l->next) {
            const AperturaTag* t = l->tag;
            if (!t) continue;
            if (t->kind == kAperturaStraight) {
                // An opening counts where its wall runs along the dimension line: one in a wall
                // across it would only repeat that wall's end.
                const GeomPoint j1 = jambOnFacade(t->A, t->C, facade), j2 = jambOnFacade(t->B, t->D, facade);
                // A cosine below 0.1 means within about 5.7 degrees of square to the line. At 80
                // degrees it is 0.17 and the opening still counts.
                if (std::fabs(std::cos(getAngle2d(j1, j2) - angle)) < 0.1) continue;
                if (mode == FacadePoints::kOpeningAxes) {
                    set.add(midpoint(j1, j2));
                } else {
                    set.add(j1);
                    set.add(j2);
                }
            } else if (t->kind == kAperturaCorner) {
                // Its two legs run from the jambs (A on the inner face, D on the outer; C, F) to
                // the corners (B inner, E outer): the legs on this facade's side.
                const GeomPoint j1 = jambOnFacade(t->A, t->D, facade), j2 = jambOnFacade(t->C, t->F, facade);
                // jambOnFacade returns one of its arguments unchanged, so an exact comparison
                // tells which face was chosen and therefore which corner completes the leg.
                const std::pair<GeomPoint, GeomPoint> leg1{j1, j1 == t->A ? t->B : t->E};
                const std::pair<GeomPoint, GeomPoint> leg2{j2, j2 == t->C ? t->B : t->E};
                if (mode == FacadePoints::kOpeningJambs) {
                    // Only one jamb is added. The second leg is taken whenever the first is not
                    // collinear with the facade, which includes every curved facade.
                    const bool onFirst = facade->straight() && areFourPointsCollinear(leg1.first, leg1.second, facade->first,
                                                                                      facade->second, gTolerance);
                    set.add(onFirst ? leg1.first : leg2.first);
                } else {
                    // A cosine above 0.8 means within about 37 degrees of the dimension line. Of
                    // two legs at right angles at most one passes, and with the line at 45 degrees
                    // to both neither does.
                    for (const auto& leg : {leg1, leg2})
                        if (std::fabs(std::cos(getAngle2d(leg.first, leg.second) - angle)) > 0.8)
                            set.add(midpoint(leg.first, leg.second));
                }
            }
        }
    }
    // The set was seeded with the points out came with, so replacing out drops nothing but
    // duplicates.
    out = std::move(set.points);
}

// Returns 1 with angle set, or 0 with angle untouched when the user gives up. A typed angle ends
// the question, the keyword opens the preferences and asks again, and Enter goes on to picking a
// line.
int askDimensionLineAngle(double& angle, bool offerPreferences)
{
    for (;;) {
        gcedInitGet(0, offerPreferences ? "Preferenze" : nullptr);
        double a = 0.0;
        const int st = gcedGetAngle(nullptr,
                                    offerPreferences ? "\nAngolo della linea di quota, Invio per selezionare una linea di "
                                                       "riferimento o [Preferenze stile e layer]:"
                                                     : "\nAngolo della linea di quota o Invio per selezionare una linea di "
                                                       "riferimento:",
                                    &a);
        if (st == RTNORM) {
            angle = a;
            return 1;
        }
        if (st == RTKWORD) {
            CDlgQV dlg;
            CResourceScope scope(draftingResourceModule());
            dlg.DoModal();
            // The dialog's result is not needed: its OnOK writes style and layer to the setup,
            // where cmdQV reads them later.
            continue;
        }
        if (st != RTNONE) return 0;
        for (;;) {
            ads_name e;
            double at[3];
            const int pk = pickEntity("\nSelezionare una linea parallela alla linea di quota:", e, at);
            if (pk != RTNORM) return 0;
            double s[3], t[3];
            if (readLineEntity(e, s, t)) {
                // Measured from the line's start to its end, so a line drawn from right to left
                // gives pi, which cmdQV still takes as horizontal.
                angle = getAngle2d(GeomPoint{s[0], s[1], s[2]}, GeomPoint{t[0], t[1], t[2]});
                return 1;
            }
            gcutPrintf("%s", kMsgNotALine);
        }
    }
}

// ---- dialogs ------------------------------------------------------------------------------------

BOOL CDlgDimensionStyle::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The styles must be in the box before UpdateData(FALSE), whose DDX_CBString selects style
    // from among them.
    fillStyles();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgDimensionStyle::fillStyles()
{
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(kIdcQStyle));
    if (!box) return;
    // The 1 rewinds the table to its first record and the 0 steps on. Without the rewind, a scan
    // left halfway elsewhere would hide the first styles.
    for (resbuf* r = gcdbTblNext("DIMSTYLE", 1); r; r = gcdbTblNext("DIMSTYLE", 0)) {
        OdRbList rec(r);
        if (const resbuf* n = findResbufByCode(rec.get(), 2); n && n->resval.rstring) box->AddString(n->resval.rstring);
    }
    // A style the drawing no longer has gives way to the current one.
    int k = box->FindStringExact(-1, style);
    if (k < 0) {
        // The member itself changes, so closing with OK also stores the replacement in the setup.
        style = sysVarString("DIMSTYLE");
        k = box->FindStringExact(-1, style);
    }
    box->SetCurSel(k);
}

// Reads a setup item as an index into count choices. With count 3 the values 0 to 2 pass, while
// -1, 3 or an unreadable item give the fallback, so callers can cast the result to an enum.
int setupChoice(int item, int count, int fallback)
{
    int v = fallback;
    if (!getSetupShort(item, v) || v < 0 || v >= count) return fallback;
    return v;
}

// Makes a click on picture k select choice k, for pictures with consecutive ids from firstPicture.
// member is captured by reference and must live as long as the dialog's bindings.
void bindPictures(CDialog& dlg, int firstPicture, int count, int& member)
{
    for (int k = 0; k < count; ++k)
        dlg.bindControl(STN_CLICKED, firstPicture + k, [&dlg, &member, k] {
            // The controls are read first, otherwise the UpdateData(FALSE) below would overwrite
            // edits made elsewhere in the dialog.
            if (!dlg.UpdateData(TRUE)) return;
            member = k;
            dlg.UpdateData(FALSE);
        });
}

CDlgQe::CDlgQe(CWnd* parent) : CDlgDimensionStyle(kIddQe, parent)
{
    bindPictures(*this, kIdcQeOrientPicture, 3, orientation);
    bindPictures(*this, kIdcQePointsPicture, 3, facadePoints);
    for (int k = 0; k < 2; ++k)
        bindCommand(k == 0 ? kIdcQIntersection : kIdcQFacades, [this, k] {
            if (!UpdateData(TRUE)) return;
            pointSource = k;
            EndDialog(IDOK);
        });
}

// cmdQE repeats these items and fallbacks when it reads the setup again, so both places must
// change together. Items 132 and 319 are also used by CDlgQV, so QE and QV share one layer and
// style.
void CDlgQe::load()
{
    orientation = setupChoice(82, 3, 1);
    facadePoints = setupChoice(81, 3, 0);
    crossingLines = setupChoice(83, 2, 1);
    layer = getSetupStringOr(132, "2DQ_E");
    style = getSetupStringOr(319, "");
}

void CDlgQe::store() const
{
    setSetupShort(82, static_cast<int16_t>(orientation));
    setSetupShort(81, static_cast<int16_t>(facadePoints));
    setSetupShort(83, static_cast<int16_t>(crossingLines));
    setSetupString(132, layer);
    setSetupString(319, style);
}

void CDlgQe::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_CBString(dx, kIdcQStyle, style);
    // DDX_Radio yields the position of the checked button in its group, so the order of the
    // buttons must match the codes of orientationOf, and that of the next group the values of
    // FacadePoints.
    DDX_Radio(dx, kIdcQOrientFirst, orientation);
    DDX_Radio(dx, kIdcQPointsFirst, facadePoints);
    DDX_Radio(dx, kIdcQLinesFirst, crossingLines);
    DDX_Text(dx, kIdcQLayer, layer);
    // Nothing checked keeps the value it had rather than storing -1.
    if (dx->m_bSaveAndValidate) {
        orientation = orientation < 0 ? 1 : orientation;
        facadePoints = facadePoints < 0 ? 0 : facadePoints;
        crossingLines = crossingLines < 0 ? 1 : crossingLines;
    }
}

CDlgQPunto::CDlgQPunto(CWnd* parent) : CDlgDimensionStyle(kIddQPunto, parent)
{
    bindPictures(*this, kIdcQPuntoOrientPicture, 3, orientation);
    bindPictures(*this, kIdcQPuntoPointsPicture, 3, openingPoints);
}

// These items are separate from those of QE, apart from the shared style and layer controls, so
// each command remembers its own choices. The fallback for the points is 1 here and 0 there.
void CDlgQPunto::load()
{
    orientation = setupChoice(76, 3, 1);
    openingPoints = setupChoice(77, 3, 1);
    layer = getSetupStringOr(133, "2DQ_I");
    style = getSetupStringOr(320, "");
}

void CDlgQPunto::store() const
{
    setSetupShort(76, static_cast<int16_t>(orientation));
    setSetupShort(77, static_cast<int16_t>(openingPoints));
    setSetupString(133, layer);
    setSetupString(320, style);
}

void CDlgQPunto::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_CBString(dx, kIdcQStyle, style);
    DDX_Radio(dx, kIdcQOrientFirst, orientation);
    DDX_Radio(dx, kIdcQPointsFirst, openingPoints);
    DDX_Text(dx, kIdcQLayer, layer);
    // A group with nothing checked reads as -1 and takes the same fallback as in load().
    if (dx->m_bSaveAndValidate) {
        orientation = orientation < 0 ? 1 : orientation;
        openingPoints = openingPoints < 0 ? 1 : openingPoints;
    }
}

CDlgQV::CDlgQV(CWnd* parent) : CDlgDimensionStyle(kIddQV, parent) {}

void CDlgQV::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_CBString(dx, kIdcQStyle, style);
    DDX_Text(dx, kIdcQLayer, layer);
}

BOOL CDlgQV::OnInitDialog()
{
    // The members are read before the base call, which fills the box and copies them to the
    // controls. This dialog loads and stores itself, so askDimensionLineAngle only has to open it.
    layer = getSetupStringOr(132, "2DQ_E");
    style = getSetupStringOr(319, "");
    return CDlgDimensionStyle::OnInitDialog();
}

void CDlgQV::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // The dialog closes only when both items are written. A failure on the layer skips the style.
    if (!setSetupString(132, layer) || !setSetupString(319, style)) return;
    EndDialog(IDOK);
}

// ---- QE -----------------------------------------------------------------------------------------

namespace {

// Asks for a path and returns the points where it meets drawn lines, all at level. ended is set
// for a path of one point, whose message has been printed, so that cmdQE stops there. Other empty
// results go on to drawChain, which prints its own message.
std::vector<GeomPoint> collectPathCrossingPoints(bool allLines, double level, double angle, bool& ended)
{
    ended = false;
    std::string keyword;
    VertexNode* path = nullptr;
    unsigned char closed = 0;
    const int n = inputVertexList("Annulla", "\nPrimo della sequenza di punti:", "[Annulla]Punto numero", keyword,
                                  &path, &closed, false, false);
    OwnedVertexList owned(n < 0 ? nullptr : path);
    if (n <= 0) return {};
    if (n == 1) {
        gcutPrintf("%s", kMsgTooFewChainPoints);
        ended = true;
        return {};
    }
    std::vector<GeomPoint> pts;
    for (const VertexNode* v = owned.get(); v; v = v->next) pts.push_back({v->x, v->y, level});
    ads_name ss;
    if (!(allLines ? selectAllOfType("LINE", false, ss) : selectOnWallLayers("LINE", ss, level, false))) return {};
    PointSet found;
    // Lines share layers, so the visibility of each layer is looked up once per name.
    std::map<std::string, bool> visible;
    forEachSetMember(ss, [&](const ads_name e) {
        double s[3], t[3];
        if (!readLineEntity(e, s, t)) return;
        OdRbList data(gcdbEntGet(e));
        const resbuf* layer = findResbufByCode(data.get(), 8);
        const std::string name = layer && layer->resval.rstring ? layer->resval.rstring : "";
        auto it = visible.find(name);
        if (it == visible.end()) it = visible.emplace(name, isLayerVisible(name)).first;
        if (!it->second) return;
        // Crossings are sought in plan, so z is set to 0 here and the result gets level back.
        const GeomPoint a{s[0], s[1], 0}, b{t[0], t[1], 0};
        // Drops lines within about 45 degrees of the dimension line, which would not mark a
        // distance along it. For a horizontal chain a line at 30 degrees gives 0.866 and is
        // dropped, one at 90 degrees gives 0 and counts.
        if (std::fabs(std::cos(getAngle2d(a, b) - angle)) > 0.707) return;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            GeomPoint x;
            // A line through a vertex of the path can meet both segments there, and found keeps
            // that point once.
            if (intersectLines2d(pts[i], pts[i + 1], a, b, x, gGeTol, 1)) found.add({x[0], x[1], level});
        }
    });
    gcedSSFree(ss);
    return found.points;
}

// Walks from the first picked facade to the last and gathers their points. level is overwritten
// with that of the first line, and as cmdQE passes rq.level, the chain is drawn there. A cancel
// gives an empty list.
std::vector<GeomPoint> collectFacadeChainPoints(FacadePoints mode, double& level, double angle)
{
    for (;;) {
        ads_name first;
        double at[3];
        if (pickEntity("\nSelezionare linea della prima facciata:", first, at) != RTNORM) return {};
        double lineLevel = 0.0;
        if (!checkWallEntity(first, "LINE", false, lineLevel, false, false)) {
            gcutPrintf("%s", kMsgNotAValidLine);
            continue;
        }
        level = lineLevel;
        // Level and height are set before the walls are read, and the outlines go in before the
        // split. Facades are looked up and indexed only after that, on the pieces the split
        // leaves.
        CFACCIATE graph;
        graph.floorLevel = level;
        graph.storeyHeight = getStoreyHeightAtLevel(level);
        graph.buildFromWallLines(false, false);
        graph.insertPilastroOutlines();
        graph.splitFacadesAtJunctions();
        Facciata* start = graph.findFacadeOfEntity(first);
        if (!start) {
            gcutPrintf("%s", kMsgNotAValidLine);
            continue;
        }
        // A sine of 0.999 is about 2.6 degrees from square to the dimension line, where the facade
        // has almost no length to measure.
        if (std::fabs(std::sin(getAngle2d(facadeStart(start), facadeEnd(start)) - angle)) >= 0.999) {
            gcutPrintf("%s", kMsgFacadePerpendicular);
            continue;
        }
        Facciata* last = nullptr;
        GeomPoint reference{};
        for (;;) {
            ads_name e;
            if (pickEntity("\nSelezionare linea dell'ultima facciata", e, at) != RTNORM) return {};
            last = graph.findFacadeOfEntity(e);
            if (!last) {
                gcutPrintf("%s", kMsgNotAValidLine);
                continue;
            }
            double s[3], t[3];
            reference = readLineEntity(e, s, t) ? GeomPoint{s[0], s[1], s[2]} : facadeStart(last);
            break;
        }
        const GeomPoint s = facadeStart(start), t = facadeEnd(start);
        // The walk leaves by the end nearer the last facade: with ends at x = 0 and 100 and the
        // reference at 300, it starts from 100.
        GeomPoint q = getDistance2d(s, reference) <= getDistance2d(t, reference) ? s : t;
        std::vector<GeomPoint> points;
        addFacadeDimensionPoints(points, start, mode, angle);
        if (last == start) return points;
        const FacadeEnds ends(graph);
        std::set<const Facciata*> walked{start};
        const Facciata* current = start;
        for (;;) {
            GeomPoint next;
            Facciata* f = ends.at(q, current, nullptr, next);
            if (!f) return points;
            // Coming back to the start means a closed outline without the last facade, and nothing
            // is returned. An open end, by contrast, returns the points gathered so far.
            if (f == start) return {};
            // Stops a loop that never passes the start again, which would otherwise run for ever.
            if (!walked.insert(f).second) return points;
            addFacadeDimensionPoints(points, f, mode, angle);
            if (f == last) return points;
            current = f;
            q = next;
        }
    }
}

} // namespace

void cmdQE()
{
    CDlgQe dlg;
    dlg.load();
    {
        CResourceScope scope(draftingResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    // Stored even if the dialog was closed with Enter, so the choices are remembered although
    // nothing is drawn.
    dlg.store();
    // Closed with Enter: no source of points was chosen.
    if (dlg.pointSource < 0) return;
    ChainRequest rq;
    rq.level = getSetupRealOr(kSetupSQPAV, 0.0);
    rq.extension = getSetupRealOr(29, 30.0);
    rq.unit = getSetupRealOr(kSetupSFTMTCM, 1.0);
    rq.minLength = getSetupRealOr(30, 0.0);
    const int orient = setupChoice(82, 3, 1);
    const FacadePoints mode = static_cast<FacadePoints>(setupChoice(81, 3, 0));
    const bool allLines = setupChoice(83, 2, 1) == 1;
    rq.layer = getSetupStringOr(132, "2DQ_E");
    rq.style = getSetupStringOr(319, "");
    if (!ensureDimensionLayer(rq.layer, rq.level)) return;
    Orientation o;
    if (!orientationOf(orient, o)) return;
    rq.kind = o.kind;
    rq.angle = o.angle;
    // Follows the chosen code and not the angle: an aligned chain at 90 degrees is not vertical
    // here, while in cmdQV it is.
    rq.vertical = o.code == 1;
    double p[3];
    if (gcedGetPoint(nullptr, kPromptDimensionLinePoint, p) != RTNORM) return;
    bool ended = false;
    const std::vector<GeomPoint> points = dlg.pointSource == 0 ? collectPathCrossingPoints(allLines, rq.level, o.angle, ended)
                                                               : collectFacadeChainPoints(mode, rq.level, o.angle);
    if (ended) return;
    // P is built only now because collecting along facades may have changed rq.level.
    drawChain(points, {p[0], p[1], rq.level}, 1000.0, rq);
}

// ---- QPUNTO -------------------------------------------------------------------------------------

namespace {

// Takes the nearest facade crossed on each side of M and walks along the facades that link the
// two. M is the picked point, as cmdQPUNTO puts A and B equally far from it. The two crossed
// facades give only their crossing points. The result is empty if either side has none.
std::vector<GeomPoint> collectCrossedFacadePoints(const CFACCIATE& graph, const FacadeEnds& ends, const GeomPoint& B,
                                                  const GeomPoint& A, FacadePoints mode, double angle)
{
    const GeomPoint M = midpoint(A, B);
    struct Hit {
        Facciata* f = nullptr;
        GeomPoint x{};
        double d = 0;
    } s, t;
    for (Facciata* f = graph.facades; f; f = f->next) {
        if (!f->straight() || f->functional) continue;
        GeomPoint x;
        if (!intersectLines2d(B, A, f->first, f->second, x, gGeTol, 1)) continue;
        const double d = getDistance2d(x, M);
        // The sign of the dot product gives the side: with M at the origin and B at (-10, 0), a
        // crossing at (-3, 0) gives 30 and goes to s. One exactly at M gives 0 and goes to t.
        const bool sideB = (x[0] - M[0]) * (B[0] - M[0]) + (x[1] - M[1]) * (B[1] - M[1]) > 0;
        Hit& h = sideB ? s : t;
        if (!h.f || d < h.d) h = {f, x, d};
    }
    if (!s.f || !t.f) return {};
    std::vector<GeomPoint> points{s.x, t.x};
    const auto nearer = [](const Facciata* f, const GeomPoint& x) {
        return getDistance2d(f->first, x) <= getDistance2d(f->second, x) ? f->first : f->second;
    };
    const GeomPoint cT = nearer(t.f, t.x), cS = nearer(s.f, s.x);
    // Of the two corners nearest the crossings, the one closer to its own crossing decides which
    // way the walk goes.
    GeomPoint c = getDistance2d(cT, t.x) <= getDistance2d(cS, s.x) ? cT : cS;
    GeomPoint next;
    // Both crossed facades are skipped for the first step, since c is an end of one of them. Later
    // steps skip only the facade just left.
    Facciata* f = ends.at(c, s.f, t.f, next);
    std::set<const Facciata*> walked;
    // Ends at a crossed facade, at an open end or at a facade already walked.
    while (f && f != s.f && f != t.f && walked.insert(f).second) {
        addFacadeDimensionPoints(points, f, mode, angle);
        c = next;
        f = ends.at(c, f, nullptr, next);
    }
    return points;
}

} // namespace

void cmdQPUNTO()
{
    CDlgQPunto dlg;
    dlg.load();
    {
        CResourceScope scope(draftingResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    dlg.store();
    ChainRequest rq;
    rq.level = getSetupRealOr(kSetupSQPAV, 0.0);
    rq.unit = getSetupRealOr(kSetupSFTMTCM, 1.0);
    rq.minLength = getSetupRealOr(30, 0.0);
    const int orient = setupChoice(76, 3, 1);
    const FacadePoints mode = static_cast<FacadePoints>(setupChoice(77, 3, 1));
    rq.layer = getSetupStringOr(133, "2DQ_I");
    rq.style = getSetupStringOr(320, "");
    rq.moveProjections = false;
    if (!ensureDimensionLayer(rq.layer, rq.level)) return;
    Orientation o;
    if (!orientationOf(orient, o)) return;
    rq.kind = o.kind;
    rq.angle = o.angle;
    rq.vertical = o.code == 1;
    // Graph and index are built once and serve every point picked below. ends refers to the
    // facades of graph, so it is declared after it and destroyed first.
    CFACCIATE graph;
    graph.floorLevel = rq.level;
    graph.storeyHeight = getStoreyHeightAtLevel(rq.level);
    graph.buildFromWallLines(false, false);
    graph.insertPilastroOutlines();
    graph.splitFacadesAtJunctions();
    const FacadeEnds ends(graph);
    for (;;) {
        double p[3];
        // Anything but a point, Enter included, ends the command. A point without facades on both
        // sides is asked for again.
        if (gcedGetPoint(nullptr, kPromptDimensionLinePoint, p) != RTNORM) break;
        const GeomPoint P{p[0], p[1], rq.level};
        const GeomPoint A = getPolarPoint(P, o.angle, 100000.0 * rq.unit);
        const GeomPoint B = getPolarPoint(P, o.angle + gPi, 100000.0 * rq.unit);
        const std::vector<GeomPoint> points = collectCrossedFacadePoints(graph, ends, B, A, mode, o.angle);
        if (points.empty()) {
            gcutPrintf("%s", kMsgNoCrossedFacades);
            continue;
        }
        drawChain(points, P, 100000.0, rq);
    }
}

// ---- QV -----------------------------------------------------------------------------------------

namespace {

// OSMODE as it was, whatever way the command leaves.
struct OsmodeScope {
    // Member initialisers run before the constructor body, so the old value is read before the new
    // one is set.
    int old = sysVarInt("OSMODE");
    explicit OsmodeScope(int mode) { setSysVarInt("OSMODE", mode); }
    ~OsmodeScope() { setSysVarInt("OSMODE", old); }
};

} // namespace

void cmdQV()
{
    double angle = 0.0;
    if (askDimensionLineAngle(angle, true) != 1) return;
    ChainRequest rq;
    rq.angle = angle;
    // The sine catches 0 and pi, the cosine a quarter turn either way. The slack is needed because
    // the sine of pi comes out near 1.2e-16 and not 0.
    rq.kind = std::fabs(std::sin(angle)) < kFloatSlack ? "_HOR" : std::fabs(std::cos(angle)) < kFloatSlack ? "_VER" : "_ALI";
    rq.vertical = std::string(rq.kind) == "_VER";
    double p[3];
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(nullptr, kPromptDimensionLinePoint, p) != RTNORM) return;
    rq.level = getSetupRealOr(kSetupSQPAV, 0.0);
    rq.unit = getSetupRealOr(kSetupSFTMTCM, 1.0);
    rq.extension = getSetupRealOr(29, 30.0);
    rq.minLength = getSetupRealOr(30, 0.0);
    const GeomPoint P{p[0], p[1], rq.level};
    const GeomPoint A = getPolarPoint(P, angle, 1000.0 * rq.unit), B = getPolarPoint(P, angle + gPi, 1000.0 * rq.unit);
    // A temporary line on the screen as a guide. Each way out from here on calls gcedRedraw to
    // clear it.
    gcedGrDraw(B.data(), A.data(), 1, 1);
    std::vector<GeomPoint> points;
    {
        // Put back at the end of this block, before the chain is drawn.
        OsmodeScope snaps(33);
        gcutPrintf("\nSelezionare primo vertice da quotare:");
        for (;;) {
            double v[3];
            const int st = gcedGetPoint(nullptr, "", v);
            if (st == RTNONE) break;
            if (st != RTNORM) {
                // Clearing the list makes the size test below end the command, so a cancel draws
                // nothing, while Enter keeps the points.
                points.clear();
                break;
            }
            points.push_back({v[0], v[1], v[2]});
            gcutPrintf("\nSelezionare un altro vertice da quotare:");
        }
    }
    if (points.size() < 2) {
        gcedRedraw(nullptr, 1);
        return;
    }
    rq.layer = getSetupStringOr(132, "2DQ_E");
    rq.style = getSetupStringOr(319, "");
    if (ensureDimensionLayer(rq.layer, rq.level)) drawChain(points, P, 1000.0, rq);
    gcedRedraw(nullptr, 1);
}
