// DMURI: a second line inside every wall of the floor level, parallel to each face at a set
// distance, broken at openings and pillars, meeting the lines of adjoining walls at corners;
// all on the storey layer of "2DLMURI". The options dialog "Opzioni disegno doppie linee".
#pragma once

#include <string>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "ui/afxwin.h"
#include "walls/facade/facade_index.h"
#include "walls/facade/facciate.h"

inline constexpr const char* kDoubleLineLayerBase = "2DLMURI";
inline constexpr int kSetupDLINEDISTE = 84; // distance of the second line from the face
inline constexpr int kSetupDLINEMSPES = 85; // minimum wall thickness
inline constexpr int kSetupDLINEMASPE = 86; // maximum wall thickness

class CDlgDMuri : public CDialog {
public:
    explicit CDlgDMuri(CWnd* parent = nullptr);
    // Loads the three settings, runs the dialog and writes them back on OK.
    INT_PTR DoModal() override;

    double distance = 4.0, minimum = 15.0, maximum = 50.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The facades of one graph as DMURI walks them, each with its state (0 not yet handled, 1
// handled, 2 excluded: an edge the graph made of a pillar outline). Opposite facades and
// neighbours are looked up through indexes; the answers are those of a scan in list order.
class DoubleLineFacades {
public:
    // `reach`: the largest distance at which an opposite facade can matter (the larger of the
    // minimum and maximum thickness).
    DoubleLineFacades(CFACCIATE& graph, double reach);

    bool empty() const { return list_.empty(); }
    // The next facade, in list order, whose nearest opposite facade lies between the two
    // thicknesses; `direction` toward that facade. Null when none is left.
    Facciata* findNextWallFacade(double minimum, double maximum, double& direction);
    // The facade moved by `distance` toward `direction`, its ends moved onto the second lines
    // of the walls adjoining it at its corners.
    void offsetFacadeLine(const Facciata* f, GeomPoint& p, GeomPoint& q, double direction, double distance);

private:
    const Facciata* neighbourAt(const Facciata* f, const GeomPoint& end, const Facciata* exclude) const;
    void cornerPoint(const Facciata* f, const Facciata* n, const GeomPoint& end, GeomPoint& moving, const GeomPoint& otherEnd,
                     double distance) const;

    std::vector<Facciata*> list_;
    std::vector<int> state_;
    walls_index::SegmentIndex segments_;
    walls_index::PointHash ends_;
    mutable std::vector<int> found_;
    size_t cursor_ = 0;
};

// Pillar outlines with their edges in a grid.
class PillarOutlines {
public:
    PillarOutlines() = default;
    ~PillarOutlines();
    PillarOutlines(const PillarOutlines&) = delete;
    PillarOutlines& operator=(const PillarOutlines&) = delete;

    // Every pillar of the drawing (EDFX5$_$PILASTROSTR-), of every floor level.
    void collect();
    void add(VertexNode* outline); // takes the list
    // Indices of the outlines whose edges may meet the segment a-b, ascending.
    std::vector<int> near(const GeomPoint& a, const GeomPoint& b);
    VertexNode* outline(int i) const { return rings_[i]; }

private:
    std::vector<VertexNode*> rings_;
    std::vector<std::pair<int, std::pair<const VertexNode*, const VertexNode*>>> edges_;
    walls_index::SegmentIndex index_;
    bool built_ = false;
};

// The break points of the second line p-q (openings of the facade, pillars), every other
// stretch drawn as a LINE on the layer.
void drawOffsetLineSegments(const Facciata* f, const GeomPoint& p, const GeomPoint& q, const std::string& layer,
                            PillarOutlines& pillars);

void cmdDMURI();
