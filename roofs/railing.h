// Railings: closed profiles (handrail, rails, base) swept along a path as 3DFACEs, mitred at
// the corners, and a model block (a baluster, a panel) repeated along every piece of the path;
// all in one anonymous block inserted at the path's start.
#pragma once

#include <string>
#include <vector>

#include "ge/OdGe.h"
#include "resources/roofs_dialogs.h"
#include "ui/afxwin.h"

class CDLGGENRS : public CDialog {
public:
    explicit CDLGGENRS(CWnd* parent = nullptr);
    ~CDLGGENRS() override = default;

    double chord = 20.0, distance = 5.0, spacing = 20.0;
    std::string layer, blockName;
    int floorLink = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CComboBox blocks_;
};

// The stretch across the path of a section in the bisecting plane between the two directions:
// 1 / |cos(phi / 2)|; 0 for a path that turns back on itself (no mitre exists).
double getMitreScale(const OdGeVector3d& incoming, const OdGeVector3d& outgoing);

// A model block along a straight piece: the distances from its start at which blocks stand.
std::vector<double> railingBlockDistances(double length, double distance, double spacing);

// A model block along an arc of radius R and sweep (radians): the angles from the arc's start at
// which blocks stand, none at its ends; none when the radius is below the spacing.
std::vector<double> railingArcBlockAngles(double radius, double sweep, double spacing);

void cmdGENRS();
