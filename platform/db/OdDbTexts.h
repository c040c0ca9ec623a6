// TEXT, ATTDEF, ATTRIB and MTEXT.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

namespace OdDb {
// The numbers are filed as they are in group 72 and compared as plain integers in the extents and
// drawing code, so they must not be renumbered.
enum TextHorzMode { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
// Filed as 73 by TEXT and as 74 by attributes. MTEXT drawing also computes these values from its
// attachment point.
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
} // namespace OdDb

// TEXT; positions in object coordinates.
class OdDbText : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbText);
    ODDB_TABLE_MEMBERS();

public:
    // Takes and gives world coordinates; the stored point is converted through the current normal
    // on each call.
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& p);
    // The point that places the text once a justification is set. For aligned and fit texts it is
    // the far end of the span that starts at position().
    OdGePoint3d alignmentPoint() const;
    void setAlignmentPoint(const OdGePoint3d& p);
    // When true, position() places the text and the alignment point has no effect on drawing or
    // extents, nor is it written to files.
    bool isDefaultAlignment() const
    {
        assertReadEnabled();
        return m_hmode == 0 && m_vmode == 0;
    }
    // Returns a reference to the field itself, so a caller who needs the old text after
    // setTextString must copy it first.
    const std::string& textString() const
    {
        assertReadEnabled();
        return m_text;
    }
    void setTextString(const std::string& s)
    {
        assertWriteEnabled();
        m_text = s;
    }
    double height() const
    {
        assertReadEnabled();
        return m_height;
    }
    void setHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    double rotation() const
    {
        assertReadEnabled();
        return m_rotation;
    }
    // In radians, measured in the plane of the normal and stored as given; transformBy is what
    // brings it into the normal range.
    void setRotation(double a)
    {
        assertWriteEnabled();
        m_rotation = a;
    }
    double widthFactor() const
    {
        assertReadEnabled();
        return m_widthFactor;
    }
    void setWidthFactor(double w)
    {
        assertWriteEnabled();
        m_widthFactor = w;
    }
    double oblique() const
    {
        assertReadEnabled();
        return m_oblique;
    }
    void setOblique(double a)
    {
        assertWriteEnabled();
        m_oblique = a;
    }
    OdDbObjectId textStyle() const
    {
        assertReadEnabled();
        return m_style;
    }
    void setTextStyle(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_style = id;
    }
    OdDb::TextHorzMode horizontalMode() const
    {
        assertReadEnabled();
        return static_cast<OdDb::TextHorzMode>(m_hmode);
    }
    // Changes the mode only and moves no point. When leaving the default alignment, set the
    // alignment point as well, because the text is then placed by it.
    void setHorizontalMode(OdDb::TextHorzMode m)
    {
        assertWriteEnabled();
        m_hmode = static_cast<int16_t>(m);
    }
    OdDb::TextVertMode verticalMode() const
    {
        assertReadEnabled();
        return static_cast<OdDb::TextVertMode>(m_vmode);
    }
    void setVerticalMode(OdDb::TextVertMode m)
    {
        assertWriteEnabled();
        m_vmode = static_cast<int16_t>(m);
    }
    bool isMirroredInX() const
    {
        assertReadEnabled();
        return m_genFlags & 2;
    }
    // Bit 4 of the generation flags, which transformBy flips whenever the transform mirrors.
    bool isMirroredInY() const
    {
        assertReadEnabled();
        return m_genFlags & 4;
    }
    // Sets or clears bit 2 alone, so the other generation flags survive.
    void mirrorInX(bool v)
    {
        assertWriteEnabled();
        v ? m_genFlags |= 2 : m_genFlags &= ~2;
    }
    void mirrorInY(bool v)
    {
        assertWriteEnabled();
        v ? m_genFlags |= 4 : m_genFlags &= ~4;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    // The stored points are not converted to the new plane, so position() and alignmentPoint()
    // give other world points afterwards. Set the normal first and the points after it.
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    double thickness() const
    {
        assertReadEnabled();
        return m_thickness;
    }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }
    // Accepts unequal scales by adjusting the width factor, and fails only when the text's
    // baseline or upward direction collapses to zero length.
    OdResult transformBy(const OdGeMatrix3d& m) override;
    // An estimate without font data: the oblique angle and the mirror flags do not enter into it.
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
    // The text fields of another text (an attribute takes its definition's).
    void copyTextFrom(const OdDbText& o);

protected:
    double m_thickness = 0;
    OdGePoint3d m_position, m_alignment; // OCS
    double m_height = 2.5;
    std::string m_text;
    // Angles are in radians. The width factor multiplies the character width only, never the
    // height.
    double m_rotation = 0, m_widthFactor = 1, m_oblique = 0;
    OdDbObjectId m_style;
    int16_t m_genFlags = 0, m_hmode = 0, m_vmode = 0;
    OdGeVector3d m_normal{0, 0, 1};
};

// A text that serves as the template for attributes: it adds a tag, a prompt and flag bits, and
// OdDbAttribute::setAttributeFromBlock copies from it. The inherited text string is what the new
// attribute starts with.
class OdDbAttributeDefinition : public OdDbText {
    ODRX_DECLARE_MEMBERS(OdDbAttributeDefinition);
    ODDB_TABLE_MEMBERS();

public:
    const std::string& tag() const
    {
        assertReadEnabled();
        return m_tag;
    }
    void setTag(const std::string& s)
    {
        assertWriteEnabled();
        m_tag = s;
    }
    const std::string& prompt() const
    {
        assertReadEnabled();
        return m_prompt;
    }
    void setPrompt(const std::string& s)
    {
        assertWriteEnabled();
        m_prompt = s;
    }
    bool isInvisible() const
    {
        assertReadEnabled();
        return m_attFlags & 1;
    }
    // Bit 1 of the flags; the other bits are left alone.
    void setInvisible(bool v)
    {
        assertWriteEnabled();
        v ? m_attFlags |= 1 : m_attFlags &= ~1;
    }
    // Bit 2 belongs to the definition only in the sense that it is cleared when an attribute is
    // made from it.
    bool isConstant() const
    {
        assertReadEnabled();
        return m_attFlags & 2;
    }
    void setConstant(bool v)
    {
        assertWriteEnabled();
        v ? m_attFlags |= 2 : m_attFlags &= ~2;
    }
    // Bit 4. This one and the preset bit 8 have no setters of their own and are changed through
    // setAttFlags.
    bool isVerifiable() const
    {
        assertReadEnabled();
        return m_attFlags & 4;
    }
    bool isPreset() const
    {
        assertReadEnabled();
        return m_attFlags & 8;
    }
    int16_t attFlags() const
    {
        assertReadEnabled();
        return m_attFlags;
    }
    // Replaces all the bits at once, including invisible and constant; to change one, start from
    // attFlags().
    void setAttFlags(int16_t f)
    {
        assertWriteEnabled();
        m_attFlags = f;
    }

private:
    friend class OdDbAttribute; // an attribute takes its definition's fields
    std::string m_prompt, m_tag;
    int16_t m_attFlags = 0, m_fieldLength = 0, m_lockPosition = 0, m_version = 0;
};

// The text placed with a block reference. It holds its own copies of the definition's fields and
// keeps no link to it, so later changes to the definition do not reach it.
class OdDbAttribute : public OdDbText {
    ODRX_DECLARE_MEMBERS(OdDbAttribute);
    ODDB_TABLE_MEMBERS();

public:
    const std::string& tag() const
    {
        assertReadEnabled();
        return m_tag;
    }
    void setTag(const std::string& s)
    {
        assertWriteEnabled();
        m_tag = s;
    }
    bool isInvisible() const
    {
        assertReadEnabled();
        return m_attFlags & 1;
    }
    void setInvisible(bool v)
    {
        assertWriteEnabled();
        v ? m_attFlags |= 1 : m_attFlags &= ~1;
    }
    // False after setAttributeFromBlock, but the bit can still come from a file or from
    // setAttFlags.
    bool isConstant() const
    {
        assertReadEnabled();
        return m_attFlags & 2;
    }
    int16_t attFlags() const
    {
        assertReadEnabled();
        return m_attFlags;
    }
    void setAttFlags(int16_t f)
    {
        assertWriteEnabled();
        m_attFlags = f;
    }
    // Takes text, position and properties from a definition placed by a block transform.
    void setAttributeFromBlock(const OdDbAttributeDefinition* def, const OdGeMatrix3d& blockTransform);

private:
    std::string m_tag;
    int16_t m_attFlags = 0, m_fieldLength = 0, m_lockPosition = 0, m_version = 0;
};

// MTEXT: the contents with their formatting codes, kept as written.
class OdDbMText : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbMText);
    ODDB_TABLE_MEMBERS();

public:
    // Numbered row by row from 1, three to a row. Drawing and extents split the number with
    // division and remainder by 3, so the order is part of the arithmetic.
    enum AttachmentPoint {
        kTopLeft = 1,
        kTopCenter,
        kTopRight,
        kMiddleLeft,
        kMiddleCenter,
        kMiddleRight,
        kBottomLeft,
        kBottomCenter,
        kBottomRight
    };
    // Already in world coordinates, unlike the points of OdDbText, so no conversion through the
    // normal takes place.
    OdGePoint3d location() const
    {
        assertReadEnabled();
        return m_location;
    }
    void setLocation(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_location = p;
    }
    const std::string& contents() const
    {
        assertReadEnabled();
        return m_contents;
    }
    // Takes the raw string with its codes. A literal backslash or brace must be escaped with a
    // backslash, and a paragraph break is written as \P, or text() will read it differently.
    void setContents(const std::string& s)
    {
        assertWriteEnabled();
        m_contents = s;
    }
    double textHeight() const
    {
        assertReadEnabled();
        return m_height;
    }
    void setTextHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    double width() const
    {
        assertReadEnabled();
        return m_width;
    }
    // With 0 or less there is no set width, and the extents use the longest line instead.
    void setWidth(double w)
    {
        assertWriteEnabled();
        m_width = w;
    }
    double rotation() const;
    // Builds the direction in the plane of the current normal, so call setNormal first.
    void setRotation(double a);
    AttachmentPoint attachment() const
    {
        assertReadEnabled();
        return static_cast<AttachmentPoint>(m_attach);
    }
    void setAttachment(AttachmentPoint a)
    {
        assertWriteEnabled();
        m_attach = static_cast<int16_t>(a);
    }
    OdDbObjectId textStyle() const
    {
        assertReadEnabled();
        return m_style;
    }
    void setTextStyle(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_style = id;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    // Leaves the text direction as it was; rotation() then measures that same direction in the new
    // plane.
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    // The text without formatting codes.
    std::string text() const;
    double lineSpacingFactor() const
    {
        assertReadEnabled();
        return m_spacingFactor;
    }
    // Accepts only transforms with one uniform scale and no shear; otherwise returns an error with
    // the object unchanged.
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdGePoint3d m_location; // WCS
    double m_height = 2.5, m_width = 0, m_refHeight = 0;
    // The attachment counts from 1, so code that computes with it subtracts 1 first.
    int16_t m_attach = 1, m_direction = 1, m_spacingStyle = 1;
    std::string m_contents;
    OdDbObjectId m_style;
    OdGeVector3d m_normal{0, 0, 1};
    // The only record of the rotation; rotation() and setRotation() convert between it and an
    // angle.
    OdGeVector3d m_xdir{1, 0, 0}; // 11, WCS
    double m_spacingFactor = 1;
};

typedef OdSmartPtr<OdDbText> OdDbTextPtr;
typedef OdSmartPtr<OdDbAttributeDefinition> OdDbAttributeDefinitionPtr;
typedef OdSmartPtr<OdDbAttribute> OdDbAttributePtr;
typedef OdSmartPtr<OdDbMText> OdDbMTextPtr;
