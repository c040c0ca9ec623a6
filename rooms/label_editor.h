// DEFETI: the label types of UA_DEF.DLC edited in three nested dialogs, "Gestione etichette" (the
// list of types), "Definizione etichette" (one type: name, header, fields) and "Definizione
// campo" (one field). Nothing is written until the outer dialog is confirmed.
#pragma once

#include <string>
#include <vector>

#include "common/advctrl.h"
#include "rooms/label_types.h"
#include "ui/afxwin.h"

class CDlgRecordEti : public CDialog {
public:
    CDlgRecordEti();
    std::string code, prompt, newChoice;
    int isList = 0;
    std::vector<std::string> choices;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void applyEnableRule();
    CComboBox codes_;
    CAdvListBox choiceList_;
    CAdvInvioEdit newChoiceEdit_;
};

class CDlgDefEtichette : public CDialog {
public:
    CDlgDefEtichette();
    CArrayDefEti type;
    std::string nameText, headerText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void showRow(int row, const CDefEti& field, bool insert);
    // The field through "Definizione campo"; false when cancelled or its code is another field's.
    bool editField(CDefEti& field, int self);
    void onAdd();
    void onModify();
    void onDelete();
    void onTry();
    CListCtrl fieldList_;
};

class CDlgGestEti : public CDialog {
public:
    CDlgGestEti();
    CArrayUnitaAmb types;
    std::string selectedName;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void onSelectionChanged();
    // The type through "Definizione etichette" until it is confirmed with a name no other type
    // has (`self`: the index of the type itself, -1 for a new one); false when cancelled.
    bool editType(CArrayDefEti& type, int self);
    void onAdd(const CArrayDefEti& start);
    void onModify();
    void onDelete();
    CListBox typeList_;
    CStatic picture_;
};


