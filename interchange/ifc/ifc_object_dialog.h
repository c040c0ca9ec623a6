// PROPOGGETTO: the modeless "Gestione oggetti", in which the INSERTs of the pick-first selection
// get their IFC class and texts, the property sets they carry and the values of one set.
#pragma once

#include <string>

#include "common/edit_listctrl.h"
#include "db/resbuf.h"
#include "interchange/ifc/ifc_object_data.h"
#include "ui/afxwin.h"

class CDlgIfcOggetti : public CDialog {
public:
    CDlgIfcOggetti();
    ~CDlgIfcOggetti() override;

    // Takes over a set of INSERTs (the previous one freed) and shows their data.
    void takeSelection(const ads_name set);
    void loadPickfirstSelection();
    void close();

    IfcPropertySetList templates;
    IfcPropertySetList attached; // the one selected object's sets with its values
    ads_name selection{0, 0};
    std::string classText, name, description, objectType;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override;

private:
    void onAssociaAttributi();
    void onAssociaPropertySet();
    void onAggiornaValori();
    void onSetListChanged();
    int chosenSet() const;
    const IfcPropertySetNode* attachedSet(const std::string& globalId) const;

    CComboBox classBox_;
    CListCtrl setList_;
    CEditListCtrl valueList_;
    int minimumDecimals_ = 4, decimalsBase_ = 0;
};

extern CDlgIfcOggetti* gDlgIfcOggetti;

void cmdPROPOGGETTO();
// A document switch closes the dialog.
void closeIfcObjectsDialog();
// The pick-first selection changed: the open dialog shows the INSERTs of the new one.
void ifcObjectsPickfirstModified();
