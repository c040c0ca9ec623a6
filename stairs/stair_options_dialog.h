// The stair options dialog "Opzioni generazione scala" with its advanced options, both
// writing straight into the stair model they are given, and the landing pick that the first
// one hands over to.
#pragma once

#include <array>

#include "common/advctrl.h"
#include "stairs/stair_model.h"
#include "ui/afxwin.h"

enum class StairDialogResult : int { PickLandings = 0, Cancelled = 1, Confirmed = 2 };

class dlgScale : public CDialog {
public:
    dlgScale();
    CSCALA* model = nullptr;
    StairDialogResult result = StairDialogResult::PickLandings;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CadvNumEdit& edit(int control);
    int shownRisers() const;
    void enable(int control, bool on);
    void applyStructureEnabling(int kind);
    void applyNosingEnabling();
    int structureKindChecked() const;
    bool noseRectangular() const;
    void riserLeft();
    void floorToFloorLeft();
    void treadThicknessLeft();
    void specifyRiserClicked();
    void lastTreadClicked();
    void structureClicked();
    void showHelp();
    void runAdvanced();
    // Every enabled numeric edit accepted, else the focus on the refused one.
    bool editsAccepted();
    void transferToModel();

    std::array<CadvNumEdit, 16> edits_;
    int specifyRiser_ = 0, lastTreadAtFloor_ = 0;
    int noseRadio_ = -1, structureRadio_ = -1, startPlanRadio_ = -1, arrivalPlanRadio_ = -1;
    int riserCount_ = 0;
};

class DLGSCALEavan : public CDialog {
public:
    explicit DLGSCALEavan(CSCALA* model, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CSCALA* model_;
    std::array<CadvNumEdit, 10> edits_;
    int walkRadio_ = -1;
};

// Runs the options dialog on the model, handing over to the landing pick and back as often as
// the user asks; true when confirmed.
bool runStairOptionsDialog(CSCALA& model);

inline constexpr const char* kPromptLandingPoint = "\nIndicare un punto sul pianerottolo/Invio per terminare:";
inline constexpr const char* kMsgPointNotOnStair = "\nIl punto indicato non è sulla scala";
