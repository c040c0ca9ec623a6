// The drawing section (DIS) of an object definition: its records become the entities of a new
// anonymous "*U" block, or, with an export target, hand their plan geometry to the target
// instead. This is the section loop, the frame every record begins with (generation flag and
// layer line), the layer of generated entities, the deferred hatches and the fixed-point
// marker.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/resbuf.h"
#include "parobj/context.h"
#include "parobj/dis_cache.h"
#include "projectdata/layer_defs.h"

// Where the cadastral export collects the plan geometry of an object. Points are block
// coordinates; the target places them by the object's scale, rotation and insertion point.
class DisExportTarget {
public:
    struct PolylineVertex {
        double point[3];
        double startWidth, endWidth, bulge;
    };
    struct Text {
        std::string text, style;
        double widthFactor = 1.0, oblique = 0.0;
        double point[3]{}, alignment[3]{};
        double height = 0.0, rotation = 0.0;
        int generation = 0, horizontal = 0, vertical = 0;
    };
    virtual ~DisExportTarget() = default;
    virtual void addLine(const std::string& layer, const ParObjContext& context, const double* start,
                         const double* end) = 0;
    virtual void addArc(const std::string& layer, const ParObjContext& context, const double* centre, double radius,
                        double startAngle, double endAngle) = 0;
    virtual void addCircle(const std::string& layer, const ParObjContext& context, const double* centre,
                           double radius) = 0;
    virtual void addPolyline(const std::string& layer, const ParObjContext& context,
                             const std::vector<PolylineVertex>& vertices) = 0;
    virtual void addText(const std::string& layer, const ParObjContext& context, const Text& text) = 0;
};

// Results of the records and of the section.
inline constexpr int kDisDone = 5100;
inline constexpr int kDisEndOfDefinition = -1000;
// The SERIE blocks a section may nest, and the lines one interpretation may read: a
// definition that asks for more (huge counts, deep nesting) fails instead of running away.
inline constexpr int kDisMaxSeriesDepth = 16;
inline constexpr long long kDisLineBudget = 2'000'000;

// What one interpretation works with; the records and blocks take it whole.
struct DisRun {
    DisRun(ParObjContext& c, const AAR_LAYERC& l, DisExportTarget* t);
    ParObjContext& context;
    const AAR_LAYERC& layers;
    DisExportTarget* target;
    // The wildcards of EDFX_GENGRUPPO, read once per interpretation.
    std::vector<std::string> generate, exclude;
    long long linesLeft = kDisLineBudget;
    int seriesDepth = 0;
    bool budgetReported = false;
    // The generation's cache, or the section's own outside a generation.
    DisGenerationCache ownCache;
    DisGenerationCache* cache;
    DefinitionFileLines& file() { return *context.definitionFile; }
    // False (once with a message) when the line budget is spent.
    bool spend(long long lines = 1);
};

// 1 (or 5100 when the section held a SERIE block) after END; a negative code of the failing
// record; -1000 when the definition ends first; 0 whenever an export target is given. The
// cursor is at the section (its header and the insert-layer line are passed over).
int interpretDisSection(ParObjContext& context, const AAR_LAYERC& layers, DisExportTarget* target);

// How a record goes on after its frame.
enum class DisFrame { Generate, Skip, Fail };

// A record is read whole before it changes anything: its frame and its fields become values,
// and only a record read to its end registers the layer it needs and makes its entities.
//
// The frame as read: the generation flag and the layer line, with the layer that line resolves
// to. A layer the drawing does not hold yet waits in `layerToMake` until the record draws.
struct DisRecordFrame {
    DisFrame outcome = DisFrame::Skip;
    std::string layer;        // the layer to draw on
    std::string writtenLayer; // the layer line's first word as written
    std::optional<LayerSpec> layerToMake;
};

// 0 skip the record; any other value generate it. A line "(...)" right after the keyword is
// read as the flag and consumed.
int readGenerationFlag(ParObjContext& context);
// The generation flag and the layer line of a record.
DisRecordFrame readRecordFrame(DisRun& run);
// The parts of the frame: the layer line (its first word, with the object's layer changes
// applied); false at the end of the definition.
bool readRecordLayerLine(DisRun& run, DisRecordFrame& frame);
// The outcome of the frame's layer: generated, skipped, or failed for a name the host refuses.
// With `flagged` false (a generation flag of 0) the layer is only checked as a name.
void resolveRecordLayer(DisRun& run, DisRecordFrame& frame, bool flagged = true);
// A record read whole, about to draw: the layer its frame found missing is registered, so that
// the first entity on it brings it into being with its definition.
void claimRecordLayer(DisRun& run, const DisRecordFrame& frame);

// The first replacement whose name equals `layer` without regard to case.
void applyLayerChanges(const std::vector<std::pair<std::string, std::string>>& changes, std::string& layer);
// Whether a layer passes the layer groups: it matches a wildcard to generate and none not to
// generate (upper case, the host's wildcard match).
bool isLayerGenerated(std::string_view layer, const std::vector<std::string>& generate,
                      const std::vector<std::string>& exclude);
// The wildcards of the drawing's EDFX_GENGRUPPO ("*" and "X3D*" without one).
void readLayerGroups(std::vector<std::string>& generate, std::vector<std::string>& exclude);
// True when the record is generated on `layer` (replaced in place); false when it is skipped.
// `run` may be null (no context: nothing but the name is resolved). A layer to make is
// registered in the context at once.
bool resolveGeneratedLayer(bool filter, std::string& layer, DisRun* run, bool storey, double level);
// The same without registering: the definition of a layer to make goes to `toMake`.
bool resolveGeneratedLayerName(bool filter, std::string& layer, DisRun* run, bool storey, double level,
                               std::optional<LayerSpec>& toMake);
// A layer to make, registered once (by name, without regard to case), newest first.
void addPendingLayer(ParObjContext& context, const LayerSpec& spec);

// The marker of the active fixed point on EDFX_PFISSI_X: a square of side SET_DIMQPFISSO with
// its diagonals.
void drawFixedPointMarker(ParObjContext& context, const AAR_LAYERC& layers);

// The text without its line end and trailing blanks.
std::string withoutLineEnd(std::string text);
// The cursor to the start of the line after the one it is on.
void moveToNextLine(DefinitionFileLines& file);

// An integer at the start of a line (leading blanks allowed).
bool lineInteger(const std::string& line, int& n);
// The count on the cursor's line; the cursor moves on. False (the cursor left) when the line
// holds none.
bool readCountLine(DefinitionFileLines& file, int& n);

// Makes an entity from a list (into the block being defined) and releases the list.
int makeDisEntity(resbuf* list);
