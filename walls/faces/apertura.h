// Openings and pillars as the wall code sees them: the record of one opening placed in walls,
// read from the xdata that the object engine writes on its INSERT, and the plan outline of a
// pillar.
#pragma once

#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"

inline constexpr const char* kAperturaApp = "EDFX5$_$TAG3DISTR-";
inline constexpr const char* kPilastroApp = "EDFX5$_$PILASTROSTR-";

inline constexpr int kAperturaStraight = 11;
inline constexpr int kAperturaArc = 12;
inline constexpr int kAperturaCorner = 18;

struct AperturaTag {
    ads_name entity{0, 0};
    // A half of a corner opening, which the wall model makes for each of its two walls, has no
    // entity of its own (a face ends there); this names the corner opening's INSERT.
    ads_name cornerOf{0, 0};
    int kind = 0;
    double level = 0.0;
    int value1 = 1;
    double value2 = 0.0, value3 = 0.0, value4 = 0.0;
    int value5 = 0;
    double value6 = 0.0; // wall thickness at the opening (arc walls)
    double value7 = 0.0;
    VertexNode* jamb1 = nullptr;
    VertexNode* jamb2 = nullptr;
    VertexNode* faceOutline[4]{};
    GeomPoint insertion{};
    GeomPoint A{};                                     // kinds 11 and 18
    // Kind 12: the opening runs counter-clockwise from startAngle to endAngle on its arc.
    double startAngle = 0.0, endAngle = 0.0, radius = 0.0;
    GeomPoint B{}, C{}, D{}, E{}, F{};
    AperturaTag* next = nullptr;

    AperturaTag() = default;
    AperturaTag(const AperturaTag&) = delete;
    AperturaTag& operator=(const AperturaTag&) = delete;
    ~AperturaTag()
    {
        freeVertexList(jamb1);
        freeVertexList(jamb2);
        for (VertexNode* o : faceOutline) freeVertexList(o);
    }
};

// An empty record: no entity, first value 1, no outlines.
AperturaTag* initAperturaTag();
AperturaTag* freeAperturaTagList(AperturaTag* head);

// The record of an opening from its xdata (the items after the application's 1001, or a list
// holding the 1001), its insertion point, entity name and layer; null when the kind is
// missing or a jamb outline has fewer than two points.
AperturaTag* parseAperturaTagXdata(const resbuf* xdata, const GeomPoint& insertion, const ads_name entity,
                                   const char* layer);
// The same read from the entity in the drawing.
AperturaTag* readAperturaTag(const ads_name entity);

// The pillar outline (reverse order of the 1011 items, z at the pillar's floor level when its
// layer gives one, that level passed out too); null without the application or a point.
VertexNode* readPilastroOutline(const ads_name entity, double* level = nullptr, bool* levelKnown = nullptr);

// Fraction of the opening's width lying on the face segment p-q, in [0, 1].
double apertureShareOnFace(const AperturaTag* tag, const GeomPoint& p, const GeomPoint& q);
// The face outline of the opening for a face line p-q, or null.
VertexNode* selectApertureOutlineForFace(const GeomPoint& p, const GeomPoint& q, const AperturaTag* tag);

// The plan the opening takes in its walls, as convex pieces: the quadrilateral between its
// jambs (straight), one in each wall (corner), pieces of the ring sector between its jambs the
// shorter way round (arc). None for a record it cannot tell.
std::vector<std::vector<GeomPoint>> apertureFootprint(const AperturaTag* tag);

// Sill and lintel: the lowest and highest z of the opening's first outline ring (+/- the largest
// float when it has none).
void getFacadeVertexZRange(const AperturaTag* opening, double* lowest, double* highest);
