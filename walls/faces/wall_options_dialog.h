// "Opzioni muro 2D": wall type, thicknesses, wall layer, automatic cut and the side of the
// picked points, read from and written to the drawing's settings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/afxwin.h"
#include "walls/types/walltype_library.h"

// Recent thicknesses after a wall of thickness v: v moves to the front (a swap with the first
// when it is already listed, at its last position; else the others move back).
void updateRecentThicknesses(std::array<double, 5>& recent, double v);

class CDlgCmdMuro : public CDialog {
public:
    explicit CDlgCmdMuro(CWnd* parent = nullptr);
    void loadFromSettings();

    std::string preselectType;
    std::array<std::string, 5> thicknessTexts;
    std::vector<std::string> typeLayers;
    std::vector<std::string> wallLayerNames;
    std::vector<std::string> pictureNames;
    CButton leftButton, centreButton, rightButton;
    CListBox typeList, layerList;
    CComboBox initialCombo, finalCombo;
    int autoCut = 0;
    std::string initialText, finalText, typeText, layerText;
    int side = 1;
    std::string preselectLayer;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onTypeChanged();
    void onInitialKillFocus();
    void confirmWithSide(int s);
    void showPicture(int index);
    bool confirming_ = false;
};
