// Moving or copying a whole storey, or some objects, to another floor level (TRASLAP), and the
// storey chooser dialog it shares with the storey preferences.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "resources/traslap_dialog.h"
#include "ui/afxwin.h"

// The list of storeys to choose one from: "Trasla piano" (the source) or, with the destination
// flag, "Portare sul piano".
class CDlgTraslap1 : public CDialog {
public:
    enum { IDD = kIddTraslap1, IDC_LIST = kIdcTraslap1List, IDC_LABEL = kIdcTraslap1Label };
    explicit CDlgTraslap1(CWnd* parent = nullptr);
    void setEntries(const std::vector<std::string>& texts, bool destination);
    const std::string& result() const { return m_result; }
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<std::string> m_texts;
    bool m_destination = false;
    std::string m_result;
};

// Shows the chooser; true with the chosen text.
bool chooseStoreyText(const std::vector<std::string>& texts, bool destination, std::string& chosen);

// The levels that occur in storey layer names; true with the chosen text and its value.
bool chooseStoreyWithObjects(std::string& levelText, double& level);

// mode 0 moves, 1 copies, 2 asks for the destination and for move or copy. With wholeStorey
// the objects are those on the storey layers of the source level (matched by their level, not
// by a wildcard of its text), else those of `selection` that lie on storey layers.
void copyOrMoveStoreyObjects(int mode, bool wholeStorey, double sourceLevel, double destinationLevel,
                             const std::string& sourceText, const std::vector<OdDbObjectId>& selection);
