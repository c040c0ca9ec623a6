// The AutoCAD R12 (AC1009) DXF writer: the drawing's own fields without subclass markers,
// owner pointers or groups R12 lacks; kinds R12 does not have are converted to ones it has.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "db/OdDbEntities.h"
#include "db/OdDbModelExtents.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "dxf/OdDxfTextFiler.h"
#include "dxf/OdDxfWriterBase.h"
#include "gi/OdGi.h"
#include "win/atomicfile.h"
#include "win/codepage.h"

namespace {

// UTF-8 to Windows-1252; a character without a byte (or a malformed sequence) becomes '?'.
std::string toAnsi(const std::string& s) { return odUtf8ToCp1252(s, '?'); }

// Groups an R12 file has; the rest (subclass markers, owners, reactors, lineweights, true
// colours, later fields) is left out.
bool r12Group(int code)
{
    // Both codes lie within 0 to 79, so they are refused before the ranges are tried. Group 67 is
    // then written by calling the base filer by name where an entity is in paper space.
    if (code == 48 || code == 67) return false; // entity linetype scale is later; paper space is ours
    return (code >= 0 && code <= 79) || (code >= 140 && code <= 149) || (code >= 170 && code <= 179) ||
           (code >= 210 && code <= 239) || code == 999 || (code >= 1000 && code <= 1071);
}

// Lets an object's ordinary field output run unchanged: the typed calls below drop the groups
// r12Group refuses and hand the rest to the base filer. wrRaw is not overridden, so what goes
// through it is neither filtered nor converted to Windows-1252 here.
class R12Filer final : public OdDxfTextFiler {
public:
    explicit R12Filer(OdDbDatabase* db) : OdDxfTextFiler(db) {}
    void wrSubclassMarker(const char*) override {}
    void wrString(int code, const std::string& s) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrString(code, toAnsi(s));
    }
    void wrName(int code, const std::string& s) override { wrString(code, s); }
    void wrInt16(int code, int16_t v) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrInt16(code, v);
    }
    void wrInt32(int code, int32_t v) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrInt32(code, v);
    }
    void wrInt64(int code, int64_t v) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrInt64(code, v);
    }
    void wrBool(int code, bool v) override { wrInt16(code, v ? 1 : 0); }
    void wrInt8(int code, int8_t v) override { wrInt16(code, v); }
    // Reals always with a decimal point, "1.0e+20" too: readers of R12 files tell values from
    // group codes by it.
    void wrDouble(int code, double v, int = -1) override
    {
        if (!r12Group(code)) return;
        if (!std::isfinite(v) || v == 0) v = 0; // no "-0.0"; a file cannot carry the others
        char buf[48];
        // to_chars gives the shortest text that reads back as the same value, which may lack a
        // point: 5 becomes "5" and then "5.0", and "1e+20" gets its ".0" before the e.
        char* e = std::to_chars(buf, buf + sizeof buf, v).ptr;
        std::string s(buf, e);
        if (s.find('.') == std::string::npos) {
            size_t x = s.find('e');
            s.insert(x == std::string::npos ? s.size() : x, ".0");
        }
        wrRaw(code, s);
    }
    void wrAngle(int code, double a, int p = -1) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrAngle(code, a, p);
    }
    void wrPoint2d(int code, const OdGePoint2d& pt, int p = -1) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrPoint2d(code, pt, p);
    }
    void wrPoint3d(int code, const OdGePoint3d& pt, int p = -1) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrPoint3d(code, pt, p);
    }
    void wrVector3d(int code, const OdGeVector3d& v, int p = -1) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrPoint3d(code, OdGePoint3d(v.x, v.y, v.z), p);
    }
    void wrObjectId(int code, const OdDbObjectId& id) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrObjectId(code, id);
    }
    void wrHandle(int code, const OdDbHandle& h) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrHandle(code, h);
    }
    void wrBinaryChunk(int code, const uint8_t* d, uint32_t n) override
    {
        if (r12Group(code)) OdDxfTextFiler::wrBinaryChunk(code, d, n);
    }
};

const char* const kTables[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE"};

// Kinds written with their own fields.
bool directKind(const std::string& t)
{
    static const char* const k[] = {"LINE",   "POINT",    "CIRCLE", "ARC",    "TEXT",  "ATTDEF", "ATTRIB",   "INSERT",
                                    "SEQEND", "POLYLINE", "VERTEX", "3DFACE", "SOLID", "TRACE",  "DIMENSION"};
    for (const char* n : k)
        if (t == n) return true;
    return false;
}

// Writes the drawing section by section through m_f. Entities come to writeEntity, which writes
// them with their own fields, converts them to R12 kinds or leaves them out. Two pieces of state
// run through it: m_seed, the next free handle, which conversions advance and the header must
// report at the end, and m_paper, true while paper space is written, which adds group 67 and lets
// viewports through.
class R12Writer : public OdDxfWriterBase {
public:
    explicit R12Writer(OdDbDatabase* db) : OdDxfWriterBase(db), m_f(db), m_seed(db->handseed().value()) {}
    std::string run();

private:
    void tables();
    void blocks();
    bool writeEntity(OdDbObject* o) override;
    void common(const OdDbEntity* e, uint64_t handle);
    // Starts from the drawing's own handle seed, so new handles do not meet existing ones. With a
    // seed of 80, two calls give 80 and 81 and leave 82 for the header.
    uint64_t newHandle() { return m_seed++; }
    void lwpolyline(const OdDbPolyline* pl);
    void mtext(const OdDbMText* mt);
    void drawn(const OdDbEntity* e);
    void viewport(const OdDbViewport* vp);
    void text(const OdDbEntity* e, uint64_t h, const OdGePoint3d& p, double height, double rot, const std::string& s,
              int h72, int v73, const std::string& style);
    std::string styleName(const OdDbObjectId& id);
    OdDxfTextFiler& filer() override { return m_f; }

    R12Filer m_f;
    uint64_t m_seed;
    bool m_paper = false;
};

std::string R12Writer::styleName(const OdDbObjectId& id)
{
    OdDxfReadOpen r(id);
    auto* rec = r.get() ? OdDbSymbolTableRecord::cast(r.get()).get() : nullptr;
    return rec ? rec->getName() : std::string("STANDARD");
}

void R12Writer::common(const OdDbEntity* e, uint64_t handle)
{
    // A handle of 0 writes no group 5. The layer is always written, while linetype BYLAYER and
    // colour 256 are what a reader assumes when their groups are absent.
    if (handle) m_f.wrHandle(5, OdDbHandle(handle));
    m_f.wrString(8, e->layer());
    std::string lt = e->linetype();
    if (!lt.empty() && !odEqualNoCase(lt, "BYLAYER")) m_f.wrString(6, lt);
    if (e->colorIndex() != 256) m_f.wrInt16(62, e->colorIndex());
    if (m_paper) m_f.OdDxfTextFiler::wrInt16(67, 1);
}

void R12Writer::lwpolyline(const OdDbPolyline* pl)
{
    m_f.wrRaw(0, "POLYLINE");
    // The polyline keeps the entity's handle, so what refers to it still finds it; its vertices
    // and SEQEND take new ones, five for a polyline of four vertices.
    common(pl, pl->objectId().handle().value());
    m_f.wrInt16(66, 1);
    m_f.wrPoint3d(10, OdGePoint3d(0, 0, pl->elevation()));
    m_f.wrInt16(70, static_cast<int16_t>((pl->isClosed() ? 1 : 0) | (pl->hasPlinegen() ? 128 : 0)));
    double w = 0;
    if (pl->getConstantWidth(w) && w != 0) {
        m_f.wrDouble(40, w);
        m_f.wrDouble(41, w);
    }
    if (pl->thickness() != 0) m_f.wrDouble(39, pl->thickness());
    if (!pl->normal().isEqualTo(OdGeVector3d(0, 0, 1))) m_f.wrVector3d(210, pl->normal());
    // Extended data belongs to the entity opened last, so it goes out before the first VERTEX
    // starts.
    pl->dxfOutXData(&m_f);
    for (const OdDbPolyline::Vertex& v : pl->vertices()) {
        m_f.wrRaw(0, "VERTEX");
        common(pl, newHandle());
        m_f.wrPoint3d(10, OdGePoint3d(v.pt.x, v.pt.y, pl->elevation()));
        if (v.startWidth != 0) m_f.wrDouble(40, v.startWidth);
        if (v.endWidth != 0) m_f.wrDouble(41, v.endWidth);
        if (v.bulge != 0) m_f.wrDouble(42, v.bulge);
        m_f.wrInt16(70, 0);
    }
    m_f.wrRaw(0, "SEQEND");
    common(pl, newHandle());
}

void R12Writer::text(const OdDbEntity* e, uint64_t h, const OdGePoint3d& p, double height, double rot,
                     const std::string& s, int h72, int v73, const std::string& style)
{
    m_f.wrRaw(0, "TEXT");
    common(e, h);
    m_f.wrPoint3d(10, p);
    m_f.wrDouble(40, height > 0 ? height : 1.0);
    m_f.wrString(1, s);
    if (rot != 0) m_f.wrAngle(50, rot);
    m_f.wrString(7, style);
    if (h72) m_f.wrInt16(72, static_cast<int16_t>(h72));
    // Readers place a justified text by point 11, not 10, so the same point goes into both; with
    // 72 and 73 both 0, point 10 alone is used.
    if (h72 || v73) m_f.wrPoint3d(11, p);
    if (v73) m_f.wrInt16(73, static_cast<int16_t>(v73));
}

// One TEXT a line, spaced as the paragraph's lines are.
void R12Writer::mtext(const OdDbMText* mt)
{
    std::string all = mt->text();
    std::vector<std::string> lines;
    size_t start = 0;
    // Runs one past the last character so the final line is taken too: "A\nB" gives two lines, and
    // an empty text gives one empty line, which keeps lines.size() - 1 below from wrapping.
    for (size_t i = 0; i <= all.size(); ++i)
        if (i == all.size() || all[i] == '\n') {
            lines.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    // Attachments run row by row from top left (1) to bottom right (9); any other number counts as
    // 1. For 5, a is 4, so h72 is 1 (centre) and v73 is 2 (middle); 9 gives 2 (right) and 1
    // (bottom).
    const int a = mt->attachment() >= 1 && mt->attachment() <= 9 ? mt->attachment() - 1 : 0;
    const int h72 = a % 3, v73 = 3 - a / 3;
    // Lines stand 5/3 of the text height apart at factor 1: a height of 3 gives a step of 5.
    const double rot = mt->rotation(), step = mt->textHeight() * 5.0 / 3.0 * mt->lineSpacingFactor();
    const OdGeVector3d down(std::sin(rot), -std::cos(rot), 0);
    // Middle and bottom attachments hold the block of lines above or around the point.
    const double shift = v73 == 3 ? 0 : v73 == 2 ? step * (lines.size() - 1) / 2.0 : step * (lines.size() - 1);
    const std::string style = styleName(mt->textStyle());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Three lines with a step of 5 and a middle attachment have a shift of 5, so they lie at
        // -5, 0 and 5 down from the point; with a bottom one the shift is 10 and the last line
        // lies on it.
        OdGePoint3d p = mt->location() + down * (step * i - shift);
        // The first line inherits the paragraph's handle and, straight after it, the extended
        // data, before the next TEXT begins.
        text(mt, i == 0 ? mt->objectId().handle().value() : newHandle(), p, mt->textHeight(), rot, lines[i], h72, v73,
             style);
        if (i == 0) mt->dxfOutXData(&m_f);
    }
}

// R12 keeps a viewport's view in its ACAD xdata.
void R12Writer::viewport(const OdDbViewport* vp)
{
    m_f.wrRaw(0, "VIEWPORT");
    const bool paper = m_paper;
    m_paper = true;
    common(vp, vp->objectId().handle().value());
    m_paper = paper;
    m_f.wrPoint3d(10, vp->centerPoint());
    m_f.wrDouble(40, vp->width());
    m_f.wrDouble(41, vp->height());
    m_f.wrInt16(68, vp->status());
    m_f.wrInt16(69, vp->number());
    // The values from here on carry no names: a reader knows them by their place, so none may be
    // left out or moved, and each "{" needs its "}".
    m_f.wrString(1001, "ACAD");
    m_f.wrString(1000, "MVIEW");
    m_f.wrString(1002, "{");
    m_f.wrInt16(1070, 16);
    m_f.wrPoint3d(1010, vp->viewTarget());
    m_f.wrPoint3d(1010, OdGePoint3d::kOrigin + vp->viewDirection());
    for (double d : {vp->twistAngle(), vp->viewHeight(), vp->viewCenter().x, vp->viewCenter().y, vp->lensLength(),
                     vp->frontClipDistance(), vp->backClipDistance()})
        m_f.wrDouble(1040, d);
    for (int16_t i :
         {int16_t(0), vp->circleSides(), int16_t(1), int16_t(0), int16_t(0), int16_t(0), int16_t(0), int16_t(0)})
        m_f.wrInt16(1070, i);
    for (double d : {vp->snapAngle(), vp->snapBasePoint().x, vp->snapBasePoint().y, vp->snapIncrement().x,
                     vp->snapIncrement().y, vp->gridIncrement().x, vp->gridIncrement().y})
        m_f.wrDouble(1040, d);
    m_f.wrInt16(1070, 0);
    m_f.wrString(1002, "{");
    for (const OdDbObjectId& id : vp->frozenLayers()) {
        OdDxfReadOpen r(id);
        if (auto* rec = r.get() ? OdDbSymbolTableRecord::cast(r.get()).get() : nullptr)
            m_f.wrString(1003, rec->getName());
    }
    m_f.wrString(1002, "}");
    m_f.wrString(1002, "}");
}

// Kinds drawn as lines, arcs and texts: hatches and leaders.
void R12Writer::drawn(const OdDbEntity* e)
{
    // The entity draws itself into a recorder, and the primitives of the kinds handled below are
    // written as R12 entities; an entity that draws nothing writes nothing.
    OdGiRecordingWorldDraw rec;
    rec.drawEntity(e);
    bool first = true;
    // The first entity written keeps the source's handle and extended data, the later ones get new
    // handles. The flag is cleared in after(), so handle() has to come before it in each entity.
    auto handle = [&]() {
        uint64_t h = first ? e->objectId().handle().value() : newHandle();
        return h;
    };
    auto after = [&]() {
        if (first) e->dxfOutXData(&m_f);
        first = false;
    };
    auto line = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
        m_f.wrRaw(0, "LINE");
        common(e, handle());
        m_f.wrPoint3d(10, a);
        m_f.wrPoint3d(11, b);
        after();
    };
    for (const OdGiPrimitive& p : rec.primitives()) {
        switch (p.kind) {
        case OdGiPrimitive::kPolyline:
        case OdGiPrimitive::kPolygon:
            // n points give n - 1 lines, and a polygon one more from the last point to the first;
            // a polygon of two points is not closed, as that would repeat its only line.
            for (size_t i = 1; i < p.points.size(); ++i) line(p.points[i - 1], p.points[i]);
            if (p.kind == OdGiPrimitive::kPolygon && p.points.size() > 2) line(p.points.back(), p.points.front());
            break;
        case OdGiPrimitive::kCircle:
            m_f.wrRaw(0, "CIRCLE");
            common(e, handle());
            m_f.wrPoint3d(10, p.center);
            m_f.wrDouble(40, p.radius);
            after();
            break;
        case OdGiPrimitive::kArc: {
            double s = std::atan2(p.startVector.y, p.startVector.x), en = s + p.sweep;
            // An ARC runs counterclockwise from 50 to 51, so a negative sweep swaps its ends: a
            // start at 90 degrees with a sweep of -90 is written as 0 to 90.
            if (p.sweep < 0) std::swap(s, en);
            m_f.wrRaw(0, "ARC");
            common(e, handle());
            m_f.wrPoint3d(10, p.center);
            m_f.wrDouble(40, p.radius);
            m_f.wrAngle(50, s);
            m_f.wrAngle(51, en);
            after();
            break;
        }
        case OdGiPrimitive::kText:
            text(e, handle(), p.points.empty() ? p.center : p.points.front(), p.height,
                 std::atan2(p.startVector.y, p.startVector.x), p.text, 0, 0, "STANDARD");
            after();
            break;
        case OdGiPrimitive::kShell:
            // The outline of each face (a filled hatch): count, then that many indices.
            for (size_t i = 0; i < p.faces.size();) {
                // The sign of a count is ignored. A list of 4, 0, 1, 2, 3 gives n = 4 and the
                // edges 0-1, 1-2, 2-3 and 3-0, the modulo closing the outline.
                const size_t n = static_cast<size_t>(std::abs(p.faces[i]));
                if (n == 0 || i + n >= p.faces.size()) break;
                for (size_t k = 0; k < n; ++k) {
                    const int32_t a = p.faces[i + 1 + k], b = p.faces[i + 1 + (k + 1) % n];
                    if (a >= 0 && b >= 0 && static_cast<size_t>(a) < p.points.size() &&
                        static_cast<size_t>(b) < p.points.size())
                        line(p.points[a], p.points[b]);
                }
                i += n + 1;
            }
            break;
        default:
            break;
        }
    }
}

// Gives true only for an entity written with its own fields; one that is converted or left out
// gives false. The conversions come first, and a kind that neither they nor directKind know is
// dropped.
bool R12Writer::writeEntity(OdDbObject* o)
{
    const OdDbEntity* e = OdDbEntity::cast(o).get();
    if (!e) return false;
    std::string type = o->dxfTypeName();
    if (auto* pl = OdDbPolyline::cast(o).get()) {
        lwpolyline(pl);
        return false;
    }
    if (auto* mt = OdDbMText::cast(o).get()) {
        mtext(mt);
        return false;
    }
    // R12 has no ellipses and splines either: their drawn lines stand for them.
    if (type == "HATCH" || type == "LEADER" || type == "ELLIPSE" || type == "SPLINE") {
        drawn(e);
        return false;
    }
    // A viewport lives in paper space; in a block R12 has none.
    if (auto* vp = OdDbViewport::cast(o).get()) {
        if (m_paper) viewport(vp);
        return false;
    }
    if (!directKind(type)) return false;
    m_f.wrRaw(0, type);
    if (m_paper) m_f.OdDxfTextFiler::wrInt16(67, 1);
    fields(o);
    return true;
}

void R12Writer::tables()
{
    beginSection("TABLES");
    for (const char* name : kTables)
        table(name, [&](const OdDbSymbolTable* t) {
            const bool ltype = std::strcmp(name, "LTYPE") == 0;
            // The count in group 70 comes before the records, so the ids are gathered first and
            // the count leaves out the linetypes skipped here.
            std::vector<OdDbObjectId> ids;
            forEachRecord(t, [&](const OdDbObjectId& rid, OdDbObject* o) {
                auto* rec = OdDbSymbolTableRecord::cast(o).get();
                if (!rec) return;
                // R12 has no BYLAYER and BYBLOCK linetype records.
                if (ltype && (odEqualNoCase(rec->getName(), "BYLAYER") || odEqualNoCase(rec->getName(), "BYBLOCK")))
                    return;
                ids.push_back(rid);
            });
            m_f.OdDxfTextFiler::wrInt16(70, static_cast<int16_t>(ids.size()));
            for (const OdDbObjectId& rid : ids) {
                OdDxfReadOpen r(rid);
                record(name, r.get());
            }
        });
    endSection();
}

void R12Writer::blocks()
{
    beginSection("BLOCKS");
    forEachBlock([&](OdDbBlockTableRecord* btr) {
        // Model and paper space are the ENTITIES section; R12 has one paper space.
        if (odEqualNoCase(btr->m_name, "*Model_Space") ||
            (btr->m_name.size() >= 12 && odEqualNoCase(btr->m_name.substr(0, 12), "*Paper_Space")))
            return;
        {
            OdDxfReadOpen bb(btr->blockBeginId());
            // A block without its begin object is left out whole, so no ENDBLK stands alone; a
            // missing end object still gets its ENDBLK, only without fields.
            if (!bb.get()) return;
            object("BLOCK", bb.get());
        }
        entitiesOf(btr);
        OdDxfReadOpen be(btr->blockEndId());
        m_f.wrRaw(0, "ENDBLK");
        if (be.get()) be.get()->dxfOutFields(&m_f);
    });
    endSection();
}

std::string R12Writer::run()
{
    reserveOutput(4096 + m_db->numObjects() * 160);
    tables();
    blocks();
    beginSection("ENTITIES");
    entitiesOf(m_db->getModelSpaceId());
    m_paper = true;
    entitiesOf(m_db->getPaperSpaceId());
    m_paper = false;
    endSection();
    endOfFile();
    std::string body;
    // Taking the text out leaves the filer empty, so the header is written into a fresh buffer and
    // put before the body at the end.
    body.swap(m_f.output());
    // The header last, when the handles given to converted entities are known.
    beginHeader("AC1009");
    auto point = [&](const char* name, const OdGePoint3d& def) {
        OdGePoint3d p = def;
        const OdDbHeaderValue* v = m_db->headerVar(name);
        if (v && !v->empty() && odGroupValueKind(v->front().code) == kRbPoint)
            p = OdGePoint3d(v->front().v[0], v->front().v[1], v->front().v[2]);
        m_f.wrRaw(9, std::string("$") + name);
        m_f.wrPoint3d(10, p);
    };
    point("INSBASE", OdGePoint3d(0, 0, 0));
    OdGeExtents3d ext;
    const bool haveExtents = odDbModelSpaceExtents(m_db, ext);
    if (haveExtents) {
        // Where model space lies now, not what the header last stored.
        m_f.wrRaw(9, "$EXTMIN");
        m_f.wrPoint3d(10, ext.minPoint());
        m_f.wrRaw(9, "$EXTMAX");
        m_f.wrPoint3d(10, ext.maxPoint());
    } else {
        // When no extents can be worked out, the stored ones are used, or else a box whose minimum
        // lies above its maximum, which marks it as empty.
        point("EXTMIN", OdGePoint3d(1e20, 1e20, 1e20));
        point("EXTMAX", OdGePoint3d(-1e20, -1e20, -1e20));
    }
    m_f.wrRaw(9, "$HANDLING");
    m_f.wrInt16(70, 1);
    // Only now is m_seed final, as the blocks and entities written above have taken their new
    // handles from it.
    handseed(OdDbHandle(m_seed));
    endSection();
    std::string out;
    out.swap(m_f.output());
    out += body;
    return out;
}

} // namespace

OdResult odDxfWriteFileR12(OdDbDatabase* db, const std::string& path, OdDxfError* err)
{
    if (!db) return odDxfWriteFailed(err, eNoDatabase, "no drawing to write");
    std::string text, why;
    // The whole text is made in memory before the target is touched, so a failure while producing
    // it leaves the old file alone.
    const OdResult r = odDxfWriteGuarded([&] { text = R12Writer(db).run(); }, why);
    if (r != eOk) return odDxfWriteFailed(err, r, why);
    std::string error;
    if (!writeFileAtomically(path, text, error)) return odDxfWriteFailed(err, eFilerError, error);
    if (err) *err = OdDxfError();
    return eOk;
}
