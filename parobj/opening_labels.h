// Labels of the components of a user opening drawn in elevation: the 3-D layer, thickness and
// distance from the wall face of the region a label stands in ("VUOTO": a hole).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "db/resbuf.h"
#include "ui/afxwin.h"

inline constexpr const char* kAppInfoEtInfissi = "EDFX7$_$INFOETINFISSI-";
inline constexpr const char* kHoleLayer = "VUOTO";

class CINFISSIETI {
public:
    // The values the settings hold.
    CINFISSIETI();
    double thickness = 6.0;
    double distance = 10.0;
    std::string layer = "3DFINESTRE";
    bool showValues = true;
    bool showRegion = true;
    double internalPoint[3]{};
    double textPoint[3]{};

    // The label's block and INSERT at the internal point; false when the host refused them.
    bool writeLabel() const;
    // The values of a label INSERT; false when it carries none.
    bool readLabel(const ads_name insert);
};

class CDIAG_INFISSI : public CDialog {
public:
    explicit CDIAG_INFISSI(CINFISSIETI& record, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CINFISSIETI& record_;
};

class OutlineGraph;

// One labelled region of the opening: its outline, the 3-D layer (or "VUOTO"), thickness and
// distance from the wall face.
struct OpeningComponent {
    std::vector<std::array<double, 2>> outline;
    std::string layer;
    double thickness = 0.0, distance = 0.0;
};
// Every label of the drawing whose point lies inside a closed region of the graph, newest
// selection first; labels on an edge or outside every region are left out.
std::vector<OpeningComponent> readComponentLabels(const OutlineGraph& graph);

void cmdETINF();
void cmdMETINF();
