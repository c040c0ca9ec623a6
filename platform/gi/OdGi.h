// The drawing interface that entities draw themselves into, and a recording
// implementation that keeps the primitives (tests, jig previews, plots).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "ge/OdGe.h"
#include "rx/OdRxObject.h"

class OdGiDrawable;

enum OdGiArcType { kOdGiArcSimple = 0, kOdGiArcSector = 1, kOdGiArcChord = 2 };
enum OdGiFillType { kOdGiFillAlways = 1, kOdGiFillNever = 2 };
enum OdGiRegenType {
    kOdGiStandardDisplay = 2,
    kOdGiHideOrShadeCommand = 3,
    kOdGiRenderCommand = 4,
    kOdGiForExplode = 5,
    kOdGiSaveWorldDrawForProxy = 6
};

class OdGiSubEntityTraits {
public:
    virtual ~OdGiSubEntityTraits() = default;
    virtual void setColor(int16_t aci) = 0;
    virtual void setTrueColor(int32_t rgb) = 0; // 0x00RRGGBB
    virtual void setLayer(const OdDbObjectId& layer) = 0;
    virtual void setLineType(const OdDbObjectId& ltype) = 0;
    virtual void setLineWeight(int16_t lw) = 0;
    virtual void setFillType(OdGiFillType f) = 0;
    virtual int16_t color() const = 0;
    virtual int32_t trueColor() const = 0; // -1 when none
    virtual OdDbObjectId layer() const = 0;
    virtual OdDbObjectId lineType() const = 0;
    virtual int16_t lineWeight() const = 0;
    virtual OdGiFillType fillType() const = 0;
};

class OdGiGeometry {
public:
    virtual ~OdGiGeometry() = default;
    virtual void polyline(int32_t n, const OdGePoint3d* pts, const OdGeVector3d* normal = nullptr) = 0;
    virtual void polygon(int32_t n, const OdGePoint3d* pts) = 0;
    virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) = 0;
    virtual void circle(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3) = 0;
    virtual void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                             const OdGeVector3d& startVector, double sweepAngle,
                             OdGiArcType arcType = kOdGiArcSimple) = 0;
    virtual void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                             OdGiArcType arcType = kOdGiArcSimple) = 0;
    virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                      double height, double width, double oblique, const std::string& msg) = 0;
    // Faces: for each face its vertex count followed by the indices (a negative count is a hole).
    virtual void shell(int32_t numVertices, const OdGePoint3d* vertices, int32_t faceListSize,
                       const int32_t* faceList) = 0;
    virtual void mesh(int32_t rows, int32_t cols, const OdGePoint3d* vertices) = 0;
    virtual void xline(const OdGePoint3d& p1, const OdGePoint3d& p2) = 0;
    virtual void ray(const OdGePoint3d& base, const OdGePoint3d& through) = 0;
    // A text placed by its justification, as TEXT and MTEXT give it: h 0 left, 1 center, 2 right,
    // 3 aligned, 4 middle, 5 fit; v 0 baseline, 1 bottom, 2 middle, 3 top. position is the point
    // the justification names (the first point of aligned and fit texts, end their second one);
    // the lines of a text of several lines are separated by '\n'.
    virtual void justifiedText(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                               double height, double width, double oblique, const std::string& msg, int h, int v,
                               const OdGePoint3d& end)
    {
        (void)h;
        (void)v;
        (void)end;
        text(position, normal, direction, height, width, oblique, msg);
    }
    // Another drawable drawn in place (block contents and the like).
    virtual void draw(const OdGiDrawable* d) = 0;
    virtual void pushModelTransform(const OdGeMatrix3d& m) = 0;
    virtual void popModelTransform() = 0;
};

class OdGiWorldDraw {
public:
    virtual ~OdGiWorldDraw() = default;
    virtual OdGiGeometry& geometry() = 0;
    virtual OdGiSubEntityTraits& subEntityTraits() = 0;
    virtual OdGiRegenType regenType() const { return kOdGiStandardDisplay; }
    virtual bool isDragging() const { return false; }
    virtual bool regenAbort() const { return false; }
    virtual double deviation() const { return 0.01; }
    // A drawable that drew less than it holds (a bound of its work) says what it left out.
    virtual void leftOut(const std::string& what) { (void)what; }
};
typedef OdGiWorldDraw OdGiViewportDraw;

// One recorded primitive, in world coordinates (model transforms applied).
struct OdGiPrimitive {
    enum Kind { kPolyline, kPolygon, kCircle, kArc, kText, kShell, kMesh, kXline, kRay };
    Kind kind;
    std::vector<OdGePoint3d> points; // polyline/polygon vertices; shell/mesh vertices; xline/ray two points
    OdGePoint3d center;
    double radius = 0;
    OdGeVector3d normal{0, 0, 1};
    OdGeVector3d startVector{1, 0, 0}; // arcs; text direction
    double sweep = 0;                  // arcs
    int arcType = 0;
    std::string text;
    double height = 0, width = 1, oblique = 0;
    // Justification of a text (see justifiedText) and the second point of aligned and fit texts.
    int16_t hAlign = 0, vAlign = 0;
    OdGePoint3d alignEnd;
    std::vector<int32_t> faces; // shell face list; mesh: rows, cols
    // Traits in force.
    int16_t color = 256;
    int32_t trueColor = -1;
    OdDbObjectId layer, linetype;
    int16_t lineWeight = -1;
    double linetypeScale = 1; // the entity's own
    bool filled = false;
    // The drawable being drawn (outermost entity of a nested draw).
    const OdGiDrawable* source = nullptr;
};

class OdGiRecordingWorldDraw : public OdGiWorldDraw, public OdGiGeometry, public OdGiSubEntityTraits {
public:
    OdGiRecordingWorldDraw() = default;
    OdGiGeometry& geometry() override { return *this; }
    OdGiSubEntityTraits& subEntityTraits() override { return *this; }
    OdGiRegenType regenType() const override { return m_regen; }
    bool isDragging() const override { return m_dragging; }
    void setRegenType(OdGiRegenType t) { m_regen = t; }
    void setDragging(bool d) { m_dragging = d; }

    // Geometry.
    void polyline(int32_t n, const OdGePoint3d* pts, const OdGeVector3d* normal = nullptr) override;
    void polygon(int32_t n, const OdGePoint3d* pts) override;
    void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
    void circle(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3) override;
    void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                     const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple) override;
    void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                     OdGiArcType arcType = kOdGiArcSimple) override;
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
              double width, double oblique, const std::string& msg) override;
    void justifiedText(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                       double height, double width, double oblique, const std::string& msg, int h, int v,
                       const OdGePoint3d& end) override;
    void shell(int32_t numVertices, const OdGePoint3d* vertices, int32_t faceListSize,
               const int32_t* faceList) override;
    void mesh(int32_t rows, int32_t cols, const OdGePoint3d* vertices) override;
    void xline(const OdGePoint3d& p1, const OdGePoint3d& p2) override;
    void ray(const OdGePoint3d& base, const OdGePoint3d& through) override;
    void draw(const OdGiDrawable* d) override;
    void pushModelTransform(const OdGeMatrix3d& m) override;
    void popModelTransform() override;

    // Traits.
    void setColor(int16_t aci) override
    {
        m_color = aci;
        m_trueColor = -1;
    }
    void setTrueColor(int32_t rgb) override { m_trueColor = rgb; }
    void setLayer(const OdDbObjectId& l) override { m_layer = l; }
    void setLineType(const OdDbObjectId& l) override { m_ltype = l; }
    void setLineWeight(int16_t lw) override { m_lw = lw; }
    void setFillType(OdGiFillType f) override { m_fill = f; }
    int16_t color() const override { return m_color; }
    int32_t trueColor() const override { return m_trueColor; }
    OdDbObjectId layer() const override { return m_layer; }
    OdDbObjectId lineType() const override { return m_ltype; }
    int16_t lineWeight() const override { return m_lw; }
    OdGiFillType fillType() const override { return m_fill; }

    // Draws a drawable (taking its own traits when it is an entity) and records.
    bool drawEntity(const OdGiDrawable* d);
    const std::vector<OdGiPrimitive>& primitives() const { return m_prims; }
    void clear() { m_prims.clear(); }
    // Work bounds: references nested deeper than the depth are not drawn, nor anything after the
    // given number of primitives; what was left out is counted.
    static constexpr int kMaxDepth = 64;
    void setPrimitiveLimit(std::size_t n) { m_primLimit = n; }
    std::size_t nestingCut() const { return m_nestingCut; }
    void leftOut(const std::string& what) override { m_leftOut.push_back(what); }
    const std::vector<std::string>& leftOutNotes() const { return m_leftOut; }
    bool limitReached() const { return m_limitReached; }

private:
    OdGiPrimitive& add(OdGiPrimitive::Kind k);
    OdGePoint3d xf(const OdGePoint3d& p) const { return m_xforms.empty() ? p : m_xforms.back() * p; }
    OdGeVector3d xfv(const OdGeVector3d& v) const { return m_xforms.empty() ? v : m_xforms.back() * v; }
    std::vector<OdGiPrimitive> m_prims;
    OdGiPrimitive m_scratch;
    std::vector<std::string> m_leftOut;
    std::vector<OdGeMatrix3d> m_xforms;
    const OdGiDrawable* m_source = nullptr;
    int m_depth = 0;
    std::size_t m_primLimit = 2000000, m_nestingCut = 0;
    bool m_limitReached = false;
    OdGiRegenType m_regen = kOdGiStandardDisplay;
    bool m_dragging = false;
    int16_t m_color = 256;
    int32_t m_trueColor = -1;
    OdDbObjectId m_layer, m_ltype;
    int16_t m_lw = -1;
    double m_ltScale = 1;
    OdGiFillType m_fill = kOdGiFillNever;
};
