// The room data display of INFOVANO ("Visualizzazione dati vano": the measured surfaces of the
// room at a point, nothing written) and the lighting deductions dialog "Detrazioni superfici
// illuminanti" that the window command presets and reads back.
#pragma once

#include <string>

#include "ui/afxwin.h"

class cInfoVani : public CDialog {
public:
    cInfoVani();
    std::string floorSurface, perimeter, openingSurface, lightingSurface, ratio, ventilatingSurface;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgDetLuce : public CDialog {
public:
    explicit CDlgDetLuce(CWnd* parent = nullptr);
    void setDeductionTexts(const std::string& upper, const std::string& lower);
    // The texts after OK: a number (a decimal comma read as a point) or "DIVERSI".
    void getDeductionTexts(std::string& upper, std::string& lower) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override; // Enter and the default button 1106: the texts checked first

private:
    std::string upperDeduction_, lowerDeduction_;
};

// The texts of the deductions dialog run modally with the rooms' resources current; true on OK.
bool runLightingDeductionsDialog(CDlgDetLuce& dialog);
