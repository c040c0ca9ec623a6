// The option dialogs of the pitch, hip-roof, slab and profile commands: each shows settings
// items of EDFX_SETUP, stores them back when it closes with a choice, and shares the pattern
// preview, the pattern picker, the layer-name check and the slope shown in degrees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/advctrl.h"
#include "ui/afxwin.h"

// Settings items the roof commands read.
namespace roof_items {
inline constexpr int kLayerSolaio = 31, kThicknessSolaio = 32, kUnderside = 33, kPatternSolaio = 34,
                     kAngleSolaio = 35, kSmoothArcs = 36, kHatch = 37, kSnap = 38, kPatternRoof = 39,
                     kLayerRoof = 40, kThicknessRoof = 41, kImposedSlope = 42, kAngleRoof = 43, kSlope = 44,
                     kEavesHeight = 45, kOverhang = 46, kHeightAtWall = 47, kLinkSolaio = 48, kPlan2d = 49,
                     kFrontSlope = 50, kFrontPitches = 51, kImposeFrontWidth = 52, kFrontHeight = 53,
                     kFrontWidth = 54, kFrontOverhang = 55, kSlopeDegrees = 125, kThicknessSimil = 298, kBaseSimil = 299, kLayerSimil = 300,
                     kSmoothSimil = 301, kHatchSimil = 302, kPatternSimil = 303, kLinkSimil = 304,
                     kPlan2dSimil = 305, kAngleSimil = 306, kScaleSimil = 307;
}

enum class RoofFieldKind { Number, Text, Check, Radio };

struct RoofDialogField {
    int control;
    int item;
    RoofFieldKind kind;
};

// A dialog-data check shared by the roof dialogs: when saving, a layer text that the host
// refuses as a symbol name fails the exchange after "Nome del layer non valido".
void validateLayerNameField(CDataExchange* dx, int control);
// The picture of the pattern named in the edit, or the "not available" picture.
void updatePatternPreview(CWnd& dialog, int patternEdit, int picture);

class CRoofOptionsDialog : public CDialog {
public:
    CRoofOptionsDialog(UINT templateId, std::vector<RoofDialogField> fields, int cancelChoice);
    // The fields from their settings items (the slope in degrees when asked).
    void loadFromSettings();
    // Back into the settings (the slope in percent).
    void saveToSettings() const;
    int getChoice() const { return choice_; }

    // The values as the dialog holds them (after load or after the dialog closed).
    double number(int control) const;
    const std::string& text(int control) const;
    int check(int control) const;
    void setNumber(int control, double v);
    void setCheck(int control, int v);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    // A button that stores its choice and closes like OK.
    void bindChoice(int control, int choice);
    // A check box that enables the controls while it is ticked.
    void bindEnabling(int checkControl, std::vector<int> controls);
    // The slope edits and the check that shows them in degrees.
    void bindSlopeDegrees(std::vector<int> slopeControls, int degreesControl);
    // Runs every enabling rule again (a dialog with rules of its own adds them after these).
    virtual void applyEnabling();

private:
    struct Value {
        double number = 0;
        std::string text;
        int check = 0;
    };
    Value& value(int control);
    const Value* find(int control) const;
    bool isSlope(int control) const;
    void choosePattern();

    std::vector<RoofDialogField> fields_;
    std::vector<std::pair<int, Value>> values_;
    std::vector<std::unique_ptr<CadvNumEdit>> edits_;
    std::vector<std::pair<int, std::vector<int>>> enabling_;
    std::vector<int> slopeControls_;
    int degreesControl_ = 0;
    int choice_ = 0;
    int cancelChoice_ = 0;
};

class CDlgT3D : public CRoofOptionsDialog {
public:
    CDlgT3D();
};

class CDlgTPAD : public CRoofOptionsDialog {
public:
    CDlgTPAD();
    // 0 vertices picked, 1 the outer perimeter, 2 a picked closed outline; 3 cancel.
    int outlineSource() const { return getChoice(); }
};

// The gable roof: the front-pitch values follow "G&enerazione falde frontali", the eaves width
// or the eaves height of the front pitch "Impo&rre la larghezza gronda".
class CDlgTCAP : public CRoofOptionsDialog {
public:
    CDlgTCAP();

protected:
    void applyEnabling() override;
};

class CDlgSolaio : public CRoofOptionsDialog {
public:
    CDlgSolaio(); // choices 0 "&Punti", 1 "&Esterno", 2 "&Contorno", 3 cancel
};

class CDlgSimilSolaio : public CRoofOptionsDialog {
public:
    CDlgSimilSolaio(); // choices 0 "&Punti", 1 "&Contorno", 2 cancel
};
