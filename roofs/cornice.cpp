/*
 * Sweeps a closed profile along a path of points and writes the result as 3DFACEs, either loose or
 * inside an anonymous block placed by one INSERT. The command reads back the settings its dialog
 * stored, takes and cleans the path, then moves the profile's origin to a picked point. The
 * sections are computed with z as up, each path piece getting a start and an end copy of the
 * profile, mitred with its neighbours. For a sweep in an inclined plane the path is first carried
 * into a frame of that plane, and path and sections are carried back before the faces are written.
 */
#include "roofs/cornice.h"

#include <cmath>
#include <array>
#include <cstring>
#include <optional>

#include "common/contour.h"
#include "common/entutil.h"
#include "common/faces3d.h"
#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "common/triangulate.h"
#include "common/vertexinput.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "roofs/outline_input.h"

EDFX_DEFINE_MODULE_CLASS(EDFX_ASSECORNICIONI, OdDbEntity)
EDFX_ASSECORNICIONI::~EDFX_ASSECORNICIONI() = default;

namespace {

namespace items {
inline constexpr int kFloorLevel = 0, kLayer = 191, kChordGeneratrix = 192, kOffset = 193, kBlock = 194,
                     kVerticalAxis = 206, kChordProfile = 369, kFloorLink = 370, kClosure = 371;
}

constexpr const char* kMsgClosedHint = "\nAl termine selezionare il primo punto se si vuole una generatrice chiusa";
constexpr const char* kMsgTwoPoints = "\nOccorre selezionare almeno due punti";
constexpr const char* kMsgVertical = "\nNon vi possono essere segmenti verticali nella direttrice";
constexpr const char* kMsgThirdPoint = "\nIndicare un terzo punto del piano cornicione:";
constexpr const char* kMsgAligned = "I tre punti che definiscono il piano sono allineati.";
constexpr const char* kMsgProfile = "\nSelezionare il profilo:";
constexpr const char* kMsgOnGeneratrix = "\nSelezionare il punto coincidente con la generatrice:";
constexpr const char* kMsgEndOn =
    "\nAttenzione, il primo segmento della generatrice non può stare in direzione della vista";
constexpr const char* kMsgNoPlane = "\nNon è possible determinare il paino della generatrice.";
constexpr const char* kMsgSidePrompt = "\nInvio oppure [Inverti]:";
constexpr const char* kMsgPickEntity = "\nSelezionare un'entità della generatrice vicino al punto di origine:";
constexpr const char* kMsgOnlyLinesArcs = "\nLa generatrice può essere composta solo da linee, archi o polilinea";
constexpr const char* kMsgJoints = "\nIn %d giunti le linee non si incontrano: vi restano i punti senza raccordo";
constexpr const char* kMsgNotWritten = "\nImpossibile creare il cornicione: il disegno non è stato modificato";

// The horizontal unit vector to the right of a piece in plan (its direction - 90 degrees).
OdGeVector3d rightOf(const OdGePoint3d& a, const OdGePoint3d& b)
{
    // For a piece from (0,0) to (10,0) t is 0 and the result is (0,-1,0). Heights are ignored, so
    // a piece with no length in plan has no direction of its own: atan2(0,0) gives 0 and the
    // answer is (0,-1,0) whatever the piece.
    const double t = std::atan2(b.y - a.y, b.x - a.x);
    return OdGeVector3d(std::cos(t - gPi / 2), std::sin(t - gPi / 2), 0.0);
}

// The plane through three points; false when they are (nearly) in one line.
bool planeThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGePlane& out)
{
    const OdGeVector3d u = b - a, v = c - a, n = u.crossProduct(v);
    // The test is relative: the length of n over the product of the two lengths is the sine of the
    // angle at a, so the limit does not depend on the drawing's scale. The floor of 1e-300 keeps
    // the comparison false when two of the points coincide, and the negated form also turns away
    // NaN.
    const double scale = std::max(u.length() * v.length(), 1e-300);
    if (!(n.length() > 1e-12 * scale)) return false;
    out = OdGePlane(a, n);
    return true;
}

// Where the infinite lines a-b and c-d meet; false when they are parallel or pass apart.
bool meetLines(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, OdGePoint3d& out)
{
    // w is perpendicular to both lines, and t and s are the parameters of the points where they
    // come closest. With a (0,0,0), b (2,0,0), c (5,-1,0), d (5,1,0): w is (0,0,4), t is 40/16 =
    // 2.5 and s is 0.5, and both give (5,0,0). Parameters outside 0 to 1 are accepted, since a
    // mitre usually lies beyond the ends of the pieces.
    const OdGeVector3d u = b - a, v = d - c, w = u.crossProduct(v);
    const double w2 = w.lengthSqrd();
    if (!(w2 > 1e-18 * u.lengthSqrd() * v.lengthSqrd())) return false;
    const double t = (c - a).crossProduct(v).dotProduct(w) / w2;
    const double s = (c - a).crossProduct(u).dotProduct(w) / w2;
    const OdGePoint3d p = a + u * t, q = c + v * s;
    // In space two lines that are not parallel may still miss each other; p and q are then the
    // ends of the shortest gap between them, and only a gap within tolerance counts as a meeting.
    if (p.distanceTo(q) > std::max(gTolerance, 1e-9 * (u.length() + v.length()))) return false;
    out = p;
    return true;
}

// The corner construction shared by the offset and the mitres: through A, the midpoint of B and
// C, and D; B and C projected on that plane; the lines A-B and C-D met. False when either fails.
bool cornerPoint(const OdGePoint3d& A, const OdGePoint3d& B, const OdGePoint3d& C, const OdGePoint3d& D,
                 OdGePoint3d& out)
{
    // B and C are the two ends at the joint and need not coincide, nor lie in one plane with A and
    // D. Projecting them on a common plane makes the two lines coplanar, so they meet unless they
    // are parallel. Two pieces in one straight line give no plane and fail here, which is why the
    // command drops vertices lying on a segment before the sweep.
    OdGePlane plane;
    if (!planeThrough(A, B + (C - B) * 0.5, D, plane)) return false;
    return meetLines(A, plane.closestPointTo(B), plane.closestPointTo(C), D, out);
}

// Profile x and y are measured along the frame's first two axes and z is forced to 0, so the copy
// lies flat in the section plane through the frame's origin.
std::vector<OdGePoint3d> placed(const std::vector<OdGePoint3d>& profile, const OdGeMatrix3d& frame)
{
    std::vector<OdGePoint3d> out;
    out.reserve(profile.size());
    for (const OdGePoint3d& p : profile) out.push_back(OdGePoint3d(p.x, p.y, 0.0).transformBy(frame));
    return out;
}

// Copies the coordinates only; the list stays with the caller, who still has to free it.
std::vector<OdGePoint3d> toPoints(const VertexNode* head)
{
    std::vector<OdGePoint3d> out;
    for (const VertexNode* v = head; v; v = v->next) out.push_back(OdGePoint3d(v->x, v->y, v->z));
    return out;
}

// Drops every vertex lying on the segment between its neighbours (cyclically when closed, the
// ends kept when open); a repeated closing point goes with them.
void removePointsOnSegments(std::vector<OdGePoint3d>& p, bool closed)
{
    if (closed && p.size() > 1 && arePointsCoincident(GeomPoint(p.back()), GeomPoint(p.front()), 1)) p.pop_back();
    // The index stays put after an erase, because the next vertex has moved into the place and has
    // new neighbours. Open path (0,0), (5,0), (10,0), (10,10): the second is erased, then (10,0)
    // is tested at the same index against (0,0) and (10,10) and kept. Removal stops at two points,
    // and testing the size first keeps the unsigned subtraction from wrapping.
    for (std::size_t i = closed ? 0 : 1; p.size() > 2 && i < p.size() - (closed ? 0 : 1);) {
        const std::size_t n = p.size();
        if (isPointOnSegment(GeomPoint(p[i]), GeomPoint(p[(i + n - 1) % n]), GeomPoint(p[(i + 1) % n])))
            p.erase(p.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// Draws screen vectors that never enter the drawing, so every way out of the command has to wipe
// them with clearTemporary or leave them until the next redraw. The closing edge is drawn only
// from three points up; with two it would repeat the first.
void drawTemporary(const std::vector<OdGePoint3d>& p, bool closed)
{
    for (std::size_t i = 0; i + 1 < p.size() || (closed && i < p.size() && p.size() > 2); ++i) {
        const OdGePoint3d& a = p[i];
        const OdGePoint3d& b = p[(i + 1) % p.size()];
        gcedGrDraw(&a.x, &b.x, 8, 1);
        if (i + 1 >= p.size()) break;
    }
}

void clearTemporary() { gcedRedraw(nullptr, 1); }

// The first piece of the generatrix, from the end of the picked line or arc nearer the pick,
// and its record (an arc run clockwise has kind -1). Null with `failed` when the arc gives no
// chords.
VertexNode* firstPieceFromPick(const ContourSegment* s, const GeomPoint& pick, double chord, bool& failed,
                               ContourSegment** record)
{
    failed = false;
    if (s->kind == 1) {
        // For an arc, first is the centre and second holds the radius and the start and end
        // angles. The angles belong to the plane of the normal, so the centre and the pick are
        // both converted to that system before any angle is compared.
        VertexNode* chords =
            approximateArcByChords(chord, s->first, s->second[0], s->second[1], s->second[2], nullptr, 1, s->normal);
        if (!chords) {
            failed = true;
            return nullptr;
        }
        GeomPoint S, E;
        getContourArcEndPoints(s, S, E);
        const double toPick =
            getCcwSweep(s->second[1], getAngle2d(wcsToEcs(s->normal, s->first), wcsToEcs(s->normal, pick)));
        const double fromPick =
            getCcwSweep(getAngle2d(wcsToEcs(s->normal, s->first), wcsToEcs(s->normal, pick)), s->second[2]);
        // The end with the shorter sweep to the pick becomes the start. On an arc from 0 to 90
        // degrees picked at 80, toPick is 80 and fromPick 10, so the chords are reversed and the
        // path leaves from the 90 degree end.
        const bool reversed = toPick > fromPick;
        if (reversed) chords = reverseVertexList(chords);
        if (record) *record = initContourSegment(s->first, s->second, s->normal, reversed ? -1 : 1, nullptr);
        return chords;
    }
    GeomPoint a = s->first, b = s->second;
    // A straight piece is turned so that it starts at the end nearer the pick; the record takes
    // the same order as the vertices, so both describe one direction.
    if (getDistance3d(pick, b) < getDistance3d(pick, a)) std::swap(a, b);
    if (record) *record = initContourSegment(a, b, std::nullopt, 0, nullptr);
    VertexNode* out = nullptr;
    appendVertex(&out, a[0], a[1], a[2], 1, nullptr, 0);
    appendVertex(&out, b[0], b[1], b[2], 1, nullptr, 0);
    return out;
}

} // namespace

// ---- the preview and its jig -------------------------------------------------------------------

bool EDFX_ASSECORNICIONI::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return false;
    // Draws separate two-point polylines so that the closing edge can be added without repeating a
    // point in the data. As in drawTemporary, it appears only with more than two points.
    auto group = [&](const std::vector<OdGePoint3d>& p, bool closed, int color) {
        wd->subEntityTraits().setColor(static_cast<uint16_t>(color));
        const std::size_t n = p.size();
        for (std::size_t i = 0; i + 1 < n || (closed && n > 2 && i < n); ++i) {
            const OdGePoint3d pts[2] = {p[i], p[(i + 1) % n]};
            wd->geometry().polyline(2, pts);
            if (i + 1 >= n) break;
        }
    };
    if (generatrix) group(*generatrix, generatrixClosed, 4);
    group(profile, profileClosed, 1);
    return true;
}

AJIG_ASSECORNICIONI::AJIG_ASSECORNICIONI() : preview(EDFX_ASSECORNICIONI::createObject()) {}
AJIG_ASSECORNICIONI::~AJIG_ASSECORNICIONI() = default;

GcEdJig::DragStatus AJIG_ASSECORNICIONI::sampler()
{
    setKeywordList("Inverti");
    // Enter has to be accepted as an answer, since it is how the user confirms the side shown; the
    // keyword is the only other reply that chooseProfileSide acts on without giving up.
    setUserInputControls(kNullResponseAccepted);
    OdGePoint3d p;
    const DragStatus s = acquirePoint(p);
    // A plain point changes nothing: the preview is redrawn only after a flip.
    return s == kNormal ? kNoChange : s;
}

// ---- the dialog --------------------------------------------------------------------------------

DLG_CORNICIONI::DLG_CORNICIONI(CWnd* parent) : CDialog(kIddCornicioni, parent)
{
    bindCommand(kIdcCornGeneratrix, [this] { choose(GeneratrixMode::Entities); });
    bindCommand(kIdcCornPoints, [this] { choose(GeneratrixMode::Points); });
    bindCommand(kIdcCornPerimeter, [this] { choose(GeneratrixMode::Perimeter); });
}

void DLG_CORNICIONI::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcCornChordGeneratrix, chordGeneratrix_);
    DDX_Control(dx, kIdcCornChordProfile, chordProfile_);
    DDX_Control(dx, kIdcCornOffset, offset_);
    DDX_Check(dx, kIdcCornClosure, closure_);
    DDX_Check(dx, kIdcCornVerticalAxis, verticalAxis_);
    DDX_Check(dx, kIdcCornFloorLink, floorLink_);
    DDX_Text(dx, kIdcCornLayer, layer_);
}

BOOL DLG_CORNICIONI::OnInitDialog()
{
    // The starting values of closure, vertical axis and floor link are repeated in cmdGPROF, which
    // reads the same items again; a change here needs the same change there.
    double chordG = 20.0, chordP = 4.0, offset = 0.0;
    getSetupReal(items::kChordGeneratrix, chordG);
    getSetupReal(items::kChordProfile, chordP);
    getSetupReal(items::kOffset, offset);
    int closure = 1, vertical = 0, link = 0;
    getSetupShort(items::kClosure, closure);
    getSetupShort(items::kVerticalAxis, vertical);
    getSetupShort(items::kFloorLink, link);
    closure_ = closure > 0;
    verticalAxis_ = vertical > 0;
    floorLink_ = link > 0;
    layer_ = "3DCORNICIONI";
    getSetupString(items::kLayer, layer_);
    // The base call runs the data exchange towards the controls, so the check boxes and the layer
    // text must have their values before it. The numeric edits are attached to their windows by
    // that same exchange, so they can be set up and filled only after it.
    CDialog::OnInitDialog();
    for (CadvNumEdit* e : {&chordGeneratrix_, &chordProfile_, &offset_}) e->setDecimals(10);
    chordGeneratrix_.setSignRules(0, 0);
    chordProfile_.setSignRules(0, 0);
    offset_.setSignRules(2, 0);
    chordGeneratrix_.setValue(chordG);
    chordProfile_.setValue(chordP);
    offset_.setValue(offset);
    return TRUE;
}

// Nothing is stored until the three numbers and the data exchange have all been accepted, so a
// rejected entry leaves the earlier settings untouched.
bool DLG_CORNICIONI::saveSettings()
{
    for (CadvNumEdit* e : {&chordGeneratrix_, &chordProfile_, &offset_})
        if (!e->validate(true)) return false;
    if (!UpdateData(TRUE)) return false;
    setSetupReal(items::kChordGeneratrix, chordGeneratrix_.getValue());
    setSetupReal(items::kChordProfile, chordProfile_.getValue());
    setSetupReal(items::kOffset, offset_.getValue());
    setSetupString(items::kLayer, layer_);
    setSetupShort(items::kClosure, static_cast<int16_t>(closure_ ? 1 : 0));
    setSetupShort(items::kVerticalAxis, static_cast<int16_t>(verticalAxis_ ? 1 : 0));
    setSetupShort(items::kFloorLink, static_cast<int16_t>(floorLink_ ? 1 : 0));
    return true;
}

// A button closes the dialog only when the settings were stored. The command takes just the mode
// from the dialog object and reads the rest from the setup, so closing without saving would run it
// on old values.
void DLG_CORNICIONI::choose(GeneratrixMode m)
{
    if (!saveSettings()) return;
    mode = m;
    EndDialog(IDOK);
}

// ---- the geometry ------------------------------------------------------------------------------

bool computeSegmentFrames(const OdGePoint3d& P, const OdGePoint3d& Q, OdGeMatrix3d& atP, OdGeMatrix3d& atQ)
{
    // The section's z axis points back along the piece, x to its right in plan, and y follows from
    // them. For P (0,0,0) and Q (10,0,0): w is (-1,0,0), x is (0,-1,0) and y is (0,0,1), so
    // profile height goes upwards. On a sloping piece y tilts with it and the section stays square
    // to the piece. P and Q must differ, otherwise w and y are zero and the copy collapses.
    const OdGeVector3d w = unitOrZero(P - Q);
    const OdGeVector3d x = rightOf(P, Q);
    const OdGeVector3d y = w.crossProduct(x);
    atP.setCoordSystem(P, x, y, w);
    atQ.setCoordSystem(Q, x, y, w);
    return true;
}

// Works in three passes: offset the path, set an unmitred profile copy at both ends of every
// piece, then move the copies onto their common mitres. It assumes z is up, so cmdGPROF turns an
// inclined path into a suitable frame beforehand. With fewer than two points the sections stay
// empty, and writeSweep refuses to go on.
void CPROFILI::buildSections()
{
    const std::size_t n = generatrix.size();
    sections.clear();
    if (n < 2) return;
    // The generatrix moved to the right of every piece by the offset, corners met.
    std::vector<OdGePoint3d> g(n);
    // Each vertex is the meeting point of the two neighbouring pieces after both have moved right.
    // Path (0,0), (10,0), (10,10) with offset 1: the first piece moves to y = -1, the second to x
    // = 11, and the middle vertex becomes (11,-1).
    for (std::size_t i = 0; i < n; ++i) {
        const OdGePoint3d& r = generatrix[i];
        const bool first = i == 0 && !generatrixClosed, last = i + 1 == n && !generatrixClosed;
        const OdGePoint3d& prev = generatrix[(i + n - 1) % n];
        const OdGePoint3d& next = generatrix[(i + 1) % n];
        OdGePoint3d A, B, C, D;
        // The end of an open path has only one piece. The missing one is replaced by a line
        // through the vertex square to the path in plan, so the end moves straight sideways. The
        // 10.0 only gives that line a direction; its length does not enter the meeting point.
        if (first) {
            A = r;
            B = r + rightOf(r, next) * 10.0;
        } else {
            const OdGeVector3d m = rightOf(prev, r) * offset;
            A = r + m;
            B = prev + m;
        }
        if (last) {
            C = r;
            D = r + rightOf(prev, r) * 10.0;
        } else {
            const OdGeVector3d m = rightOf(r, next) * offset;
            C = r + m;
            D = next + m;
        }
        // A corner that cannot be built keeps the vertex where it was, so the path keeps its
        // number of points and later indexes stay valid; the failure is counted for the message at
        // the end of the command.
        if (!cornerPoint(A, B, C, D, g[i])) {
            g[i] = r;
            ++failedJoints;
        }
    }
    // A closed path of four vertices has four pieces and four joints, the last leading back to the
    // first; an open one has three pieces and two joints, and its outer sections stay square to
    // the path.
    const std::size_t pieces = generatrixClosed ? n : n - 1;
    for (std::size_t i = 0; i < pieces; ++i) {
        OdGeMatrix3d atP, atQ;
        computeSegmentFrames(g[i], g[(i + 1) % n], atP, atQ);
        sections.push_back({placed(profile, atP), placed(profile, atQ)});
    }
    const std::size_t joints = generatrixClosed ? sections.size() : sections.size() - 1;
    for (std::size_t k = 0; k < joints; ++k) {
        CorniceSection& s = sections[k];
        CorniceSection& t = sections[(k + 1) % sections.size()];
        for (std::size_t j = 0; j < profile.size(); ++j) {
            OdGePoint3d x;
            // Every profile point is mitred on its own, by meeting the two edges it traces. On the
            // path (0,0), (10,0), (10,10) a point with x = -1 runs along y = 1 and then x = 9, so
            // both copies move to (9,1). If the edges do not meet, both copies keep their square
            // positions and a gap or overlap is left at that point.
            if (cornerPoint(s.start[j], s.end[j], t.start[j], t.end[j], x)) {
                s.end[j] = x;
                t.start[j] = x;
            } else {
                ++failedJoints;
            }
        }
    }
    // The offset path replaces the picked one, and writeSweep takes the insertion point from it. A
    // second call on the same object would apply the offset again.
    generatrix = g;
}

// Fills one end of an open sweep: the section is laid flat in its own plane, triangulated there,
// and each triangle is given to the sink that also receives the side faces. Returns false only
// when the sink refuses a face.
bool CPROFILI::writeEndCap(const std::vector<OdGePoint3d>& copy, const FaceSink& face)
{
    VertexNode* list = nullptr;
    for (const OdGePoint3d& p : copy) appendVertex(&list, p.x, p.y, p.z, 1, nullptr, 0);
    OwnedVertexList owned(list);
    double a = 0, b = 0, c = 0, d = 0;
    // A section that defines no plane has no area to fill, so the cap is skipped and counted as
    // success, letting the sides still be written.
    if (!computePolygonPlane(list, &a, &b, &c, &d)) return true;
    OdGeMatrix3d toWorld;
    const OdGeVector3d nz(a, b, c);
    const OdGeVector3d nx = OdGeMatrix3d::arbitraryXAxis(nz);
    // The frame starts at the section's first point and takes its x axis from the normal by the
    // arbitrary axis rule, so any normal gives usable axes, even one parallel to world z.
    toWorld.setCoordSystem(copy.front(), nx, nz.crossProduct(nx).normal(), nz);
    const OdGeMatrix3d toPlane = toWorld.inverse();
    VertexNode* flat = nullptr;
    for (const OdGePoint3d& p : copy) {
        const OdGePoint3d q = OdGePoint3d(p).transformBy(toPlane);
        appendVertex(&flat, q.x, q.y, 0.0, 0, nullptr, 0);
    }
    // The turn has to come before the numbering below, so that the indexes run in the final order
    // of the ring.
    if (ringWinding(flat) == 1) flat = reverseVertexList(flat);
    int order = 0;
    // The data field carries a plain index from 0 to order - 1 stored as a pointer; it is not an
    // address and must never be followed or freed.
    for (VertexNode* v = flat; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<intptr_t>(order++));
    // The sink expects world coordinates, so the triangulator is given the matrix that leads back
    // from the flat ring.
    const Matrix4x4 M = toMatrix4x4(toWorld);
    PolygonNode* faces = triangulateVertexListToFaceList(flat, order - 1, &M);
    bool ok = true;
    for (const Face3dRecord& f : faceListToRecords(faces)) {
        const OdGePoint3d p[4] = {OdGePoint3d(f.corner[0][0], f.corner[0][1], f.corner[0][2]),
                                  OdGePoint3d(f.corner[1][0], f.corner[1][1], f.corner[1][2]),
                                  OdGePoint3d(f.corner[2][0], f.corner[2][1], f.corner[2][2]),
                                  OdGePoint3d(f.corner[3][0], f.corner[3][1], f.corner[3][2])};
        if (!(ok = face(p, f.flags))) break;
    }
    freeVertexList(faces);
    return ok;
}

// Opens the block if one is wanted, sends the caps and sides through one sink, then closes and
// inserts the block. Any refusal returns false after undoing what was written: loose faces are
// deleted one by one, an unfinished block is abandoned, a finished one is purged.
bool CPROFILI::writeSweep()
{
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::string name = layer;
    double level = 0.0;
    if (floorLink) getSetupReal(items::kFloorLevel, level);
    if (!ensureLayerExists(name, defs, floorLink, level, false, nullptr)) return false;
    if (sections.empty()) return false;
    OdGeVector3d shift(0, 0, 0);
    const OdGePoint3d at = generatrix.front();
    const OdGePoint3d zero(0, 0, 0);
    if (generateBlock) {
        // Block faces are stored relative to the first path point and the INSERT is placed there.
        // With that point at (100,50,0), a corner at (103,50,2) is stored as (3,0,2) and appears
        // in its old position. Without a block the shift stays zero.
        OdRbList block(
            odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<int16_t>(65), 10, &zero.x, RTNONE));
        if (gcdbEntMake(block.get()) != RTNORM) return false;
        shift = at.asVector();
    }
    // Without a block every face goes straight into the drawing: on a refusal those already
    // written are taken out again.
    std::vector<std::array<int64_t, 2>> written;
    // Edge flags go to group 70, where a set bit hides an edge; sides pass 0 and show all four.
    // Colour 256 is BYLAYER. The last entity is noted only for loose faces, since those in an open
    // block definition are not entities of the drawing.
    const FaceSink face = [&](const OdGePoint3d(&c)[4], int flags) {
        const OdGePoint3d p[4] = {c[0] - shift, c[1] - shift, c[2] - shift, c[3] - shift};
        OdRbList l(odutBuildList(RTDXF0, "3DFACE", 8, name.c_str(), 62, static_cast<int16_t>(256), 10, &p[0].x, 11,
                                 &p[1].x, 12, &p[2].x, 13, &p[3].x, 70, static_cast<int16_t>(flags), RTNONE));
        if (gcdbEntMake(l.get()) != RTNORM) return false;
        ads_name e;
        if (!generateBlock && gcdbEntLast(e) == RTNORM) written.push_back({e[0], e[1]});
        return true;
    };
    bool ok = true;
    // Caps make sense only where the sweep has ends and the profile encloses an area, so a closed
    // path gets none even when the setting is on.
    if (closeEnds && !generatrixClosed && profileClosed)
        ok = writeEndCap(sections.front().start, face) && writeEndCap(sections.back().end, face);
    const std::size_t m = profile.size();
    for (std::size_t s = 0; ok && s < sections.size(); ++s) {
        const CorniceSection& sec = sections[s];
        for (std::size_t j = 0; ok && j < m; ++j) {
            if (j + 1 == m && !profileClosed) break;
            const std::size_t k = (j + 1) % m;
            // The corners go round the quadrilateral: along the start section, across to the end
            // section and back. Listing the end points the other way would cross two sides.
            const OdGePoint3d c[4] = {sec.start[j], sec.start[k], sec.end[k], sec.end[j]};
            ok = face(c, 0);
        }
    }
    if (!generateBlock) {
        if (!ok)
            for (const auto& e : written) {
                const ads_name h{e[0], e[1]};
                gcdbEntDel(h);
            }
        return ok;
    }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    std::string blockName;
    // The name given to the anonymous block is known only once ENDBLK has been accepted, and is
    // then fetched with gcedGetInput. The order of the tests matters: after a refused face ENDBLK
    // is not sent, and the null gcdbEntMake drops the open definition.
    if (!ok || gcdbEntMake(end.get()) != RTNORM || gcedGetInput(blockName) != RTNORM || blockName.empty()) {
        gcdbEntMake(nullptr);
        return false;
    }
    OdRbList ins(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, name.c_str(), 10, &at.x, RTNONE));
    if (gcdbEntMake(ins.get()) == RTNORM) return true;
    // Here the definition is complete but nothing refers to it, so it is removed by name to leave
    // the drawing as it was.
    purgeUnreferencedAnonymousBlocks({blockName});
    return false;
}

// The zero result lets callers test for a missing direction instead of dividing by zero;
// chooseProfileSide relies on it when the view lies in the path's plane.
OdGeVector3d unitOrZero(const OdGeVector3d& v)
{
    const double l = v.length();
    return l > 0 ? v / l : OdGeVector3d(0, 0, 0);
}

// Returns an empty path on cancel or when the arc gives no chords, and asks again after a missed
// pick, a wrong entity type or an unreadable path. When records is given it is cleared first, so
// it is valid on every return, and the caller then owns the chain of segments put there.
std::vector<OdGePoint3d> pickGeneratrixPath(double chordLength, ContourSegment** records)
{
    if (records) *records = nullptr;
    for (;;) {
        ads_name e{0, 0};
        double pt[3] = {0, 0, 0};
        const int rc = gcedEntSel(kMsgPickEntity, e, pt);
        if (rc != RTNORM) {
            // ERRNO 7 means that the pick hit nothing, which deserves another try; every other
            // failure ends the selection.
            if (rc != RTCAN && sysVarInt("ERRNO") == 7) continue;
            return {};
        }
        std::string type;
        getEntityTypeAndColor(e, type, nullptr);
        if (!equalsNoCase(type, "LINE") && !equalsNoCase(type, "ARC") && !equalsNoCase(type, "LWPOLYLINE")) {
            gcutPrintf("%s", kMsgOnlyLinesArcs);
            continue;
        }
        double snapped[3];
        // Moves the pick onto the curve, so that the choice of the nearer end is made from a point
        // on the entity; if the snap fails the raw point is used.
        if (gcedOsnap(pt, "_NEAR", snapped) == RTNORM) std::memcpy(pt, snapped, sizeof pt);
        const GeomPoint pick{pt[0], pt[1], pt[2]};
        ContourSegment* segments = nullptr;
        if (equalsNoCase(type, "LWPOLYLINE")) {
            segments = readPolylineSegments(e, pick);
        } else {
            // The picked entity comes first.
            ads_name joined;
            collectJoinedLinesAndArcs(e, joined);
            segments = buildLineArcPathFromSelection(e, joined);
            gcedSSFree(joined);
        }
        if (!segments) continue;
        bool failed = false;
        ContourSegment* first = nullptr;
        VertexNode* start = firstPieceFromPick(segments, pick, chordLength, failed, records ? &first : nullptr);
        if (failed) {
            freeContourSegments(segments);
            gcedAlert(kMsgArcTooFine);
            return {};
        }
        // The head is cut off before it is freed, because the remaining segments are still needed
        // to continue the chain from the first piece's two ends.
        ContourSegment* rest = segments->next;
        segments->next = nullptr;
        freeContourSegments(segments);
        const VertexNode* tail = start;
        while (tail->next) tail = tail->next;
        const GeomPoint S{start->x, start->y, start->z}, E{tail->x, tail->y, tail->z};
        // An open chain is a path too.
        ContourSegment* chained = nullptr;
        VertexNode* chain =
            rest ? chainSegmentsIntoContour(0, rest, S, E, start, 2, chordLength, records ? &chained : nullptr, 1)
                 : start;
        freeContourSegments(rest);
        std::vector<OdGePoint3d> path = toPoints(chain);
        freeVertexList(chain);
        if (records) {
            // Puts the record of the first piece ahead of the others, so the records follow the
            // path from its start.
            if (first) first->next = chained;
            *records = first ? first : chained;
        }
        return path;
    }
}

void CPROFILI::pickGeneratrixEntities(double chordLength) { generatrix = pickGeneratrixPath(chordLength, nullptr); }

// Shows the profile at the first piece and lets the user flip it until Enter. It needs at least
// two path points and, for the plane, planePoint set beforehand; on success it leaves planeNormal
// and sideVector for the caller, on refusal or cancel they stay unset.
bool CPROFILI::chooseProfileSide()
{
    AJIG_ASSECORNICIONI jig;
    jig.preview->generatrixClosed = generatrixClosed;
    jig.preview->profileClosed = profileClosed;
    jig.preview->generatrix = &generatrix;
    resbuf rb{};
    OdGeVector3d view(0, 0, 1);
    if (gcedGetVar("VIEWDIR", &rb) == RTNORM && rb.restype == RT3DPOINT)
        view = OdGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
    const OdGePoint3d& p0 = generatrix[0];
    const OdGePoint3d& p1 = generatrix[1];
    if (arePointsCollinear(GeomPoint(p0), GeomPoint(p1), GeomPoint(p0 + view), gTolerance)) {
        gcutPrintf("%s", kMsgEndOn);
        return false;
    }
    OdGeVector3d d = unitOrZero(p1 - p0);
    OdGePlane plane;
    if (!planeThrough(p0, p1, planePoint, plane)) {
        gcutPrintf("%s", kMsgNoPlane);
        return false;
    }
    // The vector from the plane to a point displaced towards the viewer gives the normal on the
    // viewer's side, so profile height points at the user whatever the order of the path points.
    // It is zero when the view runs within the plane, and then no side can be told.
    const OdGePoint3d eye = p0 + view;
    const OdGeVector3d n = unitOrZero(eye - plane.closestPointTo(eye));
    if (n.length() == 0.0) {
        gcutPrintf("%s", kMsgNoPlane);
        return false;
    }
    OdGeVector3d s = unitOrZero(n.crossProduct(d));
    // The preview uses the side as profile x and the normal as profile y, the same placement the
    // sections get later. For a path along +X seen from above, n is (0,0,1) and s is n x d =
    // (0,1,0), so the profile first appears to the left.
    auto place = [&] {
        OdGeMatrix3d T;
        T.setCoordSystem(p0 + s * offset, s, n, d);
        jig.preview->profile = placed(profile, T);
    };
    place();
    for (;;) {
        jig.setDispPrompt("%s", kMsgSidePrompt);
        const GcEdJig::DragStatus st = jig.drag();
        if (st == GcEdJig::kCancel || st == GcEdJig::kOther) return false;
        if (st == GcEdJig::kKW1) {
            // Both d and s change sign together, which keeps s, n and d right-handed and turns the
            // preview half round the normal; the offset follows, since place measures it along s.
            d = -d;
            s = -s;
            place();
            continue;
        }
        planeNormal = n;
        sideVector = s;
        return true;
    }
}

// ---- the command -------------------------------------------------------------------------------

void cmdGPROF()
{
    GeneratrixMode mode;
    {
        // The scope makes the roofs module supply the dialog's resources, and ends with this
        // block, before any input is asked in the drawing.
        CResourceScope scope(roofsResourceModule());
        DLG_CORNICIONI dlg;
        if (dlg.DoModal() != IDOK) return;
        mode = dlg.mode;
    }
    CPROFILI rec;
    {
        int v = 1;
        getSetupShort(items::kBlock, v);
        rec.generateBlock = v > 0;
        v = 0;
        getSetupShort(items::kFloorLink, v);
        rec.floorLink = v > 0;
        v = 0;
        getSetupShort(items::kVerticalAxis, v);
        rec.verticalAxis = v > 0;
        v = 1;
        getSetupShort(items::kClosure, v);
        rec.closeEnds = v > 0;
        getSetupString(items::kLayer, rec.layer);
        getSetupReal(items::kOffset, rec.offset);
        getSetupReal(items::kChordGeneratrix, rec.chord);
    }
    double profileChord = 4.0;
    getSetupReal(items::kChordProfile, profileChord);

    switch (mode) {
    case GeneratrixMode::Points: {
        gcutPrintf("%s", kMsgClosedHint);
        std::string keyword;
        VertexNode* head = nullptr;
        unsigned char closedFlag = 0;
        const int n = inputVertexList("", "\nPrimo punto della generatrice:", "[Annulla]Punto numero", keyword, &head,
                                      &closedFlag, false, false);
        OwnedVertexList owned(head);
        // A negative count ends the command quietly; zero or one point gets the message, since a
        // sweep needs at least one piece.
        if (n < 0) return;
        if (n < 2) {
            gcutPrintf("%s", kMsgTwoPoints);
            return;
        }
        rec.generatrix = toPoints(head);
        break;
    }
    case GeneratrixMode::Perimeter: {
        ads_name picked{0, 0};
        double pick[3] = {0, 0, 0};
        VertexNode* ring = pickOuterPerimeter(1, rec.chord, picked, pick);
        if (!ring) return;
        OwnedVertexList owned(ring);
        OdRbList l(gcdbEntGet(picked));
        std::string type;
        getEntityTypeAndColor(picked, type, nullptr);
        // The ring is turned to run away from the end nearer the pick. For a line from x = 0 to x
        // = 10 picked at 8, the distances are 2 to the end and 8 to the start, so it is reversed;
        // an arc compares the two sweeps in the same way.
        bool reverse = false;
        const GeomPoint P{pick[0], pick[1], pick[2]};
        if (equalsNoCase(type, "LINE")) {
            const resbuf* a = findResbufByCode(l.get(), 10);
            const resbuf* b = findResbufByCode(l.get(), 11);
            reverse = a && b && getDistance2d(P, b->resval.rpoint) < getDistance2d(P, a->resval.rpoint);
        } else {
            ArcRecord arc{};
            if (readArcEntity(picked, &arc)) {
                const double at = getAngle2d(arc.center, P);
                reverse = getCcwSweep(arc.startAngle, at) > getCcwSweep(at, arc.endAngle);
            }
        }
        rec.generatrix = toPoints(ring);
        if (reverse) std::reverse(rec.generatrix.begin(), rec.generatrix.end());
        // Repeating the last point in front makes first and last coincide, so the test below
        // recognises a closed path. P0 P1 P2 P3 becomes P3 P0 P1 P2 P3, and after the duplicate at
        // the back is dropped the path starts with the piece P3 P0.
        if (!rec.generatrix.empty()) rec.generatrix.insert(rec.generatrix.begin(), rec.generatrix.back());
        break;
    }
    case GeneratrixMode::Entities:
        rec.pickGeneratrixEntities(rec.chord);
        if (rec.generatrix.empty()) return;
        break;
    }

    // Closure is read from the points themselves, whichever way they were picked. It must be
    // tested before the cleaning step, which removes the repeated point that proves it.
    rec.generatrixClosed = rec.generatrix.size() > 2 &&
                           arePointsCoincident(GeomPoint(rec.generatrix.back()), GeomPoint(rec.generatrix.front()), 1);
    removePointsOnSegments(rec.generatrix, rec.generatrixClosed);
    if (rec.generatrix.size() < 2) {
        gcutPrintf("%s", kMsgTwoPoints);
        return;
    }
    // With a vertical axis the section is oriented by the plan direction of each piece, so a piece
    // that has none must be refused. The pair from last to first is checked only on a closed path.
    if (rec.verticalAxis) {
        const std::size_t n = rec.generatrix.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            if ((j != 0 || rec.generatrixClosed) &&
                arePointsCoincident(GeomPoint(rec.generatrix[i]), GeomPoint(rec.generatrix[j]), 0)) {
                gcutPrintf("%s", kMsgVertical);
                return;
            }
        }
    }
    drawTemporary(rec.generatrix, rec.generatrixClosed);

    // An inclined sweep needs a plane: two path points and a third one off their line. A path of
    // three or more vertices supplies its own; a single piece makes the user pick one, and aligned
    // points are refused until a usable one comes.
    if (!rec.verticalAxis) {
        if (rec.generatrix.size() > 2) {
            rec.planePoint = rec.generatrix[2];
        } else {
            for (;;) {
                double pt[3];
                gcedInitGet(1, nullptr);
                if (gcedGetPoint(&rec.generatrix[0].x, kMsgThirdPoint, pt) != RTNORM) {
                    clearTemporary();
                    return;
                }
                const OdGePoint3d q(pt[0], pt[1], pt[2]);
                if (!arePointsCollinear(GeomPoint(rec.generatrix[0]), GeomPoint(rec.generatrix[1]), GeomPoint(q),
                                        gTolerance)) {
                    rec.planePoint = q;
                    break;
                }
                gcutPrintf("\n%s", kMsgAligned);
            }
        }
    }

    VertexNode* ring = pickClosedOutline(kMsgProfile, -1, 2);
    if (!ring) {
        clearTemporary();
        return;
    }
    rec.profile = toPoints(ring);
    freeVertexList(ring);
    // The picker hands back a ring: the closing edge is the profile's own.
    rec.profileClosed = true;
    removePointsOnSegments(rec.profile, rec.profileClosed);
    if (rec.profile.size() < 2) {
        clearTemporary();
        return;
    }
    drawTemporary(rec.profile, rec.profileClosed);
    double pt[3];
    gcedInitGet(1, nullptr);
    if (gcedGetPoint(nullptr, kMsgOnGeneratrix, pt) != RTNORM) {
        clearTemporary();
        return;
    }
    // From here on the profile is relative to the point that will ride on the path: with a pick at
    // (100,20), a vertex at (103,25) becomes (3,5), 3 sideways and 5 along the section's height.
    for (OdGePoint3d& p : rec.profile) p = OdGePoint3d(p.x - pt[0], p.y - pt[1], 0.0);
    clearTemporary();

    if (rec.verticalAxis) {
        rec.buildSections();
    } else {
        if (!rec.chooseProfileSide()) return;
        const OdGeVector3d x = unitOrZero(rec.generatrix[1] - rec.generatrix[0]);
        OdGeMatrix3d S;
        // In this frame the path's plane is z = 0 and the normal is up. buildSections places the
        // profile to the right of the first piece, which is -y here, and S maps -y to sideVector;
        // so offset and profile land on the side accepted in the preview. The frame may be
        // left-handed, depending on the side chosen.
        S.setCoordSystem(rec.generatrix[0], x, -rec.sideVector, rec.planeNormal);
        const OdGeMatrix3d toS = S.inverse();
        for (OdGePoint3d& p : rec.generatrix) p.transformBy(toS);
        rec.buildSections();
        // The path must return to world coordinates together with the sections, because writeSweep
        // places the block at its first point.
        for (OdGePoint3d& p : rec.generatrix) p.transformBy(S);
        for (CorniceSection& s : rec.sections) {
            for (OdGePoint3d& p : s.start) p.transformBy(S);
            for (OdGePoint3d& p : s.end) p.transformBy(S);
        }
    }
    if (rec.failedJoints > 0) gcutPrintf(kMsgJoints, rec.failedJoints);
    if (!rec.writeSweep()) gcutPrintf("%s", kMsgNotWritten);
}
