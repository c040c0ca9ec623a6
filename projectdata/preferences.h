// The drawing's preferences sheet "Edifex BIM 2020 - Preferenze" with its five pages, and its
// "Quotature" page.
#pragma once

#include "common/advctrl.h"
#include "projectdata/preferences_fields.h"
#include "projectdata/preferences_pages.h"
#include "projectdata/preferences_storeys.h"
#include "ui/afxdlgs.h"

class CDlgPrefQuote : public CPropertyPage {
public:
    CDlgPrefQuote();
    BOOL OnInitDialog() override;
    void OnOK() override;
    // wParam 0 the real-valued boxes and the decimals, 1 everything; answers 0 so the
    // other pages hear it too.
    LRESULT reload(WPARAM what);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

private:
    CadvNumEdit m_edits[11];
    int m_dinCheck = 0, m_commaCheck = 0, m_roundCheck = 0;
    int m_winOrigin = 0, m_doorOrigin = 0, m_winAlign = 0, m_doorAlign = 0;
    std::string m_textStyle;
};

class CPreferenze : public CPropertySheet {
public:
    explicit CPreferenze(UINT startPage = 0);
    CDlgPrefDatiPiano storeyPage;
    CDLGPREFM3D m3dPage;
    CDlgPrefQuote quotePage;
    CDlgPrefParam paramPage;
    CDlgPrefComputi computoPage;
};

// Runs the sheet modally on the given page; IDOK or IDCANCEL.
INT_PTR runPreferences(int startPage);
