#include "roofs/parapet.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "common/vertexinput.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_dialog.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_layers.h"
#include "projectdata/wallutil.h"
#include "roofs/outline_input.h"

namespace {

namespace items {
inline constexpr int kFloorLevel = 0, kThickness = 87, kBaseStart = 88, kBaseEnd = 89, kHeightStart = 90,
                     kHeightEnd = 91, kLayer = 92, kInvisible = 93, kGen2d = 135, kFloorLink = 136, kColor = 372;
}

constexpr int kParapetIfcClass = 18;
constexpr const char* kParapetIfcName = "Parapetto";

constexpr const char* kPromptPick =
    "\nSeleziona una linea, un arco nel punto iniziale oppure un parapetto/Invio per indicare punti:";
constexpr const char* kMsgWrongEntity = "\nEntità selezionata deve essere una linea, un arco o un parapetto!";
constexpr const char* kMsgTwoPoints = "\nOccorre selezionare almeno due punti";
constexpr const char* kMsgNoBand = "\nGenerazione dei parapetti non disponibile: nessun parapetto creato";
constexpr const char* kMsgCannotOffset =
    "\nIl parapetto non può seguire questo percorso (un tratto degenera o torna su se stesso): nessun parapetto creato";
constexpr const char* kMsgNotMade = "\nImpossibile creare il parapetto: il disegno non è stato modificato";
constexpr const char* kMsgNotStored = "\nImpossibile memorizzare il parapetto: il disegno non è stato modificato";

OdGePoint3d flat(const OdGePoint3d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
OdGePoint3d onArc(const HandrailGeometry& g, double angle)
{
    return OdGePoint3d(g.start.x + g.radius * std::cos(angle), g.start.y + g.radius * std::sin(angle), 0.0);
}
bool same(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return arePointsCoincident(GeomPoint(a), GeomPoint(b), 0);
}

std::string typeOf(const ads_name ent)
{
    std::string type;
    getEntityTypeAndColor(ent, type, nullptr);
    return type;
}

// The two ends in plan of a path LINE or ARC, with the geometry read; false when unreadable.
bool readPathEntity(const ads_name ent, ParapetSegment& seg, double* z)
{
    const std::string type = typeOf(ent);
    if (equalsNoCase(type, "ARC")) {
        ArcRecord arc{};
        if (!readArcEntity(ent, &arc)) return false;
        seg.kind = HandrailPieceKind::Arc;
        seg.geometry.start = OdGePoint3d(arc.center[0], arc.center[1], 0.0);
        seg.geometry.radius = arc.radius;
        seg.geometry.startAngle = arc.startAngle;
        seg.geometry.endAngle = arc.endAngle;
        if (z) *z = arc.center[2];
        return true;
    }
    if (!equalsNoCase(type, "LINE")) return false;
    double a[3], b[3];
    if (!readLineEntity(ent, a, b)) return false;
    seg.kind = HandrailPieceKind::Line;
    seg.geometry.start = OdGePoint3d(a[0], a[1], 0.0);
    seg.geometry.end = OdGePoint3d(b[0], b[1], 0.0);
    if (z) *z = a[2];
    return true;
}

// The ends of a free LINE or ARC in plan: a line's two points, an arc's start-angle and end-angle points.
struct PathCandidate {
    ads_name ent{0, 0};
    ParapetSegment seg;
    OdGePoint3d a, b;
    bool used = false;
};

// Ends of the candidates by cell, so that following the chain looks at the entities meeting
// one point instead of the whole drawing.
class EndIndex {
public:
    explicit EndIndex(double cell) : cell_(cell > 0 ? cell : 1e-6) {}
    void add(const OdGePoint3d& p, std::size_t i) { cells_.emplace(key(cellOf(p.x), cellOf(p.y)), i); }
    template <class Fn>
    void near(const OdGePoint3d& p, Fn&& fn) const
    {
        const long long cx = cellOf(p.x), cy = cellOf(p.y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto [b, e] = cells_.equal_range(key(cx + dx, cy + dy));
                for (auto it = b; it != e; ++it) fn(it->second);
            }
    }

private:
    long long cellOf(double v) const { return static_cast<long long>(std::floor(v / cell_)); }
    static unsigned long long key(long long x, long long y)
    {
        return static_cast<unsigned long long>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<unsigned long long>(y);
    }
    double cell_;
    std::unordered_multimap<unsigned long long, std::size_t> cells_;
};

OdRbList paraSegGroup(const ParapetSegment& s)
{
    return OdRbList(odutBuildList(1001, kAppParaSeg, 1040, s.baseStart, 1040, s.baseEnd, 1040, s.heightStart, 1040,
                                  s.heightEnd, 1070, static_cast<int16_t>(s.invisibleEdges ? 1 : 0), RTNONE));
}

bool eraseIfAlive(const ads_name ent)
{
    if (ent[0] == 0 && ent[1] == 0) return true;
    OdRbList l(gcdbEntGet(ent));
    return !l || gcdbEntDel(ent) == RTNORM;
}

int readShort(int item)
{
    int v = 0;
    getSetupShort(item, v);
    return v;
}

} // namespace

OdGePoint3d ParapetSegment::runStart() const
{
    if (!isArc()) return geometry.start;
    return onArc(geometry, ownDirection ? geometry.startAngle : geometry.endAngle);
}

OdGePoint3d ParapetSegment::runEnd() const
{
    if (!isArc()) return geometry.end;
    return onArc(geometry, ownDirection ? geometry.endAngle : geometry.startAngle);
}

void initParapetSegment(ParapetSegment& seg) { seg = ParapetSegment(); }

// ---- the record --------------------------------------------------------------------------------

CParapetto::CParapetto()
{
    thickness = getSetupRealOr(items::kThickness, 10.0);
    std::string layer;
    if (getSetupString(items::kLayer, layer) && !layer.empty()) layerName = layer;
    invisibleDefault = readShort(items::kInvisible) > 0;
    baseStartDefault = getSetupRealOr(items::kBaseStart, 0.0);
    baseEndDefault = getSetupRealOr(items::kBaseEnd, 0.0);
    heightStartDefault = getSetupRealOr(items::kHeightStart, 100.0);
    heightEndDefault = getSetupRealOr(items::kHeightEnd, 100.0);
    gen2d = readShort(items::kGen2d) > 0;
    floorLink = readShort(items::kFloorLink) > 0;
}

CParapetto::~CParapetto()
{
    if (outcome == ParapetOutcome::None) return;
    setSetupReal(items::kThickness, thickness);
    setSetupString(items::kLayer, layerName);
    setSetupShort(items::kInvisible, static_cast<int16_t>(invisibleDefault ? 1 : 0));
    setSetupReal(items::kBaseStart, baseStartDefault);
    setSetupReal(items::kBaseEnd, baseEndDefault);
    setSetupReal(items::kHeightStart, heightStartDefault);
    setSetupReal(items::kHeightEnd, heightEndDefault);
}

void CParapetto::readSegmentValues(ParapetSegment& seg, const ads_name ent) const
{
    seg.baseStart = baseStartDefault;
    seg.baseEnd = baseEndDefault;
    seg.heightStart = heightStartDefault;
    seg.heightEnd = heightEndDefault;
    seg.invisibleEdges = invisibleDefault;
    OdRbList l(getEntityXdata(ent, kAppParaSeg));
    const resbuf* rb = l ? findXdataApp(l.get(), kAppParaSeg) : nullptr;
    if (!rb) return;
    double* values[] = {&seg.baseStart, &seg.baseEnd, &seg.heightStart, &seg.heightEnd};
    std::size_t k = 0;
    for (rb = rb->rbnext; rb && rb->restype != 1001; rb = rb->rbnext) {
        if (rb->restype == 1040 && k < 4) *values[k++] = rb->resval.rreal;
        else if (rb->restype == 1070 && k == 4) {
            seg.invisibleEdges = rb->resval.rint > 0;
            break;
        }
    }
}

void CParapetto::collectPathFromEntity(const ads_name ent, const OdGePoint3d& pickPoint)
{
    segments.clear();
    const OdGePoint3d pick = flat(pickPoint);
    ParapetSegment first;
    initParapetSegment(first);
    if (!readPathEntity(ent, first, &elevation)) return;
    first.entity[0] = ent[0];
    first.entity[1] = ent[1];
    readSegmentValues(first, ent);
    if (first.isArc()) {
        const HandrailGeometry& g = first.geometry;
        const double pickAngle = std::atan2(pick.y - g.start.y, pick.x - g.start.x);
        first.ownDirection = !(getCcwSweep(g.startAngle, pickAngle) > getCcwSweep(pickAngle, g.endAngle));
    } else if (pick.distanceTo(first.geometry.end) < pick.distanceTo(first.geometry.start)) {
        std::swap(first.geometry.start, first.geometry.end);
    }
    segments.push_back(first);

    // The free lines and arcs joined to the picked one, indexed by their ends.
    std::vector<PathCandidate> candidates;
    ads_name ss;
    collectJoinedLinesAndArcs(ent, ss);
    {
        keepFreeLinesAndArcs(ss);
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            PathCandidate c;
            initParapetSegment(c.seg);
            if (!readPathEntity(e, c.seg, nullptr)) return;
            c.ent[0] = e[0];
            c.ent[1] = e[1];
            if (c.seg.isArc()) {
                c.a = onArc(c.seg.geometry, c.seg.geometry.startAngle);
                c.b = onArc(c.seg.geometry, c.seg.geometry.endAngle);
            } else {
                c.a = c.seg.geometry.start;
                c.b = c.seg.geometry.end;
            }
            candidates.push_back(c);
        });
    }
    EndIndex index(4 * gTolerance);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        index.add(candidates[i].a, i);
        index.add(candidates[i].b, i);
    }

    // A candidate meeting `at`: which of its ends does (true for a).
    auto meeting = [&](const OdGePoint3d& at, bool& byA) -> PathCandidate* {
        PathCandidate* found = nullptr;
        index.near(at, [&](std::size_t i) {
            PathCandidate& c = candidates[i];
            if (found || c.used) return;
            if (same(c.a, at)) {
                found = &c;
                byA = true;
            } else if (same(c.b, at)) {
                found = &c;
                byA = false;
            }
        });
        return found;
    };
    std::vector<ParapetSegment> front;
    OdGePoint3d chainStart = segments.front().runStart(), chainEnd = segments.front().runEnd();
    for (bool grew = true; grew;) {
        grew = false;
        bool byA = false;
        if (PathCandidate* c = meeting(chainStart, byA)) {
            // Its running end at the chain's start.
            ParapetSegment s = c->seg;
            if (s.isArc()) s.ownDirection = !byA;
            else if (byA) std::swap(s.geometry.start, s.geometry.end);
            s.entity[0] = c->ent[0];
            s.entity[1] = c->ent[1];
            readSegmentValues(s, c->ent);
            c->used = true;
            chainStart = byA ? c->b : c->a;
            front.push_back(s);
            grew = true;
        }
        if (PathCandidate* c = meeting(chainEnd, byA)) {
            ParapetSegment s = c->seg;
            if (s.isArc()) s.ownDirection = byA;
            else if (!byA) std::swap(s.geometry.start, s.geometry.end);
            s.entity[0] = c->ent[0];
            s.entity[1] = c->ent[1];
            readSegmentValues(s, c->ent);
            c->used = true;
            chainEnd = byA ? c->b : c->a;
            segments.push_back(s);
            grew = true;
        }
        // A closed chain comes back to where it began.
        if (same(chainStart, chainEnd)) break;
    }
    segments.insert(segments.begin(), front.rbegin(), front.rend());
}

void CParapetto::inputPathPoints()
{
    segments.clear();
    for (;;) {
        std::string keyword;
        VertexNode* head = nullptr;
        unsigned char closed = 0;
        const int n = inputVertexList("Annulla", "\nPunto iniziale nuovo parapetto:", "[Annulla]Punto numero", keyword,
                                      &head, &closed, false, false);
        OwnedVertexList owned(head);
        if (n <= 0) return;
        if (n == 1) {
            gcutPrintf("%s", kMsgTwoPoints);
            continue;
        }
        elevation = head->z;
        for (const VertexNode* v = head; v && v->next; v = v->next) {
            ParapetSegment s;
            initParapetSegment(s);
            s.geometry.start = OdGePoint3d(v->x, v->y, 0.0);
            s.geometry.end = OdGePoint3d(v->next->x, v->next->y, 0.0);
            s.baseStart = baseStartDefault;
            s.baseEnd = baseEndDefault;
            s.heightStart = heightStartDefault;
            s.heightEnd = heightEndDefault;
            segments.push_back(s);
        }
        return;
    }
}

bool CParapetto::readParapetInsert(const ads_name ent)
{
    OdRbList l(getEntityXdata(ent, kAppParapetto));
    const resbuf* rb = l ? findXdataApp(l.get(), kAppParapetto) : nullptr;
    if (!rb) return false;
    insert[0] = ent[0];
    insert[1] = ent[1];
    if (const resbuf* p = findResbufByCode(l.get(), 10)) elevation = p->resval.rpoint[2];
    const resbuf* layerGroup = findResbufByCode(l.get(), 8);
    rb = rb->rbnext;
    auto next = [&](int code) -> const resbuf* {
        if (!rb || rb->restype != code) return nullptr;
        const resbuf* here = rb;
        rb = rb->rbnext;
        return here;
    };
    if (const resbuf* t = next(1000)) layerName = t->resval.rstring ? t->resval.rstring : "";
    const resbuf* f[3] = {next(1070), next(1070), next(1070)};
    if (!f[0] || !f[1] || !f[2]) return false;
    gen2d = f[0]->resval.rint > 0;
    floorLink = f[1]->resval.rint > 0;
    thicknessRight = f[2]->resval.rint > 0;
    if (floorLink && layerGroup && layerGroup->resval.rstring)
        hasStoreyLevel = parseStoreyLayerName(layerGroup->resval.rstring, storeyLevel, nullptr) == 1;
    segments.clear();
    for (;;) {
        const resbuf* kind = next(1070);
        if (!kind) break;
        ParapetSegment s;
        initParapetSegment(s);
        s.kind = kind->resval.rint == 1 ? HandrailPieceKind::Arc : HandrailPieceKind::Line;
        const resbuf* p1 = next(1011);
        const resbuf* p2 = next(s.isArc() ? 1010 : 1011);
        const resbuf* v[4] = {next(1040), next(1040), next(1040), next(1040)};
        const resbuf* inv = next(1070);
        const resbuf* dir = next(1070);
        if (!p1 || !p2 || !v[0] || !v[1] || !v[2] || !v[3] || !inv || !dir) return !segments.empty();
        s.geometry.start = OdGePoint3d(p1->resval.rpoint[0], p1->resval.rpoint[1], 0.0);
        if (s.isArc()) {
            s.geometry.radius = p2->resval.rpoint[0];
            s.geometry.startAngle = p2->resval.rpoint[1];
            s.geometry.endAngle = p2->resval.rpoint[2];
        } else {
            s.geometry.end = OdGePoint3d(p2->resval.rpoint[0], p2->resval.rpoint[1], 0.0);
        }
        s.baseStart = v[0]->resval.rreal;
        s.baseEnd = v[1]->resval.rreal;
        s.heightStart = v[2]->resval.rreal;
        s.heightEnd = v[3]->resval.rreal;
        s.invisibleEdges = inv->resval.rint > 0;
        s.ownDirection = s.isArc() ? dir->resval.rint > 0 : true;
        segments.push_back(s);
    }
    return !segments.empty();
}

bool CParapetto::storeOnPathEntities()
{
    registerAppIfMissing(kAppParaSeg);
    // Everything new is written first: a refusal half-way erases what was made and leaves the
    // old parapet as it was.
    std::vector<std::pair<int64_t, int64_t>> made;
    auto undoMade = [&] {
        for (const auto& m : made) {
            ads_name e = {m.first, m.second};
            gcdbEntDel(e);
        }
    };
    std::vector<OdRbList> modified;
    for (const ParapetSegment& s : segments) {
        if (s.hasEntity()) {
            OdRbList l(gcdbEntGet(s.entity));
            if (!l) continue;
            l.append(odutBuildList(-3, RTNONE));
            l.append(paraSegGroup(s).release());
            modified.push_back(std::move(l));
            continue;
        }
        const OdGePoint3d a(s.geometry.start.x, s.geometry.start.y, elevation);
        OdRbList l(s.isArc() ? odutBuildList(RTDXF0, "ARC", 8, "0", 10, &a.x, 40, s.geometry.radius, 39, 0.0, 50,
                                             s.geometry.startAngle, 51, s.geometry.endAngle, RTNONE)
                             : nullptr);
        if (!s.isArc()) {
            const OdGePoint3d b(s.geometry.end.x, s.geometry.end.y, elevation);
            l = OdRbList(odutBuildList(RTDXF0, "LINE", 8, "0", 10, &a.x, 11, &b.x, 39, 0.0, RTNONE));
        }
        l.append(odutBuildList(-3, RTNONE));
        l.append(paraSegGroup(s).release());
        ads_name e;
        if (gcdbEntMakeX(l.get(), e) != RTNORM) {
            undoMade();
            return false;
        }
        made.push_back({e[0], e[1]});
    }
    for (const OdRbList& l : modified)
        if (gcdbEntMod(l.get()) != RTNORM) {
            undoMade();
            return false;
        }
    if (!eraseIfAlive(insert)) return false;
    const std::string block = insertBlockName(insert);
    if (!block.empty()) purgeUnreferencedAnonymousBlocks({block});
    return true;
}

HandrailPath CParapetto::bandPath()
{
    HandrailPath path;
    if (segments.empty()) return path;
    insertionPoint = segments.front().runStart();
    insertionPoint.z = elevation;
    const OdGeVector3d by(-insertionPoint.x, -insertionPoint.y, 0.0);
    for (const ParapetSegment& s : segments) {
        HandrailBandPiece p;
        p.kind = s.kind;
        p.ccw = s.ownDirection;
        p.smooth = s.invisibleEdges;
        p.def = s.geometry;
        p.def.start += by;
        if (!s.isArc()) p.def.end += by;
        // The band's start is where the walk enters the piece; an arc run backwards enters at its end angle.
        const bool swap = s.isArc() && !s.ownDirection;
        p.startBottom = swap ? s.baseEnd : s.baseStart;
        p.endBottom = swap ? s.baseStart : s.baseEnd;
        p.startBandHeight = swap ? s.heightEnd : s.heightStart;
        p.endBandHeight = swap ? s.heightStart : s.heightEnd;
        path.push_back(p);
    }
    return path;
}

bool CParapetto::writeParapetInsert(const std::string& blockName)
{
    if (blockName.empty()) return false;
    registerAppIfMissing(kAppParapetto);
    OdGePoint3d at = insertionPoint;
    at.z = elevation;
    std::string layer = layerName;
    if (floorLink) {
        const double level = hasStoreyLevel ? storeyLevel : getSetupRealOr(items::kFloorLevel, 0.0);
        getStoreyLayerName(layer, level);
        at.z = level;
    }
    OdRbList l(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, layer.c_str(), 10, &at.x, 50, 0.0, RTNONE));
    l.append(odutBuildList(-3, 1001, kAppParapetto, 1000, layerName.c_str(), 1070, static_cast<int16_t>(gen2d),
                           1070, static_cast<int16_t>(floorLink), 1070, static_cast<int16_t>(thicknessRight), RTNONE));
    for (const ParapetSegment& s : segments) {
        // Plan coordinates of the world, z 0.
        const OdGePoint3d p1 = flat(s.geometry.start);
        l.append(odutBuildList(1070, static_cast<int16_t>(s.isArc() ? 1 : 0), 1011, &p1.x, RTNONE));
        if (s.isArc()) {
            const OdGePoint3d arc(s.geometry.radius, s.geometry.startAngle, s.geometry.endAngle);
            l.append(odutBuildList(1010, &arc.x, RTNONE));
        } else {
            const OdGePoint3d p2 = flat(s.geometry.end);
            l.append(odutBuildList(1011, &p2.x, RTNONE));
        }
        l.append(odutBuildList(1040, s.baseStart, 1040, s.baseEnd, 1040, s.heightStart, 1040, s.heightEnd, 1070,
                               static_cast<int16_t>(s.invisibleEdges), 1070, static_cast<int16_t>(s.ownDirection),
                               RTNONE));
    }
    l.append(buildIfcPropertySetXdata(kParapetIfcClass, kParapetIfcName, "", ""));
    if (gcdbEntMake(l.get()) != RTNORM) return false;
    // Only once the new parapet stands do the old INSERT and the path go.
    const std::string oldBlock = insertBlockName(insert);
    eraseIfAlive(insert);
    if (!oldBlock.empty()) purgeUnreferencedAnonymousBlocks({oldBlock});
    for (const ParapetSegment& s : segments)
        if (s.hasEntity()) eraseIfAlive(s.entity);
    return true;
}

// ---- highlighting ------------------------------------------------------------------------------

void highlightParapetSegment(ParapetSegment& seg, const CParapetto& record, bool on, int color, ads_name temp)
{
    if (seg.hasEntity()) {
        OdRbList l(gcdbEntGet(seg.entity));
        if (!l) return;
        if (on) {
            const resbuf* c = findResbufByCode(l.get(), 62);
            seg.savedColor = c ? c->resval.rint : 256;
        }
        const int16_t value = static_cast<int16_t>(on ? color : seg.savedColor);
        if (resbuf* c = findResbufByCode(l.get(), 62)) c->resval.rint = value;
        else l.append(odutBuildList(62, value, RTNONE));
        if (gcdbEntMod(l.get()) == RTNORM) gcdbEntUpd(seg.entity);
        return;
    }
    if (!on) {
        if (temp[0] || temp[1]) gcdbEntDel(temp);
        temp[0] = temp[1] = 0;
        return;
    }
    const double z = record.hasStoreyLevel ? record.storeyLevel : record.elevation;
    const OdGePoint3d a(seg.geometry.start.x, seg.geometry.start.y, z);
    const int16_t c = static_cast<int16_t>(color);
    OdRbList l(seg.isArc() ? odutBuildList(RTDXF0, "ARC", 8, "0", 62, c, 10, &a.x, 40, seg.geometry.radius, 50,
                                           seg.geometry.startAngle, 51, seg.geometry.endAngle, RTNONE)
                           : nullptr);
    if (!seg.isArc()) {
        const OdGePoint3d b(seg.geometry.end.x, seg.geometry.end.y, z);
        l = OdRbList(odutBuildList(RTDXF0, "LINE", 8, "0", 62, c, 10, &a.x, 11, &b.x, RTNONE));
    }
    if (gcdbEntMakeX(l.get(), temp) != RTNORM) temp[0] = temp[1] = 0;
}

// ---- the dialog --------------------------------------------------------------------------------

CDlgParapetto::CDlgParapetto(CParapetto& record, CWnd* parent)
    : CDialog(kIddParapetto, parent), record_(record)
{
    bindCommand(kIdcParaNext, [this] { OnNext(); });
    bindCommand(kIdcParaStore, [this] { OnStore(); });
    bindCommand(kIdcParaGenerate, [this] { OnGenerate(); });
    bindCommand(kIdcParaHelp, [this] { OnHelp(); });
}

CDlgParapetto::~CDlgParapetto()
{
    if (highlighted_ && current_ < record_.segments.size())
        highlightParapetSegment(record_.segments[current_], record_, false, color_, temp_);
}

void CDlgParapetto::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcParaHeightEnd, heightEnd_);
    DDX_Control(dx, kIdcParaHeightStart, heightStart_);
    DDX_Control(dx, kIdcParaBaseEnd, baseEnd_);
    DDX_Control(dx, kIdcParaBaseStart, baseStart_);
    DDX_Control(dx, kIdcParaThickness, thickness_);
}

BOOL CDlgParapetto::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kIdcParaLayer, record_.layerName);
    CheckDlgButton(kIdcParaGen2d, record_.gen2d ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcParaFloorLink, record_.floorLink ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcParaRight, record_.thicknessRight ? BST_CHECKED : BST_UNCHECKED);
    int color = 1;
    if (getSetupShort(items::kColor, color)) color_ = color;
    for (CadvNumEdit* e : {&heightEnd_, &heightStart_, &baseEnd_, &baseStart_, &thickness_}) {
        e->setDecimals(10);
        e->setSignRules(2, 0);
    }
    thickness_.setSignRules(0, 1);
    thickness_.setValue(record_.thickness);
    current_ = 0;
    showSegment();
    return TRUE;
}

void CDlgParapetto::showSegment()
{
    if (current_ >= record_.segments.size()) return;
    ParapetSegment& s = record_.segments[current_];
    if (CWnd* w = GetDlgItem(kIdcParaInvisible)) w->EnableWindow(s.isArc() ? TRUE : FALSE);
    CheckDlgButton(kIdcParaInvisible, s.isArc() && s.invisibleEdges ? BST_CHECKED : BST_UNCHECKED);
    const bool swap = s.isArc() && !s.ownDirection;
    heightStart_.setValue(swap ? s.heightEnd : s.heightStart);
    heightEnd_.setValue(swap ? s.heightStart : s.heightEnd);
    baseStart_.setValue(swap ? s.baseEnd : s.baseStart);
    baseEnd_.setValue(swap ? s.baseStart : s.baseEnd);
    highlightParapetSegment(s, record_, true, color_, temp_);
    highlighted_ = true;
}

bool CDlgParapetto::readSegment()
{
    for (CadvNumEdit* e : {&heightStart_, &heightEnd_, &baseStart_, &baseEnd_})
        if (!e->validate(true)) return false;
    if (current_ >= record_.segments.size()) return true;
    ParapetSegment& s = record_.segments[current_];
    if (s.isArc()) s.invisibleEdges = IsDlgButtonChecked(kIdcParaInvisible) == BST_CHECKED;
    const bool swap = s.isArc() && !s.ownDirection;
    (swap ? s.heightEnd : s.heightStart) = heightStart_.getValue();
    (swap ? s.heightStart : s.heightEnd) = heightEnd_.getValue();
    (swap ? s.baseEnd : s.baseStart) = baseStart_.getValue();
    (swap ? s.baseStart : s.baseEnd) = baseEnd_.getValue();
    return true;
}

void CDlgParapetto::OnNext()
{
    if (!readSegment()) return;
    if (current_ < record_.segments.size())
        highlightParapetSegment(record_.segments[current_], record_, false, color_, temp_);
    highlighted_ = false;
    current_ = record_.segments.empty() ? 0 : (current_ + 1) % record_.segments.size();
    showSegment();
}

bool CDlgParapetto::finish(ParapetOutcome result)
{
    if (!thickness_.validate(true) || !readSegment()) return false;
    if (current_ < record_.segments.size())
        highlightParapetSegment(record_.segments[current_], record_, false, color_, temp_);
    highlighted_ = false;
    record_.heightStartDefault = heightStart_.getValue();
    record_.heightEndDefault = heightEnd_.getValue();
    record_.baseStartDefault = baseStart_.getValue();
    record_.baseEndDefault = baseEnd_.getValue();
    GetDlgItemText(kIdcParaLayer, record_.layerName);
    record_.gen2d = IsDlgButtonChecked(kIdcParaGen2d) == BST_CHECKED;
    record_.floorLink = IsDlgButtonChecked(kIdcParaFloorLink) == BST_CHECKED;
    record_.thicknessRight = IsDlgButtonChecked(kIdcParaRight) == BST_CHECKED;
    record_.thickness = thickness_.getValue();
    outcome = result;
    EndDialog(IDOK);
    return true;
}

void CDlgParapetto::OnStore() { finish(ParapetOutcome::Stored); }
void CDlgParapetto::OnGenerate() { finish(ParapetOutcome::Generated); }

void CDlgParapetto::OnOK() { OnCancel(); }

void CDlgParapetto::OnCancel()
{
    outcome = ParapetOutcome::None;
    if (highlighted_ && current_ < record_.segments.size())
        highlightParapetSegment(record_.segments[current_], record_, false, color_, temp_);
    highlighted_ = false;
    CDialog::OnCancel();
}

void CDlgParapetto::OnHelp()
{
    CDlgSlide slide(this);
    slide.setBitmapName("parapettoHlp");
    std::strncpy(slide.title, "Illustrazione opzioni generazione parapetti", sizeof slide.title - 1);
    slide.DoModal();
}

// ---- the command -------------------------------------------------------------------------------

void cmdCREAP()
{
    CParapetto record;
    for (bool asking = true; asking;) {
        ads_name ent{0, 0};
        double pt[3] = {0, 0, 0};
        gcedInitGet(1, nullptr);
        const int rc = gcedEntSel(kPromptPick, ent, pt);
        if (rc == RTCAN) return;
        if (rc != RTNORM) {
            if (sysVarInt("ERRNO") == 7) continue;
            record.inputPathPoints();
            break;
        }
        const std::string type = typeOf(ent);
        if (equalsNoCase(type, "LINE") || equalsNoCase(type, "ARC")) {
            record.collectPathFromEntity(ent, OdGePoint3d(pt[0], pt[1], pt[2]));
            asking = false;
        } else if (equalsNoCase(type, "INSERT") && record.readParapetInsert(ent)) {
            asking = false;
        } else {
            gcutPrintf("%s", kMsgWrongEntity);
        }
    }
    if (record.segments.empty()) return;
    {
        SysVarScope echo("CMDECHO", 0);
        CResourceScope scope(roofsResourceModule());
        CDlgParapetto dlg(record);
        dlg.DoModal();
        record.outcome = dlg.outcome;
    }
    if (record.outcome == ParapetOutcome::Stored) {
        if (!record.storeOnPathEntities()) gcutPrintf("%s", kMsgNotStored);
        return;
    }
    if (record.outcome != ParapetOutcome::Generated) return;
    HandrailBandService* band = findService<HandrailBandService>();
    if (!band) {
        gcutPrintf("%s", kMsgNoBand);
        return;
    }
    HandrailPath path = record.bandPath();
    HandrailBandRequest request;
    request.width = record.thickness;
    request.rightSide = record.thicknessRight;
    request.planLines = record.gen2d;
    request.layerName = record.layerName;
    request.parapetMode = true;
    std::string blockName;
    switch (band->buildBandBlock(path, request, blockName)) {
    case HandrailBandResult::CannotOffset:
        gcutPrintf("%s", kMsgCannotOffset);
        return;
    case HandrailBandResult::NotWritten:
        gcutPrintf("%s", kMsgNotMade);
        return;
    case HandrailBandResult::Made:
        break;
    }
    if (!record.writeParapetInsert(blockName)) {
        purgeUnreferencedAnonymousBlocks({blockName});
        gcutPrintf("%s", kMsgNotMade);
    }
}
