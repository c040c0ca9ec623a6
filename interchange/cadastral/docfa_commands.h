// The cadastral export commands: CREADOCFA (options dialog "Opzioni Docfa", the selected plan
// collected, fitted onto the template's sheet and written), DOCFAPOLIG (cadastral polygons
// drawn or recoloured) and SALVADOCFA (the cadastral file saved over itself as R12 DXF).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/advctrl.h"
#include "ge/OdGe.h"
#include "ui/afxwin.h"

// The sheet of a template model such as "A4_200": its scale and its drawing area in metres.
struct DocfaSheet {
    double scale = 0, width = 0, height = 0;
};
// Nothing for a name that is not "A4_" or "A3_" followed by a scale in digits (such a name
// would name no template, and could name a file anywhere).
std::optional<DocfaSheet> docfaSheetOf(std::string_view model);

class CDlgDOCFAMODEL : public CDialog {
public:
    CDlgDOCFAMODEL();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void OnNoLayerClicked();
    void enableLayerList();

    std::string model_, layer_, description_;
    int noLayer_ = 1, noCentreLine_ = 0, doors_ = -1;
    CadvNumEdit floorHeight_, wallThickness_, fixtureThickness_;
};

// The vertices of a polygon typed with the outline jig, in the reverse of their input order;
// nothing when the user leaves or cancels.
std::optional<std::vector<OdGePoint3d>> inputPolygon();

void cmdCREADOCFA();
void cmdDOCFAPOLIG();
void cmdSALVADOCFA();

// Whether the file is a cadastral drawing as CREADOCFA writes them (R12 with the layer
// DOCFA_POLIGONI), the only kind SALVADOCFA saves over.
bool isDocfaDrawingFile(const std::string& path);
