/*
 * Runs the commands that draw, regenerate and put in perspective the views of a model, and stores
 * in each view's INSERT the data needed to build it again. Each command fills a CSezione, has its
 * stages scan the drawing, then goes through runViewPasses and writeView. The stages come from a
 * factory and belong to the engine. viewDataOf and buildViewXdata write the view's matrices and
 * flags as extended data; parseViewXdata reads them back for regenerateSectionView, so writer and
 * reader must agree on the order of the items.
 */
#include "views3d/sections/section_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "views3d/sections/sezione.h"

namespace sections {

namespace {

constexpr const char* kPromptInsertion = "\nPunto inserimento in basso a sinistra della vista:";
constexpr const char* kPromptBox = "\nPunto in alto a destra ingombro vista o Invio per dimensioni reali:";
constexpr const char* kPromptViews = "Selezionare le viste da rigenerare:";
constexpr const char* kPromptRemove = "Selezionare gli oggetti da rimuovere:";
constexpr const char* kMeterPasses = "Calcolo vista...";
constexpr const char* kMsgNoLines = "\nNon ci sono linee visibili nella vista selezionata";
constexpr const char* kMsgOpenCuts = "\nLinee di taglio di muri rimaste aperte, senza tratteggio: %d";
constexpr const char* kMsgPaperSpace = "\nIl comando non può essere usato nello spazio carta";
constexpr const char* kMsgNoViewData = "\nOggetto selezionato non ha informazioni per la rigenerazione della vista.";
constexpr const char* kMsgLevelPointLimit = "\nLa vista ha più di 500 punti quota: ne sono stati registrati 500.";

// ---- xdata items --------------------------------------------------------------------------------

resbuf* item(int code)
{
    // The link is cleared so that each item can be appended as a chain of one.
    resbuf* r = odutNewRb(static_cast<short>(code));
    r->rbnext = nullptr;
    return r;
}

resbuf* shortItem(int value)
{
    resbuf* r = item(1070);
    // The value is narrowed to 16 bits, the size of a 1070 item.
    r->resval.rint = static_cast<short>(value);
    return r;
}

resbuf* realItem(double value)
{
    resbuf* r = item(1040);
    r->resval.rreal = value;
    return r;
}

resbuf* pointItem(int code, double x, double y, double z)
{
    resbuf* r = item(code);
    r->resval.rpoint[0] = x;
    r->resval.rpoint[1] = y;
    r->resval.rpoint[2] = z;
    return r;
}

resbuf* pointItem(int code, const OdGePoint3d& p) { return pointItem(code, p.x, p.y, p.z); }

resbuf* appItem(const char* app)
{
    resbuf* r = item(1001);
    r->resval.rstring = odutStrDup(app);
    return r;
}

// Rows 0..2 of the matrix (first three elements each), then its translation column.
void appendMatrix(OdRbList& list, const Matrix4x4& m)
{
    for (int r = 0; r < 3; ++r) list.append(pointItem(1010, m.m[r][0], m.m[r][1], m.m[r][2]));
    // The fourth matrix row is not stored. ItemReader::matrix restores it as 0 0 0 1, so a matrix
    // survives the round trip only if that is its last row.
    list.append(pointItem(1010, m.m[0][3], m.m[1][3], m.m[2][3]));
}

// Infinite and NaN coordinates are refused on reading, so they cannot get into the matrices of a
// regenerated view.
bool finitePoint(const resbuf* r)
{
    return std::isfinite(r->resval.rpoint[0]) && std::isfinite(r->resval.rpoint[1]) &&
           std::isfinite(r->resval.rpoint[2]);
}

// Walks the items of one application's data in order.
class ItemReader {
public:
    // The reader only borrows the chain, which has to outlive it. A single read moves on only when
    // it succeeds; after a failure the same item can be tried as something else, which
    // parseViewXdata uses for the optional shadows item.
    explicit ItemReader(const resbuf* first) : at_(first) {}
    bool point(OdGePoint3d& p)
    {
        if (!at_ || at_->restype != 1010 || !finitePoint(at_)) return false;
        p = OdGePoint3d(at_->resval.rpoint[0], at_->resval.rpoint[1], at_->resval.rpoint[2]);
        at_ = at_->rbnext;
        return true;
    }
    bool real(double& v)
    {
        if (!at_ || at_->restype != 1040 || !std::isfinite(at_->resval.rreal)) return false;
        v = at_->resval.rreal;
        at_ = at_->rbnext;
        return true;
    }
    bool shortValue(int& v)
    {
        if (!at_ || at_->restype != 1070) return false;
        v = at_->resval.rint;
        at_ = at_->rbnext;
        return true;
    }
    bool matrix(Matrix4x4& m)
    {
        OdGePoint3d row[4];
        // All four points are read before m is touched, so a matrix cut short leaves m as it was,
        // though the points already read are used up.
        for (OdGePoint3d& p : row)
            if (!point(p)) return false;
        setIdentityMatrix(&m);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m.m[r][c] = row[r][c];
            // The fourth point is the translation: its x, y and z go into the last column of rows
            // 0, 1 and 2.
            m.m[r][3] = row[3][r];
        }
        return true;
    }
    // At the end of the chain the position becomes null, and the next read then fails.
    void skipToReal()
    {
        while (at_ && at_->restype != 1040) at_ = at_->rbnext;
    }

private:
    const resbuf* at_;
};

// ---- the steps the commands share -----------------------------------------------------------------

bool askInsertionPoint(CSezione& engine)
{
    gcedInitGet(RSG_NONULL, nullptr);
    OdGePoint3d p;
    if (gcedGetPoint(nullptr, kPromptInsertion, &p.x) != RTNORM) return false;
    p.z = 0.0;
    // Insertion point and block base are set together; the views rely on their being equal.
    engine.insertionPoint = engine.blockBase = p;
    return true;
}

// Enter: real size; a point: the box the view is fitted into.
bool askBoxCorner(CSezione& engine)
{
    OdGePoint3d c;
    // The rubber-band box starts at the insertion point, so askInsertionPoint must have run
    // before.
    const int st = gcedGetCorner(&engine.insertionPoint.x, kPromptBox, &c.x);
    if (st == RTNONE) {
        engine.boxMode = false;
        return true;
    }
    if (st != RTNORM) return false;
    engine.boxMode = true;
    engine.boxCorner = c;
    return true;
}

// The passes between the scan and the view's lines; false when cancelled.
bool runViewPasses(CSezione& engine)
{
    ViewStages& stages = *engine.stages();
    engine.startProgress(kMeterPasses);
    stages.splitSegmentsAtFaces(engine);
    // The stages report a cancel through the engine's flag, not through a result, so it is tested
    // after each one.
    if (engine.cancelled) return false;
    if (engine.settings.extraSegments) {
        stages.distributeExtraSegments(engine);
        if (engine.cancelled) return false;
    }
    stages.computeSegmentVisibility(engine);
    return !engine.cancelled;
}

enum class ViewRecord {
    Regenerable, // EDFXP$_$VISTASEZ- and the level points
    MarkerOnly,  // a view of a selection: the empty xdata marker and the level points
    Perspective, // EDFXP$_$VISTASEZ- with the perspective items, no level points
};

// How writeView is to proceed. The defaults suit a section of the whole drawing; shadowFills takes
// effect only when the view is a block and the engine's settings ask for the fills too.
struct ViewWriting {
    bool forceBlock = false; // a regenerated view is always a block
    ViewRecord record = ViewRecord::Regenerable;
    bool shadowFills = false;
};

bool makeViewInsert(CSezione& engine, const std::string& blockName, ViewRecord record)
{
    const bool levels = record != ViewRecord::Perspective && !engine.levelPoints.empty();
    // An application name has to be registered in the drawing before an entity can carry extended
    // data under it.
    if (record != ViewRecord::MarkerOnly) registerAppIfMissing(kAppVistaSez);
    if (levels) registerAppIfMissing(kAppPuntiQuote);
    OdRbList list(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, "0", 10, &engine.insertionPoint.x, -3,
                                RTNONE));
    // release hands the chain over to the list being built, which frees it together with its own
    // items.
    if (record != ViewRecord::MarkerOnly) list.append(buildViewXdata(viewDataOf(engine)).release());
    if (levels) {
        list.append(buildLevelPointXdata(engine.levelPoints).release());
        if (engine.levelPoints.size() > static_cast<size_t>(kMaxLevelPoints)) gcutPrintf("%s", kMsgLevelPointLimit);
    }
    // The result tells whether the INSERT was made; regenerateSectionView deletes the old view
    // only on true.
    return gcdbEntMake(list.get()) == RTNORM;
}

// The view's lines, and with a block its hatches and INSERT. True when a view was written.
bool writeView(CSezione& engine, const ViewWriting& how)
{
    ViewStages& stages = *engine.stages();
    // Without a block the lines and hatches are entities of their own and nothing is recorded for
    // a later regeneration.
    const bool block = how.forceBlock || !engine.noBlock;
    // A wall cut that no line closes gets no hatch: the user is told how many.
    auto createEntities = [&] {
        stages.createViewEntities(engine, engine.boxMode);
        if (engine.openCutOutlines > 0 && engine.linesWritten) gcutPrintf(kMsgOpenCuts, engine.openCutOutlines);
    };
    if (!block) {
        createEntities();
        if (engine.settings.hatchCutAreas) stages.hatchCutOutlines(engine, nullptr);
        return engine.linesWritten;
    }
    // With base and insertion point equal, block coordinates are drawing coordinates: if both are
    // (10, 0), a vertex at (12, 5) in the block is shown at (12, 5).
    engine.blockBase = engine.insertionPoint;
    // The name *U asks for an anonymous block, whose real name is known only once the definition
    // is ended.
    OdRbList head(odutBuildList(RTDXF0, "BLOCK", 8, "0", 70, 65, 2, "*U", 10, &engine.blockBase.x, RTNONE));
    if (gcdbEntMake(head.get()) != RTNORM) return false;
    createEntities();
    if (!engine.linesWritten) {
        // Abandoned before its end: no empty block definition is left in the drawing.
        gcdbEntMake(nullptr);
        gcutPrintf("%s", kMsgNoLines);
        return false;
    }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    if (gcdbEntMake(end.get()) != RTNORM) return false;
    std::string name;
    // After ENDBLK the host leaves the name of the new block as the last input. It has to be read
    // here, before another input call replaces it.
    gcedGetInput(name);
    // Fills and hatches are added to the finished block by its name, which is why they come after
    // ENDBLK and before the INSERT.
    if (how.shadowFills && engine.settings.shadowFills) stages.addShadowFills(engine, name);
    if (engine.settings.hatchCutAreas) stages.hatchCutOutlines(engine, &name);
    return makeViewInsert(engine, name, how.record);
}

// An empty factory is not called but gives null, on which the commands stop before asking
// anything.
std::unique_ptr<ViewStages> stagesFrom(const ViewStagesFactory& make) { return make ? make() : nullptr; }

// The perspective items: picture distance, field of view, box mode, corner.
bool readPerspective(ItemReader& in, SectionViewData& d)
{
    // Items ahead of the first real number are passed over; from there the order is the one
    // buildViewXdata writes.
    in.skipToReal();
    int box = 0;
    if (!in.real(d.pictureDistance) || !in.real(d.fieldOfView) || !in.shortValue(box) || !in.point(d.boxCorner))
        return false;
    d.boxMode = box != 0;
    return true;
}

} // namespace

SectionViewData viewDataOf(const CSezione& engine)
{
    // All the fields are copied whatever the kind of view; the flags decide which of them
    // buildViewXdata stores.
    SectionViewData d;
    d.flags = (engine.axonometric ? kViewAxonometric : 0) | (engine.stepped ? kViewStepped : 0) |
              (engine.perspective ? kViewPerspective : 0);
    d.V = engine.V;
    d.shadows = engine.shadows;
    d.pictureDistance = engine.pictureDistance;
    d.fieldOfView = engine.fieldOfView;
    d.boxMode = engine.boxMode;
    d.boxCorner = engine.boxCorner;
    d.W = engine.W;
    d.stepDepth = engine.stepDepth;
    d.stepPoint = engine.stepPoint;
    return d;
}

OdRbList buildViewXdata(const SectionViewData& d)
{
    OdRbList list(appItem(kAppVistaSez));
    list.append(shortItem(d.flags));
    appendMatrix(list, d.V);
    list.append(shortItem(d.shadows ? 1 : 0));
    // The parts below are present only when their flag is set, with nothing else to mark them. The
    // reader relies on the flags item at the front, and W has to stay ahead of the step items.
    if (d.flags & kViewPerspective) {
        list.append(realItem(d.pictureDistance));
        list.append(realItem(d.fieldOfView));
        list.append(shortItem(d.boxMode ? 1 : 0));
        list.append(pointItem(1010, d.boxCorner));
    }
    if (d.flags & kViewAxonometric) appendMatrix(list, d.W);
    if (d.flags & kViewStepped) {
        list.append(realItem(d.stepDepth));
        list.append(pointItem(1010, d.stepPoint));
    }
    return list;
}

bool parseViewXdata(const resbuf* app, SectionViewData& d)
{
    d = SectionViewData();
    if (!app || app->restype != 1001) return false;
    ItemReader in(app->rbnext);
    if (!in.shortValue(d.flags) || !in.matrix(d.V)) return false;
    int shadows = 0;
    // Failing to read the item here does not move the reader, so with flags of 0 the data is
    // accepted and shadows keeps its default.
    if (in.shortValue(shadows)) {
        d.shadows = shadows != 0;
    } else if (d.flags > 0) {
        // Only the views of the first kind were written without the shadows item.
        return false;
    }
    // Each part that a flag announces must be complete, or the whole record is refused. d may then
    // be partly filled and should not be used.
    if ((d.flags & kViewAxonometric) && !in.matrix(d.W)) return false;
    if ((d.flags & kViewStepped) && (!in.real(d.stepDepth) || !in.point(d.stepPoint))) return false;
    if ((d.flags & kViewPerspective) && !readPerspective(in, d)) return false;
    return true;
}

OdRbList buildLevelPointXdata(const std::vector<OdGePoint3d>& points)
{
    OdRbList list(appItem(kAppPuntiQuote));
    const size_t n = std::min(points.size(), static_cast<size_t>(kMaxLevelPoints));
    // When there are too many points the last ones are kept: with 620 points and a limit of 500,
    // those from index 120 on. Code 1011 marks a world position, which is moved along with the
    // INSERT, unlike the 1010 points of the view data.
    for (size_t i = points.size() - n; i < points.size(); ++i) list.append(pointItem(1011, points[i]));
    return list;
}

// The answers are asked in a fixed order, plane, insertion point and then the box for a selection,
// and all before the scan, so a cancel at a prompt leaves the drawing as it was.
void generateSectionView(SelectionMode mode, bool shadows, const ViewStagesFactory& make)
{
    std::unique_ptr<ViewStages> stages = stagesFrom(make);
    if (!stages) return;
    CSezione engine(std::move(stages));
    engine.shadows = shadows;
    if (!engine.askSectionInput() || !askInsertionPoint(engine)) return;
    if (mode == SelectionMode::UserSelection && !askBoxCorner(engine)) return;
    engine.stages()->scanDrawing(engine, mode);
    if (engine.cancelled || !runViewPasses(engine)) return;
    ViewWriting how;
    how.record = mode == SelectionMode::UserSelection ? ViewRecord::MarkerOnly : ViewRecord::Regenerable;
    how.shadowFills = shadows;
    writeView(engine, how);
}

// False means that the entity holds no usable view data. A view that was cancelled or came out
// without lines still returns true, so the caller does not report it as foreign.
bool regenerateSectionView(const ads_name entity, const ViewStagesFactory& make)
{
    OdRbList list(getEntityXdata(entity, kAppVistaSez));
    // Group 10 is the insertion point of the INSERT as it stands now. The new view is placed
    // there, not where the old one was first drawn.
    const resbuf* at = list ? findResbufByCode(list.get(), 10) : nullptr;
    SectionViewData d;
    if (!at || !parseViewXdata(findXdataApp(list.get(), kAppVistaSez), d)) return false;
    std::unique_ptr<ViewStages> stages = stagesFrom(make);
    if (!stages) return true;
    CSezione engine(std::move(stages));
    engine.insertionPoint = engine.blockBase = OdGePoint3d(at->resval.rpoint[0], at->resval.rpoint[1], at->resval.rpoint[2]);
    engine.V = d.V;
    engine.shadows = d.shadows;
    engine.axonometric = (d.flags & kViewAxonometric) != 0;
    engine.stepped = (d.flags & kViewStepped) != 0;
    engine.perspective = (d.flags & kViewPerspective) != 0;
    if (engine.axonometric) {
        engine.W = d.W;
        // Vinv is not part of the stored data and is worked out again from V. A V without an
        // inverse makes the record unusable.
        if (!invertMatrix4(&engine.V, &engine.Vinv)) return false;
    }
    engine.stepDepth = d.stepDepth;
    engine.stepPoint = d.stepPoint;
    if (engine.perspective) {
        engine.pictureDistance = d.pictureDistance;
        engine.fieldOfView = d.fieldOfView;
        engine.boxMode = d.boxMode;
        engine.boxCorner = d.boxCorner;
    }
    // The stored data holds no selection, so a regenerated view scans the whole drawing.
    engine.stages()->scanDrawing(engine, SelectionMode::WholeDrawing);
    if (engine.cancelled || !runViewPasses(engine)) return true;
    ViewWriting how;
    how.forceBlock = true;
    how.shadowFills = true;
    // The old view goes only once the new one stands: a view without lines keeps it.
    if (writeView(engine, how)) gcdbEntDel(entity);
    return true;
}

void regenerateSelectedViews(const ViewStagesFactory& make)
{
    const char* const prompts[2] = {kPromptViews, kPromptRemove};
    ads_name ss;
    if (gcedSSGet(":$", prompts, nullptr, nullptr, ss) != RTNORM) return;
    int32_t n = 0;
    // The length is read first because the loop below frees the selection set.
    gcedSSLength(ss, &n);
    bool last = false;
    forEachInSelectionAndFree(ss, [&](const ads_name e) { last = regenerateSectionView(e, make); });
    // last keeps only the result of the final entity, which is enough here: the message is given
    // only when one object was selected.
    if (!last && n == 1) gcutPrintf("%s", kMsgNoViewData);
}

void generatePerspectiveView(const ViewStagesFactory& make)
{
    std::unique_ptr<ViewStages> stages = stagesFrom(make);
    if (!stages) return;
    CSezione engine(std::move(stages));
    // CVPORT is 1 when paper space itself is current, where the command is refused.
    if (sysVarInt("CVPORT") == 1) {
        gcutPrintf("%s", kMsgPaperSpace);
        return;
    }
    engine.shadows = engine.stepped = engine.axonometric = false;
    engine.perspective = true;
    ViewStages& st = *engine.stages();
    // The camera is read before the insertion point is asked, so an unusable one ends the command
    // early.
    if (!st.readCameraObject(engine) || !askInsertionPoint(engine) || !askBoxCorner(engine)) return;
    st.scanDrawing(engine, SelectionMode::WholeDrawing);
    if (engine.cancelled || !runViewPasses(engine)) return;
    if (!engine.boxMode) {
        // Real size: the normalised picture drawn at 100 x SFTMTCM drawing units per unit.
        OdGePoint2d lo, hi;
        // If no visible segment gives an extent, the corner stays on the insertion point.
        engine.boxCorner = engine.insertionPoint;
        if (st.visibleSegmentsExtent(engine, lo, hi)) {
            // The factor is 1 for a unitFactor of 0.01 and 100 for 1: a picture 3 wide then gets a
            // box 300 wide.
            const double k = engine.settings.unitFactor / 0.01;
            engine.boxCorner.x += (hi.x - lo.x) * k;
            engine.boxCorner.y += (hi.y - lo.y) * k;
        }
        // From here on the real size is an ordinary box. Mode and corner are stored with the view,
        // so regenerating it fits the picture into the same box without asking.
        engine.boxMode = true;
    }
    ViewWriting how;
    how.record = ViewRecord::Perspective;
    writeView(engine, how);
}

} // namespace sections
