/*
 * Turns the text of a plot file into LINE and CIRCLE entities. The command reads the whole file
 * and runs one reader over it twice. The first pass measures the drawn extent in plotter units and
 * notes the pens, and the second collects strokes and circles in drawing units. The offset has to
 * be set between the two passes, because the second one builds it into each coordinate it stores.
 * Strokes can then go through a merge that finds its candidates in a tree of cells over their
 * start points, so that a new stroke is not compared with all the stored ones.
 */
#include "drafting/hpgl_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/geom.h"
#include "common/hostutil.h"
#include "common/textline.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"

namespace {

constexpr int kPlotScaleItem = 108; // IMPPLOTSCALA
constexpr double kPlotterUnit = 0.025;
constexpr std::size_t kMaxNumberChars = 259;
constexpr const char* kMsgReadError = "Errore di lettura nel file";
constexpr const char* kMsgCannotOpen = "\nImpossibile aprire il file di plot %s";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

// The merge tests read dx, dy and length without computing them again, so a segment whose ends
// change has to be rebuilt here, as mergePlotSegmentPair does.
PlotSegment makePlotSegment(int pen, double x1, double y1, double x2, double y2)
{
    PlotSegment s;
    s.pen = pen;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.dx = x2 - x1;
    s.dy = y2 - y1;
    s.length = std::sqrt(s.dx * s.dx + s.dy * s.dy);
    return s;
}

// ---- the reader ---------------------------------------------------------------------------------

PLOTDRIVER::PLOTDRIVER(std::string text, double scaleFactor) : scale(scaleFactor), text_(std::move(text))
{
    // The extent starts inside out, so the first thing drawn replaces both ends and
    // drewSomething() stays false until then.
    const double big = std::numeric_limits<float>::max();
    minimum[0] = minimum[1] = big;
    maximum[0] = maximum[1] = -big;
}

// Resets only the reading state. The extent, the offset and penUsed stay, because the drawing pass
// depends on what the extent pass left.
void PLOTDRIVER::startPass()
{
    at_ = 0;
    penDown_ = false;
    relative_ = false;
    failed_ = false;
    pen_ = 1;
    position_[0] = position_[1] = 0.0;
}

void PLOTDRIVER::placeLowerLeftAt(double x, double y)
{
    // The offset is in drawing units and is added after scaling. With minimum 400, scale 0.25 and
    // x 50 it is 50 - 100 = -50, and the point at 400 lands on 400 * 0.25 - 50 = 50. The extent
    // must not be empty, or the start values would give a huge offset.
    offset[0] = x - minimum[0] * scale;
    offset[1] = y - minimum[1] * scale;
}

// Looks at one byte at a time and acts on a known pair of letters. The second letter is taken only
// when the pair is known, so after an unknown pair that letter is still examined as a possible
// start. The parameter readers advance at_ themselves and report trouble through failed_, which
// ends the loop.
bool PLOTDRIVER::readPlotPass(bool drawing, bool meter)
{
    startPass();
    if (drawing) {
        // A repeated drawing pass would otherwise add its strokes to those of the one before.
        strokes.clear();
        circles.clear();
    }
    const std::size_t size = text_.size();
    int shown = -1;
    while (!failed_) {
        if (at_ >= size) return true;
        const char c = text_[at_++];
        if (meter) {
            // at_ is already past the byte, so the last byte gives 100. The meter is called only
            // when the whole percentage changes, not for each byte; starting from -1 lets the
            // first value through even when it is 0.
            const int percent = static_cast<int>(at_ * 100 / size);
            if (percent != shown) {
                shown = percent;
                gcedSetStatusBarProgressMeterPos(percent);
            }
        }
        if (gcedUsrBrk()) return false;
        // At the end of the data the zero byte matches no second letter, so a lone final C, P or S
        // is ignored.
        const char next = at_ < size ? text_[at_] : '\0';
        switch (c) {
        case 'C':
            if (next == 'I') {
                ++at_;
                readCircle(drawing);
            }
            break;
        case 'P':
            if (next == 'A' || next == 'R' || next == 'D' || next == 'U') {
                ++at_;
                // Mode and pen state last until changed, and all four instructions may carry
                // coordinates. In "PD;PA400,0;" the pen lowered by PD draws the move given by PA.
                if (next == 'A') relative_ = false;
                if (next == 'R') relative_ = true;
                if (next == 'D') penDown_ = true;
                if (next == 'U') penDown_ = false;
                readPenMove(drawing);
            }
            break;
        case 'S':
            if (next == 'P') {
                ++at_;
                readPenSelect();
            }
            break;
        default:
            break; // other instructions, their parameters, lower case, line ends
        }
    }
    return false;
}

void PLOTDRIVER::skipBlanks()
{
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
}

// A sign or a point is enough to say yes. If no digit follows, as in "-;", readNumber makes it a
// read error.
bool PLOTDRIVER::atNumber() const
{
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// [+|-]digits[.digits] after blanks; anything else, or a run longer than a plotter's line, is a
// read error.
bool PLOTDRIVER::readNumber(double& value)
{
    skipBlanks();
    const std::size_t begin = at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "+" fail. Exponents are not taken: "1E3" stops after the 1.
    std::size_t digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++digits;
    if (at_ < text_.size() && text_[at_] == '.') {
        ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++digits;
    }
    if (digits == 0 || at_ - begin > kMaxNumberChars) {
        failed_ = true;
        return false;
    }
    // std::from_chars refuses a leading plus, so it is stepped over. At least one digit has been
    // found by now, so begin is a valid index.
    const char* first = text_.data() + begin + (text_[begin] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text_.data() + at_, value);
    // A value too large for a double comes back as an error code, and the second test makes sure
    // the whole scanned run was converted.
    if (ec != std::errc() || end != text_.data() + at_) {
        failed_ = true;
        return false;
    }
    return true;
}

// Pairs of coordinates separated by commas or blanks, up to a ";" (taken) or the next
// instruction (left for the pass). A coordinate without its partner is a read error.
void PLOTDRIVER::readPenMove(bool drawing)
{
    // Commas between pairs are skipped however many there are, so "10,20,,30,40" is two moves. A
    // letter ends the list without being consumed: in "PU100,200PD" the pass finds the P again.
    // With no coordinates at all, no move is made and only the state set by the pass changes.
    for (;;) {
        skipBlanks();
        if (at_ >= text_.size()) return;
        const char c = text_[at_];
        if (c == ';') {
            ++at_;
            return;
        }
        if (c == ',') {
            ++at_;
            continue;
        }
        if (!atNumber()) return;
        double x = 0, y = 0;
        if (!readNumber(x)) return;
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == ',') ++at_;
        // For "PA10;" this call stands at the semicolon, finds no digit and sets failed_, which
        // stops the whole pass.
        if (!readNumber(y)) return;
        moveTo(x, y, drawing);
    }
}

void PLOTDRIVER::moveTo(double x, double y, bool drawing)
{
    // Each relative pair counts from the point reached by the previous one: PR10,0,10,0 from the
    // origin ends at 20,0.
    if (relative_) {
        x += position_[0];
        y += position_[1];
    }
    // Moves with the pen up or put away only change the position. The length is compared in
    // plotter units, before scaling, so both passes keep and drop the same strokes.
    if (penDown_ && pen_ > 0 && std::hypot(x - position_[0], y - position_[1]) > kGeomEpsilon) {
        if (drawing) {
            strokes.push_back(makePlotSegment(pen_, position_[0] * scale + offset[0], position_[1] * scale + offset[1],
                                              x * scale + offset[0], y * scale + offset[1]));
        } else {
            // Both ends are measured, because the start may have been reached with the pen up and
            // so never counted. The values stay unscaled, as placeLowerLeftAt applies the scale
            // itself.
            minimum[0] = std::min({minimum[0], position_[0], x});
            minimum[1] = std::min({minimum[1], position_[1], y});
            maximum[0] = std::max({maximum[0], position_[0], x});
            maximum[1] = std::max({maximum[1], position_[1], y});
            penUsed[pen_ - 1] = true;
        }
    }
    // The position is kept in absolute plotter units in either mode, whether or not the move drew
    // anything.
    position_[0] = x;
    position_[1] = y;
}

// CI radius[,chord]: a full circle about the pen's position, whatever the pen state; the
// position stays. A negative radius (which only changes where a plotter starts) draws the same.
void PLOTDRIVER::readCircle(bool drawing)
{
    skipBlanks();
    if (!atNumber()) {
        if (at_ < text_.size() && text_[at_] == ';') ++at_;
        return;
    }
    double r = 0;
    if (!readNumber(r)) return;
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        // The chord is read only to move past it; the result is a true circle, so its value plays
        // no part.
        double chord = 0;
        if (!readNumber(chord)) return;
        skipBlanks();
    }
    if (at_ < text_.size() && text_[at_] == ';') ++at_;
    r = std::fabs(r);
    // Here the limit applies to the radius in drawing units. The test stands before the split
    // between passes, so a circle left out of the extent is left out of the drawing too.
    if (pen_ <= 0 || r * std::fabs(scale) <= kGeomEpsilon) return;
    if (drawing) {
        circles.push_back(
            {pen_, position_[0] * scale + offset[0], position_[1] * scale + offset[1], r * scale});
    } else {
        minimum[0] = std::min(minimum[0], position_[0] - r);
        minimum[1] = std::min(minimum[1], position_[1] - r);
        maximum[0] = std::max(maximum[0], position_[0] + r);
        maximum[1] = std::max(maximum[1], position_[1] + r);
        penUsed[pen_ - 1] = true;
    }
}

// SP n: pens 1 to 8 draw; SP0 (the usual closing instruction) or a pen the plotter lacks puts
// the pen away until the next SP, so nothing is drawn meanwhile. SP; alone changes nothing.
void PLOTDRIVER::readPenSelect()
{
    skipBlanks();
    if (atNumber()) {
        double n = 0;
        if (!readNumber(n)) return;
        // The range is tested before the conversion, so a huge number cannot overflow the int. 8.5
        // becomes pen 8, while 9, 0 and -1 become 0.
        const int pen = n >= 1 && n < kPlotPens + 1 ? static_cast<int>(n) : 0;
        pen_ = pen;
        // Selecting a pen is enough to give it a layer later, even when nothing is drawn with it.
        if (pen > 0) penUsed[pen - 1] = true;
        skipBlanks();
    }
    if (at_ < text_.size() && text_[at_] == ';') ++at_;
}

// ---- merging --------------------------------------------------------------------------------------

bool plotSegmentsMergeable(const PlotSegment& t, const PlotSegment& s, double tolerance)
{
    if (t.pen != s.pen) return false;
    const double ax = s.x1, ay = s.y1, bx = s.x2, by = s.y2;
    // Only the start of the stored stroke has to lie in the new stroke's box, edges included, so
    // the test is not symmetric. Stored 5-15 against new 0-10 on one line passes, but stored 0-10
    // against new 5-15 does not. StartTree relies on this rule, since it files strokes by their
    // start alone.
    if ((t.x1 < ax && t.x1 < bx) || (t.y1 < ay && t.y1 < by) || (t.x1 > ax && t.x1 > bx) || (t.y1 > ay && t.y1 > by))
        return false;
    // Two cross products: this one asks for parallel directions, the next for the stored end to
    // lie on the new stroke's line. They grow with the lengths, so the tolerance is not a plain
    // distance.
    if (!isNearlyEqual(t.dy * s.dx, t.dx * s.dy, tolerance)) return false;
    if (!isNearlyEqual((t.y2 - ay) * s.dx, (t.x2 - ax) * s.dy, tolerance)) return false;
    const double d1 = std::hypot(t.x1 - ax, t.y1 - ay), d2 = std::hypot(t.x1 - bx, t.y1 - by);
    const double d3 = std::hypot(t.x2 - ax, t.y2 - ay), d4 = std::hypot(t.x2 - bx, t.y2 - by);
    // Strokes that touch or overlap span no more than their two lengths together. For stored 5-15
    // and new 0-10 the farthest ends are 15 apart, and 15 - 10 - 10 = -5 passes.
    return std::max({d1, d2, d3, d4}) - t.length - s.length <= kGeomEpsilon;
}

// Starts from the longer stroke and moves an end whenever one of the four points lies farther from
// the opposite end than the current span. For stored 5-15 and new 0-10 it starts with 0-10; the
// point 15 is 15 away from 0, so the result is 0-15.
void mergePlotSegmentPair(const PlotSegment& t, PlotSegment& s)
{
    double p[2], q[2], span;
    if (t.length > s.length) {
        p[0] = t.x1, p[1] = t.y1, q[0] = t.x2, q[1] = t.y2, span = t.length;
    } else {
        p[0] = s.x1, p[1] = s.y1, q[0] = s.x2, q[1] = s.y2, span = s.length;
    }
    const double points[4][2] = {{t.x1, t.y1}, {t.x2, t.y2}, {s.x1, s.y1}, {s.x2, s.y2}};
    for (const auto& x : points) {
        double d = std::hypot(x[0] - p[0], x[1] - p[1]);
        if (d > span) {
            q[0] = x[0], q[1] = x[1], span = d;
        }
        d = std::hypot(x[0] - q[0], x[1] - q[1]);
        if (d > span) {
            p[0] = x[0], p[1] = x[1], span = d;
        }
    }
    s = makePlotSegment(s.pen, p[0], p[1], q[0], q[1]);
}

namespace {

// Open-addressing table from a cell key to a slot number, grown by doubling; keys are never
// removed (an emptied cell keeps its slot).
class CellTable {
public:
    explicit CellTable(std::size_t expected)
    {
        // The capacity is a power of two, which lets probe() use a mask in place of a remainder.
        // 100 expected keys give 256 places.
        std::size_t capacity = 64;
        while (capacity < expected * 2) capacity *= 2;
        keys_.assign(capacity, kEmpty);
        slots_.assign(capacity, 0);
    }
    // The slot of the key, made (numbered `size()`) when missing.
    uint32_t slot(uint64_t key)
    {
        // At least half of the places stay empty, so a probe for an absent key always meets an
        // empty one and ends. Growing has to come before the probe because it moves the keys.
        if ((count_ + 1) * 2 > keys_.size()) grow();
        std::size_t at = probe(key);
        if (keys_[at] == kEmpty) {
            keys_[at] = key;
            // Slot numbers run without gaps and survive growth, so the tree can use them as
            // indices into its own arrays.
            slots_[at] = static_cast<uint32_t>(count_++);
        }
        return slots_[at];
    }
    // The key's slot, or -1.
    int64_t find(uint64_t key) const
    {
        const std::size_t at = probe(key);
        return keys_[at] == kEmpty ? int64_t{-1} : static_cast<int64_t>(slots_[at]);
    }
    std::size_t size() const { return count_; }

private:
    // Reserved as the empty mark. StartTree::key cannot produce it, since the level takes a whole
    // byte there and stays at 21 or below.
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    std::size_t probe(uint64_t key) const
    {
        // Pen, level and column sit in the high bits of the key, and the mask keeps only low bits.
        // The shifts and multiplications bring the high bits down, so that neighbouring cells do
        // not pile up in one run.
        const std::size_t mask = keys_.size() - 1;
        uint64_t h = key ^ (key >> 31);
        h *= 0x7fb5d329728ea185ull;
        h ^= h >> 27;
        h *= 0x81dadef4bc2dd44dull;
        h ^= h >> 33;
        std::size_t at = static_cast<std::size_t>(h) & mask;
        while (keys_[at] != kEmpty && keys_[at] != key) at = (at + 1) & mask;
        return at;
    }
    void grow()
    {
        std::vector<uint64_t> keys(keys_.size() * 2, kEmpty);
        std::vector<uint32_t> slots(keys.size(), 0);
        // After the swaps the locals hold the old contents and probe() already works on the
        // larger, empty table.
        keys.swap(keys_);
        slots.swap(slots_);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) {
                const std::size_t at = probe(keys[i]);
                keys_[at] = keys[i];
                slots_[at] = slots[i];
            }
    }
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> slots_;
    std::size_t count_ = 0;
};

// Stored strokes by the cell of their start point, in a tree of cells: level 0 cells hold the
// strokes, a cell of level k counts those of its 2^k x 2^k cells below; the pen is part of every
// key. A query descends only into non-empty cells that the strip of possible starts crosses: a
// mergeable stroke starts in the new stroke's box and within 2 tolerance / length of its line.
class StartTree {
public:
    explicit StartTree(const std::vector<PlotSegment>& strokes)
    {
        double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double hi[2] = {-lo[0], -lo[1]};
        double total = 0;
        for (const PlotSegment& s : strokes) {
            lo[0] = std::min({lo[0], s.x1, s.x2});
            lo[1] = std::min({lo[1], s.y1, s.y2});
            hi[0] = std::max({hi[0], s.x1, s.x2});
            hi[1] = std::max({hi[1], s.y1, s.y2});
            total += s.length;
        }
        if (strokes.empty()) lo[0] = lo[1] = hi[0] = hi[1] = 0;
        origin_[0] = lo[0];
        origin_[1] = lo[1];
        // The lower limit keeps the cell size above zero when all strokes lie on one point.
        const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-9});
        // About two strokes a cell side; never more than 2^20 cells a side.
        const double average = strokes.empty() ? extent : total / static_cast<double>(strokes.size());
        cell_ = std::max({average * 2, extent / 1048576.0, 1e-12});
        while (top_ < 21 && std::ldexp(cell_, top_) <= extent) ++top_;
        // The top level is the first whose cell is longer than the extent, so one cell there
        // covers everything. An extent of 1024 with cells of 8 gives top level 8 and highest index
        // 255, and the farthest start falls in cell 128.
        last_ = (int64_t{1} << top_) - 1;
        cells_ = CellTable(strokes.size() * 4);
    }

    // Files the index in one leaf and counts it in each cell above. erase() works out the same
    // cells again from the stroke, so it must be given the segment exactly as it was inserted.
    void insert(uint32_t index, const PlotSegment& s)
    {
        const int64_t i = column(s.x1), j = row(s.y1);
        leaf(cells_.slot(key(s.pen, 0, i, j))).push_back(index);
        for (int k = 1; k <= top_; ++k) ++count(cells_.slot(key(s.pen, k, i >> k, j >> k)));
    }
    void erase(uint32_t index, const PlotSegment& s)
    {
        const int64_t i = column(s.x1), j = row(s.y1);
        const int64_t here = cells_.find(key(s.pen, 0, i, j));
        if (here < 0) return;
        auto& v = leaf(static_cast<uint32_t>(here));
        auto at = std::find(v.begin(), v.end(), index);
        if (at == v.end()) return;
        *at = v.back();
        // The last index takes the place of the removed one, so a leaf has no order; the caller
        // looks for the highest index and does not need one.
        v.pop_back();
        for (int k = 1; k <= top_; ++k) --count(cells_.slot(key(s.pen, k, i >> k, j >> k)));
    }

    // fn(index) for every stored stroke of the pen in the cells that the strip crosses.
    template <class Fn>
    void forEachNear(const PlotSegment& s, double tolerance, Fn&& fn) const
    {
        Query q{s, {}, {}, 0};
        q.lo[0] = std::min(s.x1, s.x2), q.hi[0] = std::max(s.x1, s.x2);
        q.lo[1] = std::min(s.y1, s.y2), q.hi[1] = std::max(s.y1, s.y2);
        const double size = std::max({std::fabs(q.lo[0]), std::fabs(q.hi[0]), std::fabs(q.lo[1]), std::fabs(q.hi[1]),
                                      std::ldexp(cell_, top_)});
        // Widens the search a little in proportion to the coordinates, so that rounding at a cell
        // border does not hide a stroke the exact test would accept. Extra candidates do no harm,
        // because the caller tests each one.
        const double slack = 1e-9 * size;
        for (int a = 0; a < 2; ++a) q.lo[a] -= slack, q.hi[a] += slack;
        // The stored end may be off the line by tolerance / length and the direction adds as much
        // again, hence the factor 2: tolerance 0.01 and length 100 give 0.0002. A stroke without
        // length has no line, so the whole box is searched.
        q.halfWidth = s.length > 0 ? 2.0 * tolerance / s.length * (1.0 + 1e-9) + slack : std::numeric_limits<double>::max();
        // From the lowest level whose cells are as large as the box: at most 2 x 2 of them.
        const double box = std::max(q.hi[0] - q.lo[0], q.hi[1] - q.lo[1]);
        int k = 0;
        while (k < top_ && std::ldexp(cell_, k) < box) ++k;
        // Clamped indices are not negative, so the shift is a division by 2^k rounded down and
        // gives the cell of level k that contains them.
        const int64_t i0 = column(q.lo[0]) >> k, i1 = column(q.hi[0]) >> k;
        const int64_t j0 = row(q.lo[1]) >> k, j1 = row(q.hi[1]) >> k;
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j) visit(q, k, i, j, fn);
    }

private:
    struct Query {
        const PlotSegment& s;
        double lo[2], hi[2];
        double halfWidth;
    };

    // Goes down from a cell to its four children, with the geometric tests first and the table
    // lookup after them. Each stroke sits in one leaf and each leaf has one parent, so fn receives
    // an index once per query.
    template <class Fn>
    void visit(const Query& q, int k, int64_t i, int64_t j, Fn& fn) const
    {
        const double side = std::ldexp(cell_, k);
        const double x0 = origin_[0] + static_cast<double>(i) * side, y0 = origin_[1] + static_cast<double>(j) * side;
        double x1 = x0 + side, y1 = y0 + side;
        // The outermost cells also hold what clamping put there.
        if (((i + 1) << k) > last_) x1 = std::numeric_limits<double>::max();
        if (((j + 1) << k) > last_) y1 = std::numeric_limits<double>::max();
        const double cx0 = i == 0 ? -std::numeric_limits<double>::max() : x0;
        const double cy0 = j == 0 ? -std::numeric_limits<double>::max() : y0;
        if (cx0 > q.hi[0] || x1 < q.lo[0] || cy0 > q.hi[1] || y1 < q.lo[1]) return;
        if (!stripCrosses(q, std::max(cx0, q.lo[0]), std::max(cy0, q.lo[1]), std::min(x1, q.hi[0]),
                          std::min(y1, q.hi[1])))
            return;
        const int64_t here = cells_.find(key(q.s.pen, k, i, j));
        // insert() creates every cell above a leaf, so a missing cell means nothing was ever
        // stored below it. The count checked next stops the descent where everything has since
        // been erased.
        if (here < 0) return;
        if (k == 0) {
            for (uint32_t index : leaves_[static_cast<std::size_t>(here)]) fn(index);
            return;
        }
        if (counts_[static_cast<std::size_t>(here)] == 0) return;
        for (int64_t di = 0; di < 2; ++di)
            for (int64_t dj = 0; dj < 2; ++dj) visit(q, k - 1, 2 * i + di, 2 * j + dj, fn);
    }

    // The rectangle holds a point within the half width of the stroke's line.
    static bool stripCrosses(const Query& q, double x0, double y0, double x1, double y1)
    {
        // Comes before the division below, because this width marks a stroke of length zero.
        if (q.halfWidth >= std::numeric_limits<double>::max() / 4) return true;
        const PlotSegment& s = q.s;
        const double nx = -s.dy / s.length, ny = s.dx / s.length;
        double dmin = std::numeric_limits<double>::max(), dmax = -dmin;
        for (double x : {x0, x1})
            for (double y : {y0, y1}) {
                const double d = nx * (x - s.x1) + ny * (y - s.y1);
                dmin = std::min(dmin, d);
                dmax = std::max(dmax, d);
            }
        // The distance from the line changes linearly over the rectangle, so the corners hold its
        // extremes. With a half width of 0.1, corner distances from 0.5 to 3 miss the strip, and
        // those from -1 to 3 cross it.
        return dmin <= q.halfWidth && dmax >= -q.halfWidth;
    }

    int64_t column(double x) const { return clampIndex((x - origin_[0]) / cell_); }
    int64_t row(double y) const { return clampIndex((y - origin_[1]) / cell_); }
    int64_t clampIndex(double v) const
    {
        // Written as a negation so that a NaN also goes to cell 0. The upper limit is compared as
        // a double, so the conversion cannot overflow.
        if (!(v > 0)) return 0;
        return v >= static_cast<double>(last_) ? last_ : static_cast<int64_t>(v);
    }
    // Pen, level and the two indices (below 2^22 each) in one word.
    static uint64_t key(int pen, int level, int64_t column, int64_t row)
    {
        return (static_cast<uint64_t>(pen & 0xff) << 56) | (static_cast<uint64_t>(level) << 48) |
               (static_cast<uint64_t>(column) << 24) | static_cast<uint64_t>(row);
    }
    std::vector<uint32_t>& leaf(uint32_t slot)
    {
        // Slot numbers are shared by all levels, so both arrays grow together and each slot uses
        // one of them. visit() indexes them unchecked, which holds because insert() passes each
        // new slot through leaf() or count(). A returned reference is valid only until the next
        // growth.
        if (slot >= leaves_.size()) leaves_.resize(slot + 1), counts_.resize(slot + 1);
        return leaves_[slot];
    }
    uint32_t& count(uint32_t slot)
    {
        if (slot >= counts_.size()) leaves_.resize(slot + 1), counts_.resize(slot + 1);
        return counts_[slot];
    }

    double origin_[2];
    double cell_ = 1.0;
    int top_ = 0;
    int64_t last_ = 0; // the highest cell index a side
    CellTable cells_{0};
    std::vector<std::vector<uint32_t>> leaves_; // by slot, level 0 only
    std::vector<uint32_t> counts_;              // by slot, levels above 0
};

} // namespace

// Each merge lengthens the new stroke, which may then reach others, so the search starts again
// until nothing qualifies. With 10-20 and 30-40 stored on one line, a new 0-30 first takes 30-40
// and becomes 0-40, then takes 10-20, and one line remains. The loop ends because each round
// removes a stored stroke.
std::vector<PlotSegment> mergePlotSegments(const std::vector<PlotSegment>& strokes, double tolerance)
{
    StartTree grid(strokes);
    std::vector<PlotSegment> stored;
    std::vector<char> alive;
    stored.reserve(strokes.size());
    alive.reserve(strokes.size());
    for (const PlotSegment& stroke : strokes) {
        PlotSegment s = stroke;
        for (;;) {
            // The newest mergeable stored stroke: the one a walk from the newest end finds first.
            int64_t best = -1;
            grid.forEachNear(s, tolerance, [&](uint32_t index) {
                if (static_cast<int64_t>(index) > best && plotSegmentsMergeable(stored[index], s, tolerance))
                    best = index;
            });
            if (best < 0) break;
            mergePlotSegmentPair(stored[best], s);
            grid.erase(static_cast<uint32_t>(best), stored[best]);
            // The entry is only marked, not removed, because the tree refers to strokes by their
            // index in stored.
            alive[best] = 0;
        }
        // The index passed is the one the push_back below will give the stroke, so these two lines
        // have to stay in this order.
        grid.insert(static_cast<uint32_t>(stored.size()), s);
        stored.push_back(s);
        alive.push_back(1);
    }
    std::vector<PlotSegment> result;
    for (std::size_t i = stored.size(); i-- > 0;)
        if (alive[i]) result.push_back(stored[i]);
    return result;
}

// ---- the command ------------------------------------------------------------------------------

namespace {

// Colour 256 in group 62 means ByLayer, so the line takes the colour of its pen's layer. The cast
// is there because that group holds a 16-bit value.
void makeLine(const std::string& layer, const PlotSegment& s)
{
    const double a[3] = {s.x1, s.y1, 0.0}, b[3] = {s.x2, s.y2, 0.0};
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, static_cast<short>(256), 10, a, 11, b, 39, 0.0,
                             RTNONE));
    gcdbEntMake(l.get());
}

void makeCircle(const std::string& layer, const PlotCircle& c)
{
    const double centre[3] = {c.x, c.y, 0.0};
    OdRbList l(odutBuildList(RTDXF0, "CIRCLE", 8, layer.c_str(), 62, static_cast<short>(256), 10, centre, 40,
                             c.radius, 39, 0.0, RTNONE));
    gcdbEntMake(l.get());
}

} // namespace

void cmdIMPORT2D()
{
    resbuf file{};
    if (gcedGetFileD("Nome del file di plot", "", "plt", 0, &file) != RTNORM) return;
    std::string path;
    if (file.restype == RTSTR && file.resval.rstring) {
        // The path is copied before the string handed over in the result buffer is freed.
        path = file.resval.rstring;
        std::free(file.resval.rstring);
    }
    if (path.empty()) return;

    double plotScale = getSetupRealOr(kPlotScaleItem, 10.0);
    char shown[64] = {};
    gcdbRToS(plotScale, 2, -1, shown, sizeof shown);
    const std::string prompt = std::string("\nFattore di scala stampa <") + shown + ">:";
    double typed = 0;
    // A scale of zero or below would fold the plot onto a point or mirror it off its corner.
    gcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    const int rc = gcedGetReal(prompt.c_str(), &typed);
    // A typed scale also becomes the stored default for the next import. Enter keeps the one
    // shown, and any other answer ends the command before anything is drawn.
    if (rc == RTNORM) {
        plotScale = typed;
        setSetupReal(kPlotScaleItem, plotScale);
    } else if (rc != RTNONE) {
        return;
    }
    const int merge = askYesNo("Si desidera eliminare le linee sovrapposte? <Si>:", 1);
    if (merge < 0) return;
    double corner[3] = {0, 0, 0};
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(nullptr, "\nPunto di inserimento in basso a sinistra:", corner) != RTNORM) return;

    std::string bytes;
    if (!readFileBytes(path, bytes)) {
        gcutPrintf(kMsgCannotOpen, path.c_str());
        return;
    }
    PLOTDRIVER plot(std::move(bytes), plotScale * kPlotterUnit);

    gcedSetStatusBarProgressMeter("Calcolo punto basso a sinistra:", 0, 100);
    // The extent pass runs before any layer or entity is made, so a file that fails here leaves
    // the drawing as it was.
    const bool measured = plot.readPlotPass(false, true);
    gcedRestoreStatusBar();
    if (!measured) {
        gcedAlert(kMsgReadError);
        return;
    }
    // A plot that draws nothing keeps its inside-out extent, from which no offset can be derived.
    if (plot.drewSomething()) plot.placeLowerLeftAt(corner[0], corner[1]);

    AAR_LAYERC table;
    readSupportLayerDefs(table);
    std::array<std::string, kPlotPens> penLayer;
    // A pen whose layer cannot be made falls back to layer 0, so its strokes are still drawn.
    penLayer.fill("0");
    for (int n = 1; n <= kPlotPens; ++n) {
        if (!plot.penUsed[n - 1]) continue;
        std::string name = "layer" + std::to_string(n);
        if (ensureLayerExists(name, table, false, 0.0, false, nullptr)) penLayer[n - 1] = name;
    }

    gcedSetStatusBarProgressMeter("Lettura del file di plot:", 0, 100);
    const bool read = plot.readPlotPass(true, true);
    gcedRestoreStatusBar();
    // After the message, the strokes and circles collected before the stop are still drawn.
    if (!read) gcedAlert(kMsgReadError);
    // Strokes and circles are recorded only with a pen from 1 to 8, so pen - 1 is a valid index.
    for (const PlotCircle& c : plot.circles) makeCircle(penLayer[c.pen - 1], c);
    if (merge) {
        for (const PlotSegment& s : mergePlotSegments(plot.strokes, gTolerance)) makeLine(penLayer[s.pen - 1], s);
    } else {
        // Runs backwards to create the lines newest first, the same order the merged result has.
        for (std::size_t i = plot.strokes.size(); i-- > 0;) makeLine(penLayer[plot.strokes[i].pen - 1], plot.strokes[i]);
    }
}
