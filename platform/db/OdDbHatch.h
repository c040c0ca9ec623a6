// HATCH.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// HATCH: loops of polylines or edges in object coordinates, pattern by name with its
// definition lines, seed points.
class OdDbHatch : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbHatch);
    ODDB_TABLE_MEMBERS();

public:
    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchLoopType { kDefault = 0, kExternal = 1, kPolyline = 2, kDerived = 4, kTextbox = 8, kOutermost = 16 };
    enum EdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };
    enum HatchObjectType { kHatchObject = 0, kGradientObject = 1 };
    enum GradientPatternType { kPreDefinedGradient = 0, kUserDefinedGradient = 1 };
    // One colour of a gradient at its place along it (0 start, 1 end): a colour index and, when
    // not negative, its RGB as 0xRRGGBB.
    struct GradientColor {
        double value = 0;
        int16_t colorIndex = 7;
        int32_t rgb = -1;
    };
    struct Edge {
        int16_t type = kLine;
        OdGePoint2d a, b;          // line ends; arc/ellipse centre in a, ellipse major axis end in b
        double radius = 0;         // arc radius; ellipse minor/major ratio
        double start = 0, end = 0; // angles in radians
        bool ccw = true;
        // Spline.
        int32_t degree = 3;
        bool rational = false, periodic = false;
        std::vector<double> knots, weights;
        std::vector<OdGePoint2d> ctrl, fit;
        OdGeVector2d startTangent, endTangent;
    };
    struct Loop {
        int32_t type = kDefault;
        // Polyline loops.
        std::vector<OdGePoint2d> pts;
        std::vector<double> bulges;
        bool closed = true;
        // Edge loops.
        std::vector<Edge> edges;
        OdDbObjectIdArray sources;
        bool isPolyline() const { return type & kPolyline; }
    };
    // One line family of a pattern definition as a pattern file gives it: angle in degrees,
    // base point, offset in the family's own frame, dashes (at scale 1).
    struct PatternDefLine {
        double angle = 0, baseX = 0, baseY = 0, offsetX = 0, offsetY = 0;
        std::vector<double> dashes;
    };
    struct PatternLine {
        double angle = 0;
        OdGePoint2d base;
        OdGeVector2d offset;
        std::vector<double> dashes;
    };

    int numLoops() const
    {
        assertReadEnabled();
        return static_cast<int>(m_loops.size());
    }
    int32_t loopTypeAt(int i) const;
    OdResult getLoopAt(int i, std::vector<OdGePoint2d>& pts, std::vector<double>& bulges) const;
    const Loop& loopAt(int i) const
    {
        assertReadEnabled();
        return m_loops.at(i);
    }
    OdResult appendLoop(int32_t type, const std::vector<OdGePoint2d>& pts, const std::vector<double>& bulges);
    OdResult appendLoop(int32_t type, const std::vector<Edge>& edges);
    OdResult removeLoopAt(int i);
    const std::string& patternName() const
    {
        assertReadEnabled();
        return m_pattern;
    }
    HatchPatternType patternType() const
    {
        assertReadEnabled();
        return static_cast<HatchPatternType>(m_patternType);
    }
    // Sets the pattern by name; "SOLID" is a solid fill. A predefined pattern comes from the
    // host's pattern library (gcadiso.pat on the support path) or the few the platform carries;
    // a custom-defined one from the file NAME.pat on the support path. A name neither has is
    // kept, and the hatch draws no pattern lines.
    OdResult setPattern(HatchPatternType type, const std::string& name);
    // How pattern files are found on the support path; the host sets it. Without one only the
    // platform's own patterns are known.
    using PatternFileFinder = bool (*)(const std::string& fileName, std::string& path);
    static void setPatternFileFinder(PatternFileFinder finder);
    static PatternFileFinder patternFileFinder();
    // The line families of the pattern `name` in the bytes of a .pat file ("*NAME, text" header,
    // then "angle, x, y, dx, dy [, dash ...]" lines, ";" comments); false when the file has no
    // pattern of that name (compared without regard to case).
    static bool readPatternDefinition(std::string_view patBytes, std::string_view name,
                                      std::vector<PatternDefLine>& lines);
    // Most pattern segments one hatch may have: a plot draws no more.
    static constexpr double kMaxPatternSegments = 200000;
    double patternScale() const
    {
        assertReadEnabled();
        return m_scale;
    }
    OdResult setPatternScale(double s);
    double patternAngle() const
    {
        assertReadEnabled();
        return m_angle;
    }
    void setPatternAngle(double a);
    double patternSpace() const
    {
        assertReadEnabled();
        return m_space;
    }
    void setPatternSpace(double s)
    {
        assertWriteEnabled();
        m_space = s;
    }
    bool patternDouble() const
    {
        assertReadEnabled();
        return m_double;
    }
    void setPatternDouble(bool d)
    {
        assertWriteEnabled();
        m_double = d;
    }
    bool isSolidFill() const
    {
        assertReadEnabled();
        return m_solid;
    }
    bool associative() const
    {
        assertReadEnabled();
        return m_assoc;
    }
    void setAssociative(bool a)
    {
        assertWriteEnabled();
        m_assoc = a;
    }
    HatchStyle hatchStyle() const
    {
        assertReadEnabled();
        return static_cast<HatchStyle>(m_style);
    }
    void setHatchStyle(HatchStyle s)
    {
        assertWriteEnabled();
        m_style = static_cast<int16_t>(s);
    }
    double elevation() const
    {
        assertReadEnabled();
        return m_elev.z;
    }
    void setElevation(double e)
    {
        assertWriteEnabled();
        m_elev.z = e;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    const std::vector<PatternLine>& patternLines() const
    {
        assertReadEnabled();
        return m_lines;
    }
    void setPatternLines(const std::vector<PatternLine>& l)
    {
        assertWriteEnabled();
        m_lines = l;
    }
    int numSeedPoints() const
    {
        assertReadEnabled();
        return static_cast<int>(m_seeds.size());
    }
    OdGePoint2d getSeedPointAt(int i) const
    {
        assertReadEnabled();
        return m_seeds.at(i);
    }
    void appendSeedPoint(const OdGePoint2d& p)
    {
        assertWriteEnabled();
        m_seeds.push_back(p);
    }
    // A gradient fill (a solid fill that runs from one colour to another) or a pattern.
    HatchObjectType hatchObjectType() const
    {
        assertReadEnabled();
        return m_gradient ? kGradientObject : kHatchObject;
    }
    // A gradient makes the hatch a solid fill.
    void setHatchObjectType(HatchObjectType t);
    const std::string& gradientName() const
    {
        assertReadEnabled();
        return m_gradName;
    }
    // The gradient's kind by name ("LINEAR", "CYLINDER", ...); eInvalidInput for an empty name.
    OdResult setGradient(GradientPatternType type, const std::string& name);
    double gradientAngle() const
    {
        assertReadEnabled();
        return m_gradAngle;
    }
    void setGradientAngle(double radians);
    const std::vector<GradientColor>& gradientColors() const
    {
        assertReadEnabled();
        return m_gradColors;
    }
    // Two colours or one (a one-colour gradient then runs to its tint); eInvalidInput otherwise.
    OdResult setGradientColors(const std::vector<GradientColor>& colors);

    // Pattern lines from the pattern's definition at the current scale and angle
    // (user-defined: one or two line families at the spacing). eHatchTooDense, and no pattern
    // lines, when the loops would hold more than kMaxPatternSegments segments or a family has
    // no spacing; eKeyNotFound when the pattern's definition is unknown (lines read from a
    // drawing are then kept).
    OdResult evaluateHatch();
    // The pattern's segments as the hatch draws them (inside the loops, dashes applied), in the
    // hatch's own plane: segment i runs from starts[i] to ends[i]. eNotApplicable for a solid
    // fill; eHatchTooDense, with the segments up to the limit, when the pattern would give more.
    OdResult getHatchLinesData(std::vector<OdGePoint2d>& starts, std::vector<OdGePoint2d>& ends) const;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    // The geometric extents together with the loops as drawn (arcs by their chords): the box of
    // all the hatch draws, for the pattern lines lie within the loops. eInvalidExtents when no
    // loop draws.
    OdResult getDrawnExtents(OdGeExtents3d& e) const;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdGePoint3d m_elev;
    OdGeVector3d m_normal{0, 0, 1};
    std::string m_pattern = "SOLID";
    bool m_solid = true, m_assoc = false, m_double = false;
    std::vector<Loop> m_loops;
    int16_t m_style = 0, m_patternType = 1;
    double m_angle = 0, m_scale = 1, m_space = 1, m_pixel = 0;
    std::vector<PatternLine> m_lines;
    std::vector<OdGePoint2d> m_seeds;
    bool m_gradient = false;
    int32_t m_gradType = kPreDefinedGradient;
    std::string m_gradName;
    double m_gradAngle = 0, m_gradShift = 0, m_gradTint = 0;
    std::vector<GradientColor> m_gradColors;
    // The definition the lines come from, found once per pattern name (not filed: a drawing
    // stores the evaluated lines).
    std::vector<PatternDefLine> m_def;
    bool m_defFound = false;
    bool resolveDefinition();
};

typedef OdSmartPtr<OdDbHatch> OdDbHatchPtr;
