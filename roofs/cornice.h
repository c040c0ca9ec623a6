// Cornices, mouldings and kerbs: a profile drawn in plan swept along a path (the generatrix),
// square to each straight piece and mitred at the joints, written as 3DFACEs, the open ends
// capped when asked; in one anonymous block with its INSERT or straight into the drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/advctrl.h"
#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "ge/OdGe.h"
#include "host/jig.h"
#include "resources/roofs_dialogs.h"
#include "ui/afxwin.h"

// How the generatrix is given.
enum class GeneratrixMode : int {
    Points = 0,
    Perimeter = 1,
    Entities = 2,
};

class DLG_CORNICIONI : public CDialog {
public:
    explicit DLG_CORNICIONI(CWnd* parent = nullptr);
    ~DLG_CORNICIONI() override = default;

    GeneratrixMode mode = GeneratrixMode::Points;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter acts as "Punti": the dialog never closes with no mode chosen.
    void OnOK() override { choose(GeneratrixMode::Points); }

private:
    // False (the dialog stays open) when a value is refused.
    bool saveSettings();
    void choose(GeneratrixMode m);
    CadvNumEdit chordGeneratrix_, chordProfile_, offset_;
    std::string layer_;
    int closure_ = 0, verticalAxis_ = 0, floorLink_ = 0;
};

// The side choice's preview: the generatrix and the profile as it would be placed at its start.
class EDFX_ASSECORNICIONI : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_ASSECORNICIONI);

public:
    ~EDFX_ASSECORNICIONI() override;
    bool generatrixClosed = false, profileClosed = false;
    const std::vector<OdGePoint3d>* generatrix = nullptr; // the record's
    std::vector<OdGePoint3d> profile;                     // placed for the preview

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

class AJIG_ASSECORNICIONI : public GcEdJig {
public:
    AJIG_ASSECORNICIONI();
    ~AJIG_ASSECORNICIONI() override;
    DragStatus sampler() override;
    bool update() override { return true; }
    OdDbEntity* entity() const override { return preview.get(); }
    OdSmartPtr<EDFX_ASSECORNICIONI> preview;
};

// One straight piece of the generatrix: the profile placed at its start and at its end.
struct CorniceSection {
    std::vector<OdGePoint3d> start, end;
};

class CPROFILI {
public:
    bool generateBlock = true, floorLink = false, verticalAxis = false;
    bool generatrixClosed = false, profileClosed = false, closeEnds = true;
    std::string layer = "3DCORNICIONI";
    double offset = 0.0, chord = 20.0;
    std::vector<OdGePoint3d> generatrix, profile; // the profile in its own (u, v) coordinates
    std::vector<CorniceSection> sections;
    OdGePoint3d planePoint;            // the third point of the generatrix plane
    OdGeVector3d planeNormal{0, 0, 1}; // towards the viewer
    OdGeVector3d sideVector{1, 0, 0};
    int failedJoints = 0; // offsets and mitres whose lines did not meet

    // The generatrix from a chain of picked entities; left empty on cancel or failure.
    void pickGeneratrixEntities(double chordLength);
    // The drag of the side; true when accepted, with the plane normal and side vector stored.
    bool chooseProfileSide();
    // Offsets the generatrix, places the profile on every piece and mitres the joints.
    void buildSections();
    // The faces, in a block with its INSERT when asked; false when the drawing refused them.
    bool writeSweep();

    // Writes one face (four corners, edge flags); false when the drawing refused it.
    using FaceSink = std::function<bool(const OdGePoint3d (&)[4], int)>;

private:
    // One profile copy triangulated in its own plane; nothing when it has no plane.
    bool writeEndCap(const std::vector<OdGePoint3d>& copy, const FaceSink& face);
};

// v made unit; the zero vector for a zero v (the library's normal() hands a tiny v back as it is).
OdGeVector3d unitOrZero(const OdGeVector3d& v);

struct ContourSegment;
// A path picked as a chain of LINEs, ARCs or an LWPOLYLINE, from the end of the picked entity
// nearer the pick, arcs as chords; open or closed. With `records`, the chain's segments in
// their order of use (lines as used; arcs as drawn, kind -1 when run clockwise), for the
// caller to free. Empty on cancel or failure.
std::vector<OdGePoint3d> pickGeneratrixPath(double chordLength, ContourSegment** records);

// The placements of the profile at the two ends of a straight piece: origin at the end, x to the
// piece's right in plan, y = w x x with w from Q back to P. Always true.
bool computeSegmentFrames(const OdGePoint3d& P, const OdGePoint3d& Q, OdGeMatrix3d& atP, OdGeMatrix3d& atQ);

void cmdGPROF();
