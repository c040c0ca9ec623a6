// PROPSET: the drawing's IFC property-set templates edited in "Gestione Proprietà IFC" on a copy
// that goes back into EDFX_IFCPROPERTYSET on "&Salva".
#pragma once

#include <string>

#include "common/edit_listctrl.h"
#include "projectdata/ifc_propertyset.h"
#include "ui/afxwin.h"

// A value as the IFC lists show it: INTERO and LOGICO as integers, TESTO as it is, REALE in the
// drawing's linear units with the decimals it needs (at least LUPREC, from the drawing unit).
std::string ifcPropertyValueText(const IfcPropertyNode& p, int minimumDecimals, int decimalsBase);

class CDlgPropertySet : public CDialog {
public:
    explicit CDlgPropertySet(CWnd* parent = nullptr);
    INT_PTR DoModal() override;

    IfcPropertySetList sets; // the working copy

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void syncAndFillSetList(bool writeBack, int selectRow);
    void showSetProperties(int index);
    // The rows of the property list into the properties of set `index`, row i into property i.
    void writePropertyRows(int index);
    void onNewSet();
    void onRemoveSet();
    void onNewProperty();
    void onRemoveProperty();

    CEditListCtrl setList_;
    CEditListCtrl propertyList_;
    int shown_ = -1;
    int minimumDecimals_ = 4, decimalsBase_ = 0;
};

void cmdPROPSET();
