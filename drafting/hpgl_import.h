// IMPORT2D: an HPGL plot file turned into LINEs and CIRCLEs, one layer per plotter pen, scaled
// by the print scale and placed by its lower-left corner. The reader knows PA, PR, PD, PU, CI
// and SP in upper case and skips everything else; overlapping collinear strokes of one pen can
// be merged into one line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One stroke in drawing units (already scaled and placed).
struct PlotSegment {
    int pen = 1;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double dx = 0, dy = 0, length = 0;
};

// Fills dx, dy and length from the end points.
PlotSegment makePlotSegment(int pen, double x1, double y1, double x2, double y2);

// One CI instruction in drawing units.
struct PlotCircle {
    int pen = 1;
    double x = 0, y = 0, radius = 0;
};

inline constexpr int kPlotPens = 8;

// The reader of one plot held whole in memory. A pass reads it from its first byte with the
// reader's start state (pen 1 up at the origin, absolute coordinates, as a plotter after IN); the extent pass
// measures the lower-left corner of what is drawn, the drawing pass collects the strokes and
// circles.
class PLOTDRIVER {
public:
    PLOTDRIVER(std::string text, double scale);

    // True when the pass reached the end of the data without a read error or a user break.
    // `meter`: the status-bar progress meter is moved as the pass reads on.
    bool readPlotPass(bool drawing, bool meter = false);

    // Translation that puts the drawn lower-left corner on `x`, `y` (after the extent pass).
    void placeLowerLeftAt(double x, double y);
    bool drewSomething() const { return minimum[0] <= maximum[0]; }

    double scale;
    double offset[2] = {0.0, 0.0};
    double minimum[2];              // plotter units
    double maximum[2];              // plotter units, only to know that something was drawn
    std::array<bool, kPlotPens> penUsed{}; // selected or drawn with
    std::vector<PlotSegment> strokes;      // drawing pass, in the order drawn
    std::vector<PlotCircle> circles;       // drawing pass, in the order drawn

private:
    void startPass();
    void skipBlanks();
    bool atNumber() const;
    bool readNumber(double& value);
    void readPenMove(bool drawing);
    void readCircle(bool drawing);
    void readPenSelect();
    void moveTo(double x, double y, bool drawing);

    std::string text_;
    std::size_t at_ = 0;
    bool penDown_ = false, relative_ = false, failed_ = false;
    int pen_ = 1; // 0: no pen (after SP0 or a pen the plotter does not have)
    double position_[2] = {0.0, 0.0};
};

// The strokes merged as the import merges them: each stroke in drawing order is joined with
// the newest stored stroke of its pen whose start lies in the stroke's box and that lies on its
// line and touches or overlaps it, again and again, then stored; the result newest first.
// Candidates come from a grid of stored start points, walked along the stroke's line only.
std::vector<PlotSegment> mergePlotSegments(const std::vector<PlotSegment>& strokes, double tolerance);

// The stored stroke `stored` and the new stroke `s` qualify for merging (the rule above).
bool plotSegmentsMergeable(const PlotSegment& stored, const PlotSegment& s, double tolerance);
// `s` becomes the merged span of `stored` and `s`.
void mergePlotSegmentPair(const PlotSegment& stored, PlotSegment& s);
