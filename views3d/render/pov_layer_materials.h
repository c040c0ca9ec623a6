// POVMAT: "Associazione materiali per rendering (POV-Ray)", the material and scale of each layer
// in the drawing's layer-material table (EDFX_MATPOV), chosen from the catalogue of
// TEXTUREPOV.DEF; layer rows added and removed; the table exported to and imported from
// LAYERPOV.DEF. OK stores the table in the drawing.
#pragma once

#include <string>
#include <vector>

#include "common/advctrl.h"
#include "ui/afxwin.h"
#include "views3d/render/pov_category_tree.h"
#include "views3d/render/pov_tables.h"

class CPovRayListCtrl : public CListCtrl {};

inline constexpr const char* kMsgLayerPresent = "Layer già presente nell'elenco";
inline constexpr const char* kMsgOneRow = "Selezionare una e una sola riga";
inline constexpr const char* kMsgCategoryLabel = "Non è possibile eliminare l'etichetta di categoria";
inline constexpr const char* kMsgOnlyLayer = "Non è possibile eliminare l'unico layer della categoria";

class CDlgPovRayMat : public CDialog {
public:
    explicit CDlgPovRayMat(CWnd* parent = nullptr);
    ~CDlgPovRayMat() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    AAR_LAYERPOV layers;
    AAR_TEXTUREPOV catalogue;
    std::string supportFolder;
    std::string newLayerName;

    void fillLayerList();
    void fillMaterialList();
    int layerRowOfListIndex(int index) const;
    int catalogueRowOfListIndex(int index) const;
    void showPicture(bool materialList);

private:
    void onClickLayerList();
    void onMaterialSelected();
    void onAttachMaterial();
    void onScaleKillFocus();
    void onNewLayerNameChanged();
    void onAddLayer();
    void onDeleteLayer();
    void onLayerCategoryChanged();
    void onMaterialCategoryChanged();
    void onExport();
    void onImport();
    std::vector<int> selectedListRows() const;
    std::string displayNameOf(const std::string& identifier) const;
    void setPicture(HBITMAP bitmap);
    void enable(int id, bool on);

    CTreeCtrl layerTree_, catalogueTree_;
    CPovRayListCtrl list_;
    CListBox materials_;
    CStatic picture_;
    CadvNumEdit scale_;
    PovCategoryTree layerCats_, catalogueCats_;
    std::vector<int> layerRows_, catalogueRows_; // list index -> table row
    HBITMAP fallback_ = nullptr, shown_ = nullptr;
};

void cmdPOVMAT();
