// The controls of a preferences page bound to settings items by a table: each page lists its
// boxes, check boxes and radio groups once, and loading, validating and writing follow from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include "common/advctrl.h"
#include "ui/afxdlgs.h"

class EDFX_SETUP;

enum class PrefKind : uint8_t {
    Real,     // numeric box with a decimal point
    Integer,  // numeric box, digits only
    Text,     // text box
    Check,    // check box: 1 ticked, 0 not
    Inverted, // check box shown ticked when the item is 0
    Radio,    // radio group from `control`, `count` consecutive ids; the item holds the index
};

struct PrefField {
    int control;
    int item;
    PrefKind kind;
    int16_t signMode = 2;     // numeric: 0 no negatives, 2 any sign
    bool zeroRefused = false; // numeric: 0 refused
    int count = 0;            // radio: buttons in the group
};

// A page whose fields come from a table. Numeric boxes refuse what their rules refuse; the boxes
// named as checked (in that order) are validated whenever the page's values are taken, and the
// first refused keeps the page open with the focus on it.
class CPrefFieldPage : public CPropertyPage {
public:
    CPrefFieldPage(UINT templateId, std::span<const PrefField> fields, std::vector<int> checkedControls);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The sheet's query: wParam 0 reloads the numeric boxes (lengths and decimals after a unit
    // change), 1 everything. Answers 0 so that the other pages hear it too.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    void OnOK() override;

    // One read of EDFX_SETUP into the controls; false when it cannot be opened.
    bool loadFields(bool everything);
    // What a page shows for a stored real (a page may correct an out-of-rule value).
    virtual double shownReal(int item, double stored) const
    {
        (void)item;
        return stored;
    }
    // Called after loadFields(true), for what the table does not hold.
    virtual void loadExtras(const EDFX_SETUP&) {}
    // Writes the table's items, except `skipItem`, then lets the page add its own; one open.
    void storeFields(int skipItem = -1);
    virtual void storeExtras(EDFX_SETUP&) {}
    CadvNumEdit* numEdit(int control);
    double realOf(int control);
    // True while loadFields sets the controls (their change notifications are not the user's).
    bool loading = false;

private:
    std::span<const PrefField> m_fields;
    std::vector<int> m_checked;
    std::vector<std::unique_ptr<CadvNumEdit>> m_edits; // one per numeric field, in table order
    std::vector<bool> m_shortItem;                     // the field's item is 16-bit
};

// The hatch picker preset with the pattern named in the box `textControl` of `page`; after OK the
// box takes the chosen name. True when a name was chosen.
bool choosePatternForBox(CWnd& page, int textControl);
// The picture of a hatch pattern, or the one for a picture that is not available.
HBITMAP patternPicture(const std::string& name);

// The page the sheet opens on for EDFPREF (0 at load); every page's OK stores the active index in it.
int& lastPreferencesPage();
// Stores the sheet's active page as the one EDFPREF opens on next.
void rememberPreferencesPage(const CPropertyPage& page);
