// The pickers over the drawing's wall-layer list (EDFX_LAYERMURI): CDlgLstLayer edits the
// list, CDlgSelezLayer chooses one of its layers under its plan or its 3-D name. Callers make
// the walls' resources current (wallsResourceModule()).
#pragma once

#include <string>
#include <vector>

#include "ui/afxwin.h"

// A list box whose Delete key removes the selected rows.
class CLayerListBox : public CListBox {
public:
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
};

class CDlgLstLayer : public CDialog {
public:
    explicit CDlgLstLayer(CWnd* parent = nullptr);
    void setPathList(const std::vector<std::string>& names);
    // Empties target, then appends the dialog's names in order, skipping exact repeats.
    void copyLayerNamesTo(std::vector<std::string>& target) const;

    CLayerListBox listBox;
    std::string typedName;
    std::vector<std::string> names;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onAdd();
};

// "3D" + the name without a leading "2D" (either case), else "3D" + the whole name.
std::string wallLayer3dName(const std::string& planName);

class CDlgSelezLayer : public CDialog {
public:
    explicit CDlgSelezLayer(CWnd* parent = nullptr);

    std::string chosenName;
    int32_t planNames = 1;

    class PickList : public CListBox {
    public:
        CDlgSelezLayer* owner = nullptr;
        void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    };
    PickList listBox;
    std::vector<std::string> unused;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    friend class PickList;
    void chooseSelected();
};
