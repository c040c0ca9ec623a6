// The dialogs over the layer groups of the parametric objects (EDFX_GENGRUPPO) and the library
// folders (EDFX_LIBOBJOPT). Callers make the project-data resources current
// (projectDataResourceModule()).
#pragma once

#include <cstdint>
#include <string>

#include "common/advctrl.h"
#include "common/name_list_dialog.h"
#include "ui/afxwin.h"

// Reads EDFX_GENGRUPPO when it opens and writes it on OK or "Rigenera" (repeats written once).
class CDlgGenGruppi : public CDialog {
public:
    explicit CDlgGenGruppi(CWnd* parent = nullptr);

    // Set only when the dialog was closed with "Rigenera".
    uint8_t regenerate = 0;
    CAdvInvioEdit excludeEdit;
    CAdvInvioEdit generateEdit;
    CAdvListBox excludeList;
    CAdvListBox generateList;
    std::string generateText;
    std::string excludeText;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void addFrom(int editId, CListBox& list);
    bool writeLists();
    void onRegenerate();
};

// The library folders; the caller presets them and stores them back after IDOK.
class CDlgLibrerie : public CDlgNameList {
public:
    explicit CDlgLibrerie(CWnd* parent = nullptr);
};

// The commands' bodies: the dialog over the drawing's objects. runGenGruppiDialog returns
// whether a regeneration was asked for.
bool runGenGruppiDialog();
void runLibrerieDialog();
