// Chosen parameter values of one object handed to other objects, also of other definitions:
// parameters are matched by their description, not by their number.
#pragma once

#include <string>
#include <vector>

#include "parobj/context.h"
#include "ui/afxwin.h"

// The description as parameters are matched by: one trailing ':' left out.
std::string parameterMatchText(const std::string& description);

class CDLG_APROPPAR : public CDialog {
public:
    explicit CDLG_APROPPAR(CWnd* parent = nullptr);
    // Not owned; the entries' chosen bytes are set on OK.
    std::vector<ParObjVariable>* sourceList = nullptr;
    uint8_t cancelled = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CListBox list_;
};

void cmdAPROP();
