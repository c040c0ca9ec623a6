/*
 * Edits the POV-Ray options in a dialog and stores them in two places: the drawing's setup items
 * and the user's variables. OnInitDialog loads both into the members and then the controls, the
 * handlers keep members and controls in step while the user works, and OnOK writes the values
 * back. UpdateData carries the ticks, texts and quality; numeric fields, swatches and sliders are
 * filled and read by hand. A handler therefore calls UpdateData(TRUE) before it changes a member
 * and UpdateData(FALSE) after, or typed text would be lost.
 */
#include "views3d/render/pov_preferences.h"

#include <cmath>

#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/registry_vars.h"
#include "projectdata/setup_access.h"
#include "resources/render_dialogs.h"
#include "views3d/render/pov_include.h"
#include "views3d/render/pov_scene.h"

namespace {

// The scene writer reads the same item numbers through its own constants in pov_scene.cpp, so a
// number changed here must change there too.
constexpr int kItemPhotoDistance = 259, kItemGroundHeight = 260, kItemPhotoOn = 315, kItemGroundOn = 316,
              kItemSkyOn = 317, kItemPhotoFile = 318;
constexpr double kAmbientStep = 0.15, kBrightnessStep = 0.2, kGrayStep = 0.1;
const char* const kQualities[] = {"Bassa", "Medio bassa", "Media", "Medio alta", "Alta"};

void readColour(const char* name, int rgb[3])
{
    // Starting from 0 means that a read which stores nothing gives black.
    int v = 0;
    readUserVariable(name, &v, nullptr, nullptr);
    unpackPovColour(v, rgb);
}

void writeColour(const char* name, const int rgb[3])
{
    const int v = packPovColour(rgb);
    writeUserVariable(name, &v, nullptr, nullptr);
}

// The slider's position for a value: the value over the step, truncated towards zero.
int positionOf(double value, double step)
{
    // A value of 0.6 over a step of 0.2 comes out just under 3 in floating point; the 1e-9 nudge
    // makes it position 3 instead of 2. A division that is not finite gives position 0.
    const double p = value / step;
    return std::isfinite(p) ? static_cast<int>(std::trunc(p + 1e-9 * (p >= 0 ? 1 : -1))) : 0;
}

} // namespace

// Red goes in the low byte, so {255, 128, 0} gives 255 + 128 * 256 = 33023. unpackPovColour is the
// inverse, and the masks keep an out-of-range component from spilling into its neighbour.
int packPovColour(const int rgb[3]) { return (rgb[0] & 0xFF) | ((rgb[1] & 0xFF) << 8) | ((rgb[2] & 0xFF) << 16); }

bool choosePovColour(int rgb[3])
{
    // The chooser wants the opposite byte order to packPovColour: method 0xC2 (true colour) on
    // top, then red, green, blue. {255, 128, 0} becomes 0xC2FF8000.
    uint32_t packed = 0xC2000000u | (static_cast<uint32_t>(rgb[0] & 0xFF) << 16) |
                      (static_cast<uint32_t>(rgb[1] & 0xFF) << 8) | static_cast<uint32_t>(rgb[2] & 0xFF);
    if (!gcedSetColorDialogTrueColor(packed, false, 0, 2)) return false;
    // The user may answer with another kind of colour than the one preset, so the method byte
    // decides how the rest is read. 0xC3 carries a colour index in its low byte, which is turned
    // into RGB; other methods count as no choice and leave rgb as it was.
    const uint32_t method = packed >> 24;
    uint32_t value = packed & 0xFFFFFF;
    if (method == 0xC3) value = gcedGetRGB(static_cast<int>(packed & 0xFF));
    else if (method != 0xC2) return false;
    rgb[0] = static_cast<int>((value >> 16) & 0xFF);
    rgb[1] = static_cast<int>((value >> 8) & 0xFF);
    rgb[2] = static_cast<int>(value & 0xFF);
    return true;
}

CDlgPrefPovRay::CDlgPrefPovRay(CWnd* parent) : CDialog(kIddPrefPovRay, parent)
{
    // The four colour buttons share chooseColour, each binding its own array and swatch. The
    // ground and no-lights ticks have no handler, since no other control depends on them; the next
    // UpdateData(TRUE) collects them.
    bindCommand(kIdcPovPhotoBrowse, [this] { onBrowseImage(); });
    bindCommand(kIdcPovPhotoOn, [this] { onPhotoImage(); });
    bindCommand(kIdcPovSkyOn, [this] { onSkySphere(); });
    bindCommand(kIdcPovAmbientButton, [this] { chooseColour(ambient, ambientSwatch_); });
    bindCommand(kIdcPovBackgroundButton, [this] { chooseColour(background, backgroundSwatch_); });
    bindCommand(kIdcPovZenithButton, [this] { chooseColour(zenith, zenithSwatch_); });
    bindCommand(kIdcPovHorizonButton, [this] { chooseColour(horizon, horizonSwatch_); });
    bindCommand(kIdcPovSupportBrowse, [this] { onBrowseSupportFolder(); });
}

void CDlgPrefPovRay::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcPovPhotoDistance, distanceEdit_);
    DDX_Control(dx, kIdcPovGroundHeight, heightEdit_);
    DDX_Control(dx, kIdcPovAmbientSwatch, ambientSwatch_);
    DDX_Control(dx, kIdcPovBackgroundSwatch, backgroundSwatch_);
    DDX_Control(dx, kIdcPovZenithSwatch, zenithSwatch_);
    DDX_Control(dx, kIdcPovHorizonSwatch, horizonSwatch_);
    DDX_Control(dx, kIdcPovAmbientSlider, ambientSlider_);
    DDX_Control(dx, kIdcPovBrightnessSlider, brightnessSlider_);
    DDX_Control(dx, kIdcPovGraySlider, graySlider_);
    DDX_Check(dx, kIdcPovPhotoOn, photoOn);
    DDX_Check(dx, kIdcPovGroundOn, groundOn);
    DDX_Check(dx, kIdcPovSkyOn, skyOn);
    DDX_Check(dx, kIdcPovNoLights, noLights);
    DDX_Text(dx, kIdcPovPhotoFile, photoFile);
    DDX_Text(dx, kIdcPovSupportFolder, supportFolder);
    DDX_CBIndex(dx, kIdcPovQuality, quality);
}

BOOL CDlgPrefPovRay::OnInitDialog()
{
    // The base class goes first: its exchange attaches the control members, and the calls on the
    // edits, swatches and sliders below need real windows.
    CDialog::OnInitDialog();
    if (CComboBox* list = static_cast<CComboBox*>(GetDlgItem(kIdcPovQuality)))
        for (const char* q : kQualities) list->AddString(q);
    distanceEdit_.setDecimals(1);
    distanceEdit_.setSignAndZeroRules(0, 0);
    heightEdit_.setDecimals(1);
    heightEdit_.setSignAndZeroRules(2, 0);

    getSetupShort(kItemPhotoOn, photoOn);
    photoFile = getSetupStringOr(kItemPhotoFile, "");
    photoDistance = getSetupRealOr(kItemPhotoDistance, 3000.0);
    getSetupShort(kItemGroundOn, groundOn);
    getSetupShort(kItemSkyOn, skyOn);
    groundHeight = getSetupRealOr(kItemGroundHeight, 0.0);
    // A check box is ticked by 1, so other non-zero stored values are reduced to it.
    photoOn = photoOn != 0, groundOn = groundOn != 0, skyOn = skyOn != 0;
    distanceEdit_.setValue(photoDistance);
    heightEdit_.setValue(groundHeight);

    readUserVariable("povDirSupporto", nullptr, nullptr, &supportFolder);
    if (supportFolder.empty()) setUpPovIncludeFolder(&supportFolder); // shown, stored only by OK
    readColour("povColAmbiente", ambient);
    readColour("povColSfondo", background);
    readColour("povColZenit", zenith);
    readColour("povColOrizzonte", horizon);
    readUserVariable("povIntAmbiente", nullptr, &ambientIntensity, nullptr);
    readUserVariable("povBrightness", nullptr, &brightness, nullptr);
    readUserVariable("povGrayHold", nullptr, &gray, nullptr);
    readUserVariable("povSenzaLuci", &noLights, nullptr, nullptr);
    noLights = noLights != 0;
    readUserVariable("qualitaRadiosity", &quality, nullptr, nullptr);
    if (quality < 0 || quality > 4) quality = 2; // the list has no other entry
    ambientSwatch_.setColor(povSwatchColour(ambient));
    backgroundSwatch_.setColor(povSwatchColour(background));
    zenithSwatch_.setColor(povSwatchColour(zenith));
    horizonSwatch_.setColor(povSwatchColour(horizon));

    // The ranges come before the positions because a slider clips its position to its range. An
    // intensity of 4.5 asks for position 30 and shows at 20, while the member keeps 4.5.
    ambientSlider_.SetRange(0, 20);
    brightnessSlider_.SetRange(0, 10);
    graySlider_.SetRange(0, 10);
    // An intensity of 1.0 is 6.67 steps and shows at position 6, which stands for 0.9. The member
    // is not rounded to match, so OK without moving the slider stores 1.0 again.
    ambientSlider_.SetPos(positionOf(ambientIntensity, kAmbientStep));
    brightnessSlider_.SetPos(positionOf(brightness, kBrightnessStep));
    graySlider_.SetPos(positionOf(gray, kGrayStep));
    showSliderTexts();
    // The second exchange, after the list has its entries and the members their stored values; the
    // quality index could not be selected in an empty list.
    UpdateData(FALSE);
    enableControls();
    return TRUE;
}

void CDlgPrefPovRay::showSliderTexts()
{
    // The texts come from the members, not from the slider positions, so a value between two steps
    // is shown as it is. Ambient has two decimals because its step is 0.15.
    SetDlgItemText(kIdcPovAmbientText, formatCFixed(ambientIntensity, 2));
    SetDlgItemText(kIdcPovBrightnessText, formatCFixed(brightness, 1));
    SetDlgItemText(kIdcPovGrayText, formatCFixed(gray, 1));
}

void CDlgPrefPovRay::enableControls()
{
    auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    for (int id : {kIdcPovPhotoFile, kIdcPovPhotoBrowse, kIdcPovPhotoDistance}) enable(id, photoOn != 0);
    // The backdrop is one of photo, sky or plain colour, in that order of precedence, and just the
    // controls of the one in force are enabled. The tests use the members, so these must be
    // current before the call.
    enable(kIdcPovBackgroundButton, !skyOn && !photoOn);
    enable(kIdcPovSkyOn, !photoOn);
    enable(kIdcPovZenithButton, skyOn && !photoOn);
    enable(kIdcPovHorizonButton, skyOn && !photoOn);
}

void CDlgPrefPovRay::onPhotoImage()
{
    // Brings the new tick into photoOn. Without it the UpdateData(FALSE) below would put the old
    // state back on screen. Clearing the photo later does not restore the sky tick.
    UpdateData(TRUE);
    if (photoOn) skyOn = 0; // the photo is the background
    UpdateData(FALSE);
    enableControls();
}

void CDlgPrefPovRay::onSkySphere()
{
    UpdateData(TRUE);
    enableControls();
}

void CDlgPrefPovRay::chooseColour(int rgb[3], CadvColorStatic& swatch)
{
    UpdateData(TRUE);
    // rgb is the member array itself, so a colour chosen is already stored in the dialog; after a
    // cancel both the array and the swatch stay as they were.
    if (choosePovColour(rgb)) swatch.setColor(povSwatchColour(rgb));
}

void CDlgPrefPovRay::onBrowseImage()
{
    UpdateData(TRUE);
    // The dialog hands back a result chain that this method must release, whatever the return
    // code. The path is copied into photoFile before the release, and a cancel leaves the old
    // name.
    resbuf* result = nullptr;
    if (gcedGetFileNavDialog("Nome del file immagine", "", "bmp;gif;png;jpg", "povRayImgVia", 0, &result) == RTNORM &&
        result && result->restype == RTSTR && result->resval.rstring)
        photoFile = result->resval.rstring;
    odutRelRb(result);
    UpdateData(FALSE);
}

void CDlgPrefPovRay::onBrowseSupportFolder()
{
    UpdateData(TRUE);
    resbuf* result = nullptr;
    if (gcedGetFileNavDialog("Cartella file di supporto di POV-Ray", "", "", "povRaySupport", 2048, &result) ==
            RTNORM &&
        result && result->restype == RTSTR && result->resval.rstring)
        supportFolder = result->resval.rstring;
    odutRelRb(result);
    UpdateData(FALSE);
}

void CDlgPrefPovRay::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // For a slider the framework passes the slider's own window in the scroll bar argument, so
    // comparing addresses tells which one moved. Just that value is replaced: ambient position 7
    // gives 1.05.
    const CWnd* w = reinterpret_cast<CWnd*>(bar);
    if (w == &ambientSlider_) ambientIntensity = ambientSlider_.GetPos() * kAmbientStep;
    else if (w == &brightnessSlider_) brightness = brightnessSlider_.GetPos() * kBrightnessStep;
    else if (w == &graySlider_) gray = graySlider_.GetPos() * kGrayStep;
    showSliderTexts();
}

void CDlgPrefPovRay::OnOK()
{
    // All checks come before the first write, so a rejected field keeps the dialog open with
    // nothing stored.
    if (!UpdateData(TRUE)) return;
    // A value typed and not yet confirmed with Enter is checked here all the same.
    if (!distanceEdit_.validate(true) || !heightEdit_.validate(true)) return;
    photoDistance = distanceEdit_.getValue();
    groundHeight = heightEdit_.getValue();
    setSetupShort(kItemPhotoOn, static_cast<int16_t>(photoOn ? 1 : 0));
    setSetupString(kItemPhotoFile, photoFile);
    setSetupReal(kItemPhotoDistance, photoDistance);
    setSetupShort(kItemGroundOn, static_cast<int16_t>(groundOn ? 1 : 0));
    setSetupShort(kItemSkyOn, static_cast<int16_t>(skyOn ? 1 : 0));
    setSetupReal(kItemGroundHeight, groundHeight);
    // This stores the folder shown, including one merely proposed by OnInitDialog when the
    // variable was empty.
    writeUserVariable("povDirSupporto", nullptr, nullptr, &supportFolder);
    writeUserVariable("povIntAmbiente", nullptr, &ambientIntensity, nullptr);
    writeColour("povColAmbiente", ambient);
    writeColour("povColSfondo", background);
    writeColour("povColZenit", zenith);
    writeColour("povColOrizzonte", horizon);
    writeUserVariable("povBrightness", nullptr, &brightness, nullptr);
    writeUserVariable("povGrayHold", nullptr, &gray, nullptr);
    writeUserVariable("povSenzaLuci", &noLights, nullptr, nullptr);
    writeUserVariable("qualitaRadiosity", &quality, nullptr, nullptr);
    // The values are already exchanged and stored, so the dialog is closed directly, without the
    // second exchange that CDialog::OnOK would make.
    EndDialog(IDOK);
}

void cmdPREFPOV()
{
    // Declared before the dialog so that it is destroyed after it: the render module's resources
    // stay selected while the template and its controls are in use.
    CResourceScope scope(renderResourceModule());
    CDlgPrefPovRay dlg;
    dlg.DoModal();
}
