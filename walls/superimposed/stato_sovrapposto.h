// The superimposed state of a renovation: the existing and the design state of a plan, each
// drawn as ordinary wall faces with their straight openings, overlaid at one insertion point
// and drawn again on eight layers as demolished, new and common parts, with hatches of the
// demolished and new masonry and copies of the openings (SSOVRA); its options dialog
// (PREFSSOVRA) and the switch between the two models by the layers of VLSSOVRA.LST (VSSOVRA).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "db/resbuf.h"
#include "projectdata/layer_defs.h"
#include "ui/afxwin.h"
#include "walls/facade/facade_index.h"
#include "walls/faces/apertura.h"

// ---- settings items ------------------------------------------------------------------------------

inline constexpr int kSetupSET_SSNOINFISSI = 241;
inline constexpr int kSetupSET_SSMANOPZAPER = 308;
inline constexpr int kSetupSET_SSHATPATTERN = 309;
inline constexpr int kSetupSET_SSHATCHSCALA = 310;
inline constexpr int kSetupSET_SSEXECTRATT = 311;

// ---- segments and their common parts ----------------------------------------------------------

// One wall LINE of a state. Lists keep their order; a segment taken out of a list stays in
// place marked removed, so positions never move.
struct SsSegment {
    GeomPoint a{}, b{};
    int state = 0; // 0 free, -1 taken into a hatched outline, 1 drawn already
    bool removed = false;
};
using SsSegments = std::vector<SsSegment>;

struct SsCommonSegment {
    GeomPoint a{}, b{};
};

// Takes the parts that both states have out of both lists (shortening, splitting or removing
// their segments) and returns them; what is left is demolished (existing) or new (design).
std::vector<SsCommonSegment> extractCommonSegments(SsSegments& existing, SsSegments& design);

// An existing segment not longer than maxThickness that joins the ends of two design segments
// moves to the end of the design list; then a design segment that joins two existing ones
// moves to the existing list (one that has just moved over stays where it is).
void moveShortBridges(SsSegments& existing, SsSegments& design, double maxThickness);

// ---- openings ---------------------------------------------------------------------------------

// Same number of points in each jamb outline and every point coincident.
bool areOpeningsEqual(const AperturaTag* x, const AperturaTag* y);

// 4 no relation, 2 y within x, 3 x within y, 0 and 1 a partial overlap (x1 < y1 < x2 < y2 and
// y1 < x1 < y2 < x2 along the wall, jamb outline 1 at the "1" end). Only when related, y's
// outlines are exchanged or reversed so that its outline 1 lies at x's and its A and B on
// x's face of A and B.
int classifyOpeningPair(AperturaTag* x, AperturaTag* y);

// ---- outlines -----------------------------------------------------------------------------------

using SsPoint = GeomPoint;

// Follows segments of one state into closed rings. The work of each search and of all of
// them together is bounded: a search that runs out of it gives up (no ring), and gaveUp()
// tells the caller so.
class SsOutlineChainer {
public:
    static constexpr int kMaxDepth = 100;
    // Segments stay owned by the caller and must not grow while the chainer lives.
    SsOutlineChainer(SsSegments& segments, const std::vector<AperturaTag*>& openings, long searchBudget = 20000,
                     long totalBudget = 400000);

    // A ring from the end of segment s back to its start through free segments; every segment
    // of the ring set to -1. Empty when there is none (or the search gave up).
    std::vector<SsPoint> chainClosedOutline(int s);
    // A ring around an opening from segment s (which starts at the opening's A or B), through
    // segments of any state and across jamb outlines; taken segments set to -1 and listed.
    std::vector<SsPoint> chainOutlineAroundOpening(int s, std::vector<int>& taken);

    // The first segment (list order) with an end at p, turned to start there; -1 when none.
    int segmentStartingAt(const GeomPoint& p, int except = -1);
    bool gaveUp() const { return m_gaveUp; }

private:
    bool closed(int s, const GeomPoint& p, int depth, std::vector<SsPoint>& ring);
    bool around(int s, int origin, int depth, std::vector<SsPoint>& ring, std::vector<int>& taken);
    bool spend();
    void candidates(const GeomPoint& p, std::vector<int>& out) const;
    void reverse(int s);

    SsSegments& m_segments;
    const std::vector<AperturaTag*>& m_openings;
    walls_index::PointHash m_ends; // both ends of every segment, by position
    std::vector<char> m_onPath;
    long m_searchBudget, m_totalLeft, m_searchLeft = 0;
    bool m_gaveUp = false;
};

// ---- the run --------------------------------------------------------------------------------

// The six settings of the superimposed state that its options dialog edits.
struct SsovraOptions {
    bool hatchOn = false, keepOpeningOptions = false, noOpeningDetails = false;
    std::string hatchPattern = "ANSI31";
    double hatchScale = 5.0, maxWallThickness = 60.0;
};
SsovraOptions readSsovraOptions();

class CStatoSovrap : public SsovraOptions {
public:
    CStatoSovrap();

    std::string selectExistingPrompt, originExistingPrompt, selectDesignPrompt, originDesignPrompt, insertionPrompt;
    double unitFactor = 1.0;
    AAR_LAYERC layerDefs;
    std::string strataExisting = "2DSSTRAT_SA", strataDesign = "2DSSTRAT_SP";
    std::string lineExisting = "2DSSLINE_SA", lineDesign = "2DSSLINE_SP", lineCommon = "2DSSLINE_SS";
    std::string openingExisting = "2DSSAPER_SA", openingDesign = "2DSSAPER_SP", openingCommon = "2DSSAPER_SS";

    // Copies the opening from its insertion point to its overlaid place and, for a parametric
    // object other than a hole, rebuilds the copy's block on `layer`. False when no copy was
    // made.
    bool drawOpeningCopy(const AperturaTag* opening, const GeomPoint& insertion, const GeomPoint& origin,
                         const std::string& layer);
    // A hatch of the closed ring on the layer, when hatching is on and the ring has three
    // points or more; a pattern too dense says so and makes nothing.
    void hatchOutline(const std::vector<SsPoint>& ring, const std::string& layer);
};

// The selection of one state: its wall LINEs as segments (a LINE whose ends coincide is left
// out) and its straight openings; the origin asked afterwards. Nothing (RTCAN, RTERROR,
// RTNONE) ends the command; RTNORM with no segments has said so.
int selectStateLines(const std::string& selectPrompt, const std::string& originPrompt, double* origin,
                     std::vector<AperturaTag*>& openings, SsSegments& segments);

// ---- VLSSOVRA.LST ---------------------------------------------------------------------------

inline constexpr const char* kSsovraListFile = "VLSSOVRA.LST";
inline constexpr std::size_t kSsovraListLineMax = 123;

struct SsovraList {
    std::vector<std::string> existing; // after "VSA"
    std::vector<std::string> design;   // after "VSP"
};
// Section lines are known by their first three characters without regard to case; "END"
// ends the list; lines before the first section and blank lines are no pattern; a line is
// read up to its first kSsovraListLineMax characters.
SsovraList parseSsovraList(std::string_view fileBytes);

// ---- the options dialog ----------------------------------------------------------------------

class CDlgOpzSovrap : public CDialog {
public:
    explicit CDlgOpzSovrap(CWnd* parent = nullptr);
    // Reads the six settings, runs the dialog, writes them all on OK.
    INT_PTR DoModal() override;

    BOOL hatchOn = FALSE, keepOpeningOptions = FALSE, noOpeningDetails = FALSE;
    std::string pattern;
    double hatchScale = 5.0, maxWallThickness = 60.0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void updateEnabling();
    void showPattern();
    void choosePattern();
    CStatic m_picture;
};

void cmdSSOVRA();
void cmdPREFSSOVRA();
void cmdVSSOVRA();
