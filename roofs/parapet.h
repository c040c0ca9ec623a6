// Parapets: low walls of a thickness along a path of lines and arcs, each segment with its own
// base and height at both ends. Stored on the path LINEs and ARCs (EDFX7$_$PARASEG) until
// generated into one INSERT of a block of 3DFACEs (EDFX7$_$PARAPETTO), whose band the stairs
// build through HandrailBandService.
#pragma once

#include <string>
#include <vector>

#include "db/resbuf.h"
#include "ge/OdGe.h"
#include "resources/roofs_dialogs.h"
#include "common/advctrl.h"
#include "roofs/services/handrail_band_service.h"
#include "ui/afxwin.h"

inline constexpr const char* kAppParaSeg = "EDFX7$_$PARASEG";
inline constexpr const char* kAppParapetto = "EDFX7$_$PARAPETTO";

enum class ParapetOutcome : int { None = 0, Stored = 1, Generated = 2 };

struct ParapetSegment {
    HandrailPieceKind kind = HandrailPieceKind::Line;
    int savedColor = 7;
    bool ownDirection = true; // arcs: run from the start angle to the end angle
    bool invisibleEdges = false;
    // A line's ends in running order, or an arc's centre (start), radius and angles.
    HandrailGeometry geometry;
    ads_name entity{0, 0}; // the path LINE or ARC; zero when none
    // For a line at its running start; for an arc at its start angle, whatever the direction.
    double heightStart = 0.0, heightEnd = 0.0, baseStart = 0.0, baseEnd = 0.0;

    bool isArc() const { return kind == HandrailPieceKind::Arc; }
    bool hasEntity() const { return entity[0] != 0 || entity[1] != 0; }
    // Where the running order enters and leaves the segment, in plan.
    OdGePoint3d runStart() const;
    OdGePoint3d runEnd() const;
};

class CParapetto {
public:
    CParapetto(); // the options from the settings
    ~CParapetto(); // saves them when stored or generated

    ParapetOutcome outcome = ParapetOutcome::None;
    ads_name insert{0, 0}; // the parapet INSERT being edited
    bool hasStoreyLevel = false;
    double storeyLevel = 0.0;
    double elevation = 0.0;
    std::vector<ParapetSegment> segments;
    std::string layerName = "PARAPETTI";
    bool invisibleDefault = false, gen2d = false, floorLink = false, thicknessRight = false;
    double thickness = 10.0;
    double baseStartDefault = 0.0, baseEndDefault = 0.0, heightStartDefault = 100.0, heightEndDefault = 100.0;
    OdGePoint3d insertionPoint;

    void collectPathFromEntity(const ads_name ent, const OdGePoint3d& pick);
    void inputPathPoints();
    void readSegmentValues(ParapetSegment& seg, const ads_name ent) const;
    bool readParapetInsert(const ads_name ent);
    // False, with the drawing as it was, when the INSERT cannot be made.
    bool writeParapetInsert(const std::string& blockName);
    // False, with the drawing as it was, when a path entity cannot be written.
    bool storeOnPathEntities();
    // The segments as band pieces relative to the insertion point (set here).
    HandrailPath bandPath();
};

void initParapetSegment(ParapetSegment& seg);

// Switches the highlight of one segment: its path entity recoloured, or a temporary LINE or
// ARC (its name kept in `temp`) for a segment without one.
void highlightParapetSegment(ParapetSegment& seg, const CParapetto& record, bool on, int color, ads_name temp);

class CDlgParapetto : public CDialog {
public:
    CDlgParapetto(CParapetto& record, CWnd* parent = nullptr);
    ~CDlgParapetto() override;

    ParapetOutcome outcome = ParapetOutcome::None;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override; // Enter presses the default button, "Annulla"
    void OnCancel() override;

private:
    void OnNext();
    void OnStore();
    void OnGenerate();
    void OnHelp();
    void showSegment();
    bool readSegment(); // false when an edit refuses its text
    bool finish(ParapetOutcome result);

    CParapetto& record_;
    std::size_t current_ = 0;
    CadvNumEdit heightEnd_, heightStart_, baseEnd_, baseStart_, thickness_;
    int color_ = 1;
    ads_name temp_{0, 0};
    bool highlighted_ = false;
};

void cmdCREAP();
