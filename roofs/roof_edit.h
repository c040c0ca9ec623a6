// Editing roof elements in place: the dialogs of ECOP (pitches and slabs) and EPROFZ (profile
// elements), the vertex editing of ECOPP, the perpendicular eaves of EPERP and the joining of
// two pitches along the line where their planes cross.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/advctrl.h"
#include "db/resbuf.h"
#include "ui/afxwin.h"

// What the editing dialogs show and give back (the slope in percent).
struct FaldaEditValues {
    std::string name;
    bool smoothArcs = false;
    int sideIndex = 0; // the side key
    double slopePercent = 0, height = 0, thickness = 0;
    bool floorLink = false, plan2d = false, ignoreVariableWalls = false;
};

class CRoofEditDialog : public CDialog {
public:
    // ECOP's dialog, or EPROFZ's with `profile`.
    explicit CRoofEditDialog(bool profile);
    void presetValues(const FaldaEditValues& v);
    FaldaEditValues readValues() const { return values_; }
    int getAction() const { return action_; }
    // A sloped element: the slope and its button enabled, the height and the floor link not.
    void setHorizontal(bool horizontal) { horizontal_ = horizontal; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Closes with the action; `takeOver`: the fields edited so far become the values.
    void close(int action, bool takeOver);
    void takeFields();
    bool profile_;
    bool horizontal_ = true;
    FaldaEditValues values_;
    int action_ = 0;
    CadvNumEdit slope_, height_, thickness_;
};
class CDlgEcop : public CRoofEditDialog {
public:
    CDlgEcop() : CRoofEditDialog(false) {}
};
class CDlgEProfz : public CRoofEditDialog {
public:
    CDlgEProfz() : CRoofEditDialog(true) {}
};

// Joins two roof elements along the line where their planes cross: the blocks are rebuilt with
// the nearest vertices moved onto that line, the xdata left as they are.
void joinFaldaPair(const ads_name first, const ads_name second);

void cmdECOP();
void cmdEPROFZ();
void cmdECOPP();
void cmdEPERP();
