/*
 * Builds a railing as one INSERT of an anonymous block, made of profiles swept along a path and of
 * copies of a model block spaced along it. The dialog saves its choices in the setup and the
 * command reads them back from there. The path is cleaned and moved so that its first vertex is
 * the block's origin, and the INSERT puts it back in place. RailingWriter makes the faces and
 * holds the status that the model blocks share, so the first failure stops the rest and the open
 * block definition is dropped. The layer must exist before the block is opened, and the block's
 * name is known only once it is closed.
 */
#include "roofs/railing.h"

#include <cmath>
#include <algorithm>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "common/triangulate.h"
#include "common/vertexinput.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "roofs/cornice.h"
#include "roofs/outline_input.h"

namespace {

namespace items {
// Numbers of the setup items. The dialog saves all of them except kFloorLevel, which the command
// only reads.
inline constexpr int kFloorLevel = 0, kChord = 192, kLayer = 209, kBlock = 210, kSpacing = 211, kDistance = 212,
                     kFloorLink = 213;
}

constexpr int kRailingIfcClass = 18;
constexpr const char* kRailingIfcName = "Ringhiera modello";
constexpr const char* kMsgSpacing = "L'interasse tra i blocchi deve essere maggiore di zero";
constexpr const char* kMsgClosedHint = "\nAl termine selezionare il primo punto se si vuole una generatrice chiusa";
constexpr const char* kMsgTwoPoints = "\nOccorre selezionare almeno due punti";
constexpr const char* kMsgVertical = "\nNon vi possono essere segmenti verticali nella direttrice";
constexpr const char* kMsgUTurn =
    "\nIl percorso torna su se stesso in un vertice: la sezione vi resta perpendicolare al tratto entrante";
constexpr const char* kMsgNotWritten = "\nImpossibile creare la ringhiera: il disegno non è stato modificato";

// Keeps anonymous and layout blocks, whose names begin with an asterisk, out of the dialog's list,
// together with "_origin" and names that begin with "edfx" in upper or lower case.
bool excludedBlockName(const std::string& name)
{
    if (name.empty() || name[0] == '*') return true;
    if (equalsNoCase(name, "_origin")) return true;
    return name.size() >= 4 && equalsNoCase(name.substr(0, 4), "edfx");
}

// A placed section: the profile's points in the frame of the vertex, and the frame itself.
struct Section {
    // Already transformed by the frame and in the reverse of the profile's order. Points with the
    // same index on two sections come from the same profile point, which is what sweep relies on
    // to join them.
    std::vector<OdGePoint3d> points;
    OdGeMatrix3d frame; // from the profile's (u, v) to the world
};

// Holds the path by reference, so the path must be in its final, shifted form before the writer is
// used and must outlive it.
class RailingWriter {
public:
    RailingWriter(const std::vector<OdGePoint3d>& path, bool closed, const std::string& layer)
        : path_(path), closed_(closed), layer_(layer)
    {
    }
    bool uTurn = false;
    // Once this is not RTNORM, face writes nothing more. The model block loops store their own
    // results here and stop on it too.
    int status = RTNORM;

    // The frame's z points back along the path, x is horizontal and up stays vertical even on a
    // slope. For a path along +X, z is (-1,0,0) and x is (0,-1,0), so the profile's u falls to the
    // right of the path and its v upwards.
    Section place(const std::vector<OdGePoint3d>& profile, std::size_t i)
    {
        const std::size_t n = path_.size();
        const OdGePoint3d& V = path_[i];
        // A missing neighbour means the end of an open path; a closed path wraps round, so each of
        // its vertices gets a mitre.
        const OdGePoint3d* A = i > 0 ? &path_[i - 1] : (closed_ ? &path_[n - 1] : nullptr);
        const OdGePoint3d* N = i + 1 < n ? &path_[i + 1] : (closed_ ? &path_[0] : nullptr);
        const OdGeVector3d up(0, 0, 1);
        OdGeVector3d z;
        double scale = 1.0;
        if (A && N) {
            const OdGeVector3d d = unitOrZero(V - *A), e = unitOrZero(*N - V);
            scale = getMitreScale(V - *A, *N - V);
            // At a corner the section lies in the plane that halves the turn. Only x is stretched
            // by the mitre scale, so the railing keeps its width along both segments and its
            // height is untouched.
            z = unitOrZero(-(d + e));
            // On a U-turn the two directions cancel out and leave no bisector, so the section is
            // set square to the incoming segment with no stretch.
            if (scale == 0.0 || z.length() == 0.0) {
                uTurn = true;
                scale = 1.0;
                z = -d;
            }
        } else if (A) {
            z = unitOrZero(*A - V);
        } else {
            z = unitOrZero(V - *N);
        }
        // A vertical segment would make z parallel to up and this product zero, which would
        // flatten the section; the command refuses such paths beforehand.
        const OdGeVector3d x = unitOrZero(up.crossProduct(z));
        Section s;
        s.frame.setCoordSystem(V, x * scale, up, z);
        for (auto it = profile.rbegin(); it != profile.rend(); ++it) {
            OdGePoint3d p(it->x, it->y, 0.0);
            s.points.push_back(p.transformBy(s.frame));
        }
        return s;
    }

    void face(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, int flags)
    {
        if (status != RTNORM) return;
        OdRbList l(odutBuildList(RTDXF0, "3DFACE", 8, layer_.c_str(), 10, &a.x, 11, &b.x, 12, &c.x, 13, &d.x, 70,
                                 static_cast<int16_t>(flags), RTNONE));
        status = gcdbEntMake(l.get());
    }

    // The profile triangulated in its own plane, then placed as the section was.
    void endCap(const std::vector<OdGePoint3d>& profile, const Section& s)
    {
        VertexNode* list = nullptr;
        int order = 0;
        for (auto it = profile.rbegin(); it != profile.rend(); ++it) {
            appendVertex(&list, it->x, it->y, 0.0, 0, nullptr, 0);
        }
        // The winding is settled before the vertices are numbered, so that the numbers in data
        // follow the final order. A profile of four points is numbered 0 to 3, and 3 is passed on
        // as the last number.
        if (ringWinding(list) == 1) list = reverseVertexList(list);
        for (VertexNode* v = list; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<intptr_t>(order++));
        const Matrix4x4 M = toMatrix4x4(s.frame);
        PolygonNode* faces = triangulateVertexListToFaceList(list, order - 1, &M);
        for (const Face3dRecord& f : faceListToRecords(faces))
            face(OdGePoint3d(f.corner[0][0], f.corner[0][1], f.corner[0][2]),
                 OdGePoint3d(f.corner[1][0], f.corner[1][1], f.corner[1][2]),
                 OdGePoint3d(f.corner[2][0], f.corner[2][1], f.corner[2][2]),
                 OdGePoint3d(f.corner[3][0], f.corner[3][1], f.corner[3][2]), f.flags);
        freeVertexList(faces);
    }

    // An open path of n vertices gives n - 1 bands and a cap at each end; a closed one gives n
    // bands and no caps. An open path of 4 vertices with a profile of 5 points makes 3 x 5 = 15
    // side faces.
    void sweep(const std::vector<OdGePoint3d>& profile)
    {
        const std::size_t n = path_.size();
        // Kept to the end because a closed path joins its last section back to this one.
        Section first = place(profile, 0);
        if (!closed_) endCap(profile, first);
        Section a = first;
        // Makes one face for each side of the profile; the modulo adds the side from the last
        // point to the first.
        auto join = [&](const Section& A, const Section& B) {
            const std::size_t m = A.points.size();
            for (std::size_t j = 0; j < m; ++j)
                face(A.points[j], B.points[j], B.points[(j + 1) % m], A.points[(j + 1) % m], 0);
        };
        for (std::size_t i = 1; i < n; ++i) {
            Section b = place(profile, i);
            join(a, b);
            a = std::move(b);
        }
        if (closed_)
            join(a, first);
        else
            endCap(profile, a);
    }

private:
    const std::vector<OdGePoint3d>& path_;
    bool closed_;
    std::string layer_;
};

// The path's vertices by x, to find where a segment's end lies along it.
class PathIndex {
public:
    explicit PathIndex(const std::vector<OdGePoint3d>& path) : path_(path)
    {
        // Sorting by x lets find look only at vertices within the tolerance in x instead of
        // walking the whole path for each segment.
        for (std::size_t i = 0; i < path.size(); ++i) byX_.push_back({path[i].x, i});
        std::sort(byX_.begin(), byX_.end());
    }
    // The nearest vertex within the tolerance (the first such by x), or the path's size.
    std::size_t find(const OdGePoint3d& p) const
    {
        const double tol = std::max(gTolerance, 1e-9);
        // Index 0 is the smallest partner for this x, so no vertex with exactly that x is skipped.
        auto it = std::lower_bound(byX_.begin(), byX_.end(), std::pair<double, std::size_t>(p.x - tol, 0));
        std::size_t best = path_.size();
        // Starting at the tolerance makes it the largest distance accepted, the limit itself
        // included.
        double d = tol;
        for (; it != byX_.end() && it->first <= p.x + tol; ++it) {
            const double e = path_[it->second].distanceTo(p);
            if (e <= d) {
                d = e;
                best = it->second;
            }
        }
        return best;
    }
    // Whether the line from S to E runs against the path (E met before S).
    bool against(const OdGePoint3d& S, const OdGePoint3d& E) const
    {
        const std::size_t n = path_.size(), s = find(S), e = find(E);
        // An end can be missing from the path, for instance when its vertex was removed as lying
        // on a straight run; the line then keeps its own direction.
        if (s >= n || e >= n) return false;
        // Neighbours are tested before the plain order because of the closing segment. On a closed
        // path of 4 vertices, going from 3 to 0 follows the path although 0 is less than 3, and
        // going from 0 to 3 runs against it.
        if (e == (s + 1) % n) return false;
        if (s == (e + 1) % n) return true;
        return e < s;
    }

private:
    const std::vector<OdGePoint3d>& path_;
    std::vector<std::pair<double, std::size_t>> byX_;
};

} // namespace

// The scale is 1 / cos(phi / 2) for a turn of phi: 1 when straight on, about 1.414 at 90 degrees.
// A zero vector gives 1, and a U-turn gives 0, which place takes as its signal. The clamp keeps
// rounding from pushing acos out of its range, and the 1e-9 limit is needed because the cosine of
// a rounded right angle is not exactly zero.
double getMitreScale(const OdGeVector3d& incoming, const OdGeVector3d& outgoing)
{
    const double li = incoming.length(), lo = outgoing.length();
    if (li == 0.0 || lo == 0.0) return 1.0;
    const double cosPhi = std::clamp(incoming.dotProduct(outgoing) / (li * lo), -1.0, 1.0);
    const double c = std::fabs(std::cos(std::acos(cosPhi) / 2));
    return c < 1e-9 ? 0.0 : 1.0 / c;
}

// Leaves distance free at both ends and rounds the number of gaps so that the step comes close to
// spacing. Length 100, distance 5 and spacing 20 leave 90, which gives 5 gaps of 18 and blocks at
// 5, 23, 41, 59, 77 and 95. When less than half a spacing is left there is a single block at
// distance; when the margins do not fit there is none.
std::vector<double> railingBlockDistances(double length, double distance, double spacing)
{
    std::vector<double> out;
    const double free = length - 2 * distance;
    if (free < 0 || !(spacing > 0)) return out;
    const double c = std::floor(free / spacing + 0.5);
    const double step = c > 0 ? free / c : spacing;
    for (int k = 0; k <= static_cast<int>(std::min(c, 1e6)); ++k) out.push_back(distance + k * step);
    return out;
}

// The spacing is measured as a chord, which spans 2 * asin(spacing / (2 * radius)). Only inner
// positions are returned, none at the arc's ends. Radius 100, spacing 20 and a quarter circle give
// 1.571 / 0.2003 = 7.84, rounded to 8 parts, so 7 blocks 11.25 degrees apart. A radius below the
// spacing gives none.
std::vector<double> railingArcBlockAngles(double radius, double sweep, double spacing)
{
    std::vector<double> out;
    if (!(spacing > 0) || radius < spacing || !(sweep > 0)) return out;
    const double alpha = std::asin(spacing / (2 * radius));
    const double n = std::clamp(std::floor(sweep / (2 * alpha) + 0.5), 1.0, 1e6);
    for (int k = 1; k < static_cast<int>(n); ++k) out.push_back(k * sweep / n);
    return out;
}

// ---- the dialog --------------------------------------------------------------------------------

CDLGGENRS::CDLGGENRS(CWnd* parent) : CDialog(kIddGenRs, parent) {}

void CDLGGENRS::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcGenRsChord, chord);
    DDX_Text(dx, kIdcGenRsLayer, layer);
    DDX_Text(dx, kIdcGenRsDistance, distance);
    DDX_Text(dx, kIdcGenRsSpacing, spacing);
    DDX_Control(dx, kIdcGenRsBlock, blocks_);
    DDX_CBString(dx, kIdcGenRsBlock, blockName);
    DDX_Check(dx, kIdcGenRsFloorLink, floorLink);
}

BOOL CDLGGENRS::OnInitDialog()
{
    // The members are loaded before the base OnInitDialog, which copies them into the controls
    // through DoDataExchange.
    getSetupString(items::kBlock, blockName);
    getSetupString(items::kLayer, layer);
    getSetupReal(items::kSpacing, spacing);
    getSetupReal(items::kDistance, distance);
    getSetupReal(items::kChord, chord);
    getSetupShort(items::kFloorLink, floorLink);
    CDialog::OnInitDialog();
    // The list can be filled only now, after the exchange has attached blocks_ to its control. The
    // 1 restarts the walk through the block table and the 0 continues it.
    for (OdRbList t(gcdbTblNext("BLOCK", 1)); t; t = OdRbList(gcdbTblNext("BLOCK", 0))) {
        const resbuf* n = findResbufByCode(t.get(), 2);
        const std::string name = n && n->resval.rstring ? n->resval.rstring : "";
        if (!excludedBlockName(name)) blocks_.AddString(name);
    }
    // The exchange ran while the list was still empty, so the saved block is selected here; a name
    // not in the list leaves nothing selected.
    const int at = blocks_.FindStringExact(-1, blockName);
    if (at >= 0) blocks_.SetCurSel(at);
    return TRUE;
}

void CDLGGENRS::OnOK()
{
    // Nothing is saved until the fields have been read and the spacing accepted; until then the
    // dialog stays open.
    if (!UpdateData(TRUE)) return;
    if (!(spacing > 0)) {
        MessageBox(kMsgSpacing, "", MB_OK);
        return;
    }
    setSetupString(items::kBlock, blockName);
    setSetupString(items::kLayer, layer);
    setSetupReal(items::kSpacing, spacing);
    setSetupReal(items::kDistance, distance);
    setSetupReal(items::kChord, chord);
    setSetupShort(items::kFloorLink, static_cast<int16_t>(floorLink ? 1 : 0));
    EndDialog(IDOK);
}

// ---- the command -------------------------------------------------------------------------------

void cmdGENRS()
{
    {
        // The inner block ends the dialog and the resource scope before any picking in the drawing
        // starts.
        CResourceScope scope(roofsResourceModule());
        CDLGGENRS dlg;
        if (dlg.DoModal() != IDOK) return;
    }
    std::string layer = "3DLRINGHIERE", blockName;
    getSetupString(items::kLayer, layer);
    getSetupString(items::kBlock, blockName);
    double spacing = 20.0, distance = 5.0;
    getSetupReal(items::kSpacing, spacing);
    getSetupReal(items::kDistance, distance);
    int floorLink = 0;
    getSetupShort(items::kFloorLink, floorLink);

    gcutPrintf("%s", kMsgClosedHint);
    std::string keyword;
    VertexNode* head = nullptr;
    unsigned char closedFlag = 0;
    const int n =
        inputVertexList("Seleziona", "\nPunto iniziale generatrice oppure [Seleziona entità]:", "[Annulla]Punto numero",
                        keyword, &head, &closedFlag, false, false);
    // Takes over the list only after inputVertexList has set head, and frees it on every return
    // below.
    OwnedVertexList owned(head);
    // A path of entities keeps its segments: the model blocks follow its lines and arcs.
    ContourSegment* picked = nullptr;
    // Refers to the pointer itself because picked is still null here; pickGeneratrixPath may fill
    // it later, and each return then frees the segments.
    struct Records {
        ContourSegment*& list;
        ~Records() { freeContourSegments(list); }
    } records{picked};
    std::vector<OdGePoint3d> path;
    if (n == -2) {
        double chord = 20.0;
        getSetupReal(items::kChord, chord);
        path = pickGeneratrixPath(chord, &picked);
        if (path.size() < 2) return;
    } else {
        if (n <= 0) return;
        if (n == 1) {
            gcutPrintf("%s", kMsgTwoPoints);
            return;
        }
        for (const VertexNode* v = head; v; v = v->next) path.push_back(OdGePoint3d(v->x, v->y, v->z));
    }
    bool closed = false;
    // A repeated first point marks the path as closed. It is dropped, since place and sweep wrap
    // round by themselves and would otherwise meet a segment of no length.
    if (path.size() > 2 && arePointsCoincident(GeomPoint(path.back()), GeomPoint(path.front()), 1)) {
        path.pop_back();
        closed = true;
    }
    // Vertices on the segment between their neighbours go; the ends of an open path stay.
    for (std::size_t i = closed ? 0 : 1; path.size() > 2 && i < path.size() - (closed ? 0 : 1);) {
        // The size is read again each round because vertices are erased, and i stays where it is
        // after an erase since the next vertex has moved into its place. Of (0,0), (5,0), (10,0)
        // the middle one goes and the loop stops at two.
        const std::size_t n = path.size();
        const OdGePoint3d& a = path[(i + n - 1) % n];
        const OdGePoint3d& b = path[(i + 1) % n];
        if (isPointOnSegment(GeomPoint(path[i]), GeomPoint(a), GeomPoint(b)))
            path.erase(path.begin() + static_cast<long>(i));
        else
            ++i;
    }
    if (path.size() < 2) {
        gcutPrintf("%s", kMsgTwoPoints);
        return;
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::size_t j = (i + 1) % path.size();
        // The pair from the last vertex to the first counts only on a closed path.
        if ((j != 0 || closed) && arePointsCoincident(GeomPoint(path[i]), GeomPoint(path[j]), 0)) {
            gcutPrintf("%s", kMsgVertical);
            return;
        }
    }

    // Profiles, the first picked last in the list.
    std::vector<std::vector<OdGePoint3d>> profiles;
    for (;;) {
        VertexNode* ring =
            pickClosedOutline(profiles.empty() ? "\nSelezionare primo profilo o Invio per nessun profilo:"
                                               : "\nSelezionare un altro profilo o Invio per terminare:",
                              0, 0);
        if (!ring) break;
        std::vector<OdGePoint3d> p;
        // The profile is taken in plan, without its height; its x and y become the offset across
        // the path and the height above it.
        for (const VertexNode* v = ring; v; v = v->next) p.push_back(OdGePoint3d(v->x, v->y, 0.0));
        freeVertexList(ring);
        profiles.insert(profiles.begin(), std::move(p));
    }
    // The name comes from the setup, so the block may not exist in this drawing; without it only
    // the profiles are built.
    const bool haveModel = !blockName.empty() && [&] {
        OdRbList t(gcdbTblSearch("BLOCK", blockName.c_str(), 0));
        return static_cast<bool>(t);
    }();
    OdGePoint3d base;
    if (!profiles.empty()) {
        double pt[3];
        // Rules out an empty answer, because the profiles cannot be placed without this point.
        gcedInitGet(1, nullptr);
        if (gcedGetPoint(nullptr, "\nPunto di trasformazione profili rispetto alla generatrice:", pt) != RTNORM) return;
        base = OdGePoint3d(pt[0], pt[1], 0.0);
    } else if (!haveModel) {
        return;
    }
    // Taken after the clean-up, so it is a vertex that is still in the path. Profiles are moved in
    // the same way to their own base point: with the base at (100,50), a corner at (103,50)
    // becomes (3,0) and runs 3 to the right of the path at its height.
    const OdGePoint3d p0 = path.front();
    for (OdGePoint3d& p : path) p -= p0.asVector();
    for (auto& profile : profiles)
        for (OdGePoint3d& p : profile) p = OdGePoint3d(p.x - base.x, p.y - base.y, 0.0);

    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    // Done before the block is opened, so a failure here leaves no definition to abandon.
    if (!ensureLayerExists(layer, defs, false, 0.0, false, nullptr)) {
        gcutPrintf("%s", kMsgNotWritten);
        return;
    }
    const OdGePoint3d zero(0, 0, 0);
    // The name "*U" with flag 1 asks for an anonymous block. Entities made from here to ENDBLK go
    // into its definition, not into the drawing.
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<int16_t>(1), 10, &zero.x, RTNONE));
    if (gcdbEntMake(block.get()) != RTNORM) {
        gcutPrintf("%s", kMsgNotWritten);
        return;
    }
    RailingWriter writer(path, closed, layer);
    // The spacing is measured in plan and the height interpolated, so blocks stay upright on a
    // slope: from (0,0,0) to (100,0,50), the one at 23 stands at height 11.5. The rotation less 90
    // degrees points the block's Y along the line and its X to the right.
    auto alongLine = [&](const OdGePoint3d& S, const OdGePoint3d& E) {
        const double L = std::hypot(E.x - S.x, E.y - S.y);
        const double angle = std::atan2(E.y - S.y, E.x - S.x);
        for (double d : railingBlockDistances(L, distance, spacing)) {
            const double t = d / L;
            const OdGePoint3d at(S.x + t * (E.x - S.x), S.y + t * (E.y - S.y), S.z + t * (E.z - S.z));
            OdRbList ins(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, layer.c_str(), 10, &at.x, 50,
                                       angle - gPi / 2, RTNONE));
            if ((writer.status = gcdbEntMake(ins.get())) != RTNORM) return;
        }
    };
    // An arc's blocks stand on its radii in its own plane, turned to the radius (and about for
    // an arc run clockwise).
    auto alongArc = [&](const ContourSegment& a) {
        const GeomVector& N = a.normal;
        // The insertion point and rotation of an INSERT with a normal are read in that normal's
        // own coordinate system, so the centre is shifted by p0 and converted before the radius is
        // added.
        const GeomPoint c = wcsToEcs(N, GeomPoint(OdGePoint3d(a.first[0], a.first[1], a.first[2]) - p0.asVector()));
        const double R = a.second[0], start = a.second[1];
        // Running counter-clockwise, the outside of the arc is on the right, so the block's X
        // points outwards along the radius. The half turn keeps X on the right when the arc runs
        // the other way, as alongLine does.
        const double turn = a.kind == -1 ? gPi : 0.0;
        for (double t : railingArcBlockAngles(R, getCcwSweep(start, a.second[2]), spacing)) {
            const double at = start + t;
            const double p[3] = {c[0] + R * std::cos(at), c[1] + R * std::sin(at), c[2]};
            OdRbList ins(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, layer.c_str(), 10, p, 50, at + turn,
                                       210, N.data(), RTNONE));
            if ((writer.status = gcdbEntMake(ins.get())) != RTNORM) return;
        }
    };
    if (haveModel && picked) {
        // Lines run the way the path does: from the end met first.
        const PathIndex index(path);
        for (const ContourSegment* r = picked; r && writer.status == RTNORM; r = r->next) {
            if (r->kind != 0) {
                alongArc(*r);
                continue;
            }
            OdGePoint3d S(r->first[0], r->first[1], r->first[2]), E(r->second[0], r->second[1], r->second[2]);
            // The picked segments are still in world coordinates while the path is not, so they
            // are shifted before the index looks them up.
            S -= p0.asVector();
            E -= p0.asVector();
            // The direction decides the rotation: a line run backwards would turn its blocks by
            // 180 degrees.
            if (index.against(S, E)) std::swap(S, E);
            alongLine(S, E);
        }
    } else if (haveModel) {
        const std::size_t pieces = closed ? path.size() : path.size() - 1;
        for (std::size_t i = 0; i < pieces && writer.status == RTNORM; ++i)
            alongLine(path[i], path[(i + 1) % path.size()]);
    }
    for (const auto& profile : profiles)
        if (profile.size() >= 3) writer.sweep(profile);
    if (writer.uTurn) gcutPrintf("%s", kMsgUTurn);
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    std::string name;
    // The order matters: ENDBLK is made only if all the entities were, and only then does
    // gcedGetInput return the name given to the block.
    if (writer.status != RTNORM || gcdbEntMake(end.get()) != RTNORM || gcedGetInput(name) != RTNORM || name.empty()) {
        // A null list makes the host drop the unfinished block definition.
        gcdbEntMake(nullptr);
        gcutPrintf("%s", kMsgNotWritten);
        return;
    }
    OdGePoint3d at = p0;
    OdRbList ins(nullptr);
    if (floorLink > 0) {
        double level = 0.0;
        getSetupReal(items::kFloorLevel, level);
        // With the floor link, the storey level replaces the height of the path's first vertex,
        // and the other vertices keep their heights relative to it.
        at.z = level;
        std::string storeyLayer = layer;
        ensureLayerExists(storeyLayer, defs, true, level, false, nullptr);
        ins = OdRbList(odutBuildList(RTDXF0, "INSERT", 2, name.c_str(), 8, storeyLayer.c_str(), 10, &at.x, RTNONE));
    } else {
        // No layer is given here, so the INSERT goes on the current layer, while the entities in
        // the block keep theirs.
        ins = OdRbList(odutBuildList(RTDXF0, "INSERT", 2, name.c_str(), 10, &at.x, RTNONE));
    }
    // The -3 marker has to come before the xdata for the host to read it as such.
    ins.append(odutBuildList(-3, RTNONE));
    ins.append(buildIfcPropertySetXdata(kRailingIfcClass, kRailingIfcName, "", ""));
    if (gcdbEntMake(ins.get()) != RTNORM) {
        // The block is already complete in the drawing by now, so it is removed by name instead of
        // being left without an INSERT.
        purgeUnreferencedAnonymousBlocks({name});
        gcutPrintf("%s", kMsgNotWritten);
    }
}
