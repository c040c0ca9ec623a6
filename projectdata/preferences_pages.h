// The preferences pages bound to settings items by their tables: "Aperture e Muri 2D/3D",
// "Parametrico/Layer scale" (which also changes the drawing unit) and "Computo".
#pragma once

#include <string>
#include <vector>

#include "projectdata/preferences_fields.h"

class CDLGPREFM3D : public CPrefFieldPage {
public:
    CDLGPREFM3D();

protected:
    BOOL OnInitDialog() override;
    void loadExtras(const EDFX_SETUP& setup) override;
    void storeExtras(EDFX_SETUP& setup) override;

private:
    void updateEnabling();
    void chooseClosureColour();
    int m_closeColour = 1;
    CadvColorStatic m_swatch;
};

class CDlgPrefParam : public CPrefFieldPage {
public:
    CDlgPrefParam();
    BOOL OnApply() override;
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void loadExtras(const EDFX_SETUP& setup) override;

private:
    void showPillarPattern(const std::string& name);
    void choosePillarPattern();
    bool m_unitChanged = false;
    CButton m_patternButton;
};

class CDlgPrefComputi : public CPrefFieldPage {
public:
    CDlgPrefComputi();

protected:
    BOOL OnInitDialog() override;
    double shownReal(int item, double stored) const override;
    void loadExtras(const EDFX_SETUP& setup) override;
    void storeExtras(EDFX_SETUP& setup) override;

private:
    void onLabelTypeChange();
    void showLabelPicture();
    std::string m_labelType;
    std::vector<std::string> m_labelTypes;
    double m_storedSpSi = 0.0;
    CComboBox m_combo;
    CStatic m_picture;
};

// The label types: the name up to its first '.' of each ".ua" file (any case) in the folder "tab"
// of the configuration folder, sorted without regard to case; empty when there is none.
std::vector<std::string> listLabelTypes();
