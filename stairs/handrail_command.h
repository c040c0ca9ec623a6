// The stair handrail command CORRIMANO: a handrail, a solid panel or a railing with bars along
// one side of a stair (a stair INSERT of this folder, or a parametric stair object carrying
// its flight data), from the side profile of the stair turned into a band path with heights.
#pragma once

#include <string>
#include <vector>

#include "common/advctrl.h"
#include "db/resbuf.h"
#include "ge/OdGe.h"
#include "roofs/services/handrail_band_service.h"
#include "ui/afxwin.h"

enum class HandrailType : int { Panel = 0, RailOnly = 1, Railing = 2 };
enum class HandrailPosition : int { Beside = 0, Over = 1 };

using StairProfile = std::vector<OdGePoint3d>;

struct HandrailBar {
    std::size_t piece = 0;        // the path piece it stands on
    std::vector<OdGePoint3d> ring; // its section in plan
};

// One flight group of a parametric stair object's flight data.
struct StairObjectFlight {
    double r[7] = {0, 0, 0, 0, 0, 0, 0}; // r1 .. r6 at 0 .. 5, r7 at 6
    OdGePoint3d p1, p2, p3, p4;
    bool spiral = false;
};

// The command's working record: the options (settings items 137 to 149), the two side
// profiles, the path and the railing bars.
class CScalaCorriData {
public:
    CScalaCorriData(); // the options from the settings
    // The options go back to the settings only once a handrail was made (storeOptions).
    void storeOptions() const;

    HandrailPath path;
    double width = 0, railHeight = 0, maxTread = 0, railThickness = 0, barSpacing = 0, barRadius = 0, barDrop = 0;
    std::string bandLayer, barLayer, baseLayer;
    HandrailType railType = HandrailType::Panel;
    int barSides = 4;
    HandrailPosition position = HandrailPosition::Beside;
    StairProfile profileA, profileB;
    std::vector<HandrailBar> bars;
    std::vector<HandrailFace> barFaces;
    OdGePoint3d pickPoint, startPoint, endPoint, origin;
    bool sideFlag = false;
    double meanTread = 0.0;
    double floorLevel = 0.0;

    // The profile nearer to the pick point (sideFlag set for profileB), with startPoint and
    // endPoint put on it; null when either given point is off it.
    const StairProfile* chooseSide(bool wholeSide);
    // The path from startPoint to endPoint along the profile, with its band heights.
    void buildPath(const StairProfile& profile);
    // The run first..last as a landing (level, climbing over its last meanTread); the run's
    // last piece (a piece split where the climb begins adds one).
    std::size_t landingRun(std::size_t first, std::size_t last, double meanTread);
    void placeBars();
    // False when a bar's top finds no plane under the rail (no faces then).
    bool buildBarFaces();
    // The rail of thickness railThickness under the handrail line (types 1 and 2).
    void turnIntoRail();
    // Moves the path and the bar faces so that the first piece starts at the origin.
    void moveToOrigin();
    bool insertHandrail(const std::string& blockName) const;
};

// The flight groups of a stair object's EDFX5$_$DATICMANOSCALA- data (from its first "{").
std::vector<StairObjectFlight> readStairObjectGroups(const resbuf* data);
StairProfile straightFlightProfile(const StairObjectFlight& g);
StairProfile spiralFlightProfile(const StairObjectFlight& g, double angleStep);
// Side 1 or 0 of the object; empty when it has none.
StairProfile objectSideProfile(std::vector<StairObjectFlight> groups, int side);

// The options dialog "Opzioni corrimano scala".
class CDLG_CORRIMANO : public CDialog {
public:
    explicit CDLG_CORRIMANO(CScalaCorriData& data);
    bool confirmed() const { return ok_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void applyTypeRule();
    CScalaCorriData& data_;
    bool ok_ = false;
    CadvNumEdit thickness_, barRadius_, barSides_, barSpacing_, width_, height_, maxTread_;
};

void cmdCORRIMANO();
