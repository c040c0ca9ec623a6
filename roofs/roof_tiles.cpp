// Roof tiles laid in rows over a pitch from a picked eaves edge (TEGOLE3D) and ridge pieces
// along a ridge, hip or valley line (COLMI3D), with blocks of the user's drawing; the tiles and
// pieces that cross the outline, an opening or the line's end are cut into blocks of their own.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/advctrl.h"
#include "common/entutil.h"
#include "common/face_clip.h"
#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "common/hostutil.h"
#include "common/sysvars.h"
#include "common/vertexinput.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "resources/roofs_dialogs.h"
#include "roofs/falda.h"
#include "roofs/falda_xdata.h"
#include "ui/afxwin.h"

// Covers a pitch with copies of a tile block and sets ridge pieces along a line, cutting those
// that overrun. Both commands read distances and block names from the setup, which the options
// dialog writes, and look up and measure the block with findBlock. Each builds a Frame whose x
// runs along the edge or line, so that laying is plain arithmetic in local coordinates, and
// placeBlock turns a local point into a block transformation. layTiles tests the corners of the
// tiles against the outline and the openings. Whatever must be cut goes through makeClippedBlock,
// which writes a new block for it.
void cmdTEGOLE3D();
void cmdCOLMI3D();

namespace {

constexpr const char* kMsgNotRoof = "\nL'oggetto selezionato non è un elemento di copertura";
constexpr const char* kMsgNotOnEdge = "\nPunto selezionato non si trova sullo spigolo";
enum : int { kTileBlock = 327, kRidgeBlock = 328, kStepH = 329, kStepV = 330, kStepD = 331, kRidgeHeight = 332 };

// The drawing's blocks a user may lay: no anonymous ones, none of the module's own.
std::vector<std::string> userBlocks()
{
    std::vector<std::string> out;
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return out;
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    if (!bt.object()) return out;
    for (const OdDbObjectId& id : bt->recordIds()) {
        OdDbObjectPointer<OdDbBlockTableRecord> r(id, OdDb::kForRead);
        if (!r.object() || r->isLayout()) continue;
        const std::string n = r->getName();
        // Names starting with * belong to anonymous blocks, among them the cut pieces made by
        // makeClippedBlock, which would otherwise fill the list.
        if (n.empty() || n[0] == '*' || equalsNoCase(n, "_origin") || equalsNoCase(n, "edfxascd") ||
            equalsNoCase(n, "edfxascs") || (n.size() >= 4 && equalsNoCase(std::string_view(n).substr(0, 4), "edfx")))
            continue;
        out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class CDlgTegole : public CDialog {
public:
    CDlgTegole() : CDialog(kIddTegole) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The controls are made in the order of kNumbers, and OnOK relies on it to pair each value
        // with its setup item and refusal text. They are held by pointer because a subclassed
        // window is tied to the object's address, which a growing vector of plain objects would
        // change.
        for (auto [id, item] : kNumbers) {
            CadvNumEdit& e = *edits_.emplace_back(std::make_unique<CadvNumEdit>());
            e.SubclassDlgItem(id, this);
            e.setDecimals(10);
            e.setValue(getSetupRealOr(item, 0.0));
        }
        const std::vector<std::string> blocks = userBlocks();
        for (auto [id, item] : {std::pair{kIdcTileBlock, static_cast<int>(kTileBlock)}, {kIdcRidgeBlock, kRidgeBlock}}) {
            auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
            if (!combo) continue;
            for (const std::string& b : blocks) combo->AddString(b);
            const std::string stored = getSetupStringOr(item, "");
            // The search ignores case and its index into blocks is used directly in the combo, so
            // the strings must stand there in the same order. Without a match, -1 leaves nothing
            // selected.
            int at = -1;
            for (size_t k = 0; k < blocks.size() && at < 0; ++k)
                if (equalsNoCase(blocks[k], stored)) at = static_cast<int>(k);
            combo->SetCurSel(at);
        }
        return TRUE;
    }
    void OnOK() override
    {
        static const char* const refusals[] = {"La <Distanza di posa orizzontale> deve essere maggiore di zero",
                                               "La <Distanza di posa verticale> deve essere maggiore di zero",
                                               "La <Distanza di posa colmi> deve essere maggiore di zero",
                                               "La <Distanza linea colmo> deve essere maggiore di zero"};
        double v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = edits_[k]->getValue();
            // Written this way round, the test refuses a NaN as well as zero and negative values.
            // All values are checked before the first is stored, so a refusal leaves the setup
            // unchanged and the dialog open.
            if (!(v[k] > 0)) {
                AfxMessageBox(refusals[k], MB_OK | MB_ICONEXCLAMATION);
                return;
            }
        }
        std::string tile, ridge;
        GetDlgItemText(kIdcTileBlock, tile);
        GetDlgItemText(kIdcRidgeBlock, ridge);
        setSetupString(kTileBlock, tile);
        setSetupString(kRidgeBlock, ridge);
        for (int k = 0; k < 4; ++k) setSetupReal(kNumbers[k].second, v[k]);
        CDialog::OnOK();
    }

private:
    static constexpr std::pair<int, int> kNumbers[4] = {
        {kIdcStepH, kStepH}, {kIdcStepV, kStepV}, {kIdcStepD, kStepD}, {kIdcRidgeHeight, kRidgeHeight}};
    std::vector<std::unique_ptr<CadvNumEdit>> edits_;
};

bool showOptions()
{
    CResourceScope scope(roofsResourceModule());
    CDlgTegole dlg;
    return dlg.DoModal() == IDOK;
}

using V3 = std::array<double, 3>;
V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(const V3& a, const V3& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A zero vector comes back as it is instead of being divided by zero; cmdCOLMI3D counts on this to
// recognise a line that has no frame.
V3 unit(const V3& a)
{
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? V3{a[0] / l, a[1] / l, a[2] / l} : a;
}

// An orthonormal frame: world = origin + x X + y Y + z Z.
struct Frame {
    V3 o{}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    V3 toLocal(const V3& p) const
    {
        const V3 q = sub(p, o);
        return {dot(q, x), dot(q, y), dot(q, z)};
    }
    V3 toWorld(const V3& p) const
    {
        V3 w;
        for (int k = 0; k < 3; ++k) w[k] = o[k] + p[0] * x[k] + p[1] * y[k] + p[2] * z[k];
        return w;
    }
    // The frame moved to a local point: the transformation of a block placed there.
    OdGeMatrix3d at(const V3& p) const
    {
        Matrix4x4 m;
        const V3 w = toWorld(p);
        // The axes fill the columns and the moved origin the last one, so the block's own origin
        // lands on p, wherever its geometry lies around it.
        for (int r = 0; r < 3; ++r) {
            m.m[r][0] = x[r];
            m.m[r][1] = y[r];
            m.m[r][2] = z[r];
            m.m[r][3] = w[r];
        }
        m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
        m.m[3][3] = 1;
        return toGeMatrix(m);
    }
};

// The block in use: its id and its extents.
struct UsedBlock {
    OdDbObjectId id;
    // These stay zero when no entity of the block gives extents, and the tile's width and depth
    // then come out as zero too.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// 1 found, 0 missing, -1 not readable.
int findBlock(const std::string& name, UsedBlock& out)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db || name.empty()) return 0;
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    if (!bt.object()) return -1;
    const OdDbObjectId id = bt->getAt(name);
    if (id.isNull()) return 0;
    OdDbObjectPointer<OdDbBlockTableRecord> r(id, OdDb::kForRead);
    if (!r.object()) return -1;
    OdGeExtents3d all;
    bool any = false;
    for (const OdDbObjectId& e : r->entityIds()) {
        OdDbObjectPointer<OdDbEntity> ent(e, OdDb::kForRead);
        OdGeExtents3d x;
        if (!ent.object() || ent->getGeomExtents(x) != eOk) continue;
        if (!any) {
            all = x;
            any = true;
        } else {
            all.addExt(x);
        }
    }
    out.id = id;
    if (any) {
        out.minX = all.minPoint().x, out.maxX = all.maxPoint().x;
        out.minY = all.minPoint().y, out.maxY = all.maxPoint().y;
    }
    return 1;
}

void placeBlock(const OdDbObjectId& block, const Frame& f, const V3& p, const std::string& layer)
{
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(block);
    ref->setBlockTransform(f.at(p));
    ref->setLayer(layer, getWorkingDatabase());
    appendToModelSpace(ref.get());
}

// The block in use copied into a new anonymous block with the part beyond the clip plane left
// out; the plane given in the block's coordinates as a point and the normal of the side kept.
// Only 3DFACEs are copied. False when the block cannot be read or made.
bool makeClippedBlock(const OdDbObjectId& block, const V3& at, const V3& keep, OdDbObjectId& out)
{
    // Works in a frame lying on the cut: each face is moved into it, judged by the sign of its
    // corners' z, split if it has corners below and not below, and moved back before writing.
    OdDbObjectPointer<OdDbBlockTableRecord> r(block, OdDb::kForRead);
    if (!r.object()) return false;
    // The clip frame: z the distance on the kept side.
    const V3 n = unit(keep);
    // The cross product with the z axis vanishes when n is parallel to it, so the x axis takes
    // over once n comes within about 26 degrees of vertical. For keep = (-1, 0, 0), as with ridge
    // pieces, u is (0, -1, 0) and v is (0, 0, 1).
    const V3 u = unit(std::fabs(n[2]) < 0.9 ? cross({0, 0, 1}, n) : cross({1, 0, 0}, n));
    const V3 v = cross(n, u);
    Frame clip;
    clip.o = at, clip.x = u, clip.y = v, clip.z = n;
    std::vector<FourCornerFace> faces;
    for (const OdDbObjectId& e : r->entityIds()) {
        ads_name en;
        if (gcdbGetAdsName(en, e) != eOk) continue;
        OdRbList l(gcdbEntGet(en));
        const resbuf* t = l ? findResbufByCode(l.get(), 0) : nullptr;
        if (!t || !t->resval.rstring || std::string(t->resval.rstring) != "3DFACE") continue;
        const resbuf* fl = findResbufByCode(l.get(), 70);
        const int flags = fl ? fl->resval.rint : 0;
        FourCornerFace f;
        int below = 0;
        for (int i = 0; i < 4; ++i) {
            const resbuf* p = findResbufByCode(l.get(), 10 + i);
            if (!p) continue;
            const V3 q = clip.toLocal({p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]});
            f.corners[i] = OdGePoint3d(q[0], q[1], q[2]);
            // Bit i of group 70 hides edge i of a 3DFACE. It is held as code 0 for hidden and 1
            // for visible, and the flags are rebuilt from the codes when the faces are written.
            f.codes[i] = (flags >> i) & 1 ? 0 : 1;
            below += q[2] < 0;
        }
        if (below == 4) continue;
        if (below == 0) {
            faces.push_back(f);
            continue;
        }
        const FacePieces pieces = clipFaceAtZeroPlane(f);
        for (int k = 0; k < pieces.count; ++k) faces.push_back(pieces.faces[k]);
    }
    // The name *U with flag 1 asks the host for an anonymous block and lets it choose the number.
    // The order is fixed: BLOCK opens the definition, the faces that follow go into it and ENDBLK
    // closes it.
    OdRbList head(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<short>(1), RTNONE));
    const double origin[3] = {0, 0, 0};
    head.append(odutBuildList(10, origin, RTNONE));
    if (gcdbEntMake(head.get()) != RTNORM) return false;
    for (const FourCornerFace& f : faces) {
        double c[4][3];
        int flags = 0;
        for (int i = 0; i < 4; ++i) {
            const V3 w = clip.toWorld({f.corners[i].x, f.corners[i].y, f.corners[i].z});
            c[i][0] = w[0], c[i][1] = w[1], c[i][2] = w[2];
            if (f.codes[i] == 0) flags |= 1 << i;
        }
        // Entities on layer 0 inside a block take the layer of its reference, so the faces show on
        // the layer that placeBlock sets.
        OdRbList face(odutBuildList(RTDXF0, "3DFACE", 8, "0", 10, c[0], 11, c[1], 12, c[2], 13, c[3], 70,
                                    static_cast<short>(flags), RTNONE));
        gcdbEntMake(face.get());
    }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    std::string name;
    // After ENDBLK the host hands over the chosen name through gcedGetInput, so no other host call
    // may come between the two. On failure, the call with null drops a definition that is still
    // open.
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(name) != RTNORM || name.empty()) {
        gcdbEntMake(nullptr);
        return false;
    }
    OdDbObjectPointer<OdDbBlockTable> bt(getWorkingDatabase()->getBlockTableId(), OdDb::kForRead);
    out = bt->getAt(name);
    return !out.isNull();
}

std::string layerFor(const char* generic)
{
    std::string layer = generic;
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (!ensureLayerExists(layer, defs, false, 0.0, true, nullptr)) layer = generic;
    return layer;
}

using Ring = std::vector<V3>;

// Counts the ring's edges to the right of p, an odd number meaning inside, but first accepts a
// point lying on an edge. Without that, a corner resting on the eaves could be taken as outside
// and its tile cut.
bool insideOutline(const V3& p, const Ring& ring)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const V3 &a = ring[i], &b = ring[j];
        if (isPointOnSegment2d({p[0], p[1], 0}, {a[0], a[1], 0}, {b[0], b[1], 0}, gTolerance)) return true;
        // One end must be above p and the other not, so a vertex at p's height is counted once.
        // Level edges are passed over, which keeps the division from meeting zero.
        if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < a[0] + (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1])) in = !in;
    }
    return in;
}
// Used for openings, where a point on an edge gets no special treatment: in a square from 0 to 10,
// (0, 5) counts as inside and (10, 5) as outside.
bool insideByCrossing(const V3& p, const Ring& ring)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const V3 &a = ring[i], &b = ring[j];
        if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < a[0] + (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1])) in = !in;
    }
    return in;
}

// The row's segment widened to the farthest crossings of its line with the ring's edges; false
// when its line meets no edge.
bool clipRowToOutline(const Ring& ring, V3& start, V3& end)
{
    // The segment is only moved outwards, never shortened. With an edge 100 long and crossings at
    // -10 and 80, the row runs from -10 to 100, and layTiles leaves out tiles whose corners all
    // lie beyond the outline.
    bool met = false;
    for (size_t i = 0; i < ring.size(); ++i) {
        const V3& a = ring[i];
        const V3& b = ring[(i + 1) % ring.size()];
        GeomPoint k;
        if (!intersectInfiniteLines({a[0], a[1], 0}, {b[0], b[1], 0}, {start[0], start[1], 0}, {end[0], end[1], 0}, k))
            continue;
        if (!isPointOnSegment2d(k, {a[0], a[1], 0}, {b[0], b[1], 0}, gTolerance)) continue;
        met = true;
        if (k[0] < start[0])
            start[0] = k[0];
        else if (k[0] > end[0])
            end[0] = k[0];
    }
    return met;
}

struct TileJob {
    Frame frame;
    std::string layer;
    UsedBlock block;
    double w = 0, d = 0;
};

// A crossing of the side from corner `from` to corner `to` with the cutting ring.
bool sideCrossing(const V3& from, const V3& to, const V3& unmarked, const Ring& ring, V3& out)
{
    // A crossing at the unmarked corner is kept only in reserve. That corner may lie on the ring
    // itself while the side still leaves through another edge, and that is the cut wanted.
    bool atUnmarked = false;
    V3 fallback{};
    const double tol[2] = {gTolerance, gTolerance};
    for (size_t i = 0; i < ring.size(); ++i) {
        const V3& a = ring[i];
        const V3& b = ring[(i + 1) % ring.size()];
        GeomPoint k;
        if (!intersectLines2d({from[0], from[1], 0}, {to[0], to[1], 0}, {a[0], a[1], 0}, {b[0], b[1], 0}, k, tol, 1))
            continue;
        if (std::fabs(k[0] - unmarked[0]) <= gTolerance && std::fabs(k[1] - unmarked[1]) <= gTolerance) {
            if (!atUnmarked) fallback = {k[0], k[1], 0};
            atUnmarked = true;
            continue;
        }
        out = {k[0], k[1], 0};
        return true;
    }
    if (atUnmarked) out = fallback;
    return atUnmarked;
}

// Cuts the tile along the straight line between two points where its sides cross the ring. At
// least one corner must be marked and one unmarked, as layTiles ensures; with all four marked,
// first would stay -1 and be used as an index.
void placeCutTile(const TileJob& job, const std::array<V3, 4>& c, const std::array<bool, 4>& marked, const Ring& ring)
{
    int first = -1;
    for (int i = 0; i < 4 && first < 0; ++i)
        if (!marked[i]) first = i;
    int far = -1;
    double farD = -1;
    for (int i = 0; i < 4; ++i) {
        if (!marked[i]) continue;
        const double dd = std::hypot(c[i][0] - c[first][0], c[i][1] - c[first][1]);
        if (dd > farD) farD = dd, far = i;
    }
    V3 P{}, Q{};
    bool haveP = false, haveQ = false;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        V3 k;
        // Going round the tile, P is where a marked corner gives way to an unmarked one and Q the
        // reverse. For a tile 20 by 40 whose right corners are marked by an edge at x = 15, Q is
        // (15, 0) and P is (15, 40).
        if (marked[i] && !marked[j] && sideCrossing(c[i], c[j], c[j], ring, k)) P = k, haveP = true;
        if (!marked[i] && marked[j] && sideCrossing(c[i], c[j], c[i], ring, k)) Q = k, haveQ = true;
    }
    if (!haveP || !haveQ || (std::fabs(P[0] - Q[0]) <= gTolerance && std::fabs(P[1] - Q[1]) <= gTolerance)) return;
    // In the tile's own coordinates: the plane through P and Q upright on the roof, K's side out.
    const V3 o = c[0];
    const V3 p = sub(P, o), q = sub(Q, o), k = sub(c[far], o);
    V3 keep = cross(sub(q, p), {0, 0, 1});
    // The normal is turned round if it points towards the farthest marked corner, so the side away
    // from that corner is kept. In the example q - p is (0, -40, 0) and keep is (-40, 0, 0); the
    // corner (20, 40) gives a negative product, so keep stays as it is.
    if (dot(keep, sub(k, p)) > 0) keep = {-keep[0], -keep[1], -keep[2]};
    OdDbObjectId clipped;
    if (!makeClippedBlock(job.block.id, p, keep, clipped)) return;
    placeBlock(clipped, job.frame, o, job.layer);
}

// Both steps must be above zero or the loops would not end. The first ring is the outline and the
// others are openings, all in the frame's coordinates.
void layTiles(const TileJob& job, const std::vector<Ring>& rings, double edgeLength, double stepH, double stepV)
{
    const Ring& outline = rings[0];
    double m = 0;
    // The picked edge lies at y = 0, but the outline may reach below it, so rows start at its
    // lowest y. With -10 and a step of 37 they lie at -10, 27, 64 and so on, until a row's line
    // meets no edge.
    for (const V3& p : outline) m = std::min(m, p[1]);
    for (int row = 0;; ++row) {
        const double r = m + row * stepV;
        V3 s{0, r, 0}, e{edgeLength, r, 0};
        if (!clipRowToOutline(outline, s, e)) return;
        for (int col = 0;; ++col) {
            const double x = s[0] + col * stepH;
            if (!(x < e[0])) break;
            std::array<V3, 4> c = {V3{x, r, 0}, V3{x + job.w, r, 0}, V3{x + job.w, r + job.d, 0}, V3{x, r + job.d, 0}};
            std::array<bool, 4> marked{};
            const Ring* cutting = nullptr;
            bool dropped = false;
            int count = 0;
            for (int i = 0; i < 4 && !dropped; ++i) {
                const Ring* by = nullptr;
                if (!insideOutline(c[i], outline))
                    by = &outline;
                else
                    for (size_t h = 1; h < rings.size() && !by; ++h)
                        if (insideByCrossing(c[i], rings[h])) by = &rings[h];
                if (!by) continue;
                // A cut follows a single ring, so a tile whose corners are marked by two different
                // rings is left out altogether.
                if (cutting && cutting != by) dropped = true;
                cutting = by;
                marked[i] = true;
                ++count;
            }
            if (dropped || count == 4) continue;
            if (count == 0)
                placeBlock(job.block.id, job.frame, c[0], job.layer);
            else
                placeCutTile(job, c, marked, *cutting);
        }
    }
}

// A pick on a roof element with the keyword "Opzioni": RTNORM, or false to end.
bool pickRoof(const char* prompt, ads_name e, double* pt)
{
    for (;;) {
        gcedInitGet(0, "Opzioni");
        const int rc = gcedEntSel(prompt, e, pt);
        if (rc == RTKWORD) {
            if (!showOptions()) return false;
            continue;
        }
        if (rc == RTNONE) continue;
        if (rc != RTNORM) {
            if (rc != RTCAN && sysVarInt("ERRNO") == 7) continue;
            return false;
        }
        OdRbList x(getEntityXdata(e, kAppVFalda));
        const FaldaHeader h = x ? readFaldaHeader(findXdataApp(x.get(), kAppVFalda)) : FaldaHeader{};
        // A missing flag word is accepted, one above 15 is not. isRoofEntity repeats this test and
        // has to change with it.
        if (h.hasName && (!h.hasFlagWord || h.flagWord <= 15)) return true;
        gcutPrintf("%s", kMsgNotRoof);
    }
}

bool isRoofEntity(const ads_name e)
{
    OdRbList x(getEntityXdata(e, kAppVFalda));
    const FaldaHeader h = x ? readFaldaHeader(findXdataApp(x.get(), kAppVFalda)) : FaldaHeader{};
    return h.hasName && (!h.hasFlagWord || h.flagWord <= 15);
}

// The edge of the outline under the point put on the plane: its two vertices.
bool edgeUnder(const VertexNode* outline, double a, double b, double c, double d, const double* pick, V3& from, V3& to)
{
    double snapped[3];
    if (gcedOsnap(pick, "_NEAR", snapped) != RTNORM) return false;
    // Only x and y of the snapped point are used; z comes from the plane, because the outline may
    // lie at another height than the entity picked. For the plane z = x / 2 (a = -0.5, c = 1), x =
    // 10 gives z = 5. The callers must have ruled out a c near zero.
    const GeomPoint p{snapped[0], snapped[1], -(a * snapped[0] + b * snapped[1] + d) / c};
    for (const VertexNode* v = outline; v; v = v->next) {
        const VertexNode* w = v->next ? v->next : outline;
        if (isPointOnSegment(p, v->pt, w->pt)) {
            from = {v->x, v->y, v->z};
            to = {w->x, w->y, w->z};
            return true;
        }
    }
    return false;
}

} // namespace

void cmdTEGOLE3D()
{
    ads_name e;
    double pick[3] = {0, 0, 0};
    if (!pickRoof("\nSelezionare la falda sul lato gronda o [Opzioni]:", e, pick)) return;
    // Read only after the pick, because the options offered there can change them.
    const double stepH = getSetupRealOr(kStepH, 23.0), stepV = getSetupRealOr(kStepV, 37.0);
    if (!(stepH > 0) || !(stepV > 0)) {
        gcutPrintf("\nLe distanze di posa delle tegole devono essere maggiori di zero.");
        return;
    }
    TileJob job;
    job.layer = layerFor("3DTEGOLE");
    CFALDA f;
    double level = 0;
    if (!readFaldaFromInsert(e, f, level) || !f.rings) {
        gcutPrintf("%s", kMsgNotRoof);
        return;
    }
    const double rise = f.verticalThickness();
    for (PolygonNode* r = f.rings; r; r = r->next) {
        int reversed = 0;
        // The direction matters later: the frame's y, taken from the normal and the edge, points
        // into the pitch only when the outline runs counter-clockwise seen from above.
        r->head = removeShortEdges(forcePolygonWinding(1, r->head, &reversed), gTolerance);
        // Raised before the plane is computed, so that the frame and the tiles lie at the raised
        // height.
        for (VertexNode* v = r->head; v; v = v->next) v->z += rise;
    }
    double a, b, c, d;
    if (!computePolygonPlane(f.rings->head, &a, &b, &c, &d) || std::fabs(c) < kGeomEpsilon) {
        gcutPrintf("%s", kMsgNotRoof);
        return;
    }
    V3 from, to;
    if (!edgeUnder(f.rings->head, a, b, c, d, pick, from, to)) {
        gcutPrintf("%s", kMsgNotOnEdge);
        return;
    }
    Frame& fr = job.frame;
    V3 n{a, b, c};
    if (n[2] < 0) n = {-a, -b, -c};
    fr.o = from;
    fr.x = unit(sub(to, from));
    fr.y = unit(cross(unit(n), fr.x));
    fr.z = cross(fr.x, fr.y);
    std::vector<Ring> rings;
    for (const PolygonNode* r = f.rings; r; r = r->next) {
        Ring ring;
        for (const VertexNode* v = r->head; v; v = v->next) ring.push_back(fr.toLocal({v->x, v->y, v->z}));
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    if (rings.empty()) return;
    const int found = findBlock(getSetupStringOr(kTileBlock, ""), job.block);
    if (found == 0) {
        gcutPrintf("\nNome blocco tegola non presente nel disegno.");
        return;
    }
    if (found < 0) {
        gcutPrintf("\nErrore nell'accesso al blocco tegola.");
        return;
    }
    job.w = job.block.maxX - job.block.minX;
    job.d = job.block.maxY - job.block.minY;
    layTiles(job, rings, std::sqrt(dot(sub(to, from), sub(to, from))), stepH, stepV);
}

void cmdCOLMI3D()
{
    std::vector<V3> line;
    for (;;) {
        std::string kw;
        VertexNode* pts = nullptr;
        unsigned char closed = 0;
        const int n = inputVertexList("Annulla Opzioni", "\nPrimo punto del colmo, Invio per selezionare spigolo oppure[Opzioni]:",
                                      "[Annulla]Punto numero", kw, &pts, &closed, false, false);
        if (n == -1) return;
        if (n == -2) {
            freeVertexList(pts);
            if (equalsNoCase(kw, "Opzioni") && !showOptions()) return;
            continue;
        }
        if (n == 1) {
            freeVertexList(pts);
            gcutPrintf("\nOccorre selezionare almeno due punti");
            continue;
        }
        if (n >= 2) {
            for (const VertexNode* v = pts; v; v = v->next) line.push_back({v->x, v->y, v->z});
            freeVertexList(pts);
            break;
        }
        freeVertexList(pts);
        // Enter at the first point: an edge of a pitch.
        ads_name e;
        double pick[3];
        int rc;
        for (;;) {
            rc = gcedEntSel("\nSelezionare lo spigolo compluvio sul quale inserire i colmi:", e, pick);
            if (rc == RTNORM || rc == RTCAN || sysVarInt("ERRNO") != 7) break;
        }
        if (rc != RTNORM) return;
        if (!isRoofEntity(e)) {
            gcutPrintf("%s", kMsgNotRoof);
            return;
        }
        OwnedVertexList outline(readFaldaOutlinePoints(e));
        if (!outline) {
            gcutPrintf("%s", kMsgNotRoof);
            return;
        }
        int kind = -1;
        const double p = computeRingSlopePercent(outline.get(), kind);
        // Turns percent into degrees: 100 percent gives atan(1), which is 45 degrees. A kind other
        // than 1 counts as slope 0.
        const double s = kind == 1 ? std::atan(p / 100.0) * 180.0 / gPi : 0.0;
        const double t = getFaldaThickness(e);
        int reversed = 0;
        // Ownership is given up to the call and taken back from its result, so the list is neither
        // freed twice nor lost if its first vertex changes.
        outline.reset(forcePolygonWinding(1, outline.release(), &reversed));
        double a, b, c, d;
        if (!computePolygonPlane(outline.get(), &a, &b, &c, &d) || std::fabs(c) < kGeomEpsilon) {
            gcutPrintf("%s", kMsgNotRoof);
            return;
        }
        V3 from, to;
        if (!edgeUnder(outline.get(), a, b, c, d, pick, from, to)) {
            gcutPrintf("%s", kMsgNotOnEdge);
            return;
        }
        const double up = getSlopeLength(t, s);
        // Raised only after the edge is found, because edgeUnder compares the pick with the
        // outline at its own height.
        from[2] += up;
        to[2] += up;
        line = {from, to};
        break;
    }
    const double stepD = getSetupRealOr(kStepD, 38.0), above = getSetupRealOr(kRidgeHeight, 15.0);
    if (!(stepD > 0)) {
        gcutPrintf("\nLa distanza di posa dei colmi deve essere maggiore di zero.");
        return;
    }
    const std::string layer = layerFor("3DCOLMO");
    for (V3& p : line) p[2] += above;
    UsedBlock block;
    const int found = findBlock(getSetupStringOr(kRidgeBlock, ""), block);
    if (found == 0) {
        gcutPrintf("\nNome blocco colmo non presente nel disegno.");
        return;
    }
    if (found < 0) {
        gcutPrintf("\nErrore nell'accesso al blocco colmo.");
        return;
    }
    const double len = block.maxX - block.minX;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        // Each segment is laid from its lower end upwards, and a level one in the order of its
        // points.
        const bool firstLower = line[i][2] <= line[i + 1][2];
        const V3& o = firstLower ? line[i] : line[i + 1];
        const V3& end = firstLower ? line[i + 1] : line[i];
        Frame fr;
        fr.o = o;
        fr.x = unit(sub(end, o));
        // The upright axis crossed with x gives a level y. Two coincident points also give a zero
        // y and are passed over below.
        fr.y = unit(cross({0, 0, 1}, fr.x));
        if (dot(fr.y, fr.y) < 0.5) continue; // a vertical line has no frame
        fr.z = cross(fr.x, fr.y);
        const double L = fr.toLocal(end)[0];
        if (!(L > 0)) continue;
        for (int k = 0;; ++k) {
            const double x = k * stepD;
            if (!(x < L)) break;
            // With L = 100, a step of 38 and a block 40 long, pieces start at 0, 38 and 76. The
            // first two fit; the third would reach 116 and is cut.
            if (x + len <= L) {
                placeBlock(block.id, fr, {x, 0, 0}, layer);
                continue;
            }
            OdDbObjectId clipped;
            // The cut is given in the block's coordinates: in the example at 100 - 76 = 24 from
            // its origin, keeping the side towards the segment's start. If no cut block can be
            // made, the piece is left out.
            if (makeClippedBlock(block.id, {L - x, 0, 0}, {-1, 0, 0}, clipped)) placeBlock(clipped, fr, {x, 0, 0}, layer);
        }
    }
}
