// WRLMAT: "Attributi materiali WRLOUT", the rows of LAYERVRML.DEF (reflection, shininess,
// transparency and specular colour of each layer base name; the background rows) and the
// headlight switch of the drawing. OK writes the file back where the support path found it.
#pragma once

#include <vector>

#include "ui/afxwin.h"
#include "views3d/render/vrml_out.h"

// The list paints the specular colour of a row as a swatch; a category row shows its name alone.
class CVrmlMatListCtrl : public CListCtrl {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

class CDlgVrmlMat : public CDialog {
public:
    explicit CDlgVrmlMat(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;

    AAR_LAYERVRML table;
    int headlight = 0;

private:
    void onClickList();
    void onSpecularColour();
    std::vector<int> selectedRows() const;
    void enableEditing(bool on);

    CVrmlMatListCtrl list_;
    CSliderCtrl reflection_, shininess_, transparency_;
};

void cmdWRLMAT();
