// Cross (groin) vaults over a convex plan of four vertices: an elliptical arc over each side,
// swept towards the centre until it meets the vertical planes of the diagonals. Loose 3DFACEs
// on the vault layer, each tagged with its corners as the barrel vault's strips are.
#pragma once

#include <vector>

#include "ge/OdGe.h"
#include "resources/roofs_dialogs.h"
#include "ui/afxwin.h"

class dlgVcrociera : public CDialog {
public:
    explicit dlgVcrociera(CWnd* parent = nullptr);
    ~dlgVcrociera() override = default;

    double angle = 0.0, rise = 0.0, baseHeight = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Divisions of an arc over a side: the chord length c of the print scale into the arc's rough
// length, at least 10 (also for a chord length of 0).
int crossVaultDivisions(double semiAxisB, double semiAxisR, double halfAngle, double chord);

// The points of the arc over the side from `from` to `to`, standing at the base height and
// rising by `rise` at its middle; `angle` in degrees.
std::vector<OdGePoint3d> crossVaultSideArc(const OdGePoint3d& from, const OdGePoint3d& to, double angle, double rise,
                                           double baseHeight, double chord);

void cmdVCROCIERA();
