// PREFPOV: "Preferenze Render POV-RAY", the options of the scene writer: the photo behind the
// camera's target, the ground plane and the sky (settings of the drawing), ambient light,
// background and sky colours, radiosity and the material library's folder (the user's own).
#pragma once

#include <string>

#include "common/advctrl.h"
#include "ui/afxwin.h"

class CDlgPrefPovRay : public CDialog {
public:
    explicit CDlgPrefPovRay(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;

    // What the dialog edits; the slider values stay as read until their slider moves.
    int photoOn = 0, groundOn = 0, skyOn = 0, noLights = 0, quality = 2;
    std::string photoFile, supportFolder;
    double photoDistance = 3000.0, groundHeight = 0.0;
    double ambientIntensity = 1.0, brightness = 0.0, gray = 0.0;
    int ambient[3] = {0, 0, 0}, background[3] = {0, 0, 0}, zenith[3] = {0, 0, 0}, horizon[3] = {0, 0, 0};

private:
    void onPhotoImage();
    void onSkySphere();
    void chooseColour(int rgb[3], CadvColorStatic& swatch);
    void onBrowseImage();
    void onBrowseSupportFolder();
    void enableControls();
    void showSliderTexts();

    CadvNumEdit distanceEdit_, heightEdit_;
    CadvColorStatic ambientSwatch_, backgroundSwatch_, zenithSwatch_, horizonSwatch_;
    CSliderCtrl ambientSlider_, brightnessSlider_, graySlider_;
};

// The host's true-colour chooser preset with the colour; true with the colour chosen.
bool choosePovColour(int rgb[3]);
// The colour as the swatches paint it: red + 256 green + 65536 blue.
inline unsigned long povSwatchColour(const int rgb[3])
{
    return static_cast<unsigned long>(rgb[0] + 256 * rgb[1] + 65536 * rgb[2]);
}
int packPovColour(const int rgb[3]);

void cmdPREFPOV();
