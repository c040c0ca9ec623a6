/*
 * Turns two picked lightweight polylines into a sloping slab, written as an anonymous block with
 * one INSERT. The command reads the two edges, turns them to run the same way and hands them to
 * prepareSides, which divides each into equal parts and adds points until both have the same
 * number of vertices. buildBlockAndInsert relies on that pairing by index: it joins vertex k of
 * one side to vertex k of the other, and moves both sides to a local origin as it starts. The
 * options go back to the settings once the INSERT exists.
 */
#include "stairs/ramp.h"

#include <algorithm>
#include <cmath>

#include "common/contour.h"
#include "common/geom.h"
#include "common/textline.h"
#include "common/rbutil.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_regen.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "resources/handrail_ramp_dialogs.h"
#include "roofs/roof_dialogs.h"
#include "stairs/stair_blocks.h"

namespace {

namespace items {
inline constexpr int kStart = 243, kArrival = 244, kThickness = 257, kParts = 339, kLayer = 271, kPlan2d = 340;
}

constexpr int kRampIfcClass = 11;
constexpr const char* kRampIfcName = "Schivolo";

constexpr const char* kPromptFirst = "\nSelezionare la polilinea del primo lato in un punto vicino la partenza:";
constexpr const char* kPromptSecond = "\nSelezionare la polilinea del secondo lato:";
constexpr const char* kMsgOnlyPolylines = "\nSelezionare solo polilinee";
constexpr const char* kMsgSamePolyline = "\nSelezionare una polilinea diversa da quella del primo lato";
constexpr const char* kMsgNotPaired =
    "\nI due lati non possono essere accoppiati: lo scivolo non è stato creato";
constexpr const char* kMsgNotMade = "\nImpossibile creare lo scivolo: il disegno non è stato modificato";

double planDistance(const OdGePoint3d& a, const OdGePoint3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Plan length from vertex `from` to vertex `to`, heights ignored, so that slopes do not change the
// spacing; 0 when both are the same vertex.
double planLength(const RampSide& side, std::size_t from, std::size_t to)
{
    double l = 0;
    for (std::size_t i = from; i < to; ++i) l += planDistance(side[i].p, side[i + 1].p);
    return l;
}

// Searches after `from`, not at it; the size of the side stands for "none left", which
// prepareSides tests before it indexes.
std::size_t nextDivision(const RampSide& side, std::size_t from)
{
    for (std::size_t i = from + 1; i < side.size(); ++i)
        if (side[i].division) return i;
    return side.size();
}

// Heights between two division points by plan length, from z0 to z1.
void interpolateHeights(RampSide& side, std::size_t from, std::size_t to, double z0, double z1)
{
    const double total = planLength(side, from, to);
    double run = 0;
    // The vertices at `from` and `to` are left as they are; the callers set them.
    for (std::size_t i = from + 1; i < to; ++i) {
        run += planDistance(side[i - 1].p, side[i].p);
        // From 0 to 0.3 over a plan length of 3, a vertex 1 along gets 0 + 0.3 * 1 / 3 = 0.1. With
        // no length to divide by, the vertex takes z0.
        side[i].p.z = total > 0 ? z0 + (z1 - z0) * run / total : z0;
    }
}

bool make(resbuf* list)
{
    // The wrapper owns the list, so it is released whether or not the host accepts the entity.
    OdRbList l(list);
    return gcdbEntMake(l.get()) == RTNORM;
}

bool isLwPolyline(const ads_name ent)
{
    OdRbList data(gcdbEntGet(ent));
    const resbuf* type = findResbufByCode(data.get(), 0);
    return type && type->resval.rstring && equalsNoCase(type->resval.rstring, "LWPOLYLINE");
}

// A picked polyline and the point it was picked at; false on cancel.
bool pickPolyline(const char* prompt, ads_name ent, OdGePoint3d& at, const ads_name* other)
{
    for (;;) {
        double pt[3] = {0, 0, 0};
        const int rc = gcedEntSel(prompt, ent, pt);
        // Cancel alone leaves the loop without a polyline; another failed pick just asks again.
        if (rc == RTCAN) return false;
        if (rc != RTNORM) continue;
        if (!isLwPolyline(ent)) {
            gcutPrintf("%s", kMsgOnlyPolylines);
            continue;
        }
        // An entity name is a pair of values, and both must match for the pick to be the same
        // polyline as the first.
        if (other && ent[0] == (*other)[0] && ent[1] == (*other)[1]) {
            gcutPrintf("%s", kMsgSamePolyline);
            continue;
        }
        at = OdGePoint3d(pt[0], pt[1], pt[2]);
        return true;
    }
}

} // namespace

RampOptions RampOptions::fromSettings()
{
    RampOptions o;
    getSetupReal(items::kStart, o.startElevation);
    getSetupReal(items::kArrival, o.arrivalElevation);
    getSetupReal(items::kThickness, o.thickness);
    getSetupShort(items::kParts, o.subdivisions);
    getSetupString(items::kLayer, o.layerName);
    int plan = 0;
    getSetupShort(items::kPlan2d, plan);
    o.draw2d = plan != 0;
    return o;
}

// Called after a ramp has been made, so a cancelled or failed command leaves the stored options as
// they were. The cast of the parts to 16 bits loses nothing, as the dialog limits them to 32767.
void RampOptions::store() const
{
    setSetupString(items::kLayer, layerName);
    setSetupReal(items::kStart, startElevation);
    setSetupReal(items::kArrival, arrivalElevation);
    setSetupReal(items::kThickness, thickness);
    setSetupShort(items::kParts, static_cast<int16_t>(subdivisions));
    setSetupShort(items::kPlan2d, static_cast<int16_t>(draw2d ? 1 : 0));
}

// The rise is negative when the arrival lies below the start, and the ramp then descends; the
// height formulas need no separate case for it.
CSCIVOLI::CSCIVOLI(const RampOptions& o)
    : subdivisions(o.subdivisions), draw2d(o.draw2d), startElevation(o.startElevation),
      rise(o.arrivalElevation - o.startElevation), thickness(o.thickness), layerName(o.layerName)
{
    getSetupReal(kSetupSFTMTCM, snapDistance);
}

// Walks the side and marks a division each time `spacing` of plan length has been covered, with
// height c * rise / n above the start. A 10 long segment with n = 4 and spacing 2.5 is cut at t =
// 2.5/10, then 2.5/7.5, then 2.5/5, giving points at 2.5, 5 and 7.5. Vertices between divisions
// keep their old height here; prepareSides interpolates them afterwards.
bool CSCIVOLI::divideSide(double spacing, RampSide& side) const
{
    const int n = subdivisions;
    side.front().p.z = startElevation;
    side.front().division = true;
    int c = 1;
    double run = 0.0;
    // With a single part there is no inner division and just the two ends are marked.
    if (n >= 2) {
        std::size_t i = 0;
        while (i + 1 < side.size() && c < n) {
            const double d = planDistance(side[i].p, side[i + 1].p);
            const double b = run + d;
            // An existing vertex within the snapping distance becomes the division itself, which
            // avoids a tiny segment beside it. The next part is measured from that vertex, since
            // run restarts at 0.
            if (std::fabs(b - spacing) < snapDistance) {
                side[i + 1].division = true;
                side[i + 1].p.z = c * rise / n + startElevation;
                ++c;
                run = 0.0;
            } else if (b < spacing) {
                run += d;
            } else {
                // run is what earlier segments already covered of this part. With spacing 2.5 and
                // segments of 1 and 4, the first leaves run = 1 and the second is cut at t = (2.5
                // - 1) / 4 = 0.375, which is 1.5 along it.
                const double t = (spacing - run) / d;
                RampVertex v;
                v.p = side[i].p + (side[i + 1].p - side[i].p) * t;
                v.p.z = c * rise / n + startElevation;
                v.division = true;
                // The rest of the cut segment now starts at the new vertex, and the ++i below
                // moves there, so one long segment can be cut several times.
                side.insert(side.begin() + static_cast<long>(i) + 1, v);
                ++c;
                run = 0.0;
            }
            ++i;
        }
    }
    // The last vertex is set directly instead of being reached by summing lengths, so rounding
    // cannot shift the arrival height.
    side.back().division = true;
    side.back().p.z = startElevation + rise;
    return true;
}

void insertSidePoints(int count, RampSide& side, std::size_t from, std::size_t& to)
{
    // Both heights are read before the loop because `to` moves on with each insertion. The total
    // stays valid, as halving a segment does not change the length.
    const double z0 = side[from].p.z, z1 = side[to].p.z;
    const double total = planLength(side, from, to);
    for (int k = 0; k < count; ++k) {
        std::size_t longest = from;
        double best = -1;
        for (std::size_t i = from; i < to; ++i) {
            const double l = planDistance(side[i].p, side[i + 1].p);
            // The strict comparison takes the first of equally long segments. Lengths 4 and 2 with
            // count 2 become 2, 2, 2 and then 1, 1, 2, 2.
            if (l > best) {
                best = l;
                longest = i;
            }
        }
        RampVertex v;
        v.p = side[longest].p + (side[longest + 1].p - side[longest].p) * 0.5;
        side.insert(side.begin() + static_cast<long>(longest) + 1, v);
        // The end vertex has shifted by one; the caller gets its new index back through the
        // reference.
        ++to;
        const double along = planLength(side, from, longest + 1);
        side[longest + 1].p.z = total > 0 ? z0 + (z1 - z0) * along / total : z0;
    }
}

bool CSCIVOLI::prepareSides()
{
    // These tests come before the divisions by `subdivisions` and before front() and back() are
    // used; an entity that was no lightweight polyline arrives here as an empty side.
    if (firstSide.size() < 2 || secondSide.size() < 2 || subdivisions < 1) return false;
    const double l1 = planLength(firstSide, 0, firstSide.size() - 1);
    const double l2 = planLength(secondSide, 0, secondSide.size() - 1);
    if (l1 <= gTolerance || l2 <= gTolerance) return false;
    divideSide(l1 / subdivisions, firstSide);
    divideSide(l2 / subdivisions, secondSide);
    // a and b are the divisions at which the current part starts on each side. Every pass handles
    // one part and leaves both sides with the same number of segments in it, so equal indices face
    // each other from there on.
    std::size_t a = 0, b = 0;
    for (;;) {
        std::size_t na = nextDivision(firstSide, a);
        // The sides pair up when both run out of divisions together; one left over on either side
        // makes the result false.
        if (na >= firstSide.size()) return nextDivision(secondSide, b) >= secondSide.size();
        std::size_t nb = nextDivision(secondSide, b);
        if (nb >= secondSide.size()) return false;
        // Segments in this part on each side. With i = 3 and j = 1 the second side gets 2 more
        // points; the new ones are not divisions, so their cross edges stay hidden.
        const int i = static_cast<int>(na - a), j = static_cast<int>(nb - b);
        if (j < i) insertSidePoints(i - j, secondSide, b, nb);
        interpolateHeights(firstSide, a, na, firstSide[a].p.z, firstSide[na].p.z);
        if (i < j) insertSidePoints(j - i, firstSide, a, na);
        // Runs after the insertions, when nb and na are final. The second side takes its end
        // heights from the first, so each division line is level across the ramp, while vertices
        // between divisions follow their own side's plan length.
        interpolateHeights(secondSide, b, nb, firstSide[a].p.z, firstSide[na].p.z);
        secondSide[b].p.z = firstSide[a].p.z;
        secondSide[nb].p.z = firstSide[na].p.z;
        a = na;
        b = nb;
    }
}

bool CSCIVOLI::buildBlockAndInsert()
{
    // The block is drawn around the first vertex of the first side, and the INSERT puts it back at
    // O. O is a copy, because the loop changes that vertex too.
    const OdGePoint3d O = firstSide.front().p;
    for (RampSide* side : {&firstSide, &secondSide})
        for (RampVertex& v : *side) v.p = OdGePoint3d(v.p.x - O.x, v.p.y - O.y, v.p.z - O.z);

    std::string layer2d = "2D" + layerName, top = "3D" + layerName + "_S", under = "3D" + layerName + "_I",
                sides = "3D" + layerName + "_L";
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    // The layers are made ready before the block is opened, so a refusal here leaves no block
    // definition half written.
    for (std::string* l : {&layer2d, &top, &under, &sides})
        if (!ensureLayerExists(*l, defs, false, 0.0, false, nullptr)) return false;

    // Declared before the block is begun: each early return below then runs its destructor, which
    // cancels or purges what was started.
    MadeBlocks made;
    if (!beginAnonymousBlock()) return false;
    int status = RTNORM;
    auto face = [&](const std::string& layer, const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
                    const OdGePoint3d& p4, int flags) {
        // The first failure is kept and stops further faces; it is tested once, before the block
        // is closed.
        if (status == RTNORM) status = writeQuad(layer, p1, p2, p3, p4, flags);
    };
    // A top or underside quad that is warped (the two sides climbing differently) goes as two
    // triangles, the diagonal hidden.
    auto surface = [&](const std::string& layer, const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
                       const OdGePoint3d& p4, int flags) {
        const OdGeVector3d n = (p2 - p1).crossProduct(p3 - p1);
        const double l = n.length();
        // The second test is the distance of p4 from the plane of the other three corners. Three
        // corners in a line give no usable normal, so such a quad is written whole.
        if (l < 1e-12 || std::fabs(n.dotProduct(p4 - p1)) / l < 1e-7) {
            face(layer, p1, p2, p3, p4, flags);
            return;
        }
        // A set bit hides an edge: 1, 2, 4 and 8 stand for the first to fourth. The fourth corner
        // repeats p1, so edge 4 has no length, and edge 3 is the diagonal. Flags 5, both cross
        // edges hidden, become 13 here and 11 for the second triangle, where the diagonal is edge
        // 1 and the old third edge is edge 2.
        face(layer, p1, p2, p3, p1, (flags & 1) | 4 | 8);
        face(layer, p1, p3, p4, p1, 1 | ((flags & 4) ? 2 : 0) | 8);
    };
    auto line = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
        const OdGePoint3d pa(a.x, a.y, 0.0), pb(b.x, b.y, 0.0);
        if (status == RTNORM &&
            !make(odutBuildList(RTDXF0, "LINE", 8, layer2d.c_str(), 62, 256, 39, 0.0, 10, &pa.x, 11, &pb.x, RTNONE)))
            status = RTERROR;
    };
    const OdGeVector3d down(0, 0, -thickness);
    const std::size_t n = std::min(firstSide.size(), secondSide.size());
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const RampVertex &A1 = firstSide[k], &A2 = firstSide[k + 1], &B1 = secondSide[k], &B2 = secondSide[k + 1];
        const OdGePoint3d a1 = A1.p, a2 = A2.p, b1 = B1.p, b2 = B2.p;
        // Edge 1 of the faces below lies at vertex k and edge 3 at vertex k + 1. Each is hidden
        // unless its vertex is a division, so the points added for pairing leave no visible line
        // across the ramp.
        const int w = (A1.division ? 0 : 1) + (B2.division ? 0 : 4);
        surface(top, a1, b1, b2, a2, w);
        surface(under, a1 + down, b1 + down, b2 + down, a2 + down, w);
        face(sides, a1, a1 + down, a2 + down, a2, w);
        face(sides, b1, b1 + down, b2 + down, b2, w);
        // The end faces close the slab at the first and last strips, with all their edges visible.
        if (k == 0) face(sides, a1, a1 + down, b1 + down, b1, 0);
        if (k + 2 == n) face(sides, a2, a2 + down, b2 + down, b2, 0);
        if (draw2d) {
            if (k == 0) line(a1, b1);
            if (B2.division) line(a2, b2);
            line(a1, a2);
            line(b1, b2);
        }
    }
    std::string name;
    // A failed face returns before ENDBLK, with the block still open for the destructor of `made`
    // to cancel.
    if (status != RTNORM || !endAnonymousBlock(name, made)) return false;
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, name.c_str(), 8, layerName.c_str(), 10, &O.x, 41, 1.0, 42, 1.0,
                                  43, 1.0, 50, 0.0, RTNONE));
    insert.append(odutBuildList(-3, RTNONE));
    insert.append(buildIfcPropertySetXdata(kRampIfcClass, kRampIfcName, "", ""));
    if (gcdbEntMake(insert.get()) != RTNORM) return false;
    // Set after the INSERT has succeeded; until then the finished block would be purged on return.
    made.kept = true;
    return true;
}

RampSide readPolylineSide(const ads_name polyline)
{
    RampSide side;
    OdRbList data(gcdbEntGet(polyline));
    const resbuf* type = findResbufByCode(data.get(), 0);
    if (!type || !type->resval.rstring || !equalsNoCase(type->resval.rstring, "LWPOLYLINE")) return side;
    double elevation = 0.0;
    bool closed = false;
    std::vector<std::pair<OdGePoint3d, double>> vertices; // point and the bulge of the segment after it
    for (const resbuf* rb = data.get(); rb; rb = rb->rbnext) {
        if (rb->restype == 38) elevation = rb->resval.rreal;
        if (rb->restype == 70) closed = (rb->resval.rint & 1) != 0;
        if (rb->restype == 10) vertices.push_back({OdGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0), 0.0});
        // The bulge follows its vertex in the entity data, so it belongs to the point pushed last.
        if (rb->restype == 42 && !vertices.empty()) vertices.back().second = rb->resval.rreal;
    }
    // The first point is repeated to end the closing segment, whose bulge is that of the last real
    // vertex.
    if (closed && !vertices.empty()) vertices.push_back({vertices.front().first, 0.0});
    const double maxChord = getPrintScaleFactor(0);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const OdGePoint3d& a = vertices[i].first;
        RampVertex v;
        // The elevation is provisional: prepareSides replaces the height of each vertex.
        v.p = OdGePoint3d(a.x, a.y, elevation);
        if (side.empty() || planDistance(side.back().p, v.p) > 0.0) side.push_back(v);
        const double bulge = vertices[i].second;
        if (i + 1 == vertices.size() || std::fabs(bulge) < 1e-12) continue;
        // The arc of the segment, divided into chords.
        const OdGePoint3d& b = vertices[i + 1].first;
        const double chord = planDistance(a, b);
        if (chord < 1e-12) continue;
        // A bulge is the tangent of a quarter of the arc's angle, negative when it runs clockwise.
        // A bulge of 1 gives a half circle, and a chord of 2 then gives r = 2 / (2 * 1) = 1.
        const double theta = 4 * std::atan(bulge);
        const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        const double h = r * std::cos(std::fabs(theta) / 2) * (std::fabs(theta) > gPi ? -1.0 : 1.0);
        const double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
        const double s = bulge > 0 ? 1.0 : -1.0; // the centre lies left of the chord for a positive bulge
        const GeomPoint centre(mx - uy * h * s, my + ux * h * s, 0.0);
        const double sa = std::atan2(a.y - centre[1], a.x - centre[0]), ea = std::atan2(b.y - centre[1], b.x - centre[0]);
        // A clockwise arc is passed with its ends swapped, and its points are put back into
        // drawing order below. Without a positive chord limit the radius serves as one.
        VertexNode* chords = approximateArcByChords(maxChord > 0 ? maxChord : r, centre, r, bulge > 0 ? sa : ea,
                                                    bulge > 0 ? ea : sa, nullptr, 1, std::nullopt);
        std::vector<OdGePoint3d> inner;
        for (VertexNode* c = chords; c; c = c->next) inner.push_back(OdGePoint3d(c->x, c->y, elevation));
        freeVertexList(chords);
        if (bulge < 0) std::reverse(inner.begin(), inner.end());
        for (const OdGePoint3d& p : inner) {
            // Both ends come from the polyline's own vertices, so chord points that coincide with
            // them are dropped to avoid zero-length segments.
            if (planDistance(p, a) < 1e-9 || planDistance(p, b) < 1e-9) continue;
            RampVertex c;
            c.p = p;
            side.push_back(c);
        }
    }
    return side;
}

// ---- the dialog --------------------------------------------------------------------------------

CDLGGENSCIVOLO::CDLGGENSCIVOLO(RampOptions& options) : CDialog(kIddGenScivolo), options_(options) {}

void CDLGGENSCIVOLO::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcScivoloStart, start_);
    DDX_Control(dx, kIdcScivoloArrival, arrival_);
    DDX_Control(dx, kIdcScivoloThickness, thickness_);
    DDX_Control(dx, kIdcScivoloParts, parts_);
    validateLayerNameField(dx, kIdcScivoloLayer);
}

BOOL CDLGGENSCIVOLO::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (CadvNumEdit* e : {&start_, &arrival_, &thickness_}) e->setDecimals(10);
    // At least one part, as prepareSides requires, and no more than the 16-bit setting can hold.
    parts_.setSignRules(0, 1);
    parts_.setStoredRange(1, 32767);
    SetDlgItemText(kIdcScivoloLayer, options_.layerName);
    start_.setValue(options_.startElevation);
    arrival_.setValue(options_.arrivalElevation);
    thickness_.setValue(options_.thickness);
    parts_.setValue(options_.subdivisions);
    CheckDlgButton(kIdcScivolo2d, options_.draw2d ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDLGGENSCIVOLO::OnOK()
{
    // The caller's options are written after all the fields and the layer name have passed; a
    // failure leaves the dialog open.
    for (CadvNumEdit* e : {&start_, &arrival_, &thickness_, &parts_})
        if (!e->validate(true)) return;
    if (!UpdateData(TRUE)) return;
    GetDlgItemText(kIdcScivoloLayer, options_.layerName);
    options_.startElevation = start_.getValue();
    options_.arrivalElevation = arrival_.getValue();
    options_.thickness = thickness_.getValue();
    options_.subdivisions = static_cast<int>(parts_.getValue());
    options_.draw2d = IsDlgButtonChecked(kIdcScivolo2d) != 0;
    CDialog::OnOK();
}

// ---- the command -------------------------------------------------------------------------------

void cmdGENSC()
{
    ads_name first, second;
    OdGePoint3d picked, unused;
    if (!pickPolyline(kPromptFirst, first, picked, nullptr)) return;
    if (!pickPolyline(kPromptSecond, second, unused, &first)) return;

    RampOptions options = RampOptions::fromSettings();
    {
        CResourceScope scope(handrailRampResourceModule());
        CDLGGENSCIVOLO dlg(options);
        if (dlg.DoModal() != IDOK) return;
    }
    CSCIVOLI ramp(options);
    ramp.firstSide = readPolylineSide(first);
    ramp.secondSide = readPolylineSide(second);
    // The first side has to begin at the end nearer to the pick, because that end gets the start
    // elevation.
    if (ramp.firstSide.size() >= 2 &&
        planDistance(picked, ramp.firstSide.front().p) > planDistance(picked, ramp.firstSide.back().p))
        std::reverse(ramp.firstSide.begin(), ramp.firstSide.end());
    if (ramp.firstSide.size() >= 2 && ramp.secondSide.size() >= 2) {
        double cross[3];
        // If the line joining the two starts crosses the one joining the two ends, the sides run
        // in opposite directions and the second is reversed. The argument 1 limits the test to the
        // segments themselves.
        if (gcdbInters(&ramp.firstSide.front().p.x, &ramp.secondSide.front().p.x, &ramp.firstSide.back().p.x,
                       &ramp.secondSide.back().p.x, 1, cross) == RTNORM)
            std::reverse(ramp.secondSide.begin(), ramp.secondSide.end());
    }
    if (!ramp.prepareSides()) {
        gcutPrintf("%s", kMsgNotPaired);
        return;
    }
    if (!ramp.buildBlockAndInsert()) {
        gcutPrintf("%s", kMsgNotMade);
        return;
    }
    options.store();
}
