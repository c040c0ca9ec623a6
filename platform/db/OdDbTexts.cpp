// TEXT, ATTDEF, ATTRIB and MTEXT.
#include <algorithm>
#include <cmath>

#include "db/OdDbTexts.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// TEXT
ODRX_DEFINE_MEMBERS(OdDbText, OdDbEntity, "TEXT", "AcDbText")

template <>
struct OdDbFiling<OdDbText> {
    // Writes group 11 to files only when a justification is set, because a text with both modes 0
    // stands at its position and needs no second point. For lists the separate list-only field 11
    // in the table below does the writing, so leaving out the early return would give them the
    // group twice.
    static void textAlignOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        if (f->filerType() == OdDb::kBagFiler) return; // lists always carry 11
        auto* t = static_cast<const OdDbText*>(o);
        if (t->m_hmode != 0 || t->m_vmode != 0) f->wrPoint3d(11, t->m_alignment);
    }
    // Returning false hands a code that is not 11 back unread; the value may be taken from the
    // filer only after the code has matched.
    static bool textAlignIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        if (code != 11) return false;
        static_cast<OdDbText*>(o)->m_alignment = f->rdPoint3d();
        return true;
    }
    // The fields TEXT shares with ATTDEF and ATTRIB, which both file this table before their own.
    // Group 11 appears twice on purpose: the hook serves files and all reading, the field after it
    // only the writing of lists.
    static inline const OdDbFieldTable kTextA{
        "AcDbText",
        {ODFLDF(39, Double, &OdDbText::m_thickness, kFfOptional, 0), ODFLD(10, Point3d, &OdDbText::m_position, 0),
         ODFLD(40, Double, &OdDbText::m_height, 0), ODFLD(1, String, &OdDbText::m_text, 0),
         ODFLDF(50, Angle, &OdDbText::m_rotation, kFfOptional, 0),
         ODFLDF(41, Double, &OdDbText::m_widthFactor, kFfOptional, 1),
         ODFLDF(51, Angle, &OdDbText::m_oblique, kFfOptional, 0),
         ODFLDF(7, Name, &OdDbText::m_style, kFfOptional, kTblStyle),
         ODFLDF(71, Int16, &OdDbText::m_genFlags, kFfOptional, 0),
         ODFLDF(72, Int16, &OdDbText::m_hmode, kFfOptional, 0), ODHOOKC(textAlignOut, textAlignIn, nullptr, nullptr, 11),
         ODFLDF(11, Point3d, &OdDbText::m_alignment, kFfNoRead | kFfListOnly, 0, 0, 0),
         ODFLDF(210, Vector3d, &OdDbText::m_normal, kFfOptional, 0, 0, 1)}};
    // The vertical mode sits in a second table under the same subclass name because only TEXT
    // files it as 73. The attribute tables use 73 for the field length and file the vertical mode
    // as 74.
    static inline const OdDbFieldTable kTextB{"AcDbText", {ODFLDF(73, Int16, &OdDbText::m_vmode, kFfOptional, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbText, &OdDbEntity::entityTable(), &OdDbFiling<OdDbText>::kTextA,
                          &OdDbFiling<OdDbText>::kTextB)

void OdDbText::copyTextFrom(const OdDbText& o)
{
    // A field added to OdDbText must be added here too, or attributes made from a definition will
    // silently keep their own value of it.
    m_thickness = o.m_thickness;
    m_position = o.m_position;
    m_alignment = o.m_alignment;
    m_height = o.m_height;
    m_text = o.m_text;
    m_rotation = o.m_rotation;
    m_widthFactor = o.m_widthFactor;
    m_oblique = o.m_oblique;
    m_style = o.m_style;
    m_genFlags = o.m_genFlags;
    m_hmode = o.m_hmode;
    m_vmode = o.m_vmode;
    m_normal = o.m_normal;
}

// The stored point is in the plane frame given by m_normal, so the same stored numbers give
// another world point once the normal changes.
OdGePoint3d OdDbText::position() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_position);
}
void OdDbText::setPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_position = toOcs(m_normal, p);
}
OdGePoint3d OdDbText::alignmentPoint() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_alignment);
}
void OdDbText::setAlignmentPoint(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_alignment = toOcs(m_normal, p);
}

// Works out everything that depends on the old normal in world space first, then replaces the
// normal and converts the results back into the new plane. On failure the text is left as it was.
OdResult OdDbText::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    // Must be taken before m_normal is replaced below; the directions and the thickness still
    // refer to the old plane.
    OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(m_normal);
    OdGePoint3d pos = m * toWcs(m_normal, m_position), al = m * toWcs(m_normal, m_alignment);
    // The images of the baseline and of the upward direction. Their lengths are the scales along
    // and across the text.
    OdGeVector3d dir = m * (p2w * OdGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0));
    OdGeVector3d up = m * (p2w * OdGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0));
    double sx = dir.length(), sy = up.length();
    // A direction collapsed to nothing would give no rotation and a division by zero in the width
    // factor, so this returns before any field has changed.
    if (sx < 1e-300 || sy < 1e-300) return eCannotScaleNonUniformly;
    double dummy = 0;
    // Gives m_normal its new value. The thickness result is thrown away, since the thickness is
    // scaled on the next line by the stretch of the old normal.
    transformNormalThickness(m, m_normal, dummy);
    m_thickness *= (m * (p2w * OdGeVector3d::kZAxis)).length();
    OdGeVector3d d = toOcsV(m_normal, dir);
    m_rotation = normAngle(std::atan2(d.y, d.x));
    // Height takes the scale across the text and the width factor takes the rest. For an unrotated
    // text in the XY plane scaled by 3 in x and 1 in y, the height stays 2.5 and a factor of 1
    // becomes 3; a uniform scale of 2 gives height 5 and leaves the factor alone.
    m_height *= sy;
    m_widthFactor *= sx / sy;
    if (m.det() < 0) m_genFlags ^= 4; // upside down in the new frame
    m_position = toOcs(m_normal, pos);
    m_alignment = toOcs(m_normal, al);
    return eOk;
}

namespace {
// Counts characters by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. A letter
// stored as the two bytes C3 A9 counts once.
size_t utf8Length(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

// Estimates a box in the plane frame around the justification point, turns it by the rotation and
// converts its corners to world coordinates. A height of 2.5, a factor of 1 and five characters
// give a width of 10; centered, the box runs from -5 to 5 along the baseline.
OdResult OdDbText::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    // Without font metrics: a character is taken as wide as 0.8 of the height.
    double w = m_height * m_widthFactor * 0.8 * static_cast<double>(utf8Length(m_text));
    OdGePoint3d base = (m_hmode == 0 && m_vmode == 0) ? m_position : m_alignment;
    // Both shifts are measured from the base point along the unrotated text: half or all of the
    // width to the left, half or all of the height down. Mode 4 centers in both directions
    // whatever the vertical mode is.
    double shift = m_hmode == 1 || m_hmode == 4 ? -w / 2 : m_hmode == 2 ? -w : 0;
    double vshift = m_vmode == 2 || m_hmode == 4 ? -m_height / 2 : m_vmode == 3 ? -m_height : 0;
    // Aligned and fit texts span their two points, so the distance between these replaces the
    // estimated width and the box starts at the position.
    if (m_hmode == 3 || m_hmode == 5) {
        base = m_position;
        shift = 0;
        w = m_alignment.distanceTo(m_position);
    }
    double c = std::cos(m_rotation), s = std::sin(m_rotation);
    e = OdGeExtents3d();
    // Bit 0 of i picks the right side and bit 1 the top, so 0 to 3 visit the four corners. All
    // four are needed because a rotated box can have its extremes at any of them.
    for (int i = 0; i < 4; ++i) {
        double x = shift + ((i & 1) ? w : 0), y = vshift + ((i & 2) ? m_height : 0);
        e.addPoint(toWcs(m_normal, OdGePoint3d(base.x + x * c - y * s, base.y + x * s + y * c, base.z)));
    }
    return eOk;
}

bool OdDbText::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(m_normal);
    OdGeVector3d dir = p2w * OdGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
    // Left-justified texts stand at their position, aligned and fit ones between both points,
    // the others at their alignment point.
    const bool between = m_hmode == 3 || m_hmode == 5;
    const bool left = m_hmode == 0 && m_vmode == 0;
    OdGePoint3d base = toWcs(m_normal, left || between ? m_position : m_alignment);
    // The alignment point goes along as the second point, which aligned and fit texts need as the
    // end of their span.
    wd->geometry().justifiedText(base, m_normal, dir, m_height, m_widthFactor, m_oblique, m_text, m_hmode,
                                 between ? 0 : m_vmode, toWcs(m_normal, m_alignment));
    return true;
}

// ATTDEF and ATTRIB
ODRX_DEFINE_MEMBERS(OdDbAttributeDefinition, OdDbText, "ATTDEF", "AcDbAttributeDefinition")
ODRX_DEFINE_MEMBERS(OdDbAttribute, OdDbText, "ATTRIB", "AcDbAttribute")

template <>
struct OdDbFiling<OdDbAttributeDefinition> {
    // Filed after kTextA, in place of TEXT's second table. The last entry stores into the
    // inherited m_vmode, under 74 because 73 is taken by the field length.
    static inline const OdDbFieldTable kAttdef{
        "AcDbAttributeDefinition",
        {ODFLDF(280, Int16, &OdDbAttributeDefinition::m_version, kFfFileOnly, 0),
         ODFLD(3, String, &OdDbAttributeDefinition::m_prompt, 0), ODFLD(2, String, &OdDbAttributeDefinition::m_tag, 0),
         ODFLD(70, Int16, &OdDbAttributeDefinition::m_attFlags, 0),
         ODFLDF(73, Int16, &OdDbAttributeDefinition::m_fieldLength, kFfOptional, 0),
         ODFLDF(74, Int16, &OdDbText::m_vmode, kFfOptional, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbAttributeDefinition, &OdDbEntity::entityTable(), &OdDbFiling<OdDbText>::kTextA,
                          &OdDbFiling<OdDbAttributeDefinition>::kAttdef)

template <>
struct OdDbFiling<OdDbAttribute> {
    static inline const OdDbFieldTable kAttrib{"AcDbAttribute",
                                               {ODFLDF(280, Int16, &OdDbAttribute::m_version, kFfFileOnly, 0),
                                                ODFLD(2, String, &OdDbAttribute::m_tag, 0),
                                                ODFLD(70, Int16, &OdDbAttribute::m_attFlags, 0),
                                                ODFLDF(73, Int16, &OdDbAttribute::m_fieldLength, kFfOptional, 0),
                                                ODFLDF(74, Int16, &OdDbText::m_vmode, kFfOptional, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbAttribute, &OdDbEntity::entityTable(), &OdDbFiling<OdDbText>::kTextA,
                          &OdDbFiling<OdDbAttribute>::kAttrib)

void OdDbAttribute::setAttributeFromBlock(const OdDbAttributeDefinition* def, const OdGeMatrix3d& xf)
{
    assertWriteEnabled();
    if (!def) return;
    setPropertiesFrom(def);
    copyTextFrom(*def);
    m_tag = def->m_tag;
    // Drops the constant bit, so flags of 6 arrive as 4. The cast is needed because the bit
    // operation yields an int.
    m_attFlags = static_cast<int16_t>(def->m_attFlags & ~2);
    m_fieldLength = def->m_fieldLength;
    m_lockPosition = def->m_lockPosition;
    // Has to come last: it transforms the normal, points and sizes that were just copied.
    transformBy(xf);
}

// MTEXT: contents longer than 250 bytes go in 3 groups followed by the last part in 1.
ODRX_DEFINE_MEMBERS(OdDbMText, OdDbEntity, "MTEXT", "AcDbMText")
template <>
struct OdDbFiling<OdDbMText> {
    // Splits the contents into pieces of at most 250 bytes. An ASCII string of 600 bytes gives two
    // 3 groups of 250 and a 1 group of 100; exactly 250 bytes go into the 1 group alone. Lists get
    // the whole string in one 1 group.
    static void mtextContentsOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        const std::string& s = static_cast<const OdDbMText*>(o)->m_contents;
        if (f->filerType() == OdDb::kBagFiler) {
            f->wrString(1, s);
            return;
        }
        size_t pos = 0;
        // More than 250 bytes remain inside the loop, so s[pos + 250] is a valid index. The 1
        // group after the loop is written even for empty contents, as the reader stores nothing
        // until it meets one.
        while (s.size() - pos > 250) {
            size_t n = 250;
            // Never split a UTF-8 sequence.
            while (n > 0 && (static_cast<unsigned char>(s[pos + n]) & 0xC0) == 0x80) --n;
            f->wrString(3, s.substr(pos, n));
            pos += n;
        }
        f->wrString(1, s.substr(pos));
    }
    // Collects the pieces across several calls, one group per call, and stores them only when the
    // 1 group arrives. The parts are kept per thread and tied to the object being read, so another
    // object or a new read starts with an empty buffer.
    static bool mtextContentsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* t = static_cast<OdDbMText*>(o);
        // Groups 3 come first; the 1 group ends the contents.
        static thread_local std::string pending;
        static thread_local const OdDbObject* owner = nullptr;
        if (code == kOdDbReadStart || owner != o) {
            pending.clear();
            owner = o;
        }
        // The start signal carries no group value, so nothing may be read from the filer here.
        if (code == kOdDbReadStart) return false;
        if (code == 3) {
            pending += f->rdString();
            return true;
        }
        if (code == 1) {
            t->m_contents = pending + f->rdString();
            pending.clear();
            owner = nullptr;
            return true;
        }
        return false;
    }
    // DWG filing needs no splitting. This and the reader below must stay an exact pair, since the
    // undo history also saves and restores objects through a DWG filer.
    static void mtextContentsDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        f->wrString(static_cast<const OdDbMText*>(o)->m_contents);
    }
    static void mtextContentsDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        static_cast<OdDbMText*>(o)->m_contents = f->rdString();
    }
    static inline const OdDbFieldTable kMText{
        "AcDbMText",
        {ODFLD(10, Point3d, &OdDbMText::m_location, 0), ODFLD(40, Double, &OdDbMText::m_height, 2.5),
         ODFLD(41, Double, &OdDbMText::m_width, 0), ODFLDF(46, Double, &OdDbMText::m_refHeight, kFfOptional, 0),
         ODFLD(71, Int16, &OdDbMText::m_attach, 1), ODFLD(72, Int16, &OdDbMText::m_direction, 1),
         ODHOOK(mtextContentsOut, mtextContentsIn, mtextContentsDwgOut, mtextContentsDwgIn),
         ODFLDF(7, Name, &OdDbMText::m_style, kFfOptional, kTblStyle),
         ODFLDF(210, Vector3d, &OdDbMText::m_normal, kFfOptional, 0, 0, 1),
         ODFLD(11, Vector3d, &OdDbMText::m_xdir, 1, 0, 0), ODFLD(73, Int16, &OdDbMText::m_spacingStyle, 1),
         ODFLD(44, Double, &OdDbMText::m_spacingFactor, 1)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbMText, &OdDbEntity::entityTable(), &OdDbFiling<OdDbMText>::kMText)

double OdDbMText::rotation() const
{
    assertReadEnabled();
    OdGeVector3d d = toOcsV(m_normal, m_xdir);
    return normAngle(std::atan2(d.y, d.x));
}
void OdDbMText::setRotation(double a)
{
    assertWriteEnabled();
    m_xdir = toWcsV(m_normal, OdGeVector3d(std::cos(a), std::sin(a), 0));
}
std::string OdDbMText::text() const
{
    assertReadEnabled();
    // Formatting codes: \P paragraph, \~ space, {} grouping, \X...; codes with arguments end at ';'.
    std::string r;
    const std::string& s = m_contents;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Only bare braces arrive here. An escaped one is consumed together with its backslash
        // further down and is kept.
        if (c == '{' || c == '}') continue;
        // A backslash that ends the string has no code letter after it and is kept as plain text.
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
        case '\\':
        case '{':
        case '}':
            r += k;
            break;
        // These switches take no argument. Left to the default case, they would swallow the
        // visible text up to the next semicolon.
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        // Stacked text stays readable on one line: \S1^2; and \S1#2; both become 1/2.
        case 'S': {
            size_t e = s.find(';', i);
            std::string part = s.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
            for (char& ch : part)
                if (ch == '^' || ch == '#') ch = '/';
            r += part;
            // Stops on the semicolon, which the loop's increment then steps over. Without a
            // semicolon the rest of the string has been used up.
            i = e == std::string::npos ? s.size() : e;
            break;
        }
        default: {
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
    // MTEXT has one height and no width factor, so it cannot represent unequal scales or shear;
    // these are refused before anything is touched.
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    double s = m.scale();
    m_location = m * m_location;
    OdGeVector3d d = m * m_xdir;
    double dummy = 0;
    transformNormalThickness(m, m_normal, dummy);
    // The direction is kept at unit length; its scale goes into the height and width instead.
    m_xdir = d.normal();
    m_height *= s;
    m_width *= s;
    return eOk;
}
OdResult OdDbMText::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    std::string t = text();
    size_t lines = 1 + static_cast<size_t>(std::count(t.begin(), t.end(), '\n'));
    size_t longest = 0, cur = 0;
    for (unsigned char c : t) {
        if (c == '\n') {
            longest = std::max(longest, cur);
            cur = 0;
        } else if ((c & 0xC0) != 0x80)
            ++cur;
    }
    // The last line has no newline after it, so it is compared here.
    longest = std::max(longest, cur);
    // A set width counts even when the text is shorter. Otherwise the longest line decides: 4
    // characters at height 2.5 give 8.
    double w = m_width > 0 ? m_width : 0.8 * m_height * static_cast<double>(longest);
    double h = m_height * (1 + 0.667 * static_cast<double>(lines - 1));
    // Attachment 5 gives column 1 and row 1, so the box is centered on the location; 9 gives
    // column 2 and row 2, so it lies left of and above it.
    int col = (m_attach - 1) % 3, row = (m_attach - 1) / 3;
    double x0 = -w * col / 2.0, y0 = -h + h * row / 2.0;
    OdGeVector3d xd = m_xdir.normal(), yd = m_normal.crossProduct(xd).normal();
    e = OdGeExtents3d();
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
    // Translates the attachment to the TEXT modes: a % 3 is left, center or right, and 3 - a / 3
    // is top 3, middle 2 or bottom 1. Attachment 5 gives 1 and 2.
    wd->geometry().justifiedText(m_location, m_normal, m_xdir, m_height, 1.0, 0.0, text(), a % 3, 3 - a / 3,
                                 m_location);
    return true;
}
