// Faces, solids, rays, multiline text, modeler bodies, images, viewports and leaders.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbCurves.h"
#include "db/OdDbEntities2.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// 3DFACE
ODRX_DEFINE_MEMBERS(OdDbFace, OdDbEntity, "3DFACE", "AcDbFace")
static const OdDbFieldTable kFace{"AcDbFace",
                                  {ODFLD(10, Point3d, &OdDbFace::m_p0, 0), ODFLD(11, Point3d, &OdDbFace::m_p1, 0),
                                   ODFLD(12, Point3d, &OdDbFace::m_p2, 0), ODFLD(13, Point3d, &OdDbFace::m_p3, 0),
                                   ODFLDF(70, Int16, &OdDbFace::m_invis, kFfOptional, 0)}};
// The table chain lists the common entity fields first and the face's own group second, so reading
// and writing a face needs no hand-written code here.
ODDB_DEFINE_TABLE_MEMBERS(OdDbFace, &OdDbEntity::entityTable(), &kFace)

OdDbFace::OdDbFace(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, bool e1,
                   bool e2, bool e3, bool e4)
    : m_p0(a), m_p1(b), m_p2(c), m_p3(d)
{
    // A set bit means a hidden edge, so the flags are inverted: visible, hidden, visible, hidden
    // gives 0 | 2 | 0 | 8 = 10. With four visible edges the value is 0, which is also the default
    // of the optional group 70.
    m_invis = static_cast<int16_t>((e1 ? 0 : 1) | (e2 ? 0 : 2) | (e3 ? 0 : 4) | (e4 ? 0 : 8));
}
// Corners are numbered 0 to 3. For a larger index p is left untouched, so a caller must check the
// result before using it.
OdResult OdDbFace::getVertexAt(uint16_t i, OdGePoint3d& p) const
{
    assertReadEnabled();
    if (i > 3) return eInvalidIndex;
    p = i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3;
    return eOk;
}
OdResult OdDbFace::setVertexAt(uint16_t i, const OdGePoint3d& p)
{
    // The index is checked before write access is asserted, so a rejected call changes nothing.
    // The two edge methods below keep the same order.
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    (i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3) = p;
    return eOk;
}
OdResult OdDbFace::makeEdgeInvisibleAt(uint16_t i)
{
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    // Edge i runs from corner i to corner i + 1, with edge 3 closing back to corner 0. Hiding edge
    // 2 sets bit 4; hiding it again has no further effect.
    m_invis |= static_cast<int16_t>(1 << i);
    return eOk;
}
OdResult OdDbFace::makeEdgeVisibleAt(uint16_t i)
{
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    // The inverted mask clears one bit and keeps the others: flags 10 with i = 1 become 10 & ~2 =
    // 8.
    m_invis &= static_cast<int16_t>(~(1 << i));
    return eOk;
}
// The corners are stored in world coordinates, so the matrix applies directly, without the
// coordinate system round trip that OdDbSolid needs. Edge flags go by corner index and stay valid.
OdResult OdDbFace::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    m_p0 = m * m_p0;
    m_p1 = m * m_p1;
    m_p2 = m * m_p2;
    m_p3 = m * m_p3;
    return eOk;
}
// Hidden edges count too, because the box is built from the corners and not from what is drawn.
OdResult OdDbFace::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    e.addPoint(m_p0).addPoint(m_p1).addPoint(m_p2).addPoint(m_p3);
    return eOk;
}
bool OdDbFace::subWorldDraw(OdGiWorldDraw* wd) const
{
    // The first corner is repeated at the end so that edge 3 can be taken as p[3] to p[4] without
    // a wrap-around case.
    const OdGePoint3d p[5] = {m_p0, m_p1, m_p2, m_p3, m_p0};
    // Edges go out one at a time because each has its own visibility bit. The equality test drops
    // edges without length, such as edge 2 of a triangle whose third and fourth corners coincide.
    for (int i = 0; i < 4; ++i)
        if (!(m_invis & (1 << i)) && !p[i].isEqualTo(p[i + 1])) wd->geometry().polyline(2, p + i);
    return true;
}

// SOLID
ODRX_DEFINE_MEMBERS(OdDbSolid, OdDbEntity, "SOLID", "AcDbTrace")
static const OdDbFieldTable kSolid{"AcDbTrace",
                                   {ODFLD(10, Point3d, &OdDbSolid::m_p0, 0), ODFLD(11, Point3d, &OdDbSolid::m_p1, 0),
                                    ODFLD(12, Point3d, &OdDbSolid::m_p2, 0), ODFLD(13, Point3d, &OdDbSolid::m_p3, 0),
                                    ODFLDF(39, Double, &OdDbSolid::m_thickness, kFfOptional, 0),
                                    ODFLDF(210, Vector3d, &OdDbSolid::m_normal, kFfOptional, 0, 0, 1)}};
// The four corners are kept in the object coordinate system that m_normal defines. Code that
// touches them must go through toWcs and toOcs, and changing m_normal alone moves the solid in the
// world.
ODDB_DEFINE_TABLE_MEMBERS(OdDbSolid, &OdDbEntity::entityTable(), &kSolid)

OdResult OdDbSolid::getPointAt(uint16_t i, OdGePoint3d& p) const
{
    assertReadEnabled();
    if (i > 3) return eInvalidIndex;
    // The caller gets world coordinates, while m_p0 to m_p3 hold object coordinates.
    p = toWcs(m_normal, i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3);
    return eOk;
}
// Takes a world point and stores it relative to the current normal. The normal itself is not
// adjusted to the new corner.
OdResult OdDbSolid::setPointAt(uint16_t i, const OdGePoint3d& p)
{
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    (i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3) = toOcs(m_normal, p);
    return eOk;
}
OdResult OdDbSolid::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    // World positions are worked out first, while m_normal is still the old one. Once the next
    // step replaces the normal, the stored corners could no longer be converted correctly.
    OdGePoint3d w[4] = {m * toWcs(m_normal, m_p0), m * toWcs(m_normal, m_p1), m * toWcs(m_normal, m_p2),
                        m * toWcs(m_normal, m_p3)};
    // Updates the normal and the thickness together; the conversions below rely on the new normal.
    transformNormalThickness(m, m_normal, m_thickness);
    m_p0 = toOcs(m_normal, w[0]);
    m_p1 = toOcs(m_normal, w[1]);
    m_p2 = toOcs(m_normal, w[2]);
    m_p3 = toOcs(m_normal, w[3]);
    return eOk;
}
// With a thickness, each corner adds a second point moved along the normal, so the box covers the
// extruded body: a corner at z = 0 with thickness 5 and normal (0, 0, 1) adds z = 0 and z = 5.
OdResult OdDbSolid::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    for (const OdGePoint3d* p : {&m_p0, &m_p1, &m_p2, &m_p3}) {
        e.addPoint(toWcs(m_normal, *p));
        if (m_thickness != 0) e.addPoint(toWcs(m_normal, *p) + m_normal * m_thickness);
    }
    return eOk;
}
bool OdDbSolid::subWorldDraw(OdGiWorldDraw* wd) const
{
    // The third and fourth corners change places here. A SOLID stores its corners in zigzag order,
    // so walking them as 0, 1, 2, 3 would draw a bow tie; 0, 1, 3, 2 follows the outline.
    OdGePoint3d p[4] = {toWcs(m_normal, m_p0), toWcs(m_normal, m_p1), toWcs(m_normal, m_p3), toWcs(m_normal, m_p2)};
    // The fill type belongs to the draw context and not to this entity, so the old value is saved
    // here and put back after the polygon. Without that, whatever is drawn next would inherit the
    // fill.
    OdGiFillType old = wd->subEntityTraits().fillType();
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    // After the swap p[2] and p[3] are the stored fourth and third corners. When they coincide the
    // shape is a triangle and the first three points are enough.
    wd->geometry().polygon(p[2].isEqualTo(p[3]) ? 3 : 4, p);
    wd->subEntityTraits().setFillType(old);
    return true;
}

// RAY and XLINE
ODRX_DEFINE_MEMBERS(OdDbRay, OdDbCurve, "RAY", "AcDbRay")
ODRX_DEFINE_MEMBERS(OdDbXline, OdDbRay, "XLINE", "AcDbXline")
static const OdDbFieldTable kRay{
    "AcDbRay", {ODFLD(10, Point3d, &OdDbRay::m_base, 0), ODFLD(11, Vector3d, &OdDbRay::m_dir, 1, 0, 0)}};
// Repeats the two ray fields under the xline's own marker. The members are inherited from OdDbRay,
// but the xline's table chain leaves out kRay, so its data has no AcDbRay section.
static const OdDbFieldTable kXline{
    "AcDbXline", {ODFLD(10, Point3d, &OdDbRay::m_base, 0), ODFLD(11, Vector3d, &OdDbRay::m_dir, 1, 0, 0)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbRay, &OdDbEntity::entityTable(), &kRay)
ODDB_DEFINE_TABLE_MEMBERS(OdDbXline, &OdDbEntity::entityTable(), &kXline)

OdResult OdDbRay::transformBy(const OdGeMatrix3d& m)
{
    // The direction is brought back to unit length after the transform, since a scaling matrix
    // would stretch it. If the matrix collapses it to zero, the old direction stays, because a
    // zero vector cannot be normalized.
    assertWriteEnabled();
    m_base = m * m_base;
    OdGeVector3d d = m * m_dir;
    if (!d.isZeroLength()) m_dir = d.normal();
    return eOk;
}
bool OdDbRay::subWorldDraw(OdGiWorldDraw* wd) const
{
    // The second argument is a point the ray passes through, not a direction, hence the base plus
    // m_dir. The xline below passes its points the same way.
    wd->geometry().ray(m_base, m_base + m_dir);
    return true;
}
bool OdDbXline::subWorldDraw(OdGiWorldDraw* wd) const
{
    wd->geometry().xline(m_base, m_base + m_dir);
    return true;
}

// MTEXT: contents longer than 250 bytes go in 3 groups followed by the last part in 1.
ODRX_DEFINE_MEMBERS(OdDbMText, OdDbEntity, "MTEXT", "AcDbMText")
namespace {
// Writes the contents in pieces of at most 250 bytes: 600 ASCII bytes become two 3 groups of 250
// and a 1 group of 100. mtextContentsIn joins them again.
void mtextContentsOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    const std::string& s = static_cast<const OdDbMText*>(o)->m_contents;
    // A bag filer gets the whole string in a single group 1, with no splitting.
    if (f->filerType() == OdDb::kBagFiler) {
        f->wrString(1, s);
        return;
    }
    size_t pos = 0;
    // Exactly 250 remaining bytes leave the loop and go into the closing 1 group. That group is
    // written even for empty contents, which the reader needs as its end mark.
    while (s.size() - pos > 250) {
        // The cut moves back while the byte after it is a UTF-8 continuation byte (10xxxxxx). If a
        // two-byte character occupies bytes 249 and 250 of the rest, the piece ends at 249 bytes
        // and the character starts the next one.
        size_t n = 250;
        // Never split a UTF-8 sequence.
        while (n > 0 && (static_cast<unsigned char>(s[pos + n]) & 0xC0) == 0x80) --n;
        f->wrString(3, s.substr(pos, n));
        pos += n;
    }
    f->wrString(1, s.substr(pos));
}
// Collects the 3 groups in a per-thread buffer and stores the text when the 1 group arrives. Until
// then m_contents keeps its old value. The result tells whether the group was consumed here.
bool mtextContentsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* t = static_cast<OdDbMText*>(o);
    // Groups 3 come first; the 1 group ends the contents.
    static thread_local std::string pending;
    static thread_local const OdDbObject* owner = nullptr;
    // The buffer outlives a single call, so it is emptied at the start of a read and also when
    // another object shows up. Otherwise pieces left by an unfinished read would be put in front
    // of this object's text.
    if (code == kOdDbReadStart || owner != o) {
        pending.clear();
        owner = o;
    }
    if (code == kOdDbReadStart) return false;
    if (code == 3) {
        pending += f->rdString();
        return true;
    }
    if (code == 1) {
        t->m_contents = pending + f->rdString();
        pending.clear();
        // Forgetting the owner makes the next group start with an empty buffer, even if it is for
        // the same object.
        owner = nullptr;
        return true;
    }
    return false;
}
// The binary form has no length limit per group, so the contents go out as one string and need
// none of the joining done for DXF.
void mtextContentsDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    f->wrString(static_cast<const OdDbMText*>(o)->m_contents);
}
void mtextContentsDwgIn(OdDbObject* o, OdDbDwgFiler* f) { static_cast<OdDbMText*>(o)->m_contents = f->rdString(); }
} // namespace
// The contents go through the hook because they may span several groups, which a plain field entry
// does not express. The text angle is stored as the direction vector in group 11; rotation() and
// setRotation() convert to and from it.
static const OdDbFieldTable kMText{
    "AcDbMText",
    {ODFLD(10, Point3d, &OdDbMText::m_location, 0), ODFLD(40, Double, &OdDbMText::m_height, 2.5),
     ODFLD(41, Double, &OdDbMText::m_width, 0), ODFLDF(46, Double, &OdDbMText::m_refHeight, kFfOptional, 0),
     ODFLD(71, Int16, &OdDbMText::m_attach, 1), ODFLD(72, Int16, &OdDbMText::m_direction, 1),
     ODHOOK(mtextContentsOut, mtextContentsIn, mtextContentsDwgOut, mtextContentsDwgIn),
     ODFLDF(7, Name, &OdDbMText::m_style, kFfOptional, kTblStyle),
     ODFLDF(210, Vector3d, &OdDbMText::m_normal, kFfOptional, 0, 0, 1),
     ODFLD(11, Vector3d, &OdDbMText::m_xdir, 1, 0, 0), ODFLD(73, Int16, &OdDbMText::m_spacingStyle, 1),
     ODFLD(44, Double, &OdDbMText::m_spacingFactor, 1)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbMText, &OdDbEntity::entityTable(), &kMText)

double OdDbMText::rotation() const
{
    assertReadEnabled();
    // The angle is measured in the text's own plane, so the world direction is turned into object
    // coordinates first. With normal (0, 0, 1) and direction (0, 1, 0) the result is a quarter
    // turn, about 1.5708.
    OdGeVector3d d = toOcsV(m_normal, m_xdir);
    return normAngle(std::atan2(d.y, d.x));
}
void OdDbMText::setRotation(double a)
{
    assertWriteEnabled();
    // Builds a unit vector in the text plane and stores it in world coordinates. This uses the
    // current normal, so set the normal before the rotation.
    m_xdir = toWcsV(m_normal, OdGeVector3d(std::cos(a), std::sin(a), 0));
}
// Strips the formatting codes in one pass over m_contents and returns plain text with line breaks.
// Extents and drawing both depend on this result. The stored contents are not changed.
std::string OdDbMText::text() const
{
    assertReadEnabled();
    // Formatting codes: \P paragraph, \~ space, {} grouping, \X...; codes with arguments end at ';'.
    std::string r;
    const std::string& s = m_contents;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '{' || c == '}') continue;
        // A backslash as the very last byte has no code letter after it and is kept as an ordinary
        // character.
        if (c != '\\' || i + 1 >= s.size()) {
            r += c;
            continue;
        }
        char k = s[++i];
        switch (k) {
        case 'P':
            r += '\n';
            break;
        case '~':
            r += ' ';
            break;
        // An escaped backslash or brace yields the character itself. Bare braces only group and
        // were dropped above.
        case '\\':
        case '{':
        case '}':
            r += k;
            break;
        // These codes switch a line style on or off and take no argument. They must not reach the
        // default case, which would swallow the text up to the next semicolon.
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        // Stacked text keeps its content, with the separators ^ and # shown as a slash: \S1^2;
        // gives 1/2. Without a closing semicolon the rest of the string counts as the argument.
        case 'S': {
            size_t e = s.find(';', i);
            std::string part = s.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
            for (char& ch : part)
                if (ch == '^' || ch == '#') ch = '/';
            r += part;
            i = e == std::string::npos ? s.size() : e;
            break;
        }
        default: {
            // Drops a code with its argument and the semicolon, so \H2.5x;Door leaves Door. If no
            // semicolon follows, i jumps to the end and the loop stops.
            size_t e = s.find(';', i);
            i = e == std::string::npos ? s.size() : e;
            break;
        }
        }
    }
    return r;
}
OdResult OdDbMText::transformBy(const OdGeMatrix3d& m)
{
    // One height and one width cannot describe text stretched unevenly or sheared, so such
    // matrices are refused before anything is modified.
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    double s = m.scale();
    m_location = m * m_location;
    // The direction is a world vector and is transformed directly. It is normalized below because
    // the scale goes into height and width instead; a width of 0, meaning no fixed width, stays 0.
    OdGeVector3d d = m * m_xdir;
    // Multiline text has no thickness, but the shared helper updates normal and thickness
    // together, so it gets a throwaway value.
    double dummy = 0;
    transformNormalThickness(m, m_normal, dummy);
    m_xdir = d.normal();
    m_height *= s;
    m_width *= s;
    return eOk;
}
// Estimates the box from character and line counts; no font is measured. The result is the world
// box around the four corners of the text rectangle, which may be rotated.
OdResult OdDbMText::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    std::string t = text();
    // Line breaks separate lines, so even an empty text counts as one line and lines - 1 below
    // cannot wrap around.
    size_t lines = 1 + static_cast<size_t>(std::count(t.begin(), t.end(), '\n'));
    size_t longest = 0, cur = 0;
    for (unsigned char c : t) {
        if (c == '\n') {
            longest = std::max(longest, cur);
            cur = 0;
        } else if ((c & 0xC0) != 0x80)
            ++cur;
    }
    // The last line has no line break after it, so its length must be compared here.
    longest = std::max(longest, cur);
    // A set width wins; otherwise a character counts as 0.8 of the height. For height 2.5 and the
    // lines AB and CDE the longest has 3 characters, so w = 0.8 * 2.5 * 3 = 6 and h = 2.5 * 1.667,
    // about 4.17.
    double w = m_width > 0 ? m_width : 0.8 * m_height * static_cast<double>(longest);
    double h = m_height * (1 + 0.667 * static_cast<double>(lines - 1));
    // Attachments 1 to 9 run left to right, then top to bottom. Attachment 6 gives column 2 and
    // row 1, the right end of the middle row.
    int col = (m_attach - 1) % 3, row = (m_attach - 1) / 3;
    // Offset of the lower left corner from the insertion point. Top left (1) gives 0 and -h, so
    // the box hangs below the point; bottom right (9) gives -w and 0, so it lies above and to the
    // left.
    double x0 = -w * col / 2.0, y0 = -h + h * row / 2.0;
    OdGeVector3d xd = m_xdir.normal(), yd = m_normal.crossProduct(xd).normal();
    e = OdGeExtents3d();
    // Bit 0 of i picks the left or right side and bit 1 the lower or upper one, which yields the
    // four corners.
    for (int i = 0; i < 4; ++i) {
        double x = x0 + ((i & 1) ? w : 0), y = y0 + ((i & 2) ? h : 0);
        e.addPoint(m_location + xd * x + yd * y);
    }
    return eOk;
}
bool OdDbMText::subWorldDraw(OdGiWorldDraw* wd) const
{
    // Attachment 1..9: top, middle, bottom rows of left, center, right.
    const int a = m_attach >= 1 && m_attach <= 9 ? m_attach - 1 : 0;
    // Columns count 0, 1, 2 from left to right, while the vertical argument counts down from 3 at
    // the top to 1 at the bottom. Attachment 5 gives a = 4 and so 1 and 2, the middle in both
    // directions.
    wd->geometry().justifiedText(m_location, m_normal, m_xdir, m_height, 1.0, 0.0, text(), a % 3, 3 - a / 3,
                                 m_location);
    return true;
}

// Modeler bodies.
ODRX_DEFINE_MEMBERS_ABSTRACT(OdDbModelerEntity, OdDbEntity, "")
ODRX_DEFINE_MEMBERS(OdDb3dSolid, OdDbModelerEntity, "3DSOLID", "AcDb3dSolid")
ODRX_DEFINE_MEMBERS(OdDbRegion, OdDbModelerEntity, "REGION", "")
ODRX_DEFINE_MEMBERS(OdDbBody, OdDbModelerEntity, "BODY", "")
ODRX_DEFINE_MEMBERS(OdDbSurface, OdDbModelerEntity, "SURFACE", "AcDbSurface")

OdResult OdDbModelerEntity::transformBy(const OdGeMatrix3d&) { return eNoModeler; }
// Transforming and exploding need the geometry itself, but a body holds its data just as lines of
// text. Both calls therefore report eNoModeler and change nothing.
OdResult OdDbModelerEntity::explode(std::vector<OdDbEntityPtr>&) const { return eNoModeler; }
// Writes the common entity part, then the body's lines, then the section of the concrete class.
// All of it happens in this base class, so a new kind of body with fields of its own needs a
// branch here and cases in dxfInFields.
void OdDbModelerEntity::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    f->wrSubclassMarker("AcDbModelerGeometry");
    f->wrInt16(70, m_version);
    for (size_t i = 0; i < m_data.size(); ++i) {
        // Lines longer than a group takes continue in group 3.
        const std::string& s = m_data[i];
        if (s.size() <= 255) {
            f->wrString(1, s);
            continue;
        }
        // A line of 600 bytes becomes a 1 group of 255 and 3 groups of 255 and 90. The leading 1
        // marks where a new line begins, which is how the reader tells continuations from lines.
        f->wrString(1, s.substr(0, 255));
        for (size_t p = 255; p < s.size(); p += 255) f->wrString(3, s.substr(p, 255));
    }
    // Regions and bodies match neither branch and end after the modeler section.
    if (odrxCastPtr<OdDb3dSolid>(this)) {
        f->wrSubclassMarker("AcDb3dSolid");
        f->wrObjectId(350, m_history);
    } else if (auto* s = odrxCastPtr<OdDbSurface>(this)) {
        f->wrSubclassMarker("AcDbSurface");
        f->wrInt16(71, s->m_uIsolines);
        f->wrInt16(72, s->m_vIsolines);
    }
}
// Reads groups until the object ends. Subclass markers are skipped and fields are told apart by
// group code alone, so one loop serves every kind of body.
OdResult OdDbModelerEntity::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    // Old lines go once the entity part has been read without error; the 1 groups below append and
    // would otherwise add to the earlier body.
    m_data.clear();
    auto* surf = odrxCastPtr<OdDbSurface>(this);
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        // Group 0 starts the next object, and -3 or 1001 starts extended data. The item is pushed
        // back so that the caller can read it.
        if (c == 0 || c == -3 || c == 1001) {
            f->pushBackItem();
            break;
        }
        switch (c) {
        case 100:
            f->rdString();
            break;
        case 70:
            m_version = f->rdInt16();
            break;
        case 1:
            m_data.push_back(f->rdString());
            break;
        case 3:
            // A continuation without a line before it gets an empty line to attach to, since
            // back() on an empty vector is undefined.
            if (m_data.empty()) m_data.emplace_back();
            m_data.back() += f->rdString();
            break;
        case 350:
            m_history = f->rdObjectId();
            break;
        case 71:
            // The cast result is null for bodies other than surfaces, which have no isoline counts
            // to fill.
            if (surf) surf->m_uIsolines = f->rdInt16();
            break;
        case 72:
            if (surf) surf->m_vIsolines = f->rdInt16();
            break;
        default:
            break;
        }
    }
    return f->filerStatus();
}
// The order here is the format: version, line count, lines, history id. dwgInFields must read the
// same sequence, so change both together.
void OdDbModelerEntity::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbEntity::dwgOutFields(f);
    f->wrInt16(m_version);
    f->wrInt32(static_cast<int32_t>(m_data.size()));
    for (auto& s : m_data) f->wrString(s);
    f->wrSoftPointerId(m_history);
}
OdResult OdDbModelerEntity::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbEntity::dwgInFields(f);
    if (r != eOk) return r;
    m_version = f->rdInt16();
    int32_t n = f->rdInt32();
    // A negative count or one above 67,108,864 is taken as damaged data and refused before the old
    // lines are cleared.
    if (n < 0 || n > (1 << 26)) return eFilerError;
    m_data.clear();
    // The status is checked on each pass, so a stream that fails early ends the loop instead of
    // running through the whole announced count.
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) m_data.push_back(f->rdString());
    m_history = f->rdSoftPointerId();
    return f->filerStatus();
}

// IMAGEDEF
ODRX_DEFINE_MEMBERS(OdDbRasterImageDef, OdDbObject, "IMAGEDEF", "AcDbRasterImageDef")
static const OdDbFieldTable kImageDef{
    "AcDbRasterImageDef",
    {ODFLD(90, Int32, &OdDbRasterImageDef::m_classVersion, 0), ODFLD(1, String, &OdDbRasterImageDef::m_file, 0),
     ODFLD(10, Point2d, &OdDbRasterImageDef::m_size, 1, 1), ODFLD(11, Point2d, &OdDbRasterImageDef::m_pixelSize, 1, 1),
     ODFLD(280, Bool, &OdDbRasterImageDef::m_loaded, 0), ODFLD(281, Int16, &OdDbRasterImageDef::m_resUnits, 0)}};
// Objects have no entity level.
#define ODDB_DEFINE_OBJECT_TABLE_MEMBERS(Class, ...) ODDB_DEFINE_TABLE_MEMBERS(Class, __VA_ARGS__)
ODDB_DEFINE_OBJECT_TABLE_MEMBERS(OdDbRasterImageDef, &kImageDef)

OdResult OdDbRasterImageDef::setSourceFileName(const std::string& path)
{
    // The stream only tests that the file can be opened. An empty or unreadable path is rejected
    // before the stored name changes.
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) return eInvalidInput;
    assertWriteEnabled();
    m_file = path;
    // The result is ignored on purpose of keeping the name: a picture whose size cannot be read
    // still becomes the source, with the size it had.
    load(); // the picture's size when its format is one the platform reads
    return eOk;
}
// Reads the pixel size from the file header without decoding the picture. A file that opens counts
// as loaded even if its format is not recognized. Images that took their size from this definition
// earlier are not updated.
OdResult OdDbRasterImageDef::load()
{
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return eInvalidInput;
    assertWriteEnabled();
    // Picture sizes of PNG and BMP headers; other formats keep the size they have.
    unsigned char h[26] = {};
    // A file shorter than 26 bytes gives a short read, so the branches below check gcount() before
    // trusting the bytes they use.
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (in.gcount() >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
        // PNG stores width and height as big-endian numbers at bytes 16 and 20: 00 00 02 80 is 2 *
        // 256 + 128 = 640.
        double w = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
        double ht = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
        m_size = {w, ht};
    } else if (in.gcount() >= 26 && h[0] == 'B' && h[1] == 'M') {
        // BMP uses little-endian order, so the lowest byte comes first: 80 02 00 00 is also 640.
        double w = h[18] | (h[19] << 8) | (h[20] << 16) | (h[21] << 24);
        // The height is signed. A negative value marks rows stored from the top down, so its
        // magnitude is the picture height.
        int32_t ht = h[22] | (h[23] << 8) | (h[24] << 16) | (h[25] << 24);
        m_size = {w, static_cast<double>(ht < 0 ? -ht : ht)};
    } else if (in.gcount() >= 4 && h[0] == 0xFF && h[1] == 0xD8) {
        // JPEG: the first start-of-frame segment holds height and width.
        in.clear();
        // Continues right after the two-byte start marker. The clear() above is needed because a
        // short header read leaves the stream failed, and seeking would then do nothing.
        in.seekg(2);
        unsigned char m[9];
        // Each segment starts with FF, a marker byte and a two-byte length, which makes the four
        // bytes read here.
        while (in.read(reinterpret_cast<char*>(m), 4)) {
            if (m[0] != 0xFF) break;
            int len = (m[2] << 8) | m[3];
            // Markers C0 to CF start a frame, except C4, C8 and CC, which carry tables or are
            // reserved and hold no picture size.
            if (m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC) {
                // The frame data starts with one precision byte, then height, then width. With 08
                // 01 E0 02 80 the height is 480 and the width 640.
                if (!in.read(reinterpret_cast<char*>(m), 5)) break;
                m_size = {static_cast<double>((m[3] << 8) | m[4]), static_cast<double>((m[1] << 8) | m[2])};
                break;
            }
            // The length includes its own two bytes, which are already read, so the skip is len -
            // 2. A smaller length would move backwards and could repeat the same segment.
            if (len < 2) break;
            in.seekg(len - 2, std::ios::cur);
        }
    }
    m_loaded = true;
    return eOk;
}

ODRX_DEFINE_MEMBERS(OdDbRasterImageDefReactor, OdDbObject, "IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor")
static const OdDbFieldTable kImageDefReactor{"AcDbRasterImageDefReactor",
                                             {ODFLD(90, Int32, &OdDbRasterImageDefReactor::m_classVersion, 2)}};
ODDB_DEFINE_OBJECT_TABLE_MEMBERS(OdDbRasterImageDefReactor, &kImageDefReactor)
namespace {
// One switch for the whole process, not one per database or image. This code only stores it and
// hands it back through isEnabled().
bool g_imageReactorsEnabled = true;
}
void OdDbRasterImageDefReactor::setEnable(bool e) { g_imageReactorsEnabled = e; }
bool OdDbRasterImageDefReactor::isEnabled() { return g_imageReactorsEnabled; }

// IMAGE
ODRX_DEFINE_MEMBERS(OdDbRasterImage, OdDbEntity, "IMAGE", "AcDbRasterImage")
namespace {
// Without a clip boundary the full picture is written as a two-corner rectangle. Pixel centers lie
// on whole numbers, so the edges are half a pixel out: 640 by 480 gives (-0.5, -0.5) and (639.5,
// 479.5).
void clipOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    auto* im = static_cast<const OdDbRasterImage*>(o);
    f->wrInt16(71, im->m_clipType);
    std::vector<OdGePoint2d> pts = im->m_clip;
    if (pts.empty()) pts = {{-0.5, -0.5}, {im->m_size.x - 0.5, im->m_size.y - 0.5}};
    f->wrInt32(91, static_cast<int32_t>(pts.size()));
    for (auto& p : pts) f->wrPoint2d(14, p);
}
bool clipIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* im = static_cast<OdDbRasterImage*>(o);
    if (code == 71) {
        im->m_clipType = f->rdInt16();
        return true;
    }
    // The announced count is read but not used; its group serves as the signal to drop the old
    // boundary. The 14 groups that follow then append their points in order.
    if (code == 91) {
        f->rdInt32();
        im->m_clip.clear();
        return true;
    }
    if (code == 14) {
        im->m_clip.push_back(f->rdPoint2d());
        return true;
    }
    return false;
}
// Unlike the DXF form, an empty boundary is written as a count of 0, so it is still empty after
// reading.
void clipDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto* im = static_cast<const OdDbRasterImage*>(o);
    f->wrInt16(im->m_clipType);
    f->wrInt32(static_cast<int32_t>(im->m_clip.size()));
    for (auto& p : im->m_clip) f->wrPoint2d(p);
}
void clipDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto* im = static_cast<OdDbRasterImage*>(o);
    im->m_clipType = f->rdInt16();
    int32_t n = f->rdInt32();
    // An implausible count marks the filer as failed and keeps the old points. The clip type has
    // already been replaced by then.
    if (n < 0 || n > (1 << 20)) {
        f->setFilerStatus(eFilerError);
        return;
    }
    im->m_clip.clear();
    for (int32_t i = 0; i < n; ++i) im->m_clip.push_back(f->rdPoint2d());
}
} // namespace
static const OdDbFieldTable kImage{
    "AcDbRasterImage",
    {ODFLD(90, Int32, &OdDbRasterImage::m_classVersion, 0), ODFLD(10, Point3d, &OdDbRasterImage::m_origin, 0),
     ODFLD(11, Vector3d, &OdDbRasterImage::m_u, 1, 0, 0), ODFLD(12, Vector3d, &OdDbRasterImage::m_v, 0, 1, 0),
     ODFLD(13, Point2d, &OdDbRasterImage::m_size, 1, 1), ODFLD(340, Id, &OdDbRasterImage::m_def, 0),
     ODFLD(70, Int16, &OdDbRasterImage::m_display, 7), ODFLD(280, Int16, &OdDbRasterImage::m_clipping, 0),
     ODFLD(281, Int16, &OdDbRasterImage::m_brightness, 50), ODFLD(282, Int16, &OdDbRasterImage::m_contrast, 50),
     ODFLD(283, Int16, &OdDbRasterImage::m_fade, 0), ODFLDF(360, Id, &OdDbRasterImage::m_reactor, kFfOptional, 0),
     ODHOOK(clipOut, clipIn, clipDwgOut, clipDwgIn)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbRasterImage, &OdDbEntity::entityTable(), &kImage)

OdResult OdDbRasterImage::setImageDefId(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    auto* def = o ? odrxCastPtr<OdDbRasterImageDef>(o) : nullptr;
    if (!def) return eInvalidInput;
    assertWriteEnabled();
    m_def = id;
    m_size = def->m_size;
    return eOk;
}
void OdDbRasterImage::getOrientation(OdGePoint3d& o, OdGeVector3d& u, OdGeVector3d& v) const
{
    assertReadEnabled();
    o = m_origin;
    u = m_u * m_size.x;
    v = m_v * m_size.y;
}
OdResult OdDbRasterImage::setOrientation(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v)
{
    // Zero or parallel edges span no area and are refused before anything changes.
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v)) return eInvalidInput;
    assertWriteEnabled();
    m_origin = o;
    // The edge is divided by the current pixel size, so call setImageDefId first; a size set
    // afterwards would change the drawn extent. A size that is not positive counts as 1 to avoid
    // dividing by zero.
    m_u = u / (m_size.x > 0 ? m_size.x : 1);
    m_v = v / (m_size.y > 0 ? m_size.y : 1);
    return eOk;
}
// The pixel steps may change length and angle freely, so uneven scaling is accepted here, unlike
// for multiline text and viewports.
OdResult OdDbRasterImage::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    m_origin = m * m_origin;
    m_u = m * m_u;
    m_v = m * m_v;
    return eOk;
}
OdResult OdDbRasterImage::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    OdGeVector3d u = m_u * m_size.x, v = m_v * m_size.y;
    e = OdGeExtents3d();
    e.addPoint(m_origin).addPoint(m_origin + u).addPoint(m_origin + v).addPoint(m_origin + u + v);
    return eOk;
}
bool OdDbRasterImage::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdGeVector3d u = m_u * m_size.x, v = m_v * m_size.y;
    // The corners follow the perimeter and return to the origin, which draws the closed frame of
    // the image.
    OdGePoint3d p[5] = {m_origin, m_origin + u, m_origin + u + v, m_origin + v, m_origin};
    wd->geometry().polyline(5, p);
    return true;
}

// VIEWPORT
ODRX_DEFINE_MEMBERS(OdDbViewport, OdDbEntity, "VIEWPORT", "AcDbViewport")
namespace {
// Erased layers are left out of the DXF list. The binary writer below keeps them.
void frozenOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    for (auto& id : static_cast<const OdDbViewport*>(o)->m_frozen)
        if (!id.isErased()) f->wrObjectId(331, id);
}
bool frozenIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* vp = static_cast<OdDbViewport*>(o);
    // The start call only raises a flag; the old list is cleared when the first layer id arrives.
    // Clearing on each id would keep just the last layer.
    if (code == kOdDbReadStart) {
        vp->m_readFresh = true;
        return false;
    }
    if (code != 331 && code != 341) return false;
    if (vp->m_readFresh) {
        vp->m_frozen.clear();
        vp->m_readFresh = false;
    }
    OdDbObjectId id = f->rdObjectId();
    // Null ids are consumed but not stored, so a reference that resolves to nothing does not enter
    // the list.
    if (!id.isNull()) vp->m_frozen.push_back(id);
    return true;
}
void frozenDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto& v = static_cast<const OdDbViewport*>(o)->m_frozen;
    f->wrInt32(static_cast<int32_t>(v.size()));
    for (auto& id : v) f->wrSoftPointerId(id);
}
void frozenDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto& v = static_cast<OdDbViewport*>(o)->m_frozen;
    int32_t n = f->rdInt32();
    // The count is checked before the list is cleared, so a damaged value leaves the old list in
    // place and reports the error through the filer.
    if (n < 0 || n > (1 << 20)) {
        f->setFilerStatus(eFilerError);
        return;
    }
    v.clear();
    for (int32_t i = 0; i < n; ++i) v.push_back(f->rdSoftPointerId());
}
} // namespace
static const OdDbFieldTable kViewport{"AcDbViewport",
                                      {ODFLD(10, Point3d, &OdDbViewport::m_center, 0),
                                       ODFLD(40, Double, &OdDbViewport::m_width, 297),
                                       ODFLD(41, Double, &OdDbViewport::m_height, 210),
                                       ODFLD(68, Int16, &OdDbViewport::m_status, 1),
                                       ODFLD(69, Int16, &OdDbViewport::m_id, 2),
                                       ODFLD(12, Point2d, &OdDbViewport::m_viewCenter, 0),
                                       ODFLD(13, Point2d, &OdDbViewport::m_snapBase, 0),
                                       ODFLD(14, Point2d, &OdDbViewport::m_snapSpacing, 10, 10),
                                       ODFLD(15, Point2d, &OdDbViewport::m_gridSpacing, 10, 10),
                                       ODFLD(16, Vector3d, &OdDbViewport::m_viewDir, 0, 0, 1),
                                       ODFLD(17, Point3d, &OdDbViewport::m_target, 0),
                                       ODFLD(42, Double, &OdDbViewport::m_lens, 50),
                                       ODFLD(43, Double, &OdDbViewport::m_front, 0),
                                       ODFLD(44, Double, &OdDbViewport::m_back, 0),
                                       ODFLD(45, Double, &OdDbViewport::m_viewHeight, 210),
                                       ODFLD(50, Angle, &OdDbViewport::m_snapAngle, 0),
                                       ODFLD(51, Angle, &OdDbViewport::m_twist, 0),
                                       ODFLD(72, Int16, &OdDbViewport::m_circleSides, 1000),
                                       ODHOOK(frozenOut, frozenIn, frozenDwgOut, frozenDwgIn),
                                       ODFLD(90, Int32, &OdDbViewport::m_flags, 32864),
                                       ODFLDF(340, Id, &OdDbViewport::m_clip, kFfOptional, 0),
                                       ODFLD(1, String, &OdDbViewport::m_plotStyleSheet, 0),
                                       ODFLD(281, Int16, &OdDbViewport::m_renderMode, 0),
                                       ODFLD(71, Int16, &OdDbViewport::m_ucsPerViewport, 0),
                                       ODFLD(74, Int16, &OdDbViewport::m_ucsIcon, 0),
                                       ODFLD(110, Point3d, &OdDbViewport::m_ucsOrigin, 0),
                                       ODFLD(111, Vector3d, &OdDbViewport::m_ucsX, 1, 0, 0),
                                       ODFLD(112, Vector3d, &OdDbViewport::m_ucsY, 0, 1, 0),
                                       ODFLD(79, Int16, &OdDbViewport::m_orthoType, 0),
                                       ODFLD(146, Double, &OdDbViewport::m_elevation, 0),
                                       ODFLD(170, Int16, &OdDbViewport::m_shadePlot, 0),
                                       ODFLD(61, Int16, &OdDbViewport::m_gridMajor, 5)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbViewport, &OdDbEntity::entityTable(), &kViewport)

double OdDbViewport::customScale() const
{
    assertReadEnabled();
    return m_viewHeight > 0 ? m_height / m_viewHeight : 1.0;
}
OdResult OdDbViewport::setCustomScale(double s)
{
    // Written as !(s > 0) so that NaN is refused along with zero and negative values. Infinity
    // passes that test and needs the second one.
    if (!(s > 0) || !std::isfinite(s)) return eInvalidInput;
    assertWriteEnabled();
    // The frame keeps its size and the view changes: scale 0.5 with height 210 shows a view height
    // of 420.
    m_viewHeight = m_height / s;
    return eOk;
}
// Adds ids that are not yet in the list, so freezing a layer twice leaves one entry. Null ids are
// ignored.
void OdDbViewport::freezeLayersInViewport(const OdDbObjectIdArray& ids)
{
    assertWriteEnabled();
    for (auto& id : ids)
        if (!id.isNull() && std::find(m_frozen.begin(), m_frozen.end(), id) == m_frozen.end()) m_frozen.push_back(id);
}
void OdDbViewport::thawLayersInViewport(const OdDbObjectIdArray& ids)
{
    assertWriteEnabled();
    // Removing by value drops all entries of an id, including duplicates that came from a file.
    // Ids that are not frozen have no effect.
    for (auto& id : ids) m_frozen.erase(std::remove(m_frozen.begin(), m_frozen.end(), id), m_frozen.end());
}
bool OdDbViewport::isLayerFrozenInViewport(const OdDbObjectId& id) const
{
    assertReadEnabled();
    return std::find(m_frozen.begin(), m_frozen.end(), id) != m_frozen.end();
}
// Moves and resizes the frame but leaves the view height alone, so the custom scale follows the
// matrix: a frame of 210 showing 210 has scale 1, and after doubling 420 / 210 = 2.
OdResult OdDbViewport::transformBy(const OdGeMatrix3d& m)
{
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    double s = m.scale();
    m_center = m * m_center;
    m_width *= s;
    m_height *= s;
    return eOk;
}
OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    // The frame is centered on m_center and parallel to the x and y axes, so half sizes on both
    // sides give the box.
    OdGeVector3d h(m_width / 2, m_height / 2, 0);
    e = OdGeExtents3d(m_center - h, m_center + h);
    return eOk;
}
bool OdDbViewport::subWorldDraw(OdGiWorldDraw* wd) const
{
    double w = m_width / 2, h = m_height / 2;
    OdGePoint3d p[5] = {m_center + OdGeVector3d(-w, -h, 0), m_center + OdGeVector3d(w, -h, 0),
                        m_center + OdGeVector3d(w, h, 0), m_center + OdGeVector3d(-w, h, 0),
                        m_center + OdGeVector3d(-w, -h, 0)};
    wd->geometry().polyline(5, p);
    return true;
}

// LEADER
ODRX_DEFINE_MEMBERS(OdDbLeader, OdDbCurve, "LEADER", "AcDbLeader")
namespace {
void leaderVertsOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    auto& v = static_cast<const OdDbLeader*>(o)->m_points;
    f->wrInt16(76, static_cast<int16_t>(v.size()));
    for (auto& p : v) f->wrPoint3d(10, p);
}
// Vertices use group 10 once per point, so they are gathered here. The old points are dropped at
// the count group 76 or, when that is absent, at the first point.
bool leaderVertsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* l = static_cast<OdDbLeader*>(o);
    if (code == kOdDbReadStart) {
        l->m_readFresh = true;
        return false;
    }
    if (code == 76) {
        f->rdInt16();
        l->m_points.clear();
        // Lowering the flag keeps the first point after the count from clearing the list again.
        l->m_readFresh = false;
        return true;
    }
    if (code == 10) {
        if (l->m_readFresh) {
            l->m_points.clear();
            l->m_readFresh = false;
        }
        l->m_points.push_back(f->rdPoint3d());
        return true;
    }
    return false;
}
void leaderVertsDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto& v = static_cast<const OdDbLeader*>(o)->m_points;
    f->wrInt32(static_cast<int32_t>(v.size()));
    for (auto& p : v) f->wrPoint3d(p);
}
void leaderVertsDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto& v = static_cast<OdDbLeader*>(o)->m_points;
    int32_t n = f->rdInt32();
    // Counts outside 0 to 1,048,576 are treated as damaged data; the existing vertices then stay
    // as they are.
    if (n < 0 || n > (1 << 20)) {
        f->setFilerStatus(eFilerError);
        return;
    }
    v.clear();
    for (int32_t i = 0; i < n; ++i) v.push_back(f->rdPoint3d());
}
} // namespace
static const OdDbFieldTable kLeader{
    "AcDbLeader",
    {ODFLD(3, Name, &OdDbLeader::m_dimstyle, kTblDimStyle), ODFLD(71, Int16, &OdDbLeader::m_arrow, 1),
     ODFLD(72, Int16, &OdDbLeader::m_pathType, 0), ODFLD(73, Int16, &OdDbLeader::m_creation, 3),
     ODFLD(74, Int16, &OdDbLeader::m_hookDir, 0), ODFLD(75, Int16, &OdDbLeader::m_hook, 0),
     ODFLD(40, Double, &OdDbLeader::m_textHeight, 0), ODFLD(41, Double, &OdDbLeader::m_textWidth, 0),
     ODHOOK(leaderVertsOut, leaderVertsIn, leaderVertsDwgOut, leaderVertsDwgIn),
     ODFLDF(340, Id, &OdDbLeader::m_annotation, kFfOptional, 0), ODFLD(210, Vector3d, &OdDbLeader::m_normal, 0, 0, 1),
     ODFLD(211, Vector3d, &OdDbLeader::m_horizDir, 1, 0, 0), ODFLD(212, Vector3d, &OdDbLeader::m_blockOffset, 0),
     ODFLD(213, Vector3d, &OdDbLeader::m_annoOffset, 0)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbLeader, &OdDbEntity::entityTable(), &kLeader)

OdResult OdDbLeader::setVertexAt(int i, const OdGePoint3d& p)
{
    // The size is cast to int so that a negative index is compared as a signed number. The method
    // replaces existing vertices and does not append.
    if (i < 0 || i >= static_cast<int>(m_points.size())) return eInvalidIndex;
    assertWriteEnabled();
    m_points[i] = p;
    return eOk;
}
// Vertices are world points and take the matrix directly. The horizontal direction is kept at unit
// length, and a matrix that reduces it to zero leaves the old one in place.
OdResult OdDbLeader::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    for (auto& p : m_points) p = m * p;
    double dummy = 0;
    transformNormalThickness(m, m_normal, dummy);
    OdGeVector3d h = m * m_horizDir;
    if (!h.isZeroLength()) m_horizDir = h.normal();
    return eOk;
}
OdResult OdDbLeader::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    for (auto& p : m_points) e.addPoint(p);
    // Without vertices the box is still reset, and the error result tells the caller not to use
    // it.
    return m_points.empty() ? eInvalidExtents : eOk;
}
bool OdDbLeader::subWorldDraw(OdGiWorldDraw* wd) const
{
    // A line needs two points, so a leader with fewer draws nothing and still reports success.
    if (m_points.size() >= 2) wd->geometry().polyline(static_cast<int32_t>(m_points.size()), m_points.data());
    return true;
}

// The array is there for its initializers, which call desc() on each class in turn; the values are
// not used, and the cast to void keeps the compiler from warning about that. A new class in these
// sources should be added to the list.
void odDbRegisterMoreClasses()
{
    OdRxClass* all[] = {OdDbFace::desc(),        OdDbSolid::desc(),          OdDbRay::desc(),
                        OdDbXline::desc(),       OdDbMText::desc(),          OdDbModelerEntity::desc(),
                        OdDb3dSolid::desc(),     OdDbRegion::desc(),         OdDbBody::desc(),
                        OdDbSurface::desc(),     OdDbRasterImageDef::desc(), OdDbRasterImageDefReactor::desc(),
                        OdDbRasterImage::desc(), OdDbViewport::desc(),       OdDbLeader::desc()};
    (void)all;
    odDbRegisterMoreClasses2();
    odDbRegisterCurveClasses();
}
