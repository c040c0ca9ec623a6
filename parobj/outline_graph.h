// The outline graph of an opening drawn in elevation: every line, arc, circle and polyline of
// the drawing as plan segments, split where they cross, without repeats or loose ends, and the
// closed region of the graph around a point.
#pragma once

#include <vector>

#include "common/vertexlist.h"

struct OutlineSegment {
    double a[2], b[2];
};

class OutlineGraph {
public:
    explicit OutlineGraph(double tolerance) : tol_(tolerance) {}

    // Appended; the same segment again (either direction) leaves the graph at clean().
    void addSegment(const double* a, const double* b);
    // Splits at crossings, drops repeats and then loose ends; the segments keep their order,
    // the pieces cut off go to the end in the order of the segments they came from.
    void clean();
    // Every CIRCLE, LINE, ARC and LWPOLYLINE of the drawing but those on "SOLOFORATURA"; arcs
    // as chords no longer than maxChord.
    void collectFromDrawing(double maxChord);

    // The closed region around the point (null when the point is on an edge or outside every
    // closed chain); drawn in colour 3 when asked, an open chain always in colour 1.
    VertexNode* findRegionAroundPoint(const double* point, bool draw) const;

    const std::vector<OutlineSegment>& segments() const { return segments_; }

private:
    void splitAtCrossings();
    void dropRepeats();
    void dropLooseEnds();
    double tol_;
    std::vector<OutlineSegment> segments_;
};
