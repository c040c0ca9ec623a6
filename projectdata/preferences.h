// The drawing's preferences sheet "Edifex BIM 2020 - Preferenze" with its five pages, and its
// "Quotature" page.
#pragma once

#include "projectdata/preferences_fields.h"
#include "projectdata/preferences_pages.h"
#include "projectdata/preferences_storeys.h"
#include "ui/afxdlgs.h"

class CDlgPrefQuote : public CPrefFieldPage {
public:
    CDlgPrefQuote();
    void OnOK() override;

protected:
    void loadExtras(const EDFX_SETUP& setup) override;
    void storeExtras(EDFX_SETUP& setup) override;
};

class CPreferenze : public CPropertySheet {
public:
    explicit CPreferenze(UINT startPage = 0);
    CDlgPrefDatiPiano storeyPage;
    CDLGPREFM3D m3dPage;
    CDlgPrefQuote quotePage;
    CDlgPrefParam paramPage;
    CDlgPrefComputi computoPage;

protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override;
};

// Runs the sheet modally on the given page; IDOK or IDCANCEL.
INT_PTR runPreferences(int startPage);
