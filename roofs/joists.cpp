// Joists, boards and battens laid under a roof pitch, perpendicular to one of its edges (or to
// a typed direction): each a box of 3DFACEs in its own INSERT, carrying roof-element xdata whose
// outline is the box's lower face (TRAVETTI), and rebuilt against a pitch (RTRAVETTI).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/advctrl.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/setup_access.h"
#include "resources/roofs_dialogs.h"
#include "roofs/falda.h"
#include "roofs/falda_writer.h"
#include "roofs/falda_xdata.h"
#include "ui/afxwin.h"

// Lays rows of box-shaped elements on a roof pitch and rebuilds existing ones against a selected
// pitch. Both commands read the pitch as a plane with a counter-clockwise outline, choose a
// reference line on it and build a local frame: x along that line, y across the pitch, z along the
// upward normal. Corners are worked out in that frame, then placeElement turns them into world
// coordinates, lowers them and writes the block, the xdata and the INSERT. Settings pass through
// the setup store, written by the dialog and read back by JoistOptions::read, so the options are
// read after the dialog has closed.
void cmdTRAVETTI();
void cmdRTRAVETTI();

namespace {

constexpr double kEps = kGeomEpsilon;
constexpr const char* kMsgNotRoof = "\nL'oggetto selezionato non è un elemento di copertura";
constexpr const char* kMsgNotOnEdge = "\nPunto selezionato non si trova sullo spigolo";

// Item numbers in the setup store. Saved values are found by them, so a changed number loses the
// setting kept under the old one.
enum : int {
    kInitial = 219, kFinal = 220, kDistance = 186, kSetback = 293, kWidth = 184, kHeight = 185, kRotate = 221,
    kBoards = 345, kSpace = 343, kFixedNumber = 346, kNumber = 218, kSpacing = 344, kLayer = 187, kPlan2d = 348,
    kIgnore3d = 347,
};

// One snapshot of the settings for a whole run. When layElements picks its step, boards outranks
// fixedNumber, and spacing counts only when both are off.
struct JoistOptions {
    double initial, final, distance, setback, width, height, space, spacing;
    bool rotate, boards, fixedNumber, plan2d, ignore3d;
    int number;
    std::string layer;

    static JoistOptions read()
    {
        JoistOptions o{};
        o.initial = getSetupRealOr(kInitial, 20);
        o.final = getSetupRealOr(kFinal, 20);
        o.distance = getSetupRealOr(kDistance, 80);
        o.setback = getSetupRealOr(kSetback, 0);
        o.width = getSetupRealOr(kWidth, 10);
        o.height = getSetupRealOr(kHeight, 18);
        o.space = getSetupRealOr(kSpace, 1);
        o.spacing = getSetupRealOr(kSpacing, 100);
        auto flag = [](int item) {
            // Starts at 0, so a setting that getSetupShort leaves untouched reads as off.
            int v = 0;
            getSetupShort(item, v);
            return v;
        };
        o.rotate = flag(kRotate) != 0;
        o.boards = flag(kBoards) != 0;
        o.fixedNumber = flag(kFixedNumber) != 0;
        o.plan2d = flag(kPlan2d) != 0;
        o.ignore3d = flag(kIgnore3d) != 0;
        o.number = flag(kNumber);
        o.layer = getSetupStringOr(kLayer, "TRAVETTI");
        return o;
    }
};

// Edits the settings in the setup store. The restricted form serves cmdRTRAVETTI and locks the row
// layout and the section size, because a rebuild takes the corners and the height from the
// existing element.
class CDlgTravetti : public CDialog {
public:
    explicit CDlgTravetti(bool restricted) : CDialog(kIddTravetti), restricted_(restricted)
    {
        bindCommand(kIdcTravBoards, [this] { applyRules(); });
        bindCommand(kIdcTravFixedNumber, [this] { applyRules(); });
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        const JoistOptions o = JoistOptions::read();
        // numbers_ is filled in the order of edits_, so numbers_[k] belongs to edits_[k]; OnOK
        // relies on that pairing.
        for (auto& [id, item] : edits_) {
            CadvNumEdit& e = *numbers_.emplace_back(std::make_unique<CadvNumEdit>());
            e.SubclassDlgItem(id, this);
            const bool positive = id == kIdcTravHeight || id == kIdcTravWidth || id == kIdcTravSpacing;
            if (id == kIdcTravNumber) {
                e.setDecimals(0);
                e.setSignRules(0, 1);
                e.setValue(static_cast<long>(o.number));
                continue;
            }
            e.setDecimals(10);
            if (positive) e.setSignRules(0, 1);
            double v = 0;
            getSetupReal(item, v);
            e.setValue(v);
        }
        for (auto [id, on] : {std::pair{kIdcTravRotate, o.rotate}, {kIdcTravBoards, o.boards},
                              {kIdcTravFixedNumber, o.fixedNumber}, {kIdcTravPlan2d, o.plan2d},
                              {kIdcTravIgnore3d, o.ignore3d}})
            CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTravLayer))) {
            for (const char* n : {"TAVOLATI", "LISTELLI", "TRAVETTI"}) combo->AddString(n);
            int at = combo->FindStringExact(-1, o.layer);
            // A stored layer outside the three listed names joins the list, so that it is shown
            // and an OK writes it back unchanged.
            if (at < 0) at = combo->AddString(o.layer);
            combo->SetCurSel(at);
        }
        applyRules();
        return TRUE;
    }
    void OnOK() override
    {
        double values[std::size(edits_)];
        for (size_t k = 0; k < std::size(edits_); ++k) {
            // All fields are validated before the first setting is written: a refused one returns
            // with the dialog still open and the store untouched.
            if (!numbers_[k]->validate(true)) return;
            values[k] = numbers_[k]->getValue();
        }
        // Slots 0 and 1 are the initial and final distances because edits_ lists them first;
        // reordering edits_ would move this test onto other fields.
        if (values[0] < 0 || values[1] < 0) {
            AfxMessageBox("Distanze iniziale e finale devono essere uguali o superiori zero", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        for (size_t k = 0; k < std::size(edits_); ++k) {
            if (edits_[k].first == kIdcTravNumber)
                setSetupShort(kNumber, static_cast<int16_t>(values[k]));
            else
                setSetupReal(edits_[k].second, values[k]);
        }
        for (auto [id, item] : {std::pair{kIdcTravRotate, static_cast<int>(kRotate)}, {kIdcTravBoards, kBoards},
                                {kIdcTravFixedNumber, kFixedNumber}, {kIdcTravPlan2d, kPlan2d},
                                {kIdcTravIgnore3d, kIgnore3d}})
            setSetupShort(item, static_cast<int16_t>(IsDlgButtonChecked(id) ? 1 : 0));
        std::string layer;
        GetDlgItemText(kIdcTravLayer, layer);
        setSetupString(kLayer, layer);
        CDialog::OnOK();
    }

private:
    // Opens only the fields that match the branch layElements will take: the gap for boards,
    // otherwise either the number or the spacing. It runs at start and after a click on either
    // deciding box.
    void applyRules()
    {
        auto enable = [this](int id, bool on) {
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
        };
        const bool boards = IsDlgButtonChecked(kIdcTravBoards) != 0;
        const bool fixed = IsDlgButtonChecked(kIdcTravFixedNumber) != 0;
        enable(kIdcTravFixedNumber, !boards);
        enable(kIdcTravNumber, !boards && fixed);
        enable(kIdcTravSpacing, !boards && !fixed);
        enable(kIdcTravSpace, boards);
        // Comes last so that it overrides whatever the rules above have just enabled.
        if (restricted_)
            for (int id : {kIdcTravInitial, kIdcTravFinal, kIdcTravHeight, kIdcTravWidth, kIdcTravNumber,
                           kIdcTravSpacing, kIdcTravSpace, kIdcTravBoards, kIdcTravFixedNumber})
                enable(id, false);
    }

    bool restricted_;
    const std::pair<int, int> edits_[9] = {{kIdcTravInitial, kInitial}, {kIdcTravFinal, kFinal},
                                           {kIdcTravDistance, kDistance}, {kIdcTravSetback, kSetback},
                                           {kIdcTravWidth, kWidth},       {kIdcTravHeight, kHeight},
                                           {kIdcTravSpace, kSpace},       {kIdcTravNumber, kNumber},
                                           {kIdcTravSpacing, kSpacing}};
    std::vector<std::unique_ptr<CadvNumEdit>> numbers_;
};

bool showOptions(bool restricted)
{
    // Declared before the dialog, so the resource module stays selected until the dialog has been
    // destroyed.
    CResourceScope scope(roofsResourceModule());
    CDlgTravetti dlg(restricted);
    return dlg.DoModal() == IDOK;
}

// The pitch as the joists see it: its outline counter-clockwise, its plane, its slope.
struct Pitch {
    OwnedVertexList outline;
    double a = 0, b = 0, c = 0, d = 0;
    double slopeDegrees = 0;

    // False when there is no outline, or when its plane cannot be computed or is vertical. onPlane
    // divides by c, so the pitch may be used only after a true result.
    bool read(const ads_name e)
    {
        outline.reset(readFaldaOutlinePoints(e));
        if (!outline) return false;
        int reversed = 0;
        // release() hands the vertex list on and reset() takes over the list that comes back, so
        // outline remains its owner. The winding matters later: it makes the y axis of frameOf
        // point from an edge into the pitch.
        outline.reset(removeShortEdges(forcePolygonWinding(1, outline.release(), &reversed), gTolerance));
        if (!outline || !computePolygonPlane(outline.get(), &a, &b, &c, &d) || std::fabs(c) < kEps) return false;
        // Changing all four signs leaves the plane the same but turns its normal upwards; frameOf
        // and the slope below count on c being positive.
        if (c < 0) a = -a, b = -b, c = -c, d = -d;
        // The angle between the normal and the vertical: a = 0, b = -1, c = 1 gives atan(1 / 1) =
        // 45 degrees.
        slopeDegrees = std::atan(std::hypot(a, b) / c) * 180.0 / gPi;
        return true;
    }
    // Keeps the plan position and solves the plane equation for z: with a = 0, b = -1, c = 1, d =
    // 0 the point (2, 3) gets z = 3.
    GeomPoint onPlane(const GeomPoint& p) const { return {p[0], p[1], -(a * p[0] + b * p[1] + d) / c}; }
    // Converts a length measured square to the pitch into the one placeElement subtracts along
    // world z.
    double vertical(double length) const { return getSlopeLength(length, slopeDegrees); }
};

// Local frame on the pitch: origin, x along the reference line, z the upward normal.
struct Frame {
    GeomPoint o, x, y, z;
    // Dot products undo toWorld only because the axes are of unit length and perpendicular to each
    // other.
    GeomPoint toLocal(const GeomPoint& p) const
    {
        const GeomPoint q{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
        auto dot = [&](const GeomPoint& u) { return q[0] * u[0] + q[1] * u[1] + q[2] * u[2]; };
        return {dot(x), dot(y), dot(z)};
    }
    GeomPoint toWorld(const GeomPoint& p) const
    {
        GeomPoint w;
        for (int k = 0; k < 3; ++k) w[k] = o[k] + p[0] * x[k] + p[1] * y[k] + p[2] * z[k];
        return w;
    }
};

// The line must lie on the pitch, or x would not be perpendicular to z. A line shorter than kEps
// has no direction and gives false.
bool frameOf(const Pitch& pitch, const GeomPoint& start, const GeomPoint& end, Frame& f)
{
    GeomPoint x{end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (len < kEps) return false;
    for (double& v : x) v /= len;
    const double n = std::sqrt(pitch.a * pitch.a + pitch.b * pitch.b + pitch.c * pitch.c);
    const GeomPoint z{pitch.a / n, pitch.b / n, pitch.c / n};
    f.o = start;
    f.x = x;
    f.z = z;
    // z cross x, so y lies to the left of the line seen from above: x = (1, 0, 0) and z = (0, 0,
    // 1) give y = (0, 1, 0). Swapping start and end turns the layout round.
    f.y = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    return true;
}

bool isRoofElement(const ads_name e)
{
    OdRbList x(getEntityXdata(e, kAppVFalda));
    if (!x) return false;
    const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
    return h.hasName && h.hasFlagWord && h.flagWord < 16;
}

// The element's xdata and block from its eight corners (top face 0..3, lower face 4..7); the
// ring is the lower face. False, nothing defined, when the ring is no plane quadrilateral.
bool writeJoistBlock(std::string& blockName, CFALDA& f, const std::array<GeomPoint, 8>& p, OdRbList& xdata)
{
    // The corner array and the faces below are fixed at four. The ring is tested before BLOCK is
    // opened, so a refusal here leaves nothing to abandon.
    if (!f.rings || countListNodes(f.rings->head) != 4) return false;
    double a, b, c, d;
    if (!computePolygonPlane(f.rings->head, &a, &b, &c, &d)) return false;
    gcdbRegApp(kAppVFalda);
    // "*U" asks the host for an anonymous block. Its real name is known only after ENDBLK, when
    // gcedGetInput delivers it; the entities made in between become the block's content.
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<short>(1), RTNONE));
    const double origin[3] = {0, 0, 0};
    block.append(odutBuildList(10, origin, RTNONE));
    if (gcdbEntMake(block.get()) != RTNORM) return false;
    if (f.flag2 && !f.planLayer.empty())
        for (int i = 0; i < 4; ++i) {
            // The plan symbol is the top face flattened to z = 0.
            const double s[3] = {p[i][0], p[i][1], 0}, e[3] = {p[(i + 1) % 4][0], p[(i + 1) % 4][1], 0};
            OdRbList line(odutBuildList(RTDXF0, "LINE", 8, f.planLayer.c_str(), 62, static_cast<short>(256), 10, s, 11,
                                        e, RTNONE));
            gcdbEntMake(line.get());
        }
    writeFaldaFace(f.upperLayer, p[0].data(), p[1].data(), p[2].data(), p[3].data(), 0, 0.0);
    // Without thickness the two faces coincide, so the top face alone is drawn.
    if (std::fabs(f.thickness) > gTolerance) {
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            writeFaldaFace(f.sideLayer, p[i].data(), p[j].data(), p[j + 4].data(), p[i + 4].data(), 0, 0.0);
        }
        writeFaldaFace(f.lowerLayer, p[4].data(), p[5].data(), p[6].data(), p[7].data(), 0, 0.0);
    }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(blockName) != RTNORM || blockName.empty()) {
        // A null list makes the host abandon the definition still open; otherwise the entities
        // made next would fall into it.
        gcdbEntMake(nullptr);
        return false;
    }
    xdata.reset(buildFaldaXdata(f));
    return true;
}

// The element from its top face P0..P3 and lower face P4..P7 in local coordinates: the section
// upright unless turned, lowered by the distance below the pitch, written as a new INSERT.
bool placeElement(const JoistOptions& o, const Pitch& pitch, const Frame& fr, std::array<GeomPoint, 8> p)
{
    for (GeomPoint& q : p) q = fr.toWorld(q);
    // For an upright section the lower corners go straight below the top ones, so both faces share
    // one plan position. A turned section keeps the lower corners that lie along the pitch normal.
    if (!o.rotate)
        for (int i = 0; i < 4; ++i) p[i + 4] = {p[i][0], p[i][1], p[i][2] - pitch.vertical(o.height)};
    // Both faces go down by the same amount along world z, which leaves the plan position alone;
    // cmdRTRAVETTI reverses this shift with its lift.
    const double drop = pitch.vertical(o.distance);
    for (GeomPoint& q : p) q[2] -= drop;
    CFALDA f;
    f.name = o.layer;
    f.sideKey = key_nes;
    f.thickness = o.height;
    f.flag4 = true;
    f.flag8 = o.ignore3d;
    f.flag2 = o.plan2d;
    VertexNode* ring = nullptr;
    // The ring vertices carry 1 for a turned section and 0 for an upright one. cmdRTRAVETTI looks
    // at that index to find the top face again from the lower one.
    for (int i = 4; i < 8; ++i) setRingIndex(appendVertex(&ring, p[i], kFaldaEdgeVisible, nullptr, o.rotate ? 1 : 0), 0);
    f.rings = newPolygonNode(ring);
    f.prepareLayers();
    std::string block;
    OdRbList xd;
    if (!writeJoistBlock(block, f, p, xd)) return false;
    // The block's geometry is already in world coordinates, hence the insertion at the origin with
    // no rotation.
    OdRbList ins(odutBuildList(RTDXF0, "INSERT", 2, block.c_str(), 8, o.layer.c_str(), RTNONE));
    const double origin[3] = {0, 0, 0};
    ins.append(odutBuildList(10, origin, 50, 0.0, RTNONE));
    // release() passes the xdata list to ins, which frees it with the rest.
    ins.append(xd.release());
    ins.append(buildIfcPropertySetXdata(15, "Travetto", "", ""));
    ads_name e;
    return gcdbEntMakeX(ins.get(), e) == RTNORM;
}

// The reference line on the pitch: the edge under the snapped pick point.
bool edgeUnderPick(const Pitch& pitch, const double* pick, GeomPoint& start, GeomPoint& end)
{
    double snapped[3];
    if (gcedOsnap(pick, "_NEAR", snapped) != RTNORM) return false;
    // The edge test works in space, so the snapped point first takes the height of the pitch at
    // its plan position.
    const GeomPoint p = pitch.onPlane({snapped[0], snapped[1], snapped[2]});
    for (const VertexNode* v = pitch.outline.get(); v; v = v->next) {
        // The last vertex closes the ring to the first. Start and end keep the outline's
        // counter-clockwise order, on which the direction of y depends.
        const VertexNode* w = v->next ? v->next : pitch.outline.get();
        if (isPointOnSegment(p, v->pt, w->pt)) {
            start = v->pt;
            end = w->pt;
            return true;
        }
    }
    return false;
}

// Fills the pitch with elements side by side along x, each reaching in y from the lowest to the
// highest point where its sides meet the outline. Notches in between are bridged, since only these
// two crossings count.
void layElements(const JoistOptions& o, const Pitch& pitch, const Frame& fr)
{
    std::vector<GeomPoint> local;
    for (const VertexNode* v = pitch.outline.get(); v; v = v->next) local.push_back(fr.toLocal(v->pt));
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const GeomPoint& q : local) {
        minX = std::min(minX, q[0]), maxX = std::max(maxX, q[0]);
        minY = std::min(minY, q[1]), maxY = std::max(maxY, q[1]);
    }
    const double tol = gTolerance;
    // The margins are taken from the extremes of the whole outline in x, not from the ends of the
    // reference edge.
    const double start = minX + o.initial, end = maxX - o.final;
    // Distance from one left side to the next. With width 10, boards at space 1 step by 11 and
    // spacing 100 steps by 110; four elements over 400 step by (400 - 10) / 3 = 130, so the last
    // one fills 390 to 400.
    double step;
    if (o.boards)
        step = o.space + o.width;
    else if (o.fixedNumber)
        step = (end - start - o.width) / (o.number - 1);
    else
        step = o.spacing + o.width;
    // Number 1 divides by zero and yields no finite step. A step that is zero, negative or not
    // finite would never end the loop, so just one pass is made.
    const bool single = !(step > 0) || !std::isfinite(step);
    // The side line x = x0 meets the outline: the lowest and the highest crossing.
    auto span = [&](double x0, double& low, double& high) {
        // The limits start crossed over, high below low. One crossing is enough to put them in
        // order, so high < low afterwards means that none was found.
        high = minY - tol;
        low = maxY + tol;
        const GeomPoint a{x0, 0, 0}, b{x0, 1, 0};
        for (size_t i = 0; i < local.size(); ++i) {
            const GeomPoint& u = local[i];
            const GeomPoint& w = local[(i + 1) % local.size()];
            GeomPoint k;
            if (!intersectInfiniteLines({u[0], u[1], 0}, {w[0], w[1], 0}, a, b, k)) continue;
            // The lines were intersected as infinite ones; a crossing counts only if it falls on
            // the edge itself.
            if (!isPointOnSegment2d(k, u, w, tol)) continue;
            high = std::max(high, k[1]);
            low = std::min(low, k[1]);
        }
        if (high < low) { // no crossing: the extents
            high = maxY + tol;
            low = minY - tol;
        }
    };
    for (double x0 = start;; x0 += step) {
        double x1 = x0 + o.width;
        // A joist that would pass the end is left out, whereas the last board is cut to fit. With
        // width 10, space 1 and the end 25 from the start, boards cover 0 to 10, 11 to 21 and 22
        // to 25.
        if (x1 - end > tol) {
            if (!o.boards || x0 - end > tol) break;
            x1 = end;
        }
        double low0, high0, low1, high1;
        // Each side is measured separately, so the ends of an element follow a slanting outline.
        span(x0, low0, high0);
        span(x1, low1, high1);
        std::array<GeomPoint, 8> p;
        p[0] = {x0, high0, 0};
        // The setback acts on the low ends only: a positive value shortens the element there, a
        // negative one lets it project.
        p[1] = {x0, low0 + o.setback, 0};
        p[2] = {x1, low1 + o.setback, 0};
        p[3] = {x1, high1, 0};
        // The lower face starts out along the pitch normal; placeElement replaces it when the
        // section is upright.
        for (int i = 0; i < 4; ++i) p[i + 4] = {p[i][0], p[i][1], -o.height};
        placeElement(o, pitch, fr, p);
        if (single) break;
    }
}

} // namespace

void cmdTRAVETTI()
{
    // Once a direction has been typed it holds for the rest of the command: the prompt stops
    // offering Angolo and the picked side no longer matters.
    bool haveDirection = false;
    GeomPoint dir1{0, 0, 0}, dir2{0, 0, 0};
    for (;;) {
        // Keywords apply to the next input only, so they are set again on each pass.
        gcedInitGet(0, haveDirection ? "Opzioni" : "Opzioni Angolo");
        ads_name e;
        double pt[3] = {0, 0, 0};
        const int rc = gcedEntSel(haveDirection ? "\nSelezionare elemento copertura o [Opzioni]:"
                                                : "\nSelezionare elemento copertura sul lato perpendicolare ai travetti "
                                                  "o [Opzioni/Angolo]:",
                                  e, pt);
        if (rc == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            if (kw == "Opzioni") {
                // Cancelling the options ends the command, while abandoning the two direction
                // points below only returns to the selection.
                if (!showOptions(false)) return;
                continue;
            }
            double a[3], b[3];
            if (gcedGetPoint(nullptr, "\nInserire il primo punto per la definizione dell'angolo perpendicolare ai travetti:",
                             a) != RTNORM ||
                gcedGetPoint(a, "\nInserire il secondo punto per la definizione dell'angolo perpendicolare ai travetti:",
                             b) != RTNORM)
                continue;
            dir1 = {a[0], a[1], a[2]};
            dir2 = {b[0], b[1], b[2]};
            haveDirection = true;
            continue;
        }
        if (rc == RTCAN) return;
        if (rc != RTNORM) {
            // The host sets ERRNO to 7 when a pick meets no object; that repeats the prompt, and
            // other failures end the command.
            if (sysVarInt("ERRNO") == 7) continue;
            return;
        }
        Pitch pitch;
        if (!isRoofElement(e) || !pitch.read(e)) {
            gcutPrintf("%s", kMsgNotRoof);
            continue;
        }
        // Read only now, so that changes made through Opzioni during this loop take effect.
        const JoistOptions o = JoistOptions::read();
        GeomPoint start, end;
        if (haveDirection) {
            if (arePointsCoincident(dir1, dir2, 1)) {
                gcutPrintf("\nI due punti che definiscono l'angolo sono coincidenti");
                return;
            }
            // The typed points may have any height; placed on the pitch they give a reference line
            // that frameOf can use.
            start = pitch.onPlane(dir1);
            end = pitch.onPlane(dir2);
        } else if (!edgeUnderPick(pitch, pt, start, end)) {
            gcutPrintf("%s", kMsgNotOnEdge);
            return;
        }
        Frame fr;
        if (!frameOf(pitch, start, end, fr)) return;
        layElements(o, pitch, fr);
        return;
    }
}

// Rebuilds the selected elements against a pitch while keeping their number, outline corners and
// thickness. Distance, rotation, layer and the two drawing flags come from the current settings.
void cmdRTRAVETTI()
{
    if (!showOptions(true)) return;
    ads_name roof;
    double pt[3] = {0, 0, 0};
    Pitch pitch;
    for (;;) {
        const int rc = gcedEntSel(
            "\nSelezionare l'elemento di copertura sul lato dove calcolare eventuale rientranza/sporgenza travetti:", roof,
            pt);
        if (rc == RTCAN) return;
        if (rc != RTNORM) {
            if (sysVarInt("ERRNO") == 7) continue;
            return;
        }
        if (isRoofElement(roof) && pitch.read(roof)) break;
        gcutPrintf("%s", kMsgNotRoof);
    }
    GeomPoint start, end;
    if (!edgeUnderPick(pitch, pt, start, end)) {
        gcutPrintf("%s", kMsgNotOnEdge);
        return;
    }
    Frame fr;
    if (!frameOf(pitch, start, end, fr)) return;
    const JoistOptions o = JoistOptions::read();
    highlightEntity(roof, 0);
    const char* const prompts[2] = {"Selezionare i travetti da aggiornare:",
                                    "Selezionare gli oggetti che verranno rimossi dal set di selezione:"};
    ads_name ss;
    const int sel = gcedSSGet(":$", prompts, nullptr, nullptr, ss);
    // Called before the result is tested, so the pitch gets its second highlight call on a
    // cancelled selection too.
    highlightEntity(roof, 1);
    if (sel != RTNORM) return;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM) continue;
        OdRbList x(getEntityXdata(e, kAppVFalda));
        if (!x) continue;
        const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
        // The flag word must be at most 15 and contain bit 4: 6 passes, 3 and 20 are skipped.
        if (!h.hasFlagWord || h.flagWord > 15 || !(h.flagWord & 4)) continue;
        CFALDA old;
        double level = 0;
        if (!readFaldaFromInsert(e, old, level) || !old.rings || countListNodes(old.rings->head) != 4) continue;
        const double t = std::fabs(old.thickness);
        const double slopeDeg = old.slope;
        // Height of the old lower face above the new pitch, measured along the normal; negative
        // when it lies below.
        const double z0 = fr.toLocal(old.rings->head->pt)[2];
        // The vertical shift that brings the lower face to t below the pitch, removing the old
        // distance before placeElement applies the current one. With t = 18 and z0 = -98 the face
        // must rise 80 along the normal, which at 60 degrees is 80 / 0.5 = 160 along z.
        const double lift = -(z0 + t) / std::cos(slopeDeg * gPi / 180.0);
        JoistOptions own = o;
        // The height comes from the element itself, so a different height in the settings does not
        // alter existing joists.
        own.height = t;
        std::array<GeomPoint, 8> p;
        int k = 0;
        for (const VertexNode* v = old.rings->head; v && k < 4; v = v->next, ++k) {
            GeomPoint q = fr.toLocal({v->x, v->y, v->z + lift});
            q[2] = 0;
            // In an upright section the lower face hangs vertically below the top, which in the
            // frame puts it back along y by t times the tangent of the slope: 18 at 45 degrees
            // with t = 18. Adding this recovers the top corner when y runs straight up the slope.
            if (!v->index) q[1] += std::tan(slopeDeg * gPi / 180.0) * t;
            p[k] = q;
            p[k + 4] = {q[0], q[1], -t};
        }
        // The old element goes only once the new one stands.
        if (placeElement(own, pitch, fr, p)) gcdbEntDel(e);
    }
    // Unsuitable entities are passed over with continue rather than return, so the selection set
    // is always released here.
    gcedSSFree(ss);
}
