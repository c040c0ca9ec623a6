// The pickers over the drawing's wall-layer list (EDFX_LAYERMURI): CDlgLstLayer edits the
// list, CDlgSelezLayer chooses one of its layers under its plan or its 3-D name. Callers make
// the walls' resources current (wallsResourceModule()).
#pragma once

#include <string>
#include <vector>

#include "common/name_list_dialog.h"
#include "ui/afxwin.h"

class CDlgLstLayer : public CDlgNameList {
public:
    explicit CDlgLstLayer(CWnd* parent = nullptr);
    // Empties target, then appends the dialog's names in order, skipping exact repeats.
    void copyLayerNamesTo(std::vector<std::string>& target) const;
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
