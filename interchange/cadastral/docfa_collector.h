// The plan of one storey gathered for the cadastral (DOCFA) DXF file: lines, arcs, circles,
// texts and closed polylines, each with the layer class that decides its output layer and
// thickness. Filled by the export command from the selection and, through the object engine's
// export target and the stairs' collector service, by the objects that draw their 2-D symbols
// into it; then brought to metres and onto the sheet of the chosen template.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/matrix4x4.h"
#include "db/resbuf.h"
#include "ge/OdGe.h"
#include "parobj/dis_interp.h"
#include "stairs/services/cadastral_collector_service.h"

// Output layer (and thickness) of a collected entity.
enum class DocfaLayer : int { Zero = 0, Walls = 1, Stairs = 2, Pillars = 3, Chosen = 4 };
inline constexpr int kDocfaLayerCount = 5;

// How a polyline is written: on the layer of its class, or as a cadastral polygon on
// "DOCFA_POLIGONI" with colour 2.
enum class DocfaPolylineKind : int { OnLayer = 256, CadastralPolygon = 2 };

inline constexpr const char* kDocfaPolygonLayer = "DOCFA_POLIGONI";
// Longest text the cadastral program takes, in characters.
inline constexpr std::size_t kDocfaMaxTextChars = 259;

struct DocfaLine {
    OdGePoint3d start, end;
    DocfaLayer layer = DocfaLayer::Zero;
};
struct DocfaArc {
    double radius = 0, startAngle = 0, endAngle = 0; // radians, counter-clockwise
    OdGePoint3d centre;
    DocfaLayer layer = DocfaLayer::Zero;
};
struct DocfaCircle {
    double radius = 0;
    OdGePoint3d centre;
    DocfaLayer layer = DocfaLayer::Zero;
};
struct DocfaText {
    std::string text;
    double widthFactor = 1.0, oblique = 0.0, height = 0.0, rotation = 0.0;
    OdGePoint3d point, alignment;
    int generation = 0, horizontal = 0, vertical = 0; // DXF groups 71, 72, 73
    DocfaLayer layer = DocfaLayer::Zero;
};
struct DocfaVertex {
    OdGePoint3d point;
    double bulge = 0; // of the segment to the next stored vertex (the last: to the first)
};
struct DocfaPolyline {
    std::vector<DocfaVertex> vertices; // the reverse of the order the source gives them
    DocfaPolylineKind kind = DocfaPolylineKind::OnLayer;
    DocfaLayer layer = DocfaLayer::Zero;
};

// Where the engine places a symbol point: scaled per axis, turned by the rotation and moved to
// the insertion point of the object being regenerated.
struct DocfaPlacement {
    double rotation = 0.0;
    OdGePoint3d insertion;
    OdGeVector3d scale{1.0, 1.0, 1.0};
};

// The class of a symbol part drawn on `layer`.
DocfaLayer layerClassOfName(std::string_view layer);

// Plan extents in metres (centres for arcs and circles).
struct DocfaExtents {
    double minX, minY, maxX, maxY;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

class CdxfOutDocfa {
public:
    // Reads the options from the settings and keeps the object engine from generating the
    // parts on "3D*" layers while the collector lives (the list is restored by the destructor).
    CdxfOutDocfa();
    ~CdxfOutDocfa();
    CdxfOutDocfa(const CdxfOutDocfa&) = delete;
    CdxfOutDocfa& operator=(const CdxfOutDocfa&) = delete;

    std::array<std::string, kDocfaLayerCount> layerNames;
    std::string floorDescription, floorHeightText;
    bool withCentreLine = true, useChosenLayer = false;
    double wallThickness = 0.04, thinThickness = 0.02;
    int doorGraphics = 1;
    Matrix4x4 stairPlacement{};
    double unitFactor = 1.0, modelScale = 200.0, sheetWidth = 0.0, sheetHeight = 0.0;
    std::string templatePath;
    int entityCount = 0;
    // Each in the order added; the file takes the newest first.
    std::vector<DocfaLine> lines;
    std::vector<DocfaPolyline> polylines;
    std::vector<DocfaText> texts;
    std::vector<DocfaArc> arcs;
    std::vector<DocfaCircle> circles;
    bool addedExclusion = false;

    const std::string& layerName(DocfaLayer c) const { return layerNames[static_cast<int>(c)]; }
    double thickness(DocfaLayer c) const
    {
        return c == DocfaLayer::Zero || c == DocfaLayer::Stairs ? thinThickness : wallThickness;
    }

    void add(DocfaLine l);
    void add(DocfaArc a);
    void add(DocfaCircle c);
    void add(DocfaText t); // a text over kDocfaMaxTextChars is cut, with a warning
    void add(DocfaPolyline p);

    // A room-label INSERT: its text at the label, its contour as a cadastral polygon.
    void addRoomLabel(const ads_name label);
    // A stair INSERT: its plan outline, through the stairs' collector service.
    void addStairOutline(const ads_name stair);
    // 1 when the north symbol's block was read, 0 when the INSERT or its block cannot be opened.
    int addNorthSymbol(const ads_name insert);
    // TEXT, LINE, ARC, CIRCLE and LWPOLYLINE copied as they are; anything else adds nothing.
    void takeEntity(const ads_name entity, DocfaLayer layer);
    void takeWallLine(const ads_name entity);
    void takeWallArc(const ads_name entity);

    // Everything to metres, z to 0; the extents of what was collected.
    DocfaExtents normaliseToMetres();
    // Centred on the sheet, turned by `angle` about the extents' centre.
    void fitToSheet(const DocfaExtents& extents, double angle);

private:
    void addEntityList(const resbuf* data, DocfaLayer layer, const OdGeMatrix3d* placement, double rotation,
                       double radiusScale);
};

// The hooks the object engine's export target calls: the symbol's points placed, the record put
// on the class of its layer.
void addDocfaLine(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object, const OdGePoint3d& a,
                  const OdGePoint3d& b);
void addDocfaArc(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                 const OdGePoint3d& centre, double radius, double startAngle, double endAngle);
void addDocfaCircle(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                    const OdGePoint3d& centre, double radius);
void addDocfaPolyline(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                      const std::vector<DisExportTarget::PolylineVertex>& vertices);
void addDocfaText(std::string_view layer, CdxfOutDocfa& collector, const DocfaPlacement& object,
                  const DisExportTarget::Text& text);

// The object engine's export target for one collector.
class DocfaExportTarget final : public DisExportTarget {
public:
    explicit DocfaExportTarget(CdxfOutDocfa& collector) : collector_(collector) {}
    void addLine(const std::string& layer, const ParObjContext& context, const double* start,
                 const double* end) override;
    void addArc(const std::string& layer, const ParObjContext& context, const double* centre, double radius,
                double startAngle, double endAngle) override;
    void addCircle(const std::string& layer, const ParObjContext& context, const double* centre,
                   double radius) override;
    void addPolyline(const std::string& layer, const ParObjContext& context,
                     const std::vector<PolylineVertex>& vertices) override;
    void addText(const std::string& layer, const ParObjContext& context, const Text& text) override;

private:
    CdxfOutDocfa& collector_;
};

// The stairs' collector service: hands what a stair gives to the collector of the stair being
// added (CdxfOutDocfa::addStairOutline), "not available" outside it.
class DocfaStairCollectorService final : public CadastralCollectorService {
public:
    Matrix4x4 transformation() const override;
    void addCircle(const OdGePoint3d& centre, double radius, int layerClass) override;
    void addLine(const OdGePoint3d& from, const OdGePoint3d& to, int layerClass) override;
    void addArc(const OdGePoint3d& centre, double radius, double startAngle, double endAngle, int layerClass) override;
};
