// The preferences page "Piani e sezioni": the storeys of the drawing (created, copied, moved,
// deleted and raised at once; heights, states, marcapiano values and the current storey taken
// on Apply) and the options of the generated section and elevation views.
#pragma once

#include <string>
#include <vector>

#include "projectdata/preferences_fields.h"
#include "projectdata/settings_objects.h"

// The storey list: rows drawn by the list itself, the current storey's row highlighted.
class CImageListCtrl : public CListCtrl {
public:
    std::string currentLevelText;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

// "Nuovo piano/impalcato": one floor level.
class CDlgNuovaQpav : public CDialog {
public:
    explicit CDlgNuovaQpav(CWnd* parent = nullptr);
    double level = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// "Gestione layer associati ai piani": the storey's layers beside all layers of the drawing.
class CDlgLayerPiano : public CDialog {
public:
    CDlgLayerPiano(const std::vector<std::string>& storeyLayers, CWnd* parent = nullptr);
    std::vector<std::string> layers; // the result after IDOK

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void associate();
    void dissociate();
    CListBox m_storey, m_all;
};

class CDlgPrefDatiPiano : public CPrefFieldPage {
public:
    CDlgPrefDatiPiano();
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    void loadExtras(const EDFX_SETUP& setup) override;
    void storeExtras(EDFX_SETUP& setup) override;

private:
    enum Column { kLevel = 0, kHeight = 1, kState = 2, kMarca = 3 };
    std::vector<int> selectedRows() const;
    // Rows the attribute controls act on: the selected ones when several, else the current row.
    std::vector<int> targetRows() const;
    void fillList();
    void showRow(int row);
    void onSelectionChanged();
    void onVisible();
    void onMarcapiano(int value);
    void onHeightLeft();
    void raiseStoreysAbove(int row, double delta);
    void onNew();
    void onCopy();
    void onMove();
    void onDelete();
    void onCurrent();
    void onLayers();
    void choosePattern();
    void showPattern();
    int insertRowInOrder(double level, const std::string& height, const std::string& state, const std::string& marca);
    int rowOfLevelText(const std::string& text) const;
    bool askLevel(double& level);
    std::string heightText(double height) const;
    void showHeight(const std::string& text);
    void applyStates(AAR_PIANI& table, const std::vector<uint8_t>& remembered, bool onChanged);

    CImageListCtrl m_list;
    CadvNumEdit m_height;
    std::string m_shownHeight; // what the height box showed before the user typed
    CStatic m_picture;
    int m_current = -1;
    int m_calcIntSez = 0;
    bool m_filling = false;
};
