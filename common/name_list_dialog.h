// A dialog that edits a list of names: a sorted list box in which Delete removes the selected
// rows, a box to type a new name and "Aggiungi", which refuses a name already listed (without
// regard to case) with a message of the string table. OK takes the rows in list order.
#pragma once

#include <string>
#include <vector>

#include "common/advctrl.h"
#include "ui/afxwin.h"

class CDlgNameList : public CDialog {
public:
    // Control ids of the list, the typed name and the add button.
    struct Ids {
        int list;
        int typed;
        int add;
    };
    CDlgNameList(UINT templateId, Ids ids, UINT existsMessageId, CWnd* parent);

    void setPathList(const std::vector<std::string>& list) { names = list; }
    // Empties target, then appends the dialog's names in order.
    void getPathList(std::vector<std::string>& target) const { target = names; }

    CAdvListBox listBox;
    std::string typedName;
    std::vector<std::string> names;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onAdd();

    Ids ids_;
    UINT existsMessageId_;
};
