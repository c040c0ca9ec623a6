// The dialog over the layer definitions of LAYERC.DEF: layer, colour, linetype, lineweight and
// material per generic name, by category; it can also give the definitions to the drawing's
// layers or take them from there. Callers make the project-data resources current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "projectdata/layer_defs.h"
#include "ui/afxwin.h"

class CLayercListCtrl : public CListCtrl {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

class CDlgLayerc : public CDialog {
public:
    // With hostVersionFlag set the material column and buttons are left out.
    explicit CDlgLayerc(CWnd* parent = nullptr, int hostVersionFlag = 0);
    void setLayerDefs(const AAR_LAYERC& defs);
    const AAR_LAYERC& layerDefs() const { return m_defs; }

    // The lineweight as a row shows it.
    static std::string lineweightText(int lineweight);

    std::string fileName = "LAYERC.DEF";
    std::string editText;
    CLayercListCtrl list;
    CTreeCtrl tree;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    struct SubNode {
        std::string text;
        HTREEITEM item = nullptr;
    };
    struct CatNode {
        std::string text;
        HTREEITEM item = nullptr;
        std::vector<SubNode> subs;
    };

    bool passesFilter(const AA_LAYERC& rec) const;
    void fillList();
    void showRow(int row, const AA_LAYERC& rec);
    std::vector<size_t> rowRecords() const; // record index of each row
    std::vector<int> selectedRows() const;
    // Selected records that are not category lines.
    std::vector<size_t> selectedRecords() const;
    void updateOnListClick();
    void updateOnEditChange();
    void onTreeSelection();
    void onAssign();
    void onAdd();
    void onDelete();
    void onColour();
    void onLinetype();
    void onLineweight();
    void onDetachMaterial();
    void onFileToLayers();
    void onLayersToFile();
    bool writeFile();
    // The record whose layer is the layer's base name (first match, without regard to case).
    AA_LAYERC* recordOfLayer(const std::string& layerName);
    void refreshRows();

    AAR_LAYERC m_defs;
    std::string m_filterCategory;
    std::string m_filterSub;
    std::vector<CatNode> m_cats;
    HTREEITEM m_root = nullptr;
    int m_hostVersionFlag;
    // Column of each field, -1 when absent.
    int m_colMaterial, m_colLinetype, m_colLineweight;
};

// The command's body: reads LAYERC.DEF from the support path and shows the dialog; nothing
// is shown when the file is not found.
void runLayercDialog(int hostVersionFlag);
