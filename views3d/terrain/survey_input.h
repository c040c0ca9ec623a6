// The terrain's input: survey points (inserts of the block EDFXPDTM whose attribute EDFXPUNTODTM
// holds the elevation), contour lines and constraint lines drawn between them.
#pragma once

#include <string>

#include "ui/afxwin.h"

namespace terrain {

inline constexpr const char* kSurveyBlockFile = "EDFXPDTM.DWG";
inline constexpr const char* kSurveyBlock = "EDFXPDTM";
inline constexpr const char* kSurveyAttributeTag = "EDFXPUNTODTM";
inline constexpr const char* kSurveyLayer = "EDFXPDTM";     // generic names of LAYERC.DEF
inline constexpr const char* kContourLayer = "EDFXCDTM";
inline constexpr const char* kConstraintLayer = "EDFXDDTM";

// The layer LAYERC.DEF gives the generic name (no storey suffix), created when missing; the
// generic name itself when the file cannot be read. Empty when the name is refused.
std::string resolveTerrainLayer(const char* generic);

// "Opzioni inserimento punti": the command's current elevation and its ask-each-point flag,
// exchanged in place.
class CDlgOpzioniPuntiDTM : public CDialog {
public:
    CDlgOpzioniPuntiDTM(double* elevation, int* askEachPoint, CWnd* parent = nullptr);
    // Modal, with the module's resources current for its run.
    INT_PTR DoModal() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    double* elevation_;
    int* askEachPoint_;
};

// The line input of CDTM and DDTM from depth 0 (first point asked): 1 finished with Enter, 10
// cancelled (every line of the run erased), 100 "Annulla" at the second point (no line).
int drawTerrainLines(const std::string& layer);

} // namespace terrain

void cmdPDTM();
void cmdCDTM();
void cmdDDTM();
