// The shadow options of the drawing: the fills (pattern or gradient, colour by receiving
// plane), the light direction as azimuth and elevation, and the layers whose surfaces take no
// part in shadows.
#pragma once

#include <string>

#include "common/name_list_dialog.h"

class DLG_COMBREPREF : public CDlgNameList {
public:
    explicit DLG_COMBREPREF(CWnd* parent = nullptr);

    std::string patternName, newLayer, note;
    int fills = 1, gradient = 0, colours = 1;
    double scale = 1.0, angle = 0.0;
    double azimuth = 45.0, elevation = 45.0; // degrees

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void showPreview();
    void enablePatternControls();
    void choosePattern();
    void onPatternLeft();
    void onGradient();
    CStatic m_preview;
};

// The light vector stored for an azimuth and an elevation in degrees: a unit vector.
void lightVectorFromAngles(double azimuthDegrees, double elevationDegrees, double out[3]);
// The angles shown for a stored vector (its z as stored, not normalised); false when |z| > 1
// (or a value is not finite), which no elevation gives.
bool anglesFromLightVector(const double v[3], double& azimuthDegrees, double& elevationDegrees);
void cmdPREFOMBRE();
