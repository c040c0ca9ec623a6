// The dialogs of the quantities command: the items of the bill, an item's description, its
// expression lines with the measuring buttons, and the extraction to an estimating program.
// They edit the CDDCOMP they are given and never the drawing; the long actions (measuring,
// writing, exporting) are left to the command as a choice code.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/advctrl.h"
#include "quantities/quantity_items.h"
#include "ui/afxwin.h"

// The items list: a row drawn cell by cell in the colours of its selection.
class CDdcompListCtrl : public CListCtrl {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

class CDlgDDCOMP : public CDialog {
public:
    enum Choice { WRITE = 1, EXPRESSIONS = 2, EXTRACT = 3 };
    explicit CDlgDDCOMP(CDDCOMP& q);
    int getDialogChoice() const { return choice_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onSelectionChanged();
    void onDescription();
    void onNew();
    void onExpressions();
    void onClear();
    void onDelete();
    void onExtract();
    void enableItemButtons(bool enable);
    void fillRow(int row, const AA_VOCECOMPUTO& item, bool insert);

    CDDCOMP& q_;
    int selected_ = -1;
    bool priced_ = false;
    int choice_ = WRITE;
    CDdcompListCtrl list_;
    std::vector<AA_VOCECOMPUTO*> rows_; // the live items, one a row
};

class CDlgDcompdesc : public CDialog {
public:
    // `item` null: a new item.
    CDlgDcompdesc(CDDCOMP& q, AA_VOCECOMPUTO* item);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void onChoose(int n);
    void onAdd(int n);

    CDDCOMP& q_;
    AA_VOCECOMPUTO* item_;
    std::array<CAdvListBox, 4> lists_;
};

class CDlgDDcompEsp : public CDialog {
public:
    explicit CDlgDDcompEsp(CDDCOMP& q);
    // The measurement chosen (0 none, 1 to 10); `drawDecomposition` takes the check box.
    int getDialogChoice(bool& drawDecomposition) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void onChooseLine();
    void onInsert();
    void onDeleteLine();
    void close(int code);
    void showTotal();

    CDDCOMP& q_;
    int choice_ = 0;
    int selected_ = -1;
    bool decomposition_ = false; // kept between the showings of one visit
};

class CDlgDDcompEstrai : public CDialog {
public:
    CDlgDDcompEstrai();
    std::string format = "TXT";
    std::array<std::string, 4> filters{"*", "*", "*", "*"};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};

void cmdDDCOMP();
